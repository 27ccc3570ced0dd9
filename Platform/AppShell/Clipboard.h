#pragma once

// The system pasteboard as UTF-8 text: the window system's clipboard while
// a window is open, a buffer of this process otherwise (headless runs and
// tests), so copy and paste keep working inside the application.

#include <string>

namespace appshell
{
    std::string GetCopyBuffer();
    void SetCopyBuffer(const std::string& text);
}
