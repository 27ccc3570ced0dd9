#pragma once

// The legacy input state that scripts read: which keys and mouse buttons are
// held, went down or went up this frame (three bit sets of 670 key codes),
// the named axes, the joystick table (row 0 merges joysticks 1..16), the
// mouse, the characters typed this frame, the input-method state, whether a
// text field has focus and the quit request. Platform code writes it; the
// player loop advances it once per frame. Main thread only.

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class InputManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(InputManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    enum
    {
        kKeyWordCount = (kKeyCodeCount + 31) / 32,
        kJoystickRowCount = 17,
        kJoystickAxisCount = 28,
        kMouseButtonCount = 7,
    };

    explicit InputManager(MemLabelId label);

    // Zeroes every axis and key state.
    void CheckConsistency() override;
    // The default axes again; the composition text emptied.
    void Reset() override;

    void SetKeyState(int32_t key, bool down);
    void SetJoystickPosition(int32_t row, int32_t axis, float value);
    float GetJoystickPosition(int32_t row, int32_t axis) const;

    // Once per frame: merges the joysticks into row 0, then updates every axis
    // with the frame's scaled delta time.
    void ProcessInput();
    // Every axis, key, joystick value and mouse delta back to zero.
    void ResetInputAxes();
    // End of frame: the per-frame key sets, mouse deltas and typed text clear.
    void InputEndFrame();

    // The value of the largest magnitude among the axes of that name (raw
    // for key axes, processed otherwise), the first one on a tie; 0 if none.
    float GetAxisRaw(const core::string& name) const;
    float GetAxisRaw(const char* name, size_t length) const;
    // Whether a key of any key axis of that name went down / up this frame.
    bool GetButtonDown(const core::string& name) const;
    bool GetButtonUp(const core::string& name) const;
    bool GetButtonDown(const char* name, size_t length) const;
    bool GetButtonUp(const char* name, size_t length) const;

    // Whether any key went down / up this frame: without one no button query
    // by name can answer true.
    bool AnyKeyDownThisFrame() const { return AnyBit(m_ThisFrameKeyDown); }
    bool AnyKeyUpThisFrame() const { return AnyBit(m_ThisFrameKeyUp); }
    // Whether every axis reads 0 and stays so until input arrives: an axis
    // query by any name answers 0 then.
    bool AxesAtZero() const { return m_AtRest && m_AxesAtZero; }

    // Key queries by code; 0 and codes outside 1..669 answer false.
    bool IsKeyHeldOrDown(int32_t key) const;
    bool GetKeyDown(int32_t key) const { return TestBit(m_ThisFrameKeyDown, key); }
    bool GetKeyUp(int32_t key) const { return TestBit(m_ThisFrameKeyUp, key); }
    bool GetKeyHeld(int32_t key) const { return TestBit(m_CurrentKeyState, key); }

    // Mutable axes may change under the next frame: it updates them again.
    dynamic_array<InputAxis>& GetAxes()
    {
        m_AtRest = false;
        return m_Axes;
    }
    const dynamic_array<InputAxis>& GetAxes() const { return m_Axes; }

    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta)
    {
        m_MouseDelta = delta;
        m_AtRest = false;
    }
    const Vector2f& GetMouseScrollDelta() const { return m_MouseScrollDelta; }
    void SetMouseScrollDelta(const Vector2f& delta)
    {
        m_MouseScrollDelta = delta;
        m_AtRest = false;
    }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }

    const core::string& GetInputString() const { return m_InputString; }
    void AppendInputString(const core::string& text) { m_InputString += text; }
    const core::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const core::string& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }
    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool focused) { m_TextFieldInput = focused; }

    bool ShouldQuit() const { return m_ShouldQuit; }
    int32_t GetExitCode() const { return m_ExitCode; }
    void SetShouldQuit(bool quit, int32_t exitCode = 0)
    {
        m_ShouldQuit = quit;
        m_ExitCode = exitCode;
    }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }

    // Version 2: the axes ("m_Axes"). Stored data of version 1 or older read
    // through its type tree gains the "Submit", "Submit", "Cancel" defaults.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // Code 0 is "no key": an axis without a key never fires, even when a
    // platform reports a key it has no code for as 0.
    static bool TestBit(const uint32_t* bits, int32_t key)
    {
        return key > 0 && key < kKeyCodeCount && (bits[key >> 5] & (1u << (key & 31))) != 0;
    }
    static bool AnyBit(const uint32_t* bits)
    {
        for (int word = 0; word < kKeyWordCount; ++word)
            if (bits[word] != 0)
                return true;
        return false;
    }
    template<bool Down>
    bool ButtonChanged(const char* name, size_t length) const;
    // No key held or down, no joystick off centre, no mouse motion, and every
    // key axis settled where falling back leaves it (at 0, or without gravity).
    bool InputAndAxesAtRest() const;

    dynamic_array<InputAxis> m_Axes;
    uint32_t m_CurrentKeyState[kKeyWordCount];
    uint32_t m_ThisFrameKeyDown[kKeyWordCount];
    uint32_t m_ThisFrameKeyUp[kKeyWordCount];
    Vector2f m_MouseDelta;
    Vector2f m_MouseScrollDelta;
    Vector2f m_MousePosition;
    float m_JoystickPos[kJoystickRowCount][kJoystickAxisCount];
    core::string m_InputString;
    core::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    int32_t m_IMECompositionMode;
    bool m_ShouldQuit;
    int32_t m_ExitCode;
    bool m_SimulateMouseWithTouches;
    // Set by a frame that found everything at rest: until something feeds
    // the axes again, a frame's update would leave every value as it is, so
    // it is skipped (a headless run has no input in any frame).
    bool m_AtRest = false;
    // At rest, every axis's value and raw value are 0 (of either sign).
    bool m_AxesAtZero = false;
};

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();

