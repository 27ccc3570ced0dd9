// The GI debug view's layout, decoding, texture requests and cycling, and
// what it does without its shaders.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GI/Enlighten/GIDebugDrawing.h"
#include "Runtime/GI/Enlighten/GIDebugView.h"
#include "Runtime/GI/Enlighten/GIModule.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

using namespace gitest;

TEST(GIDebugDrawing, TheOverlayFitsTheScreenAtItsScaleOrKeepsItsOwnSize)
{
    int32_t rect[4];
    // The overlay keeps 5 pixels free on each side, leaving 1024 - 10 = 1014 by 768 - 10 = 758.
    // The 2:1 texture is held by the width: 1014 / 2 = 507, which is below 758.
    ComputeGITextureOverlayRect(1024, 768, 64, 32, 1.0f, rect);
    EXPECT_EQ(rect[0], 5);
    EXPECT_EQ(rect[1], 5);
    EXPECT_EQ(rect[2], 1014);
    EXPECT_EQ(rect[3], 507);
    // Scale 0 turns the fitting off instead of giving an empty rectangle, so the texture keeps its
    // 64 x 32 pixels.
    ComputeGITextureOverlayRect(1024, 768, 64, 32, 0.0f, rect);
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 32);
    // A tall texture is held by the screen's height.
    ComputeGITextureOverlayRect(1024, 768, 32, 64, 1.0f, rect);
    // The height takes all 758 pixels, and a 1:2 texture is then 758 / 2 = 379 wide.
    EXPECT_EQ(rect[3], 758);
    EXPECT_EQ(rect[2], 379);
    EXPECT_EQ(GetGIDebugUnscaledBorderColor().r, 242.0f / 255.0f);
}

TEST(GIDebugDrawing, EachTypeDecodesForItsOutputFormat)
{
    // One row gives a texture type, whether format 73 is made available, and the expected results.
    // Type 3 has two rows because its decode depends on that format: -1 with it, 5 without.
    struct Case
    {
        int32_t type;
        bool rgbmFormat;
        float decodeX;
        bool staticUV1;
    };
    const Case cases[] = {{3, true, -1.0f, false}, {3, false, 5.0f, false}, {1, false, -1.0f, false},
                          {12, false, -1.0f, true}, {5, false, 0.5f, true},  {7, false, -1.0f, false}};
    for (const Case& c : cases)
    {
        // Held by pointer so that the format support is set up just for the rows that ask for it.
        // It ends with each pass of the loop and can't reach the next row.
        std::unique_ptr<ScopedFormatSupport> rgbm;
        if (c.rgbmFormat)
            rgbm = std::make_unique<ScopedFormatSupport>(std::vector<int32_t>{73});
        // The starting values tell "written" from "left alone". Type 5 expects x to stay at the
        // incoming 0.5 and only has its convert flag cleared, while the other rows must replace x
        // and turn y from 2 into 1.
        Vector4f decode(0.5f, 2.0f, 0.0f, 0.0f);
        bool convert = true, staticUV1 = false;
        GetGIDebugDecodeSettings(c.type, decode, convert, staticUV1);
        EXPECT_EQ(decode.x, c.decodeX) << "type " << c.type;
        EXPECT_EQ(staticUV1, c.staticUV1) << "type " << c.type;
        if (c.type != 5)
            EXPECT_EQ(decode.y, 1.0f);
        else
            EXPECT_FALSE(convert) << "the lightmap's own decode values";
    }
}

TEST(GIDebugDrawing, WithoutItsShadersNothingIsDrawnOrLogged)
{
    // Created first, so that messages from the texture's creation would be caught too.
    LogRecorder log;
    Texture2D* texture = CreateObjectOfType<Texture2D>(kMemTexture);
    ASSERT_TRUE(texture->InitTexture(8, 8, 4, 0, 1, -1));
    // A pass setup answers -1 when it has no shader. The two draw calls further down meet the same
    // situation and have to return without a message.
    EXPECT_EQ(SetupColorPass(GetGIDebugBoundsColor()), -1);
    EXPECT_EQ(SetupGITextureUVPass(texture, 3, Vector4f(1, 1, 0, 0), Vector4f(1, 1, 0, 0), 0.0f), -1);
    EXPECT_EQ(SetupUV1sAsPositionsPass(GetGIDebugHighlightColor(), Vector4f(1, 1, 0, 0), false), -1);
    DrawGITextureOverlay(texture, nullptr, 3, 1.0f);
    DrawGIBoundsBox(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    EXPECT_TRUE(log.messages.empty());
    DestroySingleObject(texture);
}

TEST(GIDebugView, TheConstructedStateDrawsNothingAndBuildsNoTexture)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    // A scene is loaded and updated first, so that the empty result comes from the default state
    // and not from a lack of data. The cached hash staying at its default shows that no request
    // was recorded either.
    manager->Update();
    GIDebugViewState state;
    DrawGIDebugView(state);
    EXPECT_EQ(state.m_Texture, nullptr);
    EXPECT_EQ(state.m_CachedRequestHash, Hash128());
}

