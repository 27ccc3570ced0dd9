/*
 * Issues the draw, dispatch and clear calls on the GL API held by a CallLayerGLES, and builds
 * shaders and programs through it. The layer carries the shared state: the current program, the
 * capabilities and the targetWrites counter, which draws and clears raise. A graphics program is
 * created with its shaders attached, linked with LinkProgram, checked with CheckProgramLinked, and
 * made current with SetProgramForDraw before direct draws, because their primitive type depends on
 * the current program. The check functions take the name by reference, since failure deletes the
 * object and overwrites the name.
 */
#include "Runtime/GfxDevice/opengles/DrawsGLES.h"

#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // When this bit is clear, the direct draws fall back to the plain call whatever the instance
    // count.
    bool HasInstancing(const CallLayerGLES& layer) { return (layer.Caps().gles.rendererFeatureMask & 0x800) != 0; }

    // The info log of a shader or program; empty when GL has none.
    template<typename GetLength, typename GetLog>
    std::vector<char> ReadInfoLog(uint32_t object, GetLength getLength, GetLog getLog)
    {
        GLint length = 0;
        getLength(object, GL_INFO_LOG_LENGTH, &length);
        // A missing log gives an empty vector, which the callers test before they use data() as a
        // string.
        if (length <= 0)
            return {};
        // One zeroed byte more than GL reports keeps the text terminated: a length of 12 allocates
        // 13 bytes.
        std::vector<char> log((size_t)length + 1, 0);
        getLog(object, length, nullptr, log.data());
        return log;
    }

    // With a tessellation stage GL accepts only GL_PATCHES, so the topology is ignored then. The
    // answer depends on the layer's current program, which must therefore be set before the draw.
    GLenum Primitive(const CallLayerGLES& layer, int topology)
    {
        return layer.ProgramHasTessellation() ? GL_PATCHES : TranslateTopology(topology);
    }
}

void DrawArrays(CallLayerGLES& layer, int topology, int first, int count, int instances)
{
    const GLenum primitive = Primitive(layer, topology);
    ++layer.targetWrites;
    // Instance counts of 0 and 1 both take the plain call.
    if (instances > 1 && HasInstancing(layer))
        layer.api.glDrawArraysInstanced(primitive, first, count, instances);
    else
        layer.api.glDrawArrays(primitive, first, count);
}

