#include "Platform/ManagedRuntime/InternalCall.h"

#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

struct Entry
{
    AnyFunction fn;
    const std::type_info* type;
};

struct Table
{
    std::shared_mutex mutex;
    std::unordered_map<std::string, Entry> map;
};

Table& GetTable()
{
    static Table* t = new Table();
    return *t;
}

const Entry* Lookup(Table& t, std::string_view name)
{
    auto it = t.map.find(std::string(name));
    if (it != t.map.end())
        return &it->second;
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
    Table& t = GetTable();
    std::unique_lock<std::shared_mutex> lock(t.mutex);
    t.map[std::string(name)] = Entry{fn, &type};
}

AnyFunction FindInternalCall(std::string_view name, const std::type_info** type)
{
    Table& t = GetTable();
    std::shared_lock<std::shared_mutex> lock(t.mutex);
    const Entry* e = Lookup(t, name);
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
