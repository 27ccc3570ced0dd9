// Compute on the OpenGL ES device at level 4 on Mesa's software rasteriser:
// a kernel writes into a compute buffer bound by its id, read back through
// the compute buffer, and a partial write keeps the rest of the buffer.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <vector>

#include "Runtime/GfxDevice/GfxComputeTypes.h"
#include "Runtime/GfxDevice/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/GlesTestSupport.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesEglShell.h"
#include "Runtime/Graphics/ComputeBuffer.h"

namespace ComputeGLESOnMesaTestsFile
{
    const char kIndexKernel[] = "#version 310 es\n"
                                "layout(local_size_x = 64) in;\n"
                                "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                                "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x; }\n";

    // The shell reports API 5, which gives the level with compute; the device
    // is the engine's for the test's length.
    struct ComputeDevice
    {
        int32_t (*savedApi)() = GetGfxDeviceModuleSlots().renderingApi;
        GraphicsCaps savedCaps = GetGraphicsCaps();
        GlesEglShell shell;
        ConsoleCapture console;
        GfxDevice* device = nullptr;
        GfxDevice* previous = nullptr;

        ComputeDevice()
        {
            GetGfxDeviceModuleSlots().renderingApi = [] { return 5; };
            device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);
            previous = SetGfxDevice(device);
        }
        ~ComputeDevice()
        {
            SetGfxDevice(previous);
            if (device != nullptr)
                DeleteGfxDevice(device);
            GetGfxDeviceModuleSlots().renderingApi = savedApi;
            GetGraphicsCaps() = savedCaps;
        }
        GfxDeviceGLES& operator*() { return *static_cast<GfxDeviceGLES*>(device); }
    };

    void DispatchInto(GfxDevice& device, ComputeProgram* program, uint32_t bufferID, int32_t groups)
    {
        const uint32_t handles[1] = {bufferID};
        const int32_t bindPoints[1] = {0};
        const uint64_t noCounter[1] = {~0ull};
        const int32_t noTexture[1] = {0};
        ComputeResourceBindings bindings;
        bindings.uavCount = 1;
        bindings.uavBufferHandles = handles;
        bindings.uavBindPoints = bindPoints;
        bindings.uavDeviceValues = noCounter;
        bindings.uavTextureIds = noTexture;
        bindings.uavTextureDimensions = noTexture;
        device.UpdateComputeResources(&bindings);
        device.DispatchComputeProgram(program, groups, 1, 1);
    }

    TEST(ComputeGLESOnMesa, KernelWritesThreadIndicesThatReadBack)
    {
        ComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_EQ((*d).GetLevel(), 4);
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShader);
        ComputeProgram* program = (*d).CreateComputeProgram(reinterpret_cast<const uint8_t*>(kIndexKernel), sizeof(kIndexKernel) - 1);
        ASSERT_NE(program, nullptr);

        constexpr uint32_t kCount = 256;
        ComputeBuffer buffer(kCount, 4, 0);
        ASSERT_TRUE(buffer.IsLive());
        DispatchInto(*d, program, buffer.GetBufferID(), (int32_t)kCount / 64);

        std::vector<uint32_t> expected(kCount);
        std::iota(expected.begin(), expected.end(), 0u);
        std::vector<uint32_t> read(kCount, 0xFFFFFFFFu);
        buffer.GetData(*d, read.data(), kCount * 4, 0);
        EXPECT_EQ(read, expected);

        // A write of a few elements keeps what the kernel wrote around them.
        const uint32_t written[3] = {1000, 1001, 1002};
        buffer.SetData(*d, written, sizeof(written), 10 * 4);
        std::memcpy(&expected[10], written, sizeof(written));
        buffer.GetData(*d, read.data(), kCount * 4, 0);
        EXPECT_EQ(read, expected);

        // A read from an offset returns the elements from there on.
        uint32_t tail[2] = {};
        buffer.GetData(*d, tail, sizeof(tail), 11 * 4);
        EXPECT_EQ(tail[0], 1001u);
        EXPECT_EQ(tail[1], 1002u);

        buffer.Release();
        (*d).DestroyComputeProgram(program);
        EXPECT_EQ(program, nullptr);
    }
}
