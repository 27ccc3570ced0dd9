/*
 * Connects the panels of a loaded scene with the running game. ScreenRoot::Awake drives the work:
 * it first names the panel types PanelBase works with, then fills the empty service fields of the
 * scene's panels, and last registers the active panels with the root's panel host and binds panels
 * to their UI states. Small answer objects wrap a panel and are registered under an interface, so
 * game code can reach the panel without knowing its class. Host, answers and input check all hang
 * on the AppRoot, and a repeated pass keeps what is already set in the panels.
 */
#include "game/ui/ScreenServices.h"

#include <algorithm>
#include <vector>

#include "game/flow/AppRootStartup.h"
#include "game/events/EventDefinitions.h"
#include "game/flow/ContractBoard.h"
#include "game/flow/CompanyStart.h"
#include "game/flow/GameDirector.h"
#include "game/flow/MenuClock.h"
#include "game/flow/MenuSaving.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/panels/AchievementToastPanel.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/UiStates.h"
#include "game/ui/charts/SalesCards.h"
#include "game/ui/panels/ActivityBookingPanel.h"
#include "game/ui/panels/ContinuePanel.h"
#include "game/ui/panels/DesignBudgetPanel.h"
#include "game/ui/panels/DevelopmentProgressHud.h"
#include "game/ui/panels/DevelopmentStagePanel.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/FeatureBuildPanel.h"
#include "game/ui/panels/GameCreationPanel.h"
#include "game/ui/panels/GamePickerPanel.h"
#include "game/ui/panels/HireCandidatePanel.h"
#include "game/ui/panels/JobOfferPanel.h"
#include "game/ui/panels/MainScreenDebugPanel.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/NotificationTray.h"
#include "game/ui/panels/MainMenuPanel.h"
#include "game/ui/panels/NewCompanyPanel.h"
#include "game/ui/panels/NewsletterPanel.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/ReleaseReportPanel.h"
#include "game/ui/panels/ResearchChoicePanel.h"
#include "game/ui/panels/ReviewRevealPanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/panels/PresetPickerPanel.h"
#include "game/ui/panels/ProjectBoostPanel.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/panels/StaffDismissPanel.h"
#include "game/flow/ResearchRuns.h"
#include "game/flow/GameLoading.h"
#include "game/flow/PresetStart.h"
#include "game/flow/NotificationAutoShow.h"
#include "game/flow/DirectorScreenLinks.h"
#include "game/flow/InterfaceState.h"
#include "game/flow/ResearchDesk.h"
#include "game/rules/TutorialController.h"
#include "game/ui/StaffSearchScreen.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/flow/AutoSave.h"
#include "game/flow/DirectorCreation.h"
#include "game/flow/DirectorSaving.h"
#include "game/flow/GameCreation.h"
#include "game/flow/OfficeCommands.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/ui/panels/TitlePanel.h"
#include "game/ui/panels/FinalScorePanel.h"
#include "game/ui/panels/GameEndDialog.h"
#include "game/ui/panels/StaffListPanel.h"
#include "game/ui/panels/StaffResearchPanel.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"
#include "game/ui/panels/YearlyEventResultPanel.h"
#include "game/ui/widgets/CommandButton.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/Resources.h"
#include "managed/engine/Scripting/Scene.h"

namespace Game
{
    bool OverlayAnswer::IsShown() { return panel && panel->get_IsVisible(); }

    // Shows or hides the wrapped panel; without a panel the call does nothing.
    void OverlayAnswer::SetShown(bool shown, bool instant)
    {
        if (!panel)
            return;
        // The instant flag counts only when hiding. Showing with instant set takes the same
        // SetShown path as showing without it.
        if (!shown && instant)
            panel->HideNow();
        else
            panel->SetShown(shown);
    }

    bool OverlayRescueAnswer::IsOverlayShown() { return panel && panel->get_IsVisible(); }

    void OverlayRescueAnswer::HideOverlay()
    {
        if (panel)
            panel->SetShown(false);
    }

    // Goes through the view lookup and not through the wrapped panel, so it works the same whether
    // or not this answer has a panel.
    void OverlayRescueAnswer::ShowMessageLog() { ViewLookup::FindOrDefault<IMessageLogPanel>()->Show(); }

    // The panel is shown before the action runs, so the action already finds it up.
    void OverlayResultAnswer::ShowPanelAndInvoke(mrt::Function<void()> action)
    {
        if (panel)
            panel->SetShown(true);
        // Outside the panel check on purpose of order: the action runs even when there is no
        // panel, so the flow a caller hangs on it still goes on.
        if (action)
            action();
    }

    // The counterpart of ShowPanelAndInvoke: the hide is requested first, then the action runs,
    // again with or without a panel.
    void OverlayResultAnswer::HidePanelAndInvoke(mrt::Function<void()> action)
    {
        if (panel)
            panel->SetShown(false);
        if (action)
            action();
    }

    void DialogAnswer::ShowWithDefaultButtons(const mrt::Ref<mrt::String>& title, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                              mrt::Function<void()> onYes, mrt::Function<void()> onNo, bool closeOnBack)
    {
        // Without a panel nothing is shown and neither callback runs here, unlike
        // OverlayResultAnswer, which runs its action regardless. The callbacks are moved into the
        // panel, so they must not be used after this call.
        if (panel)
            panel->ShowWithDefaultButtons(title, text, iconName, std::move(onYes), std::move(onNo), closeOnBack);
    }

