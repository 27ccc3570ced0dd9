/*
 * Checks how a shader value is looked up in the material sheet, then the global sheet, then the
 * built-in values, and what is returned when none has it. The Resolve functions answer with a
 * ShaderValueRef, whose source says where the value was found and whose untyped pointer the tests
 * copy from. Default texture ids are shared by the whole program, so a test that sets one puts it
 * back to 0 at its end. The remaining tests cover built-in constant buffers and feed the
 * parameters of one or two programs to a PerDrawLayoutCheck.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderValues.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "Runtime/Shaders/BuiltinConstantBuffers.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderValueResolution.h"

// This file's own names: its test program compiles as one unit.
namespace ShaderValueResolutionTestsFile
{

namespace
{
    int32_t Id(const char* name) { return GetPropertyNameId(name); }

    struct Builtins
    {
        BuiltinShaderParamValues values;
        Builtins() { ResetBuiltinParameterValues(values); }

        // A built-in texture entry is the head of a sheet texture value.
        void SetTexture(const char* name, int32_t id, int32_t dimension)
        {
            // These six integers overwrite the first 24 bytes of the entry, so their order must
            // follow the leading fields of the entry.
            int32_t head[6] = {id, dimension, kTexDimAny, 0, 0, -1};
            std::memcpy(&values.textures[FastPropertyName::BuiltinIndex(Id(name))], head, sizeof(head));
        }
    };

    int32_t TextureIdOf(const ShaderValueRef& ref)
    {
        int32_t id;
        // The id is the first field in sheet values and built-in entries alike, so this works for
        // either source.
        std::memcpy(&id, ref.value, 4);
        return id;
    }
}

TEST(ShaderTimeParams, TimeVectorsFollowTheClockAndDeltasAreHeldInRange)
{
    Builtins builtins;
    SetShaderTimeParams(builtins.values, 10.0f, 0.001f, 0.5f);
    const Vector4f* v = builtins.values.vectors;
    // For a time of 10 the vector holds a twentieth, the time itself, its double and its triple.
    EXPECT_EQ(Vector4f(0.5f, 10, 20, 30), v[75]);
    EXPECT_FLOAT_EQ(std::sin(10.0f), v[77].w);
    EXPECT_NEAR(0.5752f, v[79].x, 1e-4f);
    // The earlier time uses the delta as it was passed, giving 9.999, although the same delta is
    // raised to 0.005 in the vector below.
    EXPECT_FLOAT_EQ(10.0f - 0.001f, v[76].y);
    // The delta of 0.001 is raised to 0.005 and the one of 0.5 lowered to 0.2. The reciprocals 200
    // and 5 are taken after that, so a tiny delta cannot make them huge.
    EXPECT_FLOAT_EQ(0.005f, v[80].x);
    EXPECT_FLOAT_EQ(200.0f, v[80].y);
    EXPECT_FLOAT_EQ(0.2f, v[80].z);
    EXPECT_FLOAT_EQ(5.0f, v[80].w);
    EXPECT_EQ(1, builtins.values.isDirty);
}

TEST(ShaderValueResolution, MaterialThenGlobalThenBuiltInThenDefault)
{
    Builtins builtins;
    SetShaderTimeParams(builtins.values, 10.0f, 0.02f, 0.02f);
    ShaderPropertySheet material, global;
    material.SetFloat(Id("_Both"), 0, 1.0f);
    global.SetFloat(Id("_Both"), 0, 2.0f);
    global.SetFloat(Id("_GlobalOnly"), 0, 3.0f);
    struct Case
    {
        int32_t name;
        int32_t source;
        float value;
    };
    // Each row falls one step further through the lookup. _Time is a vector, and read as a float
    // it gives its first component, 10 / 20 = 0.5. An id of -1 is reported apart from a name that
    // is not found.
    const Case cases[] = {
        {Id("_Both"), kShaderValueFromMaterial, 1.0f},
        {Id("_GlobalOnly"), kShaderValueFromGlobal, 3.0f},
        {Id("_Time"), kShaderValueFromBuiltin, 0.5f},
        {Id("_Missing"), kShaderValueNotFound, 0.0f},
        {-1, kShaderValueNoName, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(FastPropertyName::GetName(c.name));
        ShaderValueRef ref = ResolveFloatValue(builtins.values, &material, &global, c.name);
        EXPECT_EQ(c.source, ref.source);
        float value;
        // Read for every source, so the pointer must lead to a real zero even when nothing was
        // found.
        std::memcpy(&value, ref.value, 4);
        EXPECT_EQ(c.value, value);
    }
    // A built-in array is returned as one reference with its element count.
    ShaderValueRef lights = ResolveVectorValue(builtins.values, &material, &global, Id("vezoz_LightColor"));
    EXPECT_EQ(8, lights.count);
    ShaderValueRef matrix = ResolveMatrixValue(builtins.values, &material, &global, Id("_NoMatrix"));
    EXPECT_EQ(kShaderValueNotFound, matrix.source);
    // A missing matrix gives identity, where a missing float gives zero.
    EXPECT_EQ(0, std::memcmp(matrix.value, &Matrix4x4f::identity, 64));
    // Only a sheet entry that holds a buffer counts.
    material.SetInt(Id("_Buffer"), 0, 0);
    global.SetInt(Id("_Buffer"), 12, 0);
    EXPECT_EQ(kShaderValueFromGlobal, ResolveBufferValue(&material, &global, Id("_Buffer")).source);
}

TEST(ShaderValueResolution, TexturesFallBackToTheirDefaultBuiltInOfTheRightDimension)
{
    Builtins builtins;
    builtins.SetTexture("white", 3, kTexDim2D);
    builtins.SetTexture("blackCube", 4, kTexDimCube);
    // An id unlike the others here, so a result of 100 can only be the default for 2D textures.
    SetDefaultTextureId(kTexDim2D, 100);
    ShaderPropertySheet material;
    SheetTextureDeclaration toWhite{kTexDim3D, Id("white")};
    material.AddTextureProperty(ShaderTexturePropertyName(Id("_Volume")), &toWhite);
    // The declaration above supplies the name of the default; this call then sets the texture
    // without giving a new one.
    material.SetTextureWithDimension(Id("_Volume"), 50, kTexDim3D, 0);
    SheetTextureDeclaration toCube{kTexDim3D, Id("blackCube")};
    material.AddTextureProperty(ShaderTexturePropertyName(Id("_Other")), &toCube);
    material.SetTextureWithDimension(Id("_Other"), 51, kTexDim3D, 0);

    ShaderValueRef exact = ResolveTextureValue(builtins.values, &material, nullptr, Id("_Volume"), kTexDim3D, false);
    EXPECT_EQ(kShaderValueFromMaterial, exact.source);
    EXPECT_EQ(50, TextureIdOf(exact));
    // Same property, but now a 2D texture is wanted and 50 is a 3D one. The lookup turns to the
    // declared default "white", which is 2D and has id 3.
    ShaderValueRef white = ResolveTextureValue(builtins.values, &material, nullptr, Id("_Volume"), kTexDim2D, false);
    EXPECT_EQ(kShaderValueFromBuiltin, white.source);
    EXPECT_EQ(3, TextureIdOf(white));
    // Here the declared default is a cube and does not fit either. The source is then "not found",
    // yet the reference still leads to a usable id, 100.
    ShaderValueRef fallback = ResolveTextureValue(builtins.values, &material, nullptr, Id("_Other"), kTexDim2D, false);
    EXPECT_EQ(kShaderValueNotFound, fallback.source);
    EXPECT_EQ(100, TextureIdOf(fallback));
    // Both sheets may be null. The name is itself a built-in texture, so it is found directly.
    EXPECT_EQ(kShaderValueFromBuiltin, ResolveTextureValue(builtins.values, nullptr, nullptr, Id("white"), kTexDimAny, false).source);
    SetDefaultTextureId(kTexDim2D, 0);
}

TEST(ShaderValueResolution, AMultisampleMismatchIsReportedAndBindsTheDefault)
{
    SetDefaultTextureId(kTexDim2D, 100);
    SheetTextureValue multisampled{7, kTexDim2D, kTexDimAny, 0, 1, -1, -1, -1, -1};
    GfxLogCapture log;
    ShaderTextureBinding binding{};
    // Run twice to show that the message is given at each call and not just once.
    for (int i = 0; i < 2; ++i)
        CheckTextureMultisampling(&multisampled, 2, 3, false, binding);
    ASSERT_EQ(2u, log.messages.size());
    EXPECT_EQ("A multisampled texture being bound to a non-multisampled sampler. Disabling in order to avoid undefined "
              "behavior. Please use Texture2DMS in the shader.",
              log.messages[0]);
    // Only the texture id is replaced by the default; the multisampled mark and the bind index are
    // still filled in.
    EXPECT_EQ(100, binding.textureId);
    EXPECT_EQ(1, binding.multisampled);
    EXPECT_EQ(2, binding.bindIndex);
    // With the flag true the texture's own id 7 is bound and no third message appears.
    CheckTextureMultisampling(&multisampled, 2, 3, true, binding);
    EXPECT_EQ(7, binding.textureId);
    EXPECT_EQ(2u, log.messages.size());
    SetDefaultTextureId(kTexDim2D, 0);
}

TEST(BuiltinConstantBuffers, StereoAndDrawCallBuffersAreNamedWithTheirSizes)
{
    EXPECT_EQ(Id("VezozStereoGlobals"), GetBuiltinConstantBuffer(kCBStereoGlobals).name);
    EXPECT_EQ(1088, GetBuiltinConstantBuffer(kCBStereoGlobals).size);
    EXPECT_EQ(Id("VezozDrawCallInfo"), GetBuiltinConstantBuffer(kCBDrawCallInfo).name);
    EXPECT_EQ(16, GetBuiltinConstantBuffer(kCBDrawCallInfo).size);
    EXPECT_TRUE(IsPerDrawBuiltinName("VEZOZ_OBJECTTOWORLD"));
    EXPECT_FALSE(IsPerDrawBuiltinName("_MainTex"));
}

TEST(BuiltinConstantBuffers, PerDrawLayoutsArePlacedAndCheckedAcrossPrograms)
{
    struct Program
    {
        int32_t bufferSize;
        // In each parameter the name id is followed by the byte offset, the type, the rows and the
        // columns, so {fade, 128, 0, 1, 3} is a float3 at byte 128.
        PerDrawParameter parameters[2];
        // Unused places in the array are zero-filled and must not reach the check, so the number
        // in use is given.
        int32_t count;
    };
    struct Case
    {
        const char* what;
        Program programs[2];
        int32_t programCount;
        int32_t error;
        bool offsetsAgree;
        // Where group 0 starts in the buffer, or -1 when no parameter placed it. It is not
        // compared when the offsets disagree.
        int32_t group0Base;
    };
    const int32_t o2w = Id("vezoz_ObjectToWorld"), w2o = Id("vezoz_WorldToObject"), fade = Id("vezoz_LODFade");
    // A group's start is the parameter's offset less its own place in the group:
    // vezoz_WorldToObject at 64 and vezoz_LODFade at 128 both give 0. Offset 8 fails because it is
    // not a multiple of 16, and a matrix at 16 ends at 80, past a buffer of 64. Starts of 0 and
    // 256 are no error, but the two programs disagree.
    const Case cases[] = {
        {"group 0 at 0", {{176, {{o2w, 0, 0, 4, 4}, {w2o, 64, 0, 4, 4}}, 2}}, 1, 0, true, 0},
        {"group 0 at 0 and 256", {{512, {{o2w, 0, 0, 4, 4}}, 1}, {512, {{o2w, 256, 0, 4, 4}}, 1}}, 2, 0, false, -1},
        {"two names in one register", {{176, {{o2w, 0, 0, 4, 4}}, 1}, {176, {{fade, 0, 0, 1, 4}}, 1}}, 2, 6, true, 0},
        {"an int per-draw name", {{176, {{fade, 0, 1, 1, 4}}, 1}}, 1, 2, true, -1},
        {"a float3 fade", {{176, {{fade, 128, 0, 1, 3}}, 1}}, 1, 0, true, 0},
        {"a 4-row fade", {{176, {{fade, 128, 0, 4, 4}}, 1}}, 1, 3, true, -1},
        {"an unaligned offset", {{176, {{o2w, 8, 0, 4, 4}}, 1}}, 1, 4, true, -1},
        {"past the buffer", {{64, {{w2o, 16, 0, 4, 4}}, 1}}, 1, 5, true, -1},
        {"sizes differ", {{176, {}, 0}, {160, {}, 0}}, 2, 7, true, -1},
        {"an unsupported type", {{176, {{Id("_Other"), 0, 3, 1, 4}}, 1}}, 1, 12, true, -1},
        {"not per-draw", {{176, {{Id("_Other"), 0, 0, 1, 4}}, 1}}, 1, 0, true, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // One check for all programs of a case, since it has to remember the first program to find
        // a conflict with the second.
        PerDrawLayoutCheck check;
        for (int32_t p = 0; p < c.programCount; ++p)
        {
            // Given before the program's parameters, which have to fit in it. A second program
            // with another size, 160 after 176, is error 7.
            check.SetBufferSize(c.programs[p].bufferSize);
            for (int32_t i = 0; i < c.programs[p].count; ++i)
                check.AddParameter(c.programs[p].parameters[i]);
        }
        EXPECT_EQ(c.error, check.errorCode);
        int32_t offsets[kPerDrawGroupCount];
        // Also called after an error. A refused parameter places nothing, so what was placed
        // before it still counts: the two names in one register keep base 0 from the first
        // program.
        EXPECT_EQ(c.offsetsAgree, check.ComputeGroupOffsets(offsets));
        if (c.offsetsAgree)
        {
            EXPECT_EQ(c.group0Base, offsets[0]);
        }
    }
    // The upper-case name is per-draw by name but does not place.
    PerDrawLayoutCheck check;
    check.SetBufferSize(176);
    check.AddParameter(PerDrawParameter{Id("VEZOZ_OBJECTTOWORLD"), 0, 0, 4, 4});
    EXPECT_EQ(0u, check.groupMask);
    PerDrawLayoutResult result;
    ResetPerDrawLayoutResult(result);
    // An offset that is not set is -1, because 0 is a valid place in the buffer.
    EXPECT_EQ(-1, result.offsets[9]);
}

}  // namespace ShaderValueResolutionTestsFile
