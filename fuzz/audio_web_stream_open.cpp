// Arbitrary bytes as a web download that a clip streams: the first byte
// picks how the clip opens it (realtime or after the download, decoded or
// compressed, the suggested type) and how much of it has arrived (all, a
// part, a part and then an error); the rest is the download. The clip
// opens its kit sound through the web-stream file callbacks, the sound is
// played and a few blocks mixed. Every open ends in a sound or a result;
// no read goes past the downloaded bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/AudioClipStream.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Tests/FakeWebStream.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "testing/ProgramEngine.h"

namespace
{
    AudioManager* Manager()
    {
        static AudioManager* s_Manager = [] {
            EngineStartOptions options;
            StartProgramEngine(options);
            AudioManager* manager = GetAudioManagerPtr() != nullptr ? GetAudioManagerPtr() : CreateAudioManager();
            if (manager != nullptr && manager->GetFMODSystem() != nullptr)
                manager->CloseFMOD();
            if (manager == nullptr || !manager->InitFMOD(audiokit::kOutputManual))
                std::abort();
            // A download whose size never arrives gives up at once.
            audio_stream_testing::SetWebStreamSizeTimeout(0.0);
            return manager;
        }();
        return s_Manager;
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AudioManager* manager = Manager();
    if (size == 0)
        return 0;
    const uint8_t mode = data[0];
    FakeWebStream stream(std::vector<uint8_t>(data + 1, data + size));
    const size_t body = size - 1;
    stream.headersDone = (mode & 0x40) != 0 || (mode & 0x03) != 3;
    stream.sizeKnown = (mode & 0x03) != 3;
    switch (mode & 0x03)
    {
    case 0: // all of it
        stream.Complete();
        break;
    case 1: // half has arrived
        stream.downloaded = body / 2;
        break;
    case 2: // a part, then the download failed
        stream.downloaded = body / 3;
        stream.error = true;
        break;
    default: // headers without a size
        break;
    }
    const bool realtime = (mode & 0x04) != 0;
    const bool compressed = (mode & 0x08) != 0;
    static const int kTypes[] = {0, 20, 14, 16};
    const int type = kTypes[(mode >> 4) & 0x03];

    AudioClip* clip = CreateObjectOfType<AudioClip>(kMemBaseObject);
    if (clip->InitStream(&stream, (mode & 0x80) ? "http://host/clip.wav" : "http://host/clip", nullptr, realtime, compressed, type))
    {
        if (!clip->m_Sound.IsValid() && (mode & 0x03) == 1)
        {
            stream.Complete();
            clip->LoadSound();
        }
        if (clip->m_Sound.IsValid())
        {
            for (int i = 0; i < 50 && SoundHandleAPI::GetLoadState(clip->m_Sound) == SoundHandle::kLoadStateOpening; ++i)
            {
                manager->GetFMODSystem()->update();
                manager->GetSoundManager()->Update();
            }
            SoundChannel channel = clip->CreateChannel(false);
            float out[256 * 2];
            for (int block = 0; block < 4; ++block)
                audiokit::testing::MixManual(manager->GetFMODSystem(), out, 256);
            if (channel.IsValid())
                channel->Stop();
            manager->GetFMODSystem()->update();
            manager->GetSoundManager()->Update();
        }
    }
    DestroySingleObject(clip);
    manager->GetSoundManager()->Update();
    if (stream.retains.load() != 0)
        std::abort(); // the clip and every kit file it opened let the stream go
    return 0;
}
