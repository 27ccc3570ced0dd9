/*
 * Adds the module's lifetime curves to the particles in one of two ways. The stepped path
 * evaluates the curves at the current age and adds the result to the animated velocity, leaving
 * orbital and radial motion to a separate kernel. The closed-form path integrates the linear
 * curves from birth to the current age and adds both displacement and velocity at once; it takes a
 * kind and a salt, so a force can use it as well. Both paths need the three axes of a group to
 * share one curve mode, and both map the result into simulation space through the same matrix.
 */
#include "Runtime/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/Modules/MotionCurveBlocks.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/VelocityKernels.h"

typedef ParticleStorage S;

// Picks the matrix from the two spaces. Local curves in a world simulation take the linear part of
// localToWorld, and two local spaces need no change. Curves given in world space also take the
// emitter scale, whichever space the simulation uses. Translation is left out because velocities
// and displacements are directions, not points.
MotionMatrix3 GetModuleToSimulationMatrix(bool simulationIsWorld, bool moduleInWorldSpace, const Matrix4x4f& localToWorld,
                                          const Matrix4x4f& worldToLocal, const Vector3f& scale)
{
    if (simulationIsWorld && !moduleInWorldSpace)
        return MotionMatrix3::LinearPartOf(localToWorld);
    if (!simulationIsWorld && moduleInWorldSpace)
    {
        MotionMatrix3 m = MotionMatrix3::LinearPartOf(worldToLocal);
        // Scaling the columns applies the scale to the world-space input before it is turned into
        // local space. With a scale of (2, 1, 1), an input along x comes out twice as long while y
        // and z keep their length.
        m.columns[0] = m.columns[0] * scale.x;
        m.columns[1] = m.columns[1] * scale.y;
        m.columns[2] = m.columns[2] * scale.z;
        return m;
    }
    // The mixed cases have returned by now, so module and simulation are both in world space here
    // and the scale alone is left.
    if (simulationIsWorld)
        return {{Vector3f(scale.x, 0, 0), Vector3f(0, scale.y, 0), Vector3f(0, 0, scale.z)}};
    return MotionMatrix3::Identity();
}

// Rebuilds an axis-aligned box around the eight turned corners, so lower stays below upper after a
// rotation. The new box can be larger than the turned one.
void CarryExtentsIntoLocalSpace(const Matrix4x4f& worldToLocal, Vector3f& lower, Vector3f& upper)
{
    Matrix4x4f turn = worldToLocal;
    // The extents are displacements, so the translation must go; otherwise the system's own
    // position would be added to the bounds.
    turn.Get(0, 3) = turn.Get(1, 3) = turn.Get(2, 3) = 0.0f;
    const MinMaxAABB box = TransformMinMaxAABBCorners(MinMaxAABB(lower, upper), turn);
    lower = box.m_Min;
    upper = box.m_Max;
}

// The form follows the mode of the whole group, not of this curve, so the three axes take the same
// branch. Without doubleIntegral the second polynomial stays an unintegrated copy, and
// DoubleIntegral then holds only for the constant forms.
AxisClosedForm::AxisClosedForm(const MinMaxCurve& curve, MinMaxCurveMode groupMode, bool twoSegment, bool doubleIntegral)
    : m_Curve(curve), m_TwoCurves(groupMode == MinMaxCurveMode::TwoCurves), m_Single(), m_Double()
{
    if (groupMode == MinMaxCurveMode::Constant)
        m_Form = Form::Constant;
    else if (groupMode == MinMaxCurveMode::TwoConstants)
        m_Form = Form::TwoConstants;
    else if (twoSegment)
    {
        m_Form = Form::TwoSegment;
        m_Single = TwoSegmentPolynomialPair::FromMinMaxCurve(curve);
        // The copy comes before PrepareIntegral because both integrals must start from the plain
        // polynomials. The multi-segment branch keeps the same order.
        m_Double = m_Single;
        m_Single.PrepareIntegral();
        if (doubleIntegral)
            m_Double.PrepareDoubleIntegral();
    }
    else
    {
        m_Form = Form::MultiSegment;
        MultiSegmentPolynomialPair::FromMinMaxCurve(curve, m_MultiSingle);
        m_MultiDouble = m_MultiSingle;
        m_MultiSingle.Integrate();
        if (doubleIntegral)
            m_MultiDouble.DoubleIntegrate();
    }
}

