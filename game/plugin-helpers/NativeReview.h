#pragma once

// The store's own rating prompt, asked of the native review plug-in by its
// entry point. Down here so that every game area that decides to ask (the
// rating events among them) can.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    class RateAppRequest final : public mrt::Object
    {
        MRT_CLASS(RateAppRequest, mrt::Object)
    public:
        static constexpr const char* kEntryPoint = "NativeReview_RequestReview";
        static constexpr const char* kMissingEntryPoint = "RateAppRequest: the review entry point NativeReview_RequestReview is not there";
        // Returns at once; nothing comes back (the system decides whether the
        // prompt shows). Without the entry point it says so once.
        static void Request();
        static void Bind(mrt::ClassBuilder<RateAppRequest>&) {}
    };
}
