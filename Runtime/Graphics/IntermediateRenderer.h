#pragma once

// Renderers without a game object: made for one draw request, kept in a list
// until the camera's (or the frame's) rendering ends, then deleted.

#include <cstdint>
#include <unordered_map>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Utilities/DynamicArray.h"

class IntermediateRenderer : public BaseRenderer
{
public:
    IntermediateRenderer();
    ~IntermediateRenderer() override;

    void Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, uint32_t layer,
                    uint32_t shadowCastingMode, bool receiveShadows);
    void SetCustomProperties(ShaderPropertySheet* sheet);

    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;
    uint32_t GetLayer() const override { return m_Layer; }
    int32_t GetMaterialCount() const override { return 1; }
    InstanceID GetMaterialID(int32_t) const override { return m_Material; }

private:
    InstanceID m_Material;
    uint32_t m_Layer;
};

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(MemLabelId label);
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // False (and an error) while the add guard is raised: the renderer stays
    // with its creator, who deletes it.
    bool Add(BaseRenderer* renderer, uint64_t sceneHandle);
    // Deletes the renderers from first on.
    void Clear(size_t first);
    size_t GetSize() const { return m_Nodes.size(); }
    const RendererSceneNode* GetSceneNodes() const { return m_Nodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_Bounds.data(); }
    void SetAddGuard(bool raise) { m_AddGuard += raise ? 1 : -1; }
    int32_t GetAddGuard() const { return m_AddGuard; }

private:
    dynamic_array<RendererSceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    int32_t m_AddGuard;
};

class PerCameraIntermediateRenderers
{
public:
    PerCameraIntermediateRenderers() = default;
    ~PerCameraIntermediateRenderers() { Destroy(); }

    IntermediateRenderers& GetOrCreate(InstanceID cameraID);
    IntermediateRenderers* Find(InstanceID cameraID);
    void ClearCamera(InstanceID cameraID, size_t first);
    void ClearAll();
    void RemoveCamera(InstanceID cameraID);
    void Destroy();
    size_t GetCameraCount() const { return m_Lists.size(); }

private:
    std::unordered_map<InstanceID, IntermediateRenderers*> m_Lists;
};

PerCameraIntermediateRenderers& GetPerCameraIntermediateRenderers();
