#pragma once

// The moment "-drive-stop-at" names: the first frame on which the game
// shows that flow state (the screen-state machine's current state), or on
// which the company's game week has reached that week.

#include <cstdint>
#include <string>

#include "tools/HeadlessDriver/DriverOptions.h"

namespace driver
{
    // The screen-state machine's current state name; empty before the
    // first scene brought it up.
    std::string CurrentFlowStateName();
    bool StopMomentReached(const DriverOptions& options, int64_t week);
}
