/*
 * Maps names to type-erased function pointers with their type tags, in one process-wide table.
 * Registration writes under an exclusive lock, while lookups share it and copy pointer and tag
 * out. Resolving compares the tag first, so a pointer is cast back only to the type it was
 * registered with.
 */
#include "Platform/ManagedRuntime/InternalCall.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

struct InternalCallEntry
{
    AnyFunction fn;
    const std::type_info* type;
};

struct InternalCallTable
{
    std::shared_mutex mutex;
    std::unordered_map<std::string, InternalCallEntry> map;
};

InternalCallTable& GetInternalCallTable()
{
    // Never deleted, so a call made from a static destructor at exit still finds a live table.
    static InternalCallTable* t = new InternalCallTable();
    return *t;
}

// The caller holds the lock while it reads the entry, which a later registration may overwrite in
// place.
const InternalCallEntry* LookupInternalCall(InternalCallTable& t, std::string_view name)
{
    auto it = t.map.find(std::string(name));
    if (it != t.map.end())
        return &it->second;
    // With only "A.B::Get" registered, "A.B::Get(System.Int32)" misses above and matches here.
    size_t paren = name.find('(');
    if (paren != std::string_view::npos)
    {
        it = t.map.find(std::string(name.substr(0, paren)));
        if (it != t.map.end())
            return &it->second;
    }
    return nullptr;
}

} // namespace

void RegisterInternalCallRaw(std::string_view name, AnyFunction fn, const std::type_info& type)
{
    InternalCallTable& t = GetInternalCallTable();
    std::unique_lock<std::shared_mutex> lock(t.mutex);
    t.map[std::string(name)] = InternalCallEntry{fn, &type};
}

AnyFunction FindInternalCall(std::string_view name, const std::type_info** type)
{
    InternalCallTable& t = GetInternalCallTable();
    std::shared_lock<std::shared_mutex> lock(t.mutex);
    const InternalCallEntry* e = LookupInternalCall(t, name);
    if (type)
        *type = e ? e->type : nullptr;
    return e ? e->fn : nullptr;
}

AnyFunction ResolveInternalCallRaw(std::string_view name, const std::type_info& type)
{
    const std::type_info* found = nullptr;
    AnyFunction fn = FindInternalCall(name, &found);
    // The message is the name alone, as the wrapper holds it.
    if (!fn || *found != type)
        Throw<MissingMethodException>(Ref<String>(String::FromUtf8(name)));
    return fn;
}

} // namespace mrt
