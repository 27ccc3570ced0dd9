#pragma once

// The 3D physics kit the engine's physics module drives (namespace kit3d):
// foundation, physics, cooking, scenes with their filter shader, rigid
// actors, shapes, box geometry, materials with combine modes, the
// simulation-event callback and the task objects through which a scene runs
// its step on the engine's CPU dispatcher. Two backends implement it:
// BulletKit (real dynamics over Bullet) and RecordingKit (scripted answers and
// reports for the engine-side tests). The layer depends on nothing of ours.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kit3d
{
constexpr uint32_t kFoundationVersion = 0x01000000;
constexpr uint32_t kPhysicsVersion = 0x03040200;

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
struct Pose
{
    Quat q;
    Vec3 p;
};

// a after b: b's pose expressed in a's frame, as a world pose.
Pose Multiply(const Pose& a, const Pose& b);

struct ToleranceScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

// The codes of an error report; a foundation's error level is a mask of them.
enum ErrorCode : int32_t
{
    kNoError = 0,
    kDebugInfo = 1,
    kDebugWarning = 2,
    kInvalidParameter = 4,
    kInvalidOperation = 8,
    kOutOfMemory = 16,
    kInternalError = 32,
    kAbort = 64,
    kPerfWarning = 128,
};

class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() {}
    // 16-byte aligned; type name, file and line say who asks.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* memory) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() {}
    // May be called from any thread that runs kit work.
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;
};

class TaskManager;

// A unit of kit work that a CPU dispatcher runs: run, then release.
class BaseTask
{
public:
    virtual ~BaseTask() {}
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    virtual void release() = 0;

    TaskManager* getTaskManager() const { return mTm; }

protected:
    uint64_t mContextID = 0;
    TaskManager* mTm = nullptr;
};

// A task with a continuation: when the last reference goes, its task manager
// submits it; its release removes one reference from the continuation.
class LightCpuTask : public BaseTask
{
public:
    // One reference; the continuation (if any) gains one.
    void setContinuation(TaskManager& tm, BaseTask* continuation);
    BaseTask* getContinuation() const { return mCont; }
    void addReference() override;
    void removeReference() override;
    int32_t getReference() const override { return mRefCount.load(std::memory_order_acquire); }
    void release() override
    {
        if (mCont != nullptr)
            mCont->removeReference();
    }

protected:
    BaseTask* mCont = nullptr;
    // Changed by whichever thread ends a task that this one continues.
    std::atomic<int32_t> mRefCount{0};

    friend class TaskManager;
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() {}
    // The task runs once, then its release.
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

// One per scene: counts references of light tasks and submits those that
// reach zero to the scene's dispatcher.
class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher* dispatcher) : m_Dispatcher(dispatcher) {}
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }
    void addReference(LightCpuTask& task);
    void removeReference(LightCpuTask& task);

private:
    CpuDispatcher* m_Dispatcher;
};

enum class CombineMode : int32_t
{
    kAverage = 0,
    kMin = 1,
    kMultiply = 2,
    kMax = 3,
};
// The value two materials give a contact under the stronger of their modes.
float CombineValues(float a, CombineMode modeA, float b, CombineMode modeB);

class Material
{
public:
    virtual ~Material() {}
    virtual void release() = 0;
    virtual void setStaticFriction(float value) = 0;
    virtual void setDynamicFriction(float value) = 0;
    virtual void setRestitution(float value) = 0;
    virtual float getStaticFriction() const = 0;
    virtual float getDynamicFriction() const = 0;
    virtual float getRestitution() const = 0;
    virtual void setFrictionCombineMode(CombineMode mode) = 0;
    virtual void setRestitutionCombineMode(CombineMode mode) = 0;
    virtual CombineMode getFrictionCombineMode() const = 0;
    virtual CombineMode getRestitutionCombineMode() const = 0;
};

struct BoxGeometry
{
    Vec3 halfExtents;
};

// A capsule along the local x axis: a cylinder of twice the half height
// with hemispheres of the radius at its ends.
struct CapsuleGeometry
{
    float radius = 0.0f;
    float halfHeight = 0.0f;
};

