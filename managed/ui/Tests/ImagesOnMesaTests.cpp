#include <gtest/gtest.h>

#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/RawImage.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace ImagesOnMesaTestsFile
{
    using namespace UiTest;
    using BlitTestSupport::Fill;
    using Image = VUI::Image;

    const ColorRGBAf kClear(0.0f, 0.0f, 0.0f, 1.0f);

    // Colours by name, for texels and expectations alike.
    struct Rgb
    {
        int r, g, b;
    };
    constexpr Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0}, kBlack{0, 0, 0};

    void Put(unsigned char* out, Rgb c) { Fill(out, c.r, c.g, c.b, 255); }

    // The 12 x 12 sliced sprite's texels by region (4-texel borders): the
    // bottom-left corner yellow, the other corners red, the left and right
    // edges green, the bottom and top edges blue, the centre white.
    Rgb SlicedTexel(int x, int y)
    {
        const bool sideX = x < 4 || x >= 8, sideY = y < 4 || y >= 8;
        if (x < 4 && y < 4)
            return kYellow;
        if (sideX && sideY)
            return kRed;
        if (sideX)
            return kGreen;
        if (sideY)
            return kBlue;
        return kWhite;
    }

    class ImagesOnMesa : public UiOnMesa
    {
    protected:
        mrt::Ref<VE::Sprite> NewSprite(int size, Rgb (*texel)(int, int), VE::Vector4 border)
        {
            mrt::Ref<VE::Texture2D> texture = NewManagedTexture(size, size, [&](int x, int y, unsigned char* t) { Put(t, texel(x, y)); });
            mrt::Ref<VE::Sprite> sprite = VE::Sprite::Create(texture, VE::Rect(0, 0, float(size), float(size)), VE::Vector2(0.5f, 0.5f),
                                                             100.0f, 0, VE::SpriteMeshType::FullRect, border);
            created.push_back(sprite->GetInstanceID());
            return sprite;
        }
        template <class T> mrt::Ref<T> Place(const mrt::Ref<VE::Canvas>& canvas, float x, float y, float size)
        {
            mrt::Ref<T> graphic = NewGraphic<T>("Graphic", canvas->get_transform(), size, size);
            mrt::Cast<VE::RectTransform>(graphic->get_transform())->set_anchoredPosition(VE::Vector2(x, y));
            return graphic;
        }
    };

    // Stretched to 48 x 48 at (8, 8), the sliced image keeps 4-unit corners
    // and stretches its edges and centre; compared at texel centres away
    // from the regions' edges.
    TEST_F(ImagesOnMesa, ASlicedImageKeepsItsCornersAndStretchesItsCentre)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> image = Place<Image>(canvas, 8, 8, 48);
        image->set_sprite(NewSprite(12, &SlicedTexel, VE::Vector4(4, 4, 4, 4)));
        image->set_type(Image::Type::Sliced);
        // Screen pixel to texel: 4 units per border, the middle 40 units over 4 texels.
        auto texel = [](int p) { return p < 4 ? p : (p >= 44 ? p - 36 : 4 + (p - 4) / 10); };
        auto nearEdge = [](int p) { return p == 3 || p == 4 || p == 43 || p == 44; };
        EXPECT_EQ(CheckFrame("image-sliced", DrawOverlayFrame(target, kClear),
                             [&](int x, int y, unsigned char* e) {
                                 if (x < 8 || x >= 56 || y < 8 || y >= 56)
                                     Put(e, kBlack);
                                 else
                                     Put(e, SlicedTexel(texel(x - 8), texel(y - 8)));
                             },
                             0, [&](int x, int y) { return !nearEdge(x - 8) && !nearEdge(y - 8); }),
                  0);
    }

    // A radial fill of a quarter from the bottom, clockwise, covers the
    // lower-left quarter of the image and nothing else.
    TEST_F(ImagesOnMesa, AQuarterRadialFillCoversTheLowerLeftQuarter)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<Image> image = Place<Image>(canvas, 8, 8, 48);
        image->set_sprite(NewSprite(4, [](int, int) { return kWhite; }, VE::Vector4(0, 0, 0, 0)));
        image->set_type(Image::Type::Filled);
        image->set_fillMethod(Image::FillMethod::Radial360);
        image->set_fillAmount(0.25f);
        EXPECT_EQ(CheckFrame("image-radial-quarter", DrawOverlayFrame(target, kClear),
                             [](int x, int y, unsigned char* e) { Put(e, x >= 8 && x < 32 && y >= 8 && y < 32 ? kWhite : kBlack); }, 0,
                             [](int x, int y) { return x != 31 && x != 32 && y != 31 && y != 32; }),
                  0);
    }

    // A raw image draws its texture over its rectangle: a 2 x 2 texture of
    // four colours fills the four quarters of a 32 x 32 square.
    TEST_F(ImagesOnMesa, ARawImageDrawsItsTexture)
    {
        RenderTexture* target = NewFrameTarget(64, 64);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        mrt::Ref<VUI::RawImage> raw = Place<VUI::RawImage>(canvas, 16, 16, 32);
        static const Rgb kQuarters[2][2] = {{kRed, kGreen}, {kBlue, kWhite}}; // [y][x]
        raw->set_texture(NewManagedTexture(2, 2, [](int x, int y, unsigned char* t) { Put(t, kQuarters[y][x]); }));
        EXPECT_EQ(CheckFrame("raw-image", DrawOverlayFrame(target, kClear),
                             [](int x, int y, unsigned char* e) {
                                 if (x < 16 || x >= 48 || y < 16 || y >= 48)
                                     Put(e, kBlack);
                                 else
                                     Put(e, kQuarters[(y - 16) / 16][(x - 16) / 16]);
                             },
                             0),
                  0);
    }
}
