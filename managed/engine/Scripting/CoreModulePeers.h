#pragma once

// Managed peers of core-module classes whose own members arrive later: each
// exists so that the engine's core class table finds it, and its engine
// callbacks do nothing yet. Their owners add the members.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/GeometryUtility.h"
#include "managed/engine/Graphics/Light.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Rendering/RenderPipeline.h"
#include "managed/engine/Object.h"
#include "managed/engine/Playables/PlayableTypes.h"
#include "managed/engine/Scripting/AsyncOperation.h"
#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "managed/engine/TextRendering/TextRendering.h"
namespace Vezoz::Collections
{
    class DeallocateOnJobCompletionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(DeallocateOnJobCompletionAttribute, mrt::Attribute)
    };
    class NativeDisableParallelForRestrictionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeDisableParallelForRestrictionAttribute, mrt::Attribute)
    };
    class NativeFixedLengthAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeFixedLengthAttribute, mrt::Attribute)
    };
    class NativeMatchesParallelForLengthAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeMatchesParallelForLengthAttribute, mrt::Attribute)
    };
    class ReadOnlyAttribute final : public mrt::Attribute
    {
        MRT_CLASS(ReadOnlyAttribute, mrt::Attribute)
    };
    class WriteOnlyAttribute final : public mrt::Attribute
    {
        MRT_CLASS(WriteOnlyAttribute, mrt::Attribute)
    };
}
namespace Vezoz::Collections::LowLevel::Unsafe
{
    class NativeContainerAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerAttribute, mrt::Attribute)
    };
    class NativeContainerIsAtomicWriteOnlyAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerIsAtomicWriteOnlyAttribute, mrt::Attribute)
    };
    class NativeContainerIsReadOnlyAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerIsReadOnlyAttribute, mrt::Attribute)
    };
    class NativeContainerNeedsThreadIndexAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerNeedsThreadIndexAttribute, mrt::Attribute)
    };
    class NativeContainerSupportsDeallocateOnJobCompletionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerSupportsDeallocateOnJobCompletionAttribute, mrt::Attribute)
    };
    class NativeContainerSupportsDeferredConvertListToArray final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerSupportsDeferredConvertListToArray, mrt::Attribute)
    };
    class NativeContainerSupportsMinMaxWriteRestrictionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeContainerSupportsMinMaxWriteRestrictionAttribute, mrt::Attribute)
    };
    class NativeDisableContainerSafetyRestrictionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeDisableContainerSafetyRestrictionAttribute, mrt::Attribute)
    };
    class NativeDisableUnsafePtrRestrictionAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeDisableUnsafePtrRestrictionAttribute, mrt::Attribute)
    };
    class NativeSetClassTypeToNullOnScheduleAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeSetClassTypeToNullOnScheduleAttribute, mrt::Attribute)
    };
    class NativeSetThreadIndexAttribute final : public mrt::Attribute
    {
        MRT_CLASS(NativeSetThreadIndexAttribute, mrt::Attribute)
    };
}
namespace VezozEngine::Experimental::PlayerLoop
{
    struct EarlyUpdate
    {
        struct AnalyticsCoreStatsUpdate {};
        struct ClearIntermediateRenderers {};
        struct ClearLines {};
        struct DeliverIosPlatformEvents {};
        struct DirectorSampleTime {};
        struct DispatchEventQueueEvents {};
        struct ExecuteMainThreadJobs {};
        struct GpuTimestamp {};
        struct PerformanceAnalyticsUpdate {};
        struct PhysicsResetInterpolatedTransformPosition {};
        struct PlayerCleanupCachedData {};
        struct PollHtcsPlayerConnection {};
        struct PollPlayerConnection {};
        struct PresentBeforeUpdate {};
        struct ProcessMouseInWindow {};
        struct ProcessRemoteInput {};
        struct ProfilerStartFrame {};
        struct RendererNotifyInvisible {};
        struct ResetFrameStatsAfterPresent {};
        struct ScriptRunDelayedStartupFrame {};
        struct SpriteAtlasManagerUpdate {};
        struct TangoUpdate {};
        struct VezozWebRequestUpdate {};
        struct UpdateAllVezozWebStreams {};
        struct UpdateAsyncReadbackManager {};
        struct UpdateCanvasRectTransform {};
        struct UpdateInputManager {};
        struct UpdateKinect {};
        struct UpdateMainGameViewRect {};
        struct UpdatePreloading {};
        struct UpdateStreamingManager {};
        struct UpdateTextureStreamingManager {};
        struct XRUpdate {};
    };
    struct FixedUpdate
    {
        struct AudioFixedUpdate {};
        struct ClearLines {};
        struct DirectorFixedSampleTime {};
        struct DirectorFixedUpdate {};
        struct DirectorFixedUpdatePostPhysics {};
        struct LegacyFixedAnimationUpdate {};
        struct NewInputFixedUpdate {};
        struct Physics2DFixedUpdate {};
        struct PhysicsFixedUpdate {};
        struct ScriptRunBehaviourFixedUpdate {};
        struct ScriptRunDelayedFixedFrameRate {};
        struct XRFixedUpdate {};
    };
    struct Initialization
    {
        struct AsyncUploadTimeSlicedUpdate {};
        struct PlayerUpdateTime {};
        struct SynchronizeInputs {};
        struct SynchronizeState {};
        struct XREarlyUpdate {};
    };
    struct PostLateUpdate
    {
        struct BatchModeUpdate {};
        struct ClearImmediateRenderers {};
        struct DirectorLateUpdate {};
        struct DirectorRenderImage {};
        struct EndGraphicsJobsAfterScriptLateUpdate {};
        struct EnlightenRuntimeUpdate {};
        struct ExecuteGameCenterCallbacks {};
        struct FinishFrameRendering {};
        struct GUIClearEvents {};
        struct InputEndFrame {};
        struct MemoryFrameMaintenance {};
        struct ParticleSystemEndUpdateAll {};
        struct PhysicsSkinnedClothBeginUpdate {};
        struct PhysicsSkinnedClothFinishUpdate {};
        struct PlayerEmitCanvasGeometry {};
        struct PlayerSendFrameComplete {};
        struct PlayerSendFramePostPresent {};
        struct PlayerSendFrameStarted {};
        struct PlayerUpdateCanvases {};
        struct PresentAfterDraw {};
        struct ProcessWebSendMessages {};
        struct ProfilerEndFrame {};
        struct ProfilerSynchronizeStats {};
        struct ResetInputAxis {};
        struct ScriptRunDelayedDynamicFrameRate {};
        struct ShaderHandleErrors {};
        struct SortingGroupsUpdate {};
        struct ThreadedLoadingDebug {};
        struct TriggerEndOfFrameCallbacks {};
        struct UpdateAllRenderers {};
        struct UpdateAllSkinnedMeshes {};
        struct UpdateAudio {};
        struct UpdateCanvasRectTransform {};
        struct UpdateCaptureScreenshot {};
        struct UpdateCustomRenderTextures {};
        struct UpdateRectTransform {};
        struct UpdateResolution {};
        struct UpdateSubstance {};
        struct UpdateVideo {};
        struct UpdateVideoTextures {};
        struct VFXUpdate {};
        struct XRPostPresent {};
    };
    struct PreLateUpdate
    {
        struct AIUpdatePostScript {};
        struct ConstraintManagerUpdate {};
        struct DirectorDeferredEvaluate {};
        struct DirectorUpdateAnimationBegin {};
        struct DirectorUpdateAnimationEnd {};
        struct EndGraphicsJobsAfterScriptUpdate {};
        struct LegacyAnimationUpdate {};
        struct ParticleSystemBeginUpdateAll {};
        struct ScriptRunBehaviourLateUpdate {};
        struct RUroUpdate {};
        struct UpdateMasterServerInterface {};
        struct UpdateNetworkManager {};
    };
    struct PreUpdate
    {
        struct AIUpdate {};
        struct CheckTexFieldInput {};
        struct IMGUISendQueuedEvents {};
        struct NewInputUpdate {};
        struct Physics2DUpdate {};
        struct PhysicsUpdate {};
        struct SendMouseEvents {};
        struct UpdateVideo {};
        struct WindUpdate {};
    };
    struct Update
    {
        struct DirectorUpdate {};
        struct ScriptRunBehaviourUpdate {};
        struct ScriptRunDelayedDynamicFrameRate {};
        struct ScriptRunDelayedTasks {};
    };
}

