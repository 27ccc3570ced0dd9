#pragma once

// What a coroutine of the scheduler kit is (CoroutineScheduler.h runs them),
// for headers that declare or return coroutines without running any.

#include <cstdint>

namespace corokit
{
    // An iterator the kit runs. Game iterators are explicit state machines
    // implementing this (their Reset throws; the kit never calls it).
    class ICoroutine
    {
    public:
        virtual ~ICoroutine() = default;
        // One step; false when the iterator has ended.
        virtual bool MoveNext() = 0;
        // The resume time yielded by the last step.
        virtual float get_Current() = 0;
        // Makes the iterator end; the kit calls it on the iterators it stops.
        virtual void Dispose() = 0;
        virtual void Reset() = 0;
    };

    // A coroutine the kit has run; 0 is no coroutine. Handles are never
    // reused, so an old handle never names a newer coroutine.
    struct CoroutineHandle
    {
        uint64_t id = 0;
        bool IsValid() const { return id != 0; }
        friend bool operator==(CoroutineHandle a, CoroutineHandle b) { return a.id == b.id; }
    };
}
