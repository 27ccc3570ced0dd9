/*
 * Drives audio sources through play, pause, stop, clip changes and reloads, and checks channels,
 * the pending queue and start times. A fresh play creates a paused channel and queues it,
 * manager->Update() starts what is queued, and Mix() moves the DSP clock on, so the order of these
 * calls decides what each check sees. Expected start times count 48000 ticks per second. The
 * closing test lists the module assembly and counts the managed callbacks that the same actions
 * cause.
 */
#include <gtest/gtest.h>

#include "Modules/Audio/Tests/AudioSettingsRecorder.h"
#include "Modules/Audio/Tests/AudioSourceTestSupport.h"
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

namespace AudioSourcePlaybackTestsFile
{
namespace
{
using namespace audiotest;

using AudioSourcePlayback = AudioSourceTest;

TEST_F(AudioSourcePlayback, APlayInAFrameStartsAtTheEndOfThatFramesAudioUpdate)
{
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(0.0f);
    source->Play();
    ASSERT_TRUE(source->GetMainChannel().IsValid());
    EXPECT_TRUE(source->IsPlaying()) << "queued";
    EXPECT_TRUE(source->GetMainChannel()->m_Paused);
    // The channel already exists but is paused, so a mix before the update is silent.
    for (float sample : Mix(256))
        EXPECT_EQ(sample, 0.0f);
    manager->Update();
    EXPECT_FALSE(source->GetMainChannel()->m_Paused);
    EXPECT_TRUE(manager->GetPendingPlays().empty());
    EXPECT_EQ(manager->GetSources().back(), source);
    const std::vector<float> out = Mix(256);
    EXPECT_GT(out[0], 0.0f) << "from the first sample of the next block";
    // The last sample of 256 stereo frames, showing that the sound lasts through the whole block.
    EXPECT_GT(out[511], 0.0f);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourcePlayback, ADisabledSourceDoesNotPlay)
{
    AudioSource* source = Source(Clip());
    source->SetEnabled(false);
    // Drops earlier messages so that the single warning below can come from Play() alone.
    log.Clear();
    source->Play();
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "Can not play a disabled audio source");
    EXPECT_EQ(log.warningIDs[0], source->GetInstanceID());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->GetMainChannel().IsValid());
}

TEST_F(AudioSourcePlayback, PendingDelaysBecomeDSPClockStarts)
{
    Mix(1024);
    // A pause span first, so the absolute times show the paused total.
    manager->SetPausedByApplication(true);
    Mix(512);
    manager->SetPausedByApplication(false);
    // Ticks spent paused by the application. Absolute start times are shifted by this total,
    // relative ones are not.
    const uint64_t paused = manager->GetTotalPausedDSPTicks();
    ASSERT_GT(paused, 0u);

    AudioSource* relative = Source(Clip(), "Relative");
    AudioSource* absolute = Source(Clip(), "Absolute");
    AudioSource* scheduled = Source(Clip(), "Scheduled");
    AudioSource* now = Source(Clip(), "Now");
    // The sign picks the meaning: negative is a delay in seconds from now, positive an absolute
    // DSP time, and zero starts without a schedule.
    relative->Play(-0.5);   // PlayDelayed(0.5)
    absolute->Play(0.25);   // an absolute DSP time
    scheduled->Play(2.0);   // PlayScheduled(2.0)
    now->Play(0.0);
    // Nothing is mixed between this read and the update, so the update works with the same clock.
    const uint64_t clock = manager->GetDSPClock();
    manager->Update();
    // Half a second is 24000 ticks on top of the current clock. The absolute time of 0.25 below
    // gives 12000 on top of the paused total.
    EXPECT_EQ(StartDelay(*relative), clock + 24000);
    EXPECT_EQ(StartDelay(*absolute), paused + 12000);
    EXPECT_EQ(StartDelay(*scheduled), paused + 96000);
    EXPECT_EQ(StartDelay(*now), 0u);
    EXPECT_TRUE(relative->HasScheduledStartDelay());
    EXPECT_FALSE(now->HasScheduledStartDelay());
}

TEST_F(AudioSourcePlayback, ASecondPlayInTheSameFrameResumesAndKeepsTheFirstDelay)
{
    AudioSource* source = Source(Clip());
    source->Play(-0.5);
    SoundChannelInstance* first = source->GetMainChannel().Get();
    source->Play(-1.0);
    EXPECT_EQ(source->GetMainChannel().Get(), first) << "the resume path keeps the channel";
    const uint64_t clock = manager->GetDSPClock();
    manager->Update();
    // 24000 ticks belong to the first delay of 0.5 seconds; had the second replaced it, this would
    // be 48000.
    EXPECT_EQ(StartDelay(*source), clock + 24000);
}

