// Cost of the engine's synchronisation primitives and lock-free containers on
// their uncontended paths and under contention.
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/CallbackArray.h"

#include <benchmark/benchmark.h>

#include "bench/BenchMain.h"

#include <vector>

// Each loop pass times one pair of operations, or one callback dispatch. The object under test is
// static, so the threads of a run contend for one instance and later runs reuse it as they find
// it. The lock and stack cases run with 1, 2 and 4 threads; the queue and callback cases stay on
// one.
static void BM_MutexLockUnlock(benchmark::State& state)
{
    static Mutex mutex;
    for (auto _ : state)
    {
        mutex.Lock();
        mutex.Unlock();
    }
}
BENCHMARK(BM_MutexLockUnlock)->ThreadRange(1, 4);

static void BM_ReadWriteLockRead(benchmark::State& state)
{
    static ReadWriteLock lock;
    for (auto _ : state)
    {
        lock.ReadLock();
        lock.ReadUnlock();
    }
}
BENCHMARK(BM_ReadWriteLockRead)->ThreadRange(1, 4);

static void BM_ReadWriteSpinLockWrite(benchmark::State& state)
{
    static ReadWriteSpinLock lock;
    for (auto _ : state)
    {
        lock.WriteLock();
        lock.WriteUnlock();
    }
}
BENCHMARK(BM_ReadWriteSpinLockWrite)->ThreadRange(1, 4);

// The first call creates the stack; threads arriving meanwhile wait for that initialiser, and
// nothing here destroys it.
static AtomicStack* SharedStack()
{
    static AtomicStack* stack = CreateAtomicStack();
    return stack;
}

static void BM_AtomicStackPushPop(benchmark::State& state)
{
    AtomicStack* stack = SharedStack();
    AtomicNode node = {};
    for (auto _ : state)
    {
        stack->Push(&node);
        benchmark::DoNotOptimize(stack->Pop());
    }
}
BENCHMARK(BM_AtomicStackPushPop)->ThreadRange(1, 4);

static void BM_AtomicQueueEnqueueDequeue(benchmark::State& state)
{
    static AtomicQueue* queue = CreateAtomicQueue(kMemThread);
    // Dequeue hands back another node than the one enqueued; keep cycling them.
    AtomicNode first = {};
    AtomicNode* node = &first;
    for (auto _ : state)
    {
        queue->Enqueue(node);
        AtomicNode* out = nullptr;
        // Null is retried, so node is never null at the next Enqueue.
        while ((out = queue->Dequeue()) == nullptr)
        {
        }
        node = out;
    }
    // Other threads may hold this thread's node; the queue is left as it is.
}
BENCHMARK(BM_AtomicQueueEnqueueDequeue)->Threads(1);

static void Noop(int) {}

static void BM_CallbackArrayInvoke8(benchmark::State& state)
{
    static CallbackArray<int> array;
    // The benchmark library may call this function repeatedly; without the count test a second
    // call would raise the array from 8 callbacks to 16.
    if (state.thread_index() == 0 && array.GetCount() == 0)
        for (int i = 0; i < 8; ++i)
            array.Register(&Noop);
    // One pass runs all eight callbacks, so the time reported is per dispatch.
    for (auto _ : state)
        array.Invoke(1);
}
BENCHMARK(BM_CallbackArrayInvoke8)->Threads(1);

int main(int argc, char** argv) { return RunBenchmarkProgram(argc, argv); }
