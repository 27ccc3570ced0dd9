/*
 * Checks how audio sources run their sound through spatializer and ambisonic decoder plug-ins. The
 * fixture registers a provider of three fake effects, and a test picks one by writing its name
 * into the manager before the source is spatialized or played. The working fakes negate their
 * input, so the sign of a mixed sample tells whether a unit sits in the path and its size tells
 * the gain. The plug-in callbacks report to the tests through file globals, which SetUp resets
 * except for the two that belong to the decoder's distance law.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioStaticPlugins.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"

namespace AudioSpatializerTestsFile
{
namespace
{
using namespace audiotest;

// A statically linked test plugin: a spatializer that negates its input, one
// whose units cannot be made, and an ambisonic decoder with two parameters
// that also negates and remembers what the host wrote to it.
int g_SpatializerBlocks = 0;
int g_DecoderBlocks = 0;
// Stands in for the decoder's inner state. It is shared by all decoder instances, so a test can
// zero it between two plays and see whether the host writes the values back.
float g_DecoderParameters[2] = {};
// Counts accepted writes; an index outside 0 to 1 returns before the count goes up.
int g_DecoderWrites = 0;
// The data block given to the decoder created last. It is borrowed from the host, so it is
// compared but not freed here.
AudioAmbisonicData* g_DecoderData = nullptr;

// Samples are interleaved, so one run over frames * inChannels values covers the block: 1024
// frames of 2 channels make 2048. The output is written with the input's channel count.
int Negate(float* in, float* out, unsigned frames, int inChannels)
{
    for (unsigned i = 0; i < frames * unsigned(inChannels); ++i)
        out[i] = -in[i];
    return 0;
}
int SpatializerProcess(AudioEffectState*, float* in, float* out, unsigned frames, int inChannels, int)
{
    ++g_SpatializerBlocks;
    return Negate(in, out, frames, inChannels);
}
// A result other than 0 from a create callback tells the host that the unit could not be made.
int Refuse(AudioEffectState*)
{
    return 1;
}
// When set, the decoder brings a distance law of its own: a quarter of the
// gain at any distance, and the distance it was asked about.
bool g_DecoderHasDistanceLaw = false;
// No real distance is below zero, so -1 means that the law has not been asked yet.
float g_DecoderDistanceAsked = -1.0f;
// Ignores the attenuation that comes in, so a result of 0.25 can only stem from this callback.
// Returning 0 tells the host to take the answer.
int QuarterGain(AudioEffectState*, float distanceIn, float, float* attenuationOut)
{
    g_DecoderDistanceAsked = distanceIn;
    *attenuationOut = 0.25f;
    return 0;
}
// Notes the host's data block and, when asked to, hangs the distance law into it. The flag is read
// here alone, so a test must set it before the play that creates the decoder.
int DecoderCreate(AudioEffectState* state)
{
    g_DecoderData = static_cast<AudioAmbisonicData*>(state->ambisonicData);
    if (g_DecoderHasDistanceLaw && g_DecoderData != nullptr)
        g_DecoderData->distanceAttenuationCallback = reinterpret_cast<void*>(&QuarterGain);
    return 0;
}
int DecoderProcess(AudioEffectState*, float* in, float* out, unsigned frames, int inChannels, int)
{
    ++g_DecoderBlocks;
    return Negate(in, out, frames, inChannels);
}
// Refuses an index outside the two parameters with 1, so neither the array nor the write count is
// touched.
int DecoderSet(AudioEffectState*, int index, float value)
{
    if (index < 0 || index > 1)
        return 1;
    g_DecoderParameters[index] = value;
    ++g_DecoderWrites;
    return 0;
}
// Reads back what DecoderSet or a test stored. The text buffer is left untouched, so a caller gets
// the number alone.
int DecoderGet(AudioEffectState*, int index, float* value, char*)
{
    if (index < 0 || index > 1)
        return 1;
    *value = g_DecoderParameters[index];
    return 0;
}

// The 0.5 and 0.25 here differ from the 0.75 and 0.125 that SetUp puts into the globals, so a test
// that finds the latter knows they came through DecoderGet and not from this table.
AudioEffectParameterDefinition g_DecoderParameterDefinitions[2] = {
    {"Width", "", "Stage width.", 0.0f, 1.0f, 0.5f, 1.0f, 1.0f},
    {"Height", "", "Stage height.", 0.0f, 1.0f, 0.25f, 1.0f, 1.0f},
};

// Fills in what the three definitions share. Callbacks a definition does not set afterwards keep
// their empty initial value.
AudioEffectDefinition Definition(const char* name, uint64_t flags)
{
    AudioEffectDefinition d{};
    d.structSize = sizeof(d);
    d.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    d.channels = 2;
    d.flags = flags;
    // Copies at most one byte less than the array holds; the array was zeroed above, so even a cut
    // name stays terminated.
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    return d;
}

// Has no create callback and no parameters: a spatializer that merely processes has to work
// without them.
AudioEffectDefinition g_Spatializer = [] {
    AudioEffectDefinition d = Definition("Test Spatializer", kAudioEffectIsSpatializer);
    d.process = &SpatializerProcess;
    return d;
}();
// Needs no process callback, because its create refuses and no block ever reaches it.
AudioEffectDefinition g_BrokenSpatializer = [] {
    AudioEffectDefinition d = Definition("Broken Spatializer", kAudioEffectIsSpatializer);
    d.create = &Refuse;
    return d;
}();
AudioEffectDefinition g_Decoder = [] {
    AudioEffectDefinition d = Definition("Test Decoder", kAudioEffectIsAmbisonicDecoder);
    d.numParameters = 2;
    d.parameters = g_DecoderParameterDefinitions;
    d.create = &DecoderCreate;
    d.process = &DecoderProcess;
    d.setFloatParameter = &DecoderSet;
    d.getFloatParameter = &DecoderGet;
    return d;
}();
// The order counts: the listing test expects the spatializer first.
AudioEffectDefinition* g_Definitions[] = {&g_Spatializer, &g_BrokenSpatializer, &g_Decoder};

// Hands out a pointer to the static table, which outlives the registration. The returned count
// must match the table's length, so a new definition means changing both.
int TestPluginDefinitions(AudioEffectDefinition*** definitions)
{
    *definitions = g_Definitions;
    return 3;
}

// Keeps the provider registered around the base fixture's whole life: it is added before the base
// SetUp and removed after the base TearDown.
class AudioSpatializer : public AudioSourceTest
{
protected:
    void SetUp() override
    {
        g_SpatializerBlocks = g_DecoderBlocks = g_DecoderWrites = 0;
        // Values unlike the defaults in the parameter table, so that reading the decoder can be
        // told from using the table.
        g_DecoderParameters[0] = 0.75f;
        g_DecoderParameters[1] = 0.125f;
        g_DecoderData = nullptr;
        RegisterStaticAudioPlugin(&TestPluginDefinitions);
        AudioSourceTest::SetUp();
    }
    void TearDown() override
    {
        AudioSourceTest::TearDown();
        UnregisterStaticAudioPlugin(&TestPluginDefinitions);
    }

    // The head is the last unit of a group's chain: the signal comes in from its inputs, and what
    // it puts out leaves the group.
    static audiokit::DSP* Head(audiokit::ChannelGroup* group)
    {
        audiokit::DSP* head = nullptr;
        group->getDSPHead(&head);
        return head;
    }
    // The last output sample's left channel after one manual block.
    float Played()
    {
        // The update comes first, so that the block mixed next uses the source's current values.
        manager->Update();
        // Mixes 1024 stereo frames; index 2 * 1023 = 2046 is the left sample of the last one.
        return Mix(1024)[2 * 1023];
    }
};

// Takes the provider out in the middle of the test. TearDown removes the same function again, so
// unregistering must cope with one that is already gone.
TEST_F(AudioSpatializer, StaticPluginDefinitionsAreListedOnceAndLeaveWithTheirPlugin)
{
    int count = 0;
    EffectPluginHandle** plugins = manager->GetAudioPluginEffects(count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(plugins[0]->GetDefinition().name, "Test Spatializer");
    manager->GetAudioPluginEffects(count);
    EXPECT_EQ(count, 3) << "a definition already listed is kept, not added again";
    manager->m_SpatializerPlugin = "Test Spatializer";
    manager->m_AmbisonicDecoderPlugin = "Test Decoder";
    EXPECT_EQ(manager->GetCurrentSpatializerName(), "Test Spatializer");
    // The name matches here but the flag does not, so both have to agree for a definition to be
    // found.
    EXPECT_EQ(manager->GetAmbisonicDecoderPlugin(kAudioEffectIsSpatializer), nullptr) << "the decoder is not a spatializer";
    ASSERT_NE(manager->GetAmbisonicDecoderPlugin(kAudioEffectIsAmbisonicDecoder), nullptr);
    manager->m_SpatializerPlugin = "Test Spatialize";
    EXPECT_EQ(manager->GetSpatializerPlugin(), nullptr) << "names match exactly";

    UnregisterStaticAudioPlugin(&TestPluginDefinitions);
    EXPECT_EQ(manager->GetAudioPluginEffects(count), nullptr);
    EXPECT_EQ(count, 0);
    // Starts out pointing at a real table, so the null checked below proves that the call wrote
    // it.
    AudioEffectDefinition** definitions = &g_Definitions[0];
    EXPECT_EQ(GetStaticPluginAudioEffectDefinitions(0, &definitions), 0);
    EXPECT_EQ(definitions, nullptr);
}

TEST_F(AudioSpatializer, TheUnitSitsOnTheDryGroupOrAfterTheFiltersOnTheWetGroup)
{
    manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source(Clip());
    source->SetSpatialize(true);
    // The unit belongs on the wet group only when it is to follow the effects and they are not
    // bypassed. One source goes through all rows, so they also test moving: the second row takes
    // the unit from dry to wet, and the third brings it back through the bypass alone.
    struct Case
    {
        bool postEffects, bypassEffects, onWet;
    } cases[] = {{false, false, false}, {true, false, true}, {true, true, false}, {false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "post effects " << c.postEffects << ", bypass " << c.bypassEffects);
        source->SetSpatializePostEffects(c.postEffects);
        source->SetBypassEffects(c.bypassEffects);
        source->Play();
        audiokit::DSP* unit = source->GetSpatializerDSP();
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(Head(c.onWet ? source->GetWetGroup() : source->GetDryGroup()), unit);
        // The other group is checked too, so a unit left behind after a move would show.
        EXPECT_NE(Head(c.onWet ? source->GetDryGroup() : source->GetWetGroup()), unit);
        bool active = false;
        unit->getActive(&active);
        EXPECT_TRUE(active);
    }
    EXPECT_TRUE(log.warnings.empty());

    source->SetSpatialize(false);
    EXPECT_EQ(source->GetSpatializerDSP(), nullptr);
    EXPECT_EQ(source->GetSpatializerData(), nullptr);
    // Taking the spatializer away must leave the dry group with a head of its own.
    EXPECT_NE(Head(source->GetDryGroup()), nullptr);
}

// The unit exists as soon as the source is spatialized, without a play, and a reload of the sound
// system has to rebuild it the same way.
TEST_F(AudioSpatializer, AfterAReloadAnActiveSpatializedSourceHasItsUnitAgain)
{
    manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source(Clip());
    source->SetSpatialize(true);
    ASSERT_NE(source->GetSpatializerDSP(), nullptr);
    manager->ReloadFMODSoundSystem();
    // The fixture's pointer is taken again, as the one from before the reload may be stale.
    kit = manager->GetFMODSystem();
    audiokit::DSP* unit = source->GetSpatializerDSP();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(Head(source->GetDryGroup()), unit);
    source->Play();
    EXPECT_EQ(source->GetSpatializerDSP(), unit) << "a play keeps the unit it has";
    // The reload itself may warn about the output device.
    EXPECT_TRUE(std::none_of(log.warnings.begin(), log.warnings.end(), [](const std::string& w) { return w.find("spatializer") != std::string::npos; }));
    log.Clear();
}

TEST_F(AudioSpatializer, AfterEffectsTheUnitFollowsTheWetGroupsFilters)
{
    manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source(Clip());
    source->SetSpatializePostEffects(true);
    source->SetSpatialize(true);
    source->Play();
    AudioCustomFilter filter(nullptr);
    audiokit::DSP* dsp = filter.GetOrCreateDSP();
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(source->GetWetGroup()->addDSP(dsp, nullptr), audiokit::kOk);
    // A filter added later lands at the head, above the spatializer. This is the wrong order that
    // ApplyFilters has to put right.
    ASSERT_EQ(Head(source->GetWetGroup()), dsp);
    source->ApplyFilters();
    audiokit::DSP* unit = source->GetSpatializerDSP();
    ASSERT_EQ(Head(source->GetWetGroup()), unit);
    audiokit::DSP* below = nullptr;
    ASSERT_EQ(unit->getInput(0, &below, nullptr), audiokit::kOk);
    EXPECT_EQ(below, dsp) << "the filter feeds the spatializer";
    filter.Cleanup();
}

// With m_VirtualizeEffects set, the unit is switched off while no channel can be heard, and
// UpdateChannels is the call that decides it.
TEST_F(AudioSpatializer, TheUnitRestsWhileEveryChannelIsVirtual)
{
    manager->m_SpatializerPlugin = "Test Spatializer";
    manager->m_VirtualizeEffects = true;
    AudioSource* source = Source(Clip());
    source->SetSpatialize(true);
    source->Play();
    manager->Update();
    audiokit::DSP* unit = source->GetSpatializerDSP();
    ASSERT_NE(unit, nullptr);
    // A channel the kit no longer knows reads as virtual.
    SoundChannelInstance* channel = source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    // The callback goes first, so that the stop does not tell the engine and the channel instance
    // stays with a kit channel that has ended.
    channel->GetFMODChannel()->setCallback(nullptr);
    channel->GetFMODChannel()->stop();
    source->UpdateChannels();
    // Starts as the opposite of what is expected, so the check cannot pass on a value getActive
    // did not write.
    bool active = true;
    unit->getActive(&active);
    EXPECT_FALSE(active);
    log.Clear();

    source->Play();
    manager->Update();
    source->UpdateChannels();
    unit->getActive(&active);
    EXPECT_TRUE(active) << "one real channel wakes it";
    log.Clear();
}

// Plays the same clip at the same place without and with the spatializer and compares the levels.
// The first half shows that the ordinary path changes the level, which gives the exact value in
// the second half its meaning.
TEST_F(AudioSpatializer, ASpatializedSourcePlaysThroughTheUnitWhichGetsTheSourcesValues)
{
    AudioListener* listener = Listener();
    AudioSource* plain = Source(Clip());
    plain->SetSpatialBlend(1.0f);
    TransformOf(*plain).SetPosition(Vector3f(0, 0, 2));
    plain->Play();
    // The clip's level at full gain: 8000 / 32768 = 0.2441. Halved and negated by the unit it
    // becomes -0.1221.
    const float tone = 8000.0f / 32768.0f;
    const float reference = Played();
    EXPECT_GT(reference, 0.0f);
    EXPECT_LT(reference, tone * 0.9f) << "without a spatializer the channel is attenuated and panned";
    // Stopped so that its sound does not mix into the spatialized one measured next.
    plain->Stop(true);

    manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(1.0f);
    source->SetMinDistance(1.0f);
    source->SetMaxDistance(20.0f);
    TransformOf(*source).SetPosition(Vector3f(0, 0, 2));
    source->SetSpatialize(true);
    source->Play();
    const float spatialized = Played();
    EXPECT_GT(g_SpatializerBlocks, 0);
    // Panning is the unit's: the channel plays unpanned and the unit only
    // negates; a unit without a distance law of its own gets the source's
    // attenuation in the volume (min 1 at distance 2: half).
    EXPECT_NEAR(spatialized, -tone * 0.5f, 1e-5f);
    const AudioSpatializerData* data = source->GetSpatializerData();
    ASSERT_NE(data, nullptr);
    EXPECT_FLOAT_EQ(data->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(data->minDistance, 1.0f);
    EXPECT_FLOAT_EQ(data->maxDistance, 20.0f);
    // Element 14 is the z translation of a 4x4 matrix stored by columns, and the source stands at
    // z = 2.
    EXPECT_FLOAT_EQ(data->sourceMatrix[14], 2.0f) << "the source's position";
    EXPECT_FLOAT_EQ(data->listenerMatrix[0], listener->GetWorldToLocalMatrix()[0]);
}

// Tells two failures apart: a name that no definition carries, and a definition that is found but
// whose create refuses. Either way the source goes without a unit and still gets a channel.
TEST_F(AudioSpatializer, AMissingOrFailingSpatializerWarnsWithTheSourcesId)
{
    struct Case
    {
        const char* name;
        const char* warning;
    } cases[] = {
        {"No Such Spatializer", "Audio source failed to initialize audio spatializer. An audio spatializer is specified in the audio project "
                                "settings, but the associated plugin was not found or initialized properly. Please make sure that the "
                                "selected spatializer is compatible with the target."},
        {"Broken Spatializer", "Audio source failed to initialize audio spatializer. Please check that the project audio settings and make "
                               "sure that the selected spatializer is compatible with the target."},
    };
    for (const Case& c : cases)
    {
        manager->m_SpatializerPlugin = c.name;
        AudioSource* source = Source(Clip());
        // Cleared after the source is made and before it is spatialized, so the first warning
        // belongs to this case.
        log.Clear();
        source->SetSpatialize(true);
        EXPECT_EQ(source->GetSpatializerDSP(), nullptr);
        ASSERT_FALSE(log.warnings.empty()) << c.name;
        EXPECT_EQ(log.warnings[0], c.warning);
        source->Play();
        EXPECT_NE(source->GetMainChannel().Get(), nullptr) << "the source still plays";
    }
    log.Clear();
}

// Follows the parameters through two decoders. The source has no values at first, so it reads them
// from the first decoder and writes none; the second decoder then gets the stored ones.
TEST_F(AudioSpatializer, AnAmbisonicClipPlaysThroughTheDecoderWithItsParametersKept)
{
    manager->m_AmbisonicDecoderPlugin = "Test Decoder";
    AudioClip* clip = Clip();
    clip->m_Ambisonic = true;
    AudioSource* source = Source(clip);
    source->SetVolume(0.5f);
    source->Play();
    SoundChannelInstance* channel = source->GetMainChannel().Get();
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->m_AmbisonicDecoderDSP, nullptr);
    EXPECT_EQ(g_DecoderData, source->GetAmbisonicData()) << "the decoder reads the source's block";
    const dynamic_array<float>* parameters = source->GetAmbisonicParameters();
    ASSERT_EQ(parameters->size(), 2u);
    EXPECT_FLOAT_EQ((*parameters)[0], 0.75f) << "unread values are read from the decoder";
    EXPECT_FLOAT_EQ((*parameters)[1], 0.125f);
    // Still zero, which proves that the values above were read and not first set by the host.
    EXPECT_EQ(g_DecoderWrites, 0);
    EXPECT_LT(Played(), 0.0f) << "the negating decoder is on the channel";
    EXPECT_GT(g_DecoderBlocks, 0);
    const AudioAmbisonicData* data = source->GetAmbisonicData();
    EXPECT_FLOAT_EQ(data->volume, 0.5f);
    EXPECT_EQ(data->outputSpeakerCount, source->GetParameterCache().speakerCount);

    // A new channel's decoder gets the stored values written.
    g_DecoderParameters[0] = g_DecoderParameters[1] = 0.0f;
    // Letting the channel go makes the next play create a fresh decoder. The globals were zeroed
    // just before, so the old values can come back only through DecoderSet.
    source->Stop(true);
    source->Play();
    // One write for each of the two parameters, counted from the zero checked above.
    EXPECT_EQ(g_DecoderWrites, 2);
    EXPECT_FLOAT_EQ(g_DecoderParameters[0], 0.75f);
    EXPECT_FLOAT_EQ(g_DecoderParameters[1], 0.125f);
    EXPECT_TRUE(log.warnings.empty());
}

// A decoder's own distance law replaces the source's attenuation of the
// ambisonic channel, blended by the source's spatial blend.
TEST_F(AudioSpatializer, TheDecodersDistanceLawGivesTheAmbisonicAttenuation)
{
    manager->m_AmbisonicDecoderPlugin = "Test Decoder";
    g_DecoderHasDistanceLaw = true;
    // SetUp does not reset this, so the test does it itself.
    g_DecoderDistanceAsked = -1.0f;
    AudioClip* clip = Clip();
    clip->m_Ambisonic = true;
    AudioSource* source = Source(clip);
    source->SetSpatialBlend(1.0f);
    source->Play();
    SoundChannelInstance* channel = source->GetMainChannel().Get();
    // Switched off right after the play that needed it and before the first ASSERT. A failing
    // ASSERT leaves the test body, and SetUp would not clear the flag for the next test.
    g_DecoderHasDistanceLaw = false;
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(channel->m_AmbisonicDecoderDSP, nullptr);
    // The order matters: the first call works out the distance in the cache, and the second passes
    // it to the decoder's law.
    source->UpdateParameterCache();
    source->ApplyCacheToChannel(*channel);
    EXPECT_FLOAT_EQ(g_DecoderDistanceAsked, source->GetParameterCache().distance);
    // With a spatial blend of 1 the law's 0.25 counts in full.
    EXPECT_FLOAT_EQ(channel->m_AmbisonicAttenuation, 0.25f);
}

// No decoder is chosen, so the clip must take the ordinary path: exactly one warning, a channel
// without a decoder, and a positive sample because nothing negates it.
TEST_F(AudioSpatializer, WithoutADecoderAnAmbisonicClipWarnsAndPlaysPlainly)
{
    AudioClip* clip = Clip();
    clip->m_Ambisonic = true;
    AudioSource* source = Source(clip);
    log.Clear();
    source->Play();
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be created "
                               "successfully. Make sure an ambisonic decoder is selected in the audio settings.");
    ASSERT_NE(source->GetMainChannel().Get(), nullptr);
    EXPECT_EQ(source->GetMainChannel()->m_AmbisonicDecoderDSP, nullptr);
    EXPECT_GT(Played(), 0.0f);
    log.Clear();
}
}
}

namespace AudioSpatializerTestsFile
{
namespace
{
// Checks its arguments as well as answering. It uses EXPECT because the ASSERT macros need a
// function that returns void, and this one returns the result code.
int QuarterLaw(AudioEffectState* state, float distance, float attenuation, float* out)
{
    EXPECT_NE(state, nullptr);
    EXPECT_FLOAT_EQ(distance, 2.0f);
    EXPECT_FLOAT_EQ(attenuation, 0.5f) << "the engine's own law comes in";
    *out = 0.25f;
    return 0;
}
// Writes 0 and then declines. A host that took the value despite the result would play silence,
// which the test can tell from the expected half level.
int DeclineLaw(AudioEffectState*, float, float, float* out)
{
    *out = 0.0f;
    return 1;
}

// Swaps the law between blocks on a playing source, so the callback must be read anew for each
// block and not just at the start.
TEST_F(AudioSpatializer, ASpatializersDistanceLawReplacesTheSourcesWhenItAnswers)
{
    Listener();
    manager->m_SpatializerPlugin = "Test Spatializer";
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(1.0f);
    TransformOf(*source).SetPosition(Vector3f(0, 0, 2));
    source->SetSpatialize(true);
    source->Play();
    Played();
    // The plug-in fills the callback into its data block.
    auto* data = const_cast<AudioSpatializerData*>(source->GetSpatializerData());
    ASSERT_NE(data, nullptr);
    const float tone = 8000.0f / 32768.0f;
    data->distanceAttenuationCallback = reinterpret_cast<void*>(&QuarterLaw);
    // 0.2441 * 0.25 = 0.0610, negated by the unit. The 0.25 replaces the source's 0.5; multiplied
    // together they would give 0.0305.
    EXPECT_NEAR(Played(), -tone * 0.25f, 1e-5f);
    data->distanceAttenuationCallback = reinterpret_cast<void*>(&DeclineLaw);
    EXPECT_NEAR(Played(), -tone * 0.5f, 1e-5f) << "a law that declines leaves the source's";
    data->distanceAttenuationCallback = nullptr;
}
}
}
