/*
 * Sends the device's GL calls and remembers what bindings and switches were last set to, so that a
 * repeated request makes no driver call. Setters compare with the cached value while caching is
 * on, then call GL and store the new value. ResetGLStateCache turns caching off, forces a known
 * state through the same setters and turns caching on again; the cache holds true only while state
 * changes go through this layer. Buffer data calls bind through the cache first. Framebuffers and
 * vertex arrays carry their context, since contexts do not share them. Helpers at the end report
 * or discard GL errors.
 */
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <atomic>
#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/FramebuffersGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    std::atomic<CallLayerGLES*> s_CurrentCallLayer{nullptr};

    // Indexed by the kGLBuffer values, so the order must match them. The first six entries have a
    // place in m_Buffers; BindBuffer passes the later ones on uncached.
    const GLenum s_BufferTargets[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER, GL_ARRAY_BUFFER, GL_COPY_WRITE_BUFFER, GL_COPY_READ_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER, GL_ATOMIC_COUNTER_BUFFER};

    // The position is both the lookup index and the bit in m_CapMask, so the order must match the
    // kGLCap values and the table cannot exceed 32 entries.
    const GLenum s_Capabilities[kGLCapCount] = {
        GL_BLEND, GL_CULL_FACE, GL_DEBUG_OUTPUT, GL_DEBUG_OUTPUT_SYNCHRONOUS, GL_DEPTH_TEST, GL_DITHER,
        kGL_FRAMEBUFFER_SRGB, kGL_LINE_SMOOTH, kGL_MULTISAMPLE, GL_POLYGON_OFFSET_FILL, kGL_POLYGON_OFFSET_LINE,
        GL_RASTERIZER_DISCARD, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SCISSOR_TEST, GL_STENCIL_TEST,
        kGL_TEXTURE_CUBE_MAP_SEAMLESS, kGL_PROGRAM_POINT_SIZE, kGL_DEPTH_CLAMP};

    // The array-buffer restore workaround: the real glBindBuffer and the
    // array buffer it last bound.
    void (*s_RealBindBuffer)(GLenum, GLuint) = nullptr;
    GLuint s_RememberedArrayBuffer = 0;

    const GraphicsCaps& DefaultCaps() { return GetGraphicsCaps(); }
}

GLenum GetGLBufferTarget(int targetIndex)
{
    // An index out of range yields a value that is no GL target, so a bind with it fails with
    // GL_INVALID_ENUM and leaves the bindings alone.
    return targetIndex >= 0 && targetIndex < kGLBufferTargetCount ? s_BufferTargets[targetIndex] : 0xDEADDEADu;
}

GLenum GetGLCapability(int bit) { return bit >= 0 && bit < kGLCapCount ? s_Capabilities[bit] : 0; }

CallLayerGLES* GetCurrentCallLayer() { return s_CurrentCallLayer.load(); }
void SetCurrentCallLayer(CallLayerGLES* layer) { s_CurrentCallLayer.store(layer); }

CallLayerGLES::CallLayerGLES()
{
    m_Framebuffers[0] = m_Framebuffers[1] = GLContextObject{0, ~0ull};
    m_ProbeFramebuffer = GLContextObject{kInvalidGLName, kInvalidGLContextHandle};
    // A stride of -1 matches no real request, so the first setup of each attribute reaches GL.
    for (GLVertexAttributeCache& a : m_Attributes)
        a = GLVertexAttributeCache{0, 0, 0, -1, 0};
    m_CreatingThread = std::this_thread::get_id();
}

const GraphicsCaps& CallLayerGLES::Caps() const { return m_Caps != nullptr ? *m_Caps : DefaultCaps(); }

bool CallLayerGLES::SetCurrentContextHandle(GLContextHandle handle)
{
    if (handle == kInvalidGLContextHandle)
        return false;
    m_Context = handle;
    return true;
}

// Name 0 passes whatever its context, as it stands for the default object or no binding in each of
// them.
uint32_t CallLayerGLES::ForContext(GLContextObject object) const
{
    // Objects of another context are passed as an invalid name, so the
    // driver reports an error rather than touching a wrong object.
    return object.name != 0 && object.context != m_Context ? kInvalidGLName : object.name;
}

// The bit indexes the table directly and must be in range. The mask is updated with caching off
// too, so it is right once a reset has finished.
void CallLayerGLES::EnableCap(int bit)
{
    if (m_Caching && IsCapEnabled(bit))
        return;
    api.glEnable(s_Capabilities[bit]);
    m_CapMask |= 1u << bit;
}

void CallLayerGLES::DisableCap(int bit)
{
    if (m_Caching && !IsCapEnabled(bit))
        return;
    api.glDisable(s_Capabilities[bit]);
    m_CapMask &= ~(1u << bit);
}

