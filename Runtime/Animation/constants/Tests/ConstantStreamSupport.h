#pragma once

// A record as the binary writer streams it, for the tests of stored forms.

#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"

namespace constant_stream_support
{
template<class T>
dynamic_array<uint8_t> WriteStream(T& value)
{
    dynamic_array<uint8_t> data;
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer;
    writer.GetCachedWriter().Begin(&sink);
    writer.Transfer(value, "Base");
    writer.GetCachedWriter().End();
    return data;
}
} // namespace constant_stream_support
