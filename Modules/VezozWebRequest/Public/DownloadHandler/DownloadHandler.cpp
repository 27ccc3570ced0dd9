/*
 * Collects a response body for scripts while the transport is still delivering it. OnStart records
 * the time, OnHeaders notes the type and announced length, and ReceiveData then appends body bytes
 * until CompleteContent marks the handler done. The buffer sink keeps its pointer, size and
 * capacity consistent under one mutex, because scripts may copy or measure the body while another
 * thread appends. Byte counts and state flags are atomics instead, so they are read without that
 * mutex.
 */
#include "Modules/VezozWebRequest/Public/DownloadHandler/DownloadHandler.h"

#include <algorithm>
#include <cstring>

#include "Modules/VezozWebRequest/Public/HeaderHelper.h"
#include "Modules/VezozWebRequest/Public/WebRequestMemory.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/GCHandle.h"
#include "Runtime/Utilities/EngineVersion.h"

DownloadHandler::DownloadHandler() : m_ContentType(kMemWebRequest) {}

// Frees the weak handle. By now the derived part is gone, so a derived override of the detach hook
// is not reached from here.
DownloadHandler::~DownloadHandler() { SetManagedObject(nullptr); }

void DownloadHandler::Release()
{
    // fetch_sub returns the count before the subtraction, so exactly one caller sees 1 and
    // destroys. The acquire and release ordering makes other threads' earlier writes visible to
    // that caller.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        DeleteWebRequestObject(this);
}

void DownloadHandler::SetManagedObject(mrt::Object* object)
{
    if (m_ManagedHandle != mrt::GCHandle::kNone)
    {
        // The hook runs before the handle is freed, so an override can still use it.
        OnDetachManagedObject();
        mrt::GCHandle::Free(m_ManagedHandle);
        m_ManagedHandle = mrt::GCHandle::kNone;
    }
    if (object != nullptr)
    {
        // A weak handle does not keep the wrapper alive, so the wrapper can still be collected
        // while the handler exists.
        m_ManagedHandle = mrt::GCHandle::NewWeak(mrt::Ref<mrt::Object>(object));
        OnAttachManagedObject();
    }
}

int32_t DownloadHandler::OnStart()
{
    m_StartTime = GetTimeSinceStartup();
    return 0;
}

// For example " +12ab" gives 12, "-5" gives 0 and "abc" gives 0.
uint64_t DownloadHandler::ParseContentLength(const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= 9 && text[i] <= 13)))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        // The test is rearranged so that it cannot wrap itself. With value 1844674407370955161,
        // digit 5 still fits and gives exactly UINT64_MAX, while digit 6 takes the early return.
        const uint64_t digit = (uint64_t)(text[i] - '0');
        // A length past 64 bits is no length anyone can deliver; keep the largest.
        if (value > (UINT64_MAX - digit) / 10)
            return negative ? 0 : UINT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? 0 : value;
}

void DownloadHandler::OnHeaders(const HeaderHelper& headers)
{
    if (const core::string* type = headers.GetValue("Content-Type"))
        m_ContentType.assign(type->c_str(), type->size());
    if (const core::string* length = headers.GetValue("Content-Length"))
    {
        // The length is written before the flag, so a reader that checks the flag first does not
        // pick up the initial 0.
        m_ContentLength = ParseContentLength(length->c_str(), length->size());
        m_ContentLengthKnown.store(1);
    }
}

double DownloadHandler::GetEstimatedTimeRemaining()
{
    const uint32_t received = (uint32_t)m_ReceivedBytes.load();
    const int64_t remaining = std::max<int64_t>((int64_t)GetDataLength() - (int64_t)received, 0);
    // Elapsed time counts as at least 0.1 seconds, which keeps the divisor above zero: 500 bytes
    // after 0.02 seconds give a rate of 5000 bytes per second.
    const double rate = received / std::max(GetTimeSinceStartup() - m_StartTime, 0.1);
    return remaining / rate;
}

