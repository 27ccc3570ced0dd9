#pragma once

// The signed-in player of the platform, as the model reads it through the root.

#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    class IPlatformAccount : public mrt::Object
    {
        MRT_CLASS(IPlatformAccount, mrt::Object)
    public:
        // The signed-in player's alias, or null.
        virtual mrt::Ref<mrt::String> GetPlayerAlias() = 0;
        virtual bool IsSignedIn() { return false; }
        virtual void SignOut() {}
    };
}
