/*
 * Connects the shell's display handling to the active graphics device: it creates, resets and
 * destroys display surfaces, sets them as targets, presents them and answers questions about
 * display settings. Many calls first look for a replacement in an installable call table and
 * otherwise go to the Metal or OpenGL ES device. Without a matching device the surface makers hand
 * back the surface they were given, so the caller's pointer stays valid to store. Presenting also
 * publishes the size and texel steps of the screen's back buffer texture, which stay readable
 * until the next present.
 */
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"

#include "Platform/AppShell/GLLibrary.h"

#include <algorithm>
#include <vector>

#include "Platform/AppShell/GLContext.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/DisplaySurfaceRules.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDeviceResources.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalDisplaySurfaces.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlesExtensions.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/ColorGamut.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    // Borrowed, not owned: an installed table has to outlive its use here. Null means that no call
    // is replaced.
    const IosPlayerSurfaceCalls* s_Calls = nullptr;
    ScreenBackBufferTexture s_BackBufferTexture;

    // Picks one function pointer from the table by its member. It gives null both without a table
    // and for an empty slot, so a table may replace a few calls and leave the others to the real
    // device.
    template <typename F>
    F Override(F IosPlayerSurfaceCalls::*slot)
    {
        return s_Calls != nullptr ? s_Calls->*slot : nullptr;
    }
}

void SetIosPlayerSurfaceCalls(const IosPlayerSurfaceCalls* calls)
{
    s_Calls = calls;
}

const IosPlayerSurfaceCalls* GetIosPlayerSurfaceCalls()
{
    return s_Calls;
}

// Goes to the OpenGL ES device only; Metal surfaces are made by the calls that take mtl textures.
RenderSurfaceBase* IosPlayerCreateColorSurface(RenderSurfaceBase* existing, bool isColor, uint32_t texture,
                                               uint32_t renderbuffer, uint32_t format, const DisplaySurfaceDesc& desc)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::createColorSurface))
        return call(existing, isColor, texture, renderbuffer, format, desc);
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return existing;
    return device->CreateDisplayRenderSurface(existing, isColor, texture, renderbuffer, format, desc.width, desc.height,
                                              desc.samples);
}

// Resets the surface and returns it rather than freeing it, so callers keep the result;
// IosPlayerDestroyRenderSurfaceId is the call that ends a surface. The sample count reaches only
// the Metal path.
RenderSurfaceBase* IosPlayerDestroyRenderSurface(RenderSurfaceBase* surface, bool isColor, const DisplaySurfaceDesc& desc)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::destroyRenderSurface))
        return call(surface, isColor, desc);
    if (GfxDeviceMetal* metal = GetMetalDevice())
        return ResetMetalDisplaySurface(*metal, surface, isColor, desc.width, desc.height, desc.samples);
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr)
        return surface;
    return device->ResetDisplayRenderSurface(surface, isColor, desc.width, desc.height);
}

void IosPlayerDestroyRenderSurfaceId(RenderSurfaceBase* surface)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::destroyRenderSurfaceId))
        return call(surface);
    // Metal is asked first, and its branch returns, so a surface is never handed to both devices.
    if (GfxDeviceMetal* metal = GetMetalDevice())
        return DestroyMetalDisplaySurface(*metal, surface);
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        device->DestroyDisplayRenderSurface(surface);
}

void IosPlayerGlesRegisterFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::registerFramebuffer))
        return call(color, depth, framebuffer);
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        device->RegisterSurfaceFramebuffer(color, depth, framebuffer);
}

void IosPlayerGlesSetDefaultFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::setDefaultFramebuffer))
        return call(color, depth);
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        device->SetDefaultFramebufferSurfaces(color, depth);
}

void IosPlayerRenderSurfaceSize(const RenderSurfaceBase* surface, int32_t* width, int32_t* height)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::renderSurfaceSize))
        return call(surface, width, height);
    // A null surface leaves both outputs untouched, so the caller sets them beforehand. Otherwise
    // both pointers must be valid.
    if (surface == nullptr)
        return;
    *width = surface->width;
    *height = surface->height;
}

void IosPlayerSetRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::setRenderTarget))
        return call(color, depth);
    RenderTargetSetup setup = MakeDisplayTargetSetup(color, depth);
    // The memoryless actions change the setup, so they have to be applied before the device
    // receives it.
    IosPlayerApplyMemorylessActions(setup);
    if (GfxDevice* device = GetRealGfxDevicePtr())
        device->SetRenderTargets(&setup);
}

