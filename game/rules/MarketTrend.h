#pragma once

// The market's current trend for the player's company: drawn again every
// 24 to 36 weeks, announced as a side notice, and asked by the review for
// how much it favours a game.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/company/TrendState.h"
#include "game/model/data/GameGenres.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/messages/NotificationType.h"

namespace Game
{
    class Company;
    class GameGenres;
    class GameProject;
    class IGameSession;
    class IReleaseRules;

    class MarketTrend final : public mrt::Object
    {
        MRT_CLASS(MarketTrend, mrt::Object)
    public:
        static constexpr const char16_t* kGenreKind = u"genre";
        static constexpr const char16_t* kNewTopicKind = u"new_topic";
        static constexpr const char16_t* kTargetGroupKind = u"target_group";
        static constexpr const char16_t* kUnusualComboKind = u"unusual_combination";
        // The target groups in their fixed order (the game's audience texts).
        static const char16_t* const kTargetGroups[3];
        static constexpr int32_t kNoticeType = NotificationType::News;

        mrt::Ref<IGameSession> Director;
        mrt::Ref<GameGenres> Genres;
        mrt::Ref<IReleaseRules> Weekly;

        void UpdateWeekly(Company* company);
        double GetTrendFactor(GameProject* project);
        mrt::Ref<TrendState> GetTrendState(Company* company);
        void PickNewTrend(Company* company);

        static void Bind(mrt::ClassBuilder<MarketTrend>& c);

    private:
        void Announce(Company* company, const mrt::Ref<MarketTrendRecord>& oldTrend, const mrt::Ref<MarketTrendRecord>& newTrend);
        double Elapsed();
    };

    void RegisterMarketTrendClasses(mrt::Assembly& assembly);
}
