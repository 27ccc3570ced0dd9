#include "Modules/JSONSerialize/JsonReadVisitor.h"

#include <charconv>
#include <limits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/serialize/TypeConversions.h"

namespace
{
    // The iterative parser keeps its state on a heap stack, so no nesting
    // depth of outside text can exhaust the call stack. Numbers arrive as
    // their text and are converted here (SendNumber): the library's
    // own full-precision conversion misreads a zero mantissa with a large
    // exponent ("0e232") and reaches undefined behaviour doing it.
    constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseNanAndInfFlag |
                                     rapidjson::kParseNumbersAsStringsFlag;
    constexpr size_t kParseStackCapacity = 1024;

    // Whether a number written as digits, fraction and exponent has a
    // magnitude below 1 (only asked of numbers out of the double range,
    // which lie hundreds of decades from 1).
    bool MagnitudeBelowOne(const char* text, const char* end)
    {
        int64_t decade = 0;
        bool seenDigit = false, afterPoint = false;
        const char* p = text;
        for (; p != end && *p != 'e' && *p != 'E'; ++p)
        {
            if (*p == '.')
                afterPoint = true;
            else if (*p >= '1' && *p <= '9')
            {
                if (!seenDigit && afterPoint)
                    break;
                seenDigit = true;
                if (!afterPoint)
                    ++decade;
            }
            else if (*p == '0')
            {
                if (seenDigit && !afterPoint)
                    ++decade;
                else if (afterPoint && !seenDigit)
                    --decade;
            }
        }
        while (p != end && *p != 'e' && *p != 'E')
            ++p;
        int64_t exponent = 0;
        if (p != end)
        {
            ++p;
            bool negative = false;
            if (p != end && (*p == '+' || *p == '-'))
                negative = *p++ == '-';
            for (; p != end && *p >= '0' && *p <= '9' && exponent < 100000; ++p)
                exponent = exponent * 10 + (*p - '0');
            if (negative)
                exponent = -exponent;
        }
        return decade + exponent <= 0;
    }

    // The powers of ten a double holds exactly.
    constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

    // The fraction and exponent that follow `mantissa` (its `digitCount`
    // integer digits already read), when the whole value is a mantissa of
    // at most 2^53 times a power of ten of at most 22 either way: both
    // factors are exact doubles, so one multiplication or division rounds
    // the value correctly, as the full conversion would. Numbers of game
    // data are nearly all of this kind; anything else answers false and
    // goes to the full conversion.
    inline bool ExactDecimalToDouble(uint64_t mantissa, int digitCount, const char* p, const char* end, double& out)
    {
        int exponent = 0;
        unsigned digit;
        if (p != end && *p == '.')
        {
            const char* fraction = ++p;
            for (; p != end && (digit = (unsigned)(unsigned char)*p - (unsigned)'0') <= 9 && digitCount < 20; ++p, ++digitCount)
                mantissa = mantissa * 10u + digit;
            if (p == fraction)
                return false;
            exponent = -(int)(p - fraction);
        }
        if (p != end && (*p == 'e' || *p == 'E'))
        {
            ++p;
            bool negative = false;
            if (p != end && (*p == '+' || *p == '-'))
                negative = *p++ == '-';
            const char* first = p;
            int written = 0;
            for (; p != end && (digit = (unsigned)(unsigned char)*p - (unsigned)'0') <= 9 && written < 1000; ++p)
                written = written * 10 + (int)digit;
            if (p == first)
                return false;
            exponent += negative ? -written : written;
        }
        if (p != end || digitCount > 19 || mantissa > (uint64_t(1) << 53) || exponent < -22 || exponent > 22)
            return false;
        const double value = (double)mantissa;
        out = exponent < 0 ? value / kExactPowersOfTen[-exponent] : value * kExactPowersOfTen[exponent];
        return true;
    }

    // A number goes to a sink with the parser's own events (Int, Uint, Int64,
    // Uint64, Double): in the parse the document itself, else a JsonNumber.
    struct JsonNumberSink
    {
        JsonNumber number;
        bool Int(int i) { return Signed(JsonNumber::kInt, i); }
        bool Int64(int64_t i) { return Signed(JsonNumber::kInt64, i); }
        bool Uint(unsigned u) { return Unsigned(JsonNumber::kUint, u); }
        bool Uint64(uint64_t u) { return Unsigned(JsonNumber::kUint64, u); }
        bool Double(double d)
        {
            number.kind = JsonNumber::kDouble;
            number.d = d;
            return true;
        }

