/*
 * Serves short-lived allocations by advancing an atomic counter in the current block, and takes
 * the mutex when that block overflows, when an emptied one is put back in use, and at construction
 * and destruction. Requests too big for a block, or made while no block is current, go to the
 * overflow heap. Both routes end in WriteHeader, which puts 16 bytes before the user pointer;
 * Deallocate reads them to find the block or the overflow start. FrameMaintenance advances the
 * frame counter that stamps those headers, and so drives the age checks.
 */
#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocatorMessages.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ReservedBlock.h"

namespace
{
const char kLeakHint[] =
    "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator. This will output the callstacks of "
    "the leaked allocations";

struct RawHeader
{
    uint64_t size;
    // Packed fields, from the low end: block index in bits 0-7, overflow flag in bit 8, distance
    // from the raw start in bits 9-31, magic in bits 32-55, frame slot in bits 56-59, permitted
    // lifetime in bits 60-63. WriteHeader and ReadHeader must agree on this layout.
    uint64_t word;
};
// The 15 in the size and address sums of Allocate and WriteHeader relies on a header of exactly 16
// bytes.
static_assert(sizeof(RawHeader) == 16);

RawHeader LoadHeader(const void* p)
{
    RawHeader h;
    std::memcpy(&h, static_cast<const char*>(p) - sizeof(RawHeader), sizeof(h));
    return h;
}

void StoreHeader(void* p, const RawHeader& h)
{
    std::memcpy(static_cast<char*>(p) - sizeof(RawHeader), &h, sizeof(h));
}

uint32_t MagicOf(uint64_t word) { return static_cast<uint32_t>((word >> 32) & 0xFFFFFF); }
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, bool checkFrameAge,
                                                     const char* name)
    : BaseAllocator(name)
    , m_Blocks(nullptr)
    , m_CurrentBlock(-1)
    , m_BlockCount(0)
    , m_OverflowAllocations(0)
    , m_BlockSize(blockSize)
    , m_LargestInBlockRequest(8 * blockSize)
    , m_MaxBlockCount(maxBlockCount)
    , m_FrameCounter(0)
    , m_CheckFrameAge(checkFrameAge)
{
    for (auto& c : m_FrameAllocations)
        c.store(0, std::memory_order_relaxed);
    // The table gets its full length once and never moves, so other threads can index it without
    // the lock.
    m_Blocks = static_cast<Block*>(std::malloc(sizeof(Block) * static_cast<size_t>(maxBlockCount)));
    if (!m_Blocks)
    {
        // Without a table m_CurrentBlock stays -1, so Allocate sends each request to the overflow
        // heap.
        m_MaxBlockCount = 0;
        return;
    }
    for (int i = 0; i < maxBlockCount; ++i)
    {
        // malloc gives raw storage, so the atomics must be constructed before they are stored to.
        Block* b = new (&m_Blocks[i]) Block;
        b->memory.store(nullptr, std::memory_order_relaxed);
        b->size.store(0, std::memory_order_relaxed);
        b->wasted.store(0, std::memory_order_relaxed);
        b->usedAndLive.store(0, std::memory_order_relaxed);
    }
    ScopedMutexLock lock(m_Mutex);
    TakeNewBlock(static_cast<size_t>(blockSize));
}

// Blocks are unmapped even if allocations in them are still live, so no pointer into them may be
// used afterwards.
ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    ScopedMutexLock lock(m_Mutex);
    if (!m_Blocks)
        return;
    for (int64_t i = 0; i < m_BlockCount.load(); ++i)
        UnmapReservedBlock(m_Blocks[i].memory.load(), static_cast<size_t>(m_Blocks[i].size.load()));
    // The constructor built all m_MaxBlockCount entries, including those that never got memory.
    for (int i = 0; i < m_MaxBlockCount; ++i)
        m_Blocks[i].~Block();
    std::free(m_Blocks);
    m_Blocks = nullptr;
}

