/*
 * Checks the light maths and the values derived from a light record: the fall-off curve, the
 * record handed to shaders, light pass set-up, bake classes, the shared GI table and the scissor
 * rectangle. Tests that need a light build a LightSharedData directly, without a Light component,
 * set the fields at stake and compare with numbers worked out beforehand. Scoped helpers supply
 * the colour space or the device for the length of a test. Shader keywords and the GI slot are
 * reset by the tests that change them.
 */
#include "Runtime/Camera/Light/LightFalloff.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "testing/EngineTestEnvironment.h"

namespace LightFalloffTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // A light record on its own, as jobs see it.
    struct Record
    {
        // Starts with one reference, which the destructor gives back. A Record must therefore not
        // be copied, since the copy would give it back a second time.
        LightSharedData* data = NewSharedRecord<LightSharedData>(kMemDefault);
        ~Record() { ReleaseSharedRecord(data); }
        LightSharedData* operator->() { return data; }
    };
}

TEST(LightFalloff, CurveAndAttenuation)
{
    // x is squared distance over squared range. The curve is 1 / (1 + 25x), faded to zero between
    // 0.64 and 1: at 0.64 it is 1 / 17, at 0.82 the fade is 0.18 / 0.36 = 0.5, giving 0.5 / 21.5.
    const struct
    {
        float x, expected, tolerance;
    } cases[] = {
        {0.0f, 1.0f, 0.0f},
        {0.64f, 1.0f / 17.0f, 1e-4f},
        {0.82f, 0.5f / 21.5f, 1e-4f},
        {1.0f, 0.0f, 1e-6f},
        {1.5f, 0.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(LightFalloff(c.x), c.expected, c.tolerance) << c.x;

    // Distances come in squared, ranges do not: 25 over 10 * 10 is 0.25. There is no fade here, so
    // at the full range the result is 1 / 26 and not 0.
    const float distances[4] = {0.0f, 25.0f, 100.0f, 4.0f};
    const float ranges[4] = {10.0f, 10.0f, 10.0f, 2.0f};
    float out[4];
    ComputeLightAttenuation4(distances, ranges, out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], 1.0f / (0.25f * 25.0f + 1.0f));
    EXPECT_FLOAT_EQ(out[2], 1.0f / 26.0f);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 26.0f);
    EXPECT_EQ(GetLightTypeOffset(1), 1000.0f);
    EXPECT_EQ(GetLightTypeOffset(2), -1000.0f);
}

TEST(LightFalloff, ShaderRecordPerLightType)
{
    LightingTest::ScopedColorSpace linear(1);
    Record light;
    light->m_Range = 10.0f;
    light->m_SpotAngle = 50.0f;
    light->m_LocalToWorld.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    light->m_FinalColor = ColorRGBAf(0.5f, 1.0f, 2.0f, 0.3f);
    struct Case
    {
        int32_t type;
        float attenuation, spotAngle, w;
    };
    // The point and spot factor is 25 / (10 * 10) = 0.25. A spot angle of -1 marks the types that
    // have none, and w is 1 for a position and 0 for a direction.
    const Case cases[] = {{kLightPoint, 0.25f, -1.0f, 1.0f}, {kLightSpot, 0.25f, 50.0f, 1.0f}, {kLightDirectional, 0.0f, -1.0f, 0.0f}};
    for (const Case& c : cases)
    {
        light->m_Type = c.type;
        LightShaderRecord record;
        ComputeLightShaderRecord(*light.data, record);
        EXPECT_EQ(record.type, c.type);
        EXPECT_FLOAT_EQ(record.attenuationFactor, c.attenuation) << c.type;
        EXPECT_EQ(record.spotAngle, c.spotAngle) << c.type;
        EXPECT_EQ(record.positionOrDirection.w, c.w) << c.type;
        EXPECT_EQ(record.range, 10.0f) << c.type;
        EXPECT_EQ(record.color.z, 2.0f) << "a linear project copies the colour";
    }

    // A type past the area lights is refused but still coloured and ranged.
    LightingTest::LogRecorder log;
    light->m_Type = 7;
    light->m_OwnerID = 4242;
    LightShaderRecord record;
    // A marker value: it survives only if the unsupported type leaves the field alone.
    record.attenuationFactor = 123.0f;
    ComputeLightShaderRecord(*light.data, record);
    ASSERT_EQ(log.Count("Unsupported light type"), 1);
    EXPECT_EQ(log.entries.back().instanceID, 4242);
    EXPECT_EQ(record.attenuationFactor, 123.0f) << "the per-type values are not written";
    EXPECT_EQ(record.color.x, 0.5f);
    EXPECT_EQ(record.range, 10.0f);
}

