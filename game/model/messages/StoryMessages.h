#pragma once

// The wording rules of the story messages that the rules, the flow and the
// screens raise about a company's games.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/messages/LocalText.h"

namespace Game
{
    class Company;
    class GameProject;

    struct StoryMessages
    {
        static constexpr const char16_t* kScoreWords[6] = {u"score_word_1", u"score_word_2", u"score_word_3",
                                                           u"score_word_4", u"score_word_5", u"score_word_6"};
        static constexpr const char16_t* kSummaryKeyA = u"review_summary";
        static constexpr const char16_t* kSummaryKeys[3] = {u"review_summary_low", u"review_summary_middle", u"review_summary_high"};
        static constexpr const char16_t* kNote = u"story message";
        // The welcome letter ({0}: the years the career lasts) and the
        // command that opens the welcome screen (its text is the argument).
        static constexpr const char16_t* kWelcomeHeaderKey = u"welcome_header";
        static constexpr const char16_t* kWelcomeTextKey = u"welcome_text";
        static constexpr int32_t kWelcomeYears = 35;
        static constexpr const char16_t* kWelcomeCommandKey = u"kind_screen_notice_04";
        static constexpr const char16_t* kWelcomeCommandArgument = u"welcome";
        // What players say of a game on sale ({0} game, {1} score word).
        static constexpr const char16_t* kSalesReactionHeaderKey = u"sales_reaction_header";
        static constexpr const char16_t* kSalesReactionTextKey = u"sales_reaction_text";
        static constexpr const char16_t* kSalesReactionCaptionKey = u"sales_reaction_caption";
        // A poorly reviewed game ({0} company, {1} topic, {2} genre, {3} game).
        static constexpr const char16_t* kLowScoreHeaderKey = u"low_score_header";
        static constexpr const char16_t* kLowScoreTextKey = u"low_score_text";
        static constexpr double kLowScoreBelow = 7;
        static constexpr const char16_t* kReviewReactionCaptionKey = u"review_reaction_caption";
        // The fans' word on a sequel ({0} company, {1} the original, {2} the
        // sequel, {3} score word), its praise when it lands well ({0} the
        // sequel) and the weeks between the two releases ({0}); an expansion
        // has its own three texts.
        static constexpr const char16_t* kSequelHeaderKey = u"sequel_reaction_header";
        static constexpr const char16_t* kSequelTextKey = u"sequel_reaction_text";
        static constexpr const char16_t* kSequelPraiseKey = u"sequel_reaction_praise";
        static constexpr const char16_t* kSequelGapKey = u"sequel_reaction_gap";
        static constexpr double kSequelPraiseAbove = 6;
        static constexpr const char16_t* kExpansionHeaderKey = u"expansion_reaction_header";
        static constexpr const char16_t* kExpansionTextKey = u"expansion_reaction_text";
        static constexpr const char16_t* kExpansionGapKey = u"expansion_reaction_gap";
        static constexpr double kReactionDelay = 2;
        static constexpr double kReactionDelaySpread = 2;
        // The two one-off messages of the screens: the first look at hiring
        // (with the hiring hint) and at research ({0} the shared term).
        static constexpr const char16_t* kOnceAHeaderKey = u"once_hiring_header";
        static constexpr const char16_t* kOnceATextKey = u"once_hiring_text";
        static constexpr const char16_t* kOnceAHintId = u"hint31";
        static constexpr const char16_t* kOnceBHeaderKey = u"once_research_header";
        static constexpr const char16_t* kOnceBTextKey = u"once_research_text";
        static constexpr double kOnceDelay = 0.35;
        // The headquarters' story: the welcome ({0} company), a word from
        // the best designer two weeks on, with the hint about big plans, a
        // rival's reaction ({0} company, {1} the rival: the first name, or
        // the second when the company carries the first), each with its
        // switch.
        static constexpr const char16_t* kChainWelcomeHeaderKey = u"event_notice_office_four_header";
        static constexpr const char16_t* kChainWelcomeTextKey = u"event_notice_office_four_text";
        static constexpr const char16_t* kChainDesignerTextKey = u"event_notice_office_four_staff_text";
        static constexpr double kChainDesignerDelay = 2;
        static constexpr int32_t kChainDesignerFlag = 7;
        static constexpr const char16_t* kChainHintId = u"hint29";
        static constexpr double kChainHintDelay = 2;
        static constexpr const char16_t* kChainRivalHeaderKey = u"event_notice_office_four_rival_header";
        static constexpr const char16_t* kChainRivalTextKey = u"event_notice_office_four_rival_text";
        static constexpr const char16_t* kChainRivalNames[2] = {u"Bluefin Interactive", u"Northgate Games"};
        static constexpr double kChainRivalDelay = 0.5;
        static constexpr int32_t kChainRivalFlag = 8;
        // The director's personal notice follows after 4 to 7 weeks.
        static constexpr double kChainFollowUpWeeks = 4;
        static constexpr double kChainFollowUpSpread = 3;
        static constexpr const char16_t* kLeftRoomHeaderKey = u"room_left_announce_header";
        static constexpr const char16_t* kLeftRoomTextKey = u"room_left_announce_text";
        static constexpr const char16_t* kRightRoomHeaderKey = u"room_right_announce_header";
        static constexpr const char16_t* kRightRoomTextKey = u"room_right_announce_text";

        // The score word key of a sequel's reaction and of the sales reaction.
        static const char16_t* GetSequelScoreWordKey(double score);
        static const char16_t* GetSalesScoreWordKey(double score);
        // Which of the three summary keys a review score takes (0, 1 or 2).
        static int32_t GetReviewSummaryIndex(double score);
        static LocalText GetReviewSummaryText(const Company& company, const GameProject& game);
        // Months since the release, to one decimal place, a half to the even neighbour.
        static double GetMonthsSinceRelease(double week, int32_t releaseWeek);
    };
}
