/*
 * Defines the constants that the header declares extern, so each text is spelled in one place. The
 * UTF-16 entries are language keys and a bar tag, which the cards compare by content and not by
 * pointer. Both error texts end in a space so that a value can follow.
 */
#include "game/ui/charts/ChartTexts.h"

namespace Game::ChartTexts
{
    const char16_t* const kPositionCaptionKey = u"chart_position_caption";
    const char16_t* const kTotalCaptionKey = u"chart_total_caption";
    const char16_t* const kPlatformStatusKey = u"chart_platform_status";
    const char16_t* const kActionAKey = u"chart_action_a";
    const char16_t* const kActionBKey = u"chart_action_b";
    const char16_t* const kNoFreeStaffHintKey = u"chart_hint_no_free_staff";
    const char16_t* const kNoFreeStaffHintSoloKey = u"chart_hint_no_free_staff_solo";
    const char16_t* const kSpecialBarTag = u"running_cost";
    const char* const kUnknownEntryError = "SalesChartBoard: the id is neither a released game nor a platform of the company, so no card is made: ";
    const char* const kMissingSecondValueError = "PlatformChartController: the record has fewer second values than weeks; the chart stops at week ";
    const char* const kBoardTweenTag = "sales_chart_board";
    const char* const kPlatformTweenTag = "platform_charts";
}
