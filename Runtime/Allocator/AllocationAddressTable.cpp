/*
 * Records marks on 16-byte addresses by cutting each address into a region key, three child
 * indexes, a word and a bit. Mark and Unmark go through LockRange, which finds or claims the
 * region's entry and returns with the range lock held, and then build or take down nodes along the
 * path. ContainsWalk reads without that lock first and takes it when the sequence moved or no
 * entry matched. Range locks come before the structure lock, which guards the free lists all
 * ranges share.
 */
#include "Runtime/Allocator/AllocationAddressTable.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocatorMessages.h"

// Every field a look-up reads is atomic: look-ups walk the nodes without a
// lock while the range's owner changes them. A node whose count reaches 0 is
// all zeros again; it goes to the table's free list (linked through nextFree,
// which look-ups never read) and serves the next node of its kind, so memory
// a look-up may still be reading always holds a node of the same kind.
struct AllocationAddressTable::Level4
{
    // 16 words of 32 bits, one bit for each 16 bytes, cover 8 KiB.
    std::atomic<uint32_t> bits[16];
    uint32_t count;
    Level4* nextFree;
};
struct AllocationAddressTable::Level3
{
    std::atomic<Level4*> children[32];
    uint32_t count;
    Level3* nextFree;
};
struct AllocationAddressTable::Level2
{
    std::atomic<Level3*> children[128];
    uint32_t count;
    Level2* nextFree;
};
struct AllocationAddressTable::Level1
{
    // Read under a range lock while other ranges change their own slots.
    std::atomic<Level2*> children[128];
    // Number of linked slots, changed under the structure lock because ranges with different locks
    // share this node.
    uint32_t count;
};

namespace
{
void* AllocateNodes(size_t count, size_t elementSize)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize)
    {
        ReportAllocatorMessage("Overflow in memory allocator.", kAllocatorMessageFatal);
        return nullptr;
    }
    return std::calloc(count, elementSize);
}

template<class T>
void FreeNodeList(T* node)
{
    while (node)
    {
        T* next = node->nextFree;
        node->~T();
        std::free(node);
        node = next;
    }
}
// count must stay below 32 for the shift to be defined. For 0x106046250 the key is 1, the slot
// Bits(a, 25, 7) is 3, the next two child indexes are 1 and 3, the word is 1 and the bit is 5.
inline uint32_t Bits(uintptr_t a, int low, int count) { return static_cast<uint32_t>((a >> low) & ((1u << count) - 1)); }
inline uint32_t KeyOf(uintptr_t a) { return static_cast<uint32_t>(static_cast<uint64_t>(a) >> 32); }
}

// Nodes are taken from and given back to the table's free lists under the
// structure lock; the overhead counts them as if they came from and went back
// to the system heap.
template<class T>
T* AllocationAddressTable::NewNode(T*& freeList, int64_t& overheadDelta)
{
    T* node;
    {
        AllocatorSpinLockGuard guard(m_Structure);
        node = freeList;
        if (node)
            freeList = node->nextFree;
    }
    if (!node)
    {
        void* memory = AllocateNodes(1, sizeof(T));
        if (!memory)
            return nullptr;
        node = new (memory) T();
    }
    // The destructor hands linked nodes to FreeNodeList, which follows nextFree; a link left over
    // from the free list would make it free those nodes twice.
    node->nextFree = nullptr;
    overheadDelta += sizeof(T);
    return node;
}

template<class T>
void AllocationAddressTable::FreeNode(T* node, T*& freeList, int64_t& overheadDelta)
{
    AllocatorSpinLockGuard guard(m_Structure);
    node->nextFree = freeList;
    freeList = node;
    overheadDelta -= sizeof(T);
}

// Leaves 64 KiB apart share an entry, and all tables a thread uses share the array, so a newer
// hint simply replaces an older one.
constinit thread_local AddressTableLeafHint t_AddressTableLeafHints[kAddressTableLeafHints] __attribute__((tls_model("initial-exec"))) = {};

namespace
{
// Identities start at 1: a hint that was never set holds 0.
std::atomic<uint64_t> s_NextTableIdentity{1};
}

