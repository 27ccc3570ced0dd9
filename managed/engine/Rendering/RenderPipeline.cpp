/*
 * Holds the hooks through which the engine runs scripted rendering: one group drives the current
 * render pipeline, one answers which lighting features are supported, and one passes reflection
 * probe updates to a replaceable system. The pipeline asset, the pipeline, the active features and
 * the reflection wrapper are static state that later calls share. DoRenderLoop_Internal first
 * brings the pipeline in line with the given asset and then renders; dropping an asset also resets
 * the features. No lock guards the static state, so its users must not run at the same time.
 */
#include "managed/engine/Rendering/RenderPipeline.h"

#include <cstring>

#include "managed/engine/Scripting/GameObject.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/BuiltinRuntimeReflectionSystem.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/ScriptableRuntimeReflectionSystemSettings.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::Experimental::Rendering
{
    namespace
    {
        // Objects arrive as plain mrt::Object references, so the interface is looked up at run
        // time. A null reference and an object without the interface both give null. The result is
        // a borrowed pointer, valid only while some reference keeps the object alive.
        template<class I>
        I* As(const mrt::Ref<mrt::Object>& o)
        {
            return dynamic_cast<I*>(o.Get());
        }

        // Writes exactly one byte, 0 or 1, so whatever lies next to the target stays untouched.
        void WriteBool(void* address, bool value)
        {
            const uint8_t byte = value ? 1 : 0;
            std::memcpy(address, &byte, 1);
        }

        // No bit of value outside set.
        bool Within(int32_t value, int32_t set) { return (value & ~set) == 0; }

        // One wrapper for the whole process, made on first use, so mrt::New does not run during
        // static initialization. The settings class both fills it and hands it out, which is how a
        // newly set system reaches a holder of the wrapper.
        mrt::Ref<ScriptableRuntimeReflectionSystemWrapper>& Wrapper()
        {
            static mrt::Ref<ScriptableRuntimeReflectionSystemWrapper> s_Wrapper = mrt::New<ScriptableRuntimeReflectionSystemWrapper>();
            return s_Wrapper;
        }
    }

    // RenderPipelineManager --------------------------------------------------

    mrt::Ref<mrt::Object> RenderPipelineManager::s_CurrentPipelineAsset;
    // Typed as a plain object, so it may hold anything. PrepareRenderPipeline asks a usable asset
    // for a new pipeline when this is null, disposed or no IRenderPipeline.
    mrt::Ref<mrt::Object> RenderPipelineManager::s_CurrentPipeline;

    mrt::Ref<mrt::Object> RenderPipelineManager::get_currentPipeline() { return s_CurrentPipeline; }
    void RenderPipelineManager::set_currentPipeline(mrt::Ref<mrt::Object> value) { s_CurrentPipeline = value; }

    // Lets the asset destroy what it created, then forgets asset and pipeline and goes back to
    // default features. The asset is asked first, while the static reference still holds it. With
    // no asset set the other steps still run, so the call can be repeated.
    void RenderPipelineManager::CleanupRenderPipeline()
    {
        if (IRenderPipelineAsset* asset = As<IRenderPipelineAsset>(s_CurrentPipelineAsset))
            asset->DestroyCreatedInstances();
        s_CurrentPipelineAsset = nullptr;
        s_CurrentPipeline = nullptr;
        // A fresh object, so changes made to the previous features do not carry over to the next
        // pipeline.
        SupportedRenderingFeatures::set_active(mrt::New<SupportedRenderingFeatures>());
    }

    // Makes pipe the current asset and creates its pipeline if there is no live one. Going from
    // one asset to another cleans up the first, stores the second and asks it for a pipeline; a
    // further call with the second returns early until that pipeline is disposed. A null pipe
    // cleans up the old asset and creates nothing.
    void RenderPipelineManager::PrepareRenderPipeline(mrt::Ref<mrt::Object> pipe)
    {
        if (pipe != s_CurrentPipelineAsset)
        {
            // Has to come before pipe is stored, because the cleanup reads the old asset from the
            // static. When no asset was set it is skipped, so features set beforehand survive.
            if (s_CurrentPipelineAsset)
                CleanupRenderPipeline();
            s_CurrentPipelineAsset = pipe;
        }
        IRenderPipelineAsset* asset = As<IRenderPipelineAsset>(s_CurrentPipelineAsset);
        if (asset == nullptr)
            return;
        IRenderPipeline* current = As<IRenderPipeline>(s_CurrentPipeline);
        // A disposed pipeline does not count as current, so it is replaced even though the asset
        // is the same.
        if (current != nullptr && !current->get_disposed())
            return;
        s_CurrentPipeline = asset->CreatePipeline();
    }

    void RenderPipelineManager::DoRenderLoop_Internal(mrt::Ref<mrt::Object> pipe, mrt::Ref<mrt::Object> cameras, void* renderLoopPtr)
    {
        PrepareRenderPipeline(pipe);
        IRenderPipeline* pipeline = As<IRenderPipeline>(s_CurrentPipeline);
        // Null when, for example, the asset was taken away or created nothing; the call then
        // renders nothing.
        if (pipeline == nullptr)
            return;
        // Made anew for each call, since it carries the renderLoopPtr of this call.
        ScriptableRenderContext context;
        context.m_Ptr = renderLoopPtr;
        pipeline->Render(context, ArrayAs<Camera>(mrt::Cast<mrt::ArrayBase>(cameras)));
    }

    void RenderPipelineManager::Bind(mrt::ClassBuilder<RenderPipelineManager>& c)
    {
        c.StaticField("s_CurrentPipelineAsset", &RenderPipelineManager::s_CurrentPipelineAsset).Private();
        c.StaticField("s_CurrentPipeline", &RenderPipelineManager::s_CurrentPipeline).Private();
        c.Method("get_currentPipeline", &RenderPipelineManager::get_currentPipeline);
        c.Method("set_currentPipeline", &RenderPipelineManager::set_currentPipeline);
        c.Method("CleanupRenderPipeline", &RenderPipelineManager::CleanupRenderPipeline);
        c.Method("DoRenderLoop_Internal", &RenderPipelineManager::DoRenderLoop_Internal);
        c.Method("PrepareRenderPipeline", &RenderPipelineManager::PrepareRenderPipeline);
    }

    // SupportedRenderingFeatures ---------------------------------------------

    mrt::Ref<SupportedRenderingFeatures> SupportedRenderingFeatures::s_Active;

    mrt::Ref<SupportedRenderingFeatures> SupportedRenderingFeatures::get_active()
    {
        // Made on demand, so the queries below can read through the result before any features
        // were set and also after set_active was given null.
        if (!s_Active)
            s_Active = mrt::New<SupportedRenderingFeatures>();
        return s_Active;
    }
    void SupportedRenderingFeatures::set_active(mrt::Ref<SupportedRenderingFeatures> value) { s_Active = value; }

    // Copies out a mode number: 2 for Shadowmask, 1 for Subtractive, 0 otherwise. A default that
    // is set and supported wins; failing that, Shadowmask is preferred to Subtractive. With both
    // of them supported, a default of Subtractive gives 1, while a default of None gives 2.
    void SupportedRenderingFeatures::FallbackMixedLightingModeByRef(void* fallbackModePtr)
    {
        mrt::Ref<SupportedRenderingFeatures> f = get_active();
        const int32_t d = f->m_DefaultMixedLightingMode;
        const int32_t supported = f->m_SupportedMixedLightingModes;
        int32_t mode;
        if (d != None && Within(d, supported))
            mode = d == Shadowmask ? 2 : d == Subtractive ? 1 : 0;
        else if ((supported & Shadowmask) != 0)
            mode = 2;
        else
            mode = (supported & Subtractive) != 0 ? 1 : 0;
        std::memcpy(fallbackModePtr, &mode, sizeof(mode));
    }

    void SupportedRenderingFeatures::IsMixedLightingModeSupportedByRef(int32_t mixedMode, void* isSupportedPtr)
    {
        int32_t isSupported = 0;
        // No mixed mode is supported unless bake type 1 is. The call writes a single byte, which
        // is why isSupported starts at zero and is masked to its low byte.
        IsLightmapBakeTypeSupportedByRef(1, &isSupported);
        const int32_t supported = get_active()->m_SupportedMixedLightingModes;
        bool result = false;
        // Mode n is bit n of the set: with a set of 5, modes 0 and 2 are supported and mode 1 is
        // not. The range check comes before the shift, as shifting by a negative or too large
        // amount is undefined.
        if ((isSupported & 0xFF) != 0 && mixedMode >= 0 && mixedMode <= 2)
            result = (supported & (1 << mixedMode)) != 0;
        WriteBool(isSupportedPtr, result);
    }

    void SupportedRenderingFeatures::IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* isSupportedPtr)
    {
        mrt::Ref<SupportedRenderingFeatures> f = get_active();
        // Type 1 also needs bit 2 of the set and at least one mixed lighting mode. It then still
        // has to pass the general test for its own bit, so given some mixed mode a set of 3
        // passes, while 1 or 2 alone fails.
        if (bakeType == 1 && ((f->m_SupportedLightmapBakeTypes & 2) == 0 || f->m_SupportedMixedLightingModes == None))
        {
            WriteBool(isSupportedPtr, false);
            return;
        }
        WriteBool(isSupportedPtr, Within(bakeType, f->m_SupportedLightmapBakeTypes));
    }

    void SupportedRenderingFeatures::IsLightmapsModeSupportedByRef(int32_t mode, void* isSupportedPtr)
    {
        // Every bit of mode must be in the set: mode 3 against a set of 1 leaves 2 over and gives
        // false. Mode 0 has no bits and passes with any set.
        WriteBool(isSupportedPtr, Within(mode, get_active()->m_SupportedLightmapsModes));
    }

    void SupportedRenderingFeatures::Bind(mrt::ClassBuilder<SupportedRenderingFeatures>& c)
    {
        using F = SupportedRenderingFeatures;
        c.Field("m_ReflectionProbeSupportFlags", &F::m_ReflectionProbeSupportFlags).Private();
        c.Field("m_DefaultMixedLightingMode", &F::m_DefaultMixedLightingMode).Private();
        c.Field("m_SupportedMixedLightingModes", &F::m_SupportedMixedLightingModes).Private();
        c.Field("m_SupportedLightmapBakeTypes", &F::m_SupportedLightmapBakeTypes).Private();
        c.Field("m_SupportedLightmapsModes", &F::m_SupportedLightmapsModes).Private();
        c.Field("m_RendererSupportsLightProbeProxyVolumes", &F::m_RendererSupportsLightProbeProxyVolumes).Private();
        c.Field("m_RendererSupportsMotionVectors", &F::m_RendererSupportsMotionVectors).Private();
        c.Field("m_RendererSupportsReceiveShadows", &F::m_RendererSupportsReceiveShadows).Private();
        c.Field("m_RendererSupportsReflectionProbes", &F::m_RendererSupportsReflectionProbes).Private();
        c.Field("m_RendererSupportsRendererPriority", &F::m_RendererSupportsRendererPriority).Private();
        c.StaticField("s_Active", &F::s_Active).Private();
        c.Method("get_active", &F::get_active);
        c.Method("set_active", &F::set_active);
        c.Method("get_defaultMixedLightingMode", &F::get_defaultMixedLightingMode);
        c.Method("get_supportedMixedLightingModes", &F::get_supportedMixedLightingModes);
        c.Method("get_supportedLightmapBakeTypes", &F::get_supportedLightmapBakeTypes);
        c.Method("get_supportedLightmapsModes", &F::get_supportedLightmapsModes);
        c.Method("FallbackMixedLightingModeByRef", &F::FallbackMixedLightingModeByRef);
        c.Method("IsMixedLightingModeSupportedByRef", &F::IsMixedLightingModeSupportedByRef);
        c.Method("IsLightmapBakeTypeSupportedByRef", &F::IsLightmapBakeTypeSupportedByRef);
        c.Method("IsLightmapsModeSupportedByRef", &F::IsLightmapsModeSupportedByRef);
    }

    // Reflection systems -------------------------------------------------------

    void ScriptableRuntimeReflectionSystemWrapper::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(void* result)
    {
        // The byte is written in either case: without a usable system the tick is skipped and the
        // result is false.
        IScriptableRuntimeReflectionSystem* system = As<IScriptableRuntimeReflectionSystem>(m_Implementation);
        WriteBool(result, system != nullptr && system->TickRealtimeProbes());
    }

    void ScriptableRuntimeReflectionSystemWrapper::Bind(mrt::ClassBuilder<ScriptableRuntimeReflectionSystemWrapper>& c)
    {
        using W = ScriptableRuntimeReflectionSystemWrapper;
        c.Field("m_Implementation", &W::m_Implementation).Private();
        c.Method("get_implementation", &W::get_implementation);
        c.Method("set_implementation", &W::set_implementation);
        c.Method("Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes",
                 &W::Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes);
    }

    // Replaces the reflection system and disposes the one before it. A null system just empties
    // the wrapper, after which ticks report false.
    void ScriptableRuntimeReflectionSystemSettings::set_Internal_ScriptableRuntimeReflectionSystemSettings_system(
        mrt::Ref<mrt::Object> system)
    {
        mrt::Ref<ScriptableRuntimeReflectionSystemWrapper> wrapper = Wrapper();
        mrt::Ref<mrt::Object> previous = wrapper->get_implementation();
        // Setting the same system again must not dispose it, as it stays in use. The old one is
        // disposed before the new one is stored, so if Dispose throws, the wrapper still holds the
        // old one.
        if (previous != system && previous)
            if (IScriptableRuntimeReflectionSystem* old = As<IScriptableRuntimeReflectionSystem>(previous))
                old->Dispose();
        wrapper->set_implementation(system);
    }

    mrt::Ref<mrt::Object> ScriptableRuntimeReflectionSystemSettings::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance()
    {
        // Hands out the wrapper and not the implementation, so a holder sees later changes of
        // system without asking again.
        return Wrapper();
    }

    void ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance()
    {
        icall::ScriptableRuntimeReflectionSystemSettings::ScriptingDirtyReflectionSystemInstance();
    }

    void ScriptableRuntimeReflectionSystemSettings::Bind(mrt::ClassBuilder<ScriptableRuntimeReflectionSystemSettings>& c)
    {
        using S = ScriptableRuntimeReflectionSystemSettings;
        c.Method("set_Internal_ScriptableRuntimeReflectionSystemSettings_system",
                 &S::set_Internal_ScriptableRuntimeReflectionSystemSettings_system);
        c.Method("get_Internal_ScriptableRuntimeReflectionSystemSettings_instance",
                 &S::get_Internal_ScriptableRuntimeReflectionSystemSettings_instance);
        c.Method("ScriptingDirtyReflectionSystemInstance", &S::ScriptingDirtyReflectionSystemInstance);
    }

    bool BuiltinRuntimeReflectionSystem::TickRealtimeProbes() { return icall::BuiltinRuntimeReflectionSystem::BuiltinUpdate(); }

    mrt::Ref<mrt::Object> BuiltinRuntimeReflectionSystem::Internal_BuiltinRuntimeReflectionSystem_New()
    {
        // Returned as a plain object, which is the type the system setter above takes.
        return mrt::New<BuiltinRuntimeReflectionSystem>();
    }

    void BuiltinRuntimeReflectionSystem::Bind(mrt::ClassBuilder<BuiltinRuntimeReflectionSystem>& c)
    {
        using B = BuiltinRuntimeReflectionSystem;
        c.Method("TickRealtimeProbes", &B::TickRealtimeProbes);
        // Dispose is overloaded, and the casts pick the one that is meant; a bare &B::Dispose
        // would be ambiguous here.
        c.Method("Dispose", static_cast<void (B::*)()>(&B::Dispose));
        c.Method("Dispose", static_cast<void (B::*)(bool)>(&B::Dispose));
        c.Method("Internal_BuiltinRuntimeReflectionSystem_New", &B::Internal_BuiltinRuntimeReflectionSystem_New);
    }

    void RegisterRenderingHookClasses(mrt::Assembly& coreModule)
    {
        // The dotted form of the C++ namespace. Lookups by name depend on this text and on the
        // class names below, so renaming a C++ class does not by itself rename what scripts see.
        constexpr const char* kRendering = "VezozEngine.Experimental.Rendering";
        coreModule.Register<BuiltinRuntimeReflectionSystem>(kRendering, "BuiltinRuntimeReflectionSystem");
        coreModule.Register<RenderPipelineManager>(kRendering, "RenderPipelineManager");
        coreModule.Register<ScriptableRuntimeReflectionSystemSettings>(kRendering, "ScriptableRuntimeReflectionSystemSettings");
        coreModule.Register<ScriptableRuntimeReflectionSystemWrapper>(kRendering, "ScriptableRuntimeReflectionSystemWrapper");
        coreModule.Register<SupportedRenderingFeatures>(kRendering, "SupportedRenderingFeatures");
    }
}
