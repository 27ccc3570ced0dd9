#pragma once

// Dictionary types the JSON serializer reads and writes: each is registered
// at start with how it is walked and filled. Apart from JsonConverter.h
// because of the function objects.

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Function.h"

namespace jsonser
{
    // How a dictionary type is walked and filled.
    struct DictionaryAccess
    {
        mrt::ClassInfo* keyType = nullptr;
        mrt::ClassInfo* valueType = nullptr;
        // Calls visit with the address of each key and value, in order.
        mrt::Function<void(mrt::Object*, const mrt::Function<void(const void*, const void*)>&)> forEach;
        // Makes a key and a value, lets fill write them, then sets them.
        mrt::Function<void(mrt::Object*, const mrt::Function<void(void*, void*)>&)> add;
    };
    void RegisterDictionaryAccess(mrt::ClassInfo* dictionaryType, DictionaryAccess access);
    const DictionaryAccess* FindDictionaryAccess(mrt::ClassInfo* dictionaryType);

    template <class K, class V> void RegisterDictionary()
    {
        using D = mrt::Dictionary<K, V>;
        DictionaryAccess a;
        a.keyType = mrt::TypeOf<K>::Get();
        a.valueType = mrt::TypeOf<V>::Get();
        a.forEach = [](mrt::Object* d, const mrt::Function<void(const void*, const void*)>& visit) {
            static_cast<D*>(d)->ForEach([&](const K& k, const V& v) { visit(&k, &v); });
        };
        a.add = [](mrt::Object* d, const mrt::Function<void(void*, void*)>& fill) {
            K k{};
            V v{};
            fill(&k, &v);
            static_cast<D*>(d)->Set(k, v);
        };
        RegisterDictionaryAccess(mrt::TypeOf<D>::Get(), std::move(a));
    }
}
