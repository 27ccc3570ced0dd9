#pragma once

// Character classes and case mapping of single UTF-16 code units by Unicode
// category, from the C library's UTF-8 tables (the invariant culture's
// answers for the characters the text code meets).

#include <cwctype>
#include <locale.h>

namespace VezozEngine::UI::CharacterClasses
{
    inline locale_t UnicodeLocale()
    {
        static locale_t s_Locale = [] {
            locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
            return l != static_cast<locale_t>(0) ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
        }();
        return s_Locale;
    }
    inline bool IsLetter(char16_t c) { return iswalpha_l(static_cast<wint_t>(c), UnicodeLocale()) != 0; }
    inline bool IsLower(char16_t c) { return iswlower_l(static_cast<wint_t>(c), UnicodeLocale()) != 0; }
    inline bool IsUpper(char16_t c) { return iswupper_l(static_cast<wint_t>(c), UnicodeLocale()) != 0; }
    inline char16_t ToUpper(char16_t c)
    {
        const wint_t u = towupper_l(static_cast<wint_t>(c), UnicodeLocale());
        return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
    }
    inline char16_t ToLower(char16_t c)
    {
        const wint_t u = towlower_l(static_cast<wint_t>(c), UnicodeLocale());
        return u <= 0xFFFF ? static_cast<char16_t>(u) : c;
    }
    // The class library's white space: the separators, tab to carriage
    // return, U+0085 and U+00A0 among them.
    inline bool IsWhiteSpace(char16_t c)
    {
        if (c == 0x20 || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0)
            return true;
        if (c < 0x1680)
            return false;
        return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }
}
