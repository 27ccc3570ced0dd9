#pragma once

// A sink that writes the body to a file as it arrives instead of keeping it
// in memory. The file is opened (created, or truncated unless appending)
// when the handler is made; it is closed when the body is complete or the
// request stops, and an aborted download may remove what it wrote.

#include <cstdio>

#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"

class DownloadHandlerFile : public DownloadHandler
{
public:
    DownloadHandlerFile() = default;
    ~DownloadHandlerFile() override;

    // Null when the file cannot be opened for writing.
    static DownloadHandlerFile* Create(mrt::Object* managed, const char* path, bool append);

    // A failed write accepts nothing, which stops the transfer.
    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReserveForContentLength(uint64_t) override {}
    void CompleteContent() override;
    void OnAbort() override;
    // The bytes are on disk, not here.
    const uint8_t* GetData() override { return nullptr; }
    uint64_t GetCapacity() override { return 0; }
    uint64_t GetDataLength() override { return 0; }
    // The share of the announced length written; 1 once complete.
    float GetProgress() override;
    int32_t GetFinalResult() override { return m_WriteFailed ? 1 : 0; }

    void SetRemoveFileOnAbort(bool remove) { m_RemoveFileOnAbort = remove; }
    bool GetRemoveFileOnAbort() const { return m_RemoveFileOnAbort; }
    const core::string& GetPath() const { return m_Path; }

private:
    void Close();

    // Guards the file against a close from the main thread while the
    // transport's thread writes.
    Mutex m_FileLock;
    std::FILE* m_File = nullptr;
    core::string m_Path;
    bool m_RemoveFileOnAbort = false;
    bool m_WriteFailed = false;
};
