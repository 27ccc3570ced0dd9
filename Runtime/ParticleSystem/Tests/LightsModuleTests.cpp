/*
 * Exercises the particle lights module from selecting particles to handing records to a camera.
 * Most tests skip emission: a helper fills the particle storage by hand and sets the light bits,
 * Place runs PrepareLights and then UpdateLights to turn lit particles into active records copied
 * from a template light, and TestCamera::Offer gathers those records through AddVisibleLights.
 * Records are reference counted and shared between the module and the camera's list, so how long a
 * list lives decides what the next Place can reuse. The last two tests leave the helpers aside and
 * go through Play, the frame updates, the light culling callback and a real camera's cull.
 */
#include "Runtime/ParticleSystem/Modules/LightsModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/EmitParams.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/ParticleSystem/Tests/ParticleSystemTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/serialize/SerializeUtility.h"

// This file's own names: its test program compiles as one unit.
namespace LightsModuleTestsFile
{

using S = ParticleStorage;

// The selection generator as the module steps it, from SeedRandom's words.
struct Selection
{
    // Each word follows from the one before by w * 1812433253 + 1, in wrapping 32-bit arithmetic.
    // The line for w[2] is that step applied twice to s: 1812433253 squared wraps to 88293849, and
    // the added parts come to 1812433253 + 1. It therefore gives the same as w[1] * 1812433253 +
    // 1.
    explicit Selection(std::uint32_t s)
    {
        w[0] = s;
        w[1] = s * 1812433253u + 1u;
        w[2] = s * 88293849u + 1812433254u;
        w[3] = w[2] * 1812433253u + 1u;
    }
    // One xorshift step: the words move down by one and the new one is mixed from the oldest and
    // the newest. The low 23 bits are scaled by 1 / (2^23 - 1) and not by 2^-23, so the largest
    // value, 0x7FFFFF, gives exactly 1. Draws therefore cover 0 to 1 with both ends included,
    // which is why the comparison with the ratio has to be "at or below" for a ratio of 1 to light
    // everything.
    float Next()
    {
        const std::uint32_t t = w[0] ^ (w[0] << 11);
        w[0] = w[1];
        w[1] = w[2];
        w[2] = w[3];
        w[3] = w[3] ^ (w[3] >> 19) ^ t ^ (t >> 8);
        return float(w[3] & 0x7FFFFFu) * 1.1920930376163597e-07f;
    }
    std::uint32_t w[4];
};

// Both overloads copy the four state words into a vector, so that one EXPECT_EQ compares the whole
// state and prints it when it differs. Equal words mean equal seeds and an equal number of steps
// taken.
std::vector<std::uint32_t> Words(const Selection& selection)
{
    return std::vector<std::uint32_t>(selection.w, selection.w + 4);
}

std::vector<std::uint32_t> Words(const LightsModule& module)
{
    return std::vector<std::uint32_t>(module.GetSelectionRandom(), module.GetSelectionRandom() + 4);
}

// One emission of n new particles after first, with the spare slots of the
// last group of four.
void Emit(ParticleStorage& storage, LightsModule& module, size_t first, size_t n)
{
    storage.Reserve(64);
    // The size is rounded up to a multiple of four: 3 new particles after 0 give 4 slots, and 3
    // more after 3 give 8. The module is still told the true first and n, so the tests can see
    // what it does with the slots beyond them.
    storage.SetSize((first + n + 3) & ~size_t(3));
    module.SelectParticles(storage, first, n);
}

// Copies the light bits of the particles in [first, end), so that a whole pattern can be compared
// at once.
std::vector<bool> Bits(const ParticleStorage& storage, size_t first, size_t end)
{
    std::vector<bool> bits;
    for (size_t i = first; i < end; ++i)
        bits.push_back(storage.lightBits.Test(i));
    return bits;
}

TEST(LightsModule, TheSelectionGeneratorStartsFromItsSeeds)
{
    LightsModule module;
    // A module that was never seeded holds the words of seed 0: 0, then 0 + 1, then 1812433254,
    // which is 0x6C078966, and the word that follows from it.
    EXPECT_EQ(Words(module), (std::vector<std::uint32_t>{0u, 1u, 0x6C078966u, 0x714ACB3Fu}));
    module.SeedRandom(1234u);
    EXPECT_EQ(Words(module), Words(Selection(1234u)));
    // The reset keeps the generator.
    module.Reset();
    EXPECT_EQ(Words(module), Words(Selection(1234u)));
}

TEST(LightsModule, SelectionByRatio)
{
    // Random: each particle up to the count draws once and is lit at or
    // below the ratio; a ratio of 0 draws nothing.
    for (const float ratio : {0.0f, 0.3f, 1.0f})
    {
        LightsModule module;
        module.ratio = ratio;
        module.SeedRandom(77u);
        ParticleStorage storage(kMemParticles);
        Emit(storage, module, 0, 10);
        Selection reference(77u);
        // The loop runs to the count of 12 and not to the 10 new particles, because the spare
        // slots draw as well. The reference must take exactly as many steps as the module for the
        // words to agree afterwards. At a ratio of 0 the && stops before Next(), so the reference
        // is not stepped either.
        for (size_t i = 0; i < storage.GetCount(); ++i)
            EXPECT_EQ(ratio != 0.0f && reference.Next() <= ratio, storage.lightBits.Test(i)) << ratio << " " << i;
        if (ratio == 0.0f)
            EXPECT_EQ(Words(module), Words(Selection(77u))) << "no step";
        else
            EXPECT_EQ(Words(module), Words(reference));
    }

    // Even: every second new particle across emissions; the spare slots
    // after the new ones stay unlit.
    LightsModule even;
    even.randomDistribution = false;
    even.ratio = 0.5f;
    ParticleStorage storage(kMemParticles);
    Emit(storage, even, 0, 3);
    // With half a light per particle the running sum goes 0.5, 1, 0.5: only the second particle
    // completes a whole one. The fourth slot is a spare and adds nothing, or the next emission
    // would start from the wrong fraction.
    EXPECT_EQ(Bits(storage, 0, 4), (std::vector<bool>{false, true, false, false}));
    Emit(storage, even, 3, 3);
    // The 0.5 left by the first emission makes its next particle complete a light at once, then
    // the sum goes 0.5 and 1 again. That gives lit, unlit, lit and leaves exactly 0.
    EXPECT_EQ(Bits(storage, 3, 6), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(0.0f, even.GetEvenAccumulator());
    even.ratio = 0.25f;
    Emit(storage, even, 6, 2);
    // Two particles at a quarter each, from an accumulator at 0: no light is completed, and 0.5
    // waits for the next emission.
    EXPECT_EQ(0.5f, even.GetEvenAccumulator()) << "the fraction carries over";
    // Seeding also clears the fraction. Without that, a reseeded system would light other
    // particles depending on what it had emitted before.
    even.SeedRandom(5u);
    EXPECT_EQ(0.0f, even.GetEvenAccumulator());
}

TEST(LightsModule, StoredRatioAndMaxLightsReadIntoTheirRanges)
{
    // Values outside the range are brought to its nearest end: a ratio of 1.5 reads as 1 and -0.5
    // as 0, and a limit of -4 reads as 0. Values inside pass unchanged, and a limit of 0 is itself
    // valid.
    const struct { float ratio; std::int32_t maxLights; float ratioRead; std::int32_t maxRead; } cases[] = {
        {1.5f, -4, 1.0f, 0},
        {-0.5f, 7, 0.0f, 7},
        {0.25f, 0, 0.25f, 0},
    };
    for (const auto& c : cases)
    {
        LightsModule written;
        written.ratio = c.ratio;
        written.maxLights = c.maxLights;
        // Only the id makes the round trip and is compared, so no light with this id has to exist.
        written.light = PPtr<Light>(InstanceID(42));
        // Set away from its default of true, so that finding false afterwards shows the field was
        // really read.
        written.sizeAffectsRange = false;
        dynamic_array<uint8_t> data(kMemTempAlloc);
        WriteObjectToVector(written, data);
        LightsModule read;
        ASSERT_TRUE(ReadObjectFromVector(read, data));
        EXPECT_EQ(c.ratioRead, read.ratio) << c.ratio;
        EXPECT_EQ(c.maxRead, read.maxLights) << c.maxLights;
        EXPECT_EQ(InstanceID(42), read.light.GetInstanceID());
        EXPECT_FALSE(read.sizeAffectsRange);
    }
}

// A camera at the origin looking down -z, as the culling output a camera's
// cull fills for the lights.
struct TestCamera
{
    explicit TestCamera(std::uint32_t mask = 0xFFFFFFFFu, float x = 0.0f)
    {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        Matrix4x4f view;
        // The view matrix takes the world to the camera and so moves by -x, while the snapshot
        // further down holds the camera's own place, x. The two must describe the same camera.
        view.SetTranslate(Vector3f(-x, 0.0f, 0.0f));
        results.parameters.cullingWorldToClip = projection * view;
        // The planes are derived from the matrix, so the matrix has to be complete before this
        // call.
        ExtractProjectionPlanes(results.parameters.cullingWorldToClip, results.parameters.cullingPlanes);
        results.parameters.cullingMask = mask;
        results.snapshot.position = Vector3f(x, 0.0f, 0.0f);
        results.snapshot.viewDirection = Vector3f(0.0f, 0.0f, -1.0f);
        results.snapshot.nearPlane = 0.3f;
        results.snapshot.farPlane = 100.0f;
    }
    // What the module offers of one light type; the entries' owner ids.
    std::vector<InstanceID> Offer(LightsModule& module, std::int32_t type = kLightPoint)
    {
        VisibleLightList block;
        std::int32_t count = 0;
        module.AddVisibleLights(results, block, count, type);
        EXPECT_EQ(size_t(count), block.entries.size());
        std::vector<InstanceID> ids;
        for (const VisibleLightEntry& e : block.entries)
            ids.push_back(e.lightData->m_OwnerID);
        return ids;
    }
    SceneCullResults results;
};

class LightsModuleTest : public ParticleSystemTest
{
protected:
    // Makes a template light on an object of its own. Its colour differs in every channel, so a
    // record that kept the template's colour can be told from one that took a particle's white.
    Light& MakeLight(std::int32_t type = kLightPoint, float range = 2.0f, float intensity = 1.5f)
    {
        GameObject* go = MakeObject("Template");
        Light* light = static_cast<Light*>(AddComponent(*go, Light::GetTypeStatic(), nullptr, nullptr));
        // An EXPECT and not an ASSERT, because the ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_NE(nullptr, light);
        light->SetType(type);
        light->SetRange(range);
        light->SetIntensity(intensity);
        light->SetColor(ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f));
        return *light;
    }
    // A system whose n particles all carry a light, in a row 10 in front of
    // the test cameras, at rest, half-way through a lifetime of 1 s, white
    // and of size 1.
    ParticleSystem& LitSystem(Light& light, size_t n)
    {
        ParticleSystem& system = MakeSystem();
        LightsModule& lights = system.GetModules().lights;
        lights.enabled = true;
        lights.ratio = 1.0f;
        lights.light = PPtr<Light>(&light);
        // Raised far above the particle counts used here, because this setting also limits the
        // records of a system. Tests of that limit lower it again.
        system.GetModules().initial.maxNumParticles = 100000;
        ParticleStorage& s = system.GetParticles();
        // Capacity is rounded up to a multiple of 32, for example 4 particles to 32 and 100 to
        // 128, while the size stays n.
        s.Reserve((n + 31) & ~size_t(31));
        s.SetSize(n);
        for (size_t i = 0; i < n; ++i)
        {
            s.Get(S::kPositionX)[i] = 0.01f * float(i);
            s.Get(S::kPositionY)[i] = 0.0f;
            s.Get(S::kPositionZ)[i] = -10.0f;
            for (S::FloatChannel c : {S::kVelocityX, S::kVelocityY, S::kVelocityZ, S::kAnimatedVelocityX, S::kAnimatedVelocityY,
                                      S::kAnimatedVelocityZ, S::kRotationZ})
                s.Get(c)[i] = 0.0f;
            s.Get(S::kStartSizeX)[i] = 1.0f;
            // Ages are stored in percent, so 50 is half the life. The channel after it holds the
            // inverse lifetime, where 1 means one second.
            s.Get(S::kAgePercent)[i] = 50.0f;
            s.Get(S::kInvStartLifetime)[i] = 1.0f;
            s.Get(S::kRandomSeed)[i] = std::uint32_t(i * 7919u + 3u);
            s.Get(S::kColor)[i] = 0xFFFFFFFFu;
        }
        // The storage is asked for its light bits before any is set. Setting them by hand stands
        // in for SelectParticles, so the outcome depends on no draw.
        s.EnsureLightBits();
        for (size_t i = 0; i < n; ++i)
            s.lightBits.Set(i, true);
        return system;
    }
    // One update step of the module over all particles. The preparation comes first and the
    // placing follows with the range [0, count). Each call builds the list of active records anew,
    // so references into an earlier list's records must not be relied on after it.
    void Place(ParticleSystem& system)
    {
        system.GetModules().lights.PrepareLights(system);
        system.GetModules().lights.UpdateLights(ContextOf(system), system.GetParticles(), 0, system.GetParticles().GetCount());
    }
    // The owner ids of the first n active records in the order they were placed, or of all of them
    // when there are fewer than n.
    std::vector<InstanceID> ActiveIds(const ParticleSystem& system, size_t n)
    {
        std::vector<InstanceID> ids;
        const auto& active = system.GetModules().lights.GetActiveRecords();
        for (size_t i = 0; i < n && i < active.size(); ++i)
            ids.push_back(active[i]->m_OwnerID);
        return ids;
    }
};

TEST_F(LightsModuleTest, EachLitParticleGetsACopyOfTheTemplateAtItsPlace)
{
    Light& light = MakeLight(kLightPoint, 2.0f, 1.5f);
    ParticleSystem& system = LitSystem(light, 4);
    ParticleStorage& s = system.GetParticles();
    // An unlit particle leaves no gap: the active records are those of particles 0, 2 and 3,
    // packed together in particle order. That is what particleOf maps below.
    s.lightBits.Set(1, false);
    // Half transparent red: the light takes the colour, and the alpha dims it.
    s.Get(S::kColor)[2] = ColorRGBA32(255, 0, 0, 51).GetUInt32();
    Place(system);
    const LightsModule& lights = system.GetModules().lights;
    EXPECT_EQ(light.GetInstanceID(), lights.GetTemplateID());
    const auto& active = lights.GetActiveRecords();
    ASSERT_EQ(3u, active.size());
    const size_t particleOf[3] = {0, 2, 3};
    for (size_t k = 0; k < 3; ++k)
    {
        const LightSharedData& r = *active[k];
        EXPECT_EQ(kMemParticles.identifier, r.GetMemLabel().identifier);
        EXPECT_LT(r.m_OwnerID, 0) << "a runtime instance id";
        EXPECT_NE(light.GetInstanceID(), r.m_OwnerID);
        // The place is compared with the particle's own coordinates, for example x = 0.02 for
        // record 1, which belongs to particle 2.
        const Vector3f p = r.m_LocalToWorld.GetPosition();
        EXPECT_FLOAT_EQ(0.01f * float(particleOf[k]), p.x);
        EXPECT_FLOAT_EQ(-10.0f, p.z);
        EXPECT_FLOAT_EQ(2.0f, r.m_Range) << "size 1, range factor 1";
        EXPECT_EQ(kLightPoint, r.m_Type);
    }
    // Plain white and not the template's (0.25, 0.5, 1): the particle's colour replaces the
    // template's and does not tint it.
    EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), active[0]->m_Color);
    EXPECT_FLOAT_EQ(1.5f, active[0]->m_Intensity);
    // The alpha byte 51 is 51 / 255 = 0.2. It stays in the record's colour and also scales the
    // intensity, from 1.5 to 0.3.
    EXPECT_EQ(ColorRGBAf(1.0f, 0.0f, 0.0f, 0.2f), active[1]->m_Color);
    EXPECT_FLOAT_EQ(1.5f * 0.2f, active[1]->m_Intensity);

    // Without the particle's colour or alpha the template's stand.
    system.GetModules().lights.useParticleColor = false;
    system.GetModules().lights.alphaAffectsIntensity = false;
    Place(system);
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 1.0f, 1.0f), lights.GetActiveRecords()[1]->m_Color);
    EXPECT_FLOAT_EQ(1.5f, lights.GetActiveRecords()[1]->m_Intensity);
    EXPECT_EQ(3u, lights.GetRecordCount()) << "the records no camera holds are used again";
}

