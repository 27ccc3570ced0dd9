#pragma once

// VezozEngine.iOS: the operating-system version and device generation, and
// the local and remote notifications that the engine hands to scripts. A
// notification object owns its native record and lets it go when it is
// collected.

#include <cstdint>

#include "Platform/ManagedRuntime/ManagedRuntime.h"

namespace VezozEngine::iOS
{
    class Device final : public mrt::Object
    {
        MRT_CLASS(Device, mrt::Object)
    public:
        // Null when the system has no version text.
        static mrt::Ref<mrt::String> get_systemVersion();
        static int32_t get_generation();
    };

    class NotificationHelper final : public mrt::Object
    {
        MRT_CLASS(NotificationHelper, mrt::Object)
    public:
        // A zero handle is accepted: there is nothing to release.
        static void DestroyLocal(void* notification);
        static void DestroyRemote(void* notification);
    };

    // Ticks (100 ns since 0001-01-01) of a UTC calendar date at midnight.
    int64_t TicksOfUtcDate(int32_t year, int32_t month, int32_t day);

    class LocalNotification final : public mrt::Object
    {
        MRT_CLASS(LocalNotification, mrt::Object)
    public:
        void* notificationWrapper = nullptr;
        // 2001-01-01 00:00:00 UTC, the epoch of the system's date values.
        static const int64_t m_NSReferenceDateTicks;

        // The finalizer.
        ~LocalNotification() override;
        static void Bind(mrt::ClassBuilder<LocalNotification>& c);
    };

    class RemoteNotification final : public mrt::Object
    {
        MRT_CLASS(RemoteNotification, mrt::Object)
    public:
        void* notificationWrapper = nullptr;

        // The finalizer.
        ~RemoteNotification() override;
        static void Bind(mrt::ClassBuilder<RemoteNotification>& c);
    };

    void RegisterIosClasses(mrt::Assembly& coreModule);
}
