/*
 * Keeps a UI rectangle and its transform in agreement, in both directions. Anchors, anchored
 * position, size delta and pivot are laid against the parent's rectangle to give a local position
 * and a cached rect, and a changed rect is carried down to the children. A position written
 * straight to the transform raises a change bit in the hierarchy and is turned back into an
 * anchored position by the next outermost layout call or by the per-frame callback. Pending moves
 * must be taken in before the layout is recomputed, because recomputing overwrites the transform's
 * position.
 */
#include "Runtime/Transform/RectTransform.h"

#include <atomic>
#include <cstring>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/PlayerLoopTypes.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/PPtrRemapVisitor.h"
#include "Runtime/serialize/TypeConversions.h"
#include "Runtime/serialize/TypeTreeBuildVisitor.h"
#include "Runtime/serialize/TypeTreeReadVisitor.h"

// Sealed, which is why UpdateIfTransformChanged may cast after comparing type records for
// equality.
RUNTIME_TYPE_RECORD(UI::RectTransform, &Transform::s_TypeRecord, "RectTransform", "UI", 224, kRuntimeTypeConcrete, kRuntimeTypeSealed);

namespace
{
    // Raised by every public operation; only the outermost one turns pending
    // transform moves into layout values.
    int s_LayoutDepth = 0;
    // Handles are -1 while unregistered; GetChangeBit then yields 0 and the change tracking is
    // skipped.
    TransformChangeSystemHandle s_ChangeSystem = -1;
    TransformHierarchyChangeSystemHandle s_ParentChangeSystem = -1;
    RectTransformSpriteQuery s_SpriteQuery = nullptr;

    // Must be open before UpdateIfTransformChanged is called: at depth 1 the moves are synced, and
    // the setters the sync uses run at depth 2, where the same call returns at once instead of
    // walking the tree again.
    struct LayoutScope
    {
        LayoutScope() { ++s_LayoutDepth; }
        ~LayoutScope() { --s_LayoutDepth; }
    };

    // Maps neighbouring floats to neighbouring integers across zero: -0.0f has the bits 0x80000000
    // and gives 0, the same as +0.0f, and the smallest negative float, 0x80000001, gives -1.
    int32_t OrderedBits(float value)
    {
        int32_t bits;
        std::memcpy(&bits, &value, sizeof(bits));
        // Negative floats count down from the sign bit so that the integers
        // are ordered like the floats.
        return bits < 0 ? (int32_t)(0x80000000u - (uint32_t)bits) : bits;
    }

    bool NearlyEqual(const Vector2f& a, const Vector2f& b)
    {
        return CompareApproximatelyUlps(a.x, b.x, 10) && CompareApproximatelyUlps(a.y, b.y, 10);
    }

    UI::RectTransform* AsRectTransform(Transform* transform)
    {
        return transform && transform->Is<UI::RectTransform>() ? static_cast<UI::RectTransform*>(transform) : nullptr;
    }

    // Anchors refer to the parent's rect, so a new parent calls for a fresh layout even though no
    // layout value changed.
    void OnParentChanged(const TransformAccess* accesses, uint32_t count)
    {
        LayoutScope scope;
        for (uint32_t i = 0; i < count; ++i)
            if (UI::RectTransform* rect = AsRectTransform(accesses[i].hierarchy->transforms[accesses[i].index]))
                rect->UpdateRectAndChildren(true, nullptr);
    }

    // An anchored position is measured from the current parent's rect, so moves still pending are
    // converted before that parent is replaced.
    void HandleBeforeParentChanged(void*, int, MessageData&)
    {
        UI::RectTransform::UpdateAllChanged();
    }
}

void SetRectTransformSpriteQuery(RectTransformSpriteQuery query)
{
    s_SpriteQuery = query;
}

// The tolerance grows with the values: 10 steps are about 0.0000012 near 1 but about 0.000076 near
// 100.
bool CompareApproximatelyUlps(float a, float b, int32_t maxUlps)
{
    if (a == b)
        return true;
    // Widened to 64 bits because two large values of opposite sign lie further apart than 32
    // signed bits can hold.
    const int64_t difference = (int64_t)OrderedBits(a) - (int64_t)OrderedBits(b);
    return (difference < 0 ? -difference : difference) <= maxUlps;
}

