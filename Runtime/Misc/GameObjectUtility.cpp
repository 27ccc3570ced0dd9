// Game object and component utilities, in this order:
//   the script component hooks and script checks
//   adding components: checks, planning, required components (CreateComponentOfType .. AddComponentByName)
//   creating game objects with components
//   removing components and destroying objects (CanRemoveComponentIgnoring .. CheckDestroyAllowedByFlags)
//   searches: ancestors, children, by type, by tag; messages to all
//   descriptions and hierarchy paths, tags, and collection for destruction

#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdarg>
#include <cstring>
#include <strings.h>
#include <unordered_set>

#include "Runtime/BaseClasses/EngineMessages.h"
#include "Runtime/BaseClasses/IAssetBundle.h"
#include "Runtime/BaseClasses/ModuleInterfaceSlots.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirements.h"
#include "Runtime/Misc/DestroyBatch.h"
#include "Runtime/Misc/ScriptComponentHooks.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    const char* kDestroyMultipleTimes =
        "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
    const char* kDestroyDuringActivation = "Cannot destroy GameObject while it is being activated or deactivated.";

    // Lets callers that want only the yes or no pass a null error.
    void SetError(core::string* error, const core::string& text)
    {
        if (error)
            *error = text;
    }

    const char* NameOf(const RuntimeTypeRecord* type) { return type->GetName(); }

    // Looks the ID up and never reads through the pointer, so it can be asked after a callback
    // that may have deleted the object. Comparing the pointer as well rejects another object found
    // under the same ID.
    bool Exists(InstanceID id, const Object* object) { return FindObjectInRegistry(id) == object; }

    // `which` receives the matching entry of `types`, not the tested type, and stays as it was
    // when nothing matches.
    bool DerivesFromAny(const RuntimeTypeRecord* type, const dynamic_array<const RuntimeTypeRecord*>& types,
                        const RuntimeTypeRecord** which = nullptr)
    {
        for (const RuntimeTypeRecord* candidate : types)
            if (type->IsDerivedFrom(candidate))
            {
                if (which)
                    *which = candidate;
                return true;
            }
        return false;
    }

    bool HasComponentDerivedFrom(GameObject& gameObject, const RuntimeTypeRecord* type)
    {
        return gameObject.QueryComponentByType(type) != nullptr;
    }

    // Lets a component that is planned but not yet created satisfy a requirement.
    bool PlannedDerivedFrom(const ComponentAddPlan& planned, const RuntimeTypeRecord* type)
    {
        for (const ComponentAddEntry& entry : planned)
            if (entry.type->IsDerivedFrom(type))
                return true;
        return false;
    }

    GameObject* GameObjectOfTransform(Transform* transform)
    {
        return transform ? transform->GetGameObjectPtr() : nullptr;
    }

    // A hook may be null. Each call in these functions tests for that first and falls back to "no
    // class", "no script" or "usable", so native components work without scripting.
    ScriptComponentHooks s_ScriptHooks;

    bool ClassIsOrDerives(ScriptingClassPtr klass, ScriptingClassPtr base)
    {
        return klass != nullptr && base != nullptr && (klass == base || ScriptingClassIsSubclassOf(klass, base));
    }

    // The managed class of a component: its script's for script components,
    // its native type's otherwise.
    ScriptingClassPtr ManagedClassOf(Vezoz::Component& component)
    {
        if (IsScriptComponentType(component.GetTypeRecord()))
            return s_ScriptHooks.getComponentClass ? s_ScriptHooks.getComponentClass(component) : nullptr;
        return s_ScriptHooks.getNativeTypeClass ? s_ScriptHooks.getNativeTypeClass(component.GetTypeRecord()) : nullptr;
    }

    // A planned component has no instance to ask yet. Script entries carry their class; entries
    // planned for a native type carry null and are resolved through the type.
    ScriptingClassPtr ManagedClassOf(const ComponentAddEntry& entry)
    {
        if (entry.scriptClass)
            return entry.scriptClass;
        return s_ScriptHooks.getNativeTypeClass ? s_ScriptHooks.getNativeTypeClass(entry.type) : nullptr;
    }

    Object* FindScriptForClass(ScriptingClassPtr klass)
    {
        return klass && s_ScriptHooks.findScriptForClass ? s_ScriptHooks.findScriptForClass(klass) : nullptr;
    }

    bool NamespaceIsEngine(const char* ns)
    {
        static const char kEngine[] = "VezozEngine";
        const size_t n = sizeof(kEngine) - 1;
        // The prefix matches in any letter case, and the next character must end the string or be
        // a dot: "VezozEngine" and "VezozEngine.UI" pass, "VezozEngineExtras" does not.
        if (ns == nullptr || strncasecmp(ns, kEngine, n) != 0)
            return false;
        return ns[n] == '\0' || std::strncmp(ns + n, ".", 1) == 0;
    }

    // A script component's name in messages: its class name and " (Script)".
    core::string ComponentDisplayName(Vezoz::Component& component)
    {
        if (IsScriptComponentType(component.GetTypeRecord()))
            if (ScriptingClassPtr klass = ManagedClassOf(component))
                return FormatString("%s (Script)", ScriptingClassGetName(klass));
        return core::string(NameOf(component.GetTypeRecord()));
    }
}

// Replaces the whole set, so a hook left null in the argument is switched off.
void SetScriptComponentHooks(const ScriptComponentHooks& hooks) { s_ScriptHooks = hooks; }
const ScriptComponentHooks& GetScriptComponentHooks() { return s_ScriptHooks; }

// While no script component type is installed this answers false for every type, which turns off
// the script branches that depend on it.
bool IsScriptComponentType(const RuntimeTypeRecord* type)
{
    return type != nullptr && s_ScriptHooks.scriptComponentType != nullptr &&
           type->IsDerivedFrom(s_ScriptHooks.scriptComponentType);
}

