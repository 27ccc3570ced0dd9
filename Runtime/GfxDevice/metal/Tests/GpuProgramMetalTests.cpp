#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include "Runtime/GfxDevice/GpuProgram.h"

namespace GpuProgramMetalTestsFile
{
    using namespace metaltest;

    class GpuProgramMetalTest : public MetalDrawTest
    {
    protected:
        mtl::Device::LibraryRequest LastLibrary() const
        {
            const std::vector<mtl::Device::LibraryRequest> requests = shell.device->libraryRequests();
            return requests.empty() ? mtl::Device::LibraryRequest() : requests.back();
        }

        static mtl::DeviceConfig WithoutFeatureSet7()
        {
            mtl::DeviceConfig config;
            config.featureSets = {0, 1, 2, 3, 4, 5, 6};
            return config;
        }
    };

    const char* kVertexOnly = "vertex float4 vs_main() { return float4(0); }\n";

    TEST_F(GpuProgramMetalTest, TheFastMathMarkerAnywhereInTheSourceTurnsFastMathOff)
    {
        MakeDevice();
        const struct
        {
            std::string source;
            bool fastMath;
        } cases[] = {
            {std::string("// VEZOZ_DISABLE_FASTMATH\n") + kVertexOnly, false},
            {std::string(kVertexOnly) + "/* uses VEZOZ_DISABLE_FASTMATH here */", false},
            {kVertexOnly, true},
        };
        for (const auto& c : cases)
        {
            GpuProgramMetal program;
            ASSERT_TRUE(program.CreateFromSource(1, c.source.data(), c.source.size(), "vs_main"));
            EXPECT_EQ(LastLibrary().options.fastMathEnabled, c.fastMath) << c.source;
            EXPECT_EQ(LastLibrary().source, c.source) << "unpatched without a remap";
        }
    }

    TEST_F(GpuProgramMetalTest, ARemapKeyPrefixesTheSourceWithTheTwoDefinesAndCompilesOncePerKey)
    {
        MakeDevice();
        GpuProgramMetal program;
        ASSERT_TRUE(program.CreateFromSource(2, kVertexOnly, std::strlen(kVertexOnly) + 1, "vs_main"));
        mtl::Function* remapped = program.GetFunction(0x7654321076543210ull);
        ASSERT_NE(remapped, nullptr);
        EXPECT_EQ(LastLibrary().source, std::string("#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {0,1,2,3,4,5,6,7}\n") + kVertexOnly);
        EXPECT_EQ(program.GetFunction(0x7654321076543210ull), remapped);
        EXPECT_NE(program.GetFunction(kMetalNoRemap), remapped);
        EXPECT_EQ(shell.device->libraryRequests().size(), 2u) << "each key compiles once";
    }

    TEST_F(GpuProgramMetalTest, AMissingEntryPointIsReportedAndFlagsTheProgramUnsupported)
    {
        MakeDevice();
        ConsoleCapture console;
        const std::vector<uint8_t> blob = MetalBlob(kVertexOnly, "not_there");
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
        EXPECT_TRUE(console.Has("Metal: Failed to get shader entry point 'not_there'\n"));
        EXPECT_FALSE(program->IsSupported());
        EXPECT_EQ(program->GetFunction(kMetalNoRemap), nullptr);
    }

    TEST_F(GpuProgramMetalTest, CompilerMessagesArePrintedAndAWarnedLibraryIsStillUsed)
    {
        MakeDevice();
        ConsoleCapture console;
        const std::string warned = std::string("#warning precision is low\n") + kVertexOnly;
        GpuProgramMetal program;
        EXPECT_TRUE(program.CreateFromSource(1, warned.data(), warned.size(), "vs_main"));
        EXPECT_TRUE(console.HasText("warning: precision is low"));

        const std::string failing = std::string("#error no such type\n") + kVertexOnly;
        GpuProgramMetal broken;
        EXPECT_FALSE(broken.CreateFromSource(1, failing.data(), failing.size(), "vs_main"));
        EXPECT_TRUE(console.HasText("error: no such type"));
        EXPECT_FALSE(console.HasText("entry point")) << "no library, no entry point to look for";
    }

