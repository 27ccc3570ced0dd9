// System.Collections.Generic.List`1. Layout as the serializers read it: the
// item array at +16, the count (int32) at +24; capacity beyond the count
// stays in the array.
#pragma once

#include <algorithm>
#include <initializer_list>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

// Stores items in one contiguous array that is replaced by a larger one when full. m_Size
// separates the live items from the spare slots behind them, and m_Items stays null until some
// capacity is needed, so the methods check the count or capacity before touching the array.
// Pointers and references into the list hold only until the array is replaced or items shift.
// Changes to the number or order of items step m_Version. The list takes no lock, so threads
// sharing one must synchronise themselves.
template <class T> class List final : public Object
{
public:
    List() = default;
    explicit List(int32_t capacity)
    {
        if (capacity < 0)
            Throw<ArgumentOutOfRangeException>("capacity");
        // Zero leaves the array null, which Capacity() reports as 0.
        if (capacity > 0)
            m_Items = Array<T>::New(capacity);
    }
    static Ref<List> From(std::initializer_list<T> items)
    {
        // Reserves the exact count, so none of the Add calls below has to grow.
        Ref<List> l = New<List>(static_cast<int32_t>(items.size()));
        for (const T& v : items)
            l->Add(v);
        return l;
    }

    int32_t Count() const noexcept { return m_Size; }
    int32_t Capacity() const noexcept { return m_Items ? m_Items->Length() : 0; }
    // The items stay; a capacity below the count is refused.
    void SetCapacity(int32_t capacity)
    {
        if (capacity < m_Size)
            Throw<ArgumentOutOfRangeException>("value", "capacity was less than the current size.");
        if (capacity == Capacity())
            return;
        // Zero gets past the check above only when the list is empty, so the null array is never
        // moved into.
        Ref<Array<T>> a = capacity > 0 ? Array<T>::New(capacity) : Ref<Array<T>>();
        if (m_Size > 0)
            std::move(m_Items->begin(), m_Items->begin() + m_Size, a->begin());
        m_Items = a;
    }
    T& operator[](int32_t i)
    {
        // The casts fold both bounds into one test: -1 becomes 4294967295 and fails. An empty list
        // refuses every index, so a null array is never read, and spare slots stay out of reach.
        if (static_cast<uint32_t>(i) >= static_cast<uint32_t>(m_Size))
            Throw<ArgumentOutOfRangeException>("index", "Index was out of range. Must be non-negative and less than the size of the collection.");
        return (*m_Items)[i];
    }
    const T& operator[](int32_t i) const { return const_cast<List*>(this)->operator[](i); }

    // Only the growing path copies v first; without growth no existing item moves, so a reference
    // into this list stays valid.
    void Add(const T& v)
    {
        if (m_Size == Capacity())
        {
            // The value may be one of this list's own items, which growing moves.
            T value = v;
            Grow(m_Size + 1);
            m_Items->begin()[m_Size++] = std::move(value);
            ++m_Version;
            return;
        }
        // The slot is below the capacity just made sure of.
        m_Items->begin()[m_Size++] = v;
        ++m_Version;
    }
    void Insert(int32_t index, const T& v)
    {
        // An index equal to the count is allowed and appends.
        if (static_cast<uint32_t>(index) > static_cast<uint32_t>(m_Size))
            Throw<ArgumentOutOfRangeException>("index");
        // The value may be one of this list's own items, which the shift moves.
        T value = v;
        if (m_Size == Capacity())
            Grow(m_Size + 1);
        // Moved, not copied: shifting references touches no reference count.
        T* items = m_Items->begin();
        // Goes from the back because the ranges overlap. Inserting at 1 into three items moves
        // slot 2 to 3, then 1 to 2, leaving slot 1 free; front to back would overwrite items not
        // yet moved.
        std::move_backward(items + index, items + m_Size, items + m_Size + 1);
        items[index] = std::move(value);
        ++m_Size;
        ++m_Version;
    }
    void RemoveAt(int32_t index)
    {
        if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Size))
            Throw<ArgumentOutOfRangeException>("index");
        T* items = m_Items->begin();
        std::move(items + index + 1, items + m_Size, items + index);
        // Removing the last item shifts nothing, so its slot still holds it; the reset drops a
        // reference that the spare capacity would otherwise keep alive.
        items[--m_Size] = T{};
        ++m_Version;
    }
    int32_t IndexOf(const T& v) const
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (Same((*m_Items)[i], v))
                return i;
        return -1;
    }
    bool Contains(const T& v) const { return IndexOf(v) >= 0; }
    bool Remove(const T& v)
    {
        int32_t i = IndexOf(v);
        if (i < 0)
            return false;
        RemoveAt(i);
        return true;
    }
    void Clear()
    {
        // Resets the live slots to release what they refer to; the array and its capacity stay for
        // reuse.
        if (m_Size > 0)
            std::fill_n(m_Items->begin(), m_Size, T{});
        m_Size = 0;
        ++m_Version;
    }
    template <class Pred> int32_t FindIndex(Pred pred) const
    {
        for (int32_t i = 0; i < m_Size; ++i)
            if (pred((*m_Items)[i]))
                return i;
        return -1;
    }
    // An insertion sort: close to linear on nearly sorted items, quadratic on reversed ones. With
    // 3, 1, 2 the first pass gives 1, 3, 2 and the second 1, 2, 3.
    template <class Less> void Sort(Less less)
    {
        // Stable, so equal keys keep their order on every platform.
        for (int32_t i = 1; i < m_Size; ++i)
        {
            // Copied out because the first shift overwrites this slot.
            T v = (*m_Items)[i];
            int32_t j = i - 1;
            // less must be strict: it stops at an equal item, so v lands behind it. A "less or
            // equal" test would swap equal keys.
            while (j >= 0 && less(v, (*m_Items)[j]))
            {
                (*m_Items)[j + 1] = (*m_Items)[j];
                --j;
            }
            (*m_Items)[j + 1] = v;
        }
        ++m_Version;
    }
    Ref<Array<T>> ToArray() const
    {
        // Sized by the count, so spare capacity is not carried over. References are copied, not
        // the objects behind them.
        Ref<Array<T>> a = Array<T>::New(m_Size);
        for (int32_t i = 0; i < m_Size; ++i)
            (*a)[i] = (*m_Items)[i];
        return a;
    }

    // Without an array both begin and end are null, so a range-for runs zero times.
    T* begin() noexcept { return m_Items ? m_Items->begin() : nullptr; }
    T* end() noexcept { return m_Items ? m_Items->begin() + m_Size : nullptr; }
    const T* begin() const noexcept { return m_Items ? m_Items->begin() : nullptr; }
    const T* end() const noexcept { return m_Items ? m_Items->begin() + m_Size : nullptr; }
    int32_t Version() const noexcept { return m_Version; }