namespace
{
    std::atomic<ReapplyDrivenPropertiesHook> s_ReapplyDrivenPropertiesHook{nullptr};
}

namespace UI
{
// The vector traits index the components as an array, which this compiler
// takes for a write past the first float when it inlines the read of a
// Vector2f field.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

RectTransform::RectTransform(MemLabelId label)
    : Transform(label), m_Rect{0.0f, 0.0f, 0.0f, 0.0f}, m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f),
      m_AnchoredPosition(0.0f, 0.0f), m_SizeDelta(100.0f, 100.0f), m_Pivot(0.5f, 0.5f), m_PreferAnchors(0),
      m_RectDirty(1)
{
}

RectTransform::~RectTransform() = default;

uint64_t RectTransform::GetChangeBit()
{
    return s_ChangeSystem >= 0 ? (1ull << s_ChangeSystem) : 0;
}

// Reads the parent's cached rect without syncing its pending moves. A dirty parent is computed
// first, which in turn asks its own parent, so the refresh climbs as far as the dirty ancestors
// reach. With no RectTransform parent the rect is empty, both anchors fall on the origin and the
// size is the size delta alone.
RectTransform::Rect RectTransform::GetParentRect()
{
    RectTransform* parent = AsRectTransform(GetParent());
    if (parent == nullptr)
        return Rect{0.0f, 0.0f, 0.0f, 0.0f};
    if (parent->m_RectDirty)
        parent->UpdateRectAndChildren(false, nullptr);
    return parent->m_Rect;
}

// The anchors are fractions of the parent's rect: with x -50, width 100 and anchors 0.25 and 0.75,
// the corners lie at -25 and 25.
void RectTransform::GetAnchorReferenceCorners(Vector2f& min, Vector2f& max)
{
    const Rect p = GetParentRect();
    min = Vector2f(p.x + p.width * m_AnchorMin.x, p.y + p.height * m_AnchorMin.y);
    max = Vector2f(p.x + p.width * m_AnchorMax.x, p.y + p.height * m_AnchorMax.y);
}

// The anchored position is an offset from the pivot's place between the anchor corners. With
// corners -25 and 25, pivot 0 and offset 10, the local x is -15; with pivot 0.5 it is 10.
Vector2f RectTransform::GetLocalPositionFromAnchored()
{
    Vector2f min, max;
    GetAnchorReferenceCorners(min, max);
    return Vector2f(min.x + m_AnchoredPosition.x + (max.x - min.x) * m_Pivot.x,
                    min.y + m_AnchoredPosition.y + (max.y - min.y) * m_Pivot.y);
}

// The size delta is added to the span of the anchors. Corners -25 and 25, anchored x 10, size
// delta 20 and pivot 0.5 give x = -25 + 10 - 10 = -25 and width 20 + 50 = 70.
RectTransform::Rect RectTransform::GetRectInParentSpace()
{
    Vector2f min, max;
    GetAnchorReferenceCorners(min, max);
    return Rect{min.x + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                min.y + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, m_SizeDelta.x + (max.x - min.x),
                m_SizeDelta.y + (max.y - min.y)};
}

// Recomputes position and rect from the layout values, overwriting the transform's x and y but
// keeping z. The result has bit 1 set when the position was written and bit 2 when the rect
// changed.
uint32_t RectTransform::UpdateRect()
{
    uint32_t flags = 0;
    const Vector3f local = GetLocalPosition();
    Vector2f target;
    {
        LayoutScope scope;
        target = GetLocalPositionFromAnchored();
    }
    if (target.x != local.x || target.y != local.y)
    {
        // Leaves this class's own change bit out of the write; otherwise the layout's own result
        // would come back as a move to sync.
        SetLocalPositionExcluding(Vector3f(target.x, target.y, local.z), GetChangeBit());
        QueueHierarchyChange();
        flags |= 1;
    }
    const Rect inParent = GetRectInParentSpace();
    // The stored rect is relative to the pivot: width 70 with pivot 0.5 gives x -35.
    const Rect rect{-inParent.width * m_Pivot.x, -inParent.height * m_Pivot.y, inParent.width, inParent.height};
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        flags |= 2;
    }
    // Cleared before UpdateRectAndChildren goes on to the children, so that their GetParentRect
    // reads the new rect instead of computing this one again.
    m_RectDirty = 0;
    return flags;
}

