#include "Runtime/Input/TimeManager.h"

TimeManager& GetTimeManager()
{
    // Plain data without a destructor of its own: safe to read during shut-down.
    static TimeManager s_TimeManager;
    return s_TimeManager;
}
