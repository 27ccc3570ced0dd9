/*
 * Steps the 2D physics scenes, carries transform changes into the solver bodies and writes solver
 * poses back to the transforms. A fixed step takes in changed transforms, saves the previous poses
 * on jobs while the world steps, writes the results back and then reports joints and contacts.
 * Between steps, the per-frame update shows blended or extrapolated poses on the transforms
 * without moving the solver bodies. After each of these two write passes the change queues are
 * drained, so the manager's own moves don't return as user teleports. The manager object sits
 * behind one file-level pointer and must be created first; RegisterCallbacks then hooks it to the
 * player loop and makes the default scene that both updates use.
 */
#include "Modules/Physics2D/PhysicsManager2D.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/Physics2DSettings.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Runtime/Geometry/Intersection.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/PhysicsScripting2D.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    // Null before CreatePhysicsManager2D and after DestroyPhysicsManager2D, so the plain function
    // callbacks below test it before use.
    PhysicsManager2D* s_PhysicsManager2D = nullptr;

    const char* const kSimulateNegativeTimeMessage =
        "2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation "
        "was not run.";
    const char* const kSimulateInsideCallbackMessage =
        "2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many "
        "side effects therefore the simulation was not run.";

    bool IsFinite2D(float value) { return std::isfinite(value); }

    void Physics2DFixedUpdateCallback()
    {
        if (s_PhysicsManager2D == nullptr)
            return;
        // With player loop updates off the world does not step, but moved transforms still reach
        // their bodies, so the two don't drift apart.
        if (PlayerLoopUpdatesEnabled())
            s_PhysicsManager2D->FixedUpdate();
        else
            s_PhysicsManager2D->SyncTransformChanges();
    }

    void Physics2DUpdateCallback()
    {
        if (s_PhysicsManager2D != nullptr && PlayerLoopUpdatesEnabled())
            s_PhysicsManager2D->Update();
    }

    void ResetAllPhysicsScenes2D()
    {
        if (s_PhysicsManager2D != nullptr)
            s_PhysicsManager2D->ResetAllScenes();
    }

    Pose2D TransformPose2D(const Transform& transform)
    {
        Pose2D pose;
        transform.GetPositionAndRotation(pose.position, pose.rotation);
        return pose;
    }

    // One pass of the pose jobs: the list and its block split.
    struct PoseJobData
    {
        // Borrowed from the scene's pose list, which must not be cleared or grown until the fence
        // of the pass is synced.
        Rigidbody2DPose* const* poses;
        // The 16 entries match the upper clamp in SchedulePoseJobs; raising one without the other
        // would overrun this array or waste it.
        BlockRange ranges[16];
        // Blend factor from the previous pose at 0 to the current pose at 1; the store pass leaves
        // it at 0 and doesn't read it.
        float t;
        // Time since the last step, used to extrapolate. Unlike t it is not clamped.
        float elapsed;
    };

    // Handles one block of the list. It writes to the pose records of its own block, so blocks can
    // run side by side without locks.
    void StorePreviousPoseJob(void* userData, unsigned index)
    {
        const PoseJobData& data = *static_cast<const PoseJobData*>(userData);
        const BlockRange& range = data.ranges[index];
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            Rigidbody2DPose* pose = data.poses[i];
            if (pose == nullptr || !pose->owner->m_Simulated)
                continue;
            // A body with interpolation off loses its saved pose. If interpolation is turned on
            // later, nothing is blended until a step has stored a fresh one.
            if (pose->owner->m_Interpolate != kInterpolateNone)
            {
                // This has to read current before WriteBack replaces it with the new solver pose,
                // or previous and current would be equal and the motion would not be smoothed.
                pose->previous = pose->current;
                pose->previousValid = true;
            }
            else
                pose->previousValid = false;
        }
    }

    Quaternionf TurnPoseAboutZ(const Quaternionf& rotation, float angle)
    {
        // A quaternion holds half the angle: a quarter turn of 1.5708 gives z and w of about
        // 0.7071 each.
        Quaternionf turn(0.0f, 0.0f, std::sin(angle * 0.5f), std::cos(angle * 0.5f));
        const float length = Magnitude(turn);
        if (length < 1e-5f)
            return rotation;
        // The turn stands on the left, so it is about the world Z axis and a tilt on X or Y is
        // kept.
        return (turn / length) * rotation;
    }

    // Fills in the interpolated pose of each moving body in the block and leaves the transforms
    // alone; Update writes those afterwards on its own thread.
    void InterpolatePoseJob(void* userData, unsigned index)
    {
        const PoseJobData& data = *static_cast<const PoseJobData*>(userData);
        const BlockRange& range = data.ranges[index];
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            Rigidbody2DPose* pose = data.poses[i];
            if (pose == nullptr)
                continue;
            const Rigidbody2DLink& body = *pose->owner;
            // Update repeats these tests before it writes transforms. The two sets must stay
            // alike, or Update would show a pose that this job did not refresh.
            if (!body.m_Simulated || body.m_Interpolate == kInterpolateNone || !pose->previousValid || body.IsSleeping())
                continue;
            Pose2D& out = pose->interpolated;
            if (body.m_Interpolate == kInterpolateInterpolate)
            {
                const float t = data.t;
                // With a previous x of 2, a current x of 4 and t of 0.25, this gives 0.25 * 4 +
                // 0.75 * 2 = 2.5.
                out.position.x = t * pose->current.position.x + (1.0f - t) * pose->previous.position.x;
                out.position.y = t * pose->current.position.y + (1.0f - t) * pose->previous.position.y;
                // The solver works in the plane and has no depth, so Z comes from the saved pose.
                out.position.z = pose->previous.position.z;
                out.rotation = QuaternionSlerp(pose->previous.rotation, pose->current.rotation, t);
            }
            else
            {
                // Extrapolation runs on from the current pose: x of 4 with a velocity of 5 and
                // 0.01 elapsed shows 4.05. It can overshoot when the next step brings a collision.
                const float e = data.elapsed;
                const b2::b2Vec2 v = body.GetVelocity();
                out.position.x = pose->current.position.x + e * v.x;
                out.position.y = pose->current.position.y + e * v.y;
                out.position.z = pose->previous.position.z;
                const float w = body.GetAngularVelocity();
                // Almost no spin keeps the current rotation as it is and saves the sine and
                // cosine.
                out.rotation = std::fabs(w) > 1e-6f ? TurnPoseAboutZ(pose->current.rotation, e * w) : pose->current.rotation;
            }
        }
    }

    // Blocks of at least minPerJob entries, at most 16 jobs, scheduled on
    // the job queue (or run here without one or for a single block); the
    // caller waits for the fence.
    void SchedulePoseJobs(JobFence& fence, JobForEachFunc* function, PoseJobData& data, int count, int minPerJob,
                          int workerCount)
    {
        // With no poses nothing is scheduled and the caller's fence stays as it was constructed.
        if (count <= 0)
            return;
        // The minimum is raised to 1 so that a zero or negative setting can't reach the job count
        // calculation.
        const int jobs = std::clamp(CalculateJobCountWithMinIndicesPerJob(count, std::max(minPerJob, 1), workerCount), 1, 16);
        const int ranges = ConfigureBlockRanges(data.ranges, count, jobs);
        if (GetJobQueue() == nullptr || ranges == 1)
        {
            // All blocks are done before the return here, so the caller's sync has no job to wait
            // for.
            for (int i = 0; i < ranges; ++i)
                function(&data, static_cast<unsigned>(i));
            return;
        }
        // The jobs read data by pointer and it lives on the caller's stack, so the caller must
        // sync the fence before it returns.
        ScheduleJobForEach(fence, function, &data, ranges);
    }

    int MinPosesPerJob()
    {
        // Without settings, 100 poses per job keeps small lists from being split.
        const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
        return settings != nullptr ? settings->m_JobOptions.m_InterpolationPosesPerJob : 100;
    }

    int PoseJobWorkerCount()
    {
        return JobQueue::GetWorkerThreadCount();
    }
}

