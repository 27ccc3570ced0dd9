/*
 * Runs the office screen's command menu from tap to fade-out, and the small elements around it. A
 * tap goes from OnOfficeTapped to OpenCommandMenu, where one of the two Build methods gathers
 * facts and ConfigureCommands sets up one button per table row. ShowCommandMenu then pauses the
 * game, and PresentCommands places the buttons and fades them in. The shared state is
 * openCommands: while it is set, the menu counts as open for the back key, the other buttons and
 * the touch blocker. OnElementAwake has to run first, since it collects commandButtons in the
 * order that ties each button to its row. CloseCommandMenu undoes the blur and the frame rate but
 * not the pause, which its callers handle.
 */
#include "game/ui/panels/MainScreenPanel.h"

#include <memory>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/flow/CameraHolder.h"
#include "game/flow/ContractBoard.h"
#include "game/flow/OfficeCommands.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextKeys.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/foundation/ui/TouchInput.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/root/TutorialHints.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/ui/GameUiController.h"
#include "game/ui/UiStates.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/panels/CommandMenuTable.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/PriceLine.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/widgets/CommandButton.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/common-framework/Core/CommonBehaviour.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Application/Application.h"
#include "managed/engine/Application/Screen.h"
#include "managed/engine/Input/Input.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;

    namespace
    {
        // The reference screen the menu is kept inside (the canvases' size).
        constexpr float kReferenceWidth = 1280.0f;
        constexpr float kReferenceHeight = 720.0f;


        // The menu's fade walk: each button starts its fade, then the walk
        // waits the stagger before the next.
        class CommandFadeWalk final : public corokit::ICoroutine
        {
        public:
            // The walk shares the list with the panel instead of copying it, so changes to the
            // list are seen at the next step. Its own reference keeps the buttons' list alive
            // after CloseCommandMenu has set openCommands to null, which happens while the
            // fade-out is still running.
            CommandFadeWalk(mrt::Ref<MainScreenPanel::CommandButtons> list, bool show, float stagger)
                : m_List(std::move(list)), m_Show(show), m_Stagger(stagger)
            {
            }
            // Each step handles one button and then asks for a wait. With three buttons and a
            // stagger of 0.05 the fades start 0, 0.05 and 0.1 seconds after the first step, and
            // the step after those finds m_Index at 3 and ends the walk.
            bool MoveNext() override
            {
                // The count is read afresh at each step, so a null or empty list, or one that has
                // shrunk, ends the walk instead of being indexed out of range.
                if (m_Done || !m_List || m_Index >= m_List->Count())
                {
                    m_Done = true;
                    return false;
                }
                // A null or destroyed button is passed over but still costs its stagger, so the
                // timing of the buttons after it does not change.
                if (const mrt::Ref<CommandButton>& button = (*m_List)[m_Index]; button && IsLive(button))
                    button->FadeBetween(m_Show ? 0.0f : 1.0f, m_Show ? 1.0f : 0.0f);
                ++m_Index;
                m_Current = corokit::CoroutineScheduler::WaitForSeconds(m_Stagger);
                return true;
            }
            float get_Current() override { return m_Current; }
            void Dispose() override { m_Done = true; }
            // A walk runs once; AnimateCommandButtons makes a new one for each fade.
            void Reset() override { mrt::Throw<mrt::NotSupportedException>("Specified method is not supported."); }

        private:
            mrt::Ref<MainScreenPanel::CommandButtons> m_List;
            bool m_Show;
            float m_Stagger;
            int32_t m_Index = 0;
            float m_Current = 0.0f;
            bool m_Done = false;
        };
    }

    // The button list exists from construction on, because OnElementAwake, OnShown and
    // OpenCommandMenu use it without a null check. It stays empty until OnElementAwake fills it.
    MainScreenPanel::MainScreenPanel()
        : commandButtons(mrt::New<CommandButtons>()), clipboardText(mrt::String::Empty()), debugBubbleText(mrt::Str(kDebugBubbleText))
    {
    }

    mrt::Ref<TouchBlocker> MainScreenPanel::get_TouchBlocker() const { return touchBlocker; }

    // Null as long as no running game is known, so callers have to check the result before using
    // it.
    mrt::Ref<Company> MainScreenPanel::get_Company() const { return runningGame ? runningGame->GetCompany() : nullptr; }

    // An index outside the list gives null, which ConfigureCommandButton ignores. A layout with
    // too few buttons therefore loses the commands of the last rows instead of failing.
    mrt::Ref<CommandButton> MainScreenPanel::CommandAt(int32_t index) const
    {
        if (!commandButtons || index < 0 || index >= commandButtons->Count())
            return nullptr;
        return (*commandButtons)[index];
    }

    // ---- hooks ----

    void MainScreenPanel::ResolveServices()
    {
        const mrt::Ref<AppRoot>& root = appRoot;
        if (!root)
            return;
        if (!runningGame)
            runningGame = RootRunningGame();
        // The root's own registry when it has one; else the screen's
        // installer has handed the running game's, which seats the figures.
        if (!viewRegistry)
            viewRegistry = root->viewRegistry;
        if (!tutorial)
            tutorial = root->tutorial;
        if (!dataRegistry)
            dataRegistry = root->DataRegistry;
        if (!assetLookup)
            assetLookup = root->Config;
        // The office lives in a scene of its own, loaded after the main
        // canvas: without it no tap picks a member.
        if (!IsLive(officeScene))
            officeScene = VE::Object::FindObjectOfType<OfficeView>();
    }

    // Ties a button to a method of this panel. A missing button is skipped, so the scene may leave
    // one out.
    void MainScreenPanel::BindButton(const mrt::Ref<ButtonWidget>& button, void (MainScreenPanel::*handler)())
    {
        if (!button)
            return;
        // The panel holds the button and the button holds this handler, so a strong reference back
        // to the panel would close a loop. Lock keeps the panel alive for the length of the call
        // and skips the call once the panel is gone.
        const mrt::WeakRef<MainScreenPanel> self(mrt::RefTo(this));
        button->BindClick(ButtonWidget::Handler::FromCallable([self, handler] {
            if (const auto panel = self.Lock())
                (panel.Get()->*handler)();
        }));
    }

    void MainScreenPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        ResolveServices();
        if (!commandActions)
            commandActions = MakeCommandActions();
        commandButtons->Clear();
        if (commandLayout)
        {
            // The layout itself has to be active: the Build methods pick the buttons that are
            // active in the hierarchy, and under an inactive parent they would find none. The
            // search passes true so that buttons switched off in the scene are collected as well.
            commandLayout->SetActive(true);
            if (const auto found = commandLayout->GetComponentsInChildren<CommandButton>(true))
                for (const mrt::Ref<CommandButton>& button : *found)
                    commandButtons->Add(button);
        }
        // A wrong count is logged and the panel carries on; CommandAt covers the positions that
        // have no button.
        if (commandButtons->Count() != kCommandCount)
            get_logger()->Error(StaticHelpers::FormatArgs(mrt::Str(kCommandCountError), {commandButtons->Count(), kCommandCount}));
        BindButton(decisionButton, &MainScreenPanel::OnDecisionButtonClicked);
        SetDecisionButtonShown(false);
        BindButton(menuButton, &MainScreenPanel::OnMenuButtonClicked);
        BindButton(officeTapButton, &MainScreenPanel::OnOfficeTapped);
        if (versionText)
            versionText->set_Text(VE::Application::get_version());
        if (debugObject)
            debugObject->SetActive(false);
        if (debugText)
            debugText->get_gameObject()->SetActive(false);
        if (savedNotice)
            savedNotice->SetActive(false);
        notificationDialog = ViewLookup::Find<NotificationDialog>();
        notificationPagesPanel = ViewLookup::Find<NotificationPagesPanel>();
        overlayPanel = ViewLookup::Find<OverlayPanel>();
        sideNotificationBar = ViewLookup::Find<SideNotificationBar>();
    }

    void MainScreenPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // The buttons of a closed menu stay active after their fade-out, so they are switched off
        // here before the panel shows again.
        for (const mrt::Ref<CommandButton>& button : *commandButtons)
            CommonBehaviour::SetActiveIfChanged(button, false);
        // The buttons are already off, so the menu is simply marked closed, without the fade that
        // CloseCommandMenu would start.
        openCommands = nullptr;
        SetBlurred(false);
        // Over the office the bar stands undocked: the panels that dock it
        // over themselves (the show's booking, the staff list) leave it so.
        PriceLine::DockStatusBar(appRoot, false);
        const mrt::Ref<AppRoot>& root = appRoot;
        if (debugText && root && !mrt::String::IsNullOrEmpty(root->debugText))
            VE::TextMesh::RtlTextSetter::SetCanvasText(debugText, root->debugText);
        if (const mrt::Ref<Company> company = get_Company())
            company->SetStaffBubblesAnimating(false);
    }

    // Leaves the office blurred while the panel is away; OnShown clears the blur again. The staff
    // bubbles are stopped because a touch may still be held when the panel goes.
    void MainScreenPanel::OnHidden()
    {
        PanelBase::OnHidden();
        SetBlurred(true);
        if (const mrt::Ref<Company> company = get_Company())
            company->SetStaffBubblesAnimating(false);
    }

    void MainScreenPanel::Update()
    {
        const bool touching = TouchInput::IsTouching();
        // The company is told only when the touch state changes: the bubbles start animating on
        // the press and stop on the release.
        if (touching != wasTouching)
            if (const mrt::Ref<Company> company = get_Company())
                company->SetStaffBubblesAnimating(touching);
        PanelBase::Update();
        // The touch blocker is enabled exactly while the menu is closed. Its setter is called only
        // when the value differs, not each frame.
        const bool closed = !openCommands;
        if (touchBlocker && touchBlocker->get_Enabled() != closed)
            touchBlocker->set_Enabled(closed);
        const mrt::Ref<AppRoot>& root = appRoot;
        const bool debugGui = root && root->get_ShowDebugGui();
        // Without settings the debug features count as hidden. The debug object needs both the
        // debug GUI and unhidden features, while the debug text below follows the debug GUI alone.
        const bool hideDebug = !assetLookup || assetLookup->HideDebugFeatures;
        if (debugObject && debugObject->get_activeSelf() != (!hideDebug && debugGui))
            debugObject->SetActive(!hideDebug && debugGui);
        if (debugText && debugText->get_gameObject()->get_activeSelf() != debugGui)
            debugText->get_gameObject()->SetActive(debugGui);
        CheckBackKey();
    }

    // Records whether the save slots are showing, for CloseMenuOrCanOpen to read on a later tap.
    // Because the value is taken late in the frame, a tap that closes the slots still finds them
    // marked as shown and does not open the menu too. While presentation is suppressed the last
    // value stands.
    void MainScreenPanel::LateUpdate()
    {
        if (AppRoot::IsPresentationSuppressed())
            return;
        saveSlotsShown = false;
        if (const mrt::Ref<AppRoot>& root = appRoot; root && root->Panels)
            if (auto* slots = dynamic_cast<IModalView*>(root->Panels->FindPanel(mrt::TypeOf<ISaveSlotPanel>::Get()).Get()))
                saveSlotsShown = slots->IsModalShown();
    }

    // One press does one thing, tried in this order: close the open menu, decline the cancel-job
    // question, or pass the request on as a plain back. If another modal is open and the question
    // is not, the press has no effect here.
    void MainScreenPanel::CheckBackKey()
    {
        if (!InputHelpers::IsBackPressed())
            return;
        const mrt::Ref<AppRoot>& root = appRoot;
        const bool noModal = !root || root->NoModalOpen();
        if (noModal && get_IsCommandMenuOpen())
        {
            // Resumed here because CloseCommandMenu leaves the pause that ShowCommandMenu set.
            if (runningGame)
                runningGame->ResumeGame(true);
            CloseCommandMenu();
        }
        else if (cancelJobQuestionOpen && notificationDialog && notificationDialog->get_IsShown())
        {
            notificationDialog->Hide(nullptr);
            if (commandActions)
                commandActions->DeclineCancelJob(mrt::RefTo(this));
        }
        else if (noModal)
            OnBackRequested();
    }

    // ---- the panel's own elements ----

    void MainScreenPanel::CloseCommandMenuIfOpen()
    {
        if (get_IsCommandMenuOpen())
            CloseCommandMenu();
    }

    void MainScreenPanel::SetDecisionButtonShown(bool shown)
    {
        if (!decisionButton)
            return;
        if (decisionButton->get_gameObject()->get_activeSelf() != shown)
            decisionButton->get_gameObject()->SetActive(shown);
        // Showing the button also shifts the camera. Hiding it leaves the camera holder as it is.
        if (shown && cameraHolder)
            cameraHolder->set_Shifted(true);
    }

    bool MainScreenPanel::get_DecisionButtonShown() { return decisionButton && decisionButton->get_gameObject()->get_activeSelf(); }

    // Brings the button in line with the current project: it is wanted while a decision is
    // available and not yet taken. A missing company, project or details means it is not wanted.
    void MainScreenPanel::RefreshDecisionButton(bool force)
    {
        bool wanted = false;
        const mrt::Ref<Company> company = get_Company();
        if (company && company->currentProject && company->currentProject->details && !company->currentProject->details->decisionTaken)
            wanted = company->currentProject->details->decisionAvailable;
        // Leaving when nothing changes keeps the sound to the moment the button appears, however
        // often this is called. With force set, a button that already shows plays the sound again.
        if (wanted == get_DecisionButtonShown() && !force)
            return;
        SetDecisionButtonShown(wanted);
        if (wanted && sound)
            sound->Play(mrt::Str(kDecisionSound), kDecisionSoundVolume, 0);
    }

    // Ignored while the menu is open. The click records decisionOpened, not decisionTaken, so a
    // later refresh brings the button back as long as the decision is still available and not
    // taken.
    void MainScreenPanel::OnDecisionButtonClicked()
    {
        if (get_IsCommandMenuOpen())
            return;
        if (sound)
            sound->PlayClick();
        SetDecisionButtonShown(false);
        if (officeCommands)
            officeCommands->OpenDecision();
        const mrt::Ref<Company> company = get_Company();
        if (company && company->currentProject && company->currentProject->details)
            company->currentProject->details->decisionOpened = true;
    }

    void MainScreenPanel::OnMenuButtonClicked()
    {
        if (get_IsCommandMenuOpen())
            return;
        if (sound)
            sound->PlayClick();
        // The action holds the panel strongly, so the panel is still there whenever InvokeLocked
        // runs it.
        const mrt::Ref<MainScreenPanel> self = mrt::RefTo(this);
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] { self->GoToState(mrt::Str(UiStateNames::MainMenu)); }));
    }

    void MainScreenPanel::ShowSavedNotice()
    {
        if (!savedNotice)
            return;
        savedNotice->SetActive(true);
        // The notice may be destroyed before the delay ends, hence the weak reference and the live
        // check. Nothing here cancels an earlier delay: with the default 0.5 seconds, a notice
        // shown again 0.3 seconds after the first is hidden 0.2 seconds later, when the first
        // delay ends.
        const mrt::WeakRef<VE::GameObject> notice(savedNotice);
        TimedRoutines::RunWithDelay(nullptr, DoneAction::FromCallable([notice] {
                                        if (const auto shown = notice.Lock(); shown && IsLive(shown))
                                            shown->SetActive(false);
                                    }),
                                    savedNoticeTime);
    }

    void MainScreenPanel::OnOfficeTapped()
    {
        // A tap within the first 0.1 seconds of the state, the limit included, is dropped, so the
        // tap that led to this screen does not open the menu as well.
        if (get_RealTimeInState() <= kOfficeTapGuardSeconds)
            return;
        if (notificationDialog && notificationDialog->get_IsShown())
            return;
        const VE::Vector3 pointer = VE::Input::get_mousePosition();
        OpenCommandMenu(pointer.x, pointer.y);
    }

    void MainScreenPanel::SetBlurred(bool blurred)
    {
        if (blur)
            blur->SetBlurred(blurred);
    }

    // ---- the command menu ----

    void MainScreenPanel::OpenCommandMenu(float x, float y)
    {
        if (sideNotificationBar && sideNotificationBar->get_IsBlocking())
        {
            get_logger()->Warning(mrt::Str(kSideBarBlockingWarning));
            return;
        }
        const mrt::Ref<AppRoot>& root = appRoot;
        if (root && root->get_ShowDebugGui())
            return;
        if (resultController && resultController->tapHandler)
        {
            resultController->tapHandler(x, y);
            return;
        }
        // With the menu open, this call closes it and returns false, so a second tap on the office
        // ends here.
        if (!CloseMenuOrCanOpen())
            return;
        ResolveServices();
        const mrt::Ref<Company> company = get_Company();
        if (!company)
            return;
        auto list = mrt::New<CommandButtons>();
        // All buttons start switched off because ConfigureCommands does not touch the button of a
        // row that is left out, nor any button past the last row. Without this, such buttons would
        // remain from the previous menu.
        for (const mrt::Ref<CommandButton>& button : *commandButtons)
            CommonBehaviour::SetActiveIfChanged(button, false);
        // Work mode 1 gets the main commands. Any other mode, no mode at all or a company without
        // progress gets the mode commands.
        const mrt::Nullable<int32_t> mode = company->progress ? company->progress->workMode : mrt::Nullable<int32_t>();
        if (mode.HasValue() && mode.Value() == 1)
        {
            BuildMainCommands(company, list);
            ShowCommandMenu(mrt::Str(kMainTitleKey), list, x, y);
        }
        else
        {
            BuildModeCommands(company, list);
            ShowCommandMenu(mrt::Str(kModeTitleKey), list, x, y);
        }
    }

    // Answers whether a menu may open now, with a side effect: an open menu is closed, the game
    // resumed and false returned. Without a view registry nothing counts as blocked.
    bool MainScreenPanel::CloseMenuOrCanOpen()
    {
        if (get_IsCommandMenuOpen())
        {
            if (sound)
                sound->PlayClick();
            if (runningGame)
                runningGame->ResumeGame(true);
            CloseCommandMenu();
            return false;
        }
        const bool blocked = viewRegistry && viewRegistry->menuBlocked;
        return !blocked && !saveSlotsShown;
    }

    // Finds the staff member under the pointer: the office gives the view at that point, and the
    // member whose own view is that same object is the answer. It reads the pointer itself, not
    // the point given to OpenCommandMenu. An empty spot, or a view that belongs to no one on the
    // staff, gives null.
    mrt::Ref<Character> MainScreenPanel::PickCharacterAtPointer()
    {
        const mrt::Ref<Company> company = get_Company();
        if (!officeScene || !IsLive(officeScene) || !company || !company->staff)
            return nullptr;
        // The figures are the views of the registry that seated them.
        const mrt::Ref<IViewRegistry> views = officeScene->viewRegistry ? officeScene->viewRegistry : viewRegistry;
        if (!views)
            return nullptr;
        const VE::Vector3 pointer = VE::Input::get_mousePosition();
        const mrt::Ref<ICharacterView> view = officeScene->StaffViewAt(pointer.x, pointer.y, 0.0f);
        if (!view)
            return nullptr;
        for (const mrt::Ref<Character>& member : *company->staff)
            if (member && views->FindOrCreateView(member.Get(), true).Get() == view.Get())
                return member;
        return nullptr;
    }

    void MainScreenPanel::BuildMainCommands(const mrt::Ref<Company>& company, const mrt::Ref<CommandButtons>& list)
    {
        list->Clear();
        // At office level 1 or below the first staff member is selected wherever the tap lands,
        // and the company's commands are offered along with theirs. From level 2 on the tap
        // decides: on a member it gives that member's commands, on an empty spot the company's.
        const bool garage = company->officeLevel <= 1;
        selectedCharacter = garage ? (company->staff && company->staff->Count() > 0 ? (*company->staff)[0] : nullptr) : PickCharacterAtPointer();
        const bool mainMode = !selectedCharacter || garage;
        bool anyFree = false;
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
                anyFree = anyFree || (member && member->state == StaffState::Idle);
        // The facts hold raw pointers. They are read only during the ConfigureCommands call below,
        // while the panel and the company keep the objects alive.
        CommandMenuFacts facts;
        facts.company = company.Get();
        facts.data = (dataRegistry ? dataRegistry : company->gameData).Get();
        facts.progress = company->progress.Get();
        facts.member = selectedCharacter.Get();
        facts.companyCommands = mainMode;
        // New work needs both: the office free to take it and at least one member idle.
        facts.idle = officeCommands && officeCommands->IsFreeForNewWork() && anyFree;
        facts.memberAvailable = StaffActionCatalog::IsCharacterAvailable(selectedCharacter.Get());
        facts.elapsedMs = officeCommands ? officeCommands->GetGameTimeMs() : 0.0;
        ConfigureCommands(MainCommandRows(), facts, &ICommandActions::RunMainCommand);

        // The list is new for each opening and follows the order of commandButtons, which is also
        // the order of the fade-in.
        for (const mrt::Ref<CommandButton>& button : *commandButtons)
            if (button && button->get_gameObject()->get_activeInHierarchy())
                list->Add(button);
        if (assetLookup)
            ApplyCommandAnimator(mainMode ? assetLookup->MainCommandsAnimator : assetLookup->CharacterCommandsAnimator, list);
    }

    void MainScreenPanel::BuildModeCommands(const mrt::Ref<Company>& company, const mrt::Ref<CommandButtons>& list)
    {
        list->Clear();
        const mrt::Nullable<int32_t> mode = company->progress ? company->progress->workMode : mrt::Nullable<int32_t>();
        // Mode 0 asks for the running job of the first slot; any other value, or none, asks for
        // the other one.
        const bool firstSlot = mode.HasValue() && mode.Value() == 0;
        CommandMenuFacts facts;
        facts.company = company.Get();
        facts.progress = company->progress.Get();
        facts.workMode = mode;
        facts.jobRunning = officeCommands && officeCommands->GetRunningJob(firstSlot);
        // Offers are fetched only when no job runs and the mode is known, since the mode's value
        // is needed for the request.
        facts.jobsOffered = !facts.jobRunning && mode.HasValue() && contractBoard && contractBoard->GetJobOffers(mode.Value())->Count() > 0;
        facts.sideJobOpen = officeCommands && officeCommands->CanStartSideJob();
        ConfigureCommands(ModeCommandRows(), facts, &ICommandActions::RunModeCommand);
        for (const mrt::Ref<CommandButton>& button : *commandButtons)
            if (button && button->get_gameObject()->get_activeInHierarchy())
                list->Add(button);
        if (assetLookup)
            ApplyCommandAnimator(assetLookup->MainCommandsAnimator, list);
    }

    // Works for both command tables; the caller passes the matching run method. The offer is
    // decided here once, so a change in the game while the menu is open does not alter its
    // buttons.
    template <class Id>
    void MainScreenPanel::ConfigureCommands(std::span<const CommandRow<Id>> rows, const CommandMenuFacts& facts, RunCommand run)
    {
        const mrt::Ref<MainScreenPanel> self = mrt::RefTo(this);
        const mrt::Ref<mrt::String> note = mrt::Str(kCommandNote);
        int32_t index = 0;
        for (const CommandRow<Id>& row : rows)
        {
            const CommandOffer offer = row.offer(facts);
            const bool shown = offer == CommandOffer::Shown;
            if (offer != CommandOffer::LeftOut)
                ConfigureCommandButton(CommandAt(index), mrt::Str(row.textKey), note, row.argument ? row.argument(facts) : mrt::String::Empty(),
                                       [self, index, run] { ((*self->commandActions).*run)(self, index); }, [shown] { return shown; },
                                       mrt::Str(row.iconName));
            // Rows that are left out count too, so a button's position is always its row's
            // position. If row 1 of three is left out, buttons 0 and 2 are used and a tap on the
            // latter runs command 2.
            ++index;
        }
    }

    void MainScreenPanel::ApplyCommandAnimator(const mrt::Ref<VE::RuntimeAnimatorController>& controller, const mrt::Ref<CommandButtons>& list)
    {
        if (!controller || !list)
            return;
        for (const mrt::Ref<CommandButton>& button : *list)
        {
            const mrt::Ref<ButtonWidget> widget = button ? button->get_Button() : nullptr;
            if (!widget)
                continue;
            if (const mrt::Ref<VE::Animator> animator = widget->GetComponent<VE::Animator>(); IsLive(animator))
                animator->set_runtimeAnimatorController(controller);
        }
    }

    void MainScreenPanel::ConfigureCommandButton(const mrt::Ref<CommandButton>& button, const mrt::Ref<mrt::String>& textKey,
                                                 const mrt::Ref<mrt::String>& note, const mrt::Ref<mrt::String>& formatArgument, CommandAction action,
                                                 const CommandTest& test, const mrt::Ref<mrt::String>& iconName)
    {
        if (!button)
            return;
        // Shows the rows that are configured but not available as well, when the settings allow
        // debug features and ask for all buttons. Rows that are left out never get this far.
        const bool everyCommand = assetLookup && !assetLookup->HideDebugFeatures && assetLookup->AllMenuButtonsAvailable;
        // A missing test counts as not available.
        const bool available = test && test();
        if (!available && !everyCommand)
        {
            CommonBehaviour::SetActiveIfChanged(button, false);
            return;
        }
        CommonBehaviour::SetActiveIfChanged(button, true);
        const mrt::Ref<ButtonWidget> widget = button->get_Button();
        if (!widget)
            return;
        widget->BindClick(ButtonWidget::Handler::FromCallable([action = std::move(action)] {
            if (action)
                ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable(action));
        }));
        mrt::Ref<mrt::String> caption = StaticHelpers::LocaGetWithNote(textKey, note);
        // The argument fills the {0} of the caption: "Finish {0}" with "Orion" becomes "Finish
        // Orion". With an empty argument the text is used as it stands.
        if (!mrt::String::IsNullOrEmpty(formatArgument))
            caption = StaticHelpers::FormatArgs(caption, {formatArgument});
        widget->SetText(caption);
        // With no icon name, no registry or no icon element the button keeps the icon it has.
        if (!mrt::String::IsNullOrEmpty(iconName) && iconRegistry && widget->get_iconVector())
            widget->SetVectorIcon(iconRegistry->GetSprite(iconName));
    }

    void MainScreenPanel::ShowCommandMenu(const mrt::Ref<mrt::String>& titleKey, const mrt::Ref<CommandButtons>& list, float x, float y)
    {
        // Asked again because this method can be called on its own; coming from OpenCommandMenu
        // the menu is already closed, so nothing is closed twice.
        if (!CloseMenuOrCanOpen())
            return;
        if (reporter)
            reporter->Report(titleKey, mrt::Str(kMenuOpenedReport));
        // An empty menu stops here, before the pause. Past this point the game would be paused
        // with no menu on screen to end it.
        if (!list || list->Count() == 0)
            return;
        if (runningGame)
            runningGame->PauseGame(true);
        if (sound)
            sound->PlayClick();
        PresentCommands(list, x, y);
        if (const mrt::Ref<AppRoot>& root = appRoot)
            root->SetFrameRateMode(0);
    }

    // Does not stop a walk that is already running. Callers stop the shared tag first, or two
    // walks would fade the same buttons.
    void MainScreenPanel::AnimateCommandButtons(const mrt::Ref<CommandButtons>& list, bool show)
    {
        corokit::CoroutineScheduler::Run(std::make_shared<CommandFadeWalk>(list, show, buttonStagger), mrt::ToUtf8(mrt::Str(kAnimationTag)));
    }

    void MainScreenPanel::PresentCommands(const mrt::Ref<CommandButtons>& list, float x, float y)
    {
        if (!list || list->Count() == 0)
            return;
        const std::string tag = mrt::ToUtf8(mrt::Str(kAnimationTag));
        // Ends a fade-out left from the last closing, which could otherwise go on hiding buttons
        // that are about to appear.
        corokit::CoroutineScheduler::StopByTag(tag);
        if (get_IsCommandMenuOpen())
        {
            CloseCommandMenu();
            // The close above has just started a fade-out under the same tag, so it is stopped as
            // well.
            corokit::CoroutineScheduler::StopByTag(tag);
        }
        openCommands = list;
        // All buttons start invisible, so those waiting for their turn in the walk do not show
        // early.
        for (const mrt::Ref<CommandButton>& button : *list)
            button->SetAlpha(0.0f);
        AnimateCommandButtons(list, true);
        if (commandLayout)
            if (const auto layouts = commandLayout->GetComponents<VE::Behaviour>())
                for (const mrt::Ref<VE::Behaviour>& layout : *layouts)
                    StaticHelpers::RestartBehaviour(layout);
        if (commandMenuRect)
        {
            const mrt::Ref<VE::Canvas> canvas = get_Canvas();
            // The canvas scale turns screen pixels into canvas units measured from the screen's
            // centre. On a 1920 by 1080 screen with scale 1.5, a tap at (1440, 810) lies (480,
            // 270) from the centre and gives (320, 180). A missing canvas or a scale of zero
            // counts as 1, which avoids a division by zero.
            const float scale = canvas && canvas->get_scaleFactor() > 0.0f ? canvas->get_scaleFactor() : 1.0f;
            const float cx = static_cast<float>(VE::Screen::get_width()) * 0.5f;
            const float cy = static_cast<float>(VE::Screen::get_height()) * 0.5f;
            commandMenuRect->set_anchoredPosition(VE::Vector2((x - cx) / scale, (y - cy) / scale));
            const mrt::WeakRef<VE::RectTransform> rect(commandMenuRect);
            // The clamp waits two frames, after the layouts restarted above have had time to run.
            // The rect may be destroyed in between, so it is held weakly.
            AppRoot::RunAfterFramesCount(
                [rect] {
                    if (const auto target = rect.Lock(); target && IsLive(target))
                        StaticHelpers::ClampIntoScreen(target, kReferenceWidth, kReferenceHeight);
                },
                2);
        }
        SetBlurred(true);
    }

    // Fades the open menu out and marks it closed. With no list given it closes whatever is open;
    // with one, openCommands is cleared only if that list is the open one.
    void MainScreenPanel::CloseCommandMenu(const mrt::Ref<CommandButtons>& list)
    {
        if (get_IsCommandMenuOpen())
        {
            // Taps on buttons that are fading out do nothing from here on, and the handlers'
            // references to the panel are released.
            for (const mrt::Ref<CommandButton>& button : *commandButtons)
                if (const mrt::Ref<ButtonWidget> widget = button ? button->get_Button() : nullptr)
                    widget->ClearClickListeners();
            // Reversed in place: the last button in is the first out.
            for (int32_t i = 0, j = openCommands->Count() - 1; i < j; ++i, --j)
            {
                const mrt::Ref<CommandButton> first = (*openCommands)[i];
                (*openCommands)[i] = (*openCommands)[j];
                (*openCommands)[j] = first;
            }
            // Closing during the fade-in leaves some buttons faint or invisible, so all are made
            // solid before they fade in turn.
            for (const mrt::Ref<CommandButton>& button : *openCommands)
                button->SetAlpha(1.0f);
            // The stop has to come before the new walk starts: both carry the same tag, and the
            // other way round it would end the fade-out too.
            corokit::CoroutineScheduler::StopByTag(mrt::ToUtf8(mrt::Str(kAnimationTag)));
            AnimateCommandButtons(openCommands, false);
            SetBlurred(false);
            if (const mrt::Ref<AppRoot>& root = appRoot)
                root->SetFrameRateMode(1);
        }
        if (!list || list == openCommands)
            openCommands = nullptr;
    }

    // Gives the runtime the names of the panel's fields and methods. The view registry, the
    // tutorial and the command actions are not among them; ResolveServices and OnElementAwake fill
    // those in.
    void MainScreenPanel::Bind(mrt::ClassBuilder<MainScreenPanel>& c)
    {
        c.Field("runningGame", &MainScreenPanel::runningGame);
        c.Field("officeCommands", &MainScreenPanel::officeCommands);
        c.Field("contractBoard", &MainScreenPanel::contractBoard);
        c.Field("gamePick", &MainScreenPanel::gamePick);
        c.Field("pending", &MainScreenPanel::pending);
        c.Field("staffActions", &MainScreenPanel::staffActions);
        c.Field("assetLookup", &MainScreenPanel::assetLookup);
        c.Field("resultController", &MainScreenPanel::resultController);
        c.Field("dataRegistry", &MainScreenPanel::dataRegistry);
        c.Field("cameraHolder", &MainScreenPanel::cameraHolder);
        c.Field("blur", &MainScreenPanel::blur);
        c.Field("officeScene", &MainScreenPanel::officeScene);
        c.Field("weeklyProcessor", &MainScreenPanel::weeklyProcessor);
        c.Field("iconRegistry", &MainScreenPanel::iconRegistry);
        c.Field("commandLayout", &MainScreenPanel::commandLayout);
        c.Field("commandMenuRect", &MainScreenPanel::commandMenuRect);
        c.Field("buttonStagger", &MainScreenPanel::buttonStagger);
        c.Field("debugObject", &MainScreenPanel::debugObject);
        c.Field("debugText", &MainScreenPanel::debugText);
        c.Field("decisionButton", &MainScreenPanel::decisionButton);
        c.Field("touchBlocker", &MainScreenPanel::touchBlocker);
        c.Field("versionText", &MainScreenPanel::versionText);
        c.Field("savedNotice", &MainScreenPanel::savedNotice);
        c.Field("savedNoticeTime", &MainScreenPanel::savedNoticeTime);
        c.Field("menuButton", &MainScreenPanel::menuButton);
        c.Field("officeTapButton", &MainScreenPanel::officeTapButton);
        c.Method("LateUpdate", &MainScreenPanel::LateUpdate);
        c.Method("OnOfficeTapped", &MainScreenPanel::OnOfficeTapped);
        c.Method("get_IsCommandMenuOpen", &MainScreenPanel::get_IsCommandMenuOpen);
    }

    // Lists the text keys the menu uses, each with its number of format arguments: 1 for a row
    // that supplies an argument, else 0, matching the single argument ConfigureCommandButton fills
    // in. The keys come from the same tables as the buttons, so a new row is covered without a
    // change here.
    void AddCommandMenuTextKeys(TextKeyList& list)
    {
        list.Add(MainScreenPanel::kMainTitleKey);
        list.Add(MainScreenPanel::kModeTitleKey);
        for (const CommandRow<MainCommand>& row : MainCommandRows())
            list.Add(row.textKey, row.argument ? 1 : 0);
        for (const CommandRow<ModeCommand>& row : ModeCommandRows())
            list.Add(row.textKey, row.argument ? 1 : 0);
    }

    void RegisterMainScreenClasses(mrt::Assembly& assembly)
    {
        RegisterCommandActionClasses(assembly);
        assembly.Register<MainScreenPanel>("Game", "MainScreenPanel");
    }
}
