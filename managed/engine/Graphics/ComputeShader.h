#pragma once

// VezozEngine.ComputeShader: kernels found by name.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Object.h"

namespace VezozEngine
{
    class ComputeShader final : public Object
    {
        MRT_CLASS(ComputeShader, Object)
    public:
        // The kernel's index; ArgumentException when the shader has none of that name.
        int32_t FindKernel(mrt::Ref<mrt::String> name);

        static void Bind(mrt::ClassBuilder<ComputeShader>& c);
    };

    void RegisterComputeShaderClasses(mrt::Assembly& coreModule);
}
