/*
 * Tests atlas lookups, atlas serialization and the whole exchange between waiting sprites, the
 * manager and a managed listener. The fixture replaces the manager for each test, and its helpers
 * create atlases and sprites whose ids are destroyed afterwards. Waking a sprite is what makes it
 * ask the manager, so a test decides by the order of Register and WaitingSprite whether the sprite
 * binds at once or has to wait. The rectangle's x value marks each piece of render data and shows
 * which one reached a sprite.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Graphics/Tests/RendererTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"
#include "testing/TestClasses.h"

namespace SpriteAtlasTestsFile
{

// A managed listener of the atlas manager's two calls.
class AtlasListener final : public mrt::Object
{
    MRT_CLASS(AtlasListener, mrt::Object)
public:
    // The listener's state sits in function-local statics because the bound methods are static and
    // have no instance. It outlives a test, so SetUp resets it.
    static std::vector<std::string>& Requests()
    {
        static std::vector<std::string> s_Requests;
        return s_Requests;
    }
    static int& Posts()
    {
        static int s_Posts = 0;
        return s_Posts;
    }
    static bool& ThrowOnPost()
    {
        static bool s_Throw = false;
        return s_Throw;
    }
    static bool RequestAtlas(mrt::Ref<mrt::String> tag)
    {
        Requests().push_back(tag->ToUtf8());
        // True tells the manager that somebody listened, so the round goes on to the next tag.
        return true;
    }
    static void PostRegisteredAtlas(mrt::Ref<mrt::Object>)
    {
        // Counted before the throw, so a test can see that the call arrived even when it failed.
        ++Posts();
        if (ThrowOnPost())
            mrt::Throw<mrt::InvalidOperationException>(mrt::Str("listener failed"));
    }
    static void Bind(mrt::ClassBuilder<AtlasListener>& c)
    {
        c.Method("RequestAtlas", &AtlasListener::RequestAtlas);
        c.Method("PostRegisteredAtlas", &AtlasListener::PostRegisteredAtlas);
    }
};

namespace
{
void RegisterListener()
{
    // SetUp runs before each test, but the class is registered only once per process.
    static bool s_Done = false;
    if (s_Done)
        return;
    s_Done = true;
    TestClasses::Register("SpriteAtlasTests.dll", [](mrt::Assembly& a) { a.Register<AtlasListener>("Tests", "AtlasListener"); });
}

// Only the first GUID word and the number vary, so a test can make two keys differ in either half
// alone.
SpriteRenderDataKey Key(uint32_t a, int64_t n)
{
    SpriteRenderDataKey k;
    k.first = GUID(a, 2, 3, 4);
    k.second = n;
    return k;
}

SpriteAtlasData Data(float x)
{
    SpriteAtlasData d;
    // The x value is the marker the tests compare; the rest is the same for all entries.
    d.textureRect = Rectf(x, 0, 8, 8);
    d.settingsRaw = 1;
    return d;
}

class SpriteAtlasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterListener();
        AtlasListener::Requests().clear();
        AtlasListener::Posts() = 0;
        AtlasListener::ThrowOnPost() = false;
        // A fresh manager: its queues outlive no test.
        DestroySpriteAtlasManager();
        CreateSpriteAtlasManager();
        manager = GetSpriteAtlasManager();
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The test's methods are withdrawn before the objects go and before the last update.
        manager->SetManagedMethods(nullptr, nullptr);
        // An object the test destroyed itself is no longer in the registry and is skipped, which
        // avoids destroying it twice.
        for (InstanceID id : objects)
            if (Object* live = FindObjectInRegistry(id))
                DestroySingleObject(live);
        manager->Update();
    }
    void Listen()
    {
        mrt::ClassInfo* klass = mrt::Registry::Get().FindClass("SpriteAtlasTests.dll", "Tests", "AtlasListener");
        // A fatal assertion ends only this helper, not the calling test, so after a failure here
        // the test runs on without its listener.
        ASSERT_NE(klass, nullptr);
        ScriptingMethodPtr request = klass->FindMethod("RequestAtlas");
        ScriptingMethodPtr posted = klass->FindMethod("PostRegisteredAtlas");
        ASSERT_NE(request, nullptr);
        ASSERT_NE(posted, nullptr);
        manager->SetManagedMethods(request, posted);
    }
    SpriteAtlas* Atlas(const char* tag, const SpriteRenderDataKey& key)
    {
        SpriteAtlas* a = CreateObjectOfType<SpriteAtlas>();
        a->SetTag(tag);
        // Every atlas made here holds x = 16 under its key, so a sprite bound to it shows 16. The
        // atlas is not registered; the test does that when it wants the binding to happen.
        a->AddRenderData(key, Data(16));
        objects.push_back(a->GetInstanceID());
        return a;
    }
    Sprite* WaitingSprite(const char* name, std::vector<const char*> tags, const SpriteRenderDataKey& key)
    {
        Sprite* s = CreateObjectOfType<Sprite>();
        s->SetName(name);
        s->SetRenderDataKey(key);
        for (const char* t : tags)
            s->GetAtlasTagsForWriting().push_back(core::string(t));
        // A rectangle starting at x = 1 differs from the 16 or 32 of the atlases, so a copy made
        // on binding is visible.
        s->GetRenderData().textureRect = Rectf(1, 1, 1, 1);
        // Comes after the tags and the key are set, because waking starts the lookup that uses
        // them.
        s->AwakeAfterLoad(0);
        objects.push_back(s->GetInstanceID());
        return s;
    }
    SpriteAtlasManager* manager = nullptr;
    // Ids, not pointers: a test may destroy what it made.
    std::vector<InstanceID> objects;
};
}

TEST_F(SpriteAtlasTest, LookupsMatchTheWholeKey)
{
    SpriteAtlas* atlas = CreateObjectOfType<SpriteAtlas>();
    objects.push_back(atlas->GetInstanceID());
    // A lookup in an empty map gives null.
    EXPECT_EQ(atlas->GetRenderData(Key(1, 5)), nullptr);
    EXPECT_TRUE(atlas->AddRenderData(Key(1, 5), Data(1)));
    EXPECT_TRUE(atlas->AddRenderData(Key(1, 6), Data(2)));
    EXPECT_FALSE(atlas->AddRenderData(Key(1, 5), Data(3))) << "the first value of a key stays";
    ASSERT_NE(atlas->GetRenderData(Key(1, 5)), nullptr);
    EXPECT_EQ(atlas->GetRenderData(Key(1, 5))->textureRect.x, 1.0f);
    EXPECT_EQ(atlas->GetRenderData(Key(1, 6))->textureRect.x, 2.0f);
    // Same number as a stored key but another GUID: both halves have to match.
    EXPECT_EQ(atlas->GetRenderData(Key(2, 5)), nullptr);
}

TEST_F(SpriteAtlasTest, AtlasRoundTripsThroughBothReadersAndKeepsTheFirstOfAKey)
{
    SpriteAtlas* atlas = Atlas("ui", Key(1, 1));
    atlas->SetName("atlas");
    atlas->AddRenderData(Key(1, 2), Data(7));
    atlas->SetIsVariant(true);
    atlas->GetPackedSpriteNames().push_back(core::string("a"));
    atlas->GetPackedSpriteNames().push_back(core::string("b"));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*atlas, bytes);
    TypeTree tree;
    GenerateTypeTree(*atlas, tree);
    // The first pass reads the bytes directly, the second through the type tree, and both must
    // give the same atlas.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        SpriteAtlas* copy = CreateObjectOfType<SpriteAtlas>();
        objects.push_back(copy->GetInstanceID());
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "SpriteAtlas", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(copy->GetTag(), core::string("ui"));
        EXPECT_TRUE(copy->IsVariant());
        ASSERT_EQ(copy->GetPackedSpriteNames().size(), 2u);
        EXPECT_EQ(copy->GetPackedSpriteNames()[1], core::string("b"));
        ASSERT_NE(copy->GetRenderData(Key(1, 2)), nullptr);
        EXPECT_EQ(copy->GetRenderData(Key(1, 2))->textureRect.x, 7.0f);
        // One entry comes from the Atlas helper under key (1, 1), the other was added above under
        // (1, 2).
        EXPECT_EQ(copy->GetRenderDataMap().size(), 2u);
    }

    // The same key twice in a stream: the first value read wins. The map
    // count sits after the name, the packed sprites and the names.
    SpriteAtlas* twice = CreateObjectOfType<SpriteAtlas>();
    objects.push_back(twice->GetInstanceID());
    // Both keys begin with the word 9, which the scan below uses to find the map in the stream.
    twice->AddRenderData(Key(9, 9), Data(1));
    twice->AddRenderData(Key(9, 10), Data(2));
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    WriteObjectToBuffer(*twice, stream);
    // Entries are 24 key bytes and 68 value bytes; make the second key the first one.
    const size_t entry = 24 + 12 + 12 + 16 + 8 + 8 + 16 + 4 + 4;
    // Zero stands for not found. The map cannot start at offset 0, since other fields are written
    // ahead of it.
    size_t first = 0;
    // Steps by 4 because the fields are aligned to four bytes, and stops while a whole 24-byte key
    // still fits.
    for (size_t i = 0; i + 24 <= stream.size(); i += 4)
    {
        uint32_t word;
        std::memcpy(&word, stream.data() + i, 4);
        if (word == 9)
        {
            first = i;
            break;
        }
    }
    ASSERT_GT(first, 0u);
    float firstX;
    // Past the 24 key bytes lie two texture references of 12 bytes each, so this offset hits
    // textureRect.x of the first entry. The value is read from the stream because bucket order
    // decides whether it is 1 or 2.
    std::memcpy(&firstX, stream.data() + first + 24 + 24, 4);
    // An entry takes 104 bytes, so the second key starts 104 after the first. Only the key is
    // overwritten; the two values stay different, which lets the last check tell them apart.
    std::memcpy(stream.data() + first + entry, stream.data() + first, 24);
    SpriteAtlas* read = CreateObjectOfType<SpriteAtlas>();
    objects.push_back(read->GetInstanceID());
    ReadObjectFromBuffer(*read, stream);
    EXPECT_EQ(read->GetRenderDataMap().size(), 1u);
    // The surviving key is taken from the map itself, as bucket order also decides which of the
    // two was written first.
    const SpriteRenderDataKey kept = read->GetRenderDataMap().begin()->first;
    ASSERT_NE(read->GetRenderData(kept), nullptr);
    EXPECT_EQ(read->GetRenderData(kept)->textureRect.x, firstX);
}

TEST_F(SpriteAtlasTest, OneRequestPerTagAndRegisteringBindsEveryWaitingSprite)
{
    Listen();
    Sprite* a = WaitingSprite("a", {"late"}, Key(5, 1));
    Sprite* b = WaitingSprite("b", {"late"}, Key(5, 2));
    // No atlas is registered yet, so both sprites were queued when they woke.
    EXPECT_EQ(manager->GetPendingSpriteCount("late"), 2u);
    manager->Update();
    // Two sprites wait but the tag is requested once, because the second one only joined the
    // waiting list.
    EXPECT_EQ(AtlasListener::Requests(), (std::vector<std::string>{"late"}));
    EXPECT_FALSE(manager->AreRequestsPending());
    SpriteAtlas* atlas = Atlas("late", Key(5, 1));
    // Each sprite has its own key in the shared atlas, 16 for a and 32 for b, so the checks below
    // show that each received its own data.
    atlas->AddRenderData(Key(5, 2), Data(32));
    manager->Register(atlas->GetInstanceID());
    EXPECT_EQ(a->GetSpriteAtlasID(), atlas->GetInstanceID());
    EXPECT_EQ(b->GetSpriteAtlasID(), atlas->GetInstanceID());
    EXPECT_EQ(a->GetRenderData().textureRect.x, 16.0f);
    EXPECT_EQ(b->GetRenderData().textureRect.x, 32.0f);
    // Registering empties the waiting list, and the managed side is told once per atlas, not once
    // per sprite.
    EXPECT_EQ(manager->GetPendingSpriteCount("late"), 0u);
    EXPECT_EQ(AtlasListener::Posts(), 1);
}

TEST_F(SpriteAtlasTest, TwoAtlasesOfATagBindTheLowerIdWithOneWarning)
{
    RendererLogCapture log;
    SpriteAtlas* first = Atlas("x", Key(6, 1));
    SpriteAtlas* second = Atlas("x", Key(6, 1));
    // The atlas created second is registered first, so the result cannot be explained by the order
    // of registration.
    manager->Register(second->GetInstanceID());
    manager->Register(first->GetInstanceID());
    manager->Register(first->GetInstanceID());
    EXPECT_EQ(manager->GetAtlasesOfTag("x").size(), 2u) << "registering twice keeps one entry";
    Sprite* s = WaitingSprite("hero", {"x"}, Key(6, 1));
    // The lower id is computed because the test does not assume that ids rise with creation.
    const InstanceID lower = std::min(first->GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(s->GetSpriteAtlasID(), lower);
    EXPECT_EQ(log.Count("Sprite hero matches more than one atlases (x,x,). Default to first atlas."), 1);

    // Two tags served by one atlas: no warning.
    SpriteAtlas* shared = Atlas("y", Key(6, 2));
    manager->Register(shared->GetInstanceID());
    SpriteAtlas* alias = Atlas("z", Key(6, 2));
    (void)alias;
    // The tag y is listed twice and finds the same id twice; duplicates are removed before
    // counting, so one candidate remains and no warning is due.
    Sprite* t = WaitingSprite("two", {"y", "y"}, Key(6, 2));
    EXPECT_EQ(t->GetSpriteAtlasID(), shared->GetInstanceID());
    EXPECT_EQ(log.Count("Sprite two matches more than one atlases (y,). Default to first atlas."), 0);
}

TEST_F(SpriteAtlasTest, WithoutAListenerTheFirstTagIsNamedAndAllStayQueued)
{
    RendererLogCapture log;
    // Zeta is listed first, yet the warning names alpha, because tags are sorted before they are
    // sent.
    WaitingSprite("s", {"zeta", "alpha"}, Key(7, 1));
    manager->Update();
    EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while alpha requested."), 1);
    EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while zeta requested."), 0);
    // The round stopped at the first tag, so neither was removed, although the pending flag is
    // down again.
    EXPECT_EQ(manager->GetRequestedTags().size(), 2u);
    EXPECT_FALSE(manager->AreRequestsPending());
    manager->Update();
    EXPECT_EQ(log.Count("SpriteAtlasManager.atlasRequested wasn't listened to while alpha requested."), 1)
        << "nothing is sent again until a new tag is queued";
}

TEST_F(SpriteAtlasTest, AnUnresolvedAtlasChangesNothingAndAThrowingListenerIsContained)
{
    Listen();
    // Id 0 is turned away before any lookup and the other id belongs to no object; both return
    // before the managed call.
    manager->Register(0);
    manager->Register(0x7FFFFFF0);
    EXPECT_EQ(AtlasListener::Posts(), 0);

    RendererLogCapture log;
    AtlasListener::ThrowOnPost() = true;
    SpriteAtlas* atlas = Atlas("thrown", Key(8, 1));
    manager->Register(atlas->GetInstanceID());
    EXPECT_EQ(AtlasListener::Posts(), 1);
    bool found = false;
    // The prefix is looked for inside each message, so any exception text logged along with it
    // does not matter.
    for (const std::string& m : log.messages)
        found |= m.find("Sprite Atlas : Exception triggering SpriteAtlasManager.onAtlasRegistered callback.") != std::string::npos;
    EXPECT_TRUE(found);
    // The atlas was stored before the listener ran, so the exception does not take it out again.
    EXPECT_EQ(manager->GetAtlasesOfTag("thrown").size(), 1u);

    // A destroyed atlas leaves its tag at the update after a lookup met it.
    DestroySingleObject(atlas);
    // Waking this sprite makes the lookup meet the dead id, which raises the flag for the sweep.
    WaitingSprite("late", {"thrown"}, Key(8, 1));
    manager->Update();
    // The only atlas of the tag is gone, so the update dropped the tag as well.
    EXPECT_TRUE(manager->GetAtlasesOfTag("thrown").empty());
}
}
