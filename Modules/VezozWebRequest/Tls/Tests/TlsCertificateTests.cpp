/*
 * Checks the certificate, key, PEM and verification operations of the TLS layer, partly through
 * the function table and mostly by direct calls. The calls report through a TlsErrorState, so a
 * test looks at the returned value, the error code and the detail in reserved together, and starts
 * a new state after an expected failure. Certificates and keys come from one shared test PKI, and
 * lists built from them are freed by a small scope holder. Many tests walk a table of cases and
 * stream the case's name into the failure message. The system-roots test also swaps the
 * process-wide trust evaluator for a fake and must take it out again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <mbedtls/x509.h>

#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Platform/SystemTrust/SystemTrust.h"

namespace
{
    // Frees a certificate list at the end of the scope, which also covers an ASSERT that returns
    // from a test early. A copy would free the same list a second time, so holders are built in
    // place and not passed around.
    struct ListHolder
    {
        TlsCertList list;
        explicit ListHolder(TlsCertList l) : list(l) {}
        ~ListHolder() { TlsCertListFree(list); }
    };

    // A state that holds an error stops every later operation, so a step after an expected failure
    // needs one of these or it would test nothing.
    TlsErrorState Fresh() { return TlsErrorStateCreate(); }

    const char* Data(const std::string& s) { return s.data(); }
}

TEST(TlsErrorState, FirstErrorWinsAndOnlyRealStatesAreWritten)
{
    TlsErrorState state = TlsErrorStateCreate();
    EXPECT_EQ(state.magic, kTlsErrorStateMagic);
    EXPECT_EQ(state.code, 0u);
    EXPECT_EQ(state.reserved, 0);
    // The first raise stores kTlsErrorInternal with detail -42. The second must change neither
    // field, so the later, less telling error cannot hide the cause.
    TlsErrorStateRaiseWithDetail(&state, kTlsErrorInternal, -42);
    TlsErrorStateRaise(&state, kTlsErrorInvalidArgument);
    EXPECT_EQ(state.code, kTlsErrorInternal);
    EXPECT_EQ(state.reserved, -42);

    // The magic is not kTlsErrorStateMagic, so a raise has to treat this memory as no state and
    // leave code at 0. The null raise below passes simply by returning.
    TlsErrorState foreign{0x12345678u, 0, 0};
    TlsErrorStateRaise(&foreign, kTlsErrorInvalidArgument);
    EXPECT_EQ(foreign.code, 0u);
    TlsErrorStateRaise(nullptr, kTlsErrorInvalidArgument);
}

// Every operation of the table, given a state that is not ok, answers its
// failure value and leaves the state and its arguments as they were.
TEST(TlsErrorState, AStateNotOkStopsEveryOperation)
{
    const TestPki& pki = GetTestPki();
    // The list starts with two certificates. The three append operations below must all be
    // stopped, which is why the count is still expected to be 2 after them.
    ListHolder chain(MakeCertList({&pki.leaf.der, &pki.intermediate.der}));
    TlsKey key = MakeKey(pki.leaf);
    const TlsInterface& t = GetTlsInterface();
    // The two ways of not being ok: a wrong magic with code 0, and the right magic with an error
    // (code 5, detail 9) already recorded.
    for (const TlsErrorState bad : {TlsErrorState{0xDEADBEEFu, 0, 0}, TlsErrorState{kTlsErrorStateMagic, 5, 9}})
    {
        TlsErrorState s = bad;
        // The first byte is a marker: a read or a random fill that ran in spite of the bad state
        // would overwrite 0xAB.
        uint8_t buffer[16] = {0xAB};
        // Both callbacks are present, so the two creations below can't fail for want of one and
        // have only the state as their reason to answer null.
        TlsIoCallbacks io{[](void*, uint8_t*, size_t, TlsErrorState*) -> size_t { return 0; },
                          [](void*, const uint8_t*, size_t, TlsErrorState*) -> size_t { return 0; }, nullptr};
        t.errorStateRaise(&s, kTlsErrorInternal);
        EXPECT_EQ(t.keyGetRef(key, &s), TlsInvalidHandle<TlsKey>());
        EXPECT_EQ(t.keyParseDer(pki.leaf.keyDer.data(), pki.leaf.keyDer.size(), nullptr, 0, &s), nullptr);
        EXPECT_EQ(t.keyParsePem(Data(pki.leaf.keyPem), pki.leaf.keyPem.size(), nullptr, 0, &s), nullptr);
        EXPECT_EQ(t.certExportDer(chain.list, nullptr, 0, &s), 0u);
        EXPECT_EQ(t.certListGetRef(chain.list, &s), TlsInvalidHandle<TlsCertList>());
        EXPECT_EQ(t.certListGetCert(chain.list, 0, &s), TlsInvalidHandle<TlsCert>());
        EXPECT_EQ(t.certListCreate(&s), nullptr);
        t.certListAppend(chain.list, chain.list, &s);
        t.certListAppendDer(chain.list, pki.root.der.data(), pki.root.der.size(), &s);
        EXPECT_EQ(t.certListAppendPem(chain.list, Data(pki.root.pem), pki.root.pem.size(), &s), 0u);
        EXPECT_EQ(TlsCertListCount(chain.list), 2u);
        EXPECT_EQ(t.verifyWithSystemRoots(chain.list, "localhost", 9, nullptr, nullptr, &s), kTlsVerifyFatal);
        EXPECT_EQ(t.verifyWithCaList(chain.list, chain.list, "localhost", 9, nullptr, nullptr, &s), kTlsVerifyFatal);
        EXPECT_EQ(t.contextCreateServer(t.defaultRange, io, chain.list, key, &s), nullptr);
        EXPECT_EQ(t.contextCreateClient(t.defaultRange, io, "localhost", 9, &s), nullptr);
        // There is no real context here, just the 16 marked bytes. An operation has to look at the
        // state before it touches the context, or it would take these bytes for its fields.
        TlsContext* fake = reinterpret_cast<TlsContext*>(buffer);
        t.contextRequireClientAuth(fake, chain.list, &s);
        t.contextSetCertificateCallback(fake, nullptr, nullptr, &s);
        t.contextSetTraceCallback(fake, nullptr, nullptr, &s);
        t.contextSetVerifyCallback(fake, nullptr, nullptr, &s);
        const uint32_t suites[] = {0xC02B};
        t.contextSetCipherSuites(fake, suites, 1, &s);
        // The getters' failure answers lie outside the real values: 0xFFFFFF for a suite, and 3
        // for a protocol where the highest real number is 2.
        EXPECT_EQ(t.contextGetCipherSuite(fake, &s), 0xFFFFFFu);
        EXPECT_EQ(t.contextGetProtocol(fake, &s), 3u);
        EXPECT_EQ(t.contextHandshake(fake, &s), kTlsVerifyFatal);
        EXPECT_EQ(t.contextRead(fake, buffer, sizeof(buffer), &s), 0u);
        EXPECT_EQ(t.contextWrite(fake, buffer, sizeof(buffer), &s), 0u);
        t.contextNotifyClose(fake, &s);
        t.randomBytes(buffer, sizeof(buffer), &s);
        EXPECT_EQ(buffer[0], 0xAB);
        // Compares the whole struct with the untouched original, so the errorStateRaise above must
        // not have replaced code 5 or detail 9, nor have repaired the wrong magic.
        EXPECT_EQ(memcmp(&s, &bad, sizeof(s)), 0);
    }
    TlsKeyFree(key);
}

// Hands the invalid handle to one operation after another, each with a state that is ok, so that
// kTlsErrorInvalidArgument can only come from the handle check.
TEST(TlsHandles, TheInvalidHandleRaisesInvalidArgument)
{
    TlsCertList invalid = TlsInvalidHandle<TlsCertList>();
    const TestPki& pki = GetTestPki();
    struct Case
    {
        const char* name;
        // A plain function pointer accepts only lambdas without captures, so the cases call
        // GetTestPki() themselves instead of using the local pki.
        void (*run)(TlsCertList, TlsErrorState*);
    };
    const Case cases[] = {
        {"key ref", [](TlsCertList, TlsErrorState* s) { EXPECT_EQ(TlsKeyGetRef(TlsInvalidHandle<TlsKey>(), s), TlsInvalidHandle<TlsKey>()); }},
        {"key ref of null", [](TlsCertList, TlsErrorState* s) { TlsKeyGetRef(nullptr, s); }},
        {"export", [](TlsCertList l, TlsErrorState* s) { EXPECT_EQ(TlsCertExportDer(l, nullptr, 0, s), 0u); }},
        {"list ref", [](TlsCertList l, TlsErrorState* s) { EXPECT_EQ(TlsCertListGetRef(l, s), l); }},
        {"get cert", [](TlsCertList l, TlsErrorState* s) { EXPECT_EQ(TlsCertListGetCert(l, 0, s), l); }},
        {"append", [](TlsCertList l, TlsErrorState* s) {
             // The source list is real, which leaves the target as the only invalid argument. The
             // next case turns this round, with a real target and an invalid certificate.
             ListHolder other(MakeCertList({&GetTestPki().root.der}));
             TlsCertListAppend(l, other.list, s);
         }},
        {"append of invalid", [](TlsCertList, TlsErrorState* s) {
             ListHolder other(MakeCertList({}));
             TlsCertListAppend(other.list, TlsInvalidHandle<TlsCert>(), s);
         }},
        {"append der", [](TlsCertList l, TlsErrorState* s) { TlsCertListAppendDer(l, GetTestPki().root.der.data(), GetTestPki().root.der.size(), s); }},
        {"append pem", [](TlsCertList l, TlsErrorState* s) { TlsCertListAppendPem(l, Data(GetTestPki().root.pem), GetTestPki().root.pem.size(), s); }},
        {"verify system", [](TlsCertList l, TlsErrorState* s) { EXPECT_EQ(TlsVerifyWithSystemRoots(l, nullptr, kTlsNoNameCheck, nullptr, nullptr, s), kTlsVerifyFatal); }},
        {"verify list", [](TlsCertList l, TlsErrorState* s) { TlsVerifyWithCaList(l, l, nullptr, kTlsNoNameCheck, nullptr, nullptr, s); }},
        {"key export", [](TlsCertList, TlsErrorState* s) { TlsKeyExportDer(TlsInvalidHandle<TlsKey>(), nullptr, 0, s); }},
    };
    (void)pki;
    for (const Case& c : cases)
    {
        TlsErrorState s = Fresh();
        c.run(invalid, &s);
        EXPECT_EQ(s.code, kTlsErrorInvalidArgument) << c.name;
    }
    // Freeing the invalid handle or null does nothing.
    TlsCertListFree(invalid);
    TlsCertListFree(nullptr);
    TlsKeyFree(TlsInvalidHandle<TlsKey>());
}

TEST(TlsPem, AppendCountsBlocksAndRefusesOtherText)
{
    const TestPki& pki = GetTestPki();
    // The junk line before the first BEGIN and the empty line between the blocks have to be
    // skipped, and the append answers 2, the number of certificates it added.
    const std::string two = "junk before\n" + pki.root.pem + "\n" + pki.intermediate.pem;
    struct Case
    {
        const char* name;
        std::string text;
        size_t appended;
        uint32_t code;
        // The value expected in reserved, except that 1 stands for "some negative library code",
        // because the exact code of the certificate parser is not pinned down.
        int64_t detail;
    };
    // Text with nothing in it appends 0 without an error, while "hello" is a format error. A body
    // of "AB" or "A" is too short and counts as a bad argument. "AB*DEFGH" fails in base64 with
    // mbedTLS's invalid-character code, -0x2C or -44. "ABCDEFGH" decodes well, to bytes starting
    // 00 10 83, so it gets as far as the certificate parser and is refused there.
    const Case cases[] = {
        {"two certificates", two, 2, 0, 0},
        {"white space", " \t\r\n\v\f ", 0, 0, 0},
        {"empty", "", 0, 0, 0},
        {"other text", "hello", 0, kTlsErrorInvalidFormat, 0},
        {"short body", "-----BEGIN CERTIFICATE-----\nAB\n-----END CERTIFICATE-----\n", 0, kTlsErrorInvalidArgument, 0},
        {"one character body", "-----BEGIN CERTIFICATE-----\nA-----END CERTIFICATE-----", 0, kTlsErrorInvalidArgument, 0},
        {"bad base64", "-----BEGIN CERTIFICATE-----\nAB*DEFGH\n-----END CERTIFICATE-----\n", 0, kTlsErrorInvalidFormat, -44},
        {"no end line", "-----BEGIN CERTIFICATE-----\nABCDEFGH\n", 0, kTlsErrorInvalidFormat, 0},
        // An END line before the BEGIN line is not the block's end.
        {"end before begin", "-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\nABCDEFGH\n", 0, kTlsErrorInvalidFormat, 0},
        // The library's code is the detail.
        {"body not a certificate", "-----BEGIN CERTIFICATE-----\nABCDEFGH\n-----END CERTIFICATE-----\n", 0, kTlsErrorInvalidFormat, 1},
    };
    for (const Case& c : cases)
    {
        ListHolder list(MakeCertList({}));
        TlsErrorState s = Fresh();
        EXPECT_EQ(TlsCertListAppendPem(list.list, c.text.data(), c.text.size(), &s), c.appended) << c.name;
        EXPECT_EQ(s.code, c.code) << c.name;
        if (c.detail == 1)
            EXPECT_LT(s.reserved, 0) << c.name;
        else
            EXPECT_EQ(s.reserved, c.detail) << c.name;
        // The list began empty, so its length must equal the answer; a refused block may not leave
        // a half-made entry behind.
        EXPECT_EQ(TlsCertListCount(list.list), c.appended) << c.name;
    }
}

TEST(TlsPem, DecodingStopsAtNulAndReportsTheLabel)
{
    const std::string pem = GetTestPki().root.pem;
    // Room for 32 characters and the closing NUL, which is the limit the long label at the end of
    // this test runs into.
    char label[33];
    TlsErrorState s = Fresh();
    // A null output of length 0 asks for the size only: the answer is the DER length and no error
    // is raised, although nothing could be stored.
    const size_t needed = TlsDecodePemBlock(pem.data(), pem.size(), nullptr, 0, label, &s);
    EXPECT_EQ(s.code, 0u);
    EXPECT_STREQ(label, "CERTIFICATE");
    EXPECT_EQ(needed, GetTestPki().root.der.size());

    // Half the needed size is an error here, unlike the size query above. The detail -42 is
    // mbedTLS's base64 code for a buffer that is too small (-0x2A). The label pointer may be null.
    std::vector<uint8_t> small(GetTestPki().root.der.size() / 2);
    TlsDecodePemBlock(pem.data(), pem.size(), small.data(), small.size(), nullptr, &s);
    EXPECT_EQ(s.code, kTlsErrorBufferOverflow);
    EXPECT_EQ(s.reserved, -42);

    // A NUL ends the text before its END line.
    std::string cut = pem;
    // cut.size() still spans the END line, so the block can only count as unfinished if decoding
    // stops at the NUL.
    cut[cut.find("-----END")] = '\0';
    s = Fresh();
    TlsDecodePemBlock(cut.data(), cut.size(), nullptr, 0, nullptr, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidFormat);

    // Forty X are cut to the 32 that fit. Only the label is checked; the state is left unread,
    // since the END label differs from the BEGIN label.
    const std::string longLabel = "-----BEGIN " + std::string(40, 'X') + "-----\nABCDEFGH\n-----END X-----\n";
    s = Fresh();
    TlsDecodePemBlock(longLabel.data(), longLabel.size(), nullptr, 0, label, &s);
    EXPECT_EQ(std::string(label), std::string(32, 'X'));
}

TEST(TlsDer, ExportGetCertAndTheInternalParse)
{
    const TestPki& pki = GetTestPki();
    ListHolder chain(MakeCertList({&pki.leaf.der, &pki.intermediate.der}));
    TlsErrorState s = Fresh();
    // Index 1 is the intermediate, as the list keeps the order it was built in. The handle is not
    // freed here and is used only while chain lives.
    TlsCert second = TlsCertListGetCert(chain.list, 1, &s);
    EXPECT_EQ(TlsCertExportDer(second, nullptr, 0, &s), pki.intermediate.der.size());
    std::vector<uint8_t> out(pki.intermediate.der.size());
    EXPECT_EQ(TlsCertExportDer(second, out.data(), out.size(), &s), out.size());
    EXPECT_EQ(out, pki.intermediate.der);
    // An index past the end answers the invalid handle but is no error: after asking for 2 and
    // 1000 the code is still 0, so a caller can walk a list until the handle turns invalid.
    EXPECT_EQ(TlsCertListGetCert(chain.list, 2, &s), TlsInvalidHandle<TlsCert>());
    EXPECT_EQ(TlsCertListGetCert(chain.list, 1000, &s), TlsInvalidHandle<TlsCert>());
    EXPECT_EQ(s.code, 0u);
    // One byte too few gives 0 and an overflow error, not a shortened certificate.
    EXPECT_EQ(TlsCertExportDer(second, out.data(), out.size() - 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorBufferOverflow);

    ListHolder empty(MakeCertList({}));
    s = Fresh();
    EXPECT_EQ(TlsCertListGetCert(empty.list, 0, &s), TlsInvalidHandle<TlsCert>());
    EXPECT_EQ(TlsCertListCount(empty.list), 0u);
    // A zero length is an argument error for DER, while empty PEM text just appends nothing.
    TlsCertListAppendDer(empty.list, pki.root.der.data(), 0, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);

    s = Fresh();
    ListHolder parsed(TlsCertListParseDer(pki.root.der.data(), pki.root.der.size(), &s));
    EXPECT_EQ(TlsCertListCount(parsed.list), 1u);
    // The outer DER sequence is consistent, tag 0x30 and length 3 in five bytes, so the parser has
    // to go inside before it finds that this is no certificate.
    const uint8_t garbage[] = {0x30, 0x03, 0x01, 0x02, 0x03};
    s = Fresh();
    EXPECT_EQ(TlsCertListParseDer(garbage, sizeof(garbage), &s), nullptr);
    EXPECT_EQ(s.code, kTlsErrorInvalidFormat);
    EXPECT_LT(s.reserved, 0);
}

TEST(TlsKeys, PasswordsDerAndExport)
{
    const TestPki& pki = GetTestPki();
    const std::string& encrypted = pki.encryptedLeafKeyPem;
    const std::string& password = pki.encryptedKeyPassword;
    struct Case
    {
        const char* name;
        const char* password;
        size_t length;
        uint32_t code;
    };
    // The length decides whether a password was given: the right pointer with length 0 fails just
    // like null. A missing and a wrong password give the same code.
    const Case cases[] = {
        {"no password", nullptr, 0, kTlsErrorInvalidPassword},
        {"pointer without length", password.c_str(), 0, kTlsErrorInvalidPassword},
        {"right password", password.c_str(), password.size(), 0},
        {"wrong password", "wrong", 5, kTlsErrorInvalidPassword},
    };
    for (const Case& c : cases)
    {
        TlsErrorState s = Fresh();
        TlsKey key = TlsKeyParsePem(encrypted.data(), encrypted.size(), c.password, c.length, &s);
        EXPECT_EQ(s.code, c.code) << c.name;
        EXPECT_EQ(key != nullptr, c.code == 0) << c.name;
        if (key == nullptr)
            continue;
        // The decrypted key is the leaf's key.
        std::vector<uint8_t> der(5679);
        // The buffer is larger than the key, so the DER must lie at its front, and the returned
        // length is used to drop the unused tail before comparing.
        const size_t length = TlsKeyExportDer(key, der.data(), der.size(), &s);
        der.resize(length);
        EXPECT_EQ(der, pki.leaf.keyDer);
        EXPECT_EQ(TlsKeyExportDer(key, nullptr, 0, &s), length);
        // s is still ok after the size query, so the overflow error belongs to this one missing
        // byte.
        std::vector<uint8_t> tooSmall(length - 1);
        TlsKeyExportDer(key, tooSmall.data(), tooSmall.size(), &s);
        EXPECT_EQ(s.code, kTlsErrorBufferOverflow);
        TlsKeyFree(key);
    }

    TlsErrorState s = Fresh();
    TlsKey plain = TlsKeyParsePem(pki.weakLeaf.keyPem.data(), pki.weakLeaf.keyPem.size(), nullptr, 0, &s);
    ASSERT_NE(plain, nullptr);
    // The reference is the same handle as the key, so there is one free for both.
    EXPECT_EQ(TlsKeyGetRef(plain, &s), plain);
    TlsKeyFree(plain);

    // Bytes that parse as no key are a format error with a library code as detail; the same
    // pointer with length 0 is a bad argument.
    const uint8_t garbage[] = {1, 2, 3, 4};
    s = Fresh();
    EXPECT_EQ(TlsKeyParseDer(garbage, sizeof(garbage), nullptr, 0, &s), nullptr);
    EXPECT_EQ(s.code, kTlsErrorInvalidFormat);
    EXPECT_NE(s.reserved, 0);
    s = Fresh();
    EXPECT_EQ(TlsKeyParseDer(garbage, 0, nullptr, 0, &s), nullptr);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
}

// Expired stays 0x1, and not trusted (8), name mismatch (4) and revoked (2) add up to 0xE. Bad key
// and other have no bit of their own here and fold into 0x08000000, so expired with a bad key
// gives 0x08000001.
TEST(TlsVerify, FlagConversion)
{
    const struct
    {
        uint32_t library;
        uint32_t converted;
    } cases[] = {
        {0, 0},
        {MBEDTLS_X509_BADCERT_EXPIRED, 0x1},
        {MBEDTLS_X509_BADCERT_NOT_TRUSTED | MBEDTLS_X509_BADCERT_CN_MISMATCH | MBEDTLS_X509_BADCERT_REVOKED, 0xE},
        {MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_BAD_KEY, 0x08000001},
        {MBEDTLS_X509_BADCERT_OTHER, 0x08000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TlsConvertVerifyFlags(c.library), c.converted) << c.library;
}

TEST(TlsVerify, AgainstACaList)
{
    const TestPki& pki = GetTestPki();
    ListHolder roots(MakeCertList({&pki.root.der}));
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* leaf;
        const char* commonName;
        // The name's length without a NUL, 9 for "localhost". kTlsNoNameCheck in its place turns
        // the comparison off, which is why "example.org" passes in one case and fails in another.
        size_t nameLength;
        uint32_t result;
    };
    const Case cases[] = {
        {"leaf", &pki.leaf.der, "localhost", 9, 0},
        {"other name", &pki.leaf.der, "example.org", 11, kTlsVerifyNameMismatch},
        {"no name check", &pki.leaf.der, "example.org", kTlsNoNameCheck, 0},
        {"expired", &pki.expiredLeaf.der, "localhost", 9, kTlsVerifyExpired},
        {"weak key", &pki.weakLeaf.der, "localhost", 9, kTlsVerifyOther},
        {"other root", &pki.otherLeaf.der, "localhost", 9, kTlsVerifyNotTrusted},
    };
    for (const Case& c : cases)
    {
        ListHolder chain(MakeCertList({c.leaf, &pki.intermediate.der}));
        TlsErrorState s = Fresh();
        EXPECT_EQ(TlsVerifyWithCaList(chain.list, roots.list, c.commonName, c.nameLength, nullptr, nullptr, &s), c.result) << c.name;
        // A chain that fails the check is an answer and not an error: the flags are in the result
        // and the state stays ok.
        EXPECT_EQ(s.code, 0u) << c.name;
    }
    // An empty list trusts nothing.
    ListHolder empty(MakeCertList({}));
    ListHolder chain(MakeCertList({&pki.leaf.der, &pki.intermediate.der}));
    TlsErrorState s = Fresh();
    EXPECT_EQ(TlsVerifyWithCaList(chain.list, empty.list, "localhost", 9, nullptr, nullptr, &s), kTlsVerifyNotTrusted);
}

TEST(TlsVerify, TheCallbackDecidesPerCertificate)
{
    const TestPki& pki = GetTestPki();
    ListHolder roots(MakeCertList({&pki.root.der}));
    ListHolder chain(MakeCertList({&pki.expiredLeaf.der, &pki.intermediate.der}));
    struct Calls
    {
        std::vector<uint32_t> flags;
        std::vector<uint32_t> answers;
    };
    auto callback = [](void* data, TlsCert certificate, uint32_t flags, TlsErrorState*) -> uint32_t {
        Calls& calls = *static_cast<Calls*>(data);
        EXPECT_NE(certificate, nullptr);
        // The number of flags seen so far is the index of this call, so the flags must be pushed
        // after the answer is taken. The chain makes three calls (root, intermediate, leaf), and
        // answers needs an entry for each.
        const uint32_t answer = calls.answers[calls.flags.size()];
        calls.flags.push_back(flags);
        return answer;
    };
    // The library goes from the anchor down to the leaf; the result is the
    // leaf's answer.
    Calls calls{{}, {0, 0, 0x77}};
    TlsErrorState s = Fresh();
    EXPECT_EQ(TlsVerifyWithCaList(chain.list, roots.list, "localhost", 9, callback, &calls, &s), 0x77u);
    ASSERT_EQ(calls.flags.size(), 3u);
    // The leaf's callback was told of the expiry, yet the result above is its 0x77: the answer
    // replaces the flags instead of being added to them.
    EXPECT_EQ(calls.flags[2], kTlsVerifyExpired);
    EXPECT_EQ(s.code, 0u);

    // The answer 0xFFFFFFFF is not taken as flags. It makes the result fatal and raises an error
    // of its own.
    Calls fatal{{}, {0, 0, 0xFFFFFFFF}};
    s = Fresh();
    EXPECT_EQ(TlsVerifyWithCaList(chain.list, roots.list, "localhost", 9, callback, &fatal, &s), kTlsVerifyFatal);
    EXPECT_EQ(s.code, kTlsErrorFatalVerification);

    // A callback that spoils the state ends the check.
    auto spoiling = [](void*, TlsCert, uint32_t, TlsErrorState* state) -> uint32_t {
        // The callback returns 0, which alone would accept the certificate; the raised state has
        // to win, and its code must reach the caller unchanged.
        TlsErrorStateRaise(state, kTlsErrorInvalidState);
        return 0;
    };
    s = Fresh();
    EXPECT_EQ(TlsVerifyWithCaList(chain.list, roots.list, "localhost", 9, spoiling, nullptr, &s), kTlsVerifyFatal);
    EXPECT_EQ(s.code, kTlsErrorInvalidState);
}

TEST(TlsVerify, AgainstTheSystemRoots)
{
    const TestPki& pki = GetTestPki();
    systemtrust::FakeTrustEvaluator fake;
    ASSERT_TRUE(fake.AddRootDer(pki.root.der.data(), pki.root.der.size()));
    systemtrust::SetTrustEvaluator(&fake);
    struct Case
    {
        const char* name;
        const std::vector<uint8_t>* leaf;
        // A result code for the fake to give, or -1 to let it judge the chain by the root added
        // above.
        int32_t scripted;
        uint32_t result;
        uint32_t code;
    };
    // An expired leaf is also reported as not trusted here, while the check against a CA list
    // reports the expiry alone. A recoverable failure is a verdict with an ok state; deny and
    // fatal failure raise kTlsErrorInternal as well.
    const Case cases[] = {
        {"trusted", &pki.leaf.der, -1, 0, 0},
        {"unspecified", &pki.leaf.der, systemtrust::kTrustUnspecified, 0, 0},
        {"expired", &pki.expiredLeaf.der, -1, kTlsVerifyExpired | kTlsVerifyNotTrusted, 0},
        {"untrusted root", &pki.otherLeaf.der, -1, kTlsVerifyNotTrusted, 0},
        {"recoverable failure", &pki.leaf.der, systemtrust::kTrustRecoverableFailure, kTlsVerifyNotTrusted, 0},
        {"denied", &pki.leaf.der, systemtrust::kTrustDeny, kTlsVerifyFatal, kTlsErrorInternal},
        {"fatal", &pki.leaf.der, systemtrust::kTrustFatalFailure, kTlsVerifyFatal, kTlsErrorInternal},
    };
    for (const Case& c : cases)
    {
        // The queued result is meant for this case's single evaluation. One left over would decide
        // the next case, which may expect the fake's own judgement.
        if (c.scripted >= 0)
            fake.scriptedResults.push_back(c.scripted);
        ListHolder chain(MakeCertList({c.leaf, &pki.intermediate.der}));
        TlsErrorState s = Fresh();
        EXPECT_EQ(TlsVerifyWithSystemRoots(chain.list, "localhost", 9, nullptr, nullptr, &s), c.result) << c.name;
        EXPECT_EQ(s.code, c.code) << c.name;
    }
    // A certificate the system refuses to take.
    fake.refused.push_back(pki.intermediate.der);
    ListHolder chain(MakeCertList({&pki.leaf.der, &pki.intermediate.der}));
    TlsErrorState s = Fresh();
    // The leaf alone would pass, but one certificate that can't be handed to the system ends the
    // check with a format error.
    EXPECT_EQ(TlsVerifyWithSystemRoots(chain.list, "localhost", 9, nullptr, nullptr, &s), kTlsVerifyFatal);
    EXPECT_EQ(s.code, kTlsErrorInvalidFormat);
    // The evaluator is process-wide and the fake is a local variable, so it has to be taken out
    // before it goes away.
    systemtrust::SetTrustEvaluator(nullptr);
}
