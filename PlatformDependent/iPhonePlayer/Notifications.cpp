/*
 * Keeps the notifications received from the shell in a process-wide list and makes the records
 * that managed notification objects wrap. The list and the records share one immutable
 * notification through counted references, so either side can let go first. A record's life ends
 * in two steps, clearing its contents and then freeing its memory; the scripting entry points do
 * both.
 */
#include "PlatformDependent/iPhonePlayer/Notifications.h"

#include <mutex>
#include <new>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
    std::mutex s_Mutex;
    // Takes no lock itself: callers hold s_Mutex for as long as they use the returned reference.
    std::vector<IosSystemNotificationRef>& ReceivedNotifications()
    {
        static std::vector<IosSystemNotificationRef> s_List;
        return s_List;
    }

    template<class Record>
    Record* NewRecord()
    {
        // Raw memory and placement new keep the allocation under the label that FreeRecord passes
        // back. A failed allocation gives null, which the record makers return to their caller.
        void* memory = AllocateWithLabel(sizeof(Record), kMemDefault, alignof(Record));
        return memory != nullptr ? new (memory) Record() : nullptr;
    }

    template<class Record>
    void FreeRecord(Record* record)
    {
        record->~Record();
        FreeWithLabel(record, kMemDefault);
    }
}

void IosPlayerAddLocalNotification(const IosSystemNotificationRef& notification)
{
    if (!notification)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    ReceivedNotifications().push_back(notification);
}

size_t IosPlayerGetLocalNotificationCount()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return ReceivedNotifications().size();
}

IosLocalNotificationRecord* IosPlayerNewLocalNotificationRecord(const IosSystemNotificationRef& notification)
{
    IosLocalNotificationRecord* record = NewRecord<IosLocalNotificationRecord>();
    if (record != nullptr)
        record->notification = notification;
    return record;
}

IosRemoteNotificationRecord* IosPlayerNewRemoteNotificationRecord(const IosSystemNotificationRef& notification)
{
    IosRemoteNotificationRecord* record = NewRecord<IosRemoteNotificationRecord>();
    // A null notification still yields a record, with an empty reference and empty texts. The
    // texts pass through c_str, so anything after an embedded null character is left out.
    if (record != nullptr && notification)
    {
        record->notification = notification;
        record->alertBody = notification->alertBody.c_str();
        record->soundName = notification->soundName.c_str();
        record->userInfo = notification->userInfo.c_str();
    }
    return record;
}

// Empties the record but leaves its memory allocated; DestroyLocal is the call that also frees it.
void IosPlayerDestroyLocalNotification(IosLocalNotificationRecord* record)
{
    if (record != nullptr)
        record->notification.reset();
}

void IosPlayerDestroyRemoteNotification(IosRemoteNotificationRecord* record)
{
    if (record == nullptr)
        return;
    record->notification.reset();
    record->alertBody = core::string();
    record->soundName = core::string();
    record->userInfo = core::string();
}

namespace NotificationScripting
{
    void DestroyLocal(void* handle)
    {
        IosLocalNotificationRecord* record = static_cast<IosLocalNotificationRecord*>(handle);
        if (record == nullptr)
            return;
        IosPlayerDestroyLocalNotification(record);
        FreeRecord(record);
    }

    void DestroyRemote(void* handle)
    {
        IosRemoteNotificationRecord* record = static_cast<IosRemoteNotificationRecord*>(handle);
        if (record == nullptr)
            return;
        IosPlayerDestroyRemoteNotification(record);
        FreeRecord(record);
    }
}
