/*
 * Decides how rendering is threaded, builds a matching device, publishes it through process-wide
 * atomics and takes it down again at quit. InitGfxDevice picks a mode and a renderer, lets the
 * renderer overrule the mode, makes the device and runs the finishing steps shared with the null
 * device. The mode is stored before the device is made, because whether a client wraps the real
 * device depends on it. Work belonging to other areas goes through a table of function slots, and
 * an empty slot is skipped or replaced by a fallback.
 */
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/DynamicVBO.h"

#include <atomic>

#include "Runtime/Utilities/PlatformSystemInfo.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/GfxDevice/GpuRecordingPool.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/NullGfxDevice.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Utilities/Word.h"

namespace
{
    // Plain words: written only at creation, at ownership hand-over (while
    // the other thread waits) and at destruction; atomics so that the render
    // thread's reads are well defined.
    std::atomic<GfxDevice*> s_Device{nullptr};
    // The same pointer as s_Device in direct mode; when a client is in front, the two differ.
    std::atomic<GfxDevice*> s_RealDevice{nullptr};
    // Holds 0 until a thread claims the real device.
    std::atomic<uint64_t> s_OwnerThread{0};
    std::atomic<int32_t> s_ThreadingMode{kGfxThreadingModeDirect};

    // A missing key reads as false, so these options have no effect unless the boot configuration
    // names them.
    bool BootFlag(const char* key)
    {
        const BootConfigData& boot = GetBootConfigData();
        return boot.HasKey(key) && ParseBootConfigBool(boot.GetValue(key), false);
    }

    int32_t ProcessorCount()
    {
        const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
        return slots.processorCount != nullptr ? slots.processorCount() : GetProcessorCount();
    }

    void Call(void (*slot)())
    {
        if (slot != nullptr)
            slot();
    }

    // The player loop takes a function without parameters, so each wrapper fixes one sync point.
    // Both can stay installed, because EndGfxJobsAtSyncPoint returns at once when the device uses
    // another point.
    void EndGfxJobsAfterScriptUpdate() { EndGfxJobsAtSyncPoint(kGfxJobsSyncAfterScriptUpdate); }
    void EndGfxJobsAfterScriptLateUpdate() { EndGfxJobsAtSyncPoint(kGfxJobsSyncAfterScriptLateUpdate); }

    void InstallPlayerLoopHooks()
    {
        SetPlayerLoopSystemCallback("PreLateUpdate/EndGraphicsJobsAfterScriptUpdate", &EndGfxJobsAfterScriptUpdate);
        SetPlayerLoopSystemCallback("PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate", &EndGfxJobsAfterScriptLateUpdate);
    }

    // What follows the device's creation: its sync point, the globals, the
    // capabilities, the graphics globals of later areas and the hooks.
    void FinishDeviceCreation(GfxDevice& device)
    {
        // Done before the device is published, so whoever reads the global finds the sync point
        // already set.
        ReadGfxJobsSyncOption(device);
        SetGfxDevice(&device);
        if (GetGfxThreadingMode() == kGfxThreadingModeDirect)
        {
            // The pointer goes in before the owner: SetRealGfxDeviceOwnerThread passes the id on
            // to the published real device, and would find none in the other order.
            SetRealGfxDevice(&device);
            SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
        }
        GraphicsCaps& caps = GetGraphicsCaps();
        // Completes the capabilities before the slots run, since the first slot announces them and
        // hasAsyncCompute decides whether a compute queue is made.
        FinishGraphicsCapsInit(caps, device.GetRenderer(), GetPhysicalMemoryMB());
        const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
        Call(slots.capsInitialized);
        Call(slots.createRenderSurfaceMap);
        if (caps.hasAsyncCompute)
            Call(slots.createAsyncComputeQueue);
        Call(slots.activateBackBuffer);
        InstallPlayerLoopHooks();
    }
}

GfxDeviceModuleSlots& GetGfxDeviceModuleSlots()
{
    // Built on the first call, so an area may fill its slots during start-up whatever the order of
    // static initialisation.
    static GfxDeviceModuleSlots s_Slots;
    return s_Slots;
}

// The counterpart of NewGfxDevice: the memory came from the labelled allocator, so the destructor
// is called by hand and the block freed under the same label. Null is accepted.
void DeleteGfxDevice(GfxDevice* device)
{
    if (device == nullptr)
        return;
    EndRenderContextOf(*device);
    device->~GfxDevice();
    FreeWithLabel(device, kMemGfxDevice);
}

