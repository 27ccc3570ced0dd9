/*
 * Plays items through the audio controller and the game's sound service onto real engine sources,
 * then judges the result by the peak of samples pulled from a manual output. `heard` decides which
 * items have a clip, and must be filled before an item is played. `Frame` passes the controller's
 * state on to the sources, and `Mix` then runs the output, so a test calls them in that order. The
 * controller and the back end both read the fixture's `now`, which mixing does not move.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>

#include "Platform/GameAudio/AudioController.h"
#include "game/services/sound/EngineAudioBackend.h"
#include "game/services/sound/EngineMicrophone.h"
#include "game/services/sound/GameSound.h"
#include "game/services/sound/SoundTexts.h"
#include "managed/engine/Audio/Tests/AudioTestEngine.h"

namespace EngineAudioBackendTestsFile
{
using gameaudio::AudioController;
using namespace AudioTestEngine;
namespace T = Game::SoundTexts;

gameaudio::ItemTable ShippedTable()
{
    std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/tables/SoundItems.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    gameaudio::ItemTable table;
    std::string error;
    // This is EXPECT because gtest's fatal ASSERT macros need a function returning void. After a
    // failed read the caller still gets the table and carries on.
    EXPECT_TRUE(gameaudio::ReadItemTable(text.str(), table, error)) << error;
    return table;
}

// The game's sound on the engine's sources, on the kit's manual output: the
// one-second half-scale tone stands in for the clips the test names.
class EngineSound : public AudioEngineTest
{
protected:
    void SetUp() override
    {
        AudioEngineTest::SetUp();
        tone = Clip();
        const gameaudio::ItemTable table = ShippedTable();
        // Both lambdas look at the fixture when they are called, so a test may change `now` or
        // `heard` after SetUp. An item outside `heard` gets a null clip. They hold a plain `this`,
        // so the back end must not be used once the fixture is gone.
        backEnd = std::make_shared<Game::EngineAudioBackend>(
            table, [this] { return now; },
            [this](const std::string& item) { return heard.count(item) != 0 ? tone : mrt::Ref<VE::AudioClip>(); });
        // The controller and the back end get the same table, so item ids mean the same to both.
        AudioController::Get().Setup(table, backEnd);
        AudioController::Get().SetClock([this] { return now; });
    }
    void TearDown() override
    {
        // The controller is shared by all tests, so it is handed an empty table and no back end
        // first. The sources and the tone are then let go before the base class takes the engine
        // down.
        AudioController::Get().Setup({}, nullptr);
        backEnd.reset();
        sound = nullptr;
        tone = nullptr;
        AudioEngineTest::TearDown();
    }
    // The game's sound service as the windowed player starts it.
    mrt::Ref<Game::GameSound> StartSound()
    {
        sound = mrt::New<Game::GameSound>();
        sound->Init();
        return sound;
    }
    // One frame: the toolkit's owner updates, then the engine's audio.
    void Frame()
    {
        // Once a service exists its Update takes the place of the direct controller call. Tests
        // that never call StartSound drive the controller alone.
        if (sound)
            sound->Update();
        else
            AudioController::Get().Update();
        // Comes last, so that what was started or changed in this frame is in the next mix.
        manager->Update();
    }

    // Seconds, moved only by the tests. Time in the output passes separately, by the number of
    // samples mixed.
    double now = 0;
    std::set<std::string> heard;
    mrt::Ref<VE::AudioClip> tone;
    std::shared_ptr<Game::EngineAudioBackend> backEnd;
    mrt::Ref<Game::GameSound> sound;
};

TEST_F(EngineSound, AClickIsHeardAtHalfVolumeFromTheEndOfThatFramesAudioUpdate)
{
    // Nothing but the click has a clip, so music started by the service cannot add to the measured
    // peak.
    heard = {T::kClickItem};
    StartSound();
    Frame();
    Mix(512);
    sound->PlayClick();
    EXPECT_LT(Peak(Mix(256)), 1e-6f) << "silent before the audio update";
    Frame();
    // A half-scale clip at half volume.
    EXPECT_NEAR(Peak(Mix(256)), 0.25f, 2e-3f);
    ASSERT_EQ(backEnd->Sources(T::kClickItem).size(), 1u);
    EXPECT_EQ(backEnd->GetGameObject()->get_name()->ToUtf8(), "GameAudio");
}

TEST_F(EngineSound, WithSoundOffNothingIsMixed)
{
    // Both items have clips here, so the silence below comes from the switch and not from a
    // missing clip.
    heard = {T::kClickItem, "panel_open"};
    StartSound();
    sound->SetSoundOn(false);
    sound->PlayClick();
    sound->Play(mrt::Str("panel_open"));
    Frame();
    EXPECT_LT(Peak(Mix(256)), 1e-6f);
    EXPECT_TRUE(backEnd->Sources(T::kClickItem).empty());
}

TEST_F(EngineSound, MusicLoopsOnItsSourceAndMusicOffOnlyMutesIt)
{
    heard = {T::kMenuMusicItem};
    const std::optional<gameaudio::PlayingAudio> music = AudioController::Get().PlayMusic(T::kMenuMusicItem);
    ASSERT_TRUE(music.has_value());
    Frame();
    mrt::Ref<VE::AudioSource> source = backEnd->SourceOf(music->instance);
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->get_loop());
    // The music category's 0.3 on the half-scale tone.
    EXPECT_NEAR(Peak(Mix(256)), 0.15f, 2e-3f);
    // The tone lasts 48000 samples. With the 256 already mixed this reaches 48256, so a source
    // that did not loop would be silent in the next mix.
    Mix(48000);
    EXPECT_NEAR(Peak(Mix(256)), 0.15f, 2e-3f) << "still playing past the clip's end";

    AudioController::Get().SetCategoryVolume(T::kMusicCategory, 0.0f);
    Frame();
    // A muted source must keep running, or the music would have lost its place when the volume
    // returns.
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_FLOAT_EQ(source->get_volume(), 0.0f);
    EXPECT_LT(Peak(Mix(256)), 1e-6f);
    AudioController::Get().SetCategoryVolume(T::kMusicCategory, 0.3f);
    Frame();
    EXPECT_NEAR(source->get_volume(), 0.3f, 1e-6f) << "the caller's volume came back";
}

TEST_F(EngineSound, AnItemsLimitIsItsPoolSize)
{
    heard = {"typing"};
    AudioController::Get().GetAudioItem("typing")->MaxInstanceCount = 2;
    // The limit counts at the moment of the call, before any frame: the first two plays are
    // accepted and the third is refused.
    EXPECT_TRUE(AudioController::Get().Play("typing"));
    EXPECT_TRUE(AudioController::Get().Play("typing"));
    EXPECT_FALSE(AudioController::Get().Play("typing"));
    Frame();
    const std::vector<mrt::Ref<VE::AudioSource>> sources = backEnd->Sources("typing");
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_TRUE(sources[0]->get_isPlaying());
    EXPECT_TRUE(sources[1]->get_isPlaying());

    // A source that finished is taken again before a new one is made.
    Mix(48000 + 1024);
    // Both times have to pass: the mix above runs the tone to its end on the source, and this step
    // moves the controller's clock so that it also drops the old instances.
    now += 2;
    Frame();
    EXPECT_TRUE(AudioController::Get().Play("typing"));
    EXPECT_EQ(backEnd->Sources("typing").size(), 2u);
}

TEST_F(EngineSound, TheListenerVolumeScalesTheMix)
{
    heard = {"panel_open"};
    AudioController::Get().SetListenerVolume(0.5f);
    AudioController::Get().Play("panel_open");
    Frame();
    // Half the listener volume on the half-scale tone: 0.5 * 0.5 = 0.25.
    EXPECT_NEAR(Peak(Mix(256)), 0.25f, 2e-3f);
}

TEST_F(EngineSound, AFadedStopLowersTheVolumeThenStops)
{
    heard = {T::kMenuMusicItem};
    // The id is kept because it is the key for asking the back end, after the stop, whether the
    // instance still has a source.
    const uint64_t instance = AudioController::Get().PlayMusic(T::kMenuMusicItem)->instance;
    Frame();
    mrt::Ref<VE::AudioSource> source = backEnd->SourceOf(instance);
    ASSERT_NE(source, nullptr);
    AudioController::Get().StopMusic(4.0f);
    now += 1;
    Frame();
    // One second into a four-second fade leaves three quarters of the category's 0.3, which is
    // 0.225.
    EXPECT_NEAR(source->get_volume(), 0.3f * 0.75f, 1e-5f);
    EXPECT_TRUE(source->get_isPlaying());
    // 1 + 3 = 4 seconds, the end of the fade. The test's own reference lets it look at the source
    // after the back end has dropped the instance.
    now += 3;
    Frame();
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(backEnd->SourceOf(instance), nullptr);
}

TEST_F(EngineSound, DelaysAndOffsetsReachTheSource)
{
    heard = {"panel_notice"};
    AudioController::Get().Play("panel_notice", 1, 0.5f, 0);
    Frame();
    mrt::Ref<VE::AudioSource> source = backEnd->Sources("panel_notice").at(0);
    // A source waiting for its delay already counts as playing, though nothing is heard yet.
    EXPECT_TRUE(source->get_isPlaying());
    // A half-second delay is 24000 samples. The first 23000 are therefore silent, and the next
    // 2000 run to 25000 and catch the start of the tone.
    EXPECT_LT(Peak(Mix(23000)), 1e-6f) << "half a second later";
    EXPECT_GT(Peak(Mix(2000)), 0.4f);
}

TEST_F(EngineSound, AnItemWithoutAClipIsAcceptedAndPlaysNothing)
{
    // `heard` is empty, so the clip lookup gives null. The play still succeeds and is counted, but
    // no source is made for it.
    EXPECT_TRUE(AudioController::Get().Play("office_phone"));
    Frame();
    EXPECT_TRUE(backEnd->Sources("office_phone").empty());
    EXPECT_EQ(AudioController::Get().PlayingCount("office_phone"), 1) << "the toolkit keeps its timing";
}

TEST(EngineSoundComposition, OnlyTheChosenPlayerGetsTheEngineBackEnd)
{
    const gameaudio::ItemTable table;
    EXPECT_EQ(Game::MakeSoundBackEnd(table), nullptr);
    // The choice holds for the whole process, so it is switched back at the end. Otherwise a later
    // test that expects no back end would get one.
    Game::UseEngineSound(true);
    EXPECT_NE(Game::MakeSoundBackEnd(table), nullptr);
    Game::UseEngineSound(false);
}
// The recording preview's microphone is the engine's: the kit's synthetic
// capture driver, the default device by the empty name.
TEST_F(EngineSound, TheGamesMicrophoneRecordsThroughTheEngine)
{
    Game::EngineMicrophone microphone;
    EXPECT_EQ(microphone.Devices(), (std::vector<std::string>{"Synthetic Capture"}));
    ASSERT_TRUE(microphone.Start("", true, 1, 16000));
    ASSERT_TRUE(microphone.GetClip());
    EXPECT_TRUE(microphone.IsRecording(""));
    EXPECT_EQ(microphone.GetPosition(""), 0) << "no samples before the output runs";
    // Mixing also moves the capture on. 4800 samples are a tenth of a second, well inside the
    // one-second recording, so the position cannot have wrapped round to 0.
    Mix(4800);
    // The device was started by the empty name and is found here by its full one: both lead to the
    // same recording.
    EXPECT_GT(microphone.GetPosition("Synthetic Capture"), 0);
    microphone.End("");
    EXPECT_FALSE(microphone.IsRecording(""));

    EXPECT_FALSE(microphone.Start("Nowhere", true, 1, 16000)) << "an unknown device is refused";
    EXPECT_FALSE(microphone.Start("", true, 3600, 16000)) << "so is an hour";
}
}
