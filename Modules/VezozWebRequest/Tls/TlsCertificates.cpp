// Error states, private keys, certificate lists, PEM and DER, and the checks
// of a chain against a CA list or the system's roots.

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <mbedtls/base64.h>
#include <mbedtls/pk.h>
#include <mbedtls/x509_crt.h>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Modules/VezozWebRequest/Tls/TlsScratch.h"
#include "Platform/SystemTrust/SystemTrust.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    // Parses, exports, lists and verifies private keys and X.509 certificates on top of mbedTLS.
    // The key, PEM and certificate calls do no work once their TlsErrorState holds an error, so a
    // caller can chain several and test the state at the end. PEM text is decoded into scratch
    // memory and then follows the DER path. A certificate list is the library's own chain of
    // linked nodes, and a head without raw bytes is the empty list. Verification against the
    // system asks the platform for a full chain, makes an anchor list of its upper part and leaves
    // the verdict to TlsVerifyWithCaList.
    constexpr size_t kKeyExportScratch = 5679;
    // Characters of a PEM label that are kept, without the NUL, so a label buffer needs 33 bytes.
    constexpr size_t kMaxPemLabel = 32;

    // Held by the getter and the setter, and by TlsKeyParseDer for the whole of a parse that reads
    // the default password's bytes in place.
    std::mutex s_PasswordMutex;
    std::string& DefaultPassword()
    {
        // A function-local static is built on first use, so the password exists even when a static
        // initialiser elsewhere asks for it.
        static std::string s_Password = "7b3e9d2a-45c1-4f08-9e6b-d1a2c3f4e5b6";
        return s_Password;
    }

    // Signatures of SHA-224 to SHA-512, any key algorithm and curve, RSA
    // keys of 2048 bits or more.
    const mbedtls_x509_crt_profile kVerifyProfile = {
        MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA224) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA256) |
            MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA384) | MBEDTLS_X509_ID_FLAG(MBEDTLS_MD_SHA512),
        0xFFFFFFF,
        0xFFFFFFF,
        2048,
    };

    // The range 9 to 13 covers tab, line feed, vertical tab, form feed and carriage return; unlike
    // isspace, the answer doesn't depend on the locale.
    bool IsWhiteSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

    // Ends the text at its first NUL or at length, whichever comes first, so callers may pass text
    // with or without a terminator.
    size_t LengthToNul(const char* text, size_t length)
    {
        const void* nul = memchr(text, 0, length);
        return nul != nullptr ? (size_t)(static_cast<const char*>(nul) - text) : length;
    }

    // A bounded search: the text needs no NUL, and a needle longer than the rest gives null
    // without a read past end.
    const char* Find(const char* from, const char* end, const char* needle)
    {
        const size_t n = strlen(needle);
        for (const char* p = from; p + n <= end; ++p)
            if (memcmp(p, needle, n) == 0)
                return p;
        return nullptr;
    }

    // Gives raw memory and runs no constructor, so the matching mbedtls init call has to follow
    // before any other use. The memory goes back with FreeWithLabel under the same kMemSecure
    // label.
    template <typename T> T* NewSecure()
    {
        return static_cast<T*>(AllocateWithLabel(sizeof(T), kMemSecure, 16));
    }

    // Carries the caller's callback through the library's single user pointer and brings its
    // answer back. It lives on the stack of TlsVerifyWithCaList, so it is valid only during that
    // one verification.
    struct VerifyHookData
    {
        TlsVerifyCallback callback;
        void* data;
        TlsErrorState* state;
        uint32_t result;
    };

    // The library calls this for a certificate of the chain with the flags it found. The callback
    // sees them in converted form, and its answer replaces them: zero clears the certificate's
    // faults, anything else marks it with the library's "other" fault.
    int ChainVerifyHook(void* user, mbedtls_x509_crt* certificate, int, uint32_t* flags)
    {
        VerifyHookData& hook = *static_cast<VerifyHookData*>(user);
        hook.result = hook.callback(hook.data, certificate, TlsConvertVerifyFlags(*flags), hook.state);
        *flags = hook.result != 0 ? MBEDTLS_X509_BADCERT_OTHER : 0;
        // An error raised by the callback stops the library's walk; a mere refusal doesn't, since
        // that travels in the flags.
        return TlsErrorStateIsOk(hook.state) ? 0 : -1;
    }

    // Compares whole DER encodings byte for byte, so a certificate reissued with the same name and
    // key doesn't count as held.
    bool ChainHolds(TlsCertList chain, const systemtrust::Der& der)
    {
        for (const mbedtls_x509_crt* node = chain; node != nullptr; node = node->next)
            if (node->raw.p != nullptr && node->raw.len == der.size() && memcmp(node->raw.p, der.data(), der.size()) == 0)
                return true;
        return false;
    }
}

