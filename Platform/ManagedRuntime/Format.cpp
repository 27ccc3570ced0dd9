// Composite and numeric formatting of the class library, in this order:
//   number to text: digits, rounding, grouping, fixed, exponent, general
//   standard and custom numeric format strings (ParseStandard .. FormatNumberValue)
//   parsing cores of integers and floating-point numbers
//   the format entry points (FormatInteger .. FormatArray)
//   TryParse and Parse of each type

#include "Platform/ManagedRuntime/Format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

namespace {

[[noreturn]] void BadFormat() { Throw<FormatException>("Input string was not in a correct format."); }

// A decimal number as the formatters see it: 0.d1d2d3... x 10^exponent.
struct Number
{
    bool negative = false;
    std::string digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;
};

void Trim(Number& n)
{
    size_t end = n.digits.find_last_not_of('0');
    n.digits.resize(end == std::string::npos ? 0 : end + 1);
    if (n.digits.empty())
        n.exponent = 0;
}

Number FromUnsigned(uint64_t v, bool negative)
{
    Number n;
    n.negative = negative;
    n.digits = std::to_string(v);
    if (v == 0)
        n.digits.clear();
    n.exponent = static_cast<int>(n.digits.size());
    Trim(n);
    if (!n.digits.empty())
        n.exponent = static_cast<int>(std::to_string(v).size());
    return n;
}

Number FromInteger(int64_t v)
{
    uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    return FromUnsigned(mag, v < 0);
}

// The value rounded to `precision` significant digits, as the runtime's
// number conversion does before any format is applied.
Number FromDouble(double v, int precision)
{
    Number n;
    n.negative = std::signbit(v);
    if (v == 0)
    {
        n.negative = false;
        return n;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*e", precision - 1, std::fabs(v));
    const char* p = buf;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            n.digits.push_back(*p);
    int e = *p == 'e' ? std::atoi(p + 1) : 0;
    n.exponent = e + 1;
    size_t first = n.digits.find_first_not_of('0');
    if (first == std::string::npos)
    {
        n.digits.clear();
        n.exponent = 0;
        return n;
    }
    Trim(n);
    return n;
}

// Keeps `count` significant digits, rounding half away from zero.
void RoundTo(Number& n, int count)
{
    if (count < 0 || n.digits.empty())
    {
        if (count < 0)
            n.digits.clear(), n.exponent = 0;
        return;
    }
    if (static_cast<size_t>(count) >= n.digits.size())
        return;
    bool up = n.digits[static_cast<size_t>(count)] >= '5';
    n.digits.resize(static_cast<size_t>(count));
    if (up)
    {
        int i = count - 1;
        while (i >= 0 && n.digits[static_cast<size_t>(i)] == '9')
            n.digits[static_cast<size_t>(i--)] = '0';
        if (i < 0)
        {
            n.digits.insert(n.digits.begin(), '1');
            n.exponent++;
        }
        else
            n.digits[static_cast<size_t>(i)]++;
    }
    Trim(n);
}

std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

std::string IntegerPart(const Number& n)
{
    if (n.exponent <= 0)
        return "0";
    std::string s = n.digits.substr(0, std::min<size_t>(n.digits.size(), static_cast<size_t>(n.exponent)));
    s.resize(static_cast<size_t>(n.exponent), '0');
    return s;
}

std::string FractionPart(const Number& n, int count)
{
    std::string s;
    for (int k = 0; k < count; ++k)
    {
        int idx = n.exponent + k;
        s.push_back(idx >= 0 && idx < static_cast<int>(n.digits.size()) ? n.digits[static_cast<size_t>(idx)] : '0');
    }
    return s;
}

std::string Group(const std::string& integer)
{
    std::string out;
    size_t len = integer.size();
    for (size_t i = 0; i < len; ++i)
    {
        out.push_back(integer[i]);
        size_t left = len - i - 1;
        if (left > 0 && left % 3 == 0)
            out.push_back(',');
    }
    return out;
}

std::string Fixed(Number n, int decimals, bool grouped)
{
    RoundTo(n, n.exponent + decimals);
    std::string s = IntegerPart(n);
    if (grouped)
        s = Group(s);
    if (decimals > 0)
        s += "." + FractionPart(n, decimals);
    if (n.negative && !n.digits.empty())
        s.insert(s.begin(), '-');
    return s;
}

std::string Exponent(int e, int minDigits, bool alwaysSign)
{
    std::string d = std::to_string(e < 0 ? -e : e);
    while (static_cast<int>(d.size()) < minDigits)
        d.insert(d.begin(), '0');
    if (e < 0)
        return "-" + d;
    return alwaysSign ? "+" + d : d;
}

std::string Scientific(Number n, int decimals, char e, int minExpDigits, bool trimZeros)
{
    RoundTo(n, decimals + 1);
    std::string mant;
    mant.push_back(n.digits.empty() ? '0' : n.digits[0]);
    std::string frac;
    for (int k = 1; k <= decimals; ++k)
        frac.push_back(k < static_cast<int>(n.digits.size()) ? n.digits[static_cast<size_t>(k)] : '0');
    if (trimZeros)
        while (!frac.empty() && frac.back() == '0')
            frac.pop_back();
    if (!frac.empty())
        mant += "." + frac;
    int exp = n.digits.empty() ? 0 : n.exponent - 1;
    std::string s = mant + e + Exponent(exp, minExpDigits, true);
    if (n.negative && !n.digits.empty())
        s.insert(s.begin(), '-');
    return s;
}

std::string General(Number n, int precision, char e)
{
    if (precision > 0)
        RoundTo(n, precision);
    if (n.digits.empty())
        return "0";
    int exp = n.exponent - 1;
    int limit = precision > 0 ? precision : 15;
    if (exp >= limit || exp < -5)
        return Scientific(n, static_cast<int>(n.digits.size()) - 1, e, 2, true);
    std::string s;
    if (n.exponent <= 0)
        s = "0." + std::string(static_cast<size_t>(-n.exponent), '0') + n.digits;
    else
    {
        s = IntegerPart(n);
        if (static_cast<int>(n.digits.size()) > n.exponent)
            s += "." + n.digits.substr(static_cast<size_t>(n.exponent));
    }
    if (n.negative)
        s.insert(s.begin(), '-');
    return s;
}

// A standard format: one letter and an optional precision of up to two digits.
bool ParseStandard(std::u16string_view f, char& letter, int& precision)
{
    if (f.empty())
    {
        letter = 'G';
        precision = -1;
        return true;
    }
    char16_t c = f[0];
    if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')))
        return false;
    if (f.size() > 3)
        return false;
    precision = -1;
    if (f.size() > 1)
    {
        precision = 0;
        for (size_t i = 1; i < f.size(); ++i)
        {
            if (f[i] < u'0' || f[i] > u'9')
                return false;
            precision = precision * 10 + (f[i] - u'0');
        }
    }
    letter = static_cast<char>(c);
    return true;
}

std::string Standard(const Number& n, char letter, int precision, bool integral, int defaultPrecision)
{
    char up = static_cast<char>(letter & ~0x20);
    switch (up)
    {
    case 'F': return Fixed(n, precision < 0 ? 2 : precision, false);
    case 'N': return Fixed(n, precision < 0 ? 2 : precision, true);
    case 'P':
    {
        Number m = n;
        if (!m.digits.empty())
            m.exponent += 2;
        std::string s = Fixed(m, precision < 0 ? 2 : precision, true);
        return s + " %";
    }
    case 'C':
    {
        Number m = n;
        m.negative = false;
        std::string s = "\xC2\xA4" + Fixed(m, precision < 0 ? 2 : precision, true);
        Number r = n;
        RoundTo(r, r.exponent + (precision < 0 ? 2 : precision));
        return n.negative && !r.digits.empty() ? "(" + s + ")" : s;
    }
    case 'E': return Scientific(n, precision < 0 ? 6 : precision, letter == 'e' ? 'e' : 'E', 3, false);
    case 'G':
    case 'R':
        if (integral)
        {
            if (precision <= 0 || precision >= static_cast<int>(n.digits.size()) + 0)
            {
                if (precision <= 0 || n.exponent <= precision)
                {
                    std::string s = IntegerPart(n);
                    return n.negative && !n.digits.empty() ? "-" + s : s;
                }
            }
            return General(n, precision, letter == 'g' ? 'e' : 'E');
        }
        return General(n, precision <= 0 ? defaultPrecision : precision, letter == 'g' ? 'e' : 'E');
    default: BadFormat();
    }
}

// Custom formats: "0.00", "#,##0", "0.#", "0%", sections split by ';',
// quoted literals and backslash escapes.
std::vector<std::u16string_view> Sections(std::u16string_view f)
{
    std::vector<std::u16string_view> out;
    size_t start = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < f.size(); ++i)
    {
        char16_t c = f[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u'\\')
            ++i;
        else if (c == u';')
        {
            out.push_back(f.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(f.substr(start));
    return out;
}

std::u16string Custom(Number n, std::u16string_view format)
{
    auto sections = Sections(format);
    std::u16string_view section = sections[0];
    bool useSign = true;

    // Scan the section.
    auto scan = [](std::u16string_view s, int& intPlaces, int& minInt, int& fracPlaces, int& minFrac, bool& grouping,
                   int& scale, int& percent) {
        intPlaces = minInt = fracPlaces = minFrac = scale = percent = 0;
        grouping = false;
        bool inFrac = false, seenZero = false;
        int pendingCommas = 0;
        char16_t quote = 0;
        for (size_t i = 0; i < s.size(); ++i)
        {
            char16_t c = s[i];
            if (quote)
            {
                if (c == quote)
                    quote = 0;
                continue;
            }
            if (c == u'\'' || c == u'"')
            {
                quote = c;
                continue;
            }
            if (c == u'\\')
            {
                ++i;
                continue;
            }
            if (c == u'0' || c == u'#')
            {
                if (pendingCommas && !inFrac && intPlaces > 0)
                    grouping = true;
                pendingCommas = 0;
                if (inFrac)
                {
                    ++fracPlaces;
                    if (c == u'0')
                        minFrac = fracPlaces;
                }
                else
                {
                    ++intPlaces;
                    if (c == u'0')
                        seenZero = true;
                    if (seenZero)
                        ++minInt;
                }
            }
            else if (c == u',')
            {
                if (!inFrac)
                    ++pendingCommas;
            }
            else if (c == u'.')
            {
                if (!inFrac)
                {
                    scale += pendingCommas;
                    pendingCommas = 0;
                    inFrac = true;
                }
            }
            else if (c == u'%')
                ++percent;
        }
        if (!inFrac)
            scale += pendingCommas;
    };

    int intPlaces, minInt, fracPlaces, minFrac, scale, percent;
    bool grouping;
    scan(section, intPlaces, minInt, fracPlaces, minFrac, grouping, scale, percent);
    auto apply = [&](Number& m) {
        if (!m.digits.empty())
            m.exponent += 2 * percent - 3 * scale;
        RoundTo(m, m.exponent + fracPlaces);
    };
    Number rounded = n;
    apply(rounded);
    if (rounded.digits.empty() && sections.size() >= 3 && !sections[2].empty())
    {
        section = sections[2];
        useSign = false;
    }
    else if (n.negative && !rounded.digits.empty() && sections.size() >= 2 && !sections[1].empty())
    {
        section = sections[1];
        useSign = false;
    }
    if (section.data() != sections[0].data())
    {
        scan(section, intPlaces, minInt, fracPlaces, minFrac, grouping, scale, percent);
        rounded = n;
        apply(rounded);
    }

    std::string integer = rounded.exponent > 0 ? IntegerPart(rounded) : std::string();
    while (static_cast<int>(integer.size()) < minInt)
        integer.insert(integer.begin(), '0');
    std::string fraction = FractionPart(rounded, fracPlaces);
    while (static_cast<int>(fraction.size()) > minFrac && !fraction.empty() && fraction.back() == '0')
        fraction.pop_back();

    std::u16string out;
    if (useSign && n.negative && !rounded.digits.empty())
        out.push_back(u'-');
    int intSeen = 0;
    size_t fracIndex = 0;
    bool inFrac = false;
    char16_t quote = 0;
    auto emitDigit = [&](size_t pos) {
        out.push_back(static_cast<char16_t>(integer[pos]));
        size_t left = integer.size() - pos - 1;
        if (grouping && left > 0 && left % 3 == 0)
            out.push_back(u',');
    };
    for (size_t i = 0; i < section.size(); ++i)
    {
        char16_t c = section[i];
        if (quote)
        {
            if (c == quote)
                quote = 0;
            else
                out.push_back(c);
            continue;
        }
        if (c == u'\'' || c == u'"')
        {
            quote = c;
            continue;
        }
        if (c == u'\\')
        {
            if (i + 1 < section.size())
                out.push_back(section[++i]);
            continue;
        }
        if (c == u'0' || c == u'#')
        {
            if (!inFrac)
            {
                int extra = static_cast<int>(integer.size()) - intPlaces;
                if (intSeen == 0)
                    for (int k = 0; k < extra; ++k)
                        emitDigit(static_cast<size_t>(k));
                int pos = extra + intSeen;
                if (pos >= 0)
                    emitDigit(static_cast<size_t>(pos));
                ++intSeen;
            }
            else
            {
                if (fracIndex < fraction.size())
                    out.push_back(static_cast<char16_t>(fraction[fracIndex]));
                ++fracIndex;
            }
            continue;
        }
        if (c == u'.')
        {
            if (!inFrac)
            {
                inFrac = true;
                if (!fraction.empty())
                    out.push_back(u'.');
            }
            continue;
        }
        if (c == u',')
            continue;
        out.push_back(c);
    }
    if (intPlaces == 0 && fracPlaces == 0 && !integer.empty())
        out.insert(out.begin() + (useSign && n.negative && !rounded.digits.empty() ? 1 : 0), integer.begin(), integer.end());
    return out;
}

std::u16string FormatNumberValue(const Number& n, std::u16string_view format, bool integral, int defaultPrecision,
                                 const uint64_t* hexValue, int sizeBytes)
{
    char letter;
    int precision;
    if (!ParseStandard(format, letter, precision))
        return Custom(n, format);
    char up = static_cast<char>(letter & ~0x20);
    if (up == 'D' || up == 'X')
    {
        if (!integral)
            BadFormat();
        std::string s;
        if (up == 'D')
            s = IntegerPart(n);
        else
        {
            uint64_t v = *hexValue;
            if (sizeBytes < 8)
                v &= (uint64_t(1) << (sizeBytes * 8)) - 1;
            char buf[32];
            std::snprintf(buf, sizeof buf, letter == 'x' ? "%llx" : "%llX", static_cast<unsigned long long>(v));
            s = buf;
        }
        while (static_cast<int>(s.size()) < precision)
            s.insert(s.begin(), '0');
        if (up == 'D' && n.negative && !n.digits.empty())
            s.insert(s.begin(), '-');
        return Widen(s);
    }
    std::string s = Standard(n, letter, precision, integral, defaultPrecision);
    return Utf8ToUtf16(s);
}

bool IsWhite(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0xA0 || c == 0x85; }

std::u16string_view TrimWhite(std::u16string_view s)
{
    while (!s.empty() && IsWhite(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsWhite(s.back()))
        s.remove_suffix(1);
    return s;
}

enum class ParseResult { Ok, Format, Overflow };

ParseResult ParseUnsignedCore(std::u16string_view s, bool allowMinus, bool& negative, uint64_t& mag)
{
    s = TrimWhite(s);
    negative = false;
    if (!s.empty() && (s[0] == u'+' || s[0] == u'-'))
    {
        negative = s[0] == u'-';
        s.remove_prefix(1);
    }
    if (s.empty())
        return ParseResult::Format;
    mag = 0;
    bool overflow = false;
    for (char16_t c : s)
    {
        if (c < u'0' || c > u'9')
            return ParseResult::Format;
        uint64_t d = static_cast<uint64_t>(c - u'0');
        if (mag > (UINT64_MAX - d) / 10)
            overflow = true;
        else
            mag = mag * 10 + d;
    }
    if (overflow)
        return ParseResult::Overflow;
    if (negative && !allowMinus && mag != 0)
        return ParseResult::Overflow;
    return ParseResult::Ok;
}

ParseResult ParseSignedCore(std::u16string_view s, int64_t& value, int64_t min, int64_t max)
{
    bool neg;
    uint64_t mag;
    ParseResult r = ParseUnsignedCore(s, true, neg, mag);
    if (r != ParseResult::Ok)
        return r;
    if (neg)
    {
        if (mag > static_cast<uint64_t>(max) + 1 || mag > 0 - static_cast<uint64_t>(min))
            return ParseResult::Overflow;
        value = static_cast<int64_t>(0 - mag);
    }
    else
    {
        if (mag > static_cast<uint64_t>(max))
            return ParseResult::Overflow;
        value = static_cast<int64_t>(mag);
    }
    if (value < min || value > max)
        return ParseResult::Overflow;
    return ParseResult::Ok;
}

ParseResult ParseDoubleCore(std::u16string_view s, double& value)
{
    s = TrimWhite(s);
    if (s == u"NaN")
    {
        value = std::numeric_limits<double>::quiet_NaN();
        return ParseResult::Ok;
    }
    if (s == u"Infinity" || s == u"+Infinity")
    {
        value = std::numeric_limits<double>::infinity();
        return ParseResult::Ok;
    }
    if (s == u"-Infinity")
    {
        value = -std::numeric_limits<double>::infinity();
        return ParseResult::Ok;
    }
    std::string a;
    size_t i = 0;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
    {
        if (s[i] == u'-')
            a.push_back('-');
        ++i;
    }
    int intDigits = 0, fracDigits = 0;
    bool pointSeen = false;
    for (; i < s.size(); ++i)
    {
        char16_t c = s[i];
        if (c >= u'0' && c <= u'9')
        {
            a.push_back(static_cast<char>(c));
            (pointSeen ? fracDigits : intDigits)++;
        }
        else if (c == u',' && !pointSeen && intDigits > 0)
            continue;
        else if (c == u'.' && !pointSeen)
        {
            pointSeen = true;
            a.push_back('.');
        }
        else
            break;
    }
    if (intDigits + fracDigits == 0)
        return ParseResult::Format;
    long expValue = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E'))
    {
        a.push_back('e');
        ++i;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-'))
            a.push_back(static_cast<char>(s[i++]));
        size_t digitsStart = i;
        for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        {
            a.push_back(static_cast<char>(s[i]));
            if (expValue < 100000)
                expValue = expValue * 10 + (s[i] - u'0');
        }
        if (i == digitsStart)
            return ParseResult::Format;
    }
    if (i != s.size())
        return ParseResult::Format;
    auto res = std::from_chars(a.data(), a.data() + a.size(), value);
    if (res.ec == std::errc::result_out_of_range)
    {
        // Tiny values become zero; huge ones overflow.
        size_t e = a.find('e');
        bool negExp = e != std::string::npos && e + 1 < a.size() && a[e + 1] == '-';
        if (negExp || intDigits == 0)
        {
            value = a[0] == '-' ? -0.0 : 0.0;
            return ParseResult::Ok;
        }
        return ParseResult::Overflow;
    }
    if (res.ec != std::errc() || res.ptr != a.data() + a.size())
        return ParseResult::Format;
    if (std::isinf(value))
        return ParseResult::Overflow;
    return ParseResult::Ok;
}

std::u16string_view Required(const Ref<String>& text)
{
    if (!text)
        Throw<ArgumentNullException>("s");
    return text->View();
}

void Check(ParseResult r, const char* type)
{
    if (r == ParseResult::Format)
        BadFormat();
    if (r == ParseResult::Overflow)
        Throw<OverflowException>(std::string("Value was either too large or too small for ") + type + ".");
}

} // namespace

std::u16string FormatInteger(int64_t value, int sizeBytes, std::u16string_view format)
{
    uint64_t hex = static_cast<uint64_t>(value);
    return FormatNumberValue(FromInteger(value), format, true, 0, &hex, sizeBytes);
}

std::u16string FormatUnsigned(uint64_t value, int sizeBytes, std::u16string_view format)
{
    return FormatNumberValue(FromUnsigned(value, false), format, true, 0, &value, sizeBytes);
}

std::u16string FormatFloating(double value, bool isSingle, std::u16string_view format)
{
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value > 0 ? u"Infinity" : u"-Infinity";
    const int precision = isSingle ? 7 : 15;
    char letter;
    int p;
    if (ParseStandard(format, letter, p) && (letter == 'R' || letter == 'r'))
    {
        // Round-trip: the short form when it reads back the same, else the long one.
        Number shortForm = FromDouble(value, precision);
        std::string text = General(shortForm, precision, 'E');
        double back = 0;
        std::from_chars(text.data(), text.data() + text.size(), back);
        bool same = isSingle ? static_cast<float>(back) == static_cast<float>(value) : back == value;
        int digits = same ? precision : (isSingle ? 9 : 17);
        return Widen(General(FromDouble(value, digits), digits, 'E'));
    }
    if (ParseStandard(format, letter, p) && (letter == 'G' || letter == 'g') && p > precision)
        return FormatNumberValue(FromDouble(value, p), format, false, precision, nullptr, 8);
    if (ParseStandard(format, letter, p) && (letter == 'E' || letter == 'e') && p + 1 > precision)
        return FormatNumberValue(FromDouble(value, std::min(p + 1, 17)), format, false, precision, nullptr, 8);
    return FormatNumberValue(FromDouble(value, precision), format, false, precision, nullptr, 8);
}

std::u16string FormatArg::ToText(std::u16string_view format) const
{
    switch (m_Kind)
    {
    case Kind::Null: return u"";
    case Kind::Signed: return FormatInteger(m_I, m_Size, format);
    case Kind::Unsigned: return FormatUnsigned(m_U, m_Size, format);
    case Kind::Double: return FormatFloating(m_D, false, format);
    case Kind::Single: return FormatFloating(m_D, true, format);
    case Kind::Boolean: return m_U ? u"True" : u"False";
    case Kind::Char: return std::u16string(1, static_cast<char16_t>(m_U));
    case Kind::Text: return std::u16string(m_Text);
    case Kind::Object:
    {
        Ref<String> s = format.empty() ? m_Object->ToString() : m_Object->ToString(String::New(format));
        return std::u16string(ViewOf(s));
    }
    }
    return u"";
}

std::u16string FormatText(std::u16string_view f, const FormatArg* args, size_t count)
{
    std::u16string out;
    size_t i = 0, n = f.size();
    while (i < n)
    {
        char16_t c = f[i];
        if (c == u'}')
        {
            if (i + 1 < n && f[i + 1] == u'}')
            {
                out.push_back(u'}');
                i += 2;
                continue;
            }
            BadFormat();
        }
        if (c != u'{')
        {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < n && f[i + 1] == u'{')
        {
            out.push_back(u'{');
            i += 2;
            continue;
        }
        ++i;
        size_t index = 0;
        size_t digits = 0;
        while (i < n && f[i] >= u'0' && f[i] <= u'9')
        {
            if (index < 1000000)
                index = index * 10 + static_cast<size_t>(f[i] - u'0');
            ++i;
            ++digits;
        }
        if (digits == 0)
            BadFormat();
        while (i < n && f[i] == u' ')
            ++i;
        int width = 0;
        bool left = false;
        if (i < n && f[i] == u',')
        {
            ++i;
            while (i < n && f[i] == u' ')
                ++i;
            if (i < n && f[i] == u'-')
            {
                left = true;
                ++i;
            }
            size_t wd = 0;
            while (i < n && f[i] >= u'0' && f[i] <= u'9')
            {
                if (width < 1000000)
                    width = width * 10 + (f[i] - u'0');
                ++i;
                ++wd;
            }
            if (wd == 0)
                BadFormat();
            while (i < n && f[i] == u' ')
                ++i;
        }
        std::u16string itemFormat;
        if (i < n && f[i] == u':')
        {
            ++i;
            while (true)
            {
                if (i >= n)
                    BadFormat();
                if (f[i] == u'}')
                {
                    if (i + 1 < n && f[i + 1] == u'}')
                    {
                        itemFormat.push_back(u'}');
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (f[i] == u'{')
                {
                    if (i + 1 < n && f[i + 1] == u'{')
                    {
                        itemFormat.push_back(u'{');
                        i += 2;
                        continue;
                    }
                    BadFormat();
                }
                itemFormat.push_back(f[i++]);
            }
        }
        if (i >= n || f[i] != u'}')
            BadFormat();
        ++i;
        if (index >= count)
            Throw<FormatException>("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        std::u16string text = args[index].ToText(itemFormat);
        size_t pad = text.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - text.size() : 0;
        if (!left)
            out.append(pad, u' ');
        out += text;
        if (left)
            out.append(pad, u' ');
    }
    return out;
}

Ref<String> Format(std::u16string_view format, std::initializer_list<FormatArg> args)
{
    return String::New(FormatText(format, args.begin(), args.size()));
}

Ref<String> FormatArray(const Ref<String>& format, const Ref<Array<Ref<Object>>>& args)
{
    if (!format)
        Throw<ArgumentNullException>("format");
    if (!args)
        Throw<ArgumentNullException>("args");
    std::vector<FormatArg> list;
    list.reserve(static_cast<size_t>(args->Length()));
    for (int32_t i = 0; i < args->Length(); ++i)
    {
        const Ref<Object>& o = (*args)[i];
        if (Ref<String> s = As<String>(o))
            list.emplace_back(s);
        else
            list.emplace_back(o);
    }
    return String::New(FormatText(format->View(), list.data(), list.size()));
}

bool TryParseInt64(std::u16string_view text, int64_t& value, int64_t min, int64_t max)
{
    int64_t v;
    if (ParseSignedCore(text, v, min, max) != ParseResult::Ok)
        return false;
    value = v;
    return true;
}

bool TryParseUInt64(std::u16string_view text, uint64_t& value, uint64_t max)
{
    bool neg;
    uint64_t mag;
    if (ParseUnsignedCore(text, false, neg, mag) != ParseResult::Ok || mag > max)
        return false;
    value = mag;
    return true;
}

bool TryParseInt32(std::u16string_view text, int32_t& value)
{
    int64_t v;
    if (!TryParseInt64(text, v, INT32_MIN, INT32_MAX))
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool TryParseDouble(std::u16string_view text, double& value)
{
    double v;
    if (ParseDoubleCore(text, v) != ParseResult::Ok)
        return false;
    value = v;
    return true;
}

bool TryParseSingle(std::u16string_view text, float& value)
{
    double v;
    if (ParseDoubleCore(text, v) != ParseResult::Ok)
        return false;
    if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    value = static_cast<float>(v);
    return true;
}

bool TryParseBoolean(std::u16string_view text, bool& value)
{
    std::u16string_view s = TrimWhite(text);
    auto eq = [&](std::u16string_view w) {
        if (s.size() != w.size())
            return false;
        for (size_t i = 0; i < s.size(); ++i)
            if ((s[i] | 0x20) != (w[i] | 0x20))
                return false;
        return true;
    };
    if (eq(u"true"))
        value = true;
    else if (eq(u"false"))
        value = false;
    else
        return false;
    return true;
}

int32_t ParseInt32(const Ref<String>& text)
{
    int64_t v = 0;
    Check(ParseSignedCore(Required(text), v, INT32_MIN, INT32_MAX), "an Int32");
    return static_cast<int32_t>(v);
}

int64_t ParseInt64(const Ref<String>& text)
{
    int64_t v = 0;
    Check(ParseSignedCore(Required(text), v, INT64_MIN, INT64_MAX), "an Int64");
    return v;
}

uint32_t ParseUInt32(const Ref<String>& text)
{
    bool neg;
    uint64_t mag = 0;
    ParseResult r = ParseUnsignedCore(Required(text), false, neg, mag);
    if (r == ParseResult::Ok && mag > UINT32_MAX)
        r = ParseResult::Overflow;
    Check(r, "a UInt32");
    return static_cast<uint32_t>(mag);
}

double ParseDouble(const Ref<String>& text)
{
    double v = 0;
    Check(ParseDoubleCore(Required(text), v), "a Double");
    return v;
}

float ParseSingle(const Ref<String>& text)
{
    double v = 0;
    ParseResult r = ParseDoubleCore(Required(text), v);
    if (r == ParseResult::Ok && std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
        r = ParseResult::Overflow;
    Check(r, "a Single");
    return static_cast<float>(v);
}

bool ParseBoolean(const Ref<String>& text)
{
    bool v = false;
    if (!TryParseBoolean(Required(text), v))
        Throw<FormatException>("String was not recognized as a valid Boolean.");
    return v;
}

} // namespace mrt
