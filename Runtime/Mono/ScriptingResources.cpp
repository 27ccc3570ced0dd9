/*
 * Looks up the resource index by path for managed load calls and wraps native asynchronous
 * operations in managed objects. Both loaders run the same steps over the index entries: normalise
 * and compare the path, resolve the instance ID, load the dependencies, then test the object's own
 * wrapper before searching its game object for a component of the type. The single load stops at
 * the first hit, while the folder load collects instance IDs. The asynchronous entry points create
 * an operation and pass it through one shared wrapper function, which settles who owns the
 * reference.
 */
#include "Runtime/Mono/ScriptingResources.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Mono/ComponentSearch.h"
#include "Runtime/PreloadManager/AsyncOperation.h"
#include "Runtime/PreloadManager/LoadResourceOperation.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLookup.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"

namespace
{
    // Folds only A to Z, without regard to locale; bytes outside ASCII compare exactly.
    char Lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

    bool SamePath(const core::string& a, const core::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (Lower(a[i]) != Lower(b[i]))
                return false;
        return true;
    }

    // Removes one slash at most: "ui/" becomes "ui", "ui//" becomes "ui/" and "/" becomes the
    // empty path.
    core::string WithoutTrailingSlash(const core::string& path)
    {
        if (!path.empty() && path[path.size() - 1] == '/')
            return core::string(path.c_str(), path.size() - 1);
        return path;
    }

    // The component of the type on a game object, through the search.
    ScriptingObjectPtr ComponentOfType(Object* object, mrt::Object* systemType, ScriptingExceptionPtr* exception)
    {
        // Anything but a game object gives null with no exception, so callers read that as no
        // match and not as a failure.
        if (object == nullptr || !object->Is<GameObject>())
            return nullptr;
        ComponentSearchRequest request;
        request.gameObject = static_cast<GameObject*>(object);
        request.systemType = systemType;
        request.single = true;
        request.includeInactive = true;
        request.typedArray = true;
        return SearchComponents(request, exception);
    }

    // The wrapper may be null; that counts as not of the class.
    bool IsOfClass(const ScriptingObjectPtr& wrapper, ScriptingClassPtr klass)
    {
        return wrapper && klass != nullptr && ScriptingClassIsSubclassOf(wrapper->GetClass(), klass);
    }
}

core::string NormalizeResourcePath(const char* path)
{
    core::string out(path ? path : "");
    for (size_t i = 0; i < out.size(); ++i)
        if (out[i] == '\\')
            out[i] = '/';
    return out;
}

bool ResourcePathMatchesFolder(const core::string& entryPath, const core::string& requested)
{
    const core::string p = WithoutTrailingSlash(entryPath);
    const core::string r = WithoutTrailingSlash(requested);
    // Besides ruling out a match, this keeps p[i] in range in the loop below.
    if (r.size() > p.size())
        return false;
    // A null, empty or "/" request selects every entry. The return must come before the last line,
    // which reads the final character of r.
    if (r.empty())
        return true;
    for (size_t i = 0; i < r.size(); ++i)
        if (p[i] != '/' && Lower(p[i]) != Lower(r[i]))
            return false;
    // For the request "UI/Icons", the entry "ui/icons/save" has "/" at index 8 and matches, while
    // "ui/iconset" has "e" there and does not.
    return p.size() == r.size() || p[r.size()] == '/' || r[r.size() - 1] == '/';
}

ScriptingObjectPtr LoadResourceFromScripting(const char* path, mrt::Object* systemType, ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (GetScriptingResourceIndex() == nullptr || klass == nullptr)
        return nullptr;
    const core::string requested = NormalizeResourcePath(path);
    // Several entries may share a path with objects of different types, so a wrong type moves on
    // to the next entry instead of ending the search.
    for (size_t i = 0; i < GetScriptingResourceIndex()->GetEntryCount(); ++i)
    {
        const ScriptingResourceEntry entry = GetScriptingResourceIndex()->GetEntry(i);
        if (!SamePath(NormalizeResourcePath(entry.path.c_str()), requested))
            continue;
        Object* object = PPtrResolve(entry.instanceID);
        if (object == nullptr)
            continue;
        // Dependencies are loaded before the wrapper is made, so that they are requested before a
        // script can receive the object.
        GetScriptingResourceIndex()->LoadDependencies(entry.instanceID);
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (IsOfClass(wrapper, klass))
            return wrapper;
        // A separate exception variable lets a failed search be told from an empty one even when
        // the caller passed no exception slot.
        ScriptingExceptionPtr searchException;
        ScriptingObjectPtr component = ComponentOfType(object, systemType, &searchException);
        if (searchException)
        {
            if (exception != nullptr)
                *exception = searchException;
            return nullptr;
        }
        if (component)
            return component;
    }
    return nullptr;
}

// Appends to ids without clearing it. If a component search raises, the IDs gathered so far stay
// in the array.
void LoadAllResourcesFromScripting(const char* path, mrt::Object* systemType, dynamic_array<InstanceID>& ids,
                                   ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (GetScriptingResourceIndex() == nullptr || klass == nullptr)
        return;
    const core::string requested = NormalizeResourcePath(path);
    for (size_t i = 0; i < GetScriptingResourceIndex()->GetEntryCount(); ++i)
    {
        const ScriptingResourceEntry entry = GetScriptingResourceIndex()->GetEntry(i);
        if (!ResourcePathMatchesFolder(NormalizeResourcePath(entry.path.c_str()), requested))
            continue;
        Object* object = PPtrResolve(entry.instanceID);
        if (object == nullptr)
            continue;
        GetScriptingResourceIndex()->LoadDependencies(entry.instanceID);
        if (IsOfClass(ScriptingWrapperForObject(object), klass))
        {
            // An object that matches by itself is added once and its components are not searched.
            ids.push_back(object->GetInstanceID());
            continue;
        }
        ScriptingExceptionPtr searchException;
        ScriptingObjectPtr component = ComponentOfType(object, systemType, &searchException);
        if (searchException)
        {
            if (exception != nullptr)
                *exception = searchException;
            return;
        }
        // The ID stored is the component's, not that of the game object the entry names.
        if (component)
            ids.push_back(GetInstanceIDFromScriptingWrapper(component.Get()));
    }
}

ScriptingObjectPtr ScriptingWrapperForAsyncOperation(AsyncOperation* operation, ScriptingClassPtr klass)
{
    if (operation == nullptr)
        return nullptr;
    // A null class and a failed creation both end in an empty wrapper, so the one branch below
    // covers both.
    ScriptingObjectPtr managed = klass != nullptr ? ScriptingObjectNew(klass) : ScriptingObjectPtr();
    if (!managed)
    {
        // The operation goes on without anyone to hand it to.
        operation->Release();
        return nullptr;
    }
    // The pointer is stored as an AsyncOperation, whatever the subclass; code that reads it back
    // must cast to that same type.
    ScriptingObjectSetCachedPtr(managed.Get(), operation);
    operation->SetManagedObject(managed.Get());
    return managed;
}

ScriptingObjectPtr LoadResourceAsyncFromScripting(const char* path)
{
    LoadResourceOperation* operation = CreateLoadResourceOperation(NormalizeResourcePath(path));
    return ScriptingWrapperForAsyncOperation(operation, GetCoreScriptingClasses().resourceRequest);
}

ScriptingObjectPtr UnloadUnusedAssetsFromScripting()
{
    UnloadUnusedAssetsOperation* operation = CreateUnloadUnusedAssetsOperation(true, false);
    return ScriptingWrapperForAsyncOperation(operation, GetCoreScriptingClasses().asyncOperation);
}
