#pragma once

// Character classes and case mapping of UTF-16 code units by Unicode
// category, from the C library's UTF-8 tables (plain C rules where the
// system has no UTF-8 locale).

#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace VezozEngine::UI::UnicodeChars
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
    inline bool IsWhiteSpace(char16_t c) { return iswspace_l(static_cast<wint_t>(c), UnicodeLocale()) != 0 || c == 0x85 || c == 0xA0; }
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
}
