#pragma once

// The display of what the company is working on: a title and two lines, a
// progress fill and five counter badges (the three values of a game, a
// separate research value and the value of a feature build). It has four
// modes: idle, a game project, a contract from a preset and a feature build.
// It also mirrors the office's floating markers as UI markers, which it
// borrows from the company status HUD's pool.

#include <cstdint>
#include <unordered_map>

#include "Platform/ManagedRuntime/Function.h"
#include "Platform/ManagedRuntime/List.h"
#include "Platform/ManagedRuntime/Nullable.h"
#include "Platform/ManagedRuntime/Reflection.h"
#include "Platform/ManagedRuntime/String.h"
#include "game/flow/PanelServices.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/ui/office/MarkerWidget.h"
#include "game/ui/panels/PanelBase.h"
#include "managed/engine/Math/Color.h"

namespace VezozEngine
{
    class Canvas;
    class GameObject;
    class Sprite;
    class Transform;
    namespace TextMesh
    {
        class MTX_CanvasText;
    }
    namespace UI
    {
        class Image;
    }
}

namespace Game
{
    class ButtonWidget;
    class CompanyStatusHud;
    class GameConfig;
    class HudCounter;
    class ICompanySource;
    class IGameCreation;

    // The look of one badge kind: its number's colour and its icon.
    class BadgeStyle final : public mrt::Object
    {
        MRT_CLASS(BadgeStyle, mrt::Object)
    public:
        int32_t kind = 0;
        VezozEngine::Color colour{1.0f, 1.0f, 1.0f, 1.0f};
        mrt::Ref<VezozEngine::Sprite> icon;
        static void Bind(mrt::ClassBuilder<BadgeStyle>& c);
    };

    class DevelopmentProgressHud final : public PanelBase
    {
        MRT_CLASS(DevelopmentProgressHud, PanelBase)
    public:
        static constexpr int32_t kKindCount = 5;
        static constexpr float kDimmedAlpha = 0.2f;
        static constexpr double kDefaultDurationMs = 400;
        // Below this (seconds) or this close (fill) the fill jumps.
        static constexpr double kShortestTween = 0.1;
        static constexpr double kSmallestTweenStep = 0.02;
        static constexpr const char16_t* kIdleKey = u"hud_status_idle";
        static constexpr const char16_t* kPresetKey = u"hud_status_preset";
        static constexpr const char16_t* kPresetNoteKey = u"hud_preset_note";
        static constexpr const char16_t* kFeatureBuildKey = u"hud_status_feature_build";
        static constexpr const char16_t* kKindKeys[kKindCount] = {u"hud_kind_bugs", u"hud_kind_design", u"hud_kind_tech", u"hud_kind_research",
                                                                  u"hud_kind_engine"};
        static constexpr const char16_t* kTopicSeparator = u" \u00b7 ";
        static constexpr const char16_t* kGenreSeparator = u" / ";
        static constexpr const char* kKindError = "DevelopmentProgressHud: no badge of kind {0}";
        static constexpr const char* kStyleError = "DevelopmentProgressHud: no style of kind {0}";
        static constexpr const char* kMissingBadgeError = "DevelopmentProgressHud: no badge for the kind text {0}";
        static constexpr const char16_t* kProgressTag = u"development progress";

        DevelopmentProgressHud();
        ~DevelopmentProgressHud() override;

        // ---- set in the scene ----
        mrt::Ref<GameConfig> settings;
        // The running company and the game in the making; the root's
        // running game's when neither the scene nor the installer set them.
        mrt::Ref<ICompanySource> companySource;
        mrt::Ref<IGameCreation> creation;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> titleText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> statusText;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> detailText;
        mrt::Ref<VezozEngine::UI::Image> progressImage;
        mrt::Ref<HudCounter> badge0;
        mrt::Ref<HudCounter> badge1;
        mrt::Ref<HudCounter> badge2;
        mrt::Ref<HudCounter> badge3;
        mrt::Ref<HudCounter> badge4;
        mrt::Ref<VezozEngine::GameObject> progressRoot;
        mrt::Ref<VezozEngine::Canvas> canvas;
        int32_t sortingOrder = 2;
        mrt::Ref<mrt::List<mrt::Ref<BadgeStyle>>> kindStyles;
        mrt::Ref<VezozEngine::Transform> movable;
        mrt::Ref<VezozEngine::Transform> anchorA;
        mrt::Ref<VezozEngine::Transform> anchorB;
        // Shown while the current game is in its bug-fixing stage: the person
        // at the screen ends the polishing and sends the game to release.
        mrt::Ref<ButtonWidget> releaseButton;

        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> get_TitleText() const;
        mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText> get_DetailText() const;
        float get_Progress();
        void set_Progress(float value);
        int32_t GetCount(int32_t kind) const;
        // Stores the value and shows it on the kind's badge.
        void SetCount(int32_t kind, int32_t value);
        bool get_ProgressShown();
        void SetProgressShown(bool shown);
        void SetVisible(bool visible) override;
        int32_t get_Mode() const { return mode; }
        // The release button follows the bug-fixing stage.
        void Update() override;
        void OnReleaseClicked();
        void ShowReleaseWhilePolishing();
        // Over the first anchor or the second (the status bar docks it); the
        // second holds while a panel is over the office: in the office the
        // display stands in the first, clear of the desks.
        void MoveTo(bool first);