TEST_F(LightsModuleTest, EachCameraGetsTheRecordsPlacedFirstUpToMaxLights)
{
    Light& light = MakeLight();
    ParticleSystem& system = LitSystem(light, 100);
    // Two particles of no size: their records have no range and are
    // skipped, still using up places.
    system.GetParticles().Get(S::kStartSizeX)[3] = 0.0f;
    system.GetParticles().Get(S::kStartSizeX)[5] = 0.0f;
    LightsModule& lights = system.GetModules().lights;
    Place(system);
    ASSERT_EQ(100u, lights.GetActiveRecords().size());
    // The limit is left at its default, which admits the first 20 places. The two records without
    // range count among these 20, so 18 are expected and not 20 from further down the row.
    std::vector<InstanceID> expected = ActiveIds(system, 20);
    // The higher index goes first. Erasing index 3 before it would move the entry at 5 down to 4.
    expected.erase(expected.begin() + 5);
    expected.erase(expected.begin() + 3);
    // The cameras stand at x = -0.5 and x = 0.5. For the right one the nearest particle is number
    // 50, yet both get the start of the row: order of placing decides, not distance.
    TestCamera left(0xFFFFFFFFu, -0.5f), right(0xFFFFFFFFu, 0.5f);
    EXPECT_EQ(expected, left.Offer(lights));
    EXPECT_EQ(expected, right.Offer(lights));
    EXPECT_TRUE(left.Offer(lights, kLightSpot).empty()) << "another light type";

    // The limit applies when a camera asks and not when records are placed, so a change takes
    // effect without another Place.
    lights.maxLights = 0;
    EXPECT_TRUE(left.Offer(lights).empty());
    EXPECT_EQ(100u, lights.GetActiveRecords().size()) << "placed all the same";
}

