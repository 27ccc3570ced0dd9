/*
 * Keeps a row of notification icons packed from slot 0. The position of an entry in shown is its
 * slot number, so Add appends at the end and Remove moves the later icons down. Removed icons are
 * switched off and kept in pool, which Add draws from before it instantiates the prefab.
 */
#include "game/ui/panels/NotificationTray.h"

#include <algorithm>

namespace Game
{
    namespace VE = VezozEngine;

    NotificationTray::NotificationTray() { slots = mrt::New<mrt::List<mrt::Ref<VE::Transform>>>(); }

    mrt::Ref<VE::UI::Image> NotificationTray::Add(const mrt::Ref<Notification>& notification)
    {
        // The smaller limit wins, and a null slot list gives zero. A full tray returns null and
        // does not remember the notification.
        const size_t capacity = std::min<size_t>(kSlots, slots ? static_cast<size_t>(slots->Count()) : 0);
        if (!notification || shown.size() >= capacity)
            return nullptr;
        mrt::Ref<VE::UI::Image> icon;
        if (!pool.empty())
        {
            icon = pool.back();
            pool.pop_back();
        }
        else if (iconPrefab)
        {
            icon = mrt::As<VE::UI::Image>(VE::Object::Instantiate(iconPrefab));
        }
        if (!icon)
            return nullptr;
        icon->get_gameObject()->SetActive(true);
        // The size before the push is the first free slot: with two icons shown, the new one goes
        // to slot 2.
        PutInSlot(icon, shown.size());
        shown.push_back(Entry{notification, icon});
        return icon;
    }

    bool NotificationTray::Remove(const mrt::Ref<Notification>& notification)
    {
        // Matches by object identity, so an equal but separate notification is not found.
        const auto at = std::find_if(shown.begin(), shown.end(), [&](const Entry& e) { return e.notification.Get() == notification.Get(); });
        if (at == shown.end())
            return false;
        at->icon->get_gameObject()->SetActive(false);
        pool.push_back(at->icon);
        // Taken before the erase, which invalidates the iterator. Removing slot 1 of three moves
        // the icon in slot 2 to slot 1.
        const size_t from = static_cast<size_t>(at - shown.begin());
        shown.erase(at);
        for (size_t i = from; i < shown.size(); ++i)
            PutInSlot(shown[i].icon, i);
        return true;
    }

    mrt::Ref<VE::UI::Image> NotificationTray::IconAt(int32_t slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < shown.size() ? shown[static_cast<size_t>(slot)].icon : nullptr;
    }

    void NotificationTray::PutInSlot(const mrt::Ref<VE::UI::Image>& icon, size_t slot)
    {
        // The slot must lie within slots; Add's capacity check ensures that.
        const mrt::Ref<VE::Transform>& target = (*slots)[static_cast<int32_t>(slot)];
        icon->get_transform()->SetParent(target, false);
        icon->get_transform()->set_localPosition(VE::Vector3(0, 0, 0));
    }

    void NotificationTray::Bind(mrt::ClassBuilder<NotificationTray>& c)
    {
        c.Field("slots", &NotificationTray::slots);
        c.Field("iconPrefab", &NotificationTray::iconPrefab);
        c.Method("get_Count", &NotificationTray::get_Count);
    }
}
