/*
 * Finds components by managed class or by name on a game object, its ancestors or its descendants,
 * and finds loaded objects of a class across the engine. MakeMatcher reduces the requested class
 * to one of three tests, SearchObject and SearchChildren collect the components that pass, and
 * SearchComponents shapes the outcome as one wrapper, a new array or the caller's list. The fast
 * path and the lookup by name query native types directly and turn to scripts only when no native
 * type fits. Managed wrappers are asked for late, after the native tests, since asking may create
 * them.
 */
#include "Runtime/Mono/ComponentSearch.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    // Which side of a component is compared with the requested class: its native type, the class
    // of its script instance, or whichever managed class stands for it.
    enum SearchKind
    {
        kSearchNative,
        kSearchScript,
        kSearchInterface,
    };

    // The type is set for the native kind and null for the other two, so it may be read only in
    // that case of Matches.
    struct Matcher
    {
        SearchKind kind;
        ScriptingClassPtr klass;
        const RuntimeTypeRecord* type;

        bool Matches(GameObject& gameObject, size_t index) const
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(index);
            // A slot of the game object can be empty; it matches nothing.
            if (component == nullptr)
                return false;
            switch (kind)
            {
                case kSearchNative:
                    // Decided by type index alone, so no managed object is touched.
                    return IsRuntimeTypeIndexDerivedFrom(gameObject.GetComponentTypeIndexAtIndex(index), *type);
                case kSearchScript:
                {
                    if (!component->Is<MonoBehaviour>())
                        return false;
                    ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(component)->GetInstance();
                    // A script whose managed instance does not exist matches no script class,
                    // whatever its script asset says.
                    return instance && ScriptingClassHasParent(instance->GetClass(), klass);
                }
                case kSearchInterface:
                {
                    // Interfaces are implemented by managed classes, so one is needed for both
                    // sorts of component: a script gives its instance's class, a native component
                    // the class of the nearest type in its base chain that has one.
                    ScriptingClassPtr own = nullptr;
                    if (component->Is<MonoBehaviour>())
                    {
                        ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(component)->GetInstance();
                        own = instance ? instance->GetClass() : nullptr;
                    }
                    else
                        for (const RuntimeTypeRecord* t = component->GetTypeRecord(); t != nullptr && own == nullptr; t = t->base)
                            own = ScriptingClassForNativeType(t);
                    return own != nullptr && ScriptingClassIsSubclassOf(own, klass);
                }
            }
            return false;
        }
    };

    Matcher MakeMatcher(ScriptingClassPtr klass)
    {
        // No native type stands for an interface: the table is not searched.
        if (ScriptingClassIsInterface(klass))
            return Matcher{kSearchInterface, klass, nullptr};
        // The exact lookup matters: a script class must not be answered with the native type it
        // derives from, or the search would accept components of that type without looking at
        // their script class.
        if (const RuntimeTypeRecord* type = NativeTypeForScriptingClassExact(klass))
            return Matcher{kSearchNative, klass, type};
        return Matcher{kSearchScript, klass, nullptr};
    }

    // True when the walk should stop (single request satisfied).
    bool SearchObject(GameObject& gameObject, const Matcher& matcher, bool single, dynamic_array<Vezoz::Component*>& found)
    {
        // Collects in component order. In a single request the first match ends the walk;
        // otherwise the result is false even when components were found.
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            if (!matcher.Matches(gameObject, i))
                continue;
            // No memory is taken until something matches, then room for 10 at once, as most
            // objects in a deep walk may add nothing.
            if (found.empty())
                found.reserve(10);
            found.push_back(gameObject.GetComponentAtIndex(i));
            if (single)
                return true;
        }
        return false;
    }

    // Walks depth first, each child before its own children, and leaves the starting object to the
    // caller. True means stop, either because a single request is met or because an exception was
    // set, so the caller has to look at the exception to tell them apart. The exception pointer
    // must not be null.
    bool SearchChildren(GameObject& gameObject, const Matcher& matcher, const ComponentSearchRequest& request,
                        dynamic_array<Vezoz::Component*>& found, ScriptingExceptionPtr* exception)
    {
        Transform* transform = gameObject.QueryTransform();
        if (transform == nullptr)
            return false;
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
        {
            Transform* child = transform->GetChild((int)i);
            GameObject* childObject = child ? child->GetGameObjectPtr() : nullptr;
            if (childObject == nullptr)
            {
                *exception = CreateManagedExceptionWithMessage(
                    "System", "InvalidOperationException",
                    "Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.");
                return true;
            }
            // Tests the child's own flag, and skipping it skips its whole subtree. If A is
            // inactive and holds an active B, neither is searched, while A's active sibling C
            // still is.
            if (!request.includeInactive && !childObject->IsActive())
                continue;
            if (SearchObject(*childObject, matcher, request.single, found))
                return true;
            if (SearchChildren(*childObject, matcher, request, found, exception))
                return true;
        }
        return false;
    }

    // Makes an array as long as the input, so no matches ask for an array of length 0. Null is
    // returned when the array could not be created.
    ScriptingArrayPtr NewWrapperArray(ScriptingClassPtr elementClass, const dynamic_array<Object*>& objects)
    {
        ScriptingArrayPtr array = ScriptingArrayNew(elementClass, sizeof(void*), (int32_t)objects.size());
        if (!array)
            return nullptr;
        for (size_t i = 0; i < objects.size(); ++i)
            ScriptingArraySetReference(array.Get(), (int32_t)i, ScriptingWrapperForObject(objects[i]).Get());
        return array;
    }

    // The items, count and version of a managed generic list.
    struct ListLayout
    {
        // Fixed offsets into the managed list object: an 8-byte array reference at 16, then two
        // 4-byte integers at 24 and 28. They hold only for a 64-bit layout with the fields in this
        // order.
        static ScriptingArrayPtr& Items(mrt::Object* list) { return *reinterpret_cast<ScriptingArrayPtr*>(reinterpret_cast<char*>(list) + 16); }
        static int32_t& Count(mrt::Object* list) { return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + 24); }
        static int32_t& Version(mrt::Object* list) { return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(list) + 28); }
    };
}

