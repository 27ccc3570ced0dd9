#pragma once

// The real answers to the panel seams: the in-game screen's panels, found in
// the scene by the UI root when its scene starts and registered with the
// application root's panel host. Without a UI root (headless and
// "-nographics" runs) the do-nothing defaults stay.

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The classes of the in-game screen: its panels, its widgets and the UI states.
    void RegisterScreenServicesClasses(mrt::Assembly& assembly);
}
