/*
 * Tests how GUI points and rectangles snap to whole pixels, and what DrawGUITexture puts on a
 * render target and into the rounded rectangle material. The snapping test needs no target; it
 * sets the GUI matrix and screen size, which are global and are reset after it. The drawing tests
 * run on the device with a projection that has its origin at the top left, and judge the result by
 * pixels read back, by material properties and by the number of draw calls.
 */
#include "Runtime/Camera/RenderLayers/GUITextureDrawing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/BlitTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "testing/EngineTestEnvironment.h"

namespace GUITextureDrawingTestsFile
{
using namespace BlitTestSupport;

void NoAdditions(EngineStartOptions&) {}
const EngineTestSetup s_Setup(&NoAdditions);

// GUI pixels to clip space and back over a 64 x 64 screen (y down).
Matrix4x4f PixelsToClip()
{
    Matrix4x4f m;
    // With a size of 64, x = 0 goes to -1 and x = 64 to 64 * 2 / 64 - 1 = 1. ClipToPixels undoes
    // it: -1 * 32 + 32 = 0 and 1 * 32 + 32 = 64.
    m.Get(0, 0) = 2.0f / kSize;
    m.Get(0, 3) = -1.0f;
    m.Get(1, 1) = 2.0f / kSize;
    m.Get(1, 3) = -1.0f;
    return m;
}
Matrix4x4f ClipToPixels()
{
    Matrix4x4f m;
    m.Get(0, 0) = kSize / 2.0f;
    m.Get(0, 3) = kSize / 2.0f;
    m.Get(1, 1) = kSize / 2.0f;
    m.Get(1, 3) = kSize / 2.0f;
    return m;
}

class GUISnapping : public ::testing::Test
{
protected:
    // The matrix and screen size outlive a test, and the test below starts by expecting a size of
    // 0.
    void TearDown() override { CleanupGUITextureDrawing(); }
};

TEST_F(GUISnapping, PointsRoundToThePixelWithHalfwayPointsGoingDown)
{
    EXPECT_EQ(GetGUIScreenSize().x, 0.0f);
    EXPECT_EQ(SnapPointToPixels(Vector2f(10.5f, 3.25f)).x, 10.5f) << "no screen size: unchanged";
    SetGUIMatrix(PixelsToClip(), ClipToPixels());
    SetGUIScreenSize((float)kSize, (float)kSize);
    // The turning point lies a little above one half: 10.51 still goes down to 10 while 10.53 goes
    // up to 11. Halfway is down for negative values too, so -0.5 gives -1, not 0.
    const struct
    {
        float in;
        float out;
    } kCases[] = {{10.0f, 10.0f}, {10.3f, 10.0f}, {10.5f, 10.0f}, {10.51f, 10.0f}, {10.53f, 11.0f}, {10.9f, 11.0f}, {-0.5f, -1.0f}};
    for (const auto& c : kCases)
    {
        Vector2f pixel;
        const Vector2f snapped = SnapPointToPixels(Vector2f(c.in, c.in), &pixel);
        EXPECT_FLOAT_EQ(snapped.x, c.out) << c.in;
        EXPECT_FLOAT_EQ(snapped.y, c.out) << c.in;
        // The pixel position counts from the clip space's left edge.
        EXPECT_FLOAT_EQ(pixel.x, c.out) << c.in;
    }
    Rectf pixels;
    // By the point rule the left and right edges 2.5 and 12.5 go to 2 and 12, the top and bottom
    // 4.6 and 14.6 to 5 and 15, so the size stays 10 x 10.
    const Rectf rect = SnapRectToPixels(Rectf(2.5f, 4.6f, 10.0f, 10.0f), &pixels);
    EXPECT_FLOAT_EQ(rect.x, 2.0f);
    EXPECT_FLOAT_EQ(rect.y, 5.0f);
    EXPECT_FLOAT_EQ(rect.width, 10.0f);
    EXPECT_FLOAT_EQ(rect.height, 10.0f);
    EXPECT_FLOAT_EQ(pixels.width, 10.0f);
}

class GUITextureOnMesa : public BlitOnMesa
{
protected:
    void SetUp() override
    {
        BlitOnMesa::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so without this check
        // the lines below could go on without a working device.
        if (HasFatalFailure())
            return;
        target = NewTarget();
        ClearTarget(target, ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, (float)kSize, (float)kSize, 0.0f, -1.0f, 100.0f);
        device->SetProjectionMatrix(projection);
        device->SetViewMatrix(Matrix4x4f());
        device->SetWorldMatrix(Matrix4x4f());
        device->UpdateViewProjectionMatrix();
    }
    Vector4f PropertyVector(Material& material, const char* name)
    {
        const ShaderPropertySheet& sheet = material.GetProperties();
        const int32_t index = sheet.FindVectorIndex(GetPropertyNameId(name));
        // No expected value is negative, so a missing property shows up as a mismatch rather than
        // as a plausible zero.
        return index >= 0 ? sheet.GetVector(index) : Vector4f(-1, -1, -1, -1);
    }

