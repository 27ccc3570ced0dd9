#pragma once

// The process-wide solver tunables. The 2D physics settings overwrite them
// whenever they are applied; until then the built-in defaults hold. Each
// name carries its unit; each step cap keeps its square beside it.

#include <cstdint>

namespace b2
{
// Job sizes, copied by the settings as one record.
struct b2JobOptions
{
    bool useMultithreading = false;
    bool useConsistencySorting = false;
    int32_t interpolationPosesPerJob = 100;
    int32_t newContactsPerJob = 10;
    int32_t collideContactsPerJob = 100;
    int32_t clearFlagsPerJob = 250;
    int32_t clearBodyForcesPerJob = 250;
    int32_t syncDiscreteFixturesPerJob = 50;
    int32_t syncContinuousFixturesPerJob = 50;
    int32_t findNearestContactsPerJob = 100;
    int32_t updateTriggerContactsPerJob = 100;
    int32_t islandSolverCostThreshold = 100;
    int32_t islandSolverBodyCostScale = 1;
    int32_t islandSolverContactCostScale = 10;
    int32_t islandSolverJointCostScale = 10;
    int32_t islandSolverBodiesPerJob = 50;
    int32_t islandSolverContactsPerJob = 50;
};

struct b2SolverSettings
{
    float contactOffsetMeters = 0.01f;
    float velocityThresholdMetersPerSecond = 1.0f;
    float maxLinearCorrectionMeters = 0.2f;
    float maxAngularCorrectionRadians = 0.13962635f;
    // What a body may move and turn in one step.
    float maxStepTranslationMeters = 100.0f;
    float maxStepTranslationSquared = 10000.0f;
    float maxStepRotationRadians = 157.07964f;
    float maxStepRotationSquared = 24674.012f;
    // Fractions of the position error corrected in a step (discrete, and
    // at the time of impact).
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleepSeconds = 0.5f;
    float linearSleepToleranceMetersPerSecond = 0.01f;
    float angularSleepToleranceRadiansPerSecond = 0.03490659f;
    b2JobOptions jobOptions;

    void SetMaxStepTranslationMeters(float value)
    {
        maxStepTranslationMeters = value;
        maxStepTranslationSquared = value * value;
    }
    void SetMaxStepRotationDegrees(float degrees);
};

// The table every phase reads. Changed on the main thread between steps only.
b2SolverSettings& b2GetSolverSettings();
}
