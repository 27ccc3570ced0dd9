/*
 * Collects the parameters of a GPU program and, before a draw, serialises their current values
 * into one byte stream. The builders fill a GpuProgramParameters record;
 * FinishGpuProgramParameters must run after the last of them, because it sorts the values and sets
 * the counts by which the prepare functions tell scalars, vectors and matrices apart.
 * PrepareParameterValues then resolves each parameter through a lookup, while
 * PrepareParameterValuesFromSheet writes just what one sheet holds, both in the same section
 * order. The apply functions walk the texture and sampler lists by position, each returning where
 * the next read starts. The holder functions at the end manage the record's lifetime around
 * program creation.
 */
#include "Runtime/GfxDevice/GpuProgramParameters.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

namespace
{
    const char kInstancingBufferPrefix[] = "VezozInstancing";

    // The id is appended without looking for an earlier copy, so a name used by several parameters
    // appears several times in outNames.
    int32_t RegisterName(const char* name, dynamic_array<int32_t>* outNames)
    {
        const int32_t id = GetPropertyNameId(name);
        if (outNames != nullptr && !FastPropertyName::IsBuiltinId(id))
            outNames->push_back(id);
        return id;
    }

    // Zero is valid and means a non-array. The upper limit of 65535 keeps the count inside the
    // upper half of the header word that AppendValue builds.
    bool ValidArraySize(int32_t arraySize) { return arraySize >= 0 && arraySize <= kGpuProgramMaxArraySize; }

    // Size 256 and name id 7 give 0x0000010000000007. Both halves go through uint32_t first, since
    // sign extension of a negative name id would otherwise overwrite the size half.
    uint64_t BufferKey(const GpuProgramParameters::ConstantBufferParameter& buffer)
    {
        return ((uint64_t)(uint32_t)buffer.size << 32) | (uint32_t)buffer.name;
    }

    // Where a value or struct member goes; false when the indices name
    // nothing the program has.
    struct Destination
    {
        dynamic_array<GpuProgramParameters::ValueParameter>* values = nullptr;
        GpuProgramParameters::StructParameter* structure = nullptr;
        GpuProgramParameters::ConstantBufferParameter* buffer = nullptr;
    };

    // Indices (-1, -1) select the loose values, (b, -1) the values of buffer b, and (b, s) struct
    // s of buffer b; a struct without a buffer is refused. The pointers handed out lead into the
    // program's own containers, so they hold only until a buffer or struct is added.
    bool FindDestination(GpuProgramParameters& p, int32_t bufferIndex, int32_t structIndex, Destination& out)
    {
        if (bufferIndex == -1)
        {
            if (structIndex != -1)
                return false;
            out.values = &p.values;
            return true;
        }
        if (bufferIndex < 0 || (size_t)bufferIndex >= p.constantBuffers.size())
            return false;
        out.buffer = &p.constantBuffers[(size_t)bufferIndex];
        if (structIndex == -1)
        {
            out.values = &out.buffer->values;
            return true;
        }
        if (structIndex < 0 || (size_t)structIndex >= out.buffer->structs.size())
            return false;
        out.structure = &out.buffer->structs[(size_t)structIndex];
        return true;
    }

    // A struct member has no room for an array size or matrix flag, so both are dropped there.
    // FindDestination sets either structure or values, which is why values needs no null check
    // here.
    void AddValue(const Destination& d, int32_t name, int32_t index, int32_t arraySize, int32_t type, int32_t rows,
                  int32_t columns, uint8_t matrixFlag)
    {
        if (d.structure != nullptr)
            d.structure->members.push_back(GpuProgramParameters::StructMember{name, index, type, (uint8_t)rows, (uint8_t)columns});
        else
            d.values->push_back(GpuProgramParameters::ValueParameter{name, index, arraySize, type, (uint8_t)rows, (uint8_t)columns, matrixFlag});
    }
}

bool GpuProgramParameters::AddVectorParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t columns,
                                              int32_t bufferIndex, int32_t structIndex, dynamic_array<int32_t>* outNames)
{
    Destination d;
    // Both checks come before RegisterName, so a refused parameter leaves no id behind in
    // outNames.
    if (!ValidArraySize(arraySize) || !FindDestination(*this, bufferIndex, structIndex, d))
        return false;
    // One row and a clear matrix flag keep the value out of the matrix group; with one column it
    // counts as a scalar, with more as a vector.
    AddValue(d, RegisterName(name, outNames), index, arraySize, type, 1, columns, 0);
    return true;
}

