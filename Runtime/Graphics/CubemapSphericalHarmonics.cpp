/*
 * Projects the texels of one square cube face onto nine harmonic basis functions per colour
 * channel and adds the result, scaled to a sixth of the sphere, to the caller's harmonics. Texel
 * sums are gathered first, then scaled per band, then normalised by the total weight, so calls for
 * six faces add up to the whole sphere.
 */
#include "Runtime/Graphics/CubemapSphericalHarmonics.h"

#include <cmath>
#include <cstring>

namespace
{
    // Follows the sRGB curve below 1 and a plain 2.2 power above it, so float colours brighter
    // than 1 stay defined. Exactly 1 is returned unchanged.
    float ToLinear(float c)
    {
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return std::pow((c + 0.055f) / 1.055f, 2.4f);
        if (c == 1.0f)
            return 1.0f;
        return std::pow(c, 2.2f);
    }
}

void AddCubeFaceToSphericalHarmonics(SphericalHarmonicsL2& destination, const ImageReference& face, const Vector3f& u,
                                     const Vector3f& v, const Vector3f& centre, bool sRGB)
{
    const int32_t format = face.GetFormat();
    if ((format != 5 && format != 6) || face.GetImageData() == nullptr || face.GetWidth() <= 0)
        return;
    const int32_t n = face.GetWidth();
    float sums[27] = {};
    double totalWeight = 0.0;
    for (int32_t i = 0; i < n; ++i)
    {
        const uint8_t* row = face.GetRowPtr(i);
        for (int32_t j = 0; j < n; ++j)
        {
            // Samples texel centres in the range -1 to 1: with n = 2 the coordinates are -0.5 and
            // 0.5.
            const float s = 2.0f * ((float)j + 0.5f) / (float)n - 1.0f;
            const float t = 2.0f * ((float)i + 0.5f) / (float)n - 1.0f;
            const Vector3f d = Normalize(centre + u * s + v * t);
            const float q = 1.0f + s * s + t * t;
            // The solid angle of a texel shrinks with the cube of its distance from the cube
            // centre. The weight is 4 at the face centre (q = 1) and nears 0.77 in a corner (q =
            // 3).
            const float w = 4.0f / (q * std::sqrt(q));
            float color[3];
            if (format == 5)
            {
                // Alpha comes first in both formats, so one byte is skipped here and one four-byte
                // float in the other branch.
                const uint8_t* p = row + (size_t)j * 4;
                for (int32_t c = 0; c < 3; ++c)
                    color[c] = (float)p[1 + c] / 255.0f;
            }
            else
                std::memcpy(color, row + (size_t)j * 16 + 4, sizeof(color));
            if (sRGB)
                for (float& c : color)
                    c = ToLinear(c);
            const float basis[9] = {
                0.282095f,
                -0.488603f * d.y,
                0.488603f * d.z,
                -0.488603f * d.x,
                1.092548f * d.x * d.y,
                -1.092548f * d.y * d.z,
                0.946175f * (d.z * d.z - 1.0f / 3.0f),
                -1.092548f * d.x * d.z,
                0.546274f * (d.x * d.x - d.y * d.y),
            };
            for (int32_t c = 0; c < 3; ++c)
                for (int32_t k = 0; k < 9; ++k)
                    sums[9 * c + k] += basis[k] * w * color[c];
            totalWeight += w;
        }
    }
    // Each factor is the basis constant times 1, 2/3 or 1/4 for bands 0, 1 and 2: 0.488603 * 2/3 =
    // 0.325735 and 1.092548 / 4 = 0.273137. Entry 6 is divided by a further 3.
    static const float kBandFactors[9] = {0.282095f, -0.325735f, 0.325735f, -0.325735f, 0.273137f,
                                          -0.273137f, 0.078848f, -0.273137f, 0.136569f};
    SphericalHarmonicsL2 faceHarmonics;
    for (int32_t c = 0; c < 3; ++c)
        for (int32_t k = 0; k < 9; ++k)
            faceHarmonics.sh[9 * c + k] = sums[9 * c + k] * kBandFactors[k];
    const double pi = 3.14159265358979323846;
    // Dividing by the summed weight cancels the texel count and the constant in the weight. The
    // sum is above zero because n is at least 1.
    destination.AddWeighted(faceHarmonics, (float)(4.0 * pi / totalWeight / 6.0));
}
