/*
 * Manages the raw buffers behind DynamicArrayData without knowing the element type: callers pass
 * element size and alignment. Growth and resizing pick a new capacity and leave the buffer change
 * to ChangeBuffer, which also turns an external buffer into an owned one. Functions that touch
 * m_capacity keep its encoding, so the element count is the value shifted right by one.
 */
#include "Runtime/Utilities/DynamicArray.h"

// For an external buffer newCapacity must be at least m_size, because all current elements are
// copied into the new block.
static void ChangeBuffer(DynamicArrayData& array, size_t newCapacity, size_t elementSize, size_t alignment)
{
    if (array.m_capacity & 1)
    {
        // External: copy into a buffer of our own, never touch the original.
        void* buffer = AllocateWithOptions(newCapacity * elementSize, alignment, array.m_label, 0, "", 0);
        if (buffer != nullptr && array.m_size != 0)
            std::memcpy(buffer, array.m_ptr, (size_t)array.m_size * elementSize);
        array.m_ptr = buffer;
    }
    else
        array.m_ptr = ReallocateWithLabel(array.m_ptr, newCapacity * elementSize, alignment, array.m_label, 0, "", 0);
    // The shift leaves bit 0 clear, which marks the buffer as owned from here on. A capacity of 8
    // is stored as 16.
    array.m_capacity = (uint64_t)newCapacity << 1;
}

void DynamicArrayGrow(DynamicArrayData& array, size_t elementSize, size_t alignment)
{
    const size_t capacity = (size_t)(array.m_capacity >> 1);
    // Below 2 the stored value means zero capacity, owned (0) or external (1). Doubling would stay
    // at 0, so growth starts with one element.
    const size_t newCapacity = array.m_capacity < 2 ? 1 : capacity * 2;
    ChangeBuffer(array, newCapacity, elementSize, alignment);
}

void DynamicArrayResizeBuffer(DynamicArrayData& array, size_t request, bool exact, size_t elementSize, size_t alignment)
{
    const size_t doubled = (size_t)(array.m_capacity >> 1) * 2;
    // With a capacity of 4, a request for 5 gives 8 and a request for 20 gives 20; with exact set
    // they give 5 and 20.
    const size_t newCapacity = exact ? request : (request > doubled ? request : doubled);
    ChangeBuffer(array, newCapacity, elementSize, alignment);
}

void DynamicArrayReserveExact(DynamicArrayData& array, size_t request, size_t elementSize, size_t alignment)
{
    ChangeBuffer(array, request, elementSize, alignment);
}

void DynamicArrayResizeFillBytes(DynamicArrayData& array, size_t size, uint8_t fill, bool exact)
{
    // Read before m_size changes, so that only the added bytes are filled. Shrinking keeps the
    // buffer.
    const size_t old = (size_t)array.m_size;
    if ((size_t)(array.m_capacity >> 1) < size)
        DynamicArrayResizeBuffer(array, size, exact, 1, 1);
    array.m_size = size;
    if (size > old)
        std::memset(static_cast<uint8_t*>(array.m_ptr) + old, fill, size - old);
}

void DynamicArrayConstructBytes(DynamicArrayData& array, size_t size, MemLabelId label)
{
    // Overwrites the header without releasing anything, so it must not hold an owned buffer. The
    // new bytes are left unset.
    array.m_label = label;
    array.m_ptr = AllocateWithOptions(size, 1, label, 0, "", 0);
    array.m_size = size;
    array.m_capacity = (uint64_t)size << 1;
}

void DynamicArrayConstructInts(DynamicArrayData& array, size_t count, MemLabelId label)
{
    array.m_label = label;
    array.m_ptr = AllocateWithOptions(count * 4, 4, label, 0, "", 0);
    array.m_size = count;
    array.m_capacity = (uint64_t)count << 1;
}

void DynamicArrayFree(DynamicArrayData& array)
{
    // An external buffer is only forgotten. Size and capacity keep their values here;
    // DynamicArrayClearDealloc resets them too.
    if (array.m_ptr != nullptr && (array.m_capacity & 1) == 0)
        FreeWithLabel(array.m_ptr, array.m_label);
    array.m_ptr = nullptr;
}

void DynamicArrayClearDealloc(DynamicArrayData& array)
{
    DynamicArrayFree(array);
    array.m_size = 0;
    array.m_capacity = 0;
}

void DynamicArraySwap(DynamicArrayData& a, DynamicArrayData& b)
{
    std::swap(a.m_ptr, b.m_ptr);
    std::swap(a.m_size, b.m_size);
    std::swap(a.m_capacity, b.m_capacity);
    // The label travels with its buffer, which has to be freed under the label it was allocated
    // with.
    std::swap(a.m_label, b.m_label);
}

void* DynamicArrayPushBack(DynamicArrayData& array, const void* element, size_t elementSize, size_t alignment)
{
    if ((array.m_capacity >> 1) < array.m_size + 1)
        DynamicArrayGrow(array, elementSize, alignment);
    // Computed after the growth, which may move the buffer. The returned slot is valid only until
    // the next such move.
    void* slot = static_cast<uint8_t*>(array.m_ptr) + array.m_size * elementSize;
    std::memcpy(slot, element, elementSize);
    ++array.m_size;
    return slot;
}

void DynamicArrayPushBackPointer(DynamicArrayData& array, void* element)
{
    // The address of the parameter is passed, so the pointer value itself is stored, not what it
    // points to.
    DynamicArrayPushBack(array, &element, sizeof(void*), alignof(void*));
}

void DynamicArrayPushBackInt(DynamicArrayData& array, int32_t element)
{
    DynamicArrayPushBack(array, &element, sizeof(int32_t), alignof(int32_t));
}
