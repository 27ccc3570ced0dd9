/*
 * Implements the managed peer's behaviour on top of the engine's internal calls. Most methods hand
 * the raw peer pointer straight to the engine; the logic kept here is the comparison that treats a
 * peer without a native object as null, the argument checks before cloning and the check of the
 * clone afterwards. Results that come back untyped are narrowed to Object before callers see them.
 * The registration code at the end makes the class and part of its methods available by name.
 */
#include "managed/engine/Object.h"
#include "managed/engine/Scripting/GameObject.h"

#include <cstring>

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Object.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        using ObjectArray = mrt::Array<mrt::Ref<Object>>;

        // One text per check, shared by every Instantiate form.
        const char* const kNullSourceMessage = "The Object you want to instantiate is null.";
        const char* const kScriptableObjectMessage =
            "Cannot instantiate a ScriptableObject with a position and rotation";
        const char* const kNoCloneMessage = "Instantiate failed because the clone was destroyed during creation. "
                                            "This can happen if DestroyImmediate is called in MonoBehaviour.Awake.";

        // The class is looked up by name in the registry. If it is not registered the answer is
        // false, so the caller goes on as for an ordinary object.
        bool IsScriptableObject(const mrt::Object* o)
        {
            mrt::ClassInfo* scriptable = mrt::Registry::Get().FindClass("VezozEngine.CoreModule.dll", "VezozEngine", "ScriptableObject");
            return scriptable != nullptr && scriptable->IsInstance(o);
        }

        // The type test must precede the static_cast, which checks nothing itself. Null and
        // objects of another class both come back as null.
        mrt::Ref<Object> AsPeer(const mrt::Ref<mrt::Object>& o)
        {
            return o && mrt::TypeOf<Object>::Get()->IsInstance(o.Get()) ? mrt::Ref<Object>(static_cast<Object*>(o.Get())) : nullptr;
        }

        // Compares with op_Equality and not a bare pointer test, so it also catches a clone whose
        // peer exists but whose native object was already destroyed, for instance in Awake.
        mrt::Ref<Object> CheckClone(mrt::Ref<mrt::Object> result)
        {
            mrt::Ref<Object> clone = AsPeer(result);
            if (Object::op_Equality(clone, nullptr))
                mrt::Throw<VezozException>(mrt::Str(kNoCloneMessage));
            return clone;
        }
    }

    // Reads the id directly from native memory, which saves an internal call each time. A peer
    // without a native object gives 0.
    int32_t Object::GetInstanceID()
    {
        if (m_CachedPtr == nullptr)
            return 0;
        // The offset is the same for all objects, so it is asked for once and kept; -1 means not
        // asked yet.
        if (s_OffsetOfInstanceIdInCPlusPlusObject == -1)
            s_OffsetOfInstanceIdInCPlusPlusObject = icall::Object::GetOffsetOfInstanceIDInCPlusPlusObject();
        int32_t id;
        // With an offset of 8, bytes 8 to 11 of the native object are copied. memcpy needs no
        // assumption about alignment or type at that address.
        std::memcpy(&id, static_cast<const char*>(m_CachedPtr) + s_OffsetOfInstanceIdInCPlusPlusObject, sizeof(id));
        return id;
    }

    // A null reference and a peer with a null m_CachedPtr count as equal. Two non-null references
    // are compared by identity alone, so two different destroyed peers each equal null but not
    // each other.
    bool Object::CompareObjects(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b)
    {
        const bool aNull = !a;
        const bool bNull = !b;
        if (aNull && bNull)
            return true;
        // Handled before the identity test, which would call a destroyed peer and null different.
        if (bNull)
            return a->m_CachedPtr == nullptr;
        if (aNull)
            return b->m_CachedPtr == nullptr;
        return a.Get() == b.Get();
    }

    bool Object::Equals(const mrt::Object* other) const
    {
        mrt::Ref<mrt::Object> otherRef(const_cast<mrt::Object*>(other));
        mrt::Ref<Object> o = AsPeer(otherRef);
        // AsPeer turns an object of a foreign class into null. Without this exit, a destroyed peer
        // compared with, say, a string would reach CompareObjects as peer against null and come
        // out equal. A real null still goes on and does equal a destroyed peer.
        if (op_Equality(o, nullptr) && other != nullptr && !o)
            return false;
        return CompareObjects(mrt::Ref<Object>(const_cast<Object*>(this)), o);
    }

    bool Object::IsNativeObjectAlive(const mrt::Ref<Object>& o)
    {
        // Unlike the comparison operators, this does not accept a null reference: it throws
        // instead of answering false.
        if (!o)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        return o->m_CachedPtr != nullptr;
    }

    mrt::Ref<mrt::String> Object::get_name()
    {
        return icall::Object::GetName(this);
    }

    void Object::set_name(mrt::Ref<mrt::String> value)
    {
        icall::Object::SetName(this, value.Get());
    }

    // Values without a name in HideFlags pass through the cast unchanged, as the enum has a fixed
    // 32-bit base.
    HideFlags Object::get_hideFlags()
    {
        return static_cast<HideFlags>(icall::Object::get_hideFlags(this));
    }

    void Object::set_hideFlags(HideFlags value)
    {
        icall::Object::set_hideFlags(this, static_cast<int32_t>(value));
    }

    mrt::Ref<mrt::String> Object::ToString() const
    {
        return icall::Object::ToString(const_cast<Object*>(this));
    }

    mrt::Ref<Object> Object::Instantiate(mrt::Ref<Object> original, Vector3 position, Quaternion rotation)
    {
        CheckNullArgument(original, kNullSourceMessage);
        if (IsScriptableObject(original.Get()))
            mrt::Throw<mrt::ArgumentException>(mrt::Str(kScriptableObjectMessage));
        // The internal call takes both structures by address, so they need storage that lasts
        // until it returns.
        Vector3 p = position;
        Quaternion r = rotation;
        return CheckClone(icall::Object::Internal_InstantiateSingle_Injected(original.Get(), &p, &r));
    }

    // There is no ScriptableObject check here: those may be cloned, just not with a position and
    // rotation.
    mrt::Ref<Object> Object::Instantiate(mrt::Ref<Object> original)
    {
        CheckNullArgument(original, kNullSourceMessage);
        return CheckClone(icall::Object::Internal_CloneSingle(original.Get()));
    }

    mrt::Ref<Object> Object::Instantiate(mrt::Ref<Object> original, mrt::Ref<Object> parent, bool instantiateInWorldSpace)
    {
        // A null or destroyed parent falls back to the plain clone, and instantiateInWorldSpace is
        // then ignored. The null check on original still happens, inside that overload.
        if (op_Equality(parent, nullptr))
            return Instantiate(original);
        CheckNullArgument(original, kNullSourceMessage);
        return CheckClone(icall::Object::Internal_CloneSingleWithParent(original.Get(), parent.Get(), instantiateInWorldSpace));
    }

    // A null obj is not stopped here; the engine receives it as a null pointer.
    void Object::Destroy(mrt::Ref<Object> obj, float t)
    {
        icall::Object::Destroy(obj.Get(), t);
    }

    void Object::DestroyImmediate(mrt::Ref<Object> obj, bool allowDestroyingAssets)
    {
        icall::Object::DestroyImmediate(obj.Get(), allowDestroyingAssets);
    }

    void Object::DontDestroyOnLoad(mrt::Ref<Object> target)
    {
        icall::Object::DontDestroyOnLoad(target.Get());
    }

    mrt::Ref<mrt::Array<mrt::Ref<Object>>> Object::FindObjectsOfType(mrt::Ref<mrt::Type> type)
    {
        // The engine makes the array by the requested class (Camera[], ...),
        // which is no C++ array of Object: view it through a checked cast or
        // copy it, never reinterpret it.
        return ArrayAs<Object>(icall::Object::FindObjectsOfType(type.Get()));
    }

    // Runs the full search and returns the element at index 0, so with three matches the other two
    // are discarded. An empty array gives null, while a missing array throws.
    mrt::Ref<Object> Object::FindObjectOfType(mrt::Ref<mrt::Type> type)
    {
        mrt::Ref<ObjectArray> objects = FindObjectsOfType(type);
        if (!objects)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        return objects->Length() > 0 ? (*objects)[0] : nullptr;
    }

    mrt::Ref<Object> Object::FindObjectFromInstanceID(int32_t instanceID)
    {
        // The result is untyped, so it is narrowed; a null result stays null.
        return AsPeer(icall::Object::FindObjectFromInstanceID(instanceID));
    }

    // Tests the reference only. A destroyed peer is not null here and passes on to the engine
    // call.
    void Object::CheckNullArgument(mrt::Ref<mrt::Object> arg, const char* message)
    {
        if (!arg)
            mrt::Throw<mrt::ArgumentException>(mrt::Str(message));
    }

    // The strings are the names under which members are found, so renaming a C++ method must not
    // change them by accident. Methods not listed here, such as Instantiate, are not bound by this
    // class.
    void Object::Bind(mrt::ClassBuilder<Object>& c)
    {
        c.Field("m_CachedPtr", &Object::m_CachedPtr).Private();
        c.Method("GetInstanceID", &Object::GetInstanceID);
        c.Method("CompareObjects", &Object::CompareObjects);
        c.Method("op_Equality", &Object::op_Equality);
        c.Method("op_Inequality", &Object::op_Inequality);
        c.Method("op_Implicit", &Object::op_Implicit);
        c.Method("IsNativeObjectAlive", &Object::IsNativeObjectAlive);
        c.Method("get_name", &Object::get_name);
        c.Method("set_name", &Object::set_name);
        // The casts choose one overload, since the address of an overloaded name is ambiguous by
        // itself.
        c.Method("Destroy", static_cast<void (*)(mrt::Ref<Object>, float)>(&Object::Destroy));
        c.Method("Destroy", static_cast<void (*)(mrt::Ref<Object>)>(&Object::Destroy));
        c.Method("FindObjectOfType", static_cast<mrt::Ref<Object> (*)(mrt::Ref<mrt::Type>)>(&Object::FindObjectOfType));
        c.Method("FindObjectFromInstanceID", &Object::FindObjectFromInstanceID);
    }


    // Registers the exception type along with the peer class, as CheckClone throws it.
    void RegisterObjectClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Object>("VezozEngine", "Object");
        coreModule.Register<VezozException>("VezozEngine", "VezozException");
    }
}
