// The kit over Bullet: every actor is one rigid body whose collision shape is
// a compound of its shapes, a step is one task on the engine's dispatcher,
// and contact reports come from comparing the touching pairs of consecutive
// steps. Bullet allocates through the foundation's allocator callback.

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "Platform/Physics3D/KitInternal.h"

namespace kit3d
{
namespace
{
    // Bullet's allocation hooks are process-wide, so one Bullet foundation
    // at a time routes them.
    std::atomic<AllocatorCallback*> s_BulletAllocator{nullptr};

    // Needs a live foundation: the pointer is set in createFoundation and is null again after the
    // foundation's release. The acquire load makes the allocator's own state visible to whichever
    // thread Bullet allocates on.
    void* BulletAlignedAllocate(size_t size, int alignment)
    {
        AllocatorCallback* allocator = s_BulletAllocator.load(std::memory_order_acquire);
        (void)alignment;  // the callback's blocks are 16-byte aligned, Bullet asks for 16
        return allocator->allocate(size, "Bullet", __FILE__, __LINE__);
    }
    void* BulletAllocate(size_t size) { return BulletAlignedAllocate(size, 16); }
    // Null is ignored, as with free. Blocks go back to the allocator that is current at this
    // moment, so Bullet objects have to be deleted before the foundation is released.
    void BulletFree(void* memory)
    {
        if (memory != nullptr)
            s_BulletAllocator.load(std::memory_order_acquire)->deallocate(memory);
    }

    btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
    Vec3 FromBt(const btVector3& v) { return Vec3{v.x(), v.y(), v.z()}; }
    btTransform ToBt(const Pose& pose)
    {
        return btTransform(btQuaternion(pose.q.x, pose.q.y, pose.q.z, pose.q.w), ToBt(pose.p));
    }
    Pose FromBt(const btTransform& t)
    {
        // Bullet stores the rotation as a matrix and the quaternion is rebuilt from it. It can
        // come back slightly rounded or with all four signs flipped, which is the same rotation,
        // so don't compare poses bit by bit.
        const btQuaternion q = t.getRotation();
        Pose pose;
        pose.q = Quat{q.x(), q.y(), q.z(), q.w()};
        pose.p = FromBt(t.getOrigin());
        return pose;
    }

    // An exact test on purpose. A pose that is almost identity, or the equal rotation with w = -1,
    // answers false and Rebuild then keeps the compound, which gives the same collisions at a
    // higher cost.
    bool IsIdentity(const Pose& pose)
    {
        return pose.p.x == 0.0f && pose.p.y == 0.0f && pose.p.z == 0.0f && pose.q.x == 0.0f && pose.q.y == 0.0f &&
               pose.q.z == 0.0f && pose.q.w == 1.0f;
    }

    class BulletFoundation : public FoundationImpl
    {
    public:
        using FoundationImpl::FoundationImpl;
        void release() override
        {
            // Fetched before the destructor runs, because it is read from the object that is about
            // to end.
            AllocatorCallback& allocator = getAllocatorCallback();
            this->~BulletFoundation();
            allocator.deallocate(this);
            // Null puts Bullet's own allocation functions back. The allocator slot is cleared
            // after this: until then createFoundation refuses, so these resets cannot wipe out the
            // hooks of a new foundation.
            btAlignedAllocSetCustom(nullptr, nullptr);
            btAlignedAllocSetCustomAligned(nullptr, nullptr);
            gContactAddedCallback = nullptr;
            s_BulletAllocator.store(nullptr, std::memory_order_release);
        }
    };

    class BulletScene;

    // The Bullet side shared by static and dynamic actors. It owns the body, the Bullet shapes and
    // their triangle data, while the scene is a plain pointer. Changes to the kit shapes lead to
    // shapeChanged, which rebuilds the Bullet shapes from the list.
    class BulletActorBase : public ActorShapes
    {
    public:
        explicit BulletActorBase(ActorKind kind, const Pose& pose, RigidActor& self) : m_Kind(kind), m_Self(self)
        {
            // A mass of 0 is how Bullet marks a body as immovable. There is no motion state, so
            // the body's world transform is itself the actor's pose.
            btRigidBody::btRigidBodyConstructionInfo info(kind == ActorKind::kDynamic ? m_Mass : 0.0f, nullptr, &m_Compound);
            info.m_startWorldTransform = ToBt(pose);
            m_Body = new btRigidBody(info);
            // Stored as a RigidActor pointer and read back as exactly that in ActorOf and the
            // queries. A pointer to another base would come back wrong through void*.
            m_Body->setUserPointer(&self);
            // Without this flag Bullet does not call CombineContactMaterials for the body's new
            // contact points.
            m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
            if (kind == ActorKind::kStatic)
                m_Body->setCollisionFlags(m_Body->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
        }
        ~BulletActorBase() override
        {
            // The body goes first because it points at the compound or at one of its children.
            delete m_Body;
            ClearChildren();
        }

        void shapeChanged() override;
        void Rebuild();
        // Queries see the new pose at once.
        void PoseMoved();
        btCollisionShape* MakeBulletShape(const Geometry& geometry);
        // Looks at the shapes of the latest rebuild, not at the attached list, so in Rebuild it
        // has to be asked after the children are made.
        bool HasTriangleMesh() const
        {
            for (const ShapeImpl* shape : m_ChildShapes)
                if (shape->getGeometryType() == GeometryType::kTriangleMesh)
                    return true;
            return false;
        }
        void ClearChildren()
        {
            // Children leave the compound before they are deleted, so it holds no dead pointers.
            // Going from the back keeps the other indices unchanged.
            while (m_Compound.getNumChildShapes() > 0)
                m_Compound.removeChildShapeByIndex(m_Compound.getNumChildShapes() - 1);
            for (btCollisionShape* child : m_Boxes)
                delete child;
            m_Boxes.clear();
            // Triangle data is deleted after the shapes, since a Bullet mesh shape reads it by
            // pointer and does not own it.
            for (btTriangleMesh* mesh : m_MeshData)
                delete mesh;
            m_MeshData.clear();
            m_ChildShapes.clear();
        }
        // Maps the index Bullet gives with a contact to a kit shape. When the body collides as its
        // lone shape there is no child number, so an index out of range falls back to the first
        // shape. Users check the result for null.
        ShapeImpl* ShapeOfChild(int child) const
        {
            if (child >= 0 && child < static_cast<int>(m_ChildShapes.size()))
                return m_ChildShapes[child];
            return m_Shapes.At(0);
        }
        ShapeImpl* FirstShape() const { return m_Shapes.At(0); }

        ActorKind m_Kind;
        RigidActor& m_Self;
        // The compound keeps a bounding-box tree over its children and reserves no room for them
        // in advance.
        btCompoundShape m_Compound{true, 0};
        // The Bullet shapes made of the kit shapes, and the triangles of mesh shapes.
        std::vector<btCollisionShape*> m_Boxes;
        std::vector<btTriangleMesh*> m_MeshData;
        // Runs parallel to m_Boxes: entry i of both belongs to child i of the compound, which is
        // what ShapeOfChild relies on. m_MeshData has entries for mesh shapes alone and is not
        // parallel.
        std::vector<ShapeImpl*> m_ChildShapes;
        btRigidBody* m_Body = nullptr;
        ShapeList m_Shapes;
        // Set by addActor, and cleared by Detach or by the scene's destructor. It stays set while
        // the body is briefly out of the world in shapeChanged.
        BulletScene* m_Scene = nullptr;
        float m_Mass = 1.0f;
        // A copy of the kinematic bit in m_BodyFlags, kept here so that Rebuild can read it
        // without knowing the dynamic class.
        bool m_Kinematic = false;
    };

