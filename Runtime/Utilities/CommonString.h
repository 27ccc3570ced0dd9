#pragma once

// The built-in block of common type and field names. Its bytes are part of the
// serialized-file format: type-tree string offsets with bit 31 set index into
// it, so neither the order nor the spelling of its texts may change. Names
// that point into it are shared by everybody and never freed.

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/DynamicArray.h"

inline constexpr size_t kCommonStringTableSize = 1153;
inline constexpr size_t kCommonStringCount = 107;

// 107 zero-terminated names, "AABB" first and "m_PrefabAsset" last, then one
// empty string at the last byte.
extern const char CommonStringTable[kCommonStringTableSize];

inline bool IsCommonString(const char* text)
{
    // Compared as integers: the pointer may belong to any other object.
    const uintptr_t p = reinterpret_cast<uintptr_t>(text);
    const uintptr_t start = reinterpret_cast<uintptr_t>(CommonStringTable);
    return p >= start && p < start + kCommonStringTableSize;
}

// The table's empty string.
inline const char* GetCommonEmptyString()
{
    return CommonStringTable + kCommonStringTableSize - 1;
}

// 32-bit FNV-1a over the text's bytes.
uint32_t CommonStringHash(const char* text);

// Hash set over the table that finds the table's own copy of a text. Built
// once at start-up and only read afterwards.
class CommonStringIndex
{
public:
    static constexpr uint32_t kBucketCount = 21;

    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    CommonStringIndex();

    // The table's copy of the text, or null; a pointer already inside the
    // table is returned as it is.
    const char* Find(const char* text) const;

    const dynamic_array<Entry>& GetBucket(uint32_t index) const { return m_Buckets[index]; }
    MemLabelId GetMemoryLabel() const { return m_Label; }

private:
    MemLabelId m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

// The process-wide index: created by the start-up list, null outside it.
CommonStringIndex* GetCommonStringIndex();
void CreateCommonStringIndex();
void DestroyCommonStringIndex();
// Find on the process-wide index; null when it does not exist.
const char* FindCommonString(const char* text);
