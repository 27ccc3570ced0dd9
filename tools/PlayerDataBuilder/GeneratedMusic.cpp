/*
 * Synthesises short looping pieces of music from a table of settings, with no recorded sound. Play
 * finds a piece by its id, then the lead, the harmony and the beat each add their notes to one
 * shared Loop of samples, which is at last saturated and brought to a common peak. One random
 * sequence, seeded by the piece, runs through all three parts, so their order and the number of
 * draws each makes are part of the music. Length gives the duration from the same frame count, and
 * Play8Bit turns the finished samples into unsigned bytes.
 */
#include "tools/PlayerDataBuilder/GeneratedMusic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace PlayerDataBuild::GeneratedMusic
{
    namespace
    {
        constexpr double kPi = 3.14159265358979323846;
        // Struck leaves out any partial at or above this frequency. Near half the sample rate a
        // partial would fold back as a false, lower tone.
        constexpr double kNyquistGuard = kRate * 0.45;
        // The loudest sample of any piece that isn't silent ends at this level, so the pieces
        // share one peak and stay short of full scale.
        constexpr double kPeak = 0.9;

        enum class Lead { Marimba, Piano, Pluck, Bell };
        enum class Comp { None, Pad, PianoStabs, PadAndStabs };
        enum class Bass { None, Roots, Walking, Bouncy };
        enum class Beat { None, Shaker, Light, Bouncy, Busy };

        // One row of the table below. The tune isn't written here: it is drawn from the seed and
        // fitted to the chords, so a new seed gives another tune over the same harmony.
        struct Piece
        {
            const char* id;
            double bpm;
            int bars; // 12 or 16
            int tonic; // MIDI note of the key's tonic, octave 4
            bool minor;
            // The lead, chords, bass, bells and arpeggio all read this list, which keeps them in
            // harmony. Degrees count from 0, so 4 is the chord on the fifth note of the scale. A
            // 12-bar piece doesn't reach the last four entries.
            std::array<int, 16> chords; // scale degree of each bar's chord (0 the tonic)
            Lead lead;
            Comp comp;
            Bass bass;
            Beat beat;
            bool arpeggio; // running sixteenths of the chord on a pluck
            bool bells; // a bell on the downbeat of every other bar
            double swing; // 0 straight; the off-beat eighths late by this share of an eighth
            uint32_t seed;
        };

        // clang-format off
        const Piece kPieces[] = {
            {"music_menu",                100, 16, 65, false, {0,5,3,4, 0,5,1,4, 3,4,2,5, 1,4,0,0}, Lead::Piano,   Comp::Pad,         Bass::Roots,   Beat::Shaker, false, true,  0.0,  11},
            {"music_office_morning",      120, 16, 60, false, {0,3,4,0, 0,3,1,4, 5,3,0,4, 0,3,4,0}, Lead::Marimba, Comp::PianoStabs,  Bass::Bouncy,  Beat::Light,  false, false, 0.0,  23},
            {"music_office_deadline",     128, 16, 69, true,  {0,5,2,6, 0,5,2,6, 3,0,5,6, 3,5,6,0}, Lead::Pluck,   Comp::Pad,         Bass::Bouncy,  Beat::Busy,   true,  false, 0.0,  37},
            {"music_office_breakroom",     96, 16, 70, false, {0,5,1,4, 0,5,1,4, 2,5,1,4, 3,4,0,0}, Lead::Piano,   Comp::PianoStabs,  Bass::Walking, Beat::Light,  false, false, 0.3,  41},
            {"music_office_evening",       80, 12, 63, false, {0,3,0,4, 5,3,1,4, 0,3,4,0, 0,0,0,0}, Lead::Bell,    Comp::Pad,         Bass::Roots,   Beat::Shaker, false, false, 0.0,  53},
            {"music_office_growing",      125, 16, 67, false, {0,4,5,3, 0,4,3,4, 5,3,0,4, 5,3,4,0}, Lead::Marimba, Comp::None,        Bass::Bouncy,  Beat::Bouncy, true,  false, 0.0,  67},
            {"music_office_studio",       110, 16, 62, false, {0,2,3,4, 0,2,3,4, 5,4,3,4, 1,4,0,0}, Lead::Piano,   Comp::Pad,         Bass::Roots,   Beat::Light,  false, true,  0.0,  71},
            {"music_office_headquarters", 108, 16, 69, false, {0,4,5,3, 0,4,5,3, 3,4,2,5, 1,3,4,0}, Lead::Marimba, Comp::PadAndStabs, Bass::Bouncy,  Beat::Bouncy, true,  true,  0.0,  83},
        };
        // clang-format on

        const Piece* Find(const std::string& id)
        {
            for (const Piece& p : kPieces)
                if (id == p.id)
                    return &p;
            // Callers must expect null for an unknown id: Length answers 0 and Play an empty
            // vector.
            return nullptr;
        }

        // A beat is two eighths, so an eighth lasts 60 / bpm / 2 seconds: 0.3 s at 100 bpm.
        double EighthSeconds(const Piece& p) { return 30.0 / p.bpm; }
        // Eight eighths to a bar: 16 bars at 100 bpm are 16 * 8 * 0.3 = 38.4 s. The rounding to
        // whole frames happens here alone, so Length and the loop Play fills agree exactly.
        size_t Frames(const Piece& p) { return (size_t)std::lround(p.bars * 8 * EighthSeconds(p) * kRate); }

        // Equal temperament around note 69 at 440 Hz; 12 notes up doubles the frequency, and note
        // 60 comes to about 261.6 Hz.
        double Hz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

        // A fixed sequence per piece, so two builds write the same music.
        class Random
        {
        public:
            // A state of zero would stay zero through every shift below. The added constant gives
            // even seed 0 a state to start from.
            explicit Random(uint64_t seed) : m_State(seed * 0x9e3779b97f4a7c15ull + 0x632be59bd9b4e019ull) {}
            uint64_t Next()
            {
                m_State ^= m_State << 13;
                m_State ^= m_State >> 7;
                m_State ^= m_State << 17;
                return m_State;
            }
            // The top 53 bits, as many as a double holds exactly, give a value from 0 up to but
            // not including 1.
            double Unit() { return (double)(Next() >> 11) / (double)(1ull << 53); }
            // Gives 0 to n - 1; n must be above zero.
            int Below(int n) { return (int)(Next() % (uint64_t)n); }

        private:
            uint64_t m_State;
        };

        // The loop's samples; what rings past the end comes round to the start.
        class Loop
        {
        public:
            explicit Loop(size_t frames) : m_Samples(frames, 0.0) {}

            // `voice(t)` for `length` seconds from `start`, scaled by `gain`.
            template<class V>
            void Add(double start, double length, double gain, V&& voice)
            {
                // Start and length are in seconds. A voice longer than the loop goes round more
                // than once and adds onto itself.
                const long n = (long)m_Samples.size();
                const long count = std::lround(length * kRate);
                // The second modulo brings a negative start into range too: with n = 100, frame -5
                // becomes 95.
                size_t i = (size_t)(((std::lround(start * kRate) % n) + n) % n);
                for (long k = 0; k < count; ++k)
                {
                    // The voice is called once per sample, in order from t = 0. The instruments
                    // rely on this, since they keep phases and filters that move on by one sample
                    // at each call.
                    m_Samples[i] += gain * voice((double)k / kRate);
                    if (++i == (size_t)n)
                        i = 0;
                }
            }
            std::vector<double>& Samples() { return m_Samples; }

        private:
            std::vector<double> m_Samples;
        };

        // A straight rise from 0 to 1. Starting at zero avoids a click at the strike.
        double Attack(double t, double seconds) { return t < seconds ? t / seconds : 1.0; }
        // Full until `held`, then down to nothing over `release` seconds.
        double Release(double t, double held, double release) { return t < held ? 1.0 : std::max(0.0, 1.0 - (t - held) / release); }

        // One sine of a struck sound: its frequency as a multiple of the note's, its starting
        // level, and how fast it fades per second. A decay of 4.5 leaves e^-4.5, about 1 %, after
        // one second.
        struct Partial
        {
            double ratio, level, decay;
        };

        // A sine falling away, stepped a sample at a time by rotation and a
        // factor (as cheap as the builder needs: no sine or exponential per sample).
        class Decaying
        {
        public:
            // The angle and the fade of a single sample are worked out once here. A decay of 0
            // gives a factor of 1, a steady sine, which Piano uses for its modulator.
            Decaying(double hz, double level, double decay)
                : m_Cos(std::cos(2 * kPi * hz / kRate)), m_Sin(std::sin(2 * kPi * hz / kRate)), m_Factor(std::exp(-decay / kRate)), m_Level(level)
            {
            }
            // The value at this sample, then on to the next.
            double Next()
            {
                const double value = m_Level * m_Im;
                // The point (m_Re, m_Im) turns by one sample's angle. The new m_Re waits in a
                // local because the next line still needs the old one. Starting from (1, 0), the
                // first value is 0, as for a sine at phase zero.
                const double re = m_Re * m_Cos - m_Im * m_Sin;
                m_Im = m_Re * m_Sin + m_Im * m_Cos;
                m_Re = re;
                m_Level *= m_Factor;
                return value;
            }

        private:
            double m_Cos, m_Sin, m_Factor, m_Level;
            double m_Re = 1, m_Im = 0;
        };

        // Struck partials: the tone of the marimba, the pluck and the bells.
        void Struck(Loop& loop, double start, double held, double hz, double gain, const Partial* partials, size_t count, double ring)
        {
            // The tone holds at full envelope for `held`, then the release takes it to zero over
            // `ring`, while each partial also fades at its own rate.
            const double length = held + ring;
            std::vector<Decaying> sines;
            for (size_t p = 0; p < count; ++p)
                if (hz * partials[p].ratio < kNyquistGuard)
                    sines.emplace_back(hz * partials[p].ratio, partials[p].level, partials[p].decay);
            loop.Add(start, length, gain, [&](double t) {
                double s = 0;
                for (Decaying& sine : sines)
                    s += sine.Next();
                return s * Attack(t, 0.002) * Release(t, held, ring);
            });
        }

        void Marimba(Loop& loop, double start, double held, double hz, double gain)
        {
            // The upper partials are off the whole multiples, which gives the knock of a struck
            // bar, and they die away much sooner than the fundamental.
            static const Partial kPartials[] = {{1.0, 1.0, 4.5}, {3.98, 0.22, 17.0}, {9.9, 0.05, 40.0}};
            // However long the written note, the bar sounds for at most 0.9 + 0.35 = 1.25 s.
            Struck(loop, start, std::min(held, 0.9), hz, gain, kPartials, 3, 0.35);
        }

        void Pluck(Loop& loop, double start, double held, double hz, double gain)
        {
            // Whole multiples, as on a string; the higher they are, the weaker they start and the
            // faster they fade.
            static const Partial kPartials[] = {{1, 1.0, 6}, {2, 0.45, 10}, {3, 0.25, 14}, {4, 0.14, 18}, {5, 0.08, 22}};
            Struck(loop, start, std::min(held, 0.6), hz, gain, kPartials, 5, 0.15);
        }

        void Bell(Loop& loop, double start, double hz, double gain)
        {
            static const Partial kPartials[] = {{1.0, 1.0, 1.6}, {2.76, 0.38, 3.2}, {5.40, 0.12, 6.0}, {2.0, 0.2, 2.4}};
            // A bell takes no note length: each rings for 2.6 + 0.4 = 3 s over whatever follows.
            Struck(loop, start, 2.6, hz, gain, kPartials, 4, 0.4);
        }

        // A soft electric piano: a sine with a sine modulating its phase, the
        // modulation bright at the strike and mellowing as it sounds.
        void Piano(Loop& loop, double start, double held, double hz, double gain)
        {
            const double release = 0.18;
            // The modulator runs at the note's own frequency, so the overtones it adds fall on
            // whole multiples and stay in tune.
            Decaying modulator(hz, 1.0, 0.0);
            // The fades are applied as one multiplication a sample, which saves two exponentials
            // per sample; only the constant 0.25 of the depth doesn't fade.
            const double step = 2 * kPi * hz / kRate, indexFactor = std::exp(-5.0 / kRate), bodyFactor = std::exp(-1.1 / kRate);
            double phase = 0, index = 1.3, body = 1.0;
            loop.Add(start, held + release, gain, [&](double t) {
                // The modulation's depth, 1.3 e^-5t + 0.25: bright at the strike.
                const double s = std::sin(phase + (index + 0.25) * modulator.Next());
                const double value = s * body * Attack(t, 0.003) * Release(t, held, release);
                phase += step;
                index *= indexFactor;
                body *= bodyFactor;
                return value;
            });
        }

        // A warm pad: two slightly detuned saws (band-limited at their steps)
        // through a gentle low-pass, fading in and out slowly.
        void Pad(Loop& loop, double start, double held, double hz, double gain)
        {
            const double release = 0.6;
            // The second saw starts at another phase, so the two don't jump together at the
            // strike. All of this state belongs to one note.
            double phaseA = 0, phaseB = 0.37, low = 0, low2 = 0;
            // The share of the way a one-pole low-pass moves to its input in a sample, for a
            // cutoff of 1100 Hz. It is used twice in a row below for a steeper slope.
            const double coefficient = 1.0 - std::exp(-2 * kPi * 1100.0 / kRate);
            auto saw = [](double& phase, double step) {
                phase += step;
                // One subtraction is enough because a step is far below a whole cycle.
                if (phase >= 1)
                    phase -= 1;
                double s = 2 * phase - 1;
                // The step's corners smoothed (a polynomial band-limit).
                if (phase < step)
                {
                    const double x = phase / step;
                    // The plain saw falls from 1 to -1 at the wrap. Just after it x is 0 and s
                    // becomes -1 + 1 = 0; just before it the other branch gives 1 - 1 = 0, so the
                    // two sides meet without a jump.
                    s -= x + x - x * x - 1;
                }
                else if (phase > 1 - step)
                {
                    const double x = (phase - 1) / step;
                    s -= x * x + x + x + 1;
                }
                return s;
            };
            loop.Add(start, held + release, gain, [&](double t) {
                const double wobble = 1 + 0.002 * std::sin(2 * kPi * 0.5 * t);
                // The detuning makes the saws drift against each other: a 220 Hz note sounds at
                // about 220.33 and 219.67 Hz, a slow beat, which the wobble of 0.2 % on one of
                // them keeps from being regular.
                const double s = 0.5 * (saw(phaseA, hz * 1.0015 * wobble / kRate) + saw(phaseB, hz * 0.9985 / kRate));
                low += coefficient * (s - low);
                low2 += coefficient * (low - low2);
                return low2 * Attack(t, 0.35) * Release(t, held, release);
            });
        }

        void BassNote(Loop& loop, double start, double held, double hz, double gain)
        {
            const double release = 0.06;
            // The two overtones help the low note to be heard on small speakers.
            Decaying first(hz, 1.0, 2.0), second(2 * hz, 0.28, 2.0), third(3 * hz, 0.08, 2.0);
            loop.Add(start, held + release, gain, [&](double t) {
                return (first.Next() + second.Next() + third.Next()) * Attack(t, 0.006) * Release(t, held, release);
            });
        }

        // The drums, their noise from the piece's sequence.
        class Drums
        {
        public:
            // Only references are kept, so the loop and the sequence must outlive the drums. Each
            // noise sample takes one draw; a changed length of clap, hat or shaker therefore
            // changes the noise of every later hit.
            Drums(Loop& loop, Random& random) : m_Loop(loop), m_Random(random) {}

            void Kick(double start, double gain)
            {
                double phase = 0;
                m_Loop.Add(start, 0.32, gain, [&](double t) {
                    // The pitch drops from 120 Hz towards 45 Hz, about 49 Hz after 0.1 s. The
                    // phase is summed step by step because multiplying a changing frequency by t
                    // would give the wrong pitch.
                    phase += 2 * kPi * (45.0 + 75.0 * std::exp(-30.0 * t)) / kRate;
                    return std::sin(phase) * std::exp(-13.0 * t) * Attack(t, 0.002);
                });
            }
            void Clap(double start, double gain)
            {
                double low = 0, lower = 0;
                m_Loop.Add(start, 0.22, gain, [&](double t) {
                    const double n = Noise();
                    low += 0.55 * (n - low);
                    lower += 0.08 * (n - lower);
                    // The difference of a fast and a slow low-pass leaves the middle band of the
                    // noise; a short 185 Hz tone gives the clap some body.
                    return ((low - lower) * std::exp(-20.0 * t) + 0.4 * std::sin(2 * kPi * 185.0 * t) * std::exp(-35.0 * t)) *
                           Attack(t, 0.002);
                });
            }
            void Hat(double start, double gain)
            {
                double low = 0;
                m_Loop.Add(start, 0.07, gain, [&](double t) {
                    const double n = Noise();
                    low += 0.45 * (n - low);
                    // Noise less its low-passed self leaves the high part, here for a very short
                    // tick. The shaker does the same with a slower attack and a longer fade.
                    return (n - low) * std::exp(-65.0 * t) * Attack(t, 0.001);
                });
            }
            void Shaker(double start, double gain)
            {
                double low = 0;
                m_Loop.Add(start, 0.12, gain, [&](double t) {
                    const double n = Noise();
                    low += 0.35 * (n - low);
                    return (n - low) * std::exp(-32.0 * t) * Attack(t, 0.015);
                });
            }

        private:
            double Noise() { return m_Random.Unit() * 2 - 1; }
            Loop& m_Loop;
            Random& m_Random;
        };

        // The scale's degree `degree` (0 the tonic; 7 an octave up) as a MIDI note.
        int Note(const Piece& p, int tonic, int degree)
        {
            static const int kMajor[] = {0, 2, 4, 5, 7, 9, 11};
            static const int kMinor[] = {0, 2, 3, 5, 7, 8, 10};
            // Division in C++ rounds towards zero, so negative degrees are shifted first to round
            // down. Degree -2 gives octave -1 and index 5: in major, 9 - 12 = 3 semitones below
            // the tonic.
            const int octave = (degree >= 0 ? degree : degree - 6) / 7;
            const int index = degree - 7 * octave;
            return tonic + 12 * octave + (p.minor ? kMinor : kMajor)[index];
        }

        // A note moved by octaves into low..high.
        int Fold(int midi, int low, int high)
        {
            // The range must span at least 12 notes, or the second loop can drop a note below
            // `low`. Note 60 folded into 33..44 goes to 48, then 36; a note already inside stays
            // put.
            while (midi < low)
                midi += 12;
            while (midi > high)
                midi -= 12;
            return midi;
        }

        // One note of a motif: where it starts and how long it holds (in
        // eighths), which tone of the bar's chord it takes (0 root, 1 third,
        // 2 fifth, 3 octave) and whether it steps off that tone by a degree.
        struct MotifNote
        {
            int step, length, tone, passing;
        };
        using MotifBar = std::vector<MotifNote>;

        // Rhythms of a bar in eighths: 'x' a note, '-' it holds, '.' a rest.
        const char* const kRhythms[] = {"x-x-x-x-", "x--xx-x-", "x-xxx-..", "x--x--x-", "xx-x-xx-",
                                        "x---x-x-", "x-x-x---", "x.xx.x-.", "x--x-xx-", "x-x--xx-"};

        // Reads a string of exactly eight characters. "x--xx-x-" gives notes at steps 0, 3, 4 and
        // 6 with lengths 3, 1, 2 and 2. The tones are drawn here, so the same rhythm drawn twice
        // can carry different tunes.
        MotifBar Rhythm(const char* rhythm, Random& random)
        {
            MotifBar bar;
            for (int s = 0; s < 8; ++s)
            {
                if (rhythm[s] != 'x')
                    continue;
                int length = 1;
                while (s + length < 8 && rhythm[s + length] == '-')
                    ++length;
                MotifNote n{s, length, random.Below(4), 0};
                // Off the beat, a note may pass by a step to or from its tone.
                if (s % 2 == 1 && random.Unit() < 0.5)
                    n.passing = random.Unit() < 0.5 ? -1 : 1;
                bar.push_back(n);
            }
            return bar;
        }

        std::vector<MotifBar> Motif(Random& random, int bars)
        {
            std::vector<MotifBar> motif;
            for (int b = 0; b < bars; ++b)
                motif.push_back(Rhythm(kRhythms[random.Below((int)(sizeof(kRhythms) / sizeof(kRhythms[0])))], random));
            return motif;
        }

        // The melody's bars: A, A with a half close, B, A with the full close
        // (twelve bars: A, B, A with the close).
        std::vector<MotifBar> Melody(const Piece& p, Random& random)
        {
            // Both motifs are drawn once and reused, which is what makes the phrases recognisable;
            // the actual pitches still differ, since PlayLead fits them to each bar's chord.
            const std::vector<MotifBar> a = Motif(random, 4);
            const std::vector<MotifBar> b = Motif(random, 4);
            MotifBar halfClose = Rhythm("x-x-x---", random);
            // The half close rests on the third of its chord, which sounds less final than the
            // root.
            halfClose.back().tone = 1;
            // A short fifth, then the root held for the remaining six eighths.
            const MotifBar fullClose = {{0, 2, 2, 0}, {2, 6, 0, 0}};
            std::vector<MotifBar> bars;
            auto phrase = [&](const std::vector<MotifBar>& m, const MotifBar* close) {
                // A close replaces the fourth bar of its phrase.
                for (int i = 0; i < 4; ++i)
                    bars.push_back(i == 3 && close ? *close : m[(size_t)i]);
            };
            if (p.bars == 16)
            {
                phrase(a, nullptr);
                phrase(a, &halfClose);
                phrase(b, nullptr);
                phrase(a, &fullClose);
            }
            else
            {
                // Any bar count but 16 comes here and gets twelve bars. PlayLead indexes the
                // result by bar, so a piece must have 12 or 16.
                phrase(a, nullptr);
                phrase(b, &halfClose);
                phrase(a, &fullClose);
            }
            return bars;
        }

        // The lead's range in degrees from its tonic.
        constexpr int kLeadLowest = -2, kLeadMiddle = 3, kLeadHighest = 9;

        void PlayLead(const Piece& p, Loop& loop, Random& random, double eighth)
        {
            const std::vector<MotifBar> melody = Melody(p, random);
            // The range holds each pitch class once, so every key's tonic lands in the same
            // register: 60 becomes 72, while 69 stays.
            const int leadTonic = Fold(p.tonic, 65, 76);
            static const int kToneDegrees[] = {0, 2, 4};
            int previous = 2; // degrees from the lead's tonic
            for (int bar = 0; bar < p.bars; ++bar)
            {
                const int root = p.chords[(size_t)bar];
                for (const MotifNote& n : melody[(size_t)bar])
                {
                    // The chord tone near the last note, drawn gently towards
                    // the middle of the lead's range; tone 3 leaps instead.
                    const int tone = root + kToneDegrees[n.tone % 3];
                    int degree = previous;
                    double best = 1e9;
                    // The twelve degrees from -2 to 9 contain every tone of the scale, so a match
                    // is always found. With equal costs the lower degree wins.
                    for (int d = kLeadLowest; d <= kLeadHighest; ++d)
                    {
                        if (((d - tone) % 7 + 7) % 7 != 0)
                            continue;
                        const int distance = std::abs(d - previous);
                        // A tune that keeps moving: the same note again costs more.
                        const double cost = (n.tone == 3 ? std::abs(distance - 4) : distance) + 0.35 * std::abs(d - kLeadMiddle) +
                                            (distance == 0 ? 1.2 : 0.0);
                        if (cost < best)
                        {
                            best = cost;
                            degree = d;
                        }
                    }
                    degree = std::clamp(degree + n.passing, kLeadLowest, kLeadHighest);
                    // The note as played, passing step included, is where the next search starts,
                    // so the line stays smooth.
                    previous = degree;
                    // At 96 bpm an eighth is 0.3125 s; a swing of 0.3 makes the odd steps about
                    // 0.094 s late. PlayBeat uses the same delay, which keeps the tune and the
                    // drums together.
                    const double swingDelay = (n.step % 2 == 1) ? p.swing * eighth : 0;
                    const double start = (bar * 8 + n.step) * eighth + swingDelay;
                    const double held = n.length * eighth * 0.92;
                    const double hz = Hz(Note(p, leadTonic, degree));
                    // The random part varies the strength a little from note to note; the first
                    // and third beats are accented.
                    const double gain = 0.3 * (0.85 + 0.15 * random.Unit()) * (n.step % 4 == 0 ? 1.0 : 0.85);
                    switch (p.lead)
                    {
                        case Lead::Marimba: Marimba(loop, start, held, hz, gain); break;
                        case Lead::Piano: Piano(loop, start, held, hz, gain * 0.9); break;
                        case Lead::Pluck: Pluck(loop, start, held, hz, gain); break;
                        case Lead::Bell: Bell(loop, start, hz, gain * 0.8); break;
                    }
                }
            }
        }

        void PlayHarmony(const Piece& p, Loop& loop, Random& random, double eighth)
        {
            const int compTonic = Fold(p.tonic, 55, 66);
            const int bassTonic = Fold(p.tonic, 33, 44);
            const double barSeconds = 8 * eighth;
            for (int bar = 0; bar < p.bars; ++bar)
            {
                const int root = p.chords[(size_t)bar];
                const double t = bar * barSeconds;
                // Every other degree from the root makes a triad within the key, major or minor as
                // the scale has it.
                const int tones[] = {root, root + 2, root + 4};
                if (p.comp == Comp::Pad || p.comp == Comp::PadAndStabs)
                    for (int d : tones)
                        Pad(loop, t, barSeconds * 0.97, Hz(Fold(Note(p, compTonic, d), 53, 69)), 0.07);
                if (p.comp == Comp::PianoStabs || p.comp == Comp::PadAndStabs)
                {
                    // Chords on the off-beats of two and four; the swung
                    // piece's chords carry their seventh.
                    for (int step : {2, 6})
                    {
                        const double at = t + step * eighth + (step % 2 ? p.swing * eighth : 0);
                        for (int d : tones)
                            Piano(loop, at, eighth * 1.2, Hz(Fold(Note(p, compTonic, d), 55, 72)), 0.045);
                        // Six degrees above the root is the chord's seventh.
                        if (p.swing > 0)
                            Piano(loop, at, eighth * 1.2, Hz(Fold(Note(p, compTonic, root + 6), 55, 72)), 0.038);
                    }
                }
                const int bassRoot = Fold(Note(p, bassTonic, root), 33, 47);
                const int bassFifth = Fold(Note(p, bassTonic, root + 4), 33, 50);
                switch (p.bass)
                {
                    case Bass::None: break;
                    case Bass::Roots:
                        BassNote(loop, t, barSeconds * 0.45, Hz(bassRoot), 0.17);
                        BassNote(loop, t + 4 * eighth, barSeconds * 0.45, Hz(bassFifth), 0.14);
                        break;
                    case Bass::Bouncy:
                        // Root, root, root and fifth, with the first note the loudest.
                        for (int step : {0, 3, 4, 6})
                            BassNote(loop, t + step * eighth, eighth * 0.8, Hz(step == 6 ? bassFifth : bassRoot), step == 0 ? 0.18 : 0.14);
                        break;
                    case Bass::Walking:
                    {
                        // Root, third, fifth, then a step towards the next bar's root.
                        const int next = p.chords[(size_t)((bar + 1) % p.bars)];
                        // From chord 0 to chord 5 the bass walks 0, 2, 4 and then 4 or 6, one
                        // degree beside the coming root.
                        const int walk[] = {root, root + 2, root + 4, next + (random.Unit() < 0.5 ? 1 : -1)};
                        for (int beat = 0; beat < 4; ++beat)
                            BassNote(loop, t + beat * 2 * eighth , eighth * 1.7, Hz(Fold(Note(p, bassTonic, walk[beat]), 33, 50)),
                                     beat == 0 ? 0.17 : 0.15);
                        break;
                    }
                }
                if (p.bells && bar % 2 == 0)
                    Bell(loop, t, Hz(Fold(Note(p, Fold(p.tonic, 65, 76), root + 4), 76, 88)), 0.07);
                if (p.arpeggio)
                {
                    // Root, third, fifth, octave and back down, as degrees above the root; the
                    // eight notes are played twice a bar.
                    static const int kUp[] = {0, 2, 4, 7, 4, 2, 0, 2};
                    for (int s = 0; s < 16; ++s)
                        Pluck(loop, t + s * eighth / 2, eighth * 0.45, Hz(Fold(Note(p, compTonic, root + kUp[s % 8]), 57, 79)),
                              s % 4 == 0 ? 0.11 : 0.08);
                }
            }
        }

        void PlayBeat(const Piece& p, Loop& loop, Random& random, double eighth)
        {
            Drums drums(loop, random);
            for (int bar = 0; bar < p.bars; ++bar)
            {
                const double t = bar * 8 * eighth;
                // Every fourth bar ends a phrase of the melody; the two fuller beats mark it with
                // an extra clap on the last eighth.
                const bool phraseEnd = bar % 4 == 3;
                for (int s = 0; s < 8; ++s)
                {
                    const double at = t + s * eighth + (s % 2 ? p.swing * eighth : 0);
                    switch (p.beat)
                    {
                        case Beat::None: break;
                        case Beat::Shaker: drums.Shaker(at, s % 2 ? 0.09 : 0.05); break;
                        case Beat::Light:
                            if (s == 0 || s == 4)
                                drums.Kick(at, 0.28);
                            if (s == 2 || s == 6)
                                drums.Clap(at, 0.12);
                            if (s % 2 == 1)
                                drums.Hat(at, 0.07);
                            break;
                        case Beat::Bouncy:
                        // The busy beat is the bouncy one with a kick on step 6 and a quiet hat
                        // halfway through each eighth.
                        case Beat::Busy:
                            if (s == 0 || s == 3 || s == 4 || (p.beat == Beat::Busy && s == 6))
                                drums.Kick(at, 0.28);
                            if (s == 2 || s == 6 || (phraseEnd && s == 7))
                                drums.Clap(at, 0.15);
                            drums.Hat(at, s % 2 ? 0.08 : 0.05);
                            if (p.beat == Beat::Busy)
                                drums.Hat(at + eighth / 2, 0.04);
                            break;
                    }
                }
            }
        }
    }

    double Length(const std::string& id)
    {
        const Piece* p = Find(id);
        // The exact length of what Play returns, not the nominal bars times tempo.
        return p ? (double)Frames(*p) / kRate : 0.0;
    }

    std::vector<float> Play(const std::string& id)
    {
        const Piece* p = Find(id);
        if (!p)
            return {};
        Loop loop(Frames(*p));
        Random random(p->seed);
        const double eighth = EighthSeconds(*p);
        // The lead draws first, so changes to the walking bass or the drums leave the tune as it
        // was.
        PlayLead(*p, loop, random, eighth);
        PlayHarmony(*p, loop, random, eighth);
        PlayBeat(*p, loop, random, eighth);
        // A gentle saturation evens the peaks, then the loop goes to the
        // common level.
        std::vector<double>& s = loop.Samples();
        double peak = 0;
        for (double v : s)
            peak = std::max(peak, std::fabs(v));
        // The peak has to be known before the curve is applied. It is driven to 1.6, where tanh
        // gives about 0.92; a sample at half the peak gives tanh(0.8), about 0.66, so quieter
        // parts come up against the loudest. A silent loop gets 0 and avoids the division.
        const double drive = peak > 0 ? 1.6 / peak : 0;
        peak = 0;
        for (double& v : s)
        {
            v = std::tanh(v * drive);
            peak = std::max(peak, std::fabs(v));
        }
        std::vector<float> out(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            out[i] = (float)(peak > 0 ? s[i] * kPeak / peak : 0.0);
        return out;
    }

    std::vector<uint8_t> Play8Bit(const std::string& id)
    {
        const std::vector<float> samples = Play(id);
        // A triangular dither of one step keeps the quiet tails from
        // turning into a buzz at 8 bits.
        Random random(0x5eed);
        std::vector<uint8_t> out(samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
        {
            // The difference of two even draws lies between -1 and 1, most often near 0.
            const double dither = random.Unit() - random.Unit();
            // Silence is 128 in unsigned 8-bit samples. A peak of 0.9 gives 114.3, at most 115
            // once dithered and rounded, so the bytes stay within 13 to 243.
            const long v = std::lround(samples[i] * 127.0 + dither) + 128;
            out[i] = (uint8_t)std::clamp(v, 0L, 255L);
        }
        return out;
    }
}