    void NotificationDialogAnswer::Show(const mrt::Ref<Notification>& notification, Answer onAnswer, mrt::Function<void()> onDone)
    {
        // Both callbacks are handed over by move. With no panel they are dropped unrun, so a
        // caller waiting for onDone hears nothing from here.
        if (panel)
            panel->Show(notification, std::move(onAnswer), std::move(onDone));
    }

    void NotificationDialogAnswer::ShowPlatform(const mrt::Ref<mrt::String>& header, const mrt::Ref<mrt::String>& text, const mrt::Ref<mrt::String>& iconName,
                                                bool flag, int32_t type, mrt::Function<void()> onClose)
    {
        if (panel)
            panel->ShowMessage(header, text, iconName, flag, type, std::move(onClose));
    }

    void SideNotificationAnswer::Show(const mrt::Ref<mrt::List<mrt::Ref<Notification>>>& notifications)
    {
        // Notifications are queued one at a time in list order. A null list is treated like an
        // empty one.
        if (panel && notifications)
            for (const mrt::Ref<Notification>& n : *notifications)
                panel->Enqueue(n);
    }

    // Gives null when there is no bar. RestoreState passes its argument on unchecked, so a null
    // captured here would reach the bar as null.
    mrt::Ref<SideNotificationState> SideNotificationStateAnswer::CaptureState() { return panel ? panel->CaptureState() : nullptr; }

    void SideNotificationStateAnswer::RestoreState(const mrt::Ref<SideNotificationState>& state)
    {
        if (panel)
            panel->RestoreState(state);
    }

    namespace
    {
        // Puts an adapter in front of a registered panel: TPanel is the panel's class, TAnswer the
        // adapter and TSeam the interface it is registered under. The panel must already be in the
        // host, so scene panels are registered first; a scene without the panel simply gets no
        // answer for that interface.
        template <class TPanel, class TAnswer, class TSeam> void AnswerSeam(RootPanelHost& host)
        {
            const mrt::Ref<TPanel> panel = mrt::As<TPanel>(host.FindPanel(mrt::TypeOf<TPanel>::Get()));
            // The second test makes a repeated call harmless, since a TAnswer already registered
            // stays. Only a TAnswer counts: an object of another class under the same interface
            // does not stop the registration.
            if (!panel || mrt::As<TAnswer>(host.FindPanel(mrt::TypeOf<TSeam>::Get())))
                return;
            auto answer = mrt::New<TAnswer>();
            // Set before the adapter is registered, so whoever finds it in the host gets one that
            // already has its panel.
            answer->panel = panel;
            host.Register(answer, mrt::TypeOf<TSeam>::Get());
        }

        // The active panels of the scene in the order the engine finds them
        // (by instance id). The first of a class among them is what a search
        // for that class alone finds, as long as no panel's activity changes
        // in between: registering changes none.
        using ActivePanels = mrt::Ref<mrt::Array<mrt::Ref<PanelBase>>>;

        template <class TPanel> mrt::Ref<TPanel> FirstOfClass(const ActivePanels& active)
        {
            // A null array gives null, just like an array that holds no panel of the class.
            if (active)
                for (const mrt::Ref<PanelBase>& panel : *active)
                    if (mrt::TypeOf<TPanel>::Get()->IsInstance(panel.Get()))
                        return mrt::Cast<TPanel>(panel);
            return nullptr;
        }

        template <class TPanel> void RegisterScenePanel(RootPanelHost& host, const ActivePanels& active)
        {
            // The class's own type is the key, and the first panel registered under it stays: a
            // second pass, or a second active panel of the same class, changes nothing.
            if (const mrt::Ref<TPanel> panel = FirstOfClass<TPanel>(active); panel && !host.FindPanel(mrt::TypeOf<TPanel>::Get()))
                host.Register(panel, mrt::TypeOf<TPanel>::Get());
        }
    }

    namespace
    {
        bool InScene(const mrt::Ref<VezozEngine::Component>& component)
        {
            // The order of the tests matters. The reference is checked first, then whether the
            // engine object is still alive, and only then is its game object asked for a scene. A
            // prefab has no valid scene and so fails the last test.
            return component && VezozEngine::Object::op_Implicit(component) && component->get_gameObject()->get_scene().IsValid();
        }

        // The scene's panels of the class: the active ones, then those
        // stored inactive (a panel shown only in its UI state is, so that the
        // first frames show none of it); prefabs and other assets are left out.
        // With onlyFirst an active one ends the search: it is the first either way.
        template <class TPanel> std::vector<mrt::Ref<TPanel>> ScenePanels(bool onlyFirst = false)
        {
            std::vector<mrt::Ref<TPanel>> found;
            // The engine's active search comes first so that active panels lead the result,
            // whatever their place in the wider search below.
            if (const auto active = VezozEngine::Object::FindObjectsOfType<TPanel>())
                for (const mrt::Ref<TPanel>& panel : *active)
                    found.push_back(panel);
            if (onlyFirst && !found.empty())
                return found;
            // This search returns the active panels again, so those already found are skipped. Say
            // the active search gave A and B and this one gives B, C, A and a prefab P: only C is
            // added, and the result is A, B, C.
            if (const auto all = VezozEngine::Resources::FindObjectsOfTypeAll<TPanel>())
                for (const mrt::Ref<TPanel>& panel : *all)
                    if (InScene(panel) && std::find(found.begin(), found.end(), panel) == found.end())
                        found.push_back(panel);
            return found;
        }

