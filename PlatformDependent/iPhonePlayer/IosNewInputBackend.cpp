/*
 * Turns the shell's touches, keys, game controllers and motion samples into state and text events
 * for the native input backend. Initialize registers the devices and keeps the returned ids, which
 * the queued events then carry. Touches and keys come in through their Handle methods, while
 * Update compares controller snapshots and polls the motion sensors. Keyboard, pen, controller and
 * motion events are kept between calls and edited in place, so an event repeats whatever did not
 * change; a touch event is built afresh. The backend must be initialized before a device is
 * registered and shut down after the motion devices are gone.
 */
#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"

#include <cmath>
#include <cstring>
#include <new>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "Modules/JSONSerialize/JsonWriteVisitor.h"
#include "Platform/AppShell/Clock.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "Runtime/Utilities/StringFormat.h"

namespace
{
    bool s_InitializeFails = false;

    // The device texts of the descriptions.
    const char* const kInterface = "iOS";
    const char* const kUnknownProduct = "Unknown";

    NativeInputSystemBackend& Backend() { return GetNativeInputSystemBackend(); }

    // Describes the device as JSON and returns the id the backend gave it. The callbacks object
    // receives the device's commands; touchscreen, pen, keyboard and controllers pass null because
    // they have none.
    int32_t Register(const char* type, InputDeviceCallbacks* callbacks, const char* product = "",
                     const char* capabilities = "")
    {
        InputDeviceDescriptor d;
        d.interfaceName = kInterface;
        d.type = type;
        d.product = product;
        d.capabilities = capabilities;
        return Backend().RegisterDevice(InputDeviceDescriptionToJson(d), callbacks);
    }

    InputStateEventHeader StateHeader(uint16_t size, int32_t deviceId, uint32_t format)
    {
        InputStateEventHeader h;
        h.header = MakeInputEventHeader(kInputEventState, size, (uint16_t)deviceId, 0.0);
        h.stateFormat = format;
        return h;
    }

    // Zeroes the whole event before writing the header, so fields that a producer never sets, such
    // as a touch's delta, go out as 0. The header holds the device id in 16 bits, and the motion
    // devices later remove themselves by that stored id, so an id has to fit there.
    template<class Event>
    void PrepareEvent(Event& event, int32_t deviceId, uint32_t format)
    {
        std::memset(&event, 0, sizeof(event));
        event.head = StateHeader(sizeof(Event), deviceId, format);
    }

    void SetVector(IosVector3StateEvent& event, const appshell::MotionVector& v)
    {
        event.value[0] = (float)v.x;
        event.value[1] = (float)v.y;
        event.value[2] = (float)v.z;
    }

    template<class Event>
    void Queue(Event& event)
    {
        Backend().QueueEvent(&event);
    }

    // The key-to-bit map: {first key code, last key code, first bit}.
    const struct
    {
        int32_t first, last, bit;
    } kKeyBits[] = {
        {32, 32, 1},    {13, 13, 2},    {9, 9, 3},      {96, 96, 4},    {39, 39, 5},    {59, 59, 6},
        {44, 44, 8},    {47, 47, 9},    {92, 92, 10},   {93, 93, 11},   {91, 91, 12},   {45, 45, 13},
        {61, 61, 14},   {97, 122, 15},  {49, 57, 41},   {48, 48, 50},   {304, 304, 51}, {308, 308, 53},
        {306, 306, 55}, {310, 310, 57}, {27, 27, 60},   {276, 276, 61}, {275, 275, 62}, {273, 273, 63},
        {274, 274, 64}, {8, 8, 65},     {301, 301, 72}, {271, 271, 77}, {267, 267, 78}, {268, 268, 79},
        {270, 270, 80}, {269, 269, 81}, {266, 266, 82}, {272, 272, 83}, {256, 265, 84},
    };

    float StickY(float windowY)
    {
        // The window system's y axes point down; the state's point up.
        return -windowY;
    }
}

