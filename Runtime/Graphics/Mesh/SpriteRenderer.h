#pragma once

// The renderer component that draws a sprite with one material: simple (the
// sprite's own mesh), sliced (borders kept, centre stretched to m_Size) or
// tiled (centre and edges repeated). Sliced and tiled meshes live in the
// renderer's own render data, generated on a job that is completed before the
// data is read. Colour, flips and mask interaction go into the node record.

#include <cstdint>

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"

class SpriteRenderer;
struct SpriteTilingResult;

enum SpriteDrawMode : int32_t
{
    kSpriteDrawModeSimple = 0,
    kSpriteDrawModeSliced = 1,
    kSpriteDrawModeTiled = 2,
};

enum SpriteTileMode : int32_t
{
    kSpriteTileModeContinuous = 0,
    kSpriteTileModeAdaptive = 1,
};

enum SpriteMaskInteraction : int32_t
{
    kSpriteMaskInteractionNone = 0,
    kSpriteMaskInteractionVisibleInside = 1,
    kSpriteMaskInteractionVisibleOutside = 2,
};

enum SpriteSortPoint : int32_t
{
    kSpriteSortPointCenter = 0,
    kSpriteSortPointPivot = 1,
};

// What "OnSpriteTilingPropertyChange" carries to the game object's components.
struct SpriteTilingProperty
{
    Vector4f border;
    Vector2f pivot;
    Vector2f oldSize;
    Vector2f newSize;
    int32_t drawMode;
    bool adaptiveTiling;
    float adaptiveTilingThreshold;

    friend bool operator==(const SpriteTilingProperty& a, const SpriteTilingProperty& b);
    friend bool operator!=(const SpriteTilingProperty& a, const SpriteTilingProperty& b) { return !(a == b); }

    // The stored form a collider keeps of it.
    static const char* GetTypeString() { return "SpriteTilingProperty"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(border, "border");
        transfer.Transfer(pivot, "pivot");
        transfer.Transfer(oldSize, "oldSize");
        transfer.Transfer(newSize, "newSize");
        transfer.Transfer(adaptiveTilingThreshold, "adaptiveTilingThreshold");
        transfer.Transfer(drawMode, "drawMode");
        transfer.Transfer(adaptiveTiling, "adaptiveTiling");
        transfer.Align();
    }
};

// The per-node record of a sprite draw (48 bytes of node scratch): one
// reference on each block.
struct SpriteRenderNodeData
{
    SpriteMeshBuffers* buffers;
    SpriteMeshData* mesh;
    ColorRGBAf color;
    uint8_t flipX;
    uint8_t flipY;
    int32_t maskInteraction;
    GfxBuffer* deformationBuffer;
};
static_assert(sizeof(SpriteRenderNodeData) == 48, "48 bytes of node scratch");

class SpriteRenderer : public Renderer, public SpriteUser
{
    DECLARE_RUNTIME_TYPE(SpriteRenderer, Renderer)
public:
    DECLARE_OBJECT_SERIALIZE()
    explicit SpriteRenderer(MemLabelId label);
    ~SpriteRenderer() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // A renderer added to a game object starts from these.
    void ResetFromContext() override { ResetDefaults(); }
    void ResetDefaults();
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodeArgs& args) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // SpriteUser
    void OnSpriteDestroyed() override { ReleaseSprite(); }
    void OnSpriteChanged() override { SpriteChanged(); }

    void ReleaseSprite();
    void SpriteChanged();
    void RefreshSprite(bool updateBounds);

    void SetSprite(InstanceID sprite);
    InstanceID GetSpriteID() const { return m_Sprite.GetInstanceID(); }
    // The tiling state the renderer tells its colliders about; false without a sprite.
    bool GetSpriteTilingProperty(SpriteTilingProperty& property) const;
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    void SetDrawMode(int32_t mode);
    int32_t GetDrawMode() const { return m_DrawMode; }
    void SetSize(const Vector2f& size);
    const Vector2f& GetSize() const { return m_Size; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetMaskInteraction(int32_t interaction);
    int32_t GetMaskInteraction() const { return m_MaskInteraction; }
    void SetSpriteSortPoint(int32_t point) { m_SpriteSortPoint = point; }
    int32_t GetSpriteSortPoint() const { return m_SpriteSortPoint; }
    void SetTileMode(int32_t mode);
    int32_t GetTileMode() const { return m_SpriteTileMode; }
    void SetAdaptiveModeThreshold(float threshold);
    float GetAdaptiveModeThreshold() const { return m_AdaptiveModeThreshold; }
    bool GetWasSpriteAssigned() const { return m_WasSpriteAssigned; }

    // The local bounds of the given draw mode.
    AABB GetSpriteLocalAABB(int32_t drawMode) const;
    void SetupMaterialProperties();
    void PreserveScaleOnDrawModeChange();
    void UpdateRenderData();
    // queryOnly: answers whether drawing may go on without main-thread work.
    bool PrepareRenderData(bool queryOnly);
    // The data that draws: the sliced data when it holds a complete mesh in
    // sliced and tiled modes, else the sprite's; null without a sprite.
    SpriteRenderData* GetRenderData();
    SpriteRenderData& GetSlicedRenderData() { return *m_SlicedRenderData; }
    bool IsGeometryPending() const { return m_GeometryPending; }

    // Whether a preparation job may fill this renderer's node without any
    // work: the sprite resolved, its mesh complete and on the device, the
    // materials ready. Otherwise the main thread prepares it.
    bool IsReadyForJobPreparation() const;
    // Fills the node from prepared data; 0xFFFFFFFF when none is added. Off
    // the main thread nothing is loaded or built on the way.
    uint32_t FillSpriteRenderNode(RenderNode* nodes, const RenderNodeArgs& args, bool onMainThread);

private:
    SpriteRenderData* RenderDataForNode() const;
    void CompleteTilingFence();
    void ScheduleTilingJob();
    void ApplyTilingResult();

    Sprite* m_CachedSprite;
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color;
    bool m_FlipX;
    bool m_FlipY;
    int32_t m_MaskInteraction;
    int32_t m_SpriteSortPoint;
    JobFence m_TilingFence;
    SpriteRenderData* m_SlicedRenderData;
    Vector2f m_Size;
    int32_t m_DrawMode;
    float m_AdaptiveModeThreshold;
    int32_t m_SpriteTileMode;
    int32_t m_PreviousDrawMode;
    bool m_WasSpriteAssigned;
    bool m_GeometryPending;
    // A fill job ran since its mesh last went to the device.
    bool m_TilingScheduled;
    SpriteTilingResult* m_TilingResult;
};

