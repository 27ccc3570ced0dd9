/*
 * Runs the audio kit's system object and what hangs on it: start settings, output, channel groups,
 * master unit, sound manager and effect plugins. AwakeAfterLoad starts the kit through InitFMOD,
 * which tries InitNormal with different rates and outputs, and reloads it when a setting differs
 * from its m_Active copy. CloseFMOD takes the users of the kit down first and closes the kit last,
 * but leaves the system object to its caller. Sources, listeners, mixers and playable outputs
 * register here so that they can be rerouted or released.
 */
#include "Modules/Audio/Public/AudioManager.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioEffectPlugin.h"
#include "Modules/Audio/AudioKitCallbacks.h"
#include "Modules/Audio/AudioCustomFilter.h"
#include "Modules/Audio/AudioKitErrors.h"
#include "Modules/Audio/Director/AudioPlayable.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioSampleProvider.h"
#include "Modules/Audio/mixer/AudioMixer.h"
#include "Modules/Audio/Public/AudioScriptingClasses.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/AudioStaticPlugins.h"
#include "Modules/Audio/sound/SoundManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AudioManager, &GlobalGameManager::s_TypeRecord, "AudioManager", "", 11, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

namespace
{
    // Log entries name this file and fixed lines, not the build's.
    const char* const kManagerFile = "./Modules/Audio/Public/AudioManager.cpp";
    // Bases for the logged line numbers; a call adds its own fixed offset. A failed stereo
    // fallback in InitNormal, for instance, is logged as 470 + 40 = 510, which tells it apart from
    // the other steps there.
    enum : int
    {
        kLineInit = 320,
        kLineNormal = 470,
        kLineReroute = 640,
        kLineClose = 700,
        kLineMovie = 760,
    };
// Yields true for kOk, so a step can be tested and left in one if. It calls a member function and
// therefore needs an AudioManager method around it.
#define VZ_AUDIO_REPORT(result, line, message) ReportFMODErrorAt((result), (line), kManagerFile, (message))

    void SetIdentity(float* matrix)
    {
        // Indices 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, whether it is stored by rows
        // or by columns.
        for (int i = 0; i < 16; ++i)
            matrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }

    // The kit's distance attenuation stays neutral: sources apply their own.
    float NeutralRolloff(audiokit::Channel*, float)
    {
        return 1.0f;
    }

    // Keeps the kit's rate and channel count and answers 32-bit float.
    audiokit::Result OutputRecorderInit(void*, int, int, int* format)
    {
        if (format)
            *format = 5;
        return audiokit::kOk;
    }

    // Counts the mixer's frames on the audio state and passes its input on.
    int MasterProcess(AudioEffectState* state, float* in, float* out, unsigned frames, int inChannels, int)
    {
        AudioState* audio = static_cast<AudioState*>(state->effectData);
        // Relaxed order makes the addition atomic but orders no other memory around it. Code that
        // reads the tick must not conclude from it that other audio state is up to date.
        __atomic_fetch_add(&audio->dspTick, uint64_t(frames), __ATOMIC_RELAXED);
        // The size is in bytes: 1024 frames of 2 channels take 1024 * 2 * 4 = 8192. memmove also
        // copes with input and output buffers that overlap.
        std::memmove(out, in, size_t(frames) * size_t(inChannels) * sizeof(float));
        return 0;
    }

}

AudioManager::AudioManager(MemLabelId label) : GlobalGameManager(label)
{
    SetIdentity(m_SpatializerListenerData.listenerMatrix);
    SetIdentity(m_SpatializerListenerData.sourceMatrix);
    // The shared pointer leads into this object, so CleanupBeforeDestroy has to set it back to
    // null before the manager goes away.
    SetSharedSpatializerListenerData(&m_SpatializerListenerData);
}

AudioManager::~AudioManager()
{
    m_PendingPlays.clear();
    m_Sources.clear();
    m_Listeners.clear();
}

// The names and the order of these calls are the stored format, including the names with spaces;
// changing one breaks records already written. A new field needs a higher kVersion and, like the
// requested buffer size, a value for older records. That fallback is limited to reading, so that
// writing leaves the member alone.
template<class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_SpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Transfer(m_AmbisonicDecoderPlugin, "m_AmbisonicDecoderPlugin");
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
    transfer.Transfer(m_RequestedDSPBufferSize, "m_RequestedDSPBufferSize");
    // Records before the requested size asked for the stored size.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
        m_RequestedDSPBufferSize = m_DSPBufferSize;
}

namespace
{
    // A stored NaN lands on the lower bound.
    float ClampFloat(float value, float low, float high)
    {
        // Comparisons with NaN are false, so the negated test catches it; written as value < low,
        // it would let NaN through to the end and return it.
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }
}

// Brings stored settings into the ranges the kit is started with: a rate of 192000 becomes 96000,
// a speaker mode of 0 becomes 1. Zero stays legal for the sample rate and the buffer sizes, where
// it stands for no choice. InitNormal calls this again, so values set after loading are bounded
// too.
void AudioManager::CheckConsistency()
{
    Super::CheckConsistency();
    m_Volume = ClampFloat(m_Volume, 0.0f, 1.0f);
    m_RolloffScale = ClampFloat(m_RolloffScale, 0.0f, 10.0f);
    m_DopplerFactor = ClampFloat(m_DopplerFactor, 0.0f, 10.0f);
    m_SpeakerMode = std::clamp(m_SpeakerMode, 1, 7);
    m_SampleRate = std::clamp(m_SampleRate, 0, 96000);
    m_DSPBufferSize = std::clamp(m_DSPBufferSize, 0, 8192);
    m_VirtualVoiceCount = std::clamp(m_VirtualVoiceCount, 1, 4095);
    m_RealVoiceCount = std::clamp(m_RealVoiceCount, 1, 255);
    m_RequestedDSPBufferSize = std::clamp(m_RequestedDSPBufferSize, 0, 8192);
}

