// What the realtime GI feeds its kit: the change hashes, the environment
// capture and input, and the realtime light set.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GI/Enlighten/EnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GIHashes.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/SpookyHash.h"

using namespace gitest;

namespace
{
// Render settings of the test's own in the scene's slot while they live.
class ScopedRenderSettings
{
public:
    // Puts new settings into the slot with a flat black ambient and no skybox, a known start from
    // which each test changes the fields it is about.
    ScopedRenderSettings()
    {
        // Has to be read before the slot is overwritten. It may be null, and then null is what the
        // destructor puts back.
        previous = GetManagerFromSlotOrNull(kRenderSettingsSlot);
        settings = CreateObjectOfType<RenderSettings>(kMemManager);
        SetManagerInSlot(kRenderSettingsSlot, settings);
        settings->m_AmbientMode = 3;
        settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
        settings->m_SkyboxMaterial = PPtr<MaterialReferenceType>();
    }
    // The slot gets its former object back first, so that it never points at settings already
    // destroyed.
    ~ScopedRenderSettings()
    {
        SetManagerInSlot(kRenderSettingsSlot, previous);
        DestroySingleObject(settings);
    }
    // A copy would restore the slot and destroy the same settings a second time.
    ScopedRenderSettings(const ScopedRenderSettings&) = delete;
    ScopedRenderSettings& operator=(const ScopedRenderSettings&) = delete;
    RenderSettings* operator->() { return settings; }

    RenderSettings* settings = nullptr;
    // Borrowed from the slot and only put back; the settings above are the object this class owns
    // and destroys.
    Object* previous = nullptr;
};

// Makes a game object of its own for the light. The caller has to end it with DestroySceneLight,
// since the light is only a component of it.
Light* NewSceneLight(int32_t type, const char* name = "GI Light")
{
    GameObject* gameObject = CreateGameObjectWithComponents(name, "Transform", "Light", nullptr);
    Light* light = gameObject->QueryComponent<Light>();
    light->SetType(type);
    return light;
}
void DestroySceneLight(Light* light) { DestroyObjectHighLevel(&light->GetGameObject(), true); }

Transform& TransformOf(Light* light) { return *light->GetGameObject().QueryTransform(); }
// The light is notified by hand after the transform is set, so that its data is up to date when
// the caller next hashes it or builds an entry from it.
void MoveLight(Light* light, const Vector3f& position)
{
    TransformOf(light).SetPosition(position);
    light->OnTransformChanged();
}
void RotateLight(Light* light, const Quaternionf& rotation)
{
    TransformOf(light).SetRotation(rotation);
    light->OnTransformChanged();
}

// A quarter turn about Y.
const Quaternionf kQuarterTurn(0.0f, 0.70710678f, 0.0f, 0.70710678f);

Material* NewPlainMaterial() { return CreateObjectOfType<Material>(kMemMaterial); }
} // namespace

// ---------------------------------------------------------------------------
// Change hashes

