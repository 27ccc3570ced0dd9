#pragma once

// The process clock: seconds since the machine booted, read from
// CLOCK_BOOTTIME so that setting the wall clock never makes time jump, and
// counting the time the machine slept. Tests and the headless driver replace
// it with a stepped clock that moves only when told to. Every reader of time
// in the process (the engine's clocks and the game's wall-clock reading) goes
// through GetClockSeconds, so a stepped run is the same run every time.
//
// Safe to call from any thread.

namespace appshell
{
    // The current reading of the process clock, in seconds. Never decreases.
    double GetClockSeconds();

    // Switches to the stepped clock. It starts at the current reading, so
    // readers see no jump, and then stands still until StepClock. When
    // nothing has read the clock yet it starts at a fixed reading instead:
    // the rounding of the readings that follow then does not depend on how
    // long the machine has been up, so a stepped run is the same everywhere.
    void UseSteppedClock();
    // Moves the stepped clock forward. False, with nothing changed, when the
    // clock is not stepped or the step is negative or not a number.
    bool StepClock(double seconds);
    // Back to the boot-time clock; it goes on from the stepped reading when
    // that is ahead, so the clock still never goes backwards.
    void UseSystemClock();
    bool IsClockStepped();
}
