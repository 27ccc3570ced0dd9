/*
 * Runs the game's frames: PlayerLoop takes over a pending list, then calls the update functions
 * its records lead to, phase by phase. BuildDefaultPlayerLoop makes the default list, whose
 * records hold the addresses of the systems' slots, and FillCorePlayerLoopFunctions puts the
 * functions of kCoreFunctions into those slots by name. The default list runs as flat rows
 * compiled from it, another list through the recursive RunPlayerLoopSteps. A few shared flags
 * decide whether a frame draws and at which point it is presented. Hooks and slots are read at the
 * moment of the call, while a new list waits for the next frame.
 */
#include "Runtime/Application/Player/PlayerLoop.h"

#include <cstddef>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/BehaviourManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ManagedTempMemScope.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Misc/PluginMessageQueue.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingInvokers.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Misc/PlatformServices.h"

namespace player_loop_detail
{
    // Sampled from IsPlayMode once at the start of PlayerLoop, so all the steps of one frame see
    // the same answer even if the mode changes halfway.
    bool s_Playing = false;
}
using player_loop_detail::s_Playing;

namespace
{
    // The hooks: plain and display-indexed functions share the slots.
    std::atomic<void*> s_Hooks[kPlayerLoopHookCount];

    // Owned here: BuildDefaultPlayerLoop allocates it and ReleasePlayerLoopLists frees it. A
    // rebuild refills the same object, so the pointer stays the same while the records change.
    PlayerLoopStepList* s_DefaultList = nullptr;
    // Not owned unless it equals s_DefaultList; PlayerLoop compares the two pointers to choose
    // between the flat rows and the recursive walk.
    const PlayerLoopStepList* s_CurrentList = nullptr;
    // Null means no change is waiting. PlayerLoop moves it into s_CurrentList at the start of a
    // frame and clears it here.
    const PlayerLoopStepList* s_PendingList = nullptr;
    bool s_InPlayerLoop = false;
    bool s_FrameActive = true;
    bool s_DrawingSkipped = false;
    bool s_CanvasesSkipped = false;
    // Lowered by PlayerPresentFrame once a frame went out, so PresentBeforeUpdate does not present
    // again until SetPlayerPresentPending raises it.
    bool s_PresentPending = true;
    // A one-time request: it starts true, and PresentAfterDraw drops it after serving it.
    bool s_PresentAfterDrawRequested = true;
    bool s_QuitCallbackRegistered = false;
    PlayerRenderFrameFunction s_RenderFrame = nullptr;
    BatchModeRenderFunction s_BatchModeRender = nullptr;

    // For the plain hooks of this file (never a display hook): the slot is
    // read here, as GetPlayerLoopHook reads it, without the call and its
    // range checks for each of the frame's hooks.
    void CallHook(PlayerLoopHook hook)
    {
        // The slot is loaded once into f, so clearing the hook between the test and the call
        // cannot turn the call into one through null. The acquire pairs with the release store of
        // the setters.
        if (auto f = reinterpret_cast<PlayerLoopHookFunction>(s_Hooks[hook].load(std::memory_order_acquire)))
            f();
    }

    // Without a device the answer is false, the same as for a device that presents before the
    // update. Callers that go on to use the device must therefore test it themselves.
    bool DevicePresentsAfterDraw()
    {
        GfxDevice* device = GetGfxDevicePtr();
        return device != nullptr && GfxDevicePresentsAfterDraw(*device);
    }

    // The class of each phase and system, from the core scripting classes.
    struct CoreClassEntry
    {
        const char* nameSpace;
        const char* name;
        size_t offset;
    };
    // CoreScriptingClasses.inc is expanded with the class macro giving a row and the method macro
    // giving nothing. A row keeps the member's offset, not its value, so the table is constant and
    // the class pointer is read at lookup time.
    const CoreClassEntry kCoreClasses[] = {
#define VZ_CORE_CLASS(kind, ns, name, member) {ns, name, offsetof(CoreScriptingClasses, member)},
#define VZ_CORE_METHOD(kind, ns, name, method, member)
#include "Runtime/Scripting/CoreScriptingClasses.inc"
#undef VZ_CORE_CLASS
#undef VZ_CORE_METHOD
    };

    // Finds a class by comparing namespace and name with each row in turn, and answers null when
    // no row matches. The void* result is a ScriptingClassPtr, which the callers cast back; the
    // signature is the one FillPlayerLoopSystemTypes takes.
    void* LookUpCoreClass(const char* assembly, const char* nameSpace, const char* nestedName)
    {
        (void)assembly;
        for (const CoreClassEntry& entry : kCoreClasses)
        {
            if (std::strcmp(entry.nameSpace, nameSpace) == 0 && std::strcmp(entry.name, nestedName) == 0)
            {
                CoreScriptingClasses& classes = GetCoreScriptingClasses();
                return *reinterpret_cast<ScriptingClassPtr*>(reinterpret_cast<char*>(&classes) + entry.offset);
            }
        }
        return nullptr;
    }

