/*
 * Runs an audio system on several outputs: SDL with its dummy driver, the no-sound output and the
 * manual output with its test hooks. Tests that build their own System create it, choose output
 * and settings, call init and at the end release it; those on KitTest take theirs from the
 * fixture. With SDL and no-sound the mixing goes on outside the test's thread, so results are
 * awaited by polling. With the fixture, time moves by the frames given to Mix(), so positions and
 * samples can be checked exactly. Callbacks are plain functions and report through globals.
 */
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "Platform/AudioKit/Tests/KitFixture.h"

namespace audiokit::tests::OutputTestsFile
{
namespace
{
// Polls about once a millisecond, so ms counts tries and the real wait can be longer. The
// predicate runs once more after the loop, even after it has held, so it must be repeatable.
bool WaitFor(const std::function<bool()>& done, int ms = 5000)
{
    for (int i = 0; i < ms && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// Joins the two 32-bit halves: hi = 1, lo = 2 gives 4294967298. The cast comes before the shift
// because shifting a 32-bit value by 32 is undefined.
uint64_t ClockOf(System* s)
{
    unsigned hi = 0, lo = 0;
    s->getDSPClock(&hi, &lo);
    return (uint64_t(hi) << 32) | lo;
}

TEST(AudioKitOutputs, SdlDummyDeviceOpensWithOneDriverAndItsCallbackMixes)
{
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(s->setOutput(kOutputAutoDetect), kOk);
    int drivers = 0;
    ASSERT_EQ(s->getNumDrivers(&drivers), kOk);
    if (drivers == 0)
    {
        // GTEST_SKIP returns from the test, so the system has to be released first.
        s->release();
        GTEST_SKIP() << "SDL2's audio could not start here";
    }
    EXPECT_EQ(drivers, 1);
    char name[64] = {};
    Guid guid{}, again{};
    ASSERT_EQ(s->getDriverInfo(0, name, sizeof(name), &guid), kOk);
    // The name may be left out with a null buffer of length 0; the GUID is still filled in, and
    // equal on both calls.
    ASSERT_EQ(s->getDriverInfo(0, nullptr, 0, &again), kOk);
    EXPECT_NE(name[0], 0);
    EXPECT_EQ(std::memcmp(guid.bytes, again.bytes, 16), 0) << "the GUID is the name's hash";
    EXPECT_EQ(s->getDriverInfo(1, name, sizeof(name), &guid), kErrInvalidParam);
    ASSERT_EQ(s->init(32, 0, nullptr), kOk);
    // No update() has been made yet, so a moving clock can only come from the device's own
    // callback.
    EXPECT_TRUE(WaitFor([s] { return ClockOf(s) > 0; })) << "the device callback advances the clock";
    ASSERT_EQ(s->update(), kOk);
    ASSERT_EQ(s->release(), kOk);
}

// Records how often and on which thread the end callback ran. The count is atomic and is raised
// after the id is stored, so a reader that sees the new count also sees its id.
struct EndThread
{
    std::atomic<int> calls{0};
    std::thread::id thread;
};
EndThread g_End;

Result OnEnd(Channel*, int, void*, void*)
{
    g_End.thread = std::this_thread::get_id();
    g_End.calls++;
    return kOk;
}

// The no-sound output mixes on its own thread; a natural end still calls
// back only from update() (run under -DVZ_SANITIZE=thread too). Unmixed, it
// keeps real time all the same: its clock runs and a clip ends when its
// frames have gone by.
TEST(AudioKitOutputs, NoSoundMixesInRealTimeAndEndsCallBackFromUpdate)
{
    for (bool unmixed : {false, true})
    {
        SCOPED_TRACE(unmixed ? "unmixed" : "mixed");
        g_End.calls = 0;
        System* s = nullptr;
        ASSERT_EQ(System_Create(&s), kOk);
        ASSERT_EQ(s->setOutput(kOutputNoSound), kOk);
        // Buffer size and the unmixed switch are both set before init, which starts the output.
        ASSERT_EQ(s->setDSPBufferSize(256, 4), kOk);
        ASSERT_EQ(SetNoSoundUnmixed(s, unmixed), kOk);
        ASSERT_EQ(s->init(8, 0, nullptr), kOk);
        Sound* clip = nullptr;
        ASSERT_EQ(s->createSound(ClipFile(unmixed ? "ns-unmixed.vzpcm" : "ns.vzpcm", Constant(480, 1.0f)).c_str(), 0, nullptr, &clip), kOk);
        Channel* c = nullptr;
        ASSERT_EQ(s->playSound(kChannelFree, clip, false, &c), kOk);
        ASSERT_EQ(c->setCallback(&OnEnd), kOk);
        EXPECT_TRUE(WaitFor([c] {
            bool playing = true;
            c->isPlaying(&playing);
            return !playing;
        }));
        // The channel has already stopped, yet the callback has not run: the end is held until
        // update() delivers it, once, on the calling thread.
        EXPECT_EQ(g_End.calls.load(), 0);
        ASSERT_EQ(s->update(), kOk);
        EXPECT_EQ(g_End.calls.load(), 1);
        EXPECT_EQ(g_End.thread, std::this_thread::get_id());
        EXPECT_GE(ClockOf(s), 480u);
        ASSERT_EQ(s->release(), kOk);
    }
}

// Binary mode and stream-buffer iterators keep every byte, whitespace included. A file that cannot
// be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The empty SetUp replaces the fixture's, so nothing starts until the test calls Start().
// BeforeInit then hands over the sink path, which is ready because members are initialised when
// the test object is built.
class SinkTest : public KitTest
{
protected:
    void SetUp() override {}
    void BeforeInit() override { ASSERT_EQ(testing::SetManualWavSink(system, path.c_str()), kOk); }
    std::string path = TempPath("sink.wav");
};

TEST_F(SinkTest, WavSinkHoldsTheMixedSamples)
{
    Start();
    Sound* ramp = Load(ClipFile("sink.vzpcm", Ramp(5000)));
    Channel* c = Play(ramp);
    ASSERT_EQ(c->setPan(0.5f), kOk);
    // Declarators are evaluated left to right, so first holds the earlier frames. Together they
    // make 1500 + 700 = 2200 stereo frames, or 4400 floats.
    const std::vector<float> first = Mix(1500), second = Mix(700);
    // The system is closed before the file is read back, so that the sink has finished writing it.
    ASSERT_EQ(system->close(), kOk);

    const std::vector<uint8_t> file = ReadFile(path);
    ParsedSound parsed;
    ASSERT_EQ(ParseSoundBytes(file.data(), file.size(), parsed), kOk);
    ASSERT_EQ(parsed.sounds.size(), 1u);
    const SoundLayout& l = parsed.sounds[0];
    EXPECT_EQ(l.format, kFormatPcmFloat);
    EXPECT_EQ(l.channels, 2);
    EXPECT_EQ(l.rate, 48000);
    ASSERT_EQ(l.frames, 2200u);
    std::vector<float> mixed(first);
    mixed.insert(mixed.end(), second.begin(), second.end());
    EXPECT_EQ(std::memcmp(file.data() + l.dataOffset, mixed.data(), mixed.size() * sizeof(float)), 0);
}

int g_ListChanged = 0;
Result OnSystem(System*, int type, void*, void*)
{
    if (type == kSystemCallbackDeviceListChanged)
        ++g_ListChanged;
    return kOk;
}

using Drivers = KitTest;

TEST_F(Drivers, ChangedDriverListRaisesTheSystemCallbackAtTheNextUpdate)
{
    g_ListChanged = 0;
    ASSERT_EQ(system->setCallback(&OnSystem), kOk);
    const char* names[] = {"Speakers", "Headphones"};
    ASSERT_EQ(testing::SetManualDrivers(system, names, 2), kOk);
    // Changing the list does not call back by itself. The first update() reports it and the second
    // adds nothing, so one change gives one call.
    EXPECT_EQ(g_ListChanged, 0);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(g_ListChanged, 1);
    ASSERT_EQ(system->update(), kOk);
    EXPECT_EQ(g_ListChanged, 1);
    int count = 0;
    ASSERT_EQ(system->getNumDrivers(&count), kOk);
    EXPECT_EQ(count, 2);
    ASSERT_EQ(system->setDriver(1), kOk);
    int current = -1;
    ASSERT_EQ(system->getDriver(&current), kOk);
    EXPECT_EQ(current, 1);
    EXPECT_EQ(system->setDriver(2), kErrInvalidParam);
}

TEST_F(Drivers, CaptureFillsALoopedUserSoundAndReportsItsPosition)
{
    ASSERT_EQ(testing::SetCaptureTone(system, 1000.0f, 0.5f), kOk);
    int count = 0;
    ASSERT_EQ(system->getRecordNumDrivers(&count), kOk);
    ASSERT_EQ(count, 1);
    unsigned caps = 0;
    ASSERT_EQ(system->getRecordDriverCaps(0, &caps, nullptr, nullptr), kOk);
    EXPECT_TRUE(caps & kCapsRecordPcm16);
    EXPECT_EQ(caps & ~unsigned(0xF8), 0u) << "only the format bits";

    CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    ex.channels = 1;
    ex.defaultFrequency = 16000;
    ex.format = kFormatPcm16;
    // Length is in bytes: 16000 mono frames of 2 bytes make 32000.
    ex.length = 16000 * 2; // one second
    Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(nullptr, 0x450, &ex, &sound), kOk);
    ASSERT_EQ(system->recordStart(0, sound, true), kOk);
    bool recording = false;
    ASSERT_EQ(system->isRecording(0, &recording), kOk);
    EXPECT_TRUE(recording);
    Mix(24000); // half a second at 48 kHz: 8000 frames at 16 kHz
    unsigned position = 0;
    ASSERT_EQ(system->getRecordPosition(0, &position), kOk);
    EXPECT_EQ(position, 8000u);
    // 48000 frames at 48 kHz are 16000 at 16 kHz, exactly one turn of the buffer: (8000 + 16000) %
    // 16000 = 8000.
    Mix(48000);
    ASSERT_EQ(system->getRecordPosition(0, &position), kOk);
    EXPECT_EQ(position, 8000u) << "looped past the end";

    std::vector<int16_t> pcm(16000);
    unsigned read = 0;
    ASSERT_EQ(sound->readData(0, pcm.data(), 32000, &read), kOk);
    EXPECT_EQ(read, 32000u);
    // The tone has 16 samples to a cycle (16000 / 1000), and the buffer holds 1000 whole cycles.
    // Sample 0 was overwritten by recorded sample 16000, which therefore also falls on a zero
    // crossing.
    EXPECT_EQ(pcm[0], 0);
    // Sample 4 is a quarter cycle in, at the peak: 0.5 * 32767 rounds to 16384, with 2 steps
    // allowed for conversion.
    EXPECT_NEAR(pcm[4], std::lround(0.5 * 32767 * std::sin(2 * M_PI * 1000 * 4 / 16000)), 2);
    ASSERT_EQ(system->recordStop(0), kOk);
    ASSERT_EQ(system->isRecording(0, &recording), kOk);
    EXPECT_FALSE(recording);
    EXPECT_EQ(system->recordStart(1, sound, true), kErrInvalidParam);
}

// The engine's start-up calls, in its order, on the manual output.
int g_OutputFormat = 0;
// Copies the chosen format to a global, so the test can tell that createOutputInstance called this
// function.
Result RecorderInit(void*, int, int, int* format)
{
    *format = kFormatPcmFloat;
    g_OutputFormat = *format;
    return kOk;
}

TEST(AudioKitOutputs, StartUpCallsOfTheEngineAreAccepted)
{
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    unsigned version = 0;
    ASSERT_EQ(s->getVersion(&version), kOk);
    // The major version sits in the upper 16 bits: 0x00040000 >> 16 is 4.
    EXPECT_EQ(version >> 16, 4u);
    OutputDescription recorder{"VezozAudioRenderer", 1, &RecorderInit, nullptr};
    unsigned handle = 0;
    ASSERT_EQ(s->registerOutput(&recorder, &handle), kOk);
    ASSERT_EQ(s->createOutputInstance(handle), kOk);
    EXPECT_EQ(g_OutputFormat, kFormatPcmFloat);
    ASSERT_EQ(s->setStreamBufferSize(64000, kTimeUnitRawBytes), kOk);
    ASSERT_EQ(s->setOutput(kOutputManual), kOk);
    EXPECT_EQ(s->setSpeakerMode(0), kErrInvalidParam);
    EXPECT_EQ(s->setSpeakerMode(8), kErrInvalidParam);
    ASSERT_EQ(s->setSpeakerMode(5), kOk);
    AdvancedSettings advanced{};
    advanced.size = sizeof(advanced);
    advanced.streamThreadStack = 0x20000;
    advanced.mixerThreadStack = 0x100000;
    // Pins the structure's binary layout: adding or resizing a field ahead of these two stops the
    // build.
    static_assert(offsetof(AdvancedSettings, streamThreadStack) == 116 && offsetof(AdvancedSettings, mixerThreadStack) == 124);
    ASSERT_EQ(s->setAdvancedSettings(&advanced), kOk);
    EXPECT_EQ(s->setSoftwareFormat(1000, kFormatPcmFloat, 0, 8, 1), kErrInvalidParam);
    ASSERT_EQ(s->setSoftwareFormat(44100, kFormatPcmFloat, 0, 8, 1), kOk);
    ASSERT_EQ(s->setSoftwareChannels(32), kOk);
    int startData[2] = {1, 0};
    ASSERT_EQ(s->init(512, 0, startData), kOk);
    // Once started, the system refuses a second init and a new speaker mode, so such settings
    // belong before init.
    EXPECT_EQ(s->init(512, 0, nullptr), kErrInitialized);
    EXPECT_EQ(s->setSpeakerMode(2), kErrInitialized);
    int rate = 0, outChannels = 0;
    // Values that are not wanted may be passed as null. The 6 channels follow from speaker mode 5
    // set above.
    ASSERT_EQ(s->getSoftwareFormat(&rate, nullptr, &outChannels, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(outChannels, 6) << "5.1";
    ASSERT_EQ(s->set3DSettings(0, 1, 1), kOk);
    // Unlike release(), close() leaves the System usable: the next init needs no new output or
    // format call.
    ASSERT_EQ(s->close(), kOk);
    // Started again, as a reload does.
    ASSERT_EQ(s->init(512, 0, nullptr), kOk);
    ChannelGroup* master = nullptr;
    EXPECT_EQ(s->getMasterChannelGroup(&master), kOk);
    ASSERT_EQ(s->release(), kOk);
}

// The hook that lets engine tests walk their start-up fallbacks.
TEST(AudioKitOutputs, RefusedCallsAnswerTheirCodeForTheirArgument)
{
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    // The last argument narrows the refusal to one value: 22050 is turned down below while 48000
    // passes.
    ASSERT_EQ(testing::RefuseCall(s, "setSoftwareFormat", kErrInvalidParam, 22050), kOk);
    ASSERT_EQ(testing::RefuseCall(s, "setOutput", kErrOutputInit, kOutputAutoDetect), kOk);
    ASSERT_EQ(testing::RefuseCall(s, "init", kErrOutputInit), kOk);
    EXPECT_EQ(s->setSoftwareFormat(22050, kFormatPcmFloat, 0, 8, 1), kErrInvalidParam);
    EXPECT_EQ(s->setSoftwareFormat(48000, kFormatPcmFloat, 0, 8, 1), kOk);
    EXPECT_EQ(s->setOutput(kOutputAutoDetect), kErrOutputInit);
    EXPECT_EQ(s->setOutput(kOutputManual), kOk);
    EXPECT_EQ(s->init(16, 0, nullptr), kErrOutputInit);
    // Registering kOk lifts the refusal, and the same init then succeeds, so the refused one left
    // the system startable.
    ASSERT_EQ(testing::RefuseCall(s, "init", kOk), kOk);
    EXPECT_EQ(s->init(16, 0, nullptr), kOk);
    ASSERT_EQ(s->release(), kOk);
}

TEST(AudioKitOutputs, ManualOutputWithoutADriverCannotStart)
{
    System* s = nullptr;
    ASSERT_EQ(System_Create(&s), kOk);
    ASSERT_EQ(s->setOutput(kOutputManual), kOk);
    // An empty driver list is accepted here, and the failure shows only at init. Release must
    // still work on a system that never started.
    ASSERT_EQ(testing::SetManualDrivers(s, nullptr, 0), kOk);
    EXPECT_EQ(s->init(32, 0, nullptr), kErrOutputInit);
    ASSERT_EQ(s->release(), kOk);
}
}
}
