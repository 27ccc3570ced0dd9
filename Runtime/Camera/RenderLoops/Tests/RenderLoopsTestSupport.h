#pragma once

// A camera of the render-loop tests: a 90 degree view of aspect 1 on a
// square screen, made for the scope and destroyed after it.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"

namespace RenderLoopsTest
{
class SquareScreen : public ScreenManager
{
public:
    int GetWidth() const override { return 64; }
    int GetHeight() const override { return 64; }
};

class ScopedCamera
{
public:
    ScopedCamera() : m_PreviousScreen(GetScreenManagerPtr())
    {
        SetScreenManager(&m_Screen);
        m_Object = CreateGameObjectWithComponents("Camera", "Transform", "Camera", nullptr);
        camera = m_Object->QueryComponent<Camera>();
        transform = m_Object->QueryComponent<Transform>();
        camera->SetFieldOfView(90.0f);
        camera->SetAspect(1.0f);
    }
    ~ScopedCamera()
    {
        DestroyObjectHighLevel(m_Object, true);
        SetScreenManager(m_PreviousScreen);
    }
    ScopedCamera(const ScopedCamera&) = delete;
    ScopedCamera& operator=(const ScopedCamera&) = delete;

    Camera* camera = nullptr;
    Transform* transform = nullptr;

private:
    SquareScreen m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
    GameObject* m_Object = nullptr;
};
} // namespace RenderLoopsTest
