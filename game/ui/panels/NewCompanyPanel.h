#pragma once

// The panel on which a new game begins: the company's and the founder's
// names, the founder's gender and two looks with a layered portrait, the
// game-length factor and the tutorial switch. Start writes the choices into
// the company, its founder and the game's length, then hands over
// to the optional start choices, the save-slot choice and the first
// notifications of the new game.

#include <array>
#include <cstdint>
#include <functional>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/root/AchievementService.h"
#include "game/model/root/AnalyticsService.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/StartServices.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    class CameraHolder;
    class ICompanyStart;
    class IMenuClock;
    class IMenuSaving;
    class IRunningGame;
    class ITutorialHints;
    class IViewRegistry;
    class TextKeyList;

    class NewCompanyPanel final : public PanelBase
    {
        MRT_CLASS(NewCompanyPanel, PanelBase)
    public:
        static constexpr bool kDialogPause = true;
        // The office camera's presets: the close-up while open, the room after.
        static constexpr int32_t kFocusPreset = 1;
        static constexpr int32_t kRoomPreset = 0;
        // Look indices: gender 0 uses 1 .. 8, gender 1 uses 9 .. 12.
        static constexpr int32_t kFirstRange[2] = {1, 8};
        static constexpr int32_t kSecondRange[2] = {9, 12};
        static constexpr float kLongerFactor = 1.4f;
        static constexpr float kShorterFactor = 1.0f;
        // The portrait's fixed sprite names; looks A and B by the name table.
        static constexpr const char16_t* kBaseLayer = u"portrait/portrait_base.png";
        static constexpr const char16_t* kBodyLayers[2] = {u"portrait/portrait_body_0.png", u"portrait/portrait_body_1.png"};
        static constexpr const char16_t* kSecondBackLayers[3] = {u"portrait/portrait_back_1_a.png", u"portrait/portrait_back_1_b.png",
                                                                 u"portrait/portrait_back_1_c.png"};
        static constexpr const char16_t* kFirstBackLayers[5] = {u"portrait/portrait_back_0_4.png", u"portrait/portrait_back_0_5.png",
                                                                u"portrait/portrait_back_0_6.png", u"portrait/portrait_back_0_7.png",
                                                                u"portrait/portrait_back_0_8.png"};
        static constexpr const char16_t* kFirstBackDefault = u"portrait/portrait_back_0_a.png";
        static constexpr const char16_t* kLookAPrefix = u"look_a_";
        static constexpr const char16_t* kLookBPrefix = u"look_b_";
        static constexpr const char16_t* kNameSeparator = u"/";
        static constexpr const char16_t* kRemovedSubstring = u".png";
        static constexpr const char* kMissingSpriteError = "NewCompanyPanel: no portrait sprite for the image ";
        static constexpr const char16_t* kPortraitPrefix = u"face_";

        // Texts of the language table.
        static constexpr const char16_t* kCompanyNameKey = u"new_company_default_name";
        static constexpr const char16_t* kLengthEqualKey = u"new_company_length_normal";
        static constexpr const char16_t* kLengthLowerKey = u"new_company_length_short";
        static constexpr const char16_t* kLengthHigherKey = u"new_company_length_long";
        static constexpr const char16_t* kTutorialOnKey = u"new_company_tutorial_on";
        static constexpr const char16_t* kTutorialOffKey = u"new_company_tutorial_off";
        // The start button's caption, and the header's back button's.
        static constexpr const char16_t* kExtraKey = u"new_company_start";
        static constexpr const char16_t* kBackKey = u"new_company_back";
        static constexpr const char16_t* kStartOptionsTitleKey = u"new_company_start_options_title";
        static constexpr const char16_t* kStartOptionsTextKeys[2] = {u"new_company_start_options_text", u"new_company_start_options_note"};
        static constexpr const char16_t* kStartOptionsSeparator = u"\n\n";
        // Asked before a new company takes the place of a running one that
        // only the autosave holds.
        static constexpr const char16_t* kReplaceTitleKey = u"new_company_replace_autosave_title";
        static constexpr const char16_t* kReplaceTextKey = u"new_company_replace_autosave_text";
        static constexpr const char16_t* kStartedEvent = u"Company started";
        static constexpr const char16_t* kTutorialParameter = u"tutorial";
        static constexpr const char16_t* kWelcomeHint = u"hint1";
        // The name achievements: a fixed name, a list of names, and the start
        // (ids of the achievement manager's definitions: a report of any
        // other id unlocks nothing).
        static constexpr const char16_t* kFixedName = u"Vezoz";
        static constexpr const char16_t* kFixedNameAchievement = u"secret_studio";
        static constexpr const char16_t* kListedNameAchievement = u"night_owl";
        static constexpr const char16_t* kStartAchievement = u"fresh_start";

        NewCompanyPanel();

        // ---- handed by the screen's installer (the running game: the root's when none is) ----
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IMenuSaving> menuSaving;
        mrt::Ref<IMenuClock> menuClock;
        mrt::Ref<ICompanyStart> companyStart;
        // The office's views; the root's when not set.
        mrt::Ref<IViewRegistry> views;
        // ---- set in the scene ----
        mrt::Ref<StartOptions> startOptions;
        // The default length factor.
        mrt::Ref<GameConfig> assetLookup;
        // The large portrait by its index.
        mrt::Ref<ISpriteLookup> portraits;
        mrt::Ref<NotificationTrigger> notificationTrigger;
        // The office camera: its close-up preset and the blur behind while
        // the panel shows; the scene's when not set.
        mrt::Ref<CameraHolder> cameraHolder;
        mrt::Ref<NameTable> lookNames;
        // The root's services when not set.
        mrt::Ref<ITutorialHints> tutorial;
        mrt::Ref<IAchievementService> achievements;
        mrt::Ref<IAnalyticsService> analytics;
        mrt::Ref<ButtonWidget> prevLookBButton;
        mrt::Ref<ButtonWidget> nextLookBButton;
        mrt::Ref<ButtonWidget> prevLookAButton;
        mrt::Ref<ButtonWidget> nextLookAButton;
        mrt::Ref<ButtonWidget> randomButton;
        mrt::Ref<ButtonWidget> extraToggle;
        mrt::Ref<SelectableButtonWidget> firstGenderToggle;
        mrt::Ref<SelectableButtonWidget> secondGenderToggle;
        mrt::Ref<VezozEngine::UI::Image> baseLayerImage;
        mrt::Ref<VezozEngine::UI::Image> bodyLayerImage;
        mrt::Ref<VezozEngine::UI::Image> backLayerImage;
        mrt::Ref<VezozEngine::UI::Image> lookBLayerImage;
        mrt::Ref<VezozEngine::UI::Image> lookALayerImage;
        mrt::Ref<VezozEngine::UI::Image> portraitImage;
        mrt::Ref<VezozEngine::GameObject> extraSection;
        mrt::Ref<TextInputWidget> founderNameInput;
        mrt::Ref<TextInputWidget> companyNameInput;
        mrt::Ref<ButtonWidget> extraButton;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::Sprite>>> spriteList;
        mrt::Ref<ButtonWidget> lengthButton;
        mrt::Ref<ButtonWidget> tutorialButton;
        mrt::Ref<VezozEngine::GameObject> lengthDialog;
        mrt::Ref<VezozEngine::GameObject> tutorialDialog;
        // The header's action button, which the back key presses: it
        // leaves the panel without a company (the start is extraButton).
        mrt::Ref<ButtonWidget> headerButton;

        // ---- runtime ----
        mrt::Ref<mrt::String> founderName;
        mrt::Ref<mrt::String> companyName;
        int32_t gender = 0;
        int32_t lookAFirst = 1;
        int32_t lookASecond = 9;
        int32_t lookBFirst = 1;
        int32_t lookBSecond = 9;
        mrt::Ref<mrt::String> defaultCompanyName;
        std::array<float, 3> lengthChoices{};
        float lengthFactor = 1.0f;
        bool extraVisible = false;
        mrt::Ref<NoticeArgs> request;
        // The UI state the panel was opened from, which its close returns to.
        mrt::Ref<mrt::String> openedFrom;
        // While the new company is being made (its office loading): the
        // running one must not take the choices.
        bool awaitingCompany = false;
        // Opened over a saved company that runs (the menu's new game): the
        // new company is made when the start is pressed, so leaving the panel
        // keeps the running one as it was; its tutorial choice waits here.
        bool freshOnStart = false;
        bool tutorialChoice = true;

        int32_t get_LookA() const { return gender == 0 ? lookAFirst : lookASecond; }
        int32_t get_LookB() const { return gender == 0 ? lookBFirst : lookBSecond; }
        void set_LookA(int32_t v) { (gender == 0 ? lookAFirst : lookASecond) = v; }
        void set_LookB(int32_t v) { (gender == 0 ? lookBFirst : lookBSecond) = v; }

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void ShowDefaultNames();
        void OnLanguageChanged() override;
        void Update() override;
        // The developers' gender switches while the debug GUI is on.
        void OnGUI();
        // Back to the screen the panel was opened from, nothing written: the
        // start screen keeps the new company it made standing until a start.
        void RequestClose() override;

        void SetGender(int32_t value, bool withSound);
        // One step of a look, wrapping inside the gender's range.
        void StepLook(bool lookA, int32_t delta, bool withSound);
        void RandomLook();
        void RebuildPortrait();
        void ChooseLength(int32_t index);
        void SetLengthFactor(float factor);
        mrt::Ref<mrt::String> LengthLabelKey() const;
        void ToggleTutorial();
        void RefreshTutorialCaption();
        void ToggleExtraSection();
        // The office camera in close-up with the background blurred, or back.
        void SetCameraFocus(bool focused);

        void StartCompany();
        void EnterTheGame();
        void ShowWelcomeHint();
        void ReportNameAchievements();

        static void Bind(mrt::ClassBuilder<NewCompanyPanel>& c);

    private:
        // The new company the panel asked for is being made (its office loading).
        bool makingCompany = false;
        // Closed back to the start screen: the company it made stands still.
        // The names shown went into a company that entered the game.
        bool namesTaken = false;
        bool holdingForStart = false;
        // The company the panel made for its start: until it is started it
        // is the new company itself, never one that runs and gives way.
        mrt::WeakRef<Company> madeCompany;
        // The question about the company only the autosave holds was answered.
        bool replaceAnswered = false;
        // Another company than the one made here runs: a saved one, or one
        // played on from the autosave.
        bool RunsAnotherCompany();
        // The running company, null before the first.
        mrt::Ref<Company> RunningCompany();
        // The new company takes the running one's place now.
        void ReplaceRunningCompany();
        // The game's saving makes a new company for the panel (its office
        // loading); `made` runs once it is up.
        void MakeCompany(std::function<void(NewCompanyPanel&)> made);
        void Click();
        // The sprite of spriteList whose name holds the image name's last
        // part without the fixed ending; none logs the image.
        void SetLayer(const mrt::Ref<VezozEngine::UI::Image>& image, const mrt::Ref<mrt::String>& imageName);
        void ContinueStart();
    };

    void AddNewCompanyTextKeys(TextKeyList& list);
    void RegisterNewCompanyPanelClasses(mrt::Assembly& assembly);
}
