#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Scripting/CoreModulePeers.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/BaseInputModule.h"
#include "managed/ui/EventSystems/BaseRaycaster.h"
#include "managed/ui/EventSystems/EventSystem.h"
#include "managed/ui/EventSystems/ExecuteEvents.h"
#include "managed/ui/EventSystems/PhysicsRaycaster.h"

namespace VezozEngine::UI
{
    void RegisterEventSystemClasses(mrt::Assembly& ui)
    {
        constexpr const char* kNamespace = "VezozEngine.UI";
        ui.Register<UIBehaviour>(kNamespace, "UIBehaviour");

        ui.Register<IEventSystemHandler>(kNamespace, "IEventSystemHandler");
#define VZ_UI_REGISTER_HANDLER(Interface) ui.Register<Interface>(kNamespace, #Interface).Implements<IEventSystemHandler>();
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
        ui.Register<AbstractEventData>(kNamespace, "AbstractEventData");
        ui.Register<BaseEventData>(kNamespace, "BaseEventData");
        ui.Register<AxisEventData>(kNamespace, "AxisEventData");
        ui.Register<PointerEventData>(kNamespace, "PointerEventData");
        ui.Register<PointerEventData::InputButton>(kNamespace, "PointerEventData/InputButton")
            .Value("Left", PointerEventData::InputButton::Left)
            .Value("Right", PointerEventData::InputButton::Right)
            .Value("Middle", PointerEventData::InputButton::Middle);
        ui.Register<PointerEventData::FramePressState>(kNamespace, "PointerEventData/FramePressState")
            .Value("Pressed", PointerEventData::FramePressState::Pressed)
            .Value("Released", PointerEventData::FramePressState::Released)
            .Value("PressedAndReleased", PointerEventData::FramePressState::PressedAndReleased)
            .Value("NotChanged", PointerEventData::FramePressState::NotChanged);

        ui.Register<BaseInput>(kNamespace, "BaseInput");
        ui.Register<BaseInputModule>(kNamespace, "BaseInputModule");
        ui.Register<BaseRaycaster>(kNamespace, "BaseRaycaster");
        ui.Register<PhysicsRaycaster>(kNamespace, "PhysicsRaycaster");
        ui.Register<Physics2DRaycaster>(kNamespace, "Physics2DRaycaster");
        ui.Register<EventSystem>(kNamespace, "EventSystem");
    }
}
