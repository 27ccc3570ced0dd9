#pragma once

// Block source and sink over a byte array, for writing objects into memory
// and reading them back (copies, clones, tests). Blocks are 256 bytes; the
// path in messages is "MemoryStream".

#include <cstdint>

#include "Runtime/File/CacheReaderBase.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& target) : m_Data(target), m_LockCount(0) {}

    bool CompleteWriting(uint64_t size) override;
    void LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t blockIndex) override;
    uint64_t BlockSize() const override { return kBlockSize; }
    core::string PathName() const override { return "MemoryStream"; }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount;
};

class MemoryCacheReader : public CacheReaderBase
{
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& source) : m_Data(source), m_LockCount(0) {}

    bool DirectRead(void* destination, uint64_t position, uint64_t size) override;
    bool LockBlock(int32_t blockIndex, uint8_t*& begin, uint8_t*& end) override;
    void UnlockBlock(int32_t blockIndex) override;
    uint64_t BlockSize() const override { return kBlockSize; }
    core::string PathName() const override { return "MemoryStream"; }
    // Final, so that the block locks ask the array directly.
    uint64_t FileLength() const final { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }
    int32_t GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int32_t m_LockCount;
};