bool CheckScriptCanBeAdded(Object* script, core::string* error)
{
    if (script == nullptr)
    {
        SetError(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    // Without a status hook the script counts as usable.
    const int32_t status = s_ScriptHooks.getScriptClassStatus ? s_ScriptHooks.getScriptClassStatus(*script) : kScriptClassUsable;
    const char* name = script->GetName();
    switch (status)
    {
        case kScriptClassUsable: return true;
        case kScriptClassNotCompiled:
            SetError(error, FormatString("Script %s has not finished compilation yet. Please wait until compilation of the script has finished and try again.", name));
            return false;
        case kScriptClassNameMismatch:
            SetError(error, FormatString("Can't add script behaviour %s. The scripts file name does not match the name of the class defined in the script!", name));
            return false;
        case kScriptClassIsAbstract:
            SetError(error, FormatString("Can't add script behaviour %s. The script class can't be abstract!", name));
            return false;
        case kScriptClassIsInterface:
            SetError(error, FormatString("Can't add script behaviour %s. The script can't be an interface!", name));
            return false;
        case kScriptClassIsGeneric:
            SetError(error, FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name));
            return false;
        // A status with no case of its own is reported as a class that does not derive from
        // MonoBehaviour.
        default:
            SetError(error, FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
            return false;
    }
}

// Returns true when there is no conflict. On false, `restricted` is the class that carries the
// limit and `existing` the class of the component already there. If B and C both derive from a
// limited A and the object has a C, adding B yields restricted = A and existing = C.
bool FindDisallowMultipleConflict(GameObject& gameObject, ScriptingClassPtr klass, ScriptingClassPtr& restricted,
                                  ScriptingClassPtr& existing)
{
    restricted = klass && s_ScriptHooks.findDisallowMultipleBaseClass ? s_ScriptHooks.findDisallowMultipleBaseClass(klass)
                                                                      : nullptr;
    existing = nullptr;
    if (restricted == nullptr)
        return true;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !IsScriptComponentType(component->GetTypeRecord()))
            continue;
        ScriptingClassPtr other = ManagedClassOf(*component);
        // Tested against the limited base rather than `klass`, so siblings below that base exclude
        // one another too.
        if (ClassIsOrDerives(other, restricted))
        {
            existing = other;
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- adding

Vezoz::Component* CreateComponentOfType(const RuntimeTypeRecord* type, core::string* error)
{
    Object* object = ProduceObjectOfType(Vezoz::Component::GetTypeStatic(), type, 0, kMemBaseObject,
                                         kCreateObjectDefault);
    if (object == nullptr)
    {
        SetError(error, FormatString("Failure to create component of type '%s' (0x%08X)", NameOf(type),
                                     (uint32_t)type->GetPersistentTypeID()));
        return nullptr;
    }
    // Sets the fields before the component has a game object. The functions that attach it reset
    // it again, or reset it for replacement, once it is in place.
    object->Reset();
    return static_cast<Vezoz::Component*>(object);
}

// Makes no conflict or requirement checks, sets no script and sends no kMsgOnDidAddComponent; the
// caller must already know that the type fits. AddComponent is the checked way.
Vezoz::Component* CreateAndAttachComponent(GameObject& gameObject, const RuntimeTypeRecord* type)
{
    Vezoz::Component* component = CreateComponentOfType(type, nullptr);
    if (component == nullptr)
        return nullptr;
    gameObject.AddComponentInternal(component);
    component->Reset();
    component->ResetFromContext();
    component->AwakeAfterLoad(4);
    return component;
}

// Returns the first component, in list order, whose type is or derives from one of the conflicting
// types. Null means that nothing on the object conflicts; components still in a plan are not
// looked at.
Vezoz::Component* FindConflictingComponent(GameObject& gameObject, const RuntimeTypeRecord* type)
{
    dynamic_array<const RuntimeTypeRecord*> conflicts(kMemTempAlloc);
    GetConflictingComponentTypes(type, conflicts);
    if (conflicts.empty())
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
        if (component && DerivesFromAny(component->GetTypeRecord(), conflicts))
            return component;
    }
    return nullptr;
}

bool CanAddComponentOfType(GameObject& gameObject, const RuntimeTypeRecord* type)
{
    if (type == nullptr)
        return false;
    // A component that already matches blocks the addition only if the exact type is not in the
    // several-per-object set. "BoxCollider" is in the fixed table, so a second one passes this
    // test.
    if (HasComponentDerivedFrom(gameObject, type) && !AllowsMultipleComponents(type))
        return false;
    return FindConflictingComponent(gameObject, type) == nullptr;
}

// An abstract type cannot be created on the user's behalf, so the message offers its derived types
// instead, in the form "'BoxCollider' or 'MeshCollider'". That list is built only when an error
// string was passed.
bool CanAutoAddRequiredType(GameObject& gameObject, const RuntimeTypeRecord* type, core::string* error)
{
    if (!type->IsAbstract())
        return true;
    if (error)
    {
        dynamic_array<const RuntimeTypeRecord*> derived(kMemTempAlloc);
        GetTypeRegistry().FindAllDerivedTypes(type, derived, true);
        core::string choices(kMemTempAlloc);
        for (size_t i = 0; i < derived.size(); ++i)
        {
            if (i > 0)
                choices += " or ";
            choices += FormatString("'%s'", NameOf(derived[i]));
        }
        *error = FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                              choices.c_str(), gameObject.GetName());
    }
    return false;
}

namespace
{
    // Adds the requirements that come from the managed class, after PlanAddComponent has planned
    // the native ones. The two call each other, so a required script brings in its own
    // requirements in turn.
    bool PlanScriptRequirements(GameObject& gameObject, ScriptingClassPtr scriptClass, ComponentAddPlan& toAdd,
                                ComponentAddPlan& planned, core::string* error)
    {
        Object* script = FindScriptForClass(scriptClass);
        // A class without a script asset passes here; only a script that was found can be refused.
        if (script != nullptr && !CheckScriptCanBeAdded(script, error))
            return false;
        ScriptingClassPtr restricted = nullptr;
        ScriptingClassPtr existing = nullptr;
        if (!FindDisallowMultipleConflict(gameObject, scriptClass, restricted, existing))
        {
            const char* name = script && s_ScriptHooks.getScriptClassName ? s_ScriptHooks.getScriptClassName(*script)
                                                                          : ScriptingClassGetName(scriptClass);
            // When the component found is the limited class itself, naming both would say the same
            // thing twice, so the second sentence is left out.
            if (existing == restricted)
                SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                             name, gameObject.GetName(), ScriptingClassGetName(existing)));
            else
                SetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the game object!\nA GameObject can only contain one '%s' component.",
                                             name, gameObject.GetName(), ScriptingClassGetName(existing),
                                             ScriptingClassGetName(restricted)));
            return false;
        }
        if (scriptClass == nullptr || s_ScriptHooks.getRequiredComponentClasses == nullptr)
            return true;
        dynamic_array<ScriptingClassPtr> requiredClasses(kMemTempAlloc);
        s_ScriptHooks.getRequiredComponentClasses(scriptClass, requiredClasses);
        for (ScriptingClassPtr required : requiredClasses)
        {
            bool present = false;
            // The requesting script is already in `planned`, so a class that requires itself, or a
            // base of itself, is satisfied at once.
            for (const ComponentAddEntry& entry : planned)
                present = present || ClassIsOrDerives(ManagedClassOf(entry), required);
            for (size_t i = 0; i < gameObject.GetComponentCount() && !present; ++i)
                if (Vezoz::Component* component = gameObject.GetComponentAtIndex(i))
                    present = ClassIsOrDerives(ManagedClassOf(*component), required);
            if (present)
                continue;
            // An engine class is looked up as a native type by its bare name. If no component type
            // has that name, the code falls through and treats the requirement as a script.
            if (NamespaceIsEngine(ScriptingClassGetNamespace(required)))
            {
                const RuntimeTypeRecord* native = GetTypeRegistry().FindTypeByName(ScriptingClassGetName(required));
                if (native != nullptr && native->IsDerivedFrom(Vezoz::Component::GetTypeStatic()))
                {
                    if (!CanAutoAddRequiredType(gameObject, native, error) ||
                        !PlanAddComponent(gameObject, native, nullptr, toAdd, planned, error))
                        return false;
                    continue;
                }
            }
            // A script: without its script asset the requirement is skipped.
            if (FindScriptForClass(required) == nullptr)
                continue;
            if (!PlanAddComponent(gameObject, s_ScriptHooks.scriptComponentType, required, toAdd, planned, error))
                return false;
        }
        return true;
    }
}

