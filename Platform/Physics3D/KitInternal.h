/*
 * Builds kit objects in allocator memory and supplies the meshes, shapes, material list and step
 * machinery that a physics backend derives from. Objects made with KitNew end themselves in
 * release, which hands them to KitDelete with the same allocator. A ShapeImpl counts as one user
 * of its mesh, and after a change of pose, geometry or flags it calls back through ActorShapes to
 * the actor whose ShapeList holds it. SceneStep allows one step at a time: StartStep hands over
 * the task, the task raises a flag as it ends, and FinishStep has to collect it before another can
 * start.
 */
#pragma once

// What both backends share: the foundation, materials, shapes, the physics
// object's material list, and kit objects placed in memory of the
// foundation's allocator.

#include <new>
#include <utility>
#include <vector>

#include "Platform/Physics3D/Kit3D.h"

namespace kit3d
{
// Pairs with KitDelete: the memory comes from the callback rather than from operator new, so a
// plain delete on the result would hand it to the wrong heap. The callback has to return memory
// aligned for T.
template<class T, class... Args>
T* KitNew(AllocatorCallback& allocator, const char* typeName, Args&&... args)
{
    // The file and line passed on are those of this helper, the same for each caller, so typeName
    // is what tells allocations apart.
    void* memory = allocator.allocate(sizeof(T), typeName, __FILE__, __LINE__);
    // A refused allocation becomes a null result and no constructor runs, so callers have to test
    // what they get.
    if (memory == nullptr)
        return nullptr;
    return new (memory) T(std::forward<Args>(args)...);
}

// Takes the allocator that made the object. Kit objects call this on themselves from release, so
// nothing may touch a member after the call returns.
template<class T>
void KitDelete(AllocatorCallback& allocator, T* object)
{
    if (object == nullptr)
        return;
    // Placement new needs the destructor called by hand, and before the memory goes back. The
    // allocator reference stays good through this because it refers to the callback itself, which
    // lives outside the object.
    object->~T();
    allocator.deallocate(object);
}

// Both callbacks are borrowed references and must outlive the foundation and what is allocated
// through it.
class FoundationImpl : public Foundation
{
public:
    FoundationImpl(AllocatorCallback& allocator, ErrorCallback& errors) : m_Allocator(allocator), m_Errors(errors) {}
    void release() override { KitDelete(m_Allocator, this); }
    // Relaxed order is enough: the mask stands alone and no other data is published through it.
    void setErrorLevel(uint32_t mask) override { m_ErrorLevel.store(mask, std::memory_order_relaxed); }
    uint32_t getErrorLevel() const override { return m_ErrorLevel.load(std::memory_order_relaxed); }
    AllocatorCallback& getAllocatorCallback() override { return m_Allocator; }
    ErrorCallback& getErrorCallback() override { return m_Errors; }

private:
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_Errors;
    // All bits start set, so a code with any bit in it gets past the filter in reportError until a
    // mask is set.
    std::atomic<uint32_t> m_ErrorLevel{0xFFFFFFFFu};
};

class PhysicsBase;

// A surface description that its PhysicsBase keeps in a list. The setters only store: no shape or
// actor is told that a value changed.
class MaterialImpl : public Material
{
public:
    MaterialImpl(PhysicsBase& owner, float staticFriction, float dynamicFriction, float restitution)
        : m_Owner(owner), m_StaticFriction(staticFriction), m_DynamicFriction(dynamicFriction), m_Restitution(restitution)
    {
    }
    void release() override;
    void setStaticFriction(float value) override { m_StaticFriction = value; }
    void setDynamicFriction(float value) override { m_DynamicFriction = value; }
    void setRestitution(float value) override { m_Restitution = value; }
    float getStaticFriction() const override { return m_StaticFriction; }
    float getDynamicFriction() const override { return m_DynamicFriction; }
    float getRestitution() const override { return m_Restitution; }
    void setFrictionCombineMode(CombineMode mode) override { m_FrictionCombine = mode; }
    void setRestitutionCombineMode(CombineMode mode) override { m_RestitutionCombine = mode; }
    CombineMode getFrictionCombineMode() const override { return m_FrictionCombine; }
    CombineMode getRestitutionCombineMode() const override { return m_RestitutionCombine; }

private:
    // Needed on release, to leave the owner's list and to reach the allocator the material came
    // from.
    PhysicsBase& m_Owner;
    float m_StaticFriction;
    float m_DynamicFriction;
    float m_Restitution;
    CombineMode m_FrictionCombine = CombineMode::kAverage;
    CombineMode m_RestitutionCombine = CombineMode::kAverage;
};

// An actor hears of changes to its shapes, so a backend can rebuild what it
// made of them.
class ActorShapes
{
public:
    virtual ~ActorShapes() {}
    // Called when a shape is attached and after an attached shape changes its pose, geometry or
    // flags.
    virtual void shapeChanged() = 0;
};

// The reference count both mesh kinds share: the creator holds one, each
// shape that uses the mesh another.
class MeshReferences
{
public:
    // Relaxed is enough to add: whoever adds a reference already reaches the mesh through a live
    // one, so the count cannot be zero here.
    void Acquire() { m_Count.fetch_add(1, std::memory_order_relaxed); }
    // True when the last reference went.
    bool Drop() { return m_Count.fetch_sub(1, std::memory_order_acq_rel) == 1; }
    // A snapshot: other threads may change the count before the caller looks at it, so it is no
    // basis for deciding to delete.
    uint32_t Count() const { return m_Count.load(std::memory_order_acquire); }

private:
    // Starts at one for the creator. With two shapes on the mesh it stands at 3; the creator's
    // release leaves 2, and the mesh is deleted when the second shape drops it.
    std::atomic<uint32_t> m_Count{1};
};

// A hull: its points, and its faces as planes (normal, offset: n.x + d <= 0
// inside) and as fans of triangles over the points.
class ConvexMeshImpl : public ConvexMesh
{
public:
    explicit ConvexMeshImpl(AllocatorCallback& allocator) : m_Allocator(allocator) {}
    // Gives up the creator's reference only. The mesh lives on while shapes use it, so release may
    // be called right after the shapes are made.
    void release() override { ReleaseReference(); }
    uint32_t getNbVertices() const override { return static_cast<uint32_t>(vertices.size()); }
    const Vec3* getVertices() const override { return vertices.data(); }
    // Four floats make one plane, so the 24 floats of a cube give 6 polygons.
    uint32_t getNbPolygons() const override { return static_cast<uint32_t>(planes.size() / 4); }
    uint32_t getReferenceCount() const override { return m_References.Count(); }
    void AddReference() { m_References.Acquire(); }
    void ReleaseReference()
    {
        if (m_References.Drop())
            KitDelete(m_Allocator, this);
    }

