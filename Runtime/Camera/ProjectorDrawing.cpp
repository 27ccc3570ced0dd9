/*
 * Draws a projector by drawing the queue's nodes inside its frustum again with the projector's
 * material. AddProjectorRenderNode culls the nodes, stores the matrices and the indices of the
 * hits in a record on the queue's pages, and adds an extra node whose callbacks are
 * DrawProjectorNode and ReleaseProjectorNode. Drawing hands each hit back to that node's own draw
 * callback. The record keeps indices, not copies, so the queue's nodes must keep their places
 * until the projector node is drawn.
 */
#include "Runtime/Camera/ProjectorDrawing.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/BuiltinLightingValues.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKit.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

namespace
{
    constexpr uint32_t kProjectorNodeType = 2;

    Matrix4x4f Scale(const Vector3f& s)
    {
        Matrix4x4f m;
        m.SetScale(s);
        return m;
    }
    Matrix4x4f Translate(const Vector3f& t)
    {
        Matrix4x4f m;
        m.SetTranslate(t);
        return m;
    }

    // Moves local z into x: the first row is (0, 0, 1, 0).
    Matrix4x4f ZIntoX()
    {
        Matrix4x4f m;
        m.SetIdentity();
        m.Get(0, 0) = 0.0f;
        m.Get(0, 2) = 1.0f;
        return m;
    }
}

// The products apply from right to left: w takes a world position into the projector's local
// space, and the factors before it shape the result. DrawProjectorNode later appends a node's
// localToWorld on the right.
ProjectorMatrices ComputeProjectorMatrices(const ProjectorDescription& p, const Matrix4x4f& w)
{
    ProjectorMatrices m;
    if (p.orthographic)
    {
        const float s = p.orthographicSize, a = p.aspectRatio;
        m.projection.SetOrtho(-s * a, s * a, -s, s, p.nearClipPlane, p.farClipPlane);
    }
    else
        m.projection.SetPerspective(p.fieldOfView, p.aspectRatio, p.nearClipPlane, p.farClipPlane);
    // The projector looks along its positive z while the projection expects negative z, so z
    // changes sign in between.
    const Matrix4x4f flip = Scale(Vector3f(1.0f, 1.0f, -1.0f));
    // Halving x and y and then adding half of the clip w maps the frustum's -1 to 1 onto texture
    // coordinates 0 to 1 after the divide: -1 gives -0.5 + 0.5 = 0, and 1 gives 0.5 + 0.5 = 1.
    m.projector = Translate(Vector3f(0.5f, 0.5f, 0.0f)) * m.projection * flip * Scale(Vector3f(0.5f, 0.5f, 1.0f)) * w;
    // Puts z / far into x: with far 50, a point at z 25 gets 0.5. A far plane of 0 gives a zero
    // scale instead of a division by zero.
    const float inverseFar = p.farClipPlane != 0.0f ? 1.0f / p.farClipPlane : 0.0f;
    m.distance = ZIntoX() * Scale(Vector3f(inverseFar, inverseFar, inverseFar)) * w;
    const float range = p.farClipPlane - p.nearClipPlane;
    const float inverseRange = range != 0.0f ? 1.0f / range : 0.0f;
    const float n = p.nearClipPlane;
    // The near distance is subtracted before scaling, so x runs from 0 at the near plane to 1 at
    // the far plane: near 1, far 11 and z 6 give 5 / 10 = 0.5.
    m.clip = ZIntoX() * Scale(Vector3f(inverseRange, inverseRange, inverseRange)) * Translate(Vector3f(-n, -n, -n)) * w;
    // Leaves out the half scale and offset, because plane extraction needs the plain -1 to 1 clip
    // space.
    m.culling = m.projection * flip * w;
    return m;
}

// Both the layer mask and the scene mask must match, and a camera with a replacement shader shows
// no projectors.
bool CameraShowsProjector(const Camera& camera, const GameObject& projector)
{
    return (camera.GetCullingMask() & (1u << (projector.GetLayer() & 31))) != 0 &&
           (camera.GetCullingSceneMask() & projector.GetSceneCullingMask()) != 0 && camera.GetReplacementShaderID() == 0;
}

// A submesh without a material entry, shared data or a resolvable shader answers false, so it
// still receives the projector.
bool ProjectorSkipsSubMesh(const RenderNode& node, uint32_t subMesh)
{
    if (node.materials == nullptr || int32_t(subMesh) >= node.materialCount)
        return false;
    const SharedMaterialData* shared = node.materials[subMesh].sharedMaterial;
    const Shader* shader = shared != nullptr ? PPtr<Shader>(shared->shader).Resolve() : nullptr;
    const ShaderKitShader* kit = shader != nullptr ? shader->GetShaderKitShader() : nullptr;
    return kit != nullptr && kit->ignoreProjector;
}

