/*
 * Maps the fixed indices of the player-loop systems to their names, managed types and engine
 * callbacks. One name table orders everything: FillPlayerLoopSystemTypes looks up a type for each
 * default system by name, and SetPlayerLoopSystemCallback turns a name into an index before it
 * stores the callback. Type entries stop at kPlayerLoopSystemCount, while names and callbacks also
 * cover the further slots. An index outside its table gives null, and an unknown name gives -1 or
 * false.
 */
#include "Runtime/BaseClasses/PlayerLoopTypes.h"

#include <atomic>
#include <cstring>

namespace
{
    // The order must match kPlayerLoopPhases, which cuts this list into ranges: FixedUpdate starts
    // at 37 with 12 systems, so PreUpdate starts at 49. Adding or removing a system means changing
    // that phase's count, the first values of the later phases and kPlayerLoopSystemCount
    // together, and the further slots must stay last.
    const char* const kSystemTypeNames[kPlayerLoopSlotCount] = {
    "Initialization/PlayerUpdateTime",
    "Initialization/AsyncUploadTimeSlicedUpdate",
    "Initialization/SynchronizeInputs",
    "Initialization/SynchronizeState",
    "Initialization/XREarlyUpdate",
    "EarlyUpdate/PollPlayerConnection",
    "EarlyUpdate/ProfilerStartFrame",
    "EarlyUpdate/GpuTimestamp",
    "EarlyUpdate/AnalyticsCoreStatsUpdate",
    "EarlyUpdate/VezozWebRequestUpdate",
    "EarlyUpdate/ExecuteMainThreadJobs",
    "EarlyUpdate/ProcessMouseInWindow",
    "EarlyUpdate/ClearIntermediateRenderers",
    "EarlyUpdate/ClearLines",
    "EarlyUpdate/PresentBeforeUpdate",
    "EarlyUpdate/ResetFrameStatsAfterPresent",
    "EarlyUpdate/UpdateAllVezozWebStreams",
    "EarlyUpdate/UpdateAsyncReadbackManager",
    "EarlyUpdate/UpdateStreamingManager",
    "EarlyUpdate/UpdateTextureStreamingManager",
    "EarlyUpdate/UpdatePreloading",
    "EarlyUpdate/RendererNotifyInvisible",
    "EarlyUpdate/PlayerCleanupCachedData",
    "EarlyUpdate/UpdateMainGameViewRect",
    "EarlyUpdate/UpdateCanvasRectTransform",
    "EarlyUpdate/XRUpdate",
    "EarlyUpdate/UpdateInputManager",
    "EarlyUpdate/ProcessRemoteInput",
    "EarlyUpdate/ScriptRunDelayedStartupFrame",
    "EarlyUpdate/UpdateKinect",
    "EarlyUpdate/DeliverIosPlatformEvents",
    "EarlyUpdate/TangoUpdate",
    "EarlyUpdate/DispatchEventQueueEvents",
    "EarlyUpdate/DirectorSampleTime",
    "EarlyUpdate/PhysicsResetInterpolatedTransformPosition",
    "EarlyUpdate/SpriteAtlasManagerUpdate",
    "EarlyUpdate/PerformanceAnalyticsUpdate",
    "FixedUpdate/ClearLines",
    "FixedUpdate/NewInputFixedUpdate",
    "FixedUpdate/DirectorFixedSampleTime",
    "FixedUpdate/AudioFixedUpdate",
    "FixedUpdate/ScriptRunBehaviourFixedUpdate",
    "FixedUpdate/DirectorFixedUpdate",
    "FixedUpdate/LegacyFixedAnimationUpdate",
    "FixedUpdate/XRFixedUpdate",
    "FixedUpdate/PhysicsFixedUpdate",
    "FixedUpdate/Physics2DFixedUpdate",
    "FixedUpdate/DirectorFixedUpdatePostPhysics",
    "FixedUpdate/ScriptRunDelayedFixedFrameRate",
    "PreUpdate/PhysicsUpdate",
    "PreUpdate/Physics2DUpdate",
    "PreUpdate/CheckTexFieldInput",
    "PreUpdate/IMGUISendQueuedEvents",
    "PreUpdate/NewInputUpdate",
    "PreUpdate/SendMouseEvents",
    "PreUpdate/AIUpdate",
    "PreUpdate/WindUpdate",
    "PreUpdate/UpdateVideo",
    "Update/ScriptRunBehaviourUpdate",
    "Update/ScriptRunDelayedDynamicFrameRate",
    "Update/ScriptRunDelayedTasks",
    "Update/DirectorUpdate",
    "PreLateUpdate/AIUpdatePostScript",
    "PreLateUpdate/DirectorUpdateAnimationBegin",
    "PreLateUpdate/LegacyAnimationUpdate",
    "PreLateUpdate/DirectorUpdateAnimationEnd",
    "PreLateUpdate/DirectorDeferredEvaluate",
    "PreLateUpdate/RUroUpdate",
    "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate",
    "PreLateUpdate/ParticleSystemBeginUpdateAll",
    "PreLateUpdate/ScriptRunBehaviourLateUpdate",
    "PreLateUpdate/ConstraintManagerUpdate",
    "PostLateUpdate/PlayerSendFrameStarted",
    "PostLateUpdate/DirectorLateUpdate",
    "PostLateUpdate/ScriptRunDelayedDynamicFrameRate",
    "PostLateUpdate/PhysicsSkinnedClothBeginUpdate",
    "PostLateUpdate/UpdateRectTransform",
    "PostLateUpdate/UpdateCanvasRectTransform",
    "PostLateUpdate/PlayerUpdateCanvases",
    "PostLateUpdate/UpdateAudio",
    "PostLateUpdate/VFXUpdate",
    "PostLateUpdate/ParticleSystemEndUpdateAll",
    "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate",
    "PostLateUpdate/UpdateCustomRenderTextures",
    "PostLateUpdate/UpdateAllRenderers",
    "PostLateUpdate/EnlightenRuntimeUpdate",
    "PostLateUpdate/UpdateAllSkinnedMeshes",
    "PostLateUpdate/ProcessWebSendMessages",
    "PostLateUpdate/SortingGroupsUpdate",
    "PostLateUpdate/UpdateVideoTextures",
    "PostLateUpdate/UpdateVideo",
    "PostLateUpdate/DirectorRenderImage",
    "PostLateUpdate/PlayerEmitCanvasGeometry",
    "PostLateUpdate/PhysicsSkinnedClothFinishUpdate",
    "PostLateUpdate/FinishFrameRendering",
    "PostLateUpdate/BatchModeUpdate",
    "PostLateUpdate/PlayerSendFrameComplete",
    "PostLateUpdate/UpdateCaptureScreenshot",
    "PostLateUpdate/PresentAfterDraw",
    "PostLateUpdate/ClearImmediateRenderers",
    "PostLateUpdate/PlayerSendFramePostPresent",
    "PostLateUpdate/UpdateResolution",
    "PostLateUpdate/InputEndFrame",
    "PostLateUpdate/TriggerEndOfFrameCallbacks",
    "PostLateUpdate/GUIClearEvents",
    "PostLateUpdate/ShaderHandleErrors",
    "PostLateUpdate/ResetInputAxis",
    "PostLateUpdate/ThreadedLoadingDebug",
    "PostLateUpdate/ProfilerSynchronizeStats",
    "PostLateUpdate/MemoryFrameMaintenance",
    "PostLateUpdate/ExecuteGameCenterCallbacks",
    "PostLateUpdate/ProfilerEndFrame",
    // The further slots.
    "PostLateUpdate/XRPostLateUpdate",
    "PostLateUpdate/XRPreEndFrame",
    "PostLateUpdate/XRPostPresent",
    };

