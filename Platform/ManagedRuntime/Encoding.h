// System.Text encodings: UTF-8 and UTF-16 little-endian ("Unicode").
// Invalid input decodes to U+FFFD, one per maximal bad sequence.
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

    // ArgumentNullException for null; ArgumentOutOfRangeException for a
    // range outside the array.
    virtual Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const = 0;
    virtual Ref<String> GetString(const uint8_t* bytes, size_t count) const = 0;
    Ref<String> GetString(const Ref<Array<uint8_t>>& bytes) const;
    Ref<String> GetString(const Ref<Array<uint8_t>>& bytes, int32_t index, int32_t count) const;
    virtual int32_t GetByteCount(const Ref<String>& s) const = 0;
};

class UTF8Encoding final : public Encoding
{
    MRT_CLASS(UTF8Encoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
};

class UnicodeEncoding final : public Encoding
{
    MRT_CLASS(UnicodeEncoding, Encoding)
    Ref<Array<uint8_t>> GetBytes(const Ref<String>& s) const override;
    Ref<String> GetString(const uint8_t* bytes, size_t count) const override;
    using Encoding::GetString;
    int32_t GetByteCount(const Ref<String>& s) const override;
};

} // namespace mrt
