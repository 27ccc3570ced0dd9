#pragma once

// The one formatting entry of the engine's managed modules: the class
// library's composite formatting, current culture, nothing added.

#include <initializer_list>
#include <string_view>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine
{
    class VezozString final : public mrt::Object
    {
        MRT_CLASS(VezozString, mrt::Object)
    public:
        // ArgumentNullException for a null format or array, FormatException
        // for a placeholder beyond the arguments.
        static mrt::Ref<mrt::String> Format(mrt::Ref<mrt::String> fmt, mrt::Ref<mrt::Array<mrt::Ref<mrt::Object>>> args);
        // The same formatting without boxing the arguments first.
        static mrt::Ref<mrt::String> Format(std::u16string_view fmt, std::initializer_list<mrt::FormatArg> args)
        {
            return mrt::Format(fmt, args);
        }
        static void Bind(mrt::ClassBuilder<VezozString>& c);
    };
}
