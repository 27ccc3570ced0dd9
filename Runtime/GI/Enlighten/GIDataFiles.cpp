/*
 * Turns a hash into a file path, opens the file, and reads the kit's records from it. Each record
 * reader hands ReadRecord a function that reads the record's parts in file order; ReadRecord
 * checks the header, allocates the record, runs that function and then asks the stream whether
 * anything failed. The stream's failed state is what ties the helpers together: they set it on a
 * short read or a bad length, and ReadRecord destroys the half-read record because of it.
 * Visibility data has no header and goes its own way.
 */
#include "Runtime/GI/Enlighten/GIDataFiles.h"

#include <cstring>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/GI/Enlighten/VezozGeoStream.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/Utilities/Word.h"

// The kit's names this file uses (declarations, not the whole namespace,
// so that files batched after it see no kit names).
using Enlighten::ClusterAlbedoWorkspaceMaterialData;
using Enlighten::DataBlock;
using Enlighten::InputWorkspace;
using Enlighten::RadProbeSetCore;
using Enlighten::RadSystemCore;
using Enlighten::DestroyClusterAlbedoWorkspaceMaterialData;
using Enlighten::DestroyInputWorkspace;
using Enlighten::DestroyRadProbeSetCore;
using Enlighten::DestroyRadSystemCore;
using Enlighten::kClusterAlbedoWorkspaceMaterialDataVersion;
using Enlighten::kInputWorkspaceVersion;
using Enlighten::kRadProbeSetCoreVersion;
using Enlighten::kRadSystemCoreVersion;

// The folder is the first two digits of the same text that names the file, so a hash starting with
// 3fa9 lands in folder 3f under its full 32 digits.
core::string MakeGIDataRelativePath(const Hash128& hash, const core::string& extension)
{
    const core::string text = Hash128ToString(hash);
    return AppendPathNameExtension(AppendPathName(text.substr(0, 2), text), extension);
}

core::string ResolveGIDataPath(const core::string& baseFolder, const core::string& relativePath)
{
    const core::string joined = AppendPathName(baseFolder, relativePath);
    return IsAbsoluteFilePath(baseFolder) ? joined : ToAbsoluteFilePath(joined);
}

// Tries the scene's own folder first and, for a base inside a bundle archive, a second folder
// after that. The accessor is open only when the result is true.
bool OpenGIDataFile(FileAccessor& accessor, const core::string& baseFolder, const core::string& relativePath, bool silent)
{
    core::string tried = ResolveGIDataPath(baseFolder, relativePath);
    FileEntryData entry(tried.c_str());
    if (accessor.Open(entry, kFileOpenRead))
        return true;

    IAssetBundle* bundles = GetIAssetBundle();
    if (bundles != nullptr)
    {
        const char* prefix = bundles->GetArchivePathPrefix();
        // Only the prefix's length is compared, so any base folder that begins with the archive
        // prefix qualifies.
        if (prefix != nullptr && std::strncmp(baseFolder.c_str(), prefix, std::strlen(prefix)) == 0)
        {
            // Two components are dropped from the base before the new one is added: root/x/y
            // becomes root/Lightmaps.
            const core::string lightmaps =
                AppendPathName(DeleteLastPathNameComponent(DeleteLastPathNameComponent(baseFolder)), "Lightmaps");
            tried = ResolveGIDataPath(lightmaps, relativePath);
            entry.SetPath(tried.c_str());
            if (accessor.Open(entry, kFileOpenRead))
                return true;
        }
    }
    // The path in the message is the last one tried, which is the Lightmaps path when the second
    // attempt was made.
    if (!silent)
        ErrorString(FormatString("Failed opening GI file at relative path: '%s'. Absolute path: '%s'.\n", relativePath.c_str(),
                                 tried.c_str()));
    return false;
}

const char* GetSolverTypeName(int32_t solverType)
{
    static const char* const kNames[] = {"ref", "sse", "nil", "nil", "nil", "neo"};
    // This has to come before the range check, which would turn -1 into "nil". Type 5 gives the
    // same name through the table.
    if (solverType == -1)
        return "neo";
    if (solverType < 0 || solverType > 5)
        return "nil";
    return kNames[solverType];
}

