/*
 * Opens an archive file and reads what describes its contents: signature, header, block table and
 * node directory. Open acquires the file, Initialize picks the layout by signature, and
 * BuildBlockStarts turns the block sizes into running offsets. The reading steps follow one
 * another and share their results through m_Header, m_Blocks and m_Nodes. They return 0 on
 * success; another value ends Open, which logs a header message only for -1. Two counts are kept
 * apart: references keep the reader alive, file uses keep the archive file open.
 */
#include "Runtime/File/ArchiveStorageReader.h"

#include <cstring>

#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const char kSignatureFS[] = "VezozFS";
    const char kSignatureWeb[] = "VezozWeb";
    const char kSignatureRaw[] = "VezozRaw";
    const char kSignatureArchive[] = "VezozArchive";

    // The smallest stored size of a table entry, so that a count can be
    // checked against the bytes that remain before the table is sized to it.
    constexpr uint64_t kBlockRecordSize = 10;
    // Offset, size, flags and at least the path's terminating zero: 21 bytes.
    constexpr uint64_t kNodeRecordMinSize = 8 + 8 + 4 + 1;
    constexpr uint64_t kLegacyNodeMinSize = 1 + 4 + 4;
    // One 64-bit end position plus one record of offset, type and streamed word: 24 bytes for each
    // block.
    constexpr uint64_t kLegacyBlockMinSize = 8 + 16;
    constexpr uint64_t kLegacyLevelSize = 8;
    constexpr size_t kStackBufferLimit = 1999;

    uint64_t Remaining(FileAccessor& file)
    {
        uint64_t size = file.Size(), position = file.Tell();
        // A position at or past the end gives 0, where the bare subtraction would wrap to a huge
        // count.
        return size > position ? size - position : 0;
    }

    bool CountFits(FileAccessor& file, uint64_t count, uint64_t recordSize)
    {
        // Divides where multiplying could overflow: with 25 bytes left and records of 10, 25 / 10
        // is 2, so a count of 3 is refused. A count of 0 fits.
        return count <= Remaining(file) / recordSize;
    }

    bool Skip(FileAccessor& file, uint64_t bytes)
    {
        uint8_t scratch[16];
        uint64_t read = 0;
        // Reads the bytes away and fails on a short read. More than 16 bytes is refused, as the
        // scratch buffer holds no more.
        return bytes <= sizeof(scratch) && file.Read(bytes, scratch, &read) && read == bytes;
    }

    // Decides by the file name alone, so the dot in "a.b/level0" does not count. A name with no
    // extension, or with nothing after its dot, passes; "x.png" does not. The comparison is
    // case-sensitive.
    bool IsSerializedFileExtension(const core::string& path)
    {
        const char* p = path.c_str();
        const char* slash = std::strrchr(p, '/');
        const char* name = slash ? slash + 1 : p;
        const char* dot = std::strrchr(name, '.');
        if (!dot)
            return true;
        const char* extension = dot + 1;
        return *extension == 0 || std::strcmp(extension, "assets") == 0 || std::strcmp(extension, "sharedAssets") == 0;
    }
}

// Big-endian: 00 00 01 02 gives 258. The value is left untouched when fewer than four bytes
// arrive.
bool ReadArchiveU32(FileAccessor& file, uint32_t& value)
{
    uint8_t b[4];
    uint64_t read = 0;
    if (!file.Read(4, b, &read) || read != 4)
        return false;
    value = ((uint32_t)b[0] << 24) | ((uint32_t)b[1] << 16) | ((uint32_t)b[2] << 8) | b[3];
    return true;
}

// High half first. The value is only set once both halves have been read.
bool ReadArchiveU64(FileAccessor& file, uint64_t& value)
{
    uint32_t high, low;
    if (!ReadArchiveU32(file, high) || !ReadArchiveU32(file, low))
        return false;
    value = ((uint64_t)high << 32) | low;
    return true;
}

