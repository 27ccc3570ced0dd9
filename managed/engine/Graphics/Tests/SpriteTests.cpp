/*
 * Tests sprites through the managed API while preparing or inspecting the native objects behind
 * them. The atlas tests work with callbacks: Supply answers a request by passing an atlas to the
 * callback it receives, and Heard notes each registration. Both write to the shared s_Calls, which
 * a test clears before a step whose calls it wants to count. Handlers added to SpriteAtlasManager
 * are static state that outlasts a test, so each test removes the ones it added.
 */
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/SpriteRenderData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace SpriteTestsFile
{

using VezozEngine::Rect;
using VezozEngine::Sprite;
using VezozEngine::SpriteMeshType;
using VezozEngine::Texture2D;
using VezozEngine::Vector2;
using VezozEngine::Vector4;
using VezozEngine::U2D::SpriteAtlasManager;

namespace
{
    class ManagedSprite : public EngineTest::EngineFixture
    {
    protected:
        // The request listener is dropped before the base class tears down, so nothing done there
        // can reach Supply. Handlers added for registered atlases are not touched here.
        void TearDown() override
        {
            SpriteAtlasManager::atlasRequested = nullptr;
            EngineFixture::TearDown();
        }
        // Builds the native texture first and returns its managed wrapper. The native side stays
        // reachable through Native.
        mrt::Ref<Texture2D> NewTexture(int32_t width, int32_t height)
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
            // Has to be EXPECT: an ASSERT returns without a value, which does not compile in a
            // function that returns one.
            EXPECT_TRUE(native->InitTexture(width, height, 4, 0));
            created.push_back(native->GetInstanceID());
            return mrt::Cast<Texture2D>(ScriptingWrapperForObject(native));
        }
        // Wraps a Create call in place. A null sprite passes through unrecorded, so the caller can
        // still assert on the result.
        mrt::Ref<Sprite> Keep(mrt::Ref<Sprite> sprite)
        {
            if (sprite)
                created.push_back(sprite->GetInstanceID());
            return sprite;
        }
        // The casts check nothing and the pointer is dereferenced at once, so T must be the
        // object's real native type and the peer must be bound.
        template<class T>
        static T& Native(const mrt::Ref<VezozEngine::Object>& o)
        {
            return *static_cast<T*>(static_cast<Object*>(ScriptingObjectGetCachedPtr(o.Get())));
        }
    };

    // Order matters as well as count: the atlas test compares the whole sequence.
    std::vector<std::string> s_Calls;
    void Heard(mrt::Ref<VezozEngine::U2D::SpriteAtlas>) { s_Calls.push_back("registered"); }
    // The atlas Supply hands over. It must be set before a request for "late" can arrive.
    mrt::Ref<VezozEngine::U2D::SpriteAtlas> s_Supplied;
    void Supply(mrt::Ref<mrt::String> tag, mrt::Ref<SpriteAtlasManager::RegisterCallback> callback)
    {
        // Tags other tests' sprites still wait for are heard and left alone.
        if (tag->ToUtf8() != "late")
            return;
        // Noted before the callback runs, because Invoke leads to Heard before it returns. That
        // gives "requested late" and then "registered".
        s_Calls.push_back("requested " + tag->ToUtf8());
        callback->Invoke(s_Supplied);
    }
}

