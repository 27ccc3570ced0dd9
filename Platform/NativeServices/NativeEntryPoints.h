#pragma once

// The plug-in entry points by name. The stand-ins' own register at start;
// a test registers a fake under the same name. The game calls none of them
// directly: it looks the name up and calls what is found.

#include <cstdint>
#include <string_view>
#include <typeinfo>

namespace nativeservices
{
    using EntryPoint = void (*)();

    void RegisterEntryPoint(std::string_view name, EntryPoint function);
    // Null when nothing is registered under the name.
    EntryPoint FindEntryPoint(std::string_view name);

    // Entry points of other signatures are kept with their type, so a fake
    // of the wrong type is not found (null, as a missing one).
    void RegisterEntryPoint(std::string_view name, EntryPoint function, const std::type_info& type);
    EntryPoint FindEntryPoint(std::string_view name, const std::type_info& type);
    template <class F> void RegisterTypedEntryPoint(std::string_view name, F* function)
    {
        RegisterEntryPoint(name, reinterpret_cast<EntryPoint>(function), typeid(F*));
    }
    template <class F> F* FindTypedEntryPoint(std::string_view name) { return reinterpret_cast<F*>(FindEntryPoint(name, typeid(F*))); }
    // The stand-ins of every entry point of EntryPoints.inc.
    void RegisterStandInEntryPoints();

    // The screen rectangle of an object: its renderer's bounds projected
    // through the main camera, in pixels (x, y, width, height); an object
    // without a renderer gives an empty one. The object is the managed game
    // object; the stand-in needs the engine, so the game's plug-in helpers
    // register it under this name.
    struct ScreenRect
    {
        float x = 0, y = 0, width = 0, height = 0;
    };
    using ScreenRectFunction = ScreenRect(void* gameObject);
    inline constexpr std::string_view kScreenRectEntryPoint = "NativeScreen_GetScreenRect";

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