enum class GeometryType : int32_t
{
    kCapsule = 2,
    kBox = 3,
    kConvexMesh = 4,
    kTriangleMesh = 5,
};

// A scale applied to a mesh where a shape uses it, along the axes of the
// rotation (identity here).
struct MeshScale
{
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Quat rotation;
};

struct Bounds3;

// A convex hull made by the cooking object. Meshes are shared by the shapes
// that use them: release drops the creator's reference, and the mesh goes
// when its last shape does.
class ConvexMesh
{
public:
    virtual ~ConvexMesh() {}
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual uint32_t getNbPolygons() const = 0;
    // How many holders the mesh has (its creator and its shapes).
    virtual uint32_t getReferenceCount() const = 0;
};

class TriangleMesh
{
public:
    virtual ~TriangleMesh() {}
    virtual void release() = 0;
    virtual uint32_t getNbVertices() const = 0;
    virtual const Vec3* getVertices() const = 0;
    virtual uint32_t getNbTriangles() const = 0;
    // Three indices a triangle.
    virtual const uint32_t* getTriangles() const = 0;
    // The source triangle of each kept triangle.
    virtual const uint32_t* getTrianglesRemap() const = 0;
    virtual uint32_t getReferenceCount() const = 0;
};

struct ConvexMeshGeometry
{
    MeshScale scale;
    ConvexMesh* convexMesh = nullptr;
};

enum MeshGeometryFlag : uint32_t
{
    kMeshDoubleSided = 0x2,
};

struct TriangleMeshGeometry
{
    MeshScale scale;
    uint32_t meshFlags = 0;
    TriangleMesh* triangleMesh = nullptr;
};

// One of the geometries a shape can have.
struct Geometry
{
    GeometryType type = GeometryType::kBox;
    BoxGeometry box;
    CapsuleGeometry capsule;
    ConvexMeshGeometry convex;
    TriangleMeshGeometry triangles;

    static Geometry Box(const BoxGeometry& b)
    {
        Geometry g;
        g.box = b;
        return g;
    }
    static Geometry Capsule(const CapsuleGeometry& c)
    {
        Geometry g;
        g.type = GeometryType::kCapsule;
        g.capsule = c;
        return g;
    }
    static Geometry Convex(const ConvexMeshGeometry& c)
    {
        Geometry g;
        g.type = GeometryType::kConvexMesh;
        g.convex = c;
        return g;
    }
    static Geometry Triangles(const TriangleMeshGeometry& t)
    {
        Geometry g;
        g.type = GeometryType::kTriangleMesh;
        g.triangles = t;
        return g;
    }
};

struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};

enum ShapeFlag : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};

class RigidActor;
class Scene;

class Shape
{
public:
    virtual ~Shape() {}
    virtual void release() = 0;
    virtual void setLocalPose(const Pose& pose) = 0;
    virtual Pose getLocalPose() const = 0;
    virtual void setGeometry(const BoxGeometry& box) = 0;
    virtual BoxGeometry getBoxGeometry() const = 0;
    // The shape holds a reference on a mesh it uses.
    virtual void setGeometry(const Geometry& geometry) = 0;
    virtual const Geometry& getGeometry() const = 0;
    GeometryType getGeometryType() const { return getGeometry().type; }
    virtual void setSimulationFilterData(const FilterData& data) = 0;
    virtual FilterData getSimulationFilterData() const = 0;
    virtual void setQueryFilterData(const FilterData& data) = 0;
    virtual FilterData getQueryFilterData() const = 0;
    virtual void setContactOffset(float offset) = 0;
    virtual float getContactOffset() const = 0;
    virtual void setRestOffset(float offset) = 0;
    virtual float getRestOffset() const = 0;
    virtual void setMaterials(Material* const* materials, uint32_t count) = 0;
    virtual Material* getMaterial() const = 0;
    virtual void setFlag(ShapeFlag flag, bool on) = 0;
    virtual uint32_t getFlags() const = 0;
    virtual RigidActor* getActor() const = 0;

