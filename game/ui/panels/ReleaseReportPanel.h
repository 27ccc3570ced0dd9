#pragma once

// The moment a game is finished: the report counts up the project's two
// point totals with their record marks, adds the release bonuses to the
// multiplier, slides, shows an experience bar for every award and ends with
// release or discard. It pauses the game while open, and only those two
// buttons close it.
//
// The sequence is a state machine stepped by the panel's frame. Its waits,
// counters and bars run on report time (frame time x the speed factor,
// which an outside tap raises to 16 and a visible notification pages panel
// holds at 0); the bonus tweens run on plain frame time and the slide on the
// real-time clock times the same factor.

#include <cstdint>
#include <vector>

#include "Platform/ManagedRuntime/Dictionary.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "game/flow/DirectorState.h"
#include "game/ui/GameUiController.h"
#include "game/ui/StepSequencer.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/panels/ReleaseAwards.h"
#include "managed/engine/Math/AnimationCurve.h"
#include "managed/engine/Scripting/GameObject.h"

namespace VezozEngine
{
    class Sprite;
}

namespace VezozEngine::TextMesh
{
    class MTX_TextBase;
}

namespace injection
{
    class Container;
}

namespace Game
{
    class ExperienceBarView;
    class CameraHolder;
    class GameDataRegistry;
    class IAutoSave;
    class IGameCreation;
    class IRunningGame;
    class TutorialController;
    class WeeklyProcessor;
    class NotificationPagesPanel;
    class StaffAwardView;
    class StatCounterWidget;
    class TextInputWidget;

    class ReleaseReportPanel : public PanelBase
    {
        MRT_CLASS(ReleaseReportPanel, PanelBase)
    public:
        using AwardMap = mrt::Dictionary<mrt::Ref<ExperienceAward>, mrt::Ref<ExperienceBarView>>;

        static constexpr const char16_t* kReportSound = u"release_report";
        static constexpr const char16_t* kBonusSound = u"release_bonus";
        static constexpr const char16_t* kAwardSound = u"release_award";
        static constexpr double kReportVolume = 0.7;
        static constexpr double kBonusVolume = 0.3;
        static constexpr double kAwardVolume = 0.2;
        // The header with which the game controller schedules the report.
        static constexpr const char16_t* kReportKind = CreationState::kFinishHeader;
        static constexpr int32_t kRaiseType = 3;
        static constexpr int32_t kTopLevelType = 6;
        static constexpr const char16_t* kTitleSeparator = u" - ";
        static constexpr const char16_t* kCaptionSeparator = u" / ";
        static constexpr const char16_t* kLineSeparator = u"\n";
        // The list goes on a new paragraph after four lines.
        static constexpr const char16_t* kSecondLinePrefix = u"\n\n";
        static constexpr const char16_t* kRaiseLine = u"{0}{1}: {2} + {3} = {4}";
        static constexpr const char16_t* kTopLevelLine = u"{0}{1}";
        static constexpr const char16_t* kMultiplierPrefix = u"x";
        static constexpr const char16_t* kTitleKey = u"release_report_title";
        static constexpr const char16_t* kMultiplierKey = u"release_multiplier";
        static constexpr const char16_t* kReleaseCaptionKey = u"release_button";
        static constexpr const char16_t* kRaiseHeaderKey = u"release_raise_header";
        static constexpr const char16_t* kRaiseIntroKey = u"release_raise_intro";
        static constexpr const char16_t* kTopLevelHeaderKey = u"release_top_level_header";
        static constexpr const char16_t* kTopLevelIntroKey = u"release_top_level_intro";
        static constexpr const char16_t* kDiscardTitleKey = u"release_discard_title";
        static constexpr const char16_t* kDiscardTextKey = u"release_discard_text";
        static constexpr const char16_t* kDiscardWarningKey = u"release_discard_warning";
        static constexpr const char16_t* kNote = u"release report";
        static constexpr const char* kMissingAward = "ReleaseReportPanel: an award is missing";
        static constexpr const char* kNoViewForAward = "ReleaseReportPanel: no view for the award {0} at {1}";
        static constexpr const char* kEmptyViewSlot = "ReleaseReportPanel: the view for the award {0} is empty";
        static constexpr const char* kMappingFailed = "ReleaseReportPanel: the awards could not be given their views: ";
        static constexpr const char* kItemAwardsPrefix = "ReleaseReportPanel: item awards: ";
        static constexpr const char* kStaffAwardsPrefix = "ReleaseReportPanel: staff awards: ";

