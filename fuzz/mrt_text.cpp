// Outside text through the managed class library: UTF-8 decoding, composite
// format strings (localised texts are formats), numeric format strings and
// number, boolean and Guid parsing. Bad input must give a FormatException
// or a false result, never a crash.
#include <cstddef>
#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace mrt;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text = Utf8ToUtf16(bytes);
    (void)Utf16ToUtf8(text);
    try
    {
        (void)Format(text, 3.25, int32_t(-7), Str("s"), true);
    }
    catch (const FormatException::Throwable&)
    {
    }
    for (auto fmt : {std::u16string_view(text).substr(0, 3), std::u16string_view(text).substr(0, 24)})
    {
        try
        {
            (void)FormatInteger(-123456789, 4, fmt);
            (void)FormatUnsigned(987654321, 8, fmt);
            (void)FormatFloating(-1234.5678, false, fmt);
            (void)FormatFloating(1e-30, true, fmt);
        }
        catch (const FormatException::Throwable&)
        {
        }
    }
    int32_t i;
    int64_t l;
    double d;
    float f;
    bool b;
    Guid g;
    (void)TryParseInt32(text, i);
    (void)TryParseInt64(text, l);
    (void)TryParseDouble(text, d);
    (void)TryParseSingle(text, f);
    (void)TryParseBoolean(text, b);
    (void)Guid::TryParse(text, g);
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(size));
    for (size_t k = 0; k < size; ++k)
        (*a)[static_cast<int32_t>(k)] = data[k];
    (void)Encoding::Unicode()->GetString(a);
    return 0;
}
