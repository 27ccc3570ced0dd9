/*
 * Defines the constants the list rows share, so that a key, name or message is spelled in one
 * place. The header has to be included here: a const at namespace scope is private to its file
 * unless an earlier declaration makes it extern, and without that the users of these names would
 * not link.
 */
#include "game/ui/lists/ListTexts.h"

namespace Game::ListTexts
{
    // The underscore belongs to the prefix: an id of puzzle gives genre_icon_puzzle.
    const char* const kGenreIconPrefix = "genre_icon_";
    const char* const kPlatformUnitsKey = "platform_row_units";
    const char* const kPlatformShareKey = "platform_row_share";
    const char* const kPlatformPriceKey = "platform_row_price";
    const char* const kTopicIconPrefix = "topic_icon_";
    // Shown as it stands, unlike the platform captions above, which are keys.
    const char* const kHiddenTopicName = "???";
    // The opening bracket is closed by kDebugSuffix: a first text of Sword gives
    // PricedItemEntryView(Sword).
    const char* const kPricedDebugPrefix = "PricedItemEntryView(";
    const char* const kLocalizedPricedDebugPrefix = "LocalizedPricedEntryView(";
    const char* const kDebugSuffix = ")";
    const char* const kOfferAmountAKey = "offer_row_amount_a";
    const char* const kOfferDetailedAmountAKey = "offer_row_payment";
    const char* const kOfferAmountBKey = "offer_row_amount_b";
    const char* const kOfferCountKey = "offer_row_weeks";
    const char* const kOfferTopicLineKey = "offer_row_topic_missing";
    const char* const kOfferDetailsKey = "offer_row_minimum_score";
    const char* const kOfferSizeCaptionKey = "offer_row_size";
    const char* const kOfferAudienceCaptionKey = "offer_row_audience";
    const char* const kOfferDetailsSeparator = "\n";
    const char* const kOfferCaptionSeparator = ": ";
    const char* const kOfferPercentKey = "offer_row_share";
    const char* const kOfferPlatformMissingKey = "offer_row_platform_missing";
    const char* const kOfferAnyPlatformKey = "offer_row_any_platform";
    // A whole icon name, where the genre and topic constants are prefixes that need an id.
    const char* const kOfferAnyPlatformIcon = "platform_alt_pc";
    const char* const kOfferNoIconError = "OfferEntryView: the row has no platform icon.";
    const char* const kOfferDebugPrefix = "OfferEntryView(";
    const char* const kOfferMediumSizeError = "OfferEntryView: a simple offer cannot ask for a medium game.";
    const char* const kOfferLargeSizeError = "OfferEntryView: a simple offer cannot ask for a large game.";
    const char* const kAchievementNameNote = "achievement name";
    const char* const kAchievementDescriptionNote = "achievement description";
    const char* const kTopicFillWarning = "TopicEntryView: the topic list is filled while a warning was armed.";
}