// Checks an addition and works out what must be created, without touching the game object.
// `planned` lists types as they are accepted, `toAdd` lists them with requirements first. If A
// requires B and B requires C, planned becomes A, B, C and toAdd becomes C, B, A. After a false
// return both lists may be partly filled and must be dropped.
bool PlanAddComponent(GameObject& gameObject, const RuntimeTypeRecord* type, ScriptingClassPtr scriptClass,
                      ComponentAddPlan& toAdd, ComponentAddPlan& planned, core::string* error)
{
    if (gameObject.IsBeingDestroyed())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!type->IsDerivedFrom(Vezoz::Component::GetTypeStatic()))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", NameOf(type)));
        return false;
    }
    if (Vezoz::Component* existing = FindConflictingComponent(gameObject, type))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                     NameOf(type), gameObject.GetName(), NameOf(existing->GetTypeRecord())));
        return false;
    }
    {
        // FindConflictingComponent sees only components that exist. This covers types accepted
        // earlier in the same plan, such as two requirements that exclude each other.
        dynamic_array<const RuntimeTypeRecord*> conflicts(kMemTempAlloc);
        GetConflictingComponentTypes(type, conflicts);
        for (const ComponentAddEntry& entry : planned)
        {
            const RuntimeTypeRecord* which = nullptr;
            if (DerivesFromAny(entry.type, conflicts, &which))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                             NameOf(type), gameObject.GetName(), NameOf(which)));
                return false;
            }
        }
    }
    if (!CanAddComponentOfType(gameObject, type))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                     NameOf(type), gameObject.GetName()));
        return false;
    }
    if (type->IsAbstract())
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                     NameOf(type), NameOf(type)));
        return false;
    }
    // Must come before the requirements are followed. If A requires B and B requires A, the inner
    // call finds A in `planned` and stops; otherwise the recursion would not end.
    planned.push_back(ComponentAddEntry{type, scriptClass});

    dynamic_array<const RuntimeTypeRecord*> required(kMemTempAlloc);
    GetRequiredComponentTypes(type, required);
    for (const RuntimeTypeRecord* requiredType : required)
    {
        // An existing or planned component of a derived type meets the requirement as well, so an
        // abstract one can be met by a concrete component.
        if (HasComponentDerivedFrom(gameObject, requiredType) || PlannedDerivedFrom(planned, requiredType))
            continue;
        if (!CanAutoAddRequiredType(gameObject, requiredType, error) ||
            !PlanAddComponent(gameObject, requiredType, nullptr, toAdd, planned, error))
            return false;
    }
    if (IsScriptComponentType(type) && !PlanScriptRequirements(gameObject, scriptClass, toAdd, planned, error))
        return false;
    // Added after the recursive calls, so whatever this component needs exists by the time it is
    // created.
    toAdd.push_back(ComponentAddEntry{type, scriptClass});
    return true;
}