// Hints compare this number and not the table's address, so a new table built where an old one
// stood does not match stale hints. Relaxed order is enough, since only uniqueness counts.
AllocationAddressTable::AllocationAddressTable()
    : m_Identity(s_NextTableIdentity.fetch_add(1, std::memory_order_relaxed))
{
    for (Region& region : m_Regions)
    {
        region.key.store(0, std::memory_order_relaxed);
        region.root.store(nullptr, std::memory_order_relaxed);
        region.live = false;
    }
}

// Takes no lock, so no other thread may still be using the table. Children go before the node
// whose array points to them.
AllocationAddressTable::~AllocationAddressTable()
{
    for (Region& region : m_Regions)
    {
        Level1* l1 = region.root.load(std::memory_order_relaxed);
        if (!l1)
            continue;
        for (std::atomic<Level2*>& child : l1->children)
        {
            Level2* l2 = child.load(std::memory_order_relaxed);
            if (!l2)
                continue;
            for (std::atomic<Level3*>& c3 : l2->children)
            {
                Level3* l3 = c3.load(std::memory_order_relaxed);
                if (!l3)
                    continue;
                for (std::atomic<Level4*>& c4 : l3->children)
                    FreeNodeList(c4.load(std::memory_order_relaxed));
                FreeNodeList(l3);
            }
            FreeNodeList(l2);
        }
        l1->~Level1();
        std::free(l1);
    }
    FreeNodeList(m_FreeLevel4);
    FreeNodeList(m_FreeLevel3);
    FreeNodeList(m_FreeLevel2);
}

inline AllocationAddressTable::Region* AllocationAddressTable::MatchRegion(uint32_t key)
{
    if (key == 0)
        return &m_Regions[0];
    // Entry 0 always belongs to the lowest 4 GiB.
    Region* match = nullptr;
    const int used = m_RegionsUsed.load(std::memory_order_acquire);
    for (int i = 1; i < used; ++i)
        if (m_Regions[i].key.load(std::memory_order_acquire) == key)
            match = &m_Regions[i];
    return match;
}

AllocationAddressTable::Region* AllocationAddressTable::ClaimRegion(uint32_t key)
{
    // Nobody may walk a range while its entry changes hands.
    for (SpinLock& stripe : m_Stripes)
        stripe.Lock();
    // Taken last, as in Mark and Unmark, which already hold a range lock at this point; the
    // reverse order could deadlock.
    m_Structure.Lock();
    // Another thread may have claimed the key before the locks were held; without this second look
    // one region could get two entries.
    Region* region = MatchRegion(key);
    if (!region)
    {
        for (int i = 1; i < kRegionCount; ++i)
        {
            // An entry that is not live has an empty first level or none, so a kept root can serve
            // the new key unchanged. The entry stays claimable until Mark sets live.
            if (!m_Regions[i].live)
            {
                // Look-ups that matched the entry's old key start again.
                for (std::atomic<uint32_t>& sequence : m_Sequences)
                    BeginChange(sequence);
                m_Regions[i].key.store(key, std::memory_order_release);
                if (m_RegionsUsed.load(std::memory_order_relaxed) <= i)
                    m_RegionsUsed.store(i + 1, std::memory_order_release);
                for (std::atomic<uint32_t>& sequence : m_Sequences)
                    EndChange(sequence);
                region = &m_Regions[i];
                break;
            }
        }
    }
    m_Structure.Unlock();
    for (SpinLock& stripe : m_Stripes)
        stripe.Unlock();
    if (!region)
        ReportAllocatorMessage("Using memoryadresses from more that 16GB of memory", kAllocatorMessageError);
    return region;
}

inline AllocationAddressTable::Region* AllocationAddressTable::FindRegion(uintptr_t address)
{
    const uint32_t key = KeyOf(address);
    if (Region* region = MatchRegion(key))
        return region;
    return ClaimRegion(key);
}

inline AllocationAddressTable::Region* AllocationAddressTable::LockRange(uintptr_t address, uint32_t slot)
{
    const uint32_t key = KeyOf(address);
    // The entry can be given away before the lock is taken: if it was matched for key 5 and now
    // holds 9, the lock is dropped and the search repeated. On success the caller must unlock the
    // stripe; on null none is held.
    for (;;)
    {
        Region* region = FindRegion(address);
        if (!region)
            return nullptr;
        SpinLock& stripe = StripeOf(key, slot);
        stripe.Lock();
        // Entries change hands only with every range lock held.
        if (region->key.load(std::memory_order_relaxed) == key || key == 0)
            return region;
        stripe.Unlock();
    }
}

