/*
 * Keeps files in memory, either as separate blocks or as one contiguous buffer. A MemoryFile adds
 * an open mode and a position to a reference-counted MemoryFileData, so several files can share
 * the same bytes. The data objects guard their content with a mutex; the position of a MemoryFile
 * has no such guard. CreateMemoryFileEntry ties the pieces together behind an entry that a
 * FileAccessor can open.
 */
#include "Runtime/File/MemoryFile.h"

#include <cstring>

#include "Runtime/File/ArchiveMemory.h"

// The last reference destroys the object. The acquire-release order makes the writes of other
// threads visible before the destructor runs.
void MemoryFileData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied first, because the member may not be read once the destructor has run.
        MemLabelId label = m_Label;
        this->~MemoryFileData();
        FreeWithLabel(this, label);
    }
}

// ---------------------------------------------------------------------------

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint32_t blockSize)
    : MemoryFileData(label), m_BlockLabel(label), m_BlockSize(blockSize ? blockSize : kDefaultBlockSize),
      m_Blocks(label), m_Length(0)
{
    // Room for 64 block pointers, not for the blocks: those are allocated when first written.
    m_Blocks.reserve(64);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
        if (block)
            FreeWithLabel(block, m_BlockLabel);
}

// Gives a contiguous view and keeps the mutex until UnlockData, so each call needs its
// counterpart, even when the data is null.
bool MultiBlocksMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    if (m_Length == 0)
    {
        *data = nullptr;
        return true;
    }
    // Content beyond one block has to be gathered in a temporary copy: 5000 bytes in blocks of
    // 4096 are copied as 4096 and 904. Changes made to such a copy are lost when it is unlocked.
    // Only a file that fits its first block is handed out directly.
    if (m_Length > m_BlockSize || m_Blocks.empty() || !m_Blocks[0])
    {
        void* copy = AllocateWithLabel((size_t)m_Length, m_BlockLabel, 16);
        uint64_t position = 0;
        for (size_t i = 0; position < m_Length; ++i)
        {
            uint64_t n = std::min<uint64_t>(m_BlockSize, m_Length - position);
            if (i < m_Blocks.size() && m_Blocks[i])
                std::memcpy(static_cast<uint8_t*>(copy) + position, m_Blocks[i], (size_t)n);
            else
                std::memset(static_cast<uint8_t*>(copy) + position, 0, (size_t)n);
            position += n;
        }
        *data = copy;
        return true;
    }
    *data = m_Blocks[0];
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    // A pointer other than the first block must be the temporary copy. The comparison holds
    // because the mutex has kept the blocks in place since LockData.
    if (data && (m_Blocks.empty() || data != m_Blocks[0]))
        FreeWithLabel(data, m_BlockLabel);
    m_Mutex.Unlock();
}

// Walks block by block: with blocks of 1000, reading 1000 bytes at 2500 takes 500 from block 2 and
// 500 from block 3. Missing blocks read as zeros, and the read is cut at the file length.
uint64_t MultiBlocksMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (position >= m_Length)
        return 0;
    uint64_t total = std::min(size, m_Length - position);
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < total)
    {
        uint64_t at = position + done;
        size_t index = (size_t)(at / m_BlockSize);
        uint64_t inBlock = at % m_BlockSize;
        uint64_t n = std::min<uint64_t>(m_BlockSize - inBlock, total - done);
        if (index < m_Blocks.size() && m_Blocks[index])
            std::memcpy(out + done, m_Blocks[index] + inBlock, (size_t)n);
        else
            std::memset(out + done, 0, (size_t)n);
        done += n;
    }
    return total;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    if (size == 0)
        return 0;
    // One pointer more than needed when the end falls on a block boundary: with blocks of 1000, an
    // end of 2000 gives three, the last one null. Blocks skipped by a write behind the end stay
    // null as well and cost no memory.
    size_t needed = (size_t)((position + size) / m_BlockSize + 1);
    if (m_Blocks.size() < needed)
        m_Blocks.resize_initialized(needed, nullptr);
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t at = position + done;
        size_t index = (size_t)(at / m_BlockSize);
        uint64_t inBlock = at % m_BlockSize;
        uint64_t n = std::min<uint64_t>(m_BlockSize - inBlock, size - done);
        if (!m_Blocks[index])
        {
            m_Blocks[index] = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, m_BlockLabel, 16));
            // Clears the parts of the new block that this write does not cover, since they can
            // become readable as the file grows.
            std::memset(m_Blocks[index], 0, m_BlockSize);
        }
        std::memcpy(m_Blocks[index] + inBlock, in + done, (size_t)n);
        done += n;
    }
    // Overwriting bytes in the middle must not shorten the file.
    m_Length = std::max(m_Length, position + done);
    return done;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    ScopedMutexLock lock(m_Mutex);
    size_t count = (size_t)(length / m_BlockSize + 1);
    // The blocks are freed before the array shrinks, because their pointers are lost afterwards.
    // Growing only adds null pointers.
    for (size_t i = count; i < m_Blocks.size(); ++i)
        if (m_Blocks[i])
            FreeWithLabel(m_Blocks[i], m_BlockLabel);
    if (count < m_Blocks.size())
        m_Blocks.resize_uninitialized(count);
    else
        m_Blocks.resize_initialized(count, nullptr);
    // Bytes behind the new end must read as zeros if the file grows again.
    uint64_t inLast = length % m_BlockSize;
    // With blocks of 1000, a cut to 2500 gives a count of 3 and clears bytes 500 to 999 of block
    // 2. A cut to 2000 clears the whole of block 2.
    if (length < m_Length && m_Blocks[count - 1])
        std::memset(m_Blocks[count - 1] + inLast, 0, (size_t)(m_BlockSize - inLast));
    m_Length = length;
}

