/*
 * Turns a packed parameter stream into uniform, constant buffer, texture and buffer updates for a
 * GLSL program. BuildUniformCache lays out a shadow copy of the loose uniforms; ApplyParameters
 * walks the stream and stages values in that shadow or writes them to the device's constant
 * buffers. A value staged as changed gets the caller's stamp, and UploadChangedUniforms sends
 * entries with a recent enough stamp to GL. Cache entries, value list and locations are matched by
 * index, so they have to come from the same layout.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramGLSLParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxTextureTypes.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

namespace
{
    // BuildUniformCache fills the shadow with this NaN pattern. Stage compares bytes, so an
    // ordinary first value, zero included, counts as a change.
    const uint32_t kShadowNaN = 0x7FC00000u;
    const int32_t kTypeFloat = 0;
    const int32_t kTypeUnsigned = 5;
    const size_t kStackBytes = 2000;

    bool IsMatrix(const GpuProgramParameters::ValueParameter& v) { return (v.matrixFlag & 1) != 0; }
    bool IsVectorArray(const GpuProgramParameters::ValueParameter& v) { return (v.matrixFlag & 2) != 0; }
    int32_t Elements(const GpuProgramParameters::ValueParameter& v) { return v.arraySize > 0 ? v.arraySize : 1; }

    // Floats one element takes in the shadow: matrices declared as vector
    // arrays keep whole columns, as GL takes them.
    int32_t ShadowFloats(const GpuProgramParameters::ValueParameter& v)
    {
        // Three columns of three rows take 3 * 4 = 12 floats as a vector array but 3 * 3 = 9 as a
        // plain matrix. SetMatrixUniform has to pack to the same sizes, or its data would run into
        // the next entry.
        return IsMatrix(v) && IsVectorArray(v) ? v.columns * 4 : v.columns * v.rows;
    }

    // Truncation toward zero that stays defined for values no int holds.
    int32_t ToInteger(float f)
    {
        if (std::isnan(f))
            return 0;
        if (f >= 2147483648.0f)
            return 0x7FFFFFFF;
        if (f <= -2147483648.0f)
            return (int32_t)0x80000000u;
        return (int32_t)f;
    }

    // Carries an int in float storage: 3.7 is cut to 3 and the four bytes of that int are copied,
    // not converted back. The result suits byte copies and the integer uploads, not arithmetic.
    float IntegerBits(float f)
    {
        const int32_t i = ToInteger(f);
        float out;
        std::memcpy(&out, &i, 4);
        return out;
    }

    // Scratch for converted values: on the stack when small.
    class Scratch
    {
    public:
        // Up to 499 floats (1996 bytes) use the array in the object, more go to the heap. The
        // contents start undefined, so callers fill or clear all they send. m_Data can point into
        // the object itself, so a Scratch has to stay where it was built.
        explicit Scratch(size_t floats)
        {
            if (floats * 4 < kStackBytes)
                m_Data = m_Stack;
            else
            {
                m_Heap.resize_uninitialized(floats);
                m_Data = m_Heap.data();
            }
        }
        float* Get() { return m_Data; }

    private:
        float m_Stack[kStackBytes / 4];
        dynamic_array<float> m_Heap{kMemTempAlloc};
        float* m_Data;
    };

    struct WriteContext
    {
        GlslUniformCacheGLES& cache;
        const dynamic_array<GpuProgramParameters::ValueParameter>& values;
        // Below zero, values go to the shadow cache; otherwise this is the device slot of the
        // constant buffer to write.
        int32_t slot;
        uint32_t stamp;
        GlslProgramDeviceGLES& device;
        bool discard = false;
    };

    // Into the shadow: compared first when short, stamped when it changed.
    void Stage(WriteContext& c, size_t index, const float* data, size_t floats, size_t compareLimit)
    {
        GlslUniformCacheGLES::Entry& e = c.cache.entries[index];
        // Offsets and sizes count floats. This bound is the end of the whole shadow; staying
        // inside the entry is up to the setters, which cut the count with Clamp first.
        const size_t room = c.cache.shadow.size() - (size_t)e.offset;
        floats = std::min(floats, room);
        float* shadow = c.cache.shadow.data() + e.offset;
        // Equal bytes keep the old stamp, so the upload can skip the value. Comparing bytes also
        // works for integer bits and NaN. Data longer than compareLimit is stored and stamped
        // without a comparison.
        if (floats <= compareLimit && std::memcmp(shadow, data, floats * 4) == 0)
            return;
        e.stamp = c.stamp;
        std::memcpy(shadow, data, floats * 4);
    }

    // Elements beyond what the parameter declares are not written.
    uint32_t Clamp(const GpuProgramParameters::ValueParameter& v, uint32_t count)
    {
        return std::min<uint32_t>(count, (uint32_t)Elements(v));
    }

    void SetScalarUniform(WriteContext& c, size_t index, const float* items, uint32_t count)
    {
        const GpuProgramParameters::ValueParameter& v = c.values[index];
        const bool integer = v.type != kTypeFloat;
        if (c.slot < 0)
        {
            count = Clamp(v, count);
            Scratch scratch(count);
            float* out = scratch.Get();
            for (uint32_t i = 0; i < count; ++i)
                out[i] = integer ? IntegerBits(items[i]) : items[i];
            Stage(c, index, out, count, 16);
            return;
        }
        if (count == 1)
        {
            const float value = integer ? IntegerBits(items[0]) : items[0];
            c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, &value, 4);
            return;
        }
        Scratch scratch((size_t)count * 4);
        float* out = scratch.Get();
        // Array elements in a std140 buffer start 16 bytes apart: three values fill floats 0, 4
        // and 8 of a 48-byte write. Clearing first keeps undefined scratch contents out of the
        // padding.
        std::memset(out, 0, (size_t)count * 16);
        for (uint32_t i = 0; i < count; ++i)
            out[i * 4] = integer ? IntegerBits(items[i]) : items[i];
        c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, out, count * 16);
    }

    // The stream holds four floats per vector whatever its column count. The shadow takes just the
    // declared columns, packed as GL reads them: two float3 items become 6 floats, from positions
    // 0 to 2 and 4 to 6.
    void SetVectorUniform(WriteContext& c, size_t index, const float* items, uint32_t count)
    {
        const GpuProgramParameters::ValueParameter& v = c.values[index];
        const bool integer = v.type != kTypeFloat;
        const uint32_t columns = std::min<uint32_t>(v.columns, 4);
        if (c.slot < 0)
        {
            count = Clamp(v, count);
            if (!integer && columns == 4)
            {
                Stage(c, index, items, (size_t)count * 4, 16);
                return;
            }
            Scratch scratch((size_t)count * columns);
            float* out = scratch.Get();
            for (uint32_t i = 0; i < count; ++i)
                for (uint32_t k = 0; k < columns; ++k)
                    out[i * columns + k] = integer ? IntegerBits(items[i * 4 + k]) : items[i * 4 + k];
            Stage(c, index, out, (size_t)count * columns, 16);
            return;
        }
        // A single float3 sends 12 bytes and leaves the fourth float of its slot alone, where
        // std140 may place a following scalar. Arrays send 16 bytes per item, padding included.
        const uint32_t bytes = count == 1 ? columns * 4 : count * 16;
        if (!integer)
        {
            c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, items, bytes);
            return;
        }
        Scratch scratch((size_t)count * 4);
        float* out = scratch.Get();
        std::memset(out, 0, (size_t)count * 16);
        for (uint32_t i = 0; i < count; ++i)
            for (uint32_t k = 0; k < columns; ++k)
                out[i * 4 + k] = IntegerBits(items[i * 4 + k]);
        c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, out, bytes);
    }

    // The upper-left rows x columns of each column-major 4x4 item, column by column.
    void ReduceMatrices(const float* items, uint32_t count, uint32_t rows, uint32_t columns, float* out)
    {
        for (uint32_t m = 0; m < count; ++m)
            for (uint32_t j = 0; j < columns; ++j)
                for (uint32_t i = 0; i < rows; ++i)
                    *out++ = items[m * 16 + j * 4 + i];
    }

    void SetMatrixUniform(WriteContext& c, size_t index, const float* items, uint32_t count)
    {
        const GpuProgramParameters::ValueParameter& v = c.values[index];
        const uint32_t rows = std::min<uint32_t>(v.rows, 4), columns = std::min<uint32_t>(v.columns, 4);
        if (c.slot < 0)
        {
            count = Clamp(v, count);
            const bool whole = rows == 4 && columns == 4;
            // Vector arrays take whole columns, plain matrices their own shape.
            const uint32_t height = IsVectorArray(v) ? 4 : rows;
            if (whole)
            {
                // One matrix is 16 floats and gets compared; for two or more the limit of 0 turns
                // the comparison off, so the array is stored and stamped on every call.
                Stage(c, index, items, (size_t)count * 16, count == 1 ? 16 : 0);
                return;
            }
            Scratch scratch((size_t)count * height * columns);
            ReduceMatrices(items, count, height, columns, scratch.Get());
            Stage(c, index, scratch.Get(), (size_t)count * height * columns, 16);
            return;
        }
        if (rows == 4 && columns == 4)
            c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, items, count * 64);
        else if (rows == 3 && columns == 3)
        {
            Scratch scratch((size_t)count * 9);
            ReduceMatrices(items, count, 3, 3, scratch.Get());
            c.device.WriteProgramConstantBuffer(c.slot, (uint32_t)v.index, scratch.Get(), count * 36);
        }
    }

    // m_Position never passes m_Size, so the subtraction in the bounds checks cannot wrap, and a
    // failed read leaves the position unchanged.
    class StreamReader
    {
    public:
        StreamReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
        bool Word(uint32_t& out)
        {
            if (m_Size - m_Position < 4)
                return false;
            std::memcpy(&out, m_Data + m_Position, 4);
            m_Position += 4;
            return true;
        }
        // The next bytes in place, or null when the stream is shorter.
        const uint8_t* Take(size_t bytes)
        {
            if (m_Size - m_Position < bytes)
                return nullptr;
            const uint8_t* at = m_Data + m_Position;
            m_Position += bytes;
            return at;
        }

    private:
        const uint8_t* m_Data;
        size_t m_Size;
        size_t m_Position = 0;
    };

    // One group of records, to its end word; false when the stream is damaged.
    bool WalkRecords(StreamReader& reader, WriteContext& c)
    {
        for (;;)
        {
            uint32_t header = 0;
            if (!reader.Word(header))
                return false;
            // The low half is the value index, the high half the element count: 0x00030002 means
            // three elements of value 2. Index 0xFFFF ends the group whatever the high half holds.
            if ((header & 0xFFFF) == 0xFFFF)
                return true;
            const size_t index = header & 0xFFFF;
            const uint32_t count = header >> 16;
            if (index >= c.values.size())
                return false;
            const GpuProgramParameters::ValueParameter& v = c.values[index];
            // Records carry no size of their own; it follows from the layout, so a layout that
            // does not match the stream would misplace the next header.
            const size_t itemSize = IsMatrix(v) ? 64 : (v.columns == 1 ? 4 : 16);
            const uint8_t* items = reader.Take(itemSize * count);
            if (items == nullptr)
                return false;
            // Skipped only after Take, so the reader already stands at the next header. The last
            // test covers a cache with fewer entries than this layout has values.
            if (count == 0 || c.discard || (c.slot < 0 && index >= c.cache.entries.size()))
                continue;
            // The stream's elements lie 4-byte aligned.
            const float* floats = reinterpret_cast<const float*>(items);
            if (IsMatrix(v))
                SetMatrixUniform(c, index, floats, count);
            else if (v.columns == 1)
                SetScalarUniform(c, index, floats, count);
            else
                SetVectorUniform(c, index, floats, count);
        }
    }
}

void BuildUniformCache(const GpuProgramParameters& p, GlslUniformCacheGLES& cache, dynamic_array<int32_t>& locations)
{
    cache.entries.clear();
    locations.clear();
    int32_t offset = 0;
    for (const GpuProgramParameters::ValueParameter& v : p.values)
    {
        // Offsets count floats: a float4 array of 3 followed by a float gives offsets 0 and 12.
        cache.entries.push_back(GlslUniformCacheGLES::Entry{v.name, offset, 0});
        locations.push_back(v.index);
        offset += ShadowFloats(v) * Elements(v);
    }
    cache.shadow.resize_uninitialized((size_t)offset);
    for (float& f : cache.shadow)
        std::memcpy(&f, &kShadowNaN, 4);
}

void GlslGpuProgramGLES::ApplyParameters(uint32_t stamp, const GpuProgramParameters& layout, const uint8_t* stream,
                                         size_t size, bool bindConstantBuffers, GlslProgramDeviceGLES& device)
{
    if (m_Variants.empty() || stream == nullptr)
        return;
    StreamReader reader(stream, size);
    WriteContext loose{m_Cache, layout.values, -1, stamp, device};
    // The stream has a fixed order: loose values, one group per constant buffer in layout order,
    // textures, then buffers. Nothing in a group says whose it is, so a damaged group ends the
    // whole call; values stored before it stay.
    if (!WalkRecords(reader, loose))
        return;
    for (const GpuProgramParameters::ConstantBufferParameter& buffer : layout.constantBuffers)
    {
        // Size in the high 32 bits, name in the low 32, so buffers with the same name but
        // different sizes get different keys. Going through uint32_t stops a negative name from
        // sign-extending over the size.
        const uint64_t key = ((uint64_t)(uint32_t)buffer.size << 32) | (uint32_t)buffer.name;
        const int32_t slot = device.FindProgramConstantBuffer(key);
        if (bindConstantBuffers && slot >= 0)
            device.BindProgramConstantBuffer(slot, buffer.bindPoint);
        // The setters read slot -1 as the shadow cache. If discard were not set before the walk, a
        // missing buffer's records would overwrite loose uniforms with the same index.
        WriteContext context{m_Cache, buffer.values, slot, stamp, device};
        // Without a buffer to write into, the records are read past all the same.
        context.discard = slot < 0;
        if (!WalkRecords(reader, context))
            return;
    }

    uint32_t textures = 0;
    if (!reader.Word(textures))
        return;
    const uint8_t* bindings = reader.Take((size_t)textures * 16);
    if (bindings == nullptr)
        return;
    if (textures > 0)
    {
        // Each stream record is four words: bind index, sampler index,
        // multisampled flag, texture id; the device takes unit and texture.
        dynamic_array<GfxTextureBinding> units(kMemTempAlloc);
        units.resize_uninitialized(textures);
        for (uint32_t i = 0; i < textures; ++i)
        {
            int32_t words[4];
            std::memcpy(words, bindings + (size_t)i * 16, sizeof(words));
            units[i].unit = words[0];
            units[i].texture = TextureID((uint32_t)words[3]);
        }
        device.SetProgramTextures((int32_t)textures, units.data());
    }

    for (;;)
    {
        uint32_t index = 0, handle = 0;
        // Pairs of buffer index and handle, up to an all-ones index. A stream that ends early just
        // stops the loop, and bindings already made stay.
        if (!reader.Word(index) || index == 0xFFFFFFFFu || !reader.Word(handle))
            break;
        if (handle != 0 && index < layout.buffers.size())
        {
            const GpuProgramParameters::BufferParameter& b = layout.buffers[index];
            device.BindProgramBuffer(handle, b.index, b.first, b.second);
        }
    }
    // The last block is for a device operation that does nothing here.
}

// glUniform calls act on the program in use, so the program that owns these locations must be
// current before this is called.
void UploadChangedUniforms(CallLayerGLES& layer, const GlslUniformCacheGLES& cache, uint32_t lastStamp,
                           const GpuProgramParameters& p, const dynamic_array<int32_t>& locations)
{
    GlesApi& api = layer.api;
    const size_t count = std::min(std::min(cache.entries.size(), p.values.size()), locations.size());
    for (size_t i = 0; i < count; ++i)
    {
        const GlslUniformCacheGLES::Entry& e = cache.entries[i];
        // An entry stamped exactly lastStamp is still uploaded; only older ones are skipped.
        if (e.stamp < lastStamp)
            continue;
        const GLint location = locations[i];
        if (location == -1)
            continue;
        const GpuProgramParameters::ValueParameter& v = p.values[i];
        // The full declared length goes up even when fewer elements were staged; the rest is what
        // the shadow already held.
        const GLsizei n = Elements(v);
        const float* data = cache.shadow.data() + e.offset;
        const GLint* integers = reinterpret_cast<const GLint*>(data);
        const GLuint* unsignedIntegers = reinterpret_cast<const GLuint*>(data);
        if (v.rows == 1 && !IsMatrix(v))
        {
            if (v.type == kTypeFloat)
            {
                switch (v.columns)
                {
                    case 1: api.glUniform1fv(location, n, data); break;
                    case 2: api.glUniform2fv(location, n, data); break;
                    case 3: api.glUniform3fv(location, n, data); break;
                    case 4: api.glUniform4fv(location, n, data); break;
                }
            }
            else if (v.type == kTypeUnsigned)
            {
                switch (v.columns)
                {
                    case 1: api.glUniform1uiv(location, n, unsignedIntegers); break;
                    case 2: api.glUniform2uiv(location, n, unsignedIntegers); break;
                    case 3: api.glUniform3uiv(location, n, unsignedIntegers); break;
                    case 4: api.glUniform4uiv(location, n, unsignedIntegers); break;
                }
            }
            else
            {
                switch (v.columns)
                {
                    case 1: api.glUniform1iv(location, n, integers); break;
                    case 2: api.glUniform2iv(location, n, integers); break;
                    case 3: api.glUniform3iv(location, n, integers); break;
                    case 4: api.glUniform4iv(location, n, integers); break;
                }
            }
            continue;
        }
        if (IsVectorArray(v))
        {
            // GL counts vec4s here: two elements of a 4-column matrix go up as 8 vectors.
            api.glUniform4fv(location, v.columns * n, data);
            continue;
        }
        // Every matrix shape goes up with its own call (column-major, as staged).
        typedef void (*MatrixUpload)(GLint, GLsizei, GLboolean, const GLfloat*);
        MatrixUpload upload = nullptr;
        // Columns then rows, the order GL uses in its names: 3 columns of 4 rows give 34 and
        // glUniformMatrix3x4fv. A shape not listed leaves upload null and is not sent.
        switch (v.columns * 10 + v.rows)
        {
            case 44: upload = api.glUniformMatrix4fv; break;
            case 33: upload = api.glUniformMatrix3fv; break;
            case 22: upload = api.glUniformMatrix2fv; break;
            case 23: upload = api.glUniformMatrix2x3fv; break;
            case 24: upload = api.glUniformMatrix2x4fv; break;
            case 32: upload = api.glUniformMatrix3x2fv; break;
            case 34: upload = api.glUniformMatrix3x4fv; break;
            case 42: upload = api.glUniformMatrix4x2fv; break;
            case 43: upload = api.glUniformMatrix4x3fv; break;
        }
        if (upload != nullptr)
            upload(location, n, GL_FALSE, data);
    }
}
