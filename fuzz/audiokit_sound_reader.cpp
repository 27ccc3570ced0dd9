// Arbitrary bytes as a sound file of the audio kit: the WAV and PCM
// container readers directly (the whole sound, and its headers from its
// first bytes, which give the same answer or ask for more), then the kit's
// own open through its file hooks (the bytes served from memory, as a
// resource region at an offset the input picks), the sub-sounds played and
// a few blocks mixed. Every open ends in a sound or a result code; no length
// or count of the header reads, allocates or mixes past the bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/AudioKit/SoundData.h"

namespace
{
    struct Input
    {
        const uint8_t* data;
        size_t size;
        size_t at;
    };
    Input g_Input;

    audiokit::Result Open(const char*, int, unsigned* size, void** handle, void**)
    {
        g_Input.at = 0;
        *size = unsigned(g_Input.size);
        *handle = &g_Input;
        return audiokit::kOk;
    }
    audiokit::Result Close(void*, void*) { return audiokit::kOk; }
    audiokit::Result Read(void* handle, void* buffer, unsigned size, unsigned* read, void*)
    {
        Input& in = *static_cast<Input*>(handle);
        const size_t n = in.at < in.size ? std::min<size_t>(size, in.size - in.at) : 0;
        if (n)
            std::memcpy(buffer, in.data + in.at, n);
        in.at += n;
        *read = unsigned(n);
        return n < size ? audiokit::kErrFileEof : audiokit::kOk;
    }
    audiokit::Result Seek(void* handle, unsigned position, void*)
    {
        Input& in = *static_cast<Input*>(handle);
        if (position > in.size)
            return audiokit::kErrFileCouldNotSeek;
        in.at = position;
        return audiokit::kOk;
    }

    audiokit::System* Kit()
    {
        static audiokit::System* s_System = [] {
            audiokit::System* s = nullptr;
            if (audiokit::System_Create(&s) != audiokit::kOk || s->setOutput(audiokit::kOutputManual) != audiokit::kOk ||
                s->setDSPBufferSize(256, 2) != audiokit::kOk || s->setFileSystem(&Open, &Close, &Read, &Seek, -1) != audiokit::kOk ||
                s->init(8, 0, nullptr) != audiokit::kOk)
                std::abort();
            return s;
        }();
        return s_System;
    }

    void Check(bool ok)
    {
        if (!ok)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace audiokit;
    ParsedSound parsed;
    const Result parsedResult = ParseSoundBytes(data, size, parsed);
    Check((parsedResult == kOk) == !parsed.sounds.empty());
    for (const SoundLayout& l : parsed.sounds)
    {
        const size_t count = size_t(l.frames) * size_t(l.channels);
        Check(l.dataOffset + count * size_t(BytesPerSample(l.format)) <= size);
        std::vector<float> samples(count);
        ConvertToFloat(data + l.dataOffset, l.format, count, samples.data());
    }

    // The headers alone, from the first bytes of the sound: the whole read's
    // answer, or a wish for more bytes (the silent output makes its sounds so).
    for (const size_t cut : {size_t(0), size_t(12), size_t(44), size_t(4096), size})
    {
        const size_t available = cut < size ? cut : size;
        ParsedSound headers;
        const Result r = ParseSoundHeaders(data, available, size, headers);
        if (r == kErrNotReady)
        {
            Check(headers.sounds.empty());
            continue;
        }
        Check(r == parsedResult);
        if (r != kOk)
            continue;
        Check(headers.bank == parsed.bank && headers.sounds.size() == parsed.sounds.size());
        for (size_t i = 0; i < parsed.sounds.size(); ++i)
        {
            const SoundLayout& a = headers.sounds[i];
            const SoundLayout& b = parsed.sounds[i];
            Check(a.format == b.format && a.channels == b.channels && a.rate == b.rate && a.frames == b.frames &&
                  a.dataOffset == b.dataOffset);
        }
    }

    // The kit's open: the last byte picks where the sound starts.
    const size_t offset = size > 0 ? data[size - 1] % 8 : 0;
    g_Input = Input{data, size, 0};
    CreateSoundExInfo ex{};
    ex.size = sizeof(ex);
    ex.fileOffset = unsigned(offset);
    System* kit = Kit();
    Sound* sound = nullptr;
    const Result opened = kit->createSound("fuzz", kModeCreateSample | kModeLoopNormal, &ex, &sound);
    Check((opened == kOk) == (sound != nullptr));
    if (sound)
    {
        int subSounds = 0;
        Check(sound->getNumSubSounds(&subSounds) == kOk);
        for (int i = 0; i <= subSounds; ++i)
        {
            Sound* playing = sound;
            if (subSounds > 0 && (i == subSounds || sound->getSubSound(i, &playing) != kOk))
                continue;
            Channel* channel = nullptr;
            if (kit->playSound(kChannelFree, playing, false, &channel) == kOk)
                channel->setFrequency(-70000.0f + 20000.0f * float(i % 8));
        }
        float out[512 * 2];
        testing::MixManual(kit, out, 512);
        Check(sound->release() == kOk);
        kit->update();
    }
    return 0;
}
