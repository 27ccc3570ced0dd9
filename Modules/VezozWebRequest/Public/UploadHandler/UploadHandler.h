#pragma once

// The source of a request body. The request rewinds it before each hop and
// takes its content type; the transport reads the whole body at once or
// streams it chunk by chunk. UploadHandlerRaw serves bytes held in memory.

#include <atomic>
#include <cstdint>

#include "Runtime/Utilities/CoreString.h"

namespace mrt { class Object; }

class UploadHandler
{
public:
    // What Read answers for a handler that has no data at all.
    static constexpr uint32_t kReadFailed = 0xFFFFFFFFu;

    UploadHandler();
    virtual ~UploadHandler();

    UploadHandler(const UploadHandler&) = delete;
    UploadHandler& operator=(const UploadHandler&) = delete;

    virtual void OnDetachManagedObject() {}
    virtual void OnAttachManagedObject() {}
    virtual void Rewind() = 0;
    virtual uint32_t Read(void* destination, uint32_t size, uint32_t count) = 0;
    // The bytes at the position without moving it; size is in/out.
    virtual const uint8_t* Peek(uint32_t& size) = 0;
    virtual void Advance(uint64_t count) = 0;
    virtual uint64_t GetRemainingBytes() = 0;
    virtual const uint8_t* GetData() = 0;
    virtual uint64_t GetPosition() = 0;
    virtual float GetProgress() = 0;
    virtual void OnBytesSent(uint64_t /*totalBytesWritten*/, double /*elapsedSeconds*/) {}

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(); }

    void SetManagedObject(mrt::Object* object);
    uint32_t GetManagedHandle() const { return m_ManagedHandle; }

    // Allowed at any time, unchecked.
    void SetContentType(const char* type, size_t length) { m_ContentType.assign(type, length); }
    void SetContentType(const char* type) { m_ContentType.assign(type); }
    const core::string& GetContentType() const { return m_ContentType; }

private:
    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_ManagedHandle = 0;
    core::string m_ContentType;
};

class UploadHandlerRaw : public UploadHandler
{
public:
    // An exact copy of the bytes; none for an empty or absent body.
    UploadHandlerRaw(const void* bytes, uint64_t length);
    ~UploadHandlerRaw() override;

    // The native form the crash-report uploader uses: not bound to a managed object.
    static UploadHandlerRaw* Create(const void* bytes, uint64_t length);
    // Bound to its managed wrapper, which owns the one reference.
    static UploadHandlerRaw* Create(mrt::Object* managed, const void* bytes, uint64_t length);

    void Rewind() override { m_Position = 0; }
    uint32_t Read(void* destination, uint32_t size, uint32_t count) override;
    const uint8_t* Peek(uint32_t& size) override;
    void Advance(uint64_t count) override { m_Position += count; }
    uint64_t GetRemainingBytes() override { return m_Position >= m_Length ? 0 : m_Length - m_Position; }
    const uint8_t* GetData() override { return m_Data; }
    uint64_t GetPosition() override { return m_Position; }
    float GetProgress() override;

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Length = 0;
    uint64_t m_Position = 0;
};
