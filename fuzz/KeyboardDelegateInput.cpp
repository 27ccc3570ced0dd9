// What reaches the shell's keyboard from scripts and the person typing: the
// first bytes choose a keyboard type, the lines, a limit and the opening
// text; then each command byte drives one step (typed UTF-8, valid or not, a
// selection, Backspace, Return, Escape, a new text, the keyboard shown,
// hidden or opened again). The input's text must stay valid UTF-16, within
// the limit once within it, and the selection within the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Classes/UI/KeyboardDelegate.h"
#include "Classes/UI/KeyboardText.h"
#include "Platform/AppShell/Clock.h"

namespace
{
    struct Reader
    {
        std::string_view rest;
        uint8_t Byte()
        {
            if (rest.empty())
                return 0;
            const uint8_t b = (uint8_t)rest[0];
            rest.remove_prefix(1);
            return b;
        }
        // Up to the next tab.
        std::string Text()
        {
            const size_t end = rest.find('\t');
            std::string text(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            return text;
        }
    };
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    static bool once = [] {
        appshell::UseSteppedClock();
        return true;
    }();
    (void)once;
    IosShellKeyboardResetForTests();
    Reader in{std::string_view(reinterpret_cast<const char*>(data), size)};
    const int type = in.Byte() % 14 - 1;
    const int multiline = in.Byte() & 1;
    const int limit = in.Byte() % 24;
    const std::string opening = in.Text();
    IosShellKeyboardSetParams(type, 1, multiline, 0, 0, opening.c_str(), "", limit);
    IosShellKeyboardShow();
    KeyboardDelegate& keyboard = KeyboardDelegate::Instance();
    int steps = 0;
    while (!in.rest.empty() && steps++ < 256)
    {
        KeyboardInputView& input = keyboard.GetInputView();
        const bool withinLimit = limit == 0 || input.text.size() <= (size_t)limit;
        const int command = in.Byte() % 8;
        switch (command)
        {
            case 0: keyboard.typeText(in.Text()); break;
            case 1:
            {
                const int location = (int)in.Byte() - 8;
                const int length = (int)in.Byte() % 8 - 1;
                IosShellKeyboardSetSelection(location, length);
                break;
            }
            case 2: keyboard.pressEditKey(appshell::Keyboard::kBackspace); break;
            case 3: keyboard.pressEditKey(appshell::Keyboard::kReturn); break;
            case 4: keyboard.pressEditKey(appshell::Keyboard::kEscape); break;
            case 5: IosShellKeyboardSetText(in.Text().c_str()); break;
            case 6: IosShellKeyboardShow(); break;
            default:
                appshell::StepClock(0.05);
                KeyboardDelegate::RunDelayedPerforms();
                break;
        }
        const KeyboardInputView& now = keyboard.GetInputView();
        if (&now == &input && !IsWellFormedUtf16(now.text))
            std::abort();
        // A script's own text may pass the limit; typing never does.
        if (command != 5 && withinLimit && limit != 0 && now.text.size() > (size_t)limit)
            std::abort();
        if (now.selectionLocation + now.selectionLength > now.text.size())
            std::abort();
        (void)IosShellKeyboardGetText();
    }
    IosShellKeyboardResetForTests();
    return 0;
}
