/*
 * Holds scene data in two stages. Loaded records wait in per-scene lists of heap objects, and
 * CommitPending moves them into maps keyed by data hash, with a key set kept beside each map for
 * comparing against what is wanted. The mutex covers adding, querying and committing pending data.
 * Removals and lookups take no lock, so callers must keep them from overlapping a commit.
 */
#include "Runtime/GI/Enlighten/GIDataStore.h"

#include "Runtime/GI/Enlighten/ProbeSetPositions/ProbeSetPositions.h"

// Frees what this object held, then takes the other's pointers and nulls them there, so the
// other's destructor frees nothing. The move constructor also comes through here, with members
// that are still null.
ProbeSetData& ProbeSetData::operator=(ProbeSetData&& other) noexcept
{
    if (this == &other)
        return *this;
    Release();
    m_ProbeSetCore = other.m_ProbeSetCore;
    m_Positions = other.m_Positions;
    m_DataHash = other.m_DataHash;
    other.m_ProbeSetCore = nullptr;
    other.m_Positions = nullptr;
    return *this;
}

// Forgets the pointers without freeing them, unlike Release, so it suits only data that something
// else owns.
void ProbeSetData::Clear()
{
    m_ProbeSetCore = nullptr;
    m_Positions = nullptr;
    m_DataHash = Hash128();
}

// Nulling the pointers makes a second call harmless, which matters because the destructor calls
// this again. The hash is kept.
void ProbeSetData::Release()
{
    Enlighten::DestroyRadProbeSetCore(m_ProbeSetCore);
    m_ProbeSetCore = nullptr;
    ProbeSetPositions::Destroy(m_Positions);
    m_Positions = nullptr;
}

namespace
{
// Pending records sit in arrays of plain pointers (the arrays move their
// elements bytewise); each record is a heap object of the "GI" label.
template<class Data>
Data* NewPending(Data&& data)
{
    return new (AllocateWithLabel(sizeof(Data), kMemGI)) Data(static_cast<Data&&>(data));
}
template<class Data>
void DeletePending(Data* data)
{
    data->~Data();
    FreeWithLabel(data, kMemGI);
}

template<class Data, class Map>
void CommitInto(dynamic_array<Data*>& pending, Map& committed, GuidSet& set)
{
    for (Data* record : pending)
    {
        // Copied first, because the record is moved from and deleted further down.
        const Hash128 key = record->m_DataHash;
        auto inserted = committed.try_emplace(key);
        if (inserted.second)
        {
            // The new map entry starts out empty and takes over the record's data. If two scenes
            // bring the same hash, the first fills the entry and the second is released below, so
            // the key enters the set once.
            inserted.first->second = static_cast<Data&&>(*record);
            set.AppendUnsorted() = key;
            set.MarkChanged();
        }
        else
        {
            // The first loaded copy stays.
            record->Release();
        }
        DeletePending(record);
    }
}

size_t RemoveNotIn(GuidSet& have, GuidSet& wanted, GIDataStore& store, void (GIDataStore::*remove)(const Hash128&))
{
    // Equal key hashes are taken to mean equal sets, which skips the comparison altogether.
    if (have.GetKeysHash() == wanted.GetKeysHash())
        return 0;
    KeyTableDiff<Hash128> diff;
    DiffKeyTables(have, wanted, diff);
    // The keys come from the finished diff, so the removals can change the set while this loop
    // runs.
    for (const Hash128& key : diff.removed)
        (store.*remove)(key);
    return diff.removed.size();
}
} // namespace

GIDataStore::GIDataStore() = default;

GIDataStore::~GIDataStore()
{
    // Waits for a thread still inside a locked operation before the lists are taken apart.
    Sync();
    // Pending records sit behind plain pointers and need deleting by hand; committed data is held
    // by value and goes with its map.
    for (auto& entry : m_PendingSystems)
        for (RadiosityData* record : entry.second)
            DeletePending(record);
    for (auto& entry : m_PendingProbeSets)
        for (ProbeSetData* record : entry.second)
            DeletePending(record);
}

void GIDataStore::Sync()
{
    ScopedMutexLock lock(m_Mutex);
}

