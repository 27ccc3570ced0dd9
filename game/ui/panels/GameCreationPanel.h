#pragma once

// The panel on which the company sets up the game it is about to make: name,
// size, one or two genres, topic, up to three platforms, audience, engine and
// the project option. It edits the company's current project in place. Start
// checks the choices and opens the confirm pages (the features); Finish
// writes the choices, the cost and the novelty flags into the project and
// hands over to the game creation's development. Back drops the project.

#include <array>
#include <cstdint>

#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/model/company/Company.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/foundation/ui/ToggleWidgets.h"
#include "game/model/root/AchievementService.h"
#include "game/ui/GameUiController.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/RollingNumber.h"
#include "game/ui/widgets/ViewSwitcher.h"
#include "game/rules/WeeklyProcessor.h"
#include "managed/engine/Events/VezozEvent.h"
#include "managed/engine/Math/Color.h"
#include "managed/text-mesh/components/TextBase.h"

namespace Game
{
    class CreationLocks;
    class IAutoSave;
    class IGameCreation;
    class IGameSession;
    class KnowledgeService;
    class TwoStateLayout;
    class GameProject;
    class Platform;
    class TextKeyList;
    class PlatformCatalog;
    class ResearchBundle;

    // The opening record of the creation panel: the creation notification.
    using GameCreationRequest = CreationPromptArgs;

    // Raises its event when what the confirm pages show changes.
    class CreationChangeSource : public TallowinCommonCore::CommonBehaviour
    {
        MRT_CLASS(CreationChangeSource, TallowinCommonCore::CommonBehaviour)
    public:
        class ChangedEvent final : public VezozEngine::Events::VezozEvent<>
        {
            MRT_CLASS(ChangedEvent, VezozEngine::Events::VezozEvent<>)
        };
        CreationChangeSource();
        mrt::Ref<ChangedEvent> onChanged;
        void RaiseChanged() { onChanged->Invoke(); }
        static void Bind(mrt::ClassBuilder<CreationChangeSource>& c);
    };

    class GameCreationPanel final : public PanelBase
    {
        MRT_CLASS(GameCreationPanel, PanelBase)
    public:
        using Buttons = mrt::List<mrt::Ref<ButtonWidget>>;
        using Toggles = SelectableButtonWidget::Group;

        static constexpr bool kDialogPause = true;
        // The size values 0 .. 3 (smallest first) and their base costs.
        static constexpr const char16_t* kSizeNames[4] = {u"casual", u"medium", u"large", u"huge"};
        static constexpr int64_t kSizeCosts[4] = {0, 150000, 1500000, 10000000};
        // The audience values 0 .. 2; a new project's is value 1.
        static constexpr const char16_t* kAudienceNames[3] = {u"young", u"everyone", u"mature"};
        static constexpr double kOptionCostFactor = 4.0;
        static constexpr float kHintSeconds = 2.0f;
        static constexpr float kAchievementSeconds = 60.0f;
        // The engine part without which the project option cannot be made:
        // the research item an engine is built with, the one that unlocks the option.
        static constexpr const char16_t* kOptionEngineFeatureId = Company::kProjectOptionItemId;
        static constexpr const char16_t* kAchievementId = u"speed_demon";
        static constexpr const char16_t* kSizeIconPrefix = u"size_icon_";
        static constexpr const char* kNoRequestError = "GameCreationPanel: opened without a creation request; the panel stays idle";
        static constexpr const char* kPlatformPageError = "GameCreationPanel: the platform page opens for slot ";
        static constexpr const char16_t* kDebugLabel = u"Game creation";
        static constexpr const char16_t* kDebugButton = u"Hide the extra rows";

        // Texts of the language table.
        static constexpr const char16_t* kTitleKey = u"creation_title";
        static constexpr const char16_t* kSequelTitleKey = u"creation_title_sequel";
        static constexpr const char16_t* kGenreDefaultKey = u"creation_genre_default";
        static constexpr const char16_t* kTopicDefaultKey = u"creation_topic_default";
        static constexpr const char16_t* kPlatformDefaultKey = u"creation_platform_default";
        static constexpr const char16_t* kEngineDefaultKey = u"creation_engine_default";
        static constexpr const char16_t* kFinishKey = u"creation_finish";
        static constexpr const char16_t* kCostKey = u"creation_cost";
        static constexpr const char16_t* kPlatformSizeKey = u"creation_platform_size";
        static constexpr const char16_t* kOptionSizeKey = u"creation_option_size";
        static constexpr const char16_t* kOptionEngineKey = u"creation_option_engine";
        static constexpr const char16_t* kSizeKeyPrefix = WeeklyProcessor::kSizeNameKeyPrefix;
        static constexpr const char16_t* kAudienceKeyPrefix = u"creation_audience_";

        GameCreationPanel();

