#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"

#include <cstring>
#include <stdexcept>

#include <mbedtls/cipher.h>
#include <mbedtls/ctr_drbg.h>
#include <mbedtls/md.h>
#include <mbedtls/pem.h>
#include <mbedtls/pk.h>
#include <mbedtls/pkcs5.h>
#include <mbedtls/rsa.h>
#include <mbedtls/x509_crt.h>

namespace
{
    // Entropy from a counter, so that every run mints the same certificates.
    int FixedEntropy(void* data, unsigned char* out, size_t length)
    {
        uint32_t& counter = *static_cast<uint32_t*>(data);
        for (size_t i = 0; i < length; ++i)
            out[i] = (unsigned char)(counter++ * 2654435761u >> 24);
        return 0;
    }

    struct Generator
    {
        uint32_t counter = 1;
        mbedtls_ctr_drbg_context drbg;
        Generator()
        {
            mbedtls_ctr_drbg_init(&drbg);
            static const char kPersonal[] = "tls tests";
            if (mbedtls_ctr_drbg_seed(&drbg, FixedEntropy, &counter, reinterpret_cast<const unsigned char*>(kPersonal), sizeof(kPersonal)) != 0)
                throw std::runtime_error("seeding the test generator");
        }
        ~Generator() { mbedtls_ctr_drbg_free(&drbg); }
    };

    void Check(int ret, const char* what)
    {
        if (ret < 0)
            throw std::runtime_error(std::string(what) + " failed: " + std::to_string(ret));
    }

    struct Key
    {
        mbedtls_pk_context pk;
        Key() { mbedtls_pk_init(&pk); }
        ~Key() { mbedtls_pk_free(&pk); }
    };

    void MakeEcKey(Key& key, Generator& generator)
    {
        Check(mbedtls_pk_setup(&key.pk, mbedtls_pk_info_from_type(MBEDTLS_PK_ECKEY)), "pk setup");
        Check(mbedtls_ecp_gen_key(MBEDTLS_ECP_DP_SECP256R1, mbedtls_pk_ec(key.pk), mbedtls_ctr_drbg_random, &generator.drbg), "ec key");
    }

    void MakeRsaKey(Key& key, Generator& generator, unsigned bits)
    {
        Check(mbedtls_pk_setup(&key.pk, mbedtls_pk_info_from_type(MBEDTLS_PK_RSA)), "pk setup");
        Check(mbedtls_rsa_gen_key(mbedtls_pk_rsa(key.pk), mbedtls_ctr_drbg_random, &generator.drbg, bits, 65537), "rsa key");
    }

    void StoreKey(TestCertificate& out, Key& key)
    {
        std::vector<uint8_t> buffer(8192);
        const int length = mbedtls_pk_write_key_der(&key.pk, buffer.data(), buffer.size());
        Check(length, "key der");
        out.keyDer.assign(buffer.end() - length, buffer.end());
        Check(mbedtls_pk_write_key_pem(&key.pk, buffer.data(), buffer.size()), "key pem");
        out.keyPem = reinterpret_cast<const char*>(buffer.data());
    }

    void Mint(TestCertificate& out, Key& subjectKey, const char* subject, Key& issuerKey, const char* issuer, bool ca,
              const char* notBefore, const char* notAfter, int serial, Generator& generator)
    {
        mbedtls_x509write_cert writer;
        mbedtls_x509write_crt_init(&writer);
        mbedtls_mpi serialNumber;
        mbedtls_mpi_init(&serialNumber);
        Check(mbedtls_mpi_lset(&serialNumber, serial), "serial");
        mbedtls_x509write_crt_set_version(&writer, MBEDTLS_X509_CRT_VERSION_3);
        mbedtls_x509write_crt_set_md_alg(&writer, MBEDTLS_MD_SHA256);
        Check(mbedtls_x509write_crt_set_serial(&writer, &serialNumber), "serial");
        Check(mbedtls_x509write_crt_set_validity(&writer, notBefore, notAfter), "validity");
        Check(mbedtls_x509write_crt_set_subject_name(&writer, subject), "subject");
        Check(mbedtls_x509write_crt_set_issuer_name(&writer, issuer), "issuer");
        mbedtls_x509write_crt_set_subject_key(&writer, &subjectKey.pk);
        mbedtls_x509write_crt_set_issuer_key(&writer, &issuerKey.pk);
        Check(mbedtls_x509write_crt_set_basic_constraints(&writer, ca ? 1 : 0, ca ? 2 : -1), "constraints");
        std::vector<uint8_t> buffer(8192);
        const int length = mbedtls_x509write_crt_der(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &generator.drbg);
        Check(length, "certificate der");
        out.der.assign(buffer.end() - length, buffer.end());
        Check(mbedtls_x509write_crt_pem(&writer, buffer.data(), buffer.size(), mbedtls_ctr_drbg_random, &generator.drbg), "certificate pem");
        out.pem = reinterpret_cast<const char*>(buffer.data());
        mbedtls_mpi_free(&serialNumber);
        mbedtls_x509write_crt_free(&writer);
        StoreKey(out, subjectKey);
    }