bool GpuProgramParameters::AddMatrixParameterWithFlags(const char* name, int32_t index, int32_t arraySize, int32_t type,
                                                       int32_t rows, int32_t columns, int32_t bufferIndex, int32_t structIndex,
                                                       uint32_t flags, dynamic_array<int32_t>* outNames)
{
    Destination d;
    if (!ValidArraySize(arraySize) || !FindDestination(*this, bufferIndex, structIndex, d))
        return false;
    const int32_t id = RegisterName(name, outNames);
    int32_t builtin = -1;
    // Struct members never claim a built-in slot, even when their name matches. When a name is
    // added twice, the later call overwrites the slot.
    if (d.structure == nullptr && FindBuiltinInstanceMatrixParam(name, &builtin) && builtin >= 0 &&
        builtin < kGpuProgramBuiltinMatrixCount)
    {
        BuiltinMatrixSlot& slot = builtinMatrices[builtin];
        slot.offset = index;
        slot.rows = (uint16_t)rows;
        slot.columns = (uint16_t)columns;
        // The key is built from the buffer's current size and name, so the buffer must be complete
        // before its matrices are added. A loose matrix gets key 0.
        slot.bufferKey = d.buffer != nullptr ? BufferKey(*d.buffer) : 0;
        // Bit 1 of flags, the array-of-vectors form, becomes 0 or 1 here: flags 3 gives 1, flags 1
        // gives 0.
        slot.flag = (uint8_t)((flags >> 1) & 1);
        // The object's own two matrices are set per draw through their slots only.
        if (builtin < 2)
            return true;
    }
    AddValue(d, id, index, arraySize, type, rows, columns, (uint8_t)(flags & 3));
    return true;
}

bool GpuProgramParameters::AddMatrixParameter(const char* name, int32_t index, int32_t arraySize, int32_t type, int32_t rows,
                                              int32_t columns, int32_t bufferIndex, int32_t structIndex, dynamic_array<int32_t>* outNames)
{
    // Flags 1 sets the matrix bit alone, so the value is grouped as a matrix but not marked as an
    // array of vectors.
    return AddMatrixParameterWithFlags(name, index, arraySize, type, rows, columns, bufferIndex, structIndex, 1, outNames);
}

void GpuProgramParameters::AddTextureParameter(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension, int32_t extra,
                                               dynamic_array<int32_t>* outNames)
{
    // The record stores extra before dimension, the reverse of this function's argument order.
    // Both are int32_t, so swapping them would compile unnoticed.
    textures.push_back(TextureParameter{RegisterName(name, outNames), index, samplerIndex, extra, dimension});
}

void GpuProgramParameters::AddRandomWriteTextureParameter(const char* name, int32_t index, int32_t second, dynamic_array<int32_t>* outNames)
{
    randomWriteTextures.push_back(RandomWriteTextureParameter{RegisterName(name, outNames), index, second});
}

void GpuProgramParameters::AddBufferParameter(const char* name, int32_t index, int32_t first, int32_t second, dynamic_array<int32_t>* outNames)
{
    buffers.push_back(BufferParameter{RegisterName(name, outNames), index, first, second});
}

int32_t GpuProgramParameters::AddConstantBuffer(const char* name, int32_t size, int32_t bindPoint, dynamic_array<int32_t>* outNames)
{
    // Growing the vector may move the buffers already there, so callers should keep the returned
    // index rather than a reference. That index is what the other builders take as bufferIndex.
    constantBuffers.emplace_back();
    ConstantBufferParameter& buffer = constantBuffers.back();
    buffer.name = RegisterName(name, outNames);
    buffer.size = size;
    buffer.bindPoint = bindPoint;
    // sizeof counts the terminating zero of the array; subtracting it compares just the prefix.
    // With the zero included, only a name equal to the whole prefix would match.
    if (std::strncmp(name, kInstancingBufferPrefix, sizeof(kInstancingBufferPrefix) - 1) == 0)
        buffer.kind = kGpuProgramBufferInstancing;
    return (int32_t)constantBuffers.size() - 1;
}

