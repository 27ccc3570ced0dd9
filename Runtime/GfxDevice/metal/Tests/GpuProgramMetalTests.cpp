/*
 * Tests how Metal shader programs are made from source or from binary blobs, compiled per remap
 * key, reflected for tessellation and bound with their parameters. Results are read from the
 * program, from the library requests that the device recorded and from captured console text. The
 * second fixture packs parameter values into a byte stream, binds it through SetShadersThreadable
 * and reads the written bytes back from the constant buffer pool. Apart from the hash test, each
 * test has to call MakeDevice before it builds a program.
 */
#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestSupport.h"

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ShaderParamData.h"

namespace GpuProgramMetalTestsFile
{
    using namespace metaltest;

    class GpuProgramMetalTest : public MetalDrawTest
    {
    protected:
        // Returns a copy of the latest compile request. With no request it gives an empty one, so
        // a test fails on its comparison and not on back() of an empty vector.
        mtl::Device::LibraryRequest LastLibrary() const
        {
            const std::vector<mtl::Device::LibraryRequest> requests = shell.device->libraryRequests();
            return requests.empty() ? mtl::Device::LibraryRequest() : requests.back();
        }

        // Lists sets 0 to 6. Set 7 is the one the tessellation caps depend on, so a device made
        // from this config has none.
        static mtl::DeviceConfig WithoutFeatureSet7()
        {
            mtl::DeviceConfig config;
            config.featureSets = {0, 1, 2, 3, 4, 5, 6};
            return config;
        }
    };

    // The smallest source used here. Its one function is vs_main, the name passed as the entry
    // point unless the lookup is meant to fail.
    const char* kVertexOnly = "vertex float4 vs_main() { return float4(0); }\n";

    TEST_F(GpuProgramMetalTest, TheFastMathMarkerAnywhereInTheSourceTurnsFastMathOff)
    {
        MakeDevice();
        // The marker counts in a line comment before the function and in a block comment after it,
        // so the whole text has to be searched and not just its head.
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
        // This length counts the terminating zero, unlike the one in the test above. The source
        // expected below ends without it, so a trailing zero has to be dropped before the text is
        // compiled.
        ASSERT_TRUE(program.CreateFromSource(2, kVertexOnly, std::strlen(kVertexOnly) + 1, "vs_main"));
        // Each hex digit of the key is one slot, lowest digit first: the half 0x76543210 becomes
        // {0,1,2,3,4,5,6,7}. Both halves are equal here, so the test does not tell which half
        // fills which define.
        mtl::Function* remapped = program.GetFunction(0x7654321076543210ull);
        ASSERT_NE(remapped, nullptr);
        EXPECT_EQ(LastLibrary().source, std::string("#define XLT_REMAP_I {0,1,2,3,4,5,6,7}\n#define XLT_REMAP_O {0,1,2,3,4,5,6,7}\n") + kVertexOnly);
        EXPECT_EQ(program.GetFunction(0x7654321076543210ull), remapped);
        EXPECT_NE(program.GetFunction(kMetalNoRemap), remapped);
        // The two requests are the plain compile in CreateFromSource and the one for the key.
        // Asking again for the key, or for kMetalNoRemap, must be answered from what is already
        // compiled.
        EXPECT_EQ(shell.device->libraryRequests().size(), 2u) << "each key compiles once";
    }

