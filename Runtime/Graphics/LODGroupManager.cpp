/*
 * Picks the levels of detail each group shows for a camera, and how far a fade between two levels
 * has gone. UpdateGroupParameters turns screen heights into distance limits and fade parameters,
 * and UpdateChangedGroups refreshes them from transform changes. GetCameraLODData then scales each
 * group's distance by the camera's view and lets SelectLOD advance that camera's stored mask and
 * fade. The changes should be taken in before the selection, or it works on old points and sizes.
 * A group's index addresses the selection array and every camera's masks and fades alike, with
 * entry 0 as a placeholder.
 */
#include "Runtime/Graphics/LODGroupManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    LODGroupManager* s_Manager = nullptr;
    int32_t s_ManagerCount = 0;

    // A fade parameter is one 32-bit word holding either a blend width as a float or a marker,
    // hence the bit copies.
    uint32_t FloatBits(float f)
    {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    }
    float BitsFloat(uint32_t u)
    {
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // The bits of -0.0f, which compares equal to 0.0f as a float, so it has to be tested as an
    // integer. Stored widths are never negative, so they cannot collide with markers, which have
    // the sign bit set.
    constexpr uint32_t kNegativeZero = 0x80000000u;

    // Masking out bit 1 folds both markers into one: 0x80000003 becomes 0x80000001.
    bool IsCrossFadeMarker(uint32_t v) { return (v & ~2u) == kLODCrossFadeMarker; }

    // The timed step; false when it declines.
    bool TimedCrossFade(uint32_t bit, uint32_t marker, float step, uint8_t& mask, float& fade)
    {
        // Without a positive step no fade could progress, so the caller switches to the single
        // level at once. In the cases below, fade is the weight of the finer of the two levels
        // shown.
        if (step <= 0.0f)
            return false;
        const uint32_t previous = mask;
        // Moving to a coarser level: with bit 0x04 and previous mask 0x02, the mask becomes 0x06
        // at fade 1, falls by step on each update, and ends as 0x04 with fade 0.
        if (marker & 2u)
        {
            if (previous == (bit >> 1))
            {
                mask = uint8_t(bit | (bit >> 1));
                fade = 1.0f;
                return true;
            }
            if (previous == (bit | (bit >> 1)))
            {
                fade -= step;
                if (fade <= 0.0f)
                {
                    mask = uint8_t(bit);
                    fade = 0.0f;
                }
                return true;
            }
        }
        // The eighth level has no coarser neighbour in a byte-wide mask.
        if (bit == 0x80u)
            return false;
        // Moving to a finer level runs the other way, from fade 0 up to 1. A camera that turns
        // back in mid-fade meets the two-bit mask below and carries on from the current value.
        if (previous == (bit << 1))
        {
            mask = uint8_t(bit | (bit << 1));
            fade = 0.0f;
            return true;
        }
        if (previous == (bit | (bit << 1)))
        {
            fade += step;
            if (fade >= 1.0f)
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
            return true;
        }
        // Any other previous mask, such as 0 at first sight or a jump over a level, gets no fade.
        return false;
    }
}

LODGroupManager::LODGroupManager()
    : m_ManagerIndex(s_ManagerCount++),
      m_SelectionData(kMemRenderer),
      m_LODBias(1.0f),
      m_MaximumLODLevel(0),
      m_CrossFadeAnimationDuration(0.5f),
      m_CameraData(kMemRenderer),
      m_PositionRotationSystem(-1),
      m_ScaleSystem(-1)
{
    // Entry 0 never belongs to a group, so a lodGroupIndex of 0 can mean none; loops over groups
    // start at 1.
    m_SelectionData.push_back(LODGroupSelectionData());
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        m_PositionRotationSystem =
            dispatch->RegisterSystem("kSystemLODGroupPositionRotation", kTransformChangePosition | kTransformChangeRotation);
        m_ScaleSystem = dispatch->RegisterSystem("kSystemLODGroupScale", kTransformChangeScale);
    }
}

LODGroupManager::~LODGroupManager()
{
    for (CameraLODData* data : m_CameraData)
        delete data;
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (m_PositionRotationSystem != -1)
            dispatch->UnregisterSystem(m_PositionRotationSystem);
        if (m_ScaleSystem != -1)
            dispatch->UnregisterSystem(m_ScaleSystem);
    }
    --s_ManagerCount;
}

