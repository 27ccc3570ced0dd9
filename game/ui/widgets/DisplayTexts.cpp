/*
 * Defines the texts that the header declares extern, so that the widgets share one definition and
 * a changed wording recompiles only this source. The include matters for linking too: a const
 * pointer at namespace scope has internal linkage unless an extern declaration comes first.
 * Characters and pointers are both const, and as the pointers lead to literals they are ready
 * before dynamic initialisation and must not be freed.
 */
#include "game/ui/widgets/DisplayTexts.h"

namespace Game::DisplayTexts
{
    const char16_t* const kFocusEffectKey = u"focus_effect_caption";
    const char16_t* const kUncertainFitSuffix = u" ?";
    // The pieces carry their own spaces so that a number fits between them: with 2 and 3 the line
    // reads "found 2 where 3 are expected".
    const char* const kFocusCountErrorStart = "FocusSliderGroup: found ";
    const char* const kFocusCountErrorMiddle = " where ";
    const char* const kFocusCountErrorEnd = " are expected; the group works with what it has.";
    const char* const kFocusShortValuesWarning = "FocusSliderGroup: the stage keeps fewer than three focus values; the missing sliders start at a third.";
    const char* const kFocusValuesWarning = "FocusSliderGroup: SetValues takes three percentages; the sliders are left as they are.";
    const char16_t* const kFocusTestAreas[3] = {u"Gameplay", u"Graphics", u"Sound"};
    const char* const kFocusTestPrefix = "Focus values: ";
    const char* const kFocusTestSeparator = ", ";

    const char16_t* const kReviewerPlaceholder = u"Anonymous";
    const char16_t* const kCommentPlaceholder = u"...";
    const char16_t* const kStarSound = u"review_star";
    const char16_t* const kRollSound = u"review_roll";
    const char* const kStarHalfSuffix = "half";
    const char* const kStarFullSuffix = "full";
    const char* const kStarCountError = "ReviewCard: the card holds ";
    const char* const kStarCountErrorEnd = " stars; expected ";

    const char16_t* const kNotificationOpenSound = u"notification_open";
    const char16_t* const kTypeIconPrefix = u"notification_type_";
    const char* const kMissingCategoryTagError = "NotificationIcon: the icon has no tag for the notification category ";
    const char* const kNoSlotError = "NotificationIcon: there is no slot to fly to for the notification ";
    const char* const kNoClickListenerWarning = "NotificationIcon: nobody listens to the icon's click.";

    // The length is part of the type the header declares, so a new key changes both places.
    // Indices run from 0 (bonus) to 6 (fans).
    const char16_t* const kDetailRowKeys[7] = {u"detail_row_bonus",   u"detail_row_cost",  u"detail_row_revenue", u"detail_row_profit",
                                               u"detail_row_released", u"detail_row_units", u"detail_row_fans"};
    const char16_t* const kNotReleasedKey = u"detail_not_released";
    const char16_t* const kReleaseDateKey = u"detail_release_date";
    const char16_t* const kLossCaptionKey = u"detail_row_loss";
    const char16_t* const kNoCountKey = u"detail_no_fans";
    const char16_t* const kPlatformSeparator = u", ";
    const char16_t* const kNoSalesPlaceholder = u"-";
    const char* const kUnknownAudienceWarning = "ReleasedGameDetailView: no colour for the audience ";
    const char16_t* const kContributedPlaceholder = u"~";
    const char16_t* const kNoScorePlaceholder = u"-";
    // Pads with a zero and rounds: 5 gives .05 and 49.6 gives .50. The value has to stay below
    // 99.5, where it would round to 100 and print three digits.
    const char* const kFractionFormat = ".%02.0f";
    const char* const kNoRowTemplateError = "ReleasedGameDetailView: the rows hold no active row to copy; the figures are not shown.";
}
