/*
 * Looks up engine assets by name and native class in a table built from the constant rows below.
 * Registration turns each row into an entry with a class record and an instance id, then sorts the
 * entries for binary search. Asking for an object resolves the entry's instance id; the free
 * functions and the managed binding all go through one process-wide manager. The init list creates
 * and destroys that manager, and an earlier request creates it on demand. Registration has to come
 * before lookups, since the table is empty until then.
 */
#include "Runtime/Misc/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/PersistentManagerInterface.h"
#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Resources.icalls.inc"
#include "Runtime/Scripting/InternalCallBindings.h"

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be private to this file.
const char* const kDefaultResourcesPath = "Library/vezoz default resources";

namespace
{
    // Name and class together form the key, because a name can repeat: "Arial.ttf" has a Material,
    // a Font and a Texture2D row. The strings are literals, so table entries can keep the pointers
    // without owning them.
    struct Row
    {
        // Identifies the object within the built-in file; together with the file's path it yields
        // the instance id.
        int64_t localIdentifier;
        const char* name;
        const char* classNamespace;
        const char* className;
    };

    // In registration order.
    const Row kRows[] = {
        {17, "Internal-ErrorShader.shader", "", "Shader"},
        {68, "Internal-Clear.shader", "", "Shader"},
        {69, "Internal-Colored.shader", "", "Shader"},
        {300, "Internal-Skinning.compute", "", "ComputeShader"},
        {301, "Internal-BlendShape.compute", "", "ComputeShader"},
        {10001, "Soft.psd", "", "Texture2D"},
        {10100, "Arial.ttf", "", "Material"},
        {10101, "Font.shader", "", "Shader"},
        {10102, "Arial.ttf", "TextRendering", "Font"},
        {10103, "Arial.ttf", "", "Texture2D"},
        {10202, "Cube.fbx", "", "Mesh"},
        {10206, "New-Cylinder.fbx", "", "Mesh"},
        {10207, "New-Sphere.fbx", "", "Mesh"},
        {10208, "New-Capsule.fbx", "", "Mesh"},
        {10209, "New-Plane.fbx", "", "Mesh"},
        {10210, "Quad.fbx", "", "Mesh"},
        {10211, "icosphere.fbx", "", "Mesh"},
        {10212, "icosahedron.fbx", "", "Mesh"},
        {10213, "pyramid.fbx", "", "Mesh"},
        {10200, "Sphere.fbx", "", "Mesh"},
        {10203, "Cylinder.fbx", "", "Mesh"},
        {10204, "Plane.fbx", "", "Mesh"},
        {10205, "Capsule.fbx", "", "Mesh"},
        {10401, "EscToExit_back.png", "", "Texture2D"},
        {10402, "EscToExit_text.png", "", "Texture2D"},
        {10411, "WarningSign.psd", "", "Texture2D"},
        {10403, "VezozSplash-cube.png", "", "Texture2D"},
        {10404, "VezozSplash-cube.png", "", "Sprite"},
        {11000, "GameSkin/GameSkin.guiskin", "", "MonoBehaviour"},
        {11001, "GameSkin/box.png", "", "Texture2D"},
        {11002, "GameSkin/button active.png", "", "Texture2D"},
        {11003, "GameSkin/button hover.png", "", "Texture2D"},
        {11004, "GameSkin/button on hover.png", "", "Texture2D"},
        {11005, "GameSkin/button on.png", "", "Texture2D"},
        {11006, "GameSkin/button.png", "", "Texture2D"},
        {11007, "GameSkin/horizontal scrollbar thumb.png", "", "Texture2D"},
        {11008, "GameSkin/horizontal scrollbar.png", "", "Texture2D"},
        {11009, "GameSkin/horizontalslider.png", "", "Texture2D"},
        {11010, "GameSkin/slider thumb active.png", "", "Texture2D"},
        {11011, "GameSkin/slider thumb.png", "", "Texture2D"},
        {11012, "GameSkin/slidert humb hover.png", "", "Texture2D"},
        {11013, "GameSkin/toggle active.png", "", "Texture2D"},
        {11014, "GameSkin/toggle hover.png", "", "Texture2D"},
        {11015, "GameSkin/toggle on hover.png", "", "Texture2D"},
        {11016, "GameSkin/toggle on.png", "", "Texture2D"},
        {11017, "GameSkin/toggle on active.png", "", "Texture2D"},
        {11018, "GameSkin/toggle.png", "", "Texture2D"},
        {11019, "GameSkin/vertical scrollbar thumb.png", "", "Texture2D"},
        {11020, "GameSkin/vertical scrollbar.png", "", "Texture2D"},
        {11021, "GameSkin/verticalslider.png", "", "Texture2D"},
        {11022, "GameSkin/window on.png", "", "Texture2D"},
        {11023, "GameSkin/window.png", "", "Texture2D"},
        {11024, "GameSkin/textfield.png", "", "Texture2D"},
        {11025, "GameSkin/textfield on.png", "", "Texture2D"},
        {11026, "GameSkin/textfield hover.png", "", "Texture2D"},
        {11994, "TemplateAsset", "", "MonoScript"},
        {11996, "VisualTreeAsset", "", "MonoScript"},
        {11997, "StyleSheet", "", "MonoScript"},
        {12001, "GUISkin", "", "MonoScript"},
        {15000, "VR/VezozSplash-HolographicTrackingLoss.png", "", "Texture2D"},
        {13312, "Tile", "", "MonoScript"},
        {13313, "TileBase", "", "MonoScript"},
    };
    // Adding or removing a row means changing this count too, or compilation stops.
    static_assert(sizeof(kRows) / sizeof(kRows[0]) == 62, "the built-in table has 62 rows");

