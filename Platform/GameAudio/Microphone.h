#pragma once

// The device microphone as the game's capture reads it. Until the engine's
// microphone lands the player has none (no devices); tests script one.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gameaudio
{
    class Microphone
    {
    public:
        virtual ~Microphone() = default;
        virtual std::vector<std::string> Devices() = 0;
        // Starts recording into a looping buffer of the given length.
        virtual bool Start(const std::string& device, bool loop, int32_t bufferSeconds, int32_t sampleRate) = 0;
        // The sample position of the recording; 0 until samples arrive.
        virtual int32_t GetPosition(const std::string& device) = 0;
        virtual bool IsRecording(const std::string& device) = 0;
        virtual void End(const std::string& device) = 0;

        // The process's microphone: none until one is set.
        static Microphone& Get();
        static void Set(std::shared_ptr<Microphone> microphone);
    };

    class NoMicrophone final : public Microphone
    {
    public:
        std::vector<std::string> Devices() override { return {}; }
        bool Start(const std::string&, bool, int32_t, int32_t) override { return false; }
        int32_t GetPosition(const std::string&) override { return 0; }
        bool IsRecording(const std::string&) override { return false; }
        void End(const std::string&) override {}
    };

    // Keeps the calls; delivers samples when told to.
    class ScriptedMicrophone final : public Microphone
    {
    public:
        std::vector<std::string> Devices() override { return devices; }
        bool Start(const std::string& device, bool loop, int32_t bufferSeconds, int32_t sampleRate) override;
        int32_t GetPosition(const std::string&) override { return recording ? position : 0; }
        bool IsRecording(const std::string&) override { return recording; }
        void End(const std::string& device) override;

        std::vector<std::string> devices{"Built-in microphone"};
        // The position once recording; 0 is a microphone that never delivers.
        int32_t position = 0;
        bool recording = false;
        std::vector<std::string> calls;
    };
}
