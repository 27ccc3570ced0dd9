#include "Runtime/Input/KeyCodes.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/Allocator/STLAllocator.h"

namespace
{
    // Names by code, built once; the generated ranges (world keys, joystick
    // buttons) keep the table out of the source.
    struct KeyNameTable
    {
        char names[kKeyCodeCount][24];

        void Set(int code, const char* name) { std::snprintf(names[code], sizeof(names[code]), "%s", name); }

        KeyNameTable()
        {
            std::memset(names, 0, sizeof(names));
            const char* low[] = {"backspace", "tab", "clear", "return", "pause", "escape"};
            const int lowCodes[] = {8, 9, 12, 13, 19, 27};
            for (int i = 0; i < 6; ++i)
                Set(lowCodes[i], low[i]);
            Set(32, "space");
            for (int c = 33; c <= 64; ++c)
                names[c][0] = (char)c;
            for (int c = 91; c <= 126; ++c)
                names[c][0] = (char)c;
            Set(127, "delete");
            for (int n = 0; n < 96; ++n)
                std::snprintf(names[160 + n], sizeof(names[0]), "world %d", n);
            for (int n = 0; n < 10; ++n)
                std::snprintf(names[256 + n], sizeof(names[0]), "[%d]", n);
            const char* rest[] = {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right",
                                  "left", "insert", "home", "end", "page up", "page down"};
            for (int i = 0; i < 16; ++i)
                Set(266 + i, rest[i]);
            for (int n = 1; n <= 15; ++n)
                std::snprintf(names[281 + n], sizeof(names[0]), "f%d", n);
            const char* modifiers[] = {"numlock", "caps lock", "scroll lock", "right shift", "left shift",
                                       "right ctrl", "left ctrl", "right alt", "left alt", "right cmd",
                                       "left cmd", "left super", "right super", "alt gr", "compose",
                                       "help", "print screen", "sys req", "break", "menu", "power",
                                       "euro", "undo"};
            for (int i = 0; i < 23; ++i)
                Set(300 + i, modifiers[i]);
            for (int n = 0; n < 7; ++n)
                std::snprintf(names[kMouseButton0KeyCode + n], sizeof(names[0]), "mouse %d", n);
            // Numbers below 100 (so the compiler sees every name fits).
            for (int b = 0; b < kJoystickButtonsPerJoystick; ++b)
                std::snprintf(names[kJoystickButton0KeyCode + b], sizeof(names[0]), "joystick button %u", unsigned(b % 100));
            for (int j = 1; j <= 16; ++j)
                for (int b = 0; b < kJoystickButtonsPerJoystick; ++b)
                    std::snprintf(names[kJoystickButton0KeyCode + kJoystickButtonsPerJoystick * j + b],
                                  sizeof(names[0]), "joystick %u button %u", unsigned(j % 100), unsigned(b % 100));
        }
    };

    const KeyNameTable& Table()
    {
        static const KeyNameTable s_Table;
        return s_Table;
    }

    typedef std::map<core::string, int32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, int32_t>, kMemPermanentId> >
        KeyNameMap;
    KeyNameMap* s_KeyNameMap = nullptr;
    int32_t s_JoystickButton0 = 0;
}

core::string KeyCodeToName(int32_t code)
{
    if (code < 0 || code >= kKeyCodeCount)
        return core::string();
    return core::string(Table().names[code]);
}

int32_t GetKeyCodeForName(const core::string& name)
{
    if (name.empty() || s_KeyNameMap == nullptr)
        return 0;
    KeyNameMap::const_iterator it = s_KeyNameMap->find(name);
    return it != s_KeyNameMap->end() ? it->second : 0;
}

int32_t GetKeyCodeForName(const char* name)
{
    return name != nullptr ? GetKeyCodeForName(core::string(name)) : 0;
}

void BuildKeyNameMap()
{
    if (s_KeyNameMap != nullptr)
        return;
    s_KeyNameMap = new KeyNameMap();
    const KeyNameTable& table = Table();
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
        (*s_KeyNameMap)[core::string(table.names[code])] = code;
    s_JoystickButton0 = (*s_KeyNameMap)[core::string("joystick button 0")];
}

void CleanupKeyNameMap()
{
    delete s_KeyNameMap;
    s_KeyNameMap = nullptr;
}

int32_t GetJoystickButtonKeyCode(int32_t joystickRow, int32_t button)
{
    if (joystickRow < 0 || joystickRow > 16 || button < 0 || button >= kJoystickButtonsPerJoystick)
        return 0;
    const int32_t first = s_JoystickButton0 != 0 ? s_JoystickButton0 : (int32_t)kJoystickButton0KeyCode;
    return first + joystickRow * kJoystickButtonsPerJoystick + button;
}
