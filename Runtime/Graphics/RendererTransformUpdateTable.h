#pragma once

// Lets each renderer type register a change system with the transform change
// dispatch, so that before culling only renderers whose transforms changed
// are brought up to date, in batches on the job queue.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Graphics/RenderNode.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

class Renderer;

// What the table hands the callbacks of one pass.
struct RendererUpdateJobData
{
    MemLabelId label = kMemTempJobAlloc;
    uint32_t frameIndex = 0;
};

// The header every update context starts with.
struct RendererUpdateContext
{
    TransformHierarchy* hierarchy;
    int32_t index;
    int32_t reserved;
    uint64_t kind3Mask;
    uint64_t ownSystemBit;
    MemLabelId label;
    uint32_t frameIndex;
};

typedef RendererUpdateContext* (*RendererUpdatePrepareFunction)(const RendererUpdateJobData& jobData, int count, uint32_t type);
typedef RendererUpdateContext* (*RendererUpdatePrepareSingleFunction)(const RendererUpdateJobData& jobData, Renderer* renderer,
                                                                      int count);
typedef void (*RendererUpdateFinishFunction)(RendererUpdateContext* context, int count);
// Called on worker threads with batches of changed transforms; `unused` is
// null on the single-renderer path.
typedef void (*RendererUpdateFunction)(RendererUpdateContext* context, void* unused, const TransformAccess* accesses,
                                       const uint64_t* changeBits, int count);
typedef void (*RendererUpdateFrameFunction)(const RendererUpdateJobData& jobData, int value);
// Whether a type's prepare or finish has work of its own this frame, beside
// the changed transforms the gather hands it.
typedef bool (*RendererUpdateOwnWorkFunction)();

class RendererTransformUpdateTable
{
public:
    struct Entry
    {
        bool registered = false;
        RendererUpdateFrameFunction frameCallback = nullptr;
        RendererUpdateOwnWorkFunction ownWork = nullptr;
        TransformChangeSystemHandle system = -1;
        uint64_t interestMask = 0;
        RendererUpdatePrepareFunction prepare = nullptr;
        RendererUpdatePrepareSingleFunction prepareSingle = nullptr;
        RendererUpdateFinishFunction finish = nullptr;
        RendererUpdateFunction update = nullptr;
    };

    explicit RendererTransformUpdateTable(TransformChangeDispatch& dispatch);
    // Unregisters every registered type's change system.
    ~RendererTransformUpdateTable();
    RendererTransformUpdateTable(const RendererTransformUpdateTable&) = delete;
    RendererTransformUpdateTable& operator=(const RendererTransformUpdateTable&) = delete;

    void RegisterType(uint32_t type, uint64_t extraMask, RendererUpdateFunction update, RendererUpdatePrepareFunction prepare,
                      RendererUpdatePrepareSingleFunction prepareSingle, RendererUpdateFinishFunction finish);
    void SetFrameCallback(uint32_t type, RendererUpdateFrameFunction callback);
    void SetOwnWorkCheck(uint32_t type, RendererUpdateOwnWorkFunction check);
    void RunFrameCallbacks(const RendererUpdateJobData& jobData);
    void UpdateAll(const RendererUpdateJobData& jobData);
    void UpdateType(const RendererUpdateJobData& jobData, uint32_t type);
    bool IsRendererUpToDate(Renderer& renderer) const;
    void UpdateRenderer(Renderer& renderer, const RendererUpdateJobData& jobData);
    void MarkRendererChanged(Renderer& renderer);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);

    const Entry& GetEntry(uint32_t type) const { return m_Entries[type]; }
    uint64_t GetKind3Mask() const { return m_Kind3Mask; }
    // The frame the previous-frame matrices roll over at.
    uint32_t GetFrameIndex() const { return m_FrameIndex; }
    void AdvanceFrame() { ++m_FrameIndex; }
    TransformChangeDispatch& GetDispatch() { return m_Dispatch; }

private:
    RendererUpdateContext* Prepare(const Entry& entry, const RendererUpdateJobData& jobData, uint32_t type);

    TransformChangeDispatch& m_Dispatch;
    Entry m_Entries[kRendererTypeCount];
    uint64_t m_Kind3Mask;
    int32_t m_FrameValue;
    uint32_t m_FrameIndex;
};

// The default context callbacks: a bare header with the job data's label.
RendererUpdateContext* DefaultRendererUpdatePrepare(const RendererUpdateJobData& jobData, int count, uint32_t type);
RendererUpdateContext* DefaultRendererUpdatePrepareSingle(const RendererUpdateJobData& jobData, Renderer* renderer, int count);
void DefaultRendererUpdateFinish(RendererUpdateContext* context, int count);
void InitRendererUpdateContextHeader(RendererUpdateContext& context, const RendererUpdateJobData& jobData,
                                     TransformHierarchy* hierarchy);

// The renderer whose game object holds the transform, if any.
Renderer* GetRendererOfTransform(const TransformAccess& access, const RuntimeTypeRecord* type);

// The process's table (null before its start-up step and after clean-up).
RendererTransformUpdateTable* GetRendererTransformUpdateTable();
void CreateRendererTransformUpdateTable();
void DestroyRendererTransformUpdateTable();
