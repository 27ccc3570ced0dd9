#pragma once

// The fixed texts of the focus sliders, the review card, the notification
// icon, the booth and the released game's detail view: language keys, log
// lines and the few literals they show.

namespace Game::DisplayTexts
{
    // Focus sliders.
    extern const char16_t* const kFocusEffectKey;
    // After a grade the company does not know for certain.
    extern const char16_t* const kUncertainFitSuffix;
    extern const char* const kFocusCountErrorStart;
    extern const char* const kFocusCountErrorMiddle;
    extern const char* const kFocusCountErrorEnd;
    extern const char* const kFocusShortValuesWarning;
    extern const char* const kFocusValuesWarning;
    extern const char16_t* const kFocusTestAreas[3];
    extern const char* const kFocusTestPrefix;
    extern const char* const kFocusTestSeparator;

    // Review card and stars.
    extern const char16_t* const kReviewerPlaceholder;
    extern const char16_t* const kCommentPlaceholder;
    extern const char16_t* const kStarSound;
    extern const char16_t* const kRollSound;
    // Lower case: a star's children are found by these endings of their names.
    extern const char* const kStarHalfSuffix;
    extern const char* const kStarFullSuffix;
    extern const char* const kStarCountError;
    extern const char* const kStarCountErrorEnd;

    // Notification icon.
    extern const char16_t* const kNotificationOpenSound;
    // Followed by the type code: the sprite of a notification's type.
    extern const char16_t* const kTypeIconPrefix;
    extern const char* const kMissingCategoryTagError;
    extern const char* const kNoSlotError;
    extern const char* const kNoClickListenerWarning;

    // Released game detail view.
    extern const char16_t* const kDetailRowKeys[7];
    extern const char16_t* const kNotReleasedKey;
    extern const char16_t* const kReleaseDateKey;
    extern const char16_t* const kLossCaptionKey;
    extern const char16_t* const kNoCountKey;
    extern const char16_t* const kPlatformSeparator;
    extern const char16_t* const kNoSalesPlaceholder;
    extern const char* const kUnknownAudienceWarning;
    extern const char16_t* const kContributedPlaceholder;
    extern const char16_t* const kNoScorePlaceholder;
    // The fraction in hundredths, two digits after a point.
    extern const char* const kFractionFormat;
    extern const char* const kNoRowTemplateError;
}
