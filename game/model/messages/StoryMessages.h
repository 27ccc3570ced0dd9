#pragma once

// The wording rules of the story messages that the rules, the flow and the
// screens raise about a company's games.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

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

        // The score word key of a sequel's reaction and of the sales reaction.
        static const char16_t* GetSequelScoreWordKey(double score);
        static const char16_t* GetSalesScoreWordKey(double score);
        // Which of the three summary keys a review score takes (0, 1 or 2).
        static int32_t GetReviewSummaryIndex(double score);
        static mrt::Ref<mrt::String> GetReviewSummaryText(const Company& company, const GameProject& game);
        // Months since the release, to one decimal place, a half to the even neighbour.
        static double GetMonthsSinceRelease(double week, int32_t releaseWeek);
    };
}