int32_t GpuProgramParameters::AddStructParameter(int32_t bufferIndex, const char* name, int32_t offset, int32_t stride,
                                                 int32_t arraySize, dynamic_array<int32_t>* outNames)
{
    if (bufferIndex < 0 || (size_t)bufferIndex >= constantBuffers.size())
        return -1;
    std::vector<StructParameter>& structs = constantBuffers[(size_t)bufferIndex].structs;
    structs.emplace_back();
    StructParameter& s = structs.back();
    s.name = RegisterName(name, outNames);
    s.offset = offset;
    s.stride = stride;
    s.arraySize = arraySize;
    return (int32_t)structs.size() - 1;
}

// ---------------------------------------------------------------------------
// Finishing

namespace
{
    enum ValueGroup
    {
        kGroupScalar = 0,
        kGroupVector = 1,
        kGroupMatrix = 2,
    };

    // Indexed by ValueGroup, as is the table below, so the order of all three must agree. A vector
    // takes 16 bytes and a matrix 64 whatever its declared rows and columns.
    const uint32_t kGroupElementSize[3] = {4, 16, 64};
    const int32_t kGroupSheetType[3] = {kShaderPropFloat, kShaderPropVector, kShaderPropMatrix};

    // Puts scalars first, then vectors, then matrices, so that two counts are enough to tell the
    // group of any position. A 4x4 matrix, a float4 and a float end up as float, float4, matrix
    // with counts 1, 1, 1. The sort is stable, so values of equal shape keep the order in which
    // they were added.
    void SortAndCount(dynamic_array<GpuProgramParameters::ValueParameter>& values, int32_t& scalars, int32_t& vectors, int32_t& matrices)
    {
        std::stable_sort(values.begin(), values.end(),
                         [](const GpuProgramParameters::ValueParameter& a, const GpuProgramParameters::ValueParameter& b) {
                             if (a.rows != b.rows)
                                 return a.rows < b.rows;
                             if (a.columns != b.columns)
                                 return a.columns < b.columns;
                             return (a.matrixFlag & 1) < (b.matrixFlag & 1);
                         });
        size_t i = 0;
        while (i < values.size() && values[i].columns == 1)
            ++i;
        scalars = (int32_t)i;
        while (i < values.size() && (values[i].matrixFlag & 1) == 0)
            ++i;
        vectors = (int32_t)i - scalars;
        matrices = (int32_t)values.size() - (int32_t)i;
    }

    // With 2 scalars and 3 vectors, positions 0 and 1 are scalars, 2 to 4 vectors, and 5 onwards
    // matrices. This holds only for values that SortAndCount has already ordered.
    int32_t GroupOf(int32_t i, int32_t scalars, int32_t vectors)
    {
        return i < scalars ? kGroupScalar : (i < scalars + vectors ? kGroupVector : kGroupMatrix);
    }

    // Starts at 4 for the group's end word, then adds a header word and the full declared array
    // for each value. A float, a vector array of 2 and a matrix need 4 + 8 + 36 + 68 = 116 bytes.
    // The sum is 64-bit so that many large arrays cannot wrap it.
    uint64_t GroupBound(const dynamic_array<GpuProgramParameters::ValueParameter>& values, int32_t scalars, int32_t vectors)
    {
        uint64_t size = 4;
        for (size_t i = 0; i < values.size(); ++i)
        {
            const uint64_t element = kGroupElementSize[GroupOf((int32_t)i, scalars, vectors)];
            const uint64_t declared = values[i].arraySize > 0 ? (uint64_t)values[i].arraySize : 1;
            size += 4 + element * declared;
        }
        return size;
    }
}

