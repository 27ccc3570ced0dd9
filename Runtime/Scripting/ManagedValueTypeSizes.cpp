/*
 * Compares the sizes of value types shared by managed and native code. A fixed table pairs each
 * managed name with a native name and size; GetManagedValueTypeSizes adds the size the runtime
 * reports now, and CheckManagedValueTypeSizes logs the differences. The managed size also carries
 * two special results, -1 and 0, which the check must sort out before it compares sizes.
 */
#include "Runtime/Scripting/ManagedValueTypeSizes.h"

#include "Platform/ManagedRuntime/Reflection.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/BoundsInt.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector2Int.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector3Int.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    struct NativeValueType
    {
        const char* managedName;
        const char* nativeName;
        int32_t size;
        // Null: the core module.
        const char* assembly = nullptr;
    };

// sizeof makes these rows follow the native type by themselves. Rows with a literal size have to
// be edited by hand when their record changes.
#define VZ_VALUE_TYPE(Managed, Native) {Managed, #Native, (int32_t)sizeof(Native)}
    const NativeValueType kValueTypes[] = {
        VZ_VALUE_TYPE("Vector2", Vector2f),
        VZ_VALUE_TYPE("Vector3", Vector3f),
        VZ_VALUE_TYPE("Vector4", Vector4f),
        VZ_VALUE_TYPE("Quaternion", Quaternionf),
        VZ_VALUE_TYPE("Color", ColorRGBAf),
        VZ_VALUE_TYPE("Color32", ColorRGBA32),
        VZ_VALUE_TYPE("Rect", Rectf),
        VZ_VALUE_TYPE("RectInt", RectInt),
        VZ_VALUE_TYPE("Matrix4x4", Matrix4x4f),
        VZ_VALUE_TYPE("Bounds", AABB),
        VZ_VALUE_TYPE("BoundsInt", BoundsInt),
        VZ_VALUE_TYPE("Vector2Int", int2_storage),
        VZ_VALUE_TYPE("Vector3Int", int3_storage),
        VZ_VALUE_TYPE("Keyframe", Keyframe),
        // Records of the graphics areas above this one; their bindings assert
        // the same sizes.
        {"RenderTextureDescriptor", "RenderTextureDesc", 44},
        {"Internal_DrawTextureArguments", "DrawTextureArguments with its two references", 120},
        // The particle module's records, which its bindings read in place.
        {"ParticleSystem/Particle", "Particle", 124, "VezozEngine.ParticleSystemModule.dll"},
        {"ParticleSystem/EmitParams", "EmitParams", 136, "VezozEngine.ParticleSystemModule.dll"},
    };
#undef VZ_VALUE_TYPE

    int32_t ManagedSizeOf(const mrt::Assembly* assembly, const char* name)
    {
        // An assembly that was not found is treated like a missing class, so types of an absent
        // module are skipped by the check.
        const mrt::ClassInfo* klass = assembly ? assembly->FindClass("VezozEngine", name) : nullptr;
        if (klass == nullptr)
            return -1;
        // 0 marks a reference type and cannot be mistaken for a matching size, because the native
        // sizes in the table are above zero.
        return klass->IsValueType() ? klass->ValueSize() : 0;
    }
}

size_t GetManagedValueTypeSizes(ManagedValueTypeSize* out, size_t capacity)
{
    const mrt::Assembly* coreModule = mrt::Registry::Get().FindAssembly("VezozEngine.CoreModule.dll");
    size_t count = 0;
    for (const NativeValueType& type : kValueTypes)
    {
        if (count < capacity && out != nullptr)
        {
            const mrt::Assembly* assembly = type.assembly ? mrt::Registry::Get().FindAssembly(type.assembly) : coreModule;
            out[count] = ManagedValueTypeSize{type.managedName, type.nativeName, type.size, ManagedSizeOf(assembly, type.managedName)};
        }
        // Counts rows that did not fit as well, so a call with a null buffer tells how much room
        // is needed.
        ++count;
    }
    return count;
}

int CheckManagedValueTypeSizes(int* compared)
{
    // Sized from the table itself, so a new row needs no change here and count cannot run past the
    // buffer.
    ManagedValueTypeSize sizes[sizeof(kValueTypes) / sizeof(kValueTypes[0])];
    const size_t count = GetManagedValueTypeSizes(sizes, sizeof(sizes) / sizeof(sizes[0]));
    int mismatches = 0;
    int registered = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const ManagedValueTypeSize& s = sizes[i];
        if (s.managedSize < 0)
            continue;
        ++registered;
        // Tested before the size comparison, which would otherwise report a reference type as a
        // value type of 0 bytes. A RenderTextureDescriptor registered with 40 bytes passes this
        // test and fails the next one against 44.
        if (s.managedSize == 0)
        {
            ErrorString(FormatString("Managed type VezozEngine.%s is not a value type; the engine passes %s (%d bytes) by address",
                                     s.managedName, s.nativeName, s.nativeSize));
            ++mismatches;
        }
        else if (s.managedSize != s.nativeSize)
        {
            ErrorString(FormatString("Managed value type VezozEngine.%s is %d bytes, the engine's %s is %d bytes", s.managedName,
                                     s.managedSize, s.nativeName, s.nativeSize));
            ++mismatches;
        }
    }
    // Includes the mismatched types. A result of 0 with 0 compared means that nothing was
    // registered yet, not that the sizes agree.
    if (compared != nullptr)
        *compared = registered;
    return mismatches;
}
