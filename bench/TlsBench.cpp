// A full handshake, and 16 MiB from client to server, through two TLS
// contexts of the engine's layer over memory pipes, against the same
// exchange written directly with the library's calls over the same pipes.
// The client accepts the server's chain without checking it in both, so
// that the figures compare the layers, not a trust evaluation.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include "Modules/VezozWebRequest/Tls/Tests/TlsMemoryPipe.h"
#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "bench/BenchMain.h"

namespace
{
    constexpr size_t kTransferBytes = 16 * 1024 * 1024;
    constexpr size_t kPiece = 16 * 1024;

    // ---- through the layer ----
    struct LayerPair
    {
        TlsMemoryLink link;
        TlsCertList chain;
        TlsKey key;
        TlsContext* server;
        TlsContext* client;

        LayerPair()
        {
            const TestPki& pki = GetTestPki();
            link.toServer.capacity = link.toClient.capacity = 64 * 1024;
            chain = MakeCertList({&pki.leaf.der, &pki.intermediate.der});
            key = MakeKey(pki.leaf);
            TlsErrorState s = TlsErrorStateCreate();
            server = TlsContextCreateServer({2, 2}, link.ServerCallbacks(), chain, key, &s);
            client = TlsContextCreateClient({2, 2}, link.ClientCallbacks(), "localhost", 9, &s);
            TlsContextSetVerifyCallback(client, [](void*, TlsCertList, TlsErrorState*) -> uint32_t { return 0; }, nullptr, &s);
        }
        ~LayerPair()
        {
            TlsContextFree(client);
            TlsContextFree(server);
            TlsCertListFree(chain);
            TlsKeyFree(key);
        }
        bool Handshake()
        {
            bool clientDone = false, serverDone = false;
            for (int step = 0; step < 200 && !(clientDone && serverDone); ++step)
            {
                TlsErrorState s = TlsErrorStateCreate();
                bool& done = step % 2 == 0 ? clientDone : serverDone;
                if (done)
                    continue;
                TlsContextHandshake(step % 2 == 0 ? client : server, &s);
                if (s.code == 0)
                    done = true;
                else if (s.code != kTlsErrorWouldBlock)
                    return false;
            }
            return clientDone && serverDone;
        }
        size_t Transfer(const std::vector<uint8_t>& data, std::vector<uint8_t>& buffer)
        {
            size_t sent = 0, received = 0;
            while (received < data.size())
            {
                TlsErrorState s = TlsErrorStateCreate();
                if (sent < data.size())
                    sent += TlsContextWrite(client, data.data() + sent, std::min(kPiece, data.size() - sent), &s);
                s = TlsErrorStateCreate();
                const size_t n = TlsContextRead(server, buffer.data(), buffer.size(), &s);
                if (s.code != 0 && s.code != kTlsErrorWouldBlock)
                    return received;
                received += n;
            }
            return received;
        }
    };

    // ---- the library directly ----
    int SendDirect(void* user, const unsigned char* data, size_t length)
    {
        TlsErrorState s = TlsErrorStateCreate();
        const size_t n = TlsMemoryLink::WriteEnd(user, data, length, &s);
        return s.code == kTlsErrorWouldBlock ? MBEDTLS_ERR_SSL_WANT_WRITE : (int)n;
    }
    int ReceiveDirect(void* user, unsigned char* buffer, size_t length)
    {
        TlsErrorState s = TlsErrorStateCreate();
        const size_t n = TlsMemoryLink::ReadEnd(user, buffer, length, &s);
        return s.code == kTlsErrorWouldBlock ? MBEDTLS_ERR_SSL_WANT_READ : (int)n;
    }
    int AcceptAll(void*, mbedtls_x509_crt*, int, uint32_t* flags)
    {
        *flags = 0;
        return 0;
    }

    struct DirectShared
    {
        mbedtls_entropy_context entropy;
        mbedtls_ctr_drbg_context drbg;
        mbedtls_x509_crt chain;
        mbedtls_pk_context key;
        mbedtls_x509_crt emptyCa;
        DirectShared()
        {
            mbedtls_entropy_init(&entropy);
            mbedtls_ctr_drbg_init(&drbg);
            mbedtls_ctr_drbg_seed(&drbg, mbedtls_entropy_func, &entropy, nullptr, 0);
            const TestPki& pki = GetTestPki();
            mbedtls_x509_crt_init(&chain);
            mbedtls_x509_crt_parse_der(&chain, pki.leaf.der.data(), pki.leaf.der.size());
            mbedtls_x509_crt_parse_der(&chain, pki.intermediate.der.data(), pki.intermediate.der.size());
            mbedtls_pk_init(&key);
            mbedtls_pk_parse_key(&key, pki.leaf.keyDer.data(), pki.leaf.keyDer.size(), nullptr, 0);
            mbedtls_x509_crt_init(&emptyCa);
        }
    };
    DirectShared& Shared()
    {
        static DirectShared s_Shared;
        return s_Shared;
    }

