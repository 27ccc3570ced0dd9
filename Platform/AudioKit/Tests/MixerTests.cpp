/*
 * Checks the mixer by the samples it produces: gains, resampling, panning, clock-based delays,
 * channel groups and effect units. The Mixer tests change a setting on the fixture's system, mix a
 * few frames by hand and compare them, mostly exactly, with values worked out from constant or
 * ramp clips. The AudioKitUnmixed tests create their own systems and play each case twice, once
 * mixed and once just advanced, to show that both leave a channel in the same state. The callbacks
 * there count their calls in file-level integers, which every run sets back to zero.
 */
#include <cmath>
#include <cstring>

#include "Platform/AudioKit/Tests/KitFixture.h"

namespace audiokit::tests::MixerTestsFile
{
namespace
{
using Mixer = KitTest;

TEST_F(Mixer, GainsOfChannelGroupAndMasterMultiplySampleForSample)
{
    Sound* dc = Load(ClipFile("dc.vzpcm", Constant(8000, 0.5f)));
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("g", &group), kOk);
    ASSERT_EQ(group->setVolume(0.5f), kOk);
    // Started paused so that volume and group are in place before the first frame; otherwise the
    // setup could be heard.
    Channel* c = Play(dc, true);
    ASSERT_EQ(c->setVolume(0.5f), kOk);
    ASSERT_EQ(c->setChannelGroup(group), kOk);
    ASSERT_EQ(c->setPaused(false), kOk);
    // 3000 frames are two blocks of 1024 and 952 more. The gains 0.5 (clip) * 0.5 (channel) * 0.5
    // (group) give 0.125, exact in a float, and it must hold across the block borders too.
    const std::vector<float> out = Mix(3000); // not a whole number of blocks
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.125f) << "sample " << i;
}

TEST_F(Mixer, DoubleFrequencyReadsEverySecondSampleAndNegativePlaysBackwards)
{
    const std::vector<float> ramp = Ramp(4096);
    Sound* sound = Load(ClipFile("ramp.vzpcm", ramp));
    Channel* c = Play(sound, true);
    // Twice the clip's 48000 Hz advances two source frames per output frame. Output frame f is
    // therefore source frame 2 * f, up to 2998 of the ramp's 4096.
    ASSERT_EQ(c->setFrequency(96000.0f), kOk);
    ASSERT_EQ(c->setPaused(false), kOk);
    std::vector<float> out = Mix(1500);
    for (size_t f = 0; f < 1500; ++f)
        ASSERT_EQ(out[2 * f], ramp[2 * f]) << "frame " << f;

    // Half speed interpolates linearly between neighbours.
    ASSERT_EQ(c->setPosition(100, kTimeUnitPcm), kOk);
    // Each output frame now advances half a source frame: 100, 100.5, 101 and 101.5. out[2] is the
    // left sample of the second frame, midway between two neighbours, and out[4] falls exactly on
    // frame 101.
    ASSERT_EQ(c->setFrequency(24000.0f), kOk);
    out = Mix(4);
    EXPECT_FLOAT_EQ(out[2], 0.5f * (ramp[100] + ramp[101]));
    EXPECT_EQ(out[4], ramp[101]);

    ASSERT_EQ(c->setPosition(50, kTimeUnitPcm), kOk);
    // A negative rate steps backwards from the position set: frames 50, 49 and so on down to 41.
    ASSERT_EQ(c->setFrequency(-48000.0f), kOk);
    out = Mix(10);
    for (size_t f = 0; f < 10; ++f)
        EXPECT_EQ(out[2 * f], ramp[50 - f]);
}

