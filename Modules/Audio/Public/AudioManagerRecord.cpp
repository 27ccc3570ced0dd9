// Recording from the kit's capture drivers into clips: the microphone of
// the scripting API and of the game's recording preview.

#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    // Log entries name this file and fixed lines, not the build's.
    const char* const kRecordFile = "./Modules/Audio/Public/AudioManagerRecord.cpp";
    enum : int
    {
        kLineDevices = 40,
        kLineCaps = 80,
        kLineCreate = 90,
        kLineStart = 100,
    };

    // The longest recording, in seconds, is just under an hour.
    constexpr int kMaxRecordSeconds = 60 * 60;

    // Keeps the kit's format and its sample width together, because StartRecord creates the sound
    // with the one and sizes it with the other.
    struct RecordFormat
    {
        int format;
        int bytesPerSample;
    };

    // The first of the driver's sample formats in the kit's order of
    // preference; 16-bit when it names none.
    RecordFormat FormatOf(unsigned caps)
    {
        // The order of the tests is the preference: a driver that offers both 16-bit and float
        // samples records in 16-bit.
        if (caps & audiokit::kCapsRecordPcm16)
            return {audiokit::kFormatPcm16, 2};
        if (caps & audiokit::kCapsRecordPcm8)
            return {audiokit::kFormatPcm8, 1};
        if (caps & audiokit::kCapsRecordPcm24)
            return {audiokit::kFormatPcm24, 3};
        if (caps & audiokit::kCapsRecordPcm32)
            return {audiokit::kFormatPcm32, 4};
        if (caps & audiokit::kCapsRecordFloat)
            return {audiokit::kFormatPcmFloat, 4};
        return {audiokit::kFormatPcm16, 2};
    }
}

// Rebuilds the name-to-driver map that GetRecordDeviceIndex searches, and returns the same names
// in driver order. The map is cleared first, so without a running system or with no drivers both
// come out empty.
std::vector<core::string> AudioManager::GetRecordDevices()
{
    std::vector<core::string> names;
    m_RecordDevices.clear();
    if (m_FMODSystem == nullptr)
        return names;
    int count = 0;
    if (m_FMODSystem->getRecordNumDrivers(&count) != audiokit::kOk || count <= 0)
        return names;
    for (int i = 0; i < count; ++i)
    {
        char name[512] = {};
        if (m_FMODSystem->getRecordDriverInfo(i, name, sizeof(name), nullptr) != audiokit::kOk)
            continue;
        core::string candidate(name);
        // Equal names get a number added to the driver's own name, not to the last attempt: three
        // drivers called Mic become Mic, Mic 1 and Mic 2.
        for (int n = 1; m_RecordDevices.count(candidate) != 0; ++n)
            candidate = FormatString("%s %i", name, n);
        // The value is the driver's index, which can differ from the position in the returned list
        // because a driver that gives no info is skipped.
        m_RecordDevices[candidate] = i;
        names.push_back(candidate);
    }
    return names;
}

// An empty name asks for the driver with the requested GUID; a given name is looked up in the map,
// and an unknown one gives -1.
int AudioManager::GetRecordDeviceIndex(const core::string& name)
{
    // Only an empty map is filled here; a filled one keeps the names of the last GetRecordDevices
    // call.
    if (m_RecordDevices.empty())
        GetRecordDevices();
    if (name.empty())
    {
        if (m_FMODSystem == nullptr)
            return -1;
        int count = 0;
        if (!ReportFMODErrorAt(m_FMODSystem->getRecordNumDrivers(&count), kLineDevices, kRecordFile, "Failed to get number of recording devices"))
            return -1;
        for (int i = 0; i < count; ++i)
        {
            char driverName[255] = {};
            audiokit::Guid guid = {};
            if (m_FMODSystem->getRecordDriverInfo(i, driverName, sizeof(driverName), &guid) == audiokit::kOk &&
                std::memcmp(m_RequestedDeviceGUID.data, guid.bytes, sizeof(guid.bytes)) == 0)
                return i;
        }
        // No driver carries the requested GUID, so the first driver is used.
        return 0;
    }
    const auto found = m_RecordDevices.find(name);
    return found != m_RecordDevices.end() ? found->second : -1;
}

