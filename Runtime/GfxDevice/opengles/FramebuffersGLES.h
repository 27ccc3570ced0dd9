#pragma once

// GL framebuffers per context: the cache from attachment sets to framebuffer
// objects, renderbuffers, and the table of GL contexts.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

// The device's texture record, kept in the resource id map.
struct TextureRecordGLES
{
    uint32_t name = 0;
    GLenum target = GL_TEXTURE_2D;
    int32_t mipCount = 1;
    // Barrier clock value of the last GPU write.
    uint64_t writeTime = 0;
    int32_t graphicsFormat = 8;
    int32_t width = 1, height = 1, depth = 1;
    uint32_t internalFormat = 0;
    // A one-level linear view for binding an sRGB texture as an image.
    uint32_t viewName = 0;
};

// The fields of a render surface the framebuffer code reads.
struct RenderSurfaceGLES
{
    uint32_t textureID = 0;
    uint16_t width = 0, height = 0;
    int32_t samples = 1;
    int32_t layers = 1;
    uint32_t flags = 0;
    int32_t dimension = 2;
    int32_t graphicsFormat = 0;
    bool isColor = true;
    uint32_t renderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    uint16_t scaledWidth = 0, scaledHeight = 0;
    int32_t mipCount = 1;
    bool backBuffer = false;
    // Shared by a surface and its aliases; the last release frees the GL objects.
    std::atomic<int32_t>* references = nullptr;
    // Set for flag 0x2000.
    int32_t memorylessMark = 0;
    uint8_t loadAction = 0, storeAction = 0;
};
inline constexpr uint32_t kRenderSurfaceNoAttachment = 1u << 6;
// Made for sRGB writes.
inline constexpr uint32_t kRenderSurfaceSRGB = 0x4;
inline constexpr uint32_t kRenderSurfaceGeneratedMipmaps = 0x2 | 0x80;

struct AttachmentSetGLES
{
    RenderSurfaceGLES* colors[8] = {};
    RenderSurfaceGLES* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int cubeFace = -1;
    int depthSlice = 0;
    uint32_t flags = 0;
};

struct AttachmentKeyGLES
{
    int colorCount;
    uint32_t colorTextures[8];
    uint32_t colorRenderbuffers[8];
    bool hasDepth;
    uint32_t depthRenderbuffer, depthTexture, stencilRenderbuffer;
    int mipLevel, cubeFace, depthSlice;
    bool operator<(const AttachmentKeyGLES& o) const;
};
AttachmentKeyGLES MakeAttachmentKey(const AttachmentSetGLES& set);

class ContextTableGLES;

struct GLRect;

// Load action 2: the previous contents are not needed. Store action 3: the
// contents are not needed after the pass.
struct RenderTargetActionsGLES
{
    uint8_t colorLoad[8] = {};
    uint8_t colorStore[8] = {};
    uint8_t depthLoad = 0;
    uint8_t depthStore = 0;
};

class FramebufferCacheGLES
{
public:
    FramebufferCacheGLES(CallLayerGLES& layer, ContextTableGLES* contexts) : m_Layer(layer), m_Contexts(contexts) {}
    ~FramebufferCacheGLES();

    static AttachmentSetGLES MakeAttachmentSet(RenderSurfaceGLES* color, RenderSurfaceGLES* depth);
    // The cached framebuffer of the set, or a new one.
    GLContextObject GetFramebuffer(const AttachmentSetGLES& set);
    size_t GetFramebufferCount() const { return m_Framebuffers.size(); }
    void SetBackBuffer(GLContextObject framebuffer) { m_BackBuffer = framebuffer; }
    GLContextObject GetBackBuffer() const { return m_BackBuffer; }
    // A framebuffer the shell made for the set: found for it from now on and
    // never deleted here (an owned one the set had goes).
    void RegisterFramebuffer(const AttachmentSetGLES& set, GLContextObject framebuffer);
    bool IsRegistered(GLContextObject framebuffer) const;
    // Forgets the framebuffers that use the surface; those made here are
    // deleted. The other contexts' caches remember it for later.
    void OnSurfaceDestroyed(const RenderSurfaceGLES& surface);
    // A surface another context destroyed: this context's framebuffers that
    // use it can only go while this context is current, in
    // PurgeDestroyedObjects.
    void RememberDestroyed(const RenderSurfaceGLES& surface);
    void PurgeDestroyedObjects();
    // Colour surfaces with generated mipmaps (flags 0x2 and 0x80) get them
    // once the cache moves away from them, here, before the next target's
    // loads and when the device makes the context current.
    void GeneratePendingMipmaps();
    size_t GetPendingMipmapCount() const { return m_PendingMipmaps.size(); }

