/*
 * Moves bytes from one writer to one reader through a ring, or through a growable or borrowed
 * linear buffer. Each side works in its own SideState up to a cached end and publishes its
 * progress as a position, a running count that wraps at 32 bits. A request past the cached end
 * goes to the overflow handlers, which grow the buffer, report an error, or start the next lap and
 * wait for the other side. Waiting spins first, then sleeps on a semaphore guarded by a flag.
 * Create, Reset and destruction need both threads to be out of the stream.
 */
#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Semaphore.h"

#include <algorithm>
#include <climits>
#include <new>

namespace
{
    // A hint to the processor that this is a busy-wait; on other architectures the body is empty.
    inline void Pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }

    Semaphore* CreateSemaphoreRecord()
    {
        void* memory = AllocateWithLabel(sizeof(Semaphore), kMemThread, 16);
        return new (memory) Semaphore();
    }

    void DestroySemaphoreRecord(Semaphore*& semaphore)
    {
        if (semaphore == nullptr)
            return;
        // The record was built by placement new, so it is destroyed and freed in two steps under
        // the label it was allocated with. Clearing the caller's pointer makes a second release
        // harmless.
        semaphore->~Semaphore();
        FreeWithLabel(semaphore, kMemThread);
        semaphore = nullptr;
    }

    // Clears a waiting flag once per sleep; true when the caller must signal.
    inline bool TakeWaitingFlag(std::atomic<int32_t>& flag)
    {
        // The plain load keeps the common case, nobody waiting, free of an atomic exchange.
        if (flag.load(std::memory_order_seq_cst) != 1)
            return false;
        // The sleeper cancelling its own sleep and the other side waking it can both get here. The
        // exchange lets one of them win, so a sleep gets one signal and no surplus is left to end
        // a later sleep early.
        int32_t expected = 1;
        return flag.compare_exchange_strong(expected, 0, std::memory_order_seq_cst);
    }
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label)
    : m_Mode(kModeReadOnly), m_LargestPacket(0), m_Label(label), m_OwnsBuffer(false)
    , m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
    , m_ReaderWaitNotice(nullptr), m_WriterWaitNotice(nullptr), m_ReaderIdle(nullptr), m_Watchdog(nullptr)
{
    // Reset begins by releasing what is owned, so the ownership flag and both semaphore pointers
    // must already be cleared by the initialisers.
    Reset();
    Create(mode, size);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(const void* data, uint32_t size)
    : m_Mode(kModeReadOnly), m_LargestPacket(0), m_Label(kMemDefault), m_OwnsBuffer(false)
    , m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
    , m_ReaderWaitNotice(nullptr), m_WriterWaitNotice(nullptr), m_ReaderIdle(nullptr), m_Watchdog(nullptr)
{
    Reset();
    m_LargestPacket = INT_MAX;
    uint8_t* bytes = const_cast<uint8_t*>(static_cast<const uint8_t*>(data));
    m_Reader.buffer = bytes;
    m_Reader.size = size;
    // The whole block is readable from the start, while the writer's end stays 0, so any write
    // lands in HandleWriteOverflow and is refused there. That is why the const_cast does not lead
    // to writes into the caller's data.
    m_Reader.end = size;
    m_Writer.buffer = bytes;
    m_Writer.size = size;
    m_Writer.offset = size;
    m_WriterPosition.value.store(size, std::memory_order_release);
}

ThreadedStreamBuffer::ThreadedStreamBuffer(MemLabelId label)
    : m_Mode(kModeReadOnly), m_LargestPacket(0), m_Label(label), m_OwnsBuffer(false)
    , m_WriterSemaphore(nullptr), m_ReaderSemaphore(nullptr)
    , m_ReaderWaitNotice(nullptr), m_WriterWaitNotice(nullptr), m_ReaderIdle(nullptr), m_Watchdog(nullptr)
{
    Reset();
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    ReleaseOwned();
}

void ThreadedStreamBuffer::ReleaseOwned()
{
    // A view's bytes belong to whoever made the view.
    if (m_OwnsBuffer && m_Reader.buffer != nullptr)
        FreeWithLabel(m_Reader.buffer, m_Label);
    // Both sides point at the same block, so it is freed once and both pointers are cleared.
    m_OwnsBuffer = false;
    m_Reader.buffer = nullptr;
    m_Writer.buffer = nullptr;
    DestroySemaphoreRecord(m_WriterSemaphore);
    DestroySemaphoreRecord(m_ReaderSemaphore);
}

void ThreadedStreamBuffer::Reset()
{
    // Must run first, as it needs the ownership flag and the buffer pointer that are wiped below.
    ReleaseOwned();
    m_Mode = kModeReadOnly;
    m_LargestPacket = 0;
    m_ReaderPosition.value.store(0, std::memory_order_relaxed);
    m_WriterPosition.value.store(0, std::memory_order_relaxed);
    for (SideState* side : {&m_Reader, &m_Writer})
    {
        side->buffer = nullptr;
        side->offset = side->end = side->size = side->base = 0;
        side->otherWaiting.store(0, std::memory_order_relaxed);
    }
    m_ReaderWaitNotice = nullptr;
    m_WriterWaitNotice = nullptr;
    m_ReaderIdle = nullptr;
    m_Watchdog.store(nullptr, std::memory_order_relaxed);
}

void ThreadedStreamBuffer::Create(Mode mode, uint32_t size)
{
    m_Mode = mode;
    m_ReaderPosition.value.store(0, std::memory_order_relaxed);
    m_WriterPosition.value.store(0, std::memory_order_relaxed);
    // A block the stream owns is reused and resized; the borrowed bytes of a view are left alone
    // and a new block is allocated.
    uint8_t* buffer = m_OwnsBuffer ? m_Reader.buffer : nullptr;
    for (SideState* side : {&m_Reader, &m_Writer})
    {
        side->offset = side->end = side->size = side->base = 0;
        side->otherWaiting.store(0, std::memory_order_relaxed);
    }
    if (size != 0)
    {
        buffer = static_cast<uint8_t*>(ReallocateWithLabel(buffer, size, 64, m_Label));
        m_OwnsBuffer = buffer != nullptr;
        m_Reader.size = m_Writer.size = buffer != nullptr ? size : 0;
        // The writer starts with the full size available. The reader's end stays 0, so its first
        // read goes to HandleReadOverflow and fetches the writer's position.
        m_Writer.end = m_Writer.size;
    }
    m_Reader.buffer = m_Writer.buffer = buffer;
    if (mode == kModeThreaded)
    {
        if (m_WriterSemaphore == nullptr)
            m_WriterSemaphore = CreateSemaphoreRecord();
        if (m_ReaderSemaphore == nullptr)
            m_ReaderSemaphore = CreateSemaphoreRecord();
    }
    // Packets are not split at the end of the ring, hence the limit of half. In a ring of 64 with
    // both sides at 20, a packet of 48 would move to the next lap, where just 20 bytes are free
    // until the reader moves, and the reader would be waiting for that packet. A packet of at most
    // 32 that does not fit leaves an offset of more than 32, which is room enough.
    m_LargestPacket = mode == kModeThreaded ? static_cast<int32_t>(m_Writer.size / 2) : INT_MAX;
}

uint32_t ThreadedStreamBuffer::GetCurrentSize() const
{
    // In a growable stream the size is the capacity, so the bytes written so far are given by the
    // offset.
    return m_Mode == kModeGrowable ? m_Writer.offset : m_Writer.size;
}

// Keeps the block and its capacity for the next recording. The lap base and the reader's offset
// are not rewound.
void ThreadedStreamBuffer::ResetWriting()
{
    m_Writer.offset = 0;
    m_WriterPosition.value.store(0, std::memory_order_release);
}

// The flag sits in the writer's state but is raised by the reader. It is set in threaded mode
// alone, so the semaphore exists whenever a signal is due.
void ThreadedStreamBuffer::WakeReader()
{
    if (TakeWaitingFlag(m_Writer.otherWaiting))
        m_ReaderSemaphore->Signal();
}

void ThreadedStreamBuffer::WakeWriter()
{
    if (TakeWaitingFlag(m_Reader.otherWaiting))
        m_WriterSemaphore->Signal();
}

// Returns how far into its current lap the writer may go. With size 64 and base 64, a reader at 0
// gives 0 and a reader at 32 gives 32; a reader already at 84 gives 84, cut to 64. The sum is done
// in 64 bits so that adding the size cannot overflow.
uint32_t ThreadedStreamBuffer::WritableEnd(uint32_t readerPosition) const
{
    // Signed distance: positions wrap at 32 bits.
    const int64_t room = static_cast<int64_t>(static_cast<int32_t>(readerPosition - m_Writer.base)) + m_Writer.size;
    return static_cast<uint32_t>(std::min<int64_t>(m_Writer.size, std::max<int64_t>(0, room)));
}

// With base 64, a writer at 96 makes 32 bytes readable, and a writer still at 40 gives -24, cut to
// 0. A writer already in the next lap makes the whole lap readable, skipped tail included; the
// reader steps over that tail by its own request.
uint32_t ThreadedStreamBuffer::ReadableEnd(uint32_t writerPosition) const
{
    const int64_t available = static_cast<int32_t>(writerPosition - m_Reader.base);
    return static_cast<uint32_t>(std::min<int64_t>(m_Reader.size, std::max<int64_t>(0, available)));
}

void ThreadedStreamBuffer::CallWatchdog()
{
    // Loaded once, so the pointer tested is also the pointer called.
    if (Watchdog watchdog = m_Watchdog.load(std::memory_order_acquire))
        watchdog(*this);
}

// Takes a request that passes the cached end and returns the range the caller has to use, which
// may have moved to the start of the ring or be empty.
ThreadedStreamBuffer::BufferRange ThreadedStreamBuffer::HandleWriteOverflow(BufferRange request)
{
    if (m_Mode == kModeGrowable)
    {
        // Doubling is done in 64 bits so that a size above 2 GiB does not wrap, and the result is
        // capped at the 32-bit maximum. A first request for 10 bytes gets 4096.
        const uint64_t grown = std::max<uint64_t>({uint64_t(m_Writer.size) * 2, request.end, 4096});
        const uint32_t size = static_cast<uint32_t>(std::min<uint64_t>(grown, UINT32_MAX));
        uint8_t* buffer = static_cast<uint8_t*>(ReallocateWithLabel(m_OwnsBuffer ? m_Writer.buffer : nullptr, size, 64, m_Label));
        if (buffer != nullptr && !m_OwnsBuffer && m_Writer.buffer != nullptr)
            std::memcpy(buffer, m_Writer.buffer, m_Writer.offset);
        m_OwnsBuffer = true;
        // Reallocation can move the block, so both sides take the new pointer, and pointers from
        // earlier reservations are no longer valid.
        m_Reader.buffer = m_Writer.buffer = buffer;
        m_Reader.size = m_Writer.size = size;
        m_Writer.end = size;
        return request;
    }
    if (m_Mode != kModeThreaded)
    {
        // A read-only stream has no room to give and nobody to wait for.
        ErrorString("ThreadedStreamBuffer: write to a read-only stream");
        m_Writer.offset = request.start;
        // An empty range tells WriteStreamingData to copy nothing.
        request.end = request.start;
        return request;
    }

    if (request.end > m_Writer.size)
    {
        // The packet starts the next lap; the tail of this one is skipped.
        const uint32_t length = request.end - request.start;
        // In a ring of 64 at offset 40, a request for 32 bytes runs from 40 to 72; it becomes 0 to
        // 32 with the base raised by 64. No marker is left in the ring: the reader finds the same
        // skip by asking for the same lengths and alignments in the same order.
        m_Writer.offset = 0;
        m_Writer.base += m_Writer.size;
        request.start = 0;
        request.end = length;
    }

    uint32_t seen = m_ReaderPosition.value.load(std::memory_order_acquire);
    m_Writer.end = WritableEnd(seen);
    // A short spin usually outlasts a brief delay on the other side and saves the cost of
    // sleeping.
    for (int spin = 0; request.end > m_Writer.end && spin < kSpinCount; ++spin)
    {
        Pause();
        seen = m_ReaderPosition.value.load(std::memory_order_acquire);
        m_Writer.end = WritableEnd(seen);
    }
    while (request.end > m_Writer.end)
    {
        // The flag goes up before the position is checked again. In the opposite order, a reader
        // moving between the two steps would see no flag and send no signal, and this thread could
        // sleep although there is room.
        m_Reader.otherWaiting.store(1, std::memory_order_seq_cst);
        // The reader may have moved before it could see the flag: cancel the sleep.
        if (m_ReaderPosition.value.load(std::memory_order_seq_cst) != seen && TakeWaitingFlag(m_Reader.otherWaiting))
            m_WriterSemaphore->Signal();
        // The reader may itself be asleep over data that was published without a wake. Without
        // this call both threads could end up waiting for each other.
        WakeReader();
        if (m_WriterWaitNotice)
            m_WriterWaitNotice(*this, true);
        // Takes the one signal that belongs to the raised flag, whether it came from the reader or
        // from the cancellation above. A signal does not promise enough room, so the end is worked
        // out again and the loop decides.
        m_WriterSemaphore->WaitForSignal();
        if (m_WriterWaitNotice)
            m_WriterWaitNotice(*this, false);
        seen = m_ReaderPosition.value.load(std::memory_order_acquire);
        m_Writer.end = WritableEnd(seen);
    }
    return request;
}

ThreadedStreamBuffer::BufferRange ThreadedStreamBuffer::HandleReadOverflow(BufferRange request)
{
    if (m_Mode != kModeThreaded)
    {
        // Nobody writes while a view or a recording is read: what is not there
        // never comes. The reader stays at the end instead of waiting forever.
        m_Reader.end = ReadableEnd(m_WriterPosition.value.load(std::memory_order_acquire));
        if (request.end <= m_Reader.end)
            return request;
        ErrorString("ThreadedStreamBuffer: read past the end of the stream");
        request.start = request.end = m_Reader.end;
        return request;
    }

    // Repeats the writer's lap change with the same test, so both sides skip the same tail bytes.
    if (request.end > m_Reader.size)
    {
        const uint32_t length = request.end - request.start;
        m_Reader.offset = 0;
        m_Reader.base += m_Reader.size;
        request.start = 0;
        request.end = length;
    }

    uint32_t seen = m_WriterPosition.value.load(std::memory_order_acquire);
    m_Reader.end = ReadableEnd(seen);
    int spin = 0;
    while (request.end > m_Reader.end)
    {
        if (spin < kSpinCount)
        {
            CallWatchdog();
            // Idle work that reports success restarts the count, so the reader goes to sleep only
            // after kSpinCount turns in a row with nothing to do.
            if (m_ReaderIdle != nullptr && m_ReaderIdle(*this))
                spin = 0;
            else
            {
                Pause();
                ++spin;
            }
        }
        else
        {
            // The same handshake as in HandleWriteOverflow with the roles swapped: flag first,
            // then the position, then a cancelling signal if the writer has moved since seen was
            // read.
            m_Writer.otherWaiting.store(1, std::memory_order_seq_cst);
            if (m_WriterPosition.value.load(std::memory_order_seq_cst) != seen && TakeWaitingFlag(m_Writer.otherWaiting))
                m_ReaderSemaphore->Signal();
            // The writer may be sleeping over room that was released without a wake.
            WakeWriter();
            if (m_ReaderWaitNotice)
                m_ReaderWaitNotice(*this, true);
            CallWatchdog();
            m_ReaderSemaphore->WaitForSignal();
            CallWatchdog();
            if (m_ReaderWaitNotice)
                m_ReaderWaitNotice(*this, false);
            seen = m_WriterPosition.value.load(std::memory_order_acquire);
            m_Reader.end = ReadableEnd(seen);
            if (request.end <= m_Reader.end)
                break;
            // Still short: one more look at the watchdog and the idle work, then
            // back to sleep unless the idle work found something to do.
            CallWatchdog();
            if (m_ReaderIdle != nullptr && m_ReaderIdle(*this))
                spin = 0;
            // The spin count is still at its limit unless idle work reset it, so the next turn
            // goes straight back to sleep. A write made since the last look is caught by the check
            // that follows raising the flag.
            continue;
        }
        seen = m_WriterPosition.value.load(std::memory_order_acquire);
        m_Reader.end = ReadableEnd(seen);
    }
    return request;
}

// Sends a size field and then the data in chunks published one by one, so the data may be larger
// than the ring. The reader must pass the same size, alignment and chunkSize. In threaded mode a
// padded chunk has to stay within GetLargestPacket, and chunkSize must be above zero or the loop
// would not advance.
void ThreadedStreamBuffer::WriteStreamingData(const void* data, uint32_t size, bool wake, uint32_t alignment, uint32_t chunkSize)
{
    WriteValueType<uint32_t>(size, 4);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    const uint32_t padding = std::max<uint32_t>(alignment, 4);
    for (uint32_t done = 0; done < size; done += chunkSize)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        BufferRange request;
        // Padding to at least 4 keeps the offset a multiple of 4, so the start needs rounding for
        // larger alignments alone: offset 20 with alignment 16 starts at 32.
        request.start = alignment > 4 ? AlignUp(m_Writer.offset, alignment) : m_Writer.offset;
        request.end = request.start + AlignUp(length, padding);
        if (request.end > m_Writer.end)
            request = HandleWriteOverflow(request);
        // Copies the real length, not the padded one: a last chunk of 2 bytes reserves 4 and
        // leaves the other 2 as they were.
        if (request.end > request.start)
            std::memcpy(m_Writer.buffer + request.start, source + done, length);
        m_Writer.offset = request.end;
        // Published before the wake, because a reader woken earlier would find the old position
        // and go back to sleep.
        PublishWriter();
        if (wake)
            WakeReader();
    }
    // With size 0 the loop does not run, and this is what sends the size field.
    PublishWriter();
    if (wake)
        WakeReader();
}