    template<class Interface>
    class BulletActor : public Interface, public BulletActorBase
    {
    public:
        // The interface is listed first among the bases, so the actor that *this converts to is
        // already built when the base stores its address.
        BulletActor(AllocatorCallback& allocator, ActorKind kind, const Pose& pose)
            : BulletActorBase(kind, pose, *this), m_Allocator(allocator)
        {
        }
        // Defined after BulletScene, whose members it calls.
        void release() override;
        ActorKind getKind() const override { return m_Kind; }
        Pose getGlobalPose() const override { return FromBt(m_Body->getWorldTransform()); }
        void setGlobalPose(const Pose& pose) override
        {
            m_Body->setWorldTransform(ToBt(pose));
            // Both transforms jump together. Bullet derives a kinematic body's velocity from the
            // gap between them, so moving just one would make a teleport look like fast motion.
            m_Body->setInterpolationWorldTransform(m_Body->getWorldTransform());
            // A sleeping body would otherwise hang at its new place without falling.
            if (m_Kind == ActorKind::kDynamic)
                m_Body->activate(true);
            PoseMoved();
        }
        bool attachShape(Shape& shape) override { return m_Shapes.Attach(static_cast<ShapeImpl&>(shape), *this, *this); }
        void detachShape(Shape& shape) override
        {
            // The shape leaves the list first, so the rebuild that follows makes no Bullet shape
            // of it.
            m_Shapes.Detach(static_cast<ShapeImpl&>(shape));
            shapeChanged();
        }
        uint32_t getNbShapes() const override { return m_Shapes.Count(); }
        Shape* getShape(uint32_t index) const override { return m_Shapes.At(index); }
        Scene* getScene() const override;

    protected:
        AllocatorCallback& m_Allocator;
    };

    class BulletStatic : public BulletActor<RigidStatic>
    {
    public:
        BulletStatic(AllocatorCallback& allocator, const Pose& pose) : BulletActor(allocator, ActorKind::kStatic, pose) {}
    };

    class BulletDynamic : public BulletActor<RigidDynamic>
    {
    public:
        BulletDynamic(AllocatorCallback& allocator, const Pose& pose) : BulletActor(allocator, ActorKind::kDynamic, pose) {}
        void setMass(float mass) override
        {
            m_Mass = mass;
            Rebuild();
        }
        float getMass() const override { return m_Mass; }
        Vec3 getLinearVelocity() const override { return FromBt(m_Body->getLinearVelocity()); }
        void setLinearVelocity(const Vec3& v) override
        {
            m_Body->setLinearVelocity(ToBt(v));
            // A sleeping body is not integrated, so the new velocity would have no effect until
            // something else woke it.
            m_Body->activate(true);
        }
        Vec3 getAngularVelocity() const override { return FromBt(m_Body->getAngularVelocity()); }
        void setAngularVelocity(const Vec3& v) override
        {
            m_Body->setAngularVelocity(ToBt(v));
            m_Body->activate(true);
        }
        // A body that has merely asked to sleep still counts as awake. A kinematic one has
        // deactivation disabled and so does not fall asleep by itself.
        bool isSleeping() const override { return m_Body->getActivationState() == ISLAND_SLEEPING; }
        void wakeUp() override { m_Body->activate(true); }
        // Before damping, with a mass of 2, a value of 10 and a step of 0.02: a force adds 10 *
        // 0.02 / 2 = 0.1 to the velocity, an impulse adds 5, a velocity change adds 10, and an
        // acceleration adds 0.2, because it is multiplied by the mass that Bullet divides out
        // again. Kinematic bodies ignore all four.
        void addForce(const Vec3& force, ForceMode mode) override
        {
            if (m_Kinematic)
                return;
            const btVector3 f = ToBt(force);
            switch (mode)
            {
                case ForceMode::kForce: m_Body->applyCentralForce(f); break;
                case ForceMode::kImpulse: m_Body->applyCentralImpulse(f); break;
                case ForceMode::kVelocityChange: m_Body->setLinearVelocity(m_Body->getLinearVelocity() + f); break;
                case ForceMode::kAcceleration: m_Body->applyCentralForce(f * m_Mass); break;
            }
            m_Body->activate(true);
        }
        void setRigidBodyFlag(RigidBodyFlag flag, bool on) override
        {
            // The base updates m_BodyFlags, so it has to run before the bits are read.
            RigidDynamic::setRigidBodyFlag(flag, on);
            m_Kinematic = (m_BodyFlags & kBodyKinematic) != 0;
            if (flag == kBodyKinematic)
            {
                int flags = m_Body->getCollisionFlags();
                flags = m_Kinematic ? (flags | btCollisionObject::CF_KINEMATIC_OBJECT) : (flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
                m_Body->setCollisionFlags(flags);
                // Forced, because Bullet's ordinary setter refuses to leave DISABLE_DEACTIVATION.
                // Without it a body could not go back to normal sleeping after being kinematic.
                m_Body->forceActivationState(m_Kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
                // The mass handed to Bullet depends on the mode, and Bullet sorts a body into its
                // collision group when it is added. A rebuild with the body taken out and put back
                // settles both.
                shapeChanged();
            }
            // Continuous detection: a swept sphere of the body's smallest half extent.
            const bool ccd = (m_BodyFlags & (kBodyEnableCcd | kBodyEnableSpeculativeCcd)) != 0;
            // Measured without rotation or position, on the shape the body has at this call. Half
            // extents of 0.5, 0.1 and 0.3 give a radius of 0.1: detection starts when a step moves
            // the body farther than 0.1, and the swept sphere has radius 0.09. A threshold of 0
            // turns it off.
            btVector3 low, high;
            m_Body->getCollisionShape()->getAabb(btTransform::getIdentity(), low, high);
            const btVector3 size = (high - low) * 0.5f;
            const float radius = std::max(0.0f, std::min(size.x(), std::min(size.y(), size.z())));
            m_Body->setCcdMotionThreshold(ccd ? radius : 0.0f);
            m_Body->setCcdSweptSphereRadius(ccd ? radius * 0.9f : 0.0f);
        }
        void setActorFlag(ActorFlag flag, bool on) override
        {
            RigidDynamic::setActorFlag(flag, on);
            const bool noGravity = (m_ActorFlags & kActorDisableGravity) != 0;
            int flags = m_Body->getFlags();
            // This bit stops the world from writing its own gravity into the body when it is added
            // or when the world's gravity changes. It does not touch the value the body already
            // holds, so ApplyGravity sets that now.
            m_Body->setFlags(noGravity ? (flags | BT_DISABLE_WORLD_GRAVITY) : (flags & ~BT_DISABLE_WORLD_GRAVITY));
            ApplyGravity();
        }
        void setLinearDamping(float damping) override
        {
            RigidDynamic::setLinearDamping(damping);
            // Bullet takes both dampings in one call, so each setter passes the other value along.
            // They are limited to 0..1 here, so 1.5 reaches Bullet as 1.
            m_Body->setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f));
        }
        void setAngularDamping(float damping) override
        {
            RigidDynamic::setAngularDamping(damping);
            m_Body->setDamping(std::clamp(m_LinearDamping, 0.0f, 1.0f), std::clamp(m_AngularDamping, 0.0f, 1.0f));
        }
        void setKinematicTarget(const Pose& pose) override
        {
            // Unlike setGlobalPose, this leaves the interpolation transform alone. At the next
            // step Bullet reads the gap as the body's velocity, which lets a moving platform carry
            // or push what it touches.
            RigidDynamic::setKinematicTarget(pose);
            // Bullet moves a kinematic body by its pose; the target is reached at once.
            if (m_Kinematic)
                m_Body->setWorldTransform(ToBt(pose));
        }
        void ApplyGravity();
    };

