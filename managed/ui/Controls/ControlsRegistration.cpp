/*
 * Makes the raycaster, the controls, their style records and their enums known to the assembly by
 * name. Interfaces and enum values are listed by hand, so a change to a class's interfaces or to
 * an enum has to be repeated here.
 */
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/ControlsRegistration.h"
#include "managed/ui/Controls/Selectable.h"
#include "managed/ui/Controls/Toggle.h"
#include "managed/ui/Core/GraphicRaycaster.h"

namespace VezozEngine::UI
{
    void RegisterControlsClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        // Registered under its bare name; a nested type further down carries its outer type's name
        // and a slash, as in "Navigation/Mode".
        ui.Register<ColorBlock>(kNamespace, "ColorBlock");
        ui.Register<AnimationTriggers>(kNamespace, "AnimationTriggers");
        ui.Register<SpriteState>(kNamespace, "SpriteState");
        ui.Register<Navigation>(kNamespace, "Navigation");
        // Each value pairs a text name with the C++ constant. The text is independent of the C++
        // spelling, so renaming a constant does not rename it here.
        ui.Register<Navigation::Mode>(kNamespace, "Navigation/Mode")
            .Value("None", Navigation::Mode::None)
            .Value("Horizontal", Navigation::Mode::Horizontal)
            .Value("Vertical", Navigation::Mode::Vertical)
            .Value("Automatic", Navigation::Mode::Automatic)
            .Value("Explicit", Navigation::Mode::Explicit);

        ui.Register<GraphicRaycaster>(kNamespace, "GraphicRaycaster");
        ui.Register<GraphicRaycaster::BlockingObjects>(kNamespace, "GraphicRaycaster/BlockingObjects")
            .Value("None", GraphicRaycaster::BlockingObjects::None)
            .Value("TwoD", GraphicRaycaster::BlockingObjects::TwoD)
            .Value("ThreeD", GraphicRaycaster::BlockingObjects::ThreeD)
            .Value("All", GraphicRaycaster::BlockingObjects::All);

        // The seven handler interfaces of the common base are declared once, here.
        ui.Register<Selectable>(kNamespace, "Selectable")
            .Implements<IMoveHandler>()
            .Implements<IPointerDownHandler>()
            .Implements<IPointerUpHandler>()
            .Implements<IPointerEnterHandler>()
            .Implements<IPointerExitHandler>()
            .Implements<ISelectHandler>()
            .Implements<IDeselectHandler>();
        ui.Register<Selectable::Transition>(kNamespace, "Selectable/Transition")
            .Value("None", Selectable::Transition::None)
            .Value("ColorTint", Selectable::Transition::ColorTint)
            .Value("SpriteSwap", Selectable::Transition::SpriteSwap)
            .Value("Animation", Selectable::Transition::Animation);
        ui.Register<Selectable::SelectionState>(kNamespace, "Selectable/SelectionState")
            .Value("Normal", Selectable::SelectionState::Normal)
            .Value("Highlighted", Selectable::SelectionState::Highlighted)
            .Value("Pressed", Selectable::SelectionState::Pressed)
            .Value("Disabled", Selectable::SelectionState::Disabled);

        // Only the two interfaces that Button adds to its base are named; the move, pointer and
        // selection handlers stand on Selectable's entry.
        ui.Register<Button>(kNamespace, "Button").Implements<IPointerClickHandler>().Implements<ISubmitHandler>();
        // The event is the type of a serialized field in Button, so its class has to be
        // serializable too.
        ui.Register<Button::ButtonClickedEvent>(kNamespace, "Button/ButtonClickedEvent").Serializable();

        ui.Register<ToggleGroup>(kNamespace, "ToggleGroup");
        // Besides click and submit, the toggle is declared as a canvas element, which Button is
        // not.
        ui.Register<Toggle>(kNamespace, "Toggle").Implements<IPointerClickHandler>().Implements<ISubmitHandler>().Implements<ICanvasElement>();
        ui.Register<Toggle::ToggleTransition>(kNamespace, "Toggle/ToggleTransition")
            .Value("None", Toggle::ToggleTransition::None)
            .Value("Fade", Toggle::ToggleTransition::Fade);
        ui.Register<Toggle::ToggleEvent>(kNamespace, "Toggle/ToggleEvent").Serializable();
    }
}