    void* userData = nullptr;
};

enum class ActorKind : uint32_t
{
    kStatic = 1,
    kDynamic = 2,
};

class RigidActor
{
public:
    virtual ~RigidActor() {}
    virtual void release() = 0;
    virtual ActorKind getKind() const = 0;
    virtual Pose getGlobalPose() const = 0;
    virtual void setGlobalPose(const Pose& pose) = 0;
    // The actor keeps the shape until it is detached or the actor goes.
    virtual bool attachShape(Shape& shape) = 0;
    virtual void detachShape(Shape& shape) = 0;
    virtual uint32_t getNbShapes() const = 0;
    virtual Shape* getShape(uint32_t index) const = 0;
    // The scene the actor was added to; null outside one.
    virtual Scene* getScene() const = 0;

    void* userData = nullptr;
};

class RigidStatic : public RigidActor
{
};

// Flags of a dynamic body.
enum RigidBodyFlag : uint32_t
{
    kBodyKinematic = 0x1,
    kBodyEnableCcd = 0x4,
    kBodyEnableSpeculativeCcd = 0x20,
};
// Flags of an actor.
enum ActorFlag : uint32_t
{
    kActorDisableGravity = 0x2,
};
enum class ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

// A dynamic body. The settings below are kept here; a backend that
// simulates applies them by overriding the setters.
class RigidDynamic : public RigidActor
{
public:
    virtual void setMass(float mass) = 0;
    virtual float getMass() const = 0;
    virtual Vec3 getLinearVelocity() const = 0;
    virtual void setLinearVelocity(const Vec3& velocity) = 0;
    virtual Vec3 getAngularVelocity() const = 0;
    virtual void setAngularVelocity(const Vec3& velocity) = 0;
    virtual bool isSleeping() const = 0;
    virtual void wakeUp() = 0;
    virtual void addForce(const Vec3& force, ForceMode mode) = 0;

    virtual void setRigidBodyFlag(RigidBodyFlag flag, bool on)
    {
        m_BodyFlags = on ? (m_BodyFlags | flag) : (m_BodyFlags & ~static_cast<uint32_t>(flag));
    }
    uint32_t getRigidBodyFlags() const { return m_BodyFlags; }
    virtual void setActorFlag(ActorFlag flag, bool on)
    {
        m_ActorFlags = on ? (m_ActorFlags | flag) : (m_ActorFlags & ~static_cast<uint32_t>(flag));
    }
    uint32_t getActorFlags() const { return m_ActorFlags; }
    // The body's mass frame: the centre of mass and the inertia's axes.
    virtual void setCMassLocalPose(const Pose& pose) { m_MassFrame = pose; }
    Pose getCMassLocalPose() const { return m_MassFrame; }
    virtual void setMassSpaceInertiaTensor(const Vec3& inertia) { m_Inertia = inertia; }
    Vec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    virtual void setLinearDamping(float damping) { m_LinearDamping = damping; }
    float getLinearDamping() const { return m_LinearDamping; }
    virtual void setAngularDamping(float damping) { m_AngularDamping = damping; }
    float getAngularDamping() const { return m_AngularDamping; }
    void setSolverIterationCounts(uint32_t positions, uint32_t velocities)
    {
        m_PositionIterations = positions;
        m_VelocityIterations = velocities;
    }
    void getSolverIterationCounts(uint32_t& positions, uint32_t& velocities) const
    {
        positions = m_PositionIterations;
        velocities = m_VelocityIterations;
    }
    virtual void setSleepThreshold(float threshold) { m_SleepThreshold = threshold; }
    float getSleepThreshold() const { return m_SleepThreshold; }
    void setMaxAngularVelocity(float velocity) { m_MaxAngularVelocity = velocity; }
    float getMaxAngularVelocity() const { return m_MaxAngularVelocity; }
    void setMaxDepenetrationVelocity(float velocity) { m_MaxDepenetrationVelocity = velocity; }
    float getMaxDepenetrationVelocity() const { return m_MaxDepenetrationVelocity; }
    // Where a kinematic body is to be at the end of the next step.
    virtual void setKinematicTarget(const Pose& pose)
    {
        m_Target = pose;
        m_HasTarget = true;
    }
    // False when no target is set.
    bool getKinematicTarget(Pose& pose) const
    {
        if (m_HasTarget)
            pose = m_Target;
        return m_HasTarget;
    }

protected:
    uint32_t m_BodyFlags = 0;
    uint32_t m_ActorFlags = 0;
    Pose m_MassFrame;
    Vec3 m_Inertia{1.0f, 1.0f, 1.0f};
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.05f;
    uint32_t m_PositionIterations = 4;
    uint32_t m_VelocityIterations = 1;
    float m_SleepThreshold = 0.005f;
    float m_MaxAngularVelocity = 7.0f;
    float m_MaxDepenetrationVelocity = 1e32f;
    Pose m_Target;
    bool m_HasTarget = false;
};

