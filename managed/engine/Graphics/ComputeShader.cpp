#include "managed/engine/Graphics/ComputeShader.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/ComputeShader.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    int32_t ComputeShader::FindKernel(mrt::Ref<mrt::String> name) { return icall::ComputeShader::FindKernel(this, name.Get()); }

    void ComputeShader::Bind(mrt::ClassBuilder<ComputeShader>& c) { c.Method("FindKernel", &ComputeShader::FindKernel); }

    void RegisterComputeShaderClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<ComputeShader>("VezozEngine", "ComputeShader");
    }
}
