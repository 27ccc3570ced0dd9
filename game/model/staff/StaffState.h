#pragma once

// The work states of a staff member (Character::state), kept in the save
// record as their numbers.

#include <cstdint>

namespace Game
{
    struct StaffState
    {
        enum : int32_t
        {
            Idle = 0,         // no assignment; the update looks for work
            Developing = 1,   // the current game's development stage
            Researching = 2,  // research or training on the assigned item
            EngineWork = 3,   // the running engine project
            ContractWork = 4, // the active contract
            Reserved = 5,     // never assigned; counted as unavailable
            Vacation = 6,     // resting until recovered
        };
    };
}
