// The collision module's update: the planes test, the world sweeps through
// the physics services within the frame's ray budget with the voxel cache
// answering for the rest, and the response that bounces, slows, ages and
// kills the particles hit, fires their collision sub-emitters and records
// the events for scripts.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/ParticleSystem/Modules/SubModule.h"
#include "Runtime/ParticleSystem/ParticleCollisionMessages.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"
#include "Runtime/ParticleSystem/ParticleStorage.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/SubEmitterTriggers.h"
#include "Runtime/ParticleSystem/VelocityKernels.h"
#include "Runtime/Utilities/ParticleCollisionCache.h"

namespace
{
typedef ParticleStorage CollisionStorage;

// The current size: the per-frame size when the storage keeps one, else the
// start size; the largest axis of per-axis sizes.
float CollisionParticleSize(const ParticleStorage& s, size_t i)
{
    // One flag chooses between current and start size for all three axes, so the two kinds are not
    // mixed within one particle.
    const bool current = s.Has(CollisionStorage::kHasSize);
    const float x = s.Get(current ? CollisionStorage::kSizeX : CollisionStorage::kStartSizeX)[i];
    // Without per-axis sizes the x channel holds the whole size, and the y and z channels are left
    // unread.
    if (!s.Has(CollisionStorage::kHas3DSize))
        return x;
    const float y = s.Get(current ? CollisionStorage::kSizeY : CollisionStorage::kStartSizeY)[i];
    const float z = s.Get(current ? CollisionStorage::kSizeZ : CollisionStorage::kStartSizeZ)[i];
    return std::max(x, std::max(y, z));
}

Vector3f CollisionParticlePosition(const ParticleStorage& s, size_t i)
{
    return Vector3f(s.Get(CollisionStorage::kPositionX)[i], s.Get(CollisionStorage::kPositionY)[i],
                    s.Get(CollisionStorage::kPositionZ)[i]);
}

// Velocity with the animated velocity, times the speed modifier when the
// storage has one.
Vector3f CollisionParticleVelocity(const ParticleStorage& s, size_t i)
{
    // The modifier scales the sum of both velocities, so the response has to undo it in reverse:
    // divide by the modifier first, then subtract the animated velocity.
    Vector3f v(s.Get(CollisionStorage::kVelocityX)[i] + s.Get(CollisionStorage::kAnimatedVelocityX)[i],
               s.Get(CollisionStorage::kVelocityY)[i] + s.Get(CollisionStorage::kAnimatedVelocityY)[i],
               s.Get(CollisionStorage::kVelocityZ)[i] + s.Get(CollisionStorage::kAnimatedVelocityZ)[i]);
    if (s.Has(CollisionStorage::kHasSpeedModifier))
        v = v * s.Get(CollisionStorage::kSpeedModifier)[i];
    return v;
}

float CollisionDot(const Vector3f& a, const Vector3f& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void CollisionStore3(float out[3], const Vector3f& v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

Vector3f CollisionLoad3(const float v[3])
{
    return Vector3f(v[0], v[1], v[2]);
}

bool CollisionInWorldSpace(const ParticleSystemUpdateContext& context)
{
    // Decides whether stored positions count as world positions already. When false, the sweeps
    // and look-ups go through localToWorld, and contacts come back through worldToLocal.
    return context.settings->moveWithTransform == 1;
}

// A cached contact is only a candidate: the particle's real step (position
// p, velocity v) must cross its plane (normal n through c) towards the
// surface. True with the crossing point in c when it does.
[[gnu::always_inline]] inline bool CachedContactIsCrossed(const Vector3f& p, const Vector3f& v, float dt, const Vector3f& n, Vector3f& c)
{
    // The particle has already moved when collisions are tested, so p is the end of the step and p
    // - d its start.
    const Vector3f d = v * dt;
    // a is the part of the step along the normal. Zero or positive means sliding along the surface
    // or leaving it, and a tiny negative value is refused too because the next step divides by it.
    const float a = CollisionDot(n, d);
    if (a >= 0.0f || std::fabs(a) < 1.1920929e-7f)
        return false;
    const Vector3f p0 = p - d;
    // The fraction of the step at which the plane is reached. With normal (0, 1, 0), a plane at y
    // = 0, p.y = -0.25 and d.y = -1, the start is y = 0.75, a is -1 and s is 0.75, which puts the
    // crossing at y = 0.
    const float s = -(CollisionDot(n, p0) - CollisionDot(n, c)) / a;
    if (s < 0.0f || s > 1.0f)
        return false;
    // c changes only on success, so a caller that gets false still has the contact's own point.
    c = p0 + d * s;
    return true;
}

// A constant, or a single curve (read at time 0 only), gives every hit one
// value of bounce, energy loss and dampen without its draw (value holds
// 1 - bounce, the energy loss, 1 - dampen); true when all three are so.
bool ConstantResponseValues(const CollisionQueryParameters& params, bool constant[3], float value[3])
{
    // The order bounce, energy loss, dampen is shared with the constant and value arrays and with
    // the curve and output tables in ApplyCollisionResponse.
    const MinMaxCurve* curves[3] = {params.bounceCurve, params.energyLossCurve, params.dampenCurve};
    bool all = true;
    for (int c = 0; c < 3; ++c)
    {
        const MinMaxCurveMode mode = curves[c]->GetMode();
        constant[c] = mode == MinMaxCurveMode::Constant || mode == MinMaxCurveMode::Curve;
        const float v = constant[c] ? curves[c]->Evaluate(0.0f, 0.0f) : 0.0f;
        // Bounce and dampen are kept as the part to remove or to leave over: a bounce of 0.25
        // becomes 0.75 and a dampen of 0.1 becomes 0.9. Energy loss, entry 1, stays as it is.
        value[c] = c == 1 ? v : 1.0f - v;
        all &= constant[c];
    }
    return all;
}

// Three curve values per hit, at curve time 0, blended by one fresh random
// lane each; kept on the stack for the usual few hits.
struct CollisionCurveValues
{
    // A multiple of four, as the padded counts are, so a full stack array ends on a whole group of
    // lanes.
    static constexpr size_t kStackHits = 496;
    float stack[3][kStackHits];
    dynamic_array<float> heap{kMemTempAlloc};
    float* bounceFactor;
    float* lifetimeLoss;
    float* dampFactor;

    // padded 0 when every value is a constant: nothing is kept.
    explicit CollisionCurveValues(size_t padded)
    {
        // A padded count of 0 also lands here; the arrays then stay uninitialised, which is fine
        // only because constant values are read from elsewhere.
        if (padded <= kStackHits)
        {
            bounceFactor = stack[0];
            lifetimeLoss = stack[1];
            dampFactor = stack[2];
            return;
        }
        // One allocation cut into three runs of padded floats. The pointers lead into this
        // object's own storage, so a copied or moved instance would still point at the old one.
        heap.resize_uninitialized(padded * 3);
        bounceFactor = heap.data();
        lifetimeLoss = bounceFactor + padded;
        dampFactor = lifetimeLoss + padded;
    }
};

// The four streams of a SimdRandomState side by side in registers: one
// xorshift128 step of each at a time.
struct CollisionRandomLanes
{
    // Lane l of each register belongs to stream l: the state keeps its four x words first, then
    // the four y, z and w words.
    __m128i x, y, z, w;

    explicit CollisionRandomLanes(const SimdRandomState& state)
        : x(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.words))),
          y(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.words + 4))),
          z(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.words + 8))),
          w(_mm_loadu_si128(reinterpret_cast<const __m128i*>(state.words + 12)))
    {
    }
    // Without this write-back the steps made in registers would be lost and the next user of the
    // state would draw the same numbers again.
    void StoreTo(SimdRandomState& state) const
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state.words), x);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state.words + 4), y);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state.words + 8), z);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(state.words + 12), w);
    }
    // The new w of each stream.
    __m128i Step()
    {
        // u has to be taken from x before the words shift down, and the old w has to reach z
        // before the new one replaces it.
        const __m128i u = _mm_xor_si128(x, _mm_slli_epi32(x, 11));
        x = y;
        y = z;
        z = w;
        w = _mm_xor_si128(_mm_xor_si128(w, _mm_srli_epi32(w, 19)), _mm_xor_si128(u, _mm_srli_epi32(u, 8)));
        return w;
    }
};

