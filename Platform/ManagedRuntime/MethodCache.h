// A cache of method lookups keyed by class and the full method name. A hash
// only picks a bucket: two names whose hashes collide still get their own
// entries, so a lookup never returns another name's method.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {

struct MethodCacheKey
{
    const ClassInfo* klass;
    std::string name;
    bool operator==(const MethodCacheKey& o) const noexcept { return klass == o.klass && name == o.name; }
};

struct MethodCacheHash
{
    size_t operator()(const MethodCacheKey& k) const noexcept
    {
        return std::hash<const void*>()(k.klass) * 31 + std::hash<std::string>()(k.name);
    }
};

template <class Hash = MethodCacheHash> class BasicMethodCache
{
public:
    // The cached method, or `lookup(klass, name)` stored for next time (a
    // null result is cached too).
    template <class Lookup> MethodInfo* Find(const ClassInfo* klass, std::string_view name, Lookup&& lookup)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        MethodCacheKey key{klass, std::string(name)};
        auto it = m_Map.find(key);
        if (it != m_Map.end())
            return it->second;
        MethodInfo* m = lookup(klass, name);
        m_Map.emplace(std::move(key), m);
        return m;
    }
    // Instance method of any parameter count, in the class and its parents.
    MethodInfo* FindInstanceMethod(const ClassInfo* klass, std::string_view name)
    {
        return Find(klass, name, [](const ClassInfo* c, std::string_view n) {
            return c ? c->FindMethod(n, -1, MethodFilter::NoStatic) : nullptr;
        });
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Map.clear();
    }
    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Map.size();
    }

private:
    mutable std::mutex m_Mutex;
    std::unordered_map<MethodCacheKey, MethodInfo*, Hash> m_Map;
};

using MethodCache = BasicMethodCache<>;

} // namespace mrt
