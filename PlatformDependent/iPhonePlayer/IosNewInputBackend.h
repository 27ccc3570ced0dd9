#pragma once

// The player's producer for the event-based input backend: the touchscreen
// and pen, the hardware keyboard, the game controllers and the motion
// sensors as devices whose changes are queued as state and text events.
// Created by input start when the player settings ask for it. Main thread
// only.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/AppShell/GameControllers.h"
#include "Platform/AppShell/MotionManager.h"
#include "Platform/AppShell/Views.h"
#include "Runtime/Input/NativeInputSystemBackend.h"
#include "Runtime/Utilities/DenseHashMap.h"

inline constexpr uint32_t kTouchStateFormat = InputFourCC("TOUC");
inline constexpr uint32_t kPenStateFormat = InputFourCC("PEN ");
inline constexpr uint32_t kKeyboardStateFormat = InputFourCC("KEYS");
inline constexpr uint32_t kControllerStateFormat = InputFourCC("IGC ");
inline constexpr uint32_t kAccelerometerStateFormat = InputFourCC("ACCL");
inline constexpr uint32_t kGyroscopeStateFormat = InputFourCC("GYRO");
inline constexpr uint32_t kGravityStateFormat = InputFourCC("GRV ");
inline constexpr uint32_t kAttitudeStateFormat = InputFourCC("ATTD");
inline constexpr uint32_t kLinearAccelerationStateFormat = InputFourCC("LACC");

#pragma pack(push, 1)
struct IosTouchStateEvent
{
    InputStateEventHeader head;
    int32_t touchId;
    // Pixels, origin bottom-left.
    float position[2];
    float delta[2];
    float pressure;
    float radius[2];
    // 1 began, 2 moved, 3 ended, 4 cancelled.
    uint8_t phase;
    uint8_t unused[2];
    // Bit 0: an indirect touch.
    uint8_t flags;
};
struct IosPenStateEvent
{
    InputStateEventHeader head;
    float position[2];
    float delta[2];
    float tilt[2];
    float pressure;
    float unused;
    // Bit 0: the tip is down.
    uint16_t buttons;
    uint16_t unused2;
};
struct IosKeyboardStateEvent
{
    InputStateEventHeader head;
    // Bit n is bit n % 8 of byte n / 8.
    uint8_t keys[16];
};
struct IosControllerStateEvent
{
    InputStateEventHeader head;
    uint32_t buttons;
    float buttonValues[16];
    // Left stick x, y, right stick x, y; up is positive.
    float axes[4];
};
struct IosVector3StateEvent
{
    InputStateEventHeader head;
    float value[3];
};
struct IosQuaternionStateEvent
{
    InputStateEventHeader head;
    float value[4];
};
#pragma pack(pop)
static_assert(sizeof(IosTouchStateEvent) == 60 && offsetof(IosTouchStateEvent, phase) == 56 &&
                  offsetof(IosTouchStateEvent, flags) == 59,
              "the touch state event is 60 bytes");
static_assert(sizeof(IosPenStateEvent) == 60 && offsetof(IosPenStateEvent, pressure) == 48 &&
                  offsetof(IosPenStateEvent, buttons) == 56,
              "the pen state event is 60 bytes");
static_assert(sizeof(IosKeyboardStateEvent) == 40, "the keyboard state event is 40 bytes");
static_assert(sizeof(IosControllerStateEvent) == 108 && offsetof(IosControllerStateEvent, axes) == 92,
              "the controller state event is 108 bytes");
static_assert(sizeof(IosVector3StateEvent) == 36 && sizeof(IosQuaternionStateEvent) == 40,
              "the motion state events are 36 and 40 bytes");

// The controller button indices of the controller state.
enum IosControllerButton
{
    kIosButtonDPadUp,
    kIosButtonDPadDown,
    kIosButtonDPadLeft,
    kIosButtonDPadRight,
    kIosButtonLeftStick,
    kIosButtonRightStick,
    kIosButtonLeftShoulder,
    kIosButtonRightShoulder,
    kIosButtonLeftTrigger,
    kIosButtonRightTrigger,
    kIosButtonX,
    kIosButtonY,
    kIosButtonA,
    kIosButtonB,
    kIosButtonPause,
};

// Device objects carry the input memory label.
struct IosInputDeviceDelete
{
    template<class T>
    void operator()(T* device) const;
};
template<class T>
using IosInputDevicePtr = std::unique_ptr<T, IosInputDeviceDelete>;

