#pragma once

// The bytes of a clip stored as a region of a larger local file. Positions
// are relative to the start of the clip.

#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    virtual uint64_t Read(uint64_t count, void* buffer) = 0;
    virtual uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() = 0;
    virtual uint64_t GetPosition() = 0;
};

class VideoDataFileProvider final : public VideoDataProvider
{
public:
    VideoDataFileProvider();
    ~VideoDataFileProvider() override;
    VideoDataFileProvider(const VideoDataFileProvider&) = delete;
    VideoDataFileProvider& operator=(const VideoDataFileProvider&) = delete;

    // (Re)opens the clip: an offset past the end is moved to the end; a size
    // of 0, or one past the end, runs to the end of the file.
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() override { return m_Size; }
    uint64_t GetPosition() override;
    uint64_t GetOffset() const { return m_Offset; }

private:
    void CloseFile();
    File* m_File = nullptr;
    core::string m_Path;
    uint64_t m_Size = 0;
    uint64_t m_Offset = 0;
};