TEST(GIHashes, MaterialsHashTheirPropertiesWhateverTheirOrderAndTexturesOnlyBySampling)
{
    Material* a = NewPlainMaterial();
    Material* b = NewPlainMaterial();
    const int32_t colour = GetPropertyNameId("_Color");
    const int32_t glossiness = GetPropertyNameId("_Glossiness");
    const int32_t mainTex = GetPropertyNameId("_MainTex");
    a->GetSavedProperties().m_Floats[glossiness] = 0.5f;
    a->GetSavedProperties().m_Colors[colour] = ColorRGBAf(1, 0, 0, 1);
    // Same values as in the first material, inserted in the opposite order.
    b->GetSavedProperties().m_Colors[colour] = ColorRGBAf(1, 0, 0, 1);
    b->GetSavedProperties().m_Floats[glossiness] = 0.5f;
    EXPECT_EQ(ComputeMaterialHash(a), ComputeMaterialHash(b)) << "insertion order does not matter";
    EXPECT_EQ(ComputeMaterialHash(nullptr), Hash128());

    Texture2D* first = CreateObjectOfType<Texture2D>(kMemTexture);
    Texture2D* second = CreateObjectOfType<Texture2D>(kMemTexture);
    Texture2D* clamped = CreateObjectOfType<Texture2D>(kMemTexture);
    for (Texture2D* t : {first, second, clamped})
        ASSERT_TRUE(t->InitTexture(4, 4, 4, 0, 1, -1));
    clamped->GetSettings().m_WrapU = 1;
    // From here on only the first material has a texture, which is why its hash must part from the
    // second's.
    a->GetSavedProperties().m_TexEnvs[mainTex].m_Texture = ShaderTexturePPtr(first->GetInstanceID());
    const Hash128 withFirst = ComputeMaterialHash(a);
    EXPECT_NE(withFirst, ComputeMaterialHash(b));
    // The two textures were set up alike, so an equal hash shows that neither the texture's
    // identity nor its instance ID enters.
    a->GetSavedProperties().m_TexEnvs[mainTex].m_Texture = ShaderTexturePPtr(second->GetInstanceID());
    EXPECT_EQ(ComputeMaterialHash(a), withFirst) << "another texture sampled alike";
    a->GetSavedProperties().m_TexEnvs[mainTex].m_Texture = ShaderTexturePPtr(clamped->GetInstanceID());
    EXPECT_NE(ComputeMaterialHash(a), withFirst) << "another wrap mode";
    // Back to the first texture, so that the tiling set next is the one difference from the stored
    // hash.
    a->GetSavedProperties().m_TexEnvs[mainTex].m_Texture = ShaderTexturePPtr(first->GetInstanceID());
    a->GetSavedProperties().m_TexEnvs[mainTex].m_Scale = Vector2f(2.0f, 1.0f);
    EXPECT_NE(ComputeMaterialHash(a), withFirst) << "the tiling enters";

    // The element type is spelled out because materials and textures in one braced list give no
    // common type to deduce.
    for (Object* o : std::initializer_list<Object*>{a, b, first, second, clamped})
        DestroySingleObject(o);
}

TEST(GIHashes, FlatBlackAmbientHashesAsItsModeAndTheClosingConstantOnly)
{
    ScopedRenderSettings settings;
    settings->m_AmbientMode = 3;
    settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    uint64_t h1 = 0, h2 = 0;
    const int32_t mode = 3, salt = 0x0C02D526;
    // SpookyHash takes its seeds from h1 and h2 and writes the result back to them, so the second
    // call continues from the first. A black sky colour therefore adds no step of its own to the
    // expected hash.
    SpookyHash::Hash128(&mode, 4, &h1, &h2);
    SpookyHash::Hash128(&salt, 4, &h1, &h2);
    EXPECT_EQ(ComputeEnvironmentHash(), Hash128(h1, h2));

    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f);
    const Hash128 red = ComputeEnvironmentHash();
    EXPECT_NE(red, Hash128(h1, h2));
    // The scoped settings have no skybox material, so mode 0 falls back to the flat colour. The
    // hash still differs from the red one because the mode itself is hashed.
    settings->m_AmbientMode = 0;
    EXPECT_NE(ComputeEnvironmentHash(), red) << "skybox mode without a skybox: the flat colour under another mode";
    settings->m_AmbientMode = 1;
    const Hash128 trilight = ComputeEnvironmentHash();
    settings->m_AmbientGroundColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_NE(ComputeEnvironmentHash(), trilight) << "the ground colour enters a trilight";
}

