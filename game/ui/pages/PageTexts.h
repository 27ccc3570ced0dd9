#pragma once

// The fixed texts of the main menu's pages: the localization keys they read
// and the literals they write, in one table (PageTexts.cpp), their English
// texts in data/game/lang/english/menu-pages.txt.

#include <array>
#include <cstdint>

#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class TextKeyList;

    namespace PageTexts
    {
        // Page ids, by which the main menu's back step finds its way.
        extern const char16_t* const kSettingsPageId;
        extern const char16_t* const kLanguagePageId;
        extern const char16_t* const kNotificationsPageId;
        extern const char16_t* const kHintsPageId;
        extern const char16_t* const kRecordsPageId;
        extern const char16_t* const kAchievementsPageId;
        // The pick pages'.
        extern const char16_t* const kEntryPickPageId;
        extern const char16_t* const kGenrePickPageId;
        extern const char16_t* const kPlatformSlotPickPageId;
        extern const char16_t* const kProjectItemPickPageId;
        extern const char16_t* const kOverviewPageId;
        extern const char16_t* const kEmptyPageId;
        extern const char16_t* const kContentPageAId;
        extern const char16_t* const kContentPageBId;
        extern const char16_t* const kContentPageCId;
        extern const char16_t* const kPositionResetPageId;
        extern const char16_t* const kResearchOrderPageId;
        extern const char16_t* const kResearchTopicPickPageId;
        extern const char16_t* const kTopicPickPageId;
        // The kind of entry the entry page offers on its own toggle.
        extern const char16_t* const kSpecialEntryKind;

        // The research order page: the ordered item's id, the option and price patterns, the names.
        extern const char16_t* const kOrderItemId;
        extern const char16_t* const kOrderOptionPattern;
        extern const std::array<const char16_t*, 4> kOrderTierNames;
        extern const std::array<const char16_t*, 3> kOrderVariantNames;
        extern const char16_t* const kOrderPricePattern;
        extern const char16_t* const kOrderDefaultName;
        extern const char16_t* const kOrderCashLogPattern;

        // Page titles.
        extern const char16_t* const kSettingsTitle;
        extern const char16_t* const kLanguageTitle;
        extern const char16_t* const kNotificationsTitle;
        extern const char16_t* const kHintsTitle;
        extern const char16_t* const kRecordsTitle;
        extern const char16_t* const kAchievementsTitle;

        // The settings page.
        extern const char16_t* const kToggleOn;
        extern const char16_t* const kToggleOff;
        extern const char16_t* const kDefaultLanguage;
        extern const char16_t* const kNotificationsButton;
        extern const char16_t* const kNotificationsNote;
        extern const char16_t* const kPrivacyButton;
        extern const char16_t* const kPrivacyTitle;
        extern const char16_t* const kPrivacyText;
        extern const char* const kPrivacyFailedPrefix;
        extern const std::array<const char16_t*, 3> kHintModeCaptions;

        // The notification settings page.
        extern const std::array<const char16_t*, 8> kSwitchCaptions;
        extern const char16_t* const kSwitchOn;
        extern const char16_t* const kSwitchOff;

        // The hints page: four fixed entries (three of six paragraphs, one of one text).
        extern const std::array<const char16_t*, 4> kHelpTitles;
        extern const std::array<std::array<const char16_t*, 6>, 3> kHelpParagraphs;
        extern const char16_t* const kHelpText;
        extern const char16_t* const kParagraphSeparator;
        extern const char16_t* const kLineBreakToken;
        extern const char* const kStepWithoutEntryError;

        // The hint entry: kinds, the picture prefix, the category ids and their names.
        extern const char16_t* const kHintKindPicture;
        extern const char16_t* const kHintKindBadgeA;
        extern const char16_t* const kHintKindCategory;
        extern const char16_t* const kHintKindBadgeB;
        extern const char16_t* const kHintPicturePrefix;
        extern const std::array<const char16_t*, 3> kHintCategories;
        extern const char16_t* const kHintCategoryNamePrefix;
        extern const char* const kNoHintRecordError;
        extern const char* const kUnknownCategoryError;

        // The info popups.
        extern const std::array<const char16_t*, 3> kInfoCaptions;
        extern const char16_t* const kOptionInfoOn;
        extern const char16_t* const kOptionInfoOff;

        inline mrt::Ref<mrt::String> S(const char16_t* text) { return mrt::Str(text); }
        // The text of a localization key in the current language.
        mrt::Ref<mrt::String> Localized(const char16_t* key);
    }

    void AddPageTextKeys(TextKeyList& list);
}
