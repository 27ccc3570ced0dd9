/*
 * Feeds the shell's touches, keys, joystick axes and motion samples into the engine's input
 * manager and GUI event queue. Start-up decides from the player settings whether the new input
 * backend, the legacy input or both run, and the frame update follows that choice: backend first,
 * then the published touches, a mouse emulated from them and the game controllers. The emulation
 * remembers the last frame's fingers and position to find movement and button changes. Motion
 * samples go into one shared record that readers see by reference.
 */
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"

#include <algorithm>
#include <cfloat>
#include <new>

#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    IosGyroSample s_Gyro;
    IosNewInputBackend* s_IosNewInputBackend = nullptr;

    // Undoes the placement new of IosPlayerInitInput: the destructor by hand, then the memory back
    // under the label it was allocated with. The pointer must not be null here; clearing it
    // afterwards lets a later start create a new backend.
    void DestroyNewInputBackend()
    {
        s_IosNewInputBackend->~IosNewInputBackend();
        FreeWithLabel(s_IosNewInputBackend, kMemInput);
        s_IosNewInputBackend = nullptr;
    }

    struct MouseEmulation
    {
        int previousActive = 0;
        Vector2f previousPosition;
        bool previousPressed[2] = {false, false};
    };
    MouseEmulation s_Mouse;

    // Goes up once per stored vector, not once per complete sample, so a changed value tells a
    // reader that something was written.
    uint64_t s_GyroWrites = 0;

    void Store3(float* to, float x, float y, float z)
    {
        ++s_GyroWrites;
        to[0] = x;
        to[1] = y;
        to[2] = z;
    }

    int32_t HeldModifiers(const InputManager& input)
    {
        const struct
        {
            int32_t left, right, bit;
        } keys[] = {{303, 304, InputEvent::kShift}, {305, 306, InputEvent::kControl},
                    {307, 308, InputEvent::kAlt}, {309, 310, InputEvent::kCommand}};
        // Left and right of a pair set the same bit: keys 303 and 304 together give kShift once,
        // 303 with 306 gives kShift | kControl.
        int32_t modifiers = 0;
        for (const auto& k : keys)
            if (input.IsKeyHeldOrDown(k.left) || input.IsKeyHeldOrDown(k.right))
                modifiers |= k.bit;
        return modifiers;
    }
}

void IosPlayerInitInput()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    if (settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem && s_IosNewInputBackend == nullptr)
    {
        s_IosNewInputBackend = new (AllocateWithLabel(sizeof(IosNewInputBackend), kMemInput)) IosNewInputBackend();
        // A backend that fails to start is destroyed at once, so a pointer that is still set after
        // start-up means an initialised backend, and the legacy input can come up either way.
        if (!s_IosNewInputBackend->Initialize())
        {
            PrintConsole("Could not initialize new input system\n");
            DestroyNewInputBackend();
        }
    }
    const bool legacy = settings == nullptr || !settings->disableOldInputManagerSupport;
    IosPlayerSetLegacyInputEnabled(legacy);
    ResetMouseEmulation();
    JoystickNameRegistry::SetPlatformNamesFunction(&IosPlayerGetJoystickNames);
    if (legacy)
    {
        IosPlayerSetTouchFrame(1);
        IosPlayerClearTouchRecords();
        IosPlayerClearAccelerationSamples();
    }
    // A single scene load starts the touches afresh.
    SetSceneLoadInputReset(legacy ? &IosPlayerResetTouches : nullptr);
}

void IosPlayerUpdateInput()
{
    // The backend's controller and sensor deliveries come each frame, with
    // or without the legacy input.
    if (s_IosNewInputBackend != nullptr)
        s_IosNewInputBackend->Update();
    appshell::WindowBackend* window = appshell::WindowBackend::Current();
    if (!IosPlayerIsLegacyInputEnabled())
    {
        if (window != nullptr)
            window->TouchesTaken(false);
        return;
    }
    IosPlayerPublishTouches();
    // What the window system held back for the next frame comes in after
    // the publish, into the live table.
    if (window != nullptr)
        window->TouchesTaken(true);
    SimulateMouseWithTouches(0);
    IosShellPollGameControllers();
}

