/*
 * Drives a CameraHolder with scripted touches on a stepped clock and checks which office stop it
 * heads for. The fixture puts three stops, a fake scene and a fake panel host around the holder; a
 * test then feeds a finger script, advances frames with Step or Steps, and reads the target, the
 * camera's position or what the fake scene recorded. Points, pixels and world units have to agree,
 * because the expected targets and speeds are worked out from the screen's width. Clearing a
 * progress flag of the company closes a room and so takes its stop away.
 */
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/Tests/ScriptedFingers.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/GameDirector.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/Tests/KitTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/rules/DragBlockers.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace CameraHolderTestsFile
{
    namespace VE = VezozEngine;
    using Game::CameraHolder;

    // Stops at x = -10, 0 and 10; the layout scrolls from -12 to 12.
    class FakeOfficeScene final : public VE::MonoBehaviour, public Game::IOfficeScene
    {
        MRT_CLASS(FakeOfficeScene, VE::MonoBehaviour)
    public:
        // The argument is ignored, so the range is the same whatever is asked for. A camera at x
        // then lies at the fraction (x + 12) / 24 of the scroll.
        bool TryGetScrollRange(int32_t, float& a, float& b) override
        {
            a = -12;
            b = 12;
            return true;
        }
        mrt::Ref<VE::Transform> GetStop(int32_t stop) override
        {
            // The lower bound is tested first, so a negative index is not cast to a huge size_t.
            // An index past the end gives null.
            return stop >= 0 && stop < static_cast<int32_t>(stops.size()) ? stops[static_cast<size_t>(stop)] : nullptr;
        }
        void SetRoomFromScroll(float fraction) override { fractions.push_back(fraction); }

        std::vector<mrt::Ref<VE::Transform>> stops;
        std::vector<float> fractions;
    };

    class FakeDragPanel final : public Game::IOfficeDragPanel
    {
        MRT_CLASS(FakeDragPanel, Game::IOfficeDragPanel)
    public:
        bool IsVisible() override { return true; }
        mrt::Ref<Game::DragBlockChecker> GetDragBlockChecker() override { return checker; }
        // Null until the fixture's SetUp hands over a checker component.
        mrt::Ref<Game::DragBlockChecker> checker;
    };

    class FakePanelHost final : public Game::IPanelHost
    {
        MRT_CLASS(FakePanelHost, Game::IPanelHost)
    public:
        // The class asked for is ignored: the drag panel comes back for any request.
        mrt::Ref<mrt::Object> FindPanel(mrt::ClassInfo*) override { return panel; }
        void EnterState(const mrt::Ref<mrt::String>&, const mrt::Ref<mrt::Object>&) override {}
        // The routine is dropped, so the steps inside it do not run in these tests.
        void StartRoutine(const mrt::Ref<mrt::IEnumerator>&) override {}
        mrt::Ref<FakeDragPanel> panel = mrt::New<FakeDragPanel>();
    };

    void RegisterFakes(mrt::Assembly& a)
    {
        a.Register<FakeOfficeScene>("GameTests", "FakeOfficeScene");
        a.Register<FakeDragPanel>("GameTests", "FakeDragPanel");
        a.Register<FakePanelHost>("GameTests", "FakePanelHost");
    }

    // A window of 320 x 256 points on a screen of 640 x 512 pixels; the
    // camera shows 10 world units over the screen's 512 pixels.
    class CameraHolderTest : public GameTest::TimedFixture
    {
    protected:
        void SetUp() override
        {
            // A function-local static is initialised once per process, so the fakes are registered
            // for the first test and not again for later ones.
            static const bool s_Registered = [] {
                RegisterFakes(*mrt::Registry::Get().FindAssembly(Game::kGameAssembly));
                return true;
            }();
            (void)s_Registered;
            appshell::UseSteppedClock();
            TimedFixture::SetUp();
            // The test's screen is a member of the fixture. TearDown puts the previous manager
            // back, or the global pointer would outlive the object it points to.
            previousScreen = GetScreenManagerPtr();
            screen.width = 640;
            screen.height = 512;
            SetScreenManager(&screen);
            fingers.SetUp();

            director = mrt::New<Game::GameDirector>();
            director->Company = mrt::New<Game::Company>();
            director->Company->officeLevel = 4;
            // LabAOpen governs stop 0 and LabBOpen stop 2. Tests clear one of them later, and the
            // holder takes the new value into account without being set up again.
            director->Company->progress->LabAOpen = true;
            director->Company->progress->LabBOpen = true;
            mrt::Ref<VE::GameObject> sceneObject = NewGameObject("Office");
            scene = sceneObject->AddComponent<FakeOfficeScene>();
            // The order matters: a stop's place in the list is the index the holder knows it by,
            // from left to right.
            for (float x : {-10.0f, 0.0f, 10.0f})
            {
                mrt::Ref<VE::GameObject> stop = NewGameObject("Stop");
                stop->get_transform()->set_position(VE::Vector3(x, 0, 0));
                scene->stops.push_back(stop->get_transform());
            }
            host = mrt::New<FakePanelHost>();
            host->panel->checker = NewGameObject("Checker")->AddComponent<Game::DragBlockChecker>();

            mrt::Ref<VE::GameObject> cameraObject = NewGameObject("Camera Holder");
            // The object stays inactive while the holder is wired up, so that its services and
            // presets are in place by the time it is activated.
            cameraObject->SetActive(false);
            mrt::Ref<VE::Camera> cam = cameraObject->AddComponent<VE::Camera>();
            cam->set_orthographic(true);
            // Half the visible height: 10 units high and, at 640 / 512 = 1.25, 12.5 units wide. A
            // finger move of 40 points, 1/8 of the width, is therefore 1.5625 units.
            cam->set_orthographicSize(5);
            holder = cameraObject->AddComponent<CameraHolder>();
            holder->set_Camera(cam);
            holder->PanelHost = host;
            holder->Director = director;
            holder->OfficeScene = scene;
            holder->Presets->Add(VE::Vector2(0, 0));
            holder->Presets->Add(VE::Vector2(0, 3));
            cameraObject->SetActive(true);
            Step(0.1);
        }
        void TearDown() override
        {
            // The list of blockers is static and outlasts a test; a blocker left in it could stop
            // the drags of the next one.
            Game::DragBlocker::ActiveBlockers()->Clear();
            fingers.TearDown();
            SetScreenManager(previousScreen);
            TimedFixture::TearDown();
        }
        void Feed(const std::string& script) { fingers.Feed(script); }
        // The scripted fingers of this frame, then the frame on the stepped clock.
        void Step(double dt)
        {
            // The clock moves first, so that the script's events due by the new time are delivered
            // before the frame that has to react to them.
            appshell::StepClock(dt);
            fingers.Deliver();
            GetTimeManager().Update();
            Frame(0.0f);
        }
        void Steps(int n, double dt = 0.05)
        {
            for (int i = 0; i < n; ++i)
                Step(dt);
        }
        float CameraX() { return holder->GetCameraPosition().x; }

        UiTest::TestScreen screen;
        ScreenManager* previousScreen = nullptr;
        ScriptedFingers fingers{320, 256};
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<FakeOfficeScene> scene;
        mrt::Ref<FakePanelHost> host;
        mrt::Ref<CameraHolder> holder;
    };

    // 40 points (80 pixels, 1/8 of the screen's width) each 5 ms, 3.125
    // units in all. The frame a finger lifts in still counts it as touching,
    // so the samples span 10 ms and 1/8 width: 12.5 widths a second, over a
    // threshold of 10.
    constexpr const char* kFastSwipeLeft = "0.004 finger down 1 250 100\n0.009 finger move 1 210 100\n0.014 finger move 1 170 100\n0.019 finger up 1 170 100\n";
    // The same path backwards, from 170 to 250 points, so the speed has the same size with the
    // opposite sign.
    constexpr const char* kFastSwipeRight = "0.004 finger down 1 170 100\n0.009 finger move 1 210 100\n0.014 finger move 1 250 100\n0.019 finger up 1 250 100\n";

    TEST_F(CameraHolderTest, AFastSwipeLeftGoesToTheNextHigherStopAndARisingOneToTheNextLower)
    {
        Feed(kFastSwipeLeft);
        // Frames end at 5, 10, 15 and 20 ms, each just after one event of the script; the fifth
        // comes after the finger has lifted.
        Steps(5, 0.005);
        // The drag alone brings the camera to 3.125, which is still nearest to stop 1 at 0.
        // Reaching 10 shows that the speed decided.
        EXPECT_FLOAT_EQ(10.0f, holder->get_TargetX());
        Steps(40);
        EXPECT_NEAR(10.0f, CameraX(), 0.01f);
        // At x = 10 the fraction is (10 + 12) / 24.
        EXPECT_FLOAT_EQ(22.0f / 24.0f, scene->fractions.back());

        // This swipe starts from 10 and drags to 6.875, where stop 2 is still the nearest; again
        // it takes the fling to reach 0.
        Feed(kFastSwipeRight);
        Steps(5, 0.005);
        EXPECT_FLOAT_EQ(0.0f, holder->get_TargetX());
    }

    TEST(CameraHolderSwipe, SpeedRunsFromTheFirstSampleToTheLastAndEqualTimesAreAFling)
    {
        using S = CameraHolder::DragSample;
        // Fewer than two samples span no time, so the speed is 0 and the release is no fling.
        EXPECT_EQ(0.0f, CameraHolder::SwipeSpeed({}));
        EXPECT_EQ(0.0f, CameraHolder::SwipeSpeed({S{0.5f, 1}}));
        // First position minus last, over the time between: (0.6 - 0.4) / 0.1 = 2. The middle
        // sample at 0.9 has no say, and a finger moving left gives a positive speed.
        EXPECT_FLOAT_EQ(2.0f, CameraHolder::SwipeSpeed({S{0.6f, 1.0f}, S{0.9f, 1.1f}, S{0.4f, 1.1f}}));
        // With no time between the samples the sign of the movement picks the infinity, which
        // passes any threshold.
        EXPECT_EQ(std::numeric_limits<float>::infinity(), CameraHolder::SwipeSpeed({S{0.6f, 1.0f}, S{0.5f, 1.0f}}));
        EXPECT_EQ(-std::numeric_limits<float>::infinity(), CameraHolder::SwipeSpeed({S{0.5f, 1.0f}, S{0.6f, 1.0f}}));
    }

    TEST_F(CameraHolderTest, AFlingTowardsAClosedRoomStaysAtTheNearestStop)
    {
        director->Company->progress->LabBOpen = false;
        Feed(kFastSwipeLeft);
        Steps(5, 0.005);
        // Stop 2 is closed, so the release at 3.125 falls back to the nearest open stop, the one
        // at 0.
        EXPECT_FLOAT_EQ(0.0f, holder->get_TargetX());
    }

    TEST_F(CameraHolderTest, WithoutTheFirstRoomTheCameraNeverSnapsToStopZero)
    {
        director->Company->progress->LabAOpen = false;
        // Half a unit from stop 0 and 9.5 from stop 1, so by distance alone stop 0 would win.
        holder->SetTargetX(-9.5f, false);
        EXPECT_EQ(1, holder->NearestStop());
        EXPECT_FALSE(holder->IsStopAvailable(0));
        // One past the last of the three stops: an index without a stop counts as unavailable.
        EXPECT_FALSE(holder->IsStopAvailable(3));
        director->Company->progress->LabAOpen = true;
        EXPECT_EQ(0, holder->NearestStop());
    }

    TEST_F(CameraHolderTest, ASlowDragStaysInsideTheMarginAndSnapsToTheNearestStopOnRelease)
    {
        // To the right in steps of 40 points (1.5625 units) a frame: the
        // office follows the finger far past the range's left end.
        std::string script = "0.02 finger down 1 10 100\n";
        // The first move is due at 0.07 s and the rest follow 0.05 s apart, so each 0.05 s frame
        // after the touch gets one move.
        for (int i = 1; i <= 30; ++i)
            script += std::to_string(0.02 + 0.05 * i) + " finger move 1 " + std::to_string(10 + 40 * i) + " 100\n";
        Feed(script);
        Step(0.05);
        EXPECT_EQ(0.0f, holder->get_TargetX()) << "the frame a touch begins in moves nothing";
        EXPECT_EQ(0.0f, CameraX());
        float least = 0;
        for (int i = 0; i < 30; ++i)
        {
            Step(0.05);
            least = std::min(least, holder->get_TargetX());
            EXPECT_GE(holder->get_TargetX(), -17.0f);
        }
        // Unchecked, 30 moves of 1.5625 units would lead to -46.875. The target stops at -17
        // instead, 5 units beyond the range's end at -12.
        EXPECT_FLOAT_EQ(-17.0f, least);
        Feed("0.01 finger up 1 1210 100\n");
        Steps(40);
        EXPECT_FLOAT_EQ(-10.0f, holder->get_TargetX());
    }

    TEST_F(CameraHolderTest, ATouchOnADragBlockerStartsNoDrag)
    {
        mrt::Ref<VE::GameObject> blocker = NewGameObject("Blocker");
        mrt::Ref<VE::RectTransform> rect = blocker->AddComponent<VE::RectTransform>();
        // Centred at (320, 256) with this size, the rectangle covers the whole 640 x 512 screen,
        // so the swipe has to begin on it.
        rect->set_sizeDelta(VE::Vector2(640, 512));
        rect->set_position(VE::Vector3(320, 256, 0));
        blocker->AddComponent<Game::DragBlocker>();
        Feed(kFastSwipeLeft);
        Steps(5, 0.005);
        Steps(10);
        EXPECT_FLOAT_EQ(0.0f, holder->get_TargetX());
        EXPECT_FLOAT_EQ(0.0f, CameraX());
    }

    TEST_F(CameraHolderTest, BlurListenersHearEveryChangeAndPresetTwoMovesNothing)
    {
        std::vector<bool> heard;
        holder->add_BlurChanged(CameraHolder::BlurHandler::FromCallable([&heard](bool on) { heard.push_back(on); }));
        holder->SetBlurActive(true);
        holder->SetBlurActive(false);
        EXPECT_EQ((std::vector<bool>{true, false}), heard);
        EXPECT_TRUE(CameraHolder::IsBlurSupported());

        holder->MoveToPreset(1);
        EXPECT_FLOAT_EQ(3.0f, holder->get_transform()->get_position().y);
        // The fixture adds two presets, so index 2 is one past the end and the height of preset 1
        // stays.
        holder->MoveToPreset(2);
        EXPECT_FLOAT_EQ(3.0f, holder->get_transform()->get_position().y);
    }
}