// Creates, attaches, resets, announces and awakens one component, in that order, with no check of
// requirements or conflicts. Null means failure, or that a callback along the way destroyed the
// component.
Vezoz::Component* AddComponentUnchecked(GameObject& gameObject, const RuntimeTypeRecord* type,
                                        ScriptingClassPtr scriptClass, Object* scriptAsset, core::string* error)
{
    if (type == nullptr)
        return nullptr;
    // Refuses only a plain Transform on an object that already has a plain one. A type derived
    // from Transform goes on to replace the existing transform.
    if (type == Transform::GetTypeStatic() && gameObject.QueryComponentByExactType(type) != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.", NameOf(type)));
        return nullptr;
    }
    Vezoz::Component* component = CreateComponentOfType(type, error);
    if (component == nullptr)
        return nullptr;
    // Taken while the component surely exists; Exists needs it after the pointer may have gone
    // stale.
    const InstanceID id = component->GetInstanceID();

    if (type->IsDerivedFrom(Transform::GetTypeStatic()))
    {
        // The new transform takes the place of the old one instead of joining the list, and has
        // its own reset for that case.
        if (gameObject.QueryTransform() != nullptr)
        {
            gameObject.ReplaceTransform(static_cast<Transform*>(component));
            static_cast<Transform*>(component)->ResetForReplacement();
        }
        else
        {
            gameObject.AddComponentAtFront(component);
            component->Reset();
            component->ResetFromContext();
        }
    }
    else
    {
        gameObject.AddComponentInternal(component);
        // The script first, so that its reset sees its fields.
        if (IsScriptComponentType(type) && s_ScriptHooks.setScript != nullptr)
        {
            s_ScriptHooks.setScript(*component, scriptAsset, scriptClass);
            // Setting the script may run code that destroys the component; resetting it then would
            // touch freed memory.
            if (!Exists(id, component))
                return nullptr;
        }
        component->Reset();
        component->ResetFromContext();
        if (!Exists(id, component))
            return nullptr;
    }
    // Sent once the component is attached and reset but before it awakens. A receiver may destroy
    // it, hence the test that follows.
    MessageData data;
    data.type = Vezoz::Component::GetTypeStatic();
    data.value.pointerValue = component;
    gameObject.SendMessageAny(kMsgOnDidAddComponent, data);
    if (!Exists(id, component))
        return nullptr;
    component->AwakeAfterLoad(4);
    // Awakening can also end in destruction, so the caller gets null instead of a dangling
    // pointer.
    return Exists(id, component) ? component : nullptr;
}

Vezoz::Component* AddComponentWithScript(GameObject& gameObject, const RuntimeTypeRecord* type,
                                         ScriptingClassPtr scriptClass, core::string* error)
{
    return AddComponentUnchecked(gameObject, type, scriptClass, FindScriptForClass(scriptClass), error);
}

// Plans first and creates afterwards, so a refused request leaves the game object unchanged. If a
// required type is refused, nothing is added at all.
Vezoz::Component* AddComponent(GameObject& gameObject, const RuntimeTypeRecord* type, ScriptingClassPtr scriptClass,
                               core::string* error)
{
    if (type == nullptr)
        return nullptr;
    ComponentAddPlan toAdd(kMemTempAlloc);
    ComponentAddPlan planned(kMemTempAlloc);
    if (!PlanAddComponent(gameObject, type, scriptClass, toAdd, planned, error))
        return nullptr;
    Vezoz::Component* result = nullptr;
    for (const ComponentAddEntry& entry : toAdd)
    {
        // Messages are gathered per entry and appended to whatever `error` already holds, so pass
        // an empty string to read only those of this call.
        core::string entryError(kMemTempAlloc);
        result = AddComponentWithScript(gameObject, entry.type, entry.scriptClass, error ? &entryError : nullptr);
        if (error)
            *error += entryError;
    }
    // The requested component is planned last.
    return result;
}

