#pragma once

// The project's audio settings, loaded from the global managers into manager
// slot 3, and the owner of the audio kit's system object.

#include <cstdint>

#include "Platform/AudioKit/AudioKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/GUID.h"

class AudioManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(AudioManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    static constexpr int kVersion = 2;

    explicit AudioManager(MemLabelId label);
    ~AudioManager() override;

    // Volume, roll-off and Doppler into their ranges, speaker mode 1..7, rate
    // up to 96000, buffer sizes up to 8192, voice counts 1..4095 and 1..255.
    void CheckConsistency() override;
    void Reset() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    audiokit::System* GetFMODSystem() const { return m_FMODSystem; }
    bool IsAudioDisabled() const { return m_DisableAudio; }
    void SetRequestedDevice(const GUID& device) { m_RequestedDeviceGUID = device; }
    const GUID& GetRequestedDevice() const { return m_RequestedDeviceGUID; }

    float m_Volume = 1.0f;
    float m_RolloffScale = 1.0f;
    float m_DopplerFactor = 1.0f;
    int32_t m_SpeakerMode = 2;
    int32_t m_SampleRate = 0;
    int32_t m_DSPBufferSize = 0;
    int32_t m_VirtualVoiceCount = 512;
    int32_t m_RealVoiceCount = 32;
    core::string m_SpatializerPlugin;
    core::string m_AmbisonicDecoderPlugin;
    bool m_DisableAudio = false;
    bool m_VirtualizeEffects = true;
    int32_t m_RequestedDSPBufferSize = 0;

private:
    audiokit::System* m_FMODSystem = nullptr;
    GUID m_RequestedDeviceGUID{};
    GUID m_CurrentDeviceGUID{};
};

AudioManager* GetAudioManagerPtr();
void RegisterAudioManagerType();
AudioManager* CreateAudioManager();
void DestroyAudioManager();
