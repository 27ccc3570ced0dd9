/*
 * Exercises the audio module through its managed API and measures what reaches the native side. A
 * managed call changes a source, clip or microphone, manager->Update() lets the native manager act
 * on it, and Mix() renders output frames whose level, timing or position is then compared. Helper
 * classes report back through static fields, which the tests set before use because they outlive a
 * single test. The sample provider and playable tests at the end need no engine fixture and run on
 * plain managed objects.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/Audio/AudioClipStream.h"
#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Platform/ManagedRuntime/InternalCallList.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "managed/engine/Audio/Tests/AudioTestEngine.h"

namespace AudioModuleTestsFile
{
using namespace AudioTestEngine;

// Every name of the module's lists, as the managed slots ask for it.
std::vector<std::string> ListedNames()
{
    std::vector<std::string> names;
// Each entry of the included list expands to one push_back. The signature follows the name as an
// adjacent string literal, so the two join into one string, and the remaining arguments are
// swallowed by the ellipsis.
#define MRT_ICALL(Class, Member, Parameters, ...) names.push_back(MRT_ICALL_NAME(Class, Member) Parameters);
#include "managed/engine/InternalCalls/AudioModule.inc"
#undef MRT_ICALL
    return names;
}

// Adds nothing to the engine fixture; it gives these tests a suite name of their own.
class AudioModuleApi : public AudioEngineTest
{
};

TEST_F(AudioModuleApi, EveryListedCallResolvesToItsBinding)
{
    const std::vector<std::string> names = ListedNames();
    // The fixed count notices an entry that was added to or dropped from the list, which the loop
    // alone would accept. It has to change together with the list.
    EXPECT_EQ(names.size(), 72u);
    for (const std::string& name : names)
        EXPECT_NE(mrt::FindInternalCall(name), nullptr) << name;
}

TEST_F(AudioModuleApi, PitchRefusalsWarnBeforeTheSourceIsNeeded)
{
    mrt::Ref<VE::AudioSource> source = Source();
    DestroyNow(source);
    TakeLog();
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { source->set_pitch(INFINITY); }), "<none>");
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { source->set_pitch(NAN); }), "<none>");
    EXPECT_EQ(Thrown<mrt::NullReferenceException>([&] { source->set_pitch(1.5f); }), "");
    const std::vector<std::string> logged = TakeLog();
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "Attempt to set pitch to infinite value from script ignored!");
    EXPECT_EQ(logged[1], "Attempt to set pitch to NaN value from script ignored!");
}

TEST_F(AudioModuleApi, SettersKeepTheSourcesBounds)
{
    mrt::Ref<VE::AudioSource> source = Source();
    // Values over a bound are clamped rather than refused: 300 becomes 256 and 720 degrees becomes
    // 360. The upper bound of the reverb mix is 1.1, not 1, so 2.0 reads back as 1.1.
    source->set_priority(300);
    source->set_reverbZoneMix(2.0f);
    source->set_spread(720.0f);
    EXPECT_EQ(source->get_priority(), 256);
    EXPECT_FLOAT_EQ(source->get_reverbZoneMix(), 1.1f);
    EXPECT_FLOAT_EQ(source->get_spread(), 360.0f);
    source->set_volume(2.0f);
    EXPECT_FLOAT_EQ(source->get_volume(), 1.0f);
    source->set_rolloffMode(VE::AudioRolloffMode::Linear);
    EXPECT_EQ(source->get_rolloffMode(), VE::AudioRolloffMode::Linear);
}

TEST_F(AudioModuleApi, PlayWithASampleDelayIsDeprecatedAndStartsThatMuchLater)
{
    mrt::Ref<VE::AudioClip> clip = Clip();
    struct Case
    {
        uint64_t delay;
        bool warns;
        uint64_t startAfter;
    };
    // The argument counts samples at 44100 Hz while the start is kept in output frames at 48000
    // Hz, so 44100 is one second and becomes 48000. A delay of 0 is the ordinary play and must not
    // warn.
    for (const Case& c : {Case{44100, true, 48000}, Case{0, false, 0}})
    {
        mrt::Ref<VE::AudioSource> source = Source();
        source->set_clip(clip);
        TakeLog();
        // Read before the play, because a scheduled start is an absolute clock value: the expected
        // one is this clock plus the delay. A start of 0 means that none was scheduled.
        const uint64_t clock = manager->GetDSPClock();
        source->Play(c.delay);
        manager->Update();
        const std::vector<std::string> logged = TakeLog();
        EXPECT_EQ(logged.size(), c.warns ? 1u : 0u) << c.delay;
        if (c.warns && !logged.empty())
        {
            EXPECT_EQ(logged[0], "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
        }
        EXPECT_TRUE(source->get_isPlaying());
        EXPECT_EQ(StartDelay(source), c.startAfter == 0 ? 0 : clock + c.startAfter) << c.delay;
    }
}

TEST_F(AudioModuleApi, ANegativeDelayPlaysAtOnce)
{
    mrt::Ref<VE::AudioSource> source = Source();
    source->set_clip(Clip());
    // The clock is unsigned, so a negative delay must not be added to it; the source gets no
    // scheduled start and StartDelay() stays 0.
    source->PlayDelayed(-2.0f);
    manager->Update();
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(StartDelay(source), 0u);
}

TEST_F(AudioModuleApi, ExtensionReadsOutsideTheRecordsAnswerZero)
{
    mrt::Ref<VE::AudioSource> source = Source();
    // Group 7, property 8, value 0.25: three different numbers, so a getter that reads the wrong
    // field shows up.
    Native(source).GetExtensionProperties().Records().push_back(AudioExtensionProperty{7, 8, 0.25f});
    ASSERT_EQ(source->GetNumExtensionProperties(), 1);
    EXPECT_EQ(source->ReadExtensionName(0).id, 7);
    EXPECT_EQ(source->ReadExtensionPropertyName(0).id, 8);
    EXPECT_FLOAT_EQ(source->ReadExtensionPropertyValue(0), 0.25f);
    // The indices on either side of the only valid one, 0.
    for (int32_t index : {-1, 1})
    {
        EXPECT_EQ(source->ReadExtensionName(index).id, 0) << index;
        EXPECT_EQ(source->ReadExtensionPropertyName(index).id, 0) << index;
    }
    // Clearing goes by the group id 7, not by the property id 8.
    source->ClearExtensionProperties(VE::PropertyName(7));
    EXPECT_EQ(source->GetNumExtensionProperties(), 0);
}

TEST_F(AudioModuleApi, WithoutACaptureDeviceTheMicrophoneHasNoDevices)
{
    // With no drivers, Start() throws for a name it cannot find, whereas IsRecording() answers
    // false, GetPosition() answers 0 and End() returns quietly.
    ASSERT_EQ(audiokit::testing::SetCaptureDrivers(kit, nullptr, 0), audiokit::kOk);
    EXPECT_EQ(VE::Microphone::get_devices()->Length(), 0);
    EXPECT_EQ(Thrown<mrt::ArgumentException>([] { VE::Microphone::Start(mrt::Str("Desk"), false, 10, 44100); }),
              "Couldn't acquire device ID for device name Desk");
    EXPECT_FALSE(VE::Microphone::IsRecording(nullptr));
    EXPECT_EQ(VE::Microphone::GetPosition(mrt::Str("Desk")), 0);
    VE::Microphone::End(mrt::Str("Desk"));
}

// Two capture drivers of one name, a float-only one, and the default device.
TEST_F(AudioModuleApi, TheMicrophoneRecordsFromTheKitsCaptureDrivers)
{
    const audiokit::testing::CaptureDriverInfo drivers[] = {
        {"Desk", audiokit::kCapsRecordPcm16}, {"Desk", audiokit::kCapsRecordFloat}, {"Headset", audiokit::kCapsRecordPcm8}};
    ASSERT_EQ(audiokit::testing::SetCaptureDrivers(kit, drivers, 3), audiokit::kOk);
    const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> devices = VE::Microphone::get_devices();
    ASSERT_EQ(devices->Length(), 3);
    EXPECT_EQ((*devices)[0]->ToUtf8(), "Desk");
    // A repeated driver name gets a numbered suffix, so every listed name leads to one driver.
    EXPECT_EQ((*devices)[1]->ToUtf8(), "Desk 1");
    EXPECT_EQ((*devices)[2]->ToUtf8(), "Headset");
    // The lookup uses the listed names, suffix included: "Desk 1" finds driver 1, and "Desk 2",
    // which was not listed, gives -1.
    EXPECT_EQ(manager->GetRecordDeviceIndex("Desk 1"), 1);
    EXPECT_EQ(manager->GetRecordDeviceIndex("Headset"), 2);
    EXPECT_EQ(manager->GetRecordDeviceIndex("Desk 2"), -1);

    // The default device is the requested one, else the first.
    EXPECT_EQ(manager->GetRecordDeviceIndex(""), 0);
    // The kit and the engine have separate GUID types, so the identity of driver 1 is copied byte
    // by byte into the engine's type.
    audiokit::Guid guid = {};
    char name[64] = {};
    ASSERT_EQ(kit->getRecordDriverInfo(1, name, sizeof(name), &guid), audiokit::kOk);
    GUID requested;
    std::memcpy(requested.data, guid.bytes, sizeof(guid.bytes));
    manager->SetRequestedDevice(requested);
    EXPECT_EQ(manager->GetRecordDeviceIndex(""), 1) << "a second driver of a name has an identity of its own";

    // The length is checked in the binding and in the manager.
    EXPECT_NE(Thrown<mrt::ArgumentException>([] { VE::Microphone::Start(mrt::Str("Desk"), false, 3600, 16000); }).find("3600"),
              std::string::npos);
    EXPECT_EQ(Thrown<mrt::ArgumentException>([] { VE::Microphone::Start(mrt::Str("Nowhere"), false, 1, 16000); }),
              "Couldn't acquire device ID for device name Nowhere");
    TakeLog();
    // Called on the manager directly, the same length is refused with a log line and a result of 0
    // instead of an exception.
    EXPECT_EQ(manager->StartRecord(0, false, 3600, 16000), 0);
    EXPECT_TRUE(Logged("Length of the recording must be less than one hour"));
    // The limit is exclusive, so 3599 seconds is the longest whole length accepted. The rate of
    // 1000 Hz keeps that clip to 3,599,000 samples.
    EXPECT_TRUE(VE::Microphone::Start(mrt::Str("Desk"), false, 3599, 1000)) << "just under an hour";
    VE::Microphone::End(mrt::Str("Desk"));

    // A float-only driver records 32-bit floats.
    const mrt::Ref<VE::AudioClip> clip = VE::Microphone::Start(mrt::Str("Desk 1"), true, 1, 16000);
    ASSERT_TRUE(clip);
    ::AudioClip& native = Native(clip);
    EXPECT_STREQ(native.GetName(), "Microphone");
    ASSERT_NE(native.GetSoundHandle().GetInstance(), nullptr);
    int type = 0, format = 0, channels = 0, bits = 0;
    SoundHandle::Instance* instance = native.GetSoundHandle().GetInstance();
    // The instance can hold its sound under either accessor, so GetFSB() is used when GetSound()
    // gives null.
    audiokit::Sound* sound = instance->GetSound() != nullptr ? instance->GetSound() : instance->GetFSB();
    ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), audiokit::kOk);
    EXPECT_EQ(format, audiokit::kFormatPcmFloat);
    EXPECT_EQ(channels, 1);
    // The recording state belongs to one device: "Desk 1" records while "Desk", which was ended
    // above, does not.
    EXPECT_TRUE(VE::Microphone::IsRecording(mrt::Str("Desk 1")));
    EXPECT_FALSE(VE::Microphone::IsRecording(mrt::Str("Desk")));

    // A looped second at 16000 Hz: the position runs with the output and wraps.
    Mix(24000);
    // 24000 output frames at 48000 Hz are half a second, which is 0.5 * 16000 = 8000 recorded
    // samples. The tolerance of 2 allows for rounding between the two rates.
    const int32_t half = VE::Microphone::GetPosition(mrt::Str("Desk 1"));
    EXPECT_NEAR(half, 8000, 2);
    // A further 48000 frames add 16000 samples, the whole length of the clip, so the position
    // wraps from 8000 round to 8000.
    Mix(48000);
    EXPECT_NEAR(VE::Microphone::GetPosition(mrt::Str("Desk 1")), 8000, 2) << "one second later the loop is where it was";
    VE::Microphone::End(mrt::Str("Desk 1"));
    EXPECT_FALSE(VE::Microphone::IsRecording(mrt::Str("Desk 1")));
    // Replaces the request for driver 1, which would otherwise stay with the manager.
    manager->SetRequestedDevice(GUID());
}

TEST_F(AudioModuleApi, ClipsReportLengthAndAmbisonicFlag)
{
    mrt::Ref<VE::AudioClip> clip = Clip();
    EXPECT_FLOAT_EQ(clip->get_length(), 1.0f);
    EXPECT_FALSE(clip->get_ambisonic());
    // Nothing stores a handler: the callbacks do nothing.
    clip->InvokePCMReaderCallback_Internal(mrt::Array<float>::New(4));
    clip->InvokePCMSetPositionCallback_Internal(12);
    // Starts at -1 so that the 12 below can only have come from the handler.
    int32_t position = -1;
    clip->pcmPositionHandler = VE::AudioClip::PcmPositionHandler::FromCallable([&](int32_t p) { position = p; });
    clip->InvokePCMSetPositionCallback_Internal(12);
    EXPECT_EQ(position, 12);
}

// A script's play: the clip at half volume from the end of the frame's audio
// update, the DSP time following the mixed frames.
class Player : public VE::MonoBehaviour
{
    MRT_CLASS(Player, VE::MonoBehaviour)
public:
    // The engine creates the component, so the clip cannot be passed to a constructor. The test
    // sets it before the frame that runs Start() and clears it at the end, so that the static does
    // not keep the clip referenced.
    static inline mrt::Ref<VE::AudioClip> s_Clip;
    void Start()
    {
        mrt::Ref<VE::AudioSource> source = get_gameObject()->GetComponent<VE::AudioSource>();
        source->set_clip(s_Clip);
        source->set_volume(0.5f);
        source->Play();
    }
    // Start() is not an override, so it is registered by name for the engine to call.
    static void Bind(mrt::ClassBuilder<Player>& c) { c.Method("Start", &Player::Start); }
};

TEST_F(AudioModuleApi, AScriptsPlayIsHeardFromTheEndOfThatFramesAudioUpdate)
{
    RegisterGameClass<Player>("AudioModuleTests", "Player");
    Player::s_Clip = Clip();
    mrt::Ref<VE::AudioSource> source = Source("Scripted");
    source->get_gameObject()->AddComponent<Player>();

    // Adding the component must not make a sound by itself; Start() runs only with the frame
    // below.
    EXPECT_LT(Peak(Mix(512)), 1e-6f) << "silent before the frame";
    const double before = VE::AudioSettings::get_dspTime();
    Frame();
    // Start() has called Play() during the frame, and this update puts it into effect. Without it
    // the mix that follows would not contain the clip.
    manager->Update();
    const std::vector<float> mixed = Mix(1024);
    // Half-scale samples at half volume, in both channels.
    EXPECT_NEAR(Peak(mixed), 0.25f, 2e-3f);
    // The samples are interleaved, so [0] and [1] are the two channels of the very first frame. A
    // start even one frame later would leave them silent.
    EXPECT_NEAR(std::fabs(mixed[1]), 0.25f, 2e-3f);
    EXPECT_GT(std::fabs(mixed[0]), 0.1f) << "from the first frame after the update";
    manager->Update();
    // The 512 silent frames were mixed before the first reading, so the difference is the 1024
    // later frames alone: 1024 / 48000, about 0.0213 seconds.
    EXPECT_NEAR(VE::AudioSettings::get_dspTime() - before, 1024.0 / 48000.0, 1e-9);
    Player::s_Clip = nullptr;
}

TEST_F(AudioModuleApi, TheClassTableHoldsItsElevenEntriesInOrder)
{
    // Drops a table that was filled earlier, so that the next get looks everything up again within
    // this test.
    ReleaseAudioScriptingClasses();
    AudioScriptingClasses& table = GetAudioScriptingClasses();
    const char* const assembly = "VezozEngine.AudioModule.dll";
    EXPECT_EQ(table.audioClipPlayable, FindScriptingClass(assembly, "VezozEngine.Audio", "AudioClipPlayable"));
    EXPECT_EQ(table.audioMixerPlayable, FindScriptingClass(assembly, "VezozEngine.Audio", "AudioMixerPlayable"));
    EXPECT_EQ(table.audioPlayableOutput, FindScriptingClass(assembly, "VezozEngine.Audio", "AudioPlayableOutput"));
    struct Entry
    {
        ScriptingMethodPtr method;
        const char* ns;
        const char* klass;
        const char* name;
    };
    for (const Entry& e : {Entry{table.audioClip_InvokePCMReaderCallback_Internal, "VezozEngine", "AudioClip", "InvokePCMReaderCallback_Internal"},
                           Entry{table.audioClip_InvokePCMSetPositionCallback_Internal, "VezozEngine", "AudioClip",
                                 "InvokePCMSetPositionCallback_Internal"},
                           Entry{table.audioSettings_InvokeOnAudioConfigurationChanged, "VezozEngine", "AudioSettings",
                                 "InvokeOnAudioConfigurationChanged"},
                           Entry{table.audioSettings_InvokeOnAudioManagerUpdate, "VezozEngine", "AudioSettings", "InvokeOnAudioManagerUpdate"},
                           Entry{table.audioSettings_InvokeOnAudioSourcePlay, "VezozEngine", "AudioSettings", "InvokeOnAudioSourcePlay"},
                           Entry{table.audioSampleProvider_InvokeSampleFramesAvailable, "VezozEngine.Experimental.Audio",
                                 "AudioSampleProvider", "InvokeSampleFramesAvailable"},
                           Entry{table.audioSampleProvider_InvokeSampleFramesOverflow, "VezozEngine.Experimental.Audio",
                                 "AudioSampleProvider", "InvokeSampleFramesOverflow"}})
    {
        // Checked for null first, because two failed lookups would compare equal and hide a method
        // that is missing.
        ASSERT_NE(e.method, nullptr) << e.name;
        EXPECT_EQ(e.method, FindScriptingMethod(assembly, e.ns, e.klass, e.name)) << e.name;
    }
    // The eleventh entry, after three classes and seven methods. It is optional, so null is the
    // expected value here and the log has to stay empty.
    EXPECT_EQ(table.webCamDevice, nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "an absent optional entry is not reported";
    EXPECT_EQ(&GetAudioScriptingClasses(), &table) << "a second get keeps the table";
}

// An extension whose update throws: the invocation logs it, the update goes
// on and the next one runs again.
class ThrowingExtension : public VE::SourceExtension
{
    MRT_CLASS(ThrowingExtension, VE::SourceExtension)
public:
    static inline int s_Updates = 0;
    void UpdateExtension() override
    {
        // Counted before the throw, so the count rises although the call never returns normally.
        ++s_Updates;
        mrt::Throw<mrt::InvalidOperationException>("extension failed");
    }
};

TEST_F(AudioModuleApi, AnExceptionFromTheManagedUpdateIsLoggedAndTheUpdateGoesOn)
{
    RegisterGameClass<ThrowingExtension>("AudioModuleTests", "ThrowingExtension");
    // The extension has no source, so a stop check would remove it after one update. The exception
    // leaves the managed update before that check, which is why the extension is still listed and
    // the count reaches 2.
    VE::AudioExtensionManager::AddToUpdateList(VE::ScriptableObject::CreateInstance<ThrowingExtension>());
    TakeLog();
    ThrowingExtension::s_Updates = 0;
    manager->Update();
    manager->Update();
    EXPECT_EQ(ThrowingExtension::s_Updates, 2);
    EXPECT_TRUE(Logged("extension failed"));
}
}

namespace AudioModuleTestsFile
{
using Provider = VE::Experimental::Audio::AudioSampleProvider;

// RecordForget() is registered as a plain function pointer and cannot capture anything, so the ids
// are collected in this static. Tests clear it before use.
std::vector<uint32_t>& Forgotten()
{
    static std::vector<uint32_t> s_Ids;
    return s_Ids;
}
// Takes the place of the binding that providers call. Forgetting is that call with a null
// provider, so any other value fails the test.
void RecordForget(uint32_t id, mrt::Object* provider)
{
    EXPECT_EQ(provider, nullptr);
    Forgotten().push_back(id);
}

// A script clip's reader: a 440 Hz sine at half scale, continuous over the
// calls, in both channels; the longest array it was handed.
struct SineReader
{
    // Counts stereo frames over all calls, which keeps the phase continuous from one array to the
    // next. s_Longest counts floats, two for each frame.
    static inline uint64_t s_Frame = 0;
    static inline int32_t s_Longest = 0;
    static void Write(mrt::Ref<mrt::Array<float>> samples)
    {
        s_Longest = std::max(s_Longest, samples->Length());
        // Writes one value into both samples of a frame. The bound i + 1 keeps an odd last element
        // from being written past the end.
        for (int32_t i = 0; i + 1 < samples->Length(); i += 2, ++s_Frame)
        {
            const float value = 0.5f * float(std::sin(2.0 * 3.14159265358979 * 440.0 * double(s_Frame) / 48000.0));
            (*samples)[i] = value;
            (*samples)[i + 1] = value;
        }
    }
};

// A clip of float samples that script writes, with its managed reader.
mrt::Ref<VE::AudioClip> ScriptClip(std::vector<AudioClip*>& clips, int channels, int samples, bool stream,
                                   void (*reader)(mrt::Ref<mrt::Array<float>>))
{
    AudioClip* clip = CreateObjectOfType<AudioClip>();
    // Callers get only the managed wrapper back and fetch the native clip with clips.back().
    clips.push_back(clip);
    clip->m_Channels = channels;
    clip->m_Frequency = 48000;
    // No asset stands behind this clip, so its format and length are written by hand and must be
    // in place before a test calls LoadSound().
    AudioClipStreamData& data = clip->EnsureStreamData();
    data.scriptSamples = 1;
    data.sampleCount = samples;
    data.sampleFormat = audiokit::kFormatPcmFloat;
    data.stream = stream;
    mrt::Ref<VE::AudioClip> managed = mrt::As<VE::AudioClip>(ScriptingWrapperForObject(clip));
    managed->pcmReadHandler = VE::AudioClip::PcmReadHandler::Create(reader);
    clip->BindScriptCallbacks();
    return managed;
}

TEST_F(AudioModuleApi, AScriptClipsManagedReaderIsHeardOnTheOutput)
{
    mrt::Ref<VE::AudioClip> managed = ScriptClip(clips, 2, 48000, true, &SineReader::Write);
    AudioClip* clip = clips.back();
    // Reset before LoadSound(), since the reader may be called from then on.
    SineReader::s_Frame = 0;
    SineReader::s_Longest = 0;
    ASSERT_TRUE(clip->LoadSound());
    SoundChannel channel = clip->CreateChannel(false);
    ASSERT_TRUE(channel.IsValid());
    manager->Update();
    std::vector<float> mixed;
    // A stream may need several blocks before it is audible, so blocks of 2048 frames are mixed
    // until one is. The limit of 20 ends the loop when the clip stays silent, and the peak check
    // then fails.
    for (int i = 0; i < 20 && Peak(mixed) < 0.1f; ++i)
    {
        mixed = Mix(2048);
        manager->Update();
    }
    // Half scale through the centre pan of both channels.
    EXPECT_NEAR(Peak(mixed), 0.5f * std::sqrt(0.5f), 0.02f);
    // Counts sign changes in the first channel only, hence the step of 2. A sine changes sign
    // twice in each cycle, so 2 * 440 * 2048 / 48000 gives 37 in integer division; the tolerance
    // covers where the block happens to start.
    int crossings = 0;
    for (size_t i = 2; i < mixed.size(); i += 2)
        crossings += (mixed[i - 2] < 0.0f) != (mixed[i] < 0.0f);
    EXPECT_NEAR(crossings, 2 * 440 * 2048 / 48000, 3) << "a 440 Hz tone";
    // The kit reads 4096 stereo frames at a time, twice the array: they
    // came in pieces of at most the array.
    EXPECT_GE(SineReader::s_Frame, 4096u);
    // 4096 floats are 2048 stereo frames, so one read of 4096 frames takes two calls of the
    // reader.
    EXPECT_EQ(SineReader::s_Longest, 4096);
    // The channel stops before the handler goes, so the clip is not left playing without its
    // reader.
    channel->Stop();
    managed->pcmReadHandler = nullptr;
}

void ThrowingReader(mrt::Ref<mrt::Array<float>>) { mrt::Throw<mrt::InvalidOperationException>("reader failed"); }

TEST_F(AudioModuleApi, AThrowingScriptReaderIsLoggedAndTheKitHearsSuccess)
{
    mrt::Ref<VE::AudioClip> managed = ScriptClip(clips, 1, 4800, false, &ThrowingReader);
    AudioClip* clip = clips.back();
    ASSERT_TRUE(clip->LoadSound());
    // Filled with a value other than zero, so that an untouched buffer can be told from one that
    // was silenced.
    std::vector<float> buffer(64, 0.25f);
    // Calls the callback directly, as the kit would, with the length in bytes: 64 floats of 4
    // bytes. The kit is told kOk because the exception ends on the managed side and shows only in
    // the log.
    EXPECT_EQ(AudioClip::ScriptPCMReadCallback(clip->m_Sound.GetInstance()->GetSound(), buffer.data(), 64 * 4), audiokit::kOk);
    EXPECT_EQ(buffer[0], 0.25f) << "the buffer is not written";
    bool logged = false;
    for (const EngineTest::LoggedMessage& message : log)
        logged = logged || message.text.find("reader failed") != std::string::npos;
    EXPECT_TRUE(logged);
    managed->pcmReadHandler = nullptr;
}

TEST(AudioSampleProvider, DisposeTellsTheEngineOnceAndTheFinaliserNoMore)
{
    // Must come before the first provider is disposed, so that its report reaches the recorder.
    mrt::RegisterInternalCall("VezozEngine.Experimental.Audio.AudioSampleProvider::InternalSetScriptingPtr", &RecordForget);
    Forgotten().clear();
    {
        mrt::Ref<Provider> provider = mrt::New<Provider>(7u);
        provider->Dispose();
        provider->Dispose();
        // The first Dispose() sets the id to 0, so the second has nothing left to report and 7 is
        // recorded once. With the finaliser suppressed, the end of this scope adds no second entry
        // either.
        EXPECT_EQ(provider->get_id(), 0u);
        EXPECT_TRUE(provider->IsFinalizerSuppressed());
    }
    EXPECT_EQ(Forgotten(), (std::vector<uint32_t>{7}));
    // One never disposed is forgotten by its finaliser.
    mrt::New<Provider>(9u);
    // The temporary's only reference ends with its own statement, so its finaliser has already
    // reported 9 when the lists are compared.
    EXPECT_EQ(Forgotten(), (std::vector<uint32_t>{7, 9}));
}

TEST(AudioSampleProvider, FrameEventsPassTheProviderAndAnUnsignedCount)
{
    mrt::Ref<Provider> provider = mrt::New<Provider>();
    // Raising the event without a handler must do nothing; the handler is added only further down.
    provider->InvokeSampleFramesAvailable(512);
    Provider* seen = nullptr;
    uint32_t frames = 0;
    provider->add_framesAvailable(Provider::FramesHandler::FromCallable([&](mrt::Ref<Provider> p, uint32_t count) {
        seen = p.Get();
        frames = count;
    }));
    provider->InvokeSampleFramesAvailable(512);
    EXPECT_EQ(seen, provider.Get());
    EXPECT_EQ(frames, 512u);
    provider->InvokeSampleFramesOverflow(3);
    // The handler sits on the available event alone, so the overflow's count of 3 must not reach
    // it.
    EXPECT_EQ(frames, 512u) << "the overflow event has no handler";
}

TEST(AudioPlayables, EqualWhenTheirHandlesAre)
{
    // Its address only supplies a pointer that is not null. Both parts of a handle count: a and c
    // share the pointer but differ in the number, while m and n share the number but differ in the
    // pointer.
    int node = 0;
    const VE::Audio::AudioClipPlayable a{{&node, 1}}, b{{&node, 1}}, c{{&node, 2}};
    EXPECT_TRUE(a.Equals(b));
    EXPECT_FALSE(a.Equals(c));
    const VE::Audio::AudioMixerPlayable m{{&node, 1}}, n{{nullptr, 1}};
    EXPECT_FALSE(m.Equals(n));
}
}
