/*
 * Stores and loads a scene's baked light probes and works out how strongly up to four probes weigh
 * at a point. The Transfer templates stream the asset field by field, and the top one then
 * notifies the listeners of the probe callback. For a lookup, GetInterpolationWeights walks from a
 * starting cell towards the point: CellIsUsable checks the cell's indices, WeighCell computes the
 * weights, and a negative weight picks the neighbour to try next. Outer cells go through
 * GetOuterCellWeights, which solves a cubic or a quadratic to find how far out along the hull rays
 * the point lies.
 */
#include "Runtime/Camera/LightProbes.h"

#include <algorithm>
#include <cmath>

#include "Runtime/2D/Common/SpriteUtility.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(LightProbes, &NamedObject::s_TypeRecord, "LightProbes", "", 258, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

// ---------------------------------------------------------------------------
// Stored form

template<class TransferFunction>
void Tetrahedron::Transfer(TransferFunction& transfer)
{
    // Each element goes out as a named field of its own, with no array count, so these strings and
    // their order belong to the stored layout.
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    TRANSFER(matrix);
}

template<class TransferFunction>
void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Tetrahedra);
    TRANSFER(m_HullRays);
}

namespace
{
    // The record holds exactly four entries: a stored list of more cannot
    // come from a writer of this layout and fails the read; a shorter one
    // leaves the rest as they were.
    template<class T, class TransferFunction>
    void TransferFourEntries(TransferFunction& transfer, T (&values)[4], const char* name)
    {
        // A fixed array cannot take on a stored count, so the values pass through a temporary
        // list. Outside a read it is filled first, which is why a write hands over four entries.
        LightProbeStaticVector<T> list;
        if (!transfer.IsReading())
            list.assign(values, values + 4);
        transfer.Transfer(list, name);
        // Passes that do not read stop here, so they leave the record untouched.
        if (!transfer.IsReading())
            return;
        if (list.size() > 4)
        {
            ErrorString(FormatString("Light probe occlusion '%s' stores %d entries; at most 4 are valid", name,
                                     (int)list.size()));
            // Fails the read as a misfit count does: what follows is not
            // where this layout expects it.
            if constexpr (requires { transfer.AcceptElementCount(-1, 1); })
                transfer.AcceptElementCount(-1, 1);
            return;
        }
        // Copies just what was read. A stored list of two, read into a newly built record, sets
        // entries 0 and 1 and leaves 2 and 3 at their defaults, such as -1 for a light index.
        std::copy(list.begin(), list.end(), values);
    }
}

template<class TransferFunction>
void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    TransferFourEntries(transfer, m_ProbeOcclusionLightIndex, "m_ProbeOcclusionLightIndex");
    TransferFourEntries(transfer, m_Occlusion, "m_Occlusion");
    TransferFourEntries(transfer, m_OcclusionMaskChannel, "m_OcclusionMaskChannel");
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Tetrahedralization);
    TRANSFER(m_ProbeSets);
    TRANSFER(m_Positions);
    TRANSFER(m_NonTetrahedralizedProbeSetIndexMap);
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Data);
    TRANSFER(m_BakedCoefficients);
    TRANSFER(m_BakedLightOcclusion);
    // Listeners keep copies of probe data: every pass may have changed it.
    GetGlobalCallbacks().Get<kGlobalCallbackLightProbesUpdated>().Invoke();
}

LightProbes::LightProbes(MemLabelId label) : NamedObject(label) {}

LightProbes::~LightProbes() = default;

void LightProbes::SetRealtimeCoefficients(const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    // An array of the wrong size leaves the current one attached and calls no listener.
    if (coefficients != nullptr && coefficients->size() != m_Data.GetProbeCount())
        return;
    // This frame's geometry jobs may still read the old array.
    if (IsGfxDeviceCreated())
        GetGfxDevice().CompleteAllGeometryJobs();
    // The pointer changes after the jobs have finished and before the callback, so a listener that
    // asks for the coefficients already gets the new array.
    m_RealtimeCoefficients = coefficients;
    GetGlobalCallbacks().Get<kGlobalCallbackLightProbesUpdated>().Invoke();
}

void RegisterLightProbesType()
{
    RegisterTypeWithModule(LightProbes::s_TypeRecord, "Core", ProduceHelper<LightProbes>);
}

LightProbes* GetSceneLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsOrNull();
    if (settings == nullptr)
        return nullptr;
    Object* probes = settings->GetLightProbes();
    // The settings hold the probes as a plain Object, so the type is checked before the cast;
    // another type counts as no probes.
    return probes != nullptr && probes->Is<LightProbes>() ? static_cast<LightProbes*>(probes) : nullptr;
}

// ---------------------------------------------------------------------------
// Probe sets

