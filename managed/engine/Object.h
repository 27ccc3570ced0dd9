#pragma once

// VezozEngine.Object: the managed peer of every engine object. It carries
// only the native object's address; everything else is asked of the engine
// through internal calls resolved by name on first use. A peer whose native
// object is gone compares equal to null.
//
// Internal-call signatures seen by both sides: peers and type objects as
// mrt::Object*, strings as mrt::String*, structures by address (void*).

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "managed/engine/Math/Quaternion.h"

namespace VezozEngine
{
    enum class HideFlags : int32_t
    {
        None = 0,
    };

    class Object : public mrt::Object
    {
        MRT_CLASS(Object, mrt::Object)
    public:
        // Must stay the first field: the engine binds and clears it.
        void* m_CachedPtr = nullptr;

        static inline int32_t s_OffsetOfInstanceIdInCPlusPlusObject = -1;

        int32_t GetInstanceID();
        // GetHashCode stays the runtime's identity hash, not the instance id.
        bool Equals(const mrt::Object* other) const override;
        void* GetCachedPtr() const { return m_CachedPtr; }

        // By reference: the truth test runs on every hot path, and each copy
        // of a reference counts up and down.
        static bool CompareObjects(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b);
        static bool op_Equality(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b) { return CompareObjects(a, b); }
        static bool op_Inequality(const mrt::Ref<Object>& a, const mrt::Ref<Object>& b) { return !CompareObjects(a, b); }
        // The truth test.
        static bool op_Implicit(const mrt::Ref<Object>& o) { return !CompareObjects(o, nullptr); }
        static bool IsNativeObjectAlive(const mrt::Ref<Object>& o);

        mrt::Ref<mrt::String> get_name();
        void set_name(mrt::Ref<mrt::String> value);
        HideFlags get_hideFlags();
        void set_hideFlags(HideFlags value);
        mrt::Ref<mrt::String> ToString() const override;

        static mrt::Ref<Object> Instantiate(mrt::Ref<Object> original, Vector3 position, Quaternion rotation);
        static mrt::Ref<Object> Instantiate(mrt::Ref<Object> original);
        // The parent is the managed Transform peer.
        static mrt::Ref<Object> Instantiate(mrt::Ref<Object> original, mrt::Ref<Object> parent, bool instantiateInWorldSpace);
        // The typed forms: the clone cast back to the original's class.
        template<class T>
        static mrt::Ref<T> Instantiate(mrt::Ref<T> original)
        {
            return mrt::Cast<T>(Instantiate(mrt::Ref<Object>(original)));
        }
        template<class T>
        static mrt::Ref<T> Instantiate(mrt::Ref<T> original, Vector3 position, Quaternion rotation)
        {
            return mrt::Cast<T>(Instantiate(mrt::Ref<Object>(original), position, rotation));
        }
        template<class T>
        static mrt::Ref<T> Instantiate(mrt::Ref<T> original, mrt::Ref<Object> parent)
        {
            return mrt::Cast<T>(Instantiate(mrt::Ref<Object>(original), parent, false));
        }
        template<class T>
        static mrt::Ref<T> Instantiate(mrt::Ref<T> original, mrt::Ref<Object> parent, bool instantiateInWorldSpace)
        {
            return mrt::Cast<T>(Instantiate(mrt::Ref<Object>(original), parent, instantiateInWorldSpace));
        }

        static void Destroy(mrt::Ref<Object> obj, float t);
        static void Destroy(mrt::Ref<Object> obj) { Destroy(obj, 0.0f); }
        static void DestroyImmediate(mrt::Ref<Object> obj, bool allowDestroyingAssets);
        static void DestroyImmediate(mrt::Ref<Object> obj) { DestroyImmediate(obj, false); }
        static void DontDestroyOnLoad(mrt::Ref<Object> target);
        static mrt::Ref<mrt::Array<mrt::Ref<Object>>> FindObjectsOfType(mrt::Ref<mrt::Type> type);
        static mrt::Ref<Object> FindObjectOfType(mrt::Ref<mrt::Type> type);
        template<class T>
        static mrt::Ref<T> FindObjectOfType()
        {
            return mrt::Cast<T>(FindObjectOfType(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        // Every loaded scene object of T.
        template<class T>
        static mrt::Ref<mrt::Array<mrt::Ref<T>>> FindObjectsOfType();
        static mrt::Ref<Object> FindObjectFromInstanceID(int32_t instanceID);
        static void CheckNullArgument(mrt::Ref<mrt::Object> arg, const char* message);

        static void Bind(mrt::ClassBuilder<Object>& c);
    };

    // Raised when an engine operation yields nothing or an argument breaks an
    // engine rule.
    class VezozException : public mrt::SystemException
    {
        MRT_EXCEPTION_BODY(VezozException, mrt::SystemException)
    public:
        VezozException() { SetHResult(static_cast<int32_t>(0x80004003)); }
        explicit VezozException(mrt::Ref<mrt::String> message) : mrt::SystemException(message)
        {
            SetHResult(static_cast<int32_t>(0x80004003));
        }
    };

    // A new array of T, each element cast in index order; null stays null. A
    // mismatch throws before the caller sees any array.
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> ConvertObjectArray(const mrt::Ref<mrt::Array<mrt::Ref<Object>>>& rawObjects)
    {
        if (!rawObjects)
            return nullptr;
        mrt::Ref<mrt::Array<mrt::Ref<T>>> typed = mrt::Array<mrt::Ref<T>>::New(rawObjects->Length());
        for (int32_t i = 0; i < rawObjects->Length(); ++i)
            (*typed)[i] = mrt::Cast<T>((*rawObjects)[i]);
        return typed;
    }

    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> Object::FindObjectsOfType()
    {
        return ConvertObjectArray<T>(FindObjectsOfType(mrt::TypeOf<T>::Get()->GetTypeObject()));
    }

    // Registers the peer classes in the core module assembly.
    void RegisterObjectClasses(mrt::Assembly& coreModule);
}