void CallLayerGLES::UseProgram(uint32_t program, bool hasTessellation)
{
    if (m_Caching && m_Program == program)
    {
        m_ProgramHasTessellation = hasTessellation;
        return;
    }
    api.glUseProgram(program);
    m_Program = program;
    m_ProgramHasTessellation = hasTessellation;
}

void CallLayerGLES::BindFramebuffer(int index, GLContextObject framebuffer)
{
    // Index 0 is the draw binding and 1 the read binding; other values are folded onto these two.
    // Name 0 counts as the same framebuffer whatever context it is tagged with.
    index &= 1;
    // Cached even while a reset runs.
    if (framebuffer.name == 0 && m_Framebuffers[index].name == 0)
        return;
    if (m_Framebuffers[index] == framebuffer)
        return;
    const GLenum target = GetFramebufferTarget(tables, index);
    // A combined target changes both bindings at once, so both cache entries must follow.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = framebuffer;
    else
        m_Framebuffers[index] = framebuffer;
    api.glBindFramebuffer(target, ForContext(framebuffer));
}

void CallLayerGLES::BindFramebufferBoth(GLContextObject framebuffer)
{
    if (framebuffer.name == 0 && m_Framebuffers[0].name == 0 && m_Framebuffers[1].name == 0)
        return;
    if (m_Framebuffers[0] == framebuffer && m_Framebuffers[1] == framebuffer)
        return;
    m_Framebuffers[0] = m_Framebuffers[1] = framebuffer;
    api.glBindFramebuffer(GL_FRAMEBUFFER, ForContext(framebuffer));
}

void CallLayerGLES::ActiveTexture(int unit)
{
    if (m_Caching && m_ActiveUnit == unit)
        return;
    api.glActiveTexture(GL_TEXTURE0 + (GLenum)unit);
    m_ActiveUnit = unit;
}

void CallLayerGLES::BindTexture(uint32_t name, GLenum target)
{
    const int unit = m_ActiveUnit < 0 ? 0 : m_ActiveUnit;
    if (m_Caching && m_UnitTextures[unit] == name && m_UnitTargets[unit] == target)
        return;
    api.glBindTexture(target, name);
    m_UnitTextures[unit] = name;
    m_UnitTargets[unit] = target;
}

void CallLayerGLES::BindTextureToUnit(int unit, uint32_t name, GLenum target)
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    // Comes before the cache check, so the unit is active on return even when the texture was
    // already bound, and callers can go on with texture calls.
    ActiveTexture(unit);
    // A nonzero name keeps the target of its first bind, so comparing names is enough for it.
    if (m_Caching && m_UnitTextures[unit] == name)
        return;
    api.glBindTexture(target, name);
    m_UnitTextures[unit] = name;
    m_UnitTargets[unit] = target;
}

void CallLayerGLES::UnbindTextureEverywhere(uint32_t name)
{
    const int previous = m_ActiveUnit;
    int count = Caps().gles.maxTextureUnits;
    if (count > kMaxTextureUnits)
        count = kMaxTextureUnits;
    bool changed = false;
    for (int unit = 0; unit < count; ++unit)
    {
        if (m_UnitTextures[unit] != name)
            continue;
        ActiveTexture(unit);
        // The target stored per unit is needed here, as GL keeps a separate binding for each
        // target of a unit.
        api.glBindTexture(m_UnitTargets[unit], 0);
        m_UnitTextures[unit] = 0;
        changed = true;
    }
    // The active unit only moved if something was unbound; a previous unit of -1 was unknown and
    // cannot be restored.
    if (changed && previous >= 0)
        ActiveTexture(previous);
}

void CallLayerGLES::BindSampler(int unit, uint32_t sampler)
{
    if (unit < 0 || unit >= kMaxTextureUnits)
        return;
    if (m_Caching && m_UnitSamplers[unit] == sampler)
        return;
    api.glBindSampler((GLuint)unit, sampler);
    m_UnitSamplers[unit] = sampler;
}

GLenum CallLayerGLES::BindBuffer(uint32_t name, int targetIndex)
{
    const GLenum target = GetGLBufferTarget(targetIndex);
    // The uniform, feedback, storage and atomic targets are not cached: glBindBufferBase also
    // replaces their plain binding, so a value remembered here could go stale.
    if (targetIndex < 0 || targetIndex >= 6)
    {
        api.glBindBuffer(target, name);
        return target;
    }
    if (targetIndex == kGLBufferElementArray)
    {
        BindElementArrayBuffer(name);
        return target;
    }
    if (m_Caching && m_Buffers[targetIndex] == name)
        return target;
    api.glBindBuffer(target, name);
    m_Buffers[targetIndex] = name;
    return target;
}

void CallLayerGLES::UnbindBuffer(int targetIndex)
{
    if (targetIndex >= 0 && targetIndex < 6)
        m_Buffers[targetIndex] = 0;
    api.glBindBuffer(GetGLBufferTarget(targetIndex), 0);
}

