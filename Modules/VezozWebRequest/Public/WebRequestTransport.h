#pragma once

// What moves one hop of a request: the transfer descriptor the request hands
// over, the transport base both transports derive from, the URL rules that
// choose between them, and the file-URL transport.

#include <atomic>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class CertificateHandler;
class DownloadHandler;
class HeaderHelper;
class StatusHelper;
class UploadHandler;
class VezozWebRequest;

enum VezozWebRequestMethod : int32_t
{
    kWebRequestGet = 0,
    kWebRequestPost = 1,
    kWebRequestPut = 2,
    kWebRequestHead = 3,
    kWebRequestCustom = 4,
};

struct TransferDescriptor
{
    core::string url;
    int64_t timeoutMs = 0;
    int32_t method = kWebRequestGet;
    core::string customMethod;
    bool chunked = false;
    // Carried for the platform transport; neither transport reads them.
    bool extraFlagA = true;
    bool extraFlagB = false;
    const HeaderHelper* headers = nullptr;
    // Null when the body is not sent on this hop.
    UploadHandler* upload = nullptr;
    DownloadHandler* download = nullptr;
    StatusHelper* response = nullptr;
    CertificateHandler* certificate = nullptr;
    VezozWebRequest* request = nullptr;
};

class VezozWebRequestTransport
{
public:
    VezozWebRequestTransport() = default;
    virtual ~VezozWebRequestTransport() = default;

    VezozWebRequestTransport(const VezozWebRequestTransport&) = delete;
    VezozWebRequestTransport& operator=(const VezozWebRequestTransport&) = delete;

    virtual void Abort() = 0;
    virtual void Cleanup() = 0;
    virtual void Cancel() = 0;
    virtual int32_t GetResult() = 0;
    virtual int32_t Start(const TransferDescriptor& descriptor) = 0;
    virtual int32_t GetFinalResult() = 0;
    virtual int64_t GetResponseCode() = 0;
    virtual bool IsSynchronous() = 0;
};

// "file://" (any case) followed by "/" and no second "/", or by the host
// "localhost" or "127.0.0.1" (any case).
bool IsLocalFileUrl(const char* url);
// The text after "file://" without a leading local host; other text unchanged.
core::string FileUrlToPath(const core::string& url);
// For the video loader: file URLs and bare paths become absolute file paths,
// text with a scheme stays as it is.
core::string ResolveMediaUrl(const core::string& url);

// True when the path names a regular file inside one of the player's data folders (the
// bundle, the persistent and the temporary data folder), after links and
// ".." are resolved. File URLs may read nothing else.
bool IsInsidePlayerDataFolders(const core::string& path);

// Reads a local file synchronously inside the request's response step.
class TransportVFS final : public VezozWebRequestTransport
{
public:
    static constexpr uint32_t kReadChunkSize = 32768;

    void Abort() override { m_Aborted.store(true); }
    void Cleanup() override {}
    void Cancel() override {}
    int32_t GetResult() override;
    int32_t Start(const TransferDescriptor& descriptor) override;
    int32_t GetFinalResult() override { return 0; }
    int64_t GetResponseCode() override { return m_StatusCode.load(); }
    bool IsSynchronous() override { return true; }

private:
    std::atomic<bool> m_Aborted{false};
    std::atomic<int64_t> m_StatusCode{0};
};
