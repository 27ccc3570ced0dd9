#pragma once

// The fixed texts of the shared widgets: error lines, the gain prefix, the
// fixed id whose tag shows no name, and the language keys they read.

namespace Game::WidgetTexts
{
    extern const char* const kTypewriterNoTextError;
    extern const char* const kDriverTargetError;
    extern const char* const kPassThroughError;
    extern const char* const kStatsCardNoCompanyError;
    extern const char* const kFailingProbeError;
    extern const char* const kMissingSpriteError;
    extern const char* const kNoSalaryCharacterError;
    extern const char* const kPriceIndexError;
    extern const char16_t* const kSkillGainPrefix;
    // The id of the figure that stands for no one in particular.
    extern const char16_t* const kNamelessCharacterId;
    extern const char16_t* const kKeyTripleKeys[3];

    // Language keys.
    extern const char16_t* const kPricePatternKey;
    extern const char16_t* const kLevelCaptionKey;
    extern const char16_t* const kSalaryPatternKey;
}