void CallLayerGLES::BindElementArrayBuffer(uint32_t name)
{
    if (m_Caching && m_Buffers[kGLBufferElementArray] == name)
        return;
    api.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    m_Buffers[kGLBufferElementArray] = name;
    // The element binding is part of the vertex array object, so a change of it counts as a change
    // of the vertex input.
    vertexInputDirty = true;
}

uint32_t CallLayerGLES::GetBoundBuffer(int targetIndex) const
{
    return targetIndex >= 0 && targetIndex < 6 ? m_Buffers[targetIndex] : 0;
}

// Shared by the four indexed targets; cache is the target's own array with count slots. A slot
// outside it is ignored, without a GL error.
void CallLayerGLES::BindIndexed(GLenum target, uint32_t* cache, int count, int slot, uint32_t name)
{
    if (slot < 0 || slot >= count)
        return;
    if (m_Caching && cache[slot] == name)
        return;
    api.glBindBufferBase(target, (GLuint)slot, name);
    cache[slot] = name;
}

void CallLayerGLES::BindUniformBuffer(int slot, uint32_t name) { BindIndexed(GL_UNIFORM_BUFFER, m_UniformBuffers, kUniformSlots, slot, name); }
void CallLayerGLES::BindTransformFeedbackBuffer(int slot, uint32_t name) { BindIndexed(GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, kTransformFeedbackSlots, slot, name); }
void CallLayerGLES::BindStorageBuffer(int slot, uint32_t name) { BindIndexed(GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, kStorageSlots, slot, name); }
void CallLayerGLES::BindAtomicCounterBuffer(int slot, uint32_t name) { BindIndexed(GL_ATOMIC_COUNTER_BUFFER, m_AtomicBuffers, kAtomicSlots, slot, name); }

void CallLayerGLES::BindVertexArray(GLContextObject vertexArray)
{
    if (m_Caching && m_VertexArray == vertexArray)
        return;
    api.glBindVertexArray(ForContext(vertexArray));
    m_VertexArray = vertexArray;
}

GLContextObject CallLayerGLES::GenVertexArray()
{
    GLuint name = 0;
    api.glGenVertexArrays(1, &name);
    // Tagged with the current context, because vertex arrays are not shared between contexts and
    // ForContext checks the tag on a bind.
    return GLContextObject{name, m_Context};
}

bool CallLayerGLES::IsVertexArray(GLContextObject vertexArray)
{
    if (api.glIsVertexArray == nullptr)
        return false;
    return api.glIsVertexArray(ForContext(vertexArray)) == GL_TRUE;
}

void CallLayerGLES::SetVertexAttribute(int attribute, uint32_t buffer, int format, int components, int stride, uint64_t offset,
                                       bool integersAsFloats)
{
    if (attribute < 0 || attribute >= kMaxVertexAttributes)
        return;
    // A stride of 0 means there is no stream: the array is switched off and the shader reads the
    // constant set further down.
    if (stride != 0)
    {
        if (!m_Caching || (m_EnabledAttributes & (1u << attribute)) == 0)
        {
            api.glEnableVertexAttribArray((GLuint)attribute);
            m_EnabledAttributes |= 1u << attribute;
        }
    }
    else
        DisableVertexAttribute(attribute);

    // The converted form is cached apart from the integer one.
    const uint16_t cachedFormat = (uint16_t)(format | (integersAsFloats ? 0x100 : 0));
    // DisableVertexAttribute resets this entry to stride -1 when it switches an array off, so the
    // constant is sent after a change from stream to constant; a second identical request stops
    // here.
    GLVertexAttributeCache& a = m_Attributes[attribute];
    if (m_Caching && a.buffer == buffer && a.format == cachedFormat && a.components == components && a.stride == stride &&
        a.offset == offset)
        return;
    a = GLVertexAttributeCache{buffer, cachedFormat, (uint8_t)components, stride, offset};
    // The pointer calls capture the buffer bound to GL_ARRAY_BUFFER at that moment, so the bind
    // must come first.
    BindBuffer(buffer, kGLBufferArray);
    if (stride != 0)
    {
        const GLVertexFormatEntry entry = GetVertexFormatEntry(tables, format);
        // With a buffer bound, GL reads the pointer argument as a byte offset into it.
        const void* pointer = reinterpret_cast<const void*>((uintptr_t)offset);
        if (entry.kind == kGLVertexAttributeInteger && !integersAsFloats)
            api.glVertexAttribIPointer((GLuint)attribute, components, entry.type, stride, pointer);
        else
            api.glVertexAttribPointer((GLuint)attribute, components, entry.type,
                                      entry.kind == kGLVertexAttributeNormalized ? GL_TRUE : GL_FALSE, stride, pointer);
        return;
    }
    // No stream: a constant value chosen by the format and offset.
    float value[4] = {0, 0, 0, 0};
    // Format 0 gives (0, 0, -1, 0) at offset 0 and (1, 0, 0, -1) otherwise. Other formats give (0,
    // 0, 1, 0) at offset 0, (1, 0, 0, 1) at 4, four ones at 8 and zeros for the rest.
    if (format == 0)
    {
        const float a0[4] = {0, 0, -1, 0}, a1[4] = {1, 0, 0, -1};
        std::memcpy(value, offset == 0 ? a0 : a1, sizeof(value));
    }
    else if (offset == 0)
        value[2] = 1;
    else if (offset == 4)
        value[0] = value[3] = 1;
    else if (offset == 8)
        value[0] = value[1] = value[2] = value[3] = 1;
    api.glVertexAttrib4fv((GLuint)attribute, value);
}

