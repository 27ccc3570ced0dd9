#pragma once

// A web download as the engine's readers see it while it runs: counted, with
// its bytes and sizes read only between Lock and Unlock.

#include <cstdint>

class IWWWStream
{
public:
    virtual ~IWWWStream() = default;
    virtual void Retain() = 0;
    virtual void Release() = 0;
    virtual bool HasError() const = 0;
    virtual bool IsDone() const = 0;
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    // The bytes downloaded so far.
    virtual const uint8_t* GetData() const = 0;
    virtual uint32_t GetDownloadedSize() const = 0;
    // 0..1.
    virtual double GetProgress() const = 0;
    virtual bool IsSizeKnown() const = 0;
    // The total size in bytes, once known.
    virtual uint32_t GetSize() const = 0;
    virtual bool AreHeadersDone() const = 0;
    // The name the stream is known by (a file name for readers that open by
    // name).
    virtual const char* GetName() const = 0;
};
