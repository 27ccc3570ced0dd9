/*
 * Checks how RenderSettings repairs its values, reads and writes them, and hands them to the rest
 * of the engine. The fixture gives each test a freshly reset settings object and a scoped device.
 * The tests change fields directly, call an update or apply method, and then read the result back
 * from the device's builtin vectors, the global keywords or the probe manager. Applying everything
 * takes effect only while the object sits in the render settings manager slot. That slot, the
 * keywords and the probe manager outlive a test, so tests that replace the slot's object put the
 * old one back.
 */
#include "Runtime/Camera/RenderSettings.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "testing/EngineTestEnvironment.h"

namespace RenderSettingsTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // Indices into the global keyword set, which have to match the ones that ApplyFog switches.
    const int32_t kFogLinear = 17, kFogExp = 18, kFogExp2 = 19;

    class RenderSettingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            settings = CreateObjectOfType<RenderSettings>(kMemManager);
            settings->Reset();
        }
        // Runs before the fixture's members are destroyed, so the device still exists while the
        // settings go away.
        void TearDown() override { DestroySingleObject(settings); }

        Vector4f Builtin(const char* name) const { return GetBuiltinVector(scoped.device, name); }

        // As a member it is constructed before SetUp runs, so the device is in place when the
        // settings are created.
        LightingTest::ScopedDevice scoped;
        RenderSettings* settings = nullptr;
    };

    // The fields an old file stored, under the names it used.
    struct StoredRenderSettings
    {
        // A field and not a constant, so one struct can be written as any old version.
        int version = 1;
        ColorRGBAf m_Ambient{0.2f, 0.3f, 0.4f, 1.0f};
        float m_AmbientSkyboxAmount = 0.5f;
        float m_ReflectionIntensity = 0.5f;
        static const char* GetTypeString() { return "RenderSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The stored version is what the reader uses to decide which upgrade steps to run.
            transfer.SetVersion(version);
            TRANSFER(m_Ambient);
            TRANSFER(m_AmbientSkyboxAmount);
            TRANSFER(m_ReflectionIntensity);
        }
    };
}

TEST_F(RenderSettingsTest, ConsistencyRoundsAndClamps)
{
    // The resolution goes to the nearest power of two, with the halfway point rounding up, and
    // stays within 16 to 2048. 80 is closer to 64 than to 128, 96 lies midway and becomes 128, and
    // zero or a negative value ends at 16.
    const struct
    {
        int32_t resolution, expected;
    } resolutions[] = {{100, 128}, {96, 128}, {80, 64}, {0, 16}, {-5, 16}, {5000, 2048}, {16, 16}, {2048, 2048}};
    for (const auto& c : resolutions)
    {
        settings->m_DefaultReflectionResolution = c.resolution;
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_DefaultReflectionResolution, c.expected) << c.resolution;
    }
    // Fog that ends before it starts is repaired by moving the end to just past the start: 50 +
    // 0.01. The other fields are clamped to their nearest limit.
    settings->m_LinearFogStart = 50.0f;
    settings->m_LinearFogEnd = 20.0f;
    settings->m_FogDensity = 3.0f;
    settings->m_HaloStrength = -1.0f;
    settings->m_ReflectionBounces = 9;
    settings->CheckConsistency();
    EXPECT_FLOAT_EQ(settings->m_LinearFogEnd, 50.01f);
    EXPECT_EQ(settings->m_FogDensity, 1.0f);
    EXPECT_EQ(settings->m_HaloStrength, 0.0f);
    EXPECT_EQ(settings->m_ReflectionBounces, 5);
    // The value above tested the upper limit of 5 bounces; this one tests the lower limit of 1.
    settings->m_ReflectionBounces = 0;
    settings->CheckConsistency();
    EXPECT_EQ(settings->m_ReflectionBounces, 1);
}

