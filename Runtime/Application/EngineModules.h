#pragma once

// The engine's module start: the core module, then the statically linked
// modules, run once per process from the start-up table.

struct ModuleLifecycleCallbacks;

// The engine's one-time module start: the core module ahead of the others,
// then the statically linked modules, the init list and the record's
// run-once list; nothing after the first time.
void InitializeEngineModulesOnce(ModuleLifecycleCallbacks& state);
// Sets the registration of the statically linked modules; the engine's
// start-up installs its module list here, tests their own.
void SetStaticModuleRegistration(void (*registerStaticModules)());
