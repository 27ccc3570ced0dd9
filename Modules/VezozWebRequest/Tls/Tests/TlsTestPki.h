#pragma once

// Certificates and keys minted for the tests with the library's writers,
// from a fixed seed: a root, an intermediate under it, leaves for
// "localhost" (valid, expired, one on a 1024-bit RSA key), a client leaf, a
// second root that nothing trusts with a leaf of its own, and the leaf's key
// as password-protected PEM.

#include <cstdint>
#include <string>
#include <vector>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"

struct TestCertificate
{
    std::vector<uint8_t> der;
    std::string pem;
    std::vector<uint8_t> keyDer;
    std::string keyPem;
};

struct TestPki
{
    TestCertificate root;
    TestCertificate intermediate;
    TestCertificate leaf;
    TestCertificate expiredLeaf;
    TestCertificate weakLeaf;
    TestCertificate clientLeaf;
    TestCertificate otherRoot;
    TestCertificate otherLeaf;
    std::string encryptedLeafKeyPem;
    std::string encryptedKeyPassword = "correct horse";
};

// Built once per process.
const TestPki& GetTestPki();

// A list of the given DER certificates (the caller frees it).
TlsCertList MakeCertList(const std::vector<const std::vector<uint8_t>*>& certificates);
TlsKey MakeKey(const TestCertificate& certificate);

// The random source of a test's own library server: bytes from a counter (a
// uint32_t at `counter`), so that every run repeats its handshake.
int TestServerRandom(void* counter, unsigned char* out, size_t length);
