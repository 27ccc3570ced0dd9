#pragma once

// The moment "-drive-stop-at" names: the first frame on which the game
// shows that flow state (the screen-state machine's current state), on
// which the company's game week has reached that week, or ("replies:N") on
// which the game shows a notification asking for N replies.

#include <cstdint>
#include <string>

#include "game/flow/AppRoot.h"
#include "tools/HeadlessDriver/DriverOptions.h"

namespace driver
{
    // The root's screen-state machine's current state name; empty before
    // the first scene brought it up.
    std::string CurrentFlowStateName(const mrt::Ref<Game::AppRoot>& root);
    bool StopMomentReached(const DriverOptions& options, int64_t week, const mrt::Ref<Game::AppRoot>& root);
    // The N of a "replies:N" moment (1 to 9); 0 for any other moment.
    int32_t StopMomentReplies(const DriverOptions& options);
}