void CallLayerGLES::DisableVertexAttribute(int attribute)
{
    if (attribute < 0 || attribute >= kMaxVertexAttributes)
        return;
    if (m_Caching && (m_EnabledAttributes & (1u << attribute)) == 0)
        return;
    m_EnabledAttributes &= ~(1u << attribute);
    m_Attributes[attribute] = GLVertexAttributeCache{0, 0, 0, -1, 0};
    api.glDisableVertexAttribArray((GLuint)attribute);
}

void CallLayerGLES::ApplyStencilState(const GLStencilState* state, int reference)
{
    if (state == nullptr)
        return;
    // States are compared by address, not by content: a state object must stay unchanged while it
    // is cached here, or the change is not sent.
    if (m_Caching && state == m_StencilState && reference == m_StencilReference)
        return;
    m_StencilState = state;
    m_StencilReference = reference;
    if (state->desc.enabled)
        EnableCap(kGLCapStencilTest);
    else
        DisableCap(kGLCapStencilTest);
    api.glStencilFuncSeparate(GL_FRONT, state->frontFunc, reference, state->desc.readMask);
    api.glStencilOpSeparate(GL_FRONT, state->frontFail, state->frontZFail, state->frontPass);
    api.glStencilFuncSeparate(GL_BACK, state->backFunc, reference, state->desc.readMask);
    api.glStencilOpSeparate(GL_BACK, state->backFail, state->backZFail, state->backPass);
    api.glStencilMask(state->desc.writeMask);
}

void CallLayerGLES::ApplyPolygonMode(bool wireframe)
{
    if (!Caps().gles.hasPolygonMode || api.glPolygonMode == nullptr)
        return;
    if (m_Caching && m_Wireframe == wireframe)
        return;
    m_Wireframe = wireframe;
    if (wireframe)
        EnableCap(kGLCapPolygonOffsetLine);
    else
        DisableCap(kGLCapPolygonOffsetLine);
    api.glPolygonMode(GL_FRONT_AND_BACK, wireframe ? kGL_LINE : kGL_FILL);
}

void CallLayerGLES::ApplyCullMode(int mode)
{
    // 0 turns culling off, 1 culls front faces and 2 back faces; other values change nothing.
    if (mode < 0 || mode > 2)
        return;
    if (m_Caching && m_CullMode == mode)
        return;
    m_CullMode = mode;
    if (mode == 0)
    {
        DisableCap(kGLCapCullFace);
        return;
    }
    api.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
    EnableCap(kGLCapCullFace);
}

void CallLayerGLES::ApplyClipDistances(uint32_t mask)
{
    if (!Caps().gles.hasClipDistances)
        return;
    // Only differing bits are sent: from 0b0011 to 0b0110 the difference is 0b0101, so distance 0
    // goes off, 2 goes on and 1 is left alone. With caching off all eight are sent.
    const uint32_t changed = m_Caching ? (mask ^ m_ClipMask) : 0xFFu;
    for (int bit = 0; bit < 8; ++bit)
    {
        if ((changed & (1u << bit)) == 0)
            continue;
        if (mask & (1u << bit))
            api.glEnable(kGL_CLIP_DISTANCE0 + (GLenum)bit);
        else
            api.glDisable(kGL_CLIP_DISTANCE0 + (GLenum)bit);
    }
    m_ClipMask = mask;
}

