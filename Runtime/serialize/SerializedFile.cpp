/*
 * Loads a serialized file's header and metadata, then fills objects from its data on request. The
 * initialize calls set up the reader; ReadHeader checks the sizes and hands the metadata to
 * ParseMetadata, which fills the type, object, script and external lists. RemapStoredClassIDs then
 * redirects objects whose class has a new id. ReadObject depends on those lists: it finds an entry
 * by path id and reads directly when layouts agree, or through the stored type tree otherwise. The
 * fault observer and the class id remap table are shared by all files.
 */
#include "Runtime/serialize/SerializedFile.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TransferFlags.h"
#include "Runtime/File/CachedReader.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/File/ResourceImage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/DenseHashMap.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "Runtime/serialize/SerializedFileTypeTrees.h"
#include "Runtime/serialize/ScriptHostHooks.h"

namespace
{
    // Atomic because it may be replaced while another thread is loading a file.
    std::atomic<SerializedFileFaultObserver> s_FaultObserver{nullptr};

    // Both texts are lent for the duration of the call only; an observer that keeps them must copy
    // them. Nothing happens when no observer is set.
    void ReportFault(const core::string& path, const core::string& fault)
    {
        if (SerializedFileFaultObserver observer = s_FaultObserver.load(std::memory_order_acquire))
            observer(path.c_str(), fault.c_str());
    }
}

SerializedFileFaultObserver SetSerializedFileFaultObserver(SerializedFileFaultObserver observer)
{
    // Returns the previous observer so that a caller can put it back; null turns reporting off. A
    // report already under way on another thread may still call the previous one after this
    // returns.
    return s_FaultObserver.exchange(observer, std::memory_order_acq_rel);
}

namespace
{
inline uint32_t SwapU32(uint32_t v) { return __builtin_bswap32(v); }

// Header words are big-endian whatever the file's byte order flag says. Built from single bytes,
// so it needs neither alignment nor knowledge of the host: 00 00 01 02 gives 258.
uint32_t ReadBigEndianU32(const uint8_t* p)
{
    return ((uint32_t)p[0] << 24) | ((uint32_t)p[1] << 16) | ((uint32_t)p[2] << 8) | (uint32_t)p[3];
}

// One bounds-checked cursor over the metadata block. Every read checks the
// bytes left first; the first violation marks the cursor failed and every
// later read yields zeros, so the parser can test once per record.
class MetadataCursor
{
public:
    // Keeps pointers into the caller's buffer without copying it, so the buffer must outlive the
    // cursor.
    MetadataCursor(const uint8_t* begin, const uint8_t* end, bool swap)
        : m_Begin(begin), m_Cursor(begin), m_End(end), m_Swap(swap), m_Failed(false) {}

    // A zero result can be a stored zero or a failed read, so callers have to test Failed() before
    // they rely on it.
    template<class T>
    T Read()
    {
        T value{};
        // m_Cursor does not pass m_End, so the difference is not negative and the cast to size_t
        // cannot wrap.
        if (m_Failed || (size_t)(m_End - m_Cursor) < sizeof(T))
        {
            m_Failed = true;
            return value;
        }
        // Copied rather than dereferenced, because fields following a text or a single byte may
        // lie at an unaligned address.
        std::memcpy(&value, m_Cursor, sizeof(T));
        m_Cursor += sizeof(T);
        if (m_Swap && sizeof(T) > 1)
            value = SwapValue(value);
        return value;
    }
    // A zero-terminated text inside the block.
    bool ReadText(core::string* out)
    {
        // An empty rest (possibly over a null buffer) holds no terminator.
        if (m_Failed || m_Cursor == m_End)
        {
            m_Failed = true;
            return false;
        }
        // The search is limited to the bytes left, so a text without a terminator fails instead of
        // running past the block.
        const void* terminator = std::memchr(m_Cursor, 0, (size_t)(m_End - m_Cursor));
        if (!terminator)
        {
            m_Failed = true;
            return false;
        }
        const uint8_t* stop = static_cast<const uint8_t*>(terminator);
        // A null out steps over a text that the caller does not need.
        if (out)
            out->assign(reinterpret_cast<const char*>(m_Cursor), (size_t)(stop - m_Cursor));
        // Continues behind the terminator; an empty text thus takes one byte.
        m_Cursor = stop + 1;
        return true;
    }
    // All or nothing: when count exceeds the bytes left, the cursor stays in place and is marked
    // failed.
    void Skip(size_t count)
    {
        if (m_Failed || (size_t)(m_End - m_Cursor) < count)
            m_Failed = true;
        else
            m_Cursor += count;
    }
    // Moves to the next multiple of four, counted from the start of the block and not from the
    // memory address. Offset 13 skips 3 bytes to 16; offset 16 skips none.
    void Align()
    {
        const size_t offset = (size_t)(m_Cursor - m_Begin);
        Skip(((offset + 3) & ~(size_t)3) - offset);
    }
    bool Failed() const { return m_Failed; }
    void Fail() { m_Failed = true; }
    bool AtEnd() const { return m_Cursor == m_End; }
    // Returned by reference so that the type tree reader can move the cursor on past the tree.
    // Code that moves it this way bypasses the checks above and must keep it between begin and
    // end.
    const uint8_t*& Position() { return m_Cursor; }
    const uint8_t* End() const { return m_End; }
    bool Swap() const { return m_Swap; }

private:
    // Goes through an unsigned integer of the same size, so signed types are reversed bit for bit.
    // Sizes other than 2, 4 and 8 come back unchanged.
    template<class T>
    static T SwapValue(T value)
    {
        if constexpr (sizeof(T) == 2)
        {
            uint16_t v;
            std::memcpy(&v, &value, 2);
            v = __builtin_bswap16(v);
            std::memcpy(&value, &v, 2);
        }
        else if constexpr (sizeof(T) == 4)
        {
            uint32_t v;
            std::memcpy(&v, &value, 4);
            v = __builtin_bswap32(v);
            std::memcpy(&value, &v, 4);
        }
        else if constexpr (sizeof(T) == 8)
        {
            uint64_t v;
            std::memcpy(&v, &value, 8);
            v = __builtin_bswap64(v);
            std::memcpy(&value, &v, 8);
        }
        return value;
    }

    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    bool m_Swap;
    bool m_Failed;
};

// Yields null for -1 and when there is no registry, so a StoredTypeRecord may have no type. An id
// that the registry lookup does not find is passed on to the creating call.
const RuntimeTypeRecord* TypeForPersistentID(int32_t classID)
{
    if (classID == -1 || !HasTypeRegistry())
        return nullptr;
    if (const RuntimeTypeRecord* registered = FindByPersistentTypeID(classID))
        return registered;
    return GetOrCreateByPersistentTypeID(classID);
}

// Null until BuildClassIDRemapTable runs. Lookups take no lock, so the table must not be rebuilt
// or cleared while files are loading.
IntKeyHashMap<int32_t>* g_ClassIDRemap = nullptr;

const char* kScriptExtractionFailure = "Script extraction failure";

// Byte offset of the top-level "m_Script" field, -1 when it cannot be found.
int32_t FindScriptPPtrInTypeTree(const TypeTree& tree)
{
    int32_t offset = 0;
    // Adds up the sizes of the fields stored before "m_Script". The name is tested first, so the
    // size of "m_Script" itself does not matter.
    for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        if (std::strcmp(child.Name(), "m_Script") == 0)
            return offset;
        const TypeTreeNode& node = child.GetNode();
        // A negative size marks a field without a fixed length, after which no constant offset
        // exists.
        if (node.m_ByteSize < 0)
            return -1;
        offset += node.m_ByteSize;
        // Padding follows the field that carries the flag: a 12-byte field and then a flagged
        // 1-byte field end at 13, which becomes 16.
        if (node.m_MetaFlag & kFieldMetaAlignBytes)
            offset = (offset + 3) & ~3;
    }
    return -1;
}