bool AddProjectorRenderNode(uint32_t layerValue, const ProjectorDescription& projector, RenderNodeQueue& queue)
{
    Material* material = projector.material != 0 ? PPtr<Material>(projector.material).Resolve() : nullptr;
    GameObject* go = projector.gameObject;
    Transform* transform = go != nullptr ? go->QueryTransform() : nullptr;
    if (material == nullptr || transform == nullptr)
        return false;
    // Without a manager or a current camera the visibility test is skipped and the projector goes
    // ahead.
    if (RenderManager* manager = GetRenderManagerPtr())
        if (Camera* camera = manager->GetCurrentCamera())
        {
            if (!CameraShowsProjector(*camera, *go))
                return false;
        }

    // The matrix leaves out the transform's scale, so scaling the object does not resize the
    // projection.
    const ProjectorMatrices matrices = ComputeProjectorMatrices(projector, transform->GetWorldToLocalMatrixNoScale());
    Plane planes[6];
    ExtractProjectionPlanes(matrices.culling, planes);

    std::vector<uint32_t> affected;
    const RenderNode* nodes = queue.GetNodes();
    // Taken before this projector's own node is added, so it cannot land in its own list.
    const int32_t existing = queue.GetNodeCount() + queue.GetExtraNodeCount();
    for (int32_t i = 0; i < existing; ++i)
    {
        const RenderNode& node = nodes[i];
        if ((projector.ignoreLayers & (1u << (node.layer & 31))) != 0)
            continue;
        if (IntersectAABBFrustum(node.rendererData.worldAABB, planes))
            affected.push_back(uint32_t(i));
    }
    if (affected.empty())
        return false;

    // Index list padded to 8 bytes, then the record, on the queue's pages.
    LinearPageAllocator pages(queue.GetPageAllocator());
    // Three indices take 12 bytes and round up to 16; four already fill 16.
    const int32_t indexBytes = int32_t((affected.size() * sizeof(uint32_t) + 7) & ~size_t(7));
    uint32_t* indices = static_cast<uint32_t*>(pages.Allocate(indexBytes));
    ProjectorRenderData* data = static_cast<ProjectorRenderData*>(pages.Allocate(int32_t(sizeof(ProjectorRenderData))));
    // Checked before the material data is acquired, so this return has no reference to give back.
    if (indices == nullptr || data == nullptr)
        return false;
    std::memcpy(indices, affected.data(), affected.size() * sizeof(uint32_t));
    new (data) ProjectorRenderData();
    data->sharedMaterial = material->AcquireSharedMaterialData();
    data->passCount = material->GetPassCount();
    data->projector = matrices.projector;
    data->distance = matrices.distance;
    data->clip = matrices.clip;
    data->culling = matrices.culling;
    // A plain pointer, unlike the counted shared data: the material must stay alive until the node
    // has been drawn.
    data->material = material;
    data->affected = indices;
    data->affectedCount = uint32_t(affected.size());

    RenderNode& node = queue.AddExtraNode();
    // The reset has to precede the assignments below, which it would otherwise wipe out.
    node = RenderNode();
    node.layer = layerValue;
    node.perKindValue0 = kProjectorNodeType;
    node.drawCallback = &DrawProjectorNode;
    node.cleanupCallback = &ReleaseProjectorNode;
    node.perTypeData = data;
    return true;
}

void DrawProjectorNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t, uint32_t)
{
    const RenderNode* nodes = queue.GetNodes();
    const ProjectorRenderData* data = static_cast<const ProjectorRenderData*>(nodes[nodeIndex].perTypeData);
    GlobalShaderState* state = GlobalShaderState::Get();
    if (data == nullptr || state == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    for (uint32_t a = 0; a < data->affectedCount; ++a)
    {
        const RenderNode& node = nodes[data->affected[a]];
        const Matrix4x4f& localToWorld = node.rendererData.localToWorld;
        const struct
        {
            const char* name;
            const Matrix4x4f* matrix;
        } builtins[] = {{"vezoz_Projector", &data->projector},
                        {"vezoz_ProjectorDistance", &data->distance},
                        {"vezoz_ProjectorClip", &data->clip}};
        // The product goes straight from the node's local space to the projector's, so it is
        // worked out anew for each affected node. A matrix the device has no slot for is passed
        // over.
        for (const auto& b : builtins)
            if (Matrix4x4f* slot = GetBuiltinMatrix(device, b.name))
                *slot = *b.matrix * localToWorld;
        device.SetWorldMatrixAndType(localToWorld, node.rendererData.transformType);
        if (node.drawCallback == nullptr)
            continue;
        for (int32_t pass = 0; pass < data->passCount; ++pass)
        {
            const int32_t flags = data->material->SetPass(pass, *state, 0, false);
            // A negative result drops this pass for this node; the later passes still run.
            if (flags < 0)
                continue;
            // A submesh count of 0 still gives one draw, with submesh 0.
            const uint32_t subMeshes = std::max<uint32_t>(node.rendererData.subMeshCount, 1);
            for (uint32_t s = 0; s < subMeshes; ++s)
                if (!ProjectorSkipsSubMesh(node, s))
                    node.drawCallback(queue, data->affected[a], flags, s);
        }
    }
    // The loop replaced the world matrix for each node, so nodes drawn afterwards need the saved
    // one back.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

// Gives back the reference taken in AddProjectorRenderNode but does not free the record, whose
// memory belongs to the queue's pages. Clearing the pointers means a second call releases nothing.
void ReleaseProjectorNode(RenderNode& node)
{
    ProjectorRenderData* data = static_cast<ProjectorRenderData*>(node.perTypeData);
    if (data != nullptr && data->sharedMaterial != nullptr)
        data->sharedMaterial->Release();
    if (data != nullptr)
        data->sharedMaterial = nullptr;
    node.perTypeData = nullptr;
}
