/*
 * Fills the core module's table of classes that are known by name. RegisterCoreModulePeerClasses
 * makes one straight pass: it registers attribute, player-loop, playable and plain engine types
 * itself, each with a namespace string and a class name, and passes the same module on to helper
 * functions for displays, cameras, lights, meshes, renderers, sprites and others. The short Bind
 * methods do the same one level down, pairing method names with member pointers. The compiler
 * checks the C++ side of a pair but not its strings, so a rename has to be made in both.
 */
#include "managed/engine/Scripting/CoreModulePeers.h"

#include "managed/engine/Application/Display.h"

namespace VezozEngine
{
    namespace PlayerLoop = Experimental::PlayerLoop;
}

namespace VezozEngine::Playables
{
    // Gives the playable callbacks their runtime names. The member pointer settles the signature
    // and the string settles the name, so changing a parameter list needs no edit here, while
    // renaming a method means changing both halves of its line.
    void IPlayableBehaviour::Bind(mrt::ClassBuilder<IPlayableBehaviour>& c)
    {
        c.Method("OnGraphStart", &IPlayableBehaviour::OnGraphStart);
        c.Method("OnGraphStop", &IPlayableBehaviour::OnGraphStop);
        c.Method("OnPlayableCreate", &IPlayableBehaviour::OnPlayableCreate);
        c.Method("OnPlayableDestroy", &IPlayableBehaviour::OnPlayableDestroy);
        c.Method("OnBehaviourPlay", &IPlayableBehaviour::OnBehaviourPlay);
        c.Method("OnBehaviourPause", &IPlayableBehaviour::OnBehaviourPause);
        c.Method("PrepareFrame", &IPlayableBehaviour::PrepareFrame);
        c.Method("ProcessFrame", &IPlayableBehaviour::ProcessFrame);
    }
}

namespace VezozEngine
{
    // Binds the pair of callbacks on the interface itself. The interface is registered as a class
    // of its own further down, under the plain engine namespace.
    void ISerializationCallbackReceiver::Bind(mrt::ClassBuilder<ISerializationCallbackReceiver>& c)
    {
        c.Method("OnBeforeSerialize", &ISerializationCallbackReceiver::OnBeforeSerialize);
        c.Method("OnAfterDeserialize", &ISerializationCallbackReceiver::OnAfterDeserialize);
    }
    // Taking the address of the method makes this binding refer to it, so the method must have a
    // definition even if no C++ code calls it directly.
    void LowerResBlitTexture::Bind(mrt::ClassBuilder<LowerResBlitTexture>& c)
    {
        c.Method("LowerResBlitTextureDontStripMe", &LowerResBlitTexture::LowerResBlitTextureDontStripMe);
    }
    // As with LowerResBlitTexture, the bound member pointer is a reference to the method that does
    // not depend on a direct call elsewhere.
    void PreloadData::Bind(mrt::ClassBuilder<PreloadData>& c) { c.Method("PreloadDataDontStripMe", &PreloadData::PreloadDataDontStripMe); }
    // Belongs to the SendMouseEvents class directly in VezozEngine. The player loop has a nested
    // type of the same name under PreUpdate, which is a different type with its own registration.
    void SendMouseEvents::Bind(mrt::ClassBuilder<SendMouseEvents>& c)
    {
        c.Method("DoSendMouseEvents", &SendMouseEvents::DoSendMouseEvents);
        c.Method("SetMouseMoved", &SendMouseEvents::SetMouseMoved);
    }