    std::vector<Vec3> vertices;
    // Filled in groups of four, which getNbPolygons relies on.
    std::vector<float> planes;
    std::vector<uint32_t> faceTriangles;

private:
    AllocatorCallback& m_Allocator;
    MeshReferences m_References;
};

// A triangle soup with the same lifetime rule as the hull: it starts with one reference and
// deletes itself when the last one is dropped.
class TriangleMeshImpl : public TriangleMesh
{
public:
    explicit TriangleMeshImpl(AllocatorCallback& allocator) : m_Allocator(allocator) {}
    void release() override { ReleaseReference(); }
    uint32_t getNbVertices() const override { return static_cast<uint32_t>(vertices.size()); }
    const Vec3* getVertices() const override { return vertices.data(); }
    // Three indices make one triangle, so 36 indices give 12.
    uint32_t getNbTriangles() const override { return static_cast<uint32_t>(indices.size() / 3); }
    const uint32_t* getTriangles() const override { return indices.data(); }
    const uint32_t* getTrianglesRemap() const override { return remap.data(); }
    uint32_t getReferenceCount() const override { return m_References.Count(); }
    void AddReference() { m_References.Acquire(); }
    void ReleaseReference()
    {
        if (m_References.Drop())
            KitDelete(m_Allocator, this);
    }

