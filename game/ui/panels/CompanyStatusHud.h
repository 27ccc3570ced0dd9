#pragma once

// The heads-up display over the office while the game runs: every tenth of
// a week the cash log since the last summary becomes an income bar, an
// expense bar, a net figure and animated rows, and the log is emptied; a
// value counter counts the current game's gains up; a hire marker stands over
// a free desk with the recruiting bar at the same spot; the save system's
// messages collect in an on-screen log that keeps its newest lines. It also
// pools the UI markers the development display places over the office's
// floating markers, and makes the floating items.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/InterfaceState.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/ui/DisplayWidgets.h"
#include "game/model/RunningGame.h"
#include "game/ui/panels/CashRow.h"
#include "game/ui/panels/PanelBase.h"
#include "game/ui/widgets/HeadlineStripView.h"
#include "managed/engine/Math/Vector.h"

namespace VezozEngine
{
    class AnimationCurve;
    class GameObject;
    class Transform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
}
namespace injection
{
    class Container;
}

namespace Game
{
    class CameraHolder;
    class CashLogEntry;
    class Company;
    class GameConfig;
    class UiState;
    class GameUiController;
    class ITutorialHints;
    class OfficeView;

    // One summary of a cash log, as the bars show it.
    struct CashSummary
    {
        double income = 0;
        double expenses = 0;
        // 0 .. 1; both 0 when every entry is 0.
        double incomeFill = 0;
        double expenseFill = 0;
        double net = 0;
        double total = 0;
        int32_t rows = 0;
        static CashSummary Of(const Company& company);
        // The bars and the net of given totals.
        static CashSummary OfTotals(double income, double expenses);
    };

    class CompanyStatusHud final : public PanelBase
    {
        MRT_CLASS(CompanyStatusHud, PanelBase)
    public:
        static constexpr double kMoneySoundThreshold = 5000;
        static constexpr double kMoneySoundVolume = 0.2;
        static constexpr const char16_t* kMoneySound = u"cash";
        // The message log keeps this many of its newest lines.
        static constexpr size_t kMaxLogLines = 200;

        CompanyStatusHud();
        ~CompanyStatusHud() override;

        static constexpr const char16_t* kAudienceLabelKey = u"hud_audience_label";
        static constexpr const char16_t* kCounterKey = u"hud_value_counter";
        static constexpr const char16_t* kCounterNote = u"the current game's value, {0} the number";
        static constexpr const char16_t* kHireHintHeaderKey = u"hud_hire_hint_header";
        static constexpr const char16_t* kHireHintTextKey = u"hud_hire_hint_text";
        // The recruiting hints: with staff beside the founder, and alone.
        static constexpr int32_t kHireHintWithStaff = 42;
        static constexpr int32_t kHireHintAlone = 43;
        static constexpr int32_t kDebugEffect = 2;
        static constexpr int32_t kDebugGain = 123;

        // ---- set in the scene ----
        // The running game (its company, the points of a gain): the root's
        // when the scene names none.
        mrt::Ref<IRunningGame> runningGame;
        // Handed in by the composition: the interface state (the search in
        // hand, the figures last shown), the game's interface controller and
        // the tutorial.
        mrt::Ref<IInterfaceState> interfaceState;
        mrt::Ref<GameUiController> resultController;
        mrt::Ref<GameConfig> settings;
        mrt::Ref<injection::Container> container;
        mrt::Ref<CameraHolder> cameraHolder;
        mrt::Ref<OfficeView> officeScene;
        mrt::Ref<ITutorialHints> tutorial;
        mrt::Ref<VezozEngine::Transform> rowParent;
        // A cash row (its component answers ICashRow), inactive.
        mrt::Ref<TallowinCommonCore::CommonBehaviour> rowPrefab;
        float rowHoldSeconds = 2.0f;
        float rowFadeSeconds = 0.3f;
        float rowShrinkSeconds = 0.2f;
        mrt::Ref<TallowinCommonCore::CommonBehaviour> markerPrefab;
        mrt::Ref<ButtonWidget> hireButton;
        mrt::Ref<FillBar> recruitingBar;
        mrt::Ref<VezozEngine::GameObject> itemPrefab;
        mrt::Ref<VezozEngine::Transform> itemParent;
        mrt::Ref<TallowinCommonCore::CommonBehaviour> extensionView;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> counterText;
        // The plate the counter stands on over the office, shown and hidden
        // with it; none in a layout without one.
        mrt::Ref<VezozEngine::GameObject> counterPlate;
        // The effects' holder: no particle system exists in this player, so
        // the debug button's effect has nothing to play.
        mrt::Ref<VezozEngine::GameObject> effectsView;
        // The counter's scale over the count-up (0..1); none keeps it at one.
        mrt::Ref<VezozEngine::AnimationCurve> counterCurve;
        float countUpSeconds = 3.0f;
        mrt::Ref<VezozEngine::Transform> markerParent;
        mrt::Ref<FillBar> incomeBar;
        mrt::Ref<FillBar> expenseBar;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> netText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> logText;
        mrt::Ref<VezozEngine::GameObject> alternativePanel;
        // The company's current headline; hidden without one.
        mrt::Ref<HeadlineStripView> headlineStrip;

