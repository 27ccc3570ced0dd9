/*
 * Forwards the static quality properties to engine internal calls and registers them by name with
 * the managed runtime; nothing is cached here, so each read asks the engine again.
 */
#include "managed/engine/Graphics/QualitySettings.h"

// Has to be defined before the include below, which uses it to find the list of calls.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/QualitySettings.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    int32_t QualitySettings::get_vSyncCount() { return icall::QualitySettings::get_vSyncCount(); }

    void QualitySettings::set_vSyncCount(int32_t value) { icall::QualitySettings::set_vSyncCount(value); }

    ColorSpace QualitySettings::get_activeColorSpace()
    {
        // The cast does not check the number; -1 arrives as Uninitialized.
        return static_cast<ColorSpace>(icall::QualitySettings::get_activeColorSpace());
    }

    void QualitySettings::Bind(mrt::ClassBuilder<QualitySettings>& c)
    {
        c.Method("get_vSyncCount", &QualitySettings::get_vSyncCount);
        c.Method("set_vSyncCount", &QualitySettings::set_vSyncCount);
        c.Method("get_activeColorSpace", &QualitySettings::get_activeColorSpace);
    }

    void RegisterQualitySettingsClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<ColorSpace>("VezozEngine", "ColorSpace");
        coreModule.Register<QualitySettings>("VezozEngine", "QualitySettings");
    }
}
