#pragma once

// The value in force for nested rich-text tags. Item 0 is the default a pass
// starts from; `Add` never grows the array and `Remove` never goes below the
// default, so tags nested deeper than the array are ignored and surplus
// closing tags fall back to the default. A copy of a stack shares its items
// and keeps its own index (a word-wrap snapshot copies the entries instead).
// Also the growth rules of the package's arrays.

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace VezozEngine::TextMesh
{
    namespace detail
    {
        // The smallest power of two at least `value` (the engine's).
        int32_t NextPowerOfTwo(int32_t value);
        // The length the layout arrays grow to for a size: size + 256 beyond
        // 1024, else the next power of two.
        int32_t LayoutArrayLength(int32_t size);

        template <class T> void ResizeKeeping(mrt::Ref<mrt::Array<T>>& array, int32_t length)
        {
            mrt::Ref<mrt::Array<T>> grown = mrt::Array<T>::New(length);
            const int32_t kept = array ? (array->Length() < length ? array->Length() : length) : 0;
            for (int32_t i = 0; i < kept; ++i)
                (*grown)[i] = (*array)[i];
            array = grown;
        }

        // The items of a stack whose entries a managed array cannot hold
        // (records with references): a shared block, so copies of the stack
        // share it as they share a managed array.
        template <class T> class ValueItems
        {
        public:
            ValueItems() = default;
            ValueItems(std::nullptr_t) {}
            static ValueItems New(int32_t length)
            {
                ValueItems made;
                made.m_Items = std::make_shared<std::vector<T>>(static_cast<size_t>(length));
                return made;
            }
            explicit operator bool() const { return m_Items != nullptr; }
            ValueItems* operator->() { return this; }
            const ValueItems* operator->() const { return this; }
            ValueItems& operator*() { return *this; }
            const ValueItems& operator*() const { return *this; }
            int32_t Length() const
            {
                if (!m_Items)
                    mrt::ThrowNullReference();
                return static_cast<int32_t>(m_Items->size());
            }
            T& operator[](int32_t index)
            {
                if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(Length()))
                    mrt::Throw<mrt::IndexOutOfRangeException>();
                return (*m_Items)[static_cast<size_t>(index)];
            }
            const T& operator[](int32_t index) const { return const_cast<ValueItems*>(this)->operator[](index); }
            T* begin()
            {
                if (!m_Items)
                    mrt::ThrowNullReference();
                return m_Items->data();
            }
            const T* begin() const { return const_cast<ValueItems*>(this)->begin(); }
            friend bool operator==(const ValueItems& a, const ValueItems& b) { return a.m_Items == b.m_Items; }

        private:
            std::shared_ptr<std::vector<T>> m_Items;
        };

        template <class T> void ResizeKeeping(ValueItems<T>& items, int32_t length)
        {
            ValueItems<T> grown = ValueItems<T>::New(length);
            const int32_t kept = items ? (items.Length() < length ? items.Length() : length) : 0;
            for (int32_t i = 0; i < kept; ++i)
                grown[i] = items[i];
            items = grown;
        }

        template <class T> inline constexpr bool kManagedArrayElement = std::is_trivially_copyable_v<T> || mrt::detail::IsRef<T>::value;
        template <class T> struct StackItems
        {
            using Type = mrt::Ref<mrt::Array<T>>;
            static Type New(int32_t length) { return mrt::Array<T>::New(length); }
        };
        template <class T>
            requires(!kManagedArrayElement<T>)
        struct StackItems<T>
        {
            using Type = ValueItems<T>;
            static Type New(int32_t length) { return ValueItems<T>::New(length); }
        };
    }

    template <class T> struct TagStack
    {
        using Items = typename detail::StackItems<T>::Type;

        // Made on first use for a stack made by WithLength: most texts are
        // never laid out with tags, or never laid out at all. A copy makes
        // them first, so that copies share one set.
        mutable Items items;
        int32_t index = 0;
        int32_t capacity = 0;
        T defaultItem{};

        TagStack() = default;
        // A stack over new items of that length.
        static TagStack WithLength(int32_t length)
        {
            TagStack made;
            made.capacity = length;
            made.m_DeferredLength = length;
            return made;
        }
        explicit TagStack(Items storage)
            : items(std::move(storage)), index(0), capacity(items ? items->Length() : 0), defaultItem{}
        {
        }
        TagStack(const TagStack& other)
            : items(other.Made()), index(other.index), capacity(other.capacity), defaultItem(other.defaultItem)
        {
        }
        TagStack& operator=(const TagStack& other)
        {
            items = other.Made();
            index = other.index;
            capacity = other.capacity;
            defaultItem = other.defaultItem;
            m_DeferredLength = 0;
            return *this;
        }
        TagStack(TagStack&&) = default;
        TagStack& operator=(TagStack&&) = default;

        // The items, made now if they were put off.
        const Items& Made() const
        {
            if (m_DeferredLength > 0)
            {
                if (!items)
                    items = detail::StackItems<T>::New(m_DeferredLength);
                m_DeferredLength = 0;
            }
            return items;
        }

        void Clear() { index = 0; }
        void SetDefault(const T& value)
        {
            Made();
            (*items)[0] = value;
            index = 1;
        }
        void Add(const T& value)
        {
            Made();
            if (index < items->Length())
            {
                (*items)[index] = value;
                ++index;
            }
        }
        void Push(const T& value)
        {
            Made();
            if (index == capacity)
            {
                capacity = capacity == 0 ? 4 : capacity * 2;
                detail::ResizeKeeping(items, capacity);
            }
            (*items)[index] = value;
            ++index;
        }
        T Remove()
        {
            Made();
            --index;
            if (index <= 0)
            {
                index = 1;
                return (*items)[0];
            }
            return (*items)[index - 1];
        }
        T Pop()
        {
            if (index == 0)
                return T{};
            Made();
            --index;
            T top = (*items)[index];
            (*items)[index] = defaultItem;
            return top;
        }
        T CurrentItem() const { return index > 0 ? (*Made())[index - 1] : (*Made())[0]; }
        T PreviousItem() const { return index > 1 ? (*Made())[index - 2] : (*Made())[0]; }

    private:
        mutable int32_t m_DeferredLength = 0;
    };

    // The parsed-text buffer: the next power of two above its length, the
    // contents kept (8 becomes 16).
    template <class T> void GrowBuffer(mrt::Ref<mrt::Array<T>>& array)
    {
        detail::ResizeKeeping(array, detail::NextPowerOfTwo(array->Length() + 1));
    }

    // The layout arrays' growth: resized to the layout length of the size,
    // keeping the prefix; a missing array is created.
    template <class T> void ResizeArray(mrt::Ref<mrt::Array<T>>& array, int32_t size)
    {
        detail::ResizeKeeping(array, detail::LayoutArrayLength(size));
    }
    // With block rounding the layout length, else the size itself; an array
    // of that length already is kept as it is. The array must exist.
    template <class T> void ResizeArray(mrt::Ref<mrt::Array<T>>& array, int32_t size, bool blockRounding)
    {
        const int32_t length = blockRounding ? detail::LayoutArrayLength(size) : size;
        if (array->Length() == length)
            return;
        detail::ResizeKeeping(array, length);
    }
}
