/*
 * Stands in for a physics engine: it writes many of the calls it gets to a list of text lines and
 * moves no body. Foundation, physics, cooking and scenes keep a reference to the RecordingKit that
 * made them and report through Record, which takes a lock because steps may run on a worker
 * thread. Actors store what they are given, and scene queries go to the shared query functions. A
 * scene's fetchResults plays back the reports set with ScriptReports once a step has ended. The
 * kit has to outlive the objects that report to it.
 */
#include "Platform/Physics3D/RecordingKit.h"

#include <algorithm>
#include <cstdio>

#include "Platform/Physics3D/KitInternal.h"

namespace kit3d
{
// Fixed width with upper-case digits, so 255 becomes 0x000000FF and recorded lines can be compared
// as text.
std::string HexWord(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%08X", value);
    return text;
}

namespace
{
    // %g keeps six significant digits and drops trailing zeros: 1.0f becomes 1 and a sixtieth
    // becomes 0.0166667. Code that compares recorded lines has to expect this form.
    std::string Number(float value)
    {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
        return text;
    }

    class RecordingFoundation : public FoundationImpl
    {
    public:
        RecordingFoundation(RecordingKit& kit, AllocatorCallback& allocator, ErrorCallback& errors)
            : FoundationImpl(allocator, errors), m_Kit(kit)
        {
        }
        void release() override
        {
            m_Kit.Record("foundation.release");
            // Record and Forget come before the base release, which deletes this object and with
            // it the reference to the kit.
            m_Kit.Forget(this);
            FoundationImpl::release();
        }
        void setErrorLevel(uint32_t mask) override
        {
            m_Kit.Record("foundation.setErrorLevel " + HexWord(mask));
            FoundationImpl::setErrorLevel(mask);
        }

    private:
        RecordingKit& m_Kit;
    };

    // Declared ahead because actors point to their scene; the two actor methods that need the full
    // class are defined after it.
    class RecordingScene;

    // The part that static and dynamic actors share, put on top of the interface each has to
    // offer. The kind given to the constructor must match the derived class, since SceneOf picks
    // its cast by it.
    template<class Interface>
    class RecordingActor : public Interface, public ActorShapes
    {
    public:
        RecordingActor(AllocatorCallback& allocator, ActorKind kind, const Pose& pose)
            : m_Allocator(allocator), m_Kind(kind), m_Pose(pose)
        {
        }
        void release() override;
        ActorKind getKind() const override { return m_Kind; }
        Pose getGlobalPose() const override { return m_Pose; }
        void setGlobalPose(const Pose& pose) override { m_Pose = pose; }
        // Expects a shape made by this kit's createShape, as the cast to ShapeImpl is not checked.
        bool attachShape(Shape& shape) override { return m_Shapes.Attach(static_cast<ShapeImpl&>(shape), *this, *this); }
        void detachShape(Shape& shape) override { m_Shapes.Detach(static_cast<ShapeImpl&>(shape)); }
        uint32_t getNbShapes() const override { return m_Shapes.Count(); }
        Shape* getShape(uint32_t index) const override { return m_Shapes.At(index); }
        Scene* getScene() const override;
        // Nothing is built from the shapes here, so there is nothing to rebuild.
        void shapeChanged() override {}

        // Set and cleared by the scene through SceneOf; null while the actor is in no scene.
        RecordingScene* m_Scene = nullptr;

    protected:
        AllocatorCallback& m_Allocator;
        ActorKind m_Kind;
        Pose m_Pose;
        ShapeList m_Shapes;
    };

    class RecordingStatic : public RecordingActor<RigidStatic>
    {
    public:
        RecordingStatic(AllocatorCallback& allocator, const Pose& pose) : RecordingActor(allocator, ActorKind::kStatic, pose) {}
    };

    // A body that remembers what it was told. Velocities change only through the setters, and a
    // force neither moves it nor wakes it.
    class RecordingDynamic : public RecordingActor<RigidDynamic>
    {
    public:
        RecordingDynamic(AllocatorCallback& allocator, const Pose& pose) : RecordingActor(allocator, ActorKind::kDynamic, pose) {}
        void setMass(float mass) override { m_Mass = mass; }
        float getMass() const override { return m_Mass; }
        Vec3 getLinearVelocity() const override { return m_Linear; }
        void setLinearVelocity(const Vec3& v) override { m_Linear = v; }
        Vec3 getAngularVelocity() const override { return m_Angular; }
        void setAngularVelocity(const Vec3& v) override { m_Angular = v; }
        bool isSleeping() const override { return m_Sleeping; }
        void wakeUp() override { m_Sleeping = false; }
        // Each force is kept in call order and the step does not consume it, so the list grows for
        // the life of the actor.
        void addForce(const Vec3& force, ForceMode mode) override { m_Forces.push_back(RecordedForce{force, mode}); }

