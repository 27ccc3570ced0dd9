#pragma once

// The analytics transport's small REST layer over the engine's web requests:
// one request at a time with its URL, headers, optional body and sink; the
// sinks that hear of the received bytes and of the end of a transfer; and a
// file sink with its own client for the configuration download. Every
// request goes only where the analytics endpoint policy allows.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/Utilities/CoreString.h"

class VezozWebRequest;

namespace VezozEngine
{
namespace Analytics
{
    class RestDownloader;

    class IRestDownloaderListener
    {
    public:
        virtual void OnRestDownloaderCompleted(RestDownloader& downloader) = 0;
        virtual ~IRestDownloaderListener() = default;
    };

    // A sink that keeps nothing: only the end of the transfer matters.
    class RestDownloader
    {
    public:
        explicit RestDownloader(IRestDownloaderListener* listener = nullptr) : m_Listener(listener) {}
        virtual ~RestDownloader() = default;

        RestDownloader(const RestDownloader&) = delete;
        RestDownloader& operator=(const RestDownloader&) = delete;

        // The bytes taken.
        virtual uint64_t Write(const void* bytes, uint64_t length);
        virtual void ReserveLength(uint64_t length);
        virtual void Completed();
        virtual void Failed();
        virtual bool IsDone() const { return m_Done.load(); }
        virtual bool IsError() const { return m_Error.load(); }
        virtual void Reset();
        virtual bool Prepare(const core::string& path);

        void SetListener(IRestDownloaderListener* listener) { m_Listener = listener; }
        IRestDownloaderListener* GetListener() const { return m_Listener; }

    protected:
        void Finish(bool error);

        // Set on the transport's thread, read on others.
        std::atomic<bool> m_Done{false};
        std::atomic<bool> m_Error{false};
        IRestDownloaderListener* m_Listener;
    };

    // Writes what it receives into a file.
    class RestFileDownloader : public RestDownloader
    {
    public:
        explicit RestFileDownloader(IRestDownloaderListener* listener = nullptr) : RestDownloader(listener) {}
        ~RestFileDownloader() override { CloseFile(); }

        // Creates the parent folder and the file; false when either cannot be
        // made (or the path is a folder).
        bool Prepare(const core::string& path) override;
        // 0 after a failed open; the count written otherwise.
        uint64_t Write(const void* bytes, uint64_t length) override;
        void ReserveLength(uint64_t length) override { m_ExpectedLength = length; }
        void Completed() override;
        void Failed() override;

        uint64_t GetWritten() const { return m_Written; }
        uint64_t GetExpectedLength() const { return m_ExpectedLength; }
        const core::string& GetPath() const { return m_Path; }

    protected:
        void CloseFile();

        bool m_Prepared = false;
        bool m_Opened = false;
        bool m_OpenFailed = false;
        core::string m_Path;
        FileAccessor m_File;
        uint64_t m_Written = 0;
        uint64_t m_ExpectedLength = 0;
    };
}
}

// Name and value pairs in the order set; names compare exactly.
class WebRequestRestHeaderMap
{
public:
    typedef std::vector<std::pair<core::string, core::string>> Entries;

    void Set(const core::string& name, const core::string& value);
    const core::string* Find(const core::string& name) const;
    const Entries& GetEntries() const { return m_Entries; }
    bool Empty() const { return m_Entries.empty(); }
    void Clear() { m_Entries.clear(); }

private:
    Entries m_Entries;
};

// Feeds the request its own copy of the body.
class WebRequestUploadHandler final : public UploadHandler
{
public:
    WebRequestUploadHandler(const void* bytes, uint64_t size, const core::string& contentType);
    ~WebRequestUploadHandler() override;

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    const uint8_t* Peek(uint32_t& size) override;
    void Advance(uint64_t count) override { m_Position += count; }
    uint64_t GetRemainingBytes() override { return m_Position >= m_Size ? 0 : m_Size - m_Position; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override;

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};

// Hands the received bytes and the end of the transfer to a sink, until it
// is detached; the sink hears of the end once.
class WebRequestDownloadHandler final : public DownloadHandler
{
public:
    explicit WebRequestDownloadHandler(VezozEngine::Analytics::RestDownloader* target) : m_Target(target) {}

    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReserveForContentLength(uint64_t size) override;
    void CompleteContent() override;
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetCapacity() override { return m_Received.load(); }
    uint64_t GetDataLength() override { return m_Received.load(); }
    float GetProgress() override;
    void OnAbort() override;

