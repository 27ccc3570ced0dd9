// TLS client and server contexts driven by the caller's read and write
// callbacks, and the shared random generator.

#include <climits>
#include <cstring>
#include <mutex>

#include <mbedtls/ctr_drbg.h>
#include <mbedtls/debug.h>
#include <mbedtls/entropy.h>
#include <mbedtls/pk.h>
#include <mbedtls/ssl.h>
#include <mbedtls/x509_crt.h>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Runtime/Allocator/MemoryManager.h"

// Runs TLS sessions over mbedTLS without touching a socket: the library's I/O goes through hooks
// to the caller's read and write callbacks. A context is created for one side, given its optional
// callbacks and cipher suites, driven through TlsContextHandshake until that is done, and only
// then read, written and closed. A would-block from a callback comes back as an error the caller
// clears and retries. The peer's certificates are judged in one hook, whose result stays in the
// context. All contexts draw on one lazily built random generator, which has to outlive them.
struct TlsContext
{
    mbedtls_ssl_context ssl;
    mbedtls_ssl_config config;
    // A server's own copies of its certificates and key, so the caller may free the originals
    // after creation. A client leaves both empty.
    mbedtls_x509_crt ownChain;
    mbedtls_pk_context ownKey;
    // Server only: copies of the CA certificates that TlsContextRequireClientAuth was given.
    mbedtls_x509_crt clientCaChain;
    TlsIoCallbacks callbacks;
    // The client's NUL-terminated copy of the server name; null on a server, which turns the name
    // check off in PeerVerifyHook.
    char* peerName;
    size_t peerNameLength;
    TlsCertificateCallback certificateCallback;
    void* certificateData;
    // A slot with its data that no operation sets.
    void* spareCallback;
    void* spareData;
    // Stays kTlsVerifyNotDone until the peer's chain has been judged, and is what
    // TlsContextHandshake returns.
    uint32_t verifyResult;
    TlsContextVerifyCallback verifyCallback;
    void* verifyData;
    TlsTraceCallback traceCallback;
    void* traceData;
    // Errors of the latest read and write callback. The library's hooks can return only an int, so
    // the full error waits here for RunStreamCall to pass on.
    TlsErrorState readState;
    TlsErrorState writeState;
    uint8_t handshakeDone;
    // Set once either side's close notice has been dealt with; IsReady then refuses further reads
    // and writes.
    uint8_t closed;
    // The client's certificate step runs once per handshake.
    uint8_t clientCertificateAsked;
    mbedtls_x509_crt* peerChain;
    // The library's configuration keeps a pointer to this zero-ended list and no copy, so it has
    // to live as long as the configuration.
    int* cipherSuites;
};

namespace
{
    constexpr size_t kKeyDerBytes = 5679;
    // Returned when there is no suite to report, and therefore refused as a suite to set.
    constexpr uint32_t kNoCipherSuite = 0xFFFFFF;
    // One past the known protocols 0, 1 and 2.
    constexpr uint32_t kUnknownProtocol = 3;
    // mbedTLS refuses a single generator request above its configured maximum, 1024 bytes by
    // default, so longer requests are split.
    constexpr int kRandomPiece = 1024;

    // What the contexts share. Their configurations point into it, so it must not be destroyed
    // while a context exists.
    struct SharedTlsState
    {
        mbedtls_x509_crt emptyChain;
        mbedtls_entropy_context entropy;
        mbedtls_ctr_drbg_context generator;
        // Kept so that each later user can report a failed seeding. The seeding isn't tried again
        // until TlsDestroySharedState has run.
        int seedResult;
    };

    std::mutex s_SharedMutex;
    SharedTlsState* s_Shared = nullptr;
    TlsRandomGenerator s_TestGenerator = nullptr;
    void* s_TestGeneratorData = nullptr;

    // Builds the shared state on first use. The lock makes two threads that arrive together build
    // it once, and the pointer is published only after everything in it is set up. The reference
    // is used after the lock is released.
    SharedTlsState& GetShared()
    {
        std::lock_guard<std::mutex> lock(s_SharedMutex);
        if (s_Shared == nullptr)
        {
            SharedTlsState* shared = static_cast<SharedTlsState*>(AllocateWithLabel(sizeof(SharedTlsState), kMemSecure, 16));
            mbedtls_x509_crt_init(&shared->emptyChain);
            mbedtls_entropy_init(&shared->entropy);
            mbedtls_ctr_drbg_init(&shared->generator);
            shared->seedResult = mbedtls_ctr_drbg_seed(&shared->generator, mbedtls_entropy_func, &shared->entropy, nullptr, 0);
            s_Shared = shared;
        }
        return *s_Shared;
    }

