#pragma once

// An ordered set with constant-time membership, append and removal: a list
// for the order and a map from element to position. Removal moves the last
// element into the hole, so the order is the order of appends only until the
// first removal. Main thread only.

#include <cstdint>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"

namespace VezozEngine::UI
{
    template <class T> class IndexedSet
    {
    public:
        IndexedSet() : m_List(mrt::New<mrt::List<T>>()), m_Dictionary(mrt::New<mrt::Dictionary<T, int32_t>>()) {}

        // The caller guarantees that the element is absent.
        void Add(const T& item)
        {
            m_List->Add(item);
            m_Dictionary->Add(item, m_List->Count() - 1);
        }
        bool AddUnique(const T& item)
        {
            if (m_Dictionary->ContainsKey(item))
                return false;
            Add(item);
            return true;
        }
        bool Remove(const T& item)
        {
            int32_t index = -1;
            if (!m_Dictionary->TryGetValue(item, index))
                return false;
            RemoveAt(index);
            return true;
        }
        // Enumeration is refused: callers walk the set by position.
        [[noreturn]] void GetEnumerator() const { mrt::Throw<mrt::NotImplementedException>(); }
        void Clear()
        {
            m_List->Clear();
            m_Dictionary->Clear();
        }
        bool Contains(const T& item) const { return m_Dictionary->ContainsKey(item); }
        void CopyTo(mrt::Array<T>& array, int32_t arrayIndex) const
        {
            if (arrayIndex < 0)
                mrt::Throw<mrt::ArgumentOutOfRangeException>("arrayIndex");
            if (array.Length() - arrayIndex < m_List->Count())
                mrt::Throw<mrt::ArgumentException>("Destination array was not long enough.");
            for (int32_t i = 0; i < m_List->Count(); ++i)
                array[arrayIndex + i] = (*m_List)[i];
        }
        int32_t Count() const { return m_List->Count(); }
        bool IsReadOnly() const { return false; }
        int32_t IndexOf(const T& item) const
        {
            int32_t index = -1;
            return m_Dictionary->TryGetValue(item, index) ? index : -1;
        }
        [[noreturn]] void Insert(int32_t, const T&)
        {
            mrt::Throw<mrt::NotSupportedException>("Random Insertion is semantically invalid, since this structure does not guarantee ordering.");
        }
        void RemoveAt(int32_t index)
        {
            const T item = (*m_List)[index];
            m_Dictionary->Remove(item);
            const int32_t last = m_List->Count() - 1;
            if (index == last)
            {
                m_List->RemoveAt(index);
                return;
            }
            const T moved = (*m_List)[last];
            (*m_List)[index] = moved;
            m_Dictionary->Set(moved, index);
            m_List->RemoveAt(last);
        }
        const T& operator[](int32_t index) const { return (*m_List)[index]; }
        // The old element leaves the map first; an element present at another
        // position fails the map's add with the duplicate-key error.
        void Set(int32_t index, const T& item)
        {
            const T old = (*m_List)[index];
            m_Dictionary->Remove(old);
            (*m_List)[index] = item;
            m_Dictionary->Add(item, index);
        }
        // The last element moves into a removed one's place and is tested next.
        template <class Predicate> void RemoveAll(Predicate match)
        {
            int32_t i = 0;
            while (i < m_List->Count())
            {
                const T item = (*m_List)[i];
                if (match(item))
                    Remove(item);
                else
                    ++i;
            }
        }
        // Comparison returns below, at or above zero; the order of equal elements is not defined.
        template <class Comparison> void Sort(Comparison compare)
        {
            m_List->Sort([&](const T& a, const T& b) { return compare(a, b) < 0; });
            for (int32_t i = 0; i < m_List->Count(); ++i)
                m_Dictionary->Set((*m_List)[i], i);
        }

    private:
        mrt::Ref<mrt::List<T>> m_List;
        mrt::Ref<mrt::Dictionary<T, int32_t>> m_Dictionary;
    };
}
