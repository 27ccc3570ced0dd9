/*
 * Turns JSON text into a JsonToken tree and trees or single values back into text, and offers a
 * token-by-token reader and writer over such trees. ParseToken feeds the library's parse events to
 * a TreeBuilder, which grows one root through a stack of open containers. The functions that
 * append strings and tokens write the common cases straight into the output and hand the rest to
 * WriteToken, so that both ways give the same text. JsonReader walks a flat token list made from a
 * tree on first need, while JsonWriter grows a tree through pointers to its open containers. Their
 * errors, like the parser's, leave through Fail.
 */
#include "Platform/JsonSerializer/JsonTokens.h"
#include "Platform/JsonSerializer/JsonSerializer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace jsonser
{
    // Callers carry on after a failed check as if it had held (LoadTokenView indexes the token
    // list right after it), so this must leave by the throw and not return.
    void Fail(const std::string& message)
    {
        // The exception class must be registered before one is made.
        RegisterJsonSerializerClasses();
        mrt::Throw<JsonException>(message);
    }

    namespace
    {
        // Builds the tree as the library's own reader does (a repeated key
        // keeps its first place and takes the last value), but looks a key
        // up in a hash table once an object is large: the member list alone
        // is searched from the front for every key, which made reading a
        // table of a few thousand entries quadratic.
        class TreeBuilder
        {
        public:
            using number_integer_t = JsonToken::number_integer_t;
            using number_unsigned_t = JsonToken::number_unsigned_t;
            using number_float_t = JsonToken::number_float_t;
            using string_t = JsonToken::string_t;
            using binary_t = JsonToken::binary_t;

            // Read by ParseToken after the parse; while it is set, Result holds only part of the
            // tree.
            bool TooDeep() const { return m_TooDeep; }
            JsonToken& Result() { return m_Root; }

            // The handlers return true even for a value they drop, since false would stop the
            // library's parser. A text nested too deep is therefore read to its end, and a syntax
            // error further on is the one that gets reported.
            bool null() { return Add(nullptr); }
            bool boolean(bool value) { return Add(value); }
            bool number_integer(number_integer_t value) { return Add(value); }
            bool number_unsigned(number_unsigned_t value) { return Add(value); }
            bool number_float(number_float_t value, const string_t&) { return Add(value); }
            bool string(string_t& value) { return Add(std::move(value)); }
            bool binary(binary_t& value) { return Add(JsonToken::binary(std::move(value))); }
            bool start_object(std::size_t) { return Open(JsonToken::value_t::object); }
            bool start_array(std::size_t) { return Open(JsonToken::value_t::array); }
            bool end_object() { return Close(); }
            bool end_array() { return Close(); }

            bool key(string_t& name)
            {
                // Past the depth limit no frames are pushed, so the last frame need not be the
                // object this key belongs to.
                if (!Check(m_Open))
                    return true;
                Frame& frame = m_Frames.back();
                const size_t found = Find(frame, name);
                if (found != kNotFound)
                {
                    // The value that follows overwrites the earlier one in place:
                    // {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
                    m_Member = &frame.members[found].second;
                    return true;
                }
                // The null holds the place until the value's own event overwrites it through
                // m_Member.
                frame.members.emplace_back(std::move(name), nullptr);
                if (frame.index)
                    frame.index->emplace(Hash(frame.members.back().first), frame.members.size() - 1);
                else if (frame.members.size() >= kIndexFrom)
                {
                    // Built once, when the 16th distinct key has been added, from all the members
                    // so far; later keys are added one by one. The key is hashed from the member
                    // list because name has been moved from by then.
                    frame.index = std::make_unique<std::unordered_multimap<size_t, size_t>>();
                    for (size_t i = 0; i < frame.members.size(); ++i)
                        frame.index->emplace(Hash(frame.members[i].first), i);
                }
                m_Member = &frame.members.back().second;
                return true;
            }

            // A template so that the error is thrown with the type the parser passed, not cut down
            // to its base class. ParseToken catches it, which is why the result of sax_parse needs
            // no check.
            template <class Exception> bool parse_error(std::size_t, const std::string&, const Exception& error) { throw error; }

        private:
            static constexpr size_t kIndexFrom = 16;
            static constexpr size_t kNotFound = static_cast<size_t>(-1);

            // An object's members gather here while it is read and move into
            // it at its end, in one block: the tree's own member list keeps
            // its keys const, so growing it copies every key.
            struct Frame
            {
                // Where the container stands: the root, an array's element or a member's value in
                // the frame below. The address holds because the parent gains nothing until this
                // frame is popped, and because a growing m_Frames moves its frames, which leaves
                // their members where they are in memory.
                JsonToken* value;
                std::vector<std::pair<string_t, JsonToken>> members;
                // Hash of a key to its position in members, null while the object is small.
                // Positions stay right when members grows, and no key is stored twice.
                std::unique_ptr<std::unordered_multimap<size_t, size_t>> index;
            };

            static size_t Hash(const string_t& text) { return std::hash<std::string_view>()(text); }

            static size_t Find(const Frame& frame, const string_t& name)
            {
                if (!frame.index)
                {
                    for (size_t i = 0; i < frame.members.size(); ++i)
                        if (frame.members[i].first == name)
                            return i;
                    return kNotFound;
                }
                // Different keys can share a hash, so the names are compared as well.
                const auto range = frame.index->equal_range(Hash(name));
                for (auto it = range.first; it != range.second; ++it)
                    if (frame.members[it->second].first == name)
                        return it->second;
                return kNotFound;
            }

            // The nesting depth as the reader's callback counts it: the open
            // containers, less one at a container's end.
            bool Check(size_t depth)
            {
                // A depth equal to the limit still passes. A container inside kMaxDepth others is
                // thus accepted when empty, but a value within it counts kMaxDepth + 1 and sets
                // the flag, which is not cleared again.
                if (depth > static_cast<size_t>(kMaxDepth))
                    m_TooDeep = true;
                return !m_TooDeep;
            }

            template <class Value> bool Add(Value&& value)
            {
                if (Check(m_Open))
                    Place(std::forward<Value>(value));
                return true;
            }

            // Puts a value where the parse stands and returns its address, which Open keeps for
            // the new frame. With no frame open it is the root; in an array it goes at the end; in
            // an object it goes to the member chosen by the last key.
            template <class Value> JsonToken* Place(Value&& value)
            {
                if (m_Frames.empty())
                {
                    m_Root = JsonToken(std::forward<Value>(value));
                    return &m_Root;
                }
                JsonToken& container = *m_Frames.back().value;
                if (container.is_array())
                {
                    container.get_ptr<JsonToken::array_t*>()->emplace_back(std::forward<Value>(value));
                    return &container.get_ptr<JsonToken::array_t*>()->back();
                }
                *m_Member = JsonToken(std::forward<Value>(value));
                return m_Member;
            }

            bool Open(JsonToken::value_t kind)
            {
                // Place gets just the kind, from which the library makes an empty container. The
                // check comes before the count goes up, so a container is measured by those around
                // it and its contents by one more.
                if (Check(m_Open))
                    m_Frames.push_back(Frame{Place(kind), {}, nullptr});
                ++m_Open;
                return true;
            }

            bool Close()
            {
                // Counted down before the check, to match the depth its opening was measured with,
                // and counted down for dropped containers too, so that m_Open stays in step with
                // the text.
                --m_Open;
                if (!Check(m_Open))
                    return true;
                Frame& frame = m_Frames.back();
                // Array elements were placed in the array itself as they came; only an object's
                // members still have to be moved in.
                if (frame.value->is_object())
                {
                    JsonToken::object_t& members = *frame.value->get_ptr<JsonToken::object_t*>();
                    members.reserve(frame.members.size());
                    // Appended without the library's search for an existing key, which is right
                    // only because key() has already kept the names distinct.
                    for (auto& [name, value] : frame.members)
                        members.emplace_back(std::move(name), std::move(value));
                }
                m_Frames.pop_back();
                return true;
            }

            JsonToken m_Root;
            std::vector<Frame> m_Frames;
            // The value slot of the last key, inside the last frame's members. It is good only
            // until that key's value is placed: the next key may make the list grow and move.
            JsonToken* m_Member = nullptr;
            // Containers open in the text, including those dropped for depth, so it can be larger
            // than m_Frames.
            size_t m_Open = 0;
            bool m_TooDeep = false;
        };
    }

    // Raises a JsonException for malformed text, which includes empty text and anything but white
    // space after the first value, and for text nested too deep.
    JsonToken ParseToken(std::string_view text)
    {
        TreeBuilder builder;
        try
        {
            JsonToken::sax_parse(text.begin(), text.end(), &builder);
        }
        catch (const JsonToken::exception& e)
        {
            Fail(std::string("Invalid JSON: ") + e.what());
        }
        // Asked only after the parse, as the builder notes the excess and lets the parser go on.
        if (builder.TooDeep())
            Fail("Invalid JSON: nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // Result gives a reference, so without the move the whole tree would be copied.
        return std::move(builder.Result());
    }

    std::string WriteToken(const JsonToken& token)
    {
        // Strings are UTF-8 from our own conversions; replace rather than
        // throw should one not be.
        return token.dump(-1, ' ', false, nlohmann::detail::error_handler_t::replace);
    }

    // ---- text ----

    namespace
    {
        // Whether the text is well-formed UTF-8: the library's writer
        // replaces what is not, so such a text is left to it.
        bool IsWellFormedUtf8(std::string_view s)
        {
            size_t i = 0;
            const size_t n = s.size();
            while (i < n)
            {
                const auto b0 = static_cast<uint8_t>(s[i]);
                if (b0 < 0x80)
                {
                    ++i;
                    continue;
                }
                // The lead byte sets the length and the range of the second byte; later bytes take
                // 80 to BF. The narrowed ranges shut out overlong forms, surrogates and values
                // above U+10FFFF: ED A0 80, which would be U+D800, fails because A0 is above 9F.
                size_t len = 0;
                uint8_t lo = 0x80, hi = 0xBF;
                if (b0 >= 0xC2 && b0 <= 0xDF)
                    len = 2;
                else if (b0 >= 0xE0 && b0 <= 0xEF)
                {
                    len = 3;
                    lo = b0 == 0xE0 ? 0xA0 : 0x80;
                    hi = b0 == 0xED ? 0x9F : 0xBF;
                }
                else if (b0 >= 0xF0 && b0 <= 0xF4)
                {
                    len = 4;
                    lo = b0 == 0xF0 ? 0x90 : 0x80;
                    hi = b0 == 0xF4 ? 0x8F : 0xBF;
                }
                else
                    return false;
                // A sequence cut off by the end of the text is malformed; this also keeps the loop
                // below within s.
                if (n - i < len)
                    return false;
                for (size_t k = 1; k < len; ++k)
                {
                    const auto b = static_cast<uint8_t>(s[i + k]);
                    if (b < (k == 1 ? lo : 0x80) || b > (k == 1 ? hi : 0xBF))
                        return false;
                }
                i += len;
            }
            return true;
        }

        // The writer's two-character escape of an ASCII unit, or nullptr
        // (the other control units take \u00xx).
        const char* ShortEscape(unsigned c)
        {
            switch (c)
            {
            case 0x08: return "\\b";
            case 0x09: return "\\t";
            case 0x0A: return "\\n";
            case 0x0C: return "\\f";
            case 0x0D: return "\\r";
            case 0x22: return "\\\"";
            case 0x5C: return "\\\\";
            default: return nullptr;
            }
        }

        // Must name exactly the characters the library's writer escapes, or the direct text would
        // differ from WriteToken's. The slash and 0x7F go out as they are.
        bool NeedsEscape(unsigned c) { return c < 0x20 || c == 0x22 || c == 0x5C; }

        void AppendEscape(std::string& out, unsigned c)
        {
            if (const char* e = ShortEscape(c))
            {
                out.append(e, 2);
                return;
            }
            static constexpr char kHex[] = "0123456789abcdef";
            const char code[6] = {'\\', 'u', '0', '0', kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
            out.append(code, 6);
        }
    }

    void AppendStringText(std::string& out, std::string_view utf8)
    {
        if (!IsWellFormedUtf8(utf8))
        {
            out += WriteToken(JsonToken(std::string(utf8)));
            return;
        }
        out += '"';
        // Start of the stretch not yet copied. Stretches between escapes are appended whole: for
        // a"b the quote at index 1 flushes a, run becomes 2, and b follows after the loop.
        size_t run = 0;
        for (size_t i = 0; i < utf8.size(); ++i)
        {
            const auto c = static_cast<unsigned char>(utf8[i]);
            if (!NeedsEscape(c))
                continue;
            out.append(utf8.data() + run, i - run);
            AppendEscape(out, c);
            run = i + 1;
        }
        out.append(utf8.data() + run, utf8.size() - run);
        out += '"';
    }

    namespace
    {
        // The UTF-8 of the unit at i, or of the surrogate pair starting
        // there, or its escape; the index after it.
        size_t AppendUnitText(std::string& out, std::u16string_view s, size_t i)
        {
            // Returns i + 1, where i has already moved on by one for a pair. D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as F0 9F 98 80, and the caller
            // goes on two units later.
            uint32_t cp = s[i];
            if (cp < 0x80)
            {
                if (NeedsEscape(cp))
                    AppendEscape(out, cp);
                else
                    out += static_cast<char>(cp);
                return i + 1;
            }
            if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00u);
                ++i;
            }
            else if (cp >= 0xD800 && cp <= 0xDFFF)
                cp = 0xFFFD;
            char bytes[4];
            size_t len = 0;
            if (cp < 0x800)
            {
                bytes[len++] = static_cast<char>(0xC0 | (cp >> 6));
                bytes[len++] = static_cast<char>(0x80 | (cp & 0x3F));
            }
            else if (cp < 0x10000)
            {
                bytes[len++] = static_cast<char>(0xE0 | (cp >> 12));
                bytes[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[len++] = static_cast<char>(0x80 | (cp & 0x3F));
            }
            else
            {
                bytes[len++] = static_cast<char>(0xF0 | (cp >> 18));
                bytes[len++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                bytes[len++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                bytes[len++] = static_cast<char>(0x80 | (cp & 0x3F));
            }
            out.append(bytes, len);
            return i + 1;
        }

        // The units that take one unchanged byte. The SSE2 test below must accept the same set,
        // 0x7F included.
        bool IsPlainUnit(char16_t c) { return c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\'; }
    }

    void AppendStringText(std::string& out, std::u16string_view s)
    {
        // As Utf16ToUtf8 converts (a lone surrogate becomes U+FFFD), whose
        // output is always well-formed. Room is made for the quotes and a
        // byte per unit, all a text of plain ASCII takes; a unit that takes
        // more is appended on its own and the room made again after it.
        const size_t n = s.size();
        size_t at = out.size();
        // The n + 2 bytes let the loops write through dst without a check for room, as each plain
        // unit takes exactly one byte.
        out.resize(at + n + 2);
        char* dst = out.data() + at;
        *dst++ = '"';
        size_t i = 0;
        while (i < n)
        {
#if defined(__SSE2__)
            // Eight plain units at a time.
            while (n - i >= 8)
            {
                const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
                // Units from 0x8000 compare as negative, so below 0x20.
                const __m128i other = _mm_or_si128(
                    _mm_or_si128(_mm_cmplt_epi16(units, _mm_set1_epi16(0x20)), _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7F))),
                    _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16('"')), _mm_cmpeq_epi16(units, _mm_set1_epi16('\\'))));
                // One unit that is not plain sends the block to the code below, which handles a
                // single unit before the outer loop tries eight again.
                if (_mm_movemask_epi8(other) != 0)
                    break;
                // The units are all from 0x20 to 0x7F here, so packing to bytes changes none. The
                // eight bytes fit because at least eight units, and so eight bytes of room, are
                // left.
                _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(units, units));
                dst += 8;
                i += 8;
            }
            // The blocks may have used up the text, and s[i] below would then lie past its end.
            if (i == n)
                break;
#endif
            if (IsPlainUnit(s[i]))
            {
                *dst++ = static_cast<char>(s[i]);
                ++i;
                continue;
            }
            // Cut back to what has been written, so that AppendUnitText appends right after it and
            // not after the unused room.
            out.resize(static_cast<size_t>(dst - out.data()));
            i = AppendUnitText(out, s, i);
            at = out.size();
            // One byte for each unit left and one for the closing quote. The resize may move the
            // buffer, so dst is taken anew.
            out.resize(at + (n - i) + 1);
            dst = out.data() + at;
        }
        *dst++ = '"';
        out.resize(static_cast<size_t>(dst - out.data()));
    }

    void AppendIntegerText(std::string& out, int64_t value)
    {
        // The longest value, -9223372036854775808, has 20 characters, so the conversion can't run
        // out of room.
        char buffer[24];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, static_cast<size_t>(r.ptr - buffer));
    }

    // A form of its own so that values above the int64_t maximum keep their digits, up to
    // 18446744073709551615.
    void AppendIntegerText(std::string& out, uint64_t value)
    {
        char buffer[24];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, static_cast<size_t>(r.ptr - buffer));
    }

    void AppendTokenText(std::string& out, const JsonToken& token)
    {
        switch (token.type())
        {
        case JsonToken::value_t::null: out.append("null", 4); return;
        case JsonToken::value_t::boolean: out += token.get<bool>() ? "true" : "false"; return;
        case JsonToken::value_t::number_integer: AppendIntegerText(out, token.get<int64_t>()); return;
        case JsonToken::value_t::number_unsigned: AppendIntegerText(out, token.get<uint64_t>()); return;
        case JsonToken::value_t::number_float:
        {
            const double value = token.get<double>();
            // Left to WriteToken, which writes null for a NaN or infinity held as a number.
            // DoubleToken turns these into texts beforehand, so they take the string case instead.
            if (!std::isfinite(value))
                break;
            // The writer's own shortest digits.
            char buffer[64];
            // std::to_chars would not do here: it gives 1 for 1.0, where the library's writer
            // gives 1.0.
            const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
            out.append(buffer, static_cast<size_t>(end - buffer));
            return;
        }
        case JsonToken::value_t::string: AppendStringText(out, token.get_ref<const std::string&>()); return;
        default: break;
        }
        out += WriteToken(token);
    }

    // ---- numbers ----

    JsonToken DoubleToken(double value)
    {
        // JSON has no number for these, and the library would write null, so they become texts
        // that TokenToDouble knows again.
        if (std::isnan(value))
            return "NaN";
        if (std::isinf(value))
            return value > 0 ? "Infinity" : "-Infinity";
        return value;
    }

    namespace
    {
        // The shortest digits of a finite float, held as the double nearest
        // to them, which the writer then prints with those same digits.
        double FloatDigits(float value)
        {
            // Widening 0.1f directly would give 0.10000000149011612. Going through its shortest
            // text, 0.1, gives the double 0.1, which prints as 0.1 and still reads back to the
            // same float. The zero written after the digits ends the text for strtod.
            char buffer[32];
            auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
            *r.ptr = 0;
            return std::strtod(buffer, nullptr);
        }
    }

    JsonToken FloatToken(float value)
    {
        if (!std::isfinite(value))
            return DoubleToken(value);
        return FloatDigits(value);
    }

    void AppendDoubleText(std::string& out, double value)
    {
        // Each case gives the text that DoubleToken's value would get from AppendTokenText. Zero
        // comes before the whole numbers because the cast to an integer would lose the sign of
        // -0.0. The range is tested before that cast, which is undefined for a double that int64_t
        // can't hold. 42.0 takes the short way to 42.0, while 0.5 is cast to 0, differs, and goes
        // to the general one.
        if (std::isnan(value))
            out.append("\"NaN\"", 5);
        else if (std::isinf(value))
            value > 0 ? out.append("\"Infinity\"", 10) : out.append("\"-Infinity\"", 11);
        else if (value == 0)
            std::signbit(value) ? out.append("-0.0", 4) : out.append("0.0", 3);
        else if (value > -1e15 && value < 1e15 && static_cast<double>(static_cast<int64_t>(value)) == value)
        {
            // A whole number below 10^15, as most of a save's are: its
            // shortest digits are the integer's, which the writer gives
            // with ".0" after them.
            char buffer[24];
            // Two bytes are held back for the ".0". From 1e15 on the library's writer changes to
            // the exponent form 1e+15, so this way ends just below it.
            char* end = std::to_chars(buffer, buffer + sizeof buffer - 2, static_cast<int64_t>(value)).ptr;
            *end++ = '.';
            *end++ = '0';
            out.append(buffer, static_cast<size_t>(end - buffer));
        }
        else
        {
            // As AppendTokenText writes a finite number.
            char buffer[64];
            const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, value);
            out.append(buffer, static_cast<size_t>(end - buffer));
        }
    }

    // Gives the text of FloatToken's value; a NaN or infinity skips the detour through digits and
    // keeps its meaning when widened.
    void AppendFloatText(std::string& out, float value)
    {
        AppendDoubleText(out, std::isfinite(value) ? FloatDigits(value) : static_cast<double>(value));
    }

    // Takes any JSON number and the three texts DoubleToken makes, spelled exactly so. Any other
    // token, such as the text "1.5", gives false and leaves value as it was.
    bool TokenToDouble(const JsonToken& token, double& value)
    {
        if (token.is_number())
        {
            value = token.get<double>();
            return true;
        }
        if (token.is_string())
        {
            const std::string& s = token.get_ref<const std::string&>();
            if (s == "NaN")
                value = std::numeric_limits<double>::quiet_NaN();
            else if (s == "Infinity")
                value = std::numeric_limits<double>::infinity();
            else if (s == "-Infinity")
                value = -std::numeric_limits<double>::infinity();
            else
                return false;
            return true;
        }
        return false;
    }

    // ---- reader ----

    namespace
    {
        const JsonToken& NullToken()
        {
            // Static because Value returns it by reference.
            static const JsonToken null;
            return null;
        }

        // Flatten asks this only for values that are neither object nor array, so the default does
        // not stand for a container.
        JsonTokenType ScalarType(const JsonToken& v)
        {
            switch (v.type())
            {
            case JsonToken::value_t::string: return JsonTokenType::String;
            case JsonToken::value_t::number_integer:
            case JsonToken::value_t::number_unsigned: return JsonTokenType::Integer;
            case JsonToken::value_t::number_float: return JsonTokenType::Float;
            case JsonToken::value_t::boolean: return JsonTokenType::Boolean;
            default: return JsonTokenType::Null;
            }
        }
    }

    // Only the address is kept, and the token list points into the tree as well, so the tree must
    // outlive the reader and stay unchanged.
    JsonReader::JsonReader(const JsonToken& value) : m_Root(&value) {}

    // Makes the token list at the first call that needs a position. It is const because the list
    // is a cache of the tree, which const methods such as TokenType fill too.
    void JsonReader::List() const
    {
        if (m_Listed)
            return;
        m_Listed = true;
        const_cast<JsonReader*>(this)->Flatten(*m_Root, 0, std::string());
        // The root was already handed out by LoadTokenView without a list, so the reader is put
        // where a listed load would have left it, on the root's last token.
        if (m_RootLoaded)
            m_Index = m_Tokens[0].end;
    }

    void JsonReader::Flatten(const JsonToken& value, int depth, const std::string& path)
    {
        if (depth > kMaxDepth)
            Fail("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels at " + path);
        // Tokens are listed in reading order, each start and name with the index of its value's
        // last token in end. {"a":[1,2]} gives StartObject, PropertyName, StartArray, two
        // Integers, EndArray, EndObject at 0 to 6, with end 6 for the object and 5 for both the
        // name and the array.
        const size_t start = m_Tokens.size();
        if (value.is_object())
        {
            m_Tokens.push_back({JsonTokenType::StartObject, nullptr, {}, 0, depth, path});
            for (auto it = value.begin(); it != value.end(); ++it)
            {
                std::string member = path.empty() ? it.key() : path + "." + it.key();
                // Kept as an index, since the nested Flatten adds tokens and may move the list.
                size_t name = m_Tokens.size();
                m_Tokens.push_back({JsonTokenType::PropertyName, nullptr, it.key(), 0, depth + 1, member});
                Flatten(it.value(), depth + 1, member);
                m_Tokens[name].end = m_Tokens.size() - 1;
            }
            m_Tokens.push_back({JsonTokenType::EndObject, nullptr, {}, 0, depth, path});
        }
        else if (value.is_array())
        {
            m_Tokens.push_back({JsonTokenType::StartArray, nullptr, {}, 0, depth, path});
            size_t i = 0;
            for (const JsonToken& item : value)
                Flatten(item, depth + 1, path + "[" + std::to_string(i++) + "]");
            m_Tokens.push_back({JsonTokenType::EndArray, nullptr, {}, 0, depth, path});
        }
        else
            m_Tokens.push_back({ScalarType(value), &value, {}, 0, depth, path});
        // A scalar pushed one token, so its end is itself.
        m_Tokens[start].end = m_Tokens.size() - 1;
        // The start token of a structure also needs its tree for LoadToken.
        m_Tokens[start].value = &value;
    }

    JsonTokenType JsonReader::TokenType() const
    {
        List();
        return m_Index < m_Tokens.size() ? m_Tokens[m_Index].type : JsonTokenType::None;
    }

    const JsonToken& JsonReader::Value() const
    {
        List();
        if (m_Index >= m_Tokens.size())
            return NullToken();
        const Token& t = m_Tokens[m_Index];
        if (t.type == JsonTokenType::PropertyName)
            return t.name;
        // Start tokens do hold a tree, but it is meant for LoadTokenView; end tokens hold a null
        // pointer, which must not reach the return below.
        if (t.type == JsonTokenType::StartObject || t.type == JsonTokenType::StartArray || t.type == JsonTokenType::EndObject ||
            t.type == JsonTokenType::EndArray)
            return NullToken();
        return *t.value;
    }

    bool JsonReader::Read()
    {
        List();
        // The index stops at the list's size, so further calls keep returning false.
        if (m_Index < m_Tokens.size())
            ++m_Index;
        return m_Index < m_Tokens.size();
    }

    JsonToken JsonReader::LoadToken() { return LoadTokenView(); }

    // Returns a reference into the reader's tree without a copy, and leaves the reader on the
    // value's last token, so that the next Read steps to what follows it.
    const JsonToken& JsonReader::LoadTokenView()
    {
        // A converter that takes the whole value at once is served here without the cost of
        // listing every token. Any earlier call that needed a position has set m_Listed and rules
        // this out.
        if (!m_Listed && !m_RootLoaded)
        {
            m_RootLoaded = true;
            return *m_Root;
        }
        List();
        if (m_Index >= m_Tokens.size())
            Fail("Unexpected end of JSON while loading a token");
        // On a name, the member's value is meant; Flatten puts it directly after the name.
        if (m_Tokens[m_Index].type == JsonTokenType::PropertyName)
            ++m_Index;
        const Token& t = m_Tokens[m_Index];
        if (t.type == JsonTokenType::EndObject || t.type == JsonTokenType::EndArray)
            Fail("No value to load at " + t.path);
        m_Index = t.end;
        return *t.value;
    }

    // A property name counts one deeper than its object, the same as its value. Past the last
    // token the depth is 0.
    int JsonReader::Depth() const
    {
        List();
        return m_Index < m_Tokens.size() ? m_Tokens[m_Index].depth : 0;
    }

    std::string JsonReader::Path() const
    {
        List();
        return m_Index < m_Tokens.size() ? m_Tokens[m_Index].path : std::string();
    }

    // ---- writer ----

    JsonToken& JsonWriter::Add(JsonToken value)
    {
        // The returned reference is where the value now stands, which WriteStartObject and
        // WriteStartArray push on m_Stack. Those pointers hold because only the innermost open
        // container grows; its parents gain nothing until it is closed.
        if (m_Stack.empty())
        {
            if (m_HasRoot)
                Fail("JsonWriter: a second value after the first was complete");
            m_Root = std::move(value);
            m_HasRoot = true;
            return m_Root;
        }
        JsonToken& top = *m_Stack.back();
        if (top.is_object())
        {
            if (!m_HasName)
                Fail("JsonWriter: a value inside an object needs a property name first");
            m_HasName = false;
            // A name written twice keeps its first place and takes the later value, as in
            // ParseToken.
            JsonToken& slot = top[m_Name];
            slot = std::move(value);
            return slot;
        }
        top.push_back(std::move(value));
        return top.back();
    }

    void JsonWriter::WriteStartObject() { m_Stack.push_back(&Add(JsonToken::object())); }

    void JsonWriter::WriteStartArray() { m_Stack.push_back(&Add(JsonToken::array())); }

    void JsonWriter::WriteEndObject()
    {
        // A pending name means a member without a value, which is refused as well.
        if (m_Stack.empty() || !m_Stack.back()->is_object() || m_HasName)
            Fail("JsonWriter: an object end without a matching start");
        m_Stack.pop_back();
    }

    void JsonWriter::WriteEndArray()
    {
        if (m_Stack.empty() || !m_Stack.back()->is_array())
            Fail("JsonWriter: an array end without a matching start");
        m_Stack.pop_back();
    }

    void JsonWriter::WritePropertyName(std::string_view name)
    {
        // Also fails when the name before it has not received its value.
        if (m_Stack.empty() || !m_Stack.back()->is_object() || m_HasName)
            Fail("JsonWriter: a property name outside an object");
        m_Name = std::string(name);
        m_HasName = true;
    }

    void JsonWriter::WriteNull() { Add(nullptr); }
    void JsonWriter::WriteValue(bool value) { Add(value); }
    void JsonWriter::WriteValue(int64_t value) { Add(value); }
    void JsonWriter::WriteValue(uint64_t value) { Add(value); }
    // Goes through DoubleToken so that NaN and the infinities are kept as texts.
    void JsonWriter::WriteValue(double value) { Add(DoubleToken(value)); }
    void JsonWriter::WriteValue(std::string_view value) { Add(std::string(value)); }
    // Adds a copy of a finished tree as one value, under the same rules for names and a single
    // root as the calls above.
    void JsonWriter::WriteToken(const JsonToken& token) { Add(token); }
}
