#pragma once

// The director's time and weeks: frame time turned into game time, the
// tickers, the week tick, the due notifications and achievements, pause and
// resume with the speed listeners, and negative cash up to game over. The
// director holds it and forwards its clock methods to it.

#include <atomic>
#include <memory>

#include "game/flow/GameDirector.h"

namespace Game
{
    class DirectorClock final
    {
    public:
        using Platforms = GameDirector::Platforms;

        explicit DirectorClock(GameDirector& director) : d(director) {}
        DirectorClock(const DirectorClock&) = delete;
        DirectorClock& operator=(const DirectorClock&) = delete;

        bool AddTicker(ITicker* ticker);
        void UpdateTime();
        void UpdateTickers();
        void Tick(double dt);
        void ShowDueNotifications(mrt::Function<void()> onDone = {});
        void CheckAchievements();
        void PauseGame(bool byInterface);
        void ResumeGame(bool byInterface);
        bool IsStopped() const;
        void add_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback);
        void remove_SpeedChanged(const mrt::Ref<mrt::Action<>>& callback);
        void CheckBankruptcy();
        void GameOverCheck();
        // The frame's wall-clock reading: UpdateTime takes it once as the
        // frame begins and the tickers step on the same reading, so the
        // frame's game time and its tickers' time come from one moment.
        double FrameClockMs = 0;
        // Everything that game or real time is pushed to, the director first.
        mrt::Ref<mrt::List<mrt::Ref<ITicker>>> Tickers = mrt::New<mrt::List<mrt::Ref<ITicker>>>();

    private:
        GameDirector& d;
        void RaiseSpeedChanged();
        void RefreshFilteredPlatforms();
        // The speed listeners, swapped whole so that any thread may add or remove one.
        struct SpeedListeners
        {
            using Callbacks = std::shared_ptr<const mrt::Ref<mrt::Action<>>>;
            std::atomic<Callbacks> list;
        };
        std::unique_ptr<SpeedListeners> m_SpeedChanged = std::make_unique<SpeedListeners>();
    };

    void RegisterDirectorClockClasses(mrt::Assembly& assembly);
}
