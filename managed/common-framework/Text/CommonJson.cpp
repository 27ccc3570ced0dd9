#include "managed/common-framework/Text/CommonJson.h"

#include <string>

namespace TallowinCommonCore
{
    namespace
    {
        bool IsWhiteSpace(char16_t c)
        {
            return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
                   c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
        }

        bool IsBreak(char16_t c)
        {
            return IsWhiteSpace(c) || std::u16string_view(u"{}[],:\"").find(c) != std::u16string_view::npos;
        }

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

        struct DepthExceeded
        {
        };
    }

    class CommonJson::Parser
    {
    public:
        explicit Parser(std::u16string_view text) : m_Text(text) {}

        mrt::Ref<mrt::Object> ParseValue() { return ParseByToken(NextToken()); }

    private:
        bool AtEnd() const { return m_Position >= m_Text.size(); }
        char16_t Peek() const { return m_Text[m_Position]; }
        char16_t Take() { return m_Text[m_Position++]; }

        void SkipWhiteSpace()
        {
            while (!AtEnd() && IsWhiteSpace(Peek()))
                ++m_Position;
        }

        std::u16string_view NextWord()
        {
            const size_t start = m_Position;
            while (!AtEnd() && !IsBreak(Peek()))
                ++m_Position;
            return m_Text.substr(start, m_Position - start);
        }

        JsonToken NextToken()
        {
            SkipWhiteSpace();
            if (AtEnd())
                return JsonToken::None;
            switch (Peek())
            {
            case u'{':
                return JsonToken::CurlyOpen;
            case u'}':
                ++m_Position;
                return JsonToken::CurlyClose;
            case u'[':
                return JsonToken::SquaredOpen;
            case u']':
                ++m_Position;
                return JsonToken::SquaredClose;
            case u',':
                ++m_Position;
                return JsonToken::Comma;
            case u'"':
                return JsonToken::String;
            case u':':
                return JsonToken::Colon;
            default:
                break;
            }
            const char16_t c = Peek();
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                return JsonToken::Number;
            const std::u16string_view word = NextWord();
            if (word == u"false")
                return JsonToken::False;
            if (word == u"true")
                return JsonToken::True;
            if (word == u"null")
                return JsonToken::Null;
            return JsonToken::None;
        }

        mrt::Ref<mrt::Object> ParseByToken(JsonToken token)
        {
            switch (token)
            {
            case JsonToken::CurlyOpen:
                return ParseObject();
            case JsonToken::SquaredOpen:
                return ParseArray();
            case JsonToken::String:
                return ParseString();
            case JsonToken::Number:
                return ParseNumber();
            case JsonToken::True:
                return mrt::BoxValue(true);
            case JsonToken::False:
                return mrt::BoxValue(false);
            default:
                return nullptr;
            }
        }

        struct Level
        {
            explicit Level(int32_t& depth) : m_Depth(depth)
            {
                if (++m_Depth > kMaxDepth)
                    throw DepthExceeded();
            }
            ~Level() { --m_Depth; }
            int32_t& m_Depth;
        };

        mrt::Ref<mrt::Object> ParseObject()
        {
            Level level(m_Depth);
            ++m_Position;
            mrt::Ref<JsonObject> object = mrt::New<JsonObject>();
            for (;;)
            {
                const JsonToken token = NextToken();
                if (token == JsonToken::None)
                    return nullptr;
                if (token == JsonToken::Comma)
                    continue;
                if (token == JsonToken::CurlyClose)
                    return object;
                mrt::Ref<mrt::String> name = ParseString();
                if (!name)
                    return nullptr;
                if (NextToken() != JsonToken::Colon)
                    return nullptr;
                ++m_Position;
                object->Set(name, ParseValue());
            }
        }

        mrt::Ref<mrt::Object> ParseArray()
        {
            Level level(m_Depth);
            ++m_Position;
            mrt::Ref<JsonArray> array = mrt::New<JsonArray>();
            for (;;)
            {
                const JsonToken token = NextToken();
                if (token == JsonToken::Comma)
                    continue;
                if (token == JsonToken::None)
                    return nullptr;
                if (token == JsonToken::SquaredClose)
                    return array;
                // A colon is never consumed as a value, so in an array it
                // would be read again forever.
                if (token == JsonToken::Colon)
                    return nullptr;
                array->Add(ParseByToken(token));
            }
        }

        // The current character is taken as the opening quote.
        mrt::Ref<mrt::String> ParseString()
        {
            ++m_Position;
            std::u16string text;
            while (!AtEnd())
            {
                const char16_t c = Take();
                if (c == u'"')
                    break;
                if (c != u'\\')
                {
                    text.push_back(c);
                    continue;
                }
                if (AtEnd())
                    break;
                const char16_t e = Take();
                switch (e)
                {
                case u'"':
                case u'\\':
                case u'/':
                    text.push_back(e);
                    break;
                case u'b':
                    text.push_back(u'\b');
                    break;
                case u'f':
                    text.push_back(u'\f');
                    break;
                case u'n':
                    text.push_back(u'\n');
                    break;
                case u'r':
                    text.push_back(u'\r');
                    break;
                case u't':
                    text.push_back(u'\t');
                    break;
                case u'u':
                {
                    if (m_Text.size() - m_Position < 4)
                    {
                        m_Position = m_Text.size();
                        break;
                    }
                    int unit = 0;
                    for (int i = 0; i < 4; ++i)
                    {
                        const int v = HexValue(Take());
                        if (v < 0)
                            mrt::Throw<mrt::FormatException>("Could not find any recognizable digits.");
                        unit = unit * 16 + v;
                    }
                    text.push_back(static_cast<char16_t>(unit));
                    break;
                }
                default:
                    break;
                }
            }
            return mrt::String::New(text);
        }

