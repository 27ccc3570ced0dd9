#pragma once

// The framework's UI components: list view builder, click button,
// canvas-group fader, small widgets, floating text and set-up components.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    void RegisterFrameworkUiClasses(mrt::Assembly& assembly);
}
