/*
 * Fills a list with the preset entries that match the pending choice's kind, lets one be picked
 * and starts it. OnShown gathers the entries, chooses one of two row layouts and clears the
 * selection. A row's click sets the selection, which decides whether the start button reacts. The
 * start click leads through a locked button action to Start, which switches the UI state first and
 * hands the entry on some frames later. OnHidden undoes what the opening set up, whichever way the
 * panel was left.
 */
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/PriceLine.h"

#include "game/flow/AppRoot.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/VezozExtensions.h"
#include "game/foundation/ui/LiveObjects.h"
#include "managed/engine/Scripting/GameObject.h"

namespace Game
{
    namespace VE = VezozEngine;

    // The locked text wins over the sum: a locked entry with a sum of 5000 shows only the locked
    // text, and an unlocked one with a sum of 0 shows an empty detail.
    void PresetRow::OnBind(const mrt::Ref<PresetEntry>& entry, const mrt::Ref<mrt::Object>&)
    {
        if (!entry)
            return;
        const mrt::Ref<mrt::String> detail = entry->locked ? StaticHelpers::LocaGet(mrt::Str(kLockedKey))
                                             : entry->sum > 0 ? StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kSumKey)),
                                                                                          {mrt::FormatArg(TextFormat::ShortNumber(entry->sum))})
                                                              : mrt::String::Empty();
        ShowTexts(entry->labelKey ? StaticHelpers::LocaGet(entry->labelKey) : nullptr, detail);
    }

    bool PresetPickerPanel::UsesFirstLayout() const
    {
        // Without a pending choice the answer is false, so the second layout is used.
        return pending && mrt::String::Equals(pending->kind, mrt::Str(PresetEntry::kPaidKind));
    }

    // Locked entries become the selection too; only the start button tells them apart.
    void PresetPickerPanel::OnItemClicked(const mrt::Ref<PresetEntry>& entry)
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        selected = entry;
        UpdateStartState();
    }

    // Has to run after every change of the selection, since nothing else here refreshes the
    // button's state.
    void PresetPickerPanel::UpdateStartState()
    {
        if (IsLive(startButton))
            startButton->SetInteractable(selected && !selected->locked);
    }

    void PresetPickerPanel::OnStartClicked()
    {
        if (sound)
            sound->Play(mrt::Str(ISoundService::kClickSound), 1.0, 0.0);
        // Tested again here, so that the start does not depend on the button's state alone; a
        // refused click shakes the button and changes nothing.
        if (!selected || selected->locked)
        {
            if (IsLive(startButton))
                startButton->Shake();
            return;
        }
        const mrt::WeakRef<PresetPickerPanel> self(mrt::RefTo(this));
        // The action keeps the entry picked at the click, so a later change of the selection does
        // not alter what starts.
        const mrt::Ref<PresetEntry> entry = selected;
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self, entry] {
            if (const mrt::Ref<PresetPickerPanel> panel = self.Lock())
                panel->Start(entry);
        }));
    }

    void PresetPickerPanel::Start(const mrt::Ref<PresetEntry>& entry)
    {
        GoToState(mrt::Str(UiStates::kInGame));
        // Copied to a local so that the delayed call needs nothing from the panel, which may be
        // gone by then.
        const mrt::Ref<IPresetStart> start = presetStart;
        AppRoot::RunAfterFrames(
            [start, entry] {
                if (start)
                    start->StartFromPreset(entry);
            },
            kStartDelayFrames);
    }

    void PresetPickerPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        const mrt::WeakRef<PresetPickerPanel> self(mrt::RefTo(this));
        if (IsLive(startButton))
            startButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<PresetPickerPanel> panel = self.Lock())
                    panel->OnStartClicked();
            }));
        // Children already under the list content would otherwise stand among the rows that the
        // fillers add.
        TallowinCommonCore::VezozExtensions::DestroyChildren(listContent);
    }

    void PresetPickerPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game and the game's catalog when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        if (!presetCatalog)
            presetCatalog = mrt::New<PresetCatalog>();
        PanelBase::OnShown(argument);
        // Null when the argument is of another type; OnHidden then skips the notification and the
        // callback but still resumes the game.
        request = mrt::As<NotificationDialogRequest>(argument);
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        const mrt::Ref<mrt::String> kind = pending ? pending->kind : nullptr;
        entries = presetCatalog ? presetCatalog->GetEntries(company.Get(), kind) : mrt::New<PresetCatalog::Entries>();
        PriceLine::DockStatusBar(appRoot, true);
        // The kind may differ from one opening to the next, while both layouts put their rows
        // under the same listContent. Without clearing the other filler's rows, rows of both
        // layouts could stand in one list.
        const bool first = UsesFirstLayout();
        SetShownIfChanged(firstList, first);
        SetShownIfChanged(secondList, !first);
        // The other layout's rows go first.
        if (mrt::Ref<ItemListBuilder<PresetRow, PresetEntry>>& other = first ? secondFiller : firstFiller; other && IsLive(listContent))
            other->Clear(listContent);
        // Weak, so that the rows' click handler does not keep the panel alive.
        const mrt::WeakRef<PresetPickerPanel> self(mrt::RefTo(this));
        FillPickList<PresetRow>(
            first ? firstFiller : secondFiller, first ? firstItemPrefab : secondItemPrefab, listContent, entries,
            [self](const mrt::Ref<PresetEntry>& entry) {
                if (const mrt::Ref<PresetPickerPanel> panel = self.Lock())
                    panel->OnItemClicked(entry);
            },
            fillInterval, get_logger(), container);
        // An empty list swaps the start button for the marker.
        const bool any = entries->Count() > 0;
        SetShownIfChanged(emptyMarker, !any);
        if (IsLive(startButton))
            SetShownIfChanged(startButton->get_gameObject(), any);
        // Drops the pick of the previous opening before the button state is worked out from it; in
        // the other order the button could stay active with nothing selected.
        selected = nullptr;
        UpdateStartState();
    }

    // The order matters to OnDone: when it runs, the notification is off the queue and the game
    // has been resumed. Each step has its own guard, so a missing request or company does not stop
    // the later ones.
    void PresetPickerPanel::OnHidden()
    {
        PanelBase::OnHidden();
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        if (company && request && request->Notification)
            company->get_NotificationQueue()->Remove(request->Notification);
        if (runningGame)
            runningGame->ResumeGame(kDialogPause);
        if (request && request->OnDone)
            request->OnDone();
        PriceLine::DockStatusBar(appRoot, false);
    }

    // Only asks for the state change; the notification, the pause and the status bar are dealt
    // with in OnHidden.
    void PresetPickerPanel::RequestClose() { GoToState(mrt::Str(UiStates::kInGame)); }

    void PresetPickerPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (IsLive(startButton))
            startButton->SetText(StaticHelpers::LocaGet(mrt::Str(kStartKey)));
    }

    void PresetPickerPanel::Update()
    {
        PanelBase::Update();
        // The back key is left alone while a modal is open, so it does not close this panel from
        // underneath it.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
            RequestClose();
    }

    // Registers the fields that are set from outside and the two click handlers under their
    // reflected names. The fillers, entries, selection and request are left out, being state of
    // the current run.
    void PresetPickerPanel::Bind(mrt::ClassBuilder<PresetPickerPanel>& c)
    {
        c.Field("runningGame", &PresetPickerPanel::runningGame);
        c.Field("pending", &PresetPickerPanel::pending);
        c.Field("presetStart", &PresetPickerPanel::presetStart);
        c.Field("container", &PresetPickerPanel::container);
        c.Field("presetCatalog", &PresetPickerPanel::presetCatalog);
        c.Field("startButton", &PresetPickerPanel::startButton);
        c.Field("firstList", &PresetPickerPanel::firstList);
        c.Field("secondList", &PresetPickerPanel::secondList);
        c.Field("listContent", &PresetPickerPanel::listContent);
        c.Field("firstItemPrefab", &PresetPickerPanel::firstItemPrefab);
        c.Field("secondItemPrefab", &PresetPickerPanel::secondItemPrefab);
        c.Field("fillInterval", &PresetPickerPanel::fillInterval);
        c.Field("emptyMarker", &PresetPickerPanel::emptyMarker);
        c.Method("OnItemClicked", &PresetPickerPanel::OnItemClicked, {"entry"});
        c.Method("OnStartClicked", &PresetPickerPanel::OnStartClicked);
    }
}
