/*
 * Keeps what one UI element shows (mesh, materials, textures, colour, clipping) and copies it into
 * the entries its canvas draws from. Setters store a value here and raise dirty bits, which files
 * the renderer in the canvas manager's pending list; SyncRendererChanges later copies the flagged
 * parts into the main entry and, if there is one, the pop entry. RegisterWithCanvas has to create
 * those entries first, since syncing does nothing for an unregistered renderer. Moves, reordering
 * and reparenting arrive through three change systems set up in InitializeClass, and lead to dirty
 * bits or to a request that a canvas rebuild its element list.
 */
#include "Runtime/UI/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(UI::CanvasRenderer, &Vezoz::Component::s_TypeRecord, "CanvasRenderer", "UI", 222, kRuntimeTypeConcrete,
                    kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(UI::CanvasRenderer)

namespace UI
{
namespace
{
    // Handles shared by all renderers; a negative value means not registered. InitializeClass
    // registers only when it finds one, and CollectChanged returns early on it.
    TransformChangeSystemHandle s_TransformChangeSystem = -1;
    TransformChangeSystemHandle s_SiblingChangeSystem = -1;
    TransformHierarchyChangeSystemHandle s_ParentChangeSystem = -1;

    // Matches the size of the per-draw arrays in an entry, so loops that fill subMeshes and
    // materials must stay below it.
    constexpr int kMaxSubMeshes = CanvasElementEntry::kMaxDraws;

    Transform* TransformOf(const Vezoz::Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }

    bool IsActive(const Vezoz::Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }

    CanvasRenderer* RendererOf(Transform* transform)
    {
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->QueryComponent<CanvasRenderer>() : nullptr;
    }

    // Reading the list also clears it, so a change is handed out once. Results are appended to
    // out; a caller that reuses the array has to empty it first.
    void CollectChanged(TransformChangeSystemHandle system, dynamic_array<CanvasRenderer*>& out)
    {
        TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
        if (dispatch == nullptr || system < 0)
            return;
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dispatch->GetAndClearChangedTransforms(system, changed);
        for (const TransformAccess& access : changed)
            if (CanvasRenderer* renderer = RendererOf(access.hierarchy->transforms[access.index]))
                out.push_back(renderer);
    }

    // FindCanvasAgain does the real work for each reparented renderer. Only when it reports that
    // there was no canvas before and none now are the dirty bits raised here; otherwise the
    // canvases have already been asked to rebuild.
    void OnParentsChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (CanvasRenderer* renderer = RendererOf(accesses[i].hierarchy->transforms[accesses[i].index]))
                if (renderer->FindCanvasAgain())
                    renderer->MarkDirty(0x813);
    }

    // The alpha itself is looked up during the sync, so several group changes before it cost one
    // lookup.
    void HandleGroupChanged(void* receiver, int, MessageData&)
    {
        static_cast<CanvasRenderer*>(receiver)->MarkDirty(kDirtyStructural | kDirtyInheritedAlpha);
    }

    void HandleHierarchyChanged(void* receiver, int, MessageData&)
    {
        static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
    }

    // changed is written only for a valid index, so callers start it as false and a bad index
    // marks nothing dirty. A null material is stored as ID 0.
    void SetMaterialAt(dynamic_array<int32_t>& list, Material* material, int32_t index, bool& changed)
    {
        if (index < 0 || index >= static_cast<int32_t>(list.size()))
        {
            ErrorString("Failed setting material. Index is out of bounds.");
            return;
        }
        const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
        changed = list[index] != id;
        list[index] = id;
    }

    // Marks the element lists from the canvas upwards until one with entries.
    void MarkUpwardsUntilEntries(Canvas* canvas)
    {
        // The first canvas with entries is marked too and ends the walk. If a nested canvas has no
        // entries and its parent has five, both are marked and the grandparent is left alone. Null
        // does nothing.
        for (; canvas != nullptr; canvas = canvas->GetParentCanvas())
        {
            canvas->MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
            if (!canvas->GetRenderData().entries.empty())
                break;
        }
    }
}