// Counterpart of NewInputDevice: the memory comes from AllocateWithLabel and not from plain new,
// so the destructor is run by hand and the block is freed under the same kMemInput label. T is the
// concrete device class, so the pointer is the very address that was allocated.
template<class T>
void IosInputDeviceDelete::operator()(T* device) const
{
    device->~T();
    FreeWithLabel(device, kMemInput);
}

namespace
{
    template<class T>
    IosInputDevicePtr<T> NewInputDevice(appshell::MotionManager& manager)
    {
        void* memory = AllocateWithLabel(sizeof(T), kMemInput);
        return IosInputDevicePtr<T>(new (memory) T(manager));
    }
}

// Scales by screen size over view size and flips y, since the view measures from the top and the
// result from the bottom. For a 400 x 800 view on an 800 x 1600 screen, point (100, 200) gives x =
// 100 * 800 / 400 = 200 and y = 1600 * (1 - 200 / 800) = 1200. The point is taken relative to the
// view; the origin of the bounds is not used.
void ViewPointToScreenPixels(appshell::Point point, const appshell::View* view, float out[2])
{
    const Vector2f screen = IosPlayerScreenPixelSize();
    const appshell::Rect bounds = view != nullptr ? view->GetBounds() : appshell::Rect();
    // A width or height that is not positive is replaced by 1, which keeps the divisions below
    // defined.
    const double width = bounds.size.width > 0 ? bounds.size.width : 1.0;
    const double height = bounds.size.height > 0 ? bounds.size.height : 1.0;
    // The destination is a packed event's field: written byte-wise.
    const float pixels[2] = {(float)(point.x * screen.x / width), (float)(screen.y * (1.0 - point.y / height))};
    std::memcpy(out, pixels, sizeof(pixels));
}

// Moves a timestamp between clocks by its age: with the process clock at 1000.00, a touch stamped
// 999.98 is 0.02 s old, so at 50.00 s since startup its event time is 49.98. Both clocks are read
// on every call, so two calls with one timestamp can differ slightly.
double UIKitTimeToInputTime(double timestamp)
{
    return GetTimeSinceStartup() - (appshell::GetClockSeconds() - timestamp);
}

// Motion devices.

namespace iphone
{
    namespace NewInput
    {
        // Answers a device command: 1 when it was carried out, -1 when the code is unknown or the
        // buffer does not fit. Start, Stop, IsActive and SetInterval come from the concrete sensor
        // class, so the command handling is shared. Enable and disable ignore the buffer.
        int64_t MotionSensorDevice::IOCTL(uint32_t code, void* buffer, int32_t size)
        {
            if (code == kInputCommandDisable)
            {
                Stop();
                return 1;
            }
            if (code == kInputCommandEnable)
            {
                Start();
                return 1;
            }
            if (code == kInputCommandQueryEnabled)
            {
                // The answer is a single byte, so the size must be exactly 1.
                if (size != 1 || buffer == nullptr)
                    return -1;
                *static_cast<uint8_t*>(buffer) = IsActive() ? 1 : 0;
                return 1;
            }
            if (code == kInputCommandSetSampleFrequency)
            {
                if (size != 4 || buffer == nullptr)
                    return -1;
                float hertz;
                // Copied byte by byte because the caller's buffer need not be aligned for a float.
                std::memcpy(&hertz, buffer, sizeof(hertz));
                // A frequency from a consumer: nothing but a positive number
                // makes an interval.
                if (!std::isfinite(hertz) || !(hertz > 0.0f))
                    return -1;
                // The manager takes seconds between samples, not a rate: 50 Hz becomes 0.02.
                SetInterval(1.0 / hertz);
                return 1;
            }
            return -1;
        }

        Vector3SensorDevice::Vector3SensorDevice(appshell::MotionManager& manager, const char* type,
                                                 uint32_t stateFormat)
            : MotionSensorDevice(manager)
        {
            PrepareEvent(m_Event, Register(type, this), stateFormat);
        }

