#pragma once

// The weekly processor's price factors, as the model reads them through the root.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class GameProject;

    // The weekly processor's price factors.
    class IPriceFactors : public mrt::Object
    {
        MRT_CLASS(IPriceFactors, mrt::Object)
    public:
        virtual double GetFactorForText(const mrt::Ref<mrt::String>& categoryText) = 0;
        virtual double GetProjectFactor(GameProject* project) = 0;
    };
}
