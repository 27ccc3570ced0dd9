/*
 * Turns the text name of a key into its numeric code. The names come from a fixed list and from a
 * few generated runs (letters, digits, function keys, mouse buttons), all put in lower case in one
 * map that is built on first use. A lookup lowers its input the same way and, when the map has no
 * match, tries the text as a plain number before it throws.
 */
#include "managed/engine/IMGUI/KeyNames.h"

#include <string>
#include <unordered_map>

namespace VezozEngine
{
    namespace
    {
        struct KeyName
        {
            const char16_t* name;
            int32_t code;
        };

        // Every named key code, in code order.
        constexpr KeyName kNamed[] = {
            {u"None", 0}, {u"Backspace", 8}, {u"Tab", 9}, {u"Clear", 12}, {u"Return", 13}, {u"Pause", 19},
            {u"Escape", 27}, {u"Space", 32}, {u"Exclaim", 33}, {u"DoubleQuote", 34}, {u"Hash", 35}, {u"Dollar", 36},
            {u"Percent", 37}, {u"Ampersand", 38}, {u"Quote", 39}, {u"LeftParen", 40}, {u"RightParen", 41},
            {u"Asterisk", 42}, {u"Plus", 43}, {u"Comma", 44}, {u"Minus", 45}, {u"Period", 46}, {u"Slash", 47},
            {u"Colon", 58}, {u"Semicolon", 59}, {u"Less", 60}, {u"Equals", 61}, {u"Greater", 62}, {u"Question", 63},
            {u"At", 64}, {u"LeftBracket", 91}, {u"Backslash", 92}, {u"RightBracket", 93}, {u"Caret", 94},
            {u"Underscore", 95}, {u"BackQuote", 96}, {u"LeftCurlyBracket", 123}, {u"Pipe", 124},
            {u"RightCurlyBracket", 125}, {u"Tilde", 126}, {u"Delete", 127}, {u"KeypadPeriod", 266},
            {u"KeypadDivide", 267}, {u"KeypadMultiply", 268}, {u"KeypadMinus", 269}, {u"KeypadPlus", 270},
            {u"KeypadEnter", 271}, {u"KeypadEquals", 272}, {u"UpArrow", 273}, {u"DownArrow", 274},
            {u"RightArrow", 275}, {u"LeftArrow", 276}, {u"Insert", 277}, {u"Home", 278}, {u"End", 279},
            {u"PageUp", 280}, {u"PageDown", 281}, {u"Numlock", 300}, {u"CapsLock", 301}, {u"ScrollLock", 302},
            {u"RightShift", 303}, {u"LeftShift", 304}, {u"RightControl", 305}, {u"LeftControl", 306},
            {u"RightAlt", 307}, {u"LeftAlt", 308}, {u"RightCommand", 309}, {u"LeftCommand", 310},
            {u"LeftWindows", 311}, {u"RightWindows", 312}, {u"AltGr", 313}, {u"Help", 315}, {u"Print", 316},
            {u"SysReq", 317}, {u"Break", 318}, {u"Menu", 319}};

        // Folds only the letters A to Z and leaves other characters alone, so the result does not
        // depend on a locale. Keys and queries must both pass through here to match.
        std::u16string Lower(std::u16string_view s)
        {
            std::u16string out(s);
            for (char16_t& c : out)
                if (c >= u'A' && c <= u'Z')
                    c = (char16_t)(c - u'A' + u'a');
            return out;
        }

        const std::unordered_map<std::u16string, int32_t>& Table()
        {
            // A function-local static: the lambda runs once, on the first call, and later calls
            // share the finished map.
            static const std::unordered_map<std::u16string, int32_t> s_Table = [] {
                std::unordered_map<std::u16string, int32_t> t;
                for (const KeyName& k : kNamed)
                    t.emplace(Lower(k.name), k.code);
                // Letters take their lower-case character codes, so "a" is 97 and "z" is 122.
                for (int32_t i = 0; i < 26; ++i)
                    t.emplace(std::u16string(1, (char16_t)(u'a' + i)), 97 + i);
                for (int32_t i = 0; i < 10; ++i)
                {
                    // The two digit rows differ in code: "alpha5" is 53, while "keypad5" is 261.
                    t.emplace(u"alpha" + std::u16string(1, (char16_t)(u'0' + i)), 48 + i);
                    t.emplace(u"keypad" + std::u16string(1, (char16_t)(u'0' + i)), 256 + i);
                }
                // Function keys count from 1, hence the base of 281: "f1" is 282 and "f15" is 296.
                for (int32_t i = 1; i <= 15; ++i)
                    t.emplace(std::u16string(mrt::Format(u"f{0}", i)->View()), 281 + i);
                for (int32_t i = 0; i <= 6; ++i)
                    t.emplace(u"mouse" + std::u16string(1, (char16_t)(u'0' + i)), 323 + i);
                return t;
            }();
            return s_Table;
        }
    }

    int32_t ParseKeyCodeName(const mrt::Ref<mrt::String>& name)
    {
        // Null is an error of its own; an empty string goes on and ends in the ArgumentException
        // below.
        if (!name)
            mrt::Throw<mrt::ArgumentNullException>("value");
        const std::u16string_view text = name->View();
        const auto& table = Table();
        auto found = table.find(Lower(text));
        if (found != table.end())
            return found->second;
        // A plain decimal number names the code itself.
        if (!text.empty() && text.size() <= 9)
        {
            // At most nine characters get here, so the largest value is 999999999 and the int32_t
            // sum cannot overflow. A lone "-" has no digits and is refused, while "-12" gives -12.
            size_t i = text[0] == u'-' ? 1 : 0;
            int32_t value = 0;
            bool digits = i < text.size();
            for (; i < text.size() && digits; ++i)
            {
                if (text[i] < u'0' || text[i] > u'9')
                    digits = false;
                else
                    value = value * 10 + (text[i] - u'0');
            }
            if (digits)
                return text[0] == u'-' ? -value : value;
        }
        mrt::Throw<mrt::ArgumentException>(mrt::Format(u"Requested value '{0}' was not found.", name));
    }
}
