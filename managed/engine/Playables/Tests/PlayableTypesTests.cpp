#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "managed/engine/Playables/PlayableTypes.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace PlayableTypesTestsFile
{
namespace VP = VezozEngine::Playables;

int s_Nodes[2];

// An asset that makes a playable around a fixed handle and keeps the
// default duration.
class FixedAsset final : public VP::PlayableAsset
{
    MRT_CLASS(FixedAsset, VP::PlayableAsset)
public:
    VP::Playable CreatePlayable(VP::PlayableGraph, mrt::Ref<VezozEngine::GameObject>) override
    {
        return VP::Playable(VP::PlayableHandle{&s_Nodes[0], 6});
    }
};

class TimedAsset final : public VP::PlayableAsset
{
    MRT_CLASS(TimedAsset, VP::PlayableAsset)
public:
    double get_duration() override { return 2.5; }
};

class PlayableTypesTest : public EngineTest::EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // Scripts the engine can make objects of live in the game's assembly.
        mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
        if (game->FindClass("PlayableTypesTests", "FixedAsset") == nullptr)
        {
            game->Register<FixedAsset>("PlayableTypesTests", "FixedAsset");
            game->Register<TimedAsset>("PlayableTypesTests", "TimedAsset");
        }
    }
};

TEST(PlayableOutputHandle, ComparesAddressAndVersionAndOnlyItsOwnBoxedType)
{
    const VP::PlayableOutputHandle first{&s_Nodes[0], 2};
    const VP::PlayableOutputHandle newer{&s_Nodes[0], 4};
    EXPECT_TRUE(first == (VP::PlayableOutputHandle{&s_Nodes[0], 2}));
    EXPECT_FALSE(first == newer) << "same address, another version";
    EXPECT_TRUE(VP::PlayableOutputHandle::get_Null() == VP::PlayableOutputHandle{});
    EXPECT_TRUE(first.Equals(mrt::BoxValue(VP::PlayableOutputHandle{&s_Nodes[0], 2})));

    // The same fields in the other handle type are not equal either way.
    const VP::PlayableHandle node{&s_Nodes[0], 2};
    EXPECT_FALSE(node.Equals(mrt::BoxValue(first)));
    EXPECT_FALSE(first.Equals(mrt::BoxValue(node)));

    EXPECT_TRUE(VP::Playable::get_Null().Equals(VP::Playable(VP::PlayableHandle{})));
    EXPECT_FALSE(VP::Playable(node).Equals(VP::Playable(VP::PlayableHandle{&s_Nodes[0], 4})));
    EXPECT_TRUE(VP::PlayableOutput::get_Null().Equals(VP::PlayableOutput{}));
    EXPECT_FALSE(VP::PlayableOutput(first).Equals(VP::PlayableOutput(newer)));
}

TEST(PlayableBinding, NoOutputsIsAnEmptyListAndTheDefaultDurationIsInfinite)
{
    ASSERT_TRUE(VP::PlayableBinding::get_None());
    EXPECT_EQ(VP::PlayableBinding::get_None()->Length(), 0);
    EXPECT_TRUE(std::isinf(VP::PlayableBinding::DefaultDuration) && VP::PlayableBinding::DefaultDuration > 0);
}

TEST_F(PlayableTypesTest, TheEngineGetsTheAssetsPlayableOrTheNullOneForADestroyedAsset)
{
    mrt::Ref<FixedAsset> asset = VezozEngine::ScriptableObject::CreateInstance<FixedAsset>();
    ASSERT_TRUE(asset);
    VP::Playable written(VP::PlayableHandle{&s_Nodes[1], 9});
    VP::PlayableAsset::Internal_CreatePlayable(asset, VP::PlayableGraph{}, nullptr, &written);
    EXPECT_TRUE(written.Equals(VP::Playable(VP::PlayableHandle{&s_Nodes[0], 6})));

    DestroyNow(asset);
    VP::PlayableAsset::Internal_CreatePlayable(asset, VP::PlayableGraph{}, nullptr, &written);
    EXPECT_TRUE(written.Equals(VP::Playable::get_Null()));
}

TEST_F(PlayableTypesTest, TheDurationIsTheAssetsOwnOrInfinity)
{
    double duration = 0;
    VP::PlayableAsset::Internal_GetPlayableAssetDuration(VezozEngine::ScriptableObject::CreateInstance<FixedAsset>(), &duration);
    EXPECT_TRUE(std::isinf(duration) && duration > 0);
    VP::PlayableAsset::Internal_GetPlayableAssetDuration(VezozEngine::ScriptableObject::CreateInstance<TimedAsset>(), &duration);
    EXPECT_EQ(duration, 2.5);
    EXPECT_THROW(VP::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration), mrt::Thrown<mrt::NullReferenceException>);
}
}