    // The core's update functions.
    void PlayerUpdateTime()
    {
        // A camera that draws motion vectors needs last frame's matrices:
        // the renderers' history rolls over and every camera keeps its
        // view-projection as the previous one before this frame moves it.
        RenderManager* renderManager = GetRenderManagerPtr();
        if (renderManager != nullptr && renderManager->AnyCameraNeedsMotionVectors())
        {
            if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
                table->AdvanceFrame();
            renderManager->UpdatePreviousViewProjectionMatrices();
        }
        if (TimeManager* time = GetTimeManagerPtr())
            time->Update();
    }
    void AsyncUploadTimeSlicedUpdate()
    {
        // The current quality level's time slice, ring size and persistence.
        UpdateAsyncUploadSettings();
    }
    void DoesNothing() {}
    void DeliverPlatformEvents() { GetPlatformServices().deliverPlatformEvents(); }
    // Unconsumed GUI events never reach the next frame.
    void GUIClearEvents() { GetInputEventQueue().Clear(); }
    // Between frames: the shaders whose passes failed this frame switch to
    // their error form or have their subshaders checked again.
    void ShaderHandleErrors() { ProcessQueuedShaderChanges(); }
    void ProcessWebSendMessages() { DeliverPluginMessages(GetPluginMessageQueue()); }
    void ExecuteMainThreadJobs()
    {
        if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
            queue->ExecuteMainThreadJobs();
    }
    void ProcessMouseInWindow()
    {
        if (IsBatchMode())
            return;
        ScreenManager* screen = GetScreenManagerPtr();
        InputManager* input = GetInputManagerPtr();
        if (screen != nullptr && input != nullptr)
            screen->ProcessMouseInWindow(input->GetMousePosition().x, input->GetMousePosition().y);
    }
    // Shows the frame drawn in the previous pass of the loop, on devices that do not present after
    // drawing. With no device the test passes too, but PlayerPresentFrame then returns at once and
    // the pending flag stays up.
    void PresentBeforeUpdate()
    {
        if (!DevicePresentsAfterDraw() && s_PresentPending)
            PlayerPresentFrame();
    }
    // The statistics are reset here or in ProfilerEndFrame, depending on the device: one that
    // presents before the update is reset right after that present, one that presents after
    // drawing at the end of the frame.
    void ResetFrameStatsAfterPresent()
    {
        GfxDevice* device = GetGfxDevicePtr();
        if (device != nullptr && !DevicePresentsAfterDraw())
            device->ResetFrameStats();
    }
    void UpdatePreloading()
    {
        if (PreloadManager* preload = GetPreloadManagerIfExists())
            preload->UpdatePreloading();
    }
    void PlayerCleanupCachedData()
    {
        // The temporary render textures' manager arrives with the graphics
        // layer; the cached-data hook runs already.
        CallHook(kHookCachedData);
    }
    void DelayedCalls(int32_t mode)
    {
        if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
            calls->Update(mode);
    }
    void ScriptRunDelayedStartupFrame() { DelayedCalls(DelayedCallManager::kRunStartupFrame); }
    void ScriptRunBehaviourFixedUpdate()
    {
        // Outside play mode the fixed step still comes round, but neither the behaviours nor the
        // delayed fixed-rate calls run in it.
        if (!s_Playing)
            return;
        // A manager no behaviour has joined has no pass to run (the fixed
        // step's, in a game without physics scripts): no scope is opened
        // for it, several times a frame.
        FixedBehaviourManager* manager = GetFixedBehaviourManagerPtr();
        if (manager != nullptr && manager->GetBucketCount() != 0)
        {
            // Each pass's managed calls take their scratch memory from one scope.
            ManagedTempMemScope scratch;
            manager->Update();
        }
    }
    void ScriptRunDelayedFixedFrameRate()
    {
        if (s_Playing)
            DelayedCalls(DelayedCallManager::kRunFixedFrameRate);
    }
    void SendMouseEvents()
    {
        // The scripting classes may not be filled yet, and the proxy calls into managed code, so
        // this test has to come first.
        if (!s_Playing || GetCoreScriptingClassesIfFilled() == nullptr)
            return;
        // A build whose settings do not ask for mouse messages skips the managed call altogether;
        // settings that are not loaded count as not asking.
        const BuildSettings* settings = GetBuildSettingsIfLoaded();
        if (settings != nullptr && settings->usesOnMouseEvents)
            SendMouseEventsProxy::DoSendMouseEvents(1);
    }
    // Renderers no camera saw in the last frame hear that they went
    // invisible (and animators that cull when invisible stop).
    void RendererNotifyInvisible()
    {
        // An inactive frame does not reach the render function, so the renderers' visibility is
        // not closed for it either.
        if (!s_FrameActive)
            return;
        if (RendererScene* scene = GetRendererScenePtr())
            scene->EndFrameVisibility();
    }
    // What was drawn for this frame only (camera-less canvas batches) goes
    // once the frame is presented.
    void ClearImmediateRenderers()
    {
        if (RendererScene* scene = GetRendererScenePtr())
            scene->ClearIntermediateRenderers();
    }
    void UpdateCustomRenderTexturesSystem()
    {
        if (s_FrameActive && GetGfxDevicePtr() != nullptr)
            UpdateCustomRenderTextures();
    }
    // Unlike the fixed pass, this one tests neither s_Playing nor the number of buckets: an
    // existing manager is updated in each frame.
    void ScriptRunBehaviourUpdate()
    {
        if (BehaviourManager* manager = GetBehaviourManagerPtr())
        {
            ManagedTempMemScope scratch;
            manager->Update();
        }
    }
    void ScriptRunDelayedDynamicFrameRate() { DelayedCalls(DelayedCallManager::kRunDynamicFrameRate); }
    void ScriptRunDelayedTasks()
    {
        if (GetCoreScriptingClassesIfFilled() != nullptr)
            VezozSynchronizationContextProxy::ExecuteTasks();
    }
    void ScriptRunBehaviourLateUpdate()
    {
        if (LateBehaviourManager* manager = GetLateBehaviourManagerPtr())
        {
            ManagedTempMemScope scratch;
            manager->Update();
        }
    }
    // The order matters to whoever fills the hooks: the three frame-started hooks run before the
    // before-render hook, so managed before-render callbacks see what those hooks did. Canvas
    // layout and geometry have their own systems and hooks.
    void PlayerSendFrameStarted()
    {
        CallHook(kHookFrameStarted1);
        CallHook(kHookFrameStarted2);
        CallHook(kHookFrameStarted3);
        CallHook(kHookBeforeRender);
    }
}