bool IsAllZero(const uint32_t (&hash)[4]) { return (hash[0] | hash[1] | hash[2] | hash[3]) == 0; }

// The version text of a file without type trees must be this build's.
bool EngineVersionMatches(const core::string& text)
{
    // With a newline in the text, the part behind it alone decides and must be exactly "2";
    // without one, the whole text has to equal the build's version.
    const char* newline = std::strchr(text.c_str(), '\n');
    if (newline)
        return std::strcmp(newline + 1, "2") == 0;
    return std::strcmp(text.c_str(), kSerializedFileEngineVersion) == 0;
}

core::string FormatByteSizeText(uint64_t bytes)
{
    // The loop divides by 1024 and stops at the last unit, so the index stays within the array.
    // 500 gives "500 B", 1536 gives "1.5 KB" and 4294967295 rounds to "4.0 GB".
    const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = (double)bytes;
    int unit = 0;
    while (value >= 1024.0 && unit < 4)
    {
        value /= 1024.0;
        ++unit;
    }
    if (unit == 0)
        return FormatString("%llu %s", (unsigned long long)bytes, units[0]);
    return FormatString("%.1f %s", value, units[unit]);
}
} // namespace

// Stores 0 for equal layouts and 1 for different ones. A missing tree on either side counts as
// different. ReadObject takes 0 as leave to read the bytes directly, so a wrong 0 would misread
// every object of the entry.
void StoredTypeRecord::CompareWithRuntimeTree(const TypeTree* generated)
{
    layoutCheckResult = (typeTree && generated && TypeTreeNodesEqual(typeTree->Root(), generated->Root())) ? 0 : 1;
}

// The creator holds the first reference, so one Release without further references destroys the
// file.
SerializedFile::SerializedFile(MemLabelId label)
    : m_Label(label), m_StartOffset(0), m_AvailableLength(0), m_FormatVersion(0), m_Types(label), m_Objects(label),
      m_ScriptReferences(label), m_Externals(label),
      m_Endianess(0), m_ReadFlags(0), m_FileOptions(0), m_HasTypeTrees(false), m_TargetPlatform(-2),
      m_Reader(nullptr), m_ResourceImages{nullptr, nullptr, nullptr}, m_ReferenceCount(1)
{
}

SerializedFile* CreateSerializedFile(MemLabelId label)
{
    // Has to use the same label as Release, which frees the memory with kMemSerialization; the
    // label argument is for what the file allocates itself.
    void* memory = AllocateWithLabel(sizeof(SerializedFile), kMemSerialization, alignof(SerializedFile));
    return new (memory) SerializedFile(label);
}

SerializedFile::~SerializedFile() { Destroy(); }

// Frees what the file owns and nulls each pointer, so a second call, such as the one from the
// destructor, finds nothing left to free.
void SerializedFile::Destroy()
{
    if (m_Reader)
    {
        // Objects placed in labelled memory need an explicit destructor call and then a free with
        // the label they were allocated with. For the reader that is m_Label, so a reader handed
        // in from outside must have been allocated with it too.
        m_Reader->~CacheReaderBase();
        FreeWithLabel(m_Reader, m_Label);
        m_Reader = nullptr;
    }
    // The images passed at initialization belong to this file from then on and are expected to
    // come from kMemFile.
    for (ResourceImage*& image : m_ResourceImages)
    {
        if (image)
        {
            image->~ResourceImage();
            FreeWithLabel(image, kMemFile);
            image = nullptr;
        }
    }
    // Each record owns its own tree. Two records sharing one pointer would free it twice here,
    // which is why FindOrAddStoredType copies trees.
    for (StoredTypeRecord& type : m_Types)
    {
        if (type.typeTree)
        {
            type.typeTree->~TypeTree();
            FreeWithLabel(type.typeTree, kMemTypeTree);
            type.typeTree = nullptr;
        }
    }
    m_Types.clear_dealloc();
    m_Objects.clear_dealloc();
    m_ScriptReferences.clear_dealloc();
    m_Externals.clear_dealloc();
}

// The thread that takes the count from 1 to 0 destroys the file. The acquire-release order makes
// the other threads' earlier writes visible to it. A caller must not touch the file after its own
// Release.
void SerializedFile::Release()
{
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        this->~SerializedFile();
        FreeWithLabel(this, kMemSerialization);
    }
}

core::string SerializedFile::GetPathName() const { return m_Reader ? m_Reader->PathName() : core::string(); }

// The file owns the new reader and will destroy it; the returned one passes to the caller, who has
// to free it with the label it was allocated with. Either may be null.
CacheReaderBase* SerializedFile::ExchangeBlockReader(CacheReaderBase* reader)
{
    CacheReaderBase* old = m_Reader;
    m_Reader = reader;
    return old;
}

