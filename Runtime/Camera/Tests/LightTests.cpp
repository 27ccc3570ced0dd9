/*
 * Drives lights through their setters, loads and transform moves, then reads back the record, the
 * light list or the log to check the result. Lights keep their settings in a reference-counted
 * LightSharedData, so several tests hold a second reference and look at both sides after a change.
 * The light manager is global and may already list other lights, which is why list checks compare
 * tails and count differences. Hand-made stored structs go through ReadStored to play the part of
 * older data. Tests destroy the objects they create, since a leftover light would stay in that
 * shared list.
 */
#include "Runtime/Camera/Light/Light.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/ObjectSerialize.h"
#include "testing/EngineTestEnvironment.h"

namespace LightTestsFile
{
namespace
{
    void NoAdditions(EngineStartOptions&) {}
    // A namespace-scope object, so its constructor runs during static initialization rather than
    // inside a test. The empty callback leaves the start options as they are.
    const EngineTestSetup s_Setup(&NoAdditions);

    using LightingTest::LogRecorder;
    using LightingTest::ReadStored;

    // The nullptr ends the variable-length list of component names. The game object owns the
    // returned light, so pair this with DestroyLight. Lights made here enter the manager's list by
    // themselves, unlike those from CreateObjectOfType, which need AddToManager.
    Light* NewLight(const char* name = "Light")
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", "Light", nullptr);
        return gameObject->QueryComponent<Light>();
    }
    // Destroys the whole game object and the light with it. It needs a light that has a game
    // object; one made by CreateObjectOfType goes to DestroySingleObject instead.
    void DestroyLight(Light* light) { DestroyObjectHighLevel(&light->GetGameObject(), true); }

    // Takes a snapshot of the manager's order, so tests can compare it after the list has changed.
    // The pointers are not owned.
    std::vector<Light*> Walk()
    {
        std::vector<Light*> order;
        GetLightManager()->ForEachLight([&order](Light& light) { order.push_back(&light); });
        return order;
    }

    // A stored light of an older version: the fields those versions had.
    struct OldBakingOutput
    {
        int32_t lightmapBakeMask = 0;
        static const char* GetTypeString() { return "LightBakingOutput"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(1);
            TRANSFER(lightmapBakeMask);
        }
    };
    // A settings record holding just the one switch, so the read brings in no other setting.
    struct StoredSwitch
    {
        bool m_LightsUseLinearIntensity = true;
        static const char* GetTypeString() { return "GraphicsSettings"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(12);
            TRANSFER(m_LightsUseLinearIntensity);
        }
    };
    // The defaults differ from what the upgrades produce, so an upgrade cannot pass unnoticed:
    // cookie size 99 against a computed 80, temperature 3000 against 6570.
    struct StoredLight
    {
        int version = 8;
        int32_t m_Type = 2;
        float m_Intensity = 1.0f;
        float m_SpotAngle = 40.0f;
        float m_CookieSize = 99.0f;
        OldBakingOutput m_BakingOutput;
        bool m_ActuallyLightmapped = false;
        float m_ColorTemperature = 3000.0f;
        static const char* GetTypeString() { return "Light"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The version is a member and is not written as a field, so one struct can stand for
            // versions 2 to 8.
            transfer.SetVersion(version);
            TRANSFER(m_Type);
            TRANSFER(m_Intensity);
            TRANSFER(m_SpotAngle);
            TRANSFER(m_CookieSize);
            TRANSFER(m_BakingOutput);
            TRANSFER(m_ActuallyLightmapped);
            // Pads after the one-byte bool so that the float starts on a four-byte boundary. The
            // tree and the bytes both come from this function, which keeps their layouts in step.
            transfer.Align();
            TRANSFER(m_ColorTemperature);
        }
    };
}

