#pragma once

// The one object through which the OpenGL ES device calls GL: the entry-point
// table and a cache of the GL state last set, so that redundant calls are
// not issued. Belongs to the thread that owns the GL context.

#include <cstdint>
#include <thread>

#include "Runtime/GfxDevice/opengles/GlesApi.h"
#include "Runtime/GfxDevice/opengles/GlesExtensions.h"
#include "Runtime/GfxDevice/opengles/TranslationTablesGLES.h"

struct GraphicsCaps;
class ContextTableGLES;

typedef uint64_t GLContextHandle;
inline constexpr GLContextHandle kInvalidGLContextHandle = 0xDEADDEADDEADDEADull;
inline constexpr uint32_t kInvalidGLName = 0xFFFFFFFFu;

// A framebuffer or vertex array object and the context that owns it.
struct GLContextObject
{
    uint32_t name;
    GLContextHandle context;
    bool operator==(const GLContextObject& o) const { return name == o.name && context == o.context; }
};

enum GLCapabilityBit
{
    kGLCapBlend, kGLCapCullFace, kGLCapDebugOutput, kGLCapDebugOutputSynchronous, kGLCapDepthTest, kGLCapDither,
    kGLCapFramebufferSRGB, kGLCapLineSmooth, kGLCapMultisample, kGLCapPolygonOffsetFill, kGLCapPolygonOffsetLine,
    kGLCapRasterizerDiscard, kGLCapSampleAlphaToCoverage, kGLCapScissorTest, kGLCapStencilTest,
    kGLCapTextureCubeMapSeamless, kGLCapProgramPointSize, kGLCapDepthClamp, kGLCapCount
};

enum GLBufferTargetIndex
{
    kGLBufferElementArray, kGLBufferArray, kGLBufferCopyWrite, kGLBufferCopyRead, kGLBufferDispatchIndirect,
    kGLBufferDrawIndirect, kGLBufferUniform, kGLBufferTransformFeedback, kGLBufferStorage, kGLBufferAtomicCounter,
    kGLBufferTargetCount
};
GLenum GetGLBufferTarget(int targetIndex);
GLenum GetGLCapability(int bit);

struct GLVertexAttributeCache
{
    uint32_t buffer;
    uint16_t format;
    uint8_t components;
    int32_t stride;
    uint64_t offset;
};

class CallLayerGLES
{
public:
    static constexpr int kMaxTextureUnits = 32;
    static constexpr int kUniformSlots = 64, kTransformFeedbackSlots = 4, kStorageSlots = 24, kAtomicSlots = 8;
    static constexpr int kMaxVertexAttributes = 15;

    CallLayerGLES();
    CallLayerGLES(const CallLayerGLES&) = delete;
    CallLayerGLES& operator=(const CallLayerGLES&) = delete;

    GlesApi api;
    TranslationTablesGLES tables;
    // Draws, clears, blits and copies into targets issued: what a target
    // holds stays as it was while the count does not move.
    uint64_t targetWrites = 0;

    GLContextHandle GetCurrentContextHandle() const { return m_Context; }
    bool SetCurrentContextHandle(GLContextHandle handle);
    // The device's own mark of its vertex input, set when the element-array
    // binding changes; the device clears it.
    bool vertexInputDirty = false;

    // Cached state wrappers.
    void EnableCap(int bit);
    void DisableCap(int bit);
    bool IsCapEnabled(int bit) const { return (m_CapMask >> bit) & 1u; }
    void UseProgram(uint32_t program, bool hasTessellation = false);
    uint32_t GetProgram() const { return m_Program; }
    bool ProgramHasTessellation() const { return m_ProgramHasTessellation; }
    void ForgetProgram()
    {
        m_Program = 0;
        m_ProgramHasTessellation = false;
    }
    void BindFramebuffer(int index, GLContextObject framebuffer);
    // Both bindings at once through the combined target (the shell's binds).
    void BindFramebufferBoth(GLContextObject framebuffer);
    GLContextObject GetFramebufferBinding(int index) const { return m_Framebuffers[index & 1]; }
    void ActiveTexture(int unit);
    int GetActiveTextureUnit() const { return m_ActiveUnit; }
    void BindTexture(uint32_t name, GLenum target);
    void BindTextureToUnit(int unit, uint32_t name, GLenum target);
    uint32_t GetBoundTexture(int unit) const { return m_UnitTextures[unit]; }
    GLenum GetBoundTextureTarget(int unit) const { return m_UnitTargets[unit]; }
    void UnbindTextureEverywhere(uint32_t name);
    void BindSampler(int unit, uint32_t sampler);
    GLenum BindBuffer(uint32_t name, int targetIndex);
    void UnbindBuffer(int targetIndex);
    void BindElementArrayBuffer(uint32_t name);
    void BindUniformBuffer(int slot, uint32_t name);
    void BindTransformFeedbackBuffer(int slot, uint32_t name);
    void BindStorageBuffer(int slot, uint32_t name);
    void BindAtomicCounterBuffer(int slot, uint32_t name);
    // Every indexed binding (uniform, transform feedback, storage, counter)
    // that holds the buffer is emptied.
    void UnbindBufferFromIndexedTargets(uint32_t name);
    void BindVertexArray(GLContextObject vertexArray);
    GLContextObject GenVertexArray();
    bool IsVertexArray(GLContextObject vertexArray);
    // integersAsFloats feeds an integer format to a float input, converted
    // without normalising (bone indices of transform-feedback skinning).
    void SetVertexAttribute(int attribute, uint32_t buffer, int format, int components, int stride, uint64_t offset,
                            bool integersAsFloats = false);
    void DisableVertexAttribute(int attribute);
    // The attributes a disable may have to reach GL for: the enabled ones,
    // or every one while the cache is off.
    uint32_t MaybeEnabledVertexAttributes() const { return m_Caching ? m_EnabledAttributes : ~0u; }
    void ApplyStencilState(const GLStencilState* state, int reference);
    void ApplyPolygonMode(bool wireframe);
    void ApplyCullMode(int mode);
    void ApplyClipDistances(uint32_t mask);
    void ApplyPatchVertices(int count);
    void FlushOrFinish(int which);
    void SetObjectLabel(int namespaceIndex, uint32_t name, int length, const char* text);
    int GetObjectLabel(int namespaceIndex, uint32_t name, int bufferSize, char* text);