// Walks the same chunk boundaries as WriteStreamingData, recomputed from the arguments. The
// destination needs room for size bytes.
void ThreadedStreamBuffer::ReadStreamingData(void* destination, uint32_t size, bool wake, uint32_t alignment, uint32_t chunkSize)
{
    // The caller read the size field itself; skip it.
    ReserveReadData(4, 4);
    uint8_t* target = static_cast<uint8_t*>(destination);
    const uint32_t padding = std::max<uint32_t>(alignment, 4);
    for (uint32_t done = 0; done < size; done += chunkSize)
    {
        const uint32_t length = std::min(chunkSize, size - done);
        BufferRange request;
        request.start = alignment > 4 ? AlignUp(m_Reader.offset, alignment) : m_Reader.offset;
        request.end = request.start + AlignUp(length, padding);
        if (request.end > m_Reader.end)
            request = HandleReadOverflow(request);
        // A null destination still consumes every chunk, which discards the data and keeps both
        // sides in step. An empty range from a failed read copies nothing.
        if (target != nullptr && request.end > request.start)
            std::memcpy(target + done, m_Reader.buffer + request.start, length);
        m_Reader.offset = request.end;
        // Comes after the copy, since publishing hands the chunk's space back to the writer.
        PublishReader();
        if (wake)
            WakeWriter();
    }
    // Releases the skipped size field when size is 0 and no chunk has done so.
    PublishReader();
    if (wake)
        WakeWriter();
}
