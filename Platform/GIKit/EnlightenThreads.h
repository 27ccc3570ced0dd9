#pragma once
// What the kit asks of the engine's threads and textures: a thread group that
// runs the kit's task batches, and GPU textures the solve output goes to.
#include <atomic>
#include <cstdint>

namespace Enlighten
{
// Runs the tasks of the current batch, one per call.
class ITaskRunner
{
public:
    virtual ~ITaskRunner() {}
    // False when the batch holds no further task.
    virtual bool RunNextTask(int32_t threadIndex) = 0;
};

class IStopQuery
{
public:
    virtual ~IStopQuery() {}
    virtual bool ShouldStop() = 0;
};

// Handed to each thread of a batch.
struct TaskRecord
{
    ITaskRunner* m_Runner = nullptr;
    IStopQuery* m_StopQuery = nullptr; // may be null
    int32_t m_ThreadIndex = 0;
};

class IThreadGroup
{
public:
    virtual ~IThreadGroup() {}
    virtual void Release() = 0;
    virtual bool CreateThreads() = 0;
    virtual void DestroyThreads() = 0;
    virtual int32_t GetNumThreads() const = 0;
    // Runs the batch on every thread of the group and returns when all are done.
    virtual void ExecuteTasks(ITaskRunner& runner, IStopQuery* stopQuery) = 0;
};

// A batch of per-index tasks, drawn by the threads of a group in turn.
class IndexedTaskRunner : public ITaskRunner
{
public:
    typedef void (*Task)(int32_t taskIndex, void* userData);
    IndexedTaskRunner(Task task, int32_t count, void* userData) : m_Task(task), m_Count(count), m_UserData(userData) {}
    bool RunNextTask(int32_t) override
    {
        const int32_t index = m_Next.fetch_add(1);
        if (index >= m_Count)
            return false;
        m_Task(index, m_UserData);
        return true;
    }

private:
    Task m_Task;
    int32_t m_Count;
    void* m_UserData;
    std::atomic<int32_t> m_Next{0};
};

class IGpuTextureUpdater
{
public:
    virtual ~IGpuTextureUpdater() {}
    virtual void Release() = 0;
    virtual void* GetPixels() = 0;
    virtual int32_t GetRowPitch() const = 0;
    virtual bool IsFormat(int32_t format) const = 0;
};

class IGpuTexture
{
public:
    virtual ~IGpuTexture() {}
    virtual void Release() = 0;
    virtual IGpuTextureUpdater* GetUpdater() = 0;
};
} // namespace Enlighten