void BuildProbeSetHashMap(const LightProbeData& data, ProbeSetHashMap& out)
{
    out.entries.clear();
    out.entries.reserve(data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        out.entries.push_back(ProbeSetHashMap::Entry{set.m_Hash, set});
    // FindOffset searches by bisection and depends on this order. The sort is not stable, so sets
    // sharing a hash end up in no fixed order among themselves.
    std::sort(out.entries.begin(), out.entries.end(),
              [](const ProbeSetHashMap::Entry& a, const ProbeSetHashMap::Entry& b) { return a.key < b.key; });
}

// Needs entries sorted by key, as BuildProbeSetHashMap leaves them. The bisection gives the first
// key not below the hash, which may be a larger one, hence the equality test.
int32_t ProbeSetHashMap::FindOffset(const Hash128& hash) const
{
    const auto found = std::lower_bound(entries.begin(), entries.end(), hash,
                                        [](const Entry& entry, const Hash128& key) { return entry.key < key; });
    return found != entries.end() && found->key == hash ? found->index.m_Offset : -1;
}

// ---------------------------------------------------------------------------
// The walk

double SolveLightProbeCubic(double a, double b, double c)
{
    const double kThird = 0.3333333333333333;
    // Cardano's method: substituting t = y - A removes the square term and leaves y^3 + 3py + 2q =
    // 0. The sign of D then tells one real root (positive) from three, counting repeated ones.
    const double A = a / 3.0;
    const double p = b / 3.0 - A * A;
    const double q = A * A * A - A * b / 2.0 + c / 2.0;
    const double D = p * p * p + q * q;
    auto cubeRoot = [kThird](double s) { return s <= 0.0 ? -std::pow(-s, kThird) : std::pow(s, kThird); };
    if (D > 0.0)
    {
        double u = cubeRoot(std::sqrt(D) - q);
        // With p = 0 and q > 0 that branch is 0 and p / u undefined; the
        // other branch gives the same real root.
        if (u == 0.0)
            u = cubeRoot(-std::sqrt(D) - q);
        // For t^3 - 1: A = 0, p = 0, q = -0.5 and D = 0.25, so u is the cube root of 0.5 + 0.5 and
        // the result is 1.
        return u - A - p / u;
    }
    // D <= 0 forces p <= 0, so the value under the root is not negative.
    const double r = std::sqrt(-p * p * p);
    // A triple root (p = q = 0) leaves no angle to take.
    if (r == 0.0)
        return -A;
    // Rounding may carry the cosine just past 1.
    const double theta = std::acos(std::clamp(-q / r, -1.0, 1.0));
    // k equals sqrt(-p) and m equals twice that, the amplitude of the three cosine roots. For
    // roots 1, 2 and 3 (a = -6, b = 11, c = -6), p is -1/3 and q is 0; the angles 30, 150 and 270
    // degrees give 3, 1 and 2, and 1 is returned.
    const double k = std::pow(r, kThird);
    const double m = k - p / k;
    const double kTurns[3] = {0.0, 6.2831854820251465, 12.566370964050293};
    double best = 0.0;
    bool found = false;
    double largest = -INFINITY;
    for (double turn : kTurns)
    {
        const double t = m * std::cos((theta + turn) / 3.0) - A;
        largest = std::max(largest, t);
        if (t >= 0.0 && (!found || t < best))
        {
            best = t;
            found = true;
        }
    }
    // With roots -1, -2 and -3 none qualifies, and -1, the one nearest to zero, is returned.
    return found ? best : largest;
}

float SolveLightProbeQuadratic(float a, float b, float c)
{
    // A tiny leading term would make the division below blow up, so the equation is solved as b t
    // + c = 0; if b is tiny too, the triangle stays where it is with t = 0.
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0.0f;
    // For a > 0 this is the larger root: a = 1, b = 1, c = -6 gives (5 - 1) * 0.5 = 2.
    return (std::sqrt(disc) - b) * (0.5f / a);
}

// Does no bounds checks: the first three indices must be valid for both the positions and the hull
// rays, which CellIsUsable establishes for the calls made by WeighCell.
void GetOuterCellWeights(const LightProbeData& data, const Tetrahedron& cell, const Vector3f& point, float weights[4])
{
    const Vector3f* positions = data.m_Positions.data();
    const Vector3f* rays = data.m_Tetrahedralization.m_HullRays.data();
    const Vector3f& p0 = positions[cell.indices[0]];
    const Vector3f& p1 = positions[cell.indices[1]];
    const Vector3f& p2 = positions[cell.indices[2]];
    const Vector3f normal = Cross(p1 - p0, p2 - p0);
    if (Dot(point - p0, normal) > 0.0f)
    {
        // The -1 is the lowest of the four weights, so the walk leaves through neighbors[3], back
        // into the inner tetrahedron.
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        return;
    }
    const Matrix3x4f& m = cell.matrix;
    float coefficients[3];
    // Each matrix row is applied to (x, y, z, 1), giving the polynomial's a, b and c in turn.
    for (int row = 0; row < 3; ++row)
        coefficients[row] = m.Get(row, 0) * point.x + m.Get(row, 1) * point.y + m.Get(row, 2) * point.z + m.Get(row, 3);
    const float t = cell.indices[3] == -1
                        ? (float)SolveLightProbeCubic(coefficients[0], coefficients[1], coefficients[2])
                        : SolveLightProbeQuadratic(coefficients[0], coefficients[1], coefficients[2]);
    // At parameter t the moved triangle lies in a plane through the point, so its barycentric
    // coordinates serve as the weights. One of them is negative when the point is beyond a side of
    // the cell, and the walk then moves on through that side.
    const Vector3f q0 = p0 + rays[cell.indices[0]] * t;
    const Vector3f q1 = p1 + rays[cell.indices[1]] * t;
    const Vector3f q2 = p2 + rays[cell.indices[2]] * t;
    const Vector3f barycentric = ComputeTriangleBarycentric(q0, q1, q2, point);
    weights[0] = barycentric.x;
    weights[1] = barycentric.y;
    weights[2] = barycentric.z;
    weights[3] = 0.0f;
}

namespace
{
    // Every array index the cell's weights would use lies inside its array.
    bool CellIsUsable(const LightProbeData& data, const Tetrahedron& cell)
    {
        const int32_t probes = (int32_t)data.m_Positions.size();
        const bool outer = cell.indices[3] < 0;
        const int32_t rays = (int32_t)data.m_Tetrahedralization.m_HullRays.size();
        // An outer cell's fourth index is a marker and not a probe, so it is skipped; its other
        // three must also have a hull ray.
        for (int i = 0; i < (outer ? 3 : 4); ++i)
        {
            const int32_t index = cell.indices[i];
            if (index < 0 || index >= probes || (outer && index >= rays))
                return false;
        }
        return true;
    }
}

namespace
{
    void WeighCell(const LightProbeData& data, const Tetrahedron& cell, const Vector3f& point, float weights[4])
    {
        if (cell.indices[3] < 0)
        {
            GetOuterCellWeights(data, cell, point, weights);
            return;
        }
        // Taking the offset from vertex 3 makes the matrix's fourth column unnecessary here. At
        // that vertex d is zero and the weights become (0, 0, 0, 1).
        const Vector3f d = point - data.m_Positions[(size_t)cell.indices[3]];
        const Matrix3x4f& m = cell.matrix;
        weights[0] = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
        weights[1] = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
        weights[2] = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
        // The weights sum to 1, so the last follows from the others: 0.5, 0.4 and 0.3 give -0.2, a
        // point beyond the face opposite vertex 3.
        weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
    }
}

bool LightProbeData::GetCellWeights(int32_t cell, const Vector3f& point, float weights[4]) const
{
    const dynamic_array<Tetrahedron>& cells = m_Tetrahedralization.m_Tetrahedra;
    // On failure the weights are left unwritten.
    if (cell < 0 || (size_t)cell >= cells.size() || !CellIsUsable(*this, cells[(size_t)cell]))
        return false;
    WeighCell(*this, cells[(size_t)cell], point, weights);
    return true;
}

void LightProbeData::GetInterpolationWeights(const Vector3f& point, int32_t& tetrahedronIndex, float weights[4]) const
{
    weights[0] = weights[1] = weights[2] = weights[3] = 0.0f;
    const dynamic_array<Tetrahedron>& cells = m_Tetrahedralization.m_Tetrahedra;
    const int32_t n = (int32_t)cells.size();
    if (n == 0)
    {
        tetrahedronIndex = -1;
        return;
    }
    if (tetrahedronIndex < 0 || tetrahedronIndex >= n)
        tetrahedronIndex = 0;
    int32_t previous = -1, beforePrevious = -1;
    int32_t lastWeighed = tetrahedronIndex;
    // Visiting at most as many cells as exist ends the walk even when the neighbour links form a
    // loop.
    for (int32_t step = 0; step < n; ++step)
    {
        const int32_t current = tetrahedronIndex;
        // A damaged cell or neighbour ends the walk at the cell whose
        // weights were written last.
        if (current < 0 || current >= n || !CellIsUsable(*this, cells[(size_t)current]))
        {
            tetrahedronIndex = lastWeighed;
            return;
        }
        const Tetrahedron& cell = cells[(size_t)current];
        WeighCell(*this, cell, point, weights);
        lastWeighed = current;
        if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
            return;
        // Oscillating between two cells: a point on a shared face.
        if (current == beforePrevious)
            return;
        // Keeps the last two cells. In a walk A, B, A the third step finds A in beforePrevious and
        // stops with A's weights.
        beforePrevious = previous;
        previous = current;
        // Finds the lowest weight, whose vertex lies opposite the face to cross. Weights (0.6,
        // -0.1, 0.8, -0.3) lead to neighbors[3]. The strict comparisons give a tie for the lowest
        // to the later vertex.
        const float w0 = weights[0], w1 = weights[1], w2 = weights[2], w3 = weights[3];
        int face = 3;
        if (w0 < w1 && w0 < w2 && w0 < w3)
            face = 0;
        else if (w1 < w2 && w1 < w3)
            face = 1;
        else if (w2 < w3)
            face = 2;
        tetrahedronIndex = cell.neighbors[face];
    }
}