// Takes the turn about Z out of a rotation that may also be tilted; X and Y don't enter the
// result.
float GetZAngle(const Quaternionf& rotation)
{
    // A quaternion and its negative are the same rotation. Choosing w of at least 0 keeps the
    // angle between -pi and pi: z 0.7071 with w -0.7071 becomes z -0.7071 with w 0.7071, so the
    // result is about -1.5708 and not 4.7124.
    const Quaternionf q = rotation.w < 0.0f ? -rotation : rotation;
    return 2.0f * std::atan2(q.z, q.w);
}

// Adds just the missing turn about Z, so a tilt on X or Y survives while GetZAngle of the result
// matches the angle, apart from whole turns.
Quaternionf RotateAboutZToAngle(const Quaternionf& rotation, float angle)
{
    const Quaternionf q = rotation.w < 0.0f ? -rotation : rotation;
    // A rotation now at 0.5 with a wanted angle of 2.0 is turned by 1.5. The solver angle may
    // exceed a full turn, as the sine and cosine take care of that.
    const float turn = angle - 2.0f * std::atan2(q.z, q.w);
    return Quaternionf(0.0f, 0.0f, std::sin(turn * 0.5f), std::cos(turn * 0.5f)) * q;
}

PhysicsManager2D::PhysicsManager2D(MemLabelId label)
    : m_Label(label), m_ColliderCounts(label), m_Rigidbodies(label), m_Scenes(label), m_ChangedTransforms(label),
      m_ChangedMasks(label)
{
}

PhysicsManager2D::~PhysicsManager2D()
{
    // Goes first, while the members are intact. It also destroys the default scene and removes it
    // from the map, so the loop below frees only what remains.
    UnregisterCallbacks();
    for (auto& entry : m_Scenes)
    {
        PhysicsSceneData2D* scene = entry.second;
        // Scenes are built by placement new in labelled memory, so they need an explicit
        // destructor call followed by a free with the same label.
        scene->~PhysicsSceneData2D();
        FreeWithLabel(scene, m_Label);
    }
}

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    if (settings == nullptr || !settings->m_AutoSimulation)
        return;
    const TimeManager* time = GetTimeManagerPtr();
    if (time == nullptr)
        return;
    // Only the default scene is stepped here; a scene made through CreatePhysicsScene needs its
    // own Simulate call.
    Simulate(GetDefaultPhysicsScene(), time->GetFixedDeltaTime());
}