// Strips one leading "VezozEngine.", so "VezozEngine.BoxCollider" and "BoxCollider" name the same
// type. Unlike the namespace test, the prefix is case-sensitive. `className` must not be null.
Vezoz::Component* AddComponentByName(GameObject& gameObject, const char* className, core::string* error)
{
    static const char kPrefix[] = "VezozEngine.";
    if (std::strncmp(className, kPrefix, sizeof(kPrefix) - 1) == 0)
        className += sizeof(kPrefix) - 1;
    const RuntimeTypeRecord* type = GetTypeRegistry().FindTypeByName(className);
    if (type && type->IsDerivedFrom(Vezoz::Component::GetTypeStatic()))
        return AddComponent(gameObject, type, nullptr, error);
    // Native component types win over scripts of the same name. A name that belongs to a native
    // type outside Component still gets its chance as a script before the error is set.
    if (s_ScriptHooks.scriptComponentType && s_ScriptHooks.findScriptByClassName)
        if (Object* script = s_ScriptHooks.findScriptByClassName(className))
            return AddComponent(gameObject, s_ScriptHooks.scriptComponentType,
                                s_ScriptHooks.getScriptClass ? s_ScriptHooks.getScriptClass(*script) : nullptr, error);
    if (type)
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", className));
    else
        SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

namespace
{
    // Reads names up to the first null, so the caller's argument list must end with a null `const
    // char*`. A name that fails is logged against the game object and the rest are still added.
    // The caller starts and ends the va_list.
    void AddComponentsByNamesV(GameObject& gameObject, const char* first, va_list names)
    {
        for (const char* name = first; name != nullptr; name = va_arg(names, const char*))
        {
            core::string error(kMemTempAlloc);
            if (AddComponentByName(gameObject, name, &error) == nullptr)
                ErrorStringWithInstanceID(error, gameObject.GetInstanceID());
        }
    }

    // Name and hide flags are set before the object awakens, so code that runs on awakening sees
    // them. The object is not activated here; that is left to the callers.
    GameObject* NewGameObject(const char* name, uint32_t hideFlags, bool setHideFlags)
    {
        GameObject* gameObject = static_cast<GameObject*>(ProduceObjectOfType(
            GameObject::GetTypeStatic(), GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
        gameObject->Reset();
        gameObject->SetName(name);
        if (setHideFlags)
            gameObject->SetHideFlags(hideFlags);
        gameObject->AwakeAfterLoad(4);
        return gameObject;
    }
}

void AddComponentsByNames(GameObject& gameObject, const char* firstClassName, ...)
{
    va_list names;
    va_start(names, firstClassName);
    AddComponentsByNamesV(gameObject, firstClassName, names);
    va_end(names);
}

// Activates the object before adding components, so they join an object that is already active.
GameObject* CreateGameObjectWithComponents(const char* name, ...)
{
    GameObject* gameObject = NewGameObject(name, 0, false);
    gameObject->Activate();
    va_list names;
    va_start(names, name);
    AddComponentsByNamesV(*gameObject, va_arg(names, const char*), names);
    va_end(names);
    return gameObject;
}

GameObject* CreateGameObject(const char* name, bool activate, uint32_t hideFlags, ...)
{
    GameObject* gameObject = NewGameObject(name, hideFlags, true);
    // With `activate` false the components are added to an object that has not been activated, and
    // the caller has to activate it later.
    if (activate)
        gameObject->Activate();
    va_list names;
    va_start(names, hideFlags);
    AddComponentsByNamesV(*gameObject, va_arg(names, const char*), names);
    va_end(names);
    return gameObject;
}

// ---------------------------------------------------------------- removing

bool CanRemoveComponentIgnoring(Vezoz::Component& component, const RuntimeTypeRecord* replacement, core::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    // A component that is detached, or missing from its game object's list, is refused without a
    // message, so an empty error does not mean success.
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const RuntimeTypeRecord* type = component.GetTypeRecord();
    // Only the plain Transform is refused here. Types derived from it may pass, because they can
    // be swapped for a plain one.
    if (type == Transform::GetTypeStatic())
    {
        SetError(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                     gameObject->GetName()));
        return false;
    }
    const bool isScript = IsScriptComponentType(type);
    const ScriptingClassPtr scriptClass = isScript ? ManagedClassOf(component) : nullptr;
    core::string dependents(kMemTempAlloc);
    // Counts components of the same kind, including the one to be removed, so 2 means that another
    // remains.
    int sameKind = 0;
    dynamic_array<const RuntimeTypeRecord*> required(kMemTempAlloc);
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        Vezoz::Component* other = gameObject->GetComponentAtIndex(i);
        if (other == nullptr)
            continue;
        // Script components share a native type, so they are told apart by managed class.
        if (isScript ? (IsScriptComponentType(other->GetTypeRecord()) && ManagedClassOf(*other) == scriptClass)
                     : other->GetTypeRecord() == type)
            ++sameKind;
        // Clears the list before filling it, which is why one list serves the whole loop.
        GetRequiredComponentTypes(other->GetTypeRecord(), required);
        for (const RuntimeTypeRecord* requiredType : required)
        {
            // A component depends on this one if it requires its type or a base of it, unless the
            // replacement would meet that requirement too. The break names a dependent once,
            // however many of its requirements match.
            if (type->IsDerivedFrom(requiredType) && !(replacement && replacement->IsDerivedFrom(requiredType)))
            {
                if (!dependents.empty())
                    dependents += ", ";
                dependents += NameOf(other->GetTypeRecord());
                break;
            }
        }
    }
    // With two BoxColliders and a component that requires Collider, removing one is allowed
    // because sameKind is 2; with a single BoxCollider it is refused.
    if (!dependents.empty() && sameKind < 2)
    {
        SetError(error, FormatString("Can't remove %s because %s depends on it", ComponentDisplayName(component).c_str(),
                                     dependents.c_str()));
        return false;
    }
    // Clears any text left from an earlier call, so a true result comes with an empty message.
    SetError(error, core::string());
    return true;
}

bool CanRemoveComponent(Vezoz::Component& component, core::string* error)
{
    // For a type derived from Transform, the question is whether the object could do with a plain
    // Transform. Components that require just Transform then do not count as dependents.
    const RuntimeTypeRecord* replacement =
        component.Is(Transform::GetTypeStatic()) ? Transform::GetTypeStatic() : nullptr;
    return CanRemoveComponentIgnoring(component, replacement, error);
}

// ---------------------------------------------------------------- destroying

bool CanDestroyObject(Object* object, bool force)
{
    // Null may be "destroyed": DestroyObjectUnchecked ignores it, so DestroyObjectHighLevel
    // reports success.
    if (object == nullptr)
        return true;
    if (object->Is(Vezoz::Component::GetTypeStatic()))
    {
        Vezoz::Component& component = *static_cast<Vezoz::Component*>(object);
        if (IsScriptComponentType(component.GetTypeRecord()) && s_ScriptHooks.isBeingDestroyed &&
            s_ScriptHooks.isBeingDestroyed(component))
        {
            ErrorString(kDestroyMultipleTimes);
            return false;
        }
        GameObject* gameObject = component.GetGameObjectPtr();
        // A component without a game object has no list to leave and no neighbours that could
        // depend on it, so the remaining checks do not apply.
        if (gameObject == nullptr)
            return true;
        if (GetDisallowedCallFlags() & kDisallowImmediateDestroy)
        {
            ErrorStringWithInstanceID("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                                      object->GetInstanceID());
            return false;
        }
        if (gameObject->IsBeingDestroyed())
        {
            ErrorString(kDestroyMultipleTimes);
            return false;
        }
        if (gameObject->IsActivating())
        {
            ErrorStringWithInstanceID("Cannot destroy Component while GameObject is being activated or deactivated.",
                                      gameObject->GetInstanceID());
            return false;
        }
        // `force` skips only the dependency check. The callback, activation and transform rules
        // hold regardless.
        if (!force)
        {
            core::string error(kMemTempAlloc);
            if (!CanRemoveComponent(component, &error))
            {
                ErrorStringWithInstanceID(error, object->GetInstanceID());
                return false;
            }
        }
        // Reached by a plain Transform under `force` and by derived transforms that
        // CanRemoveComponent let through. Neither may go while its game object stays.
        if (component.Is(Transform::GetTypeStatic()))
        {
            const char* className = NameOf(component.GetTypeRecord());
            ErrorStringWithInstanceID(
                FormatString("Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                             className, gameObject->GetName(), className),
                object->GetInstanceID());
            return false;
        }
        return true;
    }
    if (object->Is(GameObject::GetTypeStatic()))
    {
        GameObject& gameObject = *static_cast<GameObject*>(object);
        if (GetDisallowedCallFlags() & kDisallowImmediateDestroy)
        {
            ErrorStringWithInstanceID("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                                      object->GetInstanceID());
            return false;
        }
        if (gameObject.IsBeingDestroyed())
        {
            ErrorString(kDestroyMultipleTimes);
            return false;
        }
        if (gameObject.IsActivating())
        {
            ErrorStringWithInstanceID(kDestroyDuringActivation, object->GetInstanceID());
            return false;
        }
        Transform* transform = gameObject.QueryTransform();
        // While the parent walks its children to activate or deactivate them, removing one would
        // change the list under that walk.
        GameObject* parent = transform ? GameObjectOfTransform(transform->GetParent()) : nullptr;
        if (parent && (parent->GetActivationState() == kGameObjectActivatingChildren ||
                       parent->GetActivationState() == kGameObjectDeactivatingChildren))
        {
            ErrorStringWithInstanceID("Cannot destroy GameObject while it's parent is being activated or deactivated.",
                                      object->GetInstanceID());
            return false;
        }
        return true;
    }
    // A bundle is unloaded through its own API, which also releases its files.
    if (IAssetBundle* bundles = GetIAssetBundle(); bundles != nullptr && bundles->IsAssetBundleType(object->GetTypeRecord()))
    {
        ErrorStringWithInstanceID("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                                  object->GetInstanceID());
        return false;
    }
    return true;
}

namespace
{
    // Takes the component out of service, then out of its game object's list, then deletes it.
    // Deactivation and WillDestroyComponent may run code that deletes it first, so its existence
    // is tested after each of them.
    void DestroyComponentUnchecked(Vezoz::Component* component)
    {
        const InstanceID id = component->GetInstanceID();
        GameObject* gameObject = component->GetGameObjectPtr();
        if (gameObject == nullptr)
        {
            component->WillDestroyComponent();
            if (Exists(id, component))
                DestroySingleObject(component);
            return;
        }
        if (gameObject->IsActiveInHierarchy())
        {
            component->Deactivate(1);
            if (!Exists(id, component))
                return;
        }
        component->WillDestroyComponent();
        if (!Exists(id, component))
            return;
        // Re-read: the calls above may have moved the component.
        gameObject = component->GetGameObjectPtr();
        const int index = gameObject ? gameObject->GetComponentIndex(component) : -1;
        if (index < 0)
        {
            // Its game object may still reach it; freeing it would leave that
            // reference dangling.
            ErrorString("Component Removing internal failure");
            return;
        }
        // Has to precede the deletion, or the list would briefly hold a pointer to a deleted
        // component.
        gameObject->RemoveComponentAtIndex((size_t)index);
        DestroySingleObject(component);
    }

    // The game objects below every transform the object holds: a damaged
    // file can leave a second one after the repair (the loaded transform was
    // appended to the list that got a new one), and its children go with it.
    template<class Visit>
    void ForEachChildObject(GameObject& gameObject, Visit visit)
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            if (component == nullptr || !component->Is<Transform>())
                continue;
            for (Transform* child : static_cast<Transform*>(component)->GetChildren())
                if (GameObject* childObject = GameObjectOfTransform(child))
                    visit(*childObject);
        }
    }

    // Marks the subtree as being destroyed; answers the object count.
    size_t PrepareForDestroy(GameObject& gameObject)
    {
        // An activating object is left unmarked and adds 0, and its subtree is not entered.
        // CollectForDestroy makes the same test, so the two walks agree on what is left out.
        if (gameObject.IsActivating())
        {
            ErrorStringWithInstanceID(kDestroyDuringActivation, gameObject.GetInstanceID());
            return 0;
        }
        gameObject.MarkBeingDestroyed();
        // The extra one is the game object itself. A parent with 2 components and one child with 3
        // gives (2 + 1) + (3 + 1) = 7.
        size_t count = gameObject.GetComponentCount() + 1;
        ForEachChildObject(gameObject, [&count](GameObject& child) { count += PrepareForDestroy(child); });
        return count;
    }

    // Children before their parent; components before their game object.
    void CollectForDestroy(GameObject& gameObject, dynamic_array<Object*>& out)
    {
        if (gameObject.IsActivating())
        {
            ErrorStringWithInstanceID(kDestroyDuringActivation, gameObject.GetInstanceID());
            return;
        }
        // For a parent P with child C the list becomes C's components, C, P's components, P.
        // DestroyBatch keeps that order when it unregisters and releases.
        ForEachChildObject(gameObject, [&out](GameObject& child) { CollectForDestroy(child, out); });
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
            if (Vezoz::Component* component = gameObject.GetComponentAtIndex(i))
                CollectForDestruction(component, out);
        CollectForDestruction(&gameObject, out);
    }

    // Deactivates the subtree, marks and counts it, unlinks it from its parent, collects it and
    // releases it in groups. Deactivation comes first, while the objects are not yet marked and
    // the hierarchy is still whole.
    void DestroyGameObjectUnchecked(GameObject& gameObject)
    {
        gameObject.Deactivate(2);
        const size_t count = PrepareForDestroy(gameObject);
        Transform* transform = gameObject.QueryTransform();
        // The parent stays, so its link to this transform has to go while both still exist.
        if (transform && transform->GetParent())
            transform->RemoveFromParentForDestroy();
        if (count == 0)
            return;
        // Collected in full before the first flush: releasing a group changes
        // the children arrays that the walk reads.
        dynamic_array<Object*> objects(kMemTempAlloc);
        // The count only avoids regrowth; CollectForDestruction enlarges the list if more objects
        // turn up.
        objects.reserve(count);
        CollectForDestroy(gameObject, objects);
        DestroyBatch batch;
        batch.Begin(count);
        for (Object* object : objects)
            batch.Add(object);
        batch.Flush();
    }
}

// Picks the route by kind and asks no permission. Callers that have not made their own checks
// should use DestroyObjectHighLevel, which runs CanDestroyObject first and answers false when that
// refuses.
void DestroyObjectUnchecked(Object* object)
{
    if (object == nullptr)
        return;
    if (object->Is(Vezoz::Component::GetTypeStatic()))
        DestroyComponentUnchecked(static_cast<Vezoz::Component*>(object));
    else if (object->Is(GameObject::GetTypeStatic()))
        DestroyGameObjectUnchecked(*static_cast<GameObject*>(object));
    else
        DestroySingleObject(object);
}

bool DestroyObjectHighLevel(Object* object, bool force)
{
    if (!CanDestroyObject(object, force))
        return false;
    DestroyObjectUnchecked(object);
    return true;
}

// Cuts the links between game objects and components wherever at least one side is about to be
// unloaded, so that neither keeps a pointer to the other. It deletes nothing. IDs without a loaded
// object are ignored.
void DetachGameObjectsForUnload(const InstanceID* ids, size_t count)
{
    // A set makes "does the owner leave too" a quick lookup and drops repeated IDs. Its order is
    // arbitrary, so the loop has to work whichever side of a pair comes first.
    std::unordered_set<Object*> leaving;
    for (size_t i = 0; i < count; ++i)
        if (Object* object = FindObjectInRegistry(ids[i]))
            leaving.insert(object);
    for (Object* object : leaving)
    {
        if (object->Is<GameObject>())
        {
            GameObject* gameObject = static_cast<GameObject*>(object);
            // Components that stay loaded lose their owner here as well, not only those in the
            // set.
            for (const ComponentPair& pair : gameObject->GetComponentContainerInternal())
                if (pair.component != nullptr)
                    pair.component->SetGameObject(nullptr);
            gameObject->GetComponentContainerInternal().clear();
            continue;
        }
        if (!object->Is<Vezoz::Component>())
            continue;
        Vezoz::Component* component = static_cast<Vezoz::Component*>(object);
        // Happens when the owner was handled earlier in the loop and has already cleared the link.
        if (component->GetGameObjectPtr() == nullptr)
            continue;
        // A game object that stays must not list a component that goes.
        GameObject* owner = component->GetGameObjectPtr();
        if (leaving.count(owner) == 0)
        {
            const int index = owner->GetComponentIndex(component);
            if (index >= 0)
            {
                // Erasing by index keeps the order of the components that remain. When the owner
                // leaves too this is skipped, since the owner's whole list is cleared on its own
                // turn.
                dynamic_array<ComponentPair>& list = owner->GetComponentContainerInternal();
                list.erase(list.begin() + index);
            }
        }
        component->SetGameObject(nullptr);
    }
}

// A separate test that CanDestroyObject does not include; a caller that wants the hide flags
// respected has to ask for it. `object` must not be null.
bool CheckDestroyAllowedByFlags(Object* object)
{
    if (object->GetHideFlags() & 64)
    {
        ErrorStringWithInstanceID(FormatString("Destroying object \"%s\" is not allowed at this time.", object->GetName()),
                                  object->GetInstanceID());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- look-ups

Vezoz::Component* FindAncestorComponent(GameObject& gameObject, const RuntimeTypeRecord* type)
{
    // Starts at the object itself, so its own component wins over an ancestor's and the nearest
    // ancestor over a farther one.
    for (Transform* t = gameObject.QueryTransform(); t != nullptr; t = t->GetParent())
        if (GameObject* owner = t->GetGameObjectPtr())
            if (Vezoz::Component* found = owner->QueryComponentByType(type))
                return found;
    return nullptr;
}

// Appends to `out` without clearing it, parents before their children. An inactive object's own
// components are skipped unless asked for, but the walk still goes down to its children.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, const RuntimeTypeRecord* type,
                             dynamic_array<Vezoz::Component*>& out)
{
    if (includeInactive || gameObject.IsActiveInHierarchy())
    {
        for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
            // Uses the type index kept in the component list, so the component need not be asked
            // for its type record.
            if (component && IsRuntimeTypeIndexDerivedFrom(gameObject.GetComponentTypeIndexAtIndex(i), *type))
                out.push_back(component);
        }
    }
    if (Transform* transform = gameObject.QueryTransform())
        for (Transform* child : transform->GetChildren())
            if (GameObject* childObject = GameObjectOfTransform(child))
                GetComponentsInChildren(*childObject, includeInactive, type, out);
}

Vezoz::Component* GetComponentByTypeOrScript(GameObject& gameObject, const RuntimeTypeRecord* type, Object* scriptAsset)
{
    // The script search below runs only for the exact script component type; any other type is
    // looked up directly, and a null type finds nothing.
    if (type == nullptr || type != s_ScriptHooks.scriptComponentType)
        return type ? gameObject.QueryComponentByType(type) : nullptr;
    ScriptingClassPtr klass =
        scriptAsset && s_ScriptHooks.getScriptClass ? s_ScriptHooks.getScriptClass(*scriptAsset) : nullptr;
    // The script component type alone does not say which script is meant, so without a class the
    // answer is null, not just any script component.
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        Vezoz::Component* component = gameObject.GetComponentAtIndex(i);
        if (component && IsScriptComponentType(component->GetTypeRecord()) &&
            ClassIsOrDerives(ManagedClassOf(*component), klass))
            return component;
    }
    return nullptr;
}

// Appends without clearing `out`. Tag 0 finds nothing, as it does when the lists do not exist.
void FindActiveGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr || tag == 0)
        return;
    for (ListNode<GameObject>* node = lists->tagged.first(); node != nullptr; node = lists->tagged.nextOf(node))
        if (node->owner->GetTag() == tag)
            out.push_back(node->owner);
}

void SendMessageToAllActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    // IDs are collected instead of pointers because a receiver may destroy objects that are still
    // waiting in the list; those are found missing and skipped. Objects created by a receiver are
    // not in the list and get no message.
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    Object::FindAllObjectIDsOfType(GameObject::GetTypeStatic(), ids, false);
    for (InstanceID id : ids)
    {
        GameObject* gameObject = static_cast<GameObject*>(FindObjectInRegistry(id));
        if (gameObject && gameObject->IsActiveInHierarchy())
            gameObject->SendMessageAny(message, data);
    }
}

// The awakening comes last so that it sees the values both resets have set.
void ResetAndAwake(Object& object)
{
    object.Reset();
    object.ResetFromContext();
    object.AwakeAfterLoad(0);
}

// Gives "name (type)", for example "Door (VezozEngine.GameObject)". A script component shows its
// managed class without the engine prefix, or its native type when the class cannot be found.
core::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    core::string typeText = FormatString("VezozEngine.%s", NameOf(object->GetTypeRecord()));
    if (object->Is(Vezoz::Component::GetTypeStatic()) && IsScriptComponentType(object->GetTypeRecord()))
        if (ScriptingClassPtr klass = ManagedClassOf(*static_cast<Vezoz::Component*>(object)))
            typeText = ScriptingClassGetName(klass);
    return FormatString("%s (%s)", object->GetName(), typeText.c_str());
}

