/*
 * Turns mod-file JSON text into managed objects and managed objects back into JSON text. Decode
 * runs a Reader over the text: Value looks at the next token and hands containers to Object and
 * Array, which call Value again for their members, while one shared ok flag carries failure up
 * through all levels. Encode runs a Writer that walks the objects the same way, appends to a
 * single string and reports failure through its bool results. Decode also records its text and
 * error index in one process-wide LastDecode, so the error queries must be made before the next
 * Decode replaces that record.
 */
#include "game/plugin-helpers/project-tool/ProjectModJsonParser.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/plugin-helpers/project-tool/ProjectText.h"

namespace Game::ProjectTool
{
    namespace
    {
        // kNone stands both for the end of the text and for a character that starts no token. The
        // reader treats the two alike, as a failure.
        enum Token : int32_t
        {
            kNone = 0,
            kOpenBrace = 1,
            kCloseBrace = 2,
            kOpenBracket = 3,
            kCloseBracket = 4,
            kColon = 5,
            kComma = 6,
            kString = 7,
            kNumber = 8,
            kTrue = 9,
            kFalse = 10,
            kNull = 11,
        };

        // An errorIndex of -1 means success. It is also the starting state, so before the first
        // Decode the report reads as a success with an empty text.
        struct LastDecode
        {
            int32_t errorIndex = -1;
            mrt::Ref<mrt::String> text = mrt::Str(u"");
        };
        // For the process; never released at exit.
        LastDecode& Last()
        {
            static LastDecode& s_Last = *new LastDecode();
            return s_Last;
        }

