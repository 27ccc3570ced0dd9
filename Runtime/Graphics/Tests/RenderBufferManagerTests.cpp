/*
 * Borrows temporary textures and buffers from their pools, gives them back, ages them by calling
 * GarbageCollect, and checks which object returns, which survives and which is refused. The
 * texture tests share a fixture that holds one pool and the process-wide camera queries, and some
 * add further pools to see what happens to a texture when its lender is another pool or is already
 * gone. The buffer test stands apart: it installs its own graphics device, counts what the pool
 * makes and frees on it, then restores the previous one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/Tests/GeometryTestDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace RenderBufferManagerTestsFile
{

class TempTextureTest : public RenderTextureTest
{
protected:
    // Cleanup is called here because the pool member's destructor runs only after TearDown has
    // returned, which would be after the base fixture's own teardown. The camera queries are
    // global, so a default set is put back to keep one test's camera out of the next.
    void TearDown() override
    {
        pool.Cleanup();
        SetRenderTextureCameraQueries(RenderTextureCameraQueries());
        RenderTextureTest::TearDown();
    }
    // The 1 after the flags is the antiAliasing count; 1 is accepted and 0 is refused.
    RenderTexture* Borrow(int32_t width, int32_t height, uint32_t paramFlags = 0)
    {
        return pool.GetTempBufferSimple(width, height, 0, 0, 1, paramFlags, 1, 0);
    }
    // Looks the object up by id, so it can be asked about a texture that may already be destroyed.
    // The id must be read while the texture still lives.
    static bool Alive(InstanceID id) { return FindObjectInRegistry(id) != nullptr; }

    RenderBufferManager::Textures pool;
};

TEST_F(TempTextureTest, NonPositiveSizesFollowTheCameraTarget)
{
    EXPECT_EQ(Borrow(0, 0), nullptr) << "no camera";
    RenderTextureCameraQueries queries;
    queries.currentCameraTargetSize = [](int32_t& w, int32_t& h)
    {
        w = 1920;
        h = 1080;
        return true;
    };
    SetRenderTextureCameraQueries(queries);
    struct Case
    {
        int32_t width, height, wantWidth, wantHeight;
    };
    // A size of 0 takes the camera's and a negative one divides it: -2 gives 1920/2 by 1080/2, and
    // -4 with 0 gives 480 by 1080. One non-positive side makes both follow the camera, so the 512
    // in 512x0 is dropped and the width becomes 1920.
    for (const Case& c : {Case{0, 0, 1920, 1080}, Case{-2, -2, 960, 540}, Case{512, 0, 1920, 1080}, Case{-4, 0, 480, 1080}})
    {
        RenderTexture* t = Borrow(c.width, c.height);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->GetDesc().width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(t->GetDesc().height, c.wantHeight) << c.width << "x" << c.height;
        EXPECT_TRUE(t->IsCreated());
        EXPECT_EQ(t->GetHideFlags(), 61u);
        pool.ReleaseTempBuffer(t);
    }
    EXPECT_EQ(pool.GetTempBufferSimple(0, 0, 0, 0, 1, kTempParamCube, 1, 0), nullptr) << "a cube never follows the camera";
    // A positive size does not help a cube whose sides differ.
    EXPECT_EQ(pool.GetTempBufferSimple(64, 32, 0, 0, 1, kTempParamCube, 1, 0), nullptr);
    EXPECT_EQ(pool.GetTempBufferSimple(64, 64, 0, 0, 1, 0, 0, 0), nullptr) << "antiAliasing below 1";
}

TEST_F(TempTextureTest, ReleasedTexturesAreLentAgainNewestFirstAndCollectedByAge)
{
    RenderTexture* a = Borrow(32, 32);
    RenderTexture* b = Borrow(32, 32);
    ASSERT_NE(a, b);
    const InstanceID idA = a->GetInstanceID(), idB = b->GetInstanceID();
    // Each GarbageCollect call moves the frame counter on, so this loop serves as the clock. It
    // stamps a's release with frame 10 and b's with frame 20.
    while (pool.GetFrameCounter() < 10)
        pool.GarbageCollect(15);
    pool.ReleaseTempBuffer(a);
    while (pool.GetFrameCounter() < 20)
        pool.GarbageCollect(15);
    pool.ReleaseTempBuffer(b);
    const RenderTextureDesc desc = b->GetDesc();
    ASSERT_EQ(pool.GetFreeTextures(desc), (std::vector<RenderTexture*>{b, a}));
    // At frame 35 a is 25 frames old, past the limit of 15, yet it stays because b, released last
    // under the same description, is only 15 old. The next call removes both together.
    while (pool.GetFrameCounter() < 35)
        pool.GarbageCollect(15);
    EXPECT_TRUE(Alive(idA) && Alive(idB)) << "age 15 from the newest release";
    pool.GarbageCollect(15);
    EXPECT_FALSE(Alive(idA) || Alive(idB));
    // The description's own record goes along with its last texture.
    EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u);
}

TEST_F(TempTextureTest, ReleaseFilesOnceAndRefusesOrdinaryTextures)
{
    RenderTexture* t = Borrow(16, 16);
    pool.ReleaseTempBuffer(t);
    // Moves the counter from 0 to 1, so the two releases carry different stamps and the renewal
    // can be seen.
    pool.GarbageCollect(15);
    pool.ReleaseTempBuffer(t);
    const std::vector<RenderTexture*> free = pool.GetFreeTextures(t->GetDesc());
    EXPECT_EQ(free, std::vector<RenderTexture*>{t});
    EXPECT_EQ(t->GetPoolEntry()->frameStamp, 1) << "the second release renews the stamp";

    GfxLogCapture log;
    RenderTexture* ordinary = NewRenderTexture();
    pool.ReleaseTempBuffer(ordinary);
    pool.ReleaseTempBuffer(nullptr);
    EXPECT_EQ(CountLogged(log, "Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    // One message in total means the null release was ignored silently.
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(TempTextureTest, AScriptRequestGetsTheSameObjectWithItsContentsDiscarded)
{
    RenderTexture* t = Borrow(32, 32, kTempParamCreatedFromScript);
    ASSERT_TRUE(t->Create()) << "script requests are created by their user";
    pool.ReleaseTempBuffer(t);
    RenderTexture* again = Borrow(32, 32, kTempParamCreatedFromScript);
    EXPECT_EQ(again, t);
    EXPECT_EQ(t->GetColorSurface()->loadAction, kRenderBufferLoadDontCare);
    EXPECT_EQ(t->GetDepthSurface()->loadAction, kRenderBufferLoadDontCare);

    // The same round trip without the script flag, with the texture still active when it is
    // released.
    RenderTexture* plain = Borrow(32, 32);
    RenderTexture::SetActive(plain);
    pool.ReleaseTempBuffer(plain);
    RenderTexture* plainAgain = Borrow(32, 32);
    EXPECT_EQ(plainAgain, plain);
    EXPECT_EQ(plain->GetColorSurface()->loadAction, kRenderBufferLoadLoad) << "contents kept";
    // The active texture is static state that outlives this test, so it is cleared before the pool
    // can destroy the texture.
    RenderTexture::SetActive(nullptr);
    pool.ReleaseTempBuffer(again);
    pool.ReleaseTempBuffer(plainAgain);
}

// A texture lent by one pool (the deviceless one, before the device came)
// and given back through another goes home; a texture whose pool went is no
// longer a temporary.
TEST_F(TempTextureTest, ATextureGivenBackThroughAnotherPoolGoesToItsLender)
{
    RenderBufferManager::Textures other;
    RenderTexture* lent = other.GetTempBufferSimple(8, 8, 0, 0, 1, 0, 1, 0);
    ASSERT_NE(lent, nullptr);
    pool.ReleaseTempBuffer(lent);
    EXPECT_EQ(other.GetLentCount(), 0u);
    EXPECT_EQ(other.GetFreeDescriptionCount(), 1u);
    EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u);
    EXPECT_EQ(other.GetTempBufferSimple(8, 8, 0, 0, 1, 0, 1, 0), lent) << "lent again by its own pool";

    InstanceID orphanID = 0;
    {
        RenderBufferManager::Textures gone;
        RenderTexture* orphan = gone.GetTempBufferSimple(4, 4, 0, 0, 1, 0, 1, 0);
        ASSERT_NE(orphan, nullptr);
        // The id is kept because the pool is destroyed at the closing brace with the texture still
        // lent.
        orphanID = orphan->GetInstanceID();
    }
    RenderTexture* orphan = static_cast<RenderTexture*>(FindObjectInRegistry(orphanID));
    ASSERT_NE(orphan, nullptr) << "still in its borrower's hands";
    GfxLogCapture log;
    pool.ReleaseTempBuffer(orphan);
    EXPECT_EQ(CountLogged(log, "Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    EXPECT_EQ(pool.GetFreeDescriptionCount(), 0u) << "refused, not pooled";
    // No pool owns the orphan any more, so the test has to destroy it.
    DestroySingleObject(orphan);
    // Returned before its pool goes out of scope; otherwise it would be left behind as the orphan
    // was.
    other.ReleaseTempBuffer(lent);
}

TEST_F(TempTextureTest, CleanupLeavesALentTextureToItsBorrowerUntilItComesBack)
{
    RenderTexture* lent = Borrow(8, 8);
    RenderTexture* free = Borrow(8, 8);
    pool.ReleaseTempBuffer(free);
    // Both ids are read now, since Cleanup destroys the free texture and the later release
    // destroys the lent one.
    const InstanceID lentID = lent->GetInstanceID(), freeID = free->GetInstanceID();
    pool.Cleanup();
    EXPECT_FALSE(Alive(freeID));
    ASSERT_TRUE(Alive(lentID));
    EXPECT_TRUE(lent->IsCreated()) << "the borrower may still draw into it";
    // After Cleanup a returning texture is destroyed rather than filed for reuse, so the pointer
    // must not be used past this call.
    pool.ReleaseTempBuffer(lent);
    EXPECT_FALSE(Alive(lentID));
    EXPECT_EQ(pool.GetLentCount(), 0u);
}

TEST_F(TempTextureTest, ListNodesComeFromATextureLabelledPoolAndOutliveNoBorrower)
{
    EXPECT_EQ(pool.GetEntryPool().GetMemoryLabel(), MemLabelId(kMemTexture));
    // A frame's worth of borrows, returned and collected, many times over:
    // the freed nodes are taken again rather than new pages.
    for (int frame = 0; frame < 50; ++frame)
    {
        std::vector<RenderTexture*> lent;
        // Sizes 4, 8, 16 and 32 give four different descriptions, so no borrow in a round can be
        // met by another's texture.
        for (int32_t size = 4; size <= 32; size *= 2)
            lent.push_back(Borrow(size, size));
        for (RenderTexture* t : lent)
            pool.ReleaseTempBuffer(t);
        pool.GarbageCollect(0);
        pool.GarbageCollect(0);
    }
    EXPECT_EQ(pool.GetEntryPool().GetPageCount(), 1u);

    // A pool that goes while a texture is lent takes its node with it: the
    // texture is no longer a temporary one rather than pointing at freed memory.
    RenderTexture* orphan = nullptr;
    {
        RenderBufferManager::Textures shortLived;
        orphan = shortLived.GetTempBufferSimple(8, 8, 0, 0, 1, 0, 1, 0);
        ASSERT_NE(orphan, nullptr);
    }
    EXPECT_EQ(orphan->GetPoolEntry(), nullptr);
    GfxLogCapture log;
    pool.ReleaseTempBuffer(orphan);
    EXPECT_EQ(CountLogged(log, "Attempting to release a non-temporary RenderTexture as a temporary texture."), 1);
    DestroySingleObject(orphan);
}

TEST_F(TempTextureTest, ParameterFlagsMapIntoTheDescription)
{
    RenderTexture* t = pool.GetTempBufferFromParams(16, 16, 4, 1, 0, 1,
                                                    kTempParamArray | kTempParamMipMap | kTempParamNoAutoMips | kTempParamRandomWrite,
                                                    1, 0);
    ASSERT_NE(t, nullptr);
    const RenderTextureDesc& d = t->GetDesc();
    EXPECT_EQ(d.dimension, 5);
    EXPECT_EQ(d.volumeDepth, 4);
    // The comparison is exact, so a stray flag fails it. kTempParamNoAutoMips adds no bit of its
    // own, and the vertical flip flag is there without being passed in.
    EXPECT_EQ(d.flags, kRTFlagAllowVerticalFlip | kRTFlagMipMap | kRTFlagRandomWrite);
    EXPECT_STREQ(t->GetName(), "TempBuffer 1 16x16");
    pool.ReleaseTempBuffer(t);
}

// Temporary buffers are made dynamic with their target bits; a compute kind is
// made under the id the pool frees it with.
TEST(TempGfxBuffers, BuffersAreMadeUnderTheTargetAndIdTheyAreKeptBy)
{
    GeometryTestDevice device;
    GfxDevice* previous = SetGfxDevice(&device);
    {
        // The inner scope ends the pool's life while the device its buffers were made on is still
        // installed.
        RenderBufferManager::Buffers pool;
        struct Case
        {
            uint32_t usageFlags;
            bool hasId;
        };
        std::vector<std::string> ids;
        // The first two kinds must get a bufferID of 0, the other two a nonzero one.
        for (const Case& c : {Case{kGfxBufferTargetVertex, false}, Case{kGfxBufferTargetIndex, false}, Case{0x10, true}, Case{0x100 | 1, true}})
        {
            SCOPED_TRACE(c.usageFlags);
            GfxBuffer* buffer = pool.GetTempBuffer(256, c.usageFlags, 16);
            ASSERT_NE(buffer, nullptr);
            const GfxBufferDesc& desc = GeometryTestDevice::Of(buffer).desc;
            EXPECT_EQ(desc.size, 256u);
            EXPECT_EQ(desc.target, c.usageFlags);
            EXPECT_EQ(desc.usage, uint32_t(kGfxBufferUsageDynamic)) << "written anew by each borrower";
            EXPECT_EQ(desc.stride, 16u);
            EXPECT_EQ(desc.bufferID != 0, c.hasId);
            if (c.hasId)
                ids.push_back(std::to_string(desc.bufferID));
            pool.ReleaseTempBuffer(buffer);
            EXPECT_EQ(pool.GetTempBuffer(256, c.usageFlags, 16), buffer) << "taken from the pool";
            // Given back a second time so that all four buffers are free when the collection runs.
            pool.ReleaseTempBuffer(buffer);
        }
        // Eight borrows made only four buffers, since each second borrow was met from the pool.
        EXPECT_EQ(device.buffers.size(), 4u);
        device.recording = true;
        // With a limit of -1 even a buffer released in the current frame is too old, so one call
        // empties the pool.
        pool.GarbageCollect(-1);
        std::vector<std::string> freed;
        for (const RecordingGfxDevice::Call& call : device.calls)
            if (std::string(call.name) == "FreeBufferID")
                freed.push_back(call.arguments);
        // Both lists are sorted because the order of freeing does not matter here, only that the
        // ids match.
        std::sort(freed.begin(), freed.end());
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(freed, ids);
        // All four buffers are deleted, though only the two with an id also cause a FreeBufferID
        // call.
        EXPECT_EQ(device.deletes, 4);
    }
    SetGfxDevice(previous);
}

}