TEST_F(LightsModuleTest, TemplatesThatCannotLightTheCameraOfferNothing)
{
    // The mask rows are decided by a bitwise and. 1 << 3 and 1 << 4 share no bit and nothing is
    // offered, while (1 << 3) | 1 and 1 << 3 share bit 3 and all three are.
    const struct { const char* what; std::int32_t type; float intensity; std::uint32_t cameraMask; std::uint32_t lightMask; size_t offered; } cases[] = {
        {"point", kLightPoint, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 3},
        {"area", kLightRectangle, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"disc", kLightDisc, 1.0f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"dim", kLightPoint, 0.0005f, 0xFFFFFFFFu, 0xFFFFFFFFu, 0},
        {"masked", kLightPoint, 1.0f, 1u << 3, 1u << 4, 0},
        {"mask shared", kLightPoint, 1.0f, (1u << 3) | 1u, 1u << 3, 3},
    };
    for (const auto& c : cases)
    {
        Light& light = MakeLight(c.type, 2.0f, c.intensity);
        // The mask is written straight into the template's data, and before Place, since that is
        // when the records take over the template's settings.
        LightSharedData& data = const_cast<LightSharedData&>(light.GetLightData());
        data.m_CullingMask.m_Bits = c.lightMask;
        ParticleSystem& system = LitSystem(light, 3);
        Place(system);
        // All three records exist in every case. What keeps them from the camera is decided at the
        // offer, not at the placing.
        EXPECT_EQ(3u, system.GetModules().lights.GetActiveRecords().size()) << c.what << ": placed";
        TestCamera camera(c.cameraMask);
        // The camera asks for the template's own type, so the zero for area and disc lights does
        // not come from asking for another type.
        EXPECT_EQ(c.offered, camera.Offer(system.GetModules().lights, c.type).size()) << c.what;
    }

    // A record made dark by its particle's alpha is never offered.
    Light& light = MakeLight();
    ParticleSystem& system = LitSystem(light, 3);
    // White with an alpha of 0. The alpha scales the intensity, here from 1.5 to 0, and the other
    // two records are still offered.
    system.GetParticles().Get(S::kColor)[1] = 0x00FFFFFFu;
    Place(system);
    EXPECT_EQ(2u, TestCamera().Offer(system.GetModules().lights).size());
}