TEST(LightFalloff, GammaProjectsWriteTheColourInGammaSpace)
{
    LightingTest::ScopedColorSpace gamma(0);
    Record light;
    light->m_FinalColor = ColorRGBAf(0.5f, 1.0f, 2.0f, 0.3f);
    LightShaderRecord record;
    ComputeLightShaderRecord(*light.data, record);
    // Below 1 the sRGB curve applies: 1.055 * 0.5^(1/2.4) - 0.055 = 0.7354. Above 1 the expected
    // value follows a plain power of about 1/2.2, so 2 becomes 1.3703. Alpha is left as it is.
    EXPECT_NEAR(record.color.x, 0.7354f, 1e-4f);
    EXPECT_EQ(record.color.y, 1.0f);
    EXPECT_NEAR(record.color.z, 1.3703f, 1e-4f);
    EXPECT_FLOAT_EQ(record.color.w, 0.3f);
}

TEST(LightFalloff, LightPassSetUp)
{
    LightingTest::ScopedDevice scoped;
    GlobalShaderState* state = GlobalShaderState::Get();
    ASSERT_NE(state, nullptr);
    Record light;
    const int32_t textureName = GetPropertyNameId("_LightTexture0");
    SheetTextureSource cookie, spotCookie, attenuation;
    cookie.textureId = 11;
    spotCookie.textureId = 12;
    attenuation.textureId = 13;
    auto lightTexture = [&]() {
        const int32_t offset = state->properties.FindProperty(textureName);
        return offset < 0 ? -1 : state->properties.GetTextureValue(offset).textureId;
    };
    Matrix4x4f* worldToLight = GetBuiltinMatrix(scoped.device, "vezoz_WorldToLight");
    ASSERT_NE(worldToLight, nullptr);

    struct Case
    {
        const char* name;
        int32_t type;
        bool hasCookie;
        int32_t keyword;
        int32_t texture;  // 0: left as it was
        bool matrixWritten;
    };
    // Directional and point lights with a cookie bind it (11). Without one, a point light takes
    // the attenuation texture (13), a spot the default spot cookie (12), and a directional light
    // binds nothing and writes no matrix.
    const Case cases[] = {
        {"directional without cookie", kLightDirectional, false, kLightKeywordDirectional, 0, false},
        {"directional with cookie", kLightDirectional, true, kLightKeywordDirectionalCookie, 11, true},
        {"point", kLightPoint, false, kLightKeywordPoint, 13, true},
        {"point with cookie", kLightPoint, true, kLightKeywordPointCookie, 11, true},
        {"spot", kLightSpot, false, kLightKeywordSpot, 12, true},
    };
    for (const Case& c : cases)
    {
        light->m_Type = c.type;
        light->m_HasCookie = c.hasCookie;
        light->m_Range = 4.0f;
        light->m_ShaderRecord.color = Vector4f(1.0f, 0.5f, 0.25f, 1.0f);
        // The light keywords are all switched on first, so the check also proves that set-up turns
        // the wrong ones off.
        state->keywords.Reset();
        for (int32_t bit = 0; bit <= kLightKeywordPointCookie; ++bit)
            state->keywords.Enable(bit);
        SheetTextureSource marker;
        marker.textureId = 99;
        state->properties.SetTexture(ShaderTexturePropertyName(textureName), &marker);
        // Zeroed so that a write shows. The check looks at two elements because a spot matrix has
        // 0 at (3, 3).
        worldToLight->SetZero();

        SetupLightShaderValues(*light.data, *state, scoped.device, &cookie, &spotCookie, &attenuation, 2.0f);
        for (int32_t bit = 0; bit <= kLightKeywordPointCookie; ++bit)
            EXPECT_EQ(state->keywords.IsEnabled(bit), bit == c.keyword) << c.name << " bit " << bit;
        EXPECT_EQ(lightTexture(), c.texture == 0 ? 99 : c.texture) << c.name;
        EXPECT_EQ(worldToLight->Get(3, 3) != 0.0f || worldToLight->Get(0, 0) != 0.0f, c.matrixWritten) << c.name;
        EXPECT_EQ(GetBuiltinVector(scoped.device, "_LightColor0").x, 2.0f) << c.name;
    }
    // Spot: w' = 2z / c and no constant term.
    light->m_Type = kLightSpot;
    // m_Range is still 4 from the loop, so z is also scaled by 1/4 and the element comes to 2 / 4
    // / 4 = 0.125.
    light->m_CotanHalfSpotAngle = 4.0f;
    SetupLightMatrix(*light.data, *worldToLight);
    EXPECT_FLOAT_EQ(worldToLight->Get(3, 2), 0.5f / 4.0f);
    EXPECT_EQ(worldToLight->Get(3, 3), 0.0f);
    EXPECT_EQ(GetBuiltinVector(scoped.device, "_WorldSpaceLightPos0").w, 1.0f);
    state->keywords.Reset();
}

