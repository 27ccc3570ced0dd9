/*
 * Checks the life of a custom filter's DSP unit, that a filter without an owner does not alter the
 * mix, and that no unit is made when audio is disabled. Units are made on first demand, reused
 * until Cleanup, and then made afresh.
 */
#include <gtest/gtest.h>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/Mono/MonoBehaviour.h"

namespace AudioCustomFilterTestsFile
{
namespace
{
using namespace audiotest;

using AudioCustomFilters = AudioSourceTest;

TEST_F(AudioCustomFilters, AUnitIsMadeBypassedAndMadeAgainAfterItsCleanup)
{
    GameObject* go = CreateGameObjectWithComponents("Filtered", "Transform", "MonoBehaviour", nullptr);
    gameObjects.push_back(go);
    MonoBehaviour* behaviour = go->QueryComponent<MonoBehaviour>();
    ASSERT_NE(behaviour, nullptr);
    {
        // The scope ends before the log is checked, so destroying a filter that still has a unit
        // is covered too.
        AudioCustomFilter filter(behaviour);
        audiokit::DSP* dsp = filter.GetOrCreateDSP();
        ASSERT_NE(dsp, nullptr);
        EXPECT_EQ(filter.GetOrCreateDSP(), dsp);
        bool bypass = false;
        dsp->getBypass(&bypass);
        EXPECT_TRUE(bypass);
        filter.Cleanup();
        EXPECT_EQ(filter.GetDSP(), nullptr);
        EXPECT_NE(filter.GetOrCreateDSP(), nullptr);
    }
    EXPECT_TRUE(log.errors.empty());
}

TEST_F(AudioCustomFilters, ADisabledFilterLeavesTheMixAsItCame)
{
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(0.0f);
    source->Play();
    manager->Update();
    const std::vector<float> dry = Mix(256);

    // A filter without an owner reads as a disabled one.
    AudioCustomFilter filter(nullptr);
    audiokit::DSP* dsp = filter.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    // New units start bypassed. Without lifting that, the mix would match even if the filter's own
    // processing changed it.
    dsp->setBypass(false);
    ASSERT_EQ(source->GetWetGroup()->addDSP(dsp, nullptr), audiokit::kOk);
    const std::vector<float> filtered = Mix(256);
    ASSERT_EQ(filtered.size(), dry.size());
    for (size_t i = 0; i < dry.size(); ++i)
        ASSERT_FLOAT_EQ(filtered[i], dry[i]) << i;
    filter.Cleanup();
    // Later blocks see no filter.
    Mix(256);
}

TEST(AudioCustomFiltersWithoutAudio, MakeNoUnit)
{
    AudioManager* manager = CreateAudioManager();
    // Set before the filter asks for a unit, which then has to be null.
    manager->m_DisableAudio = true;
    {
        AudioCustomFilter filter(nullptr);
        EXPECT_EQ(filter.GetOrCreateDSP(), nullptr);
    }
    DestroyAudioManager();
}
}
}