// Descends only when the rect itself changed, since children depend on the parent's rect and not
// on its position. Each child makes the same test, so a branch that is unaffected ends early:
// under a parent with pivot 0.5, a child anchored at 0.5 keeps its rect when the parent grows from
// 100 to 200. A given newRect is stored as it is, without touching the position or the dirty flag.
void RectTransform::UpdateRectAndChildren(bool sendMessage, const Rect* newRect)
{
    if (newRect)
    {
        if (*newRect == m_Rect)
            return;
        m_Rect = *newRect;
    }
    else if ((UpdateRect() & 2) == 0)
        return;
    for (Transform* child : GetChildren())
        if (RectTransform* rect = AsRectTransform(child))
            rect->UpdateRectAndChildren(sendMessage, nullptr);
    // Children are told before their parent.
    if (sendMessage)
    {
        MessageData data;
        SendMessageAny(kMsgOnRectTransformDimensionsChange, data);
    }
}

void RectTransform::UpdateIfTransformChanged(bool sendFlag)
{
    if (s_LayoutDepth > 1 || !HasHierarchy())
        return;
    const TransformAccess access = GetTransformAccess();
    TransformHierarchy& h = *access.hierarchy;
    const uint64_t bit = GetChangeBit();
    // The hierarchy's summary of raised bits says when no node can have moved,
    // so the layout calls of a still canvas do not walk its whole tree.
    if (bit != 0 && (h.combinedChanged & bit) != 0)
    {
        // Climbs while the parent is also marked, so that moved ancestors are synced in the same
        // walk. It stops at the first unmarked parent, and marks outside the walked subtree stay
        // for a later call.
        int32_t start = (int32_t)access.index;
        while (h.parentIndices[start] >= 0 && (h.changedSystems[h.parentIndices[start]] & bit))
            start = h.parentIndices[start];
        // A walk from the root clears every node's bit; a move made while it
        // runs raises the summary again.
        if (h.parentIndices[start] < 0)
            h.combinedChanged &= ~bit;
        // The count takes in the start node itself, so the walk covers that node and its
        // descendants and then stops, although the next links may run on into the rest of the
        // hierarchy.
        int32_t i = start;
        for (uint32_t n = h.deepChildCounts[start]; n > 0 && i >= 0; --n, i = h.next[i])
        {
            const bool was = (h.changedSystems[i] & bit) != 0;
            // Cleared before the sync, so a move raised during the sync is kept for the next call.
            h.changedSystems[i] &= ~bit;
            Transform* transform = h.transforms[i];
            if (was && transform && transform->GetTypeRecord() == RectTransform::GetTypeStatic())
                static_cast<RectTransform*>(transform)->SyncAnchoredPositionFromTransform(sendFlag);
        }
    }
    QueueHierarchyChange();
}

// False is the firm answer. True may come from another node of the same hierarchy, as the summary
// is shared, or from there being nothing to ask.
bool RectTransform::MayHaveMoved()
{
    if (!HasHierarchy())
        return true;
    const uint64_t bit = GetChangeBit();
    return bit == 0 || (GetTransformAccess().hierarchy->combinedChanged & bit) != 0;
}

