/*
 * Measures a canvas text through the layout system, its own layout callbacks and a direct call,
 * and compares the results with fixed sizes. The fixture supplies the font and a narrow rectangle.
 * One component serves the whole test, so the later checks depend on its string having changed.
 */
#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/CanvasTextTestSupport.h"
#include "managed/ui/Layout/LayoutUtility.h"

namespace TextMeshCanvasMeasureTestsFile
{
    using namespace TextMeshTest;

    class CanvasMeasure : public CanvasTextFixture
    {
    protected:
        void SetUp() override
        {
            CanvasTextFixture::SetUp();
            // Set before AddComponent: the new text takes its font from these settings, which the
            // test asserts first.
            settings->defaultFont = MonoFont();
            const mrt::Ref<VE::RectTransform> rect = NewRect("Label", canvasObject->get_transform(), 400.0f, 200.0f);
            text = rect->get_gameObject()->AddComponent<TM::MTX_CanvasText>();
            rect->set_sizeDelta(VE::Vector2(60.0f, 200.0f));
            text->set_FontSize(32.0f);
        }
        mrt::Ref<TM::MTX_CanvasText> text;
    };

    TEST_F(CanvasMeasure, TheLayoutSystemReadsTheMeasuredSizesOfACanvasText)
    {
        ASSERT_EQ(text->get_FontAsset(), settings->defaultFont);
        text->set_Wrap(true);
        text->set_Text(mrt::Str("aaa bb"));
        const mrt::Ref<VE::RectTransform> rect = text->get_RectTransform();
        // Unlimited: "aaa bb" on one line; at the rectangle's 60: "aaa " and "bb".
        EXPECT_NEAR(VE::UI::LayoutUtility::GetPreferredWidth(rect), 96.01f, 1e-4f);
        // Width ignores the limit, so six characters of 16 give 96; height obeys it, so two lines
        // of 40 give 80.
        EXPECT_NEAR(VE::UI::LayoutUtility::GetPreferredHeight(rect), 80.01f, 1e-4f);
        EXPECT_FALSE(text->isSizePass);

        // The layout callbacks measure again after a change.
        text->set_Text(mrt::Str("aaa"));
        text->CalculateLayoutInputHorizontal();
        text->CalculateLayoutInputVertical();
        EXPECT_NEAR(text->preferredWidthCache, 48.01f, 1e-4f);
        EXPECT_NEAR(text->preferredHeightCache, 40.01f, 1e-4f);
        EXPECT_NEAR(text->MeasurePreferredSize(mrt::Str("aaaa")).x, 64.01f, 1e-4f) << "another string";
        EXPECT_TRUE(text->inputDirty) << "the next regeneration parses the text's own";
    }
}
