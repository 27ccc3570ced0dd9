#pragma once

// Hashing and ciphers of texts, and the key-value pair tables.
// EncryptText/DecryptText are a legacy format (Triple-DES in ECB mode under
// the unsalted MD5 of the pass phrase): kept so that existing data reads,
// used for nothing new.

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace TallowinCommonCore
{
    // The escape of line breaks in exported texts; pair tables undo it.
    inline constexpr std::u16string_view kLineBreakText = u"\n";
    inline constexpr std::u16string_view kLineBreakEscape = u"\\n";

    typedef mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::String>> TextDictionary;

    class CryptoHelpers final : public mrt::Object
    {
        MRT_CLASS(CryptoHelpers, mrt::Object)
    public:
        // Two lower-case hexadecimal digits per byte of the MD5 digest of
        // the text's UTF-8 bytes. A null text raises ArgumentNullException.
        static mrt::Ref<mrt::String> Md5Hex(const mrt::Ref<mrt::String>& text);

        // The Base64 text of the cipher bytes of the text's UTF-8 bytes.
        static mrt::Ref<mrt::String> EncryptText(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& passPhrase);
        static mrt::Ref<mrt::Array<uint8_t>> EncryptBytes(const mrt::Ref<mrt::Array<uint8_t>>& bytes,
                                                          const mrt::Ref<mrt::String>& passPhrase);
        // A wrong pass phrase or damaged data raises CryptographicException;
        // text that is not Base64 raises FormatException.
        static mrt::Ref<mrt::String> DecryptText(const mrt::Ref<mrt::String>& base64, const mrt::Ref<mrt::String>& passPhrase);
        static mrt::Ref<mrt::Array<uint8_t>> DecryptBytes(const mrt::Ref<mrt::Array<uint8_t>>& bytes,
                                                          const mrt::Ref<mrt::String>& passPhrase);

        // Fields (0,1), (2,3)... of every row become key and value; an odd
        // last field gets the empty value; a later key replaces an earlier one.
        static mrt::Ref<TextDictionary> ReadPairTable(const mrt::Ref<mrt::String>& table, bool trimTrailingEmptyRows);
    };
}