TlsErrorState TlsErrorStateCreate()
{
    return TlsErrorState{kTlsErrorStateMagic, 0, 0};
}

// Later errors are dropped, so code may raise a general error after a specific one and the caller
// still reads the specific one. Several functions here rely on that order.
void TlsErrorStateRaiseWithDetail(TlsErrorState* state, uint32_t code, int64_t detail)
{
    // Only a real state is written, and only its first error.
    if (state == nullptr || state->magic != kTlsErrorStateMagic || state->code != 0)
        return;
    state->code = code;
    // Holds the library's or the platform's own code in most uses; zero means there is no detail.
    state->reserved = detail;
}

void TlsErrorStateRaise(TlsErrorState* state, uint32_t code)
{
    TlsErrorStateRaiseWithDetail(state, code, 0);
}

const char* TlsGetDefaultKeyPassword()
{
    std::lock_guard<std::mutex> lock(s_PasswordMutex);
    return DefaultPassword().c_str();
}

void TlsSetDefaultKeyPassword(const char* password)
{
    std::lock_guard<std::mutex> lock(s_PasswordMutex);
    // Assigning a null pointer to std::string is undefined, so null is stored as an empty
    // password.
    DefaultPassword() = password != nullptr ? password : "";
}

// The four named faults keep the library's bit values and the rest fold into one bit. Expired
// (0x01) with not trusted (0x08) stays 0x09, while expired with a weak-key fault becomes 0x01 plus
// kTlsVerifyOther.
uint32_t TlsConvertVerifyFlags(uint32_t libraryFlags)
{
    const uint32_t passed = MBEDTLS_X509_BADCERT_EXPIRED | MBEDTLS_X509_BADCERT_REVOKED | MBEDTLS_X509_BADCERT_CN_MISMATCH |
                            MBEDTLS_X509_BADCERT_NOT_TRUSTED;
    uint32_t result = libraryFlags & passed;
    if ((libraryFlags & ~passed) != 0)
        result |= kTlsVerifyOther;
    return result;
}

// Validates and hands back the same pointer. Nothing is copied or counted, so the result lives
// only as long as the original key and must not be freed separately.
TlsKey TlsKeyGetRef(TlsKey key, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return TlsInvalidHandle<TlsKey>();
    if (!TlsIsHandle(key))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return TlsInvalidHandle<TlsKey>();
    }
    return key;
}

// Returns a key that the caller releases with TlsKeyFree, or null with the state raised. A null or
// zero-length password means the default one is tried.
TlsKey TlsKeyParseDer(const uint8_t* bytes, size_t length, const char* password, size_t passwordLength, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    if (bytes == nullptr || length == 0)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    TlsKey key = NewSecure<mbedtls_pk_context>();
    mbedtls_pk_init(key);
    int ret;
    if (password != nullptr && passwordLength != 0)
        ret = mbedtls_pk_parse_key(key, bytes, length, reinterpret_cast<const unsigned char*>(password), passwordLength);
    else
    {
        // The lock stays until the parse returns, because a concurrent TlsSetDefaultKeyPassword
        // could reallocate the string while the library reads it.
        std::lock_guard<std::mutex> lock(s_PasswordMutex);
        const std::string& fallback = DefaultPassword();
        ret = mbedtls_pk_parse_key(key, bytes, length, reinterpret_cast<const unsigned char*>(fallback.data()), fallback.size());
    }
    if (ret == 0)
        return key;
    // A wrong or absent password gets its own code, so a caller can tell "ask for the password"
    // from "this isn't a key". The library's code goes along as the detail.
    const bool password_fault = ret == MBEDTLS_ERR_PK_PASSWORD_MISMATCH || ret == MBEDTLS_ERR_PK_PASSWORD_REQUIRED;
    TlsErrorStateRaiseWithDetail(state, password_fault ? kTlsErrorInvalidPassword : kTlsErrorInvalidFormat, ret);
    TlsKeyFree(key);
    return nullptr;
}

