#pragma once

// The three axis curves that the over-lifetime modules and their by-speed
// twins share: the size ones store x as "curve", the rotation ones z.

#include "Runtime/ParticleSystem/MinMaxCurve.h"

// Each the ramp from 0 to 1.
inline void ResetSizeCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    for (MinMaxCurve* curve : {&x, &y, &z})
        curve->Reset(MinMaxCurveMode::Curve, 1.0f);
}

template<class TransferFunction>
void TransferSizeCurves(TransferFunction& transfer, MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    transfer.Transfer(x, "curve");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "z");
}

// No turn about x and y, 45 degrees a second about z.
inline void ResetRotationCurves(MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    x.Reset(MinMaxCurveMode::Constant, 0.0f);
    y.Reset(MinMaxCurveMode::Constant, 0.0f);
    z.Reset(MinMaxCurveMode::Constant, 0.7853982f);
}

template<class TransferFunction>
void TransferRotationCurves(TransferFunction& transfer, MinMaxCurve& x, MinMaxCurve& y, MinMaxCurve& z)
{
    transfer.Transfer(x, "x");
    transfer.Transfer(y, "y");
    transfer.Transfer(z, "curve");
}
