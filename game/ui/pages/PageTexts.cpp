/*
 * Holds the pages' fixed strings in one table and reports the ones that are localization keys to a
 * key list. The strings are of several sorts: page ids, localization keys, prefixes that get
 * completed, and literals used as they stand. The sort matters, because AddPageTextKeys must name
 * the keys and leave the others out. A key added to the table is therefore not reported until it
 * is added there too, unless it joins an array that the function already walks.
 */
#include "game/ui/pages/PageTexts.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextKeys.h"

namespace Game::PageTexts
{
    // Looks the text up on every call, so a caller that keeps the result has to ask again after a
    // language change. It takes a key: ids and plain literals of this table are not meant for it.
    mrt::Ref<mrt::String> Localized(const char16_t* key) { return StaticHelpers::LocaGet(mrt::Str(key)); }

    // Constants at namespace scope are private to their source file unless declared extern first.
    // The header's declarations, included above, make these visible to the pages, so a new
    // constant needs its line there as well. The ids from here to kTopicPickPageId are not
    // localized and have to stay distinct from one another.
    const char16_t* const kSettingsPageId = u"settings";
    const char16_t* const kLanguagePageId = u"language";
    const char16_t* const kNotificationsPageId = u"notifications";
    const char16_t* const kHintsPageId = u"hints";
    const char16_t* const kRecordsPageId = u"records";
    const char16_t* const kAchievementsPageId = u"achievements";
    const char16_t* const kEntryPickPageId = u"page_entry_pick";
    const char16_t* const kGenrePickPageId = u"page_genre_pick";
    const char16_t* const kPlatformSlotPickPageId = u"page_platform_slot_pick";
    const char16_t* const kProjectItemPickPageId = u"page_project_item_pick";
    const char16_t* const kOverviewPageId = u"page_overview";
    const char16_t* const kEmptyPageId = u"page_empty";
    const char16_t* const kContentPageAId = u"page_content_a";
    const char16_t* const kContentPageBId = u"page_content_b";
    const char16_t* const kContentPageCId = u"page_content_c";
    const char16_t* const kPositionResetPageId = u"page_position_reset";
    const char16_t* const kResearchOrderPageId = u"page_research_order";
    const char16_t* const kResearchTopicPickPageId = u"page_research_topic_pick";
    const char16_t* const kTopicPickPageId = u"page_topic_pick";
    // The design tool: bought once and then the company's, so it is picked apart from the features.
    const char16_t* const kSpecialEntryKind = u"design_tool";

    // An item id, not a text key, so it is absent from AddPageTextKeys, unlike the order texts
    // that follow.
    const char16_t* const kOrderItemId = u"custom_research_order";
    const char16_t* const kOrderOptionPattern = u"research_order_option";
    // Counted from 0 while the keys count from 1: index 0 holds research_order_tier_1 and index 3
    // holds research_order_tier_4. The size is part of the type and is repeated in the header, so
    // both change together.
    const std::array<const char16_t*, 4> kOrderTierNames = {u"research_order_tier_1", u"research_order_tier_2", u"research_order_tier_3",
                                                            u"research_order_tier_4"};
    const std::array<const char16_t*, 3> kOrderVariantNames = {u"research_order_variant_1", u"research_order_variant_2", u"research_order_variant_3"};
    const char16_t* const kOrderPricePattern = u"research_order_price";
    const char16_t* const kOrderDefaultName = u"research_order_default_name";
    const char16_t* const kOrderCashLogPattern = u"research_order_cash_log";

    // Titles are localization keys, although they begin with page_ just as many of the page ids
    // above do.
    const char16_t* const kSettingsTitle = u"page_settings_title";
    const char16_t* const kLanguageTitle = u"page_language_title";
    const char16_t* const kNotificationsTitle = u"page_notifications_title";
    const char16_t* const kHintsTitle = u"page_hints_title";
    const char16_t* const kRecordsTitle = u"page_records_title";
    const char16_t* const kAchievementsTitle = u"page_achievements_title";

    const char16_t* const kToggleOn = u"settings_on";
    const char16_t* const kToggleOff = u"settings_off";
    const char16_t* const kDefaultLanguage = u"settings_language_default";
    const char16_t* const kNotificationsButton = u"settings_notifications";
    // A plain literal among keys: it is not reported as a key and has no localized text.
    const char16_t* const kNotificationsNote = u"settings page";
    const char16_t* const kPrivacyButton = u"settings_privacy";
    const char16_t* const kPrivacyTitle = u"settings_privacy_title";
    const char16_t* const kPrivacyText = u"settings_privacy_text";
    // Ends in a colon and a space so that the reason can follow directly. Like the other error
    // texts here it is a narrow string, while the keys are UTF-16.
    const char* const kPrivacyFailedPrefix = "SettingsPage: the privacy page's address could not be fetched: ";
    const std::array<const char16_t*, 3> kHintModeCaptions = {u"settings_hints_once", u"settings_hints_every_game", u"settings_hints_off"};