    private:
        bool Signed(JsonNumber::Kind kind, int64_t i)
        {
            number.kind = kind;
            number.i64 = i;
            return true;
        }
        bool Unsigned(JsonNumber::Kind kind, uint64_t u)
        {
            number.kind = kind;
            number.u64 = u;
            return true;
        }
    };

    // The integer kinds the parser itself gives: 32 bits where they fit,
    // else 64; false (nothing sent) where only a double holds it.
    template<class Sink>
    inline bool SendInteger(bool minus, uint64_t magnitude, Sink& sink, bool& accepted)
    {
        if (!minus)
            accepted = magnitude <= 0xFFFFFFFFull ? sink.Uint((unsigned)magnitude) : sink.Uint64(magnitude);
        else if (magnitude <= 0x80000000ull)
            accepted = sink.Int((int)-(int64_t)magnitude);
        else if (magnitude <= 0x8000000000000000ull)
            accepted = sink.Int64((int64_t)(0 - magnitude));
        else
            return false;
        return true;
    }

    // Every number the quick forms below leave: the words, integers of
    // more than 19 digits and the decimals that need the full conversion.
    template<class Sink>
    [[gnu::noinline]] bool SendFullNumber(const char* text, const char* end, Sink& sink)
    {
        const bool minus = text != end && text[0] == '-';
        const char* digits = minus ? text + 1 : text;
        if (digits != end && (*digits == 'N' || *digits == 'I'))
        {
            return sink.Double(*digits == 'N' ? std::numeric_limits<double>::quiet_NaN()
                                              : (minus ? -std::numeric_limits<double>::infinity()
                                                       : std::numeric_limits<double>::infinity()));
        }
        // Digits only make an integer; the library's conversion knows where
        // 64 bits end.
        const char* p = digits;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        if (p != digits && p == end)
        {
            uint64_t magnitude = 0;
            const std::from_chars_result r = std::from_chars(digits, end, magnitude);
            bool accepted = false;
            if (r.ec == std::errc() && r.ptr == end && SendInteger(minus, magnitude, sink, accepted))
                return accepted;
        }
        double value = 0.0;
        const std::from_chars_result r = std::from_chars(text, end, value, std::chars_format::general);
        if (r.ec == std::errc::result_out_of_range)
        {
            // Rounded to zero or beyond the largest double.
            value = MagnitudeBelowOne(digits, end) ? 0.0 : std::numeric_limits<double>::infinity();
            if (minus)
                value = -value;
        }
        else if (r.ec != std::errc())
        {
            value = 0.0;
        }
        return sink.Double(value);
    }

    // The conversion, kept in line where the parser meets a number. Up to
    // 19 digits cannot pass 64 bits, so they are summed as they are
    // checked; an integer of that many digits or a short decimal is done
    // here, the rest by the full conversion.
    template<class Sink>
    [[gnu::always_inline]] inline bool SendNumber(const char* text, size_t length, Sink& sink)
    {
        const char* end = text + length;
        const bool minus = length > 0 && text[0] == '-';
        const char* digits = minus ? text + 1 : text;
        const char* p = digits;
        uint64_t magnitude = 0;
        for (unsigned digit; p != end && (digit = (unsigned)(unsigned char)*p - (unsigned)'0') <= 9; ++p)
            magnitude = magnitude * 10u + digit;
        const ptrdiff_t integerDigits = p - digits;
        if (integerDigits > 0 && integerDigits <= 19)
        {
            bool accepted = false;
            double value;
            if (p == end)
            {
                if (SendInteger(minus, magnitude, sink, accepted))
                    return accepted;
            }
            else if (ExactDecimalToDouble(magnitude, (int)integerDigits, p, end, value))
                return sink.Double(minus ? -value : value);
        }
        return SendFullNumber(text, end, sink);
    }

    // Forwards the parser's events to the document, numbers converted.
    class NumberConvertingHandler
    {
    public:
        explicit NumberConvertingHandler(JsonReadDocument& document) : m_Document(document) {}