    // Finds the class by its bare name, then insists on the namespace: the Font row matches only a
    // class registered under "TextRendering". Null means that no such class is registered.
    const RuntimeTypeRecord* FindClass(const char* classNamespace, const char* className)
    {
        const RuntimeTypeRecord* type = GetTypeRegistry().FindTypeByName(className);
        if (type == nullptr)
            return nullptr;
        // strcmp cannot take null, so a record without a namespace counts as the empty string used
        // in the rows.
        const char* registeredNamespace = type->classNamespace != nullptr ? type->classNamespace : "";
        return std::strcmp(registeredNamespace, classNamespace) == 0 ? type : nullptr;
    }

    // The table's order: name byte-wise, then class id with no class first.
    int CompareKey(const char* name, const RuntimeTypeRecord* type, const BuiltinResourceEntry& entry)
    {
        const int byName = std::strcmp(name, entry.name);
        if (byName != 0)
            return byName;
        // Past this test either both classes are null or neither is, which is what makes reading
        // the ids below valid.
        if ((type == nullptr) != (entry.type == nullptr))
            return type == nullptr ? -1 : 1;
        // Two classless entries of one name tie, and the stable sort then leaves them in kRows
        // order.
        if (type == nullptr)
            return 0;
        if (type->persistentTypeID != entry.type->persistentTypeID)
            return type->persistentTypeID < entry.type->persistentTypeID ? -1 : 1;
        return 0;
    }

    // Sorting and Find both rely on CompareKey; if their orders differed, the binary search would
    // miss entries.
    bool EntryLess(const BuiltinResourceEntry& a, const BuiltinResourceEntry& b)
    {
        return CompareKey(a.name, a.type, b) < 0;
    }

    BuiltinResourceManager* s_Manager = nullptr;
    InitCleanupNode s_Node;

    void CreateTable(void*)
    {
        // The table may exist already, because GetBuiltinResourceManager can create it before the
        // init list runs.
        if (s_Manager == nullptr)
            s_Manager = new (AllocateWithLabel(sizeof(BuiltinResourceManager), kMemResource, alignof(BuiltinResourceManager)))
                BuiltinResourceManager();
    }
    void DestroyTable(void*)
    {
        if (s_Manager == nullptr)
            return;
        // The object was made with placement new, so its destructor is called by hand before the
        // memory is returned under the label it was allocated with.
        s_Manager->~BuiltinResourceManager();
        FreeWithLabel(s_Manager, kMemResource);
        // Without this reset, a later GetBuiltinResourceManager would return freed memory instead
        // of creating a new table.
        s_Manager = nullptr;
    }

    // Its constructor runs during static initialisation and puts the two functions above on the
    // init list. s_Node is declared earlier in this file and is therefore constructed first.
    struct RegisterNode
    {
        RegisterNode() { RegisterInitCleanupNode(&s_Node, CreateTable, DestroyTable, kInitOrderDefault, nullptr); }
    } s_RegisterNode;
}

BuiltinResourceManager::BuiltinResourceManager() : m_Entries(kMemResource), m_Registered(false) {}

void BuiltinResourceManager::RegisterBuiltinResources()
{
    // Set before the loop, which derives the instance ids from this path.
    m_ResourcePath = kDefaultResourcesPath;
    // Makes a repeated registration rebuild the table instead of doubling its rows.
    m_Entries.clear();
    IPersistentManager* persistent = GetPersistentManagerPtr();
    for (const Row& row : kRows)
    {
        BuiltinResourceEntry entry;
        entry.name = row.name;
        // A null class keeps the row in the table, but Find never returns it.
        entry.type = FindClass(row.classNamespace, row.className);
        entry.localIdentifier = row.localIdentifier;
        // Without a persistent manager the id is 0 and stays so until registration runs again.
        entry.instanceID = persistent != nullptr ? persistent->InstanceIDForPathAndLocalID(m_ResourcePath, row.localIdentifier) : 0;
        m_Entries.push_back(entry);
    }
    // Byte order puts capitals before small letters, so "WarningSign.psd" precedes
    // "icosphere.fbx".
    std::stable_sort(m_Entries.begin(), m_Entries.end(), EntryLess);
    m_Registered = true;
}

