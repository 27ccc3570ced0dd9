/*
 * Builds the fixed table of hardware key commands, matches presses against it and turns matching
 * commands into held engine keys. HandleCommand asks CodeFor for the key code, then presses that
 * key or renews its time in m_Held. ProcessKeyboard has to be called regularly, because commands
 * carry no key-up and a key is let go only when its time grows old there.
 */
#include "Classes/UI/KeyCommands.h"

#include <vector>

#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"

namespace
{
    using appshell::KeyStroke;

    KeyStroke Command(char16_t c, uint32_t flags)
    {
        KeyStroke k;
        k.input = std::u16string(1, c);
        k.flags = flags;
        return k;
    }

    std::vector<KeyStroke> BuildCommands()
    {
        std::vector<KeyStroke> commands;
        // The reserve covers the 126 entries pushed below, so the vector does not reallocate while
        // it fills.
        commands.reserve(73 + 17 + 26 + 11);
        const char16_t* plain = u"1234567890-=qwertyuiop[]asdfghjkl;'\\`zxcvbnm,./!@#$%^&*()_+{}:\"|<>?~ \t\r\b\\";
        for (const char16_t* c = plain; *c != 0; ++c)
            commands.push_back(Command(*c, 0));
        for (const char16_t* c = u"1234567890-=*+/.\r"; *c != 0; ++c)
            commands.push_back(Command(*c, kKeyModifierNumericPad));
        for (const char16_t* c = u"QWERTYUIOPASDFGHJKLZXCVBNM"; *c != 0; ++c)
            commands.push_back(Command(*c, kKeyModifierShift));
        for (KeyStroke::Special s : {KeyStroke::kUpArrow, KeyStroke::kDownArrow, KeyStroke::kLeftArrow, KeyStroke::kRightArrow,
                                    KeyStroke::kEscape})
        {
            KeyStroke k;
            k.special = s;
            commands.push_back(k);
        }
        // These entries have a flag and no input, so that a modifier pressed alone also matches a
        // command.
        for (uint32_t flag : {kKeyModifierAlphaShift, kKeyModifierShift, kKeyModifierControl, kKeyModifierAlternate,
                              kKeyModifierCommand})
        {
            KeyStroke k;
            k.flags = flag;
            commands.push_back(k);
        }
        return commands;
    }

    // Gives the engine's key name for a numeric pad character, such as "[5]" for '5' and "enter"
    // for a carriage return. Null means the pad has no name for it, and CodeFor then keeps the
    // code it already had.
    const char* NumericPadName(int8_t c)
    {
        switch (c)
        {
            case '\r': return "enter";
            case '*': return "[*]";
            case '+': return "[+]";
            case '-': return "[-]";
            case '.': return "[.]";
            case '/': return "[/]";
            case '=': return "equals";
            default: break;
        }
        static const char* const kDigits[] = {"[0]", "[1]", "[2]", "[3]", "[4]", "[5]", "[6]", "[7]", "[8]", "[9]"};
        return c >= '0' && c <= '9' ? kDigits[c - '0'] : nullptr;
    }
}

const std::vector<KeyStroke>& GetVezozKeyCommands()
{
    // The table is built once and never changes, so the pointers FindVezozKeyCommand returns into
    // it stay valid.
    static const std::vector<KeyStroke> s_Commands = BuildCommands();
    return s_Commands;
}

const KeyStroke* FindVezozKeyCommand(const KeyStroke& press)
{
    // Flags must be equal, not just contained. No command carries more than one flag, so a press
    // with both Shift and Command finds nothing. Backslash is listed twice with the same flags,
    // and the first entry is the one returned.
    for (const KeyStroke& command : GetVezozKeyCommands())
        if (command.special == press.special && command.flags == press.flags && command.input == press.input)
            return &command;
    return nullptr;
}

int32_t HardwareKeyboard::CodeFor(const KeyStroke& command)
{
    // The special inputs are named strings whose first unit is a letter.
    const char16_t first = command.special != KeyStroke::kNone ? u'U' : command.input.empty() ? 0 : command.input[0];
    // Only the low byte counts, read as signed: 'a' stays 97, while 0x80 to 0xFF turn negative and
    // give code 0 on the next line.
    const int8_t character = (int8_t)(uint8_t)(first & 0xFF);
    int32_t code = character >= 1 ? character : 0;
    const struct
    {
        uint32_t flag;
        const char* name;
    } modifiers[] = {{kKeyModifierAlphaShift, "caps lock"}, {kKeyModifierShift, "left shift"}, {kKeyModifierControl, "left ctrl"},
                     {kKeyModifierAlternate, "left alt"},   {kKeyModifierCommand, "left cmd"}};
    // Later steps override earlier ones: a modifier replaces the character, a pad name replaces
    // the modifier and a special key replaces them all. So "A" with the Shift flag yields the code
    // of "left shift", not that of the letter.
    for (const auto& m : modifiers)
        if (command.flags & m.flag)
            code = IosPlayerGetKeyCode(m.name);
    if (command.flags & kKeyModifierNumericPad)
        if (const char* name = NumericPadName(character))
            code = IosPlayerGetKeyCode(name);
    switch (command.special)
    {
        case KeyStroke::kUpArrow: code = IosPlayerGetKeyCode("up"); break;
        case KeyStroke::kDownArrow: code = IosPlayerGetKeyCode("down"); break;
        case KeyStroke::kRightArrow: code = IosPlayerGetKeyCode("right"); break;
        case KeyStroke::kLeftArrow: code = IosPlayerGetKeyCode("left"); break;
        case KeyStroke::kEscape: code = IosPlayerGetKeyCode("escape"); break;
        case KeyStroke::kNone: break;
    }
    return code;
}

void HardwareKeyboard::HandleCommand(const KeyStroke& command)
{
    IosPlayerHandleKeyCommand(&command);
    const int32_t code = CodeFor(command);
    const double now = appshell::GetClockSeconds();
    // Commands with the same code share one entry. "A" and then "B", both with Shift, press left
    // shift once and then only renew its time.
    auto it = m_Held.find(code);
    if (it != m_Held.end())
    {
        it->second = now;
        return;
    }
    IosPlayerSetKeyState(code, true);
    m_Held.emplace(code, now);
}

void HardwareKeyboard::ProcessKeyboard()
{
    if (m_Held.empty())
        return;
    const double now = appshell::GetClockSeconds();
    // Stale keys are gathered first because erasing from the map inside the range loop would
    // invalidate its iterator. A key renewed at 10.0 is still held at 10.5 and goes at the first
    // call after that.
    std::vector<int32_t> stale;
    for (const auto& held : m_Held)
        if (held.second < now - 0.5)
            stale.push_back(held.first);
    for (int32_t key : stale)
    {
        m_Held.erase(key);
        IosPlayerSetKeyState(key, false);
    }
}
