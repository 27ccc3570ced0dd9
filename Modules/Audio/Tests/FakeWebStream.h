#pragma once

// A web download held in memory for the stream-fed clip tests and the fuzz
// target: the bytes arrive when the test says so, the size becomes known
// with the headers, and an error can be raised at any point.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Misc/WWWStream.h"

class FakeWebStream : public IWWWStream
{
public:
    explicit FakeWebStream(std::vector<uint8_t> bytes) : m_Bytes(std::move(bytes)) {}

    void Retain() override { ++retains; }
    void Release() override { --retains; }
    bool HasError() const override { return error.load(); }
    bool IsDone() const override { return done.load(); }
    void Lock() override { m_Lock.lock(); }
    void Unlock() override { m_Lock.unlock(); }
    const uint8_t* GetData() const override { return m_Bytes.data(); }
    uint32_t GetDownloadedSize() const override { return uint32_t(std::min<size_t>(downloaded.load(), m_Bytes.size())); }
    double GetProgress() const override { return m_Bytes.empty() ? 0.0 : double(GetDownloadedSize()) / double(m_Bytes.size()); }
    bool IsSizeKnown() const override { return sizeKnown.load(); }
    uint32_t GetSize() const override { return uint32_t(m_Bytes.size()); }
    bool AreHeadersDone() const override { return headersDone.load(); }
    const char* GetName() const override { return "fake download"; }

    // Everything downloaded, the size known.
    void Complete()
    {
        headersDone = true;
        sizeKnown = true;
        downloaded = m_Bytes.size();
        done = true;
    }

    std::atomic<int> retains{0};
    std::atomic<bool> error{false}, done{false}, sizeKnown{false}, headersDone{false};
    std::atomic<size_t> downloaded{0};

private:
    std::vector<uint8_t> m_Bytes;
    std::mutex m_Lock;
};