TEST(LightFalloff, BakeClasses)
{
    Record light;
    struct Case
    {
        int32_t type, bakeType, mixedMode;
        bool baked;
        int32_t occlusionChannel, casterMode;
        int32_t bakeClass;
        bool exclude;
    };
    // The rectangle is class 2 although it is not baked, while a point light needs isBaked for
    // that. Classes 1 and 2 exclude lightmapped casters here; in the class 0 rows with an
    // occlusion channel the caster mode decides, where 1 excludes and 0 and 2 do not.
    const Case cases[] = {
        {kLightRectangle, 4, 2, false, -1, 0, 2, true},
        {kLightPoint, 2, 2, true, -1, 0, 2, true},
        {kLightPoint, 2, 2, false, -1, 0, 0, false},
        {kLightPoint, 1, 1, true, -1, 0, 1, true},
        {kLightPoint, 1, 2, true, 0, 0, 0, false},
        {kLightPoint, 1, 2, true, 0, 1, 0, true},
        {kLightPoint, 1, 2, true, 0, 2, 0, false},
    };
    for (const Case& c : cases)
    {
        light->m_Type = c.type;
        light->m_BakingOutput.lightmapBakeMode.lightmapBakeType = c.bakeType;
        light->m_BakingOutput.lightmapBakeMode.mixedLightingMode = c.mixedMode;
        light->m_BakingOutput.isBaked = c.baked;
        light->m_BakingOutput.occlusionMaskChannel = c.occlusionChannel;
        light->m_LightShadowCasterMode = c.casterMode;
        EXPECT_EQ(GetLightBakeClass(*light.data), c.bakeClass) << &c - cases;
        EXPECT_EQ(ShouldExcludeLightmappedCasters(*light.data, false), c.exclude) << &c - cases;
    }
}

TEST(LightFalloff, RecordsHoldTheRealtimeGITableWhileOneRuns)
{
    struct FakeGI : IRealtimeGI
    {
        VezozInputLightFalloffTable* GetInputLightFalloffTable() override { return table; }
        VezozInputLightFalloffTable* table = new VezozInputLightFalloffTable();
    } gi;
    SetIRealtimeGI(&gi);
    {
        Record light;
        light->Reset();
        EXPECT_EQ(gi.table->GetRefCount(), 2);
        ASSERT_NE(GetGIFalloffTableData(light->m_GIFalloff), nullptr);
        EXPECT_EQ(GetGIFalloffTableData(light->m_GIFalloff)[0], 1.0f);
        EXPECT_EQ(GetGIFalloffTableData(light->m_GIFalloff)[15], 0.0f);
        // The added reference makes the record shared, so UnshareRecord has to make a copy, and
        // light keeps its own reference. The table then has three holders: the fake, the light and
        // the copy.
        LightSharedData* copy = UnshareRecord((light->AddRef(), light.data));
        EXPECT_EQ(gi.table->GetRefCount(), 3) << "a copy takes its own reference";
        ReleaseSharedRecord(copy);
    }
    EXPECT_EQ(gi.table->GetRefCount(), 1);
    // The slot is emptied before gi goes out of scope, and the table's first reference is released
    // last.
    SetIRealtimeGI(nullptr);
    gi.table->Release();
}
}  // namespace LightFalloffTestsFile

namespace LightFalloffTestsFile
{
TEST(LightFalloff, ScissorOfTheCurrentEye)
{
    LightingTest::ScopedDevice scoped;
    scoped.device.recording = true;
    const Rectf eyes[2] = {Rectf(0.25f, 0.5f, 0.5f, 0.25f), Rectf(0.0f, 0.0f, 1.0f, 1.0f)};
    // Eye 0 is a fraction of the viewport: x = 10 + 0.25 * 200 = 60, y = 20 + 0.5 * 100 = 70,
    // width 0.5 * 200 = 100, height 0.25 * 100 = 25.
    SetLightScissorRect(eyes, false, Rectf(10.0f, 20.0f, 200.0f, 100.0f), true, 0, scoped.device);
    ClearLightScissorRect(false, RectInt(), scoped.device);
    ClearLightScissorRect(true, RectInt(1, 2, 3, 4), scoped.device);
    std::vector<std::string> calls;
    for (const RecordingGfxDevice::Call& call : scoped.device.calls)
        calls.push_back(std::string(call.name) + "(" + call.arguments + ")");
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0], "SetScissorRect(" + RecordingGfxDevice::FormatArguments(RectInt(60, 70, 100, 25)) + ")");
    EXPECT_EQ(calls[1], "DisableScissor()");
    EXPECT_EQ(calls[2], "SetScissorRect(" + RecordingGfxDevice::FormatArguments(RectInt(1, 2, 3, 4)) + ")");
}
}  // namespace LightFalloffTestsFile
