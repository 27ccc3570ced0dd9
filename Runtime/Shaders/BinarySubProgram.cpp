/*
 * Decodes one entry of a shader program blob into a SerializedSubProgram. A cursor walks the bytes
 * front to back and checks the space left before it reads, so a short entry ends in failure.
 * ReadBinarySubProgram takes the header, keywords, code, channels, parameter blocks and bindings
 * in that order, and the version word read first decides which optional words the later readers
 * expect. No markers separate the sections, so one word too many or too few shifts everything
 * after it.
 */
#include "Runtime/Shaders/BinarySubProgram.h"

#include <cstring>

#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
    // A failed read leaves p where it was.
    struct Cursor
    {
        const uint8_t* p;
        const uint8_t* end;

        size_t Left() const { return (size_t)(end - p); }
        bool Word(uint32_t& value)
        {
            if (Left() < 4)
                return false;
            // Copied rather than cast, since p may have no 4-byte alignment.
            std::memcpy(&value, p, 4);
            p += 4;
            return true;
        }
        bool String(core::string& value) { return ReadBlobString(p, end, value); }
    };

    struct ParameterWords
    {
        uint32_t type, rows, columns, isMatrix, arraySize, index;
    };

    // The reads stop at the first failure and leave the remaining words of w unset, so a caller
    // must drop w when this returns false.
    bool ReadParameter(Cursor& in, core::string& name, ParameterWords& w)
    {
        return in.String(name) && in.Word(w.type) && in.Word(w.rows) && in.Word(w.columns) && in.Word(w.isMatrix) &&
               in.Word(w.arraySize) && in.Word(w.index);
    }

    void AddParameter(SerializedSubProgram& sub, const char* name, const ParameterWords& w)
    {
        // A matrix hands on its row count and a vector its column count; the other dimension is
        // dropped.
        if (w.isMatrix != 0)
            sub.AddMatrixParam(name, (int32_t)w.index, (int32_t)w.arraySize, (int32_t)w.type, (int32_t)w.rows);
        else
            sub.AddVectorParam(name, (int32_t)w.index, (int32_t)w.arraySize, (int32_t)w.type, (int32_t)w.columns);
    }

    bool ReadBlock(Cursor& in, SerializedSubProgram& sub, uint32_t version, bool opensBuffer)
    {
        core::string name;
        uint32_t size = 0, count = 0;
        if (!in.String(name) || !in.Word(size))
            return false;
        // The name and size words are in the stream either way; without opensBuffer they are only
        // read past.
        if (opensBuffer)
            sub.AddConstantBuffer(name.c_str(), (int32_t)size);
        if (!in.Word(count))
            return false;
        for (uint32_t i = 0; i < count; ++i)
        {
            // From here name is scratch space: the first parameter overwrites the block's own
            // name.
            ParameterWords w;
            if (!ReadParameter(in, name, w))
                return false;
            AddParameter(sub, name.c_str(), w);
        }
        // Entries up to this version end the block here. Reading a struct count from them would
        // swallow the first word of what follows.
        if (version <= kBinarySubProgramStructsAfter)
            return true;
        uint32_t structs = 0;
        if (!in.Word(structs))
            return false;
        for (uint32_t s = 0; s < structs; ++s)
        {
            core::string structName;
            uint32_t index = 0, arraySize = 0, structSize = 0, members = 0;
            if (!in.String(structName) || !in.Word(index) || !in.Word(arraySize) || !in.Word(structSize))
                return false;
            sub.AddStructParam(structName.c_str(), (int32_t)index, (int32_t)arraySize, (int32_t)structSize);
            if (!in.Word(members))
                return false;
            for (uint32_t m = 0; m < members; ++m)
            {
                ParameterWords w;
                if (!ReadParameter(in, name, w))
                    return false;
                // Members are added under a joined name: member color of struct light becomes
                // light.color.
                const core::string dotted = structName + "." + name;
                AddParameter(sub, dotted.c_str(), w);
            }
        }
        return true;
    }

    bool ReadBinding(Cursor& in, SerializedSubProgram& sub, uint32_t version)
    {
        core::string name;
        uint32_t kind = 0, index = 0, extra = 0, more = 0;
        if (!in.String(name) || !in.Word(kind) || !in.Word(index) || !in.Word(extra))
            return false;
        // Only a texture binding of a newer entry has this word; reading it for another kind would
        // misalign the next binding.
        if (kind == 0 && version > kBinarySubProgramTextureMoreAfter && !in.Word(more))
            return false;
        switch (kind)
        {
            case 0:
                // In the newest layout extra is passed whole and more holds a flag in bit 0 with
                // seven bits above it: 5 gives true and 2. Older entries pack two values into
                // extra: 0x302 gives 3 and 2, while 0xFFFFFF02 gives -1 and 2, where a plain shift
                // would give 16777215.
                if (version > kBinarySubProgramSeparateSamplerAfter)
                    sub.AddTextureParam(name.c_str(), (int32_t)index, (int32_t)extra, (more & 1u) != 0, (int32_t)((more >> 1) & 0x7Fu));
                else
                    sub.AddTextureParam(name.c_str(), (int32_t)index, extra >= 0xFFFFFF00u ? -1 : (int32_t)(extra >> 8),
                                        version > kBinarySubProgramTextureMoreAfter && more != 0, (int32_t)(extra & 0xFFu));
                break;
            case 1: sub.AddConstantBufferBinding(name.c_str(), (int32_t)index); break;
            case 2: sub.AddBufferParam(name.c_str(), (int32_t)index); break;
            case 3: sub.AddUAVParam(name.c_str(), (int32_t)index, (int32_t)extra); break;
            case 4: sub.AddSampler(extra, (int32_t)index); break;
            // An unknown kind adds nothing, but its words are consumed, so the next binding still
            // starts in the right place.
            default: break;
        }
        return true;
    }
}