// Sorting changes positions, and the stream names a value by its position, so streams prepared
// earlier no longer fit afterwards. Adding a value later leaves the counts stale until this runs
// again.
void FinishGpuProgramParameters(GpuProgramParameters& p)
{
    SortAndCount(p.values, p.scalarCount, p.vectorCount, p.matrixCount);
    // The 20 bytes per buffer are more than the two words the stream uses for one, which is fine
    // for an upper bound.
    uint64_t size = 20 * (uint64_t)p.buffers.size() + GroupBound(p.values, p.scalarCount, p.vectorCount);
    for (GpuProgramParameters::ConstantBufferParameter& buffer : p.constantBuffers)
    {
        SortAndCount(buffer.values, buffer.scalarCount, buffer.vectorCount, buffer.matrixCount);
        // Only special buffers never take values: the sheet form writes the
        // values of instancing buffers too, so they count in full.
        size += buffer.kind == kGpuProgramBufferSpecial ? 4 : GroupBound(buffer.values, buffer.scalarCount, buffer.vectorCount);
    }
    // The last 12 bytes are three words: the texture count, the end of the buffer list and the
    // sampler count.
    size += 8 * (uint64_t)p.samplers.size() + 16 * (uint64_t)p.textures.size() + 12;
    // Array sizes are bounded by the builders; a program this large cannot be
    // reserved for, which only costs the reservation.
    p.preparedSize = size > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)size;
}

// ---------------------------------------------------------------------------
// The prepared-values stream

namespace
{
    // The new bytes are uninitialised, so the caller must fill all of them. The pointer is good
    // only until the stream grows again, which is why positions are kept as offsets elsewhere.
    uint8_t* Grow(dynamic_array<uint8_t>& stream, size_t bytes)
    {
        const size_t at = stream.size();
        stream.resize_uninitialized(at + bytes);
        return stream.data() + at;
    }

    void AppendWord(dynamic_array<uint8_t>& stream, uint32_t word)
    {
        std::memcpy(Grow(stream, 4), &word, 4);
    }

    // Header, then the declared elements: what the source has, then zeros.
    // Returns the offset of the value bytes.
    size_t AppendValue(dynamic_array<uint8_t>& stream, int32_t i, int32_t arraySize, uint32_t elementSize, const void* source,
                       size_t sourceBytes)
    {
        const uint32_t declared = arraySize > 0 ? (uint32_t)arraySize : 1;
        // The declared count is at least 1, so a header is always 0x10000 or more and cannot be
        // mistaken for the group end word 0xFFFF. An array of 4 at position 2 gives 0x00040002.
        AppendWord(stream, (declared << 16) | ((uint32_t)i & 0xFFFF));
        const size_t bytes = (size_t)declared * elementSize;
        const size_t at = stream.size();
        uint8_t* out = Grow(stream, bytes);
        // The declared size decides how much is written, not the source. A vector array of 4 whose
        // source holds 2 elements copies 32 bytes and zeroes 32; a longer source is cut off.
        const size_t copied = source != nullptr ? std::min(bytes, sourceBytes) : 0;
        if (copied > 0)
            std::memcpy(out, source, copied);
        std::memset(out + copied, 0, bytes - copied);
        return at;
    }

    // Bytes a resolved value offers: sheet values hold their element count,
    // built-ins their own kind's size.
    size_t AvailableBytes(const ShaderValueRef& ref, const GpuProgramValueLookup& lookup, int32_t name, int32_t group, int32_t& elements)
    {
        elements = 1;
        if (ref.source == kShaderValueFromMaterial || ref.source == kShaderValueFromGlobal)
        {
            const ShaderPropertySheet* sheet = ref.source == kShaderValueFromMaterial ? lookup.material : lookup.global;
            elements = ShaderPropertySheet::DescCount(sheet->GetDescriptor(ref.index));
            return (size_t)elements * kGroupElementSize[group];
        }
        if (ref.source == kShaderValueFromBuiltin)
        {
            elements = ref.count > 0 ? ref.count : 1;
            // A built-in is measured by its own kind, not by the group that asks for it. A scalar
            // read from a kind 1 value is offered 16 bytes per element, and AppendValue takes just
            // the first 4.
            switch (FastPropertyName::BuiltinKind(name))
            {
                case 1: return (size_t)elements * 16;
                case 2: return (size_t)elements * 64;
                default: return sizeof(BuiltinTextureValue);
            }
        }
        // A value found nowhere offers one element of its group; if the parameter is an array, the
        // remaining elements become zero.
        return kGroupElementSize[group];
    }

    // Material values are left out, so they stay in the stream as first written, while the other
    // sources can be patched later.
    bool IsRecordedSource(int32_t source)
    {
        return source == kShaderValueFromGlobal || source == kShaderValueFromBuiltin || source == kShaderValueNotFound;
    }

