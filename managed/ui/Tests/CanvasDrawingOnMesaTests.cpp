#include <gtest/gtest.h>

#include "managed/ui/Tests/UiOnMesa.h"

namespace CanvasDrawingOnMesaTestsFile
{
    using namespace UiTest;
    using BlitTestSupport::Fill;

    const ColorRGBAf kClear(0.0f, 0.0f, 0.0f, 1.0f);

    bool Inside(int x, int y, int left, int bottom, int width, int height)
    {
        return x >= left && x < left + width && y >= bottom && y < bottom + height;
    }

    class CanvasOnMesa : public UiOnMesa
    {
    protected:
        mrt::Ref<TestGraphic> Quad(const mrt::Ref<VE::Canvas>& canvas, const char* name, float x, float y, float size, VE::Color color)
        {
            mrt::Ref<TestGraphic> graphic = NewGraphic(name, canvas->get_transform(), size, size);
            mrt::Cast<VE::RectTransform>(graphic->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            graphic->set_color(color);
            return graphic;
        }
    };

    // A red quad, a half-transparent green one over it and a blue one whose
    // renderer clips it to a 16 x 16 square: the analytic colours at the
    // centre of each region and nothing of the blue outside its clip. The
    // red one's material keeps the clip keyword on over a batch that does not
    // clip, the blue one's keeps it off: each draws as its batch asks and
    // keeps its own keywords. A yellow quad on the ETC1 material takes its
    // alpha from the red of its alpha texture (half).
    TEST_F(CanvasOnMesa, OverlayQuadsBlendAndClip)
    {
        RenderTexture* target = NewFrameTarget(128, 128);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<TestGraphic> red = Quad(canvas, "Red", 8, 8, 48, VE::Color(1, 0, 0, 1));
        Quad(canvas, "Green", 32, 32, 48, VE::Color(0, 1, 0, 0.5f));
        mrt::Ref<TestGraphic> blue = Quad(canvas, "Blue", 56, 56, 40, VE::Color(0, 0, 1, 1));
        // Clip rectangles are in the canvas's space, its origin at the centre
        // of the screen: this is (64, 64, 16, 16) on the screen.
        blue->get_canvasRenderer()->EnableRectClipping(VE::Rect(0, 0, 16, 16));

        ::Material* defaultMaterial = ::UI::GetDefaultUIMaterial();
        ASSERT_NE(defaultMaterial, nullptr);
        ::Material* clipping = Keep(::Material::CreateMaterialCopy(*defaultMaterial, 0));
        clipping->EnableKeyword("VEZOZ_UI_CLIP_RECT");
        red->set_material(mrt::Cast<VE::Material>(ScriptingWrapperForObject(clipping)));

        ::Material* etc1 = ::UI::GetETC1SupportedCanvasMaterial();
        ASSERT_NE(etc1, nullptr);
        ASSERT_STREQ(etc1->GetShader()->GetName(), "UI/DefaultETC1");
        mrt::Ref<TestGraphic> yellow = Quad(canvas, "Yellow", 96, 8, 24, VE::Color(1, 1, 0, 1));
        yellow->set_material(mrt::Cast<VE::Material>(ScriptingWrapperForObject(etc1)));
        yellow->get_canvasRenderer()->SetAlphaTexture(NewManagedTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 128, 0, 0, 255); }));

        const Picture frame = DrawOverlayFrame(target, kClear);
        EXPECT_LE(CheckFrame("canvas-overlay-quads", frame,
                             [](int x, int y, unsigned char* e) {
                                 const bool red = Inside(x, y, 8, 8, 48, 48), green = Inside(x, y, 32, 32, 48, 48);
                                 if (Inside(x, y, 64, 64, 16, 16))
                                     Fill(e, 0, 0, 255, 255);
                                 else if (red && green)
                                     Fill(e, 128, 128, 0, 191);
                                 else if (green)
                                     Fill(e, 0, 128, 0, 191);
                                 else if (red)
                                     Fill(e, 255, 0, 0, 255);
                                 else if (Inside(x, y, 96, 8, 24, 24))
                                     Fill(e, 128, 128, 0, 191);
                                 else
                                     Fill(e, 0, 0, 0, 255);
                             },
                             2),
                  2);
        EXPECT_TRUE(clipping->IsKeywordEnabled("VEZOZ_UI_CLIP_RECT")) << "on again after a batch that does not clip";
        EXPECT_FALSE(defaultMaterial->IsKeywordEnabled("VEZOZ_UI_CLIP_RECT")) << "off again after a batch that clips";
    }

    // A graphic on a centred 32 x 32 rectangle draws its colour exactly and
    // the clear colour around it; a cross-fade of its renderer's colour
    // reaches the target exactly once its 0.2 s have passed.
    TEST_F(CanvasOnMesa, AGraphicDrawsItsColourAndACrossFadeEndsOnItsTarget)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<TestGraphic> graphic = Quad(canvas, "Graphic", 16, 16, 32, VE::Color(1, 0, 0, 1));
        auto square = [](int r, int g, int b) {
            return [=](int x, int y, unsigned char* e) {
                if (Inside(x, y, 16, 16, 32, 32))
                    Fill(e, r, g, b, 255);
                else
                    Fill(e, 0, 0, 0, 255);
            };
        };
        EXPECT_EQ(CheckFrame("graphic-colour", DrawOverlayFrame(target, kClear), square(255, 0, 0), 0), 0);

        // The renderer's colour multiplies the vertex colour: white vertices
        // show the fade as it is.
        graphic->set_color(VE::Color(1, 1, 1, 1));
        graphic->CrossFadeColor(VE::Color(0, 0, 1, 1), 0.2f, false, true);
        Picture frame;
        for (int i = 0; i < 3; ++i)
            frame = DrawOverlayFrame(target, kClear, 0.1f);
        EXPECT_EQ(CheckFrame("graphic-cross-faded", frame, square(0, 0, 255), 0), 0);
    }

    // A graphic whose rect transform moves (its anchored position, then its
    // anchors, its size kept) is drawn at its new place in the next frame,
    // and nothing of it stays where it was.
    TEST_F(CanvasOnMesa, AGraphicIsDrawnWhereItsRectTransformMovedIt)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<TestGraphic> graphic = Quad(canvas, "Graphic", 8, 8, 16, VE::Color(1, 0, 0, 1));
        auto square = [](int left, int bottom) {
            return [=](int x, int y, unsigned char* e) {
                if (Inside(x, y, left, bottom, 16, 16))
                    Fill(e, 255, 0, 0, 255);
                else
                    Fill(e, 0, 0, 0, 255);
            };
        };
        EXPECT_EQ(CheckFrame("graphic-before-move", DrawOverlayFrame(target, kClear), square(8, 8), 0), 0);

        mrt::Ref<VE::RectTransform> rect = mrt::Cast<VE::RectTransform>(graphic->get_transform());
        rect->set_anchoredPosition(VE::Vector2(40, 8));
        EXPECT_EQ(CheckFrame("graphic-moved", DrawOverlayFrame(target, kClear), square(40, 8), 0), 0);

        rect->set_anchorMin(VE::Vector2(0, 0.5f));
        rect->set_anchorMax(VE::Vector2(0, 0.5f));
        EXPECT_EQ(CheckFrame("graphic-moved-by-anchors", DrawOverlayFrame(target, kClear), square(40, 40), 0), 0);
    }

    // A screen-space canvas of a camera is drawn by that camera: its one
    // quad, centred, on the camera's clear colour.
    TEST_F(CanvasOnMesa, ACameraCanvasIsDrawnByItsCamera)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Camera> camera = NewGameObject("Camera")->AddComponent<VE::Camera>();
        camera->set_clearFlags(VE::CameraClearFlags::SolidColor);
        camera->set_backgroundColor(VE::Color(0, 0, 1, 1));
        camera->set_targetTexture(mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(target)));
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceCamera);
        NativeOf<::UI::Canvas>(canvas)->SetCamera(NativeOf<::Camera>(camera));
        Quad(canvas, "Quad", 16, 16, 32, VE::Color(1, 0, 0, 1));

        auto nearEdge = [](int p) { return p == 15 || p == 16 || p == 47 || p == 48; };
        EXPECT_EQ(CheckFrame("canvas-camera", DrawCameraFrame(target, camera),
                             [](int x, int y, unsigned char* e) {
                                 if (Inside(x, y, 16, 16, 32, 32))
                                     Fill(e, 255, 0, 0, 255);
                                 else
                                     Fill(e, 0, 0, 255, 255);
                             },
                             0, [&](int x, int y) { return !nearEdge(x) && !nearEdge(y); }),
                  0);
    }
}