    // Nothing reaches the sink afterwards.
    void Detach() { m_Detached.store(true); }
    bool IsDetached() const { return m_Detached.load(); }

private:
    bool TakeEnd() { return !m_Detached.load() && !m_Ended.exchange(true); }

    VezozEngine::Analytics::RestDownloader* m_Target;
    std::atomic<uint64_t> m_ExpectedLength{0};
    std::atomic<uint64_t> m_Received{0};
    std::atomic<bool> m_Detached{false};
    std::atomic<bool> m_Ended{false};
};

template<class HeaderMap>
class RestClient
{
public:
    virtual ~RestClient() = default;
    virtual HeaderMap& GetRequestHeaders() = 0;
    virtual HeaderMap& GetResponseHeaders() = 0;
    virtual void SetUrl(const core::string& url) { m_Url = url; }
    // The bytes must live until the request is made.
    virtual void SetBody(const void* bytes, uint64_t length)
    {
        m_BodyData = bytes;
        m_BodyLength = length;
    }
    virtual void SetDownloader(VezozEngine::Analytics::RestDownloader* downloader) { m_Downloader = downloader; }
    const core::string& GetUrl() const { return m_Url; }

protected:
    core::string m_Url;
    const void* m_BodyData = nullptr;
    uint64_t m_BodyLength = 0;
    VezozEngine::Analytics::RestDownloader* m_Downloader = nullptr;
};

class WebRequestRestClient : public RestClient<WebRequestRestHeaderMap>
{
public:
    WebRequestRestClient() = default;
    ~WebRequestRestClient() override { ReleaseRequest(); }

    WebRequestRestClient(const WebRequestRestClient&) = delete;
    WebRequestRestClient& operator=(const WebRequestRestClient&) = delete;

    WebRequestRestHeaderMap& GetRequestHeaders() override { return m_RequestHeaders; }
    // Copied from the finished request's last response on first use.
    WebRequestRestHeaderMap& GetResponseHeaders() override;
    // "Content-Type" (exactly) also becomes the body's content type.
    void SetHeader(const core::string& name, const core::string& value);
    const core::string* GetRequestHeader(const core::string& name) const { return m_RequestHeaders.Find(name); }
    // The exact name, else the name in upper case.
    const core::string* GetResponseHeader(const core::string& name);

    void ReleaseRequest();
    // Each answers true on failure: no request could be made, the endpoint
    // policy refused the URL, or the request did not begin.
    bool Get();
    bool Post();
    bool IsDone() const;
    void Abort();
    // Cached once read; 0 before any response.
    uint32_t GetResponseCode();
    VezozWebRequest* GetRequest() const { return m_Request; }

private:
    bool Send(int32_t method);

    VezozWebRequest* m_Request = nullptr;
    WebRequestUploadHandler* m_UploadHandler = nullptr;
    WebRequestDownloadHandler* m_DownloadHandler = nullptr;
    // The request's end is reported on the request's own thread, which reads
    // the request and the response code while the owner may abort and let the
    // request go: the pointer and the code change under this lock.
    std::mutex m_RequestLock;
    uint32_t m_ResponseCode = 0;
    WebRequestRestHeaderMap m_RequestHeaders;
    WebRequestRestHeaderMap m_ResponseHeaders;
    core::string m_ContentType;
};

template<class Client, class HeaderMap>
class WebFileDownloader : public VezozEngine::Analytics::RestFileDownloader
{
public:
    explicit WebFileDownloader(VezozEngine::Analytics::IRestDownloaderListener* listener = nullptr)
        : RestFileDownloader(listener)
    {
    }
    bool Prepare(const core::string& path) override
    {
        m_FileName = path;
        return RestFileDownloader::Prepare(path);
    }
    bool PrepareFile(const core::string& path) { return RestFileDownloader::Prepare(path); }

    Client m_Client;
    core::string m_ETag;
    bool m_Changed = false;
    core::string m_FileName;
    core::string m_Body;
};
