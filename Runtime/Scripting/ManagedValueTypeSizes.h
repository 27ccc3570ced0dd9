#pragma once

// The value types that cross between managed and native code by address
// (Vector3, Quaternion, Color, Rect, Bounds...) must have the same size on
// both sides, or a binding reads or writes past the managed value. The check
// reads the managed sizes from the runtime's reflection, so it needs nothing
// of the managed layers; a managed type that is not registered yet is
// skipped.

#include <cstddef>
#include <cstdint>

struct ManagedValueTypeSize
{
    const char* managedName;   // in namespace "VezozEngine" of the core module (or the type's own module)
    const char* nativeName;
    int32_t nativeSize;
    int32_t managedSize;       // -1: not registered; 0: registered, but not a value type
};

// The value types compared, in a fixed order, with the managed sizes as
// registered now.
size_t GetManagedValueTypeSizes(ManagedValueTypeSize* out, size_t capacity);

// Logs an error for every registered managed value type whose size differs
// from its native counterpart's (or that is registered as a reference type)
// and answers how many did; `compared` receives how many were registered.
int CheckManagedValueTypeSizes(int* compared = nullptr);
