/*
 * Carries out the step, shape, material and mass logic that the backends have in common. A step
 * goes from StartStep through the task's reference count to the dispatcher, or runs on the calling
 * thread when there is none, and ends in FinishStep. Shapes pass between creator and actor through
 * ShapeList, whose owner pointer decides who may release them. The remaining functions work on
 * their arguments alone, apart from the process-wide active kit.
 */
#include <algorithm>
#include <thread>

#include "Platform/Physics3D/KitInternal.h"

namespace kit3d
{
// Arms the task for one run. The count starts at one, held by the caller, so the task cannot be
// submitted until that caller drops it. Setting it afresh also lets the same task object be used
// for step after step.
void LightCpuTask::setContinuation(TaskManager& tm, BaseTask* continuation)
{
    mTm = &tm;
    mRefCount.store(1, std::memory_order_release);
    mCont = continuation;
    // The continuation must not start before this task ends, so it gains a reference here.
    if (continuation != nullptr)
        continuation->addReference();
}

void LightCpuTask::addReference()
{
    if (mTm != nullptr)
        mTm->addReference(*this);
    else
        mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

// Without a manager the count only falls; submission happens solely on the manager's path.
void LightCpuTask::removeReference()
{
    if (mTm != nullptr)
        mTm->removeReference(*this);
    else
        mRefCount.fetch_sub(1, std::memory_order_acq_rel);
}

// Holds the task back: each added reference needs one more removeReference before it is submitted.
void TaskManager::addReference(LightCpuTask& task)
{
    task.mRefCount.fetch_add(1, std::memory_order_acq_rel);
}

void TaskManager::removeReference(LightCpuTask& task)
{
    // Exactly one thread sees the count reach zero, and only it submits.
    if (task.mRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_Dispatcher != nullptr)
        m_Dispatcher->submitTask(task);
}

bool SceneStep::StartStep(BaseTask* completion)
{
    if (m_Stepping.load(std::memory_order_acquire))
        return false;
    // Both flags are set before the task is let go. Lowering m_Done afterwards could wipe out the
    // signal of a step that had already ended, and a blocking fetch would wait for ever.
    m_Stepping.store(true, std::memory_order_release);
    m_Done.store(false, std::memory_order_release);
    m_Task.setContinuation(m_TaskManager, completion);
    // Drops the single reference from setContinuation, 1 to 0, which submits the task. From here
    // on it may be running on another thread.
    if (m_TaskManager.getCpuDispatcher() != nullptr)
        m_TaskManager.removeReference(m_Task);
    else
    {
        // Without a dispatcher the count reaching zero would submit nothing, so the task is run
        // and released by hand. The step has then ended when StartStep returns.
        m_Task.run();
        m_Task.release();
    }
    return true;
}

bool SceneStep::FinishStep(bool block)
{
    if (!m_Stepping.load(std::memory_order_acquire))
        return false;
    if (!m_Done.load(std::memory_order_acquire))
    {
        // A poll that comes too early leaves m_Stepping set, so the step can still be fetched
        // later.
        if (!block)
            return false;
        while (!m_Done.load(std::memory_order_acquire))
            std::this_thread::yield();
    }
    // Cleared only once the step is done; this is what lets StartStep accept the next one.
    m_Stepping.store(false, std::memory_order_release);
    return true;
}

void SceneStep::WaitForStep()
{
    // Returns at once when no step is open, so it may be called at any time. It also uses up the
    // result: a later fetch gets false.
    FinishStep(true);
}

// Cuts the bounds into an n by n grid across the two axes that are not up, each cell keeping the
// full height. The array must have room for n * n regions. Zero subdivisions count as 1, and
// larger values are capped at kMaxRegionSubdivisions.
uint32_t CreateRegionsFromWorldBounds(BroadPhaseRegion* regions, const Bounds3& bounds, uint32_t subdivisions,
                                      uint32_t upAxis)
{
    const uint32_t n = std::clamp(subdivisions, 1u, kMaxRegionSubdivisions);
    // Up axis 0 gives axes 1 and 2, up axis 1 gives 0 and 2, up axis 2 gives 0 and 1.
    const uint32_t axis0 = upAxis == 0 ? 1 : 0;
    const uint32_t axis1 = upAxis == 2 ? 1 : 2;
    const float minimum[3] = {bounds.minimum.x, bounds.minimum.y, bounds.minimum.z};
    const float maximum[3] = {bounds.maximum.x, bounds.maximum.y, bounds.maximum.z};
    const float step0 = (maximum[axis0] - minimum[axis0]) / float(n);
    const float step1 = (maximum[axis1] - minimum[axis1]) / float(n);
    uint32_t count = 0;
    for (uint32_t j = 0; j < n; ++j)
        for (uint32_t i = 0; i < n; ++i)
        {
            float low[3] = {minimum[0], minimum[1], minimum[2]};
            float high[3] = {maximum[0], maximum[1], maximum[2]};
            low[axis0] = minimum[axis0] + step0 * float(i);
            // The last cell takes the maximum itself, so rounding in the step cannot leave a gap
            // at the edge. From 0 to 10 with n = 2 the step is 5 and the cells are 0 to 5 and 5 to
            // 10.
            high[axis0] = i + 1 == n ? maximum[axis0] : minimum[axis0] + step0 * float(i + 1);
            low[axis1] = minimum[axis1] + step1 * float(j);
            high[axis1] = j + 1 == n ? maximum[axis1] : minimum[axis1] + step1 * float(j + 1);
            BroadPhaseRegion& region = regions[count++];
            region.bounds.minimum = Vec3{low[0], low[1], low[2]};
            region.bounds.maximum = Vec3{high[0], high[1], high[2]};
            region.userData = nullptr;
        }
    return count;
}

float CombineValues(float a, CombineMode modeA, float b, CombineMode modeB)
{
    // When the two sides disagree, the mode with the larger enumerator value wins, so the order of
    // CombineMode matters. For 0.4 and 0.6, averaging gives 0.5 and multiplying 0.24.
    switch (std::max(modeA, modeB))
    {
        case CombineMode::kMin: return std::min(a, b);
        case CombineMode::kMultiply: return a * b;
        case CombineMode::kMax: return std::max(a, b);
        case CombineMode::kAverage:
        default: return (a + b) * 0.5f;
    }
}

void Foundation::reportError(ErrorCode code, const char* message, const char* file, int line)
{
    // A code passes when it shares at least one bit with the mask.
    if ((getErrorLevel() & static_cast<uint32_t>(code)) != 0)
        getErrorCallback().reportError(code, message, file, line);
}

void MaterialImpl::release()
{
    PhysicsBase& owner = m_Owner;
    // Leaves the list first, so the owner does not keep a pointer to freed memory.
    owner.ForgetMaterial(this);
    KitDelete(owner.Allocator(), this);
}

void ShapeImpl::release()
{
    // An attached shape goes with its actor.
    if (m_Actor != nullptr)
        return;
    KitDelete(m_Allocator, this);
}

bool ShapeList::Attach(ShapeImpl& shape, RigidActor& actor, ActorShapes& owner)
{
    if (shape.getActor() != nullptr)
        return false;
    m_Shapes.push_back(&shape);
    shape.SetOwner(&actor, &owner);
    // Sent after the shape is in the list and has its owner, so the actor sees the finished state.
    owner.shapeChanged();
    return true;
}

void ShapeList::Detach(ShapeImpl& shape)
{
    auto it = std::find(m_Shapes.begin(), m_Shapes.end(), &shape);
    // A shape held by another actor, or by none, is left untouched.
    if (it == m_Shapes.end())
        return;
    m_Shapes.erase(it);
    // The shape is not released: it goes back to the caller, whose release now takes effect.
    shape.SetOwner(nullptr, nullptr);
}

void ShapeList::ReleaseAll()
{
    std::vector<ShapeImpl*> shapes;
    // The list is emptied before the first shape goes, so it holds no pointer to a deleted shape.
    shapes.swap(m_Shapes);
    for (ShapeImpl* shape : shapes)
    {
        // ShapeImpl::release ignores a shape that has an actor, so the owner has to be cleared
        // first or the shape would leak.
        shape->SetOwner(nullptr, nullptr);
        shape->release();
    }
}

Material* PhysicsBase::createMaterial(float staticFriction, float dynamicFriction, float restitution)
{
    MaterialImpl* material = KitNew<MaterialImpl>(Allocator(), "Material", *this, staticFriction, dynamicFriction, restitution);
    if (material != nullptr)
        m_Materials.push_back(material);
    return material;
}

Shape* PhysicsBase::createShape(const BoxGeometry& box, Material& material, bool, uint32_t flags)
{
    return KitNew<ShapeImpl>(Allocator(), "Shape", Allocator(), Geometry::Box(box), material, flags);
}

Shape* PhysicsBase::createShape(const Geometry& geometry, Material& material, bool, uint32_t flags)
{
    return KitNew<ShapeImpl>(Allocator(), "Shape", Allocator(), geometry, material, flags);
}

void PhysicsBase::ForgetMaterial(Material* material)
{
    m_Materials.erase(std::remove(m_Materials.begin(), m_Materials.end(), material), m_Materials.end());
}

void PhysicsBase::ReleaseMaterials()
{
    // Each release removes its material from m_Materials through ForgetMaterial. That is what ends
    // the loop, and why a plain walk with iterators would break.
    while (!m_Materials.empty())
        m_Materials.back()->release();
}

// Shares the mass among the shapes by volume, places the centre of mass, and sums the inertia of
// the parts about it. A given massLocalPose replaces the computed centre. Shapes without the
// simulation flag are left out unless includeNonSimShapes is set.
void SetMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose, bool includeNonSimShapes)
{
    struct Part
    {
        Vec3 centre;
        Vec3 half;
        float volume;
    };
    std::vector<Part> parts;
    float volume = 0.0f;
    for (uint32_t i = 0; i < body.getNbShapes(); ++i)
    {
        const Shape* shape = body.getShape(i);
        if (shape == nullptr || (!includeNonSimShapes && (shape->getFlags() & kShapeSimulation) == 0))
            continue;
        // Meshes count as the box of their bounds.
        Vec3 half = shape->getBoxGeometry().halfExtents;
        if (shape->getGeometryType() != GeometryType::kBox)
        {
            const Bounds3 bounds = GeometryQuery::getWorldBounds(shape->getGeometry(), Pose());
            half = Vec3{(bounds.maximum.x - bounds.minimum.x) * 0.5f, (bounds.maximum.y - bounds.minimum.y) * 0.5f,
                        (bounds.maximum.z - bounds.minimum.z) * 0.5f};
        }
        // Half extents of 1, 1, 1 give 8, the volume of a box with sides of 2.
        const float v = 8.0f * half.x * half.y * half.z;
        parts.push_back(Part{shape->getLocalPose().p, half, v});
        volume += v;
    }
    body.setMass(mass);
    Vec3 centre;
    if (massLocalPose != nullptr)
        centre = *massLocalPose;
    else if (volume > 0.0f)
    {
        for (const Part& part : parts)
        {
            centre.x += part.centre.x * part.volume / volume;
            centre.y += part.centre.y * part.volume / volume;
            centre.z += part.centre.z * part.volume / volume;
        }
    }
    Pose frame;
    frame.p = centre;
    body.setCMassLocalPose(frame);
    // No shape counted, or only flat ones: there is nothing to divide by, so a unit inertia is
    // set. Written as a negation so that a NaN volume ends here too.
    if (!(volume > 0.0f))
    {
        body.setMassSpaceInertiaTensor(Vec3{1.0f, 1.0f, 1.0f});
        return;
    }
    // Boxes as if aligned with the body, moved to the centre (parallel axes).
    Vec3 inertia;
    for (const Part& part : parts)
    {
        const float m = mass * part.volume / volume;
        // Squares of the full sides, hence the 4. Two cubes with sides of 1 at x = -1 and x = 1
        // and a mass of 2 get m = 1 each: 1/6 apiece about x, 1/3 in all, while y and z gain 1 per
        // cube from the distance and come to about 2.33.
        const float x2 = 4.0f * part.half.x * part.half.x, y2 = 4.0f * part.half.y * part.half.y,
                    z2 = 4.0f * part.half.z * part.half.z;
        const float dx = part.centre.x - centre.x, dy = part.centre.y - centre.y, dz = part.centre.z - centre.z;
        inertia.x += m * (y2 + z2) / 12.0f + m * (dy * dy + dz * dz);
        inertia.y += m * (x2 + z2) / 12.0f + m * (dx * dx + dz * dz);
        inertia.z += m * (x2 + y2) / 12.0f + m * (dx * dx + dy * dy);
    }
    body.setMassSpaceInertiaTensor(inertia);
}

namespace
{
    // Borrowed, so a kit set here must stay alive until another one, or null, is set.
    std::atomic<Kit*> s_ActiveKit{nullptr};
}

Kit& GetActiveKit()
{
    Kit* kit = s_ActiveKit.load(std::memory_order_acquire);
    // With none set the Bullet kit serves, so SetActiveKit(nullptr) goes back to it.
    return kit != nullptr ? *kit : GetBulletKit();
}

void SetActiveKit(Kit* kit)
{
    s_ActiveKit.store(kit, std::memory_order_release);
}
}
