/*
 * Keeps the engine in step with the shell's screens and GL objects. One static table holds the
 * connected displays: the shell's list is merged into it, sizes are fetched from the shell on
 * first request, and the scripts' display list is built from it entry by entry. Recreated back
 * buffers go to the real Metal device or to the OpenGL ES default framebuffer, with thread
 * ownership taken where needed. GL binds made for the shell go through the current call layer when
 * there is one, so that its cached state stays true.
 */
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"

#include "Platform/AppShell/GLLibrary.h"

#include <algorithm>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "Platform/AppShell/GLContext.h"
#include "Platform/ManagedRuntime/Array.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
    struct DisplayTable
    {
        // Entries in use, counting emptied ones in between. An update can raise it but not lower
        // it; only ResetDisplayTable brings it back to 0.
        uint32_t count = 0;
        DisplayRecord records[kMaxDisplayRecords];
        // Runs parallel to records: false means the width and height there are stale and
        // GetDisplaySurface must ask the shell again.
        bool sizeKnown[kMaxDisplayRecords] = {};
    };
    DisplayTable s_Displays;

    // Gives the first matching index or -1. A null connection would match an emptied entry, so
    // callers have to rule null out themselves.
    int FindConnection(const appshell::Screen* connection)
    {
        for (uint32_t i = 0; i < s_Displays.count; ++i)
            if (s_Displays.records[i].connection == connection)
                return (int)i;
        return -1;
    }

    // Uses the native context's address as the handle; a missing context or one without a native
    // object gives the invalid handle.
    GLContextHandle HandleOf(appshell::GLContext* context)
    {
        void* native = context != nullptr ? context->GetNativeContext() : nullptr;
        return native != nullptr ? (GLContextHandle)(uintptr_t)native : kInvalidGLContextHandle;
    }

    // Does nothing when the scripting classes lack the method; null handles mean a call without
    // arguments.
    void InvokeDisplayMethod(ScriptingMethodPtr method, const ScriptingArrayPtr* handles)
    {
        if (method == nullptr)
            return;
        ScriptingInvocation invocation(method);
        if (handles != nullptr)
            invocation.AddArray(*handles);
        // An escaping exception is logged.
        invocation.Invoke(nullptr);
    }
}

// Keeps the order of the renderers, so {16, 8} with max 2 writes {4, 2} and returns 2. Here max
// limits the entries read as well as those written: n cannot pass i, which keeps writes inside
// apis.
int IosPlayerMapRenderingApis(const int32_t* renderers, int count, int max, int* apis)
{
    int n = 0;
    for (int i = 0; i < count && i < max; ++i)
    {
        switch (renderers[i])
        {
            case 16: apis[n++] = kIosApiMetal; break;
            case 11: apis[n++] = kIosApiOpenGLES3; break;
            case 8: apis[n++] = kIosApiOpenGLES2; break;
            default: break;
        }
    }
    // The fallback also needs room: with max 0 nothing is written and the result is 0.
    if (n == 0 && max > 0)
    {
        apis[0] = kIosApiOpenGLES2;
        n = 1;
    }
    return n;
}

int IosPlayerGetRenderingApis(int max, int* apis)
{
    // Without loaded settings an empty list is mapped, which ends in the OpenGL ES 2 fallback.
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    if (settings == nullptr)
        return IosPlayerMapRenderingApis(nullptr, 0, max, apis);
    return IosPlayerMapRenderingApis(settings->m_GraphicsAPIs.data(), (int)settings->m_GraphicsAPIs.size(), max, apis);
}

int IosPlayerGetRenderingApi()
{
    return VezozSelectedRenderingAPI();
}

void IosPlayerFinishRendering()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->Finish();
}

void IosPlayerOrientationChanged()
{
    // Work queued for the old orientation ends before the interface turns.
    IosPlayerFinishRendering();
}

