/*
 * Starts the player on the widget check data, loads the chart, focus, review and cash log prefabs
 * by path, and checks that the references their scripts hold came back set. The player has to run
 * before the first load, so a failed start ends the test at once. Each loaded script is checked
 * with ASSERT because the lines after it follow the reference; the EXPECT checks let the rest of
 * the test go on.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/ui/charts/GameCard.h"
#include "game/ui/charts/PlatformChart.h"
#include "game/ui/charts/SalesChartBoard.h"
#include "game/ui/widgets/CashLogRow.h"
#include "game/ui/widgets/FocusSliders.h"
#include "game/ui/widgets/ReviewWidgets.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace ChartPrefabsTestsFile
{
    namespace C = PlayerDataBuild::Charts;
    using PlayerDataTest::LoadPrefab;
    using PlayerDataTest::ScriptOn;

    template <class T> mrt::Ref<T> Loaded(const char* path) { return PlayerDataTest::LoadedPrefabScript<T>(path); }

    // A null reference gives an empty text, so a part that did not load shows up as a failed name
    // comparison and the test runs on.
    std::string NameOf(const mrt::Ref<VezozEngine::Object>& object) { return object ? object->get_name()->ToUtf8() : ""; }

    // Each display's prefab loads by its path with the parts its code reaches.
    TEST(ChartPrefabs, EachPrefabReadsBackWithItsParts)
    {
        // Declared before the start and before the references below, so it is destroyed last:
        // locals go in reverse order, also when an ASSERT returns early.
        const StopPlayerAtExit stop;
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        const mrt::Ref<Game::SalesChartBoard> board = Loaded<Game::SalesChartBoard>(C::kSalesBoardPath);
        ASSERT_TRUE(board);
        // Each kind offers its buttons: the withdrawal a service game's and a
        // platform's, the analysis a released game's.
        for (const mrt::Ref<Game::GameCard>& card : {board->kindOneTemplate, board->kindTwoTemplate, board->kindThreeTemplate})
        {
            ASSERT_TRUE(card);
            EXPECT_TRUE(card->panel && card->collapsedReference && card->expandedReference && card->chartParent && card->dragHandle);
            ASSERT_TRUE(card->barPrefab && card->markerPrefab);
        }
        // Kind one sets both buttons, kind two only ActionB and kind three only ActionA. A button
        // a kind does not offer has to be a null reference; a hidden object in its place would
        // fail here.
        EXPECT_EQ(NameOf(board->kindOneTemplate->actionA), "ActionA");
        EXPECT_EQ(NameOf(board->kindOneTemplate->actionB), "ActionB");
        EXPECT_FALSE(board->kindTwoTemplate->actionA);
        EXPECT_EQ(NameOf(board->kindTwoTemplate->actionB), "ActionB");
        EXPECT_EQ(NameOf(board->kindThreeTemplate->actionA), "ActionA");
        EXPECT_FALSE(board->kindThreeTemplate->actionB);
        // The platform card carries its chart.
        EXPECT_TRUE(board->kindThreeTemplate->get_gameObject()->GetComponentInChildren<Game::PlatformChart>(true));
        // The counter-check: without it, a chart put on every card would pass.
        EXPECT_FALSE(board->kindOneTemplate->get_gameObject()->GetComponentInChildren<Game::PlatformChart>(true));

        const mrt::Ref<Game::PlatformChart> chart = Loaded<Game::PlatformChart>(C::kPlatformChartPath);
        ASSERT_TRUE(chart);
        EXPECT_EQ(chart->guideLines->Count(), 2);
        EXPECT_TRUE(chart->gauge && chart->statusText && chart->barTemplate && chart->columnTemplate && chart->columnParent && chart->chartArea);

        const mrt::Ref<Game::FocusSliderGroup> focus = Loaded<Game::FocusSliderGroup>(C::kFocusSlidersPath);
        ASSERT_TRUE(focus);
        // The loop below indexes 0 to 2, so a wrong count has to end the test here.
        ASSERT_EQ(focus->sliders->Count(), 3);
        EXPECT_EQ(focus->bars->Count(), 3);
        for (int32_t i = 0; i < 3; ++i)
        {
            const mrt::Ref<Game::FocusSlider>& slider = (*focus->sliders)[i];
            // The list's order has to follow the objects' numbers: entry 0 is Focus0 and entry 2
            // is Focus2.
            EXPECT_EQ(NameOf(slider->get_gameObject()), "Focus" + std::to_string(i));
            EXPECT_TRUE(slider->slider && slider->nameText && slider->effectText && slider->hintText && slider->hintObject);
        }

        const mrt::Ref<Game::ReviewCard> review = Loaded<Game::ReviewCard>(C::kReviewCardPath);
        ASSERT_TRUE(review);
        ASSERT_EQ(review->stars->Count(), Game::ReviewCard::kStarCount);
        for (const mrt::Ref<Game::StarIcon>& star : *review->stars)
        {
            // Names are compared, not just null checks, so that half and full wired the wrong way
            // round would fail.
            EXPECT_EQ(NameOf(star->half), "Half");
            EXPECT_EQ(NameOf(star->full), "Full");
        }
        EXPECT_TRUE(review->scoreText && review->nameText && review->commentText && review->doneMarker && review->topScore);

        const mrt::Ref<Game::CashLogRow> row = Loaded<Game::CashLogRow>(C::kCashLogRowPath);
        ASSERT_TRUE(row);
        EXPECT_TRUE(row->layoutSize && row->canvasGroup && row->slideRect && row->amountText && row->labelText);
        EXPECT_EQ(row->fullHeight, 40.0f);
    }
}
