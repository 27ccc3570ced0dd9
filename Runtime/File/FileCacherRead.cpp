/*
 * Serves a file in fixed-size blocks, either from disk through two cached slots or from blocks
 * already in memory. In the disk reader, LockBlock finds or loads a slot, hands out its bytes and
 * may start reading the next block into the other slot. A slot's block index, request status and
 * pending flag belong together: the index says which block was asked for, the status whether its
 * bytes arrived, and the flag whether a semaphore signal is still to be consumed. Direct reads
 * bypass the slots.
 */
#include "Runtime/File/FileCacherRead.h"

#include <algorithm>
#include <cstring>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Logging/LogAssert.h"

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, uint64_t blockSize, bool prefetch)
    : m_Label(label), m_BlockSize(blockSize), m_FileLength(0), m_Path(ToAbsoluteFilePath(path)), m_Prefetch(prefetch)
{
    FileEntryData entry(m_Path.c_str());
    // The length is taken once; later bounds checks and block sizes rest on this value even if the
    // file changes.
    m_FileLength = entry.Size();
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Slots[i].buffer = static_cast<uint8_t*>(AllocateWithLabel((size_t)blockSize, label, 16));
        m_Slots[i].blockIndex = -1;
        m_Slots[i].locked = 0;
        m_Pending[i] = false;
        m_Requests[i].size = 0;
    }
}

FileCacherRead::~FileCacherRead()
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        // A prefetch may still be writing into this buffer, so it must finish before the memory is
        // freed.
        WaitForPending(i);
        FreeWithLabel(m_Slots[i].buffer, m_Label);
    }
    if (AsyncReadManager* manager = GetAsyncReadManager())
        manager->CloseCachedFile(m_Path);
}

void FileCacherRead::WaitForPending(int slot)
{
    // Each prefetch signals once. The flag makes sure that signal is waited for once too; a second
    // wait would block with nobody left to signal.
    if (m_Pending[slot])
    {
        m_Semaphores[slot].WaitForSignal();
        m_Pending[slot] = false;
    }
}

void FileCacherRead::OnPrefetchDone(AsyncReadRequest* request, int32_t status)
{
    Semaphore* done = static_cast<Semaphore*>(request->userData);
    // The status is stored before the signal, so a thread woken by the semaphore finds the final
    // result.
    request->status.store(status, std::memory_order_release);
    done->Signal();
}

bool FileCacherRead::RequestBlock(int slot, int32_t blockIndex, bool synchronous)
{
    const uint64_t offset = m_BlockSize * (uint64_t)blockIndex;
    // Refused before the slot is touched, so a request past the end leaves the cached block as it
    // was.
    if (offset >= m_FileLength)
        return false;
    AsyncReadManager* manager = GetAsyncReadManager();
    if (!manager)
        return false;
    // The request and buffer are about to be reused, so an earlier prefetch into this slot has to
    // be finished first.
    WaitForPending(slot);

    AsyncReadRequest& r = m_Requests[slot];
    r.path = m_Path;
    r.buffer = m_Slots[slot].buffer;
    // The last block may be short: with 256-byte blocks and a 1000-byte file, block 3 starts at
    // 768 and gets 232 bytes, while block 4 would start at 1024 and is refused above.
    r.size = std::min(m_BlockSize, m_FileLength - offset);
    r.offset = offset;
    r.priority = 1;
    r.userData = &m_Semaphores[slot];
    r.callback = synchronous ? nullptr : &FileCacherRead::OnPrefetchDone;
    r.cancelled = 0;
    m_Pending[slot] = !synchronous;
    // The index is set before the bytes arrive, so it alone does not prove that the buffer is
    // filled; LockBlock checks the status too.
    m_Slots[slot].blockIndex = blockIndex;
    if (synchronous)
    {
        manager->ReadSync(&r);
        return r.status.load(std::memory_order_acquire) == kAsyncReadDone;
    }
    manager->Request(&r);
    return true;
}

// Returns the slot that already has or awaits the block, else reads the block synchronously into a
// slot. Slot 1 is taken if its request is not in progress, then slot 0; if both are busy, slot 0
// is waited for.
int FileCacherRead::ChooseSlot(int32_t blockIndex, bool& loaded)
{
    loaded = true;
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].blockIndex == blockIndex)
            return i;
    }
    int candidate = 0;
    if (m_Requests[1].status.load(std::memory_order_acquire) != kAsyncReadInProgress)
        candidate = 1;
    else if (m_Requests[0].status.load(std::memory_order_acquire) != kAsyncReadInProgress)
        candidate = 0;
    WaitForPending(candidate);
    loaded = RequestBlock(candidate, blockIndex, true);
    return candidate;
}

