/*
 * Gives the input tests two scoped captures and a stepped clock. The log capture registers itself
 * as user data and keeps its own messages, while the console hook gets no user data and so writes
 * to one static list. A static setup object selects the stepped clock.
 */
#include "Runtime/Input/Tests/InputTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Platform/AppShell/Clock.h"
#include "testing/EngineTestEnvironment.h"


InputLogCapture::InputLogCapture()
{
    RegisterLogCallback(&Capture, this);
}

InputLogCapture::~InputLogCapture()
{
    UnregisterLogCallback(&Capture, this);
}

void InputLogCapture::Capture(void* userData, const LogEntry& entry, LogType, bool)
{
    static_cast<InputLogCapture*>(userData)->messages.push_back(entry.message ? entry.message : "");
}

InputConsoleCapture::InputConsoleCapture()
{
    // The list outlives each capture, so old lines are dropped first.
    Lines().clear();
    SetLogOutputHook(&Capture);
}

InputConsoleCapture::~InputConsoleCapture()
{
    SetLogOutputHook(nullptr);
}

std::vector<std::string>& InputConsoleCapture::Lines()
{
    static std::vector<std::string> s_Lines;
    return s_Lines;
}

bool InputConsoleCapture::Capture(int, const char* format, va_list args)
{
    char line[1024];
    // Longer lines are cut to 1023 characters.
    std::vsnprintf(line, sizeof(line), format, args);
    Lines().push_back(line);
    return false;
}

namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // Every clock of these tests moves only when a test steps it.
    void UseSteppedClock() { appshell::UseSteppedClock(); }

    const EngineTestSetup s_Setup(&NoAdditions, &UseSteppedClock);
}
