// Where each new particle of a batch starts and where it heads: the shape
// matrix, one generator per shape and arc (or radius) mode, and the
// placement that moves shape-local points into the simulation space. Four
// particles at a time, each slot drawing from its own generator, so the
// draw order per slot is what the shapes are tuned to.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/ShapeModuleMath.h"
#include "Runtime/ParticleSystem/Modules/ShapeModulePlacement.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"

namespace
{
constexpr float kTwoPi = ShapePlacementDetail::kTwoPi;
constexpr float kEpsilonSq = ShapePlacementDetail::kEpsilonSq;

// Rounding can push an expression such as 1 - z * z slightly below zero; that gives 0 here and not
// a NaN. A NaN input fails the comparison and gives 0 as well.
float SafeSqrt(float v)
{
    return v > 0.0f ? std::sqrt(v) : 0.0f;
}

// Cosine and sine of four angles in radians.
void SinCos4(const float radians[4], float c[4], float s[4])
{
    // The factor is 1 / (2 * pi), because the four-lane helpers take turns: pi radians go in as
    // 0.5.
    const ShapeF4 turns = ShapeLoad4(radians) * 0.15915494f;
    ShapeStore4(c, ShapeCosTurns4(turns));
    ShapeStore4(s, ShapeSinTurns4(turns));
}

// How the angle (or the edge's place) of a particle is chosen.
struct ModeRule
{
    // Numbered as in MultiModeParameter; ChooseModeValues treats anything but 0, 1 and 2 as burst
    // spread.
    std::int32_t mode;
    // The range [0, range): the arc in radians or the edge's half length.
    float range;
    // Width of the grid the values snap to, 0 for no snapping. A full arc with spread 0.25 snaps
    // to quarter turns.
    float spreadStep;
    // Loop and ping-pong sweep from the current phase back to the previous.
    float phase;
    // Birth fraction 0 lands on phase and fraction 1 on previousPhase, so a batch fills the whole
    // stretch swept since the last step.
    float previousPhase;
    // Turns to radians for the arc; 1 for the edge.
    float phaseScale;
    // Burst spread's divisor.
    float burstStep;
};

// In burst mode, 8 particles on a full arc are 1/8 of it, or 45 degrees, apart and end at 315,
// since one at 360 would coincide with the first. On an arc of 180 degrees, 5 particles are 1/4
// apart and sit at 0, 45, 90, 135 and 180.
ModeRule MakeArcRule(const ShapeModule& m, std::uint32_t n)
{
    ModeRule r;
    r.mode = m.arc.mode;
    r.range = m.arc.value * (std::numbers::pi_v<float> / 180.0f);
    r.spreadStep = r.range * m.arc.spread;
    r.phase = m.arcPhase[0];
    r.previousPhase = m.arcPhase[1];
    r.phaseScale = kTwoPi;
    // A full turn spreads n particles n ways; anything less puts one on
    // each end.
    const float h = m.arc.value == 360.0f ? float(n) : (n == 1 ? 1.0f : float(n) - 1.0f);
    // With n at 0, h is 0 or -1, and the step stays 0 instead of coming from a division by zero or
    // a negative count.
    r.burstStep = h > 0.0f ? 1.0f / h : 0.0f;
    return r;
}

// The edge borrows the radius parameter: values run over [0, radius] and EdgeGroup stretches them
// to the full length. Three burst particles with radius 1 get 0, 0.5 and 1, which become -1, 0 and
// 1.
ModeRule MakeEdgeRule(const ShapeModule& m, std::uint32_t n)
{
    ModeRule r;
    r.mode = m.radius.mode;
    r.range = m.radius.value;
    r.spreadStep = r.range * m.radius.spread;
    r.phase = m.radiusPhase[0];
    r.previousPhase = m.radiusPhase[1];
    r.phaseScale = 1.0f;
    const float h = n <= 1 ? 1.0f : float(n) - 1.0f;
    r.burstStep = 1.0f / h;
    return r;
}

float Quantize(float v, float step)
{
    // Rounds down to the grid: 100 with a step of 30 gives 90, and -10 gives -30. A step of 0
    // leaves v as it is.
    return step > 0.0f ? step * std::floor(v / step) : v;
}

// The angle or edge value of each slot; random mode draws once.
void ChooseModeValues(ShapeRandom4& random, const ModeRule& r, const ShapeEmission& e, size_t index, float out[4])
{
    const float a = r.range;
    const float s = r.spreadStep;
    // Without a grid the value is one multiplication, done on all four lanes at once. The test is
    // written as a negation so that a NaN step also comes this way.
    if (r.mode == 0 && !(s > 0.0f))
    {
        ShapeStore4(out, a * ShapeDraw4(random));
        return;
    }
    if (r.mode == 0)
    {
        float u[4];
        ShapeDraw(random, u);
        for (int i = 0; i < 4; ++i)
        {
            if (s > 0.0f)
            {
                // The range is cut into whole steps, rounded up, and one of them is picked evenly.
                // With a at 360 degrees, s at 90 and a draw of 0.6, there are 4 steps, 2.4 floors
                // to 2, and the result is 180.
                const float steps = std::ceil(a / s);
                out[i] = s * std::floor((s * steps * u[i]) / s);
            }
            else
                out[i] = a * u[i];
        }
        return;
    }
    for (int i = 0; i < 4; ++i)
    {
        // index is a position in the storage, so first is taken off to get the place within the
        // batch.
        const float k = float(index + size_t(i) - e.first);
        if (r.mode == 1 || r.mode == 2)
        {
            // Uses the same birth fraction that ShapeEmission defines, so a particle's place on
            // the sweep matches its moment of birth.
            const float t = std::clamp(e.step * (e.offset + k), 0.0f, 1.0f);
            // Snapping comes before the wrap, so the grid is laid over the running phase and not
            // over the wrapped value.
            const float phi = Quantize(r.phaseScale * (r.phase + t * (r.previousPhase - r.phase)), s);
            // An empty range has only the one place.
            if (!(a > 0.0f))
                out[i] = 0.0f;
            else if (r.mode == 1)
            {
                // The remainder of phi by the range: with a at 90 degrees, 200 becomes 20. A sweep
                // running backwards gives a negative remainder, and -30 is lifted to 60.
                float v = phi - a * std::trunc(phi / a);
                if (v < 0.0f)
                    v += a;
                out[i] = v;
            }
            else
            {
                // Counts in ranges. The remainder by 2 covers one trip there and back, and its
                // second half is mirrored: 1.25 turns into 0.75.
                const float x = phi * (1.0f / a);
                float y = std::fabs(x - 2.0f * std::trunc(x / 2.0f));
                // The small subtraction keeps the turning point just below 1. Without it, y would
                // be exactly 1 there and the floor below would throw the particle back to the
                // start of the range.
                if (y >= 1.0f)
                    y = 2.0f - y - 0.000001f;
                out[i] = a * (y - std::floor(y));
            }
        }
        else
            out[i] = Quantize(a * (k * r.burstStep), s);
    }
}

// Values that are the same for the whole batch, worked out once before the loop over the groups.
struct ShapeConstants
{
    // The module's radius, radiusThickness, donutRadius and length.
    float R, T, D, L;
    float k;
    float sinAngle, cosAngle;
    float thicknessCubed;
    float circleInner;
    Vector3f box;
};

ShapeConstants MakeConstants(const ShapeModule& m)
{
    ShapeConstants c;
    c.R = m.radius.value;
    c.T = m.radiusThickness;
    c.D = m.donutRadius;
    c.L = m.length;
    // The inner limit for cones and donuts. The floor of 0.001 keeps a full thickness from
    // reaching the exact centre, where a cone's sideways direction would vanish; a thickness of 0
    // gives 1, the surface only.
    c.k = std::max(1.0f - c.T, 0.001f);
    const float alpha = m.angle * (std::numbers::pi_v<float> / 180.0f);
    c.sinAngle = std::sin(alpha);
    c.cosAngle = std::cos(alpha);
    const float inner = 1.0f - c.T;
    // The inner radius as a fraction, cubed for volumes and squared for discs so that births
    // spread evenly. A thickness of 0.5 gives 0.125 and 0.25.
    c.thicknessCubed = inner * inner * inner;
    c.circleInner = inner * inner;
    c.box = m.boxThickness;
    return c;
}

// A sphere's or hemisphere's group; z in [zLow, 1].
void SphereGroup(ShapeRandom4& random, const ShapeConstants& c, const float theta[4], bool hemisphere, ShapeLanes& p,
                 ShapeLanes& d, float s[4], float t[4])
{
    float u1[4], u2[4], ct[4], st[4];
    ShapeDraw(random, u1);
    ShapeDraw(random, u2);
    SinCos4(theta, ct, st);
    for (int i = 0; i < 4; ++i)
    {
        // Heights spread evenly over z cover a sphere's surface evenly. The hemisphere uses only v
        // from 0.5 to 1, so z runs from 0 to 1.
        const float v = hemisphere ? 0.5f * u1[i] + 0.5f : u1[i];
        const float z = 2.0f * v - 1.0f;
        const float rho = SafeSqrt(1.0f - z * z);
        d.x[i] = rho * ct[i];
        d.y[i] = rho * st[i];
        d.z[i] = z;
        // Mixing cubed radii and taking the root fills the shell evenly by volume. With thickness
        // 0.5, a draw of 1 gives the cube root of 0.125, half the radius, and a draw of 0 gives
        // the full radius.
        const float r = c.R * std::cbrt(u2[i] * c.thicknessCubed + (1.0f - u2[i]));
        p.x[i] = d.x[i] * r;
        p.y[i] = d.y[i] * r;
        p.z[i] = d.z[i] * r;
        s[i] = theta[i] / kTwoPi;
        t[i] = v;
    }
}

// Births lie on the base disc, and the sideways part of the direction grows with the distance from
// the centre: the middle goes straight ahead, the rim leans out by the full angle. amount is in
// and out; s may be null, and then t is not written either.
void ConeGroup(ShapeRandom4& random, const ShapeConstants& c, const float theta[4], float& amount, ShapeLanes& p,
               ShapeLanes& d, float s[4], float t[4])
{
    const ShapeF4 u = ShapeDraw4(random);
    const ShapeF4 turns = ShapeLoad4(theta) * 0.15915494f;
    const ShapeF4 cosT = ShapeCosTurns4(turns), sinT = ShapeSinTurns4(turns);
    // q is the squared distance from the centre, between k and 1, so its root spreads the births
    // evenly over the ring's area. With thickness 0.5 they stay beyond about 0.707 of the radius.
    const ShapeF4 q = c.k * u + (1.0f - u);
    const ShapeF4 rho = ShapeSafeSqrt4(q);
    ShapeF4 bx = rho * cosT, by = rho * sinT;
    // The position is stored before bx and by are bent, so random directions do not shift the
    // place of birth.
    ShapeStore4(p.x, c.R * bx);
    ShapeStore4(p.y, c.R * by);
    ShapeStore4(p.z, ShapeSplat4(0.0f));
    if (s != nullptr)
    {
        ShapeStore4(s, q * cosT * 0.5f + 0.5f);
        ShapeStore4(t, q * sinT * 0.5f + 0.5f);
    }
    // The cone bends its own direction towards a random one of its base
    // disc and leaves the placement nothing to do.
    if (amount > 0.0f)
    {
        // These two draws happen only with an amount above 0, so setting or clearing it changes
        // the later numbers of every slot.
        const ShapeF4 bend = ShapeDraw4(random) * (kTwoPi * 0.15915494f);
        const ShapeF4 w = ShapeDraw4(random);
        const ShapeF4 r = ShapeSafeSqrt4(0.001f * w + (1.0f - w));
        bx += amount * (r * ShapeCosTurns4(bend) - bx);
        by += amount * (r * ShapeSinTurns4(bend) - by);
        // Tells the caller that the randomness is used up; otherwise PlaceGroup would apply it a
        // second time.
        amount = 0.0f;
    }
    ShapeStore4(d.x, c.sinAngle * bx);
    ShapeStore4(d.y, c.sinAngle * by);
    ShapeStore4(d.z, ShapeSplat4(c.cosAngle));
}

// Takes a point on the base disc as the cone does and slides it along its own direction, so births
// fill the body of the cone.
void ConeVolumeGroup(ShapeRandom4& random, const ShapeConstants& c, const float theta[4], ShapeLanes& p, ShapeLanes& d,
                     float s[4], float t[4])
{
    float u1[4], u2[4], cts[4], sts[4];
    ShapeDraw(random, u1);
    ShapeDraw(random, u2);
    SinCos4(theta, cts, sts);
    for (int i = 0; i < 4; ++i)
    {
        const float q = c.k * u1[i] + (1.0f - u1[i]);
        const float rho = SafeSqrt(q);
        const float ct = cts[i], st = sts[i];
        d.x[i] = c.sinAngle * rho * ct;
        d.y[i] = c.sinAngle * rho * st;
        d.z[i] = c.cosAngle;
        const float lenSq = d.x[i] * d.x[i] + d.y[i] * d.y[i] + d.z[i] * d.z[i];
        // Dividing by the length makes the slide a true distance of up to L along the slant, not a
        // height. At an angle of 25 degrees and length 5, a rim particle rises at most about 4.53.
        // A direction too short to normalise leaves the particle on the base.
        const float along = lenSq > kEpsilonSq ? c.L * u2[i] / std::sqrt(lenSq) : 0.0f;
        p.x[i] = c.R * rho * ct + d.x[i] * along;
        p.y[i] = c.R * rho * st + d.y[i] * along;
        p.z[i] = d.z[i] * along;
        s[i] = q * ct * 0.5f + 0.5f;
        t[i] = q * st * 0.5f + 0.5f;
    }
}

void CircleGroup(ShapeRandom4& random, const ShapeConstants& c, const float theta[4], ShapeLanes& p, ShapeLanes& d,
                 float s[4], float t[4])
{
    float u1[4], cts[4], sts[4];
    ShapeDraw(random, u1);
    SinCos4(theta, cts, sts);
    for (int i = 0; i < 4; ++i)
    {
        // Mixes squared radii for an even spread over the area: thickness 0.5 gives 0.25 to 1 and
        // so half to full radius. Unlike the cone there is no floor, so full thickness reaches the
        // centre.
        const float rho = SafeSqrt(c.circleInner + (1.0f - c.circleInner) * u1[i]);
        const float ct = cts[i], st = sts[i];
        p.x[i] = c.R * rho * ct;
        p.y[i] = c.R * rho * st;
        p.z[i] = 0.0f;
        // The direction points straight out in the plane and keeps unit length however near the
        // centre the particle is.
        d.x[i] = ct;
        d.y[i] = st;
        d.z[i] = 0.0f;
        s[i] = rho * ct * 0.5f + 0.5f;
        t[i] = rho * st * 0.5f + 0.5f;
    }
}

// theta goes round the ring and phi round the tube. The direction is the tube's outward normal at
// that place.
void DonutGroup(ShapeRandom4& random, const ShapeConstants& c, const float theta[4], ShapeLanes& p, ShapeLanes& d,
                float s[4], float t[4])
{
    float u1[4], u2[4], cts[4], sts[4], phi[4], cps[4], sps[4];
    ShapeDraw(random, u1);
    ShapeDraw(random, u2);
    SinCos4(theta, cts, sts);
    for (int i = 0; i < 4; ++i)
        phi[i] = kTwoPi * u1[i];
    SinCos4(phi, cps, sps);
    for (int i = 0; i < 4; ++i)
    {
        // The fraction of the tube's radius, spread evenly by distance and not by area, from k at
        // the tube's core side up to 1.
        const float f = c.k + (1.0f - c.k) * u2[i];
        const float rho = c.D * f;
        const float ct = cts[i], st = sts[i];
        const float cp = cps[i], sp = sps[i];
        // The distance from the ring's axis. With radius 1, donut radius 0.2 and f at 1, it is 1.2
        // on the outside of the tube and 0.8 on the inside.
        p.x[i] = (c.R + rho * cp) * ct;
        p.y[i] = (c.R + rho * cp) * st;
        p.z[i] = rho * sp;
        d.x[i] = ct * cp;
        d.y[i] = st * cp;
        d.z[i] = sp;
        s[i] = f * cp * 0.5f + 0.5f;
        t[i] = f * sp * 0.5f + 0.5f;
    }
}

// Draws nothing itself: the place along the edge came from ChooseModeValues, and the direction is
// the same for every particle.
void EdgeGroup(const ShapeConstants& c, const float x[4], ShapeLanes& p, ShapeLanes& d, float s[4], float t[4])
{
    for (int i = 0; i < 4; ++i)
    {
        // Stretches [0, radius] to [-radius, radius]: with radius 2, an x of 0.5 lands at -1.
        p.x[i] = 2.0f * x[i] - c.R;
        p.y[i] = 0.0f;
        p.z[i] = 0.0f;
        d.x[i] = 0.0f;
        d.y[i] = 1.0f;
        d.z[i] = 0.0f;
        s[i] = x[i] / c.R;
        t[i] = 0.0f;
    }
}

void ForwardDirections(ShapeLanes& d)
{
    for (int i = 0; i < 4; ++i)
    {
        d.x[i] = 0.0f;
        d.y[i] = 0.0f;
        d.z[i] = 1.0f;
    }
}

void RectangleGroup(ShapeRandom4& random, ShapeLanes& p, ShapeLanes& d, float s[4], float t[4])
{
    float u1[4], u2[4];
    ShapeDraw(random, u1);
    ShapeDraw(random, u2);
    for (int i = 0; i < 4; ++i)
    {
        // A unit square around the origin; its real size comes from m_Scale through the shape
        // matrix.
        p.x[i] = u1[i] - 0.5f;
        p.y[i] = u2[i] - 0.5f;
        p.z[i] = 0.0f;
        s[i] = u1[i];
        t[i] = u2[i];
    }
    ForwardDirections(d);
}

// The unit box, its faces (shell) or its edges.
void BoxGroup(ShapeRandom4& random, const ShapeConstants& c, std::int32_t type, ShapeLanes& p, ShapeLanes& d, float s[4],
              float t[4])
{
    // Solid boxes take three draws per slot; shells and edges take a raw word and three more.
    // Reordering any of them changes where a given seed puts its particles.
    float u[3][4];
    ShapeDraw(random, u[0]);
    ShapeDraw(random, u[1]);
    ShapeDraw(random, u[2]);
    float* axes[3] = {p.x, p.y, p.z};
    if (type == kShapeBox)
    {
        for (int a = 0; a < 3; ++a)
            for (int i = 0; i < 4; ++i)
                axes[a][i] = u[a][i] - 0.5f;
    }
    else
    {
        std::uint32_t w[4];
        ShapeDrawRaw(random, w);
        float inward[3][4];
        ShapeDraw(random, inward[0]);
        ShapeDraw(random, inward[1]);
        ShapeDraw(random, inward[2]);
        const float thickness[3] = {c.box.x, c.box.y, c.box.z};
        for (int i = 0; i < 4; ++i)
        {
            // The raw word picks one of the three axes: the one pinned to a face for a shell, the
            // one left free for an edge.
            const std::uint32_t face = w[i] % 3u;
            for (int a = 0; a < 3; ++a)
            {
                const float side = u[a][i] >= 0.5f ? 1.0f : 0.0f;
                const bool chosen = std::uint32_t(a) == face;
                // With axis 1 chosen and draws (0.2, 0.7, 0.9), a shell gives (0.2, 1, 0.9), a
                // point on a face, and an edge gives (0, 0.7, 1), a point on an edge parallel to
                // that axis.
                float v = type == kShapeBoxShell ? (chosen ? side : u[a][i]) : (chosen ? u[a][i] : side);
                // A thickness moves only the far sides inwards.
                v *= inward[a][i] * (1.0f - thickness[a]) + (1.0f - inward[a][i]);
                // The thickness works on coordinates in 0 to 1, so the shift that centres the box
                // has to come after it.
                axes[a][i] = v - 0.5f;
            }
        }
    }
    for (int i = 0; i < 4; ++i)
    {
        // The texture is laid over the first two draws for all three box types, whichever axis was
        // chosen.
        s[i] = u[0][i];
        t[i] = u[1][i];
    }
    ForwardDirections(d);
}

bool IsMeshSource(std::int32_t type)
{
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer ||
           type == kShapeSprite || type == kShapeSpriteRenderer;
}
}

