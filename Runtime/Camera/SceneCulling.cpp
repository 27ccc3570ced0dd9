// Scene culling, in this order:
//   lists and results: visible lights, the cull results and their shared data, the snapshot
//   job splits: range counts, renderer culling jobs, OnWillRenderObject, CullScene
//   visible lights: luminance and the main light, scissor rectangles, CullLights
//   shadow casters: cull spheres and slots, caster culling planes and jobs, cube faces and splits

#include "Runtime/Camera/SceneCulling.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light/Light.h"
#include "Runtime/Camera/Light/LightFalloff.h"
#include "Runtime/Camera/Light/LightManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/Graphics/IntermediateRenderer.h"
#include "Runtime/Graphics/LODGroupManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Graphics/RendererTransformUpdateTable.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Logging/LogAssert.h"

// ---------------------------------------------------------------------------
// Lists and results

void VisibleLightList::AppendEntry(const VisibleLightEntry& entry)
{
    // The list holds its own reference on the light's shared data, which Clear gives back. Entries
    // added to the array by other means would upset that balance.
    if (entry.lightData != nullptr)
        entry.lightData->AddRef();
    entries.push_back(entry);
}

void VisibleLightList::Clear()
{
    for (VisibleLightEntry& entry : entries)
        if (entry.lightData != nullptr)
            ReleaseSharedRecord(entry.lightData);
    entries.clear();
    ClearGroups();
}

// Resets the counts and flags but leaves the entries and their references alone; Clear handles
// those first.
void VisibleLightList::ClearGroups()
{
    hasMainLight = false;
    directionalCount = visibleSpotCount = visiblePointCount = offScreenSpotCount = offScreenPointCount = 0;
    anyDirectionalShadows = directionalMixedShadowmask = spotPointMixedShadowmask = false;
}

SceneCullResults::SceneCullResults() : workerCount(JobQueue::GetWorkerThreadCount())
{
    for (auto& v : visible)
        v.set_memory_label(kMemTempJobAlloc);
    for (auto& v : visibleByType)
        v.set_memory_label(kMemTempJobAlloc);
}

SceneCullResults::~SceneCullResults()
{
    // Jobs write into this object's arrays and read its records, so they have to end before
    // anything is torn down.
    WaitForJobs();
    ReleaseSharedRecord(m_SharedRenderData);
    for (ShadowCasterLight* light : shadowLights)
        delete light;
}

// Waits for the renderer, filter, light, shadow and probe fences, and frees the job records last:
// running jobs hold raw pointers into them.
void SceneCullResults::WaitForJobs()
{
    for (JobFence& fence : rendererFences)
        SyncFence(fence);
    for (JobFence& fence : filterFences)
        SyncFence(fence);
    SyncFence(lightFence);
    for (ShadowCasterLight* light : shadowLights)
        SyncFence(light->fence);
    SyncFence(probeCullFence);
    SyncFence(probeFinishFence);
    jobRecords.clear();
}

// Built on first request and returned from then on, so it reflects the culling results as they
// were at that moment. The record owns copies of the lights and probes along with the node queue,
// and the per-node lists index into those copies. The object keeps its reference until it is
// destroyed.
SharedSceneRenderData* SceneCullResults::GetSharedRenderData()
{
    if (m_SharedRenderData != nullptr)
        return m_SharedRenderData;
    m_SharedRenderData = NewSharedRecord<SharedSceneRenderData>(kMemTempJobAlloc);
    SharedSceneRenderData& data = *m_SharedRenderData;
    data.probes.Fill();
    PrepareRenderNodesForCullResults(*this, 3, data.nodeQueue, &data.probes);
    for (JobFence& fence : rendererFences)
        SyncFence(fence);
    SyncFence(lightFence);
    // Goes through AppendEntry so that the copy holds its own references. The group counts and
    // flags are not derived from the entries and have to be copied one by one below; a field added
    // to the list needs a line here too.
    for (const VisibleLightEntry& entry : visibleLights.entries)
        data.visibleLights.AppendEntry(entry);
    data.visibleLights.hasMainLight = visibleLights.hasMainLight;
    data.visibleLights.directionalCount = visibleLights.directionalCount;
    data.visibleLights.visibleSpotCount = visibleLights.visibleSpotCount;
    data.visibleLights.visiblePointCount = visibleLights.visiblePointCount;
    data.visibleLights.offScreenSpotCount = visibleLights.offScreenSpotCount;
    data.visibleLights.offScreenPointCount = visibleLights.offScreenPointCount;
    data.visibleLights.anyDirectionalShadows = visibleLights.anyDirectionalShadows;
    data.visibleLights.directionalMixedShadowmask = visibleLights.directionalMixedShadowmask;
    data.visibleLights.spotPointMixedShadowmask = visibleLights.spotPointMixedShadowmask;
    if (computeShadows)
    {
        JobFence fence;
        ScheduleRendererLightLists(renderingPath, data.nodeQueue.GetNodes(), data.nodeQueue.GetNodeCount(),
                                   data.visibleLights, data.lightLists, fence, workerCount);
        SyncFence(fence);
    }
    SyncFence(probeCullFence);
    SyncFence(probeFinishFence);
    // Copied before the probe lists are built, so the indices in those lists refer to this
    // record's own array.
    data.visibleReflectionProbes = visibleReflectionProbes;
    if (const ReflectionProbes* manager = GetReflectionProbes())
    {
        // The default reflection belongs to the probe manager, whose mutex guards its data while
        // it is copied.
        ScopedMutexLock lock(manager->GetProbeData().mutex);
        data.defaultReflection = manager->GetProbeData().defaults[0];
    }
    JobFence probeFence;
    ScheduleRendererProbeLists(data.nodeQueue.GetNodes(), data.nodeQueue.GetNodeCount(), data.visibleReflectionProbes.data(),
                               int32_t(data.visibleReflectionProbes.size()), data.probeLists, probeFence, workerCount);
    SyncFence(probeFence);
    return m_SharedRenderData;
}

// Takes the view from the culling parameters and just the kind, velocity and projection type from
// the camera, so a view that overrides the camera's matrices is described as it was culled.
CameraCullingSnapshot CameraCullingSnapshot::FromCamera(const Camera& camera, const CameraCullingParameters& p)
{
    CameraCullingSnapshot s;
    s.cameraType = camera.GetCameraKind();
    s.worldToCamera = p.worldToCamera;
    s.cullingMatrix = p.cullingWorldToClip;
    Matrix4x4fToQuaternion(p.cameraToWorld, s.rotation);
    s.position = p.position;
    s.viewDirection = p.viewDirection;
    s.velocity = camera.GetVelocity();
    s.viewWidthAtReference = p.farPlaneWidth;
    s.nearPlane = p.nearClip;
    s.farPlane = p.farClip;
    s.orthographic = camera.GetOrthographic();
    s.fromProbe = false;
    return s;
}

// Builds the same snapshot for a view without a camera. The inverse is the affine one, so
// viewToWorld must not contain a projection. The velocity is not set here, and the axis is
// normalized because the matrix may carry scale.
CameraCullingSnapshot CameraCullingSnapshot::FromProbe(const CullingViewDescription& view)
{
    CameraCullingSnapshot s;
    s.cameraType = 1;
    s.givenMatrix = view.givenMatrix;
    InvertMatrix4x4Affine(view.viewToWorld, s.worldToCamera);
    s.cullingMatrix = view.cullingMatrix;
    s.rotation = Normalize(EulerToQuaternion(view.eulerAngles, kOrderDefault));
    s.position = view.viewToWorld.GetPosition();
    s.viewDirection = NormalizeRobust(view.viewToWorld.GetAxisZ(), 1e-5f);
    s.viewWidthAtReference = view.viewWidthAtReference;
    s.nearPlane = view.nearPlane;
    s.farPlane = view.farPlane;
    s.orthographic = view.orthographic;
    s.fromProbe = true;
    return s;
}

void ResetCullingOutputs(SceneCullResults& results) { results.visibleLights.ClearGroups(); }

// Reserves a slot for each candidate, the worst case in which everything is visible. Culling
// blocks can then write at their own start index without locking or growing the array. Negative
// counts are treated as zero.
void AllocateRendererListOutputs(SceneCullResults& results)
{
    for (int32_t j = 0; j < kRendererListCount; ++j)
        results.visible[j].resize_uninitialized(size_t(std::max(results.lists[j].count, 0)));
}

int32_t CountNonEmptyLists(const RendererCullingList* lists)
{
    int32_t count = 0;
    for (int32_t j = 0; j < kRendererListCount; ++j)
        count += lists[j].count > 0 ? 1 : 0;
    return count;
}

// Copies the viewer and at most kMaxCullingPlanes planes; extra planes are dropped and a negative
// count becomes zero. It also clears the user culling callback, so a caller that wants one has to
// set it after this call.
void SetCullingPlanes(RendererCullingParameters& parameters, const CullingLODParameters& viewer, uint32_t cullingMask,
                      uint64_t sceneMask, const Plane* planes, int32_t planeCount)
{
    parameters.lodParameters = viewer;
    const int32_t count = std::clamp(planeCount, 0, int32_t(kMaxCullingPlanes));
    std::copy(planes, planes + count, parameters.cullingPlanes);
    parameters.cullingPlaneCount = count;
    parameters.cullingMask = cullingMask;
    parameters.sceneMask = sceneMask;
    parameters.userCulling = nullptr;
    parameters.userCullingData = nullptr;
}

