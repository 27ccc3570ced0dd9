/*
 * Draws masked UI images through the real device and compares the pixels read back with colours
 * worked out from plain rectangles. One test builds a single canvas and changes it step by step,
 * drawing and checking a frame after each change, so each expectation depends on the state the
 * earlier steps left. Positions are relative to the parent's bottom-left corner, while the
 * expected rectangles are in canvas pixels.
 */
#include <gtest/gtest.h>

#include "managed/ui/Core/Culling/RectMask2D.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/Masking/Mask.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace MaskingOnMesaTestsFile
{
    using namespace UiTest;
    using BlitTestSupport::Fill;
    using Image = VUI::Image;

    // Half-open on both axes, so touching rectangles share no pixel: left 16 and width 32 accept
    // 16 to 47 and reject 48.
    bool Inside(int x, int y, int left, int bottom, int width, int height)
    {
        return x >= left && x < left + width && y >= bottom && y < bottom + height;
    }

    class MaskingOnMesa : public UiOnMesa
    {
    protected:
        // An image of one colour at (x, y) of its parent's bottom-left corner.
        mrt::Ref<Image> Flat(const char* name, const mrt::Ref<VE::Transform>& parent, float x, float y, float width, float height,
                             VE::Color color)
        {
            mrt::Ref<Image> image = NewGraphic<Image>(name, parent, width, height);
            mrt::Cast<VE::RectTransform>(image->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            image->set_color(color);
            return image;
        }
    };

    // Flat colours compared exactly, four frames on a 64 x 64 canvas: a
    // white mask on the centred 32 x 32 square over a red child on the
    // canvas's left half; the same without the mask's graphic; a nested mask
    // on the square's top half; a rect mask on the canvas's right half over a
    // green child covering the canvas.
    TEST_F(MaskingOnMesa, StencilAndRectMasksClipTheirChildren)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        const ColorRGBAf clear(0.0f, 0.0f, 0.0f, 1.0f);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> square = Flat("Mask", canvas->get_transform(), 16, 16, 32, 32, VE::Color(1, 1, 1, 1));
        mrt::Ref<VUI::Mask> mask = square->get_gameObject()->AddComponent<VUI::Mask>();
        // The offset of -16 cancels the mask's own 16, so the child spans (0, 0) to (32, 64) on
        // the canvas and sticks out of the mask on three sides.
        mrt::Ref<Image> red = Flat("Red", square->get_transform(), -16, -16, 32, 64, VE::Color(1, 0, 0, 1));

        // Turns a function from pixel to colour into the texel writer CheckFrame takes; alpha is
        // expected to be 255 everywhere, as the clear colour and the images are opaque.
        auto expect = [](auto colourAt) {
            return [=](int x, int y, unsigned char* e) {
                const int* c = colourAt(x, y);
                Fill(e, c[0], c[1], c[2], 255);
            };
        };
        // Static, so the lambdas below can name the arrays without a capture and return pointers
        // to them.
        static const int kRed[3] = {255, 0, 0}, kWhite[3] = {255, 255, 255}, kGreen[3] = {0, 255, 0}, kClear[3] = {0, 0, 0};

        EXPECT_EQ(CheckFrame("mask-shown", DrawOverlayFrame(target, clear), expect([](int x, int y) {
                                 if (!Inside(x, y, 16, 16, 32, 32))
                                     return kClear;
                                 return x < 32 ? kRed : kWhite;
                             }),
                             0),
                  0);

        // The white goes but the mask still clips: red stays at x 16 to 31.
        mask->set_showMaskGraphic(false);
        EXPECT_EQ(CheckFrame("mask-hidden", DrawOverlayFrame(target, clear), expect([](int x, int y) {
                                 return Inside(x, y, 16, 16, 32, 32) && x < 32 ? kRed : kClear;
                             }),
                             0),
                  0);

        mrt::Ref<Image> top = Flat("Nested", square->get_transform(), 0, 16, 32, 16, VE::Color(1, 1, 1, 1));
        top->get_gameObject()->AddComponent<VUI::Mask>()->set_showMaskGraphic(false);
        // Passing true keeps the red image's place on the canvas under its new parent; both masks
        // then leave x 16 to 31, y 32 to 47.
        red->get_transform()->SetParent(top->get_transform(), true);
        EXPECT_EQ(CheckFrame("mask-nested", DrawOverlayFrame(target, clear), expect([](int x, int y) {
                                 return Inside(x, y, 16, 32, 16, 16) ? kRed : kClear;
                             }),
                             0),
                  0);

        // Takes the stencil masks and the red image out of the last frame.
        square->get_gameObject()->SetActive(false);
        mrt::Ref<VE::RectTransform> right = NewRect("RectMask", canvas->get_transform(), 32, 64);
        right->set_anchoredPosition(VE::Vector2(32, 0));
        right->get_gameObject()->AddComponent<VUI::RectMask2D>();
        Flat("Green", right, -32, 0, 64, 64, VE::Color(0, 1, 0, 1));
        EXPECT_EQ(CheckFrame("rect-mask", DrawOverlayFrame(target, clear), expect([](int x, int) { return x >= 32 ? kGreen : kClear; }), 0),
                  0);
    }
}