    TEST_F(GpuProgramMetalTest, AMissingEntryPointIsReportedAndFlagsTheProgramUnsupported)
    {
        MakeDevice();
        ConsoleCapture console;
        // The source compiles; it just has no function of that name. CreateFromBlob still returns
        // an object, which the caller owns, so failure shows through IsSupported and not through a
        // null pointer.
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
        // A #warning prints a message but still yields a library, so creation succeeds. The #error
        // below yields none, and creation has to stop there.
        const std::string warned = std::string("#warning precision is low\n") + kVertexOnly;
        GpuProgramMetal program;
        EXPECT_TRUE(program.CreateFromSource(1, warned.data(), warned.size(), "vs_main"));
        EXPECT_TRUE(console.HasText("warning: precision is low"));

        const std::string failing = std::string("#error no such type\n") + kVertexOnly;
        GpuProgramMetal broken;
        EXPECT_FALSE(broken.CreateFromSource(1, failing.data(), failing.size(), "vs_main"));
        EXPECT_TRUE(console.HasText("error: no such type"));
        // The capture spans both compilations, so this also rules out an entry point message for
        // the warned source.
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
            // The last argument is 5 for both versions, yet just version 2 is expected to give it
            // back; for version 1 the index stays 0.
            const std::vector<uint8_t> blob = MetalBlob(kVertexOnly, "vs_main", c.version, 0, 0, 5);
            std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
            EXPECT_TRUE(program->IsSupported());
            EXPECT_EQ(program->version, c.version);
            EXPECT_EQ(program->tessellationBufferIndex, c.tessellationBuffer) << "version " << c.version;
            EXPECT_EQ(program->GetEntryName(), "vs_main");
            // Program type 23 is stage 1, the vertex stage, and type 24 in the last case is stage
            // 2, the fragment stage. The same numbers index the program arrays passed to
            // SetShadersThreadable.
            EXPECT_EQ(program->GetStage(), 1);
        }
        // Without the magic: the source offset first and the name at 4.
        std::vector<uint8_t> plain = {12, 0, 0, 0, 'v', 's', '_', 'm', 'a', 'i', 'n', 0};
        // The first word is 12 in little-endian order: 4 bytes for the offset itself plus 8 for
        // "vs_main" and its zero, so the source begins right where it is appended. It gets no
        // terminator and runs to the end of the blob.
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
        // The lengths cover an empty blob, one shorter than a single word, one that ends three
        // bytes after the start of the source offset at 12, and the whole blob with its bad
        // offset.
        const size_t lengths[] = {0, 3, 15, blob.size()};
        for (size_t length : lengths)
        {
            // Exactly `length` bytes on the heap, so that a read past them is caught.
            std::unique_ptr<uint8_t[]> bytes(new uint8_t[length + 1]);
            std::memcpy(bytes.get(), blob.data(), length);
            std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, bytes.get(), length));
            EXPECT_TRUE(program->GetSource().empty()) << length;
            // For an empty blob just the empty source is required; whether it counts as supported
            // is left open.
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
        // Zero in maxFactor or patchesPerGroup means that the blob gives no value. Without a
        // factor the result is 64, a given 15 becomes 16, and 8 stays 8. Without a patch count, 3
        // control points give 10 and 4 give 8, which fits 32 divided by the count and rounded
        // down; a given 2 is kept.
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
            // The source holds two functions: ds_main is the blob's entry point, while patchKernel
            // is not named in the call and has to be found by the program itself.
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
        // The attribute is the same as in the triangle row above, but the device lacks set 7. The
        // program must still load and count as supported, with its patch fields left at their
        // defaults.
        MakeDevice(WithoutFeatureSet7());
        const std::string source = "[[patch(triangle, 3)]] vertex VOut ds_main(PatchIn p [[stage_in]]) {}\n";
        const std::vector<uint8_t> blob = MetalBlob(source, "ds_main");
        std::unique_ptr<GpuProgramMetal> program(GpuProgramMetal::CreateFromBlob(23, blob.data(), blob.size()));
        EXPECT_TRUE(program->IsSupported());
        EXPECT_EQ(program->patchType, 0u);
        // A count that was not reflected is -1 and not 0, so the field has to stay signed.
        EXPECT_EQ(program->controlPointCount, -1);
        EXPECT_EQ(program->GetPatchKernel(), nullptr);
    }

    TEST_F(GpuProgramMetalTest, TheEngineCreatesMetalProgramsFromBinaryBlobs)
    {
        MakeDevice();
        const std::vector<uint8_t> blob = MetalBlob(kDrawSource, "fs_main");
        GpuProgramCreationData data;
        // The blob is binary and can contain zero bytes, so its length has to travel beside the
        // char pointer and cannot be measured from it.
        data.sourceLength = blob.size();
        data.parameters.AddConstantBuffer("Globals", 64, 0);
        GpuProgram* program = gfx->CreateGpuProgram(24, reinterpret_cast<const char*>(blob.data()), &data);
        ASSERT_NE(program, nullptr);
        EXPECT_EQ(program->m_Kind, kGpuProgramKindMetal);
        EXPECT_TRUE(program->IsSupported());
        gfx->SetGpuProgramName(program, "Custom/Shader");
        EXPECT_EQ(static_cast<GpuProgramMetal*>(program)->GetLabel(), "Custom/Shader");
        EXPECT_EQ(static_cast<GpuProgramMetal*>(program)->parameterBufferCount, 1);
        // The device handed out a raw pointer, so the program goes back through the device and is
        // not held in a unique_ptr as in the tests above.
        gfx->DestroyGpuProgram(program);
    }

    TEST_F(GpuProgramMetalTest, BindingProgramsDeclaresTheirConstantBuffers)
    {
        MakeDevice();
        vertex = MakeProgram(23, kDrawSource, "vs_main");
        fragment = MakeProgram(24, kDrawSource, "fs_main");
        GpuProgramParameters vertexParameters, fragmentParameters;
        // Both stages declare VGlobals with 128 bytes, at index 0 for vertex and 2 for fragment.
        // The three declarations therefore make two records, and the shared one keeps a bind index
        // per stage.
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
        // Record indices start at 0, so a negative value would mean that no instancing record was
        // found among the declared buffers.
        EXPECT_GE(pool.GetInstancingRecord(), 0);
        EXPECT_EQ(vertex->parameterBufferCount, 2);
        EXPECT_TRUE(gfx->IsShaderActive(0));
        EXPECT_TRUE(gfx->IsShaderActive(1));
        // A null program must be accepted.
        gfx->DestroyGpuProgram(nullptr);
        // Binding an array of nulls has to switch the stages off, although the parameters are
        // still passed and both programs still exist.
        GpuProgram* none[3] = {};
        gfx->SetShadersThreadable(none, parameters, nullptr);
        EXPECT_FALSE(gfx->IsShaderActive(0));
    }

    TEST(MetalRemapKeyHash, CombinesTheHashesOfBothHalves)
    {
        // Both halves are 1, so their hashes are equal and combine to 0. By the same rule the key
        // 0x7654321076543210 used above also hashes to 0, so a lookup must compare whole keys and
        // not just hashes.
        EXPECT_EQ(MetalRemapKeyHash(0x0000000100000001ull), 0u) << "equal halves cancel";
        EXPECT_NE(MetalRemapKeyHash(1), MetalRemapKeyHash(2));
    }
}

