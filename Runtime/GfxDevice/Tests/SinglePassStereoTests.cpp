/*
 * Drives the stereo support of a recording device and checks its constant blocks, its current eye
 * and the calls it issues. Each test builds a fresh StereoDevice, sets a stereo mode, eye mask or
 * matrices through the device, then reads raw block bytes or the recorded call lists. Set-up is
 * recorded too, so tests that compare a whole list empty it first. Most block offsets are written
 * as plain byte numbers, so a moved field fails here.
 */
#include "Runtime/GfxDevice/SinglePassStereoSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"

// This file's own names: its test program compiles as one unit.
namespace SinglePassStereoTestsFile
{

namespace
{
    Matrix4x4f Translation(float x, float y, float z)
    {
        // Only the translation column is filled. The expected inverse of (1, 2, 3), which is (-1,
        // -2, -3), holds only if a default-built matrix is the identity.
        Matrix4x4f m;
        m.Get(0, 3) = x;
        m.Get(1, 3) = y;
        m.Get(2, 3) = z;
        return m;
    }

    // Scales x and y only. The tests need projections that are non-zero and differ between the
    // eyes, not realistic ones.
    Matrix4x4f Scale(float s)
    {
        Matrix4x4f m;
        m.Get(0, 0) = s;
        m.Get(1, 1) = s;
        return m;
    }

    // The offset counts bytes from the start of the block. The last vector read this way starts at
    // 1072 and ends at 1088, the size of the block's buffer.
    Vector4f ReadVector(const RecordingGfxDevice& device, int32_t block, uint32_t offset)
    {
        float v[4];
        std::memcpy(v, device.GetStereo().GetBlock(block) + offset, sizeof(v));
        return Vector4f(v[0], v[1], v[2], v[3]);
    }

    Matrix4x4f ReadMatrix(const RecordingGfxDevice& device, int32_t block, uint32_t offset)
    {
        Matrix4x4f m;
        // Copies 64 bytes straight into the matrix, so the block must hold its elements in the
        // matrix's own storage order.
        std::memcpy(m.GetPtr(), device.GetStereo().GetBlock(block) + offset, sizeof(float) * 16);
        return m;
    }

    // Compares exactly, which works because the expected values, such as 0.5 or 7, have exact
    // float forms.
    void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
    {
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(v.z, z);
        EXPECT_EQ(v.w, w);
    }

    bool IsZero(const Matrix4x4f& m)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Minus zero also counts as zero here; a NaN does not.
            if (m[i] != 0.0f)
                return false;
        }
        return true;
    }

    // A device whose stereo block runs on its own recording implementation.
    struct StereoDevice : RecordingGfxDevice
    {
        explicit StereoDevice(bool instanced = false)
        {
            // Must be set before InitializeStereo, which creates the eye-index buffers in a form
            // that depends on it.
            instancedEyeIndices = instanced;
            GetStereo().InitializeStereo(this, *this);
        }
        // Empties the records only. The mode, eye mask and block contents stay, so a test can look
        // at the calls of its next step alone.
        void Clear()
        {
            calls.clear();
            stereoCalls.clear();
        }
    };
}

