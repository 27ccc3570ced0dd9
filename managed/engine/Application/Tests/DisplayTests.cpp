#include "managed/engine/Application/Display.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/AppShell/Views.h"
#include "Platform/ManagedRuntime/ManagedRuntime.h"
#include "PlatformDependent/iPhonePlayer/DisplayBridge.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"

// This file's own names: its test program compiles as one unit.
namespace DisplayTestsFile
{

using VezozEngine::Display;

namespace
{
    int32_t s_PassedX = 0, s_PassedY = 0;
    int32_t RelativeMouseAtSpy(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
    {
        s_PassedX = x;
        s_PassedY = y;
        *rx = 4;
        *ry = 5;
        return 1;
    }

    int s_Updates = 0;
    void CountUpdate() { ++s_Updates; }
    void ThrowOnUpdate() { mrt::Throw<mrt::InvalidOperationException>(); }

    std::vector<void*> Handles()
    {
        std::vector<void*> handles;
        const mrt::Ref<mrt::Array<mrt::Ref<Display>>> displays = Display::get_displays();
        for (const mrt::Ref<Display>& d : *displays)
            handles.push_back(d->GetNativeDisplay());
        return handles;
    }

    mrt::Ref<mrt::Array<void*>> HandleArray(std::initializer_list<void*> handles)
    {
        return mrt::Array<void*>::From(handles);
    }
}

// The list starts as the class's own until the engine hands its table over,
// and each later list is made of new objects.
TEST(ManagedDisplay, TheEngineReplacesTheListWithNewDisplays)
{
    ASSERT_EQ(Display::get_displays()->Length(), 1);
    EXPECT_EQ(Display::get_main()->GetNativeDisplay(), nullptr);
    EXPECT_EQ(Display::get_main(), (*Display::get_displays())[0]);

    int a = 0, b = 0;
    const mrt::Ref<Display> before = Display::get_main();
    Display::RecreateDisplayList(HandleArray({&a, &b}));
    EXPECT_EQ(Handles(), (std::vector<void*>{&a, &b}));
    EXPECT_EQ(Display::get_main(), (*Display::get_displays())[0]);
    EXPECT_NE(Display::get_main(), before) << "existing displays are not reused";
    EXPECT_EQ(before->GetNativeDisplay(), nullptr) << "a kept reference keeps its handle";

    const mrt::Ref<Display> main = Display::get_main();
    Display::RecreateDisplayList(HandleArray({}));
    EXPECT_EQ(Display::get_main(), main) << "an empty array changes nothing";
    EXPECT_EQ(Handles().size(), 2u);
    EXPECT_THROW(Display::RecreateDisplayList(nullptr), mrt::NullReferenceException::Throwable);
    EXPECT_EQ(Display::get_main(), main);
}

TEST(ManagedDisplay, TheEnginesTableAndItsChangesReachScripts)
{
    appshell::Screen first, second;
    ResetDisplayTable();
    appshell::Screen* screens[] = {&first, &second};
    IosPlayerUpdateDisplayList(screens, 2);
    // What the first scene's load hands over.
    IosPlayerUpdateDisplaysInScripts();
    EXPECT_EQ(Handles(), (std::vector<void*>{&first, &second}));

    s_Updates = 0;
    Display::onDisplaysUpdated = Display::DisplaysUpdatedDelegate::Create(&CountUpdate);
    IosPlayerUpdateDisplayList(screens, 1);
    EXPECT_EQ(s_Updates, 0) << "delivered by the next frame's platform events";
    DeliverIosPlatformEvents();
    EXPECT_EQ(s_Updates, 1);
    EXPECT_EQ(Handles(), (std::vector<void*>{&first, nullptr})) << "the freed entry stays in the count";
    DeliverIosPlatformEvents();
    EXPECT_EQ(s_Updates, 1) << "once per change";

    Display::onDisplaysUpdated = Display::DisplaysUpdatedDelegate::Create(&ThrowOnUpdate);
    EXPECT_THROW(Display::FireDisplaysUpdated(), mrt::InvalidOperationException::Throwable)
        << "a subscriber's exception goes to the caller";
    Display::onDisplaysUpdated = nullptr;
    Display::FireDisplaysUpdated();
    ResetDisplayTable();
}

TEST(ManagedDisplay, RelativeMouseAtTruncatesThePositionTowardZero)
{
    // A full name with its parameters wins over the engine's registration.
    mrt::RegisterInternalCall("VezozEngine.Display::RelativeMouseAtImpl(System.Int32,System.Int32,System.Int32&,System.Int32&)",
                              &RelativeMouseAtSpy);
    const VezozEngine::Vector3 at = Display::RelativeMouseAt(VezozEngine::Vector3(10.9f, -3.7f, 8.f));
    EXPECT_EQ(s_PassedX, 10);
    EXPECT_EQ(s_PassedY, -3);
    EXPECT_EQ(at.x, 4.f);
    EXPECT_EQ(at.y, 5.f);
    EXPECT_EQ(at.z, 1.f) << "z is the display index";
}

// A null display leaves the outputs as the caller set them: zero.
TEST(ManagedDisplay, TheMainDisplayOfNoEngineTableHasNoSize)
{
    mrt::Ref<Display> none = mrt::New<Display>();
    EXPECT_EQ(none->get_renderingWidth(), 0);
    EXPECT_EQ(none->get_systemHeight(), 0);
}

}  // namespace DisplayTestsFile
