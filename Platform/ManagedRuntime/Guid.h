// System.Guid: 16 bytes laid out as the class library does (a 32-bit,
// two 16-bit and eight 8-bit parts). Text forms "D" (default), "N", "B", "P".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/ManagedRuntime/String.h"

namespace mrt {

struct Guid
{
    uint32_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    std::array<uint8_t, 8> d{};

    static Guid NewGuid();
    static Guid FromBytes(const std::array<uint8_t, 16>& bytes);
    std::array<uint8_t, 16> ToByteArray() const;
    // FormatException for a format other than "D", "N", "B", "P" (or "").
    std::u16string ToText(std::u16string_view format = u"D") const;
    Ref<String> ToString(std::u16string_view format = u"D") const { return String::New(ToText(format)); }
    // Accepts the four forms; FormatException (Parse) or false (TryParse).
    static bool TryParse(std::u16string_view text, Guid& out);
    static Guid Parse(const Ref<String>& text);

    bool operator==(const Guid&) const = default;
    bool IsEmpty() const { return *this == Guid{}; }
};

} // namespace mrt
