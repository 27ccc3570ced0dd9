#include <gtest/gtest.h>

#include "Modules/VezozWebRequest/Public/CertificateHandler/CertificateHandler.h"
#include "Modules/VezozWebRequest/Public/TransportiPhone.h"
#include "Modules/VezozWebRequest/Tls/Tests/TlsTestPki.h"
#include "Modules/VezozWebRequest/Tls/TlsInterface.h"

namespace
{
    // Answers its setting and remembers what the list held.
    class RecordingHandler final : public CertificateHandler
    {
    public:
        int32_t answer = 1;
        int calls = 0;
        std::vector<uint8_t> seen;
        int32_t ValidateCertificate(const void* certificateList) override
        {
            ++calls;
            TlsErrorState s = TlsErrorStateCreate();
            TlsCert leaf = TlsCertListGetCert(static_cast<TlsCertList>(const_cast<void*>(certificateList)), 0, &s);
            seen.resize(TlsCertExportDer(leaf, nullptr, 0, &s));
            TlsCertExportDer(leaf, seen.data(), seen.size(), &s);
            return answer;
        }
    };
}

// The platform transport hands the server's DER certificate to the request's
// certificate handler as a list; a certificate that does not parse, or no
// handler, is refused.
TEST(TlsTransport, TheServerCertificateReachesTheHandler)
{
    const TestPki& pki = GetTestPki();
    RecordingHandler handler;
    TransportiPhone transport;
    TransferDescriptor descriptor;
    descriptor.certificate = &handler;
    transport.Start(descriptor);
    for (const int32_t answer : {1, 0})
    {
        handler.answer = answer;
        EXPECT_EQ(transport.ValidateServerCertificate(pki.leaf.der.data(), pki.leaf.der.size()), answer);
    }
    EXPECT_EQ(handler.seen, pki.leaf.der);
    const uint8_t garbage[] = {0x30, 0x01, 0x00};
    EXPECT_EQ(transport.ValidateServerCertificate(garbage, sizeof(garbage)), 0);
    EXPECT_EQ(handler.calls, 2);

    TransportiPhone bare;
    bare.Start(TransferDescriptor());
    EXPECT_EQ(bare.ValidateServerCertificate(pki.leaf.der.data(), pki.leaf.der.size()), 0);
}