// The channels the response writes: age percent, position, velocity.
struct CachedTarget
{
    // The order is relied on in two places: the target filled in FindCachedCollisions and the
    // result array in RespondInPlace.
    float* channel[7];
};

struct Lanes3
{
    __m128 x, y, z;
};

// The response to the kept lanes (bits of keep) of the four particles from
// g, lanes of them in the range: lane by lane the operations of
// ApplyCollisionResponse with constant values and no sub-emitter or event.
// v is the velocity with the animated velocity a, times the speed modifier
// k; c the crossing on the plane of normal n.
[[gnu::always_inline]] inline void RespondInPlace(const CachedTarget& target, size_t g, size_t lanes, int keep,
                                                  const CollisionModule::CachedResponse& respond, const CollisionQueryParameters& params,
                                                  __m128 k, bool modifier, Lanes3 p, Lanes3 v, Lanes3 a, Lanes3 n, Lanes3 c)
{
    // Adds x and y before z, as CollisionDot does, because a different order of float additions
    // could round differently from the single-particle path.
    const auto dot = [](Lanes3 u, Lanes3 w) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(u.x, w.x), _mm_mul_ps(u.y, w.y)), _mm_mul_ps(u.z, w.z));
    };
    // u - n s.
    const auto along = [&n](Lanes3 u, __m128 s) {
        return Lanes3{_mm_sub_ps(u.x, _mm_mul_ps(n.x, s)), _mm_sub_ps(u.y, _mm_mul_ps(n.y, s)), _mm_sub_ps(u.z, _mm_mul_ps(n.z, s))};
    };
    const auto times = [](Lanes3 u, __m128 f) { return Lanes3{_mm_mul_ps(u.x, f), _mm_mul_ps(u.y, f), _mm_mul_ps(u.z, f)}; };
    const __m128 two = _mm_set1_ps(2.0f), damp = _mm_set1_ps(respond.damp), bounce = _mm_set1_ps(respond.bounce);
    float* const* out = target.channel;

    // A short group may end at the end of the channel, so the spare lanes reread lane 0 instead of
    // loading past the range.
    __m128 old;
    if (lanes == 4)
        old = _mm_loadu_ps(out[0] + g);
    else
    {
        alignas(16) float ages[4];
        for (size_t l = 0; l < 4; ++l)
            ages[l] = out[0][g + (l < lanes ? l : 0)];
        old = _mm_load_ps(ages);
    }
    // lifetimeLoss arrives already multiplied by 100, since ages are held in percent: a loss of
    // 0.1 adds 10.
    const __m128 age = _mm_add_ps(old, _mm_set1_ps(respond.lifetimeLoss));
    // Uses the speed before the bounce, so the kill limits judge the impact and not the damped
    // result.
    const __m128 speedSq = dot(v, v);
    const __m128 dies = _mm_or_ps(_mm_cmpgt_ps(age, _mm_set1_ps(100.0f)),
                                  _mm_or_ps(_mm_cmplt_ps(speedSq, _mm_set1_ps(params.minKillSpeedSq)),
                                            _mm_cmpgt_ps(speedSq, _mm_set1_ps(params.maxKillSpeedSq))));
    // These bits are the next float above 100, whose own bits are 0x42C80000. A killed particle
    // thus passes the age > 100 test by the smallest possible step.
    const __m128 justDead = _mm_castsi128_ps(_mm_set1_epi32(0x42C80001));

    // e is the way travelled past the surface. It is mirrored and damped, then loses a share of
    // its normal part. With the plane at y = 0, p.y = -0.25, damp 1 and a bounce factor of 0.5,
    // e.y is -0.25, e1.y is 0.25 and e2.y is 0.125.
    const Lanes3 e{_mm_sub_ps(p.x, c.x), _mm_sub_ps(p.y, c.y), _mm_sub_ps(p.z, c.z)};
    const Lanes3 e1 = times(along(e, _mm_mul_ps(two, dot(e, n))), damp);
    const Lanes3 e2 = along(e1, _mm_mul_ps(bounce, dot(e1, n)));
    const Lanes3 v1 = times(along(v, _mm_mul_ps(two, dot(v, n))), damp);
    Lanes3 v2 = along(v1, _mm_mul_ps(bounce, dot(v1, n)));
    if (modifier)
    {
        // DivideBySpeedModifier: 0 for a modifier within 1e-9 of 0.
        const __m128 usable = _mm_or_ps(_mm_cmpgt_ps(k, _mm_set1_ps(1e-9f)), _mm_cmplt_ps(k, _mm_set1_ps(-1e-9f)));
        // The division runs in all lanes, even by zero; the mask then clears the unusable lanes to
        // 0, so no infinity or NaN from them reaches the channels.
        v2 = Lanes3{_mm_and_ps(usable, _mm_div_ps(v2.x, k)), _mm_and_ps(usable, _mm_div_ps(v2.y, k)),
                    _mm_and_ps(usable, _mm_div_ps(v2.z, k))};
    }
    // Follows the channel order of CachedTarget. The animated velocity is taken off again because
    // the velocity channels hold only the particle's own part.
    const __m128 result[7] = {_mm_or_ps(_mm_and_ps(dies, justDead), _mm_andnot_ps(dies, age)),
                              _mm_add_ps(c.x, e2.x),
                              _mm_add_ps(c.y, e2.y),
                              _mm_add_ps(c.z, e2.z),
                              _mm_sub_ps(v2.x, a.x),
                              _mm_sub_ps(v2.y, a.y),
                              _mm_sub_ps(v2.z, a.z)};
    if (lanes == 4)
    {
        // Lane 0 tests bit 1 and lane 3 bit 8, so a keep of 5 gives full masks in lanes 0 and 2.
        // Lanes that are not kept get their old values written back.
        const __m128i bits = _mm_set_epi32(8, 4, 2, 1);
        const __m128 kept = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(keep), bits), bits));
        for (int ch = 0; ch < 7; ++ch)
            _mm_storeu_ps(out[ch] + g, _mm_or_ps(_mm_and_ps(kept, result[ch]), _mm_andnot_ps(kept, _mm_loadu_ps(out[ch] + g))));
        return;
    }
    // A short group is written lane by lane, because a four-wide store would touch particles past
    // the range.
    alignas(16) float values[7][4];
    for (int ch = 0; ch < 7; ++ch)
        _mm_store_ps(values[ch], result[ch]);
    for (size_t l = 0; l < lanes; ++l)
        if ((keep & (1 << l)) != 0)
            for (int ch = 0; ch < 7; ++ch)
                out[ch][g + l] = values[ch][l];
}
} // namespace

