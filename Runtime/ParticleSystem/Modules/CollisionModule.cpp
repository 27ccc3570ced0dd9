/*
 * Holds the settings side of particle collisions: defaults, loading and saving with upgrades from
 * older data, and the preparation before each update. PrepareUpdate makes the contact cache on
 * first need and rebuilds the plane list from the referenced transforms, first in world space and
 * then, if the simulation is not in world space, through worldToLocal. Each plane is normalised
 * after every change, so readers get a unit normal with a matching distance. The cache, once made,
 * lives until the module is destroyed.
 */
#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include <cmath>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/LabelledAllocation.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleTransferInstances.h"
#include "Runtime/ParticleSystem/Modules/ModulePropertyAccess.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/ParticleCollisionCache.h"

namespace
{
// Older data kept the three factors as plain numbers; the curves keep their
// modes.
template<class TransferFunction>
void ReadOldFactor(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
{
    // The curve is touched only if the old field is found; otherwise it keeps what was read
    // before. The polynomial is refreshed after the scalar is set, so that it follows the new
    // value.
    float value = 0.0f;
    if (transfer.Transfer(value, name))
    {
        curve.SetScalar(value);
        curve.RefreshPolynomial();
    }
}
}

namespace
{
// A plane's normal made unit with its distance scaled alike; tiny
// components count as 0 and a zero normal becomes up.
void NormalizeCollisionPlane(ParticleCollisionPlane& plane)
{
    // NormalizeRobust reports the factor it applied, and the distance needs the same one: normal
    // (0, 2, 0) with distance -6 becomes (0, 1, 0) with -3.
    float inv = 1.0f;
    const Vector3f n = NormalizeRobust(Vector3f(plane.normal[0], plane.normal[1], plane.normal[2]), inv, 1e-5f);
    // A factor of 0 would wipe out the distance, so it counts as 1 and the distance is kept.
    if (inv == 0.0f)
        inv = 1.0f;
    plane.normal[0] = n.x;
    plane.normal[1] = n.y;
    plane.normal[2] = n.z;
    plane.distance *= inv;
}
} // namespace

CollisionModule::CollisionModule(MemLabelId label)
    : m_Dampen(label), m_Bounce(label), m_EnergyLossOnCollision(label), forces3D(label), forces2D(label)
{
    // Every lane starts from seed 0.
    for (int k = 0; k < 4; ++k)
    {
        // Lane k owns words k, 4 + k, 8 + k and 12 + k. An xorshift state must not be all zero, or
        // it would produce zeros for ever.
        random.words[k] = 0u;
        random.words[4 + k] = 1u;
        random.words[8 + k] = 1812433254u;
        random.words[12 + k] = 1900727103u;
    }
    // Gives the plain fields their first values, as they have no initialisers of their own.
    CollisionModule::Reset();
}

CollisionModule::~CollisionModule()
{
    // The cache is made with kMemParticles whatever label the constructor was given, so it must be
    // freed with that one.
    DeleteWithLabel(m_Cache, kMemParticles);
}

void CollisionModule::SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings)
{
    // The same seed gives the same random stream, so the response can be repeated.
    SimdRandomInit(random, std::uint32_t(mainSettings.randomSeed));
}

void CollisionModule::ClearCache()
{
    // Empties the cache but keeps the object for the next update; there is none until
    // PrepareUpdate has made one.
    if (m_Cache != nullptr)
        m_Cache->Clear();
}

void CollisionModule::PrepareUpdate(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state)
{
    // Planes mode and quality 0 do not create a cache. One made earlier stays if the settings
    // change later.
    if (m_Cache == nullptr && type == 1 && quality > 0)
        m_Cache = NewWithLabel<ParticleCollisionCache>(kMemParticles, alignof(ParticleCollisionCache));
    // Cleared before the mode is tested, so world mode is not left with planes of an earlier
    // update.
    m_PlaneCount = 0;
    if (type != 0)
        return;
    for (int slot = 0; slot < kMaxPlanes; ++slot)
    {
        Transform* t = planes[slot].Resolve();
        // Empty slots are skipped and the list is packed: with only slots 0 and 2 set, the planes
        // become entries 0 and 1.
        if (t == nullptr)
            continue;
        ParticleCollisionPlane& plane = m_Planes[m_PlaneCount++];
        // The plane faces along the transform's own up axis.
        const Vector3f n = RotateVectorByQuat(t->GetRotation(), Vector3f(0.0f, 1.0f, 0.0f));
        const Vector3f p = t->GetPosition();
        plane.normal[0] = n.x;
        plane.normal[1] = n.y;
        plane.normal[2] = n.z;
        // An upward plane at height 3 gets distance -3, so a point at height 5 evaluates to 2, on
        // the positive side.
        plane.distance = -(n.x * p.x + n.y * p.y + n.z * p.z);
        plane.transformID = std::int32_t(t->GetInstanceID());
        NormalizeCollisionPlane(plane);
    }
    // The planes were built in world space, which is already the simulation space in this case.
    if (mainSettings.moveWithTransform == 1)
        return;
    const Matrix4x4f& m = state.worldToLocal;
    for (int k = 0; k < m_PlaneCount; ++k)
    {
        ParticleCollisionPlane& plane = m_Planes[k];
        const Vector3f n(plane.normal[0], plane.normal[1], plane.normal[2]);
        Vector3f moved = m.MultiplyVector3(n);
        const float length = std::sqrt(moved.x * moved.x + moved.y * moved.y + moved.z * moved.z);
        // A normal that the matrix shrinks to nothing cannot be divided by its length, so a fixed
        // axis replaces it.
        moved = length <= 1e-5f ? Vector3f(0.0f, 0.0f, 1.0f) : moved / length;
        // Normal times -distance is the plane's point nearest the origin: up with -3 gives (0, 3,
        // 0). Moving that point and measuring again accounts for the matrix's translation and
        // scale.
        const Vector3f q = m.MultiplyPoint3(n * -plane.distance);
        plane.normal[0] = moved.x;
        plane.normal[1] = moved.y;
        plane.normal[2] = moved.z;
        plane.distance = -(q.x * moved.x + q.y * moved.y + q.z * moved.z);
        NormalizeCollisionPlane(plane);
    }
}

