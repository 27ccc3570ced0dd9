// The registry's lock, its assemblies and its lookup tables: read only by
// the registry's own sources.
#pragma once

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

struct Assembly::Index
{
    std::unordered_map<std::string, ClassInfo*> map;
};

struct Registry::State
{
    mutable std::recursive_mutex mutex;
    // The core library once its classes are registered: it stays the first
    // assembly for good (assemblies are never removed), so asking for it
    // then takes no lock. Class checks at load ask for it tens of thousands
    // of times.
    std::atomic<Assembly*> registeredCore{nullptr};
    std::deque<Assembly> assemblies;
    // One per assembly: the assembly's classes by namespace and name.
    std::deque<Assembly::Index> indexes;
    std::vector<Assembly*> order;
    std::deque<ClassInfo> detached;
    // Array classes by element class and rank: looked up for every array made.
    struct ArrayKeyHash
    {
        size_t operator()(const std::pair<ClassInfo*, int32_t>& k) const noexcept
        {
            return std::hash<const void*>()(k.first) ^ (static_cast<size_t>(k.second) * 0x9e3779b97f4a7c15ull);
        }
    };
    std::unordered_map<std::pair<ClassInfo*, int32_t>, ClassInfo*, ArrayKeyHash> arrays;
    std::unordered_map<std::string, ClassInfo*> generics;
};

} // namespace mrt
