#include "Platform/ManagedRuntime/Guid.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/GuidSeed.h"

namespace mrt {

namespace {
std::mutex s_SeededMutex;
std::optional<std::mt19937_64> s_Seeded;
}

void SeedNewGuids(uint64_t seed)
{
    std::lock_guard<std::mutex> lock(s_SeededMutex);
    s_Seeded.emplace(seed);
}

void UnseedNewGuids()
{
    std::lock_guard<std::mutex> lock(s_SeededMutex);
    s_Seeded.reset();
}

std::string SeededGuidState()
{
    std::lock_guard<std::mutex> lock(s_SeededMutex);
    if (!s_Seeded)
        return std::string();
    std::ostringstream out;
    out << *s_Seeded;
    return out.str();
}

bool RestoreSeededGuidState(const std::string& state)
{
    std::mt19937_64 generator;
    std::istringstream in(state);
    in >> generator;
    if (state.empty() || in.fail())
        return false;
    std::lock_guard<std::mutex> lock(s_SeededMutex);
    s_Seeded = generator;
    return true;
}

Guid Guid::NewGuid()
{
    // Made at a thread's first identifier: held by value, its 2.5 KiB sat
    // in the static storage every thread of the process zeroes when it
    // starts, whether it makes identifiers or not.
    static thread_local std::unique_ptr<std::mt19937_64> t_Generator;
    if (!t_Generator)
        t_Generator = std::make_unique<std::mt19937_64>(std::random_device{}());
    std::mt19937_64& rng = *t_Generator;
    std::array<uint8_t, 16> b;
    uint64_t x = 0, y = 0;
    {
        std::lock_guard<std::mutex> lock(s_SeededMutex);
        if (s_Seeded)
        {
            x = (*s_Seeded)();
            y = (*s_Seeded)();
        }
        else
        {
            x = rng();
            y = rng();
        }
    }
    for (int i = 0; i < 8; ++i)
    {
        b[static_cast<size_t>(i)] = static_cast<uint8_t>(x >> (i * 8));
        b[static_cast<size_t>(i + 8)] = static_cast<uint8_t>(y >> (i * 8));
    }
    Guid g = FromBytes(b);
    g.c = static_cast<uint16_t>((g.c & 0x0FFF) | 0x4000); // version 4
    g.d[0] = static_cast<uint8_t>((g.d[0] & 0x3F) | 0x80); // variant 1
    return g;
}

Guid Guid::FromBytes(const std::array<uint8_t, 16>& v)
{
    Guid g;
    g.a = static_cast<uint32_t>(v[0]) | static_cast<uint32_t>(v[1]) << 8 | static_cast<uint32_t>(v[2]) << 16 |
          static_cast<uint32_t>(v[3]) << 24;
    g.b = static_cast<uint16_t>(v[4] | v[5] << 8);
    g.c = static_cast<uint16_t>(v[6] | v[7] << 8);
    for (size_t i = 0; i < 8; ++i)
        g.d[i] = v[8 + i];
    return g;
}

std::array<uint8_t, 16> Guid::ToByteArray() const
{
    std::array<uint8_t, 16> v;
    for (int i = 0; i < 4; ++i)
        v[static_cast<size_t>(i)] = static_cast<uint8_t>(a >> (8 * i));
    v[4] = static_cast<uint8_t>(b);
    v[5] = static_cast<uint8_t>(b >> 8);
    v[6] = static_cast<uint8_t>(c);
    v[7] = static_cast<uint8_t>(c >> 8);
    for (size_t i = 0; i < 8; ++i)
        v[8 + i] = d[i];
    return v;
}

std::u16string Guid::ToText(std::u16string_view format) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", a, b, c, d[0], d[1], d[2], d[3],
                  d[4], d[5], d[6], d[7]);
    std::string s = buf;
    if (format.empty() || format == u"D" || format == u"d")
        ;
    else if (format == u"N" || format == u"n")
    {
        std::string n;
        for (char ch : s)
            if (ch != '-')
                n.push_back(ch);
        s = n;
    }
    else if (format == u"B" || format == u"b")
        s = "{" + s + "}";
    else if (format == u"P" || format == u"p")
        s = "(" + s + ")";
    else
        Throw<FormatException>("Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\" or \"b\".");
    return std::u16string(s.begin(), s.end());
}

bool Guid::TryParse(std::u16string_view t, Guid& out)
{
    while (!t.empty() && t.front() == u' ')
        t.remove_prefix(1);
    while (!t.empty() && t.back() == u' ')
        t.remove_suffix(1);
    if (t.size() == 38 && ((t.front() == u'{' && t.back() == u'}') || (t.front() == u'(' && t.back() == u')')))
        t = t.substr(1, 36);
    bool dashed = t.size() == 36;
    if (!dashed && t.size() != 32)
        return false;
    uint8_t bytes[16];
    size_t k = 0;
    for (size_t i = 0; i < t.size();)
    {
        if (dashed && (i == 8 || i == 13 || i == 18 || i == 23))
        {
            if (t[i] != u'-')
                return false;
            ++i;
            continue;
        }
        auto hex = [](char16_t ch) -> int {
            if (ch >= u'0' && ch <= u'9')
                return ch - u'0';
            if (ch >= u'a' && ch <= u'f')
                return ch - u'a' + 10;
            if (ch >= u'A' && ch <= u'F')
                return ch - u'A' + 10;
            return -1;
        };
        if (i + 1 >= t.size())
            return false;
        int hi = hex(t[i]), lo = hex(t[i + 1]);
        if (hi < 0 || lo < 0 || k >= 16)
            return false;
        bytes[k++] = static_cast<uint8_t>(hi * 16 + lo);
        i += 2;
    }
    if (k != 16)
        return false;
    Guid g;
    g.a = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 | static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    g.b = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    g.c = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (size_t i = 0; i < 8; ++i)
        g.d[i] = bytes[8 + i];
    out = g;
    return true;
}

Guid Guid::Parse(const Ref<String>& text)
{
    if (!text)
        Throw<ArgumentNullException>("input");
    Guid g;
    if (!TryParse(text->View(), g))
        Throw<FormatException>("Unrecognized Guid format.");
    return g;
}

} // namespace mrt