void ShapeModule::DrawRaw(std::uint32_t out[4])
{
    ShapeDrawRaw(shapeRandom, out);
}

void ShapeModule::Draw(float out[4])
{
    ShapeDraw(shapeRandom, out);
}

void ShapeModule::GetRotationColumns(Vector3f out[3], bool normalise) const
{
    // Euler angles in degrees, about z first, then x, then y.
    const float toHalf = std::numbers::pi_v<float> / 360.0f;
    // Sines and cosines of half the angles, as the quaternion built from them needs.
    const float sx = std::sin(m_Rotation.x * toHalf), cx = std::cos(m_Rotation.x * toHalf);
    const float sy = std::sin(m_Rotation.y * toHalf), cy = std::cos(m_Rotation.y * toHalf);
    const float sz = std::sin(m_Rotation.z * toHalf), cz = std::cos(m_Rotation.z * toHalf);
    float qx = cy * cz * sx + sy * cx * sz;
    float qy = sy * cx * cz - cy * sx * sz;
    float qz = cy * cx * sz - sy * cz * sx;
    float qw = cy * cx * cz + sy * sx * sz;
    if (normalise)
    {
        const float lenSq = qx * qx + qy * qy + qz * qz + qw * qw;
        // A NaN length also fails this test, so a rotation that is not finite ends as the identity
        // when normalising is asked for.
        if (lenSq > kEpsilonSq)
        {
            const float len = std::sqrt(lenSq);
            qx /= len;
            qy /= len;
            qz /= len;
            qw /= len;
        }
        else
            qx = qy = qz = 0.0f, qw = 1.0f;
    }
    // The quaternion as matrix columns. For m_Rotation (0, 90, 0) it is about (0, 0.707, 0,
    // 0.707), and the third column becomes (1, 0, 0): the shape's forward axis turns to x.
    out[0] = Vector3f(1.0f - 2.0f * (qy * qy + qz * qz), 2.0f * (qx * qy + qw * qz), 2.0f * (qx * qz - qw * qy));
    out[1] = Vector3f(2.0f * (qx * qy - qw * qz), 1.0f - 2.0f * (qx * qx + qz * qz), 2.0f * (qy * qz + qw * qx));
    out[2] = Vector3f(2.0f * (qx * qz + qw * qy), 2.0f * (qy * qz - qw * qx), 1.0f - 2.0f * (qx * qx + qy * qy));
}

