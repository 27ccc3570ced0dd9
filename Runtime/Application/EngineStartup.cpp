#include "Runtime/Application/EngineStartup.h"

#include "Runtime/Shaders/CGProgram.h"
#include "Runtime/Shaders/ComputeShader.h"

#include <limits>
#include <set>
#include <string>

#include "Modules/ModuleTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationCurveBinding.h"
#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/Animation/LegacyCurveBinding.h"
#include "Runtime/Animation/HumanCurveNames.h"
#include "Runtime/Application/EngineModules.h"
#include "Runtime/Allocator/SanitizerBuild.h"
#include "Platform/AppShell/Clock.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderSetup.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/GrabPasses.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbe.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/Camera/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderLayers/FlareLayer.h"
#include "Runtime/Camera/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GI/Enlighten/GIModule.h"
#include "Runtime/Graphics/GLESFormatServices.h"
#include "Runtime/Graphics/MetalImageServices.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Mesh/VertexLayout.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/CubemapArrayTexture.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/AsyncReadbackManager.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/FlareManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderPipeline.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/GPUFencePool.h"
#include "Runtime/GfxDevice/GfxDeviceResourceCallbacks.h"
#include "Runtime/SceneManager/LoadSceneOperation.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshAsyncUpload.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Graphics/RendererSystems.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureQualityTargets.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/BootConfig.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Application/Player/PlayerRenderFrame.h"
#include "Runtime/Animation/constraints/ConstraintComponents.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Director/Animation/AnimatorControllerPlayable.h"
#include "Runtime/Director/Animation/LegacyAnimation.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Application/Player/PlayerShutdown.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/AnimationEventDispatch.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Misc/PluginMessageQueue.h"
#include "Runtime/Mono/ScriptMessages.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Export/Scripting/CoreScriptingBindings.h"
#include "Runtime/Export/Animation/AnimationBindings.h"
#include "Runtime/Export/Animation/StateMachineBehaviourMessages.h"
#include "Runtime/Export/UI/UIBindings.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingExceptionReport.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"
#include "Runtime/Scripting/ScriptingClassProxy.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/Scripting/ManagedValueTypeSizes.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Graphics/MaterialLending.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/MaterialTextureAccess.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/UIModuleRegistration.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBatchDrawing.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/RuntimeInitialize.h"
#include "Runtime/Utilities/RuntimeInitializeModules.h"
#include "Runtime/serialize/AwakeFromLoadQueue.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/ScriptHostHooks.h"
#include "Runtime/serialize/TypeConversions.h"

void RegisterAllClasses()
{
    RegisterBaseClassesTypes();
    RegisterGameObjectTypes();
    RegisterTransformTypes();
    RegisterRectTransformType();
    RegisterBehaviourType();
    RegisterTextAssetType();
    RegisterMeshTypes();
    RegisterRendererType();
    RegisterMeshRendererType();
    RegisterSkinnedMeshRendererType();
    RegisterPreloadDataType();
    RegisterMonoScriptType();
    RegisterMonoManagerTypes();
    RegisterMonoBehaviourType();
    RegisterDelayedCallManagerType();
    RegisterTimeManagerType();
    RegisterInputManagerType();
    RegisterGraphicsSettingsType();
    RegisterQualitySettingsType();
    RegisterPlayerSettingsType();
    RegisterBuildSettingsType();
    RegisterResourceManagerType();
    RegisterRuntimeInitializeOnLoadManagerType();
    RegisterTextureType();
    RegisterTexture2DType();
    RegisterCubemapType();
    RegisterTexture3DType();
    RegisterTexture2DArrayType();
    RegisterCubemapArrayType();
    RegisterRenderTextureType();
    RegisterCustomRenderTextureType();
    RegisterLowerResBlitTextureType();
    RegisterShaderType();
    RegisterLightType();
    RegisterCameraType();
    RegisterGUIElementType();
    RegisterGUILayerType();
    RegisterFlareLayerType();
    RegisterFlareType();
    RegisterRenderSettingsType();
    RegisterLightmapSettingsType();
    RegisterLightProbesType();
    RegisterReflectionProbeType();
    RegisterMaterialType();
    RegisterScriptMapperType();
    RegisterComputeShaderType();
    RegisterCGProgramType();
    RegisterSpriteTypes();
    RegisterSpriteRendererType();
    // The modules' own classes, each module's with its registration.
    RegisterModuleTypes();
}

namespace
{
    const EngineStartOptions* s_Options = nullptr;
    bool s_Started = false;

    void RecordMainThread() { CurrentThread::SetAsMainThread(); }

    // Sanitizer builds stay on the bootstrap allocator, so that every block
    // comes straight from the sanitizer's own heap and its checks see it.
    void InitializeEngineMemory()
    {
        if (!VzSanitizerHeapInUse())
            InitializeMemory();
    }
    void CreateScriptingClassProxyRegistry() { GetScriptingClassProxyRegistry(); }
    // The player's last frame upkeep, with clean-up on: what the frame
    // allocators still hold is reported as a leak.
    void FinishMemoryFrames() { GetMemoryManager().FrameMaintenance(true); }
    // Last of all: the memory manager falls back to its bootstrap allocator,
    // which serves whatever the process still asks for on its way out.
    void ReleaseMemory() { GetMemoryManager().ThreadCleanup(); }

