#pragma once
// The keyed tables of the realtime GI runtime. Systems, probe sets and lights
// are kept by a Hash128 key: appended freely, sorted and cleared of duplicate
// keys on first use, with a cached hash of all keys so that two tables can be
// found equal in one comparison.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <type_traits>

#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SpookyHash.h"

// The key of an entry: the entry itself for a key set, else its first member.
inline const Hash128& GetEntryKey(const Hash128& entry) { return entry; }
template<class Entry>
inline const Hash128& GetEntryKey(const Entry& entry)
{
    return entry.key;
}

template<class Entry>
class KeySortedArray
{
    static_assert(std::is_trivially_copyable_v<Entry>, "entries are moved bytewise");

public:
    explicit KeySortedArray(MemLabelId label = kMemDefault) : m_Entries(label) {}
    ~KeySortedArray() { Clear(); }
    KeySortedArray(const KeySortedArray&) = delete;
    KeySortedArray& operator=(const KeySortedArray&) = delete;

    // Sorts by key and keeps one entry of every key; only clears the mark of a
    // table of fewer than two entries.
    void EnsureSorted()
    {
        if (!m_SortPending)
            return;
        if (m_Entries.size() >= 2)
        {
            std::sort(m_Entries.begin(), m_Entries.end(),
                      [](const Entry& a, const Entry& b) { return GetEntryKey(a) < GetEntryKey(b); });
            size_t kept = 1;
            for (size_t i = 1; i < m_Entries.size(); ++i)
                if (GetEntryKey(m_Entries[kept - 1]) < GetEntryKey(m_Entries[i]))
                    m_Entries[kept++] = m_Entries[i];
            m_Entries.resize_uninitialized(kept);
        }
        m_SortPending = false;
    }

    // The entry with the key, or end().
    Entry* Find(const Hash128& key)
    {
        EnsureSorted();
        Entry* it = std::lower_bound(m_Entries.begin(), m_Entries.end(), key,
                                     [](const Entry& e, const Hash128& k) { return GetEntryKey(e) < k; });
        return it != m_Entries.end() && GetEntryKey(*it) == key ? it : m_Entries.end();
    }

    // A new zero-filled last entry; the caller fills it, then MarkChanged().
    Entry& AppendUnsorted()
    {
        if (m_Entries.size() == m_Entries.capacity())
            m_Entries.reserve(std::max<size_t>(m_Entries.capacity() * 2, 1));
        Entry& entry = m_Entries.push_back();
        std::memset(static_cast<void*>(&entry), 0, sizeof(Entry));
        return entry;
    }

    // Key sets only: the keys in the given order; both marks set.
    void AssignKeys(const dynamic_array<Hash128>& keys)
    {
        static_assert(std::is_same_v<Entry, Hash128>, "AssignKeys fills key sets");
        if (m_Entries.capacity() < keys.size())
            m_Entries.reserve(keys.size());
        m_Entries.resize_uninitialized(0);
        for (const Hash128& key : keys)
            m_Entries.push_back(key);
        MarkChanged();
    }

    // Inserts the range before the position; the caller marks the change.
    void InsertEntries(Entry* position, const Entry* first, const Entry* last)
    {
        const size_t at = size_t(position - m_Entries.begin());
        const size_t needed = m_Entries.size() + size_t(last - first);
        if (needed > m_Entries.capacity())
            m_Entries.reserve(std::max(needed, m_Entries.capacity() * 2));
        m_Entries.insert(m_Entries.begin() + at, first, last);
    }

    // Moves the last entry into the erased one's place; returns what the
    // lookup gave (end() when nothing was erased).
    Entry* EraseKey(const Hash128& key)
    {
        Entry* found = Find(key);
        if (found == m_Entries.end())
            return found;
        if (m_Entries.size() > 1)
            *found = m_Entries.back();
        m_Entries.resize_uninitialized(m_Entries.size() - 1);
        MarkChanged();
        return found;
    }