        // Every panel the engine held when it was taken (assets too), by
        // instance id, and the count of panels made by then. While that count
        // stands, no panel has appeared since, so a search of the engine's
        // objects finds those of these still alive that pass its tests at
        // that moment, in this order. Binding a panel to its state shows or
        // hides objects, so activity is read at each search, never kept.
        class PanelSnapshot
        {
        public:
            // Taking the snapshot costs one search over all panels; the many class lookups that
            // follow can then often be answered from the array alone.
            PanelSnapshot() : m_Made(PanelBase::MadeCount()), m_All(VezozEngine::Resources::FindObjectsOfTypeAll<PanelBase>()) {}

            // True when a search for the class's active panels now surely
            // finds none: no panel was made since and none of the class is
            // alive on an object active in its hierarchy. False when unsure.
            template <class TPanel> bool NoneActiveNow() const
            {
                // Without an array, or once another panel has been made, the snapshot can't prove
                // absence, so the answer is false and the caller searches the engine. This test is
                // also what lets FirstInScene use the array without a null check.
                if (!m_All || PanelBase::MadeCount() != m_Made)
                    return false;
                // Panels of other classes and destroyed ones are passed over. A living panel of
                // the class with no game object counts as unsure and gives false, the same as an
                // active one.
                for (const mrt::Ref<PanelBase>& panel : *m_All)
                    if (mrt::TypeOf<TPanel>::Get()->IsInstance(panel.Get()) && VezozEngine::Object::op_Implicit(panel))
                        if (const auto gameObject = panel->get_gameObject(); !gameObject || gameObject->get_activeInHierarchy())
                            return false;
                return true;
            }

            // The first panel of the class in a scene now; valid after
            // NoneActiveNow said true, with nothing run in between.
            template <class TPanel> mrt::Ref<TPanel> FirstInScene() const
            {
                // As no panel of the class is active at this point, whatever this finds is an
                // inactive one. InScene leaves out the assets the snapshot also holds, and the
                // array's order decides which of several panels is first.
                for (const mrt::Ref<PanelBase>& panel : *m_All)
                    if (mrt::TypeOf<TPanel>::Get()->IsInstance(panel.Get()) && InScene(panel))
                        return mrt::Cast<TPanel>(panel);
                return nullptr;
            }

        private:
            // Must stay declared before m_All, because members are initialized in declaration
            // order. The count is then read before the search, so a panel made in between raises
            // the count above the stored one and sends NoneActiveNow to false instead of being
            // overlooked.
            uint64_t m_Made;
            mrt::Ref<mrt::Array<mrt::Ref<PanelBase>>> m_All;
        };

        // The first active panel of the class, as a search of the engine's objects finds it.
        template <class TPanel> mrt::Ref<TPanel> FindActivePanel(const PanelSnapshot& snapshot)
        {
            // The snapshot only ever answers with absence. When it is unsure the engine is
            // searched, so the result is the same and only the cost differs.
            if (snapshot.NoneActiveNow<TPanel>())
                return nullptr;
            return VezozEngine::Object::FindObjectOfType<TPanel>();
        }

        // The first of the scene's panels of the class (the order of
        // ScenePanels) takes the state.
        template <class TPanel> void BindStatePanel(UiStateHost& states, const char16_t* state, const PanelSnapshot& snapshot)
        {
            mrt::Ref<TPanel> first;
            // Both branches choose the same panel. With none active, ScenePanels would return only
            // inactive panels of the scene, and FirstInScene gives the first of those without a
            // new search. Otherwise an active panel must win, and ScenePanels puts the active ones
            // first.
            if (snapshot.NoneActiveNow<TPanel>())
                first = snapshot.FirstInScene<TPanel>();
            else if (const std::vector<mrt::Ref<TPanel>> panels = ScenePanels<TPanel>(true); !panels.empty())
                first = panels.front();
            // A scene without the panel leaves the state without that binding, which is no error
            // here.
            if (first)
                states.BindPanel(first, state, true);
        }

        // The bindings share one snapshot, yet each reads activity anew, because an earlier
        // binding may have shown or hidden a later panel. A new panel class with its own UI state
        // needs a line here.
        void BindStatePanelsWith(UiStateHost& states, const PanelSnapshot& snapshot)
        {
            // The panels of a game in development and of the side work, each shown in its UI state.
            BindStatePanel<ActivityBookingPanel>(states, UiStateNames::StaffSearch, snapshot);
            BindStatePanel<DesignBudgetPanel>(states, UiStateNames::DesignBudget, snapshot);
            BindStatePanel<DevelopmentStagePanel>(states, UiStateNames::DevelopmentStage, snapshot);
            BindStatePanel<FeatureBuildPanel>(states, UiStateNames::FeatureBuild, snapshot);
            BindStatePanel<GameCreationPanel>(states, UiStateNames::GameCreation, snapshot);
            BindStatePanel<GamePickerPanel>(states, UiStateNames::GamePicker, snapshot);
            BindStatePanel<HireCandidatePanel>(states, UiStateNames::HireCandidate, snapshot);
            BindStatePanel<JobOfferPanel>(states, UiStateNames::JobOffer, snapshot);
            BindStatePanel<NewCompanyPanel>(states, UiStateNames::NewGame, snapshot);
            BindStatePanel<PresetPickerPanel>(states, UiStateNames::PresetPicker, snapshot);
            BindStatePanel<ProjectBoostPanel>(states, UiStateNames::ProjectBoost, snapshot);
            BindStatePanel<StaffDismissPanel>(states, UiStateNames::StaffDismissal, snapshot);
            // A finished game, the yearly show, the staff's own screens and the end of a career.
            BindStatePanel<FinalScorePanel>(states, UiStateNames::FinalScore, snapshot);
            BindStatePanel<GameEndDialog>(states, UiStateNames::EndDialog, snapshot);
            BindStatePanel<ReleaseReportPanel>(states, UiStateNames::ReleaseReport, snapshot);
            BindStatePanel<ResearchChoicePanel>(states, UiStateNames::ResearchChoice, snapshot);
            BindStatePanel<ReviewRevealPanel>(states, UiStateNames::ReviewReveal, snapshot);
            BindStatePanel<StaffListPanel>(states, UiStateNames::StaffList, snapshot);
            BindStatePanel<StaffResearchPanel>(states, UiStateNames::StaffResearch, snapshot);
            BindStatePanel<YearlyEventBookingPanel>(states, UiStateNames::YearlyEventBooking, snapshot);
            BindStatePanel<YearlyEventResultPanel>(states, UiStateNames::YearlyEventResult, snapshot);
        }
    }

