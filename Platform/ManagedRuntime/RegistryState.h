// The registry's lock, its assemblies and its lookup tables: read only by
// the registry's own sources.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>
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
    std::deque<Assembly> assemblies;
    // One per assembly: the assembly's classes by namespace and name.
    std::deque<Assembly::Index> indexes;
    std::vector<Assembly*> order;
    std::deque<ClassInfo> detached;
    std::unordered_map<std::string, ClassInfo*> arrays;
    std::unordered_map<std::string, ClassInfo*> generics;
};

} // namespace mrt
