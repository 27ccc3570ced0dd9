/*
 * Connects the OpenGL ES device's master context operations to contexts the shell owns.
 * InstallGlesShellContextOps fills the device's table; creation then records the shell's contexts,
 * making current binds the surface's context, presenting sends a frame record to the shell, and
 * destruction forgets the recorded pointers. The state is static and shared by all these
 * functions.
 */
#include "PlatformDependent/iPhonePlayer/GlesContextGlue.h"

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    // Written at device start, before a render thread exists.
    appshell::GLContext* s_MainGLContext = nullptr;
    // Context of the main display's surface; null until the query finds one, after which
    // IosGLESMakeCurrent keeps using it until a reset or a new init.
    appshell::GLContext* s_SurfaceGLContext = nullptr;
    IosGLESDefaultFramebuffer s_DefaultFramebuffer;
    IosGLESSurfaceContextQuery s_SurfaceContextQuery = &IosShellMainDisplayContextGLES;
    // Survives IosGLESResetContexts, so frame numbers go on after a device is recreated. The first
    // presented frame is 1.
    uint32_t s_PresentedFrames = 0;

    constexpr int kLinearColorSpace = 1;
}

// Main display rendering is initialised before the query asks for that display's context. Success
// depends on the selected context alone; a missing surface context can still be picked up by
// IosGLESMakeCurrent.
bool IosGLESInitContext()
{
    s_MainGLContext = IosShellSelectedGLContext();
    IosShellInitMainDisplayRendering();
    s_SurfaceGLContext = s_SurfaceContextQuery();
    IosShellSetCurrentGLContext(s_SurfaceGLContext);
    ScreenManagerIPhone::RefreshScreenFollowingCameras();
    s_DefaultFramebuffer = IosGLESDefaultFramebuffer();
    return s_MainGLContext != nullptr;
}

bool IosGLESMakeCurrent()
{
    // The surface may still be on its way at the first question.
    if (s_SurfaceGLContext == nullptr)
        s_SurfaceGLContext = s_SurfaceContextQuery();
    if (s_SurfaceGLContext == nullptr)
        s_SurfaceGLContext = s_SurfaceContextQuery();
    IosShellSetCurrentGLContext(s_SurfaceGLContext);
    return true;
}

void IosGLESClearCurrent()
{
    IosShellSetCurrentGLContext(nullptr);
}

bool IosGLESIsValidState()
{
    return true;
}

bool IosGLESHandleInvalidState(bool* outValid)
{
    *outValid = false;
    return true;
}

void IosGLESPresent()
{
    IosGLESPresentRecord record;
    // Without a device the record keeps its initial stats, yet the frame is still counted and
    // presented.
    if (const GfxDevice* device = GetGfxDevicePtr())
        record.stats = device->GetFrameStats();
    record.presentTime = GetTimeSinceStartup();
    record.frame = ++s_PresentedFrames;
    IosShellPresent(record);
}

appshell::GLContext* IosGLESCurrentContext()
{
    return IosShellCurrentGLContext();
}

appshell::GLContext* IosGLESGetSharedContext()
{
    return s_MainGLContext;
}

bool IosGLESDefaultFramebufferIsSRGB(int activeColorSpace, bool hasSRGBReadWrite)
{
    // Both conditions are needed: colour space 1 with sRGB read and write gives true, colour space
    // 0 gives false whatever the device can do.
    return activeColorSpace == kLinearColorSpace && hasSRGBReadWrite;
}

// Refreshes the shared record on every call and returns a reference to it, so a later call or a
// release changes what an earlier caller sees.
const IosGLESDefaultFramebuffer& IosGLESGetDefaultFramebuffer()
{
    // The shell's framebuffer the device renders to as its default one (0
    // the context's own).
    const GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    s_DefaultFramebuffer.framebuffer = device != nullptr ? device->GetDefaultFramebufferName() : 0;
    s_DefaultFramebuffer.sRGB = IosGLESDefaultFramebufferIsSRGB(GetActiveColorSpace(), GetGraphicsCaps().hasSRGBReadWrite);
    return s_DefaultFramebuffer;
}

void IosGLESReleaseDefaultFramebuffer()
{
    s_DefaultFramebuffer = IosGLESDefaultFramebuffer();
}

// Returns the replaced query so that a caller can put it back; null restores the shell's own,
// which keeps the pointer callable.
IosGLESSurfaceContextQuery SetIosGLESSurfaceContextQuery(IosGLESSurfaceContextQuery query)
{
    const IosGLESSurfaceContextQuery previous = s_SurfaceContextQuery;
    s_SurfaceContextQuery = query != nullptr ? query : &IosShellMainDisplayContextGLES;
    return previous;
}

// Drops the pointers only; the contexts themselves are not destroyed here.
void IosGLESResetContexts()
{
    s_MainGLContext = nullptr;
    s_SurfaceGLContext = nullptr;
    s_DefaultFramebuffer = IosGLESDefaultFramebuffer();
}

namespace
{
    // The shell made its context with the chosen API already.
    bool CreateMasterContextFromShell(int32_t) { return IosGLESInitContext(); }
    void DestroyMasterContextOfShell()
    {
        IosGLESReleaseDefaultFramebuffer();
        IosGLESResetContexts();
    }
}

// Has to run before the device creates its master context, since that step is one of the
// operations set here.
void InstallGlesShellContextOps()
{
    GlesShellContextOps& ops = GetGlesShellContextOps();
    ops.createMasterContext = &CreateMasterContextFromShell;
    ops.makeMasterContextCurrent = &IosGLESMakeCurrent;
    ops.clearCurrentContext = &IosGLESClearCurrent;
    ops.destroyMasterContext = &DestroyMasterContextOfShell;
    ops.presentFrame = &IosGLESPresent;
    ops.contextNeedsRecreate = &IosGLESHandleInvalidState;
}
