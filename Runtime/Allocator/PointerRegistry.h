#pragma once
// The exact set of blocks an allocator handed out.
#include <cstddef>
#include <cstdint>

// The set of blocks an allocator handed out, so that its ownership test is an
// exact look-up rather than a guess about memory it does not own. Its table
// comes straight from the system heap: it is used beneath operator new.
// Not locked: the owner holds its own lock around every call.
class PointerRegistry
{
public:
    PointerRegistry() = default;
    ~PointerRegistry();
    PointerRegistry(const PointerRegistry&) = delete;
    PointerRegistry& operator=(const PointerRegistry&) = delete;

    // False when the table could not grow; the pointer is then not recorded.
    bool Add(const void* p);
    // False when the pointer was not recorded.
    bool Remove(const void* p);
    bool Contains(const void* p) const;
    size_t GetCount() const { return m_Count; }
    size_t GetTableBytes() const { return m_Capacity * sizeof(uintptr_t); }

private:
    size_t Find(uintptr_t key) const;
    bool Grow();

    uintptr_t* m_Slots = nullptr;
    size_t m_Capacity = 0;
    size_t m_Count = 0;
    size_t m_Tombstones = 0;
};
