#pragma once

// The least of the animation system's binding interface that engine types
// need to let curves drive their properties: a curve's property name is
// resolved to a bound property once, then values are read and written
// through the binding every frame.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/serialize/ClassReference.h"
#include "Runtime/Utilities/CoreString.h"

// The kind of value a bound property carries.
struct AnimationValueType
{
    const char* name;
};
inline constexpr AnimationValueType kAnimationFloatValue{"float"};
inline constexpr AnimationValueType kAnimationBoolValue{"bool"};
inline constexpr AnimationValueType kAnimationIntValue{"int"};
inline constexpr AnimationValueType kAnimationObjectReferenceValue{"object reference"};

// A curve's request: the key of the bound object's path, the CRC-32 of its
// property name, the script of a script property, the persistent class id of
// the bound component (-1 none), the custom binding type and whether it is an
// object-reference curve (kind flag 1). Discrete marks a script field of an
// enumeration type; it is worked out when the binding is made, never stored.
struct GenericBinding
{
    uint32_t path = 0;
    uint32_t attribute = 0;
    PPtr<Object> script;
    int32_t typeID = -1;
    uint8_t customType = 0;
    uint8_t isPPtrCurve = 0;
    uint8_t isIntCurve = 0;

    static const char* GetTypeString() { return "GenericBinding"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(path);
        TRANSFER(attribute);
        TRANSFER(script);
        // Older bindings named the component by its class.
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        {
            const RuntimeTypeRecord* type = nullptr;
            TransferClassReference(transfer, type, "classID");
            typeID = PersistentIDOfClass(type);
        }
        else
            TRANSFER(typeID);
        TRANSFER(customType);
        TRANSFER(isPPtrCurve);
        transfer.Align();
    }
};

class IAnimationBinding;

// A resolved property on a target object. A field is reached by its address
// and the binding kind the sampler writes by; a module's own property by its
// binding and the index the binding gave it. Kind 0 is unbound.
struct BoundCurve
{
    Object* targetObject = nullptr;
    int32_t propertyIndex = -1;
    const AnimationValueType* valueType = nullptr;
    void* address = nullptr;
    int32_t kind = 0;
    const IAnimationBinding* customBinding = nullptr;
    int32_t targetInstanceID = 0;
};

class IAnimationBinding
{
public:
    virtual ~IAnimationBinding() {}
    virtual float GetFloatValue(const BoundCurve& bound) const = 0;
    virtual void SetFloatValue(const BoundCurve& bound, float value) const = 0;
    virtual void SetPPtrValue(const BoundCurve& bound, InstanceID value) const = 0;
    virtual InstanceID GetPPtrValue(const BoundCurve& bound) const = 0;
    // Resolves the property name for a curve; false when it does not bind.
    virtual bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const = 0;
    // The property index and value type of a resolved binding; null when
    // the binding names no property.
    virtual const AnimationValueType* BindValue(Object& target, const GenericBinding& binding,
                                                BoundCurve& bound) const = 0;
    virtual core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* path) const = 0;
    virtual core::string CurveAttributeToSerializedPath(const BoundCurve& bound) const = 0;
};

// A table of up to N float properties keyed by the CRC-32 of their names.
template<size_t N>
class GenericPropertyBindingT
{
public:
    typedef float (*Getter)(Object& target);
    typedef void (*Setter)(Object& target, float value);

    // Flag 1 marks a discrete property (its curves are stepped, not blended).
    // A table holds at most N: adding more is refused.
    void AddProperty(const char* name, const AnimationValueType* valueType, Getter getter, Setter setter,
                     uint8_t flags = 0);
    size_t GetPropertyCount() const { return m_Count; }

    float GetFloatValue(const BoundCurve& bound) const
    {
        return m_Properties[(size_t)bound.propertyIndex].getter(*bound.targetObject);
    }
    void SetFloatValue(const BoundCurve& bound, float value) const
    {
        m_Properties[(size_t)bound.propertyIndex].setter(*bound.targetObject, value);
    }
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const;
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const;

private:
    struct Property
    {
        uint32_t nameHash;
        Getter getter;
        Setter setter;
        const AnimationValueType* valueType;
        uint8_t flags;
    };
    int32_t Find(uint32_t nameHash) const
    {
        for (size_t i = 0; i < m_Count; ++i)
            if (m_Properties[i].nameHash == nameHash)
                return (int32_t)i;
        return -1;
    }

    Property m_Properties[N] = {};
    size_t m_Count = 0;
};

uint32_t AnimationPropertyNameHash(const char* name);
// A property added to a full table: "not allowed" (an assertion in debug
// builds); the table stays as it was.
void ReportRefusedAnimationProperty(const char* name, size_t capacity);

template<size_t N>
void GenericPropertyBindingT<N>::AddProperty(const char* name, const AnimationValueType* valueType, Getter getter,
                                             Setter setter, uint8_t flags)
{
    if (m_Count == N)
    {
        ReportRefusedAnimationProperty(name, N);
        return;
    }
    m_Properties[m_Count++] = Property{AnimationPropertyNameHash(name), getter, setter, valueType, flags};
}

template<size_t N>
bool GenericPropertyBindingT<N>::GenerateBinding(const char* propertyName, bool pptrCurve,
                                                 GenericBinding& binding) const
{
    if (pptrCurve)
        return false;
    const uint32_t hash = AnimationPropertyNameHash(propertyName);
    if (Find(hash) < 0)
        return false;
    binding.attribute = hash;
    binding.isPPtrCurve = 0;
    binding.isIntCurve = m_Properties[(size_t)Find(hash)].flags & 1;
    return true;
}

template<size_t N>
const AnimationValueType* GenericPropertyBindingT<N>::BindValue(Object& target, const GenericBinding& binding,
                                                                BoundCurve& bound) const
{
    const int32_t i = binding.isPPtrCurve ? -1 : Find(binding.attribute);
    if (i < 0)
        return nullptr;
    bound.targetObject = &target;
    bound.propertyIndex = i;
    bound.valueType = m_Properties[(size_t)i].valueType;
    return bound.valueType;
}

// An animation binding of up to 16 float properties, each read and written
// through its own functions; no object-reference curves.
class FloatPropertyAnimationBinding : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override { return m_Properties.GetFloatValue(bound); }
    void SetFloatValue(const BoundCurve& bound, float value) const override { m_Properties.SetFloatValue(bound, value); }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const char* propertyName, bool pptrCurve, GenericBinding& binding) const override
    {
        return m_Properties.GenerateBinding(propertyName, pptrCurve, binding);
    }
    const AnimationValueType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        return m_Properties.BindValue(target, binding, bound);
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override
    {
        return core::string(kMemString);
    }
    core::string CurveAttributeToSerializedPath(const BoundCurve&) const override { return core::string(kMemString); }

    GenericPropertyBindingT<16>& GetProperties() { return m_Properties; }
    const GenericPropertyBindingT<16>& GetProperties() const { return m_Properties; }

protected:
    GenericPropertyBindingT<16> m_Properties;
};