    // Buffer data.
    uint32_t CreateGLBuffer(int targetIndex, int64_t size, const void* data, GLenum usage);
    void UploadGLBufferData(uint32_t name, int targetIndex, int64_t size, const void* data, GLenum usage);
    void UploadGLBufferSubData(uint32_t name, int targetIndex, int64_t offset, int64_t size, const void* data);
    void* MapGLBufferRange(uint32_t name, int targetIndex, int64_t offset, int64_t length, GLbitfield access);
    void UnmapGLBuffer(uint32_t name, int targetIndex);
    void FlushGLBufferRange(uint32_t name, int targetIndex, int64_t offset, int64_t length);
    void CopyGLBufferSubData(uint32_t source, uint32_t destination, int64_t sourceOffset, int64_t destinationOffset, int64_t size);
    void ClearGLBufferByMapping(uint32_t name, int targetIndex, int64_t offset, int64_t length);
    void DeleteGLBuffer(uint32_t& name);
    uint32_t GetBoundBuffer(int targetIndex) const;
    uint32_t GetUniformBufferBinding(int slot) const { return m_UniformBuffers[slot]; }

    // Framebuffers (GL framebuffers of this context).
    GLContextObject GenFramebuffer();
    void DeleteFramebuffer(GLContextObject& framebuffer, GLContextObject backBuffer);

    // Makes the cache exact again; the context table gives the default
    // framebuffer and vertex array object (may be null: 0 and none).
    void ResetGLStateCache(ContextTableGLES* contexts);
    bool IsCaching() const { return m_Caching; }
    // Puts the wrapper that binds the remembered array buffer again after
    // each element-array bind into the glBindBuffer slot.
    void InstallBindBufferArrayRestore();

    // The device's capabilities, read by the wrappers (the process-wide
    // record until set).
    const GraphicsCaps& Caps() const;
    void SetCaps(const GraphicsCaps* caps) { m_Caps = caps; }

private:
    friend void InitCallLayerGLES(CallLayerGLES&, GraphicsCaps&, GLContextLevel);
    uint32_t ForContext(GLContextObject object) const;
    int DataTarget(int targetIndex) const;
    void BindIndexed(GLenum target, uint32_t* cache, int count, int slot, uint32_t name);
    static void BindBufferWithArrayRestore(GLenum target, GLuint buffer);

    uint32_t m_Program = 0;
    bool m_ProgramHasTessellation = false;
    GLContextObject m_Framebuffers[2];
    GLContextObject m_ProbeFramebuffer;
    uint32_t m_Buffers[6] = {};
    uint32_t m_UniformBuffers[kUniformSlots] = {};
    uint32_t m_TransformFeedbackBuffers[kTransformFeedbackSlots] = {};
    uint32_t m_StorageBuffers[kStorageSlots] = {};
    uint32_t m_AtomicBuffers[kAtomicSlots] = {};
    GLContextObject m_VertexArray = {0, kInvalidGLContextHandle};
    GLVertexAttributeCache m_Attributes[kMaxVertexAttributes];
    GLContextObject m_DefaultVertexArray = {0, kInvalidGLContextHandle};
    uint32_t m_EnabledAttributes = 0;
    int m_CullMode = -1;
    bool m_Wireframe = false;
    uint32_t m_ClipMask = 0;
    int m_PatchVertices = -1;
    uint32_t m_CapMask = 0;
    int m_ActiveUnit = -1;
    uint32_t m_UnitTextures[kMaxTextureUnits] = {};
    GLenum m_UnitTargets[kMaxTextureUnits] = {};
    uint32_t m_UnitSamplers[kMaxTextureUnits] = {};
    const GLStencilState* m_StencilState = nullptr;
    int m_StencilReference = -1;
    GLContextHandle m_Context = kInvalidGLContextHandle;
    std::thread::id m_CreatingThread;
    bool m_Caching = true;
    const GraphicsCaps* m_Caps = nullptr;
};

// The process-wide current call layer (set by InitCallLayerGLES).
CallLayerGLES* GetCurrentCallLayer();
void SetCurrentCallLayer(CallLayerGLES* layer);

// The platform's current native context, or the invalid marker.
GLContextHandle GetCurrentGLContextHandle();

// First-time set-up for a context: entry points, extensions, capabilities
// (the level is lowered to what the context supports) and tables.
void InitCallLayerGLES(CallLayerGLES& layer, GraphicsCaps& caps, GLContextLevel level);

// Drains GL's errors; true when there was none. Reports at most eleven.
bool CheckGLErrors(CallLayerGLES& layer, const char* prefix, const char* file, int line);
// Reads the errors the context holds away without reporting them (at most a
// few: a lost context may keep answering one).
void DrainGLErrors(CallLayerGLES& layer);
void ReportGLError(const char* prefix, const char* errorText, const char* file, int line);
// Asks the context for one extension by name.
bool GlesHasExtension(CallLayerGLES& layer, const char* name);
