/*
 * Builds the id list for a resource path and hands it to the preload manager as a load operation.
 * The list is complete before the operation is queued, because the loading thread may start on it
 * as soon as AddToQueue signals.
 */
#include "Runtime/PreloadManager/LoadResourceOperation.h"

#include "Runtime/Misc/ResourceManager.h"

// The ids are collected in dependency order, so Perform has to ask for sorted reads.
LoadResourceOperation::LoadResourceOperation(MemLabelId label) : LoadOperation(label) { SetIdsInFileOrder(false); }

LoadResourceOperation* CreateLoadResourceOperation(const core::string& path)
{
    LoadResourceOperation* operation = NewAsyncOperation<LoadResourceOperation>(kMemSerialization);
    operation->SetDebugName(path);
    if (const ResourceManager* resources = GetResourceManager())
    {
        // The list itself ends every branch already in it: an asset reached
        // from several entries is read once, where first reached.
        dynamic_array<InstanceID>& ids = operation->GetObjectIDs();
        if (path.empty())
        {
            for (const auto& entry : resources->GetContainerAll())
                resources->CollectWithDependencies(entry.second.GetInstanceID(), ids);
        }
        else
        {
            const ResourceManager::Range range = resources->GetContainerRange(path);
            for (auto it = range.first; it != range.second; ++it)
                resources->CollectWithDependencies(it->second.GetInstanceID(), ids);
        }
    }
    // The queue retains its own reference, so the caller's stays valid after the queue has dropped
    // the operation.
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
