/*
 * Wraps a member function of a kit system or probe set, its argument and the target's GUID in a
 * command and posts it to the manager's worker. The target is named by GUID and not by pointer, so
 * a caller needs no object in hand. Hashes are turned into kit GUIDs on the way. The last function
 * is the loop in which a thread works through a batch of tasks.
 */
#include "Runtime/GI/Enlighten/EnlightenCommands.h"

// The kit's names this file uses (declarations, not the whole namespace,
// so that files batched after it see no kit names).
using Enlighten::BaseProbeSet;
using Enlighten::BaseSystem;
using Enlighten::IUpdateManager;
using Enlighten::SystemAlbedoData;
using Enlighten::TaskRecord;
using Enlighten::PostCommand;
using Enlighten::SetParameterCommand;

void PostSystemGuidParameter(IUpdateManager* manager, const Hash128& systemGuid, void (BaseSystem::*function)(Geo::GeoGuid),
                             const Hash128& parameter)
{
    PostCommand<SetParameterCommand<BaseSystem, Geo::GeoGuid>>(manager->GetWorker(), ToGeoGuid(systemGuid), function,
                                                               ToGeoGuid(parameter));
}

void PostSystemAlbedoData(IUpdateManager* manager, const Hash128& systemGuid, void (BaseSystem::*function)(SystemAlbedoData),
                          const SystemAlbedoData& data)
{
    PostCommand<SetParameterCommand<BaseSystem, SystemAlbedoData>>(manager->GetWorker(), ToGeoGuid(systemGuid), function, data);
}

void PostProbeSetGuidParameter(IUpdateManager* manager, const Hash128& probeSetGuid, void (BaseProbeSet::*function)(Geo::GeoGuid),
                               const Hash128& parameter)
{
    PostCommand<SetParameterCommand<BaseProbeSet, Geo::GeoGuid>>(manager->GetWorker(), ToGeoGuid(probeSetGuid), function,
                                                                 ToGeoGuid(parameter));
}

void RunWorkerTasks(const TaskRecord& record)
{
    // The stop query is asked only after a task, so a call that finds work runs at least one task
    // and never leaves one half done.
    while (record.m_Runner->RunNextTask(record.m_ThreadIndex))
        if (record.m_StopQuery != nullptr && record.m_StopQuery->ShouldStop())
            break;
}