bool FileCacherRead::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    bool loaded;
    int slot = ChooseSlot(blockIndex, loaded);
    // A block this slot prefetched may still be on its way.
    WaitForPending(slot);

    Slot& s = m_Slots[slot];
    begin = s.buffer;
    // A failed read ahead gets one synchronous try before the block counts as unreadable.
    if (loaded && s.blockIndex == blockIndex &&
        m_Requests[slot].status.load(std::memory_order_acquire) == kAsyncReadFailed)
        loaded = RequestBlock(slot, blockIndex, true);
    if (m_BlockSize * (uint64_t)blockIndex >= m_FileLength)
    {
        // At or past the end of the file there is nothing to read: an empty block.
        end = begin;
        return true;
    }
    if (!loaded || s.blockIndex != blockIndex ||
        m_Requests[slot].status.load(std::memory_order_acquire) != kAsyncReadDone)
    {
        // The read failed: the buffer holds no bytes of this block. Empty the
        // slot so that nobody takes its old contents for this block.
        s.blockIndex = -1;
        s.locked = 0;
        end = begin;
        return false;
    }

    s.locked = 1;
    // The request's size, not the block size, sets the end, so a short last block exposes no stale
    // bytes.
    end = s.buffer + m_Requests[slot].size;

    if (m_Prefetch)
    {
        // Reading in order alternates the slots: with block 4 in slot 1, block 5 is fetched into
        // slot 0, and locking 5 then fetches 6 over block 4 in slot 1.
        int other = slot == 0 ? 1 : 0;
        if (m_Requests[other].status.load(std::memory_order_acquire) != kAsyncReadInProgress &&
            m_Slots[other].blockIndex != blockIndex + 1)
            RequestBlock(other, blockIndex + 1, false);
    }
    return true;
}

void FileCacherRead::UnlockBlock(int32_t blockIndex)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        if (m_Slots[i].blockIndex == blockIndex && m_Slots[i].locked)
        {
            // Only the flag is cleared; the bytes stay cached, so locking the block again soon
            // needs no new read.
            m_Slots[i].locked = 0;
            return;
        }
    }
}

bool FileCacherRead::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // Testing the position first keeps the subtraction from wrapping below zero.
    if (position > m_FileLength || m_FileLength - position < size)
        ErrorString("m_FileSize - position < size");
    AsyncReadManager* manager = GetAsyncReadManager();
    if (!manager)
        return false;
    m_DirectRequest.path = m_Path;
    m_DirectRequest.buffer = destination;
    m_DirectRequest.size = size;
    m_DirectRequest.offset = position;
    m_DirectRequest.callback = nullptr;
    m_DirectRequest.priority = 0;
    manager->ReadSync(&m_DirectRequest);
    return m_DirectRequest.status.load(std::memory_order_acquire) == kAsyncReadDone;
}

// The length counts bytes, not blocks; every block but the last must hold blockSize bytes, and
// blockSize must not be 0 because DirectRead divides by it.
MemoryCacherReadBlocks::MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, uint64_t blockSize)
    : m_Blocks(blocks), m_Length((uint64_t)(int64_t)length), m_BlockSize(blockSize)
{
}

bool MemoryCacherReadBlocks::LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end)
{
    static uint8_t s_Empty[1];
    const uint64_t start = (uint64_t)blockIndex * m_BlockSize;
    if (blockIndex < 0 || start >= m_Length)
    {
        // No such block: an empty one rather than a read past the block array.
        begin = end = s_Empty;
        return true;
    }
    begin = m_Blocks[blockIndex];
    end = begin + std::min<uint64_t>(m_BlockSize, m_Length - start);
    return true;
}

bool MemoryCacherReadBlocks::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // Without this exit, position 0 and size 0 would make the last-block computation below wrap.
    if (size == 0)
        return true;
    if (position + size > m_Length)
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int32_t first = (int32_t)(position / m_BlockSize);
    // With 4-byte blocks, position 6 and size 7, the blocks run from 1 to 3 with a first offset of
    // 2, and the copies are 2, 4 and 1 bytes.
    const int32_t last = (int32_t)((position + size - 1) / m_BlockSize);
    uint64_t offset = position % m_BlockSize;
    for (int32_t i = first; i <= last; ++i)
    {
        uint8_t* begin;
        uint8_t* end;
        LockBlock(i, begin, end);
        size_t n = (size_t)std::min<uint64_t>(size, (uint64_t)(end - begin) - offset);
        std::memcpy(out, begin + offset, n);
        UnlockBlock(i);
        out += n;
        size -= n;
        offset = 0;
    }
    return true;
}