// Checks the request, collects the native matches, then converts them. A null result has several
// meanings: an exception was set, there was no game object, a single search found nothing, or the
// answer went into the caller's list.
ScriptingObjectPtr SearchComponents(const ComponentSearchRequest& request, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local;
    // Lets the code below write its exception without testing the pointer each time. A caller that
    // passed null gets only the null result.
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    *slot = nullptr;
    ScriptingClassPtr klass = request.systemType ? ScriptingClassFromSystemType(request.systemType) : nullptr;
    if (klass == nullptr)
    {
        *slot = CreateManagedExceptionWithMessage("System", "ArgumentException", "Type cannot be null.");
        return nullptr;
    }
    // A missing game object is not an error here, unlike a missing type above.
    if (request.gameObject == nullptr)
        return nullptr;
    const Matcher matcher = MakeMatcher(klass);
    dynamic_array<Vezoz::Component*> found(kMemTempAlloc);
    GameObject& start = *request.gameObject;
    // Without recursion the object's activity is not consulted. The same goes for the start of a
    // downward search, so includeInactive concerns only the descendants there.
    if (!request.recursive)
        SearchObject(start, matcher, request.single, found);
    else if (request.upwards == 1)
    {
        // An inactive object is passed over but the climb goes on to its parent, whereas the
        // downward walk drops the whole branch.
        for (GameObject* current = &start; current != nullptr;)
        {
            if ((request.includeInactive || current->IsActiveInHierarchy()) && SearchObject(*current, matcher, request.single, found))
                break;
            Transform* transform = current->QueryTransform();
            Transform* parent = transform ? transform->GetParent() : nullptr;
            current = parent ? parent->GetGameObjectPtr() : nullptr;
        }
    }
    else if (!SearchObject(start, matcher, request.single, found))
        SearchChildren(start, matcher, request, found, slot);
    // Components gathered before the failure are discarded, so a caller never gets a partial
    // result.
    if (*slot)
        return nullptr;

    // Comes before the array and list handling, so typedArray and resultList have no effect on a
    // single request.
    if (request.single)
        return found.empty() ? ScriptingObjectPtr() : ScriptingWrapperForObject(found[0]);

    // An array typed as the requested class, or as the general component class for callers that
    // expect that.
    ScriptingClassPtr elementClass = request.typedArray ? klass : ReadCoreScriptingClasses().component;
    dynamic_array<Object*> objects(kMemTempAlloc);
    for (Vezoz::Component* c : found)
        objects.push_back(c);
    if (request.resultList != nullptr)
    {
        mrt::Object* list = request.resultList;
        // A reference into the list object, so assigning to it below replaces the list's own
        // array.
        ScriptingArrayPtr& items = ListLayout::Items(list);
        const int32_t count = (int32_t)objects.size();
        // An array that is long enough is reused: with length 8 and 3 matches, slots 0 to 2 are
        // written and the count becomes 3. With 9 matches a new array of exactly 9 takes its
        // place.
        if (!items || ScriptingArrayLength(items.Get()) < count)
        {
            // The list's own element class keeps its array of the type it
            // declares; a list that has no array yet names it as its argument.
            ScriptingClassPtr listElement = items ? ScriptingClassGetElementType(items->GetClass()) : nullptr;
            if (!listElement && list->GetClass() && list->GetClass()->GenericArguments().size() == 1)
                listElement = list->GetClass()->GenericArguments()[0];
            items = NewWrapperArray(listElement ? listElement : elementClass, objects);
        }
        else
            for (int32_t i = 0; i < count; ++i)
                ScriptingArraySetReference(items.Get(), i, ScriptingWrapperForObject(objects[i]).Get());
        // The count is replaced, not added to, so what the list held before is no longer part of
        // it.
        ListLayout::Count(list) = count;
        // Managed enumerators compare this number, so a loop running over the list notices that
        // its content changed.
        ++ListLayout::Version(list);
        // The list carries the answer; null does not mean failure on this path.
        return nullptr;
    }
    return ScriptingObjectPtr(NewWrapperArray(elementClass, objects).Get());
}