TEST(LightTest, ARecordHeldElsewhereIsCopiedBeforeAnyChange)
{
    Light* light = NewLight();
    light->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    LightSharedData* held = light->AcquireLightData();
    // One reference belongs to the light and one to this test. The copy expected below depends on
    // that second reference.
    ASSERT_EQ(held->GetRefCount(), 2);

    // This first setter finds the record shared and moves the light to a copy. The next two find a
    // count of 1 and write to that copy, so three changes cost one copy.
    light->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    light->SetIntensity(2.0f);
    light->SetRange(3.0f);
    EXPECT_NE(&light->GetLightData(), held) << "the light took a record of its own";
    EXPECT_EQ(held->GetRefCount(), 1) << "the light dropped its reference to the held one";
    EXPECT_EQ(held->m_Color.r, 1.0f) << "the holder still sees the old colour";
    EXPECT_EQ(held->m_Color.g, 0.0f);
    // Intensity 1 and range 10 are the defaults, still readable through the held record after the
    // light moved to 2 and 3.
    EXPECT_EQ(held->m_Intensity, 1.0f);
    EXPECT_EQ(held->m_Range, 10.0f);
    EXPECT_EQ(light->GetColor().g, 1.0f);
    EXPECT_EQ(light->GetLightData().GetRefCount(), 1);

    // A sole owner changes its record in place.
    const LightSharedData* own = &light->GetLightData();
    // The plain pointer above takes no reference. Using AcquireLightData there would raise the
    // count to 2 and force a copy here.
    light->SetIntensity(4.0f);
    EXPECT_EQ(&light->GetLightData(), own);

    // The holder's drop frees the record; the destroyed light leaves held
    // records alive.
    ReleaseSharedRecord(held);
    LightSharedData* last = light->AcquireLightData();
    DestroyLight(light);
    // The light gave up its reference on destruction, leaving the test's as the last one, to be
    // released below.
    EXPECT_EQ(last->GetRefCount(), 1);
    EXPECT_EQ(last->m_Intensity, 4.0f);
    ReleaseSharedRecord(last);
}

TEST(LightTest, DefaultsAndDerivedValues)
{
    Light* light = NewLight();
    const LightSharedData& d = light->GetLightData();
    EXPECT_EQ(d.m_Type, kLightPoint);
    EXPECT_EQ(d.m_CullingMask.m_Bits, 0xFFFFFFFFu);
    EXPECT_EQ(d.m_BakingOutput.lightmapBakeMode.lightmapBakeType, 4);
    EXPECT_EQ(d.m_BakingOutput.lightmapBakeMode.mixedLightingMode, 2);
    EXPECT_EQ(d.m_Shadows.m_NearPlane, 0.2f);
    light->RecalculateDerivedData();
    EXPECT_NEAR(light->GetLightData().m_AreaLightRange, 7.0533681f, 1e-5f);
    // Both values follow from a default cone of 30 degrees, whose half angle is 15: 1 / tan(15) =
    // 3.7320508 and 1 / cos(15) = 1.0352762.
    EXPECT_NEAR(light->GetLightData().m_CotanHalfSpotAngle, 3.7320508f, 1e-5f);
    EXPECT_NEAR(light->GetLightData().m_InvCosHalfSpotAngle, 1.0352762f, 1e-6f);
    // Negative intensity becomes 0 without a call to CheckConsistency.
    light->SetIntensity(-3.0f);
    EXPECT_EQ(light->GetIntensity(), 0.0f);
    DestroyLight(light);
}

TEST(LightTest, ConsistencyClampsSettings)
{
    struct Case
    {
        const char* name;
        int32_t type;
        float spotAngle, range, nearPlane;
        float expectedSpotAngle, expectedNearPlane;
    };
    // Spot angles end within 1 to 179. The near plane's lower bound fits the smaller of 0.1 and a
    // hundredth of the range: range 5 gives 0.05, while range 100 would give 1 and so stops at
    // 0.1. Its upper bound is the range itself, so 50 with range 10 becomes 10.
    const Case cases[] = {
        {"wide cone", 0, 200.0f, 10.0f, 0.2f, 179.0f, 0.2f},
        {"narrow cone", 0, 0.5f, 10.0f, 0.2f, 1.0f, 0.2f},
        {"short range lifts a tiny near plane", 2, 30.0f, 5.0f, 0.01f, 30.0f, 0.05f},
        {"long range: at least 0.1", 2, 30.0f, 100.0f, 0.01f, 30.0f, 0.1f},
        {"far near plane", 2, 30.0f, 10.0f, 50.0f, 30.0f, 10.0f},
    };
    Light* light = NewLight();
    // One light serves all the rows, so each pass sets all four inputs and nothing carries over
    // from the row before.
    for (const Case& c : cases)
    {
        light->SetType(c.type);
        light->SetSpotAngle(c.spotAngle);
        light->SetRange(c.range);
        light->SetShadowNearPlane(c.nearPlane);
        light->CheckConsistency();
        EXPECT_FLOAT_EQ(light->GetLightData().m_SpotAngle, c.expectedSpotAngle) << c.name;
        EXPECT_FLOAT_EQ(light->GetLightData().m_Shadows.m_NearPlane, c.expectedNearPlane) << c.name;
    }
    // A type past the last valid one is pulled down to 4, and the baking rule then applies to the
    // corrected type.
    light->SetType(9);
    light->CheckConsistency();
    EXPECT_EQ(light->GetType(), 4);
    EXPECT_EQ(light->GetLightData().m_Lightmapping, 2) << "area lights bake";
    DestroyLight(light);
}