TEST_F(ManagedSprite, CreateChecksTheRectangleAndScale)
{
    // Twice as wide as high, so a check that mixed up the axes would show.
    mrt::Ref<Texture2D> texture = NewTexture(64, 32);
    EXPECT_TRUE(Keep(Sprite::Create(texture, Rect(32, 0, 32, 32), Vector2(0.5f, 0.5f)))) << "ends at the edge";
    // 33 + 32 = 65 is one past the width of 64. The next line does the same vertically, with 1 +
    // 32 = 33 against a height of 32.
    EXPECT_THROW(Sprite::Create(texture, Rect(33, 0, 32, 32), Vector2(0.5f, 0.5f)), mrt::ArgumentException::Throwable);
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 1, 32, 32), Vector2(0.5f, 0.5f)), mrt::ArgumentException::Throwable);
    // The rectangle fits, which leaves the scale of zero as the one thing to reject.
    EXPECT_THROW(Sprite::Create(texture, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f), 0.0f), mrt::ArgumentException::Throwable);
    EXPECT_FALSE(Sprite::Create(nullptr, Rect(0, 0, 8, 8), Vector2(0.5f, 0.5f))) << "no texture, no sprite";

    mrt::Ref<Sprite> sprite = Keep(Sprite::Create(texture, Rect(0, 0, 64, 32), Vector2(0.5f, 0.5f)));
    ASSERT_TRUE(sprite);
    // Create was called without a scale, so this is the default.
    EXPECT_EQ(sprite->get_pixelsPerUnit(), 100.0f);
    EXPECT_EQ(Native<::Sprite>(sprite).GetExtrude(), 0u);
    EXPECT_EQ(sprite->get_texture(), texture);
    // Given to Create as a fraction but returned in pixels: 0.5 of 64 is 32 and 0.5 of 32 is 16.
    const Vector2 pivot = sprite->get_pivot();
    EXPECT_EQ(pivot.x, 32.0f);
    EXPECT_EQ(pivot.y, 16.0f);
    EXPECT_EQ(sprite->get_rect().m_Width, 64.0f);
    EXPECT_GT(sprite->get_vertices()->Length(), 0);
    EXPECT_EQ(sprite->get_uv()->Length(), sprite->get_vertices()->Length());
    EXPECT_EQ(sprite->get_triangles()->Length() % 3, 0);
}

TEST_F(ManagedSprite, ShortFormsAskForATightMesh)
{
    // An opaque diamond on a clear texture: a tight mesh follows it, a full
    // rectangle is one quad.
    mrt::Ref<Texture2D> texture = NewTexture(32, 32);
    ::Texture2D& native = Native<::Texture2D>(texture);
    // Starts fully transparent, so only the pixels set below are opaque.
    std::vector<ColorRGBA32> pixels(32 * 32, ColorRGBA32(0, 0, 0, 0));
    // On the middle row, y = 16, this fills x from 5 to 27. The corners stay clear, which gives a
    // tight mesh something to cut away.
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (std::abs(x - 16) + std::abs(y - 16) < 12)
                pixels[size_t(y * 32 + x)] = ColorRGBA32(255, 255, 255, 255);
    // Must precede the Create calls, since the tight outline depends on these pixels.
    native.SetPixels32(0, pixels.data(), int64_t(pixels.size()));
    const Rect all(0, 0, 32, 32);
    mrt::Ref<Sprite> full = Keep(Sprite::Create(texture, all, Vector2(0.5f, 0.5f), 100, 0, SpriteMeshType::FullRect));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->get_vertices()->Length(), 4);
    // Each form leaves out the mesh type, and the last two also spell out the scale and the
    // extrude. More than four vertices shows that none fell back to the plain quad.
    for (mrt::Ref<Sprite> tight : {Keep(Sprite::Create(texture, all, Vector2(0.5f, 0.5f))),
                                   Keep(Sprite::Create(texture, all, Vector2(0.5f, 0.5f), 100)),
                                   Keep(Sprite::Create(texture, all, Vector2(0.5f, 0.5f), 100, 0))})
    {
        ASSERT_TRUE(tight);
        EXPECT_GT(tight->get_vertices()->Length(), 4);
    }
}

TEST_F(ManagedSprite, TextureRectFollowsThePacking)
{
    mrt::Ref<Sprite> sprite = Keep(Sprite::Create(NewTexture(64, 64), Rect(8, 8, 16, 16), Vector2(0, 0)));
    ::SpriteRenderData& rd = Native<::Sprite>(sprite).GetRenderData();
    // A width of 3 cannot be confused with the 16 the sprite was created with.
    rd.textureRect = Rectf(1, 2, 3, 4);
    // The stored rectangle is returned for an unpacked sprite and for a packed one with the
    // packing mode bit. Packed without that bit gives an empty rectangle, hence width 0.
    const struct
    {
        uint32_t settings;
        float width;
    } cases[] = {{0, 3}, {kSpriteSettingPacked | kSpriteSettingPackingMode, 3}, {kSpriteSettingPacked, 0}};
    for (const auto& c : cases)
    {
        // rd refers to the sprite's own render data, so the next get_textureRect sees the change.
        rd.settingsRaw = c.settings;
        EXPECT_EQ(sprite->get_textureRect().m_Width, c.width) << c.settings;
    }
}

