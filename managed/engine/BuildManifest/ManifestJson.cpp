#include "managed/engine/BuildManifest/ManifestJson.h"

namespace VezozEngine::CloudBuild
{
    namespace
    {
        // A word ends at white space or at one of these.
        constexpr std::u16string_view kWordBreak = u"{}[],:\"";

        bool IsWordBreak(char16_t c) { return IsJsonWhiteSpace(c) || kWordBreak.find(c) != std::u16string_view::npos; }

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

        // A text with an exponent but no point would read back as an integer
        // that fails to parse (0): the point keeps it a double.
        std::u16string FloatingText(std::u16string text)
        {
            const size_t exponent = text.find(u'E');
            if (exponent != std::u16string::npos && text.find(u'.') == std::u16string::npos)
                text.insert(exponent, u".0");
            return text;
        }

        template<class T>
        const T* BoxedAs(const mrt::Object* o)
        {
            return o->GetClass() == mrt::TypeOf<T>::Get() ? &static_cast<const mrt::Box<T>*>(o)->value : nullptr;
        }
    }

    bool IsJsonWhiteSpace(char16_t c)
    {
        return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
               c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
    }

    mrt::Ref<mrt::Object> ManifestJson::Deserialize(const mrt::Ref<mrt::String>& json)
    {
        if (!json)
            return nullptr;
        return Reader::Parse(json);
    }

    mrt::Ref<mrt::String> ManifestJson::Serialize(const mrt::Ref<mrt::Object>& obj) { return Writer::Serialize(obj); }

    mrt::Ref<mrt::Object> ManifestJson::Reader::Parse(const mrt::Ref<mrt::String>& json)
    {
        mrt::Ref<Reader> reader = mrt::New<Reader>(json->View());
        try
        {
            mrt::Ref<mrt::Object> value = reader->ParseValue();
            reader->Dispose();
            return value;
        }
        catch (...)
        {
            reader->Dispose();
            throw;
        }
    }

    void ManifestJson::Reader::SkipWhiteSpace()
    {
        while (!AtEnd() && IsJsonWhiteSpace(Peek()))
            ++m_Position;
    }

    std::u16string ManifestJson::Reader::NextWord()
    {
        std::u16string word;
        while (!AtEnd() && !IsWordBreak(Peek()))
            word.push_back(Next());
        return word;
    }

    ManifestJson::Reader::Token ManifestJson::Reader::NextToken()
    {
        SkipWhiteSpace();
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
        if (c == u'-' || (c >= u'0' && c <= u'9'))
            return Token::Number;
        const std::u16string word = NextWord();
        if (word == u"false")
            return Token::False;
        if (word == u"true")
            return Token::True;
        if (word == u"null")
            return Token::Null;
        return Token::None;
    }

    mrt::Ref<mrt::Object> ManifestJson::Reader::ParseByToken(Token token)
    {
        switch (token)
        {
        case Token::String: return ParseString();
        case Token::Number: return ParseNumber();
        case Token::CurlyOpen: return ParseObject();
        case Token::SquaredOpen: return ParseArray();
        case Token::True: return mrt::BoxValue(true);
        case Token::False: return mrt::BoxValue(false);
        default: return nullptr;
        }
    }

    mrt::Ref<mrt::Object> ManifestJson::Reader::ParseObject()
    {
        if (m_Depth >= kMaxDepth)
            return GiveUp();
        ++m_Depth;
        struct Leave { int32_t& depth; ~Leave() { --depth; } } leave{m_Depth};
        mrt::Ref<ManifestObject> table = mrt::New<ManifestObject>();
        ++m_Position;
        for (;;)
        {
            const Token token = NextToken();
            if (token == Token::None)
                return nullptr;
            if (token == Token::Comma)
                continue;
            if (token == Token::CurlyClose)
                return table;
            mrt::Ref<mrt::String> key = ParseString();
            if (NextToken() != Token::Colon)
                return nullptr;
            ++m_Position;
            table->Set(key, ParseValue());
        }
    }

    mrt::Ref<mrt::Object> ManifestJson::Reader::ParseArray()
    {
        if (m_Depth >= kMaxDepth)
            return GiveUp();
        ++m_Depth;
        struct Leave { int32_t& depth; ~Leave() { --depth; } } leave{m_Depth};
        mrt::Ref<ManifestArray> array = mrt::New<ManifestArray>();
        ++m_Position;
        for (;;)
        {
            const Token token = NextToken();
            if (token == Token::None)
                return nullptr;
            if (token == Token::Comma)
                continue;
            if (token == Token::SquaredClose)
                return array;
            // A colon is never consumed as a value: taking it as one would
            // read the same character for ever.
            if (token == Token::Colon)
                return nullptr;
            array->Add(ParseByToken(token));
        }
    }