// For callers that want the error raised as a managed exception. A null that does come back
// therefore never hides an error.
ScriptingObjectPtr SearchComponentsOrRaise(const ComponentSearchRequest& request)
{
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result = SearchComponents(request, &exception);
    if (exception)
        RaiseScriptingException(exception);
    return result;
}

ScriptingObjectPtr GetComponentFastPath(GameObject& gameObject, mrt::Object* systemType, ScriptingExceptionPtr* exception)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    // A class with an exact native type is answered by one query on the game object. Script
    // classes and interfaces go through the general search, and so does a null type, which gets
    // its ArgumentException there.
    if (klass != nullptr)
        if (const RuntimeTypeRecord* type = NativeTypeForScriptingClassExact(klass))
            return ScriptingWrapperForObject(gameObject.QueryComponentByType(type));
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.systemType = systemType;
    request.single = true;
    request.includeInactive = true;
    request.typedArray = true;
    request.reserved0 = true;
    return SearchComponents(request, exception);
}

// Tries three sources in turn: a native component type of that name, a script asset of that name,
// and the class names of the behaviours already attached. The last two only settle the class; the
// component is then looked for by class.
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* name)
{
    const char* text = name ? name : "";
    // A native component type decides the answer even when the object has no such component, so a
    // script with the same name is not considered after it.
    if (const RuntimeTypeRecord* type = HasTypeRegistry() ? GetTypeRegistry().FindTypeByName(text) : nullptr)
        if (type->IsDerivedFrom(Vezoz::Component::GetTypeStatic()))
            return ScriptingWrapperForObject(gameObject.QueryComponentByType(type));

    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = FindMonoScriptByName(text))
        klass = script->GetClass();
    // Reached when no script asset has the name, or the one found has no class. A null name was
    // turned into empty text above and is kept out, so it cannot match a behaviour whose class
    // name is empty.
    if (klass == nullptr && text[0] != '\0')
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            if (component != nullptr && component->Is<MonoBehaviour>())
            {
                MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
                if (behaviour->GetClass() != nullptr && behaviour->GetScriptClassName() == text)
                    klass = behaviour->GetClass();
            }
        }
    if (klass == nullptr)
        return nullptr;
    // Compares by class and not by name, so a script derived from the named one is found too. The
    // first in component order with a live instance wins.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !component->Is<MonoBehaviour>())
            continue;
        ScriptingObjectPtr instance = static_cast<MonoBehaviour*>(component)->GetInstance();
        if (instance && ScriptingClassIsSubclassOf(instance->GetClass(), klass))
            return instance;
    }
    return nullptr;
}