TEST(GIHashes, LightHashesFollowWhatBouncesAndRoundPositions)
{
    Light* directional = NewSceneLight(kLightDirectional);
    const Hash128 before = ComputeLightHash(directional->GetLightData());
    // A directional light shines the same from everywhere, so its position must stay out of the
    // hash, or moving it would cause a needless resend.
    MoveLight(directional, Vector3f(10.0f, -4.0f, 3.0f));
    EXPECT_EQ(ComputeLightHash(directional->GetLightData()), before) << "a directional light moved without rotation";
    RotateLight(directional, kQuarterTurn);
    EXPECT_NE(ComputeLightHash(directional->GetLightData()), before);

    Light* point = NewSceneLight(kLightPoint);
    MoveLight(point, Vector3f(0.1f, 0.0f, 0.0f));
    const Hash128 at = ComputeLightHash(point->GetLightData());
    // In the thousandths that RoundForGIHash counts, 0.1 gives 100.5 and 0.1004 gives 100.9, both
    // cut to 100. The 0.102 tried next gives 102.5, cut to 102.
    MoveLight(point, Vector3f(0.1004f, 0.0f, 0.0f));
    EXPECT_EQ(ComputeLightHash(point->GetLightData()), at) << "the rounded position is the same";
    MoveLight(point, Vector3f(0.102f, 0.0f, 0.0f));
    EXPECT_NE(ComputeLightHash(point->GetLightData()), at);
    // A new baseline at the new position, so that the colour is all that changes before the next
    // comparison.
    const Hash128 moved = ComputeLightHash(point->GetLightData());
    point->SetColor(ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_NE(ComputeLightHash(point->GetLightData()), moved) << "the final colour enters";

    DestroySceneLight(directional);
    DestroySceneLight(point);
}

TEST(GIHashes, RoundedValuesTruncateAfterAddingAHalf)
{
    // The value is scaled by 1000, a half is added and the fraction dropped: 0.5 + 0.5 gives 1 and
    // 0.4 + 0.5 gives 0. Below zero this is not symmetric: -100 + 0.5 = -99.5 is cut to -99.
    EXPECT_EQ(RoundForGIHash(0.0005f), 1);
    EXPECT_EQ(RoundForGIHash(0.0004f), 0);
    EXPECT_EQ(RoundForGIHash(-0.1f), -99) << "toward zero";
    const float a[3] = {1.0f, 2.0f, 3.0f};
    const float b[3] = {1.0001f, 2.0f, 3.0f};
    EXPECT_EQ(HashVector3Rounded(a), HashVector3Rounded(b));
    const Hash128 x(1, 2), y(3, 4);
    // Chaining depends on the order of the pair, so callers must feed their hashes in a fixed
    // order to get the same result again.
    EXPECT_NE(ChainHash128Pair(Hash128(), x, y), ChainHash128Pair(Hash128(), y, x));
}

TEST(GIHashes, OnlyEnabledActiveRealtimeLightsOfPositiveIntensityAreCollected)
{
    Light* lit = NewSceneLight(kLightPoint, "Lit");
    Light* dark = NewSceneLight(kLightPoint, "Dark");
    Light* hidden = NewSceneLight(kLightPoint, "Hidden");
    Light* off = NewSceneLight(kLightPoint, "Off");
    // Each of the three lights fails exactly one condition, so a missing check shows up as that
    // one light being found.
    dark->SetIntensity(0.0f);
    hidden->GetGameObject().SetActive(false);
    off->SetEnabled(false);
    dynamic_array<Light*> lights(kMemTempAlloc);
    const size_t added = CollectRealtimeGILights(lights);
    EXPECT_EQ(added, lights.size());
    // The tests below look for particular lights instead of comparing the count, so other lights
    // alive in the process do not disturb them.
    std::vector<Light*> found(lights.begin(), lights.end());
    EXPECT_NE(std::find(found.begin(), found.end(), lit), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), dark), found.end()) << "intensity 0";
    EXPECT_EQ(std::find(found.begin(), found.end(), hidden), found.end()) << "inactive game object";
    EXPECT_EQ(std::find(found.begin(), found.end(), off), found.end()) << "disabled";
    for (Light* l : {lit, dark, hidden, off})
        DestroySceneLight(l);
}

namespace
{
int s_FalloffTablesFreed = 0;
// Makes the end of a table visible: the base class destroys itself through its virtual destructor,
// and this override counts it.
class CountedFalloffTable : public VezozInputLightFalloffTable
{
public:
    // Takes an array by reference, so the compiler accepts exactly kSampleCount samples and no
    // other length.
    explicit CountedFalloffTable(const float (&samples)[kSampleCount]) : VezozInputLightFalloffTable(samples) {}
    ~CountedFalloffTable() override { ++s_FalloffTablesFreed; }
};
} // namespace

TEST(GIHashes, AFalloffTableReleasedBelowOneFreesItsSamplesOnce)
{
    const float samples[16] = {};
    // The counter is shared by the whole file and has to start from zero here.
    s_FalloffTablesFreed = 0;
    // The table is born with no references and is never deleted by hand. Two retains need two
    // releases, and after the second one the pointer must not be used.
    VezozInputLightFalloffTable* table = new CountedFalloffTable(samples);
    EXPECT_EQ(table->GetRefCount(), 0);
    table->Retain();
    table->Retain();
    table->Release();
    EXPECT_EQ(s_FalloffTablesFreed, 0);
    table->Release();
    EXPECT_EQ(s_FalloffTablesFreed, 1);
}

