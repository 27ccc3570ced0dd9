#pragma once

// Collisions of the particles with up to six planes or with the physics
// world: how they bounce, slow down and lose lifetime, and which colliders
// and layers they meet.

#include <algorithm>
#include <cstdint>

#include "Runtime/BaseClasses/ParticleCollisionRecords3D.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Random.h"
#include "Runtime/serialize/BitField.h"

class IPhysics2D;
class IRaycast;
class ParticleCollisionCache;
class ParticleStorage;
class ParticleSystemReadOnlyState;
class Transform;
struct ParticleSystemState;
struct ParticleSystemUpdateContext;

// A plane of the planes mode: normal . p + distance = 0, in simulation
// space, and the instance id of its transform.
struct ParticleCollisionPlane
{
    float normal[3];
    float distance;
    std::int32_t transformID;
};

// What one update's detection and response read.
struct CollisionQueryParameters
{
    const MinMaxCurve* bounceCurve = nullptr;
    const MinMaxCurve* energyLossCurve = nullptr;
    const MinMaxCurve* dampenCurve = nullptr;
    float minKillSpeedSq = 0.0f;
    float maxKillSpeedSq = 0.0f;
    float halfRadiusScale = 0.5f;
    ParticleCollisionCache* cache = nullptr;
    IRaycast* raycast = nullptr;
    IPhysics2D* physics2D = nullptr;
    int sceneHandle3D = -1;
    int sceneHandle2D = -1;
    std::int32_t rayBudget = 0;
    std::uint64_t budgetStart = 0;
    float voxelSize = 0.5f;
    bool isWorld = false;
    // The block the physics query receives.
    ParticleCollisionParams query;
};

class CollisionModule : public ParticleSystemModule
{
public:
    static constexpr int kMaxPlanes = 6;

    explicit CollisionModule(MemLabelId label = kMemParticles);
    ~CollisionModule() override;
    CollisionModule(const CollisionModule&) = delete;
    CollisionModule& operator=(const CollisionModule&) = delete;

    static const char* GetTypeString() { return "CollisionModule"; }

    // The planes are kept.
    void Reset() override;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // 0 planes, 1 world.
    std::int32_t type;
    // 0 3D, 1 2D.
    std::int32_t collisionMode;
    float colliderForce;
    bool multiplyColliderForceByCollisionAngle;
    bool multiplyColliderForceByParticleSpeed;
    bool multiplyColliderForceByParticleSize;
    MinMaxCurve m_Dampen;
    MinMaxCurve m_Bounce;
    MinMaxCurve m_EnergyLossOnCollision;
    float minKillSpeed;
    float maxKillSpeed;
    float radiusScale;
    bool collidesWithDynamic;
    std::int32_t maxCollisionShapes;
    bool interiorCollisions;
    BitField collidesWith;
    // 0 high, 1 medium, 2 low.
    std::int32_t quality;
    float voxelSize;
    bool collisionMessages;
    PPtr<Transform> planes[kMaxPlanes];

    // Run-time state, never stored.
    // Four xorshift128 lanes for the curves' random blend of the response.
    SimdRandomState random;

    // Reseeds random from the main settings' seed.
    void SetRandomSeed(const ParticleSystemReadOnlyState& mainSettings);
    // Forgets every cached contact (the system restarted).
    void ClearCache();
    // Main thread, before the update job: makes the cache when the world
    // mode asks for one and builds the planes in simulation space.
    void PrepareUpdate(const ParticleSystemReadOnlyState& mainSettings, const ParticleSystemState& state);
    void ReleasePlanes() { m_PlaneCount = 0; }
    // Detection and response for the particles [first, end) of the update.
    void Update(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt);

    const ParticleCollisionCache* GetCache() const { return m_Cache; }
    int GetPlaneCount() const { return m_PlaneCount; }
    const ParticleCollisionPlane* GetPlanes() const { return m_Planes; }
    // The pushes the last update's 3D or 2D world hits give rigid bodies;
    // handed to the physics after the jobs and emptied.
    dynamic_array<ParticleCollisionForce> forces3D;
    dynamic_array<ParticleColliderForce2D> forces2D;

    // With a cache and no collision sub-emitter, the cached candidates whose
    // step misses their plane are dropped before the response (the response
    // would drop them unchanged), and those kept carry the crossing as their
    // position: each kept hit's place among all the candidates, whose count
    // and places pick the random curve values. The first `swept` hits are
    // the swept ones, tested by the response.
    struct HitSlots
    {
        dynamic_array<std::uint32_t> ofHit{kMemTempAlloc};
        std::uint32_t candidates = 0;
        std::uint32_t swept = 0;
    };

    // With every response value constant (bounce, dampen and energy loss
    // the same for each hit), no collision sub-emitter and no events, a
    // cached candidate kept by the early test is answered where it is found,
    // the response's operations four lanes at a time; it still counts among
    // the candidates that step the random stream.
    struct CachedResponse
    {
        // Energy loss times 100, added to the age percent.
        float lifetimeLoss;
        // 1 - dampen and 1 - bounce.
        float damp;
        float bounce;
    };

    // The steps of Update, for the tests.
    void FillQueryParameters(const ParticleSystemUpdateContext& context, size_t first, size_t end, CollisionQueryParameters& params);
    void FindPlaneCollisions(const ParticleStorage& storage, size_t first, size_t end, const CollisionQueryParameters& params,
                             dynamic_array<ParticleCollisionHit>& hits) const;
    // respond (with slots) answers the cached candidates in place.
    void FindWorldCollisions(ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t first, size_t end, float dt,
                             const CollisionQueryParameters& params, dynamic_array<ParticleCollisionHit>& hits,
                             HitSlots* slots = nullptr, const CachedResponse* respond = nullptr);
    static void FindCachedCollisions(const ParticleSystemUpdateContext& context, ParticleStorage& storage, size_t from, size_t to,
                                     float dt, const CollisionQueryParameters& params, dynamic_array<ParticleCollisionHit>& hits,
                                     HitSlots* slots, const CachedResponse* respond);
    void ApplyCollisionResponse(ParticleSystemUpdateContext& context, ParticleStorage& storage, const ParticleCollisionHit* hits,
                                size_t hitCount, float dt, const CollisionQueryParameters& params, const HitSlots* slots = nullptr);

private:
    ParticleCollisionCache* m_Cache = nullptr;
    ParticleCollisionPlane m_Planes[kMaxPlanes];
    int m_PlaneCount = 0;
};