void GIDataStore::AddPendingSystem(int32_t sceneHandle, RadiosityData&& data)
{
    ScopedMutexLock lock(m_Mutex);
    m_PendingSystems[sceneHandle].push_back(NewPending(static_cast<RadiosityData&&>(data)));
}

void GIDataStore::AddPendingProbeSet(int32_t sceneHandle, ProbeSetData&& data)
{
    ScopedMutexLock lock(m_Mutex);
    m_PendingProbeSets[sceneHandle].push_back(NewPending(static_cast<ProbeSetData&&>(data)));
}

bool GIDataStore::HasPending(int32_t sceneHandle)
{
    ScopedMutexLock lock(m_Mutex);
    // A commit erases the handle's list, so the key being present is enough.
    return m_PendingSystems.count(sceneHandle) != 0 || m_PendingProbeSets.count(sceneHandle) != 0;
}

void GIDataStore::CommitPending(int32_t sceneHandle)
{
    ScopedMutexLock lock(m_Mutex);
    auto systems = m_PendingSystems.find(sceneHandle);
    if (systems != m_PendingSystems.end())
    {
        CommitInto(systems->second, m_Systems, m_SystemSet);
        // The records in this list were deleted by the commit, so the list must go before anyone
        // walks it again.
        m_PendingSystems.erase(systems);
    }
    auto probeSets = m_PendingProbeSets.find(sceneHandle);
    if (probeSets != m_PendingProbeSets.end())
    {
        CommitInto(probeSets->second, m_ProbeSets, m_ProbeSetSet);
        m_PendingProbeSets.erase(probeSets);
    }
}

namespace
{
// Releases and erases the map's entry when there is one; the key leaves the
// set either way.
template<class Map>
void RemoveFrom(Map& map, GuidSet& set, const Hash128& dataHash)
{
    auto it = map.find(dataHash);
    if (it != map.end())
    {
        it->second.Release();
        map.erase(it);
    }
    set.EraseKey(dataHash);
}

// The keys to remove are collected first, so that the map does not change
// while it is walked.
template<class Map>
void CollectUnused(const Map& map, GIDataStore::UseQuery isUsed, void* userData, GuidSet& unused)
{
    // A null query counts every entry as unused, so the remove functions then empty the map.
    for (const auto& entry : map)
        if (isUsed == nullptr || !isUsed(entry.first, userData))
            unused.AppendUnsorted() = entry.first;
}
} // namespace

void GIDataStore::RemoveSystem(const Hash128& dataHash) { RemoveFrom(m_Systems, m_SystemSet, dataHash); }

void GIDataStore::RemoveProbeSet(const Hash128& dataHash) { RemoveFrom(m_ProbeSets, m_ProbeSetSet, dataHash); }

size_t GIDataStore::RemoveSystemsNotIn(GuidSet& wanted)
{
    return RemoveNotIn(m_SystemSet, wanted, *this, &GIDataStore::RemoveSystem);
}

size_t GIDataStore::RemoveProbeSetsNotIn(GuidSet& wanted)
{
    return RemoveNotIn(m_ProbeSetSet, wanted, *this, &GIDataStore::RemoveProbeSet);
}

void GIDataStore::RemoveUnusedSystems(UseQuery isUsed, void* userData)
{
    GuidSet unused(kMemTempAlloc);
    CollectUnused(m_Systems, isUsed, userData, unused);
    for (const Hash128& key : unused)
        RemoveSystem(key);
}

void GIDataStore::RemoveUnusedProbeSets(UseQuery isUsed, void* userData)
{
    GuidSet unused(kMemTempAlloc);
    CollectUnused(m_ProbeSets, isUsed, userData, unused);
    for (const Hash128& key : unused)
        RemoveProbeSet(key);
}

RadiosityData* GIDataStore::FindSystemData(const Hash128& dataHash)
{
    auto it = m_Systems.find(dataHash);
    // The pointer leads into the map's own entry and is no longer valid once that system is
    // removed.
    return it != m_Systems.end() ? &it->second : nullptr;
}

ProbeSetData* GIDataStore::FindProbeSetData(const Hash128& dataHash)
{
    auto it = m_ProbeSets.find(dataHash);
    return it != m_ProbeSets.end() ? &it->second : nullptr;
}
