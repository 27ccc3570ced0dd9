/*
 * Starts, closes and restarts the audio manager, mostly on the manual output, and checks what the
 * kit ends up running with. The fixture creates a manager for each test and destroys it
 * afterwards. Fallback tests first start and close once, because the kit's system object outlives
 * the close and refusals can then be set on it before the next start. A scoped log object gathers
 * the warnings, errors and console lines of that start. Refusals stay on the system object from
 * one start to the next until they are lifted, so the order of the blocks within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/Argv.h"

namespace AudioManagerStartupTestsFile
{
namespace
{
// Kept at file level because the output hook receives no user pointer. The Log constructor empties
// it, so it holds the lines since the latest Log was made.
std::vector<std::string> s_Console;

bool CaptureConsole(int, const char* format, va_list args)
{
    char text[512];
    // Longer text is cut to 511 characters plus the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    s_Console.push_back(text);
    return false;
}

// Collects log output for as long as it is in scope. Its address is registered as the callback's
// user pointer, so the object has to stay where it was constructed.
struct Log
{
    Log()
    {
        RegisterLogCallback(&Log::Record, this);
        s_Console.clear();
        SetLogOutputHook(&CaptureConsole);
    }
    ~Log()
    {
        SetLogOutputHook(nullptr);
        UnregisterLogCallback(&Log::Record, this);
    }
    // Everything that is not a warning goes to errors, entries of other types included, so a count
    // of errors covers more than kLogTypeError.
    static void Record(void* self, const LogEntry& entry, LogType type, bool)
    {
        auto* log = static_cast<Log*>(self);
        (type == kLogTypeWarning ? log->warnings : log->errors).push_back(entry.message ? entry.message : "");
    }
    std::vector<std::string> warnings, errors;
};

class AudioStartup : public ::testing::Test
{
protected:
    void SetUp() override { manager = CreateAudioManager(); }
    void TearDown() override { DestroyAudioManager(); }

    // Starts on the manual output, closes, and leaves the system object for
    // a second start under refusals.
    audiokit::System* StartedAndClosed()
    {
        // EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
        EXPECT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        manager->CloseFMOD();
        return manager->GetFMODSystem();
    }

    // The start as a player run with these arguments awakes the manager;
    // the kit's output type after it (-1 when the kit did not start).
    int OutputOfAStartWith(std::vector<const char*> arguments)
    {
        const int previousArgc = GetArgc();
        // The argument pointers are copied before the parse below replaces the command line, and
        // are parsed again after the awake so that later tests see the original run. Only the
        // pointers are saved, not the strings.
        const std::vector<const char*> previous(GetArgv(), GetArgv() + previousArgc);
        // The first element of an argument vector is the program name, so the options under test
        // start at index 1.
        arguments.insert(arguments.begin(), "player");
        ParseCommandLine(int(arguments.size()), arguments.data());
        manager->AwakeAfterLoad(0);
        ParseCommandLine(previousArgc, previous.data());
        int output = -1;
        if (manager->GetFMODSystem() != nullptr)
            manager->GetFMODSystem()->getOutput(&output);
        return output;
    }

    std::string GroupName(audiokit::ChannelGroup* group)
    {
        char name[64] = {};
        group->getName(name, sizeof(name));
        return name;
    }

    AudioManager* manager = nullptr;
};

TEST_F(AudioStartup, ManualOutputBuildsTheGroupTreeWithTheMasterUnitAndTheMovedReverb)
{
    manager->m_Volume = 0.5f;
    manager->m_RolloffScale = 2.0f;
    manager->m_SampleRate = 44100;
    manager->m_RequestedDSPBufferSize = 512;
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    manager->AwakeAfterLoad(0);
    audiokit::System* kit = manager->GetFMODSystem();

    audiokit::ChannelGroup* master = manager->GetChannelGroup_FMODMaster();
    ASSERT_NE(master, nullptr);
    struct Link
    {
        audiokit::ChannelGroup* group;
        const char* name;
        audiokit::ChannelGroup* parent;
    };
    // Each UseVolume group hangs below its IgnoreVolume group, and both IgnoreVolume groups hang
    // below the master. A sound that ignores the listener volume can thus share the upper group
    // without being scaled.
    const Link links[] = {
        {manager->GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", master},
        {manager->GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager->GetChannelGroup_FX_IgnoreVolume()},
        {manager->GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", master},
        {manager->GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager->GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const Link& link : links)
    {
        ASSERT_NE(link.group, nullptr) << link.name;
        EXPECT_EQ(GroupName(link.group), link.name);
        audiokit::ChannelGroup* parent = nullptr;
        link.group->getParentGroup(&parent);
        EXPECT_EQ(parent, link.parent) << link.name;
    }
    // The volume 0.5 is set on the two UseVolume groups only; the IgnoreVolume group above them
    // stays at 1.0.
    float volume = 0;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 0.5f);
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_EQ(volume, 1.0f);
    // None of the expected values is -1, so a setting that the call failed to write would show.
    float doppler = -1, distance = -1, rolloff = -1;
    kit->get3DSettings(&doppler, &distance, &rolloff);
    EXPECT_EQ(doppler, 0.0f);
    EXPECT_EQ(distance, 1.0f);
    EXPECT_EQ(rolloff, 2.0f);

    // The master unit heads the master group and counts the mixed frames.
    audiokit::DSP* head = nullptr;
    master->getDSPHead(&head);
    EXPECT_EQ(head, manager->GetMasterDSP());
    char name[32] = {};
    head->getInfo(name, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ(name, "MasterDSP");
    AudioState& state = GetAudioState();
    EXPECT_EQ(state.sampleRate, 44100u);
    EXPECT_EQ(state.dspBufferLength, 512u);
    EXPECT_EQ(manager->m_DSPBufferSize, 512);
    // The tick is read first and compared as a difference, because the count need not start at
    // zero for this test.
    const uint64_t tick = state.dspTick;
    // There is room for eight floats in each of the 1024 frames, more than the two channels of the
    // active speaker mode need.
    std::vector<float> out(1024 * 8);
    ASSERT_EQ(audiokit::testing::MixManual(kit, out.data(), 1024), audiokit::kOk);
    EXPECT_EQ(state.dspTick, tick + 1024);

    // The reverb feeds the unit two levels below the head.
    audiokit::DSP* target = nullptr;
    // Each call replaces target with its own first input, so two calls walk from the head to the
    // unit two levels down.
    head->getInput(0, &target, nullptr);
    target->getInput(0, &target, nullptr);
    int inputs = 0;
    target->getNumInputs(&inputs);
    bool reverbFound = false;
    // The reverb is looked for by name among all the inputs, so its position does not matter.
    for (int i = 0; i < inputs; ++i)
    {
        audiokit::DSP* input = nullptr;
        target->getInput(i, &input, nullptr);
        char inputName[32] = {};
        input->getInfo(inputName, nullptr, nullptr, nullptr, nullptr);
        reverbFound |= std::string(inputName) == "SFX Reverb";
    }
    EXPECT_TRUE(reverbFound);

    // The Active fields hold what the kit was started with. Rate and buffer size come from the
    // values set above; speaker mode and voice counts were left alone and show the defaults.
    EXPECT_EQ(manager->m_ActiveSampleRate, 44100);
    EXPECT_EQ(manager->m_ActiveDSPBufferSize, 512);
    EXPECT_EQ(manager->m_ActiveSpeakerMode, 2);
    EXPECT_EQ(manager->m_ActiveRealVoiceCount, 32);
    EXPECT_EQ(manager->m_ActiveVirtualVoiceCount, 512);

    // A second start after the close reuses the system object.
    manager->CloseFMOD();
    EXPECT_EQ(manager->GetChannelGroup_FX_IgnoreVolume(), nullptr);
    EXPECT_EQ(manager->GetMasterDSP(), nullptr);
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    EXPECT_EQ(manager->GetFMODSystem(), kit);
}

// The callback takes no arguments, so its count lives at file level and the test resets it before
// use.
int s_Reloads = 0;
void CountReload() { ++s_Reloads; }

// Awaking the manager again reloads the kit only when a start setting
// differs from the one the kit runs with.
TEST_F(AudioStartup, AChangedStartSettingReloadsTheKitWhenTheManagerAwakes)
{
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    // A reload is observed through the configuration-changed callback, which fires once for it.
    auto& reloads = GetGlobalCallbacks().Get<kGlobalCallbackAudioConfigurationChanged>();
    reloads.Register(&CountReload);
    s_Reloads = 0;
    manager->m_Volume = 0.5f;
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(s_Reloads, 0) << "the volume is no start setting";
    // The running kit has the default of 512 virtual voices, so 256 is a real difference and the
    // next awake reloads.
    manager->m_VirtualVoiceCount = 256;
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(s_Reloads, 1);
    EXPECT_NE(manager->GetFMODSystem(), nullptr);
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(s_Reloads, 1) << "the reloaded kit runs with the new setting";
    // The callback list is global and outlives this test, so a callback left in it would go on
    // counting in later ones.
    reloads.Unregister(&CountReload);
}

// The rates are tried in order: the requested one, the one the kit last ran with, then the
// driver's. Each block has its own Log, so its warning count starts at zero.
TEST_F(AudioStartup, RefusedRatesFallBackToTheKitRateThenTheDriverRate)
{
    manager->m_SampleRate = 44100;
    audiokit::System* kit = StartedAndClosed(); // the kit's rate is now 44100

    {
        Log log;
        manager->m_SampleRate = 22050;
        // The last argument limits the refusal to 22050. The start asks for that, is refused and
        // takes the kit's earlier 44100, which gives one warning.
        audiokit::testing::RefuseCall(kit, "setSoftwareFormat", audiokit::kErrFormat, 22050);
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        ASSERT_EQ(log.warnings.size(), 1u);
        EXPECT_EQ(log.warnings[0], "FMOD failed to set the software format to the custom sample rate 22050, trying software fallback rate 44100");
        EXPECT_EQ(GetAudioState().sampleRate, 44100u);
        manager->CloseFMOD();
    }
    {
        Log log;
        // The refusal of 22050 still holds from the block above, so now both rates fail and the
        // driver's 48000 is left. That gives three warnings: one for each refused rate and one for
        // the forced rate.
        audiokit::testing::RefuseCall(kit, "setSoftwareFormat", audiokit::kErrFormat, 44100);
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        ASSERT_EQ(log.warnings.size(), 3u);
        EXPECT_EQ(log.warnings[1], "FMOD failed to set the software format to the previously acquired software sample rate 44100, trying "
                                   "device driver's system output rate 48000");
        EXPECT_EQ(log.warnings[2], "Forced to initialize FMOD to to the device driver's system output rate 48000, this may impact "
                                   "performance and/or give inconsistent experiences compared to selected sample rate 22050");
        EXPECT_EQ(GetAudioState().sampleRate, 48000u);
        manager->CloseFMOD();
    }
    {
        Log log;
        // A code of 0 lifts a refusal. With both lifted, the forced warning below can only come
        // from asking InitNormal for the driver's rate through its first argument.
        audiokit::testing::RefuseCall(kit, "setSoftwareFormat", 0, 22050);
        audiokit::testing::RefuseCall(kit, "setSoftwareFormat", 0, 44100);
        EXPECT_TRUE(manager->InitNormal(true, audiokit::kOutputManual));
        ASSERT_EQ(log.warnings.size(), 1u) << "the driver's rate asked for: only the forced warning";
        EXPECT_EQ(log.warnings[0].rfind("Forced to initialize FMOD to to", 0), 0u);
    }
}

TEST_F(AudioStartup, SpeakerModesAreLoweredToTheDriverAndARefusedModeFallsBackToStereo)
{
    audiokit::System* kit = StartedAndClosed();
    struct Case
    {
        int setting;
        int asked;
    };
    // Setting 6 comes out as mode 2, while 7 and 1 reach the kit as they are. The close at the end
    // of each pass lets the next start apply its own setting.
    for (const Case c : {Case{6, 2}, Case{7, 7}, Case{1, 1}})
    {
        manager->m_SpeakerMode = c.setting;
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual)) << c.setting;
        int mode = 0;
        kit->getSpeakerMode(&mode);
        EXPECT_EQ(mode, c.asked) << c.setting;
        manager->CloseFMOD();
    }

    Log log;
    manager->m_SpeakerMode = 7;
    // Mode 7 was accepted in the loop above, so the fallback to 2 here is due to the refusal
    // alone.
    audiokit::testing::RefuseCall(kit, "setSpeakerMode", audiokit::kErrFormat, 7);
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], "FMOD could not set speaker mode to the one specified in the project settings (7). Falling back to stereo.");
    int mode = 0;
    kit->getSpeakerMode(&mode);
    EXPECT_EQ(mode, 2);
}

TEST_F(AudioStartup, OnlyTheNoSoundOutputRunsSilentlyAndNoOutputDisablesAudio)
{
    audiokit::System* kit = StartedAndClosed();
    {
        Log log;
        // Only the manual output is refused, so the start can still fall back to the no-sound
        // output and succeed.
        audiokit::testing::RefuseCall(kit, "setOutput", audiokit::kErrOutputInit, audiokit::kOutputManual);
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        // The same fallback counts as emulated output in an interactive run only; any other run
        // treats no sound as normal, and the console text differs accordingly.
        EXPECT_EQ(manager->IsRunningOnEmulatedOutput(), IsInteractiveRun());
        ASSERT_FALSE(s_Console.empty());
        EXPECT_EQ(s_Console.back(), IsInteractiveRun() ? "FMOD failed to initialize any audio devices, running on emulated software output "
                                                         "with no sound. Please check your audio drivers and/or hardware for malfunction.\n"
                                                       : "FMOD initialized on nosound output\n");
        EXPECT_EQ(log.errors[0], "FMOD was unable to select requested output: 3: \"" + std::string(audiokit::ResultText(audiokit::kErrOutputInit)) +
                                     "\" (" + std::to_string(audiokit::kErrOutputInit) + ")");
        manager->CloseFMOD();
    }
    Log log;
    // Without a fourth argument the refusal covers every output, the no-sound one included, so
    // nothing is left to fall back to.
    audiokit::testing::RefuseCall(kit, "setOutput", audiokit::kErrOutputInit);
    EXPECT_FALSE(manager->InitFMOD(audiokit::kOutputManual));
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
    EXPECT_TRUE(manager->m_DisableAudio);
    int unable = 0;
    // Searching backwards from position 0 matches only at the start of the text, so this counts
    // the errors that begin with the sentence. It has to be logged exactly once.
    for (const std::string& error : log.errors)
        unable += error.rfind("Unable to initalize any audio device (even FMOD nosound device), please check", 0) == 0;
    EXPECT_EQ(unable, 1);
    // The failed start set m_DisableAudio, so a later awake does not try the kit again.
    manager->AwakeAfterLoad(0);
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
}

// A run without graphics has nobody listening: its start mixes on the
// no-sound output and opens no audio device.
TEST_F(AudioStartup, TheStartWithoutGraphicsTakesTheNoSoundOutput)
{
    EXPECT_EQ(OutputOfAStartWith({"-batchmode", "-nographics"}), audiokit::kOutputNoSound);
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    // The no-sound output was chosen here rather than fallen back to, so the emulated flag stays
    // clear.
    EXPECT_FALSE(manager->IsRunningOnEmulatedOutput());
    EXPECT_TRUE(audiokit::testing::NoSoundUnmixed(manager->GetFMODSystem())) << "a batch run without graphics mixes nothing";
}

// Only a batch run has nothing paced by its sound: a headless run that is
// not one still mixes on the no-sound output.
TEST_F(AudioStartup, TheHeadlessStartOutsideBatchModeStillMixes)
{
    EXPECT_EQ(OutputOfAStartWith({"-headless"}), audiokit::kOutputNoSound);
    ASSERT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_FALSE(audiokit::testing::NoSoundUnmixed(manager->GetFMODSystem()));
}

// The length that the kit chose goes to m_DSPBufferSize, while the request stays 0. The setting is
// therefore not overwritten by its outcome.
TEST_F(AudioStartup, RequestedBufferSizeZeroUsesTheKitsOwnLength)
{
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    unsigned length = 0;
    int count = 0;
    manager->GetFMODSystem()->getDSPBufferSize(&length, &count);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(manager->m_DSPBufferSize, int(length));
    EXPECT_EQ(manager->m_RequestedDSPBufferSize, 0);
}

TEST_F(AudioStartup, ReportedErrorsKeepTheTextAndTheCode)
{
    Log log;
    EXPECT_TRUE(manager->ReportFMODError(audiokit::kOk, "fine"));
    EXPECT_FALSE(manager->ReportFMODError(36, "FMOD failed"));
    // A failure stores its code and the kit's text for later queries besides logging them.
    EXPECT_EQ(manager->GetLastFMODErrorResult(), 36);
    EXPECT_EQ(manager->GetLastErrorString(), audiokit::ResultText(36));
    // The file and line passed here do not become part of the message text. Code 120 has no text
    // of its own and gets the generic one.
    EXPECT_FALSE(manager->ReportFMODErrorAt(120, 12, "./Modules/Audio/Public/AudioManager.cpp", "Odd"));
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0], "FMOD failed: \"" + std::string(audiokit::ResultText(36)) + "\" (36)");
    EXPECT_EQ(log.errors[1], "Odd: \"Unknown error.\" (120)");
}
TEST_F(AudioStartup, NoStaticPluginSoThePluginListIsEmptyAndNamesStayUncached)
{
    // Starting from 7 shows that the call writes 0 even when it returns null.
    int count = 7;
    EXPECT_EQ(manager->GetAudioPluginEffects(count), nullptr) << "no kit yet";
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    EXPECT_EQ(manager->GetAudioPluginEffects(count), nullptr) << "the master unit's definition is the engine's own";
    EXPECT_EQ(count, 0);
    dynamic_array<EffectPluginHandle*> plugins(kMemTempAlloc);
    // The mask has every flag bit set, so the list is empty because there are no plugins and not
    // because a flag was left out.
    manager->GetAudioPluginEffectsWithFlags(plugins, ~uint64_t(0));
    EXPECT_TRUE(plugins.empty());

    // Neither name belongs to a registered plugin, so the lookups answer null and the current
    // names stay empty although the settings are filled.
    manager->m_SpatializerPlugin = "Nowhere Spatializer";
    manager->m_AmbisonicDecoderPlugin = "Nowhere Decoder";
    EXPECT_EQ(manager->GetSpatializerPlugin(), nullptr);
    EXPECT_EQ(manager->GetCurrentSpatializerName(), "");
    EXPECT_EQ(manager->GetCurrentSpatializerName(), "") << "the missing name was not cached";
    EXPECT_EQ(manager->GetAmbisonicDecoderPlugin(kAudioEffectIsAmbisonicDecoder), nullptr);
    EXPECT_EQ(manager->GetCurrentAmbisonicDecoderName(kAudioEffectIsAmbisonicDecoder), "");
}
}
}
