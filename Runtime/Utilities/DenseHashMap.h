#pragma once

// The engine's open-addressing hash map. Buckets hold {stored hash, key,
// value}; the stored hash is the key's hash with its two low bits cleared, so
// the two reserved values (empty, deleted) never occur for a live entry.
// Probing takes triangular steps over a power-of-two table.
//
// Keys and values are plain data (ids, pointers, small records).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/HashFunctions.h"

struct IntKeyHasher
{
    uint32_t operator()(int32_t key) const { return ComputeIntHash(static_cast<uint32_t>(key)); }
    uint32_t operator()(uint32_t key) const { return ComputeIntHash(key); }
};

// For 64-bit keys that already are hashes.
struct PrehashedKeyHasher
{
    uint32_t operator()(uint64_t key) const { return ComputeHashOfHash64(key); }
};

template<typename Key, typename Value, typename Hasher>
class DenseHashMap
{
    static_assert(std::is_trivially_copyable_v<Key> && std::is_trivially_copyable_v<Value>,
        "DenseHashMap keeps plain data");

public:
    static constexpr uint32_t kEmptyHash = 0xFFFFFFFFu;
    static constexpr uint32_t kDeletedHash = 0xFFFFFFFEu;
    static constexpr uint32_t kMinimumBucketCount = 64;

    struct Bucket
    {
        uint32_t hash;
        Key first;
        Value second;
    };

    template<typename B>
    class Iterator
    {
    public:
        Iterator() : m_Bucket(nullptr), m_End(nullptr) {}
        Iterator(B* bucket, B* end) : m_Bucket(bucket), m_End(end) {}
        template<typename Other>
        Iterator(const Iterator<Other>& other) : m_Bucket(other.bucket()), m_End(other.bucketEnd()) {}

        B& operator*() const { return *m_Bucket; }
        B* operator->() const { return m_Bucket; }
        Iterator& operator++()
        {
            ++m_Bucket;
            SkipUnused();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_Bucket == other.m_Bucket; }
        bool operator!=(const Iterator& other) const { return m_Bucket != other.m_Bucket; }
        B* bucket() const { return m_Bucket; }
        B* bucketEnd() const { return m_End; }
        void SkipUnused()
        {
            while (m_Bucket != m_End && m_Bucket->hash >= kDeletedHash)
                ++m_Bucket;
        }

    private:
        B* m_Bucket;
        B* m_End;
    };

    typedef Iterator<Bucket> iterator;
    typedef Iterator<const Bucket> const_iterator;

    explicit DenseHashMap(MemLabelId label = kMemHashMap)
        : m_Buckets(EmptyBucket()), m_Mask(0), m_Count(0), m_Free(0), m_Label(label) {}
    DenseHashMap(const DenseHashMap& other)
        : m_Buckets(EmptyBucket()), m_Mask(0), m_Count(0), m_Free(0), m_Label(other.m_Label)
    {
        CopyFrom(other);
    }
    DenseHashMap(DenseHashMap&& other) noexcept
        : m_Buckets(other.m_Buckets), m_Mask(other.m_Mask), m_Count(other.m_Count), m_Free(other.m_Free), m_Label(other.m_Label)
    {
        other.m_Buckets = EmptyBucket();
        other.m_Mask = other.m_Count = other.m_Free = 0;
    }
    ~DenseHashMap() { Destroy(); }

    DenseHashMap& operator=(const DenseHashMap& other)
    {
        if (this != &other)
        {
            Destroy();
            CopyFrom(other);
        }
        return *this;
    }
    DenseHashMap& operator=(DenseHashMap&& other) noexcept
    {
        if (this != &other)
        {
            if (other.m_Label == m_Label)
            {
                Destroy();
                std::swap(m_Buckets, other.m_Buckets);
                std::swap(m_Mask, other.m_Mask);
                std::swap(m_Count, other.m_Count);
                std::swap(m_Free, other.m_Free);
            }
            else
                *this = static_cast<const DenseHashMap&>(other);
        }
        return *this;
    }

    size_t size() const { return m_Count; }
    bool empty() const { return m_Count == 0; }
    size_t bucket_count() const { return (size_t)m_Mask + 1; }
    // Inserts left before the table is rebuilt.
    uint32_t free_count() const { return m_Free; }
    MemLabelId get_memory_label() const { return m_Label; }
    bool uses_shared_empty_bucket() const { return m_Buckets == EmptyBucket(); }

