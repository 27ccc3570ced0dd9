#pragma once

// The lazy method cache of message lookups: an instance method of a name,
// any parameter count, in a class or its parents. Entries are keyed by the
// class and the whole name, so two names whose hashes collide never share an
// entry and a lookup never returns another name's method. Misses are cached
// too.

#include "Platform/ManagedRuntime/MethodCache.h"
#include "Runtime/Scripting/ScriptingTypes.h"

template<class Hash = mrt::MethodCacheHash>
class BasicScriptingMethodCache
{
public:
    ScriptingMethodPtr FindInstanceMethod(ScriptingClassPtr klass, const char* name)
    {
        return klass && name ? m_Cache.FindInstanceMethod(klass, name) : nullptr;
    }
    void Clear() { m_Cache.Clear(); }
    size_t Size() const { return m_Cache.Size(); }

private:
    mrt::BasicMethodCache<Hash> m_Cache;
};

typedef BasicScriptingMethodCache<> ScriptingMethodCache;
