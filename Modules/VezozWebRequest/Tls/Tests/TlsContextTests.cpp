/*
 * Runs client and server contexts against each other over an in-memory link and checks handshakes,
 * transfer, closing, protocol and suite choice, certificates, random bytes and the function table.
 * Most tests build a pair, set its callbacks, and then let the two sides take turns, where
 * would-block means that the other side has to move first. A pair replaces the process-wide trust
 * evaluator while it lives. For renegotiation, a server built directly on mbedTLS takes the place
 * of the pair's own. The random and table tests also change process-wide state and put it back
 * before they end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <mbedtls/ssl.h>

#include "Modules/VezozWebRequest/Tls/Tests/TlsMemoryPipe.h"
#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Platform/ManagedRuntime/TlsProviderEntry.h"
#include "Platform/SystemTrust/SystemTrust.h"
#include "testing/EngineTestEnvironment.h"

namespace
{
    // The engine runs, so that its start-up hands the table over.
    void NoAdditions(EngineStartOptions&) {}
    const EngineTestSetup s_Setup(&NoAdditions);

    // The registered TLS numbers of the two suites; the layer takes and reports suites by these
    // numbers.
    constexpr uint32_t kEcdheEcdsaAes128Gcm = 0xC02B;
    constexpr uint32_t kEcdheEcdsaAes256Gcm = 0xC02C;

    // A server for "localhost" with the leaf and intermediate, a client, the
    // link between them and the system's trust replaced by a fake that
    // trusts the test root.
    struct Pair
    {
        // The contexts' callbacks point into this link, so a pair must stay where it was built and
        // must not be copied.
        TlsMemoryLink link;
        systemtrust::FakeTrustEvaluator trust;
        TlsCertList serverChain = nullptr;
        TlsKey serverKey = nullptr;
        TlsContext* server = nullptr;
        TlsContext* client = nullptr;

        // Without trustRoot the fake knows no root at all, so the client's default check fails. A
        // null leaf means the PKI's ordinary leaf for "localhost".
        explicit Pair(bool trustRoot = true, const TestCertificate* leaf = nullptr,
                      TlsProtocolRange clientRange = GetTlsInterface().defaultRange,
                      TlsProtocolRange serverRange = GetTlsInterface().defaultRange)
        {
            const TestPki& pki = GetTestPki();
            if (leaf == nullptr)
                leaf = &pki.leaf;
            if (trustRoot)
                trust.AddRootDer(pki.root.der.data(), pki.root.der.size());
            // There is one evaluator for the process. With two pairs alive, the one built later
            // has its fake in place, and destroying either pair removes it.
            systemtrust::SetTrustEvaluator(&trust);
            // The intermediate is the same for every leaf, including one that leads to another
            // root.
            serverChain = MakeCertList({&leaf->der, &pki.intermediate.der});
            serverKey = MakeKey(*leaf);
            TlsErrorState s = TlsErrorStateCreate();
            // Both creations share one state. If the server fails, the client's creation is
            // stopped too, so the single check below covers both.
            server = TlsContextCreateServer(serverRange, link.ServerCallbacks(), serverChain, serverKey, &s);
            client = TlsContextCreateClient(clientRange, link.ClientCallbacks(), "localhost", 9, &s);
            EXPECT_EQ(s.code, 0u);
        }
        ~Pair()
        {
            // The contexts go first, since they were given the list, the key and the link. The
            // link and the fake are members and outlive this whole body.
            TlsContextFree(client);
            TlsContextFree(server);
            TlsCertListFree(serverChain);
            TlsKeyFree(serverKey);
            systemtrust::SetTrustEvaluator(nullptr);
        }

        struct Outcome
        {
            TlsErrorState client;
            TlsErrorState server;
            // Starts as "not done", so a side that never checked a certificate can be told from
            // one that checked and found nothing wrong, which is 0.
            uint32_t clientResult = kTlsVerifyNotDone;
            uint32_t serverResult = kTlsVerifyNotDone;
            // Counts turns, including those a finished side passes over while the other catches
            // up.
            int steps = 0;
        };

        // Client and server take turns until both are done or one fails with
        // anything but would-block.
        Outcome Handshake()
        {
            Outcome outcome;
            bool clientDone = false, serverDone = false;
            // Even steps are the client's and odd ones the server's; the client has to begin
            // because it sends the first message. The limit of 200 ends a handshake in which both
            // sides wait for ever, and the would-block code left in the state then fails the
            // caller's check.
            for (; outcome.steps < 200 && !(clientDone && serverDone); ++outcome.steps)
            {
                TlsContext* context = outcome.steps % 2 == 0 ? client : server;
                TlsErrorState& state = outcome.steps % 2 == 0 ? outcome.client : outcome.server;
                bool& done = outcome.steps % 2 == 0 ? clientDone : serverDone;
                uint32_t& result = outcome.steps % 2 == 0 ? outcome.clientResult : outcome.serverResult;
                // A finished side is not called again, so its state and result stay as they were
                // at success.
                if (done)
                    continue;
                // The side's previous turn usually ended in would-block, and a state with that
                // code would stop this call before it did anything.
                state = TlsErrorStateCreate();
                result = TlsContextHandshake(context, &state);
                if (state.code == 0)
                    done = true;
                else if (state.code != kTlsErrorWouldBlock)
                    return outcome;
            }
            return outcome;
        }
    };

    // Sends all of data from one context to the other, reading as it goes.
    std::vector<uint8_t> Transfer(TlsContext* from, TlsContext* to, const std::vector<uint8_t>& data)
    {
        std::vector<uint8_t> received;
        size_t sent = 0;
        uint8_t buffer[4096];
        // The bound on rounds turns a stalled transfer into a short result that the caller's
        // comparison catches, instead of an endless loop.
        for (int rounds = 0; received.size() < data.size() && rounds < 100000; ++rounds)
        {
            if (sent < data.size())
            {
                TlsErrorState s = TlsErrorStateCreate();
                // A write may take only part of the data, or none when it would block, so the next
                // round offers the rest from sent onwards.
                sent += TlsContextWrite(from, data.data() + sent, data.size() - sent, &s);
                EXPECT_TRUE(s.code == 0 || s.code == kTlsErrorWouldBlock) << s.code;
            }
            // The read has its own state: a write that would block is normal here, and its error
            // must not stop the read that makes room again.
            TlsErrorState s = TlsErrorStateCreate();
            const size_t n = TlsContextRead(to, buffer, sizeof(buffer), &s);
            EXPECT_TRUE(s.code == 0 || s.code == kTlsErrorWouldBlock) << s.code;
            received.insert(received.end(), buffer, buffer + n);
        }
        return received;
    }

    std::vector<uint8_t> Pattern(size_t size, uint8_t seed)
    {
        std::vector<uint8_t> bytes(size);
        // Since 31 * 256 is a multiple of 256, the first term repeats in every block of 256 bytes.
        // Adding i >> 8 shifts each block: with seed 1, byte 0 is 1 and byte 256 is 2, so lost or
        // swapped blocks show up.
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (uint8_t)(i * 31 + seed + (i >> 8));
        return bytes;
    }
}

TEST(TlsContext, HandshakeExchangeAndClose)
{
    Pair pair;
    TlsErrorState s = TlsErrorStateCreate();
    uint8_t byte = 0;
    // Before the handshake there is no suite, protocol or stream. The three calls raise
    // kTlsErrorInvalidState, each with a new state, since the first error would hide the next.
    EXPECT_EQ(TlsContextGetCipherSuite(pair.client, &s), 0xFFFFFFu);
    EXPECT_EQ(s.code, kTlsErrorInvalidState);
    s = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextGetProtocol(pair.client, &s), 3u);
    EXPECT_EQ(s.code, kTlsErrorInvalidState);
    s = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextRead(pair.client, &byte, 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorInvalidState);

    const Pair::Outcome outcome = pair.Handshake();
    ASSERT_EQ(outcome.client.code, 0u) << outcome.client.reserved;
    ASSERT_EQ(outcome.server.code, 0u) << outcome.server.reserved;
    // More than four turns means the handshake really stopped and went on again, so the
    // would-block path has been exercised.
    EXPECT_GT(outcome.steps, 4);
    EXPECT_EQ(outcome.clientResult, 0u);
    // Nothing checks a client that sent no certificate.
    EXPECT_EQ(outcome.serverResult, kTlsVerifyNotDone);
    // One evaluation for the whole handshake: the client judged the server's chain once and the
    // server judged nothing.
    EXPECT_EQ(pair.trust.evaluations, 1);
    // A finished handshake answers its result again.
    s = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextHandshake(pair.client, &s), 0u);

    s = TlsErrorStateCreate();
    // Protocols are numbered from TLS 1.0 as 0, so 2 is TLS 1.2.
    EXPECT_EQ(TlsContextGetProtocol(pair.client, &s), 2u);
    EXPECT_EQ(TlsContextGetProtocol(pair.server, &s), 2u);
    const uint32_t suite = TlsContextGetCipherSuite(pair.client, &s);
    EXPECT_NE(suite, 0xFFFFFFu);
    EXPECT_EQ(TlsContextGetCipherSuite(pair.server, &s), suite);
    EXPECT_EQ(s.code, 0u);

    // A TLS record holds at most 16 KiB, so 64 KiB needs several records each way. The different
    // seeds keep the two directions from being mistaken for each other.
    const std::vector<uint8_t> up = Pattern(64 * 1024, 1), down = Pattern(64 * 1024, 7);
    EXPECT_EQ(Transfer(pair.client, pair.server, up), up);
    EXPECT_EQ(Transfer(pair.server, pair.client, down), down);

    s = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextRead(pair.client, nullptr, 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
    s = TlsErrorStateCreate();
    // Reading 0 bytes is allowed. It raises nothing, or the next call with the same state could
    // not report would-block, because the first error wins.
    EXPECT_EQ(TlsContextRead(pair.client, &byte, 0, &s), 0u);
    EXPECT_EQ(TlsContextRead(pair.client, &byte, 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorWouldBlock);

    s = TlsErrorStateCreate();
    TlsContextNotifyClose(pair.client, &s);
    EXPECT_EQ(s.code, 0u);
    // Two reads and then a write on the server, each with a new state: the close is remembered by
    // the context and holds for both directions.
    for (int i = 0; i < 3; ++i)
    {
        s = TlsErrorStateCreate();
        EXPECT_EQ(i < 2 ? TlsContextRead(pair.server, &byte, 1, &s) : TlsContextWrite(pair.server, &byte, 1, &s), 0u);
        EXPECT_EQ(s.code, kTlsErrorStreamClosed) << i;
    }
    s = TlsErrorStateCreate();
    // The side that sent the close can't write any more either.
    EXPECT_EQ(TlsContextWrite(pair.client, &byte, 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorStreamClosed);
}

TEST(TlsContext, TheClientChecksTheServerAgainstTheSystemRootsByDefault)
{
    Pair pair(false);
    const Pair::Outcome outcome = pair.Handshake();
    // The fake has no roots. The failed check stops the handshake with an error, and the result
    // still carries the reason; only one flag is tested, as others may be set with it.
    EXPECT_EQ(outcome.client.code, kTlsErrorInternal);
    EXPECT_NE(outcome.clientResult & kTlsVerifyNotTrusted, 0u);

    // A verify callback replaces the check.
    Pair replaced(false);
    struct Seen
    {
        int calls = 0;
        size_t chainLength = 0;
    } seen;
    TlsErrorState s = TlsErrorStateCreate();
    // Has to be set before the handshake, which is when the chain arrives. Returning 0 accepts the
    // chain whatever the system would have said.
    TlsContextSetVerifyCallback(
        replaced.client,
        [](void* data, TlsCertList chain, TlsErrorState*) -> uint32_t {
            Seen& seen = *static_cast<Seen*>(data);
            ++seen.calls;
            seen.chainLength = TlsCertListCount(chain);
            return 0;
        },
        &seen, &s);
    const Pair::Outcome accepted = replaced.Handshake();
    EXPECT_EQ(accepted.client.code, 0u);
    EXPECT_EQ(accepted.clientResult, 0u);
    EXPECT_EQ(seen.calls, 1);
    // The callback gets the chain as the server sent it, leaf and intermediate, without a root.
    // The fake was not asked at all, as the count below shows.
    EXPECT_EQ(seen.chainLength, 2u);
    EXPECT_EQ(replaced.trust.evaluations, 0);

    s = TlsErrorStateCreate();
    // Null is refused, so a callback can't be removed this way to get the default check back.
    TlsContextSetVerifyCallback(replaced.client, nullptr, nullptr, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
}

TEST(TlsContext, CreationRefusesBadRangesAndCallbacks)
{
    TlsMemoryLink link;
    const TlsIoCallbacks io = link.ClientCallbacks();
    struct Case
    {
        const char* name;
        TlsProtocolRange range;
        TlsIoCallbacks callbacks;
        const char* peer;
        uint32_t code;
        // A version above the highest, 2, is named in the detail, so 0..3 and 3..3 both give 3. A
        // range the wrong way round, such as 2..0, gives 0.
        int64_t detail;
    };
    const Case cases[] = {
        {"2..0", {2, 0}, io, "localhost", kTlsErrorInvalidArgument, 0},
        {"0..3", {0, 3}, io, "localhost", kTlsErrorInvalidArgument, 3},
        {"3..3", {3, 3}, io, "localhost", kTlsErrorInvalidArgument, 3},
        {"no read", {0, 2}, {nullptr, io.write, nullptr}, "localhost", kTlsErrorInvalidArgument, 0},
        {"no write", {0, 2}, {io.read, nullptr, nullptr}, "localhost", kTlsErrorInvalidArgument, 0},
        {"no name", {0, 2}, io, nullptr, kTlsErrorInvalidArgument, 0},
        {"1..1", {1, 1}, io, "localhost", 0, 0},
    };
    for (const Case& c : cases)
    {
        TlsErrorState s = TlsErrorStateCreate();
        // The length is 0 when there is no name, so that case tests the missing pointer and not a
        // length that contradicts it.
        TlsContext* context = TlsContextCreateClient(c.range, c.callbacks, c.peer, c.peer != nullptr ? 9 : 0, &s);
        EXPECT_EQ(s.code, c.code) << c.name;
        EXPECT_EQ(s.reserved, c.detail) << c.name;
        EXPECT_EQ(context != nullptr, c.code == 0) << c.name;
        // Runs for the refused cases too, where context is null and the free does nothing.
        TlsContextFree(context);
    }
    TlsErrorState s = TlsErrorStateCreate();
    EXPECT_EQ(TlsContextCreateServer({0, 2}, io, TlsInvalidHandle<TlsCertList>(), nullptr, &s), nullptr);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
}

TEST(TlsContext, TheDefaultRangeIsTls12AndOlderProtocolsOnlyOnRequest)
{
    const TlsProtocolRange byDefault = GetTlsInterface().defaultRange;
    struct Case
    {
        const char* name;
        TlsProtocolRange client;
        TlsProtocolRange server;
        bool connects;
        uint32_t protocol;
    };
    // The highest version both ranges contain is chosen: 0..2 against 0..1 gives 1. The default,
    // 2..2, shares nothing with 0..1, so those two cases fail to connect whichever side is the old
    // one.
    const Case cases[] = {
        {"both by default", byDefault, byDefault, true, 2},
        {"an old server, the client by default", byDefault, {0, 1}, false, 0},
        {"an old client, the server by default", {0, 1}, byDefault, false, 0},
        {"an old server, the client asks for 1.0..1.2", {0, 2}, {0, 1}, true, 1},
        {"a TLS 1.0 server, the client asks for 1.0", {0, 0}, {0, 0}, true, 0},
    };
    for (const Case& c : cases)
    {
        Pair pair(true, nullptr, c.client, c.server);
        const Pair::Outcome outcome = pair.Handshake();
        const bool connected = outcome.client.code == 0 && outcome.server.code == 0;
        EXPECT_EQ(connected, c.connects) << c.name << ": " << outcome.client.reserved << " " << outcome.server.reserved;
        // The protocol exists only after a finished handshake; asking earlier would raise an error
        // and say nothing about the case.
        if (!connected || !c.connects)
            continue;
        TlsErrorState s = TlsErrorStateCreate();
        EXPECT_EQ(TlsContextGetProtocol(pair.client, &s), c.protocol) << c.name;
    }
}

namespace
{
    // A server of the library's own, configured here, so that a test can
    // make it do what the layer's server never does.
    struct LibraryServer
    {
        // mbedtls_ssl_setup keeps a pointer to this config, so it has to outlive ssl, and the
        // object can't be moved once it is built.
        mbedtls_ssl_config config;
        mbedtls_ssl_context ssl;
        TlsMemoryLink::End* end;
        uint32_t counter = 0;

        static int Send(void* user, const unsigned char* data, size_t length)
        {
            TlsErrorState s = TlsErrorStateCreate();
            const size_t n = TlsMemoryLink::WriteEnd(user, data, length, &s);
            // mbedTLS tries again later only if it gets its own WANT_WRITE code, so the link's
            // would-block is translated.
            return s.code == kTlsErrorWouldBlock ? MBEDTLS_ERR_SSL_WANT_WRITE : (int)n;
        }
        static int Receive(void* user, unsigned char* buffer, size_t length)
        {
            TlsErrorState s = TlsErrorStateCreate();
            const size_t n = TlsMemoryLink::ReadEnd(user, buffer, length, &s);
            // A plain 0 would tell mbedTLS that the connection has ended, so an empty link must be
            // reported as WANT_READ.
            return s.code == kTlsErrorWouldBlock ? MBEDTLS_ERR_SSL_WANT_READ : (int)n;
        }

        // The chain and key are borrowed: mbedTLS stores the pointers and the destructor here does
        // not free them, so the caller keeps both alive.
        LibraryServer(TlsMemoryLink& link, TlsCertList chain, TlsKey key) : end(&link.serverEnd)
        {
            mbedtls_ssl_config_init(&config);
            mbedtls_ssl_init(&ssl);
            EXPECT_EQ(mbedtls_ssl_config_defaults(&config, MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_TRANSPORT_STREAM,
                                                  MBEDTLS_SSL_PRESET_DEFAULT), 0);
            mbedtls_ssl_conf_rng(&config, &TestServerRandom, &counter);
            EXPECT_EQ(mbedtls_ssl_conf_own_cert(&config, chain, key), 0);
            // mbedTLS leaves renegotiation off by default, and with it off the server could not
            // send the hello request that the test needs.
            mbedtls_ssl_conf_renegotiation(&config, MBEDTLS_SSL_RENEGOTIATION_ENABLED);
            EXPECT_EQ(mbedtls_ssl_setup(&ssl, &config), 0);
            mbedtls_ssl_set_bio(&ssl, end, &Send, &Receive, nullptr);
        }
        ~LibraryServer()
        {
            // The context refers to the config, so it is freed first.
            mbedtls_ssl_free(&ssl);
            mbedtls_ssl_config_free(&config);
        }
    };
}

TEST(TlsContext, TheClientRefusesTheServersRenegotiation)
{
    Pair pair;
    // Takes over the server end of the pair's link. The pair's own server exists as well but must
    // never be run in this test, or it would take bytes meant for this one.
    LibraryServer server(pair.link, pair.serverChain, pair.serverKey);
    bool clientDone = false, serverDone = false;
    for (int step = 0; step < 200 && !(clientDone && serverDone); ++step)
    {
        TlsErrorState s = TlsErrorStateCreate();
        if (!clientDone)
        {
            // Both sides get a turn in each step, and one that is done is left alone. An error
            // other than waiting ends the test here instead of after 200 steps.
            TlsContextHandshake(pair.client, &s);
            ASSERT_TRUE(s.code == 0 || s.code == kTlsErrorWouldBlock) << s.reserved;
            clientDone = s.code == 0;
        }
        if (!serverDone)
        {
            const int ret = mbedtls_ssl_handshake(&server.ssl);
            ASSERT_TRUE(ret == 0 || ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE) << ret;
            serverDone = ret == 0;
        }
    }
    ASSERT_TRUE(clientDone && serverDone);

    // The server's hello request reaches the client inside a read; a client
    // that went along would answer with a new hello (a handshake record),
    // one that refuses answers with a warning alert.
    ASSERT_EQ(mbedtls_ssl_renegotiate(&server.ssl), 0);
    ASSERT_GT(pair.link.toClient.Size(), 0u);
    uint8_t byte = 0;
    TlsErrorState s = TlsErrorStateCreate();
    // The hello request is not application data, so the read answers 0 bytes and would-block as if
    // nothing had come, while the reply goes out on the link.
    EXPECT_EQ(TlsContextRead(pair.client, &byte, 1, &s), 0u);
    EXPECT_EQ(s.code, kTlsErrorWouldBlock) << s.reserved;
    ASSERT_GT(pair.link.toServer.Size(), 0u);
    constexpr uint8_t kAlertRecord = 21;
    // The first byte of a TLS 1.2 record is its type and is not encrypted, so the link shows what
    // was sent: 21 is an alert, and a new hello would be 22. start marks the first byte not yet
    // read.
    EXPECT_EQ(pair.link.toServer.bytes[pair.link.toServer.start], kAlertRecord);

    // The stream goes on as before.
    const uint8_t sent[] = {'o', 'k'};
    s = TlsErrorStateCreate();
    ASSERT_EQ(TlsContextWrite(pair.client, sent, sizeof(sent), &s), sizeof(sent));
    uint8_t received[8] = {};
    int ret = MBEDTLS_ERR_SSL_WANT_READ;
    // The alert lies ahead of the two bytes in the link, so a read may come back with an error
    // code first. Four tries are allowed for getting past it.
    for (int i = 0; i < 4 && ret < 0; ++i)
        ret = mbedtls_ssl_read(&server.ssl, received, sizeof(received));
    EXPECT_EQ(ret, 2);
    EXPECT_EQ(received[0], 'o');
}

TEST(TlsContext, ClientCertificates)
{
    const TestPki& pki = GetTestPki();
    struct Offer
    {
        // Null here and in key means that the callback leaves that output as it was handed in.
        TlsCertList certificate;
        TlsKey key;
        int calls = 0;
    };
    TlsCertList clientChain = MakeCertList({&pki.clientLeaf.der, &pki.intermediate.der});
    TlsKey clientKey = MakeKey(pki.clientLeaf);
    TlsCertList roots = MakeCertList({&pki.root.der});
    auto offer = [](void* data, TlsContext*, const char* name, size_t length, const void*, size_t, TlsCertList* certificate,
                    TlsKey* key, TlsErrorState*) {
        Offer& offer = *static_cast<Offer*>(data);
        ++offer.calls;
        EXPECT_EQ(std::string(name, length), "localhost");
        // The outputs arrive holding the invalid handle, so a callback that does nothing has
        // answered "no certificate".
        EXPECT_EQ(*certificate, TlsInvalidHandle<TlsCertList>());
        EXPECT_EQ(*key, TlsInvalidHandle<TlsKey>());
        if (offer.certificate != nullptr)
            *certificate = offer.certificate;
        if (offer.key != nullptr)
            *key = offer.key;
    };
    struct Case
    {
        const char* name;
        Offer offer;
        uint32_t clientCode;
        uint32_t clientResult;
        uint32_t serverResult;
    };
    // A certificate without its key fails the client's handshake. With neither, the client sends
    // none and the server still finishes, with its result at "not done": asking for a certificate
    // does not insist on one.
    Case cases[] = {
        {"both", {clientChain, clientKey}, 0, 0, 0},
        {"certificate without key", {clientChain, nullptr}, kTlsErrorInternal, kTlsVerifyFatal, kTlsVerifyNotDone},
        {"neither", {nullptr, nullptr}, 0, 0, kTlsVerifyNotDone},
    };
    // The loop variable is not const, because the callback counts its calls in the case's own
    // offer.
    for (Case& c : cases)
    {
        Pair pair;
        TlsErrorState s = TlsErrorStateCreate();
        TlsContextRequireClientAuth(pair.server, roots, &s);
        TlsContextSetCertificateCallback(pair.client, offer, &c.offer, &s);
        ASSERT_EQ(s.code, 0u);
        const Pair::Outcome outcome = pair.Handshake();
        EXPECT_EQ(outcome.client.code, c.clientCode) << c.name;
        EXPECT_EQ(outcome.clientResult, c.clientResult) << c.name;
        // The server's request leads to exactly one question to the callback, even though the
        // handshake is resumed over many turns.
        EXPECT_EQ(c.offer.calls, 1) << c.name;
        if (c.clientCode == 0)
        {
            // The server's verify hook sees no certificate when none is sent.
            EXPECT_EQ(outcome.server.code, 0u) << c.name;
            EXPECT_EQ(outcome.serverResult, c.serverResult) << c.name;
        }
    }
    // Only a server asks for client certificates.
    Pair pair;
    TlsErrorState s = TlsErrorStateCreate();
    TlsContextRequireClientAuth(pair.client, roots, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
    // These were lent to the pairs in the loop, whose handshakes are over and whose contexts are
    // gone by now.
    TlsCertListFree(clientChain);
    TlsCertListFree(roots);
    TlsKeyFree(clientKey);
}

TEST(TlsContext, CipherSuitesKeepTheLastGoodList)
{
    Pair pair;
    TlsErrorState s = TlsErrorStateCreate();
    const uint32_t good[] = {kEcdheEcdsaAes256Gcm};
    TlsContextSetCipherSuites(pair.client, good, 1, &s);
    EXPECT_EQ(s.code, 0u);
    // The first entry is a real suite and the second is not, so this shows whether a bad list is
    // refused as a whole or taken in part.
    const uint32_t bad[] = {kEcdheEcdsaAes128Gcm, 0xFFFFFF};
    TlsContextSetCipherSuites(pair.client, bad, 2, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
    s = TlsErrorStateCreate();
    // A count of 0 is refused as well; it does not mean "allow none" or "back to the default".
    TlsContextSetCipherSuites(pair.client, good, 0, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);
    const Pair::Outcome outcome = pair.Handshake();
    ASSERT_EQ(outcome.client.code, 0u);
    s = TlsErrorStateCreate();
    // The AES-256 suite was the only entry of the good list, so its choice shows that neither
    // refused call changed what the client offers.
    EXPECT_EQ(TlsContextGetCipherSuite(pair.server, &s), kEcdheEcdsaAes256Gcm);
}

TEST(TlsContext, TheServerPicksItsCertificateByName)
{
    const TestPki& pki = GetTestPki();
    // The server's own certificate chains to a root nobody trusts; the one
    // it picks for "localhost" is trusted.
    Pair pair(true, &pki.otherLeaf);
    // What the callback hands out and the name it was asked for. The handles stay owned by the
    // test, which frees them after the handshake.
    struct Pick
    {
        TlsCertList chain;
        TlsKey key;
        std::string asked;
    } pick{MakeCertList({&pki.leaf.der, &pki.intermediate.der}), MakeKey(pki.leaf), {}};
    TlsErrorState s = TlsErrorStateCreate();
    TlsContextSetCertificateCallback(
        pair.server,
        [](void* data, TlsContext*, const char* name, size_t length, const void*, size_t, TlsCertList* certificate, TlsKey* key,
           TlsErrorState*) {
            Pick& pick = *static_cast<Pick*>(data);
            // The name comes as pointer and length and is copied, since it is looked at only after
            // the callback has returned.
            pick.asked.assign(name, length);
            *certificate = pick.chain;
            *key = pick.key;
        },
        &pick, &s);
    const Pair::Outcome outcome = pair.Handshake();
    EXPECT_EQ(pick.asked, "localhost");
    // The server's own chain would have failed the client's check, so success proves that the
    // picked chain was the one sent.
    EXPECT_EQ(outcome.client.code, 0u);
    EXPECT_EQ(outcome.clientResult, 0u);
    TlsCertListFree(pick.chain);
    TlsKeyFree(pick.key);

    // Without a pair the handshake fails.
    Pair refused;
    s = TlsErrorStateCreate();
    TlsContextSetCertificateCallback(
        refused.server, [](void*, TlsContext*, const char*, size_t, const void*, size_t, TlsCertList*, TlsKey*, TlsErrorState*) {},
        nullptr, &s);
    // On the server, leaving both outputs alone is an error, whereas a client that does the same
    // just sends no certificate.
    EXPECT_EQ(refused.Handshake().server.code, kTlsErrorInternal);
}

TEST(TlsContext, TheTraceReceivesTheLibrarysLines)
{
    Pair pair;
    struct Lines
    {
        int count = 0;
        TlsContext* context = nullptr;
    } lines;
    TlsErrorState s = TlsErrorStateCreate();
    TlsContextSetTraceCallback(
        pair.client,
        [](void* data, TlsContext* context, const char* text, size_t length) {
            Lines& lines = *static_cast<Lines*>(data);
            ++lines.count;
            lines.context = context;
            // The text ends in a NUL that the length does not count, so a receiver may use either.
            EXPECT_EQ(strlen(text), length);
        },
        &lines, &s);
    ASSERT_EQ(pair.Handshake().client.code, 0u);
    EXPECT_GT(lines.count, 10);
    EXPECT_EQ(lines.context, pair.client);
}

namespace
{
    // Records the size of each request for random bytes. failWith is what the generator returns,
    // with 0 for success.
    struct Counting
    {
        std::vector<size_t> sizes;
        int failWith = 0;
    };
    int CountingGenerator(void* data, unsigned char* out, size_t length)
    {
        Counting& counting = *static_cast<Counting*>(data);
        counting.sizes.push_back(length);
        memset(out, 0x5A, length);
        return counting.failWith;
    }
}

TEST(TlsRandom, PiecesOfAtMost1024Bytes)
{
    Counting counting;
    // Replaces the generator for the whole process, with a pointer to a local variable, so the
    // null call further down has to come before this test ends.
    TlsSetRandomGeneratorForTesting(&CountingGenerator, &counting);
    std::vector<uint8_t> buffer(3000);
    TlsErrorState s = TlsErrorStateCreate();
    TlsRandomBytes(buffer.data(), buffer.size(), &s);
    // 3000 bytes are asked for as 1024 + 1024 + 952: full pieces first, then the rest.
    EXPECT_EQ(counting.sizes, (std::vector<size_t>{1024, 1024, 952}));
    EXPECT_EQ(s.code, 0u);
    TlsRandomBytes(nullptr, 10, &s);
    EXPECT_EQ(s.code, kTlsErrorInvalidArgument);

    const struct
    {
        int library;
        // The library's code picks the layer's error: -0x34 and -0x36 become
        // kTlsErrorRandomGenerator, -0x38 becomes kTlsErrorInternal. The original code is kept in
        // reserved.
        uint32_t code;
    } failures[] = {{-0x34, kTlsErrorRandomGenerator}, {-0x36, kTlsErrorRandomGenerator}, {-0x38, kTlsErrorInternal}};
    for (const auto& f : failures)
    {
        counting.sizes.clear();
        counting.failWith = f.library;
        s = TlsErrorStateCreate();
        TlsRandomBytes(buffer.data(), buffer.size(), &s);
        EXPECT_EQ(s.code, f.code);
        EXPECT_EQ(s.reserved, f.library);
        // The same 3000 bytes would take three requests; one request shows that the first failure
        // stops the loop.
        EXPECT_EQ(counting.sizes.size(), 1u);
    }
    TlsSetRandomGeneratorForTesting(nullptr, nullptr);

    std::vector<uint8_t> a(64), b(64);
    s = TlsErrorStateCreate();
    TlsRandomBytes(a.data(), a.size(), &s);
    TlsRandomBytes(b.data(), b.size(), &s);
    EXPECT_EQ(s.code, 0u);
    // The counting generator would have filled both buffers with 0x5A, so a difference also shows
    // that the real one is back.
    EXPECT_NE(a, b);
}

// The shared generator is locked by the library; run under the thread
// sanitizer this checks that no caller meets another.
TEST(TlsRandom, FourThreadsShareTheGenerator)
{
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&failures] {
            uint8_t buffer[100];
            for (int i = 0; i < 200; ++i)
            {
                // The state and the buffer belong to the thread, which leaves the generator as the
                // thing the four share. Failures are counted in an atomic for the same reason.
                TlsErrorState s = TlsErrorStateCreate();
                TlsRandomBytes(buffer, sizeof(buffer), &s);
                if (s.code != 0)
                    ++failures;
            }
        });
    // All threads must be joined before the count is read, and before failures, which they hold by
    // reference, goes out of scope.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(TlsTable, SlotsInOrderAndTheHandOver)
{
    const TlsInterface& t = GetTlsInterface();
    EXPECT_EQ(t.invalidHandle, 1u);
    EXPECT_EQ(t.defaultRange.min, 2u);
    EXPECT_EQ(t.defaultRange.max, 2u);
    // The order of this list is the order of the slots in the table. Whoever calls by position
    // depends on it, so an operation moved in the struct has to fail here.
    const void* expected[] = {
        (void*)&TlsErrorStateCreate, (void*)&TlsErrorStateRaise, (void*)&TlsKeyGetRef, (void*)&TlsKeyParseDer,
        (void*)&TlsKeyParsePem, (void*)&TlsKeyFree, (void*)&TlsCertExportDer, (void*)&TlsCertListGetRef,
        (void*)&TlsCertListGetCert, (void*)&TlsCertListCreate, (void*)&TlsCertListAppend, (void*)&TlsCertListAppendDer,
        (void*)&TlsCertListAppendPem, (void*)&TlsCertListFree, (void*)&TlsVerifyWithSystemRoots, (void*)&TlsVerifyWithCaList,
        (void*)&TlsContextCreateServer, (void*)&TlsContextCreateClient, (void*)&TlsContextRequireClientAuth,
        (void*)&TlsContextSetCertificateCallback, (void*)&TlsContextSetTraceCallback, (void*)&TlsContextSetVerifyCallback,
        (void*)&TlsContextSetCipherSuites, (void*)&TlsContextGetCipherSuite, (void*)&TlsContextGetProtocol,
        (void*)&TlsContextHandshake, (void*)&TlsContextRead, (void*)&TlsContextWrite, (void*)&TlsContextNotifyClose,
        (void*)&TlsContextFree, (void*)&TlsRandomBytes,
    };
    // Stops the build when an operation is added or removed without a change here. With 8-byte
    // pointers the size is 16 + 248 = 264 bytes.
    static_assert(sizeof(TlsInterface) == 16 + 31 * sizeof(void*), "two values and 31 operations");
    // Skips the 16 bytes of the invalid handle and the default range, and reads the rest as an
    // array of pointers. The failure message counts slots from 1.
    const void* const* slots = reinterpret_cast<const void* const*>(reinterpret_cast<const uint8_t*>(&t) + 16);
    for (size_t i = 0; i < 31; ++i)
        EXPECT_EQ(slots[i], expected[i]) << "slot " << i + 1;

    // The engine's start-up handed the table over; a second initialize does
    // nothing until clean-up clears the once-flag.
    EXPECT_EQ(mrt::GetTlsInterface(), &t);
    // Clearing the table makes the second initialize visible: it stays null because the once-flag
    // is still set.
    mrt::SetTlsInterface(nullptr);
    InitializeTlsModule();
    EXPECT_EQ(mrt::GetTlsInterface(), nullptr);
    {
        // Stopping the engine runs the clean-up that clears the flag, and once the scope has
        // closed the start-up has handed the table over again. This also leaves the table in place
        // for later tests.
        StoppedEngineScope stopped;
    }
    EXPECT_EQ(mrt::GetTlsInterface(), &t);
}