void PhysicsManager2D::Update()
{
    PhysicsSceneData2D* scene = GetDefaultPhysicsScene();
    // The limit is the float epsilon. It protects the division by the step length below, as
    // Simulate accepts a step of zero.
    if (scene == nullptr || scene->IsEmpty() || scene->m_LastStepLength < 1.1920929e-7f ||
        scene->m_InterpolationPoses.empty())
        return;
    // Takes in moves made since the last sync before the transforms are overwritten. Without this,
    // the clear at the end would throw them away.
    SyncTransformChanges();
    const TimeManager* time = GetTimeManagerPtr();
    // Without a time manager elapsed becomes 0, so interpolating bodies show their previous pose.
    const double now = time != nullptr ? time->GetCurTime() : scene->m_LastStepTime;
    const float elapsed = static_cast<float>(now - scene->m_LastStepTime);
    // With a step of 0.02, an elapsed time of 0.005 gives 0.25 and one of 0.03 is held at 1, so a
    // late step never pushes the blend past the current pose.
    const float t = std::clamp(elapsed / scene->m_LastStepLength, 0.0f, 1.0f);
    InterpolatePoses(*scene, t, elapsed, PoseJobWorkerCount());
    for (Rigidbody2DPose* pose : scene->m_InterpolationPoses)
    {
        if (pose == nullptr)
            continue;
        Rigidbody2DLink& body = *pose->owner;
        if (!pose->previousValid || body.m_Interpolate == kInterpolateNone || body.IsSleeping() || !body.m_Simulated ||
            body.m_Transform == nullptr)
            continue;
        // Only the transform moves. The solver body stays at its stepped pose, so display
        // smoothing has no effect on the simulation.
        body.m_Transform->SetPositionAndRotation(pose->interpolated.position, pose->interpolated.rotation);
    }
    // Drops the changes caused by the writes above; otherwise the next sync would take displayed
    // poses for user moves and teleport the bodies to them.
    ClearTransformChanges();
}

void PhysicsManager2D::InterpolatePoses(PhysicsSceneData2D& scene, float t, float elapsed, int workerCount)
{
    PoseJobData data{};
    data.poses = scene.m_InterpolationPoses.data();
    data.t = t;
    data.elapsed = elapsed;
    JobFence fence;
    SchedulePoseJobs(fence, &InterpolatePoseJob, data, static_cast<int>(scene.m_InterpolationPoses.size()), MinPosesPerJob(),
                     workerCount);
    // Both data and fence are locals here, and Update reads the poses right after this call, so
    // the jobs have to be finished now.
    SyncFence(fence);
}

void PhysicsManager2D::FindParticleCollisions(int sceneHandle, float timeStep, const ParticleCollisionBlock* blocks, int particleCount,
                                              const ParticleCollisionParams& params, ParticleCollisionHitList& hits,
                                              ParticleColliderForceList& forces)
{
    // An unknown scene handle is passed on as a null scene.
    Physics2D::FindParticleCollisions(GetPhysicsScene(sceneHandle), timeStep, blocks, particleCount, params, hits, forces);
}

void PhysicsManager2D::SegmentHitsColliders(ParticleSegmentBlock* blocks, int blockCount, Collider2D* const* colliders, int colliderCount)
{
    Physics2D::SegmentHitsColliders(blocks, blockCount, colliders, colliderCount);
}

void PhysicsManager2D::ApplyParticleForces(const ParticleColliderForce2D* forces, size_t count)
{
    Physics2D::ApplyParticleForces(forces, count);
}

GameObject* PhysicsManager2D::RaycastClosestGameObject(const GameObject& from, const Ray& ray, float distance, uint32_t layerMask)
{
    PhysicsSceneData2D* scene = GetGameObjectPhysicsScene(from);
    if (scene == nullptr)
        return nullptr;
    std::vector<RaycastHit2D> hits;
    // Taking the first entry as the closest relies on the query giving its hits in order of
    // distance.
    if (Physics2DQueries::GetRayIntersection(scene, ray.origin, ray.direction, distance, (int32_t)layerMask, hits) == 0)
        return nullptr;
    // The hit names its collider by a registry key and not by a pointer, so the object is looked
    // up and its type checked before the cast; a failed lookup gives null.
    Object* collider = FindObjectInRegistry(hits[0].collider);
    return collider != nullptr && collider->Is<Collider2D>() ? static_cast<Collider2D*>(collider)->GetGameObjectPtr() : nullptr;
}

// The argument must point to a ContactPair2D, since the void pointer hides the type and the cast
// can't check it. Null gives null.
ScriptingObjectPtr PhysicsManager2D::ConvertCollisionToManaged(void* collision)
{
    return collision != nullptr ? CreateCollision2D(*static_cast<const ContactPair2D*>(collision)) : nullptr;
}

void PhysicsManager2D::SyncTransforms()
{
    // For callers that read body state between steps. With the setting off they see the state of
    // the last explicit sync or step.
    if (GetAutoSyncTransforms())
        SyncTransformChanges();
}

void PhysicsManager2D::SetAutoSyncTransforms(bool on)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsPtr())
        settings->m_AutoSyncTransforms = on;
}

bool PhysicsManager2D::GetAutoSyncTransforms()
{
    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Missing settings count as off.
    return settings != nullptr && settings->m_AutoSyncTransforms;
}