// Tries three sources in turn: an idle block that is large enough, a fresh block in an unused
// slot, then a larger mapping in place of the smallest idle block. On false, m_CurrentBlock is
// unchanged and the caller must deal with it.
bool ThreadsafeLinearAllocator::TakeNewBlock(size_t need)
{
    const int64_t current = m_CurrentBlock.load();
    const int64_t count = m_BlockCount.load();
    int64_t smallestIdle = -1;
    for (int64_t i = 0; i < count; ++i)
    {
        if (i == current)
            continue;
        Block& b = m_Blocks[i];
        if (Live(b.usedAndLive.load()) != 0)
            continue;
        if (smallestIdle < 0 || b.size.load() < m_Blocks[smallestIdle].size.load())
            smallestIdle = i;
        if (static_cast<size_t>(b.size.load()) >= need)
        {
            b.usedAndLive.store(0);
            b.wasted.store(0, std::memory_order_relaxed);
            m_CurrentBlock.store(i);
            return true;
        }
    }

    size_t size = static_cast<size_t>(m_BlockSize);
    // Rounds up to whole multiples of the block size: with blocks of 1000 bytes, a need of 2500
    // gives 3000.
    if (need > size)
        size = (need + size - 1) / size * size;

    if (count < m_MaxBlockCount)
    {
        char* memory = static_cast<char*>(MapReservedBlock(size));
        if (!memory)
            return false;
        Block& b = m_Blocks[count];
        b.memory.store(memory);
        b.size.store(static_cast<int32_t>(size));
        b.wasted.store(0, std::memory_order_relaxed);
        b.usedAndLive.store(0);
        // The slot is filled in before the count and the index publish it, because Allocate and
        // Contains read them without the lock.
        m_BlockCount.store(count + 1);
        m_CurrentBlock.store(count);
        AddReservedBytes(static_cast<int64_t>(size));
        return true;
    }

    // Reached when the table is full and each idle block was too small. Allocate never needs more
    // than 8 block sizes, so a block of that size would already have been chosen above.
    if (smallestIdle >= 0 && m_Blocks[smallestIdle].size.load() < 8 * m_BlockSize)
    {
        // The new memory is mapped before the old is released, so a failure leaves the idle block
        // usable.
        char* memory = static_cast<char*>(MapReservedBlock(size));
        if (!memory)
            return false;
        Block& b = m_Blocks[smallestIdle];
        int32_t oldSize = b.size.load();
        UnmapReservedBlock(b.memory.load(), static_cast<size_t>(oldSize));
        b.memory.store(memory);
        b.size.store(static_cast<int32_t>(size));
        b.wasted.store(0, std::memory_order_relaxed);
        b.usedAndLive.store(0);
        m_CurrentBlock.store(smallestIdle);
        AddReservedBytes(static_cast<int64_t>(size) - oldSize);
        return true;
    }
    return false;
}

void* ThreadsafeLinearAllocator::WriteHeader(char* start, size_t size, size_t alignment, int blockIndex,
                                             bool overflow)
{
    // The result is aligned and at least 16 bytes past start, which leaves room for the header.
    // With start 0x1000 and alignment 64, 0x104F is masked to 0x1040, a distance of 64. The
    // alignment must be a power of two.
    uintptr_t user = (reinterpret_cast<uintptr_t>(start) + alignment + 15) & ~(uintptr_t(alignment) - 1);
    uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
    RawHeader h;
    h.size = size;
    // The index has eight bits, so it identifies blocks 0 to 255. An overflow allocation stores
    // the flag and leaves the index 0.
    h.word = (overflow ? (uint64_t(1) << 8) : static_cast<uint64_t>(blockIndex & 0xFF)) |
             (static_cast<uint64_t>(user - reinterpret_cast<uintptr_t>(start)) << 9) |
             (static_cast<uint64_t>(kLiveMagic) << 32) | (static_cast<uint64_t>(frame) << 56) |
             (static_cast<uint64_t>(kPermittedLifetime) << 60);
    StoreHeader(reinterpret_cast<void*>(user), h);
    m_FrameAllocations[frame].fetch_add(1, std::memory_order_relaxed);
    return reinterpret_cast<void*>(user);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, size_t alignment)
{
    // Covers the 16-byte header plus up to alignment - 1 bytes of slack: 100 bytes at alignment 16
    // need 131.
    const size_t need = size + alignment + 15;
    if (need <= static_cast<size_t>(m_LargestInBlockRequest))
    {
        int64_t c = m_CurrentBlock.load();
        while (c >= 0)
        {
            Block& b = m_Blocks[c];
            const uint64_t added = need + kOneLive;
            // The sum is the end of this thread's claim, which no other thread shares. If 200
            // bytes were used and 131 are needed, used becomes 331 and the claim starts at offset
            // 200.
            const uint64_t after = b.usedAndLive.fetch_add(added) + added;
            const uint32_t used = static_cast<uint32_t>(after);
            if (used <= static_cast<uint32_t>(b.size.load()))
                return WriteHeader(b.memory.load() + used - need, size, alignment, static_cast<int>(c), false);

            {
                ScopedMutexLock lock(m_Mutex);
                uint64_t expected = after;
                // Undoing the claim works only while the counter is untouched. Once another thread
                // has added to it, that thread's offset builds on these bytes, so they cannot be
                // taken back.
                if (!b.usedAndLive.compare_exchange_strong(expected, after - added))
                {
                    // Someone else came in between: the bytes stay taken and count as waste.
                    b.usedAndLive.fetch_sub(kOneLive);
                    b.wasted.fetch_add(static_cast<int32_t>(need), std::memory_order_relaxed);
                }
                // Several threads may overrun the same block; the first to get the lock replaces
                // it, and the others see a changed index and retry there.
                if (m_CurrentBlock.load() == c && !TakeNewBlock(need))
                {
                    int64_t expectedBlock = c;
                    // With -1, later requests skip the blocks until Deallocate empties one and
                    // makes it current again.
                    m_CurrentBlock.compare_exchange_strong(expectedBlock, -1);
                }
            }
            c = m_CurrentBlock.load();
        }
    }

    // Counted before the pointer exists, because Contains asks the overflow heap only while this
    // count is above zero.
    m_OverflowAllocations.fetch_add(1);
    char* start = static_cast<char*>(OverflowAllocate(need, alignment));
    if (!start)
    {
        m_OverflowAllocations.fetch_sub(1);
        return nullptr;
    }
    return WriteHeader(start, size, alignment, 0, true);
}

