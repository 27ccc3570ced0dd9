/*
 * Carries each script-side input and cursor call over to an engine internal call and hands the
 * answer back. Strings go over as raw pointers, enums as their 32-bit numbers, and structs through
 * the address of a local that the engine reads or fills. No state is kept here, so each call asks
 * the engine anew. The Bind methods and RegisterInputClasses then attach these functions and their
 * types to the names that the managed runtime knows them by.
 */
#include "managed/engine/Input/Input.h"

#include <cstring>

// The slots header is included once for each list and reads the list named by MRT_ICALL_LIST at
// that point, so each define has to stay directly above its include.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Input.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Cursor.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    // The internal calls for keys end in Int and take a plain number, while the names bound for
    // scripts stay GetKey, GetKeyUp and GetKeyDown. Any number is passed on, including codes that
    // KeyCode has no name for.
    bool Input::GetKey(KeyCode key) { return icall::Input::GetKeyInt((int32_t)key); }
    bool Input::GetKeyUp(KeyCode key) { return icall::Input::GetKeyUpInt((int32_t)key); }
    bool Input::GetKeyDown(KeyCode key) { return icall::Input::GetKeyDownInt((int32_t)key); }
    float Input::GetAxisRaw(const mrt::Ref<mrt::String>& axisName) { return icall::Input::GetAxisRaw(axisName.Get()); }
    bool Input::GetButtonDown(const mrt::Ref<mrt::String>& buttonName) { return icall::Input::GetButtonDown(buttonName.Get()); }
    bool Input::GetButtonUp(const mrt::Ref<mrt::String>& buttonName) { return icall::Input::GetButtonUp(buttonName.Get()); }
    bool Input::GetMouseButton(int32_t button) { return icall::Input::GetMouseButton(button); }
    bool Input::GetMouseButtonDown(int32_t button) { return icall::Input::GetMouseButtonDown(button); }
    bool Input::GetMouseButtonUp(int32_t button) { return icall::Input::GetMouseButtonUp(button); }

    Touch Input::GetTouch(int32_t index)
    {
        Touch touch;
        // The engine fills the touch through the pointer. Clearing it first means that whatever
        // the call doesn't write comes back as zero and not as stack garbage.
        std::memset(&touch, 0, sizeof(touch));
        icall::Input::GetTouch_Injected(index, &touch);
        return touch;
    }

    int32_t Input::get_touchCount() { return icall::Input::get_touchCount(); }
    bool Input::get_touchSupported() { return icall::Input::get_touchSupported(); }
    bool Input::get_mousePresent() { return icall::Input::get_mousePresent(); }

    Vector3 Input::get_mousePosition()
    {
        // Given a defined value before the call, so a position the engine leaves unwritten reads
        // as the origin.
        Vector3 position(0.0f, 0.0f, 0.0f);
        icall::Input::get_mousePosition_Injected(&position);
        return position;
    }

    Vector2 Input::get_mouseScrollDelta()
    {
        Vector2 delta(0.0f, 0.0f);
        icall::Input::get_mouseScrollDelta_Injected(&delta);
        return delta;
    }

    // The cast maps nothing: the engine's number becomes the enum value as it is, so On must be 1
    // on both sides.
    IMECompositionMode Input::get_imeCompositionMode() { return (IMECompositionMode)icall::Input::get_imeCompositionMode(); }
    void Input::set_imeCompositionMode(IMECompositionMode value) { icall::Input::set_imeCompositionMode((int32_t)value); }
    mrt::Ref<mrt::String> Input::get_compositionString() { return icall::Input::get_compositionString(); }

    Vector2 Input::get_compositionCursorPos()
    {
        Vector2 position(0.0f, 0.0f);
        icall::Input::get_compositionCursorPos_Injected(&position);
        return position;
    }

    // The address is that of this function's own copy of the argument, which is valid only until
    // the call returns.
    void Input::set_compositionCursorPos(Vector2 value) { icall::Input::set_compositionCursorPos_Injected(&value); }

    // Pairs each method with the name it is registered under. The names are plain strings that the
    // compiler can't check against the functions, so a rename has to be made in both places, and
    // properties keep their get_ and set_ prefixes.
    void Input::Bind(mrt::ClassBuilder<Input>& c)
    {
        c.Method("GetKey", &Input::GetKey);
        c.Method("GetKeyUp", &Input::GetKeyUp);
        c.Method("GetKeyDown", &Input::GetKeyDown);
        c.Method("GetAxisRaw", &Input::GetAxisRaw);
        c.Method("GetButtonDown", &Input::GetButtonDown);
        c.Method("GetButtonUp", &Input::GetButtonUp);
        c.Method("GetMouseButton", &Input::GetMouseButton);
        c.Method("GetMouseButtonDown", &Input::GetMouseButtonDown);
        c.Method("GetMouseButtonUp", &Input::GetMouseButtonUp);
        c.Method("GetTouch", &Input::GetTouch);
        c.Method("get_touchCount", &Input::get_touchCount);
        c.Method("get_touchSupported", &Input::get_touchSupported);
        c.Method("get_mousePresent", &Input::get_mousePresent);
        c.Method("get_mousePosition", &Input::get_mousePosition);
        c.Method("get_mouseScrollDelta", &Input::get_mouseScrollDelta);
        c.Method("get_imeCompositionMode", &Input::get_imeCompositionMode);
        c.Method("set_imeCompositionMode", &Input::set_imeCompositionMode);
        c.Method("get_compositionString", &Input::get_compositionString);
        c.Method("get_compositionCursorPos", &Input::get_compositionCursorPos);
        c.Method("set_compositionCursorPos", &Input::set_compositionCursorPos);
    }

    void Cursor::set_visible(bool value) { icall::Cursor::set_visible(value); }
    CursorLockMode Cursor::get_lockState() { return (CursorLockMode)icall::Cursor::get_lockState(); }
    // Sends the number of the lock mode, the reverse of the cast in get_lockState: Confined goes
    // over as 2 and reads back from 2.
    void Cursor::set_lockState(CursorLockMode value) { icall::Cursor::set_lockState((int32_t)value); }

    void Cursor::Bind(mrt::ClassBuilder<Cursor>& c)
    {
        c.Method("set_visible", &Cursor::set_visible);
        c.Method("get_lockState", &Cursor::get_lockState);
        c.Method("set_lockState", &Cursor::set_lockState);
    }

    // Registers the enums and both classes in the assembly it is given, under the VezozEngine
    // namespace.
    void RegisterInputClasses(mrt::Assembly& coreModule)
    {
        // Registered without any named values, unlike the two enums below, which list each of
        // theirs.
        coreModule.Register<KeyCode>("VezozEngine", "KeyCode");
        coreModule.Register<IMECompositionMode>("VezozEngine", "IMECompositionMode").Value("Auto", IMECompositionMode::Auto)
            .Value("On", IMECompositionMode::On).Value("Off", IMECompositionMode::Off);
        coreModule.Register<CursorLockMode>("VezozEngine", "CursorLockMode").Value("None", CursorLockMode::None)
            .Value("Locked", CursorLockMode::Locked).Value("Confined", CursorLockMode::Confined);
        coreModule.Register<Input>("VezozEngine", "Input");
        coreModule.Register<Cursor>("VezozEngine", "Cursor");
    }
}