TEST_F(LightsModuleTest, ADirectedLightFollowsTheParticlesMotion)
{
    // The system is turned a quarter about y: a particle at rest points
    // along the simulation space's +x, which is world -z.
    Light& light = MakeLight(kLightSpot, 3.0f, 1.0f);
    ParticleSystem& system = LitSystem(light, 2);
    Transform* t = system.GetGameObjectPtr()->QueryTransform();
    // A quaternion with y and w both at the root of a half is a turn of 90 degrees about y. It
    // takes +x to -z and +z to +x.
    t->SetRotation(Quaternionf(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f)));
    // Place does not go through the system's update, so the new rotation has to be brought into
    // the system's matrices by this call first.
    system.UpdateTransformData();
    system.GetParticles().Get(S::kVelocityY)[1] = 4.0f;
    // Together the two channels give (0, 4, 0.001), about 0.00025 off straight up and well within
    // the tolerance used below.
    system.GetParticles().Get(S::kAnimatedVelocityZ)[1] = 0.001f;
    Place(system);
    const auto& active = system.GetModules().lights.GetActiveRecords();
    ASSERT_EQ(2u, active.size());
    // Column 2 of the matrix is the light's forward axis in world space, so Get(row, 2) reads its
    // x, y and z.
    const Matrix4x4f& rest = active[0]->m_LocalToWorld;
    EXPECT_NEAR(0.0f, rest.Get(0, 2), 1e-5f);
    EXPECT_NEAR(0.0f, rest.Get(1, 2), 1e-5f);
    EXPECT_NEAR(-1.0f, rest.Get(2, 2), 1e-5f) << "forward is simulation +x in world space";
    // Moving up: forward along y, the look rotation built with the other up.
    const Matrix4x4f& moving = active[1]->m_LocalToWorld;
    EXPECT_NEAR(1.0f, moving.Get(1, 2), 1e-3f);
    // The inverse goes with it.
    const Matrix4x4f product = active[1]->m_WorldToLocal * moving;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(i == j ? 1.0f : 0.0f, product.Get(i, j), 1e-4f);
    // The world position is the particle's through the system's matrix.
    const Vector3f p = rest.GetPosition();
    // The particle lies at (0, 0, -10) in the system's space. The quarter turn takes its z to
    // world x, which gives (-10, 0, 0).
    EXPECT_NEAR(-10.0f, p.x, 1e-4f);
    EXPECT_NEAR(0.0f, p.z, 1e-4f);
}