    // Goes back from Bullet's object to the kit's side. RigidActor and BulletActorBase are
    // separate bases, so the cast has to pass through the concrete class, which the kind selects.
    // An object without a user pointer gives null.
    BulletActorBase* ActorOf(const btCollisionObject* object)
    {
        auto* actor = static_cast<RigidActor*>(object->getUserPointer());
        if (actor == nullptr)
            return nullptr;
        if (actor->getKind() == ActorKind::kStatic)
            return static_cast<BulletStatic*>(actor);
        return static_cast<BulletDynamic*>(actor);
    }

    // The kind's own bits plus the trigger bit. The first shape speaks for the whole actor, so an
    // actor that mixes trigger and solid shapes is filtered by the one attached first.
    uint32_t FilterAttributes(const BulletActorBase& actor)
    {
        uint32_t attributes = static_cast<uint32_t>(actor.m_Kind);
        if (const ShapeImpl* shape = actor.FirstShape(); shape != nullptr && shape->IsTrigger())
            attributes |= kFilterObjectTrigger;
        return attributes;
    }

    typedef std::pair<const BulletActorBase*, const BulletActorBase*> ActorPair;
    // Bullet may name the two bodies in either order. Sorting by address gives (a, b) and (b, a)
    // the same key for the flags map and the touch lists.
    ActorPair Ordered(const BulletActorBase* a, const BulletActorBase* b) { return a < b ? ActorPair(a, b) : ActorPair(b, a); }

    // What is known about one touching pair. Shapes and normals follow the order of the key, not
    // the order in Bullet's manifold. contactCount sums over all manifolds of the pair, while
    // pointCount says how many points are stored: manifolds of 4 and 3 contacts give 7 and 4.
    struct Touch
    {
        // A Bullet manifold holds at most four points.
        static constexpr int kMaxPoints = 4;
        ShapeImpl* shapes[2] = {nullptr, nullptr};
        uint32_t contactCount = 0;
        Vec3 point;
        Vec3 normal;
        ContactPointData points[kMaxPoints];
        uint32_t pointCount = 0;
    };

    struct TouchEntry
    {
        ActorPair key;
        Touch touch;
    };

    // Contact manifolds and pair algorithms kept ready per scene.
    constexpr int kManifoldPoolSize = 128;
    constexpr int kCollisionAlgorithmPoolSize = 128;