uint64_t MultiBlocksMemoryFileData::Length()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Length;
}

// The copy shares no blocks with the source, and blocks missing in the source stay missing. It
// needs no locking, as no other thread knows it yet.
MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    ScopedMutexLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = NewFileObject<MultiBlocksMemoryFileData>(kMemFile, kMemFile, m_BlockSize);
    copy->m_Blocks.resize_initialized(m_Blocks.size(), nullptr);
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (!m_Blocks[i])
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(AllocateWithLabel(m_BlockSize, kMemFile, 16));
        std::memcpy(copy->m_Blocks[i], m_Blocks[i], m_BlockSize);
    }
    copy->m_Length = m_Length;
    return copy;
}

// ---------------------------------------------------------------------------

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t size, bool adopt)
    : MemoryFileData(label), m_BufferLabel(label), m_Data(label), m_AdoptedBuffer(nullptr)
{
    // A buffer with a size is used in place, with the file already holding that many bytes. If
    // adopted, it is freed with this object's label and so must have been allocated under it;
    // otherwise the caller has to keep it alive.
    if (buffer && size)
    {
        m_Data.assign_external(static_cast<uint8_t*>(buffer), (size_t)size, (size_t)size);
        if (adopt)
            m_AdoptedBuffer = buffer;
    }
    else if (size)
    {
        // Without a buffer the size only reserves memory; the file starts empty.
        m_Data.reserve((size_t)size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    // The array lets go of the external memory before that memory is freed.
    m_Data.clear_dealloc();
    if (m_AdoptedBuffer)
        FreeWithLabel(m_AdoptedBuffer, m_BufferLabel);
}

// Hands out the storage itself, so changes through the pointer take effect in the file. The mutex
// stays locked until UnlockData because a write could move the storage.
bool SingleBlockMemoryFileData::LockData(void** data)
{
    m_Mutex.Lock();
    *data = m_Data.empty() ? nullptr : m_Data.data();
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*) { m_Mutex.Unlock(); }

uint64_t SingleBlockMemoryFileData::Read(uint64_t position, uint64_t size, void* destination)
{
    ScopedMutexLock lock(m_Mutex);
    if (position >= m_Data.size())
        return 0;
    uint64_t n = std::min<uint64_t>(size, m_Data.size() - position);
    std::memcpy(destination, m_Data.data() + position, (size_t)n);
    return n;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t position, uint64_t size, const void* source)
{
    ScopedMutexLock lock(m_Mutex);
    uint64_t end = position + size;
    if (!m_Data.owns_data())
    {
        // A foreign buffer cannot grow: cut the write at its capacity.
        uint64_t capacity = m_Data.capacity();
        if (position >= capacity)
            return 0;
        // With a capacity of 100, writing 20 bytes at 90 ends at 100 and returns 10.
        end = std::min(end, capacity);
        if (end > m_Data.size())
            m_Data.assign_external(m_Data.data(), (size_t)end, (size_t)capacity);
    }
    else if (end > m_Data.size())
    {
        // A write behind the end fills the gap with zeros.
        m_Data.resize_initialized((size_t)end, 0);
    }
    std::memcpy(m_Data.data() + position, source, (size_t)(end - position));
    return end - position;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    ScopedMutexLock lock(m_Mutex);
    // Changes only the length and keeps the capacity, so a foreign buffer cut short can be filled
    // again later.
    if (!m_Data.owns_data() && length <= m_Data.capacity())
        m_Data.assign_external(m_Data.data(), (size_t)length, m_Data.capacity());
    else
        m_Data.resize_initialized((size_t)length, 0);
}

uint64_t SingleBlockMemoryFileData::Length()
{
    ScopedMutexLock lock(m_Mutex);
    return m_Data.size();
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    ScopedMutexLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy = NewFileObject<SingleBlockMemoryFileData>(kMemFile, kMemFile, nullptr, 0, false);
    // The copy owns its bytes, so it can grow even when the source sits in a foreign buffer.
    copy->m_Data.assign(m_Data.begin(), m_Data.end());
    return copy;
}

// ---------------------------------------------------------------------------

MemoryFile::MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Shared data gets a reference of its own and the caller keeps his. A newly created object
    // already carries the reference that Close releases.
    if (m_Data)
        m_Data->AddRef();
    else
        m_Data = NewFileObject<MultiBlocksMemoryFileData>(label, label, MultiBlocksMemoryFileData::kDefaultBlockSize);
}

MemoryFile::~MemoryFile() { Close(); }

// A null m_Data marks the file as closed: later reads, writes and seeks return false, and a second
// Close does nothing.
bool MemoryFile::Close()
{
    if (m_Data)
        m_Data->Release();
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    if (!m_Data || (m_Mode != kFileOpenRead && m_Mode != kFileOpenReadWrite))
        return false;
    uint64_t n = m_Data->Read(position, size, destination);
    if (bytesRead)
        *bytesRead = n;
    if (n > 0)
    {
        // Reading at an explicit position moves the current one too, so a following Read continues
        // behind these bytes.
        m_Position = position + n;
        return true;
    }
    // In a file of 10 bytes, reading at 10 succeeds with 0 bytes, while reading at 11 fails.
    // LocalFileSystemPosix::Read returns false at the end of the file instead.
    return position <= m_Data->Length();
}

bool MemoryFile::Read(uint64_t size, void* destination, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, destination, bytesRead);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    // The data object may take fewer bytes, as a full foreign buffer does, and the result is still
    // true. Callers must compare bytesWritten with the size.
    uint64_t n = m_Data->Write(position, size, source);
    if (bytesWritten)
        *bytesWritten = n;
    m_Position = position + n;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* source, uint64_t* bytesWritten)
{
    return WriteAt(m_Position, size, source, bytesWritten);
}

