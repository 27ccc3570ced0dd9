/*
 * Exposes transform and rect transform operations to managed code as plain functions registered by
 * name. A call arrives with the managed receiver, which Self or RectSelf turns into a native
 * reference. Value arguments are copied in through In, the native method runs, and a value result
 * is copied out through Out, while object results go back through ScriptingBindingObjectResult. No
 * state is kept here. RegisterTransformBindings must have run before managed code can reach these
 * functions by name.
 */
#include "Runtime/Transform/TransformBindings.h"

#include <cstring>

#include "Runtime/Scripting/InternalCallRegistry.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace
{
    // Returns a reference, so the bindings use the receiver without a null test of their own; the
    // check belongs to ScriptingBindingSelf.
    Transform& Self(mrt::Object* self) { return *ScriptingBindingSelf<Transform>(self); }
    // Same unwrapping for the rect type, whose members such as the anchors and the pivot are not
    // reached through Self.
    UI::RectTransform& RectSelf(mrt::Object* self) { return *ScriptingBindingSelf<UI::RectTransform>(self); }

    // Managed value types share the engine's float layouts; copies keep the
    // managed memory's alignment out of the question.
    template<class T>
    T In(const void* p)
    {
        // T has to be default constructible and trivially copyable, because its bytes are
        // overwritten directly. The size read is set by T alone, so naming a larger type than the
        // managed one would read past the argument.
        T value;
        std::memcpy(static_cast<void*>(&value), p, sizeof(T));
        return value;
    }
    template<class T>
    void Out(void* p, const T& value)
    {
        // T is deduced from the getter's return type, which therefore decides how many bytes land
        // in the caller's buffer. A native getter that starts to return another type changes the
        // write without a compile error here.
        std::memcpy(p, static_cast<const void*>(&value), sizeof(T));
    }
}

