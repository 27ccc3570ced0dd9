/*
 * Feeds the shared pointer handling of the base class from touches, or from the left mouse button
 * where touch is missing. UpdateModule keeps the last two mouse positions, ShouldActivateModule
 * compares them to decide whether the module wants control, and Process then picks the source of
 * input. That choice is asked anew at each use rather than stored, so a change in touch support
 * takes effect at once.
 */
#include "managed/ui/EventSystems/TouchInputModule.h"

#include <string>

#include "managed/engine/Scripting/EngineAttributes.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace VezozEngine::UI
{
    TouchInputModule::TouchInputModule() = default;
    TouchInputModule::~TouchInputModule() = default;

    bool TouchInputModule::UseFakeInput() { return !get_input()->get_touchSupported(); }

    void TouchInputModule::UpdateModule()
    {
        const mrt::Ref<EventSystem> system = get_eventSystem();
        // Losing focus ends a running drag, but the positions below are still updated.
        if (Alive(system) && !system->get_isFocused())
            EndDragOfInputPointerEvent();
        // The old position must be saved before it is overwritten, or the two would always be
        // equal and no movement would be seen.
        m_LastMousePosition = m_MousePosition;
        m_MousePosition = get_input()->get_mousePosition();
    }

    bool TouchInputModule::IsModuleSupported() { return m_ForceModuleActive || get_input()->get_touchSupported(); }

    bool TouchInputModule::ShouldActivateModule()
    {
        // A refusal by the base class wins even over the force flag.
        if (!PointerInputModule::ShouldActivateModule())
            return false;
        if (m_ForceModuleActive)
            return true;
        if (UseFakeInput())
        {
            const bool wantsEnable = get_input()->GetMouseButtonDown(0);
            // Any movement is enough: from (0, 0) to (3, 4) the squared distance is 25. An unmoved
            // mouse gives 0 and needs a button press instead.
            return wantsEnable || (m_MousePosition - m_LastMousePosition).get_sqrMagnitude() > 0.0f;
        }
        return get_input()->get_touchCount() > 0;
    }

    void TouchInputModule::Process()
    {
        if (UseFakeInput())
            FakeTouches();
        else
            ProcessTouchEvents();
    }

    void TouchInputModule::FakeTouches()
    {
        const mrt::Ref<MouseState> mouseData = GetMousePointerEventData(0);
        const mrt::Ref<MouseButtonEventData> leftMouseData = mouseData->GetButtonState(PointerEventData::InputButton::Left)->get_eventData();
        const mrt::Ref<PointerEventData> pointer = leftMouseData->buttonData;
        // A finger that has just landed has not moved yet, so movement made before the press must
        // not count towards this touch.
        if (leftMouseData->PressedThisFrame())
            pointer->delta = Vector2(0.0f, 0.0f);
        ProcessTouchPress(pointer, leftMouseData->PressedThisFrame(), leftMouseData->ReleasedThisFrame());
        // The mouse record stays after release: the mouse is still there.
        if (get_input()->GetMouseButton(0))
        {
            // These run only while the button is held, so the mouse causes no hover between
            // presses, just as a lifted finger causes none.
            ProcessMove(pointer);
            ProcessDrag(pointer);
        }
    }

    void TouchInputModule::DeactivateModule()
    {
        PointerInputModule::DeactivateModule();
        ClearSelection();
    }

    mrt::Ref<mrt::String> TouchInputModule::ToString() const
    {
        // UseFakeInput is not const, hence the cast; it only queries the input.
        const bool fake = const_cast<TouchInputModule*>(this)->UseFakeInput();
        std::string text = fake ? "Input: Faked" : "Input: Touch";
        if (fake)
        {
            mrt::Ref<PointerEventData> pointer;
            // If no record exists for the left button yet, the text is just the heading.
            if (m_PointerData->TryGetValue(kMouseLeftId, pointer) && pointer != nullptr)
                text += "\n" + mrt::ToUtf8(pointer->ToString());
        }
        else
        {
            // Adds one line per pointer that has a record, starting for example with "Pointer 0:
            // ".
            for (const auto& pair : *m_PointerData)
                if (pair.Value != nullptr)
                    text += "\nPointer " + std::to_string(pair.Key) + ": " + mrt::ToUtf8(pair.Value->ToString());
        }
        return mrt::Str(text);
    }

    void TouchInputModule::Bind(mrt::ClassBuilder<TouchInputModule>& c)
    {
        c.Attr<AddComponentMenu>(mrt::Str("Event/Touch Input Module"));
        c.Attr<mrt::ObsoleteAttribute>("TouchInputModule is no longer required as Touch input is now handled in StandaloneInputModule.");
        // The former name lets data stored under m_AllowActivationOnStandalone load into this
        // field.
        c.Field("m_ForceModuleActive", &TouchInputModule::m_ForceModuleActive)
            .Private()
            .Attr<SerializeField>()
            .Attr<Serialization::FormerlySerializedAsAttribute>(mrt::Str("m_AllowActivationOnStandalone"));
        constexpr const char* kStandaloneObsolete =
            "allowActivationOnStandalone has been deprecated. Use forceModuleActive instead (VezozUpgradable) -> forceModuleActive";
        // The old accessors stay callable by name and work on the same field as the new ones.
        c.Method("get_allowActivationOnStandalone", &TouchInputModule::get_allowActivationOnStandalone).Attr<mrt::ObsoleteAttribute>(kStandaloneObsolete);
        c.Method("set_allowActivationOnStandalone", &TouchInputModule::set_allowActivationOnStandalone, {"value"})
            .Attr<mrt::ObsoleteAttribute>(kStandaloneObsolete);
        c.Method("get_forceModuleActive", &TouchInputModule::get_forceModuleActive);
        c.Method("set_forceModuleActive", &TouchInputModule::set_forceModuleActive, {"value"});
        c.Method("Process", &TouchInputModule::Process);
    }
}
