/*
 * Runs the main menu: it binds the clicks, switches the sub-pages and pauses the running game
 * while the menu shows. Waking binds the buttons and the broadcast callbacks, starting hands the
 * pages their openers, and showing goes to page 1 and pauses the game until hiding resumes it.
 * Page changes go through ShowPage, which stores the zero-based currentPage; OnPageChanged then
 * sets the header, the home root and the frame rate mode and leaves the home buttons to a deferred
 * refresh. Callbacks that outlive a call hold the panel weakly and do nothing once it is gone.
 */
#include "game/ui/panels/MainMenuPanel.h"

#include "game/flow/DirectorRecord.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/RunningGame.h"
#include "game/model/data/SaveStore.h"
#include "game/model/messages/Notification.h"
#include "game/model/root/ScreenRecordingService.h"
#include "game/ui/UiStates.h"
#include "game/ui/pages/PageBase.h"
#include "game/ui/pages/SettingsPage.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/UiStateSwitch.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;

    namespace
    {
        // A missing button counts as disabled, so the click handlers test IsLive once more before
        // they shake it.
        bool IsEnabled(const mrt::Ref<ButtonWidget>& button) { return IsLive(button) && button->IsInteractable(); }
        void SetEnabled(const mrt::Ref<ButtonWidget>& button, bool enabled)
        {
            if (IsLive(button))
                button->SetInteractable(enabled);
        }
    }

    // Starts with an empty list, so ShowPage can run before pages are filled in: with a count of 0
    // even page 1 fails its range check and nothing changes.
    MainMenuPanel::MainMenuPanel() : pages(mrt::New<Pages>()) {}

    // A game handed in beforehand wins; otherwise the root's is looked up on first use and kept. A
    // null answer is not final, because the next call looks again, so callers test the result each
    // time.
    mrt::Ref<IRunningGame> MainMenuPanel::RunningGame()
    {
        if (!runningGame)
            runningGame = RootRunningGame();
        return runningGame;
    }

    // Only state 1 counts as signed in. Any other state, or no root at all, reads as signed out.
    bool MainMenuPanel::IsSignedIn() const { return appRoot && appRoot->SignInState == 1; }

    // Ties a click to one of the panel's own methods. The button holds the panel only weakly, so a
    // bound button does not keep the panel alive.
    void MainMenuPanel::Bound(const mrt::Ref<ButtonWidget>& button, void (MainMenuPanel::*handler)())
    {
        if (!IsLive(button))
            return;
        const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
        button->BindClick(ButtonWidget::Handler::FromCallable([self, handler] {
            // The locked reference lives until the handler returns, so the panel cannot go away in
            // the middle of its own click.
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                (panel.Get()->*handler)();
        }));
    }

    void MainMenuPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The lines below use the broadcast service without a null test, so it has to exist before
        // they run. One handed in by the installer is kept.
        if (!broadcast)
            broadcast = mrt::New<IBroadcastService>();
        Bound(continueButton, &MainMenuPanel::OnContinueClicked);
        Bound(saveButton, &MainMenuPanel::OnSaveClicked);
        Bound(loadButton, &MainMenuPanel::OnLoadClicked);
        Bound(streamButton, &MainMenuPanel::OnStreamClicked);
        BindBackButton();
        Bound(menuButton2, &MainMenuPanel::OnNewGameClicked);
        Bound(menuButton5, &MainMenuPanel::OnCloseClicked);
        const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
        // Builds one click handler per page. The number is captured by value because the handlers
        // run long after this method has returned.
        const auto page = [self](int32_t number) {
            return [self, number] {
                if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                {
                    if (panel->sound)
                        panel->sound->PlayClick();
                    panel->ShowPage(number);
                }
            };
        };
        // The numbers are the 1-based ones that ShowPage takes: menuButton6 opens page 2, which is
        // pages[1]. Pages 6 and 7 are missing here because the settings page opens them.
        const std::pair<mrt::Ref<ButtonWidget>, int32_t> pageButtons[] = {{menuButton6, 2}, {menuButton7, 3}, {menuButton8, 4}, {menuButton9, 5}, {extraButton, 8}};
        for (const auto& [button, number] : pageButtons)
            if (IsLive(button))
                button->BindClick(ButtonWidget::Handler::FromCallable(page(number)));
        Bound(iconButton, &MainMenuPanel::OnPopupClicked);
        Bound(signInButton, &MainMenuPanel::OnSignInClicked);
        // Starts hidden; OnShown turns it on unless hideExtraButton is set.
        CommonBehaviour::SetActiveIfChanged(extraButton, false);
        CommonBehaviour::SetActiveIfChanged(streamButton, streamingAllowed && broadcast->get_IsAvailable());
        // OnStreamClicked pauses the game while a service is being chosen. The choice ends that
        // pause first and then starts the broadcast.
        broadcast->ServiceChosen = [self] {
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
            {
                if (const mrt::Ref<IRunningGame> game = panel->RunningGame())
                    game->ResumeGame(true);
                panel->broadcast->StartBroadcast();
            }
        };
        // The error number is ignored; a failed choice only has to undo the pause from
        // OnStreamClicked.
        broadcast->ServiceFailed = [self](int32_t) {
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                if (const mrt::Ref<IRunningGame> game = panel->RunningGame())
                    game->ResumeGame(true);
        };
        // The caption follows the reported state and not the click, so it also changes when a
        // broadcast begins or ends by another route.
        broadcast->StateChanged = [self] {
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                panel->RefreshStreamCaption();
        };
        if (IsLive(versionText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(versionText, VE::Application::get_version());
        if (IsLive(popup))
            popup->SetActive(false);
        CommonBehaviour::SetActiveIfChanged(signInButton, false);
        // Kept for the sign-out question. Continue looks the dialog up afresh when it has a
        // refusal to show.
        dialog = mrt::As<DialogPanel>(FindPanel(mrt::TypeOf<DialogPanel>::Get()));
    }

    // Prepares the pages once. It also changes how ShowPage works: until then pages are switched
    // as bare game objects, afterwards through their PageBase.
    void MainMenuPanel::InitPages()
    {
        if (pagesInitialised || !pages)
            return;
        // Set before the pages get their Init, so a ShowPage call made from inside an Init already
        // goes through the page classes, and a nested InitPages returns at once.
        pagesInitialised = true;
        const mrt::Ref<PanelHeader> panelHeader = IsLive(header) ? header->GetComponent<PanelHeader>() : nullptr;
        // The header shows over the pages only, always with its way back
        // (the panel base hid the button when the panel woke).
        if (panelHeader)
            WidgetExtensions::SetVisible(panelHeader, true);
        const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
        // Lets a page open another one by its object. The target is found by comparing game
        // objects, and its index is turned into a page number: a target at index 4 leads to
        // ShowPage(5). A target that is not in the list changes nothing.
        const auto opener = [self](PageBase* target, int32_t) {
            const mrt::Ref<MainMenuPanel> panel = self.Lock();
            if (!panel || !target)
                return;
            for (int32_t i = 0; i < panel->pages->Count(); ++i)
                if (const mrt::Ref<VE::GameObject>& page = (*panel->pages)[i]; IsLive(page) && page.Get() == target->get_gameObject().Get())
                    panel->ShowPage(i + 1);
        };
        const auto showPage = [self](int32_t number) {
            return mrt::Action<>::FromCallable([self, number] {
                if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                    panel->ShowPage(number);
            });
        };
        for (const mrt::Ref<VE::GameObject>& page : *pages)
        {
            const mrt::Ref<PageBase> content = IsLive(page) ? page->GetComponent<PageBase>() : nullptr;
            // A page without a PageBase gets no opener; ShowPage switches its game object on and
            // off instead.
            if (!IsLive(content))
                continue;
            if (const mrt::Ref<SettingsPage> settings = mrt::As<SettingsPage>(content))
            {
                // Pages 6 and 7 become currentPage 5 and 6, the two values that Back tests in
                // order to return to page 2.
                settings->set_LanguageRequested(showPage(6));
                settings->set_NotificationsRequested(showPage(7));
            }
            content->Init(opener, panelHeader);
        }
    }

    void MainMenuPanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        // After every page's parts have woken.
        InitPages();
        if (!get_StateMachine())
            SetVisible(false);
    }

    // Brings the menu to a known start on every opening, whatever page it was left on, and pauses
    // the game until OnHidden resumes it.
    void MainMenuPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // Both hold fields are cleared together: the first restarts the count, the second allows
        // one more diagnostic copy in this opening.
        touchHoldTime = 0.0f;
        diagnosticsCopied = false;
        ShowHome();
        if (!hideExtraButton)
            CommonBehaviour::SetActiveIfChanged(extraButton, true);
        // The game's clock runs from the menu's first showing on.
        if (menuClock)
            menuClock->StartClock();
        if (const mrt::Ref<IRunningGame> game = RunningGame())
            game->PauseGame(true);
        RefreshStreamCaption();
        // OnPageChanged sets the root and the header too, but ShowPage returns before it when the
        // page list is empty. Setting them here gives the home layout in that case as well.
        if (IsLive(menuRoot))
            menuRoot->SetActive(true);
        CommonBehaviour::SetActiveIfChanged(header, false);
        RefreshSignInIndicator();
    }

    // The counterpart of the pause in OnShown. Without it the game would stay paused after the
    // menu has closed.
    void MainMenuPanel::OnHidden()
    {
        PanelBase::OnHidden();
        if (const mrt::Ref<IRunningGame> game = RunningGame())
            game->ResumeGame(true);
    }

    // Adds up the time with enough fingers down. The limit must be passed, not just reached: with
    // three fingers and frames of 0.5 seconds the time is 5.0 after ten frames and nothing
    // happens, and the eleventh makes it 5.5 and copies. Lifting a finger below three sets the
    // time back to 0, but diagnosticsCopied stays set until the next OnShown.
    void MainMenuPanel::UpdateHold(int32_t fingers, float seconds)
    {
        if (fingers < kDiagnosticsFingers)
        {
            touchHoldTime = 0.0f;
            return;
        }
        touchHoldTime += seconds;
        if (touchHoldTime > kDiagnosticsHoldSeconds && !diagnosticsCopied)
        {
            diagnosticsCopied = true;
            if (menuSaving)
                menuSaving->CopyStateToClipboard();
        }
    }

    void MainMenuPanel::Update()
    {
        PanelBase::Update();
        UpdateHold(TouchInput::get_TouchCount(), VE::Time::get_deltaTime());
        // The back key is ignored unless the root reports NoModalOpen. On the home page it closes
        // the popup at most and does not leave the menu; on any other page it acts like the
        // header's back button.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen())
        {
            if (get_IsHomeShown())
            {
                if (IsLive(popup) && popup->get_activeSelf())
                    popup->SetActive(false);
            }
            else
                Back();
        }
        // The sign-in state is polled, so a change made outside this panel also reaches the
        // indicator. The comparison has to come before lastSignedIn is updated, or no change would
        // ever be seen.
        if (IsSignedIn() != lastSignedIn)
            RefreshSignInIndicator();
        lastSignedIn = IsSignedIn();
    }

    // Leaves the menu for the state it covers: the end dialog if that is still active, otherwise
    // the game.
    void MainMenuPanel::HideMenu()
    {
        SwitchUiState(*this, appRoot && appRoot->get_EndDialogActive() ? UiStateNames::EndDialog : UiStateNames::InGame);
    }

    // Leaves the menu first and then decides what there is to go on with. A loaded company just
    // plays on, apart from one queued notice; without a company the latest save is loaded, and a
    // refusal leads back here.
    void MainMenuPanel::Continue()
    {
        HideMenu();
        const mrt::Ref<IRunningGame> game = RunningGame();
        if (!game)
            return;
        const mrt::Ref<Company> company = game->GetCompany();
        if (!company)
        {
            if (!menuSaving)
                return;
            // A refused load leaves no game to go on with: back to the menu,
            // with the reason.
            const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
            // The answer may come after this method has returned, so the callback holds the panel
            // weakly.
            menuSaving->ContinueLatestGame([self](mrt::Ref<mrt::String> message) {
                const mrt::Ref<MainMenuPanel> panel = self.Lock();
                if (!panel)
                    return;
                // HideMenu has already left the menu state, so a refusal has to switch back to it
                // before the reason is shown.
                SwitchUiState(*panel, UiStateNames::MainMenu);
                if (const mrt::Ref<DialogPanel> dialog = mrt::As<DialogPanel>(panel->FindPanel(mrt::TypeOf<DialogPanel>::Get())))
                    dialog->ShowLoadRefused(message);
            });
            return;
        }
        // Looks for the first queued notice with the resume header and has the clock show what is
        // due. It returns at that match, so two such notices still cause one call.
        const auto& queue = company->get_NotificationQueue();
        if (queue)
            for (const mrt::Ref<Notification>& n : *queue)
                if (n && mrt::String::Equals(n->header, mrt::Str(kResumeNoticeHeader)))
                {
                    if (menuClock)
                        menuClock->ShowDueNotifications({});
                    return;
                }
    }

    // The click sounds even when the button is disabled; the shake then tells the player that
    // nothing will happen. Save and load follow the same pattern.
    void MainMenuPanel::OnContinueClicked()
    {
        if (sound)
            sound->PlayClick();
        if (IsEnabled(continueButton))
            Continue();
        else if (IsLive(continueButton))
            continueButton->Shake();
    }

    void MainMenuPanel::OnSaveClicked()
    {
        if (sound)
            sound->PlayClick();
        if (!IsEnabled(saveButton))
        {
            if (IsLive(saveButton))
                saveButton->Shake();
            return;
        }
        HideMenu();
        if (menuSaving)
            menuSaving->SaveCurrentGame();
        // The notice belongs to the main screen, which is looked up after the menu state has been
        // left. Without that panel the save still runs, just with no notice.
        if (const mrt::Ref<MainScreenPanel> mainScreen = mrt::As<MainScreenPanel>(FindPanel(mrt::TypeOf<MainScreenPanel>::Get())))
            mainScreen->ShowSavedNotice();
    }

    // Unlike saving, this does not leave the menu state; the slot list is opened from within the
    // menu.
    void MainMenuPanel::OnLoadClicked()
    {
        if (sound)
            sound->PlayClick();
        if (!IsEnabled(loadButton))
        {
            if (IsLive(loadButton))
                loadButton->Shake();
            return;
        }
        if (menuSaving)
            menuSaving->OpenLoadSlots();
    }

    // Starts or stops the screen broadcast. With a company loaded the menu closes first; without
    // one there is no game to return to, so the menu stays.
    void MainMenuPanel::OnStreamClicked()
    {
        if (sound)
            sound->PlayClick();
        const mrt::Ref<IRunningGame> game = RunningGame();
        if (game && game->GetCompany())
            HideMenu();
        if (broadcast->get_IsBroadcasting())
        {
            broadcast->StopBroadcast();
            return;
        }
        // Leaving the menu resumes the game through OnHidden, so this pause comes after HideMenu.
        // ServiceChosen or ServiceFailed ends it.
        if (game)
            game->PauseGame(true);
        broadcast->SelectBroadcastService();
    }

    void MainMenuPanel::OnNewGameClicked()
    {
        if (sound)
            sound->PlayClick();
        if (const mrt::Ref<IRunningGame> game = RunningGame())
            game->ResumeGame(true);
        SwitchUiState(*this, UiStateNames::NewGame);
        // With the flag cleared, HideMenu leads to the game again and the save button is no longer
        // held back by an ended one.
        if (appRoot)
            appRoot->set_EndDialogActive(false);
    }

    void MainMenuPanel::OnCloseClicked()
    {
        if (sound)
            sound->PlayClick();
        // Read before Continue, because reopening the menu resets currentPage to 0. The value is
        // zero-based: 1 is page 2 and 5 is page 6.
        const int32_t page = currentPage;
        Continue();
        // The settings pages write their choices out when the menu closes.
        if (page == 1 || page == 5)
            if (saveManager)
                saveManager->FlushWithUpload();
    }

    // One button for both directions: signed in, it asks before signing out; signed out, it starts
    // the sign-in.
    void MainMenuPanel::OnSignInClicked()
    {
        if (!appRoot)
            return;
        if (IsSignedIn())
        {
            if (!IsLive(dialog))
                return;
            const mrt::Ref<mrt::String> service = ContinuePanel::get_ServiceName();
            // The confirm handler needs only the root, and holds it weakly so that an open dialog
            // does not keep it alive.
            const mrt::WeakRef<AppRoot> rootRef(appRoot);
            dialog->ShowWithDefaultButtons(StaticHelpers::FormatArgs(Loc(kSignOutTitleKey), {service}),
                                           StaticHelpers::FormatArgs(Loc(kSignOutTextKey), {service}), mrt::String::Empty(),
                                           [rootRef] {
                                               if (const mrt::Ref<AppRoot> r = rootRef.Lock())
                                                   r->SignOut();
                                           },
                                           {}, true);
            return;
        }
        const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
        appRoot->StartSignIn([self](bool success) {
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                panel->OnSignInResult(success);
        });
    }

    void MainMenuPanel::OnSignInResult(bool success)
    {
        // Only a sign-in that worked brings the automatic one back and the cloud copy in.
        if (!success)
            return;
        AppRoot::ClearSignInOptOut();
        if (saveManager)
            saveManager->FetchCloud(nullptr);
    }

    void MainMenuPanel::OnPopupClicked()
    {
        if (IsLive(popup))
            popup->SetActive(true);
    }

    // Leaves the menu and flips the flag that the debug panel's OnGUI reads before it draws its
    // rows.
    void MainMenuPanel::OnDebugToggleClicked()
    {
        HideMenu();
        if (appRoot)
            appRoot->set_ShowDebugGui(!appRoot->get_ShowDebugGui());
    }

    // Takes 1-based numbers and stores a zero-based index: ShowPage(3) sets currentPage to 2. With
    // eight pages, 0 and 9 are rejected and the current page stays.
    void MainMenuPanel::ShowPage(int32_t number)
    {
        const int32_t index = number - 1;
        if (!pages || index < 0 || index >= pages->Count())
            return;
        const int32_t previous = currentPage;
        currentPage = index;
        for (int32_t i = 0; i < pages->Count(); ++i)
            if (const mrt::Ref<VE::GameObject>& page = (*pages)[i]; IsLive(page))
            {
                // The test for the new page comes before the one for the previous page, so asking
                // for the current page again shows it afresh and does not hide it. The previous
                // page gets its Hide even if its object is already inactive; other pages get it
                // only while active.
                const mrt::Ref<PageBase> content = pagesInitialised ? page->GetComponent<PageBase>() : nullptr;
                if (!IsLive(content))
                    page->SetActive(i == index);
                else if (i == index)
                    content->Show(0);
                else if (i == previous || page->get_activeSelf())
                    content->Hide();
            }
        OnPageChanged();
    }

    // Goes up one level: page 7 leads to page 2, and a second step from there leads home.
    void MainMenuPanel::Back()
    {
        if (sound)
            sound->PlayClick();
        // Pages 6 and 7 are pages of page 2.
        if (currentPage == 5 || currentPage == 6)
            ShowPage(2);
        else
            ShowHome();
    }

    void MainMenuPanel::BindBackButton() { Bound(backButton, &MainMenuPanel::Back); }

    void MainMenuPanel::OnPageChanged()
    {
        // Read now and passed on, so the deferred refresh works with the state at the time of the
        // page change.
        const bool endDialog = appRoot && appRoot->get_EndDialogActive();
        const bool atHome = get_IsHomeShown();
        // Indexes 3 and 4, that is pages 4 and 5, run in mode 1. Every other page goes back to 0,
        // so leaving them needs no extra step.
        if (appRoot)
            appRoot->SetFrameRateMode(currentPage == 3 || currentPage == 4 ? 1 : 0);
        CommonBehaviour::SetActiveIfChanged(header, !atHome);
        if (IsLive(menuRoot))
            menuRoot->SetActive(atHome);
        CommonBehaviour::SetActiveIfChanged(closeButton, !atHome && menuSaving && menuSaving->HasCompanyLabel());
        if (!atHome)
            return;
        const mrt::WeakRef<MainMenuPanel> self(mrt::RefTo(this));
        // The buttons are refreshed later and not in the middle of the switch, and only for the
        // home page, where they are seen.
        AppRoot::RunAfterFrames([self, endDialog] {
            if (const mrt::Ref<MainMenuPanel> panel = self.Lock())
                panel->RefreshButtons(endDialog);
        });
    }

    // Derives the home buttons from the saves and the running game: saving needs a company label
    // and no end dialog, loading needs at least one slot. Without the saving service all three are
    // disabled.
    void MainMenuPanel::RefreshButtons(bool endDialog)
    {
        const bool hasSlot = menuSaving && menuSaving->HasCompanyLabel();
        const mrt::Ref<SlotSummary> latest = menuSaving ? menuSaving->FindLatestSaveSlot() : nullptr;
        CommonBehaviour::SetActiveIfChanged(continueButton, static_cast<bool>(latest));
        SetEnabled(continueButton, latest || hasSlot);
        SetEnabled(saveButton, hasSlot && !endDialog);
        SetEnabled(loadButton, menuSaving && menuSaving->GetSaveSlots()->Count() > 0);
    }

    void MainMenuPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        // Paired by index with kCaptionKeys, so both lists must keep the same order: entry 4 gives
        // menuButton5 the key menu_close.
        const mrt::Ref<ButtonWidget> captioned[9] = {continueButton, menuButton2, saveButton, loadButton, menuButton5,
                                                     menuButton6,    menuButton7, menuButton8, menuButton9};
        for (int i = 0; i < 9; ++i)
            if (IsLive(captioned[i]))
                captioned[i]->SetText(Loc(kCaptionKeys[i]));
        RefreshStreamCaption();
    }

    // Without a broadcast service the start caption is used.
    void MainMenuPanel::RefreshStreamCaption()
    {
        if (IsLive(streamButton))
            streamButton->SetText(Loc(broadcast && broadcast->get_IsBroadcasting() ? kStopBroadcastKey : kStartBroadcastKey));
    }

    void MainMenuPanel::RefreshSignInIndicator()
    {
        if (IsLive(signInIndicator))
            signInIndicator->SetActive(IsSignedIn());
    }

    // The strings are the names under which the managed runtime knows these members. Renaming a
    // C++ member does not change them, and a new field needs its own line here to be reachable by
    // name.
    void MainMenuPanel::Bind(mrt::ClassBuilder<MainMenuPanel>& c)
    {
        c.Field("hideExtraButton", &MainMenuPanel::hideExtraButton);
        c.Field("streamingAllowed", &MainMenuPanel::streamingAllowed);
        c.Field("pages", &MainMenuPanel::pages);
        c.Field("header", &MainMenuPanel::header);
        c.Field("backButton", &MainMenuPanel::backButton);
        c.Field("versionText", &MainMenuPanel::versionText);
        c.Field("continueButton", &MainMenuPanel::continueButton);
        c.Field("menuButton2", &MainMenuPanel::menuButton2);
        c.Field("saveButton", &MainMenuPanel::saveButton);
        c.Field("loadButton", &MainMenuPanel::loadButton);
        c.Field("menuButton5", &MainMenuPanel::menuButton5);
        c.Field("signInButton", &MainMenuPanel::signInButton);
        c.Field("menuButton6", &MainMenuPanel::menuButton6);
        c.Field("menuButton7", &MainMenuPanel::menuButton7);
        c.Field("menuButton8", &MainMenuPanel::menuButton8);
        c.Field("menuButton9", &MainMenuPanel::menuButton9);
        c.Field("extraButton", &MainMenuPanel::extraButton);
        c.Field("streamButton", &MainMenuPanel::streamButton);
        c.Field("iconButton", &MainMenuPanel::iconButton);
        c.Field("signInIndicator", &MainMenuPanel::signInIndicator);
        c.Field("menuRoot", &MainMenuPanel::menuRoot);
        c.Field("popup", &MainMenuPanel::popup);
        c.Method("Update", &MainMenuPanel::Update);
    }

    void RegisterMainMenuPanelClasses(mrt::Assembly& assembly) { assembly.Register<MainMenuPanel>("Game", "MainMenuPanel"); }
}
