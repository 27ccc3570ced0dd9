#pragma once

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The classes of the cloud saves and the social services.
    void RegisterPlatformServiceClasses(mrt::Assembly& assembly);
}