// Zero for the sample rate and the requested buffer size leaves both to the kit, see InitNormal.
// Speaker mode 2 is the same stereo mode that InitNormal falls back to.
void AudioManager::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_RolloffScale = 1.0f;
    m_DopplerFactor = 1.0f;
    m_SpeakerMode = 2;
    m_SampleRate = 0;
    m_DSPBufferSize = 0;
    m_VirtualVoiceCount = 512;
    m_RealVoiceCount = 32;
    m_SpatializerPlugin.clear();
    m_AmbisonicDecoderPlugin.clear();
    m_DisableAudio = false;
    m_VirtualizeEffects = true;
    m_RequestedDSPBufferSize = 0;
    m_RequestedDeviceGUID = GUID();
    m_CurrentDeviceGUID = GUID();
    m_PausedDSPClock = 0;
    m_TotalPausedDSPTicks = 0;
}

void AudioManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (m_DisableAudio)
        return;
    if (m_FMODSystem == nullptr)
    {
        // A player without graphics has nobody listening: it mixes on the
        // no-sound output and opens no audio device.
        InitFMOD(IsHeadless() ? audiokit::kOutputNoSound : audiokit::kOutputAutoDetect);
        m_IsPaused = false;
        // InitFMOD drops the system when not even the no-sound output starts, so the calls below
        // would have no object to work on.
        if (m_FMODSystem == nullptr)
            return;
    }
    // A start setting changed since the kit started needs the kit reloaded.
    if (m_SampleRate != m_ActiveSampleRate || m_DSPBufferSize != m_ActiveDSPBufferSize ||
        m_SpeakerMode != m_ActiveSpeakerMode || m_VirtualVoiceCount != m_ActiveVirtualVoiceCount ||
        m_RealVoiceCount != m_ActiveRealVoiceCount || m_RequestedDSPBufferSize != m_ActiveRequestedDSPBufferSize)
    {
        ReloadFMODSoundSystem();
        if (m_FMODSystem == nullptr)
            return;
    }
    // Set after a start or reload because the groups are created anew there and know nothing of
    // the stored volume. The two groups that ignore the volume are left alone.
    m_CurrentVolume = m_Volume;
    if (m_ChannelGroup_FX_UseVolume)
        VZ_AUDIOKIT_CHECKED(kManagerFile, 180, m_ChannelGroup_FX_UseVolume->setVolume(m_CurrentVolume));
    if (m_ChannelGroup_NoFX_UseVolume)
        VZ_AUDIOKIT_CHECKED(kManagerFile, 181, m_ChannelGroup_NoFX_UseVolume->setVolume(m_CurrentVolume));
    // The first argument is the kit's doppler scale; at 0 the kit adds no pitch shift of its own.
    // m_DopplerFactor is not passed on here.
    VZ_AUDIOKIT_CHECKED(kManagerFile, 184, m_FMODSystem->set3DSettings(0.0f, 1.0f, m_RolloffScale));
}

// CloseFMOD still calls into the system, so it runs before the release. The effect handles go
// after it, once the master unit created from one of them has been released.
void AudioManager::CleanupBeforeDestroy()
{
    CloseFMOD();
    if (m_FMODSystem)
        m_FMODSystem->release();
    m_FMODSystem = nullptr;
    if (m_MasterDSPHandle)
        m_MasterDSPHandle->Release();
    m_MasterDSPHandle = nullptr;
    for (EffectPluginHandle* handle : m_PluginEffects)
        handle->Release();
    m_PluginEffects.clear();
    delete m_ScriptFilterBuffers;
    m_ScriptFilterBuffers = nullptr;
    SetSharedSpatializerListenerData(nullptr);
    Super::CleanupBeforeDestroy();
}

bool AudioManager::ReportFMODError(audiokit::Result result, const char* message)
{
    return ReportFMODErrorAt(result, 0, "", message);
}

// Returns true for kOk and false after logging a failure. The text and code of the last failure
// stay in the members and are not cleared by a later success. The log entry is made from text's
// characters, so text has to live until the entry has been reported.
bool AudioManager::ReportFMODErrorAt(audiokit::Result result, int line, const char* file, const char* message)
{
    if (result == audiokit::kOk)
        return true;
    m_LastErrorString = audiokit::ResultText(result);
    m_LastFMODErrorResult = result;
    const core::string text = FormatString("%s: \"%s\" (%d)", message, m_LastErrorString.c_str(), result);
    LogEntry entry = MakeLogEntry(text.c_str(), kLogModeError, line);
    entry.file = file;
    ReportLogEntry(entry);
    return false;
}