// Gathers once per update what the finders and the response share. The curve pointers and the
// cache are borrowed from the module, so the parameters must not outlive it.
void CollisionModule::FillQueryParameters(const ParticleSystemUpdateContext& context, size_t first, size_t end,
                                          CollisionQueryParameters& params)
{
    params.bounceCurve = &m_Bounce;
    params.energyLossCurve = &m_EnergyLossOnCollision;
    params.dampenCurve = &m_Dampen;
    // Squared so that they compare directly with a squared speed and no square root is needed per
    // hit.
    params.minKillSpeedSq = minKillSpeed * minKillSpeed;
    params.maxKillSpeedSq = maxKillSpeed * maxKillSpeed;
    // Particle size is a full width, so half of it times the scale gives the radius: size 2 at
    // scale 1 collides with radius 1.
    params.halfRadiusScale = radiusScale * 0.5f;
    params.isWorld = type != 0;
    // Only world collisions with a quality above 0 get the cache. A null cache also means that the
    // whole range is swept, whatever the budget.
    params.cache = params.isWorld && quality > 0 ? m_Cache : nullptr;
    // At most one of the two services is set. If both end up null, a world collision finds nothing
    // in Update.
    params.raycast = collisionMode == 0 ? GetIRaycast() : nullptr;
    params.physics2D = collisionMode == 1 ? GetIPhysics2D() : nullptr;
    const GameObject* go = context.system != nullptr ? context.system->GetGameObjectPtr() : nullptr;
    params.sceneHandle3D = -1;
    if (params.raycast != nullptr)
    {
        IPhysics* physics = GetIPhysics();
        // The handle is 0 when the physics interface or the game object is missing, whereas -1 is
        // left for the case without a 3D service.
        params.sceneHandle3D = physics != nullptr && go != nullptr ? physics->GetPhysicsSceneHandleOfGameObject(*go) : 0;
    }
    params.sceneHandle2D = params.physics2D != nullptr && go != nullptr ? params.physics2D->GetPhysicsSceneHandle(*go) : -1;
    const std::uint64_t budget = context.state->collisionRayBudget;
    // The bound is the largest multiple of four that fits a signed 32-bit integer, so the
    // narrowing cannot turn a large budget negative.
    params.rayBudget = std::int32_t(std::min<std::uint64_t>(budget, 0x7FFFFFFCu));
    const std::uint64_t cursor = context.state->collisionRayCursor;
    // Sweeping goes on where the last one stopped and returns to first once the cursor has passed
    // the end. For 1000 particles and a budget of 256 at each call, the starts are 0, 256, 512,
    // 768, then 0 again.
    params.budgetStart = cursor < end ? std::max<std::uint64_t>(first, cursor) : first;
    params.voxelSize = voxelSize;
    params.query.collidesWith = collidesWith.m_Bits;
    params.query.maxCollisionShapes = maxCollisionShapes;
    params.query.colliderForce = colliderForce;
    // Dynamic colliders are asked for only at quality 0, the setting at which no cache is used.
    params.query.collidesWithDynamic = quality == 0 && collidesWithDynamic ? 1 : 0;
    params.query.multiplyColliderForceByParticleSize = multiplyColliderForceByParticleSize ? 1 : 0;
    params.query.multiplyColliderForceByParticleSpeed = multiplyColliderForceByParticleSpeed ? 1 : 0;
    params.query.multiplyColliderForceByCollisionAngle = multiplyColliderForceByCollisionAngle ? 1 : 0;
}

// Collects hits first and responds to them afterwards. The exception is the in-place path, where
// particles answered by the cache are already changed during the search and only the swept ones
// are left for ApplyCollisionResponse.
void CollisionModule::Update(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt)
{
    if (first >= end)
        return;
    // Has to come before respondInPlace is worked out, since that choice reads the storage's event
    // flag.
    storage.SetCollectCollisionEvents(collisionMessages);
    CollisionQueryParameters params;
    FillQueryParameters(context, first, end, params);
    // A collision sub-emitter may write into the storage between two hits'
    // responses: then every candidate waits for the response's own test.
    HitSlots slots;
    // Early dropping tests cached contacts against positions read during the search, so it is
    // valid only while nothing else moves the particles before their response.
    const bool dropEarly = params.cache != nullptr && context.subEmitterCounts[kSubEmitterCollision] == 0;
    bool constant[3] = {};
    float value[3] = {};
    // The in-place response handles neither events nor sub-emitters and has one value of each kind
    // for all particles, so each of these conditions is needed. A single random curve sends every
    // hit back to the list.
    const bool respondInPlace = dropEarly && !storage.Has(CollisionStorage::kCollectsCollisionEvents) &&
                                ConstantResponseValues(params, constant, value);
    // value holds bounce, energy loss and dampen in that order, while the response takes the loss,
    // the damping and the bounce; the loss is turned into percent here.
    const CachedResponse respond{value[1] * 100.0f, value[2], value[0]};
    dynamic_array<ParticleCollisionHit> hits(kMemTempAlloc);
    // With a cache every particle may come back with a candidate: one
    // allocation instead of a doubling run through the range (answered in
    // place, only the swept ones).
    const size_t budget = size_t(std::max(params.rayBudget, 0));
    // With 1000 particles and a budget of 256 this reserves 256 hits in place, 1000 with a cache
    // otherwise, and 32 without one.
    hits.reserve(respondInPlace ? std::min(end - first, budget)
                                : params.cache != nullptr ? end - first : std::min<size_t>(end - first, 32));
    if (type == 0)
        FindPlaneCollisions(storage, first, end, params, hits);
    else if (params.raycast != nullptr || params.physics2D != nullptr)
        FindWorldCollisions(context, storage, first, end, dt, params, hits, dropEarly ? &slots : nullptr,
                            respondInPlace ? &respond : nullptr);
    // Candidates are counted rather than hits, because a candidate that missed its plane still
    // uses up random numbers. The response therefore has to run even with an empty hit list if
    // there were candidates.
    if ((dropEarly ? size_t(slots.candidates) : hits.size()) == 0)
        return;
    ApplyCollisionResponse(context, storage, hits.data(), hits.size(), dt, params, dropEarly ? &slots : nullptr);
    // Sorting waits until all events are in, as the response adds them in hit order.
    if (storage.Has(CollisionStorage::kCollectsCollisionEvents))
        SortCollisionEventsByBody(storage.collisionEvents);
}

