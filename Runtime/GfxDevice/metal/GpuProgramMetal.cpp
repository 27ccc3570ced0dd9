/*
 * Parses a program blob into Metal source and an entry name, compiles that source into one
 * function per remap key, and binds programs together with their values. The unremapped function
 * is compiled while the blob is loaded, so a program that does not build is marked unsupported
 * before it is drawn with. Binding runs in two passes: the constant buffers of both stages are
 * registered in the pool, then each stage's value stream is replayed into them. The stream names
 * no buffers, so its groups must come in the order of the parameter lists.
 */
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalCommon.h"
#include "Runtime/GfxDevice/metal/MetalPipelineCache.h"
#include "Runtime/GfxDevice/metal/VertexDeclarationMetal.h"
#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/ShaderParamData.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/FloatToHalf.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Looked up as plain text anywhere in the source, comments included; finding it turns fast
    // math off for the whole library.
    constexpr const char* kDisableFastMath = "VEZOZ_DISABLE_FASTMATH";

    // A little-endian word of the blob; 0 for bytes past its end.
    uint32_t ReadWord(const uint8_t* blob, size_t length, size_t offset)
    {
        // The offset is tested first so that the unsigned subtraction cannot wrap. With length 6
        // and offset 4 only 2 bytes remain, and the result is 0.
        if (offset > length || length - offset < 4)
            return 0;
        // Built byte by byte, so neither the blob's alignment nor the host's byte order matters.
        return (uint32_t)blob[offset] | (uint32_t)blob[offset + 1] << 8 | (uint32_t)blob[offset + 2] << 16 | (uint32_t)blob[offset + 3] << 24;
    }

    // The zero-terminated text at `offset`, ending at `end` at the latest.
    std::string ReadName(const uint8_t* blob, size_t end, size_t offset)
    {
        // `end` must not exceed the blob's length; the only caller passes the source offset or the
        // length itself.
        if (offset >= end)
            return std::string();
        const char* start = reinterpret_cast<const char*>(blob + offset);
        // The search is bounded, so a name without a terminator takes all the bytes up to `end`
        // instead of running on.
        const void* zero = std::memchr(start, 0, end - offset);
        return std::string(start, zero != nullptr ? static_cast<const char*>(zero) - start : end - offset);
    }

    uint32_t JenkinsHash(uint32_t a)
    {
        // Each step uses the old value on both sides, and the mix relies on unsigned arithmetic
        // wrapping at 32 bits.
        a = (a + 0x7ed55d16) + (a << 12);
        a = (a ^ 0xc761c23c) ^ (a >> 19);
        a = (a + 0x165667b1) + (a << 5);
        a = (a + 0xd3a2646c) ^ (a << 9);
        a = (a + 0xfd7046c5) + (a << 3);
        return a ^ (a >> 16);
    }

    // Reads the prepared-values stream front to back; a short stream ends
    // every read.
    struct StreamReader
    {
        const uint8_t* at;
        const uint8_t* end;
        // On a short stream neither the cursor nor `out` changes, so callers must test the result
        // before using the word.
        bool Word(uint32_t& out)
        {
            if (end - at < 4)
                return false;
            std::memcpy(&out, at, 4);
            at += 4;
            return true;
        }
        // Returns a pointer into the stream itself, valid only while the caller's memory lives. On
        // a short stream it returns null and consumes nothing.
        const uint8_t* Bytes(size_t count)
        {
            if ((size_t)(end - at) < count)
                return nullptr;
            const uint8_t* bytes = at;
            at += count;
            return bytes;
        }
    };

    // The n floats as the parameter's type stores them.
    size_t ConvertValues(int32_t type, const float* in, size_t n, uint8_t* out)
    {
        // Values are packed without padding and the byte count is returned. `out` needs room for 4
        // bytes per value, the widest case.
        switch (type)
        {
            case 0:
                std::memcpy(out, in, n * 4);
                return n * 4;
            // One byte per value: any nonzero input gives 1, NaN included, while -0.0 gives 0.
            case 2:
                for (size_t i = 0; i < n; ++i)
                    out[i] = in[i] != 0.0f ? 1 : 0;
                return n;
            case 3:
                for (size_t i = 0; i < n; ++i)
                {
                    const uint16_t h = FloatToHalf(in[i]);
                    std::memcpy(out + 2 * i, &h, 2);
                }
                return n * 2;
            case 4:
                for (size_t i = 0; i < n; ++i)
                {
                    // Casting a float outside the target's range is undefined, so it is clamped
                    // first: 40000 becomes 32767, and NaN or an infinity becomes 0. The cast then
                    // truncates toward zero, so -1.7 gives -1.
                    const float f = std::isfinite(in[i]) ? std::fmax(std::fmin(in[i], 32767.0f), -32768.0f) : 0.0f;
                    const int16_t v = (int16_t)f;
                    std::memcpy(out + 2 * i, &v, 2);
                }
                return n * 2;
            // Every type not listed above is stored as 32-bit integers.
            default:
                for (size_t i = 0; i < n; ++i)
                {
                    // 2147483520 is the largest float below 2^31. A limit written as 2147483647
                    // would round up to 2^31 and overflow the cast.
                    const float f = std::isfinite(in[i]) ? std::fmax(std::fmin(in[i], 2147483520.0f), -2147483648.0f) : 0.0f;
                    const int32_t v = (int32_t)f;
                    std::memcpy(out + 4 * i, &v, 4);
                }
                return n * 4;
        }
    }

    // One value group of the stream into a constant buffer (record -1: read
    // past, written nowhere). False when the stream ends inside the group.
    bool WriteValueGroup(StreamReader& stream, const dynamic_array<GpuProgramParameters::ValueParameter>* values, int32_t scalars,
                         int32_t vectors, MetalConstantBufferPool& pool, int32_t record)
    {
        // Both vectors live outside the loop so that their storage is reused from one value to the
        // next.
        std::vector<float> floats;
        std::vector<uint8_t> converted;
        for (;;)
        {
            uint32_t word;
            if (!stream.Word(word))
                return false;
            // The end mark is compared as a whole word before the header is split, so no index and
            // count pair may form the same word.
            if (word == kGpuProgramGroupEnd)
                return true;
            // The low half is the index and the high half the element count: 0x00030002 means 3
            // elements for value 2.
            const uint32_t index = word & 0xFFFF, count = word >> 16;
            const int32_t i = (int32_t)index;
            const bool known = values != nullptr && index < values->size();
            // Values are ordered scalars, vectors, then the rest. With 2 scalars and 3 vectors,
            // index 1 takes 4 bytes per element, 2 to 4 take 16, and 5 onwards take 64, as does an
            // unknown index.
            const size_t element = !known || i >= scalars + vectors ? 64 : (i < scalars ? 4 : 16);
            // The data is consumed before the decision to skip it; otherwise the next header would
            // be read from the middle of this value.
            const uint8_t* data = stream.Bytes(element * count);
            if (data == nullptr)
                return false;
            if (!known || record < 0)
                continue;
            const GpuProgramParameters::ValueParameter& v = (*values)[index];
            // A vector element of two components uses two of its four floats.
            const size_t used = element == 16 ? (v.columns == 2 ? 2 : 4) : element / 4;
            // Only the used floats are gathered, without gaps: 3 two-component vectors shrink from
            // 48 stream bytes to 6 floats.
            floats.resize(used * count);
            for (uint32_t e = 0; e < count; ++e)
                std::memcpy(&floats[used * e], data + element * e, used * 4);
            // Sized for the widest type; the length actually written comes from ConvertValues,
            // such as 12 bytes for 6 halves.
            converted.resize(floats.size() * 4);
            const size_t bytes = ConvertValues(v.type, floats.data(), floats.size(), converted.data());
            pool.WriteData(record, (uint32_t)v.index, converted.data(), (uint32_t)bytes);
        }
    }

    GpuProgram* ConstructMetalProgram(int32_t programType, const char* source, GpuProgramCreationData* output)
    {
        // An explicit length wins because a blob may contain zero bytes, where strlen would stop
        // early. A null source without a length counts as empty.
        const size_t length = output != nullptr && output->sourceLength != 0 ? output->sourceLength : (source != nullptr ? std::strlen(source) : 0);
        GpuProgramMetal* program = GpuProgramMetal::CreateFromBlob(programType, reinterpret_cast<const uint8_t*>(source), length);
        if (output != nullptr)
        {
            // `output` is also an input here: the channel mask and the parameter lists are read
            // from it, not filled in.
            program->inputChannelMask = output->vertexChannelMask;
            program->parameterBufferCount = (uint16_t)(output->parameters.constantBuffers.size() + output->parameters.buffers.size());
        }
        return program;
    }
}