// Scans the entries one by one and returns null when no group uses the transform. The pointer
// leads into the selection array, so it must not be kept across AddGroup, which may move the
// entries.
LODGroupSelectionData* LODGroupManager::FindGroupOf(const TransformAccess& access)
{
    for (size_t i = 1; i < m_SelectionData.size(); ++i)
    {
        LODGroup* group = m_SelectionData[i].group;
        if (group != nullptr && group->transform != nullptr && group->transform->GetTransformAccessNoSync() == access)
            return &m_SelectionData[i];
    }
    return nullptr;
}

void LODGroupManager::UpdatePositionBlock(void* userData, unsigned block)
{
    PositionUpdate& update = *static_cast<PositionUpdate*>(userData);
    const BlockRange& range = update.ranges[block];
    for (int64_t i = range.startIndex; i < range.startIndex + range.rangeSize; ++i)
    {
        const TransformAccess& access = update.changed[i];
        // A move changes only the reference point; the distance limits depend on size alone and
        // stay as they are.
        if (LODGroupSelectionData* data = update.manager->FindGroupOf(access))
            data->worldReferencePoint = access.hierarchy->TransformPoint(int32_t(access.index), data->group->localReferencePoint);
    }
}

void LODGroupManager::UpdateChangedGroups()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || m_SelectionData.size() <= 1)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    if (m_PositionRotationSystem != -1)
    {
        dispatch->GetAndClearChangedTransforms(m_PositionRotationSystem, changed);
        // Each changed transform writes only its own group's entry, so the
        // blocks run side by side.
        PositionUpdate update{this, changed.data(), {}, 0};
        if (!changed.empty())
            update.rangeCount = ConfigureBlockRanges(update.ranges, int(changed.size()),
                                                 CalculateJobCountWithMinIndicesPerJob(int(changed.size()), 32));
        if (GetJobQueue() == nullptr || update.rangeCount <= 1)
        {
            for (int32_t b = 0; b < update.rangeCount; ++b)
                UpdatePositionBlock(&update, unsigned(b));
        }
        else
        {
            JobFence fence;
            ScheduleJobForEach(fence, &UpdatePositionBlock, &update, update.rangeCount);
            // The jobs use update and changed, which live on this stack frame, and the scale pass
            // below writes the same entries, so the wait has to come here.
            SyncFence(fence);
        }
    }
    changed.clear();
    if (m_ScaleSystem != -1)
    {
        dispatch->GetAndClearChangedTransforms(m_ScaleSystem, changed);
        for (const TransformAccess& access : changed)
            if (LODGroupSelectionData* data = FindGroupOf(access))
            {
                LODGroup& group = *data->group;
                const Vector3f point = access.hierarchy->TransformPoint(int32_t(access.index), group.localReferencePoint);
                const Vector3f scale = access.hierarchy->GetWorldScaleLossy(int32_t(access.index));
                // The largest absolute axis scale counts: size 2 under scale (1,-3,2) gives a
                // world size of 6.
                const float largest = std::max(std::fabs(scale.x), std::max(std::fabs(scale.y), std::fabs(scale.z)));
                UpdateGroupParameters(group.lodGroupIndex, group, point, group.size * largest);
            }
    }
}

int32_t LODGroupManager::GetManagerCount() { return s_ManagerCount; }

uint32_t LODGroupManager::AddGroup(LODGroup* group)
{
    // The entry has no levels until UpdateGroupParameters runs, so until then SelectLOD gives mask
    // 0 unless a mask is forced.
    LODGroupSelectionData data;
    data.group = group;
    m_SelectionData.push_back(data);
    const uint32_t index = uint32_t(m_SelectionData.size() - 1);
    if (group != nullptr)
        group->lodGroupIndex = index;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (group != nullptr && group->transform != nullptr && dispatch != nullptr)
    {
        TransformAccess access = group->transform->GetTransformAccess();
        if (access.hierarchy != nullptr)
            for (int32_t system : {m_PositionRotationSystem, m_ScaleSystem})
                if (system != -1)
                    dispatch->SetSystemInterested(*access.hierarchy, access.index, system, true);
    }
    // Cameras already known grow by one entry to keep their arrays in step with the selection
    // array; later ones are created at full length.
    for (CameraLODData* camera : m_CameraData)
    {
        camera->masks.push_back(0);
        camera->fades.push_back(0.0f);
    }
    return index;
}