TEST_F(Mixer, PanAndThreeDimensionalPanLevel)
{
    Sound* dc = Load(ClipFile("dc1.vzpcm", Constant(48000, 1.0f)));
    Channel* c = Play(dc);
    // Full pan leaves the near side at gain 1. A centred pan also gives 1 on both sides, as the
    // check at pan level 0 shows, so the 2D pan does not keep the power constant.
    ASSERT_EQ(c->setPan(-1.0f), kOk);
    std::vector<float> out = Mix(64);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f) << "pan -1 is silent on the right";

    ASSERT_EQ(c->setPan(0.0f), kOk);
    ASSERT_EQ(c->setMode(kMode3D), kOk);
    // Ten units along +x. The listener has its default attributes here, for which +x is to the
    // right.
    const Vector right{10, 0, 0};
    ASSERT_EQ(c->set3DAttributes(&right, nullptr), kOk);
    ASSERT_EQ(c->set3DPanLevel(0.0f), kOk);
    out = Mix(64);
    EXPECT_EQ(out[0], 1.0f) << "pan level 0 sounds as 2D";
    EXPECT_EQ(out[1], 1.0f);

    ASSERT_EQ(c->set3DPanLevel(1.0f), kOk);
    out = Mix(64);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f) << "+90 degrees is right only";
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);

    const Vector diagonal{5, 0, 5};
    // Halfway between straight ahead (+z) and right (+x). In 3D the squares of the two gains add
    // up to 1, and the right side remains the louder one.
    ASSERT_EQ(c->set3DAttributes(&diagonal, nullptr), kOk);
    out = Mix(64);
    EXPECT_NEAR(out[0] * out[0] + out[1] * out[1], 1.0f, 1e-5f) << "constant power at 45 degrees";
    EXPECT_GT(out[1], out[0]);

    // The listener turned to face the source puts it in the centre.
    const Vector forward{1, 0, 0}, up{0, 1, 0};
    ASSERT_EQ(c->set3DAttributes(&right, nullptr), kOk);
    // The nulls leave out position and velocity; just the orientation is given. Facing +x, the
    // listener has the source straight ahead, so both sides must match.
    ASSERT_EQ(system->set3DListenerAttributes(0, nullptr, nullptr, &forward, &up), kOk);
    out = Mix(64);
    EXPECT_NEAR(out[0], out[1], 1e-6f);
}

TEST_F(Mixer, ClockCountsTheFramesMixed)
{
    EXPECT_EQ(Clock(), 0u);
    Mix(1000);
    Mix(37);
    Mix(5000);
    // 1000 + 37 + 5000 = 6037. None of these is a multiple of 1024, so the clock counts the frames
    // asked for and not whole blocks.
    EXPECT_EQ(Clock(), 6037u);
}

TEST_F(Mixer, DelaysStartEndAndPauseAtTheirExactFrame)
{
    Sound* dc = Load(ClipFile("dc2.vzpcm", Constant(96000, 1.0f)));
    Channel* c = Play(dc, true);
    // Block 23 begins at 23 * 1024 = 23552, so the start falls 448 frames into it. The end at
    // 29000 falls 328 frames into block 28, which begins at 28672.
    const uint64_t start = Clock() + 24000;
    // Clock times are 64-bit and are passed as a high and a low half.
    ASSERT_EQ(c->setDelay(kDelayDspClockStart, unsigned(start >> 32), unsigned(start)), kOk);
    const uint64_t end = start + 5000;
    ASSERT_EQ(c->setDelay(kDelayDspClockEnd, unsigned(end >> 32), unsigned(end)), kOk);
    ASSERT_EQ(c->setPaused(false), kOk);
    const std::vector<float> out = Mix(40000); // 1024-frame blocks: 24000 falls inside one
    for (size_t f = 0; f < 40000; ++f)
    {
        // The start frame is heard and the end frame is not: exactly 5000 frames sound.
        const float expected = f >= 24000 && f < 29000 ? 1.0f : 0.0f;
        ASSERT_EQ(out[2 * f], expected) << "frame " << f;
    }
    bool playing = true;
    // The end time finishes the channel even though the clip of 96000 frames had far more to play.
    ASSERT_EQ(c->isPlaying(&playing), kOk);
    EXPECT_FALSE(playing);

    Channel* p = Play(dc);
    // Taken from the present clock, which the first mix has already moved on. Frames 0 to 776 of
    // the next mix sound, and 777 is the first silent one.
    const uint64_t pause = Clock() + 777;
    ASSERT_EQ(p->setDelay(kDelayDspClockPause, unsigned(pause >> 32), unsigned(pause)), kOk);
    const std::vector<float> paused = Mix(2000);
    EXPECT_EQ(paused[2 * 776], 1.0f);
    EXPECT_EQ(paused[2 * 777], 0.0f);
    bool isPaused = false;
    // The channel reports itself as paused afterwards, just as if setPaused had been called.
    ASSERT_EQ(p->getPaused(&isPaused), kOk);
    EXPECT_TRUE(isPaused);
}

