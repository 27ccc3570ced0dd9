/*
 * Holds the process's one microphone, replaceable through Set, and a scripted one that logs its
 * starts and ends as text.
 */
#include "Platform/GameAudio/Microphone.h"

namespace gameaudio
{
    namespace
    {
        std::shared_ptr<Microphone>& CurrentMicrophone()
        {
            // Never deleted, so Get still works while statics are destroyed at exit.
            static auto* s_Current = new std::shared_ptr<Microphone>(std::make_shared<NoMicrophone>());
            return *s_Current;
        }
    }

    Microphone& Microphone::Get() { return *CurrentMicrophone(); }

    void Microphone::Set(std::shared_ptr<Microphone> microphone)
    {
        // Null brings NoMicrophone back, which lets Get dereference without a check.
        CurrentMicrophone() = microphone ? std::move(microphone) : std::make_shared<NoMicrophone>();
    }

    bool ScriptedMicrophone::Start(const std::string& device, bool loop, int32_t bufferSeconds, int32_t sampleRate)
    {
        // Tests compare this text exactly.
        calls.push_back("start " + device + (loop ? " loop " : " once ") + std::to_string(bufferSeconds) + " s " +
                        std::to_string(sampleRate) + " Hz");
        recording = true;
        return true;
    }

    void ScriptedMicrophone::End(const std::string& device)
    {
        calls.push_back("end " + device);
        recording = false;
    }
}