namespace TransformBindings
{
    // The native result is a temporary or a reference; either way it lives until Out has finished
    // copying.
    void get_position_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetPosition()); }
    void set_position_Injected(mrt::Object* self, void* value) { Self(self).SetPosition(In<Vector3f>(value)); }
    void get_localPosition_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalPosition()); }
    void set_localPosition_Injected(mrt::Object* self, void* value)
    {
        // The local setters for position, rotation and scale call the Notify variants, while the
        // world setters call SetPosition and SetRotation.
        Self(self).SetLocalPositionNotify(In<Vector3f>(value));
    }
    void get_rotation_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetRotation()); }
    void set_rotation_Injected(mrt::Object* self, void* value) { Self(self).SetRotation(In<Quaternionf>(value)); }
    void get_localRotation_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalRotation()); }
    void set_localRotation_Injected(mrt::Object* self, void* value)
    {
        Self(self).SetLocalRotationNotify(In<Quaternionf>(value));
    }
    void get_localScale_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalScale()); }
    void set_localScale_Injected(mrt::Object* self, void* value)
    {
        Self(self).SetLocalScaleNotify(In<Vector3f>(value));
    }
    void get_lossyScale_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetWorldScaleLossy()); }
    void get_localToWorldMatrix_Injected(mrt::Object* self, void* ret)
    {
        Out(ret, Self(self).GetLocalToWorldMatrix());
    }
    void get_worldToLocalMatrix_Injected(mrt::Object* self, void* ret)
    {
        Out(ret, Self(self).GetWorldToLocalMatrix());
    }
    void TransformPoint_Injected(mrt::Object* self, void* point, void* ret)
    {
        // The point is copied before the call and the result is written after it, so point and ret
        // may be the same address. The other conversion bindings keep this order too.
        Out(ret, Self(self).TransformPoint(In<Vector3f>(point)));
    }
    void InverseTransformPoint_Injected(mrt::Object* self, void* point, void* ret)
    {
        Out(ret, Self(self).InverseTransformPoint(In<Vector3f>(point)));
    }
    void TransformDirection_Injected(mrt::Object* self, void* direction, void* ret)
    {
        Out(ret, Self(self).TransformDirection(In<Vector3f>(direction)));
    }
    void InverseTransformVector_Injected(mrt::Object* self, void* vector, void* ret)
    {
        Out(ret, Self(self).InverseTransformVector(In<Vector3f>(vector)));
    }
    void Internal_LookAt_Injected(mrt::Object* self, void* worldPosition, void* worldUp)
    {
        // Both vectors are copied before LookAt starts, and nothing is returned to the caller.
        Self(self).LookAt(In<Vector3f>(worldPosition), In<Vector3f>(worldUp));
    }
    ScriptingObjectPtr GetParent(mrt::Object* self) { return ScriptingBindingObjectResult(Self(self).GetParent()); }
    void SetParent(mrt::Object* self, mrt::Object* parent, bool worldPositionStays)
    {
        // The parent is unwrapped with ScriptingBindingArgument, not with the Required form that
        // IsChildOf uses, so no parameter name is supplied for an error. The managed bool is
        // translated to the native enum here: true keeps the world position, false the local one.
        Self(self).SetParent(ScriptingBindingArgument<Transform>(parent),
                             worldPositionStays ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
    }
    // GetRoot yields a reference, hence the address-of; the pointer passed on is never null.
    ScriptingObjectPtr GetRoot(mrt::Object* self) { return ScriptingBindingObjectResult(&Self(self).GetRoot()); }
    // The managed property is a signed 32-bit integer, so the native count is narrowed to that
    // type.
    int32_t get_childCount(mrt::Object* self) { return (int32_t)Self(self).GetChildrenCount(); }
    ScriptingObjectPtr GetChild(mrt::Object* self, int32_t index)
    {
        // The index is passed on unchecked and a null child is the only sign of a bad one. With
        // three children, 0 to 2 give a child and 3 raises the exception.
        Transform* child = Self(self).GetChild(index);
        if (child == nullptr)
            RaiseScriptingException(CreateVezozException("Transform child out of bounds"));
        return ScriptingBindingObjectResult(child);
    }
    void DetachChildren(mrt::Object* self) { Self(self).DetachChildren(); }
    void SetAsFirstSibling(mrt::Object* self) { Self(self).SetSiblingIndex(0, true); }
    // kLastSibling stands in for an index, so the binding does not need to read the parent's child
    // count.
    void SetAsLastSibling(mrt::Object* self) { Self(self).SetSiblingIndex(Transform::kLastSibling, true); }
    void SetSiblingIndex(mrt::Object* self, int32_t index) { Self(self).SetSiblingIndex(index, true); }
    int32_t GetSiblingIndex(mrt::Object* self) { return Self(self).GetSiblingIndex(); }
    bool IsChildOf(mrt::Object* self, mrt::Object* parent)
    {
        // The receiver is unwrapped in its own statement, so a bad receiver is reported before a
        // bad parent.
        Transform& t = Self(self);
        return t.IsChildOrSameTransform(ScriptingBindingRequiredArgument<Transform>(parent, "parent"));
    }
    ScriptingObjectPtr FindRelativeTransformWithPath(mrt::Object* transform, mrt::String* path, bool isActiveOnly)
    {
        Transform& t = Self(transform);
        IcallStringArgument text(path);
        // The leading :: names the global search function, not this binding of the same name. The
        // string made by ToString is a temporary that lives until the full expression ends, so its
        // c_str pointer stays valid during the search.
        return ScriptingBindingObjectResult(::FindRelativeTransformWithPath(&t, text.ToString().c_str(), isActiveOnly));
    }
    bool get_hasChanged(mrt::Object* self) { return Self(self).GetHasChanged(); }
    void set_hasChanged(mrt::Object* self, bool value) { Self(self).SetHasChanged(value); }
}

namespace RectTransformBindings
{
    // The rect is copied out as a value, so later layout changes do not reach the caller's copy.
    void get_rect_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetRect()); }
    void get_anchorMin_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetAnchorMin()); }
    // The 2D setters read two floats; In with Vector3f would read one float beyond the managed
    // value.
    void set_anchorMin_Injected(mrt::Object* self, void* value) { RectSelf(self).SetAnchorMin(In<Vector2f>(value)); }
    void get_anchorMax_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetAnchorMax()); }
    void set_anchorMax_Injected(mrt::Object* self, void* value) { RectSelf(self).SetAnchorMax(In<Vector2f>(value)); }
    void get_anchoredPosition_Injected(mrt::Object* self, void* ret)
    {
        Out(ret, RectSelf(self).GetAnchoredPosition());
    }
    void set_anchoredPosition_Injected(mrt::Object* self, void* value)
    {
        RectSelf(self).SetAnchoredPosition(In<Vector2f>(value));
    }
    void get_sizeDelta_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetSizeDelta()); }
    void set_sizeDelta_Injected(mrt::Object* self, void* value) { RectSelf(self).SetSizeDelta(In<Vector2f>(value)); }
    void get_pivot_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetPivot()); }
    void set_pivot_Injected(mrt::Object* self, void* value) { RectSelf(self).SetPivot(In<Vector2f>(value)); }
}

