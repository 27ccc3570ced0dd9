#pragma once

// Shared by the archive tests: archives written by the archive writer into a
// temporary folder, and readers opened on them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/File/ArchiveStorageReader.h"
#include "Runtime/File/Tests/FileTestSupport.h"
#include "tools/ArchiveWriter/ArchiveWriter.h"

inline ArchiveWriter::Bytes PatternBytes(size_t size, uint32_t seed)
{
    // Compressible but not trivial: runs of a few values.
    ArchiveWriter::Bytes bytes(size);
    uint32_t state = seed * 2654435761u + 1;
    for (size_t i = 0; i < size; ++i)
    {
        if (i % 7 == 0)
            state = state * 1103515245u + 12345u;
        bytes[i] = (uint8_t)((state >> 16) % 13 + (i / 1000) % 5);
    }
    return bytes;
}

class ArchiveTest : public TemporaryFolderTest
{
protected:
    void TearDown() override
    {
        for (ArchiveStorageReader* r : m_Readers)
            r->Release();
        TemporaryFolderTest::TearDown();
    }

    std::string WriteArchive(const std::string& name, const ArchiveWriter::Bytes& bytes)
    {
        std::string path = Path(name);
        EXPECT_TRUE(ArchiveWriter::WriteFile(path, bytes));
        return path;
    }

    // Opens a reader on the bytes; the test releases it at its end.
    ArchiveStorageReader* OpenReader(const ArchiveWriter::Bytes& bytes, int* result = nullptr, const std::string& name = "test.vezoz3d")
    {
        std::string path = WriteArchive(name, bytes);
        ArchiveStorageReader* reader = new (AllocateWithLabel(sizeof(ArchiveStorageReader), kMemFile)) ArchiveStorageReader(kMemFile);
        m_Readers.push_back(reader);
        FileEntryData entry(path.c_str());
        int r = reader->Open(entry, 0, true, true);
        if (result)
            *result = r;
        return reader;
    }

    std::vector<ArchiveStorageReader*> m_Readers;
};