uint32_t MetalRemapKeyHash(uint64_t key)
{
    // Equal halves cancel in the XOR, so kMetalNoRemap hashes to 0. The map still compares whole
    // keys, so a shared hash cannot return the wrong function.
    return JenkinsHash((uint32_t)key) ^ JenkinsHash((uint32_t)(key >> 32));
}

void RegisterGpuProgramMetalClass()
{
    SetGpuProgramClass(kGpuProgramFamilyMetal, &ConstructMetalProgram);
}

GpuProgramMetal::GpuProgramMetal()
{
    // The binding and naming code tests this kind before casting a GpuProgram to this class.
    m_Kind = kGpuProgramKindMetal;
    m_Pipelines = NewMetalPipelineCache();
}

GpuProgramMetal::~GpuProgramMetal()
{
    // The map owns one reference to each function, so pointers handed out by GetFunction end with
    // the program.
    for (auto& entry : m_Functions)
        metal::Release(entry.second);
    m_Functions.clear();
    metal::Release(m_PatchKernel);
    DeleteMetalPipelineCache(m_Pipelines);
}

GpuProgramMetal* GpuProgramMetal::CreateFromBlob(int32_t programType, const uint8_t* blob, size_t length)
{
    // The result is never null. Failure to compile shows in m_NotSupported, and the caller
    // receives the object either way.
    GpuProgramMetal* program = new GpuProgramMetal();
    program->m_Stage = programType == 23 ? 1 : 2;
    // An empty blob gives a program with only its stage set and nothing compiled.
    if (length == 0 || blob == nullptr)
        return program;
    std::string entry;
    // Two layouts exist. With the magic word a header of offsets and tessellation settings
    // follows; without it the first word is the source offset and the name starts at byte 4.
    if (ReadWord(blob, length, 0) == kMetalProgramMagic)
    {
        program->magic = kMetalProgramMagic;
        program->entryNameOffset = ReadWord(blob, length, 4);
        program->version = ReadWord(blob, length, 8);
        program->sourceOffset = ReadWord(blob, length, 12);
        program->partitionMode = ReadWord(blob, length, 16);
        program->windingOrder = ReadWord(blob, length, 20);
        program->maxTessellationFactor = ReadWord(blob, length, 24);
        program->patchesPerThreadGroup = ReadWord(blob, length, 28);
        // This word is read only from version 2 on; for earlier headers the field is 0.
        program->tessellationBufferIndex = program->version >= 2 ? ReadWord(blob, length, 32) : 0;
    }
    else
    {
        program->magic = 0;
        program->sourceOffset = ReadWord(blob, length, 0);
        program->entryNameOffset = 4;
        program->version = 0;
    }
    // ReadWord gives 0 for missing bytes, so the offset test alone is not enough: a 3-byte blob
    // yields source offset 0, which is below its length. The length tests catch such truncated
    // headers.
    if (program->sourceOffset >= length || (program->magic == kMetalProgramMagic && length < 16) || length < 4)
    {
        // Nothing to compile: the program cannot be used, and says so once
        // here rather than by drawing nothing later.
        PrintConsole("Metal: shader program blob of %zu bytes has no source (source offset %u)\n", length, program->sourceOffset);
        program->m_NotSupported = 1;
        return program;
    }
    // The name lies between the header and the source; a name offset
    // past the source ends it at the blob's end.
    const size_t nameEnd = program->entryNameOffset < program->sourceOffset ? program->sourceOffset : length;
    entry = ReadName(blob, nameEnd, program->entryNameOffset);
    program->CreateFromShaderKitSource(programType, entry.c_str(), reinterpret_cast<const char*>(blob + program->sourceOffset),
                                       length - program->sourceOffset);
    return program;
}