void InvokeOnBeforeRender()
{
    // Both tests are needed: the classes can be unfilled, and the method pointer can be null in a
    // filled set. In either case nothing is called.
    CoreScriptingClasses* classes = GetCoreScriptingClassesIfFilled();
    if (classes == nullptr || classes->application_InvokeOnBeforeRender == nullptr)
        return;
    // Collects what the managed callback throws, so the caller gets no result to check and the
    // rest of the frame goes on.
    ScriptingExceptionPtr exception;
    ScriptingInvokeStaticWithoutArguments(classes->application_InvokeOnBeforeRender, &exception, true);
}

namespace
{
    // Layout and geometry are two systems so that others can run between them, such as the custom
    // render textures and the renderers' update; both obey the same skip flag.
    void PlayerUpdateCanvases()
    {
        if (s_CanvasesSkipped)
            return;
        CallHook(kHookCanvasUpdate1);
        CallHook(kHookCanvasUpdate2);
    }
    void PlayerEmitCanvasGeometry()
    {
        if (s_CanvasesSkipped)
            return;
        CallHook(kHookCanvasGeometry1);
        CallHook(kHookCanvasGeometry2);
    }
    void FinishFrameRendering()
    {
        // The false asks the render function not to present: that is left to PresentAfterDraw, or
        // to PresentBeforeUpdate in the next frame.
        if (s_FrameActive && !IsBatchMode() && !s_DrawingSkipped && s_RenderFrame != nullptr)
            s_RenderFrame(false);
    }
    // The counterpart of FinishFrameRendering: the two test batch mode in opposite ways, so one
    // frame runs at most one of them. The drawing-skipped flag has no effect here.
    void BatchModeUpdate()
    {
        if (s_FrameActive && IsBatchMode() && s_BatchModeRender != nullptr)
            s_BatchModeRender();
    }
    void PlayerSendFrameComplete()
    {
        if (!s_FrameActive)
            return;
        // Calls delayed to the end of the frame run before the frame-complete hook, so the hook
        // sees their effects. Skipped drawing does not hold them back; an inactive frame does.
        DelayedCalls(DelayedCallManager::kEndOfFrame);
        CallHook(kHookFrameComplete);
    }
    void PresentAfterDraw()
    {
        // Returning here leaves a request to present standing, so a skipped or inactive frame does
        // not use it up.
        if (!s_FrameActive || s_DrawingSkipped)
            return;
        GfxDevice* device = GetGfxDevicePtr();
        if (device == nullptr)
            return;
        const bool afterDraw = GfxDevicePresentsAfterDraw(*device);
        // Rendering may leave the device's frame open; it has to be closed before the present
        // below. Batch mode leaves it alone.
        if (!IsBatchMode() && device->GetInsideFrameFlag())
            device->EndFrame();
        // For a device that presents before the update, a request still presents here once: false
        // || true presents, then the flag drops and the next frame finds false || false. A device
        // that presents after drawing does so with or without a request.
        if (afterDraw || s_PresentAfterDrawRequested)
            PlayerPresentFrame();
        s_PresentAfterDrawRequested = false;
    }
    // Runs in an active frame even when its drawing was skipped, so the hook must not take it as
    // proof that something was presented.
    void PlayerSendFramePostPresent()
    {
        if (s_FrameActive)
            CallHook(kHookFramePostPresent);
    }
    void UpdateResolution()
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
            screen->UpdateResolution();
    }
    void MemoryFrameMaintenance() { GetMemoryManager().FrameMaintenance(false); }
    void ProfilerEndFrame()
    {
        if (DevicePresentsAfterDraw())
            GetGfxDevice().ResetFrameStats();
    }

    void UpdateTextureStreamingManagerSystem()
    {
        if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
            streaming->Update();
    }

    // One core system: its "Phase/System" path, which is the key for SetPlayerLoopSystemCallback,
    // and the function for its slot.
    struct CoreFunction
    {
        const char* system;
        PlayerLoopSystemCallback function;
    };
    // The order of the rows does not decide the order of the calls; that comes from
    // kPlayerLoopPhases and the system indices. A DoesNothing row fills its slot with an empty
    // call and makes IsCorePlayerLoopFunction answer true for that system.
    const CoreFunction kCoreFunctions[] = {
        {"Initialization/PlayerUpdateTime", &PlayerUpdateTime},
        {"Initialization/AsyncUploadTimeSlicedUpdate", &AsyncUploadTimeSlicedUpdate},
        {"EarlyUpdate/GpuTimestamp", &DoesNothing},
        {"EarlyUpdate/ExecuteMainThreadJobs", &ExecuteMainThreadJobs},
        {"EarlyUpdate/ProcessMouseInWindow", &ProcessMouseInWindow},
        {"EarlyUpdate/ClearLines", &DoesNothing},
        {"EarlyUpdate/PresentBeforeUpdate", &PresentBeforeUpdate},
        {"EarlyUpdate/ResetFrameStatsAfterPresent", &ResetFrameStatsAfterPresent},
        {"EarlyUpdate/UpdateTextureStreamingManager", &UpdateTextureStreamingManagerSystem},
        {"EarlyUpdate/UpdatePreloading", &UpdatePreloading},
        {"EarlyUpdate/RendererNotifyInvisible", &RendererNotifyInvisible},
        {"EarlyUpdate/PlayerCleanupCachedData", &PlayerCleanupCachedData},
        {"EarlyUpdate/UpdateInputManager", &UpdateInputManagerSystem},
        {"EarlyUpdate/ScriptRunDelayedStartupFrame", &ScriptRunDelayedStartupFrame},
        {"EarlyUpdate/DeliverIosPlatformEvents", &DeliverPlatformEvents},
        {"FixedUpdate/ClearLines", &DoesNothing},
        {"FixedUpdate/ScriptRunBehaviourFixedUpdate", &ScriptRunBehaviourFixedUpdate},
        {"FixedUpdate/ScriptRunDelayedFixedFrameRate", &ScriptRunDelayedFixedFrameRate},
        {"PreUpdate/CheckTexFieldInput", &CheckTextFieldInputSystem},
        {"PreUpdate/SendMouseEvents", &SendMouseEvents},
        {"Update/ScriptRunBehaviourUpdate", &ScriptRunBehaviourUpdate},
        {"Update/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate},
        {"Update/ScriptRunDelayedTasks", &ScriptRunDelayedTasks},
        {"PreLateUpdate/ScriptRunBehaviourLateUpdate", &ScriptRunBehaviourLateUpdate},
        {"PostLateUpdate/PlayerSendFrameStarted", &PlayerSendFrameStarted},
        {"PostLateUpdate/ScriptRunDelayedDynamicFrameRate", &ScriptRunDelayedDynamicFrameRate},
        {"PostLateUpdate/PlayerUpdateCanvases", &PlayerUpdateCanvases},
        {"PostLateUpdate/UpdateCustomRenderTextures", &UpdateCustomRenderTexturesSystem},
        {"PostLateUpdate/UpdateAllRenderers", &UpdateAllRenderers},
        // The queued script messages arrive with the web player's message queue.
        {"PostLateUpdate/ProcessWebSendMessages", &ProcessWebSendMessages},
        {"PostLateUpdate/PlayerEmitCanvasGeometry", &PlayerEmitCanvasGeometry},
        {"PostLateUpdate/FinishFrameRendering", &FinishFrameRendering},
        {"PostLateUpdate/BatchModeUpdate", &BatchModeUpdate},
        {"PostLateUpdate/PlayerSendFrameComplete", &PlayerSendFrameComplete},
        {"PostLateUpdate/PresentAfterDraw", &PresentAfterDraw},
        {"PostLateUpdate/ClearImmediateRenderers", &ClearImmediateRenderers},
        {"PostLateUpdate/PlayerSendFramePostPresent", &PlayerSendFramePostPresent},
        {"PostLateUpdate/UpdateResolution", &UpdateResolution},
        {"PostLateUpdate/InputEndFrame", &InputEndFrameSystem},
        {"PostLateUpdate/TriggerEndOfFrameCallbacks", &TriggerEndOfFrameCallbacks},
        {"PostLateUpdate/GUIClearEvents", &GUIClearEvents},
        {"PostLateUpdate/ShaderHandleErrors", &ShaderHandleErrors},
        {"PostLateUpdate/ResetInputAxis", &ResetInputAxisSystem},
        {"PostLateUpdate/MemoryFrameMaintenance", &MemoryFrameMaintenance},
        {"PostLateUpdate/ProfilerEndFrame", &ProfilerEndFrame},
    };

    // The loop condition of the FixedUpdate phase, asked before each pass. If StepFixedTime
    // answers true, true, false, the phase runs twice in this frame; if it answers false at once,
    // not at all. Without a time manager the answer is false, which also keeps the loop from
    // running on without end.
    bool StepFixedTime()
    {
        TimeManager* time = GetTimeManagerPtr();
        return time != nullptr && time->StepFixedTime();
    }

    // Registered with the player-quit callbacks. It only marks the default list as pending, so a
    // frame that is running finishes with its own list and the switch comes at the start of the
    // next one. Without a default list a pending list is left as it was.
    void MakeDefaultListPending()
    {
        if (s_DefaultList != nullptr)
            s_PendingList = s_DefaultList;
    }

    // Runs one step that holds a managed method. The target comes from the record itself, from the
    // object behind a GC handle, or there is none and the method is invoked without a target. Each
    // invocation logs its exception and keeps it in the local, so the following steps still run.
    void RunManagedStep(const PlayerLoopStep& step)
    {
        ManagedTempMemScope scratch;
        ScriptingExceptionPtr exception;
        if (step.targetKind == PlayerLoopStep::kTargetHeldDirectly)
        {
            ScriptingInvocation invocation(ScriptingObjectPtr(step.targetObject), step.method);
            invocation.logException = true;
            invocation.Invoke(&exception);
        }
        else if (step.delegateHandle != ScriptingGCHandle::kNoHandle)
        {
            ScriptingInvocation invocation(ScriptingGCHandle::GetTarget(step.delegateHandle), step.method);
            invocation.logException = true;
            invocation.Invoke(&exception);
        }
        else
        {
            ScriptingInvocation invocation(step.method);
            invocation.logException = true;
            invocation.Invoke(&exception);
        }
    }

    // The default list as a flat run of its live rows: a frame reads the
    // slots from one small array instead of walking 120 records of names,
    // handles and classes that the game's work pushed out of the caches.
    // The slots are read at call time, so a callback set or cleared in the
    // middle of a frame acts there as in the walk; only the list's shape
    // is compiled, and it is built again when the default list is.
    struct FlatRow
    {
        enum Kind : uint8_t
        {
            kCall,
            kManaged,
            kLoopHead,
            kLoopTail,
        };
        Kind kind;
        // kLoopHead: the row after the loop's tail; kLoopTail: its head.
        uint32_t jump;
        // The kind says which member holds: slot for kCall, step for kManaged, condition for
        // kLoopHead; kLoopTail uses none of them. A step points into the list the row was made
        // from and is good only until that list is cleared.
        union
        {
            std::atomic<PlayerLoopSystemCallback>* slot;
            const PlayerLoopStep* step;
            bool (*condition)();
        };
    };
    std::vector<FlatRow> s_FlatDefault;
    // Raised when the default list is rebuilt or released, lowered by PlayerLoop after it has
    // compiled the rows again.
    bool s_FlatDefaultStale = true;

    // Appends the rows for everything below header. A group without a loop condition gets no row
    // of its own: its children simply follow in order. With a condition, a loop of two systems
    // starting at row 10 becomes head 10, calls 11 and 12, tail 13; the tail jumps to 10 and the
    // head, once the condition fails, to 14.
    void FlattenSteps(const PlayerLoopStep* header, std::vector<FlatRow>& rows)
    {
        size_t head = 0;
        if (header->loopCondition != nullptr)
        {
            // The head is remembered by index, because the rows appended after it may move the
            // vector's memory and leave a reference to it dangling.
            head = rows.size();
            FlatRow& row = rows.emplace_back();
            row.kind = FlatRow::kLoopHead;
            row.condition = header->loopCondition;
        }
        const PlayerLoopStep* end = header + 1 + header->childCount;
        // childCount covers the whole subtree, so 1 + childCount leads to the next sibling: a
        // group with 3 records below it is passed by moving 4.
        for (const PlayerLoopStep* step = header + 1; step < end; step += 1 + step->childCount)
        {
            // Same precedence as in RunPlayerLoopSteps: a slot wins over a managed method, and a
            // record with neither is a group. The two functions must agree, or the default list
            // would behave differently from a custom copy of it.
            if (step->updateFunction != nullptr)
            {
                FlatRow& row = rows.emplace_back();
                row.kind = FlatRow::kCall;
                row.slot = step->updateFunction;
            }
            else if (step->method != nullptr)
            {
                FlatRow& row = rows.emplace_back();
                row.kind = FlatRow::kManaged;
                row.step = step;
            }
            else
                FlattenSteps(step, rows);
        }
        if (header->loopCondition != nullptr)
        {
            FlatRow& tail = rows.emplace_back();
            tail.kind = FlatRow::kLoopTail;
            tail.jump = uint32_t(head);
            // The head's exit is known only now, after the tail was added: the row count is the
            // index of the row that follows the loop.
            rows[head].jump = uint32_t(rows.size());
        }
    }

    // Runs the rows without recursion. A loop head goes on to the next row or jumps past its tail,
    // and a tail jumps back to its head, which asks the condition again. The rows must stay in
    // place during the run.
    void RunFlatRows(const FlatRow* rows, size_t count)
    {
        const FlatRow* const end = rows + count;
        for (const FlatRow* row = rows; row < end;)
        {
            // Nearly every row is a system's slot.
            if (__builtin_expect(row->kind == FlatRow::kCall, 1))
            {
                if (PlayerLoopSystemCallback f = row->slot->load(std::memory_order_acquire))
                    f();
                ++row;
            }
            else if (row->kind == FlatRow::kManaged)
            {
                RunManagedStep(*row->step);
                ++row;
            }
            else if (row->kind == FlatRow::kLoopHead)
                row = row->condition() ? row + 1 : rows + row->jump;
            else
                row = rows + row->jump;
        }
    }

    // Clears the flag however PlayerLoop is left, so a frame that ends early does not block the
    // following ones.
    struct InPlayerLoopScope
    {
        InPlayerLoopScope() { s_InPlayerLoop = true; }
        ~InPlayerLoopScope() { s_InPlayerLoop = false; }
    };
}