TEST_F(RenderSettingsTest, FogValuesAndKeywords)
{
    GlobalShaderState* state = GlobalShaderState::Get();
    ASSERT_NE(state, nullptr);

    // Fog on but mode 0: no fog at all.
    settings->m_Fog = true;
    // One fog keyword is switched on beforehand, so the test shows that ApplyFog clears stale
    // keywords and does not merely leave them alone.
    settings->m_FogMode = 0;
    state->keywords.Enable(kFogExp);
    settings->ApplyFog();
    EXPECT_FALSE(state->keywords.IsEnabled(kFogLinear) || state->keywords.IsEnabled(kFogExp) ||
                 state->keywords.IsEnabled(kFogExp2));
    // Without fog the start and end get large fixed distances and the density is 0, whatever the
    // fields hold.
    EXPECT_EQ(Builtin("vezoz_FogStart").x, 10000.0f);
    EXPECT_EQ(Builtin("vezoz_FogEnd").w, 20000.0f);
    EXPECT_EQ(Builtin("vezoz_FogDensity").y, 0.0f);
    const Vector4f none = Builtin("vezoz_FogParams");
    EXPECT_EQ(none.x + none.y + none.z + none.w, 0.0f);

    // Linear fog of no depth divides by nothing.
    settings->m_FogMode = 1;
    // With start equal to end the depth is 0, so the scale 1 / (end - start) has no value and both
    // linear terms have to be 0. ApplyFog is called without CheckConsistency, which would have
    // moved the end apart from the start.
    settings->m_LinearFogStart = settings->m_LinearFogEnd = 30.0f;
    settings->ApplyFog();
    EXPECT_TRUE(state->keywords.IsEnabled(kFogLinear));
    EXPECT_EQ(Builtin("vezoz_FogParams").z, 0.0f);
    EXPECT_EQ(Builtin("vezoz_FogParams").w, 0.0f);

    settings->m_LinearFogEnd = 40.0f;
    settings->ApplyFog();
    // The depth is 40 - 30 = 10, so z is -1 / 10 and w is 40 / 10. Distance * z + w then gives 1
    // at the fog's start and 0 at its end.
    EXPECT_FLOAT_EQ(Builtin("vezoz_FogParams").z, -0.1f);
    EXPECT_FLOAT_EQ(Builtin("vezoz_FogParams").w, 4.0f);

    settings->m_FogMode = 3;
    settings->m_FogDensity = 0.5f;
    // Fog was already enabled, so the setter has to apply the new mode and density even though the
    // flag itself does not change.
    settings->SetFogEnabled(true);
    EXPECT_TRUE(state->keywords.IsEnabled(kFogExp2));
    EXPECT_FALSE(state->keywords.IsEnabled(kFogLinear));
    // The factors are 1 / sqrt(ln 2) and 1 / ln 2. They turn a base e falloff into a power of two:
    // 2 to the power -(x * d)^2 equals e to the power -(density * d)^2.
    EXPECT_FLOAT_EQ(Builtin("vezoz_FogParams").x, 0.5f * 1.2011224f);
    EXPECT_FLOAT_EQ(Builtin("vezoz_FogParams").y, 0.5f * 1.442695f);
    settings->SetFogEnabled(false);
    EXPECT_FALSE(state->keywords.IsEnabled(kFogExp2));
    // Density times distance is 0.5 * 2 = 1, and its square is 1, so the fog amount is 1 - 1/e,
    // about 0.63.
    EXPECT_NEAR(CalculateFogAmountExp2(0.5f, 2.0f).first, 1.0f - std::exp(-1.0f), 1e-6f);
}

