// Where a system is and how it is scaled, and the bounds of its particles.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
// Shorthand for the channel names and channel helpers that UpdateBounds uses.
typedef ParticleStorage S;

Matrix4x4f TranslationRotationScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    Matrix4x4f m;
    m.SetTRS(position, rotation, scale);
    return m;
}

// The stored bound is passed first on purpose: std::min and std::max return their first argument
// when a comparison is false, so a NaN coordinate in p leaves lo and hi as they were.
void Include(Vector3f& lo, Vector3f& hi, const Vector3f& p)
{
    lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
    hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
}

float LargestComponent(const Vector3f& v)
{
    return std::max(v.x, std::max(v.y, v.z));
}
}

// Derives the matrices, rotation and scales that UpdateBounds, GetBoundsCenterExtents and the
// update steps read from the state, then records the inputs they came from for
// TransformDataAreCurrent. Without a game object or a transform it returns early and the earlier
// values stay.
void ParticleSystem::UpdateTransformData()
{
    if (m_GameObject == nullptr)
        return;
    Transform* own = m_GameObject->QueryTransform();
    if (own == nullptr)
        return;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_Settings;
    // The renderer-driven shapes take the renderer's transform once the
    // shape's renderer sources resolve; until then, the system's own.
    Transform* custom = settings.moveWithTransform == 2 ? settings.moveWithCustomTransform.Resolve() : nullptr;
    const Transform& node = *own;
    const Vector3f position = node.GetPosition();
    const Quaternionf rotation = node.GetRotation();
    // The modes differ in whose scale counts and where it goes. For an unrotated node of local
    // scale 2 under a parent of scale 3, mode 1 gives emitterScale 2 and leaves the parent's scale
    // out, mode 2 gives an unscaled matrix with shapeScale 6, and the default gives the full
    // matrix with emitterScale 6.
    switch (settings.scalingMode)
    {
        case 1:
            state.emitterScale = node.GetLocalScale();
            state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
            state.localToWorld = TranslationRotationScale(position, rotation, state.emitterScale);
            break;
        case 2:
            state.emitterScale = Vector3f(1.0f, 1.0f, 1.0f);
            state.localToWorld = TranslationRotationScale(position, rotation, Vector3f(1.0f, 1.0f, 1.0f));
            state.shapeScale = node.GetWorldScaleLossy();
            break;
        default:
            state.localToWorld = node.GetLocalToWorldMatrix();
            state.shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
            state.emitterScale = node.GetWorldScaleLossy();
            break;
    }
    const float length = Magnitude(rotation);
    // A rotation of almost no length cannot be normalised; the test keeps the division from
    // producing infinities or NaNs.
    state.emitterRotation = length < 1e-30f ? Quaternionf(0.0f, 0.0f, 0.0f, 0.0f) : rotation / length;
    // Copied before the custom branch below replaces localToWorld, so without a custom transform
    // the two matrices are equal.
    state.emitterMatrix = state.localToWorld;
    if (custom != nullptr)
    {
        const Matrix4x4f c = custom->GetLocalToWorldMatrix();
        Matrix4x4f inverse;
        // In a custom space particles live relative to the other transform, so the emitter's
        // matrix becomes inverse(custom) * own. A custom matrix that cannot be inverted, such as
        // one with a zero scale, counts as identity here. The product has to be formed before
        // localToWorld is overwritten with c.
        if (!InvertMatrix4x4Full(c, inverse))
            inverse = Matrix4x4f::identity;
        state.emitterMatrix = inverse * state.localToWorld;
        state.localToWorld = c;
    }
    const Quaternionf local = node.GetLocalRotation();
    const float localLength = Magnitude(local);
    QuaternionToMatrix3x3(localLength < 1e-30f ? Quaternionf() : local / localLength, state.localRotation);
    // Inverts the final localToWorld, so it must follow the custom branch. A singular matrix
    // leaves identity rather than a half-written result.
    if (!InvertMatrix4x4Affine(state.localToWorld, state.worldToLocal))
        state.worldToLocal = Matrix4x4f::identity;
    // A failed read may have filled part of the inputs already. Depth 0 marks them as unusable,
    // and TransformDataAreCurrent then asks for a refresh each time.
    if (!ReadTransformInputs(m_TransformInputs))
        m_TransformInputs.depth = 0;
}

