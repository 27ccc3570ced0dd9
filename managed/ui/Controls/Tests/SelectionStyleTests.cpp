/*
 * Pins down how the style structs that a selectable control carries behave as plain values: their
 * defaults, their equality operators and their boxed Equals. The first test needs no engine state,
 * while the others run on the shared fixture because they box values or create UI objects. Most
 * tests change a copy of a default block or navigation and compare it with the untouched one. The
 * last test sends a block through a live control and reads the resulting tint from its renderer.
 */
#include <cmath>
#include <cstdint>

#include <gtest/gtest.h>

#include "managed/engine/Math/BoxedValue.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"

namespace SelectionStyleTestsFile
{
    using namespace ControlsTest;
    using VE::Color;
    using VUI::ColorBlock;
    using VUI::Navigation;

    TEST(SelectionStyles, TheDefaultColourBlockHoldsTheByteColoursOver255)
    {
        const ColorBlock block = ColorBlock::get_defaultColorBlock();
        EXPECT_EQ(block.get_normalColor(), Color(1.0f, 1.0f, 1.0f, 1.0f));
        // The channels are bytes divided by 255 in float arithmetic, for example 245 / 255 =
        // 0.9607843. The three checks below tie these quotients to written decimals before the
        // block is compared with them.
        const float c245 = 245.0f / 255.0f, c200 = 200.0f / 255.0f, c128 = 128.0f / 255.0f;
        EXPECT_NEAR(c245, 0.960784314f, 1e-7f);
        EXPECT_NEAR(c200, 0.784313725f, 1e-7f);
        EXPECT_NEAR(c128, 0.501960784f, 1e-7f);
        for (const auto& [got, want] : {std::pair{block.get_highlightedColor(), Color(c245, c245, c245, 1.0f)},
                                        std::pair{block.get_pressedColor(), Color(c200, c200, c200, 1.0f)},
                                        std::pair{block.get_disabledColor(), Color(c200, c200, c200, c128)}})
        {
            EXPECT_FLOAT_EQ(got.r, want.r);
            EXPECT_FLOAT_EQ(got.g, want.g);
            EXPECT_FLOAT_EQ(got.b, want.b);
            EXPECT_FLOAT_EQ(got.a, want.a);
        }
        EXPECT_EQ(block.get_colorMultiplier(), 1.0f);
        EXPECT_EQ(block.get_fadeDuration(), 0.1f);
        // A new value each read: changing one changes no later read.
        ColorBlock changed = ColorBlock::get_defaultColorBlock();
        changed.set_fadeDuration(3.0f);
        EXPECT_EQ(ColorBlock::get_defaultColorBlock().get_fadeDuration(), 0.1f);
    }

    using Styles = Fixture;

    // Boxing needs the UI classes registered: a fixture test.
    TEST_F(Styles, ColourBlocksCompareColoursApproximatelyAndTimesExactly)
    {
        const ColorBlock base = ColorBlock::get_defaultColorBlock();
        struct Case
        {
            const char* what;
            // A plain function pointer is enough because the lambdas in the table capture nothing.
            void (*change)(ColorBlock&);
            bool equal;
        };
        // Scaling the pressed colour by 1.000001 moves a channel of 0.784 by about 8e-7, which is
        // several float steps, yet the blocks must stay equal. The fade and multiplier rows move
        // their value by a single float step and must already break equality, so a shared
        // tolerance for both kinds of field would fail here.
        const Case cases[] = {
            {"colour below the tolerance", [](ColorBlock& b) { b.set_pressedColor(b.get_pressedColor() * 1.000001f); }, true},
            {"colour above the tolerance", [](ColorBlock& b) { b.set_pressedColor(Color(0.5f, 0.5f, 0.5f, 1.0f)); }, false},
            {"fade by a float step", [](ColorBlock& b) { b.set_fadeDuration(std::nextafter(0.1f, 1.0f)); }, false},
            {"multiplier", [](ColorBlock& b) { b.set_colorMultiplier(1.0000001f); }, false},
            {"nothing", [](ColorBlock&) {}, true},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            ColorBlock other = base;
            c.change(other);
            EXPECT_EQ(base == other, c.equal);
            EXPECT_EQ(base != other, !c.equal);
            EXPECT_EQ(base.Equals(mrt::BoxValue(other)), c.equal);
        }
    }

    // Null, a box of another type and a string must give false instead of raising an error; a box
    // of a separately obtained equal block gives true.
    TEST_F(Styles, BoxedComparisonsNeedABoxedColourBlock)
    {
        const ColorBlock block = ColorBlock::get_defaultColorBlock();
        EXPECT_FALSE(block.Equals(mrt::Ref<mrt::Object>()));
        EXPECT_FALSE(block.Equals(mrt::BoxValue(block.get_normalColor())));
        EXPECT_FALSE(block.Equals(mrt::Ref<mrt::Object>(mrt::Str("ColorBlock"))));
        EXPECT_TRUE(block.Equals(mrt::BoxValue(ColorBlock::get_defaultColorBlock())));
    }

    TEST_F(Styles, NavigationComparesModesAndTargetsByEngineObjectEquality)
    {
        const mrt::Ref<VUI::Selectable> target = AddSelectable(NewUiObject("Target"));
        Navigation a = Navigation::get_defaultNavigation();
        EXPECT_EQ(a.get_mode(), Navigation::Mode::Automatic);
        EXPECT_FALSE(a.get_selectOnUp() || a.get_selectOnDown() || a.get_selectOnLeft() || a.get_selectOnRight());
        Navigation b = a;
        b.set_selectOnLeft(target);
        EXPECT_FALSE(a == b);
        // From here b still holds a reference to the destroyed object while a holds none, so
        // comparing raw references would report a difference.
        DestroyNow(target);
        // A destroyed target equals no target.
        EXPECT_TRUE(a == b);
        b.set_mode(Navigation::Mode::Explicit);
        EXPECT_FALSE(a == b);
    }

    TEST_F(Styles, TheColourMultiplierIsUsedAsStored)
    {
        const mrt::Ref<VUI::Selectable> s = AddSelectable(NewUiObject("Tinted"));
        ColorBlock block = ColorBlock::get_defaultColorBlock();
        block.set_colorMultiplier(7.0f);
        block.set_normalColor(Color(0.1f, 0.2f, 0.3f, 0.1f));
        // With a fade of zero the tint can be read straight after set_colors, without ticking a
        // frame.
        block.set_fadeDuration(0.0f);
        s->set_colors(block);
        EXPECT_EQ(s->get_colors().get_colorMultiplier(), 7.0f);
        const Color shown = RendererColor(s);
        // The products pass 1 without being clamped: green is 0.2 * 7 = 1.4 and blue 0.3 * 7 =
        // 2.1. Alpha is multiplied as well, giving 0.7.
        EXPECT_FLOAT_EQ(shown.r, 0.1f * 7.0f);
        EXPECT_FLOAT_EQ(shown.g, 0.2f * 7.0f);
        EXPECT_FLOAT_EQ(shown.b, 0.3f * 7.0f);
        EXPECT_FLOAT_EQ(shown.a, 0.1f * 7.0f);
    }
}
