/*
 * Drives the realtime GI runtime manager through scene loads, resynchronisations, failures and
 * unloads, and checks the resulting counts, log messages and solved texels. A test describes
 * systems and probe sets, then either calls LoadSceneData or UpdateForLoadedScene directly to look
 * at one stage, or runs the whole load through ManagerFixture::LoadScene. Systems and probe sets
 * are dropped by editing the scene mapping and calling UpdateForLoadedScene again. The scene
 * fixture is constructed before the manager, so the lightmap settings and light probes outlive the
 * manager that uses them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "Runtime/GI/Enlighten/CreateEnlightenRuntimeTextureJob/CreateEnlightenRuntimeTextureJob.h"
#include "Runtime/GI/Enlighten/VezozGPUTexture/VezozGPUTexture.h"
#include "Runtime/GI/Tests/RuntimeManagerTestSupport.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"

using namespace gitest;

namespace
{
std::string FailedReading(const Hash128& id, const char* extension)
{
    return std::string("Failed reading from: '") + MakeGIDataRelativePath(id, extension).c_str() + "'.\n";
}

// RGBM with a range of 5 as the kit writes it.
float DecodeRGBMRed(uint32_t texel) { return float(texel & 0xff) / 255.0f * float(texel >> 24) / 255.0f * 5.0f; }
// RGB9E5 keeps a 5-bit exponent with a bias of 15 in the top bits and red in the lowest 9, with no
// hidden leading one. Subtracting a further 9 turns the integer mantissa into a fraction: mantissa
// 384 with exponent 15 gives 384 * 2^-9 = 0.75.
float DecodeRGB9E5Red(uint32_t texel)
{
    const int exponent = int(texel >> 27) - 15 - 9;
    return float(texel & 0x1ff) * std::ldexp(1.0f, exponent);
}
} // namespace

// LoadSceneData runs without UpdateForLoadedScene, so whatever the load stored is still pending
// under handle 1 and can be checked there. One bad file out of six must keep the whole system out
// of the store.
TEST(GISceneDataLoading, ACorruptFileReportsItselfAndKeepsNothingOfTheSystem)
{
    const SystemFixture system{Key(10), Key(20)};
    WriteSystemFiles(kSceneFolder, system, "rsc.neo");
    GISceneFixture scene({system});
    ManagerFixture manager;
    LogRecorder log;
    manager->LoadSceneData(1, kSceneFolder, scene.Mapping());
    EXPECT_EQ(log.Count(FailedReading(Key(10), "rsc.neo")), 1);
    for (const char* other : {"iws.neo", "vis", "rgb", "ecm", "caw"})
        EXPECT_EQ(log.Count(FailedReading(Key(10), other)), 0) << "the other files read: " << other;
    EXPECT_FALSE(manager->GetDataStore().HasPending(1)) << "nothing stored";

    // Good files now replace the corrupt one. Loading again under the same handle shows that the
    // failed attempt does not block a later one.
    WriteSystemFiles(kSceneFolder, system);
    manager->LoadSceneData(1, kSceneFolder, scene.Mapping());
    EXPECT_TRUE(manager->GetDataStore().HasPending(1));
}

TEST(GISceneDataLoading, AProbeSetWithoutItsCoreStillReadsItsPositionsAndKeepsNothing)
{
    const ProbeSetFixture probeSet{Key(30), Key(40)};
    // Passing false also removes any core file already at that path. Other tests write one for the
    // same Key(30), and a leftover would make this load succeed.
    WriteProbeSetFiles(kSceneFolder, probeSet, false);
    GISceneFixture scene({}, {probeSet});
    ManagerFixture manager;
    LogRecorder log;
    manager->LoadSceneData(1, kSceneFolder, scene.Mapping());
    // Exactly one message means the positions file raised no complaint of its own. It is an ASSERT
    // because the next line indexes the first message.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find("Failed opening GI file at relative path"), std::string::npos) << log.messages[0];
    EXPECT_FALSE(manager->GetDataStore().HasPending(1));
}

// The pause is set by hand first, otherwise the final IsPaused check would pass without the load
// having done anything. The load also has to return true although it had nothing to read.
TEST(GISceneDataLoading, AnEmptyMappingReadsNothingAndEndsThePause)
{
    GISceneFixture scene({});
    ManagerFixture manager;
    manager->PauseUpdates();
    LogRecorder log;
    EXPECT_TRUE(manager->LoadSceneData(1, "mem:/gi/nowhere", scene.Mapping()));
    EXPECT_TRUE(log.messages.empty());
    EXPECT_FALSE(manager->IsPaused());
    EXPECT_FALSE(manager->GetDataStore().HasPending(1));
}

TEST(GIRegistration, ResynchronisingWithTheSameWantedSetChangesNothing)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}}, {ProbeSetFixture{Key(30), Key(40)}});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    EXPECT_EQ(manager->GetSystemCount(), 1u);
    EXPECT_EQ(manager->GetProbeSetCount(), 1u);
    EXPECT_NE(manager->FindSystemInKit(Key(10)), nullptr);
    EXPECT_NE(manager->FindProbeSetInKit(Key(30)), nullptr);
    // The lookup goes from the kit's id to the scene's id, here 20 to 10. An unknown kit id yields
    // a default Hash128 rather than an error.
    EXPECT_EQ(manager->GetSystemDataId(Key(20)), Key(10));
    EXPECT_EQ(manager->GetSystemDataId(Key(99)), Hash128());
    EXPECT_EQ(manager->GetProbeSHOutput().size(), 4u);
    // Compares addresses, not contents: the light probes must refer to the manager's own output
    // array, so new solves reach them without a copy.
    EXPECT_EQ(scene.probes->GetRealtimeCoefficients(), &manager->GetProbeSHOutput());

    // The baseline is taken after the load has posted its commands, so any difference comes from
    // the second synchronisation alone.
    const int64_t before = manager.Posted();
    manager->UpdateForLoadedScene(1);
    EXPECT_EQ(manager.Posted(), before) << "the second time sends nothing";
    EXPECT_EQ(manager->GetSystemCount(), 1u);
}

TEST(GIRegistration, RemovingOneProbeSetReaddsTheOthersOverAZeroedOutput)
{
    // Set a takes output records 0 and 1 and set b records 2 to 4, so the output needs max(0 + 2,
    // 2 + 3) = 5 records.
    const ProbeSetFixture a{Key(30), Key(40), 2, 0}, b{Key(31), Key(41), 3, 2};
    GISceneFixture scene({}, {a, b});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    manager->Update();
    ASSERT_EQ(manager->GetProbeSetCount(), 2u);
    ASSERT_EQ(manager->GetProbeSHOutput().size(), 5u);

    // The next scene's probes lack the first set.
    scene.probes->m_Data.m_ProbeSets.erase(scene.probes->m_Data.m_ProbeSets.begin());
    // The set has to leave both the light probes' table and the scene mapping. The positions keep
    // their 5 entries, so b's range of 2 to 4 still lies inside them.
    scene.Mapping().m_Probesets.erase(scene.Mapping().m_Probesets.begin());
    manager->UpdateForLoadedScene(1);
    EXPECT_EQ(manager->GetProbeSetCount(), 1u);
    EXPECT_EQ(manager->FindProbeSetInKit(Key(30)), nullptr);
    EXPECT_NE(manager->FindProbeSetInKit(Key(31)), nullptr) << "added again";
    // No Update runs between the resynchronisation and this loop, so no new solve is requested
    // that could fill the output before it is read.
    for (const SphericalHarmonicsL2& sh : manager->GetProbeSHOutput())
        for (float f : sh.sh)
            ASSERT_EQ(f, 0.0f) << "the resized output starts zeroed";
}

TEST(GIRegistration, ASceneWithoutLightProbesHasNoProbeOutputAndNoProbeSets)
{
    // The atlas size of 64 is the default, spelled out only to reach the last argument, which
    // leaves the light probes out. The mapping still names the probe set.
    GISceneFixture scene({}, {ProbeSetFixture{Key(30), Key(40)}}, 64, false);
    scene.WriteFiles();
    ManagerFixture manager;
    LogRecorder log;
    manager.LoadScene(scene);
    EXPECT_TRUE(manager->GetProbeSHOutput().empty());
    EXPECT_EQ(manager->GetProbeSetCount(), 0u);
    EXPECT_TRUE(log.messages.empty()) << "a probe set the light probes do not list is skipped silently";
}

// Neither writes files nor calls LoadSceneData, so the data store has nothing for the ids in the
// mapping. Ids print low byte first in hex: Key(10) starts with 0a and Key(30) with 1e.
TEST(GIRegistration, SystemsAndProbeSetsWithoutDataAreReportedAndLeftOut)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}}, {ProbeSetFixture{Key(30), Key(40)}});
    ManagerFixture manager;
    LogRecorder log;
    manager->UpdateForLoadedScene(1);
    const std::string system = "Error adding Enlighten system data: 0a000000000000000000000000000000. RadiosityData is missing.";
    EXPECT_EQ(log.Count(system), 1);
    EXPECT_EQ(log.Count("Error adding Enlighten probeset 1e000000000000000000000000000000: Data not available."), 1);
    EXPECT_EQ(manager->GetSystemCount(), 0u);
    EXPECT_EQ(manager->GetProbeSetCount(), 0u);
    // A failed system is not remembered as handled: each synchronisation tries it again and
    // reports it again.
    manager->UpdateForLoadedScene(1);
    EXPECT_EQ(log.Count(system), 2) << "once per attempt";
}

TEST(GIRegistration, ASystemWithoutAnAtlasIsNotAddedAndLeavesNothingInTheKit)
{
    SystemFixture system{Key(10), Key(20)};
    // The index must be valid while the scene fixture is built, because the fixture makes atlases
    // up to the highest index used. With 7 set here it would create eight atlases and the lookup
    // would succeed, so the mapping is altered afterwards instead.
    system.atlasIndex = 0;
    GISceneFixture scene({system});
    scene.WriteFiles();
    scene.Mapping().m_Systems[0].atlasIndex = 7; // no such atlas
    ManagerFixture manager;
    LogRecorder log;
    manager.LoadScene(scene);
    // Each attempt of the load (the build's, the mapping's, the store's) reports it.
    EXPECT_GE(log.Count("Error adding Enlighten system 0a000000000000000000000000000000: Failed to get the system texture pointer."), 1);
    EXPECT_EQ(manager->GetSystemCount(), 0u);
    // The kit's update manager and its worker are checked separately, since a system left behind
    // in either would outlive the failed add.
    EXPECT_EQ(manager->GetUpdateManager()->FindSystem(ToGeoGuid(Key(20))), nullptr) << "removed from the kit again";
    EXPECT_EQ(manager.Worker().GetSystemCount(), 0);
    EXPECT_EQ(manager->GetAtlasEntryCount(), 0u) << "no atlas was made for it";
}

TEST(GIRegistration, AnAtlasWhoseFirstSystemHasNoOutputPublishesTheDefaultTexture)
{
    GISceneFixture scene({SystemFixture{Key(10), Key(20)}});
    ManagerFixture manager;
    LogRecorder log;
    manager->UpdateForLoadedScene(1);
    // The message gives the kit's id first, 14 hex for Key(20), and the scene's id in brackets, 0a
    // for Key(10).
    EXPECT_EQ(log.Count("GI output for inputsystem: 14000000000000000000000000000000 (0a000000000000000000000000000000) is missing."), 1);
    const LightmapSettingsSharedData& shared = scene.settings->GetSharedData();
    // The atlas keeps its slot in the shared settings even without output, so realtime lightmap
    // indices still refer to an entry.
    ASSERT_EQ(shared.m_RealtimeCount, 1u);
    EXPECT_EQ(shared.m_RealtimeIds[0].lightmap, GetTextureIdOrDefault(nullptr));
}

TEST(GIRegistration, AProbeSetWithMoreProbesThanItsRangeIsRefused)
{
    // The core file is written with 6 probes. Cutting the positions to 4 after that leaves the
    // range starting at offset 0 too short for the set.
    ProbeSetFixture probeSet{Key(30), Key(40), 6, 0};
    GISceneFixture scene({}, {probeSet});
    scene.WriteFiles();
    // The light probes give the set four records only.
    scene.probes->m_Data.m_Positions.resize_initialized(4);
    ManagerFixture manager;
    LogRecorder log;
    manager.LoadScene(scene);
    EXPECT_EQ(manager->GetProbeSetCount(), 0u);
    EXPECT_EQ(manager.Worker().GetProbeSetCount(), 0);
    ASSERT_FALSE(log.messages.empty());
    // The load may try the set more than once, so the number of messages is left open, but every
    // one has to be this refusal.
    for (const std::string& message : log.messages)
        EXPECT_EQ(message, "Error adding Enlighten probe set 1e000000000000000000000000000000: it has more probes than the light probes give it.");
}

TEST(GIAtlases, TwoSystemsOfOneAtlasShareItsEntryUntilBothAreGone)
{
    const SystemFixture a{Key(10), Key(20), 8, 8, 0, 0, 0}, b{Key(11), Key(21), 8, 8, 0, 8, 4};
    GISceneFixture scene({a, b});
    scene.WriteFiles();
    ManagerFixture manager;
    manager.LoadScene(scene);
    ASSERT_EQ(manager->GetAtlasEntryCount(), 1u);
    // The scene fixture names atlas n Key(900 + n), so this is atlas 0, the one both systems use.
    AtlasTextureEntry* entry = manager->FindAtlasEntry(Key(900));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->m_InUseCount.load(), 4) << "two kinds per system";

    // System b lies at (8, 4): its pixels start 4 rows and 8 texels in.
    Texture2D* irradiance = manager->GetSystemOutputTexture(Key(11), 0);
    ASSERT_NE(irradiance, nullptr);
    ImageReference image;
    ASSERT_TRUE(irradiance->GetWriteImage(&image, 0, 0));
    AtlasedSystem* system = manager->FindSystem(Key(21));
    ASSERT_NE(system, nullptr);
    Enlighten::IGpuTextureUpdater* updater = system->GetOutputTexture(0)->GetUpdater();
    const int32_t texel = GetBytesFromTextureFormat(image.GetFormat());
    EXPECT_EQ(static_cast<uint8_t*>(updater->GetPixels()), image.GetImageData() + 4 * image.GetRowBytes() + 8 * texel);
    // The pitch is that of the whole atlas, not of the 8-texel system. A tighter pitch would write
    // the system's second row into the wrong place.
    EXPECT_EQ(updater->GetRowPitch(), image.GetRowBytes());
    EXPECT_TRUE(updater->IsFormat(manager->IsRGB9e5Output() ? 11 : 3));

    // The kind-2 texture holds each system's RGBX texels at its offset.
    Texture2D* rgbx = manager->GetSystemOutputTexture(Key(11), 2);
    ASSERT_NE(rgbx, nullptr);
    ASSERT_TRUE(rgbx->GetWriteImage(&image, 0, 0));
    uint32_t copied = 0;
    // Reads atlas texel (9, 4), which is b's own texel (1, 0). The fixture stores the kit id's low
    // byte in bits 8 to 15 and the texel index below, so 21 and 1 give 0xff001501; a texel of
    // system a would carry 20 instead.
    std::memcpy(&copied, image.GetRowPtr(4) + 8 * 4 + 4, 4);
    EXPECT_EQ(copied, 0xff000000u | (21u << 8) | 1u);
    EXPECT_TRUE(entry->m_Ready[2].load());

    LogRecorder log;
    // Called while the count is still 4, so it must log and leave the textures alone.
    EnlightenRuntimeManager::DestroyAtlasTextureEntry(*entry);
    EXPECT_EQ(log.Count("Attempting to release atlas texture that is in use. Cannot release texture."), 1);
    EXPECT_NE(manager->GetSystemOutputTexture(Key(11), 0), nullptr) << "nothing destroyed";

    // Without system a the entry stays: the per-frame release keeps it.
    scene.Mapping().m_Systems.erase(scene.Mapping().m_Systems.begin());
    // The synchronisation drops a's two uses and the following Update runs the release pass. The
    // atlas's firstSystemId of 0 now refers to b, which moved to the front of the list.
    manager->UpdateForLoadedScene(1);
    manager->Update();
    ASSERT_EQ(manager->FindAtlasEntry(Key(900)), entry);
    EXPECT_EQ(entry->m_InUseCount.load(), 2);
    scene.Mapping().m_Systems.clear();
    manager->UpdateForLoadedScene(1);
    // This Update releases the entry, so the pointer held in entry must not be used from here on.
    manager->Update();
    EXPECT_EQ(manager->GetAtlasEntryCount(), 0u) << "released at use count 0";
}

TEST(GIEndToEnd, ASceneLoadsSolvesIntoItsAtlasAndProbesAndUnloads)
{
    for (const bool sharedExponent : {false, true})
    {
        SCOPED_TRACE(sharedExponent ? "RGB9e5 output" : "RGBM output");
        // Declared ahead of the manager fixture because that constructor derives the output format
        // from the caps. It also outlives the manager, and its destructor restores the caps and
        // derives the format again for the next user.
        std::unique_ptr<ScopedFormatSupport> formats;
        if (sharedExponent)
            formats = std::make_unique<ScopedFormatSupport>(std::vector<int32_t>{73, GetGraphicsFormat(22, false)});
        const SystemFixture a{Key(10), Key(20), 8, 8, 0, 0, 0}, b{Key(11), Key(21), 8, 8, 0, 16, 8};
        const ProbeSetFixture probeSet{Key(30), Key(40), 4, 0};
        GISceneFixture scene({a, b}, {probeSet});
        scene.WriteFiles();
        ManagerFixture manager;
        ASSERT_EQ(manager->IsRGB9e5Output(), sharedExponent);
        manager.LoadScene(scene);
        ASSERT_EQ(manager->GetSystemCount(), 2u);
        ASSERT_EQ(manager->GetProbeSetCount(), 1u);
        EXPECT_EQ(manager->GetDataStore().GetSystemCount(), 2u);

        // An environment of one colour and one white directional light.
        ASSERT_TRUE(manager->SetEnvironmentData(UniformEnvironment(0.5f, 0.25f, 0.125f)));
        // The entry is filled in place through the reference, and MarkChanged is called once its
        // fields are set.
        RealtimeLightEntry& light = manager->GetPendingLights().AppendUnsorted();
        light.key = Key(77);
        light.type = 1;
        light.colour[0] = 0.25f;
        light.colour[1] = 0.5f;
        light.colour[2] = 1.0f;
        manager->GetPendingLights().MarkChanged();
        for (int i = 0; i < 3; ++i)
            manager->Update();
        EXPECT_TRUE(manager->IsOutputReady());

        // Bounce scale 1 (the GI settings' default), falloff sample 1.
        const float expected[3] = {0.5f + 0.25f, 0.25f + 0.5f, 0.125f + 1.0f};
        Texture2D* irradiance = manager->GetSystemOutputTexture(Key(11), 0);
        ASSERT_NE(irradiance, nullptr);
        ImageReference image;
        ASSERT_TRUE(irradiance->GetWriteImage(&image, 0, 0));
        uint32_t texel = 0;
        // Atlas texel (21, 11) is b's texel (5, 3), since b starts at (16, 8). Both output formats
        // use 4 bytes per texel, so one read serves both.
        std::memcpy(&texel, image.GetRowPtr(8 + 3) + (16 + 5) * 4, 4);
        const float red = manager->IsRGB9e5Output() ? DecodeRGB9E5Red(texel) : DecodeRGBMRed(texel);
        // Within one step of the encoding: 1/512 of the exponent's range for
        // RGB9e5, 5/255 of the multiplier's for RGBM.
        EXPECT_NEAR(red, expected[0], sharedExponent ? 1.0f / 512.0f : 5.0f / 255.0f);
        // In row 0, system a covers texels 0 to 7 and b has not begun, so texel 40 belongs to no
        // system and must stay zero.
        std::memcpy(&texel, image.GetRowPtr(0) + 40 * 4, 4);
        EXPECT_EQ(texel, 0u) << "outside every system";

        // 0.28209479 is the constant spherical harmonics basis value, so a coefficient times it
        // gives the expected value divided by pi. For red, 0.75 * 1.12838 is about 0.8463. Each
        // colour has nine coefficients, which puts the constant terms at 0, 9 and 18.
        const float kL0 = 1.0f / (3.14159265f * 0.28209479f);
        const dynamic_array<SphericalHarmonicsL2>& output = manager->GetProbeSHOutput();
        ASSERT_EQ(output.size(), 4u);
        for (const SphericalHarmonicsL2& sh : output)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(sh.sh[c * 9], expected[c] * kL0, 1e-5f);

        // Unloading: the next mapping wants nothing.
        EnlightenSceneMapping empty;
        // This only detaches the light probes from the settings. The scene fixture keeps its own
        // pointer and destroys them later.
        scene.settings->SetLightProbes(nullptr);
        manager->UpdateForUnloadedScene(1, core::string(), empty);
        // The manager, the worker and the data store keep separate counts, and an unload has to
        // empty all three.
        EXPECT_EQ(manager->GetSystemCount(), 0u);
        EXPECT_EQ(manager->GetProbeSetCount(), 0u);
        EXPECT_EQ(manager.Worker().GetSystemCount(), 0);
        EXPECT_EQ(manager.Worker().GetProbeSetCount(), 0);
        EXPECT_EQ(manager->GetDataStore().GetSystemCount(), 0u) << "their data is released";
        EXPECT_EQ(manager->GetDataStore().GetProbeSetCount(), 0u);
    }
}

TEST(GIEndToEnd, HundredThreadedUpdatesWithThreeWorkerThreads)
{
    const SystemFixture a{Key(10), Key(20), 8, 8, 0, 0, 0}, b{Key(11), Key(21), 8, 8, 0, 16, 8};
    GISceneFixture scene({a, b}, {ProbeSetFixture{Key(30), Key(40), 4, 0}});
    scene.WriteFiles();
    // Every processor's share: three worker threads.
    ScopedRealtimeGIUsage usage(100);
    // The usage override is declared earlier, so it is still in force when the manager is torn
    // down.
    ManagerFixture manager(true, 3);
    manager.LoadScene(scene);
    EXPECT_EQ(manager->GetWorkerThreadCount(), 3);
    for (int i = 0; i < 100; ++i)
    {
        // Blue grows by 0.01 per step, so no two successive environments are equal and each update
        // has changed input.
        manager->SetEnvironmentData(UniformEnvironment(0.5f, 0.25f, float(i) / 100.0f));
        manager->Update();
        if (i % 10 == 0)
            manager->IsOutputReady();
    }
    EXPECT_TRUE(manager->IsOutputReady());
    // One solve per Update: none may be skipped or doubled, even with the worker on other threads.
    EXPECT_EQ(manager->GetSolveCount(), 100);
}
