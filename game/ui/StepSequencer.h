#pragma once

// A sequencer of steps: the screens that play out in timed steps (the
// release report, the final score, the yearly show's result, the review
// reveal) keep their current step and their waits in it.

#include <cstdint>
#include <type_traits>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    // Walks a list of steps for an owner, one step at a time. A timed
    // sequence also waits before its steps: time passes in, and a step
    // whose wait has ended runs. A step that repeats (once per row, say)
    // arms another wait and stays where it is.
    class StepSequencer final : public mrt::Object
    {
        MRT_CLASS(StepSequencer, mrt::Object)
    public:
        static constexpr const char* kPastLastWarning = "StepSequencer: already at the last step";
        static constexpr const char* kNoSuchStepWarning = "StepSequencer: no such step ";

        // What an ended wait does with the time past its end.
        enum class Leftover : int32_t
        {
            // It goes to the next wait, so a long frame may end several
            // steps and a run keeps its pace whatever the frame rate.
            Carry,
            // It is lost: every wait starts counting from the step that armed it.
            Drop,
        };
        Leftover WaitLeftover = Leftover::Carry;
        // While set, a wait ends as it is armed and the rest of the run goes at once.
        bool Skipping = false;

        // Arms a wait before the next step; false, and nothing armed, while skipping.
        bool Wait(float seconds);
        // A wait that even a skip lets last until the next pass of time.
        void Hold(float seconds);
        void PassTime(float seconds);
        bool IsWaiting() const;
        // True once when the armed wait has ended; the carried time past it stays for the next.
        bool TakeDue();
        // Forgets the wait and the time carried.
        void ResetClock();

        mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> Steps;
        mrt::Ref<mrt::Object> Owner;
        int32_t Index = -1;
        mrt::Ref<TallowinCommonCore::Logger> Log;

        // A sequencer of the steps up to `last`, of an enum that names
        // their indices; it stands before the first until started.
        template <class TStep>
            requires std::is_enum_v<TStep>
        static mrt::Ref<StepSequencer> Of(TStep last, Leftover leftover = Leftover::Carry)
        {
            mrt::Ref<StepSequencer> sequencer = mrt::New<StepSequencer>();
            sequencer->WaitLeftover = leftover;
            sequencer->SetupSteps(static_cast<int32_t>(last) + 1, nullptr);
            return sequencer;
        }

        void Setup(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& steps, const mrt::Ref<mrt::Object>& owner);
        // Steps that are only their place in the run: the owner names them
        // by their index, the last being the end of the run.
        void SetupSteps(int32_t count, const mrt::Ref<mrt::Object>& owner);
        void Start() { Index = 0; }
        // Back before the first step, where nothing runs.
        void Stop() { Index = -1; }
        // One step on; a warning, and no move, at the last.
        void Advance();
        // To any step, for a run that goes back or passes steps over; a
        // warning, and no move, for a step the list does not hold.
        void GoTo(int32_t index);
        template <class TStep>
            requires std::is_enum_v<TStep>
        void GoTo(TStep step)
        {
            GoTo(static_cast<int32_t>(step));
        }
        // The current step by its enum name; meaningless before the start.
        template <class TStep>
            requires std::is_enum_v<TStep>
        TStep StepAs() const
        {
            return static_cast<TStep>(Index);
        }
        bool IsLast() const;
        bool IsStarted() const { return Index >= 0; }
        // Started and not yet at its last step.
        bool IsRunning() const { return Index >= 0 && !IsLast(); }
        mrt::Ref<mrt::Object> Current() const;

        static void Bind(mrt::ClassBuilder<StepSequencer>& c);

    private:
        // Carry: the time passed and not yet taken by a wait. Drop: the time left of the wait.
        float clock = 0;
        float waitFor = 0;
        bool armed = false;
    };

    void RegisterStepSequencerClasses(mrt::Assembly& assembly);
}
