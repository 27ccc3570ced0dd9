/*
 * Checks the table that lets animation curves drive a light's properties, and its registration
 * with the animation module. The fixture swaps a recording module into the engine's slot, so that
 * registering and withdrawing can be observed, and restores the previous one afterwards. Read and
 * Write go through the table by property path, and results are compared with the light's own data.
 * One test runs without the fixture, against the module the engine started.
 */
#include "Runtime/Camera/Light/LightAnimationBindings.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/GenericBindingCache.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/AnimationBinding.h"
#include "testing/EngineTestEnvironment.h"

namespace LightAnimationBindingsTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    struct RecordingModule : IAnimation
    {
        int kind = 0;
        IAnimationBinding* binding = nullptr;
        // Withdrawing comes through here too, with a null binding, so the binding field shows what
        // is registered at present.
        void RegisterAnimationBinding(const RuntimeTypeRecord* type, int bindingKind, IAnimationBinding* b) override
        {
            EXPECT_EQ(type, Light::GetTypeStatic());
            kind = bindingKind;
            binding = b;
        }
    };

    class LightAnimationBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            previous = GetIAnimation();
            // Withdrawn while the previous module still holds the slot; after the swap the call
            // would reach the recorder instead and leave the old entry behind.
            UnregisterLightAnimationBindings();
            SetIAnimation(&module);
            RegisterLightAnimationBindings();
            light = CreateGameObjectWithComponents("Lamp", "Transform", "Light", nullptr)->QueryComponent<Light>();
        }
        void TearDown() override
        {
            DestroyObjectHighLevel(&light->GetGameObject(), true);
            // Mirrors SetUp: out of the recorder, slot restored, into the previous module. The
            // recorder is a member of the fixture, so the slot must not point at it once the test
            // ends.
            UnregisterLightAnimationBindings();
            SetIAnimation(previous);
            RegisterLightAnimationBindings();
        }
        BoundCurve Bind(const char* path)
        {
            // The path is first looked up in the table, then the result is tied to this light.
            // Read and Write bind anew on every call, so no curve is kept across a change of the
            // light's record.
            GenericBinding generic;
            BoundCurve bound;
            EXPECT_TRUE(Table().GenerateBinding(path, false, generic)) << path;
            EXPECT_NE(Table().BindValue(*light, generic, bound), nullptr) << path;
            return bound;
        }
        // Needs a registered table: GetLightAnimationBinding answers null when there was no module
        // to register with.
        const FloatPropertyAnimationBinding& Table() const { return *GetLightAnimationBinding(); }
        float Read(const char* path) { return Table().GetFloatValue(Bind(path)); }
        void Write(const char* path, float value) { Table().SetFloatValue(Bind(path), value); }

        IAnimation* previous = nullptr;
        RecordingModule module;
        Light* light = nullptr;
    };
}

TEST(LightAnimationBindings, TheEnginesAnimationModuleHoldsTheTableUnderKind25)
{
    ASSERT_NE(GetIAnimation(), nullptr) << "the engine starts the animation module";
    ASSERT_NE(GetLightAnimationBinding(), nullptr);
    EXPECT_EQ(GetGenericBindingCache().GetCustomBinding(kLightBindingKind), GetLightAnimationBinding());
}

TEST_F(LightAnimationBindingsTest, TheTableRegistersOnlyWithTheModuleUnderKind25)
{
    EXPECT_EQ(module.kind, kLightBindingKind);
    EXPECT_EQ(module.binding, GetLightAnimationBinding());
    EXPECT_EQ(Table().GetProperties().GetPropertyCount(), 14u);
    GenericBinding generic;
    EXPECT_FALSE(Table().GenerateBinding("m_Range", true, generic)) << "no object-reference curves";
    EXPECT_FALSE(Table().GenerateBinding("m_Flare", false, generic));
    UnregisterLightAnimationBindings();
    EXPECT_EQ(module.binding, nullptr) << "withdrawn";
    SetIAnimation(nullptr);
    RegisterLightAnimationBindings();
    EXPECT_EQ(GetLightAnimationBinding(), nullptr) << "no module, nothing made";
    // Put back so that TearDown has a recorder and a table to withdraw.
    SetIAnimation(&module);
    RegisterLightAnimationBindings();
}

