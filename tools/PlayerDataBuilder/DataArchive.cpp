#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

#include "tools/ArchiveWriter/ArchiveWriter.h"

namespace PlayerDataBuild
{
    // Every file in build order, LZ4 blocks; serialized files are marked so.
    // "boot.config" is read before the archive is mounted and stays loose
    // as well.
    std::vector<uint8_t> WriteArchive(const std::vector<PlayerDataFile>& files)
    {
        std::vector<ArchiveWriter::Entry> entries;
        for (const PlayerDataFile& file : files)
        {
            ArchiveWriter::Entry entry;
            entry.path = file.name;
            entry.data = file.bytes;
            entry.flags = file.name == kBootConfig ? 0u : (uint32_t)ArchiveWriter::kNodeSerializedFile;
            entries.push_back(std::move(entry));
        }
        ArchiveWriter::Options options;
        options.blockCompression = ArchiveWriter::kLz4;
        return ArchiveWriter::WriteVezozFS(entries, options);
    }
}
