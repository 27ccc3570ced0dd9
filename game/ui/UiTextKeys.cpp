// The screens' keys of the language table: the UI controller's notices and
// the analysis of a released game.

#include "game/foundation/core/TextKeys.h"
#include "game/ui/NoticeBuilder.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/widgets/ProgressFillWidget.h"
#include "game/ui/widgets/WidgetTexts.h"

namespace Game
{
    void AddUiTextKeys(TextKeyList& list)
    {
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
        // The count beside a progress fill's done marker.
        list.Add(ProgressFillWidget::kCountKey);

        // The shared widgets.
        list.Add(WidgetTexts::kPricePatternKey, 1);
        list.Add(WidgetTexts::kLevelCaptionKey);
        list.Add(WidgetTexts::kSalaryPatternKey, 1);

        // The start, title, menu and save screens and the status displays.
        AddPanelTextKeys(list);
    }
}
