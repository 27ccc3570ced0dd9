/*
 * Keeps a position in a list of steps beside a wait clock, and neither moves the other. The owner
 * arms a wait, passes time in, and when TakeDue answers true runs its step and moves the index
 * itself. Under Carry the clock counts up towards waitFor; under Drop it counts down to zero.
 */
#include "game/ui/StepSequencer.h"

#include <string>

#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    void StepSequencer::Setup(const mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>>& steps, const mrt::Ref<mrt::Object>& owner)
    {
        Steps = steps;
        Owner = owner;
        Index = -1;
    }

    void StepSequencer::SetupSteps(int32_t count, const mrt::Ref<mrt::Object>& owner)
    {
        // The entries are null because just their number matters here; Current therefore returns
        // null for such steps.
        auto steps = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
        for (int32_t i = 0; i < count; ++i)
            steps->Add(nullptr);
        Setup(steps, owner);
    }

    void StepSequencer::Advance()
    {
        if (IsLast() || !Steps)
        {
            if (Log)
                Log->Warning(mrt::Str(kPastLastWarning));
            return;
        }
        ++Index;
    }

    void StepSequencer::GoTo(int32_t index)
    {
        if (!Steps || index < 0 || index >= Steps->Count())
        {
            if (Log)
                Log->Warning(mrt::Str(kNoSuchStepWarning) + mrt::Str(std::to_string(index)));
            return;
        }
        Index = index;
    }

    // An empty or absent list has no last step, so the answer there is false.
    bool StepSequencer::IsLast() const { return Steps && Steps->Count() > 0 && Index >= Steps->Count() - 1; }

    mrt::Ref<mrt::Object> StepSequencer::Current() const
    {
        return Steps && Index >= 0 && Index < Steps->Count() ? (*Steps)[Index] : nullptr;
    }

    bool StepSequencer::Wait(float seconds)
    {
        // A wait of zero is still armed while skipping, so TakeDue can answer true without time
        // passing, and the false result tells the caller not to wait.
        if (Skipping)
        {
            Hold(0);
            return false;
        }
        Hold(seconds);
        return true;
    }

    void StepSequencer::Hold(float seconds)
    {
        armed = true;
        if (WaitLeftover == Leftover::Carry)
            waitFor = seconds;
        else
            clock = seconds;
    }

    void StepSequencer::PassTime(float seconds)
    {
        if (WaitLeftover == Leftover::Carry)
            clock += seconds;
        else
            clock -= seconds;
    }

    bool StepSequencer::IsWaiting() const
    {
        if (WaitLeftover == Leftover::Carry)
            return armed && clock < waitFor;
        return clock > 0;
    }

    bool StepSequencer::TakeDue()
    {
        if (!armed || IsWaiting())
            return false;
        armed = false;
        // A wait of 0.5 after 0.8 seconds leaves 0.3 on the clock, so a following wait of 0.2 is
        // due at once and leaves 0.1.
        if (WaitLeftover == Leftover::Carry)
            clock -= waitFor;
        return true;
    }

    void StepSequencer::ResetClock()
    {
        clock = 0;
        waitFor = 0;
        armed = false;
    }

    void StepSequencer::Bind(mrt::ClassBuilder<StepSequencer>& c) { c.Field("Index", &StepSequencer::Index); }

    void RegisterStepSequencerClasses(mrt::Assembly& a) { a.Register<StepSequencer>("Game", "StepSequencer"); }
}