    std::vector<Vec3> vertices;
    // Corner indices into vertices, three in a row per triangle.
    std::vector<uint32_t> indices;
    std::vector<uint32_t> remap;

private:
    AllocatorCallback& m_Allocator;
    MeshReferences m_References;
};

// The cooked form of both kinds, written and read by the kit alone.
bool WriteCookedConvex(const ConvexMeshImpl& mesh, OutputStream& stream);
// The matching reader below has to take fields in the order this writes them, so a change to one
// needs the same change in the other.
bool WriteCookedTriangles(const TriangleMeshImpl& mesh, OutputStream& stream);
ConvexMeshImpl* ReadCookedConvex(AllocatorCallback& allocator, InputStream& stream);
TriangleMeshImpl* ReadCookedTriangles(AllocatorCallback& allocator, InputStream& stream);
// The hull of the points; null with the reason when there is none.
ConvexMeshImpl* BuildConvexMesh(AllocatorCallback& allocator, const Vec3* points, uint32_t count,
                                ConvexCookingResult& result);

// One collision shape with its local pose, filters and offsets. It belongs to its creator until an
// actor takes it; from then on the actor releases it. It holds a reference on its mesh for as long
// as the geometry names it.
class ShapeImpl : public Shape
{
public:
    ShapeImpl(AllocatorCallback& allocator, const Geometry& geometry, Material& material, uint32_t flags)
        : m_Allocator(allocator), m_Material(&material), m_Flags(flags)
    {
        // Takes the mesh reference that the destructor gives back, so each shape built adds one
        // and each shape destroyed removes one.
        Hold(geometry);
        m_Geometry = geometry;
    }
    ~ShapeImpl() override { Drop(m_Geometry); }
    void release() override;
    void setLocalPose(const Pose& pose) override
    {
        m_LocalPose = pose;
        Notify();
    }
    Pose getLocalPose() const override { return m_LocalPose; }
    // Goes through the general overload, so a mesh the shape held before is dropped and the actor
    // is told.
    void setGeometry(const BoxGeometry& box) override { setGeometry(Geometry::Box(box)); }
    BoxGeometry getBoxGeometry() const override { return m_Geometry.box; }
    void setGeometry(const Geometry& geometry) override
    {
        // The new mesh is held before the old one is dropped. If both are the same mesh and the
        // shape has its last reference, the count goes 1, 2, 1; the other way round it would reach
        // 0 and delete the mesh about to be stored.
        Hold(geometry);
        Drop(m_Geometry);
        m_Geometry = geometry;
        Notify();
    }
    const Geometry& getGeometry() const override { return m_Geometry; }
    // Filter data, offsets and the material are stored without a notice to the actor; only pose,
    // geometry and flags send one.
    void setSimulationFilterData(const FilterData& data) override { m_Filter = data; }
    FilterData getSimulationFilterData() const override { return m_Filter; }
    void setQueryFilterData(const FilterData& data) override { m_QueryFilter = data; }
    FilterData getQueryFilterData() const override { return m_QueryFilter; }
    void setContactOffset(float offset) override { m_ContactOffset = offset; }
    float getContactOffset() const override { return m_ContactOffset; }
    void setRestOffset(float offset) override { m_RestOffset = offset; }
    float getRestOffset() const override { return m_RestOffset; }
    void setMaterials(Material* const* materials, uint32_t count) override
    {
        // One material per shape: the first entry is taken and the rest are ignored. An empty list
        // or a null first entry keeps the present material, so m_Material does not become null
        // here.
        if (count > 0 && materials[0] != nullptr)
            m_Material = materials[0];
    }
    Material* getMaterial() const override { return m_Material; }
    void setFlag(ShapeFlag flag, bool on) override
    {
        // Sets or clears the bits of this flag and leaves the others as they were.
        m_Flags = on ? (m_Flags | flag) : (m_Flags & ~static_cast<uint32_t>(flag));
        Notify();
    }
    uint32_t getFlags() const override { return m_Flags; }
    RigidActor* getActor() const override { return m_Actor; }

