#include <gtest/gtest.h>

#include <string>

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

    std::string MissingName(void (*call)())
    {
        try
        {
            call();
        }
        catch (const mrt::MissingMethodException::Throwable& e)
        {
            return mrt::ToUtf8(e.Get()->GetMessage());
        }
        return "<no exception>";
    }
}

// The engine records screenshot requests only once its frame code can take
// them; until then every call names the missing function, and names it again
// on the next call (nothing is cached).
TEST(ScreenCapture, WithoutTheEnginesSideEachCallRaisesMissingMethodWithTheFullName)
{
    const std::string name =
        "VezozEngine.ScreenCapture::CaptureScreenshot(System.String,System.Int32,VezozEngine.ScreenCapture/StereoScreenCaptureMode)";
    EXPECT_EQ(MissingName([] { ScreenCapture::CaptureScreenshot(mrt::Str("shot.png"), 1); }), name);
    EXPECT_EQ(MissingName([] {
                  ScreenCapture::CaptureScreenshot(mrt::Str("shot.png"), 2, ScreenCapture::StereoScreenCaptureMode::BothEyes);
              }),
              name);
}