    // Takes a fresh snapshot for callers that have none. The temporary lives until the call has
    // returned, so passing it by reference is fine.
    void ScreenServices::BindStatePanels(UiStateHost& states) { BindStatePanelsWith(states, PanelSnapshot()); }

    // Works in three steps that build on each other: the active panels go into the host, the UI
    // states are then built from the panels found there, and the answers are put on top. A panel
    // that is inactive when this runs is not registered by the first step, though it can still be
    // bound to a state in the second.
    void ScreenServices::RegisterScenePanels(AppRoot& root)
    {
        auto host = mrt::As<RootPanelHost>(root.Panels);
        // Anything in root.Panels that is not a RootPanelHost, null included, is replaced by a new
        // host.
        if (!host)
        {
            host = mrt::New<RootPanelHost>();
            root.Panels = host;
        }
        // Taken once ahead of the registrations and used for every state binding below. If a panel
        // is made in the meantime, the snapshot notices by its count and the lookups go back to
        // searching the engine.
        const PanelSnapshot snapshot;
        {
            // One search serves all the registrations in this block, where a search per class
            // would walk the engine's objects each time.
            const ActivePanels active = VezozEngine::Object::FindObjectsOfType<PanelBase>();
            // Only a missing array throws. An empty one passes, and then no panel is registered
            // from this scene.
            if (!active)
                mrt::Throw<mrt::NullReferenceException>(mrt::Str("Object reference not set to an instance of an object"));
            RegisterScenePanel<AchievementToastPanel>(*host, active);
            RegisterScenePanel<CompanyStatusBar>(*host, active);
            RegisterScenePanel<CompanyStatusHud>(*host, active);
            RegisterScenePanel<DevelopmentProgressHud>(*host, active);
            RegisterScenePanel<DialogPanel>(*host, active);
            RegisterScenePanel<MainScreenPanel>(*host, active);
            RegisterScenePanel<NotificationDialog>(*host, active);
            RegisterScenePanel<NotificationPagesPanel>(*host, active);
            RegisterScenePanel<OverlayPanel>(*host, active);
            RegisterScenePanel<SaveSlotsPanel>(*host, active);
            RegisterScenePanel<SideNotificationBar>(*host, active);
        }
        // The screen's UI states, once per scene: the main screen is the in-game state's.
        if (const auto mainScreen = mrt::As<MainScreenPanel>(host->FindPanel(mrt::TypeOf<MainScreenPanel>::Get())); mainScreen && !host->StateEntered)
            if (const mrt::Ref<UiStateHost> states = UiStateHost::Create(mainScreen, host.Get()))
            {
                // The status bar shows over the running game; the menu and
                // the title in their states.
                if (const auto bar = mrt::As<CompanyStatusBar>(host->FindPanel(mrt::TypeOf<CompanyStatusBar>::Get())))
                {
                    // BindPanel takes one state at a time, so the bar is bound once for each of
                    // its twelve states: these two and the ten it is docked in.
                    states->BindPanel(bar, UiStateNames::InGame, true);
                    states->BindPanel(bar, UiStateNames::DevelopmentStage, true);
                    // Docked over the panels that ask for cash or show the staff.
                    for (const char16_t* docking :
                         {UiStateNames::YearlyEventBooking, UiStateNames::ResearchChoice, UiStateNames::StaffResearch, UiStateNames::StaffList,
                          UiStateNames::FeatureBuild, UiStateNames::DesignBudget, UiStateNames::PresetPicker, UiStateNames::HireCandidate,
                          UiStateNames::ProjectBoost, UiStateNames::StaffSearch})
                        states->BindPanel(bar, docking, true);
                }
                // The HUD is bound to the running game alone, so unlike the bar it has no binding
                // for the development stage or the docking states.
                if (const auto hud = mrt::As<CompanyStatusHud>(host->FindPanel(mrt::TypeOf<CompanyStatusHud>::Get())))
                    states->BindPanel(hud, UiStateNames::InGame, true);
                // The menu, the title and the start screen are looked up among active panels only;
                // one stored inactive is not bound here. The panels of BindStatePanelsWith have no
                // such limit.
                if (const auto menu = FindActivePanel<MainMenuPanel>(snapshot))
                    states->BindPanel(menu, UiStateNames::MainMenu, true);
                if (const auto title = FindActivePanel<TitlePanel>(snapshot))
                    states->BindPanel(title, UiStateNames::Title, true);
                // The start screen, when the scene has one, comes first.
                if (const auto start = FindActivePanel<ContinuePanel>(snapshot); start && states->BindPanel(start, UiStateNames::Title, false))
                    states->StartIn(UiStateNames::Title);
                // Comes last, as these bindings can change which panels are active, and the
                // lookups above depend on that.
                BindStatePanelsWith(*states, snapshot);
            }
        // Runs on every call, also when there is no main screen or the host's states were entered
        // before. It looks the panels up in the host, so it has to follow their registration.
        RegisterAnswers(root);
    }

