#pragma once

// The 2D physics module's start-up: its internal calls registered and the
// physics manager made when the engine initialises its modules, the manager
// destroyed at clean-up.

void RegisterPhysics2DModule();
