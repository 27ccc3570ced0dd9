#include "game/model/messages/StoryMessages.h"

#include <cmath>

#include "Platform/ManagedRuntime/Format.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"

namespace Game
{
    const char16_t* StoryMessages::GetSequelScoreWordKey(double s)
    {
        if (s > 9)
            return kScoreWords[0];
        if (s > 7)
            return kScoreWords[1];
        if (s > 5)
            return kScoreWords[2];
        if (s > 3)
            return kScoreWords[3];
        return kScoreWords[4];
    }

    const char16_t* StoryMessages::GetSalesScoreWordKey(double s)
    {
        if (s > 8)
            return kScoreWords[0];
        if (s > 6)
            return kScoreWords[5];
        return kScoreWords[2];
    }

    int32_t StoryMessages::GetReviewSummaryIndex(double s) { return s <= 3 ? 0 : s <= 5.6 ? 1 : 2; }

    mrt::Ref<mrt::String> StoryMessages::GetReviewSummaryText(const Company& company, const GameProject& game)
    {
        mrt::Ref<mrt::String> note = mrt::String::New(kNote);
        mrt::Ref<mrt::String> a = mrt::Format(StaticHelpers::LocaGetWithNote(mrt::String::New(kSummaryKeyA), note), company.name, game.name);
        mrt::Ref<mrt::String> b = mrt::Format(
            StaticHelpers::LocaGetWithNote(mrt::String::New(kSummaryKeys[GetReviewSummaryIndex(game.score)]), note), company.name);
        return a + b;
    }

    double StoryMessages::GetMonthsSinceRelease(double week, int32_t releaseWeek)
    {
        return std::nearbyint((week - releaseWeek) * 0.25 * 10.0) / 10.0;
    }
}