const char* GetSolverTypeName(const InputWorkspace* record) { return GetSolverTypeName(record != nullptr ? record->m_Main.m_SolverType : 0); }
const char* GetSolverTypeName(const RadSystemCore* record) { return GetSolverTypeName(record != nullptr ? record->m_Main.m_SolverType : 0); }
// Block 0 is read under mask bit 1, so its solver type comes from the file only when that bit was
// in the mask.
const char* GetSolverTypeName(const RadProbeSetCore* record)
{
    return GetSolverTypeName(record != nullptr ? record->m_Blocks[0].m_SolverType : 0);
}

namespace
{
// A short read also marks the stream as failed. CheckHeader ignores the result, and ReadRecord
// looks only at the stream, so the mark must not be lost.
template<class T>
bool ReadValue(VezozGeoStream& stream, T& value)
{
    if (stream.Read(&value, sizeof(T), 1) == 1)
        return true;
    stream.SetFailed();
    return false;
}

// Magic and version, both read before either is checked.
bool CheckHeader(VezozGeoStream& stream, uint32_t version, const char* reader)
{
    // Both start at zero, so a read that delivers nothing leaves a defined value to compare.
    uint32_t magic = 0, stored = 0;
    ReadValue(stream, magic);
    ReadValue(stream, stored);
    Geo::ConvertEndian(Geo::kEndianNative, magic);
    Geo::ConvertEndian(Geo::kEndianNative, stored);
    if (magic != GIDataMagic)
    {
        Geo::GeoPrintf(Geo::kMessageError, "%s failed : invalid data format", reader);
        return false;
    }
    return stored == version;
}

// A block, loaded when the mask names its bit, else skipped. A negative
// length, or one beyond the bytes the file still holds, is damage: it would
// size an allocation or move the stream backwards.
bool ReadDataBlock(DataBlock& block, VezozGeoStream& stream, int32_t mask, int32_t bit)
{
    // A block is an 8-byte header, with a 16-bit tag, a 16-bit solver type and a 32-bit length,
    // followed by that many bytes of data.
    uint16_t tag = 0, solverType = 0;
    int32_t length = 0;
    if (!ReadValue(stream, tag) || !ReadValue(stream, solverType) || !ReadValue(stream, length))
        return false;
    if (length < 0 || uint64_t(length) > stream.BytesLeft())
    {
        stream.SetFailed();
        return false;
    }
    // The header is already consumed, so the seek lands on the next block: data starting at 40
    // with length 100 leads to 140. The block's fields stay untouched.
    if ((mask & bit) == 0)
        return stream.Seek(stream.Tell() + uint64_t(length));
    block.m_Tag = tag;
    block.m_SolverType = solverType;
    block.m_Length = length;
    // An empty block is valid. It keeps its tag and solver type and owns no memory.
    if (length < 1)
        return true;
    block.m_DataStart = GEO_ALIGNED_MALLOC(size_t(length), 16, "DataBlock");
    if (block.m_DataStart == nullptr)
    {
        // The length was set before the allocation; zero keeps it from claiming bytes that do not
        // exist while the record is destroyed.
        block.m_Length = 0;
        stream.SetFailed();
        return false;
    }
    // On a short read the memory stays with the block, and ReadRecord frees it by destroying the
    // whole record.
    if (stream.Read(block.m_DataStart, 1, size_t(length)) != size_t(length))
    {
        stream.SetFailed();
        return false;
    }
    return true;
}

// Mask and bit are both 1, so the block is loaded whatever mask the caller gave.
bool ReadMainBlock(DataBlock& block, VezozGeoStream& stream) { return ReadDataBlock(block, stream, 1, 1); }

bool ReadBytes(VezozGeoStream& stream, void* destination, size_t length)
{
    if (stream.Read(destination, 1, length) == length)
        return true;
    stream.SetFailed();
    return false;
}

void ReportCorrupt(const char* reader) { Geo::GeoPrintf(Geo::kMessageError, "%s failed : corrupt data", reader); }
} // namespace

namespace
{
// Header, the record, its parts; damage found on the way frees the record.
template<class Record, class ReadParts>
Record* ReadRecord(VezozGeoStream& stream, uint32_t version, const char* reader, ReadParts readParts, void (*destroy)(Record*))
{
    // A bad header ends the read before anything is allocated, so there is nothing to free.
    if (!CheckHeader(stream, version, reader))
        return nullptr;
    Record* record = Geo::GeoNew<Record>(reader);
    if (record == nullptr)
        return nullptr;
    // Each part is read only while the stream is whole.
    readParts(*record);
    // The parts function returns nothing; the stream's state alone decides whether the record is
    // kept.
    if (stream.IsOk())
        return record;
    ReportCorrupt(reader);
    destroy(record);
    return nullptr;
}
} // namespace