        // Only gathers the run of characters that may belong to a number; whether the run is well
        // formed is left to strtod in Number(). For example 1-2 is gathered whole and then refused
        // there.
        bool IsNumberChar(char16_t c) { return (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'e' || c == u'E'; }

        // Reads through a view, so the string behind the text must outlive the reader. After a
        // failure m_Index stays where reading stopped, and Decode publishes it as the error index.
        class Reader
        {
        public:
            explicit Reader(std::u16string_view text) : m_Text(text) {}

            // Chooses by the peeked token, without consuming it, because String, Number, Object
            // and Array each start at their own first character. A null result with ok still true
            // is the JSON null, so callers must test ok and not the result.
            mrt::Ref<mrt::Object> Value(bool& ok, int32_t depth)
            {
                // The outermost value has depth 0, so depth 512 is still read and 513 fails. The
                // limit keeps a deeply nested text from exhausting the stack through recursion.
                if (depth > ProjectModJsonParser::kMaxDepth)
                {
                    ok = false;
                    return nullptr;
                }
                switch (Peek())
                {
                case kString:
                    return String(ok);
                case kNumber:
                    // A malformed number does not clear ok: Number() throws, and the exception
                    // passes through all levels and out of Decode.
                    return mrt::BoxValue(Number());
                case kOpenBrace:
                    return Object(ok, depth);
                case kOpenBracket:
                    return Array(ok, depth);
                case kTrue:
                    Next();
                    return mrt::BoxValue(true);
                case kFalse:
                    Next();
                    return mrt::BoxValue(false);
                case kNull:
                    Next();
                    return nullptr;
                // Comes here for a closing bracket, a colon, a comma or no token at all. Nothing
                // has been consumed, so the error index lies before the offending token and before
                // any blanks in front of it.
                default:
                    ok = false;
                    return nullptr;
                }
            }

            size_t Index() const { return m_Index; }

        private:
            void SkipBlanks()
            {
                while (m_Index < m_Text.size() && IsBlankChar(m_Text[m_Index]))
                    ++m_Index;
            }

            // The position must not lie beyond the end of the text, or the unsigned subtraction
            // would wrap. Next() calls it only with a character left.
            bool Spells(size_t at, std::u16string_view word) const
            {
                return m_Text.size() - at >= word.size() && m_Text.substr(at, word.size()) == word;
            }

            // Consumes leading blanks and one token, but of a string only the opening quote and of
            // a number only the first character. Strings and numbers are therefore recognized with
            // Peek() and then read whole by String() and Number(). A plus sign may occur inside a
            // number but does not start one.
            Token Next()
            {
                SkipBlanks();
                if (m_Index == m_Text.size())
                    return kNone;
                switch (m_Text[m_Index++])
                {
                case u'{': return kOpenBrace;
                case u'}': return kCloseBrace;
                case u'[': return kOpenBracket;
                case u']': return kCloseBracket;
                case u':': return kColon;
                case u',': return kComma;
                case u'"': return kString;
                case u'-':
                case u'0':
                case u'1':
                case u'2':
                case u'3':
                case u'4':
                case u'5':
                case u'6':
                case u'7':
                case u'8':
                case u'9':
                    return kNumber;
                default:
                    break;
                }
                // Takes back the character the switch consumed, so that the words are compared
                // from their first letter and an unknown character stays unconsumed when kNone is
                // returned.
                --m_Index;
                if (Spells(m_Index, u"false"))
                {
                    m_Index += 5;
                    return kFalse;
                }
                if (Spells(m_Index, u"true"))
                {
                    m_Index += 4;
                    return kTrue;
                }
                if (Spells(m_Index, u"null"))
                {
                    m_Index += 4;
                    return kNull;
                }
                return kNone;
            }

            // Restores the position from before the blanks, which is why String() and Number()
            // skip blanks again themselves.
            Token Peek()
            {
                const size_t saved = m_Index;
                const Token t = Next();
                m_Index = saved;
                return t;
            }

            enum class Step
            {
                Member,
                Closed,
                Failed,
            };
            // Before a container's member: commas are skipped (they are
            // optional and may repeat); the closing token ends the container.
            Step BeforeMember(Token close)
            {
                // Each round either returns or consumes one token, so the loop ends at the latest
                // with the text. In [1,,2] both commas are consumed before 2 is reported as a
                // member, and [,] gives an empty list.
                for (;;)
                {
                    const Token t = Peek();
                    if (t == kNone)
                        return Step::Failed;
                    if (t != kComma && t != close)
                        return Step::Member;
                    Next();
                    if (t == close)
                        return Step::Closed;
                }
            }

            mrt::Ref<mrt::Object> Object(bool& ok, int32_t depth)
            {
                mrt::Ref<JsonTable> table = mrt::New<JsonTable>();
                // Value() only peeked at the opening brace, so it is consumed here.
                Next();
                for (Step step = BeforeMember(kCloseBrace); step != Step::Closed; step = BeforeMember(kCloseBrace))
                {
                    mrt::Ref<mrt::String> key = step == Step::Member ? String(ok) : nullptr;
                    // The order of the tests matters: after a failed step or key, Next() is not
                    // called, and the error index stays where that failure left it.
                    if (step == Step::Failed || !ok || Next() != kColon)
                    {
                        ok = false;
                        return nullptr;
                    }
                    mrt::Ref<mrt::Object> value = Value(ok, depth + 1);
                    if (!ok)
                        return nullptr;
                    table->Set(key, value);
                }
                return table;
            }

            mrt::Ref<mrt::Object> Array(bool& ok, int32_t depth)
            {
                mrt::Ref<JsonList> list = mrt::New<JsonList>();
                Next();
                for (Step step = BeforeMember(kCloseBracket); step != Step::Closed; step = BeforeMember(kCloseBracket))
                {
                    // A JSON null is a real element and is added as a null item. Only ok tells it
                    // apart from a failed element, whose result is null too.
                    mrt::Ref<mrt::Object> value = step == Step::Member ? Value(ok, depth + 1) : nullptr;
                    if (step == Step::Failed || !ok)
                    {
                        ok = false;
                        return nullptr;
                    }
                    list->Add(value);
                }
                return list;
            }

            // The opening quote is consumed whatever it is.
            mrt::Ref<mrt::String> String(bool& ok)
            {
                // Both callers have peeked a token first, so a character is left after the blanks
                // and the step over it stays within the text.
                SkipBlanks();
                ++m_Index;
                std::u16string out;
                while (m_Index < m_Text.size())
                {
                    const char16_t c = m_Text[m_Index++];
                    if (c == u'"')
                        return mrt::String::New(out);
                    if (c != u'\\')
                    {
                        out += c;
                        continue;
                    }
                    // A backslash as the very last character has nothing to escape, and the string
                    // counts as unterminated.
                    if (m_Index == m_Text.size())
                        break;
                    switch (const char16_t e = m_Text[m_Index++])
                    {
                    case u'"':
                    case u'\\':
                    case u'/': out += e; break;
                    case u'b': out += u'\b'; break;
                    case u'f': out += u'\f'; break;
                    case u'n': out += u'\n'; break;
                    case u'r': out += u'\r'; break;
                    case u't': out += u'\t'; break;
                    case u'u':
                        // Fewer than four characters are left for the digits. Moving to the end
                        // makes the error index equal to the length of the text.
                        if (m_Text.size() - m_Index < 4)
                        {
                            m_Index = m_Text.size();
                            ok = false;
                            return nullptr;
                        }
                        out += ProjectModJsonParser::kEscapeOpening;
                        out += m_Text.substr(m_Index, 4);
                        out += ProjectModJsonParser::kEscapeClosing;
                        m_Index += 4;
                        break;
                    default:
                        // Dropped with its backslash.
                        break;
                    }
                }
                // Reached when the text runs out before the closing quote.
                ok = false;
                return nullptr;
            }

            double Number()
            {
                SkipBlanks();
                const size_t start = m_Index;
                while (m_Index < m_Text.size() && IsNumberChar(m_Text[m_Index]))
                    ++m_Index;
                const std::u16string_view run = m_Text.substr(start, m_Index - start);
                // Narrowing to char loses nothing, since IsNumberChar admits only ASCII
                // characters.
                const std::string text(run.begin(), run.end());
                char* end = nullptr;
                const double value = text.empty() ? 0.0 : std::strtod(text.c_str(), &end);
                // strtod must have used the whole run: 1.5e3 gives 1500, while in 1-2 it stops at
                // the minus sign and the number is refused. An empty run is tested first because
                // strtod was not called for it and end is still null.
                if (text.empty() || end != text.c_str() + text.size())
                    mrt::Throw<mrt::FormatException>("The input string '" + text + "' was not in a correct format.");
                return value;
            }

            std::u16string_view m_Text;
            size_t m_Index = 0;
        };

        // Appends to m_Out as it walks, so after a failure m_Out holds a partial document. Encode
        // returns nothing in that case and does not ask for the text.
        class Writer
        {
        public:
            bool Value(const mrt::Ref<mrt::Object>& value, int32_t depth)
            {
                if (!value)
                {
                    m_Out += u"null";
                    return true;
                }
                // The limit matches the reader's. It also ends the walk through a container that
                // holds itself, which then fails instead of recursing without end. Null is written
                // before this test, at whatever depth it stands.
                if (depth > ProjectModJsonParser::kMaxDepth)
                    return false;
                if (auto array = mrt::As<mrt::Array<mrt::Ref<mrt::Object>>>(value))
                    return Sequence(array->Length(), [&array](int32_t i) { return (*array)[i]; }, depth);
                if (auto text = mrt::As<mrt::String>(value))
                {
                    String(text->View());
                    return true;
                }
                mrt::ClassInfo* type = value->GetClass();
                if (type == mrt::TypeOf<char16_t>::Get())
                {
                    const char16_t c = mrt::Unbox<char16_t>(value);
                    String(std::u16string_view(&c, 1));
                    return true;
                }
                if (auto table = mrt::As<JsonTable>(value))
                    return Table(*table, depth);
                if (auto texts = mrt::As<TextTable>(value))
                {
                    // Copied into a JsonTable so that Table() serves both kinds of dictionary; the
                    // copy lives only for this call.
                    mrt::Ref<JsonTable> copy = mrt::New<JsonTable>();
                    texts->ForEach([&copy](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::String>& v) { copy->Set(k, v); });
                    return Table(*copy, depth);
                }
                if (auto list = mrt::As<JsonList>(value))
                    return Sequence(list->Count(), [&list](int32_t i) { return (*list)[i]; }, depth);
                if (type == mrt::TypeOf<bool>::Get())
                {
                    m_Out += mrt::Unbox<bool>(value) ? u"true" : u"false";
                    return true;
                }
                double number = 0;
                if (!AsNumber(value, type, number))
                    return false;
                Number(number);
                return true;
            }

            mrt::Ref<mrt::String> Text() const { return mrt::String::New(m_Out); }
            void Reserve(size_t n) { m_Out.reserve(n); }

        private:
            // Compares the exact class, because Unbox needs the matching type. All numbers pass
            // through double, so a 64-bit integer beyond 2 to the 53rd may lose its last digits:
            // 9007199254740993 is written as 9.00719925474099E+15.
            static bool AsNumber(const mrt::Ref<mrt::Object>& value, mrt::ClassInfo* type, double& out)
            {
#define VZ_JSON_NUMBER(T)                                                                                                                  \
    if (type == mrt::TypeOf<T>::Get())                                                                                                     \
    {                                                                                                                                      \
        out = static_cast<double>(mrt::Unbox<T>(value));                                                                                   \
        return true;                                                                                                                       \
    }
                VZ_JSON_NUMBER(double)
                VZ_JSON_NUMBER(float)
                VZ_JSON_NUMBER(int32_t)
                VZ_JSON_NUMBER(int64_t)
                VZ_JSON_NUMBER(uint32_t)
                VZ_JSON_NUMBER(uint64_t)
                VZ_JSON_NUMBER(int16_t)
                VZ_JSON_NUMBER(uint16_t)
                VZ_JSON_NUMBER(int8_t)
                VZ_JSON_NUMBER(uint8_t)
#undef VZ_JSON_NUMBER
                return false;
            }

            // An array of count items, each read by index.
            template <class Item> bool Sequence(int32_t count, Item item, int32_t depth)
            {
                m_Out += u'[';
                for (int32_t i = 0; i < count; ++i)
                {
                    if (i > 0)
                        m_Out += u',';
                    if (!Value(item(i), depth + 1))
                        return false;
                }
                m_Out += u']';
                return true;
            }

            bool Table(const JsonTable& table, int32_t depth)
            {
                m_Out += u'{';
                bool first = true;
                bool ok = true;
                table.ForEach([&](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& value) {
                    // The callback cannot stop ForEach, so after the first failed value the
                    // remaining calls do nothing, and ok carries the failure out of the walk.
                    if (!ok)
                        return;
                    if (!first)
                        m_Out += u',';
                    first = false;
                    String(mrt::ViewOf(key));
                    m_Out += u':';
                    ok = Value(value, depth + 1);
                });
                m_Out += u'}';
                return ok;
            }

            void String(std::u16string_view text)
            {
                m_Out += u'"';
                for (const char16_t c : text)
                    switch (c)
                    {
                    case u'"': m_Out += u"\\\""; break;
                    case u'\\': m_Out += u"\\\\"; break;
                    case u'\b': m_Out += u"\\b"; break;
                    case u'\f': m_Out += u"\\f"; break;
                    case u'\n': m_Out += u"\\n"; break;
                    case u'\r': m_Out += u"\\r"; break;
                    case u'\t': m_Out += u"\\t"; break;
                    default:
                        if (c >= 32 && c <= 126)
                            m_Out += c;
                        else
                        {
                            // A backslash, the letter u, four digits and the terminator take seven
                            // bytes.
                            char hex[8];
                            std::snprintf(hex, sizeof(hex), "\\u%04x", static_cast<unsigned>(c));
                            for (const char* p = hex; *p; ++p)
                                m_Out += static_cast<char16_t>(*p);
                        }
                        break;
                    }
                m_Out += u'"';
            }

            // Up to 15 significant digits in the general form; a number
            // that is not finite has no JSON form and is written as null.
            void Number(double value)
            {
                if (!std::isfinite(value))
                {
                    m_Out += u"null";
                    return;
                }
                char text[40];
                // G drops trailing zeros and turns to an exponent for large and small values: 3.0
                // is written as 3 and 1e20 as 1E+20. Reader::Number accepts both forms. The
                // longest result has 22 characters, well within the buffer.
                std::snprintf(text, sizeof(text), "%.15G", value);
                for (const char* p = text; *p; ++p)
                    m_Out += static_cast<char16_t>(*p);
            }

            std::u16string m_Out;
        };
    }