    // Wraps one Bullet world. simulate starts a step as a task, RunStep advances the world and
    // gathers the reports, and fetchResults waits for the step and delivers them on the caller's
    // thread. Actors are listed but not owned, and queries take their candidates from the same
    // broad phase that the step uses.
    class BulletScene : public Scene, public btOverlapFilterCallback, public SceneStep
    {
    public:
        BulletScene(AllocatorCallback& allocator, const SceneDesc& desc)
            : SceneStep(desc.cpuDispatcher), m_Allocator(allocator), m_Desc(desc)
        {
            // Small pools: each is filled in whole when it is made, and a
            // scene that outgrows one takes the rest from the heap.
            btDefaultCollisionConstructionInfo pools;
            pools.m_defaultMaxPersistentManifoldPoolSize = kManifoldPoolSize;
            pools.m_defaultMaxCollisionAlgorithmPoolSize = kCollisionAlgorithmPoolSize;
            m_Configuration = new btDefaultCollisionConfiguration(pools);
            m_Dispatcher = new btCollisionDispatcher(m_Configuration);
            m_Broadphase = new btDbvtBroadphase();
            m_Solver = new btSequentialImpulseConstraintSolver();
            m_World = new btDiscreteDynamicsWorld(m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
            m_World->setGravity(ToBt(desc.gravity));
            // Installed before a body can be added, so pairs pass through needBroadphaseCollision
            // from the start.
            m_World->getPairCache()->setOverlapFilterCallback(this);
            // Overlap is corrected apart from the velocities, so pushing bodies out of each other
            // does not make them fly off.
            m_World->getSolverInfo().m_splitImpulse = true;
            // The scale comes from createScene. A speed of 10 gives a threshold of 2, the same
            // value as the member's initializer.
            m_BounceThreshold = 0.2f * desc.scale.speed;
        }
        ~BulletScene() override
        {
            // Actors may outlive their scene. Clearing the pointer keeps a later release of the
            // actor from calling into a scene that is gone.
            for (BulletActorBase* actor : m_Actors)
            {
                m_World->removeRigidBody(actor->m_Body);
                actor->m_Scene = nullptr;
            }
            // The world uses the other four by pointer and does not own them, so it goes first and
            // the rest follow in reverse order of creation.
            delete m_World;
            delete m_Solver;
            delete m_Broadphase;
            delete m_Dispatcher;
            delete m_Configuration;
        }

        void release() override
        {
            // The step runs as a task and may still be using this object.
            WaitForStep();
            KitDelete(m_Allocator, this);
        }
        void setGravity(const Vec3& gravity) override { m_World->setGravity(ToBt(gravity)); }
        Vec3 getGravity() const override { return FromBt(m_World->getGravity()); }
        void setBounceThresholdVelocity(float velocity) override { m_BounceThreshold = velocity; }
        float getBounceThresholdVelocity() const override { return m_BounceThreshold; }
        void setFrictionType(int32_t type) override { m_FrictionType = type; }
        int32_t getFrictionType() const override { return m_FrictionType; }
        uint32_t getFlags() const override { return m_Desc.flags; }
        void setSimulationEventCallback(SimulationEventCallback* callback) override { m_Callback = callback; }
        SimulationEventCallback* getSimulationEventCallback() const override { return m_Callback; }

        void addActor(RigidActor& actor) override
        {
            BulletActorBase* base = Base(actor);
            // An actor that is already in a scene, this one or another, stays where it is; remove
            // it there first.
            if (base->m_Scene != nullptr)
                return;
            base->m_Scene = this;
            m_Actors.push_back(base);
            m_World->addRigidBody(base->m_Body);
        }
        void removeActor(RigidActor& actor) override
        {
            BulletActorBase* base = Base(actor);
            if (base->m_Scene != this)
                return;
            Detach(*base);
        }
        // Shared by removeActor and the actor's own release. Besides the world and the actor list,
        // it clears the actor from m_Touching and m_PairFlags, which hold bare pointers. Removing
        // entries keeps the rest of m_Touching in order, which the merge in CollectTouches depends
        // on.
        void Detach(BulletActorBase& actor)
        {
            m_World->removeRigidBody(actor.m_Body);
            actor.m_Scene = nullptr;
            m_Actors.erase(std::remove(m_Actors.begin(), m_Actors.end(), &actor), m_Actors.end());
            // A pair with a removed actor is not reported again.
            m_Touching.erase(std::remove_if(m_Touching.begin(), m_Touching.end(),
                                            [&actor](const TouchEntry& entry) {
                                                return entry.key.first == &actor || entry.key.second == &actor;
                                            }),
                             m_Touching.end());
            // erase returns the next entry, so the loop does not step from an erased one.
            for (auto it = m_PairFlags.begin(); it != m_PairFlags.end();)
                it = (it->first.first == &actor || it->first.second == &actor) ? m_PairFlags.erase(it) : std::next(it);
        }
        // Shapes change out of the world: Bullet keeps cached pairs and
        // shape pointers of the old ones.
        void Unlink(BulletActorBase& actor) { m_World->removeRigidBody(actor.m_Body); }
        // Adding the body again finds its pairs anew, so the filter runs on the current shapes.
        // m_Touching is left alone in between, so a touch that goes on is reported as persisting
        // and not as lost and found.
        void Relink(BulletActorBase& actor) { m_World->addRigidBody(actor.m_Body); }
        // kinds is a bit mask of ActorKind values, so static and dynamic actors can be counted
        // together.
        uint32_t getNbActors(uint32_t kinds) const override
        {
            uint32_t count = 0;
            for (const BulletActorBase* actor : m_Actors)
                if ((static_cast<uint32_t>(actor->m_Kind) & kinds) != 0)
                    ++count;
            return count;
        }
        void getSimulationStatistics(SimulationStatistics& statistics) const override
        {
            statistics.nbStaticBodies = getNbActors(static_cast<uint32_t>(ActorKind::kStatic));
            statistics.nbDynamicBodies = getNbActors(static_cast<uint32_t>(ActorKind::kDynamic));
        }

        // Bullet's tree broad phase needs no regions; they are kept for the
        // handles and the count.
        uint32_t addBroadPhaseRegion(const BroadPhaseRegion& region, bool) override
        {
            m_Regions.push_back(region);
            // The handle is the index, so the first region gets 0 and the second 1.
            return static_cast<uint32_t>(m_Regions.size() - 1);
        }
        uint32_t getNbBroadPhaseRegions() const override { return static_cast<uint32_t>(m_Regions.size()); }

        void simulate(float elapsedTime, BaseTask* completion, void*, uint32_t, bool) override
        {
            // Written before the task starts, because RunStep reads it from there.
            m_NextStepLength = elapsedTime;
            StartStep(completion);
        }
        bool fetchResults(bool block) override
        {
            // Without blocking, a step that is still running gives false and nothing is delivered.
            // Reports are read after the step has finished, so the task is not writing them at the
            // same time.
            if (!FinishStep(block))
                return false;
            DeliverReports();
            return true;
        }
        TaskManager* getTaskManager() override { return &StepTasks(); }

        // btOverlapFilterCallback: the filter shader decides each new pair.
        bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override
        {
            auto* object0 = static_cast<const btCollisionObject*>(proxy0->m_clientObject);
            auto* object1 = static_cast<const btCollisionObject*>(proxy1->m_clientObject);
            const BulletActorBase* a = ActorOf(object0);
            const BulletActorBase* b = ActorOf(object1);
            // A null actor, or a body paired with itself, gives no contact. Two static actors are
            // refused next, as neither could move in response.
            if (a == nullptr || b == nullptr || a == b)
                return false;
            if (a->m_Kind == ActorKind::kStatic && b->m_Kind == ActorKind::kStatic)
                return false;
            const ShapeImpl* shapeA = a->FirstShape();
            const ShapeImpl* shapeB = b->FirstShape();
            if (shapeA == nullptr || shapeB == nullptr)
                return false;
            // These flags apply when there is no filter shader. A shader gets them as its last
            // argument, and what they hold after the call is what is kept for the pair.
            uint32_t pairFlags = kPairSolveContact | kPairDetectDiscreteContact;
            if (m_Desc.filterShader != nullptr)
            {
                const uint32_t result = m_Desc.filterShader(FilterAttributes(*a), shapeA->getSimulationFilterData(),
                                                            FilterAttributes(*b), shapeB->getSimulationFilterData(), pairFlags);
                if (result != kFilterKeep)
                    return false;
            }
            // Kept because Bullet asks once when the pair forms, while Report needs the flags in
            // every step in which the pair has an event. A pair found again overwrites its entry.
            m_PairFlags[Ordered(a, b)] = pairFlags;
            return true;
        }

        float BounceThreshold() const { return m_BounceThreshold; }
        void UpdateBounds(BulletActorBase& actor)
        {
            // Moving a box changes the tree that queries walk, so this takes the same lock as they
            // do.
            std::lock_guard<std::mutex> lock(m_QueryMutex);
            m_World->updateSingleAabb(actor.m_Body);
        }

        // Candidates come from Bullet's tree; the shapes are then tested by
        // the kit's own geometry. Bullet's tree walk is not safe from several
        // threads at once, so the gathering takes a lock.
        bool raycast(const Vec3& origin, const Vec3& unitDir, float distance, HitCallback<RaycastHit>& hits,
                     uint32_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter) override
        {
            // One list per thread, which keeps its storage between calls. It has to be emptied
            // first, as it still holds the candidates of the last query.
            thread_local std::vector<RigidActor*> candidates;
            candidates.clear();
            {
                struct Gather : btBroadphaseRayCallback
                {
                    std::vector<RigidActor*>* out = nullptr;
                    bool process(const btBroadphaseProxy* proxy) override
                    {
                        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                        // Objects without an actor are skipped. The boxes hit arrive in no useful
                        // order, so the walk goes on through all of them and RaycastActors does
                        // the choosing.
                        if (auto* actor = static_cast<RigidActor*>(object->getUserPointer()))
                            out->push_back(actor);
                        return true;
                    }
                } gather;
                gather.out = &candidates;
                // An endless ray cannot be used as it is: infinity times a zero component is not a
                // number. The limit of 1e18 squares to 1e36, which still fits a float, so the
                // normalize below does not overflow.
                const float reach = std::isfinite(distance) ? std::min(distance, 1e18f) : 1e18f;
                const btVector3 from = ToBt(origin);
                const btVector3 to = from + ToBt(unitDir) * reach;
                btVector3 direction = to - from;
                direction.normalize();
                // Bullet's box test multiplies by the inverse direction. An axis the ray does not
                // move along gets a huge value in place of a division by zero.
                gather.m_rayDirectionInverse = btVector3(direction[0] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[0],
                                                         direction[1] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[1],
                                                         direction[2] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[2]);
                // The signs tell the box test which side of a box the ray meets first on each
                // axis.
                gather.m_signs[0] = gather.m_rayDirectionInverse[0] < 0.0f;
                gather.m_signs[1] = gather.m_rayDirectionInverse[1] < 0.0f;
                gather.m_signs[2] = gather.m_rayDirectionInverse[2] < 0.0f;
                // The direction has unit length, so this is the length of the ray; a reach of 50
                // gives about 50. Boxes beyond it are skipped.
                gather.m_lambda_max = direction.dot(to - from);
                // Held until the end of this block, for the tree walk alone. The exact tests and
                // the caller's filter run without the lock.
                std::lock_guard<std::mutex> lock(m_QueryMutex);
                m_Broadphase->rayTest(from, to, gather);
            }
            // Gets the distance as asked, not the limited reach, so the limit affects only the
            // gathering.
            return RaycastActors(candidates.data(), candidates.size(), origin, unitDir, distance, hits, hitFlags,
                                 filterData, filter);
        }
        bool overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& hits,
                     const QueryFilterData& filterData, QueryFilterCallback* filter) override
        {
            thread_local std::vector<RigidActor*> candidates;
            candidates.clear();
            {
                struct Gather : btBroadphaseAabbCallback
                {
                    std::vector<RigidActor*>* out = nullptr;
                    bool process(const btBroadphaseProxy* proxy) override
                    {
                        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                        if (auto* actor = static_cast<RigidActor*>(object->getUserPointer()))
                            out->push_back(actor);
                        return true;
                    }
                } gather;
                gather.out = &candidates;
                // The box around the posed geometry finds candidates, which may include actors
                // near a corner that do not touch it. OverlapActors sorts those out.
                const Bounds3 bounds = GeometryQuery::getWorldBounds(geometry, pose);
                std::lock_guard<std::mutex> lock(m_QueryMutex);
                m_Broadphase->aabbTest(ToBt(bounds.minimum), ToBt(bounds.maximum), gather);
            }
            return OverlapActors(candidates.data(), candidates.size(), geometry, pose, hits, filterData, filter);
        }

