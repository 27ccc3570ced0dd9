#pragma once

// The records culling reads: what the renderer kernels need (planes, masks,
// layer distances, LOD tables) and the camera's full record around it, filled
// once per cull so that jobs never touch the camera itself.

#include <cstdint>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

inline constexpr int kMaxCullingPlanes = 12;
inline constexpr int kCullingLayerCount = 32;

enum LayerCullType : int32_t
{
    kLayerCullNone = 0,
    kLayerCullPlanar = 1,
    kLayerCullSpherical = 2,
};

enum CameraCullingParameterFlags : uint32_t
{
    kCullParamsLights = 0x4,
    kCullParamsOption = 0x8,
    kCullParamsShadowCasters = 0x40,
};

struct CullingLODParameters
{
    bool orthographic = false;
    Vector3f cameraPosition = Vector3f(0, 0, 0);
    float fieldOfView = 60.0f;
    float orthoSize = 5.0f;
    int32_t cameraPixelHeight = 0;
};

// What the renderer kernels read.
struct RendererCullingParameters
{
    CullingLODParameters lodParameters;
    Plane cullingPlanes[kMaxCullingPlanes];
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    uint64_t sceneMask = uint64_t(1) << 63;
    // Per layer: planar, the offset of the camera plane; spherical, the
    // distance (0: unlimited).
    float layerCullDistances[kCullingLayerCount] = {};
    int32_t layerCullType = kLayerCullPlanar;
    // The camera plane of planar layer distances: the view direction.
    Vector3f cameraPlaneNormal = Vector3f(0, 0, 1);
    Vector3f position = Vector3f(0, 0, 0);
    // One table per LOD manager index: a byte of active LOD levels per group.
    const uint8_t* const* lodVisibility = nullptr;
    // A callback that filters a block's visible indices further (null: none).
    void (*userCulling)(const struct RendererSceneNode* nodes, const struct AABB* boxes, int32_t* indices,
                        int32_t& count, void* userData) = nullptr;
    void* userCullingData = nullptr;
};

// The camera's whole record (the renderer part first).
struct CameraCullingParameters : RendererCullingParameters
{
    Matrix4x4f baseWorldToClip;
    Vector3f basePosition = Vector3f(0, 0, 0);
    float cullFarDistance = 0.0f;
    uint32_t flags = 0;
    uint32_t reserved = 0;
    Rectf pixelRect;
    Vector3f viewDirection = Vector3f(0, 0, 1);
    float projectionNear = 0.0f;
    float projectionFar = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float aspect = 1.0f;
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Matrix4x4f cullingWorldToClip;
    Matrix4x4f standardProjection;
    Matrix4x4f stereoWorldToClip[2];
    Matrix4x4f worldToCamera;
    Vector3f up = Vector3f(0, 1, 0);
    Vector3f right = Vector3f(1, 0, 0);
    Vector3f forward = Vector3f(0, 0, 1);
    Vector3f angles = Vector3f(0, 0, 0);
    // The camera kind, its depth and its occlusion-culling choice.
    int32_t cameraKind = 0;
    float cameraDepth = 0.0f;
    bool occlusionCulling = false;
    float farPlaneWidth = 0.0f;
    float shadowRange = 0.0f;
    Plane shadowCullPlanes[6];
    Plane shadowCullPlanesCopy[6];
    float shadowPlaneValue = 0.0f;
    float rawLayerCullDistances[kCullingLayerCount] = {};
    bool layerCullSpherical = false;
    uint32_t cullingMaskAgain = 0;
    int32_t cameraInstanceID = 0;
    uint32_t zero = 0;
    // The camera's target eye.
    int32_t targetEye = 0;
    bool obliqueProjection = false;
    bool explicitProjection = false;
    float noValue = -1.0f;
};
