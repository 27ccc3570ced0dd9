/*
 * Exercises the work done on a texture's bytes between reading them and handing them to the
 * device. CheckUploadRequest first holds the declared sizes against the buffer, then one job is
 * chosen per request: convert images, trim a cube's skipped mips, decrunch, or none. The jobs work
 * on raw pointers into a single buffer, with the read bytes first and room for results behind
 * them, so many tests place marker bytes to catch writes outside a target. A queue without
 * workers, or a direct call of the job function, finishes the work before the test reads the
 * result.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Crunch/CrunchDecompressor.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureDecompression.h"
#include "Runtime/Graphics/TextureUploadJobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/AtomicStack.h"

namespace TextureUploadJobsTestsFile
{

namespace
{
bool Logged(const GfxLogCapture& log, const std::string& text)
{
    for (const std::string& m : log.messages)
        if (m.find(text) != std::string::npos)
            return true;
    return false;
}

// A request over a buffer the test owns: data at the start, the rest free
// for what the jobs write behind it.
struct RequestFixture
{
    // The request holds raw pointers into this vector, so it must not be resized or freed while
    // the request is in use.
    std::vector<uint8_t> buffer;
    TextureUploadRequest request;

    // dataSize counts the bytes of one image, with all six faces for a cube, and room is the extra
    // space behind the images. Two images of 64 bytes with a room of 16 make a buffer of 144
    // bytes, of which 128 count as read.
    RequestFixture(int32_t width, int32_t height, int32_t format, int32_t mipCount, int32_t dimension, uint64_t dataSize,
                   int32_t imageCount, uint64_t room)
    {
        buffer.assign((size_t)(dataSize * (uint64_t)imageCount + room), 0);
        request.readBuffer = request.data = buffer.data();
        request.readSize = dataSize * (uint64_t)imageCount;
        request.bufferSize = buffer.size();
        request.dataSize = dataSize;
        // Dimension 4 is the cube, whose bytes are split evenly between six faces; other
        // dimensions carry a face size of 0.
        request.faceSize = dimension == 4 ? dataSize / 6 : 0;
        request.imageCount = imageCount;
        request.dataWidth = request.gpuWidth = width;
        request.dataHeight = request.gpuHeight = height;
        request.format = format;
        request.packedSettings = TextureUploadSettings::Pack(mipCount, 1, dimension, 0, 1, 0, 0, 0);
        request.name = "sample";
    }
};
}

TEST(TextureUploadJobs, PoolsHoldTheirEntriesAndFreeThemAll)
{
    AtomicStack* requests = CreateUploadRequestPool(kTextureUploadPoolSize, kMemGfxDevice);
    AtomicStack* records = CreateUploadRecordPool(kTextureUploadPoolSize, kMemGfxDevice);
    std::vector<TextureUploadRequest*> taken;
    // Takes one more than the pool holds, so the last one has to be allocated on demand. All 33
    // are then returned to the stack, and destroying the pool must free the extra one as well.
    for (int32_t i = 0; i < kTextureUploadPoolSize + 1; ++i)
    {
        taken.push_back(TakeUploadRequest(requests, kMemGfxDevice));
        // Strings longer than any small-string buffer, so a leak would show.
        taken.back()->path = "/a/path/long/enough/to/leave/the/small/string/buffer/behind.resource";
        taken.back()->name = "a texture name long enough to be allocated on the heap";
    }
    EXPECT_EQ(requests->Pop(), nullptr) << "the 33rd was made anew";
    for (TextureUploadRequest* r : taken)
        ReturnUploadRequest(requests, r);
    // The requests went back with their strings still set, so an empty path shows that a request
    // is cleared somewhere between return and reuse.
    TextureUploadRequest* again = TakeUploadRequest(requests, kMemGfxDevice);
    EXPECT_TRUE(again->path.empty()) << "a taken request starts clean";
    ReturnUploadRequest(requests, again);
    std::vector<TextureDeletionRecord*> deletions;
    for (int32_t i = 0; i < kTextureUploadPoolSize; ++i)
        deletions.push_back(TakeDeletionRecord(records, kMemGfxDevice));
    EXPECT_EQ(records->Pop(), nullptr);
    for (TextureDeletionRecord* d : deletions)
        ReturnDeletionRecord(records, d);
    // Everything taken has been returned by now, so each entry is back on its stack when the pools
    // are destroyed.
    DestroyUploadRequestPool(requests, kMemGfxDevice);
    DestroyUploadRecordPool(records, kMemGfxDevice);
}

TEST(TextureUploadJobs, OneJobIsChosenPerRequest)
{
    // Some cases meet two conditions at once and pin down the precedence: conversion wins over
    // decrunching, and trimming a cube wins over decrunching too. Skipped mips on a 2D texture
    // need no job.
    struct Case
    {
        const char* what;
        int32_t format, dimension, mipSkip;
        bool conversion;
        int32_t kind;
    };
    const Case cases[] = {
        {"plain", 4, 2, 0, false, kTextureUploadJobNone},
        {"two images", 4, 2, 0, true, kTextureUploadJobConvertImages},
        {"two images from crunched data", 28, 2, 0, true, kTextureUploadJobConvertImages},
        {"cube with skipped mips", 4, 4, 2, false, kTextureUploadJobTrimCubeMips},
        {"crunched cube with skipped mips", 29, 4, 1, false, kTextureUploadJobTrimCubeMips},
        {"2D with skipped mips", 4, 2, 2, false, kTextureUploadJobNone},
        {"format 28", 28, 2, 0, false, kTextureUploadJobDecrunch},
        {"format 29", 29, 2, 0, false, kTextureUploadJobDecrunch},
        {"format 64", 64, 4, 0, false, kTextureUploadJobDecrunch},
        {"format 65", 65, 2, 0, false, kTextureUploadJobDecrunch},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TextureUploadRequest r;
        r.format = c.format;
        r.packedSettings = TextureUploadSettings::Pack(1, 1, c.dimension, 0, 1, 0, 0, 0);
        r.mipSkip = c.mipSkip;
        r.flags = c.conversion ? kTextureUploadNeedsConversion : 0;
        EXPECT_EQ(ChooseUploadJob(r), c.kind);
    }
}

TEST(TextureUploadJobs, CubeTrimLeavesTheKeptMipsOfTheSixFacesTogether)
{
    // A full 64 x 64 chain takes 21844 bytes a face, and the five levels from 16 x 16 down take
    // 1364. The room behind the six faces is exactly what the trimmed copy needs.
    const uint64_t face = CalculateMipChainSize(64, 64, 4, 7);
    const uint64_t kept = CalculateMipChainSize(16, 16, 4, 5);
    RequestFixture f(64, 64, 4, 7, 4, face * 6, 1, kept * 6);
    for (int32_t i = 0; i < 6; ++i)
        for (uint64_t b = 0; b < face; ++b)
            f.buffer[(size_t)(i * face + b)] = (uint8_t)(i * 40 + (b & 7));
    // Skipping two levels turns 64 into 16 and 7 mips into 5.
    f.request.mipSkip = 2;
    ASSERT_TRUE(CheckUploadRequest(f.request));
    // With no workers the queue runs the job inside the scheduling call, so the results can be
    // checked at once without waiting on the fence.
    JobQueue noWorkers(0, JobQueue::kWorkerScratchBlockSize, -1, "Job", "NoWorker");
    const JobFence fence = ScheduleChosenUploadJob(f.request, &noWorkers);
    EXPECT_TRUE(fence.IsEmpty()) << "without workers the job ran in the call";
    EXPECT_EQ(f.request.jobKind, kTextureUploadJobTrimCubeMips);
    EXPECT_EQ(f.request.dataWidth, 16);
    EXPECT_EQ(f.request.dataHeight, 16);
    EXPECT_EQ(f.request.MipCount(), 5);
    EXPECT_EQ(f.request.dataSize, 6 * kept);
    EXPECT_EQ(f.request.faceSize, kept);
    ASSERT_EQ(f.request.data, f.buffer.data() + face * 6) << "the faces go behind the read bytes";
    // The kept levels are the tail of each face's chain, so they are compared with the last 1364
    // bytes before the next face begins. For face 0 that is offset 20480, just after the 64 and 32
    // levels. Each face holds values 40 apart from its neighbour's, so a mixed-up face would not
    // match.
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::memcmp(f.request.data + i * kept, f.buffer.data() + (i + 1) * face - kept, (size_t)kept), 0)
            << "face " << i;
}

TEST(TextureUploadJobs, CrunchedRequestsFailWhereTheDecoderRefuses)
{
    GfxLogCapture log;
    // The 64 bytes are all zero, and decoding them fails. The request must then be marked as
    // failed and hold no converted buffer.
    RequestFixture decrunch(16, 16, 28, 1, 2, 64, 1, 0);
    JobQueue noWorkers(0, JobQueue::kWorkerScratchBlockSize, -1, "Job", "NoWorker");
    ScheduleChosenUploadJob(decrunch.request, &noWorkers);
    EXPECT_EQ(decrunch.request.jobKind, kTextureUploadJobDecrunch);
    EXPECT_TRUE(Logged(log, "DoDeCruncherJob failed."));
    EXPECT_TRUE(decrunch.request.failed) << "crunch bytes are never uploaded";
    EXPECT_EQ(decrunch.request.convertedBuffer, nullptr);

    // Two images from crunched data: the target stays as it was.
    RequestFixture convert(4, 4, 28, 1, 2, 64, 1, 64);
    convert.request.flags = kTextureUploadNeedsConversion;
    // The target lies directly behind the 64 source bytes. It is filled with a marker value so
    // that a single byte written by the failed conversion would show.
    uint8_t* target = convert.buffer.data() + 64;
    std::memset(target, 0xAB, 64);
    convert.request.paddedBlock = TextureUploadImage{target, 64, 4, 4, 1, 4, 1};
    ConvertUploadImagesJob(&convert.request);
    EXPECT_TRUE(Logged(log, "Decrunching failed."));
    for (int32_t i = 0; i < 64; ++i)
        ASSERT_EQ(target[i], 0xAB);
}

namespace
{
// Crunched DXT1 whose every image decodes to blocks of one byte value:
// 0x11 for the first image, 0x22 for the second.
crunch::Context OneValueOpen(const void* data, uint32_t size) { return size > 0 ? const_cast<void*>(data) : nullptr; }
bool OneValueInfo(const void*, uint32_t, crunch::TextureInfo* info)
{
    info->format = 0;
    info->formatVersion = 1;
    return true;
}
// Fills exactly the number of bytes asked for in each image, so an image's value depends on its
// index alone: index 0 gives 0x11 and index 1 gives 0x22.
bool OneValueUnpack(crunch::Context, void** faces, uint32_t faceCount, uint32_t faceBytes, uint32_t, uint32_t)
{
    for (uint32_t f = 0; f < faceCount; ++f)
        std::memset(faces[f], (int)(0x11 * (f + 1)), faceBytes);
    return true;
}
bool OneValueClose(crunch::Context) { return true; }
// The entries are matched by position: open, info, unpack, close.
const crunch::Kit kOneValueKit = {&OneValueOpen, &OneValueInfo, &OneValueUnpack, &OneValueClose};
}

// Decoded crunched images follow one another at their decoded size: the
// second image's target gets the second image, not bytes read at the
// crunched size's offset, past the decoded data.
TEST(TextureUploadJobs, DecrunchedImagesAreReadAtTheirDecodedSize)
{
    // The kit is global state. It is removed right after the job, before the results are checked,
    // so it does not reach later tests.
    crunch::SetKit(&kOneValueKit);
    // Two 4 x 4 images of 64 crunched bytes each; decoded, 8 bytes each.
    const uint64_t crunchedBytes = 64, targetBytes = 16;
    RequestFixture f(4, 4, 28, 1, 2, crunchedBytes, 2, targetBytes);
    f.buffer[0] = 1;
    f.request.flags = kTextureUploadNeedsConversion;
    uint8_t* target = f.buffer.data() + 2 * crunchedBytes;
    // Two 4 x 4 images in format 10 share this target, 8 bytes each, which is why its size is 16.
    f.request.paddedBlock = TextureUploadImage{target, targetBytes, 4, 4, 2, 10, 1};
    ASSERT_TRUE(CheckUploadRequest(f.request));
    GfxLogCapture log;
    ConvertUploadImagesJob(&f.request);
    crunch::SetKit(nullptr);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    // Bytes 0 to 7 belong to the first image and 8 to 15 to the second.
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_EQ(target[i], i < 8 ? 0x11 : 0x22) << i;
}

// The block rows of every block format are those its level sizes count: a
// copy between equal sizes moves exactly the level's bytes and writes
// nothing past it (PVRTC levels are 8 x 4 or 4 x 4 blocks of 8 bytes,
// padded to 16 x 8 or 8 x 8; other data is copied as bytes).
TEST(TextureUploadJobs, BlockCopiesMoveExactlyTheLevelsBytes)
{
    // Many sizes are not whole blocks, to exercise rounding up. A 5 x 9 level of format 12 needs 2
    // x 3 blocks of 16 bytes, 96 in all.
    struct Case
    {
        int32_t format, width, height;
    };
    const Case cases[] = {
        {10, 8, 4}, {12, 5, 9},  {30, 4, 4},  {30, 32, 16}, {31, 16, 8}, {32, 4, 4},
        {33, 16, 16}, {49, 7, 7}, {53, 13, 25}, {57, 9, 9},  {28, 4, 4},  {64, 8, 8},
    };
    for (const Case& c : cases)
    {
        const uint64_t bytes = ComputeTextureSize(c.width, c.height, c.format);
        std::vector<uint8_t> source((size_t)bytes);
        // Values run from 1 to 250 and then repeat. That period is no multiple of a block's 8 or
        // 16 bytes, so a block copied to a neighbouring place would not match.
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = (uint8_t)(1 + i % 250);
        // The 64 extra bytes act as a guard: all of them must still hold the marker after the
        // copy.
        std::vector<uint8_t> destination((size_t)bytes + 64, 0xEE);
        ConvertImageBlocks(c.format, source.data(), c.width, c.height, destination.data(), c.width, c.height, true);
        EXPECT_TRUE(std::equal(source.begin(), source.end(), destination.begin())) << "format " << c.format;
        EXPECT_EQ(std::count(destination.begin() + (std::ptrdiff_t)bytes, destination.end(), 0xEE), 64) << "format " << c.format;
    }
}

TEST(TextureUploadJobs, ACopyWiderThanItsSourceRepeatsTheLastColumnAndRow)
{
    // 2 x 2 RGBA32 source into a 4 x 4 padded target and a scaled 4 x 4 one.
    const uint64_t sourceBytes = 16, targetBytes = 64;
    RequestFixture f(2, 2, 4, 1, 2, sourceBytes, 1, 2 * targetBytes);
    // All four bytes of a texel get the same value, so the source texels are 10, 20, 30 and 40,
    // and comparing the first byte of each target texel is enough.
    for (int32_t i = 0; i < 16; ++i)
        f.buffer[i] = (uint8_t)(10 * (i / 4 + 1));
    f.request.flags = kTextureUploadNeedsConversion;
    f.request.paddedBlock = TextureUploadImage{f.buffer.data() + sourceBytes, targetBytes, 4, 4, 1, 4, 1};
    // The buffer holds the source at 0, the padded target at 16 and the scaled one at 80. The
    // three ranges must not overlap, or one copy would spoil the other.
    f.request.uploadBlock = TextureUploadImage{f.buffer.data() + sourceBytes + targetBytes, targetBytes, 4, 4, 1, 4, 1};
    ASSERT_TRUE(CheckUploadRequest(f.request));
    ConvertUploadImagesJob(&f.request);
    const uint8_t* padded = f.request.paddedBlock.data;
    // Coordinates are clamped to the source: column 3 of row 2 reads source column 1 of row 1,
    // which is 40.
    const uint8_t expected[4][4] = {{10, 20, 20, 20}, {30, 40, 40, 40}, {30, 40, 40, 40}, {30, 40, 40, 40}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(padded[(y * 4 + x) * 4], expected[y][x]) << x << ", " << y;
    // The buffer starts out as zeros and no source texel is 0, so a value other than 0 shows that
    // the scaling wrote here. The scaled pixels themselves are not compared.
    EXPECT_NE(f.request.uploadBlock.data[0], 0) << "the scaled target is filled too";
}

// A block-compressed source is decoded by the engine's own decoder before
// the blit: an ETC level reaches an RGBA32 target as the decoder's pixels.
TEST(TextureUploadJobs, ABlockSourceIsDecodedIntoAnUncompressedTarget)
{
    const uint8_t block[8] = {0x8C, 0x47, 0x2A, 0x6B, 0x3D, 0xE1, 0x90, 0x5F};
    const uint64_t sourceBytes = 8, targetBytes = 64;
    RequestFixture f(4, 4, 34, 1, 2, sourceBytes, 1, targetBytes);
    std::memcpy(f.buffer.data(), block, sizeof(block));
    f.request.flags = kTextureUploadNeedsConversion;
    f.request.paddedBlock = TextureUploadImage{f.buffer.data() + sourceBytes, targetBytes, 4, 4, 1, 4, 1};
    ASSERT_TRUE(CheckUploadRequest(f.request));
    GfxLogCapture log;
    ConvertUploadImagesJob(&f.request);
    EXPECT_TRUE(log.messages.empty()) << log.messages.front();
    std::vector<uint8_t> expected(64);
    // The expected pixels come from calling the decoder directly on the same block, so the test
    // checks that the job uses that decoder, not that its colours are right.
    ASSERT_TRUE(DecompressTextureImage(34, 4, 4, 4, block, sizeof(block), 4, 4, expected.data()));
    EXPECT_EQ(std::vector<uint8_t>(f.request.paddedBlock.data, f.request.paddedBlock.data + 64), expected);
    // Without this, a decoder that gave all zeros would match a target that was never written.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0), 64) << "the block decodes to something";
}

// Blocks of a source taller than its padded target fill the target's rows
// and stop there: nothing is written past the target.
TEST(TextureUploadJobs, ATallerBlockSourceIsCutToItsPaddedTarget)
{
    // DXT5 (16-byte 4 x 4 blocks): a 4 x 12 source of three block rows, a 4 x 4 target of one.
    const uint64_t sourceBytes = 48, targetBytes = 16;
    // The room of 32 bytes is the 16-byte target followed by 16 guard bytes. Copying all three
    // block rows would write 48 bytes, over the guard and beyond the buffer.
    RequestFixture f(4, 12, 12, 1, 2, sourceBytes, 1, targetBytes + 16);
    for (uint64_t i = 0; i < sourceBytes; ++i)
        f.buffer[i] = (uint8_t)(1 + i);
    std::fill(f.buffer.begin() + (std::ptrdiff_t)sourceBytes, f.buffer.end(), 0xEE);
    f.request.flags = kTextureUploadNeedsConversion;
    f.request.paddedBlock = TextureUploadImage{f.buffer.data() + sourceBytes, targetBytes, 4, 4, 1, 12, 1};
    ASSERT_TRUE(CheckUploadRequest(f.request));
    ConvertUploadImagesJob(&f.request);
    // The source bytes count up from 1 to 48, so this match can come from the first block row and
    // not from the second or third.
    EXPECT_EQ(std::memcmp(f.request.paddedBlock.data, f.buffer.data(), 16), 0) << "the first block row";
    for (uint64_t i = sourceBytes + targetBytes; i < f.buffer.size(); ++i)
        EXPECT_EQ(f.buffer[i], 0xEE) << "past the target at " << i;
}

TEST(TextureUploadJobs, RequestsWhoseSizesDisagreeWithTheirBytesAreRefused)
{
    // The 8 x 8 levels of 4-byte texels take 256 + 64 + 16 + 4 = 340 bytes, so 339 must fail. A
    // fifth mip has no size left to describe, even with 400 bytes present. Each cube face needs
    // 256 bytes and is given 255.
    struct Case
    {
        const char* what;
        int32_t width, height, format, mips, dimension;
        uint64_t dataSize;
        int32_t imageCount;
        uint64_t room;
        bool ok;
    };
    const Case cases[] = {
        {"exact chain", 8, 8, 4, 4, 2, 340, 1, 0, true},
        {"one byte short of its chain", 8, 8, 4, 4, 2, 339, 1, 0, false},
        {"more mips than the size has", 8, 8, 4, 5, 2, 400, 1, 0, false},
        {"bad format", 8, 8, 99, 1, 2, 256, 1, 0, false},
        {"zero width", 0, 8, 4, 1, 2, 256, 1, 0, false},
        {"cube of six short faces", 8, 8, 4, 1, 4, 6 * 255, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxLogCapture log;
        RequestFixture f(c.width, c.height, c.format, c.mips, c.dimension, c.dataSize, c.imageCount, c.room);
        EXPECT_EQ(CheckUploadRequest(f.request), c.ok);
        // A refusal is reported in three ways that must agree: the return value, the failed flag
        // on the request and the log message.
        EXPECT_EQ(f.request.failed, !c.ok);
        EXPECT_EQ(Logged(log, "Async texture upload refused"), !c.ok);
    }
    // A target claimed beyond the buffer.
    RequestFixture f(2, 2, 4, 1, 2, 16, 1, 16);
    // The buffer ends at byte 32, while the target starts at 16 and claims 64 bytes, so it would
    // reach byte 80.
    f.request.flags = kTextureUploadNeedsConversion;
    f.request.paddedBlock = TextureUploadImage{f.buffer.data() + 16, 64, 4, 4, 1, 4, 1};
    GfxLogCapture log;
    EXPECT_FALSE(CheckUploadRequest(f.request));
}

TEST(TextureUploadJobs, PixelFormatDescriptorsGiveTheChannelMasks)
{
    // The masks say where each channel lies in a 16-bit texel. Format 7 has 5, 6 and 5 bits from
    // the top and no alpha. Formats 2 and 13 have 4 bits a channel, with alpha in the highest bits
    // of one and the lowest of the other. The remaining rows have no masks.
    struct Case
    {
        int32_t format;
        uint32_t r, g, b, a;
    };
    const Case cases[] = {
        {7, 0xF800, 0x07E0, 0x001F, 0},
        {2, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {13, 0xF000, 0x0F00, 0x00F0, 0x000F},
        {1, 0, 0, 0, 0},
        {40, 0, 0, 0, 0},
        {1001, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const PixelFormatDescriptor& d = GetPixelFormatDescriptor(c.format);
        EXPECT_EQ(d.redMask, c.r);
        EXPECT_EQ(d.greenMask, c.g);
        EXPECT_EQ(d.blueMask, c.b);
        EXPECT_EQ(d.alphaMask, c.a);
    }
    // Compares addresses, not contents: format 1 and the out-of-table value 1001 must return the
    // very same object.
    EXPECT_EQ(&GetPixelFormatDescriptor(1), &GetPixelFormatDescriptor(1001)) << "one default descriptor";
    EXPECT_EQ(GetPixelFormatDescriptor(7).words[0] & 0x2000u, 0u) << "no alpha";
}

}
