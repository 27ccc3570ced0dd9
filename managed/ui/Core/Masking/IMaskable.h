#pragma once

// An element below a stencil mask: told to recompute its stencil state when
// a mask above it changes.

namespace VezozEngine::UI
{
    class IMaskable
    {
    public:
        virtual ~IMaskable() = default;
        virtual void RecalculateMasking() = 0;
    };
}
