#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "Runtime/File/FileEntryData.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    bool HasParentComponent(const std::string& name)
    {
        size_t start = 0;
        while (start <= name.size())
        {
            size_t end = name.find('/', start);
            if (end == std::string::npos)
                end = name.size();
            if (name.compare(start, end - start, "..") == 0 && end - start == 2)
                return true;
            start = end + 1;
        }
        return false;
    }

    std::string RealPathOf(const std::string& path)
    {
        char resolved[PATH_MAX];
        if (realpath(path.c_str(), resolved) == nullptr)
            return std::string();
        return resolved;
    }
}

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix, const char* assetFolder)
    : m_Prefix(prefix), m_Folder(assetFolder != nullptr ? assetFolder : "")
{
}

AssetCatalogFileSystemHandler::~AssetCatalogFileSystemHandler() = default;

std::string AssetCatalogFileSystemHandler::AssetNameOf(const char* path) const
{
    size_t i = 0;
    while (i < m_Prefix.size() && path[i] != '\0' && path[i] == m_Prefix[i])
        ++i;
    while (path[i] == '/')
        ++i;
    return std::string(path + i);
}

std::string AssetCatalogFileSystemHandler::ResolveAsset(const std::string& name) const
{
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos || HasParentComponent(name) ||
        m_Folder.empty())
        return std::string();
    const std::string root = RealPathOf(m_Folder);
    if (root.empty())
        return std::string();
    // A link inside the folder must not lead out of it.
    const std::string file = RealPathOf(m_Folder + "/" + name);
    if (file.empty() || file.compare(0, root.size() + 1, root + "/") != 0)
        return std::string();
    struct stat info;
    if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::string();
    return file;
}

bool AssetCatalogFileSystemHandler::LoadAsset(const char* path, std::vector<uint8_t>& data) const
{
    const std::string file = ResolveAsset(AssetNameOf(path));
    if (file.empty())
        return false;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool AssetCatalogFileSystemHandler::Open(FileEntryData& entry, FileOpenMode mode, uint32_t)
{
    if (mode != kFileOpenRead)
        return false;
    OpenAsset* asset = new OpenAsset();
    if (!LoadAsset(entry.path, asset->data))
    {
        delete asset;
        return false;
    }
    if (entry.handle != nullptr)
        delete static_cast<OpenAsset*>(entry.handle);
    entry.handler = this;
    entry.ioHandler = this;
    entry.handle = asset;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer,
                                           uint64_t* bytesRead)
{
    OpenAsset* asset = static_cast<OpenAsset*>(entry.handle);
    if (asset == nullptr)
        return false;
    const uint64_t length = asset->data.size();
    uint64_t count = 0;
    if (offset <= length)
        count = size < length - offset ? size : length - offset;
    if (count > 0)
        std::memcpy(buffer, asset->data.data() + offset, (size_t)count);
    if (bytesRead != nullptr)
        *bytesRead = count;
    asset->position = offset + count;
    return true;
}

bool AssetCatalogFileSystemHandler::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    OpenAsset* asset = static_cast<OpenAsset*>(entry.handle);
    if (asset == nullptr)
        return false;
    return ReadAt(entry, asset->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntryData& entry)
{
    OpenAsset* asset = static_cast<OpenAsset*>(entry.handle);
    if (asset == nullptr)
        return false;
    delete asset;
    entry.error = kFileSystemErrorNone;
    entry.handle = nullptr;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    OpenAsset* asset = static_cast<OpenAsset*>(entry.handle);
    if (asset == nullptr)
        return false;
    const int64_t length = (int64_t)asset->data.size();
    int64_t target;
    switch (origin)
    {
        case kFileSeekBegin: target = offset; break;
        case kFileSeekCurrent: target = (int64_t)asset->position + offset; break;
        // Counts back from the end: 0 is the end.
        case kFileSeekEnd: target = length - offset; break;
        default:
            asset->position = 0;
            return true;
    }
    // A target before the start is refused as one past the end is.
    if (target > length || target < 0)
        return false;
    asset->position = (uint64_t)target;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::Tell(FileEntryData& entry)
{
    const OpenAsset* asset = static_cast<const OpenAsset*>(entry.handle);
    return asset != nullptr ? asset->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntryData& entry)
{
    if (const OpenAsset* asset = static_cast<const OpenAsset*>(entry.handle))
        return asset->data.size();
    const std::string file = ResolveAsset(AssetNameOf(entry.path));
    struct stat info;
    if (file.empty() || stat(file.c_str(), &info) != 0)
        return 0;
    return (uint64_t)info.st_size;
}

bool AssetCatalogFileSystemHandler::CanHandle(const char* path)
{
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

core::string AssetCatalogFileSystemHandler::ToAbsolute(const char* path)
{
    return AppendPathName(m_Prefix, core::string(path != nullptr ? path : ""));
}

bool AssetCatalogFileSystemHandler::IsAbsolute(const char* path)
{
    return CanHandle(path);
}

void AssetCatalogFileSystemHandler::AttachEntry(FileEntryData& entry)
{
    entry.handler = this;
    entry.ioHandler = this;
}

const char* AssetCatalogFileSystemHandler::LastComponent(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

bool AssetCatalogFileSystemHandler::GetFileLocation(FileEntryData& entry, core::string&, uint64_t&, uint64_t&)
{
    entry.error = kFileSystemErrorNotSupported;
    return false;
}

bool AssetCatalogFileSystemHandler::Exists(FileEntryData& entry)
{
    return !ResolveAsset(AssetNameOf(entry.path)).empty();
}
