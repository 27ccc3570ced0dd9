/*
 * Judges certificate chains against a set of root certificates with Mbed TLS. The base evaluator
 * keeps its roots in one linked list under m_Mutex; the system evaluator fills that list from a
 * bundle file before its first evaluation, and the fake runs the real evaluation and may then
 * replace the result. The current evaluator sits in an atomic pointer that does not own it, with
 * the system evaluator as the fallback.
 */
#include "Platform/SystemTrust/SystemTrust.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>

#include <mbedtls/x509_crt.h>

namespace systemtrust
{
struct RootsTrustEvaluator::Roots
{
    mbedtls_x509_crt chain;
    int count = 0;
};

namespace
{
    // Frees the parsed list on every return path. Copying is deleted because two copies would free
    // the same nodes.
    struct ParsedChain
    {
        mbedtls_x509_crt crt;
        ParsedChain() { mbedtls_x509_crt_init(&crt); }
        ~ParsedChain() { mbedtls_x509_crt_free(&crt); }
        ParsedChain(const ParsedChain&) = delete;
        ParsedChain& operator=(const ParsedChain&) = delete;
    };

    // The library reports the verified path from the anchor down to the
    // leaf; each certificate lands at its depth.
    int CollectPath(void* data, mbedtls_x509_crt* crt, int depth, uint32_t*)
    {
        std::vector<Der>& path = *static_cast<std::vector<Der>*>(data);
        if (depth < 0)
            return 0;
        // Calls come from the highest depth down, so for a path of three the first call (depth 2)
        // sizes the vector to 3 and the later ones fill slots 1 and 0. The leaf ends at index 0.
        if (path.size() <= (size_t)depth)
            path.resize((size_t)depth + 1);
        path[(size_t)depth].assign(crt->raw.p, crt->raw.p + crt->raw.len);
        // A non-zero return would abort the verification.
        return 0;
    }

    std::atomic<ITrustEvaluator*> s_Installed{nullptr};
}

RootsTrustEvaluator::RootsTrustEvaluator() : m_Roots(new Roots())
{
    mbedtls_x509_crt_init(&m_Roots->chain);
}

RootsTrustEvaluator::~RootsTrustEvaluator()
{
    mbedtls_x509_crt_free(&m_Roots->chain);
    delete m_Roots;
}

int RootsTrustEvaluator::AddRootsPem(const std::string& text)
{
    // The parser wants the terminating NUL counted in the length.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int before = m_Roots->count;
    size_t at = 0;
    static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
    static const std::string kEnd = "-----END CERTIFICATE-----";
    // Block by block, so that one damaged entry of a bundle loses only itself.
    while ((at = text.find(kBegin, at)) != std::string::npos)
    {
        // The search starts at the BEGIN marker, so a stray END before it is passed over. A block
        // without an END stops the scan, keeping the roots already added.
        const size_t end = text.find(kEnd, at);
        if (end == std::string::npos)
            break;
        const std::string block = text.substr(at, end + kEnd.size() - at);
        // Each block holds one certificate, so 0 means exactly one was added. With three blocks
        // and the second damaged, the call returns 2.
        if (mbedtls_x509_crt_parse(&m_Roots->chain, reinterpret_cast<const unsigned char*>(block.c_str()), block.size() + 1) == 0)
            ++m_Roots->count;
        at = end + kEnd.size();
    }
    return m_Roots->count - before;
}

bool RootsTrustEvaluator::AddRootDer(const uint8_t* der, size_t length)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (der == nullptr || length == 0 || mbedtls_x509_crt_parse_der(&m_Roots->chain, der, length) != 0)
        return false;
    ++m_Roots->count;
    return true;
}

int RootsTrustEvaluator::GetRootCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Roots->count;
}

bool RootsTrustEvaluator::AcceptsCertificate(const uint8_t* der, size_t length)
{
    if (der == nullptr || length == 0)
        return false;
    // Only tests that the bytes parse; the roots are not consulted, hence no lock.
    ParsedChain parsed;
    return mbedtls_x509_crt_parse_der(&parsed.crt, der, length) == 0;
}