    // Needs a RootPanelHost in the root. Without one it returns early and leaves the root's state
    // holder, overlay and input check as they were.
    void ScreenServices::RegisterAnswers(AppRoot& root)
    {
        const auto host = mrt::As<RootPanelHost>(root.Panels);
        if (!host)
            return;
        // Each line names the panel, its adapter and the interface, in that order. A panel can
        // stand behind several interfaces: OverlayPanel answers for IOverlayPanel and
        // IGameResultController, through two adapters that share the one panel.
        AnswerSeam<AchievementToastPanel, AchievementToastAnswer, IAchievementsPanel>(*host);
        AnswerSeam<DialogPanel, DialogAnswer, IDialogPanel>(*host);
        AnswerSeam<NotificationDialog, NotificationDialogAnswer, INotificationDialog>(*host);
        AnswerSeam<OverlayPanel, OverlayAnswer, IOverlayPanel>(*host);
        AnswerSeam<OverlayPanel, OverlayResultAnswer, IGameResultController>(*host);
        AnswerSeam<SideNotificationBar, SideNotificationAnswer, ISideNotificationPanel>(*host);
        AnswerSeam<CompanyStatusBar, StatusBarAnswer, ICompanyStatusDisplay>(*host);
        AnswerSeam<SaveSlotsPanel, SaveSlotsAnswer, ISaveSlotPanel>(*host);
        AnswerSeam<CompanyStatusHud, MessageLogAnswer, IMessageLogPanel>(*host);
        AnswerSeam<CompanyStatusHud, CompanyHudAnswer, IMainScreen>(*host);
        AnswerSeam<DevelopmentProgressHud, DevelopmentHudAnswer, IDevelopmentProgressHud>(*host);
        AnswerSeam<DevelopmentProgressHud, MarkerOverlayAnswer, IMarkerOverlay>(*host);
        SalesCardsAnswer::Register(*host);
        // This answer goes into a field of the root and not into the host, so AnswerSeam's check
        // does not cover it: each call makes a new holder for the registered bar. Without a bar
        // the field keeps its value.
        if (const auto bar = mrt::As<SideNotificationBar>(host->FindPanel(mrt::TypeOf<SideNotificationBar>::Get())))
        {
            auto holder = mrt::New<SideNotificationStateAnswer>();
            holder->panel = bar;
            root.uiStateHolder = holder;
        }
        // Also stored on the root, where IsInputBlocked asks it whether the overlay is up. Without
        // this step the overlay would not count there as blocking unless root.Overlay was set
        // elsewhere.
        if (const auto overlay = mrt::As<OverlayPanel>(host->FindPanel(mrt::TypeOf<OverlayPanel>::Get())))
        {
            auto rescue = mrt::New<OverlayRescueAnswer>();
            rescue->panel = overlay;
            root.Overlay = rescue;
        }
        // The root owns the function stored below. A strong reference captured in it would have
        // the root hold itself alive, so only a weak one is kept.
        const mrt::WeakRef<AppRoot> held(mrt::RefTo(&root));
        root.InputBlocked = [held] {
            // Locked for the length of the call, so the root can't go away during the check. Once
            // the root is gone the answer is false, meaning not blocked.
            const mrt::Ref<AppRoot> r = held.Lock();
            return r && IsInputBlocked(*r);
        };
    }

    // Asks the overlay, then the dialog, then the root's own blocking panel, and stops at the
    // first yes. Missing overlay, host or dialog just counts as not blocking.
    bool ScreenServices::IsInputBlocked(AppRoot& root)
    {
        if (root.Overlay && root.Overlay->IsOverlayShown())
            return true;
        // Looks for the dialog under its own class and not under IDialogPanel, since the adapter
        // registered there is not a DialogPanel.
        if (root.Panels)
            if (const auto dialog = mrt::As<DialogPanel>(root.Panels->FindPanel(mrt::TypeOf<DialogPanel>::Get())); dialog && dialog->get_IsShown())
                return true;
        return root.IsBlockingPanelShown();
    }

    namespace
    {
        // The main menu, the save slots, the start screen and the new company:
        // the menus' saving and clock, the save store and a company's start.
        template <class Menu> void GiveMenuSaving(Menu& menu, GameDirector& director)
        {
            // Not guarded by a requires test like the two below, so a class passed to this
            // template must have a menuSaving member.
            if (!menu.menuSaving)
                menu.menuSaving = director.GetMenuSaving();
            // Decided at compile time: for a menu class without a saveManager member the block is
            // dropped, which lets one template serve menus with different fields. Renaming the
            // member in a panel would therefore skip this step without a compile error.
            if constexpr (requires { menu.saveManager; })
                if (!menu.saveManager)
                    menu.saveManager = director.Saves;
            if constexpr (requires { menu.menuClock; })
                if (!menu.menuClock)
                    menu.menuClock = director.GetMenuClock();
        }

        // The casts give null for any other class, so a panel that is none of these menus passes
        // through untouched.
        void GiveMenuItsRecords(const mrt::Ref<PanelBase>& panel, GameDirector& director)
        {
            if (const auto menu = mrt::As<MainMenuPanel>(panel))
                GiveMenuSaving(*menu, director);
            if (const auto slots = mrt::As<SaveSlotsPanel>(panel))
                GiveMenuSaving(*slots, director);
            if (const auto start = mrt::As<ContinuePanel>(panel))
                GiveMenuSaving(*start, director);
            if (const auto company = mrt::As<NewCompanyPanel>(panel))
            {
                // Fills the fields shared with the other menus first; the company start and the
                // views are needed by this panel alone.
                GiveMenuSaving(*company, director);
                if (!company->companyStart)
                    company->companyStart = director.GetCompanyStart();
                if (!company->views)
                    company->views = director.Views;
            }
        }
    }

