#pragma once

// The driver inside the player program. The player's entry calls
// PreparePlayerDriver before the shell starts; without "-drive" it does
// nothing. With it, the process clock becomes the stepped clock (500 ms a
// frame), the game's wall-clock reading follows it, the run gets a data
// folder of its own, and after every frame the driver makes its choices on
// the game the first scene brought up. At the end of the career it prints
// the summary and quits through Application.Quit.

namespace driver
{
    // -1: go on with the player; otherwise the status to end the process with
    // at once (a malformed driver switch, whose error is printed).
    int PreparePlayerDriver(int argc, const char* const* argv);
}