TEST_F(LightsModuleTest, RangeAndIntensityFollowAgeSizeAndScale)
{
    Light& light = MakeLight(kLightPoint, 2.0f, 1.0f);
    ParticleSystem& system = LitSystem(light, 3);
    ParticleStorage& s = system.GetParticles();
    // A ramp 1 -> 3 over the age; particle 1 has no lifetime (age 0) and
    // particle 2 is new.
    MinMaxCurve& range = system.GetModules().lights.rangeCurve;
    // The curve's own keys are removed first, so only the two added ones shape it. The polynomial
    // form is refreshed last, because it is derived from the keys.
    range.GetMaxCurve().RemoveKeys(0, range.GetMaxCurve().GetKeyCount());
    range.GetMaxCurve().AddKey(Keyframe(0.0f, 1.0f));
    range.GetMaxCurve().AddKey(Keyframe(1.0f, 3.0f));
    range.SetMode(MinMaxCurveMode::Curve);
    range.RefreshPolynomial();
    system.GetModules().lights.intensityCurve.Reset(MinMaxCurveMode::Constant, 4.0f);
    // An infinite inverse lifetime is what a lifetime of 0 gives. The age then counts as 0
    // although the channel still says 50, so this particle reads the start of the ramp.
    s.Get(S::kInvStartLifetime)[1] = std::numeric_limits<float>::infinity();
    s.Get(S::kAgePercent)[2] = 0.0f;
    s.Get(S::kStartSizeX)[0] = 3.0f;
    Place(system);
    const auto& active = system.GetModules().lights.GetActiveRecords();
    ASSERT_EQ(3u, active.size());
    // The range is the product of the curve at the particle's age, its size and the template's
    // range. The curve's value is taken from the curve itself, so the test does not depend on the
    // slopes the keys get.
    EXPECT_NEAR(range.Evaluate(0.5f, 0.0f) * 3.0f * 2.0f, active[0]->m_Range, 1e-4f);
    EXPECT_GT(active[0]->m_Range, 1.5f * 3.0f * 2.0f) << "the ramp is above 1.5 half-way";
    EXPECT_FLOAT_EQ(1.0f * 2.0f, active[1]->m_Range) << "no lifetime: age 0";
    EXPECT_FLOAT_EQ(1.0f * 2.0f, active[2]->m_Range);
    EXPECT_FLOAT_EQ(4.0f, active[1]->m_Intensity);

    // Scaled by 8 (a cube root of 2), size no longer counting.
    system.GetGameObjectPtr()->QueryTransform()->SetLocalScale(Vector3f(2.0f, 8.0f, 0.5f));
    system.UpdateTransformData();
    system.GetModules().lights.sizeAffectsRange = false;
    range.Reset(MinMaxCurveMode::Constant, 1.0f);
    Place(system);
    EXPECT_FLOAT_EQ(std::cbrt(8.0f) * 2.0f, system.GetModules().lights.GetActiveRecords()[0]->m_Range);

    // 3D sizes: the area of billboards.
    s.Enable3DSize();
    // The x size is still 3, so the size counts as the root of 3 * 4, about 3.46. With the scale
    // of 2 and the template's range of 2 the result is about 13.86.
    s.Get(S::kStartSizeY)[0] = 4.0f;
    system.GetModules().lights.sizeAffectsRange = true;
    Place(system);
    EXPECT_FLOAT_EQ(std::cbrt(8.0f) * std::sqrt(3.0f * 4.0f) * 2.0f, system.GetModules().lights.GetActiveRecords()[0]->m_Range);
}

