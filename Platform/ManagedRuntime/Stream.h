// System.IO.Stream: the operations the engine's stream helpers read through.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

class Stream : public Object
{
    MRT_CLASS(Stream, Object)
public:
    virtual bool get_CanRead() = 0;
    virtual bool get_CanSeek() = 0;
    virtual int32_t Read(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t get_Length() = 0;
    // Streams that only read (the default) raise NotSupportedException.
    virtual bool get_CanWrite() { return false; }
    virtual void Write(const Ref<Array<uint8_t>>& buffer, int32_t offset, int32_t count);
    // Releases what the stream holds; a closed stream is not used again.
    virtual void Close() {}
};

} // namespace mrt