CanvasRenderer::CanvasRenderer(MemLabelId label)
    : Vezoz::Component(label),
      m_Color(1.0f, 1.0f, 1.0f, 1.0f),
      m_MeshData(nullptr),
      m_SpareMeshData(nullptr),
      m_Materials(kMemRenderer),
      m_PopMaterials(kMemRenderer),
      m_Texture(0),
      m_AlphaTexture(0),
      m_Alpha8Texture(false),
      m_DirtyBits(0),
      m_DirtySlot(UINT32_MAX),
      m_Cull(false),
      m_CullTransparentMesh(false),
      m_RectClipping(false),
      m_HasPopInstruction(0),
      m_Canvas(nullptr),
      m_VertexContribution(0),
      m_IndexContribution(0),
      m_InterestsRegistered(false)
{
    // The canvas keeps pointers to these two members, and through this field it gets back to the
    // renderer.
    m_MainRegistration.renderer = this;
    m_PopRegistration.renderer = this;
}

CanvasRenderer::~CanvasRenderer() { ReleaseGeometry(); }

// Drops the renderer's own references to the current and the spare geometry. The pointers are
// nulled as they are taken, so the destructor can run this again after CleanupBeforeDestroy
// without a double release.
void CanvasRenderer::ReleaseGeometry()
{
    for (MeshGeometryData** held : {&m_MeshData, &m_SpareMeshData})
        if (MeshGeometryData* geometry = std::exchange(*held, nullptr))
            geometry->Release();
}

// Bits pile up until SyncRendererChanges clears them. They are kept even when there is no manager
// to file the renderer with.
void CanvasRenderer::MarkDirty(uint16_t bits)
{
    m_DirtyBits |= bits;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(m_Canvas, this);
}

// ---------------------------------------------------------------------------
// Managed-facing setters

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    MarkDirty(kDirtyStructural | kDirtyColor);
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    // A null mesh drops the current geometry and its bounds. The reference from AcquireGeometry
    // passes to SetGeometry, which releases it when the geometry is replaced.
    if (mesh == nullptr)
    {
        SetGeometry(nullptr, AABB::zero());
        return;
    }
    SetGeometry(mesh->AcquireGeometry(), mesh->GetBounds());
    // The whole geometry is still held; UpdateTotals and ApplyToEntry are what stop at the limit.
    if (mesh->GetSubMeshCount() > static_cast<uint32_t>(kMaxSubMeshes))
        WarningString(FormatString("Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                   mesh->GetName(), kMaxSubMeshes));
}

// Takes over the caller's reference to geometry. With keepPrevious the old geometry moves to the
// spare slot, but only if that is empty: with A current, setting B keeps A as the spare, and
// setting C next releases B while A stays. Without keepPrevious both the old geometry and any
// spare are released.
void CanvasRenderer::SetGeometry(MeshGeometryData* geometry, const AABB& bounds, bool keepPrevious)
{
    MeshGeometryData* previous = std::exchange(m_MeshData, geometry);
    if (keepPrevious && m_SpareMeshData == nullptr)
        m_SpareMeshData = previous;
    else if (previous != nullptr)
        previous->Release();
    if (!keepPrevious && m_SpareMeshData != nullptr)
        std::exchange(m_SpareMeshData, nullptr)->Release();
    // Without geometry the passed bounds are ignored. A zero-sized box would pass the minimum and
    // maximum test in ApplyToEntry and be mapped as a point.
    m_LocalBounds = geometry != nullptr ? MinMaxAABB(bounds.GetMin(), bounds.GetMax()) : MinMaxAABB();
    MarkDirty(kDirtyStructural | kDirtyMesh | kDirtyLocalBounds | kDirtyCanvasBounds);
}

// Hands the spare and its reference to the caller for reuse, or returns null. After SetGeometry
// with keepPrevious, a canvas entry may still hold the old geometry until the mesh bit is synced;
// the count is then above one, so the renderer's reference is dropped and the caller has to get
// new geometry.
MeshGeometryData* CanvasRenderer::TakeSpareGeometry()
{
    MeshGeometryData* spare = std::exchange(m_SpareMeshData, nullptr);
    // Every holder counts a reference, so one means this renderer alone.
    if (spare == nullptr || spare->refCount.load(std::memory_order_acquire) == 1)
        return spare;
    spare->Release();
    return nullptr;
}

// Resets geometry, bounds, colour, main materials and textures. Pop materials, clipping, culling
// and the registrations are left as they are.
void CanvasRenderer::Clear()
{
    ReleaseGeometry();
    m_LocalBounds = MinMaxAABB();
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Materials.clear_dealloc();
    m_Texture = 0;
    m_AlphaTexture = 0;
    m_TextureParameters = Vector4f();
    m_Alpha8Texture = false;
    MarkDirty(0xC6D);
}

// Negative counts become 0, and added slots hold ID 0 until SetMaterial fills them. The count
// matters for drawing, because an entry draws no more submeshes than it has materials.
void CanvasRenderer::SetMaterialCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == static_cast<int32_t>(m_Materials.size()))
        return;
    m_Materials.resize_initialized(count, 0);
    MarkDirty(kDirtyStructural | kDirtyMaterials);
}

