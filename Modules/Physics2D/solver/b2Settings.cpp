#include "Modules/Physics2D/solver/b2Settings.h"

namespace b2
{
void b2SolverSettings::SetMaxRotationDegrees(float degrees)
{
    maxRotation = degrees * 0.017453292f;
    maxRotationSquared = maxRotation * maxRotation;
}

b2SolverSettings& b2GetSolverSettings()
{
    static b2SolverSettings s_settings;
    return s_settings;
}
}
