#pragma once

// The game's sound effects, synthesised by the builder; no recording is
// kept. Each effect of the sound item table ("SoundItems.json", categories
// "interface" and "office") is drawn as 16-bit mono PCM at 22,050 Hz, as long
// as the table says, in the project's PCM container, and becomes an
// `AudioClip` global asset that Resources.Load finds under "Sounds/<id>".
// The containers lie one after another in "globalgamemanagers.assets.resource"
// (each clip's `m_Resource` names its region); clips decompress on load
// and preload, so a scene that names one has it ready when it wakes.
//
// | id                        | sound                                                  |
// |---------------------------|--------------------------------------------------------|
// | "click", "click_soft"     | a short tick over a breath of noise (soft: lower, quieter) |
// | "panel_open"              | a sweep up from 420 to 880 Hz                          |
// | "panel_notice"            | a two-note chime (E5, B5)                              |
// | "typing", "typing_bell"   | keys struck at uneven intervals (bell: a bell at the end) |
// | "progress_tick", "counter_tick" | a bright tick (counter: higher and shorter)      |
// | "research_unlocked"       | a rising arpeggio C5 E5 G5 C6 on a bell tone           |
// | "research_finished"       | the arpeggio, then the chord held and fading           |
// | "point_<kind>"            | a bubble's pop rising from the kind's pitch            |
// | "point_<kind>_land"       | a drop landing on the kind's pitch, with a soft thump  |
// | "bug_fixed_land"          | a falling then rising pair of notes                    |
// | "speech_bubble"           | a warbled blip                                         |
// | "staff_step"              | a low, muffled footstep                                |
// | "office_phone"            | two rings of a desk phone                              |
// | "office_door"             | a creak and the door's thud                            |
//
// Kinds and their pitches: design 660 Hz, tech 520 Hz, research 780 Hz,
// bug 300 Hz. The items of the "music" category are the composed loops of
// GeneratedMusic.h, stored the same way at its rate and 8 bits; the table's
// length of each must be its loop's (the playlist moves on after it).

#include <cstdint>
#include <string>
#include <vector>

namespace PlayerDataBuild
{
    class Build;

    namespace GeneratedSound
    {
        inline constexpr int kRate = 22050;
        inline constexpr const char* kResourceFile = "globalgamemanagers.assets.resource";
        inline constexpr const char* kResourcePrefix = "Sounds/";
        inline constexpr const char* kMusicCategory = "music";
        // How far a music item's length in the table may be from its loop's.
        inline constexpr double kMusicLengthTolerance = 0.01;

        // The samples of one effect, `seconds` long; empty for an id the
        // table above does not draw.
        std::vector<int16_t> Synthesize(const std::string& id, double seconds);

        // The clips of the item table's effects and music as global assets, their
        // containers in `build.soundResource`; false with the reason when the
        // table does not read.
        bool Plan(Build& build, std::string& error);
    }
}