void CanvasRenderer::SetPopMaterialCount(int32_t count)
{
    count = std::max(count, 0);
    if (count == static_cast<int32_t>(m_PopMaterials.size()))
        return;
    m_PopMaterials.resize_initialized(count, 0);
    MarkDirty(kDirtyStructural | kDirtyMaterials);
}

void CanvasRenderer::SetMaterial(Material* material, int32_t index)
{
    bool changed = false;
    SetMaterialAt(m_Materials, material, index, changed);
    if (changed)
        MarkDirty(kDirtyStructural | kDirtyMaterials);
}

void CanvasRenderer::SetPopMaterial(Material* material, int32_t index)
{
    bool changed = false;
    SetMaterialAt(m_PopMaterials, material, index, changed);
    if (changed)
        MarkDirty(kDirtyStructural | kDirtyMaterials);
}

// Returns 0 for an index out of range as well as for a slot with no material, so callers can't
// tell the two apart.
int32_t CanvasRenderer::GetMaterialID(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_Materials.size()) ? m_Materials[index] : 0;
}

int32_t CanvasRenderer::GetPopMaterialID(int32_t index) const
{
    return index >= 0 && index < static_cast<int32_t>(m_PopMaterials.size()) ? m_PopMaterials[index] : 0;
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    int32_t id = 0;
    bool alpha8 = false;
    Vector4f parameters;
    if (texture != nullptr)
    {
        id = static_cast<int32_t>(texture->GetTextureID().m_ID);
        const float width = static_cast<float>(texture->GetGPUWidth());
        const float height = static_cast<float>(texture->GetGPUHeight());
        // Holds the reciprocal size, then the size: a 256 by 128 texture gives (0.00390625,
        // 0.0078125, 256, 128). A zero dimension gives 0 instead of a division by zero.
        parameters = Vector4f(width != 0.0f ? 1.0f / width : 0.0f, height != 0.0f ? 1.0f / height : 0.0f, width, height);
        // The cast is valid only behind the type test, so the two conditions must keep this order.
        alpha8 = texture->Is<Texture2D>() && static_cast<Texture2D*>(texture)->GetTextureFormat() == 1;
    }
    const bool changed = id != m_Texture || alpha8 != m_Alpha8Texture;
    m_Texture = id;
    m_TextureParameters = parameters;
    m_Alpha8Texture = alpha8;
    if (changed)
        MarkDirty(kDirtyStructural | kDirtyMaterials);
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const int32_t id = texture != nullptr ? static_cast<int32_t>(texture->GetTextureID().m_ID) : 0;
    if (id == m_AlphaTexture)
        return;
    m_AlphaTexture = id;
    MarkDirty(kDirtyStructural | kDirtyMaterials);
}

void CanvasRenderer::EnableRectClipping(float x, float y, float width, float height)
{
    const Vector4f rect(x, y, width, height);
    // Repeating the same rectangle costs nothing, but after DisableRectClipping the same values
    // mark the renderer again, because the enabled flag is tested as well.
    if (m_RectClipping && m_ClipRect.x == x && m_ClipRect.y == y && m_ClipRect.z == width && m_ClipRect.w == height)
        return;
    m_ClipRect = rect;
    m_RectClipping = true;
    MarkDirty(kDirtyStructural | kDirtyClipping);
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    MarkDirty(kDirtyStructural | kDirtyClipping);
}

// Besides the entry's flag, this bit makes the sync run UpdateTotals, where a culled renderer
// counts no vertices or indices.
void CanvasRenderer::SetCull(bool cull)
{
    if (cull == m_Cull)
        return;
    m_Cull = cull;
    MarkDirty(kDirtyStructural | kDirtyCullFlags);
}