void IosPlayerShutdownInput()
{
    // The hooks go first, so neither a scene load nor a joystick name query calls back into input
    // that is being torn down.
    SetSceneLoadInputReset(nullptr);
    JoystickNameRegistry::SetPlatformNamesFunction(nullptr);
    if (s_IosNewInputBackend != nullptr)
    {
        s_IosNewInputBackend->Shutdown();
        DestroyNewInputBackend();
    }
    if (!IosPlayerIsLegacyInputEnabled())
        return;
    IosPlayerClearTouchRecords();
    IosPlayerClearAccelerationSamples();
    IosPlayerStopOrientationNotifications();
}

void IosPlayerInputSetKey(int32_t key, bool down)
{
    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->SetKeyState(key, down);
    InputEvent event(0);
    event.type = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
    event.keycode = (uint16_t)key;
    // Only 1 to 127 count as text: key 97 gives character 97 and appends 'a' on the press, key 303
    // gives character 0 and appends nothing. The event is queued even without an input manager.
    const bool ascii = key >= 1 && key <= 127;
    event.character = ascii ? (uint16_t)key : 0;
    if (down && ascii && input != nullptr)
        input->AppendInputString(core::string(1, (char)key));
    GetInputEventQueue().QueueEvent(event);
}

void IosPlayerInputSetJoystickPosition(int32_t row, int32_t axis, float value)
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetJoystickPosition(row, axis, value);
}

void IosPlayerStoreGyroRotationRate(float x, float y, float z) { Store3(s_Gyro.rotationRate, x, y, z); }
void IosPlayerStoreGyroRotationRateUnbiased(float x, float y, float z) { Store3(s_Gyro.rotationRateUnbiased, x, y, z); }
void IosPlayerStoreGravity(float x, float y, float z) { Store3(s_Gyro.gravity, x, y, z); }
void IosPlayerStoreUserAcceleration(float x, float y, float z) { Store3(s_Gyro.userAcceleration, x, y, z); }

void IosPlayerStoreAttitude(float x, float y, float z, float w)
{
    Store3(s_Gyro.attitude, x, y, z);
    s_Gyro.attitude[3] = w;
}

uint64_t IosPlayerGyroSampleWrites()
{
    return s_GyroWrites;
}

IosNewInputBackend* IosPlayerGetNewInputBackend()
{
    return s_IosNewInputBackend;
}

// A live reference: later stores show through it, so a caller that needs a steady sample has to
// copy it.
const IosGyroSample& IosPlayerGetGyroSample()
{
    return s_Gyro;
}

void ResetMouseEmulation()
{
    s_Mouse = MouseEmulation();
}