void InvokeRendererTypeCallbacks(const dynamic_array<BaseRenderer*>* perTypeLists, const CameraRenderParams* params)
{
    for (uint32_t t = 0; t < uint32_t(kVisibleRendererTypeCount); ++t)
    {
        const dynamic_array<BaseRenderer*>& list = perTypeLists[t];
        // The callbacks take a non-const pointer array, hence the cast. Types with nothing visible
        // are not called.
        if (!list.empty())
            GetWillRenderCallbacks(t).Invoke(const_cast<BaseRenderer**>(list.data()), int(list.size()), params);
    }
}

void InvokeRendererTypeCallbacks(const SceneCullResults& results, const CameraRenderParams* params)
{
    InvokeRendererTypeCallbacks(results.visibleByType, params);
}

// Gathers what CullScene needs. Transforms come first, because the boxes and light positions read
// later depend on them. The lists then point straight into the scene's and the intermediate
// tables' arrays, so renderers must not be added or removed directly until the culling that uses
// them is finished. The viewer in results.parameters must already be set, since the LOD selection
// reads it.
void PrepareSceneCullResults(SceneCullResults& results, int32_t cameraID)
{
    // Renderers and lights whose transforms moved bring their data up to date.
    if (RendererTransformUpdateTable* table = GetRendererTransformUpdateTable())
        table->UpdateAll(RendererUpdateJobData());
    if (LightManager* lights = GetLightManager())
        lights->UpdateChangedTransforms();
    // Resets the lists to empty first, so one whose source does not exist has a count of zero and
    // is skipped later.
    for (RendererCullingList& list : results.lists)
        list = RendererCullingList();
    results.reportToScene = GetRendererScenePtr() != nullptr;
    if (RendererScene* scene = GetRendererScenePtr())
    {
        results.lists[kRendererListStatic] = {scene->GetBounds(), scene->GetNodes(), scene->GetStaticRendererCount()};
        results.lists[kRendererListDynamic] = {scene->GetDynamicBounds(), scene->GetDynamicNodes(),
                                               scene->GetDynamicRendererCount()};
        IntermediateRenderers& intermediate = scene->GetIntermediateRenderers();
        results.lists[kRendererListSceneIntermediate] = {intermediate.GetBoundingBoxes(), intermediate.GetSceneNodes(),
                                                         int32_t(intermediate.GetSize())};
    }
    if (IntermediateRenderers* own = GetPerCameraIntermediateRenderers().Find(cameraID))
        results.lists[kRendererListCameraIntermediate] = {own->GetBoundingBoxes(), own->GetSceneNodes(),
                                                          int32_t(own->GetSize())};
    if (LODGroupManager* lod = GetLODGroupManager())
    {
        CameraLODParameters params;
        params.orthographic = results.parameters.lodParameters.orthographic;
        params.position = results.parameters.lodParameters.cameraPosition;
        params.fieldOfView = results.parameters.lodParameters.fieldOfView;
        params.orthoSize = results.parameters.lodParameters.orthoSize;
        // Without a time manager the LOD selection sees zero elapsed time.
        const TimeManager* time = GetTimeManagerPtr();
        const LODSelectionResults selection = lod->GetCameraLODData(
            cameraID, params, time != nullptr ? time->GetDeltaTime() : 0.0f, time != nullptr ? time->GetCurTime() : 0.0);
        const int32_t index = lod->GetManagerIndex();
        // The index picks one of four table slots; a manager outside that range leaves the tables
        // as they were.
        if (index >= 0 && index < 4)
        {
            results.lodTables[index] = selection.masks;
            results.lodFades[index] = selection.fades;
        }
    }
    // Points into this results object, so the object must stay at its address while the parameters
    // are in use.
    results.parameters.lodVisibility = results.lodTables;
}

// ---------------------------------------------------------------------------
// Job splits

int32_t CalculateRendererRangeCount(int32_t rendererCount, int32_t workerCount)
{
    return rendererCount <= 0 ? 0 : CalculateJobCountWithMinIndicesPerJob(rendererCount, 256, workerCount);
}

int32_t CalculateFilterRangeCount(int32_t visibleCount, int32_t workerCount)
{
    return visibleCount <= 0 ? 0 : CalculateJobCountWithMinIndicesPerJob(visibleCount, 500, workerCount);
}

int32_t CalculateShadowCasterRangeCount(int32_t candidateCount, int32_t workerCount)
{
    // Every range holds at least 4096 candidates.
    if (candidateCount <= 0)
        return 0;
    if (workerCount == 0)
        return 1;
    // Takes the smallest of three limits, but at least one range. With 4 workers and 20000
    // candidates the limits are 10, 4 and 16, so there are 4 ranges; 3000 candidates divide to 0
    // and become 1. The cap of 16 matches the fixed range arrays in the job records.
    return std::max(1, std::min({2 * workerCount + 2, candidateCount / 4096, 16}));
}

namespace
{
    // Runs a for-each job with its combine step on the main queue, or right
    // here when there is no queue or only one block: waking a worker and
    // waiting for it costs more than the block.
    void ScheduleForEach(JobFence& fence, JobForEachFunc* function, void* data, int count, JobFunc* combine,
                         const JobFence& dependsOn = JobFence())
    {
        if (GetJobQueue() == nullptr || count <= 1)
        {
            // The inline path honours the same order as the scheduled one: earlier work on this
            // fence ends, then the dependency, then the blocks run in order, then the combine
            // step.
            SyncFence(fence);
            JobFence before = dependsOn;
            SyncFence(before);
            for (int i = 0; i < count; ++i)
                function(data, unsigned(i));
            if (combine != nullptr)
                combine(data);
            return;
        }
        ScheduleJobForEachDepends(fence, function, data, count, dependsOn, combine);
    }

    // One list's renderer culling: blocks write at their own start; the
    // combine step moves later blocks down behind earlier ones.
    struct RendererListJob : CullJobRecord
    {
        const RendererCullingParameters* parameters = nullptr;
        RendererCullingList list;
        int32_t listIndex = 0;
        bool occlusion = false;
        int32_t* output = nullptr;
        int32_t* outputCount = nullptr;
        // Sixteen is the most blocks one list is split into; rangeVisible has one counter per
        // block, so the blocks share no written data.
        BlockRange ranges[16];
        int32_t rangeCount = 0;
        int32_t rangeVisible[16] = {};
    };

    // Culls one block of a list: the plane test writes the surviving indices at the block's start,
    // and the later filters shrink that run in place. The indices stay relative to the list's own
    // node array. A list 0 marked for occlusion is passed over and reports zero visible.
    void CullRendererListJob(void* userData, unsigned block)
    {
        RendererListJob& job = *static_cast<RendererListJob*>(userData);
        const BlockRange& range = job.ranges[block];
        CullIndexList out{job.output + range.startIndex, 0};
        if (!(job.listIndex == 0 && job.occlusion))
        {
            CullNodesAgainstPlanes(out, *job.parameters, job.list.nodes, job.list.boxes, int32_t(range.startIndex),
                                   int32_t(range.startIndex + range.rangeSize));
            FilterViewNodes(*job.parameters, job.list.nodes, job.list.boxes, out);
            if (job.parameters->userCulling != nullptr)
                job.parameters->userCulling(job.list.nodes, job.list.boxes, out.indices, out.count,
                                            job.parameters->userCullingData);
        }
        job.rangeVisible[block] = out.count;
    }

    // Closes the gaps between blocks. With starts 0 and 256 and 10 and 20 survivors, the second
    // run moves from 256 to 10 and the total is 30. Blocks are handled in ascending order, so the
    // target lies at or before the source and a run not yet moved is not overwritten.
    void CombineRendererListJob(void* userData)
    {
        RendererListJob& job = *static_cast<RendererListJob*>(userData);
        int32_t total = 0;
        for (int32_t b = 0; b < job.rangeCount; ++b)
        {
            const int32_t* from = job.output + job.ranges[b].startIndex;
            // The first block, and later ones behind completely visible blocks, are already in
            // place.
            if (from != job.output + total)
                std::copy(from, from + job.rangeVisible[b], job.output + total);
            total += job.rangeVisible[b];
        }
        *job.outputCount = total;
    }

    // The visible-renderer filtering of one list: ranges keep the positions
    // whose renderer handles "OnWillRenderObject" or whose type has
    // listeners.
    struct FilterListJob : CullJobRecord
    {
        const RendererCullingList* list = nullptr;
        const int32_t* visible = nullptr;
        const int32_t* visibleCount = nullptr;
        const bool* hasListeners = nullptr;
        int32_t workerCount = 0;
        int32_t* rangeCountOut = nullptr;
        BlockRange ranges[16];
        int32_t rangeCount = 0;
        // One array per range, so ranges append without locking. Reading them in range order gives
        // back the order of the visible list.
        dynamic_array<int32_t> kept[16];
    };

    uint32_t NodeRendererType(const RendererSceneNode& node)
    {
        return node.renderer != nullptr ? node.renderer->GetRendererType() : 0u;
    }

    void FilterRangeJob(void* userData, unsigned r)
    {
        FilterListJob& job = *static_cast<FilterListJob*>(userData);
        const BlockRange& range = job.ranges[r];
        for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
        {
            const int32_t index = job.visible[i];
            const RendererSceneNode& node = job.list->nodes[index];
            const uint32_t type = NodeRendererType(node);
            // One kept index can serve both purposes, the message and the type listeners;
            // collectFiltered looks at the node again to tell which apply.
            if ((node.bits & kSceneNodeWillRenderObject) != 0 || (type < kVisibleRendererTypeCount && job.hasListeners[type]))
                job.kept[r].push_back(index);
        }
    }

    // Written on the calling thread before the filter jobs start; the workers just read it. The
    // collection step uses the same values, so both agree on which types have listeners.
    bool s_HasListeners[kVisibleRendererTypeCount];
}

