#pragma once

// The system's certificate trust evaluation, as the TLS layer asks it: does
// the system take a DER certificate, and what does it make of a chain (its
// verdict and the chain it built, leaf first, trust anchor last). The
// machine's source trusts the roots of the system bundle, read once; tests
// install a fake with roots of their own and scripted verdicts.

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace systemtrust
{
using Der = std::vector<uint8_t>;

// The verdicts of an evaluation.
enum TrustResult : int32_t
{
    kTrustInvalid = 0,
    kTrustProceed = 1,
    kTrustDeny = 3,
    kTrustUnspecified = 4,
    kTrustRecoverableFailure = 5,
    kTrustFatalFailure = 6,
    kTrustOtherError = 7,
};

struct Evaluation
{
    int32_t result = kTrustInvalid;
    // Leaf to anchor; empty unless the chain reached a trusted root.
    std::vector<Der> chain;
};

class ITrustEvaluator
{
public:
    virtual ~ITrustEvaluator() {}
    // Whether the bytes are one certificate the system can work with.
    virtual bool AcceptsCertificate(const uint8_t* der, size_t length) = 0;
    // Evaluates a chain given leaf first, for a server (basic X.509 policy,
    // no name check: the caller checks the name).
    virtual Evaluation Evaluate(const std::vector<Der>& chain) = 0;
};

// Evaluates against a set of root certificates: a chain that reaches one of
// them and has no other fault proceeds, a chain with a fault (no trusted
// root, an expired certificate, a bad signature) is a recoverable failure,
// as a person could still choose to trust it.
class RootsTrustEvaluator : public ITrustEvaluator
{
public:
    RootsTrustEvaluator();
    ~RootsTrustEvaluator() override;
    RootsTrustEvaluator(const RootsTrustEvaluator&) = delete;
    RootsTrustEvaluator& operator=(const RootsTrustEvaluator&) = delete;

    // Adds roots from PEM text or DER; answers how many were taken.
    int AddRootsPem(const std::string& text);
    bool AddRootDer(const uint8_t* der, size_t length);
    int GetRootCount() const;

    bool AcceptsCertificate(const uint8_t* der, size_t length) override;
    Evaluation Evaluate(const std::vector<Der>& chain) override;

private:
    struct Roots;
    Roots* m_Roots;
    mutable std::mutex m_Mutex;
};

// The roots of the system bundle, read on first use.
class SystemRootsTrustEvaluator : public RootsTrustEvaluator
{
public:
    explicit SystemRootsTrustEvaluator(std::string bundlePath = "/etc/ssl/certs/ca-certificates.crt");
    bool AcceptsCertificate(const uint8_t* der, size_t length) override;
    Evaluation Evaluate(const std::vector<Der>& chain) override;

private:
    void LoadOnce();
    std::string m_BundlePath;
    std::once_flag m_Loaded;
};

// A test's trust: its own roots, and verdicts it scripts. A scripted verdict
// is taken once, in order, in place of the evaluation's own; the evaluated
// chain stays the evaluation's.
class FakeTrustEvaluator : public RootsTrustEvaluator
{
public:
    std::deque<int32_t> scriptedResults;
    // Certificates the fake refuses to take, compared by their bytes.
    std::vector<Der> refused;
    int evaluations = 0;

    bool AcceptsCertificate(const uint8_t* der, size_t length) override;
    Evaluation Evaluate(const std::vector<Der>& chain) override;
};

// The evaluator the TLS layer uses: the system's unless a test installed one.
ITrustEvaluator& GetTrustEvaluator();
// Installs an evaluator (not owned) in place of the system's; null restores it.
void SetTrustEvaluator(ITrustEvaluator* evaluator);

} // namespace systemtrust