    // Runs from top to bottom without conditions, and no result of a registration is looked at, so
    // a class is in the table only if its line, or the helper that covers it, is reached. The
    // module comes in by reference, so the helpers add to the same object as the lines here. The
    // functions RegisterAsyncOperationClasses and RegisterAttributeClasses are not called from
    // this body; their classes need those calls to be made separately.
    void RegisterCoreModulePeerClasses(mrt::Assembly& coreModule)
    {
        // The two namespaces used by many lines are held once, so those lines cannot drift apart
        // in spelling. Both point at string literals, which live as long as the program, so the
        // pointers stay valid after this function returns.
        constexpr const char* kPlayerLoop = "VezozEngine.Experimental.PlayerLoop";
        constexpr const char* kPlayables = "VezozEngine.Playables";
        // The runtime namespace is the C++ one with dots for the double colons: Vezoz::Collections
        // becomes Vezoz.Collections. These attributes are outside VezozEngine in both forms, yet
        // they are registered in the same core module.
        coreModule.Register<Vezoz::Collections::DeallocateOnJobCompletionAttribute>("Vezoz.Collections", "DeallocateOnJobCompletionAttribute");
        coreModule.Register<Vezoz::Collections::NativeDisableParallelForRestrictionAttribute>("Vezoz.Collections", "NativeDisableParallelForRestrictionAttribute");
        coreModule.Register<Vezoz::Collections::NativeFixedLengthAttribute>("Vezoz.Collections", "NativeFixedLengthAttribute");
        coreModule.Register<Vezoz::Collections::NativeMatchesParallelForLengthAttribute>("Vezoz.Collections", "NativeMatchesParallelForLengthAttribute");
        coreModule.Register<Vezoz::Collections::ReadOnlyAttribute>("Vezoz.Collections", "ReadOnlyAttribute");
        coreModule.Register<Vezoz::Collections::WriteOnlyAttribute>("Vezoz.Collections", "WriteOnlyAttribute");
        // From here the attributes come from the nested namespace, and the string has to carry its
        // full path. With the shorter Vezoz.Collections the line would still compile, but the
        // class would be registered under another namespace than the one its C++ type has.
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerIsAtomicWriteOnlyAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerIsAtomicWriteOnlyAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerIsReadOnlyAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerIsReadOnlyAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerNeedsThreadIndexAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerNeedsThreadIndexAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerSupportsDeallocateOnJobCompletionAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeallocateOnJobCompletionAttribute");
        // The class name repeats the C++ identifier letter for letter. This type has no Attribute
        // ending, unlike its neighbours, so the string has none either; adding one for symmetry
        // would change the runtime name.
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerSupportsDeferredConvertListToArray>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerSupportsDeferredConvertListToArray");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeContainerSupportsMinMaxWriteRestrictionAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeContainerSupportsMinMaxWriteRestrictionAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeDisableContainerSafetyRestrictionAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeDisableContainerSafetyRestrictionAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeDisableUnsafePtrRestrictionAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeDisableUnsafePtrRestrictionAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeSetClassTypeToNullOnScheduleAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeSetClassTypeToNullOnScheduleAttribute");
        coreModule.Register<Vezoz::Collections::LowLevel::Unsafe::NativeSetThreadIndexAttribute>("Vezoz.Collections.LowLevel.Unsafe", "NativeSetThreadIndexAttribute");
        // Each player-loop phase is registered first under its bare name and then followed by the
        // types nested in it. A nested type keeps the namespace of its phase and puts the phase
        // and a slash in front of its own name: PlayerLoop::EarlyUpdate::ClearLines has the
        // namespace VezozEngine.Experimental.PlayerLoop and the name EarlyUpdate/ClearLines. The
        // slash marks nesting in a type, where a dot separates namespaces.
        coreModule.Register<PlayerLoop::EarlyUpdate>(kPlayerLoop, "EarlyUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::AnalyticsCoreStatsUpdate>(kPlayerLoop, "EarlyUpdate/AnalyticsCoreStatsUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::ClearIntermediateRenderers>(kPlayerLoop, "EarlyUpdate/ClearIntermediateRenderers");
        // ClearLines also exists under FixedUpdate. The phase prefix is what tells the two names
        // apart, since the namespace is the same for both.
        coreModule.Register<PlayerLoop::EarlyUpdate::ClearLines>(kPlayerLoop, "EarlyUpdate/ClearLines");
        coreModule.Register<PlayerLoop::EarlyUpdate::DeliverIosPlatformEvents>(kPlayerLoop, "EarlyUpdate/DeliverIosPlatformEvents");
        coreModule.Register<PlayerLoop::EarlyUpdate::DirectorSampleTime>(kPlayerLoop, "EarlyUpdate/DirectorSampleTime");
        coreModule.Register<PlayerLoop::EarlyUpdate::DispatchEventQueueEvents>(kPlayerLoop, "EarlyUpdate/DispatchEventQueueEvents");
        coreModule.Register<PlayerLoop::EarlyUpdate::ExecuteMainThreadJobs>(kPlayerLoop, "EarlyUpdate/ExecuteMainThreadJobs");
        coreModule.Register<PlayerLoop::EarlyUpdate::GpuTimestamp>(kPlayerLoop, "EarlyUpdate/GpuTimestamp");
        coreModule.Register<PlayerLoop::EarlyUpdate::PerformanceAnalyticsUpdate>(kPlayerLoop, "EarlyUpdate/PerformanceAnalyticsUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::PhysicsResetInterpolatedTransformPosition>(kPlayerLoop, "EarlyUpdate/PhysicsResetInterpolatedTransformPosition");
        coreModule.Register<PlayerLoop::EarlyUpdate::PlayerCleanupCachedData>(kPlayerLoop, "EarlyUpdate/PlayerCleanupCachedData");
        coreModule.Register<PlayerLoop::EarlyUpdate::PollHtcsPlayerConnection>(kPlayerLoop, "EarlyUpdate/PollHtcsPlayerConnection");
        coreModule.Register<PlayerLoop::EarlyUpdate::PollPlayerConnection>(kPlayerLoop, "EarlyUpdate/PollPlayerConnection");
        coreModule.Register<PlayerLoop::EarlyUpdate::PresentBeforeUpdate>(kPlayerLoop, "EarlyUpdate/PresentBeforeUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::ProcessMouseInWindow>(kPlayerLoop, "EarlyUpdate/ProcessMouseInWindow");
        coreModule.Register<PlayerLoop::EarlyUpdate::ProcessRemoteInput>(kPlayerLoop, "EarlyUpdate/ProcessRemoteInput");
        coreModule.Register<PlayerLoop::EarlyUpdate::ProfilerStartFrame>(kPlayerLoop, "EarlyUpdate/ProfilerStartFrame");
        coreModule.Register<PlayerLoop::EarlyUpdate::RendererNotifyInvisible>(kPlayerLoop, "EarlyUpdate/RendererNotifyInvisible");
        coreModule.Register<PlayerLoop::EarlyUpdate::ResetFrameStatsAfterPresent>(kPlayerLoop, "EarlyUpdate/ResetFrameStatsAfterPresent");
        coreModule.Register<PlayerLoop::EarlyUpdate::ScriptRunDelayedStartupFrame>(kPlayerLoop, "EarlyUpdate/ScriptRunDelayedStartupFrame");
        coreModule.Register<PlayerLoop::EarlyUpdate::SpriteAtlasManagerUpdate>(kPlayerLoop, "EarlyUpdate/SpriteAtlasManagerUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::TangoUpdate>(kPlayerLoop, "EarlyUpdate/TangoUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::VezozWebRequestUpdate>(kPlayerLoop, "EarlyUpdate/VezozWebRequestUpdate");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateAllVezozWebStreams>(kPlayerLoop, "EarlyUpdate/UpdateAllVezozWebStreams");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateAsyncReadbackManager>(kPlayerLoop, "EarlyUpdate/UpdateAsyncReadbackManager");
        // PostLateUpdate has a nested type of this name too, so a search for the last part alone
        // finds two registrations. An edit meant for one phase has to be made on the line with the
        // matching prefix.
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateCanvasRectTransform>(kPlayerLoop, "EarlyUpdate/UpdateCanvasRectTransform");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateInputManager>(kPlayerLoop, "EarlyUpdate/UpdateInputManager");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateKinect>(kPlayerLoop, "EarlyUpdate/UpdateKinect");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateMainGameViewRect>(kPlayerLoop, "EarlyUpdate/UpdateMainGameViewRect");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdatePreloading>(kPlayerLoop, "EarlyUpdate/UpdatePreloading");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateStreamingManager>(kPlayerLoop, "EarlyUpdate/UpdateStreamingManager");
        coreModule.Register<PlayerLoop::EarlyUpdate::UpdateTextureStreamingManager>(kPlayerLoop, "EarlyUpdate/UpdateTextureStreamingManager");
        // The last of the EarlyUpdate types. A new nested type belongs in the block of the phase
        // that declares it, because the C++ qualification and the string prefix have to name the
        // same phase.
        coreModule.Register<PlayerLoop::EarlyUpdate::XRUpdate>(kPlayerLoop, "EarlyUpdate/XRUpdate");
        // The FixedUpdate phase repeats the pattern. The outer type needs its own line, as the
        // lines of its nested types register only those types.
        coreModule.Register<PlayerLoop::FixedUpdate>(kPlayerLoop, "FixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::AudioFixedUpdate>(kPlayerLoop, "FixedUpdate/AudioFixedUpdate");
        // A separate type from EarlyUpdate::ClearLines. Copying that line and changing only the
        // template argument would compile, but would register this type under the other one's
        // name.
        coreModule.Register<PlayerLoop::FixedUpdate::ClearLines>(kPlayerLoop, "FixedUpdate/ClearLines");
        coreModule.Register<PlayerLoop::FixedUpdate::DirectorFixedSampleTime>(kPlayerLoop, "FixedUpdate/DirectorFixedSampleTime");
        coreModule.Register<PlayerLoop::FixedUpdate::DirectorFixedUpdate>(kPlayerLoop, "FixedUpdate/DirectorFixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::DirectorFixedUpdatePostPhysics>(kPlayerLoop, "FixedUpdate/DirectorFixedUpdatePostPhysics");
        coreModule.Register<PlayerLoop::FixedUpdate::LegacyFixedAnimationUpdate>(kPlayerLoop, "FixedUpdate/LegacyFixedAnimationUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::NewInputFixedUpdate>(kPlayerLoop, "FixedUpdate/NewInputFixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::Physics2DFixedUpdate>(kPlayerLoop, "FixedUpdate/Physics2DFixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::PhysicsFixedUpdate>(kPlayerLoop, "FixedUpdate/PhysicsFixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::ScriptRunBehaviourFixedUpdate>(kPlayerLoop, "FixedUpdate/ScriptRunBehaviourFixedUpdate");
        coreModule.Register<PlayerLoop::FixedUpdate::ScriptRunDelayedFixedFrameRate>(kPlayerLoop, "FixedUpdate/ScriptRunDelayedFixedFrameRate");
        coreModule.Register<PlayerLoop::FixedUpdate::XRFixedUpdate>(kPlayerLoop, "FixedUpdate/XRFixedUpdate");
        // The phases are listed by name, which puts Initialization after FixedUpdate and
        // PostLateUpdate before PreLateUpdate. The position in this list is therefore no guide to
        // when a phase runs.
        coreModule.Register<PlayerLoop::Initialization>(kPlayerLoop, "Initialization");
        coreModule.Register<PlayerLoop::Initialization::AsyncUploadTimeSlicedUpdate>(kPlayerLoop, "Initialization/AsyncUploadTimeSlicedUpdate");
        coreModule.Register<PlayerLoop::Initialization::PlayerUpdateTime>(kPlayerLoop, "Initialization/PlayerUpdateTime");
        coreModule.Register<PlayerLoop::Initialization::SynchronizeInputs>(kPlayerLoop, "Initialization/SynchronizeInputs");
        coreModule.Register<PlayerLoop::Initialization::SynchronizeState>(kPlayerLoop, "Initialization/SynchronizeState");
        // Nested in Initialization despite the EarlyUpdate in its name; the type nested in
        // EarlyUpdate is XRUpdate. The group follows the C++ nesting and not the wording.
        coreModule.Register<PlayerLoop::Initialization::XREarlyUpdate>(kPlayerLoop, "Initialization/XREarlyUpdate");
        // The longest group. Its prefix differs from that of PreLateUpdate by only a few letters,
        // and the compiler does not notice a mix-up inside the string, so compare the prefix with
        // the template argument when adding a line.
        coreModule.Register<PlayerLoop::PostLateUpdate>(kPlayerLoop, "PostLateUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::BatchModeUpdate>(kPlayerLoop, "PostLateUpdate/BatchModeUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::ClearImmediateRenderers>(kPlayerLoop, "PostLateUpdate/ClearImmediateRenderers");
        coreModule.Register<PlayerLoop::PostLateUpdate::DirectorLateUpdate>(kPlayerLoop, "PostLateUpdate/DirectorLateUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::DirectorRenderImage>(kPlayerLoop, "PostLateUpdate/DirectorRenderImage");
        coreModule.Register<PlayerLoop::PostLateUpdate::EndGraphicsJobsAfterScriptLateUpdate>(kPlayerLoop, "PostLateUpdate/EndGraphicsJobsAfterScriptLateUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::EnlightenRuntimeUpdate>(kPlayerLoop, "PostLateUpdate/EnlightenRuntimeUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::ExecuteGameCenterCallbacks>(kPlayerLoop, "PostLateUpdate/ExecuteGameCenterCallbacks");
        coreModule.Register<PlayerLoop::PostLateUpdate::FinishFrameRendering>(kPlayerLoop, "PostLateUpdate/FinishFrameRendering");
        coreModule.Register<PlayerLoop::PostLateUpdate::GUIClearEvents>(kPlayerLoop, "PostLateUpdate/GUIClearEvents");
        coreModule.Register<PlayerLoop::PostLateUpdate::InputEndFrame>(kPlayerLoop, "PostLateUpdate/InputEndFrame");
        coreModule.Register<PlayerLoop::PostLateUpdate::MemoryFrameMaintenance>(kPlayerLoop, "PostLateUpdate/MemoryFrameMaintenance");
        coreModule.Register<PlayerLoop::PostLateUpdate::ParticleSystemEndUpdateAll>(kPlayerLoop, "PostLateUpdate/ParticleSystemEndUpdateAll");
        coreModule.Register<PlayerLoop::PostLateUpdate::PhysicsSkinnedClothBeginUpdate>(kPlayerLoop, "PostLateUpdate/PhysicsSkinnedClothBeginUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::PhysicsSkinnedClothFinishUpdate>(kPlayerLoop, "PostLateUpdate/PhysicsSkinnedClothFinishUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::PlayerEmitCanvasGeometry>(kPlayerLoop, "PostLateUpdate/PlayerEmitCanvasGeometry");
        coreModule.Register<PlayerLoop::PostLateUpdate::PlayerSendFrameComplete>(kPlayerLoop, "PostLateUpdate/PlayerSendFrameComplete");
        coreModule.Register<PlayerLoop::PostLateUpdate::PlayerSendFramePostPresent>(kPlayerLoop, "PostLateUpdate/PlayerSendFramePostPresent");
        coreModule.Register<PlayerLoop::PostLateUpdate::PlayerSendFrameStarted>(kPlayerLoop, "PostLateUpdate/PlayerSendFrameStarted");
        coreModule.Register<PlayerLoop::PostLateUpdate::PlayerUpdateCanvases>(kPlayerLoop, "PostLateUpdate/PlayerUpdateCanvases");
        coreModule.Register<PlayerLoop::PostLateUpdate::PresentAfterDraw>(kPlayerLoop, "PostLateUpdate/PresentAfterDraw");
        coreModule.Register<PlayerLoop::PostLateUpdate::ProcessWebSendMessages>(kPlayerLoop, "PostLateUpdate/ProcessWebSendMessages");
        coreModule.Register<PlayerLoop::PostLateUpdate::ProfilerEndFrame>(kPlayerLoop, "PostLateUpdate/ProfilerEndFrame");
        coreModule.Register<PlayerLoop::PostLateUpdate::ProfilerSynchronizeStats>(kPlayerLoop, "PostLateUpdate/ProfilerSynchronizeStats");
        coreModule.Register<PlayerLoop::PostLateUpdate::ResetInputAxis>(kPlayerLoop, "PostLateUpdate/ResetInputAxis");
        // Update has a nested type of this name as well. Both are registered, as
        // PostLateUpdate/ScriptRunDelayedDynamicFrameRate and
        // Update/ScriptRunDelayedDynamicFrameRate, and neither line stands in for the other.
        coreModule.Register<PlayerLoop::PostLateUpdate::ScriptRunDelayedDynamicFrameRate>(kPlayerLoop, "PostLateUpdate/ScriptRunDelayedDynamicFrameRate");
        coreModule.Register<PlayerLoop::PostLateUpdate::ShaderHandleErrors>(kPlayerLoop, "PostLateUpdate/ShaderHandleErrors");
        coreModule.Register<PlayerLoop::PostLateUpdate::SortingGroupsUpdate>(kPlayerLoop, "PostLateUpdate/SortingGroupsUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::ThreadedLoadingDebug>(kPlayerLoop, "PostLateUpdate/ThreadedLoadingDebug");
        coreModule.Register<PlayerLoop::PostLateUpdate::TriggerEndOfFrameCallbacks>(kPlayerLoop, "PostLateUpdate/TriggerEndOfFrameCallbacks");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateAllRenderers>(kPlayerLoop, "PostLateUpdate/UpdateAllRenderers");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateAllSkinnedMeshes>(kPlayerLoop, "PostLateUpdate/UpdateAllSkinnedMeshes");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateAudio>(kPlayerLoop, "PostLateUpdate/UpdateAudio");
        // The second type of this name, beside the one under EarlyUpdate; each has its own C++
        // type and its own full name.
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateCanvasRectTransform>(kPlayerLoop, "PostLateUpdate/UpdateCanvasRectTransform");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateCaptureScreenshot>(kPlayerLoop, "PostLateUpdate/UpdateCaptureScreenshot");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateCustomRenderTextures>(kPlayerLoop, "PostLateUpdate/UpdateCustomRenderTextures");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateRectTransform>(kPlayerLoop, "PostLateUpdate/UpdateRectTransform");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateResolution>(kPlayerLoop, "PostLateUpdate/UpdateResolution");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateSubstance>(kPlayerLoop, "PostLateUpdate/UpdateSubstance");
        // PreUpdate also has an UpdateVideo, and UpdateVideoTextures on the next line is a third
        // type, not another spelling of this one.
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateVideo>(kPlayerLoop, "PostLateUpdate/UpdateVideo");
        coreModule.Register<PlayerLoop::PostLateUpdate::UpdateVideoTextures>(kPlayerLoop, "PostLateUpdate/UpdateVideoTextures");
        coreModule.Register<PlayerLoop::PostLateUpdate::VFXUpdate>(kPlayerLoop, "PostLateUpdate/VFXUpdate");
        coreModule.Register<PlayerLoop::PostLateUpdate::XRPostPresent>(kPlayerLoop, "PostLateUpdate/XRPostPresent");
        // Starts the types nested in PreLateUpdate. They share kPlayerLoop with the other phases,
        // so only the part before the slash places them here.
        coreModule.Register<PlayerLoop::PreLateUpdate>(kPlayerLoop, "PreLateUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::AIUpdatePostScript>(kPlayerLoop, "PreLateUpdate/AIUpdatePostScript");
        coreModule.Register<PlayerLoop::PreLateUpdate::ConstraintManagerUpdate>(kPlayerLoop, "PreLateUpdate/ConstraintManagerUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::DirectorDeferredEvaluate>(kPlayerLoop, "PreLateUpdate/DirectorDeferredEvaluate");
        coreModule.Register<PlayerLoop::PreLateUpdate::DirectorUpdateAnimationBegin>(kPlayerLoop, "PreLateUpdate/DirectorUpdateAnimationBegin");
        coreModule.Register<PlayerLoop::PreLateUpdate::DirectorUpdateAnimationEnd>(kPlayerLoop, "PreLateUpdate/DirectorUpdateAnimationEnd");
        coreModule.Register<PlayerLoop::PreLateUpdate::EndGraphicsJobsAfterScriptUpdate>(kPlayerLoop, "PreLateUpdate/EndGraphicsJobsAfterScriptUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::LegacyAnimationUpdate>(kPlayerLoop, "PreLateUpdate/LegacyAnimationUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::ParticleSystemBeginUpdateAll>(kPlayerLoop, "PreLateUpdate/ParticleSystemBeginUpdateAll");
        coreModule.Register<PlayerLoop::PreLateUpdate::ScriptRunBehaviourLateUpdate>(kPlayerLoop, "PreLateUpdate/ScriptRunBehaviourLateUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::RUroUpdate>(kPlayerLoop, "PreLateUpdate/RUroUpdate");
        coreModule.Register<PlayerLoop::PreLateUpdate::UpdateMasterServerInterface>(kPlayerLoop, "PreLateUpdate/UpdateMasterServerInterface");
        coreModule.Register<PlayerLoop::PreLateUpdate::UpdateNetworkManager>(kPlayerLoop, "PreLateUpdate/UpdateNetworkManager");
        // Starts the PreUpdate types, whose prefix is the shortest of those beginning with Pre;
        // PreUpdate/AIUpdate and PreLateUpdate/AIUpdatePostScript are unrelated entries.
        coreModule.Register<PlayerLoop::PreUpdate>(kPlayerLoop, "PreUpdate");
        coreModule.Register<PlayerLoop::PreUpdate::AIUpdate>(kPlayerLoop, "PreUpdate/AIUpdate");
        coreModule.Register<PlayerLoop::PreUpdate::CheckTexFieldInput>(kPlayerLoop, "PreUpdate/CheckTexFieldInput");
        coreModule.Register<PlayerLoop::PreUpdate::IMGUISendQueuedEvents>(kPlayerLoop, "PreUpdate/IMGUISendQueuedEvents");
        coreModule.Register<PlayerLoop::PreUpdate::NewInputUpdate>(kPlayerLoop, "PreUpdate/NewInputUpdate");
        coreModule.Register<PlayerLoop::PreUpdate::Physics2DUpdate>(kPlayerLoop, "PreUpdate/Physics2DUpdate");
        coreModule.Register<PlayerLoop::PreUpdate::PhysicsUpdate>(kPlayerLoop, "PreUpdate/PhysicsUpdate");
        // Only a nested player-loop type. The class whose DoSendMouseEvents and SetMouseMoved are
        // bound above is the one registered at the end of this function.
        coreModule.Register<PlayerLoop::PreUpdate::SendMouseEvents>(kPlayerLoop, "PreUpdate/SendMouseEvents");
        coreModule.Register<PlayerLoop::PreUpdate::UpdateVideo>(kPlayerLoop, "PreUpdate/UpdateVideo");
        coreModule.Register<PlayerLoop::PreUpdate::WindUpdate>(kPlayerLoop, "PreUpdate/WindUpdate");
        // The last phase. Its bare name is also the ending of many other entries, so a lookup has
        // to compare the whole name and the namespace, not just an ending.
        coreModule.Register<PlayerLoop::Update>(kPlayerLoop, "Update");
        coreModule.Register<PlayerLoop::Update::DirectorUpdate>(kPlayerLoop, "Update/DirectorUpdate");
        coreModule.Register<PlayerLoop::Update::ScriptRunBehaviourUpdate>(kPlayerLoop, "Update/ScriptRunBehaviourUpdate");
        coreModule.Register<PlayerLoop::Update::ScriptRunDelayedDynamicFrameRate>(kPlayerLoop, "Update/ScriptRunDelayedDynamicFrameRate");
        coreModule.Register<PlayerLoop::Update::ScriptRunDelayedTasks>(kPlayerLoop, "Update/ScriptRunDelayedTasks");
        // The remaining experimental types each sit in a namespace of their own, written out in
        // place. This LowLevel is the one under VezozEngine.Experimental, separate from the
        // Vezoz.Collections.LowLevel used above.
        coreModule.Register<Experimental::LowLevel::PlayerLoopSystemInternal>("VezozEngine.Experimental.LowLevel", "PlayerLoopSystemInternal");
        // Experimental::Playables and Playables are two namespaces. kPlayables names the second
        // one, so using it here would place the class under the wrong namespace without a compile
        // error.
        coreModule.Register<Experimental::Playables::TexturePlayableOutput>("VezozEngine.Experimental.Playables", "TexturePlayableOutput");
        coreModule.Register<Experimental::U2D::SpriteBone>("VezozEngine.Experimental.U2D", "SpriteBone");
        // Hands the module to the function declared beside the rendering hook classes, so their
        // names and bindings are kept with them and not repeated here.
        Experimental::Rendering::RegisterRenderingHookClasses(coreModule);
        // Interfaces go through the same Register call as classes. From inside VezozEngine the
        // plain name Playables means VezozEngine::Playables, which agrees with kPlayables.
        coreModule.Register<Playables::INotificationReceiver>(kPlayables, "INotificationReceiver");
        // Registers the interface whose eight callbacks are named in its Bind at the top.
        coreModule.Register<Playables::IPlayableBehaviour>(kPlayables, "IPlayableBehaviour");
        // Called between two direct registrations of the same namespace; like the other helpers it
        // receives the module and returns nothing to check.
        Playables::RegisterPlayableTypeClasses(coreModule);
        coreModule.Register<Playables::ScriptPlayableOutput>(kPlayables, "ScriptPlayableOutput");

        // From here on the types lie directly in VezozEngine. They need no C++ qualification,
        // because this function is in that namespace, but the string still has to be given in
        // full.
        coreModule.Register<AssemblyIsEditorAssembly>("VezozEngine", "AssemblyIsEditorAssembly");
        coreModule.Register<ContextMenu>("VezozEngine", "ContextMenu");
        coreModule.Register<PreferBinarySerialization>("VezozEngine", "PreferBinarySerialization");
        coreModule.Register<SerializePrivateVariables>("VezozEngine", "SerializePrivateVariables");
        coreModule.Register<Gradient>("VezozEngine", "Gradient");
        // This helper and the next three each cover one group of classes. A class added to such a
        // group belongs in its helper; adding it here as well would register it twice.
        RegisterDisplayClass(coreModule);
        RegisterCameraClasses(coreModule);
        RegisterLightClasses(coreModule);
        RegisterGeometryUtilityClasses(coreModule);
        coreModule.Register<FailedToLoadScriptObject>("VezozEngine", "FailedToLoadScriptObject");
        // The interface is registered under its own name, next to ordinary classes, with the two
        // callbacks that its Bind names.
        coreModule.Register<ISerializationCallbackReceiver>("VezozEngine", "ISerializationCallbackReceiver");
        coreModule.Register<LowerResBlitTexture>("VezozEngine", "LowerResBlitTexture");
        // Three more helpers follow the same scheme, each given the same module, before the list
        // returns to single classes.
        RegisterMeshClasses(coreModule);
        RegisterRendererClasses(coreModule);
        RegisterSpriteClasses(coreModule);
        coreModule.Register<Rigidbody>("VezozEngine", "Rigidbody");
        coreModule.Register<PreloadData>("VezozEngine", "PreloadData");
        // The full name is VezozEngine.SendMouseEvents, which does not clash with
        // PreUpdate/SendMouseEvents because both the namespace and the class name differ.
        coreModule.Register<SendMouseEvents>("VezozEngine", "SendMouseEvents");
    }
}
