/*
 * Builds, searches, edits, compares, hashes and converts managed strings. The units lie in the
 * same allocation as the object, sized by ExtraBytesForLength, and are written just once, by the
 * constructor or by FromUtf8, along with the terminator and a zero hash. Editing methods work on a
 * view or a std::u16string copy and hand the outcome to New, so the receiver keeps its text. UTF-8
 * input is first tested for plain ASCII, and otherwise goes through one decoder shared by FromUtf8
 * and Utf8ToUtf16.
 */
#include "Platform/ManagedRuntime/String.h"

#include <cstring>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/WhiteSpace.h"

namespace mrt {

// m_Length must be set before the body runs, since HashSlot works out its place from it. The hash
// has to start at 0, because GetHashCode takes any other value there as a finished hash.
String::String(std::u16string_view text) : m_Length(static_cast<int32_t>(text.size()))
{
    char16_t* dst = const_cast<char16_t*>(Chars());
    if (!text.empty())
        std::memcpy(dst, text.data(), text.size() * sizeof(char16_t));
    dst[text.size()] = 0;
    *HashSlot() = 0;
}

namespace {
// Declared ahead because FromUtf8 uses both templates before their definitions further down.
template <class Unit> bool AllAscii(const Unit* p, size_t n);
template <class Put> void DecodeUtf8(std::string_view s, Put&& put);

// The bytes past the object a string of that many units needs.
size_t ExtraBytesForLength(size_t length)
{
    // The limit keeps a length within int32_t, which the casts to m_Length rely on.
    if (length > 0x3FFFFFFF)
        Throw<OutOfMemoryException>("string too long");
    // For 5 units the hash sits at (20 + 12 + 3) rounded down to a multiple of 4, which is 32, so
    // the whole string needs 36 bytes.
    const size_t bytes = String::HashOffset(length) + sizeof(uint32_t);
    return bytes > sizeof(String) ? bytes - sizeof(String) : 0;
}
} // namespace

Ref<String> String::New(std::u16string_view text)
{
    return detail::NewWithExtra<String>(TypeOf<String>::Get(), ExtraBytesForLength(text.size()), text);
}

Ref<String> String::FromUtf8(std::string_view utf8)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
    const bool ascii = AllAscii(bytes, utf8.size());
    // Decoded straight into the new string, without a converted copy in
    // between (a save's or a text table's text is some hundred KB): counted
    // first unless each byte is its unit.
    size_t length = utf8.size();
    if (!ascii)
    {
        length = 0;
        // Both passes run the same decoder over the same bytes, so this count is exactly the
        // number of units the second pass writes.
        DecodeUtf8(utf8, [&length](char16_t) { ++length; });
    }
    // Constructed from an empty view, so the length, terminator and hash it sets are those of an
    // empty string. The room behind it is for the full length, and all three are written again
    // below.
    Ref<String> s = detail::NewWithExtra<String>(TypeOf<String>::Get(), ExtraBytesForLength(length), std::u16string_view());
    char16_t* dst = const_cast<char16_t*>(s->Chars());
    if (ascii)
        for (size_t i = 0; i < utf8.size(); ++i)
            dst[i] = bytes[i];
    else
    {
        char16_t* at = dst;
        DecodeUtf8(utf8, [&at](char16_t unit) { *at++ = unit; });
    }
    dst[length] = 0;
    // Must come before the hash is cleared: with the old length of 0, HashSlot would point into
    // the units of a longer text.
    s->m_Length = static_cast<int32_t>(length);
    *s->HashSlot() = 0;
    return s;
}

Ref<String> String::Empty()
{
    // One shared instance, made on the first call.
    static Ref<String> s_Empty = New(u"");
    return s_Empty;
}

char16_t String::operator[](int32_t index) const
{
    // A negative index turns into a large unsigned number (-1 becomes 4294967295), so one
    // comparison rejects both ends.
    if (static_cast<uint32_t>(index) >= static_cast<uint32_t>(m_Length))
        Throw<IndexOutOfRangeException>();
    return Chars()[index];
}

std::string String::ToUtf8() const { return Utf16ToUtf8(View()); }

std::string ToUtf8(const Ref<String>& s) { return s ? s->ToUtf8() : std::string(); }

// Throws unless start and length lie inside a text of total units. A start equal to total is
// allowed, with length 0 only.
static void CheckRange(int32_t start, int32_t length, int32_t total)
{
    if (start < 0 || start > total)
        Throw<ArgumentOutOfRangeException>("startIndex");
    // The sum is taken in 64 bits, as a large length added to start could overflow 32.
    if (length < 0 || start + static_cast<int64_t>(length) > total)
        Throw<ArgumentOutOfRangeException>("length");
}