    bool IsServer(const TlsContext* context) { return context->config.endpoint == MBEDTLS_SSL_IS_SERVER; }

    template <typename T> T* AllocateSecureArray(size_t count)
    {
        return static_cast<T*>(AllocateWithLabel(sizeof(T) * count, kMemSecure, 16));
    }

    // A callback's count as the library's I/O answer: would-block becomes the
    // library's want-read or want-write, any other error (or a spoiled
    // state) a failure.
    int IoResult(const TlsErrorState& state, size_t count, int wouldBlock)
    {
        if (state.magic != kTlsErrorStateMagic)
            return -1;
        if (state.code == kTlsErrorWouldBlock)
            return wouldBlock;
        if (state.code != 0)
            return -1;
        // The library takes an int, so a count above INT_MAX is capped instead of turning
        // negative, which would read as an error.
        return count > INT_MAX ? INT_MAX : (int)count;
    }

    int SendHook(void* user, const unsigned char* data, size_t length)
    {
        TlsContext* context = static_cast<TlsContext*>(user);
        // Starting fresh on each call keeps an earlier would-block from being taken for the result
        // of this one.
        context->writeState = TlsErrorStateCreate();
        // The length is capped to what the int result can express; the library sends any remainder
        // with another call.
        const size_t n = context->callbacks.write(context->callbacks.userData, data, length > INT_MAX ? INT_MAX : length, &context->writeState);
        return IoResult(context->writeState, n, MBEDTLS_ERR_SSL_WANT_WRITE);
    }

    // The reading twin of SendHook. A count of zero with no error tells the library that the
    // connection has ended, so a callback with no data yet has to raise kTlsErrorWouldBlock
    // instead.
    int ReceiveHook(void* user, unsigned char* buffer, size_t length)
    {
        TlsContext* context = static_cast<TlsContext*>(user);
        context->readState = TlsErrorStateCreate();
        const size_t n = context->callbacks.read(context->callbacks.userData, buffer, length > INT_MAX ? INT_MAX : length, &context->readState);
        return IoResult(context->readState, n, MBEDTLS_ERR_SSL_WANT_READ);
    }

    // The peer's chain is checked once, at the leaf, as a whole: by the
    // context's verify callback, else against the system's roots.
    int PeerVerifyHook(void* user, mbedtls_x509_crt* certificate, int depth, uint32_t* flags)
    {
        // The library walks from the top of the chain down to the leaf at depth 0. It has only an
        // empty CA list here and would mark the chain as not trusted, so its flags are cleared on
        // the way and the decision is taken at the leaf.
        if (depth != 0)
        {
            *flags = 0;
            return 0;
        }
        TlsContext* context = static_cast<TlsContext*>(user);
        context->peerChain = certificate;
        TlsErrorState state = TlsErrorStateCreate();
        uint32_t result;
        // The leaf heads the linked chain, so either check can reach the other certificates
        // through it. The flags the library found, its name check included, are not passed on: a
        // verify callback has to compare the name itself.
        if (context->verifyCallback != nullptr)
            result = context->verifyCallback(context->verifyData, certificate, &state);
        else
            result = TlsVerifyWithSystemRoots(certificate, context->peerName,
                                              context->peerName != nullptr ? context->peerNameLength : kTlsNoNameCheck, nullptr,
                                              nullptr, &state);
        const bool ok = TlsErrorStateIsOk(&state);
        // An error during the check counts as fatal, so that a result returned along with it can't
        // be read as a verdict.
        context->verifyResult = ok ? result : kTlsVerifyFatal;
        *flags = context->verifyResult != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
        // A refusal goes out through the flags and the configured mode decides what follows: a
        // client, where verification is required by default, fails the handshake, while a server
        // in optional mode carries on.
        return ok ? 0 : -1;
    }