TEST_F(Mixer, GroupsReparentHalveByAudibilityAndPassChannelsToTheMaster)
{
    Sound* dc = Load(ClipFile("dc3.vzpcm", Constant(48000, 1.0f)));
    ChannelGroup *a = nullptr, *b = nullptr, *leaf = nullptr;
    ASSERT_EQ(system->createChannelGroup("a", &a), kOk);
    ASSERT_EQ(system->createChannelGroup("b", &b), kOk);
    ASSERT_EQ(system->createChannelGroup("leaf", &leaf), kOk);
    ASSERT_EQ(a->addGroup(leaf), kOk);
    Channel* c = Play(dc);
    ASSERT_EQ(c->setChannelGroup(leaf), kOk);
    // Muting the parent silences a channel that sits in the group below it.
    ASSERT_EQ(a->setMute(true), kOk);
    EXPECT_EQ(Mix(16)[0], 0.0f);

    // A group has one parent, so adding leaf to b also takes it out of a; nothing has to be
    // removed first.
    ASSERT_EQ(b->addGroup(leaf), kOk);
    ChannelGroup* parent = nullptr;
    ASSERT_EQ(leaf->getParentGroup(&parent), kOk);
    EXPECT_EQ(parent, b);
    EXPECT_EQ(Mix(16)[0], 1.0f) << "the old, muted parent no longer mixes it";
    ASSERT_EQ(b->setAudibilityFactor(0.5f), kOk);
    EXPECT_EQ(Mix(16)[0], 0.5f);
    // A group cannot go under itself or under one of its descendants, since either would close a
    // loop in the tree.
    EXPECT_EQ(b->addGroup(b), kErrInvalidParam);
    EXPECT_EQ(leaf->addGroup(b), kErrInvalidParam) << "a group under its own child";

    ChannelGroup* top = nullptr;
    ASSERT_EQ(system->createChannelGroup("top", &top), kOk);
    ASSERT_EQ(top->addGroup(b), kOk);
    bool playing = false;
    // Playing is asked of the whole subtree: top holds b, b holds leaf, and leaf holds the
    // channel. a has lost leaf and so answers no.
    ASSERT_EQ(top->isPlaying(&playing), kOk);
    EXPECT_TRUE(playing) << "a channel two groups down";
    ASSERT_EQ(a->isPlaying(&playing), kOk);
    EXPECT_FALSE(playing);

    // The channel outlives its group and moves to the master. It thereby escapes the 0.5 factor of
    // b, which is why the next mix is back at 1.
    ASSERT_EQ(leaf->release(), kOk);
    ChannelGroup* now = nullptr;
    ASSERT_EQ(c->getChannelGroup(&now), kOk);
    EXPECT_EQ(now, master);
    EXPECT_EQ(Mix(16)[0], 1.0f);
    EXPECT_EQ(master->release(), kErrInvalidParam);
}

// Effect units ----------------------------------------------------------

Result Negate(DSPState*, float* in, float* out, unsigned frames, int inChannels, int)
{
    // The buffers are interleaved, so there are frames * inChannels samples to go through.
    for (unsigned i = 0; i < frames * unsigned(inChannels); ++i)
        out[i] = -in[i];
    return kOk;
}

// Reports success without touching the output buffer, which the effect test uses to check that the
// input is then passed on.
Result WriteNothing(DSPState*, float*, float*, unsigned, int, int) { return kOk; }