void LODGroupManager::UpdateGroupParameters(uint32_t index, LODGroup& group, const Vector3f& worldPoint, float worldSize)
{
    LODGroupSelectionData& data = m_SelectionData[index];
    // Eight is the length of the distance and fade arrays and the number of bits in a mask.
    const int32_t n = int32_t(std::min<size_t>(group.lods.size(), 8));
    data.worldReferencePoint = worldPoint;
    data.worldSize = worldSize;
    data.group = &group;
    data.lodCount = n;
    float maxDistance = 0.0f;

    bool billboard = false;
    if (n > 0 && group.lods[n - 1].renderers.size() == 1 && group.lods[n - 1].renderers[0] != nullptr)
    {
        const BaseRenderer* last = group.lods[n - 1].renderers[0];
        billboard = last->GetRendererType() == kRendererBillboard ||
                    (group.lastLODIsBillboard && last->GetRendererType() == kRendererMesh);
    }
    int32_t smooth = 0;
    // Counts the leading levels that fade over their whole range. With four levels that is 3, or 2
    // when the last is a billboard, which leaves the level before the billboard to cross-fade into
    // it.
    if (group.fadeMode == kLODFadeSpeedTree)
        smooth = std::max(0, billboard ? n - 2 : n - 1);

    for (int32_t i = 0; i < n; ++i)
    {
        const float height = group.lods[i].screenRelativeHeight;
        // The distance at which the group shrinks to the level's height: size 2 and height 0.5
        // give 4, height 0.1 gives 20.
        data.distances[i] = worldSize / height;
        maxDistance = std::max(maxDistance, data.distances[i]);
        data.fadeParameters[i] = 0;
        // Written as a negation so that a NaN size is skipped too; the fade parameter stays 0, a
        // hard switch.
        if (!(std::fabs(worldSize) > 0.000001f))
            continue;
        bool stopped = false;
        if (i < smooth || group.fadeMode == kLODFadeNone)
        {
            if (group.fadeMode == kLODFadeSpeedTree && i < smooth)
                data.fadeParameters[i] = kNegativeZero;
        }
        else if (group.animateCrossFading)
        {
            // Only levels after the first cross-fading one may fade in from their predecessor,
            // since that first one has either no predecessor or one that fades over its range.
            data.fadeParameters[i] = i > smooth ? kLODCrossFadeMarkerFromPrevious : kLODCrossFadeMarker;
            stopped = i >= 7;
        }
        else if (i > 6)
            stopped = true;
        else
        {
            const float w = group.lods[i].fadeTransitionWidth;
            if (w > 0.00001f)
            {
                const float previousHeight = i == 0 ? 1.0f : group.lods[i - 1].screenRelativeHeight;
                // The blend zone is the far end of the level's own range. With size 2, first
                // height 0.5 and width 0.5, it starts at height 0.75, distance 2.67, and ends at
                // 4, so 1.33 is stored.
                data.fadeParameters[i] =
                    FloatBits(std::max(0.0f, data.distances[i] - worldSize / (height + w * (previousHeight - height))));
            }
        }
        // Only index 7 gets here, as no mask bit is left for what follows it. It is also the last
        // possible level, and its distance is already stored.
        if (stopped)
        {
            if (!group.lods[i].renderers.empty())
                WarningStringWithInstanceID(FormatString("Cross-fading from LOD%d to Culled is disabled.", int(i)).c_str(), group.instanceID);
            break;
        }
    }
    data.maxDistance = maxDistance;
}