bool AudioManager::InitFMOD(int outputType)
{
    if (m_DisableAudio)
        return false;
    // The module's class table is filled here, on the main thread, before
    // a thread of the kit can ask for it.
    if (ScriptingAssemblyIsLoaded("VezozEngine.AudioModule.dll"))
        GetAudioScriptingClasses();
    // CloseFMOD keeps the system object, so a closed one is started again without creating
    // another. The allocators have to be in place before the kit creates its first object, or
    // memory would be taken from one allocator and given back to another.
    if (m_FMODSystem == nullptr)
    {
        audiokit::Memory_Initialize(&AudioKitAlloc, &AudioKitRealloc, &AudioKitFree, audiokit::kMemoryAll);
        if (!VZ_AUDIO_REPORT(audiokit::System_Create(&m_FMODSystem), kLineInit, "FMOD failed to create System object ... "))
            return false;
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineInit + 4,
                            m_FMODSystem->setFileSystem(&AudioKitFileOpen, &AudioKitFileClose, &AudioKitFileRead, &AudioKitFileSeek, -1));
        // A batch run without graphics has nobody listening and nothing
        // paced by the sound: its no-sound output lets the blocks go by
        // (clock, positions and ends as a mix would leave them) unmixed.
        if (IsBatchMode() && IsHeadless())
            audiokit::SetNoSoundUnmixed(m_FMODSystem, true);
    }
    unsigned version = 0;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineInit + 8, m_FMODSystem->getVersion(&version));

    static const audiokit::OutputDescription s_Recorder = {"VezozAudioRenderer", 1, &OutputRecorderInit, nullptr};
    if (!VZ_AUDIO_REPORT(m_FMODSystem->registerOutput(&s_Recorder, &m_OutputRecorderHandle), kLineInit + 12,
                         "FMOD failed to register internal output recorder ... "))
        return false;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->createOutputInstance(m_OutputRecorderHandle), kLineInit + 14,
                         "FMOD failed to create internal output recorder ... "))
        return false;
    // Remembers that an instance exists, so that CloseFMOD releases it once and skips it when the
    // start failed earlier.
    m_OutputRecorderCreated = true;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->setStreamBufferSize(64000, 8), kLineInit + 17, "FMOD failed to set stream buffer size ... "))
        return false;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->setCallback(&AudioManager::DeviceCallback), kLineInit + 19, "FMOD failed to setup system callbacks ... "))
        return false;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->set3DRolloffCallback(&NeutralRolloff), kLineInit + 21, "FMOD failed to setup 3D rolloffs ... "))
        return false;

    // The first try uses the chosen or the kit's own sample rate, the second goes straight to the
    // driver's rate. The second runs just when the first fails, which includes a failure of the
    // kit's init itself.
    bool started = InitNormal(false, outputType) || InitNormal(true, outputType);
    if (!started)
    {
        // Last resort: the no-sound output keeps the clock and the playing positions going for
        // code that waits on them.
        if (!InitNormal(false, audiokit::kOutputNoSound))
        {
            ErrorString("Unable to initalize any audio device (even FMOD nosound device), please check your audio drivers and/or "
                        "hardware for malfunction");
            // The kit's parts are closed before the system object is released. With m_DisableAudio
            // set, later calls of InitFMOD and AwakeAfterLoad return at once instead of trying the
            // same outputs again.
            CloseFMOD();
            m_FMODSystem->release();
            m_FMODSystem = nullptr;
            m_DisableAudio = true;
            return false;
        }
        if (IsInteractiveRun())
        {
            PrintConsole("FMOD failed to initialize any audio devices, running on emulated software output with no sound. Please check "
                         "your audio drivers and/or hardware for malfunction.\n");
            m_RunningOnEmulatedOutput = true;
        }
        else
            PrintConsole("FMOD initialized on nosound output\n");
    }

    // This group belongs to the kit and is merely fetched; CloseFMOD forgets the pointer and does
    // not release it.
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getMasterChannelGroup(&m_ChannelGroup_FMODMaster), kLineInit + 45,
                         "FMOD failed to setup master channel groups ... "))
        return false;

    AudioState& state = GetAudioState();
    int rate = 0;
    m_FMODSystem->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    __atomic_store_n(&state.sampleRate, unsigned(rate), __ATOMIC_RELAXED);
    unsigned length = 0;
    int count = 0;
    m_FMODSystem->getDSPBufferSize(&length, &count);
    __atomic_store_n(&state.dspBufferLength, length, __ATOMIC_RELAXED);
    unsigned high = 0, low = 0;
    // The clock comes as two 32-bit halves: high 1 and low 5 make 4294967301. It is stored before
    // the master unit is created, because MasterProcess adds to the same tick and a later store
    // would wipe out frames already counted.
    m_FMODSystem->getDSPClock(&high, &low);
    __atomic_store_n(&state.dspTick, (uint64_t(high) << 32) | low, __ATOMIC_RELAXED);

    // The definition handle outlives a close and is reused by the next start; the unit made from
    // it is created per start. The definition is zeroed first and the name copied one byte short,
    // so the name stays terminated.
    if (m_MasterDSPHandle == nullptr)
    {
        AudioEffectDefinition definition = {};
        definition.structSize = sizeof(AudioEffectDefinition);
        definition.parameterStructSize = sizeof(AudioEffectParameterDefinition);
        std::strncpy(definition.name, "MasterDSP", sizeof(definition.name) - 1);
        definition.process = &MasterProcess;
        m_MasterDSPHandle = EffectPluginHandle::Create(definition);
    }
    m_MasterDSP = m_MasterDSPHandle->CreateDSP(m_FMODSystem, &state, nullptr, nullptr, nullptr);
    if (m_MasterDSP)
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineInit + 70, m_ChannelGroup_FMODMaster->addDSP(m_MasterDSP, NULL));

    // Builds two branches under the master: FX_IgnoreVol with FX_UseVol inside it, and
    // NoFX_IgnoreVol with NoFX_UseVol inside it. The listener volume is set on the inner groups,
    // so at 0.5 a sound there plays at half level while one in an outer group keeps its own.
    // Script filters sit on FX_IgnoreVol and thus reach both FX groups but neither NoFX group. The
    // chained conditions stop at the first failure.
    const char* const kGroupsFailed = "FMOD failed to setup channel groups ... ";
    if (!VZ_AUDIO_REPORT(m_FMODSystem->createChannelGroup("FX_IgnoreVol", &m_ChannelGroup_FX_IgnoreVolume), kLineInit + 74, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_FMODSystem->createChannelGroup("FX_UseVol", &m_ChannelGroup_FX_UseVolume), kLineInit + 75, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_FMODSystem->createChannelGroup("NoFX_IgnoreVol", &m_ChannelGroup_NoFX_IgnoreVolume), kLineInit + 76, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_FMODSystem->createChannelGroup("NoFX_UseVol", &m_ChannelGroup_NoFX_UseVolume), kLineInit + 77, kGroupsFailed))
        return false;
    if (!VZ_AUDIO_REPORT(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_FX_IgnoreVolume), kLineInit + 79, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_ChannelGroup_FX_IgnoreVolume->addGroup(m_ChannelGroup_FX_UseVolume), kLineInit + 80, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_ChannelGroup_FMODMaster->addGroup(m_ChannelGroup_NoFX_IgnoreVolume), kLineInit + 81, kGroupsFailed) ||
        !VZ_AUDIO_REPORT(m_ChannelGroup_NoFX_IgnoreVolume->addGroup(m_ChannelGroup_NoFX_UseVolume), kLineInit + 82, kGroupsFailed))
        return false;

    // Has to follow the attaching of the groups, as it finds its target by walking first inputs
    // down from the master.
    RerouteReverbDSP();

    // Stores the settings themselves, replacing the speaker mode InitNormal may have lowered for
    // the driver. AwakeAfterLoad compares setting with setting; against a lowered mode it would
    // reload the kit on each awake.
    m_ActiveSampleRate = m_SampleRate;
    m_ActiveDSPBufferSize = m_DSPBufferSize;
    m_ActiveSpeakerMode = m_SpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;
    // The sound manager is built on this system, and CloseFMOD deletes it before closing the kit,
    // so a restart makes a new one.
    if (m_SoundManager == nullptr)
        m_SoundManager = new SoundManager(m_FMODSystem);
    return true;
}