// Decodes the first block only and returns the number of bytes written. With a null out it returns
// the size needed and raises nothing, so a caller can measure first and decode second. The label
// is optional.
size_t TlsDecodePemBlock(const char* text, size_t length, uint8_t* out, size_t outSize, char* label, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return 0;
    if (text == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    const char* end = text + LengthToNul(text, length);
    static const char kBegin[] = "-----BEGIN ";
    const char* begin = Find(text, end, kBegin);
    // The END line is looked for after the BEGIN line: one before it would
    // give a body of negative length.
    const char* finish = begin != nullptr ? Find(begin + sizeof(kBegin) - 1, end, "-----END ") : nullptr;
    if (begin == nullptr || finish == nullptr)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidFormat);
        return 0;
    }
    // sizeof counts the terminating NUL, hence the minus one to land on the first label character.
    const char* p = begin + sizeof(kBegin) - 1;
    const char* labelStart = p;
    while (p < finish && *p != '-')
        ++p;
    if (label != nullptr)
    {
        // A longer label is cut to 32 characters, not refused. "RSA PRIVATE KEY" has 15, so n is
        // 15 and the NUL goes to label[15].
        const size_t n = (size_t)(p - labelStart) < kMaxPemLabel ? (size_t)(p - labelStart) : kMaxPemLabel;
        memcpy(label, labelStart, n);
        label[n] = '\0';
    }
    // Passes the dashes that close the BEGIN line and the line break after it. Header lines such
    // as "Proc-Type: 4,ENCRYPTED" are not passed over; their '-' isn't base64, so such a block
    // ends as kTlsErrorInvalidFormat.
    while (p < finish && (*p == '-' || IsWhiteSpace(*p)))
        ++p;
    const size_t bodyLength = (size_t)(finish - p);
    // Base64 comes in groups of four characters, so one to three can't hold a group. An empty body
    // is let through and decodes to zero bytes.
    if (bodyLength >= 1 && bodyLength <= 3)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    size_t written = 0;
    // A null out goes in with size zero, which makes the library answer "buffer too small" and put
    // the needed size in written.
    const int ret = mbedtls_base64_decode(out, out != nullptr ? outSize : 0, &written, reinterpret_cast<const unsigned char*>(p), bodyLength);
    if (ret == 0)
        return written;
    if (ret == MBEDTLS_ERR_BASE64_INVALID_CHARACTER)
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInvalidFormat, ret);
    else if (ret == MBEDTLS_ERR_BASE64_BUFFER_TOO_SMALL)
    {
        // Without a buffer the answer is the size needed.
        if (out == nullptr)
            return written;
        TlsErrorStateRaiseWithDetail(state, kTlsErrorBufferOverflow, ret);
    }
    else
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
    return 0;
}

TlsKey TlsKeyParsePem(const char* text, size_t length, const char* password, size_t passwordLength, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    if (text == nullptr || length == 0)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return nullptr;
    }
    // Base64 shrinks by a quarter, so a buffer as long as the text is enough: 1000 characters give
    // at most 750 bytes.
    TlsScratch scratch(length);
    const size_t size = TlsDecodePemBlock(text, length, scratch.data(), scratch.size(), nullptr, state);
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    return TlsKeyParseDer(scratch.data(), size, password, passwordLength, state);
}

void TlsKeyFree(TlsKey key)
{
    if (!TlsIsHandle(key))
        return;
    mbedtls_pk_free(key);
    FreeWithLabel(key, kMemSecure);
}

