#pragma once
// A file read block by block through the asynchronous read manager.
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/CacheReaderBase.h"

// A file read in blocks through the asynchronous read manager, with two
// cached blocks so that the next block can be read ahead while the current
// one is in use. Belongs to one thread; the manager's thread only completes
// prefetches and signals the slot semaphores.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(MemLabelId label, const core::string& path, uint64_t blockSize, bool prefetch);
    ~FileCacherRead() override;

    bool DirectRead(void* destination, uint64_t position, uint64_t size) override;
    bool LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t blockIndex) override;
    uint64_t BlockSize() const override { return m_BlockSize; }
    core::string PathName() const override { return m_Path; }
    uint64_t FileLength() const override { return m_FileLength; }

    enum { kSlotCount = 2 };
    // The block a slot holds, -1 when empty.
    int32_t GetSlotBlockIndex(int slot) const { return m_Slots[slot].blockIndex; }

private:
    struct Slot
    {
        uint8_t* buffer;
        int32_t blockIndex;
        int32_t locked;
    };

    int ChooseSlot(int32_t blockIndex, bool& loaded);
    bool RequestBlock(int slot, int32_t blockIndex, bool synchronous);
    void WaitForPending(int slot);
    static void OnPrefetchDone(AsyncReadRequest* request, int32_t status);

    MemLabelId m_Label;
    uint64_t m_BlockSize;
    uint64_t m_FileLength;
    core::string m_Path;
    bool m_Prefetch;
    Slot m_Slots[kSlotCount];
    AsyncReadRequest m_Requests[kSlotCount];
    AsyncReadRequest m_DirectRequest;
    Semaphore m_Semaphores[kSlotCount];
    bool m_Pending[kSlotCount];
};

// Blocks already in memory (cloning reads its written blocks back this way).
// Owns neither the block array nor the blocks.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, uint64_t blockSize);

    bool DirectRead(void* destination, uint64_t position, uint64_t size) override;
    bool LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t) override {}
    uint64_t BlockSize() const override { return m_BlockSize; }
    core::string PathName() const override { return core::string("none"); }
    uint64_t FileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};
