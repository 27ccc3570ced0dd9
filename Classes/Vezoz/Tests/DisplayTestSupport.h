/*
 * Resets the process-wide state around each test: shell state, main screen, display table and
 * recorded engine calls would otherwise leak from one test into the next. A test that needs a GL
 * context calls Choose first, then initializes the display manager, and only then uses
 * MainDisplay, which goes through the manager's instance. The static helpers read back the
 * engine's table and its call log.
 */
#pragma once

// A main display over a view of 64 x 64 pixels on a real GL context of the
// chosen API, with the test engine answering the surfaces' engine calls.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/Tests/RecordingEngineCalls.h"
#include "Classes/UI/VezozView.h"
#include "Classes/Vezoz/DisplayManager.h"
#include "Classes/Vezoz/GlesHelper.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/GLContext.h"
#include "Runtime/Logging/LogSystem.h"

class DisplayTest : public ::testing::Test
{
protected:
    // The API of the chosen context; 0 for no context at all.
    void Choose(int api)
    {
        GetShellState().selectedRenderingApi = api;
        if (api == apiOpenGLES2 || api == apiOpenGLES3)
        {
            m_Main.reset(appshell::GLContext::Create(api));
            // A fatal assertion leaves only this helper; the calling test carries on.
            ASSERT_NE(m_Main, nullptr) << "no OpenGL ES context";
            IosShellSetMainGLContext(m_Main.get());
        }
    }

    void SetUp() override
    {
        ResetRecordingEngineCalls();
        ResetDisplayTable();
        GetShellState() = ShellState();
        SetMultisamplingAllowed(false);
        appshell::GetMainScreen() = appshell::Screen();
        appshell::GetMainScreen().SetBoundsSize({64, 64});
        // The main screen is replaced and sized first, because the window is made for it.
        m_Window = std::make_unique<appshell::Window>(appshell::GetMainScreen());
        m_Window->SetFrame({{0, 0}, {64, 64}});
        m_View = std::make_unique<VezozRenderingView>(appshell::Rect{{0, 0}, {64, 64}});
        m_Window->AddSubview(m_View.get());
    }

    void TearDown() override
    {
        // The displays go first, while the window, view and context they use still exist.
        DisplayManager::Shutdown();
        appshell::RemoveScreensForTests();
        m_View.reset();
        m_Window.reset();
        // No context may be current when the next line deletes it.
        appshell::GLContext::ClearCurrent();
        m_Main.reset();
        GetShellState() = ShellState();
        ResetRecordingEngineCalls();
        ResetDisplayTable();
    }

    // The screens of the engine's display table, empty entries left out.
    static std::vector<const appshell::Screen*> Listed()
    {
        std::vector<const appshell::Screen*> screens;
        for (int i = 0; i < (int)GetDisplayRecordCount(); ++i)
            if (const appshell::Screen* s = GetDisplayConnection(i))
                screens.push_back(s);
        return screens;
    }

    DisplayConnection& MainDisplay()
    {
        DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
        // Attaches the view once per connection. After a shutdown and a new Initialize the fresh
        // connection has no view yet and gets the same one again.
        if (main->view() == nullptr)
            main->createWithWindow(m_Window.get(), m_View.get());
        return *main;
    }

    // A side left at -1 follows the layer's size.
    static RenderingSurfaceParams Params(int samples, int width = -1, int height = -1)
    {
        return SurfaceRequest(samples, width, height);
    }

    static int Count(const char* call)
    {
        const std::vector<std::string>& calls = GetRecordingEngineCalls().calls;
        return (int)std::count(calls.begin(), calls.end(), call);
    }

    std::unique_ptr<appshell::GLContext> m_Main;
    std::unique_ptr<appshell::Window> m_Window;
    std::unique_ptr<VezozRenderingView> m_View;
};