        // Public so that RecordingKit's SetSleeping and ForcesOf can reach this and the list
        // below.
        bool m_Sleeping = false;
        std::vector<RecordedForce> m_Forces;

    private:
        float m_Mass = 1.0f;
        Vec3 m_Linear;
        Vec3 m_Angular;
    };

    // Each instance of the actor template has an m_Scene of its own and no common base offers it,
    // so the kind decides which class to cast to. The result is a reference to the pointer, which
    // lets the scene set it as well as read it.
    RecordingScene*& SceneOf(RigidActor& actor)
    {
        if (actor.getKind() == ActorKind::kStatic)
            return static_cast<RecordingStatic&>(actor).m_Scene;
        return static_cast<RecordingDynamic&>(actor).m_Scene;
    }

    // Keeps a list of actors it does not own and goes through the motions of a step: simulate
    // starts it, the task notes its thread, and fetchResults ends it and delivers the scripted
    // reports.
    class RecordingScene : public Scene, public SceneStep
    {
    public:
        RecordingScene(RecordingKit& kit, AllocatorCallback& allocator, const SceneDesc& desc)
            : SceneStep(desc.cpuDispatcher), m_Kit(kit), m_Allocator(allocator), m_Desc(desc)
        {
            // Read once, here, so a later change in the dispatcher does not show in the recorded
            // number.
            m_WorkersAtCreation = desc.cpuDispatcher != nullptr ? desc.cpuDispatcher->getWorkerCount() : 0;
            // Follows the speed of the scale: a speed of 10 gives a threshold of 2.
            m_BounceThreshold = 0.2f * desc.scale.speed;
        }
        void release() override
        {
            m_Kit.Record("scene.release");
            // A step may still be running on a worker and using this scene, so it is waited out
            // before anything is taken apart.
            WaitForStep();
            // The actors live on. Without this they would keep a pointer to the deleted scene and
            // call Forget on it in their own release. Forget is not used here because it erases
            // from the list being walked.
            for (RigidActor* actor : m_Actors)
                SceneOf(*actor) = nullptr;
            KitDelete(m_Allocator, this);
        }
        void setGravity(const Vec3& gravity) override
        {
            m_Kit.Record("scene.setGravity " + Number(gravity.x) + " " + Number(gravity.y) + " " + Number(gravity.z));
            m_Desc.gravity = gravity;
        }
        Vec3 getGravity() const override { return m_Desc.gravity; }
        void setBounceThresholdVelocity(float velocity) override
        {
            m_Kit.Record("scene.setBounceThresholdVelocity " + Number(velocity));
            m_BounceThreshold = velocity;
        }
        float getBounceThresholdVelocity() const override { return m_BounceThreshold; }
        void setFrictionType(int32_t type) override
        {
            m_Kit.Record("scene.setFrictionType " + std::to_string(type));
            m_FrictionType = type;
        }
        int32_t getFrictionType() const override { return m_FrictionType; }
        uint32_t getFlags() const override { return m_Desc.flags; }
        void setSimulationEventCallback(SimulationEventCallback* callback) override { m_Callback = callback; }
        SimulationEventCallback* getSimulationEventCallback() const override { return m_Callback; }
        void addActor(RigidActor& actor) override
        {
            RecordingScene*& scene = SceneOf(actor);
            // An actor already in a scene, this one or another, stays where it is, so none is
            // listed twice.
            if (scene != nullptr)
                return;
            scene = this;
            m_Actors.push_back(&actor);
        }
        void removeActor(RigidActor& actor) override
        {
            // Another scene's actor is left alone; clearing its pointer here would leave it in
            // that scene's list.
            if (SceneOf(actor) != this)
                return;
            Forget(actor);
        }
        // Takes the actor out without asking whose it is, so callers make sure it is in this
        // scene: removeActor by its test, the actor's release by calling its own m_Scene.
        void Forget(RigidActor& actor)
        {
            SceneOf(actor) = nullptr;
            m_Actors.erase(std::remove(m_Actors.begin(), m_Actors.end(), &actor), m_Actors.end());
        }
        uint32_t getNbActors(uint32_t kinds) const override
        {
            uint32_t count = 0;
            // Kinds are tested as bits, so one call can count several: with both bits set, 2
            // static and 3 dynamic actors give 5.
            for (const RigidActor* actor : m_Actors)
                if ((static_cast<uint32_t>(actor->getKind()) & kinds) != 0)
                    ++count;
            return count;
        }
        void getSimulationStatistics(SimulationStatistics& statistics) const override
        {
            statistics.nbStaticBodies = getNbActors(static_cast<uint32_t>(ActorKind::kStatic));
            statistics.nbDynamicBodies = getNbActors(static_cast<uint32_t>(ActorKind::kDynamic));
        }
        uint32_t addBroadPhaseRegion(const BroadPhaseRegion& region, bool populate) override
        {
            const Bounds3& b = region.bounds;
            // The bounds survive only in this line, the minimum first and then the maximum; the
            // scene itself keeps just a count of regions.
            m_Kit.Record("scene.addBroadPhaseRegion " + Number(b.minimum.x) + " " + Number(b.minimum.y) + " " +
                         Number(b.minimum.z) + " " + Number(b.maximum.x) + " " + Number(b.maximum.y) + " " +
                         Number(b.maximum.z) + (populate ? " populate" : " empty"));
            // The handle is the count before adding, so the first region gets 0 and the second 1.
            return m_Regions++;
        }
        uint32_t getNbBroadPhaseRegions() const override { return m_Regions; }

