/*
 * Connects the script-visible renderer classes to the engine. Nearly every member is a thin
 * forwarder: it unwraps references to raw pointers, calls the matching internal call and wraps
 * what comes back. The reflection probe events run the other way, with the engine calling in and
 * the static delegates passing the call on to script listeners. The Bind methods and
 * RegisterRendererClasses publish all this under text names, so a renamed member also needs its
 * string looked at.
 */
#include "managed/engine/Graphics/Renderer.h"

// The same header is included once for each list, with the macro naming the list to expand. It
// therefore can't have an include guard, and the macro has to be undefined again by the end of
// each pass, because the next define gives it another value.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Renderer.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/LayerMask.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/SkinnedMeshRenderer.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    Bounds Renderer::get_bounds()
    {
        Bounds value;
        // The struct comes back through an out pointer to this local, which the engine fills
        // before the call returns.
        icall::Renderer::get_bounds_Injected(this, &value);
        return value;
    }
    mrt::Ref<Material> Renderer::get_material() { return mrt::Cast<Material>(icall::Renderer::GetMaterial(this)); }
    // Both material setters end in the same internal call; only the getters differ, one asking for
    // the renderer's own instance and the other for the shared material. The by-value reference
    // keeps the material alive while the engine works with the raw pointer.
    void Renderer::set_material(mrt::Ref<Material> value) { icall::Renderer::SetMaterial(this, value.Get()); }
    mrt::Ref<Material> Renderer::get_sharedMaterial() { return mrt::Cast<Material>(icall::Renderer::GetSharedMaterial(this)); }
    void Renderer::set_sharedMaterial(mrt::Ref<Material> value) { icall::Renderer::SetMaterial(this, value.Get()); }
    // The engine returns an untyped array, and ArrayAs gives it the Material element type that the
    // signature promises.
    mrt::Ref<Renderer::MaterialArray> Renderer::get_materials() { return ArrayAs<Material>(icall::Renderer::GetMaterialArray(this)); }
    mrt::Ref<Renderer::MaterialArray> Renderer::get_sharedMaterials()
    {
        return ArrayAs<Material>(icall::Renderer::GetSharedMaterialArray(this));
    }
    // There is no null test here: a null array is passed on as a null pointer, and the
    // ArgumentNullException noted in the header is raised by the internal call.
    void Renderer::set_sharedMaterials(mrt::Ref<MaterialArray> value) { icall::Renderer::SetMaterialArray(this, value.Get()); }
    void Renderer::set_enabled(bool value) { icall::Renderer::set_enabled(this, value); }
    bool Renderer::get_isVisible() { return icall::Renderer::get_isVisible(this); }
    void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value)
    {
        // The internal call takes a plain integer, so the enum's numbers are part of the contract
        // with the engine: ShadowsOnly arrives as 3.
        icall::Renderer::set_shadowCastingMode(this, (int32_t)value);
    }
    void Renderer::set_receiveShadows(bool value) { icall::Renderer::set_receiveShadows(this, value); }
    mrt::Ref<mrt::String> Renderer::get_sortingLayerName() { return icall::Renderer::get_sortingLayerName(this); }
    void Renderer::set_sortingLayerName(mrt::Ref<mrt::String> value) { icall::Renderer::set_sortingLayerName(this, value.Get()); }
    int32_t Renderer::get_sortingLayerID() { return icall::Renderer::get_sortingLayerID(this); }
    void Renderer::set_sortingLayerID(int32_t value) { icall::Renderer::set_sortingLayerID(this, value); }
    int32_t Renderer::get_sortingOrder() { return icall::Renderer::get_sortingOrder(this); }
    // The full 32-bit value is passed on without a range check, although only a signed 16-bit
    // value is kept. Callers should stay within -32768 to 32767.
    void Renderer::set_sortingOrder(int32_t value) { icall::Renderer::set_sortingOrder(this, value); }
    bool Renderer::get_isPartOfStaticBatch() { return icall::Renderer::get_isPartOfStaticBatch(this); }

    // The strings are the names under which members are found at run time. The compiler checks the
    // member pointers but not the strings, so a misspelt name only shows when a lookup fails.
    void Renderer::Bind(mrt::ClassBuilder<Renderer>& c)
    {
        c.Method("get_bounds", &Renderer::get_bounds);
        c.Method("get_material", &Renderer::get_material);
        c.Method("set_material", &Renderer::set_material);
        c.Method("get_sharedMaterial", &Renderer::get_sharedMaterial);
        c.Method("set_sharedMaterial", &Renderer::set_sharedMaterial);
        c.Method("get_materials", &Renderer::get_materials);
        c.Method("get_sharedMaterials", &Renderer::get_sharedMaterials);
        c.Method("set_sharedMaterials", &Renderer::set_sharedMaterials);
        c.Method("set_enabled", &Renderer::set_enabled);
        c.Method("get_isVisible", &Renderer::get_isVisible);
        c.Method("set_shadowCastingMode", &Renderer::set_shadowCastingMode);
        c.Method("set_receiveShadows", &Renderer::set_receiveShadows);
        c.Method("get_sortingLayerName", &Renderer::get_sortingLayerName);
        c.Method("set_sortingLayerName", &Renderer::set_sortingLayerName);
        c.Method("get_sortingLayerID", &Renderer::get_sortingLayerID);
        c.Method("set_sortingLayerID", &Renderer::set_sortingLayerID);
        c.Method("get_sortingOrder", &Renderer::get_sortingOrder);
        c.Method("set_sortingOrder", &Renderer::set_sortingOrder);
        c.Method("get_isPartOfStaticBatch", &Renderer::get_isPartOfStaticBatch);
    }

    // The empty method is bound because the engine looks for it by name; removing it as dead code
    // would break that lookup.
    void MeshRenderer::Bind(mrt::ClassBuilder<MeshRenderer>& c) { c.Method("DontStripMeshRenderer", &MeshRenderer::DontStripMeshRenderer); }

    void SkinnedMeshRenderer::set_bones(mrt::Ref<TransformArray> value) { icall::SkinnedMeshRenderer::set_bones(this, value.Get()); }
    void SkinnedMeshRenderer::set_sharedMesh(mrt::Ref<Mesh> value) { icall::SkinnedMeshRenderer::set_sharedMesh(this, value.Get()); }

    void SkinnedMeshRenderer::Bind(mrt::ClassBuilder<SkinnedMeshRenderer>& c)
    {
        c.Method("set_bones", &SkinnedMeshRenderer::set_bones);
        c.Method("set_sharedMesh", &SkinnedMeshRenderer::set_sharedMesh);
    }

    int32_t SortingLayer::GetLayerValueFromID(int32_t id) { return icall::SortingLayer::GetLayerValueFromID(id); }
    int32_t SortingLayer::NameToID(mrt::Ref<mrt::String> name) { return icall::SortingLayer::NameToID(name.Get()); }
    bool SortingLayer::IsValid(int32_t id) { return icall::SortingLayer::IsValid(id); }

    void SortingLayer::Bind(mrt::ClassBuilder<SortingLayer>& c)
    {
        c.Method("GetLayerValueFromID", &SortingLayer::GetLayerValueFromID);
        c.Method("NameToID", &SortingLayer::NameToID);
        c.Method("IsValid", &SortingLayer::IsValid);
    }

    // Both statics start null, which stands for an event without listeners. They hold the whole
    // chain of listeners, not a single one.
    mrt::Ref<ReflectionProbe::ChangedHandler> ReflectionProbe::reflectionProbeChanged;
    mrt::Ref<ReflectionProbe::DefaultSetHandler> ReflectionProbe::defaultReflectionSet;

    void ReflectionProbe::add_reflectionProbeChanged(mrt::Ref<ChangedHandler> value)
    {
        // Combine gives the joined chain, which must be stored back or the new listener is lost.
        // With no listener yet, the left side is null and the chain is just the added one.
        reflectionProbeChanged = ChangedHandler::Combine(reflectionProbeChanged, value);
    }
    void ReflectionProbe::remove_reflectionProbeChanged(mrt::Ref<ChangedHandler> value)
    {
        // Taking away the last listener leaves null in the static, which is why the raising
        // methods test for null first.
        reflectionProbeChanged = ChangedHandler::Remove(reflectionProbeChanged, value);
    }
    void ReflectionProbe::add_defaultReflectionSet(mrt::Ref<DefaultSetHandler> value)
    {
        defaultReflectionSet = DefaultSetHandler::Combine(defaultReflectionSet, value);
    }
    void ReflectionProbe::remove_defaultReflectionSet(mrt::Ref<DefaultSetHandler> value)
    {
        defaultReflectionSet = DefaultSetHandler::Remove(defaultReflectionSet, value);
    }

    void ReflectionProbe::CallReflectionProbeEvent(mrt::Ref<ReflectionProbe> probe, ReflectionProbeEvent probeEvent)
    {
        // The local reference keeps the chain alive for the whole Invoke, even if a listener
        // removes itself and so replaces the static meanwhile. With no listeners the event is
        // dropped silently.
        if (mrt::Ref<ChangedHandler> handler = reflectionProbeChanged)
            handler->Invoke(probe, probeEvent);
    }

    void ReflectionProbe::CallSetDefaultReflection(mrt::Ref<Cubemap> defaultReflectionCubemap)
    {
        if (mrt::Ref<DefaultSetHandler> handler = defaultReflectionSet)
            handler->Invoke(defaultReflectionCubemap);
    }

    void ReflectionProbe::Bind(mrt::ClassBuilder<ReflectionProbe>& c)
    {
        // The backing fields are bound as private next to the public add and remove methods, the
        // usual shape of a managed event.
        c.StaticField("reflectionProbeChanged", &ReflectionProbe::reflectionProbeChanged).Private();
        c.StaticField("defaultReflectionSet", &ReflectionProbe::defaultReflectionSet).Private();
        c.Method("add_reflectionProbeChanged", &ReflectionProbe::add_reflectionProbeChanged);
        c.Method("remove_reflectionProbeChanged", &ReflectionProbe::remove_reflectionProbeChanged);
        c.Method("add_defaultReflectionSet", &ReflectionProbe::add_defaultReflectionSet);
        c.Method("remove_defaultReflectionSet", &ReflectionProbe::remove_defaultReflectionSet);
        c.Method("CallReflectionProbeEvent", &ReflectionProbe::CallReflectionProbeEvent);
        c.Method("CallSetDefaultReflection", &ReflectionProbe::CallSetDefaultReflection);
    }

    void RegisterRendererClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Rendering::ShadowCastingMode>("VezozEngine.Rendering", "ShadowCastingMode");
        coreModule.Register<Renderer>("VezozEngine", "Renderer");
        coreModule.Register<MeshRenderer>("VezozEngine", "MeshRenderer");
        coreModule.Register<SkinnedMeshRenderer>("VezozEngine", "SkinnedMeshRenderer");
        coreModule.Register<SortingLayer>("VezozEngine", "SortingLayer");
        coreModule.Register<ReflectionProbe>("VezozEngine", "ReflectionProbe");
        // A nested type is registered under its outer type's name, a slash and its own name, so
        // renaming ReflectionProbe means changing this string too.
        coreModule.Register<ReflectionProbe::ReflectionProbeEvent>("VezozEngine", "ReflectionProbe/ReflectionProbeEvent");
    }
}
