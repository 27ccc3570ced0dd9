/*
 * Checks the audio manager while its kit is running: pause accounting, choice of output device,
 * configuration-changed notifications, reloads and volume. The fixture starts a manager on the
 * manual output at 48000 Hz, so time moves only when a test mixes frames. Device tests swap the
 * kit's driver list or make setDriver fail, then look at the pending-change and reset flags that
 * the manager keeps until they are consumed. The last test goes without the fixture, because it
 * needs a manager whose kit never started.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Tests/AudioTestLog.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Utilities/Argv.h"

namespace AudioManagerUpdateTestsFile
{
namespace
{
const char* const kDeviceFailed =
    "Default audio device was changed, but the audio system failed to initialize it. Attempting to reset sound system.";

class AudioManagerUpdate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager = CreateAudioManager();
        manager->m_SampleRate = 48000;
        ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
        kit = manager->GetFMODSystem();
        // The pause tests turn ticks into seconds with this rate, so a start that fell back to
        // another one must stop here.
        ASSERT_EQ(manager->GetOutputSampleRate(), 48000);
    }
    void TearDown() override
    {
        log.Clear();
        DestroyAudioManager();
    }
    void Mix(unsigned frames)
    {
        // The buffer takes two floats per frame. The cast comes before the multiplication, so the
        // size is computed in size_t rather than in unsigned.
        std::vector<float> out(size_t(frames) * 2);
        ASSERT_EQ(audiokit::testing::MixManual(kit, out.data(), frames), audiokit::kOk);
    }
    // Turns the kit's identifier for a driver index into the engine's GUID by copying the raw
    // bytes, the form that SelectOutputDevice compares.
    GUID DriverGuid(int driver)
    {
        char name[64] = {};
        audiokit::Guid guid = {};
        EXPECT_EQ(kit->getDriverInfo(driver, name, sizeof(name), &guid), audiokit::kOk);
        GUID out;
        std::memcpy(out.data, guid.bytes, sizeof(guid.bytes));
        return out;
    }

    AudioManager* manager = nullptr;
    audiokit::System* kit = nullptr;
    AudioTestLog log;
};

TEST_F(AudioManagerUpdate, APauseKeepsDSPTimeStillAndItsSpanOutOfTheTotal)
{
    Mix(4800);
    const double before = manager->GetDSPTime();
    EXPECT_DOUBLE_EQ(before, double(manager->GetDSPClock()) / 48000.0);

    manager->SetPausedByApplication(true);
    const uint64_t pausedAt = manager->GetPausedDSPClock();
    EXPECT_EQ(pausedAt, manager->GetDSPClock());
    // One second is mixed during the pause. The DSP clock runs on, but the reported time has to
    // stay where it was.
    Mix(48000);
    EXPECT_DOUBLE_EQ(manager->GetDSPTime(), before);
    manager->SetPausedByApplication(false);
    EXPECT_EQ(manager->GetPausedDSPClock(), 0u);
    // On resume the span from the paused clock to the present one joins the total, and DSP time
    // leaves that total out. This is why the time still equals its earlier value right after the
    // resume.
    EXPECT_EQ(manager->GetTotalPausedDSPTicks(), manager->GetDSPClock() - pausedAt);
    EXPECT_GE(manager->GetTotalPausedDSPTicks(), 48000u);
    // The clock may run past the 48000 mixed frames, but by less than 4096 ticks.
    EXPECT_LT(manager->GetTotalPausedDSPTicks(), 48000u + 4096u);
    EXPECT_DOUBLE_EQ(manager->GetDSPTime(), before);
    Mix(4800);
    EXPECT_GT(manager->GetDSPTime(), before);
}

// There are two pause flags, and the span runs from the first one set to the last one cleared.
// Each flag is held for two mixes of 9600 frames, with one mix in common, so the total covers
// 28800 frames and not 38400.
TEST_F(AudioManagerUpdate, TwoPausesKeepTheFirstClockAndCountTheSpanOnce)
{
    Mix(4800);
    manager->SetPause(true);
    const uint64_t first = manager->GetPausedDSPClock();
    Mix(9600);
    manager->SetPausedByApplication(true);
    EXPECT_EQ(manager->GetPausedDSPClock(), first);
    Mix(9600);
    manager->SetPause(false);
    EXPECT_EQ(manager->GetTotalPausedDSPTicks(), 0u) << "one flag still holds the pause";
    Mix(9600);
    manager->SetPausedByApplication(false);
    EXPECT_EQ(manager->GetTotalPausedDSPTicks(), manager->GetDSPClock() - first);
    // The same value again changes nothing.
    manager->SetPausedByApplication(false);
    EXPECT_EQ(manager->GetTotalPausedDSPTicks(), manager->GetDSPClock() - first);
}

TEST_F(AudioManagerUpdate, SelectingTheCurrentDriverAnswersTrueAndChangesNothing)
{
    const char* const drivers[] = {"Speakers", "Headphones"};
    ASSERT_EQ(audiokit::testing::SetManualDrivers(kit, drivers, 2), audiokit::kOk);
    // Driver 0 is the current one, so selecting it succeeds without marking a configuration
    // change.
    const GUID current = DriverGuid(0);
    EXPECT_TRUE(manager->SelectOutputDevice(&current));
    EXPECT_FALSE(manager->IsConfigurationChangedPending());
    int driver = -1;
    kit->getDriver(&driver);
    EXPECT_EQ(driver, 0);

    // A real change of driver stores the device and leaves a notification pending.
    const GUID other = DriverGuid(1);
    EXPECT_TRUE(manager->SelectOutputDevice(&other));
    EXPECT_TRUE(manager->IsConfigurationChangedPending());
    EXPECT_EQ(manager->GetCurrentDevice(), other);
    kit->getDriver(&driver);
    EXPECT_EQ(driver, 1);

    // No driver has this identifier, so the selection fails. The null pointer that follows means
    // the default: it clears the stored device and goes back to driver 0.
    const GUID unknown(1, 2, 3, 4);
    EXPECT_FALSE(manager->SelectOutputDevice(&unknown));
    EXPECT_TRUE(manager->SelectOutputDevice(nullptr));
    EXPECT_FALSE(manager->GetCurrentDevice().IsValid());
    kit->getDriver(&driver);
    EXPECT_EQ(driver, 0);
}

TEST_F(AudioManagerUpdate, ARefusedDriverRestoresThePreviousOneAndAnswersFalse)
{
    const char* const drivers[] = {"Speakers", "Headphones"};
    audiokit::testing::SetManualDrivers(kit, drivers, 2);
    // Only driver 1 is refused, so the manager is still able to put driver 0 back.
    audiokit::testing::RefuseCall(kit, "setDriver", audiokit::kErrOutputInit, 1);
    const GUID other = DriverGuid(1);
    EXPECT_FALSE(manager->SelectOutputDevice(&other));
    int driver = -1;
    kit->getDriver(&driver);
    EXPECT_EQ(driver, 0);
    EXPECT_FALSE(manager->IsConfigurationChangedPending());
}

int s_Notifications = 0;
// The callback takes no arguments and reaches the manager through this pointer, which has to be
// set before the first call.
AudioManager* s_Manager = nullptr;
void ChangeAgain()
{
    ++s_Notifications;
    // A handler that always changes the configuration ends in another
    // notification, as a reload does.
    const GUID none;
    s_Manager->SelectOutputDevice(&none);
    // Going back to driver 0 makes the selection of driver 1 below a real change on each call.
    s_Manager->GetFMODSystem()->setDriver(0);
    const char* const drivers[] = {"Speakers", "Headphones"};
    audiokit::testing::SetManualDrivers(s_Manager->GetFMODSystem(), drivers, 2);
    char name[64];
    audiokit::Guid guid;
    s_Manager->GetFMODSystem()->getDriverInfo(1, name, sizeof(name), &guid);
    GUID other;
    std::memcpy(other.data, guid.bytes, sizeof(guid.bytes));
    s_Manager->SelectOutputDevice(&other);
    // Raising the notification calls the registered handlers, so this function enters itself again
    // until the manager cuts the chain.
    s_Manager->RaiseConfigurationChanged();
}

TEST_F(AudioManagerUpdate, ARunawayConfigurationHandlerGetsTwoNestedCallsThenTheRecursionError)
{
    const char* const kRecursion = "It appears that OnAudioConfigurationChanged is being called recursively and therefore the calls have been "
                                   "aborted after two recursions. Use the deviceWasChanged argument to only call "
                                   "AudioSettings.SetConfiguration in response to device changes.";
    s_Notifications = 0;
    s_Manager = manager;
    auto& list = GetGlobalCallbacks().Get<kGlobalCallbackAudioConfigurationChanged>();
    list.Register(&ChangeAgain);
    for (int outer = 1; outer <= 2; ++outer)
    {
        // The direct call counts 1 and the two nested notifications bring it to 3; the third raise
        // logs the error instead of calling the handler. The second pass reaches 6 with one more
        // error, so the nesting depth starts afresh each time.
        ChangeAgain();
        EXPECT_EQ(s_Notifications, 3 * outer) << "the outer change and two nested notifications";
        ASSERT_EQ(log.errors.size(), size_t(outer));
        EXPECT_EQ(log.errors.back(), kRecursion);
    }
    list.Unregister(&ChangeAgain);
    // The flags were cleared before the error: nothing is retried.
    EXPECT_FALSE(manager->IsConfigurationChangedPending());
    log.Clear();
}

TEST_F(AudioManagerUpdate, ADeviceListChangeFollowsTheDeviceOrRequestsAReload)
{
    const char* const drivers[] = {"Speakers", "Headphones"};
    audiokit::testing::SetManualDrivers(kit, drivers, 2);
    manager->Update();
    EXPECT_TRUE(log.warnings.empty());
    EXPECT_FALSE(manager->IsConfigurationChangedPending()) << "raised and consumed in the same update";
    EXPECT_FALSE(manager->IsResetRequested());

    // No driver can be set now, so the manager cannot follow the shorter list that comes next.
    audiokit::testing::RefuseCall(kit, "setDriver", audiokit::kErrOutputInit);
    audiokit::testing::SetManualDrivers(kit, drivers, 1);
    // The kit is updated directly because the manager's own update would also carry out the reset,
    // and the request could not be seen.
    kit->update();
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_EQ(log.warnings[0], kDeviceFailed);
    EXPECT_TRUE(manager->IsResetRequested());
    // Passing kOk lifts the refusal, so the reload below can choose a driver again.
    audiokit::testing::RefuseCall(kit, "setDriver", audiokit::kOk);

    // The next update reloads the kit (on the automatic output) and clears
    // the request.
    manager->Update();
    EXPECT_FALSE(manager->IsResetRequested());
    EXPECT_NE(manager->GetFMODSystem(), nullptr);
    EXPECT_NE(manager->GetChannelGroup_FX_UseVolume(), nullptr);
}

int s_Reloads = 0;
void CountReload() { ++s_Reloads; }

TEST_F(AudioManagerUpdate, ResumingOnTheEmulatedOutputReloadsTheKitOnceAndClearsTheFlag)
{
    // An interactive run whose device fails starts on the emulated output.
    const int previousArgc = GetArgc();
    // The current arguments are saved because the test replaces the command line to count as
    // interactive; they are parsed again at the end.
    const std::vector<const char*> previous(GetArgv(), GetArgv() + previousArgc);
    static const char* const kInteractive[] = {"player"};
    ParseCommandLine(1, kInteractive);
    manager->CloseFMOD();
    // The close leaves the system object in place, so this refusal meets the next start and pushes
    // it to the emulated output. It is lifted straight after that start.
    audiokit::testing::RefuseCall(kit, "setOutput", audiokit::kErrOutputInit, audiokit::kOutputManual);
    ASSERT_TRUE(manager->InitFMOD(audiokit::kOutputManual));
    audiokit::testing::RefuseCall(kit, "setOutput", audiokit::kOk, audiokit::kOutputManual);
    ASSERT_TRUE(manager->IsRunningOnEmulatedOutput());
    log.Clear();

    s_Reloads = 0;
    auto& list = GetGlobalCallbacks().Get<kGlobalCallbackAudioConfigurationChanged>();
    list.Register(&CountReload);
    manager->SetPausedByApplication(true);
    EXPECT_EQ(s_Reloads, 0) << "going away reloads nothing";
    manager->SetPausedByApplication(false);
    EXPECT_EQ(s_Reloads, 1);
    EXPECT_FALSE(manager->IsRunningOnEmulatedOutput());
    EXPECT_NE(manager->GetFMODSystem(), nullptr);
    // The second round differs only in that the emulated flag is now clear, so the count has to
    // stay at 1.
    manager->SetPausedByApplication(true);
    manager->SetPausedByApplication(false);
    EXPECT_EQ(s_Reloads, 1) << "once back on a device, a resume is only a resume";
    list.Unregister(&CountReload);
    ParseCommandLine(previousArgc, previous.data());
    log.Clear();
}

TEST_F(AudioManagerUpdate, TheDeviceCallbackAnswersItsOtherTypes)
{
    int datum = 0;
    // The same non-null argument is an error for type 7 and accepted for type 3, while type 7 with
    // null is accepted too.
    EXPECT_EQ(AudioManager::DeviceCallback(kit, 7, nullptr, &datum), audiokit::kErrInvalidParam);
    EXPECT_EQ(AudioManager::DeviceCallback(kit, 7, nullptr, nullptr), audiokit::kOk);
    EXPECT_EQ(AudioManager::DeviceCallback(kit, 3, nullptr, &datum), audiokit::kOk);
}

TEST_F(AudioManagerUpdate, VolumeReachesTheListenerGroupsOnlyWithARunningKit)
{
    manager->SetVolume(0.25f);
    EXPECT_FLOAT_EQ(manager->m_CurrentVolume, 0.25f);
    float volume = 0.0f;
    manager->GetChannelGroup_FX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    manager->GetChannelGroup_NoFX_UseVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.25f);
    // The volume stops at the UseVolume groups, so their parent keeps 1.0.
    manager->GetChannelGroup_FX_IgnoreVolume()->getVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 1.0f);
}

TEST(AudioManagerWithoutKit, EveryKitFacingOperationAnswersZeroWhileThePauseFlagsAreStored)
{
    AudioManager* manager = CreateAudioManager();
    // Set before the awake, this keeps the kit from starting, and it also holds for the reload
    // further down.
    manager->m_DisableAudio = true;
    manager->AwakeAfterLoad(0);
    ASSERT_EQ(manager->GetFMODSystem(), nullptr);
    manager->SetVolume(0.5f);
    // Without a kit the new volume is dropped and the value stays at 1.0, unlike the pause flags
    // below, which are stored.
    EXPECT_FLOAT_EQ(manager->m_CurrentVolume, 1.0f);
    manager->SetPause(true);
    manager->SetPausedByApplication(true);
    EXPECT_TRUE(manager->IsPaused());
    EXPECT_TRUE(manager->IsPausedByApplication());
    // There is no clock to remember, so a pause without a kit records 0.
    EXPECT_EQ(manager->GetPausedDSPClock(), 0u);
    EXPECT_EQ(manager->GetDSPClock(), 0u);
    EXPECT_EQ(manager->GetDSPTime(), 0.0);
    EXPECT_EQ(manager->GetOutputSampleRate(), 0);
    EXPECT_EQ(manager->GetDSPBufferSize(), 0);
    EXPECT_EQ(manager->GetNumOutputDrivers(), 0);
    EXPECT_FALSE(manager->SelectOutputDevice(nullptr));
    // These calls have to return without a kit, and the reload must not create one.
    manager->Update();
    manager->FixedUpdate();
    manager->ReloadFMODSoundSystem();
    EXPECT_EQ(manager->GetFMODSystem(), nullptr);
    DestroyAudioManager();
}
}
}
