/*
 * Implements components, behaviours and game objects as thin managed peers over engine calls.
 * State such as the layer, the tag or the enabled flag is not cached here; each accessor asks the
 * engine again. Objects that come back are untyped and pass through Peer, which gives them their
 * class. Most lookups on a component first fetch its game object and go on there, while messages
 * and list queries go straight to the engine. The file also registers these classes, together with
 * the transforms.
 */
#include "managed/engine/Scripting/GameObject.h"

#include <typeinfo>

#include "managed/engine/Scripting/RectTransform.h"

// The slot header reads its list through this macro, so it is included once for each of the three
// classes, with the macro set anew each time.
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Behaviour.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/Component.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/GameObject.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine
{
    namespace
    {
        using ObjectRef = mrt::Ref<mrt::Object>;

        // Turns an untyped engine result into a typed reference. The short path needs an exact
        // match: asked for Component and given a class derived from it, the type comparison fails
        // and the cast below does the work. A null result also takes the cast, since typeid may
        // not be applied to a null object. Detach gives up the reference that Adopt takes over, so
        // the count stays balanced.
        template<class T>
        mrt::Ref<T> Peer(ObjectRef&& o)
        {
            // A game object's or transform's peer is of exactly that class:
            // one type comparison in place of a dynamic cast, and the call's
            // reference is handed on rather than taken again (a component's
            // accessors are called many times a frame).
            if (mrt::Object* object = o.Get(); object && typeid(*object) == typeid(T))
                return mrt::Ref<T>::Adopt(static_cast<T*>(o.Detach()));
            // Nothing has been detached on this path, so o still owns its reference and releases
            // it as usual.
            return mrt::Cast<T>(o);
        }

        // Makes a missing game object show up as the managed exception that scripts expect,
        // instead of a call through a null reference. The component pointer itself is not tested.
        mrt::Ref<GameObject> RequireGameObject(Component* component)
        {
            mrt::Ref<GameObject> gameObject = component->get_gameObject();
            if (!gameObject)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
            return gameObject;
        }

        // The engine returns its results as an array of unspecified element type; the two methods
        // that return component arrays convert it here.
        mrt::Ref<mrt::Array<mrt::Ref<Component>>> AsComponentArray(const mrt::Ref<mrt::ArrayBase>& array)
        {
            return ArrayAs<Component>(array);
        }
    }

    // Component ----------------------------------------------------------------

    mrt::Ref<Transform> Component::get_transform() { return Peer<Transform>(icall::Component::get_transform(this)); }
    // May come back empty, which is why the lookups below go through RequireGameObject instead of
    // using it directly.
    mrt::Ref<GameObject> Component::get_gameObject() { return Peer<GameObject>(icall::Component::get_gameObject(this)); }

    // The search runs on the game object, so it can find any component there and not just this
    // one. It costs two engine calls: one for the game object and one for the search.
    mrt::Ref<Component> Component::GetComponent(mrt::Ref<mrt::Type> type)
    {
        return RequireGameObject(this)->GetComponent(type);
    }

    // The answer is written through result instead of being returned. Peer is not involved, so
    // giving it a class is left to the caller.
    void Component::GetComponentFastPath(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object>* result)
    {
        icall::Component::GetComponentFastPath(this, type.Get(), result);
    }

    mrt::Ref<Component> Component::GetComponentInChildren(mrt::Ref<mrt::Type> type, bool includeInactive)
    {
        return RequireGameObject(this)->GetComponentInChildren(type, includeInactive);
    }

    mrt::Ref<Component> Component::GetComponentInParent(mrt::Ref<mrt::Type> type)
    {
        return RequireGameObject(this)->GetComponentInParent(type);
    }

    // Accepts any object as the list; the public GetComponents narrows that to a list of
    // components through its parameter type.
    void Component::GetComponentsForListInternal(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object> list)
    {
        icall::Component::GetComponentsForListInternal(this, type.Get(), list.Get());
    }

    void Component::GetComponents(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::List<mrt::Ref<Component>>> results)
    {
        GetComponentsForListInternal(type, results);
    }

    bool Component::CompareTag(mrt::Ref<mrt::String> tag)
    {
        return RequireGameObject(this)->CompareTag(tag);
    }

    // Goes to the engine with the component itself, so unlike CompareTag it does not raise here
    // for a missing game object. The options cross over as a plain integer.
    void Component::SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options)
    {
        icall::Component::SendMessage(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
    }

    void Component::SendMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options)
    {
        // The three arguments select the overload above, so this does not call itself.
        SendMessage(methodName, nullptr, options);
    }

    void Component::Bind(mrt::ClassBuilder<Component>& c)
    {
        c.Method("get_transform", &Component::get_transform);
        c.Method("get_gameObject", &Component::get_gameObject);
        c.Method("GetComponent", static_cast<mrt::Ref<Component> (Component::*)(mrt::Ref<mrt::Type>)>(&Component::GetComponent));
        c.Method("CompareTag", &Component::CompareTag);
    }

    // Behaviour ----------------------------------------------------------------

    bool Behaviour::get_enabled() { return icall::Behaviour::get_enabled(this); }
    void Behaviour::set_enabled(bool value) { icall::Behaviour::set_enabled(this, value); }
    bool Behaviour::get_isActiveAndEnabled() { return icall::Behaviour::get_isActiveAndEnabled(this); }

    void Behaviour::Bind(mrt::ClassBuilder<Behaviour>& c)
    {
        c.Method("get_enabled", &Behaviour::get_enabled);
        c.Method("set_enabled", &Behaviour::set_enabled);
        c.Method("get_isActiveAndEnabled", &Behaviour::get_isActiveAndEnabled);
    }

    // GameObject ---------------------------------------------------------------

    mrt::Ref<GameObject> GameObject::New(mrt::Ref<mrt::String> name)
    {
        // The managed peer has to exist first, because the engine call receives it and ties the
        // new native object to it.
        mrt::Ref<GameObject> peer = mrt::New<GameObject>();
        icall::GameObject::Internal_CreateGameObject(peer.Get(), name.Get());
        return peer;
    }

    mrt::Ref<GameObject> GameObject::New(mrt::Ref<mrt::String> name, mrt::Ref<mrt::Array<mrt::Ref<mrt::Type>>> components)
    {
        // The game object is made before the array is tested, so a null array raises only after
        // creation. An empty array is fine and adds nothing.
        mrt::Ref<GameObject> peer = New(name);
        if (!components)
            mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
        // Components are added in array order, so a type that relies on another should come after
        // it. The returned references are dropped here.
        for (int32_t i = 0; i < components->Length(); ++i)
            peer->AddComponent((*components)[i]);
        return peer;
    }

    mrt::Ref<Component> GameObject::AddComponent(mrt::Ref<mrt::Type> componentType)
    {
        // The new component is normally of a derived class, so Peer falls through to its cast.
        return Peer<Component>(icall::GameObject::Internal_AddComponentWithType(this, componentType.Get()));
    }

    mrt::Ref<Component> GameObject::GetComponent(mrt::Ref<mrt::Type> type)
    {
        return Peer<Component>(icall::GameObject::GetComponent(this, type.Get()));
    }

    // Looks the component up by the text of its class name through a separate engine call. This
    // overload is not bound for reflection, unlike the one that takes a type.
    mrt::Ref<Component> GameObject::GetComponent(mrt::Ref<mrt::String> type)
    {
        return Peer<Component>(icall::GameObject::GetComponentByName(this, type.Get()));
    }

    void GameObject::GetComponentFastPath(mrt::Ref<mrt::Type> type, mrt::Ref<mrt::Object>* result)
    {
        icall::GameObject::GetComponentFastPath(this, type.Get(), result);
    }

    mrt::Ref<Component> GameObject::GetComponentInChildren(mrt::Ref<mrt::Type> type, bool includeInactive)
    {
        return Peer<Component>(icall::GameObject::GetComponentInChildren(this, type.Get(), includeInactive));
    }

    mrt::Ref<Component> GameObject::GetComponentInParent(mrt::Ref<mrt::Type> type)
    {
        return Peer<Component>(icall::GameObject::GetComponentInParent(this, type.Get()));
    }

    // The single route for the array searches. Both callers in this file pass null for the list
    // and use the returned array.
    mrt::Ref<mrt::ArrayBase> GameObject::GetComponentsInternal(mrt::Ref<mrt::Type> type, const ComponentSearch& search,
                                                               mrt::Ref<mrt::Object> resultList)
    {
        // The engine takes the four flags as separate bools in this order. Swapping two would
        // still compile and silently change the search.
        return icall::GameObject::GetComponentsInternal(this, type.Get(), search.useSearchTypeAsArrayReturnType, search.recursive,
                                                        search.includeInactive, search.reverse, resultList.Get());
    }

    mrt::Ref<mrt::Array<mrt::Ref<Component>>> GameObject::GetComponents(mrt::Ref<mrt::Type> type)
    {
        // The empty braces leave the search options at the defaults of ComponentSearch.
        return AsComponentArray(GetComponentsInternal(type, {}, nullptr));
    }

    mrt::Ref<mrt::Array<mrt::Ref<Component>>> GameObject::GetComponentsInChildren(mrt::Ref<mrt::Type> type, bool includeInactive)
    {
        // Only these two flags are set and the rest keep their defaults. Designated initialisers
        // must follow the order in which the struct declares its members.
        return AsComponentArray(GetComponentsInternal(type, {.recursive = true, .includeInactive = includeInactive}, nullptr));
    }

    bool GameObject::CompareTag(mrt::Ref<mrt::String> tag) { return icall::GameObject::CompareTag(this, tag.Get()); }

    // The overload that reaches the engine; the three below fill in what the caller left out. A
    // call with just a name ends here with a null value and RequireReceiver.
    void GameObject::SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options)
    {
        icall::GameObject::SendMessage(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
    }
    // Shares its argument count with the overload that takes a value; the type of the second
    // argument decides, so an options constant is never sent as the message's value.
    void GameObject::SendMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options)
    {
        SendMessage(methodName, nullptr, options);
    }
    // Leaving the options out means RequireReceiver, so a caller that can do without a receiver
    // has to pass other options.
    void GameObject::SendMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value)
    {
        SendMessage(methodName, value, SendMessageOptions::RequireReceiver);
    }
    void GameObject::SendMessage(mrt::Ref<mrt::String> methodName)
    {
        SendMessage(methodName, nullptr, SendMessageOptions::RequireReceiver);
    }

    // Same shape as SendMessage but with its own engine call. The shorter form below still asks
    // for the options instead of assuming them.
    void GameObject::BroadcastMessage(mrt::Ref<mrt::String> methodName, mrt::Ref<mrt::Object> value, SendMessageOptions options)
    {
        icall::GameObject::BroadcastMessage(this, methodName.Get(), value.Get(), static_cast<int32_t>(options));
    }
    void GameObject::BroadcastMessage(mrt::Ref<mrt::String> methodName, SendMessageOptions options)
    {
        BroadcastMessage(methodName, nullptr, options);
    }

    mrt::Ref<Transform> GameObject::get_transform() { return Peer<Transform>(icall::GameObject::get_transform(this)); }
    int32_t GameObject::get_layer() { return icall::GameObject::get_layer(this); }
    void GameObject::set_layer(int32_t value) { icall::GameObject::set_layer(this, value); }
    void GameObject::SetActive(bool value) { icall::GameObject::SetActive(this, value); }
    bool GameObject::get_activeSelf() { return icall::GameObject::get_activeSelf(this); }
    bool GameObject::get_activeInHierarchy() { return icall::GameObject::get_activeInHierarchy(this); }

    SceneManagement::Scene GameObject::get_scene()
    {
        // The scene is a small value and not a managed peer: the engine fills this local through
        // its address and the caller gets a copy.
        SceneManagement::Scene scene;
        icall::GameObject::get_scene_Injected(this, &scene);
        return scene;
    }

    mrt::Ref<GameObject> GameObject::Find(mrt::Ref<mrt::String> name) { return Peer<GameObject>(icall::GameObject::Find(name.Get())); }

    void GameObject::Bind(mrt::ClassBuilder<GameObject>& c)
    {
        // The cast spells out the signature, because the address of an overloaded method is
        // ambiguous without it.
        c.Method("AddComponent", static_cast<mrt::Ref<Component> (GameObject::*)(mrt::Ref<mrt::Type>)>(&GameObject::AddComponent));
        c.Method("GetComponent", static_cast<mrt::Ref<Component> (GameObject::*)(mrt::Ref<mrt::Type>)>(&GameObject::GetComponent));
        c.Method("get_transform", &GameObject::get_transform);
        c.Method("get_layer", &GameObject::get_layer);
        c.Method("set_layer", &GameObject::set_layer);
        c.Method("SetActive", &GameObject::SetActive);
        c.Method("get_activeSelf", &GameObject::get_activeSelf);
        c.Method("get_activeInHierarchy", &GameObject::get_activeInHierarchy);
        c.Method("CompareTag", &GameObject::CompareTag);
        c.Method("Find", &GameObject::Find);
    }

    // Base classes are entered before those that build on them: Component leads, and Transform
    // precedes its enumerator.
    void RegisterGameObjectClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Component>("VezozEngine", "Component");
        coreModule.Register<Transform>("VezozEngine", "Transform");
        // The slash marks a class nested in Transform. Its interface is declared right here at
        // registration, by chaining on the result of Register.
        coreModule.Register<Transform::Enumerator>("VezozEngine", "Transform/Enumerator").Implements<mrt::IEnumerator>();
        coreModule.Register<RectTransform>("VezozEngine", "RectTransform");
        coreModule.Register<Behaviour>("VezozEngine", "Behaviour");
        coreModule.Register<GameObject>("VezozEngine", "GameObject");
    }
}
