#pragma once

// The player's way from a bare process to the state in which the first
// scene can load, in four calls the platform layer makes on the main thread:
// PlayerInitializeRuntime, PlayerInitEngineNoGraphics, then (after the
// graphics device exists) PlayerInitEngineGraphics. Each walks its part of
// the engine's one start-up and reports failure through its result, with the
// message already printed.

#include "Runtime/Application/EngineStartup.h"
#include "Runtime/Utilities/CoreString.h"

// What the player adds to the engine's start (its managed assemblies). The
// options must outlive InitializeEngine; without any, the engine starts with
// none.
void SetPlayerEngineStartOptions(const EngineStartOptions* options);

// Does nothing when the runtime is already initialised.
void PlayerInitializeRuntime();
bool IsPlayerRuntimeInitialized();

bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& applicationFolder);
bool InitializeEngine();
bool PlayerInitEngineGraphics();
// A second call returns true at once.
bool InitializeEngineGraphics();
bool IsEngineGraphicsInitialized();
// Clears the flag (the engine graphics' clean-up).
void SetEngineGraphicsInitialized(bool initialized);

void WaitForNativeDebugger();
void WaitForManagedDebugger();
void LoadBuiltinResourceFiles(const core::string& applicationFolder);

// The "Debug" alert the debugger waits show. Headless it prints the message
// and, unless in batch mode, waits a bounded time for a debugger to attach.
typedef void (*DebugAlertFunction)(const char* message);
void SetDebugAlertFunction(DebugAlertFunction function);
void ShowDebugAlert(const char* message);

// The engine's version text printed by InitializeEngineGraphics.
const char* GetEngineVersionText();
