#pragma once

// The lists' fixed texts: icon name patterns and the texts of their logs.

namespace Game::ListTexts
{
    // A genre's icon is this prefix and the genre's id.
    extern const char* const kGenreIconPrefix;
    // The platform row's three captions: units, market share, price.
    extern const char* const kPlatformUnitsKey;
    extern const char* const kPlatformShareKey;
    extern const char* const kPlatformPriceKey;
    // A topic's icon is this prefix and the topic's id.
    extern const char* const kTopicIconPrefix;
    // The name a topic row shows while the player may not see the topic.
    extern const char* const kHiddenTopicName;
    // Written once by the fill after ArmWarning.
    extern const char* const kTopicFillWarning;
    // The priced rows' debug names: the prefix, the first text or name key, the suffix.
    extern const char* const kPricedDebugPrefix;
    extern const char* const kLocalizedPricedDebugPrefix;
    extern const char* const kDebugSuffix;
    // The offer row: its patterns and captions, the separators of its details
    // block, the generic platform icon, its debug name and its two size errors.
    extern const char* const kOfferAmountAKey;
    extern const char* const kOfferDetailedAmountAKey;
    extern const char* const kOfferAmountBKey;
    extern const char* const kOfferCountKey;
    extern const char* const kOfferTopicLineKey;
    extern const char* const kOfferDetailsKey;
    extern const char* const kOfferSizeCaptionKey;
    extern const char* const kOfferAudienceCaptionKey;
    extern const char* const kOfferDetailsSeparator;
    extern const char* const kOfferCaptionSeparator;
    extern const char* const kOfferPercentKey;
    extern const char* const kOfferPlatformMissingKey;
    extern const char* const kOfferAnyPlatformKey;
    extern const char* const kOfferAnyPlatformIcon;
    extern const char* const kOfferNoIconError;
    extern const char* const kOfferDebugPrefix;
    extern const char* const kOfferMediumSizeError;
    extern const char* const kOfferLargeSizeError;
    // The notes of an achievement's name and description in the language table.
    extern const char* const kAchievementNameNote;
    extern const char* const kAchievementDescriptionNote;
}
