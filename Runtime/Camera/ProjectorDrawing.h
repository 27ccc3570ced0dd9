#pragma once

// Projector drawing: a projector adds one render node to a camera's queue
// whose draw re-draws every renderer in its frustum with its material, after
// loading the projector matrices into the device's built-in values. The
// projector component itself (construction, storage, scripting) is not part
// of this system; what drawing reads of it is the description below.

#include <cstdint>

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Matrix4x4.h"

class Camera;
class GameObject;
class Material;
class RenderNodeQueue;
class SharedMaterialData;
struct RenderNode;

struct ProjectorDescription
{
    GameObject* gameObject = nullptr;
    float nearClipPlane = 0.1f;
    float farClipPlane = 100.0f;
    float fieldOfView = 60.0f;
    float aspectRatio = 1.0f;
    bool orthographic = false;
    float orthographicSize = 10.0f;
    uint32_t ignoreLayers = 0;
    int32_t material = 0;
};

struct ProjectorMatrices
{
    Matrix4x4f projection;
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
};

// The four matrices from the projector's settings and the transform's
// world-to-local matrix without scale.
ProjectorMatrices ComputeProjectorMatrices(const ProjectorDescription& projector, const Matrix4x4f& worldToLocalNoScale);

struct ProjectorRenderData
{
    SharedMaterialData* sharedMaterial;
    int32_t passCount;
    Matrix4x4f projector;
    Matrix4x4f distance;
    Matrix4x4f clip;
    Matrix4x4f culling;
    Material* material;
    const uint32_t* affected;
    uint32_t affectedCount;
};

// A rendering camera shows a projector on a layer of its culling mask, in a
// scene of its scene mask, and only without a replacement shader.
bool CameraShowsProjector(const Camera& camera, const GameObject& projector);
// Sub-meshes whose material's shader opts out of projectors are not redrawn.
bool ProjectorSkipsSubMesh(const RenderNode& node, uint32_t subMesh);
// Fills a new node of the queue for the projector; false (and no node) without
// a material, when the rendering camera does not show the projector, or when
// its frustum touches no node outside its ignored layers.
bool AddProjectorRenderNode(uint32_t layerValue, const ProjectorDescription& projector, RenderNodeQueue& queue);
// The node's draw: every affected node again, with each pass of the material.
void DrawProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t programFlags, uint32_t subMesh);
void ReleaseProjectorNode(RenderNode& node);