// Reads ahead in chunks of 64 and then seeks back to just behind the terminator, so the next field
// starts in the right place. A string of 70 characters at position 8 ends in the second chunk with
// total 64 and n 6, and the seek goes to 8 + 64 + 6 + 1 = 79. An empty string succeeds; having no
// bytes at all fails.
bool ReadArchiveString(FileAccessor& file, core::string& value)
{
    value.clear();
    const uint64_t start = file.Tell();
    uint64_t total = 0;
    char chunk[64];
    for (;;)
    {
        uint64_t read = 0;
        if (!file.Read(sizeof(chunk), chunk, &read) || read == 0)
            break;
        const void* zero = std::memchr(chunk, 0, (size_t)read);
        if (zero)
        {
            size_t n = (size_t)(static_cast<const char*>(zero) - chunk);
            value.append(chunk, n);
            file.Seek((int64_t)(start + total + n + 1), kFileSeekBegin);
            return true;
        }
        value.append(chunk, (size_t)read);
        total += read;
    }
    // Unterminated text at the end of the data is taken as read.
    if (total == 0)
        return false;
    file.Seek((int64_t)(start + total), kFileSeekBegin);
    return true;
}

// ---------------------------------------------------------------------------

ArchiveCachedBlock::ArchiveCachedBlock()
    : block(kNoBlock), windowStart(0), windowLength(0), storage(kMemFile), buffer(nullptr), readers(0), lock(0),
      stamp(0), streamContext(nullptr), streamType(0), input(kMemFile), inputPosition(0), storedRead(0)
{
}

// The reference count starts at 1 and belongs to the creator. ArchiveFileSystem keeps it as the
// mount's reference.
ArchiveStorageReader::ArchiveStorageReader(MemLabelId label)
    : m_Label(label), m_RefCount(1), m_Blocks(label), m_Nodes(label), m_UncompressedStarts(kMemDynamicArray),
      m_StoredStarts(kMemDynamicArray), m_DirectoryCollector(nullptr), m_DirectoryLoaded(false), m_FileSize(0), m_CloseWhenIdle(false),
      m_DataOffset(0), m_FileUseCount(0), m_MountPrefix(label), m_ArchiveDirectory(kMemTempAlloc), m_WebSkip(false),
      m_CachedBlocks(label), m_UseStamp(0), m_BlockLabel(label), m_Decompressions(0)
{
    m_Header.signature = kSignatureFS;
    m_Header.version = 6;
    m_Header.engineVersion = "5.x.x";
    m_Header.engineRevision = "6.4.24f1";
    m_Header.size = 0;
    m_Header.compressedBlocksInfoSize = 0;
    m_Header.uncompressedBlocksInfoSize = 0;
    m_Header.flags = 0;
    std::memset(m_BlocksInfoHash, 0, sizeof(m_BlocksInfoHash));
    for (IDecompressor*& d : m_Decompressors)
        d = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    DeleteFileObject(m_DirectoryCollector, kMemFile);
    FreeCachedBlocks();
    for (IDecompressor*& d : m_Decompressors)
    {
        DeleteDecompressor(d, m_BlockLabel);
        d = nullptr;
    }
    // Without m_CloseWhenIdle, ReleaseFile does not close the file, so it stays open until here.
    if (m_File.IsOpen())
        m_File.Close();
}

void ArchiveStorageReader::Release()
{
    // Acquire-release ordering lets the thread that drops the last reference see what the others
    // wrote before they dropped theirs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied first, because the member is gone once the destructor has run. Destruction and
        // freeing are separate steps to match NewFileObject, which allocates by label and
        // constructs in place.
        MemLabelId label = m_Label;
        this->~ArchiveStorageReader();
        FreeWithLabel(this, label);
    }
}

bool ArchiveStorageReader::AcquireFile(bool reportErrors)
{
    ScopedMutexLock lock(m_FileMutex);
    // Only the first user opens the file; later ones just count. The count goes up even when
    // opening fails, which keeps it in balance with ArchiveReadFile, whose Close gives its use
    // back in either case.
    if (m_FileUseCount++ != 0)
        return true;
    if (m_File.Open(m_FileEntry, kFileOpenRead))
    {
        m_FileSize = m_File.Size();
        return true;
    }
    if (reportErrors)
        ErrorString(FormatString("Unable to open archive file: %s", m_FileEntry.GetPath()));
    return false;
}

void ArchiveStorageReader::ReleaseFile()
{
    // In this mode the count is not lowered either, so it does not return to 0 and later users
    // find the file still open.
    if (!m_CloseWhenIdle)
        return;
    // The blocks go with the file, under its mutex, so that a reader who
    // acquires the file again cannot meet records being freed.
    ScopedMutexLock lock(m_FileMutex);
    // The first test keeps a surplus release from taking the count below zero.
    if (m_FileUseCount > 0 && --m_FileUseCount == 0)
    {
        m_File.Close();
        FreeCachedBlocks();
    }
}

