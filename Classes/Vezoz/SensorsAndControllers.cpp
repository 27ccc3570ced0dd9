/*
 * Feeds motion sensor readings and game controller state into the engine's input. Motion values
 * come from one manager that exists between start and stop, and are turned to match the interface
 * orientation before they are written. Controllers are polled: each poll first lets go of the keys
 * the previous one pressed, then presses those held now, so a release needs no event of its own.
 * Controller slot i is joystick i + 1 to the engine, in the key names, the axes and the reported
 * names alike.
 */
#include "Classes/Vezoz/SensorsAndControllers.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "Classes/UI/VezozView.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "Platform/AppShell/GameControllers.h"
#include "Platform/AppShell/MotionManager.h"
#include "PlatformDependent/iPhonePlayer/SensorBridge.h"
#include "PlatformDependent/iPhonePlayer/ShellServices.h"

namespace
{
    // Null while motion updates are stopped; the readers below check it before use.
    std::unique_ptr<appshell::MotionManager> s_Motion;
    // Nothing in the player sets it.
    const float kMotionUpdateInterval = 0.0f;

    // Keys pressed by the last poll, kept so that the next one can release them.
    std::vector<int32_t> s_PressedKeys;
    bool s_PauseFlags[4] = {false, false, false, false};
    void (*s_PollReplacement)() = nullptr;
    // The last write of the motion values made without a reading.
    struct StillWrite
    {
        bool valid = false;
        int orientation = 0;
        // The engine's count of gyro writes just after ours. A different count later means someone
        // else has changed the stored values.
        uint64_t writes = 0;
    };
    StillWrite s_StillWrite;

    IosShellVector3 Vector(const appshell::MotionVector& v) { return {(float)v.x, (float)v.y, (float)v.z}; }

    // A button that is up needs no call, since PollControllers has already released all keys from
    // the poll before. The buffer holds the longest case: two 11-character numbers and the fixed
    // text take 40 bytes with the terminator.
    void SetJoystickButton(int joystick, int button, bool pressed)
    {
        if (!pressed)
            return;
        char name[48];
        std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
        const int32_t key = IosPlayerGetKeyCode(name);
        // Joysticks past the key table's last have no key to hold.
        if (key == 0)
            return;
        s_PressedKeys.push_back(key);
        IosPlayerSetJoystickButton(key, true);
    }

    // The button number doubles as an axis number. Button 14 held on the first controller presses
    // "joystick 1 button 14" and sets axis 14 of joystick 1 to 1.
    void ReadControllerButton(int index, int button, bool pressed, float value)
    {
        SetJoystickButton(index + 1, button, pressed);
        IosPlayerSetJoystickAxis(index + 1, button, value);
    }

    void ReadButton(int index, int button, const appshell::GameController& c, int element)
    {
        ReadControllerButton(index, button, c.buttons[element], c.buttons[element] ? 1.0f : 0.0f);
    }

    // Negative travel counts as zero: a reading of -0.4 gives axis value 0. The button follows the
    // threshold while the axis keeps the analogue value.
    void ReadTrigger(int index, int button, const appshell::GameController& c, int axis)
    {
        const float value = c.axes[axis] < 0.0f ? 0.0f : c.axes[axis];
        ReadControllerButton(index, button, value >= appshell::kTriggerPressedValue, value);
    }

    // Compares the level the player was built for, so the same build polls the same buttons
    // whatever system it runs on.
    bool PlatformAtLeast(const char* level)
    {
        return appshell::CompareVersions(appshell::GetBundleInfo().platformLevel, level) >= 0;
    }