DSP* MakeUnit(System* system, const char* name, DSPReadCallback read)
{
    DSPDescription d{};
    // Copies at most one byte less than the array holds. The zeroed description supplies the
    // terminator, even for a name that fills the field.
    std::strncpy(d.name, name, sizeof(d.name) - 1);
    // May be null, as for the MasterDSP unit below; such a unit still takes its place in the
    // chain.
    d.read = read;
    DSP* dsp = nullptr;
    EXPECT_EQ(system->createDSP(&d, &dsp), kOk);
    return dsp;
}

TEST_F(Mixer, EffectUnitsNegatePassThroughAndBypass)
{
    Sound* dc = Load(ClipFile("dc4.vzpcm", Constant(48000, 0.25f)));
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("fx", &group), kOk);
    Channel* c = Play(dc);
    ASSERT_EQ(c->setChannelGroup(group), kOk);

    DSP* negate = MakeUnit(system, "Negate", &Negate);
    // The unit added last becomes the head of the group's chain.
    ASSERT_EQ(group->addDSP(negate, nullptr), kOk);
    DSP* head = nullptr;
    ASSERT_EQ(group->getDSPHead(&head), kOk);
    EXPECT_EQ(head, negate);
    EXPECT_EQ(Mix(16)[0], -0.25f);

    ASSERT_EQ(negate->setBypass(true), kOk);
    EXPECT_EQ(Mix(16)[0], 0.25f) << "a bypassed unit is skipped";
    ASSERT_EQ(negate->setBypass(false), kOk);

    DSP* silent = MakeUnit(system, "Quiet", &WriteNothing);
    // This unit is now in front of the negating one, so its input is -0.25, and that is what must
    // come through.
    ASSERT_EQ(group->addDSP(silent, nullptr), kOk);
    EXPECT_EQ(Mix(16)[0], -0.25f) << "a callback that writes nothing passes its input on";

    char name[32] = {};
    ASSERT_EQ(negate->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
    EXPECT_STREQ(name, "Negate");

    // Takes the unit out of the chain but keeps it alive: it is still used below and is released
    // separately.
    ASSERT_EQ(negate->remove(), kOk);
    EXPECT_EQ(Mix(16)[0], 0.25f);
    // A unit as its own input would be a loop and is refused.
    EXPECT_EQ(negate->addInput(negate, nullptr), kErrInvalidParam) << "no loops";
    // Released while still in the chain, which must close up around it. The group then still has a
    // head, although both added units are gone.
    ASSERT_EQ(silent->release(), kOk);
    EXPECT_EQ(Mix(16)[0], 0.25f);
    ASSERT_EQ(group->getDSPHead(&head), kOk);
    EXPECT_NE(head, nullptr);
    ASSERT_EQ(negate->release(), kOk);

    // A unit on the channel itself.
    DSP* onChannel = MakeUnit(system, "Negate", &Negate);
    ASSERT_EQ(c->addDSP(onChannel, nullptr), kOk);
    EXPECT_EQ(Mix(16)[0], -0.25f);
    // Stopping the channel does not release a unit added to it; the unit remains the caller's to
    // release.
    ASSERT_EQ(c->stop(), kOk);
    EXPECT_EQ(onChannel->release(), kOk);

    EXPECT_EQ(system->createDSPByPlugin(1, &onChannel), kErrUnsupported);
}