        bool Null() { return m_Document.Null(); }
        bool Bool(bool b) { return m_Document.Bool(b); }
        bool Int(int i) { return m_Document.Int(i); }
        bool Uint(unsigned i) { return m_Document.Uint(i); }
        bool Int64(int64_t i) { return m_Document.Int64(i); }
        bool Uint64(uint64_t i) { return m_Document.Uint64(i); }
        bool Double(double d) { return m_Document.Double(d); }
        bool String(const char* str, rapidjson::SizeType length, bool copy) { return m_Document.String(str, length, copy); }
        bool StartObject() { return m_Document.StartObject(); }
        bool Key(const char* str, rapidjson::SizeType length, bool copy) { return m_Document.Key(str, length, copy); }
        bool EndObject(rapidjson::SizeType count) { return m_Document.EndObject(count); }
        bool StartArray() { return m_Document.StartArray(); }
        bool EndArray(rapidjson::SizeType count) { return m_Document.EndArray(count); }

        bool RawNumber(const char* str, rapidjson::SizeType length, bool) { return SendNumber(str, length, m_Document); }

    private:
        JsonReadDocument& m_Document;
    };

    // The parser's streams, as the library's, with their white-space skip
    // kept in line at each of the parser's calls: it is the parser's most
    // frequent loop, and the compiler stopped inlining the library's
    // generic skip as the parser's instantiation grew. The overloads below
    // are found for these types alone, ahead of the library's template.
    struct ParseStream : rapidjson::StringStream
    {
        using rapidjson::StringStream::StringStream;
    };
    struct InsituParseStream : rapidjson::InsituStringStream
    {
        using rapidjson::InsituStringStream::InsituStringStream;
    };

    template<class Stream>
    [[gnu::always_inline]] inline void SkipJsonWhitespace(Stream& stream)
    {
        auto* p = stream.src_;
        while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')
            ++p;
        stream.src_ = p;
    }
    [[gnu::always_inline]] inline void SkipWhitespace(ParseStream& stream) { SkipJsonWhitespace(stream); }
    [[gnu::always_inline]] inline void SkipWhitespace(InsituParseStream& stream) { SkipJsonWhitespace(stream); }
}

namespace rapidjson
{
    // The library copies its string streams into locals while it parses;
    // these are string streams too.
    template<>
    struct StreamTraits<ParseStream>
    {
        enum { copyOptimization = 1 };
    };
    template<>
    struct StreamTraits<InsituParseStream>
    {
        enum { copyOptimization = 1 };
    };
}

namespace
{
    template<unsigned Flags, class Stream>
    struct DocumentParse
    {
        Stream& stream;
        rapidjson::ParseResult& result;
        bool operator()(JsonReadDocument& document)
        {
            rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, JsonTempAllocator> reader(nullptr);
            NumberConvertingHandler handler(document);
            result = reader.template Parse<Flags>(stream, handler);
            return !result.IsError();
        }
    };
}

JsonNumber JsonNumberFromText(const char* text, size_t length)
{
    JsonNumberSink sink;
    SendNumber(text, length, sink);
    return sink.number;
}

InstanceID JsonResolveLoadedInstanceID(InstanceID id, const RuntimeTypeRecord* type)
{
    if (id == 0)
        return 0;
    Object* object = FindObjectInRegistry(id);
    if (object == nullptr || (type != nullptr && !object->Is(type)))
        return 0;
    return id;
}

JsonReadVisitor::JsonReadVisitor(const char* text, uint32_t flags, MemLabelId label, bool inSitu)
    : m_Flags(flags)
    , m_Label(label)
    , m_DeclaredVersion(1)
    , m_CurrentTypeName(nullptr)
    , m_DidRead(false)
    , m_CurrentNode(nullptr)
    , m_Frames(kMemTempAlloc)
    , m_ElementCounters(kMemTempAlloc)
    , m_Document(nullptr, kParseStackCapacity, nullptr)
{
    m_Frames.reserve(64);
    m_Frames.push_back(Frame{-1, 0});
    m_ElementCounters.push_back(0);
    if (inSitu)
    {
        InsituParseStream stream(const_cast<char*>(text != nullptr ? text : ""));
        DocumentParse<kParseFlags | rapidjson::kParseInsituFlag, InsituParseStream> parse{stream, m_ParseResult};
        m_Document.Populate(parse);
    }
    else
    {
        ParseStream stream(text != nullptr ? text : "");
        DocumentParse<kParseFlags, ParseStream> parse{stream, m_ParseResult};
        m_Document.Populate(parse);
    }
    m_CurrentNode = &m_Document;
}