    // Zeroed before any code runs.
    void* s_SystemTypes[kPlayerLoopSystemCount];
}

const char* GetPlayerLoopSystemTypeName(int32_t index)
{
    // The bound is the slot count, so 112 still gives "PostLateUpdate/XRPostLateUpdate" and 115
    // gives null.
    return index >= 0 && index < kPlayerLoopSlotCount ? kSystemTypeNames[index] : nullptr;
}

void FillPlayerLoopSystemTypes(ScriptingClassLookupFunction lookup)
{
    // Each pass overwrites all 112 entries, so a class missing this time replaces an earlier find
    // with null, and a null lookup clears the table. The further slots have no entry here.
    for (int32_t i = 0; i < kPlayerLoopSystemCount; ++i)
        s_SystemTypes[i] = lookup ? lookup(kPlayerLoopTypesAssembly, kPlayerLoopTypesNamespace, kSystemTypeNames[i]) : nullptr;
}

void* GetPlayerLoopSystemType(int32_t index)
{
    // Null has several meanings: the index is out of range, it belongs to a further slot, the
    // class was not found, or no fill has run yet.
    return index >= 0 && index < kPlayerLoopSystemCount ? s_SystemTypes[index] : nullptr;
}

namespace
{
    // Static storage starts every slot as null. The array never moves, so a slot address handed
    // out stays valid for the life of the process.
    std::atomic<PlayerLoopSystemCallback> s_SystemCallbacks[kPlayerLoopSlotCount];
}

int32_t FindPlayerLoopSystemIndex(const char* nestedName)
{
    if (nestedName == nullptr)
        return -1;
    // A linear scan over whole, case-sensitive names. The phase is part of the match because
    // system names recur: "EarlyUpdate/ClearLines" is 13 and "FixedUpdate/ClearLines" is 37.
    for (int32_t i = 0; i < kPlayerLoopSlotCount; ++i)
        if (std::strcmp(kSystemTypeNames[i], nestedName) == 0)
            return i;
    return -1;
}

bool SetPlayerLoopSystemCallback(const char* nestedName, PlayerLoopSystemCallback callback)
{
    const int32_t index = FindPlayerLoopSystemIndex(nestedName);
    if (index < 0)
        return false;
    // The release store pairs with the acquire load in GetPlayerLoopSystemCallback, so a thread
    // that sees the callback also sees what was written before the install. A second install
    // replaces the first, and a null callback removes it.
    s_SystemCallbacks[index].store(callback, std::memory_order_release);
    return true;
}

PlayerLoopSystemCallback GetPlayerLoopSystemCallback(int32_t index)
{
    return index >= 0 && index < kPlayerLoopSlotCount ? s_SystemCallbacks[index].load(std::memory_order_acquire)
                                                      : nullptr;
}

// Handing out the slot instead of its value lets a step record built before a subsystem installs
// its callback pick it up later without being rebuilt.
std::atomic<PlayerLoopSystemCallback>* GetPlayerLoopSystemCallbackSlot(int32_t index)
{
    return index >= 0 && index < kPlayerLoopSlotCount ? &s_SystemCallbacks[index] : nullptr;
}
