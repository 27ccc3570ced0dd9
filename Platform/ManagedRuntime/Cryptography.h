// System.Security.Cryptography: the MD5 digest and the Triple-DES block
// cipher of the class library, over mbedtls. Both exist for formats that
// were written with them; nothing new should be protected by either.
#pragma once

#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"

namespace mrt { class Assembly; }

namespace mrt::Security::Cryptography {

// Raised for a wrong key length, bad padding or a ciphertext whose length is
// not a whole number of blocks.
class CryptographicException : public SystemException { MRT_EXCEPTION(CryptographicException, SystemException) };

enum class CipherMode : int32_t
{
    CBC = 1,
    ECB = 2,
};

enum class PaddingMode : int32_t
{
    None = 1,
    PKCS7 = 2,
    Zeros = 3,
};

class MD5 final
{
public:
    static constexpr int32_t kHashSize = 16;
    // The 16-byte digest (RFC 1321). A null array raises ArgumentNullException "buffer".
    static Ref<Array<uint8_t>> ComputeHash(const Ref<Array<uint8_t>>& buffer);
    static Ref<Array<uint8_t>> ComputeHash(const uint8_t* data, size_t length);
};

// Triple-DES with a 16-byte (two-key) or 24-byte (three-key) key. The key and
// the key schedules are wiped by Clear and by the destructor.
class TripleDES final
{
public:
    static constexpr int32_t kBlockSize = 8;

    TripleDES();
    ~TripleDES();
    TripleDES(const TripleDES&) = delete;
    TripleDES& operator=(const TripleDES&) = delete;

    // CryptographicException for a key of another length.
    void SetKey(const Ref<Array<uint8_t>>& key);
    void SetIV(const Ref<Array<uint8_t>>& iv);
    CipherMode Mode = CipherMode::CBC;
    PaddingMode Padding = PaddingMode::PKCS7;

    // One final-block transform of the whole input.
    Ref<Array<uint8_t>> Encrypt(const Ref<Array<uint8_t>>& input) const;
    Ref<Array<uint8_t>> Decrypt(const Ref<Array<uint8_t>>& input) const;
    void Clear();

private:
    void CheckReady() const;
    uint8_t m_Key[24] = {};
    uint8_t m_IV[kBlockSize] = {};
    int32_t m_KeyLength = 0;
};

void RegisterCryptographyClasses(Assembly& core);

} // namespace mrt::Security::Cryptography
