/*
 * Moves one tree's wind through time and fills the vectors its shaders read. SetTarget only notes
 * where direction and strength should go and over which time span, counted from the last advance.
 * Advance then updates the gust, eases both towards their targets, and adds gust and strength into
 * one effective strength between 0 and 1. That value picks the entries of the level tables, which
 * drive the oscillators and most outputs. When the wind is disabled, Advance records the time and
 * writes fixed calm values instead.
 */
#include "Runtime/Graphics/Wind/TreeWindState.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

// The position of a name is the index of its vector in outputs, and the code below writes those
// vectors by number, so the two must change together.
const char* const kTreeWindOutputNames[kTreeWindOutputs] = {
    "_ST_WindVector",      "_ST_WindGlobal",      "_ST_WindBranch",          "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",     "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple",
};

namespace
{
struct GustGenerator
{
    // The four words must not all be zero: the generator would then return 0 for ever. A zero x
    // alone does no harm.
    std::uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
};

GustGenerator& Gusts()
{
    // Created on first use; the static's initialisation is thread-safe.
    static GustGenerator generator;
    return generator;
}

// The float just above 2^-23 (bit pattern 0x34000001).
float TreeWindUnitFactor()
{
    // Exponent field 104 gives 2^(104-127), and the last bit adds one step. Thanks to that step
    // the largest draw, 8388607, rounds to exactly 1, so Next covers 0 to 1 with both ends
    // included.
    const std::uint32_t bits = 0x34000001u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

float TreeWindLength(const float v[3])
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

// v normalised, or zero when its length is 0.
void TreeWindNormalise(const float v[3], float out[3])
{
    const float length = TreeWindLength(v);
    for (int i = 0; i < 3; ++i)
        out[i] = length == 0.0f ? 0.0f : v[i] / length;
}

// How far time has got from start to end, kept within 0 and 1: from 10 to 14, time 11 gives 0.25.
// An empty span counts as finished, which also avoids 0 / 0 for a change that was never set.
double TreeWindFraction(double time, double start, double end)
{
    if (start == end)
        return 1.0;
    const double f = (time - start) / (end - start);
    return f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
}

// An S-curve with exponent 12g - 6. It gives 0.0025 at g = 0, 0.5 at 0.5 and 0.9975 at 1, so it
// comes close to its ends without touching them.
double GustCurve(double g)
{
    return 1.0 / (1.0 + std::exp(-(6.0 * g - 6.0 * (1.0 - g))));
}
} // namespace

namespace WindGustRandom
{
float Next()
{
    GustGenerator& s = Gusts();
    // On a fresh generator x is 0 and so is t. The new w is 0x714AC516, its low 23 bits are
    // 4900118, and the result is about 0.58414.
    const std::uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return float(s.w & 0x7FFFFFu) * TreeWindUnitFactor();
}

// r weighs a, not b: a draw of 1 gives a, a draw of 0 gives b. One value is drawn even when a
// equals b, so the sequence does not depend on the parameters.
float Range(float a, float b)
{
    const float r = Next();
    return a * r + b * (1.0f - r);
}

void ResetForTests()
{
    Gusts() = GustGenerator();
}
} // namespace WindGustRandom

TreeWindState::TreeWindState()
{
    // Works because the members are plain numbers, flags and arrays of them; a member with a
    // constructor of its own could not be cleared this way.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    // Marks a state that has not advanced yet, so its first Advance uses a step of 0.
    lastTime = -1.0;
}

void TreeWindState::LevelEntries(float effectiveStrength, int& first, int& second, float& weight)
{
    const float level = effectiveStrength * 9.0f;
    const int i = int(level);
    // Level 9 would otherwise ask for entry 10, one past the end of the table.
    if (i > 8)
    {
        first = second = 9;
        weight = 0.0f;
    }
    else if (i < 0)
    {
        first = second = 0;
        weight = 0.0f;
    }
    else
    {
        first = i;
        second = i + 1;
        weight = level - float(i);
    }
}

float TreeWindState::ReadLevel(const float table[kTreeWindLevels], float effectiveStrength)
{
    int first, second;
    float weight;
    LevelEntries(effectiveStrength, first, second, weight);
    return table[first] * (1.0f - weight) + table[second] * weight;
}

void TreeWindState::SetTarget(const float target[4])
{
    const float* d = target;
    // An exact comparison, so an owner may pass the same target every frame without restarting a
    // change under way.
    if (d[0] != targetDirection[0] || d[1] != targetDirection[1] || d[2] != targetDirection[2])
    {
        for (int i = 0; i < 3; ++i)
            targetDirection[i] = d[i];
        const float dot = direction[0] * d[0] + direction[1] * d[1] + direction[2] * d[2];
        // The share of a half turn, for unit vectors: 0 for the same direction, 0.5 for a right
        // angle, 1 for the opposite one. With a response of 4 these last 2, 3 and 4.
        const float e = 1.0f - (dot + 1.0f) * 0.5f;
        directionChangeStart = lastTime;
        directionChangeEnd = lastTime + double(directionResponse * e + directionResponse * 0.5f * (1.0f - e));
        float middle[3];
        for (int i = 0; i < 3; ++i)
        {
            startDirection[i] = direction[i];
            middle[i] = (direction[i] + d[i]) * 0.5f;
        }
        // Opposite directions cancel out and leave a zero middle. Advance then keeps the old
        // direction through the first half and takes the new one in the second, with no sweep
        // between them.
        TreeWindNormalise(middle, middleDirection);
    }
    const float s = target[3];
    if (s != strengthTarget)
    {
        strengthChangeStart = lastTime;
        const float a = std::fabs(s - strength);
        strengthChangeEnd = lastTime + double(strengthResponse * a + strengthResponse * 0.5f * (1.0f - a));
        // Starts from the strength reached so far, not from the old target, so a change that
        // interrupts another one does not jump.
        strengthStart = strength;
        strengthTarget = s;
    }
}

// Components not written here, such as the anchor length in o[5][3], keep the value they had. The
// running direction, strength and gust are not touched either.
void TreeWindState::WriteCalmOutputs()
{
    float(&o)[kTreeWindOutputs][4] = outputs;
    const float vector[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    const float global[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    std::memcpy(o[0], vector, sizeof vector);
    std::memcpy(o[1], global, sizeof global);
    for (int k : {2, 3, 9, 12})
        std::memset(o[k], 0, sizeof o[k]);
    o[4][0] = o[4][1] = 0.0f;
    o[5][0] = o[5][1] = o[5][2] = 0.0f;
    o[6][0] = o[6][1] = o[6][2] = 0.0f;
    o[7][0] = o[7][1] = 0.0f;
    for (int k : {8, 11})
    {
        o[k][0] = 0.0f;
        o[k][1] = 0.0f;
        o[k][2] = 1.0f;
    }
    for (int k : {10, 13})
        o[k][0] = o[k][1] = o[k][2] = 0.0f;
    const float frond[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(o[14], frond, sizeof frond);
}

void TreeWindState::ComputeAnchor(float out[3]) const
{
    // The lift tilts the direction before it is normalised. For direction (1, 0, 0), lift 1, scale
    // 2, distance 3 and no offset, the anchor is about (4.24, 4.24, 0).
    const float v[3] = {direction[0], direction[1] + anchorLift, direction[2]};
    float u[3];
    TreeWindNormalise(v, u);
    for (int i = 0; i < 3; ++i)
        out[i] = anchorOffset[i] + u[i] * overallScale * anchorDistance;
}

void TreeWindState::UpdateGust(double time, double step)
{
    // A gust can start once the last one is over or while it holds its value, but not during its
    // rise or fall.
    if (time > gustEnd || (gustRiseEnd < time && time < gustFallStart))
    {
        const float v = WindGustRandom::Range(0.0f, float(step));
        // The step appears on both sides and cancels out, so the chance per call is about
        // gustFrequency percent however long the step is. A step of 0 starts nothing, since 0 < 0
        // is false.
        if (double(v) < double(gustFrequency) * step * double(0.01f))
        {
            gustStart = time;
            gustStartValue = gust;
            float target = WindGustRandom::Range(gustStrengthMin, gustStrengthMax);
            // Keeps strength plus gust within 1: at strength 0.7 a drawn 0.9 becomes 0.3.
            if (target > 1.0f - strength)
                target = 1.0f - strength;
            gustTarget = target;
            const float a = std::fabs(float(gustTarget) - strength);
            // The base length for rise and fall. Target 0.3, strength 0.7 and response 2 give 2 x
            // 0.4 + 1 x 0.6 = 1.4, so at scale 1 the rise lasts 1.4 to 2.8.
            const float D = strengthResponse * a + strengthResponse * 0.5f * (1.0f - a);
            const float s = gustTarget > double(gust) ? gustRiseScale : gustFallScale;
            gustRiseEnd = time + double(s * WindGustRandom::Range(D, 2.0f * D));
            gustFallStart = gustRiseEnd + double(WindGustRandom::Range(gustDurationMin, gustDurationMax));
            gustEnd = gustFallStart + double(gustFallScale * WindGustRandom::Range(2.0f * D, 3.0f * D));
        }
    }
    // Stays as it is during the hold, when neither branch below applies.
    double value = gust;
    if (gustRiseEnd > time)
    {
        const double g = (time - gustStart) / (gustRiseEnd - gustStart);
        const double sigma = GustCurve(g);
        value = gustTarget * sigma + gustStartValue * (1.0 - sigma);
    }
    else if (gustFallStart < time && gustEnd > 0.0 && gustEnd > gustFallStart)
    {
        // g is not limited to 1. Past the gust's end q exceeds 1, the value turns negative, and
        // the clamp below brings it to 0.
        const double g = (time - gustFallStart) / (gustEnd - gustFallStart);
        const double q = 0.5 * g + 0.5 * GustCurve(g);
        value = gustTarget * (1.0 - q);
    }
    float result = float(value);
    // Written as a negation so that a NaN also ends up as 1.
    if (!(result < 1.0f))
        result = 1.0f;
    else if (result <= 0.0f)
        result = 0.0f;
    gust = result;
}

void TreeWindState::Advance(int enabled, double time)
{
    const double step = lastTime == -1.0 ? 0.0 : time - lastTime;
    // Set before the calm return, so the first step after a calm period does not cover that whole
    // period.
    lastTime = time;
    if (enabled == 0)
    {
        WriteCalmOutputs();
        return;
    }
    if (gustsEnabled)
        UpdateGust(time, step);

    const float f = float(TreeWindFraction(time, directionChangeStart, directionChangeEnd));
    // Half linear, half smoothstep: f = 0.25 gives h = 0.125 + 0.078 = 0.203. Below 0.5 the blend
    // runs from start to middle, here with k = 0.406, and from there on from middle to target.
    const float h = 0.5f * f + 0.5f * f * f * (3.0f - 2.0f * f);
    const float* from = startDirection;
    const float* to = middleDirection;
    float k = 2.0f * h;
    if (!(h < 0.5f))
    {
        from = middleDirection;
        to = targetDirection;
        k = (h - 0.5f) * 2.0f;
    }
    float blend[3];
    for (int i = 0; i < 3; ++i)
        blend[i] = from[i] * (1.0f - k) + to[i] * k;
    TreeWindNormalise(blend, direction);

    // A change of no length is complete at once, as a direction change is.
    const float w = float(TreeWindFraction(time, strengthChangeStart, strengthChangeEnd));
    const float A = w * w * (3.0f - 2.0f * w);
    strength = strengthTarget * A + strengthStart * (1.0f - A);

    float c = strength + gust;
    // Only the sum is limited, so the table reads below stay within levels 0 to 9.
    c = c < 0.0f ? 0.0f : (c > 1.0f ? 1.0f : c);

    drift[0] = float(double(drift[0]) + step * double(driftSpeed * direction[0] * c));
    drift[1] = float(double(drift[1]) + step * double(driftSpeed * direction[1] * c));

    for (int m = 0; m < kTreeWindOscillators; ++m)
    {
        oscillatorSteps[m] = float(step * double(ReadLevel(oscillatorSpeeds[m], c)));
        // Adds speed times step instead of multiplying the total time by the speed. A change in
        // strength then alters the pace without making the oscillation jump.
        oscillatorTimes[m] += oscillatorSteps[m];
    }

    auto level = [c](const float table[kTreeWindLevels]) { return ReadLevel(table, c); };
    auto twitchRate = [&](int oscillator, const LeafWindGroup& group) {
        const float speed = level(oscillatorSpeeds[oscillator]);
        // Speed 4 and scale 2 give 0.25 x 2 x 10 = 5. Speeds near zero, and negative ones, give 0.
        return speed < 1.1920928955078125e-7f ? 0.0f : (1.0f / speed) * group.twitchScale * 10.0f;
    };
    float(&o)[kTreeWindOutputs][4] = outputs;
    const float* t = oscillatorTimes;
    o[0][0] = direction[0];
    o[0][1] = direction[1];
    o[0][2] = direction[2];
    o[0][3] = c;
    o[1][0] = t[0];
    o[1][1] = level(globalY);
    o[1][2] = globalDivisor == 0.0f ? 1.0f : 1.0f / globalDivisor;
    o[1][3] = globalW;
    o[2][0] = t[1];
    o[2][1] = level(branchY);
    o[2][2] = t[2];
    o[2][3] = level(branchW);
    o[3][0] = twitchX;
    o[3][1] = twitchY;
    o[3][2] = twitchZ;
    o[3][3] = twitchW;
    o[4][0] = level(whipX);
    o[4][1] = level(whipY);
    float anchor[3];
    ComputeAnchor(anchor);
    const float anchorLength = TreeWindLength(anchor);
    // An anchor at the origin has no direction, so the vector becomes zero instead of being
    // divided by 0.
    if (anchorLength == 0.0f)
        o[5][0] = o[5][1] = o[5][2] = o[5][3] = 0.0f;
    else
    {
        for (int i = 0; i < 3; ++i)
            o[5][i] = anchor[i] / anchorLength;
        o[5][3] = anchorLength;
    }
    o[6][0] = level(adherenceX);
    o[6][1] = level(adherenceY) * (options[3] != 0 ? overallScale : 1.0f);
    o[6][2] = level(adherenceZ) * (options[9] != 0 ? overallScale : 1.0f);
    o[7][0] = turbulenceX;
    o[7][1] = turbulenceY;
    const LeafWindGroup* groups[2] = {&leaf1, &leaf2};
    for (int g = 0; g < 2; ++g)
    {
        const LeafWindGroup& leaf = *groups[g];
        // The first group takes oscillators 3 to 5 and outputs 8 to 10, the second 6 to 8 and 11
        // to 13. That leaves 0 to 2 for the trunk-wide and branch vectors and 9 for the fronds.
        const int base = 3 + 3 * g;
        float* ripple = o[8 + 3 * g];
        float* tumble = o[9 + 3 * g];
        float* twitch = o[10 + 3 * g];
        ripple[0] = t[base];
        ripple[1] = level(leaf.rippleY);
        ripple[2] = leaf.rippleZ;
        tumble[0] = t[base + 1];
        tumble[1] = level(leaf.tumbleY);
        tumble[2] = level(leaf.tumbleZ);
        tumble[3] = level(leaf.tumbleW);
        twitch[0] = level(leaf.twitchX);
        twitch[1] = twitchRate(base + 2, leaf);
        twitch[2] = t[base + 2];
    }
    o[14][0] = t[9];
    o[14][1] = level(frondY);
    o[14][2] = frondZ;
    o[14][3] = frondW;
}