        // The concrete class has to call Stop in its own destructor, which runs before this one.
        // By the time this body runs the derived part is gone, and a virtual Stop from here would
        // no longer reach it.
        Vector3SensorDevice::~Vector3SensorDevice()
        {
            // The sensor's own class stops its updates.
            Backend().RemoveDevice(m_Event.head.header.deviceId, -1.0);
        }

        void Vector3SensorDevice::HandleSample(const appshell::MotionVector& reading, double timestamp)
        {
            m_Event.head.header.time = UIKitTimeToInputTime(timestamp);
            SetVector(m_Event, reading);
            Queue(m_Event);
        }

        // One object serves as callbacks for three device ids, and IOCTL is not told which of them
        // was addressed. Disabling Gravity therefore also stops Attitude and LinearAcceleration,
        // and a sampling frequency set on one applies to all three.
        MotionDevice::MotionDevice(appshell::MotionManager& manager) : MotionSensorDevice(manager)
        {
            PrepareEvent(m_Gravity, Register("Gravity", this), kGravityStateFormat);
            PrepareEvent(m_Attitude, Register("Attitude", this), kAttitudeStateFormat);
            PrepareEvent(m_LinearAcceleration, Register("LinearAcceleration", this), kLinearAccelerationStateFormat);
        }

        MotionDevice::~MotionDevice()
        {
            Backend().RemoveDevice(m_Gravity.head.header.deviceId, -1.0);
            Backend().RemoveDevice(m_Attitude.head.header.deviceId, -1.0);
            Backend().RemoveDevice(m_LinearAcceleration.head.header.deviceId, -1.0);
            Stop();
        }

        void MotionDevice::HandleSample(const appshell::DeviceMotion& motion, double timestamp)
        {
            // Converted once so that the three events of one sample carry exactly the same time.
            const double time = UIKitTimeToInputTime(timestamp);
            m_Gravity.head.header.time = m_Attitude.head.header.time = m_LinearAcceleration.head.header.time = time;
            m_Attitude.value[0] = (float)motion.attitude.x;
            m_Attitude.value[1] = (float)motion.attitude.y;
            m_Attitude.value[2] = (float)motion.attitude.z;
            m_Attitude.value[3] = (float)motion.attitude.w;
            SetVector(m_LinearAcceleration, motion.userAcceleration);
            SetVector(m_Gravity, motion.gravity);
            Queue(m_LinearAcceleration);
            Queue(m_Attitude);
            Queue(m_Gravity);
        }
    }
}

// The backend.

IosNewInputBackend::IosNewInputBackend()
    : m_LastTouchId(0), m_TouchscreenDeviceId(0), m_TouchIds(kMemInput), m_PenDeviceId(0), m_ControllerGeneration(0),
      m_ControllersObserved(false)
{
    std::memset(m_KeyboardKeyMap, 0, sizeof(m_KeyboardKeyMap));
    std::memset(&m_KeyboardEvent, 0, sizeof(m_KeyboardEvent));
    std::memset(&m_PenEvent, 0, sizeof(m_PenEvent));
}

// Defaulted here and not in the header because destroying the device pointers needs the body of
// the deleter template above. The devices are declared after m_MotionManager, so they are
// destroyed first and can still stop their updates through it.
IosNewInputBackend::~IosNewInputBackend() = default;

// The switch is static and stays as set: Initialize keeps failing until this is called with false.
void IosNewInputBackend::SetInitializeFailsForTesting(bool fails)
{
    s_InitializeFails = fails;
}

// Returns false before touching anything when the test switch is set. Otherwise the backend comes
// first, because the steps after it register devices with it.
bool IosNewInputBackend::Initialize()
{
    if (s_InitializeFails)
        return false;
    Backend().Initialize();
    InitializeGameControllers();
    InitializeMotionDevices();
    InitializeKeyboard();
    m_TouchscreenDeviceId = Register("Touchscreen", nullptr);
    // Ids are counted up before use, so the first touch after this gets 1.
    m_LastTouchId = 0;
    if (IosPlayerIsStylusSupported())
    {
        // Without stylus support no pen is registered and the pen event stays zeroed from the
        // constructor.
        m_PenDeviceId = Register("Pen", nullptr);
        PrepareEvent(m_PenEvent, m_PenDeviceId, kPenStateFormat);
    }
    return true;
}

