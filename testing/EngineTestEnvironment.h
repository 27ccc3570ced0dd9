#pragma once

// The one GoogleTest environment of the test programs. A program whose tests
// need a running engine declares, once in its support file, what it adds to
// the engine's start (fixture types, message callbacks, managed assemblies):
//
//     const EngineTestSetup s_Setup(&FillOptions);
//
// The environment then starts the engine before the first test and stops it
// after the last. Programs that declare nothing never start the engine (the
// tests of the lower areas work on their own instances).

#include "Runtime/Application/EngineStartup.h"

struct EngineTestSetup
{
    // fill adds to the options; afterStart, when given, runs once the engine
    // is up (fixture hooks that need the started engine).
    explicit EngineTestSetup(void (*fill)(EngineStartOptions& options), void (*afterStart)() = nullptr);
};

// For a test that must see the engine down: stops it, and when the scope ends
// starts it again as the environment did, since later tests of the program
// expect it running. Does nothing in programs that never start the engine.
class StoppedEngineScope
{
public:
    StoppedEngineScope();
    ~StoppedEngineScope();
    StoppedEngineScope(const StoppedEngineScope&) = delete;
    StoppedEngineScope& operator=(const StoppedEngineScope&) = delete;

private:
    bool m_WasStarted;
};
