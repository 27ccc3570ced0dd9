// GC handles: a slot table of strong and weak references to managed
// objects, named by 32-bit handles (0 is no handle). A strong handle keeps
// its object alive; a weak one reads null once the object has died. A freed
// or stale handle reads null and frees nothing.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class GCHandle
{
public:
    static constexpr uint32_t kNone = 0;

    // A strong handle; kNone for a null object.
    static uint32_t NewStrong(const Ref<Object>& obj);
    // A weak handle (no resurrection tracking); kNone for a null object.
    static uint32_t NewWeak(const Ref<Object>& obj);
    static Ref<Object> GetTarget(uint32_t handle);
    static bool IsWeak(uint32_t handle);
    static void Free(uint32_t handle);
    // Handles in use (for leak checks).
    static uint32_t Count();
};

} // namespace mrt
