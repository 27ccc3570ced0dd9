/*
 * Keeps a column of on/off buttons in step with stored notification flags. A row's position in
 * switchEntries fixes its category, which is why the loops count from 1 and read entry i - 1.
 * OnPageInit binds the clicks, OnPageShow copies the stored flags to the buttons, and a click
 * flips one flag, redraws its button and saves. Captions are written separately, in
 * OnLanguageChanged.
 */
#include "game/ui/pages/NotificationSettingsPage.h"

#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/data/SaveStore.h"
#include "game/model/root/SoundService.h"
#include "game/ui/lists/RunningGame.h"
#include "game/ui/pages/PageTexts.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using namespace PageTexts;


    void NotificationSwitchEntry::SetCaption(const mrt::Ref<mrt::String>& text)
    {
        if (IsLive(caption))
            VE::TextMesh::RtlTextSetter::SetCanvasText(caption, text);
    }

    void NotificationSwitchEntry::Bind(mrt::ClassBuilder<NotificationSwitchEntry>& c)
    {
        c.Field("caption", &NotificationSwitchEntry::caption);
        c.Field("button", &NotificationSwitchEntry::button);
    }

    NotificationSettingsPage::NotificationSettingsPage() : switchEntries(mrt::New<Entries>())
    {
        titleKey = mrt::Str(kNotificationsTitle);
    }

    mrt::Ref<mrt::String> NotificationSettingsPage::get_PageId() { return S(kNotificationsPageId); }

    // The store is kept once found; while there is none, each call looks again.
    mrt::Ref<ISaveStore> NotificationSettingsPage::Saves()
    {
        if (!saveManager)
            saveManager = RunningGame::Saves();
        return saveManager;
    }

    mrt::Ref<mrt::String> NotificationSettingsPage::GetSwitchLabel(int32_t category)
    {
        // The check protects the array index: category 1 reads slot 0, whereas category 0 would
        // turn -1 into a huge size_t.
        if (category >= 1 && category <= static_cast<int32_t>(kSwitchCaptions.size()))
            return StaticHelpers::LocaGet(mrt::Str(kSwitchCaptions[static_cast<size_t>(category - 1)]));
        return StaticHelpers::LocaGet(mrt::String::Empty());
    }

    // Changes only how the button looks, its selected state and its text together; writing the
    // flag is left to the caller.
    void NotificationSettingsPage::SetSwitch(const mrt::Ref<SelectableButtonWidget>& button, bool on)
    {
        if (!IsLive(button))
            return;
        button->SetSelected(on);
        button->SetText(StaticHelpers::LocaGet(mrt::Str(on ? kSwitchOn : kSwitchOff)));
    }

    void NotificationSettingsPage::OnPageInit()
    {
        const mrt::WeakRef<NotificationSettingsPage> self(mrt::RefTo(this));
        for (int32_t i = 1; switchEntries && i <= switchEntries->Count(); ++i)
        {
            const mrt::Ref<NotificationSwitchEntry> entry = (*switchEntries)[i - 1];
            // A row without a live button is skipped but still counted, so the rows after it keep
            // their category numbers.
            if (!IsLive(entry) || !IsLive(entry->button))
                continue;
            // The row holds the button and the button gets this handler, so a strong reference to
            // the row could close a cycle that never frees them. The index is captured by value,
            // which gives each handler its own category.
            const mrt::WeakRef<NotificationSwitchEntry> entryRef(entry);
            entry->button->BindClick(ButtonWidget::Handler::FromCallable([self, entryRef, i] {
                if (const mrt::Ref<NotificationSettingsPage> page = self.Lock())
                    page->OnSwitchClicked(entryRef.Lock(), i);
            }));
        }
    }

    void NotificationSettingsPage::OnPageShow()
    {
        const mrt::Ref<ISaveStore> saves = Saves();
        // Without a store the loop does not run and the buttons keep the state they had.
        for (int32_t i = 1; saves && switchEntries && i <= switchEntries->Count(); ++i)
            if (const mrt::Ref<NotificationSwitchEntry>& entry = (*switchEntries)[i - 1]; IsLive(entry))
                SetSwitch(entry->button, saves->GetNotificationSwitch(i));
    }

    // Translates the captions by row position, so reordering switchEntries changes the caption
    // along with the category.
    void NotificationSettingsPage::OnLanguageChanged()
    {
        for (int32_t i = 1; switchEntries && i <= switchEntries->Count(); ++i)
            if (const mrt::Ref<NotificationSwitchEntry>& entry = (*switchEntries)[i - 1]; IsLive(entry))
                entry->SetCaption(GetSwitchLabel(i));
    }

    // The entry may be null when its row is gone by the time of the click; the flag is still
    // flipped and saved, and just the redraw is skipped.
    void NotificationSettingsPage::OnSwitchClicked(const mrt::Ref<NotificationSwitchEntry>& entry, int32_t category)
    {
        if (const mrt::Ref<ISoundService> s = sound ? sound : RunningGame::Sound())
            s->PlayClick();
        const mrt::Ref<ISaveStore> saves = Saves();
        if (!saves)
            return;
        // The current state is read from the store, not from the button. A stored true is written
        // back as false and the button then shows off.
        const bool on = saves->GetNotificationSwitch(category);
        saves->SetNotificationSwitch(category, !on);
        if (IsLive(entry))
            SetSwitch(entry->button, !on);
        // Saved on each click, after the new flag is set, so the change does not wait for the page
        // to close.
        saves->SavePersistentData();
    }

    // Only the rows are registered; sound and store are looked up through RunningGame when unset.
    void NotificationSettingsPage::Bind(mrt::ClassBuilder<NotificationSettingsPage>& c)
    {
        c.Field("switchEntries", &NotificationSettingsPage::switchEntries);
    }
}
