/*
 * Converts the rotation cap from degrees to radians and refreshes its stored square along with it.
 */
#include "Modules/Physics2D/solver/b2Settings.h"

namespace b2
{
namespace
{
constexpr float kRadiansPerDegree = 0.017453292f;
}

void b2SolverSettings::SetMaxStepRotationDegrees(float degrees)
{
    maxStepRotationRadians = degrees * kRadiansPerDegree;
    maxStepRotationRadiansSquared = maxStepRotationRadians * maxStepRotationRadians;
}
}