// Asks for a new element list instead of raising dirty bits, because a pop entry is a registration
// of its own and a sync writes only to entries that exist.
void CanvasRenderer::SetHasPopInstruction(bool value)
{
    const int32_t stored = value ? 1 : 0;
    if (stored == m_HasPopInstruction)
        return;
    m_HasPopInstruction = stored;
    // The canvas that holds the registration comes first: after a reparenting, m_Canvas can
    // already name a different one.
    if (m_MainRegistration.renderData != nullptr && m_MainRegistration.renderData->canvas != nullptr)
        m_MainRegistration.renderData->canvas->MarkFlags(kCanvasRebuildElementList);
    else if (m_Canvas != nullptr)
        m_Canvas->MarkFlags(kCanvasRebuildElementList);
}

// Pending changes are taken in first, for every reported renderer and not just this one, so a move
// made just before the call counts. The answer stays true until the bits are synced.
bool CanvasRenderer::HasMoved()
{
    ApplyPendingHierarchyChanges();
    return (m_DirtyBits & (kDirtyCanvasBounds | kDirtyTransform | kDirtyLocalBounds | kDirtyEvenIfInactive)) != 0;
}

// ---------------------------------------------------------------------------
// Registration

void CanvasRenderer::AttachToCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    // Has to run before m_Canvas changes, since the pending lists are kept per canvas.
    if (CanvasManager* manager = GetCanvasManagerPtr(); manager != nullptr && m_Canvas != nullptr)
        manager->RemoveDirtyRenderer(m_Canvas, this);
    // Forgets what was counted for the former canvas, so it is not subtracted from the totals of
    // the next one. The registrations are not touched here.
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    m_Canvas = canvas;
}

// Appends an entry for the main or the pop draw and records where it sits. Both have to go to the
// same canvas, because the sync skips a pop registration whose render data differs from the main
// one.
void CanvasRenderer::RegisterWithCanvas(Canvas& canvas, bool pop)
{
    AttachToCanvas(&canvas);
    CanvasRenderData& data = canvas.GetRenderData();
    CanvasRegistration& registration = GetRegistration(pop);
    registration.renderData = &data;
    // Taken before the append, so the size is the index of the new slot: with three entries
    // present, the new one gets index 3.
    registration.entryIndex = static_cast<int32_t>(data.entries.size());
    registration.registrationIndex = static_cast<int32_t>(data.registrations.size());
    registration.absoluteDepth = -1;
    CanvasElementEntry entry;
    entry.entryIndex = registration.entryIndex;
    entry.renderer = GetInstanceID();
    data.entries.push_back(entry);
    // Stores the address of a member of this renderer, so the slot must be nulled before the
    // renderer goes away; CleanupBeforeDestroy does that.
    data.registrations.push_back(&registration);
    data.flags |= kCanvasRebuildBatches | kCanvasRebuildElementList;
    m_VertexContribution = 0;
    m_IndexContribution = 0;
    // The new entry holds only its index and the renderer's ID; marking everything makes the next
    // sync fill in the rest. It follows AttachToCanvas so that the renderer is filed under the new
    // canvas.
    MarkDirty(kDirtyAll);
}

// Resets this side only. Slots in the canvas's list that still point here must be cleared
// beforehand, as CleanupBeforeDestroy does. The index of -1 fails the range checks in the sync.
void CanvasRenderer::ClearRegistrations()
{
    m_MainRegistration = CanvasRegistration{nullptr, -1, -1, -1, this};
    m_PopRegistration = CanvasRegistration{nullptr, -1, -1, -1, this};
}

void CanvasRenderer::MarkCanvasChainForRebuild(Canvas* canvas) { MarkUpwardsUntilEntries(canvas); }

// Looks up the canvas from the current place in the hierarchy and attaches to it, while the
// registration still names the old canvas. Both are asked to rebuild, one to take the element in
// and the other to let it go. Returns true only when neither exists, so that no rebuild was
// requested.
bool CanvasRenderer::FindCanvasAgain()
{
    Canvas* found = FindCanvasUpwards(TransformOf(*this));
    Canvas* registered = m_MainRegistration.renderData != nullptr ? m_MainRegistration.renderData->canvas : nullptr;
    AttachToCanvas(found);
    if (found != nullptr)
        MarkCanvasChainForRebuild(found);
    if (registered != nullptr && registered != found)
        MarkCanvasChainForRebuild(registered);
    return found == nullptr && registered == nullptr;
}

