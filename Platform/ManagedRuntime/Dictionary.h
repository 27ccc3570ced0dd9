// System.Collections.Generic.Dictionary`2, enumerated in insertion order
// (a removed key's place closes up; a re-added key goes last).
#pragma once

// std::hash of arithmetic types: every header that declares the template
// provides them, and <string_view> is far lighter than <functional>.
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/List.h"

namespace mrt {

template <class K, class V> struct KeyValuePair
{
    K Key;
    V Value;
};

// Equality and hashing as the managed default comparer: strings by value,
// objects through Equals/GetHashCode, values by ==.
template <class T> struct DefaultComparer
{
    // Keys that Equal accepts must hash alike, or Find looks in the wrong bucket. A null reference
    // hashes to 0, and a managed hash code goes through uint32_t so that a negative one is not
    // sign-extended: -1 becomes 4294967295.
    static size_t Hash(const T& v)
    {
        if constexpr (detail::IsRef<T>::value)
            return v ? static_cast<size_t>(static_cast<uint32_t>(detail::ObjectOf(v.Get())->GetHashCode())) : 0;
        else if constexpr (std::is_enum_v<T>)
            return std::hash<std::underlying_type_t<T>>()(static_cast<std::underlying_type_t<T>>(v));
        else
            return std::hash<T>()(v);
    }
    static bool Equal(const T& a, const T& b)
    {
        // Equals runs only when both sides are non-null and == has not matched them already.
        if constexpr (detail::IsRef<T>::value)
            return a == b || (a && b && detail::ObjectOf(a.Get())->Equals(detail::ObjectOf(b.Get())));
        else
            return a == b;
    }
};

// Entries sit in one vector in insertion order, and m_Buckets holds the index of the first entry
// of each hash chain, linked through Entry::next. Remove leaves a dead slot behind instead of
// shifting the later ones, so indices stay valid until Rebuild packs the vector. Between calls the
// chains hold live entries only.
template <class K, class V> class Dictionary final : public Object
{
public:
    Dictionary() = default;

    int32_t Count() const noexcept { return m_Count; }

    // ArgumentException when the key is there already.
    void Add(const K& key, const V& value)
    {
        CheckKey(key);
        if (Find(key) >= 0)
            Throw<ArgumentException>("An item with the same key has already been added.");
        Append(key, value);
    }
    // Adds or replaces (the managed indexer's set).
    void Set(const K& key, const V& value)
    {
        CheckKey(key);
        int32_t i = Find(key);
        if (i >= 0)
            m_Entries[static_cast<size_t>(i)].pair.Value = value;
        else
            Append(key, value);
    }
    // The value stored under the key, added last as V{} when absent: one
    // lookup where TryGetValue followed by Set would hash the key twice.
    // The reference holds until the next change of the dictionary.
    V& GetOrAddDefault(const K& key)
    {
        CheckKey(key);
        int32_t i = Find(key);
        if (i >= 0)
            return m_Entries[static_cast<size_t>(i)].pair.Value;
        Append(key, V{});
        // Append may have rebuilt the table, but a rebuild keeps the order, so the new entry is
        // still the last.
        return m_Entries.back().pair.Value;
    }
    // KeyNotFoundException when absent (the managed indexer's get).
    V& Get(const K& key)
    {
        CheckKey(key);
        int32_t i = Find(key);
        if (i < 0)
            Throw<KeyNotFoundException>("The given key was not present in the dictionary.");
        return m_Entries[static_cast<size_t>(i)].pair.Value;
    }
    bool TryGetValue(const K& key, V& value) const
    {
        CheckKey(key);
        int32_t i = Find(key);
        if (i < 0)
        {
            // A miss overwrites the caller's variable too, so what it held before the call is
            // lost.
            value = V{};
            return false;
        }
        value = m_Entries[static_cast<size_t>(i)].pair.Value;
        return true;
    }
    bool ContainsKey(const K& key) const
    {
        CheckKey(key);
        return Find(key) >= 0;
    }
    bool Remove(const K& key)
    {
        CheckKey(key);
        int32_t i = Find(key);
        if (i < 0)
            return false;
        m_Entries[static_cast<size_t>(i)].alive = false;
        // Resets key and value so the dead slot lets go of what they held. The stored hash stays,
        // since Unlink needs it to find the bucket. The parameter may refer to this very key, so
        // it must not be read from here on.
        m_Entries[static_cast<size_t>(i)].pair = {};
        --m_Count;
        ++m_Version;
        // Packs a larger table once fewer than half its slots are live. With 20 slots, 10 live
        // entries give 20 < 20 and are only unlinked; the next removal gives 18 < 20 and rebuilds
        // to 9 slots and 18 buckets.
        if (m_Entries.size() > 16 && static_cast<size_t>(m_Count) * 2 < m_Entries.size())
            Rebuild();
        else
            Unlink(i);
        return true;
    }
    void Clear()
    {
        m_Entries.clear();
        // Without buckets Find returns at once, and the next Append sees 1 > 0 and builds them
        // again.
        m_Buckets.clear();
        m_Count = 0;
        ++m_Version;
    }

    // The callback must not add or remove keys, since either can move the entries under this loop.
    template <class F> void ForEach(F&& f) const
    {
        for (const Entry& e : m_Entries)
            if (e.alive)
                f(e.pair.Key, e.pair.Value);
    }
    std::vector<K> Keys() const
    {
        // The result is a copy, so a caller may change the dictionary while walking it.
        std::vector<K> out;
        ForEach([&](const K& k, const V&) { out.push_back(k); });
        return out;
    }
    std::vector<V> Values() const
    {
        std::vector<V> out;
        ForEach([&](const K&, const V& v) { out.push_back(v); });
        return out;
    }

    class Iterator
    {
    public:
        // Starting on a dead slot is allowed: Skip moves on to the next live one, or to the
        // vector's size, which is where end() stands.
        Iterator(const Dictionary* d, size_t i) : m_D(d), m_I(i) { Skip(); }
        const KeyValuePair<K, V>& operator*() const { return m_D->m_Entries[m_I].pair; }
        const KeyValuePair<K, V>* operator->() const { return &m_D->m_Entries[m_I].pair; }
        Iterator& operator++()
        {
            ++m_I;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return m_I == o.m_I; }

    private:
        void Skip()
        {
            while (m_I < m_D->m_Entries.size() && !m_D->m_Entries[m_I].alive)
                ++m_I;
        }
        const Dictionary* m_D;
        size_t m_I;
    };
    Iterator begin() const { return Iterator(this, 0); }
    Iterator end() const { return Iterator(this, m_Entries.size()); }

private:
    struct Entry
    {
        KeyValuePair<K, V> pair;
        size_t hash;
        // Index of the next entry in the same bucket; -1 ends the chain.
        int32_t next;
        bool alive;
    };

    static void CheckKey(const K& key)
    {
        // Only reference keys can be null, so for value keys the check compiles to nothing.
        if constexpr (detail::IsRef<K>::value)
            if (!key)
                Throw<ArgumentNullException>("key");
    }
    int32_t Find(const K& key) const
    {
        // Also keeps the modulo below from dividing by zero.
        if (m_Buckets.empty())
            return -1;
        size_t h = DefaultComparer<K>::Hash(key);
        for (int32_t i = m_Buckets[h % m_Buckets.size()]; i >= 0; i = m_Entries[static_cast<size_t>(i)].next)
        {
            const Entry& e = m_Entries[static_cast<size_t>(i)];
            // The stored hash is compared first to spare Equal for keys that merely share a
            // bucket: with 8 buckets, hashes 3 and 11 both land in bucket 3.
            if (e.alive && e.hash == h && DefaultComparer<K>::Equal(e.pair.Key, key))
                return i;
        }
        return -1;
    }
    void Append(const K& key, const V& value)
    {
        size_t h = DefaultComparer<K>::Hash(key);
        m_Entries.push_back(Entry{{key, value}, h, -1, true});
        ++m_Count;
        ++m_Version;
        // Dead slots count here as well, so there are never more slots than buckets. The first
        // entry creates 8 buckets; a ninth slot rebuilds, to 18 buckets if all nine are live.
        if (m_Entries.size() > m_Buckets.size())
            Rebuild();
        else
            Link(static_cast<int32_t>(m_Entries.size() - 1));
    }
    void Link(int32_t i)
    {
        Entry& e = m_Entries[static_cast<size_t>(i)];
        int32_t& head = m_Buckets[e.hash % m_Buckets.size()];
        e.next = head;
        head = i;
    }
    void Unlink(int32_t i)
    {
        Entry& e = m_Entries[static_cast<size_t>(i)];
        // Walks the links themselves rather than the entries, so a chain's head needs no special
        // case. In the chain 5, 2, 0, removing 2 stops at the next field of entry 5 and sets it to
        // 0.
        int32_t* p = &m_Buckets[e.hash % m_Buckets.size()];
        while (*p >= 0 && *p != i)
            p = &m_Entries[static_cast<size_t>(*p)].next;
        if (*p == i)
            *p = e.next;
    }
    void Rebuild()
    {
        std::vector<Entry> live;
        live.reserve(static_cast<size_t>(m_Count));
        for (Entry& e : m_Entries)
            if (e.alive)
                live.push_back(std::move(e));
        m_Entries = std::move(live);
        // Packing changes the indices, so every old link is dropped and each entry is linked
        // afresh.
        m_Buckets.assign(std::max<size_t>(8, m_Entries.size() * 2), -1);
        for (size_t i = 0; i < m_Entries.size(); ++i)
            Link(static_cast<int32_t>(i));
    }

    std::vector<Entry> m_Entries;
    std::vector<int32_t> m_Buckets;
    int32_t m_Count = 0;
    int32_t m_Version = 0;
};

template <class K, class V> struct TypeOf<Dictionary<K, V>>
{
    static ClassInfo* Get()
    {
        // Pairs with the release store below: a thread that sees the pointer also sees what was
        // written to the class before it was stored.
        ClassInfo* c = ClassSlot<Dictionary<K, V>>::info.LoadAcquire();
        if (!c)
        {
            c = detail::CoreGenericInstance("Dictionary`2", {TypeOf<K>::Get(), TypeOf<V>::Get()}, typeid(Dictionary<K, V>),
                                            sizeof(Dictionary<K, V>), &detail::NewDefault<Dictionary<K, V>>, nullptr, -1, -1);
            ClassSlot<Dictionary<K, V>>::info.StoreRelease(c);
        }
        return c;
    }
    static ClassInfo* Find() { return Get(); }
};

} // namespace mrt
