/*
 * Checks the GUI helpers' lerp, follow and wait coroutines, their text formatting and the
 * recursive activation. The fixture gives each test a game object with a behaviour to run
 * coroutines on, and a setter and a completion that append to one list, so the order of the calls
 * can be read from it. A test either starts a routine on the host and advances the engine with
 * Frame, or steps the enumerator by hand with MoveNext. The text cases need no engine and stand
 * outside the fixture.
 */
#include "managed/common-framework/Core/GUIHelper.h"
#include "managed/common-framework/Core/Tests/CoreTestSupport.h"
#include "managed/engine/Application/Time.h"

// This file's own names: its test program compiles as one unit.
namespace GUIHelperTestsFile
{

using TallowinCommonCore::Action;
using TallowinCommonCore::ActivationUtils;
using TallowinCommonCore::FloatSetter;
using TallowinCommonCore::FloatSource;
using TallowinCommonCore::GUIHelper;

namespace
{
    class Host final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Host, VezozEngine::MonoBehaviour)
    };

    class GUIHelperTest : public CoreTest::Fixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before each test, but the class is to be registered once per process,
            // which the static's one-time initialiser ensures.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<Host>("Game", "GUIHelperHost");
                return true;
            }();
            (void)s_Registered;
            Fixture::SetUp();
            go = NewGameObject("Host");
            host = go->AddComponent<Host>();
            setter = FloatSetter::FromCallable([this](float v) { values.push_back(v); });
            // -100 lies outside the ranges lerped over here, so it marks the completion among the
            // setter's values.
            completion = Action::FromCallable([this] { values.push_back(-100.0f); });
        }
        void TearDown() override
        {
            // The object references go before the base fixture's teardown runs.
            host = nullptr;
            go = nullptr;
            Fixture::TearDown();
        }
        mrt::Ref<VezozEngine::GameObject> go;
        mrt::Ref<Host> host;
        mrt::Ref<FloatSetter> setter;
        mrt::Ref<Action> completion;
        std::vector<float> values;
    };
}

TEST_F(GUIHelperTest, AGameTimeLerpRisesToExactlyTheEndThenCompletes)
{
    host->StartCoroutine(GUIHelper::FromToLerpCoroutineGameTime(setter, completion, 0.0f, 1.0f, 2.0f, 0.0f));
    // Thirty frames of 0.1 s make 3 s, more than the lerp's 2 s, so the routine ends within the
    // loop.
    for (int i = 0; i < 30; ++i)
        Frame(0.1f);
    // An assert, because the indexing below would run outside a shorter list.
    ASSERT_GE(values.size(), 4u);
    EXPECT_EQ(values.front(), 0.0f);
    EXPECT_EQ(values.back(), -100.0f) << "the completion comes last";
    EXPECT_EQ(values[values.size() - 2], 1.0f) << "exactly the end value";
    // Stops before the last entry: the completion's -100 is below the values and would break the
    // rising order.
    for (size_t i = 1; i + 1 < values.size(); ++i)
        EXPECT_GE(values[i], values[i - 1]) << i;
    EXPECT_GT(values[values.size() / 2], 0.0f);
    EXPECT_LT(values[values.size() / 2], 1.0f) << "values in between";
}

TEST_F(GUIHelperTest, ALerpWithoutDurationGivesFromThenTo)
{
    host->StartCoroutine(GUIHelper::FromToLerpCoroutineGameTime(setter, completion, 3.0f, 7.0f, 0.0f, 0.0f));
    // StartCoroutine runs the routine to its first yield at once, so the start value is there
    // before a frame has passed.
    EXPECT_EQ(values, (std::vector<float>{3.0f}));
    Frame(0.1f);
    EXPECT_EQ(values, (std::vector<float>{3.0f, 7.0f, -100.0f}));
}

TEST_F(GUIHelperTest, TheNormalizedLerpDividesByToWhenTheMaximumIsZero)
{
    host->StartCoroutine(GUIHelper::FromToLerpNormalizedCoroutine(setter, 2.0f, 4.0f, 0.0f, 0.0f, 0.0f));
    Frame(0.1f);
    // With the maximum at 0 the divisor is the end value 4: 2 / 4 = 0.5, then 4 / 4 = 1.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.0f}));
}

TEST_F(GUIHelperTest, ACustomClockDrivesTheLerpAndWithoutOneOnlyTheCompletionRuns)
{
    float now = 0.0f;
    // The clock reads the local by reference, so assigning to now moves the time and no engine
    // frame is needed.
    mrt::Ref<FloatSource> clock = FloatSource::FromCallable([&now] { return now; });
    mrt::Ref<mrt::IEnumerator> routine = GUIHelper::FromToLerpCoroutineCustomTime(clock, setter, completion, 0.0f, 10.0f, 1.0f, 0.5f);
    EXPECT_TRUE(routine->MoveNext());
    EXPECT_EQ(values, (std::vector<float>{0.0f})) << "waiting for the delay";
    // The lerp counts from the step that finds the 0.5 delay over, not from the delay's end: at
    // 1.0 it gives 0 again, at 1.5 half of the way, 5, and at 2.0 the end value 10 and the
    // completion in the same, last step.
    now = 1.0f;
    EXPECT_TRUE(routine->MoveNext());
    now = 1.5f;
    EXPECT_TRUE(routine->MoveNext());
    now = 2.0f;
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(values, (std::vector<float>{0.0f, 0.0f, 5.0f, 10.0f, -100.0f}));

    values.clear();
    // A null clock ends the routine at its first step: the completion runs and the setter is not
    // called.
    EXPECT_FALSE(GUIHelper::FromToLerpCoroutineCustomTime(nullptr, setter, completion, 0.0f, 1.0f, 1.0f, 0.0f)->MoveNext());
    EXPECT_EQ(values, (std::vector<float>{-100.0f}));
}