    // Runs on a server when the client names the host it wants, and asks the callback for a
    // matching certificate and key. It is installed only by TlsContextSetCertificateCallback, so
    // the callback is not null here.
    int ServerNameHook(void* user, mbedtls_ssl_context* ssl, const unsigned char* name, size_t length)
    {
        TlsContext* context = static_cast<TlsContext*>(user);
        TlsCertList certificate = TlsInvalidHandle<TlsCertList>();
        TlsKey key = TlsInvalidHandle<TlsKey>();
        TlsErrorState state = TlsErrorStateCreate();
        context->certificateCallback(context->certificateData, context, reinterpret_cast<const char*>(name), length, nullptr, 0,
                                     &certificate, &key, &state);
        // Both handles are needed. A failure makes the library refuse the name and end the
        // handshake; it doesn't fall back to the server's own certificate.
        if (!TlsIsHandle(certificate) || !TlsIsHandle(key) || !TlsErrorStateIsOk(&state))
            return -1;
        // The library keeps the two pointers without copying, so the callback's certificate and
        // key have to stay alive until the handshake is over.
        return mbedtls_ssl_set_hs_own_cert(ssl, certificate, key);
    }

    void TraceHook(void* user, int, const char*, int, const char* text)
    {
        TlsContext* context = static_cast<TlsContext*>(user);
        if (context->traceCallback != nullptr)
            context->traceCallback(context->traceData, context, text, strlen(text));
    }

