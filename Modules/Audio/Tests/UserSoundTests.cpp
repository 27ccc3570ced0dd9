/*
 * Tests the manager's work around the kit: closing and restarting it, the module's frame update,
 * and sounds built on file or read callbacks. The create calls hand back a bare instance, which
 * the tests wrap with GetHandleFromFMODSound before they query or play it. A failed creation
 * returns null and leaves its result and message with the manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Modules/Audio/AudioKitCallbacks.h"
#include "Modules/Audio/AudioModule.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Modules/Audio/Tests/SoundKitTest.h"

namespace UserSoundTestsFile
{
namespace
{
using namespace audiotest;

using UserSounds = SoundKitTest;

TEST_F(UserSounds, CloseReleasesTheFourGroupsInItsOrderThenTheMasterUnit)
{
    std::vector<std::string> releases;
    audiokit::testing::SetChannelCallHook(
        kit,
        [](void* self, const char* call, float) {
            // Release calls arrive as text with the object's name at the end, so the search string
            // and its trailing space pick them out, and the vector keeps their order.
            const std::string text = call;
            if (text.find("::release ") != std::string::npos)
                static_cast<std::vector<std::string>*>(self)->push_back(text);
        },
        &releases);
    manager->CloseFMOD();
    audiokit::testing::SetChannelCallHook(kit, nullptr, nullptr);
    EXPECT_EQ(releases, (std::vector<std::string>{"ChannelGroup::release FX_IgnoreVol", "ChannelGroup::release NoFX_IgnoreVol",
                                                  "ChannelGroup::release FX_UseVol", "ChannelGroup::release NoFX_UseVol",
                                                  "DSP::release MasterDSP"}));
    EXPECT_EQ(manager->GetSoundManager(), nullptr);
    // The fixture's `sounds` was fetched before the close, so from here on the cache has to be
    // asked from the manager.
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    EXPECT_EQ(manager->GetFMODSystem(), kit) << "the system object is reused";
    EXPECT_NE(manager->GetSoundManager(), nullptr) << "and a new cache made";
}

TEST_F(UserSounds, TheModulesFrameUpdateAdvancesTheSoundCache)
{
    // The module interface may already exist from an earlier test in the same process, so it is
    // set up only when absent.
    if (GetIAudio() == nullptr)
        InitializeAudioModule();
    IAudio* audio = GetIAudio();
    ASSERT_NE(audio, nullptr);
    SoundHandle sound = sounds->GetHandle(Resource("mem:/sounds/other.pcm"), -1, kBackground, 0, nullptr, false);
    SoundChannel channel = sound.CreateChannel(true);
    // FramesWhile would call the cache's Update directly. This loop goes through the module's
    // Update instead, so a kit channel appearing shows that the module drives the cache.
    for (int i = 0; i < 2000 && channel->GetFMODChannel() == nullptr; ++i)
    {
        CurrentThread::Sleep(0.001);
        kit->update();
        audio->Update();
    }
    EXPECT_NE(channel->GetFMODChannel(), nullptr);
    EXPECT_GT(sound.GetInstance()->GetUpdateCount(), 0);
    channel->Stop();
}

TEST_F(UserSounds, UserSoundModesBySuggestedTypeAndFlags)
{
    const WebStreamFileCallbacks files{&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek};
    // Streaming swaps one mode bit for 0x80: type 13 goes from 0x8151 to 0x80D1 by losing 0x100,
    // while compressed type 20 goes from 0x2000251 to 0x20000D1 by losing 0x200.
    struct Case
    {
        int type;
        bool stream, compressed;
        unsigned mode;
    } cases[] = {
        {13, false, false, 0x8151}, {13, true, false, 0x80D1},       {20, false, true, 0x2000251},
        {20, true, true, 0x20000D1}, {16, false, false, 0x2001151},
    };
    for (const Case& c : cases)
    {
        SoundHandle::Instance* instance =
            manager->CreateUserSound("mem:/sounds/tone.pcm", c.type, audiokit::kFormatPcm16, 8000, 1, c.stream, c.compressed, nullptr, files);
        ASSERT_NE(instance, nullptr) << c.type;
        EXPECT_EQ(instance->GetMode(), c.mode) << c.type << " " << c.stream << " " << c.compressed;
        SoundHandle handle = sounds->GetHandleFromFMODSound(instance, 0, nullptr);
        EXPECT_EQ(SoundHandleAPI::GetLoadState(handle), SoundHandle::kLoadStateLoaded);
        EXPECT_EQ(SoundHandleAPI::GetFrequency(handle), 8000.0f);
    }
    EXPECT_TRUE(log.errors.empty());

    EXPECT_EQ(manager->CreateUserSound("mem:/sounds/broken.pcm", 20, audiokit::kFormatPcm16, 8000, 1, false, false, nullptr, files), nullptr);
    EXPECT_EQ(manager->GetLastFMODErrorResult(), audiokit::kErrFormat);
    EXPECT_EQ(manager->GetLastErrorString(), "Unsupported file or audio format.");
    ASSERT_EQ(log.errors.size(), 1u) << "the creation's message only";
    // Searching backwards from 0 can match only at the front, so this is a prefix test that leaves
    // the rest of the message open.
    EXPECT_EQ(log.errors[0].rfind("Error: Cannot create FMOD::Sound instance for resource mem:/sounds/broken.pcm", 0), 0u) << log.errors[0];
}

TEST_F(UserSounds, AMovieSoundPullsSixteenBitMonoThroughItsReadCallback)
{
    // A lambda used as a plain callback can't capture, so the count is static; the reset keeps a
    // repeated run from starting with the old count.
    static int s_Reads = 0;
    s_Reads = 0;
    auto read = [](audiokit::Sound*, void* data, unsigned length) -> audiokit::Result {
        ++s_Reads;
        std::memset(data, 0, length);
        return audiokit::kOk;
    };
    SoundHandle::Instance* instance = manager->CreateMovieSound(nullptr, read);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetMode(), 0x20004D1u);
    SoundHandle handle = sounds->GetHandleFromFMODSound(instance, 0, nullptr);
    EXPECT_EQ(SoundHandleAPI::GetFrequency(handle), 22050.0f);
    SoundChannel channel = handle.CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    Mix(1024);
    EXPECT_GT(s_Reads, 0);
    channel->Stop();
    EXPECT_TRUE(log.errors.empty());
}
}
}
