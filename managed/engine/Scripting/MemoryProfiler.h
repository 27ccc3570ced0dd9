#pragma once

// The memory profiler's hooks that the engine calls by name when it takes a
// memory snapshot: PrepareMetadata packs what the game's collection callback
// filled in into one blob, FinalizeSnapshot reports the finished snapshot.
// The snapshot's screenshot needs textures; until they exist the record has
// none and the blob ends after the platform text.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::Profiling::Memory::Experimental
{
    class MetaData final : public mrt::Object
    {
        MRT_CLASS(MetaData, mrt::Object)
    public:
        mrt::Ref<mrt::String> content;
        mrt::Ref<mrt::String> platform;
        static void Bind(mrt::ClassBuilder<MetaData>& c);
    };

    class MemoryProfiler final : public mrt::Object
    {
        MRT_CLASS(MemoryProfiler, mrt::Object)
    public:
        using CollectMetaData = mrt::Action<mrt::Ref<MetaData>>;
        using SnapshotFinished = mrt::Action<mrt::Ref<mrt::String>, bool>;

        MemoryProfiler() = delete;

        // Set by game code; null until then.
        static inline mrt::Ref<CollectMetaData> createMetaData;
        static inline mrt::Ref<SnapshotFinished> snapshotFinished;

        // An empty blob without a collection callback.
        static mrt::Ref<mrt::Array<uint8_t>> PrepareMetadata();
        // The callback is taken and cleared before it runs: one call per setting.
        static void FinalizeSnapshot(mrt::Ref<mrt::String> path, bool result);

        // Little-endian; returns the offset after the value. An offset past
        // the end raises IndexOutOfRangeException.
        static int32_t WriteIntToByteArray(const mrt::Ref<mrt::Array<uint8_t>>& array, int32_t offset, int32_t value);
        // The UTF-16 units, two bytes each; a null text raises
        // NullReferenceException.
        static int32_t WriteStringToByteArray(const mrt::Ref<mrt::Array<uint8_t>>& array, int32_t offset, const mrt::Ref<mrt::String>& value);

        static void Bind(mrt::ClassBuilder<MemoryProfiler>& c);
    };
}

namespace VezozEngine
{
    void RegisterMemoryProfilerClasses(mrt::Assembly& coreModule);
}
