// Arbitrary bytes as a Metal program blob, as the player data's shaders
// carry them for the Metal platform: the first byte picks the program type,
// the rest is the blob (with or without the 0xF00DCAFE header), created on
// the Metal device over the stand-in. Nothing reads past the bytes, a program
// whose function could not be made is flagged unsupported, and the program
// leaves no stand-in object behind.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Platform/Metal/MetalObjects.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/PlayerFacts.h"
#include "testing/MetalStandInDevice.h"

namespace
{
    bool Quiet(int, const char*, va_list) { return false; }

    GfxDeviceMetal& MetalDevice() { return metalstandin::ProcessDevice(); }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetLogOutputHook(&Quiet);
    GfxDeviceMetal& device = MetalDevice();
    (void)device;
    const int32_t type = (data[0] & 1) != 0 ? 24 : 23;
    // A copy of exactly the blob's bytes, so that a read past them is caught.
    const size_t length = size - 1;
    std::unique_ptr<uint8_t[]> blob(new uint8_t[length == 0 ? 1 : length]);
    std::memcpy(blob.get(), data + 1, length);
    const int before = mtl::LiveObjectCount();
    {
        mtl::AutoreleasePool pool;
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(type, blob.get(), length));
        if (length != 0 && program->IsSupported() && program->GetFunction(kMetalNoRemap) == nullptr)
            std::abort();
        if (program->GetSource().size() > length)
            std::abort();
        // A remapped variant compiles the same text behind the two defines.
        if (program->IsSupported())
            (void)program->GetFunction(0x7654321076543210ull);
    }
    if (mtl::LiveObjectCount() != before)
        std::abort();
    // The program's pipeline cache retires its tables at the end of the
    // next frame: two frame ends free them, as in the player, instead of
    // piling up across inputs.
    TriggerEndOfFrameCallbacks();
    TriggerEndOfFrameCallbacks();
    SetLogOutputHook(nullptr);
    return 0;
}