// Starts one for-each job per non-empty list. Counts and range numbers are zeroed first, so
// skipped lists read as nothing visible. The jobs write straight into results.visible and
// results.visibleCounts, which must not be resized or read until the list's fence is done.
void ScheduleRendererCulling(SceneCullResults& results)
{
    AllocateRendererListOutputs(results);
    for (int32_t j = 0; j < kRendererListCount; ++j)
    {
        results.visibleCounts[j] = 0;
        results.rendererRanges[j] = 0;
        const RendererCullingList& list = results.lists[j];
        if (list.count <= 0)
            continue;
        auto job = std::make_unique<RendererListJob>();
        job->parameters = &results.parameters;
        job->list = list;
        job->listIndex = j;
        job->occlusion = false;
        job->output = results.visible[j].data();
        job->outputCount = &results.visibleCounts[j];
        const int32_t jobs = CalculateRendererRangeCount(list.count, results.workerCount);
        job->rangeCount = ConfigureBlockRanges(job->ranges, list.count, jobs);
        results.rendererRanges[j] = job->rangeCount;
        // The raw pointer outlives the move: handing over the unique_ptr changes the owner, not
        // the address. The record lives until WaitForJobs clears jobRecords.
        RendererListJob* raw = job.get();
        results.jobRecords.push_back(std::move(job));
        ScheduleForEach(results.rendererFences[j], &CullRendererListJob, raw, raw->rangeCount, &CombineRendererListJob);
    }
}

// Message handlers may enable, disable or destroy renderers, so the scene is put into iteration
// and queues such changes. They are not applied here; that waits for ApplyPendingChanges.
void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene* scene = GetRendererScenePtr();
    if (scene != nullptr)
        scene->SetIterating(true);
    for (BaseRenderer* renderer : renderers)
    {
        Vezoz::Component* component = dynamic_cast<Vezoz::Component*>(renderer);
        // A renderer that is not a component, or that has no game object, has nobody to send the
        // message to and is skipped.
        if (component != nullptr && component->GetGameObjectPtr() != nullptr)
        {
            MessageData data;
            component->SendMessageAny(kMsgOnWillRenderObject, data);
        }
    }
    if (scene != nullptr)
        scene->SetIterating(false);
}

namespace
{
    // Candidate and visible indices into the probe manager's data.
    struct ReflectionProbeCullJob : CullJobRecord
    {
        SceneCullResults* results = nullptr;
        const ReflectionProbeDataBlock* data = nullptr;
        // Candidates passed the layer test; visible gets the same number of slots, and
        // visibleCount says how many the culling filled.
        dynamic_array<int32_t> candidates{kMemTempJobAlloc};
        dynamic_array<int32_t> visible{kMemTempJobAlloc};
        int32_t visibleCount = 0;
    };

    // Second half of the probe culling: turns the visible indices into the results' probe list. It
    // reads visibleCount, so it may run only after the culling jobs are done.
    void FinishReflectionProbeCulling(void* userData)
    {
        ReflectionProbeCullJob* job = static_cast<ReflectionProbeCullJob*>(userData);
        CollectVisibleReflectionProbes(job->results->visibleReflectionProbes, *job->data, job->visible.data(),
                                       job->visibleCount, nullptr, 0);
    }
}

// Collects the probes whose layers match the camera, culls them against the planes and chains the
// finishing step behind that. With no probes or no candidates nothing is scheduled, and the probe
// list stays as CullScene cleared it.
void ScheduleReflectionProbeCulling(SceneCullResults& results)
{
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr || probes->GetProbes().empty())
        return;
    const ReflectionProbeDataBlock& data = probes->GetProbeData();
    auto job = std::make_unique<ReflectionProbeCullJob>();
    job->results = &results;
    job->data = &data;
    {
        // The records are read under the manager's mutex; the lock ends with this block, before
        // anything is scheduled.
        ScopedMutexLock lock(data.mutex);
        for (size_t i = 0; i < data.records.size(); ++i)
            if ((data.records[i].cullingMask & results.parameters.cullingMask) != 0)
                job->candidates.push_back(int32_t(i));
    }
    if (job->candidates.empty())
        return;
    // Sized before the address is handed to the culling jobs, since growing the array later would
    // move it under them.
    job->visible.resize_uninitialized(job->candidates.size());
    ReflectionProbeCullJob* raw = job.get();
    results.jobRecords.push_back(std::move(job));
    CullReflectionProbes(results.probeCullFence, results.parameters.cullingPlanes, results.parameters.cullingPlaneCount,
                         data, raw->candidates.data(), int32_t(raw->candidates.size()), raw->visible.data(),
                         &raw->visibleCount);
    // Without a queue the culling has already run, so the finishing step can follow directly;
    // otherwise it waits on the culling fence.
    if (GetJobQueue() == nullptr)
        FinishReflectionProbeCulling(raw);
    else
        ScheduleJobDepends(results.probeFinishFence, &FinishReflectionProbeCulling, raw, results.probeCullFence);
}

// Runs the whole culling of one view, after PrepareSceneCullResults has filled the lists. The
// order matters: filtering needs the visible counts, shadow casters need the visible lights and
// their slots, and the scene is told about visibility before the OnWillRenderObject messages go
// out. Renderer and filter work is finished on return, while probe culling may still run behind
// its fences, so probe readers must wait.
void CullScene(SceneCullResults& results)
{
    // 1. Renderer culling over the six lists.
    ScheduleRendererCulling(results);

    // 2. The visible-renderer filtering, after each list's culling.
    for (uint32_t t = 0; t < kVisibleRendererTypeCount; ++t)
        s_HasListeners[t] = GetWillRenderCallbacks(t).GetCount() != 0;
    // Plain pointers to records owned by jobRecords. An entry stays null when its list is empty or
    // nothing in it is visible, and the collection step checks for that.
    FilterListJob* filters[kRendererListCount] = {};
    for (int32_t j = 0; j < kRendererListCount; ++j)
    {
        results.filterRanges[j] = 0;
        if (results.lists[j].count <= 0)
            continue;
        // The visible count is known only after the culling jobs; the split
        // needs it, so this list's culling completes first.
        SyncFence(results.rendererFences[j]);
        const int32_t v = results.visibleCounts[j];
        if (v <= 0)
            continue;
        auto job = std::make_unique<FilterListJob>();
        job->list = &results.lists[j];
        job->visible = results.visible[j].data();
        job->hasListeners = s_HasListeners;
        for (auto& kept : job->kept)
            kept.set_memory_label(kMemDynamicArray);
        job->rangeCount = ConfigureBlockRanges(job->ranges, v, CalculateFilterRangeCount(v, results.workerCount));
        results.filterRanges[j] = job->rangeCount;
        filters[j] = job.get();
        results.jobRecords.push_back(std::move(job));
        ScheduleForEach(results.filterFences[j], &FilterRangeJob, filters[j], filters[j]->rangeCount, nullptr);
    }

    // 7 (early when other systems add lights: they read the visible
    // renderers). Filtering complete: the collected lists.
    bool collected = false;
    // Gathers the per-range results into one message list and one list per renderer type. It runs
    // early when light callbacks exist and is also called before the messages, so the flag makes
    // the second call do nothing; a second pass would do the same work again.
    auto collectFiltered = [&]() {
        if (collected)
            return;
        collected = true;
        results.willRenderObject.clear();
        for (auto& list : results.visibleByType)
            list.clear();
        for (int32_t j = 0; j < kRendererListCount; ++j)
        {
            SyncFence(results.filterFences[j]);
            if (filters[j] == nullptr)
                continue;
            for (int32_t r = 0; r < filters[j]->rangeCount; ++r)
            {
                for (int32_t index : filters[j]->kept[r])
                {
                    // The index refers to this list's own node array, so it has to be paired with
                    // list j.
                    const RendererSceneNode& node = results.lists[j].nodes[index];
                    if ((node.bits & kSceneNodeWillRenderObject) != 0)
                        results.willRenderObject.push_back(node.renderer);
                    const uint32_t type = NodeRendererType(node);
                    if (type < kVisibleRendererTypeCount && s_HasListeners[type])
                        results.visibleByType[type].push_back(node.renderer);
                }
            }
        }
    };

    // 3. Lights and the shadow casters of the shadowed ones.
    results.visibleLights.Clear();
    if (results.cullLights)
    {
        // Checked before CullLights because the callbacks are given these results and may read the
        // visible renderers while adding lights.
        if (GetLightCullingCallbacks().GetCount() != 0)
            collectFiltered();
        CullLights(results);
        if (results.computeShadows && (results.parameters.flags & kCullParamsShadowCasters) != 0)
        {
            // Slots come first: the caster culling walks results.shadowLights, which this call
            // fills from the final order of the visible lights.
            AssignShadowSlots(results, 0, int32_t(results.visibleLights.entries.size()));
            ScheduleShadowCasterCulling(results);
        }
    }

    // 4. Reflection probes.
    results.visibleReflectionProbes.clear();
    if (results.cullOption)
        ScheduleReflectionProbeCulling(results);

    // 5. 6. Renderer culling complete: the scene hears which became visible.
    // The filtering jobs read the renderers' flags, which becoming visible
    // writes, so they end first; nothing of theirs is read before step 7.
    for (JobFence& fence : results.rendererFences)
        SyncFence(fence);
    for (JobFence& fence : results.filterFences)
        SyncFence(fence);
    if (results.reportToScene)
    {
        // Static and dynamic indices go out separately. The dynamic ones count from the first
        // dynamic node, and the scene adds its static count when it receives them.
        RendererCullingOutput output;
        output.visibleStatic = results.visible[kRendererListStatic].data();
        output.staticCount = uint32_t(results.visibleCounts[kRendererListStatic]);
        output.visibleDynamic = results.visible[kRendererListDynamic].data();
        output.dynamicCount = uint32_t(results.visibleCounts[kRendererListDynamic]);
        GetCullingOutputCallbacks().Invoke(output);
    }

    // 7. "OnWillRenderObject".
    collectFiltered();
    SendOnWillRenderObject(results.willRenderObject);
}