    TEST_F(GpuProgramMetalTest, TheHeaderIsReadByVersion)
    {
        MakeDevice();
        const struct
        {
            uint32_t version;
            uint32_t tessellationBuffer;
        } cases[] = {{1, 0}, {2, 5}};
        for (const auto& c : cases)
        {
            const std::vector<uint8_t> blob = MetalBlob(kVertexOnly, "vs_main", c.version, 0, 0, 5);
            std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
            EXPECT_TRUE(program->IsSupported());
            EXPECT_EQ(program->version, c.version);
            EXPECT_EQ(program->tessellationBufferIndex, c.tessellationBuffer) << "version " << c.version;
            EXPECT_EQ(program->GetEntryName(), "vs_main");
            EXPECT_EQ(program->GetStage(), 1);
        }
        // Without the magic: the source offset first and the name at 4.
        std::vector<uint8_t> plain = {12, 0, 0, 0, 'v', 's', '_', 'm', 'a', 'i', 'n', 0};
        plain.insert(plain.end(), kVertexOnly, kVertexOnly + std::strlen(kVertexOnly));
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(24, plain.data(), plain.size()));
        EXPECT_EQ(program->version, 0u);
        EXPECT_EQ(program->GetEntryName(), "vs_main");
        EXPECT_EQ(program->GetSource(), kVertexOnly);
        EXPECT_EQ(program->GetStage(), 2);
    }

    TEST_F(GpuProgramMetalTest, ABlobWithoutItsSourceIsUnsupportedAndReadsNothingPastItsEnd)
    {
        MakeDevice();
        ConsoleCapture console;
        std::vector<uint8_t> blob = MetalBlob(kVertexOnly, "vs_main");
        blob[12] = 0xFF; // source offset past the end
        const size_t lengths[] = {0, 3, 15, blob.size()};
        for (size_t length : lengths)
        {
            // Exactly `length` bytes on the heap, so that a read past them is caught.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + 1]);
            std::memcpy(bytes.get(), blob.data(), length);
            std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, bytes.get(), length));
            EXPECT_TRUE(program->GetSource().empty()) << length;
            if (length != 0)
            {
                EXPECT_FALSE(program->IsSupported()) << length;
            }
        }
        EXPECT_TRUE(console.HasText("has no source"));
    }

    TEST_F(GpuProgramMetalTest, ATessellatedVertexFunctionGivesItsPatchValues)
    {
        MakeDevice();
        const struct
        {
            const char* patch;
            uint32_t maxFactor, patchesPerGroup;
            uint64_t controlPoints;
            uint32_t wantFactor, wantPatches;
        } cases[] = {
            {"[[patch(triangle, 3)]]", 0, 0, 3, 64, 10},
            {"[[patch(quad, 4)]]", 15, 0, 4, 16, 8},
            {"[[patch(quad, 4)]]", 8, 2, 4, 8, 2},
        };
        for (const auto& c : cases)
        {
            const std::string source = std::string(c.patch) + " vertex VOut ds_main(PatchIn p [[stage_in]]) {}\nkernel void patchKernel() {}\n";
            const std::vector<uint8_t> blob = MetalBlob(source, "ds_main", 2, c.maxFactor, c.patchesPerGroup);
            std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
            EXPECT_NE(program->patchType, 0u);
            EXPECT_EQ(program->controlPointCount, (int64_t)c.controlPoints);
            EXPECT_EQ(program->maxTessellationFactor, c.wantFactor) << c.patch << " " << c.maxFactor;
            EXPECT_EQ(program->patchesPerThreadGroup, c.wantPatches);
            EXPECT_NE(program->GetPatchKernel(), nullptr);
            EXPECT_EQ(program->factorStepFunction, 1u);
        }
    }

    TEST_F(GpuProgramMetalTest, WithoutTheTessellationCapsNothingIsReflected)
    {
        MakeDevice(WithoutFeatureSet7());
        const std::string source = "[[patch(triangle, 3)]] vertex VOut ds_main(PatchIn p [[stage_in]]) {}\n";
        const std::vector<uint8_t> blob = MetalBlob(source, "ds_main");
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->patchType, 0u);
        EXPECT_EQ(program->controlPointCount, -1);
        EXPECT_EQ(program->GetPatchKernel(), nullptr);
    }

    TEST_F(GpuProgramMetalTest, TheEngineCreatesMetalProgramsFromBinaryBlobs)
    {
        MakeDevice();
        const std::vector<uint8_t> blob = MetalBlob(kDrawSource, "fs_main");
        GpuProgramCreationData data;
        data.sourceLength = blob.size();
        data.parameters.AddConstantBuffer("Globals", 64, 0);
        GpuProgram* program = gfx->CreateGpuProgram(24, reinterpret_cast<const char*>(blob.data()), &data);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->m_Kind, kGpuProgramKindMetal);
        EXPECT_TRUE(program->IsSupported());
        gfx->SetGpuProgramName(program, "Custom/Shader");
        EXPECT_EQ(static_cast<GpuProgramMetal*>(program)->GetLabel(), "Custom/Shader");
        EXPECT_EQ(static_cast<GpuProgramMetal*>(program)->parameterBufferCount, 1);
        gfx->DestroyGpuProgram(program);
    }

    TEST_F(GpuProgramMetalTest, BindingProgramsDeclaresTheirConstantBuffers)
    {
        MakeDevice();
        vertex = MakeProgram(23, kDrawSource, "vs_main");
        fragment = MakeProgram(24, kDrawSource, "fs_main");
        GpuProgramParameters vertexParameters, fragmentParameters;
        vertexParameters.AddConstantBuffer("VGlobals", 128, 0);
        vertexParameters.AddConstantBuffer("VezozDrawCallInfo", 16, 1);
        fragmentParameters.AddConstantBuffer("VGlobals", 128, 2);
        GpuProgram* programs[3] = {nullptr, vertex, fragment};
        const GpuProgramParameters* parameters[3] = {nullptr, &vertexParameters, &fragmentParameters};
        gfx->SetShadersThreadable(programs, parameters, nullptr);
        const MetalConstantBufferPool& pool = gfx->GetCommandState().constantBuffers;
        ASSERT_EQ(pool.GetRecordCount(), 2) << "one record per buffer, shared by the stages";
        EXPECT_EQ(pool.GetRecord(0).bindIndex[kMetalShaderVertex], 0);
        EXPECT_EQ(pool.GetRecord(0).bindIndex[kMetalShaderFragment], 2);
        EXPECT_GE(pool.GetInstancingRecord(), 0);
        EXPECT_EQ(vertex->parameterBufferCount, 2);
        EXPECT_TRUE(gfx->IsShaderActive(0));
        EXPECT_TRUE(gfx->IsShaderActive(1));
        gfx->DestroyGpuProgram(nullptr);
        GpuProgram* none[3] = {};
        gfx->SetShadersThreadable(none, parameters, nullptr);
        EXPECT_FALSE(gfx->IsShaderActive(0));
    }

    TEST(MetalRemapKeyHash, CombinesTheHashesOfBothHalves)
    {
        EXPECT_EQ(MetalRemapKeyHash(0x0000000100000001ull), 0u) << "equal halves cancel";
        EXPECT_NE(MetalRemapKeyHash(1), MetalRemapKeyHash(2));
    }
}
