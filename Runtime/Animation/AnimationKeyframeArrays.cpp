/*
 * Replaces or resizes the buffers of key arrays for the three key types. The public functions are
 * typed fronts for two templates, which work on the raw array and therefore pass the key's size
 * and alignment themselves.
 */
#include "Runtime/Animation/AnimationKeyframeArrays.h"

#include <cstring>
#include <type_traits>

namespace
{
template<class Key>
void AssignKeys(dynamic_array<Key>& keys, const Key* first, const Key* end)
{
    static_assert(std::is_trivially_copyable_v<Key>, "keys are copied as bytes");
    const size_t count = size_t(end - first);
    if (keys.capacity() < count)
    {
        // A range inside the array's own buffer always fits it, so growing
        // never frees the source.
        DynamicArrayResizeBuffer(keys.raw(), count, true, sizeof(Key), alignof(Key));
    }
    // The source may overlap the destination, as when an array keeps only its keys 2 to 5, so
    // memcpy would not do.
    if (count != 0)
        std::memmove(static_cast<void*>(keys.data()), first, count * sizeof(Key));
    // The size is set last, and a shorter range leaves the capacity as it was.
    keys.raw().m_size = count;
}

template<class Key>
void ReserveKeys(dynamic_array<Key>& keys, size_t count, bool exact)
{
    // Asking for 4 on an array of 10 keys is raised to 10.
    if (count < keys.size())
        count = keys.size();
    DynamicArrayResizeBuffer(keys.raw(), count, exact, sizeof(Key), alignof(Key));
}
}

void KeyframeArrayAssign(dynamic_array<Keyframe>& keys, const Keyframe* first, const Keyframe* end)
{
    AssignKeys(keys, first, end);
}

void KeyframeVector3ArrayAssign(dynamic_array<KeyframeVector3>& keys, const KeyframeVector3* first, const KeyframeVector3* end)
{
    AssignKeys(keys, first, end);
}

void KeyframeQuaternionArrayAssign(dynamic_array<KeyframeQuaternion>& keys, const KeyframeQuaternion* first, const KeyframeQuaternion* end)
{
    AssignKeys(keys, first, end);
}

void KeyframeArrayReserve(dynamic_array<Keyframe>& keys, size_t count, bool exact)
{
    ReserveKeys(keys, count, exact);
}

void KeyframeArrayReserve(dynamic_array<KeyframeVector3>& keys, size_t count, bool exact)
{
    ReserveKeys(keys, count, exact);
}

void KeyframeArrayReserve(dynamic_array<KeyframeQuaternion>& keys, size_t count, bool exact)
{
    ReserveKeys(keys, count, exact);
}