    // The active target: set now, bound with its viewport, scissor and
    // pending loads on the next MakeActiveCurrent.
    void SetRenderTarget(const AttachmentSetGLES& set, const RenderTargetActionsGLES& actions);
    void MakeActiveCurrent();
    void ApplyPendingLoads(bool skip);
    bool HasPendingLoads() const { return m_PendingLoads; }
    // Flags 1 colour, 2 depth, 4 stencil.
    void Clear(int flags, const float color[4], float depth, int stencil);
    void RequestViewport(int x, int y, int width, int height);
    void RequestScissor(int x, int y, int width, int height);
    void BeginFrameTargets();
    // The bound target's attachments that are this surface are not kept
    // once the target changes; a target not bound yet keeps the actions it
    // got.
    void DiscardAfterPass(const RenderSurfaceGLES& surface);
    // Discards the active target's depth and stencil now.
    void InvalidateActiveDepthStencil();
    // After a resolve of the surface: its attachments in the active target
    // whose store action keeps only the resolved copy (resolve, don't care)
    // are discarded.
    void DiscardResolvedAttachments(const RenderSurfaceGLES& surface);
    GLContextObject GetActiveFramebuffer() const { return m_ActiveFramebuffer; }

private:
    void ApplyRect(bool scissor);
    void LabelLikeAttachments(const AttachmentSetGLES& set, uint32_t framebuffer);
    // Deletes an owned framebuffer; a registered one is only forgotten.
    void Forget(GLContextObject& framebuffer);
    // The framebuffers whose key names the texture id or either renderbuffer
    // (0: none); true when the bound draw framebuffer was among them.
    bool RemoveFramebuffersUsing(uint32_t textureID, uint32_t renderbuffer, uint32_t stencilRenderbuffer);
    void AttachTexture(const AttachmentSetGLES& set, const RenderSurfaceGLES& surface, GLenum attachment,
                       const TextureRecordGLES& texture, GLenum target);
    CallLayerGLES& m_Layer;
    ContextTableGLES* m_Contexts;
    std::map<AttachmentKeyGLES, GLContextObject> m_Framebuffers;
    // Destroyed in another context, waiting for this one to be current.
    std::vector<uint32_t> m_DestroyedTextures;
    std::vector<uint32_t> m_DestroyedRenderbuffers;
    std::vector<const RenderSurfaceGLES*> m_PendingMipmaps;
    void ForgetSurfaceRecord(const RenderSurfaceGLES& surface);
    std::vector<GLContextObject> m_Registered;
    GLContextObject m_BackBuffer = {0, kInvalidGLContextHandle};
    AttachmentSetGLES m_Active;
    RenderTargetActionsGLES m_Actions;
    GLContextObject m_ActiveFramebuffer = {0, kInvalidGLContextHandle};
    bool m_PendingLoads = false;
    // Requested and applied rectangles: viewport, then scissor.
    int m_Requested[2][4] = {};
    int m_Applied[2][4] = {{-1, -1, -1, -1}, {-1, -1, -1, -1}};
};

struct ContextRecordGLES
{
    GLContextHandle handle = kInvalidGLContextHandle;
    CallLayerGLES* layer = nullptr;
    FramebufferCacheGLES* framebuffers = nullptr;
    GLContextObject defaultVertexArray = {0, ~0ull};
};

class ContextTableGLES
{
public:
    ContextTableGLES() = default;
    ~ContextTableGLES();
    ContextTableGLES(const ContextTableGLES&) = delete;
    ContextTableGLES& operator=(const ContextTableGLES&) = delete;

    // Handle 1 stands for the platform's current context.
    ContextRecordGLES* MakeContextCurrent(CallLayerGLES& layer, GLContextHandle handle);
    ContextRecordGLES* GetCurrent() const { return m_Current; }
    FramebufferCacheGLES* GetCurrentFramebufferCache() const { return m_Current != nullptr ? m_Current->framebuffers : nullptr; }
    GLContextObject GetDefaultFramebuffer() const;
    // Every context's framebuffer cache but the given one.
    void ForEachOtherContext(const FramebufferCacheGLES* except, void (*function)(FramebufferCacheGLES&, void*), void* user);
    // Made again when the stored one is no longer a vertex array of the context.
    GLContextObject GetDefaultVertexArray(CallLayerGLES& layer);
    void DestroyAll();

private:
    std::map<GLContextHandle, ContextRecordGLES*> m_Records;
    ContextRecordGLES* m_Current = nullptr;
    ContextRecordGLES* m_Main = nullptr;
};

// Renderbuffers.
uint32_t CreateRenderbuffer(CallLayerGLES& layer, int samples, int graphicsFormat, int width, int height);
void DeleteRenderbuffer(CallLayerGLES& layer, uint32_t& name);
void SetDrawBuffers(CallLayerGLES& layer, int count, const GLenum* attachments);

struct GLRect
{
    int x, y, width, height;
};

// Read selector: 0 none, 1 leave the read buffer, 2 back, 3 + i colour i.
// Mask selector: 0 colour, 1 depth, 2 stencil, 3 colour and depth. Restores
// the draw and read bindings and the read buffer.
void BlitFramebuffer(CallLayerGLES& layer, GLContextObject source, int readSelector, GLContextObject destination,
                     GLContextObject intermediate, GLRect sourceRect, GLRect destinationRect, int maskSelector);
enum AttachmentDiscardFlags : uint32_t
{
    // Depth, and stencil with it.
    kDiscardDepth = 1u << 0,
    // The default framebuffer's names.
    kDiscardBackBuffer = 1u << 1,
    // The stencil in a call of its own.
    kDiscardSeparateStencil = 1u << 2,
};

// Discards the given colour attachments (bit i: colour i) and, with the
// flags (AttachmentDiscardFlags), depth and stencil of the bound framebuffer.
void InvalidateAttachments(CallLayerGLES& layer, uint32_t colorMask, uint32_t flags);
