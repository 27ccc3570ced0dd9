#include "managed/engine/BuildManifest/LenientJson.h"

namespace VezozEngine::LenientJson
{
    namespace
    {
        // A word ends at white space or at one of these.
        constexpr std::u16string_view kWordBreak = u"{}[],:\"";

        // Numbers and bare words both end here: in 12,5 the first word is 12.
        bool IsWordBreak(char16_t c) { return IsWhiteSpace(c) || kWordBreak.find(c) != std::u16string_view::npos; }

        // Gives 0 to 15, or -1 for any other character; f gives 102 - 97 + 10 = 15.
        int HexValue(char16_t c)
        {
            if (c >= u'0' && c <= u'9')
                return c - u'0';
            if (c >= u'a' && c <= u'f')
                return c - u'a' + 10;
            if (c >= u'A' && c <= u'F')
                return c - u'A' + 10;
            return -1;
        }

        // None means both the end of the text and a word that is not known; callers cannot tell
        // the two apart.
        enum class Token
        {
            None,
            CurlyOpen,
            CurlyClose,
            SquaredOpen,
            SquaredClose,
            Colon,
            Comma,
            String,
            Number,
            True,
            False,
            Null,
        };

        // Holds a view, not a copy, so the text must outlive the reader. The position moves
        // forward only.
        class Reader
        {
        public:
            Reader(std::u16string_view text, ShortEscape shortEscape) : m_Text(text), m_ShortEscape(shortEscape) {}

            // Reads one value and ignores what follows it: the text 1 2 gives 1.
            mrt::Ref<mrt::Object> ParseValue() { return ParseByToken(NextToken()); }

        private:
            bool AtEnd() const { return m_Position >= m_Text.size(); }
            // Neither Peek nor Next checks the range, so AtEnd has to be asked first.
            char16_t Peek() const { return m_Text[m_Position]; }
            char16_t Next() { return m_Text[m_Position++]; }

            std::u16string_view NextWord()
            {
                // Does not skip leading white space; standing on a break character it gives an
                // empty word.
                const size_t start = m_Position;
                while (!AtEnd() && !IsWordBreak(Peek()))
                    ++m_Position;
                return m_Text.substr(start, m_Position - start);
            }

            // What is consumed depends on the token. Closing brackets, commas and bare words are
            // passed over here, while an opening bracket, a quote, a colon or a number's first
            // character stays for the caller. The parsers rely on this when they step over their
            // own first character.
            Token NextToken()
            {
                while (!AtEnd() && IsWhiteSpace(Peek()))
                    ++m_Position;
                if (AtEnd())
                    return Token::None;
                switch (Peek())
                {
                case u'{': return Token::CurlyOpen;
                case u'[': return Token::SquaredOpen;
                case u'"': return Token::String;
                case u':': return Token::Colon;
                case u'}': ++m_Position; return Token::CurlyClose;
                case u']': ++m_Position; return Token::SquaredClose;
                case u',': ++m_Position; return Token::Comma;
                default: break;
                }
                const char16_t c = Peek();
                // Only a minus or a digit starts a number, so +5 and .5 count as unknown words.
                if (c == u'-' || (c >= u'0' && c <= u'9'))
                    return Token::Number;
                // The word is consumed even when it is unknown. The comparison is case-sensitive:
                // True gives None.
                const std::u16string_view word = NextWord();
                if (word == u"false")
                    return Token::False;
                if (word == u"true")
                    return Token::True;
                if (word == u"null")
                    return Token::Null;
                return Token::None;
            }

            mrt::Ref<mrt::Object> ParseByToken(Token token)
            {
                switch (token)
                {
                case Token::String: return ParseString();
                case Token::Number: return ParseNumber();
                case Token::CurlyOpen: return ParseObject();
                case Token::SquaredOpen: return ParseArray();
                case Token::True: return mrt::BoxValue(true);
                case Token::False: return mrt::BoxValue(false);
                // The word null ends here together with None and misplaced punctuation, so a null
                // result does not tell a written null from a malformed value.
                default: return nullptr;
                }
            }