void RegisterTransformBindings()
{
// The registered string and the function address come from the same token, so they cannot drift
// apart. TRANSFORM_BINDING(GetParent) registers "VezozEngine.Transform::GetParent" with
// &TransformBindings::GetParent. Renaming a function therefore also renames what managed code has
// to ask for.
#define TRANSFORM_BINDING(Name) RegisterIcall("VezozEngine.Transform::" #Name, &TransformBindings::Name)
    TRANSFORM_BINDING(get_position_Injected);
    TRANSFORM_BINDING(set_position_Injected);
    TRANSFORM_BINDING(get_localPosition_Injected);
    TRANSFORM_BINDING(set_localPosition_Injected);
    TRANSFORM_BINDING(get_rotation_Injected);
    TRANSFORM_BINDING(set_rotation_Injected);
    TRANSFORM_BINDING(get_localRotation_Injected);
    TRANSFORM_BINDING(set_localRotation_Injected);
    TRANSFORM_BINDING(get_localScale_Injected);
    TRANSFORM_BINDING(set_localScale_Injected);
    TRANSFORM_BINDING(get_lossyScale_Injected);
    TRANSFORM_BINDING(get_localToWorldMatrix_Injected);
    TRANSFORM_BINDING(get_worldToLocalMatrix_Injected);
    TRANSFORM_BINDING(TransformPoint_Injected);
    TRANSFORM_BINDING(InverseTransformPoint_Injected);
    TRANSFORM_BINDING(TransformDirection_Injected);
    TRANSFORM_BINDING(InverseTransformVector_Injected);
    TRANSFORM_BINDING(Internal_LookAt_Injected);
    TRANSFORM_BINDING(GetParent);
    TRANSFORM_BINDING(SetParent);
    TRANSFORM_BINDING(GetRoot);
    TRANSFORM_BINDING(get_childCount);
    TRANSFORM_BINDING(GetChild);
    TRANSFORM_BINDING(DetachChildren);
    TRANSFORM_BINDING(SetAsFirstSibling);
    TRANSFORM_BINDING(SetAsLastSibling);
    TRANSFORM_BINDING(SetSiblingIndex);
    TRANSFORM_BINDING(GetSiblingIndex);
    TRANSFORM_BINDING(IsChildOf);
    TRANSFORM_BINDING(FindRelativeTransformWithPath);
    TRANSFORM_BINDING(get_hasChanged);
    TRANSFORM_BINDING(set_hasChanged);
#undef TRANSFORM_BINDING
// A separate macro is needed because both the managed class prefix and the C++ namespace differ. A
// new binding needs its own line in the matching list, or it is compiled but not registered.
#define RECT_TRANSFORM_BINDING(Name) RegisterIcall("VezozEngine.RectTransform::" #Name, &RectTransformBindings::Name)
    RECT_TRANSFORM_BINDING(get_rect_Injected);
    RECT_TRANSFORM_BINDING(get_anchorMin_Injected);
    RECT_TRANSFORM_BINDING(set_anchorMin_Injected);
    RECT_TRANSFORM_BINDING(get_anchorMax_Injected);
    RECT_TRANSFORM_BINDING(set_anchorMax_Injected);
    RECT_TRANSFORM_BINDING(get_anchoredPosition_Injected);
    RECT_TRANSFORM_BINDING(set_anchoredPosition_Injected);
    RECT_TRANSFORM_BINDING(get_sizeDelta_Injected);
    RECT_TRANSFORM_BINDING(set_sizeDelta_Injected);
    RECT_TRANSFORM_BINDING(get_pivot_Injected);
    RECT_TRANSFORM_BINDING(set_pivot_Injected);
#undef RECT_TRANSFORM_BINDING
}