int SerializedFile::InitializeRead(const core::string& path, ResourceImage* const* resourceImages, uint64_t blockSize,
                                   uint32_t /*readerOptions*/, uint32_t fileOptions, uint32_t startOffset,
                                   int64_t length)
{
    void* memory = AllocateWithLabel(sizeof(FileCacherRead), m_Label, alignof(FileCacherRead));
    m_Reader = new (memory) FileCacherRead(m_Label, path, blockSize, false);
    return InitializeReadCommon(resourceImages, fileOptions, startOffset, length);
}

// Takes ownership of source, also when loading fails: it stays in m_Reader until Destroy or an
// exchange.
int SerializedFile::InitializeReadFromSource(CacheReaderBase* source, ResourceImage* const* resourceImages,
                                             uint32_t fileOptions, uint32_t startOffset, int64_t length)
{
    m_Reader = source;
    return InitializeReadCommon(resourceImages, fileOptions, startOffset, length);
}

// Shared tail of both initialize calls; m_Reader must be set before it. A failure is reported
// twice, as an error message for the log and as a short fault text for the observer.
int SerializedFile::InitializeReadCommon(ResourceImage* const* resourceImages, uint32_t fileOptions,
                                         uint32_t startOffset, int64_t length)
{
    m_StartOffset = startOffset;
    m_LoadFault.clear();
    const uint64_t fileLength = m_Reader->FileLength();
    int result;
    // Offsets and sizes in the file are 32-bit, so a length of 0xFFFFFFFF or more is refused
    // before the header is read.
    if (fileLength >= 0xFFFFFFFFull)
        result = kSerializedFileLoadTooLarge;
    else
    {
        // A negative length means the whole file. The limit counts from the start of the file and
        // not from startOffset: with startOffset 100 and length 500, bytes 100 to 499 are usable.
        m_AvailableLength = length < 0 ? fileLength : std::min<uint64_t>((uint64_t)length, fileLength);
        if (resourceImages)
        {
            // The pointers are taken over, not the array. The third slot is not filled here and
            // stays null.
            m_ResourceImages[0] = resourceImages[0];
            m_ResourceImages[1] = resourceImages[1];
        }
        m_FileOptions = fileOptions;
        m_ReadFlags = fileOptions | kSerializedFileReadFlag;
        result = ReadHeader();
    }
    if (result == kSerializedFileLoadTooLarge)
        m_LoadFault = "is larger than a serialized file can be (4 GB)";
    if (result != kSerializedFileLoadSuccess)
    {
        ReportLoadError(m_Reader->PathName(), fileLength, result);
        // Refuse normally supplies the text; the general wording covers a failure that left none.
        ReportFault(m_Reader->PathName(), m_LoadFault.empty() ? core::string("cannot be read") : m_LoadFault);
    }
    return result;
}

// Records the fault text and hands the result back, so that a check can do both in its return
// statement.
int SerializedFile::Refuse(int result, const core::string& fault)
{
    m_LoadFault = fault;
    return result;
}

// Results without a case here write nothing to the log.
void SerializedFile::ReportLoadError(const core::string& path, uint64_t fileLength, int result)
{
    switch (result)
    {
        case kSerializedFileLoadInvalid:
            ErrorString(FormatString("Unknown error occurred while loading '%s'.", path.c_str()));
            break;
        case kSerializedFileLoadNewerFormat:
            ErrorString(FormatString("Failed to load '%s' because it was serialized with a newer version of Vezoz. "
                                     "(Has a higher SerializedFile version)",
                                     path.c_str()));
            break;
        case kSerializedFileLoadTooLarge:
            ErrorString(FormatString(
                "Serialized file size of %s (%llu bytes) exceeds maximum. File name: '%s'.  Serialized files over %s "
                "(%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset "
                "bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum "
                "texture sizes.",
                FormatByteSizeText(fileLength).c_str(), (unsigned long long)fileLength, path.c_str(),
                FormatByteSizeText(4294967295ull).c_str(), 4294967295ull));
            break;
        default:
            break;
    }
}