        void ShowIdle();
        void ShowProject();
        void ShowPreset();
        void ShowFeatureBuild();
        void ShowProjectTitle();
        void SetDetailText(const mrt::Ref<mrt::String>& text);
        void RefreshCounts();
        // No value hides the progress; a missing duration is 400 ms.
        void SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs = {});
        void PulseBadge(const mrt::Ref<mrt::String>& kindText, mrt::Function<void()> onDone = {});
        PanelPoint GetBadgePosition(const mrt::Ref<mrt::String>& kindText);
        void HighlightBadge3();
        // A live state gets a UI marker from the status HUD's pool and shows
        // it there; a removed one gives its marker back.
        void SyncMarker(MarkerState* model);
        // How many floating markers the display mirrors.
        int32_t get_MarkerCount() const { return static_cast<int32_t>(markerRows.size()); }

        // None, with an error line, for a kind outside 0..4.
        mrt::Ref<HudCounter> GetBadge(int32_t kind);
        void ApplyKindStyle(int32_t kind);
        void UpdateBadgeLabel(int32_t kind);
        static mrt::Ref<mrt::String> KindName(int32_t kind);
        // The badge a kind text of the flow counts on ("tech", "engine", "bug", "research"; else design).
        static int32_t BadgeForPosition(const mrt::Ref<mrt::String>& kindText);
        static int32_t BadgeForPulse(const mrt::Ref<mrt::String>& kindText);

        void OnElementAwake() override;
        void OnShown(const mrt::Ref<mrt::Object>& argument) override;
        void OnLanguageChanged() override;

        static void Bind(mrt::ClassBuilder<DevelopmentProgressHud>& c);

    private:
        bool IsPanelOver();
        // Puts the display in its place, always or only when that changed.
        void Place(bool always);
        bool inFirstPlace = true;
        // Whether the display was last placed in the second place (none before its first place).
        std::optional<bool> placedSecond;
        void AnimateProgress(double target, mrt::Nullable<double> durationMs);
        void SetBadgeAlpha(int32_t kind, float alpha);
        static void SetTextAlpha(const mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText>& text, float alpha);
        static float TextAlpha(const mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText>& text);
        static void SetText(const mrt::Ref<VezozEngine::TextMesh::MTX_CanvasText>& text, const mrt::Ref<mrt::String>& value);
        mrt::Ref<Company> RunningCompany();
        mrt::Ref<IGameCreation> Creation();

        int32_t counts[kKindCount] = {};
        std::unordered_map<MarkerState*, std::pair<mrt::Ref<MarkerState>, mrt::Ref<TallowinCommonCore::CommonBehaviour>>> markerRows;
        mrt::Ref<CompanyStatusHud> companyHud;
        int32_t mode = 0;
        bool releaseBound = false;
        float progressValue = 0;
        // Whether a tween of the fill, under its tag (one for every
        // display), was started since the tag was last stopped.
        static inline bool s_ProgressTweenStarted = false;
    };

    // The flow's development display: the flow's modes (1 a game, 2 a
    // contract, 3 a feature build) are the display's.
    class DevelopmentHudAnswer final : public IDevelopmentProgressHud
    {
        MRT_CLASS(DevelopmentHudAnswer, IDevelopmentProgressHud)
    public:
        mrt::Ref<DevelopmentProgressHud> panel;
        void SetMode(int32_t mode) override;
        void SetStatusText(const mrt::Ref<mrt::String>& text) override;
        void SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs) override;
        void RefreshCounters() override;
        PanelPoint GetCounterPosition(const mrt::Ref<mrt::String>& kind) override;
        void BumpCounter(const mrt::Ref<mrt::String>& kind, mrt::Function<void()> onDone) override;
        void ShowProjectTitle() override;
        void Close() override;
        void Reset() override;
        void SignalPoints() override;
    };

    // The office's point counters in the window: the display's badges. The
    // point bubbles fly to a badge, pulse it on landing and refresh its
    // count; the display is looked up at each call (the office's views are
    // made before the screen's panels wake).
    class DevelopmentHudPoints final : public IPointsDisplay
    {
        MRT_CLASS(DevelopmentHudPoints, IPointsDisplay)
    public:
        double GetCounterX(const mrt::Ref<mrt::String>& kind) override;
        double GetCounterY(const mrt::Ref<mrt::String>& kind) override;
        void Bump(const mrt::Ref<mrt::String>& kind) override;
        void Refresh() override;
        // The scene's display, null while it has none.
        static mrt::Ref<DevelopmentProgressHud> Display();
    };

    // The office's marker overlay: the display mirrors the floating markers.
    class MarkerOverlayAnswer final : public IMarkerOverlay
    {
        MRT_CLASS(MarkerOverlayAnswer, IMarkerOverlay)
    public:
        mrt::Ref<DevelopmentProgressHud> panel;
        void Synchronise(MarkerState* state) override;
    };

    void RegisterDevelopmentProgressHudClasses(mrt::Assembly& assembly);
}
