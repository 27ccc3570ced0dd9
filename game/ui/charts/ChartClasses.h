#pragma once

#include "Platform/ManagedRuntime/Reflection.h"

namespace Game
{
    // The sales board, its cards and the platform charts.
    void RegisterChartClasses(mrt::Assembly& assembly);
}