// Empty for null, for objects that are neither game object nor component, and for a component
// without a game object. Without a transform the path is just the object's name.
core::string GetHierarchyPath(Object* object)
{
    GameObject* gameObject = nullptr;
    if (object && object->Is(GameObject::GetTypeStatic()))
        gameObject = static_cast<GameObject*>(object);
    else if (object && object->Is(Vezoz::Component::GetTypeStatic()))
        gameObject = static_cast<Vezoz::Component*>(object)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return core::string();
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr)
        return core::string(gameObject->GetName());
    core::string path;
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
    {
        core::string name(t->GetName());
        // Climbs from leaf to root and puts each name in front: "Finger", then "Hand/Finger", then
        // "Arm/Hand/Finger".
        path = path.empty() ? name : name + "/" + path;
    }
    return path;
}

core::string GetHierarchyPathDescription(Object* object)
{
    const core::string path = GetHierarchyPath(object);
    // An empty path is passed on as it is, so callers can add the result to a message without a
    // bare label.
    if (path.empty())
        return path;
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}

// Returns -1 for an empty name, an unknown tag or a missing tag manager, and logs an error each
// time. `context` only ties the message to an object and may be null.
int32_t CheckedTagNameToTag(const core::string& tagName, Object* context)
{
    const InstanceID contextID = context ? context->GetInstanceID() : 0;
    if (tagName.empty())
    {
        ErrorStringWithInstanceID("Tag: tag name is null or empty.", contextID);
        return -1;
    }
    TagManager* tags = GetTagManagerPtr();
    const int32_t tag = tags ? tags->TagFromName(tagName) : -1;
    if (tag == -1)
        ErrorStringWithInstanceID(FormatString("Tag: %s is not defined.", tagName.c_str()), contextID);
    return tag;
}