    void Record(GpuProgramPatchRecorder* recorder, int32_t list, size_t offset, int32_t name, int32_t count, int32_t available)
    {
        if (recorder != nullptr)
            recorder->lists[list].push_back(GpuProgramValuePatch{(uint32_t)offset, name, count, available});
    }

    // Writes every value, found or not, so each position of the group is present. The header
    // carries the position in the sorted list, not the parameter's register or byte offset.
    void PrepareGroupFromLookup(const dynamic_array<GpuProgramParameters::ValueParameter>& values, int32_t scalars, int32_t vectors,
                                const GpuProgramValueLookup& lookup, dynamic_array<uint8_t>& stream, GpuProgramPatchRecorder* recorder)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const GpuProgramParameters::ValueParameter& v = values[i];
            const int32_t group = GroupOf((int32_t)i, scalars, vectors);
            ShaderValueRef ref;
            if (group == kGroupScalar)
                ref = ResolveFloatValue(*lookup.builtins, lookup.material, lookup.global, v.name);
            else if (group == kGroupVector)
                ref = ResolveVectorValue(*lookup.builtins, lookup.material, lookup.global, v.name);
            else
                ref = ResolveMatrixValue(*lookup.builtins, lookup.material, lookup.global, v.name);
            int32_t available = 1;
            const size_t bytes = AvailableBytes(ref, lookup, v.name, group, available);
            const size_t at = AppendValue(stream, (int32_t)i, v.arraySize, kGroupElementSize[group], ref.value, bytes);
            // The recorded offset points at the value bytes, past the header, so a patch can
            // overwrite them in place. It holds both the declared count and the number of elements
            // the source had.
            if (IsRecordedSource(ref.source))
                Record(recorder, group, at, v.name, v.arraySize > 0 ? v.arraySize : 1, available);
        }
        AppendWord(stream, kGpuProgramGroupEnd);
    }

    // Parameters the sheet lacks are skipped entirely, so positions in the stream may have gaps
    // and a reader must go by the header. A property with the right name but another type counts
    // as missing.
    void PrepareGroupFromSheet(const dynamic_array<GpuProgramParameters::ValueParameter>& values, int32_t scalars, int32_t vectors,
                               const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream)
    {
        for (size_t i = 0; i < values.size(); ++i)
        {
            const GpuProgramParameters::ValueParameter& v = values[i];
            const int32_t group = GroupOf((int32_t)i, scalars, vectors);
            const int32_t index = sheet.FindPropertyOfType(v.name, kGroupSheetType[group]);
            if (index < 0)
                continue;
            const uint32_t desc = sheet.GetDescriptor(index);
            const size_t bytes = (size_t)ShaderPropertySheet::DescCount(desc) * kGroupElementSize[group];
            AppendValue(stream, (int32_t)i, v.arraySize, kGroupElementSize[group],
                        sheet.GetValueData() + ShaderPropertySheet::DescOffset(desc), bytes);
        }
        AppendWord(stream, kGpuProgramGroupEnd);
    }

    void AppendTextureBinding(dynamic_array<uint8_t>& stream, const GpuProgramParameters::TextureParameter& t, const void* value)
    {
        ShaderTextureBinding binding{};
        // The multisampling argument comes from the low byte of extra alone; the higher bits have
        // no effect here.
        CheckTextureMultisampling(value, t.index, t.samplerIndex, (t.extra & 0xFF) != 0, binding);
        static_assert(sizeof(binding) == 16, "a texture binding is 16 bytes of the stream");
        std::memcpy(Grow(stream, sizeof(binding)), &binding, sizeof(binding));
    }

    void AppendSamplers(const GpuProgramParameters& p, dynamic_array<uint8_t>& stream)
    {
        AppendWord(stream, (uint32_t)p.samplers.size());
        // Each entry is copied as the 64-bit value AddSampler packed, so on a little-endian
        // machine the second word comes before the first.
        if (!p.samplers.empty())
            std::memcpy(Grow(stream, 8 * p.samplers.size()), p.samplers.data(), 8 * p.samplers.size());
    }
}

