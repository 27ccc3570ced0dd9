#pragma once

// Analytics events, as the model sends them through the root.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IAnalyticsService : public mrt::Object
    {
        MRT_CLASS(IAnalyticsService, mrt::Object)
    public:
        using AddressDone = mrt::Function<void(mrt::Ref<mrt::String> address)>;
        using AddressFailed = mrt::Function<void(mrt::Ref<mrt::String> error)>;
        static constexpr const char* kNoPrivacyPage = "no analytics service answers the privacy request";

        // The address of the player's data-privacy page; exactly one answer
        // runs. Without an analytics back end there is none.
        virtual void RequestPrivacyUrl(AddressDone, AddressFailed failed)
        {
            if (failed)
                failed(mrt::Str(kNoPrivacyPage));
        }
        virtual void Send(const mrt::Ref<mrt::String>& eventName, const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>& parameters) = 0;
    };
}