// On success the use taken here is kept, and the caller gives it back with ReleaseFile when the
// file may close. When Initialize fails it is given back here.
int ArchiveStorageReader::Open(const FileEntryData& entry, uint64_t baseOffset, bool closeWhenIdle, bool reportErrors)
{
    m_FileEntry.Assign(entry);
    m_CloseWhenIdle = closeWhenIdle;
    if (!AcquireFile(reportErrors))
        return -1;
    int result = Initialize(baseOffset);
    if (result != 0)
    {
        if (result == -1 && reportErrors)
            ErrorString(FormatString("Unable to read header from archive file: %s", m_FileEntry.GetPath()));
        ReleaseFile();
        return result;
    }
    // Runs after Initialize, which may still shorten the first block's stored size.
    BuildBlockStarts();
    return 0;
}

// Running sums with one entry more than there are blocks: uncompressed sizes 100 and 50 give 0,
// 100, 150. Block i covers the range from entry i up to entry i + 1, and the last entry is the
// total. No blocks gives a single 0. The arrays are resized uninitialized, so each entry has to be
// written here.
void ArchiveStorageReader::BuildBlockStarts()
{
    m_UncompressedStarts.resize_uninitialized(m_Blocks.size() + 1);
    m_StoredStarts.resize_uninitialized(m_Blocks.size() + 1);
    m_UncompressedStarts[0] = 0;
    m_StoredStarts[0] = 0;
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        m_UncompressedStarts[i + 1] = m_UncompressedStarts[i] + m_Blocks[i].uncompressedSize;
        m_StoredStarts[i + 1] = m_StoredStarts[i] + m_Blocks[i].compressedSize;
    }
}

// ---------------------------------------------------------------------------

