/*
 * Decides whether staff actions may start, reports the points of a running analysis and applies
 * the results of finished actions. Work on the company goes through RunningCompany, and a method
 * that needs one does nothing without it. Results reach the player as notifications added to the
 * company's scheduled list, as speech on the member's view or as tutorial hints. The delegates are
 * the replaceable links to other code, and each is tested before it is called. The analysis keeps
 * its progress on the ResearchItem, so runs of different members do not mix here.
 */
#include "game/flow/StaffActionCallbacks.h"

#include <algorithm>
#include <cmath>

#include "game/foundation/core/GameConfig.h"
#include "game/flow/GameDirector.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/flow/DirectorSeams.h"
#include "game/rules/TutorialController.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // CanStartAction1 demands the start step and FinishAction1 sets the done step, so the
        // action is not on offer again while the counter stays there.
        constexpr int32_t kFlowStepStart = 1;
        constexpr int32_t kFlowStepDone = 5;
        LocalText Key(const char16_t* key) { return LocalText::Lookup(mrt::Str(key)); }
    }

    StaffActionCallbacks::StaffActionCallbacks()
    {
        // Held as a delegate so the catalogue can hand it on.
        const mrt::WeakRef<StaffActionCallbacks> self(mrt::Ref<StaffActionCallbacks>(this));
        // The capture is weak because the delegate is a member of this very object: a strong one
        // would make the object hold itself. A copy that outlives the object finds the lock empty
        // and does nothing.
        postNotice = [self](const LocalText& text) {
            if (mrt::Ref<StaffActionCallbacks> c = self.Lock())
                c->PostNotice(text);
        };
        // Emits a single point per call and uses the member unchecked, so callers must pass one.
        // TickAction4 does: without a member it has no item and returns first.
        emitPoint = [](Character* member, const mrt::Ref<mrt::String>& kind, double delay) { member->EmitPoints(kind, 1, delay); };
    }

    Company* StaffActionCallbacks::RunningCompany() const { return gameDirector ? gameDirector->Company.Get() : nullptr; }

    void StaffActionCallbacks::ShowSpeech(Character* member, const mrt::Ref<mrt::String>& text)
    {
        if (!views || !member)
            return;
        // A view that is missing or is not an ICharacterView drops the speech silently. Without a
        // config the bubble gets 2.0 seconds.
        if (const mrt::Ref<ICharacterView> view = mrt::As<ICharacterView>(views->FindOrCreateView(member, false)))
            view->ShowSpeech(text, config ? config->SpeechBubbleSeconds : 2.0);
    }

    void StaffActionCallbacks::PostNotice(const LocalText& text)
    {
        Company* company = RunningCompany();
        if (!company)
            return;
        auto n = mrt::New<Notification>(Key(kNoticeHeaderKey), text, Key(kConfirmKey));
        n->type = kNoticeTypeCode;
        company->scheduledNotifications->Add(n);
    }

    // An empty sharedCondition counts as met; the company, its office level and its step are still
    // required.
    bool StaffActionCallbacks::CanStartAction1(Character* member, Company* company)
    {
        return (!sharedCondition || sharedCondition(member)) && company && company->officeLevel >= 2 && company->stageCounter == kFlowStepStart;
    }

    bool StaffActionCallbacks::CanStartAction2(Character* member)
    {
        if (!member || !member->condition || !gameDirector)
            return false;
        const CharacterCondition& stats = *member->condition;
        // The stamp must be unhandled, above zero and strictly inside the window: one exactly
        // kEventStampWindowMs old no longer qualifies. The test above zero keeps an unset stamp of
        // 0 out early in a game, when the elapsed time minus the window is negative.
        return !stats.StampHandled && stats.EventStampMs > 0 && stats.EventStampMs > gameDirector->ElapsedGameMs - kEventStampWindowMs;
    }

    void StaffActionCallbacks::FinishAction1(Character*)
    {
        Company* company = RunningCompany();
        if (!company)
            return;
        const LocalText text = LocalText::Format(Key(kAction1PatternKey), {ITutorialHints::SharedTermText()});
        // The step advances even when postNotice is empty, so the action's completion does not
        // depend on the notice.
        company->stageCounter = kFlowStepDone;
        if (postNotice)
            postNotice(text);
        if (views)
            views->RefreshOfficeViews();
    }

    void StaffActionCallbacks::FinishAction3(Character* member)
    {
        Company* company = RunningCompany();
        if (!company)
            return;
        // Spoken before the pending result is looked at, so the member talks even when there is
        // nothing to announce.
        ShowSpeech(member, Loc(kAction3SpeechKey));
        CompanyProgress* progress = company->progress.Get();
        if (!progress || !progress->PendingResultHeld)
            return;
        const int64_t amount = progress->PendingResultAmount;
        const double value = progress->PendingResultValue;
        // A scheduled notification that passes resultTest is rewritten with the current value and
        // takes the amount as its audience effect. The return then keeps a second notification,
        // and the direct audience change below, from being added for the same result.
        if (resultTest)
            for (const mrt::Ref<Notification>& scheduled : *company->scheduledNotifications)
                if (scheduled && resultTest(scheduled.Get()))
                {
                    scheduled->SetText(LocalText::Format(Key(kResultUpdateKey), {company->name, value}));
                    scheduled->AddAudienceEffect(static_cast<double>(amount));
                    return;
                }
        auto n = mrt::New<Notification>(Key(kResultHeaderKey), LocalText::Format(Key(kResultPatternKey), {company->name, value}), Key(kConfirmKey));
        n->type = kResultTypeCode;
        n->showMarker = true;
        n->caption = mrt::Str(kResultStyleText);
        company->scheduledNotifications->Add(n);
        // Half the amount, rounded down: 101 gives 50, and -101 gives -51 because floor goes
        // towards the lower number.
        company->AddAudienceChange(std::floor(static_cast<double>(amount) * 0.5));
    }

    void StaffActionCallbacks::FinishAction4(Character* member)
    {
        Company* company = RunningCompany();
        if (!company || !member || !member->condition)
            return;
        // An id that matches no game leaves the member's projectId as it was; it is cleared only
        // once the notification is scheduled.
        const mrt::Ref<GameProject> game = company->FindGameById(member->condition->projectId);
        if (!game)
            return;
        game->details->followUpFlag = true;
        auto n = mrt::New<Notification>(mrt::Str(kAnalysisFinishedKind), game->id);
        n->type = kAnalysisTypeCode;
        company->scheduledNotifications->Add(n);
        member->condition->projectId = nullptr;
    }

    void StaffActionCallbacks::FinishAction5(Character* member)
    {
        if (member && member->condition)
            member->condition->SpecialistFirstFlag = true;
        if (tutorial)
            tutorial->ShowHint22();
    }

    // The symbols are refreshed after the member's activity fields are set, so the refresh can
    // already see the new state. Refresh and hint also happen without a member.
    void StaffActionCallbacks::FinishAction7(Character* member)
    {
        if (member)
        {
            member->activityState = 2;
            member->activityTarget = 0;
            member->activityTimer = 0;
        }
        if (uiController)
            uiController->RefreshViewSymbols();
        if (tutorial)
            tutorial->ShowHint23();
    }

    void StaffActionCallbacks::FinishAction9(Character* member)
    {
        ShowSpeech(member, StaticHelpers::LocaGetWithNote(mrt::Str(kAction9SpeechKey), mrt::Str(kAction9Note)));
        // Stamped in elapsed game time before the two delegates run, so both can already see it.
        // They run even when no member was given.
        if (member && member->condition && gameDirector)
            member->condition->LastSpokenTime = gameDirector->ElapsedGameMs;
        // The member has spoken: the team's notice is scheduled before the check runs.
        if (staffNotice)
            staffNotice();
        if (events)
            events();
    }

    // Called repeatedly while the work runs; turns its progress into points shown one by one. The
    // first call fixes the total and the first interval, and later calls emit the points that have
    // become due since the last report.
    double StaffActionCallbacks::TickAction4(Character* member)
    {
        Company* company = RunningCompany();
        // The analysis runs as the member's research run; other work as his stage work.
        ResearchItem* item = member ? (member->assignedItem ? member->assignedItem.Get() : member->stageWork.Get()) : nullptr;
        if (!company || !item)
            return 0;
        ResearchItem& w = *item;
        const double duration = w.DurationOverride.GetValueOrDefault();
        // An unset LastReportMs marks the first call. Resetting it would draw a new total and
        // start the shown count again from zero.
        if (!w.LastReportMs.hasValue)
        {
            w.LastReportMs = 0.0;
            // With a duration of 6000, a divisor of 3000 and a skill of 0.5, b is 2 * 5 = 10; a
            // draw of 0.4 then makes the total 10 + 10 * 0.25 * 0.4 = 11.
            const double b = duration / analysisDivisor * (member->researchSkill * 10);
            const double r = company->NextRandom();
            w.PointsDue = b + b * 0.25 * r;
            w.PointsShown = 0;
            // A second draw, so the order matters: swapping it with the one for the total would
            // change both results for the same random sequence. A draw of 0.4 gives an interval of
            // 300.
            w.ReportInterval = company->NextRandom() * 250 + 200;
            return w.ReportInterval;
        }
        const double done = duration * w.Progress;
        const double since = done - w.LastReportMs.value;
        // Returns before any random draw, so calls that come too early do not advance the
        // company's random sequence.
        if (since < w.ReportInterval)
            return since;
        w.LastReportMs = done;
        const double due = w.PointsDue * w.Progress;
        // With a total of 10, progress at 0.35 and 1 point shown, 3.5 are due and n is floor(2.5)
        // = 2. The half point is not lost, since PointsShown grows only by whole points emitted.
        const int32_t n = static_cast<int32_t>(std::floor(due - w.PointsShown));
        if (std::floor(due) > std::floor(w.PointsShown))
        {
            // Delays step by 50 from zero, so two points go out at 0 and 50 instead of together.
            for (int32_t k = 1; k <= n; ++k)
                if (emitPoint)
                    emitPoint(member, mrt::Str(kAnalysisPointKind), 50.0 * (k - 1));
            w.PointsShown += n;
        }
        // The cap pulls the next report to 50 before the end: with a duration of 6000 and 5800
        // done, it is at most 150 whatever the draw.
        w.ReportInterval = std::min(duration - done - 50, company->NextRandom() * 3000 + 350);
        return w.ReportInterval;
    }

    // False for an object of another type and for an item whose flag is unset, as well as for a
    // flag set to false.
    bool StaffActionCallbacks::HasPositiveOption(const mrt::Ref<mrt::Object>& x)
    {
        const mrt::Ref<ResearchItem> item = mrt::As<ResearchItem>(x);
        return item && item->OptionFlag.hasValue && item->OptionFlag.value;
    }

    // Publishes these fields to reflection under the given names. The names are plain strings, so
    // renaming a member does not change them; the delegates are not among them.
    void StaffActionCallbacks::Bind(mrt::ClassBuilder<StaffActionCallbacks>& c)
    {
        c.Field("gameDirector", &StaffActionCallbacks::gameDirector);
        c.Field("tutorial", &StaffActionCallbacks::tutorial);
        c.Field("views", &StaffActionCallbacks::views);
        c.Field("uiController", &StaffActionCallbacks::uiController);
        c.Field("config", &StaffActionCallbacks::config);
        c.Field("analysisDivisor", &StaffActionCallbacks::analysisDivisor);
    }

    void RegisterStaffActionCallbackClasses(mrt::Assembly& a) { a.Register<StaffActionCallbacks>("Game", "StaffActionCallbacks"); }
}
