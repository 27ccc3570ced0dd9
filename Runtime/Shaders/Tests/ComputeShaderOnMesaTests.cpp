// A compute shader's constant buffers on the OpenGL ES device at level 4 on
// Mesa: the device reads the kernel's uniform block from the program, values
// set on the shader reach the kernel through it, and a changed value reaches
// it at the next dispatch.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesComputeDevice.h"
#include "Runtime/Graphics/ComputeBuffer.h"
#include "Runtime/Shaders/ComputeShader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace ComputeShaderOnMesaTestsFile
{
    // The stored variant names no constant buffer: the block and its
    // members come from the program.
    const char kConstantKernel[] = "#version 310 es\n"
                                   "layout(local_size_x = 64) in;\n"
                                   "layout(std140, binding = 1) uniform Params { uint _Base; uint _Step; };\n"
                                   "layout(std430, binding = 0) buffer Result { uint values[]; };\n"
                                   "void main() { uint i = gl_GlobalInvocationID.x; values[i] = _Base + _Step * i; }\n";

    int32_t Id(const char* name)
    {
        int32_t id = -1;
        FastPropertyName::Init(id, name);
        return id;
    }

    ComputeShaderResource Resource(const char* name, int32_t bindPoint)
    {
        ComputeShaderResource resource;
        resource.name = Id(name);
        resource.bindPoint = bindPoint;
        return resource;
    }

    TEST(ComputeShaderOnMesa, ConstantBufferValuesReachTheKernel)
    {
        GlesComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ASSERT_EQ((*d).GetLevel(), 4);

        ComputeShaderKernel kernel;
        kernel.name = Id("Fill");
        kernel.code.assign(kConstantKernel, kConstantKernel + sizeof(kConstantKernel) - 1);
        kernel.threadGroupSize[0] = 64;
        kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
        kernel.outBuffers = {Resource("Result", 0)};
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = 4;
        variant.kernels = {kernel};

        ComputeShader* shader = CreateObjectOfType<ComputeShader>(kMemShader);
        ASSERT_NE(shader, nullptr);
        shader->SetName("Fill");
        shader->variants = {variant};
        shader->AwakeAfterLoad(0);
        ASSERT_EQ(shader->FindKernel(Id("Fill")), 0);
        ASSERT_EQ(shader->GetLaidOutConstantBufferCount(), 1);
        EXPECT_EQ(shader->GetConstantBlock().size(), 16u);

        constexpr uint32_t kCount = 128;
        ComputeBuffer buffer(kCount, 4, 0);
        ASSERT_TRUE(buffer.IsLive());
        ASSERT_TRUE(shader->SetBufferParam(0, Id("Result"), buffer.GetBufferID(), false));
        GlobalShaderState context;

        struct Case
        {
            uint32_t base;
            uint32_t step;
        };
        // The second case changes one value only: the buffer is written again.
        for (const Case& c : {Case{1000, 3}, Case{1000, 7}, Case{5, 0}})
        {
            shader->SetValueParam(Id("_Base"), 4, &c.base, false);
            shader->SetValueParam(Id("_Step"), 4, &c.step, false);
            ASSERT_TRUE(shader->DispatchComputeShader(0, (int32_t)kCount / 64, 1, 1, &context));
            std::vector<uint32_t> read(kCount, 0xFFFFFFFFu);
            buffer.GetData(*d, read.data(), kCount * 4, 0);
            std::vector<uint32_t> expected(kCount);
            for (uint32_t i = 0; i < kCount; ++i)
                expected[i] = c.base + c.step * i;
            EXPECT_EQ(read, expected) << c.base << " + " << c.step << " * i";
        }

        buffer.Release();
        DestroySingleObject(shader);
    }
}
