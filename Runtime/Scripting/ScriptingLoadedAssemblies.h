#pragma once

// The build's loaded assemblies, as class lookup and exception reporting see
// them: the list in load order with each assembly's type value and image,
// and the index by name. The manager that loads the assemblies fills one and
// publishes it for as long as it lives; without one, lookups outside the core
// library find nothing.

#include <cstdint>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

class ScriptingLoadedAssemblies
{
public:
    explicit ScriptingLoadedAssemblies(MemLabelId label = kMemScriptManager);

    // One listed assembly, in list order; a null image marks one that did not
    // load. Its name and the name's last path component without extension
    // both index it.
    void Add(const char* name, int32_t assemblyType, ScriptingImagePtr image);
    void Clear();

    int32_t GetCount() const { return static_cast<int32_t>(m_Entries.size()); }
    // Empty unless the index is valid and the image loaded.
    core::string GetName(int32_t index) const;
    int32_t GetAssemblyType(int32_t index) const;
    ScriptingImagePtr GetImage(int32_t index) const;
    // -1 when the name is not indexed.
    int32_t FindIndex(const char* name) const;
    int32_t GetAssemblyIndex(ScriptingImagePtr image) const;

    bool IsBeingDestroyed() const { return m_BeingDestroyed; }
    void SetBeingDestroyed(bool value) { m_BeingDestroyed = value; }

private:
    struct Entry
    {
        core::string name;
        int32_t type;
        ScriptingImagePtr image;
    };
    struct IndexEntry
    {
        core::string key;
        int32_t index;
    };
    dynamic_array<Entry> m_Entries;
    dynamic_array<IndexEntry> m_Index;
    bool m_BeingDestroyed = false;
};

// The published list or null.
ScriptingLoadedAssemblies* GetScriptingLoadedAssemblies();
// Counts every change of any list and every publication: an answer read
// from the published list holds while the count stays.
uint64_t ScriptingLoadedAssembliesChanges();
void SetScriptingLoadedAssemblies(ScriptingLoadedAssemblies* assemblies);
// A program without a scripting manager of its own (tests, tools, fuzz
// targets, benchmarks) publishes its registered assemblies as this list at
// engine start; a scripting manager that goes publishes it again. Null in
// the player.
ScriptingLoadedAssemblies* GetProgramScriptingLoadedAssemblies();
void SetProgramScriptingLoadedAssemblies(ScriptingLoadedAssemblies* assemblies);
