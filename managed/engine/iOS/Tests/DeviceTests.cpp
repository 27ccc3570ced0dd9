/*
 * Runs the notification finalizers, the date arithmetic and the device getters against native
 * calls that record their argument or return fixed values. A global environment registers the
 * classes and binds the four internal calls before the first test, so dropping a notification's
 * last reference leads through its finalizer into a recording function here. The release lists and
 * the throwing switch are shared state, so a test that counts releases clears its list first, and
 * the one that throws switches it off again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <vector>

#include "managed/engine/iOS/Device.h"
#include "testing/TestClasses.h"

using namespace VezozEngine::iOS;

namespace
{
    std::vector<void*> s_LocalReleased;
    std::vector<void*> s_RemoteReleased;
    bool s_ReleaseThrows = false;

    // Records the handle before it may throw, so the throwing test can still count the release.
    void DestroyLocal(void* handle)
    {
        s_LocalReleased.push_back(handle);
        if (s_ReleaseThrows)
            mrt::Throw<mrt::InvalidOperationException>("release failed");
    }
    void DestroyRemote(void* handle) { s_RemoteReleased.push_back(handle); }
    mrt::Ref<mrt::String> SystemVersion() { return mrt::String::FromUtf8("6.1.0"); }
    int32_t Generation() { return 34; }

    class DeviceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            TestClasses::Register("DeviceTests.dll", &RegisterIosClasses);
            mrt::RegisterInternalCall("VezozEngine.iOS.NotificationHelper::DestroyLocal", &DestroyLocal);
            mrt::RegisterInternalCall("VezozEngine.iOS.NotificationHelper::DestroyRemote", &DestroyRemote);
            mrt::RegisterInternalCall("VezozEngine.iOS.Device::get_systemVersion", &SystemVersion);
            mrt::RegisterInternalCall("VezozEngine.iOS.Device::get_generation", &Generation);
        }
    };
    ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

    // Reaches the ticks through the standard calendar types, a second route to compare
    // TicksOfUtcDate with. A day is 86400 seconds of 10000000 ticks; 2001-01-01 lies 730485 days
    // after 0001-01-01, which gives 631139040000000000.
    int64_t ChronoTicks(int y, unsigned m, unsigned d)
    {
        using namespace std::chrono;
        const sys_days date = year(y) / month(m) / day(d);
        const sys_days origin = year(1) / January / 1;
        return (date - origin).count() * 864000000000LL;
    }
}

TEST(Device, TheReferenceDateIsTheTickCountOf2001January1stUtc)
{
    EXPECT_EQ(LocalNotification::m_NSReferenceDateTicks, 631139040000000000LL);
    EXPECT_EQ(LocalNotification::m_NSReferenceDateTicks, ChronoTicks(2001, 1, 1));
}

TEST(Device, DateTicksFollowTheGregorianLeapRules)
{
    struct Case
    {
        int year;
        unsigned month, day;
    };
    // 1900-02-28 and 1900-03-01 are one day apart because 1900 is no leap year, while 2000,
    // divisible by 400, has its February 29.
    const Case cases[] = {{1, 1, 1}, {1, 3, 1}, {4, 3, 1}, {1900, 2, 28}, {1900, 3, 1}, {2000, 2, 29}, {2000, 3, 1},
                          {2000, 12, 31}, {2001, 1, 1}, {2024, 12, 31}, {9999, 12, 31}};
    for (const Case& c : cases)
        EXPECT_EQ(TicksOfUtcDate(c.year, (int32_t)c.month, (int32_t)c.day), ChronoTicks(c.year, c.month, c.day))
            << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(TicksOfUtcDate(1, 1, 1), 0);
}

TEST(Device, CollectingANotificationReleasesItsRecordOnceAndAZeroHandleDoesNotFail)
{
    s_LocalReleased.clear();
    s_RemoteReleased.clear();
    int local = 0, remote = 0;
    {
        mrt::Ref<LocalNotification> withRecord = mrt::New<LocalNotification>();
        withRecord->notificationWrapper = &local;
        mrt::Ref<LocalNotification> empty = mrt::New<LocalNotification>();
        mrt::Ref<RemoteNotification> remoteOne = mrt::New<RemoteNotification>();
        remoteOne->notificationWrapper = &remote;
        mrt::Ref<RemoteNotification> remoteEmpty = mrt::New<RemoteNotification>();
        EXPECT_TRUE(s_LocalReleased.empty());
    }
    ASSERT_EQ(s_LocalReleased.size(), 2u);
    // Locals are destroyed in reverse order of declaration, so the notification without a record
    // goes first. Its null handle reaches the release call too, hence two entries.
    EXPECT_EQ(s_LocalReleased[0], static_cast<void*>(nullptr));
    EXPECT_EQ(s_LocalReleased[1], static_cast<void*>(&local));
    ASSERT_EQ(s_RemoteReleased.size(), 2u);
    EXPECT_EQ(s_RemoteReleased[0], static_cast<void*>(nullptr));
    EXPECT_EQ(s_RemoteReleased[1], static_cast<void*>(&remote));
}

TEST(Device, AReleaseThatThrowsDoesNotEscapeTheFinalizer)
{
    s_LocalReleased.clear();
    s_ReleaseThrows = true;
    // Clearing the sole reference runs the finalizer inside this statement, while the switch is
    // on.
    EXPECT_NO_THROW({
        mrt::Ref<LocalNotification> notification = mrt::New<LocalNotification>();
        notification = nullptr;
    });
    s_ReleaseThrows = false;
    EXPECT_EQ(s_LocalReleased.size(), 1u);
}

TEST(Device, SystemVersionAndGenerationComeFromTheEngine)
{
    EXPECT_EQ(Device::get_systemVersion()->ToUtf8(), "6.1.0");
    EXPECT_EQ(Device::get_generation(), 34);
}
