/*
 * Declares two classes of static functions, with the enums they exchange with scripts and the
 * engine. Results come back by value and neither class declares any data, so there is nothing to
 * create or keep in step. RegisterInputClasses makes the types known to an assembly, while each
 * class's Bind lists its methods by name.
 */
#pragma once

// VezozEngine.Input: the engine's input manager as scripts read it (keys,
// buttons, axes, mouse, touches, text composition), and VezozEngine.Cursor.
// The engine checks every key code, button and touch index and raises
// ArgumentException for a bad one; nothing is checked here.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/EngineTypes.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    // Names only two codes, but the fixed underlying type lets a KeyCode hold any 32-bit number,
    // so other keys pass through by cast.
    enum class KeyCode : int32_t
    {
        None = 0,
        Escape = 27,
    };

    // These numbers cross to the engine unchanged, so reordering or renumbering them would change
    // the mode that is set.
    enum class IMECompositionMode : int32_t
    {
        Auto = 0,
        On = 1,
        Off = 2,
    };

    // Passed as a number in both directions, so the values are part of the contract with the
    // engine.
    enum class CursorLockMode : int32_t
    {
        None = 0,
        Locked = 1,
        Confined = 2,
    };

    class Input final : public mrt::Object
    {
        MRT_CLASS(Input, mrt::Object)
    public:
        static bool GetKey(KeyCode key);
        static bool GetKeyUp(KeyCode key);
        static bool GetKeyDown(KeyCode key);
        static float GetAxisRaw(const mrt::Ref<mrt::String>& axisName);
        static bool GetButtonDown(const mrt::Ref<mrt::String>& buttonName);
        static bool GetButtonUp(const mrt::Ref<mrt::String>& buttonName);
        static bool GetMouseButton(int32_t button);
        static bool GetMouseButtonDown(int32_t button);
        static bool GetMouseButtonUp(int32_t button);
        static Touch GetTouch(int32_t index);
        static int32_t get_touchCount();
        static bool get_touchSupported();
        static bool get_mousePresent();
        static Vector3 get_mousePosition();
        static Vector2 get_mouseScrollDelta();
        static IMECompositionMode get_imeCompositionMode();
        static void set_imeCompositionMode(IMECompositionMode value);
        static mrt::Ref<mrt::String> get_compositionString();
        static Vector2 get_compositionCursorPos();
        static void set_compositionCursorPos(Vector2 value);

        static void Bind(mrt::ClassBuilder<Input>& c);
    };

    class Cursor final : public mrt::Object
    {
        MRT_CLASS(Cursor, mrt::Object)
    public:
        static void set_visible(bool value);
        static CursorLockMode get_lockState();
        static void set_lockState(CursorLockMode value);

        static void Bind(mrt::ClassBuilder<Cursor>& c);
    };

    // Takes the assembly from the caller and adds the three enums, Input and Cursor to it.
    void RegisterInputClasses(mrt::Assembly& coreModule);
}
