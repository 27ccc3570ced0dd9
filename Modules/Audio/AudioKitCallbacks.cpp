/*
 * Lets the audio kit allocate through the engine's labelled allocator and read sound files through
 * the engine's file system. Opening a file turns the kit's name into a permitted absolute path and
 * creates a FileAccessor, whose pointer becomes the handle; reads and seeks work on it, and the
 * close call destroys it. Each successful open therefore needs exactly one close, and the handle
 * must not be used after that.
 */
#include "Modules/Audio/AudioKitCallbacks.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/GlobalFileSystem.h"
#include "Runtime/File/FileFunctions.h"
#include "Runtime/File/PlayerData.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
    constexpr size_t kAlignment = 16;

    // Only a whole component counts: "a/../b" matches at index 2, while "a..b" and "..a" do not.
    bool HasParentComponent(const char* name)
    {
        const size_t n = std::strlen(name);
        for (size_t i = 0; i < n; ++i)
        {
            const bool starts = i == 0 || name[i - 1] == '/';
            if (starts && name[i] == '.' && name[i + 1] == '.' && (name[i + 2] == '/' || name[i + 2] == 0))
                return true;
        }
        return false;
    }

    // The separator after the prefix matters: with folder "/p/app", "/p/app/x" passes but
    // "/p/app2/x" does not.
    bool StartsWithFolder(const core::string& path, const core::string& folder)
    {
        return !folder.empty() && path.size() > folder.size() && std::strncmp(path.c_str(), folder.c_str(), folder.size()) == 0 &&
               path.c_str()[folder.size()] == '/';
    }

    // The absolute path of a name the kit may open, or empty. A relative
    // name is a file of the data folder, as a clip's stored resource names
    // it (and as textures resolve theirs).
    core::string AllowedPath(const char* name)
    {
        GlobalFileSystem* fs = GetFileSystem();
        // Parent components are refused before the path is built, because the later folder test
        // compares only text.
        if (!fs || !name || !*name || HasParentComponent(name))
            return core::string(kMemAudio);
        const core::string dataPath = GetApplicationDataPath();
        const bool inData = !fs->IsAbsolutePath(name) && !IsAbsoluteFilePath(name) && !dataPath.empty();
        core::string path = fs->ToAbsolutePath(inData ? AppendPathName(dataPath, name).c_str() : name);
        if (fs->HandlerFor(path.c_str()) != fs->GetRoot() || StartsWithFolder(path, dataPath))
            return path;
        return core::string(kMemAudio);
    }
}

MemLabelId AudioKitMemoryLabel(unsigned type)
{
    // Higher bits are ignored: 0x10004 gives 4, the sample label.
    switch (type & 0xFFFF)
    {
        case 1:
        case 2: return kMemFMODStream;
        case 4: return kMemFMODSample;
        case 8: return kMemFMODExtraDSP;
        default: return kMemFMOD;
    }
}

void* AudioKitAlloc(unsigned size, unsigned type)
{
    return AllocateWithLabel(size, AudioKitMemoryLabel(type), kAlignment);
}

void* AudioKitRealloc(void* pointer, unsigned size, unsigned type)
{
    return ReallocateWithLabel(pointer, size, kAlignment, AudioKitMemoryLabel(type));
}

void AudioKitFree(void* pointer, unsigned type)
{
    FreeWithLabel(pointer, AudioKitMemoryLabel(type));
}

audiokit::Result AudioKitFileOpen(const char* name, int, unsigned* fileSize, void** handle, void**)
{
    if (!fileSize || !handle)
        return audiokit::kErrInvalidParam;
    *handle = nullptr;
    void* memory = AllocateWithLabel(sizeof(FileAccessor), kMemAudio, alignof(FileAccessor));
    if (!memory)
        return audiokit::kErrMemory;
    auto* file = new (memory) FileAccessor();
    const core::string path = AllowedPath(name);
    // The kit's size is 32 bits wide; a file of 0x100000000 bytes would be reported as 0, so files
    // that large are refused too.
    if (path.empty() || !file->OpenPath(path.c_str(), kFileOpenRead) || file->Size() > 0xFFFFFFFFull)
    {
        file->~FileAccessor();
        FreeWithLabel(file, kMemAudio);
        return audiokit::kErrFileNotFound;
    }
    *fileSize = unsigned(file->Size());
    *handle = file;
    return audiokit::kOk;
}

audiokit::Result AudioKitFileClose(void* handle, void*)
{
    if (!handle)
        return audiokit::kErrFileBad;
    auto* file = static_cast<FileAccessor*>(handle);
    // The accessor is destroyed even when closing fails; the saved result only picks the answer.
    const bool closed = file->Close();
    file->~FileAccessor();
    FreeWithLabel(file, kMemAudio);
    return closed ? audiokit::kOk : audiokit::kErrFileBad;
}

audiokit::Result AudioKitFileRead(void* handle, void* buffer, unsigned size, unsigned* bytesRead, void*)
{
    if (!handle)
        return audiokit::kErrInternal;
    uint64_t read = 0;
    const bool ok = static_cast<FileAccessor*>(handle)->Read(size, buffer, &read);
    // The count is written before the result is judged, so short reads report it as well: 4096
    // asked with 1000 left gives 1000 and end of file.
    if (bytesRead)
        *bytesRead = unsigned(read);
    if (!ok)
        return audiokit::kErrFileBad;
    return read < size ? audiokit::kErrFileEof : audiokit::kOk;
}

audiokit::Result AudioKitFileSeek(void* handle, unsigned position, void*)
{
    if (!handle)
        return audiokit::kErrInternal;
    return static_cast<FileAccessor*>(handle)->Seek(int64_t(position), kFileSeekBegin) ? audiokit::kOk : audiokit::kErrFileBad;
}
