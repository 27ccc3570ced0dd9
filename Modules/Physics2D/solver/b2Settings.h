#pragma once

// The process-wide solver tunables. The 2D physics settings overwrite them
// whenever they are applied; until then the built-in defaults hold. Angles
// are stored in radians; each speed cap keeps its square beside it.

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
    float contactOffset = 0.01f;
    float velocityThreshold = 1.0f;
    float maxLinearCorrection = 0.2f;
    float maxAngularCorrection = 0.13962635f;
    float maxTranslation = 100.0f;
    float maxTranslationSquared = 10000.0f;
    float maxRotation = 157.07964f;
    float maxRotationSquared = 24674.012f;
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleep = 0.5f;
    float linearSleepTolerance = 0.01f;
    float angularSleepTolerance = 0.03490659f;
    b2JobOptions jobOptions;

    void SetMaxTranslation(float value) { maxTranslation = value; maxTranslationSquared = value * value; }
    // Given in degrees.
    void SetMaxRotationDegrees(float degrees);
};

// The table every phase reads. Changed on the main thread between steps only.
b2SolverSettings& b2GetSolverSettings();
}