void DrawElements(CallLayerGLES& layer, int topology, uint64_t indexOffset, int count, int baseVertex, int instances, int indexSize)
{
    const GraphicsCapsGLES& g = layer.Caps().gles;
    if (indexSize == 4 && !g.has32BitIndices)
    {
        WarningString("OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum primitive = Primitive(layer, topology);
    const GLenum type = indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    // With an index buffer bound, GL reads this pointer argument as a byte offset into that
    // buffer, not as an address.
    const void* offset = reinterpret_cast<const void*>((uintptr_t)indexOffset);
    GlesApi& api = layer.api;
    // Raised after the index size check, so a skipped draw is not counted.
    ++layer.targetWrites;
    if (baseVertex != 0 && g.hasDrawBaseVertex)
    {
        if (instances > 1 && HasInstancing(layer))
            api.glDrawElementsInstancedBaseVertex(primitive, count, type, offset, instances, baseVertex);
        else
            api.glDrawElementsBaseVertex(primitive, count, type, offset, baseVertex);
        return;
    }
    if (instances < 2 || !HasInstancing(layer))
        api.glDrawElements(primitive, count, type, offset);
    else
        api.glDrawElementsInstanced(primitive, count, type, offset, instances);
}

void DrawArraysIndirect(CallLayerGLES& layer, int topology, uint32_t buffer, uint64_t offset)
{
    // The pointer passed to the draw is an offset into the bound indirect buffer, so the bind has
    // to come first.
    layer.BindBuffer(buffer, kGLBufferDrawIndirect);
    ++layer.targetWrites;
    layer.api.glDrawArraysIndirect(TranslateTopology(topology), reinterpret_cast<const void*>((uintptr_t)offset));
}

void DrawElementsIndirect(CallLayerGLES& layer, int topology, uint32_t buffer, uint64_t offset, int indexSize)
{
    layer.BindBuffer(buffer, kGLBufferDrawIndirect);
    ++layer.targetWrites;
    layer.api.glDrawElementsIndirect(TranslateTopology(topology), indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                     reinterpret_cast<const void*>((uintptr_t)offset));
}

void DispatchCompute(CallLayerGLES& layer, uint32_t x, uint32_t y, uint32_t z)
{
    // A dispatch writes no framebuffer attachment, so targetWrites stays as it is.
    layer.api.glDispatchCompute(x, y, z);
}

void DispatchComputeIndirect(CallLayerGLES& layer, uint32_t buffer, uint64_t offset)
{
    // GL reads the three group counts from the buffer bound here, at the given byte offset.
    layer.BindBuffer(buffer, kGLBufferDispatchIndirect);
    layer.api.glDispatchComputeIndirect((GLintptr)offset);
}

void ClearTargets(CallLayerGLES& layer, GLbitfield mask, const float color[4], bool alphaOnly, int stencil, float depth)
{
    if (mask == 0)
        return;
    GlesApi& api = layer.api;
    // glClear obeys the colour mask, so masking red, green and blue leaves them untouched by the
    // clear below.
    if (alphaOnly)
        api.glColorMask(0, 0, 0, 1);
    if (mask & GL_COLOR_BUFFER_BIT)
        api.glClearColor(color[0], color[1], color[2], color[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        // The float call is also the fallback where the double entry point was not loaded.
        if (layer.Caps().gles.hasFloatClearDepth || api.glClearDepth == nullptr)
            api.glClearDepthf(depth);
        else
            api.glClearDepth((double)depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        api.glClearStencil(stencil);
    ++layer.targetWrites;
    api.glClear(mask);
    if (alphaOnly)
        api.glColorMask(1, 1, 1, 1);
}

uint32_t CreateShaderWithSource(CallLayerGLES& layer, int stage, const char* text)
{
    GlesApi& api = layer.api;
    const GLuint shader = api.glCreateShader(TranslateShaderStage(stage));
    // The null length array tells GL that the text is zero-terminated. GL copies the source, so
    // the caller may free it after this call.
    api.glShaderSource(shader, 1, &text, nullptr);
    api.glCompileShader(shader);
    return shader;
}

bool CheckShaderCompiled(CallLayerGLES& layer, uint32_t& shader)
{
    GlesApi& api = layer.api;
    GLint status = 0;
    // glCompileShader returns no result; success is known only from this query.
    api.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    const std::vector<char> log = ReadInfoLog(shader, api.glGetShaderiv, api.glGetShaderInfoLog);
    if (!log.empty())
        PrintConsole("%s\n", log.data());
    else
        ErrorString("GLSL compilation failed, no infolog provided");
    DeleteShader(layer, shader);
    return false;
}

void DeleteShader(CallLayerGLES& layer, uint32_t& shader)
{
    // Both 0 and the invalid name are skipped, and the name ends up invalid, so deleting twice
    // does nothing.
    if (shader != 0 && shader != kInvalidGLName)
        layer.api.glDeleteShader(shader);
    shader = kInvalidGLName;
}

// The program is returned unlinked. A shader name of 0 means the stage is absent, and GL needs no
// attachment for it.
uint32_t CreateProgramWithShaders(CallLayerGLES& layer, uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                                  uint32_t geometry, uint32_t fragment)
{
    GlesApi& api = layer.api;
    const GLuint program = api.glCreateProgram();
    // The hint takes effect at the next link, so it has to be set before LinkProgram runs.
    if (layer.Caps().gles.hasProgramBinaries && api.glProgramParameteri != nullptr)
        api.glProgramParameteri(program, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, 1);
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            api.glAttachShader(program, shader);
    return program;
}

// Unlike the graphics path this links at once; CheckProgramLinked still has to read the result.
uint32_t CreateComputeProgramFromShader(CallLayerGLES& layer, uint32_t shader)
{
    GlesApi& api = layer.api;
    const GLuint program = api.glCreateProgram();
    api.glAttachShader(program, shader);
    api.glLinkProgram(program);
    return program;
}

void LinkProgram(CallLayerGLES& layer, uint32_t program) { layer.api.glLinkProgram(program); }

bool CheckProgramLinked(CallLayerGLES& layer, uint32_t& program)
{
    GlesApi& api = layer.api;
    GLint status = 0;
    api.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    const std::vector<char> log = ReadInfoLog(program, api.glGetProgramiv, api.glGetProgramInfoLog);
    if (!log.empty())
        ErrorString(FormatString("-------- GLSL link error: %s\n\n", log.data()));
    else
        ErrorString("-------- GLSL link failed, no info log provided.");
    // DeleteProgram also unbinds the program if it is current, and sets the caller's name to the
    // invalid one.
    if (program != 0 && program != kInvalidGLName)
        DeleteProgram(layer, program);
    return false;
}

// Takes five slots, with 0 for an absent stage. GL keeps a deleted shader alive while it is
// attached, so detaching lets it go.
void DetachShaders(CallLayerGLES& layer, uint32_t program, const uint32_t shaders[5])
{
    for (int i = 0; i < 5; ++i)
        if (shaders[i] != 0)
            layer.api.glDetachShader(program, shaders[i]);
}

void DeleteProgram(CallLayerGLES& layer, uint32_t& program)
{
    if (program == 0 || program == kInvalidGLName)
        return;
    // GL only marks a program for deletion while it is current, so it is unbound before
    // glDeleteProgram.
    if (layer.GetProgram() == program)
    {
        // Issued whatever the cache says, so the next bind of any program goes out.
        layer.api.glUseProgram(0);
        layer.ForgetProgram();
    }
    layer.api.glDeleteProgram(program);
    program = kInvalidGLName;
}

// Room for one integer only: a parameter with several values, such as GL_VIEWPORT with four, would
// write past it. If GL rejects the parameter the result stays 0.
int GetGLInteger(CallLayerGLES& layer, GLenum parameter)
{
    GLint value = 0;
    layer.api.glGetIntegerv(parameter, &value);
    return value;
}

void SetProgramForDraw(CallLayerGLES& layer, uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipMask)
{
    if (layer.GetProgram() != program)
        layer.UseProgram(program, hasTessellation);
    else if (layer.Caps().gles.rebindProgramWorkaround)
    {
        // The program is already the current one here, so passing through 0 turns the second call
        // into a real change.
        layer.UseProgram(0);
        layer.UseProgram(program, hasTessellation);
    }
    else
        layer.UseProgram(program, hasTessellation);
    // The patch size matters only to a tessellating program, and is applied only where the feature
    // bit is set.
    if (hasTessellation && (layer.Caps().gles.rendererFeatureMask & 0x20000) != 0)
        layer.ApplyPatchVertices(patchVertices);
    layer.ApplyClipDistances(clipMask);
    layer.vertexInputDirty = true;
}