void SetPlayerLoopHook(PlayerLoopHook hook, PlayerLoopHookFunction function)
{
    // A hook outside the range is ignored. A null function empties the slot, and CallHook then
    // passes over it.
    if (hook >= 0 && hook < kPlayerLoopHookCount)
        s_Hooks[hook].store(reinterpret_cast<void*>(function), std::memory_order_release);
}

PlayerLoopHookFunction GetPlayerLoopHook(PlayerLoopHook hook)
{
    // The two display slots hold functions that take a display index. Handing one out under the
    // plain type would let it be called with the wrong signature, so they answer null here and are
    // read through GetPlayerLoopDisplayHook.
    if (hook < 0 || hook >= kPlayerLoopHookCount || hook == kHookDisplayOverlay || hook == kHookDisplayGUI)
        return nullptr;
    return reinterpret_cast<PlayerLoopHookFunction>(s_Hooks[hook].load(std::memory_order_acquire));
}

void SetPlayerLoopDisplayHook(PlayerLoopHook hook, PlayerLoopDisplayHookFunction function)
{
    // The mirror of the test in GetPlayerLoopHook: a function with a display index may enter only
    // the two display slots, since CallHook would call it without an argument.
    if (hook == kHookDisplayOverlay || hook == kHookDisplayGUI)
        s_Hooks[hook].store(reinterpret_cast<void*>(function), std::memory_order_release);
}

