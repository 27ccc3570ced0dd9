/*
 * Carries one web request at a time to the engine and turns its outcome into calls on a sink. Send
 * builds the request, wraps the body in an upload handler and the sink in a download handler, and
 * starts it. Received bytes then go from the download handler to the sink's Write, and the end
 * arrives as Completed or Failed, which set the flags and tell the listener. URL, headers, body
 * and sink must be set before Get or Post, since Send reads them then. The response code outlives
 * the request only once it has been read.
 */
#include "Modules/VezozAnalytics/RestClient.h"

#include <cstring>

#include "Modules/VezozAnalytics/EndpointPolicy.h"
#include "Modules/VezozWebRequest/Public/VezozWebRequest.h"
#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileFunctions.h"

namespace VezozEngine
{
namespace Analytics
{
    // Claims the full length although nothing is stored, so a sink without storage does not look
    // like a short write.
    uint64_t RestDownloader::Write(const void*, uint64_t length) { return length; }

    void RestDownloader::ReserveLength(uint64_t) {}

    void RestDownloader::Finish(bool error)
    {
        // The error flag is stored before the done flag, so a thread that sees IsDone can rely on
        // IsError. The listener comes last and finds both already set.
        m_Error.store(error);
        m_Done.store(true);
        if (m_Listener != nullptr)
            m_Listener->OnRestDownloaderCompleted(*this);
    }

    void RestDownloader::Completed() { Finish(false); }

    void RestDownloader::Failed() { Finish(true); }

    void RestDownloader::Reset()
    {
        m_Done.store(false);
        m_Error.store(false);
    }

    bool RestDownloader::Prepare(const core::string&) { return false; }

    void RestFileDownloader::CloseFile()
    {
        if (m_Opened)
            m_File.Close();
        m_Opened = false;
    }

    // Makes the target ready but leaves the opening to the first Write, so a transfer without
    // bytes does not open m_File. Closing first and clearing the counters lets the same sink serve
    // another path.
    bool RestFileDownloader::Prepare(const core::string& path)
    {
        CloseFile();
        m_OpenFailed = false;
        m_Written = 0;
        m_Path = path;
        const size_t slash = path.rfind('/');
        // For "data/cfg/a.json" the last slash is at 8 and the folder is "data/cfg". "a.json" and
        // "/a.json" have no folder to create.
        if (slash != core::string::npos && slash > 0)
        {
            const core::string folder = path.substr(0, slash);
            if (!IsDirectoryCreated(folder) && !CreateDirectoryRecursive(folder))
                return false;
        }
        if (!CreateFileIfMissing(path.c_str()))
            return false;
        m_Prepared = true;
        return true;
    }

    uint64_t RestFileDownloader::Write(const void* bytes, uint64_t length)
    {
        // A failed open is remembered until the next Prepare, so later chunks are refused without
        // trying to open the file again.
        if (m_OpenFailed)
            return 0;
        if (!m_Opened)
        {
            if (!m_File.OpenPath(m_Path.c_str(), kFileOpenWrite))
            {
                m_OpenFailed = true;
                return 0;
            }
            m_Opened = true;
        }
        uint64_t written = 0;
        m_File.Write(length, bytes, &written);
        m_Written += written;
        return written;
    }

    // The file is closed before the base class reports the end, so a listener that reads the file
    // from its callback does not meet it still open here. Failed keeps the same order.
    void RestFileDownloader::Completed()
    {
        if (m_Prepared)
            CloseFile();
        RestDownloader::Completed();
    }

    void RestFileDownloader::Failed()
    {
        if (m_Prepared)
            CloseFile();
        RestDownloader::Failed();
    }
}
}

// Replacing a value keeps the entry's first position; a new name goes to the end.
void WebRequestRestHeaderMap::Set(const core::string& name, const core::string& value)
{
    for (auto& entry : m_Entries)
        if (entry.first == name)
        {
            entry.second = value;
            return;
        }
    m_Entries.emplace_back(name, value);
}

// The pointer leads into the vector, so it holds only until an entry is added or the map is
// cleared.
const core::string* WebRequestRestHeaderMap::Find(const core::string& name) const
{
    for (const auto& entry : m_Entries)
        if (entry.first == name)
            return &entry.second;
    return nullptr;
}

