// The XML property list, the entry points that tell the two forms apart,
// and the file forms of the writers.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "Platform/ManagedRuntime/Box.h"
#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/IO.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/plugin-helpers/SystemLibrary.h"
#include "game/plugin-helpers/project-tool/PlistCodec.h"

namespace Game::ProjectTool
{
    namespace
    {
        // libxml2 and ICU under it are opened by the first XML property list.
        struct XmlFunctions
        {
            // The pointer types are taken from libxml2's own declarations, so they follow the
            // headers the code is built with, while the functions themselves are looked up by name
            // at run time.
            decltype(&::xmlDocGetRootElement) DocGetRootElement = nullptr;
            decltype(&::xmlFreeDoc) FreeDoc = nullptr;
            decltype(&::xmlNodeGetContent) NodeGetContent = nullptr;
            decltype(&::xmlReadMemory) ReadMemory = nullptr;
            // The library's free function is a variable of its own.
            decltype(&::xmlFree) Free = nullptr;
        };

        // Each Find pairs a symbol name with the field of the same function. A function added to
        // XmlFunctions needs its own Find here, before Complete, or its pointer stays null and the
        // first call through it fails.
        XmlFunctions OpenXml()
        {
            XmlFunctions functions;
            PluginHelpers::SystemLibrary library("libxml2.so.2");
            library.Find("xmlDocGetRootElement", functions.DocGetRootElement);
            library.Find("xmlFreeDoc", functions.FreeDoc);
            library.Find("xmlNodeGetContent", functions.NodeGetContent);
            library.Find("xmlReadMemory", functions.ReadMemory);
            library.Find("xmlFree", functions.Free);
            library.Complete();
            return functions;
        }

        // The local static is filled by the first call, and the language makes that first call
        // thread-safe. If OpenXml throws, the static counts as not initialized and the next call
        // tries again.
        const XmlFunctions& Xml()
        {
            static const XmlFunctions s_Functions = OpenXml();
            return s_Functions;
        }

        // Marked noreturn so that callers need no return after it; Decode, for one, ends in this
        // call without returning a value.
        [[noreturn]] void Malformed(const std::string& what) { mrt::Throw<mrt::FormatException>("XML property list: " + what + "."); }

        std::string Name(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : ""; }

        // Gives the text of the node and of everything below it. xmlNodeGetContent returns a fresh
        // allocation that the caller owns, so the text is copied into a std::string first and then
        // given back through the library's own free function.
        std::string InnerText(const xmlNode* node)
        {
            xmlChar* text = Xml().NodeGetContent(node);
            std::string out = text ? reinterpret_cast<const char*>(text) : "";
            (*Xml().Free)(text);
            return out;
        }

        // The civil date of a day count from 1970-01-01, and back.
        int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d)
        {
            using namespace std::chrono;
            // Chrono does the calendar arithmetic: 1970-01-01 gives 0 and 1970-02-01 gives 31. A
            // day past the end of its month is carried into the next month instead of failing,
            // which ParseDate relies on to find such dates.
            return sys_days(year(static_cast<int>(y)) / month(static_cast<unsigned>(m)) / day(static_cast<unsigned>(d))).time_since_epoch().count();
        }

        constexpr int64_t kTicksPerSecond = mrt::DateTime::kTicksPerSecond;
        constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

