/*
 * Splits a growable array into an untyped header, handled by free functions that work on bytes,
 * and a template that adds typed construction and destruction. Operations that add elements check
 * the capacity, get room through Grow or ResizeBuffer, and then build the elements with placement
 * new. Those two helpers choose between moving bytes and copying element by element out of an
 * external buffer. A change of buffer invalidates pointers, references and iterators into the
 * array.
 */
#pragma once

// Growable storage under a memory label. The array may also wrap a buffer it
// does not own (bit 0 of m_capacity); any growth copies such a buffer into an
// owned one and leaves the original alone.
//
// Elements are moved by copying their bytes when the buffer grows, so element
// types must be relocatable that way (plain data, the engine string, arrays).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"

// The untyped header every dynamic_array shares; growth works on it by
// element size and alignment.
struct DynamicArrayData
{
    // Null until the first allocation.
    void* m_ptr;
    // Used both to allocate and to free, so it must not change while an owned buffer is held.
    MemLabelId m_label;
    // Counts elements, not bytes.
    uint64_t m_size;
    // Capacity times 2, plus 1 when the buffer is external.
    uint64_t m_capacity;
};

void DynamicArrayGrow(DynamicArrayData& array, size_t elementSize, size_t alignment);
void DynamicArrayResizeBuffer(DynamicArrayData& array, size_t capacity, bool exact, size_t elementSize, size_t alignment);
void DynamicArrayReserveExact(DynamicArrayData& array, size_t capacity, size_t elementSize, size_t alignment);
// Byte arrays: grows when needed, sets the size and fills the added bytes.
void DynamicArrayResizeFillBytes(DynamicArrayData& array, size_t size, uint8_t fill, bool exact);
void DynamicArrayConstructBytes(DynamicArrayData& array, size_t size, MemLabelId label);
void DynamicArrayConstructInts(DynamicArrayData& array, size_t count, MemLabelId label);
void DynamicArrayFree(DynamicArrayData& array);
void DynamicArrayClearDealloc(DynamicArrayData& array);
void DynamicArraySwap(DynamicArrayData& a, DynamicArrayData& b);
// Push-back of one element of the given size.
void* DynamicArrayPushBack(DynamicArrayData& array, const void* element, size_t elementSize, size_t alignment);
void DynamicArrayPushBackPointer(DynamicArrayData& array, void* element);
void DynamicArrayPushBackInt(DynamicArrayData& array, int32_t element);