// ---------------------------------------------------------------------------
// Environment capture

TEST(GIEnvironmentCapture, TrilightFacesTakeTheirColoursExactly)
{
    ScopedRenderSettings settings;
    settings->m_AmbientMode = 1;
    settings->m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    settings->m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    settings->m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
    // Six faces of 64 texels with 4 floats each make 1536 values. The -1 is no valid colour, so a
    // texel that was skipped would be noticed.
    std::vector<float> cube(8 * 8 * 24, -1.0f);
    ASSERT_TRUE(ProcessSkybox(8, cube.data()));
    // Face 2 is the sky, face 3 the ground and the four sides are the equator, with no blending
    // between them. Channels of 0 and 1 are the same in gamma and linear space, so exact
    // comparison works.
    const float expected[6][4] = {{0, 1, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 0, 1}};
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 64; ++texel)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(cube[size_t((face * 64 + texel) * 4 + c)], expected[face][c]) << "face " << face << " texel " << texel;
}

TEST(GIEnvironmentCapture, FlatAmbientAndASkyboxModeWithoutASkyFillTheLinearSkyColour)
{
    ScopedRenderSettings settings;
    settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // Mode 0 finds no skybox in the scoped settings, so both modes must end in the same fill.
    for (int32_t mode : {3, 0})
    {
        settings->m_AmbientMode = mode;
        std::vector<float> cube(8 * 8 * 24, -1.0f);
        ASSERT_TRUE(ProcessSkybox(8, cube.data()));
        for (size_t i = 0; i < cube.size(); i += 4)
        {
            // 0.5 in gamma space is about 0.214 in linear space; the tolerance is one step of an
            // 8-bit channel.
            for (int c = 0; c < 3; ++c)
                ASSERT_NEAR(cube[i + size_t(c)], 0.214f, 1.0f / 255.0f) << "mode " << mode;
            ASSERT_EQ(cube[i + 3], 1.0f);
        }
    }
    EXPECT_FALSE(ProcessSkybox(8, nullptr)) << "no buffer";
}

TEST(GIEnvironmentCapture, ReadBackFacesConvertByTheirFormat)
{
    // Six-pass skyboxes draw cube faces 2, 3, 4, 5, 0, 1.
    const int32_t mapped[6] = {2, 3, 4, 5, 0, 1};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(GetSkyboxCubeFaceForCaptureFace(i), mapped[i]);

    // An 8-bit ARGB face in gamma space at intensity 2, into face 1.
    Image argb(2, 2, 5, kMemTempAlloc);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
        {
            uint8_t* texel = argb.GetRowPtr(y) + x * 4;
            texel[0] = 7;   // alpha, never read
            texel[1] = 51;  // 0.2
            texel[2] = 102; // 0.4
            texel[3] = 0;
        }
    std::vector<float> cube(2 * 2 * 24, -1.0f);
    // Intensity 2, face index 1, and the flag true for values that are already in gamma space.
    ConvertEnvironmentFace(cube.data(), 2.0f, argb, 1, true);
    EXPECT_EQ(cube[0], -1.0f) << "face 0 untouched";
    // A 2 x 2 face takes 16 floats, so face 1 starts at 16 and face 5, further down, at 80.
    const float* f1 = cube.data() + 16;
    // The intensity is applied before the conversion: 0.4 becomes about 0.133. Converting 0.2
    // first and doubling it would give only about 0.066.
    EXPECT_FLOAT_EQ(f1[0], GammaToLinearSpace(2.0f * 0.2f));
    EXPECT_FLOAT_EQ(f1[1], GammaToLinearSpace(2.0f * 0.4f));
    EXPECT_EQ(f1[2], 0.0f);
    // The output alpha is a constant 1, whatever the source holds: 7 here, and 0 in the float
    // image below.
    EXPECT_EQ(f1[3], 1.0f);

    // A float face in linear space goes through gamma and back.
    Image floats(2, 2, 20, kMemTempAlloc);
    for (int32_t y = 0; y < 2; ++y)
        for (int32_t x = 0; x < 2; ++x)
        {
            const float rgba[4] = {0.5f, 0.25f, 1.0f, 0.0f};
            std::memcpy(floats.GetRowPtr(y) + x * 16, rgba, 16);
        }
    ConvertEnvironmentFace(cube.data(), 1.0f, floats, 5, false);
    const float* f5 = cube.data() + 5 * 16;
    // The round trip through gamma space costs some precision, hence the tolerance; 1.0 survives
    // it exactly.
    EXPECT_NEAR(f5[0], 0.5f, 1e-5f);
    EXPECT_NEAR(f5[1], 0.25f, 1e-5f);
    EXPECT_EQ(f5[2], 1.0f);
    EXPECT_EQ(f5[3], 1.0f);

    // Other formats are left out.
    Image rgb(2, 2, 3, kMemTempAlloc);
    std::vector<float> untouched(2 * 2 * 24, -1.0f);
    ConvertEnvironmentFace(untouched.data(), 1.0f, rgb, 0, true);
    EXPECT_EQ(untouched[0], -1.0f);
}

