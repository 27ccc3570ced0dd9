/*
 * Asks GL what a linked program declares and records it in the engine's parameters.
 * ReflectUniforms goes through uniform blocks, atomic counter buffers, active uniforms and storage
 * blocks in that order, because uniforms refer to the first two by index and storage blocks pick
 * up counters found among the uniforms. On the way it rewrites names, undoing struct, array and
 * vectorized-matrix spellings, and assigns texture units, which requires the program to be
 * current. The optional remap table is filled with uniform indices so that later variants can find
 * their own locations by name.
 */
#include "Runtime/GfxDevice/opengles/GpuProgramGLSLParts.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderSourceUtilities.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const uint32_t kFeatureCompute = 0x4000;
    const int32_t kNameBuffer = 1024;
    // Storage bindings beyond this are no binding a context offers.
    const int32_t kMaxStorageBinding = 4096;

    enum BaseType
    {
        kTypeFloat = 0,
        kTypeInt = 1,
        kTypeBool = 2,
        kTypeUnsigned = 5,
    };

    // An atomic counter seen among the uniforms, held until the storage block of the same name
    // turns up.
    struct PendingCounter
    {
        int32_t name;
        int32_t binding;
        int32_t offset;
    };

    struct StorageEntry
    {
        int32_t name = -1;
        int32_t binding = 0;
        int32_t counterBinding = -1;
        int32_t counterOffset = -1;
    };

    bool StartsWith(const core::string& s, const char* prefix)
    {
        const size_t n = std::strlen(prefix);
        return s.size() >= n && std::memcmp(s.c_str(), prefix, n) == 0;
    }

    bool EndsWith(const core::string& s, const char* suffix)
    {
        // The length test comes first, as the subtraction below would otherwise step back before
        // the start of the text.
        const size_t n = std::strlen(suffix);
        return s.size() >= n && std::memcmp(s.c_str() + s.size() - n, suffix, n) == 0;
    }

    // Scalars and vectors: base type and component count; false for other types.
    bool ValueType(GLenum type, int32_t& base, int32_t& columns)
    {
        static const struct
        {
            GLenum type;
            int32_t base, columns;
        } kTypes[] = {
            {GL_FLOAT, kTypeFloat, 1}, {GL_FLOAT_VEC2, kTypeFloat, 2}, {GL_FLOAT_VEC3, kTypeFloat, 3}, {GL_FLOAT_VEC4, kTypeFloat, 4},
            {GL_INT, kTypeInt, 1}, {GL_INT_VEC2, kTypeInt, 2}, {GL_INT_VEC3, kTypeInt, 3}, {GL_INT_VEC4, kTypeInt, 4},
            {GL_UNSIGNED_INT, kTypeUnsigned, 1}, {GL_UNSIGNED_INT_VEC2, kTypeUnsigned, 2},
            {GL_UNSIGNED_INT_VEC3, kTypeUnsigned, 3}, {GL_UNSIGNED_INT_VEC4, kTypeUnsigned, 4},
            {GL_BOOL, kTypeBool, 1}, {GL_BOOL_VEC2, kTypeBool, 2}, {GL_BOOL_VEC3, kTypeBool, 3}, {GL_BOOL_VEC4, kTypeBool, 4},
        };
        for (const auto& t : kTypes)
            if (t.type == type)
            {
                base = t.base;
                columns = t.columns;
                return true;
            }
        return false;
    }

    // GL_FLOAT_MATcxr: c columns, r rows.
    bool MatrixType(GLenum type, int32_t& rows, int32_t& columns)
    {
        static const struct
        {
            GLenum type;
            int32_t columns, rows;
        } kTypes[] = {
            {GL_FLOAT_MAT2, 2, 2}, {GL_FLOAT_MAT2x3, 2, 3}, {GL_FLOAT_MAT2x4, 2, 4},
            {GL_FLOAT_MAT3x2, 3, 2}, {GL_FLOAT_MAT3, 3, 3}, {GL_FLOAT_MAT3x4, 3, 4},
            {GL_FLOAT_MAT4x2, 4, 2}, {GL_FLOAT_MAT4x3, 4, 3}, {GL_FLOAT_MAT4, 4, 4},
        };
        for (const auto& t : kTypes)
            if (t.type == type)
            {
                rows = t.rows;
                columns = t.columns;
                return true;
            }
        return false;
    }

    // Both dimensions must be 2 to 4, since they index the table directly: 4 columns and 3 rows
    // read kTypes[2][1], which is GL_FLOAT_MAT4x3. The caller checks the range.
    GLenum MatrixTypeOf(int32_t columns, int32_t rows)
    {
        static const GLenum kTypes[3][3] = {
            {GL_FLOAT_MAT2, GL_FLOAT_MAT2x3, GL_FLOAT_MAT2x4},
            {GL_FLOAT_MAT3x2, GL_FLOAT_MAT3, GL_FLOAT_MAT3x4},
            {GL_FLOAT_MAT4x2, GL_FLOAT_MAT4x3, GL_FLOAT_MAT4},
        };
        return kTypes[columns - 2][rows - 2];
    }

    bool IsImageType(GLenum type, bool& isBuffer)
    {
        static const GLenum kImages[] = {
            GL_IMAGE_2D, GL_IMAGE_3D, GL_IMAGE_CUBE, GL_IMAGE_BUFFER, GL_IMAGE_2D_ARRAY,
            GL_INT_IMAGE_2D, GL_INT_IMAGE_3D, GL_INT_IMAGE_CUBE, GL_INT_IMAGE_BUFFER, GL_INT_IMAGE_2D_ARRAY,
            GL_UNSIGNED_INT_IMAGE_2D, GL_UNSIGNED_INT_IMAGE_3D, GL_UNSIGNED_INT_IMAGE_CUBE, GL_UNSIGNED_INT_IMAGE_BUFFER,
            GL_UNSIGNED_INT_IMAGE_2D_ARRAY,
        };
        // Written whether or not the type turns out to be an image, so it means something only
        // when the result is true.
        isBuffer = type == GL_IMAGE_BUFFER || type == GL_INT_IMAGE_BUFFER || type == GL_UNSIGNED_INT_IMAGE_BUFFER;
        return std::find(std::begin(kImages), std::end(kImages), type) != std::end(kImages);
    }

    GLint UniformProperty(GlesApi& api, uint32_t program, GLuint index, GLenum property)
    {
        // GL leaves the value alone on an error, so a failed query reads as -1, the same as a
        // uniform that is in no block.
        GLint value = -1;
        api.glGetActiveUniformsiv(program, 1, &index, property, &value);
        return value;
    }

    GLint ResourceProperty(GlesApi& api, uint32_t program, GLenum interfaceName, GLuint index, GLenum property)
    {
        GLint value = -1;
        api.glGetProgramResourceiv(program, interfaceName, index, 1, &property, 1, nullptr, &value);
        return value;
    }

    GLint ProgramInteger(GlesApi& api, uint32_t program, GLenum name)
    {
        GLint value = 0;
        api.glGetProgramiv(program, name, &value);
        return value;
    }

    GLint ResourceCount(GlesApi& api, uint32_t program, GLenum interfaceName)
    {
        GLint value = 0;
        // Without the entry point the count is 0 and the caller's loop does not run.
        if (api.glGetProgramInterfaceiv != nullptr)
            api.glGetProgramInterfaceiv(program, interfaceName, GL_ACTIVE_RESOURCES, &value);
        return value;
    }

    core::string ReadName(const char* buffer, GLsizei length)
    {
        // The reported length is limited to 0 to 1023, the room left beside the terminator, and
        // strnlen stops earlier if a terminator comes first.
        length = std::max<GLsizei>(0, std::min<GLsizei>(length, kNameBuffer - 1));
        return core::string(buffer, strnlen(buffer, (size_t)length));
    }

    // Step 4 of a uniform: a member of a struct array inside a uniform block.
    // Returns false when the uniform is done with (refused or an element
    // past the first); else name, location and structIndex describe the member.
    bool ReflectStructMember(GlesApi& api, uint32_t program, GpuProgramParameters& p, dynamic_array<int32_t>* names,
                             int32_t block, const core::string& fullName, const core::string& structName,
                             const core::string& member, int32_t element, const core::string& error,
                             core::string& name, GLint& location, int32_t& structIndex)
    {
        if (!StructParametersEnabled())
        {
            WarningString(FormatString("GLSL: ignoring struct parameter '%s'.", fullName.c_str()));
            return false;
        }
        if (block == -1)
        {
            ErrorString(FormatString("GLSL: struct parameter '%s' resides outside of a uniform block.", fullName.c_str()));
            return false;
        }
        if (!error.empty())
        {
            ErrorString(FormatString("GLSL: %s. Ignoring.", error.c_str()));
            return false;
        }
        // The block index is used directly as an index into constantBuffers, which holds because
        // ReflectUniforms clears that list and adds the blocks in GL's order.
        if (block < 0 || (size_t)block >= p.constantBuffers.size())
            return false;
        std::vector<GpuProgramParameters::StructParameter>& structs = p.constantBuffers[(size_t)block].structs;
        const int32_t id = GetPropertyNameId(structName.c_str());
        int32_t found = -1;
        for (size_t i = 0; i < structs.size(); ++i)
            if (structs[i].name == id)
                found = (int32_t)i;

        // Elements past the first only widen the array: seeing lights[3].color makes arraySize at
        // least 4. If element 0 has not been seen yet, the struct is added with offset and stride
        // -1, to be filled in when it is.
        if (element > 0)
        {
            if (found < 0)
                p.AddStructParameter(block, structName.c_str(), -1, -1, element + 1, names);
            else
                structs[(size_t)found].arraySize = std::max(structs[(size_t)found].arraySize, element + 1);
            return false;
        }

        // The stride is found by comparing the same member in elements 0 and 1. With
        // lights[0].color at byte 16 and lights[1].color at byte 64 it is 48.
        core::string second = structName;
        second.append("[1].");
        second.append(member);
        const GLchar* query = second.c_str();
        GLuint secondIndex = GL_INVALID_INDEX;
        api.glGetUniformIndices(program, 1, &query, &secondIndex);
        // GL knows no such uniform when the second element is not active, as in an array of one;
        // the member is then dropped.
        if (secondIndex == GL_INVALID_INDEX)
        {
            ErrorString(FormatString("GLSL: Cannot determine the struct size for '%s'.", structName.c_str()));
            return false;
        }
        const int32_t stride = UniformProperty(api, program, secondIndex, GL_UNIFORM_OFFSET) - location;
        if (found < 0)
            found = p.AddStructParameter(block, structName.c_str(), location, stride, 1, names);
        // Looked up by index after the possible add, because growing the vector may move its
        // elements.
        GpuProgramParameters::StructParameter& s = structs[(size_t)found];
        if (s.stride == -1)
            s.stride = stride;
        if (s.offset == -1)
            s.offset = location;
        // Members can arrive in any order, so the struct's start is the lowest offset seen so far.
        // If the first member is at 32, the start is 32 and its relative offset 0. When another
        // appears at 16, the start drops to 16, the earlier member moves up to 16 and the new one
        // gets 0.
        if (location < s.offset)
        {
            const int32_t lowered = s.offset - location;
            s.offset = location;
            for (GpuProgramParameters::StructMember& m : s.members)
                m.offset += lowered;
        }
        // From here the caller treats the member like an ordinary uniform, with its short name and
        // an offset relative to the struct.
        name = member;
        location -= s.offset;
        structIndex = found;
        return true;
    }
}