// Copies the local values of the system's transform and its ancestors, walking parentIndices from
// the node upwards until a negative index ends the chain. On false the contents of inputs may be
// partial, so callers must test the result before using them.
bool ParticleSystem::ReadTransformInputs(TransformInputs& inputs) const
{
    const ParticleSystemReadOnlyState& settings = *m_Settings;
    Transform* own = m_GameObject != nullptr ? m_GameObject->QueryTransform() : nullptr;
    // A custom space also depends on a transform outside this parent chain, so the chain alone
    // could not prove the data current.
    if (own == nullptr || settings.moveWithTransform == 2)
        return false;
    const TransformAccess access = own->GetTransformAccess();
    if (access.hierarchy == nullptr)
        return false;
    const TransformHierarchy& hierarchy = *access.hierarchy;
    static_assert(sizeof(TransformTRS) == sizeof(inputs.values[0]), "one element's local values");
    inputs.hierarchy = &hierarchy;
    inputs.scalingMode = settings.scalingMode;
    inputs.space = settings.moveWithTransform;
    inputs.depth = 0;
    for (std::int32_t i = std::int32_t(access.index); i >= 0; i = hierarchy.parentIndices[i])
    {
        // The arrays hold kTransformInputDepth levels. A deeper chain is refused instead of cut
        // short, since a change in an ancestor left out would go unnoticed.
        if (inputs.depth == kTransformInputDepth)
            return false;
        inputs.index[inputs.depth] = i;
        std::memcpy(inputs.values[inputs.depth], &hierarchy.localTransforms[i], sizeof(inputs.values[0]));
        ++inputs.depth;
    }
    return true;
}

// Reads the inputs afresh and compares them with those held from the last UpdateTransformData. A
// true result lets RefreshTransforms skip the matrix work.
bool ParticleSystem::TransformDataAreCurrent() const
{
    const TransformInputs& held = m_TransformInputs;
    if (held.depth == 0)
        return false;
    TransformInputs now;
    // The depths have to match before the memory compares below, which cover just the first
    // now.depth entries; the entries after those are not filled in.
    if (!ReadTransformInputs(now) || now.hierarchy != held.hierarchy || now.depth != held.depth ||
        now.scalingMode != held.scalingMode || now.space != held.space)
        return false;
    // Bits, not values: equal bits give equal data, NaNs included.
    return std::memcmp(now.index, held.index, sizeof(now.index[0]) * size_t(now.depth)) == 0 &&
           std::memcmp(now.values, held.values, sizeof(now.values[0]) * size_t(now.depth)) == 0;
}