// Mass, centre of mass and inertia of a body from its box shapes at uniform
// density: the centre is computed unless one is given; shapes without the
// simulation flag count only when asked.
void SetMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose, bool includeNonSimShapes);

// Pair flags a filter shader gives a pair it keeps.
enum PairFlag : uint32_t
{
    kPairSolveContact = 0x1,
    kPairNotifyTouchFound = 0x4,
    kPairNotifyTouchPersists = 0x8,
    kPairNotifyTouchLost = 0x10,
    kPairDetectDiscreteContact = 0x400,
    kPairDetectCcdContact = 0x800,
};
// Results of a filter shader.
enum FilterResult : uint32_t
{
    kFilterKeep = 0,
    kFilterKill = 1,
    kFilterSuppress = 2,
};
// Attribute bit of a trigger shape, as the filter shader sees it.
constexpr uint32_t kFilterObjectTrigger = 0x20;

typedef uint32_t (*FilterShader)(uint32_t attributes0, FilterData data0, uint32_t attributes1, FilterData data1,
                                 uint32_t& pairFlags);

// One contact point of a pair.
struct ContactPointData
{
    Vec3 position;
    float separation = 0.0f;
    Vec3 normal;
    Vec3 impulse;
};

enum ContactPairFlag : uint32_t
{
    kContactPairRemovedShape0 = 0x1,
    kContactPairRemovedShape1 = 0x2,
    kContactPairInternalHasImpulses = 0x10,
};
enum ContactPairHeaderFlag : uint32_t
{
    kContactHeaderRemovedActor0 = 0x1,
    kContactHeaderRemovedActor1 = 0x2,
};
enum TriggerPairFlag : uint32_t
{
    kTriggerRemovedShapeTrigger = 0x1,
    kTriggerRemovedShapeOther = 0x2,
};

// A contact of two shapes changed state during a step.
struct ContactPair
{
    Shape* shapes[2] = {nullptr, nullptr};
    // One of kPairNotifyTouchFound, kPairNotifyTouchPersists, kPairNotifyTouchLost.
    uint32_t events = 0;
    uint32_t contactCount = 0;
    // The first point and its normal (from shape 1 towards shape 0).
    Vec3 point;
    Vec3 normal;
    // contactCount points when not null.
    const ContactPointData* points = nullptr;
    uint32_t flags = 0;
};
struct ContactPairHeader
{
    RigidActor* actors[2] = {nullptr, nullptr};
    uint32_t flags = 0;
};
struct TriggerPair
{
    Shape* triggerShape = nullptr;
    Shape* otherShape = nullptr;
    // kPairNotifyTouchFound or kPairNotifyTouchLost.
    uint32_t status = 0;
    uint32_t flags = 0;
};
// A joint that broke; its owner is the engine object the joint belongs to.
struct ConstraintInfo
{
    void* externalReference = nullptr;
};

// Called on the thread that fetches a step's results, during the fetch.
class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() {}
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(const TriggerPair* pairs, uint32_t count) = 0;
    virtual void onConstraintBreak(const ConstraintInfo* constraints, uint32_t count)
    {
        (void)constraints, (void)count;
    }
};

