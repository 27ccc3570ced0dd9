/*
 * Implements the native calls behind the managed transform classes. A call first turns its managed
 * receiver into a native reference, copies value arguments in from raw addresses, runs the
 * transform operation and copies the result out or wraps it as a managed object. Object arguments
 * are resolved in one of two ways: a parent to attach to may be null, while the parent in a child
 * test is required. Nothing is stored here; all state belongs to the native transforms.
 */
#include "Runtime/Export/Transform/TransformBindings.h"

#include <cstring>

#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformPath.h"

namespace
{
    // Returns a reference, which is sound because a receiver without a native object raises
    // instead of giving back null. Callers therefore use the result unchecked.
    Transform& Self(mrt::Object* self) { return *ScriptingBindingSelf<Transform>(self); }
    UI::RectTransform& RectSelf(mrt::Object* self) { return *ScriptingBindingSelf<UI::RectTransform>(self); }

    // Managed value types share the engine's float layouts; copies keep the
    // managed memory's alignment out of the question.
    template<class T>
    T In(const void* p)
    {
        // T sets how many bytes are read from the managed address, so it must match the managed
        // type exactly: Vector3f for a Vector3, Quaternionf for a Quaternion. It also has to be a
        // type that can be copied bytewise.
        T value;
        std::memcpy(static_cast<void*>(&value), p, sizeof(T));
        return value;
    }
    template<class T>
    void Out(void* p, const T& value)
    {
        // The size comes from the type deduced from the value. If a native getter began returning
        // a different type, this would write a different number of bytes into the managed memory
        // without a compile error.
        std::memcpy(p, static_cast<const void*>(&value), sizeof(T));
    }
}

// The receiver is resolved and the value computed before Out runs, so a call that raises leaves
// the result memory untouched. The other getters work the same way.
void TransformBindings::get_position_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetPosition()); }
void TransformBindings::set_position_Injected(mrt::Object* self, void* value) { Self(self).SetPosition(In<Vector3f>(value)); }
void TransformBindings::get_localPosition_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalPosition()); }
void TransformBindings::set_localPosition_Injected(mrt::Object* self, void* value)
{
    // The three local setters go through the Notify variants, while the world-space setters above
    // and below call the plain SetPosition and SetRotation.
    Self(self).SetLocalPositionNotify(In<Vector3f>(value));
}
void TransformBindings::get_rotation_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetRotation()); }
void TransformBindings::set_rotation_Injected(mrt::Object* self, void* value) { Self(self).SetRotation(In<Quaternionf>(value)); }
void TransformBindings::get_localRotation_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalRotation()); }
void TransformBindings::set_localRotation_Injected(mrt::Object* self, void* value)
{
    Self(self).SetLocalRotationNotify(In<Quaternionf>(value));
}
void TransformBindings::get_localScale_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetLocalScale()); }
void TransformBindings::set_localScale_Injected(mrt::Object* self, void* value)
{
    Self(self).SetLocalScaleNotify(In<Vector3f>(value));
}
// Has no matching setter here; scripts change scale through the local scale.
void TransformBindings::get_lossyScale_Injected(mrt::Object* self, void* ret) { Out(ret, Self(self).GetWorldScaleLossy()); }
void TransformBindings::get_localToWorldMatrix_Injected(mrt::Object* self, void* ret)
{
    Out(ret, Self(self).GetLocalToWorldMatrix());
}
void TransformBindings::get_worldToLocalMatrix_Injected(mrt::Object* self, void* ret)
{
    Out(ret, Self(self).GetWorldToLocalMatrix());
}
void TransformBindings::TransformPoint_Injected(mrt::Object* self, void* point, void* ret)
{
    // The point is copied in before the result is written, so both addresses may be the same. This
    // holds for the other conversions below as well.
    Out(ret, Self(self).TransformPoint(In<Vector3f>(point)));
}
void TransformBindings::InverseTransformPoint_Injected(mrt::Object* self, void* point, void* ret)
{
    Out(ret, Self(self).InverseTransformPoint(In<Vector3f>(point)));
}
void TransformBindings::TransformDirection_Injected(mrt::Object* self, void* direction, void* ret)
{
    Out(ret, Self(self).TransformDirection(In<Vector3f>(direction)));
}
void TransformBindings::InverseTransformVector_Injected(mrt::Object* self, void* vector, void* ret)
{
    Out(ret, Self(self).InverseTransformVector(In<Vector3f>(vector)));
}
void TransformBindings::Internal_LookAt_Injected(mrt::Object* self, void* worldPosition, void* worldUp)
{
    Self(self).LookAt(In<Vector3f>(worldPosition), In<Vector3f>(worldUp));
}
ScriptingObjectPtr TransformBindings::GetParent(mrt::Object* self) { return ScriptingBindingObjectResult(Self(self).GetParent()); }
void TransformBindings::SetParent(mrt::Object* self, mrt::Object* parent, bool worldPositionStays)
{
    // The parent may be null, which detaches the transform. The flag chooses what survives the
    // move: true keeps the world position, false keeps the local one.
    Self(self).SetParent(ScriptingBindingArgument<Transform>(parent),
                         worldPositionStays ? Transform::kWorldPositionStays : Transform::kLocalPositionStays);
}
// GetRoot returns a reference, so unlike GetParent there is always an object to wrap.
ScriptingObjectPtr TransformBindings::GetRoot(mrt::Object* self) { return ScriptingBindingObjectResult(&Self(self).GetRoot()); }
int32_t TransformBindings::get_childCount(mrt::Object* self) { return (int32_t)Self(self).GetChildrenCount(); }
ScriptingObjectPtr TransformBindings::GetChild(mrt::Object* self, int32_t index)
{
    // The index is not checked here. GetChild returns null for one that is out of range, such as
    // -1, or 0 on a transform without children, and that null becomes the managed exception.
    Transform* child = Self(self).GetChild(index);
    if (child == nullptr)
        RaiseScriptingException(CreateVezozException("Transform child out of bounds"));
    return ScriptingBindingObjectResult(child);
}
void TransformBindings::DetachChildren(mrt::Object* self) { Self(self).DetachChildren(); }
void TransformBindings::SetAsFirstSibling(mrt::Object* self) { Self(self).SetSiblingIndex(0, true); }
// kLastSibling asks for the end position, so the number of siblings does not have to be read
// first.
void TransformBindings::SetAsLastSibling(mrt::Object* self) { Self(self).SetSiblingIndex(Transform::kLastSibling, true); }
void TransformBindings::SetSiblingIndex(mrt::Object* self, int32_t index) { Self(self).SetSiblingIndex(index, true); }
int32_t TransformBindings::GetSiblingIndex(mrt::Object* self) { return Self(self).GetSiblingIndex(); }
bool TransformBindings::IsChildOf(mrt::Object* self, mrt::Object* parent)
{
    // Resolving the receiver in its own statement means a bad receiver raises before the parent is
    // examined. A null parent then raises an ArgumentNullException instead of returning false.
    Transform& t = Self(self);
    return t.IsChildOrSameTransform(ScriptingBindingRequiredArgument<Transform>(parent, "parent"));
}
ScriptingObjectPtr TransformBindings::FindRelativeTransformWithPath(mrt::Object* transform, mrt::String* path, bool isActiveOnly)
{
    Transform& t = Self(transform);
    IcallStringArgument text(path);
    // The leading :: selects the free function; without it the name would find this member itself.
    // The string from ToString lives until the full expression ends, so the pointer from c_str
    // stays valid during the search.
    return ScriptingBindingObjectResult(::FindRelativeTransformWithPath(&t, text.ToString().c_str(), isActiveOnly));
}
bool TransformBindings::get_hasChanged(mrt::Object* self) { return Self(self).GetHasChanged(); }
void TransformBindings::set_hasChanged(mrt::Object* self, bool value) { Self(self).SetHasChanged(value); }