            // Too deep: the rest of the text is skipped, so that every
            // enclosing object and array reads as cut short.
            mrt::Ref<mrt::Object> GiveUp()
            {
                m_Position = m_Text.size();
                return nullptr;
            }

            // Lowers the depth on every way out of a parser, including the early returns and a
            // FormatException from a nested string.
            struct Level
            {
                int32_t& depth;
                ~Level() { --depth; }
            };

            mrt::Ref<mrt::Object> ParseObject()
            {
                // Checked before counting, so kMaxDepth containers may be open at once and the
                // next one is refused. Objects and arrays share the count.
                if (m_Depth >= kMaxDepth)
                    return GiveUp();
                Level level{++m_Depth};
                mrt::Ref<LenientJsonObject> object = mrt::New<LenientJsonObject>();
                // Steps over the opening brace, which NextToken left in place.
                ++m_Position;
                for (;;)
                {
                    const Token token = NextToken();
                    if (token == Token::None)
                        return nullptr;
                    // Commas are skipped wherever a name could start, so {,"a":1,,} gives one
                    // entry.
                    if (token == Token::Comma)
                        continue;
                    if (token == Token::CurlyClose)
                        return object;
                    // The current character is taken as the name's opening quote, whatever it is.
                    const mrt::Ref<mrt::String> name = ParseString();
                    if (NextToken() != Token::Colon)
                        return nullptr;
                    // NextToken leaves a colon unread, so it is passed here before the value.
                    ++m_Position;
                    // An unknown word is stored as null: {"a":foo} gives an object with one entry.
                    // In {"a":} the closing brace is used up as the value, so the object never
                    // closes and the result is null.
                    object->Set(name, ParseValue());
                }
            }

            mrt::Ref<mrt::Object> ParseArray()
            {
                if (m_Depth >= kMaxDepth)
                    return GiveUp();
                Level level{++m_Depth};
                mrt::Ref<LenientJsonArray> array = mrt::New<LenientJsonArray>();
                ++m_Position;
                for (;;)
                {
                    const Token token = NextToken();
                    // An unknown word ends the array as well: [foo] gives null rather than an
                    // array.
                    if (token == Token::None)
                        return nullptr;
                    if (token == Token::Comma)
                        continue;
                    if (token == Token::SquaredClose)
                        return array;
                    // A colon is never consumed as a value: taking it as one
                    // would read the same character for ever.
                    if (token == Token::Colon)
                        return nullptr;
                    // A stray closing brace is added as a null element: [1}2] gives 1, null, 2.
                    array->Add(ParseByToken(token));
                }
            }

            mrt::Ref<mrt::String> ParseString()
            {
                std::u16string text;
                // Skips the opening quote, which NextToken left unread.
                if (!AtEnd())
                    ++m_Position;
                // A missing closing quote is accepted: the string then runs to the end of the
                // text.
                while (!AtEnd())
                {
                    const char16_t c = Next();
                    if (c == u'"')
                        break;
                    if (c != u'\\')
                    {
                        text.push_back(c);
                        continue;
                    }
                    // A lone backslash at the very end is dropped and ends the string.
                    if (AtEnd())
                        break;
                    const char16_t escaped = Next();
                    switch (escaped)
                    {
                    case u'"':
                    case u'\\':
                    case u'/': text.push_back(escaped); break;
                    case u'b': text.push_back(u'\b'); break;
                    case u'f': text.push_back(u'\f'); break;
                    case u'n': text.push_back(u'\n'); break;
                    case u'r': text.push_back(u'\r'); break;
                    case u't': text.push_back(u'\t'); break;
                    case u'u':
                    {
                        // With EndsString, an escape with fewer than four characters left drops
                        // the rest of the text. In the other case the digit loop below runs into
                        // the end and raises FormatException.
                        if (m_Text.size() - m_Position < 4 && m_ShortEscape == ShortEscape::EndsString)
                        {
                            m_Position = m_Text.size();
                            // This leaves just the switch; the loop stops because the position is
                            // now at the end.
                            break;
                        }
                        int32_t code = 0;
                        for (int i = 0; i < 4; ++i)
                        {
                            const int digit = AtEnd() ? -1 : HexValue(Next());
                            if (digit < 0)
                                mrt::Throw<mrt::FormatException>("A \\u escape needs four hexadecimal digits.");
                            code = code * 16 + digit;
                        }
                        // One escape is one UTF-16 unit, so a character beyond U+FFFF arrives as
                        // two escapes whose halves land side by side.
                        text.push_back(static_cast<char16_t>(code));
                        break;
                    }
                    // Any other escaped character is dropped with its backslash.
                    default: break;
                    }
                }
                return mrt::String::New(text);
            }