int SerializedFile::ReadHeader()
{
    // Widened to 64 bits before adding, so a start offset near 4 GB cannot wrap and pass the
    // check. The subtraction in the message uses the smaller value to avoid going below zero.
    if (m_AvailableLength < (uint64_t)m_StartOffset + kSerializedFileHeaderSize)
        return Refuse(kSerializedFileLoadInvalid, FormatString("is cut short: %llu bytes, less than a serialized file's header",
                                                                (unsigned long long)(m_AvailableLength - std::min<uint64_t>(m_AvailableLength, m_StartOffset))));
    uint8_t raw[kSerializedFileHeaderSize];
    if (!m_Reader->DirectRead(raw, m_StartOffset, kSerializedFileHeaderSize))
        return Refuse(kSerializedFileLoadInvalid, "cannot be read: its header does not read");
    SerializedFileHeader header;
    header.metadataSize = ReadBigEndianU32(raw);
    header.fileSize = ReadBigEndianU32(raw + 4);
    header.version = ReadBigEndianU32(raw + 8);
    header.dataOffset = ReadBigEndianU32(raw + 12);
    header.endianess = raw[16];

    // The version decides how everything below is laid out, so it is checked before other fields
    // are used.
    if (header.metadataSize == 0xFFFFFFFFu || header.version < kSerializedFileMinimumVersion)
        return Refuse(kSerializedFileLoadInvalid, FormatString("has a damaged header: format version %u is none this player reads", header.version));
    if (header.version > kSerializedFileCurrentVersion)
        return Refuse(kSerializedFileLoadNewerFormat,
                      FormatString("has a damaged or newer header: format version %u, this player reads up to %u", header.version,
                                   (unsigned)kSerializedFileCurrentVersion));

    // The two header layouts differ in where the metadata lies. Both branches fill these values,
    // and the code after them no longer cares which one applied.
    uint64_t metadataStart;
    uint32_t metadataLength;
    uint64_t dataEndLimit;
    uint32_t dataOffset;
    uint8_t endianess;
    // From version 9 the metadata directly follows the header and object data starts at
    // dataOffset.
    if (header.version >= 9)
    {
        if ((uint64_t)m_StartOffset + header.fileSize > m_AvailableLength)
            return Refuse(kSerializedFileLoadInvalid, FormatString("is cut short or its header's sizes are damaged: the header gives %u bytes, the file holds %llu",
                                                                    header.fileSize, (unsigned long long)(m_AvailableLength - m_StartOffset)));
        if (header.dataOffset > header.fileSize || header.fileSize == 0 || header.fileSize == 0xFFFFFFFFu)
            return Refuse(kSerializedFileLoadInvalid, FormatString("has damaged sizes in its header: data at %u of %u bytes", header.dataOffset, header.fileSize));
        // The metadata must lie inside the file, behind the header.
        if ((uint64_t)kSerializedFileHeaderSize + header.metadataSize > header.fileSize)
            return Refuse(kSerializedFileLoadInvalid,
                          FormatString("has damaged sizes in its header: type tables of %u bytes in a file of %u", header.metadataSize, header.fileSize));
        metadataStart = (uint64_t)m_StartOffset + kSerializedFileHeaderSize;
        metadataLength = header.metadataSize;
        // Measured from the start of the serialized file, as the object ranges are, and so without
        // m_StartOffset.
        dataEndLimit = header.fileSize;
        dataOffset = header.dataOffset;
        endianess = header.endianess;
    }
    else
    {
        // Before version 9 the metadata lies at the end and its first byte is the byte order. The
        // size must be at least 1 for that byte, or the subtraction below would wrap.
        if (header.metadataSize == 0 || header.metadataSize > header.fileSize ||
            (uint64_t)m_StartOffset + header.fileSize > m_AvailableLength)
            return Refuse(kSerializedFileLoadInvalid, FormatString("is cut short or its header's sizes are damaged: the header gives %u bytes with type tables of %u, the file holds %llu",
                                                                    header.fileSize, header.metadataSize, (unsigned long long)(m_AvailableLength - m_StartOffset)));
        // Example with m_StartOffset 0, file size 1000 and metadata size 200: the byte order is at
        // 800, the metadata covers 801 to 999 (199 bytes), and object data has to end by 800.
        const uint64_t endianPosition = (uint64_t)m_StartOffset + header.fileSize - header.metadataSize;
        if (!m_Reader->DirectRead(&endianess, endianPosition, 1))
            return Refuse(kSerializedFileLoadInvalid, "cannot be read: its type tables do not read");
        metadataStart = endianPosition + 1;
        metadataLength = header.metadataSize - 1;
        dataEndLimit = (uint64_t)header.fileSize - header.metadataSize;
        dataOffset = 0;
    }
    if (endianess > 1)
        return Refuse(kSerializedFileLoadInvalid, FormatString("has a damaged header: byte order %u", (unsigned)endianess));
    // Stored before parsing. The header words did not depend on this flag; the metadata does.
    m_Endianess = endianess;
    m_FormatVersion = header.version;

    // Holds the metadata just for this call. The length was checked against the file size above,
    // so a damaged header cannot ask for more than the file has.
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(metadataLength);
    if (metadataLength > 0 && !m_Reader->DirectRead(metadata.data(), metadataStart, metadataLength))
        return Refuse(kSerializedFileLoadInvalid, "cannot be read: its type tables do not read");
    if (!ReadSerializedFileMetadata(*this, header.version, dataOffset, metadata.data(), metadataLength,
                                    dataEndLimit, endianess != 0))
        return Refuse(kSerializedFileLoadInvalid, "has damaged type tables");
    // Has to wait until parsing is complete, because it looks up scripts and externals, which come
    // last in the metadata.
    RemapStoredClassIDs();
    return kSerializedFileLoadSuccess;
}

// Entry point for parsing metadata that is already in memory. For versions up to 10 the file still
// needs its reader, because script references are then fetched from the object data.
bool ReadSerializedFileMetadata(SerializedFile& file, uint32_t version, uint32_t dataOffset, const uint8_t* metadata,
                                uint32_t length, uint64_t dataEndLimit, bool swapBytes)
{
    return file.ParseMetadata(version, dataOffset, metadata, length, dataEndLimit, swapBytes);
}

