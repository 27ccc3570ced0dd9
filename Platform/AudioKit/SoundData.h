#pragma once

// The two sound formats the kit reads: WAV (8, 16, 24, 32-bit PCM and
// 32-bit float) and our own PCM container, a header, an entry per sound and
// the samples (several entries make a bank of sub-sounds). The reader
// checks every length and offset against the bytes it was given before
// anything is allocated; the writers serve the data builder, the WAV sink
// and the tests.
//
// Container, little-endian:
//   "VZPCM\0\0\0" magic, u32 version (1), u32 count (0: one sound, not a
//   bank; its entry follows all the same), then max(count, 1) entries of
//   u32 format (1..5), u32 channels (1..8), u32 rate, u32 frames,
//   u32 data offset (from the start of the container), then the samples.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"

namespace audiokit
{
    struct SoundLayout
    {
        int format = 0;
        int channels = 0;
        int rate = 0;
        uint32_t frames = 0;
        size_t dataOffset = 0;
    };

    struct ParsedSound
    {
        bool bank = false;
        std::vector<SoundLayout> sounds;
    };

    constexpr int kMaxSoundChannels = 8;

    int BytesPerSample(int format);
    // kOk, kErrFormat (neither format, or an encoding we do not decode),
    // kErrFileBad (a damaged header or table, a count past the bytes) or
    // kErrFileEof (samples cut short).
    Result ParseSoundBytes(const uint8_t* data, size_t size, ParsedSound& parsed);
    // The same answer for a sound of `size` bytes from its first `available`
    // bytes, where its headers lie within them; kErrNotReady where they
    // reach past them (the caller reads the whole sound then).
    Result ParseSoundHeaders(const uint8_t* data, size_t available, size_t size, ParsedSound& parsed);
    // `samples` values of `format` to floats in -1..1.
    void ConvertToFloat(const uint8_t* source, int format, size_t samples, float* target);

    struct PcmEntry
    {
        int format;
        int channels;
        int rate;
        uint32_t frames;
        const void* samples; // frames x channels values of the format
    };
    std::vector<uint8_t> WritePcmContainer(const std::vector<PcmEntry>& entries, bool bank);
    // The 44-byte header of a WAV file of `dataBytes` bytes of samples.
    void WriteWavHeader(uint8_t header[44], int format, int channels, int rate, uint32_t dataBytes);
    std::vector<uint8_t> WriteWav(const PcmEntry& entry);
}
