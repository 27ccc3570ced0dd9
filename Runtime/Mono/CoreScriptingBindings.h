#pragma once

// Registration of the core scripting bindings of objects, game objects,
// components and script behaviours (run by RegisterAllInternalCalls).

void RegisterObjectBindings();
void RegisterGameObjectBindings();
void RegisterMonoBehaviourBindings();