        void simulate(float elapsedTime, BaseTask* completion, void*, uint32_t, bool) override
        {
            // Recorded before the start, so this line comes ahead of step.run even when a worker
            // picks the task up at once.
            m_Kit.Record("scene.simulate " + Number(elapsedTime));
            // Does nothing while an earlier step is unfetched; the call is then in the record
            // without a step.run to go with it.
            StartStep(completion);
        }
        bool fetchResults(bool block) override
        {
            m_Kit.Record(std::string("scene.fetchResults ") + (block ? "block" : "poll"));
            // Nothing is delivered for a poll that came too early or for a fetch without a step,
            // though the call itself is recorded.
            if (!FinishStep(block))
                return false;
            // Reports go out on the fetching thread in script order. The script is not used up, so
            // the next completed step delivers it again until ScriptReports replaces it. A
            // callback must not replace it from inside this loop.
            if (m_Callback != nullptr)
                for (const ScriptedReport& report : m_Script)
                {
                    // The first match decides: a report marked as a constraint break goes out as
                    // one even if it is marked as a trigger too, and one with neither mark is a
                    // contact.
                    if (report.constraintBreak)
                    {
                        ConstraintInfo info;
                        info.externalReference = report.constraintOwner;
                        m_Callback->onConstraintBreak(&info, 1);
                    }
                    else if (report.trigger)
                        m_Callback->onTrigger(&report.triggerPair, 1);
                    else
                    {
                        // Works on a copy, so that pointing it at the points leaves the script
                        // unchanged.
                        ContactPair pair = report.contact;
                        // Listed points replace those the pair carries; with an empty list the
                        // pair goes out as it was scripted.
                        if (!report.points.empty())
                        {
                            pair.points = report.points.data();
                            pair.contactCount = static_cast<uint32_t>(report.points.size());
                        }
                        m_Callback->onContact(report.header, &pair, 1);
                    }
                }
            return true;
        }
        TaskManager* getTaskManager() override { return &StepTasks(); }

        std::vector<ScriptedReport> m_Script;
        // Written by the thread that runs the step, so it should be read after a successful fetch,
        // which makes the write visible.
        std::thread::id m_LastStepThread;
        uint32_t m_WorkersAtCreation = 0;

    private:
        void RunStep() override
        {
            // Shows whether the step ran on a worker or, without a dispatcher, on the thread that
            // called simulate.
            m_LastStepThread = std::this_thread::get_id();
            m_Kit.Record("step.run");
        }

        bool raycast(const Vec3& origin, const Vec3& unitDir, float distance, HitCallback<RaycastHit>& hits,
                     uint32_t hitFlags, const QueryFilterData& filterData, QueryFilterCallback* filter) override
        {
            // Candidates are the actors in the order they were added; removing one keeps the order
            // of the rest.
            return RaycastActors(m_Actors.data(), m_Actors.size(), origin, unitDir, distance, hits, hitFlags, filterData,
                                 filter);
        }
        bool overlap(const Geometry& geometry, const Pose& pose, HitCallback<OverlapHit>& hits,
                     const QueryFilterData& filterData, QueryFilterCallback* filter) override
        {
            return OverlapActors(m_Actors.data(), m_Actors.size(), geometry, pose, hits, filterData, filter);
        }

