/*
 * Checks the reading and writing of shaders against blobs built by ShaderBlobWriter. Several tests
 * fill a Shader, serialize it into memory and load the bytes into a second Shader, through the
 * binary or the type-tree reader, then compare what survived. Others pass intact, damaged or
 * truncated bytes straight to the unpacking functions. Captured log messages share one list and
 * the renderer override is global too, so scoped helpers set them up and undo them. The last test
 * writes fuzz seeds on request.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/Decompressor.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Shaders/BinarySubProgram.h"
#include "Runtime/Shaders/SerializedShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/FuzzSeedFile.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/ShaderBlobWriter/ShaderBlobWriter.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderBlobTestsFile
{

namespace
{
    const EngineTestSetup s_Setup(nullptr);

    // The log handler is a plain function with no object to write to, so the messages live in this
    // static list, shared by every LogCapture.
    std::vector<std::string>& Logged()
    {
        static std::vector<std::string> messages;
        return messages;
    }

    void Capture(int, const char* format, va_list args)
    {
        // vsnprintf cuts a message to 1023 characters and the terminator, so a text to be searched
        // for must lie within that length.
        char buffer[1024];
        vsnprintf(buffer, sizeof(buffer), format, args);
        Logged().push_back(buffer);
    }

    // Gathers log messages for as long as it lives. Construction empties the shared list, so
    // counts start from zero in each scope; for the same reason a second capture opened inside the
    // first would wipe what the first had gathered.
    struct LogCapture
    {
        LogCapture() { Logged().clear(); AddLogHandler(&Capture); }
        ~LogCapture() { RemoveLogHandler(&Capture); }
        int Count(const std::string& text) const
        {
            int n = 0;
            for (const std::string& m : Logged())
                n += m.find(text) != std::string::npos ? 1 : 0;
            return n;
        }
    };

    // Makes shader reads act as if the given renderer were running. The destructor sets -1 and not
    // the earlier value, so overrides do not nest.
    struct RendererOverride
    {
        explicit RendererOverride(int32_t renderer) { Shader::SetRendererOverrideForReads(renderer); }
        ~RendererOverride() { Shader::SetRendererOverrideForReads(-1); }
    };

    dynamic_array<uint8_t> WriteShader(Shader& shader)
    {
        dynamic_array<uint8_t> data;
        MemoryCacheWriter sink(data);
        BinaryWriteVisitor writer(0);
        writer.GetCachedWriter().Begin(&sink);
        shader.TransferBinaryWrite(writer);
        writer.GetCachedWriter().End();
        return data;
    }

    void ReadShaderBinary(Shader& shader, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        BinaryReadVisitor reader(0, kMemDefault);
        reader.Begin(&source, 0, data.size());
        shader.TransferBinaryRead(reader);
        reader.End();
    }

    // Needs the tree that describes the bytes. The outer BeginTransfer enters the root node, the
    // shader's own fields are read inside it, and the two ends close in reverse order.
    void ReadShaderTree(Shader& shader, const TypeTree& tree, const dynamic_array<uint8_t>& data)
    {
        MemoryCacheReader source(data);
        TypeTreeReadVisitor reader;
        reader.Begin(&source, tree.Root(), 0, data.size(), 0);
        reader.BeginTransfer("Base", "Shader", nullptr, kAcceptAnyType);
        shader.TransferTypeTreeRead(reader);
        reader.EndTransfer();
        reader.End();
    }

    // Owns one engine object, which is released through DestroySingleObject even when a failed
    // ASSERT leaves the test early.
    struct ShaderHolder
    {
        Shader* shader = CreateObjectOfType<Shader>();
        ~ShaderHolder() { DestroySingleObject(shader); }
        Shader* operator->() { return shader; }
        Shader& operator*() { return *shader; }
    };

    // The marker fills the code of each entry, so a test can tell from the first code byte which
    // segment it was given. Five bytes of code also make three bytes of padding necessary.
    ShaderBlobWriter::Bytes SegmentOf(uint8_t marker, int entries)
    {
        std::vector<ShaderBlobWriter::Bytes> list;
        for (int i = 0; i < entries; ++i)
        {
            ShaderBlobWriter::Entry entry;
            entry.code.assign(5, marker);
            list.push_back(ShaderBlobWriter::WriteEntry(entry));
        }
        return ShaderBlobWriter::WriteSubProgramBlob(list);
    }

    // Segment i carries the marker 0xA0 + i, so with platforms 9 and 14 stored, renderer 16 must
    // yield 0xA1, the segment of 14. When just platform 5 is stored, the same renderer gets that
    // segment, 0xA0, and the log reports 14 as unavailable.
    TEST(ShaderBlob, ReadsKeepTheRunningDevicesSegment)
    {
        const struct
        {
            std::vector<uint32_t> platforms;
            int32_t renderer;
            uint8_t expected;
            bool reportsMissing;
        } cases[] = {
            {{9, 14}, 11, 0xA0, false},
            {{9, 14}, 16, 0xA1, false},
            {{5}, 16, 0xA0, true},
            {{5, 9}, 4, 0xA0, false},
        };
        for (const auto& c : cases)
        {
            ShaderHolder source;
            source->SetName("Test/Platforms");
            std::vector<ShaderBlobWriter::Segment> segments;
            for (size_t i = 0; i < c.platforms.size(); ++i)
                segments.push_back({c.platforms[i], SegmentOf((uint8_t)(0xA0 + i), 2)});
            ShaderBlobWriter::AttachPlatformBlobs(*source, segments);
            const dynamic_array<uint8_t> bytes = WriteShader(*source);
            TypeTree tree;
            GenerateObjectTypeTree(*source, tree, 0);

            // Path 0 takes the binary reader and path 1 the type-tree reader; both must choose the
            // same segment. The override and the capture come before the read, because the segment
            // is chosen while reading.
            for (int path = 0; path < 2; ++path)
            {
                RendererOverride renderer(c.renderer);
                LogCapture log;
                ShaderHolder read;
                if (path == 0)
                    ReadShaderBinary(*read, bytes);
                else
                    ReadShaderTree(*read, tree, bytes);
                const uint8_t* data = nullptr;
                uint32_t length = 0;
                // Index 1 is the second of two entries, so the lookup has to go through the offset
                // table.
                ASSERT_TRUE(read->GetSubProgramBlob(1, data, length)) << c.renderer;
                uint32_t codeOffset = 0;
                auto sub = ReadBinarySubProgram(data, data + length, codeOffset);
                ASSERT_NE(sub, nullptr);
                EXPECT_EQ(sub->m_Code[0], c.expected) << c.renderer << " path " << path;
                EXPECT_EQ(log.Count("Desired shader compiler platform 14 is not available in shader blob"),
                          c.reportsMissing ? 1 : 0);
                EXPECT_TRUE(read->GetShaderIsBaked());
            }
        }
    }

    // Two kinds of refusal are told apart: zero lengths and ranges outside the stored bytes leave
    // the output with its one byte, while an oversized or undecodable segment leaves it empty.
    // With one segment stored, packed equals size, so offset 1 runs exactly one byte past the end.
    TEST(ShaderBlob, BadSegmentsLeaveTheSubProgramBlobAsItWas)
    {
        ShaderHolder source;
        ShaderBlobWriter::AttachPlatformBlobs(*source, {{9, SegmentOf(1, 3)}});
        const dynamic_array<uint8_t> good = WriteShader(*source);
        std::unique_ptr<ShaderPlatformBlobs> blobs = ShaderBlobWriter::WritePlatformBlobs({{9, SegmentOf(1, 3)}});

        IDecompressor* lz4 = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
        const uint32_t size = (uint32_t)blobs->compressedBlob.size();
        const uint32_t packed = blobs->compressedLengths[0];
        const uint32_t unpacked = blobs->decompressedLengths[0];
        const struct { uint32_t decompressed, compressed, offset; bool emptied; } cases[] = {
            {0, packed, 0, false}, {unpacked, 0, 0, false}, {unpacked, packed, size, false},
            {unpacked, packed, 1, false},                       // runs past the end of the stored bytes
            {kMaxShaderSegmentSize + 1, packed, 0, true},       // larger than any segment we take
            {unpacked + 7, packed, 0, true},                    // does not decode to its length
        };
        for (const auto& c : cases)
        {
            dynamic_array<uint8_t> blob;
            blob.push_back(42);
            LogCapture log;
            EXPECT_FALSE(DecompressShaderPlatformBlob(*lz4, blobs->compressedBlob, blob, c.decompressed, c.compressed, c.offset));
            if (c.emptied)
                EXPECT_TRUE(blob.empty());
            else
                EXPECT_EQ(blob.size(), 1u);
        }
        DeleteDecompressor(lz4, kMemTempAlloc);

        // An index beyond the shorter lists is refused whole.
        ShaderPlatformBlobs shortLists = *blobs;
        // Platforms and decompressedLengths now hold two items, offsets and compressedLengths
        // still one, so platform 5 at index 1 has no offset to go with it.
        shortLists.platforms.push_back(5);
        shortLists.decompressedLengths.push_back(unpacked);
        dynamic_array<uint8_t> blob;
        UnpackShaderPlatformBlob(shortLists, kGfxRendererOpenGLES20, blob);
        EXPECT_TRUE(blob.empty());

        // Empty lists change nothing and report nothing.
        ShaderPlatformBlobs none;
        blob.push_back(7);
        LogCapture log;
        UnpackShaderPlatformBlob(none, kGfxRendererMetal, blob);
        EXPECT_EQ(blob.size(), 1u);
        EXPECT_TRUE(Logged().empty());
        (void)good;
    }

    // Indexes 0 to 2 exist and 3 is one past the last. An entry from SegmentOf takes 56 bytes, so
    // the blob has 4 + 3 * 8 + 3 * 56 = 196 bytes, which the damaged values below overrun.
    TEST(ShaderBlob, EntriesOutsideTheBlobAreRefused)
    {
        const ShaderBlobWriter::Bytes segment = SegmentOf(3, 3);
        dynamic_array<uint8_t> blob;
        blob.assign(segment.data(), segment.data() + segment.size());
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_TRUE(GetSubProgramBlobEntry(blob, i, data, length)) << i;
        EXPECT_FALSE(GetSubProgramBlobEntry(blob, 3, data, length));

        dynamic_array<uint8_t> damaged = blob;
        // This is the low byte of the count. A table for 200 entries would take 1604 bytes, and
        // index 150 is below that count, so comparing index and count alone would let it through.
        damaged[0] = 200;  // a count whose table runs past the blob
        EXPECT_FALSE(GetSubProgramBlobEntry(damaged, 150, data, length));
        damaged = blob;
        // Byte 8 follows the count and entry 0's offset. The length goes from 56 to 255, and 28 +
        // 255 lies beyond 196.
        damaged[8] = 0xFF;  // entry 0's length past the end
        EXPECT_FALSE(GetSubProgramBlobEntry(damaged, 0, data, length));
        EXPECT_FALSE(GetSubProgramBlobEntry(dynamic_array<uint8_t>(), 0, data, length));
    }

    // Writes one program in several format versions and expects matching results. The texture
    // fields are packed differently: for 201708219 and 201802149, extra has the dimension in its
    // low byte and the sampler index above it, so 0x304 gives 4 and 3, and 0xFFFFFF04 gives
    // sampler -1. In the current version extra is the sampler index, and more holds the dimension
    // above a multisampling bit: 9 gives 4 and true.
    TEST(ShaderBlob, EntriesReadByVersion)
    {
        using namespace ShaderBlobWriter;
        Entry entry;
        entry.programType = 9;
        entry.keywords = {"BLOB_TEST_KEYWORD"};
        entry.code = {1, 2, 3};
        entry.sourceMap = 0x3;
        entry.channels = {{0, 0}, {1, 1}};
        Parameter global{"_Global", 0, 1, 4, false, 0, 16};
        Parameter matrix{"_Matrix", 0, 4, 4, true, 0, 32};
        Parameter member{"_Color", 0, 1, 4, false, 0, 0};
        // Parameters of block 0 are expected directly in the sub-program's own lists, so
        // m_VectorParams counts _Global once although Props has it too.
        entry.blocks = {Block{"", 0, {global, matrix}, {}},
                        Block{"Props", 96, {global}, {Struct{"Items", 16, 2, 32, {member}}}}};

        const struct { uint32_t version, extra, more; int32_t sampler, dim; bool multi; } textures[] = {
            {201708219, 0x00000304, 0, 3, 4, false},
            {201708219, 0xFFFFFF04, 0, -1, 4, false},
            {201802149, 0x00000304, 1, 3, 4, true},
            {kBinarySubProgramCurrentVersion, 3, 9, 3, 4, true},
        };
        for (const auto& t : textures)
        {
            entry.version = t.version;
            // Kind 9 is none of the known kinds, and the entry must still parse. As it is written
            // last, even a prefix one byte short ends inside its final word.
            entry.bindings = {Binding{"_MainTex", 0, 5, t.extra, t.more}, Binding{"Props", 1, 2, 0, 0},
                              Binding{"_Out", 3, 1, 6, 0}, Binding{"", 4, 7, 0x99, 0}, Binding{"_Skip", 9, 0, 0, 0}};
            const Bytes bytes = WriteEntry(entry);
            uint32_t codeOffset = 0;
            auto sub = ReadBinarySubProgram(bytes.data(), bytes.data() + bytes.size(), codeOffset);
            ASSERT_NE(sub, nullptr) << t.version;
            EXPECT_EQ(GetBinarySubProgramType(bytes.data(), bytes.data() + bytes.size()), 9u);
            ASSERT_EQ(sub->m_TextureParams.size(), 1u);
            EXPECT_EQ(sub->m_TextureParams[0].m_SamplerIndex, t.sampler) << t.version;
            EXPECT_EQ(sub->m_TextureParams[0].m_Dim, t.dim) << t.version;
            EXPECT_EQ(sub->m_TextureParams[0].m_MultiSampled, t.multi) << t.version;
            EXPECT_EQ(std::memcmp(bytes.data() + codeOffset, entry.code.data(), 3), 0);
            // Three and not four: the padding byte after the code is not part of its length.
            EXPECT_EQ(sub->m_Code.size(), 3u);
            EXPECT_EQ(sub->m_VectorParams.size(), 1u);
            EXPECT_EQ(sub->m_MatrixParams[0].m_RowCount, 4);
            ASSERT_EQ(sub->m_ConstantBuffers.size(), 1u);
            EXPECT_EQ(sub->m_ConstantBuffers[0].m_Size, 96);
            ASSERT_EQ(sub->m_ConstantBuffers[0].m_StructParams.size(), 1u);
            EXPECT_EQ(sub->m_ConstantBuffers[0].m_StructParams[0].m_VectorMembers[0].m_Name, "_Color");
            EXPECT_EQ(sub->m_ConstantBufferBindings[0].m_Index, 2);
            EXPECT_EQ(sub->m_UAVParams[0].m_OriginalIndex, 6);
            EXPECT_EQ(sub->m_Samplers[0].sampler, 0x99u);
            EXPECT_EQ(sub->m_Samplers[0].bindPoint, 7);
            EXPECT_EQ(sub->m_Channels.m_Channels.size(), 2u);
            EXPECT_FALSE(sub->m_KeywordSet.IsEmpty());

            // Every shorter prefix of the entry runs out somewhere and is refused.
            for (size_t cut = 0; cut < bytes.size(); ++cut)
                ASSERT_EQ(ReadBinarySubProgram(bytes.data(), bytes.data() + cut, codeOffset), nullptr) << cut;
        }

        // This version is too old for the reader: no sub-program comes back, and the type query
        // answers 0 although 9 is stored.
        entry.version = 201609009;
        const Bytes old = WriteEntry(entry);
        uint32_t codeOffset = 0;
        EXPECT_EQ(ReadBinarySubProgram(old.data(), old.data() + old.size(), codeOffset), nullptr);
        EXPECT_EQ(GetBinarySubProgramType(old.data(), old.data() + old.size()), 0u);
    }

    // A shader whose parsed form was released can still be written, but what comes out is an empty
    // form. Two writes give the same bytes yet log the message once. The copy has no sub-shaders
    // and no blob, and it is baked although the source was set to false.
    TEST(ShaderClone, ALoadedShaderCopiesAsAnEmptyBakedForm)
    {
        ShaderHolder shader;
        shader->SetName("Test/Loaded");
        shader->ReleaseParsedForm();
        shader->SetShaderIsBaked(false);
        const size_t nameBytes = 4 + 12;  // "Test/Loaded" and its padding
        LogCapture log;
        const dynamic_array<uint8_t> first = WriteShader(*shader);
        const dynamic_array<uint8_t> second = WriteShader(*shader);
        EXPECT_EQ(log.Count("Trying to clone shader (Test/Loaded) at runtime.\nAs we unload shader source data after loading "
                            "it, we cannot create a copy, so error shader will be used instead."),
                  1);
        ASSERT_EQ(first.size(), nameBytes + 60);
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size()), 0);
        // The flag is followed by three more bytes, so it sits four from the end.
        EXPECT_EQ(first[first.size() - 4], 1) << "the baked flag is always written true";

        ShaderHolder copy;
        ReadShaderBinary(*copy, first);
        ASSERT_NE(copy->GetParsedForm(), nullptr);
        EXPECT_TRUE(copy->GetParsedForm()->m_SubShaders.empty());
        EXPECT_TRUE(copy->GetSubProgramBlobData().empty());
        EXPECT_TRUE(copy->GetShaderIsBaked());
    }

    // The references are built from bare ids, and the checks compare the id 77 and the texture's
    // name without resolving either object.
    TEST(ShaderClone, DependenciesAndTexturesTravelWithTheirReferences)
    {
        ShaderHolder shader;
        shader->GetDependencies().push_back(PPtr<Shader>(77));
        shader->GetNonModifiableTextures().push_back({"_Ramp", ShaderTexturePPtr(5)});
        shader->GetParsedForm()->m_Name = "Test/Full";
        const dynamic_array<uint8_t> bytes = WriteShader(*shader);
        ShaderHolder copy;
        ReadShaderBinary(*copy, bytes);
        ASSERT_EQ(copy->GetDependencies().size(), 1u);
        EXPECT_EQ(copy->GetDependencies()[0].GetInstanceID(), 77);
        ASSERT_EQ(copy->GetNonModifiableTextures().size(), 1u);
        EXPECT_EQ(copy->GetNonModifiableTextures()[0].first, "_Ramp");
        EXPECT_EQ(copy->GetParsedForm()->m_Name, "Test/Full");
    }
}

namespace
{
    // The seeds of the shader fuzz target: VZ_WRITE_SHADER_SEEDS=<dir> writes
    // them (fuzz/corpus/ShaderRead is made this way).
    TEST(ShaderBlob, FuzzSeeds)
    {
        const char* dir = std::getenv("VZ_WRITE_SHADER_SEEDS");
        if (dir == nullptr)
            GTEST_SKIP() << "seeds are written only on request";
        using namespace ShaderBlobWriter;
        Entry entry;
        entry.programType = 9;
        entry.keywords = {"SEED_KEYWORD"};
        entry.code = {1, 2, 3, 4, 5};
        entry.channels = {{0, 0}, {3, 3}};
        entry.blocks = {Block{"", 0, {Parameter{"_Color", 0, 1, 4, false, 0, 0}}, {}},
                        Block{"Props", 64, {Parameter{"_M", 0, 4, 4, true, 0, 16}},
                              {Struct{"Items", 0, 2, 16, {Parameter{"_V", 0, 1, 4, false, 0, 0}}}}}};
        entry.bindings = {Binding{"_MainTex", 0, 0, 1, 4}, Binding{"Props", 1, 0, 0, 0}, Binding{"", 4, 1, 7, 0}};
        Entry older = entry;
        older.version = 201708219;
        // Entry 0 is in the current format and entry 1 in an older one, so a single blob covers
        // both layouts.
        const Bytes blob = WriteSubProgramBlob({WriteEntry(entry), WriteEntry(older)});

        ShaderHolder shader;
        shader->SetName("Seed/Shader");
        SerializedPass pass;
        pass.m_ProgramMask = 1u << 1;
        SerializedSubProgram sub;
        // Refers to the first entry of the blob above, the one in the current format.
        sub.m_BlobIndex = 0;
        sub.AddVectorParam("_Color", 0, 0, 0, 4);
        pass.m_Programs[1].m_SubPrograms.push_back(sub);
        pass.m_HasProceduralInstancingVariant = true;
        shader->GetParsedForm()->m_SubShaders.resize(1);
        shader->GetParsedForm()->m_SubShaders[0].m_Passes.push_back(pass);
        shader->GetNonModifiableTextures().push_back({"_Ramp", ShaderTexturePPtr(3)});
        AttachPlatformBlobs(*shader, {{9, blob}, {14, blob}});
        const dynamic_array<uint8_t> stored = WriteShader(*shader);

        // The mode byte combines two choices, as the calls below show: the low bits pick binary
        // (0), type tree (1) or a bare sub-program blob (2), and the bits from 2 up pick the
        // renderer, so binary for metal is 3 << 2 = 12. EXPECT reports a failed write and lets the
        // remaining seeds be written.
        auto write = [&](const char* name, uint8_t mode, const uint8_t* data, size_t size) {
            EXPECT_TRUE(WriteFuzzSeed(dir, name, mode, data, size)) << name;
        };
        write("shader-binary-gles3", 0 | (2 << 2), stored.data(), stored.size());
        write("shader-binary-metal", 0 | (3 << 2), stored.data(), stored.size());
        write("shader-typetree-gles2", 1 | (1 << 2), stored.data(), stored.size());
        write("subprogram-blob", 2, blob.data(), blob.size());
    }
}

}  // namespace ShaderBlobTestsFile