TEST(SinglePassStereo, InitialisationFillsTheBlocksAndTheEyeIndexBuffers)
{
    StereoDevice device;
    EXPECT_EQ(device.GetRenderState().singlePassStereo, 0);
    EXPECT_EQ(device.GetStereo().GetCurrentEye(), kStereoEyeBoth);
    EXPECT_EQ(device.GetStereoActiveEyes(), 3u);
    ExpectVector(ReadVector(device, kStereoBlockGlobals, 1056), 1.0f, 1.0f, 0.0f, 0.0f);
    ExpectVector(ReadVector(device, kStereoBlockGlobals, 1072), 1.0f, 1.0f, 0.0f, 0.0f);
    // Read as scale in x, y and offset in z, w: the left eye maps 0..1 to 0..0.5, and the right
    // eye maps it to 0.5..1. The globals block above keeps the full width for both.
    ExpectVector(ReadVector(device, kStereoBlockLeftRight, 1056), 0.5f, 1.0f, 0.0f, 0.0f);
    ExpectVector(ReadVector(device, kStereoBlockLeftRight, 1072), 0.5f, 1.0f, 0.5f, 0.0f);

    std::vector<std::string> created;
    for (const RecordingGfxDevice::Call& call : device.stereoCalls)
    {
        // The records with number 4 carry a buffer's name and byte size, and for the eye-index
        // buffers also the contents as 32-bit words.
        if (call.number == 4)
            created.push_back(call.arguments);
    }
    EXPECT_EQ(created, (std::vector<std::string>{"VezozStereoGlobals, 1088", "VezozStereoGlobals_LeftRight, 1088",
                                                 "VezozStereoEyeIndex, 16, 0 0 0 0", "VezozEyeIndex_Left, 16, 0 0 0 0",
                                                 "VezozEyeIndex_Right, 16, 1 0 0 0"}));

    StereoDevice instanced(true);
    created.clear();
    for (const RecordingGfxDevice::Call& call : instanced.stereoCalls)
    {
        if (call.number == 4)
            created.push_back(call.arguments);
    }
    ASSERT_EQ(created.size(), 3u);
    // One 32-byte buffer replaces the three of 16 bytes: eye 0 in the first four words, eye 1 in
    // the next four. With the two globals buffers that makes three in all.
    EXPECT_EQ(created[2], "VezozStereoEyeIndices, 32, 0 0 0 0 1 0 0 0");
}

TEST(SinglePassStereo, SideBySideTakesTheLeftEyeAndGivesTheViewportBack)
{
    StereoDevice device;
    device.SetStereoEyeRect(kStereoEyeLeft, RectInt(0, 0, 50, 100));
    device.SetStereoEyeRect(kStereoEyeRight, RectInt(50, 0, 50, 100));
    device.Clear();

    device.SetSinglePassStereo(1);
    EXPECT_EQ(device.GetStereo().GetCurrentEye(), kStereoEyeLeft);
    // An assertion that stops the test, since the next line indexes the first record.
    ASSERT_EQ(device.StereoNames(), std::vector<std::string>{"StereoSetViewport"});
    EXPECT_EQ(device.stereoCalls[0].arguments, "(0, 0, 50, 100)");
    EXPECT_TRUE(device.GetStereo().IsStereoEnabled());

    device.Clear();
    device.SetSinglePassStereo(1);
    EXPECT_TRUE(device.stereoCalls.empty()) << "the same mode again does nothing";
    // The device still records the request; only the stereo side sees that the mode is unchanged
    // and stays silent.
    EXPECT_EQ(device.Names(), std::vector<std::string>{"SetSinglePassStereo"});

    device.Clear();
    device.SetSinglePassStereo(0);
    EXPECT_EQ(device.GetStereo().GetCurrentEye(), kStereoEyeBoth);
    EXPECT_EQ(device.StereoNames(), std::vector<std::string>{"StereoSetViewport"});
    // Leaving the mode reads the viewport back from the device, then issues the single
    // StereoSetViewport checked above.
    EXPECT_EQ(device.Names(), (std::vector<std::string>{"SetSinglePassStereo", "GetActiveViewport", "GetViewport"}))
        << "the device's own viewport comes back";
}

