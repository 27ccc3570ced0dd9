#pragma once

// The column of sales cards of the main screen while games and platforms
// sell: a card per entry, one bar per game week, the bars and the running
// total animated on the game clock (so they stop while the game is paused
// and hurry at higher speeds), a window of the last 29 weeks, the texts
// refreshed on every game tick, and the cards recycled through a pool.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/Coroutines/Coroutine.h"
#include "Platform/ManagedRuntime/Delegate.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorState.h"
#include "game/ui/charts/GameCard.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Math/Color.h"

namespace TallowinCommonCore
{
    class Logger;
}

namespace Game
{
    class ChartBar;

    // The game clock the charts animate on, in seconds: the director's game
    // time, the engine's time only while presentation is suppressed.
    struct ChartClock
    {
        static float Now(IGameSession* director);
        // A clock over the director that outlives neither.
        static mrt::Ref<mrt::Delegate<float()>> Of(const mrt::Ref<IGameSession>& director);
        // Registers a game-time ticker with the flow's director (another
        // director has none to drive).
        static void Register(const mrt::Ref<IGameSession>& director, ITicker* ticker);
    };

    class SalesChartBoard : public TallowinCommonCore::CommonBehaviour, public ITicker
    {
        MRT_CLASS(SalesChartBoard, TallowinCommonCore::CommonBehaviour)
    public:
        using Cards = mrt::List<mrt::Ref<GameCard>>;
        using Values = mrt::List<double>;
        using Tweens = std::vector<corokit::CoroutineHandle>;
        // A card settles at this many weeks.
        static constexpr int32_t kWeekWindow = 29;
        // The units of a platform entry, which come with this divisor.
        static constexpr double kPlatformDivisor = 50;
        static constexpr VezozEngine::Color kGreen{86 / 255.0f, 216 / 255.0f, 86 / 255.0f, 1};
        static constexpr VezozEngine::Color kBlue{0, 191 / 255.0f, 1, 1};
        static constexpr VezozEngine::Color kRed{1, 0, 0, 1};

        SalesChartBoard();

        mrt::Ref<TallowinCommonCore::Logger> logger;
        // The root's director when not set.
        mrt::Ref<IGameSession> director;
        mrt::Ref<ISalesCardActions> actions;
        mrt::Ref<GameCard> kindTwoTemplate;
        mrt::Ref<GameCard> kindOneTemplate;
        // Its parent holds every card.
        mrt::Ref<GameCard> kindThreeTemplate;
        float cardTweenDuration = 0.5f;
        mrt::Ref<Cards> pool;
        mrt::Ref<Cards> active;

        void Start();
        void OnEnable();
        void OnDisable();
        void OnDestroy();
        void OnLanguageChanged();
        bool UsesGameTime() override { return true; }
        bool IsGameTime() { return true; }
        void Tick(double gameMs) override;
        int32_t GetActiveCount() const { return active->Count(); }

        void AddSingle(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, mrt::Nullable<double> weekly,
                       mrt::Nullable<double> secondWeekly, double position, double total, double divisor, mrt::Nullable<double> unitFactor);
        void AddSeries(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, const mrt::Ref<Values>& weekly,
                       const mrt::Ref<Values>& second, double position, double total, double divisor);
        void AddWeek(const mrt::Ref<mrt::String>& id, mrt::Nullable<double> weekly, const mrt::Ref<Values>& weeklyValues,
                     const mrt::Ref<Values>& secondValues, double total, double divisor, double position, mrt::Nullable<double> unitFactor);
        void Remove(const mrt::Ref<mrt::String>& id, bool animated);
        void Clear();
        void ShowIntroCard();
        void CollapseOthers(GameCard* card);
        void Relayout();
        // Runs what waits for the board to show, once.
        void Update();
        // Set while something waits for the board to show in a frame of its
        // own (cards are made from templates only under an awake board).
        mrt::Function<void()> whenShown;
        mrt::Ref<GameCard> FindCard(const std::function<bool(GameCard&)>& predicate) const;
        mrt::Ref<GameCard> FindCard(const mrt::Ref<mrt::String>& id) const;
        float GetTime();
        // The entry's kind: 1 or 2 a released game (with or without its
        // market flag), 3 a platform, 0 unknown (logged).
        int32_t KindOf(const mrt::Ref<mrt::String>& id);
        // Writes the two texts where they differ from the card's last ones.
        void UpdateTexts(GameCard& card);

        // A routine on the kit under the owner's tag, kept in the list.
        static void StartTween(const std::string& tag, Tweens& list, std::shared_ptr<corokit::ICoroutine> routine);
        // Every routine of the tag stops; the list empties.
        static void StopTweens(const std::string& tag, Tweens& list);
        std::string TweenTag() const;

        static void Bind(mrt::ClassBuilder<SalesChartBoard>& c);

    private:
        mrt::Ref<IGameSession> Director();
        // Null for kind 0 (no template).
        mrt::Ref<GameCard> CreateCard(const mrt::Ref<mrt::String>& id, const mrt::Ref<mrt::String>& name, double position, double total);
        void AnimateBar(const mrt::Ref<ChartBar>& bar, double target, float duration);
        void AnimateTotal(const mrt::Ref<GameCard>& card, double target);
        void Retire(const mrt::Ref<GameCard>& card);
        Tweens tweens;
        mrt::Ref<mrt::Action<>> languageHandler;
        bool registered = false;
    };

    void RegisterSalesChartBoardClasses(mrt::Assembly& assembly);
}