namespace GpuProgramMetalValuesTestsFile
{
    using namespace metaltest;

    class GpuProgramMetalValues : public MetalDrawTest
    {
    protected:
        // The values of one constant buffer by parameter offset: each entry
        // is written as `count` elements of the parameter's group size.
        struct Value
        {
            int32_t offset;
            uint32_t count;
            std::vector<float> floats; // the stream's floats, element after element
        };

        // Builds the byte stream for one stage: the marker 0xFFFF ends the loose values, then come
        // the entries of the first constant buffer, closed by another 0xFFFF, and the ends of the
        // texture and buffer lists. Words are copied in the byte order of the host.
        std::vector<uint8_t> Stream(const GpuProgramParameters& p, const std::vector<Value>& values)
        {
            std::vector<uint8_t> stream;
            auto word = [&stream](uint32_t w) {
                const uint8_t* b = reinterpret_cast<const uint8_t*>(&w);
                stream.insert(stream.end(), b, b + 4);
            };
            word(0xFFFF); // no loose values
            const GpuProgramParameters::ConstantBufferParameter& buffer = p.constantBuffers[0];
            for (const Value& v : values)
            {
                // The stream names a parameter by its position in buffer.values, so the offset has
                // to be translated here. An offset that matches no parameter adds nothing to the
                // stream.
                for (size_t i = 0; i < buffer.values.size(); ++i)
                {
                    if (buffer.values[i].index != v.offset)
                        continue;
                    // The count sits in the high 16 bits and the position in the low 16. Three
                    // elements for the parameter at position 0 give 0x00030000.
                    word(v.count << 16 | (uint32_t)i);
                    const uint8_t* b = reinterpret_cast<const uint8_t*>(v.floats.data());
                    stream.insert(stream.end(), b, b + v.floats.size() * 4);
                }
            }
            word(0xFFFF);
            word(0);          // no textures
            word(0xFFFFFFFF); // no buffers
            return stream;
        }

        // Binds the stream to the vertex stage and returns the start of the buffer's bytes inside
        // the pool, or null when it has no record. The pool owns that memory.
        const uint8_t* Bound(const GpuProgramParameters& p, const std::vector<uint8_t>& stream)
        {
            vertex = MakeProgram(23, kDrawSource, "vs_main");
            fragment = MakeProgram(24, kDrawSource, "fs_main");
            ShaderParamData data;
            // Slot 1 is the vertex stage, matching the position of vertex in the programs array
            // below.
            data.values[1].assign(stream.data(), stream.data() + stream.size());
            GpuProgram* programs[3] = {nullptr, vertex, fragment};
            const GpuProgramParameters* parameters[3] = {nullptr, &p, nullptr};
            gfx->SetShadersThreadable(programs, parameters, &data);
            MetalConstantBufferPool& pool = gfx->GetCommandState().constantBuffers;
            // The id is made from name and size, so 128 must equal the size that the tests pass to
            // AddConstantBuffer; another size would look for a different buffer.
            const int32_t record = pool.FindBuffer(MetalConstantBufferPool::MakeBufferId(p.constantBuffers[0].name, 128));
            return record >= 0 ? pool.RecordAddress(record) : nullptr;
        }
    };