// Reads the sections in their stored order: version text, platform, types, objects, scripts,
// externals. Fields come and go with the format version, and one wrong condition shifts everything
// behind it. Lists are appended to, not cleared, so the file should be fresh. On false they may be
// partly filled, and Destroy still frees them.
bool SerializedFile::ParseMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t length,
                                   uint64_t dataEndLimit, bool swapBytes)
{
    MetadataCursor cursor(metadata, metadata + length, swapBytes);

    if (version >= 7 && !cursor.ReadText(&m_EngineVersion))
        return false;
    if (version >= 8)
    {
        m_TargetPlatform = cursor.Read<int32_t>();
        if (cursor.Failed())
            return false;
        if (m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            ErrorString(FormatString(
                "The file can not be loaded because it was created for another build target that is not compatible "
                "with this platform.\nPlease make sure to build AssetBundles using the build target platform that "
                "it is used by.\nFile's Build target is: %d\n",
                m_TargetPlatform));
            return false;
        }
    }
    // Files before version 13 have no such flag and always carry their trees.
    m_HasTypeTrees = version >= 13 ? cursor.Read<uint8_t>() != 0 : true;

    const int32_t typeCount = cursor.Read<int32_t>();
    if (cursor.Failed())
        return false;
    // Up to version 15 at least one type is required, because an object whose type field matches
    // no entry starts from entry 0.
    if (typeCount < 0 || (version <= 15 && typeCount <= 0))
    {
        ErrorString("Unable to load type information from this file.");
        return false;
    }
    // Every stored record takes at least four bytes: refuse counts the block cannot hold.
    if ((uint64_t)typeCount * 4 > length)
        return false;

    // Up to version 15 objects name their type by raw class id.
    dynamic_array<int32_t> rawClassIDs(kMemTempAlloc);
    m_Types.reserve((size_t)typeCount);
    for (int32_t i = 0; i < typeCount; ++i)
    {
        StoredTypeRecord record;
        int32_t classID = cursor.Read<int32_t>();
        // The raw value is kept before negative ids are folded into -1, since objects refer to it.
        // Entries stored as -2 and -3 both become -1 in the record but remain distinct here.
        rawClassIDs.push_back(classID);
        if (version <= 15 && classID < 0)
            classID = -1;
        if (version >= 16)
            record.stripped = cursor.Read<uint8_t>() != 0;
        // From version 17 the script index belongs to the type entry. Versions 11 to 16 store it
        // with each object, and older files leave it to be found in the object's data.
        if (version >= 17)
            record.scriptReferenceIndex = cursor.Read<int16_t>();
        bool hasScriptHash = false;
        if (version >= 13)
        {
            // The script hash is stored for some entries only. Reading it for another entry, or
            // leaving it out for one of these, would put the type hash and everything after it 16
            // bytes out of step.
            if (classID == -1 || classID == kMonoBehaviourClassID || record.scriptReferenceIndex >= 0)
            {
                hasScriptHash = true;
                for (uint32_t& word : record.scriptHash)
                    word = cursor.Read<uint32_t>();
            }
            for (uint32_t& word : record.typeHash)
                word = cursor.Read<uint32_t>();
        }
        if (cursor.Failed())
            return false;
        record.type = TypeForPersistentID(classID);
        // A result of 1 is set in advance, so ReadObject skips the comparison and uses the stored
        // tree if there is one.
        if (version >= 13 && classID == kAlwaysTypeTreeClassID && !hasScriptHash)
            record.layoutCheckResult = 1;
        if (m_HasTypeTrees)
        {
            void* memory = AllocateWithLabel(sizeof(TypeTree), kMemTypeTree, alignof(TypeTree));
            record.typeTree = new (memory) TypeTree(kMemTypeTree);
            // The record goes into the list before its tree is read. If reading fails, Destroy
            // then finds the tree there and frees it; the local record would lose the pointer.
            m_Types.push_back(record);
            if (!ReadTypeTree(*record.typeTree, cursor.Position(), cursor.End(), (int)version, swapBytes))
                return false;
        }
        else
            m_Types.push_back(record);
    }

    // These versions hold four bytes here that are not used, but must be stepped over to reach the
    // object count.
    if (version >= 7 && version <= 13)
        cursor.Skip(4);

    const int32_t objectCount = cursor.Read<int32_t>();
    // Apart from its path id each entry has three 32-bit words, so the block cannot hold more than
    // length / 12. This bounds the reserve below.
    if (cursor.Failed() || objectCount < 0 || (uint64_t)objectCount * 12 > length)
        return false;
    m_Objects.reserve((size_t)objectCount);
    // Entries already referred to by an object (files before version 17).
    dynamic_array<uint8_t> typeUsed(kMemTempAlloc);
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t pathID;
        if (version >= 14)
        {
            // From version 14 the 64-bit path id starts at a multiple of four within the metadata;
            // older files store 32 bits without padding.
            cursor.Align();
            pathID = cursor.Read<int64_t>();
        }
        else
            pathID = cursor.Read<int32_t>();
        uint32_t byteStart = cursor.Read<uint32_t>();
        const uint32_t byteSize = cursor.Read<uint32_t>();
        const uint32_t typeField = cursor.Read<uint32_t>();
        // Up to version 15 an object carries its class id apart from the type field, which names
        // the type entry by its raw id.
        int32_t objectClassID = -1;
        if (version <= 15)
            objectClassID = cursor.Read<int16_t>();
        if (version <= 10)
            cursor.Skip(2);
        int16_t scriptIndex = -1;
        if (version >= 11 && version <= 16)
            scriptIndex = cursor.Read<int16_t>();
        bool stripped = false;
        if (version == 15 || version == 16)
            stripped = cursor.Read<uint8_t>() != 0;
        if (cursor.Failed())
            return false;

        // The lookup is a binary search: path ids must ascend.
        if (!m_Objects.empty() && pathID <= m_Objects.back().pathID)
            return false;

        // Becomes an index into m_Types in either case: stored directly from version 16, looked up
        // by raw class id before that.
        int32_t typeIndex;
        if (version >= 16)
        {
            if (typeField >= m_Types.size())
                return false;
            typeIndex = (int32_t)typeField;
        }
        else
        {
            typeIndex = 0;
            // Searched from the back, so the last of several entries with the same raw id wins.
            for (size_t t = rawClassIDs.size(); t-- > 0;)
            {
                if (rawClassIDs[t] == (int32_t)typeField)
                {
                    typeIndex = (int32_t)t;
                    break;
                }
            }
            StoredTypeRecord& entry = m_Types[typeIndex];
            // An entry without a class takes it from the first object that refers to it. The
            // layout check is turned off, which leaves the result undecided and makes ReadObject
            // use the stored tree.
            if (entry.GetClassID() == -1)
            {
                entry.type = TypeForPersistentID(objectClassID);
                entry.layoutCheckAllowed = false;
            }
            else if (entry.GetClassID() != objectClassID)
            {
                // The object's class differs from its entry's, so it needs a record of its own
                // class. The call may grow m_Types and move its elements, so the reference entry
                // must not be used after it.
                typeIndex = FindOrAddStoredType(TypeForPersistentID(objectClassID), stripped, scriptIndex, typeIndex);
                m_Types[typeIndex].layoutCheckAllowed = false;
            }
        }

        // Files up to version 10 list no script references. The reference is read from the object
        // itself, at the offset that the type tree gives, and collected in m_ScriptReferences.
        if (version <= 10 && m_Types[typeIndex].GetClassID() == kMonoBehaviourClassID)
        {
            const TypeTree* tree = m_Types[typeIndex].typeTree;
            const int32_t offset = tree ? FindScriptPPtrInTypeTree(*tree) : -1;
            uint32_t pair[2];
            if (offset < 0 || !m_Reader->DirectRead(pair, (uint64_t)m_StartOffset + dataOffset + byteStart + offset, 8))
            {
                ErrorString(kScriptExtractionFailure);
                return false;
            }
            // The two words come straight from the file and not through the cursor, so they are
            // swapped by hand.
            if (swapBytes)
            {
                pair[0] = SwapU32(pair[0]);
                pair[1] = SwapU32(pair[1]);
            }
            // The identifier is 32 bits wide here and is sign-extended, so a negative one stays
            // negative in the 64-bit field.
            const ScriptReferenceEntry reference = {(int32_t)pair[0], (int64_t)(int32_t)pair[1]};
            size_t found = m_ScriptReferences.size();
            for (size_t r = 0; r < m_ScriptReferences.size(); ++r)
            {
                if (m_ScriptReferences[r].fileIndex == reference.fileIndex &&
                    m_ScriptReferences[r].localIdentifier == reference.localIdentifier)
                {
                    found = r;
                    break;
                }
            }
            if (found == m_ScriptReferences.size())
            {
                // The index is kept in an int16_t, so 0x7FFF is the highest usable one; beyond it
                // the number would turn negative and read as no script.
                if (found > 0x7FFF)
                    return false;
                m_ScriptReferences.push_back(reference);
            }
            scriptIndex = (int16_t)found;
        }

        if (version <= 16)
        {
            // The first object of an entry decides its stripped flag and script.
            if (typeUsed.size() < m_Types.size())
                typeUsed.resize_initialized(m_Types.size(), 0);
            // Fetched anew, because the steps above may have added a record and moved the list.
            StoredTypeRecord& entry = m_Types[typeIndex];
            if (!typeUsed[typeIndex])
            {
                typeUsed[typeIndex] = 1;
                entry.stripped = stripped;
                entry.scriptReferenceIndex = scriptIndex;
            }
            if (entry.stripped != stripped)
            {
                ErrorString(FormatString("Invalid serialized file. File: \"%s\"", GetPathName().c_str()));
                return false;
            }
            // One entry stands for one script, so objects of the same class with different scripts
            // are split. If the first object has script 0 and the next has script 1, the first
            // keeps the entry and the next gets a record for script 1.
            if (entry.scriptReferenceIndex != scriptIndex)
            {
                typeIndex = FindOrAddStoredType(entry.type, stripped, scriptIndex, typeIndex);
                // The call may have added a record, so the marks must grow before they are indexed
                // with the new typeIndex.
                if (typeUsed.size() < m_Types.size())
                    typeUsed.resize_initialized(m_Types.size(), 0);
                // Marked as used, so that a later object cannot change the flag and script that
                // were just chosen for it.
                typeUsed[typeIndex] = 1;
            }
        }

        // Turns the start from relative to the data section into relative to the serialized file:
        // dataOffset 4096 and byteStart 64 give 4160. The sum is made in 64 bits, so an overflow
        // is caught instead of wrapping into a valid range.
        const uint64_t start = (uint64_t)byteStart + dataOffset;
        if (start > 0xFFFFFFFFull || start + byteSize > 0xFFFFFFFFull || start + byteSize > dataEndLimit)
            return false;
        byteStart = (uint32_t)start;
        m_Objects.push_back(ObjectTableEntry{pathID, byteStart, byteSize, (uint32_t)typeIndex});
    }

    if (version >= 11)
    {
        const int32_t scriptCount = cursor.Read<int32_t>();
        // An entry takes at least 8 bytes, a 32-bit file index and a 32-bit identifier, so a
        // larger count cannot be true.
        if (cursor.Failed() || scriptCount < 0 || (uint64_t)scriptCount * 8 > length)
            return false;
        for (int32_t i = 0; i < scriptCount; ++i)
        {
            ScriptReferenceEntry entry;
            entry.fileIndex = cursor.Read<int32_t>();
            // The identifier follows the path id's change in version 14: 64 bits at a multiple of
            // four, and 32 bits before that.
            if (version >= 14)
            {
                cursor.Align();
                entry.localIdentifier = cursor.Read<int64_t>();
            }
            else
                entry.localIdentifier = cursor.Read<int32_t>();
            if (cursor.Failed())
                return false;
            m_ScriptReferences.push_back(entry);
        }
    }
    // Script indices of the type list name entries of the list just read.
    for (const StoredTypeRecord& type : m_Types)
        if (type.scriptReferenceIndex >= 0 && (size_t)type.scriptReferenceIndex >= m_ScriptReferences.size())
            return false;

    const int32_t externalCount = cursor.Read<int32_t>();
    // Each entry holds at least the terminator of its path, one byte, which gives the bound for
    // the count.
    if (cursor.Failed() || externalCount < 0 || (uint64_t)externalCount > length)
        return false;
    for (int32_t i = 0; i < externalCount; ++i)
    {
        ExternalFileReference external;
        // From version 6 a further text precedes the guid; it is stepped over and not kept.
        if (version >= 6 && !cursor.ReadText(nullptr))
            return false;
        if (version >= 5)
        {
            for (uint32_t& word : external.guid)
                word = cursor.Read<uint32_t>();
            external.type = cursor.Read<int32_t>();
        }
        if (!cursor.ReadText(&external.pathName))
            return false;
        m_Externals.push_back(external);
    }
    // A closing text from version 5 on, read only to move past it.
    if (version >= 5 && !cursor.ReadText(nullptr))
        return false;
    // The metadata has to be used up exactly. Bytes left over mean that the sections were read out
    // of step, even if no single read failed.
    if (cursor.Failed() || !cursor.AtEnd())
        return false;

    // Without type trees, objects are read directly in this build's layout, so the file must come
    // from a matching version. Files without objects and files opened as built-in resources are
    // exempt.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_FileOptions & kSerializedFileBuiltinResources) == 0 &&
        !EngineVersionMatches(m_EngineVersion))
    {
        ErrorString(FormatString("Invalid serialized file version. File: \"%s\". Expected version: 6.4.24f1. "
                                 "Actual version: %s.",
                                 GetPathName().c_str(), m_EngineVersion.c_str()));
        return false;
    }
    return true;
}