    iterator begin() { iterator it(m_Buckets, BucketsEnd()); it.SkipUnused(); return it; }
    iterator end() { return iterator(BucketsEnd(), BucketsEnd()); }
    const_iterator begin() const { const_iterator it(m_Buckets, BucketsEnd()); it.SkipUnused(); return it; }
    const_iterator end() const { return const_iterator(BucketsEnd(), BucketsEnd()); }

    // The bucket holding the key, or end().
    iterator Find(const Key& key)
    {
        Bucket* bucket = FindBucket(key);
        return bucket ? iterator(bucket, BucketsEnd()) : end();
    }
    const_iterator Find(const Key& key) const
    {
        const Bucket* bucket = const_cast<DenseHashMap*>(this)->FindBucket(key);
        return bucket ? const_iterator(bucket, BucketsEnd()) : end();
    }
    iterator find(const Key& key) { return Find(key); }
    const_iterator find(const Key& key) const { return Find(key); }
    bool contains(const Key& key) const { return const_cast<DenseHashMap*>(this)->FindBucket(key) != nullptr; }

    // {bucket, inserted}; an existing key keeps its value.
    std::pair<iterator, bool> Insert(const Key& key, const Value& value)
    {
        // Grows first, even for a stored key; FindOrInsert then has a free slot.
        if (m_Free == 0)
            Grow();
        return FindOrInsert(key, value);
    }
    std::pair<iterator, bool> insert(const Key& key, const Value& value) { return Insert(key, value); }
    // As Insert, but a stored key is found before the table considers
    // growing: finding one never rebuilds, and a new key is probed once
    // unless the table must grow first.
    std::pair<iterator, bool> FindOrInsert(const Key& key, const Value& value)
    {
        const uint32_t stored = StoredHash(key);
        uint32_t index = stored & m_Mask;
        Bucket* firstDeleted = nullptr;
        for (uint32_t step = 1;; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.hash == stored && bucket.first == key)
                return std::make_pair(iterator(&bucket, BucketsEnd()), false);
            if (bucket.hash == kDeletedHash && firstDeleted == nullptr)
                firstDeleted = &bucket;
            if (bucket.hash == kEmptyHash)
            {
                if (m_Free == 0)
                    return Insert(key, value);
                return std::make_pair(iterator(Place(firstDeleted ? *firstDeleted : bucket, stored, key, value), BucketsEnd()), true);
            }
            index = (index + step) & m_Mask;
        }
    }

    std::pair<iterator, bool> insert(const std::pair<Key, Value>& entry) { return Insert(entry.first, entry.second); }

    Value& operator[](const Key& key)
    {
        if (Bucket* bucket = FindBucket(key))
            return bucket->second;
        return Insert(key, Value()).first->second;
    }

    bool Erase(const Key& key)
    {
        Bucket* bucket = FindBucket(key);
        if (bucket == nullptr)
            return false;
        bucket->hash = kDeletedHash;
        --m_Count;
        return true;
    }
    bool erase(const Key& key) { return Erase(key); }
    void erase(iterator it)
    {
        it->hash = kDeletedHash;
        --m_Count;
    }

    // Empties the map and keeps its table.
    void clear()
    {
        if (uses_shared_empty_bucket())
            return;
        const uint32_t buckets = m_Mask + 1;
        for (uint32_t i = 0; i < buckets; ++i)
            m_Buckets[i].hash = kEmptyHash;
        m_Count = 0;
        m_Free = FreeFor(buckets, 0);
    }

    // Rebuilds into newBucketCount buckets (a power of two, raised when it
    // could not hold the live entries).
    void Rehash(uint32_t newBucketCount)
    {
        uint32_t buckets = 1;
        while (buckets < newBucketCount)
            buckets <<= 1;
        while ((uint64_t)buckets * 2 / 3 <= m_Count)
            buckets <<= 1;
        Bucket* newBuckets = static_cast<Bucket*>(AllocateWithLabel(sizeof(Bucket) * buckets, m_Label, kBucketAlignment, "", 0));
        for (uint32_t i = 0; i < buckets; ++i)
            newBuckets[i].hash = kEmptyHash;
        const uint32_t newMask = buckets - 1;
        const uint32_t oldBuckets = m_Mask + 1;
        for (uint32_t i = 0; i < oldBuckets; ++i)
        {
            const Bucket& old = m_Buckets[i];
            if (old.hash > 0xFFFFFFFDu)
                continue;
            uint32_t index = old.hash & newMask;
            for (uint32_t step = 1; newBuckets[index].hash != kEmptyHash; ++step)
                index = (index + step) & newMask;
            std::memcpy(static_cast<void*>(&newBuckets[index]), &old, sizeof(Bucket));
        }
        if (!uses_shared_empty_bucket())
            FreeWithLabel(m_Buckets, m_Label);
        m_Buckets = newBuckets;
        m_Mask = newMask;
        m_Free = FreeFor(buckets, m_Count);
    }

    // Frees the table (unless it is the shared empty bucket); the map is empty.
    void Destroy()
    {
        if (!uses_shared_empty_bucket())
            FreeWithLabel(m_Buckets, m_Label);
        m_Buckets = EmptyBucket();
        m_Mask = 0;
        m_Count = 0;
        m_Free = 0;
    }