PlayerLoopDisplayHookFunction GetPlayerLoopDisplayHook(PlayerLoopHook hook)
{
    if (hook != kHookDisplayOverlay && hook != kHookDisplayGUI)
        return nullptr;
    return reinterpret_cast<PlayerLoopDisplayHookFunction>(s_Hooks[hook].load(std::memory_order_acquire));
}

// The default list need not be rebuilt after this: its records hold the slots' addresses, so a new
// function acts from the next call on.
void FillCorePlayerLoopFunctions()
{
    for (const CoreFunction& core : kCoreFunctions)
        SetPlayerLoopSystemCallback(core.system, core.function);
}

void ClearCorePlayerLoopFunctions()
{
    for (const CoreFunction& core : kCoreFunctions)
        SetPlayerLoopSystemCallback(core.system, nullptr);
}

bool IsCorePlayerLoopFunction(int32_t systemIndex)
{
    const char* name = GetPlayerLoopSystemTypeName(systemIndex);
    // An index without a name is no core system, and strcmp must not see the null.
    if (name == nullptr)
        return false;
    for (const CoreFunction& core : kCoreFunctions)
        if (std::strcmp(core.system, name) == 0)
            return true;
    return false;
}

void BuildDefaultPlayerLoop()
{
    // Must come first: the records below take their classes from GetPlayerLoopSystemType, which
    // reads what this fills.
    FillPlayerLoopSystemTypes(&LookUpCoreClass);
    if (s_DefaultList == nullptr)
    {
        // Allocated by label with placement new, so ReleasePlayerLoopLists must call the
        // destructor and free it under the same label.
        void* memory = AllocateWithLabel(sizeof(PlayerLoopStepList), kMemBaseObject, alignof(PlayerLoopStepList));
        s_DefaultList = new (memory) PlayerLoopStepList(kMemBaseObject);
    }
    PlayerLoopStepList& list = *s_DefaultList;
    list.clear();
    list.reserve(120);
    list.emplace_back();
    // Record 0 is the root, and its count takes in all the others: 7 phases plus 112 systems make
    // 119, and the root itself brings the list to 120. A phase or system added to
    // kPlayerLoopPhases changes both numbers.
    list[0].childCount = 119;
    for (const PlayerLoopPhase& phase : kPlayerLoopPhases)
    {
        PlayerLoopStep& header = list.emplace_back();
        header.systemClass = static_cast<ScriptingClassPtr>(
            LookUpCoreClass(kPlayerLoopTypesAssembly, kPlayerLoopTypesNamespace, phase.name));
        header.childCount = uint64_t(phase.count);
        // This phase alone gets a loop condition; the others run once a frame.
        if (std::strcmp(phase.name, "FixedUpdate") == 0)
            header.loopCondition = &StepFixedTime;
        // A phase's systems have consecutive indices: first 10 and count 3 would give 10, 11 and
        // 12, in the order they run.
        for (int32_t i = phase.first; i < phase.first + phase.count; ++i)
        {
            PlayerLoopStep& system = list.emplace_back();
            system.systemClass = static_cast<ScriptingClassPtr>(GetPlayerLoopSystemType(i));
            // The slot's address is stored, not the function in it, so modules can fill or clear
            // the slot after the list is built.
            system.updateFunction = GetPlayerLoopSystemCallbackSlot(i);
        }
    }
    // Replaces a custom current list as well. A list still pending is untouched and takes over at
    // the next frame.
    s_CurrentList = s_DefaultList;
    s_FlatDefaultStale = true;
    // The list can be built many times, but the quit callback must be registered once; the flag
    // also tells ReleasePlayerLoopLists whether there is anything to unregister.
    if (!s_QuitCallbackRegistered)
    {
        GetGlobalCallbacks().Get<kGlobalCallbackPlayerQuit>().Register(&MakeDefaultListPending);
        s_QuitCallbackRegistered = true;
    }
}