void SelectLOD(const LODGroupSelectionData& data, int32_t start, uint32_t firstBit, float c, float step, uint8_t& mask,
               float& fade)
{
    // A forced mask overrides distance, culling and any fade under way.
    if (data.forceMask != 0)
    {
        mask = data.forceMask;
        fade = 0.0f;
        return;
    }
    const int32_t n = data.lodCount;
    if (start >= n || c >= data.maxDistance)
    {
        // A timed fade-out uses the bit after the last level as the culled state, which needs at
        // most seven levels. With three levels the mask goes 0x04, then 0x0C while fade falls from
        // 1, then 0x08, a bit none of the levels owns.
        if (n > 0 && n <= 7 && IsCrossFadeMarker(data.fadeParameters[n - 1]))
        {
            const uint32_t culled = 1u << n;
            const uint32_t last = culled >> 1;
            if (step <= 0.0f)
            {
                mask = uint8_t(culled);
                fade = 0.0f;
            }
            else if (mask == last)
            {
                mask = uint8_t(last | culled);
                fade = 1.0f;
            }
            else if (mask == (last | culled))
            {
                fade -= step;
                if (!(fade > 0.0f))
                {
                    mask = uint8_t(culled);
                    fade = 0.0f;
                }
            }
            else
            {
                mask = uint8_t(culled);
                fade = 0.0f;
            }
        }
        else
        {
            mask = 0;
            fade = 0.0f;
        }
        return;
    }
    // firstBit must match start. Levels before start are not looked at, so even a near camera gets
    // level start at best.
    uint32_t bit = firstBit;
    for (int32_t i = start; i < n; ++i, bit <<= 1)
    {
        // The first limit beyond c wins, which relies on limits that grow with the level. A
        // distance equal to a limit belongs to the next level.
        if (!(c < data.distances[i]))
            continue;
        const uint32_t v = data.fadeParameters[i];
        const float asFloat = BitsFloat(v);
        if (v == kNegativeZero)
        {
            mask = uint8_t(bit);
            // Level 0 starts at the world size, where the group's height ratio is 1. Between
            // limits 4 and 20, c = 8 gives 0.25. Nearer than the world size the result is
            // negative, which CalculateLODFade turns into 0.
            const float d0 = i == 0 ? data.worldSize : data.distances[i - 1];
            fade = (c - d0) / (data.distances[i] - d0);
        }
        else if (IsCrossFadeMarker(v))
        {
            if (!TimedCrossFade(bit, v, step, mask, fade))
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
        }
        else if ((v & 0x80000000u) == 0 && asFloat > 0.0f)
        {
            // With limit 4 and width 1.33, c = 3.6 shows both levels with fade 0.3. After the last
            // level the second bit stands for nothing drawn, so the group fades out.
            if (data.distances[i] - c < asFloat)
            {
                mask = uint8_t(bit | (bit << 1));
                fade = (data.distances[i] - c) / asFloat;
            }
            else
            {
                mask = uint8_t(bit);
                fade = 0.0f;
            }
        }
        else
        {
            mask = uint8_t(bit);
            fade = 0.0f;
        }
        return;
    }
    // Reached when no limit from start on lies beyond c, for instance when c is NaN.
    mask = 0;
    fade = 0.0f;
}

CameraLODData& LODGroupManager::FindOrCreateCameraData(int32_t cameraID)
{
    for (CameraLODData* data : m_CameraData)
        if (data->cameraID == cameraID)
            return *data;
    CameraLODData* data = new CameraLODData();
    data->cameraID = cameraID;
    // A time this far back makes the first elapsed time huge, so a new camera is evaluated at
    // once.
    data->lastUpdateTime = -1.0e30;
    data->masks.resize_initialized(m_SelectionData.size(), 0);
    data->fades.resize_initialized(m_SelectionData.size(), 0.0f);
    m_CameraData.push_back(data);
    return *data;
}

