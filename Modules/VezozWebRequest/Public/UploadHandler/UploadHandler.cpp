/*
 * Keeps a request body in memory and hands it out from a moving position, either copied by Read or
 * lent by Peek and then passed over with Advance. The base class adds a reference count that
 * starts at 1 and a weak handle to the managed wrapper. The Release that drops the last reference
 * deletes the object.
 */
#include "Modules/VezozWebRequest/Public/UploadHandler/UploadHandler.h"

#include <algorithm>
#include <cstring>

#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Platform/ManagedRuntime/GCHandle.h"

UploadHandler::UploadHandler() : m_ContentType(kMemWebRequest) {}

UploadHandler::~UploadHandler() { SetManagedObject(nullptr); }

void UploadHandler::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteWebRequestObject(this);
}

// The detach hook runs while the old handle still exists, and the attach hook once the new one
// does. The handle is weak, so it does not keep the wrapper alive.
void UploadHandler::SetManagedObject(mrt::Object* object)
{
    if (m_ManagedHandle != mrt::GCHandle::kNone)
    {
        OnDetachManagedObject();
        mrt::GCHandle::Free(m_ManagedHandle);
        m_ManagedHandle = mrt::GCHandle::kNone;
    }
    if (object != nullptr)
    {
        m_ManagedHandle = mrt::GCHandle::NewWeak(mrt::Ref<mrt::Object>(object));
        OnAttachManagedObject();
    }
}

UploadHandlerRaw::UploadHandlerRaw(const void* bytes, uint64_t length)
{
    if (bytes == nullptr || length == 0)
        return;
    m_Data = static_cast<uint8_t*>(AllocateWithLabel((size_t)length, kMemWebRequest));
    std::memcpy(m_Data, bytes, (size_t)length);
    m_Length = length;
}

UploadHandlerRaw::~UploadHandlerRaw()
{
    if (m_Data != nullptr)
        FreeWithLabel(m_Data, kMemWebRequest);
}

UploadHandlerRaw* UploadHandlerRaw::Create(const void* bytes, uint64_t length)
{
    return NewWebRequestObject<UploadHandlerRaw>(bytes, length);
}

UploadHandlerRaw* UploadHandlerRaw::Create(mrt::Object* managed, const void* bytes, uint64_t length)
{
    UploadHandlerRaw* handler = Create(bytes, length);
    handler->SetManagedObject(managed);
    return handler;
}

// With 10 bytes and the position at 8, a request for 4 copies 2, and the next gives 0. A handler
// without data answers kReadFailed instead.
uint32_t UploadHandlerRaw::Read(void* destination, uint32_t size, uint32_t count)
{
    if (m_Data == nullptr)
        return kReadFailed;
    if (m_Position >= m_Length)
        return 0;
    const uint64_t copied = std::min<uint64_t>((uint64_t)size * count, m_Length - m_Position);
    std::memcpy(destination, m_Data + m_Position, (size_t)copied);
    m_Position += copied;
    return (uint32_t)copied;
}

const uint8_t* UploadHandlerRaw::Peek(uint32_t& size)
{
    if (m_Data == nullptr || m_Position >= m_Length)
    {
        size = 0;
        return nullptr;
    }
    size = (uint32_t)std::min<uint64_t>(m_Length - m_Position, size);
    return m_Data + m_Position;
}

float UploadHandlerRaw::GetProgress()
{
    // m_Data is set only for a length above 0, so the division below never meets a zero.
    if (m_Data == nullptr)
        return 1.0f;
    return (float)((double)m_Position / (double)m_Length);
}
