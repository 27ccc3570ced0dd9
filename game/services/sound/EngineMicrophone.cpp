/*
 * Hands each microphone call to the engine's static microphone, with an empty device name passed
 * as null, and keeps the clip of the last start for the capture to read.
 */
#include "game/services/sound/EngineMicrophone.h"

#include "managed/engine/Debug.h"

namespace Game
{
    namespace
    {
        // The empty name is the default device.
        mrt::Ref<mrt::String> DeviceName(const std::string& device) { return device.empty() ? nullptr : mrt::Str(device); }
    }

    std::vector<std::string> EngineMicrophone::Devices()
    {
        std::vector<std::string> names;
        const mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> devices = VezozEngine::Microphone::get_devices();
        // A null array gives an empty list, and a null name becomes an empty string, so positions
        // still match the engine's.
        if (devices)
            for (const mrt::Ref<mrt::String>& name : *devices)
                names.push_back(name ? name->ToUtf8() : std::string());
        return names;
    }

    bool EngineMicrophone::Start(const std::string& device, bool loop, int32_t bufferSeconds, int32_t sampleRate)
    {
        // Only an ArgumentException becomes a false result; any other exception reaches the
        // caller. Clearing m_Clip keeps GetClip from handing out an earlier recording's clip after
        // a refusal.
        try
        {
            m_Clip = VezozEngine::Microphone::Start(DeviceName(device), loop, bufferSeconds, sampleRate);
        }
        catch (const mrt::Thrown<mrt::ArgumentException>& refused)
        {
            VezozEngine::Debug::LogWarning(refused.Get()->GetMessage());
            m_Clip = nullptr;
        }
        return static_cast<bool>(m_Clip);
    }

    int32_t EngineMicrophone::GetPosition(const std::string& device) { return VezozEngine::Microphone::GetPosition(DeviceName(device)); }

    bool EngineMicrophone::IsRecording(const std::string& device) { return VezozEngine::Microphone::IsRecording(DeviceName(device)); }

    // m_Clip stays set, so the recorded clip can still be read after the end.
    void EngineMicrophone::End(const std::string& device) { VezozEngine::Microphone::End(DeviceName(device)); }

    void UseEngineMicrophone() { gameaudio::Microphone::Set(std::make_shared<EngineMicrophone>()); }
}