// Writes the key unencrypted and returns its length. With a null buffer the key is written to
// scratch memory just to learn that length.
size_t TlsKeyExportDer(TlsKey key, uint8_t* buffer, size_t bufferSize, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return 0;
    if (!TlsIsHandle(key))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    uint8_t* scratch = nullptr;
    if (buffer == nullptr)
    {
        scratch = static_cast<uint8_t*>(AllocateWithLabel(kKeyExportScratch, kMemTempAlloc, 16));
        buffer = scratch;
        bufferSize = kKeyExportScratch;
    }
    const int ret = mbedtls_pk_write_key_der(key, buffer, bufferSize);
    size_t written = 0;
    if (ret >= 0)
    {
        // The library writes at the end of the buffer.
        written = (size_t)ret;
        // Callers expect the DER at the start. A 1200-byte key in a buffer of 5679 is written from
        // offset 4479 and moved to 0; memmove is needed because the two ranges may overlap.
        memmove(buffer, buffer + bufferSize - written, written);
    }
    else
        TlsErrorStateRaiseWithDetail(state, ret == MBEDTLS_ERR_ASN1_BUF_TOO_SMALL ? kTlsErrorBufferOverflow : kTlsErrorInternal, ret);
    if (scratch != nullptr)
    {
        // The scratch memory held the plain private key, so it is cleared before it returns to the
        // allocator.
        memset(scratch, 0, kKeyExportScratch);
        FreeWithLabel(scratch, kMemTempAlloc);
    }
    return written;
}

// Copies out this one certificate, not those linked after it. A null buffer asks for the length.
size_t TlsCertExportDer(TlsCert certificate, uint8_t* buffer, size_t bufferSize, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return 0;
    if (!TlsIsHandle(certificate))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    const size_t length = certificate->raw.len;
    if (buffer == nullptr)
        return length;
    if (bufferSize < length)
    {
        TlsErrorStateRaise(state, kTlsErrorBufferOverflow);
        return 0;
    }
    if (length != 0)
        memcpy(buffer, certificate->raw.p, length);
    return length;
}

TlsCertList TlsCertListGetRef(TlsCertList list, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return TlsInvalidHandle<TlsCertList>();
    if (!TlsIsHandle(list))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return TlsInvalidHandle<TlsCertList>();
    }
    return list;
}

// Walks index links from the head. Past the end it returns the invalid handle without raising an
// error, so a caller can count up until that happens. The result points into the list and dies
// with it.
TlsCert TlsCertListGetCert(TlsCertList list, size_t index, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return TlsInvalidHandle<TlsCert>();
    if (!TlsIsHandle(list))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return TlsInvalidHandle<TlsCert>();
    }
    TlsCert node = list;
    for (size_t i = 0; i < index && node != nullptr; ++i)
        node = node->next;
    if (node == nullptr || node->raw.p == nullptr)
        return TlsInvalidHandle<TlsCert>();
    return node;
}

// Makes an empty list: the initialised head has no raw bytes yet. The library fills the head with
// the first certificate and links further ones behind it.
TlsCertList TlsCertListCreate(TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return nullptr;
    TlsCertList list = NewSecure<mbedtls_x509_crt>();
    mbedtls_x509_crt_init(list);
    return list;
}

// The library copies the bytes, so the caller may reuse or release its buffer at once.
void TlsCertListAppendDer(TlsCertList list, const uint8_t* bytes, size_t length, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return;
    if (!TlsIsHandle(list) || bytes == nullptr || length == 0)
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    const int ret = mbedtls_x509_crt_parse_der(list, bytes, length);
    if (ret != 0)
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInvalidFormat, ret);
}

// Copies through the DER form, so the two lists share no memory. A bad list, or a certificate
// without raw bytes, is caught by TlsCertListAppendDer.
void TlsCertListAppend(TlsCertList list, TlsCert certificate, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return;
    if (!TlsIsHandle(certificate))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return;
    }
    TlsCertListAppendDer(list, certificate->raw.p, certificate->raw.len, state);
}