// The player loop's input systems: "EarlyUpdate/UpdateInputManager",
// "PreUpdate/CheckTexFieldInput", "PostLateUpdate/InputEndFrame" and
// "PostLateUpdate/ResetInputAxis" (which resets the axes once when a text
// field gained focus during the frame). Each does nothing without a manager.
void UpdateInputManagerSystem();
void CheckTextFieldInputSystem();
void InputEndFrameSystem();
void ResetInputAxisSystem();

// Names of joysticks as the code that feeds them numbers them: every name
// ever asked for keeps its place, after the platform's own joysticks.
class JoystickNameRegistry
{
public:
    typedef void (*PlatformNamesFunction)(std::vector<core::string>& names);

    // -1 for a null name; else the name's place (appended on first use) plus
    // the number of platform joysticks, refreshed at most once a second.
    int32_t GetJoystickIndex(const char* name);
    void SetConnected(const char* name, bool connected);

    struct Entry
    {
        core::string name;
        bool connected;
    };
    const std::vector<Entry>& GetNames() const { return m_Names; }
    const std::vector<core::string>& GetPlatformNames() const { return m_PlatformNames; }
    // Where the platform's joystick names come from; none until the
    // platform's joystick bridge sets it.
    static void SetPlatformNamesFunction(PlatformNamesFunction function);

private:
    double m_LastPlatformRefresh = -1.0e9;
    std::vector<core::string> m_PlatformNames;
    std::vector<Entry> m_Names;
};

JoystickNameRegistry& GetJoystickNameRegistry();

// Plain start-up and shut-down steps: the type's registration (its class
// initialiser builds the key-name map, its clean-up frees it), and the
// manager made and placed in its slot (for runs without loaded managers).
void RegisterInputManagerType();
InputManager* CreateInputManager();
void DestroyInputManager();

// The platform's part of the scene-load reset (its touch table): the player
// sets it once its input is up; a single scene load runs it after resetting
// the axes.
void SetSceneLoadInputReset(void (*reset)());
void RunSceneLoadInputReset();