TEST(LightTest, CookiesOfTheWrongKindAreDropped)
{
    // Declared before the textures are made so that they are created on this device; they are
    // destroyed by hand at the end, while it is still current. Its destructor puts the previous
    // device and caps back.
    LightingTest::ScopedDevice device;
    Texture2D* square = LightingTest::NewTexture(64, 64);
    Texture2D* wide = LightingTest::NewTexture(256, 128);
    Light* light = NewLight();
    // Records from its construction until the end of the test, so Count covers all the cookie
    // checks below.
    LogRecorder log;
    const char* kSquareError = "Spotlight cookies must be square (width and height must be equal)";

    // A point light takes only cube cookies.
    light->SetType(kLightPoint);
    light->SetCookie(PPtr<Texture>(square->GetInstanceID()));
    light->CheckConsistency();
    EXPECT_TRUE(light->GetLightData().m_Cookie.IsNull());

    light->SetType(kLightSpot);
    // The cookie has to be set again because the point light check cleared it.
    light->SetCookie(PPtr<Texture>(square->GetInstanceID()));
    light->CheckConsistency();
    EXPECT_EQ(light->GetLightData().m_Cookie.GetInstanceID(), square->GetInstanceID());
    // Covers the point light step too: dropping a cookie of the wrong kind there did not log the
    // square error.
    EXPECT_EQ(log.Count(kSquareError), 0);

    light->AwakeAfterLoad(0);
    light->SetCookie(PPtr<Texture>(wide->GetInstanceID()));
    light->CheckConsistency();
    EXPECT_TRUE(light->GetLightData().m_Cookie.IsNull());
    // The search below is meaningful only with exactly one match, hence an assertion that stops
    // the test.
    ASSERT_EQ(log.Count(kSquareError), 1);
    int32_t context = 0;
    // Keeps the ID of the last matching entry and passes over unrelated messages; with no match,
    // context would stay 0.
    for (const LogRecorder::Entry& e : log.entries)
        context = e.message == kSquareError ? e.instanceID : context;
    EXPECT_EQ(context, light->GetInstanceID()) << "the light is the message's context";

    DestroyLight(light);
    // The cookie was set by instance ID and the textures remain the test's to destroy.
    DestroySingleObject(square);
    DestroySingleObject(wide);
}

TEST(LightTest, OlderStoredFormsReadAsTheirUpgradesSay)
{
    struct Case
    {
        const char* name;
        int version;
        int32_t bakeMask;
        bool actuallyLightmapped;
        int32_t bakeType, mixedMode;
        bool baked;
        float cookieSize, intensity, temperature;
    };
    // Spot angle 40, stored cookie size 99, intensity 1, temperature 3000.
    const Case cases[] = {
        {"version 2: cookie size from the cone", 2, 0, false, 4, 2, false, 80.0f, 2.0f, 6570.0f},
        {"version 7: temperature defaults", 7, 0, false, 4, 2, false, 99.0f, 1.0f, 6570.0f},
        {"version 6: lightmapped flag", 6, 0, true, 2, 2, true, 99.0f, 1.0f, 6570.0f},
        {"version 5: intensity doubled", 5, 0, false, 4, 2, false, 99.0f, 2.0f, 6570.0f},
        {"mask 0x20001: mixed subtractive", 8, 0x20001, false, 1, 0, true, 99.0f, 1.0f, 3000.0f},
        {"mask 1: realtime", 8, 1, false, 4, 2, true, 99.0f, 1.0f, 3000.0f},
        {"mask 2: baked", 8, 2, false, 2, 2, true, 99.0f, 1.0f, 3000.0f},
        {"mask 4: mixed 1", 8, 4, false, 1, 1, true, 99.0f, 1.0f, 3000.0f},
        {"mask 8: mixed 2", 8, 8, false, 1, 2, true, 99.0f, 1.0f, 3000.0f},
        {"no mask bit", 8, 0, false, 4, 2, false, 99.0f, 1.0f, 3000.0f},
    };
    for (const Case& c : cases)
    {
        // A new light for each row, so fields that the stored record lacks start from defaults and
        // not from an earlier read.
        Light* light = NewLight();
        StoredLight stored;
        stored.version = c.version;
        stored.m_BakingOutput.lightmapBakeMask = c.bakeMask;
        stored.m_ActuallyLightmapped = c.actuallyLightmapped;
        ASSERT_TRUE(ReadStored(*light, stored, "Light")) << c.name;
        // Fetched after the read, because reading can leave the light with a different record.
        const LightSharedData& d = light->GetLightData();
        EXPECT_EQ(d.m_BakingOutput.lightmapBakeMode.lightmapBakeType, c.bakeType) << c.name;
        EXPECT_EQ(d.m_BakingOutput.lightmapBakeMode.mixedLightingMode, c.mixedMode) << c.name;
        EXPECT_EQ(d.m_BakingOutput.isBaked, c.baked) << c.name;
        EXPECT_FLOAT_EQ(d.m_CookieSize, c.cookieSize) << c.name;
        EXPECT_FLOAT_EQ(d.m_Intensity, c.intensity) << c.name;
        EXPECT_FLOAT_EQ(d.m_ColorTemperature, c.temperature) << c.name;
        DestroyLight(light);
    }
}

