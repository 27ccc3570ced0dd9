#pragma once

// The engine calls the window shell makes, in one place: the engine's
// surface and display functions, and the shell's own answers the engine has
// no form of yet (the Metal stand-in's device, the main GL context).

#include "Platform/AppShell/Views.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/RenderSurfaceBridge.h"

namespace appshell
{
    class GLContext;
}
struct VezozDisplaySurfaceBase;

// The Metal stand-in's device maker, and what gives the made device back
// when the API is released (null: nothing); a null maker (the default):
// Metal cannot be created.
void IosShellSetMetalDeviceFactory(void* (*create)(), void (*release)(void*) = nullptr);
void* IosShellCreateMetalDevice();
void IosShellReleaseMetalDevice(void* device);
// The player's maker on this system: the Metal stand-in's default device,
// released with its reference.
void* IosShellCreateStandInMetalDevice();
void IosShellReleaseStandInMetalDevice(void* device);
// The engine's main GL context; null (the default): the one the API choice
// made.
void IosShellSetMainGLContext(appshell::GLContext* context);
appshell::GLContext* IosPlayerGetMainGLContext();

// The engine's descriptions of a display surface's target (its sample
// count) and system sizes (one sample).
DisplaySurfaceDesc TargetSurfaceDesc(const VezozDisplaySurfaceBase& surface);
DisplaySurfaceDesc SystemSurfaceDesc(const VezozDisplaySurfaceBase& surface);

bool IosPlayerIsAutorotating();
bool IosPlayerAutorotationChanged();