// Finds a record with the same class, stripped flag and script index, or appends one. The source
// entry, if its index is not negative, supplies the type hash and tree for a new record. Appending
// can move m_Types, so references into it do not survive the call, while indices do.
int32_t SerializedFile::FindOrAddStoredType(const RuntimeTypeRecord* type, bool stripped, int16_t scriptIndex,
                                            int32_t sourceIndex)
{
    const int32_t classID = type ? type->persistentTypeID : -1;
    for (size_t i = 0; i < m_Types.size(); ++i)
    {
        const StoredTypeRecord& entry = m_Types[i];
        if (entry.GetClassID() != classID || entry.stripped != stripped || entry.scriptReferenceIndex != scriptIndex)
            continue;
        if (sourceIndex >= 0 && m_Types[sourceIndex].GetClassID() != classID)
            continue;
        return (int32_t)i;
    }
    StoredTypeRecord record;
    record.type = type;
    record.stripped = stripped;
    record.scriptReferenceIndex = scriptIndex;
    if (sourceIndex >= 0 && !IsAllZero(m_Types[sourceIndex].typeHash))
    {
        const StoredTypeRecord& source = m_Types[sourceIndex];
        std::memcpy(record.typeHash, source.typeHash, sizeof(record.typeHash));
        if (source.typeTree)
        {
            void* memory = AllocateWithLabel(sizeof(TypeTree), kMemTypeTree, alignof(TypeTree));
            // A copy and not a shared pointer, because Destroy deletes the tree of each record.
            record.typeTree = new (memory) TypeTree(*source.typeTree);
        }
    }
    m_Types.push_back(record);
    // The index of the record just appended: with 5 records afterwards it is 4.
    return (int32_t)m_Types.size() - 1;
}

