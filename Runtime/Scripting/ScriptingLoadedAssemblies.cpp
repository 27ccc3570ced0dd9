/*
 * Keeps the list of loaded assemblies with a name index beside it, and publishes one such list to
 * the rest of the engine through an atomic pointer. Adding, clearing and publishing all raise one
 * shared change counter, by which readers can tell whether a remembered lookup still holds. The
 * pointers own nothing, and the atomics cover the pointers and the counter but not a list's
 * contents.
 */
#include "Runtime/Scripting/ScriptingLoadedAssemblies.h"

#include <atomic>
#include <cstring>

#include "Runtime/Utilities/PathNameUtility.h"

ScriptingLoadedAssemblies::ScriptingLoadedAssemblies(MemLabelId label) : m_Entries(label), m_Index(label)
{
}

namespace
{
    std::atomic<uint64_t> s_ListChanges{0};
}

uint64_t ScriptingLoadedAssembliesChanges()
{
    return s_ListChanges.load(std::memory_order_acquire);
}

void ScriptingLoadedAssemblies::Add(const char* name, int32_t assemblyType, ScriptingImagePtr image)
{
    s_ListChanges.fetch_add(1, std::memory_order_acq_rel);
    // Taken before the push, so it is the position the new entry will get.
    const int32_t index = GetCount();
    m_Entries.push_back(Entry{core::string(name ? name : "", m_Entries.get_memory_label()), assemblyType, image});
    // Such an entry keeps its place in the list, so later positions still match the load order,
    // but no name leads to it.
    if (name == nullptr || *name == 0 || image == nullptr)
        return;
    // A later entry of the same key keeps the first one, as the map keeps existing keys.
    core::string bare = DeletePathNameExtension(GetLastPathNameComponent(core::string(name)));
    // "Data/Game.dll" is indexed under that name and under "Game". For a plain "Game" both keys
    // are equal, and the second is dropped because the first is already found.
    const core::string* keys[2] = {&m_Entries.back().name, &bare};
    for (const core::string* key : keys)
        if (FindIndex(key->c_str()) < 0)
            m_Index.push_back(IndexEntry{core::string(*key, m_Index.get_memory_label()), index});
}

void ScriptingLoadedAssemblies::Clear()
{
    s_ListChanges.fetch_add(1, std::memory_order_acq_rel);
    m_Entries.clear();
    m_Index.clear();
}

core::string ScriptingLoadedAssemblies::GetName(int32_t index) const
{
    if (index < 0 || index >= GetCount() || m_Entries[index].image == nullptr)
        return core::string();
    return m_Entries[index].name;
}

int32_t ScriptingLoadedAssemblies::GetAssemblyType(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_Entries[index].type : 0;
}

ScriptingImagePtr ScriptingLoadedAssemblies::GetImage(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_Entries[index].image : nullptr;
}

int32_t ScriptingLoadedAssemblies::FindIndex(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (const IndexEntry& e : m_Index)
        if (std::strcmp(e.key.c_str(), name) == 0)
            return e.index;
    return -1;
}

int32_t ScriptingLoadedAssemblies::GetAssemblyIndex(ScriptingImagePtr image) const
{
    // A null image gives -1 and never matches an entry that failed to load.
    for (int32_t i = 0; i < GetCount(); ++i)
        if (image != nullptr && m_Entries[i].image == image)
            return i;
    return -1;
}

static std::atomic<ScriptingLoadedAssemblies*> s_LoadedAssemblies{nullptr};

ScriptingLoadedAssemblies* GetScriptingLoadedAssemblies()
{
    return s_LoadedAssemblies.load(std::memory_order_acquire);
}

void SetScriptingLoadedAssemblies(ScriptingLoadedAssemblies* assemblies)
{
    // The pointer is stored before the counter moves, so a reader that acquires the new count also
    // sees the new list.
    s_LoadedAssemblies.store(assemblies, std::memory_order_release);
    s_ListChanges.fetch_add(1, std::memory_order_acq_rel);
}

static std::atomic<ScriptingLoadedAssemblies*> s_ProgramAssemblies{nullptr};

ScriptingLoadedAssemblies* GetProgramScriptingLoadedAssemblies()
{
    return s_ProgramAssemblies.load(std::memory_order_acquire);
}

void SetProgramScriptingLoadedAssemblies(ScriptingLoadedAssemblies* assemblies)
{
    // The change counter stays put, because lookups read the other pointer and their answers do
    // not change.
    s_ProgramAssemblies.store(assemblies, std::memory_order_release);
}
