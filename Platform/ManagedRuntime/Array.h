// Managed arrays. Layout: header (16 bytes), bounds pointer (null for
// one-dimensional arrays), 64-bit length, then the elements packed at their
// element size from +32. Elements start zeroed.
#pragma once

#include <initializer_list>
#include <type_traits>

#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class ArrayBase : public Object
{
    MRT_CLASS(ArrayBase, Object)

    // An array of that element class, as the engine makes them by class.
    static Ref<ArrayBase> New(ClassInfo* elementClass, int64_t length);

    // Cuts the stored 64-bit length to 32 bits; LongLength gives the full value.
    int32_t Length() const noexcept { return static_cast<int32_t>(m_Length); }
    int64_t LongLength() const noexcept { return m_Length; }
    ClassInfo* ElementClass() const noexcept;
    int32_t ElementSize() const noexcept;
    void* Data() noexcept { return reinterpret_cast<char*>(this) + kDataOffset; }
    const void* Data() const noexcept { return reinterpret_cast<const char*>(this) + kDataOffset; }
    // Does no bounds check. With 4-byte elements, index 3 lies 32 + 3 * 4 = 44 bytes from the
    // start of the object.
    void* ElementAddress(int64_t index) noexcept { return static_cast<char*>(Data()) + index * ElementSize(); }
    // Stores a reference element (counted).
    void SetReference(int32_t index, const Ref<Object>& value);
    Ref<Object> GetReference(int32_t index) const;

    ~ArrayBase() override;

    static constexpr size_t kLengthOffset = 24;
    static constexpr size_t kDataOffset = 32;

    // Use New; public only for the allocator.
    explicit ArrayBase(int64_t length) : m_Length(length) {}

protected:
    [[noreturn]] static void ThrowIndex(int64_t index, int64_t length);

private:
    [[maybe_unused]] void* m_Bounds = nullptr;
    int64_t m_Length;
};
// Data() finds the elements at a fixed 32 bytes, so a field added to this class would overlap the
// first element; this stops the build instead.
static_assert(sizeof(ArrayBase) == 32);

namespace detail {
ClassInfo* ArrayClassOf(ClassInfo* element);
void CheckArrayLength(int64_t length);
template <class T> Ref<ArrayBase> MakeTypedArray(int64_t length);
} // namespace detail
void detail_SetArrayMaker(ClassInfo* arrayClass, Ref<ArrayBase> (*maker)(int64_t));

// Typed view of an array; adds nothing to the layout.
template <class T> class Array final : public ArrayBase
{
public:
    static_assert(std::is_trivially_copyable_v<T> || detail::IsRef<T>::value,
                  "array elements are values or references");

    static Ref<Array> New(int32_t length)
    {
        // Has to come before the cast to size_t below, which would turn a negative length into a
        // huge byte count.
        detail::CheckArrayLength(length);
        // The elements live in the extra bytes behind the object: an Array<int32_t> of length 5
        // asks for 20 bytes beyond its own 32.
        return detail::NewWithExtra<Array>(TypeOf<Array<T>>::Get(), sizeof(T) * static_cast<size_t>(length), length);
    }
    static Ref<Array> From(std::initializer_list<T> items)
    {
        Ref<Array> a = New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const T& v : items)
            (*a)[i++] = v;
        return a;
    }

    // IndexOutOfRangeException outside 0..Length-1.
    T& operator[](int32_t index)
    {
        // The unsigned casts let one comparison reject both ends: index -1 becomes 2^64 - 1, which
        // is above any length.
        if (static_cast<uint64_t>(index) >= static_cast<uint64_t>(LongLength()))
            ThrowIndex(index, LongLength());
        return begin()[index];
    }
    const T& operator[](int32_t index) const { return const_cast<Array*>(this)->operator[](index); }
    T* begin() noexcept { return static_cast<T*>(Data()); }
    T* end() noexcept { return begin() + LongLength(); }
    const T* begin() const noexcept { return static_cast<const T*>(Data()); }
    const T* end() const noexcept { return begin() + LongLength(); }

    explicit Array(int64_t length) : ArrayBase(length) {}
};

template <class T> struct TypeOf<Array<T>>
{
    static ClassInfo* Get()
    {
        // Acquire pairs with the release store below, so a thread that sees the class here also
        // sees its array maker set. Threads that race on an empty slot may each run the slow path.
        ClassInfo* c = ClassSlot<Array<T>>::info.LoadAcquire();
        if (!c)
        {
            c = detail::ArrayClassOf(TypeOf<T>::Get());
            detail_SetArrayMaker(c, &detail::MakeTypedArray<T>);
            ClassSlot<Array<T>>::info.StoreRelease(c);
        }
        return c;
    }
    static ClassInfo* Find() { return Get(); }
};

// Hides T behind a plain function pointer, so code that knows just the array's class can still get
// a real Array<T>.
template <class T> Ref<ArrayBase> detail::MakeTypedArray(int64_t length)
{
    return Ref<ArrayBase>(Array<T>::New(static_cast<int32_t>(length)));
}

} // namespace mrt
