#pragma once
// The UI canvas component: owns a tree of UI elements, sizes its rect
// transform for the screen-space modes, links itself to an enclosing canvas
// or to the canvas manager and keeps its element entries in hierarchy order.
#include <cstdint>

#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/UI/CanvasBatching.h"
#include "Runtime/Utilities/DynamicArray.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class CanvasRenderer;
class RectTransform;
struct CanvasRenderData;

enum CanvasRenderMode : int32_t
{
    kRenderModeOverlay = 0,
    kRenderModeCamera = 1,
    kRenderModeWorld = 2,
};

enum CanvasRenderDataFlags : uint16_t
{
    kCanvasRebuildBatches = 2,
    kCanvasRebuildElementList = 4,
};

// Where a renderer's entry sits in its canvas.
struct CanvasRegistration
{
    CanvasRenderData* renderData = nullptr;
    int32_t entryIndex = -1;
    int32_t registrationIndex = -1;
    int32_t absoluteDepth = -1;
    CanvasRenderer* renderer = nullptr;
};

struct CanvasRenderData
{
    CanvasRenderData() : registrations(kMemRenderer), entries(kMemRenderer) {}
    Matrix4x4f rootWorldToLocal;
    // Null slots are registrations of renderers that left.
    dynamic_array<CanvasRegistration*> registrations;
    dynamic_array<CanvasElementEntry> entries;
    int32_t vertexTotal = 0;
    int32_t indexTotal = 0;
    uint16_t flags = 0;
    Canvas* canvas = nullptr;
};

class Canvas : public Behaviour
{
    DECLARE_RUNTIME_TYPE(Canvas, Behaviour)
public:
    explicit Canvas(MemLabelId label);
    ~Canvas() override;

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    void CleanupBeforeDestroy() override;
    void WillDestroyComponent() override;

    // Releases the batch data and asks for a full rebuild.
    virtual void InvalidateBatches();

    // Managed-facing queries and setters.
    int32_t GetRenderMode() const;
    int32_t GetStoredRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int32_t mode);
    bool IsRootCanvas() const { return m_ParentCanvas == nullptr; }
    Canvas& GetRootCanvas();
    const Canvas& GetRootCanvas() const;
    Canvas& GetSortingRoot();
    const Canvas& GetSortingRoot() const;
    Canvas& GetPixelPerfectSource();
    Camera* GetCamera() const;
    void SetCamera(Camera* camera);
    float GetScaleFactor() const;
    void SetScaleFactor(float value);
    float GetReferencePixelsPerUnit() const;
    void SetReferencePixelsPerUnit(float value);
    bool GetPixelPerfect() const;
    void SetPixelPerfect(bool value);
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value);
    bool GetReceivesEvents() const { return m_ReceivesEvents; }
    void SetReceivesEvents(bool value) { m_ReceivesEvents = value; }
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float value);
    int32_t GetRenderOrder() const;
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSorting(bool value);
    int32_t GetSortingOrder() const;
    void SetSortingOrder(int32_t value);
    int32_t GetSortingLayerID() const;
    void SetSortingLayerID(int32_t id);
    int32_t GetSortingLayerValue() const;
    int32_t GetTargetDisplay() const;
    void SetTargetDisplay(int32_t display);
    int32_t GetAdditionalShaderChannels() const { return m_AdditionalShaderChannelsFlag; }
    void SetAdditionalShaderChannels(int32_t value);
    float GetSortingBucketNormalizedSize() const { return m_SortingBucketNormalizedSize; }
    void SetSortingBucketNormalizedSize(float value);

    // Engine-internal operations.
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const dynamic_array<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedOrder() const { return m_NestedOrder; }
    void SetNestedOrder(float order) { m_NestedOrder = order; }
    bool IsBeingDestroyed() const { return m_BeingDestroyed; }
    CanvasRenderData& GetRenderData() { return m_RenderData; }
    const CanvasRenderData& GetRenderData() const { return m_RenderData; }
    CanvasBatchData& GetBatchData() { return m_BatchData; }
    bool IsAddedToManager() const { return m_AddedToManager; }

    void DriveRectTransform(bool placeCameraCanvas);
    void PlaceInFrontOfCamera();
    void UpdateCanvas(bool driveRectTransform);
    // Builds the batches an update left for later: without graphics they
    // are built only when asked for.
    void BuildPendingBatches();
    void UpdateParentCanvas();
    void OnOverrideSortingChanged();
    void AddChildCanvas(Canvas* child);
    void RemoveChildCanvas(Canvas* child);
    void RebuildElementList();
    void AssignAbsoluteDepths();
    const MinMaxAABB& GetCanvasBounds();
    void MarkBoundsDirtyUpwards();
    void RefreshRootMatrix();
    void MarkFlags(uint16_t flags) { m_RenderData.flags |= flags; }
    void MarkParentsForElementRebuild();
    // The combined group alpha gate: false when nothing of it is drawn.
    bool GroupAlphaAboveZero();
    void ReleaseEntries();
    // Sends "OnRectTransformDimensionsChange" to the root's transform and
    // every descendant.
    void SendDimensionsChangedToHierarchy();

    // Start-up of the canvas types (the ordered start-up of the UI module).
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();
    static int32_t GetTransformChangeSystem();
    static int32_t GetSiblingChangeSystem();
    static int32_t GetParentChangeSystem();