// Tests each particle against the planes in their stored order and keeps at most one hit for it,
// that of the first plane that qualifies. The planes are compared with the positions as stored, so
// they must be in the particles' own space.
void CollisionModule::FindPlaneCollisions(const ParticleStorage& storage, size_t first, size_t end,
                                          const CollisionQueryParameters& params, dynamic_array<ParticleCollisionHit>& hits) const
{
    if (m_PlaneCount == 0)
        return;
    for (size_t i = first; i < end; ++i)
    {
        const Vector3f p = CollisionParticlePosition(storage, i);
        const Vector3f v = CollisionParticleVelocity(storage, i);
        const float r = params.halfRadiusScale * CollisionParticleSize(storage, i);
        for (int k = 0; k < m_PlaneCount; ++k)
        {
            const ParticleCollisionPlane& plane = m_Planes[k];
            const Vector3f n = CollisionLoad3(plane.normal);
            // The signed distance from the plane: positive on the side the normal points to,
            // negative once the particle's centre has gone through.
            const float dist = CollisionDot(n, p) + plane.distance;
            if (dist > r)
                continue;
            // Moving exactly along the plane gives no contact time, and the division below would
            // be by zero.
            const float vn = CollisionDot(n, v);
            if (vn == 0.0f)
                continue;
            // The time at which the centre is one radius from the plane, mostly negative as the
            // contact lies behind. With dist 0.25, r 0.5 and vn -2, t is -0.125, and stepping back
            // that far gives a distance of 0.25 + 0.25 = 0.5.
            const float t = -(dist - r) / vn;
            ParticleCollisionHit hit;
            hit.particleIndex = std::int32_t(i);
            CollisionStore3(hit.start, p);
            CollisionStore3(hit.direction, v);
            CollisionStore3(hit.normal, n);
            CollisionStore3(hit.position, p + v * t);
            // A plane has no separate body, so its transform stands for both ids.
            hit.colliderInstanceID = hit.bodyInstanceID = plane.transformID;
            hits.push_back(hit);
            // Leaves the plane loop only, so a particle in a corner answers to the lower-numbered
            // plane in this update.
            break;
        }
    }
}

// Sweeps part of the range through the physics service, stores what it found in the cache, then
// lets the cache answer for the particles on both sides of the swept part. Without a cache the
// swept part is the whole range.
void CollisionModule::FindWorldCollisions(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end,
                                          float dt, const CollisionQueryParameters& params, dynamic_array<ParticleCollisionHit>& hits,
                                          HitSlots* slots, const CachedResponse* respond)
{
    ParticleCollisionCache* cache = params.cache;
    const std::uint64_t budget = std::uint64_t(std::max(params.rayBudget, 0));
    size_t c = first;
    size_t queryEnd = end;
    if (cache != nullptr)
    {
        // The start is checked against the range again before it is used as an index.
        c = params.budgetStart >= first && params.budgetStart < end ? size_t(params.budgetStart) : first;
        // Added in 64 bits and cut at end. The sweep does not wrap round, so particles before c
        // wait for a later update and use the cache now.
        queryEnd = size_t(std::min<std::uint64_t>(std::uint64_t(c) + budget, end));
    }
    // A budget of 0 gives n = 0 with a cache: no sweep is made and the two look-up calls below
    // cover the whole range.
    const size_t n = queryEnd - c;
    ParticleSystemState& state = *context.state;
    // Moves on by the full budget even if the range ended sooner, which pushes the cursor past the
    // end and makes the next update start again at first.
    state.collisionRayCursor = params.budgetStart + budget;
    // Computed as signed because n may exceed the budget when there is no cache; the result is
    // then held at 0.
    const std::int64_t left = std::max<std::int64_t>(std::int64_t(budget) - std::int64_t(n), 0);
    // Rounded up to whole groups of four, the unit in which rays are sent: a budget of 100 with 37
    // swept leaves 63, stored as 64.
    state.collisionRayBudget = (std::uint64_t(left) + 3u) & ~std::uint64_t(3);

    const bool world = CollisionInWorldSpace(context);
    if (n > 0)
    {
        const size_t groups = (n + 3) / 4;
        dynamic_array<ParticleWorldCollisionBlock> batch(kMemTempAlloc);
        // Left uninitialised, so the loop has to fill each lane of the last block as well,
        // including those beyond n.
        batch.resize_uninitialized(groups);
        // For a positive voxel size this is four voxels, the length of the ray that is cast when
        // its result goes into the cache.
        const float length = std::max(params.voxelSize, 4.0f * params.voxelSize);
        for (size_t j = 0; j < groups * 4; ++j)
        {
            ParticleWorldCollisionBlock& block = batch[j / 4];
            const size_t lane = j % 4;
            if (j >= n)
            {
                // Padding repeats lane 0 and carries the range's end.
                block.indices[lane] = std::int32_t(end);
                // Lane 0 of a block is always filled before its padding: the last block exists
                // only because at least one particle falls into it, and j runs upwards.
                block.previousX[lane] = block.previousX[0];
                block.previousY[lane] = block.previousY[0];
                block.previousZ[lane] = block.previousZ[0];
                block.currentX[lane] = block.currentX[0];
                block.currentY[lane] = block.currentY[0];
                block.currentZ[lane] = block.currentZ[0];
                block.radii[lane] = block.radii[0];
                continue;
            }
            const size_t i = c + j;
            const Vector3f p = CollisionParticlePosition(storage, i);
            const Vector3f d = CollisionParticleVelocity(storage, i) * dt;
            Vector3f start = p - d;
            Vector3f stop = p;
            if (cache != nullptr)
            {
                // With a cache the ray looks ahead along the motion instead of covering just this
                // step, so the contact can serve other particles. At a speed of 2 and dt 0.02 the
                // step is 0.04, yet with a voxel size of 0.5 the ray is 2 long.
                const float sq = CollisionDot(d, d);
                // A particle at rest keeps a ray of no length, because normalising its step would
                // divide by zero.
                stop = sq <= 1e-30f ? start : start + d * (length / std::sqrt(sq));
            }
            if (!world)
            {
                // Both ends are transformed as points, so the segment takes on the system's
                // rotation, scale and position before the physics service sees it.
                start = context.state->localToWorld.MultiplyPoint3(start);
                stop = context.state->localToWorld.MultiplyPoint3(stop);
            }
            block.indices[lane] = std::int32_t(i);
            block.previousX[lane] = start.x;
            block.previousY[lane] = start.y;
            block.previousZ[lane] = start.z;
            block.currentX[lane] = stop.x;
            block.currentY[lane] = stop.y;
            block.currentZ[lane] = stop.z;
            block.radii[lane] = CollisionParticleSize(storage, i) * params.halfRadiusScale;
        }
        // Marks where this sweep's hits begin; the filter, the transform and the cache store below
        // touch only entries from here on.
        const size_t before = hits.size();
        if (params.raycast != nullptr)
        {
            const float step[4] = {dt, dt, dt, dt};
            // This service is given the number of four-lane blocks, while the 2D one below is
            // given the number of particles.
            params.raycast->ParticleWorldCollision(params.sceneHandle3D, step, batch.data(), int(groups), int(end), params.query, hits,
                                                   forces3D);
        }
        else
        {
            // The 2D blocks keep the two heights where the 3D ones keep z.
            dynamic_array<ParticleCollisionBlock> blocks(kMemTempAlloc);
            blocks.resize_uninitialized(groups);
            for (size_t g = 0; g < groups; ++g)
            {
                const ParticleWorldCollisionBlock& from = batch[g];
                ParticleCollisionBlock& to = blocks[g];
                // The arrays are copied whole, padding lanes included, so the 2D service sees the
                // same indices and radii as the 3D one would.
                std::memcpy(to.indices, from.indices, sizeof(to.indices));
                std::memcpy(to.startX, from.previousX, sizeof(to.startX));
                std::memcpy(to.startY, from.previousY, sizeof(to.startY));
                std::memcpy(to.z, from.previousZ, sizeof(to.z));
                std::memcpy(to.endX, from.currentX, sizeof(to.endX));
                std::memcpy(to.endY, from.currentY, sizeof(to.endY));
                std::memcpy(to.reserved, from.currentZ, sizeof(to.reserved));
                std::memcpy(to.radii, from.radii, sizeof(to.radii));
            }
            params.physics2D->FindParticleCollisions(params.sceneHandle2D, dt, blocks.data(), int(n), params.query, hits, forces2D);
        }
        // A service may answer for lanes it was not asked about: those hits
        // are dropped rather than written past the range.
        size_t kept = before;
        // Compacts the list in place. Padding lanes carry end as their index, which is never below
        // queryEnd, so a hit reported for one falls out here.
        for (size_t h = before; h < hits.size(); ++h)
        {
            const std::int32_t index = hits[h].particleIndex;
            if (index >= std::int32_t(c) && index < std::int32_t(queryEnd))
                hits[kept++] = hits[h];
        }
        hits.resize_uninitialized(kept);
        if (!world)
        {
            // Only the contact's point and normal go back to the particles' space; start and
            // direction stay as the service gave them, for the cache store that follows.
            const Matrix4x4f& back = context.state->worldToLocal;
            for (size_t h = before; h < hits.size(); ++h)
            {
                ParticleCollisionHit& hit = hits[h];
                CollisionStore3(hit.position, back.MultiplyPoint3(CollisionLoad3(hit.position)));
                Vector3f normal = back.MultiplyVector3(CollisionLoad3(hit.normal));
                // A scaled transform changes the normal's length, and the response relies on unit
                // normals for its mirroring. A normal that collapses to nothing becomes zero, and
                // the crossing test then refuses it.
                const float sq = CollisionDot(normal, normal);
                normal = sq <= 1e-30f ? Vector3f(0.0f, 0.0f, 0.0f) : normal / std::sqrt(sq);
                CollisionStore3(hit.normal, normal);
            }
        }
        if (cache != nullptr)
            for (size_t h = before; h < hits.size(); ++h)
            {
                const ParticleCollisionHit& hit = hits[h];
                // Runs before the look-ups below, so particles outside the swept part can already
                // use this update's contacts. The point and normal go in as transformed above,
                // which is why a cached value can be tested directly against particle positions.
                cache->Store(hit.start, hit.direction, hit.normal, hit.position, hit.colliderInstanceID, hit.bodyInstanceID,
                             params.voxelSize);
            }
    }
    if (cache != nullptr)
    {
        if (slots != nullptr)
        {
            // The swept hits keep their places.
            slots->ofHit.resize_uninitialized(hits.size());
            // A slot is a candidate's place in the random values. Swept hits come first and are
            // not tested early, so hit h simply has slot h.
            for (size_t h = 0; h < hits.size(); ++h)
                slots->ofHit[h] = std::uint32_t(h);
            // Entries from swept on come from the cache and carry a finished crossing; the
            // response uses this border to tell the two apart.
            slots->candidates = slots->swept = std::uint32_t(hits.size());
        }
        // Answered in place, the cached particles (outside the swept range)
        // are not the swept hits' particles: the response after them finds
        // its particles as they were.
        FindCachedCollisions(context, storage, first, c, dt, params, hits, slots, respond);
        if (queryEnd < end)
            FindCachedCollisions(context, storage, queryEnd, end, dt, params, hits, slots, respond);
    }
}

