// System.IO: files, directories, paths and text streams on the local file
// system. Texts are written as UTF-8 without a byte-order mark; readers take
// the encoding from a byte-order mark (UTF-8, UTF-16 little or big endian)
// and read UTF-8 without one. Failures raise the class library's exceptions:
// FileNotFoundException, DirectoryNotFoundException,
// UnauthorizedAccessException, IOException (a full disk, a failed copy...).
#pragma once

#include <cstdint>
#include <string>

#include "Platform/ManagedRuntime/Array.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/String.h"

namespace mrt {

class Assembly;

class UnauthorizedAccessException : public SystemException { MRT_EXCEPTION(UnauthorizedAccessException, SystemException) };

namespace IO {

class IOException : public SystemException { MRT_EXCEPTION(IOException, SystemException) };
class FileNotFoundException : public IOException { MRT_EXCEPTION(FileNotFoundException, IOException) };
class DirectoryNotFoundException : public IOException { MRT_EXCEPTION(DirectoryNotFoundException, IOException) };

struct Path
{
    static constexpr char16_t DirectorySeparatorChar = u'/';
    // b alone when it is rooted; a separator is put between only when a lacks one.
    static Ref<String> Combine(const Ref<String>& a, const Ref<String>& b);
    static Ref<String> GetFileName(const Ref<String>& path);
    static Ref<String> GetFileNameWithoutExtension(const Ref<String>& path);
    // With its dot; empty when the file name has none.
    static Ref<String> GetExtension(const Ref<String>& path);
    // Null for a root; the empty text for a bare file name.
    static Ref<String> GetDirectoryName(const Ref<String>& path);
};

struct File
{
    static bool Exists(const Ref<String>& path);
    // A missing file is no error; a missing folder is.
    static void Delete(const Ref<String>& path);
    static void Copy(const Ref<String>& source, const Ref<String>& destination, bool overwrite);
    static void Move(const Ref<String>& source, const Ref<String>& destination);
    static Ref<Array<uint8_t>> ReadAllBytes(const Ref<String>& path);
    static void WriteAllBytes(const Ref<String>& path, const Ref<Array<uint8_t>>& bytes);
    static Ref<String> ReadAllText(const Ref<String>& path);
    static void WriteAllText(const Ref<String>& path, const Ref<String>& text);
    static void AppendAllText(const Ref<String>& path, const Ref<String>& text);
};

struct Directory
{
    static bool Exists(const Ref<String>& path);
    // Creates every missing folder of the path; an existing one is fine.
    static void CreateDirectory(const Ref<String>& path);
    static void Delete(const Ref<String>& path, bool recursive);
    // The full paths of the files directly inside, sorted ordinally.
    static Ref<Array<Ref<String>>> GetFiles(const Ref<String>& path);
};

// Text of a file's bytes: the byte-order mark chooses the encoding and is dropped.
Ref<String> DecodeText(const uint8_t* bytes, size_t count);

// Writes text to a file; created or truncated, or appended to. The text is
// kept until Flush or Close, so a write error surfaces there.
class StreamWriter final : public Object
{
    MRT_CLASS(StreamWriter, Object)
public:
    StreamWriter(const Ref<String>& path, bool append);
    ~StreamWriter() override;
    void Write(const Ref<String>& text);
    void WriteLine(const Ref<String>& text);
    void Flush();
    // Flushes and closes; the file is closed even when the flush fails.
    void Close();
    void Dispose() { Close(); }

private:
    int m_Fd = -1;
    std::string m_Path;
    std::string m_Pending;
};

// Reads a whole text file at construction; lines end at "\n", "\r\n" or "\r".
class StreamReader final : public Object
{
    MRT_CLASS(StreamReader, Object)
public:
    explicit StreamReader(const Ref<String>& path);
    // Null at the end.
    Ref<String> ReadLine();
    Ref<String> ReadToEnd();
    bool get_EndOfStream() const { return m_Position >= m_Text.size(); }
    void Close() {}
    void Dispose() {}

private:
    std::u16string m_Text;
    size_t m_Position = 0;
};

void RegisterIOClasses(Assembly& core);

} // namespace IO
} // namespace mrt