    private:
        static BulletActorBase* Base(RigidActor& actor)
        {
            if (actor.getKind() == ActorKind::kStatic)
                return static_cast<BulletStatic*>(&actor);
            return static_cast<BulletDynamic*>(&actor);
        }

        // Zero substeps makes Bullet advance by the whole given time at once: 0.02 moves the world
        // by 0.02. With substeps it would cut time into fixed pieces and carry the remainder over
        // to the next call.
        void RunStep() override
        {
            // One step of exactly the given length.
            m_World->stepSimulation(m_NextStepLength, 0, m_NextStepLength);
            // Directly after the step, while the manifolds still describe it.
            CollectTouches();
        }

        // A pair without an entry gets 0, which matches no event, so nothing is reported for it.
        uint32_t FlagsOf(const ActorPair& pair) const
        {
            auto it = m_PairFlags.find(pair);
            return it != m_PairFlags.end() ? it->second : 0;
        }

        // This step's touching pairs, sorted, against the last step's: one
        // merge gives found, persisting and lost pairs.
        void CollectTouches()
        {
            // A scratch list that changes places with m_Touching at the end, so both keep their
            // storage from step to step.
            std::vector<TouchEntry>& now = m_NextTouching;
            now.clear();
            const int manifolds = m_Dispatcher->getNumManifolds();
            for (int i = 0; i < manifolds; ++i)
            {
                btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(i);
                // Bullet keeps a manifold while two bounding boxes overlap. Without points the
                // bodies are near each other but do not touch.
                if (manifold->getNumContacts() == 0)
                    continue;
                const BulletActorBase* a = ActorOf(manifold->getBody0());
                const BulletActorBase* b = ActorOf(manifold->getBody1());
                if (a == nullptr || b == nullptr)
                    continue;
                TouchEntry entry;
                entry.key = Ordered(a, b);
                // True when Bullet's first body has the higher address. Shapes are then exchanged
                // and normals and impulses negated, so that they fit the order of the key.
                const bool swapped = entry.key.first != a;
                const btManifoldPoint& point = manifold->getContactPoint(0);
                // The first contact point decides which shapes the pair reports, even if other
                // points belong to other children.
                ShapeImpl* shapeA = a->ShapeOfChild(point.m_index0);
                ShapeImpl* shapeB = b->ShapeOfChild(point.m_index1);
                Touch& touch = entry.touch;
                touch.shapes[0] = swapped ? shapeB : shapeA;
                touch.shapes[1] = swapped ? shapeA : shapeB;
                touch.point = FromBt(point.getPositionWorldOnB());
                // Bullet's normal points from its second body towards its first. With the flip it
                // points from the key's second actor to its first, whichever order Bullet used.
                touch.normal = FromBt(swapped ? -point.m_normalWorldOnB : point.m_normalWorldOnB);
                touch.contactCount = static_cast<uint32_t>(manifold->getNumContacts());
                for (int c = 0; c < manifold->getNumContacts() && c < Touch::kMaxPoints; ++c)
                {
                    const btManifoldPoint& p = manifold->getContactPoint(c);
                    ContactPointData& data = touch.points[c];
                    data.position = FromBt(p.getPositionWorldOnB());
                    data.normal = FromBt(swapped ? -p.m_normalWorldOnB : p.m_normalWorldOnB);
                    // Negative while the shapes overlap, positive for a small gap.
                    data.separation = p.getDistance();
                    // The part along the normal; friction is not included.
                    const btVector3 impulse = p.m_normalWorldOnB * p.getAppliedImpulse();
                    data.impulse = FromBt(swapped ? -impulse : impulse);
                }
                touch.pointCount = static_cast<uint32_t>(std::min(manifold->getNumContacts(), Touch::kMaxPoints));
                now.push_back(entry);
            }
            // Several manifolds of one pair (shapes of compounds) make one touch.
            std::stable_sort(now.begin(), now.end(), [](const TouchEntry& x, const TouchEntry& y) { return x.key < y.key; });
            // Packs the sorted list in place, with kept as the write position. Contact counts of
            // 4, 1 and 2 for the pairs P, P, Q become P with 5 and Q with 2, and kept ends at 2.
            // The stable sort makes the manifold Bullet lists first the one whose points stay.
            size_t kept = 0;
            for (size_t i = 0; i < now.size(); ++i)
            {
                if (kept > 0 && now[kept - 1].key == now[i].key)
                {
                    // The first manifold's points stand for the pair.
                    now[kept - 1].touch.contactCount += now[i].touch.contactCount;
                }
                else
                    now[kept++] = now[i];
            }
            now.resize(kept);

            // Reports of the step before end here, whether or not they were delivered.
            m_Reports.clear();
            // Both lists are sorted, so one index into the old list is enough. With A and C
            // touching before and B and C now: at B, A is passed and reported lost, then B is
            // found; at C both lists agree, so C persists.
            size_t previous = 0;
            for (const TouchEntry& entry : now)
            {
                while (previous < m_Touching.size() && m_Touching[previous].key < entry.key)
                {
                    Report(m_Touching[previous].key, m_Touching[previous].touch, kPairNotifyTouchLost);
                    ++previous;
                }
                const bool persists = previous < m_Touching.size() && m_Touching[previous].key == entry.key;
                if (persists)
                    ++previous;
                Report(entry.key, entry.touch, persists ? kPairNotifyTouchPersists : kPairNotifyTouchFound);
            }
            // What remains of the old list sorts after the last current pair, so none of it
            // touches any more.
            for (; previous < m_Touching.size(); ++previous)
                Report(m_Touching[previous].key, m_Touching[previous].touch, kPairNotifyTouchLost);
            // This step's touches become the ones the next step compares with.
            m_Touching.swap(now);
        }