void SimulateMouseWithTouches(int32_t display)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;

    // The buttons: one more held for each finger on the screen.
    const int active = IosPlayerGetActiveTouchCount();
    bool pressed[3];
    for (int i = 0; i < 3; ++i)
    {
        // Fingers map to buttons by count, not by identity. Going from two to one keeps button 0
        // held, releases button 1 and leaves button 2 alone, as only buttons below the previous
        // count are released. The flags are filled whatever the simulation setting, since the GUI
        // events below use them.
        pressed[i] = i < active;
        if (input->GetSimulateMouseWithTouches())
        {
            if (i < active)
                input->SetKeyState(kMouseButton0KeyCode + i, true);
            else if (i < s_Mouse.previousActive)
                input->SetKeyState(kMouseButton0KeyCode + i, false);
        }
    }
    s_Mouse.previousActive = active;

    // The position: the fingers' mean; a cancelled touch takes the mouse
    // off the screen.
    const int count = IosPlayerGetTouchCount();
    Vector2f sum(0.0f, 0.0f);
    int tapCount = 1;
    for (int i = 0; i < count; ++i)
    {
        IosScriptTouch touch;
        if (!IosPlayerGetTouch(i, touch))
            continue;
        // The highest tap count becomes the click count, at least 1. It has its own loop because
        // the one below stops at a cancelled touch.
        tapCount = std::max(tapCount, touch.tapCount);
    }
    for (int i = 0; i < count; ++i)
    {
        IosScriptTouch touch;
        if (!IosPlayerGetTouch(i, touch))
            continue;
        if (touch.phase == kTouchCanceled)
        {
            // Scaling by the touch count later still leaves this far outside the screen: two
            // touches give half of FLT_MAX.
            sum = Vector2f(FLT_MAX, FLT_MAX);
            break;
        }
        if (touch.type == kTouchIndirect)
            continue;
        sum = sum + touch.position;
    }
    float restingX = 0.0f, restingY = 0.0f;
    if (count > 0)
    {
        const Vector2f position = sum * (1.0f / (float)count);
        input->SetMousePosition(position);
        input->SetMouseDelta(position - s_Mouse.previousPosition);
        input->SetMouseScrollDelta(Vector2f(0.0f, 0.0f));
        s_Mouse.previousPosition = position;
    }
    else if (const appshell::WindowBackend* window = appshell::WindowBackend::Current();
             window != nullptr && window->GetRestingPointer(restingX, restingY))
    {
        // No touch: a window's pointer resting over it is where the mouse is.
        const Vector2f position(restingX, restingY);
        input->SetMousePosition(position);
        input->SetMouseDelta(position - s_Mouse.previousPosition);
        s_Mouse.previousPosition = position;
    }

    // The GUI's mouse events.
    const float screenHeight = IosPlayerScreenPixelSize().y;
    InputEvent base(display);
    // GUI positions count y from the top, the mouse position from the bottom: on a screen 1000
    // high, y 200 becomes 800.
    base.mousePosition = Vector2f(input->GetMousePosition().x, screenHeight - input->GetMousePosition().y);
    base.delta = input->GetMouseDelta();
    base.pressure = 1.0f;
    base.clickCount = tapCount;

    const Vector2f delta = input->GetMouseDelta();
    const Vector2f scroll = input->GetMouseScrollDelta();
    // Compares squared lengths, so a movement below about 0.001 queues nothing, while a delta of
    // (3, 4) gives 25 and does.
    if (delta.x * delta.x + delta.y * delta.y + scroll.x * scroll.x + scroll.y * scroll.y > 1e-6f)
    {
        InputEvent move(base);
        move.type = InputEvent::kMouseMove;
        move.button = 0;
        // A drag needs the button held in this frame and the last; the frame of the press itself
        // sends a plain move, then the down event. Button 1 wins when both are held.
        if (pressed[0] && s_Mouse.previousPressed[0])
            move.type = InputEvent::kMouseDrag;
        if (pressed[1] && s_Mouse.previousPressed[1])
        {
            move.type = InputEvent::kMouseDrag;
            move.button = 1;
        }
        move.modifiers = HeldModifiers(*input);
        GetInputEventQueue().QueueEvent(move);
    }
    for (int b = 0; b < 2; ++b)
    {
        if (pressed[b] == s_Mouse.previousPressed[b])
            continue;
        InputEvent change(base);
        change.button = b;
        change.type = pressed[b] ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        GetInputEventQueue().QueueEvent(change);
        if (!pressed[b])
        {
            // Off every control, so none keeps the released press.
            InputEvent away(display);
            away.type = InputEvent::kMouseUp;
            away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
            GetInputEventQueue().QueueEvent(away);
        }
        // Written only now, since the drag test above needs the last frame's value; left
        // unwritten, the same change would be sent again each frame.
        s_Mouse.previousPressed[b] = pressed[b];
    }
}
