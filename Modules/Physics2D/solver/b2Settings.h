#pragma once

// The solver tunables of one world. A world takes its copy when it is made
// (the project's 2D physics settings, or the built-in defaults where none are
// loaded) and the settings replace every live world's copy when they are
// applied. Each name carries its unit; each step cap keeps its square beside
// it.

#include <cstdint>

#include "Modules/Physics2D/solver/b2Math.h"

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
    float contactOffsetMeters = b2_defaultContactOffsetMeters;
    float velocityThresholdMetersPerSecond = 1.0f;
    float maxLinearCorrectionMeters = 0.2f;
    float maxAngularCorrectionRadians = 0.13962635f;
    // What a body may move and turn in one step.
    float maxStepTranslationMeters = 100.0f;
    float maxStepTranslationMetersSquared = 10000.0f;
    float maxStepRotationRadians = 157.07964f;
    float maxStepRotationRadiansSquared = 24674.012f;
    // Fractions (no unit) of the position error corrected in a step
    // (discrete, and at the time of impact).
    float baumgarte = 0.2f;
    float toiBaumgarte = 0.75f;
    float timeToSleepSeconds = 0.5f;
    float linearSleepToleranceMetersPerSecond = 0.01f;
    float angularSleepToleranceRadiansPerSecond = 0.03490659f;
    b2JobOptions jobOptions;

    void SetMaxStepTranslationMeters(float value)
    {
        maxStepTranslationMeters = value;
        maxStepTranslationMetersSquared = value * value;
    }
    void SetMaxStepRotationDegrees(float degrees);
};
}
