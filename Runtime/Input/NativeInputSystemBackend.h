#pragma once

// The native side of the event-based input system: platform code registers
// devices (each described by a compact JSON text) and reports their changes
// as binary input events, which a consumer drains once per update. Events
// from the main thread go into one growing buffer, events from other threads
// into a lock-free ring. Devices that need polling are polled at 60 Hz on a
// thread of their own.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Threads/MultiWriterRingBuffer.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/DynamicArray.h"

// Four-character codes: the first character in the most significant byte.
constexpr uint32_t InputFourCC(const char (&code)[5])
{
    return (uint32_t(uint8_t(code[0])) << 24) | (uint32_t(uint8_t(code[1])) << 16) | (uint32_t(uint8_t(code[2])) << 8) |
           uint32_t(uint8_t(code[3]));
}

inline constexpr uint32_t kInputEventState = InputFourCC("STAT");
inline constexpr uint32_t kInputEventDelta = InputFourCC("DLTA");
inline constexpr uint32_t kInputEventText = InputFourCC("TEXT");
inline constexpr uint32_t kInputEventDeviceRemoved = InputFourCC("DREM");

inline constexpr uint32_t kInputCommandEnable = InputFourCC("ENBL");
inline constexpr uint32_t kInputCommandDisable = InputFourCC("DSBL");
inline constexpr uint32_t kInputCommandQueryEnabled = InputFourCC("QENB");
inline constexpr uint32_t kInputCommandSetSampleFrequency = InputFourCC("SMPL");

enum : int32_t
{
    kInputEventMinSize = 8,
    kInputEventMaxSize = 1024,
    kInputDeltaChunkSize = 996,
    kInputEventRingSize = 8192,
    kInputMaxDeviceRegistrations = 65535,
};

#pragma pack(push, 1)
// Every event starts with this header; events are little-endian and packed.
struct InputEventHeader
{
    uint32_t type;
    uint16_t sizeInBytes;
    uint16_t deviceId;
    uint32_t eventId;
    // Seconds since start-up (GetTimeSinceStartup).
    double time;
};
struct InputStateEventHeader
{
    InputEventHeader header;
    uint32_t stateFormat;
};
struct InputTextEvent
{
    InputEventHeader header;
    uint32_t character;
};
#pragma pack(pop)
static_assert(sizeof(InputEventHeader) == 20, "the event header is 20 bytes");
static_assert(sizeof(InputStateEventHeader) == 24, "state bytes start at 24");
static_assert(sizeof(InputTextEvent) == 24, "a text event is 24 bytes");

inline InputEventHeader MakeInputEventHeader(uint32_t type, uint16_t size, uint16_t deviceId, double time)
{
    InputEventHeader h;
    h.type = type;
    h.sizeInBytes = size;
    h.deviceId = deviceId;
    h.eventId = 0;
    h.time = time;
    return h;
}

// The event header at the start of raw event bytes.
inline InputEventHeader ReadInputEventHeader(const void* event)
{
    InputEventHeader h;
    std::memcpy(&h, event, sizeof(h));
    return h;
}

// What a device object answers; a device without one is only a source of
// events.
class InputDeviceCallbacks
{
public:
    // 1 done, -1 not supported.
    virtual int64_t IOCTL(uint32_t code, void* buffer, int32_t size) = 0;
    // On the polling thread.
    virtual void Poll() = 0;
    virtual bool NeedsPolling() = 0;
    virtual ~InputDeviceCallbacks() = default;
};

// The six members every device description has, in this order; a device
// with capabilities adds them as a seventh, a string holding their JSON.
struct InputDeviceDescriptor
{
    core::string interfaceName;
    core::string type;
    core::string product;
    core::string manufacturer;
    core::string serial;
    core::string version;
    core::string capabilities;
};
// The description's compact JSON text. The JSON module writes it
// (Modules/JSONSerialize/InputDeviceDescriptionJson.cpp).
core::string InputDeviceDescriptionToJson(const InputDeviceDescriptor& descriptor);

class NativeInputSystemBackend
{
public:
    NativeInputSystemBackend();
    ~NativeInputSystemBackend();
    NativeInputSystemBackend(const NativeInputSystemBackend&) = delete;
    NativeInputSystemBackend& operator=(const NativeInputSystemBackend&) = delete;

    void Initialize();
    void Shutdown();

    // 0 on failure.
    int32_t RegisterDevice(const core::string& description, InputDeviceCallbacks* callbacks);
    // A negative time is now.
    void RemoveDevice(int32_t deviceId, double time);
    // The event's id field is filled in. False when it was rejected or
    // dropped.
    bool QueueEvent(void* event);
    bool QueueTextEvent(uint32_t type, int32_t deviceId, uint32_t character, double time);
    static double GetCurrentTime();

    // End of a frame: the consumer slot runs, then both buffers are emptied
    // and their counts reset, so that without a consumer they stay bounded.
    typedef void (*Consumer)(NativeInputSystemBackend& backend);
    static void SetConsumer(Consumer consumer);
    void FinishFrame();

    // Copies of the ring's events in order, oldest first (the consumer's
    // side; the ring gives each event once).
    void TakeRingEvents(std::vector<std::vector<uint8_t>>& events);

    const uint8_t* GetMainThreadEvents() const { return m_MainThreadEvents.data(); }
    size_t GetMainThreadBufferLength() const { return m_MainThreadEvents.size(); }
    int32_t GetMainThreadEventBytes() const { return m_MainThreadEventBytes; }
    int32_t GetMainThreadEventCount() const { return m_MainThreadEventCount; }
    int64_t GetRingEventCount() const { return m_RingEventCount.load(); }
    int64_t GetNextEventId() const { return m_NextEventId.load(); }
    int32_t GetDeviceCount() const { return m_DeviceCount; }
    // The description registered for an id; empty when none.
    core::string GetDeviceDescription(int32_t deviceId);
    // Ids of the devices that have callbacks, in registration order.
    std::vector<int32_t> GetPolledDeviceIds();
    bool IsPollingThreadRunning() const;

private:
    struct Device
    {
        int32_t id;
        core::string description;
        InputDeviceCallbacks* callbacks;
    };
    struct PolledDevice
    {
        int32_t id;
        InputDeviceCallbacks* callbacks;
        bool needsPolling;
    };

    bool QueueLargeStateEvent(const uint8_t* event, int32_t size);
    void StartPollingThread();
    static void* PollingLoop(void* self);

    MultiWriterRingBuffer m_EventRing;
    std::atomic<int64_t> m_RingEventCount;
    std::atomic<int64_t> m_NextEventId;
    dynamic_array<uint8_t> m_MainThreadEvents;
    int32_t m_MainThreadEventBytes;
    int32_t m_MainThreadEventCount;
    ReadWriteLock m_DeviceLock;
    int32_t m_DeviceCount;
    std::vector<Device, stl_allocator<Device, kMemInputId>> m_Devices;
    dynamic_array<PolledDevice> m_PolledDevices;
    Thread m_PollingThread;
};

// The process's backend, created on first use.
NativeInputSystemBackend& GetNativeInputSystemBackend();
// Null before the first use.
NativeInputSystemBackend* GetNativeInputSystemBackendIfCreated();
// Tests: destroys the process's backend (its polling thread stopped), so the
// next use starts with a fresh registry.
void DestroyNativeInputSystemBackendForTesting();
