#include "PlatformDependent/iPhonePlayer/SensorBridge.h"

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"
#include "PlatformDependent/iPhonePlayer/IosNewInputBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/TouchTable.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Misc/PlayerSettings.h"

namespace
{
    bool LegacyInputWanted()
    {
        const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
        return settings == nullptr || !settings->disableOldInputManagerSupport;
    }
}

void IosPlayerSetGyroRotationRate(float x, float y, float z) { IosPlayerStoreGyroRotationRate(x, y, z); }
void IosPlayerSetGyroRotationRateUnbiased(float x, float y, float z) { IosPlayerStoreGyroRotationRateUnbiased(x, y, z); }
void IosPlayerSetGravity(float x, float y, float z) { IosPlayerStoreGravity(x, y, z); }
void IosPlayerSetUserAcceleration(float x, float y, float z) { IosPlayerStoreUserAcceleration(x, y, z); }
void IosPlayerSetAttitude(float x, float y, float z, float w) { IosPlayerStoreAttitude(x, y, z, w); }
uint64_t IosPlayerGyroWrites() { return IosPlayerGyroSampleWrites(); }

void IosPlayerSetAcceleration(float x, float y, float z, double timestamp)
{
    IosPlayerAddAccelerationSample(x, y, z, timestamp);
}

bool IosPlayerIsGyroAvailable()
{
    return IosShellIsGyroAvailable();
}

int32_t IosPlayerAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsIfLoaded();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

void IosPlayerSetKeyState(int32_t key, bool pressed)
{
    if (IosNewInputBackend* backend = IosPlayerGetNewInputBackend())
        backend->HandleKey(key, pressed);
    if (LegacyInputWanted())
        IosPlayerInputSetKey(key, pressed);
}

void IosPlayerHandleKeyCommand(const void* command)
{
    IosNewInputBackend* backend = IosPlayerGetNewInputBackend();
    if (backend != nullptr && command != nullptr)
        backend->HandleKeyCommandText(*static_cast<const appshell::KeyStroke*>(command));
}

int32_t IosPlayerGetKeyCode(const char* name)
{
    if (name == nullptr || *name == 0)
        return 0;
    return GetKeyCodeForName(name);
}

void IosPlayerSetJoystickButton(int32_t key, bool pressed)
{
    if (LegacyInputWanted())
        IosPlayerInputSetKey(key, pressed);
}

void IosPlayerSetJoystickAxis(int32_t joystick, int32_t axis, float value)
{
    IosPlayerInputSetJoystickPosition(joystick, axis, value);
}

void IosPlayerGetJoystickNames(std::vector<core::string>& names)
{
    names.clear();
    for (const std::string& name : IosShellGameControllerNames())
        names.push_back(core::string(name.c_str()));
}
