#pragma once

// The window system's library (SDL2), opened when a window is first needed
// rather than linked: a headless run then never loads it, nor the sixty-odd
// libraries it brings along (audio servers, X11, Wayland, codecs), which
// were most of the program's load time. The functions keep SDL's own
// declarations; a call goes through the table, `Sdl().PollEvent(&event)`.

#include <SDL.h>
#include <SDL_syswm.h>

#include <string>

namespace appshell
{
#define VZ_SDL_FUNCTIONS(X)                                                                                            \
    X(CreateWindow)                                                                                                    \
    X(DestroyWindow)                                                                                                   \
    X(GameControllerClose)                                                                                             \
    X(GameControllerGetAxisFromString)                                                                                 \
    X(GameControllerGetButtonFromString)                                                                               \
    X(GameControllerGetJoystick)                                                                                       \
    X(GameControllerName)                                                                                              \
    X(GameControllerOpen)                                                                                              \
    X(GetClipboardText)                                                                                                \
    X(GetCurrentDisplayMode)                                                                                           \
    X(GetError)                                                                                                        \
    X(GetKeyFromName)                                                                                                  \
    X(GetScancodeFromKey)                                                                                              \
    X(GetTicks)                                                                                                        \
    X(GetWindowDisplayIndex)                                                                                           \
    X(GetWindowID)                                                                                                     \
    X(GetWindowSize)                                                                                                   \
    X(GetWindowSizeInPixels)                                                                                           \
    X(GetWindowWMInfo)                                                                                                 \
    X(InitSubSystem)                                                                                                   \
    X(JoystickInstanceID)                                                                                              \
    X(PeepEvents)                                                                                                      \
    X(PollEvent)                                                                                                       \
    X(PumpEvents)                                                                                                      \
    X(SetClipboardText)                                                                                                \
    X(SetHint)                                                                                                         \
    X(SetWindowSize)                                                                                                   \
    X(ShowWindow)                                                                                                      \
    X(free)

    struct SdlFunctions
    {
#define VZ_SDL_DECLARE(name) decltype(&::SDL_##name) name = nullptr;
        VZ_SDL_FUNCTIONS(VZ_SDL_DECLARE)
#undef VZ_SDL_DECLARE
    };

    // The library's functions, opened on the first call (from any thread);
    // null with the reason when the library or one of its functions cannot
    // be found. Later calls answer the same.
    const SdlFunctions* OpenSdl(std::string* error = nullptr);

    // The functions of a library already opened, or opened now; a missing
    // library ends the program with the reason (only code that runs once a
    // window is open, or that cannot go on without one, calls it).
    const SdlFunctions& Sdl();
}