// ---------------------------------------------------------------------------
// Synchronisation

void CanvasRenderer::UpdateTotals()
{
    // Replaces this renderer's share in the canvas totals. With a total of 100, an old share of 40
    // and a new one of 60, the result is 120. Needs a main registration, which SyncRendererChanges
    // checks before calling.
    int32_t vertices = 0, indices = 0;
    if (!m_Cull && m_MeshData != nullptr)
    {
        const uint32_t count = std::min<uint32_t>(uint32_t(m_MeshData->subMeshes.size()), kMaxSubMeshes);
        for (uint32_t i = 0; i < count; ++i)
        {
            vertices += static_cast<int32_t>(m_MeshData->subMeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_MeshData->subMeshes[i].indexCount);
        }
        // The pop entry draws the same mesh a second time.
        if (m_HasPopInstruction != 0)
        {
            vertices *= 2;
            indices *= 2;
        }
    }
    CanvasRenderData& data = *m_MainRegistration.renderData;
    // The floor at zero covers totals that were reset while an old share is still remembered:
    // total 0, old share 40 and new share 60 give 60, not 20.
    data.vertexTotal = std::max(0, data.vertexTotal - m_VertexContribution) + vertices;
    data.indexTotal = std::max(0, data.indexTotal - m_IndexContribution) + indices;
    m_VertexContribution = vertices;
    m_IndexContribution = indices;
}

// Copies the parts named by bits into one entry. The main and pop entries differ only in their
// registration and material list; mesh, matrix, colour and textures are the same for both.
void CanvasRenderer::ApplyToEntry(CanvasElementEntry& entry, bool pop, uint16_t bits)
{
    const CanvasRegistration& registration = GetRegistration(pop);
    const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    // A draw needs both a submesh and a material: three submeshes with two materials give two
    // draws. Both the mesh and the material step recompute it, since either can change the result.
    auto drawCount = [&]() {
        const int32_t subMeshes = entry.meshData != nullptr ? static_cast<int32_t>(entry.meshData->subMeshes.size()) : 0;
        return std::min({subMeshes, static_cast<int32_t>(materials.size()), kMaxSubMeshes});
    };
    if (bits & kDirtyReinitialise)
    {
        entry.entryIndex = registration.entryIndex;
        entry.state = 0;
    }
    if (bits & kDirtyTransform)
    {
        Transform* transform = TransformOf(*this);
        // Takes the element's points to world space first and then into the space of the root.
        entry.matrix = registration.renderData->rootWorldToLocal *
                       (transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f());
    }
    if (bits & kDirtyCullFlags)
    {
        entry.culled = m_Cull;
        entry.cullTransparentMesh = m_CullTransparentMesh;
    }
    if (bits & kDirtyMesh)
    {
        // The entry holds a reference of its own, so the renderer can swap or clear its mesh while
        // the entry keeps the former one until the next sync.
        if (m_MeshData != nullptr)
            m_MeshData->AddRef();
        entry.ReleaseMesh();
        entry.meshData = m_MeshData;
        const int32_t count =
            m_MeshData != nullptr ? std::min<int32_t>(int32_t(m_MeshData->subMeshes.size()), kMaxSubMeshes) : 0;
        // Slots past the count are reset, or submeshes of an earlier, larger mesh would stay
        // behind.
        for (int32_t i = 0; i < kMaxSubMeshes; ++i)
            entry.subMeshes[i] = i < count ? m_MeshData->subMeshes[i] : SubMesh();
        entry.drawCount = drawCount();
    }
    if (bits & kDirtyLocalBounds)
        entry.localBounds = m_LocalBounds;
    if (bits & kDirtyCanvasBounds)
    {
        MinMaxAABB bounds;
        const Vector3f& mn = entry.localBounds.m_Min;
        const Vector3f& mx = entry.localBounds.m_Max;
        // An empty box is not mapped and leaves the canvas bounds empty. Otherwise all eight
        // corners are needed, because under a rotation the mapped minimum and maximum no longer
        // span the box. The corner's bits pick the axes: corner 5 (binary 101) is maximum x,
        // minimum y, maximum z.
        if (mn.x <= mx.x && mn.y <= mx.y && mn.z <= mx.z)
            for (int corner = 0; corner < 8; ++corner)
                bounds.Encapsulate(entry.matrix.MultiplyPoint3(
                    Vector3f(corner & 1 ? mx.x : mn.x, corner & 2 ? mx.y : mn.y, corner & 4 ? mx.z : mn.z)));
        entry.canvasBounds = bounds;
        const Vector3f& bmin = bounds.m_Min;
        const Vector3f& bmax = bounds.m_Max;
        // A box from (10, 20) to (30, 50) is stored as 10, 20, -30, -50, 30, 50, -10, -20. With
        // the signs arranged this way, two boxes overlap or touch exactly when each of the first
        // four values of one is no greater than the matching one of the last four of the other.
        const float rectangle[8] = {bmin.x, bmin.y, -bmax.x, -bmax.y, bmax.x, bmax.y, -bmin.x, -bmin.y};
        std::copy(rectangle, rectangle + 8, entry.rectangle);
        // Flat on the canvas means that both depth limits lie within 0.001 of zero; a tilted or
        // raised element fails this.
        entry.inPlane = std::fabs(bmin.z) <= 0.001f && std::fabs(bmax.z) <= 0.001f;
    }
    if (bits & kDirtyClipping)
    {
        entry.clipEnabled = m_RectClipping;
        entry.clipRect = m_ClipRect;
    }
    if (bits & kDirtyColor)
        entry.colour = m_Color;
    if (bits & kDirtyInheritedAlpha)
        entry.inheritedAlpha = GetGroupAlpha(TransformOf(*this), nullptr, 1.0f);
    if (bits & kDirtyMaterials)
    {
        const int32_t count = std::min<int32_t>(int32_t(materials.size()), kMaxSubMeshes);
        for (int32_t i = 0; i < kMaxSubMeshes; ++i)
            entry.materials[i] = i < count ? materials[i] : 0;
        entry.drawCount = drawCount();
        entry.texture = m_Texture;
        entry.alphaTexture = m_AlphaTexture;
        entry.textureParameters = m_TextureParameters;
        entry.alpha8Texture = m_Alpha8Texture;
    }
}