void IosNewInputBackend::Shutdown()
{
    // Destroying the motion devices removes them from the backend, so this has to happen before
    // the backend itself shuts down.
    ShutdownMotionDevices();
    // Turns DeliverControllerChanges into a no-op, so a later Update neither registers controllers
    // nor queues their events.
    m_ControllersObserved = false;
    Backend().Shutdown();
}

void IosNewInputBackend::Update()
{
    DeliverControllerChanges();
    DeliverMotionSamples();
}

// Touches and the pen.

bool IosNewInputBackend::AllocateTouchId(const appshell::Touch* touch, int32_t& id)
{
    // The touch object's address is the key, so one object can hold only one id at a time. A
    // second begin is logged and refused, and the first id stays in use.
    if (m_TouchIds.contains(touch))
    {
        ErrorString("Touch was already allocated");
        return false;
    }
    // Steps over 0 when the counter comes up from the negative range: -2 is followed by -1, then
    // 1. An id of 0 is thus never handed out.
    m_LastTouchId = m_LastTouchId == -1 ? 1 : m_LastTouchId + 1;
    id = m_LastTouchId;
    m_TouchIds.Insert(touch, id);
    return true;
}

bool IosNewInputBackend::ReleaseTouchId(const appshell::Touch* touch, int32_t& id)
{
    auto found = m_TouchIds.Find(touch);
    if (found == m_TouchIds.end())
    {
        ErrorString("Touch was already deallocated");
        return false;
    }
    // The id is read before the erase invalidates the iterator. Once the entry is gone, a later
    // touch at the same address starts with a new id.
    id = found->second;
    m_TouchIds.erase(found);
    return true;
}

namespace
{
    // The rendering view's bounds measure every touch; before the shell has
    // its view, the touch's own.
    const appshell::View* MeasuringView(const appshell::Touch& touch)
    {
        const appshell::View* view = IosShellRenderingView();
        return view != nullptr ? view : touch.view;
    }
}

// Queues one event for each touch that can be given an id. Stylus touches go to the pen device and
// never take a touch id. A continue inside the switch leaves the whole touch out, so a repeated
// begin, an end without a begin or an unknown phase produces no event.
void IosNewInputBackend::HandleTouches(const appshell::TouchSet& touches)
{
    for (const appshell::TouchPtr& touchPtr : touches)
    {
        if (touchPtr == nullptr)
            continue;
        const appshell::Touch& touch = *touchPtr;
        if (touch.type == kTouchStylus)
        {
            HandlePenTouch(touch);
            continue;
        }
        int32_t id = 0;
        uint8_t phase = 0;
        switch (touch.phase)
        {
            case kTouchBegan:
                if (!AllocateTouchId(&touch, id))
                    continue;
                phase = 1;
                break;
            case kTouchEnded:
            case kTouchCanceled:
                if (!ReleaseTouchId(&touch, id))
                    continue;
                // The shell's value is passed on unchanged, so kTouchEnded and kTouchCanceled have
                // to equal the 3 and 4 that the event's phase field documents.
                phase = (uint8_t)touch.phase;
                break;
            case kTouchMoved:
            case kTouchStationary:
            {
                auto found = m_TouchIds.Find(&touch);
                if (found != m_TouchIds.end())
                {
                    id = found->second;
                    phase = 2;
                }
                else
                {
                    // A move for a touch that has no id is reported as its beginning, so a
                    // consumer sees phase 1 before any phase 2 for that id.
                    if (!AllocateTouchId(&touch, id))
                        continue;
                    phase = 1;
                }
                break;
            }
            default:
                ErrorString(FormatString("Unknown touch event: %d", touch.phase));
                continue;
        }
        IosTouchStateEvent event;
        PrepareEvent(event, m_TouchscreenDeviceId, kTouchStateFormat);
        event.head.header.time = UIKitTimeToInputTime(touch.timestamp);
        event.touchId = id;
        ViewPointToScreenPixels(touch.location, MeasuringView(touch), event.position);
        event.flags = touch.type == kTouchIndirect ? 1 : 0;
        // A screen that cannot measure force reports full pressure for a touch.
        event.pressure = IosPlayerIsForceTouchCapable() ? (float)touch.force : 1.0f;
        event.radius[0] = event.radius[1] = (float)touch.majorRadius;
        event.phase = phase;
        Queue(event);
    }
}