template<class TransferFunction>
void SpriteRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Sprite, "m_Sprite");
    transfer.Transfer(m_Color, "m_Color", kFieldMetaFlowStyle);
    transfer.Align();
    transfer.Transfer(m_FlipX, "m_FlipX");
    transfer.Transfer(m_FlipY, "m_FlipY");
    transfer.Align();
    transfer.Transfer(m_DrawMode, "m_DrawMode");
    transfer.Transfer(m_Size, "m_Size", kFieldMetaFlowStyle);
    transfer.Transfer(m_AdaptiveModeThreshold, "m_AdaptiveModeThreshold");
    transfer.Transfer(m_SpriteTileMode, "m_SpriteTileMode");
    transfer.Transfer(m_WasSpriteAssigned, "m_WasSpriteAssigned", 0x800001);
    transfer.Align();
    transfer.Transfer(m_MaskInteraction, "m_MaskInteraction");
    transfer.Transfer(m_SpriteSortPoint, "m_SpriteSortPoint", 0x800000);
}

// The sprite node callbacks.
void DrawSpriteNode(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh);
void DrawSpriteNodeFromBuffers(const RenderNodeQueue& queue, uint32_t nodeIndex, int32_t channels, uint32_t subMesh);
void DrawSpriteNodesBatched(const RenderNodeQueue& queue, const RenderNodeBatch& batch, int32_t channels);
// The picture a batch keeps of a sprite run that covers its whole target
// (a temporary render texture) goes back to the pool.
void ReleaseCoveredRunPicture();
void CleanupSpriteRenderNode(RenderNode& node);

// Node bounds placed at the sprite's pivot.
void SetRenderNodeLocalBounds(RenderNode& node, const AABB& localBounds);
// Sprite nodes' world positions snap to multiples of the unit (0: off).
void SetSpritePositionSnappingUnit(float unit);
float GetSpritePositionSnappingUnit();
void SnapRenderNodePosition(RenderNode& node, float unit);
void SetRenderNodeBoundsAtPivot(const Sprite& sprite, RenderNode& node, bool flipX, bool flipY);
void SetRenderNodeBoundsAtPivotForSize(RenderNode& node, const AABB& bounds, const Vector2f& pivot, bool flipX, bool flipY);

// The device stencil state of a mask interaction (0, 1, 2), made on first use.
struct DeviceStencilState;
const DeviceStencilState* GetSpriteMaskStencilState(int32_t maskInteraction);

// Node preparation of sprite renderers, registered for their type: a job
// fills the nodes of ready renderers and hands the rest to the main thread.
struct RenderNodePrepareRun;
void PrepareSpriteRenderNodes(RenderNodePrepareRun& run);
void PrepareSpriteRenderNodesJob(RenderNodePrepareRun& run);

void RegisterSpriteRendererType();

// The rect transforms' sprite query: a game object's sprite renderer and
// the size and bounds of its sprite.
struct RectTransformSpriteInfo;
bool QuerySpriteForRectTransform(GameObject& gameObject, RectTransformSpriteInfo& info);
