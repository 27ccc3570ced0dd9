#include "managed/common-framework/Text/CryptoHelpers.h"

#include "Platform/ManagedRuntime/Convert.h"
#include "Platform/ManagedRuntime/Cryptography.h"
#include "Platform/ManagedRuntime/Encoding.h"
#include "managed/common-framework/Text/SeparatedTableReader.h"

namespace TallowinCommonCore
{
    namespace crypto = mrt::Security::Cryptography;

    namespace
    {
        mrt::Ref<mrt::Array<uint8_t>> Utf8(const mrt::Ref<mrt::String>& text, const char* name)
        {
            if (!text)
                mrt::Throw<mrt::ArgumentNullException>(name);
            return mrt::Encoding::UTF8()->GetBytes(text);
        }

        // Two-key Triple-DES under the MD5 of the pass phrase, ECB, PKCS#7.
        // The key bytes are wiped when the cipher goes out of scope.
        void PrepareCipher(crypto::TripleDES& cipher, const mrt::Ref<mrt::String>& passPhrase)
        {
            mrt::Ref<mrt::Array<uint8_t>> key = crypto::MD5::ComputeHash(Utf8(passPhrase, "key"));
            cipher.SetKey(key);
            std::fill(key->begin(), key->end(), uint8_t(0));
            cipher.Mode = crypto::CipherMode::ECB;
            cipher.Padding = crypto::PaddingMode::PKCS7;
        }
    }

    mrt::Ref<mrt::String> CryptoHelpers::Md5Hex(const mrt::Ref<mrt::String>& text)
    {
        static const char16_t digits[] = u"0123456789abcdef";
        mrt::Ref<mrt::Array<uint8_t>> hash = crypto::MD5::ComputeHash(Utf8(text, "s"));
        std::u16string hex;
        hex.reserve(32);
        for (uint8_t b : *hash)
        {
            hex.push_back(digits[b >> 4]);
            hex.push_back(digits[b & 15]);
        }
        return mrt::String::New(hex);
    }

    mrt::Ref<mrt::String> CryptoHelpers::EncryptText(const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& passPhrase)
    {
        return mrt::Convert::ToBase64String(EncryptBytes(Utf8(text, "s"), passPhrase));
    }

    mrt::Ref<mrt::Array<uint8_t>> CryptoHelpers::EncryptBytes(const mrt::Ref<mrt::Array<uint8_t>>& bytes,
                                                               const mrt::Ref<mrt::String>& passPhrase)
    {
        crypto::TripleDES cipher;
        PrepareCipher(cipher, passPhrase);
        return cipher.Encrypt(bytes);
    }

    mrt::Ref<mrt::String> CryptoHelpers::DecryptText(const mrt::Ref<mrt::String>& base64, const mrt::Ref<mrt::String>& passPhrase)
    {
        return mrt::Encoding::UTF8()->GetString(DecryptBytes(mrt::Convert::FromBase64String(base64), passPhrase));
    }

    mrt::Ref<mrt::Array<uint8_t>> CryptoHelpers::DecryptBytes(const mrt::Ref<mrt::Array<uint8_t>>& bytes,
                                                               const mrt::Ref<mrt::String>& passPhrase)
    {
        crypto::TripleDES cipher;
        PrepareCipher(cipher, passPhrase);
        return cipher.Decrypt(bytes);
    }

    mrt::Ref<TextDictionary> CryptoHelpers::ReadPairTable(const mrt::Ref<mrt::String>& table, bool trimTrailingEmptyRows)
    {
        mrt::Ref<SeparatedTableReader> reader = mrt::New<SeparatedTableReader>();
        reader->set_TrimTrailingEmptyRows(trimTrailingEmptyRows);
        TextLineReader lines(table);
        mrt::Ref<TextRows> rows = reader->Read(lines);
        mrt::Ref<TextDictionary> pairs = mrt::New<TextDictionary>();
        for (const mrt::Ref<TextRow>& row : *rows)
        {
            for (int32_t i = 0; i < row->Length(); i += 2)
            {
                mrt::Ref<mrt::String> value = i + 1 < row->Length() ? (*row)[i + 1] : mrt::String::Empty();
                pairs->Set((*row)[i], value->Replace(kLineBreakEscape, kLineBreakText));
            }
        }
        return pairs;
    }
}
