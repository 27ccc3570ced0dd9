/*
 * Checks the blur component on two levels: its arithmetic as plain function calls, and its drawing
 * on Mesa through a render-to-texture fixture. The arithmetic tests feed numbers to the size,
 * iteration, offset and crop functions and compare them with values worked out by hand. The
 * drawing tests fill a source target, activate the component, call RenderImage themselves and read
 * back the blurred texture, which is reached through a static accessor and so outlives no
 * deactivation. The strictest of them repeats the passes on a small CPU image, taking sizes and
 * offsets from the component's own functions, and compares the two texel by texel.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "game/plugin-helpers/BlurBehind.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "game/plugin-helpers/SceneComponents.h"
#include "managed/engine/Graphics/Graphics.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/ui/Tests/UiOnMesa.h"

namespace BlurBehindTestsFile
{
    using namespace UiTest;
    using Game::PluginHelpers::BlurBehind;
    using Game::PluginHelpers::WhiteSpriteProvider;
    namespace Names = Game::PluginHelpers::BlurBehindNames;
    using Math = BlurBehind::Math;
    using BlitTestSupport::Pixels;

    // The game's test programs register its classes, these among them.
    using BlurBehindArithmetic = UiTestWorld;

    // EXPECT_FLOAT_EQ allows a few units in the last place, which absorbs the rounding of results
    // such as 0.9 that no float holds exactly.
    void ExpectRect(const VE::Rect& r, float x, float y, float w, float h)
    {
        EXPECT_FLOAT_EQ(r.get_x(), x);
        EXPECT_FLOAT_EQ(r.get_y(), y);
        EXPECT_FLOAT_EQ(r.get_width(), w);
        EXPECT_FLOAT_EQ(r.get_height(), h);
    }

    // UpdateIterations writes its results into the fields it reads, so each row lists the fields
    // before the call and the iterations and downsample wanted after it.
    TEST_F(BlurBehindArithmetic, IterationsAndDownsampleFollowQualityAndRadius)
    {
        const float inf = std::numeric_limits<float>::infinity();
        struct Case
        {
            int quality;
            bool percent;
            float radius, downsample;
            int iterations;
            int size;
            int wantIterations;
            float wantDownsample;
        };
        // Without percent mode, qualities 0 and 1 derive the downsample as the radius over 3 to
        // the power of the iterations: 100 / 3^2 = 11.1 and 5 / 3^1 = 1.67. The 7 and 9 in the
        // radius 0 rows show that earlier values are overwritten. In percent mode the size is
        // divided by that quotient, so radius 0 gives 500 / 0, which is infinity. Quality 2 keeps
        // the given values, apart from the clamping.
        const Case cases[] = {
            {0, false, 100, 1, 0, 500, 2, 100.0f / 9.0f},
            {1, false, 5, 1, 0, 500, 1, 5.0f / 3.0f},
            {1, false, 2, 1, 0, 500, 1, 1.0f},  // 2 / 3 raised to 1
            {0, false, 0, 7, 9, 500, 0, 1.0f},
            {0, true, 0, 7, 9, 500, 0, inf},
            // 10% of 720 = 72 over 36: two iterations, 720 / (72 / 9).
            {0, true, 10, 1, 0, 720, 2, 90.0f},
            {2, false, 100, 3, 4, 500, 4, 3.0f},
            // Clamped first: radius 0, downsample 1, iterations 0.
            {2, false, -5, 0.5f, -2, 500, 0, 1.0f},
        };
        for (const Case& c : cases)
        {
            // A new component for each row, so that nothing written by the previous call can reach
            // the next one. It is made without a game object, which this arithmetic doesn't need.
            mrt::Ref<BlurBehind> made = mrt::New<BlurBehind>();
            BlurBehind& blur = *made;
            blur.quality = c.quality;
            blur.radiusInPercent = c.percent;
            blur.radius = c.radius;
            blur.downsample = c.downsample;
            blur.iterations = c.iterations;
            blur.UpdateIterations(c.size);
            EXPECT_EQ(blur.iterations, c.wantIterations) << c.quality << " " << c.radius;
            EXPECT_FLOAT_EQ(blur.downsample, c.wantDownsample) << c.quality << " " << c.radius;
            // Matters for the row with radius -5: the clamped radius has to be stored in the
            // field, not just used inside the calculation.
            EXPECT_GE(blur.radius, 0.0f);
        }
    }

    // The first two arguments are the source's size and the last two the cropped size, which is
    // the one that gets divided.
    TEST_F(BlurBehindArithmetic, BlurSizesStayWithinOnePixelAndTheCroppedSize)
    {
        mrt::Ref<BlurBehind> made = mrt::New<BlurBehind>();
        BlurBehind& blur = *made;
        blur.downsample = 4;
        BlurBehind::Size s = blur.ComputeBlurSize(160, 90, 160, 90);
        EXPECT_EQ(s.width, 40);
        EXPECT_EQ(s.height, 22) << "22.5 to the even neighbour";
        // 160 / 1000 and 90 / 1000 would both round to 0, and a texture needs at least one pixel a
        // side.
        blur.downsample = 1000;
        s = blur.ComputeBlurSize(160, 90, 160, 90);
        EXPECT_EQ(s.width, 1);
        EXPECT_EQ(s.height, 1);
        // Percent mode: the source's larger side shrunk to the downsample.
        blur.radiusInPercent = true;
        // In percent mode the downsample is a length in pixels, not a divisor: 160 / 80 = 2, and
        // the cropped 100 x 50 is divided by that 2.
        blur.downsample = 80;
        s = blur.ComputeBlurSize(160, 90, 100, 50);
        EXPECT_EQ(s.width, 50);
        EXPECT_EQ(s.height, 25);
        // 160 / 400 = 0.4 would enlarge the crop to 250 x 125, so the cropped size acts as the
        // upper limit.
        blur.downsample = 400;
        s = blur.ComputeBlurSize(160, 90, 100, 50);
        EXPECT_EQ(s.width, 100) << "never above the cropped size";
        EXPECT_EQ(s.height, 50);
    }

    // The result is how often the larger side must be halved to reach the target's larger side:
    // 256 / 16 = 16 = 2^4 gives 4. The CPU comparison further down uses the same count to choose
    // its shrinking passes.
    TEST_F(BlurBehindArithmetic, HalvingsCountDownToTheTargetsSide)
    {
        EXPECT_EQ(Math::Halvings(64, 64, 32, 32), 1) << "half: one halving, a plain copy";
        EXPECT_EQ(Math::Halvings(256, 144, 16, 9), 4) << "256 -> 64 -> 16: two shrinking passes";
        EXPECT_EQ(Math::Halvings(90, 160, 45, 80), 1) << "the taller side counts";
        EXPECT_EQ(Math::Halvings(64, 64, 64, 64), 0);
    }

    TEST_F(BlurBehindArithmetic, IterationOffsetsFollowTheirAngleAndAspect)
    {
        // Three iterations, radius 30 in pixels of a 160-wide capture on a
        // 160 x 90 texture.
        for (int i = 0; i < 3; ++i)
        {
            // The offsets are in texture coordinates, so pixels have to be divided by the
            // capture's width, and the vertical parts also need the texture's aspect.
            const Math::Offsets d = Math::IterationOffsets(i, 3, 30.0f, false, false, 160, 160, 160, 90);
            // The length triples with each iteration. Here it comes to 30 / (27 * 160) = 0.00694,
            // then 0.0208, then 0.0625, which on 160 pixels is about 1.1, 3.3 and 10 pixels.
            const float r = static_cast<float>(std::pow(3.0, i) * (30.0 / 300.0) / 9.0 * (100.0 / 160.0));
            // The iterations share an eighth of a turn: with three of them the angles are 0, 15
            // and 30 degrees, so that successive passes don't sample along the same lines.
            const float a = static_cast<float>(i) * 0.7853982f / 3.0f;
            const float dx = std::sin(a) * r, dy = std::cos(a) * r;
            // One unit of v spans only 90 pixels against 160 for u, so vertical offsets grow by 16
            // / 9 to cover the same distance in pixels.
            const float sy = 160.0f / 90.0f;
            // Each offset vector holds two opposite taps, one in x and y and its negative in z and
            // w.
            EXPECT_FLOAT_EQ(d.first.x, dx);
            EXPECT_FLOAT_EQ(d.first.y, dy * sy);
            EXPECT_FLOAT_EQ(d.first.z, -dx);
            EXPECT_FLOAT_EQ(d.first.w, -(dy * sy));
            // The second vector is the first turned by a quarter: (dx, dy) becomes (dy, -dx), and
            // the aspect is applied after the turn, so it still scales the vertical part.
            EXPECT_FLOAT_EQ(d.second.x, dy);
            EXPECT_FLOAT_EQ(d.second.y, -(dx * sy));
            EXPECT_FLOAT_EQ(d.second.z, -dy);
            EXPECT_FLOAT_EQ(d.second.w, dx * sy);
        }
        // Percent mode with a crop scales by the source's side over the crop's.
        const Math::Offsets whole = Math::IterationOffsets(0, 1, 30.0f, true, false, 100, 200, 64, 64);
        const Math::Offsets cropped = Math::IterationOffsets(0, 1, 30.0f, true, true, 100, 200, 64, 64);
        // For iteration 0 the angle is 0 and its sine makes x zero, so only y can show the factor,
        // here 200 / 100 = 2.
        EXPECT_FLOAT_EQ(cropped.first.y, whole.first.y * 2.0f);
    }

    TEST_F(BlurBehindArithmetic, CropsAndViewportsSnapToWholePixels)
    {
        ExpectRect(Math::CropRect(VE::Rect(0, 0, 1, 1), VE::Rect(0, 0, 0, 0), 160, 90), 0, 0, 1, 1);
        // An inset of 1.4 pixels on a 10-pixel source snaps to 1.
        ExpectRect(Math::CropRect(VE::Rect(0, 0, 1, 1), VE::Rect(1.4f, 0, -1.4f, 0), 10, 10), 0.1f, 0, 0.9f, 1);
        // Beyond the source: clamped.
        ExpectRect(Math::CropRect(VE::Rect(0.5f, 0.5f, 1, 1), VE::Rect(0, 0, 0, 0), 10, 10), 0.5f, 0.5f, 0.5f, 0.5f);

        // On 200 x 100 pixels this viewport starts at 50 and is 100 wide, already whole numbers,
        // so snapping must leave it as it is.
        const VE::Rect viewport = Math::SnapViewport(VE::Rect(0.25f, 0, 0.5f, 1), 200, 100);
        ExpectRect(viewport, 0.25f, 0, 0.5f, 1);
        // The wanted rectangle and the snapped viewport are equal here, which leaves no shift in x
        // and a horizontal scale of 1.
        const VE::Vector4 v = Math::ViewportVector(VE::Rect(0.25f, 0, 0.5f, 1), viewport);
        EXPECT_FLOAT_EQ(v.x, 0);
        EXPECT_FLOAT_EQ(v.z, 1);
        // The second component adds the viewport's y after the division.
        const VE::Vector4 w = Math::ViewportVector(VE::Rect(0, 0.5f, 1, 0.5f), VE::Rect(0, 0.5f, 1, 0.5f));
        EXPECT_FLOAT_EQ(w.y, 0.5f / 0.5f + 0.5f);
    }

    // Reads the global keyword state directly, so the tests see what shaders would see. A state
    // that doesn't exist counts as off.
    bool KeywordOn()
    {
        const GlobalShaderState* state = GlobalShaderState::Get();
        return state != nullptr && state->keywords.IsEnabled(GetShaderKeywordIndex(Names::kKeyword, 1));
    }

    // The blur drawn on Mesa with the built shader.
    class BlurOnMesa : public UiOnMesa
    {
    protected:
        void TearDown() override
        {
            // Deactivating drops the shared blurred texture and turns the global keyword off. Both
            // are static state that would otherwise carry over into the next test, and it has to
            // happen while the base fixture still holds its world.
            if (blur)
                blur->SetActive(false);
            blur = nullptr;
            UiOnMesa::TearDown();
        }
        mrt::Ref<VE::RenderTexture> Managed(RenderTexture* texture)
        {
            return mrt::Cast<VE::RenderTexture>(ScriptingWrapperForObject(texture));
        }
        // A component on a camera's object with the built shader.
        mrt::Ref<BlurBehind> NewBlur()
        {
            mrt::Ref<VE::GameObject> go = NewGameObject("UI Camera");
            // The camera is disabled so that it doesn't render by itself; the tests decide when a
            // capture happens by calling RenderImage.
            go->AddComponent<VE::Camera>()->set_enabled(false);
            mrt::Ref<BlurBehind> b = go->AddComponent<BlurBehind>();
            ::Shader* shader = mapper->FindShader(Names::kShader);
            // An ASSERT can't be used here, since it returns without a value and this function
            // returns a reference.
            EXPECT_NE(shader, nullptr);
            b->shader = mrt::Cast<VE::Shader>(ScriptingWrapperForObject(shader));
            return b;
        }
        // The blurred texture read back.
        Pixels ReadBlurred()
        {
            ::RenderTexture* native = NativeOf<::RenderTexture>(BlurBehind::BlurredTexture());
            // The size comes from the texture itself, so callers can check the length of the
            // result against the blur size they expect.
            return Read(native, native->GetDataWidth(), native->GetDataHeight());
        }
        // Kept in the fixture and not in the test body, so that TearDown can switch it off even
        // when an ASSERT leaves the test early.
        mrt::Ref<BlurBehind> blur;
    };

    // A mean of equal texels is that same texel whatever the taps and passes, so this capture can
    // be compared exactly, without a tolerance.
    TEST_F(BlurOnMesa, AFlatCaptureBlursToTheSameColourAndTheFramePassesThrough)
    {
        RenderTexture* source = NewTarget(64, 64);
        RenderTexture* destination = NewTarget(64, 64);
        ClearTarget(source, ColorRGBAf(0.2f, 0.6f, 1.0f, 1.0f));
        const Pixels frame = Read(source, 64, 64);
        blur = NewBlur();
        blur->radius = 20;
        blur->SetActive(true);
        ASSERT_TRUE(blur->get_enabled());
        blur->RenderImage(Managed(source), Managed(destination));
        // RenderImage disables the component once it has captured, so every further capture has to
        // begin with SetActive(true).
        EXPECT_FALSE(blur->get_enabled()) << "one capture, then off";
        ASSERT_TRUE(BlurBehind::BlurredTexture());
        EXPECT_EQ(blur->iterations, 1);
        const Pixels blurred = ReadBlurred();
        for (size_t i = 0; i < blurred.size(); i += 4)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(blurred[i + c], frame[c]) << "texel " << i / 4;
        EXPECT_EQ(Read(destination, 64, 64), frame) << "the camera's own output is the frame";
        EXPECT_TRUE(KeywordOn());

        // The same size and format again: the texture is reused.
        ::RenderTexture* first = NativeOf<::RenderTexture>(BlurBehind::BlurredTexture());
        // Reactivating a component that still holds a texture must not allocate another; the
        // native pointers are compared because that shows the identity of the texture itself.
        blur->SetActive(true);
        blur->RenderImage(Managed(source), Managed(destination));
        EXPECT_EQ(NativeOf<::RenderTexture>(BlurBehind::BlurredTexture()), first);

        blur->SetActive(false);
        EXPECT_FALSE(BlurBehind::BlurredTexture());
        EXPECT_FALSE(KeywordOn());
    }

    TEST_F(BlurOnMesa, RadiusZeroHoldsTheShrunkCaptureAndAnEdgeRisesAcrossTheBlur)
    {
        // Left half black, right half white.
        RenderTexture* source = NewTarget(64, 64);
        RenderTexture* destination = NewTarget(64, 64);
        mrt::Ref<VE::Texture2D> edge = NewManagedTexture(64, 64, [](int x, int, unsigned char* t) {
            const unsigned char v = x < 32 ? 0 : 255;
            t[0] = t[1] = t[2] = v;
            t[3] = 255;
        });
        VE::Graphics::Blit(edge, Managed(source));
        blur = NewBlur();
        // Quality 2 leaves downsample and iterations as they are set here; the other qualities
        // would derive them from the radius.
        blur->quality = 2;
        blur->downsample = 4;
        blur->radius = 0;
        blur->SetActive(true);
        blur->RenderImage(Managed(source), Managed(destination));
        Pixels shrunk = ReadBlurred();
        ASSERT_EQ(shrunk.size(), size_t(16 * 16 * 4)) << "a quarter in each direction";
        // Shrinking keeps the edge sharp because it lies on a multiple of four: texel 7 averages
        // source columns 28 to 31, all black, and texel 8 averages 32 to 35, all white.
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(shrunk[(5 * 16 + x) * 4], x < 8 ? 0 : 255) << x;

        blur->radius = 30;
        blur->iterations = 1;
        blur->SetActive(true);
        blur->RenderImage(Managed(source), Managed(destination));
        const Pixels blurred = ReadBlurred();
        // Row 5 is as good as any other, since the picture doesn't change vertically. Stepping by
        // 4 reads the red channel.
        const unsigned char* row = &blurred[5 * 16 * 4];
        for (int x = 1; x < 16; ++x)
            EXPECT_GE(row[x * 4], row[(x - 1) * 4]) << "rises across the edge at " << x;
        // The ends must stay within about a quarter of pure black and white, so a blur that smears
        // the whole row to grey fails.
        EXPECT_LT(row[0], 64);
        EXPECT_GT(row[15 * 4], 191);
        EXPECT_GT(row[8 * 4], row[7 * 4] - 1);
        EXPECT_GT(row[7 * 4], 0) << "the blur reaches across the edge";
        EXPECT_LT(row[8 * 4], 255);
    }

    // The blur's passes redone on the CPU: bilinear taps on clamped texture
    // coordinates, each pass stored as 8 bits as the render textures hold it.
    struct CpuImage
    {
        int width = 0;
        int height = 0;
        std::vector<float> rgba;  // 0..255, rows bottom-up
        // Coordinates outside the image repeat its border texel, as clamped texture addressing
        // does.
        float At(int x, int y, int c) const
        {
            x = std::clamp(x, 0, width - 1);
            y = std::clamp(y, 0, height - 1);
            return rgba[(size_t(y) * width + x) * 4 + c];
        }
        float Bilinear(float u, float v, int c) const
        {
            // Texel centres lie at half coordinates, hence the 0.5. With a width of 64, u = 31 /
            // 64 gives 30.5, an even mix of columns 30 and 31.
            const float px = u * width - 0.5f, py = v * height - 0.5f;
            // Taps can fall left of the first centre, so this needs floor: at u = 0 the position
            // is -0.5 and the cell -1, where a plain cast would give 0 and a negative weight.
            const int x0 = int(std::floor(px)), y0 = int(std::floor(py));
            const float fx = px - x0, fy = py - y0;
            const float bottom = At(x0, y0, c) * (1 - fx) + At(x0 + 1, y0, c) * fx;
            const float top = At(x0, y0 + 1, c) * (1 - fx) + At(x0 + 1, y0 + 1, c) * fx;
            return bottom * (1 - fy) + top * fy;
        }
    };

    // The mean of the taps (offsets in texture coordinates) at each target
    // texel's centre.
    CpuImage CpuPass(const CpuImage& from, int width, int height, const std::vector<VE::Vector2>& taps)
    {
        CpuImage to{width, height, std::vector<float>(size_t(width) * height * 4)};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < 4; ++c)
                {
                    const float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
                    float sum = 0;
                    for (const VE::Vector2& t : taps)
                        sum += from.Bilinear(u + t.x, v + t.y, c);
                    // Rounding after each pass and not just at the end lets rounding errors build
                    // up as they do between 8-bit targets. A mean of 127.5 is stored as 128.
                    to.rgba[(size_t(y) * width + x) * 4 + c] = std::nearbyint(std::clamp(sum / float(taps.size()), 0.0f, 255.0f));
                }
        return to;
    }

    // Four diagonal taps, one source texel from the centre. When the size drops to a quarter, each
    // tap lands on a corner between texels and averages 2 x 2 of them, so together they cover the
    // full 4 x 4 block.
    CpuImage CpuShrink(const CpuImage& from, int width, int height)
    {
        const float tx = 1.0f / from.width, ty = 1.0f / from.height;
        return CpuPass(from, width, height, {{tx, ty}, {-tx, -ty}, {tx, -ty}, {-tx, ty}});
    }

    // Keeps the size and averages four equally weighted taps on one line through the texel, at -1,
    // -1/3, 1/3 and 1 times the offset, which spaces them evenly.
    CpuImage CpuBlur(const CpuImage& from, const VE::Vector4& d)
    {
        return CpuPass(from, from.width, from.height, {{d.x, d.y}, {d.z, d.w}, {d.x / 3, d.y / 3}, {d.z / 3, d.w / 3}});
    }

    TEST_F(BlurOnMesa, AnEdgeBlursAsTheSamePassesDoOnTheCpu)
    {
        constexpr int kSide = 64;
        struct Case
        {
            int quality;
            float radius, downsample;
            int iterations;
            int edge;  // the first white column
        };
        // One shrink and one iteration; then two shrinks (64 -> 16 -> 6)
        // and two iterations, the edge between shrunk texels.
        const Case cases[] = {{2, 30, 4, 1, 32}, {0, 100, 1, 0, 30}};
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "quality " << c.quality << ", radius " << c.radius);
            RenderTexture* source = NewTarget(kSide, kSide);
            source->SetFilterMode(1);
            RenderTexture* destination = NewTarget(kSide, kSide);
            mrt::Ref<VE::Texture2D> edge = NewManagedTexture(kSide, kSide, [&](int x, int, unsigned char* t) {
                const unsigned char v = x < c.edge ? 0 : 255;
                t[0] = t[1] = t[2] = v;
                t[3] = 255;
            });
            VE::Graphics::Blit(edge, Managed(source));
            blur = NewBlur();
            blur->quality = c.quality;
            blur->radius = c.radius;
            blur->downsample = c.downsample;
            blur->iterations = c.iterations;
            blur->SetActive(true);
            blur->RenderImage(Managed(source), Managed(destination));
            const Pixels blurred = ReadBlurred();
            // Computed after the capture, because quality 0 derives the downsample during it: 100
            // / 9 = 11.1, and 64 / 11.1 = 5.76 rounds to 6.
            const BlurBehind::Size size = blur->ComputeBlurSize(kSide, kSide, kSide, kSide);
            ASSERT_EQ(blurred.size(), size_t(size.width) * size.height * 4);

            // Built from the same edge rule rather than read back from the source, so the
            // reference doesn't depend on the device.
            CpuImage cpu{kSide, kSide, {}};
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x)
                    for (int k = 0; k < 4; ++k)
                        cpu.rgba.push_back(k == 3 ? 255.0f : x < c.edge ? 0.0f : 255.0f);
            // Each extra pass quarters the sides, which is two halvings. From 64 to 16 there are
            // just two, so the loop is skipped; from 64 to 6 there are more than three, so one
            // pass makes 16 first.
            for (int halvings = Math::Halvings(kSide, kSide, size.width, size.height); halvings > 2; halvings -= 2)
                cpu = CpuShrink(cpu, cpu.width / 4, cpu.height / 4);
            // The last pass takes whatever ratio is left and lands on the exact blur size, in the
            // second case 16 to 6.
            cpu = CpuShrink(cpu, size.width, size.height);
            for (int i = 0; i < blur->iterations; ++i)
            {
                // Iterations and radius are read back from the component, since the capture may
                // have changed the values set above.
                const Math::Offsets d = Math::IterationOffsets(i, blur->iterations, blur->radius, false, false, kSide, kSide, size.width, size.height);
                // The second direction samples the already rounded result of the first, so the two
                // calls can't be merged into one pass of eight taps.
                cpu = CpuBlur(CpuBlur(cpu, d.first), d.second);
            }

            int worst = 0;
            // One row is enough, as all rows of the picture are equal.
            const int y = size.height / 2;
            for (int x = 0; x < size.width; ++x)
                for (int k = 0; k < 4; ++k)
                {
                    const int got = blurred[(size_t(y) * size.width + x) * 4 + k];
                    const int want = int(cpu.rgba[(size_t(y) * size.width + x) * 4 + k]);
                    worst = std::max(worst, std::abs(got - want));
                    // One step of 255 is allowed for differences between the device's filtering
                    // and the float arithmetic here.
                    EXPECT_NEAR(got, want, 1) << "texel " << x << ", channel " << k;
                }
            // The measured worst difference, for the record (llvmpipe: 1).
            RecordProperty("worst difference, quality " + std::to_string(c.quality), worst);
            // Guards against a comparison that passes because both pictures are flat.
            EXPECT_LT(blurred[size_t(y) * size.width * 4], blurred[(size_t(y) * size.width + size.width - 1) * 4]) << "black to white";
            // The next case replaces the reference, and TearDown reaches just the last component,
            // so this one has to be switched off here.
            blur->SetActive(false);
        }
    }

    // Made on the device, as every texture is.
    TEST_F(BlurOnMesa, TheWhiteSpriteIsSharedUntilDestroyed)
    {
        mrt::Ref<VE::Sprite> first = WhiteSpriteProvider::Get();
        // Tests that the engine object is alive, which a reference that isn't null doesn't prove.
        ASSERT_TRUE(VE::Object::op_Implicit(first));
        EXPECT_EQ(WhiteSpriteProvider::Get().Get(), first.Get());
        const VE::Color pixel = first->get_texture()->GetPixel(0, 0);
        EXPECT_EQ(pixel.r, 1.0f);
        EXPECT_EQ(pixel.g, 1.0f);
        EXPECT_EQ(pixel.b, 1.0f);
        EXPECT_EQ(pixel.a, 1.0f);
        // The provider's cached reference now points to a destroyed sprite, so the next Get has to
        // notice that and create a new one.
        DestroyNow(first);
        mrt::Ref<VE::Sprite> second = WhiteSpriteProvider::Get();
        EXPECT_TRUE(VE::Object::op_Implicit(second));
        EXPECT_NE(second.Get(), first.Get());
    }
}
