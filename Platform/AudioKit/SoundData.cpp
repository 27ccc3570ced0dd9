/*
 * Reads and writes sound data in two forms, a small container of its own and WAV, and converts
 * stored samples to float. Parsing looks at headers only: the leading bytes pick a parser, which
 * checks each sound's shape and records where its samples lie, without copying them. Checks are
 * made against the sound's full length, so a header can be judged before all the bytes have
 * arrived, and a caller told kErrNotReady can try again with more. The writers produce the same
 * layouts that the parsers accept. No state is kept between calls.
 */
#include "Platform/AudioKit/SoundData.h"

#include <cstring>

namespace audiokit
{
    namespace
    {
        // All eight bytes are compared, zeros included, and there is no terminator, so this must
        // not be used as a C string.
        const char kContainerMagic[8] = {'V', 'Z', 'P', 'C', 'M', 0, 0, 0};
        constexpr size_t kContainerHeader = 16;
        // Five 32-bit fields: format, channels, rate, frames and data offset. The header's 16
        // bytes are the magic, a word that must be 1, and the entry count.
        constexpr size_t kContainerEntry = 20;
        constexpr int kMaxRate = 384000;

        // Reads low byte first, whatever the host's byte order or the pointer's alignment. The top
        // byte is made unsigned before the shift, as 128 or more shifted by 24 would not fit an
        // int.
        uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
        uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

        void Put32(std::vector<uint8_t>& out, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out.push_back(uint8_t(v >> (8 * i)));
        }
        void Put32(uint8_t* out, uint32_t v)
        {
            for (int i = 0; i < 4; ++i)
                out[i] = uint8_t(v >> (8 * i));
        }
        void Put16(uint8_t* out, uint16_t v)
        {
            out[0] = uint8_t(v);
            out[1] = uint8_t(v >> 8);
        }

        // The samples of a layout must lie inside the bytes.
        Result CheckSamples(const SoundLayout& s, size_t size)
        {
            // Tested first so that the subtraction below cannot wrap.
            if (s.dataOffset > size)
                return kErrFileBad;
            // Widened to 64 bits before multiplying. With size 100 and offset 36 there are 64
            // bytes left: 16 stereo 16-bit frames fit exactly, while 17 need 68 and give
            // kErrFileEof.
            const uint64_t bytes = uint64_t(s.frames) * uint64_t(s.channels) * uint64_t(BytesPerSample(s.format));
            return bytes > size - s.dataOffset ? kErrFileEof : kOk;
        }

        bool ValidShape(int format, int channels, int rate)
        {
            return BytesPerSample(format) > 0 && channels >= 1 && channels <= kMaxSoundChannels && rate >= 1 && rate <= kMaxRate;
        }

        // `size` is the sound's length, `available` how much of it is at
        // hand: every check is against the length, and a header that lies
        // past the bytes at hand answers kErrNotReady.
        Result ParseContainer(const uint8_t* data, size_t size, size_t available, ParsedSound& parsed)
        {
            // Even a container with a count of 0 has one entry, so the minimum is 36 bytes.
            if (size < kContainerHeader + kContainerEntry)
                return kErrFileBad;
            if (available < kContainerHeader)
                return kErrNotReady;
            if (U32(data + 8) != 1)
                return kErrFormat;
            // The limit is found by dividing, which cannot overflow: 76 bytes leave room for (76 -
            // 16) / 20 = 3 entries. It also bounds the memory reserved below.
            const uint32_t count = U32(data + 12);
            // A count is bounded by the bytes that could hold its entries.
            if (count > (size - kContainerHeader) / kContainerEntry)
                return kErrFileBad;
            // A count of 0 means one plain sound, still described by one entry; a count of 1 is a
            // bank holding one sound.
            parsed.bank = count > 0;
            const uint32_t entries = count > 0 ? count : 1;
            if (available < kContainerHeader + size_t(entries) * kContainerEntry)
                return kErrNotReady;
            parsed.sounds.reserve(entries);
            for (uint32_t i = 0; i < entries; ++i)
            {
                const uint8_t* e = data + kContainerHeader + i * kContainerEntry;
                SoundLayout s;
                s.format = int(U32(e));
                s.channels = int(U32(e + 4));
                s.rate = int(U32(e + 8));
                s.frames = U32(e + 12);
                s.dataOffset = U32(e + 16);
                // The raw unsigned words are tested because a huge value may turn negative in the
                // int copies. ValidShape then refuses zero channels and a zero rate.
                if (U32(e) > 5 || U32(e + 4) > 64 || U32(e + 8) > uint32_t(kMaxRate) || !ValidShape(s.format, s.channels, s.rate))
                    return kErrFileBad;
                if (const Result r = CheckSamples(s, size); r != kOk)
                    return r;
                parsed.sounds.push_back(s);
            }
            return kOk;
        }