bool MemoryFile::Seek(int64_t offset, FileSeekOrigin origin)
{
    if (!m_Data)
        return false;
    uint64_t length = m_Data->Length();
    int64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent: target = (int64_t)m_Position + offset; break;
        case kFileSeekEnd: target = (int64_t)length - offset; break;
        default: return false;
    }
    // The end itself is allowed, so that writing can continue there. A refused seek leaves the
    // position unchanged.
    if (target < 0 || (uint64_t)target > length)
        return false;
    m_Position = (uint64_t)target;
    return true;
}

bool MemoryFile::SetLength(uint64_t size)
{
    if (!m_Data || m_Mode == kFileOpenRead)
        return false;
    // The position does not move. After a cut from 100 to 10 it can lie behind the end, where Read
    // fails until a Seek.
    m_Data->SetLength(size);
    return true;
}

uint64_t MemoryFile::Size() const { return m_Data ? m_Data->Length() : 0; }

FileEntryData CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t size, bool adopt)
{
    SingleBlockMemoryFileData* data = NewFileObject<SingleBlockMemoryFileData>(label, label, buffer, size, adopt);
    MemoryFile* file = NewFileObject<MemoryFile>(label, label, data, mode);
    // The file has added its own reference, so giving up the creator's leaves the file as sole
    // owner. Closing the entry then deletes the adapter and the file, which releases the data and
    // an adopted buffer.
    data->Release();
    return CreateIFileEntry(label, file, true);
}
