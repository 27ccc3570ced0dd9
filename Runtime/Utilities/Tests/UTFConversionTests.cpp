/*
 * Checks the conversions between UTF-8 and UTF-16 at two levels. The whole-text functions report
 * success and a count, while the core loops move the caller's cursors and say why they stopped.
 * Reading UTF-8 is strict about malformed bytes, whereas writing UTF-8 from a whole text also
 * accepts lone surrogates. The last test shows that the two directions are therefore not exact
 * inverses.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Utilities/UTF16String.h"
#include "Runtime/Utilities/UTFConversion.h"

namespace
{
    struct ToUTF16
    {
        bool ok;
        std::vector<UTF16> units;
    };

    ToUTF16 FromUTF8(const std::string& bytes)
    {
        // No byte yields more than one unit, so the input size is enough room. The extra element
        // keeps the buffer non-empty for empty input.
        std::vector<UTF16> out(bytes.size() + 1, 0xAAAA);
        // A value the converter must overwrite, also on failure. If it did not, the resize would
        // give 12345 units and the comparison would fail.
        size_t count = 12345;
        const bool ok = ConvertUTF8ToUTF16(bytes.data(), bytes.size(), out.data(), &count);
        out.resize(count);
        return {ok, out};
    }

    std::string ToUTF8(const std::vector<UTF16>& units, bool* ok = nullptr)
    {
        // A single unit needs at most three bytes and a surrogate pair four for its two units, so
        // four per unit always fits.
        std::string out(4 * units.size() + 1, '\x7f');
        size_t count = 12345;
        const bool converted = ConvertUTF16ToUTF8(units.data(), units.size(), out.data(), &count);
        if (ok)
            *ok = converted;
        out.resize(count);
        return out;
    }
}

TEST(UTFConversion, UTF8ToUTF16Cases)
{
    struct Case
    {
        const char* what;
        std::string utf8;
        bool ok;
        std::vector<UTF16> units;
    };
    const Case cases[] = {
        {"empty", "", true, {}},
        {"five letters, one of two bytes", "caf\xC3\xA9s", true, {'c', 'a', 'f', 0xE9, 's'}},
        {"three-byte letter", "\xE2\x82\xAC", true, {0x20AC}},
        {"beyond the 16-bit plane", "\xF0\x9F\x98\x80", true, {0xFFFD}},
        {"largest code point", "\xF4\x8F\xBF\xBF", true, {0xFFFD}},
        {"cut inside a three-byte letter", "ab\xE2\x82", true, {'a', 'b'}},
        {"cut after the lead byte", "x\xF0", true, {'x'}},
        {"overlong zero", "\xC0\x80", false, {}},
        {"overlong three bytes", "\xE0\x80\xAF", false, {}},
        {"encoded surrogate", "\xED\xA0\x80", false, {}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, {}},
        {"stray continuation after text", "ok\x80", false, {}},
        {"bad continuation", "\xC3\x28", false, {}},
        {"five-byte lead with its bytes", "\xF8\x88\x80\x80\x80", false, {}},
    };
    // A text cut inside its last character still succeeds and keeps what came before. Malformed
    // bytes fail and leave no units, so "ok" ahead of a stray byte is lost as well.
    for (const Case& c : cases)
    {
        const ToUTF16 r = FromUTF8(c.utf8);
        EXPECT_EQ(c.ok, r.ok) << c.what;
        EXPECT_EQ(c.units, r.units) << c.what;
    }
}

TEST(UTFConversion, UTF16ToUTF8Cases)
{
    struct Case
    {
        const char* what;
        std::vector<UTF16> units;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", {}, ""},
        {"ascii and two bytes", {'a', 0xE9}, "a\xC3\xA9"},
        {"largest two-byte value", {0x7FF}, "\xDF\xBF"},
        {"three bytes", {0x20AC}, "\xE2\x82\xAC"},
        {"surrogate pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"lone low surrogate", {0xDC00}, "\xED\xB0\x80"},
        {"high surrogate before a letter", {0xD83D, 'a'}, "\xED\xA0\xBD" "a"},
        {"high surrogate last", {'a', 0xDBFF}, "a\xED\xAF\xBF"},
    };
    // The pair D83D DE00 is joined to U+1F600 and takes four bytes. A surrogate without its
    // partner is written alone in three, DC00 as ED B0 80, and the call still succeeds.
    for (const Case& c : cases)
    {
        bool ok = false;
        EXPECT_EQ(c.utf8, ToUTF8(c.units, &ok)) << c.what;
        EXPECT_TRUE(ok) << c.what;
    }
}

TEST(UTFConversion, StrictLoopsStopAtTheOffendingCharacter)
{
    const UTF16 units[] = {'a', 0xDC00, 'b'};
    const UTF16* source = units;
    uint8_t buffer[16];
    uint8_t* target = buffer;
    // The last argument false selects the strict mode, which refuses the lone surrogate. Both
    // cursors stop just behind the "a", so the caller can see which unit was at fault.
    EXPECT_EQ(kUTFSourceIllegal, ConvertUTF16ToUTF8Core(&source, units + 3, &target, buffer + 16, false));
    EXPECT_EQ(units + 1, source);
    EXPECT_EQ(buffer + 1, target);

    const UTF16 pairLast[] = {0xD83D, 0xDE00};
    source = pairLast;
    target = buffer;
    // The pair needs four bytes and only three are free. Nothing of it is written and the source
    // stays before its first half, so the call can be repeated with more room.
    EXPECT_EQ(kUTFTargetExhausted, ConvertUTF16ToUTF8Core(&source, pairLast + 2, &target, buffer + 3, true));
    EXPECT_EQ(pairLast, source);
    EXPECT_EQ(buffer, target);

    const uint8_t bytes[] = {'x', 0xE2, 0x82};
    const uint8_t* in = bytes;
    UTF16 out[4];
    UTF16* cursor = out;
    // 0xE2 announces three bytes but only two are left. The call takes no end for the output, so
    // the caller must provide enough room beforehand.
    EXPECT_EQ(kUTFSourceExhausted, ConvertUTF8ToUTF16Core(&in, bytes + 3, &cursor, false));
    EXPECT_EQ(bytes + 1, in);
    EXPECT_EQ(out + 1, cursor);
}

TEST(UTFConversion, LegalityOfSequences)
{
    // The rows sit on both sides of each limit. The second byte must be at least A0 after E0 and
    // at least 90 after F0, which rules out overlong forms. It must be at most 9F after ED, which
    // rules out surrogates, and at most 8F after F4, which ends the range at U+10FFFF.
    const struct
    {
        std::vector<uint8_t> bytes;
        bool legal;
    } cases[] = {
        {{0x41}, true},           {{0x80}, false},       {{0xC1, 0xBF}, false}, {{0xC2, 0x80}, true},
        {{0xE0, 0x9F, 0x80}, false}, {{0xE0, 0xA0, 0x80}, true}, {{0xED, 0x9F, 0xBF}, true}, {{0xED, 0xA0, 0x80}, false},
        {{0xF0, 0x8F, 0x80, 0x80}, false}, {{0xF0, 0x90, 0x80, 0x80}, true}, {{0xF4, 0x8F, 0xBF, 0xBF}, true},
        {{0xF4, 0x90, 0x80, 0x80}, false}, {{0xF5, 0x80, 0x80, 0x80}, false}, {{0xE2, 0x82, 0xC0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.legal, IsLegalUTF8(c.bytes.data(), static_cast<int>(c.bytes.size()))) << int(c.bytes[0]);
    const uint8_t five[] = {0xF8, 0x88, 0x80, 0x80, 0x80};
    EXPECT_FALSE(IsLegalUTF8(five, 5));
    // The length decides as well: 0 is refused, just like 5.
    EXPECT_FALSE(IsLegalUTF8(five, 0));
}

// A lone surrogate is written as bytes that the UTF-8 reader refuses, so a
// text holding one does not come back: the whole text reads as empty.
TEST(UTFConversion, ALoneSurrogateDoesNotSurviveTheRoundTrip)
{
    const std::string utf8 = ToUTF8({'h', 'i', 0xDC00});
    EXPECT_EQ("hi\xED\xB0\x80", utf8);
    const ToUTF16 back = FromUTF8(utf8);
    EXPECT_FALSE(back.ok);
    EXPECT_TRUE(back.units.empty());
    UTF16String text(utf8.c_str(), kMemUTF16String);
    EXPECT_EQ(0, text.length);

    // Text inside the 16-bit plane comes back unchanged.
    const std::vector<UTF16> plain = {'h', 0xE9, 0x20AC, 0xFFFD};
    // U+FFFD is an ordinary three-byte character here and survives. A surrogate pair would not,
    // because its four bytes are read back as that one unit.
    EXPECT_EQ(plain, FromUTF8(ToUTF8(plain)).units);
}
