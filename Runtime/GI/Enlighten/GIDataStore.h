#pragma once
// The GI data of the loaded scenes: what a scene's loading read waits under
// the scene's handle until the runtime manager commits it; committed data is
// found by the hash that names its files and released when no scene wants it.
#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/GI/Enlighten/KeySortedArray.h"
#include "Runtime/GI/Enlighten/RadiosityData/RadiosityData.h"
#include "Runtime/GI/Enlighten/SortedGuidVector.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/DynamicArray.h"

class ProbeSetPositions;

// One probe set's data. Move-only, like RadiosityData.
struct ProbeSetData
{
    Enlighten::RadProbeSetCore* m_ProbeSetCore = nullptr; // "rpc"
    ProbeSetPositions* m_Positions = nullptr;             // "pos"
    Hash128 m_DataHash;

    ProbeSetData() = default;
    ProbeSetData(const ProbeSetData&) = delete;
    ProbeSetData& operator=(const ProbeSetData&) = delete;
    ProbeSetData(ProbeSetData&& other) noexcept { *this = static_cast<ProbeSetData&&>(other); }
    ProbeSetData& operator=(ProbeSetData&& other) noexcept;
    ~ProbeSetData() { Release(); }

    void Clear();
    void Release();
};

class GIDataStore
{
public:
    // Asks whether the runtime still uses the committed system or probe set.
    typedef bool (*UseQuery)(const Hash128& dataHash, void* userData);

    GIDataStore();
    // Data still held is the owner's to remove first; what is left is freed.
    ~GIDataStore();
    GIDataStore(const GIDataStore&) = delete;
    GIDataStore& operator=(const GIDataStore&) = delete;

    // Returns once no other thread is inside a locked operation.
    void Sync();
    void AddPendingSystem(int32_t sceneHandle, RadiosityData&& data);
    void AddPendingProbeSet(int32_t sceneHandle, ProbeSetData&& data);
    // Moves the handle's pending data into the committed maps; a hash that is
    // there already keeps its first data and the new copy is released.
    void CommitPending(int32_t sceneHandle);

    void RemoveSystem(const Hash128& dataHash);
    void RemoveProbeSet(const Hash128& dataHash);
    // Removes every committed key the wanted set lacks; returns how many.
    size_t RemoveSystemsNotIn(GuidSet& wanted);
    size_t RemoveProbeSetsNotIn(GuidSet& wanted);
    void RemoveUnusedSystems(UseQuery isUsed, void* userData);
    void RemoveUnusedProbeSets(UseQuery isUsed, void* userData);

    RadiosityData* FindSystemData(const Hash128& dataHash);
    ProbeSetData* FindProbeSetData(const Hash128& dataHash);

    GuidSet& GetSystemSet() { return m_SystemSet; }
    GuidSet& GetProbeSetSet() { return m_ProbeSetSet; }
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    bool HasPending(int32_t sceneHandle);

private:
    template<class Data>
    using PendingMap = std::map<int32_t, dynamic_array<Data>, std::less<int32_t>,
                                stl_allocator<std::pair<const int32_t, dynamic_array<Data>>, kMemHashMapId>>;

    Mutex m_Mutex;
    PendingMap<RadiosityData*> m_PendingSystems;
    PendingMap<ProbeSetData*> m_PendingProbeSets;
    GuidSet m_SystemSet{kMemDefault};
    Hash128Map<RadiosityData> m_Systems;
    GuidSet m_ProbeSetSet{kMemDefault};
    Hash128Map<ProbeSetData> m_ProbeSets;
};
