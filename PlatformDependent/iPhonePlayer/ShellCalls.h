#pragma once

// What the player's platform layer asks of the application shell: the
// displays and their GL contexts, the present, the quit, the bundle, the
// rendering view, the motion sensors and the game controllers. The shell
// answers (Classes/VezozAppController*.cpp, Classes/Vezoz/DisplayManager.cpp,
// GlesHelper.cpp, SensorsAndControllers.cpp); its own headers include this
// one.

#include <cstdint>
#include <string>
#include <vector>

namespace appshell
{
    class GLContext;
    class Screen;
    class View;
}
struct IosGLESPresentRecord;
struct RenderSurfaceBase;

// The displays.
void IosShellDisplaySystemSize(appshell::Screen* screen, int32_t* width, int32_t* height);
void IosShellDisplayRenderingSize(appshell::Screen* screen, int32_t* width, int32_t* height);
// The engine buffers of a connected screen's surface; false while it has none.
bool IosShellDisplayEngineBuffers(appshell::Screen* screen, RenderSurfaceBase** color, RenderSurfaceBase** depth);
appshell::GLContext* IosShellMainDisplayContextGLES();
void IosShellEnumerateDisplays();

// The shell's life and its rendering.
// Ends the shell; without a quit handler the process exits with the status.
void IosShellQuit(int status = 0);
void IosShellNotifyGfxInited();
// The OpenGL ES device's present: the record is kept (the last one is
// readable), then the displays present.
void IosShellPresent(const IosGLESPresentRecord& record);
// The rendering API the shell chose.
int32_t VezozSelectedRenderingAPI();
// The context the rendering-API choice made (OpenGL ES), else null.
appshell::GLContext* IosShellSelectedGLContext();
void IosShellInitMainDisplayRendering();
// The rendering view that measures touches; null before the shell has one.
const appshell::View* IosShellRenderingView();
// The application bundle: the executable's folder unless one was set (tests
// run the player on bundles they write).
const char* IosShellGetBundlePath();

// The engine's plain access to the current context (the state cache is not
// told).
void IosShellSetCurrentGLContext(appshell::GLContext* context);
appshell::GLContext* IosShellCurrentGLContext();

// The motion sensors and the game controllers. The motion manager is made
// on the first start; the accelerometer starts on that first call only, with
// interval 1 / "accelerometerFrequency" when the frequency is above 0.
void IosShellStartMotionUpdates();
bool IosShellIsGyroAvailable();
void IosShellReadDeviceMotion();
void IosShellReadAccelerometer();
// Every poll first releases the buttons of the previous one, then reports
// the buttons held now and the axes.
void IosShellPollGameControllers();
std::vector<std::string> IosShellGameControllerNames();
