#pragma once

// The game in play as the model sees it (the director answers it from
// game/flow), and the running contract's work counters that staff work reads
// and moves.

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/RunningGame.h"
#include "game/model/data/ResearchItem.h"

namespace Game
{
    class Character;
    class Company;
    class GameProject;

    // The work counters of the running contract that staff work reads and
    // moves; kept by the director with its contract.
    class ContractWork final : public mrt::Object
    {
        MRT_CLASS(ContractWork, mrt::Object)
    public:
        bool active = false;
        // Still needed (above 0: the contract wants more of it).
        double designNeeded = 0;
        double techNeeded = 0;
        double designEmitted = 0;
        double techEmitted = 0;
        double designToEmit = 0;
        double techToEmit = 0;
        double designToDeliver = 0;
        double techToDeliver = 0;
        // Scales research from contract work; 0 leaves it alone.
        double researchFactor = 0;
        static void Bind(mrt::ClassBuilder<ContractWork>& c);
    };

    // The game in play as the model sees it: the running game (its company
    // and its pause, game/model/RunningGame.h), new ids, game time, the
    // development progress and what staff work moves. The director answers
    // it; the model never names the director.
    class IGameSession : public IRunningGame
    {
        MRT_CLASS(IGameSession, IRunningGame)
    public:
        // A new random GUID, 36 characters, hyphenated, lower case.
        virtual mrt::Ref<mrt::String> NewGuidString() = 0;
        virtual double GetGameTimeMs() = 0;
        virtual double GetDevelopmentProgress() = 0;
        // Whether the screens show fit hints (the player's switch; on until switched off).
        virtual bool ShowFitHints() { return true; }
        // Whether the released-games rows take taps (the first flag of the
        // director's options; off unless the options switch it on).
        virtual bool ReleasedRowsTakeTaps() { return false; }
        // --- staff work: what a staff member's work reads and moves ---
        // The current development stage, or null.
        virtual mrt::Ref<ResearchItem> GetCurrentStage() { return nullptr; }
        // Staff whose stage work carries this id.
        virtual int32_t CountStaffOnStage(const mrt::Ref<mrt::String>&) { return 0; }
        // Average progress of the engine, the member's research item and the stage above 0.8.
        virtual bool IsNearCompletion(Character*) { return false; }
        // The member has stopped; the phase ends once nobody is busy.
        virtual void ReportWorkFinished(Character*) {}
        // Moves the member's research item on (clamped to 1, handed back when complete).
        virtual void AdvanceResearch(Character*, double) {}
        virtual bool HasEngineProject() { return false; }
        virtual double GetEnginePointsToProduce() { return 0; }
        virtual double GetEnginePointsToDeliver() { return 0; }
        virtual void LowerEnginePointsToProduce() {}
        // A member's engine points landed: the member's work counts to the part's quality.
        virtual void DeliverEnginePoints(Character*, double) {}
        // The running contract's work counters, or null.
        virtual mrt::Ref<ContractWork> GetContractWork() { return nullptr; }
        virtual int32_t GetBubblesInFlight() { return 0; }
        virtual void ChangeBubblesInFlight(int32_t) {}
        virtual void RemoveBugs(int32_t) {}
        virtual void EndBugFixing() {}
        // The current game's bug-fixing record: done flag and start time (0: not started).
        virtual bool IsBugFixingComplete() { return false; }
        virtual double GetBugFixStartTime() { return 0; }
        virtual void SetBugFixStartTime(double) {}
        // A new value whenever a game is started or loaded.
        virtual double GetLoadStamp() { return 0; }
        // The running game's time-scale factor (1: the normal game length).
        virtual float GetTimeScaleFactor() { return 1.0f; }
        // The research runs in progress; null when there are none.
        virtual mrt::Ref<mrt::List<mrt::Ref<ResearchItem>>> GetActiveResearch() { return nullptr; }
        // Starts a research already paid for: a running copy of the item.
        virtual void StartResearchItem(const mrt::Ref<ResearchItem>&) {}
        // The director's second personal notice, once per company, after the given weeks.
        virtual void SchedulePersonalNoticeB(double) {}
        // The chart position a game gets when it wants this one: wanted itself
        // above 100, else the first one from wanted up that no other charting
        // released game holds.
        virtual double NextFreeNumber(GameProject* game, double wanted)
        {
            (void)game;
            return wanted;
        }
        // Moves the game clock on by one frame of the given milliseconds.
        virtual void UpdateTime(double frameMs) { (void)frameMs; }
    };
}