Evaluation RootsTrustEvaluator::Evaluate(const std::vector<Der>& chain)
{
    Evaluation evaluation;
    if (chain.empty())
        return evaluation;
    // Certificates are appended in the given order, so the first is verified as the leaf and the
    // others serve as candidate intermediates. One that fails to parse ends the call with a
    // default Evaluation.
    ParsedChain parsed;
    for (const Der& der : chain)
        if (der.empty() || mbedtls_x509_crt_parse_der(&parsed.crt, der.data(), der.size()) != 0)
            return evaluation;

    std::lock_guard<std::mutex> lock(m_Mutex);
    std::vector<Der> path;
    uint32_t flags = 0;
    // With no roots the anchor list is null and the chain comes out as not trusted. The name
    // argument is also null, so the result covers the chain and not a host name.
    const int ret = mbedtls_x509_crt_verify_with_profile(&parsed.crt, m_Roots->count > 0 ? &m_Roots->chain : nullptr, nullptr,
                                                         &mbedtls_x509_crt_profile_default, nullptr, &flags, &CollectPath, &path);
    // VERIFY_FAILED is the ordinary answer for a rejected chain, with the reasons in flags. Other
    // codes mean the check itself could not finish, and no path is returned.
    if (ret != 0 && ret != MBEDTLS_ERR_X509_CERT_VERIFY_FAILED)
    {
        evaluation.result = kTrustOtherError;
        return evaluation;
    }
    evaluation.result = flags == 0 ? kTrustProceed : kTrustRecoverableFailure;
    evaluation.chain = std::move(path);
    return evaluation;
}

SystemRootsTrustEvaluator::SystemRootsTrustEvaluator(std::string bundlePath) : m_BundlePath(std::move(bundlePath)) {}

void SystemRootsTrustEvaluator::LoadOnce()
{
    // An unreadable file still completes the call, so it is not tried again.
    std::call_once(m_Loaded, [this] {
        std::ifstream file(m_BundlePath, std::ios::binary);
        if (!file)
            return;
        std::ostringstream text;
        text << file.rdbuf();
        AddRootsPem(text.str());
    });
}

bool SystemRootsTrustEvaluator::AcceptsCertificate(const uint8_t* der, size_t length)
{
    return RootsTrustEvaluator::AcceptsCertificate(der, length);
}

Evaluation SystemRootsTrustEvaluator::Evaluate(const std::vector<Der>& chain)
{
    // Must come before the base call: AddRootsPem takes m_Mutex, which the base Evaluate also
    // holds while verifying.
    LoadOnce();
    return RootsTrustEvaluator::Evaluate(chain);
}

bool FakeTrustEvaluator::AcceptsCertificate(const uint8_t* der, size_t length)
{
    // The base check comes first because it rejects a null der before the comparison below reads
    // it.
    if (!RootsTrustEvaluator::AcceptsCertificate(der, length))
        return false;
    return std::none_of(refused.begin(), refused.end(),
                        [&](const Der& r) { return r.size() == length && std::equal(r.begin(), r.end(), der); });
}

Evaluation FakeTrustEvaluator::Evaluate(const std::vector<Der>& chain)
{
    ++evaluations;
    // Runs even when a result is scripted, so the returned chain is the real one. Each call uses
    // up one scripted result; with two queued, the third call returns its own verdict.
    Evaluation evaluation = RootsTrustEvaluator::Evaluate(chain);
    if (!scriptedResults.empty())
    {
        evaluation.result = scriptedResults.front();
        scriptedResults.pop_front();
    }
    return evaluation;
}

ITrustEvaluator& GetTrustEvaluator()
{
    // Pairs with the release store in SetTrustEvaluator, so a thread that sees the pointer also
    // sees the evaluator fully built.
    if (ITrustEvaluator* installed = s_Installed.load(std::memory_order_acquire))
        return *installed;
    static SystemRootsTrustEvaluator s_System;
    return s_System;
}

void SetTrustEvaluator(ITrustEvaluator* evaluator)
{
    s_Installed.store(evaluator, std::memory_order_release);
}

} // namespace systemtrust
