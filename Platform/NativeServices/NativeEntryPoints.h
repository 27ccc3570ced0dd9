#pragma once

// The plug-in entry points by name. The stand-ins' own register at start;
// a test registers a fake under the same name. The game calls none of them
// directly: it looks the name up and calls what is found.

#include <cstdint>
#include <string_view>

namespace nativeservices
{
    using EntryPoint = void (*)();

    void RegisterEntryPoint(std::string_view name, EntryPoint function);
    // Null when nothing is registered under the name.
    EntryPoint FindEntryPoint(std::string_view name);
    // The stand-ins of every entry point of EntryPoints.inc.
    void RegisterStandInEntryPoints();

    // The review request's stand-in: the system decides nothing here, it
    // only counts.
    int32_t ReviewRequestCount();
    void ResetReviewRequestCount();
}

extern "C"
{
#define VZ_NATIVE_ENTRY_POINT(name) void name();
#include "Platform/NativeServices/EntryPoints.inc"
#undef VZ_NATIVE_ENTRY_POINT
}