TEST(LightTest, RoundTripsThroughBothVisitorsAndNeverWritesAHeldRecord)
{
    // Lights of no game object: a read would take the stored one's.
    Light* light = CreateObjectOfType<Light>();
    light->SetType(kLightSpot);
    light->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    light->SetColorTemperature(4000.0f, true);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // Written once; both passes below read these same bytes.
    WriteObjectToBuffer(*light, bytes);
    TypeTree tree;
    GenerateTypeTree(*light, tree);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 8);

    // Pass 0 reads the bytes directly in the current layout; pass 1 finds the fields through the
    // type tree.
    for (int throughTree = 0; throughTree < 2; ++throughTree)
    {
        Light* copy = CreateObjectOfType<Light>();
        // The extra reference makes the record shared, so a read that wrote in place would show up
        // as a changed type in held.
        LightSharedData* held = copy->AcquireLightData();
        if (throughTree)
            ASSERT_TRUE(ReadValueWithTypeTree(*copy, "Light", tree, bytes));
        else
            ReadObjectFromBuffer(*copy, bytes);
        EXPECT_EQ(held->m_Type, kLightPoint) << "the read went into a copy";
        EXPECT_EQ(copy->GetType(), kLightSpot) << throughTree;
        EXPECT_EQ(copy->GetColor().b, 0.75f) << throughTree;
        EXPECT_EQ(copy->GetLightData().m_ColorTemperature, 4000.0f) << throughTree;
        EXPECT_TRUE(copy->GetLightData().m_UseColorTemperature) << throughTree;
        ReleaseSharedRecord(held);
        DestroySingleObject(copy);
    }
    DestroySingleObject(light);
}

