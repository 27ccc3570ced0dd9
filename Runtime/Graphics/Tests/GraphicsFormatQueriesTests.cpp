/*
 * Checks the graphics format queries, the Crunch decompression path and the support records that
 * scripts read. The Crunch tests swap in a fake kit of four functions that read a plain container
 * built by MakeRaw, so the expected bytes are known in advance. FakeOpen keeps a pointer to that
 * container in gFake, and the later kit calls read from it and log what they unpacked there.
 * FakeKitScope installs the kit and clears gFake, so it must be alive around a decompression that
 * is meant to succeed. The format tests need no such set-up and compare results for chosen codes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Crunch/CrunchDecompressor.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/CrunchDecompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"

// This file's own names: its test program compiles as one unit.
namespace GraphicsFormatQueriesTestsFile
{

namespace
{
// Matches on a substring, so the captured message may carry more text before or after the expected
// words.
bool Logged(const GfxLogCapture& log, const std::string& text)
{
    for (const std::string& m : log.messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

// A container of raw blocks that the fake kit reads: a header, then every
// level of every face in level order, each level's faces one after another.
struct RawHeader
{
    // The header is copied in and out with memcpy, so it must stay trivially copyable. Its sizeof,
    // padding included, is also the offset of the first block.
    uint32_t width, height, levels, faces;
    int32_t format;
    uint32_t version;
    // Level at which unpacking fails; -1 for none.
    int32_t failLevel;
    bool failClose;
};

// The data pointer borrows the caller's container, which must outlive the close. The two lists
// grow together, one entry for each level that unpacked.
struct FakeState
{
    const uint8_t* data = nullptr;
    std::vector<int32_t> levelsUnpacked;
    std::vector<uint32_t> pitches;
};
FakeState gFake;

// The context handed out is the address of the one global state, so only one container can be open
// at a time. Input shorter than the header gives null, which keeps the later header copies within
// bounds.
crunch::Context FakeOpen(const void* data, uint32_t size)
{
    if (size < sizeof(RawHeader))
        return nullptr;
    gFake.data = static_cast<const uint8_t*>(data);
    return &gFake;
}

bool FakeInfo(const void* data, uint32_t, crunch::TextureInfo* info)
{
    // The header is copied out rather than cast, since a byte buffer promises no alignment for its
    // fields.
    RawHeader h;
    std::memcpy(&h, data, sizeof(h));
    info->width = h.width;
    info->height = h.height;
    info->levels = h.levels;
    info->faces = h.faces;
    info->format = h.format;
    info->formatVersion = h.version;
    return true;
}

bool FakeUnpack(crunch::Context, void** faces, uint32_t faceCount, uint32_t faceBytes, uint32_t rowPitch, uint32_t level)
{
    RawHeader h;
    std::memcpy(&h, gFake.data, sizeof(h));
    // The failing level returns before it is recorded, so levelsUnpacked lists successes only.
    if ((int32_t)level == h.failLevel)
        return false;
    gFake.levelsUnpacked.push_back((int32_t)level);
    gFake.pitches.push_back(rowPitch);
    const uint8_t* p = gFake.data + sizeof(RawHeader);
    uint32_t w = h.width, ht = h.height;
    // Steps over the larger levels to find the wanted one. For level 2 of the 8 x 8 texture with
    // two faces it skips 32 * 2 + 8 * 2 = 80 bytes after the header.
    for (uint32_t l = 0; l < level; ++l)
    {
        p += ComputeTextureSize((int32_t)w, (int32_t)ht, 10) * h.faces;
        // Halving stops at 1, so a narrow texture keeps a size of at least one pixel in both
        // directions.
        w = std::max(w / 2, 1u);
        ht = std::max(ht / 2, 1u);
    }
    // faceBytes serves as the stride between faces too, so it must equal the level's true size per
    // face or the second face would be read from the wrong place.
    for (uint32_t f = 0; f < faceCount; ++f)
        std::memcpy(faces[f], p + (size_t)f * faceBytes, faceBytes);
    return true;
}

bool FakeClose(crunch::Context)
{
    RawHeader h;
    std::memcpy(&h, gFake.data, sizeof(h));
    return !h.failClose;
}

const crunch::Kit kFakeKit = {&FakeOpen, &FakeInfo, &FakeUnpack, &FakeClose};

struct FakeKitScope
{
    // Starting from a fresh state keeps levels recorded by an earlier scope out of this one's
    // lists.
    FakeKitScope() { crunch::SetKit(&kFakeKit); gFake = FakeState(); }
    // Passing null puts the built-in kit back, which the end of FailuresAreReported depends on.
    ~FakeKitScope() { crunch::SetKit(nullptr); }
};

// An 8 x 8 DXT1 texture of two faces with three levels, each level's bytes
// holding its level number.
std::vector<uint8_t> MakeRaw(uint32_t version, int32_t failLevel = -1, bool failClose = false)
{
    RawHeader h{8, 8, 3, 2, 0, version, failLevel, failClose};
    std::vector<uint8_t> bytes(sizeof(h));
    std::memcpy(bytes.data(), &h, sizeof(h));
    // Bytes per face: 8 x 8 is four 4 x 4 blocks of 8 bytes, while 4 x 4 and 2 x 2 each fill one
    // block.
    const uint64_t sizes[3] = {32, 8, 8};
    // The fill byte is the level index plus one, so level 1 reads as 2 and level 2 as 3.
    for (int level = 0; level < 3; ++level)
        bytes.insert(bytes.end(), sizes[level] * 2, (uint8_t)(level + 1));
    return bytes;
}
}

TEST(GraphicsFormatQueries, DescriptionsOfFormats)
{
    struct Case { int32_t format; const char* text; };
    const Case cases[] = {
        {0, "None"}, {4, "RGBA8 sRGB"}, {8, "RGBA8 UNorm"}, {49, "R32 SFloat"}, {54, "Alpha8 UNorm"}, {55, "Alpha16 UNorm"},
        {53, "Luminance8 UNorm"}, {141, "YUV"}, {90, "D16 UNorm"}, {66, "RGBA4 UNorm"}, {97, "RGB Compressed DXT1 UNorm"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(GetGraphicsFormatString(c.format).c_str()), c.text) << c.format;
}

TEST(GraphicsFormatQueries, SizesKindsAndMultisampleUsages)
{
    EXPECT_EQ(ComputeGraphicsFormatSize(8, 3, 2), 24u);
    // Partial blocks round up: 5 x 5 needs 2 x 2 blocks of 8 bytes, which makes 32.
    EXPECT_EQ(ComputeGraphicsFormatSize(97, 5, 5), 32u);
    EXPECT_EQ(ComputeGraphicsFormatSize(8, 0, 2), 0u);
    EXPECT_EQ(ComputeGraphicsFormatSize3D(8, 2, 2, 3), 48u);
    EXPECT_EQ(GetRowSize(8, 10), 40u);
    EXPECT_TRUE(IsSRGBFormat(4));
    EXPECT_TRUE(IsHalfFormat(48));
    EXPECT_TRUE(IsFloat32Format(52));
    EXPECT_FALSE(IsHalfFormat(52));
    EXPECT_TRUE(IsPacked16BitColorFormat(68));
    EXPECT_TRUE(IsDepthFormat(90));
    EXPECT_TRUE(IsCompressedFormat(97));
    EXPECT_EQ(GetMSAAUsageEntry(2).samples, 4);
    EXPECT_EQ(GetMSAAUsageIndex(8), 3);
    // A sample count of 3 matches no entry and falls back to index 0.
    EXPECT_EQ(GetMSAAUsageIndex(3), 0);
    EXPECT_EQ(GetGraphicsFormat(4, true), 4);
    EXPECT_EQ(GetGraphicsFormat(4, false), 8);
    // Asking for sRGB changes nothing for texture format 18, which still gives the float format
    // 49.
    EXPECT_EQ(GetGraphicsFormat(18, true), 49);

    const uint8_t rgba[8] = {10, 20, 30, 40, 1, 2, 3, 4};
    uint8_t bgra[8] = {};
    // The first pixel 10, 20, 30, 40 must come out with 30 in front and 40 still last: the outer
    // colour channels trade places and alpha stays.
    ASSERT_TRUE(ConvertGraphicsFormatPixels(8, rgba, 59, bgra, 8, 2, 1, 1));
    EXPECT_EQ(bgra[0], 30);
    EXPECT_EQ(bgra[3], 40);
}

TEST(CrunchDecompression, WalksTheLevelsOfAllFaces)
{
    FakeKitScope scope;
    std::vector<uint8_t> raw = MakeRaw(1);
    // Size and format are passed by reference: they go in describing the container and come out
    // describing the decompressed block.
    uint32_t size = (uint32_t)raw.size();
    int32_t format = 28;
    uint8_t* block = DecompressCrunchData(raw.data(), size, format, 3, 8, 8, 2, kMemTexture, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(format, 10);
    // From mip 1: 4 x 4 (8 bytes) and 2 x 2 (8 bytes) per face.
    EXPECT_EQ(size, 32u);
    // Level 0 must not be unpacked at all when decompression starts at mip 1.
    EXPECT_EQ(gFake.levelsUnpacked, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(gFake.pitches[0], 8u);
    // The result is ordered face by face, unlike the container: bytes 0 and 8 are levels 1 and 2
    // of the first face, and byte 16 starts the second face at level 1 again.
    EXPECT_EQ(block[0], 2);
    EXPECT_EQ(block[8], 3);
    EXPECT_EQ(block[16], 2);
    FreeWithLabel(block, kMemTexture);
}

TEST(CrunchDecompression, FailuresAreReported)
{
    struct Case { uint32_t version; int32_t failLevel; bool failClose; const char* text; };
    // Each case breaks a different step: the version check, the unpacking of the second level
    // after the first succeeded, and the close after all levels succeeded.
    const Case cases[] = {
        {0, -1, false, "The texture could not be loaded because it has been encoded with an older version of Crunch. This can happen when loading AssetBundles containing Crunch-compressed textures built with Vezoz version prior to 6.1"},
        {1, 1, false, "Failed unpacking crunch mip level."},
        {1, -1, true, "Failed crunch end."},
    };
    for (const Case& c : cases)
    {
        FakeKitScope scope;
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        GfxLogCapture log;
        std::vector<uint8_t> raw = MakeRaw(c.version, c.failLevel, c.failClose);
        uint32_t size = (uint32_t)raw.size();
        int32_t format = 28;
        EXPECT_EQ(DecompressCrunchData(raw.data(), size, format, 3, 8, 8, 2, kMemTexture, 0), nullptr);
        EXPECT_TRUE(Logged(log, c.text)) << c.text;
        // A failed call must leave the caller's format as it was.
        EXPECT_EQ(format, 28);
    }

    // The built-in kit refuses and says why.
    GfxLogCapture log;
    std::vector<uint8_t> raw = MakeRaw(1);
    uint32_t size = (uint32_t)raw.size();
    int32_t format = 28;
    EXPECT_EQ(DecompressCrunchData(raw.data(), size, format, 3, 8, 8, 1, kMemTexture, 0), nullptr);
    EXPECT_TRUE(Logged(log, "Failed getting crunch texture info."));
}


// The records scripts read follow the device's format usage: a texture format
// is supported when its graphics format samples, or when it is compressed and
// decoded on the CPU; a format without either is not.
TEST(GraphicsFormatQueries, TheScriptingRecordsFollowTheDetectedUsage)
{
    GraphicsCaps caps;
    // With all usages cleared, only the two entries set below can make a format count as sampled.
    std::memset(caps.formatUsage, 0, sizeof(caps.formatUsage));
    const int32_t rgba = GetGraphicsFormat(4, false);
    ASSERT_NE(rgba, 0);
    caps.formatUsage[rgba] = kFormatUsageSampleBit | kFormatUsageRenderBit;
    // The OpenGL ES device's "available" value for an ETC2 format it samples.
    const int32_t etc2 = GetGraphicsFormat(45, false);
    caps.formatUsage[etc2] = 2;
    FillScriptingFormatCaps(caps);
    // The size is asserted first because the lookups below index by graphics format code.
    ASSERT_EQ(caps.formats.size(), size_t(kGraphicsFormatCount));
    EXPECT_TRUE(caps.GetFormatCaps(rgba).sample);
    EXPECT_TRUE(caps.GetFormatCaps(rgba).render);
    EXPECT_EQ(caps.GetFormatCaps(rgba).usages, kFormatUsageSampleBit | kFormatUsageRenderBit);
    EXPECT_TRUE(caps.GetFormatCaps(etc2).sample);
    EXPECT_EQ(caps.GetFormatCaps(etc2).usages, 2u | kFormatUsageSampleBit) << "usage 0 answers as sampling does";
    EXPECT_FALSE(caps.GetFormatCaps(etc2).render);
    struct Case
    {
        int32_t textureFormat;
        bool supported;
    };
    // RGBA32 samples; RGB24 is not sampled by this device; ETC2 RGB (45) and
    // PVRTC (30) decode on the CPU; DXT1 (10) has no decoder; 35 is no format.
    for (const Case& c : {Case{4, true}, Case{3, false}, Case{45, true}, Case{30, true}, Case{10, false}, Case{35, false}})
        EXPECT_EQ(caps.textureFormats[size_t(c.textureFormat)], c.supported) << c.textureFormat;
}
}  // namespace GraphicsFormatQueriesTestsFile
