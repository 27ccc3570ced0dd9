#pragma once

// The shell's motion sensors and game controllers, read once per frame for
// the engine: sensor readings turned into the interface's frame of
// reference (so "up" follows the rotated screen), and every controller a
// numbered joystick (the controller at list index j is joystick j + 1) with
// named buttons and numbered axes. Main thread only.

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/ShellCalls.h"

namespace appshell
{
    class MotionManager;
    struct GameController;
}

struct IosShellVector3
{
    float x, y, z;
};
struct IosShellQuaternion
{
    float x, y, z, w;
};

void IosShellSetGyroscopeSupport(bool enabled);
void IosShellStopMotionUpdates();
// Null before the first start and after the stop.
const appshell::MotionManager* IosShellGetMotionManager();
int IosShellMaxAccelerationEvents();
bool IosShellUnsupportedFeatureQuery();

// A test's poll in place of the controllers' (null: the controllers').
void IosShellSetGameControllerPoll(void (*poll)());
std::string IosShellGameControllerName(const appshell::GameController* controller, int index);

// The interface orientation of the rendering view (1 portrait when none).
int IosShellInterfaceOrientation();
IosShellVector3 IosShellCompensateOrientation(IosShellVector3 v, int orientation);
IosShellQuaternion IosShellOrientAttitude(IosShellQuaternion q, int orientation);
IosShellQuaternion RotationBetweenVectors(IosShellVector3 a, IosShellVector3 b);
