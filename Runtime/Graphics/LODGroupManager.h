#pragma once

// The store of every level-of-detail group's selection data, the per-camera
// selection results (a visibility mask byte and a fade per group) and the
// selection itself. No component class feeds it in this engine; a group is
// whatever implements LODGroup.

#include <cstdint>

#include "Runtime/Jobs/BlockRangeJob.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/DynamicArray.h"

class BaseRenderer;
class Transform;

enum LODFadeMode : int32_t
{
    kLODFadeNone = 0,
    kLODFadeCrossFade = 1,
    kLODFadeSpeedTree = 2,
};

// What the manager reads of a group.
class LODGroup
{
public:
    struct LOD
    {
        float screenRelativeHeight = 0.0f;
        float fadeTransitionWidth = 0.0f;
        dynamic_array<BaseRenderer*> renderers{kMemDynamicArray};
    };
    virtual ~LODGroup() {}
    int32_t instanceID = 0;
    // The group's own transform, followed by the manager's change systems.
    Transform* transform = nullptr;
    Vector3f localReferencePoint = Vector3f(0, 0, 0);
    float size = 1.0f;
    int32_t fadeMode = kLODFadeNone;
    bool animateCrossFading = false;
    bool lastLODIsBillboard = false;
    dynamic_array<LOD> lods{kMemDynamicArray};
    // Index in the manager (0: none).
    uint32_t lodGroupIndex = 0;
    dynamic_array<BaseRenderer*> registeredRenderers{kMemDynamicArray};
};

struct LODGroupSelectionData
{
    Vector3f worldReferencePoint = Vector3f(0, 0, 0);
    float worldSize = 0.0f;
    float maxDistance = 0.0f;
    int32_t lodCount = 0;
    float distances[8] = {};
    uint32_t fadeParameters[8] = {};
    LODGroup* group = nullptr;
    uint8_t forceMask = 0;
};

struct CameraLODData
{
    int32_t cameraID = 0;
    double lastUpdateTime = 0.0;
    dynamic_array<uint8_t> masks{kMemDynamicArray};
    dynamic_array<float> fades{kMemDynamicArray};
};

struct CameraLODParameters
{
    bool orthographic = false;
    Vector3f position = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
};

struct LODSelectionResults
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    uint32_t count = 0;
};

// Timed cross-fade markers among the fade parameters.
inline constexpr uint32_t kLODCrossFadeMarker = 0x80000001u;
inline constexpr uint32_t kLODCrossFadeMarkerFromPrevious = 0x80000003u;

class LODGroupManager
{
public:
    LODGroupManager();
    ~LODGroupManager();

    // Appends a group's entry and returns its index; its transform gets the
    // interest of both change systems.
    uint32_t AddGroup(LODGroup* group);
    // Camera culling's first step: groups whose transforms moved or scaled
    // get their world point (and for scale, size and distances) afresh.
    void UpdateChangedGroups();
    void UpdateGroupParameters(uint32_t index, LODGroup& group, const Vector3f& worldPoint, float worldSize);
    LODGroupSelectionData& GetSelectionData(uint32_t index) { return m_SelectionData[index]; }
    uint32_t GetGroupCount() const { return uint32_t(m_SelectionData.size()); }
    bool HasLODGroups() const { return m_SelectionData.size() > 1; }

    // `now` is the time since start-up in seconds.
    LODSelectionResults GetCameraLODData(int32_t cameraID, const CameraLODParameters& params, float deltaTime, double now);
    void ExpireCameraData(double now);
    void RemoveCamera(int32_t cameraID);
    size_t GetCameraDataCount() const { return m_CameraData.size(); }

    void SetLODBias(float bias) { m_LODBias = bias; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeAnimationDuration() const { return m_CrossFadeAnimationDuration; }
    int32_t GetManagerIndex() const { return m_ManagerIndex; }
    static int32_t GetManagerCount();

private:
    CameraLODData& FindOrCreateCameraData(int32_t cameraID);
    LODGroupSelectionData* FindGroupOf(const struct TransformAccess& access);
    // The position update's job: a block of the changed transforms.
    struct PositionUpdate
    {
        LODGroupManager* manager;
        const struct TransformAccess* changed;
        BlockRange ranges[16];
        int32_t rangeCount;
    };
    static void UpdatePositionBlock(void* userData, unsigned block);

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupSelectionData> m_SelectionData;
    float m_LODBias;
    int32_t m_MaximumLODLevel;
    float m_CrossFadeAnimationDuration;
    dynamic_array<CameraLODData*> m_CameraData;
    int32_t m_PositionRotationSystem;
    int32_t m_ScaleSystem;
};

// One group's selection for a relative distance and a fade step; writes the
// mask and fade (which hold the previous selection on entry).
void SelectLOD(const LODGroupSelectionData& data, int32_t start, uint32_t firstBit, float relativeDistance, float step,
               uint8_t& mask, float& fade);
float CalculateLODFade(uint8_t rendererMask, uint8_t groupMask, float groupFade);
// The group index and the renderer's membership mask (bit k: listed in LOD k).
void GetRendererLODInfo(const LODGroup& group, const BaseRenderer& renderer, uint32_t& groupIndex, uint8_t& mask);
void UnregisterRendererFromGroup(LODGroup& group, BaseRenderer& renderer);

LODGroupManager* GetLODGroupManager();
void CreateLODGroupManager();
void DestroyLODGroupManager();