const PlayerLoopStepList& GetDefaultPlayerLoop()
{
    // Stands in until the default list is built, so callers get a valid reference but must expect
    // an empty list without a root record.
    static const PlayerLoopStepList s_Empty(kMemBaseObject);
    return s_DefaultList != nullptr ? *s_DefaultList : s_Empty;
}

// Walks the records themselves; header must be followed in memory by its childCount records. With
// a loop condition the children run zero or more times, as it is asked before each pass; without
// one they run exactly once.
void RunPlayerLoopSteps(const PlayerLoopStep* header)
{
    for (;;)
    {
        if (header->loopCondition != nullptr && !header->loopCondition())
            return;
        const PlayerLoopStep* end = header + 1 + header->childCount;
        for (const PlayerLoopStep* step = header + 1; step < end;)
        {
            if (step->updateFunction != nullptr)
            {
                if (PlayerLoopSystemCallback f = step->updateFunction->load(std::memory_order_acquire))
                    f();
            }
            else if (step->method != nullptr)
            {
                RunManagedStep(*step);
            }
            else
            {
                RunPlayerLoopSteps(step);
            }
            // Passes over the whole subtree, which the recursion has already run: without the
            // childCount part the children of a group would run a second time as its siblings.
            step += 1 + step->childCount;
        }
        if (header->loopCondition == nullptr)
            return;
    }
}

