#pragma once

// VezozEngine.Renderer with its mesh and skinned mesh renderers,
// VezozEngine.SortingLayer and the
// two static events of VezozEngine.ReflectionProbe that the engine raises by
// name. Each member forwards to its internal call.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Graphics/Cubemap.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/Math/Bounds.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine::Rendering
{
    enum class ShadowCastingMode : int32_t
    {
        Off = 0,
        On = 1,
        TwoSided = 2,
        ShadowsOnly = 3,
    };
}

namespace VezozEngine
{
    class Renderer : public Component
    {
        MRT_CLASS(Renderer, Component)
    public:
        using MaterialArray = mrt::Array<mrt::Ref<Material>>;

        Bounds get_bounds();
        // The first material as an instance this renderer owns.
        mrt::Ref<Material> get_material();
        void set_material(mrt::Ref<Material> value);
        mrt::Ref<Material> get_sharedMaterial();
        void set_sharedMaterial(mrt::Ref<Material> value);
        mrt::Ref<MaterialArray> get_materials();
        mrt::Ref<MaterialArray> get_sharedMaterials();
        // Null raises ArgumentNullException "m".
        void set_sharedMaterials(mrt::Ref<MaterialArray> value);
        void set_enabled(bool value);
        bool get_isVisible();
        void set_shadowCastingMode(Rendering::ShadowCastingMode value);
        void set_receiveShadows(bool value);
        mrt::Ref<mrt::String> get_sortingLayerName();
        void set_sortingLayerName(mrt::Ref<mrt::String> value);
        int32_t get_sortingLayerID();
        void set_sortingLayerID(int32_t value);
        // Kept as a signed 16-bit value.
        int32_t get_sortingOrder();
        void set_sortingOrder(int32_t value);
        bool get_isPartOfStaticBatch();

        static void Bind(mrt::ClassBuilder<Renderer>& c);
    };

    class MeshRenderer final : public Renderer
    {
        MRT_CLASS(MeshRenderer, Renderer)
    public:
        // Found by the engine by name; does nothing.
        void DontStripMeshRenderer() {}

        static void Bind(mrt::ClassBuilder<MeshRenderer>& c);
    };

    class SkinnedMeshRenderer final : public Renderer
    {
        MRT_CLASS(SkinnedMeshRenderer, Renderer)
    public:
        using TransformArray = mrt::Array<mrt::Ref<Transform>>;

        // A null element stores no bone in its place.
        void set_bones(mrt::Ref<TransformArray> value);
        // Null allowed.
        void set_sharedMesh(mrt::Ref<Mesh> value);

        static void Bind(mrt::ClassBuilder<SkinnedMeshRenderer>& c);
    };

    class SortingLayer final : public mrt::Object
    {
        MRT_CLASS(SortingLayer, mrt::Object)
    public:
        static int32_t GetLayerValueFromID(int32_t id);
        static int32_t NameToID(mrt::Ref<mrt::String> name);
        static bool IsValid(int32_t id);

        static void Bind(mrt::ClassBuilder<SortingLayer>& c);
    };

    class ReflectionProbe final : public Behaviour
    {
        MRT_CLASS(ReflectionProbe, Behaviour)
    public:
        enum class ReflectionProbeEvent : int32_t
        {
            ReflectionProbeAdded = 0,
            ReflectionProbeRemoved = 1,
        };
        using ChangedHandler = mrt::Delegate<void(mrt::Ref<ReflectionProbe>, ReflectionProbeEvent)>;
        using DefaultSetHandler = mrt::Delegate<void(mrt::Ref<Cubemap>)>;

        static void add_reflectionProbeChanged(mrt::Ref<ChangedHandler> value);
        static void remove_reflectionProbeChanged(mrt::Ref<ChangedHandler> value);
        static void add_defaultReflectionSet(mrt::Ref<DefaultSetHandler> value);
        static void remove_defaultReflectionSet(mrt::Ref<DefaultSetHandler> value);

        // Called by the engine: each listener in the order added; a listener's
        // exception goes on to the engine's caller.
        static void CallReflectionProbeEvent(mrt::Ref<ReflectionProbe> probe, ReflectionProbeEvent probeEvent);
        static void CallSetDefaultReflection(mrt::Ref<Cubemap> defaultReflectionCubemap);

        static mrt::Ref<ChangedHandler> reflectionProbeChanged;
        static mrt::Ref<DefaultSetHandler> defaultReflectionSet;

        static void Bind(mrt::ClassBuilder<ReflectionProbe>& c);
    };

    void RegisterRendererClasses(mrt::Assembly& coreModule);
}