int ArchiveStorageReader::ReadBundleSignature(FileAccessor& file)
{
    // Leaves the file just behind the signature's terminator, where the header readers go on.
    if (!ReadArchiveString(file, m_Header.signature))
        return -1;
    const core::string& s = m_Header.signature;
    if (s == kSignatureFS)
        return 0;
    if (s == kSignatureArchive || s == kSignatureRaw)
    {
        // The low seven bits are cleared first and the combined flag is set after that, so it
        // stays set whatever they held.
        m_Header.flags = (m_Header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryInfoCombined;
        return 0;
    }
    if (s == kSignatureWeb)
    {
        // Looks ahead at the version. A 6 means that the FS layout follows, so the signature is
        // replaced and Initialize takes that path. The position is put back because the header
        // readers read the version themselves.
        uint64_t position = file.Tell();
        uint32_t version = 0;
        if (ReadArchiveU32(file, version) && version == 6)
        {
            m_Header.signature = kSignatureFS;
            m_Header.flags |= kArchiveOldWebPluginCompatibility;
        }
        file.Seek((int64_t)position, kFileSeekBegin);
        m_Header.flags &= ~0x7Fu;
        return 0;
    }
    return -1;
}

int ArchiveStorageReader::ReadBundleHeader(FileAccessor& file)
{
    if (m_Header.signature != kSignatureFS)
        return -1;
    if (!ReadArchiveU32(file, m_Header.version))
        return 1;
    // Newer versions are turned away before their fields are read under this layout.
    if (m_Header.version > 6)
        return -1;
    if (!ReadArchiveString(file, m_Header.engineVersion) || !ReadArchiveString(file, m_Header.engineRevision) ||
        !ReadArchiveU64(file, m_Header.size) || !ReadArchiveU32(file, m_Header.compressedBlocksInfoSize) ||
        !ReadArchiveU32(file, m_Header.uncompressedBlocksInfoSize))
        return 1;
    // A table may be as large decoded as it is stored, but not smaller.
    if (m_Header.uncompressedBlocksInfoSize < m_Header.compressedBlocksInfoSize)
        return -1;
    if (!ReadArchiveU32(file, m_Header.flags))
        return 1;
    return 0;
}

int ArchiveStorageReader::ReadLegacyWebHeader(FileAccessor& file)
{
    uint32_t minimumStreamed, headerSize, levelsBeforeStreaming, levelCount;
    if (!ReadArchiveU32(file, m_Header.version) || !ReadArchiveString(file, m_Header.engineVersion) ||
        !ReadArchiveString(file, m_Header.engineRevision))
        return 1;
    // Fields were added by version: from 4 on there are 20 more bytes here, from 2 on a file size
    // after the levels, and from 3 on one more word behind that.
    if (m_Header.version >= 4)
    {
        uint32_t ignored;
        if (!Skip(file, 16) || !ReadArchiveU32(file, ignored))
            return 1;
    }
    if (!ReadArchiveU32(file, minimumStreamed) || !ReadArchiveU32(file, headerSize) ||
        !ReadArchiveU32(file, levelsBeforeStreaming) || !ReadArchiveU32(file, levelCount))
        return 1;
    if (levelCount < levelsBeforeStreaming)
        return -1;
    if (!CountFits(file, levelCount, kLegacyLevelSize))
        return 1;
    // Each pass overwrites the pair, so only the last level's sizes remain: levels (100, 300) and
    // (250, 700) leave 250 stored and 700 uncompressed. With no levels both stay 0.
    uint32_t compressed = 0, uncompressed = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ReadArchiveU32(file, compressed) || !ReadArchiveU32(file, uncompressed))
            return 1;
    m_Header.size = 0;
    if (m_Header.version >= 2)
    {
        uint32_t fileSize;
        if (!ReadArchiveU32(file, fileSize))
            return 1;
        m_Header.size = fileSize;
        if (m_Header.version >= 3)
        {
            uint32_t ignored;
            if (!ReadArchiveU32(file, ignored))
                return 1;
        }
    }
    // Stored as the table size because GetDataOffsetFromBase returns that field for these
    // signatures, which makes headerSize the start of the data.
    m_Header.compressedBlocksInfoSize = headerSize;
    m_Header.uncompressedBlocksInfoSize = headerSize;
    m_Header.flags = 0;
    m_Blocks.clear();
    ArchiveStorageBlock block;
    block.uncompressedSize = uncompressed;
    block.compressedSize = compressed;
    const bool web = m_Header.signature == kSignatureWeb;
    // All the data becomes a single streamed block, with compression type 1 for the web signature
    // and 0 for the raw one.
    block.flags = (uint16_t)(kArchiveBlockStreamed | (web ? 1u : 0u));
    m_Blocks.push_back(block);
    return 0;
}

int ArchiveStorageReader::ReadLegacyDirectory(FileAccessor& file)
{
    uint32_t count;
    if (!ReadArchiveU32(file, count))
        return 1;
    if (!CountFits(file, count, kLegacyNodeMinSize))
        return 1;
    // Filled on the side and swapped in only when complete, so a directory that breaks off leaves
    // m_Nodes as it was.
    dynamic_array<ArchiveNode> nodes(m_Label);
    nodes.resize_initialized(count);
    for (ArchiveNode& node : nodes)
    {
        uint32_t offset, size;
        if (!ReadArchiveString(file, node.path) || !ReadArchiveU32(file, offset) || !ReadArchiveU32(file, size))
            return 1;
        node.offset = offset;
        node.size = size;
        // The old record has no flags, so they are derived from the path.
        node.flags = IsSerializedFileExtension(node.path) ? (uint32_t)kArchiveNodeSerializedFile : 0u;
    }
    m_Nodes.swap(nodes);
    return 0;
}