// Computes boundsMin and boundsMax in simulation space, either from the particles' positions or
// from the ranges of the start values, then widens them by one margin for the particles' size.
// GetBoundsCenterExtents does the conversion to world space.
void ParticleSystem::UpdateBounds()
{
    ParticleStorage& storage = *m_Particles;
    ParticleSystemState& state = *m_State;
    const ParticleSystemReadOnlyState& settings = *m_Settings;
    const ParticleSystemModules& modules = *m_Modules;
    const size_t count = storage.GetCount();

    // Four-wide readers see the last particle in the spare slots.
    if (count > 0 && (count & 3) != 0)
    {
        // Room must exist before the spare slots are written. With 5 particles the capacity asked
        // for is 32, and slots 5, 6 and 7 receive copies of particle 4. Channel pointers are
        // fetched after this call, because growing may move the arrays.
        storage.Reserve((count + 31) & ~size_t(31));
        for (size_t i = count; i < ((count + 3) & ~size_t(3)); ++i)
        {
            for (int c = 0; c < S::kFloatChannelCount; ++c)
                if (storage.IsPresent(S::FloatChannel(c)))
                    storage.Get(S::FloatChannel(c))[i] = storage.Get(S::FloatChannel(c))[count - 1];
            for (int c = 0; c < S::kWordChannelCount; ++c)
                if (storage.IsPresent(S::WordChannel(c)))
                    storage.Get(S::WordChannel(c))[i] = storage.Get(S::WordChannel(c))[count - 1];
        }
    }

    const float inf = __builtin_inff();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    // Procedural systems are bounded from their start values, unless a script has changed the
    // particles, in which case the positions have to be read.
    const bool exact = !state.proceduralUpdate || state.scriptModified;
    if (exact)
    {
        if (count == 0)
        {
            // An empty system gets a tiny box instead of the inverted infinities of lo and hi:
            // around the emitter in world space, around the origin otherwise.
            const Vector3f centre = settings.moveWithTransform == 1 ? state.emitterMatrix.GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
            state.boundsMin = centre - Vector3f(0.00001f, 0.00001f, 0.00001f);
            state.boundsMax = centre + Vector3f(0.00001f, 0.00001f, 0.00001f);
            return;
        }
        const float* px = storage.Get(S::kPositionX);
        const float* py = storage.Get(S::kPositionY);
        const float* pz = storage.Get(S::kPositionZ);
        // Axis by axis in four lanes, as Include takes them; the lanes hold
        // no NaN (one never wins a comparison), so joining them changes
        // nothing.
        const float* axes[3] = {px, py, pz};
        float los[3], his[3];
        for (int a = 0; a < 3; ++a)
        {
            float l[4] = {inf, inf, inf, inf}, h[4] = {-inf, -inf, -inf, -inf};
            const float* v = axes[a];
            size_t i = 0;
            // Six particles make one block of four; particles 4 and 5 then go through lane 0 in
            // the loop below.
            for (; i + 4 <= count; i += 4)
                for (int k = 0; k < 4; ++k)
                {
                    l[k] = v[i + k] < l[k] ? v[i + k] : l[k];
                    h[k] = h[k] < v[i + k] ? v[i + k] : h[k];
                }
            for (; i < count; ++i)
            {
                l[0] = v[i] < l[0] ? v[i] : l[0];
                h[0] = h[0] < v[i] ? v[i] : h[0];
            }
            los[a] = std::min(std::min(l[0], l[1]), std::min(l[2], l[3]));
            his[a] = std::max(std::max(h[0], h[1]), std::max(h[2], h[3]));
        }
        lo = Vector3f(los[0], los[1], los[2]);
        hi = Vector3f(his[0], his[1], his[2]);
        // Stretched billboards reach back along their velocity; a particle
        // at rest reaches by the velocity scale alone (no length term).
        if (const ParticleSystemRenderer* renderer = FindRenderer(); renderer != nullptr && renderer->GetSettings().m_RenderMode == 1)
        {
            const float velocityScale = renderer->GetSettings().m_VelocityScale;
            const float lengthScale = renderer->GetSettings().m_LengthScale;
            for (size_t i = 0; i < count; ++i)
            {
                Vector3f v(storage.Get(S::kVelocityX)[i], storage.Get(S::kVelocityY)[i], storage.Get(S::kVelocityZ)[i]);
                if (storage.IsPresent(S::kAnimatedVelocityX))
                    v += Vector3f(storage.Get(S::kAnimatedVelocityX)[i], storage.Get(S::kAnimatedVelocityY)[i], storage.Get(S::kAnimatedVelocityZ)[i]);
                const float sq = Dot(v, v);
                // The reach back is speed * velocityScale + size * lengthScale. Speed 2, velocity
                // scale 0.5, size 1 and length scale 3 give a factor of 0.5 + 3 / 2 = 2, so the
                // tail lies 4 units behind. The test on sq avoids dividing by zero.
                const float factor = sq <= 1e-30f ? velocityScale : velocityScale + storage.Get(S::kStartSizeX)[i] * lengthScale / std::sqrt(sq);
                Include(lo, hi, Vector3f(px[i], py[i], pz[i]) - v * factor);
            }
        }
    }
    else
    {
        const ValueRange speed = modules.initial.startSpeed.FindMinMax();
        const ValueRange lifetime = modules.initial.startLifetime.FindMinMax();
        const float longest = lifetime.upper;
        // The estimate starts as a point at the origin and stretches along z by the extreme speeds
        // over the longest lifetime: speeds from -1 to 5 and a lifetime of 2 span z from -2 to 10.
        lo = hi = Vector3f(0.0f, 0.0f, 0.0f);
        Include(lo, hi, Vector3f(0.0f, 0.0f, speed.lower * longest));
        Include(lo, hi, Vector3f(0.0f, 0.0f, speed.upper * longest));
        if (modules.shape.enabled)
        {
            const float travel[2] = {std::min(speed.lower * longest, 0.0f), std::max(speed.upper * longest, 0.0f)};
            modules.shape.CalculateBounds(state.shapeBounds, lo, hi, state.shapeScale, travel);
        }
        // Displacement under constant acceleration, half of g times t squared: a lifetime of 2
        // multiplies gravity by 2. Outside world space the vector is turned into local space,
        // where these bounds are kept.
        Vector3f g = modules.initial.GetGravity(settings, state) *
                     (0.5f * longest * longest * modules.initial.gravityModifier.GetScalar());
        if (settings.moveWithTransform != 1)
            g = state.worldToLocal.MultiplyVector3(g);
        // Each axis widens on the side gravity pulls towards, and the other side stays, because
        // young particles have hardly been displaced.
        hi += Vector3f(std::max(g.x, 0.0f), std::max(g.y, 0.0f), std::max(g.z, 0.0f));
        lo += Vector3f(std::min(g.x, 0.0f), std::min(g.y, 0.0f), std::min(g.z, 0.0f));
        AddMotionModuleBounds(modules.velocity, modules.force, state.worldToLocal, longest, lo, hi);
        if (const ParticleSystemRenderer* renderer = FindRenderer(); renderer != nullptr && renderer->GetSettings().m_RenderMode == 1)
        {
            const float fastest = std::max(std::fabs(speed.lower), std::fabs(speed.upper));
            const ValueRange size = (modules.initial.size3D ? modules.initial.startSizeY : modules.initial.startSize).FindMinMax();
            float grow = fastest * std::fabs(renderer->GetSettings().m_VelocityScale);
            if (fastest > 1e-6f)
                grow += std::fabs(renderer->GetSettings().m_LengthScale) * size.upper;
            lo -= Vector3f(grow, grow, grow);
            hi += Vector3f(grow, grow, grow);
        }
    }

    // The particles' own size, per axis with 3D sizes.
    const bool size3D = modules.initial.size3D;
    const float x = modules.initial.startSize.FindMinMax().upper;
    Vector3f m = size3D ? Vector3f(x, modules.initial.startSizeY.FindMinMax().upper, modules.initial.startSizeZ.FindMinMax().upper)
                        : Vector3f(x, x, x);
    if (modules.size.enabled)
        m = m * modules.size.x.FindMinMax().upper;
    if (modules.sizeBySpeed.enabled)
        m = m * modules.sizeBySpeed.x.FindMinMax().upper;
    const ParticleSystemRenderer* renderer = FindRenderer();
    if (renderer != nullptr && renderer->GetSettings().m_RenderMode == kParticleRenderMesh)
        m = ScaleByParticleMeshExtent(m, renderer->GetMeshBoundsMin(), renderer->GetMeshBoundsMax(), size3D);
    // One margin serves all three axes, so the largest size is taken. Sizes set by scripts can
    // exceed the start size, hence the floor of maxScriptSize.
    float v = std::max(LargestComponent(m), state.maxScriptSize);
    // A pivot moves the particle off its position by up to v times its
    // largest component.
    if (renderer != nullptr)
    {
        const Vector3f& pivot = renderer->GetSettings().m_Pivot;
        const float reach = v * std::max(std::fabs(pivot.x), std::max(std::fabs(pivot.y), std::fabs(pivot.z)));
        lo -= Vector3f(reach, reach, reach);
        hi += Vector3f(reach, reach, reach);
    }
    // Lit particles reach as far as their light does.
    if (modules.lights.enabled)
        v *= modules.lights.GetBoundsSizeFactor();
    v *= 0.71f;
    // World-space bounds skip the matrix in GetBoundsCenterExtents, so the emitter's scale has to
    // enter the margin here. In the other spaces localToWorld is applied there.
    if (settings.moveWithTransform == 1)
        v *= LargestComponent(state.emitterScale);
    // Sprites larger than the first one draw larger than the start size.
    if (modules.uv.enabled && modules.uv.mode == 1)
        v *= LargestSpriteSizeRatio(modules.uv.spriteFrames.data(), modules.uv.spriteFrames.size());
    state.boundsMin = lo - Vector3f(v, v, v);
    state.boundsMax = hi + Vector3f(v, v, v);
}