        // Nothing for no company.
        void Refresh(Company* company);
        void UpdateCashSummary(Company& company);
        void UpdateHeadline(Company& company);
        void ClearCashSummary();

        // ---- the value counter ----
        void SetCounter(int32_t total);
        void AnimateGain(double amount);
        void CountUpStep(float t);
        void CountUpDone();
        void HideCounter();
        int32_t get_ShownCount() const { return static_cast<int32_t>(shownCount); }
        int32_t get_GainRemaining() const { return gainRemaining; }

        // ---- the hire marker ----
        void ShowHireMarker(int32_t officeLevel, int32_t desk);
        void HideHireMarker();
        void UpdateMarkerPosition();
        void OnHireMarkerClicked(int32_t desk);
        void UpdateRecruitingBar();
        // The running search's share of its weeks (clamped to 0..1), none while no search runs.
        mrt::Nullable<double> RecruitingProgress();

        // ---- pools and factories ----
        mrt::Ref<TallowinCommonCore::CommonBehaviour> TakeMarker();
        void ReleaseMarker(const mrt::Ref<TallowinCommonCore::CommonBehaviour>& marker);
        mrt::Ref<VezozEngine::GameObject> CreateItem();
        mrt::Ref<TallowinCommonCore::CommonBehaviour> TakeRow();
        // The row's slide in, hold, slide out and collapse, then it is free.
        void AnimateRow(const mrt::Ref<TallowinCommonCore::CommonBehaviour>& row);
        int32_t get_RowCount() const { return static_cast<int32_t>(allRows.size()); }
        int32_t get_RowsInUse() const { return static_cast<int32_t>(rowsInUse.size()); }

        void ApplyPanelSetting();
        mrt::Ref<TallowinCommonCore::CommonBehaviour> get_ExtensionView() const;
        void AppendLog(const mrt::Ref<mrt::String>& text);
        void SetLogVisible(bool visible);
        bool get_LogVisible();
        // The log's text: its lines, each ended by a line break.
        mrt::Ref<mrt::String> get_LogText() const;
        const CashSummary& get_LastSummary() const { return lastSummary; }

        void OnElementAwake() override;
        void Update() override;
        void OnLanguageChanged() override;
        void OnGUI();

        static void Bind(mrt::ClassBuilder<CompanyStatusHud>& c);

    private:
        mrt::Ref<IRunningGame> RunningGame() const;
        // The interface state of the running game, or null.
        mrt::Ref<UiState> ShownState() const;
        void ReleaseRow(const mrt::Ref<TallowinCommonCore::CommonBehaviour>& row);
        // The bars' and the net figure's texts; the company is the one they show.
        void ShowFigures(const CashSummary& summary, Company& company);
        mrt::WeakRef<Company> figuresOf;

        std::deque<std::u16string> logLines;
        CashSummary lastSummary;
        // The figures on the bars and the net, as shown last.
        CashSummary shownSummary;
        double shownCount = -1;
        int32_t gainTarget = 0;
        int32_t gainRemaining = 0;
        std::vector<mrt::Ref<TallowinCommonCore::CommonBehaviour>> allRows;
        std::vector<mrt::Ref<TallowinCommonCore::CommonBehaviour>> rowsInUse;
        VezozEngine::Vector3 markerWorldPosition{0.0f, 0.0f, 0.0f};
        // The hire marker's desk while shown; its button's click is bound
        // once the button has woken (the panel may still be hidden when the
        // office first shows the marker).
        bool hireMarkerShown = false;
        int32_t hireMarkerDesk = 0;
        bool hireClickBound = false;
        void BindHireClick();
        // The side bar's column along the right edge: a hire marker over a
        // desk beneath it (the headquarters' last front desk) moves left out
        // of it, so that its entries and the button stay apart.
        void KeepMarkerClearOfSideBar();
        mrt::Ref<VezozEngine::Component> sideBar;
        mrt::Ref<mrt::Array<VezozEngine::Vector3>> corners;
        std::vector<mrt::Ref<TallowinCommonCore::CommonBehaviour>> markerPool;
    };

    // The flow's message log: the HUD's.
    class MessageLogAnswer final : public IMessageLogPanel
    {
        MRT_CLASS(MessageLogAnswer, IMessageLogPanel)
    public:
        mrt::Ref<CompanyStatusHud> panel;
        void Append(const mrt::Ref<mrt::String>& line) override;
        void Show() override;
        void SetCounter(int32_t value) override;
        void RefreshMarkerPosition() override;
    };

    // The result controller's refresh every tenth of a game week reaches the
    // HUD's cash summary; the stage view and the effect layer stay the
    // defaults they were without the HUD.
    class CompanyHudAnswer final : public IMainScreen
    {
        MRT_CLASS(CompanyHudAnswer, IMainScreen)
    public:
        mrt::Ref<CompanyStatusHud> panel;
        void Refresh(Company* company) override;
        mrt::Ref<IStageView> GetStageView() override;
        mrt::Ref<IEffectLayer> GetEffectLayer() override;
    };
}