private:
    static constexpr size_t kBucketAlignment = alignof(Bucket) > 8 ? alignof(Bucket) : 8;

    static Bucket* EmptyBucket()
    {
        // Never written: an empty map's free count of 0 makes the first
        // insert build a real table before anything is stored.
        alignas(Bucket) static unsigned char storage[sizeof(Bucket)];
        static Bucket* bucket = [] {
            Bucket* b = reinterpret_cast<Bucket*>(storage);
            std::memset(storage, 0, sizeof(storage));
            b->hash = kEmptyHash;
            return b;
        }();
        return bucket;
    }

    // Stores a new entry in an empty or deleted bucket; only a never-used
    // bucket takes a free slot.
    Bucket* Place(Bucket& target, uint32_t stored, const Key& key, const Value& value)
    {
        if (target.hash == kEmptyHash)
            --m_Free;
        target.hash = stored;
        target.first = key;
        target.second = value;
        ++m_Count;
        return &target;
    }

    static uint32_t FreeFor(uint32_t buckets, uint32_t count) { return (uint32_t)((uint64_t)buckets * 2 / 3) - count; }

    uint32_t StoredHash(const Key& key) const { return Hasher()(key) & ~3u; }
    Bucket* BucketsEnd() const { return m_Buckets + m_Mask + 1; }

    Bucket* FindBucket(const Key& key)
    {
        const uint32_t stored = StoredHash(key);
        uint32_t index = stored & m_Mask;
        for (uint32_t step = 1;; ++step)
        {
            Bucket& bucket = m_Buckets[index];
            if (bucket.hash == stored && bucket.first == key)
                return &bucket;
            if (bucket.hash == kEmptyHash)
                return nullptr;
            index = (index + step) & m_Mask;
        }
    }

    void Grow()
    {
        const uint32_t buckets = m_Mask + 1;
        if (uses_shared_empty_bucket())
            Rehash(kMinimumBucketCount);
        else if ((uint64_t)m_Count * 2 < (uint64_t)buckets * 2 / 3)
            Rehash(buckets);  // mostly deleted buckets: rebuild at the same size
        else
            Rehash(buckets * 2);
    }

    void CopyFrom(const DenseHashMap& other)
    {
        m_Label = other.m_Label;
        if (other.uses_shared_empty_bucket())
            return;
        const uint32_t buckets = other.m_Mask + 1;
        m_Buckets = static_cast<Bucket*>(AllocateWithLabel(sizeof(Bucket) * buckets, m_Label, kBucketAlignment, "", 0));
        std::memcpy(static_cast<void*>(m_Buckets), other.m_Buckets, sizeof(Bucket) * buckets);
        m_Mask = other.m_Mask;
        m_Count = other.m_Count;
        m_Free = other.m_Free;
    }

    Bucket* m_Buckets;
    uint32_t m_Mask;
    uint32_t m_Count;
    uint32_t m_Free;
    MemLabelId m_Label;
};

// The map keyed by 32-bit ids (instance ids and the like).
template<typename Value>
class IntKeyHashMap : public DenseHashMap<int32_t, Value, IntKeyHasher>
{
public:
    using DenseHashMap<int32_t, Value, IntKeyHasher>::DenseHashMap;
};
