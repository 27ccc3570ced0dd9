#pragma once
// Reading an open file, sequentially or by position.
#include "Runtime/File/FileSystemHandler.h"

class FileAccessor;

// Open flag bit of File::Open: retry a failed open four more times, 0.2 s apart.
enum FileOpenRetryFlags : uint32_t
{
    kFileOpenRetry = 0x2,
};

// A file for sequential and positioned reads, with open retries.
class File
{
public:
    File();
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const core::string& path, FileOpenMode mode, uint32_t flags = 0);
    bool OpenEntry(const FileEntryData& entry, FileOpenMode mode, uint32_t flags = 0);
    // Reads at a position; returns the bytes read.
    uint64_t Read(uint64_t position, void* destination, uint64_t size);
    // Reads at the current position; returns the bytes read.
    uint64_t ReadNext(void* destination, uint64_t size);
    uint64_t GetFileLength();
    bool IsValid() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    bool Close();

    uint64_t GetPosition() const { return m_Position; }
    const core::string& GetPath() const { return m_Path; }

private:
    FileEntryData* m_Entry;
    FileAccessor* m_Accessor;
    uint64_t m_Position;
    core::string m_Path;
    int32_t m_Status;
};