void PlayerLoop()
{
    // Tested before the scope is opened: a refused inner call must not create one, since its
    // destructor would clear the flag while the outer frame is still running.
    if (s_InPlayerLoop)
    {
        ReportLogEntry(MakeLogEntry(
            "An abnormal situation has occurred: the PlayerLoop internal function has been called recursively. "
            "Please contact Customer Support with a sample project so that we can reproduce the problem and "
            "troubleshoot it.",
            kLogModeError));
        return;
    }
    InPlayerLoopScope scope;
    s_Playing = IsPlayMode();
    // The only point where a pending list takes over, so a callback that sets one in the middle of
    // a frame does not change the list being walked.
    if (s_PendingList != nullptr)
    {
        s_CurrentList = s_PendingList;
        s_PendingList = nullptr;
    }
    // Covers the first frame when nobody has built the list yet, and a frame after
    // ReleasePlayerLoopLists.
    if (s_DefaultList == nullptr || s_DefaultList->empty())
        BuildDefaultPlayerLoop();
    if (s_CurrentList == s_DefaultList)
    {
        // Built between frames only: a callback that rebuilds the default
        // list leaves this frame's rows whole (they hold no record).
        if (s_FlatDefaultStale)
        {
            s_FlatDefault.clear();
            FlattenSteps(s_DefaultList->data(), s_FlatDefault);
            s_FlatDefaultStale = false;
        }
        RunFlatRows(s_FlatDefault.data(), s_FlatDefault.size());
    }
    else if (s_CurrentList != nullptr && !s_CurrentList->empty())
        RunPlayerLoopSteps(s_CurrentList->data());
}

