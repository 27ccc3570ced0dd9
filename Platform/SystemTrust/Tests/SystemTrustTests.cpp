/*
 * Runs the evaluators on the machine's own root bundle and on damaged, empty or absent input. The
 * system evaluator reads its bundle inside Evaluate, so its root count is looked at after that
 * call.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "Platform/SystemTrust/SystemTrust.h"

TEST(SystemTrust, TheSystemBundleGivesRoots)
{
    const char* bundle = "/etc/ssl/certs/ca-certificates.crt";
    if (!std::ifstream(bundle).good())
        GTEST_SKIP() << "no system bundle at " << bundle;
    systemtrust::SystemRootsTrustEvaluator system(bundle);
    // The two bytes are no certificate, so the verdict is invalid; the call is still needed, as it
    // loads the roots counted below.
    const systemtrust::Evaluation evaluation = system.Evaluate({{0x30, 0x00}});
    EXPECT_EQ(evaluation.result, systemtrust::kTrustInvalid);
    EXPECT_GT(system.GetRootCount(), 0);
}

TEST(SystemTrust, DamagedInputIsRefused)
{
    systemtrust::FakeTrustEvaluator fake;
    const uint8_t garbage[] = {0x30, 0x82, 0xFF, 0xFF, 0x01};
    EXPECT_FALSE(fake.AcceptsCertificate(garbage, sizeof(garbage)));
    EXPECT_FALSE(fake.AcceptsCertificate(nullptr, 0));
    EXPECT_FALSE(fake.AddRootDer(garbage, sizeof(garbage)));
    EXPECT_EQ(fake.AddRootsPem("-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\n"), 0);
    EXPECT_EQ(fake.Evaluate({}).result, systemtrust::kTrustInvalid);
    fake.scriptedResults.push_back(systemtrust::kTrustProceed);
    // The scripted verdict stands in for the evaluation's own, even for a chain that holds no
    // certificate.
    EXPECT_EQ(fake.Evaluate({std::vector<uint8_t>(garbage, garbage + sizeof(garbage))}).result, systemtrust::kTrustProceed);
    // The empty chain above counts as an evaluation too.
    EXPECT_EQ(fake.evaluations, 2);
    // A missing bundle leaves the system without roots.
    systemtrust::SystemRootsTrustEvaluator none("/nonexistent/bundle.crt");
    EXPECT_EQ(none.Evaluate({{0x30, 0x00}}).result, systemtrust::kTrustInvalid);
    EXPECT_EQ(none.GetRootCount(), 0);
}
