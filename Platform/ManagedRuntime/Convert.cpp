/*
 * Turns bytes into Base64 text and back through mbedtls. Encoding sizes one buffer and writes it
 * in a single call. Decoding strips white space, checks characters and length, then calls the
 * decoder twice, first to measure and then to write.
 */
#include "Platform/ManagedRuntime/Convert.h"

#include <cstring>
#include <string>

#include <mbedtls/base64.h>

#include "Platform/ManagedRuntime/Exception.h"

namespace mrt::Convert {

Ref<String> ToBase64String(const Ref<Array<uint8_t>>& inArray)
{
    if (!inArray)
        Throw<ArgumentNullException>("inArray");
    const size_t length = static_cast<size_t>(inArray->Length());
    // Four characters for each started group of three bytes, plus the null that mbedtls appends: 4
    // bytes need (4 + 2) / 3 * 4 + 1 = 9.
    std::string text((length + 2) / 3 * 4 + 1, '\0');
    size_t written = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(text.data()), text.size(), &written, inArray->begin(), length) != 0)
        Throw<InvalidOperationException>("The Base64 text could not be written.");
    // written leaves out that null, so the 9 shrinks to 8.
    text.resize(written);
    return String::FromUtf8(text);
}

Ref<Array<uint8_t>> FromBase64String(const Ref<String>& s)
{
    if (!s)
        Throw<ArgumentNullException>("s");
    // Only the alphabet, the fill character and white space may appear; the
    // decoder below sees the text without white space.
    std::string compact;
    compact.reserve(static_cast<size_t>(s->Length()));
    for (char16_t c : s->View())
    {
        if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n')
            continue;
        // The fill character passes at any position here; the decoder judges whether it is
        // misplaced.
        const bool alphabet = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' ||
                              c == u'/' || c == u'=';
        if (!alphabet)
            Throw<FormatException>("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding characters, or an illegal character among the padding characters.");
        compact.push_back(static_cast<char>(c));
    }
    if (compact.size() % 4 != 0)
        Throw<FormatException>("Invalid length for a Base-64 char array or string.");
    size_t needed = 0;
    const unsigned char* src = reinterpret_cast<const unsigned char*>(compact.data());
    // With no destination this call only measures. It reports a too-small buffer for any valid
    // non-empty text, so only the invalid-character code counts as a failure.
    int rc = mbedtls_base64_decode(nullptr, 0, &needed, src, compact.size());
    if (rc == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        Throw<FormatException>("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding characters, or an illegal character among the padding characters.");
    std::string bytes(needed, '\0');
    size_t written = 0;
    // Empty or all-white text needs 0 bytes, skips the decoder and yields an empty array.
    if (needed > 0 && mbedtls_base64_decode(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), &written, src, compact.size()) != 0)
        Throw<FormatException>("The input is not a valid Base-64 string as it contains a non-base 64 character, more than two padding characters, or an illegal character among the padding characters.");
    Ref<Array<uint8_t>> out = Array<uint8_t>::New(static_cast<int32_t>(written));
    if (written > 0)
        std::memcpy(out->begin(), bytes.data(), written);
    return out;
}

} // namespace mrt::Convert
