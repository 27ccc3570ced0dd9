/*
 * Decides which URLs count as local files, turns them into paths, and serves such files as if they
 * were web responses. Start takes the path from the URL, checks that it resolves into one of the
 * player's folders, then reads the file piece by piece into the download handler on the calling
 * thread. The abort flag and the status are atomic and are the only state the transport keeps
 * between calls. An abort takes effect between pieces, and the flag is never cleared, so an
 * aborted transport stays aborted.
 */
#include "Modules/VezozWebRequest/Public/WebRequestTransport.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/VezozWebRequest/Public/WebRequestResults.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlatformFolders.h"
#include "Runtime/Utilities/DynamicArray.h"

namespace
{
    constexpr size_t kSchemeLength = 7; // "file://"

    // The prefix must be in lower case, because only the text is folded. A text shorter than the
    // prefix fails at its terminator, so nothing past the end is read.
    bool PrefixNoCase(const char* text, const char* prefix)
    {
        for (; *prefix != 0; ++text, ++prefix)
        {
            char c = *text;
            if (c >= 'A' && c <= 'Z')
                c = (char)(c - 'A' + 'a');
            if (c != *prefix)
                return false;
        }
        return true;
    }

    bool HasLocalHost(const char* afterScheme)
    {
        return PrefixNoCase(afterScheme, "localhost") || PrefixNoCase(afterScheme, "127.0.0.1");
    }

    bool HasScheme(const core::string& text)
    {
        size_t i = 0;
        while (i < text.size() && ((text[i] >= 'a' && text[i] <= 'z') || (text[i] >= 'A' && text[i] <= 'Z')))
            ++i;
        // i never exceeds the size, so the subtraction cannot wrap, and the length test keeps
        // memcmp within the text.
        return i > 0 && text.size() - i >= 3 && std::memcmp(text.c_str() + i, "://", 3) == 0;
    }

    // The real path, empty when it cannot be resolved.
    std::string RealPath(const char* path)
    {
        // realpath needs room for PATH_MAX bytes when it is given a buffer; the result is copied
        // into the returned string.
        char resolved[PATH_MAX];
        if (path == nullptr || *path == 0 || realpath(path, resolved) == nullptr)
            return std::string();
        return resolved;
    }

    bool IsRegularFile(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }

    // Expects a path that is already resolved and resolves the folder too, so that links on either
    // side cannot make equal places look different. A folder that cannot be resolved contains
    // nothing.
    bool IsInside(const std::string& path, const core::string& folder)
    {
        const std::string root = RealPath(folder.c_str());
        if (root.empty())
            return false;
        if (path.compare(0, root.size(), root) != 0)
            return false;
        // A shared prefix is not enough: with root "/data/app", the path "/data/app2/x" has '2' at
        // index 9 and is rejected. The root "/" already ends in the separator, so it needs its own
        // case.
        return path.size() == root.size() || path[root.size()] == '/' || root == "/";
    }
}

bool IsLocalFileUrl(const char* url)
{
    if (url == nullptr || !PrefixNoCase(url, "file://"))
        return false;
    const char* rest = url + kSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return HasLocalHost(rest);
}

core::string FileUrlToPath(const core::string& url)
{
    if (!PrefixNoCase(url.c_str(), "file://"))
        return url;
    const char* rest = url.c_str() + kSchemeLength;
    if (HasLocalHost(rest))
        rest += 9;
    return core::string(rest, std::strlen(rest), kMemWebRequest);
}

core::string ResolveMediaUrl(const core::string& url)
{
    if (PrefixNoCase(url.c_str(), "file://"))
        return ToAbsoluteFilePath(core::string(url.c_str() + kSchemeLength, url.size() - kSchemeLength, kMemWebRequest));
    if (HasScheme(url))
        return url;
    return ToAbsoluteFilePath(url);
}

bool IsInsidePlayerDataFolders(const core::string& path)
{
    const std::string real = RealPath(path.c_str());
    if (real.empty() || !IsRegularFile(real))
        return false;
    PlatformFolders& folders = GetPlatformFolders();
    return IsInside(real, folders.GetBundlePath()) || IsInside(real, folders.GetDocumentsPath()) ||
           IsInside(real, folders.GetCachesPath());
}

int32_t TransportVFS::GetResult() { return m_Aborted.load() ? kWebErrorAborted : kWebErrorOK; }

int32_t TransportVFS::Start(const TransferDescriptor& descriptor)
{
    if (m_Aborted.load())
        return kWebErrorAborted;
    // Returned before a status is stored, so the response code keeps its earlier value, 0 on a new
    // transport.
    if (descriptor.method != kWebRequestGet)
        return kWebErrorInvalidMethod;

    // A path outside the player's folders answers as a missing file does.
    const core::string path = FileUrlToPath(descriptor.url);
    FileAccessor file;
    if (!IsInsidePlayerDataFolders(path) || !file.OpenPath(path.c_str(), kFileOpenRead))
    {
        m_StatusCode.store(404);
        return kWebErrorGenericHttpError;
    }

    m_StatusCode.store(200);
    uint64_t remaining = file.Size();
    DownloadHandler* download = descriptor.download;
    if (download != nullptr)
        download->ReserveForContentLength(remaining);

    // Taken per request: kept per thread, the piece would sit in the static
    // storage of every thread the process starts, which is zeroed (and so
    // made resident) when each thread starts, whether it reads files or not.
    dynamic_array<uint8_t> piece(kMemWebRequest);
    piece.resize_uninitialized(kReadChunkSize);
    uint8_t* const buffer = piece.data();
    while (remaining > 0)
    {
        uint64_t read = 0;
        if (!file.Read(kReadChunkSize, buffer, &read))
            break;
        // Tested after the read, so a piece that was read while the abort came in is not handed to
        // the handler.
        if (m_Aborted.load())
        {
            file.Close();
            return kWebErrorAborted;
        }
        // A handler that takes fewer bytes than offered ends the transfer as an abort. The cast is
        // lossless, as a piece holds at most 32768 bytes.
        if (download != nullptr && read > 0 && download->ReceiveData(buffer, (uint32_t)read) < read)
            m_Aborted.store(true);
        // Clamped because the file may have grown since its size was taken; an unsigned
        // subtraction would otherwise wrap and keep the loop running.
        remaining -= read < remaining ? read : remaining;
        // An early end of file, as when the file shrank, would otherwise loop forever.
        if (read == 0)
            break;
    }
    file.Close();
    // A handler that refused bytes lost part of the body, also on the last piece.
    if (m_Aborted.load())
        return kWebErrorAborted;
    // Bytes still missing after a failed or empty read make this a read error. An empty file skips
    // the loop and succeeds.
    return remaining > 0 ? kWebErrorReadError : kWebErrorOK;
}
