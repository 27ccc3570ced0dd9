/*
 * Runs mixers built from small in-memory constants against the kit and compares what the runtime
 * holds with what the kit objects report. Most tests take FourGroups, change a few fields,
 * construct an AudioMixer and call EnsureRuntime, because GetRuntime gives null while no runtime
 * exists. To hear a mixer, a test hangs its master under the manager's group, plays the fixture's
 * tone into one group and pulls blocks by hand with MixPeak. The later tests hand mixers to the
 * manager and follow the routing between mixers, sources and the manager's own group. Tests that
 * provoke errors clear the shared log afterwards.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Audio/mixer/AudioMixer.h"
#include "Modules/Audio/Tests/SoundKitTest.h"

namespace audiotest
{
namespace
{
// Master (0) with Music (1) and its Drums (2), and Effects (3); one volume
// parameter per group, then the wet level of a kit unit on Music (4).
AudioMixerConstant FourGroups()
{
    AudioMixerConstant c;
    const char* names[] = {"Master", "Music", "Drums", "Effects"};
    // Each entry is the index of the parent, with -1 for the root. A parent is listed before its
    // children.
    const int parents[] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
    {
        AudioMixerConstant::Group g;
        g.parent = parents[i];
        g.name = names[i];
        // The first word alone tells the groups apart: 100 for Master up to 103 for Effects.
        g.id[0] = uint32_t(100 + i);
        // Parameter i is the volume of group i, so slots 0 to 3 of a snapshot can be read as group
        // indices. The tests count on this when they put -20 in slot 1 to turn Music down.
        g.volumeParameter = i;
        c.groups.push_back(g);
    }
    AudioMixerConstant::Effect unit;
    unit.type = 1;
    unit.group = 1;
    // Slot 4 comes right after the four volumes, so the defaults and each snapshot need five
    // values.
    unit.wetParameter = 4;
    c.effects.push_back(unit);
    // Levels are in decibels: 0 leaves every group at gain 1 and the unit fully wet.
    c.defaults = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    // Snapshot 0 is a copy of the defaults, so a test that changes a default has to change it here
    // too. A snapshot pushed by a test gets index 1.
    AudioMixerConstant::Snapshot snapshot;
    snapshot.values = c.defaults;
    c.snapshots.push_back(snapshot);
    return c;
}

// Points into the constant itself, so the result is good only until its groups vector is resized
// or destroyed.
const uint32_t* IdOf(const AudioMixerConstant& c, int group) { return c.groups[size_t(group)].id; }

// Adds the means to hear a mixer to the kit fixture: PlayToneIn starts a sound in one group, and
// MixPeak then pulls blocks through the kit and measures them.
class MixerTest : public SoundKitTest
{
protected:
    // The test tone playing on `group`, one frame later.
    SoundChannel PlayToneIn(audiokit::ChannelGroup* group)
    {
        tone = sounds->GetHandle(Resource("mem:/sounds/tone.pcm"), 0, kSample, 0, nullptr, false);
        // Frames are run for as long as the handle reports that it is opening, so the channel is
        // not requested in the middle of a load.
        FramesWhile(tone, SoundHandle::kLoadStateOpening);
        SoundChannel channel = tone.CreateChannel(false);
        // An invalid channel is handed back as it is, so callers assert IsValid before they use
        // it.
        if (channel.IsValid())
            channel->setChannelGroup(group);
        Frame();
        return channel;
    }
    // The loudest sample of `blocks` mixed blocks of 1024 frames.
    float MixPeak(int blocks)
    {
        // Room for 1024 frames of two channels.
        std::vector<float> out(1024 * 2);
        float peak = 0.0f;
        for (int block = 0; block < blocks; ++block)
        {
            EXPECT_EQ(audiokit::testing::MixManual(kit, out.data(), 1024), audiokit::kOk);
            // Starts again with each block, so the result is the peak of the last block alone. The
            // earlier blocks only carry the mix forward.
            peak = 0.0f;
            for (float v : out)
                peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
    // Held by the fixture so that the handle lasts beyond PlayToneIn, while the returned channel
    // is still playing.
    SoundHandle tone;

    // Gives one bool per group in group order, so a test can compare the whole set at once. The
    // mixer must already have a runtime.
    std::vector<bool> Muted(AudioMixer& mixer)
    {
        std::vector<bool> muted;
        for (uint8_t m : mixer.GetRuntime()->groupMuted)
            muted.push_back(m != 0);
        return muted;
    }
};
}

TEST(AudioMixerGains, DecibelsBecomeGainsThroughTheFastPowerOfTwo)
{
    struct Case
    {
        float dB, gain, tolerance;
    };
    // -80 dB is the floor: there and below the gain is exactly 0, while -79 dB still gives
    // 10^(-79/20), about 0.000112. A tolerance of 0 demands the exact value; the others leave room
    // for the approximation.
    const Case cases[] = {{-100.0f, 0.0f, 0.0f}, {-80.0f, 0.0f, 0.0f}, {-79.0f, 0.000112f, 0.000002f}, {0.0f, 1.0f, 0.0f},
                          {-6.0f, 0.501f, 0.003f},  {6.0f, 1.995f, 0.01f}, {-20.0f, 0.1f, 0.001f}};
    for (const Case& c : cases)
        EXPECT_NEAR(AudioMixerRuntime::DecibelToGain(c.dB), c.gain, c.tolerance) << c.dB;
    // An exponent of -300 is far outside the range of a float, so it has to be clamped before the
    // result is formed.
    EXPECT_EQ(AudioMixerRuntime::FastExp2(-300.0f), std::ldexp(1.0f, -127)) << "the exponent stops at -127";
    // With the first argument false the threshold plays no part and the level is 0.
    EXPECT_EQ(AudioMixer::SuspendLevel(false, -40.0f), 0.0f);
    // Divides by 10, as for a power: -40 dB gives 10^-4. DecibelToGain divides by 20 and would
    // give 0.01.
    EXPECT_NEAR(AudioMixer::SuspendLevel(true, -40.0f), 0.0001f, 0.000005f) << "about 10^(dB/10)";
}

TEST_F(MixerTest, SoloSilencesEveryBranchButItsOwnAndMuteSilencesChildren)
{
    AudioMixer mixer("Mixer", FourGroups());
    ASSERT_TRUE(mixer.EnsureRuntime());
    EXPECT_EQ(Muted(mixer), (std::vector<bool>{false, false, false, false}));

    // The mixer keeps its own constant, and edits to it show in the flags once UpdateMuteSolo has
    // worked them out again.
    mixer.GetConstant().groups[1].solo = 1;
    mixer.GetConstant().groups[3].mute = 1; // no say while a solo is on
    mixer.UpdateMuteSolo();
    // Drums stays audible as a child of the soloed Music. Master gets the flag although Music
    // hangs below it, so under a solo a flagged parent does not flag its children.
    EXPECT_EQ(Muted(mixer), (std::vector<bool>{true, false, false, true}));

    mixer.GetConstant().groups[1].solo = 0;
    mixer.UpdateMuteSolo();
    EXPECT_EQ(Muted(mixer), (std::vector<bool>{false, false, false, true})) << "the mute flags again";

    mixer.GetConstant().groups[3].mute = 0;
    mixer.GetConstant().groups[1].mute = 1;
    mixer.UpdateMuteSolo();
    EXPECT_EQ(Muted(mixer), (std::vector<bool>{false, true, true, false})) << "a muted parent silences its children";

    // A muted group resolves to the muted root, an unknown one to nothing.
    AudioMixerMemory& runtime = *mixer.GetRuntime();
    EXPECT_EQ(mixer.GetGroupChannelGroup(IdOf(mixer.GetConstant(), 2)), runtime.muteGroup);
    EXPECT_EQ(mixer.GetGroupChannelGroup(IdOf(mixer.GetConstant(), 3)), runtime.groups[3]);
    // No group has 7 as its first id word.
    const uint32_t unknown[4] = {7, 7, 7, 7};
    EXPECT_EQ(mixer.GetGroupChannelGroup(unknown), nullptr);
    char name[32] = {};
    runtime.muteGroup->getName(name, sizeof(name));
    EXPECT_STREQ(name, "MuteGroup");
}

TEST_F(MixerTest, AWetLevelAtMinus80BypassesAKitUnitAndSilencesItsWetPath)
{
    struct Case
    {
        float dB;
        bool bypassed;
        float wet;
    };
    // The wet level shares the floor of the volumes. At -80 dB the gain is 0 and the unit can be
    // bypassed; at -79 dB it is 0.000112, small but audible to the kit, so the unit has to run.
    const Case cases[] = {{-80.0f, true, 0.0f}, {-79.0f, false, 0.000112f}, {0.0f, false, 1.0f}};
    for (const Case& c : cases)
    {
        AudioMixerConstant constant = FourGroups();
        constant.defaults[4] = c.dB;
        // Snapshot 0 still holds the old defaults that FourGroups copied, so it needs the new
        // level as well.
        constant.snapshots[0].values = constant.defaults;
        AudioMixer mixer("Mixer", constant);
        ASSERT_TRUE(mixer.EnsureRuntime());
        const AudioMixerMemory::Effect& unit = mixer.GetRuntime()->effects[0];
        ASSERT_NE(unit.dsp, nullptr);
        ASSERT_NE(unit.wet, nullptr);
        ASSERT_NE(unit.dry, nullptr) << "a unit with a wet level has a dry path around it";
        bool bypass = false;
        unit.dsp->getBypass(&bypass);
        EXPECT_EQ(bypass, c.bypassed) << c.dB;
        // Neither level can be -1, so a getter that writes nothing fails the checks below.
        float wet = -1.0f, dry = -1.0f;
        unit.wet->getMix(&wet);
        unit.dry->getMix(&dry);
        EXPECT_NEAR(wet, c.wet, 0.000002f) << c.dB;
        // Wet and dry add up to 1: at -79 dB they are 0.000112 and 0.999888.
        EXPECT_NEAR(dry, 1.0f - c.wet, 0.000002f) << c.dB;
    }
}

TEST_F(MixerTest, TransitionTypesMoveAsTheirRulesSay)
{
    struct Case
    {
        int type;
        float time;
        std::vector<float> deltas; // update steps
        std::vector<float> expected;
    };
    // Music moves from 0 to -20 dB, and each expected value belongs to the delta at the same
    // position. Progress is the sum of the deltas over the time: a linear move at 0.25 gives -5,
    // and a squared one at 0.5 has covered 0.25 of the way, also -5.
    const Case cases[] = {
        {4, 1.0f, {0.1f, 0.5f}, {-20.0f, -20.0f}},                // at the first update after the start
        {5, 1.0f, {0.5f, 0.4f, 0.1f}, {0.0f, 0.0f, -20.0f}},      // only at progress 1
        {0, 1.0f, {0.25f, 0.25f}, {-5.0f, -10.0f}},               // linear
        {2, 1.0f, {0.5f, 0.5f}, {-5.0f, -20.0f}},                 // squared
        {0, 0.0f, {0.0f}, {-20.0f}},                              // no time: at once
        {9, 1.0f, {0.5f}, {0.0f}},                                // an unknown type gives 0
    };
    for (const Case& c : cases)
    {
        AudioMixerConstant constant = FourGroups();
        AudioMixerConstant::Snapshot quiet;
        quiet.values = {0.0f, -20.0f, 0.0f, 0.0f, 0.0f};
        quiet.transitionType = c.type == 9 ? 0 : c.type;
        // Type 9 goes in as an override for parameter 1 while the snapshot itself stays linear.
        // The row therefore also shows that an override wins: a linear move at 0.5 would give -10,
        // not 0.
        if (c.type == 9)
            quiet.overrides.push_back({1, 9});
        constant.snapshots.push_back(quiet);
        AudioMixer mixer("Mixer", constant);
        ASSERT_TRUE(mixer.EnsureRuntime());
        AudioMixerMemory& runtime = *mixer.GetRuntime();
        AudioMixerRuntime::TransitionToSnapshot(mixer.GetConstant(), runtime, 1, c.time);
        for (size_t i = 0; i < c.deltas.size(); ++i)
        {
            mixer.UpdateRuntime(c.deltas[i]);
            EXPECT_NEAR(runtime.current[1], c.expected[i], 1e-4f) << "type " << c.type << " step " << i;
        }
        // The value must reach the kit as well. Comparing with DecibelToGain instead of a literal
        // takes its approximation error out, which allows the tight tolerance; -20 dB is a factor
        // of about 0.1.
        float factor = 0.0f;
        runtime.groups[1]->getAudibilityFactor(&factor);
        EXPECT_NEAR(factor, AudioMixerRuntime::DecibelToGain(c.expected.back()), 1e-5f) << "the group hears the value";
    }
}

TEST_F(MixerTest, SendsWithoutAListenerAreSkippedAndUnknownPlugInsReported)
{
    AudioMixerConstant constant = FourGroups();
    AudioMixerConstant::Effect send;
    // Type -3 is a send, and sendTarget is an index into the effects. Index 0 is the unit
    // FourGroups put on Music, which is no receive.
    send.type = -3;
    send.group = 3;
    send.sendTarget = 0; // the kit unit has no buffer
    constant.effects.push_back(send);
    AudioMixerConstant::Effect plugIn;
    // Type 1000 leads to the only entry of pluginNames, the name quoted in the first error.
    plugIn.type = 1000;
    plugIn.group = 2;
    constant.effects.push_back(plugIn);
    constant.pluginNames.push_back("Imaginary Echo");
    AudioMixer mixer("Mixer", constant);
    // The runtime starts all the same. An effect that cannot be made keeps its slot with a null
    // dsp, so effect indices still match the constant.
    ASSERT_TRUE(mixer.EnsureRuntime());
    EXPECT_EQ(mixer.GetRuntime()->effects[1].dsp, nullptr);
    EXPECT_EQ(mixer.GetRuntime()->effects[2].dsp, nullptr);
    // Both errors belong to the plug-in: one for the failed search by name, one for the failed
    // creation.
    ASSERT_EQ(log.errors.size(), 2u) << "nothing for the send";
    EXPECT_EQ(log.errors[0], "Audio effect Imaginary Echo could not be found. Check that the project contains the correct native audio plugin "
                             "libraries and that the importer settings are set up correctly.");
    EXPECT_EQ(log.errors[1], "AudioMixer: Instantiation of DSP effect of type 1000 failed. The target platform does not seem to support it.\n");
    log.Clear();
}

TEST_F(MixerTest, ASendReachesItsReceiveAndTheBufferStartsEachBlockEmpty)
{
    AudioMixerConstant constant = FourGroups();
    AudioMixerConstant::Effect receive;
    // Type -4 is a receive. The kit unit already has index 0, so this one gets index 1, which the
    // send names as its target.
    receive.type = -4;
    receive.group = 1;
    constant.effects.push_back(receive); // 1
    AudioMixerConstant::Effect send;
    send.type = -3;
    send.group = 3;
    send.sendTarget = 1;
    constant.effects.push_back(send); // 2
    AudioMixer mixer("Mixer", constant);
    ASSERT_TRUE(mixer.EnsureRuntime());
    AudioMixerMemory& runtime = *mixer.GetRuntime();
    ASSERT_NE(runtime.effects[1].buffer, nullptr);
    EXPECT_EQ(runtime.effects[2].buffer, runtime.effects[1].buffer) << "the send shares its target's buffer";
    AudioMixerRuntime::ReparentMaster(runtime, manager->GetChannelGroup_FX_UseVolume());

    // A tone on Effects only; Music hears it through the receive.
    SoundChannel channel = PlayToneIn(runtime.groups[3]);
    ASSERT_TRUE(channel.IsValid());
    // Sent at level 1 and received on top of the direct path: the buffer
    // holds at most one block of the send, never a sum of blocks.
    const float peak = MixPeak(4);
    EXPECT_GT(peak, 0.1f);
    EXPECT_LT(peak, 1.0f);
    channel->Stop();
}

TEST_F(MixerTest, AutoSuspendDeactivatesASilentMasterAndAPlayingChannelWakesIt)
{
    AudioMixerConstant constant = FourGroups();
    AudioMixer mixer("Mixer", constant);
    // Set before the runtime exists, so the master is already judged by it in EnsureRuntime; the
    // first check below comes without any update.
    mixer.SetSuspend(true, -80.0f);
    ASSERT_TRUE(mixer.EnsureRuntime());
    AudioMixerMemory& runtime = *mixer.GetRuntime();
    audiokit::DSP* head = nullptr;
    ASSERT_EQ(runtime.groups[0]->getDSPHead(&head), audiokit::kOk);
    // Starts as true, so the check passes only if the kit really reports false.
    bool active = true;
    head->getActive(&active);
    EXPECT_FALSE(active) << "nothing plays and the level is below the threshold";

    // Drums lies two levels below the master, so a channel deep in the tree has to count as
    // activity.
    SoundChannel channel = PlayToneIn(runtime.groups[2]);
    ASSERT_TRUE(channel.IsValid());
    // This mixer is not registered with the manager, so it has to be updated by hand.
    mixer.UpdateRuntime(0.02f);
    head->getActive(&active);
    EXPECT_TRUE(active);
    channel->Stop();
}

TEST_F(MixerTest, SinksCopyTheirGroupUntilFullAndGoWithTheirOwner)
{
    AudioMixer mixer("Mixer", FourGroups());
    // -1 marks samples the sink has not written yet; the last one is looked at after mixing.
    std::vector<float> buffer(3000, -1.0f);
    // Only the address counts: a sink whose owner is not null is kept.
    int owner = 0;
    // A refused unit: the sink waits for the next update.
    audiokit::testing::RefuseCall(kit, "createDSP", audiokit::kErrMemory);
    // The reference is used after the next AddSink and after that second sink has been removed, so
    // the container must not move its elements.
    AudioMixerSink& sink = mixer.AddSink(3, &owner, buffer.data(), uint32_t(buffer.size()));
    mixer.AddSink(1, nullptr, nullptr, 0); // an owner already gone
    ASSERT_TRUE(mixer.EnsureRuntime());
    EXPECT_EQ(sink.m_DSP, nullptr);
    // Starting the runtime has already dropped the sink without an owner, while the one whose unit
    // was refused stays in the list.
    ASSERT_EQ(mixer.GetSinks().size(), 1u);
    audiokit::testing::RefuseCall(kit, "createDSP", audiokit::kOk);
    mixer.UpdateSinks();
    ASSERT_NE(sink.m_DSP, nullptr);
    log.Clear();

    AudioMixerMemory& runtime = *mixer.GetRuntime();
    AudioMixerRuntime::ReparentMaster(runtime, manager->GetChannelGroup_FX_UseVolume());
    SoundChannel channel = PlayToneIn(runtime.groups[3]);
    ASSERT_TRUE(channel.IsValid());
    // Three blocks make 3072 frames, more than the 3000 samples the sink can take, so it fills up
    // while the tone is still running.
    const float peak = MixPeak(3);
    EXPECT_EQ(sink.written, 3000u) << "full: nothing more written";
    EXPECT_NE(buffer[2999], -1.0f);
    EXPECT_GT(peak, 0.1f) << "a full sink passes the audio on";

    // A sink is given up by clearing its owner. The next UpdateSinks removes it, and the reference
    // must not be used after that.
    sink.owner = nullptr;
    mixer.UpdateSinks();
    EXPECT_TRUE(mixer.GetSinks().empty());
    channel->Stop();
}

TEST_F(MixerTest, AMixerWhoseRuntimeCannotStartSaysSoAndDoesNothingElse)
{
    AudioMixer mixer("Mixer", FourGroups());
    audiokit::testing::RefuseCall(kit, "createChannelGroup", audiokit::kErrMemory);
    // The update, the group lookup and WakeChain each try to make the runtime and each log the
    // failure, which gives the three errors counted below.
    mixer.UpdateRuntime(0.1f);
    EXPECT_EQ(mixer.GetGroupChannelGroup(IdOf(mixer.GetConstant(), 0)), nullptr);
    mixer.WakeChain();
    audiokit::testing::RefuseCall(kit, "createChannelGroup", audiokit::kOk);
    // The refusal is lifted by now, so a null here also shows that GetRuntime only reports and
    // never makes a runtime.
    EXPECT_EQ(mixer.GetRuntime(), nullptr);
    ASSERT_EQ(log.errors.size(), 3u);
    for (const std::string& error : log.errors)
        EXPECT_EQ(error, "Mixer is not initialized");
    log.Clear();
}
}

namespace audiotest
{
TEST_F(MixerTest, ARegisteredMixerUpdatesWithTheManagerAndClosesWithTheKit)
{
    AudioMixerConstant constant = FourGroups();
    AudioMixerConstant::Snapshot quiet;
    quiet.values = {0.0f, -20.0f, 0.0f, 0.0f, 0.0f};
    constant.snapshots.push_back(quiet);
    AudioMixer mixer("Mixer", constant);
    // The manager gets the address of a local, so UnregisterMixer has to run before the mixer goes
    // out of scope.
    manager->RegisterMixer(&mixer);
    manager->Update(); // makes the runtime on first use
    ASSERT_NE(mixer.GetRuntime(), nullptr);
    // With a time of 0 the next update lands on the snapshot whatever its delta is.
    AudioMixerRuntime::TransitionToSnapshot(mixer.GetConstant(), *mixer.GetRuntime(), 1, 0.0f);
    manager->Update();
    EXPECT_EQ(mixer.GetRuntime()->current[1], -20.0f);
    // Closing the kit takes the runtime away but leaves the mixer object alone.
    manager->CloseFMOD();
    EXPECT_EQ(mixer.GetRuntime(), nullptr);
    manager->UnregisterMixer(&mixer);
}
}

namespace audiotest
{
TEST_F(MixerTest, AMixerFeedsItsOutputGroupOrTheDeviceWhenThatCannotBeFound)
{
    AudioMixer main("Main", FourGroups());
    AudioMixer voices("Voices", FourGroups());
    manager->RegisterMixer(&main);
    manager->RegisterMixer(&voices);
    voices.SetOutput(&main, 3);
    // Nothing here calls EnsureRuntime on main. Its runtime has to come up because voices needs a
    // group from it, and the checks below dereference it.
    ASSERT_TRUE(voices.EnsureRuntime());
    audiokit::ChannelGroup* parent = nullptr;
    voices.GetRuntime()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, main.GetRuntime()->groups[3]);
    main.GetRuntime()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume()) << "a mixer without an output feeds the device";

    // Muting the output group moves the feeding mixer under the muted root.
    main.GetConstant().groups[3].mute = 1;
    main.UpdateMuteSolo();
    // There is no Reroute call in between: UpdateMuteSolo itself has to move the mixers that feed
    // a group.
    voices.GetRuntime()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, main.GetRuntime()->muteGroup);
    EXPECT_TRUE(log.errors.empty());

    // Main has groups 0 to 3, so 9 names none. SetOutput and Reroute together may log the error
    // only once.
    voices.SetOutput(&main, 9);
    voices.Reroute();
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Invalid AudioMixerGroup output for mixer: Voices, routing directly to device output.");
    voices.GetRuntime()->groups[0]->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    log.Clear();
    manager->UnregisterMixer(&voices);
    manager->UnregisterMixer(&main);
}
}

#include "Modules/Audio/Tests/AudioSourceTestSupport.h"

namespace audiotest
{
namespace
{
// Adds nothing to the source fixture; it only gives these tests a suite of their own.
class MixerSourceTest : public AudioSourceTest
{
};

// A root and one child without parameters, effects or snapshots, since these tests look at routing
// only.
AudioMixerConstant TwoGroups()
{
    AudioMixerConstant c;
    for (int i = 0; i < 2; ++i)
    {
        AudioMixerConstant::Group g;
        // Gives -1, the root, for Master and 0 for Voices.
        g.parent = i - 1;
        g.name = i == 0 ? "Master" : "Voices";
        g.id[0] = uint32_t(200 + i);
        c.groups.push_back(g);
    }
    return c;
}
}

TEST_F(MixerSourceTest, ASourceFeedsItsMixerGroupOrFallsBackToTheManagersGroups)
{
    AudioMixer mixer("Mixer", TwoGroups());
    manager->RegisterMixer(&mixer);
    AudioSource* source = Source(Clip());
    source->Play();
    ASSERT_NE(source->GetWetGroup(), nullptr);
    audiokit::ChannelGroup* parent = nullptr;

    // The mixer has no runtime yet; routing a source into it has to make one.
    source->SetOutputMixerGroup(&mixer, 1);
    source->GetWetGroup()->getParentGroup(&parent);
    ASSERT_NE(mixer.GetRuntime(), nullptr);
    EXPECT_EQ(parent, mixer.GetRuntime()->groups[1]);

    // Muted, the group answers the muted root; routing follows at once.
    mixer.GetConstant().groups[1].mute = 1;
    mixer.UpdateMuteSolo();
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, mixer.GetRuntime()->muteGroup);

    // A group the runtime cannot find: the manager's group, silently.
    source->SetOutputMixerGroup(&mixer, 5);
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    EXPECT_TRUE(log.errors.empty());

    // The mixer goes: its sources go back to the manager's groups.
    source->SetOutputMixerGroup(&mixer, 1);
    manager->UnregisterMixer(&mixer);
    EXPECT_EQ(source->GetOutputMixer(), nullptr);
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
}

TEST_F(MixerSourceTest, AMixerThatCannotStartIsReportedAndTheSourceStaysOnTheManager)
{
    AudioMixer mixer("Mixer", TwoGroups());
    AudioSource* source = Source(Clip());
    source->Play();
    // The refusal covers the routing call only; the source is already playing on the manager's
    // group by then.
    audiokit::testing::RefuseCall(kit, "createChannelGroup", audiokit::kErrMemory);
    source->SetOutputMixerGroup(&mixer, 1);
    audiokit::testing::RefuseCall(kit, "createChannelGroup", audiokit::kOk);
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Mixer is not initialized");
    audiokit::ChannelGroup* parent = nullptr;
    source->GetWetGroup()->getParentGroup(&parent);
    EXPECT_EQ(parent, manager->GetChannelGroup_FX_UseVolume());
    log.Clear();
    // This mixer was never registered, so no UnregisterMixer detaches the source. It has to let go
    // of the local mixer before that goes out of scope.
    source->SetOutputMixerGroup(nullptr, -1);
}
}