// ---------------------------------------------------------------------------
// Visible lights

float ComputeLightLuminance(const LightSharedData& light)
{
    // Weights green most and blue least. The weights add up to 1, so a white light of intensity 2
    // has luminance 2.
    return light.m_Intensity * (0.3f * light.m_Color.r + 0.59f * light.m_Color.g + 0.11f * light.m_Color.b);
}

// Returns the index of the strongest light, or -1 when there is none to choose. Lights with render
// mode 2 are passed over. Shadows multiply the score by 16, so a shadowed light of luminance 1
// beats an unshadowed one of luminance 10. The comparison is strict, so on a tie the earlier light
// stays.
int32_t ChooseMainLight(const LightSharedData* const* lights, int32_t count)
{
    int32_t best = -1;
    float bestScore = -std::numeric_limits<float>::infinity();
    for (int32_t i = 0; i < count; ++i)
    {
        const LightSharedData& light = *lights[i];
        if (light.m_RenderMode == 2)
            continue;
        const float score = ComputeLightLuminance(light) * (light.m_Shadows.m_Type != 0 ? 16.0f : 1.0f);
        // The test for -1 accepts the first eligible light whatever its score, even one that does
        // not compare as greater than minus infinity.
        if (best == -1 || score > bestScore)
        {
            best = i;
            bestScore = score;
        }
    }
    return best;
}

// Drops lights that cannot contribute: area types, bake class 2, no shared layer, or an intensity
// below 0.001. Point and spot lights also need a usable range, and spots a usable angle, which
// keeps near-zero values out of the later divisions by range.
bool IsLightValidForCulling(const LightSharedData& light, uint32_t cullingMask)
{
    if (light.m_Type == kLightRectangle || light.m_Type == kLightDisc || GetLightBakeClass(light) == 2)
        return false;
    if ((light.m_CullingMask.m_Bits & cullingMask) == 0 || light.m_Intensity < 0.001f)
        return false;
    if (light.m_Type == kLightPoint)
        return light.m_Range >= 1e-8f;
    if (light.m_Type == kLightSpot)
        return light.m_Range >= 0.001f && light.m_SpotAngle >= 0.001f;
    return true;
}

// Finds the main light by ChooseMainLight's rules without a camera. The two vectors grow in step,
// so the chosen index is valid in both. Returns null without a light manager or a matching light.
Light* FindMainDirectionalLight(bool onlyValidLights, uint64_t sceneMask)
{
    LightManager* manager = GetLightManager();
    if (manager == nullptr)
        return nullptr;
    std::vector<Light*> lights;
    std::vector<const LightSharedData*> candidates;
    manager->ForEachLight([&](Light& light) {
        if (onlyValidLights)
        {
            light.EnsureTransformCurrent();
            // Tests against all layers, since there is no camera mask here.
            if (!IsLightValidForCulling(light.GetLightData(), 0xFFFFFFFFu))
                return;
        }
        const LightSharedData& data = light.GetLightData();
        const GameObject* go = light.GetGameObjectPtr();
        // A light without a game object has just bit 63, so it matches only scene masks that
        // contain that bit.
        const uint64_t lightScene = go != nullptr ? go->GetSceneCullingMask() : kNoSceneHandle;
        if (data.m_Type != kLightDirectional || (lightScene & sceneMask) == 0)
            return;
        lights.push_back(&light);
        candidates.push_back(&data);
    });
    const int32_t chosen = ChooseMainLight(candidates.data(), int32_t(candidates.size()));
    return chosen >= 0 ? lights[size_t(chosen)] : nullptr;
}

namespace
{

    // Copies what spot, point and directional entries share. It stores the data pointer without
    // taking a reference; AppendEntry does that when the entry joins a list.
    void FillCommonEntry(VisibleLightEntry& e, LightSharedData* light)
    {
        e.lightData = light;
        e.bakingOutput[0] = light->m_BakingOutput.probeOcclusionLightIndex;
        e.bakingOutput[1] = light->m_BakingOutput.occlusionMaskChannel;
        e.bakingOutput[2] = light->m_BakingOutput.lightmapBakeMode.lightmapBakeType;
        e.bakingOutput[3] = light->m_BakingOutput.lightmapBakeMode.mixedLightingMode;
        e.isBaked = light->m_BakingOutput.isBaked ? 1 : 0;
        e.effectiveBakeType = GetLightBakeClass(*light);
        e.cullingMask = light->m_CullingMask.m_Bits;
        e.hasCookie = light->m_HasCookie;
        e.renderMode = light->m_RenderMode;
        e.type = light->m_Type;
        e.luminance = ComputeLightLuminance(*light);
    }

    // The cone apex and the four corners of its base.
    void GetSpotConePoints(const LightSharedData& light, Vector3f points[5])
    {
        const Matrix4x4f& m = light.m_LocalToWorld;
        const float range = light.m_Range;
        // Half the base side is the range times the tangent of the half angle, written as a
        // division by its cotangent. At a 90 degree spot angle the cotangent is 1, so a range of
        // 10 gives corners at 10 to each side. A cotangent of zero falls back to the range itself.
        const float half = light.m_CotanHalfSpotAngle != 0.0f ? range / light.m_CotanHalfSpotAngle : range;
        points[0] = m.GetPosition();
        // The square encloses the cone's round base, so bounds and rectangles made from these
        // points are slightly larger than the cone. The corners run around the square, which the
        // face lists in ComputeLightScissorRect rely on.
        const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int i = 0; i < 4; ++i)
            points[i + 1] = m.MultiplyPoint3(Vector3f(signs[i][0] * half, signs[i][1] * half, range));
    }

    // Sutherland-Hodgman in clip space against w +- x, w +- y, w +- z.
    int ClipPolygon(const Vector4f* in, int count, Vector4f* out, Vector4f* scratch)
    {
        const Vector4f* src = in;
        int n = count;
        // The output of one plane is the input of the next, so two buffers alternate. Clipping a
        // convex polygon against a plane adds at most one corner: a quad can reach 4 + 6 = 10,
        // which fits the callers' 16. The input must not be one of the buffers.
        Vector4f* buffers[2] = {out, scratch};
        int which = 0;
        for (int plane = 0; plane < 6 && n > 0; ++plane)
        {
            Vector4f* dst = buffers[which];
            int m = 0;
            // Signed distance to a clip plane, with zero or more meaning inside. Planes come in
            // pairs per axis: even numbers test w + c and odd ones w - c.
            auto dist = [plane](const Vector4f& v) {
                const float comp = plane < 2 ? v.x : plane < 4 ? v.y : v.z;
                return (plane & 1) ? v.w - comp : v.w + comp;
            };
            for (int i = 0; i < n; ++i)
            {
                const Vector4f& a = src[i];
                const Vector4f& b = src[(i + 1) % n];
                const float da = dist(a), db = dist(b);
                if (da >= 0.0f)
                    dst[m++] = a;
                if ((da >= 0.0f) != (db >= 0.0f))
                {
                    // Reached only when the two ends lie on different sides, so the divisor is not
                    // zero. With distances 1 and -3, t is 0.25, a quarter of the way from a to b.
                    const float t = da / (da - db);
                    dst[m++] = Vector4f(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                        a.w + (b.w - a.w) * t);
                }
            }
            src = dst;
            n = m;
            which ^= 1;
        }
        // After all six planes the last result sits in scratch, because the first plane wrote to
        // out and the buffers alternated. The caller reads out, so the corners are copied there.
        if (src != out)
            for (int i = 0; i < n; ++i)
                out[i] = src[i];
        return n;
    }
}