// The reverb unit beside the master group, moved the way the engine moves it.
TEST_F(Mixer, BuiltInReverbCanBeRoutedBelowTheMasterUnit)
{
    Sound* dc = Load(ClipFile("dc5.vzpcm", Constant(48000, 0.5f)));
    ChannelGroup* group = nullptr;
    ASSERT_EQ(system->createChannelGroup("FX", &group), kOk);
    Channel* c = Play(dc);
    ASSERT_EQ(c->setChannelGroup(group), kOk);
    // Has no read callback, so it does not alter the sound. As the latest unit added, it is the
    // master's head in the walk below.
    DSP* masterUnit = MakeUnit(system, "MasterDSP", nullptr);
    ASSERT_EQ(master->addDSP(masterUnit, nullptr), kOk);

    DSP *head = nullptr, *parent = nullptr, *target = nullptr;
    ASSERT_EQ(master->getDSPHead(&head), kOk);
    // From the head, one step up gives the parent. One step down and then another gives target;
    // the variable is used for both steps, so the second call starts from the first one's answer.
    ASSERT_EQ(head->getOutput(0, &parent, nullptr), kOk);
    ASSERT_EQ(head->getInput(0, &target, nullptr), kOk);
    ASSERT_EQ(target->getInput(0, &target, nullptr), kOk);
    int inputs = 0;
    ASSERT_EQ(parent->getNumInputs(&inputs), kOk);
    DSP* reverb = nullptr;
    // The reverb is found by its name among the parent's inputs, so its index there does not
    // matter.
    for (int i = 0; i < inputs; ++i)
    {
        DSP* d = nullptr;
        ASSERT_EQ(parent->getInput(i, &d, nullptr), kOk);
        char name[32] = {};
        ASSERT_EQ(d->getInfo(name, nullptr, nullptr, nullptr, nullptr), kOk);
        if (std::strcmp(name, "SFX Reverb") == 0)
            reverb = d;
    }
    ASSERT_NE(reverb, nullptr) << "an input of the master's parent";
    // The old output has to go before the new link is made, or the reverb would feed two places.
    // Afterwards the parent has a single input left, and the reverb a single output, to target.
    ASSERT_EQ(reverb->disconnectAll(false, true), kOk);
    ASSERT_EQ(target->addInput(reverb, nullptr), kOk);
    ASSERT_EQ(parent->getNumInputs(&inputs), kOk);
    EXPECT_EQ(inputs, 1);
    int outputs = 0;
    ASSERT_EQ(reverb->getNumOutputs(&outputs), kOk);
    EXPECT_EQ(outputs, 1);
    EXPECT_EQ(Mix(16)[0], 0.5f) << "the reverb is silent";
}

TEST_F(Mixer, UnitParametersAndConnectionMix)
{
    // Minimum 0, maximum 2, default 1. A new unit therefore reads 1, and setting 5 is accepted but
    // kept at 2.
    DSPParameterDesc params[1] = {{0.0f, 2.0f, 1.0f, "gain", "x", "A gain."}};
    DSPDescription d{};
    std::strcpy(d.name, "Params");
    d.numParameters = 1;
    d.parameters = params;
    int tag = 7;
    d.userData = &tag;
    DSP* dsp = nullptr;
    ASSERT_EQ(system->createDSP(&d, &dsp), kOk);
    float v = 0;
    ASSERT_EQ(dsp->getParameter(0, &v, nullptr, 0), kOk);
    EXPECT_EQ(v, 1.0f);
    ASSERT_EQ(dsp->setParameter(0, 5.0f), kOk);
    ASSERT_EQ(dsp->getParameter(0, &v, nullptr, 0), kOk);
    EXPECT_EQ(v, 2.0f) << "kept inside its range";
    // There is one parameter, at index 0, so index 1 is refused.
    EXPECT_EQ(dsp->setParameter(1, 0.0f), kErrInvalidParam);
    void* user = nullptr;
    // The pointer from the description is carried over to the unit without a setUserData call.
    ASSERT_EQ(dsp->getUserData(&user), kOk);
    EXPECT_EQ(user, &tag);

    Sound* dc = Load(ClipFile("dc6.vzpcm", Constant(48000, 0.5f)));
    Channel* c = Play(dc);
    DSPConnection* connection = nullptr;
    ASSERT_EQ(c->addDSP(dsp, &connection), kOk);
    // The unit has no read callback and passes its input on, so the halved result is the
    // connection's work: 0.5 * 0.5 = 0.25.
    ASSERT_EQ(connection->setMix(0.5f), kOk);
    EXPECT_EQ(Mix(16)[0], 0.25f);
    ASSERT_EQ(c->stop(), kOk);
    ASSERT_EQ(dsp->release(), kOk);
}