    mrt::Ref<mrt::Object> ProjectModJsonParser::Decode(const mrt::Ref<mrt::String>& text)
    {
        // Recorded before reading starts. For a missing text the record holds an empty one, so
        // LastErrorSnippet is empty even though the error index of the earlier call remains.
        Last().text = text ? text : mrt::Str(u"");
        if (!text)
            return nullptr;
        Reader reader(text->View());
        bool ok = true;
        mrt::Ref<mrt::Object> value = reader.Value(ok, 0);
        // Success means that one value was read; whatever follows it in the text is not looked at.
        // An exception from a malformed number leaves Decode before this line.
        Last().errorIndex = ok ? -1 : static_cast<int32_t>(reader.Index());
        return value;
    }

    // A null value is encoded as the text null; a null result means that the value could not be
    // written. The 2000 characters are only a first reservation, and the text grows beyond them
    // when needed.
    mrt::Ref<mrt::String> ProjectModJsonParser::Encode(const mrt::Ref<mrt::Object>& value)
    {
        Writer writer;
        writer.Reserve(2000);
        if (!writer.Value(value, 0))
            return nullptr;
        return writer.Text();
    }

    bool ProjectModJsonParser::LastDecodeSucceeded() { return Last().errorIndex == -1; }
    int32_t ProjectModJsonParser::LastErrorIndex() { return Last().errorIndex; }

