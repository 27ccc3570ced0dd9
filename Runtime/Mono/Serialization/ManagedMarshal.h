#pragma once

// Copies between managed wrappers of composite values (AnimationCurve,
// Gradient; the immediate-mode GUI's RectOffset and GUIStyle in
// Modules/IMGUI/GUIValueMarshal.h) and their native values, and between managed arrays
// of engine-object wrappers and instance-id records. A wrapper keeps the
// address of its native value in its first field, right after the 16-byte
// header; the wrapper's default constructor makes that value.

#include <cstdint>
#include <cstring>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/Serialization/ManagedFieldTransfer.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/DynamicArray.h"

// The native value behind a wrapper; null for null or an unbacked wrapper.
template<class Native>
inline Native* ManagedWrapperNativeValue(mrt::Object* wrapper)
{
    if (wrapper == nullptr)
        return nullptr;
    void* value = nullptr;
    std::memcpy(&value, reinterpret_cast<char*>(wrapper) + 16, sizeof(value));
    return static_cast<Native*>(value);
}

// A new wrapper of the class with its default constructor run; null when it cannot be made.
ScriptingObjectPtr CreateConstructedManagedObject(ScriptingClassPtr klass);

template<class Native>
struct ManagedWrapperMarshal
{
    // Creates the wrapper in the slot when it is null, then copies its value out.
    static void FromManaged(ScriptingClassPtr klass, ScriptingObjectPtr& slot, Native& out)
    {
        if (slot == nullptr)
            slot = CreateConstructedManagedObject(klass);
        if (Native* value = ManagedWrapperNativeValue<Native>(slot.Get()))
            out = *value;
    }
    // Creates the wrapper in the slot when it is null, then copies the value in.
    static void ToManaged(ScriptingClassPtr klass, const Native& value, ScriptingObjectPtr& slot)
    {
        if (slot == nullptr)
            slot = CreateConstructedManagedObject(klass);
        if (Native* target = ManagedWrapperNativeValue<Native>(slot.Get()))
            *target = value;
    }
    static void ArrayFromManaged(dynamic_array<Native>& out, const ManagedArrayHolder& holder)
    {
        const int32_t count = holder.array ? (holder.count < 0 ? 0 : holder.count) : 0;
        out.resize_initialized((size_t)count);
        for (int32_t i = 0; i < count; ++i)
            if (Native* value = ManagedWrapperNativeValue<Native>(holder.array->GetReference(i).Get()))
                out[(size_t)i] = *value;
    }
    static void ArrayToManaged(const dynamic_array<Native>& values, ManagedArrayHolder& holder, ScriptingClassPtr elementClass)
    {
        const int32_t count = (int32_t)values.size();
        if (holder.array == nullptr || holder.count != count)
        {
            holder.array = ScriptingArrayNew(elementClass, (int32_t)sizeof(void*), count);
            holder.count = holder.array ? count : -1;
        }
        if (holder.array == nullptr)
            return;
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr element = holder.array->GetReference(i);
            ToManaged(elementClass, values[(size_t)i], element);
            holder.array->SetReference(i, element);
        }
    }
};

typedef ManagedWrapperMarshal<AnimationCurve> AnimationCurveMarshal;
typedef ManagedWrapperMarshal<Gradient> GradientMarshal;
// One element of a managed array of engine-object references.
struct ManagedObjectReferenceRecord
{
    int32_t instanceID = 0;
    char* typeNameBuffer = nullptr;
    ScriptingClassPtr klass = nullptr;
};

// The wrapper of an instance id for a field or element of the class: null
// for 0, for ids that resolve to nothing, and (with a warning) for objects
// that are not of the class or a subclass.
ScriptingObjectPtr ManagedObjectForInstanceID(int32_t instanceID, ScriptingClassPtr klass, uint32_t transferFlags,
                                              const char* fieldName);

// How an element's instance id becomes its wrapper (ManagedObjectForInstanceID's form).
typedef ScriptingObjectPtr (*ManagedReferenceResolver)(int32_t instanceID, ScriptingClassPtr klass, uint32_t transferFlags,
                                                       const char* fieldName);

struct ObjectReferenceMarshal
{
    static void ArrayFromManaged(dynamic_array<ManagedObjectReferenceRecord>& out, const ManagedArrayHolder& holder);
    static void ArrayToManaged(const dynamic_array<ManagedObjectReferenceRecord>& records, ManagedArrayHolder& holder,
                               ScriptingClassPtr elementClass, uint32_t transferFlags, const char* fieldName,
                               ManagedReferenceResolver resolve = &ManagedObjectForInstanceID);
};
