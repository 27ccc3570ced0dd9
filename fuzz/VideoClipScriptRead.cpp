// Feeds arbitrary bytes to the media kit's clip description reader. A
// damaged description must end in an error; one that reads must write back
// to a text that reads again to the same clip.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "Platform/MediaKit/ScriptedClip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mediakit::ClipScript clip;
    std::string error;
    if (!mediakit::ParseClipScript(data, size, clip, error))
    {
        if (error.empty())
            std::abort();
        return 0;
    }
    const std::string written = mediakit::WriteClipScript(clip);
    mediakit::ClipScript again;
    if (!mediakit::ParseClipScript(reinterpret_cast<const uint8_t*>(written.data()), written.size(), again, error))
        std::abort();
    if (mediakit::WriteClipScript(again) != written || again.video.size() != clip.video.size() || again.audio.size() != clip.audio.size())
        std::abort();
    return 0;
}