    mrt::Ref<mrt::String> ProjectModJsonParser::LastErrorSnippet()
    {
        const LastDecode& last = Last();
        if (last.errorIndex == -1)
            return mrt::Str(u"");
        const int32_t length = last.text->Length();
        if (length == 0)
            return mrt::Str(u"");
        // With a text of 10 characters and error index 8, from is 3 and to is 9, so the last seven
        // characters are returned.
        const int32_t from = std::max(last.errorIndex - 5, 0);
        const int32_t to = std::min(last.errorIndex + 15, length - 1);
        // Within one Decode the index is at most the length of the text, so from stays in range.
        // The test covers an index that was kept while the text was replaced.
        if (from > to)
            return mrt::Str(u"");
        return last.text->Substring(from, to - from + 1);
    }

    // A document that decodes to another type gives null here while LastDecodeSucceeded still
    // answers true, so callers that report errors need to tell the two cases apart.
    mrt::Ref<JsonList> ProjectModJsonParser::DecodeList(const mrt::Ref<mrt::String>& text) { return mrt::As<JsonList>(Decode(text)); }
    mrt::Ref<JsonTable> ProjectModJsonParser::DecodeTable(const mrt::Ref<mrt::String>& text) { return mrt::As<JsonTable>(Decode(text)); }
}
