/*
 * Exposes a script component's enabled flag to animation as a float curve. GenerateBinding turns
 * the property name into a checksum, BindValue later matches that checksum against a live object
 * and fills a BoundCurve, and the float getter and setter work from that BoundCurve. One shared
 * instance sits in s_Binding: the create function registers it for the MonoBehaviour type, and the
 * destroy function withdraws the registration before freeing it. A table of function pointers,
 * through which the binding cache queries scripts, is installed and removed along with it.
 */
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
    MonoBehaviourPropertyBinding* s_Binding = nullptr;

    // What the binding cache's script route asks of scripts.
    const mrt::ClassInfo* ScriptClassOf(const PPtr<Object>& script)
    {
        Object* object = script.Resolve();
        return object != nullptr && object->Is<MonoScript>() ? static_cast<MonoScript*>(object)->GetClass() : nullptr;
    }
    const RuntimeTypeRecord* NativeTypeOfClass(const mrt::ClassInfo* klass)
    {
        return NativeTypeForScriptingClass(const_cast<mrt::ClassInfo*>(klass));
    }
    // A wrapper with no native object behind it gives id 0.
    InstanceID InstanceIDOfWrapper(mrt::Object* wrapper)
    {
        Object* object = static_cast<Object*>(ScriptingObjectGetCachedPtr(wrapper));
        return object != nullptr ? object->GetInstanceID() : 0;
    }
    mrt::Object* WrapperOfInstanceID(InstanceID id)
    {
        // The wrapper stays with its object, so the pointer outlives the handle.
        return ScriptingWrapperForInstanceID(id).Get();
    }
    // Static storage keeps this table valid after the create function, which hands out its
    // address, has returned.
    const ScriptBindingAccess kScriptAccess{&ScriptClassOf, &NativeTypeOfClass, &InstanceIDOfWrapper,
                                            &WrapperOfInstanceID};

    // The checksum leaves out the terminator: sizeof counts 10 bytes for the name, so 9 are
    // hashed. GenerateBinding and BindValue must both use this value or bindings stop matching.
    uint32_t EnabledAttribute()
    {
        static const char kName[] = "m_Enabled";
        return Crc32End(Crc32UpdateBytes(Crc32Begin(), kName, sizeof(kName) - 1));
    }

    // Null for an unbound curve or a target that is no MonoBehaviour; the getter then reads 0 and
    // the setter does nothing.
    MonoBehaviour* Target(const BoundCurve& bound)
    {
        return bound.targetObject != nullptr && bound.targetObject->Is<MonoBehaviour>() ? static_cast<MonoBehaviour*>(bound.targetObject)
                                                                                          : nullptr;
    }
}

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundCurve& bound) const
{
    MonoBehaviour* behaviour = Target(bound);
    return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundCurve& bound, float value) const
{
    if (MonoBehaviour* behaviour = Target(bound))
        behaviour->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const
{
    if (pptrCurve || propertyName == nullptr || std::strcmp(propertyName, "m_Enabled") != 0)
        return false;
    binding.attribute = EnabledAttribute();
    binding.isPPtrCurve = 0;
    return true;
}

// Every check comes before the first write, so a refused binding leaves the BoundCurve as it was.
const AnimationValueType* MonoBehaviourPropertyBinding::BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const
{
    if (binding.attribute != EnabledAttribute() || binding.isPPtrCurve != 0 || !target.Is<MonoBehaviour>())
        return nullptr;
    bound.targetObject = &target;
    bound.propertyIndex = 0;
    bound.valueType = &kAnimationBoolValue;
    return bound.valueType;
}

void CreateMonoBehaviourAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    // Placement new into labelled memory, hence the explicit destructor call and the FreeWithLabel
    // with the same label on the way down.
    s_Binding = new (AllocateWithLabel(sizeof(MonoBehaviourPropertyBinding), kMemAnimation, alignof(MonoBehaviourPropertyBinding)))
        MonoBehaviourPropertyBinding();
    animation->RegisterAnimationBinding(MonoBehaviour::GetTypeStatic(), kMonoBehaviourBindingKind, s_Binding);
    SetScriptBindingAccess(&kScriptAccess);
}

void DestroyMonoBehaviourAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // Both routes into this module are closed before the instance is freed. The instance is freed
    // even if the animation module has already gone.
    SetScriptBindingAccess(nullptr);
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(MonoBehaviour::GetTypeStatic(), kMonoBehaviourBindingKind, nullptr);
    s_Binding->~MonoBehaviourPropertyBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

MonoBehaviourPropertyBinding* GetMonoBehaviourAnimationBinding()
{
    return s_Binding;
}