// Integrates over normalised age, so the caller still multiplies by the lifetime. A constant 3 at
// t = 0.5 gives 1.5, which is 6 units for a lifetime of 4 seconds.
float AxisClosedForm::Integral(float t, float r) const
{
    switch (m_Form)
    {
        case Form::Constant:
            return m_Curve.GetScalar() * t;
        case Form::TwoConstants:
            // The value drawn between two constants does not change with age, so its integral is
            // the value times t.
            return m_Curve.Evaluate(t, r) * t;
        case Form::TwoSegment:
            return Blend(TwoSegmentPolynomialPair::EvaluateIntegral(m_Single.min, t),
                         TwoSegmentPolynomialPair::EvaluateIntegral(m_Single.max, t), r);
        case Form::MultiSegment:
        default:
        {
            // The evaluator works on four times at once; the same time fills the lanes and lane 0
            // is read back.
            const float times[4] = {t, t, t, t};
            float lo[4], hi[4];
            m_MultiSingle.min.EvaluateIntegral4(times, lo);
            m_MultiSingle.max.EvaluateIntegral4(times, hi);
            return Blend(lo[0], hi[0], r);
        }
    }
}

// Integrates twice over normalised age, so the caller multiplies by the lifetime squared. A
// constant 4 at t = 0.5 gives 0.25 * 2 = 0.5; with a lifetime of 2 seconds that is 2 units, the
// same as half of 4 times one second squared.
float AxisClosedForm::DoubleIntegral(float t, float r) const
{
    switch (m_Form)
    {
        case Form::Constant:
            return t * t * (m_Curve.GetScalar() * 0.5f);
        case Form::TwoConstants:
            return t * t * (m_Curve.Evaluate(t, r) * 0.5f);
        case Form::TwoSegment:
            return Blend(TwoSegmentPolynomialPair::EvaluateDoubleIntegral(m_Double.min, t),
                         TwoSegmentPolynomialPair::EvaluateDoubleIntegral(m_Double.max, t), r);
        case Form::MultiSegment:
        default:
        {
            const float times[4] = {t, t, t, t};
            float lo[4], hi[4];
            m_MultiDouble.min.EvaluateDoubleIntegral4(times, lo);
            m_MultiDouble.max.EvaluateDoubleIntegral4(times, hi);
            return Blend(lo[0], hi[0], r);
        }
    }
}

namespace
{
// Fills position with the way from simulation space into local space and velocity with the way
// back. Both are indexed by column, then row. A local simulation gets two identities, which the
// flag reports.
void GetOrbitalMatrices(bool simulationIsWorld, const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal,
                        OrbitalTransforms& out)
{
    // The orbit is always computed in the system's local space.
    const Matrix4x4f& a = simulationIsWorld ? localToWorld : Matrix4x4f::identity;
    const Matrix4x4f& b = simulationIsWorld ? worldToLocal : Matrix4x4f::identity;
    for (int c = 0; c < 4; ++c)
        for (int j = 0; j < 4; ++j)
        {
            // Velocity has no fourth column: a direction must not pick up the translation.
            if (c < 3)
                out.velocity[c][j] = a.Get(j, c);
            out.position[c][j] = b.Get(j, c);
        }
    out.identity = !simulationIsWorld;
}

// True when a group can be skipped: the scalars are all zero and the governing mode involves no
// random draw. In the two-constant and two-curve modes a zero scalar does not count as proof, so
// the group still runs.
bool IdleUnlessDrawn(const MinMaxCurve& governing, std::initializer_list<const MinMaxCurve*> scalars)
{
    for (const MinMaxCurve* curve : scalars)
        if (curve->GetScalar() != 0.0f)
            return false;
    const MinMaxCurveMode mode = governing.GetMode();
    return mode == MinMaxCurveMode::Constant || mode == MinMaxCurveMode::Curve;
}
}

