#pragma once

// The game's microphone over the engine's: the recording preview's capture
// records through the engine's capture drivers into a looping clip. The
// windowed player installs it; headless runs keep the toolkit's none.

#include <memory>
#include <string>
#include <vector>

#include "Platform/GameAudio/Microphone.h"
#include "managed/engine/Audio/AudioModule.h"

namespace Game
{
    class EngineMicrophone final : public gameaudio::Microphone
    {
    public:
        std::vector<std::string> Devices() override;
        // False when the engine refuses the device, the length or the rate.
        bool Start(const std::string& device, bool loop, int32_t bufferSeconds, int32_t sampleRate) override;
        int32_t GetPosition(const std::string& device) override;
        bool IsRecording(const std::string& device) override;
        void End(const std::string& device) override;

        // The clip of the running recording; null before one starts.
        const mrt::Ref<VezozEngine::AudioClip>& GetClip() const { return m_Clip; }

    private:
        mrt::Ref<VezozEngine::AudioClip> m_Clip;
    };

    void UseEngineMicrophone();
}