            mrt::Ref<mrt::Object> ParseNumber()
            {
                const std::u16string_view word = NextWord();
                // The decimal point alone decides the type: 1.5 is read as a double, and 1e5 is
                // tried as an integer, fails and gives 0.
                if (word.find(u'.') == std::u16string_view::npos)
                {
                    int64_t value = 0;
                    if (!mrt::TryParseInt64(word, value))
                        value = 0;
                    // Integers are boxed as int64 whatever their size, which matters to callers
                    // that ask for an exact type.
                    return mrt::BoxValue(value);
                }
                double value = 0.0;
                if (!mrt::TryParseDouble(word, value))
                    value = 0.0;
                return mrt::BoxValue(value);
            }

            std::u16string_view m_Text;
            size_t m_Position = 0;
            int32_t m_Depth = 0;
            ShortEscape m_ShortEscape;
        };

        class Writer
        {
        public:
            // Tries the supported types in turn. WriteNumber comes last because it reports whether
            // it wrote anything; a value that is no number either is written as the quoted text of
            // its ToString. The string behind that view lives until the statement ends, so the
            // view holds during WriteString.
            void WriteValue(const mrt::Ref<mrt::Object>& value)
            {
                if (!value)
                    m_Text += u"null";
                else if (const mrt::Ref<mrt::String> s = mrt::As<mrt::String>(value))
                    WriteString(s->View());
                else if (const mrt::Ref<mrt::Box<bool>> b = mrt::As<mrt::Box<bool>>(value))
                    m_Text += b->value ? u"true" : u"false";
                else if (const auto list = mrt::As<LenientJsonArray>(value))
                    WriteList(*list, list->Count());
                else if (const auto texts = mrt::As<mrt::List<mrt::Ref<mrt::String>>>(value))
                    WriteList(*texts, texts->Count());
                else if (const auto array = mrt::As<mrt::Array<mrt::Ref<mrt::Object>>>(value))
                    WriteList(*array, array->Length());
                else if (const auto object = mrt::As<LenientJsonObject>(value))
                    WriteObject(*object);
                else if (const auto textObject = mrt::As<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>(value))
                    WriteObject(*textObject);
                else if (const mrt::Ref<mrt::Box<char16_t>> c = mrt::As<mrt::Box<char16_t>>(value))
                    WriteString(std::u16string_view(&c->value, 1));
                else if (!WriteNumber(value))
                    WriteString(mrt::ViewOf(value->ToString()));
            }

            // Public so that Write can move the finished text out.
            std::u16string m_Text;

        private:
            // The count is passed in because lists report Count and arrays Length. The elements go
            // back through WriteValue, so lists may hold nested values.
            template <class L> void WriteList(const L& list, int32_t count)
            {
                m_Text.push_back(u'[');
                for (int32_t i = 0; i < count; ++i)
                {
                    if (i > 0)
                        m_Text.push_back(u',');
                    WriteValue(list[i]);
                }
                m_Text.push_back(u']');
            }

            template <class D> void WriteObject(const D& object)
            {
                m_Text.push_back(u'{');
                // A dictionary is walked without an index, so a flag tells whether a comma is due.
                // Pairs come out in the dictionary's own order.
                bool first = true;
                for (const auto& pair : object)
                {
                    if (!first)
                        m_Text.push_back(u',');
                    first = false;
                    WriteString(pair.Key->View());
                    m_Text.push_back(u':');
                    WriteValue(pair.Value);
                }
                m_Text.push_back(u'}');
            }

