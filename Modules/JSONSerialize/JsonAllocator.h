#pragma once

// The allocator the JSON documents use, and the document types built on it.
//
// Written and parsed documents draw their values from pools whose chunks come
// from the engine allocator (label TempAlloc, alignment 16): a pooled document
// frees in one sweep, so tearing down a deeply nested text never recurses
// through its values, and building one costs a pointer bump per value.

#include <cstddef>
#include <cstring>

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

// The pool of one written document, owned by its visitor. Chunks grow
// geometrically so that a single value costs one small chunk and a large
// document few allocations; the last block grows in place, which is how a
// member list or array being filled usually grows.
class JsonWritePool
{
public:
    static const bool kNeedFree = false;

    JsonWritePool() = default;
    ~JsonWritePool() { Clear(); }
    JsonWritePool(const JsonWritePool&) = delete;
    JsonWritePool& operator=(const JsonWritePool&) = delete;

    void* Malloc(size_t size)
    {
        if (size == 0)
            return nullptr;
        size = Round(size);
        if (m_Head == nullptr || m_Head->capacity - m_Head->used < size)
            AddChunk(size);
        m_Last = Data(m_Head) + m_Head->used;
        m_Head->used += size;
        return m_Last;
    }
    void* Realloc(void* original, size_t originalSize, size_t newSize)
    {
        if (original == nullptr)
            return Malloc(newSize);
        if (newSize == 0)
            return nullptr;
        originalSize = Round(originalSize);
        newSize = Round(newSize);
        if (newSize <= originalSize)
            return original;
        if (original == m_Last && m_Head->capacity - m_Head->used >= newSize - originalSize)
        {
            m_Head->used += newSize - originalSize;
            return original;
        }
        void* moved = Malloc(newSize);
        std::memcpy(moved, original, originalSize);
        return moved;
    }
    static void Free(void*) {}

    void Clear()
    {
        while (m_Head != nullptr)
        {
            Chunk* next = m_Head->next;
            JsonTempAllocator::Free(m_Head);
            m_Head = next;
        }
        m_Last = nullptr;
        m_NextCapacity = kFirstChunk;
    }

private:
    struct Chunk
    {
        Chunk* next;
        size_t capacity;
        size_t used;
    };
    static constexpr size_t kFirstChunk = 4 * 1024;
    static constexpr size_t kLargestChunk = 1024 * 1024;
    static constexpr size_t kHeader = (sizeof(Chunk) + 15) & ~size_t(15);

    static size_t Round(size_t size) { return (size + 15) & ~size_t(15); }
    static char* Data(Chunk* chunk) { return reinterpret_cast<char*>(chunk) + kHeader; }

    void AddChunk(size_t atLeast)
    {
        size_t capacity = m_NextCapacity;
        if (m_NextCapacity < kLargestChunk)
            m_NextCapacity *= 2;
        if (capacity < atLeast)
            capacity = atLeast;
        Chunk* chunk = static_cast<Chunk*>(JsonTempAllocator().Malloc(kHeader + capacity));
        chunk->next = m_Head;
        chunk->capacity = capacity;
        chunk->used = 0;
        m_Head = chunk;
    }

    Chunk* m_Head = nullptr;
    void* m_Last = nullptr;
    size_t m_NextCapacity = kFirstChunk;
};

typedef rapidjson::GenericValue<rapidjson::UTF8<>, JsonWritePool> JsonWriteValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonWritePool, JsonTempAllocator> JsonWriteDocument;

typedef rapidjson::MemoryPoolAllocator<JsonTempAllocator> JsonPoolAllocator;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JsonPoolAllocator> JsonReadValue;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JsonPoolAllocator, JsonTempAllocator> JsonReadDocument;

// The text output buffer: a growable byte array under TempAlloc.
typedef rapidjson::GenericStringBuffer<rapidjson::UTF8<>, JsonTempAllocator> JsonOutputBuffer;