ShapeMatrix ShapeModule::BuildShapeMatrix(const Vector3f& e) const
{
    Vector3f r[3];
    GetRotationColumns(r, false);
    ShapeMatrix m;
    // m_Scale stretches along the shape's own axes before the rotation, the emitter's scale along
    // the emitter's axes after it. Swapping them changes the result for uneven scales.
    m.c[0] = Scale(e, r[0] * m_Scale.x);
    m.c[1] = Scale(e, r[1] * m_Scale.y);
    m.c[2] = Scale(e, r[2] * m_Scale.z);
    // The position takes the emitter's scale only; m_Scale does not move the shape.
    m.c[3] = Scale(e, m_Position);
    return m;
}

// Builds the placing matrices anew on each call, whereas GenerateParticles builds them once per
// batch and calls PlaceGroup directly.
void ShapeModule::PlaceParticles(const ShapeMatrix& m, const Vector3f er[3], ParticleStorage& ps, size_t index,
                                 size_t count, ShapeLanes& p, ShapeLanes& d, float ar, float as, float ap,
                                 std::uint32_t flags)
{
    ShapeRandom4 random(shapeRandom);
    ShapePlacementDetail::PlaceGroup(random, ShapePlacementDetail::PlaceMatrices(m, er), ps, index, count, p, d, ar,
                                     as, ap, flags);
}