int PhysicsManager2D::CreatePhysicsScene()
{
    // The counter only rises here, so the handle of a destroyed scene isn't given to the next one.
    const PhysicsSceneHandle2D handle = static_cast<PhysicsSceneHandle2D>(m_NextSceneHandle++);
    void* memory = AllocateWithLabel(sizeof(PhysicsSceneData2D), m_Label);
    PhysicsSceneData2D* scene = new (memory) PhysicsSceneData2D(m_Label, handle);
    // The world is made before the scene enters the map, so a lookup by handle doesn't find a
    // scene that is still without one.
    scene->CreateWorld();
    m_Scenes.Insert(handle, scene);
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(int handle)
{
    PhysicsSceneData2D* scene = GetPhysicsScene(handle);
    // An unknown or already destroyed handle does nothing, so a second call is harmless.
    if (scene == nullptr)
        return;
    // Bodies that still name the scene simulate in none from here on.
    for (int depth = 0; depth < PhysicsSceneData2D::kDepthBucketCount; ++depth)
    {
        List<Rigidbody2DLink>& bucket = scene->GetDepthBucket(depth);
        // The bodies outlive the scene. A pointer left here would make ForgetRigidbody or a later
        // parent change call into freed memory.
        for (ListNode<Rigidbody2DLink>* node = bucket.first(); node != nullptr; node = bucket.nextOf(node))
            node->owner->m_Scene = nullptr;
    }
    // Leaves the map before the memory is freed, so a lookup can't return a dead scene.
    m_Scenes.Erase(handle);
    // The default scene is also cached as a raw pointer, which has to go with it.
    if (scene == m_DefaultScene)
        m_DefaultScene = nullptr;
    scene->~PhysicsSceneData2D();
    FreeWithLabel(scene, m_Label);
}

int PhysicsManager2D::GetPhysicsSceneHandle(const GameObject& gameObject)
{
    const Transform* transform = gameObject.QueryComponent<Transform>();
    const RuntimeScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    // Gives 0 for an object without a transform or outside a scene.
    return scene != nullptr ? scene->GetPhysicsScene2D() : 0;
}

void PhysicsManager2D::GetRigidbodyVelocity(const Rigidbody2DLink& rigidbody, float velocity[2])
{
    // Syncing can apply a pending velocity in SyncRigidbody, so it has to come before the read.
    SyncTransforms();
    const b2::b2Vec2 v = rigidbody.GetVelocity();
    velocity[0] = v.x;
    velocity[1] = v.y;
}

PhysicsSceneData2D* PhysicsManager2D::GetPhysicsScene(PhysicsSceneHandle2D handle) const
{
    auto it = m_Scenes.Find(handle);
    return it != m_Scenes.end() ? it->second : nullptr;
}

// Runs one full step of a scene. False means that the step was refused and nothing moved; a null
// or empty scene has nothing to do and counts as success, whatever the time step.
bool PhysicsManager2D::Simulate(PhysicsSceneData2D* scene, float timeStep)
{
    if (scene == nullptr || scene->IsEmpty())
        return true;
    // NaN needs its own test, because comparing it with zero below is false and would let it
    // through.
    if (!IsFinite2D(timeStep))
    {
        // A step the solver would spread into every pose; said once per run.
        if (!m_ReportedNonFiniteStep)
            ErrorString(kSimulateNegativeTimeMessage);
        m_ReportedNonFiniteStep = true;
        return false;
    }
    // Zero is accepted and runs the whole step; Update then skips its smoothing because of the
    // length stored below.
    if (timeStep < 0.0f)
    {
        ErrorString(kSimulateNegativeTimeMessage);
        return false;
    }
    // The flag stays set until the contacts are reported, so a callback raised during the step
    // that asks for another step of this scene gets false.
    if (scene->m_Simulating)
    {
        ErrorString(kSimulateInsideCallbackMessage);
        return false;
    }
    scene->m_Simulating = true;
    // User moves must be in the solver before it steps. The clear after write-back drops what is
    // still queued, so a move not taken in here would be lost.
    SyncTransformChanges();
    const TimeManager* time = GetTimeManagerPtr();
    // Update measures its elapsed time from this value and divides by the length stored next.
    scene->m_LastStepTime = time != nullptr ? time->GetFixedTime() : 0.0;
    scene->m_LastStepLength = timeStep;

    // The previous poses are saved while the world steps; they touch only
    // the pose records, the step only the solver bodies.
    PoseJobData previous{};
    // WriteBackPoses may clear and refill this list, which is one reason why the fence is synced
    // before that call.
    previous.poses = scene->m_InterpolationPoses.data();
    JobFence fence;
    SchedulePoseJobs(fence, &StorePreviousPoseJob, previous, static_cast<int>(scene->m_InterpolationPoses.size()),
                     MinPosesPerJob(), PoseJobWorkerCount());

    const Physics2DSettings* settings = GetPhysics2DSettingsPtr();
    // Without settings the step uses 8 velocity and 3 position iterations.
    scene->StepWorld(settings != nullptr ? settings->m_VelocityIterations : 8,
                     settings != nullptr ? settings->m_PositionIterations : 3, timeStep);
    // The jobs copy pose.current, and WriteBack overwrites it next. Syncing later would let a job
    // save the new pose as the previous one.
    SyncFence(fence);

    WriteBackPoses(*scene);
    // Forgets the changes made by write-back. It stands before the joint and contact calls, so
    // transforms moved by what those trigger stay queued for the next sync.
    ClearTransformChanges();

    scene->UpdateJointsAfterStep(timeStep);
    scene->CheckJointBreaks(timeStep);
    // The report runs inside the step: a step asked for by a message is refused.
    if (PhysicsContacts2D* contacts = scene->GetContacts())
        contacts->DispatchContacts(nullptr, true);
    scene->m_Simulating = false;
    return true;
}

// Copies the solver poses to the transforms and, when the list is marked dirty, rebuilds the list
// of poses to smooth during the same walk.
void PhysicsManager2D::WriteBackPoses(PhysicsSceneData2D& scene)
{
    if (scene.GetWorld() == nullptr)
        return;
    if (scene.m_InterpolationDirty)
    {
        scene.m_InterpolationPoses.clear();
        // This is only a capacity, clamped so that a world with no bodies doesn't ask for -1.
        scene.m_InterpolationPoses.reserve(static_cast<size_t>(std::max(scene.GetWorld()->GetBodyCount() - 1, 0)));
    }
    // Buckets run from depth 0 upwards, so parents are placed before their children. In the other
    // order, moving a parent would drag along a child that was already written.
    for (int depth = 0; depth < PhysicsSceneData2D::kDepthBucketCount; ++depth)
    {
        List<Rigidbody2DLink>& bucket = scene.GetDepthBucket(depth);
        for (ListNode<Rigidbody2DLink>* node = bucket.first(); node != nullptr; node = bucket.nextOf(node))
            WriteBack(scene, *node->owner, depth);
    }
    // Cleared after the walk, because WriteBack reads the flag to decide whether to add each pose
    // to the list.
    scene.m_InterpolationDirty = false;
}

// Brings one body and its transform together after a step. As a rule the solver wins; a kinematic
// body under an awake ancestor is the exception and follows its transform.
void PhysicsManager2D::WriteBack(PhysicsSceneData2D& scene, Rigidbody2DLink& body, int depth)
{
    b2::b2Body* solver = body.m_Body;
    Rigidbody2DPose& pose = body.m_Pose;
    // Sleeping root bodies have nothing new to show; a static body below a
    // parent still follows its parent's moves.
    const bool skipped = !body.m_Simulated || solver == nullptr || body.m_Transform == nullptr ||
                         (body.m_Ancestor == nullptr && !solver->IsAwake() && !(depth >= 1 && body.m_BodyType == kRigidbodyStatic));
    if (!skipped)
    {
        Transform& transform = *body.m_Transform;
        const Rigidbody2DLink* ancestor = body.m_Ancestor;
        // The ancestor's write has already carried this transform along, so the solver body is
        // moved to the transform. Writing the solver pose instead would pull the child off its
        // parent.
        if (body.m_BodyType == kRigidbodyKinematic && ancestor != nullptr && ancestor->m_Body != nullptr &&
            ancestor->m_Body->IsAwake())
        {
            const Pose2D followed = TransformPose2D(transform);
            solver->SetTransform(b2::b2Vec2(followed.position.x, followed.position.y), GetZAngle(followed.rotation));
            solver->SetAwake();
            pose.current = followed;
            pose.interpolated = followed;
        }
        else
        {
            // A pose with NaN or infinity is dealt with before it is read below, because a
            // transform would hand it on to its children.
            if (!IsFinite2D(solver->GetPosition().x) || !IsFinite2D(solver->GetPosition().y) || !IsFinite2D(solver->GetAngle()))
                body.ResetNonFiniteBody();
            // Starts from the transform's own pose, because the solver can supply only x, y and
            // the Z angle; depth and tilt are kept.
            Pose2D written = TransformPose2D(transform);
            written.position.x = solver->GetPosition().x;
            written.position.y = solver->GetPosition().y;
            written.rotation = RotateAboutZToAngle(written.rotation, solver->GetAngle());
            transform.SetPositionAndRotation(written.position, written.rotation);
            pose.current = written;
            // The interpolated pose has to equal what the transform now holds, since SyncRigidbody
            // compares against it to tell a user move from the manager's own.
            pose.interpolated = written;
        }
    }
    // Skipped bodies come through here too, so a velocity set while a body was asleep or not
    // simulated isn't passed over by this function.
    body.ApplyPendingVelocity();
    body.ApplyPendingAngularVelocity();
    if (scene.m_InterpolationDirty && body.m_Interpolate != kInterpolateNone)
    {
        // The size before the push is the index of the new entry, so the first pose gets 0.
        // Skipped bodies are listed as well and need no rebuild when they wake.
        pose.interpolationIndex = static_cast<int32_t>(scene.m_InterpolationPoses.size());
        scene.m_InterpolationPoses.push_back(&pose);
    }
}

// Null for a null transform or one without a registered body, so callers can pass on whatever the
// dispatch reports.
Rigidbody2DLink* PhysicsManager2D::FindRigidbody(const Transform* transform) const
{
    if (transform == nullptr)
        return nullptr;
    auto it = m_Rigidbodies.Find(transform->GetInstanceID());
    return it != m_Rigidbodies.end() ? it->second : nullptr;
}

// Turns the four handles into one bit mask: handles 0, 1, 2 and 3 give binary 1111. They must be
// registered, as shifting by -1 is undefined; callers test the position handle first.
uint64_t PhysicsManager2D::RigidbodySystems() const
{
    return (1ull << m_RigidbodyTransformChangeSystemHandle_T) | (1ull << m_RigidbodyTransformChangeSystemHandle_R) |
           (1ull << m_RigidbodyTransformChangeSystemHandle_S) | (1ull << m_RigidbodyTransformChangeSystemHandle_Anim);
}

// Moves queued transform changes into the physics state, bodies first and colliders after them.
void PhysicsManager2D::SyncTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    // The body and collider handles are registered and reset together, so testing one of them
    // stands for all five.
    if (dispatch == nullptr || m_RigidbodyTransformChangeSystemHandle_T < 0)
        return;
    // Reading also empties the queue, so a change is handled once. The two member arrays are
    // scratch buffers that run in parallel: mask i belongs to transform i.
    dispatch->GetAndClearChangedTransformsPair(RigidbodySystems(), m_ChangedTransforms, m_ChangedMasks);
    for (size_t i = 0; i < m_ChangedTransforms.size(); ++i)
    {
        const TransformAccess& access = m_ChangedTransforms[i];
        Rigidbody2DLink* body = FindRigidbody(access.hierarchy->transforms[access.index]);
        if (body != nullptr && body->m_Body != nullptr)
            SyncRigidbody(*body, m_ChangedMasks[i]);
    }
    // Every active collider of a moved object, in component order, rebuilds
    // when its place on its body changed.
    dispatch->GetAndClearChangedTransforms(m_ColliderTransformChangeSystemHandle_TRS, m_ChangedTransforms);
    // Runs after the bodies have moved, because a collider is judged by its place on its body. The
    // scratch array is refilled for this pass, so the two loops can't be merged.
    for (const TransformAccess& access : m_ChangedTransforms)
    {
        GameObject* go = access.hierarchy->transforms[access.index]->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        for (size_t c = 0; c < go->GetComponentCount(); ++c)
            if (Vezoz::Component* component = go->GetComponentAtIndex(c); component != nullptr && component->Is<Collider2D>())
                static_cast<Collider2D*>(component)->SyncAfterTransformChange();
    }
}

