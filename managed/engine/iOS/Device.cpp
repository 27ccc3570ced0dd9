/*
 * Passes iOS device queries and the release of notifications on to internal calls, and registers
 * the classes under VezozEngine.iOS. LocalNotification and RemoteNotification each hold a native
 * pointer in notificationWrapper, which their destructors hand to the matching NotificationHelper
 * call. A date helper computes the reference date once as a tick count.
 */
#include "managed/engine/iOS/Device.h"

#define MRT_ICALL_LIST "managed/engine/InternalCalls/Device.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"
#define MRT_ICALL_LIST "managed/engine/InternalCalls/NotificationHelper.icalls.inc"
#include "Platform/ManagedRuntime/InternalCallSlots.h"

namespace VezozEngine::iOS
{
    mrt::Ref<mrt::String> Device::get_systemVersion() { return icall::Device::get_systemVersion(); }
    int32_t Device::get_generation() { return icall::Device::get_generation(); }

    void NotificationHelper::DestroyLocal(void* notification) { icall::NotificationHelper::DestroyLocal(notification); }
    void NotificationHelper::DestroyRemote(void* notification) { icall::NotificationHelper::DestroyRemote(notification); }

    int64_t TicksOfUtcDate(int32_t year, int32_t month, int32_t day)
    {
        // Days since 0001-01-01 in the proleptic Gregorian calendar.
        static const int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
        // Counts the whole years before this one; the divisions below add their leap days.
        const int64_t before = year - 1;
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        int64_t days = 365 * before + before / 4 - before / 100 + before / 400;
        // The leap day counts only from March on: for 2000-03-01 the sum is 730119 + 59 + 1 + 0 =
        // 730179. Month runs from 1 to 12 and day from 1.
        days += kDaysBeforeMonth[(month - 1) % 12] + (leap && month > 2 ? 1 : 0) + (day - 1);
        const int64_t kTicksPerDay = 864000000000LL;
        return days * kTicksPerDay;
    }

    // The 2000 years before it hold 730000 + 500 - 20 + 5 = 730485 days, which gives
    // 631139040000000000 ticks.
    const int64_t LocalNotification::m_NSReferenceDateTicks = TicksOfUtcDate(2001, 1, 1);

    LocalNotification::~LocalNotification()
    {
        // A finalizer lets nothing escape.
        try
        {
            NotificationHelper::DestroyLocal(notificationWrapper);
        }
        catch (...)
        {
        }
    }

    RemoteNotification::~RemoteNotification()
    {
        // Destructors are noexcept by default, so an exception that left this one would end the
        // process.
        try
        {
            NotificationHelper::DestroyRemote(notificationWrapper);
        }
        catch (...)
        {
        }
    }

    void LocalNotification::Bind(mrt::ClassBuilder<LocalNotification>& c)
    {
        c.Field("notificationWrapper", &LocalNotification::notificationWrapper);
    }

    void RemoteNotification::Bind(mrt::ClassBuilder<RemoteNotification>& c)
    {
        c.Field("notificationWrapper", &RemoteNotification::notificationWrapper);
    }

    void RegisterIosClasses(mrt::Assembly& coreModule)
    {
        coreModule.Register<Device>("VezozEngine.iOS", "Device");
        coreModule.Register<LocalNotification>("VezozEngine.iOS", "LocalNotification");
        coreModule.Register<NotificationHelper>("VezozEngine.iOS", "NotificationHelper");
        coreModule.Register<RemoteNotification>("VezozEngine.iOS", "RemoteNotification");
    }
}