    // Tries the panel against each class in turn and fills the matching one's fields from the
    // director. The tests are independent, not an else chain, so a panel that also matches a
    // shared base gets both sets. A field is written only while empty: a value set earlier stays,
    // repeated calls are harmless, and a field left null because the director had nothing yet can
    // be filled by a later call.
    void ScreenServices::GivePanelItsRecords(const mrt::Ref<PanelBase>& panel, GameDirector& director)
    {
        // The status bar writes its numbers once the game's UI controller is there.
        if (const auto bar = mrt::As<CompanyStatusBar>(panel); bar && !bar->resultController)
            bar->resultController = director.GameUiController;
        if (const auto picker = mrt::As<GamePickerPanel>(panel); picker && !picker->pickState)
            picker->pickState = director.GamePick;
        // The event definitions are drawn from the game's container by the same helper the end
        // dialog uses below, so both panels read them the same way.
        if (const auto review = mrt::As<ReviewRevealPanel>(panel); review && !review->eventDefinitions)
            review->eventDefinitions = ReviewRevealPanel::EventsOf(director.Container);
        if (const auto jobs = mrt::As<JobOfferPanel>(panel); jobs && !jobs->contractBoard)
            jobs->contractBoard = director.GetContractBoard();
        if (const auto dismiss = mrt::As<StaffDismissPanel>(panel); dismiss && !dismiss->researchRuns)
            dismiss->researchRuns = director.GetResearchRuns();
        // Each field has its own test, so a dialog that already has one of the two still receives
        // the other.
        if (const auto end = mrt::As<GameEndDialog>(panel))
        {
            if (!end->gameLoading)
                end->gameLoading = director.GetGameLoading();
            if (!end->eventDefinitions)
                end->eventDefinitions = ReviewRevealPanel::EventsOf(director.Container);
        }
        if (const auto title = mrt::As<TitlePanel>(panel))
        {
            if (!title->gameLoading)
                title->gameLoading = director.GetGameLoading();
            // The cast gives null when the director's save store is of another class. The field
            // then stays empty, as if there were no store.
            if (!title->saveManager)
                title->saveManager = mrt::As<SaveManager>(director.Saves);
        }
        if (const auto presets = mrt::As<PresetPickerPanel>(panel))
        {
            if (!presets->pending)
                presets->pending = director.Pending;
            if (!presets->presetStart)
                presets->presetStart = director.GetPresetStart();
            if (!presets->container)
                presets->container = director.Container;
        }
        if (const auto bar = mrt::As<SideNotificationBar>(panel))
        {
            if (!bar->resultController)
                bar->resultController = mrt::As<GameUiController>(director.GameUiController);
            // The weekly processor serves several panels in different roles: it applies effects
            // here, and below it is the feature source, the release rules and the creation panel's
            // processor. Replacing it on the director later does not reach panels that already
            // hold it.
            if (!bar->effectsApplier)
                bar->effectsApplier = director.WeeklyProcessor;
            if (!bar->autoShow)
                bar->autoShow = director.GetNotificationAutoShow();
        }
        if (const auto score = mrt::As<FinalScorePanel>(panel))
        {
            if (!score->saveManager)
                score->saveManager = mrt::As<SaveManager>(director.Saves);
            if (!score->genres)
                score->genres = director.Genres;
        }
        // The menus: the main menu, the save slots, the start screen and the new company.
        GiveMenuItsRecords(panel, director);
        // The status display, the staff search's booking and its hire: the
        // interface state, the game's controller and tutorial, and the search
        // the booking starts and the hire closes.
        const auto staffSearch = [&director] {
            // Each call makes a new object, so the booking panel and the hire panel get separate
            // StaffSearchScreen instances that work on the same director. The lambda holds the
            // director by reference and is used only within this method.
            auto search = mrt::New<StaffSearchScreen>();
            search->Director = mrt::Ref<IGameSession>(&director);
            search->Ui = mrt::As<GameUiController>(director.GameUiController);
            return search;
        };
        if (const auto hud = mrt::As<CompanyStatusHud>(panel))
        {
            if (!hud->interfaceState)
                hud->interfaceState = InterfaceStateOf(director);
            if (!hud->resultController)
                hud->resultController = mrt::As<GameUiController>(director.GameUiController);
            if (!hud->tutorial)
                hud->tutorial = director.Tutorial;
        }
        if (const auto booking = mrt::As<ActivityBookingPanel>(panel))
        {
            // The search screen is made only when the field is empty, so a panel that brought its
            // own keeps it.
            if (!booking->staffSearch)
                booking->staffSearch = staffSearch();
            if (!booking->tutorial)
                booking->tutorial = director.Tutorial;
        }
        if (const auto hire = mrt::As<HireCandidatePanel>(panel))
        {
            // Has to come before the staff search below, which takes over this panel's controller.
            if (!hire->resultController)
                hire->resultController = mrt::As<GameUiController>(director.GameUiController);
            // The close reports through the panel's controller.
            if (!hire->staffSearch)
            {
                hire->staffSearch = staffSearch();
                // Replaces the director's controller the lambda has just put in. The two differ
                // when the panel was given its own beforehand: with controller A on the panel and
                // B on the director, the search is made with B and then switched to A.
                hire->staffSearch->Ui = hire->resultController;
            }
            if (!hire->container)
                hire->container = director.Container;
        }
        // The selection lists (the research choice, the staff research, the
        // engine build): the research they start and the game's records.
        if (const auto list = mrt::As<SectionedListPanelCore>(panel))
        {
            if (!list->researchDesk)
                list->researchDesk = ResearchDeskOf(director);
            if (!list->gameContainer)
                list->gameContainer = director.Container;
            // The processor is tested first because its Registry is read here. With no processor
            // the titles stay empty, and a later call can supply them.
            if (!list->categoryTitles && director.WeeklyProcessor)
                list->categoryTitles = director.WeeklyProcessor->Registry;
        }
        // The engine build and the design budget: the rules' offer and the record the choices are left in.
        const auto giveChoiceRecords = [&director](auto& choices) {
            // A generic lambda, because the two panels are only required to have fields of these
            // names, not a common base that declares them.
            if (!choices.featureSource)
                choices.featureSource = director.WeeklyProcessor;
            if (!choices.pending)
                choices.pending = director.Pending;
        };
        // A build panel that also matched the selection lists above has those fields filled by
        // now; this adds only the choice records.
        if (const auto build = mrt::As<FeatureBuildPanel>(panel))
            giveChoiceRecords(*build);
        if (const auto budget = mrt::As<DesignBudgetPanel>(panel))
            giveChoiceRecords(*budget);
        // The creation, development and release screens: the game creation
        // and the autosave of the running game, the processor the rules run with.
        if (const auto making = mrt::As<GameCreationPanel>(panel))
        {
            if (!making->creation)
                making->creation = director.Creation().GetGameCreation(director);
            if (!making->autoSave)
                making->autoSave = director.Saving().GetAutoSave();
            if (!making->weeklyProcessor)
                making->weeklyProcessor = director.WeeklyProcessor;
        }
        // One field to fill, so the test sits in the condition. The creation comes from the same
        // director call as for the creation, stage and release panels.
        if (const auto hud = mrt::As<DevelopmentProgressHud>(panel); hud && !hud->creation)
            hud->creation = director.Creation().GetGameCreation(director);
        if (const auto stage = mrt::As<DevelopmentStagePanel>(panel))
        {
            if (!stage->creation)
                stage->creation = director.Creation().GetGameCreation(director);
            if (!stage->autoSave)
                stage->autoSave = director.Saving().GetAutoSave();
            // The stage panel takes its areas from the item catalog, while its features come from
            // the weekly processor.
            if (!stage->stageAreas)
                stage->stageAreas = director.ItemCatalog;
            if (!stage->featureSource)
                stage->featureSource = director.WeeklyProcessor;
        }
        if (const auto report = mrt::As<ReleaseReportPanel>(panel))
        {
            if (!report->creation)
                report->creation = director.Creation().GetGameCreation(director);
            if (!report->autoSave)
                report->autoSave = director.Saving().GetAutoSave();
            if (!report->releaseRules)
                report->releaseRules = director.WeeklyProcessor;
            // The report reads the data registry and the container as two separate services, so
            // each is tested and filled by itself.
            if (!report->dataRegistry)
                report->dataRegistry = director.DataRegistry;
            if (!report->tutorial)
                report->tutorial = director.Tutorial;
            if (!report->container)
                report->container = director.Container;
        }
        // The main screen and its commands: the running work, the job offers,
        // the picker's and the choices' records, the staff actions, the UI
        // controller and the registry that seats the members' figures (the
        // root's own registry, when it has one, goes first).
        if (const auto main = mrt::As<MainScreenPanel>(panel))
        {
            // The commands are obtained for this director, so the main screen acts on the same
            // game its other fields come from.
            if (!main->officeCommands)
                main->officeCommands = OfficeCommandsOf(&director);
            if (!main->contractBoard)
                main->contractBoard = director.GetContractBoard();
            if (!main->gamePick)
                main->gamePick = director.GamePick;
            if (!main->pending)
                main->pending = director.Pending;
            if (!main->staffActions)
                main->staffActions = director.StaffActions;
            if (!main->resultController)
                main->resultController = mrt::As<GameUiController>(director.GameUiController);
            // The director's registry is used only when the panel has none and its root has none
            // either. If the root has one, the panel's own field is left empty on purpose. This
            // relies on appRoot being set already, which SupplyScenePanels does before it calls
            // this method.
            if (!main->viewRegistry && !(main->appRoot && main->appRoot->viewRegistry))
                main->viewRegistry = director.Views;
        }
    }