// Applies one transform's changes to its body. The mask tells position, rotation and scale apart,
// so the parts that did not change keep their solver values.
void PhysicsManager2D::SyncRigidbody(Rigidbody2DLink& body, uint64_t mask)
{
    const bool positionBit = (mask & (1ull << m_RigidbodyTransformChangeSystemHandle_T)) != 0;
    const bool rotationBit = (mask & (1ull << m_RigidbodyTransformChangeSystemHandle_R)) != 0;
    const bool scaleBit = (mask & (1ull << m_RigidbodyTransformChangeSystemHandle_S)) != 0;
    // Static bodies are never treated as animated and take the full path below.
    const bool animated = (mask & (1ull << m_RigidbodyTransformChangeSystemHandle_Anim)) != 0 &&
                          body.m_BodyType != kRigidbodyStatic;
    b2::b2Body& solver = *body.m_Body;
    Rigidbody2DPose& pose = body.m_Pose;
    const Pose2D seen = TransformPose2D(*body.m_Transform);

    bool positionMoved = positionBit;
    // With interpolation the transform normally shows a smoothed pose, not the solver's. Only a
    // gap of more than 1e-4 from it counts as a user move: if 2.5 was shown, 2.50005 is ignored
    // and 2.6 teleports the body.
    if (positionBit && body.m_Interpolate == kInterpolateInterpolate && pose.previousValid)
        positionMoved = std::fabs(seen.position.x - pose.interpolated.position.x) > 1e-4f ||
                        std::fabs(seen.position.y - pose.interpolated.position.y) > 1e-4f;

    bool moved = false;
    if (positionBit || rotationBit)
    {
        // Must follow the comparison above, which needs the pose shown before this change.
        pose.interpolated = seen;
        // If only the rotation changed, the solver's position is kept, so turning an object
        // doesn't set its body back to a smoothed position.
        b2::b2Vec2 position = solver.GetPosition();
        if (positionBit)
            position = b2::b2Vec2(seen.position.x, seen.position.y);
        if (rotationBit)
        {
            // Covers position and rotation in one call when both changed.
            solver.SetTransform(position, GetZAngle(seen.rotation));
            moved = true;
        }
        else if (positionMoved)
        {
            solver.SetTransform(position, solver.GetAngle());
            moved = true;
        }
        if (moved)
            body.RefreshAfterTeleport();
    }
    // An animated body keeps its saved poses, so smoothing goes on; its pending velocities and
    // joints are left alone as well.
    if (animated)
        return;
    if (moved)
    {
        // After a teleport the old pose must not be blended from, or the object would be seen
        // sliding across the gap. The next step stores a valid one again.
        pose.previousValid = false;
        pose.previous = pose.interpolated;
        pose.current = pose.interpolated;
    }
    if (positionBit)
        body.ApplyPendingVelocity();
    if (rotationBit)
        body.ApplyPendingAngularVelocity();
    // A change of scale alone also gets here, although it doesn't move the body.
    if (positionBit || rotationBit || scaleBit)
        body.RefreshJoints();
}

