#pragma once

// Reads a list of objects by instance id on the loading thread and
// integrates them on the main thread in time slices.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ThreadedObjectQueue.h"

struct LoadProgress;

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);
    ~LoadOperation() override;

    dynamic_array<InstanceID>& GetObjectIDs() { return m_ObjectIds; }
    // False: the persistent manager sorts the reads by file position.
    void SetIdsInFileOrder(bool inFileOrder) { m_IdsInFileOrder = inFileOrder; }
    void SetDebugName(const core::string& name) { m_DebugName = name; }

    void Perform() override;
    bool IntegrateTimeSliced(int timeSliceMs) override;
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_DebugName; }

    // The per-object callback of the threaded read: objects whose
    // integration may start while the read goes on are queued at once.
    static void ClassifyLoadedObject(Object* object, void* operation);

protected:
    // What the per-object callback of a threaded read works with.
    struct ReadContext
    {
        LoadOperation* operation;
        ThreadedObjectQueue<InstanceID>* integrateIds;
        float fraction;
    };
    // A progress record that reports 0.9 x loaded / total to this operation
    // and classifies every object read.
    void PrepareReadProgress(LoadProgress& progress, ReadContext& context, float totalObjects);
    ThreadedObjectQueue<InstanceID>* GetIntegrateIds() { return m_IntegrateIds; }
    void DestroyQueues();

private:

    dynamic_array<InstanceID> m_ObjectIds;
    bool m_IdsInFileOrder;
    // Filled by the loading thread, taken by the main thread.
    ThreadedObjectQueue<InstanceID>* m_IntegrateIds;
    core::string m_DebugName;
};
