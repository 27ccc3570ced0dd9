#pragma once

// The allocator the JSON documents use, and the document types built on it.
//
// Written documents allocate every value straight from the engine allocator
// (label TempAlloc, alignment 16). Parsed documents draw their values from a
// memory pool whose chunks come from the same allocator: a pooled document
// frees in one sweep, so tearing down a deeply nested parsed text never
// recurses through its values.

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

#ifndef RAPIDJSON_HAS_STDSTRING
#define RAPIDJSON_HAS_STDSTRING 0
#endif
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

// Stateless, so values made under different visitors may be mixed.
class JsonTempAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        // Options 0: exhaustion is the allocator's fatal report.
        return AllocateWithOptions(size, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    }
    void* Realloc(void* original, size_t /*originalSize*/, size_t newSize)
    {
        if (newSize == 0)
        {
            FreeWithLabel(original, kMemTempAlloc);
            return nullptr;
        }
        return ReallocateWithLabel(original, newSize, 16, kMemTempAlloc, 0, __FILE__, __LINE__);
    }
    static void Free(void* pointer) { FreeWithLabel(pointer, kMemTempAlloc); }
};

typedef rapidjson::GenericValue<rapidjson::UTF8<>, JsonTempAllocator> JsonWriteValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonTempAllocator, JsonTempAllocator> JsonWriteDocument;

typedef rapidjson::MemoryPoolAllocator<JsonTempAllocator> JsonPoolAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JsonPoolAllocator> JsonReadValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonPoolAllocator, JsonTempAllocator> JsonReadDocument;

// The text output buffer: a growable byte array under TempAlloc.
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonTempAllocator> JsonOutputBuffer;
