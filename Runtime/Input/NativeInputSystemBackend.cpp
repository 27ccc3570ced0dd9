#include "Runtime/Input/NativeInputSystemBackend.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/CurrentThread.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
    std::atomic<int> s_PollingThreadStarted{0};
    const float kPollingFrequency = 60.0f;
    NativeInputSystemBackend::Consumer s_Consumer = nullptr;

    std::mutex s_BackendMutex;
    std::atomic<NativeInputSystemBackend*> s_Backend{nullptr};

    int32_t RoundUpTo4(int32_t n) { return (n + 3) & ~3; }

    class ReadLocked
    {
    public:
        explicit ReadLocked(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~ReadLocked() { m_Lock.ReadUnlock(); }

    private:
        ReadWriteLock& m_Lock;
    };
    class WriteLocked
    {
    public:
        explicit WriteLocked(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~WriteLocked() { m_Lock.WriteUnlock(); }

    private:
        ReadWriteLock& m_Lock;
    };
}

NativeInputSystemBackend::NativeInputSystemBackend()
    : m_EventRing(kInputEventRingSize), m_RingEventCount(0), m_NextEventId(1), m_MainThreadEvents(kMemInput),
      m_MainThreadEventBytes(0), m_MainThreadEventCount(0), m_DeviceCount(0), m_PolledDevices(kMemInput)
{
    m_MainThreadEvents.resize_initialized(kInputEventRingSize, 0);
}

NativeInputSystemBackend::~NativeInputSystemBackend()
{
    Shutdown();
}

void NativeInputSystemBackend::Initialize()
{
    PrintConsole("New input system (experimental) initialized\n");
}

void NativeInputSystemBackend::Shutdown()
{
    // Joined also when it has left its loop on its own.
    if (m_PollingThread.GetPlatformThread().HasThread())
        m_PollingThread.WaitForExit(true);
}

int32_t NativeInputSystemBackend::RegisterDevice(const core::string& description, InputDeviceCallbacks* callbacks)
{
    WriteLocked lock(m_DeviceLock);
    const int32_t previous = m_DeviceCount++;
    if (previous >= kInputMaxDeviceRegistrations)
    {
        // The count stays at the limit, so the ids in the events keep to 16 bits.
        m_DeviceCount = kInputMaxDeviceRegistrations;
        PrintConsole("Couldn't register input device (%s); exceeded maximum number of device registrations (65535)\n",
                     description.c_str());
        return 0;
    }
    const int32_t id = m_DeviceCount;
    m_Devices.push_back(Device{id, core::string(description.c_str(), kMemInput), callbacks});
    if (callbacks != nullptr)
    {
        const bool needsPolling = callbacks->NeedsPolling();
        m_PolledDevices.push_back(PolledDevice{id, callbacks, needsPolling});
        if (needsPolling)
            StartPollingThread();
    }
    return id;
}

void NativeInputSystemBackend::RemoveDevice(int32_t deviceId, double time)
{
    if (deviceId > 0 && deviceId <= m_DeviceCount)
    {
        InputEventHeader removed =
            MakeInputEventHeader(kInputEventDeviceRemoved, sizeof(InputEventHeader), (uint16_t)deviceId,
                                 time < 0.0 ? GetTimeSinceStartup() : time);
        QueueEvent(&removed);
    }
    WriteLocked lock(m_DeviceLock);
    for (PolledDevice* d = m_PolledDevices.begin(); d != m_PolledDevices.end(); ++d)
        if (d->id == deviceId)
        {
            m_PolledDevices.erase(d);
            break;
        }
    // The entry stays; the device object may go once it is removed.
    for (Device& d : m_Devices)
        if (d.id == deviceId)
            d.callbacks = nullptr;
}

bool NativeInputSystemBackend::QueueLargeStateEvent(const uint8_t* event, int32_t size)
{
    InputStateEventHeader large;
    std::memcpy(&large, event, sizeof(large));
    uint8_t chunk[kInputEventMaxSize];
    const int32_t stateBytes = size - (int32_t)sizeof(InputStateEventHeader);
    for (int32_t offset = 0; offset < stateBytes; offset += kInputDeltaChunkSize)
    {
        const int32_t length = std::min<int32_t>(kInputDeltaChunkSize, stateBytes - offset);
        const InputEventHeader h =
            MakeInputEventHeader(kInputEventDelta, (uint16_t)(length + 28), large.header.deviceId, large.header.time);
        const uint32_t stateOffset = (uint32_t)offset;
        std::memcpy(chunk, &h, sizeof(h));
        std::memcpy(chunk + 20, &large.stateFormat, 4);
        std::memcpy(chunk + 24, &stateOffset, 4);
        std::memcpy(chunk + 28, event + sizeof(InputStateEventHeader) + offset, (size_t)length);
        QueueEvent(chunk);
    }
    return true;
}

bool NativeInputSystemBackend::QueueEvent(void* event)
{
    uint8_t* bytes = static_cast<uint8_t*>(event);
    const InputEventHeader h = ReadInputEventHeader(bytes);
    const int32_t size = h.sizeInBytes;
    if (h.type == kInputEventState && size > kInputEventMaxSize)
        return QueueLargeStateEvent(bytes, size);
    if (size < kInputEventMinSize || size > kInputEventMaxSize)
        return false;

    const uint32_t id = (uint32_t)m_NextEventId.fetch_add(1);
    std::memcpy(bytes + offsetof(InputEventHeader, eventId), &id, sizeof(id));

    if (CurrentThread::IsMainThread())
    {
        const int32_t offset = RoundUpTo4(m_MainThreadEventBytes);
        if ((size_t)(offset + size) > m_MainThreadEvents.size())
            m_MainThreadEvents.resize_initialized(m_MainThreadEvents.size() + std::max(RoundUpTo4(size), 1024), 0);
        std::memcpy(m_MainThreadEvents.data() + offset, bytes, (size_t)size);
        m_MainThreadEventBytes = offset + size;
        ++m_MainThreadEventCount;
        return true;
    }
    MultiWriterRingBuffer::Record* record = m_EventRing.Reserve(size);
    if (record == nullptr)
        return false;
    m_EventRing.Commit(record, bytes, 0, size);
    m_RingEventCount.fetch_add(1);
    return true;
}

bool NativeInputSystemBackend::QueueTextEvent(uint32_t type, int32_t deviceId, uint32_t character, double time)
{
    InputTextEvent text;
    text.header = MakeInputEventHeader(type, sizeof(InputTextEvent), (uint16_t)deviceId, time);
    text.character = character;
    return QueueEvent(&text);
}

double NativeInputSystemBackend::GetCurrentTime()
{
    return GetTimeSinceStartup();
}

void NativeInputSystemBackend::SetConsumer(Consumer consumer)
{
    s_Consumer = consumer;
}

void NativeInputSystemBackend::FinishFrame()
{
    // A consumer has read this frame's main-thread events; what other
    // threads commit after it read the ring waits for its next frame.
    // Without one, both are emptied so the buffers stay bounded.
    const Consumer consumer = s_Consumer;
    if (consumer != nullptr)
        consumer(*this);
    m_MainThreadEventBytes = 0;
    m_MainThreadEventCount = 0;
    if (consumer != nullptr)
        return;
    uint8_t discarded[kInputEventMaxSize];
    int32_t length = 0;
    int64_t drained = 0;
    while (m_EventRing.ReadNext(discarded, sizeof(discarded), length))
        ++drained;
    // Events committed while draining stay counted.
    m_RingEventCount.fetch_sub(drained);
}

void NativeInputSystemBackend::TakeRingEvents(std::vector<std::vector<uint8_t>>& events)
{
    uint8_t event[kInputEventMaxSize];
    int32_t length = 0;
    while (m_EventRing.ReadNext(event, sizeof(event), length))
    {
        events.emplace_back(event, event + std::min<int32_t>(length, kInputEventMaxSize));
        m_RingEventCount.fetch_sub(1);
    }
}

core::string NativeInputSystemBackend::GetDeviceDescription(int32_t deviceId)
{
    ReadLocked lock(m_DeviceLock);
    for (const Device& d : m_Devices)
        if (d.id == deviceId)
            return d.description;
    return core::string();
}

std::vector<int32_t> NativeInputSystemBackend::GetPolledDeviceIds()
{
    ReadLocked lock(m_DeviceLock);
    std::vector<int32_t> ids;
    for (const PolledDevice& d : m_PolledDevices)
        ids.push_back(d.id);
    return ids;
}

bool NativeInputSystemBackend::IsPollingThreadRunning() const
{
    return m_PollingThread.IsRunning();
}

void NativeInputSystemBackend::StartPollingThread()
{
    int expected = 0;
    if (!s_PollingThreadStarted.compare_exchange_strong(expected, 1))
        return;
    m_PollingThread.SetName("VezozInputPolling");
    m_PollingThread.Run(&PollingLoop, this);
}

void* NativeInputSystemBackend::PollingLoop(void* self)
{
    NativeInputSystemBackend& backend = *static_cast<NativeInputSystemBackend*>(self);
    const double period = 1.0 / kPollingFrequency;
    while (!backend.m_PollingThread.IsQuitSignaled())
    {
        // The pacing is real time, whatever clock the events are stamped with.
        const auto start = std::chrono::steady_clock::now();
        {
            ReadLocked lock(backend.m_DeviceLock);
            for (const PolledDevice& d : backend.m_PolledDevices)
                if (d.needsPolling)
                    d.callbacks->Poll();
        }
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (period - elapsed > 0.0)
            Thread::Sleep(period - elapsed);
    }
    s_PollingThreadStarted.store(0);
    return nullptr;
}

NativeInputSystemBackend& GetNativeInputSystemBackend()
{
    if (NativeInputSystemBackend* backend = s_Backend.load(std::memory_order_acquire))
        return *backend;
    std::lock_guard<std::mutex> lock(s_BackendMutex);
    NativeInputSystemBackend* backend = s_Backend.load(std::memory_order_relaxed);
    if (backend == nullptr)
    {
        // Lives to the process's end, as the events' consumer may come late.
        void* memory = AllocateWithLabel(sizeof(NativeInputSystemBackend), kMemInput);
        backend = new (memory) NativeInputSystemBackend();
        s_Backend.store(backend, std::memory_order_release);
    }
    return *backend;
}

NativeInputSystemBackend* GetNativeInputSystemBackendIfCreated()
{
    return s_Backend.load(std::memory_order_acquire);
}

void DestroyNativeInputSystemBackendForTesting()
{
    std::lock_guard<std::mutex> lock(s_BackendMutex);
    if (NativeInputSystemBackend* backend = s_Backend.exchange(nullptr))
    {
        backend->~NativeInputSystemBackend();
        FreeWithLabel(backend, kMemInput);
    }
}