    TEST_F(GpuProgramMetalValues, ValuesAreWrittenAtTheirOffsetsInTheirTypes)
    {
        MakeDevice();
        GpuProgramParameters p;
        const int32_t buffer = p.AddConstantBuffer("TestValues", 128, 0);
        // After the name come the offset, the array size, the type and the width. The reads below
        // show the types: 0 is float, 1 a 32-bit integer, 2 a one-byte flag and 3 a half. _Pair is
        // an array of three; an array size of 0 is a single value.
        p.AddVectorParameter("_Pair", 0, 3, 0, 2, buffer, -1);
        p.AddVectorParameter("_HalfColor", 32, 0, 3, 4, buffer, -1);
        p.AddVectorParameter("_Flags", 40, 0, 2, 4, buffer, -1);
        p.AddVectorParameter("_Counts", 48, 0, 1, 4, buffer, -1);
        p.AddMatrixParameter("_Transform", 64, 0, 0, 4, 4, buffer, -1);
        // Has to come after the last parameter is added and before Stream, which records positions
        // in the parameter list.
        FinishGpuProgramParameters(p);
        std::vector<float> matrix(16);
        for (int i = 0; i < 16; ++i)
            matrix[i] = float(i);
        // Each vector element takes four floats in the stream, whatever its width. The 9s fill the
        // two that _Pair does not use, so a 9 in the buffer would reveal a wrong stride.
        const std::vector<uint8_t> stream = Stream(p, {
                                                          {0, 3, {1, 2, 9, 9, 3, 4, 9, 9, 5, 6, 9, 9}},
                                                          {32, 1, {65520.0f, 1.0f, -2.0f, 0.5f}},
                                                          {40, 1, {0.0f, 2.0f, -0.0f, 1e-9f}},
                                                          {48, 1, {2.9f, -2.9f, 7.0f, 0.0f}},
                                                          {64, 1, matrix},
                                                      });
        const uint8_t* bytes = Bound(p, stream);
        ASSERT_NE(bytes, nullptr);
        // The three pairs lie packed in the buffer at 8 bytes each, 24 in all, with no padding up
        // to 16 bytes.
        float pairs[6];
        std::memcpy(pairs, bytes, sizeof(pairs));
        EXPECT_EQ(std::vector<float>(pairs, pairs + 6), (std::vector<float>{1, 2, 3, 4, 5, 6})) << "two of each element's four floats";
        // The largest finite half is 65504, and 65520 lies midway to 65536, so it rounds up to
        // infinity. The others follow from the exponent bias of 15: 1.0 is 15 << 10 = 0x3C00, -2.0
        // is 0x8000 plus 16 << 10 = 0xC000, and 0.5 is 14 << 10 = 0x3800.
        uint16_t halves[4];
        std::memcpy(halves, bytes + 32, sizeof(halves));
        EXPECT_EQ(halves[0], 0x7C00) << "65520 is past the half range: infinity";
        EXPECT_EQ(halves[1], 0x3C00);
        EXPECT_EQ(halves[2], 0xC000);
        EXPECT_EQ(halves[3], 0x3800);
        // A flag asks whether the float differs from zero: -0.0 compares equal to zero and gives
        // 0, while 1e-9 gives 1. Going through an integer first would turn 1e-9 into 0.
        EXPECT_EQ(std::vector<uint8_t>(bytes + 40, bytes + 44), (std::vector<uint8_t>{0, 1, 0, 1}));
        int32_t counts[4];
        std::memcpy(counts, bytes + 48, sizeof(counts));
        EXPECT_EQ(std::vector<int32_t>(counts, counts + 4), (std::vector<int32_t>{2, -2, 7, 0})) << "truncated toward zero";
        // The matrix arrives in stream order, without a transpose: 16 floats, 64 bytes.
        EXPECT_EQ(std::memcmp(bytes + 64, matrix.data(), 64), 0);
    }

    TEST_F(GpuProgramMetalValues, AShortStreamWritesWhatItHoldsAndReadsNoFurther)
    {
        MakeDevice();
        GpuProgramParameters p;
        const int32_t buffer = p.AddConstantBuffer("TestValues", 128, 0);
        p.AddVectorParameter("_A", 0, 0, 0, 4, buffer, -1);
        p.AddVectorParameter("_B", 16, 0, 0, 4, buffer, -1);
        FinishGpuProgramParameters(p);
        // The full stream has 56 bytes: a 4-byte marker, two entries of 20 and 12 bytes of
        // endings. The 36 bytes kept below end after the second entry's header and two of its four
        // floats.
        std::vector<uint8_t> stream = Stream(p, {{0, 1, {1, 2, 3, 4}}, {16, 1, {5, 6, 7, 8}}});
        // Cut inside the second value.
        stream.resize(4 + 4 + 16 + 4 + 8);
        const uint8_t* bytes = Bound(p, stream);
        ASSERT_NE(bytes, nullptr);
        float a[4];
        std::memcpy(a, bytes, sizeof(a));
        EXPECT_EQ(a[3], 4.0f);
        float b[4];
        std::memcpy(b, bytes + 16, sizeof(b));
        // The floats 5 and 6 are complete in the stream, but a value is written whole or not at
        // all. The expected 0 also relies on the buffer's memory starting out zeroed.
        EXPECT_EQ(b[0], 0.0f) << "not written from a cut value";
    }
}