    mrt::Ref<mrt::String> ManifestJson::Reader::ParseString()
    {
        std::u16string text;
        if (!AtEnd())
            ++m_Position;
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
                int32_t code = 0;
                for (int i = 0; i < 4; ++i)
                {
                    const int digit = AtEnd() ? -1 : HexValue(Next());
                    if (digit < 0)
                        mrt::Throw<mrt::FormatException>("A \\u escape needs four hexadecimal digits.");
                    code = code * 16 + digit;
                }
                text.push_back(static_cast<char16_t>(code));
                break;
            }
            default: break;
            }
        }
        return mrt::String::New(text);
    }

    mrt::Ref<mrt::Object> ManifestJson::Reader::ParseNumber()
    {
        const std::u16string word = NextWord();
        if (word.find(u'.') == std::u16string::npos)
        {
            int64_t value = 0;
            if (!mrt::TryParseInt64(word, value))
                value = 0;
            return mrt::BoxValue(value);
        }
        double value = 0.0;
        if (!mrt::TryParseDouble(word, value))
            value = 0.0;
        return mrt::BoxValue(value);
    }

    mrt::Ref<mrt::String> ManifestJson::Writer::Serialize(const mrt::Ref<mrt::Object>& obj)
    {
        mrt::Ref<Writer> writer = mrt::New<Writer>();
        writer->WriteValue(obj);
        return mrt::String::New(writer->m_Builder);
    }

    void ManifestJson::Writer::WriteValue(const mrt::Ref<mrt::Object>& value)
    {
        if (!value)
        {
            m_Builder += u"null";
            return;
        }
        if (const auto* text = dynamic_cast<const mrt::String*>(value.Get()))
        {
            WriteString(text->View());
            return;
        }
        if (const bool* flag = BoxedAs<bool>(value.Get()))
        {
            m_Builder += *flag ? u"true" : u"false";
            return;
        }
        // The list forms: lists and arrays of objects.
        const ManifestArray* list = dynamic_cast<const ManifestArray*>(value.Get());
        const auto* array = dynamic_cast<const mrt::Array<mrt::Ref<mrt::Object>>*>(value.Get());
        if (list != nullptr || array != nullptr)
        {
            m_Builder += u'[';
            const int32_t count = list ? list->Count() : array->Length();
            for (int32_t i = 0; i < count; ++i)
            {
                if (i > 0)
                    m_Builder += u',';
                WriteValue(list ? (*list)[i] : (*array)[i]);
            }
            m_Builder += u']';
            return;
        }
        if (const auto* object = dynamic_cast<const ManifestObject*>(value.Get()))
        {
            WriteObject(*object);
            return;
        }
        if (const char16_t* c = BoxedAs<char16_t>(value.Get()))
        {
            WriteString(std::u16string_view(c, 1));
            return;
        }
        WriteOther(value);
    }

    void ManifestJson::Writer::WriteObject(const ManifestObject& object)
    {
        m_Builder += u'{';
        bool first = true;
        for (const auto& pair : object)
        {
            if (!first)
                m_Builder += u',';
            first = false;
            WriteString(pair.Key->View());
            m_Builder += u':';
            WriteValue(pair.Value);
        }
        m_Builder += u'}';
    }

    void ManifestJson::Writer::WriteString(std::u16string_view text)
    {
        static constexpr char16_t kHex[] = u"0123456789abcdef";
        m_Builder += u'"';
        for (const char16_t c : text)
        {
            switch (c)
            {
            case u'"': m_Builder += u"\\\""; break;
            case u'\\': m_Builder += u"\\\\"; break;
            case u'\b': m_Builder += u"\\b"; break;
            case u'\f': m_Builder += u"\\f"; break;
            case u'\n': m_Builder += u"\\n"; break;
            case u'\r': m_Builder += u"\\r"; break;
            case u'\t': m_Builder += u"\\t"; break;
            default:
                if (c >= 32 && c <= 126)
                {
                    m_Builder += c;
                }
                else
                {
                    m_Builder += u"\\u";
                    for (int shift = 12; shift >= 0; shift -= 4)
                        m_Builder += kHex[(c >> shift) & 0xF];
                }
            }
        }
        m_Builder += u'"';
    }

    void ManifestJson::Writer::WriteOther(const mrt::Ref<mrt::Object>& value)
    {
        // Floating values round-trip, so that the text reads back as the
        // same number.
        const mrt::Object* o = value.Get();
        if (const float* f = BoxedAs<float>(o))
            m_Builder += FloatingText(mrt::FormatNumber(*f, u"R"));
        else if (const double* d = BoxedAs<double>(o))
            m_Builder += FloatingText(mrt::FormatNumber(*d, u"R"));
        else if (const int8_t* i8 = BoxedAs<int8_t>(o))
            m_Builder += mrt::FormatNumber(*i8);
        else if (const uint8_t* u8 = BoxedAs<uint8_t>(o))
            m_Builder += mrt::FormatNumber(*u8);
        else if (const int16_t* i16 = BoxedAs<int16_t>(o))
            m_Builder += mrt::FormatNumber(*i16);
        else if (const uint16_t* u16 = BoxedAs<uint16_t>(o))
            m_Builder += mrt::FormatNumber(*u16);
        else if (const int32_t* i32 = BoxedAs<int32_t>(o))
            m_Builder += mrt::FormatNumber(*i32);
        else if (const uint32_t* u32 = BoxedAs<uint32_t>(o))
            m_Builder += mrt::FormatNumber(*u32);
        else if (const int64_t* i64 = BoxedAs<int64_t>(o))
            m_Builder += mrt::FormatNumber(*i64);
        else if (const uint64_t* u64 = BoxedAs<uint64_t>(o))
            m_Builder += mrt::FormatNumber(*u64);
        else
            WriteString(value->ToString()->View());
    }
}