    // Hooks one area lends another: each is declared by its consumer and
    // installed here only, each install row with its remove row on the way
    // down.
    // Managed code's "now" runs on the process clock, so a stepped run reads
    // the dates it stepped to, never the machine's.
    // The quality level a player chose before comes from the preference
    // store: an integer only, as two reads with different defaults agree.
    bool QualityPreference(const char* key, int32_t* value)
    {
        const core::string name(key);
        const int32_t low = PlayerPrefs::GetInt(name, std::numeric_limits<int32_t>::min());
        if (low != PlayerPrefs::GetInt(name, std::numeric_limits<int32_t>::max()))
            return false;
        *value = low;
        return true;
    }
    // The scaled surfaces hand the device the active quality level's
    // vertical-sync count with each frame record.
    int32_t ActiveVSyncCount()
    {
        const QualitySettings* quality = GetQualitySettingsOrNull();
        return quality != nullptr ? quality->GetVSyncCount() : 0;
    }
    // The device skips a texture's top mips by their byte sizes, which the
    // textures' size rule gives.
    uint32_t TextureLevelSize(int32_t width, int32_t height, int32_t format)
    {
        return static_cast<uint32_t>(ComputeTextureSize(width, height, format));
    }
    // At each frame's end the fences found passed go back to their pool,
    // beside the collection of the temporary render textures.
    void CollectTemporaryRenderTextures();
    void FinishFrameGraphics()
    {
        ReleaseFrameTempGeometryBuffers();
        CollectTemporaryRenderTextures();
        if (GPUFencePool* fences = GetGPUFencePool())
            fences->ProcessPending();
    }
    // Temporary render textures unused for 15 frames go at each frame's end;
    // readbacks are polled early in the frame.
    void CollectTemporaryRenderTextures() { GetRenderBufferManager().GarbageCollect(15); }
    // A finished scene load lets go of every temporary nobody holds.
    void CollectTemporariesAfterSceneLoad(const SceneLoadTimes&, const char*) { GetRenderBufferManager().GarbageCollect(0); }
    // Unloading unused assets empties the pools. The pool destroys a lent
    // texture only when it comes back, so the grab textures go back first
    // and are destroyed with the rest (forgetting them would keep them).
    void EmptyTemporariesForUnload()
    {
        ReleaseGrabTextures();
        ReleaseCoveredRunPicture();
        GetRenderBufferManager().Cleanup();
    }
    // Every object is deleted at exit, the pool's textures too: what the grab
    // passes and the sprite picture hold goes back first, so that none is
    // given back after it went.
    void ReturnHeldTemporariesBeforeObjectsGo()
    {
        ReleaseGrabTextures();
        ReleaseCoveredRunPicture();
    }
    // The temporary geometry buffers of devices without scratch memory.
    GfxBuffer* GetTempGfxBuffer(uint64_t size, uint32_t usageFlags, uint32_t stride)
    {
        return GetRenderBufferManager().buffers.GetTempBuffer(size, usageFlags, stride);
    }
    void ReleaseTempGfxBuffer(GfxBuffer* buffer) { GetRenderBufferManager().buffers.ReleaseTempBuffer(buffer); }
    // Readback requests hold their managed callbacks until they are recycled.
    void FlushAsyncReadbacks() { GetAsyncReadbackManager().Flush(); }
    void InstallRenderTextureServices()
    {
        InitializeRenderBufferManager();
        InitializeAsyncReadbackManager();
        InitializeCustomRenderTextureManager();
        CreateGPUFencePool();
        SetPlayerLoopSystemCallback("EarlyUpdate/UpdateAsyncReadbackManager", &UpdateAsyncReadbackManager);
        GetGfxDeviceResourcesRecreatedCallbacks().Register(&ReinitializeCustomRenderTextures);
        SetPlayerLoopHook(kHookFrameComplete, &FinishFrameGraphics);
        // A device that lost its resources releases every render texture;
        // each is made again when next used.
        GetGfxDeviceModuleSlots().recreateAllRenderTextures = &RenderTexture::ReleaseAll;
        GetGfxDeviceModuleSlots().getTempBuffer = &GetTempGfxBuffer;
        GetGfxDeviceModuleSlots().releaseTempBuffer = &ReleaseTempGfxBuffer;
        GetSceneLoadTimeCallbacks().Register(&CollectTemporariesAfterSceneLoad);
        GetGlobalCallbacks().Get<kGlobalCallbackUnloadUnusedAssets>().Register(&EmptyTemporariesForUnload);
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeCleanupAllObjects>().Register(&ReturnHeldTemporariesBeforeObjectsGo);
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Register(&FlushAsyncReadbacks);
    }
    void RemoveRenderTextureServices()
    {
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Unregister(&FlushAsyncReadbacks);
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&ReturnHeldTemporariesBeforeObjectsGo);
        GetGlobalCallbacks().Get<kGlobalCallbackUnloadUnusedAssets>().Unregister(&EmptyTemporariesForUnload);
        GetSceneLoadTimeCallbacks().Unregister(&CollectTemporariesAfterSceneLoad);
        // This frame's temporary geometry buffers go back before the pool goes.
        ReleaseFrameTempGeometryBuffers();
        GetGfxDeviceModuleSlots().releaseTempBuffer = nullptr;
        GetGfxDeviceModuleSlots().getTempBuffer = nullptr;
        GetGfxDeviceModuleSlots().recreateAllRenderTextures = nullptr;
        SetPlayerLoopHook(kHookFrameComplete, nullptr);
        GetGfxDeviceResourcesRecreatedCallbacks().Unregister(&ReinitializeCustomRenderTextures);
        SetPlayerLoopSystemCallback("EarlyUpdate/UpdateAsyncReadbackManager", nullptr);
        CleanupCustomRenderTextureManager();
        DestroyGPUFencePool();
        CleanupAsyncReadbackManager();
        // Grab textures still held go back first, so the pool destroys them
        // with the rest and no grab outlives its pool.
        ReleaseGrabTextures();
        ReleaseCoveredRunPicture();
        CleanupRenderBufferManager();
    }
    // The pipeline asset as the script layer sees it, for the pipeline hand-over.
    bool PipelineManagedRuntimeUp()
    {
        const MonoManager* manager = GetMonoManagerPtr();
        return manager != nullptr && manager->HasLoadedAssemblies();
    }
    ScriptingObjectPtr PipelineAssetInstance(Object& asset)
    {
        return asset.Is<MonoBehaviour>() ? static_cast<MonoBehaviour&>(asset).GetInstance() : ScriptingObjectPtr();
    }
    // The materials' answers to the renderers and the graphics settings, and
    // the pipeline asset's default materials to them and to the UI.
    void InstallMaterialLending()
    {
        SetRendererMaterialAccess(GetMaterialRendererAccess());
        GraphicsSettingsHooks hooks = GetGraphicsSettingsHooks();
        AddMaterialOperations(hooks);
        SetGraphicsSettingsHooks(hooks);
        ScriptablePipelineAssetAccess access;
        access.managedRuntimeUp = &PipelineManagedRuntimeUp;
        access.managedInstance = &PipelineAssetInstance;
        InstallPipelineDefaultMaterialHooks(access);
        CanvasDrawHooks canvas = GetCanvasDrawHooks();
        canvas.pipelineMaterial = &GetPipelineDefaultMaterial;
        SetCanvasDrawHooks(canvas);
    }
    void RemoveMaterialLending()
    {
        CanvasDrawHooks canvas = GetCanvasDrawHooks();
        canvas.pipelineMaterial = nullptr;
        SetCanvasDrawHooks(canvas);
        RemovePipelineDefaultMaterialHooks();
        GraphicsSettingsHooks hooks = GetGraphicsSettingsHooks();
        RemoveMaterialOperations(hooks);
        SetGraphicsSettingsHooks(hooks);
        SetRendererMaterialAccess(nullptr);
    }
    // The camera render manager's links to script components, which live
    // above the cameras.
    void LinkRenderObjectNode(ListNode<MonoBehaviour>& node)
    {
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->GetRenderObjectBehaviours().push_back(node);
    }
    Object* FindCameraOf(GameObject& gameObject) { return gameObject.QueryComponent<Camera>(); }
    void SendOnRenderObject(MonoBehaviour& behaviour) { behaviour.CallOnRenderObject(); }
    // A script's "OnRenderImage" as one of its camera's image filters, from
    // its enabling to its disabling.
    void SendOnRenderImage(Behaviour* behaviour, RenderTexture* source, RenderTexture* destination)
    {
        static_cast<MonoBehaviour*>(behaviour)->CallOnRenderImage(source, destination);
    }
    void AddScriptImageFilter(Object& camera, MonoBehaviour& behaviour, bool transformsToLDR, int placement)
    {
        ImageFilter filter;
        filter.behaviour = &behaviour;
        filter.callback = &SendOnRenderImage;
        filter.transformsToLDR = transformsToLDR;
        filter.stage = placement;
        GetImageFilters(static_cast<Camera&>(camera).GetRenderLoop()).RegisterFilter(filter);
    }
    void RemoveScriptImageFilter(Object& camera, MonoBehaviour& behaviour)
    {
        GetImageFilters(static_cast<Camera&>(camera).GetRenderLoop()).UnregisterFilter(&behaviour, &SendOnRenderImage);
    }
    const MonoBehaviourRenderHooks kCameraScriptHooks = {&FindCameraOf, &AddScriptImageFilter, &RemoveScriptImageFilter, &LinkRenderObjectNode};
    // A camera with image filters renders into a texture of its stack, which
    // the filters take as their source.
    bool CameraHasImageFilters(const Camera& camera)
    {
        ImageFilters& filters = GetImageFilters(const_cast<Camera&>(camera).GetRenderLoop());
        return !filters.GetOpaqueFilters().empty() || !filters.GetFinalFilters().empty();
    }
    void InstallCameraFrameHooks()
    {
        SetRenderTextureCameraQueries(GetRenderManagerTextureQueries());
        SetTextureStreamingCameraSource(&GatherStreamingViewPoints);
        SetRenderObjectInvoker(&SendOnRenderObject);
        SetMonoBehaviourRenderHooks(&kCameraScriptHooks);
        SetCameraImageEffectQuery(&CameraHasImageFilters);
    }
    void RemoveCameraFrameHooks()
    {
        SetCameraImageEffectQuery(nullptr);
        SetMonoBehaviourRenderHooks(nullptr);
        SetRenderObjectInvoker(nullptr);
        SetTextureStreamingCameraSource(nullptr);
        SetRenderTextureCameraQueries(RenderTextureCameraQueries());
    }

    // The canvases' frame work: updates and emission from their player-loop
    // systems and before on-demand camera renders, overlays after each
    // display's cameras.
    void InstallCanvasFrameHooks()
    {
        SetPlayerLoopHook(kHookCanvasUpdate1, &UI::UpdateCanvasesHook);
        SetPlayerLoopHook(kHookCanvasGeometry1, &UI::EmitCanvasGeometryHook);
        SetPlayerLoopDisplayHook(kHookDisplayOverlay, &UI::DrawOverlaysHook);
        SetCameraOnDemandRenderHook(&UI::OnDemandCameraRenderHook);
    }
    void RemoveCanvasFrameHooks()
    {
        SetCameraOnDemandRenderHook(nullptr);
        SetPlayerLoopDisplayHook(kHookDisplayOverlay, nullptr);
        SetPlayerLoopHook(kHookCanvasGeometry1, nullptr);
        SetPlayerLoopHook(kHookCanvasUpdate1, nullptr);
    }

    int32_t ShaderPropertyIDOf(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    // State machine behaviours are script components, above the animator.
    core::string BehaviourScriptClassName(Object& object)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
        return behaviour != nullptr ? behaviour->GetScriptClassName() : core::string();
    }
    bool BehaviourIsShared(Object& object)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(&object);
        return behaviour != nullptr && behaviour->GetScriptCache() != nullptr &&
               behaviour->GetScriptCache()->isSharedBetweenAnimators;
    }
    Object* CloneBehaviour(Object& object) { return CloneObject(object); }
    void DestroyBehaviour(Object& object) { DestroyObjectHighLevel(&object, true); }
    // Animator culling watches renderers, which sit above the animator.
    Object* FirstRendererOf(GameObject& gameObject) { return gameObject.QueryComponent<Renderer>(); }
    bool IsRendererVisible(Object& renderer) { return static_cast<Renderer&>(renderer).IsVisibleInScene(); }
    bool IsMaterialPropertyTarget(const BoundCurve& target)
    {
        return target.customBinding != nullptr &&
               target.customBinding == GetGenericBindingCache().GetCustomBinding(kRendererMaterialBindingKind);
    }
    void ClearMaterialProperties(Object& renderer) { static_cast<Renderer&>(renderer).ClearCustomProperties(); }
    // Legacy states deliver their clips' events to the scripts, which sit
    // above the animation code.
    bool FireLegacyAnimationEvent(AnimationEvent& event, Animation& component, const void* stateSender)
    {
        return FireEvent(event, component, stateSender, nullptr, nullptr);
    }
    void InstallEngineHooks()
    {
        InstallBootConfigHeadlessQuery();
        mrt::DateTime::SetProcessClock(&appshell::GetClockSeconds);
        GetGfxDeviceModuleSlots().activeVSyncCount = &ActiveVSyncCount;
        GetGfxDeviceModuleSlots().computeTextureSize = &TextureLevelSize;
        GetGfxDeviceModuleSlots().createGLESDevice = &CreateGfxDeviceGLES;
        GetGfxDeviceModuleSlots().createMetalDevice = &CreateGfxDeviceMetal;
        InstallTextureQualityTargets();
        InstallSharedTextureDataRelease();
        InstallGLESFormatServices();
        InstallMetalImageServices();
        InstallMaterialHooks();
        SetMaterialTextureAccess(GetTextureAccessForMaterials());
        // The built-in textures live in the device's render context and end
        // with it: made once graphics are up, forgotten before every object
        // goes.
        GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Register(&InitializeBuiltinTextures);
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeCleanupAllObjects>().Register(&ReleaseBuiltinTextures);
        InstallRenderTextureServices();
        InstallImageFilterHooks();
        InstallGrabPasses();
        // Controllers listen to the clips they play.
        SetMotionUserListAccess(&AnimationClipControllerLinks);
        // Material curves name their properties by the shaders' ids.
        SetShaderPropertyIDLookup(&ShaderPropertyIDOf);
        // Legacy material curves write into the renderers' own materials.
        SetMaterialCurveWriter(&WriteRendererMaterialCurve);
        // The player loop's frame rendering draws the cameras.
        SetPlayerRenderFrameFunction(&PlayerRenderFrame);
        // A rect transform reset on a sprite's game object takes the sprite's size.
        SetRectTransformSpriteQuery(&QuerySpriteForRectTransform);
        SetQualityPreferenceQuery(&QualityPreference);
        SetAnimatorRendererHooks(
            AnimatorRendererHooks{&FirstRendererOf, &IsRendererVisible, &IsMaterialPropertyTarget, &ClearMaterialProperties});
        SetLegacyAnimationHooks(LegacyAnimationHooks{&FireLegacyAnimationEvent});
        SetStateMachineBehaviourHooks(StateMachineBehaviourHooks{
            &BehaviourScriptClassName, &BehaviourIsShared, &CloneBehaviour, &DestroyBehaviour,
            &StateMachineBehaviourMethodParameterCount, &IsStateMachineBehaviourEnabled, &InvokeStateMachineBehaviourMethod});
    }
    void RemoveEngineHooks()
    {
        SetAnimatorRendererHooks(AnimatorRendererHooks());
        SetLegacyAnimationHooks(LegacyAnimationHooks());
        SetStateMachineBehaviourHooks(StateMachineBehaviourHooks());
        SetMaterialCurveWriter(nullptr);
        SetShaderPropertyIDLookup(nullptr);
        SetMotionUserListAccess(nullptr);
        SetQualityPreferenceQuery(nullptr);
        SetRectTransformSpriteQuery(nullptr);
        SetPlayerRenderFrameFunction(nullptr);
        RemoveGrabPasses();
        RemoveImageFilterHooks();
        RemoveRenderTextureServices();
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeCleanupAllObjects>().Unregister(&ReleaseBuiltinTextures);
        GetGlobalCallbacks().Get<kGlobalCallbackInitializedEngineGraphics>().Unregister(&InitializeBuiltinTextures);
        SetMaterialTextureAccess(nullptr);
        RemoveMaterialHooks();
        RemoveGLESFormatServices();
        RemoveSharedTextureDataRelease();
        RemoveTextureQualityTargets();
        GetGfxDeviceModuleSlots().createMetalDevice = nullptr;
        GetGfxDeviceModuleSlots().createGLESDevice = nullptr;
        GetGfxDeviceModuleSlots().computeTextureSize = nullptr;
        GetGfxDeviceModuleSlots().activeVSyncCount = nullptr;
        mrt::DateTime::SetProcessClock(nullptr);
        RemoveBootConfigHeadlessQuery();
    }

    // Log entries carry managed stack traces while a scripting manager has
    // its assemblies loaded: from the end of its load until it goes or the
    // runtime stops.
    void InstallManagedStackTraceHook() { SetManagedStackTraceHook(&ScriptingManagedStackTraceHook); }
    void RemoveManagedStackTraceHook() { SetManagedStackTraceHook(nullptr); }
    // The managed assemblies are about to go: whoever holds managed handles
    // lets go of them while the domain still answers.
    void BeforeManagedDomainUnload()
    {
        GetGlobalCallbacks().Get<kGlobalCallbackBeforeDomainUnload>().Invoke();
        RemoveManagedStackTraceHook();
    }
    void InstallScriptingRuntimeHooks()
    {
        ScriptingRuntimeHooks hooks;
        hooks.assembliesLoaded = &InstallManagedStackTraceHook;
        hooks.assembliesUnloaded = &BeforeManagedDomainUnload;
        SetScriptingRuntimeHooks(hooks);
    }
    void RemoveScriptingRuntimeHooks()
    {
        SetScriptingRuntimeHooks(ScriptingRuntimeHooks());
        RemoveManagedStackTraceHook();
    }

    // The rect transform asks only while a scripting manager is in its slot.
    void InstallReapplyDrivenPropertiesHook() { SetReapplyDrivenPropertiesHook(&ReapplyDrivenPropertiesInManagedCode); }
    void RemoveReapplyDrivenPropertiesHook() { SetReapplyDrivenPropertiesHook(nullptr); }

    // The script component's answers, for as long as its class is set up.
    // A clone of a script host carries its source's script (or, without a
    // script asset, its class) before the source's fields are read into it.
    void AssignCloneScript(Object& source, Object& clone)
    {
        IManagedObjectHost* from = IManagedObjectHost::GetManagedObjectHost(&source);
        IManagedObjectHost* to = IManagedObjectHost::GetManagedObjectHost(&clone);
        if (from != nullptr && to != nullptr)
            to->GetManagedReference().CopyScriptFrom(clone, from->GetManagedReference());
    }
    void InstallScriptComponentHooks()
    {
        SetScriptComponentHooks(GetMonoBehaviourScriptComponentHooks());
        SetScriptHostHooks(GetMonoBehaviourScriptHostHooks());
        SetPluginScriptMessageSender(&SendMessageToGameObject);
        SetCloneScriptHooks(CloneScriptHooks{&AssignCloneScript});
    }
    void RemoveScriptComponentHooks()
    {
        SetCloneScriptHooks(CloneScriptHooks());
        SetPluginScriptMessageSender(nullptr);
        SetScriptComponentHooks(ScriptComponentHooks());
        SetScriptHostHooks(ScriptHostHooks());
    }

    // The loader of the global assets reads preload data's list.
    void InstallPreloadDataAssetList() { SetPreloadDataAssetListFunction(&ListPreloadAssets); }
    void RemovePreloadDataAssetList() { SetPreloadDataAssetListFunction(nullptr); }

    // DontDestroyOnLoad reaches the scene manager, once there is one.
    void InstallDontDestroyOnLoad() { SetDontDestroyOnLoadFunction(&KeepRootAcrossLoads); }
    void RemoveDontDestroyOnLoad() { SetDontDestroyOnLoadFunction(nullptr); }

    void InstallBeforeRenderHook() { SetPlayerLoopHook(kHookBeforeRender, &InvokeOnBeforeRender); }
    void RemoveBeforeRenderHook() { SetPlayerLoopHook(kHookBeforeRender, nullptr); }

    // The director's image stage draws only in an active frame on a device that can.
    bool DirectorMayRenderImage()
    {
        GfxDevice* device = GetGfxDevicePtr();
        return GetPlayerFrameActiveFlag() && device != nullptr && device->IsValidState();
    }
    void InstallDirector() { InstallDirectorPlayerLoop(&DirectorMayRenderImage); }

    void RegisterClassesWithOptions()
    {
        RegisterAllClasses();
        for (void (*registerTypes)() : s_Options->registerNativeTypes)
            registerTypes();
    }

    void InitializeAllTypes() { GetTypeRegistry().InitializeAllTypes(); }

    void CreateExecutionOrderTable()
    {
        CreateTypeExecutionOrderTable();
        PresetAwakeQueues();
    }

    void InitializeMessageHandler() { GetMessageHandler().Initialize(Object::GetTypeStatic()); }
    void CleanupMessageHandler() { GetMessageHandler().Cleanup(); }

    void InitializeModules()
    {
        ModuleLifecycleCallbacks& modules = GetModuleLifecycleCallbacks();
        SetStaticModuleRegistration(&RegisterStaticModules);
        const bool first = !modules.modulesInitialized;
        InitializeEngineModulesOnce(modules);
        if (first)
            modules.initialize.Invoke();
    }
    void CleanupModules() { GetModuleLifecycleCallbacks().cleanup.Invoke(); }

    void CallStaticInitializers() { GetTypeRegistry().CallStaticInitializers(); }
    void CallStaticCleanups() { GetTypeRegistry().CallStaticCleanups(); }
    void CallStaticPostInitializers() { GetTypeRegistry().CallStaticPostInitializers(); }

    void BuildMessageMatrix()
    {
        for (void (*registerCallbacks)() : s_Options->registerMessageCallbacks)
            registerCallbacks();
        GetMessageHandler().BuildMessageMatrix();
    }

    // The reflection registry cannot forget a class, so each assembly's
    // classes are registered the first time the engine starts with it.
    std::set<std::string>& RegisteredAssemblies()
    {
        static std::set<std::string> s_Names;
        return s_Names;
    }
    std::set<void (*)()>& RegisteredClassFunctions()
    {
        static std::set<void (*)()> s_Functions;
        return s_Functions;
    }

    void RegisterManagedAssemblies()
    {
        mrt::Registry& registry = mrt::Registry::Get();
        for (const EngineManagedAssembly& assembly : s_Options->managedAssemblies)
        {
            mrt::Assembly& added = registry.AddAssembly(assembly.fileName);
            if (RegisteredAssemblies().insert(assembly.fileName).second && assembly.registerClasses != nullptr)
                assembly.registerClasses(added);
        }
        for (void (*registerClasses)() : s_Options->registerManagedClasses)
            if (RegisteredClassFunctions().insert(registerClasses).second)
                registerClasses();
    }

    // Bindings pass these values by address: a size that differs between the
    // two sides is reported once, at start, rather than as corrupted memory.
    void CheckValueTypeSizes()
    {
        CheckManagedValueTypeSizes();
    }

    // The core class table is filled here, on the main thread, before the
    // program's loading and worker threads can read it (the managed-field
    // transfer runs there too); the player fills it at its scripting start.
    // A program that brings no core module has nothing to fill it from.
    void FillProgramCoreScriptingClasses()
    {
        mrt::Registry& registry = mrt::Registry::Get();
        if (registry.FindAssembly("VezozEngine.CoreModule.dll") == nullptr)
            return;
        // A program without a scripting manager loads no assembly list of
        // its own: its registered assemblies stand in, in registration order.
        static ScriptingLoadedAssemblies* s_Assemblies = new ScriptingLoadedAssemblies(kMemScriptManager);
        s_Assemblies->Clear();
        for (mrt::Assembly* assembly : registry.Assemblies())
            if (assembly != &registry.CoreLibrary())
                s_Assemblies->Add(assembly->Name().c_str(), assembly->Name() == "VezozEngine.CoreModule.dll" ? 2 : 0, assembly);
        SetProgramScriptingLoadedAssemblies(s_Assemblies);
        if (GetScriptingLoadedAssemblies() == nullptr)
            SetScriptingLoadedAssemblies(s_Assemblies);
        // A fresh fill, whatever an earlier reader found; the scripting
        // start and shutdown passes then refill and release it as usual.
        FillCoreScriptingClasses();
        RegisterScriptingClassesInitCleanup(&FillCoreScriptingClasses, &ReleaseCoreScriptingClasses);
    }
    void ReleaseProgramCoreScriptingClasses()
    {
        ReleaseCoreScriptingClasses();
        ScriptingLoadedAssemblies* program = GetProgramScriptingLoadedAssemblies();
        if (program != nullptr && GetScriptingLoadedAssemblies() == program)
            SetScriptingLoadedAssemblies(nullptr);
        SetProgramScriptingLoadedAssemblies(nullptr);
    }

    // The data folder's remaining steps of the player's start without
    // graphics: the test and tool programs bring their own persistent
    // managers and resource files.
    void CreatePlayerPersistentManager() { CreatePersistentManager(); }
    void DestroyPlayerPersistentManager()
    {
        if (GetPersistentManagerIfExists() != nullptr)
            DestroyPersistentManager();
    }


    void FinishGfxDevice()
    {
        if (GfxDevice* device = GetGfxDevicePtr())
            device->Finish();
    }

    void ClearDataFolder()
    {
        if (GlobalFileSystem* fs = GetFileSystem())
            fs->SetCurrentDirectory("");
    }

    enum StepFlags : uint32_t
    {
        kStepAlways = 0,
        // Only the player's start and clean-up run it, never StartEngine's.
        kStepPlayerOnly = 1,
        // Only StartEngine's start and stop run it: the player does it its own way.
        kStepProgramOnly = 2,
    };

    struct StartupStep
    {
        const char* name;
        void (*up)();
        EngineStartupStage stage;
        uint32_t flags;
        // The row of the way down that undoes it, if any.
        const char* stop;
    };

    // The engine's start, in order.
    const StartupStep kStartupSteps[] = {
        // The process part (PlayerInitializeRuntime).
        {"RecordMainThread", &RecordMainThread, kEngineStageRuntime, kStepAlways, nullptr},
        // The allocator set and the main thread's scratch stack; until now
        // everything came from the bootstrap allocator.
        {"InitializeMemory", &InitializeEngineMemory, kEngineStageRuntime, kStepAlways, nullptr},
        {"CreateGlobalFileSystem", &CreateGlobalFileSystem, kEngineStageRuntime, kStepAlways, "DestroyGlobalFileSystem"},
        // Modules that take part in the init pass link their nodes first.
        {"GIModuleStaticInit", &GIModuleStaticInit, kEngineStageRuntime, kStepAlways, nullptr},
        {"RunInitCallbacks", &RunInitCallbacks, kEngineStageRuntime, kStepAlways, "RunCleanupCallbacks"},
        // From the init pass on, which creates the scene manager.
        {"InstallDontDestroyOnLoad", &InstallDontDestroyOnLoad, kEngineStageRuntime, kStepAlways, "RemoveDontDestroyOnLoad"},
        {"CreateScriptingClassProxyRegistry", &CreateScriptingClassProxyRegistry, kEngineStageRuntime, kStepAlways, "DestroyScriptingClassProxyRegistry"},
        // Every managed-class proxy, once per registry; resolved when scripting starts.
        {"RegisterScriptingClassProxies", &RegisterAllScriptingClassProxies, kEngineStageRuntime, kStepAlways, nullptr},
        {"InstallEngineHooks", &InstallEngineHooks, kEngineStageRuntime, kStepAlways, "RemoveEngineHooks"},
        {"InstallMaterialLending", &InstallMaterialLending, kEngineStageRuntime, kStepAlways, "RemoveMaterialLending"},
        {"InstallCameraFrameHooks", &InstallCameraFrameHooks, kEngineStageRuntime, kStepAlways, "RemoveCameraFrameHooks"},
        {"InstallCanvasFrameHooks", &InstallCanvasFrameHooks, kEngineStageRuntime, kStepAlways, "RemoveCanvasFrameHooks"},
        {"InstallModuleHooks", &InstallModuleHooks, kEngineStageRuntime, kStepAlways, "RemoveModuleHooks"},
        {"InstallScriptingRuntimeHooks", &InstallScriptingRuntimeHooks, kEngineStageRuntime, kStepAlways, "RemoveScriptingRuntimeHooks"},
        {"InstallReapplyDrivenPropertiesHook", &InstallReapplyDrivenPropertiesHook, kEngineStageRuntime, kStepAlways,
         "RemoveReapplyDrivenPropertiesHook"},
        // The data folder's part of the start without graphics.
        {"CreatePersistentManager", &CreatePlayerPersistentManager, kEngineStagePlayerData, kStepPlayerOnly, "DestroyPersistentManager"},
        {"RegisterAllowedTypeConversions", &RegisterAllowedTypeConversions, kEngineStagePlayerData, kStepAlways, "ClearAllowedTypeConversions"},
        // The engine without graphics (InitializeEngine).
        {"RecordEngineMainThread", &RecordMainThread, kEngineStageEngine, kStepAlways, nullptr},
        {"CreateJobSystem", &CreateJobSystem, kEngineStageEngine, kStepAlways, "DestroyJobSystem"},
        {"CreateBatchDeleteThread", &StartBatchDeleteThread, kEngineStageEngine, kStepAlways, "StopBatchDeleteThread"},
        {"RegisterAllClasses", &RegisterClassesWithOptions, kEngineStageEngine, kStepAlways, nullptr},
        {"InstallPreloadDataAssetList", &InstallPreloadDataAssetList, kEngineStageEngine, kStepAlways, "RemovePreloadDataAssetList"},
        {"InitializeAllTypes", &InitializeAllTypes, kEngineStageEngine, kStepAlways, nullptr},
        {"CreateTypeExecutionOrderTable", &CreateExecutionOrderTable, kEngineStageEngine, kStepAlways, "DestroyTypeExecutionOrderTable"},
        {"CreateManagedAttributeManager", &CreateManagedAttributeManager, kEngineStageEngine, kStepAlways, "DestroyManagedAttributeManager"},
        {"CreateAsyncReadManager", &CreateAsyncReadManager, kEngineStageEngine, kStepAlways, "DestroyAsyncReadManager"},
        {"InitializeMessageHandler", &InitializeMessageHandler, kEngineStageEngine, kStepAlways, "CleanupMessageHandler"},
        {"FindManagerTypes", &FindManagerTypes, kEngineStageEngine, kStepAlways, nullptr},
        // The temporary render textures' manager arrives with the graphics layer.
        {"InitializeEngineModulesOnce", &InitializeModules, kEngineStageEngine, kStepAlways, "CleanupEngineModules"},
        {"CreateScreenManager", &CreateScreenManager, kEngineStageEngine, kStepAlways, "ReleaseScreenManager"},
        // The graphics format table's fallback column feeds the capabilities' walk.
        {"InitGraphicsFormatTable", &InitGraphicsFormatTable, kEngineStageEngine, kStepAlways, "CleanupGraphicsFormatTable"},
        {"InitializeAnimationTables", &InitializeAnimationTables, kEngineStageEngine, kStepAlways, "CleanupAnimationTables"},
        // Vertex layouts are interned from here on; the fixed formats get theirs.
        {"CreateMeshVertexFormatManager", &CreateMeshVertexFormatManager, kEngineStageEngine, kStepAlways, "DestroyMeshVertexFormatManager"},
        {"ResolveStaticVertexFormats", &StaticVertexFormat::ResolveAll, kEngineStageEngine, kStepAlways, "ClearStaticVertexFormats"},
        // Streamed meshes and textures upload through these.
        {"CreateAsyncUploadManager", &CreateAsyncUploadManager, kEngineStageEngine, kStepAlways, "DestroyAsyncUploadManager"},
        {"CreateMeshAsyncUploadPool", &CreateMeshAsyncUploadPool, kEngineStageEngine, kStepAlways, "DestroyMeshAsyncUploadPool"},
        {"CreateTextureUploadPools", &CreateTextureUploadPools, kEngineStageEngine, kStepAlways, "DestroyTextureUploadPools"},
        {"CreateTextureStreamingManager", &CreateTextureStreamingManager, kEngineStageEngine, kStepAlways, "DestroyTextureStreamingManager"},
        {"InstallScriptComponentHooks", &InstallScriptComponentHooks, kEngineStageEngine, kStepAlways, "RemoveScriptComponentHooks"},
        // Renderer types register with the transform update table in their initialisers.
        {"CreateRendererSystems", &CreateRendererSystems, kEngineStageEngine, kStepAlways, "DestroyRendererSystems"},
        {"CallStaticInitializers", &CallStaticInitializers, kEngineStageEngine, kStepAlways, "CallStaticCleanups"},
        {"CallStaticPostInitializers", &CallStaticPostInitializers, kEngineStageEngine, kStepAlways, nullptr},
        {"BuildMessageMatrix", &BuildMessageMatrix, kEngineStageEngine, kStepAlways, nullptr},
        {"RegisterManagedAssemblies", &RegisterManagedAssemblies, kEngineStageEngine, kStepAlways, nullptr},
        {"CheckManagedValueTypeSizes", &CheckValueTypeSizes, kEngineStageEngine, kStepAlways, nullptr},
        {"RegisterAllInternalCalls", &RegisterAllInternalCalls, kEngineStageEngine, kStepAlways, nullptr},
        {"RegisterUIBindings", &RegisterUIBindings, kEngineStageEngine, kStepAlways, nullptr},
        {"RegisterAnimationBindings", &RegisterAnimationBindings, kEngineStageEngine, kStepAlways, nullptr},
        {"FillCoreScriptingClasses", &FillProgramCoreScriptingClasses, kEngineStageEngine, kStepProgramOnly, "ReleaseCoreScriptingClasses"},
        {"InstallBeforeRenderHook", &InstallBeforeRenderHook, kEngineStageEngine, kStepAlways, "RemoveBeforeRenderHook"},
        {"InstallDirector", &InstallDirector, kEngineStageEngine, kStepAlways, "RemoveDirector"},
        // The modules' process-wide objects (the XR runtime's), after the graphics.
        {"CreateModuleObjects", &CreateModuleObjects, kEngineStageEngine, kStepAlways, "DestroyModuleObjects"},
        {"FillPlayerLoopCoreFunctions", &FillCorePlayerLoopFunctions, kEngineStageEngine, kStepAlways, "ClearPlayerLoopCoreFunctions"},
    };

    struct ShutdownStep
    {
        const char* name;
        void (*down)();
        EngineShutdownStage stage;
        uint32_t flags;
    };

    // The engine's way down, in order: behaviours see their objects go
    // first, managers last; threads stop before what they read is deleted.
    const ShutdownStep kShutdownSteps[] = {
        // CleanupEngine.
        {"ReleaseCoreScriptingClasses", &ReleaseProgramCoreScriptingClasses, kEngineShutdownCleanupEngine, kStepProgramOnly},
        {"FinishGfxDevice", &FinishGfxDevice, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupAllObjects", &CleanupAllObjects, kEngineShutdownCleanupEngine, kStepPlayerOnly},
        // A program deletes no objects on its way down; the scripts made for added components are the engine's own.
        {"DestroyScriptsMadeForClasses", &DestroyScriptsMadeForClasses, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyManagedAttributeManager", &DestroyManagedAttributeManager, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyTypeExecutionOrderTable", &DestroyTypeExecutionOrderTable, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupMessageHandler", &CleanupMessageHandler, kEngineShutdownCleanupEngine, kStepAlways},
        {"CallStaticCleanups", &CallStaticCleanups, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyRendererSystems", &DestroyRendererSystems, kEngineShutdownCleanupEngine, kStepAlways},
        {"RemoveScriptComponentHooks", &RemoveScriptComponentHooks, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupEngineModules", &CleanupModules, kEngineShutdownCleanupEngine, kStepAlways},
        {"ClearPlayerLoopCoreFunctions", &ClearCorePlayerLoopFunctions, kEngineShutdownCleanupEngine, kStepAlways},
        {"RemoveBeforeRenderHook", &RemoveBeforeRenderHook, kEngineShutdownCleanupEngine, kStepAlways},
        {"RemoveDirector", &RemoveDirectorPlayerLoop, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyModuleObjects", &DestroyModuleObjects, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupEngineGraphics", &CleanupEngineGraphics, kEngineShutdownCleanupEngine, kStepAlways},
        {"StopBatchDeleteThread", &StopBatchDeleteThread, kEngineShutdownCleanupEngine, kStepAlways},
        {"ReleaseScreenManager", &ReleaseScreenManager, kEngineShutdownCleanupEngine, kStepAlways},
        {"ClearStaticVertexFormats", &StaticVertexFormat::ClearAll, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyMeshVertexFormatManager", &DestroyMeshVertexFormatManager, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupGraphicsFormatTable", &CleanupGraphicsFormatTable, kEngineShutdownCleanupEngine, kStepAlways},
        {"CleanupAnimationTables", &CleanupAnimationTables, kEngineShutdownCleanupEngine, kStepAlways},
        // Uploads in flight finish before the reader and the jobs stop.
        {"DestroyAsyncUploadManager", &DestroyAsyncUploadManager, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyMeshAsyncUploadPool", &DestroyMeshAsyncUploadPool, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyTextureUploadPools", &DestroyTextureUploadPools, kEngineShutdownCleanupEngine, kStepAlways},
        {"DestroyTextureStreamingManager", &DestroyTextureStreamingManager, kEngineShutdownCleanupEngine, kStepAlways},
        {"ShutdownJobSystem", &ShutdownJobSystem, kEngineShutdownCleanupEngine, kStepAlways},
        // The rest of PlayerCleanup.
        {"DestroyPersistentManager", &DestroyPlayerPersistentManager, kEngineShutdownPlayerCleanup, kStepPlayerOnly},
        {"DestroyAsyncReadManager", &DestroyAsyncReadManager, kEngineShutdownPlayerCleanup, kStepAlways},
        {"DestroyJobSystem", &DestroyJobSystem, kEngineShutdownPlayerCleanup, kStepAlways},
        {"ClearAllowedTypeConversions", &ClearAllowedTypeConversions, kEngineShutdownPlayerCleanup, kStepAlways},
        // PlayerFinalCleanup.
        {"RemoveDontDestroyOnLoad", &RemoveDontDestroyOnLoad, kEngineShutdownFinal, kStepAlways},
        {"RunCleanupCallbacks", &RunCleanupCallbacks, kEngineShutdownFinal, kStepAlways},
        {"RemoveModuleHooks", &RemoveModuleHooks, kEngineShutdownFinal, kStepAlways},
        {"RemoveCanvasFrameHooks", &RemoveCanvasFrameHooks, kEngineShutdownFinal, kStepAlways},
        {"RemoveCameraFrameHooks", &RemoveCameraFrameHooks, kEngineShutdownFinal, kStepAlways},
        {"RemoveMaterialLending", &RemoveMaterialLending, kEngineShutdownFinal, kStepAlways},
        {"RemoveEngineHooks", &RemoveEngineHooks, kEngineShutdownFinal, kStepAlways},
        {"RemoveScriptingRuntimeHooks", &RemoveScriptingRuntimeHooks, kEngineShutdownFinal, kStepAlways},
        {"RemoveReapplyDrivenPropertiesHook", &RemoveReapplyDrivenPropertiesHook, kEngineShutdownFinal, kStepAlways},
        {"RemovePreloadDataAssetList", &RemovePreloadDataAssetList, kEngineShutdownFinal, kStepAlways},
        {"DestroyScriptingClassProxyRegistry", &DestroyScriptingClassProxyRegistry, kEngineShutdownFinal, kStepAlways},
        {"ClearDataFolder", &ClearDataFolder, kEngineShutdownFinal, kStepAlways},
        {"DestroyGlobalFileSystem", &DestroyGlobalFileSystem, kEngineShutdownFinal, kStepAlways},
        {"ReleasePlayerLoopLists", &ReleasePlayerLoopLists, kEngineShutdownFinal, kStepAlways},
        {"FinishMemoryFrames", &FinishMemoryFrames, kEngineShutdownFinal, kStepPlayerOnly},
        // Every engine thread has stopped: nothing logs while it runs.
        {"CleanupLogging", &CleanupLogging, kEngineShutdownFinal, kStepAlways},
        {"ReleaseMemory", &ReleaseMemory, kEngineShutdownFinal, kStepPlayerOnly},
    };

    void RunStage(EngineStartupStage stage, bool player)
    {
        for (const StartupStep& step : kStartupSteps)
            if (step.stage == stage && (player ? (step.flags & kStepProgramOnly) == 0 : (step.flags & kStepPlayerOnly) == 0))
                step.up();
    }

    void RunShutdown(EngineShutdownStage stage, bool player)
    {
        for (const ShutdownStep& step : kShutdownSteps)
            if (step.stage == stage && (player ? (step.flags & kStepProgramOnly) == 0 : (step.flags & kStepPlayerOnly) == 0))
                step.down();
    }
}

bool StartEngine(const EngineStartOptions& options)
{
    if (s_Started)
        return false;
    s_Options = &options;
    RunStage(kEngineStageRuntime, false);
    RunStage(kEngineStagePlayerData, false);
    RunStage(kEngineStageEngine, false);
    s_Options = nullptr;
    s_Started = true;
    return true;
}

void StopEngine()
{
    if (!s_Started)
        return;
    RunShutdown(kEngineShutdownCleanupEngine, false);
    RunShutdown(kEngineShutdownPlayerCleanup, false);
    RunShutdown(kEngineShutdownFinal, false);
    s_Started = false;
}

bool IsEngineStarted()
{
    return s_Started;
}

void RunPlayerStartupStage(EngineStartupStage stage, const EngineStartOptions& options)
{
    s_Options = &options;
    RunStage(stage, true);
    s_Options = nullptr;
    if (stage == kEngineStageEngine)
        s_Started = true;
}

void RunPlayerShutdownStage(EngineShutdownStage stage)
{
    RunShutdown(stage, true);
    if (stage == kEngineShutdownFinal)
        s_Started = false;
}

std::vector<const char*> GetEngineShutdownStepNames()
{
    std::vector<const char*> names;
    for (const ShutdownStep& step : kShutdownSteps)
        names.push_back(step.name);
    return names;
}

std::vector<EngineStartupPair> GetEngineStartupPairs()
{
    std::vector<EngineStartupPair> pairs;
    for (const StartupStep& step : kStartupSteps)
        pairs.push_back(EngineStartupPair{step.name, step.stop, step.stage, (step.flags & kStepProgramOnly) == 0,
                                          (step.flags & kStepPlayerOnly) == 0});
    return pairs;
}

std::vector<EngineShutdownRow> GetEngineShutdownRows()
{
    std::vector<EngineShutdownRow> rows;
    for (const ShutdownStep& step : kShutdownSteps)
        rows.push_back(EngineShutdownRow{step.name, step.stage, (step.flags & kStepProgramOnly) == 0, (step.flags & kStepPlayerOnly) == 0});
    return rows;
}

std::vector<const char*> GetEngineStartupStepNames()
{
    std::vector<const char*> names;
    for (const StartupStep& step : kStartupSteps)
        names.push_back(step.name);
    return names;
}
