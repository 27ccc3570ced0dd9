/*
 * Draws the sound effects by arithmetic and packs them, with the composed music loops, into the
 * build as audio clips. Plan walks the item table, takes 16-bit samples from Synthesize or 8-bit
 * loops from GeneratedMusic, and wraps them in a container, which goes at the end of the build's
 * one resource buffer. Synthesize picks a recipe by id and layers voices into a single Mix, each
 * adding to the same samples; Finish must come last, as it scales the sum. The noise sequence
 * restarts with each Mix, so an effect does not depend on those drawn before it.
 */
#include "tools/PlayerDataBuilder/GeneratedSound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "Modules/Audio/Public/AudioClip.h"
#include "Platform/AudioKit/SoundData.h"
#include "Platform/GameAudio/AudioController.h"
#include "tools/PlayerDataBuilder/GeneratedMusic.h"
#include "tools/PlayerDataBuilder/PlayerDataBuild.h"

namespace PlayerDataBuild::GeneratedSound
{
    namespace
    {
        constexpr double kPi = 3.14159265358979323846;
        // Peak level of every effect: loud enough, with room for several at once.
        constexpr double kPeak = 0.7;
        // Fades at both ends, so no effect starts or stops with a click.
        constexpr double kEdgeSeconds = 0.003;

        // A mix of float samples at kRate.
        class Mix
        {
        public:
            // At least one sample is kept even for a length of zero, so Finish never returns an
            // empty vector and its `size() - 1` cannot wrap. A length of 0.1 s gives 2205 samples.
            explicit Mix(double seconds) : m_Samples(std::max<size_t>(1, (size_t)std::lround(seconds * kRate)), 0.0) {}

            size_t Size() const { return m_Samples.size(); }

            // A sine from `start` for `length` seconds at `amplitude`, falling
            // away with `decay` (1/seconds; 0 holds), its frequency gliding to
            // `endHz` and wobbling by `vibrato` Hz at 6 Hz.
            void Tone(double start, double length, double hz, double amplitude, double decay, double endHz = 0, double vibrato = 0)
            {
                if (endHz <= 0)
                    endHz = hz;
                double phase = 0;
                ForRange(start, length, [&](size_t i, double t) {
                    // The glide is linear over the voice's own length: from 420 to 880 Hz it
                    // passes 650 Hz halfway. The vibrato is added on top and swings the pitch by
                    // up to that many Hz either way.
                    const double f = hz + (endHz - hz) * (t / length) + vibrato * std::sin(2 * kPi * 6 * t);
                    // The phase is summed sample by sample because the frequency moves. Taking
                    // sin(2 * pi * f * t) from the current f would overshoot the glide: 420 to 880
                    // Hz would sound as 1340 Hz at its end.
                    phase += 2 * kPi * f / kRate;
                    m_Samples[i] += amplitude * std::exp(-decay * t) * Attack(t) * std::sin(phase);
                });
            }

            // A bell: a struck tone with its inharmonic partials.
            void Bell(double start, double length, double hz, double amplitude, double decay)
            {
                // The higher partials start quieter and die away faster, so the strike is bright
                // and the tail is left to the base note. At 659.25 Hz they lie near 1820 and 3560
                // Hz.
                Tone(start, length, hz, amplitude, decay);
                Tone(start, length, hz * 2.76, amplitude * 0.35, decay * 1.8);
                Tone(start, length, hz * 5.40, amplitude * 0.12, decay * 3.0);
            }

            // Noise through a one-pole low-pass (`smoothing` 0..1: higher is darker).
            void Noise(double start, double length, double amplitude, double decay, double smoothing)
            {
                double low = 0;
                ForRange(start, length, [&](size_t i, double t) {
                    // Each step moves `low` part of the way to a new random value: all of it at
                    // smoothing 0 (plain noise), a tenth at 0.9. Higher smoothing therefore also
                    // makes the noise quieter, so amplitudes at different smoothings do not
                    // compare directly.
                    low += (1 - smoothing) * (Random() - low);
                    m_Samples[i] += amplitude * std::exp(-decay * t) * Attack(t) * low;
                });
            }

            // A square-ish buzz (the phone's ring), gated on and off at `gateHz`.
            void Ring(double start, double length, double hz, double amplitude, double gateHz)
            {
                ForRange(start, length, [&](size_t i, double t) {
                    // The gate drops to a quarter instead of silence, so the ring flutters but
                    // does not break up. At 20 Hz each half lasts 25 ms.
                    const double gate = std::sin(2 * kPi * gateHz * t) > 0 ? 1.0 : 0.25;
                    const double s = std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * hz * 3 * t);
                    m_Samples[i] += amplitude * gate * Attack(t) * Release(t, length) * s;
                });
            }

