/*
 * Plays the report on a finished game and then either releases or discards it. OnShown pauses the
 * game, has ReleaseAwards work out the bonuses and experience, pairs the awards with bars and
 * starts the sequence. Update passes frame time to Advance, which moves the counters, bars and
 * waits and lets RunSequence take the next steps, down to the two buttons. Both buttons apply the
 * same prepared awards before the project is handed to the release rules. Showing depends on
 * order: services, staff entries, awards, ResetView, then StartSequence. OnHidden undoes what
 * OnShown set up: the pause and the popup subscription.
 */
#include "game/ui/panels/ReleaseReportPanel.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "Platform/ManagedRuntime/Exception.h"
#include "Platform/ManagedRuntime/Format.h"
#include "game/flow/AutoSave.h"
#include "game/flow/GameCreation.h"
#include "game/flow/SessionParts.h"
#include "game/model/DirectorSeams.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/foundation/ui/TextInputWidgets.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/TutorialController.h"
#include "game/rules/WeeklyProcessor.h"
#include "Platform/Injection/Container.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/staff/StaffSeams.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/widgets/ReleaseWidgets.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/Application/Time.h"
#include "managed/text-mesh/components/TextBase.h"
#include "managed/text-mesh/rtl/RtlTextSetter.h"
#include "game/flow/CameraHolder.h"
#include "managed/engine/IMGUI/GUILayout.h"

namespace Game
{
    namespace VE = VezozEngine;
    using TallowinCommonCore::CommonBehaviour;
    using TallowinCommonCore::Logger;
    using VezozEngine::TextMesh::RtlTextSetter;

    namespace
    {
        // NotedText gives a finished string for the panel's own texts and the dialog; Noted gives
        // a LocalText, which is what the notifications are built from.
        mrt::Ref<mrt::String> NotedText(const char16_t* key) { return StaticHelpers::LocaGetWithNote(mrt::Str(key), mrt::Str(ReleaseReportPanel::kNote)); }
        LocalText Noted(const char16_t* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str(ReleaseReportPanel::kNote)); }

        // A null value clears the text instead of leaving the old one on screen; a missing text
        // component is ignored.
        void SetText(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text, const mrt::Ref<mrt::String>& value)
        {
            if (text)
                RtlTextSetter::SetCanvasText(text, value ? value : mrt::Str(""));
        }

        // Compares with the object's own flag first, so asking for the state it already has makes
        // no engine call. The sequence can therefore ask for the same state repeatedly.
        void SetActive(const mrt::Ref<VE::GameObject>& go, bool active)
        {
            if (go && go->get_activeSelf() != active)
                go->SetActive(active);
        }

