/*
 * Fills the UI assembly by calling each area's registration function in one fixed order. The order
 * is the contract: a class must find its bases, interfaces and field types already registered.
 */
#include "managed/ui/UiRegistration.h"

#include "managed/ui/Controls/ControlsRegistration.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/Controls/ScrollRect.h"
#include "managed/ui/Controls/ValueControls.h"
#include "managed/ui/Core/CanvasUpdateRegistry.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Core/MaskableGraphic.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/InputField/InputField.h"
#include "managed/ui/Layout/CanvasScaler.h"
#include "managed/ui/Layout/LayoutGroup.h"
#include "managed/ui/Layout/LayoutUtility.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/Tweens.h"

namespace VezozEngine::UI
{
    // Interfaces before the classes that implement them; each area adds
    // its own line.
    void RegisterUiClasses(mrt::Assembly& ui)
    {
        RegisterEventSystemClasses(ui);
        RegisterTweenClasses(ui);
        RegisterUiCoreClasses(ui);
        RegisterMaskingClasses(ui);
        RegisterLayoutClasses(ui);
        RegisterCanvasScalerClasses(ui);
        RegisterImageClasses(ui);
        RegisterControlsClasses(ui);
        RegisterValueControlClasses(ui);
        RegisterLayoutComponentClasses(ui);
        RegisterScrollClasses(ui);
        // Text implements ILayoutElement, so it follows the layout lines. The input field and the
        // dropdown both work on Text components, so they come after it.
        RegisterTextClasses(ui);
        RegisterInputFieldClasses(ui);
        RegisterDropdownClasses(ui);
    }
}
