#pragma once

// Numbers of the company's records that the save record keeps as they are:
// a game project's development state (GameProject::state) and the kind of a
// choice an event leaves for later weeks (EventOption::Kind).

#include <cstdint>

namespace Game
{
    struct ProjectState
    {
        enum : int32_t
        {
            NotStarted = 0,    // made but not yet confirmed
            InDevelopment = 2, // confirmed on the creation steps
            Released = 4,      // after the release
        };
    };

    struct EventOptionKind
    {
        enum : int32_t
        {
            MidYearEntry = 4, // the value of the automatic mid-year entry
        };
    };
}
