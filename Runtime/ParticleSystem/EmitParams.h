#pragma once

// A script's emission request: a particle record and, per value, whether the
// script gave it; the initial module draws the values it did not give.

#include <cstddef>

#include "Runtime/ParticleSystem/ParticleStorage.h"

struct EmitParams
{
    Particle particle;
    bool positionSet = false;
    bool velocitySet = false;
    bool axisOfRotationSet = false;
    bool rotationSet = false;
    bool rotationalSpeedSet = false;
    bool startSizeSet = false;
    bool startColorSet = false;
    bool randomSeedSet = false;
    bool startLifetimeSet = false;
    // Whether the shape module moves a given position.
    bool applyShapeToPosition = false;
};
static_assert(offsetof(EmitParams, positionSet) == 124 && offsetof(EmitParams, applyShapeToPosition) == 133,
              "the scripting side's flags follow the particle record");
