#pragma once

// The native record behind a managed CullingGroup: bounding spheres given by
// game code, for which every camera's culling computes a state byte per
// sphere (bit 7 visible, bits 0-6 the distance band) and tells the managed
// side which entries changed. Groups are allocated with the "Culling" label
// and destroyed through Dispose (or, when the script forgot, by the managed
// finaliser, which says so and hands the destruction to the main thread).

#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/DynamicArray.h"

struct RendererCullingParameters;

enum
{
    kCullingStateVisible = 0x80,
    kCullingStateBandMask = 0x7F,
};

// One reported change, as "SendEvents" reads it.
struct CullingStateChange
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingStateChange) == 8);

class CullingGroup
{
public:
    CullingGroup();
    // Leaves the active list, releases both managed handles, frees the arrays.
    ~CullingGroup();

    CullingGroup(const CullingGroup&) = delete;
    CullingGroup& operator=(const CullingGroup&) = delete;

    // Groups alive in the process; lets tests see that a release freed one.
    static int GetLiveCount() { return s_LiveCount.load(std::memory_order_relaxed); }

    // Membership of the active list; nothing when it already matches.
    void SetActive(bool active);
    bool IsActive() const { return m_ListIndex != -1; }
    int32_t GetListIndex() const { return m_ListIndex; }

    // The managed peer, held weakly so that the managed finaliser can run.
    void SetManagedObject(mrt::Object* managed);
    ScriptingObjectPtr GetManagedObject() const { return m_ManagedHandle.Resolve(); }

    // The game's spheres (x, y, z, radius) stay the caller's; the states of
    // the first `count` start at 0, as do their previous states.
    void SetBoundingSpheres(const float* spheres, int32_t count);
    // Ascending band distances; none switches distances off.
    void SetBoundingDistances(const float* distances, int32_t count);
    void SetDistanceReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // An instance id of a Transform whose position, when it resolves, is the reference.
    void SetDistanceReferenceTransform(int32_t transformInstanceID) { m_ReferenceTransform = transformInstanceID; }
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    void SetKeepBeyond(bool keep) { m_KeepBeyond = keep; }

    Vector3f GetDistanceReferencePoint() const;
    int32_t GetSphereCount() const { return m_SphereCount; }
    uint8_t GetState(int32_t index) const { return m_States[(size_t)index]; }
    uint8_t GetPreviousState(int32_t index) const { return m_PreviousStates[(size_t)index]; }

    // Each collects the changes (visible and changed; then every other
    // change) in ascending index, marks them reported and sends them.
    void ReportBecameVisible();
    void ReportOtherChanges();
    // "SendEvents" with the managed peer, the records and their count.
    void SendStateChanges(const CullingStateChange* changes, int32_t count);

private:
    friend struct CullingGroupScheduling;
    static std::atomic<int> s_LiveCount;

    ScriptingGCHandle m_ManagedHandle;
    int32_t m_ListIndex = -1;
    int32_t m_TargetCamera = 0;
    const float* m_Spheres = nullptr;
    int32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_States;
    dynamic_array<uint8_t> m_PreviousStates;
    Vector3f m_ReferencePoint = Vector3f(0.0f, 0.0f, 0.0f);
    int32_t m_ReferenceTransform = 0;
    // Each band's distance in all four lanes, for the four-wide test.
    dynamic_array<Vector4f> m_BandDistances;
    int64_t m_BandCount = 0;
    bool m_KeepBeyond = false;
    ScriptingGCHandle m_SecondHandle;
};

// A new group with the "Culling" memory label.
CullingGroup* CreateCullingGroup();

// The process-wide list of active groups (main thread).
dynamic_array<CullingGroup*>& GetCullingGroupList();

// The per-camera entry of camera culling: computes the states of every group
// this camera culls on the job workers, waits, then reports the changes of
// the groups that target this camera. Groups whose destruction a finaliser
// handed over are destroyed first.
void CullCullingGroups(dynamic_array<CullingGroup*>& list, const RendererCullingParameters& parameters,
                       int32_t cameraInstanceID, const JobFence& dependency = JobFence());
// Schedules the state jobs into the fence (left empty when there is nothing to do).
void ScheduleCullingGroupJobs(JobFence& fence, dynamic_array<CullingGroup*>& list,
                              const RendererCullingParameters& parameters, int32_t cameraInstanceID,
                              const JobFence& dependency);
// Destroys the groups released off the main thread; main thread only.
void DestroyPendingCullingGroups();

// The sphere kernels, four spheres at a time (a remainder goes through a
// zeroed block of four).
void CullingGroupDistanceBands(const float* spheres, int32_t count, const Vector3f& reference,
                               const Vector4f* bandDistances, int64_t bandCount, uint8_t* states);
void CullingGroupVisibility(const float* spheres, int32_t count, const RendererCullingParameters& parameters,
                            uint8_t* states);

namespace CullingGroup_Bindings
{
    // Destroys and frees the group; null frees nothing.
    void Dispose(CullingGroup* group);
    // The finaliser's release of a group nobody disposed: logs, then destroys
    // it at once on the main thread, or hands it to the main thread from any
    // other, so that no culling job ever reads a freed group.
    void FinalizerFailure(CullingGroup* group);
}