void GpuProgramMetal::CreateFromShaderKitSource(int32_t programType, const char* entryName, const char* source, size_t length)
{
    m_Stage = programType == 23 ? 1 : 2;
    // The text is copied, so the caller's blob may go once this returns. Later remapped compiles
    // work from the copy.
    m_Source.assign(source, length);
    m_EntryName = entryName != nullptr ? entryName : "";
    // Compiling now reveals a failure at creation and leaves the unremapped function cached for
    // the first draw.
    if (GetFunction(kMetalNoRemap) == nullptr)
        m_NotSupported = 1;
}

bool GpuProgramMetal::CreateFromSource(int32_t stage, const char* source, size_t length, const char* entryName)
{
    // Takes the stage itself, 1 or 2, not a program type, and reports failure through the result
    // without setting m_NotSupported.
    m_Stage = stage;
    m_Source.assign(source, length);
    m_EntryName = entryName != nullptr ? entryName : "";
    return GetFunction(kMetalNoRemap) != nullptr;
}

void* GpuProgramMetal::CompileLibrary(uint64_t remapKey)
{
    // GetFunction casts the pointer back, so this must stay exactly an mtl::Library*. The
    // reference passes to the caller.
    return CompileMetalLibrary(m_Source, remapKey);
}

mtl::Library* CompileMetalLibrary(const std::string& source, uint64_t remapKey)
{
    mtl::Device* device = GetMetalDeviceObject();
    if (device == nullptr)
        return nullptr;
    mtl::CompileOptions options;
    // Decided from the original source, so a remapped library gets the same setting as the
    // unremapped one.
    options.fastMathEnabled = source.find(kDisableFastMath) == std::string::npos;
    std::string text;
    if (remapKey == kMetalNoRemap)
        text = source;
    else
    {
        int e[16];
        for (int k = 0; k < 8; ++k)
        {
            // Targets are read from the lowest nibble up: a low half of 0x76543210 gives 0 to 7 in
            // order. kMetalNoRemap read this way would give 7 down to 0, so the test above must
            // keep it from reaching this code.
            e[k] = (int)((remapKey >> (4 * k)) & 0xF);
            e[8 + k] = (int)((remapKey >> (32 + 4 * k)) & 0xF);
        }
        // The defines are placed ahead of the source so that they are visible from its first line.
        const core::string prefix = FormatString("#define XLT_REMAP_I {%d,%d,%d,%d,%d,%d,%d,%d}\n#define XLT_REMAP_O {%d,%d,%d,%d,%d,%d,%d,%d}", e[0], e[1],
                                                 e[2], e[3], e[4], e[5], e[6], e[7], e[8], e[9], e[10], e[11], e[12], e[13], e[14], e[15]);
        // The source as a text: up to its terminating zero.
        text = std::string(prefix.c_str()) + "\n" + std::string(source.c_str());
    }
    mtl::Error* error = nullptr;
    mtl::Library* library = device->newLibraryWithSource(text, &options, &error);
    // An error object does not mean failure by itself, since Metal also reports warnings this way;
    // callers judge by the library pointer.
    if (error != nullptr)
    {
        const std::string& description = error->localizedDescription();
        PrintConsole("%s\n%s\n\n", description.empty() ? "<unknown>" : description.c_str(), error->localizedFailureReason().c_str());
        // Prints the text as compiled, prefix included, so the line numbers in the compiler's
        // message match it.
        DumpLongTextToConsole(text.c_str());
    }
    return library;
}

