#pragma once

// Small text helpers the project tool's readers and model share.

#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"

namespace Game::ProjectTool
{
    // The white space of JSON and of the project file: space, tab, line feed,
    // carriage return.
    inline bool IsBlankChar(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

    inline mrt::Ref<mrt::String> ProjectText(const char16_t* text) { return mrt::Str(std::u16string_view(text)); }

    // A value's text form as UTF-8, for log lines; nothing gives "".
    inline std::string TextUtf8(const mrt::Ref<mrt::Object>& value)
    {
        const mrt::Ref<mrt::String> text = value ? value->ToString() : nullptr;
        return text ? text->ToUtf8() : std::string();
    }
}
