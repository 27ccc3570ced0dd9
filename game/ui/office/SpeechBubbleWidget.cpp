/*
 * Draws what floats over an office character: a speech line, a symbol, task and status bars, a
 * level button and skill popups. SpeechBubbleFactory clones the widget from a template, hands it
 * its sound, sprite lookup and director, and returns a SpeechBubbleView, which passes calls on
 * while the widget is alive. The widget reaches its character through a weak reference set by
 * Init, so Init has to run before SetupButton or RefreshLevel can do anything. Skill gains wait in
 * a queue that Update empties one at a time, and finished popups return to a pool for reuse.
 */
#include "game/ui/office/SpeechBubbleWidget.h"

#include "game/ui/widgets/GameAssetLookup.h"

#include <cmath>
#include <limits>
#include <memory>

#include "Platform/Coroutines/CoroutineScheduler.h"
#include "game/model/DirectorSeams.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/VectorImage.h"
#include "game/foundation/ui/WidgetParts.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterView.h"
#include "game/model/staff/OfficeSeams.h"
#include "game/model/staff/StaffState.h"
#include "game/ui/GameUiController.h"
#include "game/ui/office/OfficeTexts.h"
#include "game/ui/office/OfficeView.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "game/flow/CameraHolder.h"
#include "Platform/Injection/Injectable.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Math/Mathf.h"
#include "managed/engine/Scripting/CustomYieldInstruction.h"
#include "managed/engine/Scripting/GameObject.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;
    using VezozEngine::TextMesh::RtlTextSetter;
    using TallowinCommonCore::LogCategory;

    namespace
    {
        bool IsAlive(const mrt::Ref<VE::Object>& o) { return VE::Object::op_Inequality(o, nullptr); }

        // Accepts a missing component, and calls the engine only when the state would change, so
        // callers can repeat it freely.
        void SetActive(const mrt::Ref<VE::Component>& c, bool active)
        {
            if (IsAlive(c) && c->get_gameObject()->get_activeSelf() != active)
                c->get_gameObject()->SetActive(active);
        }

        mrt::Ref<TallowinCommonCore::Logger> LevelBarLog()
        {
            // Made on first use and shared by all level bars.
            static const mrt::Ref<TallowinCommonCore::Logger> log = TallowinCommonCore::Logger::For<LevelBar>();
            return log;
        }
    }

    // ---- LevelBar ----

    void LevelBar::ApplyStateColour(bool active)
    {
        // RefreshLevel calls this on every pass, so the colour is compared first and written only
        // when it differs.
        const VE::Color colour = active ? activeColour : inactiveColour;
        if (secondFill && secondFill->get_color() != colour)
            secondFill->set_color(colour);
    }

    // The colour is ignored; what is left is one error message per bar. RefreshLevel still calls
    // this whenever the level changes, and the flag keeps those calls from filling the log.
    void LevelBar::SetFillColour(VE::Color)
    {
        if (!fillColourOnce)
            return;
        fillColourOnce = false;
        LevelBarLog()->Error(mrt::Str(OfficeTexts::kRetiredFillColour));
    }

    // Has a flag of its own, so a bar can report this call and SetFillColour once each.
    void LevelBar::SetBackColour(VE::Color)
    {
        if (!backColourOnce)
            return;
        backColourOnce = false;
        LevelBarLog()->Error(mrt::Str(OfficeTexts::kRetiredBackColour));
    }

    void LevelBar::Bind(mrt::ClassBuilder<LevelBar>& c)
    {
        c.Field("activeColour", &LevelBar::activeColour);
        c.Field("inactiveColour", &LevelBar::inactiveColour);
    }

    // ---- SpeechBubbleWidget ----

    void SpeechBubbleWidget::SetSymbolShown(bool shown)
    {
        if (!IsAlive(symbolImage))
            return;
        symbolImage->set_enabled(shown);
        // The rasterised symbol draws through the image beside it.
        if (const mrt::Ref<VE::UI::Image> image = symbolImage->get_gameObject()->GetComponent<VE::UI::Image>())
            image->set_enabled(shown);
    }

    // The queue and the pool exist from the start because QueuePopup, ReturnToPool and Update use
    // them without a null test.
    SpeechBubbleWidget::SpeechBubbleWidget()
        : logger(TallowinCommonCore::Logger::For<SpeechBubbleWidget>()), levelColours(mrt::New<mrt::List<VE::Color>>()),
          popupQueue(mrt::New<mrt::List<mrt::Ref<SkillPopupRecord>>>()), popupPool(mrt::New<mrt::List<mrt::Ref<SkillPopup>>>())
    {
    }

    // Symbols count from 1 while the table counts from 0: symbol 1 reads entry 0. Zero, negative
    // numbers and numbers past the end give an empty name, which SetSymbol treats as no symbol.
    mrt::Ref<mrt::String> SpeechBubbleWidget::SymbolGraphicName(int32_t index)
    {
        if (index < 1 || index > kSymbolCount)
            return mrt::String::Empty();
        return mrt::Str(OfficeTexts::kSymbolGraphics[index - 1]);
    }

    // Null before Init, once the view is gone, or when the view has no model. The pointer does not
    // keep the character alive, so callers fetch it anew each time instead of storing it.
    Character* SpeechBubbleWidget::CurrentCharacter()
    {
        const mrt::Ref<CharacterView> owner = view.Lock();
        return owner ? owner->model.Get() : nullptr;
    }

    void SpeechBubbleWidget::SetSpeechText(const mrt::Ref<mrt::String>& text)
    {
        if (!IsAlive(speechObject))
            return;
        // The label may sit on the speech object itself or on one of its children; without one the
        // text is dropped.
        if (const mrt::Ref<VE::TextMesh::MTX_TextBase> label = WidgetParts::InSelfOrChildren<VE::TextMesh::MTX_TextBase>(speechObject.Get()))
            RtlTextSetter::SetCanvasText(label, text);
    }

    void SpeechBubbleWidget::Show(const mrt::Ref<mrt::String>& text, mrt::Nullable<double>)
    {
        // The pop clip plays, stopping any other, and its length is the
        // display time; the caller's duration is not read.
        SetSpeechText(text);
        SetActive(speechObject, true);
        // The fallback for a bubble without an animation or without a clip; otherwise the clip's
        // length replaces it below.
        float seconds = popClipSeconds;
        if (const mrt::Ref<VE::Animation> pop = mrt::As<VE::Animation>(speechAnimation); IsAlive(pop))
        {
            pop->Play(VE::PlayMode::StopAll);
            if (const mrt::Ref<VE::AnimationClip> clip = pop->get_clip(); IsAlive(clip))
                seconds = clip->get_length();
        }
        // The wait runs on the scheduler, not on this widget, and can outlast the bubble. A weak
        // reference lets the bubble go in the meantime.
        const mrt::WeakRef<VE::Behaviour> bubble(speechObject);
        // Not kept: an earlier Show still hides the bubble when its own wait ends.
        corokit::CoroutineScheduler::Run(std::make_shared<DelayedSequence>(nullptr, DoneAction::FromCallable([bubble] {
                                                                                // With a clip of 2 seconds, a Show at 0 and another
                                                                                // at 1.5 both hide the bubble, at 2 and at 3.5, so
                                                                                // the second text is visible for half a second.
                                                                                if (const mrt::Ref<VE::Behaviour> alive = bubble.Lock())
                                                                                    SetActive(alive, false);
                                                                            }),
                                                                            seconds));
    }

    void SpeechBubbleWidget::SetSymbol(int32_t index)
    {
        // Recorded even when there is no image, since Update's fading and the view's GetSymbol
        // read this number.
        symbol = index;
        const mrt::Ref<mrt::String> name = SymbolGraphicName(index);
        if (!IsAlive(symbolImage))
            return;
        mrt::Ref<VE::Sprite> graphic;
        if (!mrt::String::IsNullOrEmpty(name) && assetLookup)
            graphic = mrt::As<VE::Sprite>(assetLookup->FindByFileName(name));
        symbolImage->set_sprite(graphic);
        // Visibility follows the index, not the result of the lookup.
        SetSymbolShown(!mrt::String::IsNullOrEmpty(name));
    }

    // Waits in real time, so the delay does not stretch or stop with the game's time scale.
    mrt::Enumerator SpeechBubbleWidget::FireTriggerLater()
    {
        co_yield mrt::New<VE::WaitForSecondsRealtime>(symbolDelay);
        // The routine has done its waiting and drops its own handle; a later SetAnimating then has
        // nothing left to stop.
        animationRoutine = nullptr;
        ++symbolTriggersFired;
        if (IsAlive(symbolAnimator))
            if (const mrt::Ref<VE::Animator> animator = symbolAnimator->GetComponent<VE::Animator>(); IsAlive(animator))
                animator->SetTrigger(mrt::Str(OfficeTexts::kSymbolTrigger));
    }

    // Turning it on while a trigger is pending starts the delay over, so two triggers never wait
    // at once. Turning it off cancels a pending trigger but does not undo one already fired.
    void SpeechBubbleWidget::SetAnimating(bool on)
    {
        if (animationRoutine)
        {
            StopCoroutine(animationRoutine);
            animationRoutine = nullptr;
        }
        if (!on)
            return;
        // Stored before the start, so the handle is in place by the time the routine clears it.
        animationRoutine = FireTriggerLater();
        StartCoroutine(animationRoutine);
    }

    // Ties the widget to its character's view and blanks what an earlier owner may have left.
    // Reset only hides parts, so the texts and the level value are cleared separately.
    void SpeechBubbleWidget::Init(const mrt::Ref<CharacterView>& owner)
    {
        Reset();
        view = owner;
        SetSpeechText(mrt::String::Empty());
        if (IsAlive(taskBar))
            taskBar->SetText(mrt::String::Empty());
        if (IsAlive(levelBar))
        {
            levelBar->SetValue(0);
            levelBar->SetText(mrt::String::Empty());
        }
        // A wrong number of colours is reported and nothing more; RefreshLevel checks the count
        // again before it picks one.
        if (!levelColours || levelColours->Count() != kLevelColourCount)
            logger->Error(mrt::Format(std::u16string_view(OfficeTexts::kLevelColourCount), kLevelColourCount,
                                      levelColours ? levelColours->Count() : 0));
    }

    // Leaves the task and status bars, the symbol's number and any queued popups as they are.
    void SpeechBubbleWidget::Reset()
    {
        SetSymbolShown(false);
        SetActive(levelBar, false);
        SetActive(speechObject, false);
        // The template is hidden for good reason: SpawnPopup shows copies of it and uses it only
        // for their position.
        SetActive(popupTemplate, false);
    }

    // Reset plus the task bar. The status bar is not touched.
    void SpeechBubbleWidget::HideAll()
    {
        Reset();
        SetActive(taskBar, false);
    }

    void SpeechBubbleWidget::SetPosition(float x, float y)
    {
        if (IsAlive(rootRect))
            rootRect->set_anchoredPosition(VE::Vector2(x, y));
    }

    // Two ways to be ready: a full gauge with no boost running, or at least one stored level,
    // boost running or not. A gauge of 0.2 with level 1 is ready; a gauge of 0.999 with no level
    // is not, since the tolerance covers no more than rounding at 1.0.
    bool SpeechBubbleWidget::LevelReady(const Character& c)
    {
        const bool full = std::fabs(c.boostGauge - 1.0) <= std::numeric_limits<double>::epsilon();
        return (!c.boostActive && full) || (c.boostLevel.HasValue() && c.boostLevel.Value() >= 1);
    }

    void SpeechBubbleWidget::SetupButton()
    {
        // Without a character nothing is changed, so Init has to come first.
        Character* c = CurrentCharacter();
        if (!c)
            return;
        // A maximum of 0 means this character has no levels to show, and the button is left
        // unbound.
        if (c->boostMaxLevel == 0)
        {
            SetActive(levelBar, false);
            return;
        }
        SetActive(levelBar, true);
        if (!IsAlive(levelButton))
            return;
        levelButton->SetInteractable(true);
        // The handler is held by a button this widget itself holds; a strong reference back would
        // keep both alive.
        const mrt::WeakRef<SpeechBubbleWidget> self(mrt::Ref<SpeechBubbleWidget>(this));
        levelButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
            if (const mrt::Ref<SpeechBubbleWidget> alive = self.Lock())
                alive->OnLevelTap();
        }));
    }

    // Tests readiness again instead of relying on the button, whose state is brought up to date
    // only when RefreshLevel runs.
    void SpeechBubbleWidget::OnLevelTap()
    {
        Character* c = CurrentCharacter();
        if (!c || c->state == StaffState::Vacation || !LevelReady(*c))
            return;
        if (sound)
            sound->Play(mrt::Str(OfficeTexts::kLevelSound), kLevelSoundVolume);
        // Marks the member tapped and lights the marks of its figure's parts.
        if (c->viewRegistry)
            c->StartBoost();
        else
            c->boostActive = true;
        // Blocks further taps at once. RefreshLevel enables the button again when the boost has
        // ended and the character is ready.
        if (IsAlive(levelButton))
            levelButton->SetInteractable(false);
    }

    // Meant to be called repeatedly; it reads the character's current state and does nothing while
    // the button is hidden, directly or through a parent.
    void SpeechBubbleWidget::RefreshLevel()
    {
        Character* c = CurrentCharacter();
        if (!c || !IsAlive(levelButton) || !levelButton->get_gameObject()->get_activeInHierarchy())
            return;
        // Only ever switches the button on. The test of boostActive is needed beside LevelReady,
        // which is also true for a stored level during a boost.
        if (!c->boostActive && LevelReady(*c) && !levelButton->IsInteractable())
            levelButton->SetInteractable(true);
        if (!IsAlive(levelBar))
            return;
        // The text and colours are redone only when the level or the tapped mark changed, which
        // spares formatting a string on each pass.
        if (!(levelBar->shownLevel == c->boostLevel && levelBar->shownTapped == c->boostActive))
        {
            levelBar->shownTapped = c->boostActive;
            levelBar->shownLevel = c->boostLevel;
            // An unset level and level 0 look the same: no number.
            const bool numbered = c->boostLevel.HasValue() && c->boostLevel.Value() != 0;
            levelBar->SetText(numbered ? mrt::Format(std::u16string_view(OfficeTexts::kLevelPattern), c->boostLevel.Value()) : mrt::String::Empty());
            const int32_t level = c->boostLevel.GetValueOrDefault();
            // Level 1 takes colour 0. The list's own count is tested as well, because Init lets a
            // short or missing list through. Outside the range the colour is fully transparent
            // white.
            const VE::Color colour = level >= 1 && level <= kLevelColourCount && levelColours && levelColours->Count() >= level
                                         ? (*levelColours)[level - 1]
                                         : VE::Color(1, 1, 1, 0);
            levelBar->SetFillColour(colour);
            levelBar->SetBackColour(colour);
        }
        // At level 3 the bar is pinned to 3.0 and the gauge is not read. An unset level does not
        // equal 3, so it follows the gauge. This runs outside the change test above, since the
        // gauge moves while the level stands still.
        const double fill = c->boostLevel == 3 ? 3.0 : c->boostGauge;
        levelBar->SetValue(fill);
        levelBar->ApplyStateColour(c->state != StaffState::Vacation);
    }

    void SpeechBubbleWidget::SetStatusColour(float value)
    {
        if (!IsAlive(statusBar))
            return;
        // 0 gives the low colour and 1 the high one; 0.25 lies a quarter of the way from low to
        // high.
        const VE::Color c = VE::Color::Lerp(statusLowColour, statusHighColour, value);
        statusBar->SetColor(c.r, c.g, c.b, c.a);
    }

    // Nothing appears yet; Update takes the record out when its turn comes.
    void SpeechBubbleWidget::QueuePopup(const mrt::Ref<SkillPopupRecord>& record) { popupQueue->Add(record); }

    // The Contains test keeps a popup that finishes twice from entering the pool twice, which
    // would let two records share one popup.
    void SpeechBubbleWidget::ReturnToPool(const mrt::Ref<SkillPopup>& popup)
    {
        if (IsAlive(popup) && !popupPool->Contains(popup))
            popupPool->Add(popup);
    }

    // Hands out the popup that has waited longest, and clones the template only when the pool has
    // no live one. Null means there is neither.
    mrt::Ref<SkillPopup> SpeechBubbleWidget::TakePopup()
    {
        while (popupPool->Count() > 0)
        {
            mrt::Ref<SkillPopup> pooled = (*popupPool)[0];
            // Removed before the test, so a popup destroyed while waiting leaves the pool too and
            // the loop always moves forward.
            popupPool->RemoveAt(0);
            if (IsAlive(pooled))
                return pooled;
        }
        if (!IsAlive(popupTemplate))
            return nullptr;
        const mrt::Ref<VE::GameObject> clone = mrt::As<VE::GameObject>(VE::Object::Instantiate(popupTemplate->get_gameObject()));
        const mrt::Ref<SkillPopup> popup = IsAlive(clone) ? clone->GetComponent<SkillPopup>() : nullptr;
        if (!IsAlive(popup))
            return nullptr;
        // Subscribed once, when the copy is made. Popups from the pool still carry this handler,
        // so it must not be added again on reuse.
        const mrt::WeakRef<SpeechBubbleWidget> self(mrt::Ref<SpeechBubbleWidget>(this));
        popup->add_Finished(SkillPopup::FinishedHandler::FromCallable([self](mrt::Ref<SkillPopup> done) {
            if (const mrt::Ref<SpeechBubbleWidget> alive = self.Lock())
                alive->ReturnToPool(done);
        }));
        return popup;
    }

    // The record has already left the queue, so when no popup can be had it is dropped, not tried
    // again.
    void SpeechBubbleWidget::SpawnPopup(const mrt::Ref<SkillPopupRecord>& record)
    {
        const mrt::Ref<SkillPopup> popup = TakePopup();
        if (!popup)
            return;
        popup->get_gameObject()->SetActive(true);
        // The new parent may change the local scale, so it is set back to 1 on the next line; the
        // position is taken from the template further down.
        popup->get_transform()->SetParent(get_transform(), true);
        popup->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
        popup->Show(record);
        if (IsAlive(popupTemplate))
            popup->get_transform()->set_position(popupTemplate->get_transform()->get_position());
        const mrt::WeakRef<SkillPopup> weak(popup);
        // Should something switch the popup off in the frames after its start, it is switched on
        // again. The weak reference leaves it free to be destroyed meanwhile.
        AppRoot::RunAfterFrames([weak] {
            if (const mrt::Ref<SkillPopup> alive = weak.Lock(); alive && IsAlive(alive) && !alive->get_gameObject()->get_activeSelf())
                alive->get_gameObject()->SetActive(true);
        });
        // The popup counts up, lingers, then finishes and so comes back to the pool.
        popup->StartCount();
        // Timed from now: with a count of 1 second, Finish comes 1 second plus the linger time
        // later. The duration is read at this moment, so a later change to it has no effect on
        // this popup.
        corokit::CoroutineScheduler::Run(std::make_shared<DelayedSequence>(nullptr, DoneAction::FromCallable([weak] {
                                                                                if (const mrt::Ref<SkillPopup> alive = weak.Lock(); alive && IsAlive(alive))
                                                                                    alive->Finish();
                                                                            }),
                                                                            popup->countDuration + kPopupLingerSeconds));
        const mrt::Ref<Company> company = director ? director->GetCompany() : nullptr;
        // The gate concerns the sound alone; the popup is already on its way. Without a company or
        // progress record it stays silent.
        if (sound && company && company->progress && company->progress->get_soundGate() == 1)
            sound->Play(mrt::Str(OfficeTexts::kPopupSound), kPopupSoundVolume);
    }

    void SpeechBubbleWidget::Update()
    {
        const float now = VE::Time::get_time();
        // At most one popup per frame, and the interval is strict: with 0.5 seconds and the last
        // one at 10.0, the next has to wait until the time is past 10.5. This spreads a burst of
        // gains out instead of stacking them on one spot.
        if (popupQueue->Count() > 0 && now > lastPopupTime + popupInterval)
        {
            const mrt::Ref<SkillPopupRecord> record = (*popupQueue)[0];
            popupQueue->RemoveAt(0);
            SpawnPopup(record);
            lastPopupTime = now;
        }
        // Symbol 1 fades out as the status bar fills beyond half: a fill of 0.5 or less gives 1,
        // 0.75 gives 0.5 and a full bar gives 0. Other symbols stay opaque.
        float a = 1;
        if (symbol == 1 && IsAlive(statusBar))
            a = 1 - VE::Mathf::Clamp01((statusBar->GetFillAmount() - 0.5f) * 2);
        // Runs every frame, so the image is touched only when the alpha has really moved.
        if (!VE::Mathf::Approximately(a, lastSymbolAlpha))
        {
            lastSymbolAlpha = a;
            ++symbolAlphaWrites;
            // The zero duration applies the alpha at once instead of fading towards it.
            if (IsAlive(symbolImage))
                if (const mrt::Ref<VE::UI::Image> image = symbolImage->get_gameObject()->GetComponent<VE::UI::Image>())
                    image->CrossFadeAlpha(a, 0, true);
        }
    }

    void SpeechBubbleWidget::Bind(mrt::ClassBuilder<SpeechBubbleWidget>& c)
    {
        // The sound, the sprite lookup and the director are not listed, as the factory assigns
        // them to each clone.
        c.Field("speechObject", &SpeechBubbleWidget::speechObject);
        c.Field("speechAnimation", &SpeechBubbleWidget::speechAnimation);
        c.Field("popClipSeconds", &SpeechBubbleWidget::popClipSeconds);
        c.Field("taskBar", &SpeechBubbleWidget::taskBar);
        c.Field("statusBar", &SpeechBubbleWidget::statusBar);
        c.Field("levelBar", &SpeechBubbleWidget::levelBar);
        c.Field("levelButton", &SpeechBubbleWidget::levelButton);
        c.Field("rootRect", &SpeechBubbleWidget::rootRect);
        c.Field("popupTemplate", &SpeechBubbleWidget::popupTemplate);
        c.Field("levelColours", &SpeechBubbleWidget::levelColours);
        c.Field("statusHighColour", &SpeechBubbleWidget::statusHighColour);
        c.Field("statusLowColour", &SpeechBubbleWidget::statusLowColour);
        c.Field("popupInterval", &SpeechBubbleWidget::popupInterval);
        c.Field("symbolImage", &SpeechBubbleWidget::symbolImage);
        c.Field("symbolAnimator", &SpeechBubbleWidget::symbolAnimator);
        c.Field("symbolDelay", &SpeechBubbleWidget::symbolDelay);
        c.Method("Update", &SpeechBubbleWidget::Update);
    }

    // ---- SpeechBubbleView ----

    namespace
    {
        // Picks the task bar for true and the status bar for false. Null covers a dead widget as
        // well as a dead bar, which lets the view's methods do without tests of their own.
        FillBar* LiveBar(const mrt::Ref<SpeechBubbleWidget>& w, bool task)
        {
            if (!IsAlive(w))
                return nullptr;
            const mrt::Ref<FillBar>& bar = task ? w->taskBar : w->statusBar;
            return IsAlive(bar) ? bar.Get() : nullptr;
        }

        // A bar's alpha through its canvas group, where it has one.
        void SetBarAlpha(FillBar* bar, double alpha)
        {
            if (bar)
                if (const mrt::Ref<VE::CanvasGroup> group = bar->get_gameObject()->GetComponent<VE::CanvasGroup>())
                    group->set_alpha(static_cast<float>(alpha));
        }

        // A missing bar or canvas group reads as 0, the same as a fully hidden bar.
        double BarAlpha(FillBar* bar)
        {
            if (bar)
                if (const mrt::Ref<VE::CanvasGroup> group = bar->get_gameObject()->GetComponent<VE::CanvasGroup>())
                    return group->get_alpha();
            return 0;
        }
    }

    // 0 is also the answer for a dead widget, and stands for no symbol.
    int32_t SpeechBubbleView::GetSymbol() { return IsAlive(widget) ? widget->get_Symbol() : 0; }

    void SpeechBubbleView::SetSymbol(int32_t s)
    {
        if (IsAlive(widget))
            widget->SetSymbol(s);
    }

    // Copies the event into a record of its own, because the popup may be shown much later, after
    // others in the queue.
    void SpeechBubbleView::AddSkillGainEvent(const mrt::Ref<SkillGainEvent>& gain)
    {
        if (!IsAlive(widget) || !gain)
            return;
        const mrt::Ref<SkillPopupRecord> record = mrt::New<SkillPopupRecord>();
        record->sprite = mrt::As<VE::Sprite>(gain->style);
        record->oldValue = gain->oldValue;
        record->newValue = gain->newValue;
        record->gain = gain->delta;
        widget->QueuePopup(record);
    }

    void SpeechBubbleView::SetAnimating(bool on)
    {
        if (IsAlive(widget))
            widget->SetAnimating(on);
    }

    void SpeechBubbleView::ShowSpeech(const mrt::Ref<mrt::String>& text, double seconds)
    {
        // Passes milliseconds, so 2.5 becomes 2500, but the widget takes its display time from the
        // clip.
        if (IsAlive(widget))
            widget->Show(text, seconds * 1000.0);
    }

    // With a camera and a canvas, x and y are a world position at depth 0 and are converted to the
    // canvas. If either is missing they are used as canvas coordinates directly.
    void SpeechBubbleView::SetAnchoredPosition(double x, double y)
    {
        if (!IsAlive(widget))
            return;
        VE::Vector2 at(static_cast<float>(x), static_cast<float>(y));
        if (IsAlive(camera) && IsAlive(canvas))
            at = camera->WorldToCanvasPoint(canvas, VE::Vector3(at.x, at.y, 0));
        widget->SetPosition(at.x, at.y);
    }

    void SpeechBubbleView::SetEfficiencyColor(double efficiency)
    {
        if (IsAlive(widget))
            widget->SetStatusColour(static_cast<float>(efficiency));
    }

    void SpeechBubbleView::SetProgressOpacity(double opacity) { SetBarAlpha(LiveBar(widget, true), opacity); }
    double SpeechBubbleView::GetProgressOpacity() { return BarAlpha(LiveBar(widget, true)); }

    void SpeechBubbleView::SetProgressValue(double value)
    {
        if (FillBar* bar = LiveBar(widget, true))
            bar->SetValue(value);
    }

    void SpeechBubbleView::SetEfficiencyOpacity(double opacity) { SetBarAlpha(LiveBar(widget, false), opacity); }
    double SpeechBubbleView::GetEfficiencyOpacity() { return BarAlpha(LiveBar(widget, false)); }

    void SpeechBubbleView::SetEfficiencyValue(double value)
    {
        if (FillBar* bar = LiveBar(widget, false))
            bar->SetValue(value);
    }

    // Can be called twice. Once the reference is dropped, the other methods find no live widget
    // and do nothing or return 0.
    void SpeechBubbleView::Destroy()
    {
        if (IsAlive(widget))
            VE::Object::Destroy(widget->get_gameObject());
        widget = nullptr;
    }

    void SpeechBubbleView::Bind(mrt::ClassBuilder<SpeechBubbleView>& c) { c.Field("widget", &SpeechBubbleView::widget); }

    // Does not read the character; the widget learns whom it belongs to through Init. Returns null
    // when no template can be found or the clone has no SpeechBubbleWidget.
    mrt::Ref<ISymbolBubbleWidget> SpeechBubbleFactory::Create(Character*)
    {
        // Taken from the office on demand and kept for later bubbles. The office may have none to
        // give, hence the second test further down.
        if (!IsAlive(bubbleTemplate) && IsAlive(office))
            bubbleTemplate = mrt::As<SpeechBubbleWidget>(office->bubbleTemplate);
        if (!IsAlive(layer) && IsAlive(office))
            layer = office->bubbleLayer;
        if (!IsAlive(bubbleTemplate))
            return nullptr;
        const mrt::Ref<VE::GameObject> clone = mrt::As<VE::GameObject>(VE::Object::Instantiate(bubbleTemplate->get_gameObject()));
        const mrt::Ref<SpeechBubbleWidget> widget = IsAlive(clone) ? clone->GetComponent<SpeechBubbleWidget>() : nullptr;
        if (!IsAlive(widget))
            return nullptr;
        if (IsAlive(layer))
            clone->get_transform()->SetParent(layer, false);
        // The clone may come from a template that is switched off, so it is activated explicitly.
        clone->SetActive(true);
        widget->sound = sound;
        // The symbols' graphics: the given lookup, else the running game's,
        // else the scene's sprites by name.
        widget->assetLookup = assetLookup ? assetLookup : IconRegistry::GameAssets();
        if (!widget->assetLookup)
            widget->assetLookup = GameAssetLookup::Current();
        // SpawnPopup asks it for the company, whose progress record decides about the popup's
        // sound.
        widget->director = director;
        // Hides the symbol, level bar, speech and popup template, whatever state the template was
        // saved in.
        widget->Reset();
        // Both bars start hidden; the view shows them while there is progress or the status is short of full.
        SetBarAlpha(LiveBar(widget, true), 0);
        SetBarAlpha(LiveBar(widget, false), 0);
        const mrt::Ref<SpeechBubbleView> bubble = mrt::New<SpeechBubbleView>();
        bubble->widget = widget;
        // The camera here and the canvas below serve SetAnchoredPosition; a bubble lacking either
        // still works, but its positions are not converted.
        if (IsAlive(office))
            bubble->camera = office->cameraHolder;
        if (IsAlive(layer))
            bubble->canvas = layer->GetComponentInParent<VE::Canvas>();
        return bubble;
    }

    void SpeechBubbleFactory::Bind(mrt::ClassBuilder<SpeechBubbleFactory>& c)
    {
        c.Field("bubbleTemplate", &SpeechBubbleFactory::bubbleTemplate);
        c.Field("layer", &SpeechBubbleFactory::layer);
        c.Field("office", &SpeechBubbleFactory::office).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("sound", &SpeechBubbleFactory::sound).Attr<injection::InjectAttribute>().NonSerialized();
        c.Field("director", &SpeechBubbleFactory::director).Attr<injection::InjectAttribute>().NonSerialized();
    }

    void RegisterSpeechBubbleClasses(mrt::Assembly& a)
    {
        a.Register<SpeechBubbleFactory>("Game", "SpeechBubbleFactory");
        a.Register<SpeechBubbleView>("Game", "SpeechBubbleView");
        a.Register<LevelBar>("Game", "LevelBar");
        a.Register<SpeechBubbleWidget>("Game", "SpeechBubbleWidget");
    }
}
