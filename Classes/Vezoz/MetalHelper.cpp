/*
 * Builds the Metal textures of one display surface and keeps the engine's colour and depth
 * surfaces pointed at the right ones through each frame. The system step stores the colour format
 * that the target step reads, and the engine buffers wrap the textures made before them, so
 * creation has to keep that order. A null targetColorRT tells the later steps that the engine
 * draws straight into the display. Frame start puts a proxy in the drawable's place, the first
 * request for a drawable swaps in the real texture, and frame end lets go of it.
 */
#include "Classes/Vezoz/MetalHelper.h"

#include "Classes/ShellEngineCalls.h"
#include "Classes/VezozAppController.h"
#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/metal/MetalShell.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
    constexpr mtl::TextureUsage kShaderReadRenderTarget = mtl::TextureUsageShaderRead | mtl::TextureUsageRenderTarget;
    constexpr uint32_t kPurgeableEmpty = 4;

    const mtl::Class* s_TextureDescriptorClass = nullptr;

    // Holds a reference of its own to what it is given; drops the old one.
    template <typename T>
    void Assign(T*& field, T* value)
    {
        // Retaining before releasing matters when both are the same object: a count of 1 goes to 2
        // and back to 1, where the reverse order would destroy it at 0.
        if (value != nullptr)
            value->retain();
        if (field != nullptr)
            field->release();
        field = value;
    }

    template <typename T>
    void Release(T*& field)
    {
        // The cast gives the compiler a pointer type to deduce T from, which a bare nullptr does
        // not.
        Assign(field, (T*)nullptr);
    }

    // A new texture of the display's device, labelled; null without the
    // descriptor class (no texture descriptor can be made).
    mtl::Texture* NewTexture(VezozDisplaySurfaceMTL* s, const mtl::TextureDescriptor& d, const char* label)
    {
        // InitRenderingMTL fills the class, so a texture asked for before it has run comes back
        // null. The caller owns the reference a new texture starts with and stores it without a
        // further retain.
        if (s_TextureDescriptorClass == nullptr || s->device == nullptr)
            return nullptr;
        mtl::Texture* texture = s->device->newTextureWithDescriptor(d);
        if (texture != nullptr && label != nullptr)
            texture->setLabel(label);
        return texture;
    }

    // A count the device cannot sample at becomes 4.
    uint32_t SupportedSamples(const VezozDisplaySurfaceMTL* s)
    {
        const uint32_t samples = (uint32_t)s->msaaSamples;
        // With 8 samples asked for on a device that lacks them, the texture gets 4. Without a
        // device the count passes unchecked, but NewTexture then makes nothing anyway.
        return s->device == nullptr || s->device->supportsTextureSampleCount(samples) ? samples : 4;
    }

    // A multisample (count 2 or more) or plain two-dimensional texture at the
    // target size.
    mtl::TextureDescriptor TargetDescriptor(const VezozDisplaySurfaceMTL* s, uint32_t format)
    {
        mtl::TextureDescriptor d;
        d.pixelFormat = format;
        d.width = s->targetWidth;
        d.height = s->targetHeight;
        d.depth = 1;
        d.arrayLength = 1;
        d.mipmapLevelCount = 1;
        d.usage = kShaderReadRenderTarget;
        d.textureType = mtl::TextureType2D;
        if (s->msaaSamples >= 2)
        {
            d.textureType = mtl::TextureType2DMultisample;
            d.sampleCount = SupportedSamples(s);
        }
        return d;
    }

    DisplaySurfaceDesc TargetDesc(const VezozDisplaySurfaceMTL* s)
    {
        DisplaySurfaceDesc d;
        d.width = (int32_t)s->targetWidth;
        d.height = (int32_t)s->targetHeight;
        d.samples = s->msaaSamples;
        return d;
    }

    // The display side has one sample, since multisampled colour is resolved on its way there.
    DisplaySurfaceDesc SystemDesc(const VezozDisplaySurfaceMTL* s)
    {
        DisplaySurfaceDesc d;
        d.width = (int32_t)s->systemWidth;
        d.height = (int32_t)s->systemHeight;
        d.samples = 1;
        return d;
    }

    // Without an off-screen target the engine renders into the display:
    // through the multisample texture resolved into the given texture, or
    // into it directly; bound to the display so the engine swaps in the
    // drawable at its first use.
    void PointEngineColorAtDisplay(VezozDisplaySurfaceMTL* s, mtl::Texture* texture)
    {
        mtl::Texture* colour = s->targetAAColorRT != nullptr ? s->targetAAColorRT : texture;
        mtl::Texture* resolve = s->targetAAColorRT != nullptr ? texture : nullptr;
        s->engineColorBuffer = IosPlayerCreateMetalDrawableSurface(s->engineColorBuffer, colour, resolve, TargetDesc(s), s);
    }

    void PointSystemColorAt(VezozDisplaySurfaceMTL* s, mtl::Texture* texture)
    {
        s->systemColorBuffer = IosPlayerCreateMetalDrawableSurface(s->systemColorBuffer, texture, nullptr, SystemDesc(s), s);
    }

    // Clearing the field makes a second destroy do nothing and lets the next creation start from a
    // null surface.
    void DestroyEngineSurface(RenderSurfaceBase*& surface)
    {
        if (surface != nullptr)
            IosPlayerDestroyRenderSurfaceId(surface);
        surface = nullptr;
    }
}

