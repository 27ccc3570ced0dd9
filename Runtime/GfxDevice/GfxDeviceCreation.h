#pragma once

// Creating the one device of the process: the threading mode, the renderer,
// the device globals, the geometry-job sync point and destruction at quit.
// Main thread, except the device and owner-thread reads, which the render
// thread makes too.

#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"

enum GfxThreadingMode : int32_t
{
    // The real device on the main thread, no client.
    kGfxThreadingModeDirect = 0,
    // A client that records and replays on the calling thread.
    kGfxThreadingModeNonThreaded = 1,
    // A client feeding the render thread.
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeClientJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    // No client, but the caches take their concurrent form.
    kGfxThreadingModeDirectJobs = 5,
};

// Where in the frame the device's outstanding geometry jobs are ended.
enum GfxJobsSyncPoint : int32_t
{
    kGfxJobsSyncEndOfFrame = 0,
    kGfxJobsSyncAfterScriptUpdate = 1,
    kGfxJobsSyncAfterScriptLateUpdate = 2,
    kGfxJobsSyncWaitForPresent = 3,
};

// What device creation reaches in areas that arrive later. Each is filled by
// its area at start-up and may stay empty: device creation then does without.
struct GfxDeviceModuleSlots
{
    // The real devices; each returns a device allocated with NewGfxDevice, or
    // null when it cannot be made.
    GfxDevice* (*createGLESDevice)(GfxDeviceRenderer renderer) = nullptr;
    GfxDevice* (*createMetalDevice)() = nullptr;
    // The shell's rendering API: 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal.
    int32_t (*renderingApi)() = nullptr;
    // Processors the player may use; empty: the system's answer.
    int32_t (*processorCount)() = nullptr;
    // The start of device creation (statistics note the time).
    void (*deviceInitStarting)() = nullptr;
    // The capabilities are complete.
    void (*capsInitialized)() = nullptr;
    // The map from render surfaces to their render textures.
    void (*createRenderSurfaceMap)() = nullptr;
    void (*destroyRenderSurfaceMap)() = nullptr;
    // The asynchronous compute queue, made when the capabilities offer it.
    void (*createAsyncComputeQueue)() = nullptr;
    void (*destroyAsyncComputeQueue)() = nullptr;
    void (*drainAsyncComputeQueue)() = nullptr;
    // Makes the back buffer the active render target.
    void (*activateBackBuffer)() = nullptr;
    // The GPU resources meshes own and the dynamic vertex buffer.
    void (*releaseMeshResources)() = nullptr;
    // The texture id map's pages.
    void (*clearTextureIdMap)() = nullptr;
    // What the resource code reaches: every texture released from and
    // uploaded to the GPU again, every render texture's surfaces made again,
    // the byte size of one mip of a texture format, a global shader texture
    // by property name, and the active quality level's vertical-sync count.
    void (*reloadAllTextures)() = nullptr;
    void (*recreateAllRenderTextures)() = nullptr;
    uint32_t (*computeTextureSize)(int32_t width, int32_t height, int32_t format) = nullptr;
    void (*setGlobalShaderTexture)(const char* name, TextureID texture) = nullptr;
    int32_t (*activeVSyncCount)() = nullptr;
    // The number of a shader keyword, made when it has none; -1 for none.
    int32_t (*shaderKeywordIndex)(const char* name) = nullptr;
    // The render-buffer manager's temporary buffers, by size, target bits and
    // stride, and their return: temporary geometry buffers come from there.
    GfxBuffer* (*getTempBuffer)(uint64_t size, uint32_t usageFlags, uint32_t stride) = nullptr;
    void (*releaseTempBuffer)(GfxBuffer* buffer) = nullptr;
    // The asynchronous upload manager's work, done by the device on its own
    // thread: the uploads of one time slice, and every upload until one
    // request is done. Installed with the manager.
    void (*processAsyncUploads)(GfxDevice& device, int32_t timeSliceMs, const AsyncUploadSettings& settings) = nullptr;
    void (*waitForAsyncUpload)(GfxDevice& device, const AsyncUploadHandle& request, const AsyncUploadSettings& settings) = nullptr;
};
GfxDeviceModuleSlots& GetGfxDeviceModuleSlots();

// Devices live under the device's memory label; destruction frees them so.
template<typename T, typename... A>
T* NewGfxDevice(A&&... arguments)
{
    void* memory = AllocateWithLabel(sizeof(T), kMemGfxDevice, alignof(T));
    return new (memory) T(std::forward<A>(arguments)...);
}
void DeleteGfxDevice(GfxDevice* device);

GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);

// The boot keys, the kind of run and the processor count.
GfxThreadingMode ChooseGfxThreadingMode();
// Only Metal keeps a client on this platform.
GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, int32_t renderer);

// The shell's rendering API as a renderer id; 4 (no device) when unknown.
int32_t RendererForRenderingApi(int32_t renderingApi);

// Sets the adjusted mode and makes the device; on failure the mode goes back.
GfxDevice* CreateGfxDeviceForRenderer(int32_t renderer, uint32_t flags);
// Modes 0 and 5: the real device itself; the other modes: the threaded
// device client over it (threaded/GfxDeviceClient.cpp).
GfxDevice* MakeGfxDeviceClient(int32_t renderer, uint32_t flags);
// The real device for the renderer, null for one this player cannot make.
GfxDevice* CreateRealGfxDevice(int32_t renderer);

// The device's job sync point: its default, or the "gfx-jobs-sync" boot key.
void ReadGfxJobsSyncOption(GfxDevice& device);
// Ends the current device's geometry jobs when the point is its sync point.
void EndGfxJobsAtSyncPoint(GfxJobsSyncPoint point);
void EndGfxJobsNow();

GfxDevice* GetRealGfxDevicePtr();
// Whether the device is a client whose calls a render thread runs later.
bool FeedsRenderThread(const GfxDevice& device);
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceOwnerThread(uint64_t threadId);
bool IsRealGfxDeviceOwnerThread();
uint64_t GetCurrentGfxThreadId();

void DestroyRealGfxDevice();
