// The canvas component, in this order:
//   tree queries: root and sorting root, pixel-perfect source, camera, render mode
//   managed-facing values: scale factor, pixels per unit, pixel perfection, sorting, target display
//   linking: place in the tree, child canvases, the parent canvas, the root matrix
//   sizing and placement: the driven rect transform, the plane in front of the camera
//   the update (UpdateCanvas)
//   element list: rebuild, nested order, depths, bounds, batch invalidation
//   lifecycle: change interests, the managers, destruction, AwakeAfterLoad, consistency
//   start-up: class initialisation and the change systems

#include "Runtime/UI/Canvas.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(UI::Canvas, &Behaviour::s_TypeRecord, "Canvas", "UI", 223, kRuntimeTypeConcrete, kRuntimeTypeSealed);

IMPLEMENT_OBJECT_SERIALIZE(UI::Canvas)

namespace UI
{
namespace
{
    // Handles shared by all canvases, -1 while unregistered. InitializeClass fills them and
    // CleanupClass resets them; CollectChanged adds nothing for a negative handle.
    TransformChangeSystemHandle s_TransformChangeSystem = -1;
    TransformChangeSystemHandle s_SiblingChangeSystem = -1;
    TransformHierarchyChangeSystemHandle s_ParentChangeSystem = -1;

    // Lower bound applied by the setters of the scale factor and the pixels per unit. The factor
    // must stay above zero because DriveRectTransform divides the rect's size by it.
    constexpr float kMinimumScale = 0.0001f;

    Transform* TransformOf(const Vezoz::Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }

    RectTransform* RectTransformOf(const Vezoz::Component& component)
    {
        Transform* transform = TransformOf(component);
        return transform != nullptr && transform->Is<RectTransform>() ? static_cast<RectTransform*>(transform) : nullptr;
    }

    bool IsActive(const Vezoz::Component& component)
    {
        GameObject* gameObject = component.GetGameObjectPtr();
        return gameObject != nullptr && gameObject->IsActiveInHierarchy();
    }

    void BroadcastHierarchyChanged(Transform* transform)
    {
        if (transform == nullptr)
            return;
        MessageData data;
        transform->BroadcastMessageAny(kMsgOnCanvasHierarchyChanged, data);
    }

    Canvas* CanvasOf(Transform* transform)
    {
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        return gameObject != nullptr ? gameObject->QueryComponent<Canvas>() : nullptr;
    }

    // The view's extent at distance d in front of the camera.
    float ViewHeightAt(const Camera& camera, float distance)
    {
        // An orthographic view is equally high at each distance, and the size is half that height:
        // size 5 gives 10.
        if (camera.GetOrthographic())
            return camera.GetOrthographicSize() * 2.0f;
        const float fov = camera.IsPhysicalMode() ? camera.GetFittedFieldOfView() : camera.GetFieldOfView();
        // The field of view is the full vertical angle in degrees, so half of it, in radians, goes
        // to the tangent. 60 degrees at distance 100 gives 2 * 100 * tan(30 degrees), about 115.5.
        return 2.0f * distance * std::tan(fov * 0.5f * 3.14159265358979f / 180.0f);
    }

    // Unit direction, in camera space, from the camera to the centre of its view. The lens shift
    // is a fraction of the view's size, so it is scaled by the view's width and height at distance
    // 1, where the forward part is 1. Without a physical camera this is straight ahead.
    Vector3f LensShiftDirection(const Camera& camera)
    {
        if (!camera.IsPhysicalMode())
            return Vector3f(0.0f, 0.0f, 1.0f);
        const float height = ViewHeightAt(camera, 1.0f);
        const Vector2f shift = camera.GetFittedLensShift();
        Vector3f direction(shift.x * height * camera.GetAspect(), shift.y * height, 1.0f);
        return direction / Magnitude(direction);
    }

    // Stores the bounds twice with opposite signs: minimum and negated maximum, then maximum and
    // negated minimum. Bounds from (1, 2) to (5, 6) become 1, 2, -5, -6, 5, 6, -1, -2.
    void FillRectangle(CanvasElementEntry& entry)
    {
        const Vector3f& mn = entry.canvasBounds.m_Min;
        const Vector3f& mx = entry.canvasBounds.m_Max;
        const float values[8] = {mn.x, mn.y, -mx.x, -mx.y, mx.x, mx.y, -mn.x, -mn.y};
        std::copy(values, values + 8, entry.rectangle);
    }

    void SendDimensionsChanged(Transform* transform)
    {
        if (transform == nullptr)
            return;
        MessageData data;
        transform->BroadcastMessageAny(kMsgOnRectTransformDimensionsChange, data);
    }

    // Reading clears the change records, so each change is handed out once, to whichever canvas
    // asks first. Callers must therefore handle all the transforms they get, not just their own.
    // Entries can be null where an element has no transform.
    void CollectChanged(TransformChangeSystemHandle system, dynamic_array<Transform*>& out)
    {
        TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
        if (dispatch == nullptr || system < 0)
            return;
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        dispatch->GetAndClearChangedTransforms(system, changed);
        for (const TransformAccess& access : changed)
            out.push_back(access.hierarchy->transforms[access.index]);
    }

    // Callback of the parent change system. It runs inside the dispatch, so a canvas is linked to
    // its new parent canvas before the code that moved the transform continues.
    void OnParentsChanged(const TransformAccess* accesses, uint32_t count)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            Transform* transform = accesses[i].hierarchy->transforms[accesses[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            for (size_t c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Vezoz::Component* component = gameObject->GetComponentAtIndex(c);
                if (component != nullptr && component->Is<Canvas>())
                    static_cast<Canvas*>(component)->UpdateParentCanvas();
            }
        }
    }

    void HandleHierarchyChanged(void* receiver, int, MessageData&)
    {
        Canvas& canvas = *static_cast<Canvas*>(receiver);
        canvas.MarkFlags(kCanvasRebuildElementList);
        if (canvas.IsAddedToManager())
        {
            // The parent comes first: RefreshRootMatrix finds the root by following
            // m_ParentCanvas, and with the old link it would store the matrix of the old root.
            canvas.UpdateParentCanvas();
            canvas.RefreshRootMatrix();
            canvas.MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
        }
    }