        template <class T> void SetActiveOf(const mrt::Ref<T>& component, bool active)
        {
            if (component)
                SetActive(component->get_gameObject(), active);
        }
    }

    // The lists, maps and awards exist from the start, so ResetView and the steps can walk them
    // without null checks, even before the first showing.
    ReleaseReportPanel::ReleaseReportPanel()
        : statCounters(mrt::New<mrt::List<mrt::Ref<StatCounterWidget>>>()),
          bonusRows(mrt::New<mrt::List<mrt::Ref<VE::TextMesh::MTX_TextBase>>>()),
          revealRows(mrt::New<mrt::List<mrt::Ref<VE::GameObject>>>()), itemAwardViewList(mrt::New<mrt::List<mrt::Ref<ExperienceBarView>>>()),
          staffEntries(mrt::New<mrt::List<mrt::Ref<StaffAwardView>>>()), itemAwardViews(mrt::New<AwardMap>()), staffAwardViews(mrt::New<AwardMap>()),
          awards(mrt::New<ReleaseAwards>())
    {
    }

    // Read afresh by the callers instead of being stored; null without a running game, which they
    // have to expect.
    mrt::Ref<Company> ReleaseReportPanel::GetCompany() const { return runningGame ? runningGame->GetCompany() : nullptr; }

    mrt::Ref<GameProject> ReleaseReportPanel::GetProject() const
    {
        const mrt::Ref<Company> company = GetCompany();
        return company ? company->currentProject : nullptr;
    }

    // Gives 0 while the pages popup is open, so Advance passes no time to the counters, bars and
    // waits and the report stands still behind it. Otherwise it is the factor set by ResetView (1)
    // or by a tap (fastForwardFactor).
    float ReleaseReportPanel::get_SpeedFactor()
    {
        if (popupPanel && popupPanel->get_IsVisible())
            return 0;
        return speedFactor;
    }

    float ReleaseReportPanel::get_SlideX() { return slideTransform ? slideTransform->get_localPosition().x : 0; }

    // Rounds to one decimal before the number is adapted to the language, so a tween value of
    // 1.4821 is shown as 1.5.
    mrt::Ref<mrt::String> ReleaseReportPanel::FormatMultiplier(double x)
    {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.1f", x);
        return StaticHelpers::FormatArgs(StaticHelpers::LocaGet(mrt::Str(kMultiplierKey)), {mrt::Str(kMultiplierPrefix) + LanguageNumber(digits)});
    }

    void ReleaseReportPanel::ShowMultiplier(double x)
    {
        multiplierShown = x;
        SetText(multiplierText, FormatMultiplier(x));
    }

    // Sets x from the progress instead of adding to it, so repeated calls with the same progress
    // do no harm; y and z stay. With no curve and an offset of 200, progress 0.5 puts x at 100.
    void ReleaseReportPanel::SlideStep(float progress)
    {
        if (!slideTransform)
            return;
        const float amount = slideCurve ? slideCurve->Evaluate(progress) : progress;
        VE::Vector3 p = slideTransform->get_localPosition();
        p.x = static_cast<float>(slideOffsetX) * amount;
        slideTransform->set_localPosition(p);
    }

    // Brings the view back to its state before the first step. It has to run after
    // BuildStaffEntries, so that the new entries become transparent too, and before StartSequence,
    // since it stops the sequence. The slide position is not touched here; OnShown sets that.
    void ReleaseReportPanel::ResetView()
    {
        sequence->Stop();
        sequence->ResetClock();
        // Tweens left from an earlier run would go on writing the multiplier text, and Advance
        // would go on moving the old bars.
        tweens.clear();
        toReveal.clear();
        rowsRunning = false;
        // Bars are made transparent, not inactive: RevealAward later fades the same objects from 0
        // to 1.
        for (const mrt::Ref<ExperienceBarView>& view : *itemAwardViewList)
            if (view)
                view->SetAlphaNow(0);
        for (const mrt::Ref<StaffAwardView>& view : *staffEntries)
            if (view)
                view->SetAlphaNow(0);
        for (const mrt::Ref<StatCounterWidget>& counter : *statCounters)
            SetActiveOf(counter, false);
        for (const auto& row : *bonusRows)
            SetActiveOf(row, false);
        SetActiveOf(releaseButton, false);
        SetActiveOf(discardButton, false);
        ShowMultiplier(1.0);
        SetActive(bonusArea, false);
        for (const mrt::Ref<VE::GameObject>& row : *revealRows)
            SetActive(row, false);
        SetActive(awardsArea, false);
        SetActive(captionArea, false);
        // Ends a fast-forward from an earlier run; nothing else sets the factor back to 1.
        speedFactor = 1.0f;
        SetText(captionText, mrt::Str(""));
    }

    // Destroys what is under the parent, whether or not it is in staffEntries, and empties the
    // list even without a parent.
    void ReleaseReportPanel::ClearStaffEntries()
    {
        if (staffEntryParent)
        {
            // The template may itself sit under the parent. Destroying it would leave
            // BuildStaffEntries nothing to copy at the next showing.
            const VE::GameObject* keep = staffEntryTemplate ? staffEntryTemplate->get_gameObject().Get() : nullptr;
            // Counting down keeps the remaining indices valid should a child leave the parent at
            // once.
            for (int32_t i = staffEntryParent->get_childCount() - 1; i >= 0; --i)
            {
                const mrt::Ref<VE::GameObject> child = staffEntryParent->GetChild(i)->get_gameObject();
                if (child.Get() != keep)
                    VE::Object::Destroy(child);
            }
        }
        staffEntries->Clear();
    }

    // Makes one card per staff member, in the order of the company's staff list. That order
    // matters: PrepareReport gives staff award i to entry i.
    void ReleaseReportPanel::BuildStaffEntries()
    {
        ClearStaffEntries();
        const mrt::Ref<Company> company = GetCompany();
        if (!company || !staffEntryTemplate)
            return;
        for (const mrt::Ref<Character>& member : *company->staff)
        {
            const auto entry = mrt::As<StaffAwardView>(VE::Object::Instantiate(staffEntryTemplate));
            if (!entry)
                continue;
            // OnElementAwake switches the template off, so its copies start inactive.
            entry->get_gameObject()->SetActive(true);
            entry->SetCharacter(member);
            if (staffEntryParent)
                entry->get_transform()->SetParent(staffEntryParent, false);
            // Comes after the parenting, so whatever that does to the scale is overwritten.
            entry->get_transform()->set_localScale(VE::Vector3(1, 1, 1));
            staffEntries->Add(entry);
        }
    }

    // Pairs award i with view i. A pair that cannot be made is logged and left out: with three
    // awards and two views, awards 0 and 1 are mapped and award 2 is reported with its index. A
    // left-out award has no bar but is still applied, because Release and Discard work from
    // allAwards and not from these maps.
    template <class TView>
    void ReleaseReportPanel::MapAwardsToViews(AwardMap& map, const mrt::Ref<ReleaseAwards::Awards>& list,
                                             const mrt::Ref<mrt::List<mrt::Ref<TView>>>& views)
    {
        const mrt::Ref<Logger> log = Logger::For<ReleaseReportPanel>();
        if (!list)
            return;
        for (int32_t i = 0; i < list->Count(); ++i)
        {
            const mrt::Ref<ExperienceAward>& award = (*list)[i];
            if (!award)
                log->Error(mrt::Str(kMissingAward));
            else if (!views || i >= views->Count())
                log->Error(mrt::Format(mrt::Str(kNoViewForAward), award->ToString(), i));
            else if (!(*views)[i])
                log->Error(mrt::Format(mrt::Str(kEmptyViewSlot), award->ToString()));
            else
                map.Add(award, (*views)[i]);
        }
    }

    // Works out the awards for the current project and fills the two maps the Awards step reads.
    // The staff entries must already be built. Without experience levels it stops early with both
    // maps empty, and the report then goes from the slide to its buttons without bars.
    void ReleaseReportPanel::PrepareReport()
    {
        const mrt::Ref<Company> company = GetCompany();
        awards->company = company;
        // A registry set beforehand stays.
        if (!awards->registry)
            awards->registry = dataRegistry;
        // New maps for each showing, so that no award or destroyed entry of an earlier project is
        // revealed again.
        itemAwardViews = mrt::New<AwardMap>();
        staffAwardViews = mrt::New<AwardMap>();
        if (!awards->levels)
            return;
        awards->Prepare();
        try
        {
            MapAwardsToViews(*itemAwardViews, awards->itemAwards, itemAwardViewList);
            MapAwardsToViews(*staffAwardViews, awards->staffAwards, staffEntries);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            // The report still opens and its buttons still come: the game is
            // paused, and the awards are applied whether they show or not.
            const mrt::Ref<Logger> log = Logger::For<ReleaseReportPanel>();
            log->Error(mrt::Str(kMappingFailed) + e.Get()->GetMessage());
            log->Error(mrt::Str(kItemAwardsPrefix) + ReleaseAwards::Describe(awards->itemAwards));
            log->Error(mrt::Str(kStaffAwardsPrefix) + ReleaseAwards::Describe(awards->staffAwards));
            // Either map may be half filled at this point, so both are replaced; the Awards step
            // then has nothing to reveal and shows the buttons straight away.
            itemAwardViews = mrt::New<AwardMap>();
            staffAwardViews = mrt::New<AwardMap>();
        }
    }

    void ReleaseReportPanel::UpdateTitle()
    {
        const mrt::Ref<GameProject> project = GetProject();
        const mrt::Ref<mrt::String> name = project && project->name ? project->name : mrt::Str("");
        SetText(titleText, name + mrt::Str(kTitleSeparator) + NotedText(kTitleKey));
    }

    // The title row gives way to the input field while the name is being typed.
    void ReleaseReportPanel::SetNameEditing(bool editing) { SetActive(titleRow, !editing); }

    // Takes the typed name over into the project. It runs when editing ends and again from
    // Release, so text still in the field when the button is pressed is not lost.
    void ReleaseReportPanel::UpdateName()
    {
        const mrt::Ref<GameProject> project = GetProject();
        if (!project || !nameInput)
            return;
        const mrt::Ref<mrt::String> text = nameInput->GetText();
        // Leaving the field without a change must not mark the name as edited, so this comes
        // before the flag is set.
        if (mrt::String::Equals(text, project->name))
            return;
        if (project->details)
            project->details->NameEdited = true;
        project->name = text;
        UpdateTitle();
    }

    // Starts from the first step with the counters at their beginning. It leaves the tweens, the
    // speed factor and the visible parts alone, so both callers run ResetView first. The total
    // starts at 1.0 because the bonus parts are added to it.
    void ReleaseReportPanel::StartSequence()
    {
        sequence->Start();
        sequence->ResetClock();
        bonusIndex = 0;
        runningTotal = 1.0;
        toReveal.clear();
        revealIndex = 0;
    }

    void ReleaseReportPanel::PlayReportSound()
    {
        if (sound)
            sound->Play(mrt::Str(kReportSound), kReportVolume, 0);
    }

    // Gives the view its award before the fade and the fill begin. The fill target is a fraction
    // of one level: a start of 80 with 50 gained gives 1.3, which is past 1 because the award
    // crosses a level mark.
    void ReleaseReportPanel::RevealAward(const PendingAward& pending)
    {
        if (sound)
            sound->Play(mrt::Str(kAwardSound), kAwardVolume, 0);
        pending.view->SetUp(pending.award);
        pending.view->FadeTo(0, 1);
        pending.view->AnimateFillTo((pending.award->progressBefore + pending.award->progressGained) / 100);
    }

    // Opens the award rows on a clock of their own, alongside the bars that RunSequence reveals.
    // It opens rows until one has to wait, so a long frame or a skip can open several in one call.
    void ReleaseReportPanel::StepRows(float reportSeconds, bool skip)
    {
        if (!rowsRunning)
            return;
        rowSequence->Skipping = skip;
        rowSequence->PassTime(reportSeconds);
        while (!rowSequence->IsWaiting())
        {
            // Exactly nine mapped item awards leave the last row closed: of four rows, rows 0 to 2
            // open.
            if (rowIndex >= revealRows->Count() ||
                (itemAwardViews->Count() == 9 && rowIndex == revealRows->Count() - 1))
            {
                rowsRunning = false;
                return;
            }
            SetActive((*revealRows)[rowIndex], true);
            ++rowIndex;
            // Three times the pause between two bars, so about one row opens for every three bars:
            // with a stagger of 0.1 s, rows come at 0, 0.3 and 0.6 s.
            rowSequence->Wait(staggerDelay * 3);
        }
    }

    // Runs steps until one has to wait. A step names its successor before it waits, so a return in
    // the middle resumes at the right place on a later frame, and steps without a wait follow each
    // other within one frame. Reaching Done ends up in the default branch, which leaves the
    // sequence running but idle.
    void ReleaseReportPanel::RunSequence(float factor, float realNow)
    {
        // An infinite speed factor is the sign to skip: waits fall through, the slide jumps to its
        // end and the report sound is left out.
        const bool skip = std::isinf(factor);
        sequence->Skipping = skip;
        while (sequence->IsRunning())
        {
            if (sequence->IsWaiting())
                return;
            switch (sequence->StepAs<Step>())
            {
                case Step::StartDelay:
                    sequence->GoTo(Step::CountUp);
                    if (sequence->Wait(startDelay))
                        return;
                    break;
                case Step::CountUp:
                {
                    SetActive(captionArea, true);
                    const mrt::Ref<Company> company = GetCompany();
                    const mrt::Ref<GameProject> project = GetProject();
                    if (project)
                    {
                        // Topic first, then up to two genres, each with a separator in front; a
                        // missing part is left out.
                        mrt::Ref<mrt::String> caption = project->topic ? project->topic->get_DisplayName() : mrt::Str("");
                        if (project->genre)
                            caption = caption + mrt::Str(kCaptionSeparator) + project->genre->get_DisplayName();
                        if (project->secondGenre)
                            caption = caption + mrt::Str(kCaptionSeparator) + project->secondGenre->get_DisplayName();
                        SetText(captionText, caption);
                    }
                    // A mark means that no released game has more points, so a tie keeps it:
                    // against earlier games with 40 and 55, a new 55 is marked and a 54 is not.
                    // Without released games there is nothing to beat and both marks stay off.
                    bool firstMark = false, secondMark = false;
                    if (company && project && company->releasedGames && company->releasedGames->Count() > 0)
                    {
                        firstMark = secondMark = true;
                        for (const mrt::Ref<GameProject>& game : *company->releasedGames)
                        {
                            if (game && game->techPoints > project->techPoints)
                                firstMark = false;
                            if (game && game->designPoints > project->designPoints)
                                secondMark = false;
                        }
                    }
                    // Technology first, design second, the order in which OnElementAwake hands out
                    // the two icons. Counters past the second are not shown.
                    const double totals[2] = {project ? double(project->techPoints) : 0.0, project ? double(project->designPoints) : 0.0};
                    const bool marks[2] = {firstMark, secondMark};
                    for (int32_t i = 0; i < statCounters->Count() && i < 2; ++i)
                        if (const mrt::Ref<StatCounterWidget>& counter = (*statCounters)[i])
                        {
                            SetActiveOf(counter, true);
                            counter->AnimateTo(totals[i], marks[i], countUpDuration);
                        }
                    sequence->GoTo(Step::BonusArea);
                    if (!skip)
                    {
                        // A pages panel about to open freezes the report; its close plays the sound.
                        if (!(popupPanel && popupPanel->get_IsPending()))
                            PlayReportSound();
                    }
                    // Covers the counting itself and the pause after it, so the bonus area does
                    // not open over numbers that are still moving.
                    if (sequence->Wait(countUpDuration + afterCountPause))
                        return;
                    break;
                }
                case Step::BonusArea:
                    SetActive(bonusArea, true);
                    // Not skipped: with an infinite factor it lasts one frame.
                    sequence->GoTo(Step::Bonuses);
                    sequence->Hold(stepPause);
                    return;
                // Stays on this step and shows one bonus per pass until the bonuses or the rows
                // run out. With parts 0.2 and 0.3 the total goes 1.0, 1.2, 1.5, and the two tweens
                // run from 1.0 to 1.2 and from 1.2 to 1.5.
                case Step::Bonuses:
                {
                    const int32_t count = awards->bonuses ? awards->bonuses->Count() : 0;
                    // With fewer rows than bonuses the rest still count in the
                    // multiplier; the report goes on to its buttons.
                    if (awards->multiplier == 1.0 || bonusIndex >= count || bonusRows->Count() < bonusIndex + 1)
                    {
                        sequence->GoTo(Step::Slide);
                        // The start is kept on the same scaled clock that the Slide step reads. A
                        // skip does not use the clock, and real time multiplied by infinity would
                        // be of no use as a start.
                        slideStartClock = skip ? 0 : realNow * factor;
                        break;
                    }
                    const mrt::Ref<ReleaseBonus>& bonus = (*awards->bonuses)[bonusIndex];
                    const double previous = runningTotal;
                    runningTotal += bonus->part;
                    const auto& row = (*bonusRows)[bonusIndex];
                    SetActiveOf(row, true);
                    SetText(row, bonus->label);
                    // Puts the text on the exact total reached so far; the tween first writes to
                    // it on the next frame.
                    ShowMultiplier(previous);
                    if (sound)
                        sound->Play(mrt::Str(kBonusSound), kBonusVolume, 0);
                    tweens.push_back(BonusTween{previous, runningTotal, 0});
                    ++bonusIndex;
                    // One wait per bonus row.
                    if (sequence->Wait(stepPause))
                        return;
                    break;
                }
                case Step::Slide:
                {
                    float t = 1;
                    if (!skip && slideDuration > 0)
                    {
                        const float clock = realNow * factor;
                        // With a factor of 1, a start at 100 and a duration of 0.5, a clock of
                        // 100.25 gives 0.5. If a tap raises the factor from 1 to 4 in the middle,
                        // the clock leaps to about 400 and the clamp simply ends the slide. A
                        // clock that is not finite also counts as the end.
                        t = std::isfinite(clock) ? std::clamp((clock - slideStartClock) / slideDuration, 0.0f, 1.0f) : 1.0f;
                    }
                    SlideStep(t);
                    // Returns without setting a wait, so the next frame comes back here and moves
                    // the slide on.
                    if (t < 1)
                        return;
                    SetActive(awardsArea, true);
                    rowsRunning = true;
                    rowIndex = 0;
                    rowSequence->ResetClock();
                    // Passes no time; it is called so that the first row opens in this frame,
                    // before the first bar is revealed in it.
                    StepRows(0, skip);
                    toReveal.clear();
                    // Item awards are queued before staff awards and so are revealed first. The
                    // cast is there to call Get through the const pointer; the map is not changed.
                    for (const AwardMap* map : {itemAwardViews.Get(), staffAwardViews.Get()})
                        for (const mrt::Ref<ExperienceAward>& award : map->Keys())
                            toReveal.push_back(PendingAward{award, const_cast<AwardMap*>(map)->Get(award)});
                    revealIndex = 0;
                    sequence->GoTo(Step::Awards);
                    break;
                }
                case Step::Awards:
                    // The queue is walked by index and kept when finished, because Advance goes on
                    // animating the views in it after the buttons have appeared.
                    if (revealIndex >= toReveal.size())
                    {
                        sequence->GoTo(Step::Done);
                        SetActiveOf(releaseButton, true);
                        SetActiveOf(discardButton, true);
                        if (appRoot)
                            appRoot->SetFrameRateMode(0);
                        return;
                    }
                    // The index moves on before the wait, so the next pass takes the next award.
                    RevealAward(toReveal[revealIndex++]);
                    if (sequence->Wait(staggerDelay))
                        return;
                    break;
                default:
                    return;
            }
        }
    }

    // Passes one frame on to everything that moves, and to the main sequence last. frameSeconds is
    // scaled by the speed factor, while realNow goes unscaled to RunSequence, where the slide
    // needs it.
    void ReleaseReportPanel::Advance(float frameSeconds, float realNow)
    {
        const float factor = get_SpeedFactor();
        const bool skip = std::isinf(factor);
        // Zero times an infinite factor would be NaN and spoil the clocks it is added to, so a
        // frame without time is kept at exactly 0.
        const float report = frameSeconds == 0 ? 0 : frameSeconds * factor;
        for (const mrt::Ref<StatCounterWidget>& counter : *statCounters)
            if (counter)
                counter->Advance(report);
        for (const PendingAward& p : toReveal)
            p.view->Advance(report);
        // The bonus tweens keep engine time whatever the factor.
        for (BonusTween& tween : tweens)
        {
            tween.elapsed += frameSeconds;
            const float t = bonusTweenDuration > 0 ? std::min(1.0f, tween.elapsed / bonusTweenDuration) : 1.0f;
            // When tweens overlap, as after a skip that starts them all in one frame, the last one
            // in the list writes last. The text therefore settles on the final total.
            ShowMultiplier(tween.from + (tween.to - tween.from) * t);
        }
        // Finished tweens go only after the loop, so their end value has been shown once. A
        // duration of 0 shows the end value and is removed in the same frame.
        std::erase_if(tweens, [this](const BonusTween& t) { return t.elapsed >= bonusTweenDuration; });
        // Has to come before the return below: the rows go on opening while the main sequence
        // waits between two bars.
        StepRows(report, skip);
        sequence->PassTime(report);
        if (sequence->IsWaiting())
            return;
        RunSequence(factor, realNow);
    }

    // The action holds the panel weakly, so it does not keep a closed panel alive and does nothing
    // if the panel is gone.
    void ReleaseReportPanel::OnReleaseButton()
    {
        const mrt::WeakRef<ReleaseReportPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const auto panel = self.Lock())
                panel->Release();
        }));
    }

    // Leads to the question, not to the discard itself.
    void ReleaseReportPanel::OnDiscardButton()
    {
        const mrt::WeakRef<ReleaseReportPanel> self(mrt::RefTo(this));
        ButtonWidget::InvokeLocked(mrt::Action<>::FromCallable([self] {
            if (const auto panel = self.Lock())
                panel->ConfirmDiscard();
        }));
    }

    // The order matters. The name is taken over while the project is still the current one; the
    // awards are applied before the notices, since applying is what fills the raises and the
    // top-level members; and the save is requested after the release, so that it includes it.
    void ReleaseReportPanel::Release()
    {
        if (sound)
            sound->PlayClick();
        UpdateName();
        ReleaseAwards::ApplyAwards(awards->allAwards);
        if (const mrt::Ref<Company> company = GetCompany())
            ScheduleAwardNotices(*company, *awards);
        ReleaseProject();
        if (autoSave)
            autoSave->AutoSaveSoon();
        CloseToGame();
    }

    // Schedules at most two notifications, one listing the raises and one the members at the top
    // level, with one line per entry. An empty list schedules nothing.
    void ReleaseReportPanel::ScheduleAwardNotices(Company& company, const ReleaseAwards& awards)
    {
        // The fifth entry (index 4) gets a different prefix from the rest.
        const auto prefix = [](int32_t i) { return mrt::Str(i == 4 ? kSecondLinePrefix : kLineSeparator); };
        if (awards.salaryRaises->Count() > 0)
        {
            LocalText text = Noted(kRaiseIntroKey) + LocalText(mrt::Str(kLineSeparator));
            for (int32_t i = 0; i < awards.salaryRaises->Count(); ++i)
            {
                const SalaryRaise& r = *(*awards.salaryRaises)[i];
                // The raise is already part of the salary by now, so the old salary is worked out
                // backwards: a salary of 60000 after a raise of 10000 is listed as 50000, 10000,
                // 60000.
                text = text + LocalText::Format(mrt::Str(kRaiseLine), {prefix(i), r.member->NameText(), LocalText::ShortNumber(r.member->salary - r.raise),
                                                                       LocalText::ShortNumber(r.raise), LocalText::ShortNumber(r.member->salary)});
            }
            auto n = mrt::New<Notification>(Noted(kRaiseHeaderKey), text);
            n->type = kRaiseType;
            company.scheduledNotifications->Add(n);
        }
        if (awards.topLevelMembers->Count() > 0)
        {
            LocalText text = Noted(kTopLevelIntroKey) + LocalText(mrt::Str(kLineSeparator));
            for (int32_t i = 0; i < awards.topLevelMembers->Count(); ++i)
                text = text + LocalText::Format(mrt::Str(kTopLevelLine), {prefix(i), (*awards.topLevelMembers)[i]->NameText()});
            auto n = mrt::New<Notification>(Noted(kTopLevelHeaderKey), text);
            n->type = kTopLevelType;
            company.scheduledNotifications->Add(n);
        }
    }

    // Changes nothing by itself: the project is discarded only from the confirming handler.
    // Without a dialog panel the press has no effect beyond its click.
    void ReleaseReportPanel::ConfirmDiscard()
    {
        if (sound)
            sound->PlayClick();
        const mrt::WeakRef<ReleaseReportPanel> self(mrt::RefTo(this));
        // Held separately so that the cancel handler can play its click without needing the panel.
        const mrt::Ref<ISoundService> click = sound;
        const mrt::Ref<IDialogPanel> dialog = appRoot && appRoot->Panels ? appRoot->Panels->GetPanel<IDialogPanel>() : nullptr;
        if (!dialog)
            return;
        dialog->ShowWithDefaultButtons(
            NotedText(kDiscardTitleKey), NotedText(kDiscardTextKey) + mrt::Str(kLineSeparator) + NotedText(kDiscardWarningKey), mrt::Str(""),
            [self] {
                if (const auto panel = self.Lock())
                    panel->Discard();
            },
            [click] {
                if (click)
                    click->PlayClick();
            },
            true);
    }

    // Unlike Release, it does not take over the typed name and does not ask for a save.
    void ReleaseReportPanel::Discard()
    {
        if (sound)
            sound->PlayClick();
        // Experience is earned either way; raises gathered here are not announced.
        ReleaseAwards::ApplyAwards(awards->allAwards);
        DiscardProject();
        CloseToGame();
    }

    // Starts the change of screen; the clean-up and the resuming of the game are in OnHidden.
    void ReleaseReportPanel::CloseToGame() { RunScreenTransition(mrt::Str(UiStates::kInGame)); }

    // Does nothing without a company, a current project or the rules, so the caller can go on to
    // close the panel in each case.
    void ReleaseReportPanel::ReleaseProject()
    {
        const mrt::Ref<Company> company = GetCompany();
        if (company && company->currentProject && releaseRules)
            releaseRules->ReleaseGame(company.Get());
    }

    void ReleaseReportPanel::DiscardProject()
    {
        const mrt::Ref<Company> company = GetCompany();
        if (company && company->currentProject && releaseRules)
            releaseRules->DiscardGame(company.Get());
    }

    void ReleaseReportPanel::OnNameEditStarted()
    {
        if (sound)
            sound->PlayClick();
        SetNameEditing(true);
    }

    // The title row comes back first; UpdateName then rewrites its text if the name has changed.
    void ReleaseReportPanel::OnNameEditEnded()
    {
        SetNameEditing(false);
        UpdateName();
    }

    // Makes up for the sound that the CountUp step holds back while the popup is pending. A popup
    // closing over a hidden report stays silent.
    void ReleaseReportPanel::OnPopupClosed()
    {
        if (get_IsVisible())
            PlayReportSound();
    }

    // The raised factor holds until ResetView; if it is infinite, the rest of the report is
    // skipped.
    void ReleaseReportPanel::OnOutsideTap(int32_t) { speedFactor = fastForwardFactor; }

    void ReleaseReportPanel::OnLanguageChanged()
    {
        PanelBase::OnLanguageChanged();
        if (releaseButton)
            releaseButton->SetText(NotedText(kReleaseCaptionKey));
    }

    // Collects the views and connects the handlers once, before the first showing. Services are
    // left to ResolveServices, which runs when the panel is shown.
    void ReleaseReportPanel::OnElementAwake()
    {
        PanelBase::OnElementAwake();
        popupPanel = mrt::As<NotificationPagesPanel>(FindPanel(mrt::TypeOf<NotificationPagesPanel>::Get()));
        itemAwardViewList->Clear();
        // Inactive bars are wanted too, as their area may be closed at this time. Staff cards are
        // also experience bars and have a list of their own, so they are left out. The order found
        // here decides which item award a bar gets.
        if (const auto views = get_gameObject()->GetComponentsInChildren<ExperienceBarView>(true))
            for (const mrt::Ref<ExperienceBarView>& view : *views)
                if (!mrt::As<StaffAwardView>(view))
                    itemAwardViewList->Add(view);
        // The template serves for copying and should not appear as an entry itself;
        // BuildStaffEntries switches the copies on.
        if (staffEntryTemplate)
            staffEntryTemplate->get_gameObject()->SetActive(false);
        // The panel holds its buttons and they hold these handlers, so a strong reference here
        // would form a ring that keeps the panel alive.
        const mrt::WeakRef<ReleaseReportPanel> self(mrt::RefTo(this));
        if (releaseButton)
            releaseButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const auto panel = self.Lock())
                    panel->OnReleaseButton();
            }));
        if (discardButton)
            discardButton->BindClick(ButtonWidget::Handler::FromCallable([self] {
                if (const auto panel = self.Lock())
                    panel->OnDiscardButton();
            }));
        if (statCounters->Count() > 0 && (*statCounters)[0])
            (*statCounters)[0]->SetIcon(firstStatIcon);
        if (statCounters->Count() > 1 && (*statCounters)[1])
            (*statCounters)[1]->SetIcon(secondStatIcon);
        if (nameInput)
        {
            nameInput->Focused = mrt::Action<>::FromCallable([self] {
                if (const auto panel = self.Lock())
                    panel->OnNameEditStarted();
            });
            nameInput->EditEnded = mrt::Action<>::FromCallable([self] {
                if (const auto panel = self.Lock())
                    panel->OnNameEditEnded();
            });
        }
        // Kept in a field because OnShown and OnHidden must remove the very handler that was
        // added.
        popupHandler = mrt::Action<>::FromCallable([self] {
            if (const auto panel = self.Lock())
                panel->OnPopupClosed();
        });
    }

    // Fills only what is still empty, so it can run at each showing and leaves services set
    // beforehand in place.
    void ReleaseReportPanel::ResolveServices()
    {
        if (!runningGame)
            runningGame = RootRunningGame();
        const mrt::Ref<IGameSession> session = mrt::As<IGameSession>(runningGame);
        FillMakingLinks(session.Get(), creation, autoSave);
        if (const DirectorServices* services = SessionParts::ServicesOf(session.Get()))
        {
            // The weekly processor is what carries out the release and the discard for this panel.
            if (!releaseRules)
                releaseRules = services->WeeklyProcessor;
            if (!dataRegistry)
                dataRegistry = services->DataRegistry;
            if (!tutorial)
                tutorial = services->Tutorial;
            if (!container)
                container = services->Container;
        }
        // Comes last, since it passes on the services found above.
        if (runningGame)
            ConnectAwards(*awards, dataRegistry, tutorial, container);
    }

    void ReleaseReportPanel::ShowReportHint(TutorialController* tutorial)
    {
        if (tutorial)
            tutorial->ShowHintNumber(kReportHint);
    }

    // Works on the awards it is given and fills only their empty links. Without a container the
    // registry, hint, texts and logger are still set, while levels, rules and processor stay as
    // they are.
    void ReleaseReportPanel::ConnectAwards(ReleaseAwards& awards, const mrt::Ref<GameDataRegistry>& registry,
                                           const mrt::Ref<TutorialController>& tutorial, const mrt::Ref<injection::Container>& c)
    {
        if (!awards.registry)
            awards.registry = registry;
        if (!awards.showMaxLevelHint)
        {
            // Held weakly, so the awards do not keep the tutorial alive; once it is gone the hint
            // does nothing.
            const mrt::WeakRef<TutorialController> hints(tutorial);
            awards.showMaxLevelHint = [hints] {
                if (const auto t = hints.Lock())
                    t->ShowStaffMaxLevelHint();
            };
        }
        if (!awards.localize)
            awards.localize = [](const mrt::Ref<mrt::String>& key) { return StaticHelpers::LocaGetWithNote(key, mrt::Str(kNote)); };
        if (!awards.logger)
            awards.logger = Logger::For<ReleaseReportPanel>();
        if (!c)
            return;
        // Asks for the binding first, so a type that is not bound leaves its link empty instead of
        // being resolved. PrepareReport checks for missing levels.
        if (!awards.levels && c->HasBinding(mrt::TypeOf<ExperienceLevels>::Get()))
            awards.levels = c->Resolve<ExperienceLevels>();
        if (!awards.rules && c->HasBinding(mrt::TypeOf<IReleaseRules>::Get()))
            awards.rules = c->Resolve<IReleaseRules>();
        if (!awards.processor && c->HasBinding(mrt::TypeOf<IReleaseProcessor>::Get()))
            awards.processor = c->Resolve<IReleaseProcessor>();
    }

    void ReleaseReportPanel::OnElementStart()
    {
        PanelBase::OnElementStart();
        // The panel may be shown before its start runs. Without this check the start would hide a
        // report that has just opened.
        if (!shownSinceWake)
            SetVisible(false);
    }

    // Sets up one showing. The services come first because everything after them reads the
    // company, and ResetView follows the building of entries and awards because it hides them.
    void ReleaseReportPanel::OnShown(const mrt::Ref<mrt::Object>& argument)
    {
        PanelBase::OnShown(argument);
        shownSinceWake = true;
        ResolveServices();
        // An argument that is missing or of another kind becomes an empty request without a
        // callback.
        request = mrt::As<ReleaseArgs>(argument);
        if (!request)
            request = mrt::New<ReleaseArgs>();
        // Paired with the ResumeGame in OnHidden.
        if (runningGame)
            runningGame->PauseGame(true);
        SetNameEditing(false);
        BuildStaffEntries();
        PrepareReport();
        ShowReportHint(tutorial.Get());
        ResetView();
        StartSequence();
        const mrt::Ref<GameProject> project = GetProject();
        if (nameInput)
            nameInput->SetText(project && project->name ? project->name : mrt::Str(""));
        UpdateTitle();
        SlideStep(0);
        if (slideTransform)
        {
            // Puts x at exactly 0 whatever the curve gives at its start: a curve that begins at
            // 0.1 with an offset of 200 would have left it at 20.
            VE::Vector3 p = slideTransform->get_localPosition();
            p.x = 0;
            slideTransform->set_localPosition(p);
        }
        // The office camera comes back from where the decision button moved it.
        if (!VE::Object::op_Implicit(cameraHolder))
            cameraHolder = VE::Object::FindObjectOfType<CameraHolder>();
        if (VE::Object::op_Implicit(cameraHolder))
            cameraHolder->set_Shifted(false);
        if (popupPanel)
        {
            // Removing first keeps a single subscription if the panel is shown twice without being
            // hidden, so the sound plays once.
            popupPanel->Closed.Remove(popupHandler);
            popupPanel->Closed.Add(popupHandler);
        }
    }

    // Runs for a release and a discard alike. The sequence is stopped first, and the request's
    // callback runs while the game is still paused.
    void ReleaseReportPanel::OnHidden()
    {
        PanelBase::OnHidden();
        sequence->Stop();
        const mrt::Ref<Company> company = GetCompany();
        if (company && dataRegistry)
            dataRegistry->UnlockNewResearchItems(company.Get());
        if (company)
        {
            // So that the report does not open a second time.
            const auto isReport = [](const mrt::Ref<Notification>& n) { return n && n->header && n->header->View() == std::u16string_view(kReportKind); };
            // Cleans both the waiting and the scheduled notices; counting down keeps the indices
            // right while entries are removed.
            for (const auto& list : {company->notificationQueue, company->scheduledNotifications})
                if (list)
                    for (int32_t i = list->Count() - 1; i >= 0; --i)
                        if (isReport((*list)[i]))
                            list->RemoveAt(i);
        }
        if (request && request->OnDone)
            request->OnDone();
        if (runningGame)
            runningGame->ResumeGame(true);
        if (popupPanel)
            popupPanel->Closed.Remove(popupHandler);
        // The delayed call holds the creation service and not the panel, so it still works if the
        // panel is gone by then.
        const mrt::Ref<IGameCreation> making = creation;
        AppRoot::RunAfterFrames([making] {
            if (making)
                making->AdvanceCreationStep();
        });
    }

    // The waits, counters and bars run on frame time; the slide alone is measured on the real-time
    // clock.
    void ReleaseReportPanel::Update()
    {
        PanelBase::Update();
        Advance(VE::Time::get_deltaTime(), VE::Time::get_realtimeSinceStartup());
    }

    void ReleaseReportPanel::OnGUI()
    {
        if (!appRoot || !appRoot->get_ShowDebugGui())
            return;
        if (VE::GUILayout::Button(mrt::Str("Restart the report")))
        {
            // Replays the awards already prepared; nothing is worked out again or applied.
            ResetView();
            StartSequence();
        }
    }

    // Makes the links, timings and view parts known to the runtime under the given names; a member
    // renamed in C++ keeps its old name there until the string is changed too. What the panel
    // builds for itself, such as the award maps and the staff entries, is not listed.
    void ReleaseReportPanel::Bind(mrt::ClassBuilder<ReleaseReportPanel>& c)
    {
        c.Field("runningGame", &ReleaseReportPanel::runningGame);
        c.Field("creation", &ReleaseReportPanel::creation);
        c.Field("autoSave", &ReleaseReportPanel::autoSave);
        c.Field("releaseRules", &ReleaseReportPanel::releaseRules);
        c.Field("dataRegistry", &ReleaseReportPanel::dataRegistry);
        c.Field("tutorial", &ReleaseReportPanel::tutorial);
        c.Field("container", &ReleaseReportPanel::container);
        c.Field("cameraHolder", &ReleaseReportPanel::cameraHolder);
        c.Field("titleText", &ReleaseReportPanel::titleText);
        c.Field("staffEntryTemplate", &ReleaseReportPanel::staffEntryTemplate);
        c.Field("staffEntryParent", &ReleaseReportPanel::staffEntryParent);
        c.Field("bonusArea", &ReleaseReportPanel::bonusArea);
        c.Field("releaseButton", &ReleaseReportPanel::releaseButton);
        c.Field("discardButton", &ReleaseReportPanel::discardButton);
        c.Field("startDelay", &ReleaseReportPanel::startDelay);
        c.Field("countUpDuration", &ReleaseReportPanel::countUpDuration);
        c.Field("afterCountPause", &ReleaseReportPanel::afterCountPause);
        c.Field("stepPause", &ReleaseReportPanel::stepPause);
        c.Field("staggerDelay", &ReleaseReportPanel::staggerDelay);
        c.Field("fastForwardFactor", &ReleaseReportPanel::fastForwardFactor);
        c.Field("statCounters", &ReleaseReportPanel::statCounters);
        c.Field("bonusRows", &ReleaseReportPanel::bonusRows);
        c.Field("multiplierText", &ReleaseReportPanel::multiplierText);
        c.Field("bonusTweenDuration", &ReleaseReportPanel::bonusTweenDuration);
        c.Field("revealRows", &ReleaseReportPanel::revealRows);
        c.Field("awardsArea", &ReleaseReportPanel::awardsArea);
        c.Field("captionArea", &ReleaseReportPanel::captionArea);
        c.Field("slideTransform", &ReleaseReportPanel::slideTransform);
        c.Field("nameInput", &ReleaseReportPanel::nameInput);
        c.Field("titleRow", &ReleaseReportPanel::titleRow);
        c.Field("firstStatIcon", &ReleaseReportPanel::firstStatIcon);
        c.Field("secondStatIcon", &ReleaseReportPanel::secondStatIcon);
        c.Field("slideCurve", &ReleaseReportPanel::slideCurve);
        c.Field("slideDuration", &ReleaseReportPanel::slideDuration);
        c.Field("slideOffsetX", &ReleaseReportPanel::slideOffsetX);
        c.Field("captionText", &ReleaseReportPanel::captionText);
        c.Method("Update", &ReleaseReportPanel::Update);
        c.Method("OnGUI", &ReleaseReportPanel::OnGUI);
    }

    void RegisterReleaseReportClasses(mrt::Assembly& assembly) { assembly.Register<ReleaseReportPanel>("Game", "ReleaseReportPanel"); }
}