void CallLayerGLES::ApplyPatchVertices(int count)
{
    if (m_Caching && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    if (api.glPatchParameteri != nullptr)
        api.glPatchParameteri(GL_PATCH_VERTICES, count);
}

void CallLayerGLES::FlushOrFinish(int which)
{
    if (which == 0)
        api.glFlush();
    else if (which == 1)
        api.glFinish();
}

void CallLayerGLES::SetObjectLabel(int namespaceIndex, uint32_t name, int length, const char* text)
{
    const GraphicsCapsGLES& g = Caps().gles;
    const GLenum identifier = GetObjectNamespace(tables, namespaceIndex);
    // Both functions expect terminated text: -1 says so for glObjectLabel and 0 for
    // glLabelObjectEXT, so length has no effect.
    if (g.hasKhrDebugLabel && api.glObjectLabel != nullptr)
        api.glObjectLabel(identifier, name, -1, text);
    else if (g.hasDebugLabel && api.glLabelObjectEXT != nullptr)
        api.glLabelObjectEXT(identifier, name, 0, text);
    (void)length;
}

// Without either extension text becomes an empty string and the result is 0; with a bufferSize of
// 0 text is then not touched.
int CallLayerGLES::GetObjectLabel(int namespaceIndex, uint32_t name, int bufferSize, char* text)
{
    const GraphicsCapsGLES& g = Caps().gles;
    const GLenum identifier = GetObjectNamespace(tables, namespaceIndex);
    GLsizei length = 0;
    if (g.hasKhrDebugLabel && api.glGetObjectLabel != nullptr)
        api.glGetObjectLabel(identifier, name, bufferSize, &length, text);
    else if (g.hasDebugLabel && api.glGetObjectLabelEXT != nullptr)
        api.glGetObjectLabelEXT(identifier, name, bufferSize, &length, text);
    else if (bufferSize > 0)
        text[0] = 0;
    return length;
}

int CallLayerGLES::DataTarget(int targetIndex) const
{
    const GraphicsCapsGLES& g = Caps().gles;
    // A context that does not bind buffers to their own targets uses one generic index for the
    // data calls, whatever the caller asked for.
    return g.bindBuffersToOwnTargets ? targetIndex : g.genericBufferTargetIndex;
}

uint32_t CallLayerGLES::CreateGLBuffer(int targetIndex, int64_t size, const void* data, GLenum usage)
{
    GLuint name = 0;
    api.glGenBuffers(1, &name);
    UploadGLBufferData(name, targetIndex, size, data, usage);
    return name;
}

void CallLayerGLES::UploadGLBufferData(uint32_t name, int targetIndex, int64_t size, const void* data, GLenum usage)
{
    const int index = DataTarget(targetIndex);
    const GLenum target = BindBuffer(name, index);
    api.glBufferData(target, (GLsizeiptr)size, data, usage);
    if (Caps().gles.unbindBuffersAfterUpdate)
        UnbindBuffer(index);
}

void CallLayerGLES::UploadGLBufferSubData(uint32_t name, int targetIndex, int64_t offset, int64_t size, const void* data)
{
    const int index = DataTarget(targetIndex);
    const GLenum target = BindBuffer(name, index);
    api.glBufferSubData(target, (GLintptr)offset, (GLsizeiptr)size, data);
    if (Caps().gles.unbindBuffersAfterUpdate)
        UnbindBuffer(index);
}

void* CallLayerGLES::MapGLBufferRange(uint32_t name, int targetIndex, int64_t offset, int64_t length, GLbitfield access)
{
    const int index = DataTarget(targetIndex);
    const GLenum target = BindBuffer(name, index);
    // The mapping belongs to the buffer, not to the target, so the pointer stays valid after the
    // unbinding below; UnmapGLBuffer binds the buffer again.
    void* pointer = api.glMapBufferRange(target, (GLintptr)offset, (GLsizeiptr)length, access);
    if (Caps().gles.unbindBuffersAfterUpdate)
        UnbindBuffer(index);
    return pointer;
}

void CallLayerGLES::UnmapGLBuffer(uint32_t name, int targetIndex)
{
    const int index = DataTarget(targetIndex);
    const GLenum target = BindBuffer(name, index);
    api.glUnmapBuffer(target);
    if (Caps().gles.unbindBuffersAfterUpdate)
        UnbindBuffer(index);
}

void CallLayerGLES::FlushGLBufferRange(uint32_t name, int targetIndex, int64_t offset, int64_t length)
{
    const int index = DataTarget(targetIndex);
    const GLenum target = BindBuffer(name, index);
    // The offset counts from the start of the mapped range, not of the buffer: after mapping at
    // 256, offset 16 flushes from byte 272.
    api.glFlushMappedBufferRange(target, (GLintptr)offset, (GLsizeiptr)length);
    if (Caps().gles.unbindBuffersAfterUpdate)
        UnbindBuffer(index);
}

void CallLayerGLES::CopyGLBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset, int64_t destinationOffset, int64_t size)
{
    // Uses the two copy targets directly, past DataTarget, so the context must support them. Both
    // stay bound afterwards.
    BindBuffer(destination, kGLBufferCopyWrite);
    BindBuffer(source, kGLBufferCopyRead);
    api.glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, (GLintptr)sourceOffset, (GLintptr)destinationOffset, (GLsizeiptr)size);
}