// Scene flags the engine sets.
enum SceneFlag : uint32_t
{
    kSceneEnableCcd = 0x4,
    kSceneAdaptiveForce = 0x10,
    kSceneKinematicStaticPairs = 0x20,
    kSceneKinematicKinematicPairs = 0x40,
    kSceneEnablePcm = 0x200,
    kSceneTriggerPairReports = 0x10000,
    kSceneEnhancedDeterminism = 0x100000,
};

struct SceneDesc
{
    ToleranceScale scale;
    Vec3 gravity;
    FilterShader filterShader = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
    // 0 sweep-and-prune, 1 multi-box pruning.
    int32_t broadPhaseType = 0;
};

struct Bounds3
{
    Vec3 minimum;
    Vec3 maximum;
};

// A region of the multi-box broad phase.
struct BroadPhaseRegion
{
    Bounds3 bounds;
    void* userData = nullptr;
};

// At most this many regions per axis (the broad phase holds 256 regions).
constexpr uint32_t kMaxRegionSubdivisions = 16;
// Cuts the bounds into n x n regions across the two axes other than the up
// axis (0 x, 1 y, 2 z), n clamped to 1..kMaxRegionSubdivisions; writes n x n
// regions row by row and answers their count.
uint32_t CreateRegionsFromWorldBounds(BroadPhaseRegion* regions, const Bounds3& bounds, uint32_t subdivisions,
                                      uint32_t upAxis);

struct SimulationStatistics
{
    uint32_t nbStaticBodies = 0;
    uint32_t nbDynamicBodies = 0;
};

class ScenePvdClient;

// Scene queries: which hit facts to compute, which actors take part, and how
// a filter classifies a candidate.
enum HitFlag : uint32_t
{
    kHitPosition = 0x1,
    kHitNormal = 0x2,
    kHitDistance = 0x4,
    kHitUv = 0x8,
    kHitMeshBothSides = 0x80,
    kHitMtd = 0x200,
};
enum QueryFlag : uint32_t
{
    kQueryStatic = 0x1,
    kQueryDynamic = 0x2,
    kQueryPrefilter = 0x4,
    kQueryPostfilter = 0x8,
    kQueryAnyHit = 0x10,
    kQueryNoBlock = 0x20,
};
enum class QueryHitType : int32_t
{
    kNone = 0,
    kTouch = 1,
    kBlock = 2,
};

struct QueryHit
{
    RigidActor* actor = nullptr;
    Shape* shape = nullptr;
    // The triangle of a triangle mesh; 0xFFFFFFFF otherwise.
    uint32_t faceIndex = 0xFFFFFFFFu;
};
struct RaycastHit : QueryHit
{
    uint32_t flags = 0;
    Vec3 position;
    Vec3 normal;
    float distance = 0.0f;
    float u = 0.0f, v = 0.0f;
};
struct OverlapHit : QueryHit
{
};

// What a query reports to: the closest blocking hit, and touching hits in
// batches of the touch buffer. A full buffer goes to processTouches (false
// stops the query); the last batch stays in the buffer, then finalizeQuery.
template<class Hit>
class HitCallback
{
public:
    HitCallback(Hit* touchBuffer, uint32_t touchCount) : touches(touchBuffer), maxNbTouches(touchCount) {}
    virtual ~HitCallback() {}
    virtual bool processTouches(const Hit* buffer, uint32_t count)
    {
        (void)buffer, (void)count;
        return false;
    }
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    Hit block;
    bool hasBlock = false;
    Hit* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};
template<class Hit, uint32_t N = 0>
class HitBuffer : public HitCallback<Hit>
{
public:
    HitBuffer() : HitCallback<Hit>(N > 0 ? m_Buffer : nullptr, N) {}

private:
    Hit m_Buffer[N > 0 ? N : 1];
};

struct QueryFilterData
{
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

class QueryFilterCallback
{
public:
    virtual ~QueryFilterCallback() {}
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor* actor,
                                   uint32_t& hitFlags) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) = 0;
};

