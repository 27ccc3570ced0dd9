// The screens' keys of the language table: the UI controller's notices and
// the analysis of a released game.

#include "game/foundation/core/TextKeys.h"
#include "game/ui/NoticeBuilder.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/SetupPanelClasses.h"
#include "game/ui/widgets/ProgressFillWidget.h"
#include "game/ui/widgets/WidgetTexts.h"

namespace Game
{
    void AddUiTextKeys(TextKeyList& list)
    {
        AddSetupPanelTextKeys(list);
        AddPageTextKeys(list);
        // The result of a game analysis.
        for (const char16_t* k : {u"analysis_header", u"analysis_nothing_learned", u"analysis_group_divider", u"analysis_note",
                                  u"analysis_names_closing", u"analysis_team", u"analysis_guard_behind", u"analysis_guard_matching",
                                  u"analysis_guard_ahead"})
            list.Add(k);
        for (const char16_t* k : {u"analysis_intro", u"analysis_one_name", u"analysis_several_names", u"analysis_audience_reached",
                                  u"analysis_guard"})
            list.Add(k, 1);
        for (const char16_t* k : {u"analysis_item_fit", u"analysis_audience_missed", u"analysis_release_loss"})
            list.Add(k, 2);
        for (const char16_t* k : {u"analysis_platform_genre", u"analysis_platform_audience", u"analysis_topic_audience"})
            list.Add(k, 3);

        AddCommandMenuTextKeys(list);
        // The yearly show's booking.
        list.Add(u"midyear_booking_title");
        list.Add(u"midyear_booking_confirm");
        // Its result.
        for (const char16_t* k : {u"midyear_result_continue", u"midyear_result_stand", u"midyear_gain_bonus", u"midyear_gain_fans", u"midyear_gain_sales"})
            list.Add(k);
        list.Add(u"midyear_result_main_hall", 1);

        // The research panels' confirm buttons.
        list.Add(u"staff_research_confirm");
        list.Add(u"research_choice_confirm");

        // The closing story of a career.
        for (const char16_t* k : {u"game_end_opening_header", u"game_end_opening_text", u"game_end_word_short", u"game_end_word_long", u"end_event_header",
                                  u"end_event_choice_checkpoint", u"end_event_choice_title"})
            list.Add(k);
        list.Add(u"game_end_company_header");
        list.Add(u"game_end_company_text", 2);
        // The released games' sentence comes after the company's, which has
        // said how long the run lasted: it need not say the run's word ({0}) again.
        list.Add(u"game_end_released_text", 2, false);
        list.Add(u"end_event_text", 3);

        // The final score's lines and its continue button.
        list.AddNumbered(u"final_score_line_", 1, 5, 2);
        list.AddNumbered(u"final_score_line_", 6, 17, 1);
        list.AddNumbered(u"final_score_line_", 18, 18, 2);
        list.AddNumbered(u"final_score_line_", 19, 21, 1);
        list.Add(u"final_score_continue");

        // The UI controller's notices and the staff search.
        list.Add(u"platform_purchase_text", 2);
        list.Add(u"platform_purchase_title");
        list.Add(u"withdraw_question");
        list.Add(u"platform_offer_header");
        list.Add(u"platform_offer_text", 2);
        list.Add(u"founder_notice_header");
        list.Add(u"founder_notice_text", 1);
        list.Add(u"default_player_name");
        list.Add(u"fallback_player_name");
        list.Add(NoticeBuilder::kWithdrawalHeaderKey);
        list.Add(NoticeBuilder::kWithdrawalTextKey, 1);
        list.Add(NoticeBuilder::kDiscontinuedHeaderKey);
        list.Add(NoticeBuilder::kDiscontinuedTextKey, 1);
        list.Add(StaffSearchScreen::kPriceLabelKey);
        // The staff search's booking panel.
        list.Add(u"booking_cost", 1);
        // The development stage panel.
        for (const char16_t* k : {u"stage_title", u"stage_cost", u"stage_cash_label"})
            list.Add(k, 1);
        list.Add(u"stage_confirm");
        list.Add(u"stage_area_share", 2);
        // The engine build.
        list.Add(u"engine_default_name", 1);
        list.Add(u"engine_cost", 1);
        list.Add(u"engine_confirm");
        // The design budget.
        list.Add(u"design_price", 1);
        list.Add(u"design_confirm");
        list.Add(u"design_default_name");
        // The preset picker.
        for (const char16_t* k : {u"preset_start", u"preset_cash_label", u"preset_sponsored_casual", u"preset_sponsored_family",
                                  u"preset_sponsored_blockbuster", u"preset_plan_polish", u"preset_plan_marketing"})
            list.Add(k);
        list.Add(u"preset_sum", 1);
        list.Add(u"preset_locked");
        // The paid boosts.
        list.Add(u"boost_title", 1);
        list.Add(u"boost_offer_detail", 3);
        for (const char16_t* k : {u"boost_buy", u"boost_overtime_label", u"boost_freelancers_label", u"boost_experts_label"})
            list.Add(k);
        for (const char16_t* k : {u"booking_confirm", u"hire_confirm", u"job_confirm", u"search_option_design", u"search_option_technology", u"search_option_talent"})
            list.Add(k);
        list.Add(u"hire_candidate_detail", 2);
        // The offer rows' amounts.
        for (const char16_t* k : {u"offer_row_amount_a", u"offer_row_payment", u"offer_row_amount_b"})
            list.Add(k, 1);
        // The count beside a progress fill's done marker.
        list.Add(ProgressFillWidget::kCountKey);

        // The shared widgets.
        list.Add(WidgetTexts::kPricePatternKey, 1);
        list.Add(WidgetTexts::kLevelCaptionKey);
        list.Add(WidgetTexts::kSalaryPatternKey, 1);


        // Amounts, copies and fans in their short form.
        for (const char16_t* k : {u"boost_offer_detail", u"preset_sum", u"booking_cost", u"creation_cost", u"stage_cost",
                                  u"engine_cost", u"design_price", u"research_order_price", u"offer_row_amount_a", u"offer_row_payment",
                                  u"offer_row_amount_b", u"slots_audience_pattern", u"analysis_audience_missed", u"final_score_line_19",
                                  u"final_score_line_20"})
            list.MarkShortNumbers(k, {0});
        for (const char16_t* k : {u"hire_candidate_detail", u"final_score_line_1", u"final_score_line_2", u"final_score_line_3",
                                  u"final_score_line_18"})
            list.MarkShortNumbers(k, {1});
        // The start, title, menu and save screens and the status displays.
        AddPanelTextKeys(list);
    }
}