void PhysicsManager2D::ClearTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_RigidbodyTransformChangeSystemHandle_T < 0)
        return;
    // Fetching is what empties the queues; the results are ignored. Collider changes go too, so
    // calling this without a sync before it loses user moves.
    dispatch->GetAndClearChangedTransformsPair(RigidbodySystems() | (1ull << m_ColliderTransformChangeSystemHandle_TRS),
                                               m_ChangedTransforms, m_ChangedMasks);
}

// Adds or removes a body in three places: the lookup map, the scene's depth buckets and the
// dispatch interest of its transform. Turning it off doesn't use the scene argument.
void PhysicsManager2D::RegisterRigidbody(Rigidbody2DLink& body, PhysicsSceneData2D& scene, bool on)
{
    if (body.m_Transform == nullptr)
        return;
    Transform& transform = *body.m_Transform;
    if (on)
    {
        // The id is kept on the body, so ForgetRigidbody can find the map entry without touching
        // the transform.
        body.m_TransformID = transform.GetInstanceID();
        m_Rigidbodies.Insert(body.m_TransformID, &body);
        body.m_Scene = &scene;
        scene.AddToDepthBucket(body);
    }
    else
        ForgetRigidbody(body);
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    // The dispatch reports only transforms marked as interesting. All four systems are switched
    // together, matching the mask that SyncTransformChanges reads.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && m_RigidbodyTransformChangeSystemHandle_T >= 0)
        for (TransformChangeSystemHandle system : {m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
                                                   m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim})
            dispatch->SetSystemInterested(*access.hierarchy, access.index, system, on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
        hierarchy != nullptr && m_RigidbodyTransformChangeParentHierarchy >= 0)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_RigidbodyTransformChangeParentHierarchy, on);
}