// Marking an address twice succeeds and counts once, so a single Unmark clears it. overheadDelta
// can be nonzero even on false, because nodes linked before a later one failed stay linked.
bool AllocationAddressTable::Mark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    SpinLock& stripe = StripeOf(KeyOf(a), slot);

    Level1* l1 = region->root.load(std::memory_order_acquire);
    Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr;
    if (!l2)
    {
        // Taken before the structure lock, which the free lists share.
        l2 = NewNode(m_FreeLevel2, overheadDelta);
        if (!l2)
        {
            stripe.Unlock();
            return false;
        }
        m_Structure.Lock();
        // Read again, since a thread in another range may have made the first level meanwhile. The
        // slot needs no second look, as only a holder of this range lock changes it.
        l1 = region->root.load(std::memory_order_relaxed);
        if (!l1)
        {
            void* memory = AllocateNodes(1, sizeof(Level1));
            if (!memory)
            {
                // FreeNode would take the structure lock already held here, so the node is linked
                // back by hand.
                l2->nextFree = m_FreeLevel2;
                m_FreeLevel2 = l2;
                overheadDelta -= sizeof(Level2);
                m_Structure.Unlock();
                stripe.Unlock();
                return false;
            }
            l1 = new (memory) Level1();
            overheadDelta += sizeof(Level1);
            region->root.store(l1, std::memory_order_release);
            region->live = true;
        }
        else if (!region->live)
        {
            // The kept first level comes back into use.
            overheadDelta += sizeof(Level1);
            region->live = true;
        }
        l1->children[slot].store(l2, std::memory_order_release);
        l1->count += 1;
        m_Structure.Unlock();
    }

    bool ok = false;
    std::atomic<Level3*>& c3 = l2->children[Bits(a, 18, 7)];
    Level3* l3 = c3.load(std::memory_order_relaxed);
    if (!l3 && (l3 = NewNode(m_FreeLevel3, overheadDelta)))
    {
        c3.store(l3, std::memory_order_release);
        l2->count += 1;
    }
    if (l3)
    {
        std::atomic<Level4*>& c4 = l3->children[Bits(a, 13, 5)];
        Level4* l4 = c4.load(std::memory_order_relaxed);
        if (!l4 && (l4 = NewNode(m_FreeLevel4, overheadDelta)))
        {
            c4.store(l4, std::memory_order_release);
            l3->count += 1;
        }
        if (l4)
        {
            std::atomic<uint32_t>& word = l4->bits[Bits(a, 9, 4)];
            const uint32_t bit = 1u << Bits(a, 4, 5);
            // A separate load and store is enough, because the range lock keeps out other writers
            // of this word.
            const uint32_t value = word.load(std::memory_order_relaxed);
            if (!(value & bit))
            {
                word.store(value | bit, std::memory_order_release);
                l4->count += 1;
            }
            ok = true;
        }
    }
    stripe.Unlock();
    return ok;
}

