#include "Runtime/Input/Tests/InputTestSupport.h"

#include <gtest/gtest.h>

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

namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // Every clock of these tests moves only when a test steps it.
    void UseSteppedClock() { appshell::UseSteppedClock(); }

    const EngineTestSetup s_Setup(&NoAdditions, &UseSteppedClock);
}