TEST_F(RenderSettingsTest, OldAmbientReadsThroughRenamesAndUpgrades)
{
    LightingTest::ScopedColorSpace gamma(0);
    struct Case
    {
        int version;
        float scale;
        int32_t mode;
    };
    // Version 1 needs the ambient upgrade, which halves the stored colour and selects mode 3.
    // Version 7 keeps mode 0, and its colours are not compared.
    for (const Case& c : {Case{1, 0.5f, 3}, Case{7, 1.0f, 0}})
    {
        // Clears what the previous version's read left behind.
        settings->Reset();
        StoredRenderSettings stored;
        stored.version = c.version;
        ASSERT_TRUE(LightingTest::ReadStored(*settings, stored, "RenderSettings")) << c.version;
        EXPECT_FLOAT_EQ(settings->m_AmbientIntensity, 0.5f) << "read as m_AmbientIntensity";
        EXPECT_EQ(settings->m_AmbientMode, c.mode) << c.version;
        if (c.version == 1)
        {
            // The single old colour is copied to sky, equator and ground, with alpha scaled as
            // well: red 0.2 becomes 0.1, blue 0.4 becomes 0.2 and alpha 1 becomes 0.5.
            for (const ColorRGBAf* color :
                 {&settings->m_AmbientSkyColor, &settings->m_AmbientEquatorColor, &settings->m_AmbientGroundColor})
            {
                EXPECT_FLOAT_EQ(color->r, 0.2f * c.scale);
                EXPECT_FLOAT_EQ(color->b, 0.4f * c.scale);
                EXPECT_FLOAT_EQ(color->a, c.scale);
            }
        }
        // Up to version 5 the stored intensity is converted to gamma space on reading. Version 1
        // therefore gets the converted 0.5, while version 7 keeps 0.5 as it is.
        EXPECT_FLOAT_EQ(settings->m_ReflectionIntensity, c.version <= 5 ? LinearToGammaSpace(0.5f) : 0.5f);
        // The old data has no such field, so it has to stay off after the read.
        EXPECT_FALSE(settings->m_UseRadianceAmbientProbe);
    }
}

TEST_F(RenderSettingsTest, RoundTripsAtTheCurrentVersion)
{
    settings->m_Fog = true;
    settings->m_FogMode = 2;
    // The last of 27 values, nine for each of three colour channels, so a probe that was cut short
    // would fail.
    settings->m_AmbientProbe.sh[26] = 7.0f;
    // Only the id is compared, so no light has to exist behind it.
    settings->m_Sun = PPtr<Light>(1234);
    settings->m_UseRadianceAmbientProbe = true;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToBuffer(*settings, bytes);
    TypeTree tree;
    GenerateTypeTree(*settings, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 9);
    EXPECT_STREQ(FindTypeTreeNodeByPath(tree.Root(), "m_AmbientProbe").Type(), "SphericalHarmonicsL2");
    // The array index in the node name is padded with a space, and the path has to match it
    // exactly.
    EXPECT_NE(FindTypeTreeNodeByPath(tree.Root(), "m_AmbientProbe.sh[ 9]").GetNode().m_ByteSize, 0);
    // The first pass reads the bytes directly in the current layout, the second goes through the
    // generated type tree. Both have to restore the same values.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        RenderSettings* copy = CreateObjectOfType<RenderSettings>(kMemManager);
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "RenderSettings", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_TRUE(copy->m_Fog);
        EXPECT_EQ(copy->m_FogMode, 2);
        EXPECT_EQ(copy->m_AmbientProbe.sh[26], 7.0f);
        EXPECT_EQ(copy->m_Sun.GetInstanceID(), 1234);
        EXPECT_TRUE(copy->m_UseRadianceAmbientProbe);
        DestroySingleObject(copy);
    }
}

TEST_F(RenderSettingsTest, OnlyTheActiveScenesSettingsApply)
{
    GlobalShaderState* state = GlobalShaderState::Get();
    ASSERT_NE(state, nullptr);
    // The slot is shared engine state, so its current object is kept and put back at the end.
    Object* previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    settings->m_Fog = true;
    settings->m_FogMode = 2;
    // Starts from a cleared keyword, so one left on by other code cannot be mistaken for these
    // settings being applied.
    state->keywords.Disable(kFogExp);

    // An additively loaded scene's settings wait.
    settings->AwakeAfterLoad(0);
    settings->ApplyAllSettings();
    EXPECT_FALSE(state->keywords.IsEnabled(kFogExp));

    // Its scene becomes the active one.
    SetManagerInSlot(kRenderSettingsSlot, settings);
    // No apply method is called here: the scene change callback alone has to bring the fog into
    // effect.
    GetGlobalCallbacks().Get<kGlobalCallbackActiveSceneChanged>().Invoke(nullptr, nullptr);
    EXPECT_TRUE(state->keywords.IsEnabled(kFogExp));
    EXPECT_EQ(Builtin("vezoz_FogDensity").x, settings->m_FogDensity);

    SetManagerInSlot(kRenderSettingsSlot, previous);
    state->keywords.Disable(kFogExp);
}