// A generator played as a channel.
Result Ones(DSPState*, float*, float* out, unsigned frames, int, int outChannels)
{
    // A generator has no input to go by, so it fills according to the output's channel count.
    for (unsigned i = 0; i < frames * unsigned(outChannels); ++i)
        out[i] = 1.0f;
    return kOk;
}

TEST_F(Mixer, PlayDspChannelCarriesItsUnitThroughVolumeAndPan)
{
    DSP* gen = MakeUnit(system, "Gen", &Ones);
    Channel* c = nullptr;
    // The third argument starts the channel paused, which leaves time to set volume and pan before
    // the unit is heard.
    ASSERT_EQ(system->playDSP(kChannelFree, gen, true, &c), kOk);
    EXPECT_EQ(Mix(16)[0], 0.0f) << "starts paused";
    ASSERT_EQ(c->setVolume(0.5f), kOk);
    ASSERT_EQ(c->setPan(1.0f), kOk);
    ASSERT_EQ(c->setPaused(false), kOk);
    const std::vector<float> out = Mix(16);
    // Pan 1 silences the left side, and the right one is the generator's 1.0 times the volume 0.5.
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.5f);
    // Releasing the unit does not end its channel: it continues to play, silently, until it is
    // stopped below.
    EXPECT_EQ(gen->release(), kOk);
    EXPECT_EQ(Mix(16)[1], 0.0f) << "its channel goes on silent";
    bool playing = false;
    ASSERT_EQ(c->isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
    ASSERT_EQ(c->stop(), kOk);
}

// Unmixed blocks (the no-sound output of a run nobody listens to) leave
// every channel where a mix of the same frames leaves it: position, end,
// pause and the clock; only the samples, a fed sound's read callback and
// the units' read callbacks are left out.
int g_Ends = 0;
// These counters belong to a single run, which zeroes them just before the case starts to play.
int g_Feeds = 0;
int g_UnitReads = 0;

Result CountEnd(Channel*, int, void*, void*)
{
    ++g_Ends;
    return kOk;
}

Result Feed(Sound*, void* data, unsigned length)
{
    ++g_Feeds;
    float* out = static_cast<float*>(data);
    // length is in bytes, four to a float.
    for (unsigned i = 0; i < length / 4; ++i)
        out[i] = 0.25f;
    return kOk;
}

Result CountUnitRead(DSPState*, float* in, float* out, unsigned frames, int inChannels, int)
{
    ++g_UnitReads;
    // Copies the input through unchanged, so counting the reads does not alter the mix.
    std::memcpy(out, in, size_t(frames) * size_t(inChannels) * sizeof(float));
    return kOk;
}

// The state one run ends in. paused and position are filled in just for a channel that still
// plays; for one that has ended they stay at their defaults, so they compare equal between the two
// runs.
struct Left
{
    uint64_t clock = 0;
    bool playing = false, paused = false;
    unsigned position = 0;
    int ends = 0, feeds = 0, unitReads = 0;
};