// ---------------------------------------------------------------- object utilities

bool IsObjectOfManagedClass(Object* object, ScriptingClassPtr klass)
{
    if (object == nullptr || klass == nullptr)
        return false;
    ScriptingClassPtr objectClass = nullptr;
    // A script component's native type is shared by many scripts, so its class is asked of the
    // component itself; other objects are resolved through their type. If the hook is missing the
    // class stays null and the answer is false.
    if (IsScriptComponentType(object->GetTypeRecord()))
    {
        if (s_ScriptHooks.getComponentClass)
            objectClass = s_ScriptHooks.getComponentClass(*static_cast<Vezoz::Component*>(object));
    }
    else if (s_ScriptHooks.getNativeTypeClass)
        objectClass = s_ScriptHooks.getNativeTypeClass(object->GetTypeRecord());
    return objectClass != nullptr && ScriptingClassIsSubclassOf(objectClass, klass);
}

// A component answers with its game object's transform, so null comes back when it is detached, as
// it does for objects of other kinds.
Transform* GetTransformOfObject(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->QueryTransform();
    if (object->Is<Vezoz::Component>())
    {
        GameObject* gameObject = static_cast<Vezoz::Component*>(object)->GetGameObjectPtr();
        return gameObject ? gameObject->QueryTransform() : nullptr;
    }
    return nullptr;
}

// Appends one object to a list of objects to destroy. It detaches the object from its file but
// neither unregisters nor deletes it; that is left to whoever owns the list.
void CollectForDestruction(Object* object, dynamic_array<Object*>& list)
{
    if (object == nullptr)
        return;
    // Done at collection time, while the object and its ID are still registered.
    if (object->IsPersistent())
        if (IPersistentManager* manager = GetPersistentManagerPtr())
            manager->MakeObjectUnpersistent(object->GetInstanceID(), 1);
    // Grows in steps of 256 when full: a list reserved for 7 asks for room for 263 when the eighth
    // object arrives.
    if (list.size() == list.capacity())
        list.reserve(list.capacity() + 256);
    list.push_back(object);
}