WebRequestUploadHandler::WebRequestUploadHandler(const void* bytes, uint64_t size, const core::string& contentType)
{
    // An empty or null body leaves m_Data null and m_Size 0, which the readers below test for.
    if (bytes != nullptr && size > 0)
    {
        m_Data = static_cast<uint8_t*>(AllocateWithLabel((size_t)size, kMemWebRequest, 16));
        std::memcpy(m_Data, bytes, (size_t)size);
        m_Size = size;
    }
    SetContentType(contentType.c_str());
}

WebRequestUploadHandler::~WebRequestUploadHandler()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemWebRequest);
}

// Tells two cases apart: kReadFailed when there is no body at all, 0 when the body is used up.
// With 10 bytes left, size 1 and count 16 copy 10.
uint32_t WebRequestUploadHandler::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Data == nullptr)
        return kReadFailed;
    // Widened before multiplying, because 65536 * 65536 in 32 bits would wrap to 0.
    const uint64_t wanted = (uint64_t)size * count;
    const uint64_t left = GetRemainingBytes();
    const uint64_t n = wanted < left ? wanted : left;
    if (n == 0)
        return 0;
    std::memcpy(destination, m_Data + m_Position, (size_t)n);
    m_Position += n;
    return (uint32_t)n;
}

// On entry size is the most the caller wants, on return what is there: at position 6 of 10, a size
// of 8 becomes 4. The position stays put until Advance is called.
const uint8_t* WebRequestUploadHandler::Peek(uint32_t& size)
{
    const uint64_t left = GetRemainingBytes();
    if (m_Data == nullptr || left == 0)
    {
        size = 0;
        return nullptr;
    }
    if (size > left)
        size = (uint32_t)left;
    return m_Data + m_Position;
}

float WebRequestUploadHandler::GetProgress()
{
    return m_Size == 0 ? 1.0f : (float)((double)m_Position / (double)m_Size);
}

uint32_t WebRequestDownloadHandler::ReceiveData(const void* bytes, uint32_t length)
{
    if (m_Detached.load())
        return 0;
    m_Received.fetch_add(length);
    m_ReceivedBytes.fetch_add(length);
    m_Target->Write(bytes, length);
    return length;
}

void WebRequestDownloadHandler::ReserveForContentLength(uint64_t size)
{
    if (m_Detached.load())
        return;
    m_ExpectedLength.store(size);
    m_Target->ReserveLength(size);
}

// TakeEnd lets only the first of CompleteContent and OnAbort through, and neither once detached.
// m_Done is set before the sink is told, so progress already reads 1 inside its callback.
void WebRequestDownloadHandler::CompleteContent()
{
    if (!TakeEnd())
        return;
    m_Done.store(true);
    m_Target->Completed();
}

float WebRequestDownloadHandler::GetProgress()
{
    if (m_Done.load())
        return 1.0f;
    const uint64_t expected = m_ExpectedLength.load();
    // 25 bytes of an expected 100 give 0.25; with no announced length the answer stays at one half
    // until the content completes.
    if (expected > 0)
        return (float)((double)m_Received.load() / (double)expected);
    return 0.5f;
}

void WebRequestDownloadHandler::OnAbort()
{
    DownloadHandler::OnAbort();
    if (TakeEnd())
        m_Target->Failed();
}

// An empty map means "not copied yet", and a name received twice keeps its last value. The copy
// survives ReleaseRequest and is dropped by the next Send.
WebRequestRestHeaderMap& WebRequestRestClient::GetResponseHeaders()
{
    // Also from inside the sink's end, before the request counts as done:
    // the headers are all in once the body has ended.
    if (m_ResponseHeaders.Empty() && m_Request != nullptr)
    {
        const HeaderHelper received = m_Request->GetResponseHeaders();
        for (const HeaderEntry& entry : received.GetEntries())
            m_ResponseHeaders.Set(entry.name, entry.value);
    }
    return m_ResponseHeaders;
}

void WebRequestRestClient::SetHeader(const core::string& name, const core::string& value)
{
    if (name == "Content-Type")
        m_ContentType = value;
    m_RequestHeaders.Set(name, value);
}