        mrt::Ref<mrt::Object> ParseNumber()
        {
            const std::u16string_view word = NextWord();
            if (word.find(u'.') == std::u16string_view::npos)
            {
                int64_t value = 0;
                if (!mrt::TryParseInt64(word, value))
                    value = 0;
                return mrt::BoxValue(value);
            }
            double value = 0;
            if (!mrt::TryParseDouble(word, value))
                value = 0;
            return mrt::BoxValue(value);
        }

        std::u16string_view m_Text;
        size_t m_Position = 0;
        int32_t m_Depth = 0;
    };

    class CommonJson::Serializer
    {
    public:
        void WriteValue(const mrt::Ref<mrt::Object>& value)
        {
            if (!value)
                m_Text += u"null";
            else if (mrt::Ref<mrt::String> s = mrt::As<mrt::String>(value))
                WriteString(s->View());
            else if (mrt::Ref<mrt::Box<bool>> b = mrt::As<mrt::Box<bool>>(value))
                m_Text += b->value ? u"true" : u"false";
            else if (auto list = mrt::As<JsonArray>(value))
                WriteList(*list);
            else if (auto texts = mrt::As<mrt::List<mrt::Ref<mrt::String>>>(value))
                WriteList(*texts);
            else if (auto object = mrt::As<JsonObject>(value))
                WriteObject(*object);
            else if (auto textObject = mrt::As<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>(value))
                WriteObject(*textObject);
            else if (mrt::Ref<mrt::Box<char16_t>> c = mrt::As<mrt::Box<char16_t>>(value))
                WriteString(std::u16string_view(&c->value, 1));
            else if (!WriteNumber(value))
                WriteString(mrt::ViewOf(value->ToString()));
        }

        std::u16string m_Text;

    private:
        template<class L>
        void WriteList(const L& list)
        {
            m_Text.push_back(u'[');
            for (int32_t i = 0; i < list.Count(); ++i)
            {
                if (i > 0)
                    m_Text.push_back(u',');
                WriteValue(list[i]);
            }
            m_Text.push_back(u']');
        }

        template<class D>
        void WriteObject(const D& object)
        {
            m_Text.push_back(u'{');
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

        template<class T>
        bool WriteIntegerIf(const mrt::Ref<mrt::Object>& value)
        {
            if (mrt::Ref<mrt::Box<T>> box = mrt::As<mrt::Box<T>>(value))
            {
                m_Text += mrt::FormatNumber(box->value);
                return true;
            }
            return false;
        }

        // Round-trip digits in the invariant culture. An exponent gets a
        // decimal point before it, so the reader takes the number as a
        // double again rather than as an integer it cannot parse.
        void WriteFloating(double value, bool isSingle)
        {
            std::u16string text = mrt::FormatFloating(value, isSingle, u"R");
            const size_t exponent = text.find(u'E');
            if (exponent != std::u16string::npos && text.find(u'.') == std::u16string::npos)
                text.insert(exponent, u".0");
            m_Text += text;
        }

        bool WriteNumber(const mrt::Ref<mrt::Object>& value)
        {
            if (mrt::Ref<mrt::Box<float>> f = mrt::As<mrt::Box<float>>(value))
            {
                WriteFloating(f->value, true);
                return true;
            }
            if (mrt::Ref<mrt::Box<double>> d = mrt::As<mrt::Box<double>>(value))
            {
                WriteFloating(d->value, false);
                return true;
            }
            return WriteIntegerIf<int8_t>(value) || WriteIntegerIf<uint8_t>(value) || WriteIntegerIf<int16_t>(value) ||
                   WriteIntegerIf<uint16_t>(value) || WriteIntegerIf<int32_t>(value) || WriteIntegerIf<uint32_t>(value) ||
                   WriteIntegerIf<int64_t>(value) || WriteIntegerIf<uint64_t>(value);
        }

        void WriteString(std::u16string_view text)
        {
            static const char16_t digits[] = u"0123456789abcdef";
            m_Text.push_back(u'"');
            for (char16_t c : text)
            {
                switch (c)
                {
                case u'\b':
                    m_Text += u"\\b";
                    break;
                case u'\t':
                    m_Text += u"\\t";
                    break;
                case u'\n':
                    m_Text += u"\\n";
                    break;
                case u'\f':
                    m_Text += u"\\f";
                    break;
                case u'\r':
                    m_Text += u"\\r";
                    break;
                case u'"':
                    m_Text += u"\\\"";
                    break;
                case u'\\':
                    m_Text += u"\\\\";
                    break;
                default:
                    if (c >= 32 && c <= 126)
                        m_Text.push_back(c);
                    else
                    {
                        m_Text += u"\\u";
                        for (int shift = 12; shift >= 0; shift -= 4)
                            m_Text.push_back(digits[(c >> shift) & 15]);
                    }
                }
            }
            m_Text.push_back(u'"');
        }
    };

    mrt::Ref<mrt::Object> CommonJson::Deserialize(const mrt::Ref<mrt::String>& json)
    {
        if (!json)
            return nullptr;
        Parser parser(json->View());
        try
        {
            return parser.ParseValue();
        }
        catch (const DepthExceeded&)
        {
            return nullptr;
        }
    }

    mrt::Ref<mrt::String> CommonJson::Serialize(const mrt::Ref<mrt::Object>& value)
    {
        Serializer serializer;
        serializer.WriteValue(value);
        return mrt::String::New(serializer.m_Text);
    }
}
