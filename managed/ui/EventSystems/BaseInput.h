/*
 * Wraps the engine's static Input calls in virtual methods, so that input modules read through an
 * object that can be replaced. The class keeps no state of its own: getters ask Input at each call
 * and setters write through to it. BaseInputModule::get_input decides which instance a module
 * reads.
 */
#pragma once

// The input source of the input modules: every query goes to the engine's
// input, so that a subclass or an override can feed the UI from elsewhere.

#include <cstdint>

#include "managed/engine/EngineTypes.h"
#include "managed/engine/Input/Input.h"
#include "managed/ui/EventSystems/UIBehaviour.h"

namespace VezozEngine::UI
{
    // A subclass placed on the module's object is not picked up by itself, because get_input looks
    // for exactly this class; it has to be passed to set_inputOverride.
    class BaseInput : public UIBehaviour
    {
        MRT_CLASS(BaseInput, UIBehaviour)
    public:
        virtual mrt::Ref<mrt::String> get_compositionString() { return Input::get_compositionString(); }
        virtual IMECompositionMode get_imeCompositionMode() { return Input::get_imeCompositionMode(); }
        // The value goes to the engine's shared input, so it affects all readers and not just this
        // component.
        virtual void set_imeCompositionMode(IMECompositionMode value) { Input::set_imeCompositionMode(value); }
        virtual Vector2 get_compositionCursorPos() { return Input::get_compositionCursorPos(); }
        virtual void set_compositionCursorPos(Vector2 value) { Input::set_compositionCursorPos(value); }
        virtual bool get_mousePresent() { return Input::get_mousePresent(); }
        virtual bool GetMouseButtonDown(int32_t button) { return Input::GetMouseButtonDown(button); }
        virtual bool GetMouseButtonUp(int32_t button) { return Input::GetMouseButtonUp(button); }
        virtual bool GetMouseButton(int32_t button) { return Input::GetMouseButton(button); }
        // Relative to the main display's rendering resolution.
        virtual Vector2 get_mousePosition();
        virtual Vector2 get_mouseScrollDelta() { return Input::get_mouseScrollDelta(); }
        virtual bool get_touchSupported() { return Input::get_touchSupported(); }
        virtual int32_t get_touchCount() { return Input::get_touchCount(); }
        // The index is passed on unchecked; valid ones run from 0 to get_touchCount() - 1.
        virtual Touch GetTouch(int32_t index) { return Input::GetTouch(index); }
        virtual float GetAxisRaw(const mrt::Ref<mrt::String>& axisName) { return Input::GetAxisRaw(axisName); }
        virtual bool GetButtonDown(const mrt::Ref<mrt::String>& buttonName) { return Input::GetButtonDown(buttonName); }

        static void Bind(mrt::ClassBuilder<BaseInput>& c);
    };
}
