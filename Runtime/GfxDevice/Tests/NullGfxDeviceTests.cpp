/*
 * Walks the null device through creation, one frame, a few state flags and destruction, while a
 * registered callback notes the device events. The state setters must be readable again even
 * though nothing is drawn.
 */
#include "Runtime/GfxDevice/null/NullGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/BaseClasses/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerFacts.h"

// This file's own names: its test program compiles as one unit.
namespace NullGfxDeviceTestsFile
{

namespace
{
    // Kept at file level because the callback is a plain function that receives only the event
    // number.
    std::vector<int32_t> s_Events;
    void OnEvent(int32_t event) { s_Events.push_back(event); }
}

TEST(NullGfxDevice, AnswersTheFrameCallsAndAnnouncesItself)
{
    s_Events.clear();
    // Registered before creation, since creating the device already sends the initialize event.
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Register(&OnEvent);
    NullGfxDevice* device = CreateNullGfxDevice();
    EXPECT_EQ(s_Events, std::vector<int32_t>{kGfxDeviceEventInitialize});
    EXPECT_EQ(GetLastInitializedRenderer(), kGfxRendererNull);

    EXPECT_TRUE(device->IsValidState());
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_FALSE(device->GetInsideFrameFlag());
    device->BeginFrame();
    EXPECT_TRUE(device->GetInsideFrameFlag());
    device->EndFrame();
    EXPECT_FALSE(device->GetInsideFrameFlag());
    EXPECT_FALSE(GfxDevicePresentsAfterDraw(*device));
    device->SetSRGBWrite(true);
    EXPECT_TRUE(device->GetSRGBWrite());
    device->SetInvertProjectionMatrix(true);
    EXPECT_TRUE(device->GetInvertProjectionFlag());
    device->FinishFrameWork();
    device->PresentFrame();
    device->Finish();

    DestroyNullGfxDevice(device);
    // Removed only after destruction, so that the shutdown event is still heard.
    GetGlobalCallbacks().Get<kGlobalCallbackGraphicsDeviceEvent>().Unregister(&OnEvent);
    EXPECT_EQ(s_Events, (std::vector<int32_t>{kGfxDeviceEventInitialize, kGfxDeviceEventShutdown}));
}

}  // namespace NullGfxDeviceTestsFile