namespace
{
    // What FindAllObjectsOfType can tell from the object alone: its hide flag,
    // and in mode 1 persistence and activity; an object whose wrapper exists
    // already is also held against the class.
    bool PassesObjectTests(Object& object, int mode, ScriptingClassPtr klass)
    {
        // Mode 2 is the one that lets objects with this hide flag through.
        if (mode != 2 && Object::TestHideFlagBit2(&object))
            return false;
        if (mode == 1)
        {
            // Mode 1 leaves out persistent objects before it looks at activity.
            if (object.IsPersistent())
                return false;
            if (object.Is<GameObject>() && !static_cast<GameObject&>(object).IsActiveInHierarchy())
                return false;
            if (object.Is<Vezoz::Component>())
            {
                GameObject* owner = static_cast<Vezoz::Component&>(object).GetGameObjectPtr();
                // Behaviours of script type 1 are exempt from the owner test. Any other component
                // must have a game object that is active in the hierarchy.
                const bool scriptable = object.Is<MonoBehaviour>() &&
                                        static_cast<MonoBehaviour&>(object).GetManagedReference().GetScriptType() == 1;
                if (!scriptable && (owner == nullptr || !owner->IsActiveInHierarchy()))
                    return false;
            }
        }
        const ScriptingGCHandle& handle = object.GetScriptingHandle();
        // With a wrapper already cached, the class can be checked now at no cost. Without one the
        // object passes, and FindAllObjectsOfType checks its class once the wrapper has been asked
        // for.
        if (handle.GetWeakness() == GCHANDLE_STRONG_CACHED && handle.GetCachedObject() != nullptr)
            return ScriptingClassIsSubclassOf(handle.GetCachedObject()->GetClass(), klass);
        return true;
    }
}

// Null stands for a type that cannot be searched and comes with a logged error. A valid type
// without objects leads to an array of length 0 instead.
ScriptingArrayPtr FindAllObjectsOfType(mrt::Object* systemType, int mode)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        ErrorString("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    // Unlike the component search this does not ask for an exact match: a script class may be
    // answered with a native type that covers more than the class, and the class tests further
    // down narrow the candidates.
    const RuntimeTypeRecord* type = NativeTypeForScriptingClass(klass);
    if (type == nullptr)
    {
        ErrorString(core::string("FindAllObjectsOfType: The type has to be derived from VezozEngine.Object. Type is ") +
                    ScriptingClassGetName(klass) + ".");
        return nullptr;
    }
    // The tests that only read the object run first, and only what passes
    // them is sorted by instance id; the wrappers, which may be made here, are
    // then asked for in that order, as a sort of every candidate would have.
    dynamic_array<Object*> candidates(kMemTempAlloc);
    Object::FindObjectsOfType(type, candidates, false);
    // Packs the survivors to the front of the same array. The write position never passes the read
    // position, so no unread entry is overwritten: if entries 1 and 3 of five pass, they move to 0
    // and 1 and the array is cut to 2.
    size_t passed = 0;
    for (Object* object : candidates)
        if (PassesObjectTests(*object, mode, klass))
            candidates[passed++] = object;
    candidates.resize_uninitialized(passed);
    std::sort(candidates.begin(), candidates.end(),
              [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    // A second list, because the class of an object without a wrapper is known only after its
    // wrapper has been asked for. Objects that yield no wrapper or one of another class are
    // dropped, and the order by instance id is kept.
    dynamic_array<Object*> kept(kMemTempAlloc);
    for (Object* object : candidates)
    {
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (wrapper && ScriptingClassIsSubclassOf(wrapper->GetClass(), klass))
            kept.push_back(object);
    }
    return NewWrapperArray(klass, kept);
}