void InitRenderingMTL()
{
    SetMultisamplingAllowed(true);
    const mtl::Bundle* bundle = IosShellMetalBundle();
    // The class serves only as a sign that descriptors can be made: NewTexture tests it for null
    // and does nothing else with it.
    s_TextureDescriptorClass = bundle != nullptr ? bundle->classNamed("MTLTextureDescriptor") : nullptr;
}

// A system without the class is left as it is. The two properties are tested apart, so a class
// that has size but not storageMode gains just the one setter.
void IosShellPatchMetalHeapDescriptor()
{
    mtl::Bundle* bundle = IosShellMetalBundle();
    const mtl::Class* heapDescriptor = bundle != nullptr ? bundle->classNamed("MTLHeapDescriptor") : nullptr;
    if (heapDescriptor == nullptr)
        return;
    // The engine calls both setters; where the system's class lacks one, a
    // setter that does nothing keeps the call harmless.
    if (!bundle->classHasProperty(heapDescriptor, "storageMode"))
        bundle->addMethod(heapDescriptor, "setStorageMode:");
    if (!bundle->classHasProperty(heapDescriptor, "size"))
        bundle->addMethod(heapDescriptor, "setSize:");
}

uint32_t ColorFormatMTL(const VezozDisplaySurfaceMTL* s)
{
    // Wide colour needs both the surface's flag and the engine's consent; if either is missing,
    // the 8-bit format is used. The sRGB choice applies in both cases.
    if (s->wideColor && IosPlayerUseWideColor())
        return s->srgb ? mtl::PixelFormatBGR10_XR_sRGB : mtl::PixelFormatBGR10_XR;
    return s->srgb ? mtl::PixelFormatBGRA8Unorm_sRGB : mtl::PixelFormatBGRA8Unorm;
}

// Must run before CreateTargetSurfaceMTL, which takes colorFormat from the record. The proxies get
// the system size and the layer's pixel format, so that a drawable's texture can take their place
// during a frame.
void CreateSystemSurfaceMTL(VezozDisplaySurfaceMTL* s)
{
    const uint32_t format = ColorFormatMTL(s);
    if (s->layer != nullptr)
    {
        s->layer->setPresentsWithTransaction(false);
        s->layer->setDrawsAsynchronously(true);
        if (s->device != nullptr)
            s->layer->setDevice(s->device);
        s->layer->setPixelFormat(format);
        s->layer->setFramebufferOnly(s->framebufferOnly != 0);
    }
    s->colorFormat = format;

    mtl::TextureDescriptor d;
    d.pixelFormat = format;
    d.width = s->systemWidth;
    d.height = s->systemHeight;
    d.usage = kShaderReadRenderTarget;
    // The proxies are replaced as one step with respect to the layer.
    std::unique_lock<std::mutex> lock;
    if (s->layer != nullptr)
        lock = std::unique_lock<std::mutex>(s->layer->objectLock());
    for (mtl::Texture*& proxy : s->drawableProxy)
    {
        if (proxy != nullptr)
            proxy->release();
        proxy = NewTexture(s, d, "DrawableProxy");
        // Nothing rendered into a proxy needs keeping.
        if (proxy != nullptr)
            proxy->setPurgeableState(kPurgeableEmpty);
    }
}