// A mode mismatch among the linear axes stops the whole update, orbital part and speed modifier
// included. The speed modifier goes first because the orbital kernel is handed its channel.
void VelocityModule::Update(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                            std::size_t first, std::size_t end, const float* deltaTime4) const
{
    if (!CurvesShareMode({&x, &y, &z}))
    {
        ErrorString(kMixedVelocityCurveModes);
        return;
    }
    if (first >= end)
        return;
    const bool world = mainSettings.moveWithTransform == 1;
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    if (storage.Has(S::kHasSpeedModifier))
        EvaluateLifetimeCurve(speedModifier, seeds, age, first, end, kSpeedModifierSalt, storage.Get(S::kSpeedModifier));

    storage.MarkAnimatedVelocityWritten();
    float* const animated[3] = {storage.Get(S::kAnimatedVelocityX), storage.Get(S::kAnimatedVelocityY),
                                storage.Get(S::kAnimatedVelocityZ)};
    // An idle linear group skips just this block; the orbital group has its own test below.
    if (!IdleUnlessDrawn(x, {&x, &y, &z}))
    {
        const MotionMatrix3 M =
            GetModuleToSimulationMatrix(world, inWorldSpace, state.localToWorld, state.worldToLocal, state.emitterScale);
        const MinMaxCurve* const axes[3] = {&x, &y, &z};
        // One triple per particle gives x, y and z a number each. The draw is skipped when the
        // chosen variant does not use it.
        const auto draw = [&](std::size_t i, float r[3][4], bool used) {
            if (used)
                DrawTriple4(seeds + i, kLinearSalt, r);
        };
        WithCurveVariant(SelectGroupKernelVariant(axes, 3), [&](auto tag) {
            AddAxisCurves<decltype(tag)::value>(axes, M, age, first, end, animated, nullptr, draw);
        });
    }

    // The offsets are left out of the test because moving the centre has no effect without orbital
    // or radial speed.
    if (IdleUnlessDrawn(orbitalX, {&orbitalX, &orbitalY, &orbitalZ, &radial}))
        return;
    // A group's kernel follows its x curve: the others must hold the same
    // forms, or it would read curves they lack.
    if (!CurvesShareMode({&orbitalX, &orbitalY, &orbitalZ}) || !CurvesShareMode({&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ}))
    {
        ErrorString(kMixedVelocityCurveModes);
        return;
    }
    OrbitalTransforms transforms;
    GetOrbitalMatrices(world, state.localToWorld, state.worldToLocal, transforms);
    const ParticleArrays arrays = {storage.Get(S::kPositionX),
                                   storage.Get(S::kPositionY),
                                   storage.Get(S::kPositionZ),
                                   animated[0],
                                   animated[1],
                                   animated[2],
                                   storage.Has(S::kHasSpeedModifier) ? storage.Get(S::kSpeedModifier) : nullptr,
                                   seeds,
                                   age};
    const OrbitalCurves curves = {{&orbitalX, &orbitalY, &orbitalZ}, {&orbitalOffsetX, &orbitalOffsetY, &orbitalOffsetZ}, &radial};
    RunOrbitalVelocity(curves, arrays, first, end, transforms, deltaTime4);
}

