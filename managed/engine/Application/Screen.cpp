#include "managed/engine/Application/Screen.h"

#include "managed/engine/SharedInternals/VezozString.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Screen.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    mrt::Ref<mrt::String> Resolution::ToString() const
    {
        return VezozString::Format(u"{0} x {1} @ {2}Hz", {m_Width, m_Height, m_RefreshRate});
    }

    int32_t Screen::get_width() { return icall::Screen::get_width(); }
    int32_t Screen::get_height() { return icall::Screen::get_height(); }
    float Screen::get_dpi() { return icall::Screen::get_dpi(); }
    int32_t Screen::GetScreenOrientation() { return icall::Screen::GetScreenOrientation(); }

    void Screen::Bind(mrt::ClassBuilder<Screen>& c)
    {
        c.Method("get_width", &Screen::get_width);
        c.Method("get_height", &Screen::get_height);
        c.Method("get_dpi", &Screen::get_dpi);
        c.Method("get_orientation", &Screen::get_orientation);
        c.Method("GetScreenOrientation", &Screen::GetScreenOrientation).Private();
    }

    void RegisterScreenClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Resolution>("VezozEngine", "Resolution");
        coreModule.Register<Screen>("VezozEngine", "Screen");
    }
}
