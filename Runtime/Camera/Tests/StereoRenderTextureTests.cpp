/*
 * Checks how a stereo render texture pair borrows from the shared render buffer manager: how many
 * textures each usage takes, what repeated calls do, and what destruction gives back. The tests
 * compare exact lent counts read from that manager, so they rely on nothing being lent when they
 * start and on each test returning what it took.
 */
#include <gtest/gtest.h>

#include "Runtime/Camera/StereoRenderTexture.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"

namespace StereoRenderTextureTestsFile
{

class StereoRenderTextureTest : public RenderTextureTest
{
protected:
    static RenderTextureDesc Desc(int32_t stereoUsage)
    {
        RenderTextureDesc desc;
        desc.width = desc.height = 32;
        desc.vrUsage = stereoUsage;
        return desc;
    }
    static size_t Lent() { return GetRenderBufferManager().textures.GetLentCount(); }
};

TEST_F(StereoRenderTextureTest, OneTextureServesBothEyesUnlessOneIsTakenPerEye)
{
    struct Case
    {
        int32_t stereoUsage;
        size_t textures;
    };
    // Usage 1 borrows one texture per eye, so Get(0) and Get(1) differ; with 0 or 2 both eyes
    // share one.
    for (const Case& c : {Case{0, 1}, Case{2, 1}, Case{1, 2}})
    {
        StereoRenderTexture pair;
        EXPECT_TRUE(pair.IsNull());
        RenderTextureDesc desc = Desc(c.stereoUsage);
        pair.Allocate(desc);
        ASSERT_FALSE(pair.IsNull()) << c.stereoUsage;
        EXPECT_EQ(Lent(), c.textures) << c.stereoUsage;
        EXPECT_EQ(pair.Get(0) != pair.Get(1), c.textures == 2) << c.stereoUsage;
        pair.Release();
        EXPECT_TRUE(pair.IsNull());
        EXPECT_EQ(Lent(), 0u);
    }
}

TEST_F(StereoRenderTextureTest, DoubleAllocateAndDoubleReleaseAreReportedAndChangeNothing)
{
    GfxLogCapture log;
    StereoRenderTexture pair;
    RenderTextureDesc desc = Desc(0);
    pair.Allocate(desc);
    RenderTexture* first = pair.Get(0);
    // A second allocation must neither swap the texture nor raise the lent count to 2.
    pair.Allocate(desc);
    EXPECT_EQ(pair.Get(0), first);
    EXPECT_EQ(Lent(), 1u);
    pair.Release();
    pair.Release();
    EXPECT_EQ(CountLogged(log, "StereoRenderTexture already allocated."), 1);
    EXPECT_EQ(CountLogged(log, "Can't release a temp StereoRenderTexture that is not allocated."), 1);
}

TEST_F(StereoRenderTextureTest, DestructionReturnsAnAllocatedPairSilently)
{
    GfxLogCapture log;
    {
        StereoRenderTexture pair;
        RenderTextureDesc desc = Desc(1);
        pair.Allocate(desc);
        EXPECT_EQ(Lent(), 2u);
    }
    {
        StereoRenderTexture unused;
    }
    EXPECT_EQ(Lent(), 0u);
    EXPECT_TRUE(log.messages.empty());
}

}
