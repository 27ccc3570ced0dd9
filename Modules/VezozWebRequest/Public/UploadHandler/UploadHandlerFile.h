#pragma once

// A request body read from a file as it is sent, a chunk at a time, so a
// large file never sits in memory whole. Its length is the file's size when
// the handler is made.

#include <cstdio>

#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"

class UploadHandlerFile : public UploadHandler
{
public:
    UploadHandlerFile() = default;
    static constexpr uint32_t kChunkSize = 64 * 1024;

    ~UploadHandlerFile() override;

    // Null when the file cannot be opened for reading or is no regular file.
    static UploadHandlerFile* Create(mrt::Object* managed, const char* path);

    void Rewind() override { m_Position = 0; }
    // kReadFailed when the file can no longer be read.
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    const uint8_t* Peek(uint32_t& size) override;
    void Advance(uint64_t count) override { m_Position += count; }
    uint64_t GetRemainingBytes() override { return m_Position >= m_Length ? 0 : m_Length - m_Position; }
    // The bytes are on disk, not here.
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override;

private:
    // Reads up to count bytes at offset into destination; -1 on an error.
    int64_t ReadAt(uint64_t offset, void* destination, uint64_t count);

    std::FILE* m_File = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
    // The chunk Peek last read and where it starts in the file.
    uint8_t* m_Chunk = nullptr;
    uint64_t m_ChunkStart = 0;
    uint32_t m_ChunkLength = 0;
};
