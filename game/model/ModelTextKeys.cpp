// The model's keys of the language table.

#include "game/foundation/core/TextKeys.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/StoryMessages.h"

namespace Game
{
    // Appends the model's keys to the caller's list. Most come from constants of the classes that
    // own them, so a changed constant is followed here by itself; the keys built from literal
    // prefixes must be kept in step with the language table by hand. Nothing here looks at a
    // running game, so the texts for every outcome are listed side by side. Some calls pass an
    // extra number after the key; TextKeyList defines its meaning, so look there before changing
    // one.
    void AddModelTextKeys(TextKeyList& list)
    {
        // The company and its offices.
        list.Add(Company::kFounderNameKey);
        list.Add(Company::kProjectNameKey);
        list.Add(Company::kCommandHeaderKey);
        list.AddNumbered(u"office_name_", 1, 4);
        // The descriptions stop one short of the names: there is an office_name_4 but no
        // office_description_4 in the list.
        list.AddNumbered(u"office_description_", 1, 3);
        // The yearly show's four stands.
        list.AddNumbered(u"midyear_offer_name_", 1, 4);
        list.AddNumbered(u"midyear_offer_text_", 1, 4);

        // Notices.
        list.Add(Notification::kDefaultButtonKey);
        list.Add(Notification::kNextPageButtonKey);

        // Research, its categories and the unlocked features.
        list.Add(ResearchRegistry::kUnlockIntroKey);
        list.Add(ResearchRegistry::kUnlockHeaderKey);
        list.Add(ResearchRegistry::kFeatureHeaderKey);
        list.Add(ResearchRegistry::kFeatureGrantedKey);
        list.Add(ResearchRegistry::kLevelNameKey, 1);
        list.Add(ResearchRegistry::kPatternA, 1);
        list.Add(ResearchRegistry::kPatternB, 1);
        // Each suffix completes the prefix, so u"graphics" gives research_category_graphics;
        // u"none" gets a key as well. The prefix is made a std::u16string first because two plain
        // character pointers cannot be joined with +.
        for (const char16_t* category : {u"graphics", u"sound", u"game_design", u"story", u"none", u"engine", u"ai", u"platforms",
                                         u"market", u"hardware"})
            list.Add(std::u16string(u"research_category_") + category);
        // The suffixes have gaps and letters (3 is followed by 7a), so they are spelled out
        // instead of using AddNumbered. A feature with a new suffix needs an entry here.
        for (const char16_t* feature : {u"1", u"2a", u"2b", u"2c", u"2d", u"3", u"7a", u"7b", u"8", u"9a", u"9b"})
            list.Add(std::u16string(u"feature_text_") + feature);

        // Grades of the player's knowledge.
        list.AddNumbered(u"FitGrade", 0, 4);
        // Numbering starts at 6 here, while the grades start at 0.
        list.AddNumbered(u"FitScore", 6, 10);
        // What the player learned of a genre and topic combination, by grade.
        list.AddNumbered(u"ComboGrade", 0, 4, 2);

        // The message catalogue: its header and the relative-date phrases.
        list.Add(MessageCatalog::kNewsHeaderKey);
        // These phrases are separate constants, not an array, so one added to MessageCatalog is
        // listed only once it is named here too.
        for (const char16_t* phrase : {MessageCatalog::kTwoMonths, MessageCatalog::kNextMonth, MessageCatalog::kThisMonth,
                                       MessageCatalog::kFewMonths, MessageCatalog::kEndOfYear, MessageCatalog::kLaterThisYear,
                                       MessageCatalog::kMoreThanAYear, MessageCatalog::kEarlyNextYear, MessageCatalog::kLateNextYear,
                                       MessageCatalog::kMiddleNextYear})
            list.Add(phrase);

        // Story messages.
        for (const char16_t* word : StoryMessages::kScoreWords)
            list.Add(word);
        // Kept apart from the loop below because it passes 2, while the keys in kSummaryKeys all
        // pass 1.
        list.Add(StoryMessages::kSummaryKeyA, 2);
        // Walking the array itself means that an entry added to kSummaryKeys is picked up without
        // a change here, as with kScoreWords above.
        for (const char16_t* summary : StoryMessages::kSummaryKeys)
            list.Add(summary, 1);
        list.Add(StoryMessages::kWelcomeHeaderKey);
        list.Add(StoryMessages::kWelcomeTextKey, 1);
        list.Add(StoryMessages::kSalesReactionHeaderKey);
        list.Add(StoryMessages::kSalesReactionTextKey, 2);
        list.Add(StoryMessages::kSalesReactionCaptionKey);
        list.Add(StoryMessages::kLowScoreHeaderKey);
        list.Add(StoryMessages::kLowScoreTextKey, 4);
        list.Add(StoryMessages::kReviewReactionCaptionKey);
        list.Add(StoryMessages::kSequelHeaderKey);
        list.Add(StoryMessages::kSequelTextKey, 4);
        list.Add(StoryMessages::kSequelPraiseKey, 1);
        list.Add(StoryMessages::kSequelGapKey, 1);
        list.Add(StoryMessages::kExpansionHeaderKey);
        list.Add(StoryMessages::kExpansionTextKey, 4);
        list.Add(StoryMessages::kExpansionGapKey, 1);
        list.Add(StoryMessages::kOnceAHeaderKey);
        // Passes no number, unlike its counterpart kOnceBTextKey below.
        list.Add(StoryMessages::kOnceATextKey);
        list.Add(StoryMessages::kOnceBHeaderKey);
        list.Add(StoryMessages::kOnceBTextKey, 1);

        // The catalogue's triggered messages.
        list.Add(MessageCatalog::kFansHeaderKey);
        // All texts in this array share one number, so a text that needs another cannot simply
        // join it.
        for (const char16_t* fans : MessageCatalog::kFansTextKeys)
            list.Add(fans, 1);
        list.Add(MessageCatalog::kRecognisedHeaderKey);
        list.Add(MessageCatalog::kRecognisedTextKey, 1);
        list.Add(MessageCatalog::kSmallOfficeHeaderKey);
        list.Add(MessageCatalog::kSmallOfficeTextKey);
        list.Add(MessageCatalog::kNoEngineHeaderKey);
        list.Add(MessageCatalog::kNoEngineTextKey);
        list.Add(MessageCatalog::kFounderHeaderKey);
        list.Add(MessageCatalog::kFounderTextKey, 1);
        list.Add(MessageCatalog::kFounderDefaultNameKey);
        list.Add(MessageCatalog::kTeamLeadsHeaderKey);
        list.Add(MessageCatalog::kTeamLeadsTextKey, 2);
        list.Add(MessageCatalog::kCloudHeaderKey);
        list.Add(MessageCatalog::kCloudTextKey);

        // The dated news' own texts.
        list.Add(MessageCatalog::kSpecialNewsHeaderKey);
        // The variants for a company with its own console and for one without are both listed,
        // since the choice between them is not made here.
        list.Add(MessageCatalog::kOwnConsoleRivalKey, 2);
        list.Add(MessageCatalog::kRaceOpenKey);
        list.Add(MessageCatalog::kOwnConsoleCompetesKey, 1);
        list.Add(MessageCatalog::kNoOwnConsoleKey);
        list.Add(MessageCatalog::kDevKitsOwnConsoleKey, 1);
        list.Add(MessageCatalog::kDevKitsEveryoneKey);
        list.Add(MessageCatalog::kRetrospectiveSecondPageKey);
    }
}
