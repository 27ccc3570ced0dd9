/*
 * Checks the screen-dependent UI components against a faked device: model, pixel size, dpi and
 * orientation are set first, then a component's lifecycle methods are called by hand and the
 * resulting transform or scaler is read back. The device model and the log sink are process-wide
 * state, which the fixture sets before each test and resets afterwards. Error messages are counted
 * through that sink, so a test can assert on logging as well as on positions.
 */
#include <string>

#include <gtest/gtest.h>

#include "Platform/AppShell/DeviceServices.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace ScreenComponentsTestsFile
{
    using Game::CameraCornerAnchor;
    using Game::CanvasScalerFit;
    using Game::EdgeInset;
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    // A notched generation of the list.
    constexpr const char* kListedModel = "iPhone10,3";
    // A phone outside it.
    constexpr const char* kOtherModel = "iPhone9,1";

    class ScreenComponentsTest : public UiTest::UiTestWorld
    {
    protected:
        void SetUp() override
        {
            UiTestWorld::SetUp();
            // The sink replaces normal logging for the whole test and counts Error entries only;
            // other levels add 0. It captures this fixture by pointer, so it must not outlive it.
            TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
                [this](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
                    errors += level == TallowinCommonCore::LogLevel::Error ? 1 : 0;
                });
            // Tests that never call UseScreen themselves run on this unlisted phone in landscape.
            UseScreen(kOtherModel, 1334, 750, 326.0f);
        }
        void TearDown() override
        {
            // Cleared before the fixture is destroyed, since a later log call would otherwise
            // write to a dead errors counter.
            TallowinCommonCore::Logger::Sink = nullptr;
            appshell::SetDeviceModel(nullptr);
            UiTestWorld::TearDown();
        }
        void UseScreen(const char* model, int width, int height, float dpi)
        {
            // Must run before the component under test is started or asked for a reference, as the
            // expectations depend on the model and screen in force at that moment.
            appshell::SetDeviceModel(model);
            screen.width = width;
            screen.height = height;
            screen.dpi = dpi;
        }
        mrt::Ref<VUI::CanvasScaler> NewScaler(float match)
        {
            mrt::Ref<VUI::CanvasScaler> scaler = NewGameObject("Canvas")->AddComponent<VUI::CanvasScaler>();
            scaler->set_matchWidthOrHeight(match);
            return scaler;
        }
        // Each element begins at x = 100, so an inward shift shows as a larger x on the left side
        // and a smaller one on the right. Start is left to the caller, after the fields are set.
        mrt::Ref<EdgeInset> NewInset(int32_t anchor, bool always = false)
        {
            mrt::Ref<VE::RectTransform> rect = NewRect("Element", nullptr);
            rect->set_anchoredPosition(VE::Vector2(100.0f, 20.0f));
            mrt::Ref<EdgeInset> inset = rect->get_gameObject()->AddComponent<EdgeInset>();
            inset->anchor = anchor;
            inset->alwaysOffset = always;
            return inset;
        }
        static float X(const mrt::Ref<EdgeInset>& inset) { return inset->get_CachedRectTransform()->get_anchoredPosition().x; }

        int errors = 0;
    };

    TEST_F(ScreenComponentsTest, TheReferenceFollowsTheDeviceClassAndAWideScreenMatchesItsHeight)
    {
        struct Case
        {
            const char* model;
            int width, height;
            float dpi;
            bool allowListed;
            float refX, refY;
        };
        // The first two rows differ only in dpi: 1136 x 640 at 96 dpi gets 1920 x 1080, at 326 dpi
        // 1334 x 750. A listed model gets 1618 x 910 only when the caller allows it. The last row
        // shows that a listed model without that permission stays at 1334 x 750 even at 96 dpi.
        for (const Case& c : {Case{kOtherModel, 1136, 640, 96.0f, true, 1920, 1080}, Case{kOtherModel, 1136, 640, 326.0f, true, 1334, 750},
                              Case{kListedModel, 2436, 1125, 458.0f, true, 1618, 910}, Case{kListedModel, 2436, 1125, 458.0f, false, 1334, 750},
                              Case{kListedModel, 1136, 640, 96.0f, false, 1334, 750}})
        {
            UseScreen(c.model, c.width, c.height, c.dpi);
            VE::Vector2 reference = CanvasScalerFit::GetReferenceResolution(c.allowListed);
            EXPECT_EQ(reference.x, c.refX) << c.model << " " << c.dpi << " " << c.allowListed;
            EXPECT_EQ(reference.y, c.refY) << c.model << " " << c.dpi << " " << c.allowListed;
        }

        // 1334 x 750 is 1.779: 2.165 is wider, 1.333 narrower.
        UseScreen(kOtherModel, 1624, 750, 326.0f);
        // A starting match of 0.25 is neither extreme, so both an overwrite to 1 and an untouched
        // value can be told apart.
        mrt::Ref<VUI::CanvasScaler> wide = NewScaler(0.25f);
        CanvasScalerFit::Fit(wide);
        EXPECT_EQ(wide->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        EXPECT_EQ(wide->get_referenceResolution().x, 1334.0f);
        EXPECT_EQ(wide->get_matchWidthOrHeight(), 1.0f);
        UseScreen(kOtherModel, 1000, 750, 326.0f);
        mrt::Ref<VUI::CanvasScaler> narrow = NewScaler(0.25f);
        CanvasScalerFit::Fit(narrow);
        // On the narrower screen Fit leaves the caller's match alone.
        EXPECT_EQ(narrow->get_matchWidthOrHeight(), 0.25f);
    }

    TEST_F(ScreenComponentsTest, TheFitComponentActsOnlyWithItsActivatorAndThenStops)
    {
        mrt::Ref<VUI::CanvasScaler> scaler = NewScaler(0.5f);
        mrt::Ref<CanvasScalerFit> fit = scaler->get_gameObject()->AddComponent<CanvasScalerFit>();
        // Without an activator Start changes nothing and leaves the component enabled, which is
        // why the same instance can be started again below.
        fit->Start();
        EXPECT_EQ(scaler->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ConstantPixelSize);
        EXPECT_TRUE(fit->get_enabled());
        fit->activator = scaler->get_gameObject();
        fit->Start();
        EXPECT_EQ(scaler->get_uiScaleMode(), VUI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
        // Once the fit is done the component disables itself.
        EXPECT_FALSE(fit->get_enabled());
    }

    TEST_F(ScreenComponentsTest, AnInsetMovesEdgeElementsInwardByOrientationOnListedDevicesOnly)
    {
        UseScreen(kListedModel, 2436, 1125, 458.0f);
        screen.SetScreenOrientation(3);
        // Three elements cover the cases: one on each side, and one whose alwaysOffset ignores the
        // orientation.
        mrt::Ref<EdgeInset> left = NewInset(EdgeInset::MiddleLeft);
        mrt::Ref<EdgeInset> right = NewInset(EdgeInset::UpperRight);
        mrt::Ref<EdgeInset> both = NewInset(EdgeInset::LowerRight, true);
        for (const auto& inset : {left, right, both})
            inset->Start();
        // The inset is 55 units inward: 100 + 55 = 155 on the left, 100 - 55 = 45 on the right. In
        // this orientation only the left side and the always-offset element move.
        EXPECT_EQ(X(left), 155.0f);
        EXPECT_EQ(X(right), 100.0f);
        EXPECT_EQ(X(both), 45.0f);
        // It stays enabled on a listed device so that Update can follow a later rotation.
        EXPECT_TRUE(left->get_enabled());

        screen.SetScreenOrientation(EdgeInset::kLandscapeRight);
        for (const auto& inset : {left, right, both})
            inset->Update();
        // The left element returns to 100, and the always-offset one stays at 45 rather than
        // dropping to -10: the shift is taken from the starting position, never added to the last
        // result.
        EXPECT_EQ(X(left), 100.0f);
        EXPECT_EQ(X(right), 45.0f);
        EXPECT_EQ(X(both), 45.0f);

        mrt::Ref<EdgeInset> centre = NewInset(EdgeInset::UpperCenter);
        centre->Start();
        centre->Apply();
        // A centre anchor has no side to move from. Start applies once and the direct Apply once
        // more, each logging an error and leaving x at 100.
        EXPECT_EQ(errors, 2) << "one error on every apply";
        EXPECT_EQ(X(centre), 100.0f);

        // Elsewhere nothing moves and the component stops.
        UseScreen(kOtherModel, 1334, 750, 326.0f);
        // Even alwaysOffset has no effect on an unlisted model.
        mrt::Ref<EdgeInset> still = NewInset(EdgeInset::MiddleLeft, true);
        still->Start();
        EXPECT_EQ(X(still), 100.0f);
        EXPECT_FALSE(still->get_enabled());
    }

    TEST_F(ScreenComponentsTest, TheCornerAnchorSitsAtTheCameraViewsUpperRight)
    {
        UseScreen(kOtherModel, 1600, 900, 326.0f);
        mrt::Ref<VE::Camera> camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(5.0f);
        mrt::Ref<CameraCornerAnchor> anchor = NewGameObject("Corner")->AddComponent<CameraCornerAnchor>();
        anchor->camera = camera;
        anchor->LateUpdate();
        VE::Vector3 at = anchor->get_transform()->get_position();
        // The half height is the orthographic size, 5; the half width is 5 * 1600 / 900 = 8.889.
        // The corner is therefore (8.889, 5) about the camera's centre.
        EXPECT_NEAR(at.x, 8.889f, 1e-3f);
        EXPECT_FLOAT_EQ(at.y, 5.0f);
        EXPECT_FLOAT_EQ(at.z, 0.0f);
    }

    TEST_F(ScreenComponentsTest, ARectangleIsKeptInsideTheReferenceCanvas)
    {
        struct Case
        {
            float x, y;
            float toX, toY;
        };
        // The reference 1334 x 750 and a 100 x 100 rectangle: x within
        // -617..617, y within -325..325.
        for (Case c : {Case{1000, -1000, 617, -325}, Case{-700, 400, -617, 325}, Case{10, 20, 10, 20}})
        {
            mrt::Ref<VE::RectTransform> rect = NewRect("Popup", nullptr, 100.0f, 100.0f);
            rect->set_anchoredPosition(VE::Vector2(c.x, c.y));
            Game::UiHelpers::KeepInsideCanvas(rect);
            EXPECT_EQ(rect->get_anchoredPosition().x, c.toX) << c.x << " " << c.y;
            EXPECT_EQ(rect->get_anchoredPosition().y, c.toY) << c.x << " " << c.y;
        }
        // A null rectangle raises the managed null reference exception instead of being ignored.
        EXPECT_THROW(Game::UiHelpers::KeepInsideCanvas(nullptr), mrt::Thrown<mrt::NullReferenceException>);
    }
}