// Hands a new colour and depth pair to the device first, then updates the screen's rendering size
// from the colour surface, and makes the pair the active target last. A null colour surface leaves
// the recorded size as it was.
void IosPlayerRecreateRenderingSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    GfxDevice* device = GetGfxDevicePtr();
    // Ownership is taken only when a device exists and this thread does not already own the real
    // one. The same flag decides the release at the end, so an owner that was there before the
    // call keeps its ownership.
    const bool takeOwnership = device != nullptr && !IsRealGfxDeviceOwnerThread();
    if (takeOwnership)
        device->AcquireThreadOwnership();
    // Metal is handed the pair; the OpenGL ES device makes the pair's
    // framebuffer (the shell's, when registered) its default one. The pair
    // are the real device's own surfaces, not a threaded client's records:
    // they go to the real device.
    if (device != nullptr && IosPlayerGetRenderingApi() == kIosApiMetal)
    {
        if (GfxDevice* real = GetRealGfxDevicePtr())
            real->SetBackBufferColorDepthSurface(color, depth);
    }
    else
        IosPlayerGlesSetDefaultFramebuffer(color, depth);
    if (color != nullptr)
    {
        int32_t width = 0, height = 0;
        IosPlayerRenderSurfaceSize(color, &width, &height);
        ScreenManagerIPhone::SetRenderingSize(width, height);
    }
    IosPlayerSetRenderTarget(color, depth);
    if (takeOwnership)
        device->ReleaseThreadOwnership();
}

// Merges the shell's list into the table without moving displays that stay, so their indices
// remain valid. With A, B, C in the table and a new list of A, C, D, B's entry is emptied and D
// takes index 1, giving A, D, C. Vanished displays must be emptied first, or a full table would
// have no place for new ones.
void IosPlayerUpdateDisplayList(appshell::Screen* const* connections, int count)
{
    // A negative count would put the end of the searched range before its start; as 0 it empties
    // the whole table.
    count = std::max(count, 0);
    for (uint32_t i = 0; i < s_Displays.count; ++i)
    {
        DisplayRecord& record = s_Displays.records[i];
        if (record.connection != nullptr && std::find(connections, connections + count, record.connection) == connections + count)
            record.connection = nullptr;
    }
    for (int c = 0; c < count; ++c)
    {
        appshell::Screen* connection = connections[c];
        // Skips null and known connections, which also keeps a screen listed twice from getting
        // two entries.
        if (connection == nullptr || FindConnection(connection) >= 0)
            continue;
        // The lowest emptied entry is reused before the table grows.
        int slot = -1;
        for (uint32_t i = 0; i < s_Displays.count && slot < 0; ++i)
            if (s_Displays.records[i].connection == nullptr)
                slot = (int)i;
        if (slot < 0 && s_Displays.count < (uint32_t)kMaxDisplayRecords)
            slot = (int)s_Displays.count++;
        // A ninth display is not tracked.
        if (slot >= 0)
            s_Displays.records[slot] = DisplayRecord{connection, 0, 0};
    }
    // Displays that stayed may have changed size too, so every size is fetched anew on its next
    // request.
    for (uint32_t i = 0; i < s_Displays.count; ++i)
        s_Displays.sizeKnown[i] = false;
    MarkDisplayListChanged();
}

void IosPlayerDisplaySurfaceChanged(const appshell::Screen* connection)
{
    const int index = FindConnection(connection);
    // The null test matters because FindConnection would match null to an emptied entry.
    if (connection != nullptr && index >= 0)
        s_Displays.sizeKnown[index] = false;
}

DisplayRecord* GetDisplaySurface(int index)
{
    if (index < 0 || (uint32_t)index >= s_Displays.count)
        return nullptr;
    DisplayRecord& record = s_Displays.records[index];
    if (record.connection == nullptr)
        return nullptr;
    if (!s_Displays.sizeKnown[index])
    {
        // Marked before the shell is asked: should the call itself lead to
        // IosPlayerDisplaySurfaceChanged, the cleared flag survives and the next request fetches
        // again.
        s_Displays.sizeKnown[index] = true;
        IosShellDisplayRenderingSize(record.connection, &record.renderingWidth, &record.renderingHeight);
    }
    return &record;
}

uint32_t GetDisplayRecordCount()
{
    return s_Displays.count;
}

appshell::Screen* GetDisplayConnection(int index)
{
    return index >= 0 && (uint32_t)index < s_Displays.count ? s_Displays.records[index].connection : nullptr;
}