            // Matches a box of exactly this type and appends nothing otherwise, so the caller can
            // go on to the next type.
            template <class T> bool WriteIntegerIf(const mrt::Ref<mrt::Object>& value)
            {
                if (const mrt::Ref<mrt::Box<T>> box = mrt::As<mrt::Box<T>>(value))
                {
                    m_Text += mrt::FormatNumber(box->value);
                    return true;
                }
                return false;
            }

            // Round-trip digits in the invariant culture. An exponent gets a
            // decimal point before it, so that the reader takes the number as
            // a double again rather than as an integer it cannot parse (0).
            void WriteFloating(double value, bool isSingle)
            {
                std::u16string text = mrt::FormatFloating(value, isSingle, u"R");
                const size_t exponent = text.find(u'E');
                // 1E+20 becomes 1.0E+20, while 1.5E+20 is left alone. Text with neither exponent
                // nor point also stays as it is, and ParseNumber then reads it as an int64.
                if (exponent != std::u16string::npos && text.find(u'.') == std::u16string::npos)
                    text.insert(exponent, u".0");
                m_Text += text;
            }

            bool WriteNumber(const mrt::Ref<mrt::Object>& value)
            {
                if (const mrt::Ref<mrt::Box<float>> f = mrt::As<mrt::Box<float>>(value))
                {
                    // Marked as single, so that the digits are chosen for a float: 0.1f widened to
                    // a double would otherwise need 0.10000000149011612.
                    WriteFloating(f->value, true);
                    return true;
                }
                if (const mrt::Ref<mrt::Box<double>> d = mrt::As<mrt::Box<double>>(value))
                {
                    WriteFloating(d->value, false);
                    return true;
                }
                // The first matching type writes the number and ends the chain; false means that
                // nothing was written.
                return WriteIntegerIf<int8_t>(value) || WriteIntegerIf<uint8_t>(value) || WriteIntegerIf<int16_t>(value) ||
                       WriteIntegerIf<uint16_t>(value) || WriteIntegerIf<int32_t>(value) || WriteIntegerIf<uint32_t>(value) ||
                       WriteIntegerIf<int64_t>(value) || WriteIntegerIf<uint64_t>(value);
            }

            void WriteString(std::u16string_view text)
            {
                static constexpr char16_t kHex[] = u"0123456789abcdef";
                m_Text.push_back(u'"');
                for (const char16_t c : text)
                {
                    switch (c)
                    {
                    case u'"': m_Text += u"\\\""; break;
                    case u'\\': m_Text += u"\\\\"; break;
                    case u'\b': m_Text += u"\\b"; break;
                    case u'\f': m_Text += u"\\f"; break;
                    case u'\n': m_Text += u"\\n"; break;
                    case u'\r': m_Text += u"\\r"; break;
                    case u'\t': m_Text += u"\\t"; break;
                    default:
                        // Printable ASCII passes unchanged and all else is escaped, so the output
                        // is pure ASCII. A slash needs no escape, though the reader accepts one.
                        if (c >= 32 && c <= 126)
                            m_Text.push_back(c);
                        else
                        {
                            m_Text += u"\\u";
                            for (int shift = 12; shift >= 0; shift -= 4)
                                m_Text.push_back(kHex[(c >> shift) & 0xF]);
                        }
                    }
                }
                m_Text.push_back(u'"');
            }
        };
    }

    // Wider than the four characters JSON allows, with the no-break space and the Unicode
    // separators among them. These also end a word. U+FEFF is not in the set, so a text that
    // starts with it reads as null.
    bool IsWhiteSpace(char16_t c)
    {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
               c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }

    mrt::Ref<mrt::Object> Read(std::u16string_view text, ShortEscape shortEscape)
    {
        // The strings in the result are built from the reader's own buffers, so the text has to
        // stay valid just for this call.
        Reader reader(text, shortEscape);
        return reader.ParseValue();
    }

    std::u16string Write(const mrt::Ref<mrt::Object>& value)
    {
        Writer writer;
        writer.WriteValue(value);
        // The move is needed to avoid a copy, since a member of a local object is not moved on
        // return by itself.
        return std::move(writer.m_Text);
    }
}
