// Managed string: immutable UTF-16. A null Ref<String> is not the empty string.
// Layout: header (16 bytes), 32-bit length in UTF-16 units at +16, the units at +20,
// a terminating 0, and past it (at the next multiple of 4) the string's hash once asked for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Platform/ManagedRuntime/Object.h"

namespace mrt {

class String final : public Object
{
    MRT_CLASS(String, Object)
    static Ref<String> New(std::u16string_view text);
    static Ref<String> FromUtf8(std::string_view utf8);
    static Ref<String> Empty();

    int32_t Length() const noexcept { return m_Length; }
    const char16_t* Chars() const noexcept { return reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(this) + kCharsOffset); }
    std::u16string_view View() const noexcept { return {Chars(), static_cast<size_t>(m_Length)}; }
    // IndexOutOfRangeException outside 0..Length-1.
    char16_t operator[](int32_t index) const;
    std::string ToUtf8() const;

    Ref<String> Substring(int32_t start) const;
    Ref<String> Substring(int32_t start, int32_t length) const;
    int32_t IndexOf(char16_t c, int32_t start = 0) const;
    int32_t IndexOf(std::u16string_view s, int32_t start = 0) const;
    int32_t LastIndexOf(char16_t c) const;
    int32_t LastIndexOf(std::u16string_view s) const;
    bool Contains(std::u16string_view s) const { return IndexOf(s) >= 0; }
    bool StartsWith(std::u16string_view s) const { return View().starts_with(s); }
    bool EndsWith(std::u16string_view s) const { return View().ends_with(s); }
    Ref<String> Replace(std::u16string_view from, std::u16string_view to) const;
    Ref<String> Replace(char16_t from, char16_t to) const;
    Ref<String> Trim() const;
    Ref<String> TrimStart() const;
    Ref<String> TrimEnd() const;
    Ref<String> ToUpperInvariant() const;
    Ref<String> ToLowerInvariant() const;
    Ref<String> PadLeft(int32_t width, char16_t pad = u' ') const;
    Ref<String> PadRight(int32_t width, char16_t pad = u' ') const;
    Ref<String> Insert(int32_t index, std::u16string_view s) const;
    Ref<String> Remove(int32_t start, int32_t count) const;
    std::vector<Ref<String>> Split(char16_t separator) const;

    static bool IsNullOrEmpty(const Ref<String>& s) noexcept { return !s || s->m_Length == 0; }
    static bool IsNullOrWhiteSpace(const Ref<String>& s) noexcept;
    // Ordinal comparison; null sorts first.
    static int32_t CompareOrdinal(const Ref<String>& a, const Ref<String>& b) noexcept;
    // The same object, or both non-null with the same units. Most calls are
    // told apart by identity, null or length here; only texts of one length
    // have their units compared out of line.
    static bool Equals(const Ref<String>& a, const Ref<String>& b) noexcept
    {
        const String* x = a.Get();
        const String* y = b.Get();
        if (x == y)
            return true;
        if (!x || !y || x->m_Length != y->m_Length)
            return false;
        return SameUnits(*x, *y);
    }
    // Null operands count as empty, as in the managed language.
    static Ref<String> Concat(const Ref<String>& a, const Ref<String>& b);
    static Ref<String> Join(std::u16string_view separator, const std::vector<Ref<String>>& parts);

    bool Equals(const Object* other) const override;
    int32_t GetHashCode() const override;
    Ref<String> ToString() const override;

    static constexpr size_t kLengthOffset = 16;
    static constexpr size_t kCharsOffset = 20;

    // Use String::New; public only for the allocator.
    String(std::u16string_view text);

    // Where the hash is kept for a string of that length, from the object's start.
    static constexpr size_t HashOffset(size_t length) noexcept { return (kCharsOffset + (length + 1) * sizeof(char16_t) + 3) & ~size_t(3); }

private:
    // The units never change once the string is made, so the hash is
    // worked out once, on the first call, and kept (0 until then: a string
    // whose hash is 0 works it out each time). Threads that share the
    // string may both store it, the same value.
    uint32_t* HashSlot() const noexcept
    {
        return reinterpret_cast<uint32_t*>(const_cast<char*>(reinterpret_cast<const char*>(this)) + HashOffset(static_cast<size_t>(m_Length)));
    }

    // Whether two texts of the same length hold the same units.
    static bool SameUnits(const String& a, const String& b) noexcept;

    int32_t m_Length;
};

// Text conversion. Invalid input becomes U+FFFD; nothing is dropped silently.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);

// Short forms for managed code.
inline Ref<String> Str(std::string_view utf8) { return String::FromUtf8(utf8); }
inline Ref<String> Str(std::u16string_view text) { return String::New(text); }
// UTF-8 text of a managed string; "" for null.
std::string ToUtf8(const Ref<String>& s);
// View of a managed string; empty for null.
inline std::u16string_view ViewOf(const Ref<String>& s) noexcept { return s ? s->View() : std::u16string_view(); }

// Strings compare by value, as the managed language does.
inline bool operator==(const Ref<String>& a, const Ref<String>& b) noexcept { return String::Equals(a, b); }
inline Ref<String> operator+(const Ref<String>& a, const Ref<String>& b) { return String::Concat(a, b); }

namespace literals {
inline Ref<String> operator""_s(const char16_t* s, size_t n) { return String::New({s, n}); }
inline Ref<String> operator""_s(const char* s, size_t n) { return String::FromUtf8({s, n}); }
} // namespace literals

} // namespace mrt
