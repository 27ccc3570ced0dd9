#pragma once

// The kit's back ends and the synthetic clips of the scripted one.
//
// A clip is described by a small text, one statement a line ('#' starts a
// comment), which the scripted back end reads from a registered URL, from a
// file URL or through the asset's resource loader (custom schemes):
//
//     vzclip 1
//     duration 2.0
//     video 64 64 30 BGRA 0 255 0 0 255   (width height fps subtype depth B G R A)
//     datarate 300000
//     audio 2 48000 en 440               (channels rate language frequency)
//     unplayable
//     tracks-failures 4
//     item-fails "reason"
//     stall 0.5
//     route-change 0.75
//     fail-to-end 1.5 "reason"
//     frameless
//     late-current-item
//
// Unknown statements, values out of range and texts without the first line
// are errors; nothing of a damaged description is used.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace mediakit
{
    // A clip's audio rate when its description or track gives none.
    constexpr uint32_t kDefaultAudioRateHz = 48000;

    enum class Backend { kNone, kScripted };
    // The back end assets are created on; "none" by default (the player's).
    void SetBackend(Backend backend);
    Backend GetBackend();
    // "none" or "scripted"; false for another name.
    bool SetBackendByName(const char* name);
    extern const char* const kNoDecoderError; // "no video decoder on this platform"

    struct ClipVideoTrack
    {
        uint32_t width = 64, height = 64;
        double frameRate = 30.0;
        uint32_t subtype = 0x42475241; // 'BGRA'
        int32_t depth = 0;
        uint8_t colour[4] = {0, 0, 0, 255}; // B G R A
        double dataRate = 0;
    };
    struct ClipAudioTrack
    {
        uint16_t channels = 2;
        uint32_t sampleRate = kDefaultAudioRateHz;
        std::string language;
        float frequency = 440.0f;
    };
    struct ClipScript
    {
        double duration = 1.0;
        std::vector<ClipVideoTrack> video;
        std::vector<ClipAudioTrack> audio;
        bool playable = true;
        int tracksFailures = 0;
        bool itemFails = false;
        std::string itemError;
        std::vector<double> stalls;
        std::vector<double> routeChanges;
        double failToEndAt = -1.0;
        std::string failToEndError;
        bool frameless = false;
        bool lateCurrentItem = false;
    };

    // False with a message naming the line for a damaged description.
    bool ParseClipScript(const uint8_t* bytes, size_t size, ClipScript& out, std::string& error);
    std::string WriteClipScript(const ClipScript& clip);

    namespace scripted
    {
        // The clip an asset of exactly this URL plays; replaces an earlier one.
        void RegisterClip(const std::string& url, const ClipScript& clip);
        void ClearClips();
        // Moves every live player on by `seconds` of wall time (frames,
        // audio, end, stalls, route changes), posting the kit's events.
        void Advance(double seconds);
        // Posts a route change from the kit queue with the reason.
        void PostRouteChange(int reason);
        // How many "tracks" loads each URL has failed so far.
        int TracksFailuresSeen(const std::string& url);
    }
}
