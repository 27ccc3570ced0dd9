#pragma once

// VezozEngine.Light, VezozEngine.GUILayer and VezozEngine.GUIElement: the
// colour of a light component and the hit test of the screen-space GUI
// elements, each forwarding to its internal call.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Color.h"
#include "managed/engine/Math/Vector.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class Light final : public Behaviour
    {
        MRT_CLASS(Light, Behaviour)
    public:
        Color get_color();
        void set_color(Color value);

        static void Bind(mrt::ClassBuilder<Light>& c);
    };

    // A legacy screen-space GUI element (the engine's abstract base).
    class GUIElement : public Behaviour
    {
        MRT_CLASS(GUIElement, Behaviour)
    };

    class GUILayer final : public Behaviour
    {
        MRT_CLASS(GUILayer, Behaviour)
    public:
        // The element hit at the position, or null; z is dropped.
        mrt::Ref<GUIElement> HitTest(Vector3 screenPosition);
        mrt::Ref<GUIElement> HitTest(Vector2 screenPosition);

        static void Bind(mrt::ClassBuilder<GUILayer>& c);
    };

    void RegisterLightClasses(mrt::Assembly& coreModule);
}