    // Handshake done and not closed; else raises why not.
    bool IsReady(const TlsContext* context, TlsErrorState* state)
    {
        if (!context->handshakeDone)
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidState);
            return false;
        }
        if (context->closed)
        {
            TlsErrorStateRaise(state, kTlsErrorStreamClosed);
            return false;
        }
        return true;
    }

    // The common entry check: an error already in the state makes the call a no-op, and a null
    // context raises one.
    bool CheckContext(TlsContext* context, TlsErrorState* state)
    {
        if (!TlsErrorStateIsOk(state))
            return false;
        if (context == nullptr)
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
            return false;
        }
        return true;
    }

    // Protocols 0, 1 and 2 become the library's minor versions 1, 2 and 3, which are TLS 1.0, 1.1
    // and 1.2.
    int LibraryVersion(uint32_t protocol) { return (int)protocol + 1; }

    // Builds what both sides have in common. It returns null with the state raised on any failure,
    // after freeing what was made so far.
    TlsContext* CreateContext(int endpoint, TlsProtocolRange range, const TlsIoCallbacks& callbacks, TlsErrorState* state)
    {
        if (range.max < range.min)
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        if (callbacks.read == nullptr)
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        if (callbacks.write == nullptr)
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
            return nullptr;
        }
        if (!TlsErrorStateIsOk(state))
            return nullptr;

        TlsContext* context = static_cast<TlsContext*>(AllocateWithLabel(sizeof(TlsContext), kMemSecure, 16));
        // Zeroing leaves the optional callbacks and pointers null. Together with the init calls
        // below, this lets TlsContextFree run on a context that is only partly built, so these
        // lines have to come before the first failure path.
        memset(static_cast<void*>(context), 0, sizeof(TlsContext));
        mbedtls_ssl_init(&context->ssl);
        mbedtls_ssl_config_init(&context->config);
        mbedtls_x509_crt_init(&context->ownChain);
        mbedtls_pk_init(&context->ownKey);
        mbedtls_x509_crt_init(&context->clientCaChain);
        context->callbacks = callbacks;
        context->verifyResult = kTlsVerifyNotDone;
        context->readState = TlsErrorStateCreate();
        context->writeState = TlsErrorStateCreate();

        SharedTlsState& shared = GetShared();
        // An unseeded generator would be called without an entropy source.
        if (shared.seedResult != 0)
        {
            TlsErrorStateRaiseWithDetail(state, kTlsErrorRandomGenerator, shared.seedResult);
            TlsContextFree(context);
            return nullptr;
        }
        // Loads the defaults for this side and overwrites earlier settings, so the conf calls have
        // to come after it.
        int ret = mbedtls_ssl_config_defaults(&context->config, endpoint, MBEDTLS_SSL_TRANSPORT_STREAM, MBEDTLS_SSL_PRESET_DEFAULT);
        if (ret != 0)
        {
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
            TlsContextFree(context);
            return nullptr;
        }
        mbedtls_ssl_conf_rng(&context->config, mbedtls_ctr_drbg_random, &shared.generator);
        // A bound the layer does not know is refused and left unset.
        if (range.min > 2)
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInvalidArgument, range.min);
        else
            mbedtls_ssl_conf_min_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, LibraryVersion(range.min));
        if (range.max > 2)
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInvalidArgument, range.max);
        else
            mbedtls_ssl_conf_max_version(&context->config, MBEDTLS_SSL_MAJOR_VERSION_3, LibraryVersion(range.max));
        // The chain is empty but not null: with verification required, the library ends the
        // handshake over a missing CA chain before PeerVerifyHook could decide.
        mbedtls_ssl_conf_ca_chain(&context->config, &shared.emptyChain, nullptr);
        mbedtls_ssl_conf_verify(&context->config, &PeerVerifyHook, context);
        mbedtls_ssl_set_bio(&context->ssl, context, &SendHook, &ReceiveHook, nullptr);
        // From here on the library holds a pointer to the configuration inside this context. Later
        // conf calls therefore still take effect, and the context must not be moved in memory.
        ret = mbedtls_ssl_setup(&context->ssl, &context->config);
        if (ret != 0)
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
        // Collects the errors of the version bounds and of the setup in one exit.
        if (!TlsErrorStateIsOk(state))
        {
            TlsContextFree(context);
            return nullptr;
        }
        return context;
    }

    // Maps a library failure of a read, write or close; answers 0.
    void RaiseStreamError(TlsContext* context, int ret, TlsErrorState* state)
    {
        if (ret == MBEDTLS_ERR_SSL_PEER_CLOSE_NOTIFY)
        {
            // Remembers the peer's close notice, so that later calls stop in IsReady without
            // asking the library again.
            context->closed = 1;
            TlsErrorStateRaise(state, kTlsErrorStreamClosed);
        }
        else if (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE)
            TlsErrorStateRaise(state, kTlsErrorWouldBlock);
        else
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
    }

    // A state whose magic was overwritten by the callback is ignored, since its code can't be
    // relied on.
    void CopyStateError(const TlsErrorState& from, TlsErrorState* to)
    {
        if (from.magic == kTlsErrorStateMagic && from.code != 0)
            TlsErrorStateRaiseWithDetail(to, from.code, from.reserved);
    }

    // The client's certificate, asked of the callback once the server has
    // asked for one.
    void ProvideClientCertificate(TlsContext* context, TlsErrorState* state)
    {
        context->clientCertificateAsked = 1;
        TlsCertList certificate = TlsInvalidHandle<TlsCertList>();
        TlsKey key = TlsInvalidHandle<TlsKey>();
        context->certificateCallback(context->certificateData, context, context->peerName, context->peerNameLength, nullptr, 0,
                                     &certificate, &key, state);
        if (!TlsErrorStateIsOk(state))
            return;
        const bool hasCertificate = TlsIsHandle(certificate);
        const bool hasKey = TlsIsHandle(key);
        // Having neither is a valid answer: the handshake goes on without a client certificate and
        // the server decides whether to accept that.
        if (!hasCertificate && !hasKey)
            return;
        if (hasCertificate != hasKey)
        {
            TlsErrorStateRaise(state, kTlsErrorInternal);
            context->verifyResult = kTlsVerifyFatal;
            return;
        }
        // Only the pointers are stored, so the callback's certificate and key have to outlive the
        // handshake.
        const int ret = mbedtls_ssl_conf_own_cert(&context->config, certificate, key);
        if (ret != 0)
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
    }
}