// ---------------------------------------------------------------------------
// Environment input

namespace
{
// File-level state because the hook is a plain function with nowhere to keep its own.
// EnvironmentScene resets both variables for each test.
int s_Captures = 0;
bool s_CaptureSucceeds = true;
// Stands in for the real capture, which would need rendering. It counts before it decides, so
// failed attempts are counted as well, and on failure it leaves the output alone.
bool CountingCapture(int32_t resolution, float* output)
{
    ++s_Captures;
    if (!s_CaptureSucceeds)
        return false;
    FillEnvironmentWithColor(ColorRGBAf(0.25f, 0.25f, 0.25f, 1.0f), resolution, output);
    return true;
}

struct EnvironmentScene
{
    // The hooks are installed and the ambient is set before the scene is announced to the manager,
    // so that no update can run the default capture uncounted.
    EnvironmentScene() : scene({})
    {
        s_Captures = 0;
        s_CaptureSucceeds = true;
        // Starts from the defaults and replaces just the clock and the capture, so the other hooks
        // keep working as usual.
        EnlightenRuntimeManager::UpdateHooks hooks = EnlightenRuntimeManager::GetDefaultUpdateHooks();
        hooks.now = &ReadSteppedClock;
        hooks.captureEnvironment = &CountingCapture;
        manager->SetUpdateHooks(hooks);
        settings->m_AmbientMode = 3;
        // Not black, so that there is an environment to capture.
        settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
        manager->UpdateForLoadedScene(1);
    }
    // Commands an update posts.
    int64_t PostedByUpdate()
    {
        const int64_t before = manager.Posted();
        manager->Update();
        return manager.Posted() - before;
    }
    // The order matters: members are destroyed from last to first, so the manager goes while the
    // scene and the render settings it reads are still there.
    GISceneFixture scene;
    ScopedRenderSettings settings;
    ManagerFixture manager;
};
} // namespace

TEST(GIEnvironmentInput, WithoutRealtimeEnvironmentLightingNothingGoesUntilForced)
{
    EnvironmentScene env;
    GISettings& gi = env.scene.settings->GetGISettings();
    gi.m_EnvironmentLightingMode = 1;
    // Together with the lighting mode this turns realtime environment lighting off, which the
    // assertion confirms before the test relies on it.
    gi.m_EnableBakedLightmaps = true;
    ASSERT_FALSE(gi.IsRealtimeEnvironmentLighting());
    const int64_t first = env.PostedByUpdate();
    const int64_t steady = env.PostedByUpdate();
    EXPECT_EQ(first, steady) << "hash zero equals the stored zero";
    EXPECT_EQ(s_Captures, 0);
    // Forcing skips the comparison of hashes. As there is still no environment to light with, a
    // removal is sent, and that needs no capture.
    env.manager->ForceEnvironmentUpdate();
    EXPECT_EQ(env.PostedByUpdate(), steady + 2) << "the environment removed and the systems refreshed";
    EXPECT_EQ(env.manager->GetSentEnvironmentHash(), Hash128());
    EXPECT_EQ(s_Captures, 0);
}