        // "YYYY-MM-DDThh:mm:ss", an optional fraction, and "Z" or an offset
        // (none counts as UTC): as UTC ticks.
        mrt::DateTime ParseDate(const std::string& text)
        {
            // The %n is not counted in sscanf's result, so six fields are a full match. The
            // position must also be 19, which turns away shortened forms: 2024-1-5T00:00:00
            // matches six fields but ends at 17.
            int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
            if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19 || mo < 1 || mo > 12 ||
                d < 1 || d > 31 || h > 23 || mi > 59 || s > 59 || y < 1)
                Malformed("\"" + text + "\" is no date");
            size_t i = 19;
            int64_t fraction = 0;
            if (i < text.size() && text[i] == '.')
            {
                // Each digit is worth a tenth of the one before. At ten million ticks a second,
                // .25 adds 2 times 1000000 and 5 times 100000, or 2500000 ticks. Once scale has
                // come down to 1, further digits are still consumed but add nothing, so a longer
                // fraction is cut, not rounded.
                int64_t scale = kTicksPerSecond;
                ++i;
                const size_t start = i;
                for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
                    if (scale > 1)
                    {
                        scale /= 10;
                        fraction += (text[i] - '0') * scale;
                    }
                // A point with no digit after it is refused.
                if (i == start)
                    Malformed("\"" + text + "\" is no date");
            }
            int64_t offsetSeconds = 0;
            if (i < text.size() && text[i] == 'Z')
                ++i;
            else if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            {
                // The sign is skipped and exactly five characters such as 02:00 must follow, which
                // is why i then moves on by 6.
                int oh = 0, om = 0, n = 0;
                if (std::sscanf(text.c_str() + i + 1, "%2d:%2d%n", &oh, &om, &n) != 2 || n != 5 || oh > 14 || om > 59)
                    Malformed("\"" + text + "\" is no date");
                // The offset is how far the written time runs ahead of UTC, so it is subtracted
                // further down: 12:00:00+02:00 gives 7200 seconds and becomes 10:00:00 UTC.
                offsetSeconds = (text[i] == '+' ? 1 : -1) * (oh * 3600 + om * 60);
                i += 6;
            }
            // Whatever is left after the zone makes the whole text invalid, so trailing blanks are
            // refused too.
            if (i != text.size())
                Malformed("\"" + text + "\" is no date");
            const int64_t days = DaysFromCivil(y, mo, d);
            // Catches days the month does not have. 2023-02-30 is carried to 2 March, and the
            // first of the next month, 1 March, is not later than that, so the date is refused.
            // December compares with 1 January of the next year, since month 13 does not exist.
            if (DaysFromCivil(y, mo, 1) + d - 1 != days || (mo < 12 ? DaysFromCivil(y, mo + 1, 1) : DaysFromCivil(y + 1, 1, 1)) <= days)
                Malformed("\"" + text + "\" is no date");
            const int64_t ticks = mrt::DateTime::kUnixEpochTicks + days * kTicksPerDay +
                                  (int64_t(h) * 3600 + mi * 60 + s - offsetSeconds) * kTicksPerSecond + fraction;
            // An offset can push a time on the first day of year 1 below tick zero, as
            // 0001-01-01T00:00:00+01:00 does.
            if (ticks < 0)
                Malformed("\"" + text + "\" is no date");
            return mrt::DateTime(ticks, mrt::DateTimeKind::Utc);
        }

        // A local date-time's offset from UTC, from the machine's zone.
        int64_t LocalOffsetSeconds(int64_t utcSeconds)
        {
            const std::time_t t = static_cast<std::time_t>(utcSeconds);
            std::tm local{};
            localtime_r(&t, &local);
            return local.tm_gmtoff;
        }

        std::string DateText(const mrt::DateTime& value)
        {
            // Works in ticks from the Unix epoch, so dates before 1970 are negative from here on.
            // Any kind other than Utc is taken as local time.
            int64_t ticks = value.get_Ticks() - mrt::DateTime::kUnixEpochTicks;
            if (value.get_Kind() != mrt::DateTimeKind::Utc)
            {
                const int64_t seconds = ticks / kTicksPerSecond;
                // The zone lookup wants a UTC instant, but only local time is known. The inner
                // call treats the local time as UTC to get a first offset; the outer one looks
                // again at the corrected instant. In a zone one hour ahead, local 12:00 is first
                // looked up as 12:00 UTC, then as 11:00 UTC, which matters close to a clock
                // change.
                ticks -= LocalOffsetSeconds(seconds - LocalOffsetSeconds(seconds)) * kTicksPerSecond;
            }
            int64_t days = ticks / kTicksPerDay;
            int64_t rest = ticks % kTicksPerDay;
            // Division truncates toward zero, so a time before 1970 leaves a negative rest. One
            // second before the epoch gives day 0 and rest minus one second; the step back makes
            // it day -1 with 86399 seconds, printed as 1969-12-31T23:59:59.
            if (rest < 0)
            {
                rest += kTicksPerDay;
                --days;
            }
            using namespace std::chrono;
            const year_month_day ymd{sys_days{std::chrono::days{days}}};
            const int64_t seconds = rest / kTicksPerSecond;
            int64_t fraction = rest % kTicksPerSecond;
            char text[64];
            std::snprintf(text, sizeof(text), "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                          static_cast<unsigned>(ymd.day()), static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
                          static_cast<int>(seconds % 60));
            std::string out = text;
            if (fraction != 0)
            {
                // Padded to seven digits so that leading zeros count, then stripped of trailing
                // ones: 2500000 ticks print as .25 and 1 tick as .0000001. As the fraction is not
                // zero, at least one digit is left.
                char digits[16];
                std::snprintf(digits, sizeof(digits), "%07lld", static_cast<long long>(fraction));
                std::string f = digits;
                while (!f.empty() && f.back() == '0')
                    f.pop_back();
                out += "." + f;
            }
            return out + "Z";
        }

        mrt::Ref<mrt::Object> Decode(const xmlNode* node, int32_t depth);

        // Walks the children two at a time, a key and then its value. This works only because
        // ReadXml drops blank nodes; a comment between the elements still counts as a node and
        // raises, whether it stands in the key's or the value's place.
        mrt::Ref<mrt::Object> DecodeDict(const xmlNode* node, int32_t depth)
        {
            mrt::Ref<PlistDictionary> table = mrt::New<PlistDictionary>();
            const xmlNode* child = node->children;
            while (child != nullptr)
            {
                const xmlNode* value = child->next;
                if (value == nullptr)
                    Malformed("a dict holds an odd number of nodes");
                if (child->type != XML_ELEMENT_NODE || Name(child) != "key")
                    Malformed("a dict expected a key element");
                // A value that decodes to null is left out together with its key.
                if (mrt::Ref<mrt::Object> decoded = Decode(value, depth + 1))
                    table->Add(mrt::Str(InnerText(child)), decoded);
                child = value->next;
            }
            return table;
        }

        // Turns one element into a managed value and calls itself for containers, through
        // DecodeDict for a dict. The depth grows by one per level and is checked first, so a
        // deeply nested document raises a format error before it can exhaust the stack.
        mrt::Ref<mrt::Object> Decode(const xmlNode* node, int32_t depth)
        {
            if (depth > PlistCodec::kMaxDepth)
                Malformed("containers are nested too deep");
            // A node that is no element gets an empty name, matches none of the cases and reaches
            // the error at the end.
            const std::string name = node->type == XML_ELEMENT_NODE ? Name(node) : std::string();
            if (name == "dict")
                return DecodeDict(node, depth);
            if (name == "array")
            {
                mrt::Ref<PlistArray> list = mrt::New<PlistArray>();
                // Items that decode to null are skipped, so the items after them move up.
                for (const xmlNode* child = node->children; child != nullptr; child = child->next)
                    if (mrt::Ref<mrt::Object> item = Decode(child, depth + 1))
                        list->Add(item);
                return list;
            }
            if (name == "string")
                return mrt::Str(InnerText(node));
            if (name == "integer")
            {
                const std::string text = InnerText(node);
                char* end = nullptr;
                // strtoll sets errno on overflow but does not clear it on success, so an old error
                // would otherwise be taken for this one. The test for empty text is needed because
                // then end equals the text's end and the result would pass as 0. 2147483647 is
                // accepted, 2147483648 is not.
                errno = 0;
                const long long v = std::strtoll(text.c_str(), &end, 10);
                if (text.empty() || end != text.c_str() + text.size() || errno != 0 || v < INT32_MIN || v > INT32_MAX)
                    Malformed("\"" + text + "\" is no 32-bit integer");
                return mrt::BoxValue(static_cast<int32_t>(v));
            }
            if (name == "real")
            {
                const std::string text = InnerText(node);
                char* end = nullptr;
                const double v = std::strtod(text.c_str(), &end);
                // Empty text would pass the end test here as well, and read as 0.
                if (text.empty() || end != text.c_str() + text.size())
                    Malformed("\"" + text + "\" is no number");
                return mrt::BoxValue(v);
            }
            if (name == "true" || name == "false")
                return mrt::BoxValue(name == "true");
            if (name == "null")
                return nullptr;
            if (name == "date")
                return mrt::BoxValue(ParseDate(InnerText(node)));
            if (name == "data")
                return mrt::Convert::FromBase64String(mrt::Str(InnerText(node)));
            Malformed("the node \"" + (name.empty() ? std::string(node->type == XML_COMMENT_NODE ? "comment" : "text") : name) + "\" is no value");
        }

        class XmlWriter
        {
        public:
            // Picks the element by the value's runtime type and appends it to m_Out. Containers
            // recurse with a level one higher. Boxed numbers, dates and booleans are matched by
            // their exact class, so a new kind of value needs a branch of its own ahead of the
            // final throw.
            void Value(const mrt::Ref<mrt::Object>& value, int32_t level)
            {
                // Null is written as an empty string element, so it reads back as an empty string
                // and not as null.
                if (!value)
                {
                    Element(level, "string", "");
                    return;
                }
                if (auto text = mrt::As<mrt::String>(value))
                {
                    Element(level, "string", Escaped(text->ToUtf8()));
                    return;
                }
                mrt::ClassInfo* type = value->GetClass();
                if (type == mrt::TypeOf<int32_t>::Get() || type == mrt::TypeOf<int64_t>::Get())
                {
                    const long long v = type == mrt::TypeOf<int32_t>::Get() ? mrt::Unbox<int32_t>(value) : mrt::Unbox<int64_t>(value);
                    Element(level, "integer", std::to_string(v));
                    return;
                }
                if (auto table = mrt::As<PlistDictionary>(value))
                {
                    Open(level, "dict");
                    // A key and its value are siblings at the same level, in the order that
                    // DecodeDict expects.
                    table->ForEach([&](const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::Object>& v) {
                        Element(level + 1, "key", Escaped(key->ToUtf8()));
                        Value(v, level + 1);
                    });
                    Close(level, "dict");
                    return;
                }
                if (auto texts = mrt::As<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>>>(value))
                {
                    // Copied into a general dictionary so that the branch above writes it; a null
                    // text then comes out as an empty string element.
                    mrt::Ref<PlistDictionary> copy = mrt::New<PlistDictionary>();
                    texts->ForEach([&copy](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::String>& v) { copy->Set(k, v); });
                    Value(copy, level);
                    return;
                }
                if (auto list = mrt::As<PlistArray>(value))
                {
                    Open(level, "array");
                    for (int32_t i = 0; i < list->Count(); ++i)
                        Value((*list)[i], level + 1);
                    Close(level, "array");
                    return;
                }
                if (auto bytes = mrt::As<PlistBytes>(value))
                {
                    Element(level, "data", mrt::Convert::ToBase64String(bytes)->ToUtf8());
                    return;
                }
                if (type == mrt::TypeOf<double>::Get() || type == mrt::TypeOf<float>::Get())
                {
                    // Fifteen significant digits: the double 0.1 prints as 0.1, while the float
                    // 0.1 is widened first and prints as 0.100000001490116.
                    const double v = type == mrt::TypeOf<double>::Get() ? mrt::Unbox<double>(value) : double(mrt::Unbox<float>(value));
                    char text[40];
                    std::snprintf(text, sizeof(text), "%.15G", v);
                    Element(level, "real", text);
                    return;
                }
                if (type == mrt::TypeOf<mrt::DateTime>::Get())
                {
                    Element(level, "date", DateText(mrt::Unbox<mrt::DateTime>(value)));
                    return;
                }
                if (type == mrt::TypeOf<bool>::Get())
                {
                    // Booleans carry their value in the element's name and have no text, so
                    // Element does not fit them.
                    Indent(level);
                    m_Out += mrt::Unbox<bool>(value) ? "<true />\n" : "<false />\n";
                    return;
                }
                mrt::Throw<mrt::NotSupportedException>("XML property list: a value of type " + type->FullName() + " has no element.");
            }

            std::string& Out() { return m_Out; }

        private:
            // Each source character is replaced in a single pass, so the ampersand of an inserted
            // entity is not escaped again. Quotes can stay as they are because the result is used
            // as element content, not in attributes.
            static std::string Escaped(const std::string& text)
            {
                std::string out;
                for (const char c : text)
                    switch (c)
                    {
                    case '&': out += "&amp;"; break;
                    case '<': out += "&lt;"; break;
                    case '>': out += "&gt;"; break;
                    default: out += c; break;
                    }
                return out;
            }
            void Indent(int32_t level) { m_Out.append(static_cast<size_t>(level) * 2, ' '); }
            // Writes the text as it is given. Callers must pass strings and keys through Escaped
            // first; numbers, dates and base64 hold no character that needs it.
            void Element(int32_t level, const char* name, const std::string& text)
            {
                Indent(level);
                m_Out += std::string("<") + name + ">" + text + "</" + name + ">\n";
            }
            void Open(int32_t level, const char* name)
            {
                Indent(level);
                m_Out += std::string("<") + name + ">\n";
            }
            void Close(int32_t level, const char* name)
            {
                Indent(level);
                m_Out += std::string("</") + name + ">\n";
            }
            std::string m_Out;
        };

        // Written beside the target and moved over it once complete, so a
        // value that cannot be written leaves the file as it was.
        void WriteFile(const mrt::Ref<mrt::String>& path, const mrt::Ref<PlistBytes>& bytes)
        {
            const mrt::Ref<mrt::String> temporary = mrt::String::Concat(path, mrt::Str(".partial"));
            mrt::IO::File::WriteAllBytes(temporary, bytes);
            // The old file goes only after the new bytes are complete on disk, and it goes first
            // so that Move finds the name free.
            if (mrt::IO::File::Exists(path))
                mrt::IO::File::Delete(path);
            mrt::IO::File::Move(temporary, path);
        }

        // Copies the bytes one to one, with no terminator added; empty text gives an array of
        // length zero.
        mrt::Ref<PlistBytes> BytesOf(const std::string& text)
        {
            mrt::Ref<PlistBytes> bytes = PlistBytes::New(static_cast<int32_t>(text.size()));
            for (size_t i = 0; i < text.size(); ++i)
                (*bytes)[static_cast<int32_t>(i)] = static_cast<uint8_t>(text[i]);
            return bytes;
        }
    }

    mrt::Ref<mrt::Object> PlistCodec::ReadXml(const uint8_t* bytes, size_t size)
    {
        // xmlReadMemory takes its length as an int, so a larger size would not survive the cast
        // below.
        if (size > static_cast<size_t>(INT32_MAX))
            Malformed("the document is too large");
        // No network, no entities substituted, no document type loaded; blank
        // nodes between elements are not values.
        xmlDoc* document = Xml().ReadMemory(reinterpret_cast<const char*>(bytes), static_cast<int>(size), nullptr, nullptr,
                                            XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (document == nullptr)
            Malformed("the document is no XML");
        // Frees the document on every way out, including an exception from Decode. The decoded
        // values can outlive it because InnerText copies the text out of the tree.
        struct Free
        {
            xmlDoc* d;
            ~Free() { Xml().FreeDoc(d); }
        } free{document};
        const xmlNode* root = Xml().DocGetRootElement(document);
        if (root == nullptr || root->children == nullptr)
            Malformed("the document holds no value");
        // The value is the root's first child, at depth 0. The root's own name is not checked, and
        // a comment placed ahead of the value is decoded in its stead and raises.
        return Decode(root->children, 0);
    }

    mrt::Ref<mrt::Object> PlistCodec::Read(const mrt::Ref<PlistBytes>& bytes)
    {
        if (!bytes)
            mrt::Throw<mrt::ArgumentNullException>("bytes");
        const size_t size = static_cast<size_t>(bytes->Length());
        // An empty array has no element 0 whose address could be taken, so data stays null beside
        // a size of 0.
        const uint8_t* data = size > 0 ? &(*bytes)[0] : nullptr;
        if (HasBinarySignature(data, size))
            return ReadBinary(bytes);
        return ReadXml(data, size);
    }

    mrt::Ref<mrt::Object> PlistCodec::Read(const mrt::Ref<mrt::String>& path) { return Read(mrt::IO::File::ReadAllBytes(path)); }

    // The text is turned into UTF-8 bytes and then takes the same way as a file, signature test
    // included.
    mrt::Ref<mrt::Object> PlistCodec::ReadText(const mrt::Ref<mrt::String>& text)
    {
        if (!text)
            mrt::Throw<mrt::ArgumentNullException>("text");
        return Read(BytesOf(text->ToUtf8()));
    }

    mrt::Ref<mrt::Object> PlistCodec::Read(const mrt::Ref<mrt::Stream>& stream, PlistFormat format)
    {
        if (!stream)
            mrt::Throw<mrt::ArgumentNullException>("stream");
        // Only Auto rewinds; with an explicit format, reading starts wherever the stream stands.
        if (format == PlistFormat::Auto)
            stream->Seek(0, mrt::SeekOrigin::Begin);
        // The rest of the stream, in pieces, whatever its length says.
        std::string all;
        mrt::Ref<PlistBytes> buffer = PlistBytes::New(65536);
        for (;;)
        {
            // A read may return fewer bytes than asked for, so only the n bytes received are
            // appended, and the loop ends at the first read that yields none.
            const int32_t n = stream->Read(buffer, 0, buffer->Length());
            if (n <= 0)
                break;
            all.append(reinterpret_cast<const char*>(&(*buffer)[0]), static_cast<size_t>(n));
        }
        const uint8_t* data = reinterpret_cast<const uint8_t*>(all.data());
        if (format == PlistFormat::Binary || (format == PlistFormat::Auto && HasBinarySignature(data, all.size())))
        {
            // The binary way closes the stream before decoding; the XML way leaves it open for the
            // caller.
            stream->Close();
            return ReadBinary(BytesOf(all));
        }
        return ReadXml(data, all.size());
    }

    // The value starts at level 1 because the plist element around it is level 0. The text is
    // complete before it is returned, so an unsupported value raises before the overloads for a
    // path or a stream have written anything.
    mrt::Ref<mrt::String> PlistCodec::WriteXml(const mrt::Ref<mrt::Object>& value)
    {
        XmlWriter writer;
        writer.Out() = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<plist version=\"1.0\">\n";
        writer.Value(value, 1);
        writer.Out() += "</plist>";
        return mrt::Str(writer.Out());
    }

    void PlistCodec::WriteXml(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::String>& path)
    {
        WriteFile(path, BytesOf(WriteXml(value)->ToUtf8()));
    }

    void PlistCodec::WriteBinary(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::String>& path) { WriteFile(path, WriteBinary(value)); }

    namespace
    {
        // Writes at the stream's current position and then closes it, so the caller cannot add
        // anything afterwards.
        void WriteStream(const mrt::Ref<mrt::Stream>& stream, const mrt::Ref<PlistBytes>& bytes)
        {
            stream->Write(bytes, 0, bytes->Length());
            stream->Close();
        }
    }

    void PlistCodec::WriteXml(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::Stream>& stream)
    {
        if (!stream)
            mrt::Throw<mrt::ArgumentNullException>("stream");
        WriteStream(stream, BytesOf(WriteXml(value)->ToUtf8()));
    }

    void PlistCodec::WriteBinary(const mrt::Ref<mrt::Object>& value, const mrt::Ref<mrt::Stream>& stream)
    {
        if (!stream)
            mrt::Throw<mrt::ArgumentNullException>("stream");
        WriteStream(stream, WriteBinary(value));
    }
}