// Fills the particles from first up to count. Mesh sources go to their own loop; for the others,
// each group of four gets its angles, its shape points, its placement and then its tint.
void ShapeModule::GenerateParticles(const ShapeEmission& e)
{
    if (e.particles == nullptr || e.first >= e.count)
        return;
    if (IsMeshSource(type))
    {
        // Without prepared geometry or with an empty table nothing is placed, and the count stays
        // as it was.
        if (preparedMeshData != nullptr && !primitiveTable.empty())
        {
            GenerateMeshParticles(e);
            // Raised after the call, so that GenerateMeshParticles sees the count as it stood
            // before this batch.
            emittedCount += e.n;
        }
        return;
    }
    switch (type)
    {
        case kShapeSphere: case kShapeHemisphere: case kShapeCone: case kShapeConeVolume: case kShapeCircle:
        case kShapeDonut: case kShapeSingleSidedEdge: case kShapeBox: case kShapeBoxShell: case kShapeBoxEdge:
        case kShapeRectangle:
            break;
        default:
            // The legacy shell types are converted when older data is read.
            return;
    }

    ParticleStorage& ps = *e.particles;
    const ShapePlacementDetail::PlaceMatrices placing(BuildShapeMatrix(e.emitterScale), e.emitterRotation);
    const ShapeConstants c = MakeConstants(*this);
    // The rule is also built for boxes and rectangles, but only the angular types below read it.
    const ModeRule rule = type == kShapeSingleSidedEdge ? MakeEdgeRule(*this, e.n) : MakeArcRule(*this, e.n);
    const ShapeTextureSampling sampling = PrepareTextureSampling();
    // A rectangle never sets the axis of rotation, whatever the emission asks for.
    const std::uint32_t axisBit = type == kShapeRectangle ? 0u : (e.setAxis ? 0x100u : 0u);
    const std::uint32_t flags = (alignToDirection ? 1u : 0u) | axisBit;
    ShapeRandom4 random(shapeRandom);

    // The last group may reach past count: with first 10 and count 16, groups start at 10 and 14
    // and the second has two real particles. count is passed along for that reason.
    for (size_t index = e.first; index < e.count; index += 4)
    {
        ShapeLanes p, d;
        float s[4], t[4], theta[4];
        // A fresh copy for each group, because ConeGroup sets it to 0 once it has bent the
        // directions itself.
        float directionAmount = randomDirectionAmount;
        const bool angular = type == kShapeSphere || type == kShapeHemisphere || type == kShapeCone ||
                             type == kShapeConeVolume || type == kShapeCircle || type == kShapeDonut ||
                             type == kShapeSingleSidedEdge;
        if (angular)
            ChooseModeValues(random, rule, e, index, theta);
        switch (type)
        {
            case kShapeSphere: SphereGroup(random, c, theta, false, p, d, s, t); break;
            case kShapeHemisphere: SphereGroup(random, c, theta, true, p, d, s, t); break;
            case kShapeCone:
                // Texture coordinates only for a tint.
                ConeGroup(random, c, theta, directionAmount, p, d, sampling.texels != nullptr ? s : nullptr, t);
                break;
            case kShapeConeVolume: ConeVolumeGroup(random, c, theta, p, d, s, t); break;
            case kShapeCircle: CircleGroup(random, c, theta, p, d, s, t); break;
            case kShapeDonut: DonutGroup(random, c, theta, p, d, s, t); break;
            case kShapeSingleSidedEdge: EdgeGroup(c, theta, p, d, s, t); break;
            case kShapeRectangle: RectangleGroup(random, p, d, s, t); break;
            default: BoxGroup(random, c, type, p, d, s, t); break;
        }
        // Uses the same generators after the shape's own draws, so a change in how many numbers a
        // shape takes also changes the randomness applied here.
        ShapePlacementDetail::PlaceGroup(random, placing, ps, index, e.count, p, d, directionAmount,
                                         sphericalDirectionAmount, randomPositionAmount, flags);
        if (sampling.texels != nullptr)
            TintParticles(sampling, ps, index, e.count, s, t);
    }
}

