/*
 * Checks who owns a notification as it passes through the received list and the script-side
 * records. Reference counts and a weak pointer show when a holder takes a share and when it lets
 * go. A record is released in two steps: the first destroy clears its contents, the second frees
 * the record.
 */
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <gtest/gtest.h>

TEST(Notifications, ReceivedLocalNotificationsAreKeptAndNullIsIgnored)
{
    // The list belongs to the whole program and may already hold entries, so the test compares
    // against this count.
    const size_t before = IosPlayerGetLocalNotificationCount();
    // A weak pointer adds no owner, so after the block only the list can keep the notification
    // alive.
    std::weak_ptr<IosSystemNotification> seen;
    {
        std::shared_ptr<IosSystemNotification> notification(new IosSystemNotification{"launch", "", ""});
        seen = notification;
        IosPlayerAddLocalNotification(notification);
        IosPlayerAddLocalNotification(nullptr);
    }
    EXPECT_EQ(IosPlayerGetLocalNotificationCount(), before + 1);
    EXPECT_FALSE(seen.expired()) << "the list keeps its own copy";
}

TEST(Notifications, DestroyingARecordClearsItAndLeavesOtherHoldersAlone)
{
    std::shared_ptr<IosSystemNotification> notification(new IosSystemNotification{"body", "sound", "info"});
    IosLocalNotificationRecord* local = IosPlayerNewLocalNotificationRecord(notification);
    IosRemoteNotificationRecord* remote = IosPlayerNewRemoteNotificationRecord(notification);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);
    EXPECT_EQ(remote->alertBody, core::string("body"));
    EXPECT_EQ(remote->soundName, core::string("sound"));
    EXPECT_EQ(remote->userInfo, core::string("info"));
    // Three owners: the local pointer and one share in each record.
    EXPECT_EQ(notification.use_count(), 3);

    IosPlayerDestroyLocalNotification(local);
    // Reading the record here is valid because the first destroy only empties it.
    EXPECT_EQ(local->notification, nullptr);
    IosPlayerDestroyRemoteNotification(remote);
    EXPECT_EQ(remote->notification, nullptr);
    EXPECT_TRUE(remote->alertBody.empty());
    EXPECT_TRUE(remote->userInfo.empty());
    EXPECT_EQ(notification.use_count(), 1);
    // Both the player's destroy calls and the scripting ones below must accept null.
    IosPlayerDestroyLocalNotification(nullptr);
    IosPlayerDestroyRemoteNotification(nullptr);

    // Releasing again frees the records themselves.
    NotificationScripting::DestroyLocal(local);
    NotificationScripting::DestroyRemote(remote);
    NotificationScripting::DestroyLocal(nullptr);
    NotificationScripting::DestroyRemote(nullptr);
}