TEST(GIEnvironmentInput, AnUnchangedSkyIsCapturedOnceAndAFailedCaptureWaitsForTheNextChange)
{
    EnvironmentScene env;
    const int64_t first = env.PostedByUpdate();
    EXPECT_EQ(s_Captures, 1);
    // An update with nothing new still posts some commands. This count is the baseline that the
    // later ones are measured against.
    const int64_t steady = env.PostedByUpdate();
    env.PostedByUpdate();
    EXPECT_EQ(s_Captures, 1) << "no capture while the hash stands";
    EXPECT_EQ(first, steady + 2) << "set and refresh";
    ASSERT_NE(env.manager->GetEnvironmentBuffer(), nullptr);
    // The fake capture fills in a gamma-space 0.25, and the buffer holds it converted to linear
    // space.
    EXPECT_FLOAT_EQ(env.manager->GetEnvironmentBuffer()[0], GammaToLinearSpace(0.25f));

    // Set before the sky changes, because the change is what triggers the next capture.
    s_CaptureSucceeds = false;
    env.settings->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(env.PostedByUpdate(), steady + 2) << "removed and refreshed";
    EXPECT_EQ(s_Captures, 2);
    // The hash of the sky that failed is remembered, so the same sky is not captured again on each
    // update.
    env.PostedByUpdate();
    EXPECT_EQ(s_Captures, 2) << "tried again only at the next change";
    s_CaptureSucceeds = true;
    env.settings->m_AmbientSkyColor = ColorRGBAf(0.0f, 0.5f, 0.0f, 1.0f);
    env.PostedByUpdate();
    EXPECT_EQ(s_Captures, 3);
}

TEST(GIEnvironmentInput, GivenDataMustFillTheCubeAndIsKeptUntilTheSceneChanges)
{
    EnvironmentScene env;
    env.PostedByUpdate();
    const int64_t before = env.manager.Posted();
    const float* buffer = env.manager->GetEnvironmentBuffer();
    // Keeps the value and not just the pointer, since the buffer's contents may be overwritten in
    // place.
    const float kept = buffer[0];
    dynamic_array<float> shortData = UniformEnvironment(1.0f, 1.0f, 1.0f);
    // One float too few for the six faces. The length is checked before anything is copied or
    // posted, so a refused call changes nothing.
    shortData.pop_back();
    EXPECT_FALSE(env.manager->SetEnvironmentData(shortData));
    EXPECT_EQ(env.manager.Posted(), before) << "nothing sent";
    EXPECT_EQ(env.manager->GetEnvironmentBuffer()[0], kept) << "nothing copied";

    EXPECT_TRUE(env.manager->SetEnvironmentData(UniformEnvironment(1.0f, 0.0f, 0.0f)));
    // Both commands, the environment and the refresh, go out within the call itself, without
    // waiting for an update.
    EXPECT_EQ(env.manager.Posted(), before + 2);
    const int32_t captures = s_Captures;
    env.PostedByUpdate();
    EXPECT_EQ(s_Captures, captures) << "the given environment stays while the scene's does not change";
    EXPECT_EQ(env.manager->GetEnvironmentBuffer()[0], 1.0f);
    EXPECT_EQ(env.manager->GetEnvironmentResolution(), 8);

    // An empty array is accepted, unlike a short one. It resets the sent hash, so the next update
    // sees a difference from the scene's environment and captures it.
    EXPECT_TRUE(env.manager->SetEnvironmentData(dynamic_array<float>(kMemTempAlloc)));
    EXPECT_EQ(env.manager->GetSentEnvironmentHash(), Hash128());
    env.PostedByUpdate();
    EXPECT_EQ(s_Captures, captures + 1) << "an empty array lets the scene's environment come back";
}

// ---------------------------------------------------------------------------
// Realtime lights

namespace
{
struct LightScene
{
    LightScene() : scene({})
    {
        manager->UpdateForLoadedScene(1);
        // Lets the first update's one-time commands pass, so that the tests measure an idle count
        // that stays the same.
        manager->Update();
    }
    // Counts the commands of a single update, so tests compare it with an idle update instead of
    // relying on absolute numbers.
    int64_t PostedByUpdate()
    {
        const int64_t before = manager.Posted();
        manager->Update();
        return manager.Posted() - before;
    }
    GISceneFixture scene;
    ManagerFixture manager;
};
} // namespace

