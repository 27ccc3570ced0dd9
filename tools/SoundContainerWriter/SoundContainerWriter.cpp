/*
 * Parses each WAV source with the audio kit and hands the kit's container writer a list of entries
 * that point at the samples where they lie, so nothing here converts or copies them. The first
 * source that fails ends the call before out is assigned.
 */
#include "tools/SoundContainerWriter/SoundContainerWriter.h"

#include "Platform/AudioKit/SoundData.h"

namespace soundcontainer
{
    bool WriteSoundContainer(const std::vector<std::vector<uint8_t>>& wavFiles, bool bank, std::vector<uint8_t>& out, std::string& error)
    {
        if (wavFiles.empty() || (!bank && wavFiles.size() != 1))
        {
            error = "a container holds one sound, or a bank of one or more";
            return false;
        }
        std::vector<audiokit::PcmEntry> entries;
        for (size_t i = 0; i < wavFiles.size(); ++i)
        {
            const std::vector<uint8_t>& wav = wavFiles[i];
            audiokit::ParsedSound parsed;
            const audiokit::Result r = audiokit::ParseSoundBytes(wav.data(), wav.size(), parsed);
            if (r != audiokit::kOk || parsed.bank || wav.size() < 4 || wav[0] != 'R')
            {
                error = "sound " + std::to_string(i) + " is not a WAV file the kit reads (" + audiokit::ResultText(r) + ")";
                return false;
            }
            const audiokit::SoundLayout& l = parsed.sounds.front();
            // The last field points into the source's own bytes, so wavFiles must stay unchanged
            // until the container is written.
            entries.push_back({l.format, l.channels, l.rate, l.frames, wav.data() + l.dataOffset});
        }
        out = audiokit::WritePcmContainer(entries, bank);
        return true;
    }
}
