#pragma once

// VezozEngine.Screen: size, density and orientation of the device screen,
// read from the engine's screen manager on every call (a rotation shows in
// the next read). VezozEngine.Resolution: one display mode.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    struct Resolution
    {
        int32_t m_Width;
        int32_t m_Height;
        int32_t m_RefreshRate;

        int32_t get_width() const { return m_Width; }
        int32_t get_height() const { return m_Height; }
        int32_t get_refreshRate() const { return m_RefreshRate; }
        mrt::Ref<mrt::String> ToString() const;
    };
    static_assert(sizeof(Resolution) == 12);

    class Screen final : public mrt::Object
    {
        MRT_CLASS(Screen, mrt::Object)
    public:
        static int32_t get_width();
        static int32_t get_height();
        static float get_dpi();
        static int32_t get_orientation() { return GetScreenOrientation(); }

        static void Bind(mrt::ClassBuilder<Screen>& c);

    private:
        static int32_t GetScreenOrientation();
    };

    void RegisterScreenClasses(mrt::Assembly& coreModule);
}
