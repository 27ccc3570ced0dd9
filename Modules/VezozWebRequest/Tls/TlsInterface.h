#pragma once

// The engine's TLS layer: plain functions over mbedtls, collected in one
// table that the module hands to the managed runtime at start-up for a
// managed TLS provider. Every operation takes a caller-owned error state and
// does nothing when it already holds an error; the first error raised stays.
// Keys, certificates and certificate lists are pointers to mbedtls objects;
// 1 is the invalid handle. A certificate is a node of a list, so a list can
// stand where a certificate's chain is expected.

#include <cstddef>
#include <cstdint>

struct mbedtls_pk_context;
struct mbedtls_x509_crt;
struct TlsContext;

inline constexpr uint32_t kTlsErrorStateMagic = 0x06CBFAC7u;

enum TlsErrorCode : uint32_t
{
    kTlsErrorNone = 0,
    kTlsErrorInvalidArgument = 1,
    kTlsErrorInvalidFormat = 2,
    kTlsErrorInvalidPassword = 3,
    kTlsErrorInvalidState = 4,
    kTlsErrorBufferOverflow = 5,
    kTlsErrorInternal = 7,
    kTlsErrorRandomGenerator = 9,
    kTlsErrorStreamClosed = 10,
    kTlsErrorWouldBlock = 0x100001,
    kTlsErrorFatalVerification = 0x100004,
};

struct TlsErrorState
{
    uint32_t magic;
    uint32_t code;
    // Usually the library's return code.
    int64_t reserved;
};
static_assert(sizeof(TlsErrorState) == 16, "the error state is 16 bytes");

using TlsKey = mbedtls_pk_context*;
using TlsCert = mbedtls_x509_crt*;
using TlsCertList = mbedtls_x509_crt*;

inline constexpr uintptr_t kTlsInvalidHandleValue = 1;
template <typename T> inline T TlsInvalidHandle() { return reinterpret_cast<T>(kTlsInvalidHandleValue); }
// Neither null nor the invalid handle.
inline bool TlsIsHandle(const void* handle) { return handle != nullptr && reinterpret_cast<uintptr_t>(handle) != kTlsInvalidHandleValue; }

// Verification results.
inline constexpr uint32_t kTlsVerifySuccess = 0;
inline constexpr uint32_t kTlsVerifyExpired = 0x1;
inline constexpr uint32_t kTlsVerifyRevoked = 0x2;
inline constexpr uint32_t kTlsVerifyNameMismatch = 0x4;
inline constexpr uint32_t kTlsVerifyNotTrusted = 0x8;
inline constexpr uint32_t kTlsVerifyOther = 0x08000000;
inline constexpr uint32_t kTlsVerifyNotDone = 0x80000000u;
inline constexpr uint32_t kTlsVerifyFatal = 0xFFFFFFFFu;

// A name length meaning "no name check".
inline constexpr size_t kTlsNoNameCheck = (size_t)-1;

// Called per certificate with the converted flags; answers that
// certificate's verification result.
using TlsVerifyCallback = uint32_t (*)(void* data, TlsCert certificate, uint32_t flags, TlsErrorState* state);

// ---- error state, keys, certificate lists, verification ----
TlsErrorState TlsErrorStateCreate();
void TlsErrorStateRaise(TlsErrorState* state, uint32_t code);
// The key, or the invalid handle.
TlsKey TlsKeyGetRef(TlsKey key, TlsErrorState* state);
TlsKey TlsKeyParseDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TlsErrorState* state);
TlsKey TlsKeyParsePem(const char* text, size_t length, const char* password, size_t passwordLength, TlsErrorState* state);
void TlsKeyFree(TlsKey key);
size_t TlsCertExportDer(TlsCert certificate, uint8_t* buffer, size_t bufferSize, TlsErrorState* state);
TlsCertList TlsCertListGetRef(TlsCertList list, TlsErrorState* state);
TlsCert TlsCertListGetCert(TlsCertList list, size_t index, TlsErrorState* state);
TlsCertList TlsCertListCreate(TlsErrorState* state);
void TlsCertListAppend(TlsCertList list, TlsCert certificate, TlsErrorState* state);
void TlsCertListAppendDer(TlsCertList list, const uint8_t* bytes, size_t length, TlsErrorState* state);
size_t TlsCertListAppendPem(TlsCertList list, const char* text, size_t length, TlsErrorState* state);
void TlsCertListFree(TlsCertList list);
uint32_t TlsVerifyWithSystemRoots(TlsCertList chain, const char* commonName, size_t nameLength,
                                  TlsVerifyCallback callback, void* callbackData, TlsErrorState* state);