            // A sawtooth whose pitch wanders between `lowHz` and `highHz` (a creak), darkened.
            void Creak(double start, double length, double lowHz, double highHz, double amplitude)
            {
                double phase = 0, low = 0;
                ForRange(start, length, [&](size_t i, double t) {
                    // The product of the sines stays within -1..1, so `wander` stays within 0..1
                    // and the pitch within its two bounds. It starts at 0.5: a creak between 140
                    // and 260 Hz begins at 200 Hz.
                    const double wander = 0.5 + 0.5 * std::sin(2 * kPi * 1.7 * t) * std::sin(2 * kPi * 0.6 * t + 1.0);
                    phase += (lowHz + (highHz - lowHz) * wander) / kRate;
                    // The phase is counted in whole cycles here, not radians; keeping only the
                    // fraction makes `2 * phase - 1` a sawtooth from -1 to 1.
                    phase -= std::floor(phase);
                    low += 0.25 * ((2 * phase - 1) - low);
                    m_Samples[i] += amplitude * Attack(t) * Release(t, length) * low;
                });
            }

            // Scaled to `level`, with the end fades, as 16-bit samples.
            std::vector<int16_t> Finish(double level = kPeak) const
            {
                double peak = 0;
                for (double s : m_Samples)
                    peak = std::max(peak, std::fabs(s));
                // A silent mix gets gain 0, which avoids dividing by zero and leaves it silent.
                const double gain = peak > 0 ? level / peak : 0;
                const double edge = kEdgeSeconds * kRate;
                std::vector<int16_t> out(m_Samples.size());
                for (size_t i = 0; i < m_Samples.size(); ++i)
                {
                    const double fromEnd = (double)(m_Samples.size() - 1 - i);
                    // The ramps take about 66 samples at each end, and the first and last samples
                    // are exactly 0. In a mix shorter than both ramps together they meet in the
                    // middle, below full level.
                    const double fade = std::min({1.0, (double)i / edge, fromEnd / edge});
                    // Scaling by 32767 lets both -1 and 1 fit in 16 bits; a peak at level 0.7
                    // comes out near 22937.
                    out[i] = (int16_t)std::lround(std::clamp(m_Samples[i] * gain * fade, -1.0, 1.0) * 32767.0);
                }
                return out;
            }

        private:
            template<class F>
            void ForRange(double start, double length, F&& f)
            {
                const size_t first = (size_t)std::max(0.0, std::floor(start * kRate));
                // A voice running past the mix is cut at its end. One that starts beyond it draws
                // nothing, even when its length came out negative: a bell at 0.5 s in a 0.4 s mix
                // has first = 11025 and last = 8820.
                const size_t last = std::min(m_Samples.size(), (size_t)std::lround((start + length) * kRate));
                // The time passed on counts from the voice's own start, not the mix's, so each
                // envelope begins at zero wherever the voice is placed.
                for (size_t i = first; i < last; ++i)
                    f(i, (double)(i - first) / kRate);
            }
            static double Attack(double t) { return std::min(1.0, t / 0.004); }
            // Falls to zero over the last 20 ms. Ring and Creak need it because they have no decay
            // and would stop at full level. The lower bound covers a last sample that rounding
            // puts just past `length`.
            static double Release(double t, double length) { return std::min(1.0, std::max(0.0, (length - t) / 0.02)); }
            // A fixed sequence, so two builds draw the same noise.
            double Random()
            {
                // These shifts never turn a nonzero state into zero, but a zero state would stay
                // zero for good, so the seed must not be 0.
                m_Seed ^= m_Seed << 13;
                m_Seed ^= m_Seed >> 7;
                m_Seed ^= m_Seed << 17;
                // The top 53 bits divided by 2^52 give 0 up to just under 2, shifted here to -1 up
                // to just under 1.
                return (double)(m_Seed >> 11) / (double)(1ull << 52) - 1.0;
            }

            std::vector<double> m_Samples;
            // The state runs on from one noise voice to the next within a mix, so adding or
            // reordering noise calls changes the noise of the later ones.
            uint64_t m_Seed = 0x9e3779b97f4a7c15ull;
        };

        // Returns 0 for an unknown kind; Synthesize turns that into an empty result, and Plan into
        // an error.
        double KindPitch(const std::string& kind)
        {
            static const std::map<std::string, double> kPitches = {{"design", 660}, {"tech", 520}, {"research", 780}, {"bug", 300}};
            const auto found = kPitches.find(kind);
            return found == kPitches.end() ? 0 : found->second;
        }

