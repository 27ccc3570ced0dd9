#pragma once

// Shared, reference-counted file contents and the IFile over them. The
// memory file system keeps its files in these; the archive reader reads its
// block info and collects legacy directories through them.

#include <atomic>
#include <cstdint>

#include "Runtime/File/IFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryFileData
{
public:
    explicit MemoryFileData(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    virtual ~MemoryFileData() {}

    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

    // Takes the content mutex until UnlockData; the whole content in one
    // piece, null when empty.
    virtual bool LockData(void** data) = 0;
    virtual void UnlockData(void* data) = 0;
    virtual uint64_t Read(uint64_t position, uint64_t size, void* destination) = 0;
    virtual uint64_t Write(uint64_t position, uint64_t size, const void* source) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Length() = 0;
    virtual MemoryFileData* Clone() = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys and frees the object with its label when the last reference goes.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};

// Grows in fixed blocks, each allocated when first written; holes read as zeros.
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemLabelId label, uint32_t blockSize = kDefaultBlockSize);
    ~MultiBlocksMemoryFileData() override;

    static constexpr uint32_t kDefaultBlockSize = 8192;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t length) override;
    uint64_t Length() override;
    MemoryFileData* Clone() override;

private:
    MemLabelId m_BlockLabel;
    uint32_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Length;
    Mutex m_Mutex;
};

// One contiguous buffer; may refer to a buffer it does not own, and then
// never writes past that buffer's capacity.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With a buffer: refers to it (adopt: owns it and frees it with the label).
    // Without one: reserves size bytes.
    SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t size, bool adopt);
    ~SingleBlockMemoryFileData() override;

    bool LockData(void** data) override;
    void UnlockData(void* data) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    void SetLength(uint64_t length) override;
    uint64_t Length() override;
    MemoryFileData* Clone() override;

private:
    MemLabelId m_BufferLabel;
    dynamic_array<uint8_t> m_Data;
    void* m_AdoptedBuffer;
    Mutex m_Mutex;
};

class MemoryFile : public IFile
{
public:
    // Takes a reference to the contents; without any, new multi-block contents.
    MemoryFile(MemLabelId label, MemoryFileData* data, FileOpenMode mode);
    ~MemoryFile() override;

    bool IsOpen() const override { return m_Data != nullptr; }
    bool Close() override;
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead) override;
    bool Read(uint64_t size, void* destination, uint64_t* bytesRead) override;
    bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* bytesWritten) override;
    bool Write(uint64_t size, const void* source, uint64_t* bytesWritten) override;
    bool Seek(int64_t offset, FileSeekOrigin origin) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetLength(uint64_t size) override;
    uint64_t Size() const override;

    MemoryFileData* GetData() const { return m_Data; }

private:
    MemoryFileData* m_Data;
    FileOpenMode m_Mode;
    MemLabelId m_Label;
    uint64_t m_Position;
};

// An entry over one buffer, to be opened with a FileAccessor; the entry owns
// its memory file, which goes when the accessor closes.
FileEntryData CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t size, bool adopt);
