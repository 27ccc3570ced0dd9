#pragma once

// The fuzz input as a file of the memory file system, for targets that read
// through the file layer the way the player reads its data. The file is
// removed again when the holder goes, so every input starts from nothing.

#include <cstddef>
#include <cstdint>

#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileEntryData.h"

class FuzzInputFile
{
public:
    FuzzInputFile(const char* path, const uint8_t* data, size_t size) : m_Path(path)
    {
        FileAccessor writer;
        if (!writer.OpenPath(path, kFileOpenWrite))
            return;
        uint64_t written = 0;
        m_Written = writer.Write(size, data, &written) && written == size;
        writer.Close();
    }
    ~FuzzInputFile()
    {
        FileEntryData stale(m_Path);
        stale.Delete(false);
    }
    FuzzInputFile(const FuzzInputFile&) = delete;
    FuzzInputFile& operator=(const FuzzInputFile&) = delete;

    bool Written() const { return m_Written; }
    const char* Path() const { return m_Path; }

private:
    const char* m_Path;
    bool m_Written = false;
};