mrt::Ref<mrt::Array<uint8_t>> DownloadHandler::GetDataCopy(DownloadHandler* handler)
{
    if (handler == nullptr)
        mrt::Throw<mrt::NullReferenceException>(std::string_view("DownloadHandler has already been destroyed"));
    DownloadHandlerBuffer* buffer = dynamic_cast<DownloadHandlerBuffer*>(handler);
    if (buffer != nullptr)
    {
        // The length and the bytes are taken under one lock.
        ScopedMutexLock lock(buffer->m_BufferLock);
        // GetData takes m_BufferLock again, so this relies on a mutex its holder may re-enter.
        const uint32_t length = buffer->GetData() ? (uint32_t)buffer->m_Size : 0;
        mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)std::min<uint32_t>(length, INT32_MAX));
        // An empty body skips the copy, since m_Buffer may still be null.
        if (array->LongLength() > 0)
            std::memcpy(array->Data(), buffer->m_Buffer, (size_t)array->LongLength());
        return array;
    }
    // Other sinks are read through their virtual methods without a lock. One that keeps nothing in
    // memory, such as DownloadHandlerFile, returns null and yields an empty array.
    const uint8_t* data = handler->GetData();
    const uint32_t length = data ? (uint32_t)handler->GetDataLength() : 0;
    mrt::Ref<mrt::Array<uint8_t>> array = mrt::Array<uint8_t>::New((int32_t)std::min<uint32_t>(length, INT32_MAX));
    if (array->LongLength() > 0)
        std::memcpy(array->Data(), data, (size_t)array->LongLength());
    return array;
}

DownloadHandlerBuffer::~DownloadHandlerBuffer()
{
    if (m_Buffer != nullptr)
        FreeWithLabel(m_Buffer, kMemWebRequest);
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create(mrt::Object* managed)
{
    DownloadHandlerBuffer* handler = NewWebRequestObject<DownloadHandlerBuffer>();
    handler->SetManagedObject(managed);
    return handler;
}

// The caller must hold m_BufferLock. Reallocation may move the block, so a pointer obtained
// earlier from GetData must not be used after growth.
void DownloadHandlerBuffer::Grow(uint64_t capacity)
{
    m_Buffer = static_cast<uint8_t*>(ReallocateWithLabel(m_Buffer, (size_t)capacity, 16, kMemWebRequest));
    m_Capacity = capacity;
}

uint32_t DownloadHandlerBuffer::ReceiveData(const void* bytes, uint32_t length)
{
    if (length == 0)
        return 0;
    {
        ScopedMutexLock lock(m_BufferLock);
        const uint64_t needed = m_Size + length;
        // Doubling keeps the number of reallocations low for a body of unknown length. With
        // capacity 100 and 90 bytes stored, 20 more need 110 and grow the block to 200; from
        // empty, the same 20 bytes allocate just 20.
        if (needed > m_Capacity)
            Grow(std::max(needed, m_Capacity * 2));
        std::memcpy(m_Buffer + m_Size, bytes, length);
        m_Size = needed;
    }
    m_ReceivedBytes.fetch_add(length);
    return length;
}

// Raises only the capacity. The size stays, and a request below the current capacity changes
// nothing.
void DownloadHandlerBuffer::ReserveForContentLength(uint64_t size)
{
    ScopedMutexLock lock(m_BufferLock);
    if (m_Capacity < size)
        Grow(size);
}

const uint8_t* DownloadHandlerBuffer::GetData()
{
    ScopedMutexLock lock(m_BufferLock);
    return m_Buffer;
}

uint64_t DownloadHandlerBuffer::GetCapacity()
{
    ScopedMutexLock lock(m_BufferLock);
    return m_Capacity;
}

uint64_t DownloadHandlerBuffer::GetDataLength()
{
    ScopedMutexLock lock(m_BufferLock);
    return m_Size;
}

float DownloadHandlerBuffer::GetProgress()
{
    if (m_Done)
        return 1.0f;
    ScopedMutexLock lock(m_BufferLock);
    // Nothing is allocated yet, and dividing would be 0/0.
    if (m_Capacity == 0)
        return 0.0f;
    // Measured against capacity, so 50 bytes in a block reserved for 200 give 0.25.
    return std::min(1.0f, (float)((double)m_Size / (double)m_Capacity));
}