void ReflectUniforms(CallLayerGLES& layer, uint32_t program, GpuProgramParameters& p, dynamic_array<int32_t>* names,
                     GlslVariantRemapGLES* remap)
{
    GlesApi& api = layer.api;
    const GraphicsCapsGLES& g = layer.Caps().gles;
    // Both the capability and the loaded entry point are required, since the calls below go
    // through function pointers.
    const bool uniformBuffers = g.hasUniformBuffers && api.glGetActiveUniformBlockiv != nullptr;
    const bool compute = (g.rendererFeatureMask & kFeatureCompute) != 0 && api.glGetProgramResourceiv != nullptr;
    char buffer[kNameBuffer];

    if (uniformBuffers)
    {
        const GLint blocks = ProgramInteger(api, program, GL_ACTIVE_UNIFORM_BLOCKS);
        // Cleared so that position i in the list is GL's block i; members look up their block by
        // that index.
        p.constantBuffers.clear();
        p.constantBuffers.reserve((size_t)std::max(blocks, 0));
        for (GLint i = 0; i < blocks; ++i)
        {
            // Block i is tied to binding i, the same number that is passed to AddConstantBuffer
            // below.
            api.glUniformBlockBinding(program, (GLuint)i, (GLuint)i);
            GLsizei length = 0;
            buffer[0] = 0;
            api.glGetActiveUniformBlockName(program, (GLuint)i, kNameBuffer, &length, buffer);
            GLint size = 0;
            api.glGetActiveUniformBlockiv(program, (GLuint)i, GL_UNIFORM_BLOCK_DATA_SIZE, &size);
            p.AddConstantBuffer(ReadName(buffer, length).c_str(), size, i, names);
        }
    }

    std::vector<int32_t> counterBindings;
    if (compute)
    {
        const GLint count = ResourceCount(api, program, GL_ATOMIC_COUNTER_BUFFER);
        // Kept in the order of GL's counter buffer indices, because a counter uniform names its
        // buffer by index and not by binding.
        for (GLint i = 0; i < count; ++i)
            counterBindings.push_back(ResourceProperty(api, program, GL_ATOMIC_COUNTER_BUFFER, (GLuint)i, GL_BUFFER_BINDING));
    }

    std::map<int32_t, int32_t> uniformOfLocation;
    std::vector<PendingCounter> pending;
    int32_t samplerCounter = 0;
    const GLint uniforms = ProgramInteger(api, program, GL_ACTIVE_UNIFORMS);
    for (GLint u = 0; u < uniforms; ++u)
    {
        GLsizei length = 0;
        GLint arraySize = 0;
        GLenum type = 0;
        buffer[0] = 0;
        api.glGetActiveUniform(program, (GLuint)u, kNameBuffer, &length, &arraySize, &type, buffer);
        core::string name = ReadName(buffer, length);
        // Built-in uniforms are GL's own and are not set by the engine.
        if (StartsWith(name, "gl_"))
            continue;

        GLint location = api.glGetUniformLocation(program, name.c_str());
        int32_t block = -1;
        // A uniform without a location is a block member or an atomic counter. From here location
        // holds its byte offset, and block tells which buffer that offset belongs to.
        if (location == -1 && uniformBuffers)
        {
            location = UniformProperty(api, program, (GLuint)u, GL_UNIFORM_OFFSET);
            block = UniformProperty(api, program, (GLuint)u, GL_UNIFORM_BLOCK_INDEX);
            // A counter is in no uniform block, so block is reused for its index into
            // counterBindings.
            if (block < 0 && compute)
                block = ResourceProperty(api, program, GL_UNIFORM, (GLuint)u, GL_ATOMIC_COUNTER_BUFFER_INDEX);
        }
        if (remap != nullptr && block == -1 && location != -1)
            uniformOfLocation[location] = u;

        int32_t structIndex = -1;
        {
            core::string structName, member, error;
            int32_t element = 0;
            if (ParseStructParameterName(name.c_str(), structName, member, element, error))
            {
                // A copy is needed because name is also an output of the call and is overwritten
                // with the member's short name.
                const core::string fullName = name;
                if (!ReflectStructMember(api, program, p, names, block, fullName, structName, member, element, error, name,
                                         location, structIndex))
                    continue;
            }
        }

        bool vectorArray = false;
        // A matrix may be declared as an array of vec4 with its shape in the name: the digit after
        // the prefix is the rows, the one two places on the columns, and the real name starts at
        // character 13. It is turned back into a matrix type here so that the code below handles
        // it like a native one.
        if (StartsWith(name, "gxlscc_mtx"))
        {
            if (type != GL_FLOAT_VEC4)
            {
                ErrorString("GLSL: Invalid type in gxlscc vectorized matrix");
                continue;
            }
            const int32_t rows = name.size() > 10 ? name[10] - '0' : 0;
            const int32_t columns = name.size() > 12 ? name[12] - '0' : 0;
            if (rows < 2 || rows > 4 || columns < 2 || columns > 4)
            {
                ErrorString("GLSL: Invalid matrix dimensions in shader!");
                continue;
            }
            type = MatrixTypeOf(columns, rows);
            // GL counts vec4 elements, one per column. For gxlscc_mtx4x4foo[0] a size of 4 becomes
            // one matrix, and its name is cut to foo; a size of 8 becomes an array of two, whose
            // suffix is left for the array check below.
            arraySize /= columns;
            name = name.size() > 13 ? name.substr(13) : core::string();
            if (arraySize == 1 && name.size() > 3 && name[name.size() - 3] == '[')
                name.resize(name.size() - 3);
            vectorArray = true;
        }

        bool endsWithZero = false;
        if (IsArrayParameterName(name.c_str(), name.size(), arraySize, &endsWithZero))
        {
            // GL names an array by its first element, so the three characters of [0] come off. An
            // array reported without the suffix is accepted only where the caps allow it.
            if (endsWithZero)
                name.resize(name.size() - 3);
            else if (!g.acceptArraysWithoutSuffix)
            {
                ErrorString(FormatString("GLSL: unsupported array parameter '%s'", name.c_str()));
                continue;
            }
        }
        else
        {
            // GL reports size 1 for a plain uniform; the parameters use 0 for something that is
            // not an array.
            arraySize = 0;
            if (StartsWith(name, "gxlscc_zcmp"))
                name = name.substr(11);
        }

        int32_t base = 0, rows = 0, columns = 0;
        bool isBufferImage = false;
        if (ValueType(type, base, columns))
            p.AddVectorParameter(name.c_str(), location, arraySize, base, columns, block, structIndex, names);
        else if (MatrixType(type, rows, columns))
            p.AddMatrixParameterWithFlags(name.c_str(), location, arraySize, kTypeFloat, rows, columns, block, structIndex,
                                          vectorArray ? 3u : 1u, names);
        else if (type == GL_UNSIGNED_INT_ATOMIC_COUNTER)
        {
            // Only counters with this suffix are used. A counter named particles_counter is filed
            // under particles, the name its storage block is expected to have.
            if (compute && name.size() > 8 && EndsWith(name, "_counter"))
            {
                name.resize(name.size() - 8);
                const int32_t binding = block >= 0 && (size_t)block < counterBindings.size() ? counterBindings[(size_t)block] : -1;
                pending.push_back(PendingCounter{GetPropertyNameId(name.c_str()), binding, location});
            }
        }
        else if (const int32_t dimension = GetSamplerTypeDimension(layer.tables, type); dimension >= 0)
        {
            // Units are handed out in the order samplers are met, starting at 0, and written to
            // the program right away.
            api.glUniform1i(location, samplerCounter);
            if (dimension == 7)
                p.AddBufferParameter(name.c_str(), (int32_t)((uint32_t)samplerCounter | 0x80000000u), -1, 0, names);
            else
                p.AddTextureParameter(name.c_str(), samplerCounter, -1, dimension, IsMultisampleSamplerType(type) ? 1 : 0, names);
            // Advances for buffer and texture samplers alike, so entry n of remap->samplers is the
            // uniform that uses unit n.
            ++samplerCounter;
            if (remap != nullptr)
                remap->samplers.push_back(u);
        }
        else if (IsImageType(type, isBufferImage))
        {
            GLint unit = 0;
            // Unlike samplers, image units are fixed by the shader's layout in OpenGL ES, so the
            // unit is read back instead of assigned.
            api.glGetUniformiv(program, location, &unit);
            p.AddRandomWriteTextureParameter(name.c_str(), unit, isBufferImage ? 0x40000000 : 0, names);
        }
    }

    if (compute)
    {
        std::vector<StorageEntry> storage;
        const GLint blocks = ResourceCount(api, program, GL_SHADER_STORAGE_BLOCK);
        for (GLint i = 0; i < blocks; ++i)
        {
            GLsizei length = 0;
            buffer[0] = 0;
            api.glGetProgramResourceName(program, GL_SHADER_STORAGE_BLOCK, (GLuint)i, kNameBuffer, &length, buffer);
            const GLint binding = ResourceProperty(api, program, GL_SHADER_STORAGE_BLOCK, (GLuint)i, GL_BUFFER_BINDING);
            // The binding becomes a vector index below, so this range also limits how far that
            // vector can grow.
            if (binding < 0 || binding >= kMaxStorageBinding)
                continue;
            StorageEntry entry;
            entry.name = GetPropertyNameId(ReadName(buffer, length).c_str());
            entry.binding = binding;
            entry.counterOffset = 0;
            for (auto it = pending.begin(); it != pending.end(); ++it)
                if (it->name == entry.name)
                {
                    entry.counterBinding = it->binding;
                    entry.counterOffset = it->offset;
                    // Each counter is claimed once; erasing it leaves only unmatched counters for
                    // the loop at the end.
                    pending.erase(it);
                    break;
                }
            // Indexing by binding makes the buffers come out in binding order, whatever order GL
            // lists the blocks in. Blocks at bindings 3 and 1 are added as 1, then 3.
            if (storage.size() <= (size_t)binding)
                storage.resize((size_t)binding + 1);
            storage[(size_t)binding] = entry;
        }
        for (const StorageEntry& s : storage)
            p.AddBufferParameter(FastPropertyName::GetName(s.name), s.binding, s.counterBinding, s.counterOffset, names);
        // A counter without a storage block still gets a buffer parameter, with -1 in place of the
        // block's binding.
        for (const PendingCounter& c : pending)
            p.AddBufferParameter(FastPropertyName::GetName(c.name), -1, c.binding, c.offset, names);
    }

    FinishGpuProgramParameters(p);

    if (remap != nullptr)
    {
        // Read after FinishGpuProgramParameters so that the table follows p.values in its final
        // order. Each value adds one entry even when the lookup misses, which keeps the positions
        // in step with the variant's locations.
        remap->values.clear();
        for (const GpuProgramParameters::ValueParameter& v : p.values)
        {
            auto it = uniformOfLocation.find(v.index);
            remap->values.push_back(it != uniformOfLocation.end() ? it->second : 0);
        }
        for (int32_t i = 0; i < kGpuProgramBuiltinMatrixCount; ++i)
        {
            const GpuProgramParameters::BuiltinMatrixSlot& slot = p.builtinMatrices[i];
            // Only a loose matrix that the program declares has a uniform to look up; the others
            // get -1, which CopyVariantUniformLocations passes on as no location.
            auto it = slot.bufferKey == 0 && slot.offset != -1 ? uniformOfLocation.find(slot.offset) : uniformOfLocation.end();
            remap->builtins[i] = it != uniformOfLocation.end() ? it->second : -1;
        }
    }
}
