#pragma once

// The least of the managed logging front that the engine API's own callers
// use: plain messages of any object, turned into text and handed to the
// engine log.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    class Debug
    {
    public:
        Debug() = delete;
        // Log type 3 (a plain message), no context.
        static void Log(mrt::Ref<mrt::Object> message);
        static void LogWarning(mrt::Ref<mrt::Object> message, mrt::Ref<Object> context);
        static void LogError(mrt::Ref<mrt::Object> message);
        // The message's text: "Null" for null, else its own text conversion
        // (formattable values in the invariant culture).
        static mrt::Ref<mrt::String> GetString(const mrt::Ref<mrt::Object>& message);
    };
}