int ArchiveStorageReader::ReadLegacyBundleHeader(FileAccessor& file, uint64_t baseOffset)
{
    if (m_Header.signature == kSignatureRaw)
    {
        int result = ReadLegacyWebHeader(file);
        if (result != 0)
            return result;
        // In the raw form the directory stands at the start of the data, uncompressed, so it can
        // be read at once.
        if (!file.Seek((int64_t)(baseOffset + GetDataOffsetFromBase()), kFileSeekBegin))
            return 1;
        return ReadLegacyDirectory(file);
    }

    uint64_t headerOffset;
    // The first field says where the real header is; that is where reading goes on.
    if (!ReadArchiveU64(file, headerOffset) || !file.Seek((int64_t)headerOffset, kFileSeekBegin))
        return 1;
    if (!ReadArchiveU32(file, m_Header.version))
        return 1;
    if (m_Header.version != 5)
        return -1;
    uint32_t values[3];
    if (!ReadArchiveString(file, m_Header.engineVersion) || !ReadArchiveString(file, m_Header.engineRevision) ||
        !Skip(file, 16) || !ReadArchiveU32(file, values[0]) || !ReadArchiveU32(file, values[1]) ||
        !ReadArchiveU32(file, values[2]))
        return 1;
    uint32_t dataOffset, nodeCount;
    // The third value counts from the header's start: a header at 1000 and a value of 60 put the
    // directory at 1060.
    if (!file.Seek((int64_t)(headerOffset + values[2]), kFileSeekBegin) || !ReadArchiveU32(file, dataOffset) ||
        !ReadArchiveU32(file, nodeCount))
        return 1;
    if (!CountFits(file, nodeCount, kNodeRecordMinSize))
        return 1;
    m_Nodes.clear();
    m_Nodes.resize_initialized(nodeCount);
    for (ArchiveNode& node : m_Nodes)
        if (!ReadArchiveU64(file, node.offset) || !ReadArchiveU64(file, node.size) || !ReadArchiveU32(file, node.flags) ||
            !ReadArchiveString(file, node.path))
            return 1;

    uint32_t blockCount;
    if (!ReadArchiveU32(file, blockCount))
        return 1;
    m_Blocks.clear();
    if (blockCount != 0)
    {
        if (!CountFits(file, blockCount, kLegacyBlockMinSize))
            return 1;
        // Sizes are not stored but follow from blockCount + 1 positions: 0, 100, 250 give blocks
        // of 100 and 150.
        uint64_t previous;
        if (!ReadArchiveU64(file, previous))
            return 1;
        m_Blocks.resize_initialized(blockCount);
        for (ArchiveStorageBlock& block : m_Blocks)
        {
            uint64_t end;
            if (!ReadArchiveU64(file, end))
                return 1;
            block.uncompressedSize = (uint32_t)(end - previous);
            previous = end;
        }
        uint64_t previousOffset = 0;
        // Again one record more than there are blocks. Offsets 0, 40, 90 give stored sizes 40 and
        // 50; the last record only closes the final block, so its type and streamed words go
        // unused and m_Blocks[blockCount] is not touched.
        for (uint32_t k = 0; k <= blockCount; ++k)
        {
            uint64_t offset;
            uint32_t type, streamed;
            if (!ReadArchiveU64(file, offset) || !ReadArchiveU32(file, type) || !ReadArchiveU32(file, streamed))
                return 1;
            if (k > 0)
                m_Blocks[k - 1].compressedSize = (uint32_t)(offset - previousOffset);
            // Bit 0 of the streamed word moves to bit 6, so a streamed block gets 0x40 on top of
            // its type.
            if (k < blockCount)
                m_Blocks[k].flags = (uint16_t)((type & kArchiveBlockCompressionTypeMask) | ((streamed & 1u) << 6));
            previousOffset = offset;
        }
    }
    // GetDataOffsetFromBase returns this field for the archive signature, so it has to hold the
    // data offset here.
    m_Header.compressedBlocksInfoSize = dataOffset;
    m_Header.uncompressedBlocksInfoSize = dataOffset;
    m_Header.flags = kArchiveBlocksAndDirectoryInfoCombined;
    return 0;
}

int ArchiveStorageReader::ReadBlocksInfo(FileAccessor& file)
{
    uint64_t read = 0;
    uint32_t count;
    // The 16 leading bytes are only stored here, not compared with anything.
    if (!file.Read(16, m_BlocksInfoHash, &read) || read != 16 || !ReadArchiveU32(file, count))
        return 1;
    if (!CountFits(file, count, kBlockRecordSize))
        return 1;
    m_Blocks.clear();
    m_Blocks.resize_initialized(count);
    for (ArchiveStorageBlock& block : m_Blocks)
    {
        uint8_t flags[2];
        if (!ReadArchiveU32(file, block.uncompressedSize) || !ReadArchiveU32(file, block.compressedSize) ||
            !file.Read(2, flags, &read) || read != 2)
            return 1;
        // Big-endian like the other fields: the bytes 00 43 give 0x0043.
        block.flags = (uint16_t)((flags[0] << 8) | flags[1]);
    }
    return 0;
}

