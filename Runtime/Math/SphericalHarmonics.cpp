/*
 * Accumulates ambient, directional and sampled light into nine coefficients per colour channel,
 * then rearranges them into seven shader vectors. Both direction-based methods take their weights
 * from EvaluateConvolvedBasis and differ only in the scale they apply. Contributions simply add
 * up, so their order matters only to rounding.
 */
#include "Runtime/Math/SphericalHarmonics.h"

// The order must match the slots GetShaderConstants fills: 0 to 2, then 3 to 5, then 6.
const char* const kSHShaderConstantNames[kSHShaderConstantCount] = {
    "vezoz_SHAr", "vezoz_SHAg", "vezoz_SHAb", "vezoz_SHBr", "vezoz_SHBg", "vezoz_SHBb", "vezoz_SHC"};

// constinit guarantees initialisation before any dynamic initialiser runs, so other static objects
// may read these values.
constinit const Vector4f kDefaultSHShaderConstants[kSHShaderConstantCount] = {
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0),
    Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 0), Vector4f(0, 0, 0, 1)};

void SphericalHarmonicsL2::SetZero()
{
    for (float& f : sh)
        f = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const Vector3f& color)
{
    for (int c = 0; c < kChannelCount; ++c)
        GetCoefficient(c, 0) += color[c];
}

void SphericalHarmonicsL2::EvaluateConvolvedBasis(const Vector3f& direction, float out[kCoeffCount])
{
    const float x = direction.x, y = direction.y, z = direction.z;

    // Basis functions evaluated in the direction, times the band factors of
    // the convolution; the signs of the two cancel.
    const float basis[kCoeffCount] = {
        0.2820948f * 1.0f,
        0.48860252f * -y,
        0.48860252f * z,
        0.48860252f * -x,
        1.0925485f * (x * y),
        1.0925485f * -(y * z),
        0.9461747f * (z * z - 0.33333334f),
        1.0925485f * -(x * z),
        0.54627424f * (x * x - y * y),
    };
    const float band[kCoeffCount] = {0.2820948f, -0.325735f, 0.325735f, -0.325735f, 0.2731371f,
                                     -0.2731371f, 0.07884789f, -0.2731371f, 0.13656855f};
    for (int k = 0; k < kCoeffCount; ++k)
        out[k] = band[k] * basis[k];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const float color[4])
{
    // 16 pi / 17: normalises the clamped-cosine lobe after windowing.
    const float kColorScale = 2.956793f;
    float weight[kCoeffCount];
    EvaluateConvolvedBasis(direction, weight);

    for (int c = 0; c < kChannelCount; ++c)
    {
        // Only the first three floats of color are used.
        const float scaled = color[c] * kColorScale;
        for (int k = 0; k < kCoeffCount; ++k)
            GetCoefficient(c, k) += weight[k] * scaled;
    }
}

void SphericalHarmonicsL2::AddRadianceSample(const Vector3f& direction, const Vector3f& color, float solidAngle)
{
    float weight[kCoeffCount];
    EvaluateConvolvedBasis(direction, weight);
    for (int c = 0; c < kChannelCount; ++c)
        for (int k = 0; k < kCoeffCount; ++k)
            GetCoefficient(c, k) += weight[k] * color[c] * solidAngle;
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[7]) const
{
    for (int c = 0; c < kChannelCount; ++c)
    {
        const float* a = sh + c * kCoeffCount;
        // The linear terms are stored as y, z, x and go out as x, y, z. Coefficient 6 is split as
        // a[6] * (3z^2 - 1): the -1 part joins the constant here and the factor 3 appears below.
        // With a[0] = 1 and a[6] = 0.1 these are 0.9 and 0.3.
        out[c] = Vector4f(a[3], a[1], a[2], a[0] - a[6]);
        out[3 + c] = Vector4f(a[4], a[5], 3.0f * a[6], a[7]);
    }
    // Gathers the last coefficient of all three channels into one vector.
    out[6] = Vector4f(sh[8], sh[kCoeffCount + 8], sh[2 * kCoeffCount + 8], 1.0f);
}
