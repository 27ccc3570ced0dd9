#include <gtest/gtest.h>

#include <string>

#include "Modules/ScreenCapture/ScreenCapture.h"
#include "managed/engine/ScreenCapture/ScreenCapture.h"
#include "managed/engine/Scripting/MonoBehaviour.h"
#include "testing/EngineTestEnvironment.h"
#include "testing/EngineAssemblies.h"

using VezozEngine::ScreenCapture;

namespace
{
    void FillOptions(EngineStartOptions& options)
    {
        AddEngineAssemblies(options);
    }
    const EngineTestSetup s_Setup(&FillOptions);
}

// The call reaches the engine's screen-capture module, which records the
// request (a later one replaces it) for the end of the frame.
TEST(ScreenCapture, EachCallRecordsTheRequestInTheEngine)
{
    ScreenCapture::CaptureScreenshot(mrt::Str("shot.png"), 1);
    const std::string first = GetPendingScreenshotPath().c_str();
    EXPECT_EQ(first.substr(first.size() - 9), "/shot.png");
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 1);
    ScreenCapture::CaptureScreenshot(mrt::Str("other.png"), 2, ScreenCapture::StereoScreenCaptureMode::BothEyes);
    const std::string second = GetPendingScreenshotPath().c_str();
    EXPECT_EQ(second.substr(second.size() - 10), "/other.png");
    EXPECT_EQ(GetPendingScreenshotSuperSize(), 2);
}