void IosNewInputBackend::HandlePenTouch(const appshell::Touch& touch)
{
    // The range test relies on the began, moved and stationary phases being adjacent in the
    // shell's enumeration. The tip bit is changed in the kept event, and an unknown phase leaves
    // it as it was.
    if (touch.phase >= kTouchBegan && touch.phase <= kTouchStationary)
        m_PenEvent.buttons |= 1;
    else if (touch.phase == kTouchEnded || touch.phase == kTouchCanceled)
        m_PenEvent.buttons &= (uint16_t)~1u;
    else
        ErrorString(FormatString("Unknown stylus event: %d", touch.phase));
    ViewPointToScreenPixels(touch.location, MeasuringView(touch), m_PenEvent.position);
    // Projects the pen's direction onto the screen plane. An upright pen has an altitude of pi /
    // 2, whose cosine is 0, so both parts are about 0; a pen lying flat at azimuth 0 gives (1, 0).
    m_PenEvent.tilt[0] = (float)(std::cos(touch.altitudeAngle) * std::cos(touch.azimuthAngle));
    m_PenEvent.tilt[1] = (float)(std::cos(touch.altitudeAngle) * std::sin(touch.azimuthAngle));
    // A touch that knows no maximum force has no pressure to report.
    m_PenEvent.pressure = touch.maximumPossibleForce > 0 ? (float)(touch.force / touch.maximumPossibleForce) : 0.0f;
    m_PenEvent.head.header.time = UIKitTimeToInputTime(touch.timestamp);
    Queue(m_PenEvent);
}

// The keyboard.

void IosNewInputBackend::InitializeKeyboard()
{
    std::memset(m_KeyboardKeyMap, 0, sizeof(m_KeyboardKeyMap));
    // Expands the ranges into one entry per key code: {97, 122, 15} sends 97 to bit 15, 98 to bit
    // 16 and 122 to bit 40. Codes outside the ranges keep 0, a bit that no range uses. The highest
    // code in the table must stay below the map's 311 entries.
    for (const auto& range : kKeyBits)
        for (int32_t key = range.first; key <= range.last; ++key)
            m_KeyboardKeyMap[key] = range.bit + (key - range.first);
    PrepareEvent(m_KeyboardEvent, Register("Keyboard", nullptr), kKeyboardStateFormat);
}

void IosNewInputBackend::HandleKey(int32_t keyCode, bool down)
{
    // 310 is the last index of the map, so other codes are dropped before the lookup.
    if (keyCode < 0 || keyCode > 310)
        return;
    m_KeyboardEvent.head.header.time = GetTimeSinceStartup();
    const int32_t bit = m_KeyboardKeyMap[keyCode];
    if (bit / 8 <= 15)
    {
        // Key code 98 maps to bit 16, which is byte 2 with mask 1. Only that bit changes, so the
        // queued event still shows the other keys being held.
        const uint8_t mask = (uint8_t)(1u << (bit % 8));
        if (down)
            m_KeyboardEvent.keys[bit / 8] |= mask;
        else
            m_KeyboardEvent.keys[bit / 8] &= (uint8_t)~mask;
    }
    Queue(m_KeyboardEvent);
}

void IosNewInputBackend::HandleKeyCommandText(const appshell::KeyStroke& command)
{
    const int32_t device = GetKeyboardDeviceId();
    // Queues one text event per element of the input, in order; an empty input queues nothing.
    for (size_t i = 0; i < command.input.size(); ++i)
        Backend().QueueTextEvent(kInputEventText, device, (uint32_t)command.input[i], GetTimeSinceStartup());
}