        // Turns one event into a pending report if the pair asked for it. The event is a single
        // bit, tested against the flags the filter left for the pair.
        void Report(const ActorPair& key, const Touch& touch, uint32_t event)
        {
            const bool trigger = (touch.shapes[0] != nullptr && touch.shapes[0]->IsTrigger()) ||
                                 (touch.shapes[1] != nullptr && touch.shapes[1]->IsTrigger());
            // A trigger pair tells when it is entered and left, not that it goes on.
            if (trigger && event == kPairNotifyTouchPersists)
                return;
            if ((FlagsOf(key) & event) == 0)
                return;
            PendingReport report;
            report.trigger = trigger;
            report.header.actors[0] = &key.first->m_Self;
            report.header.actors[1] = &key.second->m_Self;
            report.pair.shapes[0] = touch.shapes[0];
            report.pair.shapes[1] = touch.shapes[1];
            report.pair.events = event;
            // A lost pair reports no contacts and no points. Its point and normal are those of the
            // last step in which it touched.
            report.pair.contactCount = event == kPairNotifyTouchLost ? 0 : touch.contactCount;
            report.pair.point = touch.point;
            report.pair.normal = touch.normal;
            if (event != kPairNotifyTouchLost)
            {
                report.pointCount = touch.pointCount;
                // Copied, because the touch lists change with the next step while the report waits
                // for fetchResults.
                std::copy(touch.points, touch.points + touch.pointCount, report.points);
                report.pair.flags |= kContactPairInternalHasImpulses;
            }
            m_Reports.push_back(report);
        }

        void DeliverReports()
        {
            // Without a callback the reports stay unread until the next step clears them.
            if (m_Callback == nullptr)
                return;
            for (const PendingReport& report : m_Reports)
            {
                if (report.trigger)
                {
                    const bool firstIsTrigger = report.pair.shapes[0] != nullptr && static_cast<ShapeImpl*>(report.pair.shapes[0])->IsTrigger();
                    TriggerPair pair;
                    // If both shapes are triggers, the first one is passed as the trigger shape.
                    pair.triggerShape = firstIsTrigger ? report.pair.shapes[0] : report.pair.shapes[1];
                    pair.otherShape = firstIsTrigger ? report.pair.shapes[1] : report.pair.shapes[0];
                    pair.status = report.pair.events;
                    m_Callback->onTrigger(&pair, 1);
                }
                else
                {
                    ContactPair pair = report.pair;
                    if (report.pointCount > 0)
                    {
                        // The pointer is set here and not in Report, because m_Reports moves its
                        // entries as it grows and a pointer made there could refer to old storage.
                        // It is good for the duration of the call.
                        pair.points = report.points;
                        // Lowered from the sum over all manifolds to the points that can be read,
                        // for example from 7 to 4.
                        pair.contactCount = report.pointCount;
                    }
                    m_Callback->onContact(report.header, &pair, 1);
                }
            }
        }

        // A finished event that waits for fetchResults. It carries its own copy of the points and
        // so depends on neither touch list.
        struct PendingReport
        {
            ContactPairHeader header;
            ContactPair pair;
            ContactPointData points[Touch::kMaxPoints];
            uint32_t pointCount = 0;
            bool trigger = false;
        };