TEST_F(LightsModuleTest, TheTemplateDecidesWhatTheRecordsAre)
{
    Light& first = MakeLight(kLightPoint, 2.0f, 1.0f);
    ParticleSystem& system = LitSystem(first, 5);
    LightsModule& lights = system.GetModules().lights;
    Place(system);
    ASSERT_EQ(5u, lights.GetRecordCount());
    // Kept to show later that a new template gives records with new ids.
    const std::vector<InstanceID> placed = ActiveIds(system, 5);

    // A template that does not resolve: nothing placed or offered, and the
    // records stay.
    lights.light = PPtr<Light>();
    Place(system);
    EXPECT_EQ(nullptr, lights.GetTemplate());
    EXPECT_TRUE(lights.GetActiveRecords().empty());
    EXPECT_EQ(5u, lights.GetRecordCount());
    EXPECT_TRUE(TestCamera().Offer(lights).empty());
    EXPECT_EQ(1.0f, lights.GetBoundsSizeFactor()) << "no template";

    // The same template again reuses them.
    lights.light = PPtr<Light>(&first);
    Place(system);
    EXPECT_EQ(5u, lights.GetRecordCount());

    // The bounds' size margin grows with the template's reach.
    EXPECT_EQ(2.0f, lights.GetBoundsSizeFactor());
    lights.rangeCurve.Reset(MinMaxCurveMode::Constant, 3.0f);
    EXPECT_EQ(6.0f, lights.GetBoundsSizeFactor());
    lights.rangeCurve.Reset(MinMaxCurveMode::Constant, 0.1f);
    EXPECT_EQ(1.0f, lights.GetBoundsSizeFactor());
    lights.rangeCurve.Reset(MinMaxCurveMode::Constant, 1.0f);
    // ...and so do the system's bounds (start size 1: 0.71 without lights).
    system.GetState().scriptModified = true;
    system.UpdateBounds();
    // All particles lie at the same z, so the extent along z is nothing but the margin on both
    // sides: 2 * 0.71 = 1.42 without lights, and twice that, 2.84, with the factor of 2.
    const float lit = system.GetState().boundsMax.z - system.GetState().boundsMin.z;
    lights.enabled = false;
    system.UpdateBounds();
    const float unlit = system.GetState().boundsMax.z - system.GetState().boundsMin.z;
    lights.enabled = true;
    EXPECT_NEAR(2.0f * 0.71f * 2.0f, lit, 1e-4f);
    EXPECT_NEAR(2.0f * 0.71f, unlit, 1e-4f);

    // Another template drops them all at the next update.
    Light& second = MakeLight(kLightSpot, 6.0f, 1.0f);
    lights.light = PPtr<Light>(&second);
    // Five records of the old template go and five of the new one come, so the count for the
    // process must be the same afterwards. A higher one would mean the old records had been kept.
    const size_t before = LightsModule::GetProcessRecordCount();
    Place(system);
    EXPECT_EQ(second.GetInstanceID(), lights.GetTemplateID());
    ASSERT_EQ(5u, lights.GetActiveRecords().size());
    EXPECT_EQ(kLightSpot, lights.GetActiveRecords()[0]->m_Type);
    EXPECT_FLOAT_EQ(6.0f, lights.GetActiveRecords()[0]->m_Range);
    for (InstanceID id : ActiveIds(system, 5))
        EXPECT_EQ(placed.end(), std::find(placed.begin(), placed.end(), id));
    EXPECT_EQ(before, LightsModule::GetProcessRecordCount());

    // A change of the template's settings reaches the records next step.
    second.SetSpotAngle(50.0f);
    Place(system);
    EXPECT_FLOAT_EQ(50.0f, lights.GetActiveRecords()[0]->m_SpotAngle);
}

