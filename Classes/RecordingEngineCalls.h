#pragma once

// The engine's calls of the window shell that the engine does not offer
// yet: recording stand-ins with settable answers, replaced one by one by the
// engine's own forms. The rendering-API list is answered from the build
// settings' graphics API list.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/AppShell/Views.h"

struct RecordingEngineCalls
{
    int32_t antiAliasing = 1;
    bool disableDepthAndStencil = false;
    bool linearColorSpace = false;
    bool wideColorGamut = false;
    bool memorylessDepth = false;
    bool metalFramebufferOnly = false;
    // The Metal stand-in's device; null: Metal cannot be created.
    void* (*createMetalDevice)() = nullptr;
    // The calls made, in order ("IosPlayerRecreateRenderingSurface", ...).
    std::vector<std::string> calls;
    int touchEvents[4] = {0, 0, 0, 0};
};
RecordingEngineCalls& GetRecordingEngineCalls();
void ResetRecordingEngineCalls();

// Renderer 16 is Metal (4), 11 OpenGL ES 3 (3), 8 OpenGL ES 2 (2); others are
// skipped; nothing mapped gives OpenGL ES 2 alone.
int IosPlayerMapRenderingApis(const int32_t* renderers, int count, int max, int* apis);
int IosPlayerGetRenderingApis(int max, int* apis);
int32_t IosPlayerGetAntiAliasing(int32_t defaultValue);
bool IosPlayerDisableDepthAndStencil();
bool IosPlayerIsLinearColorSpace();
bool IosPlayerIsWideColorGamut();
bool IosPlayerUseMemorylessDepth();
bool IosPlayerMetalFramebufferOnly();
void IosPlayerRecreateRenderingSurface(const void* colorBuffer, const void* depthBuffer);
void IosPlayerOrientationChanged();
bool IosPlayerIsAutorotating();
bool IosPlayerAutorotationChanged();
void IosPlayerTouchesBegan(const std::vector<appshell::Touch>& touches);
void IosPlayerTouchesMoved(const std::vector<appshell::Touch>& touches);
void IosPlayerTouchesEnded(const std::vector<appshell::Touch>& touches);
void IosPlayerTouchesCancelled(const std::vector<appshell::Touch>& touches);