    // Attach and detach set the owner.
    void SetOwner(RigidActor* actor, ActorShapes* shapes)
    {
        // Both pointers name the same actor through two interfaces and are set and cleared
        // together. A non-null m_Actor is also what makes Attach refuse the shape and release
        // ignore the call.
        m_Actor = actor;
        m_OwnerShapes = shapes;
    }
    bool IsTrigger() const { return (m_Flags & kShapeTrigger) != 0; }

private:
    // A shape without an actor has nobody to tell, so changes before attaching go unannounced;
    // Attach then sends one notice of its own.
    void Notify()
    {
        if (m_OwnerShapes != nullptr)
            m_OwnerShapes->shapeChanged();
    }
    // Adds one reference to the mesh the geometry names; boxes and null meshes are left alone. The
    // casts require meshes made as this kit's own mesh classes.
    static void Hold(const Geometry& geometry)
    {
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
            static_cast<ConvexMeshImpl*>(geometry.convex.convexMesh)->AddReference();
        else if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
            static_cast<TriangleMeshImpl*>(geometry.triangles.triangleMesh)->AddReference();
    }
    // The mirror of Hold. The two must test the same kinds in the same way, or counts drift and a
    // mesh leaks or goes too early.
    static void Drop(const Geometry& geometry)
    {
        if (geometry.type == GeometryType::kConvexMesh && geometry.convex.convexMesh != nullptr)
            static_cast<ConvexMeshImpl*>(geometry.convex.convexMesh)->ReleaseReference();
        else if (geometry.type == GeometryType::kTriangleMesh && geometry.triangles.triangleMesh != nullptr)
            static_cast<TriangleMeshImpl*>(geometry.triangles.triangleMesh)->ReleaseReference();
    }

    AllocatorCallback& m_Allocator;
    Geometry m_Geometry;
    // Borrowed and not counted, so the material has to outlive its use through the shape.
    Material* m_Material;
    uint32_t m_Flags;
    Pose m_LocalPose;
    FilterData m_Filter;
    FilterData m_QueryFilter;
    float m_ContactOffset = 0.02f;
    float m_RestOffset = 0.0f;
    RigidActor* m_Actor = nullptr;
    ActorShapes* m_OwnerShapes = nullptr;
};

// Shapes held by an actor, released with it.
class ShapeList
{
public:
    // False when the shape already has an actor, this one included, so a shape sits in one list at
    // most and only once.
    bool Attach(ShapeImpl& shape, RigidActor& actor, ActorShapes& owner);
    void Detach(ShapeImpl& shape);
    // Must be called before the actor goes: the vector holds plain pointers and its destructor
    // frees no shape.
    void ReleaseAll();
    uint32_t Count() const { return static_cast<uint32_t>(m_Shapes.size()); }
    // Null past the end, so callers may probe an index without checking Count first.
    ShapeImpl* At(uint32_t index) const { return index < m_Shapes.size() ? m_Shapes[index] : nullptr; }

private:
    std::vector<ShapeImpl*> m_Shapes;
};

// The part of a physics object that does not depend on the backend. A backend derives from it,
// adds scenes and bodies, and calls ReleaseMaterials in its own release while the foundation still
// stands.
class PhysicsBase : public Physics
{
public:
    PhysicsBase(Foundation& foundation, const ToleranceScale& scale) : m_Foundation(foundation), m_Scale(scale) {}
    const ToleranceScale& getTolerancesScale() const override { return m_Scale; }
    Foundation& getFoundation() override { return m_Foundation; }
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution) override;
    uint32_t getNbMaterials() const override { return static_cast<uint32_t>(m_Materials.size()); }
    Material* getMaterial(uint32_t index) const override { return index < m_Materials.size() ? m_Materials[index] : nullptr; }
    Shape* createShape(const BoxGeometry& box, Material& material, bool exclusive, uint32_t flags) override;
    Shape* createShape(const Geometry& geometry, Material& material, bool exclusive, uint32_t flags) override;
    ConvexMesh* createConvexMesh(InputStream& stream) override { return ReadCookedConvex(Allocator(), stream); }
    TriangleMesh* createTriangleMesh(InputStream& stream) override { return ReadCookedTriangles(Allocator(), stream); }
    void registerHeightFields(bool unified) override { m_UnifiedHeightFields = unified; }

