#pragma once

// Reader of archive files: the header, the block table and the directory of
// nodes, then reads of any byte range of the archive's uncompressed space,
// decompressing blocks as needed and keeping decompressed blocks in a small
// cache shared by every reader thread.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Runtime/File/Decompressor.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class MemoryFile;

enum ArchiveFlags : uint32_t
{
    kArchiveCompressionTypeMask = 0x3F,
    kArchiveBlocksAndDirectoryInfoCombined = 0x40,
    kArchiveBlocksInfoAtTheEnd = 0x80,
    kArchiveOldWebPluginCompatibility = 0x100,
};

enum ArchiveBlockFlags : uint16_t
{
    kArchiveBlockCompressionTypeMask = 0x3F,
    kArchiveBlockStreamed = 0x40,
};

enum ArchiveNodeFlags : uint32_t
{
    kArchiveNodeDirectory = 0x1,
    kArchiveNodeSerializedFile = 0x4,
};

struct ArchiveHeader
{
    core::string signature;
    uint32_t version;
    core::string engineVersion;
    core::string engineRevision;
    uint64_t size;
    uint32_t compressedBlocksInfoSize;
    uint32_t uncompressedBlocksInfoSize;
    uint32_t flags;
};

struct ArchiveStorageBlock
{
    uint32_t uncompressedSize;
    uint32_t compressedSize;
    uint16_t flags;
};

struct ArchiveNode
{
    uint64_t offset;
    uint64_t size;
    uint32_t flags;
    core::string path;
};

// One decompressed block, or the current window of a streamed block.
struct ArchiveCachedBlock
{
    ArchiveCachedBlock();

    uint32_t block;        // kNoBlock when none
    uint32_t windowStart;  // offset in the block of the first byte held
    uint32_t windowLength;
    dynamic_array<uint8_t> storage;
    uint8_t* buffer;       // storage, or the caller's buffer for whole-block reads
    std::atomic<int32_t> readers;
    std::atomic<int32_t> lock;
    int32_t stamp;
    void* streamContext;
    uint32_t streamType;
    dynamic_array<uint8_t> input;
    uint32_t inputPosition;
    uint32_t storedRead;

    static constexpr uint32_t kNoBlock = 0xFFFFFFFFu;
};

class ArchiveStorageReader
{
public:
    explicit ArchiveStorageReader(MemLabelId label);
    ~ArchiveStorageReader();

    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

    // The count starts at 1; the last Release destroys and frees the reader.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

    // 0 on success; 1 when the data could not be read, -1 when it is not an
    // archive this reader understands.
    int Open(const FileEntryData& entry, uint64_t baseOffset, bool closeWhenIdle, bool reportErrors);
    int Initialize(uint64_t baseOffset);

    // The archive file is open only while it has users.
    bool AcquireFile(bool reportErrors);
    void ReleaseFile();

    // Reads [position, position + size) of the uncompressed space.
    bool Read(uint64_t position, uint64_t size, void* destination, uint64_t* bytesRead);
    // A block's bytes as the file stores them, undecoded, into `destination`
    // (sized to them only once the file is known to hold them): false when
    // it does not.
    bool ReadStoredBlock(uint32_t block, dynamic_array<uint8_t>& destination);
    // The real file and byte range of a node that lies in stored blocks only.
    bool GetFileLocation(const ArchiveNode& node, core::string& realPath, uint64_t& offset, uint64_t& size);

    // The cache. A returned record has one reader counted for the caller
    // (and, for a streamed block, its lock held); ReleaseCachedBlock undoes it.
    ArchiveCachedBlock* FindCachedBlock(uint32_t block, uint32_t offsetInBlock);
    ArchiveCachedBlock* AcquireCachedBlock(uint32_t block, int& result);
    void ReleaseCachedBlock(ArchiveCachedBlock* record);

    const ArchiveHeader& GetHeader() const { return m_Header; }
    const dynamic_array<ArchiveStorageBlock>& GetBlocks() const { return m_Blocks; }
    // The block info's 16 leading bytes (ArchiveContentHash.h).
    const uint8_t* GetBlocksInfoHash() const { return m_BlocksInfoHash; }
    const dynamic_array<ArchiveNode>& GetNodes() const { return m_Nodes; }
    bool IsDirectoryLoaded() const { return m_DirectoryLoaded; }
    uint64_t GetDataOffset() const { return m_DataOffset; }
    uint64_t GetUncompressedSize() const { return m_UncompressedStarts.empty() ? 0 : m_UncompressedStarts.back(); }
    const FileEntryData& GetFileEntry() const { return m_FileEntry; }

