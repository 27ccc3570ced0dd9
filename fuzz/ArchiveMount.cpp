// Arbitrary bytes mounted as an archive: the header, block table and
// directory readers must refuse damaged data with a result, and reads of
// whatever nodes they accept must end in data or a failed read, never in a
// read outside the buffers. The bytes live in the memory file system, so the
// archive reader goes through the same entry and accessor path as on disk.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/File/ArchiveFileSystem.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Logging/LogSystem.h"

static bool Quiet(int, const char*, va_list) { return false; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    CreateGlobalFileSystem();
    const char* path = "mem:/fuzz/data.vezoz3d";
    {
        FileAccessor writer;
        if (!writer.OpenPath(path, kFileOpenWrite))
            return 0;
        uint64_t written = 0;
        writer.Write(size, data, &written);
        writer.Close();
    }

    // Start-up's check of the player data archive reads every block back.
    (void)DiagnosePlayerDataArchive(core::string(path));
    ArchiveFileSystem archives(kMemFile, "mem:/fuzz");
    if (archives.MountArchive(path, nullptr))
    {
        FileEntryData folder;
        CopyFileEntryPath(folder.path, "mem:/fuzz");
        archives.AttachEntry(folder);
        FileEntryInfoList list;
        uint64_t counter = 0;
        archives.Enumerate(folder, list, true, counter, 0x20);

        std::vector<uint8_t> buffer(4096);
        int opened = 0;
        for (const FileEntryInfo& info : list)
        {
            if (++opened > 16)
                break;
            FileEntryData entry;
            CopyFileEntryPath(entry.path, info.path);
            archives.AttachEntry(entry);
            FileAccessor file;
            if (!file.Open(entry, kFileOpenRead))
                continue;
            // Reads near the start and the end of each node, in small pieces
            // so that damaged block sizes cannot ask for huge buffers here.
            const uint64_t length = file.Size();
            uint64_t read = 0;
            file.ReadAt(0, buffer.size(), buffer.data(), &read);
            if (length > 100)
                file.ReadAt(length - 100, 100, buffer.data(), &read);
            file.Seek(1, kFileSeekEnd);
            file.Read(1, buffer.data(), &read);
            file.Close();
        }
    }
    FileEntryData stale(path);
    stale.Delete(false);
    return 0;
}