Ref<String> String::Substring(int32_t start) const
{
    CheckRange(start, m_Length - start < 0 ? 0 : m_Length - start, m_Length);
    return New(View().substr(static_cast<size_t>(start)));
}

Ref<String> String::Substring(int32_t start, int32_t length) const
{
    CheckRange(start, length, m_Length);
    return New(View().substr(static_cast<size_t>(start), static_cast<size_t>(length)));
}

int32_t String::IndexOf(char16_t c, int32_t start) const
{
    // A start at the very end is valid and finds no character. The overload for texts accepts it
    // too, and there an empty text is found at start itself.
    if (start < 0 || start > m_Length)
        Throw<ArgumentOutOfRangeException>("startIndex");
    size_t p = View().find(c, static_cast<size_t>(start));
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

int32_t String::IndexOf(std::u16string_view s, int32_t start) const
{
    if (start < 0 || start > m_Length)
        Throw<ArgumentOutOfRangeException>("startIndex");
    size_t p = View().find(s, static_cast<size_t>(start));
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

int32_t String::LastIndexOf(char16_t c) const
{
    size_t p = View().rfind(c);
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

int32_t String::LastIndexOf(std::u16string_view s) const
{
    // An empty text is found at the end, so the result is then the length.
    size_t p = View().rfind(s);
    return p == std::u16string_view::npos ? -1 : static_cast<int32_t>(p);
}

Ref<String> String::Replace(std::u16string_view from, std::u16string_view to) const
{
    // An empty text would match at pos without moving it on, and the loop below would never end.
    if (from.empty())
        Throw<ArgumentException>("String cannot be of zero length.", "oldValue");
    std::u16string out;
    std::u16string_view v = View();
    size_t pos = 0;
    while (true)
    {
        size_t hit = v.find(from, pos);
        if (hit == std::u16string_view::npos)
            break;
        out.append(v.substr(pos, hit - pos));
        out.append(to);
        // The search goes on behind the match in the original text, so inserted text is not
        // searched again: replacing "aa" with "b" in "aaa" gives "ba".
        pos = hit + from.size();
    }
    out.append(v.substr(pos));
    return New(out);
}

Ref<String> String::Replace(char16_t from, char16_t to) const
{
    std::u16string s(View());
    for (char16_t& c : s)
        if (c == from)
            c = to;
    return New(s);
}

bool IsWhiteSpace(char16_t c)
{
    // The range from 0x2000 ends at 0x200A, so the zero-width space 0x200B does not count as white
    // space.
    return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

Ref<String> String::Trim() const { return TrimStart()->TrimEnd(); }

Ref<String> String::TrimStart() const
{
    std::u16string_view v = View();
    size_t i = 0;
    while (i < v.size() && IsWhiteSpace(v[i]))
        ++i;
    // For a text of white space only, i equals the size and the result is empty.
    return New(v.substr(i));
}

Ref<String> String::TrimEnd() const
{
    std::u16string_view v = View();
    size_t n = v.size();
    while (n > 0 && IsWhiteSpace(v[n - 1]))
        --n;
    return New(v.substr(0, n));
}

// Invariant casing for Latin letters (ASCII and Latin-1).
static char16_t Upper(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 32);
    // é (0xE9) becomes É (0xC9). The division sign 0xF7 sits among the letters and is left out; ß
    // (0xDF) and ÿ (0xFF) lie outside the range and stay as they are.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}
static char16_t Lower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return static_cast<char16_t>(c + 32);
    // The mirror of the range in Upper, with the multiplication sign 0xD7 left out.
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char16_t>(c + 32);
    return c;
}

Ref<String> String::ToUpperInvariant() const
{
    std::u16string s(View());
    for (char16_t& c : s)
        c = Upper(c);
    return New(s);
}

Ref<String> String::ToLowerInvariant() const
{
    std::u16string s(View());
    for (char16_t& c : s)
        c = Lower(c);
    return New(s);
}

// The width is that of the whole result, not the number of units to add: "7" padded to 3 with '0'
// gives "007". A text already that long comes back in full, never cut.
Ref<String> String::PadLeft(int32_t width, char16_t pad) const
{
    if (width < 0)
        Throw<ArgumentOutOfRangeException>("totalWidth");
    std::u16string s(View());
    if (static_cast<int32_t>(s.size()) < width)
        s.insert(s.begin(), static_cast<size_t>(width) - s.size(), pad);
    return New(s);
}

Ref<String> String::PadRight(int32_t width, char16_t pad) const
{
    if (width < 0)
        Throw<ArgumentOutOfRangeException>("totalWidth");
    std::u16string s(View());
    if (static_cast<int32_t>(s.size()) < width)
        s.append(static_cast<size_t>(width) - s.size(), pad);
    return New(s);
}

Ref<String> String::Insert(int32_t index, std::u16string_view s) const
{
    // An index equal to the length appends.
    if (index < 0 || index > m_Length)
        Throw<ArgumentOutOfRangeException>("startIndex");
    std::u16string out(View());
    out.insert(static_cast<size_t>(index), s);
    return New(out);
}

Ref<String> String::Remove(int32_t start, int32_t count) const
{
    CheckRange(start, count, m_Length);
    std::u16string out(View());
    out.erase(static_cast<size_t>(start), static_cast<size_t>(count));
    return New(out);
}

// Gives one part more than there are separators, empty ones included: "a,,b" splits into "a", ""
// and "b", and an empty text gives one empty part.
std::vector<Ref<String>> String::Split(char16_t separator) const
{
    std::vector<Ref<String>> out;
    std::u16string_view v = View();
    size_t pos = 0;
    while (true)
    {
        size_t hit = v.find(separator, pos);
        if (hit == std::u16string_view::npos)
        {
            out.push_back(New(v.substr(pos)));
            break;
        }
        out.push_back(New(v.substr(pos, hit - pos)));
        pos = hit + 1;
    }
    return out;
}

bool String::IsNullOrWhiteSpace(const Ref<String>& s) noexcept
{
    if (!s)
        return true;
    for (char16_t c : s->View())
        if (!IsWhiteSpace(c))
            return false;
    return true;
}

int32_t String::CompareOrdinal(const Ref<String>& a, const Ref<String>& b) noexcept
{
    if (!a || !b)
        return a ? 1 : (b ? -1 : 0);
    // Compares unit by unit, so a surrogate pair sorts before a unit such as U+FFFD although its
    // code point is higher. A text that is the start of a longer one sorts first.
    int c = a->View().compare(b->View());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Reads as many units from b as a holds, so callers must have found the lengths equal, as the
// static Equals does.
bool String::SameUnits(const String& a, const String& b) noexcept
{
    return std::memcmp(a.Chars(), b.Chars(), static_cast<size_t>(a.m_Length) * sizeof(char16_t)) == 0;
}

Ref<String> String::Concat(const Ref<String>& a, const Ref<String>& b)
{
    std::u16string s(ViewOf(a));
    s.append(ViewOf(b));
    return New(s);
}

Ref<String> String::Join(std::u16string_view separator, const std::vector<Ref<String>>& parts)
{
    std::u16string s;
    for (size_t i = 0; i < parts.size(); ++i)
    {
        if (i)
            s.append(separator);
        // A null part adds no text but keeps its separator: "a", null and "b" joined with "," give
        // "a,,b".
        s.append(ViewOf(parts[i]));
    }
    return New(s);
}

bool String::Equals(const Object* other) const
{
    // A null or an object of another class gives a null pointer here, and so false.
    auto* o = dynamic_cast<const String*>(other);
    return o && o->View() == View();
}

int32_t String::GetHashCode() const
{
    uint32_t* slot = HashSlot();
    // Relaxed order is enough: the hash is one word worked out from units that do not change, and
    // a thread that still reads 0 just computes it again.
    uint32_t h = __atomic_load_n(slot, __ATOMIC_RELAXED);
    if (h != 0)
        return static_cast<int32_t>(h);
    h = 5381;
    // Runs over UTF-16 units and wraps at 32 bits. For "a" it is 5381 * 33 = 177573, xor 97, which
    // gives 177604; an empty text keeps 5381.
    for (char16_t c : View())
        h = (h * 33) ^ c;
    __atomic_store_n(slot, h, __ATOMIC_RELAXED);
    return static_cast<int32_t>(h);
}

// Hands out this same object instead of a copy.
Ref<String> String::ToString() const { return Ref<String>(const_cast<String*>(this)); }

namespace {
// Whether every unit is ASCII, checked a block at a time so that the loop
// vectorises: then each unit converts to itself.
template <class Unit> bool AllAscii(const Unit* p, size_t n)
{
    size_t i = 0;
    for (; i + 64 <= n; i += 64)
    {
        uint32_t bits = 0;
        // A unit of 0x80 or more leaves a bit at position 7 or above in the combined value, so one
        // test covers the block. No units at all count as ASCII.
        for (size_t k = 0; k < 64; ++k)
            bits |= static_cast<uint32_t>(p[i + k]);
        if (bits >= 0x80)
            return false;
    }
    uint32_t bits = 0;
    for (; i < n; ++i)
        bits |= static_cast<uint32_t>(p[i]);
    return bits < 0x80;
}
} // namespace

namespace {
// The UTF-16 units of UTF-8 bytes, each handed to `put` in order; a
// malformed sequence gives one replacement for its maximal valid prefix.
template <class Put> void DecodeUtf8(std::string_view s, Put&& put)
{
    size_t i = 0, n = s.size();
    auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
    while (i < n)
    {
        uint8_t b0 = byte(i);
        if (b0 < 0x80)
        {
            put(static_cast<char16_t>(b0));
            ++i;
            continue;
        }
        int len;
        uint32_t cp;
        // The bounds for the second byte, narrowed below for four lead bytes. 0xE0 and 0xF0 raise
        // the lower one to refuse overlong forms, 0xED lowers the upper one to refuse surrogates,
        // and 0xF4 lowers it to stop at U+10FFFF.
        uint8_t lo = 0x80, hi = 0xBF;
        if (b0 >= 0xC2 && b0 <= 0xDF)
            len = 2, cp = b0 & 0x1F;
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            len = 3, cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;
            if (b0 == 0xED)
                hi = 0x9F;
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            len = 4, cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F;
        }
        else
        {
            // Stray continuation bytes, 0xC0, 0xC1 and anything above 0xF4 cannot begin a
            // sequence, so each gives a replacement of its own.
            put(static_cast<char16_t>(0xFFFD));
            ++i;
            continue;
        }
        size_t k = 1;
        bool bad = false;
        for (; k < static_cast<size_t>(len); ++k)
        {
            if (i + k >= n)
            {
                bad = true;
                break;
            }
            uint8_t b = byte(i + k);
            uint8_t l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (b < l || b > h)
            {
                bad = true;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes from 2 to 130 to 8364, which is
            // U+20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (bad)
        {
            put(static_cast<char16_t>(0xFFFD));
            // Skips only the bytes accepted so far. The byte that broke the sequence is decoded
            // afresh, so E2 82 41 gives U+FFFD and then "A".
            i += k;
            continue;
        }
        i += static_cast<size_t>(len);
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            put(static_cast<char16_t>(0xD800 + (cp >> 10)));
            put(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        }
        else
            put(static_cast<char16_t>(cp));
    }
}
} // namespace

std::u16string Utf8ToUtf16(std::string_view s)
{
    if (AllAscii(reinterpret_cast<const uint8_t*>(s.data()), s.size()))
        return std::u16string(reinterpret_cast<const uint8_t*>(s.data()), reinterpret_cast<const uint8_t*>(s.data()) + s.size());
    std::u16string out;
    // Enough for any input, since no byte yields more than one unit.
    out.reserve(s.size());
    DecodeUtf8(s, [&out](char16_t unit) { out.push_back(unit); });
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    if (AllAscii(s.data(), s.size()))
        return std::string(s.begin(), s.end());
    std::string out;
    // Only a first guess, as one unit can take three bytes; the string grows when needed.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t cp = s[i];
        if (cp < 0x80)
        {
            // A run of ASCII is copied in one go.
            size_t end = i + 1;
            while (end < s.size() && s[end] < 0x80)
                ++end;
            const size_t at = out.size();
            out.resize(at + (end - i));
            for (size_t k = i; k < end; ++k)
                out[at + (k - i)] = static_cast<char>(s[k]);
            // Stops on the last unit copied because the loop's own step moves past it.
            i = end - 1;
            continue;
        }
        // A high surrogate counts only with a low one right behind it: D83D DE00 joins to U+1F600.
        // A lone half of either kind becomes U+FFFD below, and the unit after it is looked at on
        // its own.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF)
        {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        }
        else if (cp >= 0xD800 && cp <= 0xDFFF)
            cp = 0xFFFD;
        if (cp < 0x80)
            out.push_back(static_cast<char>(cp));
        else if (cp < 0x800)
        {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else if (cp < 0x10000)
        {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
        else
        {
            // U+1F600 comes out as F0 9F 98 80.
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

} // namespace mrt
