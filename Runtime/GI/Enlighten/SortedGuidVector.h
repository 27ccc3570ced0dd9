#pragma once
// A vector of unique Hash128 keys kept in key order at every insertion, and
// the ordered maps keyed by Hash128.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Utilities/DynamicArray.h"
#include "Runtime/Utilities/Hash128.h"

class SortedGuidVector
{
public:
    static constexpr size_t kMaxSize = 2147483647;

    SortedGuidVector() : m_Keys(kMemGI) {}

    // (position, inserted): a present key is reported, not inserted again.
    std::pair<Hash128*, bool> Insert(const Hash128& key);
    // 1 when the key was there, else 0.
    size_t Erase(const Hash128& key);
    Hash128* EraseAt(Hash128* position);

    size_t size() const { return m_Keys.size(); }
    bool empty() const { return m_Keys.empty(); }
    Hash128* begin() { return m_Keys.begin(); }
    Hash128* end() { return m_Keys.end(); }
    const Hash128* begin() const { return m_Keys.begin(); }
    const Hash128* end() const { return m_Keys.end(); }
    const Hash128& operator[](size_t i) const { return m_Keys[i]; }

private:
    dynamic_array<Hash128> m_Keys;
};

// Balanced trees in key order, nodes from the global allocator ("NewDelete").
template<class Value>
using Hash128Map = std::map<Hash128, Value, std::less<Hash128>, stl_allocator<std::pair<const Hash128, Value>, kMemNewDeleteId>>;