// The inverse of GetLocalPositionFromAnchored: local x 30 with corners -25 and 25 and pivot 0
// gives an anchored x of 55. With useSetter the value goes through SetAnchoredPosition, which also
// updates the rect and sends messages; without it only the field is stored.
void RectTransform::SyncAnchoredPositionFromTransform(bool useSetter)
{
    Vector3f local = GetLocalPosition();
    // While this flag is set the anchored position wins over the transform: the transform is
    // rewritten from it, and the steps below then arrive back at the same value, apart from
    // rounding.
    if (m_PreferAnchors)
    {
        const Vector2f anchored = GetLocalPositionFromAnchored();
        local.x = anchored.x;
        local.y = anchored.y;
        SetLocalPositionExcluding(local, GetChangeBit());
        m_PreferAnchors = 0;
    }
    Vector2f min, max;
    GetAnchorReferenceCorners(min, max);
    const Vector2f anchored(local.x - (min.x + (max.x - min.x) * m_Pivot.x),
                            local.y - (min.y + (max.y - min.y) * m_Pivot.y));
    if (useSetter)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

RectTransform::Rect RectTransform::GetRect()
{
    LayoutScope scope;
    UpdateIfTransformChanged(true);
    if (m_RectDirty)
        UpdateRectAndChildren(false, nullptr);
    return m_Rect;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    LayoutScope scope;
    UpdateIfTransformChanged(true);
    return m_AnchoredPosition;
}

// Returns whether the field was written; a value within 10 float steps on both axes is ignored.
bool RectTransform::SetLayoutValue(Vector2f& field, const Vector2f& value)
{
    LayoutScope scope;
    // Must come before the field is compared or stored. If the transform was just moved and only
    // the size is set here, the recomputation below would otherwise put it back at the old
    // anchored position.
    UpdateIfTransformChanged(true);
    if (NearlyEqual(field, value))
        return false;
    field = value;
    UpdateRectAndChildren(true, nullptr);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& value) { return SetLayoutValue(m_AnchorMin, value); }
bool RectTransform::SetAnchorMax(const Vector2f& value) { return SetLayoutValue(m_AnchorMax, value); }
bool RectTransform::SetAnchoredPosition(const Vector2f& value) { return SetLayoutValue(m_AnchoredPosition, value); }
bool RectTransform::SetSizeDelta(const Vector2f& value) { return SetLayoutValue(m_SizeDelta, value); }
bool RectTransform::SetPivot(const Vector2f& value) { return SetLayoutValue(m_Pivot, value); }

void RectTransform::GetWorldPositionAndSize(Vector3f& position, Vector2f& size)
{
    LayoutScope scope;
    // GetRect below runs at depth 2 and skips its own sync, so it is done here. The position is
    // read last because refreshing a dirty rect can move the transform.
    UpdateIfTransformChanged(true);
    const Rect rect = GetRect();
    size = Vector2f(rect.width, rect.height);
    position = GetPosition();
}

void RectTransform::SetWorldPositionAndSize(const Vector3f& position, const Vector2f& size, bool sendMessage)
{
    LayoutScope scope;
    UpdateIfTransformChanged(true);
    const Rect inParent = GetRectInParentSpace();
    // Only the size delta is adjusted, the anchors' share staying as it is: a width of 70 made of
    // delta 20 and span 50 reaches 100 with a delta of 50.
    m_SizeDelta.x += size.x - inParent.width;
    m_SizeDelta.y += size.y - inParent.height;
    // Puts the transform where the anchored position says, so that the offset measured next can
    // simply be added to that anchored position.
    UpdateRect();
    const Vector3f current = GetPosition();
    const Vector3f d(position.x - current.x, position.y - current.y, position.z - current.z);
    const Matrix4x4f m = GetParent() ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // The world offset is a direction, so only the rotation and scale part of the matrix is
    // applied and the translation column is left out.
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    UpdateRectAndChildren(sendMessage, nullptr);
}

void RectTransform::UpdateAllChanged()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr || s_ChangeSystem < 0)
        return;
    // Every frame asks; in most no rect transform has moved.
    if ((dispatch->GetChangedSystems() & (uint64_t(1) << s_ChangeSystem)) == 0)
        return;
    LayoutScope scope;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    dispatch->GetAndClearChangedTransforms(s_ChangeSystem, changed);
    for (const TransformAccess& access : changed)
    {
        if (RectTransform* rect = AsRectTransform(access.hierarchy->transforms[access.index]))
        {
            // Runs at depth 1 or more, so the setter does not start a hierarchy walk for each
            // entry.
            rect->SyncAnchoredPositionFromTransform(true);
            rect->QueueHierarchyChange();
        }
    }
}

void RectTransform::SendReapplyDrivenProperties()
{
    // Driven properties live in managed code; without the scripting manager
    // there is nobody to reapply them.
    if (GetManagerFromSlotOrNull(kMonoManagerSlot) == nullptr)
        return;
    // The acquire pairs with the release in SetReapplyDrivenPropertiesHook, so what was written
    // before the hook was set is visible to it.
    if (ReapplyDrivenPropertiesHook hook = s_ReapplyDrivenPropertiesHook.load(std::memory_order_acquire))
        hook(*this);
}