    // Gives each panel the services common to all panels, then those of its class. It must run
    // before panels are bound to states, as binding can wake one.
    void ScreenServices::SupplyScenePanels(AppRoot& root)
    {
        // The inactive ones too: they wake later, in their UI states, and
        // need their services then.
        const std::vector<mrt::Ref<PanelBase>> panels = ScenePanels<PanelBase>();
        // Null when the root's director is missing or of another class. The panels then still get
        // reporter, sound and root, and only the game records are left out.
        const mrt::Ref<GameDirector> director = mrt::As<GameDirector>(root.Director);
        // One reporter for the screen: it reports once, whichever panel comes first.
        mrt::Ref<OneTimeLog> reporter;
        for (const mrt::Ref<PanelBase>& panel : panels)
        {
            if (!panel->reporter)
            {
                // Made when the first panel without a reporter turns up, then shared by the rest
                // that lack one. Panels that came with their own keep it, and if all did, none is
                // made.
                if (!reporter)
                {
                    reporter = mrt::New<OneTimeLog>();
                    reporter->logger = TallowinCommonCore::Logger::For<PanelBase>();
                }
                panel->reporter = reporter;
            }
            if (!panel->sound)
                panel->sound = root.sound;
            // Set ahead of the records, because the main screen's choice of view registry looks at
            // the root through this field.
            if (!panel->appRoot)
                panel->appRoot = mrt::RefTo(&root);
            if (director)
                GivePanelItsRecords(panel, *director);
        }
    }