mtl::Function* GpuProgramMetal::GetFunction(uint64_t remapKey)
{
    // Only functions that were made are cached; a key that failed is compiled again on the next
    // call.
    const auto found = m_Functions.find(remapKey);
    if (found != m_Functions.end())
        return found->second;
    mtl::Library* library = static_cast<mtl::Library*>(CompileLibrary(remapKey));
    if (library == nullptr)
        return nullptr;
    // The new reference goes into the map, and callers borrow the pointer without releasing it.
    mtl::Function* function = library->newFunctionWithName(m_EntryName);
    if (function == nullptr)
        PrintConsole("Metal: Failed to get shader entry point '%s'\n", m_EntryName.c_str());
    else
        m_Functions.emplace(remapKey, function);
    // Tessellation data is taken from the compiled vertex function, since the blob does not carry
    // the patch type or control point count.
    if (function != nullptr && m_Stage == 1 && GetGraphicsCaps().metal.hasFeatureSet7 && function->patchType() != mtl::PatchTypeNone)
    {
        patchType = function->patchType();
        controlPointCount = function->patchControlPointCount();
        // Integer division: 4 control points give 8 patches per group, 3 give 10. A value from the
        // blob is kept.
        if (patchesPerThreadGroup == 0)
            patchesPerThreadGroup = controlPointCount > 0 ? (uint32_t)(32 / controlPointCount) : 0;
        // Zero selects 64 and an odd factor is raised to the next even one, 15 to 16. Running this
        // again for another remap key changes nothing.
        if (maxTessellationFactor == 0)
            maxTessellationFactor = 64;
        else if ((maxTessellationFactor & 1) != 0)
            ++maxTessellationFactor;
        // The kernel is taken once, from the first library that has it; later remapped libraries
        // do not replace it.
        if (m_PatchKernel == nullptr)
        {
            if (mtl::Function* kernel = library->newFunctionWithName("patchKernel"))
            {
                m_PatchKernel = kernel;
                factorStepFunction = 1;
            }
        }
    }
    // The functions keep their own references, so the library can go whether or not the lookup
    // succeeded.
    library->release();
    return function;
}