uint32_t TlsVerifyWithCaList(TlsCertList chain, TlsCertList caList, const char* commonName, size_t nameLength,
                             TlsVerifyCallback callback, void* callbackData, TlsErrorState* state);

// ---- engine-internal ----
// Raises code with the library's return code as detail (first error wins).
void TlsErrorStateRaiseWithDetail(TlsErrorState* state, uint32_t code, int64_t detail);
inline bool TlsErrorStateIsOk(const TlsErrorState* state)
{
    return state != nullptr && state->magic == kTlsErrorStateMagic && state->code == 0;
}
// One DER certificate as a new list; on failure the list is freed, null is
// answered and the detail holds the library code.
TlsCertList TlsCertListParseDer(const uint8_t* bytes, size_t length, TlsErrorState* state);
// 0 when the last node holds no certificate.
size_t TlsCertListCount(TlsCertList list);
// The key as DER at the start of the buffer (a scratch buffer without one);
// answers its length.
size_t TlsKeyExportDer(TlsKey key, uint8_t* buffer, size_t bufferSize, TlsErrorState* state);
// The library's certificate flags in the layer's terms.
uint32_t TlsConvertVerifyFlags(uint32_t libraryFlags);
// The password given to the key parser when the caller gives none (a
// setting; the default is the built-in value).
const char* TlsGetDefaultKeyPassword();
void TlsSetDefaultKeyPassword(const char* password);
// One PEM block: decodes the first block of the text into out (answers the
// decoded size, or the size needed without a buffer); label, when given,
// receives at most 32 characters and a NUL.
size_t TlsDecodePemBlock(const char* text, size_t length, uint8_t* out, size_t outSize, char* label, TlsErrorState* state);

// ---- TLS contexts ----
// 0 TLS 1.0, 1 TLS 1.1, 2 TLS 1.2. The table's default range is TLS 1.2 only;
// client contexts refuse renegotiation.
struct TlsProtocolRange
{
    uint32_t min;
    uint32_t max;
};

// Answers a byte count; raises kTlsErrorWouldBlock in the given state when no
// data (or no room) is there yet.
using TlsReadCallback = size_t (*)(void* userData, uint8_t* buffer, size_t length, TlsErrorState* state);
using TlsWriteCallback = size_t (*)(void* userData, const uint8_t* data, size_t length, TlsErrorState* state);
struct TlsIoCallbacks
{
    TlsReadCallback read;
    TlsWriteCallback write;
    void* userData;
};

// A client's certificate for the server's request, or a server's pair for
// the requested name: sets both outputs (preset to the invalid handle).
using TlsCertificateCallback = void (*)(void* data, TlsContext* context, const char* name, size_t nameLength,
                                        const void* acceptedNames, size_t acceptedNameCount,
                                        TlsCertList* outCertificate, TlsKey* outKey, TlsErrorState* state);
using TlsTraceCallback = void (*)(void* data, TlsContext* context, const char* text, size_t textLength);
// Replaces the check of the peer's chain; answers the verification result.
using TlsContextVerifyCallback = uint32_t (*)(void* data, TlsCertList chain, TlsErrorState* state);

TlsContext* TlsContextCreateServer(TlsProtocolRange range, TlsIoCallbacks callbacks, TlsCertList certificate, TlsKey key,
                                   TlsErrorState* state);
TlsContext* TlsContextCreateClient(TlsProtocolRange range, TlsIoCallbacks callbacks, const char* peerName, size_t nameLength,
                                   TlsErrorState* state);