namespace VezozEngine::Experimental::LowLevel
{
    struct PlayerLoopSystemInternal {};
}

namespace VezozEngine::Experimental::Playables
{
    struct TexturePlayableOutput {};
}

namespace VezozEngine::Experimental::U2D
{
    struct SpriteBone {};
}

namespace VezozEngine::Playables
{
    struct INotificationReceiver
    {
        virtual ~INotificationReceiver() = default;
    };
    struct IPlayableBehaviour
    {
        virtual ~IPlayableBehaviour() = default;
        virtual void OnGraphStart(int32_t playable) = 0;
        virtual void OnGraphStop(int32_t playable) = 0;
        virtual void OnPlayableCreate(int32_t playable) = 0;
        virtual void OnPlayableDestroy(int32_t playable) = 0;
        virtual void OnBehaviourPlay(int32_t playable, int32_t info) = 0;
        virtual void OnBehaviourPause(int32_t playable, int32_t info) = 0;
        virtual void PrepareFrame(int32_t playable, int32_t info) = 0;
        virtual void ProcessFrame(int32_t playable, int32_t info, mrt::Ref<mrt::Object> playerData) = 0;
        static void Bind(mrt::ClassBuilder<IPlayableBehaviour>& c);
    };
    struct ScriptPlayableOutput {};
}

