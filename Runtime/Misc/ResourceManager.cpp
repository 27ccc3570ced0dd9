/*
 * Maps resource paths to objects and loads what those objects depend on. The container holds the
 * path entries, and a scripting index mirrors them as path and instance ID for script loads.
 * Dependencies sit in an array ordered by instance ID, which FindDependency searches by bisection;
 * both collecting and preloading walk the dependency graph through it.
 */
#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <set>

#include "Runtime/BaseClasses/RuntimeType.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferFunctions/SerializeVisitors.h"

RUNTIME_TYPE_RECORD(ResourceManager, &GlobalGameManager::s_TypeRecord, "ResourceManager", "", 147, kRuntimeTypeConcrete,
                    kRuntimeTypeNotSealed);

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

namespace
{
    // Changes ASCII letters only; other bytes pass through, whatever the locale.
    core::string ToLower(const core::string& text)
    {
        core::string lower(text);
        for (size_t i = 0; i < lower.size(); ++i)
            if (lower[i] >= 'A' && lower[i] <= 'Z')
                lower[i] = (char)(lower[i] - 'A' + 'a');
        return lower;
    }

    // Sorting and searching must share this order, or the bisection in FindDependency misses
    // entries.
    bool DependencyLess(const ResourceManagerDependency& a, const ResourceManagerDependency& b)
    {
        return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
    }

    // The type of a live object, else the one its file records.
    const RuntimeTypeRecord* TypeOfInstanceID(InstanceID id)
    {
        if (Object* object = FindObjectInRegistry(id))
            return object->GetTypeRecord();
        PersistentManager* persistent = GetPersistentManagerIfExists();
        return persistent != nullptr ? persistent->GetEngineTypeForInstanceID(id) : nullptr;
    }
}

ResourceManager::ResourceManager(MemLabelId label)
    : GlobalGameManager(label), m_DependentAssets(kMemResource), m_ScriptingIndex(*this)
{
}

ResourceManager::~ResourceManager() = default;

void ResourceManager::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Filled before it is published, so scripts do not reach an index that lacks the loaded
    // entries.
    m_ScriptingIndex.Rebuild();
    SetScriptingResourceIndex(&m_ScriptingIndex);
}

void ResourceManager::CleanupBeforeDestroy()
{
    // Script loads must not reach a destroyed manager.
    if (GetScriptingResourceIndex() == &m_ScriptingIndex)
        SetScriptingResourceIndex(nullptr);
    Super::CleanupBeforeDestroy();
}

// The entries are a snapshot, so a change to the container needs another rebuild, as
// AddContainerEntry does.
void ResourceManager::ScriptingIndex::Rebuild()
{
    m_Entries.clear();
    for (const auto& entry : m_Owner.m_Container)
        m_Entries.push_back(ScriptingResourceEntry{entry.first, entry.second.GetInstanceID()});
}

ResourceManager::Range ResourceManager::GetContainerRange(const core::string& path) const
{
    // Lowers the query, not the stored keys: "UI/Icon" looks for "ui/icon".
    return m_Container.equal_range(ToLower(path));
}

void ResourceManager::AddContainerEntry(const core::string& path, InstanceID id)
{
    m_Container.insert(std::make_pair(path, PPtr<Object>(id)));
    m_ScriptingIndex.Rebuild();
}

void ResourceManager::SetDependentAssets(const dynamic_array<ResourceManagerDependency>& dependencies)
{
    m_DependentAssets = dependencies;
    SortDependentAssets();
}

void ResourceManager::SortDependentAssets()
{
    // Stable, so records with equal IDs keep their given order and FindDependency returns the
    // first of them.
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

const ResourceManagerDependency* ResourceManager::FindDependency(InstanceID id) const
{
    ResourceManagerDependency key;
    key.m_Object = PPtr<Object>(id);
    const ResourceManagerDependency* found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, DependencyLess);
    // The search stops at the first ID not below the wanted one: with 10, 20 and 30 stored, 15
    // lands on 20 and must be rejected.
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != id)
        return nullptr;
    return found;
}

void ResourceManager::CollectWithDependencies(InstanceID id, dynamic_array<InstanceID>& ids) const
{
    // Ends cycles: if A needs B and C, and B needs A, the result is A, B, C. IDs the caller
    // already put in the list count as visited, so their dependencies are not followed.
    if (std::find(ids.begin(), ids.end(), id) != ids.end())
        return;
    ids.push_back(id);
    if (const ResourceManagerDependency* dependency = FindDependency(id))
        for (const PPtr<Object>& child : dependency->m_Dependencies)
            CollectWithDependencies(child.GetInstanceID(), ids);
}

void ResourceManager::PreloadDependencies(InstanceID id)
{
    // Every dependency, transitively, each once and in visiting order.
    dynamic_array<InstanceID> order(kMemTempAlloc);
    std::set<InstanceID> seen;
    // Seeding the set with the starting ID keeps it out of the order even when a dependency points
    // back to it.
    seen.insert(id);
    dynamic_array<InstanceID> pending(kMemTempAlloc);
    pending.push_back(id);
    while (!pending.empty())
    {
        // Taking from the back follows the newest child first, though siblings are listed
        // together: with 1 needing 2 and 3, 2 needing 4 and 3 needing 5, the order is 2, 3, 5, 4.
        const InstanceID current = pending.back();
        pending.pop_back();
        const ResourceManagerDependency* dependency = FindDependency(current);
        if (dependency == nullptr)
            continue;
        for (const PPtr<Object>& child : dependency->m_Dependencies)
        {
            const InstanceID childID = child.GetInstanceID();
            // Skips null references, and IDs whose insertion fails because they were met before.
            if (childID == 0 || !seen.insert(childID).second)
                continue;
            order.push_back(childID);
            pending.push_back(childID);
        }
    }
    // Scripts first, so that the objects using them find their classes.
    // (Found by name: the scripts' type belongs to the scripting side.)
    const RuntimeTypeRecord* scriptType = GetTypeRegistry().FindTypeByName("MonoScript");
    for (InstanceID dependency : order)
    {
        // The type can come from the file's record, so a script is recognised before it is loaded.
        const RuntimeTypeRecord* type = TypeOfInstanceID(dependency);
        if (scriptType != nullptr && type == scriptType)
            PPtrResolve(dependency);
    }
    // Goes through the whole order again, scripts included; the results are dropped, as the calls
    // matter for loading.
    for (InstanceID dependency : order)
        PPtrResolve(dependency);
}

ResourceManager* GetResourceManager()
{
    Object* manager = GetManagerFromSlotOrNull(kResourceManagerSlot);
    // The type is checked before the cast, so an empty slot or an object of another type gives
    // null.
    return manager != nullptr && manager->Is<ResourceManager>() ? static_cast<ResourceManager*>(manager) : nullptr;
}

void RegisterResourceManagerType()
{
    RegisterTypeWithModule(ResourceManager::s_TypeRecord, "Core", ProduceHelper<ResourceManager>);
}