// One attempt to start the kit with the given output. The order matters: output, speaker mode,
// buffer size, format and voice count have to be set before init, which fixes them. False means
// the caller may try again with the driver's rate or another output.
bool AudioManager::InitNormal(bool useDriverRate, int outputType)
{
    CheckConsistency();
    const int output = m_DisableAudio ? int(audiokit::kOutputNoSound) : outputType;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->setOutput(output), kLineNormal,
                         FormatString("FMOD was unable to select requested output: %d", output).c_str()))
        return false;
    int numDrivers = 0;
    // A failed query is reported; a count of zero drivers returns false without a log entry and
    // leaves the next step to the caller.
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getNumDrivers(&numDrivers), kLineNormal + 5, "FMOD failed to get number of drivers ... ") ||
        numDrivers == 0)
        return false;
    int driver = 0;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getDriver(&driver), kLineNormal + 9, "FMOD failed to get driver the current driver ... "))
        return false;
    int driverRate = 0;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getDriverCaps(driver, &m_DriverCaps, &driverRate, &m_DriverSpeakerMode), kLineNormal + 12,
                         "FMOD failed to get driver capabilities ... "))
        return false;

    m_ActiveSampleRate = m_SampleRate;
    // The requested size is the input and m_DSPBufferSize the result: it holds the request during
    // the start and takes the kit's real length after init.
    m_DSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveRequestedDSPBufferSize = m_RequestedDSPBufferSize;
    m_ActiveSpeakerMode = m_SpeakerMode;
    // A driver with fewer speakers wins: setting 6 on a driver of mode 2 starts as 2. Setting 7 is
    // exempt and is handed to the kit as it is.
    if (m_DriverSpeakerMode < m_SpeakerMode && m_SpeakerMode != 7)
        m_ActiveSpeakerMode = m_DriverSpeakerMode;
    m_ActiveVirtualVoiceCount = m_VirtualVoiceCount;
    m_ActiveRealVoiceCount = m_RealVoiceCount;

    // The kit's iOS start data; the other outputs ignore it.
    struct
    {
        int32_t sessionCategory;
        uint8_t forceSpeakerOutput;
        uint8_t mixWithOthers;
    } startData = {1, 0, 1};
    // Recording takes precedence over muting: with both set the category is 4, yet mixWithOthers
    // is still 0, because it follows the muting setting alone. Without player settings the initial
    // values {1, 0, 1} stand.
    if (auto* player = static_cast<PlayerSettings*>(GetManagerFromSlotOrNull(kPlayerSettingsSlot)))
    {
        startData.sessionCategory = player->prepareIOSForRecording ? 4 : player->muteOtherAudioSources ? 2 : 1;
        startData.forceSpeakerOutput = player->forceIOSSpeakersWhenRecording;
        startData.mixWithOthers = !player->muteOtherAudioSources;
    }

    // A refused mode is no failure of the start yet: stereo is tried next, and just a refusal of
    // that ends the attempt.
    if (m_FMODSystem->setSpeakerMode(m_ActiveSpeakerMode) != audiokit::kOk)
    {
        WarningString(FormatString("FMOD could not set speaker mode to the one specified in the project settings (%d). Falling back to stereo.",
                                   m_SpeakerMode));
        if (!VZ_AUDIO_REPORT(m_FMODSystem->setSpeakerMode(2), kLineNormal + 40, "FMOD failed to set speaker mode ... "))
            return false;
    }
    unsigned length = 0;
    int buffers = 0;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getDSPBufferSize(&length, &buffers), kLineNormal + 44, "FMOD failed to get number of DSP buffers"))
        return false;
    // The kit's own length is kept from the first start. On a later start the kit may report the
    // length set here before: after a request of 256, going back to 0 would otherwise keep 256
    // instead of the default.
    if (m_DefaultDSPBufferLength == 0)
        m_DefaultDSPBufferLength = length;
    const unsigned wanted = m_RequestedDSPBufferSize != 0 ? unsigned(m_DSPBufferSize) : m_DefaultDSPBufferLength;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->setDSPBufferSize(wanted, buffers), kLineNormal + 49, "FMOD failed to set DSP Buffer size ... "))
        return false;
    int kitRate = 0, format = 0, resampler = 0;
    if (!VZ_AUDIO_REPORT(m_FMODSystem->getSoftwareFormat(&kitRate, &format, nullptr, nullptr, &resampler, nullptr), kLineNormal + 52,
                         "FMOD failed to get software format ... "))
        return false;

    bool rateSet = false;
    // The rates form a chain: the chosen one, the kit's present one, the driver's. With 48000
    // chosen and refused, kitRate is tried, then driverRate. A chosen rate of 0 starts at the
    // second link, and useDriverRate skips to the last. Format and resampler are passed back as
    // they were read, so the rate is what changes.
    if (!useDriverRate && m_ActiveSampleRate != 0)
    {
        rateSet = m_FMODSystem->setSoftwareFormat(m_ActiveSampleRate, format, 0, 8, resampler) == audiokit::kOk;
        if (!rateSet)
            WarningString(FormatString("FMOD failed to set the software format to the custom sample rate %d, trying software fallback rate %d",
                                       m_ActiveSampleRate, kitRate));
    }
    if (!useDriverRate && !rateSet)
    {
        rateSet = m_FMODSystem->setSoftwareFormat(kitRate, format, 0, 8, resampler) == audiokit::kOk;
        if (!rateSet)
            WarningString(FormatString("FMOD failed to set the software format to the previously acquired software sample rate %d, trying "
                                       "device driver's system output rate %d",
                                       kitRate, driverRate));
    }
    if (!rateSet)
    {
        WarningString(FormatString("Forced to initialize FMOD to to the device driver's system output rate %d, this may impact performance "
                                   "and/or give inconsistent experiences compared to selected sample rate %d",
                                   driverRate, m_ActiveSampleRate != 0 ? m_ActiveSampleRate : kitRate));
        if (!VZ_AUDIO_REPORT(m_FMODSystem->setSoftwareFormat(driverRate, format, 0, 8, resampler), kLineNormal + 80,
                             "FMOD failed to set the software format to the device driver's system output rate"))
            return false;
    }
    // The real voice count limits the voices that are mixed, while init takes the larger virtual
    // count. With the defaults, up to 32 of 512 voices are heard at a time.
    if (!VZ_AUDIO_REPORT(m_FMODSystem->setSoftwareChannels(m_RealVoiceCount), kLineNormal + 84, "FMOD failed to set software channel count ... "))
        return false;
    audiokit::AdvancedSettings advanced = {};
    advanced.size = sizeof(advanced);
    advanced.streamThreadStack = 0x20000;
    advanced.mixerThreadStack = 0x100000;
    if (m_FMODSystem->setAdvancedSettings(&advanced) != audiokit::kOk)
        PrintConsole("Audio: Failed to set FMOD advanced settings.\n");
    if (!VZ_AUDIO_REPORT(m_FMODSystem->init(m_VirtualVoiceCount, 0, &startData), kLineNormal + 93, "FMOD failed to initialize the output device."))
        return false;
    // The kit decides the final length, so it is read back after init. With a request of 0 this is
    // where m_DSPBufferSize gets its real value.
    if (m_FMODSystem->getDSPBufferSize(&length, &buffers) == audiokit::kOk)
        m_DSPBufferSize = int32_t(length);
    return true;
}

