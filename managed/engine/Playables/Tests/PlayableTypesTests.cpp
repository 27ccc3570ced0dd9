/*
 * Tests the value types and script base classes of playables: handle equality, the empty binding
 * list, what the engine's static entry points get from an asset, and how a behaviour is cloned.
 * Two small assets act as scripts, one overriding CreatePlayable and the other the duration. The
 * fixture registers them with the game's assembly before a test creates them. The clone test adds
 * a behaviour with mixed fields and follows its references until both objects are released.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "managed/engine/Playables/PlayableTypes.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"

namespace PlayableTypesTestsFile
{
namespace VP = VezozEngine::Playables;

// Supplies two distinct addresses for handles; the ints themselves are never read.
int s_Nodes[2];

// An asset that makes a playable around a fixed handle and keeps the
// default duration.
class FixedAsset final : public VP::PlayableAsset
{
    MRT_CLASS(FixedAsset, VP::PlayableAsset)
public:
    // Ignores the graph and the game object, so a result with s_Nodes[0] and version 6 shows that
    // this override was called.
    VP::Playable CreatePlayable(VP::PlayableGraph, mrt::Ref<VezozEngine::GameObject>) override
    {
        return VP::Playable(VP::PlayableHandle{&s_Nodes[0], 6});
    }
};

class TimedAsset final : public VP::PlayableAsset
{
    MRT_CLASS(TimedAsset, VP::PlayableAsset)
public:
    // 2.5 is exact in binary, so the test can compare it with EXPECT_EQ.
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
        // SetUp runs for each test while the registry outlives them, so the lookup keeps the
        // classes from being registered twice. FixedAsset answers for both, as the two are
        // registered together.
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
    // Address and version are the same here, so the boxed type alone decides.
    EXPECT_FALSE(node.Equals(mrt::BoxValue(first)));
    EXPECT_FALSE(first.Equals(mrt::BoxValue(node)));

    EXPECT_TRUE(VP::Playable::get_Null().Equals(VP::Playable(VP::PlayableHandle{})));
    // The wrappers compare by handle: same address, but versions 2 and 4, so not equal.
    EXPECT_FALSE(VP::Playable(node).Equals(VP::Playable(VP::PlayableHandle{&s_Nodes[0], 4})));
    EXPECT_TRUE(VP::PlayableOutput::get_Null().Equals(VP::PlayableOutput{}));
    EXPECT_FALSE(VP::PlayableOutput(first).Equals(VP::PlayableOutput(newer)));
}

TEST(PlayableBinding, NoOutputsIsAnEmptyListAndTheDefaultDurationIsInfinite)
{
    ASSERT_TRUE(VP::PlayableBinding::get_None());
    EXPECT_EQ(VP::PlayableBinding::get_None()->Length(), 0);
    // isinf is true for both infinities, so the sign is checked as well.
    EXPECT_TRUE(std::isinf(VP::PlayableBinding::DefaultDuration) && VP::PlayableBinding::DefaultDuration > 0);
}

TEST_F(PlayableTypesTest, TheEngineGetsTheAssetsPlayableOrTheNullOneForADestroyedAsset)
{
    mrt::Ref<FixedAsset> asset = VezozEngine::ScriptableObject::CreateInstance<FixedAsset>();
    ASSERT_TRUE(asset);
    // Starts as a playable that neither call below should produce, so a call that wrote nothing
    // would fail the check.
    VP::Playable written(VP::PlayableHandle{&s_Nodes[1], 9});
    VP::PlayableAsset::Internal_CreatePlayable(asset, VP::PlayableGraph{}, nullptr, &written);
    EXPECT_TRUE(written.Equals(VP::Playable(VP::PlayableHandle{&s_Nodes[0], 6})));

    DestroyNow(asset);
    // written still holds the asset's playable from the first call, so equality with the null one
    // proves that it was overwritten. asset is still a non-null reference here, unlike the nullptr
    // case of the duration test.
    VP::PlayableAsset::Internal_CreatePlayable(asset, VP::PlayableGraph{}, nullptr, &written);
    EXPECT_TRUE(written.Equals(VP::Playable::get_Null()));
}

TEST_F(PlayableTypesTest, TheDurationIsTheAssetsOwnOrInfinity)
{
    double duration = 0;
    // FixedAsset has no get_duration of its own, so this reads the base class's answer. duration
    // starts at 0, which matches neither expected value.
    VP::PlayableAsset::Internal_GetPlayableAssetDuration(VezozEngine::ScriptableObject::CreateInstance<FixedAsset>(), &duration);
    EXPECT_TRUE(std::isinf(duration) && duration > 0);
    VP::PlayableAsset::Internal_GetPlayableAssetDuration(VezozEngine::ScriptableObject::CreateInstance<TimedAsset>(), &duration);
    EXPECT_EQ(duration, 2.5);
    // No asset at all is an error and not an infinite duration: the call throws.
    EXPECT_THROW(VP::PlayableAsset::Internal_GetPlayableAssetDuration(nullptr, &duration), mrt::Thrown<mrt::NullReferenceException>);
}
}

namespace PlayableTypesTestsFile
{
// A value that holds a reference: copied through its own type.
struct Cue
{
    int32_t beat = 0;
    mrt::Ref<mrt::String> name;
    static void Bind(mrt::ClassBuilder<Cue>& c)
    {
        c.Field("beat", &Cue::beat);
        c.Field("name", &Cue::name);
    }
};

// A behaviour with a value, a text, an object reference and a value holding
// a reference among its fields.
class TrackState final : public VP::PlayableBehaviour
{
    MRT_CLASS(TrackState, VP::PlayableBehaviour)
public:
    float speed = 1.0f;
    int32_t loops = 0;
    mrt::Ref<mrt::String> label;
    mrt::Ref<mrt::Object> target;
    // Nested by value: a clone gets its own beat but shares the string that name refers to.
    Cue cue;
    static void Bind(mrt::ClassBuilder<TrackState>& c)
    {
        c.Field("speed", &TrackState::speed);
        c.Field("loops", &TrackState::loops);
        c.Field("label", &TrackState::label);
        c.Field("target", &TrackState::target);
        c.Field("cue", &TrackState::cue);
    }
};

TEST_F(PlayableTypesTest, CloneIsANewObjectOfTheClassWithItsFieldsCopiedAndReferencesShared)
{
    mrt::Assembly* game = mrt::Registry::Get().FindAssembly("Game.dll");
    // Registered here and not in the fixture, as this test alone uses the two classes. The lookup
    // lets the test run repeatedly in one process.
    if (game->FindClass("PlayableTypesTests", "TrackState") == nullptr)
    {
        game->Register<Cue>("PlayableTypesTests", "Cue");
        game->Register<TrackState>("PlayableTypesTests", "TrackState");
    }
    mrt::Ref<TrackState> original = mrt::New<TrackState>();
    original->speed = 2.5f;
    original->loops = 3;
    original->label = mrt::String::FromUtf8("drums");
    original->target = mrt::New<TimedAsset>();
    // Weak references watch the target, and below the cue's name, without keeping them alive;
    // strong ones would make the last two checks fail.
    mrt::WeakRef<mrt::Object> shared(original->target);
    original->cue.beat = 7;
    original->cue.name = mrt::String::FromUtf8("fill");
    mrt::WeakRef<mrt::String> cueName(original->cue.name);

    mrt::Ref<TrackState> copy = mrt::As<TrackState>(original->Clone());
    // ASSERT ends the test on a null copy, because the lines below read through it.
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), original.Get());
    EXPECT_EQ(copy->speed, 2.5f);
    EXPECT_EQ(copy->loops, 3);
    EXPECT_EQ(copy->label.Get(), original->label.Get()) << "a shallow copy shares its references";
    EXPECT_EQ(copy->target.Get(), original->target.Get());
    EXPECT_EQ(copy->cue.beat, 7);
    EXPECT_EQ(copy->cue.name.Get(), original->cue.name.Get()) << "the value's reference is shared too";
    copy->speed = 0.5f;
    EXPECT_EQ(original->speed, 2.5f) << "values are the copy's own";

    // Both hold the shared object: it lives until neither does.
    original = nullptr;
    // original was one of two owners; copy still holds the target and the cue's name.
    EXPECT_TRUE(shared.IsAlive());
    EXPECT_TRUE(cueName.IsAlive());
    copy = nullptr;
    // With the last owner gone both objects must die. A clone that counted a reference and never
    // released it would keep them alive here, and one that shared them without counting would have
    // failed the two checks before.
    EXPECT_FALSE(shared.IsAlive());
    EXPECT_FALSE(cueName.IsAlive()) << "the copied value gave its reference back";
}
} // namespace PlayableTypesTestsFile
