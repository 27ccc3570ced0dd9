/*
 * Builds GpuProgramParameters by hand, finishes them, and checks the byte stream that value
 * preparation writes from them. FinishGpuProgramParameters comes before preparation, since it
 * sorts the values and sets the preparedSize that bounds the stream. Values come either from one
 * property sheet or from a lookup over built-ins, a material sheet and a global sheet; the sheet
 * form leaves out a vector it cannot find, while the lookup form writes zeros and can record where
 * the value belongs. The stream holds the values, then textures, buffers and samplers, and the
 * Apply functions walk it by offset.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/Tests/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

namespace
{
    class GpuProgramParametersTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The vocabulary has to exist before a test turns names into ids, and the built-in
            // values are rebuilt and reset so that a value set by one test does not reach the
            // next.
            EnsureShaderVocabulary();
            m_Builtins = std::make_unique<BuiltinShaderParamValues>();
            ResetBuiltinParameterValues(*m_Builtins);
        }

        // The lookup only borrows its pointers: the sheets and m_Builtins must outlive its use.
        // Either sheet may be null, as in the test of a program without parameters.
        GpuProgramValueLookup Lookup(const ShaderPropertySheet* material, const ShaderPropertySheet* global = nullptr) const
        {
            GpuProgramValueLookup lookup;
            lookup.builtins = m_Builtins.get();
            lookup.material = material;
            lookup.global = global;
            return lookup;
        }

        // Copies the bytes instead of casting the pointer, which avoids alignment and aliasing
        // trouble. The caller must make sure that at + 4 lies within the stream.
        static uint32_t Word(const dynamic_array<uint8_t>& stream, size_t at)
        {
            uint32_t w = 0;
            std::memcpy(&w, stream.data() + at, 4);
            return w;
        }

        static std::vector<uint32_t> Words(const dynamic_array<uint8_t>& stream)
        {
            std::vector<uint32_t> words;
            // The bound drops a tail of fewer than four bytes instead of reading past the end.
            for (size_t at = 0; at + 4 <= stream.size(); at += 4)
                words.push_back(Word(stream, at));
            return words;
        }

        std::unique_ptr<BuiltinShaderParamValues> m_Builtins;
    };

    TEST_F(GpuProgramParametersTest, AProgramWithoutParametersPreparesTheFourEndWords)
    {
        GpuProgramParameters p;
        FinishGpuProgramParameters(p);
        // Four words of four bytes. Both forms write them even when there is nothing to list, so a
        // reader finds an end or a zero count for each list.
        EXPECT_EQ(p.preparedSize, 16);
        const std::vector<uint32_t> expected = {0xFFFF, 0, 0xFFFFFFFF, 0};
        dynamic_array<uint8_t> fromLookup;
        PrepareParameterValues(p, Lookup(nullptr), fromLookup, nullptr, nullptr);
        EXPECT_EQ(Words(fromLookup), expected);
        ShaderPropertySheet sheet;
        dynamic_array<uint8_t> fromSheet;
        PrepareParameterValuesFromSheet(p, sheet, fromSheet);
        EXPECT_EQ(Words(fromSheet), expected);
    }

    TEST_F(GpuProgramParametersTest, VectorsTakeTheirHeaderAndDeclaredElementsWithMissingOnesZero)
    {
        const int32_t color = GetPropertyNameId("_ParamTestColor");
        const int32_t array = GetPropertyNameId("_ParamTestArray");
        GpuProgramParameters p;
        p.AddVectorParameter("_ParamTestColor", 0, 0, 0, 4, -1, -1);
        // Declares three elements while the sheet below supplies two, so the third has to be
        // filled in.
        p.AddVectorParameter("_ParamTestArray", 16, 3, 0, 4, -1, -1);
        FinishGpuProgramParameters(p);
        ASSERT_EQ(p.vectorCount, 2);

        ShaderPropertySheet sheet;
        sheet.SetVector(color, Vector4f(1, 2, 3, 4), 0);
        const Vector4f two[2] = {Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12)};
        ASSERT_GE(sheet.SetArrayProperty(array, kShaderPropVector, two, 2), 0);
        dynamic_array<uint8_t> stream;
        PrepareParameterValuesFromSheet(p, sheet, stream);

        // The color takes a 4-byte header and 16 bytes of value, the array 4 + 3 * 16 = 52, the
        // word that ends the values 4, and the three remaining end words 12: 88 bytes in total.
        ASSERT_EQ(stream.size(), 20u + 52u + 4u + 12u);
        EXPECT_EQ(Word(stream, 0), (1u << 16) | 0u) << "a non-array vector: count 1, index 0";
        float first[4];
        std::memcpy(first, stream.data() + 4, 16);
        EXPECT_EQ(first[0], 1.0f);
        EXPECT_EQ(first[3], 4.0f);
        // The high half of a header is the element count and the low half the position among the
        // finished values, so three elements at position 1 give 0x00030001. The count is the
        // declared one, not the two the sheet holds.
        EXPECT_EQ(Word(stream, 20), (3u << 16) | 1u);
        float elements[12];
        // The array's header sits at 20, so its elements start at 24 and run for 3 * 16 = 48
        // bytes.
        std::memcpy(elements, stream.data() + 24, 48);
        EXPECT_EQ(elements[0], 5.0f);
        EXPECT_EQ(elements[7], 12.0f);
        for (int i = 8; i < 12; ++i)
            EXPECT_EQ(elements[i], 0.0f) << "the element the sheet lacks is zero";
        // The values end at 20 + 52 = 72, where 0xFFFF stands in place of another header.
        EXPECT_EQ(Word(stream, 72), 0xFFFFu);

        // Without the value in the sheet, the sheet form writes nothing for it.
        ShaderPropertySheet partial;
        partial.SetVector(color, Vector4f(1, 1, 1, 1), 0);
        dynamic_array<uint8_t> skipped;
        PrepareParameterValuesFromSheet(p, partial, skipped);
        // The array loses its header as well as its elements, so 88 - 52 = 36 bytes remain.
        // Positions in the remaining headers still refer to the full list of values.
        EXPECT_EQ(skipped.size(), 20u + 4u + 12u);
    }

    TEST_F(GpuProgramParametersTest, BuiltinObjectMatricesLiveOnlyInTheirSlots)
    {
        GpuProgramParameters p;
        p.AddConstantBuffer("VezozPerDraw", 128, 0);
        p.AddMatrixParameter("vezoz_ObjectToWorld", 0, 0, 0, 4, 4, -1, -1);
        // The arguments after the two dimensions are buffer 0, no struct (-1) and flags 3. Binary
        // 11 has bit 1 set, which becomes the slot's flag of 1 below.
        p.AddMatrixParameterWithFlags("vezoz_WorldToObject", 64, 0, 0, 4, 4, 0, -1, 3);
        p.AddMatrixParameter("vezoz_MatrixV", 128, 0, 0, 4, 4, -1, -1);
        p.AddMatrixParameter("_ParamTestOwnMatrix", 192, 0, 0, 4, 4, -1, -1);
        FinishGpuProgramParameters(p);

        EXPECT_EQ(p.builtinMatrices[0].offset, 0);
        EXPECT_EQ(p.builtinMatrices[0].bufferKey, 0u) << "loose";
        EXPECT_EQ(p.builtinMatrices[1].offset, 64);
        // The key packs the buffer's size, 128, into the high 32 bits and its name id into the low
        // 32. A loose matrix has key 0, so the key also tells the two cases apart.
        EXPECT_EQ(p.builtinMatrices[1].bufferKey, (128ull << 32) | (uint32_t)p.constantBuffers[0].name);
        EXPECT_EQ(p.builtinMatrices[1].flag, 1) << "flags bit 1";
        EXPECT_EQ(p.builtinMatrices[2].offset, 128);
        EXPECT_EQ(p.builtinMatrices[2].rows, 4);
        // An offset of -1 marks a slot the program does not use; 0 cannot serve, because it is a
        // valid offset, as slot 0 shows.
        EXPECT_EQ(p.builtinMatrices[3].offset, -1);
        // The matrix declared in this buffer went to its slot and left no ordinary value behind,
        // so the general value path does not write it.
        EXPECT_TRUE(p.constantBuffers[0].values.empty());
        ASSERT_EQ(p.values.size(), 2u) << "the view matrix is also an ordinary parameter";
        // Both remaining values are 4 by 4 matrices, so the sort by shape does not separate them.
        // The names are searched for instead of being tied to positions.
        std::vector<int32_t> names = {p.values[0].name, p.values[1].name};
        EXPECT_NE(std::find(names.begin(), names.end(), GetPropertyNameId("vezoz_MatrixV")), names.end());
        EXPECT_EQ(std::find(names.begin(), names.end(), GetPropertyNameId("vezoz_ObjectToWorld")), names.end());
        EXPECT_EQ(p.values[0].matrixFlag, 1);
        EXPECT_EQ(p.matrixCount, 2);
    }

    TEST_F(GpuProgramParametersTest, BuildersReportOrdinaryNamesAndRefuseWhatTheProgramLacks)
    {
        GpuProgramParameters p;
        dynamic_array<int32_t> names;
        p.AddVectorParameter("_ParamTestName", 0, 0, 0, 4, -1, -1, &names);
        p.AddMatrixParameter("vezoz_MatrixV", 0, 0, 0, 4, 4, -1, -1, &names);
        ASSERT_EQ(names.size(), 1u) << "built-in names are not reported";
        EXPECT_EQ(names[0], GetPropertyNameId("_ParamTestName"));

        EXPECT_FALSE(p.AddVectorParameter("_X", 0, 0, 0, 4, 0, -1)) << "no buffer 0";
        // The struct builder returns an index, so it refuses with -1 where the value builders
        // return false.
        EXPECT_EQ(p.AddStructParameter(0, "_S", 0, 16, 2), -1);
        // The returned index is what later calls pass to place values and structs in this buffer.
        const int32_t buffer = p.AddConstantBuffer("VezozInstancing_Test", 64, -1);
        EXPECT_EQ(p.constantBuffers[0].kind, kGpuProgramBufferInstancing);
        EXPECT_FALSE(p.AddVectorParameter("_X", 0, 0, 0, 4, buffer, 0)) << "no struct 0";
        const int32_t s = p.AddStructParameter(buffer, "_S", 0, 32, 2);
        EXPECT_TRUE(p.AddVectorParameter("_M", 16, 0, 0, 4, buffer, s));
        // Object matrices normally go to a slot, but inside a struct this one becomes the second
        // member and slot 0 keeps its offset of -1.
        EXPECT_TRUE(p.AddMatrixParameter("vezoz_ObjectToWorld", 0, 0, 0, 4, 4, buffer, s)) << "a struct member is never a slot";
        EXPECT_EQ(p.builtinMatrices[0].offset, -1);
        ASSERT_EQ(p.constantBuffers[0].structs[0].members.size(), 2u);
        EXPECT_EQ(p.constantBuffers[0].structs[0].members[0].offset, 16);
        EXPECT_FALSE(p.AddVectorParameter("_X", 0, -1, 0, 4, -1, -1)) << "negative array size";
        // The count has 16 bits in the header, so 0xFFFF is the largest that fits. Shifting
        // 0x10000 up by 16 in a 32-bit word would leave 0.
        EXPECT_FALSE(p.AddVectorParameter("_X", 0, 0x10000, 0, 4, -1, -1)) << "more elements than a header can count";
        EXPECT_FALSE(p.AddVectorParameter("_X", 0, 0, 0, 4, -1, 0)) << "a struct needs its buffer";
        EXPECT_EQ(p.values.size(), 2u) << "the name and the view matrix; nothing refused";
    }

    // Random programs and sheets: finishing orders the values, and no stream
    // of either form is longer than the bound.
    TEST_F(GpuProgramParametersTest, FinishingSortsAndThePreparedSizeBoundsEveryStream)
    {
        // The fixed seed gives the same sequence on each run, so a failing round number can be
        // reproduced. Adding or removing a pick call changes everything generated after it.
        std::mt19937 random(71);
        const char* names[] = {"_GenA", "_GenB", "_GenC", "_GenD", "_GenE", "vezoz_MatrixV", "vezoz_MatrixVP", "_Time"};
        for (int round = 0; round < 200; ++round)
        {
            GpuProgramParameters p;
            // Yields 0 to n - 1. n must not be 0, since the remainder would then divide by zero.
            auto pick = [&](int n) { return (int32_t)(random() % (uint32_t)n); };
            const int32_t buffers = pick(3);
            for (int32_t b = 0; b < buffers; ++b)
                p.AddConstantBuffer(pick(3) == 0 ? "VezozInstancing_Gen" : "_GenBuffer", 16 * (1 + pick(8)), -1);
            const int32_t count = pick(12);
            for (int32_t i = 0; i < count; ++i)
            {
                const char* name = names[pick(8)];
                // The test for buffers > 0 comes first so that pick(buffers) is not called with 0.
                // A result of -1 makes the value loose.
                const int32_t buffer = buffers > 0 && pick(2) == 0 ? pick(buffers) : -1;
                // About a third of the values get a size of 0 to 4; the others pass 0, the
                // non-array form.
                const int32_t arraySize = pick(3) == 0 ? pick(5) : 0;
                if (pick(3) == 0)
                    p.AddMatrixParameterWithFlags(name, 0, arraySize, 0, 2 + pick(3), 2 + pick(3), buffer, -1, (uint32_t)pick(4));
                else
                    p.AddVectorParameter(name, 0, arraySize, pick(2), 1 + pick(4), buffer, -1);
            }
            for (int32_t t = pick(4); t > 0; --t)
                p.AddTextureParameter(pick(2) ? "_GenTex" : "_MainTex", t, t, 1 + pick(3), 0);
            for (int32_t b = pick(3); b > 0; --b)
                p.AddBufferParameter("_GenBuf", b, 0, 0);
            for (int32_t s = pick(3); s > 0; --s)
                p.AddSampler((uint32_t)s, 7);
            FinishGpuProgramParameters(p);

            // ASSERT needs a function returning void, and in here it leaves only the lambda: after
            // a size mismatch the round goes on with its other checks.
            auto checkOrder = [](const dynamic_array<GpuProgramParameters::ValueParameter>& v, int32_t scalars, int32_t vectors,
                                 int32_t matrices) {
                ASSERT_EQ((size_t)(scalars + vectors + matrices), v.size());
                for (size_t i = 1; i < v.size(); ++i)
                {
                    const auto& a = v[i - 1];
                    const auto& b = v[i];
                    // Compares rows first, then columns, then the low bit of the matrix flag. A 2
                    // by 4 matrix therefore precedes a 3 by 2 one, although it has more columns.
                    // Equal neighbours are allowed, since names and shapes can repeat.
                    EXPECT_TRUE(a.rows < b.rows || (a.rows == b.rows && (a.columns < b.columns ||
                                (a.columns == b.columns && (a.matrixFlag & 1) <= (b.matrixFlag & 1)))));
                }
                // Together with the order above, this puts the scalars in one run at the front, so
                // scalarCount alone marks where they stop.
                for (int32_t i = 0; i < scalars; ++i)
                    EXPECT_EQ(v[(size_t)i].columns, 1);
            };
            checkOrder(p.values, p.scalarCount, p.vectorCount, p.matrixCount);
            for (const auto& buffer : p.constantBuffers)
                checkOrder(buffer.values, buffer.scalarCount, buffer.vectorCount, buffer.matrixCount);

            ShaderPropertySheet sheet;
            for (const char* name : names)
            {
                const int32_t id = GetPropertyNameId(name);
                if (pick(2))
                {
                    // The sheet can hold up to five elements while a program declares at most
                    // four, so the bound must also hold when the sheet has more than the program
                    // asks for.
                    const Vector4f values[5] = {};
                    sheet.SetArrayProperty(id, kShaderPropVector, values, 1 + pick(5));
                }
                if (pick(2))
                    sheet.SetFloat(id, 0, 1.0f);
                if (pick(2))
                    sheet.SetMatrix(id, Matrix4x4f::identity, 0);
            }
            // Only one of the two texture names used above gets a value, so some programs ask for
            // a texture the sheet does not hold.
            sheet.SetTextureWithDimension(GetPropertyNameId("_GenTex"), 5, 2, 0);
            sheet.SetInt(GetPropertyNameId("_GenBuf"), 3, 0);

            dynamic_array<uint8_t> fromSheet;
            PrepareParameterValuesFromSheet(p, sheet, fromSheet);
            // The bound is an upper limit, not an exact size: this form leaves out values the
            // sheet lacks, so its stream can be shorter.
            EXPECT_LE(fromSheet.size(), (size_t)p.preparedSize) << round;
            dynamic_array<uint8_t> fromLookup;
            PrepareParameterValues(p, Lookup(&sheet), fromLookup, nullptr, nullptr);
            EXPECT_LE(fromLookup.size(), (size_t)p.preparedSize) << round;
        }
    }

    TEST_F(GpuProgramParametersTest, TheRecorderKeepsValuesNotFromTheMaterialAndTheFlagMarksAMissingTexture)
    {
        const int32_t own = GetPropertyNameId("_ParamTestOwn");
        const int32_t shared = GetPropertyNameId("_ParamTestGlobal");
        // Index 0 here matches vectors[0] of the built-in values, which is set below to a value
        // that can be recognised.
        const char* builtinName = GetBuiltinVectorParamName(0);
        GpuProgramParameters p;
        p.AddVectorParameter("_ParamTestOwn", 0, 0, 0, 4, -1, -1);
        p.AddVectorParameter("_ParamTestGlobal", 0, 0, 0, 4, -1, -1);
        p.AddVectorParameter(builtinName, 0, 0, 0, 4, -1, -1);
        p.AddVectorParameter("_ParamTestMissing", 0, 0, 0, 4, -1, -1);
        p.AddTextureParameter("_ParamTestTex", 0, 0, 1, 0);
        FinishGpuProgramParameters(p);

        ShaderPropertySheet material;
        material.SetVector(own, Vector4f(1, 1, 1, 1), 0);
        material.SetTextureWithDimension(GetPropertyNameId("_ParamTestTex"), 9, 2, 0);
        ShaderPropertySheet global;
        global.SetVector(shared, Vector4f(2, 2, 2, 2), 0);
        m_Builtins->vectors[0] = Vector4f(3, 3, 3, 3);

        GpuProgramPatchRecorder recorder;
        bool flag = false;
        dynamic_array<uint8_t> stream;
        // Four bytes are already in the stream, so the first header lands at 4 and the first value
        // at 8. Patch offsets count from the start of the stream, not from where this call began
        // writing.
        stream.resize_initialized(4, (uint8_t)0xAB);
        PrepareParameterValues(p, Lookup(&material, &global), stream, &recorder, &flag);
        EXPECT_FALSE(flag) << "the texture came from the material";
        // List 1 holds the vector patches and list 3, checked further down, the texture patches.
        const auto& vectors = recorder.lists[1];
        ASSERT_EQ(vectors.size(), 3u) << "global, built-in and missing; not the material's";
        for (const GpuProgramValuePatch& patch : vectors)
        {
            ASSERT_GE(patch.streamOffset, 8u);
            // Each of these patches points past its header, so the header is 4 bytes back. Its low
            // half is a position in the sorted values, which need not match the order of the Add
            // calls.
            const uint32_t header = Word(stream, patch.streamOffset - 4);
            const int32_t position = (int32_t)(header & 0xFFFF);
            EXPECT_EQ(p.values[(size_t)position].name, patch.name) << "the offset is the value's, after its header";
            float x = 0;
            std::memcpy(&x, stream.data() + patch.streamOffset, 4);
            if (patch.name == shared)
                EXPECT_EQ(x, 2.0f);
            else if (patch.name == GetPropertyNameId(builtinName))
                EXPECT_EQ(x, 3.0f);
            else
                EXPECT_EQ(x, 0.0f);
        }
        EXPECT_TRUE(recorder.lists[3].empty());
        EXPECT_EQ(Word(stream, 0), 0xABABABABu) << "the stream is appended to";

        // The texture list goes to the device as it stands in the stream.
        const size_t textures = 4 + 4 * 20 + 4;
        RecordingGfxDevice device;
        // One word of count and 16 bytes for the single texture move the offset from 88 to 108.
        // The returned offset is where reading can continue.
        EXPECT_EQ(ApplyTextureBindings(stream, textures, device, 1), textures + 4 + 16);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].arguments, "1, 1, ptr");
        // The extra 4 steps over the word between the texture and sampler lists, so reading starts
        // at 112. Ending exactly at the stream's size shows that nothing follows the samplers.
        EXPECT_EQ(ApplySamplerEntries(stream, textures + 4 + 16 + 4, device, 1), stream.size());
        EXPECT_EQ(device.calls.size(), 1u) << "no device takes inline samplers";

        ShaderPropertySheet empty;
        GpuProgramPatchRecorder second;
        dynamic_array<uint8_t> again;
        // The flag is still false from the first call, so a true value can only come from this
        // one.
        PrepareParameterValues(p, Lookup(&empty), again, &second, &flag);
        EXPECT_TRUE(flag) << "a texture nobody holds";
        ASSERT_EQ(second.lists[3].size(), 1u);
        EXPECT_EQ(second.lists[3][0].name, GetPropertyNameId("_ParamTestTex"));
    }

    TEST_F(GpuProgramParametersTest, TheCreationHolderStartsEmptyAndFreesItsSeparateRecord)
    {
        GpuProgramCreationData holder;
        holder.parameters.AddVectorParameter("_ParamTestHeld", 0, 0, 0, 4, -1, -1);
        holder.programKey = 7;
        // The holder has been filled beforehand, so this shows that initialising also clears old
        // parameters and the old key, not just fresh memory.
        InitGpuProgramParametersHolder(holder);
        EXPECT_TRUE(holder.parameters.values.empty());
        EXPECT_EQ(holder.programKey, -1);
        EXPECT_EQ(holder.channelTable[13], -1);
        // The matrix slots need -1 as well, because a zeroed slot would read as a matrix at offset
        // 0.
        for (const auto& slot : holder.parameters.builtinMatrices)
            EXPECT_EQ(slot.offset, -1);
        // Set only after initialisation. From here the holder owns the record: the test does not
        // destroy it itself, and the pointer must be null once the holder has been destroyed.
        holder.separate = CreateGpuProgramParameters();
        holder.separate->AddTextureParameter("_ParamTestHeldTex", 0, 0, 1, 0);
        DestroyGpuProgramParametersHolder(holder);
        EXPECT_EQ(holder.separate, nullptr);
    }
}
