#include "game/ui/widgets/DisplayTexts.h"

namespace Game::DisplayTexts
{
    const char16_t* const kFocusEffectKey = u"focus_effect_caption";
    const char16_t* const kUncertainFitSuffix = u" ?";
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
}