        // Key strikes at uneven, fixed intervals until `until` seconds.
        void Keys(Mix& mix, double until)
        {
            static const double kGaps[] = {0.09, 0.13, 0.07, 0.11, 0.08, 0.14, 0.10, 0.06};
            double t = 0.01;
            // The margin of 0.04 s leaves room for a whole strike of 0.035 s. With `until` at 0.5
            // the strikes fall at 0.01, 0.10, 0.23, 0.30 and 0.41 s; the next, at 0.49, is left
            // out.
            for (size_t k = 0; t + 0.04 < until; ++k)
            {
                mix.Noise(t, 0.035, 0.6, 90, 0.3);
                // Three pitches over eight gaps make the pattern repeat only after 24 strikes.
                mix.Tone(t, 0.03, 1800 + 150 * (double)(k % 3), 0.25, 120);
                t += kGaps[k % (sizeof(kGaps) / sizeof(kGaps[0]))];
            }
        }

        const double kArpeggio[] = {523.25, 659.25, 783.99, 1046.5};

        // Three decimals show a mismatch that is beyond the music tolerance of 0.01 s.
        std::string Seconds(double seconds)
        {
            char text[32];
            std::snprintf(text, sizeof(text), "%.3f", seconds);
            return text;
        }
    }

    // The amplitudes in a recipe only balance its voices against each other, since Finish scales
    // the sum to a fixed peak. A known id never gives an empty result, so callers can read empty
    // as unknown.
    std::vector<int16_t> Synthesize(const std::string& id, double seconds)
    {
        Mix mix(seconds);
        const double all = seconds;
        if (id == "click" || id == "click_soft")
        {
            const bool soft = id == "click_soft";
            mix.Tone(0, all, soft ? 1200 : 2000, soft ? 0.5 : 1.0, soft ? 70 : 90, soft ? 900 : 1500);
            mix.Noise(0, 0.02, soft ? 0.2 : 0.35, 200, 0.5);
            // The soft click is quieter than every other effect.
            return mix.Finish(soft ? kPeak * 0.6 : kPeak);
        }
        if (id == "panel_open")
            mix.Tone(0, all, 420, 1.0, 6, 880);
        else if (id == "panel_notice")
        {
            mix.Bell(0, all, 659.25, 1.0, 7);
            mix.Bell(0.14, all - 0.14, 987.77, 0.9, 6);
        }
        else if (id == "typing")
            Keys(mix, all);
        else if (id == "typing_bell")
        {
            Keys(mix, 0.5);
            mix.Bell(0.5, all - 0.5, 2093.0, 0.9, 7);
        }
        else if (id == "progress_tick" || id == "counter_tick")
        {
            const bool counter = id == "counter_tick";
            mix.Tone(0, all, counter ? 2500 : 1500, 1.0, counter ? 80 : 50);
            mix.Tone(0, all, counter ? 5000 : 3000, 0.2, 120);
        }
        else if (id == "research_unlocked" || id == "research_finished")
        {
            const bool finished = id == "research_finished";
            // The notes start 0.12 s apart, the last at 0.36 s, and overlap as they ring; the held
            // chord of the finished version enters at 0.55 s.
            for (int i = 0; i < 4; ++i)
                mix.Bell(0.12 * i, all - 0.12 * i, kArpeggio[i], 0.8, finished ? 2.2 : 3.0);
            if (finished)
                for (int i = 0; i < 4; ++i)
                    mix.Tone(0.55, all - 0.55, kArpeggio[i], 0.35, 2.0);
        }
        else if (id == "bug_fixed_land")
        {
            mix.Tone(0, 0.15, 520, 0.9, 10, 400);
            mix.Bell(0.15, all - 0.15, 780, 0.9, 9);
        }
        else if (id == "speech_bubble")
            mix.Tone(0, all, 900, 1.0, 14, 1100, 60);
        else if (id == "staff_step")
        {
            mix.Tone(0, all, 95, 1.0, 30, 70);
            mix.Noise(0, all, 0.5, 35, 0.85);
        }
        else if (id == "office_phone")
        {
            // Two close tones sound together and beat 40 times a second. Both start at the same
            // moment, so their gates open and close together; the second pair follows after 0.4 s
            // of silence.
            mix.Ring(0.05, 0.8, 440, 0.6, 20);
            mix.Ring(0.05, 0.8, 480, 0.6, 20);
            mix.Ring(1.25, 0.8, 440, 0.6, 20);
            mix.Ring(1.25, 0.8, 480, 0.6, 20);
        }
        else if (id == "office_door")
        {
            // The creak is held to the mix's length because its release counts back from the
            // length given; a longer one would be cut before it had faded.
            mix.Creak(0, std::min(all, 0.8), 140, 260, 0.7);
            mix.Tone(0.85, all - 0.85, 80, 1.0, 18, 55);
            mix.Noise(0.85, all - 0.85, 0.6, 25, 0.9);
        }
        else if (id.rfind("point_", 0) == 0)
        {
            const bool land = id.size() > 5 && id.compare(id.size() - 5, 5, "_land") == 0;
            // "point_design_land" has 17 characters, so 6 are taken from position 6: "design". For
            // "point_land" the count wraps round to the largest size, substr stops at the end of
            // the string, and the kind "land" is then rejected as unknown.
            const std::string kind = id.substr(6, id.size() - 6 - (land ? 5 : 0));
            const double pitch = KindPitch(kind);
            if (pitch <= 0)
                return {};
            if (land)
            {
                mix.Tone(0, all, pitch * 1.5, 0.9, 9, pitch * 1.45);
                mix.Tone(0, all, pitch * 3.0, 0.2, 16);
                mix.Tone(0, 0.08, 110, 0.5, 40, 80);
            }
            else
                // A bug's pop wobbles a little.
                mix.Tone(0, all, pitch, 1.0, 10, pitch * 1.8, kind == "bug" ? 25 : 0);
        }
        else
            return {};
        return mix.Finish();
    }

    // A build without the table succeeds and adds no sounds. On an error, the clips and containers
    // of the items before the bad one stay in the build.
    bool Plan(Build& build, std::string& error)
    {
        const auto text = build.content.gameDataTexts.find("SoundItems.json");
        if (text == build.content.gameDataTexts.end())
            return true;
        gameaudio::ItemTable table;
        std::string why;
        if (!gameaudio::ReadItemTable(text->second, table, why))
        {
            error = "SoundItems.json: " + why;
            return false;
        }
        for (const gameaudio::ItemDefinition& item : table.items)
        {
            const bool music = item.category == kMusicCategory;
            // Items of other categories are passed over without an error.
            if (item.category != "interface" && item.category != "office" && !music)
                continue;
            std::vector<uint8_t> container;
            int rate = kRate, bits = 16;
            size_t frames = 0;
            if (music)
            {
                const double length = GeneratedMusic::Length(item.id);
                if (length <= 0)
                {
                    error = "SoundItems.json: the builder writes no music \"" + item.id + "\"";
                    return false;
                }
                // The playlist moves on after the table's length: it must be the loop's.
                if (std::fabs(length - item.lengthSeconds) > kMusicLengthTolerance)
                {
                    error = "SoundItems.json: the music \"" + item.id + "\" is " + Seconds(item.lengthSeconds) +
                            " s long in the table but its loop lasts " + Seconds(length) + " s";
                    return false;
                }
                const std::vector<uint8_t> samples = GeneratedMusic::Play8Bit(item.id);
                rate = GeneratedMusic::kRate;
                bits = 8;
                frames = samples.size();
                container = audiokit::WritePcmContainer({{audiokit::kFormatPcm8, 1, rate, (uint32_t)frames, samples.data()}}, false);
            }
            else
            {
                const std::vector<int16_t> samples = Synthesize(item.id, item.lengthSeconds);
                if (samples.empty())
                {
                    error = "SoundItems.json: the builder draws no sound \"" + item.id + "\"";
                    return false;
                }
                frames = samples.size();
                container = audiokit::WritePcmContainer({{audiokit::kFormatPcm16, 1, kRate, (uint32_t)frames, samples.data()}}, false);
            }
            AudioClip* clip = build.Make<AudioClip>();
            clip->SetName(item.id.c_str());
            clip->m_LoadType = AudioClip::kDecompressOnLoad;
            clip->m_Channels = 1;
            clip->m_Frequency = rate;
            clip->m_BitsPerSample = bits;
            // The length comes from the samples actually made, not from the table, so it agrees
            // with the data after rounding and within the music tolerance.
            clip->m_Length = (float)frames / (float)rate;
            clip->m_PreloadAudioData = true;
            clip->m_Resource.m_Source = kResourceFile;
            // The offset must be read before the container is appended. Containers of 1000 and 500
            // bytes in an empty buffer get offsets 0 and 1000.
            clip->m_Resource.m_Offset = build.soundResource.size();
            clip->m_Resource.m_Size = container.size();
            build.soundResource.insert(build.soundResource.end(), container.begin(), container.end());
            // The null script makes WriteGlobalAssets store the clip with script index -1. The
            // order of this list also sets the clips' path IDs, in both the mapping and the
            // writing.
            build.globalAssets.push_back(Build::GlobalAsset{std::string(kResourcePrefix) + item.id, clip, nullptr});
        }
        return true;
    }
}
