#pragma once

// A byte stream from exactly one writer to exactly one reader. Threaded mode is
// a ring shared by two threads: the writer appends packets and publishes its
// position, the reader consumes them and publishes its own; each side waits only
// when the ring is full or empty, first spinning, then on a semaphore. The same
// class is a growable single-thread recording buffer and a read-only view over
// finished data.
//
// Positions are stream positions (base + offset) in 32 bits; they are only
// compared through differences, so they may wrap.

#include "Runtime/Allocator/MemoryLabels.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class Semaphore;

class ThreadedStreamBuffer
{
public:
    enum Mode
    {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // A span {start, end} of buffer offsets.
    struct BufferRange
    {
        uint32_t start;
        uint32_t end;
    };

    static constexpr int kSpinCount = 10000;

    typedef void (*WaitNotice)(ThreadedStreamBuffer& buffer, bool waiting);
    // Called while the reader spins for data; true when it did useful work.
    typedef bool (*ReaderIdleFunc)(ThreadedStreamBuffer& buffer);
    typedef void (*Watchdog)(ThreadedStreamBuffer& buffer);

    ThreadedStreamBuffer(Mode mode, uint32_t size, MemLabelId label);
    // Read-only view over bytes the caller keeps; the view never frees them.
    ThreadedStreamBuffer(const void* data, uint32_t size);
    // Empty; set up later with Create.
    explicit ThreadedStreamBuffer(MemLabelId label);
    virtual ~ThreadedStreamBuffer();

    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    virtual void WakeReader();
    // Back to an empty read-only stream; releases what this stream owns.
    virtual void Reset();
    virtual BufferRange HandleReadOverflow(BufferRange request);
    virtual BufferRange HandleWriteOverflow(BufferRange request);

    void Create(Mode mode, uint32_t size);
    void WakeWriter();

    Mode GetMode() const { return static_cast<Mode>(m_Mode); }
    int32_t GetLargestPacket() const { return m_LargestPacket; }
    uint8_t* GetReadDataPointer() const { return m_Reader.buffer; }
    // Mode 2: the bytes written so far; otherwise the buffer size.
    uint32_t GetCurrentSize() const;
    uint32_t GetBufferSize() const { return m_Writer.size; }
    // Mode 2: records again from the start.
    void ResetWriting();

    void WriteStreamingData(const void* data, uint32_t size, bool wake = true, uint32_t alignment = 4, uint32_t chunkSize = 4096);
    void ReadStreamingData(void* destination, uint32_t size, bool wake = true, uint32_t alignment = 4, uint32_t chunkSize = 4096);

    // Writer side: room for size bytes at the given alignment (a power of two).
    uint8_t* ReserveWriteData(uint32_t size, uint32_t alignment = 4)
    {
        BufferRange request;
        request.start = AlignUp(m_Writer.offset, alignment);
        request.end = request.start + size;
        if (request.end > m_Writer.end)
            request = HandleWriteOverflow(request);
        m_Writer.offset = request.end;
        return m_Writer.buffer + request.start;
    }
    template<typename T>
    void WriteValueType(const T& value, uint32_t alignment = 4)
    {
        std::memcpy(ReserveWriteData(sizeof(T), alignment), &value, sizeof(T));
    }
    // Publishes the writer position and wakes a sleeping reader.
    void WriteSubmitData()
    {
        PublishWriter();
        WakeReader();
    }

    // Reader side: the next size bytes at the given alignment.
    const uint8_t* ReserveReadData(uint32_t size, uint32_t alignment = 4)
    {
        BufferRange request;
        request.start = AlignUp(m_Reader.offset, alignment);
        request.end = request.start + size;
        if (request.end > m_Reader.end)
            request = HandleReadOverflow(request);
        m_Reader.offset = request.end;
        return m_Reader.buffer + request.start;
    }
    template<typename T>
    T ReadValueType(uint32_t alignment = 4)
    {
        T value;
        std::memcpy(&value, ReserveReadData(sizeof(T), alignment), sizeof(T));
        return value;
    }
    // Publishes the reader position and wakes a writer waiting for room.
    void ReadReleaseData()
    {
        PublishReader();
        WakeWriter();
    }

    void SetReaderWaitNotice(WaitNotice notice) { m_ReaderWaitNotice = notice; }
    void SetWriterWaitNotice(WaitNotice notice) { m_WriterWaitNotice = notice; }
    void SetReaderIdleFunc(ReaderIdleFunc func) { m_ReaderIdle = func; }
    void SetReaderWatchdog(Watchdog watchdog) { m_Watchdog.store(watchdog, std::memory_order_release); }

    uint32_t GetWriterPosition() const { return m_WriterPosition.value.load(std::memory_order_acquire); }
    uint32_t GetReaderPosition() const { return m_ReaderPosition.value.load(std::memory_order_acquire); }

private:
    struct alignas(64) PublishedPosition
    {
        std::atomic<uint32_t> value{0};
    };
    struct alignas(64) SideState
    {
        uint8_t* buffer = nullptr;
        uint32_t offset = 0;
        uint32_t end = 0; // readable end (reader) or writable end (writer)
        uint32_t size = 0;
        uint32_t base = 0;
        // The reader's holds the writer-waiting flag, the writer's the reader-waiting flag.
        std::atomic<int32_t> otherWaiting{0};
    };

    static uint32_t AlignUp(uint32_t value, uint32_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }

    void PublishWriter() { m_WriterPosition.value.store(m_Writer.base + m_Writer.offset, std::memory_order_seq_cst); }
    void PublishReader() { m_ReaderPosition.value.store(m_Reader.base + m_Reader.offset, std::memory_order_seq_cst); }
    uint32_t WritableEnd(uint32_t readerPosition) const;
    uint32_t ReadableEnd(uint32_t writerPosition) const;
    void ReleaseOwned();
    void CallWatchdog();

    int32_t m_Mode;
    int32_t m_LargestPacket;
    MemLabelId m_Label;
    bool m_OwnsBuffer;
    Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;

    PublishedPosition m_ReaderPosition;
    PublishedPosition m_WriterPosition;
    SideState m_Reader;
    SideState m_Writer;

    WaitNotice m_ReaderWaitNotice;
    WaitNotice m_WriterWaitNotice;
    ReaderIdleFunc m_ReaderIdle;
    std::atomic<Watchdog> m_Watchdog;
};
