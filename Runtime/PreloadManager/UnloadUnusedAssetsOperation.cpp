/*
 * Splits an unused-asset unload between Perform, which lets go of serialized files, and the final
 * main-thread step, which collects the assets and sets the progress to 1. The free function at the
 * end builds the operation and queues it in the shared preload manager.
 */
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/GarbageCollector.h"
#include "Runtime/serialize/PersistentManager.h"

UnloadUnusedAssetsOperation::UnloadUnusedAssetsOperation(MemLabelId label, bool firstFlag, bool secondFlag)
    : PreloadManagerOperation(label), m_FirstFlag(firstFlag), m_SecondFlag(secondFlag)
{
}

void UnloadUnusedAssetsOperation::Perform()
{
    // Without a persistent manager this stage does nothing, and the collection does not depend on
    // its result.
    if (GetPersistentManagerPtr() != nullptr)
        GetPersistentManager().UnloadUnusedSerializedFiles();
}

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
    // Caches of other areas let go first (the temporary render textures),
    // so the collection finds what only they held.
    GetGlobalCallbacks().Get<kGlobalCallbackUnloadUnusedAssets>().Invoke();
    CollectUnusedAssets(m_FirstFlag, m_SecondFlag);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool firstFlag, bool secondFlag)
{
    UnloadUnusedAssetsOperation* operation =
        NewAsyncOperation<UnloadUnusedAssetsOperation>(kMemSerialization, firstFlag, secondFlag);
    GetPreloadManager().AddToQueue(operation);
    return operation;
}