TEST_F(LightsModuleTest, RecordsACameraHoldsAreNotReused)
{
    Light& light = MakeLight();
    ParticleSystem& system = LitSystem(light, 4);
    LightsModule& lights = system.GetModules().lights;
    Place(system);
    TestCamera camera;
    {
        // The inner block bounds the life of this list. While it exists it shares ownership of
        // each record, so the count is 2: one for the module and one for the list.
        VisibleLightList held;
        std::int32_t count = 0;
        lights.AddVisibleLights(camera.results, held, count, kLightPoint);
        ASSERT_EQ(4, count);
        EXPECT_EQ(2, lights.GetActiveRecords()[0]->GetRefCount());
        // The four held records may still be read by the camera, so they must not be overwritten.
        // They are set aside as retired and four new ones are made, which brings the total to 8.
        Place(system);
        EXPECT_EQ(4u, lights.GetRetiredCount()) << "held by the camera's list";
        EXPECT_EQ(8u, lights.GetRecordCount());
    }
    // Released by the camera: back to the pool and used again, nothing new.
    Place(system);
    EXPECT_EQ(8u, lights.GetRecordCount());
    EXPECT_EQ(0u, lights.GetRetiredCount());
    // Of the 8 records 4 are active and 4 wait in the pool. From here on the steps can draw on
    // these two sets, so the total stays at 8 however many follow.
    EXPECT_EQ(4u, lights.GetPoolCount());
    for (int k = 0; k < 5; ++k)
        Place(system);
    EXPECT_EQ(8u, lights.GetRecordCount());
}

TEST_F(LightsModuleTest, RecordsAreLimitedPerSystemAndPerProcess)
{
    Light& light = MakeLight();
    ParticleSystem& system = LitSystem(light, 30);
    // The limit on particles also limits the records, so 10 of the 30 lit particles get one.
    system.GetModules().initial.maxNumParticles = 10;
    Place(system);
    EXPECT_EQ(10u, system.GetModules().lights.GetActiveRecords().size());
    {
        // A camera holding them all: the next step finds no record free and
        // makes no more.
        VisibleLightList held;
        std::int32_t count = 0;
        TestCamera camera;
        system.GetModules().lights.AddVisibleLights(camera.results, held, count, kLightPoint);
        Place(system);
        // All 10 records are held and the limit leaves no room for more, so the particles go
        // without lights for this step.
        EXPECT_EQ(0u, system.GetModules().lights.GetActiveRecords().size());
        EXPECT_EQ(10u, system.GetModules().lights.GetRecordCount());
    }

    // The limit for the process counts the records of all systems together, so those of the first
    // system reduce what the second can get.
    const size_t others = LightsModule::GetProcessRecordCount();
    // Fifty particles more than the process may have records for, with the limit per system far
    // out of the way, so that only the process limit can stop it.
    ParticleSystem& many = LitSystem(light, LightsModule::kMaxRecordsPerProcess + 50);
    Place(many);
    EXPECT_EQ(LightsModule::kMaxRecordsPerProcess - others, many.GetModules().lights.GetActiveRecords().size());
    EXPECT_EQ(LightsModule::kMaxRecordsPerProcess, LightsModule::GetProcessRecordCount());
    GameObject* manyObject = many.GetGameObjectPtr();
    // The object is taken out of the fixture's list before it is destroyed, so the list keeps no
    // pointer to it.
    roots.erase(std::find(roots.begin(), roots.end(), manyObject));
    DestroyObjectHighLevel(manyObject, true);
    EXPECT_EQ(others, LightsModule::GetProcessRecordCount()) << "the destroyed system let go of its records";
}

