#pragma once
// The component through which a UI element hands its geometry and render
// state to its canvas. What the managed side sets is kept here and recorded
// as dirty bits; the canvas update copies the changed parts into the
// renderer's element entries.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/Utilities/DynamicArray.h"

class Material;
class Mesh;
class Texture;
struct MeshGeometryData;

namespace UI
{
enum CanvasRendererDirtyBits : uint16_t
{
    kDirtyCanvasBounds = 0x001,
    kDirtyTransform = 0x002,
    kDirtyLocalBounds = 0x004,
    kDirtyMaterials = 0x008,
    kDirtyClipping = 0x010,
    kDirtyMesh = 0x020,
    kDirtyColor = 0x040,
    kDirtyInheritedAlpha = 0x080,
    kDirtyReinitialise = 0x100,
    kDirtyCullFlags = 0x200,
    kDirtyEvenIfInactive = 0x400,
    kDirtyStructural = 0x800,
    kDirtyAll = 0xBFF,
};

class CanvasRenderer : public Vezoz::Component
{
    DECLARE_RUNTIME_TYPE(CanvasRenderer, Vezoz::Component)
public:
    explicit CanvasRenderer(MemLabelId label);
    ~CanvasRenderer() override;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_CullTransparentMesh, "m_CullTransparentMesh", kFieldMetaNotBindable);
    }

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;
    void Deactivate(int mode) override;

    // Managed-facing operations.
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    void SetMesh(Mesh* mesh);
    // Takes over one reference to the block (null for none) and its bounds.
    // Kept, the block let go may come back from TakeSpareGeometry.
    void SetGeometry(MeshGeometryData* geometry, const AABB& bounds, bool keepPrevious = false);
    // The block kept from the hand-over before, for writing the next geometry
    // into, when nothing else holds it any more (no canvas entry, no batch
    // job, no mesh); else null. The caller owns the reference.
    MeshGeometryData* TakeSpareGeometry();
    void Clear();
    int32_t GetMaterialCount() const { return int32_t(m_Materials.size()); }
    void SetMaterialCount(int32_t count);
    int32_t GetPopMaterialCount() const { return int32_t(m_PopMaterials.size()); }
    void SetPopMaterialCount(int32_t count);
    void SetMaterial(Material* material, int32_t index);
    void SetPopMaterial(Material* material, int32_t index);
    int32_t GetMaterialID(int32_t index) const;
    int32_t GetPopMaterialID(int32_t index) const;
    void SetTexture(Texture* texture);
    void SetAlphaTexture(Texture* texture);
    void EnableRectClipping(float x, float y, float width, float height);
    void DisableRectClipping();
    bool GetCull() const { return m_Cull; }
    void SetCull(bool cull);
    bool GetCullTransparentMesh() const { return m_CullTransparentMesh; }
    void SetCullTransparentMesh(bool value) { m_CullTransparentMesh = value; }
    bool GetHasPopInstruction() const { return m_HasPopInstruction != 0; }
    void SetHasPopInstruction(bool value);
    int32_t GetAbsoluteDepth() const { return m_MainRegistration.absoluteDepth; }
    bool HasMoved();

    // Engine-internal operations.
    void RegisterWithCanvas(Canvas& canvas, bool pop);
    void SyncRendererChanges();
    void AttachToCanvas(Canvas* canvas);
    bool FindCanvasAgain();
    void OnTransformChanged();
    void OnSiblingOrderChanged();
    void OnCanvasHierarchyChanged();
    void MarkDirty(uint16_t bits);
    // Registrations of the renderer's entries, cleared by the canvas's rebuild.
    void ClearRegistrations();
    void SetAbsoluteDepth(bool pop, int32_t depth) { (pop ? m_PopRegistration : m_MainRegistration).absoluteDepth = depth; }
    CanvasRegistration& GetRegistration(bool pop) { return pop ? m_PopRegistration : m_MainRegistration; }
    bool IsRegistered() const { return m_MainRegistration.renderData != nullptr; }

    Canvas* GetCanvas() const { return m_Canvas; }
    uint16_t GetDirtyBits() const { return m_DirtyBits; }
    // Where the canvas manager listed the renderer for its pending changes;
    // the manager checks the slot before it trusts it.
    uint32_t GetDirtySlot() const { return m_DirtySlot; }
    void SetDirtySlot(uint32_t slot) { m_DirtySlot = slot; }
    bool GetRectClipping() const { return m_RectClipping; }
    const Vector4f& GetClipRect() const { return m_ClipRect; }
    int32_t GetTextureID() const { return m_Texture; }
    int32_t GetAlphaTextureID() const { return m_AlphaTexture; }
    const Vector4f& GetTextureParameters() const { return m_TextureParameters; }
    int32_t GetVertexContribution() const { return m_VertexContribution; }
    // The geometry last handed over, or null.
    const MeshGeometryData* GetMeshData() const { return m_MeshData; }

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    // Runs the pending sibling and transform changes of every renderer.
    static void ApplyPendingHierarchyChanges();

private:
    void SetInterests(bool on);
    void ApplyToEntry(CanvasElementEntry& entry, bool pop, uint16_t bits);
    void UpdateTotals();
    void MarkCanvasChainForRebuild(Canvas* canvas);
    void ReleaseGeometry();

    ColorRGBAf m_Color;
    MeshGeometryData* m_MeshData;
    MeshGeometryData* m_SpareMeshData;
    MinMaxAABB m_LocalBounds;
    dynamic_array<int32_t> m_Materials;
    dynamic_array<int32_t> m_PopMaterials;
    int32_t m_Texture;
    int32_t m_AlphaTexture;
    Vector4f m_TextureParameters;
    bool m_Alpha8Texture;
    uint16_t m_DirtyBits;
    uint32_t m_DirtySlot;
    bool m_Cull;
    bool m_CullTransparentMesh;
    bool m_RectClipping;
    Vector4f m_ClipRect;
    int32_t m_HasPopInstruction;
    Canvas* m_Canvas;
    int32_t m_VertexContribution;
    int32_t m_IndexContribution;
    bool m_InterestsRegistered;
    CanvasRegistration m_MainRegistration;
    CanvasRegistration m_PopRegistration;
};
}

void RegisterCanvasRendererType();
