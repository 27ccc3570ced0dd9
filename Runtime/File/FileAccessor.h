/*
 * Declares the accessor, which holds its own entry and passes reads, writes and seeks to that
 * entry's I/O handler. Copying is disabled because two accessors would otherwise share one open
 * handle.
 */
#pragma once
// The engine's handle to one open file.
#include "Runtime/File/FileEntryData.h"

// The small object the engine holds to read or write one open file.
class FileAccessor
{
public:
    FileAccessor();
    virtual ~FileAccessor();

    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    bool Open(const FileEntryData& entry, FileOpenMode mode, uint32_t openFlags = 0);
    bool OpenPath(const char* path, FileOpenMode mode, uint32_t openFlags = 0);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* data, uint64_t* bytesWritten);
    bool WriteAt(uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten);
    bool Seek(int64_t offset, FileSeekOrigin origin);
    uint64_t Tell();
    uint64_t Size();
    bool Close();

    FileEntryData& GetEntry() { return m_Entry; }
    const FileEntryData& GetEntry() const { return m_Entry; }
    bool IsOpen() const { return m_IsOpen; }

private:
    // FileEntryData::Lock moves its open handle straight into m_Entry.
    friend class FileEntryData;

    FileEntryData m_Entry;
    // Records that Open was called, not that it succeeded; the result of Open tells that.
    bool m_IsOpen;
};
