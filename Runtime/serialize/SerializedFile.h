#pragma once

// A serialized file as the player reads it: a big-endian header, a metadata
// block (stored types, the object table, script references and external
// files) and the object data. Header and metadata are parsed once when the
// file is opened; objects are read later, one at a time, on request.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/File/CacheReaderBase.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class TypeTree;
class ResourceImage;
class Object;

// Format versions this player reads.
inline constexpr uint32_t kSerializedFileMinimumVersion = 2;
inline constexpr uint32_t kSerializedFileCurrentVersion = 17;
inline constexpr uint32_t kSerializedFileHeaderSize = 20;
// The only build target whose files load here.
inline constexpr int32_t kSerializedFileTargetPlatform = 9;
inline constexpr const char* kSerializedFileEngineVersion = "6.4.24f1";
// File option: a built-in resource file (no version check, hidden objects).
inline constexpr uint32_t kSerializedFileBuiltinResources = 0x1000000u;
// Class id whose objects are always read through their stored type tree.
inline constexpr int32_t kAlwaysTypeTreeClassID = 2089858483;
inline constexpr int32_t kMonoBehaviourClassID = 114;

// Results of SerializedFile::InitializeRead.
enum SerializedFileLoadResult : int32_t
{
    kSerializedFileLoadSuccess = 0,
    kSerializedFileLoadInvalid = -1,
    kSerializedFileLoadNewerFormat = 1,
    kSerializedFileLoadTooLarge = 2,
};

struct SerializedFileHeader
{
    uint32_t metadataSize;
    uint32_t fileSize;
    uint32_t version;
    uint32_t dataOffset;
    uint8_t endianess;
    uint8_t reserved[3];
};

struct StoredTypeRecord
{
    const RuntimeTypeRecord* type = nullptr;
    uint32_t scriptHash[4] = {0, 0, 0, 0};
    uint32_t typeHash[4] = {0, 0, 0, 0};
    bool stripped = false;
    bool layoutCheckAllowed = true;
    int16_t scriptReferenceIndex = -1;
    TypeTree* typeTree = nullptr;
    // -1 not yet checked, 0 the stored layout equals the build's, 1 differs.
    int32_t layoutCheckResult = -1;

    int32_t GetClassID() const { return type ? type->persistentTypeID : -1; }
    // Sets layoutCheckResult from the tree of the running build.
    void CompareWithRuntimeTree(const TypeTree* generated);
};

struct ObjectTableEntry
{
    int64_t pathID;
    // Includes the data offset.
    uint32_t byteStart;
    uint32_t byteSize;
    uint32_t typeIndex;
};

struct ScriptReferenceEntry
{
    // 0 this file, n the external file n-1.
    int32_t fileIndex;
    int64_t localIdentifier;
};

struct ExternalFileReference
{
    core::string pathName;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
};

class SerializedFile
{
public:
    explicit SerializedFile(MemLabelId label);
    ~SerializedFile();

    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // Up to two resource images; null entries are allowed. The file takes
    // ownership of the images. length -1 means the rest of the file.
    int InitializeRead(const core::string& path, ResourceImage* const* resourceImages, uint64_t blockSize,
                       uint32_t readerOptions, uint32_t fileOptions, uint32_t startOffset, int64_t length);
    // The same over a block source the file takes ownership of (memory data,
    // archives, tests); it must be allocated under the file's memory label.
    // Reports failures as InitializeRead does.
    int InitializeReadFromSource(CacheReaderBase* source, ResourceImage* const* resourceImages,
                                 uint32_t fileOptions, uint32_t startOffset, int64_t length);

    int ReadHeader();

    // Reads the stored data of path id into an already produced object.
    // Does nothing when the path id is not in the object table.
    void ReadObject(int64_t pathID, int mode, bool persistent, Object& object, const TypeTree** outTypeTree,
                    bool* outReadThroughTypeTree);

    int32_t FindOrAddStoredType(const RuntimeTypeRecord* type, bool stripped, int16_t scriptIndex, int32_t sourceIndex);

    void Retain() { m_ReferenceCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one reference; the last one destroys the file.
    void Release();
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }

