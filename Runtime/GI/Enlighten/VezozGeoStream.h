#pragma once
// The stream through which the GI kit's records are read from and written to
// the engine's files: small reads and writes go through one 4 KB page, large
// block payloads straight between the file and their own buffers.
#include <cstddef>
#include <cstdint>

#include "Platform/GIKit/GeoCore.h"

class FileAccessor;

class VezozGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;
    static constexpr uint64_t kMaxChunk = 0x20000000;

    // The accessor is open and outlives the stream; the caller closes it.
    explicit VezozGeoStream(FileAccessor& accessor);
    // Writes what is still buffered.
    ~VezozGeoStream() override;
    VezozGeoStream(const VezozGeoStream&) = delete;
    VezozGeoStream& operator=(const VezozGeoStream&) = delete;

    size_t Read(void* destination, size_t size, size_t count) override;
    uint64_t Tell() override { return m_Position; }
    bool Seek(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsEnd() override { return m_End; }
    bool IsOk() override { return m_Ok; }
    size_t Write(const void* source, size_t size, size_t count) override;
    bool Flush();

    // The bytes between the position and the end of the file (0 past it):
    // what a reader may still ask for.
    uint64_t BytesLeft() override;
    // A reader found the data damaged.
    void SetFailed() { m_Ok = false; }

private:
    uint64_t FileSize();

    FileAccessor* m_Accessor;
    bool m_Ok = true;
    bool m_End = false;
    // The page holds bytes to be written rather than bytes read.
    bool m_Dirty = false;
    uint64_t m_Position = 0;
    uint64_t m_BufferStart = 0;
    uint64_t m_BufferLength = 0;
    uint8_t m_Buffer[kPageSize];
};
