#pragma once

// Registration of the core scripting bindings of objects, game objects,
// components and script behaviours (run by RegisterAllInternalCalls).

void RegisterObjectBindings();
void RegisterGameObjectBindings();
void RegisterMonoBehaviourBindings();
// AsyncOperation, Application, DebugLogHandler and CullingGroup.
void RegisterServiceBindings();

class GameObject;

// Moves a root game object into the scene kept across loads; installed by the
// scene manager. Without one, DontDestroyOnLoad checks its argument only.
typedef void (*DontDestroyOnLoadFunction)(GameObject& root);
void SetDontDestroyOnLoadFunction(DontDestroyOnLoadFunction function);