TEST(LightTest, TheManagerKeepsInsertionOrderAndHearsMovedTransforms)
{
    Light* a = NewLight("A");
    Light* b = NewLight("B");
    Light* c = NewLight("C");
    // Includes the three new lights and any that were listed already.
    const size_t before = GetLightManager()->CountLights();
    ASSERT_GE(before, 3u);
    // Looks at the last n entries only, so lights from elsewhere do not matter. n must not exceed
    // the list's length, which the assertion above ensures for 3.
    auto tail = [](size_t n) {
        std::vector<Light*> all = Walk();
        return std::vector<Light*>(all.end() - (long)n, all.end());
    };
    EXPECT_EQ(tail(3), (std::vector<Light*>{a, b, c}));
    b->GetGameObject().SetActive(false);
    EXPECT_FALSE(b->IsInLightList());
    EXPECT_EQ(tail(2), (std::vector<Light*>{a, c}));
    // Reactivating appends the light instead of restoring its old place, so b moves from the
    // middle to the end.
    b->GetGameObject().SetActive(true);
    EXPECT_EQ(tail(3), (std::vector<Light*>{a, c, b}));

    // Clears the changes left pending by creation, so that the move below is the only one
    // outstanding.
    GetLightManager()->UpdateChangedTransforms();
    EXPECT_TRUE(GetLightManager()->IsLightTransformUnchanged(*a));
    a->GetGameObject().QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_FALSE(GetLightManager()->IsLightTransformUnchanged(*a));
    EXPECT_TRUE(GetLightManager()->IsLightTransformUnchanged(*c));
    GetLightManager()->UpdateChangedTransforms();
    EXPECT_TRUE(GetLightManager()->IsLightTransformUnchanged(*a));
    EXPECT_EQ(a->GetLightData().m_LocalToWorld.GetPosition().y, 2.0f) << "the light refreshed its matrices";
    // For this point light the shader record carries the position, so z is the 3 set above.
    EXPECT_EQ(a->GetLightData().m_ShaderRecord.positionOrDirection.z, 3.0f);
    // A reader that needs current values brings every pending change in.
    c->GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 9.0f));
    c->EnsureTransformCurrent();
    EXPECT_TRUE(GetLightManager()->IsLightTransformUnchanged(*c));
    EXPECT_EQ(c->GetLightData().m_LocalToWorld.GetPosition().z, 9.0f);

    // Unlisted lights never count as unchanged, and still tell the listeners.
    struct Listener : LightManagerListener
    {
        void OnLightAdded(Light&) override { events.push_back("added"); }
        void OnLightRemoved(Light&) override { events.push_back("removed"); }
        void OnLightChanged(Light&) override { events.push_back("changed"); }
        std::vector<std::string> events;
    } listener;
    GetLightManager()->AddListener(&listener);
    c->SetEnabled(false);
    EXPECT_FALSE(GetLightManager()->IsLightTransformUnchanged(*c));
    // The light already left the list when it was disabled, yet this second removal is still
    // reported. Together with the intensity change, that gives removed, removed, changed.
    GetLightManager()->RemoveLight(*c);
    c->SetIntensity(3.0f);
    // The listener is a local object, so it must be unregistered before it goes out of scope.
    // Doing it here also keeps the destruction of the lights out of the recorded events.
    GetLightManager()->RemoveListener(&listener);
    EXPECT_EQ(listener.events, (std::vector<std::string>{"removed", "removed", "changed"}));

    for (Light* light : {a, b, c})
        DestroyLight(light);
    // The light c was already unlisted, and destroying it does not lower the count a second time.
    EXPECT_EQ(GetLightManager()->CountLights(), before - 3);

    // A listed light destroyed without leaving first unlinks itself.
    Light* loose = CreateObjectOfType<Light>();
    // With no game object to activate it, this light is listed by hand, which brings the count
    // from before - 3 to before - 2.
    loose->AddToManager();
    EXPECT_EQ(GetLightManager()->CountLights(), before - 2);
    DestroySingleObject(loose);
    EXPECT_EQ(GetLightManager()->CountLights(), before - 3);
}

TEST(LightTest, ChangingTheLinearIntensitySwitchRecolorsEveryLight)
{
    GraphicsSettings* settings = CreateObjectOfType<GraphicsSettings>(kMemManager);
    Light* first = NewLight("First");
    Light* second = NewLight("Second");
    first->SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    second->SetColor(ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    first->SetIntensity(2.0f);
    second->SetIntensity(3.0f);
    // Copied by value, because the read below changes the colours in the lights' records.
    const ColorRGBAf before[2] = {first->GetLightData().m_FinalColor, second->GetLightData().m_FinalColor};

    StoredSwitch stored;
    // Reading the settings is the only trigger: no light is touched between here and the checks.
    ASSERT_TRUE(ReadStored(*settings, stored, "GraphicsSettings"));
    // Linear intensity: linear(0.5) * 2 in place of linear(0.5 * 2).
    EXPECT_NEAR(first->GetLightData().m_FinalColor.r, 0.21404114f * 2.0f, 1e-5f);
    // The earlier red was linear(0.5 * 2) = 1.0, against about 0.428 now.
    EXPECT_NE(first->GetLightData().m_FinalColor.r, before[0].r);
    EXPECT_NE(second->GetLightData().m_FinalColor.g, before[1].g);
    // Alpha skips the colour conversion: 1 * intensity 3 = 3.
    EXPECT_EQ(second->GetLightData().m_FinalColor.a, 3.0f);
    DestroyLight(first);
    DestroyLight(second);
    DestroySingleObject(settings);
}
}  // namespace LightTestsFile