TEST_F(RenderSettingsTest, AmbientProbeOfEachMode)
{
    LightingTest::ScopedColorSpace linear(1);
    const ColorRGBAf grey(0.6f, 0.6f, 0.6f, 1.0f);
    settings->m_AmbientSkyColor = settings->m_AmbientEquatorColor = settings->m_AmbientGroundColor = grey;
    // In linear colour space the ambient colours are converted before they enter the probe, so 0.6
    // is expected as roughly 0.32.
    const float linearGrey = GammaToLinearSpace(0.6f);

    settings->m_AmbientMode = 3;
    settings->UpdateAmbientProbe();
    // A flat colour is the same in every direction, so it fills only the constant coefficient and
    // the directional ones stay 0.
    EXPECT_FLOAT_EQ(settings->GetRenderingAmbientProbe().sh[0], linearGrey);
    EXPECT_EQ(settings->GetRenderingAmbientProbe().sh[1], 0.0f);

    // One colour all round gives the flat probe through either trilight form.
    for (bool radiance : {false, true})
    {
        settings->m_AmbientMode = 1;
        settings->m_UseRadianceAmbientProbe = radiance;
        settings->UpdateAmbientProbe();
        EXPECT_NEAR(settings->GetRenderingAmbientProbe().sh[0], linearGrey, 3e-3f) << radiance;
        // Values are grouped by channel, so this is coefficient 2 of the second channel. It has to
        // vanish because equal colours give no direction.
        EXPECT_NEAR(settings->GetRenderingAmbientProbe().sh[SphericalHarmonicsL2::kCoeffCount + 2], 0.0f, 1e-5f);
    }
    // A bright sky over a dark ground tilts the probe upwards.
    settings->m_AmbientSkyColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    // The equator keeps its grey, so only the difference between sky and ground tilts the probe.
    settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    for (bool radiance : {false, true})
    {
        settings->m_UseRadianceAmbientProbe = radiance;
        settings->UpdateAmbientProbe();
        // Coefficient 1 carries the vertical direction and is positive when more light comes from
        // above.
        EXPECT_GT(settings->GetRenderingAmbientProbe().sh[1], 0.1f) << radiance;
    }

    // In mode 4 the stored probe is used as it is, without any colour being evaluated.
    settings->m_AmbientMode = 4;
    settings->m_AmbientProbe.sh[5] = 0.75f;
    settings->UpdateAmbientProbe();
    EXPECT_EQ(settings->GetRenderingAmbientProbe().sh[5], 0.75f);

    // No skybox material: no indirect specular colour.
    settings->UpdateIndirectSpecularColor();
    // The fallback is opaque black.
    EXPECT_EQ(settings->m_IndirectSpecularColor.a, 1.0f);
    EXPECT_EQ(settings->m_IndirectSpecularColor.r, 0.0f);

    settings->SetupAmbientShaderGlobals(scoped.device);
    EXPECT_FLOAT_EQ(Builtin("glstate_lightmodel_ambient").x, 0.5f);
    // The equator has been grey since the start of the test and reaches the shader converted to
    // linear, whichever ambient mode is active.
    EXPECT_FLOAT_EQ(Builtin("vezoz_AmbientEquator").x, linearGrey);
    EXPECT_FLOAT_EQ(Builtin("vezoz_AmbientEquator").w, 1.0f);
}

