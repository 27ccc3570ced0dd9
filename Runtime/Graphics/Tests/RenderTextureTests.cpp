/*
 * Follows a RenderTexture through its life on the recording device: the checks made at creation,
 * the setters that refuse afterwards, multisampling and resolve, memory accounting, activation,
 * release and serialization. The textures come from the fixture undescribed by the device until
 * Create or SetActive makes their surfaces, and Release lets them be described again. Expected
 * failures are matched by their log text, and the work on the device by what it recorded.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/serialize/SerializeUtility.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

// This file's own names: its test program compiles as one unit.
namespace RenderTextureTestsFile
{

TEST_F(RenderTextureTest, CreationChecksRefuseShrinkOrAmendTheDescription)
{
    struct Case
    {
        const char* what;
        int32_t width, height, colorFormat, depthFormat, dimension;
        bool created;
        int32_t wantWidth, wantHeight, wantDepthFormat;
        const char* message;
    };
    // Both oversized rows exceed the limit of 4096. 5000 is not a power of two and is refused with
    // its size unchanged, while 8192 is reduced to 4096 and created. Creation writes its
    // corrections into the description, as the third row shows: depth format 0 becomes 1.
    const Case cases[] = {
        {"npot beyond the limit", 5000, 5000, 0, 0, 2, false, 5000, 5000, 0, "RenderTexture.Create failed: requested size is too large."},
        {"pow2 beyond the limit shrinks", 8192, 8192, 0, 0, 2, true, 4096, 4096, 0, nullptr},
        {"depth without a buffer", 64, 64, kRTFormatDepth, 0, 2, true, 64, 64, 1,
         "RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. Changing to a 16 bit depth buffer."},
        {"depth volume", 64, 64, kRTFormatDepth, 0, 3, false, 64, 64, 0, "RenderTexture.Create failed: 3D textures with depth are not supported."},
        {"zero width", 0, 64, 0, 0, 2, false, 0, 64, 0, "RenderTexture.Create failed: width & height must be larger than 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxLogCapture log;
        RenderTexture* t = NewRenderTexture(c.width, c.height, c.colorFormat, c.depthFormat);
        t->SetDimension(c.dimension);
        EXPECT_EQ(t->Create(), c.created);
        EXPECT_EQ(t->IsCreated(), c.created);
        EXPECT_EQ(t->GetDesc().width, c.wantWidth);
        EXPECT_EQ(t->GetDesc().height, c.wantHeight);
        EXPECT_EQ(t->GetDesc().depthFormat, c.wantDepthFormat);
        // A row without a message demands an empty log, not just the absence of a certain text.
        if (c.message != nullptr)
            EXPECT_EQ(CountLogged(log, c.message), 1);
        else
            EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    }
}

TEST_F(RenderTextureTest, ACubeIsMadeSquareOnLoadButNotAtCreate)
{
    GfxLogCapture log;
    RenderTexture* t = NewRenderTexture(64, 32);
    t->SetDimension(4);
    // Loading sets the height to the width, so 32 becomes 64. Create makes no such correction, and
    // the same 64 by 32 is refused below.
    t->AwakeAfterLoad(4);
    EXPECT_EQ(t->GetDesc().height, 64);
    t->SetHeight(32);
    EXPECT_FALSE(t->Create());
    EXPECT_EQ(CountLogged(log, "RenderTexture.Create failed: cube maps must be power of two and width must match height"), 1);
    t->SetHeight(64);
    EXPECT_TRUE(t->Create());
    // One slice for each face of the cube.
    EXPECT_EQ(t->GetSliceCount(), 6);
}

TEST_F(RenderTextureTest, AMemorylessColorTextureHasNoStorageAComputeKernelCouldSample)
{
    // The setter hands back the query that was installed before, so setting null and putting the
    // result back is a way to read it.
    const ComputeTextureStorageQuery query = SetComputeTextureStorageQuery(nullptr);
    SetComputeTextureStorageQuery(query);
    ASSERT_NE(query, nullptr) << "the texture area installs the query";
    struct Case
    {
        uint32_t memoryless;
        bool none;
    };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}})
    {
        RenderTexture* t = NewRenderTexture();
        t->SetMemorylessMode(c.memoryless);
        ASSERT_TRUE(t->Create());
        // The query answers true when the texture has no storage. Only mode 1 does that here; mode
        // 2 still leaves the colour readable.
        EXPECT_EQ(query((int32_t)t->GetTextureID().m_ID), c.none) << c.memoryless;
    }
    EXPECT_FALSE(query(0x7FFFFF)) << "an id no texture has";
}

TEST_F(RenderTextureTest, SettersRefuseOnceCreatedUnlessTheValueIsTheSame)
{
    RenderTexture* t = NewRenderTexture();
    t->SetAntiAliasing(2);
    ASSERT_TRUE(t->Create());
    GfxLogCapture log;
    // The width setter complains even about the value it already has, hence two messages for two
    // equal calls. The setters tried next stay silent for equal values.
    t->SetWidth(64);
    t->SetWidth(64);
    EXPECT_EQ(CountLogged(log, "Setting width of already created render texture is not supported!"), 2);
    t->SetAntiAliasing(2);
    t->SetDepthFormat(0);
    t->SetDimension(2);
    EXPECT_EQ(log.messages.size(), 2u) << "equal values of these setters pass silently";
    t->SetAntiAliasing(4);
    // 29 is not a valid format, and that is what gets reported, not that the texture is already
    // created.
    t->SetColorFormat(29);
    t->SetRenderTextureDesc(RenderTextureDesc());
    EXPECT_EQ(CountLogged(log, "Setting anti-aliasing of already created render texture is not supported!"), 1);
    EXPECT_EQ(CountLogged(log, "Invalid RenderTextureFormat!"), 1);
    EXPECT_EQ(CountLogged(log, "Setting render texture desc of already created render texture is not supported!"), 1);
    EXPECT_EQ(t->GetDesc().antiAliasing, 2);

    t->Release();
    EXPECT_FALSE(t->IsCreated());
    t->SetWidth(32);
    EXPECT_EQ(t->GetDesc().width, 32) << "a released texture is described again";
}

TEST_F(RenderTextureTest, MultisamplingMakesAResolvedSurfaceAndDepthNegotiatesSamples)
{
    RenderTexture* msaa = NewRenderTexture(64, 64, 0, 0);
    msaa->SetAntiAliasing(4);
    ASSERT_TRUE(msaa->Create());
    EXPECT_EQ(msaa->GetColorSurface()->samples, 4) << "no depth: the samples are used as asked";
    ASSERT_NE(msaa->GetResolvedColorSurface(), nullptr);
    EXPECT_EQ(msaa->GetResolvedColorSurface()->samples, 1);
    // The resolved surface carries the texture's own id, so sampling the texture reads the
    // resolved copy and not the multisampled surface.
    EXPECT_EQ(msaa->GetResolvedColorSurface()->textureID.m_ID, msaa->GetTextureID().m_ID);
    EXPECT_EQ(msaa->GetReadableColorSurface(), msaa->GetResolvedColorSurface());

    // Changes the capabilities in the middle of the test; TearDown restores them. With a depth
    // buffer the sample count drops to 1 and, with nothing to resolve, no second surface is made.
    GetGraphicsCaps().gles.hasMSAA = false;
    RenderTexture* withDepth = NewRenderTexture(64, 64, 0, 2);
    withDepth->SetAntiAliasing(4);
    ASSERT_TRUE(withDepth->Create());
    EXPECT_EQ(withDepth->GetColorSurface()->samples, 1);
    EXPECT_EQ(withDepth->GetResolvedColorSurface(), nullptr);
}

// Each created texture adds what it accounts to the device's count and takes
// it away again when released, whatever else was created in between.
TEST_F(RenderTextureTest, TheDeviceCountsTheMemoryOfCreatedTexturesUntilTheyAreReleased)
{
    RenderTexture* withDepth = NewRenderTexture(64, 64, 0, 2);
    RenderTexture* multisampled = NewRenderTexture(32, 32, 0, 0);
    multisampled->SetAntiAliasing(4);
    EXPECT_EQ(device.GetRenderTextureMemory(), 0u) << "nothing is counted before creation";
    ASSERT_TRUE(withDepth->Create());
    // Four bytes of colour and four of depth for each texel, which is 32768 bytes in all.
    EXPECT_EQ(device.GetRenderTextureMemory(), 64u * 64u * (4u + 4u)) << "colour and 24-bit depth";
    ASSERT_TRUE(multisampled->Create());
    // The second texture adds 32 * 32 * 4 bytes five times, 20480, and the total becomes 53248.
    EXPECT_EQ(device.GetRenderTextureMemory(), 64u * 64u * 8u + 32u * 32u * 4u * 5u) << "four samples and the resolved copy";
    // Released before the texture that was made after it, to show that each one takes away its own
    // share and not the latest.
    withDepth->Release();
    EXPECT_EQ(device.GetRenderTextureMemory(), 32u * 32u * 4u * 5u);
    withDepth->Release();
    EXPECT_EQ(device.GetRenderTextureMemory(), 32u * 32u * 4u * 5u) << "a second release takes nothing more";
    multisampled->Release();
    EXPECT_EQ(device.GetRenderTextureMemory(), 0u);
}

TEST_F(RenderTextureTest, GenerateMipsNeedsASurfaceAMipChainAndManualGeneration)
{
    GfxLogCapture log;
    RenderTexture* t = NewRenderTexture(64, 64);
    t->GenerateMips();
    EXPECT_EQ(CountLogged(log, "render texture is not rendered into yet"), 1);
    t->SetMipMap(true);
    ASSERT_TRUE(t->Create());
    // 64, 32, 16, 8, 4, 2 and 1 make seven levels.
    EXPECT_EQ(t->GetMipmapCount(), 7);
    t->GenerateMips();
    EXPECT_EQ(CountLogged(log, "RenderTexture.GenerateMips failed:  mipmaps for this render texture are generated automatically"), 1);
    // The refused calls must not have reached the device, which the log alone would not show.
    EXPECT_EQ(device.Count("GenerateMips"), 0);
    t->Release();
    t->SetGenerateMips(false);
    ASSERT_TRUE(t->Create());
    t->GenerateMips();
    EXPECT_EQ(device.Count("GenerateMips"), 1);
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureWarnsOnceAndBindsTheBackBuffer)
{
    RenderTexture* t = NewRenderTexture();
    // The texture was never created explicitly; SetActive makes its surfaces before it binds them.
    RenderTexture::SetActive(t);
    EXPECT_EQ(RenderTexture::FindByColorSurface(0), t);
    GfxLogCapture log;
    t->Release();
    EXPECT_EQ(CountLogged(log, "Releasing render texture that is set to be RenderTexture.active!"), 1);
    // The whole log is checked too, so the switch to the back buffer must not add a message of its
    // own.
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(RenderTexture::FindByColorSurface(0), nullptr);
    EXPECT_EQ(device.active.color[0], device.GetBackBufferColorSurface());
}

TEST_F(RenderTextureTest, ActivationResolvesOutgoingMultisampledTargetsBeforeBinding)
{
    RenderTexture* a = NewRenderTexture();
    a->SetAntiAliasing(2);
    RenderTexture* b = NewRenderTexture();
    RenderTexture::SetActive(a);
    EXPECT_TRUE(device.resolves.empty());
    // Forgets the first activation. Its SetRenderTargets would otherwise be found before the
    // resolve and spoil the comparison of positions below.
    device.calls.clear();
    RenderTexture::SetActive(b);
    ASSERT_EQ(device.resolves.size(), 1u);
    EXPECT_EQ(device.resolves[0].first, a->GetColorSurface());
    EXPECT_EQ(device.resolves[0].second, a->GetResolvedColorSurface());
    EXPECT_LT(device.Find("ResolveColorSurface"), device.Find("SetRenderTargets"));

    // Leaving b adds no resolve because it is not multisampled, and the second call leaves a
    // bound. The count therefore stays at 1 until kActivateResolveBound asks for a resolve of the
    // bound target.
    RenderTexture::SetActive(a);
    RenderTexture::SetActive(a);
    EXPECT_EQ(device.resolves.size(), 1u) << "a target that stays bound is not resolved";
    RenderTexture::SetActive(a, 0, -1, 0, kActivateResolveBound);
    EXPECT_EQ(device.resolves.size(), 2u);
}

TEST_F(RenderTextureTest, ActivationSetsTheMipViewportAndLoadActionsOnce)
{
    RenderTexture* t = NewRenderTexture(256, 256);
    t->SetMipMap(true);
    // Level 3 of a 256 texture is 256 >> 3, or 32 texels wide, and the viewport has to follow the
    // level.
    RenderTexture::SetActive(t, 3);
    EXPECT_EQ(device.viewport.width, 32);
    EXPECT_EQ(device.viewport.height, 32);
    EXPECT_EQ(device.active.mipLevel, 3);

    // The discard is remembered for the next activation only. That one binds with don't-care, and
    // the one after it must load again, or contents drawn in between would be lost.
    RenderTexture::DiscardContents(t, true, true);
    RenderTexture::SetActive(t);
    EXPECT_EQ(device.active.colorLoadAction[0], kRenderBufferLoadDontCare);
    EXPECT_EQ(device.active.depthLoadAction, kRenderBufferLoadDontCare);
    RenderTexture::SetActive(t);
    EXPECT_EQ(device.active.colorLoadAction[0], kRenderBufferLoadLoad);
    EXPECT_EQ(device.active.depthLoadAction, kRenderBufferLoadLoad);
    // Asks for the same colour action through a flag of the call, without a discard before it.
    RenderTexture::SetActive(t, 0, -1, 0, kActivateColorNotNeeded);
    EXPECT_EQ(device.active.colorLoadAction[0], kRenderBufferLoadDontCare);
    EXPECT_EQ(device.active.flags & 1u, 1u);
}

TEST_F(RenderTextureTest, ATextureThatCannotBeMadeActivatesTheBackBuffer)
{
    GfxLogCapture log;
    // Neither a power of two nor within the limit, so creation fails inside SetActive, which then
    // binds the back buffer instead of keeping the old target.
    RenderTexture* t = NewRenderTexture(5000, 5000);
    RenderTexture::SetActive(t);
    EXPECT_EQ(device.active.color[0], device.GetBackBufferColorSurface());
    EXPECT_FALSE(device.GetInvertProjectionFlag());
    EXPECT_EQ(CountLogged(log, "requested size is too large."), 1);
}

TEST_F(RenderTextureTest, ReleaseHooksHearOfSurfacesAndDestruction)
{
    // Static so that the hooks can reach the counters without capturing anything. They are set to
    // zero again because they keep their values if the test is repeated in one process.
    static int s_Surfaces = 0, s_Textures = 0;
    s_Surfaces = s_Textures = 0;
    RenderTextureReleaseHooks hooks;
    hooks.surfaceReleased = [](RenderTexture&, RenderSurfaceBase*) { ++s_Surfaces; };
    hooks.textureDestroyed = [](RenderTexture&) { ++s_Textures; };
    AddRenderTextureReleaseHooks(hooks);
    RenderTexture* t = NewRenderTexture(32, 32, 0, 2);
    t->SetAntiAliasing(2);
    ASSERT_TRUE(t->Create());
    t->Release();
    EXPECT_EQ(s_Surfaces, 3) << "colour, resolved and depth";
    // The test destroys the texture itself, so it is taken off the fixture's list first.
    Forget(t);
    DestroySingleObject(t);
    EXPECT_EQ(s_Textures, 1);
    // Hooks left registered would go on counting textures of later tests.
    RemoveRenderTextureReleaseHooks(hooks);
}

TEST_F(RenderTextureTest, TheSerializedFormRoundTripsTheFlagsItKeeps)
{
    RenderTexture* t = NewRenderTexture(48, 24, 2, 1);
    t->SetMipMap(true);
    t->SetSRGBReadWrite(true);
    t->SetUseDynamicScale(true);
    t->SetDimension(5);
    t->SetVolumeDepth(3);
    t->SetFlag(kRTFlagRandomWrite, true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*t, bytes);
    // The copy starts with other values, 64 by 64 without mips, so the matches below can only come
    // from the bytes that were read.
    RenderTexture* copy = NewRenderTexture();
    ASSERT_TRUE(ReadObjectFromVector(*copy, bytes));
    const RenderTextureDesc& d = copy->GetDesc();
    EXPECT_EQ(d.width, 48);
    EXPECT_EQ(d.height, 24);
    EXPECT_EQ(d.colorFormat, 2);
    EXPECT_EQ(d.depthFormat, 1);
    EXPECT_EQ(d.dimension, 5);
    EXPECT_EQ(d.volumeDepth, 3);
    // kRTFlagGenerateMips is never set here; a reset texture already has it, and it has to survive
    // the trip as well.
    EXPECT_EQ(d.flags & (kRTFlagMipMap | kRTFlagSRGB | kRTFlagDynamicScale | kRTFlagGenerateMips),
              kRTFlagMipMap | kRTFlagSRGB | kRTFlagDynamicScale | kRTFlagGenerateMips);
    EXPECT_EQ(d.flags & kRTFlagRandomWrite, 0u) << "not a serialized flag";
}

TEST_F(RenderTextureTest, TheLowerResolutionBlitTextureIsMadeOnceAndStandsForItsSize)
{
    LowerResBlitTexture* blit = GetLowerResBlitTexture();
    ASSERT_NE(blit, nullptr);
    // A second request returns the same object, so callers share a single texture and its size.
    EXPECT_EQ(GetLowerResBlitTexture(), blit);
    EXPECT_EQ(blit->GetHideFlags(), 61u);
    EXPECT_EQ(blit->GetDataWidth(), 0);
    blit->SetSize(320, 180);
    EXPECT_EQ(blit->GetDataWidth(), 320);
    EXPECT_EQ(blit->GetDimension(), 2);
    // It stands for a size only and has no pixels to hand out.
    EXPECT_FALSE(blit->ExtractImage(nullptr, 0, false, 0));
    // Destroying the shared object must also make the getter forget it, or the next request would
    // return a dead pointer.
    DestroySingleObject(blit);
    EXPECT_NE(GetLowerResBlitTexture(), nullptr) << "made again after it went";
    // Fetches the newly made texture and destroys it, so that none is left behind by this test.
    DestroySingleObject(GetLowerResBlitTexture());
}

}