// Moves the reverb units from the parent of the master's head to a unit two steps below it, found
// as the first input of the first input. A graph without one of these units is left as it is. The
// reverb's output thereby passes through the master unit's chain instead of joining beside it.
void AudioManager::RerouteReverbDSP()
{
    if (m_FMODSystem == nullptr || m_ChannelGroup_FMODMaster == nullptr)
        return;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute, m_FMODSystem->update());
    audiokit::DSP* dspMaster = nullptr;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 3, m_ChannelGroup_FMODMaster->getDSPHead(&dspMaster));
    if (dspMaster == nullptr)
        return;
    audiokit::DSP* dspMasterParent = nullptr;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 7, dspMaster->getOutput(0, &dspMasterParent, NULL));
    if (dspMasterParent == nullptr)
        return;
    audiokit::DSP* dspTarget = nullptr;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 11, dspMaster->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 14, dspTarget->getInput(0, &dspTarget, NULL));
    if (dspTarget == nullptr)
        return;
    int numInputs = 0;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 18, dspMasterParent->getNumInputs(&numInputs));
    for (int n = 0; n < numInputs; ++n)
    {
        audiokit::DSP* dspToBeRerouted = nullptr;
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 22, dspMasterParent->getInput(n, &dspToBeRerouted, NULL));
        if (dspToBeRerouted == nullptr)
            continue;
        char namebuf[256] = {};
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 26, dspToBeRerouted->getInfo(namebuf, NULL, NULL, NULL, NULL));
        // Units are recognised by the name the kit reports; the buffer is zeroed beforehand, so a
        // failed query compares as an empty name and is passed over.
        if (std::strcmp(namebuf, "SFX Reverb") != 0)
            continue;
        // Cuts the unit's outputs and keeps its inputs, so whatever feeds the reverb still does
        // after the move.
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 29, dspToBeRerouted->disconnectAll(false, true));
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineReroute + 30, dspTarget->addInput(dspToBeRerouted, NULL));
        // The reverb left the parent's inputs.
        --n;
        // With three inputs and the reverb at index 1, the count drops to 2 and n to 0; the loop's
        // increment returns to 1, where the former input 2 now stands. Without the step back that
        // input would be skipped.
        --numInputs;
    }
}