        ReleaseReportPanel();

        // The running game (its company and pause), the game creation the
        // report moves on, the autosave, and the records the awards and the
        // release read; the root's running game's when neither the scene nor
        // the installer set them.
        mrt::Ref<IRunningGame> runningGame;
        mrt::Ref<IGameCreation> creation;
        mrt::Ref<IAutoSave> autoSave;
        mrt::Ref<WeeklyProcessor> releaseRules;
        mrt::Ref<GameDataRegistry> dataRegistry;
        mrt::Ref<TutorialController> tutorial;
        mrt::Ref<injection::Container> container;
        // The office camera rig, found in the office scene when none is set.
        mrt::Ref<CameraHolder> cameraHolder;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> titleText;
        mrt::Ref<StaffAwardView> staffEntryTemplate;
        mrt::Ref<VezozEngine::Transform> staffEntryParent;
        mrt::Ref<VezozEngine::GameObject> bonusArea;
        mrt::Ref<ButtonWidget> releaseButton;
        mrt::Ref<ButtonWidget> discardButton;
        float startDelay = 1.0f;
        float countUpDuration = 1.5f;
        float afterCountPause = 0.5f;
        float stepPause = 1.0f;
        float staggerDelay = 0.05f;
        float fastForwardFactor = 16.0f;
        mrt::Ref<mrt::List<mrt::Ref<StatCounterWidget>>> statCounters;
        // One text per possible bonus; its object is the row.
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>>> bonusRows;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> multiplierText;
        float bonusTweenDuration = 0.35f;
        mrt::Ref<mrt::List<mrt::Ref<VezozEngine::GameObject>>> revealRows;
        mrt::Ref<VezozEngine::GameObject> awardsArea;
        mrt::Ref<VezozEngine::GameObject> captionArea;
        mrt::Ref<VezozEngine::Transform> slideTransform;
        mrt::Ref<TextInputWidget> nameInput;
        mrt::Ref<VezozEngine::GameObject> titleRow;
        mrt::Ref<VezozEngine::Sprite> firstStatIcon;
        mrt::Ref<VezozEngine::Sprite> secondStatIcon;
        mrt::Ref<VezozEngine::AnimationCurve> slideCurve;
        float slideDuration = 0.5f;
        int32_t slideOffsetX = -400;
        mrt::Ref<VezozEngine::TextMesh::MTX_TextBase> captionText;

        mrt::Ref<ReleaseArgs> request;
        mrt::Ref<mrt::List<mrt::Ref<ExperienceBarView>>> itemAwardViewList;
        mrt::Ref<mrt::List<mrt::Ref<StaffAwardView>>> staffEntries;
        mrt::Ref<AwardMap> itemAwardViews;
        mrt::Ref<AwardMap> staffAwardViews;
        // Bonuses, multiplier, the award lists, raises and top-level members.
        mrt::Ref<ReleaseAwards> awards;
        float speedFactor = 1.0f;

        // 0 while the notification pages show, else the stored factor.
        float get_SpeedFactor();
        void set_SpeedFactor(float value) { speedFactor = value; }
        bool get_IsSequenceDone() const { return sequence->IsLast(); }
        double get_MultiplierShown() const { return multiplierShown; }
        float get_SlideX();