bool IosPlayerIsMainDisplay(int index)
{
    return index == 0;
}

int IosPlayerRelativeMouseAt(float, float, int32_t* display, int32_t* relativeX, int32_t* relativeY)
{
    *display = 0;
    *relativeX = 0;
    *relativeY = 0;
    return 0;
}

// Builds an array of native pointers with one element per table entry. Emptied entries go in as
// null, so a script's position in the array equals the table index.
void IosPlayerUpdateDisplaysInScripts()
{
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (classes.display_RecreateDisplayList == nullptr)
        return;
    ScriptingArrayPtr handles = ScriptingArrayNew(mrt::TypeOf<void*>::Get(), (int32_t)sizeof(void*), (int32_t)s_Displays.count);
    if (handles == nullptr)
        return;
    for (uint32_t i = 0; i < s_Displays.count; ++i)
        *static_cast<void**>(ScriptingArrayElementPtr(handles.Get(), (int32_t)i, (int32_t)sizeof(void*))) =
            s_Displays.records[i].connection;
    InvokeDisplayMethod(classes.display_RecreateDisplayList, &handles);
}

// The list is rebuilt before the event fires, so handlers of the event already see the new
// displays.
void IosPlayerDisplayListChanged()
{
    IosPlayerUpdateDisplaysInScripts();
    InvokeDisplayMethod(GetCoreScriptingClasses().display_FireDisplaysUpdated, nullptr);
}

void ResetDisplayTable()
{
    s_Displays = DisplayTable();
}

void IosPlayerFatalCheckFailed(const char* condition, const char* function, const char* file, int line)
{
    ReportLogMessage(condition, kLogModeError, line);
    PrintConsole("Assertion failed in %s (%s:%d)\n", function, file, line);
    ExitPlayerProcess(1);
}

// Registered surface calls take precedence, then the current call layer, then plain GL. Any target
// other than 1 is treated as the combined one.
void IosPlayerGlesBindFramebufferTarget(int target, uint32_t framebuffer)
{
    if (const IosPlayerSurfaceCalls* calls = GetIosPlayerSurfaceCalls(); calls != nullptr && calls->bindFramebufferTarget != nullptr)
        return calls->bindFramebufferTarget(target, framebuffer);
    const int index = target == 1 ? 1 : 0;
    if (CallLayerGLES* layer = GetCurrentCallLayer())
    {
        // Framebuffer names belong to one context, so the name is paired with the handle of the
        // context current in the layer.
        const GLContextObject object{framebuffer, layer->GetCurrentContextHandle()};
        if (index == 1)
            layer->BindFramebuffer(1, object);
        else
            layer->BindFramebufferBoth(object);
        return;
    }
    // Without the OpenGL ES device there is no cache to keep.
    appshell::Gl().BindFramebuffer(index == 1 ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER, framebuffer);
}

void IosPlayerGlesSetCurrentContext(appshell::GLContext* context)
{
    if (const IosPlayerSurfaceCalls* calls = GetIosPlayerSurfaceCalls(); calls != nullptr && calls->setCurrentContext != nullptr)
        return calls->setCurrentContext(context);
    const GLContextHandle handle = HandleOf(context);
    // The device keeps its framebuffers and state per context: its record of
    // the context becomes the current one.
    GfxDeviceGLES* device = GetCurrentGfxDeviceGLES();
    // The device switches its own record only for a valid handle and only when the current layer
    // is its own. Otherwise, as when the context is null, just the layer's current handle is
    // updated.
    if (device != nullptr && handle != kInvalidGLContextHandle && GetCurrentCallLayer() == &device->GetCallLayer())
        device->SetActiveContext(handle);
    else if (CallLayerGLES* layer = GetCurrentCallLayer())
        layer->SetCurrentContextHandle(handle);
}

// GL may give a deleted texture's name to a new one. A binding still cached under that name could
// make a needed bind look redundant, so the layer forgets it on every unit.
void IosPlayerGlesUnbindTexture(uint32_t texture)
{
    if (CallLayerGLES* layer = GetCurrentCallLayer())
        layer->UnbindTextureEverywhere(texture);
}