int ArchiveStorageReader::ReadDirectoryInfo(FileAccessor& file)
{
    uint32_t count;
    if (!ReadArchiveU32(file, count))
        return 1;
    if (!CountFits(file, count, kNodeRecordMinSize))
        return 1;
    m_Nodes.clear();
    m_Nodes.resize_initialized(count);
    for (ArchiveNode& node : m_Nodes)
        if (!ReadArchiveU64(file, node.offset) || !ReadArchiveU64(file, node.size) || !ReadArchiveU32(file, node.flags) ||
            !ReadArchiveString(file, node.path))
            return 1;
    return 0;
}

int ArchiveStorageReader::ReadBlocksInfoAndDirectory(FileAccessor& file)
{
    if (ReadBlocksInfo(file) != 0)
        return 1;
    if (m_Header.flags & kArchiveBlocksAndDirectoryInfoCombined)
    {
        int result;
        // This signature takes its nodes from ReadLegacyBundleHeader, so a combined table under it
        // is refused.
        if (m_Header.signature == kSignatureArchive)
            return -1;
        if (m_Header.signature == kSignatureRaw || m_Header.signature == kSignatureWeb)
            result = ReadLegacyDirectory(file);
        else
            result = ReadDirectoryInfo(file);
        if (result != 0)
            return result;
    }
    m_DirectoryLoaded = true;
    return 0;
}

// Counts from the archive's base. With the table at the end, a size of 1000 and a stored table of
// 120 give 880. A size of 0 gives no end to count from and returns -1; a table larger than the
// archive also comes out negative, which Initialize refuses.
int64_t ArchiveStorageReader::GetBlocksInfoOffset() const
{
    if (m_Header.flags & kArchiveBlocksInfoAtTheEnd)
    {
        if (m_Header.size == 0)
            return -1;
        return (int64_t)(m_Header.size - m_Header.compressedBlocksInfoSize);
    }
    if (m_Header.signature == kSignatureWeb || m_Header.signature == kSignatureRaw)
        return 9;
    const uint64_t strings = m_Header.engineVersion.size() + m_Header.engineRevision.size();
    if (m_Header.flags & kArchiveOldWebPluginCompatibility)
        return (int64_t)(strings + 36);
    // The 27 bytes are three string terminators, the version, the 64-bit size, the two table sizes
    // and the flags: 3 + 4 + 8 + 8 + 4. "5.x.x", "6.4.24f1" and the seven-letter signature make 5
    // + 8 + 7 + 27 = 47.
    return (int64_t)(strings + m_Header.signature.size() + 27);
}

uint64_t ArchiveStorageReader::GetDataOffsetFromBase() const
{
    const bool atEnd = (m_Header.flags & kArchiveBlocksInfoAtTheEnd) != 0;
    if (m_Header.signature == kSignatureArchive)
        return m_Header.compressedBlocksInfoSize;
    if (m_Header.signature == kSignatureFS)
    {
        const uint64_t strings = m_Header.engineVersion.size() + m_Header.engineRevision.size();
        uint64_t headerLength = (m_Header.flags & kArchiveOldWebPluginCompatibility) ? strings + 36
                                                                                    : strings + m_Header.signature.size() + 27;
        // A table in front pushes the data back by its stored size: a header of 47 and a table of
        // 120 put the data at 167. With the table at the end the data starts at 47.
        return headerLength + (atEnd ? 0 : m_Header.compressedBlocksInfoSize);
    }
    return atEnd ? 0 : m_Header.compressedBlocksInfoSize;
}