TEST_F(GUIHelperTest, FollowingNeverOvershootsAndHoldsWhenReached)
{
    float current = 0.0f;
    float target = 1.0f;
    mrt::Ref<mrt::IEnumerator> routine = GUIHelper::FollowValueCoroutine(
        FloatSource::FromCallable([&] { return current; }), FloatSource::FromCallable([&] { return target; }),
        FloatSetter::FromCallable([&](float v) { current = v; }), 4.0f, 1.0f);
    host->StartCoroutine(routine);
    // The limit of 100 frames keeps a routine that never arrives from hanging the test. Rising at
    // 4 per second, a 0.1 s frame moves 0.4, so the step after 0.8 must stop at 1 and not go on to
    // 1.2.
    for (int i = 0; i < 100 && current < 1.0f; ++i)
    {
        const float before = current;
        Frame(0.1f);
        EXPECT_LE(current, 1.0f);
        EXPECT_GT(current, before);
    }
    EXPECT_EQ(current, 1.0f);
    Frame(0.1f);
    EXPECT_EQ(current, 1.0f) << "held once reached";
    // The routine has not ended on arrival: it reads the target anew and follows when it moves.
    target = 0.5f;
    Frame(0.1f);
    // Uses the engine's own delta time instead of assuming that the frame took exactly 0.1 s.
    EXPECT_FLOAT_EQ(current, 1.0f - VezozEngine::Time::get_deltaTime() * 1.0f) << "down at its own speed";
}

TEST(GUIHelperTexts, DurationsAndDigitGroups)
{
    // Seconds get two digits behind minutes (1m05s) but not alone (5s), and zero gives an empty
    // text. 90061 = 86400 + 3600 + 60 + 1 shows all four units.
    const struct
    {
        float seconds;
        const char* text;
    } durations[] = {
        {90.0f, "1m30s"}, {0.0f, ""}, {3600.0f, "1h0m"}, {5.0f, "5s"}, {65.0f, "1m05s"}, {90061.0f, "1d1h1m01s"}, {86400.0f, "1d0h"},
    };
    for (const auto& d : durations)
        EXPECT_EQ(GUIHelper::FormatDuration(d.seconds)->ToUtf8(), d.text) << d.seconds;
    EXPECT_EQ(GUIHelper::FormatDuration(mrt::TimeSpan::FromSeconds(3661.0), true)->ToUtf8(), "1h 1m 01s");

    const struct
    {
        int32_t value;
        const char* text;
    } groups[] = {
        {1234567, "1,234,567"}, {123, "123"}, {1000, "1,000"}, {0, "0"}, {-1234, "-1,234"}, {-123, "-,123"},
    };
    for (const auto& g : groups)
        EXPECT_EQ(GUIHelper::GroupDigits(g.value, mrt::Str(","))->ToUtf8(), g.text) << g.value;
}

TEST_F(GUIHelperTest, ActivationReachesEveryDescendant)
{
    mrt::Ref<VezozEngine::GameObject> child = NewGameObject("C");
    mrt::Ref<VezozEngine::GameObject> grandchild = NewGameObject("G");
    child->get_transform()->SetParent(go->get_transform(), false);
    grandchild->get_transform()->SetParent(child->get_transform(), false);
    // Switched off on its own account, so the final check holds only if the helper sets the
    // grandchild's own flag. Activating the root alone would leave it false.
    grandchild->SetActive(false);
    ActivationUtils::SetActiveRecursively(go, false);
    EXPECT_FALSE(go->get_activeSelf());
    EXPECT_FALSE(child->get_activeSelf());
    ActivationUtils::SetActiveRecursively(go, true);
    EXPECT_TRUE(grandchild->get_activeSelf());
}

TEST_F(GUIHelperTest, AWaitOfNoTimeEndsAtItsFirstStep)
{
    EXPECT_FALSE(GUIHelper::WaitForRealSeconds(0.0f)->MoveNext());
    mrt::Ref<mrt::IEnumerator> wait = GUIHelper::InvokeAfterSeconds(nullptr, 1.0f);
    ASSERT_TRUE(wait->MoveNext());
    EXPECT_TRUE(mrt::As<VezozEngine::WaitForSeconds>(wait->get_Current())) << "scaled time";
    EXPECT_FALSE(wait->MoveNext());
    // The null action is reached in the second step, after the wait, and gives one warning instead
    // of an exception.
    EXPECT_EQ(Count(kLogTypeWarning), 1u) << "a missing action is reported by the safe invoke";
}

}  // namespace GUIHelperTestsFile