TEST_F(AudioSourcePlayback, PauseThenPlayResumesAtOnceWithoutTheQueue)
{
    AudioSource* source = Source(Clip());
    source->Play();
    manager->Update();
    Mix(480);
    source->Pause();
    EXPECT_TRUE(source->GetMainChannel()->m_Paused);
    EXPECT_FALSE(source->IsPlaying());
    // The source already has a paused channel, so this play unpauses it directly. No update is
    // needed, unlike with a first play.
    source->Play(-2.0);
    EXPECT_FALSE(source->GetMainChannel()->m_Paused);
    EXPECT_TRUE(manager->GetPendingPlays().empty());
    EXPECT_EQ(StartDelay(*source), 0u) << "the delay is ignored";
}

TEST_F(AudioSourcePlayback, AOneShotResumesAPausedMainChannelAndStopEndsBoth)
{
    AudioClip* clip = Clip();
    AudioSource* source = Source(clip);
    source->Play();
    manager->Update();
    source->Pause();
    // The one-shot gets a channel of its own and also lifts the pause of the whole source, so the
    // main channel runs again.
    source->PlayOneShot(*clip, 0.5f);
    EXPECT_EQ(source->GetOneShotCount(), 1);
    EXPECT_FALSE(source->IsPausedFlag());
    EXPECT_FALSE(source->GetMainChannel()->m_Paused);
    source->Stop(true);
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(source->GetOneShotCount(), 0);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourcePlayback, AChannelPlaysOnUntilTheKitReportsItsEnd)
{
    AudioSource* source = Source(Clip());
    source->SetSpatialBlend(0.0f);
    source->Play();
    manager->Update();
    // Mixed past the clip's one second; the end is reported by the kit's
    // next update, and until then the sound still lists the channel.
    Mix(48000 + 2048);
    SoundChannelInstance* main = source->GetMainChannel().Get();
    ASSERT_NE(main, nullptr);
    // Starts as true, so the false expected below must have been written by the kit.
    bool kitPlaying = true;
    ASSERT_EQ(main->isPlaying(&kitPlaying), audiokit::kOk);
    EXPECT_FALSE(kitPlaying);
    EXPECT_TRUE(source->IsPlaying());
    manager->Update();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourcePlayback, ANewClipStopsTheMainChannelAndLetsOneShotsFinish)
{
    AudioClip* clip = Clip();
    AudioSource* source = Source(clip);
    source->Play();
    manager->Update();
    source->PlayOneShot(*clip, 1.0f);
    SoundChannelInstance* main = source->GetMainChannel().Get();
    source->SetAudioClip(clip);
    EXPECT_EQ(source->GetMainChannel().Get(), main) << "the same clip changes nothing";
    // A different clip object, even with the same settings, ends the main channel. The running
    // one-shot alone then keeps IsPlaying() true.
    source->SetAudioClip(Clip());
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(source->GetOneShotCount(), 1);
    EXPECT_TRUE(source->IsPlaying());
}

TEST_F(AudioSourcePlayback, ATimeSetOnAStoppedSourceIsWhereEveryLaterPlayStarts)
{
    AudioSource* source = Source(Clip("mem:/sounds/source-long.pcm", 44100));
    source->SetTime(2.0);
    // The second round shows that stopping does not reset the start: 2 seconds at 44100 frames
    // each are frame 88200 both times.
    for (int play = 0; play < 2; ++play)
    {
        source->Play();
        manager->Update();
        uint32_t position = 0;
        ASSERT_EQ(source->GetMainChannel()->GetPositionPCM(&position), audiokit::kOk);
        EXPECT_EQ(position, 88200u) << play;
        EXPECT_DOUBLE_EQ(source->GetTime(), 2.0);
        source->Stop(true);
    }
}

TEST_F(AudioSourcePlayback, ASourceWithoutClipMakesNoChannel)
{
    AudioSource* source = Source();
    source->Play();
    manager->Update();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(manager->GetPendingPlays().empty());
}

