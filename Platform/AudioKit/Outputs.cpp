// Where the mix goes: an SDL2 device, a real-time thread without a device,
// or the manual output the tests mix on demand (with its WAV sink).

#include <dlfcn.h>

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>

#include "Platform/AudioKit/KitInternal.h"
#include "Platform/AudioKit/SoundData.h"

namespace audiokit
{
    namespace
    {
        // SDL2 is opened on first use rather than linked, so a program that
        // never asks for a device never loads it.
#define VZ_AUDIOKIT_SDL(X)                                                                                             \
    X(InitSubSystem)                                                                                                   \
    X(QuitSubSystem)                                                                                                   \
    X(GetNumAudioDevices)                                                                                              \
    X(GetAudioDeviceName)                                                                                              \
    X(GetCurrentAudioDriver)                                                                                           \
    X(OpenAudioDevice)                                                                                                 \
    X(CloseAudioDevice)                                                                                                \
    X(PauseAudioDevice)

        // decltype takes each pointer's type from the SDL header, so signatures cannot drift from
        // it. The names are never evaluated, so no link-time reference to SDL results.
        struct SdlAudio
        {
#define VZ_DECLARE(name) decltype(&::SDL_##name) name = nullptr;
            VZ_AUDIOKIT_SDL(VZ_DECLARE)
#undef VZ_DECLARE
        };

