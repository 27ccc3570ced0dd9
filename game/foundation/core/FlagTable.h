#pragma once

// Bool flags by key: the company's progress record and every game project
// keep one with text keys.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace Game
{
    template<class K>
    class FlagTable final : public mrt::Object
    {
        MRT_CLASS(FlagTable, mrt::Object)
    public:
        using Flags = mrt::Dictionary<K, bool>;

        FlagTable() : flags(mrt::New<Flags>()) {}

        // False for a key never set.
        bool Get(const K& key) const
        {
            bool value = false;
            return flags->TryGetValue(key, value) && value;
        }
        // Adds the key or replaces its flag.
        void Set(const K& key, bool value) { flags->Set(key, value); }
        // The forms the game uses.
        bool IsMarked(const K& key) const { return Get(key); }
        void Mark(const K& key, bool value) { Set(key, value); }

        mrt::Ref<Flags> flags;

        static void Bind(mrt::ClassBuilder<FlagTable>& c) { c.Field("flags", &FlagTable::flags); }
    };

    using TextFlagTable = FlagTable<mrt::Ref<mrt::String>>;
}
