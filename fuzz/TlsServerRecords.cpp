// What a TLS server sends comes from outside: its handshake records and the
// certificate chain inside them. Two readings of the input, picked by the top
// bit of its first byte:
//
// - records: a client context for "localhost" reads the rest of the input as
//   the server's bytes, in pieces of 1 to 64 bytes (the low six bits of the
//   first byte, plus one), and steps its handshake until it fails, finishes or
//   has read everything; bit 6 asks for TLS 1.0 to 1.2 in place of the
//   default range. A finished handshake is read from until the bytes end.
// - chain: the rest is certificates, each behind a two-byte big-endian
//   length; the chain is verified against a CA list of its last certificate
//   and against the device's trust (a stand-in that trusts that certificate
//   too), with the name "localhost" and without a name check.
//
// Either way every call ends with a valid error state, a finished handshake
// or verification answers a result, and nothing is left behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Modules/VezozWebRequest/Tls/TlsInterface.h"
#include "Platform/SystemTrust/SystemTrust.h"

namespace
{
    void CheckState(const TlsErrorState& state)
    {
        if (state.magic != kTlsErrorStateMagic)
            std::abort();
    }

    struct ServerBytes
    {
        const uint8_t* data;
        size_t size;
        size_t offset = 0;
        size_t piece;

        static size_t Read(void* user, uint8_t* buffer, size_t length, TlsErrorState* state)
        {
            ServerBytes& in = *static_cast<ServerBytes*>(user);
            if (in.offset == in.size)
            {
                TlsErrorStateRaise(state, kTlsErrorWouldBlock);
                return 0;
            }
            size_t n = in.size - in.offset;
            if (n > length)
                n = length;
            if (n > in.piece)
                n = in.piece;
            memcpy(buffer, in.data + in.offset, n);
            in.offset += n;
            return n;
        }
        // What the client sends goes nowhere.
        static size_t Write(void*, const uint8_t*, size_t length, TlsErrorState*) { return length; }
    };

    void Records(const uint8_t* data, size_t size, uint8_t options)
    {
        ServerBytes in{data, size, 0, (size_t)(options & 0x3F) + 1};
        const TlsProtocolRange range = (options & 0x40) != 0 ? TlsProtocolRange{0, 2} : GetTlsInterface().defaultRange;
        TlsErrorState state = TlsErrorStateCreate();
        TlsContext* client = TlsContextCreateClient(range, {&ServerBytes::Read, &ServerBytes::Write, &in}, "localhost", 9, &state);
        CheckState(state);
        if (client == nullptr)
            std::abort();
        bool done = false;
        // Every step either reads or ends: more steps than bytes is a hang.
        for (size_t steps = 0; steps <= size + 16 && !done; ++steps)
        {
            state = TlsErrorStateCreate();
            const uint32_t result = TlsContextHandshake(client, &state);
            CheckState(state);
            if (state.code == 0)
            {
                done = true;
                if (result == kTlsVerifyNotDone)
                    std::abort();
            }
            else if (state.code != kTlsErrorWouldBlock || in.offset == in.size)
                break;
        }
        if (done)
        {
            uint8_t buffer[512];
            for (size_t reads = 0; reads <= size; ++reads)
            {
                state = TlsErrorStateCreate();
                const size_t n = TlsContextRead(client, buffer, sizeof(buffer), &state);
                CheckState(state);
                if (n > sizeof(buffer))
                    std::abort();
                if (state.code != 0 && (state.code != kTlsErrorWouldBlock || in.offset == in.size))
                    break;
            }
        }
        TlsContextFree(client);
    }

    void Chain(const uint8_t* data, size_t size)
    {
        TlsErrorState state = TlsErrorStateCreate();
        TlsCertList chain = TlsCertListCreate(&state);
        const uint8_t* last = nullptr;
        size_t lastLength = 0;
        for (size_t at = 0; at + 2 <= size;)
        {
            size_t length = ((size_t)data[at] << 8) | data[at + 1];
            at += 2;
            if (length > size - at)
                length = size - at;
            // A copy of exactly the certificate: reading past it is a finding.
            const std::vector<uint8_t> der(data + at, data + at + length);
            at += length;
            TlsErrorState appended = TlsErrorStateCreate();
            TlsCertListAppendDer(chain, der.data(), der.size(), &appended);
            CheckState(appended);
            if (appended.code == 0)
            {
                last = data + at - length;
                lastLength = length;
            }
        }
        CheckState(state);

        systemtrust::FakeTrustEvaluator trust;
        if (last != nullptr)
            trust.AddRootDer(last, lastLength);
        systemtrust::SetTrustEvaluator(&trust);
        TlsCertList caList = last != nullptr ? TlsCertListParseDer(last, lastLength, &state) : nullptr;
        CheckState(state);
        for (const bool named : {true, false})
        {
            const char* name = named ? "localhost" : nullptr;
            const size_t nameLength = named ? 9 : kTlsNoNameCheck;
            if (caList != nullptr)
            {
                TlsErrorState verified = TlsErrorStateCreate();
                TlsVerifyWithCaList(chain, caList, name, nameLength, nullptr, nullptr, &verified);
                CheckState(verified);
            }
            TlsErrorState verified = TlsErrorStateCreate();
            TlsVerifyWithSystemRoots(chain, name, nameLength, nullptr, nullptr, &verified);
            CheckState(verified);
        }
        systemtrust::SetTrustEvaluator(nullptr);
        TlsCertListFree(caList);
        TlsCertListFree(chain);
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // A copy of exactly the input: reading past it is a finding.
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 0x80) != 0)
        Chain(bytes.data(), bytes.size());
    else
        Records(bytes.data(), bytes.size(), data[0]);
    return 0;
}
