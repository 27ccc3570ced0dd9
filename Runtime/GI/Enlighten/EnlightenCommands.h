#pragma once
// Changes handed to the GI kit's systems and probe sets while its worker may
// be solving: each travels as a command, queued for the worker's thread when
// it has one and executed at once otherwise.
#include <cstring>

#include "Platform/GIKit/EnlightenThreads.h"
#include "Platform/GIKit/EnlightenWorker.h"
#include "Runtime/Utilities/Hash128.h"

// Hash128 and the kit's GUID share their layout and order.
inline Geo::GeoGuid ToGeoGuid(const Hash128& hash)
{
    Geo::GeoGuid guid;
    std::memcpy(static_cast<void*>(&guid), static_cast<const void*>(&hash), sizeof(guid));
    return guid;
}
inline Hash128 ToHash128(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    std::memcpy(static_cast<void*>(&hash), static_cast<const void*>(&guid), sizeof(hash));
    return hash;
}

void PostSystemGuidParameter(Enlighten::IUpdateManager* manager, const Hash128& systemGuid,
                             void (Enlighten::BaseSystem::*function)(Geo::GeoGuid), const Hash128& parameter);
void PostSystemAlbedoData(Enlighten::IUpdateManager* manager, const Hash128& systemGuid,
                          void (Enlighten::BaseSystem::*function)(Enlighten::SystemAlbedoData), const Enlighten::SystemAlbedoData& data);
void PostProbeSetGuidParameter(Enlighten::IUpdateManager* manager, const Hash128& probeSetGuid,
                               void (Enlighten::BaseProbeSet::*function)(Geo::GeoGuid), const Hash128& parameter);

// The task loop an engine worker thread runs for the kit: tasks of the batch
// until it is exhausted or the stop query (when there is one) says stop.
void RunWorkerTasks(const Enlighten::TaskRecord& record);