TEST(AudioKitUnmixed, BlocksGoByAsAMixWouldLeaveThem)
{
    struct Case
    {
        const char* name;
        unsigned frames;
        // Plays what the case plays on the system, paused or not.
        Channel* (*play)(System* system);
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. The checks after the loop pick cases by index, so their order matters.
    static const Case kCases[] = {
        {"a clip ending inside a block", 5000,
         [](System* s) {
             Sound* sound = nullptr;
             // The clip's 3000 frames end 952 frames into the third block of 1024, so the end does
             // not fall on a block border.
             s->createSound(ClipFile("unmixed-end.vzpcm", Constant(3000, 0.5f)).c_str(), kModeCreateSample, nullptr, &sound);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, false, &c);
             return c;
         }},
        {"a looping clip resampled from 44100 Hz in a group at pitch 0.7", 20000,
         [](System* s) {
             Sound* sound = nullptr;
             s->createSound(ClipFile("unmixed-loop.vzpcm", Ramp(4096), 1, 44100).c_str(), kModeCreateSample | kModeLoopNormal, nullptr, &sound);
             // The end is inclusive, making a loop of 2901 frames. At 44100 * 0.7 = 30870 Hz, the
             // 20000 output frames cover about 12862 source frames, so playback wraps several
             // times at a fractional step.
             sound->setLoopPoints(100, kTimeUnitPcm, 3000, kTimeUnitPcm);
             ChannelGroup* group = nullptr;
             s->createChannelGroup("pitched", &group);
             group->setPitch(0.7f);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, true, &c);
             c->setChannelGroup(group);
             c->setPaused(false);
             return c;
         }},
        {"a clip played backwards to its start", 3000,
         [](System* s) {
             Sound* sound = nullptr;
             s->createSound(ClipFile("unmixed-back.vzpcm", Ramp(8000)).c_str(), kModeCreateSample, nullptr, &sound);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, true, &c);
             // Going back one frame at a time from 2500, the clip's start is passed after 2501
             // frames, inside the 3000 of this case.
             c->setPosition(2500, kTimeUnitPcm);
             c->setFrequency(-48000.0f);
             c->setPaused(false);
             return c;
         }},
        {"a clip started and ended at clock frames", 10000,
         [](System* s) {
             Sound* sound = nullptr;
             s->createSound(ClipFile("unmixed-delay.vzpcm", Constant(96000, 1.0f)).c_str(), kModeCreateSample, nullptr, &sound);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, true, &c);
             // On a new system the clock starts at 0, so the high halves are 0 and the times can
             // be given as plain frame numbers. Both lie inside the 10000 frames of the case.
             c->setDelay(kDelayDspClockStart, 0, 2000);
             c->setDelay(kDelayDspClockEnd, 0, 7000);
             c->setPaused(false);
             return c;
         }},
        {"a clip paused at a clock frame", 3000,
         [](System* s) {
             Sound* sound = nullptr;
             s->createSound(ClipFile("unmixed-pause.vzpcm", Constant(96000, 1.0f)).c_str(), kModeCreateSample, nullptr, &sound);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, false, &c);
             // Set after an unpaused start without losing a frame, because this output does not
             // move until frames are asked for.
             c->setDelay(kDelayDspClockPause, 0, 777);
             return c;
         }},
        {"a sound fed by its read callback", 3000,
         [](System* s) {
             CreateSoundExInfo ex{};
             ex.size = sizeof(ex);
             ex.length = 0xFFFFFFFFu;
             ex.channels = 1;
             ex.defaultFrequency = 22050;
             ex.format = kFormatPcmFloat;
             ex.decodeBufferSize = 4096;
             ex.pcmReadCallback = &Feed;
             Sound* sound = nullptr;
             s->createSound(nullptr, kModeOpenUser | kModeCreateStream | kModeLoopOff, &ex, &sound);
             Channel* c = nullptr;
             s->playSound(kChannelFree, sound, false, &c);
             return c;
         }},
    };
    // Builds a new system for every run, so the clock starts at 0 and nothing carries over between
    // the mixed and the unmixed pass.
    const auto run = [](const Case& c, bool mixed) {
        Left left;
        System* s = nullptr;
        EXPECT_EQ(System_Create(&s), kOk);
        EXPECT_EQ(s->setOutput(kOutputManual), kOk);
        EXPECT_EQ(s->setSoftwareFormat(48000, kFormatPcmFloat, 0, 8, 1), kOk);
        EXPECT_EQ(s->setDSPBufferSize(1024, 4), kOk);
        EXPECT_EQ(s->init(8, 0, nullptr), kOk);
        ChannelGroup* master = nullptr;
        EXPECT_EQ(s->getMasterChannelGroup(&master), kOk);
        // A unit on the master sees every mixed block, so a count of zero shows that no unit was
        // run.
        DSP* unit = MakeUnit(s, "Counter", &CountUnitRead);
        EXPECT_EQ(master->addDSP(unit, nullptr), kOk);
        g_Ends = g_Feeds = g_UnitReads = 0;
        Channel* channel = c.play(s);
        EXPECT_NE(channel, nullptr) << c.name;
        if (channel)
        {
            EXPECT_EQ(channel->setCallback(&CountEnd), kOk);
        }
        if (mixed)
        {
            std::vector<float> out(size_t(c.frames) * 2);
            EXPECT_EQ(testing::MixManual(s, out.data(), c.frames), kOk);
        }
        else
            EXPECT_EQ(testing::AdvanceManual(s, c.frames), kOk);
        unsigned hi = 0, lo = 0;
        s->getDSPClock(&hi, &lo);
        left.clock = (uint64_t(hi) << 32) | lo;
        // Asked before update(), after which the handle of an ended channel is no longer valid.
        if (channel && channel->isPlaying(&left.playing) == kOk && left.playing)
        {
            channel->getPaused(&left.paused);
            channel->getPosition(&left.position, kTimeUnitPcm);
        }
        // End callbacks arrive from here, so the counters are copied after this call. They are
        // also copied before release(), so nothing it triggers is counted.
        EXPECT_EQ(s->update(), kOk);
        left.ends = g_Ends;
        left.feeds = g_Feeds;
        left.unitReads = g_UnitReads;
        EXPECT_EQ(s->release(), kOk);
        return left;
    };
    for (const Case& c : kCases)
    {
        const Left mixed = run(c, true);
        const Left unmixed = run(c, false);
        EXPECT_EQ(unmixed.clock, uint64_t(c.frames)) << c.name;
        EXPECT_EQ(unmixed.clock, mixed.clock) << c.name;
        EXPECT_EQ(unmixed.playing, mixed.playing) << c.name;
        EXPECT_EQ(unmixed.paused, mixed.paused) << c.name;
        EXPECT_EQ(unmixed.position, mixed.position) << c.name;
        EXPECT_EQ(unmixed.ends, mixed.ends) << c.name;
        // Without this check a counter that does not work would make the unmixed zero below
        // meaningless.
        EXPECT_GT(mixed.unitReads, 0) << c.name;
        EXPECT_EQ(unmixed.unitReads, 0) << c.name << ": no unit reads what nobody hears";
        EXPECT_EQ(unmixed.feeds, 0) << c.name;
    }
    // Guards against both runs agreeing for the wrong reason: the clip must really have ended, the
    // loop must really still play and the pause must really have come.
    EXPECT_FALSE(run(kCases[0], true).playing) << "the first case's clip ends";
    EXPECT_TRUE(run(kCases[1], false).playing) << "the looping clip plays on";
    EXPECT_TRUE(run(kCases[4], false).paused) << "the pause came at its frame";
}

