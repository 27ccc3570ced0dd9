#pragma once

// What the status HUD asks of a cash row (the row prefab's component): the
// entry's amount and label, its height and its slide-in share, each 0..1.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class CashLogEntry;

    class ICashRow
    {
    public:
        virtual ~ICashRow() = default;
        virtual void SetEntry(const mrt::Ref<CashLogEntry>& entry) = 0;
        virtual void SetHeightFactor(float factor) = 0;
        virtual void SetReveal(float share) = 0;
    };
}
