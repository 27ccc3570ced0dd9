#include "Runtime/Application/Player/PlayerRenderFrame.h"

#include "Runtime/Application/Player/PlayerLoop.h"
#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/ScriptableRuntimeReflectionSystem/ScriptableRuntimeReflectionSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderPasses.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/PlatformServices.h"

namespace
{
    // The splash draws from its first frame on; the first drawing that finds
    // it finished lets its logo go, and after that nothing is drawn.
    bool s_SplashEnded = false;

    void DrawSplashScreenWhileShowing()
    {
        if (!EngineSplashScreen::IsEnabled())
            return;
        const bool finished = EngineSplashScreen::GetState() == EngineSplashScreen::kFinished;
        if (finished && s_SplashEnded)
            return;
        EngineSplashScreen::Render();
        s_SplashEnded = finished;
    }
}

namespace
{
    // A display's cameras, then its overlay and, with sRGB writing off, its
    // GUI (and the splash screen of the player's own frames).
    void RenderDisplay(GfxDevice& device, int32_t displayIndex, bool withSplash)
    {
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->RenderDisplayCameras(displayIndex, nullptr);
        if (PlayerLoopDisplayHookFunction overlay = GetPlayerLoopDisplayHook(kHookDisplayOverlay))
            overlay(displayIndex);
        const bool sRGBWrite = device.GetSRGBWrite();
        device.SetSRGBWrite(false);
        if (PlayerLoopDisplayHookFunction gui = GetPlayerLoopDisplayHook(kHookDisplayGUI))
            gui(displayIndex);
        if (withSplash)
            DrawSplashScreenWhileShowing();
        device.SetSRGBWrite(sRGBWrite);
    }
}

void PlayerRenderDisplay(int32_t displayIndex)
{
    if (GfxDevice* device = GetGfxDevicePtr())
        RenderDisplay(*device, displayIndex, false);
}

void PlayerRenderFrame(bool present)
{
    GfxDevice* device = GetGfxDevicePtr();
    if (device == nullptr)
        return;
    while (!device->IsValidState())
    {
        if (!device->HandleInvalidState())
        {
            WarningString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }
    device->SetSRGBWrite(GetActiveColorSpace() == 1);

    // One step of the realtime reflection probes' captures per rendered
    // frame, through the managed reflection system.
    TickRealtimeReflectionProbes();
    RenderManager* renderManager = GetRenderManagerPtr();
    if (renderManager != nullptr)
        renderManager->RenderTextureCameras();
    RenderTexture::SetActive(nullptr, 0, -1);
    // Open already when a texture camera rendered.
    BeginDeviceFrameIfNeeded();

    // Display 0 draws into the back buffer made active above; every other
    // active display into the buffers the shell shows it with.
    const PlatformServices& platform = GetPlatformServices();
    const int32_t displays = platform.displayCount();
    for (int32_t i = 0; i < displays; ++i)
    {
        if (i > 0)
        {
            RenderSurfaceBase* color = nullptr;
            RenderSurfaceBase* depth = nullptr;
            if (!platform.displayBackBuffer(i, &color, &depth))
                continue;
            const RenderTargetSetup setup = MakeDisplayTargetSetup(color, depth);
            device->SetRenderTargets(&setup);
        }
        RenderDisplay(*device, i, true);
    }

    RenderTexture::SetActive(nullptr, 0, -1);
    SetPlayerPresentPending(true);
    if (present)
    {
        device->EndFrame();
        PlayerPresentFrame();
    }
}
