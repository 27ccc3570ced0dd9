#pragma once

// The data builder's writer of the audio kit's PCM container: sounds
// authored as WAV files (8, 16, 24, 32-bit PCM or float) go into one
// container, as one sound or as a bank of sub-sounds, their samples kept in
// their own encoding.

#include <cstdint>
#include <string>
#include <vector>

namespace soundcontainer
{
    // False with the reason when a source is not a WAV file the kit reads.
    bool WriteSoundContainer(const std::vector<std::vector<uint8_t>>& wavFiles, bool bank, std::vector<uint8_t>& out, std::string& error);
}