bool ReadBlobString(const uint8_t*& cursor, const uint8_t* end, core::string& out)
{
    if (end - cursor < 4)
        return false;
    uint32_t length;
    std::memcpy(&length, cursor, 4);
    // Widened to 64 bits, so that a length near the 32-bit limit cannot wrap to a small size. A
    // length of 5 pads to 8.
    const uint64_t padded = ((uint64_t)length + 3u) & ~3ull;
    if (padded > (uint64_t)(end - cursor - 4))
        return false;
    out.assign((const char*)cursor + 4, length);
    cursor += 4 + padded;
    return true;
}

uint32_t GetBinarySubProgramType(const uint8_t* start, const uint8_t* end)
{
    Cursor in{start, end};
    uint32_t version = 0, type = 0;
    if (!in.Word(version) || !in.Word(type) || version < kBinarySubProgramMinVersion)
        return 0;
    return type;
}

std::unique_ptr<SerializedSubProgram> ReadBinarySubProgram(const uint8_t* start, const uint8_t* end, uint32_t& codeOffset)
{
    Cursor in{start, end};
    uint32_t version = 0, type = 0, unused = 0, count = 0;
    if (!in.Word(version) || version < kBinarySubProgramMinVersion || !in.Word(type))
        return nullptr;
    std::unique_ptr<SerializedSubProgram> sub(new SerializedSubProgram());
    sub->m_GpuProgramType = (int32_t)type;
    for (int i = 0; i < 4; ++i)
        if (!in.Word(unused))
            return nullptr;

    if (!in.Word(count))
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        core::string keyword;
        if (!in.String(keyword))
            return nullptr;
        sub->m_KeywordSet.Enable(GetShaderKeywordIndex(keyword.c_str(), 1));
    }

    uint32_t codeLength = 0;
    if (!in.Word(codeLength) || codeLength > in.Left())
        return nullptr;
    // Taken before the cursor passes the code. It stays written even when a later section runs
    // short and the result is null.
    codeOffset = (uint32_t)(in.p - start);
    sub->m_Code.assign(in.p, in.p + codeLength);
    const size_t paddedCode = ((size_t)codeLength + 3u) & ~(size_t)3u;
    // If the entry ends inside the padding, the cursor stops at the end and the next read fails.
    in.p += paddedCode <= in.Left() ? paddedCode : in.Left();

    uint32_t sourceMap = 0;
    if (!in.Word(sourceMap) || !in.Word(count))
        return nullptr;
    sub->m_Channels.m_SourceMap |= sourceMap;
    for (uint32_t i = 0; i < count; ++i)
    {
        uint32_t source = 0, target = 0;
        if (!in.Word(source) || !in.Word(target))
            return nullptr;
        sub->m_Channels.m_Channels.push_back(ShaderBindChannel{(int32_t)source, (int32_t)target});
    }

    if (!in.Word(count))
        return nullptr;
    // The first block opens no constant buffer, so its parameters are added before the first
    // AddConstantBuffer call.
    for (uint32_t k = 0; k < count; ++k)
        if (!ReadBlock(in, *sub, version, k > 0))
            return nullptr;

    if (!in.Word(count))
        return nullptr;
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadBinding(in, *sub, version))
            return nullptr;
    return sub;
}
