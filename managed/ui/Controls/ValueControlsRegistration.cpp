/*
 * Makes the slider and the scrollbar known to the managed runtime, together with their direction
 * enums, event types and the scrollbar's click repeat enumerator. The interfaces of each class are
 * listed by hand beside its registration.
 */
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Controls/Slider.h"
#include "managed/ui/Controls/ValueControls.h"

namespace VezozEngine::UI
{
    void RegisterValueControlClasses(mrt::Assembly& ui)
    {
        // Written with a dot, unlike the C++ namespace. Nested types take the outer type's name
        // and a slash, as in Slider/Direction.
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<Slider>(kNamespace, "Slider")
            .Implements<IDragHandler>()
            .Implements<IInitializePotentialDragHandler>()
            .Implements<ICanvasElement>();
        ui.Register<Slider::Direction>(kNamespace, "Slider/Direction")
            .Value("LeftToRight", Slider::Direction::LeftToRight)
            .Value("RightToLeft", Slider::Direction::RightToLeft)
            .Value("BottomToTop", Slider::Direction::BottomToTop)
            .Value("TopToBottom", Slider::Direction::TopToBottom);
        ui.Register<Slider::SliderEvent>(kNamespace, "Slider/SliderEvent").Serializable();

        // Unlike the slider, the scrollbar also handles the start of a drag.
        ui.Register<Scrollbar>(kNamespace, "Scrollbar")
            .Implements<IBeginDragHandler>()
            .Implements<IDragHandler>()
            .Implements<IInitializePotentialDragHandler>()
            .Implements<ICanvasElement>();
        ui.Register<Scrollbar::Direction>(kNamespace, "Scrollbar/Direction")
            .Value("LeftToRight", Scrollbar::Direction::LeftToRight)
            .Value("RightToLeft", Scrollbar::Direction::RightToLeft)
            .Value("BottomToTop", Scrollbar::Direction::BottomToTop)
            .Value("TopToBottom", Scrollbar::Direction::TopToBottom);
        ui.Register<Scrollbar::ScrollEvent>(kNamespace, "Scrollbar/ScrollEvent").Serializable();
        // In C++ this is a class of its own beside Scrollbar, but it is registered under the
        // nested name Scrollbar/ClickRepeat.
        ui.Register<ScrollbarClickRepeat>(kNamespace, "Scrollbar/ClickRepeat").Implements<mrt::IEnumerator>();
    }
}
