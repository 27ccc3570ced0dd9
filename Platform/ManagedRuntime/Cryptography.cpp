/*
 * Computes MD5 digests and runs Triple-DES over whole in-memory arrays: mbedtls does the hash and
 * the single-block cipher, while chaining, padding and argument checks are done here. A key has to
 * be set before Encrypt or Decrypt, and CheckReady enforces that along with the mode and padding.
 * Both transforms are const and start from the stored IV, so successive calls on one object are
 * independent messages, not one continued stream. Bad arguments and failed operations surface as
 * managed exceptions.
 */
#include "Platform/ManagedRuntime/Cryptography.h"

#include <cstring>
#include <vector>

#include <mbedtls/des.h>
#include <mbedtls/md5.h>
#include <mbedtls/platform_util.h>

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt::Security::Cryptography {

namespace {

Ref<Array<uint8_t>> NewBytes(const uint8_t* data, size_t length)
{
    Ref<Array<uint8_t>> out = Array<uint8_t>::New(static_cast<int32_t>(length));
    // An empty array skips the copy, because memcpy requires valid pointers even for a length of
    // zero.
    if (length > 0)
        std::memcpy(out->begin(), data, length);
    return out;
}

// The block transform of one direction, wiped when it goes out of scope.
class Des3Schedule
{
public:
    Des3Schedule(const uint8_t* key, int32_t keyLength, bool encrypt)
    {
        mbedtls_des3_init(&m_Context);
        int rc = 0;
        // Any length but 16 takes the three-key path and reads 24 bytes, which relies on SetKey
        // admitting only 16 and 24.
        if (keyLength == 16)
            rc = encrypt ? mbedtls_des3_set2key_enc(&m_Context, key) : mbedtls_des3_set2key_dec(&m_Context, key);
        else
            rc = encrypt ? mbedtls_des3_set3key_enc(&m_Context, key) : mbedtls_des3_set3key_dec(&m_Context, key);
        if (rc != 0)
            Throw<CryptographicException>("The key could not be set.");
    }
    ~Des3Schedule() { mbedtls_des3_free(&m_Context); }
    void Block(const uint8_t in[8], uint8_t out[8]) { mbedtls_des3_crypt_ecb(&m_Context, in, out); }

private:
    mbedtls_des3_context m_Context;
};

void CheckInput(const Ref<Array<uint8_t>>& input)
{
    if (!input)
        Throw<ArgumentNullException>("inputBuffer");
}

} // namespace

Ref<Array<uint8_t>> MD5::ComputeHash(const Ref<Array<uint8_t>>& buffer)
{
    if (!buffer)
        Throw<ArgumentNullException>("buffer");
    return ComputeHash(buffer->begin(), static_cast<size_t>(buffer->Length()));
}

Ref<Array<uint8_t>> MD5::ComputeHash(const uint8_t* data, size_t length)
{
    uint8_t digest[kHashSize];
    if (mbedtls_md5_ret(data, length, digest) != 0)
        Throw<CryptographicException>("The hash could not be computed.");
    return NewBytes(digest, sizeof(digest));
}

TripleDES::TripleDES() = default;

TripleDES::~TripleDES() { Clear(); }

void TripleDES::SetKey(const Ref<Array<uint8_t>>& key)
{
    if (!key)
        Throw<ArgumentNullException>("value");
    if (key->Length() != 16 && key->Length() != 24)
        Throw<CryptographicException>("Specified key is not a valid size for this algorithm.");
    std::memcpy(m_Key, key->begin(), static_cast<size_t>(key->Length()));
    // The length tells how much of m_Key counts and doubles as the "key is set" flag that
    // CheckReady tests, so it is stored only after the checks have passed.
    m_KeyLength = key->Length();
}

void TripleDES::SetIV(const Ref<Array<uint8_t>>& iv)
{
    if (!iv)
        Throw<ArgumentNullException>("value");
    if (iv->Length() != kBlockSize)
        Throw<CryptographicException>("Specified initialization vector (IV) does not match the block size for this algorithm.");
    std::memcpy(m_IV, iv->begin(), kBlockSize);
}

// Mode and Padding are public fields that can change at any time, so they are checked at each use
// and not when they are assigned.
void TripleDES::CheckReady() const
{
    if (m_KeyLength == 0)
        Throw<CryptographicException>("No key has been set.");
    if (Mode != CipherMode::ECB && Mode != CipherMode::CBC)
        Throw<CryptographicException>("Specified cipher mode is not valid for this algorithm.");
    if (Padding != PaddingMode::None && Padding != PaddingMode::PKCS7 && Padding != PaddingMode::Zeros)
        Throw<CryptographicException>("Specified padding mode is not valid for this algorithm.");
}

Ref<Array<uint8_t>> TripleDES::Encrypt(const Ref<Array<uint8_t>>& input) const
{
    CheckInput(input);
    CheckReady();
    const size_t length = static_cast<size_t>(input->Length());
    size_t padded = length;
    // PKCS7 always adds 1 to 8 bytes, so 5 bytes become 8 and 8 become 16. Zeros only rounds up: 9
    // become 16, while 8 stay 8 and 0 stay 0. With None, the input must already be whole blocks.
    if (Padding == PaddingMode::PKCS7)
        padded = (length / kBlockSize + 1) * kBlockSize;
    else if (Padding == PaddingMode::Zeros)
        padded = (length + kBlockSize - 1) / kBlockSize * kBlockSize;
    else if (length % kBlockSize != 0)
        Throw<CryptographicException>("The input data is not a complete block.");

    // The buffer starts zeroed, which already is the fill for PaddingMode::Zeros; only PKCS7 has
    // to write its own.
    std::vector<uint8_t> plain(padded, 0);
    if (length > 0)
        std::memcpy(plain.data(), input->begin(), length);
    // Each fill byte holds the fill length: 5 input bytes are followed by three bytes of value 3.
    if (Padding == PaddingMode::PKCS7)
        std::memset(plain.data() + length, static_cast<int>(padded - length), padded - length);

    Des3Schedule schedule(m_Key, m_KeyLength, true);
    Ref<Array<uint8_t>> out = Array<uint8_t>::New(static_cast<int32_t>(padded));
    uint8_t chain[kBlockSize];
    // The first block has no ciphertext before it, so the IV takes that place. ECB keeps the chain
    // up to date too but never reads it.
    std::memcpy(chain, m_IV, kBlockSize);
    for (size_t at = 0; at < padded; at += kBlockSize)
    {
        uint8_t block[kBlockSize];
        std::memcpy(block, plain.data() + at, kBlockSize);
        if (Mode == CipherMode::CBC)
            for (int32_t i = 0; i < kBlockSize; ++i)
                block[i] ^= chain[i];
        schedule.Block(block, out->begin() + at);
        std::memcpy(chain, out->begin() + at, kBlockSize);
    }
    mbedtls_platform_zeroize(plain.data(), plain.size());
    return out;
}

Ref<Array<uint8_t>> TripleDES::Decrypt(const Ref<Array<uint8_t>>& input) const
{
    CheckInput(input);
    CheckReady();
    const size_t length = static_cast<size_t>(input->Length());
    if (length % kBlockSize != 0)
        Throw<CryptographicException>("Length of the data to decrypt is invalid.");
    // PKCS7 encryption yields at least one block, so empty input cannot be valid here. This also
    // keeps the read of the last plaintext byte below within the buffer.
    if (length == 0 && Padding == PaddingMode::PKCS7)
        Throw<CryptographicException>("Padding is invalid and cannot be removed.");

    Des3Schedule schedule(m_Key, m_KeyLength, false);
    std::vector<uint8_t> plain(length);
    uint8_t chain[kBlockSize];
    std::memcpy(chain, m_IV, kBlockSize);
    for (size_t at = 0; at < length; at += kBlockSize)
    {
        const uint8_t* in = input->begin() + at;
        schedule.Block(in, plain.data() + at);
        if (Mode == CipherMode::CBC)
        {
            for (int32_t i = 0; i < kBlockSize; ++i)
                plain[at + static_cast<size_t>(i)] ^= chain[i];
            // CBC chains on ciphertext, so the next block needs this input block and not the
            // plaintext just produced.
            std::memcpy(chain, in, kBlockSize);
        }
    }

    // Only PKCS7 records its own length. For Zeros the fill stays in the result, since it cannot
    // be told from data that ends in zero bytes.
    size_t keep = length;
    if (Padding == PaddingMode::PKCS7)
    {
        // Every fill byte must carry the fill length, as the format defines.
        const uint8_t fill = plain[length - 1];
        // The range test comes first: with fill at most 8 and at least one whole block present,
        // the loop cannot index before the start of plain. A final byte of 3 requires the last
        // three bytes to be 3.
        bool valid = fill >= 1 && fill <= kBlockSize;
        for (size_t i = 0; valid && i < fill; ++i)
            valid = plain[length - 1 - i] == fill;
        if (!valid)
        {
            mbedtls_platform_zeroize(plain.data(), plain.size());
            Throw<CryptographicException>("Padding is invalid and cannot be removed.");
        }
        keep = length - fill;
    }
    // The result is copied out before the working buffer is wiped.
    Ref<Array<uint8_t>> out = NewBytes(plain.data(), keep);
    mbedtls_platform_zeroize(plain.data(), plain.size());
    return out;
}

// Afterwards the object can be used again, but CheckReady refuses it until SetKey is called, and
// the IV has to be set again as well. Mode and Padding keep their values.
void TripleDES::Clear()
{
    mbedtls_platform_zeroize(m_Key, sizeof(m_Key));
    mbedtls_platform_zeroize(m_IV, sizeof(m_IV));
    m_KeyLength = 0;
}

void RegisterCryptographyClasses(Assembly& core)
{
    core.Register<CryptographicException>("System.Security.Cryptography", "CryptographicException");
}

} // namespace mrt::Security::Cryptography