TEST_F(AudioSourcePlayback, AListenerPausePushesAScheduledStartByItsSpan)
{
    // A DSP clock of 0 reads as no pause: start from a running clock.
    Mix(512);
    AudioSource* source = Source(Clip());
    source->Play(-0.5);
    const uint64_t clock = manager->GetDSPClock();
    manager->Update();
    ASSERT_EQ(StartDelay(*source), clock + 24000);
    manager->SetPause(true);
    Mix(4800);
    // Taken while the pause is still on, since it measures from the clock at which this pause
    // began. The real clock difference is used and not the number of frames mixed.
    const uint64_t span = manager->GetDSPClock() - manager->GetPausedDSPClock();
    manager->SetPause(false);
    EXPECT_EQ(StartDelay(*source), clock + 24000 + span);

    // A source that ignores the listener pause keeps its start.
    source->SetIgnoreListenerPause(true);
    manager->SetPause(true);
    Mix(4800);
    manager->SetPause(false);
    EXPECT_EQ(StartDelay(*source), clock + 24000 + span);
}

TEST_F(AudioSourcePlayback, AReloadStopsPlayingSources)
{
    AudioSource* source = Source(Clip());
    AudioSource* spatialized = Source(Clip(), "Spatialized");
    // Never played in this test: being active and spatialized is enough for it to have its groups
    // after the reload.
    spatialized->SetSpatialize(true);
    source->Play();
    manager->Update();
    ASSERT_NE(source->GetDryGroup(), nullptr);
    manager->ReloadFMODSoundSystem();
    EXPECT_FALSE(source->GetMainChannel().IsValid());
    EXPECT_EQ(source->GetDryGroup(), nullptr) << "the groups come back on the next play";
    EXPECT_NE(spatialized->GetDryGroup(), nullptr) << "an active spatialized source has its groups again";
    EXPECT_NE(spatialized->GetWetGroup(), nullptr);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    EXPECT_NE(source->GetDryGroup(), nullptr);
    // The reload may have put another system in place, so the fixture's pointer is fetched again
    // before further use.
    kit = manager->GetFMODSystem();
}
}
}

namespace AudioSourcePlaybackTestsFile
{
namespace
{
using AudioTest::AudioSettings;

// The program has no core module, so it publishes no assembly list: the
// test lists the stand-in module assembly itself.
struct ListedAudioModule
{
    // Publishes the address of its own list, so it must outlive the calls that make the engine
    // look up callbacks.
    ListedAudioModule() : previous(GetScriptingLoadedAssemblies())
    {
        list.Add("VezozEngine.AudioModule.dll", 4, mrt::Registry::Get().FindAssembly("VezozEngine.AudioModule.dll"));
        SetScriptingLoadedAssemblies(&list);
    }
    ~ListedAudioModule() { SetScriptingLoadedAssemblies(previous); }
    ScriptingLoadedAssemblies* previous;
    ScriptingLoadedAssemblies list;
};

TEST_F(AudioSourcePlayback, ManagedCallbacksFollowPlaysUpdatesAndConfigurationChanges)
{
    ListedAudioModule listed;
    AudioClip* clip = Clip();
    AudioSource* source = Source(clip);
    // Cleared after the clip and source are made, so the counts start with the first play.
    AudioSettings::Clear();
    source->Play(-0.5);
    // The channel from the play before is still queued, so this takes the resume path, which makes
    // no callback.
    source->Play(-1.0);
    EXPECT_EQ(AudioSettings::s_SourcePlays, 1) << "the second play resumes";
    manager->Update();
    EXPECT_EQ(AudioSettings::s_Updates, 1);
    source->Pause();
    source->Play();
    EXPECT_EQ(AudioSettings::s_SourcePlays, 1) << "a resume makes no call";
    // A one-shot counts as a play of its own, even though the main channel is already running.
    source->PlayOneShot(*clip, 1.0f);
    EXPECT_EQ(AudioSettings::s_SourcePlays, 2);
    AudioSource* silent = Source();
    silent->Play();
    EXPECT_EQ(AudioSettings::s_SourcePlays, 3) << "a play without clip or filter still calls";

    const char* const drivers[] = {"Speakers", "Headphones"};
    // Changes the kit's driver list; the next update notices it and reports a configuration change
    // with the device flag set.
    audiokit::testing::SetManualDrivers(kit, drivers, 2);
    manager->Update();
    ASSERT_EQ(AudioSettings::s_ConfigurationChanges.size(), 1u);
    EXPECT_TRUE(AudioSettings::s_ConfigurationChanges[0]) << "the device changed";
    manager->ReloadFMODSoundSystem();
    kit = manager->GetFMODSystem();
    ASSERT_EQ(AudioSettings::s_ConfigurationChanges.size(), 2u);
    EXPECT_FALSE(AudioSettings::s_ConfigurationChanges[1]) << "a reload alone";
    // One for each of the two Update() calls; the reload adds a configuration change but no
    // update.
    EXPECT_EQ(AudioSettings::s_Updates, 2);
}
}
}