protected:
    void RegisterWithManagers() override;
    void UnregisterFromManagers() override;

private:
    void LinkToPlace();
    void UnlinkFromPlace();
    void SetChangeInterests(bool on);
    void RefreshSortingLayerValue();
    void SortNestedCanvases();
    void NumberCanvas(Canvas& canvas, int32_t& counter);
    void BuildBatches(bool drawn);
    void ComputeDrivenSize(Camera* camera, float& w, float& h, float& s);
    bool DrivenRectInPlace(RectTransform& rect, int32_t mode, const Camera* camera, float w, float h, float s);

    int32_t m_RenderMode;
    PPtr<Camera> m_Camera;
    Matrix4x4f m_OverlayProjection;
    CanvasRenderData m_RenderData;
    CanvasBatchData m_BatchData;
    Canvas* m_ParentCanvas;
    float m_NestedOrder;
    float m_ScaleFactor;
    float m_ReferencePixelsPerUnit;
    bool m_PixelPerfect;
    bool m_OverridePixelPerfect;
    bool m_ReceivesEvents;
    float m_PlaneDistance;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int8_t m_TargetDisplay;
    bool m_OverrideSorting;
    MinMaxAABB m_Bounds;
    bool m_BoundsDirty;
    float m_SortingBucketNormalizedSize;
    bool m_BeingDestroyed;
    int32_t m_AdditionalShaderChannelsFlag;
    float m_CachedPlaneDistance;
    bool m_CachedPixelPerfect;
    bool m_CachedOverrideSorting;
    float m_CachedBucketSize;
    int16_t m_SortingLayerValue;
    bool m_AddedToManager;
    // What the last drive of the root's rect computed and left: driven again
    // with the same sizes over a hierarchy where nothing moved, every setter
    // would find its value in place.
    struct DrivenRect
    {
        bool valid = false;
        int32_t mode = 0;
        const Camera* camera = nullptr;
        float width = 0.0f;
        float height = 0.0f;
        float scale = 0.0f;
        float scaleFactor = 0.0f;
        Vector2f anchoredPosition;
        Vector3f localPosition;
        Quaternionf localRotation;
        Vector3f localScale;
    };
    DrivenRect m_Driven;
    bool m_ChangeInterests;
    dynamic_array<Canvas*> m_NestedCanvases;
};

template<class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera");
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
    transfer.Transfer(m_AdditionalShaderChannelsFlag, "m_AdditionalShaderChannelsFlag");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kFieldMetaNotBindable | kFieldMetaRecorded);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kFieldMetaRecorded);
    transfer.Transfer(m_TargetDisplay, "m_TargetDisplay", kFieldMetaRecorded);
    // Old data predates the channel flag: UV1, normal and tangent.
    if (transfer.IsReading() && transfer.IsVersionAtMost(2))
        m_AdditionalShaderChannelsFlag = 25;
}

// The nearest enclosing canvas of a game object (its own first).
Canvas* FindCanvasUpwards(Transform* transform);
}

void RegisterCanvasType();