TEST_F(ManagedSprite, MinSizeAndRendererColour)
{
    mrt::Ref<Sprite> sprite =
        Keep(Sprite::Create(NewTexture(64, 64), Rect(0, 0, 64, 64), Vector2(0, 0), 100, 0, SpriteMeshType::FullRect, Vector4(10, 20, 30, 40)));
    // Opposite borders are added: 10 + 30 = 40 across and 20 + 40 = 60 down.
    const Vector2 min = VezozEngine::Sprites::DataUtility::GetMinSize(sprite);
    EXPECT_EQ(min.x, 40.0f);
    EXPECT_EQ(min.y, 60.0f);
    EXPECT_THROW(VezozEngine::Sprites::DataUtility::GetMinSize(nullptr), mrt::NullReferenceException::Throwable);

    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("shown");
    mrt::Ref<VezozEngine::SpriteRenderer> renderer = mrt::Cast<VezozEngine::SpriteRenderer>(
        go->AddComponent(mrt::TypeOf<VezozEngine::SpriteRenderer>::Get()->GetTypeObject()));
    renderer->set_sprite(sprite);
    EXPECT_EQ(renderer->get_sprite(), sprite);
    // The -4 lies outside the usual 0 to 1 range, so clamping on the way in or out would show in
    // the byte comparison.
    const VezozEngine::Color tint(0.1f, 0.2f, 0.3f, -4.0f);
    renderer->set_color(tint);
    const VezozEngine::Color back = renderer->get_color();
    EXPECT_EQ(std::memcmp(&back, &tint, sizeof(tint)), 0);
    renderer->set_sprite(nullptr);
    EXPECT_FALSE(renderer->get_sprite());
    EXPECT_THROW(mrt::New<Sprite>()->get_rect(), mrt::NullReferenceException::Throwable);
}

