/*
 * Hands out one shared object per encoding and converts between UTF-16 strings and byte arrays.
 * GetEncoding maps a name to a shared object. The array forms of GetString check their arguments
 * and pass on to the virtual pointer-and-count form, where each class decodes; that form checks
 * nothing, so its caller must supply a readable range. UTF-8 relies on the string conversion
 * helpers, UTF-16 is put together byte by byte, and Latin-1 and ASCII share two helpers that
 * differ only in the highest character allowed.
 */
#include "Platform/ManagedRuntime/Encoding.h"

#include <cstring>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt {

Ref<Encoding> Encoding::UTF8()
{
    // Created by the first call, with C++ letting only one thread run the initialiser, and kept by
    // the static, so callers share one object. The three getters below work alike.
    static Ref<Encoding> s = New<UTF8Encoding>();
    return s;
}

Ref<Encoding> Encoding::Unicode()
{
    static Ref<Encoding> s = New<UnicodeEncoding>();
    return s;
}

Ref<Encoding> Encoding::Latin1()
{
    static Ref<Encoding> s = New<Latin1Encoding>();
    return s;
}

Ref<Encoding> Encoding::ASCII()
{
    static Ref<Encoding> s = New<ASCIIEncoding>();
    return s;
}

Ref<Encoding> Encoding::GetEncoding(const Ref<String>& name)
{
    if (!name)
        Throw<ArgumentNullException>("name");
    // Lower-cases a copy, so the error message below can still quote the name as the caller
    // spelled it.
    std::string key = Utf16ToUtf8(name->View());
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    if (key == "utf-8")
        return UTF8();
    if (key == "utf-16" || key == "unicode")
        return Unicode();
    if (key == "iso-8859-1" || key == "latin1")
        return Latin1();
    if (key == "us-ascii" || key == "ascii")
        return ASCII();
    const std::string message = "'" + Utf16ToUtf8(name->View()) + "' is not a supported encoding name.";
    Throw<ArgumentException>(std::string_view(message), std::string_view("name"));
}

Ref<String> Encoding::GetString(const Ref<Array<uint8_t>>& bytes) const
{
    if (!bytes)
        Throw<ArgumentNullException>("bytes");
    return GetString(bytes->begin(), static_cast<size_t>(bytes->Length()));
}

Ref<String> Encoding::GetString(const Ref<Array<uint8_t>>& bytes, int32_t index, int32_t count) const
{
    if (!bytes)
        Throw<ArgumentNullException>("bytes");
    if (index < 0)
        Throw<ArgumentOutOfRangeException>("index");
    // The sum is taken in 64 bits: index 1 with count 2147483647 would overflow int32_t instead of
    // failing the test. An index equal to the length passes with count 0.
    if (count < 0 || static_cast<int64_t>(index) + count > bytes->Length())
        Throw<ArgumentOutOfRangeException>("count");
    return GetString(bytes->begin() + index, static_cast<size_t>(count));
}

static const Ref<String>& NotNull(const Ref<String>& s)
{
    if (!s)
        Throw<ArgumentNullException>("s");
    return s;
}

Ref<Array<uint8_t>> UTF8Encoding::GetBytes(const Ref<String>& s) const
{
    std::string u = Utf16ToUtf8(NotNull(s)->View());
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(u.size()));
    // memcpy needs valid pointers even for zero bytes, so empty text skips it.
    if (!u.empty())
        std::memcpy(a->begin(), u.data(), u.size());
    return a;
}

Ref<String> UTF8Encoding::GetString(const uint8_t* bytes, size_t count) const
{
    return String::FromUtf8(std::string_view(reinterpret_cast<const char*>(bytes), count));
}

int32_t UTF8Encoding::GetByteCount(const Ref<String>& s) const
{
    // Does the whole conversion just to measure it, so calling this before GetBytes converts the
    // text twice.
    return static_cast<int32_t>(Utf16ToUtf8(NotNull(s)->View()).size());
}

Ref<Array<uint8_t>> UnicodeEncoding::GetBytes(const Ref<String>& s) const
{
    std::u16string_view v = NotNull(s)->View();
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(v.size() * 2));
    // Low byte first: U+20AC becomes AC 20. Surrogates are written as they stand, so a pair takes
    // four bytes.
    for (size_t i = 0; i < v.size(); ++i)
    {
        (*a)[static_cast<int32_t>(2 * i)] = static_cast<uint8_t>(v[i]);
        (*a)[static_cast<int32_t>(2 * i + 1)] = static_cast<uint8_t>(v[i] >> 8);
    }
    return a;
}

Ref<String> UnicodeEncoding::GetString(const uint8_t* bytes, size_t count) const
{
    std::u16string s;
    s.reserve(count / 2 + 1);
    // The test on i + 1 keeps an odd last byte from being read as half of a pair: five bytes give
    // two characters here and one U+FFFD below.
    for (size_t i = 0; i + 1 < count; i += 2)
        s.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    if (count % 2)
        s.push_back(0xFFFD); // a lone trailing byte
    // Unpaired surrogates become U+FFFD, as the decoder replaces them.
    for (size_t i = 0; i < s.size(); ++i)
    {
        // A high surrogate followed by a low one is stepped over as a pair, so its second half is
        // not taken for a lone one. D83D DE00 stays; DE00 D83D becomes two U+FFFD.
        char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            s[i] = 0xFFFD;
    }
    return String::New(s);
}

int32_t UnicodeEncoding::GetByteCount(const Ref<String>& s) const { return NotNull(s)->Length() * 2; }

// Characters above the highest encode as '?', bytes above it decode to U+FFFD.
static Ref<Array<uint8_t>> SingleByteGetBytes(const Ref<String>& s, char16_t highest)
{
    std::u16string_view v = NotNull(s)->View();
    Ref<Array<uint8_t>> a = Array<uint8_t>::New(static_cast<int32_t>(v.size()));
    // Works per UTF-16 unit, so a surrogate pair becomes two question marks and the byte count
    // equals the string's length. U+00E9 gives E9 in Latin-1 and '?' in ASCII.
    for (size_t i = 0; i < v.size(); ++i)
        (*a)[static_cast<int32_t>(i)] = v[i] <= highest ? static_cast<uint8_t>(v[i]) : static_cast<uint8_t>('?');
    return a;
}

static Ref<String> SingleByteGetString(const uint8_t* bytes, size_t count, char16_t highest)
{
    std::u16string s(count, u'\0');
    // With a highest of 0xFF every byte passes; with 0x7F, byte 0x80 turns into U+FFFD.
    for (size_t i = 0; i < count; ++i)
        s[i] = bytes[i] <= highest ? static_cast<char16_t>(bytes[i]) : char16_t(0xFFFD);
    return String::New(s);
}

Ref<Array<uint8_t>> Latin1Encoding::GetBytes(const Ref<String>& s) const { return SingleByteGetBytes(s, 0xFF); }
Ref<String> Latin1Encoding::GetString(const uint8_t* bytes, size_t count) const { return SingleByteGetString(bytes, count, 0xFF); }
int32_t Latin1Encoding::GetByteCount(const Ref<String>& s) const { return NotNull(s)->Length(); }

Ref<Array<uint8_t>> ASCIIEncoding::GetBytes(const Ref<String>& s) const { return SingleByteGetBytes(s, 0x7F); }
Ref<String> ASCIIEncoding::GetString(const uint8_t* bytes, size_t count) const { return SingleByteGetString(bytes, count, 0x7F); }
int32_t ASCIIEncoding::GetByteCount(const Ref<String>& s) const { return NotNull(s)->Length(); }

} // namespace mrt
