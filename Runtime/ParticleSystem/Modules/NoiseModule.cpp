#include "Runtime/ParticleSystem/Modules/NoiseModule.h"

namespace
{
// From −1 at 0 to 1 at 1, straight.
void ResetRemap(MinMaxCurve& curve)
{
    curve.Reset(MinMaxCurveMode::Curve, 1.0f);
    AnimationCurve& keys = curve.GetMaxCurve();
    Keyframe first(0.0f, -1.0f);
    first.inSlope = first.outSlope = 2.0f;
    Keyframe second(1.0f, 1.0f);
    second.inSlope = second.outSlope = 2.0f;
    keys.GetArray().clear();
    keys.GetArray().push_back(first);
    keys.GetArray().push_back(second);
    keys.InvalidateCache();
    curve.RefreshPolynomial();
}
}

void NoiseModule::Reset()
{
    enabled = false;
    for (MinMaxCurve* curve : {&strength, &strengthY, &strengthZ, &positionAmount})
        curve->Reset(MinMaxCurveMode::Constant, 1.0f);
    for (MinMaxCurve* curve : {&scrollSpeed, &rotationAmount, &sizeAmount})
        curve->Reset(MinMaxCurveMode::Constant, 0.0f);
    for (MinMaxCurve* curve : {&remap, &remapY, &remapZ})
        ResetRemap(*curve);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    remapEnabled = false;
}