// Computes the viewport rectangle, in 0 to 1 units, around the parts of the light volume's faces
// that lie inside the clip volume. Faces are clipped before the division by w, because corners
// behind the eye would otherwise project to wrong places. Returns false with an empty rectangle
// when clipping leaves nothing.
bool ComputeLightScissorRect(const LightSharedData& light, const Matrix4x4f& worldToClip, Rectf& out)
{
    Vector3f points[8];
    int faces[6][4];
    int faceSizes[6];
    int faceCount = 0;
    if (light.m_Type == kLightSpot)
    {
        GetSpotConePoints(light, points);
        const int base[4] = {1, 2, 3, 4};
        std::copy(base, base + 4, faces[0]);
        faceSizes[0] = 4;
        for (int i = 0; i < 4; ++i)
        {
            // A side triangle joins the apex, point 0, to two neighbouring base corners; the
            // modulo closes the ring, so the last side uses corners 4 and 1.
            faces[1 + i][0] = 0;
            faces[1 + i][1] = 1 + i;
            faces[1 + i][2] = 1 + (i + 1) % 4;
            faceSizes[1 + i] = 3;
        }
        faceCount = 5;
    }
    else
    {
        // For point lights the volume is the box around the range, which is larger than the sphere
        // and has flat faces to clip.
        const AABB box(light.m_LocalToWorld.GetPosition(), Vector3f(light.m_Range, light.m_Range, light.m_Range));
        GetAABBCorners(box, points);
        // The table depends on the corner numbering of GetAABBCorners. The four corners of a row
        // share one bit of their number, such as 0, 2, 6 and 4 with the lowest bit clear, and are
        // listed around the face so that neighbours form edges.
        const int boxFaces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
        for (int f = 0; f < 6; ++f)
        {
            std::copy(boxFaces[f], boxFaces[f] + 4, faces[f]);
            faceSizes[f] = 4;
        }
        faceCount = 6;
    }
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int f = 0; f < faceCount; ++f)
    {
        Vector4f polygon[4];
        for (int i = 0; i < faceSizes[f]; ++i)
        {
            const Vector3f& p = points[faces[f][i]];
            polygon[i] = worldToClip.MultiplyVector4(Vector4f(p.x, p.y, p.z, 1.0f));
        }
        Vector4f clipped[16];
        Vector4f scratch[16];
        const int n = ClipPolygon(polygon, faceSizes[f], clipped, scratch);
        for (int i = 0; i < n; ++i)
        {
            // After clipping, w is at least as large as the other components, so zero is left only
            // for a point at the eye itself, which has no direction to project.
            if (clipped[i].w <= 0.0f)
                continue;
            const float x = clipped[i].x / clipped[i].w;
            const float y = clipped[i].y / clipped[i].w;
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    // The limits are still at their starting values, so no corner survived.
    if (minX == std::numeric_limits<float>::infinity() || maxX == -std::numeric_limits<float>::infinity())
    {
        out = Rectf(0, 0, 0, 0);
        return false;
    }
    // Maps -1..1 to 0..1 as position and size. A span from -0.5 to 0.5 gives a position of 0.25
    // and a size of 0.5.
    out = Rectf((minX + 1.0f) * 0.5f, (minY + 1.0f) * 0.5f, (maxX - minX) * 0.5f, (maxY - minY) * 0.5f);
    return true;
}

namespace
{
    // Inputs and results of the light visibility jobs, in arrays indexed by light. They are sized
    // before the jobs start, and a block writes just the elements of its own lights.
    struct LightCullJob : CullJobRecord
    {
        const Plane* planes = nullptr;
        int32_t planeCount = 0;
        const Matrix4x4f* worldToClip = nullptr;
        // In stereo each eye gets its own rectangle.
        bool stereo = false;
        const Matrix4x4f* stereoWorldToClip = nullptr;
        bool fullScreen = false;
        dynamic_array<LightSharedData*> lights{kMemTempJobAlloc};
        dynamic_array<Sphere> spheres{kMemTempJobAlloc};
        // Per light: 0 dropped, 1 visible, 2 fading.
        dynamic_array<uint8_t> state{kMemTempJobAlloc};
        dynamic_array<float> fades{kMemTempJobAlloc};
        // Two per light, one per eye.
        dynamic_array<Rectf> rects{kMemTempJobAlloc};
        dynamic_array<int32_t> eyeMasks{kMemTempJobAlloc};
        BlockRange ranges[16];
        int32_t rangeCount = 0;
    };

    // Sorts lights into visible, fading or dropped by how far the sphere's centre lies behind the
    // nearest plane. Less than one radius is visible, less than two is fading, and beyond that the
    // light is dropped. Rectangles are worked out for visible lights alone.
    void CullLightsJob(void* userData, unsigned block)
    {
        LightCullJob& job = *static_cast<LightCullJob*>(userData);
        const BlockRange& range = job.ranges[block];
        for (int64_t j = range.startIndex; j < range.startIndex + range.rangeSize; ++j)
        {
            const Sphere& s = job.spheres[j];
            const float d = DistanceBehindNearestPlane(s.center, job.planes, job.planeCount);
            job.state[j] = 0;
            job.eyeMasks[j] = 0;
            if (d < s.radius)
            {
                job.state[j] = 1;
                const int eyes = job.stereo ? 2 : 1;
                for (int eye = 0; eye < eyes; ++eye)
                {
                    // Two slots per light: light 3 uses 6 for the first eye and 7 for the second.
                    Rectf& rect = job.rects[size_t(j) * 2 + size_t(eye)];
                    const Matrix4x4f& worldToClip = job.stereo ? job.stereoWorldToClip[eye] : *job.worldToClip;
                    if (job.fullScreen)
                    {
                        rect = Rectf(0, 0, 1, 1);
                        job.eyeMasks[j] |= 1 << eye;
                    }
                    else if (ComputeLightScissorRect(*job.lights[j], worldToClip, rect))
                        job.eyeMasks[j] |= 1 << eye;
                }
            }
            else if (d < 2.0f * s.radius)
            {
                job.state[j] = 2;
                // Falls linearly from 1 at one radius to 0 at two. With radius 10 and a distance
                // of 15 the fade is 0.5.
                job.fades[j] = 1.0f - (d - s.radius) / s.radius;
            }
        }
    }

}

// Created on first use, so other systems can register whatever the order of static initialization.
LightCullingCallbackList& GetLightCullingCallbacks()
{
    static LightCullingCallbackList s_List;
    return s_List;
}

// Fills an entry for a spot or point light: its shared fields, bounds, plane crossings and whether
// its shadows can be seen. It reads results.snapshot and results.shadowCullData, so both have to
// be set before the lights are culled. The caller decides whether the light counts as on screen.
void FillSpotPointEntry(const SceneCullResults& results, VisibleLightEntry& e, LightSharedData* light, const Sphere& sphere,
                        bool onScreen, float fade, const Rectf* rect, int32_t eyeMask)
{
    FillCommonEntry(e, light);
    e.sphereCenter = sphere.center;
    e.sphereRadius = sphere.radius;
    e.position = light->m_LocalToWorld.GetPosition();
    e.range = light->GetLightRange();
    e.onScreen = onScreen;
    e.offScreen = onScreen ? 0 : 1;
    e.fade = fade;
    e.eyeMask = onScreen ? eyeMask : 0;
    // The second rectangle is the second eye's, valid when its bit is set.
    if (onScreen && rect != nullptr)
    {
        e.scissorRects[0] = rect[0];
        if ((eyeMask & 2) != 0)
            e.scissorRects[1] = rect[1];
    }
    const CameraCullingSnapshot& cam = results.snapshot;
    // Depth of the sphere's centre along the view direction, negative behind the camera. The near,
    // far and shadow range tests below compare against it.
    const float z = Dot(cam.viewDirection, sphere.center - cam.position);
    const float r = sphere.radius;
    float nearest;
    if (light->m_Type == kLightPoint)
    {
        e.bounds = AABB(sphere.center, Vector3f(r, r, r));
        // Leans towards reporting a crossing. At depth 12 and radius 10 the sphere begins at 2,
        // yet the widened radius gives -0.7 and the light counts as crossing the near plane.
        e.crossesNearPlane = cam.nearPlane * 1.001f >= z - 1.27f * r;
        e.crossesFarPlane = cam.farPlane * 0.999f <= z + 1.27f * r;
        nearest = z - r;
    }
    else
    {
        Vector3f points[5];
        GetSpotConePoints(*light, points);
        MinMaxAABB box;
        // Spot lights use the depth range of the cone's five points, because the sphere around the
        // apex also reaches behind the light, where it does not shine.
        float zmin = std::numeric_limits<float>::infinity(), zmax = -zmin;
        for (const Vector3f& p : points)
        {
            box.Encapsulate(p);
            const float pz = Dot(cam.viewDirection, p - cam.position);
            zmin = std::min(zmin, pz);
            zmax = std::max(zmax, pz);
        }
        e.bounds = AABB(box.GetCenter(), box.GetExtent());
        e.crossesNearPlane = cam.nearPlane * 1.001f >= zmin;
        e.crossesFarPlane = cam.farPlane * 0.999f <= zmax;
        // Both values are lower limits for the light's depth, so the larger one is the tighter.
        nearest = std::max(z - r, zmin);
        // The cone begins beyond the far plane, so the entry loses its screen area. This comes
        // before the shadow decision, which copies onScreen.
        if (nearest > cam.farPlane)
        {
            e.onScreen = false;
            e.scissorRects[0] = e.scissorRects[1] = Rectf(0, 0, 0, 0);
            e.eyeMask = 0;
        }
    }
    const ShadowCullData& shadow = results.shadowCullData;
    e.castsVisibleShadows = false;
    // Shadows matter when the light begins before the shadowed range ends and that range reaches
    // past the near plane.
    if (nearest < shadow.rangeEnd && shadow.rangeEnd > cam.nearPlane)
    {
        e.castsVisibleShadows = e.onScreen;
        if (e.castsVisibleShadows && shadow.spherical)
        {
            ShadowDistanceRecord record;
            record.spherical = true;
            record.center = shadow.sphereCenter;
            record.radius = shadow.sphereRadius;
            record.radiusSquared = shadow.sphereRadiusSquared;
            // With a spherical shadow range the light's sphere must also touch the shadow sphere.
            // The second test on the tighter box rejects spots whose sphere reaches the range
            // while the cone does not.
            e.castsVisibleShadows = Magnitude(sphere.center - shadow.sphereCenter) <= sphere.radius + shadow.sphereRadius &&
                                    IsBoxWithinShadowDistance(record, e.bounds);
        }
    }
}

// Builds the visible light list: directional with the main light first, visible spot, visible
// point, off-screen spot, off-screen point. ScheduleRendererLightLists turns the group counts into
// start positions, so the order and the counts must agree. It appends without clearing, so
// CullScene empties the list beforehand.
void CullLights(SceneCullResults& results)
{
    VisibleLightList& list = results.visibleLights;
    LightManager* manager = GetLightManager();
    LightCullingCallbackList& callbacks = GetLightCullingCallbacks();
    const bool listeners = callbacks.GetCount() != 0;
    // With neither lights nor listeners the list stays as it was, and no job is made.
    if ((manager == nullptr || manager->CountLights() == 0) && !listeners)
        return;
    const uint32_t cullingMask = results.parameters.cullingMask;
    const uint64_t sceneMask = results.parameters.sceneMask;

    // A. Gather.
    dynamic_array<LightSharedData*> directional(kMemTempJobAlloc);
    auto job = std::make_unique<LightCullJob>();
    if (manager != nullptr)
        manager->ForEachLight([&](Light& light) {
            const LightSharedData& data = light.GetLightData();
            if (!IsLightValidForCulling(data, cullingMask))
                return;
            const GameObject* go = light.GetGameObjectPtr();
            const uint64_t lightScene = go != nullptr ? go->GetSceneCullingMask() : kNoSceneHandle;
            if ((lightScene & sceneMask) == 0)
                return;
            if (data.m_Type == kLightDirectional)
            {
                // Directional lights skip the visibility jobs, having no position to cull by, and
                // are borrowed without a reference until AppendEntry takes one.
                directional.push_back(const_cast<LightSharedData*>(&data));
                return;
            }
            if (data.m_Type != kLightSpot && data.m_Type != kLightPoint)
            {
                ErrorStringWithInstanceID("Unsupported light type", data.m_OwnerID);
                return;
            }
            // The transform is brought up to date before the position is read for the sphere.
            light.EnsureTransformCurrent();
            const LightSharedData& current = light.GetLightData();
            // For a spot the sphere around the apex has to reach the rim of the base, which lies
            // at range / cos(half angle). A 90 degree spot with range 10 needs about 14.1.
            float radius = current.m_Range;
            if (current.m_Type == kLightSpot)
                radius *= current.m_InvCosHalfSpotAngle;
            job->spheres.push_back(Sphere(current.m_LocalToWorld.GetPosition(), radius));
            // Takes a reference that is released at the end of this function; the returns above
            // come before it, so a rejected light leaves nothing to release.
            job->lights.push_back(light.AcquireLightData());
        });

    // B. Directional entries, the main light first.
    const int32_t main = ChooseMainLight(directional.data(), int32_t(directional.size()));
    auto appendDirectional = [&](LightSharedData* light) {
        VisibleLightEntry e;
        FillCommonEntry(e, light);
        e.castsVisibleShadows = true;
        e.onScreen = true;
        // Infinite extents let the light pass box tests against renderers wherever they are.
        e.bounds = AABB(Vector3f(0, 0, 0), Vector3f(std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::infinity(),
                                                     std::numeric_limits<float>::infinity()));
        e.scissorRects[0] = e.scissorRects[1] = Rectf(0, 0, 1, 1);
        e.eyeMask = results.stereo ? 3 : 1;
        e.offScreen = 0;
        e.fade = 1.0f;
        list.AppendEntry(e);
        if (light->m_Shadows.m_Type != 0)
            list.anyDirectionalShadows = true;
        // Records that a mixed directional light uses mixed lighting mode 2; spot and point lights
        // get the same check after assembly.
        if (e.effectiveBakeType == 1 && light->m_BakingOutput.lightmapBakeMode.mixedLightingMode == 2)
            list.directionalMixedShadowmask = true;
    };
    if (main >= 0)
    {
        appendDirectional(directional[main]);
        // Set only when a main light exists. Readers take it as a promise that entry 0 is that
        // light.
        list.hasMainLight = true;
    }
    for (int32_t i = 0; i < int32_t(directional.size()); ++i)
        if (i != main)
            appendDirectional(directional[i]);
    list.directionalCount = int32_t(directional.size());

    // C. Lights other systems add, spot lights first.
    const int32_t order[2] = {kLightSpot, kLightPoint};
    // Added lights are collected apart because they have to be merged into the middle of the list,
    // behind the camera's own lights of the same type.
    VisibleLightList added[2];
    int32_t addedCounts[2] = {};
    if (listeners)
        for (int t = 0; t < 2; ++t)
        {
            callbacks.Invoke(results.parameters, results, added[t], addedCounts[t], order[t]);
            // Limits the reported count to the entries really appended, so the merge cannot read
            // past the end.
            addedCounts[t] = std::clamp(addedCounts[t], 0, int32_t(added[t].entries.size()));
        }

    // D. Per-light visibility jobs.
    const int32_t n = int32_t(job->lights.size());
    if (n > 0)
    {
        job->planes = results.parameters.cullingPlanes;
        job->planeCount = 6;
        job->worldToClip = &results.parameters.cullingWorldToClip;
        job->stereo = results.stereo;
        job->stereoWorldToClip = results.parameters.stereoWorldToClip;
        job->fullScreen = results.fullScreenLights;
        // The result arrays get their full size and starting values here; the jobs write by index
        // and do not grow them.
        job->state.resize_initialized(size_t(n), 0);
        job->fades.resize_initialized(size_t(n), 1.0f);
        job->rects.resize_initialized(size_t(n) * 2, Rectf(0, 0, 0, 0));
        job->eyeMasks.resize_initialized(size_t(n), 0);
        job->rangeCount = ConfigureBlockRanges(
            job->ranges, n, CalculateJobCountWithMinIndicesPerJob(n, 16, results.workerCount));
        // Waited for right away, because the assembly needs the results. That is why this record
        // can stay a local object and need not join jobRecords.
        ScheduleForEach(results.lightFence, &CullLightsJob, job.get(), job->rangeCount, nullptr);
        SyncFence(results.lightFence);
    }

    // F. Assembly: visible spot and the added spot, visible point and the
    // added point, then fading spot and point.
    int32_t counts[4] = {};
    // Slots 0 and 1 count visible spots and points, slots 2 and 3 the off-screen ones, matching
    // the type order above. Added lights count as visible.
    for (int t = 0; t < 2; ++t)
    {
        for (int32_t j = 0; j < n; ++j)
        {
            if (job->lights[j]->m_Type != order[t] || job->state[j] != 1)
                continue;
            // Changing the state to 2 hands the light to the second pass. That works because the
            // first pass goes through both types before the second one starts.
            if (job->eyeMasks[j] == 0)
            {
                // Visible but no screen area: kept off screen.
                job->state[j] = 2;
                job->fades[j] = 1.0f;
                continue;
            }
            VisibleLightEntry e;
            FillSpotPointEntry(results, e, job->lights[j], job->spheres[j], true, 1.0f, &job->rects[size_t(j) * 2],
                               job->eyeMasks[j]);
            list.AppendEntry(e);
            counts[t] += 1;
        }
        for (int32_t i = 0; i < addedCounts[t]; ++i)
            list.AppendEntry(added[t].entries[size_t(i)]);
        counts[t] += addedCounts[t];
    }
    // Off-screen lights follow in the same type order. They get no rectangle and no eye bits, but
    // keep their fade.
    for (int t = 0; t < 2; ++t)
    {
        for (int32_t j = 0; j < n; ++j)
        {
            if (job->lights[j]->m_Type != order[t] || job->state[j] != 2)
                continue;
            VisibleLightEntry e;
            FillSpotPointEntry(results, e, job->lights[j], job->spheres[j], false, job->fades[j], nullptr, 0);
            list.AppendEntry(e);
            counts[2 + t] += 1;
        }
    }
    list.visibleSpotCount = counts[0];
    list.visiblePointCount = counts[1];
    list.offScreenSpotCount = counts[2];
    list.offScreenPointCount = counts[3];
    // Runs over the finished list, so lights added by callbacks are included.
    for (const VisibleLightEntry& e : list.entries)
        if (e.type != kLightDirectional && e.effectiveBakeType == 1 && e.bakingOutput[3] == 2)
            list.spotPointMixedShadowmask = true;
    // Gives back the references taken while gathering. The entries hold their own by now, so their
    // data stays alive.
    for (LightSharedData* light : job->lights)
        ReleaseSharedRecord(light);
    job->lights.clear();
}

// ---------------------------------------------------------------------------
// Shadow casters

float GetShadowCullSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    // Fraction of the shadow distance by which the sphere's centre is pushed forward. It shrinks
    // as the view widens: 60 degrees gives about 0.267 and 180 degrees gives 0.
    return 0.4f * std::clamp(1.0f - fieldOfView / 180.0f, 0.0f, 1.0f);
}

