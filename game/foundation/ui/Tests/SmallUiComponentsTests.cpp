/*
 * Tests three small UI pieces: a graphic that takes raycasts without drawing, a loading bar driven
 * by the startup's progress event, and a CPU-readable box blur. The raycast test builds a canvas,
 * pumps a frame and sets renderer depths by hand before casting. The loading test connects the
 * display to a live startup object and then raises progress itself. The blur tests compare pixels
 * with means worked out in the test, and create work textures of the matching size before blurring
 * an image of a new size.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "game/foundation/ui/InvisibleGraphic.h"
#include "game/foundation/ui/LoadingProgressDisplay.h"
#include "game/foundation/ui/TextureBlur.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"
#include "managed/engine/Graphics/Mesh.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/Tests/UiTestWorld.h"

namespace SmallUiComponentsTestsFile
{
    using Game::InvisibleGraphic;
    using Game::LoadingProgressDisplay;
    using Game::TextureBlur;
    namespace VE = VezozEngine;
    namespace VUI = VezozEngine::UI;

    class InvisibleGraphicTest : public UiTest::UiTestWorld
    {
    protected:
        static bool Queued(const mrt::Ref<VUI::Graphic>& g)
        {
            // Asks the shared registry whether the graphic is waiting for a graphics rebuild.
            return VUI::CanvasUpdateRegistry::get_instance()->IsQueuedForGraphics(mrt::Ref<VUI::ICanvasElement>(g));
        }
    };

    TEST_F(InvisibleGraphicTest, ItTakesTheRaycastOverAButtonDrawsNothingAndQueuesNoRebuild)
    {
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 256.0f, 256.0f);
        mrt::Ref<VE::RectTransform> canvasRect = mrt::As<VE::RectTransform>(canvas->get_transform());
        // Pivot and position at zero put the canvas's lower left corner at the origin.
        canvasRect->set_pivot(VE::Vector2(0.0f, 0.0f));
        canvasRect->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        mrt::Ref<VUI::GraphicRaycaster> raycaster = canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
        mrt::Ref<VUI::Image> button = NewGraphic<VUI::Image>("Button", canvas->get_transform(), 100.0f, 100.0f);
        button->get_gameObject()->AddComponent<VUI::Button>();
        mrt::Ref<InvisibleGraphic> cover = NewGraphic<InvisibleGraphic>("Cover", canvas->get_transform(), 100.0f, 100.0f);
        // The frame also works off the rebuilds queued by creating the graphics, so the queue
        // checks further down start from an empty state.
        PumpFrame();
        // The depths the canvas's batching would give them, the cover above.
        UiTest::NativeOf<::UI::CanvasRenderer>(button->get_canvasRenderer())->SetAbsoluteDepth(false, 1);
        // Both graphics have the same size and overlap, so the depth decides the order: 2 for the
        // cover comes before 1 for the button.
        UiTest::NativeOf<::UI::CanvasRenderer>(cover->get_canvasRenderer())->SetAbsoluteDepth(false, 2);

        const mrt::Ref<VUI::PointerEventData> pointer = mrt::New<VUI::PointerEventData>();
        pointer->position = VE::Vector2(50.0f, 50.0f);
        std::vector<VUI::RaycastResult> hits;
        raycaster->Raycast(pointer, hits);
        ASSERT_EQ(hits.size(), 2u);
        EXPECT_EQ(hits[0].get_gameObject().Get(), cover->get_gameObject().Get()) << "the cover is hit first, so the button gets no tap";

        // Its geometry is empty whatever the helper held.
        mrt::Ref<VUI::VertexHelper> helper = mrt::New<VUI::VertexHelper>();
        // The helper is given one vertex first; a count of 0 afterwards shows that OnPopulateMesh
        // clears it rather than merely adding nothing.
        helper->AddVert(VE::Vector3(0, 0, 0), VE::Color32(255, 255, 255, 255), VE::Vector2(0, 0));
        cover->OnPopulateMesh(*helper);
        EXPECT_EQ(helper->get_currentVertCount(), 0);

        // A precondition: were the cover still queued from its creation, the check after the
        // changes would say nothing about them.
        ASSERT_FALSE(Queued(cover));
        cover->set_color(VE::Color(1, 0, 0, 1));
        cover->get_rectTransform()->set_sizeDelta(VE::Vector2(120.0f, 80.0f));
        EXPECT_FALSE(Queued(cover)) << "colour and size ask for no rebuild";
        // The counterpart on an ordinary Image proves that the registry does record a colour
        // change, so the cover's result is not due to an idle queue.
        button->set_color(VE::Color(1, 0, 0, 1));
        EXPECT_TRUE(Queued(button)) << "a drawn graphic does";
    }

    class SmallUiComponentsTest : public WidgetTest::WidgetFixture
    {
    protected:
        // A device that knows the texture formats, as the player's does.
        void SetUp() override
        {
            WidgetTest::WidgetFixture::SetUp();
            // The capabilities are global, so the old list is kept here and put back in TearDown
            // before the base fixture is torn down.
            savedFormats = GetGraphicsCaps().textureFormats;
            // Marks format indices 0 to 79 as supported.
            GetGraphicsCaps().textureFormats.assign(80, true);
        }
        void TearDown() override
        {
            GetGraphicsCaps().textureFormats = savedFormats;
            WidgetTest::WidgetFixture::TearDown();
        }
        decltype(GraphicsCaps::textureFormats) savedFormats;
        // A readable RGBA texture of the given pixels (row by row from y = 0).
        static mrt::Ref<VE::Texture2D> Texture(int32_t w, int32_t h, const std::vector<float>& grey)
        {
            // The texture is created without mipmaps, and grey must hold at least w * h values,
            // since the lookup is not bounds checked.
            mrt::Ref<VE::Texture2D> t = VE::Texture2D::New(w, h, VE::TextureFormat::RGBA32, false);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                {
                    const float v = grey[static_cast<size_t>(y * w + x)];
                    // Channels differ on purpose: 0.4 becomes red 0.4, green 0.2, blue 0.6.
                    // Mixed-up channels would show, and the alpha of 0.25 can be told from the
                    // blur's output alpha of 1.
                    t->SetPixel(x, y, VE::Color(v, v * 0.5f, 1.0f - v, 0.25f));
                }
            return t;
        }
    };

    TEST_F(SmallUiComponentsTest, TheLoadingBarStartsAtATenthAndFollowsTheStartupsProgress)
    {
        LocaTest::UseFrameworkScripts();
        mrt::Ref<VE::GameObject> startupObject = WidgetTest::WidgetFixture::UiObject("Startup");
        // The object is inactive while the component is added and is activated only once it is in
        // place.
        startupObject->SetActive(false);
        mrt::Ref<TallowinCommonCore::SceneStartup> startup = startupObject->AddComponent<TallowinCommonCore::SceneStartup>();
        startupObject->SetActive(true);
        mrt::Ref<VE::GameObject> go = UiObject("Loading");
        // This object is never activated; the test calls Connect and Begin itself, in that order.
        go->SetActive(false);
        mrt::Ref<LoadingProgressDisplay> display = go->AddComponent<LoadingProgressDisplay>();
        display->bar = UiObject("Bar", go)->AddComponent<VUI::Image>();
        display->caption = UiObject("Caption", go)->AddComponent<WidgetTest::MTX_CanvasText>();
        // A non-empty caption makes it visible that Begin clears the text.
        display->caption->set_Text(mrt::Str("before"));
        display->Connect();
        // Nobody hands the startup over: Connect finds it by itself.
        ASSERT_EQ(display->startup.Get(), startup.Get());
        display->Begin();
        EXPECT_FLOAT_EQ(display->bar->get_fillAmount(), 0.1f);
        EXPECT_EQ(mrt::ToUtf8(display->caption->get_Text()), "");
        struct Case
        {
            float progress;
            float fill;
        };
        // The fill is 0.1 + 0.9 * progress, so 0.5 gives 0.55. Progress 3 is capped at a full bar,
        // and the following 0 brings it back to 0.1, so the bar may also move backwards.
        for (const Case c : {Case{0.5f, 0.55f}, Case{1.0f, 1.0f}, Case{3.0f, 1.0f}, Case{0.0f, 0.1f}})
        {
            startup->ProgressChanged.Invoke(c.progress);
            EXPECT_FLOAT_EQ(display->bar->get_fillAmount(), c.fill) << c.progress;
        }
        display->SetCaption(mrt::Str("Loading the office"));
        EXPECT_EQ(mrt::ToUtf8(display->caption->get_Text()), "Loading the office");
    }

    TEST_F(SmallUiComponentsTest, ABoxBlurAveragesTheSquareAroundEachPixelWithTheEdgeRepeated)
    {
        // One white pixel in the middle of 3 x 3 at radius 1, against the
        // mean of each pixel's 3 x 3 square with the edges repeated.
        TextureBlur::CreateWorkTextures(3, 3);
        // The arguments to Blur below are the image, the radius and the number of iterations.
        const std::vector<float> dot = {0, 0, 0, 0, 1, 0, 0, 0, 0};
        mrt::Ref<VE::Texture2D> blurred = TextureBlur::Blur(Texture(3, 3, dot), 1, 1);
        // Clamping the coordinates repeats the edge: at(-1, -1) reads the pixel at 0, 0.
        auto at = [&dot](int32_t x, int32_t y) { return dot[static_cast<size_t>(std::clamp(y, 0, 2) * 3 + std::clamp(x, 0, 2))]; };
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x)
            {
                // With radius 1 every square in this image contains the white centre exactly once,
                // even at a corner, so each sum is 1: red is 1 / 9 and blue 8 / 9 in all nine
                // pixels.
                float sum = 0.0f;
                for (int32_t dy = -1; dy <= 1; ++dy)
                    for (int32_t dx = -1; dx <= 1; ++dx)
                        sum += at(x + dx, y + dy);
                const VE::Color c = blurred->GetPixel(x, y);
                // The tolerance is one step of an 8-bit channel, because the result is rounded on
                // storage.
                EXPECT_NEAR(c.r, sum / 9.0f, 1.0f / 255.0f) << x << ", " << y;
                EXPECT_NEAR(c.b, 1.0f - sum / 9.0f, 1.0f / 255.0f) << x << ", " << y;
                // The output is opaque although the input's alpha is 0.25.
                EXPECT_EQ(c.a, 1.0f);
            }

        // Radius 0 copies with alpha 1; a radius past the image repeats the
        // edge; iterations 0 hands back the input.
        mrt::Ref<VE::Texture2D> ramp = Texture(3, 1, {0.0f, 0.4f, 1.0f});
        TextureBlur::CreateWorkTextures(3, 1);
        mrt::Ref<VE::Texture2D> copy = TextureBlur::Blur(ramp, 0, 1);
        for (int32_t x = 0; x < 3; ++x)
        {
            EXPECT_NEAR(copy->GetPixel(x, 0).r, ramp->GetPixel(x, 0).r, 1.0f / 255.0f);
            EXPECT_NEAR(copy->GetPixel(x, 0).b, ramp->GetPixel(x, 0).b, 1.0f / 255.0f);
            EXPECT_EQ(copy->GetPixel(x, 0).a, 1.0f);
        }
        // At x = 0 radius 5 reads positions -5 to 5, eleven in all: -5 to 0 give 0.0 six times, 1
        // gives 0.4 once, and 2 to 5 give 1.0 four times, so the mean is 4.4 / 11 = 0.4.
        mrt::Ref<VE::Texture2D> wide = TextureBlur::Blur(ramp, 5, 1);
        // x = 0: five reads clamp to 0, x = 0..2 once each, five more to x = 2.
        EXPECT_NEAR(wide->GetPixel(0, 0).r, (6 * 0.0f + 0.4f + 4 * 1.0f) / 11.0f, 1.0f / 255.0f);
        // Compared by identity: with no iterations the very same texture object comes back, not a
        // copy.
        EXPECT_EQ(TextureBlur::Blur(ramp, 2, 0).Get(), ramp.Get());
        EXPECT_NEAR(ramp->GetPixel(0, 0).a, 0.25f, 1.0f / 255.0f) << "the input keeps its alpha";

        // One pixel wide: the row pass gives back the pixel, the columns blur.
        TextureBlur::CreateWorkTextures(1, 3);
        // Each pixel's three reads include the white one once. At y = 0 they are 0, 0 and 1, as
        // the edge repeats, so all three means are 1 / 3.
        mrt::Ref<VE::Texture2D> column = TextureBlur::Blur(Texture(1, 3, {0.0f, 1.0f, 0.0f}), 1, 1);
        for (int32_t y = 0; y < 3; ++y)
            EXPECT_NEAR(column->GetPixel(0, y).r, 1.0f / 3.0f, 1.0f / 255.0f) << y;

        // A texture that is no longer readable fails in the pixel access.
        mrt::Ref<VE::Texture2D> sealed = Texture(1, 3, {0.0f, 1.0f, 0.0f});
        // The second argument gives up the readable copy. The size still matches the work
        // textures, so it is not the cause of the throw.
        sealed->Apply(false, true);
        EXPECT_ANY_THROW(TextureBlur::Blur(sealed, 1, 1));
    }
}