void GpuProgramMetal::ApplyGpuProgram(GfxDeviceMetalBase& device, const GpuProgramParameters& parameters, const uint8_t* values, size_t size)
{
    MetalConstantBufferPool& pool = device.GetCommandState().constantBuffers;
    StreamReader stream{values, values + size};
    // The loose values live in no constant buffer on Metal.
    if (!WriteValueGroup(stream, &parameters.values, parameters.scalarCount, parameters.vectorCount, pool, -1))
        return;
    for (const GpuProgramParameters::ConstantBufferParameter& buffer : parameters.constantBuffers)
    {
        // Name and size together form the id, built just as in SetShadersThreadable; a difference
        // between the two would miss the buffer. A negative record still consumes the group.
        const int32_t record = pool.FindBuffer(MetalConstantBufferPool::MakeBufferId(buffer.name, (uint32_t)buffer.size));
        if (!WriteValueGroup(stream, &buffer.values, buffer.scalarCount, buffer.vectorCount, pool, record))
            return;
    }
    uint32_t textures = 0;
    if (!stream.Word(textures))
        return;
    // Each binding takes 16 bytes and is used in place, so GfxTextureBinding must keep that
    // layout.
    const uint8_t* bindings = stream.Bytes((size_t)textures * 16);
    if (bindings == nullptr)
        return;
    if (textures != 0)
        device.SetTextures(m_Stage, (int32_t)textures, reinterpret_cast<const GfxTextureBinding*>(bindings));
    for (;;)
    {
        uint32_t index = 0, id = 0;
        // The list is made of index and id pairs closed by the end mark. A stream that stops early
        // also ends it, keeping what was already bound.
        if (!stream.Word(index) || index == (uint32_t)kGpuProgramBufferListEnd || !stream.Word(id))
            return;
        // A zero id or an index past the list is skipped after its pair is consumed, so later
        // pairs still line up.
        if (id != 0 && index < parameters.buffers.size())
            device.BindComputeBufferById(id, parameters.buffers[index].index, m_Stage, false);
    }
}

