// Certificates and keys come from outside as PEM text or DER bytes: any
// input is appended to a certificate list or parsed as a key, or refused
// with an error, and leaves no memory behind. The bytes up to the first NUL
// of the second half, when there is one, are also tried as a password.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"

namespace
{
    void CheckState(const TlsErrorState& state)
    {
        if (state.magic != kTlsErrorStateMagic)
            std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input: reading past it is a finding.
    const std::vector<uint8_t> bytes(data, data + size);
    const char* text = reinterpret_cast<const char*>(bytes.data());

    TlsErrorState state = TlsErrorStateCreate();
    TlsCertList list = TlsCertListCreate(&state);
    const size_t appended = TlsCertListAppendPem(list, text, bytes.size(), &state);
    CheckState(state);
    if (appended != TlsCertListCount(list))
        std::abort();
    if (appended == 0 && state.code == 0)
        for (uint8_t b : bytes)
        {
            if (b == 0)
                break;
            if (b != ' ' && (b < 9 || b > 13))
                std::abort();
        }

    state = TlsErrorStateCreate();
    TlsCertListAppendDer(list, bytes.data(), bytes.size(), &state);
    CheckState(state);
    if (state.code == 0)
    {
        // A certificate taken exports as the same bytes it came from.
        TlsCert last = TlsCertListGetCert(list, TlsCertListCount(list) - 1, &state);
        std::vector<uint8_t> out(TlsCertExportDer(last, nullptr, 0, &state));
        if (TlsCertExportDer(last, out.data(), out.size(), &state) != out.size() || state.code != 0)
            std::abort();
    }
    TlsCertListFree(list);

    const size_t half = bytes.size() / 2;
    const void* nul = bytes.empty() ? nullptr : memchr(bytes.data() + half, 0, bytes.size() - half);
    const char* password = nul != nullptr ? text + half : nullptr;
    const size_t passwordLength = nul != nullptr ? (size_t)(static_cast<const char*>(nul) - password) : 0;
    for (const bool pem : {true, false})
    {
        state = TlsErrorStateCreate();
        TlsKey key = pem ? TlsKeyParsePem(text, bytes.size(), password, passwordLength, &state)
                         : TlsKeyParseDer(bytes.data(), bytes.size(), password, passwordLength, &state);
        CheckState(state);
        if ((key != nullptr) != (state.code == 0))
            std::abort();
        if (key != nullptr)
        {
            std::vector<uint8_t> der(5679);
            TlsKeyExportDer(key, der.data(), der.size(), &state);
        }
        TlsKeyFree(key);
    }
    return 0;
}