namespace iphone
{
    namespace NewInput
    {
        // A motion sensor as a device: enabled and disabled, asked whether
        // it is enabled and given its sampling frequency through IOCTL;
        // while enabled each sample is queued as a state event.
        class MotionSensorDevice : public InputDeviceCallbacks
        {
        public:
            void Poll() override {}
            bool NeedsPolling() override { return false; }
            int64_t IOCTL(uint32_t code, void* buffer, int32_t size) override;

        protected:
            explicit MotionSensorDevice(appshell::MotionManager& manager) : m_Manager(manager) {}
            virtual void Start() = 0;
            virtual void Stop() = 0;
            virtual bool IsActive() const = 0;
            virtual void SetInterval(double seconds) = 0;
            appshell::MotionManager& m_Manager;
        };

        // A sensor of one three-component reading (acceleration, rotation
        // rate) as one device.
        class Vector3SensorDevice : public MotionSensorDevice
        {
        public:
            ~Vector3SensorDevice() override;
            // The sample handler; timestamp on the process clock.
            void HandleSample(const appshell::MotionVector& reading, double timestamp);
            int32_t GetDeviceId() const { return m_Event.head.header.deviceId; }

        protected:
            Vector3SensorDevice(appshell::MotionManager& manager, const char* type, uint32_t stateFormat);

        private:
            IosVector3StateEvent m_Event;
        };

        class AccelerometerDevice : public Vector3SensorDevice
        {
        public:
            explicit AccelerometerDevice(appshell::MotionManager& manager)
                : Vector3SensorDevice(manager, "Accelerometer", kAccelerometerStateFormat) {}
            ~AccelerometerDevice() override { Stop(); }

        protected:
            void Start() override { m_Manager.StartAccelerometerUpdates(); }
            void Stop() override { m_Manager.StopAccelerometerUpdates(); }
            bool IsActive() const override { return m_Manager.IsAccelerometerActive(); }
            void SetInterval(double seconds) override { m_Manager.SetAccelerometerUpdateInterval(seconds); }
        };

        class GyroscopeDevice : public Vector3SensorDevice
        {
        public:
            explicit GyroscopeDevice(appshell::MotionManager& manager)
                : Vector3SensorDevice(manager, "Gyroscope", kGyroscopeStateFormat) {}
            ~GyroscopeDevice() override { Stop(); }

        protected:
            void Start() override { m_Manager.StartGyroUpdates(); }
            void Stop() override { m_Manager.StopGyroUpdates(); }
            bool IsActive() const override { return m_Manager.IsGyroActive(); }
            void SetInterval(double seconds) override { m_Manager.SetGyroUpdateInterval(seconds); }
        };

        // Device motion: three devices (gravity, attitude, linear
        // acceleration) over one callbacks object.
        class MotionDevice : public MotionSensorDevice
        {
        public:
            explicit MotionDevice(appshell::MotionManager& manager);
            ~MotionDevice() override;
            void HandleSample(const appshell::DeviceMotion& motion, double timestamp);

        protected:
            void Start() override { m_Manager.StartDeviceMotionUpdates(); }
            void Stop() override { m_Manager.StopDeviceMotionUpdates(); }
            bool IsActive() const override { return m_Manager.IsDeviceMotionActive(); }
            void SetInterval(double seconds) override { m_Manager.SetDeviceMotionUpdateInterval(seconds); }

        private:
            IosVector3StateEvent m_Gravity;
            IosQuaternionStateEvent m_Attitude;
            IosVector3StateEvent m_LinearAcceleration;
        };
    }
}

class IosNewInputBackend
{
public:
    IosNewInputBackend();
    ~IosNewInputBackend();
    IosNewInputBackend(const IosNewInputBackend&) = delete;
    IosNewInputBackend& operator=(const IosNewInputBackend&) = delete;

    bool Initialize();
    void Shutdown();

    // Touches.
    void HandleTouches(const appshell::TouchSet& touches);
    void HandlePenTouch(const appshell::Touch& touch);

    // The keyboard.
    void InitializeKeyboard();
    void HandleKey(int32_t keyCode, bool down);
    void HandleKeyCommandText(const appshell::KeyStroke& command);

