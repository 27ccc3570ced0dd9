// Sparse textures on the recording table (the software rasteriser has none).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/opengles/SparseTexturesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureRecordsGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesRecordingSupport.h"

namespace SparseTexturesGLESTestsFile
{
using GlesRecordingSupport::RecordingDevice;

// Checks sparse texture creation and tile uploads by the GL calls they record, not by pixels. This
// device reports sparse support, a square tile and a number of sparse levels, and the code under
// test takes its limits from those answers. Tests create a texture under a fixed id, upload or
// drop tiles by tile coordinates, and read the recorded arguments. Entries are kept outside the
// device, so its destructor forgets them to stop one test from seeing another's.
struct SparseDevice : RecordingDevice
{
    SparseDevice(int tile, int sparseLevels)
    {
        caps.gles.hasSparseTextures = true;
        recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_X] = tile;
        recorder.internalFormatAnswers[kGL_VIRTUAL_PAGE_SIZE_Y] = tile;
        recorder.textureParameters[kGL_NUM_SPARSE_LEVELS] = sparseLevels;
    }
    ~SparseDevice()
    {
        // These are the ids the tests use; a test that takes another id has to add it here, or its
        // entry stays behind.
        for (uint32_t id : {481u, 482u})
        {
            ForgetSparseTexture(id);
            FreeTextureRecord(id);
        }
    }
};

TEST(SparseTexturesGLES, TilesCommitWithDataDecommitWithoutAndClipToSmallLevels)
{
    SparseDevice r(128, 2);
    // The result packs the two tile edges, one in each 32-bit half.
    EXPECT_EQ(CreateSparseTextureGLES(r.layer, r.units, 481, 512, 256, 8, 4), (128ull << 32) | 128u);
    std::vector<unsigned char> tile(128 * 128 * 4, 1);

    struct Case
    {
        int x, y, mip;
        bool data;
        size_t commitments;
        size_t uploads;
        uint64_t uploadWidth, uploadHeight;
    };
    // Level 2 of the 512 x 256 texture is 128 x 64 and level 3 is 64 x 32. Only levels 0 and 1 are
    // sparse here, so these two upload without a commitment, and the 128 x 128 tile is cut to the
    // level's size. Without data, a sparse tile is decommitted and nothing is uploaded.
    const Case cases[] = {
        {1, 0, 0, false, 1, 0, 0, 0},     // decommitted, nothing uploaded
        {1, 1, 0, true, 1, 1, 128, 128},  // committed and uploaded
        {0, 0, 2, true, 0, 1, 128, 64},   // past the sparse levels: no commitment; 128 x 64 level
        {0, 0, 3, true, 0, 1, 64, 32},    // level smaller than a tile
    };
    for (const Case& c : cases)
    {
        // Earlier calls, including those of the creation, are dropped so that the counts belong to
        // this one upload.
        r.recorder.Clear();
        UploadSparseTile(r.layer, r.units, 481, c.x, c.y, c.mip, c.data ? tile.data() : nullptr);
        const std::vector<GlesCall> commits = r.Of("glTexPageCommitment");
        ASSERT_EQ(commits.size(), c.commitments) << c.mip;
        if (!commits.empty())
        {
            // Arguments 2 and 3 are the offsets in pixels, so tile column 1 starts at 128.
            // Argument 8 is the commit flag.
            EXPECT_EQ(commits[0].args[2], (uint64_t)(128 * c.x));
            EXPECT_EQ(commits[0].args[3], (uint64_t)(128 * c.y));
            EXPECT_EQ(commits[0].args[8], c.data ? 1u : 0u);
        }
        const std::vector<GlesCall> uploads = r.Of("glTexSubImage2D");
        ASSERT_EQ(uploads.size(), c.uploads) << c.mip;
        if (!uploads.empty())
        {
            // Arguments 4 and 5 of glTexSubImage2D are the width and height of the uploaded area.
            EXPECT_EQ(uploads[0].args[4], c.uploadWidth) << c.mip;
            EXPECT_EQ(uploads[0].args[5], c.uploadHeight) << c.mip;
        }
    }
}

TEST(SparseTexturesGLES, RecreatingReplacesTheEntryAndARefusedSizeKeepsNone)
{
    SparseDevice r(128, 1);
    CreateSparseTextureGLES(r.layer, r.units, 482, 256, 256, 8, 1);
    ASSERT_NE(FindSparseTexture(482), nullptr);
    EXPECT_EQ(FindSparseTexture(482)->width, 256);
    CreateSparseTextureGLES(r.layer, r.units, 482, 512, 128, 8, 1);
    EXPECT_EQ(FindSparseTexture(482)->width, 512);
    EXPECT_EQ(FindSparseTexture(482)->height, 128);

    GfxLogCapture log;
    // 250 is not a multiple of 128, so the size is refused: the call returns a tile of 1 x 1 and
    // logs one message. The earlier 512 x 128 entry goes as well, so later calls cannot work with
    // outdated dimensions.
    EXPECT_EQ(CreateSparseTextureGLES(r.layer, r.units, 482, 250, 256, 8, 1), (1ull << 32) | 1u);
    EXPECT_EQ(FindSparseTexture(482), nullptr);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0], "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is 128x128; "
                               "trying to create texture of size 250x256");
    r.recorder.Clear();
    // An id without an entry makes the upload return without a single GL call.
    UploadSparseTile(r.layer, r.units, 482, 0, 0, 0, nullptr);
    EXPECT_TRUE(r.recorder.calls.empty());
}
}
