/*
 * Builds a fresh typed dictionary from an untyped one and leaves the source unchanged.
 * ToTypedDictionary passes each key and value through CastEntry, which picks its check at compile
 * time; the first entry that fails ends the whole conversion, so no partly filled result is
 * returned.
 */
#pragma once

// An untyped dictionary made typed: every key and value cast to the given
// types; one that is of another type raises InvalidCastException.

#include "Platform/ManagedRuntime/Dictionary.h"

namespace Game::PluginHelpers
{
    namespace detail
    {
        template <class T> T CastEntry(const mrt::Ref<mrt::Object>& entry)
        {
            // A null reference passes through as null.
            if constexpr (mrt::detail::IsRef<T>::value)
            {
                using Target = typename T::element_type;
                if (entry && !mrt::TypeOf<Target>::Get()->IsInstance(entry.Get()))
                    mrt::ThrowInvalidCast(entry.Get(), typeid(Target));
                return mrt::Cast<Target>(entry);
            }
            else
            {
                // A value type must be boxed as exactly T: a boxed int32_t does not become a
                // float, and null raises instead of giving zero.
                if (!entry)
                    mrt::ThrowNullReference();
                if (entry->GetClass() != mrt::TypeOf<T>::Get())
                    mrt::ThrowInvalidCast(entry.Get(), typeid(T));
                return mrt::Unbox<T>(entry);
            }
        }
    }

    template <class K, class V>
    mrt::Ref<mrt::Dictionary<K, V>> ToTypedDictionary(const mrt::Ref<mrt::Dictionary<mrt::Ref<mrt::Object>, mrt::Ref<mrt::Object>>>& untyped)
    {
        auto typed = mrt::New<mrt::Dictionary<K, V>>();
        untyped->ForEach([&](const mrt::Ref<mrt::Object>& key, const mrt::Ref<mrt::Object>& value) {
            typed->Add(detail::CastEntry<K>(key), detail::CastEntry<V>(value));
        });
        return typed;
    }
}