// Moves objects to a record of their current class, either because a class id has been replaced or
// because a script reference names a built-in class. It changes the objects' type indices and
// leaves the original entries in place.
void SerializedFile::RemapStoredClassIDs()
{
    for (ObjectTableEntry& object : m_Objects)
    {
        const StoredTypeRecord& entry = m_Types[object.typeIndex];
        int32_t newClassID = -1;
        // Objects without a type and script hosts are judged by the script that they refer to; the
        // remap table is consulted for the others.
        if (!entry.type || TypeHostsManagedObject(entry.type))
        {
            if (entry.scriptReferenceIndex >= 0 && (size_t)entry.scriptReferenceIndex < m_ScriptReferences.size())
            {
                const ScriptReferenceEntry& reference = m_ScriptReferences[entry.scriptReferenceIndex];
                // File indices count from 1: index 1 is m_Externals[0]. Values below 1 name no
                // external file and are left alone.
                if (reference.fileIndex >= 1 && (size_t)reference.fileIndex <= m_Externals.size())
                    newClassID = BuiltinScriptClassIDFor(m_Externals[reference.fileIndex - 1], reference.localIdentifier);
            }
        }
        else
        {
            const int32_t remapped = RemappedClassIDFor(entry.GetClassID());
            if (remapped != entry.GetClassID())
                newClassID = remapped;
        }
        if (newClassID != -1)
        {
            const bool stripped = entry.stripped;
            // The new record has no script index, as its class now replaces the script. The
            // reference entry may be stale once this call returns.
            object.typeIndex = (uint32_t)FindOrAddStoredType(TypeForPersistentID(newClassID), stripped, -1,
                                                             (int32_t)object.typeIndex);
        }
    }
}

// Binary search over the path ids, which ParseMetadata accepted only in strictly ascending order.
// Returns null for an unknown id; the pointer stays valid as long as m_Objects is not changed.
const ObjectTableEntry* SerializedFile::FindObject(int64_t pathID) const
{
    const ObjectTableEntry* begin = m_Objects.begin();
    const ObjectTableEntry* end = m_Objects.end();
    const ObjectTableEntry* found = std::lower_bound(
        begin, end, pathID, [](const ObjectTableEntry& e, int64_t id) { return e.pathID < id; });
    return (found != end && found->pathID == pathID) ? found : nullptr;
}

// Null either for an index outside the list or for a record without a known type.
const RuntimeTypeRecord* SerializedFile::GetEngineTypeForObject(const ObjectTableEntry& entry) const
{
    return entry.typeIndex < m_Types.size() ? m_Types[entry.typeIndex].type : nullptr;
}

// Fills an existing object from its stored bytes. Both outputs are optional and are reset first,
// so they hold null and false when the path id is unknown; the object is then left untouched.
void SerializedFile::ReadObject(int64_t pathID, int mode, bool persistent, Object& object,
                                const TypeTree** outTypeTree, bool* outReadThroughTypeTree)
{
    if (outReadThroughTypeTree)
        *outReadThroughTypeTree = false;
    if (outTypeTree)
        *outTypeTree = nullptr;
    const ObjectTableEntry* entry = FindObject(pathID);
    if (!entry)
        return;
    StoredTypeRecord& type = m_Types[entry->typeIndex];

    uint32_t flags = m_ReadFlags | (IsBigEndian() ? kReadWriteFromSerializedFile | kStoredByteOrderSwapped
                                                   : (uint32_t)kReadWriteFromSerializedFile);
    if (mode == 1)
        flags |= kReadingForLoad;
    object.SetIsPersistent(persistent);

    // The layout check runs once per entry; the result is cached in it.
    if (m_HasTypeTrees && type.layoutCheckAllowed && type.layoutCheckResult == -1)
    {
        // Builds the tree of the layout that this build would write for the object and compares it
        // with the stored one. The generated tree is temporary; the verdict in the record is all
        // that remains, so later objects of the entry skip this work.
        TypeTree generated(kMemTempAlloc);
        const RuntimeTypeRecord* record = object.GetTypeRecord();
        TypeTreeBuildVisitor builder(generated, m_ReadFlags | kBuildingTreeForComparison, &object, record ? (uint32_t)record->size : 0);
        builder.BeginTransfer("Base", record ? record->className : "Object", &object, 0);
        object.TransferTypeTreeBuild(builder);
        builder.EndTransfer();
        type.CompareWithRuntimeTree(&generated);
    }

    const uint64_t position = (uint64_t)m_StartOffset + entry->byteStart;
    // The stored tree is used unless the layouts were found equal, which includes entries whose
    // check was never allowed. Big-endian data takes this path even with an equal layout.
    if (type.typeTree && (type.layoutCheckResult != 0 || IsBigEndian()))
    {
        // The stored layout may lack fields that the class has now and the read would not fill
        // them, so the object is reset first.
        object.Reset();
        TypeTreeReadVisitor visitor;
        visitor.Begin(m_Reader, type.typeTree->Root(), position, entry->byteSize, flags, object.GetMemoryLabel());
        const RuntimeTypeRecord* record = object.GetTypeRecord();
        visitor.BeginTransfer("Base", record ? record->className : "Object", nullptr, kAcceptAnyType);
        object.TransferTypeTreeRead(visitor);
        visitor.EndTransfer();
        const uint64_t consumed = visitor.StoredLayoutSize();
        visitor.End();
        // Only reading past the object's size is reported here, whereas the direct path below
        // reports any difference.
        if (consumed > entry->byteSize)
            ReportObjectSizeMismatch(type.type, entry->byteSize, consumed, &object);
        if (outReadThroughTypeTree)
            *outReadThroughTypeTree = true;
    }
    else if (!type.typeTree && IsBigEndian())
    {
        // Without a stored layout big-endian data cannot be read.
    }
    else
    {
        BinaryReadVisitor visitor(flags, object.GetMemoryLabel());
        visitor.Begin(m_Reader, position, entry->byteSize);
        // Hands over the resource images, so that the reader has them at hand while the object is
        // transferred.
        for (int i = 0; i < 3; ++i)
            visitor.GetCachedReader().m_ResourceImageSet[i] = m_ResourceImages[i];
        object.TransferBinaryRead(visitor);
        // Has to be taken before End(), while the reader's position still belongs to this object.
        const uint64_t consumed = visitor.GetCachedReader().GetPosition() - position;
        visitor.End();
        // A direct read must use exactly the stored size. Too few bytes is as much a sign of a
        // differing layout as too many, so both go to the log and to the observer.
        if (consumed != entry->byteSize)
        {
            ReportObjectSizeMismatch(type.type, entry->byteSize, consumed, &object);
            ReportFault(m_Reader->PathName(),
                        FormatString("has a damaged object of class '%s' (read %lld bytes of its %u)",
                                     type.type && type.type->className ? type.type->className : "unknown", (long long)consumed,
                                     entry->byteSize));
        }
    }
    // The tree still belongs to the file and lives no longer than it does; null when the entry has
    // none.
    if (outTypeTree)
        *outTypeTree = type.typeTree;
    if (m_FileOptions & kSerializedFileBuiltinResources)
        object.SetHideFlags(0x3F);
}

