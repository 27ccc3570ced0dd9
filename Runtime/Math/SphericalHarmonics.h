#pragma once
// Second-order spherical-harmonics lighting coefficients.
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// Second-order spherical-harmonics lighting: nine coefficients per colour
// channel, channel-major (coefficient k of channel c at 9c + k). Within a
// channel: 0 constant; 1, 2, 3 linear in y, z, x; 4 xy; 5 yz; 6 the z^2 term;
// 7 xz; 8 the x^2 - y^2 term.
struct SphericalHarmonicsL2
{
    static const int kCoeffCount = 9;
    static const int kChannelCount = 3;
    static const int kFloatCount = kCoeffCount * kChannelCount;

    float sh[kFloatCount];

    SphericalHarmonicsL2() { SetZero(); }

    float& GetCoefficient(int channel, int k) { return sh[channel * kCoeffCount + k]; }
    float GetCoefficient(int channel, int k) const { return sh[channel * kCoeffCount + k]; }

    void SetZero();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds each channel's value to its constant term, unscaled.
    void AddAmbient(const Vector3f& color);
    // Adds a directional light of the given colour from the unit direction.
    void AddDirectionalLight(const Vector3f& direction, const float color[4]);
    // Adds radiance of the given colour arriving from the unit direction over
    // the solid angle; a whole sphere of one colour adds what AddAmbient does.
    void AddRadianceSample(const Vector3f& direction, const Vector3f& color, float solidAngle);
    // The basis in the direction times the convolution's band factors.
    static void EvaluateConvolvedBasis(const Vector3f& direction, float out[kCoeffCount]);
    // The seven shader constants SHAr, SHAg, SHAb, SHBr, SHBg, SHBb, SHC.
    void GetShaderConstants(Vector4f out[7]) const;
};

const int kSHShaderConstantCount = 7;
// Built-in shader property names of the seven constants, in output order.
extern const char* const kSHShaderConstantNames[kSHShaderConstantCount];
// All zero except the last float of SHC, which is 1.
extern const Vector4f kDefaultSHShaderConstants[kSHShaderConstantCount];
