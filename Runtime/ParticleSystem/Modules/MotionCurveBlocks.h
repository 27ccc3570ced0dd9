#pragma once

// What the motion modules (velocity, force, limit velocity) share: a curve's
// block of four lanes with random values the caller drew (the axes of one
// value take three draws of one stream), the check that the curves of a
// group share one mode, the choice of a loop instantiation once per call,
// and the 3x3 matrices that carry a module's vectors into the simulation
// space.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/CurvePolynomials.h"
#include "Runtime/ParticleSystem/ParticleCurveVariants.h"

// The one text of a group whose curves differ in mode: such a group would
// read curve data some of its curves lack, so it is skipped.
inline constexpr const char* kMixedVelocityCurveModes = "Particle Velocity curves must all be in the same mode";

inline bool CurvesShareMode(std::initializer_list<const MinMaxCurve*> curves)
{
    const MinMaxCurveMode mode = (*curves.begin())->GetMode();
    for (const MinMaxCurve* curve : curves)
        if (curve->GetMode() != mode)
            return false;
    return true;
}

// A 3x3 matrix as three columns.
struct MotionMatrix3
{
    Vector3f columns[3];

    static MotionMatrix3 Identity() { return {{Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)}}; }
    static MotionMatrix3 LinearPartOf(const Matrix4x4f& m)
    {
        return {{m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()}};
    }
    Vector3f Apply(float x, float y, float z) const
    {
        return Vector3f(columns[0].x * x + (columns[1].x * y + columns[2].x * z),
                        columns[0].y * x + (columns[1].y * y + columns[2].y * z),
                        columns[0].z * x + (columns[1].z * y + columns[2].z * z));
    }
    bool IsIdentity() const
    {
        const MotionMatrix3 i = Identity();
        for (int c = 0; c < 3; ++c)
            if (!(columns[c] == i.columns[c]))
                return false;
        return true;
    }
};

// Carries a module's vector (a velocity or a force) into the simulation
// space. Only the module in world space under a local simulation, or the
// reverse, turns; a world-space module takes the emitter's scale.
MotionMatrix3 GetModuleToSimulationMatrix(bool simulationIsWorld, bool moduleInWorldSpace, const Matrix4x4f& localToWorld,
                                          const Matrix4x4f& worldToLocal, const Vector3f& scale);

// Adds M times the three axis curves' values to out, scaled by the
// particle's time step when steps is given, over whole blocks from first.
// draw(i, r, used) fills the block's three random values per lane; used
// says whether the variant reads them.
template<CurveKernelVariant V, class Draw>
void AddAxisCurves(const MinMaxCurve* const axes[3], const MotionMatrix3& M, const float* agePercent, std::size_t first,
                   std::size_t end, float* const out[3], const float* steps, Draw&& draw)
{
    for (std::size_t i = first; i < end; i += 4)
    {
        float times[4] = {};
        if constexpr (CurveVariantReadsTime(V))
            LifetimeCurveTimes4(agePercent + i, times);
        float r[3][4] = {};
        draw(i, r, CurveVariantDraws(V));
        float v[3][4];
        for (int a = 0; a < 3; ++a)
            EvaluateCurveBlockWith<V>(*axes[a], times, r[a], v[a]);
        for (int l = 0; l < 4; ++l)
        {
            Vector3f w = M.Apply(v[0][l], v[1][l], v[2][l]);
            if (steps != nullptr)
                w = w * steps[i + l];
            out[0][i + l] += w.x;
            out[1][i + l] += w.y;
            out[2][i + l] += w.z;
        }
    }
}

// One axis of a velocity or force in closed form over the particle's
// normalised age: its value, single and double integral from 0 to t, the
// form chosen by the mode of the group's first curve.
class AxisClosedForm
{
public:
    // Forms made once per call; twoSegment when every axis has the
    // polynomial flag.
    AxisClosedForm(const MinMaxCurve& curve, MinMaxCurveMode groupMode, bool twoSegment, bool doubleIntegral);
    float Integral(float t, float r) const;
    float DoubleIntegral(float t, float r) const;

private:
    enum class Form { Constant, TwoConstants, TwoSegment, MultiSegment };
    float Blend(float lo, float hi, float r) const { return m_TwoCurves ? lo + (hi - lo) * r : hi; }

    const MinMaxCurve& m_Curve;
    Form m_Form;
    bool m_TwoCurves;
    TwoSegmentPolynomialPair m_Single;
    TwoSegmentPolynomialPair m_Double;
    MultiSegmentPolynomialPair m_MultiSingle;
    MultiSegmentPolynomialPair m_MultiDouble;
};

class ParticleStorage;
class ParticleSystemReadOnlyState;
struct ParticleSystemState;

// Every live particle at its age (lifetime L): a velocity's closed forms
// add M (L I) to the position and M v to the animated velocity; a force's
// add M (L^2 J) to the position and M (L I) to the velocity. The random
// values are those of the per-step update (three draws of salt). Axes of
// mixed modes add nothing.
enum class ClosedFormKind
{
    Velocity,
    Force,
};
void ApplyClosedForms(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                      ClosedFormKind kind, std::uint32_t salt, bool inWorldSpace, const MinMaxCurve* const axes[3]);
// The box the axes' displacement can reach within a lifetime of longest, in
// the system's local space.
void GetClosedFormBounds(ClosedFormKind kind, const MinMaxCurve* const axes[3], bool inWorldSpace, const Matrix4x4f& worldToLocal,
                         float longest, Vector3f& lower, Vector3f& upper);

// A box of world-space extents carried into local space: its corners
// turned by worldToLocal without the translation, then boxed again.
void CarryExtentsIntoLocalSpace(const Matrix4x4f& worldToLocal, Vector3f& lower, Vector3f& upper);

// The same with the variant chosen at run time, for loops that pick it per
// block.
inline void EvaluateCurveBlockWith(CurveKernelVariant variant, const MinMaxCurve& curve, const float times[4], const float r[4],
                                   float out[4], CurveEvaluationCaches caches = {})
{
    WithCurveVariant(variant, [&](auto tag) { EvaluateCurveBlockWith<decltype(tag)::value>(curve, times, r, out, caches); });
}
