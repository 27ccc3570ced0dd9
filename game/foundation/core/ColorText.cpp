/*
 * Turns text into opaque colours. Parse tries the fixed names first and then falls back to
 * hexadecimal digits, while FromHex goes straight to the digits. Both end in ReadRgb, which throws
 * a format exception on short or malformed text instead of returning a default colour.
 */
#include "game/foundation/core/ColorText.h"

#include "Platform/ManagedRuntime/Exception.h"

namespace Game
{
    namespace
    {
        // Accepts both letter cases and returns -1 for any other character, which ReadRgb turns
        // into an exception.
        int HexDigit(char16_t c)
        {
            if (c >= u'0' && c <= u'9')
                return c - u'0';
            if (c >= u'a' && c <= u'f')
                return c - u'a' + 10;
            if (c >= u'A' && c <= u'F')
                return c - u'A' + 10;
            return -1;
        }

        // Three hexadecimal bytes from start; anything else is no colour.
        VezozEngine::Color ReadRgb(std::u16string_view text, size_t start)
        {
            // Only a minimum length is required; characters after the sixth digit are ignored.
            if (text.size() < start + 6)
                mrt::Throw<mrt::FormatException>("The text is too short for a colour.");
            float channel[3];
            for (int i = 0; i < 3; ++i)
            {
                int high = HexDigit(text[start + 2 * i]);
                int low = HexDigit(text[start + 2 * i + 1]);
                if (high < 0 || low < 0)
                    mrt::Throw<mrt::FormatException>("The colour has a character that is no hexadecimal digit.");
                // Two digits make one byte, scaled to 0..1: "80" gives 8 * 16 + 0 = 128, and 128 /
                // 255 is about 0.502.
                channel[i] = static_cast<float>(high * 16 + low) / 255.0f;
            }
            return VezozEngine::Color(channel[0], channel[1], channel[2], 1.0f);
        }
    }

    const VezozEngine::Color& ColorText::Named(int index)
    {
        // Must stay in the order of kNames, because Parse uses the index of the matching name
        // here.
        static const VezozEngine::Color s_Colors[4] = {
            VezozEngine::Color(1.0f, 0.6470588f, 0.0f, 1.0f),
            VezozEngine::Color(0.0f, 0.7490196f, 1.0f, 1.0f),
            VezozEngine::Color(0.0f, 0.4156863f, 1.0f, 1.0f),
            VezozEngine::Color(1.0f, 0.4156863f, 0.0f, 1.0f),
        };
        if (index < 0 || index > 3)
            mrt::Throw<mrt::ArgumentOutOfRangeException>("index");
        return s_Colors[index];
    }

    VezozEngine::Color ColorText::FromHex(const mrt::Ref<mrt::String>& text)
    {
        // The prefix is optional and is removed wherever it stands, so "#FF8000" and "FF8000" give
        // the same colour.
        mrt::Ref<mrt::String> digits = text->Replace(kPrefix, u"");
        return ReadRgb(digits->View(), 0);
    }

    VezozEngine::Color ColorText::Parse(const mrt::Ref<mrt::String>& text)
    {
        std::u16string_view view = text->View();
        for (int i = 0; i < 4; ++i)
            if (view == kNames[i])
                return Named(i);
        // Reading starts at index 1, so the text needs at least seven characters; six bare digits
        // are too short here, though FromHex takes them.
        return ReadRgb(view, 1);
    }

    void ColorText::Bind(mrt::ClassBuilder<ColorText>& c)
    {
        c.Method("FromHex", &ColorText::FromHex, {"text"});
        c.Method("Parse", &ColorText::Parse, {"text"});
    }

    void RegisterColorTextClasses(mrt::Assembly& assembly)
    {
        assembly.Register<ColorText>("Game", "ColorText");
    }
}
