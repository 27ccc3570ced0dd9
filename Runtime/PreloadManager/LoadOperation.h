#pragma once

// Reads a list of objects by instance id on the loading thread and
// integrates them on the main thread in time slices.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ThreadedObjectQueue.h"

struct LoadProgress;

// How a load learns of the asynchronous upload of an object's data to the
// graphics device: while the hooks are empty nothing waits for an upload.
struct AsyncUploadHooks
{
    // True, with the upload's fence, when an upload is pending for the object.
    bool (*getPendingUpload)(Object& object, uint32_t& fence, uint32_t& fencePart) = nullptr;
    bool (*isUploadComplete)(uint32_t fence, uint32_t fencePart) = nullptr;
};
void SetAsyncUploadHooks(const AsyncUploadHooks& hooks);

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

    // The per-object callback of the threaded read: an object waiting for
    // its upload is queued behind it; objects whose integration may start
    // while the read goes on are queued at once.
    static void ClassifyLoadedObject(Object* object, void* operation);

    struct UploadWait
    {
        uint32_t fence;
        uint32_t fencePart;
        InstanceID instanceID;
    };

protected:
    // What the per-object callback of a threaded read works with.
    struct ReadContext
    {
        LoadOperation* operation;
        ThreadedObjectQueue<InstanceID>* integrateIds;
        ThreadedObjectQueue<UploadWait>* uploadWaits;
        float fraction;
    };
    // A progress record that reports 0.9 x loaded / total to this operation
    // and classifies every object read.
    void PrepareReadProgress(LoadProgress& progress, ReadContext& context, float totalObjects);
    ThreadedObjectQueue<InstanceID>* GetIntegrateIds() { return m_IntegrateIds; }
    void DestroyQueues();
    // Integrates the queue's objects while time remains; false when the
    // queue cannot go on now.
    template<class Item>
    bool IntegrateQueue(ThreadedObjectQueue<Item>& queue, uint64_t start, int timeSliceMs);

private:
    dynamic_array<InstanceID> m_ObjectIds;
    bool m_IdsInFileOrder;
    // Filled by the loading thread, taken by the main thread.
    ThreadedObjectQueue<InstanceID>* m_IntegrateIds;
    ThreadedObjectQueue<UploadWait>* m_UploadWaits;
    core::string m_DebugName;
};