// Writes pending changes into the registered entries. The early returns keep the bits, so nothing
// is lost while the renderer is unregistered or inactive.
void CanvasRenderer::SyncRendererChanges()
{
    if (!IsRegistered() || m_DirtyBits == 0)
        return;
    // One kDirtyEvenIfInactive bit lets all pending bits through for an inactive renderer, not
    // just that one.
    if (!IsActive(*this) && (m_DirtyBits & kDirtyEvenIfInactive) == 0)
        return;
    const uint16_t bits = m_DirtyBits;
    CanvasRenderData& data = *m_MainRegistration.renderData;
    // The bits go in the order the entries depend on each other: the matrix
    // before the bounds it maps, the mesh before the draw count.
    static const uint16_t kOrder[] = {kDirtyReinitialise, kDirtyTransform, kDirtyCullFlags, kDirtyMesh,
                                      kDirtyLocalBounds,  kDirtyCanvasBounds, kDirtyClipping, kDirtyColor,
                                      kDirtyInheritedAlpha, kDirtyMaterials};
    for (uint16_t bit : kOrder)
    {
        if ((bits & bit) == 0)
            continue;
        for (int target = 0; target < 2; ++target)
        {
            const CanvasRegistration& registration = GetRegistration(target == 1);
            // Skips a pop registration that is unused or belongs to other render data, and any
            // index beyond the current entries.
            if (registration.renderData != &data || registration.entryIndex < 0 ||
                registration.entryIndex >= static_cast<int32_t>(data.entries.size()))
                continue;
            ApplyToEntry(data.entries[registration.entryIndex], target == 1, bit);
        }
        // Only culling and the mesh affect the counts. With both bits set this runs twice, which
        // is harmless because the old share is replaced each time.
        if (bit == kDirtyCullFlags || bit == kDirtyMesh)
            UpdateTotals();
    }
    // These changes alone don't force new batches. The clipping setters still do, because they
    // raise kDirtyStructural as well.
    const uint16_t softBits = kDirtyTransform | kDirtyCanvasBounds | kDirtyLocalBounds | kDirtyClipping;
    if ((bits & kDirtyStructural) != 0 || (bits & 0x3FF & ~softBits) != 0)
        data.flags |= kCanvasRebuildBatches;
    m_DirtyBits = 0;
}

