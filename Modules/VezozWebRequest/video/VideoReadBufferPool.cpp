/*
 * Keeps released read buffers in one stack per size class and lends them out again before
 * allocating new ones. Each class has its own lock, while an atomic count spans them and decides
 * when the trimming timer starts and stops. Release pushes at the back and Acquire pops from
 * there, so the longest idle buffers gather at the front, where Trim frees them. The pool is built
 * on first use and torn down at engine cleanup. A class lock and the timer lock are never held
 * together.
 */
#include "Modules/VezozWebRequest/video/VideoReadBufferPool.h"

#include <atomic>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "Modules/VezozWebRequest/video/SimpleLock.h"
#include "Platform/MediaKit/MediaKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/RuntimeInitialize.h"

namespace
{
    struct PoolEntry
    {
        void* buffer;
        // Ticks survived since the release. New entries join at the back with 0 and a class ages
        // as a whole, so ages never rise from front to back.
        int32_t age;
    };

    struct PoolClassState
    {
        std::deque<PoolEntry, stl_allocator<PoolEntry, kMemVideoId>> entries;
        ReadWriteSpinLock lock;
    };

    // Each class fills a 128-byte slot of its own, so that two classes'
    // locks never share a line. The pool itself is only 16-byte aligned.
    struct PoolClass : PoolClassState
    {
        char padding[128 - sizeof(PoolClassState) % 128];
    };

    struct ReadBufferPool
    {
        PoolClass classes[VideoReadBufferPool::kClassCount];
        std::atomic<int32_t> pooled{0};
        SimpleLock timerLock;
        std::shared_ptr<mediakit::Timer> timer;
    };

    LazyStatic s_VideoPoolHolder(kMemVideo, 16);
    InitCleanupNode s_VideoPoolNode;

    void* ConstructVideoPool(void* memory, MemLabelId) { return new (memory) ReadBufferPool(); }

    ReadBufferPool& VideoPool()
    {
        void* pool = s_VideoPoolHolder.Get();
        if (pool == nullptr)
        {
            LazyStatic::SetNames(s_VideoPoolHolder, "Video", "VideoReadBufferPool");
            pool = LazyStatic::Create(s_VideoPoolHolder, sizeof(ReadBufferPool), ConstructVideoPool);
        }
        return *static_cast<ReadBufferPool*>(pool);
    }

    void UpdateVideoPoolTimer(ReadBufferPool& pool)
    {
        // The count is read again under the lock, so the timer follows its latest value, and two
        // threads arriving together cannot create two timers.
        SimpleLockScope scope(pool.timerLock);
        if (pool.pooled.load() <= 0)
        {
            if (pool.timer)
            {
                pool.timer->Cancel();
                pool.timer.reset();
            }
        }
        else if (!pool.timer)
        {
            pool.timer = mediakit::CreateTimer(mediakit::GlobalQueue(mediakit::QueuePriority::kLow), 1.0, 1.0,
                                               [] { VideoReadBufferPool::Trim(); });
            pool.timer->Resume();
        }
    }

    void DestroyVideoPoolAtCleanup(void*) { VideoReadBufferPool::Destroy(); }

    struct VideoPoolNodeRegistrar
    {
        VideoPoolNodeRegistrar() { RegisterInitCleanupNode(&s_VideoPoolNode, nullptr, DestroyVideoPoolAtCleanup, kInitOrderDefault, nullptr); }
        ~VideoPoolNodeRegistrar() { UnregisterInitCleanupNode(&s_VideoPoolNode); }
    } s_VideoPoolNodeRegistrar;
}

namespace VideoReadBufferPool
{
    int SizeClassOf(uint32_t size)
    {
        // A size of 0 would wrap below, and 1 would hand __builtin_clz a zero, for which its
        // result is undefined.
        if (size <= 1)
            return 0;
        // Subtracting 1 keeps an exact power of two in its own class: 131072 becomes 131071 with
        // 15 leading zeros, class 0, while 131073 has 14 and falls in class 1. 16 MiB has 8, class
        // 7.
        const int k = 15 - __builtin_clz(size - 1);
        return k < 0 ? 0 : k;
    }