    // SpookyHash of the sorted unique keys, chained from (0, 0); zero for an
    // empty table. Cached until the next change.
    Hash128 GetKeysHash()
    {
        if (!m_KeysHashStale)
            return m_KeysHash;
        EnsureSorted();
        uint64_t a = 0, b = 0;
        for (const Entry& entry : m_Entries)
            SpookyHash::Hash128(&GetEntryKey(entry), sizeof(Hash128), &a, &b);
        m_KeysHash = Hash128(a, b);
        m_KeysHashStale = false;
        return m_KeysHash;
    }

    // Frees the buffer (counted references are released first) and sets both marks.
    void Clear()
    {
        if constexpr (std::is_pointer_v<Entry>)
            if (m_Entries.owns_data())
                for (Entry entry : m_Entries)
                    if (entry != nullptr)
                        entry->Release();
        m_Entries.clear_dealloc();
        MarkChanged();
    }

    void MarkChanged()
    {
        m_SortPending = true;
        m_KeysHashStale = true;
    }

    size_t size() const { return m_Entries.size(); }
    bool empty() const { return m_Entries.empty(); }
    Entry* begin() { return m_Entries.begin(); }
    Entry* end() { return m_Entries.end(); }
    Entry& operator[](size_t i) { return m_Entries[i]; }
    bool IsSortPending() const { return m_SortPending; }
    bool IsKeysHashStale() const { return m_KeysHashStale; }
    dynamic_array<Entry>& GetEntries() { return m_Entries; }

private:
    dynamic_array<Entry> m_Entries;
    bool m_SortPending = false;
    Hash128 m_KeysHash;
    bool m_KeysHashStale = false;
};

// A key and the value it maps to (the manager's added systems and probe sets).
struct GuidPair
{
    Hash128 key;
    Hash128 value;
};

// One realtime light as the kit was told of it (200 bytes).
struct RealtimeLightEntry
{
    Hash128 key;
    int32_t ownerInstanceID;
    uint8_t reserved[116];
    int32_t type;
    float position[3];
    float direction[3];
    float colour[4];
    float range;
    float spotAngle;
    float innerSpotAngle;
    const float* falloffTable;
};
static_assert(sizeof(RealtimeLightEntry) == 200, "a realtime light entry is 200 bytes");

// An object shared by counted reference; it destroys itself when the last
// reference goes.
class GISharedObject
{
public:
    virtual void Destroy() = 0;
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) - 1 < 1)
            Destroy();
    }
    int32_t GetRefCount() const { return m_RefCount.load(); }

protected:
    virtual ~GISharedObject() {}
    std::atomic<int32_t> m_RefCount{1};
};

typedef KeySortedArray<Hash128> GuidSet;
typedef KeySortedArray<GuidPair> GuidPairTable;
typedef KeySortedArray<RealtimeLightEntry> RealtimeLightTable;
// Only created, cleared and destroyed: never sorted, searched or hashed.
typedef KeySortedArray<GISharedObject*> SharedRefTable;

// A table compared with a wanted key set: the keys only the wanted set holds,
// and the entries only the table holds.
template<class Entry>
struct KeyTableDiff
{
    dynamic_array<Hash128> added{kMemTempAlloc};
    dynamic_array<Entry> removed{kMemTempAlloc};
};

// Walks both (sorted) in key order; equal keys advance both.
template<class Entry>
void DiffKeyTables(KeySortedArray<Entry>& table, GuidSet& wanted, KeyTableDiff<Entry>& diff)
{
    table.EnsureSorted();
    wanted.EnsureSorted();
    Entry* have = table.begin();
    Hash128* want = wanted.begin();
    while (have != table.end() && want != wanted.end())
    {
        if (GetEntryKey(*have) < *want)
            diff.removed.push_back(*have++);
        else if (*want < GetEntryKey(*have))
            diff.added.push_back(*want++);
        else
            ++have, ++want;
    }
    for (; have != table.end(); ++have)
        diff.removed.push_back(*have);
    for (; want != wanted.end(); ++want)
        diff.added.push_back(*want);
}