// Without an explicit sun, the brightest directional light of the scenes
// asked for is the sun (shadows count sixteen-fold); an explicit one wins.
TEST_F(RenderSettingsTest, TheSunIsTheExplicitOneElseTheMainDirectionalLight)
{
    // The light data can be shared between lights, so it is unshared before the write; otherwise
    // other lights could change too. The notification comes last, once the new value is in place.
    auto setShadows = [](Light& light, int32_t type) {
        light.UnshareData();
        const_cast<LightSharedData&>(light.GetLightData()).m_Shadows.m_Type = type;
        light.NotifyChanged();
    };
    auto make = [&](const char* name, int32_t type, float intensity) {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", "Light", nullptr);
        Light* light = go->QueryComponent<Light>();
        light->SetType(type);
        light->SetIntensity(intensity);
        // Shadows are switched off explicitly, so at first intensity alone decides between the
        // lights.
        setShadows(*light, 0);
        return light;
    };
    EXPECT_EQ(settings->GetSun(), nullptr) << "no light, no sun";
    Light* dim = make("Dim", kLightDirectional, 1.0f);
    Light* bright = make("Bright", kLightDirectional, 4.0f);
    Light* point = make("Point", kLightPoint, 100.0f);
    // The point light is far brighter but is not directional, so it is no candidate.
    EXPECT_EQ(settings->GetSun(), bright);
    // With shadows the dim light counts as 1 * 16 = 16 against 4 for the bright one.
    setShadows(*dim, 1);
    EXPECT_EQ(settings->GetSun(), dim) << "a shadowed light beats one up to 16 times brighter";
    EXPECT_EQ(settings->GetSun(0), nullptr) << "no scene in the mask";
    // The explicit choice is not limited to directional lights: even the point light is accepted.
    settings->m_Sun = PPtr<Light>(point->GetInstanceID());
    EXPECT_EQ(settings->GetSun(), point);
    // Lights left alive would be candidates for the sun in later tests.
    for (Light* light : {dim, bright, point})
        DestroyObjectHighLevel(light->GetGameObjectPtr(), true);
}

// The active scene's settings hand the default reflection to the probe
// manager: the custom cubemap in custom mode, else the generated one.
TEST_F(RenderSettingsTest, TheDefaultReflectionGoesToTheProbeManager)
{
    ReflectionProbes* probes = GetReflectionProbes();
    ASSERT_NE(probes, nullptr);
    Cubemap* custom = CreateObjectOfType<Cubemap>();
    Cubemap* generated = CreateObjectOfType<Cubemap>();
    settings->m_CustomReflection = PPtr<Cubemap>(custom->GetInstanceID());
    settings->m_GeneratedSkyboxReflection = PPtr<Cubemap>(generated->GetInstanceID());
    settings->m_ReflectionIntensity = 0.75f;
    // Remembered both to show that inactive settings change nothing and to restore the probe
    // manager afterwards.
    const int32_t before = probes->GetDefaultReflectionTexture();
    settings->ApplyDefaultReflection();
    EXPECT_EQ(probes->GetDefaultReflectionTexture(), before) << "not the active scene's settings";

    Object* previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
    SetManagerInSlot(kRenderSettingsSlot, settings);
    // Mode 0 selects the generated cubemap and mode 1 the custom one. Both are assigned
    // throughout, so only the mode can make the difference.
    for (int32_t mode : {0, 1})
    {
        settings->m_DefaultReflectionMode = mode;
        settings->ApplyAllSettings();
        EXPECT_EQ(probes->GetDefaultReflectionTexture(), mode == 0 ? generated->GetInstanceID() : custom->GetInstanceID()) << mode;
        EXPECT_EQ(probes->GetDefaultReflectionIntensity(), 0.75f);
    }
    SetManagerInSlot(kRenderSettingsSlot, previous);
    // The probe manager gets its former texture back before the cubemaps are destroyed, so it does
    // not keep the id of a dead object.
    probes->SetDefaultReflection(before, 1.0f);
    DestroySingleObject(custom);
    DestroySingleObject(generated);
}
}  // namespace RenderSettingsTestsFile
