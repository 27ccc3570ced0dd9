#pragma once

// VezozEngine.QualitySettings: the vertical synchronisation of the current
// quality level and the project's colour space, as the application root's
// frame-rate policy sets and reads them. Each member forwards to its
// internal call.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    // The engine's colour-space numbers; Uninitialized while the player
    // settings are not loaded.
    enum class ColorSpace : int32_t
    {
        Uninitialized = -1,
        Gamma = 0,
        Linear = 1,
    };

    class QualitySettings final : public mrt::Object
    {
        MRT_CLASS(QualitySettings, mrt::Object)
    public:
        static int32_t get_vSyncCount();
        static void set_vSyncCount(int32_t value);
        static ColorSpace get_activeColorSpace();

        static void Bind(mrt::ClassBuilder<QualitySettings>& c);
    };

    void RegisterQualitySettingsClasses(mrt::Assembly& coreModule);
}