// The header is a private base, so outside code reaches it only through raw(). Align may be raised
// above alignof(T) to get a more strictly aligned buffer.
template<typename T, size_t Align = alignof(T)>
class dynamic_array : private DynamicArrayData
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef size_t size_type;

    // Allocates nothing; the first added element does.
    dynamic_array() { Init(kMemDynamicArray); }
    explicit dynamic_array(MemLabelId label) { Init(label); }
    explicit dynamic_array(size_t count, MemLabelId label = kMemDynamicArray)
    {
        Init(label);
        resize_initialized(count);
    }
    dynamic_array(size_t count, const T& value, MemLabelId label = kMemDynamicArray)
    {
        Init(label);
        resize_initialized(count, value);
    }
    dynamic_array(std::initializer_list<T> values, MemLabelId label = kMemDynamicArray)
    {
        Init(label);
        assign(values.begin(), values.end());
    }
    // Wraps a buffer the array does not own; it is never freed or reallocated.
    dynamic_array(T* externalBuffer, size_t size, size_t capacity, MemLabelId label = kMemDynamicArray)
    {
        Init(label);
        assign_external(externalBuffer, size, capacity);
    }
    // Takes over the label but not the buffer: the copy owns its elements even when other wraps
    // external memory.
    dynamic_array(const dynamic_array& other) { Init(other.m_label); assign(other.begin(), other.end()); }
    dynamic_array(const dynamic_array& other, MemLabelId label) { Init(label); assign(other.begin(), other.end()); }
    dynamic_array(dynamic_array&& other) noexcept
    {
        // Gives this array an empty state first, so the swap leaves other empty, with the same
        // label and still usable.
        Init(other.m_label);
        DynamicArraySwap(*this, other);
    }
    ~dynamic_array()
    {
        // Must come before the buffer is freed. Both calls leave an external buffer untouched.
        DestroyElements(0, size());
        DynamicArrayFree(*this);
    }

    dynamic_array& operator=(const dynamic_array& other)
    {
        // assign clears the array first, which would destroy its own source on self-assignment.
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }
    dynamic_array& operator=(dynamic_array&& other) noexcept
    {
        if (this == &other)
            return *this;
        // A buffer can only change hands under the same label. Otherwise the elements are copied,
        // this array keeps its label and other keeps its contents.
        if (other.m_label == m_label)
        {
            clear_dealloc();
            DynamicArraySwap(*this, other);
        }
        else
            assign(other.begin(), other.end());
        return *this;
    }

    size_t size() const { return (size_t)m_size; }
    size_t capacity() const { return (size_t)(m_capacity >> 1); }
    bool empty() const { return m_size == 0; }
    // Also true for an array without a buffer, whose m_capacity is 0.
    bool owns_data() const { return (m_capacity & 1) == 0; }
    MemLabelId get_memory_label() const { return m_label; }
    // Only for an array that holds no buffer yet.
    void set_memory_label(MemLabelId label) { m_label = label; }

    T* data() { return static_cast<T*>(m_ptr); }
    const T* data() const { return static_cast<const T*>(m_ptr); }
    T* begin() { return data(); }
    T* end() { return data() + m_size; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + m_size; }
    T& operator[](size_t i) { return data()[i]; }
    const T& operator[](size_t i) const { return data()[i]; }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[m_size - 1]; }
    const T& back() const { return data()[m_size - 1]; }

    void push_back(const T& value)
    {
        if (capacity() < m_size + 1)
        {
            // The value may live in our own buffer.
            T copy(value);
            Grow();
            new (data() + m_size) T(std::move(copy));
        }
        else
            new (data() + m_size) T(value);
        ++m_size;
    }
    void push_back(T&& value)
    {
        if (capacity() < m_size + 1)
        {
            // The value may be an element of this array, so it is taken out before Grow can
            // release the old buffer.
            T moved(std::move(value));
            Grow();
            new (data() + m_size) T(std::move(moved));
        }
        else
            new (data() + m_size) T(std::move(value));
        ++m_size;
    }
    template<typename... Args>
    T& emplace_back(Args&&... args)
    {
        if (capacity() < m_size + 1)
            Grow();
        T* slot = new (data() + m_size) T(std::forward<Args>(args)...);
        ++m_size;
        return *slot;
    }
    // Appends a default-initialised element.
    T& push_back()
    {
        if (capacity() < m_size + 1)
            Grow();
        // The parentheses value-initialise: an int element starts as 0, not with leftover bytes.
        T* slot = new (data() + m_size) T();
        ++m_size;
        return *slot;
    }
    void pop_back()
    {
        // The array must not be empty, as the unsigned size would wrap around. The capacity stays.
        --m_size;
        data()[m_size].~T();
    }

    void reserve(size_t n)
    {
        // Asks for the exact size and never shrinks. Reserving one more element before each
        // push_back would therefore defeat the doubling and change the buffer every time.
        if (n > capacity())
            ResizeBuffer(n, true);
    }
    // Sizes without constructing plain-data elements.
    void resize_uninitialized(size_t n, bool exact = false)
    {
        // Shrinking here only lowers m_size and runs no destructors, which is right only for types
        // that need none.
        static_assert(std::is_trivially_destructible_v<T>, "resize_uninitialized needs plain data");
        if (n > capacity())
            ResizeBuffer(n, exact);
        m_size = n;
    }
    void resize_initialized(size_t n, const T& value = T(), bool exact = false)
    {
        if (n < m_size)
        {
            // The tail is destroyed but the buffer is kept for later growth.
            DestroyElements(n, size());
            m_size = n;
            return;
        }
        if (n > capacity())
        {
            // The value may refer to an element of the old buffer, so it is copied before the
            // buffer changes.
            T copy(value);
            ResizeBuffer(n, exact);
            for (size_t i = size(); i < n; ++i)
                new (data() + i) T(copy);
        }
        else
            for (size_t i = size(); i < n; ++i)
                new (data() + i) T(value);
        m_size = n;
    }
    void resize(size_t n) { resize_initialized(n); }
    void resize(size_t n, const T& value) { resize_initialized(n, value); }
    void shrink_to_fit()
    {
        // An external buffer is left alone, since resizing would replace it with an owned copy.
        // The request is exact because the other mode would at least double the capacity.
        if (owns_data() && capacity() > size())
            ResizeBuffer(size(), true);
    }

    void clear()
    {
        // Keeps the buffer and its external mark, so an array wrapping external memory goes on
        // writing there while the capacity suffices.
        DestroyElements(0, size());
        m_size = 0;
    }
    void clear_dealloc()
    {
        // Runs while m_ptr, the size and the external mark are still intact; the next call resets
        // them.
        DestroyElements(0, size());
        DynamicArrayClearDealloc(*this);
    }

    void assign(const T* first, const T* last)
    {
        const size_t n = (size_t)(last - first);
        clear();
        if (n > capacity())
        {
            if (first >= begin() && first < begin() + capacity())
            {
                // Source inside our own buffer: copy out first.
                dynamic_array temp(first, last, m_label);
                swap_contents(temp);
                return;
            }
            // The size is 0 after clear(), so there are no live elements to carry over and the
            // byte-level function suits non-trivial types too.
            DynamicArrayResizeBuffer(*this, n, true, sizeof(T), Align);
        }
        for (size_t i = 0; i < n; ++i)
            new (data() + i) T(first[i]);
        m_size = n;
    }
    // Wraps an external buffer; what the array held before is released.
    void assign_external(T* buffer, size_t size, size_t capacity)
    {
        // Releases the old contents before the header fields are overwritten.
        clear_dealloc();
        m_ptr = buffer;
        m_size = size;
        // Bit 0 marks the buffer as external: a capacity of 8 is stored as 17.
        m_capacity = ((uint64_t)capacity << 1) | 1;
    }
    // Size equals capacity here, so the next push_back already moves to an owned buffer.
    void assign_external(T* first, T* last) { assign_external(first, (size_t)(last - first), (size_t)(last - first)); }

    // Treats the value as a range of one element, so the overlap check below covers a value from
    // this array.
    T* insert(T* position, const T& value) { return insert(position, &value, &value + 1); }
    T* insert(T* position, const T* first, const T* last)
    {
        // Kept as an index because a resize may move the buffer and leave position dangling.
        const size_t index = (size_t)(position - begin());
        const size_t n = (size_t)(last - first);
        if (n == 0)
            return begin() + index;
        dynamic_array copy(m_label);
        const T* source = first;
        // A source inside this buffer would be shifted by the memmove or lost in a resize, so it
        // is copied out first.
        if (first >= begin() && first < begin() + capacity())
        {
            copy.assign(first, last);
            source = copy.begin();
        }
        if (capacity() < m_size + n)
            ResizeBuffer(m_size + n, false);
        // Opens a gap by moving bytes. With 5 elements, index 2 and n 3, elements 2 to 4 go to
        // slots 5 to 7, and slots 2 to 4 are then constructed as raw memory.
        std::memmove(static_cast<void*>(data() + index + n), data() + index, (size() - index) * sizeof(T));
        for (size_t i = 0; i < n; ++i)
            new (data() + index + i) T(source[i]);
        m_size += n;
        return begin() + index;
    }
    T* erase(T* position) { return erase(position, position + 1); }
    T* erase(T* first, T* last)
    {
        const size_t index = (size_t)(first - begin());
        const size_t n = (size_t)(last - first);
        // An empty array may have no buffer: a copy of nothing from null is
        // still undefined.
        if (n == 0)
            return begin() + index;
        DestroyElements(index, index + n);
        // Number of elements behind the gap. Erasing [1, 3) from 6 elements leaves a tail of 3,
        // which moves from slot 3 to slot 1.
        const size_t tail = size() - index - n;
        if (tail != 0)
            std::memmove(static_cast<void*>(data() + index), data() + index + n, tail * sizeof(T));
        m_size -= n;
        return begin() + index;
    }
    // Moves the last element into the gap: order is not kept.
    T* erase_swap_back(T* position)
    {
        const size_t index = (size_t)(position - begin());
        position->~T();
        // If the erased element is the last one, there is nothing to move in and only the count
        // drops.
        if (index + 1 != m_size)
            std::memcpy(static_cast<void*>(position), data() + m_size - 1, sizeof(T));
        --m_size;
        // Points at the element moved in, or at end() if the last was erased. A loop that erases
        // must test this position again before advancing.
        return begin() + index;
    }

    void swap(dynamic_array& other) { DynamicArraySwap(*this, other); }

    // For calls to the untyped functions, which must be given the element size and alignment of
    // this array.
    DynamicArrayData& raw() { return *this; }
    const DynamicArrayData& raw() const { return *this; }