    void PollControllers()
    {
        for (int32_t key : s_PressedKeys)
            IosPlayerSetJoystickButton(key, false);
        s_PressedKeys.clear();
        std::vector<appshell::GameController>& controllers = appshell::GetGameControllers();
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            // Taken by reference because the loop below uses up the controller's pausePresses; a
            // copy would see the same presses again at the next poll.
            appshell::GameController& c = controllers[i];
            const int j = (int)i;
            // The pause handler: each press toggles the slot's flag.
            for (; c.pausePresses > 0; --c.pausePresses)
                if (j < 4)
                    s_PauseFlags[j] = !s_PauseFlags[j];
            using namespace appshell;
            // Pairs of the engine's button number and the controller element it reads.
            const int buttons[][2] = {{4, kButtonDPadUp}, {5, kButtonDPadRight}, {6, kButtonDPadDown}, {7, kButtonDPadLeft},
                                      {14, kButtonA},     {13, kButtonB},        {12, kButtonY},       {15, kButtonX},
                                      {8, kButtonLeftShoulder}, {9, kButtonRightShoulder}};
            if (c.extendedProfile)
            {
                for (const auto& b : buttons)
                    ReadButton(j, b[0], c, b[1]);
                ReadTrigger(j, 10, c, kAxisTriggerLeft);
                ReadTrigger(j, 11, c, kAxisTriggerRight);
                if (PlatformAtLeast("12.1"))
                {
                    ReadButton(j, 17, c, kButtonLeftStick);
                    ReadButton(j, 18, c, kButtonRightStick);
                }
                if (PlatformAtLeast("13"))
                {
                    ReadButton(j, 16, c, kButtonStart);
                    // As button 0 this also writes 0 or 1 to axis 0, which belongs to the left
                    // stick. The stick has to be written after it, as happens below, or the back
                    // button would replace its position.
                    ReadButton(j, 0, c, kButtonBack);
                }
                // The window system's y axes point down already.
                IosPlayerSetJoystickAxis(j + 1, 0, c.axes[kAxisLeftX]);
                IosPlayerSetJoystickAxis(j + 1, 1, c.axes[kAxisLeftY]);
                IosPlayerSetJoystickAxis(j + 1, 2, c.axes[kAxisRightX]);
                IosPlayerSetJoystickAxis(j + 1, 3, c.axes[kAxisRightY]);
            }
            else
            {
                // The basic profile has its directional pad stand in for the left stick. Opposite
                // directions cancel: right alone gives 1, right and left together 0. Down is
                // positive, as on the sticks.
                const float x = (c.buttons[kButtonDPadRight] ? 1.0f : 0.0f) - (c.buttons[kButtonDPadLeft] ? 1.0f : 0.0f);
                const float y = (c.buttons[kButtonDPadDown] ? 1.0f : 0.0f) - (c.buttons[kButtonDPadUp] ? 1.0f : 0.0f);
                IosPlayerSetJoystickAxis(j + 1, 0, x);
                IosPlayerSetJoystickAxis(j + 1, 1, y);
                for (const auto& b : buttons)
                    ReadButton(j, b[0], c, b[1]);
            }
            // The window system's controllers carry no motion object.
            if (j < 4)
            {
                // Goes past ReadControllerButton on purpose, as that would overwrite axis 0 with
                // the button's value. Clearing the flag afterwards holds the pause button for one
                // poll only.
                SetJoystickButton(j + 1, 0, s_PauseFlags[j]);
                s_PauseFlags[j] = false;
            }
        }
    }
}

void IosShellSetGyroscopeSupport(bool enabled)
{
    IosShellSetGyroscopeFeature(enabled);
}

// May be called again while running: gyroscope and device motion are started once more, which
// picks up a feature switched on since. The accelerometer starts only with a new manager, so a
// changed frequency takes effect after a stop and a start.
void IosShellStartMotionUpdates()
{
    const bool made = s_Motion == nullptr;
    if (made)
        s_Motion = std::make_unique<appshell::MotionManager>();
    if (IosShellGyroscopeFeatureEnabled())
    {
        if (s_Motion->IsGyroAvailable())
        {
            s_Motion->StartGyroUpdates();
            s_Motion->SetGyroUpdateInterval(kMotionUpdateInterval);
        }
        if (s_Motion->IsDeviceMotionAvailable())
        {
            s_Motion->StartDeviceMotionUpdates();
            s_Motion->SetDeviceMotionUpdateInterval(kMotionUpdateInterval);
        }
    }
    const int32_t frequency = IosPlayerAccelerometerFrequency();
    // The frequency test also guards the division: 60 gives an interval of about 0.0167 seconds,
    // and 0 leaves the accelerometer off.
    if (made && s_Motion->IsAccelerometerAvailable() && frequency > 0)
    {
        s_Motion->SetAccelerometerUpdateInterval(1.0f / (float)frequency);
        s_Motion->StartAccelerometerUpdates();
    }
}

