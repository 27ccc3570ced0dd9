/*
 * Lets animation curves read and write single float components of a rect transform, each through a
 * getter and setter pair stored under a property name. The constructor fills that table; the
 * create function builds one shared instance and hands it to the animation module, and the destroy
 * function withdraws it before freeing it. Layout writes go through the rect transform's own
 * setters, and a reapply of driven properties follows when a setter reports a change. The local z
 * takes a separate path, because no layout value holds it.
 */
#include "Runtime/Transform/RectTransformAnimationBinding.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/CRC32.h"

// Hashes the characters without the terminating zero, so an empty name feeds no bytes into the
// CRC.
uint32_t AnimationPropertyNameHash(const char* name)
{
    return Crc32End(Crc32UpdateBytes(Crc32Begin(), name, std::strlen(name)));
}

void ReportRefusedAnimationProperty(const char* name, size_t capacity)
{
    (void)name, (void)capacity;
    AssertMsg(false, "Adding more animated properties than the binding table holds is not allowed.");
}

namespace
{
    // Null means that no binding exists; both the create and the destroy function decide by it.
    RectTransformPropertyBinding* s_Binding = nullptr;

    // The downcast is unchecked, so a target must be a RectTransform, the type this binding is
    // registered for.
    UI::RectTransform& Rect(Object& target) { return static_cast<UI::RectTransform&>(target); }

    // A layout setter that changed something lets managed layout code
    // reapply the values it drives.
    void AfterLayoutSet(UI::RectTransform& rect, bool changed)
    {
        if (changed)
            rect.SendReapplyDrivenProperties();
    }

    float GetLocalZ(Object& t) { return Rect(t).GetLocalPosition().z; }
    void SetLocalZ(Object& t, float z)
    {
        UI::RectTransform& rect = Rect(t);
        Vector3f p = rect.GetLocalPosition();
        // The comparison is exact, unlike the 10 unit tolerance of the layout setters, so even the
        // smallest change in z is written.
        if (p.z == z)
            return;
        p.z = z;
        rect.SetLocalPosition(p);
        // Comes after the write so that it works on the new position.
        rect.AwakeAfterLoad(16);
    }
    float GetAnchoredX(Object& t) { return Rect(t).GetAnchoredPosition().x; }
    float GetAnchoredY(Object& t) { return Rect(t).GetAnchoredPosition().y; }
    void SetAnchoredX(Object& t, float v)
    {
        // The setter takes both components, so the current y is read back and passed along.
        // GetAnchoredPosition takes in pending transform moves first, which keeps a stale y from
        // being written.
        UI::RectTransform& rect = Rect(t);
        AfterLayoutSet(rect, rect.SetAnchoredPosition(Vector2f(v, rect.GetAnchoredPosition().y)));
    }
    void SetAnchoredY(Object& t, float v)
    {
        UI::RectTransform& rect = Rect(t);
        AfterLayoutSet(rect, rect.SetAnchoredPosition(Vector2f(rect.GetAnchoredPosition().x, v)));
    }

// Copies the vector, replaces one component and passes the whole to the setter, so the other
// component keeps its value. The component letter is pasted as it stands, which gives names such
// as GetAnchorMinx and SetAnchorMinx.
#define RECT_COMPONENT_PROPERTY(Field, Component, Setter)                                   \
    float Get##Field##Component(Object& t) { return Rect(t).Get##Field().Component; }     \
    void Set##Field##Component(Object& t, float v)                                       \
    {                                                                                    \
        UI::RectTransform& rect = Rect(t);                                               \
        Vector2f value = rect.Get##Field();                                              \
        value.Component = v;                                                             \
        AfterLayoutSet(rect, rect.Setter(value));                                        \
    }
    RECT_COMPONENT_PROPERTY(AnchorMin, x, SetAnchorMin)
    RECT_COMPONENT_PROPERTY(AnchorMin, y, SetAnchorMin)
    RECT_COMPONENT_PROPERTY(AnchorMax, x, SetAnchorMax)
    RECT_COMPONENT_PROPERTY(AnchorMax, y, SetAnchorMax)
    RECT_COMPONENT_PROPERTY(SizeDelta, x, SetSizeDelta)
    RECT_COMPONENT_PROPERTY(SizeDelta, y, SetSizeDelta)
    RECT_COMPONENT_PROPERTY(Pivot, x, SetPivot)
    RECT_COMPONENT_PROPERTY(Pivot, y, SetPivot)
#undef RECT_COMPONENT_PROPERTY
}

RectTransformPropertyBinding::RectTransformPropertyBinding()
{
    const AnimationValueType* f = &kAnimationFloatValue;
    // Curves find a property by these exact strings. The layout names are the serialized field
    // names with a component suffix.
    m_Properties.AddProperty("m_LocalPosition.z", f, GetLocalZ, SetLocalZ);
    m_Properties.AddProperty("m_AnchoredPosition.x", f, GetAnchoredX, SetAnchoredX);
    m_Properties.AddProperty("m_AnchoredPosition.y", f, GetAnchoredY, SetAnchoredY);
    m_Properties.AddProperty("m_AnchorMin.x", f, GetAnchorMinx, SetAnchorMinx);
    m_Properties.AddProperty("m_AnchorMin.y", f, GetAnchorMiny, SetAnchorMiny);
    m_Properties.AddProperty("m_AnchorMax.x", f, GetAnchorMaxx, SetAnchorMaxx);
    m_Properties.AddProperty("m_AnchorMax.y", f, GetAnchorMaxy, SetAnchorMaxy);
    m_Properties.AddProperty("m_SizeDelta.x", f, GetSizeDeltax, SetSizeDeltax);
    m_Properties.AddProperty("m_SizeDelta.y", f, GetSizeDeltay, SetSizeDeltay);
    m_Properties.AddProperty("m_Pivot.x", f, GetPivotx, SetPivotx);
    m_Properties.AddProperty("m_Pivot.y", f, GetPivoty, SetPivoty);
}

void CreateRectTransformAnimationBinding()
{
    // A second call keeps the existing binding, and without an animation module nothing is
    // allocated.
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    // Placement new into labelled memory: it has to be undone by an explicit destructor call and
    // FreeWithLabel with the same label, not by delete.
    s_Binding = new (AllocateWithLabel(sizeof(RectTransformPropertyBinding), kMemAnimation,
                                       alignof(RectTransformPropertyBinding))) RectTransformPropertyBinding();
    animation->RegisterAnimationBinding(UI::RectTransform::GetTypeStatic(), kRectTransformBindingKind, s_Binding);
}

void DestroyRectTransformAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // The registry must not keep a binding that is gone.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(UI::RectTransform::GetTypeStatic(), kRectTransformBindingKind, nullptr);
    s_Binding->~RectTransformPropertyBinding();
    FreeWithLabel(s_Binding, kMemAnimation);
    // Back to null, so that a later create call can build a new binding.
    s_Binding = nullptr;
}

RectTransformPropertyBinding* GetRectTransformAnimationBinding() { return s_Binding; }