        // ---- set in the scene ----
        // The running game (its company, pause, fit-hint switch and
        // achievements check); the root's when not set.
        mrt::Ref<IGameSession> session;
        // Handed by the screen's installer, as the processor the rules run with.
        mrt::Ref<IGameCreation> creation;
        mrt::Ref<IAutoSave> autoSave;
        mrt::Ref<WeeklyProcessor> weeklyProcessor;
        mrt::Ref<ISpriteLookup> assetLookup;
        mrt::Ref<PlatformCatalog> platformCatalog;
        // The root's when not set.
        mrt::Ref<IAchievementService> achievements;
        mrt::Ref<ViewSwitcher::ViewList> mainPageList;
        mrt::Ref<ViewSwitcher::ViewList> confirmPageList;
        mrt::Ref<VezozEngine::GameObject> sizeRow;
        mrt::Ref<VezozEngine::GameObject> genreRow;
        mrt::Ref<VezozEngine::GameObject> platformRow;
        mrt::Ref<VezozEngine::GameObject> audienceRow;
        mrt::Ref<ButtonWidget> engineButton;
        mrt::Ref<ButtonWidget> topicButton;
        mrt::Ref<SwitchableView> genrePage;
        mrt::Ref<SwitchableView> platformPage;
        mrt::Ref<SwitchableView> topicPage;
        mrt::Ref<SwitchableView> enginePage;
        mrt::Ref<ButtonWidget> finishButton;
        mrt::Ref<TextInputWidget> nameInput;
        mrt::Ref<ElapsedTimeReporter> timerSource;
        mrt::Ref<ButtonWidget> optionToggle;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> costText;
        mrt::Ref<VezozEngine::GameObject> homeOnlyObject;
        mrt::Ref<ButtonWidget> startButton;
        mrt::Ref<CreationChangeSource> changeSource;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<PanelHeader> backBar;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> hintText;
        // How well the genres suit the topic, shown once the company knows.
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> genreFitLabel;
        // Its place beside one genre button or both.
        mrt::Ref<TwoStateLayout> genreFitLayout;
        // The running game's when not set.
        mrt::Ref<KnowledgeService> genreFitGrades;

        // ---- runtime ----
        mrt::Ref<ViewSwitcher> mainNavigator;
        mrt::Ref<SequentialViewSwitcher> confirmNavigator;
        std::array<VezozEngine::Color, 3> audienceColours;
        // By fit grade 0 to 3; the last one for any other grade.
        std::array<VezozEngine::Color, 5> gradeColours;
        mrt::Ref<Toggles> sizeButtons;
        mrt::Ref<Buttons> genreButtons;
        mrt::Ref<Buttons> platformButtons;
        mrt::Ref<Toggles> audienceButtons;
        std::array<mrt::Ref<mrt::String>, 4> sizeKeys;
        bool debugHidden = false;
        mrt::Ref<mrt::String> proposedName;
        VezozEngine::Color pressedColour;
        VezozEngine::Color normalColour;
        // The cost line's own colour, read from it at awake.
        VezozEngine::Color normalCostColour = VezozEngine::Color(1.0f, 1.0f, 1.0f, 1.0f);
        mrt::Ref<GameCreationRequest> request;
        // How many hides of the hint are pending.
        int32_t pendingHintHides = 0;

        // ---- opening, display and choices ----
        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void OnLanguageChanged() override;
        void Update() override;
        void OnBackRequested() override { Back(); }

        void Refresh();
        void RefreshPlatformButton(int32_t index);
        void UpdateUnlockedRows();
        void UpdateTitle();
        void UpdateGenreFit();
        // The developers' area: a button that hides every row but the first genre and platform.
        void OnGUI();
        void OnPageChanged(const mrt::Ref<ViewSwitcher>& navigator);
        // The confirm pages': away from their first, the back bar leads back
        // to it; at it, the bar goes and the home's figures are refreshed.
        void OnConfirmPageChanged(const mrt::Ref<ViewSwitcher>& navigator);
        void ShowPage(const mrt::Ref<SwitchableView>& page, int32_t argument);
        void ShowMainPage(const mrt::Ref<SwitchableView>& page) { ShowPage(page, 0); }
        void OnSizeClicked(int32_t index);
        void OnGenreClicked(const mrt::Ref<SwitchableView>& page, int32_t index);
        void OnPlatformClicked(const mrt::Ref<SwitchableView>& page, int32_t index);
        void OnAudienceClicked(int32_t value, int32_t index);
        void OnTopicClicked();
        void OnEngineClicked();
        void OnOptionToggled();
        void OnTimerValue(float seconds);

        // ---- validation, cost and start ----
        static int64_t GetSizeCost(const mrt::Ref<mrt::String>& size);
        // 1 .. 4 for the four size names, 0 for any other text.
        static int32_t GetSizeTier(const mrt::Ref<mrt::String>& size);
        // The engine was built with the part the project option needs.
        static bool EngineTakesOption(const ResearchBundle& engine);
        mrt::Ref<mrt::String> GetValidationMessage();
        void UpdateStartButton();
        double UpdateCost();
        void OnStartClicked();
        void ShowMissingChoices();
        void OnBackFromConfirm();
        bool CanFinish();
        void OnFinishClicked();
        void FinishCreation();
        void ApplyToProject();
        void ComputeNoveltyFlags();
        // Drops the project and goes back to the game.
        void Back();
        void RemoveOpeningNotificationAndCancel(const mrt::Ref<Notification>& notification);

        mrt::Ref<GameProject> Project() const;
        static void Bind(mrt::ClassBuilder<GameCreationPanel>& c);

    private:
        bool IsLocked(bool CreationLocks::*lock) const;
        void Click();
        void SetBackBarVisible(bool visible);
        int32_t NonNullPlatformCount() const;

        mrt::Ref<ViewSwitcher::ChangedHandler> m_PageHandler;
    };

    void AddGameCreationTextKeys(TextKeyList& list);
    void RegisterGameCreationPanelClasses(mrt::Assembly& assembly);
}
