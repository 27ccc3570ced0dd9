/*
 * Checks how a CashLogRow shows one entry and how it animates in. Fill writes the amount and
 * label, SetSlide moves and fades the content, and SetGrowth sets the height the row asks of its
 * layout. The fixture picks round sizes and plain colours, so the expected values can be worked
 * out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/ui/widgets/CashLogRow.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Layout/LayoutElement.h"

namespace CashLogRowTestsFile
{
    using namespace WidgetTest;
    using Game::CashLogRow;

    class CashLogRowTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
            const mrt::Ref<VE::GameObject> go = UiObject("Row");
            row = go->AddComponent<CashLogRow>();
            row->layoutSize = go->AddComponent<VUI::LayoutElement>();
            row->canvasGroup = go->AddComponent<VE::CanvasGroup>();
            const mrt::Ref<VE::GameObject> slide = UiObject("Slide", go);
            row->slideRect = mrt::Cast<VE::RectTransform>(slide->get_transform());
            // The width of 200 times the slide factor of 0.5 gives the slide distance of 100 that
            // the slide test expects.
            row->slideRect->set_sizeDelta(VE::Vector2(200, 30));
            row->amountText = UiObject("Amount", slide)->AddComponent<MTX_CanvasText>();
            row->labelText = UiObject("Label", slide)->AddComponent<MTX_CanvasText>();
            row->fullHeight = 40;
            row->slideFactor = 0.5f;
            row->positiveColour = VE::Color(0, 1, 0, 1);
            row->negativeColour = VE::Color(1, 0, 0, 1);
        }
        // Makes an entry with just the two values that the tests look at in the row.
        mrt::Ref<Game::CashLogEntry> Entry(double amount, const char* label)
        {
            const mrt::Ref<Game::CashLogEntry> e = mrt::New<Game::CashLogEntry>();
            e->amount = amount;
            e->label = mrt::Str(label);
            return e;
        }
        mrt::Ref<CashLogRow> row;
    };

    TEST_F(CashLogRowTest, TheAmountIsColouredBySignAndShownFloored)
    {
        struct Case
        {
            double amount;
            bool negative;
        };
        // Zero counts as positive. The case of -0.5 shows that a loss smaller than one unit still
        // takes the negative colour.
        for (const Case c : {Case{0.0, false}, Case{1234.9, false}, Case{-0.5, true}, Case{-2500.0, true}})
        {
            SCOPED_TRACE(c.amount);
            row->Fill(Entry(c.amount, "Rent"));
            EXPECT_EQ(row->amountText->get_Color(), c.negative ? row->negativeColour : row->positiveColour);
            // Rounds down, not towards zero: 1234.9 is shown as 1234 would be. The expected text
            // comes from the same formatter, so the test does not depend on its notation.
            EXPECT_EQ(mrt::ToUtf8(row->amountText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(std::floor(c.amount))));
            EXPECT_EQ(mrt::ToUtf8(row->labelText->get_Text()), "Rent");
        }
        // -0.5 is written as -1, not as nothing.
        row->Fill(Entry(-0.5, "Fee"));
        EXPECT_EQ(mrt::ToUtf8(row->amountText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(-1)));
    }

    TEST_F(CashLogRowTest, TheSlideMovesFromOneSlideDistanceRightToItsPlaceWhileFadingIn)
    {
        // The offset is 100 * (1 - x): 100 at the start, 50 halfway and 0 at the end. The alpha is
        // checked at both ends and runs the other way.
        row->SetSlide(0);
        EXPECT_FLOAT_EQ(row->slideRect->get_anchoredPosition().x, 100.0f);
        EXPECT_FLOAT_EQ(row->canvasGroup->get_alpha(), 0.0f);
        row->SetSlide(0.5f);
        EXPECT_FLOAT_EQ(row->slideRect->get_anchoredPosition().x, 50.0f);
        row->SetSlide(1);
        EXPECT_FLOAT_EQ(row->slideRect->get_anchoredPosition().x, 0.0f);
        EXPECT_FLOAT_EQ(row->slideRect->get_anchoredPosition().y, 0.0f);
        EXPECT_FLOAT_EQ(row->canvasGroup->get_alpha(), 1.0f);
    }

    TEST_F(CashLogRowTest, TheGrowthIsClampedToTheFullHeight)
    {
        // A growth of 1.5 counts as 1 and gives 40, -1 counts as 0 and gives 0, and 0.25 gives a
        // quarter of 40, which is 10.
        for (const auto& [x, height] : {std::pair{1.5f, 40.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.25f, 10.0f}})
        {
            row->SetGrowth(x);
            EXPECT_EQ(row->layoutSize->get_preferredHeight(), height) << x;
        }
    }
}
