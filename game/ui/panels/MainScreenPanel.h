#pragma once

// The panel over the office while the game runs. A tap on the office opens
// the command menu at the tapped point: a circle of the company's or the
// tapped member's commands that pauses the game, blurs the office and fades
// its buttons in one after another. Beside it the panel holds the decision
// button, the version label, the game-saved notice, the back key over the
// running game and the two debug-only elements. What a command button does
// is the command actions' (CommandActions.h).

#include <cstdint>
#include <span>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/ui/panels/CommandActions.h"
#include "game/ui/panels/PanelBase.h"

namespace VezozEngine
{
    class RuntimeAnimatorController;
    class GameObject;
    class RectTransform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
}

namespace Game
{
    class BackgroundBlur;
    class CameraHolder;
    class Character;
    class CommandButton;
    class Company;
    class GameConfig;
    class GameDataRegistry;
    class GamePickState;
    class GameUiController;
    class IContractBoard;
    class IOfficeCommands;
    class IRunningGame;
    class IconRegistry;
    class ITutorialHints;
    class IViewRegistry;
    class NotificationDialog;
    class NotificationPagesPanel;
    class OfficeView;
    class OverlayPanel;
    class PendingChoices;
    class SideNotificationBar;
    class StaffActionCatalog;
    class TextKeyList;
    class TouchBlocker;
    class WeeklyProcessor;
    struct CommandMenuFacts;
    template <class Id>
    struct CommandRow;

    class MainScreenPanel final : public PanelBase
    {
        MRT_CLASS(MainScreenPanel, PanelBase)
    public:
        using CommandButtons = mrt::List<mrt::Ref<CommandButton>>;
        using CommandAction = mrt::Function<void()>;
        using CommandTest = mrt::Function<bool()>;

        static constexpr int32_t kCommandCount = ICommandActions::kMainCommandCount;
        static constexpr float kOfficeTapGuardSeconds = 0.1f;
        static constexpr const char* kCommandCountError = "MainScreenPanel: the command layout holds {0} command buttons, expected {1}";
        static constexpr const char* kSideBarBlockingWarning = "MainScreenPanel: the side notification bar is expanding an entry; the command menu stays closed";
        static constexpr const char16_t* kMenuOpenedReport = u"command menu opened";
        static constexpr const char16_t* kAnimationTag = u"command menu";
        static constexpr const char16_t* kMainTitleKey = u"command_menu_title";
        static constexpr const char16_t* kModeTitleKey = u"command_menu_mode_title";
        static constexpr const char16_t* kCommandNote = u"command menu button";
        static constexpr const char16_t* kDecisionSound = u"decision_available";
        static constexpr float kDecisionSoundVolume = 0.2f;
        static constexpr const char16_t* kDebugBubbleText = u"Hello from the office";

        MainScreenPanel();

        // ---- set in the scene, else handed by the screen's installer ----
        // The root's running game when not set: the company and its pause.
        mrt::Ref<IRunningGame> runningGame;
        // The running work the menu reads and its commands move.
        mrt::Ref<IOfficeCommands> officeCommands;
        // The job offers of a work mode.
        mrt::Ref<IContractBoard> contractBoard;
        // The game picker's record: the sequel, expansion and released-game
        // commands fill it, the picker reads it.
        mrt::Ref<GamePickState> gamePick;
        // The kind of choice the choice commands open.
        mrt::Ref<PendingChoices> pending;
        // The staff actions: the offer command starts one of them.
        mrt::Ref<StaffActionCatalog> staffActions;
        mrt::Ref<IViewRegistry> viewRegistry;
        mrt::Ref<ITutorialHints> tutorial;
        // The game's settings: the command switches and the debug features.
        mrt::Ref<GameConfig> assetLookup;
        mrt::Ref<GameUiController> resultController;
        mrt::Ref<GameDataRegistry> dataRegistry;
        // Moves the office aside while the decision button shows.
        mrt::Ref<CameraHolder> cameraHolder;
        // The blur behind the open menu.
        mrt::Ref<BackgroundBlur> blur;
        // Finds the member under a tap; none picks nobody.
        mrt::Ref<OfficeView> officeScene;
        mrt::Ref<WeeklyProcessor> weeklyProcessor;
        // The command buttons' icons by name.
        mrt::Ref<IconRegistry> iconRegistry;
        // The command buttons are the children of this object.
        mrt::Ref<VezozEngine::GameObject> commandLayout;
        mrt::Ref<VezozEngine::RectTransform> commandMenuRect;
        float buttonStagger = 0.05f;
        mrt::Ref<VezozEngine::GameObject> debugObject;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> debugText;
        mrt::Ref<ButtonWidget> decisionButton;
        mrt::Ref<TouchBlocker> touchBlocker;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> versionText;
        mrt::Ref<VezozEngine::GameObject> savedNotice;
        float savedNoticeTime = 0.5f;
        // Switches to the main menu.
        mrt::Ref<ButtonWidget> menuButton;
        // The office area behind the screen's other elements: a tap on it
        // opens the command menu.
        mrt::Ref<ButtonWidget> officeTapButton;