        AllocatorCallback& m_Allocator;
        SceneDesc m_Desc;
        btDefaultCollisionConfiguration* m_Configuration = nullptr;
        btCollisionDispatcher* m_Dispatcher = nullptr;
        btBroadphaseInterface* m_Broadphase = nullptr;
        btSequentialImpulseConstraintSolver* m_Solver = nullptr;
        btDiscreteDynamicsWorld* m_World = nullptr;
        std::vector<BulletActorBase*> m_Actors;
        // Mutable because Bullet's filter callback, which fills it, is const.
        mutable std::map<ActorPair, uint32_t> m_PairFlags;
        // The touches of the last step, sorted by key with one entry per pair.
        std::vector<TouchEntry> m_Touching;
        std::vector<TouchEntry> m_NextTouching;
        std::vector<PendingReport> m_Reports;
        std::vector<BroadPhaseRegion> m_Regions;
        SimulationEventCallback* m_Callback = nullptr;
        float m_BounceThreshold = 2.0f;
        int32_t m_FrictionType = 0;
        float m_NextStepLength = 0.0f;
        // Guards the broad phase tree between queries and UpdateBounds; simulate and the step do
        // not take it.
        std::mutex m_QueryMutex;
    };

    template<class Interface>
    void BulletActor<Interface>::release()
    {
        // The body has to leave the world before it is deleted. The shapes are let go next, and
        // the actor itself comes last, as nothing may touch it afterwards.
        if (m_Scene != nullptr)
            m_Scene->Detach(*this);
        m_Shapes.ReleaseAll();
        KitDelete(m_Allocator, this);
    }

    template<class Interface>
    Scene* BulletActor<Interface>::getScene() const
    {
        return m_Scene;
    }

    // With gravity on and no scene there is nothing to do: adding the body to a world sets its
    // gravity. This call covers a flag that changes while the actor is already in a scene.
    void BulletDynamic::ApplyGravity()
    {
        if ((m_ActorFlags & kActorDisableGravity) != 0)
            m_Body->setGravity(btVector3(0, 0, 0));
        else if (m_Scene != nullptr)
            m_Body->setGravity(ToBt(m_Scene->getGravity()));
    }

    void BulletActorBase::shapeChanged()
    {
        // An actor outside a scene is just rebuilt. Inside one, the body is out of the world while
        // its shapes are replaced, but the actor stays listed and keeps its scene pointer.
        BulletScene* scene = m_Scene;
        if (scene != nullptr)
            scene->Unlink(*this);
        Rebuild();
        if (scene != nullptr)
            scene->Relink(*this);
    }

    // The caller owns the returned shape. For a triangle mesh this also adds the triangle data to
    // m_MeshData, so ClearChildren has to release both.
    btCollisionShape* BulletActorBase::MakeBulletShape(const Geometry& geometry)
    {
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
        {
            const ConvexMesh& mesh = *geometry.convex.convexMesh;
            auto* hull = new btConvexHullShape();
            const Vec3 scale = geometry.convex.scale.scale;
            for (uint32_t i = 0; i < mesh.getNbVertices(); ++i)
            {
                const Vec3& v = mesh.getVertices()[i];
                // The false puts off the bounding box, which is computed once after the last point
                // and not again for each one.
                hull->addPoint(btVector3(v.x * scale.x, v.y * scale.y, v.z * scale.z), false);
            }
            hull->recalcLocalAabb();
            return hull;
        }
        if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
        {
            const TriangleMesh& mesh = *geometry.triangles.triangleMesh;
            const Vec3 scale = geometry.triangles.scale.scale;
            // Indices are 32 bits wide and vertices have three components.
            auto* data = new btTriangleMesh(true, false);
            const Vec3* v = mesh.getVertices();
            const uint32_t* index = mesh.getTriangles();
            for (uint32_t t = 0; t < mesh.getNbTriangles(); ++t)
            {
                // Triangle t uses the indices from 3t to 3t + 2, so triangle 2 reads entries 6, 7
                // and 8. The scale is worked into the vertices, so a new scale needs a rebuild.
                // The last argument of addTriangle leaves equal vertices unmerged.
                const Vec3& a = v[index[t * 3]];
                const Vec3& b = v[index[t * 3 + 1]];
                const Vec3& c = v[index[t * 3 + 2]];
                data->addTriangle(btVector3(a.x * scale.x, a.y * scale.y, a.z * scale.z),
                                  btVector3(b.x * scale.x, b.y * scale.y, b.z * scale.z),
                                  btVector3(c.x * scale.x, c.y * scale.y, c.z * scale.z), false);
            }
            m_MeshData.push_back(data);
            // The shape reads its triangles through this pointer for as long as it lives, which is
            // why m_MeshData keeps them.
            return new btBvhTriangleMeshShape(data, true);
        }
        // Lies along the x axis. Bullet wants the full distance between the cap centres: a radius
        // of 0.5 and a half height of 1 pass 2 and give a total length of 3.
        if (geometry.type == GeometryType::kCapsule)
            return new btCapsuleShapeX(geometry.capsule.radius, 2.0f * geometry.capsule.halfHeight);
        return new btBoxShape(ToBt(geometry.box.halfExtents));
    }

    void BulletActorBase::PoseMoved()
    {
        // Outside a scene there is no tree entry to move.
        if (m_Scene != nullptr)
            m_Scene->UpdateBounds(*this);
    }

