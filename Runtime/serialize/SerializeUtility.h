#pragma once

// Writing a value into a byte array and reading it back with the binary
// visitors: the array ends exactly as long as the bytes written.

#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/serialize/BinaryReadVisitor.h"
#include "Runtime/serialize/BinaryWriteVisitor.h"
#include "Runtime/serialize/MemoryCache.h"

template<class T>
void WriteObjectToVector(T& value, dynamic_array<uint8_t>& data, uint32_t flags = 0)
{
    data.clear_dealloc();
    MemoryCacheWriter sink(data);
    BinaryWriteVisitor writer(flags);
    writer.GetCachedWriter().Begin(&sink);
    writer.Write(value);
    if (!writer.GetCachedWriter().End())
        ErrorString("Error while writing serialized data.");
}

// False, with "Error while reading serialized data.", when the bytes do not
// hold exactly one value of this layout.
template<class T>
bool ReadObjectFromVector(T& value, const dynamic_array<uint8_t>& data, uint32_t flags = 0, MemLabelId label = kMemDefault)
{
    MemoryCacheReader source(data);
    BinaryReadVisitor reader(flags, label);
    reader.Begin(&source, 0, data.size());
    reader.Read(value);
    const uint64_t end = reader.End();
    if (reader.HasError() || end != data.size())
    {
        ErrorString("Error while reading serialized data.");
        return false;
    }
    return true;
}
