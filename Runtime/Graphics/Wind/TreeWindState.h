#pragma once

// The wind of one tree (or one local wind source) as the tree shaders read
// it: direction and strength steered smoothly towards the targets the owner
// sets each frame, random gusts from one process-wide generator, and ten
// oscillators whose speed follows the wind's strength. Its fifteen output
// vectors are the "_ST_Wind*" properties, in the order of kTreeWindOutputNames.

#include <cstdint>

// The one gust generator all wind states share (xorshift128, seed 0).
namespace WindGustRandom
{
// The next unit value: (w & 0x7FFFFF) times the float just above 2^-23.
float Next();
// a * r + b * (1 - r) with r the next unit value.
float Range(float a, float b);
// Tests start the sequence again.
void ResetForTests();
}

enum { kTreeWindLevels = 10, kTreeWindOscillators = 10, kTreeWindOutputs = 15 };

struct LeafWindGroup
{
    float rippleY[kTreeWindLevels];
    float tumbleY[kTreeWindLevels];
    float tumbleZ[kTreeWindLevels];
    float tumbleW[kTreeWindLevels];
    float twitchX[kTreeWindLevels];
    float twitchScale;
    float unused[4];
    float rippleZ;
};

struct TreeWindState
{
    // Parameters, written by the owner.
    float strengthResponse;
    float directionResponse;
    float anchorLift;
    float anchorDistance;
    float oscillatorSpeeds[kTreeWindOscillators][kTreeWindLevels];
    float globalDivisor;
    float globalW;
    float globalY[kTreeWindLevels];
    float adherenceX[kTreeWindLevels];
    float branchY[kTreeWindLevels];
    float adherenceY[kTreeWindLevels];
    float whipX[kTreeWindLevels];
    float turbulenceX;
    float twitchX;
    float twitchY;
    float branchW[kTreeWindLevels];
    float adherenceZ[kTreeWindLevels];
    float whipY[kTreeWindLevels];
    float turbulenceY;
    float twitchZ, twitchW;
    LeafWindGroup leaf1;
    LeafWindGroup leaf2;
    float frondY[kTreeWindLevels];
    float frondZ, frondW;
    float unusedA[4];
    float driftSpeed;
    float unusedB[5];
    float gustFrequency;
    float gustStrengthMin, gustStrengthMax;
    float gustDurationMin, gustDurationMax;
    float gustRiseScale, gustFallScale;
    float anchorOffset[3];
    float overallScale;
    // Byte 3 scales adherence y, byte 9 adherence z by the overall scale.
    std::uint8_t options[28];

    // Running state.
    float strength;
    float direction[3];
    double lastTime;
    bool gustsEnabled;
    float gust;
    double gustTarget;
    double gustRiseEnd;
    double gustEnd;
    double gustStart;
    double gustStartValue;
    double gustFallStart;
    float strengthTarget;
    double strengthChangeStart, strengthChangeEnd;
    float strengthStart;
    float targetDirection[3];
    float middleDirection[3];
    double directionChangeStart, directionChangeEnd;
    float startDirection[3];
    float drift[2];
    float oscillatorSteps[kTreeWindOscillators];
    float oscillatorTimes[kTreeWindOscillators];
    float outputs[kTreeWindOutputs][4];

    // All zero, last time -1.
    TreeWindState();

    // target = {direction x, y, z, strength}.
    void SetTarget(const float target[4]);
    void Advance(int enabled, double time);
    void SetLastTime(double time) { lastTime = time; }

    // Steps of Advance.
    void UpdateGust(double time, double step);
    void ComputeAnchor(float out[3]) const;

    // A strength table's value at the current effective strength level.
    static float ReadLevel(const float table[kTreeWindLevels], float effectiveStrength);
    // The two entries and the weight that level interpolation uses.
    static void LevelEntries(float effectiveStrength, int& first, int& second, float& weight);

private:
    void WriteCalmOutputs();
};

// The shader property names of the outputs, in output order.
extern const char* const kTreeWindOutputNames[kTreeWindOutputs];
