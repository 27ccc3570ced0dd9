/*
 * Tests tweens, property setters, the physics query cache, object destruction and mouse correction
 * against a partly faked engine. The fakes read one global Clock, which a test changes to set time
 * steps, play mode, mouse position or display sizes. SetUp restores that state and builds a host
 * component with a tween runner; tests then advance frames and compare the values their callbacks
 * collected. Engine registration happens once per process, while objects and UI statics are
 * renewed for each test.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/InternalCall.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Tests/EngineTestSupport.h"
#include "managed/ui/Tests/UiStaticsReset.h"
#include "managed/ui/Utility/Misc.h"
#include "managed/ui/Utility/MultipleDisplayUtilities.h"
#include "managed/ui/Utility/ReflectionMethodsCache.h"
#include "managed/ui/Utility/SetPropertyUtility.h"
#include "managed/ui/Utility/Tweens.h"

namespace UtilityTestsFile
{
    namespace VE = VezozEngine;
    namespace UI = VezozEngine::UI;
    using VE::Color;
    using VE::Vector2;
    using VE::Vector3;

    // What the engine would report, set by each test.
    struct Clock
    {
        float scaled = 0.1f;
        float unscaled = 0.1f;
        bool playing = true;
        Vector3 mouse{0.0f, 0.0f, 0.0f};
        int32_t renderingWidth = 800, renderingHeight = 600, systemWidth = 800, systemHeight = 600;
    };
    Clock s_Clock;

    // The lambdas capture nothing, so the unary plus turns them into plain function pointers. They
    // read s_Clock when called, which lets a test change a value long after the registration.
    void InstallFakeEngine()
    {
        mrt::RegisterInternalCall("VezozEngine.Time::get_deltaTime", +[]() -> float { return s_Clock.scaled; });
        mrt::RegisterInternalCall("VezozEngine.Time::get_unscaledDeltaTime", +[]() -> float { return s_Clock.unscaled; });
        mrt::RegisterInternalCall("VezozEngine.Application::get_isPlaying", +[]() -> bool { return s_Clock.playing; });
        // This call returns its vector through an out pointer instead of by value.
        mrt::RegisterInternalCall("VezozEngine.Input::get_mousePosition_Injected", +[](void* out) { *static_cast<Vector3*>(out) = s_Clock.mouse; });
        mrt::RegisterInternalCall("VezozEngine.Display::GetRenderingExtImpl", +[](void*, int32_t* w, int32_t* h) {
            *w = s_Clock.renderingWidth;
            *h = s_Clock.renderingHeight;
        });
        mrt::RegisterInternalCall("VezozEngine.Display::GetSystemExtImpl", +[](void*, int32_t* w, int32_t* h) {
            *w = s_Clock.systemWidth;
            *h = s_Clock.systemHeight;
        });
    }

    // A component without behaviour of its own; the tween runners need one as their host.
    class TweenHost final : public VE::MonoBehaviour
    {
        MRT_CLASS(TweenHost, VE::MonoBehaviour)
    };

    class Utility : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The initializer of a static local runs once, so the calls, the assembly and the
            // classes are registered by the first test only. It must come before the base SetUp
            // and the AddComponent below, which needs TweenHost registered.
            static const bool s_Installed = [] {
                InstallFakeEngine();
                mrt::Registry::Get().FindAssembly("Game.dll")->Register<TweenHost>("Game", "TweenHost");
                UI::RegisterTweenClasses(mrt::Registry::Get().AddAssembly("VezozEngine.UI.dll"));
                return true;
            }();
            (void)s_Installed;
            // Undoes what an earlier test did to the fake values, as s_Clock is shared by all
            // tests in this file.
            s_Clock = Clock{};
            EngineFixture::SetUp();
            UiTest::ResetUiStatics();
            go = NewGameObject("Host");
            host = go->AddComponent<TweenHost>();
            runner.Init(host);
        }
        void TearDown() override
        {
            // The runner, host and game object references are dropped in the reverse order of
            // their setup, before the statics and the engine fixture are torn down.
            runner = UI::TweenRunner<UI::FloatTween>();
            host = nullptr;
            go = nullptr;
            UiTest::ResetUiStatics();
            EngineFixture::TearDown();
        }
        // Counts the captured log messages about a missing coroutine container, one for each
        // message that contains the text.
        size_t Warnings() const
        {
            size_t n = 0;
            for (const EngineTest::LoggedMessage& m : log)
                n += m.text.find("Coroutine container") != std::string::npos;
            return n;
        }
        // Builds a tween from 0 to 1, so each reported value equals the fraction of the duration
        // that has passed. The callback keeps a reference to the vector, which must outlive every
        // run of the tween.
        UI::FloatTween Tween(float duration, bool ignoreTimeScale, std::vector<float>& into)
        {
            UI::FloatTween t;
            t.set_startValue(0.0f);
            t.set_targetValue(1.0f);
            t.set_duration(duration);
            t.set_ignoreTimeScale(ignoreTimeScale);
            t.AddOnChangedCallback(mrt::Action<float>::FromCallable([&into](float v) { into.push_back(v); }));
            return t;
        }

        mrt::Ref<VE::GameObject> go;
        mrt::Ref<TweenHost> host;
        UI::TweenRunner<UI::FloatTween> runner;
    };

    void ExpectValues(const std::vector<float>& got, const std::vector<float>& expected)
    {
        // ASSERT leaves only this helper, not the calling test, but that is enough to keep the
        // loop below from reading past the shorter vector.
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], expected[i], 1e-5f) << "value " << i;
    }

    TEST_F(Utility, AFloatTweenStepsOneFrameAheadAndEndsOnTheExactTarget)
    {
        std::vector<float> values;
        runner.StartTween(Tween(0.5f, false, values));
        // A step of 0.1 over 0.5 adds 0.2 each time. The first value comes from StartTween itself,
        // and five frames bring the rest, ending with a second 1.0 for the exact target. The two
        // frames left over would reveal a tween that goes on reporting.
        for (int i = 0; i < 7; ++i)
            Frame(0.1f);
        ExpectValues(values, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.0f});
        // ExpectValues allows a small tolerance; the last value must match without one.
        EXPECT_EQ(values.back(), 1.0f);
    }

    TEST_F(Utility, ATweenFollowsTheClockItIsGiven)
    {
        // Stops scaled time only; the unscaled step stays at 0.1.
        s_Clock.scaled = 0.0f;
        std::vector<float> scaled, unscaled;
        UI::TweenRunner<UI::FloatTween> other;
        // A second runner on the same host, because one runner would stop its first tween when
        // given another.
        other.Init(host);
        runner.StartTween(Tween(0.2f, false, scaled));
        other.StartTween(Tween(0.2f, true, unscaled));
        for (int i = 0; i < 4; ++i)
            Frame(0.1f);
        // With no scaled time passing, the tween reports 0 at the start and on each of four
        // frames, and does not end. The unscaled one gets 0.1 / 0.2 = 0.5, then 1.0, then the
        // exact target, and falls silent.
        ExpectValues(scaled, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        ExpectValues(unscaled, {0.5f, 1.0f, 1.0f});
    }

    TEST_F(Utility, StartingATweenStopsTheRunningOne)
    {
        std::vector<float> first, second;
        runner.StartTween(Tween(1.0f, false, first));
        Frame(0.1f);
        runner.StartTween(Tween(0.2f, false, second));
        for (int i = 0; i < 3; ++i)
            Frame(0.1f);
        // The first tween reports 0.1 on its start and 0.2 on the single frame before it is
        // replaced; a third value would mean that it was still running.
        ExpectValues(first, {0.1f, 0.2f});
        ExpectValues(second, {0.5f, 1.0f, 1.0f});
    }

    TEST_F(Utility, TweensThatCannotRunApplyTheEndOrNothing)
    {
        std::vector<float> values;
        go->SetActive(false);
        runner.StartTween(Tween(1.0f, false, values));
        Frame(0.1f);
        EXPECT_EQ(values, (std::vector<float>{1.0f})) << "an inactive owner jumps to the end";
        go->SetActive(true);

        // None of these durations is greater than zero. The end value is expected straight after
        // StartTween, with no frame in between.
        for (float duration : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()})
        {
            values.clear();
            runner.StartTween(Tween(duration, false, values));
            EXPECT_EQ(values, (std::vector<float>{1.0f})) << duration;
        }

        values.clear();
        // A tween without a callback has nobody to report to; starting it must do no harm and
        // leave the values empty.
        UI::FloatTween silent;
        silent.set_duration(0.3f);
        runner.StartTween(silent);
        Frame(0.1f);

        // This runner was never given a host, while the next one has a host that is destroyed
        // before the start. Neither tween may report a value.
        UI::TweenRunner<UI::FloatTween> unset;
        unset.StartTween(Tween(0.3f, false, values));
        UI::TweenRunner<UI::FloatTween> orphan;
        orphan.Init(host);
        DestroyNow(host);
        orphan.StartTween(Tween(0.3f, false, values));
        Frame(0.1f);
        EXPECT_TRUE(values.empty());
        // The log is counted over the whole test, so the inactive owner and the odd durations
        // above must not have added warnings of this kind.
        EXPECT_EQ(Warnings(), 2u);
    }

    TEST_F(Utility, ColourTweenModesKeepTheChannelsTheyDoNotMove)
    {
        struct Case
        {
            UI::ColorTweenMode mode;
            Color half;
        };
        // Start and target differ in red, blue and alpha, so the half-way colour shows which
        // channels a mode moves: Alpha gives (1, 0, 0, 0.5), RGB gives (0.5, 0, 0.5, 1) and All
        // gives 0.5 in all three.
        const Color red{1.0f, 0.0f, 0.0f, 1.0f}, clearBlue{0.0f, 0.0f, 1.0f, 0.0f};
        for (const Case& c : {Case{UI::ColorTweenMode::Alpha, {1.0f, 0.0f, 0.0f, 0.5f}}, Case{UI::ColorTweenMode::RGB, {0.5f, 0.0f, 0.5f, 1.0f}},
                              Case{UI::ColorTweenMode::All, {0.5f, 0.0f, 0.5f, 0.5f}}})
        {
            SCOPED_TRACE(static_cast<int>(c.mode));
            std::vector<Color> colours;
            UI::ColorTween t;
            t.set_startColor(red);
            t.set_targetColor(clearBlue);
            t.set_tweenMode(c.mode);
            t.set_duration(0.2f);
            t.AddOnChangedCallback(mrt::Action<Color>::FromCallable([&](Color v) { colours.push_back(v); }));
            UI::TweenRunner<UI::ColorTween> colourRunner;
            colourRunner.Init(host);
            colourRunner.StartTween(t);
            Frame(0.1f);
            Frame(0.1f);
            // The step of 0.1 in a duration of 0.2 gives the half-way colour at the start and one
            // more on each frame. The ASSERT also guards the access to the first element below.
            ASSERT_EQ(colours.size(), 3u) << "half way, the target, the exact target";
            const Color& h = colours[0];
            // Exact comparison works here because 0, 0.5 and 1 have exact binary forms.
            EXPECT_EQ((std::vector<float>{h.r, h.g, h.b, h.a}), (std::vector<float>{c.half.r, c.half.g, c.half.b, c.half.a}));
        }
    }

    TEST_F(Utility, SettersReportOnlyARealChange)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        Color field{0.1f, 0.2f, 0.3f, 0.4f};
        EXPECT_FALSE(UI::SetPropertyUtility::SetColor(field, Color{0.1f, 0.2f, 0.3f, 0.4f}));
        EXPECT_TRUE(UI::SetPropertyUtility::SetColor(field, Color{0.1f, 0.2f, 0.3f, 0.9f}));
        EXPECT_EQ((std::vector<float>{field.r, field.g, field.b, field.a}), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.9f}));
        // SetColor compares with plain ==, so a NaN component counts as a change each time, unlike
        // in SetStruct below.
        Color withNaN{nan, 0.0f, 0.0f, 0.0f};
        EXPECT_TRUE(UI::SetPropertyUtility::SetColor(withNaN, Color{nan, 0.0f, 0.0f, 0.0f}));

        struct Case
        {
            float current, next;
            bool changed;
        };
        // NaN over NaN and 0 over -0 are no change, the first by the special case for floating
        // point and the second because == treats both zeros as equal. Going from 1 to NaN is a
        // change.
        for (const Case& c : {Case{1.0f, 1.0f, false}, Case{nan, nan, false}, Case{-0.0f, 0.0f, false}, Case{1.0f, 2.0f, true}, Case{1.0f, nan, true}})
        {
            float value = c.current;
            EXPECT_EQ(UI::SetPropertyUtility::SetStruct(value, c.next), c.changed) << c.current << " <- " << c.next;
        }

        // Two live components of the same class on one object, so the step from one to the other
        // must be told apart by identity.
        mrt::Ref<TweenHost> live = host, none, other = go->AddComponent<TweenHost>();
        mrt::Ref<TweenHost> slot;
        EXPECT_FALSE(UI::SetPropertyUtility::SetClass(slot, none));
        EXPECT_TRUE(UI::SetPropertyUtility::SetClass(slot, live));
        EXPECT_FALSE(UI::SetPropertyUtility::SetClass(slot, live));
        EXPECT_TRUE(UI::SetPropertyUtility::SetClass(slot, other));
        EXPECT_TRUE(UI::SetPropertyUtility::SetClass(slot, none));
        // Assigned directly, without the setter, to have the slot refer to an object that is then
        // destroyed.
        slot = other;
        DestroyNow(other);
        EXPECT_FALSE(UI::SetPropertyUtility::SetClass(slot, none)) << "a destroyed object equals null";
        EXPECT_EQ(slot, other) << "the stale reference stays";
    }

    // Lists the three 3D queries first and then the three 2D ones, so a failed comparison shows
    // which module's query is missing.
    std::vector<bool> Found()
    {
        const UI::ReflectionMethodsCache& c = UI::ReflectionMethodsCache::get_Singleton();
        return {bool(c.raycast3D), bool(c.raycast3DAll), bool(c.getRaycastNonAlloc), bool(c.raycast2D), bool(c.getRayIntersectionAll),
                bool(c.getRayIntersectionAllNonAlloc)};
    }

    // Both physics modules are the engine's own: the cache finds all six
    // queries, and they reach the engine's empty scenes.
    TEST_F(Utility, ThePhysicsCacheFindsTheQueriesOfBothModules)
    {
        // Equal addresses show that the second read did not build another cache.
        EXPECT_EQ(&UI::ReflectionMethodsCache::get_Singleton(), &UI::ReflectionMethodsCache::get_Singleton());
        EXPECT_EQ(Found(), (std::vector<bool>(6, true)));

        const UI::ReflectionMethodsCache& cache = UI::ReflectionMethodsCache::get_Singleton();
        const VE::Ray ray(Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 1.0f));
        // Starts with a distance of 3 and a collider of 7, so that the zeros expected after the
        // query can only come from the call. They also show that the delegate passes this very
        // record and not a copy.
        VE::RaycastHit hit(Vector3(1.0f, 1.0f, 1.0f), Vector3(0.0f, 1.0f, 0.0f), 3.0f, 7);
        EXPECT_FALSE(cache.raycast3D->Invoke(ray, hit, 7.5f, -1));
        EXPECT_EQ(hit.m_Distance, 0.0f) << "the record is zeroed before the query";
        EXPECT_EQ(hit.m_Collider, 0);
        EXPECT_EQ(cache.raycast3DAll->Invoke(ray, 1.0f, 5)->Length(), 0);
        // The array has room for six hits, but the returned count is what tells how many were
        // found.
        EXPECT_EQ(cache.getRaycastNonAlloc->Invoke(ray, mrt::Array<VE::RaycastHit>::New(6), 1.0f, 0), 0);
        EXPECT_EQ(cache.raycast2D->Invoke(Vector2(0.0f, 0.0f), Vector2(1.0f, 0.0f), 2.5f, 0).m_Collider, 0);
        EXPECT_EQ(cache.getRayIntersectionAll->Invoke(ray, 1.0f, 0)->Length(), 0);
        EXPECT_EQ(cache.getRayIntersectionAllNonAlloc->Invoke(ray, mrt::Array<VE::RaycastHit2D>::New(2), 1.0f, 0), 0);
    }

    TEST_F(Utility, MiscDestroysDeferredWhilePlayingAndAtOnceOtherwise)
    {
        mrt::Ref<VE::GameObject> parent = NewGameObject("Parent"), child = NewGameObject("Child");
        // The parent is there to show the detaching: its child count must drop before any frame
        // has run, while the child itself is still alive.
        child->get_transform()->SetParent(parent->get_transform());
        ASSERT_EQ(parent->get_transform()->get_childCount(), 1);
        UI::Misc::Destroy(child);
        EXPECT_EQ(parent->get_transform()->get_childCount(), 0) << "detached at once";
        EXPECT_TRUE(VE::Object::op_Implicit(child));
        Frame(0.1f);
        EXPECT_FALSE(VE::Object::op_Implicit(child)) << "gone at the end of the frame";

        mrt::Ref<VE::GameObject> later = NewGameObject("Later");
        // This choice depends on get_isEditor and not on the play mode, which is still on here.
        UI::Misc::DestroyImmediate(later);
        EXPECT_TRUE(VE::Object::op_Implicit(later)) << "the player defers it";
        Frame(0.1f);
        EXPECT_FALSE(VE::Object::op_Implicit(later));
        // The object is already destroyed and thus equals null, so both calls must return early
        // without an error.
        UI::Misc::DestroyImmediate(later);
        UI::Misc::Destroy(later);

        // The fake reads this on the next call, so Destroy now takes the immediate branch and no
        // frame is needed before the check.
        s_Clock.playing = false;
        mrt::Ref<VE::GameObject> now = NewGameObject("Now");
        UI::Misc::Destroy(now);
        EXPECT_FALSE(VE::Object::op_Implicit(now));
    }

    TEST_F(Utility, TheMousePositionIsCorrectedOnlyOutsideAShorterRenderingArea)
    {
        struct Case
        {
            int32_t renderingHeight, systemHeight;
            Vector3 mouse;
            Vector2 expected;
        };
        // The heights 600 and 900 give a shift of 300: y -10 becomes 290, and x 900, beyond the
        // width of 800, raises y from 10 to 310 with x kept. Equal heights leave even (-10, -10)
        // alone, and (10, 500) is inside the area.
        const Case cases[] = {
            {600, 600, {10.0f, 20.0f, 0.0f}, {10.0f, 20.0f}},
            {600, 600, {-10.0f, -10.0f, 0.0f}, {-10.0f, -10.0f}},
            {600, 900, {10.0f, -10.0f, 0.0f}, {10.0f, 290.0f}},
            {600, 900, {900.0f, 10.0f, 0.0f}, {900.0f, 310.0f}},
            {600, 900, {10.0f, 500.0f, 0.0f}, {10.0f, 500.0f}},
        };
        for (const Case& c : cases)
        {
            // The widths keep their default of 800, since only the heights decide whether a
            // correction is considered.
            s_Clock.renderingHeight = c.renderingHeight;
            s_Clock.systemHeight = c.systemHeight;
            s_Clock.mouse = c.mouse;
            const Vector2 p = UI::MultipleDisplayUtilities::GetMousePositionRelativeToMainDisplayResolution();
            EXPECT_EQ((std::vector<float>{p.x, p.y}), (std::vector<float>{c.expected.x, c.expected.y})) << c.mouse.x << "," << c.mouse.y;
        }
    }
}