TEST(SinglePassStereo, EyeMatricesLandInTheirSlots)
{
    StereoDevice device;
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1.0f, 2.0f, 3.0f));
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixView, Translation(4.0f, 5.0f, 6.0f));
    Matrix4x4f view;
    device.GetStereoMatrix(kStereoEyeBoth, kStereoMatrixView, view);
    EXPECT_EQ(view.Get(0, 3), 1.0f) << "both eyes read as the left one";
    // Views start at byte 128 with 64 bytes an eye, so the right one is at 128 + 64 = 192. The
    // inverse views follow at 256, left eye first.
    EXPECT_EQ(ReadMatrix(device, kStereoBlockLeftRight, 192).Get(1, 3), 5.0f) << "the right eye's view";
    // No inverse was set: storing the view derives it, turning the z translation 3 into -3.
    EXPECT_EQ(ReadMatrix(device, kStereoBlockLeftRight, 256).Get(2, 3), -3.0f) << "the left eye's inverse view";

    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixCamera, Translation(1.0f, 2.0f, 3.0f));
    device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixCamera, Translation(7.0f, 8.0f, 9.0f));
    // The camera kind keeps only the position, as four floats with w = 1. That takes 16 bytes an
    // eye: 1024 for the left, 1040 for the right.
    ExpectVector(ReadVector(device, kStereoBlockLeftRight, 1024), 1.0f, 2.0f, 3.0f, 1.0f);
    ExpectVector(ReadVector(device, kStereoBlockLeftRight, 1040), 7.0f, 8.0f, 9.0f, 1.0f);
}