void SetPendingPlayerLoop(const PlayerLoopStepList* list)
{
    // The last call before a frame wins, and null withdraws a waiting change so that the current
    // list goes on. Only the pointer is kept: the caller's list must outlive its use by the loop.
    s_PendingList = list;
}

const PlayerLoopStepList* GetCurrentPlayerLoop()
{
    return s_CurrentList;
}

void ReleasePlayerLoopLists()
{
    // Call this between frames: it frees the records and rows a running frame reads. The borrowed
    // pointers go first, as s_CurrentList may be the very list freed below.
    s_CurrentList = nullptr;
    s_PendingList = nullptr;
    if (s_DefaultList != nullptr)
    {
        s_DefaultList->~PlayerLoopStepList();
        FreeWithLabel(s_DefaultList, kMemBaseObject);
        s_DefaultList = nullptr;
        s_FlatDefaultStale = true;
        // Swapping with an empty vector gives the rows' memory back; clear() would keep the
        // capacity.
        std::vector<FlatRow>().swap(s_FlatDefault);
    }
    if (s_QuitCallbackRegistered)
    {
        // Without this the quit callbacks would keep calling into this unit after its clean-up.
        // Building the list again registers it anew.
        GetGlobalCallbacks().Get<kGlobalCallbackPlayerQuit>().Unregister(&MakeDefaultListPending);
        s_QuitCallbackRegistered = false;
    }
}

bool GetPlayerFrameActiveFlag()
{
    return s_FrameActive;
}

void SetPlayerFrameActiveFlag(bool active)
{
    // Turning it off leaves the behaviours' updates running but stops rendering, custom render
    // textures, the invisibility notice, the end-of-frame calls and hooks, and the present after
    // drawing. PresentBeforeUpdate does not look at it.
    s_FrameActive = active;
}

bool ArePlayerCanvasUpdatesSkipped()
{
    return s_CanvasesSkipped;
}

void SetPlayerCanvasUpdatesSkipped(bool skipped)
{
    // Two places have to agree: the flag stops the canvas hooks called here, and the call below
    // tells the behaviour side to pass over its canvas-only behaviours.
    s_CanvasesSkipped = skipped;
    SetCanvasOnlyBehavioursPassedOver(skipped);
}

bool IsPlayerFrameDrawingSkipped()
{
    return s_DrawingSkipped;
}

void SetPlayerFrameDrawingSkipped(bool skipped)
{
    s_DrawingSkipped = skipped;
}

bool GetPlayerPresentPending()
{
    return s_PresentPending;
}

void SetPlayerPresentPending(bool pending)
{
    s_PresentPending = pending;
}

bool GetPlayerPresentAfterDrawRequested()
{
    return s_PresentAfterDrawRequested;
}

void SetPlayerPresentAfterDrawRequested(bool requested)
{
    s_PresentAfterDrawRequested = requested;
}

void PlayerPresentFrame()
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    // Runs in batch mode too, ahead of the return below, so the device's work for the frame is
    // finished even when nothing is shown.
    device->FinishFrameWork();
    if (IsBatchMode())
        return;
    device->SetInvertProjectionMatrix(false);
    device->PresentFrame();
    // Reached only after a real present. With no device or in batch mode the flag stays as it was,
    // so a pending present remains pending.
    s_PresentPending = false;
}

void SetPlayerRenderFrameFunction(PlayerRenderFrameFunction function)
{
    // Null turns drawing off again: FinishFrameRendering tests the pointer on each frame.
    s_RenderFrame = function;
}

void SetBatchModeRenderFunction(BatchModeRenderFunction function)
{
    s_BatchModeRender = function;
}