JsonReadVisitor::~JsonReadVisitor() = default;

void JsonReadVisitor::ReportUnexpectedNodeType()
{
    ReportLogEntry(MakeLogEntry("Unexpected node type.", kLogModeError, __LINE__));
}

const JsonReadValue* JsonReadVisitor::DirectLookup(const JsonReadValue* parent, const char* name)
{
    if (parent == nullptr)
        return nullptr;
    if (parent->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        return FindObjectMember(*parent, name, std::strlen(name));
    }
    if (parent->IsArray())
    {
        // Successive unnamed reads walk the array; past its end nothing is found.
        uint32_t& counter = m_ElementCounters.back();
        if (counter >= parent->Size())
            return nullptr;
        return &(*parent)[counter++];
    }
    return nullptr;
}

const JsonReadValue* JsonReadVisitor::FindMemberAfterMiss(const char* typeName, const JsonReadValue* parent, const char* name)
{
    if (parent != nullptr && parent->IsArray())
    {
        if (const JsonReadValue* found = DirectLookup(parent, name))
            return found;
    }
    if (typeName == nullptr || name == nullptr)
        return nullptr;
    const std::set<std::string>* oldNames = FindFieldRenames(typeName, name);
    if (oldNames == nullptr)
        return nullptr;
    for (const std::string& oldName : *oldNames)
    {
        if (const JsonReadValue* found = DirectLookup(parent, oldName.c_str()))
            return found;
    }
    return nullptr;
}

int JsonReadVisitor::GetDataVersion()
{
    Frame& top = m_Frames.back();
    if (top.version == -1)
    {
        const JsonReadValue* versionNode = m_CurrentNode != nullptr && m_CurrentNode->IsObject()
                                               ? DirectLookup(m_CurrentNode, "serializedVersion")
                                               : nullptr;
        if (versionNode != nullptr)
        {
            int32_t version = 1;
            JsonConvert(*versionNode, version, 0);
            top.version = version;
        }
        else
            top.version = 1;
    }
    return top.version;
}

void JsonReadVisitor::ReadGradient(Gradient& gradient)
{
    static const char* const kKeyNames[Gradient::kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[Gradient::kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[Gradient::kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                                   "atime4", "atime5", "atime6", "atime7"};
    SetVersion(2);
    const bool byteKeys = GetDataVersion() <= 1;
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        if (byteKeys)
        {
            // Old data stores each key as four bytes; an absent key keeps its colour.
            ColorRGBA32 bytes(0, 0, 0, 0);
            if (Transfer(bytes, kKeyNames[i], kFieldMetaRecorded))
                gradient.m_Keys[i] = ColorFromBytes(bytes);
        }
        else
            Transfer(gradient.m_Keys[i], kKeyNames[i], kFieldMetaRecorded);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_ColorTimes[i], kColorTimeNames[i], kFieldMetaRecorded);
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
        Transfer(gradient.m_AlphaTimes[i], kAlphaTimeNames[i], kFieldMetaRecorded);
    Transfer(gradient.m_Mode, "m_Mode", kFieldMetaRecorded);
    Transfer(gradient.m_NumColorKeys, "m_NumColorKeys", kFieldMetaRecorded);
    Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys", kFieldMetaRecorded);
    // Text may claim more keys than a gradient holds; evaluation must not
    // read past the eight.
    if (gradient.m_NumColorKeys > Gradient::kMaxKeys)
        gradient.m_NumColorKeys = Gradient::kMaxKeys;
    if (gradient.m_NumAlphaKeys > Gradient::kMaxKeys)
        gradient.m_NumAlphaKeys = Gradient::kMaxKeys;
    gradient.SwitchToColorKeysFromConstant();
    gradient.SwitchToAlphaKeysFromConstant();
}
