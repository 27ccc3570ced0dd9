// System.Text encodings: UTF-8, UTF-16 little-endian ("Unicode"), Latin-1
// and seven-bit ASCII. Invalid input decodes to U+FFFD, one per maximal bad
// sequence; characters an encoding cannot hold encode as '?'.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Encoding : public Object
{
    MRT_CLASS(Encoding, Object)
    static Ref<Encoding> UTF8();
    static Ref<Encoding> Unicode();
    static Ref<Encoding> Latin1();
    static Ref<Encoding> ASCII();
    // By web name or alias, ignoring ASCII case: "utf-8", "utf-16" and
    // "unicode", "iso-8859-1" and "latin1", "us-ascii" and "ascii". Null
    // raises ArgumentNullException, any other name ArgumentException.
    static Ref<Encoding> GetEncoding(const Ref<String>& name);

    // ArgumentNullException for null; ArgumentOutOfRangeException for a
    // range outside the array.
    virtual Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const = 0;
    virtual Ref<String> GetString(const uint8_t* bytes, size_t count) const = 0;
    Ref<String> GetString(const Ref<Array<uint8_t>>& bytes) const;
    Ref<String> GetString(const Ref<Array<uint8_t>>& bytes, int32_t index, int32_t count) const;
    virtual int32_t GetByteCount(const Ref<String>& s) const = 0;
    // The name the web knows the encoding by ("utf-8", "utf-16", ...).
    virtual Ref<String> get_WebName() const = 0;
};

class UTF8Encoding final : public Encoding
{
    MRT_CLASS(UTF8Encoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
    Ref<String> get_WebName() const override { return Str("utf-8"); }
};

class UnicodeEncoding final : public Encoding
{
    MRT_CLASS(UnicodeEncoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
    Ref<String> get_WebName() const override { return Str("utf-16"); }
};

// One byte per character: Latin-1 holds U+0000..U+00FF, ASCII U+0000..U+007F.
class Latin1Encoding final : public Encoding
{
    MRT_CLASS(Latin1Encoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
    Ref<String> get_WebName() const override { return Str("iso-8859-1"); }
};

class ASCIIEncoding final : public Encoding
{
    MRT_CLASS(ASCIIEncoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
    Ref<String> get_WebName() const override { return Str("us-ascii"); }
};

} // namespace mrt
