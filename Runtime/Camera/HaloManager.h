#pragma once

// Halos: soft discs facing the viewer around points in the world. Their
// owners (lights that draw a halo) add, update and remove entries by handle;
// the render loop draws the whole list once per camera as 21-vertex strips,
// 64 halos to a batch. Each halo follows its transform, also across the
// replacement of its owner's Transform component.

#include <cstdint>
#include <vector>

#include "Runtime/Camera/BuiltinFeatureDrawing.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Transform;
struct GlobalShaderState;

struct HaloRecord
{
    Transform* transform = nullptr;
    Vector3f worldPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f viewPosition = Vector3f(0.0f, 0.0f, 0.0f);
    ColorRGBA32 color;
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
    uint32_t systemIndex = 0;
};

typedef ColoredTexturedVertex HaloVertex;

inline constexpr int32_t kHalosPerBatch = 64;
inline constexpr int32_t kHaloVertexCount = 21;

struct HaloBatch
{
    HaloRecord halos[kHalosPerBatch];
    Vector3f cameraPosition;
    int32_t count = 0;
    // The world-space construction, for a camera that renders in stereo.
    bool worldSpace = false;
};

// The 21 vertices of every halo of the batch, in order.
void FillHaloVertices(const HaloBatch& batch, bool linearColorSpace, HaloVertex* out);

class HaloManager
{
public:
    int32_t AddHalo(uint32_t systemIndex);
    void SetHalo(int32_t handle, Transform* transform, ColorRGBA32 color, uint32_t layerMask, float size);
    void RemoveHalo(int32_t handle);
    bool HasHalosToDraw(bool suppressed) const { return !m_Halos.empty() && !suppressed; }

    // Refreshes every record's positions and collects the visible ones (at
    // least their size in front of the camera, on a layer of the mask) into
    // batches of at most 64.
    void CollectBatches(const Matrix4x4f& worldToCamera, uint32_t cullingMask, const Vector3f& cameraPosition,
                        bool worldSpace, std::vector<HaloBatch>& batches);
    // Draws the visible halos with pass 0 of the "m_LightHalo" material.
    void RenderHalos(bool suppressed, GlobalShaderState& state, const Matrix4x4f& worldToCamera, uint32_t cullingMask,
                     const Vector3f& cameraPosition, bool worldSpace);

    const std::vector<HaloRecord>& GetHalos() const { return m_Halos; }
    // Replacement of a light's transform (the hierarchy-change callback).
    void OnTransformReplaced(int32_t handle, Transform* transform);

private:
    HaloRecord* Find(int32_t handle);
    void SetRecordTransform(HaloRecord& record, Transform* transform);

    std::vector<HaloRecord> m_Halos;
};

// Null outside InitializeHaloManager .. CleanupHaloManager.
HaloManager* GetHaloManager();
// Creates the list and registers the two transform-replacement systems.
void InitializeHaloManager();
void CleanupHaloManager();
// The material drawn with, made from the graphics settings' "m_LightHalo"
// shader and given that shader again when the entry changes; null without one.
class Material;
Material* GetHaloMaterial();
