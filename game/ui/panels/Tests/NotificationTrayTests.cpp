/*
 * Tests a row of icons with one slot for each notification. Add returns the icon it placed, or
 * null when there is no room or no notification; Remove closes the gap and keeps the freed icon
 * for the next Add. The tests find an icon's position through its parent, since each icon hangs
 * under the transform of its slot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/model/messages/Notification.h"
#include "game/ui/panels/NotificationTray.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace NotificationTrayTestsFile
{
    using namespace ScreenPanelTest;
    using Game::Notification;
    using Game::NotificationTray;

    class NotificationTrayTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            const mrt::Ref<VE::GameObject> go = UiObject("Tray");
            tray = go->AddComponent<NotificationTray>();
            for (int i = 0; i < NotificationTray::kSlots; ++i)
                tray->slots->Add(UiObject(("Slot" + std::to_string(i)).c_str(), go)->get_transform());
            const mrt::Ref<VE::GameObject> prefab = UiObject("Icon");
            // The template itself stays switched off, so an icon taken from it has to be activated
            // when it is handed out.
            prefab->SetActive(false);
            tray->iconPrefab = prefab->AddComponent<VUI::Image>();
        }
        mrt::Ref<Notification> Note() { return mrt::New<Notification>(mrt::Str("note")); }
        // Compares the icon's parent with the slots by identity and gives the index, or -1 when
        // the icon hangs under none of them.
        int SlotOf(const mrt::Ref<VUI::Image>& icon) const
        {
            for (int i = 0; i < tray->slots->Count(); ++i)
                if (icon->get_transform()->get_parent().Get() == (*tray->slots)[i].Get())
                    return i;
            return -1;
        }
        mrt::Ref<NotificationTray> tray;
    };

    TEST_F(NotificationTrayTest, AtMostSixIconsShowOnePerSlot)
    {
        std::vector<mrt::Ref<VUI::Image>> icons;
        for (int i = 0; i < 6; ++i)
            icons.push_back(tray->Add(Note()));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(SlotOf(icons[static_cast<size_t>(i)]), i);
        EXPECT_FALSE(tray->Add(Note())) << "a seventh has no slot";
        EXPECT_EQ(tray->get_Count(), 6);
        EXPECT_FALSE(tray->Add(nullptr));
    }

    TEST_F(NotificationTrayTest, RemovingTheSecondOfThreeMovesTheThirdUpAndItsIconIsReused)
    {
        const auto first = Note(), second = Note(), third = Note();
        tray->Add(first);
        const mrt::Ref<VUI::Image> secondIcon = tray->Add(second);
        const mrt::Ref<VUI::Image> thirdIcon = tray->Add(third);
        // The three notes hold slots 0, 1 and 2. With the second gone, the third moves from slot 2
        // to slot 1 and keeps its icon.
        EXPECT_TRUE(tray->Remove(second));
        EXPECT_FALSE(tray->Remove(second)) << "gone already";
        EXPECT_EQ(SlotOf(thirdIcon), 1);
        EXPECT_EQ(tray->IconAt(1).Get(), thirdIcon.Get());
        EXPECT_FALSE(secondIcon->get_gameObject()->get_activeSelf());

        // Two notes are left in slots 0 and 1, so the new one takes slot 2, with the icon the
        // removed note gave back.
        const mrt::Ref<VUI::Image> next = tray->Add(Note());
        EXPECT_EQ(next.Get(), secondIcon.Get()) << "no new object";
        EXPECT_TRUE(next->get_gameObject()->get_activeSelf());
        EXPECT_EQ(SlotOf(next), 2);
    }
}
