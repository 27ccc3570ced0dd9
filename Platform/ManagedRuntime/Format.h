// Composite formatting ("{0,-5:F2}", "{{" and "}}" for braces), numeric
// formats and number parsing, all in the invariant culture.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Platform/ManagedRuntime/String.h"

namespace mrt {

template <class T> class Array;

// One argument of a composite format.
class FormatArg
{
public:
    enum class Kind : uint8_t { Null, Signed, Unsigned, Double, Single, Boolean, Char, Text, Object };

    FormatArg(std::nullptr_t) {}
    FormatArg(bool v) : m_Kind(Kind::Boolean), m_U(v) {}
    FormatArg(char16_t v) : m_Kind(Kind::Char), m_U(v) {}
    template <class I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char16_t>, int> = 0>
    FormatArg(I v) : m_Size(sizeof(I))
    {
        if constexpr (std::is_signed_v<I>)
        {
            m_Kind = Kind::Signed;
            m_I = v;
        }
        else
        {
            m_Kind = Kind::Unsigned;
            m_U = v;
        }
    }
    FormatArg(float v) : m_Kind(Kind::Single), m_D(v) {}
    FormatArg(double v) : m_Kind(Kind::Double), m_D(v) {}
    FormatArg(const char16_t* s) : m_Kind(Kind::Text), m_Text(s) {}
    FormatArg(std::u16string_view s) : m_Kind(Kind::Text), m_Text(s) {}
    FormatArg(const Ref<String>& s) : m_Kind(s ? Kind::Text : Kind::Null), m_Text(ViewOf(s)) {}
    template <class T, std::enable_if_t<!std::is_same_v<T, String>, int> = 0>
    FormatArg(const Ref<T>& o) : m_Kind(o ? Kind::Object : Kind::Null), m_Object(o)
    {
    }

    // The argument formatted with that format string ("" for none).
    std::u16string ToText(std::u16string_view format) const;

private:
    Kind m_Kind = Kind::Null;
    uint8_t m_Size = 8;
    int64_t m_I = 0;
    uint64_t m_U = 0;
    double m_D = 0;
    std::u16string_view m_Text;
    Ref<Object> m_Object;
};

// Composite formatting. FormatException for a malformed format or an index
// beyond the arguments.
std::u16string FormatText(std::u16string_view format, const FormatArg* args, size_t count);
Ref<String> Format(std::u16string_view format, std::initializer_list<FormatArg> args);
template <class... A> Ref<String> Format(std::u16string_view format, const A&... args)
{
    return Format(format, {FormatArg(args)...});
}
template <class... A> Ref<String> Format(const Ref<String>& format, const A&... args)
{
    if (!format)
        ThrowNullReference();
    return Format(format->View(), {FormatArg(args)...});
}
// The managed params-array form: String.Format(format, object[]).
Ref<String> FormatArray(const Ref<String>& format, const Ref<Array<Ref<Object>>>& args);

// Numbers. FormatException for a format the type does not take ("D" of a
// floating value, say).
std::u16string FormatInteger(int64_t value, int sizeBytes, std::u16string_view format);
std::u16string FormatUnsigned(uint64_t value, int sizeBytes, std::u16string_view format);
std::u16string FormatFloating(double value, bool isSingle, std::u16string_view format);

template <class T> std::u16string FormatNumber(T value, std::u16string_view format = {})
{
    if constexpr (std::is_same_v<T, bool>)
        return value ? u"True" : u"False";
    else if constexpr (std::is_floating_point_v<T>)
        return FormatFloating(value, std::is_same_v<T, float>, format);
    else if constexpr (std::is_signed_v<T>)
        return FormatInteger(value, sizeof(T), format);
    else
        return FormatUnsigned(value, sizeof(T), format);
}
template <class T> Ref<String> ToString(T value, std::u16string_view format = {}) { return String::New(FormatNumber(value, format)); }

// Parsing: leading and trailing white space and a leading sign are allowed;
// floating values also take thousands separators, an exponent, "NaN",
// "Infinity" and "-Infinity". Parse throws FormatException (bad text),
// OverflowException (out of range) or ArgumentNullException (null); TryParse
// returns false instead.
bool TryParseInt64(std::u16string_view text, int64_t& value, int64_t min = INT64_MIN, int64_t max = INT64_MAX);
bool TryParseUInt64(std::u16string_view text, uint64_t& value, uint64_t max = UINT64_MAX);
bool TryParseDouble(std::u16string_view text, double& value);
bool TryParseInt32(std::u16string_view text, int32_t& value);
bool TryParseSingle(std::u16string_view text, float& value);
bool TryParseBoolean(std::u16string_view text, bool& value);
int32_t ParseInt32(const Ref<String>& text);
int64_t ParseInt64(const Ref<String>& text);
uint32_t ParseUInt32(const Ref<String>& text);
double ParseDouble(const Ref<String>& text);
float ParseSingle(const Ref<String>& text);
bool ParseBoolean(const Ref<String>& text);

} // namespace mrt
