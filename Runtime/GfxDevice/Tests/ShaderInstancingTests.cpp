/*
 * Checks how instancing capabilities follow from the graphics caps, and how the parameters of GPU
 * programs become an InstancingLayout. The fixture sets the caps with UseCaps, fills programs with
 * AddBuffer and turns them into a layout with Build. The caps are shared state that the layout
 * depends on, so a test that needs another renderer calls UseCaps before Build, and TearDown
 * resets them. The last test uses the layout to decide whether a renderer's property sheet can be
 * drawn instanced.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderInstancing.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/GfxDevice/Tests/ShaderVocabularyForTests.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
    // A struct array member: name, offset in the struct, type code, rows, columns.
    struct Member
    {
        const char* name;
        // The layout reports this added to the struct's own offset: 32 in a struct at 16 gives 48.
        int32_t offset;
        // Codes 0 and 3 are instanced; a member with code 2 or 4 is left out of the layout.
        int32_t type;
        // Two or more rows make AddBuffer file the member as a matrix. With one row, columns is
        // the size of the vector.
        int32_t rows;
        int32_t columns;
    };

    struct StructArray
    {
        const char* name;
        int32_t offset;
        int32_t stride;
        // Zero declares a struct that is not an array, which the layout skips with a warning.
        int32_t arraySize;
        std::vector<Member> members;
    };

    class ShaderInstancingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            EnsureShaderVocabulary();
            // On this renderer the instance limit comes from the declared array sizes. Tests of
            // flexible sizing replace these caps.
            UseCaps(kGfxRendererOpenGLES20, 1 << 16);
        }
        // The caps outlive the test object, so they are put back to defaults to keep one test from
        // affecting the next.
        void TearDown() override { InitInstancingCaps(GraphicsCaps(), kGfxRendererNull); }

        static void UseCaps(int32_t renderer, int32_t maxConstantBufferSize, int32_t maxInstances = -1)
        {
            GraphicsCaps caps;
            // Instancing depends on this bit: the capability table below has a row without it, and
            // there the flags are 0.
            caps.shaderCaps = 1u << 11;
            caps.maxConstantBufferSize = maxConstantBufferSize;
            caps.gles.maxInstancesPerBatch = maxInstances;
            InitInstancingCaps(caps, renderer);
        }

        // Adds an instancing buffer (plain values named in plain) to the program.
        static void AddBuffer(GpuProgramParameters& p, const char* name, int32_t size, const std::vector<StructArray>& structs,
                              const std::vector<const char*>& plain = {})
        {
            // The returned index ties the parameters that follow to this buffer.
            const int32_t buffer = p.AddConstantBuffer(name, size, -1);
            // The 4 in third place makes each plain value an array outside any struct, and the
            // last -1 says it has no struct. Such a value makes the layout ignore the whole
            // buffer.
            for (const char* value : plain)
                p.AddVectorParameter(value, 0, 4, 0, 4, buffer, -1);
            for (const StructArray& s : structs)
            {
                // The struct has to exist before its members, which refer to it by this index.
                const int32_t index = p.AddStructParameter(buffer, s.name, s.offset, s.stride, s.arraySize);
                for (const Member& m : s.members)
                {
                    if (m.rows >= 2)
                        p.AddMatrixParameter(m.name, m.offset, 0, m.type, m.rows, m.columns, buffer, index);
                    else
                        p.AddVectorParameter(m.name, m.offset, 0, m.type, m.columns, buffer, index);
                }
            }
        }

        static void Build(InstancingLayout& layout, const GpuProgramParameters& vertex, const GpuProgramParameters* fragment = nullptr)
        {
            // Vertex goes in slot 0 and fragment in slot 1. A null entry means no program, which
            // also covers a caller that gives no fragment.
            const GpuProgramParameters* programs[6] = {&vertex, fragment, nullptr, nullptr, nullptr, nullptr};
            BuildInstancingLayout(layout, programs);
        }
    };

    TEST_F(ShaderInstancingTest, CapabilityFlagsFollowTheRenderer)
    {
        struct Case
        {
            int32_t renderer;
            uint32_t shaderCaps;
            int32_t bufferSize;
            uint32_t flags;
            uint32_t maxBufferSize;
        };
        // A size of 1 << 20 is cut to 65536 on OpenGL ES 3 and Metal, while smaller sizes pass
        // unchanged. Metal with size 0 keeps flag 1 but loses 2 and 8. Without shader cap bit 11
        // no flag is set, however large the buffer.
        const Case cases[] = {
            {kGfxRendererOpenGLES20, 1u << 11, 16384, 1, 16384},
            {kGfxRendererOpenGLES3x, 1u << 11, 1 << 20, 1 | 2 | 4, 65536},
            {kGfxRendererMetal, 1u << 11, 1 << 20, 1 | 2 | 8, 65536},
            {kGfxRendererMetal, 1u << 11, 0, 1, 0},
            {kGfxRendererNull, 1u << 11, 4096, 1, 4096},
            {kGfxRendererMetal, 1u << 7, 65536, 0, 0},
        };
        for (const Case& c : cases)
        {
            GraphicsCaps caps;
            caps.shaderCaps = c.shaderCaps;
            caps.maxConstantBufferSize = c.bufferSize;
            caps.gles.maxInstancesPerBatch = 500;
            InitInstancingCaps(caps, c.renderer);
            EXPECT_EQ(GetInstancingCapsFlags(), c.flags) << c.renderer << " " << c.bufferSize;
            // The size is compared only where some flag is set, so the 0 in the last row is not
            // tested.
            if (c.flags != 0)
            {
                EXPECT_EQ(GetMaxInstancingConstantBufferSize(), c.maxBufferSize) << c.renderer;
            }
            EXPECT_EQ(IsInstancingSupported(), (c.flags & 1) != 0);
            // Depends on the renderer being OpenGL ES 3: the ES 2 row supports instancing by its
            // flags and still gives false here.
            EXPECT_EQ(IsGLInstancingSupported(), c.renderer == kGfxRendererOpenGLES3x);
        }
        UseCaps(kGfxRendererOpenGLES3x, 65536, 500);
        EXPECT_EQ(GetMaxRuntimeArrayInstances(), 500u) << "copied from the caps for OpenGL ES 3";
    }

    TEST_F(ShaderInstancingTest, InstancingKeywordsFollowTheMode)
    {
        // Mode 1 leaves keyword 25 on, mode 2 leaves 26 on, and modes 0 and 3 turn both off.
        for (int32_t mode : {0, 1, 2, 3})
        {
            ShaderKeywordSet keywords;
            // Both start enabled, so the test sees the unwanted one being cleared and not just the
            // wanted one being set.
            keywords.Enable(kShaderKeywordInstancingOn);
            keywords.Enable(kShaderKeywordProceduralInstancingOn);
            // An unrelated keyword, which must survive every mode.
            keywords.Enable(3);
            SetInstancingKeywords(keywords, mode);
            EXPECT_EQ(keywords.IsEnabled(25), mode == 1) << mode;
            EXPECT_EQ(keywords.IsEnabled(26), mode == 2) << mode;
            EXPECT_TRUE(keywords.IsEnabled(3));
            // Compares addresses: the very same object must come back, and a copy would fail.
            EXPECT_EQ(&ReturnArgument(keywords), &keywords);
        }
    }

    TEST_F(ShaderInstancingTest, BuffersAndStructsThatCannotBeInstancedAreSkippedWithWarnings)
    {
        GpuProgramParameters p;
        // The struct array here is valid by itself, but the plain array beside it rules out the
        // whole buffer. _Mixed is therefore missing from the layout, and its array size of 100
        // does not lower the limit.
        AddBuffer(p, "VezozInstancing_Mixed", 4096, {{"MixedArray", 0, 16, 100, {{"_Mixed", 0, 0, 1, 4}}}}, {"_PlainArray"});
        // NoArray is dropped without losing the rest of the buffer. BigArray fills 500 * 16 = 8000
        // bytes, so SmallArray starts right behind it and ends at 16000, within the 16384
        // declared.
        AddBuffer(p, "VezozInstancing_Props", 16384,
                  {{"NoArray", 0, 16, 0, {{"_NotInstanced", 0, 0, 1, 4}}},
                   {"BigArray", 0, 16, 500, {{"_Color", 0, 0, 1, 4}}},
                   {"SmallArray", 8000, 32, 250, {{"_Scale", 0, 0, 1, 1}, {"_Bool", 4, 2, 1, 1}, {"_Other", 8, 4, 1, 1}, {"_Half", 12, 3, 1, 2}}}});
        // A buffer without the instancing prefix is passed over silently: it adds no message, and
        // its array size of 10 has no effect on the limit.
        AddBuffer(p, "_OrdinaryBuffer", 64, {{"Ignored", 0, 16, 10, {{"_Ignored", 0, 0, 1, 4}}}});
        FinishGpuProgramParameters(p);

        GfxLogCapture log;
        InstancingLayout layout;
        Build(layout, p);
        ASSERT_EQ(log.messages.size(), 2u);
        EXPECT_EQ(log.messages[0], "Instancing: CB 'VezozInstancing_Mixed' has non-struct arrays. Ignoring.");
        EXPECT_EQ(log.messages[1], "Instancing: Ignore non-array property 'NoArray' declared in CB 'VezozInstancing_Props'.");
        EXPECT_FALSE(layout.flexibleArraySize);
        // The smaller of 500 and 250, the two arrays that were kept.
        EXPECT_EQ(layout.maxInstances, 250u);
        ASSERT_EQ(layout.bufferKeys.size(), 1u);
        // The key has the buffer size in the upper 32 bits and the name id in the lower. The cast
        // keeps a negative id from spreading its sign into the size.
        EXPECT_EQ(layout.bufferKeys[0], (16384ull << 32) | (uint32_t)GetPropertyNameId("VezozInstancing_Props"));
        std::vector<int32_t> names;
        for (const InstancedProperty& prop : layout.properties)
            names.push_back(prop.name);
        // The members of SmallArray lie at 8000, 8004, 8008 and 8012. The two in the middle are
        // dropped by type, which leaves offsets 0, 8000 and 8012.
        const std::vector<int32_t> expected = {GetPropertyNameId("_Color"), GetPropertyNameId("_Scale"), GetPropertyNameId("_Half")};
        EXPECT_EQ(names, expected) << "type codes 2 and 4 are not instanced; sorted by offset";
        EXPECT_EQ(layout.properties[1].offset, 8000);
        EXPECT_EQ(layout.properties[1].stride, 32);
        EXPECT_EQ(layout.properties[1].Shape(), kInstancedScalar);
        EXPECT_EQ(layout.properties[2].DataType(), kInstancedHalf);
        EXPECT_EQ(layout.properties[2].Shape(), kInstancedVector);
        // An index into properties, not a size: entry 2 is _Half, which has the highest offset in
        // the buffer.
        EXPECT_EQ(layout.largestPropertyOfBuffer[0], 2);

        GpuProgramParameters none;
        AddBuffer(none, "VezozInstancing_Empty", 64, {});
        InstancingLayout empty;
        Build(empty, none);
        // The largest uint32_t marks a layout with nothing instanced and is not a real count.
        EXPECT_EQ(empty.maxInstances, 0xFFFFFFFFu) << "no instanced property: no instancing";
    }

    TEST_F(ShaderInstancingTest, FlexibleSizingOnMetalTakesTheLeastRoomOverTheBuffers)
    {
        // The capability rules cut this size to 65536, the figure used in the sums below.
        UseCaps(kGfxRendererMetal, 1 << 20);
        GpuProgramParameters vertex;
        AddBuffer(vertex, "VezozInstancing_A", 256, {{"AArray", 0, 80, 2, {{"vezoz_ObjectToWorldArray", 0, 0, 4, 4}, {"_Color", 64, 0, 1, 4}}}});
        GpuProgramParameters fragment;
        AddBuffer(fragment, "VezozInstancing_B", 128, {{"BArray", 16, 48, 2, {{"_Tint", 0, 0, 1, 4}, {"_Glow", 32, 0, 1, 4}}}});
        InstancingLayout layout;
        Build(layout, vertex, &fragment);
        // Buffer A has room for 65472 / 80 = 818 whole elements and B for 65488 / 48 = 1364, so
        // the result is 818. The declared array size of 2 plays no part while sizing is flexible.
        EXPECT_TRUE(layout.flexibleArraySize);
        // A: largest member _Color at 64, stride 80; B: _Glow at 48, stride 48.
        EXPECT_EQ(layout.maxInstances, std::min((65536u - 64u) / 80u, (65536u - 48u) / 48u));
        EXPECT_EQ(layout.builtinMask, 1u << 14);
        // The matrix keeps its full source name, while vezoz_LODFadeArray in the next test is
        // stored without the "Array" ending.
        EXPECT_EQ(layout.properties[0].name, GetPropertyNameId("vezoz_ObjectToWorldArray"));

        GpuProgramParameters second;
        // Two struct arrays in one buffer. The caps are still those of Metal, yet flexible sizing
        // goes off for the whole layout and the limit falls back to the declared size of 2.
        AddBuffer(second, "VezozInstancing_C", 128, {{"CArray", 0, 16, 2, {{"_C", 0, 0, 1, 4}}}, {"DArray", 64, 16, 2, {{"_D", 0, 0, 1, 4}}}});
        InstancingLayout off;
        Build(off, vertex, &second);
        EXPECT_FALSE(off.flexibleArraySize) << "a second struct array in any buffer";
        EXPECT_EQ(off.maxInstances, 2u);
    }

    TEST_F(ShaderInstancingTest, BuiltinsAreStoredUnderTheirSourceNamesAndContiguousGroupsFound)
    {
        GpuProgramParameters p;
        // The three SH vectors of 16 bytes follow each other at 16, 32 and 48. The first lightmap
        // vector ends at 80, but its partner starts at 96.
        AddBuffer(p, "VezozInstancing_Builtins", 4096,
                  {{"BuiltinArray", 0, 128, 8, {{"vezoz_LODFadeArray", 0, 0, 1, 2},
                                                 {"vezoz_SHArArray", 16, 0, 1, 4},
                                                 {"vezoz_SHAgArray", 32, 0, 1, 4},
                                                 {"vezoz_SHAbArray", 48, 0, 1, 4},
                                                 {"vezoz_LightmapSTArray", 64, 0, 1, 4},
                                                 {"vezoz_DynamicLightmapSTArray", 96, 0, 1, 4},
                                                 {"_Duplicate", 96, 0, 1, 4}}}});
        InstancingLayout layout;
        Build(layout, p);
        ASSERT_EQ(layout.properties.size(), 6u) << "a second member at one offset is dropped";
        EXPECT_EQ(layout.properties[0].name, GetPropertyNameId("vezoz_LODFade"));
        EXPECT_EQ(layout.properties[0].builtin, 1);
        EXPECT_EQ(layout.properties[0].components, 2);
        // Six bits for six properties: the built-in at offset 96, added first, was kept and
        // _Duplicate was the one dropped.
        EXPECT_EQ(layout.builtinMask, (1u << 1) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 12) | (1u << 13));
        // A group is marked by the bit of its first member, here 4 for the SH vectors.
        EXPECT_EQ(layout.contiguousGroupMask, 1u << 4) << "the lightmap pair has a gap between its members";
        EXPECT_EQ(GetInstancingBuiltin(14).typeName, std::string("float4x4"));
        EXPECT_EQ(GetInstancingBuiltin(7).groupSize, 4);
        EXPECT_EQ(GetBaseInstanceIdName(), GetPropertyNameId("vezoz_BaseInstanceID"));
    }

    TEST_F(ShaderInstancingTest, ARendererSheetIsCompatibleWhenTheArraysCanServeIt)
    {
        GpuProgramParameters vertex;
        AddBuffer(vertex, "VezozInstancing_Props", 4096,
                  {{"PropsArray", 0, 32, 100, {{"_InstScale", 0, 0, 1, 1}, {"_InstColor", 16, 0, 1, 4}}}});
        // The two -1 values place this outside any buffer and any struct, so it is a plain
        // uniform.
        vertex.AddVectorParameter("_Uniform", 0, 0, 0, 4, -1, -1);
        GpuProgramParameters fragment;
        fragment.AddConstantBuffer("_Material", 64, -1);
        fragment.AddVectorParameter("_BufferUniform", 0, 0, 0, 4, 0, -1);
        // The same name as the instanced vector in the other program. One plain use is enough to
        // make a sheet that sets it incompatible.
        fragment.AddVectorParameter("_InstColor", 16, 0, 0, 4, 0, -1);
        FinishGpuProgramParameters(vertex);
        FinishGpuProgramParameters(fragment);
        InstancingLayout layout;
        Build(layout, vertex, &fragment);
        // Comparing neighbours with a strict "less than" rules out both disorder and duplicates.
        // _InstColor occurs in two programs and must still have one entry.
        for (size_t i = 1; i < layout.propertyKinds.size(); ++i)
            EXPECT_LT(layout.propertyKinds[i - 1].name, layout.propertyKinds[i].name) << "sorted, one entry a name";

        struct Case
        {
            const char* what;
            // A plain function pointer is enough because the lambdas in the table capture nothing.
            void (*fill)(ShaderPropertySheet& sheet);
            bool compatible;
        };
        // A value passes if the shader does not know its name, or if it is instanced everywhere
        // with the same shape. A texture fails even under an unknown name, and an array fails even
        // when its name is an instanced scalar.
        const Case cases[] = {
            {"empty", [](ShaderPropertySheet&) {}, true},
            {"instanced scalar and unknown vector",
             [](ShaderPropertySheet& s) { s.SetFloat(GetPropertyNameId("_InstScale"), 0, 2.0f); s.SetVector(GetPropertyNameId("_Unknown"), Vector4f(), 0); },
             true},
            {"vector known as a scalar", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyNameId("_InstScale"), Vector4f(), 0); }, false},
            {"plain uniform", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyNameId("_Uniform"), Vector4f(), 0); }, false},
            {"buffer uniform", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyNameId("_BufferUniform"), Vector4f(), 0); }, false},
            {"instanced here, plain there", [](ShaderPropertySheet& s) { s.SetVector(GetPropertyNameId("_InstColor"), Vector4f(), 0); }, false},
            {"texture", [](ShaderPropertySheet& s) { s.SetTextureWithDimension(GetPropertyNameId("_Unknown"), 3, 2, 0); }, false},
            {"array",
             [](ShaderPropertySheet& s) {
                 const float values[2] = {1, 2};
                 s.SetArrayProperty(GetPropertyNameId("_InstScale"), kShaderPropFloat, values, 2);
             },
             false},
        };
        for (const Case& c : cases)
        {
            // A new sheet for each row, since values set by an earlier row would otherwise still
            // count.
            ShaderPropertySheet sheet;
            c.fill(sheet);
            EXPECT_EQ(IsPropertySheetInstancingCompatible(layout, sheet), c.compatible) << c.what;
        }
    }
}