void IosShellStopMotionUpdates()
{
    if (s_Motion == nullptr)
        return;
    s_Motion->StopGyroUpdates();
    s_Motion->StopDeviceMotionUpdates();
    s_Motion->StopAccelerometerUpdates();
    // Dropping the manager makes the next start count as a first one, which is what starts the
    // accelerometer again.
    s_Motion.reset();
}

const appshell::MotionManager* IosShellGetMotionManager()
{
    return s_Motion.get();
}

bool IosShellIsGyroAvailable()
{
    return s_Motion != nullptr && s_Motion->IsGyroAvailable();
}

int IosShellInterfaceOrientation()
{
    const VezozView* view = IosShellVezozView();
    // Without a view the answer is 1, which the orientation functions below treat as no turn.
    return view != nullptr ? view->contentOrientation() : 1;
}

// Turns a vector about the z axis. Orientation 2 is a half turn; 3 takes (1, 0, 0) to (0, 1, 0)
// and 4 takes it to (0, -1, 0), so 3 and 4 undo each other. z stays as it is.
IosShellVector3 IosShellCompensateOrientation(IosShellVector3 v, int orientation)
{
    switch (orientation)
    {
        case 2: return {-v.x, -v.y, v.z};
        case 3: return {-v.y, v.x, v.z};
        case 4: return {v.y, -v.x, v.z};
        default: return v;
    }
}

// Multiplies the attitude on the right by a turn about z, written out per case; k is the sine and
// cosine of 45 degrees. The identity (0, 0, 0, 1) becomes (0, 0, 1, 0) for 2 and (0, 0, k, -k) for
// 3. Length is kept, and a quaternion and its negative mean the same rotation.
IosShellQuaternion IosShellOrientAttitude(IosShellQuaternion q, int orientation)
{
    const float k = 0.70710677f;
    switch (orientation)
    {
        case 2: return {q.y, -q.x, q.w, -q.z};
        case 3: return {k * (q.y - q.x), -k * (q.x + q.y), k * (q.w - q.z), -k * (q.w + q.z)};
        case 4: return {-k * (q.x + q.y), k * (q.x - q.y), -k * (q.z + q.w), k * (q.z - q.w)};
        default: return q;
    }
}

IosShellQuaternion RotationBetweenVectors(IosShellVector3 a, IosShellVector3 b)
{
    const float la = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    const float lb = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
    // A vector this short has no usable direction, and dividing by its length would blow up.
    if (la < 1.1920929e-7f || lb < 1.1920929e-7f)
        return {0, 0, 0, 1};
    a = {a.x / la, a.y / la, a.z / la};
    b = {b.x / lb, b.y / lb, b.z / lb};
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d >= 0.99999899f)
        return {0, 0, 0, 1};
    if (d < -0.99999899f)
        return {0, 0, 1, 0};
    // s is twice the cosine of half the angle, so w is s / 2. For (1, 0, 0) to (0, 1, 0), d is 0,
    // s is 1.414 and the cross product is (0, 0, 1), giving (0, 0, 0.707, 0.707), a quarter turn
    // about z.
    const float s = std::sqrt(2.0f * (d + 1.0f));
    IosShellQuaternion q{(a.y * b.z - a.z * b.y) / s, (a.z * b.x - a.x * b.z) / s, (a.x * b.y - a.y * b.x) / s, s * 0.5f};
    const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / n, q.y / n, q.z / n, q.w / n};
}