private:
    // Builds the temporary for assign, sized exactly to the range.
    dynamic_array(const T* first, const T* last, MemLabelId label)
    {
        Init(label);
        DynamicArrayResizeBuffer(*this, (size_t)(last - first), true, sizeof(T), Align);
        for (const T* p = first; p != last; ++p)
            new (data() + (p - first)) T(*p);
        m_size = (uint64_t)(last - first);
    }
    void swap_contents(dynamic_array& other)
    {
        DestroyElements(0, size());
        // The swap hands this header to other. With a size of 0, its destructor finds no elements
        // to destroy in the buffer freed below.
        m_size = 0;
        DynamicArrayFree(*this);
        DynamicArraySwap(*this, other);
    }
    void Grow()
    {
        // Both branches follow the same growth rule: 0 becomes 1, anything else doubles.
        if (NeedsElementCopy())
            CopyOutOfExternal(m_capacity < 2 ? 1 : capacity() * 2);
        else
            DynamicArrayGrow(*this, sizeof(T), Align);
    }
    void ResizeBuffer(size_t n, bool exact)
    {
        if (NeedsElementCopy())
            CopyOutOfExternal(exact ? n : (n > capacity() * 2 ? n : capacity() * 2));
        else
            DynamicArrayResizeBuffer(*this, n, exact, sizeof(T), Align);
    }
    // Elements that own memory cannot be byte-copied out of a buffer that
    // still belongs to someone else: they would share their memory.
    bool NeedsElementCopy() const { return !std::is_trivially_copyable_v<T> && !owns_data(); }
    // newCapacity must be at least size(). The originals are copy-constructed from and stay alive
    // for their owner.
    void CopyOutOfExternal(size_t newCapacity)
    {
        T* buffer = static_cast<T*>(AllocateWithOptions(newCapacity * sizeof(T), Align, m_label, 0, "", 0));
        for (size_t i = 0; i < size(); ++i)
            new (buffer + i) T(data()[i]);
        m_ptr = buffer;
        // Bit 0 is clear, so the array owns its buffer from now on.
        m_capacity = (uint64_t)newCapacity << 1;
    }
    void Init(MemLabelId label)
    {
        m_ptr = nullptr;
        m_label = label;
        m_size = 0;
        m_capacity = 0;
    }
    // Covers [from, to) and leaves m_size to the caller. For trivially destructible types the body
    // is empty.
    void DestroyElements(size_t from, size_t to)
    {
        if constexpr (!std::is_trivially_destructible_v<T>)
        {
            // Elements of an external buffer belong to its owner.
            if (!owns_data())
                return;
            for (size_t i = from; i < to; ++i)
                data()[i].~T();
        }
    }
};
