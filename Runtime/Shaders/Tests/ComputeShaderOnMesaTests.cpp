// A compute shader's constant buffers on the OpenGL ES device at level 4 on
// Mesa: the device reads the kernel's uniform block from the program, values
// set on the shader reach the kernel through it, and a changed value reaches
// it at the next dispatch.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/opengles/Tests/GlesBarrierCounter.h"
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

    // Loose uniforms: the variant stores no lists at all, the program gives
    // its storage block and uniforms.
    const char kLooseKernel[] = "#version 310 es\n"
                                "layout(local_size_x = 64) in;\n"
                                "uniform uint _Base;\n"
                                "uniform ivec2 _Steps;\n"
                                "layout(std430, binding = 2) buffer Result { int values[]; };\n"
                                "void main() { int i = int(gl_GlobalInvocationID.x); values[i] = int(_Base) + _Steps.x * i + _Steps.y; }\n";

    ComputeShader* MakeShader(const char* code, size_t size, const ComputeShaderKernel& stored, bool resolved)
    {
        ComputeShaderKernel kernel = stored;
        kernel.name = Id("Fill");
        kernel.code.assign(code, code + size);
        kernel.threadGroupSize[0] = 64;
        kernel.threadGroupSize[1] = kernel.threadGroupSize[2] = 1;
        ComputeShaderVariant variant;
        variant.targetRenderer = kGfxRendererOpenGLES3x;
        variant.targetLevel = 4;
        variant.resourcesResolved = resolved;
        variant.kernels = {kernel};
        ComputeShader* shader = CreateObjectOfType<ComputeShader>(kMemShader);
        shader->SetName("Fill");
        shader->variants = {variant};
        shader->AwakeAfterLoad(0);
        return shader;
    }

    TEST(ComputeShaderOnMesa, LooseUniformsReachTheKernelAndTheProgramGivesItsLists)
    {
        GlesComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        // A stale stored entry goes: the program's lists replace the stored ones.
        ComputeShaderKernel stored;
        stored.outBuffers = {Resource("Stale", 5)};
        ComputeShader* shader = MakeShader(kLooseKernel, sizeof(kLooseKernel) - 1, stored, false);
        const ComputeShaderKernel& kernel = shader->variants[0].kernels[0];
        ASSERT_EQ(kernel.inBuffers.size(), 1u);
        EXPECT_EQ(kernel.inBuffers[0].name, Id("Result"));
        EXPECT_EQ(kernel.inBuffers[0].bindPoint, 2);
        EXPECT_TRUE(kernel.outBuffers.empty());
        EXPECT_EQ(shader->GetLaidOutConstantBufferCount(), 0);

        constexpr uint32_t kCount = 64;
        ComputeBuffer buffer(kCount, 4, 0);
        ASSERT_TRUE(buffer.IsLive());
        ASSERT_TRUE(shader->SetBufferParam(0, Id("Result"), buffer.GetBufferID(), false));
        const uint32_t base = 1000;
        const int32_t steps[2] = {-3, 7};
        shader->SetValueParam(Id("_Base"), 4, &base, false);
        shader->SetValueParam(Id("_Steps"), 8, steps, false);
        GlobalShaderState context;
        ASSERT_TRUE(shader->DispatchComputeShader(0, 1, 1, 1, &context));
        std::vector<int32_t> read(kCount, -1);
        {
            // The program cannot say which storage blocks a kernel writes:
            // reading one back after the dispatch waits for its writes.
            GlesBarrierCounter barriers((*d).GetCallLayer());
            buffer.GetData(*d, read.data(), kCount * 4, 0);
            ASSERT_EQ(barriers.Barriers().size(), 1u);
            EXPECT_EQ(barriers.Barriers()[0], (uint32_t)GL_BUFFER_UPDATE_BARRIER_BIT);
        }
        std::vector<int32_t> expected(kCount);
        for (int32_t i = 0; i < (int32_t)kCount; ++i)
            expected[(size_t)i] = 1000 - 3 * i + 7;
        EXPECT_EQ(read, expected);

        buffer.Release();
        DestroySingleObject(shader);
    }

    // A variant read back after its resources were resolved keeps its
    // entries: those the program still has take its bindings, textures it
    // no longer has go.
    TEST(ComputeShaderOnMesa, AResolvedVariantTakesTheProgramsBindings)
    {
        GlesComputeDevice d;
        ASSERT_NE(d.device, nullptr);
        ComputeShaderKernel stored;
        stored.textures = {Resource("Gone", 3)};
        stored.outBuffers = {Resource("Result", 6)};
        ComputeShader* shader = MakeShader(kLooseKernel, sizeof(kLooseKernel) - 1, stored, true);
        const ComputeShaderKernel& kernel = shader->variants[0].kernels[0];
        EXPECT_TRUE(kernel.textures.empty());
        EXPECT_TRUE(kernel.inBuffers.empty());
        ASSERT_EQ(kernel.outBuffers.size(), 1u);
        EXPECT_EQ(kernel.outBuffers[0].bindPoint, 2);
        EXPECT_EQ(kernel.outBuffers[0].deviceValue, ~0ull) << "no counter";
        DestroySingleObject(shader);
    }
}

