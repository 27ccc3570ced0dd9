#pragma once

// The game's music, composed and played by the builder; no recording is
// kept. Each piece is a short loop of 12 or 16 bars on a few simple
// instruments (a marimba, a soft electric piano, a pluck, bells, a warm pad,
// a round bass and light drums), its melody grown from a motif that follows
// the chords (the phrases A A' B A''), so it sounds composed, not random.
// A note still ringing at the loop's end is carried over to its start, so
// the loop plays round without a seam. Pieces are mono 8-bit PCM at
// 16,000 Hz (the smallest form the audio kit reads), with a dither that
// keeps the quiet tails smooth; all eight come to about 4.5 MB.
//
// | id                          | key, tempo      | character                                  |
// |-----------------------------|-----------------|--------------------------------------------|
// | "music_menu"                | F major, 100    | electric piano over a pad, a shaker         |
// | "music_office_morning"      | C major, 120    | marimba, round bass, a light beat           |
// | "music_office_deadline"     | A minor, 128    | running pluck arpeggios, a busier beat      |
// | "music_office_breakroom"    | B-flat major, 96 | swung electric piano, walking bass         |
// | "music_office_evening"      | E-flat major, 80 | bells over a pad, hardly a beat            |
// | "music_office_growing"      | G major, 125    | marimba and pluck, a bouncy beat            |
// | "music_office_studio"       | D major, 110    | electric piano and bells, a steady beat     |
// | "music_office_headquarters" | A major, 108    | everything together, the fullest piece      |

#include <cstdint>
#include <string>
#include <vector>

namespace PlayerDataBuild::GeneratedMusic
{
    inline constexpr int kRate = 16000;

    // The loop's length in seconds; 0 for an id no piece is written for.
    double Length(const std::string& id);

    // The loop as floats in -1..1 (peak 0.9); empty for an unknown id.
    std::vector<float> Play(const std::string& id);

    // The loop as the kit's unsigned 8-bit samples; empty for an unknown id.
    std::vector<uint8_t> Play8Bit(const std::string& id);
}
