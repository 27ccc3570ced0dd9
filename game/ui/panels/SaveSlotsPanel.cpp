/*
 * Shows save slots in three modes: 0 picks the slot of a new game, 1 is the load list, 2 asks
 * which of two copies to use. SaveSlotsAnswer turns the saving's requests into these lists, the
 * panel builds the entries, and a tap leads back to menuSaving, whose callbacks end in Finish,
 * OnLoaded or a dialog. The modes share one root, status bar and list content. CloseSlots reads
 * mode to decide where closing leads, so the Show methods set it before anything can close.
 * Callbacks hold the panel weakly, since it may be gone when they run.
 */
#include "game/ui/panels/SaveSlotsPanel.h"

#include "Platform/Injection/Container.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/DirectorState.h"
#include "game/flow/MenuSaving.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/model/RunningGame.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/WebTransport.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/IMGUI/GUILayout.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        bool IsLive(const mrt::Ref<VE::Object>& object) { return VE::Object::op_Implicit(object); }
        float Now() { return VE::Time::get_realtimeSinceStartup(); }
        // A null slot is no autosave, so lists with empty places can be tested without a check of
        // their own.
        bool IsAutosave(const mrt::Ref<SlotSummary>& slot) { return slot && mrt::String::Equals(slot->slot, mrt::Str(SavingState::kAutosaveSlot)); }

        // The reverse of MetadataOf. Missing metadata gives an empty summary, not null, so
        // ShowCopyChoice still fills its entry.
        mrt::Ref<SlotSummary> SummaryOf(const mrt::Ref<SaveSlotMetadata>& metadata)
        {
            auto summary = mrt::New<SlotSummary>();
            if (!metadata)
                return summary;
            summary->slot = metadata->slotKey;
            summary->companyName = metadata->companyName;
            summary->cash = metadata->cash;
            summary->audience = metadata->fans;
            summary->week = metadata->weekCounter;
            // Ticks are 100 nanoseconds, 10000 to a millisecond, and the summary counts
            // milliseconds since 1970: a save 15000000 ticks after the epoch gets 1500. The
            // subtraction is done in whole ticks before the change to double.
            summary->saveTime = static_cast<double>(metadata->savedAt - mrt::DateTime::kUnixEpochTicks) / 10000.0;
            summary->saveTimeText = metadata->savedAtText;
            summary->officeLevel = metadata->officeLevel;
            summary->revenueShareActive = metadata->progressFlag;
            return summary;
        }
    }

    // ---- the rows ----

    void SlotListRow::Setup(const mrt::Ref<SlotSummary>& info)
    {
        // Without a summary the row only forgets its slot; its texts stay as they were.
        slotName = info ? info->slot : nullptr;
        if (!info)
            return;
        if (IsLive(caption))
        {
            const mrt::Ref<mrt::String> company = info->companyName ? info->companyName : mrt::String::Empty();
            // The autosave's row reads as its title, a colon and the company's name, other rows as
            // the name alone. A missing name is shown as empty text.
            RtlTextSetter::SetCanvasText(caption, IsAutosave(info) ? Loc(kAutosaveTitleKey) + mrt::Str(": ") + company : company);
        }
        if (IsLive(detail))
            RtlTextSetter::SetCanvasText(detail, info->saveTimeText ? info->saveTimeText : mrt::String::Empty());
    }

    void SlotListRow::SetupNewSlot(const mrt::Ref<mrt::String>& freeSlot)
    {
        // The key may be null when no numbered slot is free; it is handed to onNewGame as it is.
        slotName = freeSlot;
        if (IsLive(caption))
            RtlTextSetter::SetCanvasText(caption, Loc(kNewGameRowKey));
        if (IsLive(detail))
            RtlTextSetter::SetCanvasText(detail, mrt::String::Empty());
        const mrt::WeakRef<SlotListRow> self(mrt::RefTo(this));
        // Both the key and onNewGame are read at the click, so onNewGame may be set before or
        // after this call.
        OnClick([self] {
            if (const mrt::Ref<SlotListRow> row = self.Lock(); row && row->onNewGame)
                row->onNewGame(row->slotName);
        });
    }

    void SlotListRow::Start()
    {
        // The visibility may have been asked for before the button was known; the stored wish is
        // applied again here.
        SetSecondaryVisible(secondaryVisible);
        if (IsLive(button))
        {
            const mrt::WeakRef<SlotListRow> self(mrt::RefTo(this));
            // The button is bound once to Clicked, which looks up the action at each click.
            // OnClick can therefore replace the action at any time without binding again.
            button->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<SlotListRow> row = self.Lock())
                    row->Clicked();
            }));
        }
    }

    void SlotListRow::Clicked()
    {
        // A copy: the action may set up the next one.
        const mrt::Function<void()> action = clickAction;
        if (action)
            action();
    }

    void SlotListRow::Awake()
    {
        // Parts are found by the names of the row's children. A child that is missing leaves the
        // field as it was bound, a child that is found replaces it.
        const mrt::Ref<VE::Transform> own = get_transform();
        const auto part = [&own](const char* name) -> mrt::Ref<VE::GameObject> {
            const mrt::Ref<VE::Transform> child = own->Find(mrt::Str(name));
            return IsLive(child) ? child->get_gameObject() : nullptr;
        };
        if (const auto go = part("Button"))
            button = go->GetComponent<ButtonWidget>();
        if (const auto go = part("Secondary"))
            secondaryButton = go->GetComponent<ButtonWidget>();
        if (const auto go = part("Caption"))
            caption = go->GetComponent<VE::TextMesh::MTX_CanvasText>();
        if (const auto go = part("Detail"))
            detail = go->GetComponent<VE::TextMesh::MTX_CanvasText>();
    }

    void SlotListRow::SetSecondaryVisible(bool visible)
    {
        // The wish is stored as well as applied, because Start applies it again.
        secondaryVisible = visible;
        CommonBehaviour::SetActiveIfChanged(secondaryButton, visible);
    }

    void SlotListRow::OnClick(mrt::Function<void()> action) { clickAction = std::move(action); }

    void SlotListRow::Bind(mrt::ClassBuilder<SlotListRow>& c)
    {
        c.Field("button", &SlotListRow::button);
        c.Field("secondaryButton", &SlotListRow::secondaryButton);
        c.Field("caption", &SlotListRow::caption);
        c.Field("detail", &SlotListRow::detail);
        c.Method("Awake", &SlotListRow::Awake);
        c.Method("Start", &SlotListRow::Start);
    }

    // ---- the panel ----

    SaveSlotsPanel::SaveSlotsPanel()
        : slotEntries(mrt::New<mrt::List<mrt::Ref<SaveSlotEntry>>>()), lastSlotClickTime(kLowestTime), debugUrl(mrt::Str(kDefaultDebugUrl))
    {
    }

    mrt::Ref<IRunningGame> SaveSlotsPanel::RunningGame()
    {
        // Looked up at first use and then kept. A null answer is not kept as final: the next call
        // asks the root again.
        if (!runningGame)
            runningGame = RootRunningGame();
        return runningGame;
    }

    void SaveSlotsPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The list starts hidden, whatever state the scene stores it in; the Show methods bring it
        // up.
        SetShown(false);
        overlayPanel = mrt::As<OverlayPanel>(FindPanel(mrt::TypeOf<OverlayPanel>::Get()));
        dialogPanel = mrt::As<DialogPanel>(FindPanel(mrt::TypeOf<DialogPanel>::Get()));
        // Starting the clock here makes OnSlotClicked also turn down a tap that comes within the
        // double-tap time after waking.
        lastSlotClickTime = Now();
        WireSlotController();
    }

    void SaveSlotsPanel::WireSlotController()
    {
        const mrt::Ref<SaveSlotController> controller = get_gameObject()->GetComponentInChildren<SaveSlotController>(true);
        if (!controller)
            return;
        // Only what is still unset gets filled, so a controller that was given its own manager or
        // callbacks keeps them.
        if (!controller->saveManager)
            controller->saveManager = saveManager;
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        // Loading from the controller takes the same way as a tap on an entry, including the
        // double-tap check and the dialog for a refused load.
        if (!controller->loadSlot)
            controller->loadSlot = [self](mrt::Ref<mrt::String> key) {
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                    panel->OnSlotClicked(key);
            };
        if (!controller->refreshSlots)
            controller->refreshSlots = [self] {
                // The list is read again from the store, as the load list opens.
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock(); panel && panel->get_IsShown() && panel->menuSaving)
                    panel->menuSaving->OpenLoadSlots();
            };
    }

    // The root's state in the hierarchy counts, so the list is also not shown while a parent of
    // the root is inactive.
    bool SaveSlotsPanel::get_IsShown() { return IsLive(root) && root->get_activeInHierarchy(); }

    // Switches the root and everything that goes with it: the backdrop, the status bar and the
    // camera's blur. Missing parts are skipped, so it can run while the panel is only half set up.
    void SaveSlotsPanel::SetShown(bool shown)
    {
        if (IsLive(root))
            root->SetActive(shown);
        if (IsLive(backdrop))
            backdrop->SetActive(shown);
        if (const mrt::Ref<CompanyStatusBar> bar = mrt::As<CompanyStatusBar>(FindPanel(mrt::TypeOf<CompanyStatusBar>::Get())))
        {
            if (shown)
            {
                statusBarWasDocked = bar->get_IsDocked();
                bar->SetDocked(true);
                // Over a running game (the main menu's load list) the bar
                // shows the company the list would leave, until the list
                // closes in the same screen state (a load's state shows the
                // bar by itself).
                const mrt::Ref<IRunningGame> game = RunningGame();
                const mrt::Ref<UiStateHost> states = UiStateHost::Current();
                statusBarShownIn = nullptr;
                if (!bar->get_IsVisible() && game && game->GetCompany() && states)
                {
                    // The state's name is kept as the sign that this panel made the bar visible;
                    // null means the bar was already visible or there was nothing to show.
                    statusBarShownIn = states->get_CurrentStateName();
                    bar->SetVisible(true);
                }
            }
            else
            {
                bar->SetDocked(statusBarWasDocked);
                const mrt::Ref<UiStateHost> states = UiStateHost::Current();
                // Example: the bar was brought up in a menu state and a load has since changed the
                // state. The names differ, so the bar is left to the new state and not hidden
                // here.
                if (statusBarShownIn && states && mrt::String::Equals(states->get_CurrentStateName(), statusBarShownIn))
                    bar->SetVisible(false);
                statusBarShownIn = nullptr;
            }
        }
        if (IsLive(cameraHolder))
            cameraHolder->SetBlurred(shown);
    }

    void SaveSlotsPanel::SetTitle(const char16_t* key)
    {
        if (IsLive(titleText))
            RtlTextSetter::SetCanvasText(titleText, Loc(key));
    }

    // Gives the lowest free name from "1" to "5", or null when all are taken: with slots 1, 2 and
    // 4 it answers "3", with no list at all "1". Empty places in the list are ignored.
    mrt::Ref<mrt::String> SaveSlotsPanel::FirstFreeSlotName(const mrt::Ref<Slots>& slots)
    {
        for (int32_t n = 1; n <= 5; ++n)
        {
            const mrt::Ref<mrt::String> name = mrt::Str(std::to_string(n).c_str());
            bool taken = false;
            if (slots)
                for (const mrt::Ref<SlotSummary>& slot : *slots)
                    taken = taken || (slot && mrt::String::Equals(slot->slot, name));
            if (!taken)
                return name;
        }
        return nullptr;
    }

    namespace
    {
        // A copy of a row prefab, injected and shown at the list's end.
        template <class Row> mrt::Ref<Row> PlaceRow(SaveSlotsPanel& panel, const mrt::Ref<Row>& prefab)
        {
            // A missing prefab yields null and no row; callers test the result before they touch
            // it.
            if (!IsLive(prefab))
                return nullptr;
            const mrt::Ref<Row> row = mrt::As<Row>(VE::Object::Instantiate(prefab));
            if (!row)
                return nullptr;
            // Injected before it is set active, so that a prefab stored inactive wakes with its
            // services in place.
            if (panel.appRoot && panel.appRoot->Container)
                panel.appRoot->Container->Inject(row);
            // The row keeps its local layout under the new parent, and the scale is set to 1
            // afterwards, so a scaled prefab or parent change does not show in the row's own
            // scale.
            if (IsLive(panel.listContent))
                row->get_transform()->SetParent(panel.listContent, false);
            row->get_transform()->set_localScale(VE::Vector3(1.0f, 1.0f, 1.0f));
            row->get_gameObject()->SetActive(true);
            return row;
        }
    }

    // The entries take metadata while the saving hands out summaries, so each shown slot passes
    // through here. No slot gives empty metadata.
    mrt::Ref<SaveSlotMetadata> SaveSlotsPanel::MetadataOf(const mrt::Ref<SlotSummary>& slot)
    {
        auto metadata = mrt::New<SaveSlotMetadata>();
        if (!slot)
            return metadata;
        metadata->slotKey = slot->slot;
        metadata->companyName = slot->companyName;
        metadata->cash = slot->cash;
        metadata->fans = slot->audience;
        metadata->weekCounter = slot->week;
        // Milliseconds back to ticks: 1500 becomes 15000000, added to the epoch.
        metadata->savedAt = mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(slot->saveTime * 10000.0);
        metadata->savedAtText = slot->saveTimeText;
        metadata->officeLevel = slot->officeLevel;
        metadata->progressFlag = slot->revenueShareActive;
        return metadata;
    }

    void SaveSlotsPanel::ShowSlot(const mrt::Ref<SaveSlotEntry>& entry, const mrt::Ref<SlotSummary>& slot)
    {
        if (!IsLive(entry) || !slot)
            return;
        // SetSlot comes first, so that the autosave's title is the last name written.
        entry->SetSlot(MetadataOf(slot));
        // The entry names only the special slot; the list names its autosave too.
        if (IsAutosave(slot))
            entry->SetName(Loc(SlotListRow::kAutosaveTitleKey));
    }

    void SaveSlotsPanel::BindMain(const mrt::Ref<SaveSlotEntry>& entry, mrt::Function<void()> action)
    {
        // An entry without a main button is left unbound; it is shown but this panel does not
        // react to it.
        if (!IsLive(entry) || !IsLive(entry->get_MainButton()))
            return;
        entry->get_MainButton()->BindClick(ButtonWidget::Handler::FromCallable(std::move(action)));
    }

    mrt::Ref<SaveSlotEntry> SaveSlotsPanel::CreateEntry(const mrt::Ref<SlotSummary>& slot)
    {
        // May be null when the prefab is missing; ShowSlot accepts that, and the callers skip such
        // a slot.
        const mrt::Ref<SaveSlotEntry> entry = PlaceRow(*this, slotEntryPrefab);
        ShowSlot(entry, slot);
        return entry;
    }

    mrt::Ref<SlotListRow> SaveSlotsPanel::CreateRow(const mrt::Ref<SlotListRow>& prefab) { return PlaceRow(*this, prefab); }

    void SaveSlotsPanel::ClearEntries()
    {
        if (!IsLive(listContent))
            return;
        // Counted down, because each step takes a child out of the list. With three children the
        // indexes are 2, 1, 0; counting up would move the next child into the place just passed
        // and skip it.
        for (int32_t i = listContent->get_childCount(); i-- > 0;)
        {
            const mrt::Ref<VE::GameObject> child = listContent->GetChild(i)->get_gameObject();
            // Gone from the list at once; the engine destroys it at the frame's end.
            child->SetActive(false);
            // Taken out of the parent now, so that rows made in the same frame do not share the
            // list with the old ones.
            child->get_transform()->SetParent(nullptr, false);
            VE::Object::Destroy(child);
        }
    }

    void SaveSlotsPanel::SetModeObjects(int32_t value)
    {
        // Modes 0 and 1 share the list's objects, mode 2 has its own two entries; exactly one of
        // the groups is asked to show.
        if (IsLive(listModeObjects))
            listModeObjects->SetActive(value != 2);
        if (IsLive(choiceModeObjects))
            choiceModeObjects->SetActive(value == 2);
    }

    // ---- mode 0: the slot of a new game ----

    void SaveSlotsPanel::ShowNewGameSlots(const mrt::Ref<Slots>& slots, Callback done)
    {
        CommonBehaviour::SetActiveIfChanged(closeButton, true);
        if (IsLive(get_extraWidget()))
            UiHelpers::SetVisible(get_extraWidget(), false);
        // Set before the early return below, because the save that starts there ends in
        // CloseSlots, which reads the mode although the list was never shown.
        mode = 0;
        ClearEntries();
        SetTitle(kNewGameTitleKey);
        auto numbered = mrt::New<Slots>();
        if (slots)
            for (const mrt::Ref<SlotSummary>& slot : *slots)
                if (slot && !IsAutosave(slot))
                    numbered->Add(slot);
        // The autosave is left out of the count. With at most four entries at least one of the
        // five names is free, so FirstFreeSlotName does not return null here.
        if (numbered->Count() < 5)
        {
            // A free slot: the game goes there without a question.
            SaveNewGame(FirstFreeSlotName(numbered), done);
            return;
        }
        // Shown first, so that the rows wake as they are made and their
        // buttons can be bound.
        SetShown(true);
        SetModeObjects(0);
        // The new company's panel that asked for the slot lies over the
        // list's canvas: it steps aside while the list shows, and comes back
        // with its state when the list is closed without a slot.
        if (const mrt::Ref<NewCompanyPanel> newCompany = VE::Object::FindObjectOfType<NewCompanyPanel>(); IsLive(newCompany) && newCompany->get_IsVisible())
            newCompany->SetVisible(false);
        // A plain row that stands for the autosave: it gets no click action, so Clicked does
        // nothing, and a new game cannot be put there.
        CreateRow(autosaveRowPrefab);
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        for (int32_t i = 0; i < 5; ++i)
        {
            // The count was tested above, so the list has at least five entries and the index
            // stays in range.
            const mrt::Ref<SlotSummary> slot = (*numbered)[i];
            const mrt::Ref<SaveSlotEntry> entry = CreateEntry(slot);
            if (!entry)
                continue;
            // The list only asks which save to replace, so the entries' own menus are hidden.
            CommonBehaviour::SetActiveIfChanged(entry->get_MenuButton(), false);
            const mrt::Ref<mrt::String> name = slot->slot;
            if (name)
                entry->get_gameObject()->set_name(name);
            // The key and the callback are copied into the handler, which runs long after this
            // loop.
            BindMain(entry, [self, name, done] {
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                    panel->AskOverwrite(name, done);
            });
        }
    }

    void SaveSlotsPanel::AskOverwrite(const mrt::Ref<mrt::String>& slotName, const Callback& done)
    {
        if (sound)
            sound->PlayClick();
        // Without a dialog there is no way to confirm, so nothing is overwritten.
        if (!IsLive(dialogPanel))
            return;
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        dialogPanel->ShowWithDefaultButtons(
            mrt::String::Empty(), Loc(kOverwriteKey), nullptr,
            [self, slotName, done] {
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                {
                    if (panel->sound)
                        panel->sound->PlayClick();
                    panel->SaveNewGame(slotName, done);
                }
            },
            [self] {
                // Refusing only plays the click; the list stays open for another choice.
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock(); panel && panel->sound)
                    panel->sound->PlayClick();
            },
            true);
    }

    void SaveSlotsPanel::SaveNewGame(const mrt::Ref<mrt::String>& slotName, const Callback& done)
    {
        // Without the saving nothing starts, and the callback is not called.
        if (!menuSaving)
            return;
        get_logger()->Log(mrt::Str(kSavingLog) + (slotName ? slotName : mrt::String::Empty()));
        // The overlay goes up before the save starts and stays until Finish or the failure dialog
        // takes it down.
        if (IsLive(overlayPanel))
            overlayPanel->SetShown(true);
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        menuSaving->SaveIntoSlot(
            slotName,
            [self, done] {
                if (const mrt::Ref<SaveSlotsPanel> p = self.Lock())
                    p->Finish(done, true);
            },
            [self, slotName, done](mrt::Ref<mrt::String> message) {
                const mrt::Ref<SaveSlotsPanel> panel = self.Lock();
                if (!panel)
                    return;
                panel->get_logger()->Error(mrt::Str(kSaveFailedError) + (slotName ? slotName : mrt::String::Empty()) + mrt::Str(": ") +
                                           (message ? message : mrt::String::Empty()));
                // With no dialog to ask, a failed save ends like a finished one, so the player is
                // not left under the overlay.
                if (!IsLive(panel->dialogPanel))
                {
                    panel->Finish(done, true);
                    return;
                }
                // Taken down first, so that the dialog can be answered; a retry brings it back
                // through SaveNewGame.
                if (IsLive(panel->overlayPanel))
                    panel->overlayPanel->SetShown(false);
                panel->dialogPanel->ShowWithDefaultButtons(
                    mrt::String::Empty(), Loc(kRetryKey), nullptr,
                    [self, slotName, done] {
                        // A retry is the whole save again with the same slot and callback, and it
                        // may fail and ask again.
                        if (const mrt::Ref<SaveSlotsPanel> p = self.Lock())
                            p->SaveNewGame(slotName, done);
                    },
                    [self, done] {
                        // Giving up still closes the list and calls the callback.
                        if (const mrt::Ref<SaveSlotsPanel> p = self.Lock())
                            p->Finish(done, true);
                    },
                    false);
            });
    }

    void SaveSlotsPanel::Finish(const Callback& done, bool resume)
    {
        // The list closes before the callback runs, so the callback finds it out of the way. The
        // overlay goes last and covers the steps before it.
        CloseSlots();
        if (done)
            done();
        if (resume)
            if (const mrt::Ref<IRunningGame> game = RunningGame())
                game->ResumeGame(true);
        if (IsLive(overlayPanel))
            overlayPanel->SetShown(false);
    }

    // ---- mode 1: the load list ----

    void SaveSlotsPanel::ShowLoadSlots(const mrt::Ref<Slots>& slots)
    {
        // Filled again below with the entries of this opening only; ClickEveryRow walks it.
        slotEntries->Clear();
        const bool endDialog = appRoot && appRoot->get_EndDialogActive();
        // A company with a label counts as a running game, but not under the end dialog. This
        // decides whether the list can be closed with the button or left through the header.
        const bool gameRunning = menuSaving && menuSaving->HasCompanyLabel() && !endDialog;
        CommonBehaviour::SetActiveIfChanged(closeButton, gameRunning);
        if (IsLive(get_extraWidget()))
            UiHelpers::SetVisible(get_extraWidget(), true);
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        // The header's back leaves the list and the menu under it; with no
        // game running there is nothing to go back to.
        if (const mrt::Ref<PanelHeader> header = mrt::As<PanelHeader>(get_extraWidget()); IsLive(header))
        {
            // The widget was made visible above for all cases; this narrows it to a running game.
            WidgetExtensions::SetVisible(header, gameRunning);
            if (IsLive(header->get_BackButton()))
                header->get_BackButton()->BindClick(ButtonWidget::Handler::FromCallable([self] {
                    if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                        panel->LeaveLoadList();
                }));
        }
        mode = 1;
        SetShown(true);
        SetModeObjects(1);
        ClearEntries();
        SetTitle(kLoadTitleKey);
        // The game is looked up when the pause is due, not now, and without one nothing is paused.
        AppRoot::RunAfterFrames([self] {
            if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                if (const mrt::Ref<IRunningGame> game = panel->RunningGame())
                    game->PauseGame(true);
        });
        int32_t listed = 0;
        bool hasAutosave = false;
        // A first pass over the slots, because the row for a missing autosave must be made before
        // the entries to stand at the top.
        if (slots)
            for (const mrt::Ref<SlotSummary>& slot : *slots)
                hasAutosave = hasAutosave || IsAutosave(slot);
        const int32_t placeholders = hasAutosave ? 0 : 1;
        if (!hasAutosave)
            CreateRow(autosaveRowPrefab);
        if (slots)
            for (const mrt::Ref<SlotSummary>& slot : *slots)
            {
                if (!slot)
                    continue;
                // Counted before the entry is made: a slot whose entry cannot be built is still
                // taken.
                ++listed;
                const mrt::Ref<SaveSlotEntry> entry = CreateEntry(slot);
                if (!entry)
                    continue;
                CommonBehaviour::SetActiveIfChanged(entry->get_MenuButton(), true);
                const mrt::Ref<mrt::String> name = slot->slot;
                // Named by its slot, so that a screen script finds the slot's entry.
                if (name)
                    entry->get_gameObject()->set_name(name);
                BindMain(entry, [self, name] {
                    if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                        panel->OnSlotClicked(name);
                });
                slotEntries->Add(entry);
            }
        if (placeholders + listed <= 5 && IsLive(newSlotRowPrefab))
            if (const mrt::Ref<SlotListRow> row = CreateRow(newSlotRowPrefab))
            {
                const mrt::Ref<mrt::String> free = FirstFreeSlotName(slots);
                // The key is ignored here: this only leads to the new game's start, and the slot
                // is settled later by ShowNewGameSlots.
                row->onNewGame = [self](mrt::Ref<mrt::String>) {
                    if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                    {
                        SwitchUiState(*panel, UiStateNames::NewGame);
                        panel->Close();
                    }
                };
                row->SetupNewSlot(free);
                BindFreeSlotMenu(row, free);
                get_logger()->Log(mrt::Str(kNewSlotLog) + (free ? free : mrt::String::Empty()));
            }
    }

    void SaveSlotsPanel::BindFreeSlotMenu(const mrt::Ref<SlotListRow>& row, const mrt::Ref<mrt::String>& freeSlot)
    {
        // The free slot's menu offers the import into it (an empty slot's
        // menu); named by the slot, as the saved slots' entries are.
        if (!row || !freeSlot)
            return;
        row->get_gameObject()->set_name(freeSlot);
        const mrt::Ref<SlotMenuButton> menu = row->get_gameObject()->GetComponentInChildren<SlotMenuButton>(true);
        if (!menu)
            return;
        // Metadata with nothing but the key describes the empty slot to the menu.
        const mrt::Ref<SaveSlotMetadata> empty = mrt::New<SaveSlotMetadata>();
        empty->slotKey = freeSlot;
        menu->BindSlot(empty);
    }

    void SaveSlotsPanel::OnSlotClicked(const mrt::Ref<mrt::String>& slotName)
    {
        const float now = Now();
        // One time is kept for the whole list, so quick taps on two different slots count as a
        // double tap too. The clock is real time and runs on while the game is paused.
        if (now - lastSlotClickTime < kDoubleTapSeconds)
        {
            get_logger()->Warning(kDoubleTapWarning);
            return;
        }
        // Only an accepted tap moves the time; a tap that was turned down does not lengthen the
        // wait.
        lastSlotClickTime = now;
        if (sound)
            sound->PlayClick();
        if (!menuSaving)
            return;
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        menuSaving->LoadSlotThen(
            slotName,
            [self] {
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                    panel->OnLoaded();
            },
            [self](mrt::Ref<mrt::String> message) {
                // The refused load changed nothing: the player stays at the
                // list, and the dialog over it says why.
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                {
                    panel->get_logger()->Error(mrt::Str(kLoadFailedError) + (message ? message : mrt::String::Empty()));
                    // The overlay is taken down before the dialog, so that it does not cover the
                    // reason shown there.
                    if (IsLive(panel->overlayPanel))
                        panel->overlayPanel->SetShown(false);
                    if (IsLive(panel->dialogPanel))
                        panel->dialogPanel->ShowLoadRefused(message);
                }
            });
    }

    void SaveSlotsPanel::OnLoaded()
    {
        // The state is switched before the list closes, since SetShown compares the current
        // state's name with the one in which it brought the bar up.
        SwitchUiState(*this, UiStateNames::InGame);
        if (sound)
            sound->Activate();
        CloseSlots();
    }

    // ---- the developers' controls ----

    void SaveSlotsPanel::OnGUI()
    {
        // Drawn only over the open list, and only while the debug GUI is on.
        if (!get_IsShown() || !appRoot || !appRoot->get_ShowDebugGui())
            return;
        VE::GUILayout::Space(100.0f);
        // The field hands back the text as edited, so it has to be stored each time for typing to
        // last.
        debugUrl = VE::GUILayout::TextField(debugUrl ? debugUrl : mrt::Str(""));
        const VE::GUILayoutOptions tall = VE::GUILayout::Options({VE::GUILayout::Height(60.0f)});
        VE::GUILayout::BeginHorizontal();
        if (VE::GUILayout::Button(mrt::Str("Import from the address"), tall))
            DebugImport();
        VE::GUILayout::EndHorizontal();
        VE::GUILayout::Space(5.0f);
        if (VE::GUILayout::Button(mrt::Str("Click every slot"), tall))
            ClickEveryRow();
    }

    void SaveSlotsPanel::DebugImport()
    {
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        // The answer may come after the panel is gone, which the callback checks first. No address
        // is sent as an empty one.
        WebTransports::Current()->Send(WebRequest::Get(debugUrl ? debugUrl->ToUtf8() : std::string()), [self](const WebResponse& response) {
            const mrt::Ref<SaveSlotsPanel> panel = self.Lock();
            if (!panel)
                return;
            if (response.networkError || response.httpError || !response.error.empty())
            {
                // The service's own answer says more than the transport's error text.
                panel->get_logger()->Error(mrt::Str(kDebugRequestError) +
                                           mrt::String::FromUtf8(response.body.empty() ? response.error : response.body));
                return;
            }
            if (!panel->menuSaving)
                return;
            // The answer's body is taken as the save itself and ends in OnLoaded like a tapped
            // slot; a refused text is only logged and the list stays.
            panel->menuSaving->LoadFromText(
                mrt::String::FromUtf8(response.body),
                [self] {
                    if (const mrt::Ref<SaveSlotsPanel> p = self.Lock())
                        p->OnLoaded();
                },
                [self](mrt::Ref<mrt::String>) {
                    if (const mrt::Ref<SaveSlotsPanel> p = self.Lock())
                        p->get_logger()->Error(kDebugImportError);
                });
        });
    }

    void SaveSlotsPanel::ClickEveryRow()
    {
        // A click may rebuild the list: walk a copy.
        std::vector<mrt::Ref<SaveSlotEntry>> entries;
        for (const mrt::Ref<SaveSlotEntry>& entry : *slotEntries)
            entries.push_back(entry);
        for (const mrt::Ref<SaveSlotEntry>& entry : entries)
            if (IsLive(entry) && IsLive(entry->get_MainButton()))
                entry->get_MainButton()->InvokeClick();
    }

    // ---- mode 2: the cloud or the device copy ----

    void SaveSlotsPanel::ShowCopyChoice(const mrt::Ref<SlotSummary>& cloud, const mrt::Ref<SlotSummary>& local, Callback chooseCloud,
                                        Callback chooseLocal, bool reopen)
    {
        // Taken down so that the two entries can be seen and tapped.
        if (IsLive(overlayPanel))
            overlayPanel->SetShown(false);
        CommonBehaviour::SetActiveIfChanged(closeButton, false);
        if (IsLive(get_extraWidget()))
            UiHelpers::SetVisible(get_extraWidget(), false);
        mode = 2;
        SetShown(true);
        SetModeObjects(2);
        ClearEntries();
        SetTitle(kChoiceTitleKey);
        const mrt::WeakRef<SaveSlotsPanel> self(mrt::RefTo(this));
        // The lambda's references are used only during this call. The click handler inside it
        // copies the choice and the flag, as it outlives the call.
        const auto wire = [&](const mrt::Ref<SaveSlotEntry>& entry, const mrt::Ref<SlotSummary>& info, const Callback& choice) {
            if (!IsLive(entry))
                return;
            ShowSlot(entry, info);
            // A copy is chosen, not handled: no slot menu here.
            CommonBehaviour::SetActiveIfChanged(entry->get_MenuButton(), false);
            BindMain(entry, [self, choice, reopen] {
                if (const mrt::Ref<SaveSlotsPanel> panel = self.Lock())
                    panel->OnCopyChosen(choice, reopen);
            });
        };
        // The first entry is the cloud's copy, the second the device's; both are fixed objects of
        // the scene and not rows made from a prefab.
        wire(choiceEntryFirst, cloud, chooseCloud);
        wire(choiceEntrySecond, local, chooseLocal);
    }

    void SaveSlotsPanel::OnCopyChosen(const Callback& choice, bool reopen)
    {
        if (reopen)
        {
            // The choice runs before the slots are read, so the list that opens again shows its
            // result. ShowLoadSlots also moves the panel from mode 2 to mode 1.
            if (choice)
                choice();
            if (menuSaving)
                ShowLoadSlots(menuSaving->GetSaveSlots());
            return;
        }
        // Shown before the choice runs, so the work it starts is covered from the beginning.
        if (IsLive(overlayPanel))
            overlayPanel->SetShown(true);
        if (choice)
            choice();
        CloseSlots();
    }

    // ---- closing ----

    void SaveSlotsPanel::CloseSlots()
    {
        // A missing saving counts as no label. Once the new company has its label the slot is
        // settled, and closing goes on into the game like the other modes.
        if (mode == 0 && !(menuSaving && menuSaving->HasCompanyLabel()))
        {
            // No slot yet for the new game: back to its start, still paused.
            SwitchUiState(*this, UiStateNames::NewGame);
            Close();
            return;
        }
        if (const mrt::Ref<IRunningGame> game = RunningGame())
            game->ResumeGame(true);
        Close();
    }

    void SaveSlotsPanel::Close()
    {
        // Closing touches neither the pause nor the mode; callers that want the game to go on
        // resume it themselves.
        SetShown(false);
        ClearEntries();
    }

    void SaveSlotsPanel::LeaveLoadList()
    {
        Close();
        // The base's back: the click, and the game again.
        PanelBase::RequestClose();
    }

    void SaveSlotsPanel::OnBackRequested() { CloseSlots(); }

    void SaveSlotsPanel::RequestClose()
    {
        // The list belongs to no UI state of its own: its close goes back to
        // what it was opened over (the menu, the title), as the back key
        // does; the slot choice of a new game goes back to the new game's
        // start, never on into a game without a slot.
        if (appRoot && appRoot->IsInputBlocked())
            return;
        if (sound)
            sound->PlayClick();
        // Only the new game's slot choice needs CloseSlots and its way back; the other modes close
        // and leave the pause as it is.
        if (mode == 0)
            CloseSlots();
        else
            Close();
    }

    void SaveSlotsPanel::Update()
    {
        PanelBase::Update();
        // A dialog over the list is still a modal, so the back key is left to it; the save list
        // itself does not count as one.
        if (!get_IsShown() || !InputHelpers::IsBackPressed() || !appRoot || !appRoot->NoModalOpenExceptSaveSlots())
            return;
        const mrt::Ref<PanelHeader> header = mrt::As<PanelHeader>(get_extraWidget());
        // In the load list the key does what the header's back button does, but only while that
        // button is shown.
        if (mode == 1 && IsLive(header) && header->get_IsBackButtonShown())
            LeaveLoadList();
        else if (mode == 0)
            CloseSlots();
        else
            Close();
    }

    // ---- the saving's seam ----

    void SaveSlotsAnswer::ShowSave(mrt::Function<void(mrt::Ref<mrt::String> slotKey)> onChosen)
    {
        const mrt::Ref<IMenuSaving> saving = panel ? panel->menuSaving : nullptr;
        if (!saving)
            return;
        const mrt::Ref<IRunningGame> game = panel->RunningGame();
        panel->ShowNewGameSlots(saving->GetSaveSlots(), [game, onChosen] {
            if (!onChosen)
                return;
            // The company is read when the callback runs, so its label is the one it holds after
            // the save; without a company null is passed on.
            const mrt::Ref<Company> company = game ? game->GetCompany() : nullptr;
            onChosen(company ? company->label : nullptr);
        });
    }

    void SaveSlotsAnswer::ShowLoad()
    {
        // The slots are read from the saving at each opening, so the list does not show an older
        // state.
        if (panel && panel->menuSaving)
            panel->ShowLoadSlots(panel->menuSaving->GetSaveSlots());
    }

    void SaveSlotsAnswer::AskSlotSource(const mrt::Ref<SaveSlotMetadata>& cloud, const mrt::Ref<SaveSlotMetadata>& local,
                                        const mrt::Function<void()>& chooseCloud, const mrt::Function<void()>& chooseLocal, bool noPause)
    {
        // The flag is turned round on the way. With noPause true the panel closes after the choice
        // and resumes the game; with false it runs the choice and opens the load list again.
        if (panel)
            panel->ShowCopyChoice(SummaryOf(cloud), SummaryOf(local), chooseCloud, chooseLocal, !noPause);
    }

    void SaveSlotsPanel::Bind(mrt::ClassBuilder<SaveSlotsPanel>& c)
    {
        // The scene's values reach the fields through these names, so a renamed member must keep
        // its string. The dialog and the overlay are not bound: OnElementAwake looks them up.
        c.Field("cameraHolder", &SaveSlotsPanel::cameraHolder);
        c.Field("listContent", &SaveSlotsPanel::listContent);
        c.Field("slotEntryPrefab", &SaveSlotsPanel::slotEntryPrefab);
        c.Field("autosaveRowPrefab", &SaveSlotsPanel::autosaveRowPrefab);
        c.Field("newSlotRowPrefab", &SaveSlotsPanel::newSlotRowPrefab);
        c.Field("backdrop", &SaveSlotsPanel::backdrop);
        c.Field("root", &SaveSlotsPanel::root);
        c.Field("listModeObjects", &SaveSlotsPanel::listModeObjects);
        c.Field("choiceModeObjects", &SaveSlotsPanel::choiceModeObjects);
        c.Field("choiceEntryFirst", &SaveSlotsPanel::choiceEntryFirst);
        c.Field("choiceEntrySecond", &SaveSlotsPanel::choiceEntrySecond);
        c.Field("titleText", &SaveSlotsPanel::titleText);
        c.Field("debugUrl", &SaveSlotsPanel::debugUrl);
        c.Method("Update", &SaveSlotsPanel::Update);
        c.Method("CloseSlots", &SaveSlotsPanel::CloseSlots);
        c.Method("OnGUI", &SaveSlotsPanel::OnGUI);
    }

    void RegisterSaveSlotsPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<SlotListRow>("Game", "SlotListRow");
        assembly.Register<SaveSlotsPanel>("Game", "SaveSlotsPanel");
        assembly.Register<SaveSlotsAnswer>("Game", "SaveSlotsAnswer");
    }
}