    // Game controllers.
    void InitializeGameControllers();
    void SyncControllers();
    // What the controllers' notifications and handlers would deliver on the
    // main queue, once per frame: connections since the last look, element
    // value changes and pause presses.
    void DeliverControllerChanges();

    // Motion sensors.
    void InitializeMotionDevices();
    void ShutdownMotionDevices();
    // The samples of the enabled sensors, once per frame (the sensors are
    // read by polling).
    void DeliverMotionSamples();

    // Once per frame from the input step, whatever the legacy input does.
    void Update();

    int32_t GetTouchscreenDeviceId() const { return m_TouchscreenDeviceId; }
    int32_t GetPenDeviceId() const { return m_PenDeviceId; }
    int32_t GetKeyboardDeviceId() const { return m_KeyboardEvent.head.header.deviceId; }
    int32_t GetLastTouchId() const { return m_LastTouchId; }
    void SetLastTouchIdForTesting(int32_t id) { m_LastTouchId = id; }
    const int32_t* GetKeyboardKeyMap() const { return m_KeyboardKeyMap; }
    // The device id of a controller (its window-system instance), 0 when it
    // has no record.
    int32_t GetControllerDeviceId(int32_t instance) const;
    const appshell::MotionManager& GetMotionManager() const { return m_MotionManager; }
    iphone::NewInput::AccelerometerDevice* GetAccelerometer() { return m_Accelerometer.get(); }
    iphone::NewInput::GyroscopeDevice* GetGyroscope() { return m_Gyroscope.get(); }
    iphone::NewInput::MotionDevice* GetMotion() { return m_Motion.get(); }

    // Tests: the next Initialize reports failure.
    static void SetInitializeFailsForTesting(bool fails);

private:
    enum ControllerElement
    {
        kElementA,
        kElementX,
        kElementB,
        kElementY,
        kElementLeftShoulder,
        kElementRightShoulder,
        kElementLeftTrigger,
        kElementRightTrigger,
        kElementDPad,
        kElementLeftThumbstick,
        kElementRightThumbstick,
        kElementCount
    };
    struct MappedElement
    {
        int32_t kind; // 0 button, 1 direction pad, 3 thumbstick
        int32_t index;
    };
    struct ControllerRecord
    {
        int32_t instance = -1;
        IosControllerStateEvent state;
        std::map<ControllerElement, MappedElement> elements;
        bool seen = false;
        // The controller as last delivered, to find the changed elements.
        appshell::GameController last;
    };
    struct PointerHasher
    {
        uint32_t operator()(const appshell::Touch* touch) const
        {
            return (uint32_t)(((uint64_t)(uintptr_t)touch * 0x9E3779B97F4A7C15ull) >> 32);
        }
    };

    bool AllocateTouchId(const appshell::Touch* touch, int32_t& id);
    bool ReleaseTouchId(const appshell::Touch* touch, int32_t& id);
    void SetupControllerHandlers(int32_t instance);
    void HandleControllerElement(int32_t instance, ControllerElement element);
    void HandlePause(int32_t instance);
    ControllerRecord* FindRecord(int32_t instance);
    static bool ElementChanged(ControllerElement element, const appshell::GameController& before,
                               const appshell::GameController& now);

    int32_t m_LastTouchId;
    int32_t m_TouchscreenDeviceId;
    DenseHashMap<const appshell::Touch*, int32_t, PointerHasher> m_TouchIds;
    int32_t m_PenDeviceId;
    int32_t m_KeyboardKeyMap[311];
    IosKeyboardStateEvent m_KeyboardEvent;
    std::map<int32_t, ControllerRecord> m_Controllers;
    uint32_t m_ControllerGeneration;
    bool m_ControllersObserved;
    IosPenStateEvent m_PenEvent;
    appshell::MotionManager m_MotionManager;
    IosInputDevicePtr<iphone::NewInput::AccelerometerDevice> m_Accelerometer;
    IosInputDevicePtr<iphone::NewInput::GyroscopeDevice> m_Gyroscope;
    IosInputDevicePtr<iphone::NewInput::MotionDevice> m_Motion;
};

// Converts a point of a view to screen pixels, origin bottom-left.
void ViewPointToScreenPixels(appshell::Point point, const appshell::View* view, float out[2]);
// A time on the process clock (the touches' and samples' timestamps) on the
// events' clock.
double UIKitTimeToInputTime(double timestamp);

// The backend input start made, or null.
IosNewInputBackend* IosPlayerGetNewInputBackend();
