/*
 * Forwards each file operation to the I/O handler of the accessor's own entry. Open copies the
 * caller's entry, so the open handle lives in the copy and the caller's entry may go away. An
 * entry without an I/O handler makes operations fail or answer 0.
 */
#include "Runtime/File/FileAccessor.h"

FileAccessor::FileAccessor() : m_IsOpen(false) {}

FileAccessor::~FileAccessor()
{
    if (m_IsOpen && m_Entry.ioHandler)
        Close();
}

bool FileAccessor::Open(const FileEntryData& entry, FileOpenMode mode, uint32_t openFlags)
{
    m_Entry.Assign(entry);
    // Assign returns early when given the accessor's own entry, so the old handle has to be
    // cleared here as well.
    m_Entry.handle = nullptr;
    // Set before the handler answers, so that Close still reaches the handler after a failed open;
    // the retry loop in File::OpenEntry relies on this.
    m_IsOpen = true;
    if (!m_Entry.ioHandler)
        return false;
    return m_Entry.ioHandler->Open(m_Entry, mode, openFlags);
}

bool FileAccessor::OpenPath(const char* path, FileOpenMode mode, uint32_t openFlags)
{
    FileEntryData entry(path);
    return Open(entry, mode, openFlags);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    return m_Entry.ioHandler && m_Entry.ioHandler->Read(m_Entry, size, buffer, bytesRead);
}

bool FileAccessor::ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    return m_Entry.ioHandler && m_Entry.ioHandler->ReadAt(m_Entry, offset, size, buffer, bytesRead);
}

bool FileAccessor::Write(uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    return m_Entry.ioHandler && m_Entry.ioHandler->Write(m_Entry, size, data, bytesWritten);
}

bool FileAccessor::WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    if (bytesWritten)
        *bytesWritten = 0;
    return m_Entry.ioHandler && m_Entry.ioHandler->WriteAt(m_Entry, offset, size, data, bytesWritten);
}

bool FileAccessor::Seek(int64_t offset, FileSeekOrigin origin)
{
    return m_Entry.ioHandler && m_Entry.ioHandler->Seek(m_Entry, offset, origin);
}

uint64_t FileAccessor::Tell() { return m_Entry.ioHandler ? m_Entry.ioHandler->Tell(m_Entry) : 0; }

uint64_t FileAccessor::Size() { return m_Entry.ioHandler ? m_Entry.ioHandler->Size(m_Entry) : 0; }

bool FileAccessor::Close()
{
    // Closing an accessor that was never opened counts as success.
    if (!m_IsOpen)
        return true;
    if (!m_Entry.ioHandler)
        return false;
    return m_Entry.ioHandler->Close(m_Entry);
}
