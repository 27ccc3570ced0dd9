/*
 * Gives scripts access to a transform's placement and its position in the hierarchy. Basic values
 * are read from and written to the engine on each call, with structs passed by address. Euler
 * angles, axis directions, Translate and Rotate are worked out here on top of those accessors, so
 * they follow whatever the engine currently holds. Enumeration walks the children by index through
 * the same calls.
 */
#include "managed/engine/Debug.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Transform.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        mrt::Ref<Transform> AsTransform(const mrt::Ref<mrt::Object>& o) { return mrt::Cast<Transform>(o); }
    }

    Vector3 Transform::get_position()
    {
        // The engine writes its answer through the pointer; the other struct getters work the same
        // way.
        Vector3 value;
        icall::Transform::get_position_Injected(this, &value);
        return value;
    }
    // The parameter is this call's own copy, so the address handed over is valid only until the
    // call returns.
    void Transform::set_position(Vector3 value) { icall::Transform::set_position_Injected(this, &value); }
    Vector3 Transform::get_localPosition()
    {
        Vector3 value;
        icall::Transform::get_localPosition_Injected(this, &value);
        return value;
    }
    void Transform::set_localPosition(Vector3 value) { icall::Transform::set_localPosition_Injected(this, &value); }
    Quaternion Transform::get_rotation()
    {
        Quaternion value;
        icall::Transform::get_rotation_Injected(this, &value);
        return value;
    }
    void Transform::set_rotation(Quaternion value) { icall::Transform::set_rotation_Injected(this, &value); }
    Quaternion Transform::get_localRotation()
    {
        Quaternion value;
        icall::Transform::get_localRotation_Injected(this, &value);
        return value;
    }
    void Transform::set_localRotation(Quaternion value) { icall::Transform::set_localRotation_Injected(this, &value); }
    Vector3 Transform::get_localScale()
    {
        Vector3 value;
        icall::Transform::get_localScale_Injected(this, &value);
        return value;
    }
    void Transform::set_localScale(Vector3 value) { icall::Transform::set_localScale_Injected(this, &value); }
    Vector3 Transform::get_lossyScale()
    {
        Vector3 value;
        icall::Transform::get_lossyScale_Injected(this, &value);
        return value;
    }
    Matrix4x4 Transform::get_worldToLocalMatrix()
    {
        Matrix4x4 value = Matrix4x4::get_zero();
        icall::Transform::get_worldToLocalMatrix_Injected(this, &value);
        return value;
    }
    Matrix4x4 Transform::get_localToWorldMatrix()
    {
        Matrix4x4 value = Matrix4x4::get_zero();
        icall::Transform::get_localToWorldMatrix_Injected(this, &value);
        return value;
    }

    // Angles are derived from the rotation, not stored. A turn set as 370 degrees need not read
    // back as 370, so code that counts full turns must keep its own angle.
    Vector3 Transform::get_eulerAngles() { return get_rotation().get_eulerAngles(); }
    void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 Transform::get_localEulerAngles() { return get_localRotation().get_eulerAngles(); }
    void Transform::set_localEulerAngles(Vector3 value) { set_localRotation(Quaternion::Euler(value)); }
    Vector3 Transform::get_right() { return get_rotation() * Vector3::get_right(); }
    // Replaces the whole rotation with the turn from the world's right axis to the given
    // direction. For (0, 1, 0) that is 90 degrees about z. Any earlier roll is lost, and setting
    // right and then up keeps only the result of the second call.
    void Transform::set_right(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3::get_right(), value)); }
    Vector3 Transform::get_up() { return get_rotation() * Vector3::get_up(); }
    void Transform::set_up(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3::get_up(), value)); }
    Vector3 Transform::get_forward() { return get_rotation() * Vector3::get_forward(); }
    void Transform::set_forward(Vector3 value) { set_rotation(Quaternion::LookRotation(value)); }

    mrt::Ref<Transform> Transform::get_parent() { return GetParent(); }
    void Transform::set_parent(mrt::Ref<Transform> value)
    {
        // The warning does not stop the assignment: the parent still changes, with the world
        // placement kept.
        if (mrt::Is<RectTransform>(mrt::RefTo(this)))
            Debug::LogWarning(mrt::Str("The parent property of a RectTransform keeps its world position, rotation "
                                       "and scale; SetParent(parent, false) keeps its local layout instead."),
                              mrt::RefTo(this));
        SetParent(value, true);
    }
    mrt::Ref<Transform> Transform::get_parentInternal() { return GetParent(); }
    // Same effect as set_parent, but without the RectTransform warning.
    void Transform::set_parentInternal(mrt::Ref<Transform> value) { SetParent(value, true); }
    mrt::Ref<Transform> Transform::GetParent() { return AsTransform(icall::Transform::GetParent(this)); }
    void Transform::SetParent(mrt::Ref<Transform> parent) { SetParent(parent, true); }
    // The other ways to set a parent end here. With an unrotated, unscaled parent at (10, 0, 0)
    // and a root child at (12, 0, 0), true keeps the world position, so the local one becomes (2,
    // 0, 0); false keeps the local (12, 0, 0), which puts the child at (22, 0, 0) in the world.
    void Transform::SetParent(mrt::Ref<Transform> parent, bool worldPositionStays)
    {
        icall::Transform::SetParent(this, parent.Get(), worldPositionStays);
    }
    mrt::Ref<Transform> Transform::get_root() { return GetRoot(); }
    mrt::Ref<Transform> Transform::GetRoot() { return AsTransform(icall::Transform::GetRoot(this)); }
    int32_t Transform::get_childCount() { return icall::Transform::get_childCount(this); }
    // The index goes to the engine as given; no range check happens here.
    mrt::Ref<Transform> Transform::GetChild(int32_t index) { return AsTransform(icall::Transform::GetChild(this, index)); }
    void Transform::DetachChildren() { icall::Transform::DetachChildren(this); }
    void Transform::SetAsFirstSibling() { icall::Transform::SetAsFirstSibling(this); }
    void Transform::SetAsLastSibling() { icall::Transform::SetAsLastSibling(this); }
    void Transform::SetSiblingIndex(int32_t index) { icall::Transform::SetSiblingIndex(this, index); }
    int32_t Transform::GetSiblingIndex() { return icall::Transform::GetSiblingIndex(this); }

    mrt::Ref<Transform> Transform::Find(mrt::Ref<mrt::String> n)
    {
        // Only null is refused here. An empty string goes on to the search.
        if (!n)
            mrt::Throw<mrt::ArgumentNullException>("name", "Name cannot be null");
        // Passing false means the search is not limited to active objects.
        return FindRelativeTransformWithPath(mrt::RefTo(this), n, false);
    }
    mrt::Ref<Transform> Transform::FindRelativeTransformWithPath(mrt::Ref<Transform> transform, mrt::Ref<mrt::String> path,
                                                                 bool isActiveOnly)
    {
        return AsTransform(icall::Transform::FindRelativeTransformWithPath(transform.Get(), path.Get(), isActiveOnly));
    }
    bool Transform::IsChildOf(mrt::Ref<Transform> parent) { return icall::Transform::IsChildOf(this, parent.Get()); }
    bool Transform::get_hasChanged() { return icall::Transform::get_hasChanged(this); }
    void Transform::set_hasChanged(bool value) { icall::Transform::set_hasChanged(this, value); }

    Vector3 Transform::TransformDirection(Vector3 direction)
    {
        Vector3 result;
        icall::Transform::TransformDirection_Injected(this, &direction, &result);
        return result;
    }
    Vector3 Transform::InverseTransformVector(Vector3 vector)
    {
        Vector3 result;
        icall::Transform::InverseTransformVector_Injected(this, &vector, &result);
        return result;
    }
    Vector3 Transform::TransformPoint(Vector3 position)
    {
        Vector3 result;
        icall::Transform::TransformPoint_Injected(this, &position, &result);
        return result;
    }
    Vector3 Transform::InverseTransformPoint(Vector3 position)
    {
        Vector3 result;
        icall::Transform::InverseTransformPoint_Injected(this, &position, &result);
        return result;
    }

    // Any value other than World counts as the object's own space. For an object at (5, 0, 0)
    // turned 90 degrees about y, moving by (0, 0, 1) gives (6, 0, 0) in its own space, because its
    // forward points along x, and (5, 0, 1) in world space.
    void Transform::Translate(Vector3 translation, Space relativeTo)
    {
        const Vector3 position = get_position();
        if (relativeTo != Space::World)
            set_position(position + TransformDirection(translation));
        else
            set_position(position + translation);
    }

    // Any value other than Self counts as world space, the opposite default to Translate.
    void Transform::Rotate(Vector3 eulers, Space relativeTo)
    {
        const Quaternion q = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
        // Multiplying on the right turns about the object's own axes. After 90 degrees about y, a
        // turn about x therefore uses an axis that lies along the world's z.
        if (relativeTo == Space::Self)
            set_localRotation(get_localRotation() * q);
        else
            set_rotation(get_rotation() * (Quaternion::Inverse(get_rotation()) * q * get_rotation()));
    }

    void Transform::LookAt(mrt::Ref<Transform> target, Vector3 worldUp)
    {
        // A target that fails Object's conversion to bool leaves the rotation as it is, without an
        // error. Otherwise the position is read once; the object does not keep following the
        // target.
        if (Object::op_Implicit(target))
            LookAt(target->get_position(), worldUp);
    }
    void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) { Internal_LookAt(worldPosition, worldUp); }
    void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
    {
        icall::Transform::Internal_LookAt_Injected(this, &worldPosition, &worldUp);
    }

    // Each call makes a new enumerator with its own index, so nested loops over the same children
    // do not disturb each other.
    mrt::Ref<Transform::Enumerator> Transform::GetEnumerator() { return mrt::New<Enumerator>(mrt::RefTo(this)); }

    mrt::Ref<mrt::Object> Transform::Enumerator::get_Current() { return m_Outer->GetChild(m_CurrentIndex); }
    // Steps first and compares afterwards, so the index has to start at -1 for child 0 to come
    // first. With two children it goes to 0 and 1, then 2 ends the loop. The count is read again
    // at each step; detaching child 0 during the loop moves the next child into its place, and
    // that child is skipped.
    bool Transform::Enumerator::MoveNext()
    {
        const int32_t count = m_Outer->get_childCount();
        return ++m_CurrentIndex < count;
    }

    void Transform::Bind(mrt::ClassBuilder<Transform>& c)
    {
        c.Method("get_childCount", &Transform::get_childCount);
        c.Method("GetChild", &Transform::GetChild);
        c.Method("get_parent", &Transform::get_parent);
        // SetParent is overloaded, so the cast picks the version that takes the flag.
        c.Method("SetParent", static_cast<void (Transform::*)(mrt::Ref<Transform>, bool)>(&Transform::SetParent));
        c.Method("GetEnumerator", &Transform::GetEnumerator);
    }
}