        Result ParseWav(const uint8_t* data, size_t size, size_t available, ParsedSound& parsed)
        {
            // Skips "RIFF", its length field and "WAVE". From here on `at` never exceeds `size`,
            // which keeps every `size - at` from wrapping.
            size_t at = 12;
            bool haveFormat = false;
            SoundLayout s;
            while (true)
            {
                // The chunks ended without any "data": with a format seen the sound counts as cut
                // short, without one as malformed.
                if (size - at < 8)
                    return haveFormat ? kErrFileEof : kErrFileBad;
                if (available < at + 8)
                    return kErrNotReady;
                const uint8_t* chunk = data + at;
                const uint32_t length = U32(chunk + 4);
                at += 8;
                if (std::memcmp(chunk, "fmt ", 4) == 0)
                {
                    if (length < 16 || length > size - at)
                        return kErrFileBad;
                    if (available - at < length)
                        return kErrNotReady;
                    const uint8_t* f = data + at;
                    uint16_t tag = U16(f);
                    const int channels = U16(f + 2);
                    const uint32_t rate = U32(f + 4);
                    const int bits = U16(f + 14);
                    if (tag == 0xFFFE)
                    {
                        // The extensible form names its encoding in the
                        // first two bytes of its sub-format.
                        if (length < 40)
                            return kErrFileBad;
                        tag = U16(f + 24);
                    }
                    // Tag 1 is integer PCM and tag 3 is float. A width that is not listed, such as
                    // 12 bits, becomes 0 and is refused as kErrFormat below.
                    if (tag == 1)
                        s.format = bits == 8 ? kFormatPcm8 : bits == 16 ? kFormatPcm16 : bits == 24 ? kFormatPcm24 : bits == 32 ? kFormatPcm32 : 0;
                    else if (tag == 3)
                        s.format = bits == 32 ? kFormatPcmFloat : 0;
                    else
                        return kErrFormat;
                    if (s.format == 0)
                        return kErrFormat;
                    if (rate > uint32_t(kMaxRate) || !ValidShape(s.format, channels, int(rate)))
                        return kErrFileBad;
                    s.channels = channels;
                    s.rate = int(rate);
                    haveFormat = true;
                }
                else if (std::memcmp(chunk, "data", 4) == 0)
                {
                    if (!haveFormat)
                        return kErrFileBad;
                    // Cannot be 0, since the format chunk passed ValidShape, so the division below
                    // is defined.
                    const size_t frameBytes = size_t(s.channels) * size_t(BytesPerSample(s.format));
                    if (length > size - at)
                        return kErrFileEof;
                    // An incomplete last frame is dropped: 10 bytes of 4-byte frames give 2. The
                    // samples need not be at hand yet, and chunks after this one are not read.
                    s.frames = uint32_t(length / frameBytes);
                    s.dataOffset = at;
                    parsed.bank = false;
                    parsed.sounds.push_back(s);
                    return kOk;
                }
                if (length > size - at)
                    return kErrFileBad;
                // Chunks are padded to an even length, so one of 5 bytes moves on by 6. This may
                // step beyond the bytes at hand; the next round then answers kErrNotReady.
                at += length + (length & 1);
                if (at > size)
                    return kErrFileBad;
            }
        }
    }

    int BytesPerSample(int format)
    {
        switch (format)
        {
            case kFormatPcm8: return 1;
            case kFormatPcm16: return 2;
            case kFormatPcm24: return 3;
            case kFormatPcm32: return 4;
            case kFormatPcmFloat: return 4;
            default: return 0;
        }
    }

    // With the whole sound at hand kErrNotReady cannot come back.
    Result ParseSoundBytes(const uint8_t* data, size_t size, ParsedSound& parsed) { return ParseSoundHeaders(data, size, size, parsed); }

    // Mind the order: `available` comes before `size` here, the reverse of the two parsers.
    Result ParseSoundHeaders(const uint8_t* data, size_t available, size_t size, ParsedSound& parsed)
    {
        parsed = ParsedSound();
        available = available < size ? available : size;
        Result r = kErrFormat;
        if (size >= 12 && available < 12)
            r = kErrNotReady;
        else if (size >= 8 && std::memcmp(data, kContainerMagic, 8) == 0)
            r = ParseContainer(data, size, available, parsed);
        else if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
            r = ParseWav(data, size, available, parsed);
        // A parser may fail after storing some entries; callers get either all sounds or none.
        if (r != kOk)
            parsed = ParsedSound();
        return r;
    }

