/*
 * Streams a response body straight into a file opened when the handler is created. ReceiveData
 * writes on the transport's side, while completion, abort and destruction all end in Close, which
 * shares a mutex with the writes. After Close any further non-empty write is refused and recorded
 * as a failure.
 */
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandlerFile.h"

#include <algorithm>

#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"

DownloadHandlerFile::~DownloadHandlerFile() { Close(); }

DownloadHandlerFile* DownloadHandlerFile::Create(mrt::Object* managed, const char* path, bool append)
{
    if (path == nullptr || path[0] == '\0')
        return nullptr;
    // Opened before the handler exists, so a failure leaves nothing to release.
    std::FILE* file = std::fopen(path, append ? "ab" : "wb");
    if (file == nullptr)
        return nullptr;
    DownloadHandlerFile* handler = NewWebRequestObject<DownloadHandlerFile>();
    handler->m_File = file;
    handler->m_Path = path;
    handler->SetManagedObject(managed);
    return handler;
}

void DownloadHandlerFile::Close()
{
    ScopedMutexLock lock(m_FileLock);
    if (m_File != nullptr)
        std::fclose(m_File);
    // Clearing the pointer makes repeated calls harmless, as when the destructor follows an abort.
    m_File = nullptr;
}

uint32_t DownloadHandlerFile::ReceiveData(const void* bytes, uint32_t length)
{
    if (length == 0)
        return 0;
    {
        ScopedMutexLock lock(m_FileLock);
        // A short write counts as a failure even though part of the block may have reached the
        // file.
        if (m_File == nullptr || std::fwrite(bytes, 1, length, m_File) != length)
        {
            m_WriteFailed = true;
            return 0;
        }
    }
    m_ReceivedBytes.fetch_add(length);
    return length;
}

void DownloadHandlerFile::CompleteContent()
{
    // Closing first flushes buffered bytes before m_Done becomes visible.
    Close();
    m_Done = true;
}

void DownloadHandlerFile::OnAbort()
{
    DownloadHandler::OnAbort();
    // The file is closed before removal, because some platforms refuse to delete an open file.
    Close();
    if (m_RemoveFileOnAbort && !m_Path.empty())
        std::remove(m_Path.c_str());
}

float DownloadHandlerFile::GetProgress()
{
    if (m_Done)
        return 1.0f;
    if (!IsContentLengthKnown() || m_ContentLength == 0)
        return 0.0f;
    return std::min(1.0f, (float)((double)GetReceivedBytes() / (double)m_ContentLength));
}