GfxThreadingMode GetGfxThreadingMode()
{
    return (GfxThreadingMode)s_ThreadingMode.load(std::memory_order_acquire);
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    s_ThreadingMode.store(mode, std::memory_order_release);
}

// The first match wins, and the force keys come before the kind of run and the processor count.
// With "force-gfx-mt" set, a single-processor run still gets the threaded mode, and
// "gfx-disable-mt-rendering" is not looked at.
GfxThreadingMode ChooseGfxThreadingMode()
{
    if (BootFlag("force-gfx-direct"))
        return kGfxThreadingModeDirect;
    if (BootFlag("force-gfx-st"))
        return kGfxThreadingModeNonThreaded;
    if (BootFlag("force-gfx-mt"))
        return kGfxThreadingModeThreaded;
    if (!IsInteractiveRun())
        return kGfxThreadingModeNonThreaded;
    if (BootFlag("gfx-disable-mt-rendering"))
        return kGfxThreadingModeDirect;
    return ProcessorCount() >= 2 ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect;
}

// Renderers missing from the list below fall back to direct, whatever was asked. For the listed
// ones, native jobs survive on some and become client jobs on the rest: renderer 13 keeps mode 4,
// renderer 14 turns it into mode 3, and renderer 17 gives mode 0.
GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, int32_t renderer)
{
    if (renderer < 2 || renderer > 23)
        return kGfxThreadingModeDirect;
    switch (renderer)
    {
        case 2: case 4: case 13: case 14: case 16: case 18: case 21: case 22: case 23:
            break;
        default:
            return kGfxThreadingModeDirect;
    }
    if (mode == kGfxThreadingModeNativeJobs)
    {
        const bool keepsNativeJobs = renderer == 13 || renderer == 18 || renderer == 21 || renderer == 22 || renderer == 23;
        return keepsNativeJobs ? kGfxThreadingModeNativeJobs : kGfxThreadingModeClientJobs;
    }
    return mode;
}

int32_t RendererForRenderingApi(int32_t renderingApi)
{
    switch (renderingApi)
    {
        case 2: return kGfxRendererOpenGLES20;
        case 3: return kGfxRendererOpenGLES3x;
        case 4: return kGfxRendererMetal;
        default: return kGfxRendererNull;
    }
}

GfxDevice* CreateGfxDeviceForRenderer(int32_t renderer, uint32_t flags)
{
    const GfxThreadingMode chosen = GetGfxThreadingMode();
    // Must precede the call below, which reads the mode to choose between the bare device and a
    // client over it.
    SetGfxThreadingMode(AdjustGfxThreadingModeForRenderer(chosen, renderer));
    GfxDevice* device = MakeGfxDeviceClient(renderer, flags);
    if (device == nullptr)
        SetGfxThreadingMode(chosen);
    return device;
}

GfxDevice* CreateRealGfxDevice(int32_t renderer)
{
    // The creating thread becomes the owner, and the id is in place before the device's
    // constructor runs.
    SetRealGfxDeviceOwnerThread(GetCurrentGfxThreadId());
    const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    if (renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x || renderer == 17)
        return slots.createGLESDevice != nullptr ? slots.createGLESDevice((GfxDeviceRenderer)renderer) : nullptr;
    if (renderer == kGfxRendererMetal)
        return slots.createMetalDevice != nullptr ? slots.createMetalDevice() : nullptr;
    return nullptr;
}

void ReadGfxJobsSyncOption(GfxDevice& device)
{
    // The default goes in first, so a missing key or an unknown name leaves it standing.
    device.SetJobSyncPoint(device.GetDefaultJobSyncPoint());
    const char* text = GetBootConfigData().GetValue("gfx-jobs-sync");
    if (text == nullptr)
        return;
    // The position in this list is the stored value, so the order must follow GfxJobsSyncPoint.
    // Case is ignored: "After-Script-Update" gives 1.
    static const char* const kNames[] = {"end-of-frame", "after-script-update", "after-script-late-update", "wait-for-present"};
    for (int32_t point = 0; point < 4; ++point)
    {
        if (StrICmp(text, kNames[point]) == 0)
        {
            device.SetJobSyncPoint(point);
            return;
        }
    }
}

void EndGfxJobsAtSyncPoint(GfxJobsSyncPoint point)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr || device->GetJobSyncPoint() != point)
        return;
    // The geometry jobs are ended before the compute queue is drained.
    device->EndGeometryJobFrame();
    Call(GetGfxDeviceModuleSlots().drainAsyncComputeQueue);
}

void EndGfxJobsNow()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->EndGeometryJobFrame();
}