void CallLayerGLES::ClearGLBufferByMapping(uint32_t name, int targetIndex, int64_t offset, int64_t length)
{
    // The range is overwritten in full, so its old contents can be given up, which lets the driver
    // avoid waiting for the GPU.
    void* pointer = MapGLBufferRange(name, targetIndex, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (pointer != nullptr)
        std::memset(pointer, 0, (size_t)length);
    UnmapGLBuffer(name, targetIndex);
}

void CallLayerGLES::UnbindBufferFromIndexedTargets(uint32_t name)
{
    // 0 and kInvalidGLName stand in the caches for an empty and an unknown slot, and could match
    // many of them.
    if (name == 0 || name == kInvalidGLName)
        return;
    struct Indexed
    {
        GLenum target;
        uint32_t* cache;
        int count;
    };
    const Indexed indexed[] = {{GL_UNIFORM_BUFFER, m_UniformBuffers, kUniformSlots},
                               {GL_TRANSFORM_FEEDBACK_BUFFER, m_TransformFeedbackBuffers, kTransformFeedbackSlots},
                               {GL_SHADER_STORAGE_BUFFER, m_StorageBuffers, kStorageSlots},
                               {GL_ATOMIC_COUNTER_BUFFER, m_AtomicBuffers, kAtomicSlots}};
    for (const Indexed& set : indexed)
        for (int slot = 0; slot < set.count; ++slot)
            if (set.cache[slot] == name)
            {
                api.glBindBufferBase(set.target, (GLuint)slot, 0);
                set.cache[slot] = 0;
            }
}

// Bindings are cleared before the delete because GL may hand out the name again: a stale entry
// would make the new buffer look already bound. The caller's variable becomes kInvalidGLName, so a
// second delete does nothing.
void CallLayerGLES::DeleteGLBuffer(uint32_t& name)
{
    if (name == 0 || name == kInvalidGLName)
        return;
    const GraphicsCapsGLES& g = Caps().gles;
    if (m_Buffers[kGLBufferArray] == name)
        UnbindBuffer(kGLBufferArray);
    if (m_Buffers[kGLBufferElementArray] == name)
    {
        UnbindBuffer(kGLBufferElementArray);
        vertexInputDirty = true;
    }
    if (g.hasCopyBuffer)
    {
        if (m_Buffers[kGLBufferCopyRead] == name)
            UnbindBuffer(kGLBufferCopyRead);
        if (m_Buffers[kGLBufferCopyWrite] == name)
            UnbindBuffer(kGLBufferCopyWrite);
    }
    // The indirect targets are checked only where the context has them, as binding to an unknown
    // target is a GL error.
    if (g.hasCompute && m_Buffers[kGLBufferDispatchIndirect] == name)
        UnbindBuffer(kGLBufferDispatchIndirect);
    if (g.hasIndirectDraw && m_Buffers[kGLBufferDrawIndirect] == name)
        UnbindBuffer(kGLBufferDrawIndirect);
    UnbindBufferFromIndexedTargets(name);
    api.glDeleteBuffers(1, &name);
    name = kInvalidGLName;
}

GLContextObject CallLayerGLES::GenFramebuffer()
{
    GLuint name = 0;
    api.glGenFramebuffers(1, &name);
    return GLContextObject{name, m_Context};
}

void CallLayerGLES::DeleteFramebuffer(GLContextObject& framebuffer, GLContextObject backBuffer)
{
    if (framebuffer.name == 0 || (framebuffer.name == kInvalidGLName && framebuffer.context == kInvalidGLContextHandle))
        return;
    // A deleted framebuffer must not stay in the cache: the back buffer takes its place, or name 0
    // when the back buffer itself goes.
    for (int index = 0; index < 2; ++index)
        if (m_Framebuffers[index] == framebuffer)
            BindFramebuffer(index, framebuffer == backBuffer ? GLContextObject{0, ~0ull} : backBuffer);
    // For a framebuffer of another context the name becomes invalid, and glDeleteFramebuffers
    // ignores names it does not know.
    const GLuint name = ForContext(framebuffer);
    api.glDeleteFramebuffers(1, &name);
    framebuffer = GLContextObject{kInvalidGLName, kInvalidGLContextHandle};
}

// Takes the place of glBindBuffer in the function table, so it has that signature and keeps its
// state in file variables, not members. After an element buffer bind, the array buffer is bound
// again to the name it last had.
void CallLayerGLES::BindBufferWithArrayRestore(GLenum target, GLuint buffer)
{
    s_RealBindBuffer(target, buffer);
    if (target == GL_ARRAY_BUFFER)
        s_RememberedArrayBuffer = buffer;
    else if (target == GL_ELEMENT_ARRAY_BUFFER)
        s_RealBindBuffer(GL_ARRAY_BUFFER, s_RememberedArrayBuffer);
}

void CallLayerGLES::InstallBindBufferArrayRestore()
{
    // The check keeps a second install from storing the wrapper as the real function, which would
    // make it call itself without end.
    if (reinterpret_cast<void*>(api.glBindBuffer) != reinterpret_cast<void*>(&BindBufferWithArrayRestore))
    {
        s_RealBindBuffer = api.glBindBuffer;
        api.glBindBuffer = &BindBufferWithArrayRestore;
    }
    if (s_RealBindBuffer != nullptr)
        s_RememberedArrayBuffer = 0;
}

void CallLayerGLES::ResetGLStateCache(ContextTableGLES* contexts)
{
    // With caching off the setters below call GL whatever the cache says, as the real state is
    // unknown here.
    m_Caching = false;
    const GraphicsCapsGLES& g = Caps().gles;
    m_Context = GetCurrentGLContextHandle();
    m_CreatingThread = std::this_thread::get_id();
    m_CapMask = 0;

    DisableCap(kGLCapDepthTest);
    DisableCap(kGLCapBlend);
    DisableCap(kGLCapSampleAlphaToCoverage);
    DisableCap(kGLCapStencilTest);
    DisableCap(kGLCapPolygonOffsetFill);
    DisableCap(kGLCapScissorTest);
    if (g.hasSRGBWriteControl)
        DisableCap(kGLCapFramebufferSRGB);
    EnableCap(kGLCapDither);
    if (g.isDesktopGL && g.hasMSAA)
        EnableCap(kGLCapMultisample);
    if (g.hasSeamlessCubeMap)
        EnableCap(kGLCapTextureCubeMapSeamless);
    if (g.hasProgramPointSize)
        EnableCap(kGLCapProgramPointSize);

    // The depth test ends up on and passing for each fragment, with depth writes off.
    api.glDepthMask(GL_FALSE);
    EnableCap(kGLCapDepthTest);
    api.glDepthFunc(GL_ALWAYS);
    api.glColorMask(1, 1, 1, 1);
    api.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    api.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        api.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        api.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    api.glStencilMask(255);
    // ApplyStencilState ignores a null state, so null here matches no request and the next state
    // is sent.
    m_StencilState = nullptr;
    ApplyCullMode(2);
    api.glFrontFace(GL_CW);
    ApplyPolygonMode(false);
    ApplyClipDistances(0);

    // The context may have more units than the cache arrays hold, so the lower count limits the
    // loops.
    int units = g.maxTextureUnits < kMaxTextureUnits ? g.maxTextureUnits : kMaxTextureUnits;
    for (uint32_t& s : m_UnitSamplers)
        s = kInvalidGLName;
    if (g.hasSamplerObjects)
        for (int unit = 0; unit < units; ++unit)
            BindSampler(unit, 0);

    // The remembered name belongs to the old state and must not be bound again by the wrapper.
    if (s_RealBindBuffer != nullptr && reinterpret_cast<void*>(api.glBindBuffer) == reinterpret_cast<void*>(&BindBufferWithArrayRestore))
        s_RememberedArrayBuffer = 0;

    // Marks the bindings as unknown; an entry stays so where the context lacks the target and no
    // bind to 0 follows.
    m_Buffers[kGLBufferDispatchIndirect] = m_Buffers[kGLBufferElementArray] = m_Buffers[kGLBufferArray] =
        m_Buffers[kGLBufferCopyWrite] = kInvalidGLName;
    BindBuffer(0, kGLBufferArray);
    BindElementArrayBuffer(0);
    if (g.hasIndirectDraw)
        BindBuffer(0, kGLBufferDrawIndirect);
    if (g.hasCopyBuffer)
    {
        BindBuffer(0, kGLBufferCopyRead);
        BindBuffer(0, kGLBufferCopyWrite);
    }
    const int uniformSlots = g.maxUniformBufferBindings < kUniformSlots ? g.maxUniformBufferBindings : kUniformSlots;
    for (int slot = 0; slot < uniformSlots; ++slot)
    {
        m_UniformBuffers[slot] = kInvalidGLName;
        BindUniformBuffer(slot, 0);
    }
    m_PatchVertices = -1;
    const int feedbackSlots = g.maxTransformFeedbackBuffers < kTransformFeedbackSlots ? g.maxTransformFeedbackBuffers : kTransformFeedbackSlots;
    for (int slot = 0; slot < feedbackSlots; ++slot)
        BindTransformFeedbackBuffer(slot, 0);
    if (g.hasCompute)
    {
        const int storage = g.maxStorageBufferBindings < kStorageSlots ? g.maxStorageBufferBindings : kStorageSlots;
        for (int slot = 0; slot < storage; ++slot)
            BindStorageBuffer(slot, 0);
        const int atomic = g.maxAtomicCounterBindings < kAtomicSlots ? g.maxAtomicCounterBindings : kAtomicSlots;
        for (int slot = 0; slot < atomic; ++slot)
            BindAtomicCounterBuffer(slot, 0);
        BindBuffer(0, kGLBufferDispatchIndirect);
    }

    m_Program = 0;
    m_ProgramHasTessellation = false;
    api.glUseProgram(0);

    m_ActiveUnit = -1;
    // Counts down so that unit 0 is the active one at the end.
    for (int unit = units - 1; unit >= 0; --unit)
    {
        m_UnitTextures[unit] = 0;
        BindTextureToUnit(unit, 0, GL_TEXTURE_2D);
    }

    if (g.glesLevel >= 2)
        api.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are packed without padding: a row of three RGB8 pixels takes 9 bytes, where GL's
    // default alignment of 4 would make it 12.
    api.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    api.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    // BindFramebuffer compares with its cache even during a reset, so the entries need a value
    // that no real framebuffer equals.
    m_Framebuffers[0] = m_Framebuffers[1] = GLContextObject{kInvalidGLName, kInvalidGLContextHandle};
    const GLContextObject defaultFramebuffer = contexts != nullptr ? contexts->GetDefaultFramebuffer() : GLContextObject{0, m_Context};
    BindFramebuffer(0, defaultFramebuffer);
    // With one combined target the read binding is the draw binding just made.
    if (GetFramebufferTarget(tables, 1) != GL_FRAMEBUFFER)
        BindFramebuffer(1, GLContextObject{0, ~0ull});

    if (g.hasVertexArrayObjects)
    {
        m_DefaultVertexArray = contexts != nullptr ? contexts->GetDefaultVertexArray(*this) : GLContextObject{0, m_Context};
        m_VertexArray = GLContextObject{kInvalidGLName, kInvalidGLContextHandle};
        // Attribute switches belong to the bound vertex array, so the default one must be bound
        // before the loop that turns them off.
        BindVertexArray(m_DefaultVertexArray);
    }

    m_EnabledAttributes = 0xFFFFFFFFu;
    const int attributes = g.maxVertexAttributes < kMaxVertexAttributes ? g.maxVertexAttributes : kMaxVertexAttributes;
    for (int attribute = 0; attribute < attributes; ++attribute)
        DisableVertexAttribute(attribute);
    // The loop ends at the context's limit; this clears the bits above it too.
    m_EnabledAttributes = 0;
    // Comes last, so that none of the calls above is skipped.
    m_Caching = true;
}

void ReportGLError(const char* prefix, const char* errorText, const char* file, int line)
{
    core::string message;
    if (prefix != nullptr)
    {
        message += prefix;
        message += ": ";
    }
    message += errorText;
    LogEntry entry = MakeLogEntry(message.c_str(), kLogModeAssert, line);
    entry.file = file != nullptr ? file : "";
    ReportLogEntry(entry);
}

bool CheckGLErrors(CallLayerGLES& layer, const char* prefix, const char* file, int line)
{
    if (layer.api.glGetError == nullptr)
        return true;
    bool first = true, clean = true;
    int reported = 0;
    for (;;)
    {
        // GL can hold several error flags and glGetError clears one per call, so it is asked until
        // none is left.
        const GLenum error = layer.api.glGetError();
        if (error == GL_NO_ERROR)
            break;
        if (first)
            clean = false;
        first = false;
        const char* text = "Unknown error";
        switch (error)
        {
            case GL_INVALID_ENUM: text = "GL_INVALID_ENUM: enum argument out of range"; break;
            case GL_INVALID_VALUE: text = "GL_INVALID_VALUE: Numeric argument out of range"; break;
            case GL_INVALID_OPERATION: text = "GL_INVALID_OPERATION: Operation illegal in current state"; break;
            case GL_STACK_OVERFLOW: text = "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow"; break;
            case GL_STACK_UNDERFLOW: text = "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow"; break;
            case GL_OUT_OF_MEMORY: text = "GL_OUT_OF_MEMORY: Not enough memory left to execute command"; break;
            case GL_INVALID_FRAMEBUFFER_OPERATION:
                text = "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
                break;
            default: break;
        }
        ReportGLError(prefix, text, file, line);
        // A lost context can return errors without end; the loop stops after the eleventh report.
        if (++reported > 10)
        {
            PrintConsole("GLES: error count exceeds %i, stop reporting errors\n", 10);
            break;
        }
    }
    return clean;
}

void DrainGLErrors(CallLayerGLES& layer)
{
    if (layer.api.glGetError == nullptr)
        return;
    // Discards old errors so that a later check sees only new ones. At most eight are read, so a
    // context that keeps failing cannot hang the loop.
    for (int pending = 0; pending < 8 && layer.api.glGetError() != GL_NO_ERROR; ++pending)
    {
    }
}

bool GlesHasExtension(CallLayerGLES& layer, const char* name)
{
    return GlesHasExtension(layer.api, layer.Caps().gles.glesLevel, name);
}