        // The table is filled once, on the first call, and the static's initialisation is
        // thread-safe. A failure is cached too: after one null answer, later calls return null
        // without trying the library again.
        const SdlAudio* OpenSdlAudio()
        {
            static const SdlAudio* s_Audio = []() -> const SdlAudio* {
                // RTLD_NOW makes an unresolved symbol fail here rather than during a later call.
                // RTLD_NODELETE keeps the code mapped, as the pointers are used for the rest of
                // the process.
                void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
                if (!library)
                    return nullptr;
                static SdlAudio audio;
                bool complete = true;
// One missing symbol clears `complete`, and the caller then gets null instead of a table with
// holes. Users therefore test the table pointer once and never the single entries.
#define VZ_LOAD(name)                                                                                                  \
    audio.name = reinterpret_cast<decltype(audio.name)>(dlsym(library, "SDL_" #name));                                 \
    complete = complete && audio.name;
                VZ_AUDIOKIT_SDL(VZ_LOAD)
#undef VZ_LOAD
                return complete ? &audio : nullptr;
            }();
            return s_Audio;
        }

        // Two threads meet here: callers, and SDL's audio thread running Callback. The system lock
        // keeps them apart during a mix. Driver indexes refer to m_Last, the list taken last, not
        // to SDL's current numbering.
        class SdlOutput final : public Output
        {
        public:
            SdlOutput()
            {
                m_Sdl = OpenSdlAudio();
                // m_Started implies a non-null m_Sdl, so later code tests only the flag. A failure
                // here leaves the driver list empty and shows up as kErrOutputInit from Start.
                if (m_Sdl && m_Sdl->InitSubSystem(SDL_INIT_AUDIO) == 0)
                    m_Started = true;
                m_Last = List();
            }

            ~SdlOutput() override
            {
                // The device goes before the subsystem, and no callback may still be using this
                // object when its members are destroyed.
                Stop();
                if (m_Started)
                    m_Sdl->QuitSubSystem(SDL_INIT_AUDIO);
            }

            Result Start(SystemImpl& system) override
            {
                m_System = &system;
                return Open();
            }

            void Stop() override
            {
                // Must be called without the system lock: the callback being waited for takes that
                // lock, so a caller holding it would never return.
                if (m_Device)
                    m_Sdl->CloseAudioDevice(m_Device); // waits for a running callback
                m_Device = 0;
            }

            std::vector<std::string> Drivers() override { return m_Last; }

            Result SelectDriver(int driver) override
            {
                if (driver < 0 || driver >= int(m_Last.size()))
                    return kErrInvalidParam;
                // With no device open the choice is only remembered, and the next Open uses it.
                m_Driver = driver;
                if (!m_Device)
                    return kOk;
                // Reopened on the new device; the lock is held by the caller,
                // so the old device's callback must not be waited for under it.
                const SDL_AudioDeviceID old = m_Device;
                // Cleared before the lock is released, so a thread that enters in the gap finds no
                // device and cannot close the old one a second time.
                m_Device = 0;
                // The mutex is recursive and this gives up one level only, so the caller must hold
                // it exactly once for the callback to get through.
                m_System->lock.unlock();
                m_Sdl->CloseAudioDevice(old);
                m_System->lock.lock();
                return Open();
            }

            bool PollsDrivers() const override { return true; }
            bool PollDriversChanged() override
            {
                if (!m_Started)
                    return false;
                // Lists are compared by name and order. Storing the new one makes each change
                // reported once.
                std::vector<std::string> now = List();
                if (now == m_Last)
                    return false;
                m_Last = std::move(now);
                return true;
            }

        private:
            std::vector<std::string> List() const
            {
                std::vector<std::string> names;
                if (!m_Started)
                    return names;
                // The 0 asks for playback devices rather than capture. SDL may answer -1 when it
                // cannot list them; the loop then does not run and the default entry below is
                // used.
                const int n = m_Sdl->GetNumAudioDevices(0);
                for (int i = 0; i < n; ++i)
                    if (const char* name = m_Sdl->GetAudioDeviceName(i, 0))
                        names.emplace_back(name);
                // Drivers that list no devices (dummy, some servers) still
                // open their default one.
                if (names.empty())
                {
                    // This label is made up, for example "Default Output (dummy)", and SDL could
                    // not open a device by it. Clearing m_NamedDevices tells Open to pass no name.
                    const char* driver = m_Sdl->GetCurrentAudioDriver();
                    names.emplace_back(driver ? std::string("Default Output (") + driver + ")" : "Default Output");
                    m_NamedDevices = false;
                }
                else
                    m_NamedDevices = true;
                return names;
            }

            Result Open()
            {
                if (!m_Started)
                    return kErrOutputInit;
                SDL_AudioSpec want{};
                want.freq = m_System->rate;
                want.format = AUDIO_F32SYS;
                want.channels = uint8_t(m_System->OutputChannels());
                // Frames per callback, not bytes. The SDL field has 16 bits, so blockLength has to
                // stay within 65535.
                want.samples = uint16_t(m_System->blockLength);
                want.callback = &SdlOutput::Callback;
                want.userdata = this;
                SDL_AudioSpec have{};
                // Null asks SDL for its default device. That also covers an index left past the
                // end of a shorter list: m_Driver 2 with two names opens the default.
                const char* name = m_NamedDevices && m_Driver < int(m_Last.size()) ? m_Last[size_t(m_Driver)].c_str() : nullptr;
                // The last 0 allows no deviation from `want`, so SDL converts where the hardware
                // differs. Callback can thus rely on float samples at the system's rate and
                // channel count, and `have` need not be read.
                m_Device = m_Sdl->OpenAudioDevice(name, 0, &want, &have, 0);
                if (!m_Device)
                    return kErrOutputInit;
                // SDL opens devices paused; without this the callback would never run.
                m_Sdl->PauseAudioDevice(m_Device, 0);
                return kOk;
            }

            static void Callback(void* self, Uint8* stream, int length)
            {
                auto* output = static_cast<SdlOutput*>(self);
                SystemImpl& s = *output->m_System;
                std::lock_guard<std::recursive_mutex> g(s.lock);
                // SDL gives the length in bytes: 4096 bytes of stereo float are 4096 / (4 * 2) =
                // 512 frames.
                const unsigned frames = unsigned(length) / unsigned(sizeof(float) * size_t(s.OutputChannels()));
                s.Mix(reinterpret_cast<float*>(stream), frames);
            }

            const SdlAudio* m_Sdl = nullptr;
            bool m_Started = false;
            mutable bool m_NamedDevices = false;
            SystemImpl* m_System = nullptr;
            SDL_AudioDeviceID m_Device = 0;
            int m_Driver = 0;
            std::vector<std::string> m_Last;
        };

        // Mixes in real time with nobody listening.
        class NoSoundOutput final : public Output
        {
        public:
            // Destroying a std::thread that is still joinable ends the program, so the thread is
            // joined first.
            ~NoSoundOutput() override { Stop(); }

            Result Start(SystemImpl& system) override
            {
                // Set before the thread exists, so Run cannot see the old value and leave at once.
                // Starting again needs a Stop in between, since a running std::thread must not be
                // assigned over.
                m_Run = true;
                m_Thread = std::thread([this, &system] { Run(system); });
                return kOk;
            }

            void Stop() override
            {
                {
                    // Changing the flag under the lock keeps the wake-up from falling between
                    // Run's test and its sleep. The lock is released before the join because Run
                    // needs it to leave its wait.
                    std::lock_guard<std::mutex> g(m_WaitLock);
                    m_Run = false;
                }
                m_Wake.notify_all();
                if (m_Thread.joinable())
                    m_Thread.join();
            }

            std::vector<std::string> Drivers() override { return {"No Sound"}; }

        private:
            void Run(SystemImpl& s)
            {
                std::vector<float> block;
                // An absolute deadline, moved on by one block each round, so time spent mixing
                // does not add up to drift. After a late round the wait returns at once until the
                // loop has caught up.
                auto next = std::chrono::steady_clock::now();
                std::unique_lock<std::mutex> wait(m_WaitLock);
                while (m_Run)
                {
                    // Not held while mixing, so this thread never has both locks and Stop can set
                    // the flag in the middle of a block.
                    wait.unlock();
                    unsigned frames = 0;
                    {
                        std::lock_guard<std::recursive_mutex> g(s.lock);
                        frames = s.blockLength;
                        if (s.noSoundUnmixed)
                            s.Advance(frames);
                        else
                        {
                            block.resize(size_t(frames) * size_t(s.OutputChannels()));
                            s.Mix(block.data(), frames);
                        }
                        // 1024 frames at 48000 Hz give 21333 microseconds. The 64-bit product
                        // matters from a few thousand frames on: 4096 * 1000000 no longer fits in
                        // 32 bits.
                        next += std::chrono::microseconds(int64_t(frames) * 1000000 / s.rate);
                    }
                    wait.lock();
                    m_Wake.wait_until(wait, next, [this] { return !m_Run; });
                }
            }

            std::thread m_Thread;
            std::mutex m_WaitLock;
            std::condition_variable m_Wake;
            bool m_Run = false;
        };

        // Has no thread of its own: MixManualOutput pulls each block and hands it to Sink. With a
        // sink path set, Start opens the file, Sink appends to it and Stop completes the header.
        class ManualOutput final : public Output
        {
        public:
            ~ManualOutput() override { Stop(); }

            Result Start(SystemImpl& system) override
            {
                m_System = &system;
                if (!system.wavSinkPath.empty())
                {
                    m_Wav = std::fopen(system.wavSinkPath.c_str(), "wb");
                    if (!m_Wav)
                        return kErrOutputInit;
                    uint8_t header[44];
                    // Written with a data length of 0 to reserve the 44 bytes, so samples start at
                    // their final offset.
                    WriteWavHeader(header, kFormatPcmFloat, system.OutputChannels(), system.rate, 0);
                    std::fwrite(header, 1, sizeof(header), m_Wav);
                    m_Channels = system.OutputChannels();
                    m_Rate = system.rate;
                }
                return kOk;
            }

            void Stop() override
            {
                if (!m_Wav)
                    return;
                // The header gets its lengths once the mix is over.
                uint8_t header[44];
                WriteWavHeader(header, kFormatPcmFloat, m_Channels, m_Rate, uint32_t(m_Bytes));
                // Overwrites the reserved bytes in place. After 480 stereo frames the data length
                // is 480 * 2 * 4 = 3840.
                std::fseek(m_Wav, 0, SEEK_SET);
                std::fwrite(header, 1, sizeof(header), m_Wav);
                std::fclose(m_Wav);
                m_Wav = nullptr;
            }

            std::vector<std::string> Drivers() override { return m_System ? m_System->manualDrivers : std::vector<std::string>{}; }

            Result SelectDriver(int driver) override
            {
                // Only checks the index; there is no device to switch.
                return m_System && driver >= 0 && driver < int(m_System->manualDrivers.size()) ? kOk : kErrOutputInit;
            }

            void Sink(const float* samples, unsigned frames)
            {
                if (!m_Wav)
                    return;
                const size_t bytes = size_t(frames) * size_t(m_Channels) * sizeof(float);
                std::fwrite(samples, 1, bytes, m_Wav);
                m_Bytes += bytes;
            }

            void Bind(SystemImpl& system) { m_System = &system; }

        private:
            SystemImpl* m_System = nullptr;
            FILE* m_Wav = nullptr;
            int m_Channels = 2;
            int m_Rate = kDefaultRateHz;
            size_t m_Bytes = 0;
        };
    }

    // Succeeds even when SDL cannot be loaded; the caller finds out from Start.
    std::unique_ptr<Output> MakeSdlOutput() { return std::make_unique<SdlOutput>(); }
    std::unique_ptr<Output> MakeNoSoundOutput() { return std::make_unique<NoSoundOutput>(); }
    std::unique_ptr<Output> MakeManualOutput(SystemImpl& system)
    {
        auto output = std::make_unique<ManualOutput>();
        // Bound before Start so that the driver list and SelectDriver already answer from the
        // system.
        output->Bind(system);
        return output;
    }

    Result MixManualOutput(SystemImpl& s, float* out, unsigned frames)
    {
        std::lock_guard<std::recursive_mutex> g(s.lock);
        // The cast gives null for another kind of output and for no output at all, and both are
        // refused. One lock spans mix and sink, so blocks reach the file in the order they were
        // mixed.
        auto* manual = dynamic_cast<ManualOutput*>(s.output.get());
        if (!s.initialised || !manual)
            return kErrInvalidParam;
        s.Mix(out, frames);
        manual->Sink(out, frames);
        return kOk;
    }
}
