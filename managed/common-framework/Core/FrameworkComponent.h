#pragma once

// The plain component base of the framework's small widgets: a behaviour
// with a constructor and nothing else.

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Scripting/MonoBehaviour.h"

namespace TallowinCommonCore
{
    class FrameworkComponent : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(FrameworkComponent, VezozEngine::MonoBehaviour)
    public:
        FrameworkComponent() = default;
    };
}