int ArchiveStorageReader::Initialize(uint64_t baseOffset)
{
    FileAccessor& file = m_File;
    // The signature comes first, since it decides the layout and may itself be rewritten while it
    // is read.
    if (!file.Seek((int64_t)baseOffset, kFileSeekBegin) || ReadBundleSignature(file) != 0)
        return -1;

    const core::string& signature = m_Header.signature;
    if (signature == kSignatureArchive || signature == kSignatureRaw)
    {
        int result = ReadLegacyBundleHeader(file, baseOffset);
        m_DirectoryLoaded = result == 0;
        if (result != 0)
            return result;
    }
    else if (signature == kSignatureWeb)
    {
        int result = ReadLegacyWebHeader(file);
        // The web form's directory has not been read at this point, so m_Nodes is not filled yet;
        // the block sizes are already known.
        m_DirectoryLoaded = false;
        if (result != 0)
            return result;
    }
    else
    {
        int result = ReadBundleHeader(file);
        if (result != 0)
            return result;
        int64_t blocksInfo = GetBlocksInfoOffset();
        if (blocksInfo < 0 || !file.Seek((int64_t)baseOffset + blocksInfo, kFileSeekBegin))
            return 1;
        const uint32_t type = m_Header.flags & kArchiveCompressionTypeMask;
        // An uncompressed table is parsed straight from the archive file, without buffers.
        if (type == kCompressionNone)
        {
            result = ReadBlocksInfoAndDirectory(file);
            if (result != 0)
                return result;
        }
        else
        {
            // Needed for this one table only, so each way out from here on has to delete it with
            // the same label.
            IDecompressor* decompressor = CreateDecompressor(type, kMemTempAlloc);
            if (!decompressor)
                return -1;
            const size_t compressedSize = m_Header.compressedBlocksInfoSize;
            const size_t uncompressedSize = m_Header.uncompressedBlocksInfoSize;
            // Both sizes are checked before either buffer exists: the stored
            // bytes must be in the file, and the table must be one that they
            // can decode to.
            if (uncompressedSize > kMaxBlocksInfoSize || uncompressedSize > MaxDecompressedSize(type, compressedSize))
            {
                DeleteDecompressor(decompressor, kMemTempAlloc);
                return -1;
            }
            if (compressedSize > Remaining(file))
            {
                DeleteDecompressor(decompressor, kMemTempAlloc);
                return 1;
            }
            // Small tables stay on the stack; the uncompressed buffer goes to
            // the memory file below, which frees it when it adopted it.
            uint8_t compressedStack[kStackBufferLimit];
            uint8_t uncompressedStack[kStackBufferLimit];
            uint8_t* compressed = compressedSize <= kStackBufferLimit ? compressedStack
                : static_cast<uint8_t*>(AllocateWithLabel(compressedSize, kMemTempAlloc));
            bool uncompressedOnHeap = uncompressedSize > kStackBufferLimit;
            uint8_t* uncompressed = uncompressedOnHeap ? static_cast<uint8_t*>(AllocateWithLabel(uncompressedSize, kMemTempAlloc))
                                                       : uncompressedStack;
            uint64_t read = 0;
            // produced goes in as the room in the buffer and is then compared with the announced
            // size: a table that decodes to fewer bytes is refused.
            size_t sourceSize = compressedSize, produced = uncompressedSize;
            if (!file.Read(compressedSize, compressed, &read) || read != compressedSize)
                result = 1;
            else if (!decompressor->DecompressMemory(compressed, sourceSize, uncompressed, produced) || produced != uncompressedSize)
                result = 1;
            if (compressed != compressedStack)
                FreeWithLabel(compressed, kMemTempAlloc);
            DeleteDecompressor(decompressor, kMemTempAlloc);
            if (result == 0)
            {
                FileEntryData entry = CreateMemoryFileEntry(kMemTempAlloc, kFileOpenRead, uncompressed, uncompressedSize, uncompressedOnHeap);
                // The memory file has been told whether the buffer is its to free, so clearing the
                // flag keeps the code below from freeing it again. A true flag there means that
                // reading or decoding failed before the handover.
                uncompressedOnHeap = false;
                FileAccessor table;
                if (!table.Open(entry, kFileOpenRead))
                    result = 1;
                else
                    result = ReadBlocksInfoAndDirectory(table);
                // Closed while the stack buffer it may be reading from still exists.
                table.Close();
            }
            if (uncompressedOnHeap)
                FreeWithLabel(uncompressed, kMemTempAlloc);
            if (result != 0)
                return result;
        }
    }

    // Only now are the header fields that the offset is computed from final.
    m_DataOffset = baseOffset + GetDataOffsetFromBase();
    if (!file.Seek((int64_t)m_DataOffset, kFileSeekBegin))
        return 1;
    // At least 9 stored bytes are required, so that one remains after the 8 are taken off: 250
    // becomes 242. m_WebSkip records that the size was reduced.
    if (signature == kSignatureWeb && !m_Blocks.empty() && m_Blocks[0].compressedSize >= 9)
    {
        m_WebSkip = true;
        m_Blocks[0].compressedSize -= 8;
    }
    return 0;
}
