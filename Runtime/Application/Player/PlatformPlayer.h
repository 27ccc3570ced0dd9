#pragma once

// What the player's start-up and loop ask of the platform. The player's
// platform layer answers (PlatformDependent/iPhonePlayer/PlatformEvents.cpp,
// ConsoleOutputToSystemLog.cpp).

// The player-loop step "EarlyUpdate/DeliverIosPlatformEvents": the pause,
// resume and display-list events the shell reported since the last frame.
void DeliverIosPlatformEvents();
// True while a debugger is tracing the process.
bool IsDebuggerAttached();
