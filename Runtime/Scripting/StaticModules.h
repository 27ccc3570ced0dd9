#pragma once

// The statically linked engine modules, registered once per process by the
// engine's one-time module start, after the core module and before the init
// list runs. Modules that the player does not contain yet are not listed.
void RegisterStaticModules();