void IosPlayerPresentDisplay(RenderSurfaceBase* rendered, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::presentDisplay))
        return call(rendered, color, depth);
    if (GfxDeviceMetal* metal = GetMetalDevice())
    {
        // Nothing rendered means nothing to present, and the values published earlier stay as they
        // are.
        if (rendered == nullptr)
            return;
        // An id of 0 marks one not allocated yet. Later presents reuse the first id, so whoever
        // holds it keeps naming the same screen texture.
        if (s_BackBufferTexture.textureID == 0)
            s_BackBufferTexture.textureID = GetTextureIDPool().Allocate().m_ID;
        // Metal textures run top-down: the texel height steps up.
        const uint16_t width = rendered->width, height = rendered->height;
        s_BackBufferTexture.width = width;
        s_BackBufferTexture.height = height;
        // The zero checks avoid a division by zero for an empty surface. A 64 by 32 surface
        // publishes steps of 1/64 and -1/32.
        s_BackBufferTexture.texelWidth = width != 0 ? 1.0f / width : 0.0f;
        s_BackBufferTexture.texelHeight = height != 0 ? -1.0f / height : 0.0f;
        PresentMetalDisplaySurfaces(*metal, rendered, color, depth, TextureID(s_BackBufferTexture.textureID));
        return;
    }
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    if (device == nullptr || rendered == nullptr)
        return;
    // The screen's texture id is made once and kept for the run.
    if (s_BackBufferTexture.textureID == 0)
        s_BackBufferTexture.textureID = GetTextureIDPool().Allocate().m_ID;
    // Here the device supplies the size and texel steps itself, instead of their being derived
    // from the rendered surface as on Metal.
    const BackBufferTextureGLES published = device->PresentDisplaySurfaces(rendered, color, depth, s_BackBufferTexture.textureID);
    s_BackBufferTexture.width = published.width;
    s_BackBufferTexture.height = published.height;
    s_BackBufferTexture.texelWidth = published.texelWidth;
    s_BackBufferTexture.texelHeight = published.texelHeight;
}

// Has no slot in the call table, like the two Metal calls below: without a Metal device the given
// surface comes back unchanged, possibly null.
RenderSurfaceBase* IosPlayerCreateSurfaceFromTextureMTL(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                                        const DisplaySurfaceDesc& desc)
{
    GfxDeviceMetal* metal = GetMetalDevice();
    if (metal == nullptr)
        return surface;
    return FillMetalDisplaySurface(*metal, surface, isColor, texture, desc.width, desc.height, desc.samples);
}

RenderSurfaceBase* IosPlayerCreateMetalDrawableSurface(RenderSurfaceBase* surface, mtl::Texture* texture,
                                                       mtl::Texture* resolveTexture, const DisplaySurfaceDesc& desc,
                                                       void* displaySurface)
{
    GfxDeviceMetal* metal = GetMetalDevice();
    if (metal == nullptr)
        return surface;
    RenderSurfaceBase* filled = FillMetalDisplaySurface(*metal, surface, true, texture, desc.width, desc.height, desc.samples);
    // The extras have to follow the fill, since they are attached to the surface it returns, which
    // may be a new one when null was passed in.
    SetMetalDisplaySurfaceExtras(*metal, filled, resolveTexture, displaySurface);
    return filled;
}

RenderSurfaceBase* IosPlayerSetMetalSurfaceTexture(RenderSurfaceBase* surface, mtl::Texture* depthTexture,
                                                   mtl::Texture* stencilTexture, const DisplaySurfaceDesc& desc)
{
    GfxDeviceMetal* metal = GetMetalDevice();
    if (metal == nullptr)
        return surface;
    RenderSurfaceBase* filled = FillMetalDisplaySurface(*metal, surface, false, depthTexture, desc.width, desc.height, desc.samples);
    // The same extras call carries the stencil texture here in the place where a colour surface
    // has its resolve texture. Depth has no display handle, hence the null.
    SetMetalDisplaySurfaceExtras(*metal, filled, stencilTexture, nullptr);
    return filled;
}

const ScreenBackBufferTexture& IosPlayerGetScreenBackBufferTexture()
{
    return s_BackBufferTexture;
}

// Tells the shell whether a screenshot is waiting, without taking it.
bool IosPlayerBeforePresent()
{
    if (auto call = Override(&IosPlayerSurfaceCalls::beforePresent))
        return call();
    ICaptureScreenshot* capture = GetCaptureScreenshotInterface();
    return capture != nullptr && capture->IsCapturePending();
}

void IosPlayerAfterPresent()
{
    if (auto call = Override(&IosPlayerSurfaceCalls::afterPresent))
        return call();
    // Looks the capture up again instead of relying on the earlier answer, so the call does
    // nothing when no screenshot is pending.
    ICaptureScreenshot* capture = GetCaptureScreenshotInterface();
    if (capture != nullptr && capture->IsCapturePending())
        capture->Capture();
}

