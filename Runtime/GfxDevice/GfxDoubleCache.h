#pragma once

// A hash table that many threads read and that rarely gains entries. Readers
// probe the published table; a writer works on a copy, publishes it, and
// disposes of the table it replaced. Under LocklessGet readers take no lock,
// so the replaced table waits for the end of the frame; under ReadWrite
// readers hold the read lock, so it goes at once. Lookups answer the value
// itself, copied while the table was safe to read, never a slot address.
//
// Keys are plain bytes: hashed with xxHash32, compared byte-wise. A key of
// all 0xFE bytes marks empty buckets and one of all 0xFF bytes deleted ones,
// so neither can be stored.
//
// Include this only where a cache is defined: the table's template is large.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include <sparsehash/internal/densehashtable.h>
#include <xxhash.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"

enum class GfxDoubleCacheConcurrencyPolicy
{
    LocklessGet,
    ReadWrite,
};

inline constexpr uint32_t kGfxGenericHashSeed = 0x8f37154b;

template<class K>
struct GfxGenericHash
{
    size_t operator()(const K& key) const { return XXH32(&key, sizeof(K), kGfxGenericHashSeed); }
};

template<class K>
struct GfxGenericEqual
{
    bool operator()(const K& a, const K& b) const { return std::memcmp(&a, &b, sizeof(K)) == 0; }
};

template<class K>
struct GfxDoubleCacheDefaultEmptyDeletedGenerator
{
    static K Empty()
    {
        K key;
        std::memset(static_cast<void*>(&key), 0xFE, sizeof(K));
        return key;
    }
    static K Deleted()
    {
        K key;
        std::memset(static_cast<void*>(&key), 0xFF, sizeof(K));
        return key;
    }
};

// The table's allocator: the cache's label, 16-byte alignment.
template<class T, MemLabelIdentifier Label>
class GfxDoubleCacheAllocator
{
public:
    typedef T value_type;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template<class U>
    struct rebind
    {
        typedef GfxDoubleCacheAllocator<U, Label> other;
    };

    GfxDoubleCacheAllocator() = default;
    template<class U>
    GfxDoubleCacheAllocator(const GfxDoubleCacheAllocator<U, Label>&) {}

    pointer allocate(size_type n) { return static_cast<pointer>(AllocateWithOptions(n * sizeof(T), 16, MemLabelId(Label), 0)); }
    void deallocate(pointer p, size_type) { FreeWithLabel(p, MemLabelId(Label)); }
    size_type max_size() const { return std::numeric_limits<size_type>::max() / sizeof(T); }
    bool operator==(const GfxDoubleCacheAllocator&) const { return true; }
    bool operator!=(const GfxDoubleCacheAllocator&) const { return false; }
};

template<class K, class V, MemLabelIdentifier Label = kMemGfxDeviceId,
         GfxDoubleCacheConcurrencyPolicy Policy = GfxDoubleCacheConcurrencyPolicy::LocklessGet,
         class EmptyDeleted = GfxDoubleCacheDefaultEmptyDeletedGenerator<K>>
class GfxDoubleCache
{
public:
    typedef std::pair<K, V> Entry;

    struct ExtractKey
    {
        typedef const K& result_type;
        const K& operator()(const Entry& entry) const { return entry.first; }
    };
    struct SetKey
    {
        void operator()(Entry* entry, const K& key) const
        {
            entry->first = key;
            entry->second = V();
        }
    };
    typedef google::dense_hashtable<Entry, K, GfxGenericHash<K>, ExtractKey, SetKey, GfxGenericEqual<K>,
                                    GfxDoubleCacheAllocator<Entry, Label>>
        Table;

    GfxDoubleCache() { m_Table.store(NewTable(nullptr, 0), std::memory_order_release); }
    ~GfxDoubleCache() { DeleteTable(m_Table.load(std::memory_order_acquire)); }
    GfxDoubleCache(const GfxDoubleCache&) = delete;
    GfxDoubleCache& operator=(const GfxDoubleCache&) = delete;

    static bool IsStorableKey(const K& key)
    {
        const K empty = EmptyDeleted::Empty();
        const K deleted = EmptyDeleted::Deleted();
        return !GfxGenericEqual<K>()(key, empty) && !GfxGenericEqual<K>()(key, deleted);
    }

    // Any thread. False when the key is absent.
    bool Find(const K& key, V& out) const
    {
        if (!IsStorableKey(key))
            return false;
        ReaderScope reader(*this);
        const Table* table = m_Table.load(std::memory_order_acquire);
        typename Table::const_iterator found = table->find(key);
        if (found == table->end())
            return false;
        out = found->second;
        return true;
    }