void RectTransform::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    LayoutScope scope;
    // With this bit set, pending moves are kept by folding them into the anchored position; in
    // other modes the layout values win and the transform is rewritten from them.
    if (mode & 8)
        UpdateIfTransformChanged(true);
    // Set only around the update, so a sync of this transform that a message sets off meanwhile
    // keeps the anchored position.
    m_PreferAnchors = 1;
    UpdateRectAndChildren((mode & 13) == 0, nullptr);
    m_PreferAnchors = 0;
    // Modes 0 and 2 send the dimension messages and call the hook, mode 8 calls only the hook, and
    // mode 9 does neither.
    if (mode == 8 || (mode & 13) == 0)
        SendReapplyDrivenProperties();
}

void RectTransform::Reset()
{
    Super::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    // The fields are written directly, so the rect is computed when it is next asked for.
    m_RectDirty = 1;
}

// Fits size and pivot to the object's sprite and changes nothing when the query is unset or fails.
// Unlike the plain resets it uses the setters, so the layout is updated at once.
void RectTransform::ResetFromContext()
{
    RectTransformSpriteInfo sprite;
    if (s_SpriteQuery == nullptr || GetGameObjectPtr() == nullptr || !s_SpriteQuery(*GetGameObjectPtr(), sprite))
        return;
    if (!sprite.hasSprite)
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // 200 pixels at 100 pixels per unit give a width of 2.
    const float w = sprite.widthPixels / sprite.pixelsPerUnit;
    const float h = sprite.heightPixels / sprite.pixelsPerUnit;
    SetSizeDelta(Vector2f(w, h));
    // The pivot is the sprite's origin as a fraction of its bounds: extent 1 and centre 0.5 span
    // -0.5 to 1.5, so with width 2 the pivot is 0.25. A zero size would divide by zero and leaves
    // the pivot alone.
    if (w != 0.0f && h != 0.0f)
        SetPivot(Vector2f((sprite.boundsExtent.x - sprite.boundsCenter.x) / w,
                          (sprite.boundsExtent.y - sprite.boundsCenter.y) / h));
}

// Unlike Reset, leaves the anchored position as it was.
void RectTransform::ResetForReplacement()
{
    Super::ResetForReplacement();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_RectDirty = 1;
    ResetFromContext();
}

void RectTransform::Deactivate(int mode)
{
    Super::Deactivate(mode);
    if (mode == 1)
    {
        MessageData data;
        BroadcastMessageAny(kMsgOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::InitializeClass()
{
    RegisterFieldRename("RectTransform", "m_Position", "m_AnchoredPosition");
    // The handle test keeps a second initialisation from registering twice.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch && s_ChangeSystem < 0)
        s_ChangeSystem = dispatch->RegisterSystemForType("gRectTransformGlobalTChangeSystem",
                                                         RectTransform::GetTypeStatic(), kTransformChangePosition);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        dispatch && s_ParentChangeSystem < 0)
        s_ParentChangeSystem = dispatch->RegisterSystemForType("gRectTransformParentHierarchyChangeSystem",
                                                               RectTransform::GetTypeStatic(), 4, OnParentChanged);
    CreateRectTransformAnimationBinding();
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateRectTransform", &RectTransform::UpdateAllChanged);
}

// Messages are numbered after the class initialisers ran.
void RectTransform::PostInitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(RectTransform::GetTypeStatic(), kMsgOnBeforeTransformParentChanged,
                                                HandleBeforeParentChanged, nullptr);
}

void RectTransform::CleanupClass()
{
    DestroyRectTransformAnimationBinding();
    SetPlayerLoopSystemCallback("PostLateUpdate/UpdateRectTransform", nullptr);
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch();
        dispatch && s_ParentChangeSystem >= 0)
        dispatch->UnregisterSystem(s_ParentChangeSystem);
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch(); dispatch && s_ChangeSystem >= 0)
        dispatch->UnregisterSystem(s_ChangeSystem);
    // Cleared even when a dispatcher is already gone, so that a later InitializeClass registers
    // anew.
    s_ChangeSystem = -1;
    s_ParentChangeSystem = -1;
}
}

void SetReapplyDrivenPropertiesHook(ReapplyDrivenPropertiesHook hook)
{
    s_ReapplyDrivenPropertiesHook.store(hook, std::memory_order_release);
}

void RegisterRectTransformType()
{
    RegisterTypeWithModule(UI::RectTransform::s_TypeRecord, "Core", ProduceHelper<UI::RectTransform>,
                           UI::RectTransform::InitializeClass, UI::RectTransform::PostInitializeClass,
                           UI::RectTransform::CleanupClass);
}
