#pragma once

// The record of a clip whose samples come from a run-time source: a web
// download, a movie that queues decoded PCM bytes, or script callbacks.

#include <cstdint>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"

class IWWWStream;

struct AudioClipStreamData
{
    int audioType = 0;
    int sampleFormat = 0;
    // Movie bytes waiting for the kit; guarded by the one global queue lock.
    std::vector<uint8_t> pcmQueue;
    int scriptSamples = 0;
    int sampleCount = 0;
    bool stream = true;
    IWWWStream* webStream = nullptr;
    bool streaming = false;
    void* movie = nullptr;
    int state = 3;
    // The managed side: whether a domain is bound, and the clip's reader
    // and position methods in it.
    bool hasDomain = false;
    ScriptingMethodPtr pcmReaderMethod = nullptr;
    ScriptingMethodPtr pcmPositionMethod = nullptr;
    bool realtime = false;
    bool compressed = false;
    // The name the kit opens the web stream by (its entry in the stream
    // table); empty without a web stream.
    core::string webStreamName;
};

namespace audio_stream_testing
{
// How long an open waits for the download's size (5 s outside tests).
void SetWebStreamSizeTimeout(double seconds);
}
