#pragma once

// The real-time wait the flow's effects, transitions and delays yield: it
// ignores the time scale.

#include "managed/engine/Scripting/CustomYieldInstruction.h"

namespace TallowinCommonCore
{
    using RealTimeWait = VezozEngine::WaitForSecondsRealtime;
}