void CreateTargetSurfaceMTL(VezozDisplaySurfaceMTL* s)
{
    DestroyTargetSurfaceMTL(s);
    // For a 2048 by 1536 display rendered at 1024 by 768 the sizes differ and a target is made. At
    // equal sizes targetColorRT stays null, unless useCVTextureCache is set.
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useCVTextureCache)
    {
        // No video texture cache exists here: the target is always an
        // ordinary texture.
        mtl::TextureDescriptor d;
        d.textureType = mtl::TextureType2D;
        d.width = s->targetWidth;
        d.height = s->targetHeight;
        d.depth = 1;
        d.pixelFormat = s->colorFormat;
        d.arrayLength = 1;
        d.mipmapLevelCount = 1;
        d.usage = kShaderReadRenderTarget;
        s->targetColorRT = NewTexture(s, d, "targetColorRT");
    }
    // Independent of the test above: at equal sizes with 4 samples only this texture exists, and
    // it resolves straight into the display.
    if (s->msaaSamples >= 2)
        s->targetAAColorRT = NewTexture(s, TargetDescriptor(s, s->colorFormat), "targetAAColorRT");
}

void DestroyTargetSurfaceMTL(VezozDisplaySurfaceMTL* s)
{
    Release(s->targetColorRT);
    Release(s->targetAAColorRT);
    s->cvTextureCacheTexture = nullptr;
    s->cvPixelBuffer = nullptr;
    s->cvTextureCache = nullptr;
}

void CreateDepthSurfaceMTL(VezozDisplaySurfaceMTL* s)
{
    // Destroying first also serves the disabled case: both fields end null, and
    // CreateEngineBuffersMTL then takes its branch without a depth texture.
    DestroyDepthSurfaceMTL(s);
    if (s->disableDepthAndStencil)
        return;
    mtl::TextureDescriptor depth = TargetDescriptor(s, mtl::PixelFormatDepth32Float);
    // Memoryless storage is for the depth texture alone.
    if (s->memorylessDepth)
        depth.storageMode = mtl::StorageModeMemoryless;
    s->depthRB = NewTexture(s, depth, nullptr);
    s->stencilRB = NewTexture(s, TargetDescriptor(s, mtl::PixelFormatStencil8), nullptr);
}

void DestroyDepthSurfaceMTL(VezozDisplaySurfaceMTL* s)
{
    Release(s->depthRB);
    Release(s->stencilRB);
}

void CreateEngineBuffersMTL(VezozDisplaySurfaceMTL* s)
{
    Assign(s->drawableTexture, s->drawableProxy[0]);
    if (s->targetColorRT != nullptr)
    {
        mtl::Texture* colour = s->targetAAColorRT != nullptr ? s->targetAAColorRT : s->targetColorRT;
        mtl::Texture* resolve = s->targetAAColorRT != nullptr ? s->targetColorRT : nullptr;
        // The last argument is null because this surface keeps its off-screen texture all frame
        // and is not bound to the display.
        s->engineColorBuffer = IosPlayerCreateMetalDrawableSurface(s->engineColorBuffer, colour, resolve, TargetDesc(s), nullptr);
    }
    else
        PointEngineColorAtDisplay(s, s->drawableProxy[0]);
    if (s->depthRB != nullptr)
        s->engineDepthBuffer = IosPlayerSetMetalSurfaceTexture(s->engineDepthBuffer, s->depthRB, s->stencilRB, TargetDesc(s));
    else
        s->engineDepthBuffer = IosPlayerDestroyRenderSurface(s->engineDepthBuffer, false, TargetDesc(s));
    PointSystemColorAt(s, s->drawableProxy[0]);
    s->systemDepthBuffer = IosPlayerDestroyRenderSurface(s->systemDepthBuffer, false, SystemDesc(s));
}