    // Object table, in ascending path-id order.
    const dynamic_array<ObjectTableEntry>& GetObjects() const { return m_Objects; }
    const ObjectTableEntry* FindObject(int64_t pathID) const;
    const dynamic_array<StoredTypeRecord>& GetTypes() const { return m_Types; }
    dynamic_array<StoredTypeRecord>& GetTypes() { return m_Types; }
    const RuntimeTypeRecord* GetEngineTypeForObject(const ObjectTableEntry& entry) const;
    const dynamic_array<ScriptReferenceEntry>& GetScriptReferences() const { return m_ScriptReferences; }
    const dynamic_array<ExternalFileReference>& GetExternals() const { return m_Externals; }
    dynamic_array<ExternalFileReference>& GetExternals() { return m_Externals; }
    size_t GetExternalCount() const { return m_Externals.size(); }

    uint32_t GetFormatVersion() const { return m_FormatVersion; }
    int GetEndianess() const { return m_Endianess; }
    bool IsBigEndian() const { return m_Endianess != 0; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetReadFlags() const { return m_ReadFlags; }
    uint32_t GetFileOptions() const { return m_FileOptions; }
    const core::string& GetEngineVersionText() const { return m_EngineVersion; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    core::string GetPathName() const;
    CacheReaderBase* GetBlockReader() const { return m_Reader; }
    // Swaps the block reader (whole-file loads read through a larger block);
    // the caller owns the one returned.
    CacheReaderBase* ExchangeBlockReader(CacheReaderBase* reader);
    ResourceImage* GetResourceImage(int slot) const { return slot >= 0 && slot < 3 ? m_ResourceImages[slot] : nullptr; }

    static void ReportLoadError(const core::string& path, uint64_t fileLength, int result);
    // What was wrong with the file when its header or tables did not read ("" when nothing was).
    const core::string& GetLoadFault() const { return m_LoadFault; }

    // Used by the metadata parser.
    bool ParseMetadata(uint32_t version, uint32_t dataOffset, const uint8_t* metadata, uint32_t length,
                       uint64_t dataEndLimit, bool swapBytes);

private:
    int InitializeReadCommon(ResourceImage* const* resourceImages, uint32_t fileOptions, uint32_t startOffset,
                             int64_t length);
    void RemapStoredClassIDs();
    void Destroy();
    int Refuse(int result, const core::string& fault);

    MemLabelId m_Label;
    uint32_t m_StartOffset;
    uint64_t m_AvailableLength;
    uint32_t m_FormatVersion;
    dynamic_array<StoredTypeRecord> m_Types;
    dynamic_array<ObjectTableEntry> m_Objects;
    dynamic_array<ScriptReferenceEntry> m_ScriptReferences;
    dynamic_array<ExternalFileReference> m_Externals;
    core::string m_EngineVersion;
    core::string m_LoadFault;
    int m_Endianess;
    uint32_t m_ReadFlags;
    uint32_t m_FileOptions;
    bool m_HasTypeTrees;
    int32_t m_TargetPlatform;
    CacheReaderBase* m_Reader;
    ResourceImage* m_ResourceImages[3];
    std::atomic<int32_t> m_ReferenceCount;
};

// Hears of every serialized file whose header, tables or objects did not read:
// its path and what is wrong with it, besides the logged error. The player
// ends a run on damaged data with them. Called on the loading threads too.
typedef void (*SerializedFileFaultObserver)(const char* path, const char* fault);
// Null stops the reports; returns the previous observer.
SerializedFileFaultObserver SetSerializedFileFaultObserver(SerializedFileFaultObserver observer);

// A new file record under label Serialization (reference count 1); dropped
// with Release.
SerializedFile* CreateSerializedFile(MemLabelId label);

// The parser of one metadata block in either byte order.
bool ReadSerializedFileMetadata(SerializedFile& file, uint32_t version, uint32_t dataOffset, const uint8_t* metadata,
                                uint32_t length, uint64_t dataEndLimit, bool swapBytes);

// Former class ids of registered types map to their current ids.
void BuildClassIDRemapTable();
void ClearClassIDRemapTable();
int32_t RemappedClassIDFor(int32_t classID);
// 218 for the built-in script of the default resources, else -1.
int32_t BuiltinScriptClassIDFor(const ExternalFileReference& external, int64_t localIdentifier);

// Reports the bytes an object's read consumed against its stored size.
void ReportObjectSizeMismatch(const RuntimeTypeRecord* type, uint32_t expectedSize, uint64_t readSize, Object* object);
