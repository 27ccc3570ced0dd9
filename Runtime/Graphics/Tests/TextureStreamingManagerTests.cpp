/*
 * Runs the texture streaming manager on small scenes and checks which mip level it wants, grants
 * and requests for each texture. A test fills the file-level settings and cameras, makes textures
 * and fake renderers, starts the manager and steps it by frames. The manager fetches settings and
 * cameras through two free functions, then works out its results in a job. Results are read by
 * streaming index once that job has been waited for. The fixture resets the shared variables
 * before a test and takes everything apart in a fixed order after it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/Tests/TextureTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureAsyncUpload.h"
#include "Runtime/Graphics/TextureStreamingManager.h"

namespace TextureStreamingManagerTestsFile
{

namespace
{
// The sources handed to the manager are plain functions without a context argument, so a test
// passes its values through variables at file level. SetUp resets them, or one test's values would
// leak into the next.
TextureStreamingSettings s_Settings;
TextureStreamingSettings ReadSettings() { return s_Settings; }

std::vector<StreamingViewPoint> s_Cameras;
void ReadCameras(std::vector<StreamingViewPoint>& out)
{
    // Appends and leaves what is already in the list, since the caller may have gathered view
    // points from elsewhere.
    out.insert(out.end(), s_Cameras.begin(), s_Cameras.end());
}

StreamingViewPoint CameraAt(float x, float y, float z)
{
    // Field of view and height are the same for all cameras here, so between two cameras only the
    // distance changes the wanted level.
    StreamingViewPoint p;
    p.position = Vector3f(x, y, z);
    p.fieldOfView = 60.0f;
    p.pixelHeight = 1080;
    return p;
}

// A renderer the test places: a unit box at its position using its textures.
class FakeRenderer : public IStreamingRenderer
{
public:
    explicit FakeRenderer(Vector3f at) : position(at) {}
    bool IsStreamingVisible() const override { return true; }
    AABB GetStreamingBounds() const override
    {
        ++boundsReads;
        // The second argument is half the size, so the box reaches 0.5 from its position on each
        // axis.
        return AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
    }
    void GetStreamingTextures(std::vector<TextureUse>& out) const override
    {
        for (Texture2D* t : textures)
            out.push_back(TextureUse{t, 1.0f});
    }
    Vector3f position;
    std::vector<Texture2D*> textures;
    // Mutable because the bounds are read through a const function; the count shows how often the
    // manager refreshed this renderer.
    mutable int32_t boundsReads = 0;
};

class TextureStreamingTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        s_Settings = TextureStreamingSettings();
        s_Cameras.clear();
        // Both sources are in place before the manager is created, and TearDown takes them away
        // only after it is gone, so it never lives without them.
        SetTextureStreamingSettingsSource(&ReadSettings);
        SetTextureStreamingCameraSource(&ReadCameras);
        manager.reset(new TextureStreamingManager());
    }
    void TearDown() override
    {
        // An upload still under way works on the texture, so it is waited for before the texture
        // is unregistered and destroyed. This also runs for textures a test has already removed,
        // so a second RemoveTexture must do no harm.
        for (Texture2D* t : textures)
        {
            WaitForStreamedUpload(*t);
            manager->RemoveTexture(*t);
            DestroySingleObject(t);
        }
        for (FakeRenderer& r : renderers)
            manager->RemoveRenderer(r);
        manager.reset();
        SetTextureStreamingCameraSource(nullptr);
        SetTextureStreamingSettingsSource(nullptr);
        TextureTest::TearDown();
    }
    // The texture is kept in the list that TearDown frees, so tests must not destroy it
    // themselves. Without mips it has a single level and nothing to stream.
    Texture2D* MakeTexture(int32_t size, int32_t priority, bool mips = true)
    {
        Texture2D* t = CreateObjectOfType<Texture2D>(kMemTexture);
        EXPECT_TRUE(t->InitTexture(size, size, 4, mips ? (uint32_t)kTextureCreateMipChain : 0u, 1, -1));
        t->SetStreamingMipmaps(true, priority);
        textures.push_back(t);
        return t;
    }
    void Start(float budgetMB = 512.0f)
    {
        manager->SetMemoryBudget(budgetMB);
        // Textures that exist by now are picked up by the activation. Those made later have to be
        // given to AddTexture by the test.
        manager->SetActive(true);
    }
    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            manager->Update();
        // The job fills in the results, so they may be read only after this wait.
        manager->WaitForJob();
    }
    // Valid only for a registered texture with mips, after Frames has run. An unregistered texture
    // has index -1, which the cast would turn into a huge position, and a one-level texture's
    // index belongs to another list.
    int32_t Budgeted(const Texture2D& t) const { return manager->GetResults().finals[(size_t)t.GetStreamingIndex()].budgetedLevel; }

    std::unique_ptr<TextureStreamingManager> manager;
    std::vector<Texture2D*> textures;
    // Fill this before the first AddRenderer. Growing the vector moves its elements, and the
    // manager would be left with references to the old places.
    std::vector<FakeRenderer> renderers;
};
}

TEST_F(TextureStreamingTest, WithoutViewPointsEveryTextureStaysAtTheLargestAllowedLevel)
{
    s_Settings.addAllCameras = false;
    // There is a camera right inside the box, but with addAllCameras off it must not count. If it
    // did, the desired level would be 0 and not 2.
    s_Cameras.push_back(CameraAt(0, 0, 0));
    Texture2D* a = MakeTexture(256, 0);
    Texture2D* b = MakeTexture(128, 0);
    renderers.emplace_back(Vector3f(0, 0, 0));
    renderers[0].textures = {a, b};
    Start();
    manager->AddRenderer(renderers[0]);
    EXPECT_EQ(manager->GetStreamedCount(), 2);
    Frames(2);
    EXPECT_EQ(manager->GetDesiredMipLevel(*a), 2);
    EXPECT_EQ(manager->GetDesiredMipLevel(*b), 2);
    // Within the budget a texture keeps the level it already has.
    EXPECT_EQ(Budgeted(*a), 0);
}

// A stored budget beyond what 64 bits count is all the memory there is, and
// NaN is no budget.
TEST_F(TextureStreamingTest, AnOutOfRangeBudgetSaturatesAndNaNIsNone)
{
    s_Settings.addAllCameras = false;
    s_Cameras.push_back(CameraAt(0, 0, 0));
    Texture2D* a = MakeTexture(256, 0);
    renderers.emplace_back(Vector3f(0, 0, 0));
    renderers[0].textures = {a};
    // FLT_MAX megabytes is about 3.4e38, while 64 bits count up to about 1.8e19 bytes, so the
    // conversion has to clamp the value before it becomes an integer.
    Start(FLT_MAX);
    manager->AddRenderer(renderers[0]);
    Frames(2);
    EXPECT_EQ(Budgeted(*a), 0) << "everything fits";
    EXPECT_FALSE(manager->IsRestorePending());
    // NaN compares false with every number, so it slips past plain range checks and needs handling
    // of its own.
    manager->SetMemoryBudget(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(manager->IsRestorePending()) << "as a budget of 0";
}

TEST_F(TextureStreamingTest, ACameraInsideTheBoundsAsksForFullDetailWithinTheAllowedLevels)
{
    Texture2D* near = MakeTexture(256, 0);
    renderers.emplace_back(Vector3f(0, 0, 0));
    renderers[0].textures = {near};
    struct Case
    {
        const char* what;
        Vector3f camera;
        int32_t mipLimit, maxReduction, level;
    };
    // The box ends at 0.5, so the camera at 0.5005 is just 0.0005 outside and still gets full
    // detail. The mip limit is the lowest level allowed and the reduction the highest; where they
    // conflict the limit wins, so a limit of 3 with a reduction of 2 gives 3 both near and far.
    const Case cases[] = {
        {"inside the box", Vector3f(0.1f, 0, 0), 0, 2, 0},
        {"closer than 0.001", Vector3f(0.5005f, 0, 0), 0, 2, 0},
        {"inside, under a global mip limit of 1", Vector3f(0, 0, 0), 1, 2, 1},
        {"far away", Vector3f(100000, 0, 0), 0, 2, 2},
        {"reduction 2 under a global mip limit of 3", Vector3f(100000, 0, 0), 3, 2, 3},
        {"reduction 2 under a global mip limit of 3, near", Vector3f(0, 0, 0), 3, 2, 3},
    };
    Start();
    manager->AddRenderer(renderers[0]);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture::SetMasterTextureLimit(c.mipLimit, false);
        s_Settings.maxLevelReduction = c.maxReduction;
        s_Cameras = {CameraAt(c.camera.x, c.camera.y, c.camera.z)};
        // One frame is enough, as settings, limit and cameras are all taken up anew by the update.
        Frames(1);
        EXPECT_EQ(manager->GetResults().finals[(size_t)near->GetStreamingIndex()].desiredLevel, c.level);
    }
    // A texture registered under that limit starts and stays at level 3.
    Texture2D* late = MakeTexture(256, 0);
    manager->AddTexture(*late);
    renderers[0].textures.push_back(late);
    // The renderer is taken out and added again so that the manager picks up its longer texture
    // list.
    manager->RemoveRenderer(renderers[0]);
    manager->AddRenderer(renderers[0]);
    Frames(2);
    EXPECT_EQ(manager->GetLoadedMipLevel(*late), 3);
    EXPECT_EQ(Budgeted(*late), 3);
}

TEST_F(TextureStreamingTest, PriorityThenDistanceOrdersTheTexturesAndTheBudgetReducesTheLastFirst)
{
    // The upper 8 bits hold 127 minus the priority and the lower 24 the distance, and smaller keys
    // come first: priority 5 gives 122, priority -5 gives 132. The distance stops at 16777215,
    // since one more would carry into the priority bits.
    EXPECT_EQ(TextureStreamingSortKey(5, 0.0f), 122u << 24);
    EXPECT_EQ(TextureStreamingSortKey(-5, 0.0f), 132u << 24);
    EXPECT_EQ(TextureStreamingSortKey(0, 1e30f), (127u << 24) | 16777215u) << "distance saturates";

    Texture2D* high = MakeTexture(256, 5);
    Texture2D* low = MakeTexture(256, -5);
    renderers.emplace_back(Vector3f(0, 0, 0));
    renderers[0].textures = {high, low};
    s_Cameras = {CameraAt(0, 0, 0)};
    // Room for one texture at full detail and one reduced by a level.
    const uint64_t full = CalculateMipChainSize(256, 256, 4, 9);
    const uint64_t reduced = CalculateMipChainSize(128, 128, 4, 8);
    // Both textures are equally near and want level 0, but two full chains do not fit, so one has
    // to give up a level. The 1024 spare bytes keep the sum from sitting exactly on the limit.
    Start((float)(full + reduced + 1024) / (1024.0f * 1024.0f));
    manager->AddRenderer(renderers[0]);
    Frames(1);
    const TextureStreamingResults& results = manager->GetResults();
    EXPECT_EQ(results.order[0], high->GetStreamingIndex()) << "priority 5 sorts first";
    EXPECT_EQ(Budgeted(*high), 0);
    EXPECT_EQ(Budgeted(*low), 1) << "the lower priority is reduced";
}

TEST_F(TextureStreamingTest, OneRendererBatchIsRefreshedPerFrameInTurn)
{
    Texture2D* t = MakeTexture(256, 0);
    for (int32_t i = 0; i < 3; ++i)
    {
        renderers.emplace_back(Vector3f(1000.0f * (float)i, 0, 0));
        renderers.back().textures = {t};
    }
    s_Cameras = {CameraAt(2000, 0, 0)};
    Start();
    // Set before the renderers are added, so that each of the three ends up in a batch of its own.
    manager->SetRenderersPerFrame(1);
    for (FakeRenderer& r : renderers)
        manager->AddRenderer(r);
    // Adding a renderer may read its bounds as well, so the counts start again from zero here.
    for (FakeRenderer& r : renderers)
        r.boundsReads = 0;
    // Six frames over three batches of one renderer come to two reads each.
    Frames(6);
    for (const FakeRenderer& r : renderers)
        EXPECT_EQ(r.boundsReads, 2) << "every third frame";
    EXPECT_EQ(manager->GetResults().batches.size(), 3u);
    // Only the third renderer is at the camera; its batch keeps the merged level at 0.
    EXPECT_EQ(manager->GetResults().finals[(size_t)t->GetStreamingIndex()].desiredLevel, 0);
}

// The snapshot, its copies made on write and the results are counted under
// the streaming's own label, each renderer batch included.
TEST_F(TextureStreamingTest, TheSnapshotAndResultsAreCountedUnderTheStreamingLabel)
{
    Texture2D* t = MakeTexture(256, 0);
    for (int32_t i = 0; i < 2; ++i)
    {
        renderers.emplace_back(Vector3f(10.0f * (float)i, 0, 0));
        renderers.back().textures = {t};
    }
    s_Cameras = {CameraAt(0, 0, 0)};
    Start();
    manager->SetRenderersPerFrame(1);
    manager->AddRenderer(renderers[0]);
    Frames(1);
    // Added while the frame's job may hold the snapshot: written on a copy.
    manager->AddRenderer(renderers[1]);
    // With one renderer refreshed per frame, two frames are needed before both batches have
    // results.
    Frames(2);
    const TextureStreamingData& data = manager->GetData();
    const TextureStreamingResults& results = manager->GetResults();
    const MemLabelId labels[] = {data.textures.get_memory_label(), data.valid.get_memory_label(),
                                 data.renderers.get_memory_label(), data.entries.get_memory_label(),
                                 results.batches.get_memory_label(), results.order.get_memory_label(),
                                 results.finals.get_memory_label(), results.actions.get_memory_label()};
    for (size_t i = 0; i < sizeof(labels) / sizeof(labels[0]); ++i)
        EXPECT_EQ(labels[i], MemLabelId(kMemTextureStreaming)) << "array " << i;
    // Stops on a wrong count, because the loop below would pass without checking anything if the
    // list were empty.
    ASSERT_EQ(results.batches.size(), 2u);
    for (const auto& batch : results.batches)
        EXPECT_EQ(batch.get_memory_label(), MemLabelId(kMemTextureStreaming));
    EXPECT_EQ(data.renderers.size(), 2u);
}

TEST_F(TextureStreamingTest, ChangesInFlightCapTheLevelRequests)
{
    const std::string path = std::string(::testing::TempDir()) + "streamed-levels.resS";
    // A 64 x 64 chain has seven levels, and the file holds all of them, so a request for any level
    // finds its bytes.
    std::vector<uint8_t> bytes((size_t)CalculateMipChainSize(64, 64, 4, 7), 0x5A);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    renderers.emplace_back(Vector3f(0, 0, 0));
    // One less than the number of textures, so exactly one of the five has to wait.
    s_Settings.maxFileIORequests = 4;
    s_Cameras = {CameraAt(0, 0, 0)};
    Start();
    // Registered while streaming runs: they start at the largest reduction
    // and each wants a load to full detail.
    for (int32_t i = 0; i < 5; ++i)
    {
        Texture2D* t = MakeTexture(64, 0);
        // The stream data is filled in before AddTexture, so the manager sees a texture that can
        // be loaded from a file as soon as it is registered.
        t->GetStreamData().path = path.c_str();
        t->GetStreamData().size = (uint32_t)bytes.size();
        manager->AddTexture(*t);
        EXPECT_EQ(manager->GetLoadedMipLevel(*t), 2);
        renderers[0].textures.push_back(t);
    }
    manager->AddRenderer(renderers[0]);
    Frames(3);
    EXPECT_EQ(manager->GetChangesInFlight(), 4);
    int32_t requested = 0;
    // A record whose requested level differs from its loaded one has a change under way. Counting
    // these checks the in-flight number against the records themselves.
    for (const StreamingTextureRecord& r : manager->GetData().textures)
        requested += r.requestedLevel != r.loadedLevel ? 1 : 0;
    EXPECT_EQ(requested, 4) << "the fifth waits for a free request";
}

TEST_F(TextureStreamingTest, OneLevelTexturesCountAsNotStreamedAndABudgetOfZeroRestores)
{
    Texture2D* single = MakeTexture(64, 0, false);
    Texture2D* streamed = MakeTexture(64, 0);
    Start();
    // Streamed and one-level textures are numbered separately, so index 0 here does not clash with
    // the streamed texture.
    EXPECT_EQ(single->GetStreamingIndex(), 0) << "its place in the other list";
    EXPECT_EQ(manager->GetNonStreamedMemory(), CalculateMipChainSize(64, 64, 4, 1));
    EXPECT_EQ(manager->GetStreamedCount(), 1);
    // -1 says that no level is forced; 0 could not say it, since that is the full-detail level.
    EXPECT_EQ(manager->GetForcedMipLevel(*streamed), -1);
    EXPECT_EQ(manager->GetForcedMipLevel(*single), -1);
    EXPECT_FALSE(manager->IsRestorePending());
    manager->SetMemoryBudget(512.0f);
    EXPECT_FALSE(manager->IsRestorePending()) << "the same budget changes nothing";
    // A budget of 0 turns streaming off, and the reduced textures are still to be brought back,
    // which the pending restore stands for.
    manager->SetMemoryBudget(0.0f);
    EXPECT_TRUE(manager->IsRestorePending());
    EXPECT_FALSE(manager->IsStreamingActive());
    // Removal takes the texture's bytes out of the sum and resets its index, so a stale position
    // cannot be used afterwards.
    manager->RemoveTexture(*single);
    EXPECT_EQ(manager->GetNonStreamedMemory(), 0u);
    EXPECT_EQ(single->GetStreamingIndex(), -1);
}

}