// Returns how many blocks were added. A bad block doesn't stop the rest: with three blocks of
// which the second is damaged, the result is 2 and the state holds the second block's error, so
// both have to be looked at.
size_t TlsCertListAppendPem(TlsCertList list, const char* text, size_t length, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return 0;
    if (!TlsIsHandle(list) || (text == nullptr && length != 0))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return 0;
    }
    if (length == 0)
        return 0;
    const char* end = text + LengthToNul(text, length);
    TlsScratch scratch(length);
    size_t appended = 0;
    // Searching on from one character past the last BEGIN finds the next block even if this one
    // has no END line. Such a block runs into the next BEGIN, fails on its dashes, and the next is
    // then tried by itself.
    for (const char* block = Find(text, end, "-----BEGIN "); block != nullptr; block = Find(block + 1, end, "-----BEGIN "))
    {
        // A fresh state for each block, because an error in the caller's state would make the
        // decoding of later blocks return at once.
        TlsErrorState blockState = TlsErrorStateCreate();
        const size_t size = TlsDecodePemBlock(block, (size_t)(end - block), scratch.data(), scratch.size(), nullptr, &blockState);
        if (TlsErrorStateIsOk(&blockState))
            TlsCertListAppendDer(list, scratch.data(), size, &blockState);
        if (TlsErrorStateIsOk(&blockState))
            ++appended;
        else if (TlsErrorStateIsOk(state))
            *state = blockState;
    }
    if (appended > 0)
        return appended;
    // Nothing was added: blank text is an empty list and no error, while other text is a format
    // error unless a block has already left its own.
    for (const char* p = text; p < end; ++p)
        if (!IsWhiteSpace(*p))
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidFormat);
            break;
        }
    return 0;
}

void TlsCertListFree(TlsCertList list)
{
    if (!TlsIsHandle(list))
        return;
    // Releases the linked nodes and the contents of the head, but not the head's own memory, which
    // came from NewSecure and goes back on the next line.
    mbedtls_x509_crt_free(list);
    FreeWithLabel(list, kMemSecure);
}

TlsCertList TlsCertListParseDer(const uint8_t* bytes, size_t length, TlsErrorState* state)
{
    TlsCertList list = TlsCertListCreate(state);
    if (list == nullptr)
        return nullptr;
    TlsCertListAppendDer(list, bytes, length, state);
    if (TlsErrorStateIsOk(state))
        return list;
    TlsCertListFree(list);
    return nullptr;
}

// The head of an empty list is a node too, so nodes without raw bytes are left out of the count.
size_t TlsCertListCount(TlsCertList list)
{
    if (!TlsIsHandle(list))
        return 0;
    size_t count = 0;
    for (const mbedtls_x509_crt* node = list; node != nullptr; node = node->next)
        if (node->raw.p != nullptr)
            ++count;
    return count;
}

// Returns the faults found, or the callback's answer if there is one. kTlsVerifyFatal comes with a
// raised state and means that no verdict was reached or that the callback gave a fatal one.
uint32_t TlsVerifyWithCaList(TlsCertList chain, TlsCertList caList, const char* commonName, size_t nameLength,
                             TlsVerifyCallback callback, void* callbackData, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return kTlsVerifyFatal;
    if (!TlsIsHandle(chain) || !TlsIsHandle(caList) || (commonName == nullptr && nameLength != kTlsNoNameCheck && nameLength != 0))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFatal;
    }
    // Only kTlsNoNameCheck switches the name check off. A length of zero still checks, against an
    // empty name.
    const bool checkName = nameLength != kTlsNoNameCheck;
    // The library wants a C string and the caller's name may lack its NUL, so it is copied with
    // one byte to spare.
    TlsScratch name(checkName ? nameLength + 1 : 1);
    if (checkName)
    {
        if (nameLength != 0)
            memcpy(name.data(), commonName, nameLength);
        name.data()[nameLength] = 0;
    }

    VerifyHookData hook{callback, callbackData, state, kTlsVerifySuccess};
    uint32_t flags = 0;
    // An empty list trusts nothing.
    mbedtls_x509_crt* trusted = caList->raw.p != nullptr ? caList : nullptr;
    const int ret = mbedtls_x509_crt_verify_with_profile(chain, trusted, nullptr, &kVerifyProfile,
                                                         checkName ? reinterpret_cast<const char*>(name.data()) : nullptr, &flags,
                                                         callback != nullptr ? &ChainVerifyHook : nullptr, &hook);
    const uint32_t result = callback != nullptr ? hook.result : TlsConvertVerifyFlags(flags);
    // A failed verification is a normal outcome, described by the flags; other codes mean the
    // check itself broke down. This is raised before the fatal error below so that the library's
    // detail is the one kept.
    if (ret != 0 && ret != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, ret);
    if (result == kTlsVerifyFatal)
    {
        TlsErrorStateRaise(state, kTlsErrorFatalVerification);
        return kTlsVerifyFatal;
    }
    if (!TlsErrorStateIsOk(state))
        return kTlsVerifyFatal;
    return result;
}

