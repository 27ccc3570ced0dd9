/*
 * Builds single-material renderers from a matrix and bounds, and keeps them in lists that own
 * them, one list per camera. Initialize fills the data that Add later copies into two parallel
 * arrays, scene nodes and world boxes, where one index means the same renderer in both.
 * AddAsRenderNode then turns a renderer into a render node. Clear or the destruction of a list
 * deletes what it holds.
 */
#include "Runtime/Graphics/IntermediateRenderer.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
    bool AllFinite(const AABB& box)
    {
        const Vector3f& c = box.m_Center;
        const Vector3f& e = box.m_Extent;
        return std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(e.x) &&
               std::isfinite(e.y) && std::isfinite(e.z);
    }

    // Axis lengths lose their sign, so mirroring is found from the triple product of the axes.
    // Scale (-1,1,1) gives lengths 1,1,1 but a product of -1, which sets the odd-negative flag;
    // (-1,-1,1) gives +1 and does not.
    int32_t ComputeMatrixTransformType(const Matrix4x4f& m)
    {
        const Vector3f scale(Magnitude(Vector3f(m.m_Data[0], m.m_Data[1], m.m_Data[2])),
                             Magnitude(Vector3f(m.m_Data[4], m.m_Data[5], m.m_Data[6])),
                             Magnitude(Vector3f(m.m_Data[8], m.m_Data[9], m.m_Data[10])));
        int32_t type = ComputeTransformTypeOfScale(scale);
        const Vector3f x(m.m_Data[0], m.m_Data[1], m.m_Data[2]);
        const Vector3f y(m.m_Data[4], m.m_Data[5], m.m_Data[6]);
        const Vector3f z(m.m_Data[8], m.m_Data[9], m.m_Data[10]);
        if (Dot(Cross(x, y), z) < 0.0f)
            type |= kOddNegativeScaleTransformType;
        return type;
    }
}

IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate), m_Material(0), m_Layer(0) {}

IntermediateRenderer::~IntermediateRenderer()
{
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
}

void IntermediateRenderer::SetCustomProperties(ShaderPropertySheet* sheet)
{
    // The new sheet gains its reference before the old one loses its own, so passing the sheet
    // already held cannot drop its last reference. Null just lets go of the current sheet.
    if (sheet != nullptr)
        sheet->AddRef();
    if (m_CustomProperties != nullptr)
        m_CustomProperties->Release();
    m_CustomProperties = sheet;
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds, InstanceID material, uint32_t layer,
                                      uint32_t shadowCastingMode, bool receiveShadows)
{
    m_Material = material;
    // Layers outside 0 to 31 fall back to 0, so 40 becomes 0.
    m_Layer = layer < 32 ? layer : 0;
    RendererData& data = m_RendererData;
    // Bits 6 to 12 are cleared first because the ORs below can only set bits; a second Initialize
    // would otherwise keep old ones.
    data.flags &= ~0x1FC0u;
    data.flags |= (shadowCastingMode & 3u) << kRendererShadowCastingShift;
    data.flags |= receiveShadows ? uint32_t(kRendererReceiveShadows) : 0u;
    data.flags |= kRendererVisible;
    data.localToWorld = matrix;
    data.transformType = uint32_t(ComputeMatrixTransformType(matrix));
    // A NaN or infinity in the local box would spread into the world box, so both become zero
    // boxes instead.
    if (AllFinite(localBounds))
    {
        data.localAABB = localBounds;
        data.worldAABB = TransformAABB(localBounds, matrix);
    }
    else
    {
        data.localAABB = AABB::zero();
        data.worldAABB = AABB::zero();
    }
}

