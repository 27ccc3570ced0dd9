#include "Runtime/ParticleSystem/Modules/CollisionModule.h"

#include "Runtime/ParticleSystem/ParticleTransferInstances.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// At least lower; a NaN passes.
float AtLeast(float v, float lower)
{
    return v < lower ? lower : v;
}

// Older data kept the three factors as plain numbers; the curves keep their
// modes.
template<class TransferFunction>
void ReadOldFactor(TransferFunction& transfer, MinMaxCurve& curve, const char* name)
{
    float value = 0.0f;
    if (transfer.Transfer(value, name))
    {
        curve.SetScalar(value);
        curve.RefreshPolynomial();
    }
}
}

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
    type = std::clamp(type, 0, 1);
    transfer.Transfer(collisionMode, "collisionMode");
    collisionMode = std::clamp(collisionMode, 0, 1);
    transfer.Transfer(colliderForce, "colliderForce");
    colliderForce = AtLeast(colliderForce, 0.0f);
    transfer.Transfer(multiplyColliderForceByParticleSize, "multiplyColliderForceByParticleSize");
    transfer.Transfer(multiplyColliderForceByParticleSpeed, "multiplyColliderForceByParticleSpeed");
    transfer.Transfer(multiplyColliderForceByCollisionAngle, "multiplyColliderForceByCollisionAngle");
    transfer.Align();
    for (int i = 0; i < kMaxPlanes; ++i)
        transfer.Transfer(planes[i], kPlanes[i]);
    transfer.Transfer(m_Dampen, "m_Dampen");
    transfer.Transfer(m_Bounce, "m_Bounce");
    transfer.Transfer(m_EnergyLossOnCollision, "m_EnergyLossOnCollision");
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
    minKillSpeed = AtLeast(minKillSpeed, 0.0f);
    transfer.Transfer(maxKillSpeed, "maxKillSpeed");
    maxKillSpeed = AtLeast(maxKillSpeed, 0.0f);
    transfer.Transfer(radiusScale, "radiusScale");
    radiusScale = AtLeast(radiusScale, 0.0001f);
    transfer.Transfer(collidesWith, "collidesWith");
    TransferIntClampNonNegative(maxCollisionShapes, transfer, "maxCollisionShapes");
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, 0, 2);
    transfer.Transfer(voxelSize, "voxelSize");
    voxelSize = AtLeast(voxelSize, 0.0001f);
    transfer.Transfer(collisionMessages, "collisionMessages");
    transfer.Transfer(collidesWithDynamic, "collidesWithDynamic");
    transfer.Transfer(interiorCollisions, "interiorCollisions");
    transfer.Align();
    // Older world collisions of 3D used a far smaller radius.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2) && type == 1 && collisionMode == 0)
        radiusScale = 0.01f;
}

VZ_PARTICLE_TRANSFER_INSTANCES(CollisionModule)
