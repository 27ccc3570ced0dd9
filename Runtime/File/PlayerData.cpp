#include "Runtime/File/PlayerData.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "Runtime/File/ArchiveContentHash.h"
#include "Runtime/File/ArchiveMemory.h"
#include "Runtime/File/ArchiveStorageReader.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/FileEntryData.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    std::atomic<PlayerDataFaultObserver> s_FaultObserver{nullptr};

    core::string EnsureFolder(const core::string& folder)
    {
        if (folder.empty())
            return core::string();
        if (IsDirectoryCreated(folder))
            return folder;
        return CreateDirectoryRecursive(folder) ? folder : core::string();
    }
}

core::string GetApplicationDataPath()
{
    GlobalFileSystem* fs = GetFileSystem();
    core::string contents = fs ? fs->GetApplicationContentsPath() : core::string();
    return AppendPathName(contents, "Data");
}

core::string GetPersistentDataPath() { return EnsureFolder(GetPlatformFolders().GetDocumentsPath()); }

core::string GetTemporaryCachePath() { return EnsureFolder(GetPlatformFolders().GetCachesPath()); }

bool MountPlayerDataArchiveIn(const core::string& dataFolder)
{
    GlobalFileSystem* fs = GetFileSystem();
    if (!fs)
        return false;
    core::string archive = AppendPathName(dataFolder, "data.vezoz3d");
    return fs->MountPlayerDataArchive(dataFolder.c_str(), archive.c_str());
}

namespace
{
    core::string UnreadableBlockAt(uint64_t at)
    {
        char text[160];
        std::snprintf(text, sizeof text, "has a damaged data block (its data from byte %llu on does not read)", (unsigned long long)at);
        return core::string(text);
    }

    // Every block's stored bytes against the hash the archive was written
    // with: a file served from a damaged block would otherwise be read as
    // whatever its bytes now say, or not at all, long after start-up. The
    // stored bytes and table entries are what decoding works from, so the
    // check needs no decoding of its own; loading decodes what it reads.
    core::string DiagnoseHashedArchiveData(ArchiveStorageReader& reader, const uint8_t* written)
    {
        dynamic_array<uint8_t> stored(kMemTempAlloc);
        ArchiveContentHash hash;
        uint64_t at = 0;
        const dynamic_array<ArchiveStorageBlock>& blocks = reader.GetBlocks();
        for (uint32_t i = 0; i < blocks.size(); ++i)
        {
            const ArchiveStorageBlock& block = blocks[i];
            if (!reader.ReadStoredBlock(i, stored))
                return UnreadableBlockAt(at);
            hash.AddBlock(block.uncompressedSize, block.compressedSize, block.flags, stored.data());
            at += block.uncompressedSize;
        }
        uint8_t found[16];
        hash.Final(found);
        if (std::memcmp(found, written, sizeof found) != 0)
            return core::string("has a damaged data block (the data of its blocks is not what the archive was written with)");
        return core::string();
    }

    // The blocks against the archive's hash; an archive without one has
    // every block read back, so that one that does not decode is found at
    // start-up all the same.
    core::string DiagnoseArchiveData(ArchiveStorageReader& reader)
    {
        const uint8_t* written = reader.GetBlocksInfoHash();
        if (!ArchiveContentHash::IsNone(written))
            return DiagnoseHashedArchiveData(reader, written);
        // Block by block: each is decoded straight into a buffer of the
        // largest block's size (a larger step than a block took a buffer of
        // its own past the temporary allocator's block and cut blocks into
        // parts that went through the block cache). A block's size is what
        // a damaged table says it is: the buffer stops at a bound no block
        // the player's data is written with comes near, and a block past it
        // is read in steps of the bound.
        constexpr uint32_t kLargestBuffer = 16u << 20;
        uint32_t largest = 0;
        for (const ArchiveStorageBlock& block : reader.GetBlocks())
            largest = std::max(largest, std::min(block.uncompressedSize, kLargestBuffer));
        dynamic_array<uint8_t> buffer(kMemTempAlloc);
        buffer.resize_uninitialized(largest);
        uint64_t at = 0;
        for (const ArchiveStorageBlock& block : reader.GetBlocks())
        {
            for (uint64_t left = block.uncompressedSize; left > 0;)
            {
                const uint64_t count = std::min<uint64_t>(left, largest);
                uint64_t read = 0;
                if (!reader.Read(at, count, buffer.data(), &read) || read != count)
                    return UnreadableBlockAt(at);
                at += count;
                left -= count;
            }
        }
        return core::string();
    }
}

core::string DiagnosePlayerDataArchive(const core::string& archivePath)
{
    FileEntryData entry(archivePath.c_str());
    if (!entry.handler || !entry.handler->Exists(entry))
        return core::string();
    const uint64_t length = entry.handler->Size(entry);
    if (length == 0)
        return core::string("is empty");
    ArchiveStorageReader* reader = NewFileObject<ArchiveStorageReader>(kMemFile, kMemFile);
    // 0: read whole; 1: a read failed (the bytes ended or a table did not
    // decode); -1: not a header of an archive.
    const int opened = reader->Open(entry, 0, true, false);
    const uint64_t total = reader->GetHeader().size;
    char text[160];
    const core::string damagedData = opened == 0 && total == length ? DiagnoseArchiveData(*reader) : core::string();
    reader->Release();
    if (opened == -1)
        return core::string("has a damaged header");
    // The header names the archive's total size: more than the file holds
    // is a cut file, unless it is more than any file of this kind could be.
    const bool plausible = total > length && total - length <= length * 64;
    if (total != length && (total == 0 ? opened != 0 : plausible))
    {
        if (total == 0)
            return core::string("is cut short (it ends inside its header)");
        std::snprintf(text, sizeof text, "is cut short (%llu of its %llu bytes)", (unsigned long long)length, (unsigned long long)total);
        return core::string(text);
    }
    if (total != length)
    {
        std::snprintf(text, sizeof text, "has a damaged header (a total size of %llu bytes in a file of %llu)", (unsigned long long)total,
                      (unsigned long long)length);
        return core::string(text);
    }
    if (opened != 0)
        return core::string("has a damaged block table");
    return damagedData;
}

PlayerDataFaultObserver SetPlayerDataFaultObserver(PlayerDataFaultObserver observer)
{
    return s_FaultObserver.exchange(observer, std::memory_order_acq_rel);
}

void ReportPlayerDataFault(const char* path, const char* fault)
{
    if (PlayerDataFaultObserver observer = s_FaultObserver.load(std::memory_order_acquire))
        observer(path, fault);
}
