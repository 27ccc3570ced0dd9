#pragma once

// Lets a test render a camera without drawing: a recording device as the
// current device and a render loop that draws nothing, for as long as it
// lives. What such tests look at is what happens around the render.

#include <cstdint>

#include "Runtime/Camera/CameraRendering.h"
#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace GraphicsApiTest
{
    class ScopedEmptyCameraRender
    {
    public:
        ScopedEmptyCameraRender() : m_PreviousHooks(GetCameraRenderHooks())
        {
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
            CameraRenderHooks hooks;
            hooks.doRenderLoop = [](::Camera&, int32_t, SceneCullResults&) {};
            SetCameraRenderHooks(hooks);
        }
        ~ScopedEmptyCameraRender() { SetCameraRenderHooks(m_PreviousHooks); }
        ScopedEmptyCameraRender(const ScopedEmptyCameraRender&) = delete;
        ScopedEmptyCameraRender& operator=(const ScopedEmptyCameraRender&) = delete;

    private:
        LightingTest::ScopedDevice m_Device;
        CameraRenderHooks m_PreviousHooks;
    };
}