    // `samples` counts single values, frames times channels, and `target` needs room for that many
    // floats.
    void ConvertToFloat(const uint8_t* source, int format, size_t samples, float* target)
    {
        // A sound of no frames may come with no buffers at all.
        if (samples == 0)
            return;
        switch (format)
        {
            case kFormatPcm8:
                // 8-bit samples are unsigned around 128: 0 becomes -1, 128 becomes 0 and 255 about
                // 0.992.
                for (size_t i = 0; i < samples; ++i)
                    target[i] = (float(source[i]) - 128.0f) / 128.0f;
                break;
            case kFormatPcm16:
                for (size_t i = 0; i < samples; ++i)
                    target[i] = float(int16_t(U16(source + 2 * i))) / 32768.0f;
                break;
            case kFormatPcm24:
                for (size_t i = 0; i < samples; ++i)
                {
                    const uint8_t* p = source + 3 * i;
                    // The three bytes go to the top of the word so that shifting back down copies
                    // the sign: 00 00 80 becomes -8388608, which is -1.0.
                    const int32_t v = int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8;
                    target[i] = float(v) / 8388608.0f;
                }
                break;
            case kFormatPcm32:
                // A double holds every 32-bit value exactly, so only the last cast rounds. The
                // largest input, 2147483647, comes out as 1.0.
                for (size_t i = 0; i < samples; ++i)
                    target[i] = float(double(int32_t(U32(source + 4 * i))) / 2147483648.0);
                break;
            case kFormatPcmFloat:
                std::memcpy(target, source, samples * sizeof(float));
                break;
            default:
                std::memset(target, 0, samples * sizeof(float));
        }
    }

    std::vector<uint8_t> WritePcmContainer(const std::vector<PcmEntry>& entries, bool bank)
    {
        std::vector<uint8_t> out(kContainerMagic, kContainerMagic + 8);
        Put32(out, 1);
        // A reader takes 0 as exactly one entry, so without `bank` the list should hold a single
        // sound.
        Put32(out, bank ? uint32_t(entries.size()) : 0);
        // Offsets count from the start of the container. Two entries put the first samples at 16 +
        // 40 = 56; if those take 20 bytes, the second sound starts at 76.
        size_t offset = kContainerHeader + entries.size() * kContainerEntry;
        for (const PcmEntry& e : entries)
        {
            Put32(out, uint32_t(e.format));
            Put32(out, uint32_t(e.channels));
            Put32(out, uint32_t(e.rate));
            Put32(out, e.frames);
            Put32(out, uint32_t(offset));
            offset += size_t(e.frames) * size_t(e.channels) * size_t(BytesPerSample(e.format));
        }
        // Samples follow in the order of the entries, with the same size formula, or the offsets
        // written above would not match.
        for (const PcmEntry& e : entries)
        {
            const uint8_t* p = static_cast<const uint8_t*>(e.samples);
            out.insert(out.end(), p, p + size_t(e.frames) * size_t(e.channels) * size_t(BytesPerSample(e.format)));
        }
        return out;
    }

    void WriteWavHeader(uint8_t header[44], int format, int channels, int rate, uint32_t dataBytes)
    {
        const int bytes = BytesPerSample(format);
        std::memcpy(header, "RIFF", 4);
        // The RIFF length leaves out its own first 8 bytes: 44 - 8 = 36, plus the data.
        Put32(header + 4, 36 + dataBytes);
        std::memcpy(header + 8, "WAVEfmt ", 8);
        Put32(header + 16, 16);
        Put16(header + 20, format == kFormatPcmFloat ? 3 : 1);
        Put16(header + 22, uint16_t(channels));
        Put32(header + 24, uint32_t(rate));
        // Bytes per second: 48000 Hz stereo float gives 48000 * 2 * 4 = 384000.
        Put32(header + 28, uint32_t(rate * channels * bytes));
        Put16(header + 32, uint16_t(channels * bytes));
        Put16(header + 34, uint16_t(bytes * 8));
        std::memcpy(header + 36, "data", 4);
        Put32(header + 40, dataBytes);
    }

    std::vector<uint8_t> WriteWav(const PcmEntry& entry)
    {
        const size_t bytes = size_t(entry.frames) * size_t(entry.channels) * size_t(BytesPerSample(entry.format));
        // Room for the header, which is filled in place before the samples are appended. ParseWav
        // finds them at 12 + 8 + 16 + 8 = 44.
        std::vector<uint8_t> out(44);
        WriteWavHeader(out.data(), entry.format, entry.channels, entry.rate, uint32_t(bytes));
        const uint8_t* p = static_cast<const uint8_t*>(entry.samples);
        out.insert(out.end(), p, p + bytes);
        return out;
    }
}
