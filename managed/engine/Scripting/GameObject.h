/*
 * Gives game code typed access to components, transforms and game objects. A template member turns
 * its T into a runtime type object, calls an untyped member with it, and converts the answer back
 * to T. Single results return through Cast, As or a reference filled by address; array results of
 * the game object pass through ArrayAs; list results are written into the caller's list. Component
 * hands its array searches to its game object, where one ComponentSearch record describes the kind
 * of search. Those bodies stand at the end, once GameObject is a complete type.
 */
#pragma once

// VezozEngine.GameObject and VezozEngine.Component: peers without state of
// their own. Every member forwards to the engine through its internal call;
// the generic forms are the ones game code calls most.

#include <cstdint>

#include "managed/engine/Object.h"
#include "managed/engine/Scripting/Scene.h"

namespace VezozEngine
{
    // Explicit values on a fixed 32-bit type: the numbers stay the same if the enumerators are
    // reordered. As a scoped enum it does not convert to an integer or an object reference by
    // itself, which keeps the SendMessage overloads apart.
    enum class SendMessageOptions : int32_t
    {
        RequireReceiver = 0,
        DontRequireReceiver = 1,
    };

    // Component names both types in its signatures before either is defined. A reference to an
    // incomplete class is enough there; calling a member of GameObject is not, so such templates
    // are only declared inside Component.
    class GameObject;
    class Transform;

    // An engine-made array as an array of T: null stays null; an array whose
    // elements are not T (or derived) raises the invalid-cast error. Arrays
    // the engine makes by class are copied into a typed one.
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> ArrayAs(const mrt::Ref<mrt::ArrayBase>& array)
    {
        // Null is passed on and not turned into an empty array, so a caller can tell the two
        // apart. An array of length 0 comes back as an array of length 0.
        if (!array)
            return nullptr;
        // When the runtime class already matches, the caller gets the engine's own array, not a
        // copy, so writing to its elements changes that same array.
        if (mrt::Ref<mrt::Array<mrt::Ref<T>>> typed = mrt::As<mrt::Array<mrt::Ref<T>>>(array))
            return typed;
        // The decision rests on the declared element class, not on the objects inside. With T =
        // Component, an array declared with Transform elements passes and is copied; with T =
        // Transform, an array declared with Component elements raises the error even if each
        // element happens to be a Transform.
        mrt::ClassInfo* element = array->GetClass()->ElementClass();
        if (element == nullptr || !element->IsSubclassOf(mrt::TypeOf<T>::Get()))
            mrt::ThrowInvalidCast(array.Get(), typeid(mrt::Array<mrt::Ref<T>>));
        // The copy has the same length and order as the source, so an index means the same element
        // in both.
        mrt::Ref<mrt::Array<mrt::Ref<T>>> copy = mrt::Array<mrt::Ref<T>>::New(array->Length());
        for (int32_t i = 0; i < array->Length(); ++i)
        {
            // ElementAddress gives the address of the slot, and the slot holds an object pointer,
            // hence the double pointer. Reading it this way is valid only for arrays of
            // references, which the class test above has established; the loop must not move
            // before that test.
            mrt::Object* item = *static_cast<mrt::Object**>(array->ElementAddress(i));
            (*copy)[i] = mrt::As<T>(mrt::Ref<mrt::Object>(item));
        }
        return copy;
    }

