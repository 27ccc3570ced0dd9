#pragma once

// The office's tray of notification icons: at most six, one slot each, in
// the order they came; when one leaves, those after it move up a slot. Icons
// that left are kept and reused for the next notification.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/model/messages/Notification.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class NotificationTray final : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(NotificationTray, TallowinCommonCore::CommonBehaviour)
    public:
        static constexpr int32_t kSlots = 6;

        NotificationTray();

        // Set in the scene: the six slot transforms and the icon to copy.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Transform>>> slots;
        mrt::Ref<VezozEngine::UI::Image> iconPrefab;

        // The icon now showing the notification; none when all slots are taken.
        mrt::Ref<VezozEngine::UI::Image> Add(const mrt::Ref<Notification>& notification);
        // False when the notification has no icon in the tray.
        bool Remove(const mrt::Ref<Notification>& notification);
        int32_t get_Count() const { return static_cast<int32_t>(shown.size()); }
        // The icon in that slot, or none.
        mrt::Ref<VezozEngine::UI::Image> IconAt(int32_t slot) const;

        static void Bind(mrt::ClassBuilder<NotificationTray>& c);

    private:
        struct Entry
        {
            mrt::Ref<Notification> notification;
            mrt::Ref<VezozEngine::UI::Image> icon;
        };
        void PutInSlot(const mrt::Ref<VezozEngine::UI::Image>& icon, size_t slot);

        std::vector<Entry> shown;
        std::vector<mrt::Ref<VezozEngine::UI::Image>> pool;
    };
}
