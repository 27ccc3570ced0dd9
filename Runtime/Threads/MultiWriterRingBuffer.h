#pragma once
// A ring buffer of records written by many threads.
#include <atomic>
#include <cstdint>

// Ring buffer of variable-length records written by any number of threads. A
// record is a 32-bit length followed by its bytes and takes (length + 7) rounded
// down to a multiple of 4 bytes; records may wrap around the buffer end. Records
// become readable in the order they were reserved.
class MultiWriterRingBuffer
{
public:
    typedef int32_t Record;

    // size: a power of two.
    explicit MultiWriterRingBuffer(int32_t size);
    ~MultiWriterRingBuffer();

    MultiWriterRingBuffer(const MultiWriterRingBuffer&) = delete;
    MultiWriterRingBuffer& operator=(const MultiWriterRingBuffer&) = delete;

    // Room for a record of length bytes, or null when it does not fit.
    Record* Reserve(int32_t length);
    // Copies length bytes into the record's data starting at offset.
    void Write(Record* record, const void* data, int32_t offset, int32_t length);
    // Writes the data (when given) and publishes the record after every record
    // reserved before it.
    void Commit(Record* record, const void* data, int32_t offset, int32_t length);

    // Reading side, for one reader: copies the oldest committed record into out
    // (at most capacity bytes), gives its length and frees its room. False when
    // nothing is committed.
    bool ReadNext(void* out, int32_t capacity, int32_t& length);

    static int32_t RecordSize(int32_t length) { return (length + 7) & ~3; }

    int32_t GetSize() const { return m_Size; }
    int32_t GetReadOffset() const { return m_ReadOffset.load(std::memory_order_acquire); }
    int32_t GetCommitOffset() const { return m_CommitOffset.load(std::memory_order_acquire); }
    int32_t GetReserveOffset() const { return m_ReserveOffset.load(std::memory_order_acquire); }

private:
    void CopyIn(int32_t at, const void* data, int32_t length);
    void CopyOut(int32_t at, void* out, int32_t length) const;

    uint8_t* m_Buffer;
    uint8_t* m_BufferEnd;
    int32_t m_Size;
    std::atomic<int32_t> m_ReadOffset;
    std::atomic<int32_t> m_CommitOffset;
    std::atomic<int32_t> m_ReserveOffset;
};