    // Answers the stored value, or stores the one that make() gives and
    // answers it. make runs under the writer lock, once per key. A key that
    // cannot be stored answers V() and stores nothing.
    template<class Make>
    V FindOrInsert(const K& key, Make&& make)
    {
        V value = V();
        if (Find(key, value))
            return value;
        if (!IsStorableKey(key))
            return V();
        WriterScope writer(*this);
        Table* table = m_Table.load(std::memory_order_acquire);
        typename Table::const_iterator found = table->find(key);
        if (found != table->end())
            return found->second;
        value = make();
        // Published tables are never written: readers probe them without a
        // lock. The new entry goes into a copy, grown when the entry would pass
        // the enlarge threshold, which replaces the table.
        Table* next = NewTable(table, table->size() + 1);
        next->insert(Entry(key, value));
        m_Table.store(next, std::memory_order_release);
        Retire(table);
        return value;
    }

    // Empties the cache to its starting size. Readers still holding the old
    // table keep it until the end of the frame.
    void Clear()
    {
        WriterScope writer(*this);
        Table* table = m_Table.load(std::memory_order_acquire);
        m_Table.store(NewTable(nullptr, 0), std::memory_order_release);
        Retire(table);
    }

    // Every stored value, in table order, under the writer lock: owners free
    // or release their values with it before Clear or destruction.
    template<class Visit>
    void ForEachValue(Visit&& visit)
    {
        WriterScope writer(*this);
        const Table* table = m_Table.load(std::memory_order_acquire);
        for (typename Table::const_iterator it = table->begin(); it != table->end(); ++it)
            visit(it->second);
    }

    size_t GetBucketCount() const { return m_Table.load(std::memory_order_acquire)->bucket_count(); }
    size_t GetSize() const { return m_Table.load(std::memory_order_acquire)->size(); }
    // The table readers see now; tests keep it to check that it stays readable.
    const Table* GetPublishedTable() const { return m_Table.load(std::memory_order_acquire); }

private:
    static constexpr bool kLockedReads = Policy == GfxDoubleCacheConcurrencyPolicy::ReadWrite;

    struct ReaderScope
    {
        explicit ReaderScope(const GfxDoubleCache& cache) : m_Cache(const_cast<GfxDoubleCache&>(cache))
        {
            if constexpr (kLockedReads)
                m_Cache.m_ReadWrite.ReadLock();
        }
        ~ReaderScope()
        {
            if constexpr (kLockedReads)
                m_Cache.m_ReadWrite.ReadUnlock();
        }
        GfxDoubleCache& m_Cache;
    };
    struct WriterScope
    {
        explicit WriterScope(GfxDoubleCache& cache) : m_Cache(cache)
        {
            if constexpr (kLockedReads)
                m_Cache.m_ReadWrite.WriteLock();
            else
                m_Cache.m_Mutex.Lock();
        }
        ~WriterScope()
        {
            if constexpr (kLockedReads)
                m_Cache.m_ReadWrite.WriteUnlock();
            else
                m_Cache.m_Mutex.Unlock();
        }
        GfxDoubleCache& m_Cache;
    };

    // No reader can hold a replaced table while a writer holds the
    // read-write lock; lockless readers may, until the frame ends.
    static void Retire(Table* table)
    {
        if constexpr (kLockedReads)
            DeleteTable(table);
        else
            RetireAtEndOfFrame(table);
    }

    // Frees a retired table once the frame that retired it has ended.
    class DelayedDeletor : public EndOfFrameCallback
    {
    public:
        explicit DelayedDeletor(Table* table) : m_Retired(table) {}
        void Invoke() override
        {
            DeleteTable(m_Retired);
            delete this;
        }

    private:
        Table* m_Retired;
    };

    static Table* NewTable(const Table* from, size_t entries)
    {
        void* memory = AllocateWithOptions(sizeof(Table), 16, MemLabelId(Label), 0);
        Table* table;
        if (from == nullptr)
        {
            table = new (memory) Table();
            table->set_empty_key(Entry(EmptyDeleted::Empty(), V()));
            table->set_deleted_key(EmptyDeleted::Deleted());
        }
        else
        {
            // The starting 32 buckets, doubled while the entries would pass
            // half of them.
            size_t buckets = 32;
            while (entries >= buckets / 2 + 1)
                buckets *= 2;
            table = new (memory) Table(*from, buckets);
        }
        return table;
    }

    static void DeleteTable(Table* table)
    {
        if (table == nullptr)
            return;
        table->~Table();
        FreeWithLabel(table, MemLabelId(Label));
    }

    static void RetireAtEndOfFrame(Table* table) { RegisterEndOfFrameCallback(new DelayedDeletor(table), true); }

    std::atomic<Table*> m_Table{nullptr};
    Mutex m_Mutex;
    ReadWriteLock m_ReadWrite;
};
