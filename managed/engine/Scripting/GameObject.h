#pragma once

// VezozEngine.GameObject and VezozEngine.Component: peers without state of
// their own. Every member forwards to the engine through its internal call;
// the generic forms are the ones game code calls most.

#include <cstdint>

#include "managed/engine/Object.h"

namespace VezozEngine
{
    enum class SendMessageOptions : int32_t
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    };

    namespace SceneManagement
    {
        // One engine scene handle; 0 names no scene.
        struct Scene
        {
            int32_t m_Handle = 0;
            int32_t get_handle() const { return m_Handle; }
        };
    }

    class GameObject;
    class Transform;

    // An engine-made array as an array of T: null stays null; an array whose
    // elements are not T (or derived) raises the invalid-cast error. Arrays
    // the engine makes by class are copied into a typed one.
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> ArrayAs(const mrt::Ref<mrt::ArrayBase>& array)
    {
        if (!array)
            return nullptr;
        if (mrt::Ref<mrt::Array<mrt::Ref<T>>> typed = mrt::As<mrt::Array<mrt::Ref<T>>>(array))
            return typed;
        mrt::ClassInfo* element = array->GetClass()->ElementClass();
        if (element == nullptr || !element->IsSubclassOf(mrt::TypeOf<T>::Get()))
            mrt::ThrowInvalidCast(array.Get(), typeid(mrt::Array<mrt::Ref<T>>));
        mrt::Ref<mrt::Array<mrt::Ref<T>>> copy = mrt::Array<mrt::Ref<T>>::New(array->Length());
        for (int32_t i = 0; i < array->Length(); ++i)
        {
            mrt::Object* item = *static_cast<mrt::Object**>(array->ElementAddress(i));
            (*copy)[i] = mrt::As<T>(mrt::Ref<mrt::Object>(item));
        }
        return copy;
    }

    class Component : public Object
    {
        MRT_CLASS(Component, Object)
    public:
        mrt::Ref<Transform> get_transform();
        mrt::Ref<GameObject> get_gameObject();

        mrt::Ref<Component> GetComponent(mrt::Ref<mrt::Type> type);
        // Writes the found component (or null) into *result.
        void GetComponentFastPath(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object>* result);
        mrt::Ref<Component> GetComponentInChildren(mrt::Ref<mrt::Type> type, bool includeInactive);
        mrt::Ref<Component> GetComponentInParent(mrt::Ref<mrt::Type> type);
        void GetComponentsForListInternal(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object> list);
        void GetComponents(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::List<mrt::Ref<Component>>> results);
        bool CompareTag(mrt::Ref<mrt::String> tag);
        void SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options);
        void SendMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options);

        template<class T>
        mrt::Ref<T> GetComponent()
        {
            mrt::Ref<mrt::Object> result;
            GetComponentFastPath(mrt::TypeOf<T>::Get()->GetTypeObject(), &result);
            return mrt::As<T>(result);
        }
        template<class T>
        mrt::Ref<T> GetComponentInChildren(bool includeInactive = false)
        {
            return mrt::Cast<T>(GetComponentInChildren(mrt::TypeOf<T>::Get()->GetTypeObject(), includeInactive));
        }
        template<class T>
        mrt::Ref<T> GetComponentInParent()
        {
            return mrt::Cast<T>(GetComponentInParent(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        template<class T>
        void GetComponents(mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsForListInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), results);
        }

        static void Bind(mrt::ClassBuilder<Component>& c);
    };

    class Transform : public Component
    {
        MRT_CLASS(Transform, Component)
    };

    class Behaviour : public Component
    {
        MRT_CLASS(Behaviour, Component)
    public:
        bool get_enabled();
        void set_enabled(bool value);
        bool get_isActiveAndEnabled();

        static void Bind(mrt::ClassBuilder<Behaviour>& c);
    };

    class GameObject final : public Object
    {
        MRT_CLASS(GameObject, Object)
    public:
        // The native game object is created and bound by the factory functions
        // below (a managed constructor with arguments).
        static mrt::Ref<GameObject> New(mrt::Ref<mrt::String> name = nullptr);
        static mrt::Ref<GameObject> New(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> components);

        mrt::Ref<Component> AddComponent(mrt::Ref<mrt::Type> componentType);
        mrt::Ref<Component> GetComponent(mrt::Ref<mrt::Type> type);
        mrt::Ref<Component> GetComponent(mrt::Ref<mrt::String> type);
        void GetComponentFastPath(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object>* result);
        mrt::Ref<Component> GetComponentInChildren(mrt::Ref<mrt::Type> type, bool includeInactive);
        mrt::Ref<Component> GetComponentInParent(mrt::Ref<mrt::Type> type);
        mrt::Ref<mrt::ArrayBase> GetComponentsInternal(mrt::Ref<mrt::Type> type, bool useSearchTypeAsArrayReturnType, bool recursive,
                                                       bool includeInactive, bool reverse, mrt::Ref<mrt::Object> resultList);
        mrt::Ref<mrt::Array<mrt::Ref<Component>>> GetComponents(mrt::Ref<mrt::Type> type);
        mrt::Ref<mrt::Array<mrt::Ref<Component>>> GetComponentsInChildren(mrt::Ref<mrt::Type> type, bool includeInactive);
        bool CompareTag(mrt::Ref<mrt::String> tag);
        void SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options);
        void SendMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options);
        void SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value);
        void SendMessage(mrt::Ref<mrt::String> methodName);
        void BroadcastMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options);
        void BroadcastMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options);
        mrt::Ref<Transform> get_transform();
        int32_t get_layer();
        void set_layer(int32_t value);
        void SetActive(bool value);
        bool get_activeSelf();
        bool get_activeInHierarchy();
        SceneManagement::Scene get_scene();
        mrt::Ref<GameObject> get_gameObject() { return mrt::RefTo(this); }
        static mrt::Ref<GameObject> Find(mrt::Ref<mrt::String> name);

        template<class T>
        mrt::Ref<T> AddComponent()
        {
            return mrt::Cast<T>(AddComponent(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        template<class T>
        mrt::Ref<T> GetComponent()
        {
            mrt::Ref<mrt::Object> result;
            GetComponentFastPath(mrt::TypeOf<T>::Get()->GetTypeObject(), &result);
            return mrt::As<T>(result);
        }
        template<class T>
        mrt::Ref<T> GetComponentInChildren(bool includeInactive = false)
        {
            return mrt::Cast<T>(GetComponentInChildren(mrt::TypeOf<T>::Get()->GetTypeObject(), includeInactive));
        }
        template<class T>
        mrt::Ref<T> GetComponentInParent()
        {
            return mrt::Cast<T>(GetComponentInParent(mrt::TypeOf<T>::Get()->GetTypeObject()));
        }
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponents()
        {
            return ArrayAs<T>(GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), true, false, true, false, nullptr));
        }
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInChildren(bool includeInactive = false)
        {
            return ArrayAs<T>(
                GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), true, true, includeInactive, false, nullptr));
        }
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInParent(bool includeInactive = false)
        {
            return ArrayAs<T>(
                GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), true, true, includeInactive, true, nullptr));
        }
        template<class T>
        void GetComponents(mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), false, false, true, false, results);
        }
        template<class T>
        void GetComponentsInChildren(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), true, true, includeInactive, false, results);
        }
        template<class T>
        void GetComponentsInParent(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), true, true, includeInactive, true, results);
        }

        static void Bind(mrt::ClassBuilder<GameObject>& c);
    };

    // Registers Component, Transform, Behaviour and GameObject (after Object).
    void RegisterGameObjectClasses(mrt::Assembly& coreModule);
}