// Requires a created device, since the pointer is dereferenced unchecked. Where there may be none,
// use GetGfxDevicePtr.
GfxDevice& GetGfxDevice()
{
    return *s_Device.load(std::memory_order_acquire);
}

GfxDevice* GetGfxDevicePtr()
{
    return s_Device.load(std::memory_order_acquire);
}

bool IsGfxDeviceCreated()
{
    return GetGfxDevicePtr() != nullptr;
}

// Hands back the previous pointer, so a caller can swap a device in and restore the old one.
GfxDevice* SetGfxDevice(GfxDevice* device)
{
    return s_Device.exchange(device, std::memory_order_acq_rel);
}

GfxDevice* GetRealGfxDevicePtr()
{
    return s_RealDevice.load(std::memory_order_acquire);
}

// True for a client in modes 2, 3 and 4. The real device itself gives false even in those modes,
// because its calls run at once.
bool FeedsRenderThread(const GfxDevice& device)
{
    const GfxThreadingMode mode = GetGfxThreadingMode();
    return &device != GetRealGfxDevicePtr() && mode != kGfxThreadingModeDirect && mode != kGfxThreadingModeNonThreaded &&
           mode != kGfxThreadingModeDirectJobs;
}

void SetRealGfxDevice(GfxDevice* device)
{
    s_RealDevice.store(device, std::memory_order_release);
}

uint64_t GetCurrentGfxThreadId()
{
    return (uint64_t)CurrentThread::GetID();
}

// Updates both the global id and the device's own copy, so that the two agree after a hand-over.
void SetRealGfxDeviceOwnerThread(uint64_t threadId)
{
    s_OwnerThread.store(threadId, std::memory_order_release);
    if (GfxDevice* real = GetRealGfxDevicePtr())
        real->SetOwnerThread(threadId);
}

bool IsRealGfxDeviceOwnerThread()
{
    return s_OwnerThread.load(std::memory_order_acquire) == GetCurrentGfxThreadId();
}

GfxDevice* InitGfxDevice()
{
    // A repeated call returns the existing device without running the callbacks or slots again.
    if (GfxDevice* existing = GetGfxDevicePtr())
        return existing;
    GetGlobalCallbacks().Get<kGlobalCallbackInitializingGfxDevice>().Invoke();
    const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    if (HasCommandLineArgument("nographics"))
    {
        // No rendering API is chosen: the null device, direct, no client.
        SetGfxThreadingMode(kGfxThreadingModeDirect);
        Call(slots.deviceInitStarting);
        NullGfxDevice* device = CreateNullGfxDevice();
        FinishDeviceCreation(*device);
        return device;
    }
    SetGfxThreadingMode(ChooseGfxThreadingMode());
    Call(slots.deviceInitStarting);
    const int32_t renderer = RendererForRenderingApi(slots.renderingApi != nullptr ? slots.renderingApi() : 0);
    GfxDevice* device = CreateGfxDeviceForRenderer(renderer, 0);
    // Nothing has been published yet, so a later call starts over from the beginning.
    if (device == nullptr)
        return nullptr;
    FinishDeviceCreation(*device);
    return device;
}

void DestroyGfxDevice()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // What was made for the device goes before the device's own resources.
    EndRenderContextOf(*device);
    const GfxDeviceModuleSlots& slots = GetGfxDeviceModuleSlots();
    Call(slots.releaseMeshResources);
    // The per-thread dynamic buffers go while the device can still delete them.
    ReleaseAllDynamicGeometry(*device);
    // Compared before the device is destroyed. With a client in front, the real device's pointer
    // is left for DestroyRealGfxDevice to clear.
    const bool direct = GetRealGfxDevicePtr() == device;
    if (device->GetRenderer() == kGfxRendererNull)
        DestroyNullGfxDevice(device);
    else
        DeleteGfxDevice(device);
    // Cleared after destruction, so code that runs during the teardown can still reach the device
    // through the global.
    SetGfxDevice(nullptr);
    if (direct)
        SetRealGfxDevice(nullptr);
    ResetGraphicsCapsStrings(GetGraphicsCaps());
    Call(slots.clearTextureIdMap);
    Call(slots.destroyRenderSurfaceMap);
    Call(slots.destroyAsyncComputeQueue);
    // After the device: no render thread releases entries any more.
    DestroyGpuRecordingPool();
}

void DestroyRealGfxDevice()
{
    GfxDevice* real = GetRealGfxDevicePtr();
    // Unpublished before it is destroyed, so later readers get null instead of a dying device. If
    // there was none, DeleteGfxDevice returns at once.
    SetRealGfxDevice(nullptr);
    DeleteGfxDevice(real);
}