void PrepareParameterValues(const GpuProgramParameters& p, const GpuProgramValueLookup& lookupIn, dynamic_array<uint8_t>& stream,
                            GpuProgramPatchRecorder* recorder, bool* outFlag)
{
    GpuProgramValueLookup lookup = lookupIn;
    if (lookup.builtins == nullptr)
        lookup.builtins = &GetGfxDevice().GetBuiltinParamValues();
    // Reserves on top of what the stream already holds, because values are appended and earlier
    // contents stay.
    stream.reserve(stream.size() + (size_t)p.preparedSize);

    PrepareGroupFromLookup(p.values, p.scalarCount, p.vectorCount, lookup, stream, recorder);
    for (const GpuProgramParameters::ConstantBufferParameter& buffer : p.constantBuffers)
    {
        // The buffer still gets an empty group. Groups carry no buffer number, so leaving one out
        // would shift every later group onto the wrong buffer.
        if (buffer.kind != kGpuProgramBufferOrdinary)
            AppendWord(stream, kGpuProgramGroupEnd);
        else
            PrepareGroupFromLookup(buffer.values, buffer.scalarCount, buffer.vectorCount, lookup, stream, recorder);
    }

    // The count can go first because a binding is written for each texture, including those not
    // found.
    AppendWord(stream, (uint32_t)p.textures.size());
    for (const GpuProgramParameters::TextureParameter& t : p.textures)
    {
        const ShaderValueRef ref = ResolveTextureValue(*lookup.builtins, lookup.material, lookup.global, t.name, t.dimension,
                                                       (t.extra & 0xFF) != 0);
        const size_t at = stream.size();
        AppendTextureBinding(stream, t, ref.value);
        if (IsRecordedSource(ref.source))
            Record(recorder, 3, at, t.name, 1, 1);
        // The flag is only ever raised here, so the caller must clear it beforehand and can share
        // one flag across several programs.
        if (ref.source == kShaderValueNotFound && outFlag != nullptr)
            *outFlag = true;
    }

    for (size_t j = 0; j < p.buffers.size(); ++j)
    {
        const ShaderValueRef ref = ResolveBufferValue(lookup.material, lookup.global, p.buffers[j].name);
        uint32_t value = 0;
        // The value is read whatever the source, so the resolver has to supply four readable bytes
        // even for a buffer it did not find.
        std::memcpy(&value, ref.value, sizeof(value));
        AppendWord(stream, (uint32_t)j);
        // Taken after the position word, so the patch offset points at the buffer's value.
        const size_t at = stream.size();
        AppendWord(stream, value);
        if (IsRecordedSource(ref.source))
            Record(recorder, 4, at, p.buffers[j].name, 1, 1);
    }
    AppendWord(stream, (uint32_t)kGpuProgramBufferListEnd);
    AppendSamplers(p, stream);
}

void PrepareParameterValuesFromSheet(const GpuProgramParameters& p, const ShaderPropertySheet& sheet, dynamic_array<uint8_t>& stream)
{
    stream.reserve(stream.size() + (size_t)p.preparedSize);
    PrepareGroupFromSheet(p.values, p.scalarCount, p.vectorCount, sheet, stream);
    for (const GpuProgramParameters::ConstantBufferParameter& buffer : p.constantBuffers)
    {
        if (buffer.kind == kGpuProgramBufferSpecial)
            AppendWord(stream, kGpuProgramGroupEnd);
        else
            PrepareGroupFromSheet(buffer.values, buffer.scalarCount, buffer.vectorCount, sheet, stream);
    }

    // The number of textures the sheet holds is known only after the loop, so a zero is written
    // here and overwritten later. An offset is kept because the stream may move while bindings are
    // appended.
    const size_t countAt = stream.size();
    AppendWord(stream, 0);
    uint32_t written = 0;
    for (const GpuProgramParameters::TextureParameter& t : p.textures)
    {
        const int32_t offset = sheet.FindProperty(t.name);
        if (offset < 0)
            continue;
        const SheetTextureValue& value = sheet.GetTextureValue(offset);
        // An unset texture, or one whose dimension differs from what the program declares, is
        // skipped as if the sheet lacked it.
        if (value.textureId == 0 || (t.dimension != kTexDimAny && value.dimension != t.dimension))
            continue;
        AppendTextureBinding(stream, t, &value);
        ++written;
    }
    std::memcpy(stream.data() + countAt, &written, 4);

    for (size_t j = 0; j < p.buffers.size(); ++j)
    {
        const int32_t offset = sheet.FindBufferOffset(p.buffers[j].name);
        if (offset < 0)
            continue;
        uint32_t value = 0;
        std::memcpy(&value, sheet.GetValueData() + offset, sizeof(value));
        AppendWord(stream, (uint32_t)j);
        AppendWord(stream, value);
    }
    AppendWord(stream, (uint32_t)kGpuProgramBufferListEnd);
    // A zero sampler count keeps the layout the same as in the other form, so ApplySamplerEntries
    // can read this stream too.
    AppendWord(stream, 0);
}

