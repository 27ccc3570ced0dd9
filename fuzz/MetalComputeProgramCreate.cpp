// Arbitrary bytes as the code of a Metal compute program (Metal source, then
// the threadgroup size as three 32-bit words), created and destroyed on the
// Metal device over the stand-in. Nothing reads past the bytes, code too
// short for its threadgroup size makes no program, and a program leaves no
// stand-in object behind.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalComputePrograms.h"
#include "Runtime/Logging/LogSystem.h"
#include "testing/MetalStandInDevice.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetLogOutputHook(&Quiet);
    GfxDeviceMetal& device = metalstandin::ProcessDevice();
    GetGraphicsCaps().hasComputeShader = true;
    // A copy of exactly the code's bytes, so that a read past them is caught.
    std::unique_ptr<uint8_t[]> code(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0)
        std::memcpy(code.get(), data, size);
    const int before = mtl::LiveObjectCount();
    {
        mtl::AutoreleasePool pool;
        ComputeProgram* program = device.CreateComputeProgram(code.get(), (uint32_t)size, "fuzz");
        if (program != nullptr)
        {
            if (size < kComputeThreadgroupSizeBytes)
                std::abort();
            const ComputeProgramMetal& made = *reinterpret_cast<const ComputeProgramMetal*>(program);
            if (std::memcmp(made.threadgroupSize, code.get() + size - kComputeThreadgroupSizeBytes, kComputeThreadgroupSizeBytes) != 0)
                std::abort();
        }
        device.DestroyComputeProgram(program);
        if (program != nullptr)
            std::abort();
    }
    if (mtl::LiveObjectCount() != before)
        std::abort();
    SetLogOutputHook(nullptr);
    return 0;
}
