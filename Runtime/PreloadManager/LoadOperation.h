#pragma once

// Reads a list of objects by instance id on the loading thread and
// integrates them on the main thread in time slices.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/ThreadedObjectQueue.h"

struct LoadProgress;

// The asynchronous upload manager's answers: true, with the upload, when a
// texture's or mesh's upload is still pending (asked on the loading thread);
// whether an upload is done (asked on the main thread, which first gives the
// device a time slice for the uploads).
bool GetPendingAsyncUpload(Object& object, AsyncUploadHandle& upload);
bool IsAsyncUploadComplete(const AsyncUploadHandle& upload);

// How a load learns of the asynchronous upload of an object's data to the
// graphics device (tests put their own in place); empty hooks wait for
// nothing.
struct AsyncUploadHooks
{
    bool (*getPendingUpload)(Object& object, AsyncUploadHandle& upload) = &GetPendingAsyncUpload;
    bool (*isUploadComplete)(const AsyncUploadHandle& upload) = &IsAsyncUploadComplete;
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
        AsyncUploadHandle upload;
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
        // The asset classes whose objects integrate before the read ends.
        const RuntimeTypeRecord* earlyTypes[4];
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