// ---------------------------------------------------------------------------
// The device's side: binding the programs of the stages.

void GfxDeviceMetalBase::SetShadersOnRenderThread(GpuProgram* const* programs, const void* const* parameterBlocks, const void* propertyData)
{
    SetShadersThreadable(programs, reinterpret_cast<const GpuProgramParameters* const*>(parameterBlocks), propertyData);
}

// Both arrays are indexed by binding stage 1 and 2, so they need three entries; entry 0 is not
// read.
void GfxDeviceMetalBase::SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const void* propertyData)
{
    MetalConstantBufferPool& pool = m_Command.constantBuffers;
    pool.Reset();
    for (int32_t stage = 1; stage <= 2; ++stage)
    {
        GpuProgram* program = programs != nullptr ? programs[stage] : nullptr;
        // A program of another kind counts as none, which makes the static cast valid.
        m_Programs[stage] = program != nullptr && program->m_Kind == kGpuProgramKindMetal ? static_cast<GpuProgramMetal*>(program) : nullptr;
        const GpuProgramParameters* set = parameters != nullptr ? parameters[stage] : nullptr;
        m_ProgramParameters[stage] = set;
        if (m_Programs[stage] == nullptr || set == nullptr)
            continue;
        for (const GpuProgramParameters::ConstantBufferParameter& buffer : set->constantBuffers)
            pool.AddBuffer(MetalConstantBufferPool::MakeBufferId(buffer.name, (uint32_t)buffer.size), (uint32_t)buffer.size,
                           buffer.kind == kGpuProgramBufferInstancing, stage, buffer.bindPoint);
        // Taken again from the set being bound, replacing the count stored at creation.
        if (stage == 1)
            m_Programs[stage]->parameterBufferCount = (uint16_t)(set->constantBuffers.size() + set->buffers.size());
    }
    const ShaderParamData* data = static_cast<const ShaderParamData*>(propertyData);
    // Values are written only after both stages have registered their buffers, because
    // ApplyGpuProgram looks them up in the pool.
    for (int32_t stage = 1; stage <= 2 && data != nullptr; ++stage)
    {
        const dynamic_array<uint8_t>& values = data->values[stage];
        if (m_Programs[stage] != nullptr && m_ProgramParameters[stage] != nullptr && !values.empty())
            m_Programs[stage]->ApplyGpuProgram(*this, *m_ProgramParameters[stage], values.data(), values.size());
    }
}

bool GfxDeviceMetalBase::IsShaderActive(int32_t shaderStage)
{
    // Engine stages count from 0 (vertex), the binding stages from 1.
    const int32_t stage = shaderStage + 1;
    // The range test precedes the array access, so a stage other than 0 or 1 gives false.
    return stage >= 1 && stage <= 2 && m_Programs[stage] != nullptr;
}

void GfxDeviceMetalBase::DestroyGpuProgram(GpuProgram* program)
{
    // Bound pointers are cleared before the program is destroyed, or the next draw would use freed
    // memory.
    for (GpuProgramMetal*& bound : m_Programs)
        if (bound != nullptr && bound == program)
            bound = nullptr;
    GfxThreadableDevice::DestroyGpuProgram(program);
}

void GfxDeviceMetal::SetGpuProgramName(GpuProgram* program, const char* name)
{
    // The kind test guards the cast; a null name is accepted and clears the label.
    if (program != nullptr && program->m_Kind == kGpuProgramKindMetal)
        static_cast<GpuProgramMetal*>(program)->SetLabel(name);
}

VertexDeclaration* GfxDeviceMetal::CreateVertexDeclaration(const VertexChannelsInfo* channels)
{
    return channels != nullptr ? m_Declarations->CreateVertexDeclaration(*channels) : nullptr;
}