const core::string* WebRequestRestClient::GetResponseHeader(const core::string& name)
{
    const WebRequestRestHeaderMap& headers = GetResponseHeaders();
    if (const core::string* value = headers.Find(name))
        return value;
    // If "ETag" is not found as given, "ETAG" is tried; other spellings are not. Only the letters
    // a to z are changed.
    core::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return headers.Find(upper);
}

void WebRequestRestClient::ReleaseRequest()
{
    VezozWebRequest* request = nullptr;
    {
        // The pointer is taken out under the lock but released outside it, so Release does not run
        // while m_RequestLock is held, a lock GetResponseCode also needs.
        std::lock_guard<std::mutex> lock(m_RequestLock);
        std::swap(request, m_Request);
    }
    if (request != nullptr)
        request->Release();
    if (m_UploadHandler != nullptr)
    {
        m_UploadHandler->Release();
        m_UploadHandler = nullptr;
    }
    if (m_DownloadHandler != nullptr)
    {
        // Detached before our reference goes, so a handler that something else still holds cannot
        // call into a sink that may be gone.
        m_DownloadHandler->Detach();
        m_DownloadHandler->Release();
        m_DownloadHandler = nullptr;
    }
}

bool WebRequestRestClient::Get() { return Send(kWebRequestGet); }

bool WebRequestRestClient::Post() { return Send(kWebRequestPost); }

bool WebRequestRestClient::Send(int32_t method)
{
    // The previous request and its handlers go first; a handler not created below is then null
    // rather than left over.
    ReleaseRequest();
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        // Both the code and the headers are cached, so without clearing them the new request would
        // answer with the old response.
        m_ResponseCode = 0;
    }
    m_ResponseHeaders.Clear();
    // Nothing leaves for an address the connect settings do not name.
    if (!GetAnalyticsEndpointPolicy().AllowsRequest(m_Url))
        return true;
    VezozWebRequest* created = VezozWebRequest::Create();
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        m_Request = created;
    }
    if (m_Request == nullptr)
        return true;
    if (m_Request->IsModifiable())
        m_Request->SetUrl(m_Url);
    // The handler copies the body here, together with the content type as it stands now.
    if (m_BodyData != nullptr && m_BodyLength > 0)
        m_UploadHandler = NewWebRequestObject<WebRequestUploadHandler>(m_BodyData, m_BodyLength, m_ContentType);
    if (m_Downloader != nullptr)
        m_DownloadHandler = NewWebRequestObject<WebRequestDownloadHandler>(m_Downloader);
    m_Request->SetUploadHandler(m_UploadHandler);
    m_Request->SetDownloadHandler(m_DownloadHandler);
    if (m_Request->IsModifiable())
        m_Request->SetMethod(method);
    if (m_Request->IsModifiable())
        for (const auto& header : m_RequestHeaders.GetEntries())
            m_Request->SetRequestHeader(header.first.c_str(), header.second.c_str());
    return m_Request->Send() != 0;
}

bool WebRequestRestClient::IsDone() const { return m_Request != nullptr && m_Request->IsDone(); }

void WebRequestRestClient::Abort()
{
    if (m_Request != nullptr && m_Request->GetState() == kWebRequestInProgress)
        m_Request->Abort();
    // Called for its side effect: it caches the code while the request still exists, since
    // ReleaseRequest leaves nothing to ask.
    GetResponseCode();
    ReleaseRequest();
}

uint32_t WebRequestRestClient::GetResponseCode()
{
    // The request is asked outside the lock (it takes its own, which its
    // thread holds while it reports the end here), under a reference of ours.
    VezozWebRequest* request = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_RequestLock);
        if (m_ResponseCode != 0 || m_Request == nullptr)
            return m_ResponseCode;
        request = m_Request;
        request->AddRef();
    }
    const int64_t status = request->GetResponseCode();
    request->Release();
    std::lock_guard<std::mutex> lock(m_RequestLock);
    // Checked again because another thread may have stored a code while the lock was free. A
    // status of 0 or less is kept as 0, so the next call asks the request again.
    if (m_ResponseCode == 0)
        m_ResponseCode = status > 0 ? (uint32_t)status : 0;
    return m_ResponseCode;
}
