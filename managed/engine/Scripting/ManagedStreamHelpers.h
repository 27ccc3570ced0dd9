#pragma once

// How the engine reads a managed stream: each call checks its arguments and
// stores the result at the engine's address.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "Platform/ManagedRuntime/Stream.h"

namespace VezozEngine
{
    class ManagedStreamHelpers final : public mrt::Object
    {
        MRT_CLASS(ManagedStreamHelpers, mrt::Object)
    public:
        // Stores a 32-bit count.
        static void ManagedStreamRead(mrt::Ref<mrt::Array<uint8_t>> buffer, int32_t offset, int32_t count, mrt::Ref<mrt::Stream> stream,
                                      void* returnValueAddress);
        // Store a 64-bit position and length.
        static void ManagedStreamSeek(int64_t offset, int32_t origin, mrt::Ref<mrt::Stream> stream, void* returnValueAddress);
        static void ManagedStreamLength(mrt::Ref<mrt::Stream> stream, void* returnValueAddress);
        static void Bind(mrt::ClassBuilder<ManagedStreamHelpers>& c);
    };

    void RegisterManagedStreamHelpersClasses(mrt::Assembly& coreModule);
}
