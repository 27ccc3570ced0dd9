#pragma once

// The transform of user-interface elements: a Transform that also lays out a
// rectangle inside its parent's rectangle. Anchors fix two points in the
// parent's rectangle, the anchored position places the pivot relative to
// them and the size delta adds to the span between them. Layout values and
// the local position are kept in step in both directions.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/Transform/Transform.h"

namespace UI
{
class RectTransform : public Transform
{
    DECLARE_RUNTIME_TYPE(RectTransform, Transform)
public:
    struct Rect
    {
        float x, y, width, height;
        friend bool operator==(const Rect& a, const Rect& b)
        {
            return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
        }
    };

    explicit RectTransform(MemLabelId label);
    ~RectTransform() override;

    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    void ResetFromContext() override;
    void Deactivate(int mode) override;
    void ResetForReplacement() override;

    Rect GetRect();
    Vector2f GetAnchoredPosition();
    // As stored, without taking in moves of the transform first.
    const Vector2f& GetAnchoredPositionAsStored() const { return m_AnchoredPosition; }
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Each answers false and changes nothing when the value equals the stored
    // one within 10 units in the last place.
    bool SetAnchorMin(const Vector2f& value);
    bool SetAnchorMax(const Vector2f& value);
    bool SetAnchoredPosition(const Vector2f& value);
    bool SetSizeDelta(const Vector2f& value);
    bool SetPivot(const Vector2f& value);
    void SetAnchoredPositionWithoutNotification(const Vector2f& value) { m_AnchoredPosition = value; }

    void GetWorldPositionAndSize(Vector3f& position, Vector2f& size);
    void SetWorldPositionAndSize(const Vector3f& position, const Vector2f& size, bool sendMessage);

    // Turns every pending transform move of a RectTransform into layout values.
    static void UpdateAllChanged();
    void SendReapplyDrivenProperties();
    void SetDrivenBy(Object*) {}
    void SetDrivenProperties(int32_t) {}
    Object* GetDrivenBy() const { return nullptr; }

    // Internal steps, public for the layout code that drives them.
    void UpdateIfTransformChanged(bool sendFlag);
    // Whether a node of the hierarchy may have moved since the last layout
    // call took its moves in (true when that cannot be told).
    bool MayHaveMoved();
    void SyncAnchoredPositionFromTransform(bool useSetter);
    uint32_t UpdateRect();
    void UpdateRectAndChildren(bool sendMessage, const Rect* newRect);
    void GetAnchorReferenceCorners(Vector2f& min, Vector2f& max);
    Vector2f GetLocalPositionFromAnchored();
    Rect GetRectInParentSpace();
    bool IsRectDirty() const { return m_RectDirty != 0; }

    DECLARE_OBJECT_SERIALIZE()
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

private:
    bool SetLayoutValue(Vector2f& field, const Vector2f& value);
    Rect GetParentRect();
    static uint64_t GetChangeBit();

    Rect m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_PreferAnchors;
    uint8_t m_RectDirty;
};

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kFieldMetaFlowStyle);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kFieldMetaFlowStyle);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kFieldMetaFlowStyle);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kFieldMetaFlowStyle);
    transfer.Transfer(m_Pivot, "m_Pivot", kFieldMetaFlowStyle);
    if (transfer.IsReading())
        m_RectDirty = 1;
}
}

// What sizing a rect transform to its sprite needs of the 2D side, which
// installs the query; without it no game object has a sprite renderer.
struct RectTransformSpriteInfo
{
    bool hasSprite = false;
    float widthPixels = 0.0f;
    float heightPixels = 0.0f;
    float pixelsPerUnit = 100.0f;
    Vector2f boundsCenter;
    Vector2f boundsExtent;
};
// False when the game object has no sprite renderer; else fills info.
typedef bool (*RectTransformSpriteQuery)(GameObject& gameObject, RectTransformSpriteInfo& info);
void SetRectTransformSpriteQuery(RectTransformSpriteQuery query);

// True when a and b are at most maxUlps representable floats apart.
bool CompareApproximatelyUlps(float a, float b, int32_t maxUlps);

void RegisterRectTransformType();

// Reapplies a rect transform's driven properties. They live in managed code:
// the scripting manager installs the hook; without one, or while no scripting
// manager is in its slot, nobody reapplies them.
typedef void (*ReapplyDrivenPropertiesHook)(UI::RectTransform& rect);
void SetReapplyDrivenPropertiesHook(ReapplyDrivenPropertiesHook hook);