void PhysicsManager2D::ForgetRigidbody(Rigidbody2DLink& body)
{
    auto it = m_Rigidbodies.Find(body.m_TransformID);
    // The entry is erased only if it is still this body's; another body may have been registered
    // under the same transform id since.
    if (it != m_Rigidbodies.end() && it->second == &body)
        m_Rigidbodies.Erase(body.m_TransformID);
    // The bucket is left before the scene pointer is cleared, as the pointer is needed to reach
    // it. It is already null when the scene was destroyed first.
    if (body.m_Scene != nullptr)
        body.m_Scene->RemoveFromDepthBucket(body);
    body.m_Scene = nullptr;
}

void PhysicsManager2D::SetColliderInterest(Transform& transform, bool on)
{
    const TransformAccess access = transform.GetTransformAccess();
    if (access.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch != nullptr && m_ColliderTransformChangeSystemHandle_TRS >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeSystemHandle_TRS, on);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
        hierarchy != nullptr && m_ColliderTransformChangeParentHierarchy >= 0)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeParentHierarchy, on);
}

// Counts colliders per game object, since they share one transform. Two colliders count 1 then 2
// and set the interest once; removing them counts 1 then 0 and clears it with the last.
void PhysicsManager2D::AddColliderTransform(Transform& transform)
{
    const int32_t id = transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetInstanceID() : 0;
    int32_t& count = m_ColliderCounts[id];
    if (++count == 1)
        SetColliderInterest(transform, true);
}

void PhysicsManager2D::RemoveColliderTransform(Transform& transform)
{
    const int32_t id = transform.GetGameObjectPtr() != nullptr ? transform.GetGameObject().GetInstanceID() : 0;
    auto it = m_ColliderCounts.Find(id);
    // An object that was never counted is ignored, and one that still has colliders keeps its
    // interest.
    if (it == m_ColliderCounts.end() || --it->second > 0)
        return;
    m_ColliderCounts.Erase(id);
    SetColliderInterest(transform, false);
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    // Sleeping bodies aren't integrated and would hang in place under new gravity, so they are
    // woken. Zero gravity pulls on nothing and wakes none.
    const bool wakes = gravity.x != 0.0f || gravity.y != 0.0f;
    for (auto& entry : m_Scenes)
    {
        b2::b2World* world = entry.second->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(b2::b2Vec2(gravity.x, gravity.y));
        if (!wakes)
            continue;
        // Static and kinematic bodies and those with a gravity scale of 0 don't respond to
        // gravity, so they may go on sleeping.
        for (b2::b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2::b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake();
    }
}

void PhysicsManager2D::SetSolverSettings(const b2::b2SolverSettings& settings)
{
    for (auto& entry : m_Scenes)
        if (b2::b2World* world = entry.second->GetWorld())
            world->SetSettings(settings);
}

// Static because the dispatch takes a plain function pointer, so the manager is reached through
// the file-level pointer.
void PhysicsManager2D::OnRigidbodyParentChanged(const TransformAccess* accesses, uint32_t count)
{
    if (s_PhysicsManager2D == nullptr)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Rigidbody2DLink* body = s_PhysicsManager2D->FindRigidbody(accesses[i].hierarchy->transforms[accesses[i].index]);
        // A new parent can change the body's depth, and WriteBackPoses relies on the buckets to
        // place parents before children.
        if (body != nullptr && body->m_Scene != nullptr)
            body->m_Scene->RebucketAfterParentChange(*body);
    }
}

void PhysicsManager2D::OnColliderParentChanged(const TransformAccess* accesses, uint32_t count)
{
    // Only the first active collider of each object re-evaluates its rigid body.
    for (uint32_t i = 0; i < count; ++i)
    {
        GameObject* go = accesses[i].hierarchy->transforms[accesses[i].index]->GetGameObjectPtr();
        if (go == nullptr)
            continue;
        for (size_t c = 0; c < go->GetComponentCount(); ++c)
        {
            Vezoz::Component* component = go->GetComponentAtIndex(c);
            if (component == nullptr || !component->Is<Collider2D>())
                continue;
            auto* collider = static_cast<Collider2D*>(component);
            // A disabled collider, or one outside a scene, is passed over so that the next one on
            // the object can stand in.
            if (!collider->IsActiveAndEnabled() || collider->GetScene() == nullptr)
                continue;
            collider->SyncAfterParentChange();
            break;
        }
    }
}