bool AllocationAddressTable::Unmark(const void* p, int64_t& overheadDelta)
{
    overheadDelta = 0;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    const uint32_t key = KeyOf(a);
    SpinLock& stripe = StripeOf(key, slot);

    Level1* l1 = region->root.load(std::memory_order_acquire);
    Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr;
    std::atomic<Level3*>* c3 = l2 ? &l2->children[Bits(a, 18, 7)] : nullptr;
    Level3* l3 = c3 ? c3->load(std::memory_order_relaxed) : nullptr;
    std::atomic<Level4*>* c4 = l3 ? &l3->children[Bits(a, 13, 5)] : nullptr;
    Level4* l4 = c4 ? c4->load(std::memory_order_relaxed) : nullptr;
    std::atomic<uint32_t>* word = l4 ? &l4->bits[Bits(a, 9, 4)] : nullptr;
    const uint32_t bit = 1u << Bits(a, 4, 5);
    // A missing node at any level ends up as 0 here, which reads as not marked.
    const uint32_t value = word ? word->load(std::memory_order_relaxed) : 0;
    if (!(value & bit))
    {
        stripe.Unlock();
        return false;
    }
    // Clearing a bit needs no sequence change by itself: while the leaf stays linked, hints still
    // point at the right word.
    word->store(value & ~bit, std::memory_order_release);
    if (--l4->count == 0)
    {
        // Look-ups of this range that may be inside the nodes being given
        // back start again.
        std::atomic<uint32_t>& sequence = SequenceOf(key, slot);
        BeginChange(sequence);
        // Unlinked before it is given back, because once on the free list a thread in another
        // range can take the node and set bits in it.
        c4->store(nullptr, std::memory_order_release);
        FreeNode(l4, m_FreeLevel4, overheadDelta);
        // With every count at 1, a single call runs up the whole path: leaf, l3 and l2 go to the
        // free lists and the region stops being live.
        if (--l3->count == 0)
        {
            c3->store(nullptr, std::memory_order_release);
            FreeNode(l3, m_FreeLevel3, overheadDelta);
            if (--l2->count == 0)
            {
                m_Structure.Lock();
                l1->children[slot].store(nullptr, std::memory_order_release);
                l2->nextFree = m_FreeLevel2;
                m_FreeLevel2 = l2;
                overheadDelta -= sizeof(Level2);
                if (--l1->count == 0)
                {
                    // ClaimRegion may now reuse the entry, but only after this call drops its
                    // range lock, since it needs them all. The root stays for the next user.
                    region->live = false;
                    overheadDelta -= sizeof(Level1);
                }
                m_Structure.Unlock();
            }
        }
        EndChange(sequence);
    }
    stripe.Unlock();
    return true;
}

// Without the range lock the result may be stale, so the caller has to check the sequence before
// using it. The pointer stays readable because nodes go back to the system heap only in the
// destructor.
inline const AllocationAddressTable::Level4* AllocationAddressTable::FindLeaf(const Region& region, uintptr_t a,
                                                                              uint32_t slot)
{
    Level1* l1 = region.root.load(std::memory_order_acquire);
    if (Level2* l2 = l1 ? l1->children[slot].load(std::memory_order_acquire) : nullptr)
        if (Level3* l3 = l2->children[Bits(a, 18, 7)].load(std::memory_order_acquire))
            return l3->children[Bits(a, 13, 5)].load(std::memory_order_acquire);
    return nullptr;
}

inline bool AllocationAddressTable::Lookup(const Region& region, uintptr_t a, uint32_t slot)
{
    const Level4* l4 = FindLeaf(region, a, slot);
    return l4 != nullptr && (l4->bits[Bits(a, 9, 4)].load(std::memory_order_acquire) & (1u << Bits(a, 4, 5))) != 0;
}

bool AllocationAddressTable::ContainsWalk(const void* p)
{
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    const uint32_t slot = Bits(a, 25, 7);
    const uint32_t key = KeyOf(a);
    // Without a lock first: the answer stands when no node of the range was
    // given back and no entry changed hands meanwhile (the range's sequence
    // is even and unchanged).
    std::atomic<uint32_t>& sequence = SequenceOf(key, slot);
    const uint32_t before = sequence.load(std::memory_order_acquire);
    if ((before & 1) == 0)
    {
        if (Region* region = MatchRegion(key))
        {
            const Level4* l4 = FindLeaf(*region, a, slot);
            const bool found =
                l4 != nullptr && (l4->bits[Bits(a, 9, 4)].load(std::memory_order_acquire) & (1u << Bits(a, 4, 5))) != 0;
            // If before was 6 and one release ran meanwhile, this reads 7 or 8, and the answer is
            // dropped for the locked path.
            if (sequence.load(std::memory_order_acquire) == before)
            {
                if (l4 != nullptr)
                {
                    AddressTableLeafHint& hint = t_AddressTableLeafHints[(a >> 13) % kAddressTableLeafHints];
                    hint.table = m_Identity;
                    hint.base = a & ~kLeafMask;
                    hint.bits = l4->bits;
                    // The number read before the walk, so any later change makes the hint fail its
                    // check in Contains.
                    hint.sequence = before;
                }
                return found;
            }
        }
    }
    Region* region = LockRange(a, slot);
    if (!region)
        return false;
    const bool found = Lookup(*region, a, slot);
    StripeOf(key, slot).Unlock();
    return found;
}
