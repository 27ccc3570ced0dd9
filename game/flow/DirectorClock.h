#pragma once

// The director's time and weeks: frame time turned into game time, the
// tickers, the week tick, the due notifications and achievements, pause and
// resume with the speed listeners, and negative cash up to game over. It
// works on the clock's record (ClockState), which the director embeds, and
// steps the areas whose work runs every tick.

#include <atomic>
#include <memory>

#include "game/flow/DirectorState.h"

namespace Game
{
    class DirectorContracts;
    class DirectorCreation;
    class DirectorLabs;

    class DirectorClock final
    {
    public:
        using Platforms = ClockState::Platforms;

        // The director is the ticker whose place in the list the week step takes.
        DirectorClock(ClockState& state, DirectorServices& services, const SavingState& savingState, const ContractsState& contractsState,
                      ITicker& director, DirectorCreation& creation, DirectorContracts& contracts, DirectorLabs& labs)
            : state(state),
              services(services),
              savingState(savingState),
              contractsState(contractsState),
              director(director),
              creation(creation),
              contracts(contracts),
              labs(labs)
        {
        }
        DirectorClock(const DirectorClock&) = delete;
        DirectorClock& operator=(const DirectorClock&) = delete;

        bool AddTicker(ITicker* ticker);
        // The frame's time in milliseconds, as the player loop hands it down;
        // the process clock's instead while ReadFrameTimeFromProcessClock is on.
        void UpdateTime(double frameMs);
        // The one place the process clock is read, for callers that have no
        // frame (tests) and for runs whose frames stand for a stepped process
        // clock (the driven runs): its reading since the last one is the
        // frame's time; the first reading only starts it.
        void UpdateTimeFromProcessClock();
        // For the whole process: UpdateTime reads the process clock.
        static void ReadFrameTimeFromProcessClock(bool on);
        // Every ticker in the order they came, the week step in the director's place.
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
        // The clock the tickers step on: the frames' time summed, or the
        // process clock's reading of the frame. Taken once as the frame
        // begins, so the frame's game time and its tickers' time agree.
        double FrameClockMs = 0;
        // Everything that game or real time is pushed to, in the order added.
        mrt::Ref<mrt::List<mrt::Ref<ITicker>>> Tickers = mrt::New<mrt::List<mrt::Ref<ITicker>>>();

    private:
        ClockState& state;
        DirectorServices& services;
        const SavingState& savingState;
        const ContractsState& contractsState;
        ITicker& director;
        DirectorCreation& creation;
        DirectorContracts& contracts;
        DirectorLabs& labs;

        void StepFrame(double deltaMs);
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
