/*
 * Registers the UI event types with the assembly under their managed names, so that they can be
 * found by name. One function does it all in a fixed order: handler interfaces, event records, the
 * event system with its input and raycaster classes, and last the event trigger. The order matters
 * because a registration may refer to types registered before it. Enum values are listed by hand
 * with their names, so a value added to an enum needs an entry here as well.
 */
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/EventTrigger.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"
#include "managed/ui/EventSystems/PhysicsRaycaster.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/EventSystems/TouchInputModule.h"

namespace VezozEngine::UI
{
    void RegisterEventSystemClasses(mrt::Assembly& ui)
    {
        // One constant for all registrations below, so that the types cannot end up in different
        // namespaces through a typing slip.
        constexpr const char* kNamespace = "VezozEngine.UI";
        // Comes first as a base class: EventSystem derives from it and is registered further down.
        ui.Register<UIBehaviour>(kNamespace, "UIBehaviour");

        // The marker has to be known before the handler kinds, each of which names it in
        // Implements.
        ui.Register<IEventSystemHandler>(kNamespace, "IEventSystemHandler");
// The # operator turns the macro argument into the registered name, so IDragHandler is registered
// as "IDragHandler" and the type and its name cannot drift apart.
#define VZ_UI_REGISTER_HANDLER(Interface) ui.Register<Interface>(kNamespace, #Interface).Implements<IEventSystemHandler>();
        // The kinds match those declared in EventInterfaces.h. A new kind needs a line here, and
        // one in the EventTrigger list below if the trigger implements it.
        VZ_UI_REGISTER_HANDLER(IPointerEnterHandler)
        VZ_UI_REGISTER_HANDLER(IPointerExitHandler)
        VZ_UI_REGISTER_HANDLER(IPointerDownHandler)
        VZ_UI_REGISTER_HANDLER(IPointerUpHandler)
        VZ_UI_REGISTER_HANDLER(IPointerClickHandler)
        VZ_UI_REGISTER_HANDLER(IInitializePotentialDragHandler)
        VZ_UI_REGISTER_HANDLER(IBeginDragHandler)
        VZ_UI_REGISTER_HANDLER(IDragHandler)
        VZ_UI_REGISTER_HANDLER(IEndDragHandler)
        VZ_UI_REGISTER_HANDLER(IDropHandler)
        VZ_UI_REGISTER_HANDLER(IScrollHandler)
        VZ_UI_REGISTER_HANDLER(IUpdateSelectedHandler)
        VZ_UI_REGISTER_HANDLER(ISelectHandler)
        VZ_UI_REGISTER_HANDLER(IDeselectHandler)
        VZ_UI_REGISTER_HANDLER(IMoveHandler)
        VZ_UI_REGISTER_HANDLER(ISubmitHandler)
        VZ_UI_REGISTER_HANDLER(ICancelHandler)
#undef VZ_UI_REGISTER_HANDLER

        ui.Register<MoveDirection>(kNamespace, "MoveDirection")
            .Value("Left", MoveDirection::Left)
            .Value("Up", MoveDirection::Up)
            .Value("Right", MoveDirection::Right)
            .Value("Down", MoveDirection::Down)
            .Value("None", MoveDirection::None);
        // The records follow their inheritance, base before derived: AbstractEventData,
        // BaseEventData, then the axis and pointer records.
        ui.Register<AbstractEventData>(kNamespace, "AbstractEventData");
        ui.Register<BaseEventData>(kNamespace, "BaseEventData");
        ui.Register<AxisEventData>(kNamespace, "AxisEventData");
        ui.Register<PointerEventData>(kNamespace, "PointerEventData");
        // A nested type is named with its outer class and a slash, and follows that class. The C++
        // scope operator does not appear in the registered name.
        ui.Register<PointerEventData::InputButton>(kNamespace, "PointerEventData/InputButton")
            .Value("Left", PointerEventData::InputButton::Left)
            .Value("Right", PointerEventData::InputButton::Right)
            .Value("Middle", PointerEventData::InputButton::Middle);
        // The strings are written out separately from the enumerators, so renaming one in the
        // header does not change the name registered here.
        ui.Register<PointerEventData::FramePressState>(kNamespace, "PointerEventData/FramePressState")
            .Value("Pressed", PointerEventData::FramePressState::Pressed)
            .Value("Released", PointerEventData::FramePressState::Released)
            .Value("PressedAndReleased", PointerEventData::FramePressState::PressedAndReleased)
            .Value("NotChanged", PointerEventData::FramePressState::NotChanged);

        // The event system before the modules: their required-components mark names it.
        ui.Register<EventSystem>(kNamespace, "EventSystem");
        ui.Register<BaseInput>(kNamespace, "BaseInput");
        ui.Register<BaseInputModule>(kNamespace, "BaseInputModule");
        ui.Register<BaseRaycaster>(kNamespace, "BaseRaycaster");
        ui.Register<PhysicsRaycaster>(kNamespace, "PhysicsRaycaster");
        ui.Register<Physics2DRaycaster>(kNamespace, "Physics2DRaycaster");

        // The outer class precedes its nested button and mouse state types, and the two concrete
        // input modules come after them.
        ui.Register<PointerInputModule>(kNamespace, "PointerInputModule");
        ui.Register<PointerInputModule::MouseButtonEventData>(kNamespace, "PointerInputModule/MouseButtonEventData");
        ui.Register<PointerInputModule::ButtonState>(kNamespace, "PointerInputModule/ButtonState");
        ui.Register<PointerInputModule::MouseState>(kNamespace, "PointerInputModule/MouseState");
        ui.Register<StandaloneInputModule>(kNamespace, "StandaloneInputModule");
        // The enum stays registered with both values although it carries an obsolete mark, so its
        // names can still be resolved.
        ui.Register<StandaloneInputModule::InputMode>(kNamespace, "StandaloneInputModule/InputMode")
            .Value("Mouse", StandaloneInputModule::InputMode::Mouse)
            .Value("Buttons", StandaloneInputModule::InputMode::Buttons)
            .Attr<mrt::ObsoleteAttribute>("Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously.");
        ui.Register<TouchInputModule>(kNamespace, "TouchInputModule");

        // Has one value for each of the seventeen handler kinds registered above. The list order
        // here differs from theirs, which does no harm because each name is paired with its
        // enumerator explicitly.
        ui.Register<EventTriggerType>(kNamespace, "EventTriggerType")
            .Value("PointerEnter", EventTriggerType::PointerEnter)
            .Value("PointerExit", EventTriggerType::PointerExit)
            .Value("PointerDown", EventTriggerType::PointerDown)
            .Value("PointerUp", EventTriggerType::PointerUp)
            .Value("PointerClick", EventTriggerType::PointerClick)
            .Value("Drag", EventTriggerType::Drag)
            .Value("Drop", EventTriggerType::Drop)
            .Value("Scroll", EventTriggerType::Scroll)
            .Value("UpdateSelected", EventTriggerType::UpdateSelected)
            .Value("Select", EventTriggerType::Select)
            .Value("Deselect", EventTriggerType::Deselect)
            .Value("Move", EventTriggerType::Move)
            .Value("InitializePotentialDrag", EventTriggerType::InitializePotentialDrag)
            .Value("BeginDrag", EventTriggerType::BeginDrag)
            .Value("EndDrag", EventTriggerType::EndDrag)
            .Value("Submit", EventTriggerType::Submit)
            .Value("Cancel", EventTriggerType::Cancel);
        // A template over the event argument; this call registers the event classes that pass a
        // BaseEventData reference. It therefore follows the registration of that record and
        // precedes the trigger types.
        Events::RegisterVezozEventClasses<mrt::Ref<BaseEventData>>(ui);
        // The interfaces are repeated here by hand because registration takes them from these
        // calls. The list has to agree with the interfaces the C++ class really implements.
        ui.Register<EventTrigger>(kNamespace, "EventTrigger")
            .Implements<IPointerEnterHandler>()
            .Implements<IPointerExitHandler>()
            .Implements<IPointerDownHandler>()
            .Implements<IPointerUpHandler>()
            .Implements<IPointerClickHandler>()
            .Implements<IInitializePotentialDragHandler>()
            .Implements<IBeginDragHandler>()
            .Implements<IDragHandler>()
            .Implements<IEndDragHandler>()
            .Implements<IDropHandler>()
            .Implements<IScrollHandler>()
            .Implements<IUpdateSelectedHandler>()
            .Implements<ISelectHandler>()
            .Implements<IDeselectHandler>()
            .Implements<IMoveHandler>()
            .Implements<ISubmitHandler>()
            .Implements<ICancelHandler>();
        // Both nested types are marked serializable, so that they can be stored as part of a
        // component's saved data.
        ui.Register<EventTrigger::TriggerEvent>(kNamespace, "EventTrigger/TriggerEvent").Serializable();
        ui.Register<EventTrigger::Entry>(kNamespace, "EventTrigger/Entry").Serializable();
    }
}