// The platform decides which root applies; the library then checks names, dates, signatures and
// key sizes against it, so the result has the same form as with a CA list.
uint32_t TlsVerifyWithSystemRoots(TlsCertList chain, const char* commonName, size_t nameLength, TlsVerifyCallback callback,
                                  void* callbackData, TlsErrorState* state)
{
    if (!TlsErrorStateIsOk(state))
        return kTlsVerifyFatal;
    if (!TlsIsHandle(chain))
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFatal;
    }
    systemtrust::ITrustEvaluator& trust = systemtrust::GetTrustEvaluator();
    // Takes copies of the raw certificates, leaf first as in the chain, and refuses the whole
    // chain if the platform can't accept one of them.
    std::vector<systemtrust::Der> given;
    for (const mbedtls_x509_crt* node = chain; node != nullptr; node = node->next)
    {
        if (node->raw.p == nullptr)
            continue;
        if (!trust.AcceptsCertificate(node->raw.p, node->raw.len))
        {
            TlsErrorStateRaise(state, kTlsErrorInvalidFormat);
            return kTlsVerifyFatal;
        }
        given.emplace_back(node->raw.p, node->raw.p + node->raw.len);
    }
    if (given.empty())
    {
        TlsErrorStateRaise(state, kTlsErrorInvalidArgument);
        return kTlsVerifyFatal;
    }
    const systemtrust::Evaluation evaluation = trust.Evaluate(given);
    // These three results go on to the library's check, a recoverable failure with no anchors.
    // Others are raised with the platform's result as the detail.
    if (evaluation.result != systemtrust::kTrustProceed && evaluation.result != systemtrust::kTrustUnspecified &&
        evaluation.result != systemtrust::kTrustRecoverableFailure)
    {
        TlsErrorStateRaiseWithDetail(state, kTlsErrorInternal, evaluation.result);
        return kTlsVerifyFatal;
    }

    // The anchor, then back towards the leaf up to the first certificate the
    // caller gave. After a recoverable failure nothing is trusted, so the
    // check below reports the chain as not trusted along with its other faults.
    TlsCertList anchors = TlsCertListCreate(state);
    const std::vector<systemtrust::Der>& evaluated = evaluation.chain;
    if (evaluation.result != systemtrust::kTrustRecoverableFailure && evaluated.size() > 1)
    {
        // With an evaluated chain of leaf, intermediate and root, the root is added first. If the
        // caller sent the intermediate the loop stops there; if not, it is added too and the loop
        // stops at the leaf. Without this a server that leaves out its intermediate would fail.
        TlsCertListAppendDer(anchors, evaluated.back().data(), evaluated.back().size(), state);
        for (size_t i = evaluated.size() - 1; i-- > 0 && TlsErrorStateIsOk(state);)
        {
            if (ChainHolds(chain, evaluated[i]))
                break;
            TlsCertListAppendDer(anchors, evaluated[i].data(), evaluated[i].size(), state);
        }
    }
    // If an append failed, the state makes this call return kTlsVerifyFatal at once, and the list
    // is still freed below.
    const uint32_t result = TlsVerifyWithCaList(chain, anchors, commonName, nameLength, callback, callbackData, state);
    TlsCertListFree(anchors);
    return result;
}