// Collects the view data for shadow culling from the culling parameters, which have to be complete
// by then. CullLights reads the range and sphere to decide which lights cast visible shadows, so
// this must run before it. The record is reset first, and without stable fit it keeps its default
// sphere.
void SetupShadowCullData(SceneCullResults& results, bool stableFit, float shadowDistance)
{
    const CameraCullingParameters& p = results.parameters;
    ShadowCullData& s = results.shadowCullData;
    s = ShadowCullData();
    s.cameraPosition = p.position;
    s.viewDirection = p.viewDirection;
    s.worldToCamera = p.worldToCamera;
    s.cullingMatrix = p.cullingWorldToClip;
    std::copy(p.shadowCullPlanes, p.shadowCullPlanes + 6, s.cameraPlanes);
    s.nearPlane = p.nearClip;
    s.farPlane = p.farClip;
    s.fieldOfView = p.lodParameters.fieldOfView;
    s.orthographic = p.lodParameters.orthographic;
    s.rangeStart = p.nearClip;
    s.rangeEnd = shadowDistance;
    std::copy(p.rawLayerCullDistances, p.rawLayerCullDistances + kCullingLayerCount, s.layerShadowDistances);
    s.sphericalLayerDistances = p.layerCullSpherical;
    // The camera's own projection (to its far plane), which the cascade fits
    // slice by fractions of near to far; only the clip-to-world matrix ends
    // at the shadowed range.
    Matrix4x4f range;
    if (p.lodParameters.orthographic)
    {
        const float x = p.lodParameters.orthoSize * p.aspect, y = p.lodParameters.orthoSize;
        s.projection.SetOrtho(-x, x, -y, y, p.nearClip, p.farClip);
        range.SetOrtho(-x, x, -y, y, p.nearClip, s.rangeEnd);
    }
    else
    {
        s.projection.SetPerspective(p.lodParameters.fieldOfView, p.aspect, p.nearClip, p.farClip);
        range.SetPerspective(p.lodParameters.fieldOfView, p.aspect, p.nearClip, s.rangeEnd);
    }
    // Inverting projection times view gives the matrix that takes clip corners back to world
    // space. It ends at the shadow distance, so the silhouette edges built from it belong to the
    // shadowed range.
    InvertMatrix4x4Full(range * s.worldToCamera, s.shadowClipToWorld);
    if (stableFit)
    {
        // Centre offset and radius add up to the shadow distance, so the sphere touches its end
        // straight ahead. At 60 degrees and distance 150 the centre lies 40 in front of the camera
        // and the radius is 110.
        const float c = GetShadowCullSphereOffset(s.orthographic, s.fieldOfView);
        s.sphereCenter = s.cameraPosition + s.viewDirection * (c * s.rangeEnd);
        s.sphereRadius = (1.0f - c) * s.rangeEnd;
        s.spherical = true;
    }
    s.sphereRadiusSquared = s.sphereRadius * s.sphereRadius;
}