    void BulletActorBase::Rebuild()
    {
        // From here until setCollisionShape the body may still point at a deleted shape, so
        // nothing in between may ask it for its shape.
        ClearChildren();
        // Starts false for an actor without shapes, so an empty one is not treated as a trigger. A
        // single solid shape makes the whole body solid.
        bool allTriggers = m_Shapes.Count() > 0;
        for (uint32_t i = 0; i < m_Shapes.Count(); ++i)
        {
            ShapeImpl* shape = m_Shapes.At(i);
            btCollisionShape* child = MakeBulletShape(shape->getGeometry());
            m_Boxes.push_back(child);
            m_ChildShapes.push_back(shape);
            m_Compound.addChildShape(ToBt(shape->getLocalPose()), child);
            allTriggers = allTriggers && shape->IsTrigger();
        }
        // A body of trigger shapes only is passed through, never pushed.
        int flags = m_Body->getCollisionFlags();
        flags = allTriggers ? (flags | btCollisionObject::CF_NO_CONTACT_RESPONSE) : (flags & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        m_Body->setCollisionFlags(flags);
        m_Compound.recalculateLocalAabb();
        // One shape at the body's origin collides as itself: Bullet's
        // compound pairs cost far more than its box pairs.
        btCollisionShape* collision = &m_Compound;
        // When the lone shape is used directly, contacts carry no child number, and ShapeOfChild
        // falls back to the first shape. A shape with an offset needs the compound, which holds
        // its local pose.
        if (m_Boxes.size() == 1 && IsIdentity(m_ChildShapes[0]->getLocalPose()))
            collision = m_Boxes[0];
        m_Body->setCollisionShape(collision);
        if (m_Kind == ActorKind::kDynamic)
        {
            btVector3 inertia(0, 0, 0);
            // Bullet has no inertia of triangle meshes; they sit only on kinematic bodies.
            if (!m_Boxes.empty() && !m_Kinematic && !HasTriangleMesh())
                collision->calculateLocalInertia(m_Mass, inertia);
            // A kinematic body gets mass 0, so contacts cannot push it. An inertia of zero makes
            // Bullet treat the body as unable to turn under contacts.
            m_Body->setMassProps(m_Kinematic ? 0.0f : m_Mass, inertia);
            // The world-space inertia depends on the mass properties just set, so it is refreshed
            // after them.
            m_Body->updateInertiaTensor();
            m_Body->activate(true);
        }
        if (const ShapeImpl* first = FirstShape())
        {
            // Values for the body as a whole, taken from the first shape. For contact points with
            // two known shapes, CombineContactMaterials replaces them.
            m_Body->setFriction(first->getMaterial()->getDynamicFriction());
            m_Body->setRestitution(first->getMaterial()->getRestitution());
        }
    }

    // Each new contact point combines the two shapes' materials by their
    // modes; restitution counts only above the scene's bounce threshold.
    bool CombineContactMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0, int, int index0,
                                 const btCollisionObjectWrapper* wrap1, int, int index1)
    {
        // Without an actor or a shape on either side, Bullet's own combined values stay in place.
        const BulletActorBase* a = ActorOf(wrap0->getCollisionObject());
        const BulletActorBase* b = ActorOf(wrap1->getCollisionObject());
        if (a == nullptr || b == nullptr)
            return false;
        const ShapeImpl* shapeA = a->ShapeOfChild(index0);
        const ShapeImpl* shapeB = b->ShapeOfChild(index1);
        if (shapeA == nullptr || shapeB == nullptr)
            return false;
        const Material& ma = *shapeA->getMaterial();
        const Material& mb = *shapeB->getMaterial();
        // Dynamic friction is the one used; the static value is not read here.
        point.m_combinedFriction = CombineValues(ma.getDynamicFriction(), ma.getFrictionCombineMode(), mb.getDynamicFriction(),
                                                 mb.getFrictionCombineMode());
        float restitution = CombineValues(ma.getRestitution(), ma.getRestitutionCombineMode(), mb.getRestitution(),
                                          mb.getRestitutionCombineMode());
        const btRigidBody* bodyA = a->m_Body;
        const btRigidBody* bodyB = b->m_Body;
        // Velocity at the contact, including the part that comes from spin, so the point is given
        // relative to the centre of mass.
        const btVector3 va = bodyA->getVelocityInLocalPoint(point.getPositionWorldOnA() - bodyA->getCenterOfMassPosition());
        const btVector3 vb = bodyB->getVelocityInLocalPoint(point.getPositionWorldOnB() - bodyB->getCenterOfMassPosition());
        // The speed along the normal, without its sign. With a threshold of 2, a contact at 1.5
        // gets no bounce and one at 3 keeps its combined restitution.
        const float approach = std::fabs((va - vb).dot(point.m_normalWorldOnB));
        // Bodies in contact share a scene, so one side is enough to ask. The 2.0 covers a body
        // without one.
        const float threshold = a->m_Scene != nullptr ? a->m_Scene->BounceThreshold() : 2.0f;
        if (approach < threshold)
            restitution = 0.0f;
        point.m_combinedRestitution = restitution;
        return true;
    }

    class BulletPhysics : public PhysicsBase
    {
    public:
        using PhysicsBase::PhysicsBase;
        void release() override
        {
            // Materials are released while this object and its allocator are still there to be
            // used.
            ReleaseMaterials();
            KitDelete(Allocator(), this);
        }
        Scene* createScene(const SceneDesc& desc) override
        {
            // A copy, so the caller's description is unchanged. The scale given there is replaced
            // by that of this physics object, and the scene derives its first bounce threshold
            // from it.
            SceneDesc withScale = desc;
            withScale.scale = m_Scale;
            return KitNew<BulletScene>(Allocator(), "Scene", Allocator(), withScale);
        }
        RigidStatic* createRigidStatic(const Pose& pose) override
        {
            return KitNew<BulletStatic>(Allocator(), "RigidStatic", Allocator(), pose);
        }
        RigidDynamic* createRigidDynamic(const Pose& pose) override
        {
            return KitNew<BulletDynamic>(Allocator(), "RigidDynamic", Allocator(), pose);
        }
    };

    class BulletKitImpl : public Kit
    {
    public:
        const char* getName() const override { return "Bullet"; }
        Foundation* createFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors) override
        {
            if (version != kFoundationVersion)
            {
                errors.reportError(kInvalidParameter, "Wrong version: foundation version does not match", __FILE__, __LINE__);
                return nullptr;
            }
            // The exchange succeeds only if the slot is empty, and checks and fills it in one
            // step. Of two threads that create a foundation at once, one gets the error.
            AllocatorCallback* expected = nullptr;
            if (!s_BulletAllocator.compare_exchange_strong(expected, &allocator))
            {
                errors.reportError(kInvalidOperation, "Foundation object exists already. Only one instance per process can be created.",
                                   __FILE__, __LINE__);
                return nullptr;
            }
            // Set after the slot is filled, because the hooks read it, and before Bullet allocates
            // for this kit, so that each block is freed by the allocator that made it.
            btAlignedAllocSetCustom(&BulletAllocate, &BulletFree);
            btAlignedAllocSetCustomAligned(&BulletAlignedAllocate, &BulletFree);
            gContactAddedCallback = &CombineContactMaterials;
            return KitNew<BulletFoundation>(allocator, "Foundation", allocator, errors);
        }
        Physics* createPhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale, bool, Pvd*) override
        {
            if (version != kPhysicsVersion)
            {
                foundation.reportError(kInvalidParameter, "Wrong version: physics version does not match", __FILE__, __LINE__);
                return nullptr;
            }
            return KitNew<BulletPhysics>(foundation.getAllocatorCallback(), "Physics", foundation, scale);
        }
        bool initExtensions(Physics&, Pvd*) override
        {
            m_Extensions = true;
            return true;
        }
        void closeExtensions() override { m_Extensions = false; }
        Cooking* createCooking(uint32_t version, Foundation& foundation, const CookingParams& params) override
        {
            // A wrong version gives null without an error report, unlike in the two functions
            // above.
            if (version != kPhysicsVersion)
                return nullptr;
            return KitNew<CookingImpl>(foundation.getAllocatorCallback(), "Cooking", foundation.getAllocatorCallback(), params);
        }

    private:
        bool m_Extensions = false;
    };
}

Kit& GetBulletKit()
{
    // Built on the first call, which the language makes thread-safe, and kept until the process
    // ends. Callers must not delete it.
    static BulletKitImpl s_Kit;
    return s_Kit;
}
}