TEST(GIRealtimeLights, AColourChangeRemovesTheOldIdAndSendsANewOne)
{
    LightScene s;
    const int64_t idle = s.PostedByUpdate();
    Light* light = NewSceneLight(kLightPoint);
    EXPECT_EQ(s.PostedByUpdate(), idle + 1) << "the collected light is sent";
    ASSERT_EQ(s.manager->GetLights().size(), 1u);
    // The key identifies the light's content and not the light: it changes with the colour below,
    // while ownerInstanceID still names the component.
    const Hash128 first = s.manager->GetLights()[0].key;
    EXPECT_EQ(s.manager->GetLights()[0].ownerInstanceID, light->GetInstanceID());
    EXPECT_EQ(s.PostedByUpdate(), idle) << "unchanged: nothing";

    light->SetColor(ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // An entry is not edited in place. The old key disappears and a new one arrives, which makes
    // two commands.
    EXPECT_EQ(s.PostedByUpdate(), idle + 2) << "one removal, one light";
    ASSERT_EQ(s.manager->GetLights().size(), 1u);
    EXPECT_NE(s.manager->GetLights()[0].key, first);

    // The manager is not told. The next update no longer collects this light and removes the entry
    // whose key is missing.
    DestroySceneLight(light);
    EXPECT_EQ(s.PostedByUpdate(), idle + 1) << "removed";
    EXPECT_TRUE(s.manager->GetLights().empty());
}

TEST(GIRealtimeLights, VisibleLightsAddToTheCollectionOnceAndSkipThoseThatDoNotBounce)
{
    LightScene s;
    const int64_t idle = s.PostedByUpdate();
    Light* collected = NewSceneLight(kLightSpot, "Collected");
    Light* baked = NewSceneLight(kLightPoint, "Baked");
    Light* dull = NewSceneLight(kLightPoint, "Dull");
    // Only the culling pass brings the baked one; the dull one does not bounce.
    baked->UnshareData();
    const_cast<LightSharedData&>(baked->GetLightData()).m_BakingOutput.isBaked = true;
    const_cast<LightSharedData&>(baked->GetLightData()).m_BakingOutput.lightmapBakeMode.lightmapBakeType = 1;
    dull->SetIntensity(0.0f);
    const_cast<LightSharedData&>(dull->GetLightData()).m_BounceIntensity = 0.0f;
    Light* visible[] = {collected, baked, dull};
    // The first light arrives twice, here and through the update's own collection. Both give the
    // same key, so it is kept and sent once.
    s.manager->SetVisibleLights(visible, 3);
    EXPECT_EQ(s.manager->GetPendingLights().size(), 2u) << "bounce intensity 0 is ignored";
    EXPECT_EQ(s.PostedByUpdate(), idle + 2) << "the collected light once, the baked one";
    EXPECT_EQ(s.manager->GetLights().size(), 2u);
    for (Light* l : {collected, baked, dull})
        DestroySceneLight(l);
}

TEST(GIRealtimeLights, EntriesDescribeEachTypeAndAreaLightsAreNotSent)
{
    Light* point = NewSceneLight(kLightPoint);
    MoveLight(point, Vector3f(1.0f, 2.0f, 3.0f));
    RealtimeLightEntry before, after;
    EnlightenRuntimeManager::BuildRealtimeLightEntry(1, point->GetLightData(), before);
    // The rotation would turn a direction taken from the transform, so identical bytes show that
    // the transform's is not used for a point light.
    RotateLight(point, kQuarterTurn);
    EnlightenRuntimeManager::BuildRealtimeLightEntry(1, point->GetLightData(), after);
    EXPECT_EQ(std::memcmp(before.direction, after.direction, sizeof(before.direction)), 0) << "a point light's direction is fixed";
    EXPECT_EQ(before.position[0], 1.0f);
    EXPECT_EQ(before.position[2], 3.0f);

    Light* spot = NewSceneLight(kLightSpot);
    spot->SetSpotAngle(90.0f);
    RealtimeLightEntry entry;
    EnlightenRuntimeManager::BuildRealtimeLightEntry(2, spot->GetLightData(), entry);
    // The light takes the full cone in degrees and the entry holds it in radians: 90 degrees
    // becomes pi / 2.
    EXPECT_NEAR(entry.spotAngle, 3.1415927f / 2.0f, 1e-6f);
    // The outer half-angle of 45 degrees has a tangent of 1, and the inner one a tangent of
    // 0.71875, which makes an inner cone of about 71.4 degrees.
    EXPECT_NEAR(entry.innerSpotAngle, 2.0 * std::atan(0.71875), 1e-6);
    // Gamma intensities: colour x intensity x bounce, to linear.
    spot->SetIntensity(2.0f);
    EnlightenRuntimeManager::BuildRealtimeLightEntry(2, spot->GetLightData(), entry);
    // White at intensity 2 is above 1, where the conversion is a plain power of 2.2, about 4.59.
    // The fourth component keeps the intensity of 2 unconverted.
    EXPECT_FLOAT_EQ(entry.colour[0], std::pow(2.0f, 2.2f));
    EXPECT_EQ(entry.colour[3], 2.0f);
    spot->SetIntensity(1.0f);
    EnlightenRuntimeManager::BuildRealtimeLightEntry(2, spot->GetLightData(), entry);
    EXPECT_EQ(entry.colour[0], 1.0f);

    // Built while the point and the spot light exist, so its first update has already sent both
    // and the idle count below includes nothing for them.
    LightScene s;
    const int64_t idle = s.PostedByUpdate();
    // Appending leaves the table unsorted, so MarkChanged has to follow once the key is set and
    // before the table is searched.
    RealtimeLightEntry& area = s.manager->GetPendingLights().AppendUnsorted();
    area.key = Key(4242);
    area.type = kLightRectangle;
    s.manager->GetPendingLights().MarkChanged();
    // Taken before the update that merges the pending lights, so the area light is the single
    // addition to expect.
    const size_t collected = s.manager->GetLights().size();
    s.PostedByUpdate();
    EXPECT_EQ(s.manager->GetLights().size(), collected + 1) << "kept as told";
    // The lights collected above went in the first update; the area light posts nothing.
    EXPECT_EQ(s.PostedByUpdate(), idle);
    DestroySceneLight(point);
    DestroySceneLight(spot);
}

TEST(GIRealtimeLights, TheFalloffTableFadesToZeroAndEndsOnTheKitsDefault)
{
    ManagerFixture manager;
    VezozInputLightFalloffTable* table = manager->GetLightFalloffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(manager->GetLightFalloffTable(), table) << "made once";
    // The getter adds no reference, so a caller that only looks at the table must not release it.
    EXPECT_EQ(table->GetRefCount(), 1) << "the manager's reference";
    const float* samples = table->GetSamples();
    // The samples run from far to near: the first two are forced to zero at the edge of the range,
    // and the last is 1 at the light itself.
    EXPECT_EQ(samples[0], 0.0f);
    EXPECT_EQ(samples[1], 0.0f);
    // Between the ends the curve is 1 / (25 d^2 + 1) with d as a fraction of the range. At 0.6814
    // that is 1 / 12.6, about 0.079, and at 0.0714 about 0.887.
    const float d2 = 0.6813852f * 0.6813852f;
    EXPECT_FLOAT_EQ(samples[2], 1.0f / (25.0f * d2 + 1.0f));
    const float d14 = 0.0714286f * 0.0714286f;
    EXPECT_FLOAT_EQ(samples[14], 1.0f / (25.0f * d14 + 1.0f));
    EXPECT_EQ(samples[15], 1.0f);
    for (int i = 3; i <= 14; ++i)
        EXPECT_GT(samples[i], samples[i - 1]) << "nearer samples are brighter";
}

TEST(GIRealtimeLights, ErasedIdsLeaveTheOthersInTheTable)
{
    RealtimeLightTable table(kMemTempAlloc);
    for (uint64_t k = 1; k <= 6; ++k)
        table.AppendUnsorted().key = Key(k);
    // One call after the loop is enough for the six appended keys, and it has to come before the
    // table is searched or erased from.
    table.MarkChanged();
    // The IDs are neither sorted nor all present: 9 is not in the table and must be ignored, while
    // 5 and 6 are neighbours at its end. Three of the six entries remain.
    const Hash128 ids[] = {Key(2), Key(9), Key(5), Key(6)};
    EnlightenRuntimeManager::EraseLights(table, ids, 4);
    ASSERT_EQ(table.size(), 3u);
    // Finding each survivor by key shows that the table is still in searchable order after the
    // erasure, not just of the right size.
    for (uint64_t k : {1u, 3u, 4u})
        EXPECT_NE(table.Find(Key(k)), table.end()) << k;
    EXPECT_EQ(table.Find(Key(2)), table.end());
}
