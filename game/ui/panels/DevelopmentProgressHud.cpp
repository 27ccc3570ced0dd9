/*
 * Shows what the company is working on, and moves its data one way: the flow and the office call
 * the small adapter classes at the end, these forward to one display, and the display writes its
 * texts, badges and progress fill. A mode method sets up the look and records the mode, which a
 * language change later uses to rewrite the status line. Counts are pulled from the running
 * company and the game creation whenever a refresh is asked for. The fill is set directly or by a
 * tagged tween, and that tag and its started flag are shared by every display. The frame update
 * only follows state that changes elsewhere: the display's place and the release button. Widgets
 * are checked for being live before use, so a partly wired scene shows less.
 */
#include "game/ui/panels/DevelopmentProgressHud.h"

#include <cmath>
#include <string>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/flow/DirectorState.h"
#include "game/flow/GameCreation.h"
#include "game/model/RunningGame.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/LiveObjects.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/Topic.h"
#include "game/model/staff/Character.h"
#include "game/rules/Contracts.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/widgets/HudCounter.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/text-mesh/components/CanvasText.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VE::TextMesh::MTX_CanvasText;
    using VE::TextMesh::RtlTextSetter;

    namespace
    {
        bool Is(const mrt::Ref<mrt::String>& text, const char16_t* value) { return mrt::String::Equals(text, mrt::Str(value)); }
    }

    void BadgeStyle::Bind(mrt::ClassBuilder<BadgeStyle>& c)
    {
        c.Serializable();
        c.Field("kind", &BadgeStyle::kind);
        c.Field("colour", &BadgeStyle::colour);
        c.Field("icon", &BadgeStyle::icon);
    }

    // Starts as an empty list. The loops over it still test for null, because the field is bound
    // and can be replaced from outside.
    DevelopmentProgressHud::DevelopmentProgressHud() : kindStyles(mrt::New<mrt::List<mrt::Ref<BadgeStyle>>>()) {}
    DevelopmentProgressHud::~DevelopmentProgressHud() = default;

    mrt::Ref<Company> DevelopmentProgressHud::RunningCompany()
    {
        // A source set on the display wins. Otherwise the root's running game is asked at each
        // call, so nothing stale is kept; the result is null when there is neither, and callers
        // have to test it.
        const mrt::Ref<ICompanySource> source = companySource ? companySource : mrt::Ref<ICompanySource>(RootRunningGame());
        return source ? source->GetCompany() : nullptr;
    }

    mrt::Ref<IGameCreation> DevelopmentProgressHud::Creation()
    {
        if (creation)
            return creation;
        // Asked every frame; the root's running game may come later than the display.
        return appRoot ? GameCreationOf(appRoot->Director.Get()) : nullptr;
    }

    // ---- texts ----

    void DevelopmentProgressHud::SetText(const mrt::Ref<MTX_CanvasText>& text, const mrt::Ref<mrt::String>& value)
    {
        // A null value clears the text instead of leaving the old one. ShowPreset and
        // ShowFeatureBuild rely on this when they find no name.
        if (IsLive(text))
            RtlTextSetter::SetCanvasText(text, value ? value : mrt::String::Empty());
    }

    void DevelopmentProgressHud::SetTextAlpha(const mrt::Ref<MTX_CanvasText>& text, float alpha)
    {
        // The text's own colour: the one its glyphs are drawn in.
        if (IsLive(text))
            text->set_Alpha(alpha);
    }

    // A missing text reads as 0, the same as a hidden one.
    float DevelopmentProgressHud::TextAlpha(const mrt::Ref<MTX_CanvasText>& text) { return IsLive(text) ? text->get_Alpha() : 0.0f; }

    mrt::Ref<MTX_CanvasText> DevelopmentProgressHud::get_TitleText() const { return titleText; }

    mrt::Ref<MTX_CanvasText> DevelopmentProgressHud::get_DetailText() const { return detailText; }

    // ---- values ----

    float DevelopmentProgressHud::get_Progress() { return IsLive(progressImage) ? progressImage->get_fillAmount() : progressValue; }

    void DevelopmentProgressHud::set_Progress(float value)
    {
        // Kept beside the image's fill so that get_Progress still has an answer when no image is
        // live. With a live image, the image's own fill is what get_Progress returns.
        progressValue = value;
        if (IsLive(progressImage))
            progressImage->set_fillAmount(value);
    }

    // An unknown kind reads as 0 without an error line, unlike GetBadge.
    int32_t DevelopmentProgressHud::GetCount(int32_t kind) const { return kind >= 0 && kind < kKindCount ? counts[kind] : 0; }

    void DevelopmentProgressHud::SetCount(int32_t kind, int32_t value)
    {
        // Tested before GetBadge is asked, so an unknown kind is dropped quietly and can't index
        // past the five counts.
        if (kind < 0 || kind >= kKindCount)
            return;
        // Stored before the badge is looked at, so GetCount is right even when the kind has no
        // live badge.
        counts[kind] = value;
        if (const mrt::Ref<HudCounter> badge = GetBadge(kind); IsLive(badge))
            badge->SetValue(value);
    }

    bool DevelopmentProgressHud::get_ProgressShown() { return IsLive(progressRoot) && progressRoot->get_activeSelf(); }

    void DevelopmentProgressHud::SetProgressShown(bool shown)
    {
        // Set only on a change: making the active root active again under a
        // hidden display runs an activation pass of its whole hierarchy.
        if (IsLive(progressRoot) && progressRoot->get_activeSelf() != shown)
            progressRoot->SetActive(shown);
    }

    void DevelopmentProgressHud::SetVisible(bool visible)
    {
        PanelBase::SetVisible(visible);
        if (IsLive(canvas))
            canvas->get_gameObject()->SetActive(visible);
    }

    void DevelopmentProgressHud::MoveTo(bool first)
    {
        inFirstPlace = first;
        // Copies the anchor's position again even if the place stays the same, so an anchor that
        // has moved since is picked up here. Update copies it only when the place changes.
        Place(true);
    }

    bool DevelopmentProgressHud::IsPanelOver()
    {
        // Without a state host (a display on its own) every second place is
        // taken as asked.
        const mrt::Ref<UiStateHost> host = UiStateHost::Current();
        const mrt::Ref<mrt::String> state = host ? host->get_CurrentStateName() : nullptr;
        return !host || !mrt::String::Equals(state, mrt::Str(UiStateNames::InGame));
    }

    void DevelopmentProgressHud::Place(bool always)
    {
        // The second place clears the foot of a panel over the office; a
        // bar left docked after its panel closed leaves the card in the
        // office's corner, clear of the desks.
        const bool second = !inFirstPlace && IsPanelOver();
        // placedSecond is empty until the first placing, and an empty optional equals neither true
        // nor false, so the first Update places the display whatever the answer is.
        if (!always && placedSecond == second)
            return;
        // Recorded whether or not the anchor is live. With a missing anchor the display stays
        // where it stands.
        placedSecond = second;
        const mrt::Ref<VE::Transform>& anchor = second ? anchorB : anchorA;
        if (IsLive(movable) && IsLive(anchor))
            movable->set_position(anchor->get_position());
    }

    // ---- badges ----

    mrt::Ref<HudCounter> DevelopmentProgressHud::GetBadge(int32_t kind)
    {
        // The kind numbers are shared by counts, kKindKeys, the kind styles and RefreshCounts: 0
        // bugs, 1 design, 2 tech, 3 research, 4 engine. A new kind needs a case here, a larger
        // kKindCount, a key in kKindKeys and an answer in both BadgeFor methods.
        switch (kind)
        {
            case 0: return badge0;
            case 1: return badge1;
            case 2: return badge2;
            case 3: return badge3;
            case 4: return badge4;
            default: get_logger()->Error(StaticHelpers::FormatArgs(mrt::Str(kKindError), {kind})); return nullptr;
        }
    }

    void DevelopmentProgressHud::SetBadgeAlpha(int32_t kind, float alpha)
    {
        // Needs the badge's canvas group as well as the badge; without one the alpha is left
        // alone.
        if (const mrt::Ref<HudCounter> badge = GetBadge(kind); IsLive(badge) && IsLive(badge->canvasGroup))
            badge->StopAndSetAlpha(alpha);
    }

    void DevelopmentProgressHud::ApplyKindStyle(int32_t kind)
    {
        const mrt::Ref<HudCounter> badge = GetBadge(kind);
        if (kindStyles)
            for (const mrt::Ref<BadgeStyle>& style : *kindStyles)
                if (style && style->kind == kind)
                {
                    if (IsLive(badge))
                    {
                        if (IsLive(badge->numberText))
                            badge->SetColour(style->colour);
                        if (IsLive(badge->icon))
                            badge->SetIcon(style->icon);
                    }
                    // Leaves even when the badge is not live: the style was found, and the error
                    // line below is only for a kind that has none in the list.
                    return;
                }
        get_logger()->Error(StaticHelpers::FormatArgs(mrt::Str(kStyleError), {kind}));
    }

    mrt::Ref<mrt::String> DevelopmentProgressHud::KindName(int32_t kind)
    {
        // Guards the index into kKindKeys, which has one key for each of the kinds 0 to 4.
        if (kind < 0 || kind >= kKindCount)
            return mrt::String::Empty();
        return StaticHelpers::LocaGet(mrt::Str(kKindKeys[kind]));
    }

    void DevelopmentProgressHud::UpdateBadgeLabel(int32_t kind)
    {
        if (const mrt::Ref<HudCounter> badge = GetBadge(kind); IsLive(badge))
            badge->SetLabel(KindName(kind));
    }

    int32_t DevelopmentProgressHud::BadgeForPosition(const mrt::Ref<mrt::String>& kindText)
    {
        // Design is the answer for any text that matches none of the tests below, so a result is
        // always one of the five kinds and GetBadge logs no error for it.
        int32_t badge = 1;
        if (Is(kindText, Character::kTechPoint))
            badge = 2;
        else if (Is(kindText, Character::kEnginePoint))
            badge = 4;
        else if (Is(kindText, Character::kBugPoint))
            badge = 0;
        if (Is(kindText, Character::kResearchPoint))
            badge = 3;
        return badge;
    }

    int32_t DevelopmentProgressHud::BadgeForPulse(const mrt::Ref<mrt::String>& kindText)
    {
        if (Is(kindText, Character::kTechPoint))
            return 2;
        if (Is(kindText, Character::kEnginePoint))
            return 4;
        // A fixed bug pulses the bug badge too, since it changes the same count as a found one.
        if (Is(kindText, Character::kBugPoint) || Is(kindText, Character::kBugFixedPoint))
            return 0;
        if (Is(kindText, Character::kResearchPoint))
            return 3;
        return 1;
    }

    PanelPoint DevelopmentProgressHud::GetBadgePosition(const mrt::Ref<mrt::String>& kindText)
    {
        mrt::Ref<HudCounter> badge = GetBadge(BadgeForPosition(kindText));
        if (!IsLive(badge))
        {
            get_logger()->Error(StaticHelpers::FormatArgs(mrt::Str(kMissingBadgeError), {kindText}));
            // Badge 3 stands in for a missing badge, so whatever is heading for the counter still
            // gets a place on the screen. If that is missing as well, the default point is
            // returned.
            badge = badge3;
        }
        if (!IsLive(badge))
            return {};
        // The middle of its rectangle on the screen: the rectangle is in the
        // badge's own units, which the canvas scales.
        VE::Vector2 centre(0.0f, 0.0f);
        // The rectangle is measured from the badge's pivot. For an unrotated badge at (100, 100),
        // 80 by 40 units with its pivot at the lower left, the centre is (40, 20); at a scale of 2
        // the point becomes (180, 140). Without a RectTransform the centre stays (0, 0) and the
        // badge's own position is used.
        if (const auto rect = mrt::As<VE::RectTransform>(badge->get_transform()))
            centre = rect->get_rect().get_center();
        const VE::Vector3 screen = badge->get_transform()->TransformPoint(VE::Vector3(centre.x, centre.y, 0.0f));
        return {screen.x, screen.y};
    }

    void DevelopmentProgressHud::PulseBadge(const mrt::Ref<mrt::String>& kindText, mrt::Function<void()> onDone)
    {
        if (const mrt::Ref<HudCounter> badge = GetBadge(BadgeForPulse(kindText)); IsLive(badge))
        {
            badge->Bump();
            badge->Pulse();
        }
        // Called with or without a badge, so a caller that continues its work in onDone is never
        // left waiting. It runs straight after the pulse is started here, not through a callback
        // of the pulse.
        if (onDone)
            onDone();
    }

    void DevelopmentProgressHud::HighlightBadge3()
    {
        if (!IsLive(badge3))
            return;
        // Without settings the time comes from GameConfig's constant and the colour from a default
        // GameConfig.
        const float seconds = settings ? settings->HighlightSeconds : GameConfig::kDefaultHighlightSeconds;
        const VE::Color highlight = settings ? settings->HighlightColour : GameConfig().HighlightColour;
        // The colour to go back to. The number's present colour is only a fallback: if a second
        // highlight starts during a first, that colour is already the highlight, and restoring it
        // would leave the badge lit. A style of kind 3 therefore replaces it below.
        VE::Color own = IsLive(badge3->numberText) ? badge3->numberText->get_Color() : highlight;
        if (kindStyles)
            for (const mrt::Ref<BadgeStyle>& style : *kindStyles)
                if (style && style->kind == 3)
                {
                    own = style->colour;
                    break;
                }
        // The callbacks run after this method has returned, so they hold the badge weakly and test
        // it each time. The badge may be destroyed before the highlight ends.
        const mrt::WeakRef<HudCounter> badge(badge3);
        auto on = DoneAction::FromCallable([badge, highlight] {
            if (const mrt::Ref<HudCounter> b = badge.Lock(); IsLive(b) && IsLive(b->numberText))
                b->SetColour(highlight);
        });
        auto off = DoneAction::FromCallable([badge, own] {
            if (const mrt::Ref<HudCounter> b = badge.Lock(); IsLive(b) && IsLive(b->numberText))
                b->SetColour(own);
        });
        TimedRoutines::RunWithDelay(on, off, seconds);
        // The highlight's scale pulse over the same time.
        auto step = FloatAction::FromCallable([badge](float t) {
            if (const mrt::Ref<HudCounter> b = badge.Lock(); IsLive(b))
                b->PulseStep(t);
        });
        auto done = DoneAction::FromCallable([badge] {
            if (const mrt::Ref<HudCounter> b = badge.Lock(); IsLive(b))
                b->ResetScale();
        });
        // PulseStep gets values going from 0 to 1 over the highlight's time, and ResetScale ends
        // the pulse.
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, done, 0.0f, 1.0f, seconds, 0.0f));
    }

    // ---- modes ----

    void DevelopmentProgressHud::ShowProject()
    {
        SetVisible(true);
        // Badge 4 is not touched: ShowIdle and OnElementAwake hide it, and ShowFeatureBuild shows
        // it.
        for (int32_t kind : {1, 2, 0})
            SetBadgeAlpha(kind, 1.0f);
        SetTextAlpha(titleText, 1.0f);
        SetTextAlpha(detailText, 1.0f);
        mode = 1;
        // A game continued from a save shows its name and kind as a new
        // one does (the creation's finish writes them there).
        ShowProjectTitle();
        // Comes after the texts and alphas, so the badges that have just been made opaque show the
        // project's present values.
        RefreshCounts();
    }

    void DevelopmentProgressHud::ShowPreset()
    {
        SetVisible(true);
        SetBadgeAlpha(1, 1.0f);
        SetBadgeAlpha(2, 1.0f);
        // A contract has two amounts, shown on badges 1 and 2, so the bug badge is hidden fully
        // and not just dimmed.
        SetBadgeAlpha(0, 0.0f);
        mrt::Ref<mrt::String> name;
        if (const mrt::Ref<IGameCreation> making = Creation())
        {
            // An active contract comes before the preset. Its title is shown as it is, while a
            // preset only has a key that must be looked up in the current language.
            if (const mrt::Ref<Contract> contract = making->GetActiveContract())
                name = contract->Title;
            else if (const mrt::Ref<PresetEntry> preset = making->ActivePreset())
                name = StaticHelpers::LocaGet(preset->labelKey);
        }
        SetText(titleText, name);
        SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kPresetKey)));
        SetText(detailText, StaticHelpers::LocaGetWithNote(mrt::Str(kPresetNoteKey), mrt::Str(StaticHelpers::kDefaultNote)));
        SetTextAlpha(detailText, 1.0f);
        SetTextAlpha(titleText, 1.0f);
        // The counts are not read in this mode method; the badges keep their numbers until
        // RefreshCounts is called.
        mode = 2;
    }

    void DevelopmentProgressHud::ShowFeatureBuild()
    {
        SetVisible(true);
        // The three game badges give way to badge 4, the only one RefreshCounts writes for an
        // engine.
        for (int32_t kind : {1, 2, 0})
            SetBadgeAlpha(kind, 0.0f);
        SetBadgeAlpha(4, 1.0f);
        const mrt::Ref<IGameCreation> making = Creation();
        const mrt::Ref<EngineProject> engine = making ? making->EngineInDevelopment() : nullptr;
        SetText(titleText, engine ? engine->name : nullptr);
        SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kFeatureBuildKey)));
        SetTextAlpha(titleText, 1.0f);
        mode = 3;
    }

    void DevelopmentProgressHud::ShowIdle()
    {
        // Unlike the other modes, idle does not call SetVisible, so a display hidden by Close
        // stays hidden through a Reset.
        SetBadgeAlpha(4, 0.0f);
        for (int32_t kind : {1, 2, 0})
            SetBadgeAlpha(kind, kDimmedAlpha);
        SetTextAlpha(titleText, 0.0f);
        SetTextAlpha(detailText, 0.0f);
        SetProgressShown(false);
        // The HUD is looked up again when none was found on waking, since it may have appeared
        // later.
        if (const mrt::Ref<CompanyStatusHud> hud = companyHud ? companyHud : ViewLookup::Find<CompanyStatusHud>())
            hud->HideCounter();
        SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kIdleKey)));
        // Only the three values of a game go back to 0. Research on badge 3 is counted separately
        // and keeps its number.
        for (int32_t kind : {1, 2, 0})
            SetCount(kind, 0);
        SetProgress({}, false);
        if (const mrt::Ref<IGameCreation> making = Creation())
            making->ClearBubblesInFlight();
        mode = 0;
    }

    void DevelopmentProgressHud::ShowProjectTitle()
    {
        const mrt::Ref<Company> company = RunningCompany();
        const mrt::Ref<GameProject> project = company ? company->currentProject : nullptr;
        // With no project, topic or genre the texts stay as they are, so a call that comes too
        // early does not blank the title.
        if (!project || !project->topic || !project->genre)
            return;
        SetText(titleText, project->name);
        std::u16string line(project->topic->get_DisplayName() ? project->topic->get_DisplayName()->View() : u"");
        // Topic "Space" with genres "Action" and "Puzzle" gives "Space · Action / Puzzle"; without
        // a second genre it ends after "Action". The names are read anew at each call, which is
        // how a language change reaches this line.
        line += kTopicSeparator;
        if (const mrt::Ref<mrt::String> genre = project->genre->get_DisplayName())
            line += genre->View();
        if (project->secondGenre)
        {
            line += kGenreSeparator;
            if (const mrt::Ref<mrt::String> second = project->secondGenre->get_DisplayName())
                line += second->View();
        }
        SetText(statusText, mrt::String::New(line));
    }

    void DevelopmentProgressHud::SetDetailText(const mrt::Ref<mrt::String>& text)
    {
        SetText(detailText, text);
        // ShowIdle hides this text with exactly 0, so the exact comparison holds. An alpha between
        // 0 and 1 is left as it is.
        if (TextAlpha(detailText) == 0.0f)
            SetTextAlpha(detailText, 1.0f);
    }

    void DevelopmentProgressHud::RefreshCounts()
    {
        const mrt::Ref<IGameCreation> making = Creation();
        // Without a game creation no count changes, not even those of a company's project.
        if (!making)
            return;
        const mrt::Ref<Company> company = RunningCompany();
        // The first kind of work found decides which badges are written: a project, then an
        // engine, then a contract. The badges of the other kinds keep their last numbers.
        if (const mrt::Ref<GameProject> project = company ? company->currentProject : nullptr)
        {
            // The project's three values in its declaration order.
            SetCount(2, project->techPoints);
            SetCount(0, project->bugs);
            SetCount(1, project->designPoints);
        }
        else if (const mrt::Ref<EngineProject> engine = making->EngineInDevelopment())
            SetCount(4, StaticHelpers::NearestInt(engine->elapsed));
        else if (const mrt::Ref<Contract> contract = making->GetActiveContract())
        {
            // A contract shows what is still to be done, so these two badges count down where a
            // project's count up.
            SetCount(1, StaticHelpers::NearestInt(contract->RemainingAmountA));
            SetCount(2, StaticHelpers::NearestInt(contract->RemainingAmountB));
        }
    }

    void DevelopmentProgressHud::SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs)
    {
        // Filled in here, so the much shorter fallback in AnimateProgress is not reached through
        // this method.
        if (!durationMs.HasValue())
            durationMs = kDefaultDurationMs;
        if (!value.HasValue())
        {
            SetProgressShown(false);
            return;
        }
        // A value of 0 or less is set at once even when animation is asked for, so a fresh start
        // does not slide the bar back from its old fill.
        if (animate && value.Value() > 0)
            AnimateProgress(value.Value(), durationMs);
        else
        {
            // The tag in UTF-8, made once: the progress is set every tick.
            // Only a tween started since the tag was last stopped can run.
            if (s_ProgressTweenStarted)
            {
                static const std::string s_Tag = mrt::ToUtf8(mrt::Str(kProgressTag));
                // Must come before the new value is set: a tween still running would write its own
                // value over it at its next step.
                corokit::CoroutineScheduler::StopByTag(s_Tag);
                s_ProgressTweenStarted = false;
            }
            set_Progress(static_cast<float>(value.Value()));
        }
        // Shown only after the fill is dealt with, so a directly set value is already in place
        // when the bar appears.
        if (!get_ProgressShown())
            SetProgressShown(true);
    }

    void DevelopmentProgressHud::AnimateProgress(double target, mrt::Nullable<double> durationMs)
    {
        // Milliseconds to seconds: 400 gives 0.4. A missing duration counts as 1 ms, which is
        // below kShortestTween and makes the fill jump.
        const double seconds = (durationMs.HasValue() ? durationMs.Value() : 1.0) * 0.001;
        const std::string tag = mrt::ToUtf8(mrt::Str(kProgressTag));
        // Stopped before the fill is read, so the new tween starts from where the old one left the
        // bar and two tweens never write the fill in turn.
        corokit::CoroutineScheduler::StopByTag(tag);
        s_ProgressTweenStarted = false;
        const float from = get_Progress();
        // From 0.50 to 0.51 is a step of 0.01, within 0.02, so the fill jumps. From 0.50 to 0.60
        // in 400 ms it moves, but in 50 ms it jumps, as 0.05 s is under 0.1 s.
        if (seconds < kShortestTween || std::fabs(from - target) <= kSmallestTweenStep)
        {
            set_Progress(static_cast<float>(target));
            return;
        }
        // Held weakly because the scheduler keeps the step after this method returns; the tween
        // must neither keep the display alive nor write to a destroyed one.
        const mrt::WeakRef<DevelopmentProgressHud> self(mrt::RefTo(this));
        auto step = FloatAction::FromCallable([self](float v) {
            if (const mrt::Ref<DevelopmentProgressHud> hud = self.Lock(); IsLive(hud))
                hud->set_Progress(v);
        });
        corokit::CoroutineScheduler::Run(StaticHelpers::Tween(step, nullptr, from, static_cast<float>(target), static_cast<float>(seconds), 0.0f), tag);
        // Tells the next direct set that there may be a tween to stop. It is not cleared when the
        // tween ends by itself, which costs one stop that finds nothing.
        s_ProgressTweenStarted = true;
    }

    // ---- markers ----

    void DevelopmentProgressHud::SyncMarker(MarkerState* model)
    {
        if (!model)
            return;
        // Rows are keyed by the state's address. The reference stored in the row keeps the state
        // alive, so the address can't be reused by another state while the row exists.
        auto found = markerRows.find(model);
        if (found == markerRows.end())
        {
            // A state removed before it was ever shown has no marker to give back, so no row is
            // made for it.
            if (model->removed)
                return;
            const mrt::Ref<CompanyStatusHud> hud = companyHud ? companyHud : ViewLookup::Find<CompanyStatusHud>();
            // No row is made without the HUD, so the next call for this state tries again.
            if (!hud)
                return;
            found = markerRows.emplace(model, std::make_pair(mrt::RefTo(model), hud->TakeMarker())).first;
        }
        else if (model->removed)
        {
            const mrt::Ref<CompanyStatusHud> hud = companyHud ? companyHud : ViewLookup::Find<CompanyStatusHud>();
            // The marker goes back to the pool before the row that holds it is erased. The row
            // goes even if no HUD is found, which also lets go of the state.
            if (hud)
                hud->ReleaseMarker(found->second.second);
            markerRows.erase(found);
            return;
        }
        // Reached by new and known rows alike, so a fresh marker takes on its state in the same
        // call. A marker of another type is kept in the row but not written to.
        if (const mrt::Ref<MarkerWidget> widget = mrt::As<MarkerWidget>(found->second.second))
            widget->Apply(*model);
    }

    // ---- lifecycle ----

    void DevelopmentProgressHud::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // Writes 0 through SetCount so that the badges, and not just the stored counts, start from
        // a known number whatever the scene holds.
        for (int32_t kind = 0; kind < kKindCount; ++kind)
            SetCount(kind, 0);
        SetProgressShown(false);
        SetBadgeAlpha(4, 0.0f);
        for (int32_t kind : {0, 1, 2})
            SetBadgeAlpha(kind, kDimmedAlpha);
        // May be null if that HUD can't be found yet; the methods that use it then look it up
        // again.
        companyHud = ViewLookup::Find<CompanyStatusHud>();
        SetText(titleText, mrt::String::Empty());
        SetText(detailText, mrt::String::Empty());
        SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kIdleKey)));
        // The order has no effect. Each kind without a style in the list logs one error line here.
        for (int32_t kind : {0, 1, 2, 4, 3})
            ApplyKindStyle(kind);
        if (IsLive(releaseButton))
            releaseButton->get_gameObject()->SetActive(false);
    }

    void DevelopmentProgressHud::Update()
    {
        PanelBase::Update();
        // Checked each frame because a panel can open or close without a call to MoveTo; the
        // position is written only when the place changes.
        Place(false);
        ShowReleaseWhilePolishing();
    }

    void DevelopmentProgressHud::ShowReleaseWhilePolishing()
    {
        if (!IsLive(releaseButton))
            return;
        const mrt::Ref<IGameCreation> making = Creation();
        // The button shows only between the start of bug fixing and its completion, and never
        // without a game creation.
        const bool polishing = making && making->IsBugFixingStage() && !making->IsBugFixingComplete();
        const mrt::Ref<VE::GameObject> button = releaseButton->get_gameObject();
        // This runs every frame, so the active state is set only when it differs.
        if (button->get_activeSelf() != polishing)
            button->SetActive(polishing);
        // The button wakes only once the display shows: its click is bound
        // then, once.
        if (polishing && !releaseBound && button->get_activeInHierarchy())
        {
            // Set once and never cleared, so hiding and showing the button again for a later game
            // does not bind a second click.
            releaseBound = true;
            // The display holds the button and the button holds this handler, so a strong
            // reference would keep the display alive through its own button.
            const mrt::WeakRef<DevelopmentProgressHud> self(mrt::RefTo(this));
            releaseButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<DevelopmentProgressHud> hud = self.Lock())
                    hud->OnReleaseClicked();
            }));
        }
    }

    void DevelopmentProgressHud::OnReleaseClicked()
    {
        if (const mrt::Ref<IGameCreation> making = Creation())
            making->FinishBugFixing();
        // Checked again at once, so a stage that has just ended hides the button within the click
        // and not at the next Update.
        ShowReleaseWhilePolishing();
    }

    void DevelopmentProgressHud::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        // Applied after the base's own work, so the display's order is the last one written here.
        if (IsLive(canvas))
            canvas->set_sortingOrder(sortingOrder);
    }

    void DevelopmentProgressHud::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        switch (mode)
        {
            case 0:
                // SetDetailText raises the detail text to full alpha. Once that has happened in
                // idle mode, the status line is left as it stands.
                if (TextAlpha(detailText) < 1.0f)
                    SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kIdleKey)));
                break;
            case 1: ShowProjectTitle(); break;
            case 2: SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kPresetKey))); break;
            case 3: SetText(statusText, StaticHelpers::LocaGet(mrt::Str(kFeatureBuildKey))); break;
            default: break;
        }
        // Labels are renewed in every mode, for dimmed and hidden badges too, so they are right
        // when a later mode shows them.
        for (int32_t kind = 0; kind < kKindCount; ++kind)
            UpdateBadgeLabel(kind);
    }

    // ---- the flow's seam ----

    void DevelopmentHudAnswer::SetMode(int32_t mode)
    {
        if (!panel)
            return;
        // The flow's numbers are the ones the Show methods store in the display's mode. Any other
        // number changes nothing.
        switch (mode)
        {
            case 0: panel->ShowIdle(); break;
            case 1: panel->ShowProject(); break;
            case 2: panel->ShowPreset(); break;
            case 3: panel->ShowFeatureBuild(); break;
            default: break;
        }
    }

    void DevelopmentHudAnswer::SetStatusText(const mrt::Ref<mrt::String>& text)
    {
        // The flow's status text goes to the detail line. The display's own statusText belongs to
        // the mode methods and the project title.
        if (panel)
            panel->SetDetailText(text);
    }

    void DevelopmentHudAnswer::SetProgress(mrt::Nullable<double> value, bool animate, mrt::Nullable<double> durationMs)
    {
        if (panel)
            panel->SetProgress(value, animate, durationMs);
    }

    void DevelopmentHudAnswer::RefreshCounters()
    {
        if (panel)
            panel->RefreshCounts();
    }

    PanelPoint DevelopmentHudAnswer::GetCounterPosition(const mrt::Ref<mrt::String>& kind) { return panel ? panel->GetBadgePosition(kind) : PanelPoint{}; }

    void DevelopmentHudAnswer::BumpCounter(const mrt::Ref<mrt::String>& kind, mrt::Function<void()> onDone)
    {
        // The callback is handed on or run here, never both, so the caller's next step happens
        // once with or without a display.
        if (panel)
            panel->PulseBadge(kind, std::move(onDone));
        else if (onDone)
            onDone();
    }

    void DevelopmentHudAnswer::ShowProjectTitle()
    {
        if (panel)
            panel->ShowProjectTitle();
    }

    void DevelopmentHudAnswer::Close()
    {
        // Only hides the display: the mode, texts and counts remain, and the next mode other than
        // idle shows it again.
        if (panel)
            panel->SetVisible(false);
    }

    void DevelopmentHudAnswer::Reset()
    {
        if (panel)
            panel->ShowIdle();
    }

    void DevelopmentHudAnswer::SignalPoints()
    {
        // Shakes the research badge whatever the mode is, as its count stands apart from the
        // current work.
        if (panel)
            if (const mrt::Ref<HudCounter> badge = panel->GetBadge(3); IsLive(badge))
                badge->Shake();
    }

    mrt::Ref<DevelopmentProgressHud> DevelopmentHudPoints::Display()
    {
        const mrt::Ref<DevelopmentProgressHud> hud = ViewLookup::Find<DevelopmentProgressHud>();
        // Turns a display that was found but is no longer live into null, so callers need just one
        // test.
        return IsLive(hud) ? hud : nullptr;
    }

    double DevelopmentHudPoints::GetCounterX(const mrt::Ref<mrt::String>& kind)
    {
        const mrt::Ref<DevelopmentProgressHud> hud = Display();
        // X and Y each look up the display and work out the whole point, so both should be read in
        // the same frame to belong together. Without a display each is 0.
        return hud ? hud->GetBadgePosition(kind).x : 0.0;
    }

    double DevelopmentHudPoints::GetCounterY(const mrt::Ref<mrt::String>& kind)
    {
        const mrt::Ref<DevelopmentProgressHud> hud = Display();
        return hud ? hud->GetBadgePosition(kind).y : 0.0;
    }

    void DevelopmentHudPoints::Bump(const mrt::Ref<mrt::String>& kind)
    {
        if (const mrt::Ref<DevelopmentProgressHud> hud = Display())
            hud->PulseBadge(kind);
    }

    void DevelopmentHudPoints::Refresh()
    {
        if (const mrt::Ref<DevelopmentProgressHud> hud = Display())
            hud->RefreshCounts();
    }

    void MarkerOverlayAnswer::Synchronise(MarkerState* state)
    {
        if (panel)
            panel->SyncMarker(state);
    }

    void DevelopmentProgressHud::Bind(mrt::ClassBuilder<DevelopmentProgressHud>& c)
    {
        // Only the fields set from outside are bound. Run state such as the counts, the mode and
        // the marker rows is left out and starts from its defaults.
        c.Field("settings", &DevelopmentProgressHud::settings);
        c.Field("companySource", &DevelopmentProgressHud::companySource);
        c.Field("creation", &DevelopmentProgressHud::creation);
        c.Field("titleText", &DevelopmentProgressHud::titleText);
        c.Field("statusText", &DevelopmentProgressHud::statusText);
        c.Field("detailText", &DevelopmentProgressHud::detailText);
        c.Field("progressImage", &DevelopmentProgressHud::progressImage);
        c.Field("badge0", &DevelopmentProgressHud::badge0);
        c.Field("badge1", &DevelopmentProgressHud::badge1);
        c.Field("badge2", &DevelopmentProgressHud::badge2);
        c.Field("badge3", &DevelopmentProgressHud::badge3);
        c.Field("badge4", &DevelopmentProgressHud::badge4);
        c.Field("progressRoot", &DevelopmentProgressHud::progressRoot);
        c.Field("canvas", &DevelopmentProgressHud::canvas);
        c.Field("sortingOrder", &DevelopmentProgressHud::sortingOrder);
        c.Field("kindStyles", &DevelopmentProgressHud::kindStyles);
        c.Field("movable", &DevelopmentProgressHud::movable);
        c.Field("anchorA", &DevelopmentProgressHud::anchorA);
        c.Field("anchorB", &DevelopmentProgressHud::anchorB);
        c.Field("releaseButton", &DevelopmentProgressHud::releaseButton);
        // These methods can be reached by the names given as text, so a rename in C++ has to keep
        // or update the text as well.
        c.Method("ShowIdle", &DevelopmentProgressHud::ShowIdle);
        c.Method("ShowProject", &DevelopmentProgressHud::ShowProject);
        c.Method("ShowPreset", &DevelopmentProgressHud::ShowPreset);
        c.Method("ShowFeatureBuild", &DevelopmentProgressHud::ShowFeatureBuild);
        c.Method("RefreshCounts", &DevelopmentProgressHud::RefreshCounts);
        c.Method("MoveTo", &DevelopmentProgressHud::MoveTo, {"first"});
    }

    void RegisterDevelopmentProgressHudClasses(mrt::Assembly& a)
    {
        // Registers each class under a namespace and name given as text, the adapters included,
        // though they have no Bind of their own here.
        a.Register<BadgeStyle>("Game", "BadgeStyle");
        a.Register<DevelopmentProgressHud>("Game", "DevelopmentProgressHud");
        a.Register<DevelopmentHudAnswer>("Game", "DevelopmentHudAnswer");
        a.Register<MarkerOverlayAnswer>("Game", "MarkerOverlayAnswer");
        a.Register<DevelopmentHudPoints>("Game", "DevelopmentHudPoints");
    }
}
