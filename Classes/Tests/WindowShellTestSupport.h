#pragma once

// The window shell's test fixture: a controller with its window content
// after an engine start, on a 1280 x 720 main screen in landscape right,
// with a bundle folder of its own and the replaceable exit recorded.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "Classes/Tests/ShellTestSupport.h"
#include "Classes/Tests/RecordingEngineCalls.h"
#include "Classes/UI/SplashScreen.h"
#include "Classes/VezozAppController.h"
#include "Platform/AppShell/BundleInfo.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Application/Player/Tests/PlayerTestSupport.h"
#include "Runtime/Misc/ProcessExit.h"
#include "Runtime/Utilities/Argv.h"

namespace windowshelltest
{
// The exits the replaceable exit took while a case ran.
inline std::vector<int> s_Exits;
inline void RecordExit(int status) { s_Exits.push_back(status); }

// A controller with its window content, without an engine start: the
// engine calls of the screen record run as they are, the later ones are
// the recording stand-ins.
class WindowShellTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(StartEngine(PlayerTestOptions())); }
    static void TearDownTestSuite() { StopEngine(); }

    void SetUp() override
    {
        static const char* const kArguments[] = {"player"};
        SetupArgv(1, kArguments);
        ResetRecordingEngineCalls();
        ResetDisplayTable();
        GetIosScreenState() = IosScreenState();
        // The engine's default orientation, landscape right, requested
        // as the engine start does.
        GetIosScreenState().orientationRequestPending = true;
        GetIosScreenState().requestedOrientation = 3;
        m_Info = appshell::GetPlayerBundleInfo();
        appshell::SetBundleInfo(&m_Info);
        appshell::GetMainScreen() = appshell::Screen();
        appshell::GetMainScreen().SetBoundsSize({1280, 720});
        appshell::GetMainScreen().SetAppliedOrientation(3);
        appshell::SetUserInterfaceIdiom(0);
        m_Bundle = std::filesystem::temp_directory_path() / ("vezoz-window-shell-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Bundle);
        IosShellSetBundlePath(m_Bundle.c_str());
        ClearBundleImageCache();
        m_PreviousExit = SetProcessExitFunction(&RecordExit);
        s_Exits.clear();
    }

    void TearDown() override
    {
        m_Controller.reset();
        IosShellReleaseRenderingAPI();
        appshell::SetBundleInfo(nullptr);
        IosShellInitSystemVersionFlags();
        IosShellSetBundlePath(nullptr);
        SetProcessExitFunction(m_PreviousExit);
        std::error_code ignored;
        std::filesystem::remove_all(m_Bundle, ignored);
        static const char* const kArguments[] = {"player", "-nographics"};
        SetupArgv(2, kArguments);
    }

    VezozAppController& Launch()
    {
        IosShellInitSystemVersionFlags();
        m_Controller = std::make_unique<VezozAppController>();
        m_Controller->createWindowContent();
        return *m_Controller;
    }

    appshell::BundleInfo m_Info;
    std::filesystem::path m_Bundle;
    std::unique_ptr<VezozAppController> m_Controller;
    ProcessExitFunction m_PreviousExit = nullptr;
};
}