namespace
{
    // The count word at the position and the end of its list, or false when
    // the list runs past the stream.
    bool ReadList(const dynamic_array<uint8_t>& stream, size_t position, size_t entrySize, uint32_t& count, size_t& end)
    {
        if (position > stream.size() || stream.size() - position < 4)
            return false;
        std::memcpy(&count, stream.data() + position, 4);
        if ((uint64_t)count * entrySize > stream.size() - position - 4)
            return false;
        end = position + 4 + (size_t)count * entrySize;
        return true;
    }
}

size_t ApplyTextureBindings(const dynamic_array<uint8_t>& stream, size_t position, GfxDevice& device, int32_t stage)
{
    uint32_t count = 0;
    size_t end = 0;
    if (!ReadList(stream, position, sizeof(ShaderTextureBinding), count, end))
        return stream.size();
    // The bindings are the shader subsystem's records, passed on as they are.
    if (count > 0)
        device.SetTextures(stage, (int32_t)count, reinterpret_cast<const GfxTextureBinding*>(stream.data() + position + 4));
    return end;
}

size_t ApplySamplerEntries(const dynamic_array<uint8_t>& stream, size_t position, GfxDevice& device, int32_t stage)
{
    // Neither of this engine's devices takes inline sampler entries.
    (void)device;
    (void)stage;
    // The list is still measured so that the caller gets the right position for whatever follows
    // it.
    uint32_t count = 0;
    size_t end = 0;
    if (!ReadList(stream, position, 8, count, end))
        return stream.size();
    return end;
}

// ---------------------------------------------------------------------------
// The creation holder

namespace
{
    // Relaxed access is enough for a flag that stands alone; it does not order any other memory
    // between threads.
    std::atomic<bool> s_StructParametersEnabled{true};
}

bool StructParametersEnabled() { return s_StructParametersEnabled.load(std::memory_order_relaxed); }
void SetStructParametersEnabled(bool enabled) { s_StructParametersEnabled.store(enabled, std::memory_order_relaxed); }

GpuProgramParameters* CreateGpuProgramParameters()
{
    // Memory and object are made separately, so the record must be released the same way, with an
    // explicit destructor call and FreeWithLabel under the same label, as
    // DestroyGpuProgramParametersHolder does. A plain delete would not match.
    void* memory = AllocateWithLabel(sizeof(GpuProgramParameters), kMemNewDelete, alignof(GpuProgramParameters));
    return new (memory) GpuProgramParameters();
}

namespace
{
    // Destroying and rebuilding in place frees every container and brings back the default member
    // values in one go, including the counts and the built-in matrix slots. The object must
    // already be constructed.
    void ResetParameters(GpuProgramParameters& p)
    {
        p.~GpuProgramParameters();
        new (&p) GpuProgramParameters();
    }
}

void InitGpuProgramParametersHolder(GpuProgramCreationData& holder)
{
    // The pointer is overwritten, not freed, so a holder that still owns a separate record has to
    // go through DestroyGpuProgramParametersHolder first.
    holder.separate = nullptr;
    ResetParameters(holder.parameters);
    holder.programKey = -1;
    for (int32_t& entry : holder.channelTable)
        entry = -1;
    holder.shaderName = nullptr;
    holder.creationFlags = 0;
    holder.propertyNames = nullptr;
    holder.vertexChannelMask = 0;
}

void DestroyGpuProgramParametersHolder(GpuProgramCreationData& holder)
{
    if (holder.separate != nullptr)
    {
        holder.separate->~GpuProgramParameters();
        FreeWithLabel(holder.separate, kMemNewDelete);
        // Clearing the pointer makes a second call harmless.
        holder.separate = nullptr;
    }
    // The parameters are emptied but left constructed, because the holder's own destructor will
    // still run on them.
    ResetParameters(holder.parameters);
}