// Queries of one geometry at a pose, outside any scene.
namespace GeometryQuery
{
    // The squared distance from the point to the solid, 0 inside or on it,
    // -1 for a geometry it does not support (triangle meshes); the closest
    // point when asked.
    float pointDistance(const Vec3& point, const Geometry& geometry, const Pose& pose, Vec3* closest);
    // The closest hit of a ray of unit direction within the distance; a ray
    // that starts inside a solid hits at distance 0.
    bool raycast(const Vec3& origin, const Vec3& unitDir, float maxDistance, const Geometry& geometry,
                 const Pose& pose, uint32_t hitFlags, RaycastHit& hit);
    bool overlap(const Geometry& geometry0, const Pose& pose0, const Geometry& geometry1, const Pose& pose1);
    // A sphere swept from the centre along the unit direction against the
    // geometry: false when it meets nothing within the distance. A sphere
    // that starts in the geometry hits at distance 0 with the normal pointing
    // from the geometry's closest point towards the centre.
    bool sweepSphere(const Vec3& centre, float radius, const Vec3& unitDir, float distance, const Geometry& geometry,
                     const Pose& pose, RaycastHit& hit);
    Bounds3 getWorldBounds(const Geometry& geometry, const Pose& pose);
}

class Scene
{
public:
    virtual ~Scene() {}
    virtual void release() = 0;
    virtual void setGravity(const Vec3& gravity) = 0;
    virtual Vec3 getGravity() const = 0;
    virtual void setBounceThresholdVelocity(float velocity) = 0;
    virtual float getBounceThresholdVelocity() const = 0;
    virtual void setFrictionType(int32_t type) = 0;
    virtual int32_t getFrictionType() const = 0;
    virtual uint32_t getFlags() const = 0;
    virtual void setSimulationEventCallback(SimulationEventCallback* callback) = 0;
    virtual SimulationEventCallback* getSimulationEventCallback() const = 0;
    virtual void addActor(RigidActor& actor) = 0;
    virtual void removeActor(RigidActor& actor) = 0;
    // Actors of the kinds in the mask (ActorKind bits).
    virtual uint32_t getNbActors(uint32_t kinds) const = 0;
    virtual void getSimulationStatistics(SimulationStatistics& statistics) const = 0;
    // Adds a region of the multi-box broad phase and answers its handle;
    // the regions are kept in the order of their handles.
    virtual uint32_t addBroadPhaseRegion(const BroadPhaseRegion& region, bool populateRegion) = 0;
    virtual uint32_t getNbBroadPhaseRegions() const = 0;
    // Starts one step; the completion task runs once the step's last task
    // has ended. No scratch memory is supported (null, 0).
    virtual void simulate(float elapsedTime, BaseTask* completion, void* scratch, uint32_t scratchSize,
                          bool controlSimulation) = 0;
    // Blocking: waits for the step, writes its results and calls the
    // simulation-event callback on the calling thread. False when no step
    // was started.
    virtual bool fetchResults(bool block) = 0;
    virtual TaskManager* getTaskManager() = 0;
    // Queries against the actors of the scene, at their current poses. Safe
    // to run from several threads at once while nothing changes the scene.
    virtual bool raycast(const Vec3& origin, const Vec3& unitDir, float distance, HitCallback<RaycastHit>& hits,
                         uint32_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter) = 0;
    virtual bool overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& hits,
                         const QueryFilterData& filterData, QueryFilterCallback* filter) = 0;
    // Null: no visual debugger is supported.
    virtual ScenePvdClient* getScenePvdClient() { return nullptr; }
};

// Mesh preprocessing flags of the cooking parameters.
enum MeshPreprocessingFlag : uint32_t
{
    kMeshWeldVertices = 0x1,
    kMeshDisableCleanMesh = 0x2,
};

// The cooking parameters in record order.
struct CookingParams
{
    // 1: meshes are cooked for this process, 0: for storage.
    uint32_t runtimeTarget = 1;
    float skinWidth = 0.025f;
    float areaTestEpsilon = 0.06f;
    float planeTolerance = 0.0007f;
    int32_t convexMeshCookingType = 1;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    bool buildGpuData = false;
    ToleranceScale scale;
    uint32_t meshPreprocessParams = 0;
    // 0 simulation performance, 1 cooking performance.
    int32_t meshCookingHint = 0;
    float meshSizePerformanceTradeOff = 0.55f;
    float meshWeldTolerance = 0.0f;
    int32_t midphaseType = 2;
    uint32_t gaussMapLimit = 32;
};