    // Takes the pointer off the list without deleting; MaterialImpl::release does the deleting.
    void ForgetMaterial(Material* material);
    AllocatorCallback& Allocator() { return m_Foundation.getAllocatorCallback(); }
    bool UsesUnifiedHeightFields() const { return m_UnifiedHeightFields; }

protected:
    // Materials still live when the physics object goes.
    void ReleaseMaterials();

    Foundation& m_Foundation;
    ToleranceScale m_Scale;
    // Materials not yet released. Shapes are not listed: they belong to their creator or their
    // actor.
    std::vector<Material*> m_Materials;
    bool m_UnifiedHeightFields = true;
};

// A scene's step: one light task on the scene's dispatcher (run inline
// without one) that continues into the caller's completion task, and the
// fetch that waits for it.
class SceneStep
{
public:
    // The task keeps a reference back to this object, which is why copying is ruled out below.
    explicit SceneStep(CpuDispatcher* dispatcher) : m_TaskManager(dispatcher), m_Task(*this) {}
    // Does not wait. A derived scene must call WaitForStep before its destruction begins, since
    // the task calls the virtual RunStep and would otherwise reach a half-destroyed object.
    virtual ~SceneStep() {}
    SceneStep(const SceneStep&) = delete;
    SceneStep& operator=(const SceneStep&) = delete;

    // False while a step is still to be fetched.
    bool StartStep(BaseTask* completion);
    // False when no step was started, or (not blocking) it has not ended.
    bool FinishStep(bool block);
    // Waits out a step in flight, so the scene can go.
    void WaitForStep();
    TaskManager& StepTasks() { return m_TaskManager; }

protected:
    // The step's work, on the thread that runs the task.
    virtual void RunStep() = 0;

private:
    class StepTask : public LightCpuTask
    {
    public:
        explicit StepTask(SceneStep& owner) : m_Owner(owner) {}
        void run() override { m_Owner.RunStep(); }
        const char* getName() const override { return "kit3d.Step"; }
        // Done is raised last: a fetch that sees it may release the scene.
        void release() override
        {
            // The base part comes first because after the store below another thread may already
            // be deleting the scene, and this task with it.
            LightCpuTask::release();
            m_Owner.m_Done.store(true, std::memory_order_release);
        }

    private:
        SceneStep& m_Owner;
    };

    TaskManager m_TaskManager;
    StepTask m_Task;
    // True from StartStep until a FinishStep succeeds, which includes the time when the step has
    // ended but was not fetched.
    std::atomic<bool> m_Stepping{false};
    // Raised by the thread that ran the task and lowered by the next StartStep. Its release store
    // pairs with the acquire loads in FinishStep, so the fetching thread sees what the step wrote.
    std::atomic<bool> m_Done{false};
};

// Runs a query over the candidate actors of a scene, in their order.
bool RaycastActors(RigidActor* const* actors, size_t count, const Vec3& origin, const Vec3& unitDir, float distance,
                   HitCallback<RaycastHit>& hits, uint32_t hitFlags, const QueryFilterData& filterData,
                   QueryFilterCallback* filter);
bool OverlapActors(RigidActor* const* actors, size_t count, const Geometry& geometry, const Pose& pose,
                   HitCallback<OverlapHit>& hits, const QueryFilterData& filterData, QueryFilterCallback* filter);
Pose Multiply(const Pose& a, const Pose& b);

class CookingImpl : public Cooking
{
public:
    CookingImpl(AllocatorCallback& allocator, const CookingParams& params) : m_Allocator(allocator), m_Params(params) {}
    void release() override { KitDelete(m_Allocator, this); }
    const CookingParams& getParams() const override { return m_Params; }
    // Replaces the whole set, so a caller changing one value should start from getParams.
    void setParams(const CookingParams& params) override { m_Params = params; }
    ConvexMesh* createConvexMesh(const ConvexMeshDesc& desc, Physics& insertion, ConvexCookingResult* result) override;
    TriangleMesh* createTriangleMesh(const TriangleMeshDesc& desc, Physics& insertion) override;
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream, ConvexCookingResult* result) override;
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) override;

private:
    AllocatorCallback& m_Allocator;
    CookingParams m_Params;
};
}