namespace VezozEngine
{
    class AssemblyIsEditorAssembly final : public mrt::Attribute
    {
        MRT_CLASS(AssemblyIsEditorAssembly, mrt::Attribute)
    };
    class ContextMenu final : public mrt::Attribute
    {
        MRT_CLASS(ContextMenu, mrt::Attribute)
    };
    class PreferBinarySerialization final : public mrt::Attribute
    {
        MRT_CLASS(PreferBinarySerialization, mrt::Attribute)
    };
    class SerializePrivateVariables final : public mrt::Attribute
    {
        MRT_CLASS(SerializePrivateVariables, mrt::Attribute)
    };

    // Handle classes: the native record's address is the first field.
    class Gradient final : public mrt::Object
    {
        MRT_CLASS(Gradient, mrt::Object)
    public:
        void* m_Ptr = nullptr;
    };

    class FailedToLoadScriptObject final : public Object
    {
        MRT_CLASS(FailedToLoadScriptObject, Object)
    };

    struct ISerializationCallbackReceiver
    {
        virtual ~ISerializationCallbackReceiver() = default;
        virtual void OnBeforeSerialize() = 0;
        virtual void OnAfterDeserialize() = 0;
        static void Bind(mrt::ClassBuilder<ISerializationCallbackReceiver>& c);
    };

    class LowerResBlitTexture final : public Object
    {
        MRT_CLASS(LowerResBlitTexture, Object)
    public:
        void LowerResBlitTextureDontStripMe() {}
        static void Bind(mrt::ClassBuilder<LowerResBlitTexture>& c);
    };
    class Rigidbody final : public Component
    {
        MRT_CLASS(Rigidbody, Component)
    };
    class PreloadData final : public Object
    {
        MRT_CLASS(PreloadData, Object)
    public:
        void PreloadDataDontStripMe() {}
        static void Bind(mrt::ClassBuilder<PreloadData>& c);
    };
    // The pointer's messages to the game objects under it, per camera through
    // the GUI layer, the 3D and the 2D ray casts (managed/engine/Scripting/
    // SendMouseEvents.cpp).
    class SendMouseEvents final : public mrt::Object
    {
        MRT_CLASS(SendMouseEvents, mrt::Object)
    public:
        static void DoSendMouseEvents(int32_t skipRTCameras);
        // The next dispatch finds no hits.
        static void SetMouseMoved();
        // Forgets every stored hit (for tests).
        static void ResetState();
        static void Bind(mrt::ClassBuilder<SendMouseEvents>& c);
    };

    // Registers the peers above in the core module (after the script classes).
    void RegisterCoreModulePeerClasses(mrt::Assembly& coreModule);
}