void TlsContextRequireClientAuth(TlsContext* context, TlsCertList caChain, TlsErrorState* state);
void TlsContextSetCertificateCallback(TlsContext* context, TlsCertificateCallback callback, void* data, TlsErrorState* state);
void TlsContextSetTraceCallback(TlsContext* context, TlsTraceCallback callback, void* data, TlsErrorState* state);
void TlsContextSetVerifyCallback(TlsContext* context, TlsContextVerifyCallback callback, void* data, TlsErrorState* state);
void TlsContextSetCipherSuites(TlsContext* context, const uint32_t* suites, size_t count, TlsErrorState* state);
uint32_t TlsContextGetCipherSuite(TlsContext* context, TlsErrorState* state);
uint32_t TlsContextGetProtocol(TlsContext* context, TlsErrorState* state);
uint32_t TlsContextHandshake(TlsContext* context, TlsErrorState* state);
size_t TlsContextRead(TlsContext* context, uint8_t* buffer, size_t size, TlsErrorState* state);
size_t TlsContextWrite(TlsContext* context, const uint8_t* data, size_t size, TlsErrorState* state);
void TlsContextNotifyClose(TlsContext* context, TlsErrorState* state);
void TlsContextFree(TlsContext* context);
void TlsRandomBytes(uint8_t* buffer, size_t size, TlsErrorState* state);

// A generator in place of the shared CTR-DRBG (tests count its calls); null
// restores the shared one.
using TlsRandomGenerator = int (*)(void* data, unsigned char* out, size_t length);
void TlsSetRandomGeneratorForTesting(TlsRandomGenerator generator, void* data);
// Frees the shared generator and chain; the next use creates them again.
void TlsDestroySharedState();

// ---- the table ----
struct TlsInterface
{
    uint64_t invalidHandle;
    TlsProtocolRange defaultRange;
    decltype(&TlsErrorStateCreate) errorStateCreate;
    decltype(&TlsErrorStateRaise) errorStateRaise;
    decltype(&TlsKeyGetRef) keyGetRef;
    decltype(&TlsKeyParseDer) keyParseDer;
    decltype(&TlsKeyParsePem) keyParsePem;
    decltype(&TlsKeyFree) keyFree;
    decltype(&TlsCertExportDer) certExportDer;
    decltype(&TlsCertListGetRef) certListGetRef;
    decltype(&TlsCertListGetCert) certListGetCert;
    decltype(&TlsCertListCreate) certListCreate;
    decltype(&TlsCertListAppend) certListAppend;
    decltype(&TlsCertListAppendDer) certListAppendDer;
    decltype(&TlsCertListAppendPem) certListAppendPem;
    decltype(&TlsCertListFree) certListFree;
    decltype(&TlsVerifyWithSystemRoots) verifyWithSystemRoots;
    decltype(&TlsVerifyWithCaList) verifyWithCaList;
    decltype(&TlsContextCreateServer) contextCreateServer;
    decltype(&TlsContextCreateClient) contextCreateClient;
    decltype(&TlsContextRequireClientAuth) contextRequireClientAuth;
    decltype(&TlsContextSetCertificateCallback) contextSetCertificateCallback;
    decltype(&TlsContextSetTraceCallback) contextSetTraceCallback;
    decltype(&TlsContextSetVerifyCallback) contextSetVerifyCallback;
    decltype(&TlsContextSetCipherSuites) contextSetCipherSuites;
    decltype(&TlsContextGetCipherSuite) contextGetCipherSuite;
    decltype(&TlsContextGetProtocol) contextGetProtocol;
    decltype(&TlsContextHandshake) contextHandshake;
    decltype(&TlsContextRead) contextRead;
    decltype(&TlsContextWrite) contextWrite;
    decltype(&TlsContextNotifyClose) contextNotifyClose;
    decltype(&TlsContextFree) contextFree;
    decltype(&TlsRandomBytes) randomBytes;
};

// The table, built on first use.
const TlsInterface& GetTlsInterface();

// The module's start-up: initialize hands the table to the managed runtime
// once; clean-up clears the once-flag and frees the shared state.
void RegisterTlsModule();
void InitializeTlsModule();
void CleanupTlsModule();
