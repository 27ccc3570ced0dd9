#pragma once

// An object's public instance properties as a dictionary of texts: the
// getters bound as "get_<Name>" without parameters, the base class's first,
// each in declaration order; a null value stays null.

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"

namespace VezozEngine::UI
{
    struct ObjectExtensions
    {
        using TextDictionary = mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>;
        // Null for a null object; an exception of a getter goes to the caller.
        static mrt::Ref<TextDictionary> ToPropertyDictionary(const mrt::Ref<mrt::Object>& obj);
    };
}