        RecordingKit& m_Kit;
        AllocatorCallback& m_Allocator;
        SceneDesc m_Desc;
        // Borrowed: an actor takes itself off this list when it is released, and releasing the
        // scene deletes none of them.
        std::vector<RigidActor*> m_Actors;
        SimulationEventCallback* m_Callback = nullptr;
        float m_BounceThreshold = 2.0f;
        int32_t m_FrictionType = 0;
        uint32_t m_Regions = 0;
    };

    template<class Interface>
    Scene* RecordingActor<Interface>::getScene() const
    {
        return m_Scene;
    }

    template<class Interface>
    void RecordingActor<Interface>::release()
    {
        // Leaves the scene while the actor is still whole, so the scene does not keep a pointer to
        // it. The shapes follow, and the actor's memory goes last.
        if (m_Scene != nullptr)
            m_Scene->Forget(*this);
        m_Shapes.ReleaseAll();
        KitDelete(m_Allocator, this);
    }

    // Adds recording to the shared physics object and makes the actors and scenes of this kit.
    // Making an actor or a shape leaves no line in the record.
    class RecordingPhysics : public PhysicsBase
    {
    public:
        RecordingPhysics(RecordingKit& kit, Foundation& foundation, const ToleranceScale& scale)
            : PhysicsBase(foundation, scale), m_Kit(kit)
        {
        }
        void release() override
        {
            m_Kit.Record("physics.release");
            m_Kit.Forget(this);
            // Materials reach the allocator through this object, so they go before it does. The
            // foundation must still be alive here, as Allocator asks it for the callback.
            ReleaseMaterials();
            KitDelete(Allocator(), this);
        }
        Scene* createScene(const SceneDesc& desc) override
        {
            m_Kit.Record("physics.createScene flags " + HexWord(desc.flags) + " broadphase " + std::to_string(desc.broadPhaseType));
            // The physics object's own scale replaces the one in the description, and the scene
            // derives its bounce threshold from that.
            SceneDesc withScale = desc;
            withScale.scale = m_Scale;
            return KitNew<RecordingScene>(Allocator(), "Scene", m_Kit, Allocator(), withScale);
        }
        Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) override
        {
            m_Kit.Record("physics.createMaterial " + Number(staticFriction) + " " + Number(dynamicFriction) + " " +
                         Number(restitution));
            return PhysicsBase::createMaterial(staticFriction, dynamicFriction, restitution);
        }
        RigidStatic* createRigidStatic(const Pose& pose) override
        {
            return KitNew<RecordingStatic>(Allocator(), "RigidStatic", Allocator(), pose);
        }
        RigidDynamic* createRigidDynamic(const Pose& pose) override
        {
            return KitNew<RecordingDynamic>(Allocator(), "RigidDynamic", Allocator(), pose);
        }
        Shape* createShape(const BoxGeometry& box, Material& material, bool exclusive, uint32_t flags) override
        {
            // Passes through the overload below, so refuseShapes holds for boxes as well.
            return createShape(Geometry::Box(box), material, exclusive, flags);
        }
        Shape* createShape(const Geometry& geometry, Material& material, bool exclusive, uint32_t flags) override
        {
            // Lets a caller go through the path where no shape could be made; it gets the same
            // null as from a refused allocation.
            if (m_Kit.refuseShapes)
                return nullptr;
            return PhysicsBase::createShape(geometry, material, exclusive, flags);
        }
        void registerHeightFields(bool unified) override
        {
            m_Kit.Record(std::string("physics.registerHeightFields ") + (unified ? "unified" : "classic"));
            PhysicsBase::registerHeightFields(unified);
        }

    private:
        RecordingKit& m_Kit;
    };

    class RecordingCooking : public CookingImpl
    {
    public:
        RecordingCooking(RecordingKit& kit, AllocatorCallback& allocator, const CookingParams& params)
            : CookingImpl(allocator, params), m_Kit(kit)
        {
        }
        void release() override
        {
            m_Kit.Record("cooking.release");
            // Clears the kit's pointer only if this is the cooking object it remembers; others may
            // exist beside it.
            m_Kit.Forget(this);
            CookingImpl::release();
        }

    private:
        RecordingKit& m_Kit;
    };
}

RecordingKit::RecordingKit() {}
RecordingKit::~RecordingKit() {}

// The call is recorded before it is judged, so refused calls appear in the record too. A refusal
// or a wrong version gives null and leaves m_Foundation as it was, while a successful call
// replaces it with the newest one.
Foundation* RecordingKit::createFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors)
{
    Record("createFoundation " + HexWord(version));
    if (refuseFoundation || version != kFoundationVersion)
        return nullptr;
    m_Foundation = KitNew<RecordingFoundation>(allocator, "Foundation", *this, allocator, errors);
    return m_Foundation;
}

