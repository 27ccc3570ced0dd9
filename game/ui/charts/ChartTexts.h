#pragma once

// The fixed texts of the sales and platform charts: language keys, the
// special bar tag and the error lines.

namespace Game::ChartTexts
{
    extern const char16_t* const kPositionCaptionKey;
    extern const char16_t* const kTotalCaptionKey;
    extern const char16_t* const kPlatformStatusKey;
    extern const char16_t* const kActionAKey;
    extern const char16_t* const kActionBKey;
    extern const char16_t* const kNoFreeStaffHintKey;
    extern const char16_t* const kNoFreeStaffHintSoloKey;
    // A bar of this tag is drawn in the second series' red.
    extern const char16_t* const kSpecialBarTag;
    extern const char* const kUnknownEntryError;
    extern const char* const kMissingSecondValueError;
    extern const char* const kBoardTweenTag;
    extern const char* const kPlatformTweenTag;
}
