/*
 * Checks a set of static helpers: rounding, formatting, lists, strings, tweens, engine objects and
 * random picks. Most are plain calls with expected results. Tweens run on a fixture whose frames
 * move game time by a given amount, or are stepped by hand with a clock of their own, and they
 * write values and completions into one list so that their order can be compared. The random tests
 * seed the engine random shared through the app root and release it at the end.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/Tests/KitTestSupport.h"
#include "game/model/data/EngineRandom.h"
#include "game/flow/AppRoot.h"
#include "Platform/Coroutines/CoroutineScheduler.h"

// This file's own names: its test program compiles as one unit.
namespace StaticHelpersTestsFile
{

using Game::StaticHelpers;
using mrt::Ref;
using mrt::String;
using mrt::literals::operator""_s;

namespace
{
    // An empty list gives an array of length zero, not null, and a null item stays a null entry;
    // FormatArgs treats these cases differently.
    Ref<StaticHelpers::ObjectArray> Args(std::initializer_list<Ref<mrt::Object>> items)
    {
        Ref<StaticHelpers::ObjectArray> a = StaticHelpers::ObjectArray::New(static_cast<int32_t>(items.size()));
        int32_t i = 0;
        for (const Ref<mrt::Object>& item : items)
            (*a)[i++] = item;
        return a;
    }
    // Null prints as its own text, so a null result cannot pass for an empty string.
    std::string Utf8(const Ref<String>& s) { return s ? s->ToUtf8() : "<null>"; }
}

TEST(StaticHelpers, RoundingSendsExactHalvesToTheEvenNeighbour)
{
    struct Case
    {
        double x;
        int32_t expected;
    };
    // Just exact halves go to the even side: 1.5 and 2.5 both give 2, while 2.4999 and -2.6 go to
    // the nearest integer as usual.
    for (Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {-2.6, -3}, {7.0, 7}})
        EXPECT_EQ(StaticHelpers::RoundToInt(c.x), c.expected) << c.x;
    EXPECT_DOUBLE_EQ(StaticHelpers::RoundToDecimals(12.345, 1), 12.3);
    EXPECT_DOUBLE_EQ(StaticHelpers::RoundToDecimals(-0.25, 1), -0.2);
    // 0.25 is exact in binary, so it is a true tie between 0.2 and 0.3 and goes to the even digit.
    EXPECT_DOUBLE_EQ(StaticHelpers::RoundToDecimals(0.25, 1), 0.2);
    EXPECT_DOUBLE_EQ(StaticHelpers::RoundToDecimals(1.35, 1), 1.4);
    // Beyond the integer range the result is the minimum, never undefined.
    EXPECT_EQ(StaticHelpers::RoundToInt(1e12), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(StaticHelpers::RoundToInt(std::nan("")), std::numeric_limits<int32_t>::min());
}

TEST(StaticHelpers, ClampLetsTheUpperBoundWinWhenTheBoundsCross)
{
    EXPECT_EQ(StaticHelpers::Clamp(12, 1, 10), 10);
    EXPECT_EQ(StaticHelpers::Clamp(-3, 0, 100), 0);
    // The lower bound is applied first and the upper one last: 5 is raised to 10, then cut to 1.
    // The other order would give 10.
    EXPECT_EQ(StaticHelpers::Clamp(5, 10, 1), 1);
    EXPECT_EQ(StaticHelpers::Clamp(7, 1, 10), 7);
}

TEST(StaticHelpers, ClearBuilderEmptiesTheBuilderForReuse)
{
    auto builder = mrt::New<mrt::Text::StringBuilder>();
    builder->Append(mrt::String::FromUtf8("weekly"));
    StaticHelpers::ClearBuilder(builder);
    EXPECT_EQ(builder->get_Length(), 0);
    // The same builder takes new text from its start, so it was emptied in place and not replaced.
    builder->Append(u'x');
    EXPECT_EQ(mrt::ToUtf8(builder->ToString()), "x");
    EXPECT_THROW(StaticHelpers::ClearBuilder(nullptr), mrt::NullReferenceException::Throwable);
}

TEST(StaticHelpers, ToleranceTestsHoldExactlyAtTheTolerance)
{
    // With the smallest positive double as tolerance, the test becomes a plain check for anything
    // but zero.
    const double tiny = std::numeric_limits<double>::denorm_min();
    EXPECT_FALSE(StaticHelpers::IsNonZero(0.0, tiny));
    EXPECT_TRUE(StaticHelpers::IsNonZero(1e-300, tiny));
    EXPECT_TRUE(StaticHelpers::IsNearZero(0.5, 0.5));
    EXPECT_FALSE(StaticHelpers::IsNearZero(0.5000001, 0.5));
    // 1.0, 1.25 and 0.25 are exact in binary, so the difference equals the tolerance with no
    // rounding error and the boundary itself is tested.
    EXPECT_TRUE(StaticHelpers::ApproxEquals(1.0, 1.25, 0.25));
    EXPECT_FALSE(StaticHelpers::ApproxEquals(1.0, 1.3, 0.25));
    // Floor goes down and not towards zero, so -0.5 gives -1.
    EXPECT_EQ(StaticHelpers::FloorToInt(-0.5), -1);
    // Five billion is beyond a 32-bit integer, which is why there is a version with a long result.
    EXPECT_EQ(StaticHelpers::FloorToLong(5e9 + 0.5), 5000000000LL);
}

// Replacement goes index by index over the whole text, so a value put in early can itself hold a
// later placeholder. In "{0} / {1}" the first pass gives "{1} / {1}" and the second "B / B".
TEST(StaticHelpers, FormatArgsFillsPlaceholdersInIndexOrder)
{
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0} and {0}"_s, Args({"x"_s}))), "x and x");
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0}{1}{2}"_s, Args({"a"_s, "b"_s}))), "ab{2}");
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0} / {1}"_s, Args({"{1}"_s, "B"_s}))), "B / B");
    // A later value is not rescanned for an earlier placeholder.
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{1}"_s, Args({"A"_s, "{0}"_s}))), "{0}");
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("[{0}]"_s, Args({nullptr}))), "[]");
    // A placeholder is matched as exact text: {10} is not {1} followed by a zero, and a format
    // suffix such as :F2 is not understood, so both stay.
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{1} {10} {0:F2}"_s, Args({"a"_s, "b"_s}))), "b {10} {0:F2}");
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0}"_s, Args({}))), "{0}");
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0}|{1}"_s, Args({mrt::BoxValue(2.5), mrt::BoxValue(int32_t{-3})}))), "2.5|-3");
    // This overload takes the values directly, without boxing them at the call; a null again
    // leaves nothing in its place.
    EXPECT_EQ(Utf8(StaticHelpers::FormatArgs("{0}|{1}|{2}"_s, {1234.5, nullptr, u"t"})), "1234.5||t");
}

TEST(StaticHelpers, FormatArgsNullInputs)
{
    // With no arguments there is nothing to replace, so a null text comes back as it is. One
    // argument is enough to make it throw, and a null array throws even with a good text.
    EXPECT_EQ(StaticHelpers::FormatArgs(nullptr, Args({})), nullptr);
    EXPECT_THROW(StaticHelpers::FormatArgs(nullptr, Args({"a"_s})), mrt::NullReferenceException::Throwable);
    EXPECT_THROW(StaticHelpers::FormatArgs("{0}"_s, Ref<StaticHelpers::ObjectArray>()), mrt::NullReferenceException::Throwable);
}

TEST(StaticHelpers, FormatNumberWritesTwoGroupedDecimals)
{
    // The third decimal is rounded away, .891 to .89, and commas group the thousands.
    EXPECT_EQ(Utf8(StaticHelpers::FormatNumber(1234567.891)), "1,234,567.89");
    EXPECT_EQ(Utf8(StaticHelpers::FormatNumber(-0.5)), "-0.50");
}

TEST(StaticHelpers, SumAndAverage)
{
    auto values = mrt::List<double>::From({1.0, 2.0, 4.5});
    EXPECT_DOUBLE_EQ(StaticHelpers::Sum(values), 7.5);
    EXPECT_DOUBLE_EQ(StaticHelpers::Average(values), 2.5);
    // An empty list averages to 0, where dividing its sum by its count would give NaN.
    EXPECT_DOUBLE_EQ(StaticHelpers::Average(mrt::New<mrt::List<double>>()), 0.0);
    // The function is applied to each value before adding: 2 + 4 + 9 = 15.
    auto doubled = mrt::Delegate<double(double)>::FromCallable([](double v) { return 2 * v; });
    EXPECT_DOUBLE_EQ(StaticHelpers::Sum(values, doubled), 15.0);

    // Mixed objects are turned into numbers one by one: the boxed 3, null as 0 and the text "1.5"
    // add up to 4.5.
    auto boxed = mrt::List<Ref<mrt::Object>>::From({mrt::BoxValue(int32_t{3}), nullptr, "1.5"_s});
    EXPECT_DOUBLE_EQ(StaticHelpers::Sum(boxed), 4.5);
    auto wrong = mrt::List<Ref<mrt::Object>>::From({mrt::New<mrt::List<double>>()});
    EXPECT_THROW(StaticHelpers::Sum(wrong), mrt::InvalidCastException::Throwable);
}

TEST(StaticHelpers, ListHelpers)
{
    auto history = mrt::List<int32_t>::From({1, 2, 3, 4});
    StaticHelpers::RemoveRange(history, 0, 1);
    EXPECT_EQ(history->Count(), 3);
    EXPECT_EQ((*history)[0], 2);
    // Two items from index 2 would reach index 3, but three items end at index 2. The range is
    // checked before anything is removed.
    EXPECT_THROW(StaticHelpers::RemoveRange(history, 2, 2), mrt::ArgumentException::Throwable);
    EXPECT_EQ(history->Count(), 3) << "a refused range removes nothing";
    EXPECT_THROW(StaticHelpers::RemoveRange(Ref<mrt::List<int32_t>>(), 0, 1), mrt::NullReferenceException::Throwable);

    auto texts = StaticHelpers::ConvertList(history, mrt::Delegate<Ref<String>(int32_t)>::FromCallable([](int32_t v) {
                                                return mrt::ToString(v * 10);
                                            }));
    ASSERT_EQ(texts->Count(), 3);
    EXPECT_EQ(Utf8((*texts)[2]), "40");
    // A null converter goes unnoticed on an empty list because it is never called; the list of
    // three below does call it.
    EXPECT_EQ(StaticHelpers::ConvertList(mrt::New<mrt::List<int32_t>>(), Ref<mrt::Delegate<int32_t(int32_t)>>())->Count(), 0);
    EXPECT_THROW(StaticHelpers::ConvertList(history, Ref<mrt::Delegate<int32_t(int32_t)>>()), mrt::NullReferenceException::Throwable);
}

TEST(StaticHelpers, StringHelpers)
{
    // The new text overwrites as many characters as it has and the length stays the same. At index
    // 1, "XY" covers b and c; at index 2 it would run past the end, so it is refused.
    EXPECT_EQ(Utf8(StaticHelpers::ReplaceAt("abc"_s, 1, "XY"_s)), "aXY");
    EXPECT_THROW(StaticHelpers::ReplaceAt("abc"_s, 2, "XY"_s), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_THROW(StaticHelpers::ReplaceAt("abc"_s, -1, "X"_s), mrt::ArgumentOutOfRangeException::Throwable);
    EXPECT_EQ(Utf8(StaticHelpers::ReplaceAt("abc"_s, 2, u'Z')), "abZ");
    EXPECT_EQ(StaticHelpers::ReplaceAt(nullptr, 0, "X"_s), nullptr);

    // Null becomes an empty string here, while ToLowerOrNull hands null back.
    EXPECT_EQ(Utf8(StaticHelpers::CapitalizeFirst(nullptr)), "");
    EXPECT_EQ(Utf8(StaticHelpers::CapitalizeFirst(""_s)), "");
    // The first letter lies outside ASCII, so capitalising has to work on characters and not on
    // bytes.
    EXPECT_EQ(Utf8(StaticHelpers::CapitalizeFirst("élan vital"_s)), "Élan vital");
    EXPECT_EQ(StaticHelpers::ToLowerOrNull(nullptr), nullptr);
    EXPECT_EQ(Utf8(StaticHelpers::ToLowerOrNull("MiXeD"_s)), "mixed");
    // Both kinds are swapped at once. Replacing one kind and then the other would leave all of
    // them the same.
    EXPECT_EQ(Utf8(StaticHelpers::MirrorParentheses("(a) )b("_s)), ")a( (b)");
    EXPECT_THROW(StaticHelpers::MirrorParentheses(nullptr), mrt::NullReferenceException::Throwable);
}

namespace
{
    // Notes the order in which the engine enables and disables it. The methods are bound under
    // their message names in Bind, so a renamed method needs its binding kept.
    class Toggled final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Toggled, VezozEngine::MonoBehaviour)
    public:
        void OnEnable() { calls.push_back("enable"); }
        void OnDisable() { calls.push_back("disable"); }
        std::vector<std::string> calls;
        static void Bind(mrt::ClassBuilder<Toggled>& c)
        {
            c.Method("OnEnable", &Toggled::OnEnable);
            c.Method("OnDisable", &Toggled::OnDisable);
        }
    };

    class Tweens : public GameTest::TimedFixture
    {
    protected:
        void SetUp() override
        {
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<Toggled>("GameTests", "Toggled");
                return true;
            }();
            (void)s_Registered;
            TimedFixture::SetUp();
        }
        // std::to_string writes six decimals, and the first four characters are kept: 2.0 becomes
        // "2.000000", then "u2.00" with its tag. Two decimals hold for values from 0 to below 10;
        // the rest is cut, not rounded. The tag is kept as a pointer, so pass a literal.
        mrt::Ref<Game::FloatAction> Record(const char* tag)
        {
            return Game::FloatAction::FromCallable([this, tag](float v) { steps.push_back(tag + std::to_string(v).substr(0, 4)); });
        }
        mrt::Ref<Game::DoneAction> Complete()
        {
            return Game::DoneAction::FromCallable([this]() { steps.push_back("complete"); });
        }
        std::vector<std::string> steps;
    };
}

TEST_F(Tweens, AZeroDurationTweenGoesFromItsStartToItsEndAfterTheDelay)
{
    auto tween = StaticHelpers::Tween(Record("u"), Complete(), 2.0f, 5.0f, 0.0f, 0.5f);
    corokit::CoroutineHandle handle = corokit::CoroutineScheduler::Run(tween);
    // Run takes the first step at once, and that step reports the start value before the delay has
    // passed.
    EXPECT_EQ(steps, (std::vector<std::string>{"u2.00"}));
    TimedFrame(0.25);
    EXPECT_EQ(steps.size(), 1u) << "still in its delay";
    TimedFrame(0.25);
    // 0.25 + 0.25 reaches the delay of 0.5. With no duration to cross, the end value and the
    // completion come in the same frame.
    EXPECT_EQ(steps, (std::vector<std::string>{"u2.00", "u5.00", "complete"}));
    EXPECT_FALSE(corokit::CoroutineScheduler::IsRunning(handle));
    EXPECT_EQ(tween->state, -1);
}

TEST_F(Tweens, ATweenMovesOnGameTimeAndEndsOnItsTarget)
{
    auto tween = StaticHelpers::Tween(Record("u"), nullptr, 0.0f, 1.0f, 1.0f, 0.0f);
    corokit::CoroutineScheduler::Run(tween);
    for (int i = 0; i < 5; ++i)
        TimedFrame(0.25);
    // The start value comes twice: once from the step inside Run and once from the first frame,
    // where the zero delay ends and the count of elapsed time begins. The four further frames of
    // 0.25 then cover the duration of 1, so five frames give six values.
    EXPECT_EQ(steps, (std::vector<std::string>{"u0.00", "u0.00", "u0.25", "u0.50", "u0.75", "u1.00"}));
    EXPECT_THROW(tween->Reset(), mrt::NotSupportedException::Throwable);
}

TEST_F(Tweens, ATweenWithoutAnUpdateFailsInItsFirstStep)
{
    auto tween = StaticHelpers::Tween(nullptr, Complete(), 0.0f, 1.0f, 1.0f, 0.0f);
    // The missing update is not noticed when the tween is made, just when its first step calls it.
    // The completion does not run either, which the empty steps at the end confirm.
    EXPECT_THROW(tween->MoveNext(), mrt::NullReferenceException::Throwable);
    auto disposed = StaticHelpers::Tween(Record("u"), Complete(), 0.0f, 1.0f, 1.0f, 0.0f);
    // Disposing before the first step ends the tween quietly, with neither an update nor a
    // completion.
    disposed->Dispose();
    EXPECT_FALSE(disposed->MoveNext());
    EXPECT_TRUE(disposed->disposing);
    EXPECT_TRUE(steps.empty());
}

TEST_F(Tweens, TweenWithClockRunsOnItsOwnClock)
{
    auto none = StaticHelpers::TweenWithClock(nullptr, Record("u"), Complete(), 0.0f, 1.0f, 1.0f, 0.0f);
    EXPECT_FALSE(none->MoveNext());
    EXPECT_EQ(steps, (std::vector<std::string>{"complete"})) << "without a clock only the completion runs";

    steps.clear();
    // The clock reads this variable by reference, so an assignment below moves the tween's time
    // without any frame passing.
    float now = 10.0f;
    auto clock = Game::Clock::FromCallable([&now]() { return now; });
    auto tween = StaticHelpers::TweenWithClock(clock, Record("u"), Complete(), 0.0f, 4.0f, 2.0f, 1.0f);
    EXPECT_TRUE(tween->MoveNext());
    // The tween hands this back to ask for its next step in the following frame; here the test
    // plays the scheduler and steps it itself.
    EXPECT_EQ(tween->get_Current(), corokit::CoroutineScheduler::WaitForOneFrame);
    now = 10.5f;
    EXPECT_TRUE(tween->MoveNext()) << "in the delay";
    now = 11.0f;
    EXPECT_TRUE(tween->MoveNext());
    now = 12.0f;
    EXPECT_TRUE(tween->MoveNext());
    now = 13.0f;
    EXPECT_FALSE(tween->MoveNext());
    // The trace: the start value at 10, nothing at 10.5, the delay of 1 over at 11 with the start
    // value again, half of the 2 seconds at 12 giving 2 of 4, and the end at 13 followed by the
    // completion.
    EXPECT_EQ(steps, (std::vector<std::string>{"u0.00", "u0.00", "u2.00", "u4.00", "complete"}));
}

TEST_F(Tweens, PulseScaleSwellsAndSettles)
{
    mrt::Ref<VezozEngine::Transform> t = NewGameObject("pulse")->get_transform();
    corokit::CoroutineHandle handle = StaticHelpers::PulseScale(t, 0.5f, 0.5f, 0.0f);
    // As with the tweens above, the first frame just starts the count. The second is at 0.25 of
    // 0.5 seconds, the peak of 1.5, and the third ends the pulse, so three frames are needed.
    TimedFrame(0.25);
    TimedFrame(0.25);
    EXPECT_GT(t->get_localScale().x, 1.4f) << "at the middle: 1 + 0.5 x sin(pi / 2)";
    TimedFrame(0.25);
    EXPECT_FALSE(corokit::CoroutineScheduler::IsRunning(handle));
    EXPECT_NEAR(t->get_localScale().x, 1.0f, 1e-6f);
}

TEST_F(Tweens, EngineObjectHelpers)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("helper");
    mrt::Ref<Toggled> toggled = go->AddComponent<Toggled>();
    // Adding the component has already enabled it once, and that call must not count towards the
    // restart.
    toggled->calls.clear();
    StaticHelpers::RestartBehaviour(toggled);
    EXPECT_EQ(toggled->calls, (std::vector<std::string>{"disable", "enable"}));

    // Hiding sets the scale to zero and leaves the object active. Showing sets it to one and does
    // not bring back an earlier scale.
    StaticHelpers::SetVisibleByScale(toggled, false);
    EXPECT_EQ(go->get_transform()->get_localScale(), VezozEngine::Vector3(0, 0, 0));
    StaticHelpers::SetVisibleByScale(toggled, true);
    EXPECT_EQ(go->get_transform()->get_localScale(), VezozEngine::Vector3(1, 1, 1));

    mrt::Ref<VezozEngine::Transform> parent = NewGameObject("parent")->get_transform();
    StaticHelpers::SetParentAndScale(go->get_transform(), parent, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(go->get_transform()->get_parent(), parent);
    EXPECT_EQ(go->get_transform()->get_localScale(), VezozEngine::Vector3(2, 3, 4));

    // A null routine is accepted and does nothing, unlike the null behaviour below.
    StaticHelpers::StopRoutine(nullptr, toggled);
    EXPECT_THROW(StaticHelpers::RestartBehaviour(nullptr), mrt::NullReferenceException::Throwable);
}

TEST(StaticHelpers, RandomSignSplitsTheDrawAtOneHalf)
{
    EXPECT_EQ(StaticHelpers::RandomSignFrom(0.0), -1);
    EXPECT_EQ(StaticHelpers::RandomSignFrom(0.49999999), -1);
    // One half belongs to the upper side, so the range from 0 to 1 splits evenly.
    EXPECT_EQ(StaticHelpers::RandomSignFrom(0.5), 1);
    EXPECT_EQ(StaticHelpers::RandomSignFrom(0.99), 1);
    int plus = 0;
    for (int i = 0; i < 400; ++i)
    {
        int32_t sign = StaticHelpers::RandomSign();
        ASSERT_TRUE(sign == 1 || sign == -1);
        plus += sign == 1;
    }
    // 400 fair draws give about 200 with a standard deviation of 10, so these bounds lie ten
    // deviations away and do not fail by chance.
    EXPECT_GT(plus, 100);
    EXPECT_LT(plus, 300);

    // A seeded run draws its signs from the seeded service: the same seed
    // gives the same signs.
    const mrt::Ref<Game::EngineRandom>& random = Game::AppRoot::Get()->engineRandom;
    // Seeding inside the lambda starts both runs at the same point of the sequence.
    auto draw = [&] {
        random->Seed(7);
        std::vector<int32_t> signs;
        for (int i = 0; i < 32; ++i)
            signs.push_back(StaticHelpers::RandomSign());
        return signs;
    };
    const std::vector<int32_t> first = draw();
    EXPECT_EQ(draw(), first);
    // One draw per sign. The count is 32 after two runs, and not 64, because seeding sets it back
    // to zero.
    EXPECT_EQ(random->draws, 32);
    // The service is shared with other tests, which would otherwise go on drawing from this seeded
    // sequence.
    random->Unseed();
}

TEST(StaticHelpers, PickRandomDrawsOnceFromTheEngineRandomAndNothingFromAnEmptyList)
{
    // The index is the draw times the count, rounded down: 0.6667 x 3 is just over 2 and gives 2.
    EXPECT_EQ(StaticHelpers::IndexFrom(0.0, 3), 0);
    EXPECT_EQ(StaticHelpers::IndexFrom(0.6667, 3), 2);
    EXPECT_EQ(StaticHelpers::IndexFrom(0.99999999999999989, 3), 2) << "the last draw below one stays inside";

    const mrt::Ref<Game::EngineRandom>& random = Game::AppRoot::Get()->engineRandom;
    auto names = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    for (const char* n : {"Ada", "Bo", "Cy", "Di"})
        names->Add(mrt::Str(n));
    auto draw = [&] {
        random->Seed(11);
        std::vector<std::string> picks;
        for (int i = 0; i < 16; ++i)
            picks.push_back(mrt::ToUtf8(StaticHelpers::PickRandom(names)));
        return picks;
    };
    const std::vector<std::string> first = draw();
    EXPECT_EQ(draw(), first) << "a seeded run picks alike";
    EXPECT_EQ(random->draws, 16) << "one draw per pick";
    // A pick that always returned the same name would pass the comparison above, so at least two
    // different names are required.
    EXPECT_GT(std::set<std::string>(first.begin(), first.end()).size(), 1u);

    // An empty list and a null one both give null. Neither uses up a draw, so a seeded sequence
    // stays in step for whoever draws next.
    EXPECT_FALSE(StaticHelpers::PickRandom(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()));
    EXPECT_FALSE(StaticHelpers::PickRandom(mrt::Ref<mrt::List<mrt::Ref<mrt::String>>>()));
    EXPECT_EQ(random->draws, 16) << "an empty list draws nothing";
    random->Unseed();
}

}  // namespace StaticHelpersTestsFile