private:
    // Two null references match by the first test, and Equals is reached only when both sides are
    // set. Plain values use ==, so a floating-point NaN is never found.
    static bool Same(const T& a, const T& b)
    {
        if constexpr (std::is_same_v<T, Ref<String>>)
            return a == b;
        else if constexpr (detail::IsRef<T>::value)
            return a == b || (a && b && detail::ObjectOf(a.Get())->Equals(detail::ObjectOf(b.Get())));
        else
            return a == b;
    }
    // Doubles the capacity from a start of 4 (4, 8, 16), so a long run of Adds moves each item
    // only a few times on average.
    void Grow(int32_t min)
    {
        int32_t cap = Capacity() == 0 ? 4 : Capacity() * 2;
        if (cap < min)
            cap = min;
        Ref<Array<T>> a = Array<T>::New(cap);
        if (m_Size > 0)
            std::move(m_Items->begin(), m_Items->begin() + m_Size, a->begin());
        m_Items = a;
    }

    // This field and the count must keep their order and place: TypeOf below passes their offsets,
    // 16 and 24, as literals.
    Ref<Array<T>> m_Items;
    int32_t m_Size = 0;
    // Stepped by Add, Insert, RemoveAt, Clear and Sort, but not by SetCapacity or by writes
    // through the indexer.
    int32_t m_Version = 0;
};

namespace detail {
// The instance of a core generic definition ("List`1", "Dictionary`2")
// for these arguments, made on first use.
ClassInfo* CoreGenericInstance(const char* definition, std::initializer_list<ClassInfo*> arguments,
                               const std::type_info& cppType, int32_t instanceSize, Ref<Object> (*factory)(),
                               ClassInfo* itemsField, int32_t itemsOffset, int32_t sizeOffset);
// Gives the class info a plain function pointer that creates an empty list without knowing T.
template <class T> Ref<Object> NewDefault() { return New<T>(); }
} // namespace detail

template <class T> struct TypeOf<List<T>>
{
    static ClassInfo* Get()
    {
        // The acquire pairs with the release below, so a thread that sees the pointer also sees
        // the class info behind it. Threads racing on first use may each call CoreGenericInstance.
        ClassInfo* c = ClassSlot<List<T>>::info.LoadAcquire();
        if (!c)
        {
            c = detail::CoreGenericInstance("List`1", {TypeOf<T>::Get()}, typeid(List<T>), sizeof(List<T>),
                                            &detail::NewDefault<List<T>>, TypeOf<Array<T>>::Get(), 16, 24);
            ClassSlot<List<T>>::info.StoreRelease(c);
        }
        return c;
    }
    static ClassInfo* Find() { return Get(); }
};

} // namespace mrt