// ---------------------------------------------------------------------------
// Change notifications

void CanvasRenderer::OnTransformChanged()
{
    // On a pixel-perfect canvas outside world mode, a move is also announced as a change of rect
    // dimensions, as snapping to pixels depends on position.
    if (m_Canvas != nullptr && m_Canvas->GetRenderMode() != kRenderModeWorld && m_Canvas->GetPixelPerfect())
    {
        MessageData data;
        GetGameObject().SendMessageAny(kMsgOnRectTransformDimensionsChange, data);
    }
    MarkDirty(0x813);
}

void CanvasRenderer::OnSiblingOrderChanged()
{
    // The order of siblings changes neither mesh nor matrix, so a new element list is enough and
    // no dirty bits are raised.
    if (m_MainRegistration.renderData != nullptr && m_MainRegistration.renderData->canvas != nullptr)
        m_MainRegistration.renderData->canvas->MarkFlags(kCanvasRebuildElementList);
}

// Rebuild marks start at the parent of the current canvas, so that has to be read before
// detaching. The renderer then has no canvas until it is registered or looks one up again.
void CanvasRenderer::OnCanvasHierarchyChanged()
{
    if (m_Canvas != nullptr)
        MarkUpwardsUntilEntries(m_Canvas->GetParentCanvas());
    AttachToCanvas(nullptr);
}

// Drains both polled change systems for the whole renderer type. Renderers without registered
// interests are skipped, though their reported changes are consumed too.
void CanvasRenderer::ApplyPendingHierarchyChanges()
{
    dynamic_array<CanvasRenderer*> changed(kMemTempAlloc);
    CollectChanged(s_SiblingChangeSystem, changed);
    for (CanvasRenderer* renderer : changed)
        if (renderer->m_InterestsRegistered)
            renderer->OnSiblingOrderChanged();
    // CollectChanged appends, so without this the reordered renderers would be treated as moved as
    // well.
    changed.clear_dealloc();
    CollectChanged(s_TransformChangeSystem, changed);
    for (CanvasRenderer* renderer : changed)
        if (renderer->m_InterestsRegistered)
            renderer->OnTransformChanged();
}

// ---------------------------------------------------------------------------
// Lifecycle

void CanvasRenderer::SetInterests(bool on)
{
    // The change systems are bound to the renderer type; the flag decides
    // whether this renderer reacts to what they report.
    m_InterestsRegistered = on;
}

// An inactive renderer is left alone. The first call after a deactivation turns change reactions
// back on, and an unregistered renderer then looks for its canvas, unless the lowest bit of mode
// is set.
void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    if (!IsActive(*this))
        return;
    if (!m_InterestsRegistered)
    {
        SetInterests(true);
        MarkDirty(0xC02);
    }
    if ((mode & 1) == 0 && !IsRegistered())
    {
        Canvas* canvas = FindCanvasUpwards(TransformOf(*this));
        AttachToCanvas(canvas);
        MarkUpwardsUntilEntries(canvas);
    }
}

// Does its work once, since the interest flag is off on a second call. Only mode 0 looks for the
// canvas again and marks the renderer; other modes just stop it reacting to changes.
void CanvasRenderer::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (!m_InterestsRegistered)
        return;
    if (mode == 0)
    {
        // Changes still pending for this renderer are taken now: it will not
        // hear of them while it is inactive.
        if (FindCanvasAgain())
            MarkDirty(0x813);
        MarkDirty(0x813);
    }
    SetInterests(false);
}

// Leaves the pending list and the canvas pointer only; the entries stay registered until
// CleanupBeforeDestroy.
void CanvasRenderer::WillDestroyComponent() { AttachToCanvas(nullptr); }