    void SetMountPrefix(const core::string& prefix) { m_MountPrefix = prefix; }
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetArchiveDirectory(const core::string& directory) { m_ArchiveDirectory = directory; }
    const core::string& GetArchiveDirectory() const { return m_ArchiveDirectory; }

    // Records are reused once this many exist; a reader that finds them all
    // in use waits for one to be released.
    static constexpr size_t kMaxCachedBlocks = 2;
    static constexpr uint32_t kStreamStepSize = 0x10000;
    // The LZMA property bytes that open every stream.
    static constexpr uint32_t kStreamPropertyBytes = 5;
    // Block infos of real archives are far smaller; a header claiming more
    // is damaged and is refused before anything is allocated for it.
    static constexpr uint32_t kMaxBlocksInfoSize = 16u << 20;

    // Counts of block decompressions started (whole blocks and streams) and
    // of cached records, for the cache's tests and benchmarks.
    uint64_t GetBlockDecompressionCount() const { return m_Decompressions.load(std::memory_order_relaxed); }
    size_t GetCachedBlockCount();
    bool HasCachedBlock(uint32_t block);

private:
    // Header reading over any accessor (the archive file or a memory file).
    int ReadBundleSignature(FileAccessor& file);
    int ReadBundleHeader(FileAccessor& file);
    int ReadLegacyBundleHeader(FileAccessor& file, uint64_t baseOffset);
    int ReadLegacyWebHeader(FileAccessor& file);
    int ReadBlocksInfo(FileAccessor& file);
    int ReadDirectoryInfo(FileAccessor& file);
    int ReadLegacyDirectory(FileAccessor& file);
    int64_t GetBlocksInfoOffset() const;
    uint64_t GetDataOffsetFromBase() const;
    int ReadBlocksInfoAndDirectory(FileAccessor& file);

    void BuildBlockStarts();
    bool FindBlock(uint64_t position, size_t& block) const;
    IDecompressor* GetDecompressor(uint32_t type);

    bool ReadStored(uint64_t storedPosition, uint64_t size, void* destination);
    bool StoredRangeInFile(uint64_t storedPosition, uint64_t size);
    // How many of the stored bytes [position, position + size) the file holds.
    uint64_t StoredBytesInFile(uint64_t storedPosition, uint64_t size);
    // False, with an error, when the block's uncompressed size is more than
    // its compression can make of that many stored bytes.
    bool BlockExpansionPlausible(uint32_t block, uint64_t storedBytes);
    bool ReadWholeBlock(uint32_t block, void* destination);
    bool ReadPartialBlock(uint32_t block, uint32_t offset, uint32_t count, uint8_t* destination, uint32_t& copied);
    void ResetRecord(ArchiveCachedBlock& record, uint32_t block);
    void EndRecordStreaming(ArchiveCachedBlock& record);
    int DecompressWhole(ArchiveCachedBlock& record);
    int StreamStep(ArchiveCachedBlock& record, uint32_t stepSize);
    void FreeCachedBlocks();
    void CollectLegacyDirectory(uint64_t position, const void* data, uint64_t size);

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
    ArchiveHeader m_Header;
    uint8_t m_BlocksInfoHash[16];
    dynamic_array<ArchiveStorageBlock> m_Blocks;
    dynamic_array<ArchiveNode> m_Nodes;
    dynamic_array<uint64_t> m_UncompressedStarts;
    dynamic_array<uint64_t> m_StoredStarts;
    MemoryFile* m_DirectoryCollector;
    bool m_DirectoryLoaded;
    FileEntryData m_FileEntry;
    FileAccessor m_File;
    // The archive's length, taken once when the file opens: asking the file
    // system for it again before every block read costs a path lookup each.
    uint64_t m_FileSize;
    bool m_CloseWhenIdle;
    uint64_t m_DataOffset;
    int32_t m_FileUseCount;
    Mutex m_FileMutex;
    core::string m_MountPrefix;
    core::string m_ArchiveDirectory;
    bool m_WebSkip;

    dynamic_array<ArchiveCachedBlock*> m_CachedBlocks;
    std::mutex m_CacheMutex;
    std::condition_variable m_CacheChanged;
    std::atomic<int32_t> m_UseStamp;

    std::mutex m_DecompressorMutex;
    IDecompressor* m_Decompressors[kCompressionCount];
    MemLabelId m_BlockLabel;
    std::atomic<uint64_t> m_Decompressions;
};

// Big-endian values and zero-ended strings over an accessor.
bool ReadArchiveU32(FileAccessor& file, uint32_t& value);
bool ReadArchiveU64(FileAccessor& file, uint64_t& value);
bool ReadArchiveString(FileAccessor& file, core::string& value);