// Game controllers.

void IosNewInputBackend::InitializeGameControllers()
{
    SyncControllers();
    m_ControllersObserved = true;
}

// Searches linearly because the records are keyed by device id, while the shell names a controller
// by its instance. A returned pointer survives later insertions into the std::map, but not the
// erasure of its own record.
IosNewInputBackend::ControllerRecord* IosNewInputBackend::FindRecord(int32_t instance)
{
    for (auto& entry : m_Controllers)
        if (entry.second.instance == instance)
            return &entry.second;
    return nullptr;
}

int32_t IosNewInputBackend::GetControllerDeviceId(int32_t instance) const
{
    for (const auto& entry : m_Controllers)
        if (entry.second.instance == instance)
            return entry.first;
    return 0;
}

// Matches the records to the connected controllers by mark and sweep: clear the marks, mark or
// register what the shell lists, then remove what stayed unmarked. A controller that is already
// known keeps its device id, state and element map.
void IosNewInputBackend::SyncControllers()
{
    m_ControllerGeneration = appshell::GetGameControllersGeneration();
    for (auto& entry : m_Controllers)
        entry.second.seen = false;
    for (const appshell::GameController& controller : appshell::GetGameControllers())
    {
        if (ControllerRecord* record = FindRecord(controller.instance))
        {
            record->seen = true;
            continue;
        }
        core::string capabilities(kMemInput);
        {
            int32_t controllerType = controller.extendedProfile ? 1 : 0;
            JsonWriteVisitor writer(0);
            writer.Transfer(controllerType, "controllerType");
            writer.OutputToString(capabilities, 0);
        }
        const char* product = controller.vendorName.empty() ? kUnknownProduct : controller.vendorName.c_str();
        const int32_t id = Register("iOSGameController", nullptr, product, capabilities.c_str());
        ControllerRecord& record = m_Controllers[id];
        PrepareEvent(record.state, id, kControllerStateFormat);
        // The instance and the snapshot must be in the record before SetupControllerHandlers runs,
        // since it finds the record by instance and reads the profile from last.
        record.instance = controller.instance;
        record.seen = true;
        record.last = controller;
        SetupControllerHandlers(controller.instance);
    }
    // The ids are collected first because erasing inside the loop would invalidate its iterator.
    std::vector<int32_t> gone;
    for (const auto& entry : m_Controllers)
        if (!entry.second.seen)
            gone.push_back(entry.first);
    for (int32_t id : gone)
    {
        Backend().RemoveDevice(id, -1.0);
        m_Controllers.erase(id);
    }
}

// Chooses which elements are reported, as {kind, index}; a button's index is its
// IosControllerButton value, so A is 12. The extended profile has triggers and thumbsticks, the
// plain one does not. With neither profile the map stays empty and only pause presses are
// delivered.
void IosNewInputBackend::SetupControllerHandlers(int32_t instance)
{
    ControllerRecord* record = FindRecord(instance);
    if (record == nullptr)
        return;
    const appshell::GameController& c = record->last;
    if (c.extendedProfile)
        record->elements = {{kElementA, {0, 12}},
                            {kElementX, {0, 10}},
                            {kElementB, {0, 13}},
                            {kElementY, {0, 11}},
                            {kElementLeftShoulder, {0, 6}},
                            {kElementRightShoulder, {0, 7}},
                            {kElementLeftTrigger, {0, 8}},
                            {kElementRightTrigger, {0, 9}},
                            {kElementDPad, {1, 0}},
                            {kElementLeftThumbstick, {3, 4}},
                            {kElementRightThumbstick, {3, 5}}};
    else if (c.gamepadProfile)
        record->elements = {{kElementA, {0, 12}},         {kElementX, {0, 10}},
                            {kElementB, {0, 13}},         {kElementY, {0, 11}},
                            {kElementLeftShoulder, {0, 6}}, {kElementRightShoulder, {0, 7}},
                            {kElementDPad, {1, 0}}};
}

