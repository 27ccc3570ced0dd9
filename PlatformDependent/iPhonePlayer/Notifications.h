#pragma once

// Local and remote notifications as the shell hands them to the player, and
// the records that the managed notification objects wrap.

#include <cstddef>
#include <memory>
#include <string>

#include "Runtime/Utilities/CoreString.h"
#include "PlatformDependent/iPhonePlayer/IosPlatformServices.h"

// A notification object of the system, shared by whoever holds it: the
// player's list of received notifications and the managed wrappers' records.
struct IosSystemNotification
{
    std::string alertBody;
    std::string soundName;
    std::string userInfo;
};
typedef std::shared_ptr<const IosSystemNotification> IosSystemNotificationRef;

// What a managed LocalNotification wraps.
struct IosLocalNotificationRecord
{
    IosSystemNotificationRef notification;
};

// What a managed RemoteNotification wraps: the notification and its texts.
struct IosRemoteNotificationRecord
{
    IosSystemNotificationRef notification;
    core::string alertBody;
    core::string soundName;
    core::string userInfo;
};

// Keeps its own reference in a process-wide list, released at exit; a null
// notification is ignored.
void IosPlayerAddLocalNotification(const IosSystemNotificationRef& notification);
size_t IosPlayerGetLocalNotificationCount();

// Records made with the label "Default"; the managed side frees them through
// NotificationScripting.
IosLocalNotificationRecord* IosPlayerNewLocalNotificationRecord(const IosSystemNotificationRef& notification);
IosRemoteNotificationRecord* IosPlayerNewRemoteNotificationRecord(const IosSystemNotificationRef& notification);

// Lets go of the record's notification and clears it; null does nothing.
void IosPlayerDestroyLocalNotification(IosLocalNotificationRecord* record);
// Lets go of the record's notification and frees its texts; null does nothing.
void IosPlayerDestroyRemoteNotification(IosRemoteNotificationRecord* record);