uint32_t IntermediateRenderer::AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args)
{
    RenderNode& node = nodes[args.index];
    FillRenderNodeCommon(*this, node, args.lodFade);
    static RenderNodeScratch s_NoScratch;
    RenderNodeScratch& scratch = args.scratch != nullptr ? *args.scratch : s_NoScratch;
    ShaderPropertySheet* own = m_CustomProperties;
    FillRenderNodeMaterials(&own, 1, scratch, node);
    node.lodMask = 0;
    node.instanceID = 0;
    // This edits flags already in the node, so it has to stay after the common fill.
    node.rendererData.flags &= ~(kRendererReflectionProbeMask | kRendererLightProbeMask);
    node.lightProbeProxyVolumeIndex = -1;
    node.anchorIndex0 = -1;
    FillRenderNodeMaterialList(*this, scratch, node, true);
    node.perTypeData = nullptr;
    node.drawCallback = nullptr;
    node.drawWithPreviousPositionsCallback = nullptr;
    node.drawRunCallback = nullptr;
    node.cleanupCallback = nullptr;
    return args.index;
}

IntermediateRenderers::IntermediateRenderers(MemLabelId label) : m_Nodes(label), m_Bounds(label), m_AddGuard(0) {}

IntermediateRenderers::~IntermediateRenderers() { Clear(0); }

bool IntermediateRenderers::Add(BaseRenderer* renderer, uint64_t sceneHandle)
{
    // The guard is a counter: raised twice and lowered once it is still 1, and Add still refuses.
    if (m_AddGuard != 0)
    {
        ErrorString("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such as "
                    "OnPreRender, called Graphics.DrawMesh.\nSolution: If this is the cause, move the callback to "
                    "earlier in the frame, to in OnPreCull, for example.");
        return false;
    }
    RendererSceneNode node;
    node.scene = sceneHandle;
    node.renderer = renderer;
    node.layer = int32_t(renderer->GetLayer());
    node.bits = renderer->GetRendererData().GetShadowCastingMode() << kSceneNodeShadowCastingShift;
    m_Nodes.push_back(node);
    // Layer, shadow mode and bounds are copied here, so Initialize must run before Add; later
    // changes to the renderer do not reach the list.
    m_Bounds.push_back(renderer->GetRendererData().worldAABB);
    return true;
}

void IntermediateRenderers::Clear(size_t first)
{
    if (first >= m_Nodes.size())
        return;
    // Entries before first survive: with five renderers and first = 2, numbers 2, 3 and 4 are
    // deleted and both arrays shrink to two.
    for (size_t i = first; i < m_Nodes.size(); ++i)
        delete m_Nodes[i].renderer;
    m_Nodes.resize_uninitialized(first);
    m_Bounds.resize_uninitialized(first);
}

IntermediateRenderers& PerCameraIntermediateRenderers::GetOrCreate(InstanceID cameraID)
{
    // Indexing inserts a null pointer for a new camera, and the reference lets the new list be
    // stored straight into the map.
    IntermediateRenderers*& list = m_Lists[cameraID];
    if (list == nullptr)
        list = new IntermediateRenderers(kMemRenderer);
    return *list;
}

IntermediateRenderers* PerCameraIntermediateRenderers::Find(InstanceID cameraID)
{
    auto found = m_Lists.find(cameraID);
    return found != m_Lists.end() ? found->second : nullptr;
}

void PerCameraIntermediateRenderers::ClearCamera(InstanceID cameraID, size_t first)
{
    if (IntermediateRenderers* list = Find(cameraID))
        list->Clear(first);
}

void PerCameraIntermediateRenderers::ClearAll()
{
    // The list objects stay in the map, so references from GetOrCreate remain valid, unlike after
    // RemoveCamera or Destroy.
    for (auto& entry : m_Lists)
        entry.second->Clear(0);
}

void PerCameraIntermediateRenderers::RemoveCamera(InstanceID cameraID)
{
    auto found = m_Lists.find(cameraID);
    if (found == m_Lists.end())
        return;
    // Erasing the entry would free only the pointer, so the list and its renderers are deleted
    // first.
    delete found->second;
    m_Lists.erase(found);
}

void PerCameraIntermediateRenderers::Destroy()
{
    for (auto& entry : m_Lists)
        delete entry.second;
    // Emptying the map lets the destructor call Destroy again without deleting a list twice.
    m_Lists.clear();
}

PerCameraIntermediateRenderers& GetPerCameraIntermediateRenderers()
{
    static PerCameraIntermediateRenderers s_Lists;
    return s_Lists;
}