    RenderTexture* target = nullptr;
};

// A 16 x 16 texture in nine regions (four-texel borders), each its own
// colour; drawn with borders of 4 into 48 x 40 pixels at (8, 8), the corners
// stay 4 x 4, the edges stretch one way and the middle both.
TEST_F(GUITextureOnMesa, ANineSliceKeepsItsBordersAndStretchesTheRest)
{
    static const unsigned char kColors[9][3] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {255, 255, 0}, {0, 255, 255},
                                                {255, 0, 255}, {128, 64, 0},  {0, 128, 64},  {64, 0, 128}};
    auto region = [](int t) { return t < 4 ? 0 : t >= 12 ? 2 : 1; };
    Texture2D* texture = NewTexture(16, 16, [&](int x, int y, unsigned char* t) {
        // Texels 0 to 3 are region 0, 4 to 11 region 1, 12 to 15 region 2. Texel (13, 5) takes
        // entry 1 * 3 + 2 = 5.
        const unsigned char* c = kColors[region(y) * 3 + region(x)];
        Fill(t, c[0], c[1], c[2], 255);
    });
    GUITextureBorders borders;
    borders.left = borders.right = borders.top = borders.bottom = 4;
    const uint64_t before = DrawCalls();
    DrawGUITexture(Rectf(8, 8, 48, 40), texture, borders, ColorRGBA32(255, 255, 255, 255), nullptr, 0);
    EXPECT_EQ(DrawCalls() - before, 1u);
    // Read back bottom-up: GUI row y is read row 63 - y; texture row 0 sits
    // at the rectangle's bottom edge.
    EXPECT_EQ(Compare("GUITexture_NineSlice", Read(target),
                      [&](int x, int row, unsigned char* e) {
                          const int y = kSize - 1 - row;
                          if (x < 8 || x >= 56 || y < 8 || y >= 48)
                          {
                              Fill(e, 51, 102, 153, 255);
                              return;
                          }
                          const int column = x < 12 ? 0 : x >= 52 ? 2 : 1;
                          // The rectangle spans rows 8 to 47, and its lowest four rows show
                          // texture region 0. Pixel x = 54 in read row 17 is GUI row 46, so band 0
                          // and column 2 give entry 2, blue.
                          const int band = y >= 44 ? 0 : y < 12 ? 2 : 1;
                          const unsigned char* c = kColors[band * 3 + column];
                          Fill(e, c[0], c[1], c[2], 255);
                      }),
              0);
}

TEST_F(GUITextureOnMesa, RoundedRectValuesAreClampedAndPassesChecked)
{
    Texture2D* white = NewTexture(4, 4, [](int, int, unsigned char* t) { Fill(t, 255, 255, 255, 255); });
    Material* rounded = GetGUIRoundedRectMaterial();
    ASSERT_NE(rounded, nullptr);
    // Radii above half the shorter side (20) are clamped, negative ones go
    // to 0; border widths keep clear of the matching radius.
    DrawGUITexture(Rectf(8, 8, 48, 40), white, Rectf(0, 0, 1, 1), GUITextureBorders(), ColorRGBA32(255, 255, 255, 255),
                   Vector4f(2, 50, 0, 1), Vector4f(100, 5, -3, 20), rounded, 0);
    // The limit is min(48, 40) / 2 = 20: 100 comes down to it, 20 and 5 stay, and -3 becomes 0.
    const Vector4f radii = PropertyVector(*rounded, "_CornerRadiuses");
    EXPECT_EQ(radii.x, 20.0f);
    EXPECT_EQ(radii.y, 5.0f);
    EXPECT_EQ(radii.z, 0.0f);
    EXPECT_EQ(radii.w, 20.0f);
    const Vector4f widths = PropertyVector(*rounded, "_BorderWidths");
    EXPECT_EQ(widths.x, 2.0f);
    EXPECT_EQ(widths.y, 35.0f) << "height 40 less radius 5";
    EXPECT_EQ(widths.z, 0.0f);
    EXPECT_EQ(widths.w, 1.0f);
    const Vector4f rect = PropertyVector(*rounded, "_Rect");
    EXPECT_EQ(rect.z, 48.0f);
    EXPECT_EQ(rect.w, 40.0f);

    // No border widths fill the rectangle.
    DrawGUITexture(Rectf(8, 8, 48, 40), white, ColorRGBA32(255, 255, 255, 255), rounded, 0);
    const Vector4f filled = PropertyVector(*rounded, "_BorderWidths");
    EXPECT_EQ(filled.x, 48.0f);
    EXPECT_EQ(filled.y, 40.0f);
    EXPECT_EQ(filled.z, 48.0f);
    EXPECT_EQ(filled.w, 40.0f);

    GfxLogCapture log;
    Material* plain = NewMaterial("Hidden/Internal-GUITexture");
    plain->SetName("Plain");
    const uint64_t before = DrawCalls();
    DrawGUITexture(Rectf(8, 8, 48, 40), white, ColorRGBA32(255, 255, 255, 255), plain, 1);
    DrawGUITexture(Rectf(8, 8, 48, 40), nullptr, ColorRGBA32(255, 255, 255, 255), plain, 0);
    EXPECT_EQ(DrawCalls(), before);
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Invalid pass number (1) for Graphics.DrawTexture. Material=Plain, npasses=1",
                                                      "DrawGUITexture: texture is null"}));
    // The refused draws added nothing, so before still serves as the base for this count.
    DrawGUITexture(Rectf(8, 8, 48, 40), white, ColorRGBA32(255, 255, 255, 255), plain, -1);
    EXPECT_EQ(DrawCalls() - before, 1u) << "pass -1 draws the one pass";
}
}
