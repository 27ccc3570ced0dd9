#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "tools/ArchiveWriter/ArchiveWriter.h"
#include "tools/PlayerDataBuilder/GeneratedSound.h"

namespace PlayerDataBuild
{
    // Every file in build order, LZ4 blocks and the data's hash; serialized files are marked so
    // (not "boot.config", which is read before the archive is mounted and
    // stays loose as well, nor the sound clips' resource file).
    std::vector<uint8_t> WriteArchive(const std::vector<PlayerDataFile>& files)
    {
        std::vector<ArchiveWriter::Entry> entries;
        for (const PlayerDataFile& file : files)
        {
            ArchiveWriter::Entry entry;
            entry.path = file.name;
            entry.data = file.bytes;
            const bool serialized = file.name != kBootConfig && file.name != GeneratedSound::kResourceFile;
            entry.flags = serialized ? (uint32_t)ArchiveWriter::kNodeSerializedFile : 0u;
            entries.push_back(std::move(entry));
        }
        ArchiveWriter::Options options;
        options.blockCompression = ArchiveWriter::kLz4;
        // Start-up reads the archive whole against it.
        options.contentHash = true;
        return ArchiveWriter::WriteVezozFS(entries, options);
    }
}
