// System.Text.StringBuilder: a growable UTF-16 text, for code that builds a
// text in pieces and reuses the builder.
#pragma once

#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Assembly;

namespace Text {

class StringBuilder final : public Object
{
    MRT_CLASS(StringBuilder, Object)
public:
    StringBuilder() = default;

    int32_t get_Length() const noexcept { return static_cast<int32_t>(m_Text.size()); }
    // The text as it stands, without a copy (valid until the next change).
    std::u16string_view View() const noexcept { return m_Text; }
    // Shorter cuts the text; longer pads it with U+0000. A negative length
    // raises ArgumentOutOfRangeException.
    void set_Length(int32_t length);
    // A null text appends nothing.
    Ref<StringBuilder> Append(const Ref<String>& text);
    Ref<StringBuilder> Append(char16_t c);
    Ref<StringBuilder> Clear();
    Ref<String> ToString() const override { return String::New(m_Text); }

private:
    std::u16string m_Text;
};

void RegisterStringBuilderClasses(Assembly& assembly);

} // namespace Text
} // namespace mrt
