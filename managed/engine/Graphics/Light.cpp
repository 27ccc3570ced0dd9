/*
 * Passes light colours and GUI hit tests to the engine through pointers to local values, and
 * registers the component types involved. Neither component keeps a managed copy, so each read or
 * test asks the engine afresh.
 */
#include "managed/engine/Graphics/Light.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Light.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GUILayer.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    Color Light::get_color()
    {
        // Starts as all zeros, alpha included, so the result is defined even if the engine writes
        // nothing.
        Color value(0.0f, 0.0f, 0.0f, 0.0f);
        icall::Light::get_color_Injected(this, &value);
        return value;
    }
    void Light::set_color(Color value) { icall::Light::set_color_Injected(this, &value); }

    void Light::Bind(mrt::ClassBuilder<Light>& c)
    {
        c.Method("get_color", &Light::get_color);
        c.Method("set_color", &Light::set_color);
    }

    // Building the Vector2 selects the other overload: (10, 20, 5) is tested as (10, 20).
    mrt::Ref<GUIElement> GUILayer::HitTest(Vector3 screenPosition) { return HitTest(Vector2(screenPosition.x, screenPosition.y)); }
    mrt::Ref<GUIElement> GUILayer::HitTest(Vector2 screenPosition)
    {
        return mrt::Cast<GUIElement>(icall::GUILayer::HitTest_Injected(this, &screenPosition));
    }

    void GUILayer::Bind(mrt::ClassBuilder<GUILayer>& c)
    {
        // The casts tell the two HitTest overloads apart; without them the member address is
        // ambiguous.
        c.Method("HitTest", static_cast<mrt::Ref<GUIElement> (GUILayer::*)(Vector3)>(&GUILayer::HitTest));
        c.Method("HitTest", static_cast<mrt::Ref<GUIElement> (GUILayer::*)(Vector2)>(&GUILayer::HitTest));
    }

    void RegisterLightClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Light>("VezozEngine", "Light");
        coreModule.Register<GUIElement>("VezozEngine", "GUIElement");
        coreModule.Register<GUILayer>("VezozEngine", "GUILayer");
    }
}