// Takes the kit down from its users to its core: playing objects, output instance, groups, master
// unit, clip sounds, sound manager, then the kit. Pointers are tested and set to null on the way,
// so it also works after a start that failed halfway. The system object stays; a caller that wants
// it gone releases it afterwards.
void AudioManager::CloseFMOD()
{
    if (m_FMODSystem == nullptr)
        return;
    // What plays on the kit stops with it; the channel groups come back on
    // the next play (or at once for a spatialized source after a reload).
    {
        dynamic_array<Object*> sources(kMemTempAlloc);
        // Searches by type instead of walking m_Sources, so that a source outside that list gives
        // up its channels as well.
        Object::FindObjectsOfType(&AudioSource::s_TypeRecord, sources, false);
        for (Object* source : sources)
            static_cast<AudioSource*>(source)->Cleanup();
        m_Listeners.ForEach([](AudioListener& listener) { listener.CleanupFilters(); });
        AudioCustomFilter::SaveBypassAndReleaseAll();
        AudioSampleProviderChannel::ReleaseAll();
        for (AudioMixer* mixer : m_Mixers)
            mixer->ReleaseRuntime();
        for (AudioPlayableOutput* output : m_PlayableOutputs)
            output->ReleaseChannelGroups();
    }
    if (m_OutputRecorderCreated)
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineClose, m_FMODSystem->releaseOutputInstance(m_OutputRecorderHandle));
    m_OutputRecorderCreated = false;
    audiokit::ChannelGroup** groups[] = {&m_ChannelGroup_FX_IgnoreVolume, &m_ChannelGroup_NoFX_IgnoreVolume, &m_ChannelGroup_FX_UseVolume,
                                         &m_ChannelGroup_NoFX_UseVolume};
    for (audiokit::ChannelGroup** group : groups)
    {
        if (*group)
            VZ_AUDIOKIT_CHECKED(kManagerFile, kLineClose + 12, (*group)->release());
        *group = nullptr;
    }
    if (m_MasterDSP)
        VZ_AUDIOKIT_CHECKED(kManagerFile, kLineClose + 16, m_MasterDSP->release());
    m_MasterDSP = nullptr;
    m_ChannelGroup_FMODMaster = nullptr;
    if (m_SoundManager)
    {
        // Clips hold sounds that come from the sound manager, so they let go of them before it is
        // deleted and before the kit closes.
        dynamic_array<Object*> clips(kMemTempAlloc);
        Object::FindObjectsOfType(&AudioClip::s_TypeRecord, clips, false);
        for (Object* clip : clips)
            static_cast<AudioClip*>(clip)->ReleaseSound();
    }
    delete m_SoundManager;
    m_SoundManager = nullptr;
    VZ_AUDIOKIT_CHECKED(kManagerFile, kLineClose + 22, m_FMODSystem->close());
}

// Null and repeated registrations are ignored, so one removal is enough. The list holds plain
// pointers: an output has to unregister before it dies, because CloseFMOD calls into it.
void AudioManager::RegisterPlayableOutput(AudioPlayableOutput* output)
{
    if (output != nullptr && std::find(m_PlayableOutputs.begin(), m_PlayableOutputs.end(), output) == m_PlayableOutputs.end())
        m_PlayableOutputs.push_back(output);
}

void AudioManager::UnregisterPlayableOutput(AudioPlayableOutput* output)
{
    m_PlayableOutputs.erase(std::remove(m_PlayableOutputs.begin(), m_PlayableOutputs.end(), output), m_PlayableOutputs.end());
}

