#include "Modules/Audio/Public/AudioManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(AudioManager, &GlobalGameManager::s_TypeRecord, "AudioManager", "", 11, 0, 0);

IMPLEMENT_OBJECT_SERIALIZE(AudioManager)

AudioManager::AudioManager(MemLabelId label) : GlobalGameManager(label) {}

AudioManager::~AudioManager() {}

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
        if (!(value >= low))
            return low;
        return value > high ? high : value;
    }
}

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
}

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
    SetManagerInSlot(kAudioManagerSlot, nullptr);
    if (manager != nullptr)
        DestroySingleObject(manager);
}
