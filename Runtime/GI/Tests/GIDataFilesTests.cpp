/*
 * Tests the GI data files from both sides: records are written to a file, read back and compared,
 * and then files are given wrong headers, cut short or filled with impossible lengths to see the
 * readers refuse them. The sample builders allocate blocks that the tests free after writing,
 * while records returned by a reader are freed with the matching destroy call. Later tests follow
 * the stream's paged and direct paths at the page boundary and check how the opener maps a scene
 * path to a file on its own or in an archive.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/MemoryFileSystem.h"
#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"
#include "Runtime/GI/Enlighten/RadiosityData/ChartIndexMap.h"
#include "Runtime/GI/Tests/GITestSupport.h"

// The kit's names stay inside this file's namespace, away from the batch
// files compiled after it.
namespace gi_data_files_tests
{
using namespace Enlighten;
using namespace gitest;

namespace
{
// A test that uses this path writes its own content first and removes the file at its end, so no
// test depends on another's bytes.
const std::string kFile = "mem:/gi/data.bin";

// Opens the fixture file and reads it with one reader.
template<class Read>
auto ReadFile(const std::string& path, Read read)
{
    FileAccessor file;
    // EXPECT rather than ASSERT, because a fatal assertion returns no value and can't be used in a
    // function that has a result.
    EXPECT_TRUE(file.OpenPath(path.c_str(), kFileOpenRead));
    VezozGeoStream stream(file);
    auto result = read(stream);
    // The stream is still alive here and flushes in its destructor, after the close; a stream used
    // for reading has no dirty page, so that flush writes nothing.
    file.Close();
    return result;
}

// Each block has a different shape: one with a tag and solver type, a short one, an empty one, and
// one of 5000 bytes that exceeds the stream's 4096-byte page. The caller owns the blocks and frees
// them with FreeBlocks.
InputWorkspace SampleWorkspace()
{
    InputWorkspace iws;
    iws.m_Id = Geo::GeoGuid{11, 12};
    iws.m_Main = Block("main block", 7, 5);
    iws.m_Optional2 = Block("two");
    iws.m_Optional8 = Block("");
    iws.m_Optional16 = Block(std::string(5000, 'x'));
    return iws;
}

void FreeBlocks(InputWorkspace& iws)
{
    for (DataBlock* b : {&iws.m_Main, &iws.m_Optional2, &iws.m_Optional8, &iws.m_Optional16})
        FreeDataBlock(*b);
}

RadSystemCore SampleCore()
{
    RadSystemCore rsc;
    rsc.SetSystemGuid(Geo::GeoGuid{1, 2});
    rsc.SetOutputSize(8, 4);
    rsc.m_Main = Block("core", 0, 1);
    rsc.m_Optional8 = Block("eight");
    rsc.m_Optional4 = Block("four");
    rsc.m_Optional1 = Block("one");
    return rsc;
}

void FreeBlocks(RadSystemCore& rsc)
{
    for (DataBlock* b : {&rsc.m_Main, &rsc.m_Optional8, &rsc.m_Optional4, &rsc.m_Optional1})
        FreeDataBlock(*b);
}

RadProbeSetCore SampleProbeSetCore()
{
    RadProbeSetCore rpc;
    rpc.SetNumProbes(3);
    const char* texts[5] = {"p1", "p8", "p2", "p4", "p16"};
    for (int i = 0; i < 5; ++i)
        rpc.m_Blocks[i] = Block(texts[i], uint16_t(i), 5);
    return rpc;
}

ClusterAlbedoWorkspaceMaterialData SampleMaterial()
{
    ClusterAlbedoWorkspaceMaterialData caw;
    caw.m_Id = Geo::GeoGuid{5, 6};
    caw.m_First = Block("first");
    caw.m_Second = Block("second");
    return caw;
}
} // namespace

TEST(GIDataFiles, RelativePathsAndSolverNames)
{
    Hash128 hash;
    const uint8_t bytes[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    std::memcpy(hash.hashData.bytes, bytes, 16);
    // The first two hex digits of the hash name the folder, here 01, and the file name repeats the
    // whole hash. The suffix is added as given, even with a dot inside it.
    EXPECT_EQ(MakeGIDataRelativePath(hash, "iws"), "01/0123456789abcdef0123456789abcdef.iws");
    EXPECT_EQ(MakeGIDataRelativePath(hash, "iws.neo"), "01/0123456789abcdef0123456789abcdef.iws.neo");

    struct Case
    {
        int32_t type;
        const char* name;
    };
    // Types -1 and 5 share a name, and numbers without a name of their own give nil, on both sides
    // of the range.
    for (const Case& c : {Case{-1, "neo"}, Case{0, "ref"}, Case{1, "sse"}, Case{2, "nil"}, Case{5, "neo"}, Case{6, "nil"}, Case{-2, "nil"}})
        EXPECT_STREQ(GetSolverTypeName(c.type), c.name) << c.type;
    EXPECT_STREQ(GetSolverTypeName(static_cast<const InputWorkspace*>(nullptr)), "ref");
}

TEST(GIDataFiles, RecordsRoundTripThroughTheStream)
{
    {
        InputWorkspace iws = SampleWorkspace();
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteInputWorkspace(s, iws); }));
        // Freed before the file is read, so the texts compared below can come from nowhere but the
        // file.
        FreeBlocks(iws);
        // -1 sets every bit of the mask, so all the optional blocks are loaded.
        InputWorkspace* read = ReadFile(kFile, [](VezozGeoStream& s) { return ReadInputWorkspace(s, -1); });
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->m_Id, (Geo::GeoGuid{11, 12}));
        EXPECT_EQ(BlockText(read->m_Main), "main block");
        EXPECT_EQ(read->m_Main.m_Tag, 7);
        EXPECT_STREQ(GetSolverTypeName(read), "neo");
        EXPECT_EQ(BlockText(read->m_Optional2), "two");
        EXPECT_EQ(read->m_Optional8.m_DataStart, nullptr) << "an empty block has no bytes";
        EXPECT_EQ(BlockText(read->m_Optional16), std::string(5000, 'x')) << "a block larger than the page";
        EXPECT_EQ(uintptr_t(read->m_Optional16.m_DataStart) % 16, 0u);
        DestroyInputWorkspace(read);
    }
    {
        RadProbeSetCore rpc = SampleProbeSetCore();
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteRadProbeSetCore(s, rpc); }));
        for (DataBlock& b : rpc.m_Blocks)
            FreeDataBlock(b);
        RadProbeSetCore* read = ReadFile(kFile, [](VezozGeoStream& s) { return ReadRadProbeSetCore(s, -1); });
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetNumProbes(), 3u);
        EXPECT_EQ(BlockText(read->m_Blocks[4]), "p16");
        EXPECT_STREQ(GetSolverTypeName(read), "neo");
        DestroyRadProbeSetCore(read);
    }
    {
        ClusterAlbedoWorkspaceMaterialData caw = SampleMaterial();
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteClusterAlbedoWorkspaceMaterialData(s, caw); }));
        FreeDataBlock(caw.m_First);
        FreeDataBlock(caw.m_Second);
        ClusterAlbedoWorkspaceMaterialData* read = ReadFile(kFile, [](VezozGeoStream& s) { return ReadClusterAlbedoWorkspaceMaterialData(s); });
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(BlockText(read->m_Second), "second");
        DestroyClusterAlbedoWorkspaceMaterialData(read);
    }
    {
        ASSERT_TRUE(WriteGIFile(kFile, [](Geo::IGeoStream& s) { return WriteVisibilityData(s, "visible", 7); }));
        int32_t length = 0;
        void* vis = ReadFile(kFile, [&](VezozGeoStream& s) { return ReadVisibilityData(s, &length); });
        ASSERT_NE(vis, nullptr);
        // The bytes carry no terminating zero, so the text is built from the returned length; the
        // buffer belongs to the caller and goes back through the aligned free.
        EXPECT_EQ(std::string(static_cast<char*>(vis), size_t(length)), "visible");
        GEO_ALIGNED_FREE(vis, "vis");
    }
    {
        const uint32_t values[6] = {1, 2, 3, 4, 5, 6};
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteChartIndexMap(s, 3, 2, values); }));
        // Starts empty: Read takes the sides from the file and makes room for 3 x 2 = 6 values,
        // the last at index 5.
        ChartIndexMap* map = ChartIndexMap::Create(0, 0);
        EXPECT_TRUE(ReadFile(kFile, [&](VezozGeoStream& s) { return ChartIndexMap::Read(*map, s); }));
        EXPECT_EQ(map->m_Width, 3);
        EXPECT_EQ(map->m_Values[5], 6u);
        ChartIndexMap::Destroy(map);
    }
    {
        // Four floats are stored for each probe, so the y of probe 1 is at 1 * 4 + 1 = 5, where
        // the value is 5.
        const float xyzw[8] = {1, 2, 3, 0, 4, 5, 6, 0};
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteProbeSetPositions(s, 2, xyzw); }));
        ProbeSetPositions* positions = ProbeSetPositions::Create();
        EXPECT_TRUE(ReadFile(kFile, [&](VezozGeoStream& s) { return ProbeSetPositions::Read(*positions, s); }));
        ASSERT_EQ(positions->GetPositions().size(), 2u);
        EXPECT_EQ(positions->GetPositions()[1].y, 5.0f);
        ProbeSetPositions::Destroy(positions);
    }
    {
        RGBXTexture texture;
        ASSERT_TRUE(texture.Resize(2, 1));
        texture.GetTexels()[1] = 0xff00ff00u;
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return texture.Write(s); }));
        RGBXTexture read;
        EXPECT_TRUE(ReadFile(kFile, [&](VezozGeoStream& s) { return read.Read(s, ~0u); }));
        EXPECT_EQ(read.GetTexels()[1], 0xff00ff00u);
    }
    RemoveFile(kFile);
}

TEST(GIDataFiles, SystemCoreLoadsOnlyTheMaskedOptionalBlock)
{
    RadSystemCore rsc = SampleCore();
    ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteRadSystemCore(s, rsc); }));
    FreeBlocks(rsc);
    // Mask 4 selects the block of that number; the other two must stay without bytes, while the
    // main block is loaded as well.
    RadSystemCore* read = ReadFile(kFile, [](VezozGeoStream& s) { return ReadRadSystemCore(s, 4); });
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetOutputWidth(), 8);
    EXPECT_EQ(read->GetOutputHeight(), 4);
    EXPECT_EQ(BlockText(read->m_Main), "core");
    EXPECT_EQ(read->m_Optional8.m_DataStart, nullptr);
    EXPECT_EQ(read->m_Optional1.m_DataStart, nullptr);
    EXPECT_EQ(BlockText(read->m_Optional4), "four");
    int32_t w = 0, h = 0;
    EXPECT_TRUE(GetTextureSize(read, kOutputIrradiance, w, h));
    EXPECT_EQ(w * h, 32);
    DestroyRadSystemCore(read);
    RemoveFile(kFile);
}

TEST(GIDataFiles, HeadersAreChecked)
{
    LogRecorder log;
    // Right magic, wrong version: null and no message (the caller names the file).
    InputWorkspace iws = SampleWorkspace();
    ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return WriteInputWorkspace(s, iws, 16); }));
    FreeBlocks(iws);
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadInputWorkspace(s, -1); }), nullptr);
    // Checked before the next part, since the recorder goes on collecting and the list below is
    // compared as a whole.
    EXPECT_TRUE(log.messages.empty());

    // Wrong magic: each reader says so.
    ASSERT_TRUE(WriteGIFile(kFile, [](Geo::IGeoStream& s) { return WriteHeader(s, 0x12345678u, 17) && WriteHeader(s, 0, 0); }));
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadInputWorkspace(s, -1); }), nullptr);
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadRadSystemCore(s, 4); }), nullptr);
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadRadProbeSetCore(s, -1); }), nullptr);
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadClusterAlbedoWorkspaceMaterialData(s); }), nullptr);
    // Comparing the whole list also proves that each reader logs one message and no more, in the
    // order of the calls.
    EXPECT_EQ(log.messages, (std::vector<std::string>{"ReadInputWorkspace failed : invalid data format",
                                                      "ReadRadSystemCore failed : invalid data format",
                                                      "ReadRadProbeSetCore failed : invalid data format",
                                                      "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"}));
    RemoveFile(kFile);
}

TEST(GIDataFiles, DamagedFilesAreRefusedAndFreed)
{
    // Every cut of each file fails with its reader's text; the address
    // sanitizer sees that nothing read before the cut is left behind.
    struct Kind
    {
        const char* reader;
        std::function<bool(Geo::IGeoStream&)> write;
        std::function<bool(VezozGeoStream&)> read;
    };
    // The lambdas below hold these samples by reference and run in the loop, so the blocks may be
    // freed only after it.
    InputWorkspace iws = SampleWorkspace();
    RadSystemCore rsc = SampleCore();
    RadProbeSetCore rpc = SampleProbeSetCore();
    ClusterAlbedoWorkspaceMaterialData caw = SampleMaterial();
    const Kind kinds[] = {
        {"ReadInputWorkspace", [&](Geo::IGeoStream& s) { return WriteInputWorkspace(s, iws); },
         [](VezozGeoStream& s) {
             InputWorkspace* r = ReadInputWorkspace(s, -1);
             DestroyInputWorkspace(r);
             return r != nullptr;
         }},
        {"ReadRadSystemCore", [&](Geo::IGeoStream& s) { return WriteRadSystemCore(s, rsc); },
         [](VezozGeoStream& s) {
             RadSystemCore* r = ReadRadSystemCore(s, 4);
             DestroyRadSystemCore(r);
             return r != nullptr;
         }},
        {"ReadRadProbeSetCore", [&](Geo::IGeoStream& s) { return WriteRadProbeSetCore(s, rpc); },
         [](VezozGeoStream& s) {
             RadProbeSetCore* r = ReadRadProbeSetCore(s, -1);
             DestroyRadProbeSetCore(r);
             return r != nullptr;
         }},
        {"ReadClusterAlbedoWorkspaceMaterialData", [&](Geo::IGeoStream& s) { return WriteClusterAlbedoWorkspaceMaterialData(s, caw); },
         [](VezozGeoStream& s) {
             ClusterAlbedoWorkspaceMaterialData* r = ReadClusterAlbedoWorkspaceMaterialData(s);
             DestroyClusterAlbedoWorkspaceMaterialData(r);
             return r != nullptr;
         }},
    };
    for (const Kind& kind : kinds)
    {
        ASSERT_TRUE(WriteGIFile(kFile, kind.write));
        const std::vector<uint8_t> whole = ReadBytes(kFile);
        // The cuts fall near the start, in the middle and one byte before the end. A new kind must
        // produce at least 30 bytes, or the range built from begin() + cut would pass the end of
        // the vector.
        for (size_t cut : {size_t(8), size_t(12), size_t(30), whole.size() / 2, whole.size() - 1})
        {
            ASSERT_TRUE(WriteBytes(kFile, std::vector<uint8_t>(whole.begin(), whole.begin() + cut)));
            LogRecorder log;
            EXPECT_FALSE(ReadFile(kFile, kind.read)) << kind.reader << " cut at " << cut;
            EXPECT_EQ(log.messages, std::vector<std::string>{std::string(kind.reader) + " failed : corrupt data"}) << cut;
        }
    }
    FreeBlocks(iws);
    FreeBlocks(rsc);
    for (DataBlock& b : rpc.m_Blocks)
        FreeDataBlock(b);
    FreeDataBlock(caw.m_First);
    FreeDataBlock(caw.m_Second);
    RemoveFile(kFile);
}

TEST(GIDataFiles, StoredLengthsAndCountsAreBoundedByTheFile)
{
    struct Case
    {
        const char* what;
        int32_t length;
    };
    // A block header whose length is negative (it would seek backwards) or
    // beyond the file (it would size an allocation from damage).
    for (const Case& c : {Case{"negative", -8}, Case{"huge", 0x7ffffff0}, Case{"one past the end", 3}})
    {
        // The record is built by hand so that the stored length can disagree with its bytes. Two
        // bytes follow the length field, so a stored length of 3 is one too many, and -8 and
        // 0x7ffffff0 are far outside.
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) {
            const uint16_t tag = 0, solver = 0;
            const Geo::GeoGuid id;
            return WriteHeader(s, kGIDataMagic, kInputWorkspaceVersion) && s.Write(&id, 16, 1) == 1 && s.Write(&tag, 2, 1) == 1 &&
                   s.Write(&solver, 2, 1) == 1 && s.Write(&c.length, 4, 1) == 1 && s.Write("ab", 1, 2) == 2;
        }));
        LogRecorder log;
        EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadInputWorkspace(s, -1); }), nullptr) << c.what;
        EXPECT_EQ(log.Count("ReadInputWorkspace failed : corrupt data"), 1) << c.what;
    }
    // Visibility data, chart maps and probe positions the same way.
    ASSERT_TRUE(WriteGIFile(kFile, [](Geo::IGeoStream& s) { return WriteVisibilityData(s, "abc", 3); }));
    std::vector<uint8_t> vis = ReadBytes(kFile);
    // The stored length still says 3, but 2 bytes are left.
    vis.pop_back();
    ASSERT_TRUE(WriteBytes(kFile, vis));
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadVisibilityData(s); }), nullptr) << "short vis";
    const int32_t negative = -5;
    ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return s.Write(&negative, 4, 1) == 1; }));
    EXPECT_EQ(ReadFile(kFile, [](VezozGeoStream& s) { return ReadVisibilityData(s); }), nullptr) << "negative vis";

    struct Sides
    {
        int32_t width, height;
        bool ok;
    };
    // With 0 x 5 there are no values to store, so the two sides alone are a whole file. -1 x -1
    // has the plausible product 1, so the sides have to be checked by themselves. 65536 x 65536 is
    // 2^32, which becomes 0 in 32 bits and would pass for an empty map. 2 x 2 is sensible, but its
    // four values are absent.
    for (const Sides& c : {Sides{0, 5, true}, Sides{-1, -1, false}, Sides{65536, 65536, false}, Sides{2, 2, false}})
    {
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return s.Write(&c.width, 4, 1) == 1 && s.Write(&c.height, 4, 1) == 1; }));
        ChartIndexMap* map = ChartIndexMap::Create(0, 0);
        EXPECT_EQ(ReadFile(kFile, [&](VezozGeoStream& s) { return ChartIndexMap::Read(*map, s); }), c.ok) << c.width << "x" << c.height;
        ChartIndexMap::Destroy(map);
    }
    {
        // 2^16 x 2^14 texels of 4 bytes make 2^32 bytes, which is 0 in 32-bit arithmetic; the size
        // has to be worked out in 64 bits to see that the 4 bytes present don't suffice.
        const int32_t sides[2] = {65536, 16384};
        ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return s.Write(sides, 4, 2) == 2 && s.Write("1234", 1, 4) == 4; }));
        RGBXTexture texture;
        EXPECT_FALSE(ReadFile(kFile, [&](VezozGeoStream& s) { return texture.Read(s, ~0u); })) << "a texture larger than its file";
        EXPECT_EQ(texture.GetTexels(), nullptr);
    }
    const uint32_t count = 0xffffffffu;
    ASSERT_TRUE(WriteGIFile(kFile, [&](Geo::IGeoStream& s) { return s.Write(&count, 4, 1) == 1; }));
    ProbeSetPositions* positions = ProbeSetPositions::Create();
    // The file ends right after the count, so no position can be read, and the list must stay
    // empty.
    EXPECT_FALSE(ReadFile(kFile, [&](VezozGeoStream& s) { return ProbeSetPositions::Read(*positions, s); }));
    EXPECT_TRUE(positions->GetPositions().empty());
    ProbeSetPositions::Destroy(positions);
    RemoveFile(kFile);
}

TEST(VezozGeoStream, PageAndDirectReads)
{
    // One full page and 4 bytes more, so the reads below can end on, cross and pass the boundary
    // at 4096.
    std::vector<uint8_t> bytes(4100);
    // Multiplying by 7 gives a pattern that repeats after 256 bytes, so data taken from a slightly
    // wrong offset doesn't match.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    ASSERT_TRUE(WriteBytes(kFile, bytes));
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath(kFile.c_str(), kFileOpenRead));
    {
        // Ends at the page's boundary: from the page, the file not at its end.
        VezozGeoStream stream(file);
        uint8_t out[10];
        stream.Seek(4086);
        // 4086 + 10 = 4096 just fits page 0. The page came back full, so the stream can't take it
        // for the last one and IsEnd stays false.
        EXPECT_EQ(stream.Read(out, 1, 10), 10u);
        EXPECT_EQ(std::memcmp(out, bytes.data() + 4086, 10), 0);
        EXPECT_FALSE(stream.IsEnd());
        EXPECT_EQ(stream.Tell(), 4096u);
    }
    {
        // Across the boundary: straight from the file, and that is its end.
        VezozGeoStream stream(file);
        uint8_t out[10];
        stream.Seek(4090);
        // 4090 + 10 = 4100 goes past the page, so the page is left alone and the bytes are read
        // directly; the position then equals the file size.
        EXPECT_EQ(stream.Read(out, 1, 10), 10u);
        EXPECT_EQ(std::memcmp(out, bytes.data() + 4090, 10), 0);
        EXPECT_TRUE(stream.IsEnd());
        EXPECT_TRUE(stream.IsOk());
    }
    {
        // A direct read that stops short of the end does not claim the end.
        VezozGeoStream stream(file);
        uint8_t out[8];
        stream.Seek(4090);
        EXPECT_EQ(stream.Read(out, 1, 8), 8u);
        EXPECT_FALSE(stream.IsEnd());
    }
    {
        // Reading to the end keeps the short last piece, and stops.
        VezozGeoStream stream(file);
        Geo::GeoByteBuffer all;
        EXPECT_TRUE(stream.ReadToEnd(all));
        ASSERT_EQ(all.Size(), bytes.size());
        EXPECT_EQ(std::memcmp(all.Data(), bytes.data(), bytes.size()), 0);
    }
    {
        // Past the end: nothing, and the stream is no longer ok.
        VezozGeoStream stream(file);
        uint8_t out[4];
        stream.Seek(5000);
        // The seek itself is accepted. The page at 4096 yields 4 bytes and ends at 4100, short of
        // 5000, so the read falls through to the direct path, which gets no data and clears the ok
        // flag.
        EXPECT_EQ(stream.Read(out, 4, 1), 0u);
        EXPECT_FALSE(stream.IsOk());
    }
    file.Close();
    RemoveFile(kFile);
}

TEST(VezozGeoStream, WritesReachTheFileWhenTheStreamGoes)
{
    FileAccessor file;
    ASSERT_TRUE(file.OpenPath(kFile.c_str(), kFileOpenWrite));
    {
        // The inner scope matters: the stream must be destroyed, and so flushed, while the file is
        // still open.
        VezozGeoStream stream(file);
        EXPECT_EQ(stream.Write("small", 1, 5), 5u);
        const std::string big(9000, 'b');
        // 9000 bytes don't fit the page, so the 5 buffered ones are flushed first, and these go
        // directly to the file from position 5.
        EXPECT_EQ(stream.Write(big.data(), 1, big.size()), big.size());
        EXPECT_EQ(stream.Write("tail", 1, 4), 4u);
        // 5 + 9000 + 4: the position counts the last 4 bytes although they are still in the page.
        EXPECT_EQ(stream.Tell(), 9009u);
    }
    file.Close();
    const std::vector<uint8_t> bytes = ReadBytes(kFile);
    ASSERT_EQ(bytes.size(), 9009u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 5), "small");
    EXPECT_EQ(std::string(bytes.end() - 4, bytes.end()), "tail");
    RemoveFile(kFile);
}


TEST(GIDataFiles, OpeningFindsLightmapsInArchivesAndReportsMissingFiles)
{
    const core::string relative = "ab/abcdef.iws";
    {
        LogRecorder log;
        FileAccessor file;
        EXPECT_FALSE(OpenGIDataFile(file, "mem:/gi/scene", relative, false));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Failed opening GI file at relative path: 'ab/abcdef.iws'. Absolute path: 'mem:/gi/scene/ab/abcdef.iws'.\n");
        EXPECT_FALSE(OpenGIDataFile(file, "mem:/gi/scene", relative, true));
        EXPECT_EQ(log.messages.size(), 1u) << "silent";
    }
    ASSERT_TRUE(WriteBytes("mem:/gi/scene/ab/abcdef.iws", {1, 2, 3}));
    {
        FileAccessor file;
        EXPECT_TRUE(OpenGIDataFile(file, "mem:/gi/scene", relative, false));
        EXPECT_EQ(file.Size(), 3u);
        file.Close();
    }
    RemoveFile("mem:/gi/scene/ab/abcdef.iws");

    // Inside an archive the scene's folder holds no GI files; they sit in
    // "Lightmaps" under the archive's first folder.
    MemoryFileSystem archive("archive:/");
    ASSERT_TRUE(GetFileSystem()->Mount(&archive));
    ASSERT_NE(GetIAssetBundle(), nullptr) << "the asset-bundle module starts with the engine";
    // The mounted name and the module's prefix must agree, or the paths below would not count as
    // archive paths.
    ASSERT_STREQ(GetIAssetBundle()->GetArchivePathPrefix(), "archive:/");
    ASSERT_TRUE(WriteBytes("archive:/CAB-1/Lightmaps/ab/abcdef.iws", {9, 9}));
    {
        LogRecorder log;
        FileAccessor file;
        // The folders after CAB-1 are replaced by Lightmaps, so Scenes/Level plays no part in the
        // path that is opened.
        EXPECT_TRUE(OpenGIDataFile(file, "archive:/CAB-1/Scenes/Level", relative, false));
        EXPECT_EQ(file.Size(), 2u);
        file.Close();
        EXPECT_TRUE(log.messages.empty());
        EXPECT_FALSE(OpenGIDataFile(file, "archive:/CAB-1/Scenes/Level", "ab/missing.iws", false));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("Absolute path: 'archive:/CAB-1/Lightmaps/ab/missing.iws'"), std::string::npos) << log.messages[0];
    }
    RemoveFile("archive:/CAB-1/Lightmaps/ab/abcdef.iws");
    // The archive is a local object, so it has to leave the file system before it goes out of
    // scope.
    GetFileSystem()->Unmount(&archive);
}
} // namespace gi_data_files_tests