    struct DirectPair
    {
        TlsMemoryLink link;
        mbedtls_ssl_config serverConfig, clientConfig;
        mbedtls_ssl_context server, client;

        DirectPair()
        {
            DirectShared& shared = Shared();
            link.toServer.capacity = link.toClient.capacity = 64 * 1024;
            for (int endpoint : {MBEDTLS_SSL_IS_SERVER, MBEDTLS_SSL_IS_CLIENT})
            {
                const bool isServer = endpoint == MBEDTLS_SSL_IS_SERVER;
                mbedtls_ssl_config* config = isServer ? &serverConfig : &clientConfig;
                mbedtls_ssl_context* ssl = isServer ? &server : &client;
                mbedtls_ssl_config_init(config);
                mbedtls_ssl_config_defaults(config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
                mbedtls_ssl_conf_rng(config, mbedtls_ctr_drbg_random, &shared.drbg);
                mbedtls_ssl_conf_min_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
                mbedtls_ssl_conf_max_version(config, MBEDTLS_SSL_MAJOR_VERSION_3, MBEDTLS_SSL_MINOR_VERSION_3);
                mbedtls_ssl_conf_ca_chain(config, &shared.emptyCa, nullptr);
                mbedtls_ssl_conf_verify(config, &AcceptAll, nullptr);
                if (isServer)
                    mbedtls_ssl_conf_own_cert(config, &shared.chain, &shared.key);
                mbedtls_ssl_init(ssl);
                mbedtls_ssl_setup(ssl, config);
                mbedtls_ssl_set_bio(ssl, isServer ? &link.serverEnd : &link.clientEnd, &SendDirect, &ReceiveDirect, nullptr);
                if (!isServer)
                    mbedtls_ssl_set_hostname(ssl, "localhost");
            }
        }
        ~DirectPair()
        {
            mbedtls_ssl_free(&client);
            mbedtls_ssl_free(&server);
            mbedtls_ssl_config_free(&clientConfig);
            mbedtls_ssl_config_free(&serverConfig);
        }
        bool Handshake()
        {
            bool clientDone = false, serverDone = false;
            for (int step = 0; step < 200 && !(clientDone && serverDone); ++step)
            {
                bool& done = step % 2 == 0 ? clientDone : serverDone;
                if (done)
                    continue;
                mbedtls_ssl_context* ssl = step % 2 == 0 ? &client : &server;
                int ret = 0;
                while (ret == 0 && ssl->state != MBEDTLS_SSL_HANDSHAKE_OVER)
                    ret = mbedtls_ssl_handshake_step(ssl);
                if (ssl->state == MBEDTLS_SSL_HANDSHAKE_OVER)
                    done = true;
                else if (ret != MBEDTLS_ERR_SSL_WANT_READ && ret != MBEDTLS_ERR_SSL_WANT_WRITE)
                    return false;
            }
            return clientDone && serverDone;
        }
        size_t Transfer(const std::vector<uint8_t>& data, std::vector<uint8_t>& buffer)
        {
            size_t sent = 0, received = 0;
            while (received < data.size())
            {
                if (sent < data.size())
                {
                    const int n = mbedtls_ssl_write(&client, data.data() + sent, std::min(kPiece, data.size() - sent));
                    if (n > 0)
                        sent += (size_t)n;
                }
                const int n = mbedtls_ssl_read(&server, buffer.data(), buffer.size());
                if (n < 0 && n != MBEDTLS_ERR_SSL_WANT_READ && n != MBEDTLS_ERR_SSL_WANT_WRITE)
                    return received;
                if (n > 0)
                    received += (size_t)n;
            }
            return received;
        }
    };

    template <class Pair> void Handshake(benchmark::State& state)
    {
        GetTestPki();
        for (auto _ : state)
        {
            Pair pair;
            if (!pair.Handshake())
                state.SkipWithError("handshake failed");
        }
    }

    template <class Pair> void Transfer(benchmark::State& state)
    {
        Pair pair;
        if (!pair.Handshake())
        {
            state.SkipWithError("handshake failed");
            return;
        }
        std::vector<uint8_t> data(kTransferBytes, 0x5A), buffer(kPiece);
        for (auto _ : state)
            if (pair.Transfer(data, buffer) != data.size())
                state.SkipWithError("transfer failed");
        state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)kTransferBytes);
    }

    void BM_TlsHandshake(benchmark::State& state) { Handshake<LayerPair>(state); }
    void BM_TlsHandshakeDirect(benchmark::State& state) { Handshake<DirectPair>(state); }
    void BM_TlsTransfer16MiB(benchmark::State& state) { Transfer<LayerPair>(state); }
    void BM_TlsTransfer16MiBDirect(benchmark::State& state) { Transfer<DirectPair>(state); }
}

BENCHMARK(BM_TlsHandshake)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TlsHandshakeDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TlsTransfer16MiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TlsTransfer16MiBDirect)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatio("BM_TlsHandshake", "BM_TlsHandshakeDirect");
        reporter.PrintRatio("BM_TlsTransfer16MiB", "BM_TlsTransfer16MiBDirect");
    });
}
