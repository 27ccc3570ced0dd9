/*
 * Pins down how the asset registry finds entries, how an animation asset adds and clears its
 * clips, and how frame rates are read by kind name. The registry tests fill the entry list
 * directly through the fixture's helper and then compare references, so they prove which object
 * came back and not just an equal one. Expected failures are checked as managed exceptions or as
 * captured log errors.
 */
#include <gtest/gtest.h>

#include "game/model/staff/Tests/OfficeTestSupport.h"

using Game::AssetRegistry;
using Game::SpriteAnimationAsset;

namespace
{
    class AssetRegistryTest : public EngineTest::EngineFixture
    {
    protected:
        // Appends without testing for duplicates or null ids, which lets the tests build both
        // cases. The returned reference serves for identity checks.
        mrt::Ref<SpriteAnimationAsset> Add(AssetRegistry* r, mrt::Ref<mrt::String> id)
        {
            mrt::Ref<SpriteAnimationAsset> a = mrt::New<SpriteAnimationAsset>();
            a->id = id;
            r->entries->Add(a);
            return a;
        }
    };
}

TEST_F(AssetRegistryTest, FindByIdTakesTheFirstMatchAndComparesNullsAsEqual)
{
    mrt::Ref<AssetRegistry> r = mrt::New<AssetRegistry>();
    EXPECT_EQ(r->Count(), 0);
    Add(r.Get(), mrt::Str("desk"));
    mrt::Ref<SpriteAnimationAsset> first = Add(r.Get(), mrt::Str("chair"));
    Add(r.Get(), mrt::Str("chair"));
    EXPECT_EQ(r->FindById(mrt::Str("chair")), first);
    // Ids are case-sensitive.
    EXPECT_FALSE(r->FindById(mrt::Str("Chair")));
    // With no unnamed entry yet, a null id finds nothing; once one is added below, the same call
    // returns it.
    EXPECT_FALSE(r->FindById(nullptr));
    mrt::Ref<SpriteAnimationAsset> unnamed = Add(r.Get(), nullptr);
    EXPECT_EQ(r->FindById(nullptr), unnamed);
}

TEST_F(AssetRegistryTest, AccessorsReadTheirPositionAndFailPastTheEnd)
{
    mrt::Ref<AssetRegistry> r = mrt::New<AssetRegistry>();
    // Ids run from e0 to e101, so 101 is the last valid index and 102, equal to the count, is the
    // first to fail.
    for (int i = 0; i < 102; ++i)
        Add(r.Get(), mrt::Str("e" + std::to_string(i)));
    EXPECT_EQ(mrt::ToUtf8(r->Entry<0>()->id), "e0");
    EXPECT_EQ(mrt::ToUtf8(r->Entry<101>()->id), "e101");
    EXPECT_EQ(mrt::ToUtf8(r->EntryAt(66)->id), "e66");
    // Fewer than 306 entries: only the high accessors fail.
    EXPECT_THROW(r->Entry<305>(), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
    EXPECT_THROW(r->EntryAt(102), mrt::Thrown<mrt::ArgumentOutOfRangeException>);
}

TEST_F(AssetRegistryTest, AnAssetStartsEmptyAndAddsClipsByNameOrKey)
{
    mrt::Ref<SpriteAnimationAsset> a = mrt::New<SpriteAnimationAsset>();
    EXPECT_EQ(mrt::ToUtf8(a->id), "");
    EXPECT_EQ(mrt::ToUtf8(a->label), "");
    EXPECT_EQ(a->clips->Count(), 0);
    mrt::Ref<Game::SpriteClip> walk = a->GetOrAddClip(mrt::Str("walk"));
    EXPECT_EQ(a->GetOrAddClip(mrt::Str("walk")), walk);
    mrt::Ref<Game::SpriteClip> unnamed = a->GetOrAddClip();
    EXPECT_EQ(mrt::ToUtf8(unnamed->name), "");
    // Name and key together identify this clip: asking again for the same pair returns it, while
    // the same name with an empty key gives another clip.
    mrt::Ref<Game::SpriteClip> keyed = a->GetOrAddClip(mrt::Str("loop"), mrt::Str("loop"));
    EXPECT_EQ(a->GetOrAddClip(mrt::Str("loop"), mrt::Str("loop")), keyed);
    EXPECT_NE(a->GetOrAddClip(mrt::Str("loop"), mrt::Str("")), keyed);
    // Four clips: "walk", the unnamed one, "loop" with key "loop", and "loop" with the empty key.
    // The repeated requests added none.
    EXPECT_EQ(a->clips->Count(), 4);
    EXPECT_EQ(mrt::ToUtf8(keyed->key.ToString()), "loop/loop");
    a->set_UiValue(0.4);
    a->ResetUiRecord();
    EXPECT_EQ(a->get_UiValue(), 0);
    // Something must be in the list first, or the count of 0 after ClearAll would prove nothing.
    a->textsB->Add(mrt::Str("x"));
    a->ClearAll();
    EXPECT_EQ(a->clips->Count(), 0);
    EXPECT_EQ(a->textsB->Count(), 0);
}

TEST_F(AssetRegistryTest, FrameRatesByKindName)
{
    OfficeTest::ErrorCapture log;
    mrt::Ref<Game::ClipFrameRates> r = mrt::New<Game::ClipFrameRates>();
    r->intro = 1;
    r->loop = 2;
    r->outro = 3;
    r->after = 4;
    EXPECT_EQ(r->Get(mrt::Str("intro")), 1);
    EXPECT_EQ(r->Get(mrt::Str("loop")), 2);
    EXPECT_EQ(r->Get(mrt::Str("outro")), 3);
    EXPECT_EQ(r->Get(mrt::Str("after")), 4);
    EXPECT_TRUE(log.errors.empty());
    EXPECT_EQ(r->Get(mrt::Str("Loop")), 0);
    EXPECT_EQ(r->Get(nullptr), 0);
    // One error for the wrongly cased "Loop" and one for null; the four known names logged
    // nothing.
    EXPECT_EQ(log.errors.size(), 2u);
}