enum ConvexFlag : uint32_t
{
    kConvexComputeConvex = 0x2,
};

struct ConvexMeshDesc
{
    const void* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t pointStride = 12;
    uint32_t flags = 0;
    uint16_t vertexLimit = 255;
    uint16_t quantizedCount = 255;
};

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 0x1,
};

struct TriangleMeshDesc
{
    const void* points = nullptr;
    uint32_t pointCount = 0;
    uint32_t pointStride = 12;
    const uint32_t* triangles = nullptr;
    uint32_t triangleCount = 0;
    uint32_t triangleStride = 12;
    uint32_t flags = 0;
};

enum class ConvexCookingResult : int32_t
{
    kSuccess = 0,
    kZeroAreaTestFailed = 1,
    kPolygonsLimitReached = 2,
    kFailure = 3,
};

// Where cooked bytes go and come from.
class OutputStream
{
public:
    virtual ~OutputStream() {}
    virtual uint32_t write(const void* source, uint32_t count) = 0;
};
class InputStream
{
public:
    virtual ~InputStream() {}
    // Bytes read, fewer at the end.
    virtual uint32_t read(void* destination, uint32_t count) = 0;
};

class Physics;

class Cooking
{
public:
    virtual ~Cooking() {}
    virtual void release() = 0;
    virtual const CookingParams& getParams() const = 0;
    virtual void setParams(const CookingParams& params) = 0;
    // Straight into the physics object; null on failure.
    virtual ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc, Physics& insertion,
                                         ConvexCookingResult* result = nullptr) = 0;
    virtual TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc, Physics& insertion) = 0;
    // Into a stream, for the physics object to read back later.
    virtual bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream,
                                ConvexCookingResult* result = nullptr) = 0;
    virtual bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) = 0;
};

class Foundation
{
public:
    virtual ~Foundation() {}
    virtual void release() = 0;
    // Reports of codes outside the mask are not passed on.
    virtual void setErrorLevel(uint32_t mask) = 0;
    virtual uint32_t getErrorLevel() const = 0;
    virtual AllocatorCallback& getAllocatorCallback() = 0;
    virtual ErrorCallback& getErrorCallback() = 0;
    // Passes a report to the error callback when its code is in the mask.
    void reportError(ErrorCode code, const char* message, const char* file, int line);
};

class Pvd;

class Physics
{
public:
    virtual ~Physics() {}
    virtual void release() = 0;
    virtual const ToleranceScale& getTolerancesScale() const = 0;
    virtual Foundation& getFoundation() = 0;
    virtual Scene* createScene(const SceneDesc& desc) = 0;
    virtual Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) = 0;
    // Live materials in creation order; the first is the default material.
    virtual uint32_t getNbMaterials() const = 0;
    virtual Material* getMaterial(uint32_t index) const = 0;
    virtual RigidStatic* createRigidStatic(const Pose& pose) = 0;
    virtual RigidDynamic* createRigidDynamic(const Pose& pose) = 0;
    virtual Shape* createShape(const BoxGeometry& box, Material& material, bool exclusive, uint32_t flags) = 0;
    virtual Shape* createShape(const Geometry& geometry, Material& material, bool exclusive, uint32_t flags) = 0;
    // Meshes from cooked bytes; null for bytes that are not a cooked mesh.
    virtual ConvexMesh* createConvexMesh(InputStream& stream) = 0;
    virtual TriangleMesh* createTriangleMesh(InputStream& stream) = 0;
    // Which height-field collision the scenes use; no height field exists yet.
    virtual void registerHeightFields(bool unified) = 0;
};

