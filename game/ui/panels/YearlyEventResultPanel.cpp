/*
 * Plays the result of the yearly show as a timed presentation. OnShown settles the figure, the
 * booked stand and the gains at once and resets the animation state; from then on Update feeds
 * frame time to Advance, which walks the step sequence and moves the counter, the points, the
 * fades and the row count-ups. They share speedFactor, so a tap quickens the show without touching
 * the gains. Closing goes through a screen transition, and OnHidden takes the notification off the
 * queue, resumes the game and runs the request's callback.
 */
#include "game/ui/panels/YearlyEventResultPanel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Coroutines/CoroutineScheduler.h"

#include "game/model/RunningGame.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelUtilityRecords.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/ui/GameUiController.h"
#include "game/ui/widgets/EventResultWidgets.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/widgets/RollingNumber.h"
#include "managed/engine/Application/Time.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Object.h"
#include "managed/engine/PlayerPrefs.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/ui/Core/Image.h"

namespace Game
{
    namespace VE = VezozEngine;

    YearlyEventResultPanel::YearlyEventResultPanel()
    {
        // Starts as an empty list, because the loops over the rows dereference it without a null
        // check; the same goes for tierWidgets.
        gainRows = mrt::New<mrt::List<mrt::Ref<GainRowWidget>>>();
        centreSprites = mrt::New<Sprites>();
        sideSpritesA = mrt::New<Sprites>();
        sideSpritesB = mrt::New<Sprites>();
        tierWidgets = mrt::New<mrt::List<mrt::Ref<EventTierWidget>>>();
    }