// Chooses the wording by what is known of the type: a script host, no type at all, a class with a
// factory, or a bare type id. The object may be null; instance id 0 is then reported.
void ReportObjectSizeMismatch(const RuntimeTypeRecord* type, uint32_t expectedSize, uint64_t readSize, Object* object)
{
    const int32_t instanceID = object ? object->GetInstanceID() : 0;
    if (type && TypeHostsManagedObject(type))
    {
        core::string script("script unknown or not yet loaded");
        const char* (*className)(const Object&) = GetScriptHostHooks().getHostedScriptClassName;
        // The script's name needs an object, an installed hook and a name from that hook. If one
        // is missing, the general wording above stays.
        if (const char* name = (object && className) ? className(*object) : nullptr)
            script = FormatString("probably %s?", name);
        ErrorStringWithInstanceID(FormatString("A scripted object (%s) has a different serialization layout when "
                                               "loading. (Read %d bytes but expected %d bytes)\nDid you #ifdef "
                                               "VEZOZ_EDITOR a section of your serialized properties in any of your "
                                               "scripts?",
                                               script.c_str(), (int)readSize, (int)expectedSize),
                                  instanceID);
    }
    else if (!type)
        ErrorStringWithInstanceID(FormatString("Mismatched serialization in an unknown class. (Read %d bytes but "
                                               "expected %d bytes)",
                                               (int)readSize, (int)expectedSize),
                                  instanceID);
    else if (type->factory)
        ErrorStringWithInstanceID(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but "
                                               "expected %d bytes)",
                                               type->className, (int)readSize, (int)expectedSize),
                                  instanceID);
    else
        ErrorStringWithInstanceID(FormatString("Mismatched serialization in the unknown class with type id '%d'. (Read "
                                               "%d bytes but expected %d bytes)",
                                               type->persistentTypeID, (int)readSize, (int)expectedSize),
                                  instanceID);
}

// Maps former class ids to the current ones, as declared by attributes on the registered types. It
// replaces an earlier table, and without a registry it leaves an empty one, so that lookups return
// ids unchanged.
void BuildClassIDRemapTable()
{
    ClearClassIDRemapTable();
    void* memory = AllocateWithLabel(sizeof(IntKeyHashMap<int32_t>), kMemSerialization, alignof(IntKeyHashMap<int32_t>));
    g_ClassIDRemap = new (memory) IntKeyHashMap<int32_t>(kMemSerialization);
    if (!HasTypeRegistry())
        return;
    const TypeRegistry& registry = GetTypeRegistry();
    for (uint32_t i = 0; i < registry.GetRuntimeTypeCount(); ++i)
    {
        const RuntimeTypeRecord* type = registry.GetTypeByRuntimeIndex(i);
        if (!type)
            continue;
        // The first number is the count and the ids follow it: {2, 10, 11} on a type with id 50
        // maps 10 and 11 to 50. If two types claim the same former id, the one visited later wins.
        if (const int32_t* ids = static_cast<const int32_t*>(FindRuntimeTypeAttributeValue(*type, FormerClassIDsAttributeKind())))
            for (int32_t n = 0; n < ids[0]; ++n)
                (*g_ClassIDRemap)[ids[1 + n]] = type->persistentTypeID;
        if (const int32_t* id = static_cast<const int32_t*>(FindRuntimeTypeAttributeValue(*type, FormerClassIDAttributeKind())))
            (*g_ClassIDRemap)[*id] = type->persistentTypeID;
    }
}

// May be called when no table exists. The pointer is nulled at the end, so lookups return ids
// unchanged afterwards and a new table can be built.
void ClearClassIDRemapTable()
{
    if (!g_ClassIDRemap)
        return;
    g_ClassIDRemap->~IntKeyHashMap<int32_t>();
    FreeWithLabel(g_ClassIDRemap, kMemSerialization);
    g_ClassIDRemap = nullptr;
}

// Looks up a single step and does not follow chains: with 5 mapped to 7 and 7 to 9, id 5 gives 7.
// Negative ids all become -1, and an id without an entry is returned as it is.
int32_t RemappedClassIDFor(int32_t classID)
{
    if (classID < 0)
        return -1;
    if (g_ClassIDRemap)
    {
        auto found = g_ClassIDRemap->find(classID);
        if (found != g_ClassIDRemap->end())
            return found->second;
    }
    return classID;
}

// Returns the class id that replaces a script from the built-in resource file, or -1 when the
// reference names something else. The identifier must match first; the file is then recognised by
// its path or, failing that, by its guid together with type 0.
int32_t BuiltinScriptClassIDFor(const ExternalFileReference& external, int64_t localIdentifier)
{
    if (localIdentifier != 12000)
        return -1;
    // Compared exactly, so a path with other letter case does not match here and has to pass the
    // guid test.
    if (std::strcmp(external.pathName.c_str(), "library/vezoz default resources") == 0)
        return 218;
    if (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 && external.guid[3] == 0 &&
        external.type == 0)
        return 218;
    return -1;
}