// Character controllers: upright capsules that the kit moves by collide and
// slide (an up pass by the step offset, a side pass that slides along what
// it meets, a down pass), each on a kinematic body of its own.
enum ControllerCollisionFlag : uint32_t
{
    kControllerCollisionSides = 0x1,
    kControllerCollisionUp = 0x2,
    kControllerCollisionDown = 0x4,
};

class Controller;

struct ControllerHit
{
    Controller* controller = nullptr;
    double worldPos[3] = {0.0, 0.0, 0.0};
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0.0f;
};
struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};
struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};

// Hears of what a move touched, during the move, on the moving thread.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() {}
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
};

// Whether two controllers block each other.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() {}
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};

struct ControllerFilters
{
    const FilterData* filterData = nullptr;
    QueryFilterCallback* filterCallback = nullptr;
    uint32_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    ControllerFilterCallback* cctFilterCallback = nullptr;
};

struct CapsuleControllerDesc
{
    double position[3] = {0.0, 0.0, 0.0};
    Vec3 upDirection{0.0f, 1.0f, 0.0f};
    // The cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float invisibleWallHeight = 0.0f;
    float maxJumpHeight = 0.0f;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    UserControllerHitReport* reportCallback = nullptr;
    void* behaviorCallback = nullptr;
    int32_t nonWalkableMode = 0;
    Material* material = nullptr;
    bool registerDeletionListener = true;
    void* userData = nullptr;
    float radius = 0.0f;
    float height = 0.0f;
    int32_t climbingMode = 0;

    // The kit's rules for a description it accepts.
    bool isValid() const
    {
        // A capsule the kit can place: finite numbers throughout.
        for (double p : position)
            if (!(p - p == 0.0))
                return false;
        const float sizes[4] = {radius, height, contactOffset, stepOffset};
        for (float v : sizes)
            if (!(v - v == 0.0f))
                return false;
        return scaleCoeff >= 0.0f && volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f && stepOffset >= 0.0f &&
               contactOffset > 0.0f && radius > 0.0f && material != nullptr && height > 0.0f &&
               stepOffset <= 2.0f * radius + height;
    }
};

class Controller
{
public:
    virtual ~Controller() {}
    // Removes the controller with its body and shape.
    virtual void release() = 0;
    // Moves by the displacement (nothing when it is shorter than the minimum
    // distance) and answers the collision flags.
    virtual uint32_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters) = 0;
    // The capsule's centre.
    virtual void getPosition(double position[3]) const = 0;
    virtual bool setPosition(const double position[3]) = 0;
    virtual RigidDynamic* getActor() const = 0;
    virtual void invalidateCache() = 0;
    virtual void setRadius(float radius) = 0;
    virtual void setHeight(float height) = 0;
    virtual float getRadius() const = 0;
    virtual float getHeight() const = 0;
    // The elapsed time the last move was given.
    virtual float getLastElapsedTime() const = 0;
    virtual void* getUserData() const = 0;
};

// The controllers of one scene.
class ControllerManager
{
public:
    virtual ~ControllerManager() {}
    virtual void release() = 0;
    // Null for a description that is not valid.
    virtual Controller* createController(const CapsuleControllerDesc& desc) = 0;
    virtual uint32_t getNbControllers() const = 0;
};

ControllerManager* CreateControllerManager(Physics& physics, Scene& scene);

// The entry points of one backend.
class Kit
{
public:
    virtual ~Kit() {}
    virtual const char* getName() const = 0;
    virtual Foundation* createFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors) = 0;
    virtual Physics* createPhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale,
                                   bool trackAllocations, Pvd* pvd) = 0;
    virtual bool initExtensions(Physics& physics, Pvd* pvd) = 0;
    virtual void closeExtensions() = 0;
    virtual Cooking* createCooking(uint32_t version, Foundation& foundation, const CookingParams& params) = 0;
    // The visual debugger and its socket transport: none in this system.
    virtual Pvd* createPvd(Foundation&) { return nullptr; }
};

Kit& GetBulletKit();
// The backend the engine starts; Bullet unless a test chose another.
Kit& GetActiveKit();
// Null returns to Bullet.
void SetActiveKit(Kit* kit);
}