TEST(GIDebugView, ViewTexturesAreRebuiltWhenTheirOwnCounterChanges)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    // Baselines taken before the first update. Type 1 is the albedo view and type 3 the irradiance
    // view; each hash should follow the update counter of its own kind.
    const Hash128 albedo0 = ComputeGITextureRequestHash(Key(20), 1);
    const Hash128 irradiance0 = ComputeGITextureRequestHash(Key(20), 3);
    EXPECT_NE(albedo0, irradiance0) << "the type enters";
    EXPECT_NE(ComputeGITextureRequestHash(Key(21), 3), irradiance0) << "the system enters";

    // The first solve uploads the atlas; without a device no albedo goes.
    const int32_t atlasUpdates = manager->GetAtlasTextureUpdateCount();
    manager->Update();
    // An ASSERT, because the next two comparisons say something only if the atlas counter has
    // really moved.
    ASSERT_NE(manager->GetAtlasTextureUpdateCount(), atlasUpdates);
    EXPECT_EQ(ComputeGITextureRequestHash(Key(20), 1), albedo0) << "an albedo view is kept";
    EXPECT_NE(ComputeGITextureRequestHash(Key(20), 3), irradiance0) << "an irradiance view is rebuilt";

    GIDebugViewState state;
    state.m_SystemId = Key(20);
    state.m_TextureType = 3;
    RefreshGIDebugTexture(state);
    ASSERT_NE(state.m_Texture, nullptr) << "the atlas's part of the system";
    Texture2D* built = state.m_Texture;
    // System, type and counters are the same as in the first refresh, so the request hash is too,
    // and the texture must not be built again.
    RefreshGIDebugTexture(state);
    EXPECT_EQ(state.m_Texture, built) << "an unchanged request keeps its texture";

    // An albedo sent counts an albedo update.
    EnlightenRuntimeManager::UpdateHooks hooks = EnlightenRuntimeManager::GetDefaultUpdateHooks();
    // Starting from the default hooks, just the clock and the albedo step are replaced. The albedo
    // step reports success, so an albedo counts as sent although there is no graphics device.
    hooks.now = &ReadSteppedClock;
    hooks.applyAlbedo = [](EnlightenRuntimeManager&, const Hash128&) { return true; };
    manager->SetUpdateHooks(hooks);
    manager->GetAlbedoApplyQueue().Insert(Key(20));
    // Taken after the queue insert, so a difference afterwards comes from the update and not from
    // the queueing.
    const Hash128 albedo1 = ComputeGITextureRequestHash(Key(20), 1);
    manager->Update();
    EXPECT_NE(ComputeGITextureRequestHash(Key(20), 1), albedo1);
    DestroySingleObject(state.m_Texture);
}

TEST(GIDebugView, CyclingWrapsAroundTheScenesRenderers)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}, SystemFixture{Key(11), Key(21)}});
    GameObject* objects[3];
    for (int i = 0; i < 3; ++i)
    {
        objects[i] = CreateGameObjectWithComponents("Candidate", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        EnlightenRendererInformation entry;
        entry.renderer = PPtr<Object>(objects[i]->QueryComponent<MeshRenderer>()->GetInstanceID());
        // The entry holds an index into the scene's systems: renderers 0 and 1 belong to the
        // first, Key(20), and renderer 2 to the second, Key(21). The candidates and the view state
        // hold the key instead.
        entry.systemId = i == 2 ? 1 : 0;
        scene.Mapping().m_Renderers.push_back(entry);
    }
    // No files are written and LoadScene is not called; collecting the candidates and cycling work
    // without them.
    ManagerFixture manager;
    dynamic_array<GIDebugCandidate> candidates(kMemTempAlloc);
    CollectGIDebugCandidates(candidates);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[2].systemId, Key(21));

    GIDebugViewState state;
    // Starting at the last of three, a step of 1 wraps from 2 to 0, and the step of -1 goes from 0
    // back to 2. Index, shown renderer and system must change together on each step.
    state.m_CycleIndex = 2;
    CycleGIDebugView(state, 1);
    EXPECT_EQ(state.m_CycleIndex, 0);
    EXPECT_EQ(state.m_ShownObjectInstanceID, objects[0]->QueryComponent<MeshRenderer>()->GetInstanceID());
    EXPECT_EQ(state.m_SystemId, Key(20));
    CycleGIDebugView(state, -1);
    EXPECT_EQ(state.m_CycleIndex, 2) << "backwards wraps too";
    EXPECT_EQ(state.m_SystemId, Key(21));
    // The game objects were created by the test itself, so it removes them and leaves none for the
    // tests that follow.
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go, true);
}
