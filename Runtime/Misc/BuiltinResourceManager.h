#pragma once

// The engine's own named assets (error and clear shaders, the default font,
// primitive meshes, GUI skin textures ...) and where they live in the
// player's built-in resource file, so that engine code and scripts can ask
// for "Soft.psd" as a Texture2D. One table per process; filled once when
// graphics start, emptied at engine clean-up.

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// The built-in resource file.
extern const char* const kDefaultResourcesPath;

struct BuiltinResourceEntry
{
    const char* name;
    // Null for a class this build does not have: such a row never matches.
    const RuntimeTypeRecord* type;
    int64_t localIdentifier;
    InstanceID instanceID;
};

class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Fills the table's rows, sorts them and marks the table registered.
    // Instance ids come from the persistent manager, nothing is loaded.
    void RegisterBuiltinResources();
    bool IsRegistered() const { return m_Registered; }
    // Empties the table without touching its objects (they belong to their
    // loader), as before registration.
    void ForgetResources();
    const core::string& GetResourcePath() const { return m_ResourcePath; }
    // Sorted by name (byte-wise), then by persistent class id, no class first.
    const dynamic_array<BuiltinResourceEntry>& GetEntries() const { return m_Entries; }

    // The object of the row of exactly that name and class (loaded when
    // needed), or null with "The resource <name> could not be loaded from the
    // resource file!". Before registration only "Soft.psd" and
    // "Default-Material.mat" are looked up; other names are null silently.
    Object* GetResource(const RuntimeTypeRecord* type, const char* name);
    // The row's instance id, or 0; loads nothing.
    InstanceID GetResourceInstanceID(const RuntimeTypeRecord* type, const char* name) const;
    // Destroys the row's object when it is alive.
    void UnloadResource(const RuntimeTypeRecord* type, const char* name);
    // Destroys every row's live object and empties the table.
    void DestroyAllResources();

private:
    const BuiltinResourceEntry* Find(const RuntimeTypeRecord* type, const char* name) const;

    core::string m_ResourcePath;
    dynamic_array<BuiltinResourceEntry> m_Entries;
    bool m_Registered;
};

BuiltinResourceManager& GetBuiltinResourceManager();

void RegisterBuiltinResources();
Object* GetBuiltinResource(const RuntimeTypeRecord* type, const char* name);
InstanceID GetBuiltinResourceInstanceID(const RuntimeTypeRecord* type, const char* name);
void UnloadBuiltinResource(const RuntimeTypeRecord* type, const char* name);
void DestroyAllBuiltinResources();

template<class T>
T* GetBuiltinResource(const char* name)
{
    return static_cast<T*>(GetBuiltinResource(T::GetTypeStatic(), name));
}

// Behind the managed Resources.GetBuiltinResource: an empty path raises the
// argument exception "Invalid path"; else the resource of the managed type's
// native class, as its managed wrapper when that is of the managed type.
ScriptingObjectPtr GetBuiltinResourceForManaged(mrt::Object* systemType, const char* path,
                                                ScriptingExceptionPtr* exception);
