#pragma once

// VezozEngine.JsonUtility: the engine's JSON serialisation of a managed
// object's serializable fields. The arguments are checked here, before the
// engine sees them; the engine raises the parse errors.

#include <type_traits>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class JsonUtility final : public mrt::Object
    {
        MRT_CLASS(JsonUtility, mrt::Object)
    public:
        // Null gives the empty text. An engine object other than a behaviour
        // script or a scriptable object raises ArgumentException.
        static mrt::Ref<mrt::String> ToJson(mrt::Ref<mrt::Object> obj) { return ToJson(std::move(obj), false); }
        static mrt::Ref<mrt::String> ToJson(mrt::Ref<mrt::Object> obj, bool prettyPrint);

        // A new object of the type, or null for a null or empty text. A null
        // type raises ArgumentNullException "type"; an abstract type or an
        // engine object class, ArgumentException.
        static mrt::Ref<mrt::Object> FromJson(mrt::Ref<mrt::String> json, mrt::Ref<mrt::Type> type);
        template<class T>
        static auto FromJson(mrt::Ref<mrt::String> json)
        {
            mrt::Ref<mrt::Object> result = FromJson(std::move(json), mrt::TypeOf<T>::Get()->GetTypeObject());
            if constexpr (std::is_base_of_v<mrt::Object, T>)
                return mrt::Cast<T>(result);
            else
                return T(mrt::Unbox<T>(result));
        }

        // Fills the target's fields in place; a null or empty text leaves it
        // as it is. A null target raises ArgumentNullException
        // "objectToOverwrite".
        static void FromJsonOverwrite(mrt::Ref<mrt::String> json, mrt::Ref<mrt::Object> objectToOverwrite);
    };
}