// Takes cameras off a display that is going away, so that none keeps rendering into its surfaces.
void IosPlayerScreenDisconnected(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::screenDisconnected))
        return call(color, depth);
    // Pending GL work of the display ends before its objects go.
    if (GetCurrentGfxDeviceGLES() != nullptr)
        GetCurrentGfxDeviceGLES()->Finish();
    RenderManager* manager = GetRenderManagerPtr();
    // With neither surface given, no camera could match, so the search is skipped.
    if (manager == nullptr || (color == nullptr && depth == nullptr))
        return;
    std::vector<Camera*> cameras((size_t)manager->GetAllCamerasCount());
    // The loop trusts the returned count, not the size of the vector, and still skips null
    // entries.
    const int32_t count = manager->GetAllCameras(cameras.data(), (int32_t)cameras.size());
    for (int32_t i = 0; i < count; ++i)
    {
        Camera* camera = cameras[(size_t)i];
        if (camera == nullptr)
            continue;
        // One match is enough, in a colour slot or in depth. The null checks on color and depth
        // keep a camera with an empty slot from matching a surface that was not given.
        bool rendersThere = false;
        for (int32_t c = 0; c < camera->GetColorSurfaceCount() && c < kMaxCameraColorTargets; ++c)
            rendersThere = rendersThere || (color != nullptr && camera->GetColorSurface(c) == (CameraRenderSurface)color);
        rendersThere = rendersThere || (depth != nullptr && camera->GetDepthSurface() == (CameraRenderSurface)depth);
        if (rendersThere)
            camera->SetTargetTexture(0);
    }
}

bool IosPlayerGlesHasExtension(const char* name)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::hasExtension))
        return call(name);
    // The command line switch turns extensions off for the device and for the bare context alike,
    // but an installed replacement has already answered before it is looked at.
    if (name == nullptr || HasCommandLineArgument("no-extensions"))
        return false;
    if (GfxDeviceGLES* device = GetCurrentGfxDeviceGLES())
        return GlesHasExtension(device->GetCallLayer(), name);
    // Before a device exists, the answer comes from whichever GL context is current.
    return IosPlayerCurrentContextHasExtension(name);
}

bool IosPlayerCurrentContextHasExtension(const char* name)
{
    // The extension string can only be read with a current context, so without one the answer is
    // false.
    if (name == nullptr || appshell::GLContext::GetCurrent() == nullptr)
        return false;
    GLExtensionList extensions;
    SplitGLExtensionString((const char*)appshell::Gl().GetString(GL_EXTENSIONS), extensions);
    // Compares whole names, so an extension whose name merely begins with the one asked for does
    // not count.
    return std::find(extensions.begin(), extensions.end(), std::string_view(name)) != extensions.end();
}

int32_t IosPlayerGetAntiAliasing(int32_t defaultValue)
{
    if (auto call = Override(&IosPlayerSurfaceCalls::getAntiAliasing))
        return call(defaultValue);
    // The settings may be null here; the caller's default goes along with them.
    return IosPlayerAntiAliasingFromQuality(GetQualitySettingsOrNull(), defaultValue);
}

bool IosPlayerDisableDepthAndStencil()
{
    // Until the player settings are loaded the answer is false, so the depth and stencil buffers
    // stay on. The framebuffer-only question below follows the same pattern.
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    return settings != nullptr && settings->disableDepthAndStencilBuffers;
}

bool IosPlayerIsLinearColorSpace()
{
    return GetActiveColorSpace() == 1;
}

bool IosPlayerMetalFramebufferOnly()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    return settings != nullptr && settings->metalFramebufferOnly;
}

bool IosPlayerUseMemorylessDisplayBuffer()
{
    // Memoryless render surfaces are a Metal capability; neither the OpenGL
    // ES device nor the Metal stand-in offers them.
    return false;
}

bool IosPlayerUseWideColor()
{
    // The window's screen reports the sRGB gamut.
    return false;
}

bool IosPlayerIsAcceptedColorGamut(int32_t gamut)
{
    // Display P3 depends on IosPlayerUseWideColor, which returns false, so at present sRGB is the
    // only gamut accepted.
    return gamut == kColorGamutSRGB || (gamut == kColorGamutDisplayP3 && IosPlayerUseWideColor());
}

bool IosPlayerIsWideColorGamutActive()
{
    // Reads the gamut that is active now and does not consult IosPlayerUseWideColor.
    return GetActiveColorGamut() == kColorGamutDisplayP3;
}
