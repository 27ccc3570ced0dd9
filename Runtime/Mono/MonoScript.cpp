/*
 * Ties a script asset to its managed class through a shared, reference-counted MonoScriptCache.
 * RebuildFromAwake looks the class up by assembly, namespace and name, then takes the manager's
 * cache for it or has BuildMonoScriptCache classify the class and resolve its message methods into
 * a slot table. The manager's table holds a reference of its own, so ReleaseMonoScriptCache
 * removes the entry once that is the last one left. Around this sit lookups from class or name to
 * script, scripts made at runtime, a lazy method cache and the execution-order comparison.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingMethodCache.h"
#include "Runtime/Utilities/CallbackArray.h"
#include "Runtime/Utilities/StringFormat.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(MonoScript, &TextAsset::s_TypeRecord, "MonoScript", "", 115, kRuntimeTypeConcrete, kRuntimeTypeSealed);
IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

MonoScript::MonoScript(MemLabelId label)
    : TextAsset(label), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

// Covers objects deleted without CleanupBeforeDestroy. After a cleanup the pointer is already null
// and this does nothing.
MonoScript::~MonoScript()
{
    ReleaseCache();
}

void MonoScript::CleanupBeforeDestroy()
{
    ReleaseCache();
    TextAsset::CleanupBeforeDestroy();
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
    {
        MonoScriptCache* cache = m_ScriptCache;
        // Cleared before the release, so the script does not point at a cache that may be freed by
        // the call.
        m_ScriptCache = nullptr;
        ReleaseMonoScriptCache(cache);
    }
}

void MonoScript::AwakeAfterLoad(int mode)
{
    // Bit 0x2 of the mode defers the rebuild. Mode 4, which CreateMonoScriptForClass passes, has
    // the bit clear and rebuilds at once; a deferred script gets its cache through
    // PostLoadAssetWork.
    if ((mode & 0x2) == 0)
        RebuildFromAwake();
}

void MonoScript::PostLoadAssetWork()
{
    RebuildFromAwake();
}

// Sets the identity only. The cache still belongs to the previous class until the next rebuild.
void MonoScript::Init(const core::string& script, const core::string& className, const core::string& nameSpace,
                      const core::string& assemblyName)
{
    m_Script = script;
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = Hash128();
}

// Safe to repeat, since the old cache is released before a new one is taken. Without a manager or
// any loaded assembly it returns early and the script keeps what it had.
void MonoScript::RebuildFromAwake()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || !manager->HasLoadedAssemblies())
        return;
    ScriptingClassPtr klass = FindScriptingClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str());
    // If this script was the last holder besides the table, the table entry goes as well and the
    // class is examined afresh below. If other scripts share the cache, it survives and is picked
    // up again.
    ReleaseCache();
    // The manager files caches by class: a missing class's cache stays this
    // script's own, so no other holder can share (and over-release) it.
    if (klass == nullptr)
    {
        m_ScriptCache = BuildMonoScriptCache(nullptr, this, m_ExecutionOrder);
        return;
    }
    MonoScriptCache* cache = GetOrCreateMonoScriptCache(klass, this, m_ExecutionOrder);
    if (cache == nullptr)
        return;
    // A filed cache gains this holder's reference; a new one already has it.
    if (manager->FindScriptCache(cache->key) == cache)
        cache->Retain();
    // Adds the table's reference for a new cache and does nothing for a filed one. The first
    // script of a class thus leaves a count of 2, its own and the table's, and a second script
    // makes it 3.
    manager->FileScriptCache(cache);
    m_ScriptCache = cache;
}

// Walks outwards and prepends each declaring type, so Inner nested in Outer gives "Outer/Inner". A
// null class gives an empty string.
core::string GetScriptClassNameWithNesting(ScriptingClassPtr klass)
{
    core::string name;
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetDeclaringType(k))
    {
        core::string part = ScriptingClassGetName(k);
        if (!name.empty())
            part += "/";
        name = part + name;
    }
    return name;
}

// A linear walk that resolves every listed id until one matches, so it is costly to call often.
// Ids that do not resolve to a MonoScript are skipped.
MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    for (const PPtr<MonoScript>& entry : manager->GetScripts())
    {
        Object* object = PPtrResolve(entry.GetInstanceID());
        if (object == nullptr || !object->Is<MonoScript>())
            continue;
        MonoScript* script = static_cast<MonoScript*>(object);
        if (script->GetClass() == klass)
            return script;
    }
    return nullptr;
}

// Splits at the last dot: "A.B.C" means class "C" in namespace "A.B". A name without a dot is
// compared with the class name alone, so the first script in list order wins whatever its
// namespace.
MonoScript* FindMonoScriptByName(const char* name)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || name == nullptr)
        return nullptr;
    const std::string full(name);
    const size_t dot = full.rfind('.');
    for (const PPtr<MonoScript>& entry : manager->GetScripts())
    {
        Object* object = PPtrResolve(entry.GetInstanceID());
        if (object == nullptr || !object->Is<MonoScript>())
            continue;
        MonoScript* script = static_cast<MonoScript*>(object);
        if (dot == std::string::npos)
        {
            if (full == script->GetScriptClassName().c_str())
                return script;
        }
        else if (full.compare(0, dot, script->GetNameSpace().c_str()) == 0 && script->GetNameSpace().size() == dot &&
                 full.compare(dot + 1, std::string::npos, script->GetScriptClassName().c_str()) == 0)
            return script;
    }
    return nullptr;
}

namespace
{
    // Nothing else owns them: the manager lists ids, and a program's way
    // down deletes no objects of its own accord.
    std::vector<InstanceID>& ScriptsMadeForClasses()
    {
        static std::vector<InstanceID> s_Made;
        return s_Made;
    }
}

// Makes a new script on each call without looking for an existing one; callers wanting reuse go
// through FindMonoScriptForClass first.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || klass == nullptr)
        return nullptr;
    MonoScript* script = CreateObjectOfType<MonoScript>(kMemBaseObject);
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // A nested class carries no namespace of its own in .NET metadata, so it is read from the
    // outermost declaring type.
    ScriptingClassPtr outermost = klass;
    while (ScriptingClassGetDeclaringType(outermost) != nullptr)
        outermost = ScriptingClassGetDeclaringType(outermost);
    const char* imageName = ScriptingClassGetImageName(klass);
    script->Init(core::string(), GetScriptClassNameWithNesting(klass), ScriptingClassGetNamespace(outermost),
                 imageName ? imageName : "");
    manager->InsertScriptSorted(script->GetInstanceID());
    script->AwakeAfterLoad(4);
    ScriptsMadeForClasses().push_back(script->GetInstanceID());
    return script;
}

// Ids are kept instead of pointers, so a script that something else has already deleted is just
// not found.
void DestroyScriptsMadeForClasses()
{
    std::vector<InstanceID> made;
    // Swapped out first: the shared list is empty during destruction, and a second call finds
    // nothing left to do.
    made.swap(ScriptsMadeForClasses());
    for (InstanceID id : made)
        if (Object* script = FindObjectInRegistry(id))
            DestroySingleObject(script);
}

namespace
{
    // One fixed message slot; its position in s_FixedEntries is the index into
    // MonoScriptCache::methods. A validator replaces the standard checks. Otherwise
    // coroutineAllowed accepts methods returning an enumerator, and coroutineDropped makes their
    // refusal silent because another entry takes them.
    struct FixedEntry
    {
        const char* name;
        bool coroutineAllowed;
        bool coroutineDropped;
        MonoScriptMethodValidator validator;
    };

    // Declared ahead because the table below takes their addresses.
    ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);
    ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context);

    // "Start" and "Main" appear twice on purpose. A coroutine Start is silently passed over at
    // index 5 and stored at index 12; a plain Start is stored at both. Reordering entries changes
    // what each slot means to readers of the cache, and the first three must stay the frame
    // messages.
    FixedEntry s_FixedEntries[MonoScriptCache::kFixedMethodCount] = {
        {"Update", false, false, nullptr}, {"LateUpdate", false, false, nullptr}, {"FixedUpdate", false, false, nullptr},
        {"Awake", false, false, nullptr}, {"__internalAwake", false, false, nullptr}, {"Start", false, true, nullptr},
        {"Main", false, true, nullptr}, {"OnRenderObject", false, false, nullptr}, {"OnEnable", false, false, nullptr},
        {"OnEnableINTERNAL", false, false, nullptr}, {"OnDisable", false, false, nullptr},
        {"OnDisableINTERNAL", false, false, nullptr}, {"Start", true, false, nullptr}, {"Main", true, false, nullptr},
        {"OnRenderImage", false, false, &ValidateOnRenderImage}, {"OnDrawGizmos", false, false, nullptr},
        {"OnGUI", false, false, nullptr}, {"OnValidate", false, false, nullptr}, {"OnDestroy", false, false, nullptr},
        {"OnAudioFilterRead", false, false, &ValidateOnAudioFilterRead},
        {"OnDidApplyAnimationProperties", false, false, nullptr},
    };

    ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
    {
        ScriptingClassPtr renderTexture = ReadCoreScriptingClasses().renderTexture;
        const ScriptingClassPtr expected[] = {renderTexture, renderTexture};
        return ValidateMonoScriptMethodParameters(method, klass, context, expected, 2);
    }

    // Expects a float array and an int. If System.Single cannot be found, the first expectation is
    // null and only a System.Object parameter passes there.
    ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context)
    {
        ScriptingImagePtr corlib = ScriptingGetCorlibImage();
        ScriptingClassPtr single = ScriptingClassFromName(corlib, "System", "Single");
        const ScriptingClassPtr expected[] = {single ? ScriptingArrayClassGet(single, 1) : nullptr,
                                              ScriptingClassFromName(corlib, "System", "Int32")};
        return ValidateMonoScriptMethodParameters(method, klass, context, expected, 2);
    }

    ScriptingMethodCache* s_LazyCache = nullptr;
    CallbackArray<MonoScriptCache&> s_ScriptCacheCreated;

    // Message kinds whose argument is a managed object. The native type tables say nothing useful
    // about these, so the final type check lets them through.
    bool IsManagedObjectKind(const RuntimeTypeRecord* type)
    {
        return type == &kMessageParameterMonoObject || type == &kMessageParameterTagManagedObject;
    }

    // The method of a native message, or null with the reason reported.
    ScriptingMethodPtr ValidateNativeMessageMethod(ScriptingMethodPtr method, const MessageIdentifier& message, const char* className,
                                                   InstanceID contextID)
    {
        const char* name = message.messageName;
        if (std::strcmp(name, "OnLevelWasLoaded") == 0)
            WarningStringWithInstanceID(
                FormatString("%s was found on %s\n%s", name, className,
                             "This message has been deprecated and will be removed in a later version of Vezoz.\nAdd a delegate to "
                             "SceneManager.sceneLoaded instead to get notifications after scene loading has completed"),
                contextID);
        // Reports the reason against the script and returns null, which leaves the message's slot
        // empty.
        auto reject = [&](const core::string& reason) {
            ErrorStringWithInstanceID(core::string("Script error: ") + name + "\n" + reason + "The message will be ignored.", contextID);
            return ScriptingMethodPtr();
        };
        const int32_t count = ScriptingMethodGetParameterCount(method);
        // Void is folded into null, so "carries no parameter" is a single case below.
        const RuntimeTypeRecord* type = message.parameterType == &kMessageParameterVoid ? nullptr : message.parameterType;
        if (count > 1)
            return reject("The message must have 0 or 1 parameters.\n");
        // A script may ignore the argument: a method without parameters is accepted for every
        // message, including those that carry one.
        if (count == 0)
            return method;
        if (type == nullptr)
            return reject("The message may not have any parameters.\n");

        // A message can name its managed parameter class explicitly; otherwise the native type's
        // class name is used.
        const char* typeName = message.scriptParameterClassName ? message.scriptParameterClassName : type->className;
        ScriptingClassPtr parameter = ScriptingClassFromType(ScriptingMethodGetParameterType(method, 0));
        if (parameter != nullptr && parameter == FindScriptingClass("VezozEngine.dll", "VezozEngine", typeName))
            return method;
        if (parameter != nullptr && parameter == ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object"))
            return method;
        if (ScriptingMethodParameterIsByRef(method, 0))
            return reject(core::string(ScriptingMethodParameterIsOut(method, 0) ? "out" : "ref") + " keyword is not allowed in " +
                          typeName + " parameter.\n");
        bool fits = false;
        // For engine objects the parameter may be declared as the message's type or one of its
        // bases, since either can hold the argument. Other types are not converted and must match
        // exactly.
        if (type->IsDerivedFrom(Object::GetTypeStatic()))
        {
            const RuntimeTypeRecord* native = NativeTypeForScriptingClass(parameter);
            fits = native != nullptr && type->IsDerivedFrom(native);
        }
        else
            fits = NativeTypeForScriptingClassExact(parameter) == type;
        if (fits || IsManagedObjectKind(type))
            return method;
        return reject(core::string("This message parameter has to be of type: ") + typeName + "\n");
    }
}

// Returns a cache on every path, with scriptType recording why a class is unusable. Missing,
// abstract, generic and unrelated classes leave early: their method table stays unsized, no
// attribute order is looked up and no callback runs. The test order decides the label, so an
// abstract generic class counts as abstract.
MonoScriptCache* BuildMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    void* memory = AllocateWithLabel(sizeof(MonoScriptCache), kMemScriptManager, alignof(MonoScriptCache));
    MonoScriptCache* cache = new (memory) MonoScriptCache(klass);
    cache->executionOrder = executionOrder;
    if (klass == nullptr)
    {
        cache->scriptType = kScriptTypeClassMissing;
        return cache;
    }
    if (ScriptingClassIsAbstract(klass))
    {
        cache->scriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    if (ScriptingClassIsGeneric(klass) || ScriptingClassIsGenericInstance(klass))
    {
        cache->scriptType = kScriptTypeClassIsGeneric;
        return cache;
    }
    ScriptingClassPtr monoBehaviour = ReadCoreScriptingClasses().monoBehaviour;
    ScriptingClassPtr scriptableObject = ReadCoreScriptingClasses().scriptableObject;
    if (monoBehaviour && ScriptingClassIsSubclassOf(klass, monoBehaviour))
        cache->scriptType = kScriptTypeMonoBehaviourDerived;
    else if (scriptableObject && ScriptingClassIsSubclassOf(klass, scriptableObject))
        cache->scriptType = kScriptTypeScriptableObjectDerived;
    else
    {
        cache->scriptType = kScriptTypeNotInherited;
        return cache;
    }

    const MessageIdentifierList& messages = GetMessageIdentifierList();
    // Fixed slots come first, then one slot per message at kFixedMethodCount plus its messageID.
    // Slots start null, which means the class does not handle that message.
    cache->methods.resize_initialized(MonoScriptCache::kFixedMethodCount + messages.size(), nullptr);

    // Methods of the class, then of each parent up to VezozEngine.Object;
    // visited from the end so that the most derived declaration wins.
    ScriptingClassPtr engineObject = ReadCoreScriptingClasses().object;
    std::vector<ScriptingMethodPtr> collected;
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        std::vector<ScriptingMethodPtr> own;
        ScriptingClassCollectMethods(k, own);
        collected.insert(collected.end(), own.begin(), own.end());
        if (k == engineObject)
            break;
    }
    std::map<std::string, ScriptingMethodPtr> byName;
    // The class's own methods sit at the front, so walking backwards writes them last. If the
    // parent's Update is at index 5 and the class's at 0, the entry from 0 overwrites the other.
    // Static methods are skipped and so cannot hide an inherited instance method.
    for (size_t i = collected.size(); i-- > 0;)
        if (!ScriptingMethodIsStatic(collected[i]))
            byName[ScriptingMethodGetName(collected[i])] = collected[i];

    const char* className = ScriptingClassGetName(klass);
    const InstanceID contextID = context ? context->GetInstanceID() : 0;
    for (int j = 0; j < MonoScriptCache::kFixedMethodCount; ++j)
    {
        const FixedEntry& entry = s_FixedEntries[j];
        // A null name marks a slot that has been switched off through
        // RegisterMonoScriptFixedEntry.
        if (entry.name == nullptr)
            continue;
        auto it = byName.find(entry.name);
        if (it == byName.end())
            continue;
        ScriptingMethodPtr method = it->second;
        // The validator's answer is final, null included; the parameter and coroutine checks below
        // would reject the parameters these messages require.
        if (entry.validator != nullptr)
        {
            cache->methods[j] = entry.validator(method, klass, context);
            continue;
        }
        if (ScriptingMethodGetParameterCount(method) > 0)
        {
            ErrorStringWithInstanceID(
                FormatString("Script error (%s): %s() can not take parameters.", className, entry.name).c_str(), contextID);
            continue;
        }
        // The slot stays null for a coroutine that the entry does not allow. Only entries without
        // a coroutine twin report it, so a coroutine Start causes no false error.
        if (ScriptingMethodReturnsEnumerator(method) && !entry.coroutineAllowed)
        {
            if (!entry.coroutineDropped)
                ErrorStringWithInstanceID(
                    FormatString("Script error (%s): %s() can not be a coroutine.", className, entry.name).c_str(), contextID);
            continue;
        }
        cache->methods[j] = method;
    }
    // The frame messages are the first three entries: Update, LateUpdate, FixedUpdate.
    if (ScriptingClassPtr canvasOnly = ReadCoreScriptingClasses().canvasFrameOnlyAttribute)
        for (int j = 0; j < 3; ++j)
            if (ScriptingMethodHasAttribute(cache->methods[j], canvasOnly))
                cache->canvasFrameOnly |= 1u << j;

    for (const MessageIdentifier* message : messages)
    {
        // Skips messages not meant for scripts and those without an id, as a negative id would
        // index into the fixed slots.
        if (message == nullptr || (message->options & MessageIdentifier::kSendToScripts) == 0 || message->messageID < 0)
            continue;
        auto it = byName.find(message->messageName);
        if (it == byName.end())
            continue;
        const size_t slot = MonoScriptCache::kFixedMethodCount + (size_t)message->messageID;
        // The table was sized by the number of messages, so an id beyond that count is ignored
        // instead of written out of bounds.
        if (slot < cache->methods.size())
            cache->methods[slot] = ValidateNativeMessageMethod(it->second, *message, className, contextID);
    }

    // Zero means no order was set, so the class's attribute may supply one. A non-zero order
    // passed in takes precedence.
    if (cache->executionOrder == 0)
        if (ManagedAttributeManager* attributes = GetManagedAttributeManager())
            cache->executionOrder = attributes->GetDefaultExecutionOrder(klass);
    // Runs last, so listeners see filled slots and the final order. They get the cache by
    // reference, before this function's caller has had a chance to file it with the manager.
    s_ScriptCacheCreated.Invoke(*cache);
    return cache;
}

void RegisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    s_ScriptCacheCreated.Register(callback);
}

void UnregisterScriptCacheCreatedCallback(ScriptCacheCreatedCallback callback)
{
    s_ScriptCacheCreated.Unregister(callback);
}

// Affects caches built afterwards; existing ones keep the methods they resolved. The name pointer
// is stored as it is and must stay valid as long as the table uses it. A null name disables the
// slot, and an index outside the table is ignored.
void RegisterMonoScriptFixedEntry(int index, MonoScriptMethodValidator validator, const char* name)
{
    if (index < 0 || index >= MonoScriptCache::kFixedMethodCount)
        return;
    s_FixedEntries[index].name = name;
    s_FixedEntries[index].validator = validator;
    // Both coroutine flags are reset, so a replaced entry without a validator reports coroutine
    // methods as errors.
    s_FixedEntries[index].coroutineAllowed = false;
    s_FixedEntries[index].coroutineDropped = false;
}

// Returns the method if it has exactly count parameters that fit, else logs one error and returns
// null. The expected array must hold count entries; a null entry stands for a class that could not
// be found.
ScriptingMethodPtr ValidateMonoScriptMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* context,
                                                      const ScriptingClassPtr* expected, int count)
{
    const char* className = ScriptingClassGetName(klass);
    const char* methodName = ScriptingMethodGetName(method);
    const InstanceID contextID = context ? context->GetInstanceID() : 0;
    if (ScriptingMethodGetParameterCount(method) != count)
    {
        const core::string head = FormatString("Script error (%s): %s.\n", className, methodName);
        ErrorStringWithInstanceID(
            FormatString("%sThe function must have exactly %i parameters.\n%s", head.c_str(), count, "The function will be ignored.").c_str(),
            contextID);
        return nullptr;
    }
    ScriptingClassPtr systemObject = ScriptingClassFromName(ScriptingGetCorlibImage(), "System", "Object");
    for (int i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ScriptingClassFromType(ScriptingMethodGetParameterType(method, i));
        // The test runs from expected to declared: the parameter may be the expected class, one of
        // its base classes or System.Object. A more derived parameter is refused, because the
        // argument passed need not be of that class.
        const bool fits = parameter != nullptr &&
                          (parameter == systemObject ||
                           (expected[i] != nullptr && (expected[i] == parameter || ScriptingClassIsSubclassOf(expected[i], parameter))));
        if (fits)
            continue;
        // The first misfit ends the check, but the message lists the whole expected signature.
        core::string text = FormatString("Script error(%s): %s.\n", className, methodName);
        text += "The function parameters have to be of type: ";
        for (int k = 0; k < count; ++k)
        {
            if (k > 0)
                text += " and ";
            text += expected[k] ? ScriptingTypeGetName(expected[k]).c_str() : "<unknown>";
        }
        text += ".\nThe function will be ignored.";
        ErrorStringWithInstanceID(text.c_str(), contextID);
        return nullptr;
    }
    return method;
}

// Ownership differs by path: a found cache is returned without a new reference, while a built one
// carries its first. RebuildFromAwake tells them apart by asking the manager whether the cache is
// filed.
MonoScriptCache* GetOrCreateMonoScriptCache(ScriptingClassPtr klass, Object* context, int32_t executionOrder)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        if (MonoScriptCache* cache = manager->FindScriptCache(ScriptCacheKeyForClass(klass)))
        {
            // The cache is shared by every script of the class, so the last non-zero order applies
            // to them all. Zero leaves the order as it is.
            if (executionOrder != 0)
                cache->executionOrder = executionOrder;
            return cache;
        }
    return BuildMonoScriptCache(klass, context, executionOrder);
}

void ReleaseMonoScriptCache(MonoScriptCache* cache)
{
    if (cache == nullptr)
        return;
    const int32_t left = cache->Release();
    // One reference left may be the table's. Dropping from 3 to 2 leaves another script holding
    // it, so nothing more happens; dropping from 2 to 1 on a filed cache removes the entry and
    // frees the table's share. An unfiled cache, as for a missing class, fails the identity test
    // and is left to its remaining holder.
    if (left == 1)
        if (MonoManager* manager = GetMonoManagerPtr())
            if (manager->FindScriptCache(cache->key) == cache)
                manager->ReleaseScriptCache(cache->key);
}

// The cache object is created on first use and then shared by later lookups.
ScriptingMethodPtr FindMethodWithLazyCache(ScriptingClassPtr klass, const char* name)
{
    if (s_LazyCache == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(ScriptingMethodCache), kMemLazyScriptCache, alignof(ScriptingMethodCache));
        s_LazyCache = new (memory) ScriptingMethodCache();
    }
    return s_LazyCache->FindInstanceMethod(klass, name);
}

// Empties the cache but keeps the object for reuse. Cached methods belong to loaded classes, so
// they must not be kept once those classes go away.
void ClearLazyMethodCache()
{
    if (s_LazyCache != nullptr)
        s_LazyCache->Clear();
}

// Id 0, an id that does not resolve and a script host without a cache count as order 0. Objects
// that host no script use the order registered for their native type.
int32_t GetExecutionOrderOfObject(InstanceID id)
{
    Object* object = id != 0 ? PPtrResolve(id) : nullptr;
    if (object == nullptr)
        return 0;
    // Script hosts sort by their class's order.
    if (IManagedObjectHost* host = IManagedObjectHost::GetManagedObjectHost(object))
    {
        const MonoScriptCache* cache = host->GetManagedReference().GetScriptCache();
        return cache ? cache->executionOrder : 0;
    }
    return GetTypeExecutionOrder(object->GetTypeRecord()).order;
}

// A strict less-than, as standard sorts require. Objects with equal orders compare false both
// ways, so keeping their relative order takes a stable sort. Each comparison resolves both ids
// again.
bool CompareObjectsByExecutionOrder(InstanceID a, InstanceID b)
{
    return GetExecutionOrderOfObject(a) < GetExecutionOrderOfObject(b);
}

void RegisterMonoScriptType()
{
    RegisterTypeWithModule(MonoScript::s_TypeRecord, "Core", ProduceHelper<MonoScript>);
}
