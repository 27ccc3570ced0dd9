#pragma once
// A non-owning view of characters.
#include <cstddef>
#include <cstring>
#include <type_traits>

// A non-owning view of characters. It need not be terminated; parsers and
// splitters hand these around instead of copying text.
struct StringRef
{
    const char* data;
    size_t length;

    constexpr StringRef() : data(""), length(0) {}
    constexpr StringRef(const char* chars, size_t count) : data(chars), length(count) {}
    StringRef(const char* cstr) : data(cstr ? cstr : ""), length(cstr ? std::strlen(cstr) : 0) {}

    // Any string-like type with c_str()/size() (the engine string, std::string).
    template<typename S, typename = decltype(std::declval<const S&>().c_str()),
             typename = decltype(std::declval<const S&>().size())>
    StringRef(const S& s) : data(s.c_str()), length(s.size()) {}

    const char* begin() const { return data; }
    const char* end() const { return data + length; }
    size_t size() const { return length; }
    bool empty() const { return length == 0; }
    char operator[](size_t i) const { return data[i]; }

    // First position at or after `position` where the needle occurs, or
    // (size_t)-1. An empty needle yields `position` itself.
    size_t Find(const char* needle, size_t position, size_t needleLength) const;
    size_t Find(StringRef needle, size_t position = 0) const { return Find(needle.data, position, needle.length); }

    bool operator==(StringRef other) const
    {
        return length == other.length && (length == 0 || std::memcmp(data, other.data, length) == 0);
    }
};

// Shared by the engine string and the view so that both search alike.
size_t FindInChars(const char* text, size_t textLength, const char* needle, size_t position, size_t needleLength);