        // ---- state ----
        // The buttons of the open menu; null while it is closed.
        mrt::Ref<CommandButtons> openCommands;
        mrt::Ref<CommandButtons> commandButtons;
        bool saveSlotsShown = false;
        // The member the open menu applies to, or none.
        mrt::Ref<Character> selectedCharacter;
        int32_t debugLookA = 1;
        int32_t debugLookB = 1;
        mrt::Ref<mrt::String> clipboardText;
        bool quickSaveButtonShown = false;
        int32_t debugSaveLevel = 6;
        mrt::Ref<mrt::String> debugBubbleText;
        mrt::Ref<NotificationDialog> notificationDialog;
        mrt::Ref<NotificationPagesPanel> notificationPagesPanel;
        mrt::Ref<OverlayPanel> overlayPanel;
        mrt::Ref<SideNotificationBar> sideNotificationBar;
        // The cancel-job question this panel asked is showing.
        bool cancelJobQuestionOpen = false;
        // What the command buttons do; made at wake-up when the scene set none.
        mrt::Ref<ICommandActions> commandActions;

        bool get_IsCommandMenuOpen() const { return static_cast<bool>(openCommands); }
        mrt::Ref<TouchBlocker> get_TouchBlocker() const;
        void CloseCommandMenuIfOpen();
        void RefreshDecisionButton(bool force);
        void ShowSavedNotice();
        void SetDecisionButtonShown(bool shown);
        bool get_DecisionButtonShown();
        void OnDecisionButtonClicked();
        void OnOfficeTapped();
        void OnMenuButtonClicked();

        // ---- the command menu ----
        void OpenCommandMenu(float x, float y);
        bool CloseMenuOrCanOpen();
        void BuildMainCommands(const mrt::Ref<Company>& company, const mrt::Ref<CommandButtons>& list);
        void BuildModeCommands(const mrt::Ref<Company>& company, const mrt::Ref<CommandButtons>& list);
        // Each row's button in turn: offered or hidden, its caption and icon,
        // and a tap that runs the row's command by its position.
        using RunCommand = void (ICommandActions::*)(const mrt::Ref<MainScreenPanel>&, int32_t);
        template <class Id>
        void ConfigureCommands(std::span<const CommandRow<Id>> rows, const CommandMenuFacts& facts, RunCommand run);
        void ShowCommandMenu(const mrt::Ref<mrt::String>& titleKey, const mrt::Ref<CommandButtons>& list, float x, float y);
        void PresentCommands(const mrt::Ref<CommandButtons>& list, float x, float y);
        void CloseCommandMenu(const mrt::Ref<CommandButtons>& list = nullptr);
        void ConfigureCommandButton(const mrt::Ref<CommandButton>& button, const mrt::Ref<mrt::String>& textKey, const mrt::Ref<mrt::String>& note,
                                    const mrt::Ref<mrt::String>& formatArgument, CommandAction action, const CommandTest& test,
                                    const mrt::Ref<mrt::String>& iconName);
        mrt::Ref<Character> PickCharacterAtPointer();
        // Every listed button's animator takes the controller; without one
        // (the settings name none) the animators keep what they have.
        static void ApplyCommandAnimator(const mrt::Ref<VezozEngine::RuntimeAnimatorController>& controller, const mrt::Ref<CommandButtons>& list);
        // The button at a position of `commandButtons`, or null.
        mrt::Ref<CommandButton> CommandAt(int32_t index) const;
        // The company of the running game, or null.
        mrt::Ref<Company> get_Company() const;

        // ---- hooks ----
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void Update() override;
        void LateUpdate();
        void CheckBackKey();

        static void Bind(mrt::ClassBuilder<MainScreenPanel>& c);

    private:
        void AnimateCommandButtons(const mrt::Ref<CommandButtons>& list, bool show);
        void SetBlurred(bool blurred);
        // What the scene left unset comes from the root's services, once they exist.
        void ResolveServices();
        void BindButton(const mrt::Ref<ButtonWidget>& button, void (MainScreenPanel::*handler)());
    };

    // The command menu's keys of the language table.
    void AddCommandMenuTextKeys(TextKeyList& list);

    void RegisterMainScreenClasses(mrt::Assembly& assembly);
}