// Results are added to position and velocity, so the arrays must hold the birth state; a second
// run would count the motion twice. For a force the curves are accelerations: one integral gives
// the velocity and two give the displacement. Differing modes return without a message, unlike in
// Update.
void ApplyClosedForms(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state, ParticleStorage& storage,
                      ClosedFormKind kind, std::uint32_t salt, bool inWorldSpace, const MinMaxCurve* const axes[3])
{
    if (storage.GetCount() == 0 || !CurvesShareMode({axes[0], axes[1], axes[2]}))
        return;
    const MotionMatrix3 M = GetModuleToSimulationMatrix(mainSettings.moveWithTransform == 1, inWorldSpace, state.localToWorld,
                                                        state.worldToLocal, state.emitterScale);
    // One axis without a valid two-segment polynomial sends all three to the multi-segment form.
    const bool twoSegment = axes[0]->IsPolynomialValid() && axes[1]->IsPolynomialValid() && axes[2]->IsPolynomialValid();
    const bool force = kind == ClosedFormKind::Force;
    const MinMaxCurveMode mode = axes[0]->GetMode();
    const AxisClosedForm forms[3] = {AxisClosedForm(*axes[0], mode, twoSegment, force), AxisClosedForm(*axes[1], mode, twoSegment, force),
                                     AxisClosedForm(*axes[2], mode, twoSegment, force)};
    const std::uint32_t* seeds = storage.Get(S::kRandomSeed);
    const float* age = storage.Get(S::kAgePercent);
    const float* inv = storage.Get(S::kInvStartLifetime);
    // The y and z channels are reached by adding 1 and 2, so the three must stay consecutive in
    // the channel enumeration.
    const S::FloatChannel moved = force ? S::kVelocityX : S::kAnimatedVelocityX;
    if (!force)
        storage.MarkAnimatedVelocityWritten();
    float* position[3] = {storage.Get(S::kPositionX), storage.Get(S::kPositionY), storage.Get(S::kPositionZ)};
    float* velocity[3] = {storage.Get(moved), storage.Get(S::FloatChannel(moved + 1)), storage.Get(S::FloatChannel(moved + 2))};
    for (std::size_t i = 0; i < storage.GetCount(); ++i)
    {
        const float t = age[i] * 0.01f;
        const float lifetime = 1.0f / inv[i];
        float r[3], dp[3], dv[3];
        ParticleRandom01Triple(seeds[i], salt, r);
        for (int a = 0; a < 3; ++a)
        {
            const float integral = lifetime * forms[a].Integral(t, r[a]);
            // Each integration over normalised age leaves out one factor of lifetime, so the
            // double integral needs it squared.
            dp[a] = force ? (lifetime * lifetime) * forms[a].DoubleIntegral(t, r[a]) : integral;
            dv[a] = force ? integral : axes[a]->Evaluate(t, r[a]);
        }
        const Vector3f p = M.Apply(dp[0], dp[1], dp[2]);
        const Vector3f v = M.Apply(dv[0], dv[1], dv[2]);
        for (int a = 0; a < 3; ++a)
        {
            position[a][i] += (&p.x)[a];
            velocity[a][i] += (&v.x)[a];
        }
    }
}

// Scales each axis's integral range by the longest lifetime, squared for a force. A velocity range
// of -0.5 to 2 with a longest lifetime of 4 gives -2 to 8.
void GetClosedFormBounds(ClosedFormKind kind, const MinMaxCurve* const axes[3], bool inWorldSpace, const Matrix4x4f& worldToLocal,
                         float longest, Vector3f& lower, Vector3f& upper)
{
    const bool force = kind == ClosedFormKind::Force;
    const float reach = force ? longest * longest : longest;
    for (int a = 0; a < 3; ++a)
    {
        const ValueRange range = force ? axes[a]->FindDoubleIntegralMinMax() : axes[a]->FindIntegralMinMax();
        (&lower.x)[a] = reach * range.lower;
        (&upper.x)[a] = reach * range.upper;
    }
    if (inWorldSpace)
        CarryExtentsIntoLocalSpace(worldToLocal, lower, upper);
}

// Passes the same salt as the linear draw in Update.
void VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state,
                                      ParticleStorage& storage) const
{
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    ApplyClosedForms(mainSettings, state, storage, ClosedFormKind::Velocity, kLinearSalt, inWorldSpace, axes);
}

void VelocityModule::GetProceduralBounds(const Matrix4x4f& worldToLocal, float longest, Vector3f& lower, Vector3f& upper) const
{
    const MinMaxCurve* const axes[3] = {&x, &y, &z};
    GetClosedFormBounds(ClosedFormKind::Velocity, axes, inWorldSpace, worldToLocal, longest, lower, upper);
}
