// Arbitrary bytes as a pass's stored name table and sub-program records
// (the binary reader). A damaged record is refused whole; a read one has its
// names resolved and its parameters built into a program's parameters, and
// no prepared-values stream of those is longer than their bound.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/SerializedSubProgram.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/SerializedMap.h"

namespace
{
    // Stands in for a stored pass: the name table, and the records that refer to names by its
    // indices. Both are read as one object, since the records cannot be resolved without the
    // table.
    struct FuzzPass
    {
        SerializedMap<core::string, int32_t> m_NameIndices;
        std::vector<SerializedSubProgram> m_SubPrograms;

        static const char* GetTypeString() { return "FuzzPass"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The order of these two transfers is the order of the bytes in the input, so swapping
            // them would give every existing input another meaning.
            TRANSFER(m_NameIndices);
            TRANSFER(m_SubPrograms);
        }
    };

    bool Quiet(int, const char*, va_list) { return false; }

    // Replays one record's lists as Add calls on p. The names must be resolved before this runs,
    // because each call passes m_Name and not the stored index.
    void Build(const SerializedSubProgram& sub, GpuProgramParameters& p)
    {
        // The two trailing -1 arguments mean no constant buffer and no struct; the nested loops
        // below pass real indices there.
        for (const auto& v : sub.m_VectorParams)
            p.AddVectorParameter(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, -1, -1);
        for (const auto& m : sub.m_MatrixParams)
            p.AddMatrixParameter(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, -1, -1);
        for (const auto& b : sub.m_ConstantBuffers)
        {
            // The buffer is added before its members because they need the index returned here to
            // attach to it.
            const int32_t buffer = p.AddConstantBuffer(b.m_Name.c_str(), b.m_Size, -1);
            for (const auto& v : b.m_VectorParams)
                p.AddVectorParameter(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, buffer, -1);
            for (const auto& m : b.m_MatrixParams)
                p.AddMatrixParameter(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, buffer, -1);
            for (const auto& s : b.m_StructParams)
            {
                // Struct members carry both indices, the buffer's and this one, so the struct too
                // must be added before them.
                const int32_t index = p.AddStructParameter(buffer, s.m_Name.c_str(), s.m_Index, s.m_StructSize, s.m_ArraySize);
                for (const auto& v : s.m_VectorMembers)
                    p.AddVectorParameter(v.m_Name.c_str(), v.m_Index, v.m_ArraySize, v.m_Type, v.m_Dim, buffer, index);
                for (const auto& m : s.m_MatrixMembers)
                    p.AddMatrixParameter(m.m_Name.c_str(), m.m_Index, m.m_ArraySize, m.m_Type, m.m_RowCount, 4, buffer, index);
            }
        }
        for (const auto& t : sub.m_TextureParams)
            p.AddTextureParameter(t.m_Name.c_str(), t.m_Index, t.m_SamplerIndex, t.m_Dim, t.m_MultiSampled ? 1 : 0);
        for (const auto& u : sub.m_UAVParams)
            p.AddRandomWriteTextureParameter(u.m_Name.c_str(), u.m_Index, u.m_OriginalIndex);
        for (const auto& b : sub.m_BufferParams)
            p.AddBufferParameter(b.m_Name.c_str(), b.m_Index, 0, 0);
        for (const auto& s : sub.m_Samplers)
            p.AddSampler(s.sampler, (uint32_t)s.bindPoint);
        // Comes after the last Add call; the caller reads preparedSize only once this has run.
        FinishGpuProgramParameters(p);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Installed again for each input, since both returns below take the hook out.
    SetLogOutputHook(&Quiet);
    // The set-up runs once, on the first input, and later inputs share the values. They are never
    // deleted; the static pointer keeps them reachable until the process ends.
    static BuiltinShaderParamValues* s_Builtins = [] {
        BuiltinShaderParamNames::Initialize();
        if (!FastPropertyNameTable::Exists())
            FastPropertyNameTable::Initialize();
        if (!ShaderKeywordsExist())
            InitShaderKeywords();
        CreateLogMessageOnceSet();
        BuiltinShaderParamValues* values = new BuiltinShaderParamValues();
        ResetBuiltinParameterValues(*values);
        return values;
    }();

    dynamic_array<uint8_t> bytes;
    bytes.assign(data, data + size);
    // The reader fills this object, and pass receives the contents only after the read succeeds.
    FuzzPass read;
    FuzzPass pass;
    if (!ReadObjectFromVector(read, bytes))
    {
        // Refused whole: the caller's record is untouched.
        if (!pass.m_SubPrograms.empty() || !pass.m_NameIndices.empty())
            std::abort();
        SetLogOutputHook(nullptr);
        return 0;
    }
    std::swap(pass, read);

    ShaderNameIndexMap map;
    for (const auto& pair : pass.m_NameIndices)
        map.emplace(pair.first, pair.second);
    // Each sub-program in a stage of its own (stage = position mod 6).
    std::vector<SerializedProgram> programs(kShaderStageCount);
    // With 8 records, 0 and 6 go to stage 0 and 1 and 7 to stage 1. The records are copied, so
    // names are resolved in programs and not in pass.
    for (size_t i = 0; i < pass.m_SubPrograms.size(); ++i)
        programs[i % kShaderStageCount].m_SubPrograms.push_back(pass.m_SubPrograms[i]);
    SerializedPassPrograms view;
    view.nameIndices = &map;
    // The view holds pointers into programs, which must not be resized while the view is in use. A
    // stage without records gets an empty program, not null.
    for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        view.programs[stage] = &programs[(size_t)stage];
    // Sets one bit for each stage: six stages give 64 - 1 = 63.
    view.programMask = (1u << kShaderStageCount) - 1;
    ResolveNameIndices(view);

    ShaderPropertySheet sheet;
    GpuProgramValueLookup lookup;
    lookup.builtins = s_Builtins;
    for (const SerializedProgram& program : programs)
        for (const SerializedSubProgram& sub : program.m_SubPrograms)
        {
            // Fresh parameters for each record, so that sizes do not add up across records; the
            // early continue below frees them too.
            std::unique_ptr<GpuProgramParameters> p(new GpuProgramParameters());
            Build(sub, *p);
            // A program too large to reserve for is not prepared here.
            if (p->preparedSize > (1 << 24))
                continue;
            dynamic_array<uint8_t> fromSheet;
            PrepareParameterValuesFromSheet(*p, sheet, fromSheet);
            dynamic_array<uint8_t> fromLookup;
            PrepareParameterValues(*p, lookup, fromLookup, nullptr, nullptr);
            // Both ways of preparing are held to the same bound. A shorter stream is accepted.
            if (fromSheet.size() > (size_t)p->preparedSize || fromLookup.size() > (size_t)p->preparedSize)
                std::abort();
        }
    SetLogOutputHook(nullptr);
    return 0;
}