TEST_F(ManagedSprite, AtlasRequestsReachTheListener)
{
    s_Calls.clear();
    EXPECT_FALSE(SpriteAtlasManager::RequestAtlas(mrt::Str("late"))) << "nobody listens";

    ::SpriteAtlas* atlas = CreateObjectOfType<::SpriteAtlas>();
    atlas->SetTag("late");
    SpriteRenderDataKey key;
    // The atlas entry and the waiting sprite are given this same key, which is what CanBindTo and
    // the later binding rely on.
    key.first = GUID(7, 7, 7, 7);
    key.second = 3;
    SpriteAtlasData data;
    data.textureRect = Rectf(5, 0, 8, 8);
    atlas->AddRenderData(key, data);
    created.push_back(atlas->GetInstanceID());
    ::Sprite* waiting = CreateObjectOfType<::Sprite>();
    // Key and tag are in place before AwakeAfterLoad, so the sprite wakes already knowing which
    // atlas it lacks.
    waiting->SetRenderDataKey(key);
    waiting->GetAtlasTagsForWriting().push_back(core::string("late"));
    waiting->AwakeAfterLoad(0);
    created.push_back(waiting->GetInstanceID());
    ::SpriteAtlasManager* manager = GetSpriteAtlasManager();
    ASSERT_NE(manager, nullptr);

    s_Supplied = mrt::Cast<VezozEngine::U2D::SpriteAtlas>(ScriptingWrapperForObject(atlas));
    EXPECT_TRUE(s_Supplied->CanBindTo(mrt::Cast<Sprite>(ScriptingWrapperForObject(waiting))));
    EXPECT_FALSE(s_Supplied->CanBindTo(nullptr));
    SpriteAtlasManager::atlasRequested = SpriteAtlasManager::RequestHandler::Create(&Supply);
    SpriteAtlasManager::add_onAtlasRegistered(SpriteAtlasManager::RegisteredHandler::Create(&Heard));
    // The engine's request for the waiting sprite's tag (RequestAtlas by
    // name) reaches the listener, whose callback registers the atlas and
    // binds the sprite.
    TakeLog();
    // Runs the whole chain in one call: request, Supply, registration, Heard, and the sprite
    // taking the atlas's ID.
    manager->Update();
    EXPECT_FALSE(Logged("wasn't listened to"));
    EXPECT_EQ(waiting->GetSpriteAtlasID(), atlas->GetInstanceID()) << "the callback registered the atlas";
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"requested late", "registered"}));
    s_Calls.clear();
    // Asking again by name produces the same two calls, although the atlas is already registered.
    EXPECT_TRUE(SpriteAtlasManager::RequestAtlas(mrt::Str("late")));
    EXPECT_EQ(s_Calls, (std::vector<std::string>{"requested late", "registered"}));
    // A newly created delegate removes the earlier one, so handlers match by the function they
    // wrap and not by identity.
    SpriteAtlasManager::remove_onAtlasRegistered(SpriteAtlasManager::RegisteredHandler::Create(&Heard));

    // An atlas that no longer resolves is ignored.
    DestroySingleObject(atlas);
    s_Calls.clear();
    SpriteAtlasManager::Register(s_Supplied);
    EXPECT_TRUE(s_Calls.empty());
    // The variable is static and would otherwise hold the wrapper beyond this test.
    s_Supplied = nullptr;

    // With nobody listening the engine warns, naming the tag (a tag of this
    // run's own: the request stays queued after the warning).
    SpriteAtlasManager::atlasRequested = nullptr;
    ::Sprite* unheard = CreateObjectOfType<::Sprite>();
    const std::string tag = "unheard " + std::to_string(unheard->GetInstanceID());
    unheard->GetAtlasTagsForWriting().push_back(core::string(tag.c_str()));
    unheard->AwakeAfterLoad(0);
    created.push_back(unheard->GetInstanceID());
    TakeLog();
    manager->Update();
    EXPECT_TRUE(Logged("SpriteAtlasManager.atlasRequested wasn't listened to while " + tag + " requested."));
}

TEST_F(ManagedSprite, RegisteredHandlersCountPerSubscription)
{
    using Handler = SpriteAtlasManager::RegisteredHandler;
    s_Calls.clear();
    // Posting with no subscribers must do nothing. Null will do as the atlas, since Heard ignores
    // its argument.
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_TRUE(s_Calls.empty());
    SpriteAtlasManager::add_onAtlasRegistered(Handler::Create(&Heard));
    // Adding the same function again is a second subscription, not a duplicate to be merged.
    SpriteAtlasManager::add_onAtlasRegistered(Handler::Create(&Heard));
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_EQ(s_Calls.size(), 2u);
    // Takes away one of the two, so the next post is heard once.
    SpriteAtlasManager::remove_onAtlasRegistered(Handler::Create(&Heard));
    s_Calls.clear();
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_EQ(s_Calls.size(), 1u);
    SpriteAtlasManager::remove_onAtlasRegistered(Handler::Create(&Heard));

    // Four threads subscribing at once lose none of their subscriptions.
    constexpr int kThreads = 4;
    // 4 threads times 50 gives the 200 calls expected below. Being constexpr, it can be read
    // inside the lambda without a capture.
    constexpr int kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < kEach; ++i)
                SpriteAtlasManager::add_onAtlasRegistered(Handler::Create(&Heard));
        });
    // All threads must finish before the post, both for the count to be final and because s_Calls
    // has no lock of its own.
    for (std::thread& t : threads)
        t.join();
    s_Calls.clear();
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_EQ(s_Calls.size(), size_t(kThreads * kEach));
    // One removal per subscription, which leaves the static handler empty for whichever test runs
    // next.
    for (int i = 0; i < kThreads * kEach; ++i)
        SpriteAtlasManager::remove_onAtlasRegistered(Handler::Create(&Heard));
    s_Calls.clear();
    SpriteAtlasManager::PostRegisteredAtlas(nullptr);
    EXPECT_TRUE(s_Calls.empty());
}

}