TEST_F(LightAnimationBindingsTest, SettersClampKeepTheOtherChannelsAndReadAreaRanges)
{
    light->SetType(kLightSpot);
    Write("m_Range", -5.0f);
    EXPECT_EQ(light->GetLightData().m_Range, 0.0f);
    Write("m_Range", 12.0f);
    EXPECT_EQ(Read("m_Range"), 12.0f);

    light->SetColor(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
    Write("m_Color.g", 0.9f);
    const ColorRGBAf& c = light->GetColor();
    EXPECT_FLOAT_EQ(c.r, 0.1f);
    EXPECT_FLOAT_EQ(c.g, 0.9f);
    EXPECT_FLOAT_EQ(c.b, 0.3f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
    EXPECT_FLOAT_EQ(Read("m_Color.a"), 0.4f);

    EXPECT_EQ(Read("m_DrawHalo"), 0.0f);
    // The threshold lies between 0.0005 and 0.002 and applies to the size of the value, not its
    // sign: -0.5 keeps the halo on, and it reads back as 1.
    Write("m_DrawHalo", 0.0005f);
    EXPECT_FALSE(light->GetLightData().m_DrawHalo);
    Write("m_DrawHalo", 0.002f);
    EXPECT_TRUE(light->GetLightData().m_DrawHalo);
    Write("m_DrawHalo", -0.5f);
    EXPECT_EQ(Read("m_DrawHalo"), 1.0f);
    Write("m_DrawHalo", 0.0f);

    Write("m_Intensity", -2.0f);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    Write("m_Shadows.m_Bias", 0.125f);
    EXPECT_EQ(light->GetLightData().m_Shadows.m_Bias, 0.125f);
    EXPECT_EQ(Read("m_Shadows.m_Bias"), 0.125f);
    Write("m_ColorTemperature", 4000.0f);
    EXPECT_EQ(Read("m_ColorTemperature"), 4000.0f);
    Write("m_SpotAngle", 45.0f);
    EXPECT_EQ(Read("m_SpotAngle"), 45.0f);

    light->SetType(kLightRectangle);
    Write("m_Intensity", 2.0f);
    // The write is stored, yet a read on an area light returns m_AreaLightRange. The last check
    // makes sure the two values differ, or the comparison before it would prove little.
    Write("m_Range", 3.0f);
    EXPECT_EQ(light->GetLightData().m_Range, 3.0f);
    EXPECT_EQ(Read("m_Range"), light->GetLightData().m_AreaLightRange) << "an area light answers its computed range";
    EXPECT_NE(Read("m_Range"), 3.0f);
}

TEST_F(LightAnimationBindingsTest, EverySetterWritesTheLightsOwnRecord)
{
    const char* paths[] = {"m_Color.r", "m_CookieSize", "m_DrawHalo", "m_Intensity", "m_Range",
                           "m_Shadows.m_Strength", "m_Shadows.m_NormalBias", "m_Shadows.m_NearPlane",
                           "m_SpotAngle", "m_ColorTemperature"};
    for (const char* path : paths)
    {
        // Takes a reference of its own, so the record has two holders and a setter must copy it
        // before writing. Without it the light could be changed in place and the address check
        // would fail.
        LightSharedData* held = light->AcquireLightData();
        const LightSharedData before(*held);
        const float old = Read(path);
        // Has to differ from what each field holds beforehand. m_DrawHalo reads back as 1 rather
        // than 0.75, which still differs from its old 0.
        Write(path, 0.75f);
        EXPECT_NE(&light->GetLightData(), held) << path << ": copied before the change";
        EXPECT_NE(Read(path), old) << path;
        // The record another holder keeps is left as it was.
        EXPECT_EQ(held->m_Color.r, before.m_Color.r) << path;
        EXPECT_EQ(held->m_CookieSize, before.m_CookieSize) << path;
        EXPECT_EQ(held->m_DrawHalo, before.m_DrawHalo) << path;
        EXPECT_EQ(held->m_Intensity, before.m_Intensity) << path;
        EXPECT_EQ(held->m_Range, before.m_Range) << path;
        EXPECT_EQ(held->m_Shadows.m_Strength, before.m_Shadows.m_Strength) << path;
        EXPECT_EQ(held->m_Shadows.m_NormalBias, before.m_Shadows.m_NormalBias) << path;
        EXPECT_EQ(held->m_Shadows.m_NearPlane, before.m_Shadows.m_NearPlane) << path;
        EXPECT_EQ(held->m_SpotAngle, before.m_SpotAngle) << path;
        EXPECT_EQ(held->m_ColorTemperature, before.m_ColorTemperature) << path;
        ReleaseSharedRecord(held);
    }
}
}  // namespace LightAnimationBindingsTestsFile