// Playing, the update selects and places, and a camera's light gathering
// reaches the module through the callback for the visible particle
// renderers.
TEST_F(LightsModuleTest, APlayingSystemLightsItsParticlesForTheCameras)
{
    Light& light = MakeLight(kLightPoint, 1.0f, 1.0f);
    ParticleSystem& system = MakeSystem();
    // The callback finds systems through their visible renderers, so the system must have one.
    if (system.FindRenderer() == nullptr)
        AddComponent(*system.GetGameObjectPtr(), ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr);
    system.GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, -10.0f));
    ParticleSystemModules& m = system.GetModules();
    // At 100 a second a frame of 0.05 s emits about 5 particles, and with no speed they stay in
    // front of the camera.
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
    m.lights.enabled = true;
    m.lights.ratio = 1.0f;
    m.lights.maxLights = 3;
    m.lights.light = PPtr<Light>(&light);
    // With the automatic seed off, the generator must start from 99, and the state can be compared
    // directly after Play, before any emission has drawn from it.
    system.GetSettings().autoRandomSeed = false;
    system.GetSettings().randomSeed = 99;
    system.Play();
    EXPECT_EQ(Words(m.lights), Words(Selection(99u))) << "reseeded on play";
    Frames(3, 0.05f);
    // The particles of a step's emission get their records in the next step.
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    Frame(0.05f);
    const size_t n = system.GetParticleCount();
    ASSERT_GT(n, 3u);
    EXPECT_EQ(n, m.lights.GetActiveRecords().size());
    EXPECT_TRUE(IsParticleLightsCallbackRegistered());

    TestCamera camera;
    // No cull runs here, so the renderer is put into the list of visible ones by hand.
    camera.results.visibleByType[kRendererParticleSystem].push_back(system.FindRenderer());
    VisibleLightList block;
    std::int32_t count = 0;
    GetLightCullingCallbacks().Invoke(camera.results.parameters, camera.results, block, count, std::int32_t(kLightPoint));
    EXPECT_EQ(3, count);
    // Gives up the list's hold on the records before the system is changed further.
    block.Clear();

    // A scripted emission lights its particles too.
    EmitParams params;
    // No frame follows this emission, so the bits checked below were set by the emission itself
    // and not by an update.
    params.particle = Particle{};
    system.EmitWithParams(params, 4);
    const ParticleStorage& s = system.GetParticles();
    ASSERT_EQ(n + 4, s.GetCount());
    for (size_t i = n; i < n + 4; ++i)
        EXPECT_TRUE(s.lightBits.Test(i)) << i;

    // Stopped and cleared: the records go.
    system.StopEmitting(false);
    EXPECT_EQ(0u, m.lights.GetRecordCount());
}

// Gives the camera a screen size of 200 by 100 without a window.
class LightsScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 200; }
    int GetHeight() const override { return 100; }
};

// A camera's cull: the gathering asks the visible particle renderers'
// systems, whose records join the point lights.
TEST_F(LightsModuleTest, ACamerasCullGathersTheLightsOfVisibleSystems)
{
    LightsScreen screen;
    // The screen is a local object, so the earlier manager is put back at the end and no pointer
    // to it outlives the test.
    ScreenManager* previousScreen = GetScreenManagerPtr();
    SetScreenManager(&screen);
    Light& light = MakeLight(kLightPoint, 1.0f, 1.0f);
    // Far from the particles, with a range of only 1, so the template itself should have no part
    // in the result. The loop below leaves it out by its id in any case.
    light.GetGameObject().QueryTransform()->SetPosition(Vector3f(0.0f, 50.0f, -500.0f));
    ParticleSystem& system = MakeSystem();
    if (system.FindRenderer() == nullptr)
        AddComponent(*system.GetGameObjectPtr(), ParticleSystemRenderer::GetTypeStatic(), nullptr, nullptr);
    // At +10 and not at -10 as for TestCamera: the Camera component made below looks along +z.
    system.GetGameObjectPtr()->QueryTransform()->SetPosition(Vector3f(0.0f, 0.0f, 10.0f));
    ParticleSystemModules& m = system.GetModules();
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 100.0f);
    m.initial.startSpeed.Reset(MinMaxCurveMode::Constant, 0.0f);
    m.lights.enabled = true;
    m.lights.ratio = 1.0f;
    m.lights.maxLights = 4;
    m.lights.light = PPtr<Light>(&light);
    system.Play();
    Frames(3, 0.05f);
    m.emission.data.rateOverTime.Reset(MinMaxCurveMode::Constant, 0.0f);
    Frame(0.05f);
    // More active records than the limit of 4, so the comparison below shows both that the limit
    // holds and which records are taken.
    ASSERT_GT(m.lights.GetActiveRecords().size(), 4u);

    GameObject* eye = MakeObject("Eye");
    Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::GetTypeStatic(), nullptr, nullptr));
    ASSERT_NE(nullptr, camera);
    {
        // The block ends the life of the results before the last count is checked: 2 while they
        // share the records, 1 once only the module has them.
        SceneCullResults results;
        camera->Cull(results);
        ASSERT_TRUE(results.complete);
        std::vector<InstanceID> records;
        for (const VisibleLightEntry& e : results.visibleLights.entries)
            if (e.lightData->m_OwnerID != light.GetInstanceID())
                records.push_back(e.lightData->m_OwnerID);
        EXPECT_EQ(ActiveIds(system, 4), records);
        EXPECT_EQ(2, m.lights.GetActiveRecords()[0]->GetRefCount()) << "held by the camera's lights";
    }
    EXPECT_EQ(1, m.lights.GetActiveRecords()[0]->GetRefCount());
    SetScreenManager(previousScreen);
}

} // namespace LightsModuleTestsFile