LODSelectionResults LODGroupManager::GetCameraLODData(int32_t cameraID, const CameraLODParameters& params, float deltaTime,
                                                      double now)
{
    CameraLODData& camera = FindOrCreateCameraData(cameraID);
    const double elapsed = now - camera.lastUpdateTime;
    // Calls within a millisecond reuse the stored results, even with other parameters, so several
    // calls in one frame do not advance a fade twice. A clock that ran backwards forces an update.
    if (elapsed < 0.0 || elapsed > 0.001)
    {
        camera.lastUpdateTime = now;
        const float a = params.orthographic ? params.orthoSize
                                            : std::tan(params.fieldOfView / 360.0f * 2.0f * 3.14159265358979f * 0.5f);
        // With a 60 degree view and bias 1 the factor is about 1.155, so a group 10 away compares
        // as 11.55. A bias of 2 halves that and keeps finer levels twice as far out.
        const float b = 2.0f * a / m_LODBias;
        const int32_t start = m_MaximumLODLevel;
        // The cap keeps the bit inside a byte; for a maximum level above 7 the bit goes unused, as
        // start is then past every group's last level.
        const uint32_t firstBit = 1u << std::min(m_MaximumLODLevel, 7);
        const float step = deltaTime / m_CrossFadeAnimationDuration;
        for (size_t g = 1; g < m_SelectionData.size(); ++g)
        {
            const LODGroupSelectionData& data = m_SelectionData[g];
            const float c = params.orthographic ? b : b * Magnitude(data.worldReferencePoint - params.position);
            SelectLOD(data, start, firstBit, c, step, camera.masks[g], camera.fades[g]);
        }
    }
    // The pointers lead into the camera's own arrays: its next update overwrites them, and expiry,
    // removal or AddGroup can leave them dangling.
    LODSelectionResults results;
    results.masks = camera.masks.data();
    results.fades = camera.fades.data();
    results.count = uint32_t(camera.masks.size());
    return results;
}

void LODGroupManager::ExpireCameraData(double now)
{
    for (size_t i = 0; i < m_CameraData.size();)
    {
        if (now - m_CameraData[i]->lastUpdateTime > m_CrossFadeAnimationDuration)
        {
            delete m_CameraData[i];
            // The last entry fills the gap and i stays put, so the moved entry is checked as well.
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
        }
        else
            ++i;
    }
}

void LODGroupManager::RemoveCamera(int32_t cameraID)
{
    for (size_t i = 0; i < m_CameraData.size(); ++i)
        if (m_CameraData[i]->cameraID == cameraID)
        {
            delete m_CameraData[i];
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
            return;
        }
}

float CalculateLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade)
{
    const int bits = __builtin_popcount(groupMask);
    // With one level shown the fade is returned negated, so its sign tells it apart from a
    // cross-fade: 0.25 gives -0.25.
    if (bits == 1)
        return groupFade >= 0.0f ? -groupFade : 0.0f;
    // A renderer listed in both shown levels must not fade, so mask 0x06 in group mask 0x06 gives
    // 0. An empty group mask ends here too.
    if ((groupMask & ~rendererMask) == 0 || bits >= 3)
        return 0.0f;
    // Keeps the value off 0, 0.5 and 1, since 0 already means no fade. At 0.5 the finer level's
    // renderer gets 0.499 and the coarser one 0.501, so the two still add up to 1.
    const float x = groupFade <= 0.5f ? std::clamp(groupFade, 0.001f, 0.499f) : std::clamp(groupFade, 0.501f, 0.999f);
    return ((rendererMask >> 1) & groupMask) != 0 ? 1.0f - x : x;
}

void GetRendererLODInfo(const LODGroup& group, const BaseRenderer& renderer, uint32_t& groupIndex, uint8_t& mask)
{
    groupIndex = group.lodGroupIndex;
    mask = 0;
    for (size_t i = 0; i < group.lods.size() && i < 8; ++i)
        for (const BaseRenderer* r : group.lods[i].renderers)
            if (r == &renderer)
                mask |= uint8_t(1u << i);
}

void UnregisterRendererFromGroup(LODGroup& group, BaseRenderer& renderer)
{
    dynamic_array<BaseRenderer*>& list = group.registeredRenderers;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i] == &renderer)
        {
            // Removal swaps in the last entry, so the order of the list is not kept. The LOD lists
            // themselves are left alone.
            list[i] = list.back();
            list.pop_back();
            return;
        }
}

LODGroupManager* GetLODGroupManager() { return s_Manager; }

void CreateLODGroupManager()
{
    if (s_Manager == nullptr)
        s_Manager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
    delete s_Manager;
    // Getting the manager now yields null, and a later create call can build a new one.
    s_Manager = nullptr;
}