TEST(AudioKitUnmixed, OnlyTheManualOutputAdvancesOnDemandAndTheSettingIsKept)
{
    EXPECT_EQ(SetNoSoundUnmixed(nullptr, true), kErrInvalidParam);
    EXPECT_EQ(testing::AdvanceManual(nullptr, 10), kErrInvalidParam);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    EXPECT_FALSE(testing::NoSoundUnmixed(s));
    ASSERT_EQ(s->setOutput(kOutputManual), kOk);
    // The output is the right one, but init() has not run, so there is nothing to advance yet.
    EXPECT_EQ(testing::AdvanceManual(s, 10), kErrInvalidParam) << "not started";
    // The setting can be made before init() and changed again afterwards, and it reads back at
    // once on both occasions.
    ASSERT_EQ(SetNoSoundUnmixed(s, true), kOk);
    EXPECT_TRUE(testing::NoSoundUnmixed(s));
    ASSERT_EQ(s->init(8, 0, nullptr), kOk);
    EXPECT_EQ(testing::AdvanceManual(s, 10), kOk);
    ASSERT_EQ(SetNoSoundUnmixed(s, false), kOk);
    EXPECT_FALSE(testing::NoSoundUnmixed(s));
    ASSERT_EQ(s->release(), kOk);
}
}
}