void DestroyEngineBuffersMTL(VezozDisplaySurfaceMTL* s)
{
    DestroyEngineSurface(s->engineColorBuffer);
    DestroyEngineSurface(s->systemColorBuffer);
    DestroyEngineSurface(s->engineDepthBuffer);
    DestroyEngineSurface(s->systemDepthBuffer);
}

void StartFrameRenderingMTL(VezozDisplaySurfaceMTL* s)
{
    // A drawable left from the last frame has to go, or IosShellNextDrawable would hand it out
    // again instead of asking the layer for a new one.
    Release(s->drawable);
    Assign(s->drawableTexture, s->drawableProxy[0]);
    PointSystemColorAt(s, s->drawableTexture);
    // With an off-screen target the engine's colour surface does not refer to the drawable, so it
    // needs no pointing back.
    if (s->targetColorRT == nullptr)
        PointEngineColorAtDisplay(s, s->drawableTexture);
}

void EndFrameRenderingMTL(VezozDisplaySurfaceMTL* s)
{
    if (s->presentCommandBuffer != nullptr)
    {
        // The drawable was rendered on the frame's command buffer, which
        // must be on its way before the present is.
        if (VezozCurrentMTLCommandBuffer() != nullptr)
            ErrorString("VezozCurrentMTLCommandBuffer() == nil");
        s->presentCommandBuffer->enqueue();
        s->presentCommandBuffer->commit();
        Release(s->presentCommandBuffer);
    }
    Release(s->drawableTexture);
    Release(s->drawable);
}

mtl::Texture* IosShellNextDrawable(VezozDisplaySurfaceMTL* s)
{
    if (s == nullptr)
        return nullptr;
    // Repeated calls in one frame return the same drawable. If the layer had none, the field stays
    // null and the next call asks again.
    if (s->drawable == nullptr && s->layer != nullptr)
        Assign(s->drawable, s->layer->nextDrawable());
    if (s->drawable == nullptr)
        return nullptr;
    Assign(s->drawableTexture, s->drawable->texture());
    return s->drawableTexture;
}

void PreparePresentMTL(VezozDisplaySurfaceMTL* s)
{
    if (s->targetColorRT != nullptr)
        IosPlayerPresentDisplay(s->engineColorBuffer, s->systemColorBuffer, s->systemDepthBuffer);
    IosShellNotifyFrameResolved();
}

void PresentMTL(VezozDisplaySurfaceMTL* s)
{
    if (s->drawable == nullptr)
        return;
    // The present is only scheduled here and takes effect once the frame's buffer is committed;
    // with no current buffer nothing is scheduled.
    if (mtl::CommandBuffer* frame = VezozCurrentMTLCommandBuffer())
        frame->presentDrawable(s->drawable);
}

void PresentSecondaryMTL(VezozDisplaySurfaceMTL* s)
{
    if (s->drawable == nullptr || s->drawableCommandQueue == nullptr)
        return;
    // Assign keeps a reference because the buffer has to live until EndFrameRenderingMTL commits
    // it.
    Assign(s->presentCommandBuffer, s->drawableCommandQueue->commandBuffer());
    if (s->presentCommandBuffer != nullptr)
        s->presentCommandBuffer->presentDrawable(s->drawable);
}

void ReleaseSurfaceObjectsMTL(VezozDisplaySurfaceMTL* s)
{
    // Queues, layer and device go last, after the objects made from them. The engine's render
    // surfaces are not touched here; DestroyEngineBuffersMTL gives those up.
    Release(s->presentCommandBuffer);
    Release(s->drawable);
    Release(s->drawableTexture);
    Release(s->drawableProxy[0]);
    Release(s->drawableProxy[1]);
    DestroyTargetSurfaceMTL(s);
    DestroyDepthSurfaceMTL(s);
    Release(s->commandQueue);
    Release(s->drawableCommandQueue);
    Release(s->layer);
    Release(s->device);
}