// Decodes without checking anything, so callers must compare the magic before relying on the other
// fields.
ThreadsafeLinearAllocator::HeaderInfo ThreadsafeLinearAllocator::ReadHeader(const void* p)
{
    RawHeader h = LoadHeader(p);
    HeaderInfo info;
    info.size = h.size;
    info.blockIndex = static_cast<int>(h.word & 0xFF);
    info.overflow = (h.word >> 8) & 1;
    info.distance = static_cast<uint32_t>((h.word >> 9) & 0x7FFFFF);
    info.magic = MagicOf(h.word);
    info.frame = static_cast<uint32_t>((h.word >> 56) & 0xF);
    info.lifetime = static_cast<uint32_t>((h.word >> 60) & 0xF);
    return info;
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (!p)
        return;
    RawHeader h = LoadHeader(p);
    // A second free is caught here too, as long as the freed mark written below is still in
    // memory.
    if (MagicOf(h.word) != kLiveMagic)
    {
        ReportAllocatorMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!",
                               kAllocatorMessageError);
        return;
    }
    HeaderInfo info = ReadHeader(p);
    if (m_CheckFrameAge)
    {
        uint32_t f = m_FrameCounter.load(std::memory_order_relaxed) % kFrameSlots;
        // Slots wrap at 16: allocated in slot 14 and freed in slot 2 gives 2 + 16 - 14 = 4, still
        // permitted; slot 3 gives 5 and warns.
        uint32_t age = f >= info.frame ? f - info.frame : f + kFrameSlots - info.frame;
        if (age > info.lifetime)
            ReportAllocatorMessageFormat(
                kAllocatorMessageWarning,
                "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
                static_cast<int>(info.lifetime), static_cast<int>(age));
    }
    // The mark must be written before the live count drops, since after that the block may be
    // reused and these bytes may belong to another allocation.
    h.word = (h.word & ~(uint64_t(0xFFFFFF) << 32)) | (static_cast<uint64_t>(kFreedMagic) << 32);
    StoreHeader(p, h);
    // Uses the slot stamped at allocation, not the current one, so that each slot's count
    // balances.
    m_FrameAllocations[info.frame].fetch_sub(1, std::memory_order_relaxed);

    if (info.overflow)
    {
        OverflowDeallocate(static_cast<char*>(p) - info.distance);
        m_OverflowAllocations.fetch_sub(1);
        return;
    }

    Block& b = m_Blocks[info.blockIndex];
    const uint64_t after = b.usedAndLive.fetch_sub(kOneLive) - kOneLive;
    // While another block is current, an emptied block just waits for TakeNewBlock to find it. The
    // test is repeated under the lock because another thread may have set a current block
    // meanwhile.
    if (Live(after) == 0 && m_CurrentBlock.load() == -1)
    {
        ScopedMutexLock lock(m_Mutex);
        if (Live(b.usedAndLive.load()) == 0 && m_CurrentBlock.load() == -1)
        {
            b.usedAndLive.store(0);
            b.wasted.store(0, std::memory_order_relaxed);
            m_CurrentBlock.store(info.blockIndex);
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    // The result does not tell whether anything was freed: null and a bad magic also end in true.
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, size_t alignment)
{
    if (!p)
        return Allocate(size, alignment);
    HeaderInfo info = ReadHeader(p);
    if (info.magic != kLiveMagic)
    {
        // Its size cannot be trusted: refuse rather than copy from it.
        ReportAllocatorMessage("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!",
                               kAllocatorMessageError);
        return nullptr;
    }
    // Kept in place, the allocation retains its old header: GetPtrSize still gives the larger
    // size, and its age still counts from the first allocation.
    if (info.size >= size && (reinterpret_cast<uintptr_t>(p) & (alignment - 1)) == 0)
        return p;
    // If this fails, the old allocation stays valid and still belongs to the caller.
    void* n = Allocate(size, alignment);
    if (!n)
        return nullptr;
    std::memcpy(n, p, info.size < size ? info.size : size);
    Deallocate(p);
    return n;
}

// Tests address ranges, so headers, freed allocations and unused space inside a block count as
// contained.
bool ThreadsafeLinearAllocator::Contains(const void* p) const
{
    const char* c = static_cast<const char*>(p);
    const int64_t count = m_BlockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        const char* memory = m_Blocks[i].memory.load(std::memory_order_relaxed);
        if (memory && c >= memory && c < memory + m_Blocks[i].size.load(std::memory_order_relaxed))
            return true;
    }
    if (m_OverflowAllocations.load() > 0)
        return OverflowContains(p);
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p) const
{
    // Reads the bytes before p unchecked, so p must come from this allocator.
    return static_cast<size_t>(LoadHeader(p).size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedBytes() const
{
    size_t sum = 0;
    const int64_t count = m_BlockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        uint64_t v = m_Blocks[i].usedAndLive.load();
        // An emptied block keeps its used count until it is taken again, so it is skipped. In
        // other blocks the sum includes headers, alignment slack and allocations already freed.
        if (Live(v) != 0)
            sum += static_cast<size_t>(Used(v) - m_Blocks[i].wasted.load(std::memory_order_relaxed));
    }
    return sum;
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    uint32_t frame = m_FrameCounter.load(std::memory_order_relaxed);
    // Looks at the slot filled four frames ago: in frame 10, slot 6. The lower bound on frame
    // keeps the unsigned subtraction from wrapping during the first four frames.
    if (m_CheckFrameAge && frame >= kPermittedLifetime &&
        m_FrameAllocations[(frame - kPermittedLifetime) % kFrameSlots].load(std::memory_order_relaxed) != 0)
    {
        ReportAllocatorMessage(
            "Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a "
            "leak",
            kAllocatorMessageWarningNoStackTrace);
        ReportAllocatorMessage(kLeakHint, kAllocatorMessageWarningNoStackTrace);
    }
    // A separate load and store, not an atomic increment, so calls must not overlap or a frame
    // would be lost.
    m_FrameCounter.store(frame + 1, std::memory_order_relaxed);
    if (!cleanup)
        return;
    const int64_t count = m_BlockCount.load();
    for (int64_t i = 0; i < count; ++i)
    {
        if (Live(m_Blocks[i].usedAndLive.load()) != 0)
        {
            ReportAllocatorMessage(
                "Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact "
                "performance",
                kAllocatorMessageWarningNoStackTrace);
            ReportAllocatorMessage(kLeakHint, kAllocatorMessageWarningNoStackTrace);
            // One leaking block is enough; the warning is not repeated for the others.
            return;
        }
    }
}

void* ThreadsafeLinearAllocator::OverflowAllocate(size_t size, size_t /*alignment*/)
{
    // The alignment can be ignored because the size already includes the slack in which
    // WriteHeader aligns the user pointer.
    return AllocateWithOptions(size, 16, kMemTempOverflow, 0);
}

// Takes the raw start that OverflowAllocate returned, which Deallocate recovers by subtracting the
// stored distance from the user pointer.
void ThreadsafeLinearAllocator::OverflowDeallocate(void* p)
{
    FreeWithLabel(p, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* p) const
{
    BaseAllocator* a = GetMemoryManager().GetAllocator(kMemTempOverflow);
    return a && a->Contains(p);
}
