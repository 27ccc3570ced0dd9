/*
 * Opens a file through an entry and an accessor that live on the heap, and keeps count of how far
 * reads have come. OpenEntry drops whatever was open, builds both objects and tries the open; the
 * reads go to the accessor, and Close tears both down. Outside these calls the two pointers are
 * either both set or both null, which is what IsValid tests.
 */
#include "Runtime/File/File.h"

#include <new>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/CurrentThread.h"

File::File() : m_Entry(nullptr), m_Accessor(nullptr), m_Position(0), m_Path(kMemResource), m_Status(0) {}

File::~File() { Close(); }

bool File::Open(const core::string& path, FileOpenMode mode, uint32_t flags)
{
    FileEntryData entry(ToAbsoluteFilePath(path).c_str());
    return OpenEntry(entry, mode, flags);
}

bool File::OpenEntry(const FileEntryData& entry, FileOpenMode mode, uint32_t flags)
{
    Close();
    m_Entry = new (AllocateWithLabel(sizeof(FileEntryData), kMemResource)) FileEntryData(entry);
    m_Accessor = new (AllocateWithLabel(sizeof(FileAccessor), kMemResource)) FileAccessor();
    m_Path = entry.GetPath();
    m_Position = 0;

    const int attempts = (flags & kFileOpenRetry) ? 5 : 1;
    // With the retry flag, a file that never opens costs five tries and four sleeps, about 0.8 s
    // on the calling thread.
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            CurrentThread::Sleep(0.2);
        if (m_Accessor->Open(*m_Entry, mode, flags))
            return true;
        // The failed attempt may hold a handle cell; release it before the next one.
        m_Accessor->Close();
    }
    Close();
    return false;
}

uint64_t File::Read(uint64_t position, void* destination, uint64_t size)
{
    if (!m_Accessor)
        return 0;
    uint64_t bytesRead = 0;
    if (!m_Accessor->ReadAt(position, size, destination, &bytesRead))
        bytesRead = 0;
    // A read of 50 bytes at 100 that gets 20 leaves the position at 120; a failed one leaves it at
    // 100.
    m_Position = position + bytesRead;
    return bytesRead;
}

uint64_t File::ReadNext(void* destination, uint64_t size)
{
    if (!m_Accessor)
        return 0;
    uint64_t bytesRead = 0;
    if (!m_Accessor->Read(size, destination, &bytesRead))
        bytesRead = 0;
    m_Position += bytesRead;
    return bytesRead;
}

uint64_t File::GetFileLength() { return m_Entry ? m_Entry->Size() : 0; }

bool File::Close()
{
    bool result = true;
    if (m_Accessor)
    {
        if (!m_Accessor->Close())
        {
            core::string message = core::string("Closing file ") + (m_Entry ? m_Entry->GetPath() : "");
            ErrorString(message);
            result = false;
        }
        // Placement new built this object, so its destructor must be called by hand before the
        // memory goes back under the same label.
        m_Accessor->~FileAccessor();
        FreeWithLabel(m_Accessor, kMemResource);
        m_Accessor = nullptr;
    }
    if (m_Entry)
    {
        m_Entry->~FileEntryData();
        FreeWithLabel(m_Entry, kMemResource);
        m_Entry = nullptr;
    }
    m_Path.clear();
    m_Status = 0;
    return result;
}