void PhysicsManager2D::RegisterCallbacks()
{
    // A second call would register the systems again and make another default scene, leaving the
    // first one without an owner handle.
    if (m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = true;
    SetPlayerLoopSystemCallback("FixedUpdate/Physics2DFixedUpdate", &Physics2DFixedUpdateCallback);
    SetPlayerLoopSystemCallback("PreUpdate/Physics2DUpdate", &Physics2DUpdateCallback);
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Register(&ResetAllPhysicsScenes2D);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        // Position, rotation and scale are separate systems so that SyncRigidbody can tell which
        // of them changed.
        m_RigidbodyTransformChangeSystemHandle_T = dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_T", kTransformChangePosition);
        m_RigidbodyTransformChangeSystemHandle_R = dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_R", kTransformChangeRotation);
        m_RigidbodyTransformChangeSystemHandle_S = dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_S", kTransformChangeScale);
        m_RigidbodyTransformChangeSystemHandle_Anim =
            dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_Anim", kTransformChangeAnimated);
        // Colliders need to know only that something changed, so one system covers all three
        // kinds.
        m_ColliderTransformChangeSystemHandle_TRS = dispatch->RegisterSystem(
            "m_ColliderTransformChangeSystemHandle_TRS", kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        m_RigidbodyTransformChangeParentHierarchy = hierarchy->RegisterSystem(
            "m_RigidbodyTransformChangeParentHierarchy", kHierarchyParentChanged, &OnRigidbodyParentChanged);
        m_ColliderTransformChangeParentHierarchy = hierarchy->RegisterSystem(
            "m_ColliderTransformChangeParentHierarchy", kHierarchyParentChanged, &OnColliderParentChanged);
    }
    m_DefaultSceneHandle = CreatePhysicsScene();
    // Cached to spare the fixed and per-frame updates a map lookup; DestroyPhysicsScene resets it.
    m_DefaultScene = GetPhysicsScene(m_DefaultSceneHandle);
}

void PhysicsManager2D::UnregisterCallbacks()
{
    // Makes the call repeatable: the destructor runs it even if it was called before or the
    // callbacks were never registered.
    if (!m_CallbacksRegistered)
        return;
    m_CallbacksRegistered = false;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
        for (TransformChangeSystemHandle* handle :
             {&m_RigidbodyTransformChangeSystemHandle_T, &m_RigidbodyTransformChangeSystemHandle_R, &m_RigidbodyTransformChangeSystemHandle_S,
              &m_RigidbodyTransformChangeSystemHandle_Anim, &m_ColliderTransformChangeSystemHandle_TRS})
            dispatch->UnregisterSystem(*handle);
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        hierarchy->UnregisterSystem(m_RigidbodyTransformChangeParentHierarchy);
        hierarchy->UnregisterSystem(m_ColliderTransformChangeParentHierarchy);
    }
    // With -1 in place, syncing, clearing and interest changes skip the dispatch, so bodies and
    // colliders can still unregister after this point.
    m_RigidbodyTransformChangeSystemHandle_T = m_RigidbodyTransformChangeSystemHandle_R = -1;
    m_RigidbodyTransformChangeSystemHandle_S = m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    m_ColliderTransformChangeSystemHandle_TRS = -1;
    m_RigidbodyTransformChangeParentHierarchy = m_ColliderTransformChangeParentHierarchy = -1;
    GetGlobalCallbacks().Get<kGlobalCallbackDidUnloadScene>().Unregister(&ResetAllPhysicsScenes2D);
    SetPlayerLoopSystemCallback("FixedUpdate/Physics2DFixedUpdate", nullptr);
    SetPlayerLoopSystemCallback("PreUpdate/Physics2DUpdate", nullptr);
    // Comes after the player loop and unload callbacks are removed, so none of them can reach the
    // scene while it goes away. This also clears the cached default pointer.
    DestroyPhysicsScene(m_DefaultSceneHandle);
    m_DefaultSceneHandle = kInvalidPhysicsSceneHandle2D;
}

void PhysicsManager2D::ResetAllScenes()
{
    for (auto& entry : m_Scenes)
    {
        PhysicsSceneData2D* scene = entry.second;
        // Runs after a scene unload and gives only empty physics scenes a new world; one that
        // still holds content keeps its state.
        if (!scene->IsEmpty())
            continue;
        scene->DestroyWorld();
        scene->CreateWorld();
    }
}

PhysicsManager2D* GetPhysicsManager2D()
{
    return s_PhysicsManager2D;
}

void CreatePhysicsManager2D()
{
    // A second call keeps the existing manager and its scenes.
    if (s_PhysicsManager2D != nullptr)
        return;
    void* memory = AllocateWithLabel(sizeof(PhysicsManager2D), kMemPhysics2D);
    // Built in labelled memory, so DestroyPhysicsManager2D has to run the destructor by hand and
    // free with the same label.
    s_PhysicsManager2D = new (memory) PhysicsManager2D(kMemPhysics2D);
    SetIPhysics2D(s_PhysicsManager2D);
}

void DestroyPhysicsManager2D()
{
    if (s_PhysicsManager2D == nullptr)
        return;
    PhysicsManager2D* manager = s_PhysicsManager2D;
    // Both global pointers are cleared before the destructor runs, so code called during teardown
    // finds no manager instead of a half-destroyed one; the local copy keeps the address for the
    // free.
    s_PhysicsManager2D = nullptr;
    SetIPhysics2D(nullptr);
    manager->~PhysicsManager2D();
    FreeWithLabel(manager, kMemPhysics2D);
}
