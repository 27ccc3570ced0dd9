#pragma once

// VezozEngine.Experimental.Rendering: the hooks the engine calls by name while
// it renders and sets lighting up. The render-pipeline manager hands the frame
// to a script pipeline when an asset is configured; the supported-features
// record answers which lightmap and mixed-lighting modes may be used.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Camera.h"

namespace VezozEngine::Experimental::Rendering
{
    // The engine's render loop of one frame, as a script pipeline receives it.
    struct ScriptableRenderContext
    {
        void* m_Ptr = nullptr;
    };

    struct IRenderPipeline
    {
        virtual ~IRenderPipeline() = default;
        virtual bool get_disposed() = 0;
        virtual void Render(ScriptableRenderContext renderContext, mrt::Ref<mrt::Array<mrt::Ref<Camera>>> cameras) = 0;
    };

    struct IRenderPipelineAsset
    {
        virtual ~IRenderPipelineAsset() = default;
        virtual void DestroyCreatedInstances() = 0;
        virtual mrt::Ref<mrt::Object> CreatePipeline() = 0;
    };

    class RenderPipelineManager final : public mrt::Object
    {
        MRT_CLASS(RenderPipelineManager, mrt::Object)
    public:
        static mrt::Ref<mrt::Object> get_currentPipeline();
        static void set_currentPipeline(mrt::Ref<mrt::Object> value);

        // Called by the engine: releases the asset's pipelines and resets the
        // supported-features record.
        static void CleanupRenderPipeline();
        // Called by the engine: prepares the pipeline of the asset and lets it
        // render the cameras into the loop at renderLoopPtr.
        static void DoRenderLoop_Internal(mrt::Ref<mrt::Object> pipe, mrt::Ref<mrt::Object> cameras, void* renderLoopPtr);
        // The asset's pipeline, made anew when there is none or it is disposed.
        static void PrepareRenderPipeline(mrt::Ref<mrt::Object> pipe);

        static void Bind(mrt::ClassBuilder<RenderPipelineManager>& c);

    private:
        static mrt::Ref<mrt::Object> s_CurrentPipelineAsset;
        static mrt::Ref<mrt::Object> s_CurrentPipeline;
    };

    class SupportedRenderingFeatures final : public mrt::Object
    {
        MRT_CLASS(SupportedRenderingFeatures, mrt::Object)
    public:
        // Mixed-lighting modes 0, 1 and 2 are the bits 1, 2 and 4.
        enum LightmapMixedBakeMode : int32_t
        {
            None = 0,
            IndirectOnly = 1,
            Subtractive = 2,
            Shadowmask = 4,
        };

        int32_t m_ReflectionProbeSupportFlags = 0;
        int32_t m_DefaultMixedLightingMode = None;
        int32_t m_SupportedMixedLightingModes = 7;
        int32_t m_SupportedLightmapBakeTypes = 7;
        int32_t m_SupportedLightmapsModes = 1;
        bool m_RendererSupportsLightProbeProxyVolumes = true;
        bool m_RendererSupportsMotionVectors = true;
        bool m_RendererSupportsReceiveShadows = true;
        bool m_RendererSupportsReflectionProbes = true;
        bool m_RendererSupportsRendererPriority = false;

        int32_t get_defaultMixedLightingMode() const { return m_DefaultMixedLightingMode; }
        void set_defaultMixedLightingMode(int32_t value) { m_DefaultMixedLightingMode = value; }
        int32_t get_supportedMixedLightingModes() const { return m_SupportedMixedLightingModes; }
        void set_supportedMixedLightingModes(int32_t value) { m_SupportedMixedLightingModes = value; }
        int32_t get_supportedLightmapBakeTypes() const { return m_SupportedLightmapBakeTypes; }
        void set_supportedLightmapBakeTypes(int32_t value) { m_SupportedLightmapBakeTypes = value; }
        int32_t get_supportedLightmapsModes() const { return m_SupportedLightmapsModes; }
        void set_supportedLightmapsModes(int32_t value) { m_SupportedLightmapsModes = value; }

        // Re-created with the defaults when null.
        static mrt::Ref<SupportedRenderingFeatures> get_active();
        static void set_active(mrt::Ref<SupportedRenderingFeatures> value);

        // Called by the engine; the answers go through the addresses (a
        // 32-bit mode, or one boolean byte).
        static void FallbackMixedLightingModeByRef(void* fallbackModePtr);
        static void IsMixedLightingModeSupportedByRef(int32_t mixedMode, void* isSupportedPtr);
        static void IsLightmapBakeTypeSupportedByRef(int32_t bakeType, void* isSupportedPtr);
        static void IsLightmapsModeSupportedByRef(int32_t mode, void* isSupportedPtr);

        static void Bind(mrt::ClassBuilder<SupportedRenderingFeatures>& c);

    private:
        static mrt::Ref<SupportedRenderingFeatures> s_Active;
    };

    // The runtime reflection system: ticks realtime probes, replaceable by
    // scripts; the built-in one asks the engine.
    struct IScriptableRuntimeReflectionSystem
    {
        virtual ~IScriptableRuntimeReflectionSystem() = default;
        virtual bool TickRealtimeProbes() = 0;
        virtual void Dispose() = 0;
    };

    class ScriptableRuntimeReflectionSystemWrapper final : public mrt::Object
    {
        MRT_CLASS(ScriptableRuntimeReflectionSystemWrapper, mrt::Object)
    public:
        mrt::Ref<mrt::Object> get_implementation() const { return m_Implementation; }
        void set_implementation(mrt::Ref<mrt::Object> value) { m_Implementation = value; }
        // Called by the engine: writes false without an implementation.
        void Internal_ScriptableRuntimeReflectionSystemWrapper_TickRealtimeProbes(void* result);

        static void Bind(mrt::ClassBuilder<ScriptableRuntimeReflectionSystemWrapper>& c);

    private:
        mrt::Ref<mrt::Object> m_Implementation;
    };

    class ScriptableRuntimeReflectionSystemSettings final : public mrt::Object
    {
        MRT_CLASS(ScriptableRuntimeReflectionSystemSettings, mrt::Object)
    public:
        // Called by the engine: a different system disposes the previous one.
        static void set_Internal_ScriptableRuntimeReflectionSystemSettings_system(mrt::Ref<mrt::Object> system);
        static mrt::Ref<mrt::Object> get_Internal_ScriptableRuntimeReflectionSystemSettings_instance();
        static void ScriptingDirtyReflectionSystemInstance();

        static void Bind(mrt::ClassBuilder<ScriptableRuntimeReflectionSystemSettings>& c);
    };

    class BuiltinRuntimeReflectionSystem final : public mrt::Object, public IScriptableRuntimeReflectionSystem
    {
        MRT_CLASS(BuiltinRuntimeReflectionSystem, mrt::Object)
    public:
        bool TickRealtimeProbes() override;
        void Dispose() override {}
        void Dispose(bool disposing) { (void)disposing; }
        static mrt::Ref<mrt::Object> Internal_BuiltinRuntimeReflectionSystem_New();

        static void Bind(mrt::ClassBuilder<BuiltinRuntimeReflectionSystem>& c);
    };

    void RegisterRenderingHookClasses(mrt::Assembly& coreModule);
}