// Starts at 1, so smaller frames never shrink the margin, and an empty list returns 1 without
// touching frames.
float LargestSpriteSizeRatio(const SpriteFrameRect* frames, size_t count)
{
    // Every frame counts, the last one too: a margin that left out the last
    // sprite could cull it while it shows.
    float largest = 1.0f;
    for (size_t k = 0; k < count; ++k)
        largest = std::max(largest, std::max(frames[k].widthRatio, frames[k].heightRatio));
    return largest;
}

// Turns a particle size into the size of the box its mesh can fill. The negated comparison below
// also rejects NaN bounds, which would otherwise spread into the system's bounds.
Vector3f ScaleByParticleMeshExtent(const Vector3f& size, const Vector3f& meshMin, const Vector3f& meshMax, bool size3D)
{
    // The renderer's bounds before any mesh resolved (or with none) are
    // all zero or empty: nothing to scale by.
    for (int a = 0; a < 3; ++a)
        if (!(meshMin[a] <= meshMax[a]) || !std::isfinite(meshMin[a]) || !std::isfinite(meshMax[a]))
            return size;
    if (meshMin == Vector3f(0, 0, 0) && meshMax == Vector3f(0, 0, 0))
        return size;
    Vector3f extent;
    // Measured from the mesh's origin rather than its centre: a mesh from x = 1 to x = 3 gets an
    // extent of 6, not 2.
    for (int a = 0; a < 3; ++a)
        extent[a] = 2.0f * std::max(std::fabs(meshMin[a]), std::fabs(meshMax[a]));
    if (!size3D)
    {
        const float largest = LargestComponent(extent);
        extent = Vector3f(largest, largest, largest);
    }
    return Vector3f(size.x * extent.x, size.y * extent.y, size.z * extent.z);
}

// Gives the bounds in world space. With moveWithTransform 1 they are there already; otherwise the
// centre and the extents go through localToWorld.
void ParticleSystem::GetBoundsCenterExtents(Vector3f& center, Vector3f& extents) const
{
    const ParticleSystemState& state = *m_State;
    center = (state.boundsMin + state.boundsMax) * 0.5f;
    extents = (state.boundsMax - state.boundsMin) * 0.5f;
    if (m_Settings->moveWithTransform == 1)
        return;
    const Matrix4x4f& m = state.localToWorld;
    const Vector3f c = m.MultiplyPoint3(center);
    Vector3f e;
    // Absolute matrix entries give the axis-aligned box around the transformed box. A quarter turn
    // about z takes extents (1, 2, 3) to (2, 1, 3), whatever the signs in the matrix.
    for (int r = 0; r < 3; ++r)
        (&e.x)[r] = std::fabs(m.Get(r, 0)) * extents.x + std::fabs(m.Get(r, 1)) * extents.y + std::fabs(m.Get(r, 2)) * extents.z;
    center = c;
    extents = e;
}