// Follows the same rules as the playable outputs: no null, no duplicates, and the mixer has to
// unregister before it is destroyed.
void AudioManager::RegisterMixer(AudioMixer* mixer)
{
    if (mixer != nullptr && std::find(m_Mixers.begin(), m_Mixers.end(), mixer) == m_Mixers.end())
        m_Mixers.push_back(mixer);
}

void AudioManager::UnregisterMixer(AudioMixer* mixer)
{
    // The mixer leaves the list first, so the loop over the other mixers below cannot meet it.
    m_Mixers.erase(std::remove(m_Mixers.begin(), m_Mixers.end(), mixer), m_Mixers.end());
    // What fed the mixer goes to the manager's groups.
    m_Sources.ForEach([mixer](AudioSource& source) {
        if (source.GetOutputMixer() == mixer)
            source.SetOutputMixerGroup(nullptr, -1);
    });
    // Mixers can feed one another; those that led into the removed one lose their output, so none
    // keeps a pointer to it.
    for (AudioMixer* other : m_Mixers)
        if (other->GetOutputMixer() == mixer)
            other->SetOutput(nullptr, -1);
}

// Applies the routing again for sources and mixers that feed the given mixer; null stands for all
// of them. The mixer itself is passed over, as its own output has not changed.
void AudioManager::RerouteMixerOutputs(AudioMixer* mixer)
{
    m_Sources.ForEach([mixer](AudioSource& source) {
        if (mixer == nullptr || source.GetOutputMixer() == mixer)
            source.ApplyOutputRouting();
    });
    for (AudioMixer* other : m_Mixers)
        if (other != mixer && (mixer == nullptr || other->GetOutputMixer() == mixer))
            other->ApplyOutputRouting();
}

// Creates a sound whose bytes come through the given file callbacks instead of a file on disk.
// Returns null on failure without logging; the caller finds the reason in the last error members.
SoundHandle::Instance* AudioManager::CreateUserSound(const char* streamName, int suggestedType, int format, int frequency, int channels,
                                                     bool stream, bool compressed, SampleClip* clip, const WebStreamFileCallbacks& callbacks)
{
    audiokit::CreateSoundExInfo exInfo;
    // Zeroed first because the kit reads the whole structure: fields not set below count as
    // unused, and size tells it which layout it gets.
    std::memset(&exInfo, 0, sizeof(exInfo));
    exInfo.size = int(sizeof(exInfo));
    exInfo.channels = channels;
    exInfo.defaultFrequency = frequency;
    exInfo.format = format;
    exInfo.decodeBufferSize = 16384;
    exInfo.suggestedSoundType = suggestedType;
    exInfo.userOpen = callbacks.open;
    exInfo.userClose = callbacks.close;
    exInfo.userRead = callbacks.read;
    exInfo.userSeek = callbacks.seek;
    // MPEG, type 13, has its own base flags. Streaming wins over compressed when both are asked
    // for. Raw PCM, type 16, gets one more bit: 0x2000051 becomes 0x2001051, plus the create flag.
    unsigned mode = suggestedType == 13 ? 0x8051u : 0x2000051u;
    mode |= stream ? audiokit::kModeCreateStream : (compressed ? audiokit::kModeCreateCompressedSample : audiokit::kModeCreateSample);
    if (suggestedType == 16)
        mode |= 0x1000u;
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = SoundHandle::Instance::CreateFMODSound(&instance, streamName, mode, clip, 0, 0, &exInfo);
    if (result != audiokit::kOk)
    {
        m_LastErrorString = audiokit::ResultText(result);
        m_LastFMODErrorResult = result;
        return nullptr;
    }
    return instance;
}

// Makes a sound without a name or file: the kit pulls 16-bit mono samples through the callback.
// The length is the largest 32-bit value, 4294967295, in place of a real end. Unlike
// CreateUserSound, a failure is logged here.
SoundHandle::Instance* AudioManager::CreateMovieSound(SampleClip* clip, audiokit::PcmReadCallback read)
{
    audiokit::CreateSoundExInfo exInfo;
    std::memset(&exInfo, 0, sizeof(exInfo));
    exInfo.size = int(sizeof(exInfo));
    exInfo.length = 0xFFFFFFFFu;
    exInfo.channels = 1;
    exInfo.defaultFrequency = kMovieSoundRateHz;
    exInfo.format = audiokit::kFormatPcm16;
    exInfo.decodeBufferSize = 4096;
    exInfo.pcmReadCallback = read;
    SoundHandle::Instance* instance = nullptr;
    const audiokit::Result result = SoundHandle::Instance::CreateFMODSound(&instance, nullptr, 0x20004D1u, clip, exInfo.length, 0, &exInfo);
    if (!VZ_AUDIO_REPORT(result, kLineMovie, "Failed to create FMOD sound from movie"))
        return nullptr;
    return instance;
}