    const std::array<const char16_t*, 8> kSwitchCaptions = {
        u"notify_switch_1", u"notify_switch_2", u"notify_switch_3", u"notify_switch_4",
        u"notify_switch_5", u"notify_switch_6", u"notify_switch_7", u"notify_switch_8",
    };
    // A pair of keys apart from kToggleOn and kToggleOff, so the notification switches can be
    // worded differently from the settings page.
    const char16_t* const kSwitchOn = u"notify_on";
    const char16_t* const kSwitchOff = u"notify_off";

    const std::array<const char16_t*, 4> kHelpTitles = {u"help_basics_title", u"help_games_title", u"help_company_title", u"help_saves_title"};
    // One row for each of the first three titles, in the same order. The fourth title,
    // help_saves_title at index 3, has no row here; its text is kHelpText, so an index taken from
    // kHelpTitles must be below 3 before it is used on this table.
    const std::array<std::array<const char16_t*, 6>, 3> kHelpParagraphs = {{
        {u"help_basics_1", u"help_basics_2", u"help_basics_3", u"help_basics_4", u"help_basics_5", u"help_basics_6"},
        {u"help_games_1", u"help_games_2", u"help_games_3", u"help_games_4", u"help_games_5", u"help_games_6"},
        {u"help_company_1", u"help_company_2", u"help_company_3", u"help_company_4", u"help_company_5", u"help_company_6"},
    }};
    const char16_t* const kHelpText = u"help_saves_text";
    // Two line breaks, which leave one blank line between paragraphs.
    const char16_t* const kParagraphSeparator = u"\n\n";
    const char16_t* const kLineBreakToken = u"[br]";
    const char* const kStepWithoutEntryError = "HintsPage: there is no open entry to step from";

    // The kinds are ids to compare, not keys. They have to be matched whole: badge is also the
    // beginning of badge_alt, so a test of the beginning alone would take one for the other.
    const char16_t* const kHintKindPicture = u"picture";
    const char16_t* const kHintKindBadgeA = u"badge";
    const char16_t* const kHintKindCategory = u"category";
    const char16_t* const kHintKindBadgeB = u"badge_alt";
    const char16_t* const kHintPicturePrefix = u"hint_picture_";
    // Ids that become keys only with the prefix below: design turns into hint_category_design. The
    // bare ids are never reported as keys.
    const std::array<const char16_t*, 3> kHintCategories = {u"design", u"tech", u"market"};
    const char16_t* const kHintCategoryNamePrefix = u"hint_category_";
    const char* const kNoHintRecordError = "HintEntry: there is no hint record to show";
    // The trailing colon and space leave room for the category's id.
    const char* const kUnknownCategoryError = "HintEntry: the hint's category has no colour: ";

    const std::array<const char16_t*, 3> kInfoCaptions = {u"info_popup_title", u"info_popup_text", u"info_popup_close"};
    const char16_t* const kOptionInfoOn = u"option_info_on";
    const char16_t* const kOptionInfoOff = u"option_info_off";
}

namespace Game
{
    // Reports 68 keys in all: 19 single ones, 3 patterns, 4 tiers, 3 variants, 6 hint mode and
    // popup captions, 8 switches, 4 help titles, 18 paragraphs and 3 category names. Ids,
    // prefixes, separators and error texts stay out.
    void AddPageTextKeys(TextKeyList& list)
    {
        using namespace PageTexts;
        for (const char16_t* k : {kSettingsTitle, kLanguageTitle, kNotificationsTitle, kHintsTitle, kRecordsTitle, kAchievementsTitle, kToggleOn,
                                  kToggleOff, kDefaultLanguage, kNotificationsButton, kPrivacyButton, kPrivacyTitle, kPrivacyText, kSwitchOn,
                                  kSwitchOff, kHelpText, kOptionInfoOn, kOptionInfoOff, kOrderDefaultName})
            list.Add(k);
        // The option's tier and variant; the price; the order's name.
        list.Add(kOrderOptionPattern, 2);
        // The number is how many values the text takes. The keys added without one are texts that
        // take none, so a pattern whose values change in number needs its count changed here too.
        list.Add(kOrderPricePattern, 1);
        list.Add(kOrderCashLogPattern, 1);
        for (const char16_t* k : kOrderTierNames)
            list.Add(k);
        for (const char16_t* k : kOrderVariantNames)
            list.Add(k);
        // Pointers avoid copying the arrays. The two can share a loop because both hold exactly
        // three entries and so have the same type; an array of another size, such as the four help
        // titles, needs a loop of its own.
        for (const auto* keys : {&kHintModeCaptions, &kInfoCaptions})
            for (const char16_t* k : *keys)
                list.Add(k);
        for (const char16_t* k : kSwitchCaptions)
            list.Add(k);
        for (const char16_t* k : kHelpTitles)
            list.Add(k);
        // Three entries of six paragraphs, 18 keys; a further row is picked up without a change
        // here.
        for (const auto& paragraphs : kHelpParagraphs)
            for (const char16_t* k : paragraphs)
                list.Add(k);
        // Builds the full key in the same way a reader of these names must, from prefix and id, so
        // a new category in the array gets its name reported with no further step.
        for (const char16_t* category : kHintCategories)
            list.Add(std::u16string(kHintCategoryNamePrefix) + category);
    }
}
