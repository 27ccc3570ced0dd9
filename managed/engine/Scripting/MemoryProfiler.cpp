/*
 * Packs the texts gathered by a game callback into one byte array and reports a finished snapshot
 * back to game code. The callback fills a MetaData record, whose two texts are written as length
 * and characters, followed by a closing integer. The two write functions each return the next free
 * offset, which chains the calls in order.
 */
#include "managed/engine/Scripting/MemoryProfiler.h"

#include "managed/engine/Assertions/Assert.h"

namespace VezozEngine::Profiling::Memory::Experimental
{
    void MetaData::Bind(mrt::ClassBuilder<MetaData>& c)
    {
        c.Field("content", &MetaData::content);
        c.Field("platform", &MetaData::platform);
    }

    mrt::Ref<mrt::Array<uint8_t>> MemoryProfiler::PrepareMetadata()
    {
        if (!createMetaData)
            return mrt::Array<uint8_t>::New(0);
        mrt::Ref<MetaData> data = mrt::New<MetaData>();
        createMetaData->Invoke(data);
        // A field the callback left null is replaced, since Length and the writers below need a
        // string.
        const mrt::Ref<mrt::String> content = data->content ? data->content : mrt::Str("");
        const mrt::Ref<mrt::String> platform = data->platform ? data->platform : mrt::Str("");

        // Two bytes per UTF-16 unit plus three 4-byte integers. Texts of 3 and 4 units need 6 + 8
        // + 12 = 26 bytes, and the offset runs 4, 10, 14, 22, 26.
        const int32_t size = 2 * content->Length() + 2 * platform->Length() + 12;
        mrt::Ref<mrt::Array<uint8_t>> blob = mrt::Array<uint8_t>::New(size);
        int32_t offset = WriteIntToByteArray(blob, 0, content->Length());
        offset = WriteStringToByteArray(blob, offset, content);
        offset = WriteIntToByteArray(blob, offset, platform->Length());
        offset = WriteStringToByteArray(blob, offset, platform);
        offset = WriteIntToByteArray(blob, offset, 0);
        // Ties the size formula to the writes: whoever adds a field must change both.
        Assertions::Assert::AreEqual(blob->Length(), offset);
        return blob;
    }

    void MemoryProfiler::FinalizeSnapshot(mrt::Ref<mrt::String> path, bool result)
    {
        if (!snapshotFinished)
            return;
        const mrt::Ref<SnapshotFinished> callback = std::move(snapshotFinished);
        // Clearing before the call lets the callback install a new one, which a later reset would
        // erase.
        snapshotFinished = nullptr;
        callback->Invoke(path, result);
    }

    int32_t MemoryProfiler::WriteIntToByteArray(const mrt::Ref<mrt::Array<uint8_t>>& array, int32_t offset, int32_t value)
    {
        // Unsigned, so the shifts are plain bit moves for negative values too. The value 258 gives
        // the bytes 2, 1, 0, 0.
        const uint32_t bits = static_cast<uint32_t>(value);
        for (int32_t i = 0; i < 4; ++i)
            (*array)[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
        return offset + 4;
    }

    int32_t MemoryProfiler::WriteStringToByteArray(const mrt::Ref<mrt::Array<uint8_t>>& array, int32_t offset, const mrt::Ref<mrt::String>& value)
    {
        const int32_t length = value->Length();
        if (length == 0)
            return offset;
        for (int32_t i = 0; i < length; ++i)
        {
            // Low byte first, as in the integers. The stored length counts units, so a reader
            // takes twice as many bytes.
            const char16_t unit = (*value)[i];
            (*array)[offset++] = static_cast<uint8_t>(unit);
            (*array)[offset++] = static_cast<uint8_t>(unit >> 8);
        }
        return offset;
    }

    void MemoryProfiler::Bind(mrt::ClassBuilder<MemoryProfiler>& c)
    {
        c.Method("PrepareMetadata", &MemoryProfiler::PrepareMetadata);
        c.Method("FinalizeSnapshot", &MemoryProfiler::FinalizeSnapshot);
    }
}

namespace VezozEngine
{
    void RegisterMemoryProfilerClasses(mrt::Assembly& coreModule)
    {
        constexpr const char* kNamespace = "VezozEngine.Profiling.Memory.Experimental";
        coreModule.Register<Profiling::Memory::Experimental::MetaData>(kNamespace, "MetaData");
        coreModule.Register<Profiling::Memory::Experimental::MemoryProfiler>(kNamespace, "MemoryProfiler");
    }
}
