#include "game/ui/lists/ListTexts.h"

namespace Game::ListTexts
{
    const char* const kGenreIconPrefix = "genre_icon_";
    const char* const kPlatformUnitsKey = "platform_row_units";
    const char* const kPlatformShareKey = "platform_row_share";
    const char* const kPlatformPriceKey = "platform_row_price";
    const char* const kTopicIconPrefix = "topic_icon_";
    const char* const kHiddenTopicName = "???";
    const char* const kPricedDebugPrefix = "PricedItemEntryView(";
    const char* const kLocalizedPricedDebugPrefix = "LocalizedPricedEntryView(";
    const char* const kDebugSuffix = ")";
    const char* const kAchievementNameNote = "achievement name";
    const char* const kAchievementDescriptionNote = "achievement description";
    const char* const kTopicFillWarning = "TopicEntryView: the topic list is filled while a warning was armed.";
}
