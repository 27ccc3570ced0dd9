#include "Platform/ManagedRuntime/IO.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/ManagedRuntime/Reflection.h"

namespace mrt {
namespace IO {

namespace {

std::string NativePath(const Ref<String>& path, const char* parameter)
{
    if (!path)
        Throw<ArgumentNullException>(parameter);
    if (path->Length() == 0)
        Throw<ArgumentException>("Empty path name is not legal.", parameter);
    if (path->View().find(u'\0') != std::u16string_view::npos)
        Throw<ArgumentException>("Illegal characters in path.", parameter);
    return path->ToUtf8();
}

std::string ParentOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool IsDirectoryPath(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The class library's exception for a failed call on a path.
[[noreturn]] void ThrowFor(int error, const std::string& path, const char* what)
{
    const std::string where = "\"" + path + "\"";
    switch (error)
    {
    case ENOENT:
        if (!IsDirectoryPath(ParentOf(path)))
            Throw<DirectoryNotFoundException>("Could not find a part of the path " + where + ".");
        Throw<FileNotFoundException>("Could not find file " + where + ".");
    case ENOTDIR:
        Throw<DirectoryNotFoundException>("Could not find a part of the path " + where + ".");
    case EACCES:
    case EISDIR:
    case EPERM:
    case EROFS:
        Throw<UnauthorizedAccessException>("Access to the path " + where + " is denied.");
    default:
        Throw<IOException>(std::string(what) + " " + where + " failed: " + std::strerror(error));
    }
}

int OpenFile(const std::string& path, int flags)
{
    int fd;
    do
        fd = ::open(path.c_str(), flags | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        ThrowFor(errno, path, "Opening");
    if (IsDirectoryPath(path))
    {
        ::close(fd);
        Throw<UnauthorizedAccessException>("Access to the path \"" + path + "\" is denied.");
    }
    return fd;
}

void WriteFully(int fd, const char* data, size_t size, const std::string& path)
{
    while (size > 0)
    {
        ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ThrowFor(errno, path, "Writing");
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void CloseChecked(int fd, const std::string& path)
{
    if (::close(fd) != 0 && errno != EINTR)
        ThrowFor(errno, path, "Closing");
}

std::string ReadFully(const std::string& path)
{
    int fd = OpenFile(path, O_RDONLY);
    std::string out;
    char buffer[65536];
    for (;;)
    {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            int error = errno;
            ::close(fd);
            ThrowFor(error, path, "Reading");
        }
        if (n == 0)
            break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return out;
}

void WriteWhole(const std::string& path, const char* data, size_t size, int flags)
{
    int fd = OpenFile(path, O_WRONLY | O_CREAT | flags);
    try
    {
        WriteFully(fd, data, size, path);
    }
    catch (...)
    {
        ::close(fd);
        throw;
    }
    CloseChecked(fd, path);
}

size_t FileNameStart(std::u16string_view p)
{
    size_t slash = p.find_last_of(u'/');
    return slash == std::u16string_view::npos ? 0 : slash + 1;
}

} // namespace

Ref<String> Path::Combine(const Ref<String>& a, const Ref<String>& b)
{
    if (!a)
        Throw<ArgumentNullException>("path1");
    if (!b)
        Throw<ArgumentNullException>("path2");
    if (b->Length() == 0)
        return a;
    if (a->Length() == 0 || b->View().front() == DirectorySeparatorChar)
        return b;
    if (a->View().back() == DirectorySeparatorChar)
        return String::Concat(a, b);
    std::u16string s(a->View());
    s += DirectorySeparatorChar;
    s += b->View();
    return String::New(s);
}

Ref<String> Path::GetFileName(const Ref<String>& path)
{
    if (!path)
        return nullptr;
    return path->Substring(static_cast<int32_t>(FileNameStart(path->View())));
}

Ref<String> Path::GetFileNameWithoutExtension(const Ref<String>& path)
{
    Ref<String> name = GetFileName(path);
    if (!name)
        return nullptr;
    int32_t dot = name->LastIndexOf(u'.');
    return dot < 0 ? name : name->Substring(0, dot);
}

Ref<String> Path::GetExtension(const Ref<String>& path)
{
    Ref<String> name = GetFileName(path);
    if (!name)
        return nullptr;
    int32_t dot = name->LastIndexOf(u'.');
    if (dot < 0 || dot == name->Length() - 1)
        return String::Empty();
    return name->Substring(dot);
}

Ref<String> Path::GetDirectoryName(const Ref<String>& path)
{
    if (!path || path->Length() == 0)
        return nullptr;
    std::u16string_view p = path->View();
    size_t start = FileNameStart(p);
    if (start == 0)
        return String::Empty();
    size_t end = start - 1;
    while (end > 0 && p[end - 1] == DirectorySeparatorChar)
        --end;
    if (end == 0)
        return p.size() == 1 ? nullptr : String::New(u"/");
    return String::New(p.substr(0, end));
}

bool File::Exists(const Ref<String>& path)
{
    if (String::IsNullOrEmpty(path) || path->View().find(u'\0') != std::u16string_view::npos)
        return false;
    struct stat st;
    return ::stat(path->ToUtf8().c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

void File::Delete(const Ref<String>& path)
{
    std::string p = NativePath(path, "path");
    if (IsDirectoryPath(p))
        Throw<UnauthorizedAccessException>("Access to the path \"" + p + "\" is denied.");
    if (::unlink(p.c_str()) != 0)
    {
        if (errno == ENOENT && IsDirectoryPath(ParentOf(p)))
            return;
        ThrowFor(errno, p, "Deleting");
    }
}

void File::Copy(const Ref<String>& source, const Ref<String>& destination, bool overwrite)
{
    std::string from = NativePath(source, "sourceFileName");
    std::string to = NativePath(destination, "destFileName");
    std::string bytes = ReadFully(from);
    WriteWhole(to, bytes.data(), bytes.size(), overwrite ? O_TRUNC : O_EXCL);
}

void File::Move(const Ref<String>& source, const Ref<String>& destination)
{
    std::string from = NativePath(source, "sourceFileName");
    std::string to = NativePath(destination, "destFileName");
    if (!File::Exists(source))
        Throw<FileNotFoundException>("Could not find file \"" + from + "\".");
    if (File::Exists(destination))
        Throw<IOException>("Cannot create \"" + to + "\" because a file with the same name already exists.");
    if (::rename(from.c_str(), to.c_str()) != 0)
        ThrowFor(errno, to, "Moving");
}

Ref<Array<uint8_t>> File::ReadAllBytes(const Ref<String>& path)
{
    std::string bytes = ReadFully(NativePath(path, "path"));
    Ref<Array<uint8_t>> out = Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(&(*out)[0], bytes.data(), bytes.size());
    return out;
}

void File::WriteAllBytes(const Ref<String>& path, const Ref<Array<uint8_t>>& bytes)
{
    std::string p = NativePath(path, "path");
    if (!bytes)
        Throw<ArgumentNullException>("bytes");
    const char* data = bytes->Length() > 0 ? reinterpret_cast<const char*>(&(*bytes)[0]) : "";
    WriteWhole(p, data, static_cast<size_t>(bytes->Length()), O_TRUNC);
}

Ref<String> File::ReadAllText(const Ref<String>& path)
{
    std::string bytes = ReadFully(NativePath(path, "path"));
    return DecodeText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void File::WriteAllText(const Ref<String>& path, const Ref<String>& text)
{
    std::string p = NativePath(path, "path");
    std::string utf8 = text ? text->ToUtf8() : std::string();
    WriteWhole(p, utf8.data(), utf8.size(), O_TRUNC);
}

void File::AppendAllText(const Ref<String>& path, const Ref<String>& text)
{
    std::string p = NativePath(path, "path");
    std::string utf8 = text ? text->ToUtf8() : std::string();
    WriteWhole(p, utf8.data(), utf8.size(), O_APPEND);
}

bool Directory::Exists(const Ref<String>& path)
{
    if (String::IsNullOrEmpty(path) || path->View().find(u'\0') != std::u16string_view::npos)
        return false;
    return IsDirectoryPath(path->ToUtf8());
}

void Directory::CreateDirectory(const Ref<String>& path)
{
    std::string p = NativePath(path, "path");
    for (size_t i = 1; i <= p.size(); ++i)
    {
        if (i < p.size() && p[i] != '/')
            continue;
        std::string part = p.substr(0, i);
        if (IsDirectoryPath(part))
            continue;
        if (::mkdir(part.c_str(), 0755) != 0 && !(errno == EEXIST && IsDirectoryPath(part)))
        {
            if (errno == EEXIST)
                Throw<IOException>("Cannot create \"" + part + "\" because a file with the same name already exists.");
            ThrowFor(errno, part, "Creating the folder");
        }
    }
}

void Directory::Delete(const Ref<String>& path, bool recursive)
{
    std::string p = NativePath(path, "path");
    if (!IsDirectoryPath(p))
        Throw<DirectoryNotFoundException>("Could not find a part of the path \"" + p + "\".");
    if (recursive)
    {
        if (DIR* dir = ::opendir(p.c_str()))
        {
            std::vector<std::string> names;
            while (dirent* e = ::readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            ::closedir(dir);
            for (const std::string& name : names)
            {
                std::string child = p + "/" + name;
                struct stat st;
                if (::lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    Delete(String::FromUtf8(child), true);
                else if (::unlink(child.c_str()) != 0)
                    ThrowFor(errno, child, "Deleting");
            }
        }
    }
    if (::rmdir(p.c_str()) != 0)
    {
        if (errno == ENOTEMPTY || errno == EEXIST)
            Throw<IOException>("The directory \"" + p + "\" is not empty.");
        ThrowFor(errno, p, "Deleting the folder");
    }
}

Ref<Array<Ref<String>>> Directory::GetFiles(const Ref<String>& path)
{
    std::string p = NativePath(path, "path");
    DIR* dir = ::opendir(p.c_str());
    if (dir == nullptr)
    {
        if (errno == ENOENT || errno == ENOTDIR)
            Throw<DirectoryNotFoundException>("Could not find a part of the path \"" + p + "\".");
        ThrowFor(errno, p, "Listing");
    }
    std::vector<std::string> files;
    while (dirent* e = ::readdir(dir))
    {
        std::string child = p + (p.back() == '/' ? "" : "/") + e->d_name;
        struct stat st;
        if (::stat(child.c_str(), &st) == 0 && S_ISREG(st.st_mode))
            files.push_back(child);
    }
    ::closedir(dir);
    std::vector<Ref<String>> names;
    for (const std::string& f : files)
        names.push_back(String::FromUtf8(f));
    std::sort(names.begin(), names.end(),
              [](const Ref<String>& a, const Ref<String>& b) { return String::CompareOrdinal(a, b) < 0; });
    Ref<Array<Ref<String>>> out = Array<Ref<String>>::New(static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        (*out)[static_cast<int32_t>(i)] = names[i];
    return out;
}

Ref<String> DecodeText(const uint8_t* bytes, size_t count)
{
    if (count >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
    {
        const bool little = bytes[0] == 0xFF;
        std::u16string text;
        text.reserve((count - 2) / 2 + 1);
        size_t i = 2;
        for (; i + 1 < count; i += 2)
            text += little ? char16_t(bytes[i] | bytes[i + 1] << 8) : char16_t(bytes[i] << 8 | bytes[i + 1]);
        if (i < count)
            text += u'\uFFFD'; // a lone last byte
        // Unpaired surrogates become the replacement character, as the decoder does.
        for (size_t k = 0; k < text.size(); ++k)
        {
            char16_t c = text[k];
            if (c >= 0xD800 && c <= 0xDBFF && k + 1 < text.size() && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF)
                ++k;
            else if (c >= 0xD800 && c <= 0xDFFF)
                text[k] = u'\uFFFD';
        }
        return String::New(text);
    }
    if (count >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
    {
        bytes += 3;
        count -= 3;
    }
    return String::New(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(bytes), count)));
}

StreamWriter::StreamWriter(const Ref<String>& path, bool append)
    : m_Fd(OpenFile(NativePath(path, "path"), O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC))), m_Path(path->ToUtf8())
{
}

StreamWriter::~StreamWriter()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

void StreamWriter::Write(const Ref<String>& text)
{
    if (m_Fd < 0)
        Throw<ObjectDisposedException>("Cannot write to a closed TextWriter.");
    if (text)
        m_Pending += text->ToUtf8();
}

void StreamWriter::WriteLine(const Ref<String>& text)
{
    Write(text);
    m_Pending += '\n';
}

void StreamWriter::Flush()
{
    if (m_Fd < 0)
        Throw<ObjectDisposedException>("Cannot write to a closed TextWriter.");
    std::string pending;
    pending.swap(m_Pending);
    WriteFully(m_Fd, pending.data(), pending.size(), m_Path);
}

void StreamWriter::Close()
{
    if (m_Fd < 0)
        return;
    int fd = m_Fd;
    try
    {
        Flush();
    }
    catch (...)
    {
        m_Fd = -1;
        ::close(fd);
        throw;
    }
    m_Fd = -1;
    CloseChecked(fd, m_Path);
}

StreamReader::StreamReader(const Ref<String>& path)
{
    Ref<String> text = File::ReadAllText(path);
    m_Text.assign(text->View());
}

Ref<String> StreamReader::ReadLine()
{
    if (m_Position >= m_Text.size())
        return nullptr;
    size_t end = m_Text.find_first_of(u"\r\n", m_Position);
    if (end == std::u16string::npos)
        end = m_Text.size();
    Ref<String> line = String::New(std::u16string_view(m_Text).substr(m_Position, end - m_Position));
    m_Position = end;
    if (m_Position < m_Text.size())
        m_Position += m_Text[m_Position] == u'\r' && m_Position + 1 < m_Text.size() && m_Text[m_Position + 1] == u'\n' ? 2 : 1;
    return line;
}

Ref<String> StreamReader::ReadToEnd()
{
    Ref<String> rest = String::New(std::u16string_view(m_Text).substr(std::min(m_Position, m_Text.size())));
    m_Position = m_Text.size();
    return rest;
}

void RegisterIOClasses(Assembly& core)
{
    core.Register<UnauthorizedAccessException>("System", "UnauthorizedAccessException");
    core.Register<IOException>("System.IO", "IOException");
    core.Register<FileNotFoundException>("System.IO", "FileNotFoundException");
    core.Register<DirectoryNotFoundException>("System.IO", "DirectoryNotFoundException");
    core.Register<StreamWriter>("System.IO", "StreamWriter");
    core.Register<StreamReader>("System.IO", "StreamReader");
}

} // namespace IO
} // namespace mrt
