#pragma once

// The game controllers the window system reports (SDL2 game controllers)
// and those a script feeds, in the order they appeared: each keeps its
// buttons and axes as last reported, for the shell's once-a-frame poll.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace appshell
{
    // The window system's button and axis order.
    enum GameControllerButton
    {
        kButtonA, kButtonB, kButtonX, kButtonY, kButtonBack, kButtonGuide, kButtonStart,
        kButtonLeftStick, kButtonRightStick, kButtonLeftShoulder, kButtonRightShoulder,
        kButtonDPadUp, kButtonDPadDown, kButtonDPadLeft, kButtonDPadRight,
        kButtonMisc, kButtonPaddle1, kButtonPaddle2, kButtonPaddle3, kButtonPaddle4, kButtonTouchpad,
        kGameControllerButtonCount
    };
    enum GameControllerAxis
    {
        kAxisLeftX, kAxisLeftY, kAxisRightX, kAxisRightY, kAxisTriggerLeft, kAxisTriggerRight,
        kGameControllerAxisCount
    };

    struct GameController
    {
        // The window system's instance id; a script's controller index.
        int32_t instance = 0;
        std::string vendorName;
        // The window system maps every controller it opens to the full
        // profile, and they are all attached to the machine.
        bool extendedProfile = true;
        // The smaller profile (face buttons, shoulders, pad); a controller
        // may have neither.
        bool gamepadProfile = true;
        bool attached = true;
        bool buttons[kGameControllerButtonCount] = {};
        // -1..1; triggers 0..1. Down and right are positive.
        float axes[kGameControllerAxisCount] = {};
        // Presses of the guide button since the last poll, the pause
        // handler's.
        int pausePresses = 0;
        // Every guide press since the controller appeared, for readers that
        // keep their own count.
        uint32_t pauseCount = 0;
        // Opened by the back end; null for scripted ones.
        void* native = nullptr;
    };

    std::vector<GameController>& GetGameControllers();
    // The controller of an instance id, added at the end (named for a
    // script) when none has it yet.
    GameController& FindOrAddGameController(int32_t instance);
    void RemoveGameController(int32_t instance);
    // Forgets every controller (closing is the back end's).
    void ClearGameControllers();
    // Changes with every controller added or removed, so that readers find
    // the connections that happened since they last looked.
    uint32_t GetGameControllersGeneration();

    // A trigger counts as pressed from this value on.
    inline constexpr float kTriggerPressedValue = 0.5f;
}
