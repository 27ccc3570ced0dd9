#pragma once

// Lets a test render a camera without drawing: a recording device as the
// current device for as long as it lives, which the camera's render loop
// draws into. What such tests look at is what happens around the render.

#include "Runtime/Camera/Tests/LightingTestSupport.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace GraphicsApiTest
{
    class ScopedEmptyCameraRender
    {
    public:
        ScopedEmptyCameraRender()
        {
            if (GlobalShaderState::Get() == nullptr)
                GlobalShaderState::Create();
        }
        ScopedEmptyCameraRender(const ScopedEmptyCameraRender&) = delete;
        ScopedEmptyCameraRender& operator=(const ScopedEmptyCameraRender&) = delete;

    private:
        LightingTest::ScopedDevice m_Device;
    };
}