// Blocks lie in the file as main, then bits 2, 8 and 16. A mask of 10 loads the blocks of bits 2
// and 8 and skips the last. The && chain stops at the first failure, because later blocks could
// not be located after it.
InputWorkspace* ReadInputWorkspace(VezozGeoStream& stream, int32_t mask)
{
    return ReadRecord<InputWorkspace>(
        stream, kInputWorkspaceVersion, "ReadInputWorkspace",
        [&](InputWorkspace& r) {
            (void)(ReadBytes(stream, &r.m_Id, sizeof(r.m_Id)) && ReadMainBlock(r.m_Main, stream) &&
                   ReadDataBlock(r.m_Optional2, stream, mask, 2) && ReadDataBlock(r.m_Optional8, stream, mask, 8) &&
                   ReadDataBlock(r.m_Optional16, stream, mask, 16));
        },
        &DestroyInputWorkspace);
}

// The optional blocks come in the order 8, 4, 1. That is the file's order and must not be sorted
// by bit. The fixed bytes and the main block are read for every mask.
RadSystemCore* ReadRadSystemCore(VezozGeoStream& stream, int32_t mask)
{
    return ReadRecord<RadSystemCore>(
        stream, kRadSystemCoreVersion, "ReadRadSystemCore",
        [&](RadSystemCore& r) {
            (void)(ReadBytes(stream, r.m_Fixed, RadSystemCore::kFixedSize) && ReadMainBlock(r.m_Main, stream) &&
                   ReadDataBlock(r.m_Optional8, stream, mask, 8) && ReadDataBlock(r.m_Optional4, stream, mask, 4) &&
                   ReadDataBlock(r.m_Optional1, stream, mask, 1));
        },
        &DestroyRadSystemCore);
}

RadProbeSetCore* ReadRadProbeSetCore(VezozGeoStream& stream, int32_t mask)
{
    return ReadRecord<RadProbeSetCore>(
        stream, kRadProbeSetCoreVersion, "ReadRadProbeSetCore",
        [&](RadProbeSetCore& r) {
            // Maps block position to mask bit, and the two do not run in step: block 1 has bit 8
            // and block 2 has bit 2. A mask of 9 loads blocks 0 and 1. No block is loaded
            // unconditionally here.
            static const int32_t kBits[5] = {1, 8, 2, 4, 16};
            bool ok = ReadBytes(stream, r.m_Fixed, RadProbeSetCore::kFixedSize);
            for (int i = 0; i < 5 && ok; ++i)
                ok = ReadDataBlock(r.m_Blocks[i], stream, mask, kBits[i]);
        },
        &DestroyRadProbeSetCore);
}

// A truncated file is a failure like any other damage, not a record.
ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(VezozGeoStream& stream)
{
    // There is no mask for this kind; both blocks are loaded.
    return ReadRecord<ClusterAlbedoWorkspaceMaterialData>(
        stream, kClusterAlbedoWorkspaceMaterialDataVersion, "ReadClusterAlbedoWorkspaceMaterialData",
        [&](ClusterAlbedoWorkspaceMaterialData& r) {
            (void)(ReadBytes(stream, &r.m_Id, sizeof(r.m_Id)) && ReadMainBlock(r.m_First, stream) && ReadMainBlock(r.m_Second, stream));
        },
        &DestroyClusterAlbedoWorkspaceMaterialData);
}

// The format is a 32-bit length followed by the bytes, without magic or version. The length is
// checked against what the file still holds before it sizes the allocation.
void* ReadVisibilityData(VezozGeoStream& stream, int32_t* outLength)
{
    if (outLength != nullptr)
        *outLength = 0;
    int32_t length = 0;
    if (!ReadValue(stream, length) || length < 0 || uint64_t(length) > stream.BytesLeft())
        return nullptr;
    void* bytes = GEO_ALIGNED_MALLOC(size_t(length), 16, "visLength 16");
    if (bytes == nullptr)
        return nullptr;
    if (!ReadBytes(stream, bytes, size_t(length)) || !stream.IsOk())
    {
        GEO_ALIGNED_FREE(bytes, "visLength 16");
        return nullptr;
    }
    // Set only after the whole read succeeded, so a null result goes with a length of 0.
    if (outLength != nullptr)
        *outLength = length;
    return bytes;
}