    void RemoveFrom(dynamic_array<Canvas*>& list, Canvas* canvas)
    {
        auto it = std::find(list.begin(), list.end(), canvas);
        if (it != list.end())
            list.erase(it);
    }
}

// The search includes the given transform itself; callers that want a canvas strictly above pass
// the parent.
Canvas* FindCanvasUpwards(Transform* transform)
{
    for (; transform != nullptr; transform = transform->GetParent())
        if (Canvas* canvas = CanvasOf(transform))
            return canvas;
    return nullptr;
}

// The cached copies start equal to their fields, so the comparisons in AwakeAfterLoad find no
// change on a fresh canvas. A nested order of -1 means the canvas has not been seen by its
// parent's element walk.
Canvas::Canvas(MemLabelId label)
    : Behaviour(label),
      m_RenderMode(kRenderModeWorld),
      m_ParentCanvas(nullptr),
      m_NestedOrder(-1.0f),
      m_ScaleFactor(1.0f),
      m_ReferencePixelsPerUnit(100.0f),
      m_PixelPerfect(false),
      m_OverridePixelPerfect(false),
      m_ReceivesEvents(true),
      m_PlaneDistance(100.0f),
      m_SortingLayerID(0),
      m_SortingOrder(0),
      m_TargetDisplay(0),
      m_OverrideSorting(false),
      m_BoundsDirty(true),
      m_SortingBucketNormalizedSize(0.0f),
      m_BeingDestroyed(false),
      m_AdditionalShaderChannelsFlag(0),
      m_CachedPlaneDistance(100.0f),
      m_CachedPixelPerfect(false),
      m_CachedOverrideSorting(false),
      m_CachedBucketSize(0.0f),
      m_SortingLayerValue(0),
      m_AddedToManager(false),
      m_ChangeInterests(false),
      m_NestedCanvases(kMemRenderer)
{
    m_RenderData.canvas = this;
}

Canvas::~Canvas() = default;

// ---------------------------------------------------------------------------
// Tree queries

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const { return const_cast<Canvas*>(this)->GetRootCanvas(); }

// The nearest canvas, starting with this one, that overrides sorting, else the root. Sorting order
// and layer are read from it, and the absolute depths of the canvases that share it are counted
// from it.
Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (!canvas->m_OverrideSorting && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const { return const_cast<Canvas*>(this)->GetSortingRoot(); }

// Walks up until a canvas overrides the pixel-perfect setting; without one the root's value
// counts.
Canvas& Canvas::GetPixelPerfectSource()
{
    Canvas* canvas = this;
    while (!canvas->m_OverridePixelPerfect && canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

Camera* Canvas::GetCamera() const
{
    // The reference is resolved by instance ID on each call and checked for its type, so a camera
    // that no longer resolves comes back as null instead of a stale pointer.
    Object* object = PPtrResolve(m_Camera.GetInstanceID());
    return object != nullptr && object->Is<Camera>() ? static_cast<Camera*>(object) : nullptr;
}

void Canvas::SetCamera(Camera* camera)
{
    m_Camera = PPtr<Camera>(camera);
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

// Nested canvases take the mode of their root. A root in camera mode without a camera counts as
// overlay, so code that needs the stored choice reads m_RenderMode instead.
int32_t Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kRenderModeCamera && root.GetCamera() == nullptr)
        return kRenderModeOverlay;
    return root.m_RenderMode;
}

void Canvas::SetRenderMode(int32_t mode)
{
    if (mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

// ---------------------------------------------------------------------------
// Managed-facing values

float Canvas::GetScaleFactor() const { return GetRootCanvas().m_ScaleFactor; }

// The factor belongs to the root, so a call on a nested canvas changes the whole tree. NaN is
// ignored and small values are raised to kMinimumScale. The rect is driven before the dimension
// message goes out, so receivers see the new size.
void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, kMinimumScale);
    if (value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    root.DriveRectTransform(true);
    root.SendDimensionsChangedToHierarchy();
}

float Canvas::GetReferencePixelsPerUnit() const { return GetRootCanvas().m_ReferencePixelsPerUnit; }

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (std::isnan(value))
        return;
    value = std::max(value, kMinimumScale);
    if (value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.SendDimensionsChangedToHierarchy();
}

void Canvas::SendDimensionsChangedToHierarchy() { SendDimensionsChanged(TransformOf(GetRootCanvas())); }

bool Canvas::GetPixelPerfect() const { return const_cast<Canvas*>(this)->GetPixelPerfectSource().m_PixelPerfect; }

void Canvas::SetPixelPerfect(bool value)
{
    if (value == m_PixelPerfect)
        return;
    m_PixelPerfect = value;
    // The cached copy moves along with the field, or a later AwakeAfterLoad would take this change
    // for a new one and send the message again.
    m_CachedPixelPerfect = value;
    SendDimensionsChanged(TransformOf(*this));
}

void Canvas::SetOverridePixelPerfect(bool value)
{
    if (value == m_OverridePixelPerfect)
        return;
    m_OverridePixelPerfect = value;
    SendDimensionsChanged(TransformOf(*this));
}

void Canvas::SetPlaneDistance(float value)
{
    if (value == m_PlaneDistance)
        return;
    m_PlaneDistance = value;
    m_CachedPlaneDistance = value;
    if (IsRootCanvas())
    {
        DriveRectTransform(true);
        // Root canvases are sorted again here as well, since the order can depend on the distance
        // from the camera.
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
        MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
    }
}

int32_t Canvas::GetRenderOrder() const
{
    CanvasManager* manager = GetCanvasManagerPtr();
    return manager != nullptr ? manager->GetRenderOrder(this) : 0;
}

void Canvas::SetOverrideSorting(bool value)
{
    // A root canvas already sorts on its own, so there is nothing for it to override and the call
    // is ignored.
    if (m_ParentCanvas == nullptr || value == m_OverrideSorting)
        return;
    m_OverrideSorting = value;
    OnOverrideSortingChanged();
}

int32_t Canvas::GetSortingOrder() const { return GetSortingRoot().m_SortingOrder; }

void Canvas::SetSortingOrder(int32_t value)
{
    // Such a canvas shows the order of its sorting root, so writing its own value would have no
    // visible effect.
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    // Narrowed to 16 bits, so values outside -32768 to 32767 wrap: 40000 becomes -25536.
    m_SortingOrder = static_cast<int16_t>(value);
    if (GetRenderMode() == kRenderModeOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortCanvases();
}

int32_t Canvas::GetSortingLayerID() const { return GetSortingRoot().m_SortingLayerID; }

int32_t Canvas::GetSortingLayerValue() const { return GetSortingRoot().m_SortingLayerValue; }

void Canvas::SetSortingLayerID(int32_t id)
{
    // Layers play no part in sorting overlay canvases, and a nested canvas without its own sorting
    // takes the layer of its sorting root.
    if (GetRenderMode() == kRenderModeOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || !tags->IsSortingLayerUniqueIDValid(static_cast<uint32_t>(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RefreshSortingLayerValue();
}

void Canvas::RefreshSortingLayerValue()
{
    TagManager* tags = GetTagManagerPtr();
    // The layer's place in the sort order is looked up once and kept, so SortNestedCanvases
    // compares plain numbers. It has to be refreshed whenever the ID changes.
    m_SortingLayerValue =
        tags != nullptr ? static_cast<int16_t>(tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID))) : 0;
}

int32_t Canvas::GetTargetDisplay() const { return GetRootCanvas().m_TargetDisplay; }

void Canvas::SetTargetDisplay(int32_t display) { m_TargetDisplay = static_cast<int8_t>(display); }

void Canvas::SetAdditionalShaderChannels(int32_t value)
{
    if (value == m_AdditionalShaderChannelsFlag)
        return;
    m_AdditionalShaderChannelsFlag = value;
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

void Canvas::SetSortingBucketNormalizedSize(float value)
{
    if (std::isnan(value))
        return;
    m_SortingBucketNormalizedSize = std::clamp(value, 0.0f, 1.0f);
    m_CachedBucketSize = m_SortingBucketNormalizedSize;
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

// ---------------------------------------------------------------------------
// Linking

void Canvas::LinkToPlace()
{
    // A canvas stands in one of two places: the manager's list if it is a root or overrides
    // sorting, else its parent's nested list. UnlinkFromPlace makes the same test, so a canvas
    // must be unlinked before m_ParentCanvas or m_OverrideSorting changes, or the wrong list is
    // searched.
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->AddCanvas(this);
    }
    else
        m_ParentCanvas->AddChildCanvas(this);
}

void Canvas::UnlinkFromPlace()
{
    if (m_ParentCanvas == nullptr || m_OverrideSorting)
    {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveCanvas(this);
    }
    else
        m_ParentCanvas->RemoveChildCanvas(this);
}

void Canvas::AddChildCanvas(Canvas* child)
{
    // Linking can be repeated, and a canvas listed twice would be driven, updated and numbered
    // twice.
    if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), child) == m_NestedCanvases.end())
        m_NestedCanvases.push_back(child);
    MarkFlags(kCanvasRebuildElementList);
}

void Canvas::RemoveChildCanvas(Canvas* child)
{
    RemoveFrom(m_NestedCanvases, child);
    MarkFlags(kCanvasRebuildElementList);
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtySet(child);
}

// Bounds include those of nested canvases, so a change here makes the bounds of each canvas above
// stale as well.
void Canvas::MarkBoundsDirtyUpwards()
{
    for (Canvas* canvas = this; canvas != nullptr; canvas = canvas->m_ParentCanvas)
        canvas->m_BoundsDirty = true;
}

// Looks upwards for the nearest canvas that is active or still added to the manager and is not
// being destroyed. A rejected canvas is stepped over: if B is being destroyed and lies between A
// and this canvas, the search goes on from B's parent and finds A. Nothing is relinked when the
// parent stays the same.
void Canvas::UpdateParentCanvas()
{
    Transform* transform = TransformOf(*this);
    Canvas* found = nullptr;
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr;)
    {
        Canvas* candidate = FindCanvasUpwards(t);
        if (candidate == nullptr)
            break;
        if ((IsActive(*candidate) || candidate->m_AddedToManager) && !candidate->m_BeingDestroyed)
        {
            found = candidate;
            break;
        }
        Transform* candidateTransform = TransformOf(*candidate);
        t = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    if (found == m_ParentCanvas)
        return;
    // Both chains lose their cached bounds: the old parent's because this canvas leaves it, the
    // new one's because it arrives.
    if (m_ParentCanvas != nullptr)
    {
        m_ParentCanvas->MarkBoundsDirtyUpwards();
        m_BoundsDirty = true;
    }
    if (found != nullptr)
        found->MarkBoundsDirtyUpwards();
    // The old parent must still be set here, as it tells UnlinkFromPlace which list to leave.
    // LinkToPlace then reads the new one.
    UnlinkFromPlace();
    m_ParentCanvas = found;
    LinkToPlace();
}

// Moves the canvas between its parent's nested list and the manager's list. The flag already has
// its new value when this runs, so UnlinkFromPlace would look in the wrong place, and both sides
// are handled by hand. A canvas without a parent stays where it is.
void Canvas::OnOverrideSortingChanged()
{
    m_CachedOverrideSorting = m_OverrideSorting;
    if (m_ParentCanvas != nullptr)
    {
        CanvasManager* manager = GetCanvasManagerPtr();
        if (m_OverrideSorting)
        {
            RemoveFrom(m_ParentCanvas->m_NestedCanvases, this);
            m_ParentCanvas->MarkFlags(kCanvasRebuildElementList);
            if (manager != nullptr)
                manager->AddCanvas(this);
        }
        else
        {
            if (manager != nullptr)
                manager->RemoveCanvas(this);
            m_ParentCanvas->AddChildCanvas(this);
        }
    }
    BroadcastHierarchyChanged(TransformOf(*this));
    RefreshRootMatrix();
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

// Entry matrices are expressed in the root canvas's space, so this must be current before elements
// are registered.
void Canvas::RefreshRootMatrix()
{
    if (Transform* root = TransformOf(GetRootCanvas()))
        m_RenderData.rootWorldToLocal = root->GetWorldToLocalMatrix();
}

// ---------------------------------------------------------------------------
// Sizing and placement

// The size and scale the root's rect is driven to, by render mode.
void Canvas::ComputeDrivenSize(Camera* camera, float& w, float& h, float& s)
{
    w = 0.0f;
    h = 0.0f;
    s = m_ScaleFactor;
    // Without a camera the canvas covers the display in pixels and is scaled by the factor alone.
    if (camera == nullptr)
    {
        const Vector2f size = GetTargetDisplaySize(m_TargetDisplay);
        w = size.x;
        h = size.y;
        return;
    }
    const Rectf pixels = camera->GetCameraRect(true);
    w = pixels.width;
    h = pixels.height;
    float u = 1.0f;
    // A view without height can't be divided by; width and height then stay in pixels and one
    // pixel counts as one unit.
    if (h != 0.0f && !std::isnan(h))
    {
        const float viewHeight = ViewHeightAt(*camera, m_PlaneDistance);
        const float viewWidth = viewHeight * camera->GetAspect();
        // World units per pixel at the plane distance. An orthographic size of 5 on 1920 by 1080
        // pixels gives 10 / 1080, about 0.00926, and width and height come back as 1920 by 1080.
        // With a scale factor of 2 the rect becomes 960 by 540 at scale 0.0185, which again spans
        // 10 units in height.
        u = viewHeight / h;
        w = u != 0.0f ? viewWidth / u : 0.0f;
        h = u != 0.0f ? viewHeight / u : 0.0f;
    }
    s = u * m_ScaleFactor;
}

// True when the inputs equal those of the last full drive and the rect still holds the values read
// back then. The comparisons are exact on purpose: a tiny difference only costs a full drive,
// while a tolerance would leave the rect slightly off.
bool Canvas::DrivenRectInPlace(RectTransform& rect, int32_t mode, const Camera* camera, float w, float h, float s)
{
    const DrivenRect& last = m_Driven;
    return last.valid && last.mode == mode && last.camera == camera && last.width == w && last.height == h && last.scale == s &&
           last.scaleFactor == m_ScaleFactor && !rect.MayHaveMoved() && rect.GetAnchorMin() == Vector2f(0.0f, 0.0f) &&
           rect.GetAnchorMax() == Vector2f(0.0f, 0.0f) && rect.GetPivot() == Vector2f(0.5f, 0.5f) &&
           rect.GetSizeDelta() == Vector2f(w / m_ScaleFactor, h / m_ScaleFactor) && rect.GetAnchoredPositionAsStored() == last.anchoredPosition &&
           rect.GetLocalPosition() == last.localPosition && rect.GetLocalRotation() == last.localRotation && rect.GetLocalScale() == last.localScale;
}

// Fits the rect of a root canvas to its display or camera view, then goes down to the nested
// canvases. World-space roots, nested canvases and canvases without a RectTransform keep their
// rects and only pass the call on. The values set are recorded in m_Driven so that the next call
// can skip the setters.
void Canvas::DriveRectTransform(bool placeCameraCanvas)
{
    RectTransform* rect = RectTransformOf(*this);
    if (IsRootCanvas() && rect != nullptr && (m_RenderMode == kRenderModeOverlay || m_RenderMode == kRenderModeCamera))
    {
        int32_t mode = GetRenderMode();
        Camera* camera = mode == kRenderModeCamera ? GetCamera() : nullptr;
        float w, h, s;
        ComputeDrivenSize(camera, w, h, s);
        // Nothing moved and the sizes are the last drive's: every setter
        // below would find its value in place (the root's rect is driven
        // several times a frame, mostly over still canvases).
        if (DrivenRectInPlace(*rect, mode, camera, w, h, s))
        {
            // The camera may have moved although the sizes are unchanged. If this moves the
            // canvas, the recorded local position no longer matches and the next call takes the
            // full path.
            if (camera != nullptr && placeCameraCanvas)
                PlaceInFrontOfCamera();
            rect->QueueHierarchyChange();
            for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
                m_NestedCanvases[i]->DriveRectTransform(true);
            return;
        }

        rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
        rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
        rect->SetPivot(Vector2f(0.5f, 0.5f));
        rect->SetDrivenBy(this);

        // Read again: the setters' layout messages may have changed them.
        mode = GetRenderMode();
        camera = mode == kRenderModeCamera ? GetCamera() : nullptr;
        ComputeDrivenSize(camera, w, h, s);
        rect->SetSizeDelta(Vector2f(w / m_ScaleFactor, h / m_ScaleFactor));

        if (camera != nullptr)
        {
            // One uniform scale turns canvas units into world units at the plane distance, so the
            // rect fills the view.
            const Vector3f scale(s, s, s);
            if (!(rect->GetLocalScale() == scale))
                rect->SetLocalScale(scale);
            if (placeCameraCanvas)
                PlaceInFrontOfCamera();
        }
        else
        {
            // An overlay canvas is laid out with one unit per pixel and its centre at half the
            // display size: 1920 by 1080 puts it at (960, 540, 0).
            const Vector2f centre(w * 0.5f, h * 0.5f);
            const Vector2f anchored = rect->GetAnchoredPosition();
            const Vector2f offset = anchored - centre;
            if (offset.x * offset.x + offset.y * offset.y > 1e-8f)
                rect->SetAnchoredPosition(centre);
            rect->SetPosition(Vector3f(centre.x, centre.y, 0.0f));
            rect->SetRotation(Quaternionf::identity());
            rect->SetLocalScale(Vector3f(s, s, s));
        }
        rect->QueueHierarchyChange();
        // Recorded last and read back from the rect, not taken from the values passed in, because
        // DrivenRectInPlace compares against what the rect really stores.
        DrivenRect& last = m_Driven;
        last.valid = true;
        last.mode = mode;
        last.camera = camera;
        last.width = w;
        last.height = h;
        last.scale = s;
        last.scaleFactor = m_ScaleFactor;
        last.anchoredPosition = rect->GetAnchoredPositionAsStored();
        last.localPosition = rect->GetLocalPosition();
        last.localRotation = rect->GetLocalRotation();
        last.localScale = rect->GetLocalScale();
    }
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->DriveRectTransform(true);
}

// Puts the centre of the canvas at the plane distance along the camera's view direction, lens
// shift included, and turns it like the camera. Only a root canvas that really renders through a
// camera is moved.
void Canvas::PlaceInFrontOfCamera()
{
    if (!IsRootCanvas() || GetRenderMode() != kRenderModeCamera)
        return;
    Camera* camera = GetCamera();
    Transform* transform = TransformOf(*this);
    Transform* cameraTransform = camera != nullptr ? TransformOf(*camera) : nullptr;
    // A camera inside the canvas would chase its own canvas.
    if (transform == nullptr || cameraTransform == nullptr || cameraTransform->IsChildOrSameTransform(transform))
        return;
    Vector3f cameraPosition;
    Quaternionf cameraRotation;
    cameraTransform->GetPositionAndRotation(cameraPosition, cameraRotation);
    const Vector3f position =
        cameraPosition + RotateVectorByQuat(cameraRotation, LensShiftDirection(*camera) * m_PlaneDistance);
    // The limit is on the squared distance, so moves up to 0.00001 units are skipped. Canvases
    // that move are reported by the transform change system and rebuilt, which noise of this size
    // should not cause.
    if (SqrMagnitude(transform->GetPosition() - position) > 1e-10f)
        transform->SetPosition(position);
    const Quaternionf rotation = transform->GetRotation();
    if (rotation.x != cameraRotation.x || rotation.y != cameraRotation.y || rotation.z != cameraRotation.z ||
        rotation.w != cameraRotation.w)
        transform->SetRotation(cameraRotation);
}

// ---------------------------------------------------------------------------
// The update

bool Canvas::GroupAlphaAboveZero()
{
    // Only the sign matters: the walk to the top, ended by the first group
    // that ignores its parents, gives the same answer as the per-canvas chain.
    return GetGroupAlpha(TransformOf(*this), nullptr, 1.0f) > 0.0f;
}

// Brings one canvas up to date and then those nested in it: rect, pending transform changes,
// element list, batches. Each step can set flags that a later one consumes, so the order matters.
// The nested canvases come last because the rebuild of this one sorts them and numbers their
// elements.
void Canvas::UpdateCanvas(bool driveRectTransform)
{
    // A build from the last update may still be reading the entries that the steps below replace.
    WaitForCanvasBatches(m_BatchData);
    if (driveRectTransform)
        DriveRectTransform(true);

    dynamic_array<Transform*> changed(kMemTempAlloc);
    CollectChanged(s_TransformChangeSystem, changed);
    // The changes may belong to any canvas, and reading them cleared the record, so each one is
    // marked here. Those that are not up for an update now keep their flags until they are.
    for (Transform* transform : changed)
    {
        Canvas* canvas = CanvasOf(transform);
        if (canvas != nullptr && canvas->m_AddedToManager)
        {
            canvas->RefreshRootMatrix();
            canvas->MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
        }
    }

    // Decides only whether elements go into the batches. A fully faded canvas still keeps its
    // element list current, so it can return without a missed change.
    const bool drawn = GroupAlphaAboveZero();
    CanvasRenderer::ApplyPendingHierarchyChanges();

    changed.clear_dealloc();
    CollectChanged(s_SiblingChangeSystem, changed);
    // A canvas that changed places among its siblings keeps its own list; it is the parent's
    // drawing order that has to be built again.
    for (Transform* transform : changed)
    {
        Canvas* canvas = CanvasOf(transform);
        if (canvas != nullptr && canvas->m_ParentCanvas != nullptr)
            canvas->m_ParentCanvas->MarkFlags(kCanvasRebuildElementList);
    }
    // Runs before the batch step because a rebuild of the list raises kCanvasRebuildBatches
    // itself.
    if (m_RenderData.flags & kCanvasRebuildElementList)
        RebuildElementList();

    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SyncDirtyRenderers(this);

    // Without graphics nothing draws the batches: they wait, flagged, for
    // whoever asks for them (the bounds, a draw).
    if ((m_RenderData.flags & kCanvasRebuildBatches) && IsNoGraphics())
        MarkBoundsDirtyUpwards();
    else if (m_RenderData.flags & kCanvasRebuildBatches)
        BuildBatches(drawn);

    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateCanvas(driveRectTransform);
}

// Catches up on the batches that UpdateCanvas left flagged without graphics. With graphics it does
// nothing, since the update builds them itself.
void Canvas::BuildPendingBatches()
{
    if ((m_RenderData.flags & kCanvasRebuildBatches) && IsNoGraphics())
        BuildBatches(GroupAlphaAboveZero());
}

void Canvas::BuildBatches(bool drawn)
{
    const Canvas& root = GetRootCanvas();
    CanvasBatchOptions options;
    options.cullEmptyRectangles = GetRenderMode() != kRenderModeWorld;
    // A size of 0 stands for the default of one tenth.
    options.bucketFactor = root.m_SortingBucketNormalizedSize != 0.0f ? root.m_SortingBucketNormalizedSize : 0.1f;
    options.minimumBucketSize = 120;
    if (RectTransform* rect = RectTransformOf(*this))
    {
        const RectTransform::Rect r = rect->GetRect();
        // The bucket is a share of the longer side: 1920 by 1080 at 0.1 gives 192. The cap is the
        // largest float below 2 to the power of 31, so the cast to int32 stays in range, and the
        // result is at least 1. Without a RectTransform the 120 above stays.
        const float size = std::min(std::fabs(std::max(r.width, r.height)) * options.bucketFactor, 2147483520.0f);
        options.minimumBucketSize = std::max(1, static_cast<int32_t>(size));
    }
    options.channelFlags = m_AdditionalShaderChannelsFlag;
    // With no entries passed, a canvas that is not drawn gets empty batches in place of its old
    // ones.
    const int32_t entryCount = drawn ? static_cast<int32_t>(m_RenderData.entries.size()) : 0;
    BuildCanvasBatches(m_BatchData, entryCount, m_RenderData.entries.data(), m_RenderData.vertexTotal,
                       m_RenderData.indexTotal, options);
    m_RenderData.flags &= ~kCanvasRebuildBatches;
    MarkBoundsDirtyUpwards();
}

// ---------------------------------------------------------------------------
// Element list

void Canvas::ReleaseEntries()
{
    // A batch build still running reads the entries and their meshes: with
    // frames that are not drawn nothing else waits for it before the next
    // frame's scripts switch the canvas off or destroy it.
    WaitForCanvasBatches(m_BatchData);
    for (CanvasElementEntry& entry : m_RenderData.entries)
        entry.ReleaseMesh();
    // The storage stays for the next rebuild, which lists about as many.
    m_RenderData.entries.clear();
    // Renderers hold on to their registration, so it is reset in place rather than dropped: only
    // its renderer survives, and the indices go back to -1.
    for (CanvasRegistration* registration : m_RenderData.registrations)
        if (registration != nullptr)
            *registration = CanvasRegistration{nullptr, -1, -1, -1, registration->renderer};
    m_RenderData.registrations.clear();
    m_RenderData.vertexTotal = 0;
    m_RenderData.indexTotal = 0;
}

namespace
{
    // Walks the transforms below a canvas in depth-first order, which is the drawing order.
    // Elements of this canvas are registered directly, while a nested canvas is represented by a
    // single entry at the place where its first renderer is met. Inactive objects are skipped with
    // everything below them.
    struct ElementWalk
    {
        Canvas& canvas;

        // nearest: the first canvas upwards from the transform's parent.
        void Visit(Transform& transform, Canvas* nearest)
        {
            GameObject* gameObject = transform.GetGameObjectPtr();
            if (gameObject == nullptr || !gameObject->IsActiveInHierarchy())
                return;
            if (Canvas* own = gameObject->QueryComponent<Canvas>())
                nearest = own;
            CanvasRenderer* renderer = gameObject->QueryComponent<CanvasRenderer>();
            if (renderer == nullptr)
            {
                VisitChildren(transform, nearest);
                return;
            }
            // The renderer draws into this canvas. One with a pop instruction is registered a
            // second time after its children, so that its effect encloses them.
            if (nearest == &canvas)
            {
                renderer->RegisterWithCanvas(canvas, false);
                VisitChildren(transform, nearest);
                if (renderer->GetHasPopInstruction())
                    renderer->RegisterWithCanvas(canvas, true);
                return;
            }
            AddNestedEntry(nearest);
        }

        void VisitChildren(Transform& transform, Canvas* nearest)
        {
            const dynamic_array<Transform*>& children = transform.GetChildren();
            for (size_t i = 0; i < children.size(); ++i)
                Visit(*children[i], nearest);
        }

        // The renderer belongs to a canvas below this one: the nested canvas
        // directly under this one stands for it.
        void AddNestedEntry(Canvas* nested)
        {
            // Climbs until the canvas above is the one being walked. With canvases A, B and C
            // inside each other and A being walked, a renderer in C leads from C to B, and B gets
            // the entry.
            while (nested != nullptr)
            {
                Transform* transform = TransformOf(*nested);
                Canvas* above = transform != nullptr ? FindCanvasUpwards(transform->GetParent()) : nullptr;
                if (above == &canvas)
                    break;
                nested = above;
            }
            // Each renderer below a nested canvas can lead here, so an order other than -1 means
            // the entry exists already. Canvases with their own sorting are drawn from the
            // manager's list, and one linked to another parent is not this canvas's to draw.
            if (nested == nullptr || nested->GetParentCanvas() != &canvas || nested->GetOverrideSorting() ||
                nested->GetNestedOrder() != -1.0f)
                return;
            CanvasRenderData& data = canvas.GetRenderData();
            CanvasElementEntry entry;
            entry.nestedCanvas = true;
            entry.entryIndex = static_cast<int32_t>(data.entries.size());
            // The transform can't be null: the climb above ends at this canvas only by way of the
            // nested canvas's own transform.
            Transform* transform = TransformOf(*nested);
            // Takes the nested canvas's local space to world space and from there into the space
            // of the root canvas.
            entry.matrix = data.rootWorldToLocal * transform->GetLocalToWorldMatrix();
            if (transform->Is<RectTransform>())
            {
                const RectTransform::Rect r = static_cast<RectTransform*>(transform)->GetRect();
                entry.localBounds = MinMaxAABB(Vector3f(r.x, r.y, 0.0f), Vector3f(r.x + r.width, r.y + r.height, 0.0f));
                MinMaxAABB bounds;
                // Bit 0 of the corner picks left or right and bit 1 bottom or top. All four
                // corners are transformed because a rotated rect can reach its extremes at any of
                // them.
                for (int corner = 0; corner < 4; ++corner)
                    bounds.Encapsulate(entry.matrix.MultiplyPoint3(
                        Vector3f(corner & 1 ? r.x + r.width : r.x, corner & 2 ? r.y + r.height : r.y, 0.0f)));
                entry.canvasBounds = bounds;
                FillRectangle(entry);
            }
            data.entries.push_back(entry);
            nested->SetNestedOrder(static_cast<float>(nestedCount++));
        }

        int32_t nestedCount = 0;
    };
}

// Lists the elements again from scratch in drawing order. The old entries are released first, and
// the root matrix is refreshed before the walk because the entries are placed with it.
void Canvas::RebuildElementList()
{
    ReleaseEntries();
    // AddNestedEntry takes -1 as "not listed yet"; an order left from the last rebuild would keep
    // the canvas out of the new list.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->m_NestedOrder = -1.0f;
    if (Transform* transform = TransformOf(*this))
    {
        RefreshRootMatrix();
        ElementWalk walk{*this};
        GameObject& gameObject = GetGameObject();
        if (gameObject.IsActiveInHierarchy())
        {
            if (CanvasRenderer* renderer = gameObject.QueryComponent<CanvasRenderer>())
            {
                renderer->RegisterWithCanvas(*this, false);
                walk.VisitChildren(*transform, this);
                if (renderer->GetHasPopInstruction())
                    renderer->RegisterWithCanvas(*this, true);
            }
            else
                walk.VisitChildren(*transform, this);
        }
    }
    // The sort must come before the numbering, which pairs the nested canvases with the gaps in
    // the entry list by their order alone.
    SortNestedCanvases();
    // Depths run on through all canvases of a sorting root, so a change in the length of this list
    // shifts the numbers after it. That is why the whole tree is numbered again.
    GetSortingRoot().AssignAbsoluteDepths();
    m_RenderData.flags &= ~kCanvasRebuildElementList;
    m_RenderData.flags |= kCanvasRebuildBatches;
}

void Canvas::SortNestedCanvases()
{
    const bool overlay = GetRenderMode() == kRenderModeOverlay;
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), [overlay](const Canvas* a, const Canvas* b) {
        // Canvases that share a sorting root tie on layer and order, so the order in which the
        // walk met them decides. The layer is left out for overlay canvases.
        const Canvas& ra = a->GetSortingRoot();
        const Canvas& rb = b->GetSortingRoot();
        if (!overlay && ra.m_SortingLayerValue != rb.m_SortingLayerValue)
            return ra.m_SortingLayerValue < rb.m_SortingLayerValue;
        if (ra.m_SortingOrder != rb.m_SortingOrder)
            return ra.m_SortingOrder < rb.m_SortingOrder;
        // Canvases not seen in the walk (-1) go last.
        if (a->m_NestedOrder == b->m_NestedOrder)
            return false;
        if (a->m_NestedOrder == -1.0f)
            return false;
        if (b->m_NestedOrder == -1.0f)
            return true;
        return a->m_NestedOrder < b->m_NestedOrder;
    });
}

void Canvas::AssignAbsoluteDepths()
{
    int32_t counter = 0;
    NumberCanvas(*this, counter);
}

// Numbers the renderers of a canvas and its nested canvases in drawing order with one shared
// counter. A gap between entry indices is the place of a nested canvas. With renderers at entries
// 0 and 2 and a nested canvas of three renderers at entry 1, the first gets 0, the nested ones 1
// to 3 and the last 4.
void Canvas::NumberCanvas(Canvas& canvas, int32_t& counter)
{
    const dynamic_array<Canvas*>& nested = canvas.m_NestedCanvases;
    size_t next = 0;
    int32_t position = 0;
    for (CanvasRegistration* registration : canvas.m_RenderData.registrations)
    {
        if (registration != nullptr)
        {
            while (registration->entryIndex > position && next < nested.size())
            {
                NumberCanvas(*nested[next++], counter);
                ++position;
            }
            registration->absoluteDepth = counter++;
        }
        ++position;
    }
    // Nested canvases after the last renderer, and those the walk did not list, are numbered at
    // the end.
    while (next < nested.size())
        NumberCanvas(*nested[next++], counter);
}

// Returns the bounds of the batches joined with those of the nested canvases, cached until
// MarkBoundsDirtyUpwards. A stale result is computed on the spot: pending batches are built and a
// running build is waited for, so the call can block.
const MinMaxAABB& Canvas::GetCanvasBounds()
{
    if (m_BoundsDirty)
    {
        BuildPendingBatches();
        WaitForCanvasBatches(m_BatchData);
        m_Bounds = m_BatchData.bounds;
        for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        {
            const MinMaxAABB& nested = m_NestedCanvases[i]->GetCanvasBounds();
            m_Bounds.Encapsulate(nested.m_Min);
            m_Bounds.Encapsulate(nested.m_Max);
        }
        m_BoundsDirty = false;
    }
    return m_Bounds;
}

void Canvas::InvalidateBatches()
{
    ReleaseCanvasBatches(m_BatchData);
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

void Canvas::MarkParentsForElementRebuild()
{
    if (m_ParentCanvas != nullptr)
        m_ParentCanvas->MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
}

// ---------------------------------------------------------------------------
// Lifecycle

void Canvas::SetChangeInterests(bool on)
{
    // The change systems are bound to the canvas type; the flag records
    // whether this canvas reads them.
    m_ChangeInterests = on;
}

// The canvas enters as a root, which makes the manager's list its right place.
// HandleHierarchyChanged looks up parents only for canvases already added to the manager, so the
// flag must be set before the broadcast.
void Canvas::RegisterWithManagers()
{
    SetChangeInterests(true);
    m_ParentCanvas = nullptr;
    m_AddedToManager = true;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddCanvas(this);
    m_BeingDestroyed = false;
    BroadcastHierarchyChanged(TransformOf(*this));
    DriveRectTransform(true);
    RefreshRootMatrix();
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
    MarkParentsForElementRebuild();
}

// The parent must still be set for UnlinkFromPlace to leave the right list. The added flag falls
// before the broadcast because UpdateParentCanvas accepts a canvas that is active or still
// flagged, and canvases below look for a new parent during it.
void Canvas::UnregisterFromManagers()
{
    UnlinkFromPlace();
    m_AddedToManager = false;
    BroadcastHierarchyChanged(TransformOf(*this));
    m_ParentCanvas = nullptr;
    ReleaseEntries();
    SetChangeInterests(false);
}

void Canvas::WillDestroyComponent()
{
    // Set before the broadcast: the canvas may still be active, and this flag alone makes the
    // canvases below pass over it when they look for their parent.
    m_BeingDestroyed = true;
    BroadcastHierarchyChanged(TransformOf(*this));
}

namespace
{
    // Renderers below that still name the canvas forget it. When the canvas
    // goes with its subtree, what is below was torn down earlier in the same
    // destroy (unregistered, not yet freed) and is left alone.
    void DetachRenderers(Transform& transform, Canvas* canvas)
    {
        if (transform.GetInstanceID() == 0)
            return;
        if (GameObject* gameObject = transform.GetGameObjectPtr(); gameObject != nullptr && gameObject->GetInstanceID() != 0)
            if (CanvasRenderer* renderer = gameObject->QueryComponent<CanvasRenderer>())
                if (renderer->GetCanvas() == canvas)
                    renderer->AttachToCanvas(nullptr);
        const dynamic_array<Transform*>& children = transform.GetChildren();
        for (size_t i = 0; i < children.size(); ++i)
            DetachRenderers(*children[i], canvas);
    }
}

void Canvas::CleanupBeforeDestroy()
{
    // Waits for a running build, which must be over before the batch data goes in the next line.
    ReleaseEntries();
    ReleaseCanvasBatches(m_BatchData);
    if (CanvasManager* manager = GetCanvasManagerPtr())
    {
        manager->RemoveCanvas(this);
        manager->RemoveDirtySet(this);
    }
    // RemoveFrom ignores a canvas that is not in the list, so this also holds for one that
    // overrides sorting.
    if (m_ParentCanvas != nullptr)
        RemoveFrom(m_ParentCanvas->m_NestedCanvases, this);
    // Their pointers to this canvas would outlive it. A canvas that has found another parent in
    // the meantime keeps that one.
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        if (m_NestedCanvases[i]->m_ParentCanvas == this)
            m_NestedCanvases[i]->m_ParentCanvas = nullptr;
    m_NestedCanvases.clear_dealloc();
    m_ParentCanvas = nullptr;
    if (Transform* transform = TransformOf(*this))
        DetachRenderers(*transform, this);
    Super::CleanupBeforeDestroy();
}

void Canvas::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
    if ((mode & (1 | 4)) != 0 && m_AddedToManager)
    {
        DriveRectTransform(true);
        SendDimensionsChanged(TransformOf(*this));
    }
    if ((mode & (1 | 4 | 8)) != 0)
        RefreshSortingLayerValue();
    // Takes the loaded values as the state already applied, so that the comparisons below measure
    // later edits against them.
    if ((mode & (1 | 2)) != 0)
    {
        m_CachedPlaneDistance = m_PlaneDistance;
        m_CachedPixelPerfect = m_PixelPerfect;
        m_CachedOverrideSorting = m_OverrideSorting;
        m_CachedBucketSize = m_SortingBucketNormalizedSize;
    }
    // Fields can be written here without their setters. Each cached copy holds the value last
    // applied, so a difference shows which setter's follow-up work is still due.
    if ((mode & 16) != 0)
    {
        if (m_PlaneDistance != m_CachedPlaneDistance)
        {
            m_CachedPlaneDistance = m_PlaneDistance;
            if (IsRootCanvas())
            {
                if (CanvasManager* manager = GetCanvasManagerPtr())
                    manager->SortCanvases();
                MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
            }
        }
        if (m_PixelPerfect != m_CachedPixelPerfect)
        {
            m_CachedPixelPerfect = m_PixelPerfect;
            SendDimensionsChanged(TransformOf(*this));
        }
        if (m_OverrideSorting != m_CachedOverrideSorting)
            OnOverrideSortingChanged();
        if (m_SortingBucketNormalizedSize != m_CachedBucketSize)
        {
            const float value = m_SortingBucketNormalizedSize;
            // NaN is tested first because std::clamp would pass it through.
            m_SortingBucketNormalizedSize = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
            m_CachedBucketSize = m_SortingBucketNormalizedSize;
            MarkFlags(kCanvasRebuildBatches | kCanvasRebuildElementList);
        }
    }
}

void Canvas::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as a negated comparison so that NaN, for which the comparison is false, is replaced
    // too.
    if (!(m_ScaleFactor >= 0.001f))
        m_ScaleFactor = 0.001f;
    if (!(m_ReferencePixelsPerUnit >= kMinimumScale))
        m_ReferencePixelsPerUnit = kMinimumScale;
    if (std::isnan(m_SortingBucketNormalizedSize))
        m_SortingBucketNormalizedSize = 0.0f;
    m_SortingBucketNormalizedSize = std::clamp(m_SortingBucketNormalizedSize, 0.0f, 1.0f);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_AddedToManager && m_ParentCanvas != nullptr && manager != nullptr)
    {
        const bool listed = manager->IsListed(this);
        // A nested canvas belongs in the manager's list exactly when it overrides sorting. If the
        // flag was changed behind the setter, list and flag disagree and the canvas is moved to
        // its right place.
        if (m_OverrideSorting != listed)
        {
            m_CachedOverrideSorting = !m_OverrideSorting;
            OnOverrideSortingChanged();
        }
    }
    if (m_AddedToManager && manager != nullptr && GetRenderMode() == kRenderModeOverlay)
        manager->SortCanvases();
    // Without a RectTransform the canvas can't be driven to its display or camera size, so one is
    // added. This also applies when the object has a plain Transform.
    if (GameObject* gameObject = GetGameObjectPtr(); gameObject != nullptr && RectTransformOf(*this) == nullptr)
        AddComponent(*gameObject, RectTransform::GetTypeStatic(), nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Start-up

void Canvas::InitializeClass()
{
    // The tests for a negative handle keep a repeated call from using up further system slots.
    // Registering for the canvas type gives objects with a canvas their interest bits without any
    // work by the canvas itself.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_TransformChangeSystem < 0)
            s_TransformChangeSystem = dispatch->RegisterSystemForType(
                "gTransformGlobalTRSChangeSystem", Canvas::GetTypeStatic(),
                kTransformChangePosition | kTransformChangeRotation | kTransformChangeScale);
        if (s_SiblingChangeSystem < 0)
            s_SiblingChangeSystem = dispatch->RegisterSystemForType("gSiblingHierarchyChangeSystem",
                                                                    Canvas::GetTypeStatic(), kTransformChangeSiblingOrder);
    }
    // The 4 is kHierarchyParentChanged. Unlike the two systems above, which are polled in
    // UpdateCanvas, this one calls OnParentsChanged during the change.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch(); dispatch && s_ParentChangeSystem < 0)
        s_ParentChangeSystem = dispatch->RegisterSystemForType("gParentHierarchyChangeSystem", Canvas::GetTypeStatic(), 4,
                                                               OnParentsChanged);
    InitializeCanvasManager();
}

void Canvas::PostInitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(Canvas::GetTypeStatic(), kMsgOnCanvasHierarchyChanged,
                                                HandleHierarchyChanged, nullptr);
}

void Canvas::CleanupClass()
{
    CleanupCanvasManager();
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch(); dispatch && s_ParentChangeSystem >= 0)
        dispatch->UnregisterSystem(s_ParentChangeSystem);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        if (s_SiblingChangeSystem >= 0)
            dispatch->UnregisterSystem(s_SiblingChangeSystem);
        if (s_TransformChangeSystem >= 0)
            dispatch->UnregisterSystem(s_TransformChangeSystem);
    }
    // Reset here as well, because the handles must not stay valid if a dispatcher was already
    // gone; InitializeClass can then register again.
    s_TransformChangeSystem = -1;
    s_SiblingChangeSystem = -1;
    s_ParentChangeSystem = -1;
}

int32_t Canvas::GetTransformChangeSystem() { return s_TransformChangeSystem; }
int32_t Canvas::GetSiblingChangeSystem() { return s_SiblingChangeSystem; }
int32_t Canvas::GetParentChangeSystem() { return s_ParentChangeSystem; }
}

void RegisterCanvasType()
{
    RegisterTypeWithModule(UI::Canvas::s_TypeRecord, "UI", ProduceHelper<UI::Canvas>, UI::Canvas::InitializeClass,
                           UI::Canvas::PostInitializeClass, UI::Canvas::CleanupClass);
}