namespace
{
    struct ButtonReading
    {
        bool pressed;
        float value;
    };

    ButtonReading ReadButton(const appshell::GameController& c, int button)
    {
        const bool pressed = c.buttons[button];
        return {pressed, pressed ? 1.0f : 0.0f};
    }

    ButtonReading ReadTrigger(const appshell::GameController& c, int axis)
    {
        // Negative readings are clamped to 0, so an axis at -0.2 yields value 0.
        const float value = c.axes[axis] < 0.0f ? 0.0f : c.axes[axis];
        return {value >= appshell::kTriggerPressedValue, value};
    }

    // The window system's buttons and axes behind an element.
    const int kElementButtons[] = {appshell::kButtonA, appshell::kButtonX, appshell::kButtonB, appshell::kButtonY,
                                   appshell::kButtonLeftShoulder, appshell::kButtonRightShoulder};
    // The order must match bits 0 to 3 of the controller state, because the loop position is used
    // directly as the button index.
    const int kPadButtons[] = {appshell::kButtonDPadUp, appshell::kButtonDPadDown, appshell::kButtonDPadLeft,
                               appshell::kButtonDPadRight};
}

bool IosNewInputBackend::ElementChanged(ControllerElement element, const appshell::GameController& before,
                                        const appshell::GameController& now)
{
    using namespace appshell;
    switch (element)
    {
        case kElementLeftTrigger: return before.axes[kAxisTriggerLeft] != now.axes[kAxisTriggerLeft];
        case kElementRightTrigger: return before.axes[kAxisTriggerRight] != now.axes[kAxisTriggerRight];
        case kElementDPad:
            for (int b : kPadButtons)
                if (before.buttons[b] != now.buttons[b])
                    return true;
            return false;
        case kElementLeftThumbstick:
            return before.axes[kAxisLeftX] != now.axes[kAxisLeftX] || before.axes[kAxisLeftY] != now.axes[kAxisLeftY];
        case kElementRightThumbstick:
            return before.axes[kAxisRightX] != now.axes[kAxisRightX] || before.axes[kAxisRightY] != now.axes[kAxisRightY];
        case kElementCount: return false;
        // Reached only by the first six elements, whose order kElementButtons has to follow; the
        // triggers and everything after them have cases of their own.
        default: return before.buttons[kElementButtons[element]] != now.buttons[kElementButtons[element]];
    }
}

// Copies one element from the record's snapshot into its state and queues the whole state, so last
// must already hold the new reading. If two elements change in one frame, two events go out, and
// the first still shows the old value of the second.
void IosNewInputBackend::HandleControllerElement(int32_t instance, ControllerElement element)
{
    ControllerRecord* record = FindRecord(instance);
    if (record == nullptr)
        return;
    auto mapped = record->elements.find(element);
    if (mapped == record->elements.end())
        return;
    const appshell::GameController& c = record->last;
    IosControllerStateEvent& state = record->state;
    state.head.header.time = GetTimeSinceStartup();
    auto setButton = [&state](int index, ButtonReading reading) {
        if (reading.pressed)
            state.buttons |= 1u << index;
        else
            state.buttons &= ~(1u << index);
        state.buttonValues[index] = reading.value;
    };
    const int32_t index = mapped->second.index;
    switch (mapped->second.kind)
    {
        case 0:
            if (element == kElementLeftTrigger)
                setButton(index, ReadTrigger(c, appshell::kAxisTriggerLeft));
            else if (element == kElementRightTrigger)
                setButton(index, ReadTrigger(c, appshell::kAxisTriggerRight));
            else
                setButton(index, ReadButton(c, kElementButtons[element]));
            break;
        case 1:
            for (int i = 0; i < 4; ++i)
                setButton(i, ReadButton(c, kPadButtons[i]));
            break;
        case 3:
        {
            // Index 4 is the left stick and fills axes 0 and 1; the right stick, index 5, fills 2
            // and 3.
            const bool left = index == 4;
            const int first = left ? 0 : 2;
            state.axes[first] = c.axes[left ? appshell::kAxisLeftX : appshell::kAxisRightX];
            state.axes[first + 1] = StickY(c.axes[left ? appshell::kAxisLeftY : appshell::kAxisRightY]);
            break;
        }
        default: break;
    }
    Queue(state);
}

