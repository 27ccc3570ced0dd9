#pragma once

// Small process-wide services of the player: the fixed platform facts, the
// code of a system-language value, the target frame rate, the end-of-frame
// callback queues and the broadcast of graphics-device events.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

enum
{
    kRuntimePlatformIPhonePlayer = 8,
    kOperatingSystemFamilyOther = 0,
};

int32_t GetRuntimePlatform();
// The first call also marks that the family was asked for.
int32_t GetOperatingSystemFamily();
bool WasOperatingSystemFamilyAsked();
bool SupportsAccelerometer();
bool SupportsLocationService();

// "af" .. "zh-hans" for 0 .. 41; the empty string for any other value.
core::string SystemLanguageToCode(int32_t language);

// -1 (no target) until the game sets one. Setting tells the shell that the
// frame rate changed, through the hook the shell installs.
int32_t GetTargetFrameRate();
void SetTargetFrameRate(int32_t frameRate);
typedef void (*FrameRateChangedFunction)(int32_t frameRate);
void SetFrameRateChangedHook(FrameRateChangedFunction hook);

// Deferred work run once at the end of a frame. The object stays the
// caller's until it is invoked; Invoke typically deletes it.
class EndOfFrameCallback
{
public:
    virtual ~EndOfFrameCallback() {}
    virtual void Invoke() = 0;
};

// Any thread. Runs at the end of the current frame, or of the next one when
// nextFrame is true.
void RegisterEndOfFrameCallback(EndOfFrameCallback* callback, bool nextFrame);
// Main thread: the update of "PostLateUpdate/TriggerEndOfFrameCallbacks".
void TriggerEndOfFrameCallbacks();

enum GfxDeviceEventType : int32_t
{
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// Devices send 0 when created and 1 when destroyed. Records the renderer of
// the last initialisation, invokes the graphics-device-event list and hands
// the event to every rendering plug-in that takes device events.
void SendGraphicsDeviceEvent(void* deviceInterfaces, int32_t renderer, int32_t event);

// A native rendering plug-in: a function for device events and a render
// callback (what GfxDevice::RunPluginRenderCallbacks calls with its event
// data), either of which may be missing. The list is empty unless a plug-in
// is added; any thread may read it while the main thread changes it.
typedef void (*RenderingPluginDeviceEventFunc)(int32_t eventType);
typedef void (*RenderingPluginRenderFunc)(int32_t eventData);
struct RenderingPlugin
{
    RenderingPluginDeviceEventFunc deviceEvent = nullptr;
    RenderingPluginRenderFunc render = nullptr;
};
void AddRenderingPlugin(const RenderingPlugin& plugin);
void ClearRenderingPlugins();
// Calls visit with every plug-in in the order they were added. The list is
// copied first: a callback may add or clear plug-ins.
void ForEachRenderingPlugin(void (*visit)(const RenderingPlugin& plugin, void* context), void* context);
// -1 before the first initialisation event.
int32_t GetLastInitializedRenderer();
