/*
 * Wraps an IFile so that it can serve as the I/O handler of a FileEntryData. CreateIFileEntry
 * allocates the adapter and ties it to an entry, Open puts the file into entry.handle, the
 * transfer functions forward to that handle, and Close frees the adapter.
 */
#include "Runtime/File/IFile.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"

IFileAdapter::IFileAdapter(IFile* file, MemLabelId label, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

IFileAdapter::~IFileAdapter() {}

static IFile* OpenFile(FileEntryData& entry) { return static_cast<IFile*>(entry.handle); }

// Opens nothing: the IFile must already be open, and the requested mode is ignored. Without a
// handle in the entry the transfers below return false.
bool IFileAdapter::Open(FileEntryData& entry, FileOpenMode, uint32_t)
{
    if (!m_File || !m_File->IsOpen())
        return false;
    entry.handle = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileEntryData& entry, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* f = OpenFile(entry);
    return f && f->ReadAt(offset, size, buffer, bytesRead);
}

bool IFileAdapter::Read(FileEntryData& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    IFile* f = OpenFile(entry);
    return f && f->Read(size, buffer, bytesRead);
}

bool IFileAdapter::WriteAt(FileEntryData& entry, uint64_t offset, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* f = OpenFile(entry);
    return f && f->WriteAt(offset, size, data, bytesWritten);
}

bool IFileAdapter::Write(FileEntryData& entry, uint64_t size, const void* data, uint64_t* bytesWritten)
{
    IFile* f = OpenFile(entry);
    return f && f->Write(size, data, bytesWritten);
}

bool IFileAdapter::Seek(FileEntryData& entry, int64_t offset, FileSeekOrigin origin)
{
    IFile* f = OpenFile(entry);
    return f && f->Seek(offset, origin);
}

uint64_t IFileAdapter::Tell(FileEntryData& entry)
{
    IFile* f = OpenFile(entry);
    return f ? f->GetPosition() : 0;
}

bool IFileAdapter::Truncate(FileEntryData& entry, uint64_t size)
{
    IFile* f = OpenFile(entry);
    return f && f->SetLength(size);
}

uint64_t IFileAdapter::Size(FileEntryData& entry)
{
    IFile* f = OpenFile(entry);
    // An entry that has not been through Open has no handle, so the wrapped file answers instead.
    if (!f)
        f = m_File;
    return f ? f->Size() : 0;
}

bool IFileAdapter::Close(FileEntryData& entry)
{
    bool result = true;
    // An owned file must have been allocated with m_Label, which frees it here; one not owned is
    // left open for its owner.
    if (m_OwnsFile && m_File)
    {
        result = m_File->Close();
        m_File->~IFile();
        FreeWithLabel(m_File, m_Label);
    }
    m_File = nullptr;
    // Copied out because members cannot be read once the destructor has run. The entry drops its
    // pointers for the same reason: the adapter is gone after this call.
    MemLabelId label = m_Label;
    entry.handle = nullptr;
    entry.ioHandler = nullptr;
    this->~IFileAdapter();
    FreeWithLabel(this, label);
    return result;
}

FileEntryData CreateIFileEntry(MemLabelId label, IFile* file, bool ownsFile)
{
    // Released by Close, not by the caller.
    IFileAdapter* adapter = new (AllocateWithLabel(sizeof(IFileAdapter), label)) IFileAdapter(file, label, ownsFile);
    FileEntryData entry;
    CopyFileEntryPath(entry.path, "");
    entry.ioHandler = adapter;
    return entry;
}
