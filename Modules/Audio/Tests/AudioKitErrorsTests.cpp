/*
 * Checks how a kit result code turns into an error log entry, using a recorder that listens to the
 * log while it is in scope. Failing calls are made up by passing codes straight to the check
 * function, then real ones go through the macro on a kit system. The entries pile up over the
 * whole test, so each index and count depends on the calls before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Modules/Audio/AudioKitErrors.h"
#include "Runtime/Logging/LogSystem.h"

namespace AudioKitErrorsTestsFile
{
namespace
{
struct Recorder
{
    // The log keeps this object's address until the destructor unregisters it with the same pair
    // of arguments.
    Recorder() { RegisterLogCallback(&Recorder::Record, this); }
    ~Recorder() { UnregisterLogCallback(&Recorder::Record, this); }
    static void Record(void* self, const LogEntry& entry, LogType type, bool)
    {
        // A null message is recorded as empty text, since a std::string must not be built from a
        // null pointer.
        static_cast<Recorder*>(self)->entries.push_back({entry.message ? entry.message : "", type});
        static_cast<Recorder*>(self)->sites.push_back(std::string(entry.file ? entry.file : "") + ":" + std::to_string(entry.line));
    }
    std::vector<std::pair<std::string, LogType>> entries;
    std::vector<std::string> sites;
};

TEST(AudioKitErrors, ToleratedFailuresLogTheirCallSiteAndTheKitsText)
{
    Recorder log;
    EXPECT_TRUE(CheckAudioKitCall(audiokit::kOk, "./Modules/Audio/Public/sound/SoundChannel", 256, "m_FMODChannel->setMute(mute)"));
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(CheckAudioKitCall(audiokit::kErrInvalidHandle, "./Modules/Audio/Public/sound/SoundChannel", 256, "m_FMODChannel->setMute(mute)"));
    // The kit has no text for code 120, so the entry ends in the generic "Unknown error."
    EXPECT_FALSE(CheckAudioKitCall(120, "./Modules/Audio/Public/AudioManager", 7, "m_FMODSystem->update()"));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].first,
              "./Modules/Audio/Public/sound/SoundChannel(256) : Error executing m_FMODChannel->setMute(mute) (An invalid object handle was used.)");
    EXPECT_EQ(log.entries[0].second, kLogTypeError);
    EXPECT_EQ(log.sites[0], "./Modules/Audio/Public/sound/SoundChannel:256") << "the entry names the call site";
    EXPECT_EQ(log.entries[1].first, "./Modules/Audio/Public/AudioManager(7) : Error executing m_FMODSystem->update() (Unknown error.)");

    audiokit::System* system = nullptr;
    ASSERT_EQ(audiokit::System_Create(&system), audiokit::kOk);
    unsigned version = 0;
    // Unlike CheckAudioKitCall, which answers a bool, the macro yields the kit's own code and
    // takes the logged text from the expression as written.
    EXPECT_EQ(VZ_AUDIOKIT_CHECKED("./Modules/Audio/Public/AudioManager", 42, system->getVersion(&version)), audiokit::kOk);
    EXPECT_EQ(VZ_AUDIOKIT_CHECKED("./Modules/Audio/Public/AudioManager", 43, system->getDSPBufferSize(nullptr, nullptr)), audiokit::kOk);
    EXPECT_EQ(VZ_AUDIOKIT_CHECKED("./Modules/Audio/Public/AudioManager", 44, system->getMasterChannelGroup(nullptr)), audiokit::kErrInvalidParam);
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[2].first, "./Modules/Audio/Public/AudioManager(44) : Error executing system->getMasterChannelGroup(nullptr) "
                                    "(An invalid parameter was passed to this function.)");
    system->release();
}
}
}