// The rectangle can only be read through these bindings; scripts influence it through the anchors,
// size delta and the other properties below.
void RectTransformBindings::get_rect_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetRect()); }
void RectTransformBindings::get_anchorMin_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetAnchorMin()); }
// The RectTransform setters read a Vector2f, two floats. Using the three-float type of the
// Transform setters here would read past the managed value.
void RectTransformBindings::set_anchorMin_Injected(mrt::Object* self, void* value) { RectSelf(self).SetAnchorMin(In<Vector2f>(value)); }
void RectTransformBindings::get_anchorMax_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetAnchorMax()); }
void RectTransformBindings::set_anchorMax_Injected(mrt::Object* self, void* value) { RectSelf(self).SetAnchorMax(In<Vector2f>(value)); }
void RectTransformBindings::get_anchoredPosition_Injected(mrt::Object* self, void* ret)
{
    Out(ret, RectSelf(self).GetAnchoredPosition());
}
void RectTransformBindings::set_anchoredPosition_Injected(mrt::Object* self, void* value)
{
    RectSelf(self).SetAnchoredPosition(In<Vector2f>(value));
}
void RectTransformBindings::get_sizeDelta_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetSizeDelta()); }
void RectTransformBindings::set_sizeDelta_Injected(mrt::Object* self, void* value) { RectSelf(self).SetSizeDelta(In<Vector2f>(value)); }
void RectTransformBindings::get_pivot_Injected(mrt::Object* self, void* ret) { Out(ret, RectSelf(self).GetPivot()); }
void RectTransformBindings::set_pivot_Injected(mrt::Object* self, void* value) { RectSelf(self).SetPivot(In<Vector2f>(value)); }
