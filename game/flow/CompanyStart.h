#pragma once

// The start of a new company as its panel writes it: no game in the making
// and the game length the player chose. The director's game creation
// answers it.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class ICompanyStart : public mrt::Object
    {
        MRT_CLASS(ICompanyStart, mrt::Object)
    public:
        virtual void StartCompany(float lengthFactor) = 0;
    };
}