    // The part of the object model that hangs on a game object. Searches for one component, and
    // the list form of GetComponents, use the members of this class; the other array and list
    // templates go through get_gameObject().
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
        // The list travels as a plain object, so the compiler does not check here that its element
        // type fits the searched type. The GetComponents template that fills a list keeps the two
        // in step by deriving both from the same T.
        void GetComponentsForListInternal(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object> list);
        // For a type known only at run time: the list holds Component references whatever type is
        // searched, so the caller converts the elements itself.
        void GetComponents(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::List<mrt::Ref<Component>>> results);
        bool CompareTag(mrt::Ref<mrt::String> tag);
        void SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options);
        void SendMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options);

        template<class T>
        mrt::Ref<T> GetComponent()
        {
            // This local is the slot the fast path writes to by address. It must outlive the call,
            // and it is read only after the call has returned.
            mrt::Ref<mrt::Object> result;
            GetComponentFastPath(mrt::TypeOf<T>::Get()->GetTypeObject(), &result);
            return mrt::As<T>(result);
        }
        template<class T>
        mrt::Ref<T> GetComponentInChildren(bool includeInactive = false)
        {
            // The two arguments select the overload that takes a runtime type, since the template
            // accepts at most one. Cast is used here where GetComponent uses As, so a result of a
            // wrong class is not quietly reported as nothing found.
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
            // The answer is in the caller's list; nothing is returned. The list converts to a
            // plain object reference on the way in.
            GetComponentsForListInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), results);
        }
        // The array and list searches run on the game object (defined after it).
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponents();
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInChildren(bool includeInactive = false);
        // Shorthand for the two-argument form with includeInactive false, the same default as the
        // array form.
        template<class T>
        void GetComponentsInChildren(mrt::Ref<mrt::List<mrt::Ref<T>>> results);
        template<class T>
        void GetComponentsInChildren(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results);
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInParent(bool includeInactive = false);
        template<class T>
        void GetComponentsInParent(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results);

        static void Bind(mrt::ClassBuilder<Component>& c);
    };

    // The frame of reference of Translate and Rotate.
    enum class Space : int32_t
    {
        World = 0,
        // The frame that Translate and Rotate take when called with one argument.
        Self = 1,
    };

    // The engine's transform: every member but the few computed from rotation
    // arithmetic is one internal call; values cross by address.
    class Transform : public Component
    {
        MRT_CLASS(Transform, Component)
    public:
        Vector3 get_position();
        void set_position(Vector3 value);
        Vector3 get_localPosition();
        void set_localPosition(Vector3 value);
        Quaternion get_rotation();
        void set_rotation(Quaternion value);
        Quaternion get_localRotation();
        void set_localRotation(Quaternion value);
        Vector3 get_localScale();
        void set_localScale(Vector3 value);
        // This scale and the two matrices below have getters only. To change them, code sets the
        // local scale, position, rotation or parent they result from.
        Vector3 get_lossyScale();
        Matrix4x4 get_worldToLocalMatrix();
        Matrix4x4 get_localToWorldMatrix();
        Vector3 get_eulerAngles();
        void set_eulerAngles(Vector3 value);
        Vector3 get_localEulerAngles();
        void set_localEulerAngles(Vector3 value);
        Vector3 get_right();
        void set_right(Vector3 value);
        Vector3 get_up();
        void set_up(Vector3 value);
        Vector3 get_forward();
        void set_forward(Vector3 value);

        mrt::Ref<Transform> get_parent();
        // On a rect transform this warns first (its layout wants SetParent).
        void set_parent(mrt::Ref<Transform> value);
        mrt::Ref<Transform> get_parentInternal();
        void set_parentInternal(mrt::Ref<Transform> value);
        mrt::Ref<Transform> GetParent();
        void SetParent(mrt::Ref<Transform> parent);
        void SetParent(mrt::Ref<Transform> parent, bool worldPositionStays);
        mrt::Ref<Transform> get_root();
        mrt::Ref<Transform> GetRoot();
        int32_t get_childCount();
        // Outside 0..childCount-1: VezozException "Transform child out of bounds".
        mrt::Ref<Transform> GetChild(int32_t index);
        void DetachChildren();
        void SetAsFirstSibling();
        void SetAsLastSibling();
        void SetSiblingIndex(int32_t index);
        int32_t GetSiblingIndex();
        // A path of names separated by "/" below this transform.
        mrt::Ref<Transform> Find(mrt::Ref<mrt::String> n);
        static mrt::Ref<Transform> FindRelativeTransformWithPath(mrt::Ref<Transform> transform, mrt::Ref<mrt::String> path,
                                                                 bool isActiveOnly);
        // A null or destroyed parent raises ArgumentNullException "parent".
        bool IsChildOf(mrt::Ref<Transform> parent);
        bool get_hasChanged();
        void set_hasChanged(bool value);

        Vector3 TransformDirection(Vector3 direction);
        Vector3 InverseTransformVector(Vector3 vector);
        Vector3 TransformPoint(Vector3 position);
        Vector3 InverseTransformPoint(Vector3 position);
        void Translate(Vector3 translation, Space relativeTo);
        // Without a frame the movement follows the transform's own axes: Translate of (0, 0, 1)
        // goes along its forward direction, not along the world's z axis unless the two agree.
        void Translate(Vector3 translation) { Translate(translation, Space::Self); }
        void Rotate(Vector3 eulers, Space relativeTo);
        void Rotate(Vector3 eulers) { Rotate(eulers, Space::Self); }
        // A target that is null or destroyed is ignored.
        void LookAt(mrt::Ref<Transform> target, Vector3 worldUp);
        // The up direction defaults to the world's up vector, not to the transform's own get_up(),
        // so repeated calls do not build on the roll left by an earlier one.
        void LookAt(mrt::Ref<Transform> target) { LookAt(target, Vector3::get_up()); }
        void LookAt(Vector3 worldPosition, Vector3 worldUp);
        void LookAt(Vector3 worldPosition) { LookAt(worldPosition, Vector3::get_up()); }

        // Walks the children in order; Current before the first MoveNext is
        // out of bounds, as GetChild(-1) is.
        class Enumerator final : public mrt::Object, public mrt::IEnumerator
        {
            MRT_CLASS(Enumerator, mrt::Object)
        public:
            // Takes over the passed reference by moving it into the member, so the enumerator
            // itself refers to the transform for as long as it exists.
            explicit Enumerator(mrt::Ref<Transform> outer) : m_Outer(std::move(outer)) {}
            mrt::Ref<mrt::Object> get_Current() override;
            bool MoveNext() override;
            // Restores the starting value of m_CurrentIndex, so one enumerator can serve for a
            // second walk from the first child.
            void Reset() override { m_CurrentIndex = -1; }

        private:
            // Just the transform and an index are stored, no snapshot of the children. Reordering,
            // adding or detaching children during a walk therefore changes which child a later
            // index reaches; collect the children first when the loop body changes the hierarchy.
            mrt::Ref<Transform> m_Outer;
            int32_t m_CurrentIndex = -1;
        };
        mrt::Ref<Enumerator> GetEnumerator();

        static void Bind(mrt::ClassBuilder<Transform>& c);

    private:
        void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);
    };

    // A component with an enabled switch of its own. This is separate from GameObject's SetActive,
    // which switches the whole game object; get_isActiveAndEnabled asks about both at once.
    class Behaviour : public Component
    {
        MRT_CLASS(Behaviour, Component)
    public:
        bool get_enabled();
        void set_enabled(bool value);
        bool get_isActiveAndEnabled();

        static void Bind(mrt::ClassBuilder<Behaviour>& c);
    };

    // Final, so features are added as components and not by deriving. The array and list templates
    // below all end in GetComponentsInternal and differ only in the search record and in whether
    // they pass a list.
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
        // Looks a component up by text instead of by type object. Both one-argument overloads
        // accept a null reference, so a bare nullptr is ambiguous and needs a typed reference.
        mrt::Ref<Component> GetComponent(mrt::Ref<mrt::String> type);
        void GetComponentFastPath(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object>* result);
        mrt::Ref<Component> GetComponentInChildren(mrt::Ref<mrt::Type> type, bool includeInactive);
        mrt::Ref<Component> GetComponentInParent(mrt::Ref<mrt::Type> type);
        // What a component search looks at and how it answers: typed gives
        // an array of the searched type, recursive walks the children (or,
        // with reverse, the parents).
        struct ComponentSearch
        {
            bool useSearchTypeAsArrayReturnType = false;
            bool recursive = false;
            // True here, while the templates that walk children or parents default to false. They
            // must therefore set this field each time; leaving it out of a recursive search would
            // bring inactive objects into the answer.
            bool includeInactive = true;
            // Has a meaning together with recursive: the parent searches set both, the child
            // searches set recursive alone.
            bool reverse = false;
        };
        // Answers in one of two ways: the array forms pass a null resultList and use the returned
        // array, the list forms pass a list and drop the return value.
        mrt::Ref<mrt::ArrayBase> GetComponentsInternal(mrt::Ref<mrt::Type> type, const ComponentSearch& search,
                                                       mrt::Ref<mrt::Object> resultList);
        mrt::Ref<mrt::Array<mrt::Ref<Component>>> GetComponents(mrt::Ref<mrt::Type> type);
        mrt::Ref<mrt::Array<mrt::Ref<Component>>> GetComponentsInChildren(mrt::Ref<mrt::Type> type, bool includeInactive);
        bool CompareTag(mrt::Ref<mrt::String> tag);
        void SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options);
        // The second argument decides between this overload and the one with a value: an options
        // enumerator comes here, an object reference goes there.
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
        // Same name as in Component, so template code can ask for the game object without knowing
        // which of the two it holds.
        mrt::Ref<GameObject> get_gameObject() { return mrt::RefTo(this); }
        static mrt::Ref<GameObject> Find(mrt::Ref<mrt::String> name);

        // A result of another class is null rather than a cast error.
        template<class T>
        mrt::Ref<T> AddComponent()
        {
            // The type argument fits only the overload taking a runtime type, so the template does
            // not call itself.
            return mrt::As<T>(AddComponent(mrt::TypeOf<T>::Get()->GetTypeObject()));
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
            // Fields that are not named keep their defaults: recursive false, includeInactive
            // true, reverse false. The search thus stays on this object and does not leave it out
            // for being inactive.
            return ArrayAs<T>(GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), {.useSearchTypeAsArrayReturnType = true}, nullptr));
        }
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInChildren(bool includeInactive = false)
        {
            // Designated initializers must follow the declaration order of ComponentSearch, so
            // reordering its fields breaks these calls at compile time.
            return ArrayAs<T>(
                GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(),
                                      {.useSearchTypeAsArrayReturnType = true, .recursive = true, .includeInactive = includeInactive},
                                      nullptr));
        }
        template<class T>
        mrt::Ref<mrt::Array<mrt::Ref<T>>> GetComponentsInParent(bool includeInactive = false)
        {
            // GetComponentsInParent<T>() without an argument becomes typed, recursive,
            // includeInactive false and reverse true: the same walk as the child search, turned
            // upwards.
            return ArrayAs<T>(
                GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(),
                                      {.useSearchTypeAsArrayReturnType = true,
                                       .recursive = true,
                                       .includeInactive = includeInactive,
                                       .reverse = true},
                                      nullptr));
        }
        template<class T>
        void GetComponents(mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            // An empty record asks for the defaults: this object alone, inactive included, no
            // typed array, as the answer goes into the list.
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(), {}, results);
        }
        template<class T>
        void GetComponentsInChildren(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(),
                                  {.useSearchTypeAsArrayReturnType = true, .recursive = true, .includeInactive = includeInactive},
                                  results);
        }
        template<class T>
        void GetComponentsInParent(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
        {
            GetComponentsInternal(mrt::TypeOf<T>::Get()->GetTypeObject(),
                                  {.useSearchTypeAsArrayReturnType = true,
                                   .recursive = true,
                                   .includeInactive = includeInactive,
                                   .reverse = true},
                                  results);
        }

        static void Bind(mrt::ClassBuilder<GameObject>& c);
    };

    // From here on GameObject is complete, so these bodies can call its members. They must stay in
    // the header because each T is instantiated where it is used.
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> Component::GetComponents()
    {
        // The game object is asked for on each call and not kept in the component.
        return get_gameObject()->template GetComponents<T>();
    }
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> Component::GetComponentsInChildren(bool includeInactive)
    {
        return get_gameObject()->template GetComponentsInChildren<T>(includeInactive);
    }
    template<class T>
    void Component::GetComponentsInChildren(mrt::Ref<mrt::List<mrt::Ref<T>>> results)
    {
        // Moving hands the reference on; results is empty in this function afterwards, so any
        // later use of the list here would have to come before this line.
        GetComponentsInChildren<T>(false, std::move(results));
    }
    template<class T>
    void Component::GetComponentsInChildren(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
    {
        get_gameObject()->template GetComponentsInChildren<T>(includeInactive, std::move(results));
    }
    template<class T>
    mrt::Ref<mrt::Array<mrt::Ref<T>>> Component::GetComponentsInParent(bool includeInactive)
    {
        return get_gameObject()->template GetComponentsInParent<T>(includeInactive);
    }
    template<class T>
    void Component::GetComponentsInParent(bool includeInactive, mrt::Ref<mrt::List<mrt::Ref<T>>> results)
    {
        get_gameObject()->template GetComponentsInParent<T>(includeInactive, std::move(results));
    }

    // Registers Component, Transform, Behaviour and GameObject (after Object).
    void RegisterGameObjectClasses(mrt::Assembly& coreModule);
}