        void ResetView();
        void BuildStaffEntries();
        void ClearStaffEntries();
        void PrepareReport();
        void UpdateTitle();
        void UpdateName();
        void SetNameEditing(bool editing);
        static mrt::Ref<mrt::String> FormatMultiplier(double x);
        void SlideStep(float progress);
        // Starts the sequence from its beginning.
        void StartSequence();
        // One frame: frame time and the real-time clock's reading.
        void Advance(float frameSeconds, float realNow);
        template <class TView> void MapAwardsToViews(AwardMap& map, const mrt::Ref<ReleaseAwards::Awards>& list,
                                                     const mrt::Ref<mrt::List<mrt::Ref<TView>>>& views);

        void OnReleaseButton();
        void OnDiscardButton();
        void Release();
        // What the awards need of the running game (levels, rules, the release
        // processor, the tutorial's hint); the headless player connects its own
        // awards the same way.
        static void ConnectAwards(ReleaseAwards& awards, const mrt::Ref<GameDataRegistry>& registry, const mrt::Ref<TutorialController>& tutorial,
                                  const mrt::Ref<injection::Container>& container);
        // The report's tutorial hint, about the experience a release earns.
        static constexpr int32_t kReportHint = 37;
        static void ShowReportHint(TutorialController* tutorial);
        // The notices of the raises and the top levels the applied awards gave.
        static void ScheduleAwardNotices(Company& company, const ReleaseAwards& awards);
        void ConfirmDiscard();
        void Discard();
        void OnNameEditStarted();
        void OnNameEditEnded();
        void OnPopupClosed();
        // Back to the running game (the UI state machine hides the panel).
        virtual void CloseToGame();
        // The release processor's release and discard of the current project.
        virtual void ReleaseProject();
        virtual void DiscardProject();

        // Neither the back key nor an outside tap closes the report.
        void RequestClose() override {}
        void OnOutsideTap(int32_t count) override;
        void OnLanguageChanged() override;
        void OnElementAwake() override;
        // Hidden until its UI state shows it: the scene stores it shown.
        void OnElementStart() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnHidden() override;
        void Update() override;
        // The developers' restart of the report while the debug GUI is on.
        void OnGUI();

        static void Bind(mrt::ClassBuilder<ReleaseReportPanel>& c);

    private:
        bool shownSinceWake = false;
        // The sequence's steps, by their index in it.
        enum class Step : int32_t
        {
            StartDelay,
            CountUp,
            BonusArea,
            Bonuses,
            Slide,
            Awards,
            Done,
        };
        struct BonusTween
        {
            double from = 0, to = 0;
            float elapsed = 0;
        };
        struct PendingAward
        {
            mrt::Ref<ExperienceAward> award;
            mrt::Ref<ExperienceBarView> view;
        };

        // What the scene and the installer left unset comes from the root's running game.
        void ResolveServices();
        void RunSequence(float factor, float realNow);
        void ShowMultiplier(double x);
        void RevealAward(const PendingAward& pending);
        void StepRows(float reportSeconds, bool skip);
        mrt::Ref<Company> GetCompany() const;
        mrt::Ref<GameProject> GetProject() const;
        void PlayReportSound();

        static mrt::Ref<StepSequencer> MakeDroppingSequencer()
        {
            mrt::Ref<StepSequencer> sequencer = mrt::New<StepSequencer>();
            sequencer->WaitLeftover = StepSequencer::Leftover::Drop;
            return sequencer;
        }

        // The current step; each wait counts from the step that armed it, in
        // report time, and an infinite speed factor skips them.
        mrt::Ref<StepSequencer> sequence = StepSequencer::Of(Step::Done, StepSequencer::Leftover::Drop);
        int32_t bonusIndex = 0;
        double runningTotal = 1.0;
        double multiplierShown = 1.0;
        std::vector<BonusTween> tweens;
        float slideStartClock = 0;
        std::vector<PendingAward> toReveal;
        size_t revealIndex = 0;
        bool rowsRunning = false;
        int32_t rowIndex = 0;
        // The reveal rows' stagger, beside the main sequence.
        mrt::Ref<StepSequencer> rowSequence = MakeDroppingSequencer();
        mrt::Ref<NotificationPagesPanel> popupPanel;
        mrt::Ref<mrt::Action<>> popupHandler;
    };

    void RegisterReleaseReportClasses(mrt::Assembly& assembly);
}