    void YearlyEventResultPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        // The button belongs to the panel, so its handler holds the panel weakly to avoid a
        // reference cycle.
        mrt::WeakRef<YearlyEventResultPanel> self{mrt::Ref<YearlyEventResultPanel>(this)};
        if (continueButton)
            continueButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const mrt::Ref<YearlyEventResultPanel> panel = self.Lock())
                    panel->OnContinue();
            }));
        if (gainsArea)
            gainsArea->SetActive(false);
        for (const mrt::Ref<GainRowWidget>& row : *gainRows)
            if (row)
                row->get_gameObject()->SetActive(false);
        // The template serves only as the source of copies; SpawnPoint activates each copy itself.
        if (pointTemplate)
            pointTemplate->get_gameObject()->SetActive(false);
        HideAllPoints();
    }

    void YearlyEventResultPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        // The running game when the scene names none.
        if (!runningGame)
            runningGame = RootRunningGame();
        PanelBase::OnShown(argument);
        // Hiding the button also shuts off the back key, because Update asks get_IsContinueShown
        // first.
        SetContinueShown(false);
        gains = YearlyEventGains{};
        speedFactor = 1.0f;
        counterValue = 0;
        ShowCounterText();
        // Opened without a request, there is simply nothing to take off the
        // queue and nothing to run at the end.
        request = mrt::As<NoticeArgs>(argument);
        if (!request)
            request = mrt::New<NoticeArgs>();
        // The figure travels as the text of the notification's first button. Without a
        // notification the parser gets null.
        resultFigure = YearlyEvent::ParseFigure(request->Notification ? request->Notification->GetFirstButtonText() : nullptr);

        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // The stands are not saved: a game loaded since the booking makes them again.
        if (company)
            company->RefreshOfferTexts();
        // Looked up once and kept: the tier widget, the rate of the points and their sprites all
        // depend on this stand.
        bookedOffer = company ? YearlyEvent::FindBookedOffer(*company) : nullptr;
        // The gains come back complete before the animation begins; the rows only display them.
        // Without a company they keep the default set above.
        if (company)
            gains = YearlyEvent::ApplyResult(company, resultFigure);
        ShowTier(bookedOffer);
        // OnHidden puts away only the points, so the area and rows of an earlier opening may still
        // be active.
        if (gainsArea)
            gainsArea->SetActive(false);
        for (const mrt::Ref<GainRowWidget>& row : *gainRows)
            if (row)
                row->get_gameObject()->SetActive(false);

        countUps.clear();
        presenting = false;
        counterStep = 0;
        // Zero waits make the first counter value and the first point due as soon as the intro
        // step comes.
        counterWait = 0;
        streamTotal = 0;
        streamWait = 0;
        pointsSpawned = 0;
        nextRow = 0;
        // The clock is cleared before the new wait is set, so time left from an earlier run does
        // not count. Start comes last, and until then Advance does nothing.
        sequence->ResetClock();
        sequence->Wait(introDelay);
        sequence->Start();

        // Only tier 4 has a text with a place for the company's name; other tiers, and no booking,
        // use the plain one.
        const bool mainHall = bookedOffer && bookedOffer->get_tier() == 4;
        const mrt::Ref<mrt::String> tierText =
            mainHall ? StaticHelpers::FormatArgs(StaticHelpers::LocaGetWithNote(mrt::Str(kTierFourKey), mrt::Str(StaticHelpers::kDefaultNote)),
                                                 {company ? company->name : mrt::Str("")})
                     : StaticHelpers::LocaGet(mrt::Str(kTierKey));
        WidgetExtensions::SetChildText(mrt::Ref<VE::Component>(this), tierText);
    }

    void YearlyEventResultPanel::Update()
    {
        PanelBase::Update();
        if (!get_IsVisible())
            return;
        // Unscaled time keeps the presentation moving whatever the game's time scale is.
        Advance(VE::Time::get_unscaledDeltaTime());
        // The back key acts as the continue button and, like it, works only once that button is on
        // screen.
        if (InputHelpers::IsBackPressed() && appRoot && appRoot->NoModalOpen() && get_IsContinueShown())
            OnContinue();
    }

    // Runs the moving parts first and the sequence after them, so whatever a step starts in this
    // call begins to move in the next one.
    void YearlyEventResultPanel::Advance(float seconds)
    {
        if (!sequence->IsStarted())
            return;
        StepCountUps(seconds);
        // Set by the intro step, so the counter and the points rest during introDelay.
        if (presenting)
        {
            StepCounter(seconds);
            StepFades(seconds);
            StepStream(seconds);
        }
        // Scaling the time passed in shortens the waits already running too, not just later ones.
        sequence->PassTime(seconds * speedFactor);
        // A loop rather than a single check, so one long frame can pass through several due steps.
        while (sequence->TakeDue())
            switch (sequence->StepAs<Step>())
            {
                case Step::Intro:
                    presenting = true;
                    ShowCounterText();
                    // Zero seconds: the first counter value and the first point appear at once
                    // instead of a frame later.
                    StepCounter(0);
                    StepStream(0);
                    sequence->GoTo(Step::GainsDelay);
                    sequence->Wait(gainsDelay);
                    break;
                case Step::GainsDelay:
                    if (gainsArea)
                        gainsArea->SetActive(true);
                    sequence->GoTo(Step::AreaShown);
                    sequence->Wait(gainRowDelay);
                    break;
                case Step::AreaShown:
                case Step::Rows:
                {
                    // The bonus row shows the points as the project's display counts them.
                    const double shownBonus = runningGame && runningGame->GetCompany() && runningGame->GetCompany()->currentProject
                                                  ? static_cast<double>(runningGame->GetValueGain(gains.bonusGain))
                                                  : 0;
                    // The order here matches kGainKeys and gainRows, and the last row is the one
                    // shown as a percentage.
                    const double values[kGainRows] = {shownBonus, gains.fansGain, gains.salesBoostPercent};
                    // A row without a gain is passed over without a wait.
                    while (nextRow < kGainRows && values[nextRow] == 0)
                        ++nextRow;
                    // With values 0, 120 and 15, the first pass skips row 0 and starts row 1, the
                    // next starts row 2, and the third finds none left and goes on to LastWait.
                    if (nextRow < kGainRows)
                    {
                        StartCountUp(nextRow, values[nextRow]);
                        ++nextRow;
                        sequence->GoTo(Step::Rows);
                    }
                    else
                        sequence->GoTo(Step::LastWait);
                    // Set in both branches, so after the last row two delays go by before the
                    // continue button shows: one to find no more rows, one for LastWait.
                    sequence->Wait(gainRowDelay);
                    break;
                }
                case Step::LastWait:
                    SetContinueShown(true);
                    sequence->GoTo(Step::Done);
                    break;
                default:
                    break;
            }
    }

    void YearlyEventResultPanel::StartCountUp(int32_t index, double value)
    {
        const mrt::Ref<GainRowWidget> row = index < gainRows->Count() ? (*gainRows)[index] : nullptr;
        // A row the scene does not supply is left out, but its wait in the sequence still runs.
        if (!row)
            return;
        row->SetTexts(StaticHelpers::LocaGet(mrt::Str(kGainKeys[index])), mrt::Str(""));
        // The count-up shows whole numbers only, so a gain such as 0.6 would stay at 0; its row is
        // never activated.
        if (std::trunc(value) < 1)
            return;
        // The row stays hidden until StepCountUps reaches a value of at least 1.
        countUps.push_back({row, value, index == kGainRows - 1, 0, nullptr});
    }

    void YearlyEventResultPanel::StepCountUps(float seconds)
    {
        // Each row counts for this long from its own start, so rows that start later also finish
        // later.
        const float duration = sequenceDuration - gainsDelay;
        for (CountUp& c : countUps)
        {
            // A finished row keeps its final text and costs nothing more.
            if (c.elapsed >= duration)
                continue;
            c.elapsed += seconds * speedFactor;
            // Capped at 1, so the last update lands on the full value even when the frame
            // overshoots the end.
            const float t = duration > 0 ? std::min(1.0f, c.elapsed / duration) : 1.0f;
            // With a value of 250 and a duration of 4 seconds, one second gives t = 0.25 and 62.5,
            // shown as 62.
            const int64_t n = static_cast<int64_t>(std::floor(c.value * t));
            c.row->get_gameObject()->SetActive(n > 0);
            if (n <= 0)
                continue;
            const mrt::Ref<mrt::String> text = c.isLast ? TextFormat::Percent(static_cast<double>(n)) : TextFormat::ShortNumber(static_cast<double>(n));
            // Compares the texts, not the numbers: a shortened number can read the same for
            // several values, and the row pulses only when the player sees a change.
            if (!mrt::String::Equals(text, c.lastText))
                c.row->Pulse(pulseScale, pulseDuration);
            c.lastText = text;
            c.row->SetValueText(mrt::String::Concat(mrt::Str(kValuePrefix), text));
        }
    }

    // Raises the shown figure in jumps, one for each entry of kCounterDivisors, and lets the
    // counter roll between them.
    void YearlyEventResultPanel::StepCounter(float seconds)
    {
        constexpr int32_t steps = static_cast<int32_t>(std::size(kCounterDivisors));
        counterWait -= seconds;
        while (counterStep < steps && counterWait <= 0)
        {
            // A figure of 90000 with a divisor of 3 makes the counter roll to 30000.
            counterValue = StaticHelpers::RoundToInt(resultFigure / kCounterDivisors[counterStep]);
            RollCounterTo(counterValue);
            ++counterStep;
            // Added rather than assigned, so an overshoot is taken off the next wait: 0.1 seconds
            // late on a 0.5 second step leaves 0.4. The speed is applied here, so a wait already
            // running keeps its length after a tap.
            counterWait += counterStepTime / speedFactor;
        }
    }

    float YearlyEventResultPanel::StreamInterval() const
    {
        // A figure of 120000 gives 60000 / 120000 * 0.4 = 0.2 seconds between points; tier 3 makes
        // that 0.1 and tier 4 0.08. No positive figure means no next point, told by infinity.
        float interval = resultFigure > 0 ? static_cast<float>(60000.0 / resultFigure * 0.4) : std::numeric_limits<float>::infinity();
        const int32_t tier = bookedOffer ? bookedOffer->get_tier() : 0;
        if (tier == 3)
            interval /= 2;
        else if (tier == 4)
            interval /= 2.5f;
        return interval;
    }

    double YearlyEventResultPanel::StreamStep() const
    {
        const int32_t tier = bookedOffer ? bookedOffer->get_tier() : 0;
        // The part of the figure one point stands for. It shrinks as the interval does, so the
        // stream lasts equally long in each tier: for 120000, 24 steps of 0.2, 48 of 0.1 or 60 of
        // 0.08 seconds all make 4.8.
        return tier == 3 ? 2500 : tier == 4 ? 2000 : 5000;
    }

    void YearlyEventResultPanel::StepStream(float seconds)
    {
        streamWait -= seconds;
        // The comparison includes equality and the total starts at 0, so a figure of 10000 at 5000
        // a point gives three points: at 0, 5000 and 10000.
        while (streamTotal <= resultFigure && streamWait <= 0)
        {
            SpawnPoint();
            ++pointsSpawned;
            streamTotal += StreamStep();
            const float interval = StreamInterval();
            if (!std::isfinite(interval))
            {
                // A figure of zero still gets its one point; the infinite total then keeps the
                // loop from running again on later frames.
                streamTotal = std::numeric_limits<double>::infinity();
                break;
            }
            streamWait += interval / speedFactor;
        }
    }

    mrt::Ref<EventTierWidget> YearlyEventResultPanel::GetTierWidget(const mrt::Ref<EventOption>& offer) const
    {
        if (!offer)
            return nullptr;
        // Tiers count from 1 and the list from 0. A tier outside the list gives null, and
        // SpawnPoint then draws nothing.
        const int32_t index = offer->get_tier() - 1;
        return index >= 0 && index < tierWidgets->Count() ? (*tierWidgets)[index] : nullptr;
    }

    void YearlyEventResultPanel::ShowTier(const mrt::Ref<EventOption>& offer)
    {
        for (int32_t i = 0; i < tierWidgets->Count(); ++i)
        {
            const mrt::Ref<EventTierWidget>& widget = (*tierWidgets)[i];
            if (!widget)
                continue;
            // At most one widget matches. Without an offer they are all switched off, which also
            // clears the one from an earlier opening.
            const bool shown = offer && offer->get_tier() == i + 1;
            widget->get_gameObject()->SetActive(shown);
            if (shown)
                widget->Setup(offer);
        }
    }

    void YearlyEventResultPanel::SpawnPoint()
    {
        const mrt::Ref<EventTierWidget> tier = GetTierWidget(bookedOffer);
        if (!tier)
            return;
        const VE::Vector2 at = tier->RandomPointPosition();
        // Tier 3 uses the two side lists the other way round.
        const bool swapped = bookedOffer->get_tier() == 3;
        const mrt::Ref<Sprites>& left = swapped ? sideSpritesB : sideSpritesA;
        const mrt::Ref<Sprites>& right = swapped ? sideSpritesA : sideSpritesB;
        // With a threshold of 100, x = -150 takes the left list and x = 150 the right; exactly 100
        // or -100 still counts as the centre.
        const mrt::Ref<Sprites>& list = at.x < -tier->sideThreshold ? left : at.x > tier->sideThreshold ? right : centreSprites;
        const mrt::Ref<VE::UI::Image> point = GetPooledPoint();
        if (!point)
            return;
        // A recycled point may still hang under the widget of another tier, so the parent is set
        // each time.
        point->get_transform()->SetParent(tier->pointContainer ? tier->pointContainer : tier->get_transform(), false);
        point->get_gameObject()->SetActive(true);
        // With no sprites in the list the point keeps the sprite it already has.
        if (list && list->Count() > 0)
            point->set_sprite((*list)[VE::Random::Range(0, list->Count())]);
        // Starts fully transparent; StepFades brings it up from the fade of 0 stored by
        // GetPooledPoint.
        point->set_color(VE::Color(0, 0, 0, 0));
        if (const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(point->get_transform()))
            rect->set_anchoredPosition(at);
        point->get_transform()->set_localScale(VE::Vector3(tier->pointScale, tier->pointScale, 0));
    }

    mrt::Ref<VE::UI::Image> YearlyEventResultPanel::GetPooledPoint()
    {
        mrt::Ref<VE::UI::Image> point;
        // The pool grows by copying the template until it holds kMaxPoints, and from then on no
        // more are made.
        if (static_cast<int32_t>(pointPool.size()) < kMaxPoints)
        {
            if (!pointTemplate)
                return nullptr;
            point = mrt::As<VE::UI::Image>(VE::Object::Instantiate(pointTemplate));
        }
        else
        {
            // The oldest point moves to the new place.
            point = pointPool.front();
            // pointPool and pointFade are matched by index, so both lose their front entry
            // together.
            pointPool.erase(pointPool.begin());
            pointFade.erase(pointFade.begin());
        }
        if (point)
        {
            // Pushed to the back as the newest, with its fade restarted. This keeps the pool in
            // order of age, which the choice of the front entry relies on.
            pointPool.push_back(point);
            pointFade.push_back(0.0f);
        }
        return point;
    }

    void YearlyEventResultPanel::StepFades(float seconds)
    {
        // The share of a full fade done in this frame: with a fade time of 0.5 seconds, a frame of
        // 0.1 adds 0.2 at normal speed and twice that at speed 2.
        const float step = seconds * speedFactor / kPointFadeTime;
        for (size_t i = 0; i < pointPool.size() && i < pointFade.size(); ++i)
        {
            if (pointFade[i] >= 1.0f || !pointPool[i])
                continue;
            pointFade[i] = std::min(1.0f, pointFade[i] + step);
            // The fade runs from 0 to 1 and is scaled here, so a finished point rests at
            // kPointAlpha.
            pointPool[i]->set_color(VE::Color(0, 0, 0, kPointAlpha * pointFade[i]));
        }
    }

    void YearlyEventResultPanel::HideAllPoints()
    {
        // The points stay in the pool, ready to be used again at the next opening.
        for (const mrt::Ref<VE::UI::Image>& point : pointPool)
            if (point)
                point->get_gameObject()->SetActive(false);
    }

    bool YearlyEventResultPanel::get_IsContinueShown() const
    {
        // Asks for activity in the hierarchy, so a button under an inactive parent counts as not
        // shown.
        return continueButton && continueButton->get_gameObject()->get_activeInHierarchy();
    }

    void YearlyEventResultPanel::SetContinueShown(bool shown)
    {
        if (continueButton)
            TallowinCommonCore::CommonBehaviour::SetActiveIfChanged(continueButton, shown);
    }

    void YearlyEventResultPanel::OnContinue()
    {
        mrt::WeakRef<YearlyEventResultPanel> self{mrt::Ref<YearlyEventResultPanel>(this)};
        // Both the button and the back key come through here, so the two share the same lock.
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const mrt::Ref<YearlyEventResultPanel> panel = self.Lock())
                panel->Close();
        }));
    }

    // Only starts the transition; the closing work is in OnHidden, so it is also done when the
    // panel is hidden in another way.
    void YearlyEventResultPanel::Close() { RunScreenTransition(mrt::Str(UiStates::kInGame)); }

    void YearlyEventResultPanel::StopCounter()
    {
        // Ends the coroutine that drives the roll as well as the widget's own rolling.
        corokit::CoroutineScheduler::StopByTag(kCounterTag);
        if (const mrt::Ref<RollingNumber> rolling = mrt::As<RollingNumber>(figureCounter))
            rolling->StopRolling();
    }

    void YearlyEventResultPanel::ShowCounterText()
    {
        // The running roll is stopped before the reset, or it could write its number over the
        // cleared counter.
        corokit::CoroutineScheduler::StopByTag(kCounterTag);
        RollingNumber::ResetOn(figureCounter);
    }

    void YearlyEventResultPanel::RollCounterTo(int64_t value)
    {
        // Each step starts from where the last one stopped; its roll keeps its
        // own pace, so a fast-forward shortens only the waits between steps.
        StopCounter();
        const mrt::WeakRef<YearlyEventResultPanel> self(mrt::RefTo(this));
        // The time is read through the weak reference when the roll asks for it; a panel that is
        // gone gives 0. The tag is what StopCounter uses to find this roll.
        RollingNumber::RollOn(figureCounter, value, StepDurationProvider::FromCallable([self] {
                                  const auto panel = self.Lock();
                                  return panel ? panel->counterRollTime : 0.0f;
                              }),
                              kCounterTag);
    }

    void YearlyEventResultPanel::OnHidden()
    {
        PanelBase::OnHidden();
        // Everything that moves is stopped before the callbacks below, which may lead to other
        // screens.
        StopCounter();
        sequence->Stop();
        presenting = false;
        countUps.clear();
        HideAllPoints();
        const mrt::Ref<NoticeArgs> done = request ? request : mrt::New<NoticeArgs>();
        // Cleared before OnDone runs, so a callback that opens this panel again does not lose its
        // new request. The local reference keeps the old one alive until the end.
        request = nullptr;
        const mrt::Ref<Company> company = runningGame ? runningGame->GetCompany() : nullptr;
        // Without a request, done is an empty record, and both the removal and the callback are
        // skipped.
        if (company && done->Notification)
            company->get_NotificationQueue()->Remove(done->Notification);
        if (runningGame)
            runningGame->ResumeGame(true);
        // Comes last, when the notification is off the queue and the game has been told to resume.
        if (done->OnDone)
            done->OnDone();
    }

    void YearlyEventResultPanel::OnOutsideTap(int32_t count)
    {
        PanelBase::OnOutsideTap(count);
        // Any tap count has the same effect, and further taps do not add up. The speed holds until
        // the next OnShown sets it back to 1.
        speedFactor = fastForwardFactor;
    }

    void YearlyEventResultPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (continueButton)
            continueButton->SetText(StaticHelpers::LocaGet(mrt::Str(kContinueKey)));
    }

    void YearlyEventResultPanel::Bind(mrt::ClassBuilder<YearlyEventResultPanel>& c)
    {
        c.Field("runningGame", &YearlyEventResultPanel::runningGame);
        c.Field("continueButton", &YearlyEventResultPanel::continueButton);
        c.Field("figureCounter", &YearlyEventResultPanel::figureCounter);
        c.Field("gainsArea", &YearlyEventResultPanel::gainsArea);
        c.Field("gainRows", &YearlyEventResultPanel::gainRows);
        c.Field("pointTemplate", &YearlyEventResultPanel::pointTemplate);
        c.Field("centreSprites", &YearlyEventResultPanel::centreSprites);
        c.Field("sideSpritesB", &YearlyEventResultPanel::sideSpritesB);
        c.Field("sideSpritesA", &YearlyEventResultPanel::sideSpritesA);
        c.Field("tierWidgets", &YearlyEventResultPanel::tierWidgets);
        // The timings from here on are bound as fields like the widgets, so the scene's data can
        // set them by these names; renaming a string breaks that link.
        c.Field("sequenceDuration", &YearlyEventResultPanel::sequenceDuration);
        c.Field("introDelay", &YearlyEventResultPanel::introDelay);
        c.Field("gainsDelay", &YearlyEventResultPanel::gainsDelay);
        c.Field("counterStepTime", &YearlyEventResultPanel::counterStepTime);
        c.Field("gainRowDelay", &YearlyEventResultPanel::gainRowDelay);
        c.Field("pulseScale", &YearlyEventResultPanel::pulseScale);
        c.Field("pulseDuration", &YearlyEventResultPanel::pulseDuration);
        c.Field("fastForwardFactor", &YearlyEventResultPanel::fastForwardFactor);
        c.Field("counterRollTime", &YearlyEventResultPanel::counterRollTime);
        c.Method("OnContinue", &YearlyEventResultPanel::OnContinue);
    }

    void RegisterYearlyEventResultPanelClasses(mrt::Assembly& assembly)
    {
        assembly.Register<YearlyEventResultPanel>("Game", "YearlyEventResultPanel");
    }
}
