#pragma once

// The bridge to the managed runtime reflection system, which drives the
// realtime probes' refreshes once per rendered frame: the built-in system
// made when the managed runtime starts, the cached settings instance, the
// tick, and the native side of the built-in system's update.

#include "Runtime/Scripting/ScriptingTypes.h"

// The system wrapper of the managed settings (null without a managed side).
ScriptingObjectPtr GetScriptableReflectionSystemSettings();
// The managed side asks for the settings instance to be fetched again.
void ScriptingDirtyReflectionSystemInstance();
void CreateBuiltinReflectionSystem();
// False for a null wrapper, without calling managed code.
bool TickRealtimeProbes(const ScriptingObjectPtr& systemWrapper);
// The camera code's call once per rendered frame.
bool TickRealtimeReflectionProbes();
// The built-in system's update: the reflection-probe manager's.
bool BuiltinRuntimeReflectionSystemUpdate();

void RegisterReflectionSystemCallbacks();
void UnregisterReflectionSystemCallbacks();
