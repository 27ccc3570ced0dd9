/*
 * Serializes plain structs into a little-endian layout in which strings and code are padded to
 * four bytes. WriteEntry turns one Entry into bytes, WriteSubProgramBlob puts a lookup table in
 * front of several such entries, and WritePlatformBlobs compresses one finished blob per platform
 * into parallel lists. AttachPlatformBlobs hands that result to a Shader. The helpers append to
 * the caller's buffer and keep no state, so the order of the calls is the format itself.
 */
#include "tools/ShaderBlobWriter/ShaderBlobWriter.h"

#include <cstring>

#include "Runtime/Shaders/Shader.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"

namespace ShaderBlobWriter
{
    namespace
    {
        // Shifting the value out byte by byte fixes the order on any host: 0x0304 becomes 04 03 00
        // 00.
        void Word(Bytes& out, uint32_t value)
        {
            const uint8_t bytes[4] = {(uint8_t)value, (uint8_t)(value >> 8), (uint8_t)(value >> 16), (uint8_t)(value >> 24)};
            out.insert(out.end(), bytes, bytes + 4);
        }

        // Alignment is counted from the start of out, so it carries over into a larger blob only
        // when the entry itself begins at a multiple of four.
        void Pad(Bytes& out)
        {
            while (out.size() % 4 != 0)
                out.push_back(0);
        }

        // The stored length leaves out the padding: "Props" becomes the length 5, its five bytes
        // and three zeros, 12 bytes in all.
        void String(Bytes& out, const std::string& text)
        {
            Word(out, (uint32_t)text.size());
            out.insert(out.end(), text.begin(), text.end());
            Pad(out);
        }

        void Param(Bytes& out, const Parameter& p)
        {
            String(out, p.name);
            Word(out, p.type);
            Word(out, p.rows);
            Word(out, p.columns);
            Word(out, p.isMatrix ? 1u : 0u);
            Word(out, p.arraySize);
            Word(out, p.index);
        }
    }

    Bytes WriteEntry(const Entry& entry)
    {
        Bytes out;
        Word(out, entry.version);
        Word(out, entry.programType);
        for (int i = 0; i < 4; ++i)
            Word(out, 0);
        Word(out, (uint32_t)entry.keywords.size());
        for (const std::string& keyword : entry.keywords)
            String(out, keyword);
        Word(out, (uint32_t)entry.code.size());
        out.insert(out.end(), entry.code.begin(), entry.code.end());
        Pad(out);
        Word(out, entry.sourceMap);
        Word(out, (uint32_t)entry.channels.size());
        for (const auto& channel : entry.channels)
        {
            Word(out, channel.first);
            Word(out, channel.second);
        }
        Word(out, (uint32_t)entry.blocks.size());
        for (const Block& block : entry.blocks)
        {
            String(out, block.name);
            Word(out, block.size);
            Word(out, (uint32_t)block.parameters.size());
            for (const Parameter& p : block.parameters)
                Param(out, p);
            // These older formats have no struct list, so even a zero count here would shift all
            // that follows. Structs set on such an entry are dropped without notice.
            if (entry.version <= kBinarySubProgramStructsAfter)
                continue;
            Word(out, (uint32_t)block.structs.size());
            for (const Struct& s : block.structs)
            {
                String(out, s.name);
                Word(out, s.index);
                Word(out, s.arraySize);
                Word(out, s.structSize);
                Word(out, (uint32_t)s.members.size());
                for (const Parameter& p : s.members)
                    Param(out, p);
            }
        }
        Word(out, (uint32_t)entry.bindings.size());
        for (const Binding& b : entry.bindings)
        {
            String(out, b.name);
            Word(out, b.kind);
            Word(out, b.index);
            Word(out, b.extra);
            if (b.kind == 0 && entry.version > kBinarySubProgramTextureMoreAfter)
                Word(out, b.more);
        }
        return out;
    }

    Bytes WriteSubProgramBlob(const std::vector<Bytes>& entries)
    {
        Bytes out;
        Word(out, (uint32_t)entries.size());
        // Offsets count from the start of the blob, past the count and eight table bytes per
        // entry: with two entries the first begins at 20.
        uint32_t offset = 4u + 8u * (uint32_t)entries.size();
        for (const Bytes& entry : entries)
        {
            Word(out, offset);
            Word(out, (uint32_t)entry.size());
            offset += (uint32_t)entry.size();
        }
        for (const Bytes& entry : entries)
            out.insert(out.end(), entry.begin(), entry.end());
        return out;
    }

    std::unique_ptr<ShaderPlatformBlobs> WritePlatformBlobs(const std::vector<Segment>& segments)
    {
        std::unique_ptr<ShaderPlatformBlobs> blobs(new ShaderPlatformBlobs());
        for (const Segment& segment : segments)
        {
            const Bytes packed = ArchiveWriter::Compress(ArchiveWriter::kLz4, segment.subProgramBlob.data(),
                                                         segment.subProgramBlob.size());
            blobs->platforms.push_back(segment.platform);
            // Taken before the insert below, so it is where this segment's bytes will begin. The
            // four lists grow together, since one index selects a segment's values in all of them.
            blobs->offsets.push_back((uint32_t)blobs->compressedBlob.size());
            blobs->compressedLengths.push_back((uint32_t)packed.size());
            blobs->decompressedLengths.push_back((uint32_t)segment.subProgramBlob.size());
            blobs->compressedBlob.insert(blobs->compressedBlob.end(), packed.data(), packed.data() + packed.size());
        }
        return blobs;
    }

    void AttachPlatformBlobs(Shader& shader, const std::vector<Segment>& segments)
    {
        shader.AttachBuildBlobs(WritePlatformBlobs(segments));
    }
}
