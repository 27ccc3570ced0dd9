#pragma once

// Releases the serialized files no loaded object needs on the loading thread,
// then runs the unused-asset collection on the main thread. The loading thread
// waits until the collection has run before it takes the next operation.

#include "Runtime/PreloadManager/PreloadManager.h"

class UnloadUnusedAssetsOperation : public PreloadManagerOperation
{
public:
    UnloadUnusedAssetsOperation(MemLabelId label, bool firstFlag, bool secondFlag);

    void Perform() override;
    bool IntegrateTimeSliced(int) override { return true; }
    void IntegrateMainThread() override;
    bool CanPerformWhileIntegrating() override { return false; }
    core::string GetDebugName() override { return core::string("UnloadUnusedAssets"); }

private:
    bool m_FirstFlag;
    bool m_SecondFlag;
};

// Queued in the preload manager; returned with one reference for the caller.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(bool firstFlag, bool secondFlag);