    void* Acquire(uint32_t size)
    {
        if (size == 0)
            return nullptr;
        ReadBufferPool& pool = VideoPool();
        const int k = SizeClassOf(size);
        PoolClass& c = pool.classes[k];
        c.lock.WriteLock();
        if (!c.entries.empty())
        {
            void* buffer = c.entries.back().buffer;
            c.entries.pop_back();
            pool.pooled.fetch_sub(1);
            c.lock.WriteUnlock();
            return buffer;
        }
        c.lock.WriteUnlock();
        // The full class size is allocated so that the buffer suits later requests of the class
        // too: 200000 bytes get 256 KiB.
        return AllocateWithOptions(ClassBufferSize(k), 16, kMemVideo, 0, __FILE__, __LINE__);
    }

    void Release(void* buffer, uint32_t size)
    {
        if (buffer == nullptr)
            return;
        ReadBufferPool& pool = VideoPool();
        // The class is worked out again from the size, so a size of another class would file the
        // buffer under the wrong capacity.
        PoolClass& c = pool.classes[SizeClassOf(size)];
        c.lock.WriteLock();
        c.entries.push_back(PoolEntry{buffer, 0});
        c.lock.WriteUnlock();
        if (pool.pooled.fetch_add(1) + 1 == 1)
            UpdateVideoPoolTimer(pool);
    }

    void Trim()
    {
        ReadBufferPool& pool = VideoPool();
        std::vector<void*> freed;
        for (PoolClass& c : pool.classes)
        {
            c.lock.WriteLock();
            const int32_t n = (int32_t)c.entries.size();
            // The fewer buffers a class holds, the longer they may idle. A lone one has limit 9
            // and goes at the eleventh tick, when its age is 10. With 12 the limit starts at -2,
            // is raised to 1, and the front one goes at age 2.
            int32_t threshold = 10 - n;
            size_t taken = 0;
            for (const PoolEntry& e : c.entries)
            {
                const int32_t effective = threshold < 1 ? 1 : threshold;
                // The entries behind are no older and their limit is no lower, so the first one
                // kept ends the search.
                if (e.age <= effective)
                    break;
                freed.push_back(e.buffer);
                ++taken;
                ++threshold;
            }
            if (taken > 0)
                pool.pooled.fetch_sub((int32_t)taken);
            c.entries.erase(c.entries.begin(), c.entries.begin() + (ptrdiff_t)taken);
            for (PoolEntry& e : c.entries)
                ++e.age;
            c.lock.WriteUnlock();
            // Freeing waits until the lock is open, so Acquire and Release are not held up by it.
            for (void* b : freed)
                FreeWithLabel(b, kMemVideo);
            freed.clear();
        }
        if (pool.pooled.load() == 0)
            UpdateVideoPoolTimer(pool);
    }

    int32_t PooledCount() { return VideoPool().pooled.load(); }

    int32_t PooledCountOfClass(int sizeClass)
    {
        PoolClass& c = VideoPool().classes[sizeClass];
        c.lock.WriteLock();
        const int32_t n = (int32_t)c.entries.size();
        c.lock.WriteUnlock();
        return n;
    }

    bool IsTimerRunning()
    {
        ReadBufferPool& pool = VideoPool();
        SimpleLockScope scope(pool.timerLock);
        return pool.timer != nullptr;
    }

    void Destroy()
    {
        // The holder is asked directly because VideoPool would build a pool just to destroy it.
        void* memory = s_VideoPoolHolder.Get();
        if (memory == nullptr)
            return;
        ReadBufferPool& pool = *static_cast<ReadBufferPool*>(memory);
        {
            SimpleLockScope scope(pool.timerLock);
            if (pool.timer)
                pool.timer->Cancel();
            pool.timer.reset();
        }
        for (int k = kClassCount - 1; k >= 0; --k)
        {
            PoolClass& c = pool.classes[k];
            c.lock.WriteLock();
            for (const PoolEntry& e : c.entries)
                FreeWithLabel(e.buffer, kMemVideo);
            c.entries.clear();
            c.lock.WriteUnlock();
        }
        pool.pooled.store(0);
        // The pool was made by placement new, so its destructor is called by hand before the
        // memory is given back.
        pool.~ReadBufferPool();
        LazyStatic::Release(s_VideoPoolHolder);
    }
}