    std::vector<uint8_t> Tlv(uint8_t tag, const std::vector<uint8_t>& body)
    {
        std::vector<uint8_t> out{tag};
        const size_t n = body.size();
        if (n < 0x80)
            out.push_back((uint8_t)n);
        else if (n < 0x100)
            out.insert(out.end(), {0x81, (uint8_t)n});
        else
            out.insert(out.end(), {0x82, (uint8_t)(n >> 8), (uint8_t)n});
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
    {
        std::vector<uint8_t> out;
        for (const auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }

    // PKCS#8 with PBES2: PBKDF2 with HMAC-SHA1 and Triple-DES in CBC mode,
    // which the library reads; it has no writer of its own for this form.
    std::string EncryptKey(const std::vector<uint8_t>& sec1Key, const std::string& password)
    {
        const std::vector<uint8_t> oidEcKey{0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x02, 0x01};
        const std::vector<uint8_t> oidP256{0x2A, 0x86, 0x48, 0xCE, 0x3D, 0x03, 0x01, 0x07};
        const std::vector<uint8_t> info = Tlv(0x30, Join({Tlv(0x02, {0x00}), Tlv(0x30, Join({Tlv(0x06, oidEcKey), Tlv(0x06, oidP256)})),
                                                          Tlv(0x04, sec1Key)}));
        const std::vector<uint8_t> salt{1, 2, 3, 4, 5, 6, 7, 8};
        const std::vector<uint8_t> iv{9, 8, 7, 6, 5, 4, 3, 2};
        const unsigned iterations = 1000;
        unsigned char key[24];
        mbedtls_md_context_t md;
        mbedtls_md_init(&md);
        Check(mbedtls_md_setup(&md, mbedtls_md_info_from_type(MBEDTLS_MD_SHA1), 1), "md");
        Check(mbedtls_pkcs5_pbkdf2_hmac(&md, reinterpret_cast<const unsigned char*>(password.data()), password.size(), salt.data(),
                                        salt.size(), iterations, sizeof(key), key),
              "pbkdf2");
        mbedtls_md_free(&md);
        mbedtls_cipher_context_t cipher;
        mbedtls_cipher_init(&cipher);
        Check(mbedtls_cipher_setup(&cipher, mbedtls_cipher_info_from_type(MBEDTLS_CIPHER_DES_EDE3_CBC)), "cipher");
        Check(mbedtls_cipher_setkey(&cipher, key, 192, MBEDTLS_ENCRYPT), "cipher key");
        std::vector<uint8_t> encrypted(info.size() + 16);
        size_t written = 0;
        Check(mbedtls_cipher_crypt(&cipher, iv.data(), iv.size(), info.data(), info.size(), encrypted.data(), &written), "encrypt");
        encrypted.resize(written);
        mbedtls_cipher_free(&cipher);

        const std::vector<uint8_t> oidPbes2{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0D};
        const std::vector<uint8_t> oidPbkdf2{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x05, 0x0C};
        const std::vector<uint8_t> oidDes3{0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x03, 0x07};
        const std::vector<uint8_t> kdf =
            Tlv(0x30, Join({Tlv(0x06, oidPbkdf2), Tlv(0x30, Join({Tlv(0x04, salt), Tlv(0x02, {(uint8_t)(iterations >> 8), (uint8_t)iterations})}))}));
        const std::vector<uint8_t> scheme = Tlv(0x30, Join({Tlv(0x06, oidDes3), Tlv(0x04, iv)}));
        const std::vector<uint8_t> der =
            Tlv(0x30, Join({Tlv(0x30, Join({Tlv(0x06, oidPbes2), Tlv(0x30, Join({kdf, scheme}))})), Tlv(0x04, encrypted)}));
        std::vector<unsigned char> pem(der.size() * 2 + 200);
        size_t pemLength = 0;
        Check(mbedtls_pem_write_buffer("-----BEGIN ENCRYPTED PRIVATE KEY-----\n", "-----END ENCRYPTED PRIVATE KEY-----\n", der.data(),
                                       der.size(), pem.data(), pem.size(), &pemLength),
              "pem");
        return reinterpret_cast<const char*>(pem.data());
    }

    TestPki Build()
    {
        TestPki pki;
        Generator generator;
        Key rootKey, intermediateKey, leafKey, expiredKey, weakKey, clientKey, otherRootKey, otherLeafKey;
        MakeEcKey(rootKey, generator);
        MakeEcKey(intermediateKey, generator);
        MakeEcKey(leafKey, generator);
        MakeEcKey(expiredKey, generator);
        MakeRsaKey(weakKey, generator, 1024);
        MakeEcKey(clientKey, generator);
        MakeEcKey(otherRootKey, generator);
        MakeEcKey(otherLeafKey, generator);
        const char* root = "CN=Vezoz Test Root,O=Vezoz Tests";
        const char* intermediate = "CN=Vezoz Test Intermediate,O=Vezoz Tests";
        const char* otherRoot = "CN=Vezoz Untrusted Root,O=Vezoz Tests";
        Mint(pki.root, rootKey, root, rootKey, root, true, "20200101000000", "20991231235959", 1, generator);
        Mint(pki.intermediate, intermediateKey, intermediate, rootKey, root, true, "20200101000000", "20991231235959", 2, generator);
        Mint(pki.leaf, leafKey, "CN=localhost", intermediateKey, intermediate, false, "20200101000000", "20991231235959", 3, generator);
        Mint(pki.expiredLeaf, expiredKey, "CN=localhost", intermediateKey, intermediate, false, "20000101000000", "20010101000000", 4,
             generator);
        Mint(pki.weakLeaf, weakKey, "CN=localhost", intermediateKey, intermediate, false, "20200101000000", "20991231235959", 5, generator);
        Mint(pki.clientLeaf, clientKey, "CN=test client", intermediateKey, intermediate, false, "20200101000000", "20991231235959", 6,
             generator);
        Mint(pki.otherRoot, otherRootKey, otherRoot, otherRootKey, otherRoot, true, "20200101000000", "20991231235959", 7, generator);
        Mint(pki.otherLeaf, otherLeafKey, "CN=localhost", otherRootKey, otherRoot, false, "20200101000000", "20991231235959", 8, generator);
        pki.encryptedLeafKeyPem = EncryptKey(pki.leaf.keyDer, pki.encryptedKeyPassword);
        return pki;
    }
}

const TestPki& GetTestPki()
{
    static const TestPki s_Pki = Build();
    return s_Pki;
}

TlsCertList MakeCertList(const std::vector<const std::vector<uint8_t>*>& certificates)
{
    TlsErrorState state = TlsErrorStateCreate();
    TlsCertList list = TlsCertListCreate(&state);
    for (const std::vector<uint8_t>* der : certificates)
        TlsCertListAppendDer(list, der->data(), der->size(), &state);
    if (!TlsErrorStateIsOk(&state))
        throw std::runtime_error("building a test list");
    return list;
}

TlsKey MakeKey(const TestCertificate& certificate)
{
    TlsErrorState state = TlsErrorStateCreate();
    TlsKey key = TlsKeyParseDer(certificate.keyDer.data(), certificate.keyDer.size(), nullptr, 0, &state);
    if (key == nullptr)
        throw std::runtime_error("parsing a test key");
    return key;
}

int TestServerRandom(void* counter, unsigned char* out, size_t length)
{
    uint32_t& count = *static_cast<uint32_t*>(counter);
    for (size_t i = 0; i < length; ++i)
        out[i] = (unsigned char)((++count * 2654435761u) >> 24);
    return 0;
}
