/*
 * Builds effect players over small hierarchies and checks how their children are registered, shown
 * and hidden again. Registration is expected to be done when AddComponent returns, so the children
 * are always put in place before the player is added. The tests then play an effect by name, step
 * real time with RunFor, and compare the player's flag with the child's own active state.
 */
#include "managed/common-framework/Flow/EffectPlayer.h"
#include "managed/common-framework/Flow/Tests/FlowTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace EffectPlayerTestsFile
{

using namespace TallowinCommonCore;
using FlowTest::S;

namespace
{
    class Effects : public FlowTest::FlowFixture
    {
    protected:
        void TearDown() override
        {
            VezozEngine::Time::set_timeScale(1.0f);
            FlowFixture::TearDown();
        }
        // A player whose children are given by name and duration (a
        // negative duration: no EffectItem).
        mrt::Ref<EffectPlayer> MakePlayer(std::initializer_list<std::pair<const char*, float>> children)
        {
            root = NewGameObject("Effects");
            for (const auto& [name, duration] : children)
            {
                mrt::Ref<VezozEngine::GameObject> child = NewGameObject(name);
                child->get_transform()->SetParent(root->get_transform());
                // A zero duration still gets an item; only a negative one leaves the child bare.
                if (duration >= 0.0f)
                    child->AddComponent<EffectItem>()->duration = duration;
            }
            return root->AddComponent<EffectPlayer>();
        }
        // Reads the child's own flag, so the state of the parent object has no influence on the
        // answer.
        bool Active(int index) { return root->get_transform()->GetChild(index)->get_gameObject()->get_activeSelf(); }
        mrt::Ref<VezozEngine::GameObject> root;
    };
}

TEST_F(Effects, RegistrationHidesEveryChildAndReportsTheOneWithoutAnItem)
{
    TakeLines();
    mrt::Ref<EffectPlayer> player = MakePlayer({{"Fade", 1.0f}, {"Plain", -1.0f}, {"Flash", 2.0f}});
    EXPECT_EQ(Errors(), 1) << Dump();
    EXPECT_TRUE(HasLine("Plain"));
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(Active(i)) << i;
    EXPECT_FLOAT_EQ(player->GetHalfDuration(S("Fade")), 0.5f);
    EXPECT_FLOAT_EQ(player->GetHalfDuration(S("Flash")), 1.0f);
    EXPECT_FLOAT_EQ(player->GetHalfDuration(S("Plain")), 0.0f) << "not playable";
    // Drops the error logged at registration, so the count below belongs to the Play call alone.
    TakeLines();
    EXPECT_FLOAT_EQ(player->Play(S("Plain")), 0.0f);
    EXPECT_EQ(Errors(), 1);
    EXPECT_FALSE(player->get_IsPlaying());
    EXPECT_FALSE(Active(1));
}

TEST_F(Effects, PlayShowsTheEffectForItsDurationInRealTimeAlsoAtTimeScaleZero)
{
    mrt::Ref<EffectPlayer> player = MakePlayer({{"Flash", 2.0f}});
    VezozEngine::Time::set_timeScale(0.0f);
    // Play returns half the duration, here 2.0 / 2 = 1.0, while the effect itself stays up for the
    // full two seconds.
    EXPECT_FLOAT_EQ(player->Play(S("Flash")), 1.0f);
    EXPECT_TRUE(Active(0));
    EXPECT_TRUE(player->get_IsPlaying());
    RunFor(1.9f);
    EXPECT_TRUE(player->get_IsPlaying());
    RunFor(0.2f);
    EXPECT_FALSE(player->get_IsPlaying());
    EXPECT_FALSE(Active(0));
}

TEST_F(Effects, TheFirstEffectToEndClearsIsPlayingWhileALaterOneStillShows)
{
    mrt::Ref<EffectPlayer> player = MakePlayer({{"Short", 1.0f}, {"Long", 2.0f}});
    player->Play(S("Short"));
    RunFor(0.5f);
    player->Play(S("Long"));
    // Short began at 0 and ends at 1.0; the clock now stands at 1.1. Long began at 0.5 and runs to
    // 2.5, so it is hidden only after the next 1.5 s bring the clock to 2.6.
    RunFor(0.6f);
    EXPECT_FALSE(player->get_IsPlaying());
    EXPECT_FALSE(Active(0));
    EXPECT_TRUE(Active(1)) << "the second effect is still shown";
    RunFor(1.5f);
    EXPECT_FALSE(Active(1));
}

TEST_F(Effects, TwoChildrenOfOneNameEndTheRegistration)
{
    root = NewGameObject("Effects");
    for (const char* name : {"Same", "Same"})
    {
        mrt::Ref<VezozEngine::GameObject> child = NewGameObject(name);
        child->get_transform()->SetParent(root->get_transform());
        // The duration keeps the item's default; the half of 1.0 expected below means that default
        // is two seconds.
        child->AddComponent<EffectItem>();
    }
    mrt::Ref<EffectPlayer> player = root->AddComponent<EffectPlayer>();
    // The clash shows up as a log line and not as an exception out of AddComponent, so the player
    // can still be asked afterwards.
    EXPECT_TRUE(HasLine("same key")) << Dump();
    EXPECT_FLOAT_EQ(player->GetHalfDuration(S("Same")), 1.0f) << "the first one stays registered";
}

}  // namespace EffectPlayerTestsFile