TEST(SinglePassStereo, AnUnsupportedKindIsLoggedAndIgnored)
{
    StereoDevice device;
    uint8_t before[kStereoGlobalsSize];
    // The whole block is kept, so a stray write to any slot is caught, not just one to an expected
    // place.
    std::memcpy(before, device.GetStereo().GetBlock(kStereoBlockLeftRight), sizeof(before));
    GfxLogCapture log;
    device.SetStereoMatrix(kStereoEyeLeft, 2, Translation(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(log.messages, std::vector<std::string>{"Trying to set an unsupported stereo matrix."});
    EXPECT_EQ(std::memcmp(before, device.GetStereo().GetBlock(kStereoBlockLeftRight), sizeof(before)), 0);
    log.messages.clear();
    Matrix4x4f out;
    device.GetStereoMatrix(kStereoEyeLeft, 2, out);
    EXPECT_EQ(log.messages, std::vector<std::string>{"Trying to get an unsupported stereo matrix."});
}

TEST(SinglePassStereo, WithoutStereoTheBuiltInsLandInBlockZero)
{
    StereoDevice device;
    device.SetProjectionMatrix(Scale(2.0f));
    device.SetViewMatrix(Translation(1.0f, 2.0f, 3.0f));
    // Compared with the device's own projection rather than Scale(2), so the test does not depend
    // on the form in which the device keeps it.
    EXPECT_TRUE(ReadMatrix(device, kStereoBlockGlobals, 0) == device.GetProjectionMatrix());
    EXPECT_TRUE(ReadMatrix(device, kStereoBlockGlobals, 128) == Translation(1.0f, 2.0f, 3.0f));
    EXPECT_TRUE(ReadMatrix(device, kStereoBlockGlobals, 256) == Translation(-1.0f, -2.0f, -3.0f));
    // The product is projection times view, in that order. Neither setter names it, so it has to
    // be derived from the two.
    EXPECT_TRUE(ReadMatrix(device, kStereoBlockGlobals, 384) == device.GetProjectionMatrix() * Translation(1.0f, 2.0f, 3.0f));
}

TEST(SinglePassStereo, DrawsGoOutForTheActiveEyes)
{
    struct Case
    {
        int32_t mode;
        uint32_t eyes;
        std::vector<std::string> draws;  // the instance-eye flag of each draw
        int32_t lastEye;
    };
    // The eye mask has bit 1 for left and bit 2 for right. Mode 1 draws once per active eye and
    // moves the current eye along, so mask 3 gives two draws and ends on the right. Mode 2 draws
    // once whatever the mask, raises the flag when the right eye takes part and leaves the current
    // eye at left. Mode 3 draws once without the flag.
    const Case cases[] = {
        {1, 2, {"false"}, kStereoEyeRight},
        {1, 1, {"false"}, kStereoEyeLeft},
        {1, 3, {"false", "false"}, kStereoEyeRight},
        {2, 1, {"false"}, kStereoEyeLeft},
        {2, 2, {"true"}, kStereoEyeLeft},
        {2, 3, {"true"}, kStereoEyeLeft},
        {3, 3, {"false"}, kStereoEyeLeft},
    };
    for (const Case& c : cases)
    {
        // A new device for each row, as the current eye and the mask would otherwise carry over.
        StereoDevice device;
        device.SetSinglePassStereo(c.mode);
        device.SetStereoActiveEyes(c.eyes);
        device.Clear();
        device.DrawThroughStereo();
        std::vector<std::string> draws;
        for (const RecordingGfxDevice::Call& call : device.stereoCalls)
        {
            if (call.number == 8)
                draws.push_back(call.arguments);
        }
        EXPECT_EQ(draws, c.draws) << "mode " << c.mode << " eyes " << c.eyes;
        EXPECT_EQ(device.GetStereo().GetCurrentEye(), c.lastEye) << "mode " << c.mode << " eyes " << c.eyes;
    }
}

TEST(SinglePassStereo, OneActiveEyeMakesTheOtherDegenerate)
{
    for (uint32_t eyes : {1u, 2u})
    {
        StereoDevice device;
        device.SetSinglePassStereo(2);
        device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixProjection, Scale(2.0f));
        device.SetStereoMatrix(kStereoEyeRight, kStereoMatrixProjection, Scale(3.0f));
        device.SetStereoActiveEyes(eyes);
        // The inactive eye is blanked by the start of a draw; zero matrices collapse its vertices
        // to a single point.
        device.GetStereo().BeginStereoDraw();
        // Byte offset of an eye's matrix within a pair. With mask 1 the left eye at 0 is active
        // and the right one at 64 must be zero.
        const uint32_t inactive = eyes == 1 ? 64u : 0u;
        const uint32_t active = eyes == 1 ? 0u : 64u;
        EXPECT_TRUE(IsZero(ReadMatrix(device, kStereoBlockLeftRight, kStereoOffsetProjection + inactive))) << eyes;
        EXPECT_TRUE(IsZero(ReadMatrix(device, kStereoBlockLeftRight, kStereoOffsetViewProjection + inactive))) << eyes;
        EXPECT_FALSE(IsZero(ReadMatrix(device, kStereoBlockLeftRight, kStereoOffsetProjection + active))) << eyes;
        EXPECT_EQ(device.GetStereo().GetInstanceEye(), eyes != 1);
    }
}

TEST(SinglePassStereo, SavedConstantsComeBackAndAreUploaded)
{
    StereoDevice device;
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(1.0f, 2.0f, 3.0f));
    uint8_t saved[kStereoGlobalsSize];
    std::memcpy(saved, device.GetStereo().GetBlock(kStereoBlockLeftRight), sizeof(saved));
    device.SaveStereoMatrices();
    EXPECT_TRUE(device.GetStereo().AreConstantsSaved());
    device.SetStereoMatrix(kStereoEyeLeft, kStereoMatrixView, Translation(9.0f, 9.0f, 9.0f));
    // Proves that the second view changed the block; without this the comparison after the restore
    // could pass with nothing restored.
    EXPECT_NE(std::memcmp(saved, device.GetStereo().GetBlock(kStereoBlockLeftRight), sizeof(saved)), 0);
    device.Clear();
    device.RestoreStereoMatrices();
    EXPECT_EQ(std::memcmp(saved, device.GetStereo().GetBlock(kStereoBlockLeftRight), sizeof(saved)), 0);
    EXPECT_FALSE(device.GetStereo().AreConstantsSaved());
    ASSERT_EQ(device.StereoNames(), std::vector<std::string>{"StereoUploadConstants"});
    // The restore sends the full 1088 bytes in one upload, not just the matrix that differed.
    EXPECT_EQ(device.stereoCalls[0].arguments, std::to_string(device.GetStereo().GetGlobalsBuffer(1)) + ", ptr, 1088");
}

}  // namespace SinglePassStereoTestsFile