TlsContext* TlsContextCreateServer(TlsProtocolRange range, TlsIoCallbacks callbacks, TlsCertList certificate, TlsKey key,
                                   TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    if (!TlsIsHandle(certificate) || !TlsIsHandle(key))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsContext* context = CreateContext(MBEDTLS_SSL_IS_SERVER, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    int ret = 0;
    // Copies the list node by node and passes over an empty head. The loop ends at the first
    // certificate that fails to parse.
    for (const mbedtls_x509_crt* node = certificate; node != nullptr && ret == 0; node = node->next)
        if (node->raw.p != nullptr)
            ret = mbedtls_x509_crt_parse_der(&context->ownChain, node->raw.p, node->raw.len);
    if (ret == 0)
    {
        // The context keeps its own copy of the key, taken through DER.
        uint8_t* der = static_cast<uint8_t*>(AllocateWithLabel(kKeyDerBytes, kMemTempAlloc, 16));
        // A separate state catches the export error, so that it reaches the caller in the same
        // form as the other failures here: kTlsErrorInternal with the library's code as the
        // detail.
        TlsErrorState exportState = TlsErrorStateCreate();
        const size_t length = TlsKeyExportDer(key, der, kKeyDerBytes, &exportState);
        // An export error without a detail would leave ret at 0 and look like success, hence the
        // -1.
        if (!TlsErrorStateIsOk(&exportState))
            ret = (int)exportState.reserved != 0 ? (int)exportState.reserved : -1;
        else
            ret = mbedtls_pk_parse_key(&context->ownKey, der, length, nullptr, 0);
        // The buffer held the unencrypted key, so it is cleared whether or not the parse
        // succeeded.
        memset(der, 0, kKeyDerBytes);
        FreeWithLabel(der, kMemTempAlloc);
    }
    if (ret == 0)
        ret = mbedtls_ssl_conf_own_cert(&context->config, &context->ownChain, &context->ownKey);
    if (ret != 0)
    {
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
        TlsContextFree(context);
        return nullptr;
    }
    return context;
}

TlsContext* TlsContextCreateClient(TlsProtocolRange range, TlsIoCallbacks callbacks, const char* peerName, size_t nameLength,
                                   TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    if (peerName == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsContext* context = CreateContext(MBEDTLS_SSL_IS_CLIENT, range, callbacks, state);
    if (context == nullptr)
        return nullptr;
    // One extra byte for the NUL, because the name needn't have one and both the library and the
    // later check read this copy. A name of 11 characters takes 12 bytes.
    context->peerName = AllocateSecureArray<char>(nameLength + 1);
    memcpy(context->peerName, peerName, nameLength);
    context->peerName[nameLength] = 0;
    context->peerNameLength = nameLength;
    // Makes the client send the name in its hello, so a server with several hosts can choose its
    // certificate. The library refuses names above its length limit.
    const int ret = mbedtls_ssl_set_hostname(&context->ssl, context->peerName);
    if (ret != 0)
    {
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
        TlsContextFree(context);
        return nullptr;
    }
    // A server's request to renegotiate is refused: nothing here needs it,
    // and it reopens the handshake in the middle of a stream.
    mbedtls_ssl_conf_renegotiation(&context->config, MBEDTLS_SSL_RENEGOTIATION_DISABLED);
    return context;
}

// For servers, before the handshake. The list tells clients which issuers are named in the
// request; the judgement comes from PeerVerifyHook, that is, from the verify callback or the
// system's roots.
void TlsContextRequireClientAuth(TlsContext* context, TlsCertList caChain, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return;
    if (!IsServer(context) || !TlsIsHandle(caChain))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    for (const mbedtls_x509_crt* node = caChain; node != nullptr; node = node->next)
    {
        if (node->raw.p == nullptr)
            continue;
        const int ret = mbedtls_x509_crt_parse_der(&context->clientCaChain, node->raw.p, node->raw.len);
        if (ret != 0)
        {
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
            return;
        }
    }
    mbedtls_ssl_conf_ca_chain(&context->config, &context->clientCaChain, nullptr);
    // The verify hook decides.
    mbedtls_ssl_conf_authmode(&context->config, MBEDTLS_SSL_VERIFY_OPTIONAL);
}

// The two sides use the callback at different moments: a server when the client names a host, a
// client when the server has asked for a certificate. Either way it has to be set before the
// handshake gets there.
void TlsContextSetCertificateCallback(TlsContext* context, TlsCertificateCallback callback, void* data, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return;
    if (callback == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->certificateCallback = callback;
    context->certificateData = data;
    if (IsServer(context))
        mbedtls_ssl_conf_sni(&context->config, &ServerNameHook, context);
}

void TlsContextSetTraceCallback(TlsContext* context, TlsTraceCallback callback, void* data, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return;
    if (callback == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->traceCallback = callback;
    context->traceData = data;
    // The threshold is global to the library, not a setting of this context. Contexts without a
    // trace callback still get no output, because their configuration has no debug hook.
    mbedtls_debug_set_threshold(4);
    mbedtls_ssl_conf_dbg(&context->config, &TraceHook, context);
}

// Replaces the check against the system's roots entirely; the callback's result becomes the result
// of the handshake.
void TlsContextSetVerifyCallback(TlsContext* context, TlsContextVerifyCallback callback, void* data, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return;
    if (callback == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    context->verifyCallback = callback;
    context->verifyData = data;
}

void TlsContextSetCipherSuites(TlsContext* context, const uint32_t* suites, size_t count, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return;
    if (count == 0 || suites == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    // The library's list holds ints, so larger values are refused. The whole input is checked
    // before anything is allocated, and a bad entry leaves the earlier list in force.
    for (size_t i = 0; i < count; ++i)
        if (suites[i] == kNoCipherSuite || suites[i] > (uint32_t)INT_MAX)
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
            return;
        }
    // The library finds the end by a zero entry: two suites take three ints, the last of them 0.
    int* list = AllocateSecureArray<int>(count + 1);
    for (size_t i = 0; i < count; ++i)
        list[i] = (int)suites[i];
    list[count] = 0;
    mbedtls_ssl_conf_ciphersuites(&context->config, list);
    // The old list is freed only after the configuration points to the new one, so it never refers
    // to freed memory.
    if (context->cipherSuites != nullptr)
        FreeWithLabel(context->cipherSuites, kMemSecure);
    context->cipherSuites = list;
}

uint32_t TlsContextGetCipherSuite(TlsContext* context, TlsErrorState* state)
{
    if (!CheckContext(context, state) || !IsReady(context, state) || context->ssl.session == nullptr)
        return kNoCipherSuite;
    return (uint32_t)context->ssl.session->ciphersuite;
}

uint32_t TlsContextGetProtocol(TlsContext* context, TlsErrorState* state)
{
    if (!CheckContext(context, state) || !IsReady(context, state))
        return kUnknownProtocol;
    const int minor = context->ssl.minor_ver;
    // The reverse of LibraryVersion: minor version 3, which is TLS 1.2, comes back as 2.
    return minor >= 1 && minor <= 3 ? (uint32_t)(minor - 1) : kUnknownProtocol;
}

// Call it again with a clean state after kTlsErrorWouldBlock; the library resumes at the step it
// had reached. The state has to be read before the result, because a handshake that stopped early
// returns whatever verifyResult holds by then. Once it is done, further calls just return the
// stored result.
uint32_t TlsContextHandshake(TlsContext* context, TlsErrorState* state)
{
    if (!CheckContext(context, state))
        return kTlsVerifyFatal;
    if (context->handshakeDone)
        return context->verifyResult;
    while (TlsErrorStateIsOk(state))
    {
        if (context->ssl.state == MBEDTLS_SSL_HANDSHAKE_OVER)
        {
            context->handshakeDone = 1;
            return context->verifyResult;
        }
        // The handshake is driven in single steps to catch this moment: the server's certificate
        // request has been read, so client_auth is known, and the client's own certificate message
        // hasn't been written yet.
        if (!IsServer(context) && context->certificateCallback != nullptr && !context->clientCertificateAsked &&
            context->ssl.state == MBEDTLS_SSL_SERVER_HELLO_DONE && context->ssl.client_auth)
        {
            ProvideClientCertificate(context, state);
            if (!TlsErrorStateIsOk(state))
                break;
        }
        const int ret = mbedtls_ssl_handshake_step(&context->ssl);
        // Raising would-block also ends the loop, since its condition tests the state.
        if (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE)
            TlsErrorStateRaise(state, kTlsErrorWouldBlock);
        else if (ret != 0)
            TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
    }
    return context->verifyResult;
}

namespace
{
    // A read or a write: the library's call with the context's callback
    // state fresh, that state's error passed on, then the call's own result.
    template <typename Call>
    size_t RunStreamCall(TlsContext* context, const void* buffer, size_t size, TlsErrorState TlsContext::*callbackState,
                         TlsErrorState* state, Call call)
    {
        if (!CheckContext(context, state))
            return 0;
        if (buffer == nullptr)
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
            return 0;
        }
        if (size == 0 || !IsReady(context, state))
            return 0;
        context->*callbackState = TlsErrorStateCreate();
        const int ret = call();
        // Has to come before RaiseStreamError. A callback error reaches the library only as -1, so
        // in the other order the caller would get kTlsErrorInternal in place of the callback's own
        // code.
        CopyStateError(context->*callbackState, state);
        if (ret >= 0)
            return (size_t)ret;
        RaiseStreamError(context, ret, state);
        return 0;
    }
}

size_t TlsContextRead(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state)
{
    return RunStreamCall(context, buffer, size, &TlsContext::readState, state,
                         [&] { return mbedtls_ssl_read(&context->ssl, buffer, size); });
}

// May take fewer bytes than offered, as the library writes at most one record per call, so callers
// loop on the result. After kTlsErrorWouldBlock the library expects the same data and size again.
size_t TlsContextWrite(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state)
{
    return RunStreamCall(context, data, size, &TlsContext::writeState, state,
                         [&] { return mbedtls_ssl_write(&context->ssl, data, size); });
}

// Sends the close notice. The context counts as closed only once it is fully sent, so after a
// would-block this has to be called again.
void TlsContextNotifyClose(TlsContext* context, TlsErrorState* state)
{
    if (!CheckContext(context, state) || !IsReady(context, state))
        return;
    const int ret = mbedtls_ssl_close_notify(&context->ssl);
    if (ret == 0)
        context->closed = 1;
    else if (ret == MBEDTLS_ERR_SSL_WANT_READ || ret == MBEDTLS_ERR_SSL_WANT_WRITE)
        TlsErrorStateRaise(state, kTlsErrorWouldBlock);
    else
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
}

// Accepts null and partly built contexts. The data pointers given with the callbacks belong to the
// caller and are left alone.
void TlsContextFree(TlsContext* context)
{
    if (context == nullptr)
        return;
    mbedtls_x509_crt_free(&context->clientCaChain);
    mbedtls_pk_free(&context->ownKey);
    mbedtls_x509_crt_free(&context->ownChain);
    // Goes before the configuration, because the session keeps a pointer to it, and the cipher
    // suite list is released after both.
    mbedtls_ssl_free(&context->ssl);
    mbedtls_ssl_config_free(&context->config);
    if (context->peerName != nullptr)
        FreeWithLabel(context->peerName, kMemSecure);
    if (context->cipherSuites != nullptr)
        FreeWithLabel(context->cipherSuites, kMemSecure);
    FreeWithLabel(context, kMemSecure);
}

// Fills the buffer from the shared generator or from the test generator if one is set. On failure,
// pieces already written stay in the buffer, so its content counts only when the state is clean.
void TlsRandomBytes(uint8_t* buffer, size_t size, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return;
    if (buffer == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    SharedTlsState& shared = GetShared();
    TlsRandomGenerator generator = s_TestGenerator;
    void* data = s_TestGeneratorData;
    // A failed seeding matters only to the real generator; a test generator works without it.
    if (generator == nullptr && shared.seedResult != 0)
    {
        TlsErrorStateRaiseWithDetail(state, kTlsErrorRandomGenerator, shared.seedResult);
        return;
    }
    for (size_t done = 0; done < size;)
    {
        // A request of 2500 bytes goes out as 1024, 1024 and 452.
        const size_t piece = size - done < (size_t)kRandomPiece ? size - done : (size_t)kRandomPiece;
        const int ret = generator != nullptr ? generator(data, buffer + done, piece)
                                             : mbedtls_ctr_drbg_random(&shared.generator, buffer + done, piece);
        if (ret != 0)
        {
            const bool generatorFault = ret == MBEDTLS_ERR_CTR_DRBG_REQUEST_TOO_BIG || ret == MBEDTLS_ERR_CTR_DRBG_ENTROPY_SOURCE_FAILED;
            TlsErrorStateRaiseWithDetail(state, generatorFault ? kTlsErrorRandomGenerator : kTlsErrorInternal, ret);
            return;
        }
        done += piece;
    }
}

// Affects TlsRandomBytes only: contexts are tied to the shared generator when they are created. A
// null generator restores normal operation.
void TlsSetRandomGeneratorForTesting(TlsRandomGenerator generator, void* data)
{
    s_TestGenerator = generator;
    s_TestGeneratorData = data;
}

// Call it only when no context is left and no other thread is using the layer, since both hold on
// to the shared state without the lock. A later use builds and seeds it anew.
void TlsDestroySharedState()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    if (s_Shared == nullptr)
        return;
    // The generator goes first because it refers to the entropy context it was seeded from.
    mbedtls_ctr_drbg_free(&s_Shared->generator);
    mbedtls_entropy_free(&s_Shared->entropy);
    mbedtls_x509_crt_free(&s_Shared->emptyChain);
    FreeWithLabel(s_Shared, kMemSecure);
    s_Shared = nullptr;
}
