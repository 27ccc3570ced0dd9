#pragma once

// A script's check of a server certificate. Nothing in the engine creates
// one; the platform transport asks it when a request carries one.

#include <atomic>
#include <cstdint>

class CertificateHandler
{
public:
    CertificateHandler() = default;
    virtual ~CertificateHandler() = default;

    CertificateHandler(const CertificateHandler&) = delete;
    CertificateHandler& operator=(const CertificateHandler&) = delete;

    // Non-zero to accept the parsed certificate list.
    virtual int32_t ValidateCertificate(const void* certificateList) = 0;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();

private:
    std::atomic<int32_t> m_RefCount{1};
};