// The shell only counts pause presses, so a press and its release are queued together with the
// same time. The button is up again in the kept state afterwards, and later events do not repeat
// it.
void IosNewInputBackend::HandlePause(int32_t instance)
{
    ControllerRecord* record = FindRecord(instance);
    if (record == nullptr)
        return;
    IosControllerStateEvent& state = record->state;
    state.head.header.time = GetTimeSinceStartup();
    state.buttons |= 1u << kIosButtonPause;
    state.buttonValues[kIosButtonPause] = 1.0f;
    Queue(state);
    state.buttons &= ~(1u << kIosButtonPause);
    state.buttonValues[kIosButtonPause] = 0.0f;
    Queue(state);
}

void IosNewInputBackend::DeliverControllerChanges()
{
    if (!m_ControllersObserved)
        return;
    // Runs before the loop, so a controller that has just connected already has its record. That
    // record starts from the current snapshot, so a button held while connecting is not reported
    // until it changes.
    if (appshell::GetGameControllersGeneration() != m_ControllerGeneration)
        SyncControllers();
    for (const appshell::GameController& now : appshell::GetGameControllers())
    {
        ControllerRecord* record = FindRecord(now.instance);
        if (record == nullptr)
            continue;
        // A copy, because the next line overwrites the snapshot that the comparison needs.
        const appshell::GameController before = record->last;
        record->last = now;
        // Presses between two frames are not merged: a count going from 3 to 5 gives two press and
        // release pairs.
        for (uint32_t presses = before.pauseCount; presses != now.pauseCount; ++presses)
            HandlePause(now.instance);
        // The profile's handler hears every element change.
        if (record->elements.empty())
            continue;
        for (int e = 0; e < kElementCount; ++e)
            if (ElementChanged((ControllerElement)e, before, now))
                HandleControllerElement(now.instance, (ControllerElement)e);
    }
}

// Motion devices of the backend.

void IosNewInputBackend::InitializeMotionDevices()
{
    // The devices keep a reference to this member, so the manager is reset in place before they
    // are made. A sensor the hardware lacks leaves its pointer null, and DeliverMotionSamples
    // skips it.
    m_MotionManager = appshell::MotionManager();
    if (m_MotionManager.IsAccelerometerAvailable())
        m_Accelerometer = NewInputDevice<iphone::NewInput::AccelerometerDevice>(m_MotionManager);
    if (m_MotionManager.IsGyroAvailable())
        m_Gyroscope = NewInputDevice<iphone::NewInput::GyroscopeDevice>(m_MotionManager);
    if (m_MotionManager.IsDeviceMotionAvailable())
        m_Motion = NewInputDevice<iphone::NewInput::MotionDevice>(m_MotionManager);
}

void IosNewInputBackend::ShutdownMotionDevices()
{
    m_Accelerometer.reset();
    m_Gyroscope.reset();
    m_Motion.reset();
}

void IosNewInputBackend::DeliverMotionSamples()
{
    // Each sample carries the time it was taken.
    appshell::MotionVector vector;
    // The locals are shared by the reads below; a value is used only when the read just before it
    // returned true.
    double timestamp = 0;
    if (m_Accelerometer != nullptr && m_MotionManager.GetAccelerometerData(vector, timestamp))
        m_Accelerometer->HandleSample(vector, timestamp);
    if (m_Gyroscope != nullptr && m_MotionManager.GetGyroData(vector, timestamp))
        m_Gyroscope->HandleSample(vector, timestamp);
    appshell::DeviceMotion motion;
    if (m_Motion != nullptr && m_MotionManager.GetDeviceMotion(motion, timestamp))
        m_Motion->HandleSample(motion, timestamp);
}
