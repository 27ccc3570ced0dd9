#pragma once

// Fingers scripted for the window back end's feeder, as the player gets
// them: a window of the given size in points on a screen of twice as many
// pixels, whose view hands its touches to the engine's touch table. Script
// times run on the stepped clock from the moment a script is fed.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "Platform/AppShell/InputScript.h"
#include "Platform/AppShell/Views.h"
#include "Platform/AppShell/WindowBackend.h"
#include "PlatformDependent/iPhonePlayer/IosPlayer.h"
#include "PlatformDependent/iPhonePlayer/IosPlayerInput.h"
#include "PlatformDependent/iPhonePlayer/ScreenBridge.h"
#include "PlatformDependent/iPhonePlayer/Tests/EngineTouchView.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"

class ScriptedFingers
{
public:
    ScriptedFingers(double widthPoints, double heightPoints)
        : m_View(appshell::Rect{{0, 0}, {widthPoints, heightPoints}}), m_Size{widthPoints, heightPoints}
    {
    }

    void SetUp()
    {
        m_MadeInput = GetInputManagerPtr() == nullptr;
        if (m_MadeInput)
            CreateInputManager();
        IosPlayerSetScreenSize(static_cast<int>(m_Size.width * 2), static_cast<int>(m_Size.height * 2), 3);
        m_PreviousBounds = appshell::GetMainScreen().GetBoundsSize();
        appshell::GetMainScreen().SetBoundsSize(m_Size);
        m_Window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
        m_Window->AddSubview(&m_View);
        m_Backend.Attach(m_Window.get());
        m_Backend.SetInputFeeder(&m_Feeder);
        GetInputManager().ResetInputAxes();
        GetInputManager().InputEndFrame();
        IosPlayerInitInput();
        GetInputEventQueue().Clear();
    }
    void TearDown()
    {
        IosPlayerShutdownInput();
        GetInputEventQueue().Clear();
        m_Backend.Attach(nullptr);
        m_View.RemoveFromSuperview();
        m_Window.reset();
        appshell::GetMainScreen().SetBoundsSize(m_PreviousBounds);
        if (m_MadeInput)
            DestroyInputManager();
    }
    void Feed(const std::string& script) { ASSERT_TRUE(m_Feeder.Load(script)) << m_Feeder.GetErrors().front(); }
    // The script's events due by now reach the engine's input.
    void Deliver()
    {
        m_Backend.DeliverScriptedInput(nullptr);
        IosPlayerUpdateInput();
    }

private:
    bool m_MadeInput = false;
    appshell::Size m_PreviousBounds;
    std::unique_ptr<appshell::Window> m_Window;
    EngineTouchView m_View;
    appshell::Size m_Size;
    appshell::WindowBackend m_Backend;
    appshell::InputFeeder m_Feeder;
};
