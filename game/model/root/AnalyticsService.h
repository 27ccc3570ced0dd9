#pragma once

// Analytics events, as the model sends them through the root.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IAnalyticsService : public mrt::Object
    {
        MRT_CLASS(IAnalyticsService, mrt::Object)
    public:
        virtual void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) = 0;
    };
}
