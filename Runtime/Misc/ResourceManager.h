#pragma once

// The project's resource folders, as the player data carries them: a
// container from lower-case resource paths (without extension) to objects,
// and per object the further assets that must be loaded with it. Manager
// slot 12. Script loads (Resources.Load) and resource load operations read
// it.

#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/ScriptingResourceIndex.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/serialize/SerializedMap.h"

struct ResourceManagerDependency
{
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object> > m_Dependencies{kMemResource};

    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Object, "m_Object");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
};

class ResourceManager : public GlobalGameManager
{
    DECLARE_RUNTIME_TYPE(ResourceManager, GlobalGameManager)
    DECLARE_OBJECT_SERIALIZE()
public:
    typedef std::multimap<core::string, PPtr<Object>, std::less<core::string>,
                          stl_allocator<std::pair<const core::string, PPtr<Object> >, kMemResourceId> >
        Container;
    typedef std::pair<Container::const_iterator, Container::const_iterator> Range;

    explicit ResourceManager(MemLabelId label);
    ~ResourceManager() override;

    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    // The entries whose path equals the given one in lower case; a path
    // stored twice gives both entries, in stored order.
    Range GetContainerRange(const core::string& path) const;
    const Container& GetContainerAll() const { return m_Container; }
    void AddContainerEntry(const core::string& path, InstanceID id);

    const dynamic_array<ResourceManagerDependency>& GetDependentAssets() const { return m_DependentAssets; }
    void SetDependentAssets(const dynamic_array<ResourceManagerDependency>& dependencies);
    // Loads what the id depends on, transitively and each once: the scripts
    // first, then everything.
    void PreloadDependencies(InstanceID id);
    // Appends the id and, depth first, its dependencies; an id already in the
    // list ends that branch, so cycles end.
    void CollectWithDependencies(InstanceID id, dynamic_array<InstanceID>& ids) const;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    class ScriptingIndex final : public IScriptingResourceIndex
    {
    public:
        explicit ScriptingIndex(ResourceManager& owner) : m_Owner(owner), m_Entries(kMemResource) {}
        size_t GetEntryCount() const override { return m_Entries.size(); }
        ScriptingResourceEntry GetEntry(size_t index) const override { return m_Entries[index]; }
        void LoadDependencies(InstanceID id) override { m_Owner.PreloadDependencies(id); }
        void Rebuild();

    private:
        ResourceManager& m_Owner;
        dynamic_array<ScriptingResourceEntry> m_Entries;
    };

    const ResourceManagerDependency* FindDependency(InstanceID id) const;
    void SortDependentAssets();

    Container m_Container;
    dynamic_array<ResourceManagerDependency> m_DependentAssets;
    ScriptingIndex m_ScriptingIndex;
};

// The resource manager of manager slot 12, or null before it is loaded.
ResourceManager* GetResourceManager();

void RegisterResourceManagerType();

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    SerializedMap<core::string, PPtr<Object> > container;
    if (!transfer.IsReading())
        for (const auto& entry : m_Container)
            container.push_back(SerializedPair<core::string, PPtr<Object> >{entry.first, entry.second});
    const bool hasContainer = transfer.Transfer(container, "m_Container");
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Written back in the container's own order.
        if (transfer.IsWriteBack())
        {
            auto it = m_Container.begin();
            for (size_t i = 0; i < container.size() && it != m_Container.end(); ++i, ++it)
                it->second = container[i].second;
        }
    }
    if (transfer.IsReading() && hasContainer)
    {
        m_Container.clear();
        for (const auto& pair : container)
            m_Container.insert(std::make_pair(pair.first, pair.second));
    }
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    if (transfer.IsReading())
    {
        SortDependentAssets();
        m_ScriptingIndex.Rebuild();
    }
}