// Changes the settings only; the random state, the cache and the prepared plane list stay as they
// are.
void CollisionModule::Reset()
{
    enabled = false;
    type = 0;
    collisionMode = 0;
    colliderForce = 0.0f;
    multiplyColliderForceByCollisionAngle = true;
    multiplyColliderForceByParticleSpeed = false;
    multiplyColliderForceByParticleSize = false;
    m_Dampen.Reset(MinMaxCurveMode::Constant, 0.0f);
    m_Bounce.Reset(MinMaxCurveMode::Constant, 1.0f);
    m_EnergyLossOnCollision.Reset(MinMaxCurveMode::Constant, 0.0f);
    minKillSpeed = 0.0f;
    maxKillSpeed = 10000.0f;
    radiusScale = 1.0f;
    collidesWithDynamic = true;
    maxCollisionShapes = 256;
    interiorCollisions = false;
    // Every bit set lets the particles meet all layers.
    collidesWith.m_Bits = 0xFFFFFFFFu;
    quality = 0;
    voxelSize = 0.5f;
    collisionMessages = false;
}

template<class TransferFunction>
void CollisionModule::Transfer(TransferFunction& transfer)
{
    static const char* const kPlanes[kMaxPlanes] = {"plane0", "plane1", "plane2", "plane3", "plane4", "plane5"};
    transfer.SetVersion(3);
    TransferEnabled(transfer);
    transfer.Transfer(type, "type");
    // The clamps here are not limited to reading, so writing also brings the fields into range
    // first. A stored type of 7 becomes 1.
    type = std::clamp(type, 0, 1);
    transfer.Transfer(collisionMode, "collisionMode");
    collisionMode = std::clamp(collisionMode, 0, 1);
    transfer.Transfer(colliderForce, "colliderForce");
    colliderForce = particle_property::AtLeast(colliderForce, 0.0f);
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    // The three flags take a byte each, so the stream is aligned before the planes follow.
    transfer.Align();
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlanes[i]);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
    // Runs after the curves are read, so that an old number replaces their scalar, and before the
    // clamps below, so that it is held to the same ranges.
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        ReadOldFactor(transfer, m_Dampen, "dampen");
        ReadOldFactor(transfer, m_Bounce, "bounce");
        ReadOldFactor(transfer, m_EnergyLossOnCollision, "energyLossOnCollision");
    }
    m_Dampen.ClampScalarsUnit();
    m_Bounce.ClampScalarsZeroToTwo();
    m_EnergyLossOnCollision.ClampScalarsUnit();
    transfer.Transfer(minKillSpeed, "minKillSpeed");
    minKillSpeed = particle_property::AtLeast(minKillSpeed, 0.0f);
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    maxKillSpeed = particle_property::AtLeast(maxKillSpeed, 0.0f);
    transfer.Transfer(radiusScale, "radiusScale");
    // Kept above 0, so the particles always have some radius to collide with.
    radiusScale = particle_property::AtLeast(radiusScale, 0.0001f);
    transfer.Transfer(collidesWith, "collidesWith");
    TransferIntClampNonNegative(maxCollisionShapes, transfer, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, 0, 2);
    transfer.Transfer(voxelSize, "voxelSize");
    voxelSize = particle_property::AtLeast(voxelSize, 0.0001f);
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    // Older world collisions of 3D used a far smaller radius.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2) && type == 1 && collisionMode == 0)
        radiusScale = 0.01f;
}

// Transfer is a template defined only in this file, so its instances have to be made here.
VZ_PARTICLE_TRANSFER_INSTANCES(CollisionModule)
