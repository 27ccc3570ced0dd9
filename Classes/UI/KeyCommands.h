#pragma once

// The hardware keyboard as the rendering view's key commands: each command
// counts as a press of its key, and a key no command has refreshed for half
// a second is released. While the on-screen keyboard edits (status 0) the
// view offers no commands. Main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/AppShell/Views.h"

enum KeyModifierFlags : uint32_t
{
    kKeyModifierAlphaShift = 0x10000,
    kKeyModifierShift = 0x20000,
    kKeyModifierControl = 0x40000,
    kKeyModifierAlternate = 0x80000,
    kKeyModifierCommand = 0x100000,
    kKeyModifierNumericPad = 0x200000,
};

// The 126 commands in their order; built on first use.
const std::vector<appshell::KeyStroke>& GetVezozKeyCommands();
// The command a key-down matches, null when none does.
const appshell::KeyStroke* FindVezozKeyCommand(const appshell::KeyStroke& press);

class HardwareKeyboard
{
public:
    // The key a command presses: refreshed when held, else pressed.
    void HandleCommand(const appshell::KeyStroke& command);
    // Releases, in ascending key order, the keys no command refreshed for
    // more than 0.5 s.
    void ProcessKeyboard();
    // The engine's code for a command.
    static int32_t CodeFor(const appshell::KeyStroke& command);
    const std::map<int32_t, double>& GetHeldKeys() const { return m_Held; }

private:
    std::map<int32_t, double> m_Held;
};