// Looks up a contact for each particle of the range and either appends hits or, with respond,
// changes the particles at once. With slots, contacts whose plane the step does not cross are
// dropped but still counted as candidates.
void CollisionModule::FindCachedCollisions(const ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t from, size_t to,
                                           float dt, const CollisionQueryParameters& params, dynamic_array<ParticleCollisionHit>& hits,
                                           HitSlots* slots, const CachedResponse* respond)
{
    if (from >= to)
        return;
    const bool world = CollisionInWorldSpace(context);
    enum
    {
        // The order has to match the channels table below, since the loader picks its arrays by
        // these values.
        kPX, kPY, kPZ, kVX, kVY, kVZ, kAX, kAY, kAZ, kModifier, kChannels
    };
    const float* channels[kChannels] = {
        storage.Get(CollisionStorage::kPositionX),         storage.Get(CollisionStorage::kPositionY),
        storage.Get(CollisionStorage::kPositionZ),         storage.Get(CollisionStorage::kVelocityX),
        storage.Get(CollisionStorage::kVelocityY),         storage.Get(CollisionStorage::kVelocityZ),
        storage.Get(CollisionStorage::kAnimatedVelocityX), storage.Get(CollisionStorage::kAnimatedVelocityY),
        storage.Get(CollisionStorage::kAnimatedVelocityZ),
        storage.Has(CollisionStorage::kHasSpeedModifier) ? storage.Get(CollisionStorage::kSpeedModifier) : nullptr};
    const bool modifier = channels[kModifier] != nullptr;
    const ParticleCollisionCache& cache = *params.cache;
    // Read by columns: x, y and z take elements 0, 4 and 8 of a row and the translation is at 12.
    const float* m = context.state->localToWorld.GetPtr();
    // Answering in place needs the early test's crossings.
    if (slots == nullptr)
        respond = nullptr;
    // Points at the same arrays that channels reads. Writing through it during the walk is sound
    // because each particle belongs to one group only and its lanes are loaded before they are
    // written.
    const CachedTarget target = {storage.Get(CollisionStorage::kAgePercent), storage.Get(CollisionStorage::kPositionX),
                                 storage.Get(CollisionStorage::kPositionY),  storage.Get(CollisionStorage::kPositionZ),
                                 storage.Get(CollisionStorage::kVelocityX),  storage.Get(CollisionStorage::kVelocityY),
                                 storage.Get(CollisionStorage::kVelocityZ)};
    size_t found = hits.size();
    if (respond == nullptr)
    {
        // Room for one hit per particle is made beforehand, since entries are written through a
        // raw pointer with no growth check.
        hits.reserve(found + (to - from));
        if (slots != nullptr)
            slots->ofHit.reserve(found + (to - from));
    }
    // Taken after the reserve, which may have moved the array.
    ParticleCollisionHit* out = hits.data();
    const __m128 step = _mm_set1_ps(dt);
    const auto toWorld = [m](__m128 x, __m128 y, __m128 z, int row) {
        // m[row] x + m[row + 4] y + m[row + 8] z + m[row + 12], in that order.
        return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[row]), x), _mm_mul_ps(_mm_set1_ps(m[row + 4]), y)),
                                     _mm_mul_ps(_mm_set1_ps(m[row + 8]), z)),
                          _mm_set1_ps(m[row + 12]));
    };
    const auto dot = [](__m128 ax, __m128 ay, __m128 az, __m128 bx, __m128 by, __m128 bz) {
        return _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, bx), _mm_mul_ps(ay, by)), _mm_mul_ps(az, bz));
    };
    // Four particles at a time, lane by lane the operations of the single
    // particle's path: the segments, the four keys, the look-ups, and with
    // the early test the crossings. The lanes past the range repeat the
    // first.
    // Four particles from g, lanes of them in the range (the others repeat
    // the first): position, animated velocity, velocity (with the animated
    // velocity, times the speed modifier k), the step d = v dt and its start
    // p0 = p - d.
    struct Group
    {
        __m128 px, py, pz, ax, ay, az, vx, vy, vz, k, dx, dy, dz, p0x, p0y, p0z;
    };
    // Shared scratch for short groups: each channel has its own row, and the spare lanes repeat
    // the first particle.
    float tail[kChannels][4];
    const auto load = [&](size_t g, size_t lanes, Group& q) __attribute__((always_inline)) {
        // Inside the range the lanes are read in place.
        const auto at = [&](int c) __attribute__((always_inline)) {
            if (lanes == 4)
                return _mm_loadu_ps(channels[c] + g);
            for (size_t l = 0; l < 4; ++l)
                tail[c][l] = channels[c][g + (l < lanes ? l : 0)];
            return _mm_loadu_ps(tail[c]);
        };
        q.px = at(kPX);
        q.py = at(kPY);
        q.pz = at(kPZ);
        q.ax = at(kAX);
        q.ay = at(kAY);
        q.az = at(kAZ);
        // The same sum and product as CollisionParticleVelocity, so a particle has one velocity on
        // both paths.
        q.vx = _mm_add_ps(at(kVX), q.ax);
        q.vy = _mm_add_ps(at(kVY), q.ay);
        q.vz = _mm_add_ps(at(kVZ), q.az);
        // Stays zero without a modifier; RespondInPlace then skips its division and does not look
        // at it.
        q.k = _mm_setzero_ps();
        if (modifier)
        {
            q.k = at(kModifier);
            q.vx = _mm_mul_ps(q.vx, q.k);
            q.vy = _mm_mul_ps(q.vy, q.k);
            q.vz = _mm_mul_ps(q.vz, q.k);
        }
        q.dx = _mm_mul_ps(q.vx, step);
        q.dy = _mm_mul_ps(q.vy, step);
        q.dz = _mm_mul_ps(q.vz, step);
        q.p0x = _mm_sub_ps(q.px, q.dx);
        q.p0y = _mm_sub_ps(q.py, q.dy);
        q.p0z = _mm_sub_ps(q.pz, q.dz);
    };
    // Blocks of particles in two passes: the segments and look-ups, then the
    // crossings and the response (the particles' lanes are read again rather
    // than kept in registers across the look-ups).
    constexpr size_t kBlock = 64;
    // Rows of 64 floats filled in aligned groups of four, so o must be a multiple of 4. It is, as
    // g advances by 4 from b.
    alignas(16) float start[3][kBlock], direction[3][kBlock];
    // A zero contact that stands in for an absent one, so the four-lane loads below have something
    // valid to read.
    static const ParticleCollisionCacheValue kNone = {};
    const ParticleCollisionCacheValue* blockValues[kBlock];
    int blockPresent[kBlock / 4];
    // Declared outside the block loop so that what one look-up leaves in it is there for the
    // following ones.
    ParticleCollisionCache::RecentLookup recent;
    for (size_t b = from; b < to; b += kBlock)
    {
        const size_t blockEnd = std::min(to, b + kBlock);
        bool anyPresent = false;
        for (size_t g = b; g < blockEnd; g += 4)
        {
            const size_t lanes = std::min<size_t>(4, blockEnd - g);
            const size_t o = g - b;
            Group q;
            load(g, lanes, q);
            // The look-up uses the particle's real step, not the lengthened ray of the sweep, and
            // always in world space.
            __m128 sx = q.p0x, sy = q.p0y, sz = q.p0z, ex = q.px, ey = q.py, ez = q.pz;
            if (!world)
            {
                sx = toWorld(q.p0x, q.p0y, q.p0z, 0);
                sy = toWorld(q.p0x, q.p0y, q.p0z, 1);
                sz = toWorld(q.p0x, q.p0y, q.p0z, 2);
                ex = toWorld(q.px, q.py, q.pz, 0);
                ey = toWorld(q.px, q.py, q.pz, 1);
                ez = toWorld(q.px, q.py, q.pz, 2);
            }
            _mm_store_ps(start[0] + o, sx);
            _mm_store_ps(start[1] + o, sy);
            _mm_store_ps(start[2] + o, sz);
            _mm_store_ps(direction[0] + o, _mm_sub_ps(ex, sx));
            _mm_store_ps(direction[1] + o, _mm_sub_ps(ey, sy));
            _mm_store_ps(direction[2] + o, _mm_sub_ps(ez, sz));
            const ParticleCollisionCacheValue** values = blockValues + o;
            values[0] = values[1] = values[2] = values[3] = &kNone;
            cache.FindValues4(start[0] + o, start[1] + o, start[2] + o, direction[0] + o, direction[1] + o, direction[2] + o,
                              params.voxelSize, lanes, values, recent);
            int present = 0;
            for (size_t l = 0; l < lanes; ++l)
            {
                if (values[l] != nullptr)
                    present |= 1 << l;
                else
                    values[l] = &kNone;
            }
            blockPresent[o / 4] = present;
            anyPresent |= present != 0;
        }
        // When none of the up to 64 particles had a contact, the second pass is skipped
        // altogether.
        for (size_t g = b; g < blockEnd && anyPresent; g += 4)
        {
            const size_t lanes = std::min<size_t>(4, blockEnd - g);
            const size_t o = g - b;
            const int present = blockPresent[o / 4];
            if (present == 0)
                continue;
            Group q;
            load(g, lanes, q);
            const __m128 dx = q.dx, dy = q.dy, dz = q.dz, p0x = q.p0x, p0y = q.p0y, p0z = q.p0z;
            const ParticleCollisionCacheValue* const* values = blockValues + o;
        // The contacts' planes (normal n through c), the values' first 24
        // bytes by lane; the lanes without one take zeros and are not kept.
        __m128 nx = _mm_loadu_ps(values[0]->first), ny = _mm_loadu_ps(values[1]->first);
        // Each load takes the three normal components and the first of the point; the transpose
        // turns four such rows into nx, ny, nz and cx. This needs first and second to lie next to
        // each other in the cache value.
        __m128 nz = _mm_loadu_ps(values[2]->first), cx = _mm_loadu_ps(values[3]->first);
        _MM_TRANSPOSE4_PS(nx, ny, nz, cx);
        // Starts at the point's y, so y and z come out in cy and cz. The two values behind them
        // land in ids0 and ids1, which are only there for the transpose; the ids are read from the
        // value itself later.
        __m128 cy = _mm_loadu_ps(values[0]->second + 1), cz = _mm_loadu_ps(values[1]->second + 1);
        __m128 ids0 = _mm_loadu_ps(values[2]->second + 1), ids1 = _mm_loadu_ps(values[3]->second + 1);
        _MM_TRANSPOSE4_PS(cy, cz, ids0, ids1);
        // Without the early test the contact's own point stands and all four lanes pass, leaving
        // the decision to the response.
        __m128 crossingX = cx, crossingY = cy, crossingZ = cz;
        int crossed = 0xF;
        if (slots != nullptr)
        {
            // The step must cross the plane towards the surface, as in
            // CachedContactIsCrossed.
            const __m128 a = dot(nx, ny, nz, dx, dy, dz);
            // Clearing the sign bit gives the absolute value.
            const __m128 magnitude = _mm_andnot_ps(_mm_set1_ps(-0.0f), a);
            __m128 missed = _mm_or_ps(_mm_cmpge_ps(a, _mm_setzero_ps()), _mm_cmplt_ps(magnitude, _mm_set1_ps(1.1920929e-7f)));
            const __m128 along = _mm_sub_ps(dot(nx, ny, nz, p0x, p0y, p0z), dot(nx, ny, nz, cx, cy, cz));
            // Flipping the sign bit negates the numerator. A lane with a of 0 may give infinity or
            // NaN here, but it is already marked as missed.
            const __m128 t = _mm_div_ps(_mm_xor_ps(along, _mm_set1_ps(-0.0f)), a);
            missed = _mm_or_ps(missed, _mm_or_ps(_mm_cmplt_ps(t, _mm_setzero_ps()), _mm_cmpgt_ps(t, _mm_set1_ps(1.0f))));
            // The mask has a bit for each missed lane, so its complement, cut to four bits, names
            // those that crossed: missed lanes 1 and 3 give 0b1010 and leave 0b0101.
            crossed = ~_mm_movemask_ps(missed) & 0xF;
            crossingX = _mm_add_ps(p0x, _mm_mul_ps(dx, t));
            crossingY = _mm_add_ps(p0y, _mm_mul_ps(dy, t));
            crossingZ = _mm_add_ps(p0z, _mm_mul_ps(dz, t));
        }
        if (respond != nullptr)
        {
            // The bits of present (no population count instruction in the
            // base instruction set: the library would be called).
            slots->candidates += std::uint32_t((present & 1) + ((present >> 1) & 1) + ((present >> 2) & 1) + (present >> 3));
            // Both tests are needed: a padding lane may cross the plane as a copy of lane 0, but
            // its present bit is clear.
            const int keep = present & crossed;
            if (keep != 0)
                RespondInPlace(target, g, lanes, keep, *respond, params, q.k, modifier, {q.px, q.py, q.pz}, {q.vx, q.vy, q.vz},
                               {q.ax, q.ay, q.az}, {nx, ny, nz}, {crossingX, crossingY, crossingZ});
            // In-place answers add no hit, so found stays at the count of swept hits.
            continue;
        }
        alignas(16) float crossing[3][4];
        _mm_store_ps(crossing[0], crossingX);
        _mm_store_ps(crossing[1], crossingY);
        _mm_store_ps(crossing[2], crossingZ);
        for (size_t l = 0; l < lanes; ++l)
        {
            if ((present & (1 << l)) == 0)
                continue;
            const ParticleCollisionCacheValue* value = values[l];
            if (slots != nullptr)
            {
                // The slot is used up before the crossing test, so a miss leaves a gap. If the
                // second of three candidates misses, the kept hits have slots 0 and 2, and the
                // third draws the same random values as if nothing had been dropped.
                const std::uint32_t slot = slots->candidates++;
                if ((crossed & (1 << l)) == 0)
                    continue;
                // Pushed together with the hit below, which keeps entry h of ofHit in step with
                // hit h.
                slots->ofHit.push_back(slot);
            }
            ParticleCollisionHit& hit = out[found++];
            hit.particleIndex = std::int32_t(g + l);
            for (int a = 0; a < 3; ++a)
            {
                hit.start[a] = start[a][o + l];
                hit.direction[a] = direction[a][o + l];
                hit.normal[a] = value->first[a];
                // The contact's point, or with the early test the crossing.
                hit.position[a] = slots != nullptr ? crossing[a][l] : value->second[a];
            }
            // The ids come from the cached contact, so the particle reports the collider that the
            // earlier sweep met.
            hit.colliderInstanceID = value->firstInteger;
            hit.bodyInstanceID = value->secondInteger;
        }
        }
    }
    // Gives the list its true length after the writes through out; until here these entries lie
    // beyond its size.
    hits.resize_uninitialized(found);
}

