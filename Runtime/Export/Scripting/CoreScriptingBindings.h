#pragma once

// The core scripting bindings are declared by the managed classes' lists
// (managed/engine/InternalCalls) and registered by RegisterAllInternalCalls.

// Registers the lists of AsyncOperation, Application, DebugLogHandler and
// CullingGroup alone.
void RegisterServiceBindings();

class GameObject;

// Moves a root game object into the scene kept across loads; installed by the
// scene manager. Without one, DontDestroyOnLoad checks its argument only.
typedef void (*DontDestroyOnLoadFunction)(GameObject& root);
void SetDontDestroyOnLoadFunction(DontDestroyOnLoadFunction function);
