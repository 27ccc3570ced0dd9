#pragma once

// The sink of a web request: the transport feeds it response headers and
// body bytes, the request asks it for progress and completes it, and scripts
// copy the collected data out of it. DownloadHandlerBuffer keeps the whole
// body in memory.

#include <atomic>
#include <cstdint>

#include "Platform/ManagedRuntime/Array.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/CoreString.h"

class HeaderHelper;

namespace mrt { class Object; }

class DownloadHandler
{
public:
    DownloadHandler();
    virtual ~DownloadHandler();

    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;

    virtual void OnDetachManagedObject() {}
    virtual void OnAttachManagedObject() {}
    // Bytes accepted; fewer than given makes the transport stop.
    virtual uint32_t ReceiveData(const void* bytes, uint32_t length) = 0;
    virtual void ReserveForContentLength(uint64_t size) = 0;
    virtual void OnBeforeComplete() {}
    virtual void CompleteContent() = 0;
    virtual bool NeedsMainThreadCompletion() const { return false; }
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetCapacity() = 0;
    virtual uint64_t GetDataLength() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t OnStart();
    virtual void OnAbort() { m_Stopped.store(1); }
    virtual void OnHeaders(const HeaderHelper& headers);
    virtual bool IsDone() const { return m_Done.load(); }
    virtual int32_t GetFinalResult() { return 0; }
    virtual bool IsBusy() { return false; }
    virtual double GetEstimatedTimeRemaining();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the handler with its last reference.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    // Binds the managed wrapper through a weak handle (null unbinds).
    void SetManagedObject(mrt::Object* object);
    uint32_t GetManagedHandle() const { return m_ManagedHandle; }

    // The body as a new managed byte array; throws NullReferenceException
    // for a null handler.
    static mrt::Ref<mrt::Array<uint8_t>> GetDataCopy(DownloadHandler* handler);

    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(); }
    uint64_t GetContentLength() const { return m_ContentLength; }
    bool IsContentLengthKnown() const { return m_ContentLengthKnown.load() != 0; }
    bool IsStopped() const { return m_Stopped.load() != 0; }
    const core::string& GetContentType() const { return m_ContentType; }

    // The "Content-Length" rule: leading white space, one optional sign,
    // digits up to the first other byte; a minus sign or no digits give 0.
    static uint64_t ParseContentLength(const char* text, size_t length);

protected:
    std::atomic<bool> m_Done{false};
    std::atomic<int64_t> m_ContentLengthKnown{0};
    std::atomic<int64_t> m_Stopped{0};
    std::atomic<int32_t> m_RefCount{1};
    std::atomic<uint64_t> m_ReceivedBytes{0};
    uint64_t m_ContentLength = 0;
    double m_StartTime = 0.0;
    core::string m_ContentType;

private:
    uint32_t m_ManagedHandle = 0;
};

class DownloadHandlerBuffer : public DownloadHandler
{
public:
    DownloadHandlerBuffer() = default;
    ~DownloadHandlerBuffer() override;

    // A new handler bound to its managed wrapper, which owns the one reference.
    static DownloadHandlerBuffer* Create(mrt::Object* managed);

    uint32_t ReceiveData(const void* bytes, uint32_t length) override;
    void ReserveForContentLength(uint64_t size) override;
    void CompleteContent() override { m_Done = true; }
    const uint8_t* GetData() override;
    uint64_t GetCapacity() override;
    uint64_t GetDataLength() override;
    float GetProgress() override;

private:
    // GetDataCopy takes the length and the bytes under one lock.
    friend class DownloadHandler;

    void Grow(uint64_t capacity);

    // Guards the buffer against a copy from the main thread while the
    // transport's thread appends.
    Mutex m_BufferLock;
    uint8_t* m_Buffer = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Capacity = 0;
};
