#pragma once

// The interface side of the static helpers: colours of controls and
// renderers, icons that show only with a sprite, the primary pointer.

#include "Platform/ManagedRuntime/Reflection.h"

namespace VezozEngine
{
    class Component;
    class RectTransform;
    class SpriteRenderer;
    struct Color;
}
namespace VezozEngine::UI
{
    class Image;
    class PointerEventData;
    class Selectable;
}

namespace Game
{
    class UiHelpers final : public mrt::Object
    {
        MRT_CLASS(UiHelpers, mrt::Object)
    public:
        static void SetSpriteColor(const mrt::Ref<VezozEngine::SpriteRenderer>& renderer, const VezozEngine::Color& color);
        // Only the normal colour changes; the rest of the colour block stays.
        static void SetNormalColor(const mrt::Ref<VezozEngine::UI::Selectable>& control, float r, float g, float b, float a);
        static void ShowIfSpriteSet(const mrt::Ref<VezozEngine::UI::Image>& image);
        // A second or later finger is not the primary pointer; the first
        // touch, mouse buttons (negative ids) and no data are.
        static bool IsPrimaryPointer(const mrt::Ref<VezozEngine::UI::PointerEventData>& eventData);
        // The first text on the component's object or below it shows the
        // localized text of the key; the key is resolved even without one.
        // Moves a centre-anchored rectangle back inside the device's
        // reference canvas (the listed devices' own reference left aside).
        static void KeepInsideCanvas(const mrt::Ref<VezozEngine::RectTransform>& rect);
        static void SetChildTextLocalized(const mrt::Ref<VezozEngine::Component>& root, const mrt::Ref<mrt::String>& key);
        // The widget's object active or not; untouched when it already is.
        static void SetVisible(const mrt::Ref<VezozEngine::Component>& widget, bool visible);

        static void Bind(mrt::ClassBuilder<UiHelpers>& c);
    };
}
