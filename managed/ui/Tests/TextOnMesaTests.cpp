#include <gtest/gtest.h>

#include "Modules/TextRendering/Font.h"
#include "Platform/SystemFonts/SystemFonts.h"
#include "managed/ui/Tests/UiOnMesa.h"
#include "managed/ui/Text/FontUpdateTracker.h"
#include "managed/ui/Text/Text.h"

// The reference of the text picture is managed/ui/Tests/data/ui-text.png.
// After a change to how text is drawn, run
//   VZ_REGENERATE_UI_TEXT=1 LIBGL_ALWAYS_SOFTWARE=1 build/managed_ui_Tests --gtest_filter='TextOnMesa.*'
// to write it again from the frame, and look at the new image before
// committing it.

namespace TextOnMesaTestsFile
{
    using namespace UiTest;

    class TextOnMesa : public UiOnMesa
    {
    protected:
        void SetUp() override
        {
            UiOnMesa::SetUp();
            if (IsSkipped() || HasFatalFailure())
                return;
            VUI::FontUpdateTracker::ResetForTests();
            previousSource = SetSystemFontSource(&noSystemFonts);
            fontsSet = true;
        }
        void TearDown() override
        {
            if (fontsSet)
                SetSystemFontSource(previousSource == &noSystemFonts ? nullptr : previousSource);
            VUI::FontUpdateTracker::ResetForTests();
            UiOnMesa::TearDown();
        }

        mrt::Ref<VE::Font> BuiltinFont()
        {
            ::Object* font = BuiltinFontObject();
            EXPECT_TRUE(font != nullptr && font->Is<TextRendering::Font>());
            return font != nullptr ? mrt::As<VE::Font>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(font))) : nullptr;
        }

        FakeSystemFontSource noSystemFonts;
        ISystemFontSource* previousSource = nullptr;
        bool fontsSet = false;
    };

    // "UI" in the default font at size 20, white on black, matches its
    // reference within 1 per channel and lights nothing outside its rectangle.
    TEST_F(TextOnMesa, DefaultFontTextMatchesItsReference)
    {
        RenderTexture* target = NewFrameTarget(128, 32);
        mrt::Ref<VE::Canvas> canvas = NewCanvas("Canvas");
        constexpr int kLeft = 4, kBottom = 4, kWidth = 120, kHeight = 24;
        mrt::Ref<VUI::Text> text = NewGraphic<VUI::Text>("Text", canvas->get_transform(), kWidth, kHeight);
        mrt::Cast<VE::RectTransform>(text->get_transform())->set_anchoredPosition(VE::Vector2(kLeft, kBottom));
        text->set_font(BuiltinFont());
        text->set_fontSize(20);
        text->set_color(VE::Color(1, 1, 1, 1));
        text->set_text(mrt::Str("UI"));

        const Picture frame = DrawOverlayFrame(target, ColorRGBAf(0, 0, 0, 1));
        EXPECT_LE(CheckFrameAgainst(std::string(VZ_TEST_DATA_DIR) + "/ui-text.png", "VZ_REGENERATE_UI_TEXT", "ui-text", frame, 1), 1);
        int lit = 0, litOutside = 0;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x)
                if (frame.At(x, y)[0] > 0 || frame.At(x, y)[1] > 0 || frame.At(x, y)[2] > 0)
                {
                    ++lit;
                    if (x < kLeft || x >= kLeft + kWidth || y < kBottom || y >= kBottom + kHeight)
                        ++litOutside;
                }
        EXPECT_GT(lit, 0) << "the text is drawn";
        EXPECT_EQ(litOutside, 0);
    }
}
