#include "Runtime/Camera/LightProbes.h"

#include <cmath>

LightProbes::LightProbes()
    : positions(kMemDefault),
      tetrahedra(kMemDefault),
      bakedCoefficients(kMemDefault),
      occlusion(kMemDefault),
      realtimeCoefficients(nullptr),
      indirectScale(1.0f)
{
}

namespace
{
    Vector3f Sub(const Vector3f& a, const Vector3f& b) { return Vector3f(a.x - b.x, a.y - b.y, a.z - b.z); }

    bool ValidIndex(const LightProbes& probes, int32_t index) { return index >= 0 && index < probes.GetProbeCount(); }

    // Barycentric weights of the position projected onto the triangle.
    bool TriangleWeights(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Vector3f& p, float weights[3])
    {
        const Vector3f ab = Sub(b, a), ac = Sub(c, a), ap = Sub(p, a);
        const float d00 = Dot(ab, ab), d01 = Dot(ab, ac), d11 = Dot(ac, ac);
        const float d20 = Dot(ap, ab), d21 = Dot(ap, ac);
        const float denominator = d00 * d11 - d01 * d01;
        if (std::fabs(denominator) < 1e-12f)
            return false;
        const float v = (d11 * d20 - d01 * d21) / denominator;
        const float w = (d00 * d21 - d01 * d20) / denominator;
        weights[0] = 1.0f - v - w;
        weights[1] = v;
        weights[2] = w;
        return true;
    }

    float SmallestWeight(const float weights[4], int count)
    {
        float smallest = weights[0];
        for (int i = 1; i < count; ++i)
            smallest = std::fmin(smallest, weights[i]);
        return smallest;
    }
}

bool GetTetrahedronWeights(const LightProbes& probes, int32_t tetrahedron, const Vector3f& position, float weights[4])
{
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    if (tetrahedron < 0 || tetrahedron >= probes.GetTetrahedronCount())
        return false;
    const int32_t* idx = probes.tetrahedra[(size_t)tetrahedron].indices;
    for (int i = 0; i < 3; ++i)
        if (!ValidIndex(probes, idx[i]))
            return false;
    const Vector3f& a = probes.positions[(size_t)idx[0]];
    const Vector3f& b = probes.positions[(size_t)idx[1]];
    const Vector3f& c = probes.positions[(size_t)idx[2]];
    const float eps = -1e-5f;
    if (idx[3] < 0)
    {
        if (!TriangleWeights(a, b, c, position, weights))
            return false;
        return SmallestWeight(weights, 3) >= eps;
    }
    if (!ValidIndex(probes, idx[3]))
        return false;
    const Vector3f& d = probes.positions[(size_t)idx[3]];
    const Vector3f ab = Sub(b, a), ac = Sub(c, a), ad = Sub(d, a), ap = Sub(position, a);
    const float volume = Dot(ab, Cross(ac, ad));
    if (std::fabs(volume) < 1e-12f)
        return false;
    weights[1] = Dot(ap, Cross(ac, ad)) / volume;
    weights[2] = Dot(ab, Cross(ap, ad)) / volume;
    weights[3] = Dot(ab, Cross(ac, ap)) / volume;
    weights[0] = 1.0f - weights[1] - weights[2] - weights[3];
    return SmallestWeight(weights, 4) >= eps;
}

int32_t FindLightProbeTetrahedron(const LightProbes& probes, const Vector3f& position, int32_t hint, float weights[4])
{
    const int32_t count = probes.GetTetrahedronCount();
    if (count == 0)
        return -1;
    if (hint >= 0 && hint < count && GetTetrahedronWeights(probes, hint, position, weights))
        return hint;
    int32_t best = -1;
    float bestSmallest = -INFINITY;
    float candidate[4];
    for (int32_t t = 0; t < count; ++t)
    {
        const bool inside = GetTetrahedronWeights(probes, t, position, candidate);
        if (inside)
        {
            for (int i = 0; i < 4; ++i)
                weights[i] = candidate[i];
            return t;
        }
        const int n = probes.tetrahedra[(size_t)t].indices[3] < 0 ? 3 : 4;
        const float smallest = SmallestWeight(candidate, n);
        if (smallest > bestSmallest && (candidate[0] != 0.0f || candidate[1] != 0.0f || candidate[2] != 0.0f))
        {
            bestSmallest = smallest;
            best = t;
        }
    }
    if (best < 0)
        best = 0;
    // Outside every cell: the nearest one's weights, clamped and renormalised.
    GetTetrahedronWeights(probes, best, position, weights);
    float sum = 0.0f;
    for (int i = 0; i < 4; ++i)
    {
        weights[i] = std::fmax(weights[i], 0.0f);
        sum += weights[i];
    }
    for (int i = 0; i < 4; ++i)
        weights[i] = sum > 0.0f ? weights[i] / sum : (i == 0 ? 1.0f : 0.0f);
    return best;
}