// Returns the new clip's instance ID, or 0 when an argument is refused or a step fails. The
// started flag carries the result along: after a failure the later steps are skipped and the
// shared cleanup destroys what was made.
InstanceID AudioManager::StartRecord(int driver, bool loop, int lengthSec, int frequency)
{
    if (m_FMODSystem == nullptr)
        return 0;
    if (lengthSec <= 0)
    {
        ErrorString("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (lengthSec >= kMaxRecordSeconds)
    {
        ErrorString("Length of the recording must be less than one hour");
        return 0;
    }
    if (frequency <= 0)
    {
        ErrorString("Frequency must be greater than zero (0)");
        return 0;
    }

    AudioClip* clip = CreateObjectOfType<AudioClip>(kMemBaseObject);
    unsigned caps = 0;
    SoundHandle::Instance* instance = nullptr;
    bool started = ReportFMODErrorAt(m_FMODSystem->getRecordDriverCaps(driver, &caps, nullptr, nullptr), kLineCaps, kRecordFile,
                                     "Failed to get recording driver capabilities");
    if (started)
    {
        const RecordFormat format = FormatOf(caps);
        audiokit::CreateSoundExInfo exInfo;
        std::memset(&exInfo, 0, sizeof(exInfo));
        exInfo.size = int(sizeof(exInfo));
        exInfo.channels = 1;
        exInfo.defaultFrequency = frequency;
        exInfo.format = format.format;
        // In bytes for one channel: 10 seconds at 44100 Hz in 16-bit come to 10 * 44100 * 2 =
        // 882000.
        exInfo.length = unsigned(lengthSec) * unsigned(frequency) * unsigned(format.bytesPerSample);
        exInfo.userData = clip;
        started = ReportFMODErrorAt(SoundHandle::Instance::CreateFMODSound(&instance, nullptr, 0x450u, clip, exInfo.length, 0, &exInfo),
                                    kLineCreate, kRecordFile, "Failed to create sound clip for recording");
    }
    if (started)
    {
        // The kit's sound until the clip takes it over.
        audiokit::Sound* sound = instance->GetSound() != nullptr ? instance->GetSound() : instance->GetFSB();
        started = ReportFMODErrorAt(m_FMODSystem->recordStart(driver, sound, loop), kLineStart, kRecordFile, "Starting microphone failed");
        if (!started)
        {
            // The clip has not taken the instance over yet, so it is destroyed here; the null
            // keeps the cleanup below from destroying it again.
            SoundHandle::Instance::DestroyUnintegrated(instance);
            instance = nullptr;
        }
    }
    if (!started)
    {
        if (instance != nullptr)
            SoundHandle::Instance::DestroyUnintegrated(instance);
        DestroySingleObject(clip);
        return 0;
    }
    clip->Reset();
    clip->SetFromFMODSound(instance);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

// True means only that there is a system to ask; the result of the stop is not passed on.
bool AudioManager::EndRecord(int driver)
{
    if (m_FMODSystem == nullptr)
        return false;
    m_FMODSystem->recordStop(driver);
    return true;
}

bool AudioManager::IsRecording(int driver)
{
    bool recording = false;
    return m_FMODSystem != nullptr && m_FMODSystem->isRecording(driver, &recording) == audiokit::kOk && recording;
}

unsigned AudioManager::GetRecordPosition(int driver)
{
    unsigned position = 0;
    if (m_FMODSystem == nullptr || m_FMODSystem->getRecordPosition(driver, &position) != audiokit::kOk)
        return 0;
    return position;
}
