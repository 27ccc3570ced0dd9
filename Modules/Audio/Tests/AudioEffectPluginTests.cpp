/*
 * Checks how a native effect definition is wrapped into a DSP unit of the kit. Each test fills a
 * definition, creates a handle from it, makes a unit and in most cases adds it to a channel group,
 * then mixes blocks by hand and looks at the samples. The callbacks reach their data through the
 * effect state that the unit keeps as its user data. Units are released before the handle, since
 * each holds a reference on it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Modules/Audio/AudioEffectPlugin.h"

namespace AudioEffectPluginTestsFile
{
namespace
{
// A kit on the manual output with a constant clip playing into one group.
class EffectBridge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(audiokit::System_Create(&system), audiokit::kOk);
        // With the manual output nothing is mixed until a test asks for it, so each test decides
        // how many blocks have gone by.
        ASSERT_EQ(system->setOutput(audiokit::kOutputManual), audiokit::kOk);
        ASSERT_EQ(system->setDSPBufferSize(1024, 4), audiokit::kOk);
        ASSERT_EQ(system->init(8, 0, nullptr), audiokit::kOk);
        audiokit::CreateSoundExInfo ex{};
        ex.size = sizeof(ex);
        ex.channels = 1;
        ex.defaultFrequency = 48000;
        ex.format = audiokit::kFormatPcmFloat;
        ex.pcmReadCallback = &Constant;
        // Practically endless, so the constant signal does not run out in the few blocks a test
        // mixes.
        ex.length = 0xFFFFFFFFu;
        audiokit::Sound* sound = nullptr;
        ASSERT_EQ(system->createSound(nullptr, audiokit::kModeOpenUser, &ex, &sound), audiokit::kOk);
        ASSERT_EQ(system->createChannelGroup("effects", &group), audiokit::kOk);
        audiokit::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(audiokit::kChannelFree, sound, false, &channel), audiokit::kOk);
        ASSERT_EQ(channel->setChannelGroup(group), audiokit::kOk);
        // The audio state is shared between tests, and some of them advance or overwrite its tick.
        // Each one therefore starts again from tick 0, with the block size given to the kit above.
        GetAudioState() = AudioState{0, kAudioEffectStatePlaying, 48000, 1024};
    }
    void TearDown() override { system->release(); }

    static audiokit::Result Constant(audiokit::Sound*, void* data, unsigned length)
    {
        float* f = static_cast<float*>(data);
        // The length is in bytes, so a quarter of it is the number of floats.
        for (unsigned i = 0; i < length / 4; ++i)
            f[i] = 0.5f;
        return audiokit::kOk;
    }

    float Mixed(unsigned frames = 1024)
    {
        std::vector<float> out(size_t(frames) * 2);
        EXPECT_EQ(audiokit::testing::MixManual(system, out.data(), frames), audiokit::kOk);
        // The first channel of the last frame, index 2046 for 1024 frames. Looking at the end of
        // the block gives one value to compare with the constant 0.5.
        return out[2 * (frames - 1)];
    }

    audiokit::System* system = nullptr;
    audiokit::ChannelGroup* group = nullptr;
};

AudioEffectDefinition Definition(const char* name)
{
    AudioEffectDefinition d{};
    d.structSize = sizeof(d);
    d.parameterStructSize = sizeof(AudioEffectParameterDefinition);
    // The definition is zeroed first and one byte is held back, so a name that is too long is cut
    // but still terminated.
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    return d;
}

// A gain effect: parameter 0 scales the input.
struct Gain
{
    float gain = 1.0f;
};

int GainCreate(AudioEffectState* s)
{
    // The data is the pointer given to CreateDSP. Nothing is allocated here, so the caller's Gain
    // has to outlive the unit.
    static_cast<Gain*>(s->effectData)->gain = 1.0f;
    return 0;
}
int GainProcess(AudioEffectState* s, float* in, float* out, unsigned frames, int inChannels, int)
{
    const float g = static_cast<Gain*>(s->effectData)->gain;
    // Samples are interleaved, so one flat loop covers them: with two channels, 1024 frames are
    // 2048 floats.
    for (unsigned i = 0; i < frames * unsigned(inChannels); ++i)
        out[i] = in[i] * g;
    return 0;
}
int GainSet(AudioEffectState* s, int index, float value)
{
    if (index != 0)
        return 1;
    static_cast<Gain*>(s->effectData)->gain = value;
    return 0;
}

TEST_F(EffectBridge, GainDefinitionScalesTheMixAndItsParameterChangesIt)
{
    AudioEffectParameterDefinition params[1] = {{"Gain", "x", "Output gain.", 0.0f, 4.0f, 1.0f, 1.0f, 1.0f}};
    AudioEffectDefinition d = Definition("Gain");
    d.numParameters = 1;
    d.parameters = params;
    d.create = &GainCreate;
    d.process = &GainProcess;
    d.setFloatParameter = &GainSet;
    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    Gain gain;
    audiokit::DSP* dsp = handle->CreateDSP(system, &gain, nullptr, nullptr, nullptr);
    ASSERT_NE(dsp, nullptr);
    ASSERT_EQ(group->addDSP(dsp, nullptr), audiokit::kOk);
    EXPECT_EQ(Mixed(), 0.5f);
    ASSERT_EQ(dsp->setParameter(0, 2.0f), audiokit::kOk);
    // 0.5 x 2.0 = 1.0, where the gain of 1.0 set on creation gave 0.5 above.
    EXPECT_EQ(Mixed(), 1.0f) << "from the next block";
    char name[32] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), audiokit::kOk);
    EXPECT_STREQ(name, "Gain");
    // Creating the handle counts one reference and the unit adds another. Releasing the unit takes
    // its own back and removes the effect from the mix, which returns to 0.5; the handle's Release
    // gives up the last.
    EXPECT_EQ(handle->GetDescription().references, 2) << "the handle and the unit";
    ASSERT_EQ(dsp->release(), audiokit::kOk);
    EXPECT_EQ(handle->GetDescription().references, 1);
    EXPECT_EQ(Mixed(), 0.5f);
    handle->Release();
}

// The master unit's way of keeping the DSP tick: it adds each block.
int Tick(AudioEffectState* s, float* in, float* out, unsigned frames, int, int outChannels)
{
    // Counts through the state's internal pointer. The test then reads the same AudioState, so two
    // blocks of 1024 show up as 1024 and 2048.
    s->internal->dspTick += frames;
    std::memcpy(out, in, sizeof(float) * frames * unsigned(outChannels));
    return 0;
}

TEST_F(EffectBridge, StateFollowsTheAudioStateAndATickingUnitAdvancesIt)
{
    AudioEffectDefinition d = Definition("MasterDSP");
    d.process = &Tick;
    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    EXPECT_EQ(handle->GetDescription().kitDescription.numParameters, 0);
    EXPECT_EQ(handle->GetDescription().kitDescription.parameters, nullptr);
    audiokit::DSP* dsp = handle->CreateDSP(system, &GetAudioState(), nullptr, nullptr, nullptr);
    audiokit::ChannelGroup* master = nullptr;
    ASSERT_EQ(system->getMasterChannelGroup(&master), audiokit::kOk);
    // Added to the master group, which the effects group plays into, so the unit sees the constant
    // signal.
    ASSERT_EQ(master->addDSP(dsp, nullptr), audiokit::kOk);
    EXPECT_EQ(Mixed(1024), 0.5f) << "the input copied through";
    EXPECT_EQ(GetAudioState().dspTick, 1024u);
    Mixed(1024);
    EXPECT_EQ(GetAudioState().dspTick, 2048u);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), audiokit::kOk);
    // The unit's user data is the effect state itself, which lets the test read the fields a
    // callback would be given.
    const AudioEffectState& state = *static_cast<AudioEffectState*>(userData);
    EXPECT_EQ(state.structSize, 80u);
    EXPECT_EQ(state.hostApiVersion, 0x10402u);
    EXPECT_EQ(state.sampleRate, 48000u);
    EXPECT_EQ(state.flags & kAudioEffectStatePlaying, kAudioEffectStatePlaying);
    ASSERT_EQ(dsp->release(), audiokit::kOk);
    handle->Release();
}

TEST_F(EffectBridge, NamesAreCutAndMissingCallbacksAnswerNothing)
{
    AudioEffectParameterDefinition params[1] = {};
    std::memcpy(params[0].name, "ABCDEFGHIJKLMNOPQRST", 16); // 20 characters, no terminator in 16
    params[0].description = "twenty";
    params[0].max = 1.0f;
    AudioEffectDefinition d = Definition("NoCallbacks");
    d.numParameters = 1;
    d.parameters = params;
    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    // The 16 copied letters, A to P, fill the field with no room for a terminator. The wrapper
    // keeps 15, A to O, and ends the string itself.
    EXPECT_STREQ(handle->GetDescription().kitParameters[0].name, "ABCDEFGHIJKLMNO");
    params[0].description = "changed"; // the wrapper keeps its own copy
    EXPECT_STREQ(handle->GetDescription().kitParameters[0].description, "twenty");
    audiokit::DSP* dsp = handle->CreateDSP(system, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(group->addDSP(dsp, nullptr), audiokit::kOk);
    EXPECT_EQ(Mixed(), 0.5f) << "no process callback: the kit's pass-through stands";
    // With no callback behind them, setting a parameter and resetting still answer kOk instead of
    // an error.
    EXPECT_EQ(dsp->setParameter(0, 0.5f), audiokit::kOk);
    EXPECT_EQ(dsp->reset(), audiokit::kOk);
    ASSERT_EQ(dsp->release(), audiokit::kOk);
    handle->Release();
}

int Fails(AudioEffectState*, int, float) { return 7; }

TEST_F(EffectBridge, DefinitionFailuresReachTheKitAs80AndAUnitWithoutStateAs36)
{
    AudioEffectParameterDefinition params[1] = {{"P", "", nullptr, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f}};
    AudioEffectDefinition d = Definition("Failing");
    d.numParameters = 1;
    d.parameters = params;
    d.setFloatParameter = &Fails;
    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    audiokit::DSP* dsp = handle->CreateDSP(system, nullptr, nullptr, nullptr, nullptr);
    // The 7 that the callback returned is not handed on. The kit gets this one fixed error for it.
    EXPECT_EQ(dsp->setParameter(0, 0.5f), audiokit::kErrUnsupported);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), audiokit::kOk);
    // Taking the user data away leaves the unit without its state, so its callbacks answer
    // kErrInvalidHandle and do not call the definition.
    ASSERT_EQ(dsp->setUserData(nullptr), audiokit::kOk);
    EXPECT_EQ(dsp->setParameter(0, 0.5f), audiokit::kErrInvalidHandle);
    EXPECT_EQ(dsp->reset(), audiokit::kErrInvalidHandle);
    // Put back before the release, so that the unit is let go with its state in place.
    ASSERT_EQ(dsp->setUserData(userData), audiokit::kOk);
    ASSERT_EQ(dsp->release(), audiokit::kOk);
    handle->Release();
}

// A side-chain target: its buffer is cleared after each block, and before
// the call when a block was skipped.
std::vector<float> g_SeenSideChain;
int SeeSideChain(AudioEffectState* s, float*, float*, unsigned, int, int)
{
    // Copied during the call, because the buffer is zeroed as soon as the block is done.
    g_SeenSideChain.assign(s->sideChainBuffer, s->sideChainBuffer + 4);
    return 0;
}

TEST_F(EffectBridge, SideChainIsClearedAfterEachBlockAndBeforeOneAfterASkip)
{
    AudioEffectDefinition d = Definition("SideChain");
    d.flags = kAudioEffectIsSideChainTarget;
    d.process = &SeeSideChain;
    EffectPluginHandle* handle = EffectPluginHandle::Create(d);
    // Room for one block of 1024 frames in two channels. The unit works on this memory directly,
    // so the vector has to live until the release.
    std::vector<float> sideChain(1024 * 2, 0.25f);
    audiokit::DSP* dsp = handle->CreateDSP(system, nullptr, sideChain.data(), nullptr, nullptr);
    ASSERT_EQ(group->addDSP(dsp, nullptr), audiokit::kOk);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), audiokit::kOk);
    EXPECT_TRUE(static_cast<AudioEffectState*>(userData)->flags & kAudioEffectStateSideChainTarget);

    Mixed(1024); // tick 0, previous 0: not a skip
    EXPECT_EQ(g_SeenSideChain[0], 0.25f) << "the sender's samples are seen";
    EXPECT_EQ(sideChain[0], 0.0f) << "and cleared after the block";

    // Filled again because the first block left the buffer at zero.
    std::fill(sideChain.begin(), sideChain.end(), 0.25f);
    // No ticking unit runs in this test, so the tick would stay at 0. Moving it by hand to 5000,
    // further than one block of 1024, is what makes the unit see a gap.
    GetAudioState().dspTick = 5000; // a block went by without this unit
    Mixed(1024);
    EXPECT_EQ(g_SeenSideChain[0], 0.0f) << "stale samples cleared first";
    ASSERT_EQ(dsp->release(), audiokit::kOk);
    handle->Release();
}

TEST_F(EffectBridge, SpatializerGetsItsOwnDataOrTheSharedListenerData)
{
    AudioEffectDefinition d = Definition("Spatializer");
    d.flags = kAudioEffectIsSpatializer;
    EffectPluginHandle* spatializer = EffectPluginHandle::Create(d);
    AudioSpatializerData* data = nullptr;
    audiokit::DSP* a = spatializer->CreateDSP(system, nullptr, nullptr, nullptr, &data);
    ASSERT_NE(data, nullptr);
    // Elements 0 and 5 lie on the diagonal of a 4x4 matrix and element 1 beside it, so these
    // values fit matrices that start as the identity.
    EXPECT_EQ(data->listenerMatrix[0], 1.0f);
    EXPECT_EQ(data->sourceMatrix[5], 1.0f);
    EXPECT_EQ(data->listenerMatrix[1], 0.0f);

    AudioSpatializerData shared{};
    SetSharedSpatializerListenerData(&shared);
    AudioEffectDefinition e = Definition("UsesListener");
    e.flags = kAudioEffectUsesSharedListenerData;
    EffectPluginHandle* listener = EffectPluginHandle::Create(e);
    AudioSpatializerData* got = nullptr;
    audiokit::DSP* b = listener->CreateDSP(system, nullptr, nullptr, nullptr, &got);
    // The very same pointer comes back, so the listener data is shared and not copied for the
    // unit.
    EXPECT_EQ(got, &shared);
    // The shared pointer leads to a local variable, so it is cleared before that goes out of scope
    // and a later test could pick it up.
    SetSharedSpatializerListenerData(nullptr);
    ASSERT_EQ(a->release(), audiokit::kOk);
    ASSERT_EQ(b->release(), audiokit::kOk);
    spatializer->Release();
    listener->Release();
}
}
}