const BuiltinResourceEntry* BuiltinResourceManager::Find(const RuntimeTypeRecord* type, const char* name) const
{
    if (type == nullptr || name == nullptr)
        return nullptr;
    const BuiltinResourceEntry* first = m_Entries.begin();
    const BuiltinResourceEntry* last = m_Entries.end();
    // The searched key is captured by the lambda; the 0 only fills the value parameter. For
    // "VezozSplash-cube.png" as a Sprite, entries with smaller names are passed over, then the
    // class id decides between the Sprite and Texture2D rows.
    const BuiltinResourceEntry* found = std::lower_bound(
        first, last, 0, [&](const BuiltinResourceEntry& entry, int) { return CompareKey(name, type, entry) > 0; });
    // For an absent key the search stops at the next larger entry, so equality still has to be
    // tested.
    if (found == last || found->type == nullptr || CompareKey(name, type, *found) != 0)
        return nullptr;
    return found;
}

Object* BuiltinResourceManager::GetResource(const RuntimeTypeRecord* type, const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (!m_Registered && std::strcmp(name, "Soft.psd") != 0 && std::strcmp(name, "Default-Material.mat") != 0)
        return nullptr;
    Object* object = nullptr;
    if (const BuiltinResourceEntry* entry = Find(type, name))
        object = PPtrResolve(entry->instanceID);
    // The object itself is tested as well as its row, because GetBuiltinResource<T> casts the
    // result without a check. A null type cannot reach Is: Find refuses it, leaving the object
    // null.
    if (object != nullptr && object->Is(type))
        return object;
    ErrorString(core::string("The resource ") + name + " could not be loaded from the resource file!");
    return nullptr;
}

InstanceID BuiltinResourceManager::GetResourceInstanceID(const RuntimeTypeRecord* type, const char* name) const
{
    const BuiltinResourceEntry* entry = Find(type, name);
    // A result of 0 can also come from a row registered without a persistent manager.
    return entry != nullptr ? entry->instanceID : 0;
}

void BuiltinResourceManager::UnloadResource(const RuntimeTypeRecord* type, const char* name)
{
    // Searches the live objects instead of resolving the id, so nothing is loaded merely to be
    // destroyed. The entry remains, and GetResource can resolve it again.
    if (const BuiltinResourceEntry* entry = Find(type, name))
        if (Object* object = FindObjectInRegistry(entry->instanceID))
            DestroySingleObject(object);
}

void BuiltinResourceManager::ForgetResources()
{
    m_Entries.clear();
    m_Registered = false;
}

void BuiltinResourceManager::DestroyAllResources()
{
    for (const BuiltinResourceEntry& entry : m_Entries)
        if (Object* object = FindObjectInRegistry(entry.instanceID))
            DestroySingleObject(object);
    // Comes last, as the loop needs the entries to find the objects.
    ForgetResources();
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    // Before the init list has run (a program that never starts the engine).
    if (s_Manager == nullptr)
        CreateTable(nullptr);
    return *s_Manager;
}

void RegisterBuiltinResources() { GetBuiltinResourceManager().RegisterBuiltinResources(); }
Object* GetBuiltinResource(const RuntimeTypeRecord* type, const char* name)
{
    return GetBuiltinResourceManager().GetResource(type, name);
}
InstanceID GetBuiltinResourceInstanceID(const RuntimeTypeRecord* type, const char* name)
{
    return GetBuiltinResourceManager().GetResourceInstanceID(type, name);
}
void UnloadBuiltinResource(const RuntimeTypeRecord* type, const char* name)
{
    GetBuiltinResourceManager().UnloadResource(type, name);
}
void DestroyAllBuiltinResources() { GetBuiltinResourceManager().DestroyAllResources(); }

ScriptingObjectPtr GetBuiltinResourceForManaged(mrt::Object* systemType, const char* path, ScriptingExceptionPtr* exception)
{
    // Cleared first, so that afterwards a non-null value means this call failed with an exception.
    // Callers may pass null to ignore it.
    if (exception != nullptr)
        *exception = nullptr;
    if (path == nullptr || path[0] == '\0')
    {
        if (exception != nullptr)
            *exception = CreateArgumentException("Invalid path");
        return nullptr;
    }
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    // A managed type without a native class gives null here; the lookup then logs its error and
    // the result is null without an exception.
    const RuntimeTypeRecord* type = klass != nullptr ? NativeTypeForScriptingClass(klass) : nullptr;
    Object* object = GetBuiltinResource(type, path);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
    // klass is not null here, since an object is found only through a native type taken from it. A
    // wrapper of another managed class gives null, not an exception.
    if (wrapper && ScriptingClassIsSubclassOf(wrapper->GetClass(), klass))
        return wrapper;
    return nullptr;
}

ScriptingObjectPtr ResourcesBindings::GetBuiltinResource(mrt::Object* type, mrt::String* path)
{
    // Tested before the path, so a null type is reported even when the path is invalid too.
    if (type == nullptr)
        RaiseScriptingException(CreateArgumentNullException("type"));
    ScriptingExceptionPtr exception;
    ScriptingObjectPtr result;
    {
        // The inner block ends the converted text's lifetime before an exception can be raised
        // below.
        IcallStringArgument text(path);
        result = GetBuiltinResourceForManaged(type, text.ToUTF8OrNull(), &exception);
    }
    ScriptingBindingRaiseIfSet(exception);
    return result;
}