// Packs the sphere centre with 1 in w for a spherical range and 0 otherwise. The fade range is the
// sphere's radius in the first case, since distances are then measured from its centre, and the
// shadow distance in the second.
void GetShadowFadeCenterAndType(const ShadowCullData& data, Vector4f& outCenterAndType, float& outDistance,
                                float& outFadeRange)
{
    outCenterAndType = Vector4f(data.sphereCenter.x, data.sphereCenter.y, data.sphereCenter.z, data.spherical ? 1.0f : 0.0f);
    outDistance = data.rangeEnd;
    outFadeRange = data.spherical ? data.sphereRadius : data.rangeEnd;
}

// The last two values are the scale and offset of a linear fade. Without a range they are 0 and 1,
// so a finite distance gives 1, the end of the fade, and the early return avoids dividing by zero.
Vector4f ComputeLightShadowData(float farPlane, float strength, float distance, float fadeRange)
{
    if (fadeRange <= 0.0f || distance <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // The fade takes up a fifth of the shadow distance, ending at the fade range. With both at 100
    // the band is 20, the scale 0.05 and the offset -4, so distance 80 gives 0 and 100 gives 1.
    const float band = 0.2f * distance;
    return Vector4f(1.0f - strength, farPlane / distance, 1.0f / band, -(fadeRange - band) / band);
}

// Gives a shadow slot to the lights from first up to, but not including, last that are on screen
// and cast visible shadows; the others get -1. Slots continue from the current size of
// shadowLights, so a range should be passed once.
void AssignShadowSlots(SceneCullResults& results, int32_t first, int32_t last)
{
    for (int32_t i = first; i < last; ++i)
    {
        VisibleLightEntry& e = results.visibleLights.entries[i];
        if (e.castsVisibleShadows && e.onScreen && e.lightData != nullptr && e.lightData->m_Shadows.m_Type != 0)
        {
            e.shadowIndex = int32_t(results.shadowLights.size());
            ShadowCasterLight* record = new ShadowCasterLight();
            // Light and record refer to each other by index, so the visible entries must not be
            // reordered after this. The record is owned by the results and deleted with them.
            record->lightIndex = i;
            results.shadowLights.push_back(record);
        }
        else
            e.shadowIndex = -1;
    }
}

namespace
{
    // Centres of the clip cube's faces, in the order of the camera planes: index i here and in
    // cameraPlanes means the same side. Adding two or three of them gives edge midpoints and
    // corners.
    const Vector3f kClipUnit[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, -1, 0),
                                   Vector3f(0, 1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};

    // Divides by w to undo the perspective; a w of zero returns the undivided vector and avoids
    // the division.
    Vector3f ClipToWorldPoint(const Matrix4x4f& clipToWorld, const Vector3f& clip)
    {
        const Vector4f w = clipToWorld.MultiplyVector4(Vector4f(clip.x, clip.y, clip.z, 1.0f));
        return w.w != 0.0f ? Vector3f(w.x / w.w, w.y / w.w, w.z / w.w) : Vector3f(w.x, w.y, w.z);
    }

    // Builds the plane through the frustum edge shared by faces a and b that runs along the light.
    // Returns false when the edge and the light are so nearly parallel that they define no plane.
    bool BuildEdgePlane(bool orthographic, const Matrix4x4f& clipToWorld, const Vector3f& cameraPosition, bool directional,
                        const Vector3f& light, int a, int b, int third, float nearFactor, float farFactor, Plane& out)
    {
        // Two faces fix two coordinates of the edge and the third runs along it. Faces 0 and 2
        // with third 5 give the corners (-1, -1, -1) and (-1, -1, 1).
        const Vector3f edgeA = kClipUnit[a] + kClipUnit[b] - kClipUnit[third];
        const Vector3f edgeB = kClipUnit[a] + kClipUnit[b] + kClipUnit[third];
        Vector3f A = ClipToWorldPoint(clipToWorld, edgeA);
        Vector3f B = ClipToWorldPoint(clipToWorld, edgeB);
        if (!orthographic)
        {
            // Moves a corner along its ray from the camera, near corners by one factor and far
            // corners by the other. Factors of 1 leave the frustum as it is.
            A = cameraPosition + (A - cameraPosition) * (edgeA.z < 0.0f ? nearFactor : farFactor);
            B = cameraPosition + (B - cameraPosition) * (edgeB.z < 0.0f ? nearFactor : farFactor);
        }
        Vector3f normal;
        if (directional)
        {
            Vector3f edge = B - A;
            const float length = Magnitude(edge);
            if (length > 0.00001f)
                edge = edge / length;
            // The normal is perpendicular to both the edge and the light, so sliding the edge
            // along the light stays in the plane. A near-zero length means the two are parallel.
            normal = Cross(edge, light);
            const float n = Magnitude(normal);
            if (n < 0.001f)
                return false;
            normal = normal / n;
        }
        else
        {
            normal = Cross(A - light, B - light);
            const float n = Magnitude(normal);
            if (n < 0.00001f)
                return false;
            normal = normal / n;
        }
        float distance = -Dot(normal, A);
        // The interior is taken where the edge was: halfway along the axis of
        // the slice the factors cut. A clip-space point of the whole frustum
        // can lie in front of a slice that starts further out (perspective
        // depth crowds towards the near plane) and would flip the plane.
        Vector3f nearCenter = ClipToWorldPoint(clipToWorld, Vector3f(0, 0, -1));
        Vector3f farCenter = ClipToWorldPoint(clipToWorld, Vector3f(0, 0, 1));
        if (!orthographic)
        {
            nearCenter = cameraPosition + (nearCenter - cameraPosition) * nearFactor;
            farCenter = cameraPosition + (farCenter - cameraPosition) * farFactor;
        }
        const Vector3f inside = (nearCenter + farCenter) * 0.5f;
        // The cross product's sign depends on the order of the faces, so the plane is turned until
        // the interior point lies on its positive side.
        if (Dot(normal, inside) + distance < 0.0f)
        {
            normal = -normal;
            distance = -distance;
        }
        out = Plane(normal, distance);
        return true;
    }
}

// Builds planes that bound the casters whose shadows can reach the view: camera planes a caster
// cannot shadow across, plus planes through silhouette edges. The count is returned and stops at
// ten, so out must have room for ten. Bit i of excluded suppresses camera plane i and the edges
// for which i is the first face.
int32_t BuildShadowCasterCullingPlanes(bool orthographic, const Plane cameraPlanes[6], const Matrix4x4f& clipToWorld,
                                       const Vector3f& cameraPosition, bool directional, const Vector3f& light,
                                       Plane* out, uint32_t excluded, float nearFactor, float farFactor)
{
    bool facesAway[6] = {};
    bool usable[6] = {};
    int32_t count = 0;
    for (int i = 0; i < 6 && count < 10; ++i)
    {
        Plane plane = cameraPlanes[i];
        bool keep;
        if (directional)
        {
            // Plane normals point into the frustum. For light shining straight down, the bottom
            // plane gives -1 and is kept, because a caster below it throws its shadow further
            // down. The top plane gives 1 and is dropped, because a caster above it can shadow the
            // view.
            const float s = Dot(plane.normal, light);
            facesAway[i] = s < 0.0f;
            usable[i] = std::fabs(s) > 0.01f;
            keep = s < 0.0f;
        }
        else
        {
            const float s = plane.GetDistanceToPoint(light);
            // With the light on the inner side of a plane, a caster beyond that plane throws its
            // shadow away from the view, so the plane can cut it.
            keep = s > -0.01f;
            facesAway[i] = keep;
            usable[i] = s >= 0.01f;
            // The light may lie up to 0.01 behind a plane that is kept. The plane is then moved
            // out until it passes through the light.
            if (keep && s < 0.0f)
                plane.distance -= s;
        }
        if (keep && (excluded & (1u << i)) == 0)
            out[count++] = plane;
    }
    // The side planes in the order in which they meet around the frustum, alternating between x
    // and y. Neighbours in the ring share an edge, which 0 and 1 do not.
    const int ring[4] = {0, 2, 1, 3};
    for (int k = 0; k < 4 && count < 10; ++k)
    {
        const int a = ring[k], b = ring[(k + 1) % 4];
        if (facesAway[a] != facesAway[b] && usable[a] && usable[b] && (excluded & (1u << a)) == 0)
        {
            Plane p;
            if (BuildEdgePlane(orthographic, clipToWorld, cameraPosition, directional, light, a, b, 5, nearFactor,
                               farFactor, p))
                out[count++] = p;
        }
    }
    // Near and far planes each meet all four sides. The next ring entry lies on the other side
    // axis, so it gives the direction in which that edge runs.
    for (int nf = 4; nf < 6 && count < 10; ++nf)
    {
        for (int k = 0; k < 4 && count < 10; ++k)
        {
            const int a = ring[k];
            if (facesAway[nf] != facesAway[a] && usable[nf] && usable[a] && (excluded & (1u << nf)) == 0)
            {
                Plane p;
                if (BuildEdgePlane(orthographic, clipToWorld, cameraPosition, directional, light, nf, a,
                                   ring[(k + 1) % 4], nearFactor, farFactor, p))
                    out[count++] = p;
            }
        }
    }
    return count;
}

namespace
{
    // One light's culling of one list. It holds its own copy of the layer distances because the
    // filter points at them, and the record stays at its address until jobRecords is cleared.
    struct ShadowListJob : CullJobRecord
    {
        const RendererCullingParameters* parameters = nullptr;
        ShadowCasterFilter filter;
        float layerDistances[kCullingLayerCount] = {};
        RendererCullingList list;
        dynamic_array<int32_t>* output = nullptr;
        BlockRange ranges[16];
        int32_t rangeCount = 0;
        int32_t rangeKept[16] = {};
        MinMaxAABB rangeBounds[16];
        MinMaxAABB bounds;
    };

    // Culls one range against the light's planes, filters the survivors and measures them
    // together. The run is written at the range's own start, so ranges do not overlap.
    void ShadowRangeJob(void* userData, unsigned r)
    {
        ShadowListJob& job = *static_cast<ShadowListJob*>(userData);
        const BlockRange& range = job.ranges[r];
        CullIndexList out{job.output->data() + range.startIndex, 0};
        CullNodesAgainstPlanes(out, *job.parameters, job.list.nodes, job.list.boxes, int32_t(range.startIndex),
                               int32_t(range.startIndex + range.rangeSize));
        FilterShadowCasters(out, job.list.nodes, job.list.boxes, job.filter);
        job.rangeKept[r] = out.count;
        job.rangeBounds[r] = ComputeBoundsUnion(job.list.boxes, out);
    }

    void ShadowCombineJob(void* userData)
    {
        ShadowListJob& job = *static_cast<ShadowListJob*>(userData);
        int32_t total = 0;
        for (int32_t r = 0; r < job.rangeCount; ++r)
        {
            int32_t* base = job.output->data();
            std::copy(base + job.ranges[r].startIndex, base + job.ranges[r].startIndex + job.rangeKept[r], base + total);
            total += job.rangeKept[r];
            // Ranges that kept nothing are left out, so their bounds do not affect the light's.
            if (job.rangeKept[r] > 0)
            {
                job.bounds.Encapsulate(job.rangeBounds[r].m_Min);
                job.bounds.Encapsulate(job.rangeBounds[r].m_Max);
            }
        }
        // Shrinks the array from candidates to casters, so its size is the caster count and no
        // separate counter is needed.
        job.output->resize_uninitialized(size_t(total));
    }
}

// Culls the shadow casters of each light with a slot, over the same renderer lists as the camera.
// Casters outside the camera's view can still throw shadows into it, so this starts from the full
// lists and not from the visible renderers. The work for one light is complete before the next
// begins. Needs AssignShadowSlots and SetupShadowCullData to have run.
void ScheduleShadowCasterCulling(SceneCullResults& results)
{
    if (results.shadowLights.empty() || (results.parameters.flags & kCullParamsShadowCasters) == 0 ||
        CountNonEmptyLists(results.lists) == 0)
        return;
    const ShadowCullData& s = results.shadowCullData;
    for (ShadowCasterLight* record : results.shadowLights)
    {
        const VisibleLightEntry& entry = results.visibleLights.entries[record->lightIndex];
        const LightSharedData& light = *entry.lightData;
        const bool directional = light.m_Type == kLightDirectional;
        // One variable holds a direction for directional lights and a position for the others; the
        // flag passed along with it tells the plane builder which.
        const Vector3f lightVector = directional ? Normalize(light.m_LocalToWorld.GetAxisZ()) : light.m_LocalToWorld.GetPosition();
        // A copy per light, since the planes in it are replaced with the light's own. The jobs
        // point at this copy, so it has to live as long as the record.
        record->parameters = results.parameters;
        // The camera's layer distances are switched off here; the filter applies the shadow
        // distances per layer instead.
        record->parameters.layerCullType = kLayerCullNone;
        // The clip-to-world matrix of the shadowed range already ends at the
        // range end: scaling its far corners by range end / far plane again
        // would pull the silhouette edges in and drop casters beyond them.
        record->parameters.cullingPlaneCount =
            BuildShadowCasterCullingPlanes(s.orthographic, s.cameraPlanes, s.shadowClipToWorld, s.cameraPosition,
                                           directional, lightVector, record->parameters.cullingPlanes, 0, 1.0f, 1.0f);
        dynamic_array<JobFence> fences(kMemTempJobAlloc);
        dynamic_array<ShadowListJob*> jobs(kMemTempJobAlloc);
        for (int32_t j = 0; j < kRendererListCount; ++j)
        {
            const RendererCullingList& list = results.lists[j];
            record->casters[j].set_memory_label(kMemTempJobAlloc);
            record->casters[j].clear();
            if (list.count <= 0)
                continue;
            auto job = std::make_unique<ShadowListJob>();
            job->parameters = &record->parameters;
            for (int32_t l = 0; l < kCullingLayerCount; ++l)
            {
                const float camera = s.layerShadowDistances[l];
                const float own = light.m_LayerShadowCullDistances != nullptr ? light.m_LayerShadowCullDistances[l] : 0.0f;
                // Zero counts as not set. Camera 50 and light 0 give 50, camera 0 and light 30
                // give 30, and 50 with 30 gives the smaller, 30.
                job->layerDistances[l] = camera == 0.0f ? own : own == 0.0f ? camera : std::min(camera, own);
            }
            job->filter.layerShadowDistances = job->layerDistances;
            job->filter.layerMask = results.parameters.cullingMask;
            job->filter.excludeLightmapped = ShouldExcludeLightmappedCasters(light, false);
            job->filter.sphericalDistances = s.sphericalLayerDistances;
            job->filter.cameraPosition = s.cameraPosition;
            job->filter.cameraPlaneNormal = results.parameters.cameraPlaneNormal;
            job->filter.cameraPlaneDistance = results.parameters.shadowPlaneValue;
            job->list = list;
            // Sized for the full list before its address goes to the job. The ranges write into it
            // directly, and the combine step cuts it down.
            record->casters[j].resize_uninitialized(size_t(list.count));
            job->output = &record->casters[j];
            job->rangeCount = ConfigureBlockRanges(job->ranges, list.count,
                                                   CalculateShadowCasterRangeCount(list.count, results.workerCount));
            ShadowListJob* raw = job.get();
            jobs.push_back(raw);
            results.jobRecords.push_back(std::move(job));
            JobFence fence;
            ScheduleForEach(fence, &ShadowRangeJob, raw, raw->rangeCount, &ShadowCombineJob);
            // The fence stays empty when the work ran here, so there is nothing to wait for.
            if (!fence.IsEmpty())
                fences.push_back(fence);
        }
        // The light's caster bounds join the lists' once they are done.
        for (JobFence& fence : fences)
            SyncFence(fence);
        // Reads the sizes and bounds written by the combine steps, hence after the waits. Lists
        // without casters are skipped, so they do not distort the light's bounds.
        for (ShadowListJob* job : jobs)
            if (job->output->size() > 0)
            {
                record->casterBounds.Encapsulate(job->bounds.m_Min);
                record->casterBounds.Encapsulate(job->bounds.m_Max);
            }
    }
}

// Writes one byte per caster, in the order of casters, with bit f set when its box meets cube face
// f. A box touching faces 0 and 4 gets 17, and one outside all six gets 0. The boxes are indexed
// by caster, while outBits is indexed by position.
void CullCastersForCubeFaces(uint8_t* outBits, const AABB* boxes, const int32_t* casters, int32_t casterCount,
                             const Matrix4x4f faceViews[6], const Matrix4x4f faceProjections[6])
{
    Plane planes[6][6];
    for (int f = 0; f < 6; ++f)
        ExtractProjectionPlanes(faceProjections[f] * faceViews[f], planes[f]);
    for (int32_t i = 0; i < casterCount; ++i)
    {
        uint8_t bits = 0;
        for (int f = 0; f < 6; ++f)
            if (IntersectAABBPlanes(boxes[casters[i]], planes[f], 6))
                bits |= uint8_t(1u << f);
        outBits[i] = bits;
    }
}

// Spreads the casters over one list per split, according to their bits. A caster with bits 5 goes
// into lists 0 and 2, and one with 0 into none. Lists keep the order of casters and are cleared
// first. The masks are bytes, so there can be at most eight splits.
void BuildPerSplitCasterLists(dynamic_array<int32_t>* outLists, const uint8_t* bits, const int32_t* casters,
                              int32_t casterCount, int32_t splitCount)
{
    for (int32_t split = 0; split < splitCount; ++split)
    {
        outLists[split].set_memory_label(kMemTempJobAlloc);
        outLists[split].clear();
        for (int32_t i = 0; i < casterCount; ++i)
            if (bits[i] & (1u << split))
                outLists[split].push_back(casters[i]);
    }
}