Physics* RecordingKit::createPhysics(uint32_t version, Foundation& foundation, const ToleranceScale& scale, bool trackAllocations,
                                     Pvd* pvd)
{
    // The scale is written as length, mass and speed. Of the last two arguments only this trace
    // remains: whether tracking was asked for and whether a pvd was given.
    Record("createPhysics " + HexWord(version) + " scale " + Number(scale.length) + " " + Number(scale.mass) + " " +
           Number(scale.speed) + (trackAllocations ? " tracked" : " untracked") + (pvd != nullptr ? " pvd" : " nopvd"));
    if (refusePhysics || version != kPhysicsVersion)
        return nullptr;
    // Comes from the foundation's allocator, so the physics object has to be released before the
    // foundation.
    m_Physics = KitNew<RecordingPhysics>(foundation.getAllocatorCallback(), "Physics", *this, foundation, scale);
    return m_Physics;
}

bool RecordingKit::initExtensions(Physics&, Pvd*)
{
    Record("initExtensions");
    if (refuseExtensions)
        return false;
    // Set only on success, so a refused call does not turn the extensions on.
    m_Extensions = true;
    return true;
}

void RecordingKit::closeExtensions()
{
    // Recorded whether or not the extensions were open, so a superfluous close can be seen.
    Record("closeExtensions");
    m_Extensions = false;
}

Cooking* RecordingKit::createCooking(uint32_t version, Foundation& foundation, const CookingParams& params)
{
    Record("createCooking " + HexWord(version));
    // Cooking is checked against the physics version; it has no number of its own here.
    if (refuseCooking || version != kPhysicsVersion)
        return nullptr;
    Cooking* made = KitNew<RecordingCooking>(foundation.getAllocatorCallback(), "Cooking", *this,
                                             foundation.getAllocatorCallback(), params);
    // The first one made is the start-up's.
    if (m_Cooking == nullptr)
        m_Cooking = made;
    return made;
}

// Returns a copy made under the lock, so the caller can go through it while a step on another
// thread records more.
std::vector<std::string> RecordingKit::Calls() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Calls;
}

void RecordingKit::ClearCalls()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.clear();
}

std::vector<std::string> RecordingKit::CallsStartingWith(const std::string& prefix) const
{
    std::vector<std::string> found;
    // Filters the copy from Calls, so the lock is not held here; taking it around that call would
    // lock the same mutex twice.
    for (const std::string& call : Calls())
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
    return found;
}

// Lines from several threads are kept whole, in the order in which they got the lock.
void RecordingKit::Record(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Calls.push_back(line);
}

// Replaces the former script rather than adding to it, and an empty list ends the reports. The
// scene must be one of this kit's, since the cast is unchecked, as in the functions below.
void RecordingKit::ScriptReports(Scene& scene, const std::vector<ScriptedReport>& reports)
{
    static_cast<RecordingScene&>(scene).m_Script = reports;
}

// Hands back a copy, so forces added later do not show in it.
std::vector<RecordedForce> RecordingKit::ForcesOf(const RigidDynamic& actor)
{
    return static_cast<const RecordingDynamic&>(actor).m_Forces;
}

// The only way to put a body to sleep here, as no step does it; wakeUp undoes it.
void RecordingKit::SetSleeping(RigidDynamic& actor, bool sleeping)
{
    static_cast<RecordingDynamic&>(actor).m_Sleeping = sleeping;
}

// Before the first step this is the default id, which stands for no thread.
std::thread::id RecordingKit::LastStepThread(const Scene& scene)
{
    return static_cast<const RecordingScene&>(scene).m_LastStepThread;
}

// Zero when the scene was made without a dispatcher.
uint32_t RecordingKit::DispatcherWorkersAtCreation(const Scene& scene)
{
    return static_cast<const RecordingScene&>(scene).m_WorkersAtCreation;
}

// Compares first, so releasing an older foundation does not wipe out the pointer to a newer one.
// The two overloads below keep the same rule.
void RecordingKit::Forget(Foundation* foundation)
{
    if (m_Foundation == foundation)
        m_Foundation = nullptr;
}

void RecordingKit::Forget(Physics* physics)
{
    if (m_Physics == physics)
        m_Physics = nullptr;
}

void RecordingKit::Forget(Cooking* cooking)
{
    if (m_Cooking == cooking)
        m_Cooking = nullptr;
}
}