// Brings the handle list in line with the static plugins by marking and sweeping, then returns the
// list's own storage. The caller must not free it or keep it over another call, which may release
// handles or change their order. Disabled audio or a missing system gives null and a count of 0.
EffectPluginHandle** AudioManager::GetAudioPluginEffects(int& count)
{
    count = 0;
    if (m_DisableAudio || m_FMODSystem == nullptr)
        return nullptr;
    // Room for 1024 handles is set aside once, so adding up to that number does not move the
    // array.
    if (m_PluginEffects.capacity() == 0)
        m_PluginEffects.reserve(1024);
    // Marks the handles anew. One that is registered with the kit starts as listed and survives
    // even when no definition names it; the others have to be found again below.
    for (EffectPluginHandle* handle : m_PluginEffects)
        handle->m_Listed = handle->m_KitPluginHandle != 0;
    for (int plugin = 0; plugin < GetStaticPluginCount(); ++plugin)
    {
        AudioEffectDefinition** definitions = nullptr;
        const int count = GetStaticPluginAudioEffectDefinitions(plugin, &definitions);
        for (int d = 0; d < count; ++d)
        {
            const AudioEffectDefinition* definition = definitions[d];
            if (definition == nullptr)
                continue;
            // Definitions are matched by name, so a second one with the same name reuses the first
            // handle instead of adding another.
            auto same = std::find_if(m_PluginEffects.begin(), m_PluginEffects.end(), [&](EffectPluginHandle* handle) {
                return std::strncmp(handle->GetDefinition().name, definition->name, sizeof(definition->name) - 1) == 0;
            });
            if (same != m_PluginEffects.end())
                (*same)->m_Listed = true;
            else
                m_PluginEffects.push_back(EffectPluginHandle::Create(*definition));
        }
    }
    for (size_t i = 0; i < m_PluginEffects.size();)
    {
        if (m_PluginEffects[i]->m_Listed)
        {
            ++i;
            continue;
        }
        // The last handle fills the gap and i stays, so the moved one is examined next: with A
        // unlisted, [A, B, C] becomes [C, B] and C is looked at. The order of the list is not
        // kept.
        m_PluginEffects[i]->Release();
        m_PluginEffects[i] = m_PluginEffects.back();
        m_PluginEffects.pop_back();
    }
    count = int(m_PluginEffects.size());
    return count != 0 ? m_PluginEffects.data() : nullptr;
}

// One shared flag bit is enough to match: flags 4 pass a mask of 6, and a mask of 0 matches
// nothing. Matches are appended; what out already holds stays.
void AudioManager::GetAudioPluginEffectsWithFlags(dynamic_array<EffectPluginHandle*>& out, uint64_t mask)
{
    int count = 0;
    EffectPluginHandle** plugins = GetAudioPluginEffects(count);
    for (int i = 0; i < count; ++i)
        if (plugins[i]->GetDefinition().flags & mask)
            out.push_back(plugins[i]);
}

// Returns the first plugin of that exact name whose flags meet the mask, or null. The handle
// remains owned by the plugin list.
EffectPluginHandle* AudioManager::FindPlugin(const core::string& name, uint64_t mask)
{
    if (name.empty())
        return nullptr;
    dynamic_array<EffectPluginHandle*> plugins(kMemTempAlloc);
    GetAudioPluginEffectsWithFlags(plugins, mask);
    for (EffectPluginHandle* plugin : plugins)
        if (name == plugin->GetDefinition().name)
            return plugin;
    return nullptr;
}

// Returns the name when such a plugin exists, else an empty string. The cache is written on
// success alone, so a setting that was not found is searched again on the next call and is picked
// up once its plugin appears. A cached name is answered without another search, which avoids
// rebuilding the list per query.
core::string AudioManager::CurrentPluginName(const core::string& setting, core::string& cache, uint64_t mask)
{
    if (!setting.empty() && setting == cache)
        return setting;
    EffectPluginHandle* plugin = FindPlugin(setting, mask);
    if (plugin == nullptr)
        return core::string();
    cache = setting;
    return core::string(plugin->GetDefinition().name);
}

EffectPluginHandle* AudioManager::GetSpatializerPlugin()
{
    return FindPlugin(m_SpatializerPlugin, kAudioEffectIsSpatializer);
}

core::string AudioManager::GetCurrentSpatializerName()
{
    return CurrentPluginName(m_SpatializerPlugin, m_CurrentSpatializerName, kAudioEffectIsSpatializer);
}

EffectPluginHandle* AudioManager::GetAmbisonicDecoderPlugin(uint64_t mask)
{
    return FindPlugin(m_AmbisonicDecoderPlugin, mask);
}

core::string AudioManager::GetCurrentAmbisonicDecoderName(uint64_t mask)
{
    return CurrentPluginName(m_AmbisonicDecoderPlugin, m_CurrentAmbisonicDecoderName, mask);
}

// Null before CreateAudioManager and from the start of DestroyAudioManager on, so callers have to
// test the result.
AudioManager* GetAudioManagerPtr()
{
    return static_cast<AudioManager*>(GetManagerFromSlotOrNull(kAudioManagerSlot));
}

void RegisterAudioManagerType()
{
    RegisterTypeWithModule(AudioManager::s_TypeRecord, "Audio", ProduceHelper<AudioManager>);
}

AudioManager* CreateAudioManager()
{
    AudioManager* manager = CreateObjectOfType<AudioManager>(kMemManager);
    SetManagerInSlot(kAudioManagerSlot, manager);
    return manager;
}

void DestroyAudioManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    // The slot is emptied before the object is destroyed: code that runs during the teardown and
    // asks for the manager gets null instead of a half-destroyed object.
    SetManagerInSlot(kAudioManagerSlot, nullptr);
    if (manager != nullptr)
        DestroySingleObject(manager);
}