    // Tells PanelBase which concrete classes play its fixed roles, so the base does not have to
    // name them itself.
    void ScreenServices::UseScreenPanelTypes()
    {
        // Must be a reference: the assignments below are meant for the set PanelBase itself holds,
        // and a copy would be lost at the end of the method.
        PanelBase::FixedTypes& types = PanelBase::Types();
        types.companionA = mrt::TypeOf<CompanyStatusHud>::Get();
        types.companionB = mrt::TypeOf<DevelopmentProgressHud>::Get();
        types.blockingPanel = mrt::TypeOf<NotificationPagesPanel>::Get();
        types.extraWidget = mrt::TypeOf<PanelHeader>::Get();
        types.backgroundButton = mrt::TypeOf<BackgroundButton>::Get();
        types.highlightPanel = mrt::TypeOf<CompanyStatusBar>::Get();
    }

    // The order of the calls is the point of this method: types, then services, then registration
    // and states, then the overlay. Each step relies on the ones before it.
    void ScreenRoot::Awake()
    {
        // Before any panel wakes and looks them up.
        ScreenServices::UseScreenPanelTypes();
        // Woken by the engine with the scene: the running root is its only way in.
        AppRoot& root = *AppRoot::Get();
        // Before the registration, which binds panels to states and may thereby wake them; a panel
        // woken without its services would find its fields empty.
        ScreenServices::SupplyScenePanels(root);
        ScreenServices::RegisterScenePanels(root);
        // The overlay shows its whole object, so it is stored shown to be
        // found here; the running game starts without it.
        if (const auto host = mrt::As<RootPanelHost>(root.Panels))
            if (const auto overlay = mrt::As<OverlayPanel>(host->FindPanel(mrt::TypeOf<OverlayPanel>::Get())))
                overlay->HideNow();
    }

    // Makes Awake known to the runtime by name, which is how the engine's wake call finds it. The
    // name is a plain string, so the compiler does not notice if it no longer matches the method.
    void ScreenRoot::Bind(mrt::ClassBuilder<ScreenRoot>& c) { c.Method("Awake", &ScreenRoot::Awake); }

    // Adds the screen's classes to the assembly under their namespace and name. Some are
    // registered directly, others through a function of their own that belongs to the class's
    // header. The names are plain strings and have to be kept in step with the classes by hand.
    void RegisterScreenServicesClasses(mrt::Assembly& assembly)
    {
        RegisterScreenHelperClasses(assembly);
        assembly.Register<CommandButton>("Game", "CommandButton");
        assembly.Register<CompanyStatusBar>("Game", "CompanyStatusBar");
        assembly.Register<CompanyStatusHud>("Game", "CompanyStatusHud");
        assembly.Register<MessageLogAnswer>("Game", "MessageLogAnswer");
        assembly.Register<CompanyHudAnswer>("Game", "CompanyHudAnswer");
        assembly.Register<ContinuePanel>("Game", "ContinuePanel");
        RegisterDevelopmentProgressHudClasses(assembly);
        RegisterMainMenuPanelClasses(assembly);
        RegisterNewsletterPanelClasses(assembly);
        RegisterSaveSlotsPanelClasses(assembly);
        RegisterSaveSlotEntryClasses(assembly);
        RegisterSaveTransferDialogClasses(assembly);
        RegisterSaveSlotControllerClasses(assembly);
        RegisterUiStateTableClasses(assembly);
        RegisterAchievementToastClasses(assembly);
        assembly.Register<UiStateHost>("Game", "UiStateHost");
        assembly.Register<DialogPanel>("Game", "DialogPanel");
        RegisterMainScreenClasses(assembly);
        RegisterMainScreenDebugClasses(assembly);
        RegisterNotificationDialogClasses(assembly);
        RegisterNotificationPagesClasses(assembly);
        assembly.Register<NotificationTray>("Game", "NotificationTray");
        assembly.Register<OverlayPanel>("Game", "OverlayPanel");
        RegisterReleaseReportClasses(assembly);
        RegisterReviewRevealClasses(assembly);
        assembly.Register<SideNotificationBar>("Game", "SideNotificationBar");
        assembly.Register<TitlePanel>("Game", "TitlePanel");
        assembly.Register<DialogAnswer>("Game", "DialogAnswer");
        assembly.Register<NotificationDialogAnswer>("Game", "NotificationDialogAnswer");
        assembly.Register<OverlayAnswer>("Game", "OverlayAnswer");
        assembly.Register<OverlayRescueAnswer>("Game", "OverlayRescueAnswer");
        assembly.Register<OverlayResultAnswer>("Game", "OverlayResultAnswer");
        assembly.Register<SideNotificationAnswer>("Game", "SideNotificationAnswer");
        assembly.Register<SideNotificationStateAnswer>("Game", "SideNotificationStateAnswer");
        assembly.Register<StatusBarAnswer>("Game", "StatusBarAnswer");
        assembly.Register<ScreenRoot>("Game", "ScreenRoot");
    }
}