void CanvasRenderer::CleanupBeforeDestroy()
{
    if (IsRegistered())
    {
        CanvasRenderData& data = *m_MainRegistration.renderData;
        // Batch work may still be reading the entries, so the wait must come before they are
        // changed.
        if (data.canvas != nullptr)
            WaitForCanvasBatches(data.canvas->GetBatchData());
        for (int target = 0; target < 2; ++target)
        {
            CanvasRegistration& registration = GetRegistration(target == 1);
            if (registration.renderData != &data)
                continue;
            if (registration.entryIndex >= 0 && registration.entryIndex < static_cast<int32_t>(data.entries.size()))
            {
                CanvasElementEntry& entry = data.entries[registration.entryIndex];
                // The entry is emptied but not erased: removing it would shift the entries after
                // it and break the indices other renderers hold.
                entry.ReleaseMesh();
                entry.drawCount = 0;
            }
            // The canvas keeps the slot; it no longer points here.
            if (registration.registrationIndex >= 0 &&
                registration.registrationIndex < static_cast<int32_t>(data.registrations.size()) &&
                data.registrations[registration.registrationIndex] == &registration)
                data.registrations[registration.registrationIndex] = nullptr;
        }
        data.vertexTotal = std::max(0, data.vertexTotal - m_VertexContribution);
        data.indexTotal = std::max(0, data.indexTotal - m_IndexContribution);
        data.flags |= kCanvasRebuildBatches | kCanvasRebuildElementList;
        ClearRegistrations();
    }
    // Clear also marks the renderer dirty, which files it again. It therefore comes after the
    // registrations are gone and before the removal from the pending list, and m_Canvas must stay
    // set until then because it names the list.
    Clear();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, this);
    m_Canvas = nullptr;
    m_DirtyBits = 0;
    Super::CleanupBeforeDestroy();
}

void CanvasRenderer::CheckConsistency()
{
    Super::CheckConsistency();
    if (m_MainRegistration.renderData != nullptr && m_MainRegistration.renderData->canvas != nullptr)
        m_MainRegistration.renderData->canvas->MarkFlags(kCanvasRebuildElementList);
}

// ---------------------------------------------------------------------------
// Start-up

void CanvasRenderer::InitializeClass()
{
    // Without a dispatcher the handles stay at -1 and no changes are reported. These two systems
    // are polled through CollectChanged, while the parent system below calls OnParentsChanged
    // itself.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_TransformChangeSystem < 0)
            s_TransformChangeSystem = dispatch->RegisterSystemForType(
                "gCanvasRendererTransformGlobalTRSChangeSystem", CanvasRenderer::GetTypeStatic(),
                kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
        if (s_SiblingChangeSystem < 0)
            s_SiblingChangeSystem = dispatch->RegisterSystemForType("gCanvasRendererSiblingHierarchyChangeSystem",
                                                                    CanvasRenderer::GetTypeStatic(),
                                                                    kTransformChangeSiblingOrder);
    }
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch(); dispatch && s_ParentChangeSystem < 0)
        s_ParentChangeSystem = dispatch->RegisterSystemForType("gCanvasRendererParentHierarchyChangeSystem",
                                                               CanvasRenderer::GetTypeStatic(), 4, OnParentsChanged);
}

void CanvasRenderer::PostInitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    // Both handlers cast the receiver straight to CanvasRenderer, which holds because they are
    // registered for that type.
    handler.RegisterMessageCallback(CanvasRenderer::GetTypeStatic(), kMsgOnCanvasGroupChanged, HandleGroupChanged, nullptr);
    handler.RegisterMessageCallback(CanvasRenderer::GetTypeStatic(), kMsgOnCanvasHierarchyChanged, HandleHierarchyChanged,
                                    nullptr);
}

void CanvasRenderer::CleanupClass()
{
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch(); dispatch && s_ParentChangeSystem >= 0)
        dispatch->UnregisterSystem(s_ParentChangeSystem);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_SiblingChangeSystem >= 0)
            dispatch->UnregisterSystem(s_SiblingChangeSystem);
        if (s_TransformChangeSystem >= 0)
            dispatch->UnregisterSystem(s_TransformChangeSystem);
    }
    // Back to -1, so that a later InitializeClass registers the systems again instead of keeping
    // stale handles.
    s_TransformChangeSystem = -1;
    s_SiblingChangeSystem = -1;
    s_ParentChangeSystem = -1;
}
}

void RegisterCanvasRendererType()
{
    RegisterTypeWithModule(UI::CanvasRenderer::s_TypeRecord, "UI", ProduceHelper<UI::CanvasRenderer>,
                           UI::CanvasRenderer::InitializeClass, UI::CanvasRenderer::PostInitializeClass,
                           UI::CanvasRenderer::CleanupClass);
}
