// The native side of VezozEngine.Renderer: bounds, materials, visibility,
// shadows and sorting.

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Shaders/Material.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Renderer.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

namespace
{
    Renderer& Self(mrt::Object* self) { return *ScriptingBindingSelf<Renderer>(self); }

    Material* MaterialFromID(InstanceID id) { return PPtr<Material>(id).ResolveChecked(); }

    ScriptingArrayPtr NewMaterialArray(int32_t length)
    {
        ScriptingClassPtr klass = FindScriptingClassOrReport("VezozEngine.CoreModule.dll", "VezozEngine", "Material");
        if (klass == nullptr)
            RaiseArgumentException("Cannot unmarshal. No scripting class type for element!");
        return ScriptingArrayNew(klass, (int32_t)sizeof(void*), length);
    }
}

// The material operations, named as the managed declarations name them.
namespace RendererScripting
{
    // The slot's material as an instance the renderer owns, made from the
    // shared one on first use.
    Material* GetInstantiatedMaterial(Renderer& renderer, int32_t index)
    {
        if (index >= renderer.GetMaterialCount())
            renderer.SetMaterialCount(index + 1);
        return renderer.GetInstantiatedMaterial(index);
    }

    Material* GetMaterial(Renderer& renderer) { return GetInstantiatedMaterial(renderer, 0); }

    Material* GetSharedMaterial(Renderer& renderer)
    {
        return renderer.GetMaterialCount() > 0 ? MaterialFromID(renderer.GetMaterial(0)) : nullptr;
    }

    void SetMaterial(Renderer& renderer, Material* material)
    {
        if (renderer.GetMaterialCount() == 0)
            renderer.SetMaterialCount(1);
        renderer.SetMaterial(material != nullptr ? material->GetInstanceID() : 0, 0);
    }
}

void RendererBindings::get_bounds_Injected(mrt::Object* self, void* ret)
{
    const AABB& box = Self(self).GetWorldAABB();
    std::memcpy(ret, &box, sizeof(AABB));
}

ScriptingObjectPtr RendererBindings::GetMaterial(mrt::Object* self)
{
    return ScriptingBindingObjectResult(RendererScripting::GetMaterial(Self(self)));
}

ScriptingObjectPtr RendererBindings::GetSharedMaterial(mrt::Object* self)
{
    return ScriptingBindingObjectResult(RendererScripting::GetSharedMaterial(Self(self)));
}

void RendererBindings::SetMaterial(mrt::Object* self, mrt::Object* material)
{
    RendererScripting::SetMaterial(Self(self), ScriptingBindingArgument<Material>(material));
}

ScriptingArrayPtr RendererBindings::GetMaterialArray(mrt::Object* self)
{
    Renderer& renderer = Self(self);
    const int32_t count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    for (int32_t i = 0; i < count; ++i)
        array->SetReference(i, ScriptingBindingObjectResult(RendererScripting::GetInstantiatedMaterial(renderer, i)));
    return array;
}

void RendererBindings::SetMaterialArray(mrt::Object* self, mrt::ArrayBase* m)
{
    Renderer& renderer = Self(self);
    if (m == nullptr)
        RaiseScriptingException(CreateArgumentNullException("m"));
    const int32_t count = m->Length();
    renderer.SetMaterialCount(count);
    for (int32_t i = 0; i < count; ++i)
    {
        Material* material = ScriptingBindingArgument<Material>(m->GetReference(i).Get());
        renderer.SetMaterial(material != nullptr ? material->GetInstanceID() : 0, i);
    }
}

ScriptingArrayPtr RendererBindings::GetSharedMaterialArray(mrt::Object* self)
{
    Renderer& renderer = Self(self);
    const int32_t count = renderer.GetMaterialCount();
    ScriptingArrayPtr array = NewMaterialArray(count);
    for (int32_t i = 0; i < count; ++i)
        array->SetReference(i, ScriptingBindingObjectResult(MaterialFromID(renderer.GetMaterial(i))));
    return array;
}

void RendererBindings::set_enabled(mrt::Object* self, bool value) { Self(self).SetEnabled(value); }
bool RendererBindings::get_isVisible(mrt::Object* self) { return Self(self).IsVisibleInScene(); }
void RendererBindings::set_shadowCastingMode(mrt::Object* self, int32_t mode) { Self(self).SetShadowCastingMode((uint32_t)mode); }

void RendererBindings::set_receiveShadows(mrt::Object* self, bool value)
{
    RendererData& data = Self(self).GetRendererData();
    data.flags = value ? (data.flags | kRendererReceiveShadows) : (data.flags & ~(uint32_t)kRendererReceiveShadows);
}

ScriptingStringPtr RendererBindings::get_sortingLayerName(mrt::Object* self)
{
    return ScriptingBindingStringResult(Self(self).GetSortingLayerName());
}
void RendererBindings::set_sortingLayerName(mrt::Object* self, mrt::String* name)
{
    Renderer& renderer = Self(self);
    IcallStringArgument text(name);
    renderer.SetSortingLayerName(text.ToString());
}
int32_t RendererBindings::get_sortingLayerID(mrt::Object* self) { return Self(self).GetSortingLayerID(); }
void RendererBindings::set_sortingLayerID(mrt::Object* self, int32_t id) { Self(self).SetSortingLayerID(id); }
int32_t RendererBindings::get_sortingOrder(mrt::Object* self) { return Self(self).GetSortingOrder(); }
void RendererBindings::set_sortingOrder(mrt::Object* self, int32_t order) { Self(self).SetSortingOrder(order); }
bool RendererBindings::get_isPartOfStaticBatch(mrt::Object* self) { return Self(self).IsPartOfStaticBatch(); }