void IosShellReadDeviceMotion()
{
    appshell::MotionVector rate;
    appshell::DeviceMotion motion;
    bool read = false;
    // The two sensors are read apart; if only one delivers, the other's values are written as
    // defaults and the write still counts as a reading.
    if (s_Motion != nullptr)
    {
        if (s_Motion->GetGyroData(rate))
            read = true;
        else
            rate = appshell::MotionVector();
        if (s_Motion->GetDeviceMotion(motion))
            read = true;
        else
            motion = appshell::DeviceMotion();
    }
    const int orientation = IosShellInterfaceOrientation();
    // Without a reading (a device without the sensors, a headless run) the
    // values depend on the orientation alone: while it and the stored values
    // stay as the last such write left them, writing them again changes nothing.
    if (!read && s_StillWrite.valid && s_StillWrite.orientation == orientation && s_StillWrite.writes == IosPlayerGyroWrites())
        return;
    const IosShellVector3 gyro = IosShellCompensateOrientation(Vector(rate), orientation);
    const IosShellVector3 unbiased = IosShellCompensateOrientation(Vector(motion.rotationRate), orientation);
    const IosShellVector3 user = IosShellCompensateOrientation(Vector(motion.userAcceleration), orientation);
    const IosShellVector3 gravity = IosShellCompensateOrientation(Vector(motion.gravity), orientation);
    const IosShellQuaternion attitude = IosShellOrientAttitude(
        {(float)motion.attitude.x, (float)motion.attitude.y, (float)motion.attitude.z, (float)motion.attitude.w}, orientation);
    IosPlayerSetGyroRotationRate(gyro.x, gyro.y, gyro.z);
    IosPlayerSetGyroRotationRateUnbiased(unbiased.x, unbiased.y, unbiased.z);
    IosPlayerSetUserAcceleration(user.x, user.y, user.z);
    IosPlayerSetGravity(gravity.x, gravity.y, gravity.z);
    IosPlayerSetAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
    // The count is taken after the five setters, so that it includes them. A write from a real
    // reading is stored as not valid, so the first call without a reading after it writes once
    // more.
    s_StillWrite = {!read, orientation, IosPlayerGyroWrites()};
}

void IosShellReadAccelerometer()
{
    appshell::MotionVector acceleration;
    double timestamp = 0;
    // Without a new reading the engine keeps its last acceleration, unlike the gyroscope values,
    // which go back to defaults.
    if (s_Motion == nullptr || !s_Motion->GetAccelerometerData(acceleration, timestamp))
        return;
    const IosShellVector3 v = IosShellCompensateOrientation(Vector(acceleration), IosShellInterfaceOrientation());
    IosPlayerSetAcceleration(v.x, v.y, v.z, timestamp);
}

int IosShellMaxAccelerationEvents()
{
    return 120;
}

bool IosShellUnsupportedFeatureQuery()
{
    return false;
}

// A replacement takes over the whole poll, and setting null brings the built-in one back.
void IosShellPollGameControllers()
{
    if (s_PollReplacement != nullptr)
        s_PollReplacement();
    else
        PollControllers();
}

void IosShellSetGameControllerPoll(void (*poll)())
{
    s_PollReplacement = poll;
}

std::string IosShellGameControllerName(const appshell::GameController* controller, int index)
{
    if (controller == nullptr)
        return "unknown";
    // The vendor name is tested first, so a forwarded controller is "unknown" even when attached.
    // An attached extended one called Pad at index 0 reads "[extended,wired] joystick 1 by Pad".
    const char* connection = controller->vendorName.find("Forwarded") != std::string::npos ? "unknown"
                             : controller->attached                                         ? "wired"
                                                                                            : "wireless";
    return std::string("[") + (controller->extendedProfile ? "extended" : "basic") + "," + connection + "] joystick " +
           std::to_string(index + 1) + " by " + controller->vendorName;
}

// Walks the same list in the same order as PollControllers, so entry i names the controller polled
// as joystick i + 1.
std::vector<std::string> IosShellGameControllerNames()
{
    std::vector<std::string> names;
    const std::vector<appshell::GameController>& controllers = appshell::GetGameControllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        names.push_back(IosShellGameControllerName(&controllers[i], (int)i));
    return names;
}