// Prepares the random curve values for all candidates first, then changes the hit particles one by
// one. Everything except the sub-emitters and the events has to match RespondInPlace.
void CollisionModule::ApplyCollisionResponse(ParticleSystemUpdateContext& context, ParticleStorage& storage,
                                             const ParticleCollisionHit* hits, size_t hitCount, float dt,
                                             const CollisionQueryParameters& params, const HitSlots* slots)
{
    // Counts dropped and in-place candidates too, rounded up to whole groups: 5 candidates take 8
    // lanes.
    const size_t padded = ((slots != nullptr ? size_t(slots->candidates) : hitCount) + 3) & ~size_t(3);
    const std::uint32_t* slotOfHit = slots != nullptr ? slots->ofHit.data() : nullptr;
    // A hair above 2 to the power of -23, so the 23-bit draws 0 to 8388607 map onto 0 to 1 and the
    // largest rounds to exactly 1.
    const float kRandomScale = std::bit_cast<float>(0x34000001u);
    const MinMaxCurve* curves[3] = {params.bounceCurve, params.energyLossCurve, params.dampenCurve};
    // A constant, or a single curve (read at time 0 only), gives every hit
    // one value without its draw: the stream still steps for it, as for the
    // others.
    bool constant[3];
    float constantValue[3];
    const bool allConstant = ConstantResponseValues(params, constant, constantValue);
    CollisionCurveValues values(allConstant ? 0 : padded);
    // Indexed by c like curves, so both tables must keep the same order.
    float* outputs[3] = {values.bounceFactor, values.lifetimeLoss, values.dampFactor};
    // Every value constant: the stream only steps, three times per four
    // candidates. Else stepped in registers and stored back once.
    if (allConstant)
        SkipSimdRandom(random, std::uint64_t(padded / 4) * 3u);
    // Loaded after the skip above. Taken earlier, the store at the end would put back the state
    // from before it.
    CollisionRandomLanes stream(random);
    for (size_t g = 0; g < padded && !allConstant; g += 4)
        for (int c = 0; c < 3; ++c)
        {
            // Steps before the constant check, so the draws of one curve do not depend on the
            // modes of the others.
            const __m128i next = stream.Step();
            if (constant[c])
                continue;
            std::uint32_t w[4];
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), next);
            for (int lane = 0; lane < 4; ++lane)
            {
                // Only the low 23 bits of the word are used as the blend between the curve's
                // limits.
                const float v = curves[c]->Evaluate(0.0f, float(w[lane] & 0x7FFFFFu) * kRandomScale);
                outputs[c][g + lane] = c == 1 ? v : 1.0f - v;
            }
        }
    stream.StoreTo(random);

    // Sub-emitters may add particles to this storage, so the old count bounds the hits and is
    // restored at the end.
    const size_t countBefore = storage.GetCount();
    const bool speedModifier = storage.Has(CollisionStorage::kHasSpeedModifier);
    const bool world = CollisionInWorldSpace(context);
    const int collisionChildren = context.subEmitterCounts[kSubEmitterCollision];
    // The channels, taken once rather than at every access (a store through
    // one could otherwise be taken to move the others); taken again after a
    // sub-emitter ran.
    struct Channels
    {
        float *age, *px, *py, *pz, *vx, *vy, *vz;
        const float *ax, *ay, *az, *modifier;
    } ch;
    // Sub-emitters can make the storage move its channels, hence a function that can be called
    // again. The modifier pointer is null without that channel and is read only behind the same
    // flag.
    const auto bind = [&]() {
        ch.age = storage.Get(CollisionStorage::kAgePercent);
        ch.px = storage.Get(CollisionStorage::kPositionX);
        ch.py = storage.Get(CollisionStorage::kPositionY);
        ch.pz = storage.Get(CollisionStorage::kPositionZ);
        ch.vx = storage.Get(CollisionStorage::kVelocityX);
        ch.vy = storage.Get(CollisionStorage::kVelocityY);
        ch.vz = storage.Get(CollisionStorage::kVelocityZ);
        ch.ax = storage.Get(CollisionStorage::kAnimatedVelocityX);
        ch.ay = storage.Get(CollisionStorage::kAnimatedVelocityY);
        ch.az = storage.Get(CollisionStorage::kAnimatedVelocityZ);
        ch.modifier = speedModifier ? storage.Get(CollisionStorage::kSpeedModifier) : nullptr;
    };
    bind();
    // Walks from the last hit to the first, which sets the order of sub-emitters and events; the
    // test before the decrement also handles an empty list.
    for (size_t h = hitCount; h-- > 0;)
    {
        const ParticleCollisionHit& hit = hits[h];
        // A negative index turns into a huge unsigned one and is refused by the next test.
        const size_t i = size_t(hit.particleIndex);
        if (i >= countBefore)
            continue;
        // Kept as a copy because it is needed again when the new velocity is stored.
        const Vector3f va(ch.ax[i], ch.ay[i], ch.az[i]);
        Vector3f v(ch.vx[i] + va.x, ch.vy[i] + va.y, ch.vz[i] + va.z);
        if (speedModifier)
            v = v * ch.modifier[i];
        const Vector3f p(ch.px[i], ch.py[i], ch.pz[i]);
        Vector3f c = CollisionLoad3(hit.position);
        const Vector3f n = CollisionLoad3(hit.normal);
        // Cached hits kept by the early test carry their crossing already.
        const bool crossed = slots != nullptr && h >= slots->swept;
        // Swept hits under a cache need this test because their ray reached beyond the step. On
        // success c moves to the real crossing. Without a cache the contact is taken as it is.
        if (params.cache != nullptr && !crossed && !CachedContactIsCrossed(p, v, dt, n, c))
            continue;
        float* age = ch.age;
        // The age before this hit decides further down whether sub-emitters and events still fire.
        const float old = age[i];
        const size_t slot = slotOfHit != nullptr ? size_t(slotOfHit[h]) : h;
        age[i] = old + (constant[1] ? constantValue[1] : values.lifetimeLoss[slot]) * 100.0f;
        const float speedSq = CollisionDot(v, v);
        // Too old, too slow and too fast all end the same way; the squared limits are compared
        // with the speed before the bounce.
        if (age[i] > 100.0f || speedSq < params.minKillSpeedSq || speedSq > params.maxKillSpeedSq)
            age[i] = std::bit_cast<float>(0x42C80001u);
        // A killed particle gives 1 here, so its sub-emitters see a finished life.
        const float normalisedAge = std::clamp(age[i] * 0.01f, 0.0f, 1.0f);

        const float damp = constant[2] ? constantValue[2] : values.dampFactor[slot];
        const float bounce = constant[0] ? constantValue[0] : values.bounceFactor[slot];
        const Vector3f e = p - c;
        const Vector3f e1 = (e - n * (2.0f * CollisionDot(e, n))) * damp;
        const Vector3f e2 = e1 - n * (bounce * CollisionDot(e1, n));
        const Vector3f position = c + e2;
        ch.px[i] = position.x;
        ch.py[i] = position.y;
        ch.pz[i] = position.z;
        // Mirror and damp, then take off a share of the normal part. With normal (0, 1, 0), v =
        // (3, -4, 0), dampen 0.5 and bounce 0.5, v1 is (1.5, 2, 0) and v2 is (1.5, 1, 0): damping
        // slows the whole motion, bounce only the rebound.
        const Vector3f v1 = (v - n * (2.0f * CollisionDot(v, n))) * damp;
        Vector3f v2 = v1 - n * (bounce * CollisionDot(v1, n));
        if (speedModifier)
        {
            const float k = ch.modifier[i];
            // Takes out the modifier that the next read multiplies in again. For a modifier of 2,
            // a new speed of 1 and an animated 0.1, the channel gets 0.5 - 0.1 = 0.4, and (0.4 +
            // 0.1) * 2 is 1 again.
            v2 = Vector3f(DivideBySpeedModifier(v2.x, k), DivideBySpeedModifier(v2.y, k), DivideBySpeedModifier(v2.z, k));
        }
        ch.vx[i] = v2.x - va.x;
        ch.vy[i] = v2.y - va.y;
        ch.vz[i] = v2.z - va.z;
        // A particle that was dead before this hit is moved but triggers nothing; one killed by
        // this very hit still does.
        if (old > 100.0f)
            continue;

        if (collisionChildren > 0)
        {
            // Dividing by the inverse lifetime multiplies by the lifetime: a normalised age of
            // 0.25 with an inverse of 0.5, a life of 2 seconds, gives 0.5 seconds.
            const float ageSeconds = normalisedAge / storage.Get(CollisionStorage::kInvStartLifetime)[i];
            for (int k = 0; k < collisionChildren; ++k)
            {
                ParticleSystemEmissionState record;
                record.invCount = 0.0f;
                record.remainder = 0.0f;
                // The seed joins the particle's own seed with the system's emission state, so it
                // differs between particles; the child's number k is not part of it.
                record.random.Seed(storage.Get(CollisionStorage::kRandomSeed)[i] + context.state->emissionState.random.x);
                TriggerSubEmitter(record, context, storage, kSubEmitterCollision, k, i, 0.0f, ageSeconds, normalisedAge, normalisedAge,
                                  0.0f);
            }
            // The pointers may be stale once a sub-emitter has written to the storage, so they are
            // fetched again before the next hit uses them.
            bind();
        }
        // A collider id of 0 means there is no collider to report, so the bounce happens without
        // an event.
        if (storage.Has(CollisionStorage::kCollectsCollisionEvents) && hit.colliderInstanceID != 0)
        {
            // Reports the velocity at impact, before damping and bounce, together with the
            // crossing point and not the particle's new position.
            Vector3f point = c, normal = n, velocity = v;
            if (!world)
            {
                // Events are given in world space, so a system simulated locally converts here:
                // the point with translation, the two directions without.
                point = context.state->localToWorld.MultiplyPoint3(point);
                normal = context.state->localToWorld.MultiplyVector3(normal);
                velocity = context.state->localToWorld.MultiplyVector3(velocity);
            }
            ParticleCollisionEvent event;
            CollisionStore3(event.intersection, point);
            CollisionStore3(event.normal, normal);
            CollisionStore3(event.velocity, velocity);
            event.colliderInstanceID = hit.colliderInstanceID;
            event.bodyInstanceID = hit.bodyInstanceID;
            storage.collisionEvents.push_back(event);
        }
    }
    // Cuts off whatever was appended during the loop, so the caller finds the same number of
    // particles as before.
    if (storage.GetCount() != countBefore)
        storage.SetSize(countBefore);
}
