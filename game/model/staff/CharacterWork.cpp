// Staff work: the shared factors, development and bug fixing, research,
// training, engine and contract work, and the points they send flying.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/RulesSettings.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/model/DirectorSeams.h"
#include "game/model/data/EngineRandom.h"
#include "game/model/root/RootServices.h"
#include "game/model/staff/StaffSeams.h"
#include "game/model/staff/StaffViews.h"

namespace Game
{
    namespace
    {
        // A value that is no number fails both comparisons and comes back as it is, so callers
        // cannot count on a result from 0 to 1 for it.
        double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }

        bool Is(const mrt::Ref<mrt::String>& s, FixedKey key) { return TextIs(s, key); }

        // The kind of a point: texts are never changed in place, so each
        // point of a kind shares the one text made for it.
        mrt::Ref<mrt::String> Kind(FixedKey key)
        {
            // The list is built on the first call and never freed, so the shared texts stay valid
            // for as long as the process runs.
            static const auto* s_Kinds = [] {
                auto* kinds = new std::vector<mrt::Ref<mrt::String>>();
                for (const char16_t* fixed : {Character::kDesignPoint, Character::kTechPoint, Character::kResearchPoint, Character::kBugPoint})
                    kinds->push_back(mrt::Str(std::u16string_view(fixed)));
                return kinds;
            }();
            for (const mrt::Ref<mrt::String>& kind : *s_Kinds)
                if (TextIs(kind, key))
                    return kind;
            // A kind outside the four listed gets a new text on each call, so kinds have to be
            // compared by content, as Is does, and not by reference.
            return mrt::Str(key.text);
        }

        // A work record's duration in ms; a record without one counts as 1,
        // and so does one of no length, which would make its progress endless.
        double DurationOf(const ResearchItem* item)
        {
            // An override wins over the level's duration, and the level is only asked when there
            // is no override.
            double d = 1.0;
            if (item && item->DurationOverride.HasValue())
                d = item->DurationOverride.Value();
            else if (item && item->Level.HasValue())
                d = item->get_Duration();
            // The comparison also rejects a value that is no number, and isfinite rejects
            // infinity, so callers can divide by the result.
            return d > 0 && std::isfinite(d) ? d : 1.0;
        }

        // Whole points gained when a fractional producer moves from before to
        // after; none for a value that is no number (a balancing divisor of 0).
        int32_t WholeGrowth(double before, double after)
        {
            // Most steps stay below the whole point past before, and floor(after)
            // is at most floor(before) exactly when after < floor(before) + 1: one
            // floor tells them, a truncation for the usual values (nonnegative,
            // below 2^52, where the two agree). Past 2^53 the sum rounds to a
            // neighbouring whole number and the test still holds; no number and
            // infinities go on to the full count below.
            const double whole = before >= 0.0 && before < 4503599627370496.0 ? static_cast<double>(static_cast<int64_t>(before)) : std::floor(before);
            // From 2.3 to 2.9 the whole part is 2 and 2.9 < 3, so nothing is gained. From 2.9 to
            // 4.1 the test fails and the count below gives 4 - 2 = 2.
            if (after < whole + 1.0)
                return 0;
            const double g = std::floor(after) - std::floor(before);
            if (!std::isfinite(g) || g <= 0)
                return 0;
            // The growth is capped before the cast, because converting a double beyond the int32
            // range is undefined.
            return g >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(g);
        }

        // A member's share of the work on a stage, with the project of the
        // running company: the stage's capacity over the staff counted on it.
        double TeamShare(IGameSession& director, IReleaseProcessor* processor, const ResearchItem* item, GameProject* project)
        {
            const int32_t n = item ? director.CountStaffOnStage(item->Id) : 0;
            const int32_t c = processor ? processor->GetTeamCapacity(project) : 1;
            // Nobody counted on the stage: this member alone.
            const double s = n > 0 ? Clamp01(static_cast<double>(c) / n) : 1.0;
            // With a capacity of 2 and 4 members counted, s is 0.5 and the share is softened to
            // 0.75. A capacity of exactly 1 is not softened, so 4 members get 0.25 each.
            return c == 1 ? s : s * 0.5 + 0.5;
        }
    }

    // Adds the experience rating to a base that falls for a founder from 0.6 at level 1 to 0.3
    // from level 4 on; everyone else starts at 0.3. The result can pass 1, so callers that need a
    // fraction clamp it.
    double Character::GetQualityFactor() const
    {
        double base = 0.3;
        if (IsFounder())
        {
            const int32_t level = GetLevel();
            base = level == 1 ? 0.6 : level == 2 ? 0.5 : level == 3 ? 0.4 : 0.3;
        }
        const double q = base + experienceRating;
        // Only the part above 1 is halved: 0.3 + 0.9 = 1.2 becomes 1.1.
        return q > 1.0 ? (q - 1.0) * 0.5 + 1.0 : q;
    }

    // The threshold runs from 0.44 to 0.94 as quality goes from 0 to 1. EmitStageArea turns a
    // point into a bug when its draw is above it, so better quality means fewer bugs.
    double Character::GetBugThreshold() const { return Clamp01(GetQualityFactor()) * 0.5 + 0.44; }

    double Character::GetBoostMultiplier() const
    {
        if (!boostActive)
            return 1.0;
        // An active boost without a level counts as level 1. Level 1 gives 1.5 and level 3 gives
        // 2.0.
        const int32_t level = boostLevel.HasValue() ? boostLevel.Value() : 1;
        return (level + 1) * 0.25 + 1.0;
    }

    double Character::GetTeamShare(ResearchItem* item) const
    {
        if (!director)
            mrt::ThrowNullReference();
        // The company is held in a local reference while its project is passed on as a raw
        // pointer. Without a running company the project is null.
        mrt::Ref<Company> company = RunningCompany();
        return TeamShare(*director, releaseProcessor.Get(), item, company ? company->currentProject.Get() : nullptr);
    }

    // Tells whether the member's current activity lets this step yield work. It is not a plain
    // query: it can also set the view going again.
    bool Character::CanProduce()
    {
        if (ActivityIs(kWork) || ActivityIs(kWorkAlt))
            return true;
        // A working member who sits idle is asked to resume, but this step still yields nothing; a
        // later call can succeed once the activity has changed.
        if (isWorking && ActivityIs(kIdle))
            if (mrt::Ref<ICharacterView> view = View(false))
                view->ResumeActivity(activity);
        return false;
    }

    // Builds the member's own work record for the current stage, which DevelopStep then advances.
    // Without a current stage the earlier record stays in place.
    void Character::PrepareStageWork()
    {
        mrt::Ref<ResearchItem> stage = director->GetCurrentStage();
        if (!stage)
            return;
        mrt::Ref<Company> company = RunningCompany();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        const double q = GetQualityFactor();
        const bool founder = IsFounder();
        // Staff other than founders get a share between 0.6 and 1 lifted to 1, so that 0.7 of a
        // point can still grow into a whole one. Research is not lifted.
        auto raise = [founder](double v) { return !founder && v > 0.6 && v < 1.0 ? 1.0 : v; };
        // What was left outstanding from earlier work is added to the new share, so points not yet
        // sent are carried over.
        const double design = raise(releaseProcessor->GetDesignShare(project, stage.Get()) * designSkill * q + outstandingDesign);
        const double tech = raise(releaseProcessor->GetTechShare(project, stage.Get()) * techSkill * q + outstandingTech);
        const double research = releaseProcessor->GetResearchShare(project, stage.Get()) * researchSkill + outstandingResearch;
        const double p = stage->Progress;
        // A member who joins a stage under way has the part already passed taken off. With design
        // 10 and progress 0.3, 3 points count as gone and 7 remain outstanding.
        outstandingDesign = design - std::floor(design * p);
        outstandingTech = tech - std::floor(tech * p);
        outstandingResearch = research - std::floor(research * p);

        // A separate record is filled, so the member's own start time and progress can differ from
        // the stage's.
        mrt::Ref<ResearchItem> work = mrt::New<ResearchItem>();
        work->Id = stage->Id;
        work->Category = stage->Category;
        work->DurationOverride = DurationOf(stage.Get());
        work->Progress = stage->Progress;
        work->WorkRate1 = design;
        work->WorkRate2 = tech;
        work->WorkRate3 = research;
        // The WorkTarget fields hold the whole points already accounted for. DevelopStep sends a
        // point only when the matching WorkDone field reaches the next whole number above them.
        work->WorkTarget1 = std::floor(design * p);
        work->WorkTarget2 = std::floor(tech * p);
        work->WorkTarget3 = std::floor(research * p);
        stageWork = work;
    }

    // Sends the whole points one area has gained, spread over time, each of which may turn into a
    // bug or bring a bonus point. DevelopStep calls it only with a count above 0.
    void Character::EmitStageArea(FixedKey kind, int32_t count, double produced, double& emitted, double& outstanding, double pointDelay,
                                  double pointDelayOffset, double bonusDelay, bool canBeBug, GameProject* project, double bonusChance)
    {
        const double h = GetBugThreshold();
        for (int32_t k = 1; k <= count; ++k)
        {
            // The offset shifts the whole series: a delay of 200 with offset 0 gives 0, 200, 400,
            // while 180 with offset 1 gives 180, 360, 540.
            const double at = pointDelay * (k - 1 + pointDelayOffset);
            // The draw is taken only for areas that can have bugs, so research points use up no
            // random number here.
            if (canBeBug && Draw() > h)
                EmitPoints(Kind(kBugPoint), 1, at);
            else
            {
                EmitPoints(Kind(kind), 1, at);
                if (canBeBug)
                    FitBugCheck(project, pointDelay * k);
            }
            // A bonus point comes on top: it is not taken from outstanding, and it can follow even
            // when the point itself became a bug.
            if (Draw() < bonusChance)
                EmitPoints(Kind(kind), 1, bonusDelay * (k - 1 + pointDelayOffset));
        }
        // Points that turned into bugs are included in count, so they use up the member's
        // outstanding work too.
        outstanding -= count;
        // Storing the whole part makes the next growth count from here; the fraction stays in the
        // caller's WorkDone field.
        emitted = std::floor(produced);
    }

    // Advances the stage work by dt milliseconds, or hands the step to BugFixStep on the bug
    // fixing stage. PrepareStageWork must have made a record first, otherwise nothing happens.
    void Character::DevelopStep(double dt)
    {
        mrt::Ref<ResearchItem> stage = director->GetCurrentStage();
        // Not held again: nothing in a development step ends the member's stage work.
        ResearchItem* const work = stageWork.Get();
        if (!stage || !work)
            return;
        const double now = Now();
        // A start time of 0 means the work has not begun; the first step stamps it and starts the
        // progress from 0.
        if (work->StartTimeMs == 0)
        {
            work->StartTimeMs = now;
            work->Progress = 0;
        }
        // A break stops the clock only when nobody else is counted on the stage. With others there
        // the member's work keeps adding up during the break.
        if ((ActivityIs(kBreak) && director->CountStaffOnStage(work->Id) <= 1) || ActivityIs(kIdle))
        {
            // Time away from the desk does not count on the stage.
            work->StartTimeMs += dt;
            return;
        }
        mrt::Ref<Company> company = RunningCompany();
        GameProject* project = company ? company->currentProject.Get() : nullptr;
        if (Is(stage->Id, kBugFixStageId))
        {
            if (project)
                BugFixStep(project, dt);
            return;
        }
        const double duration = DurationOf(work);
        // Progress comes from the clock and not from summed steps, which is why time away has to
        // be added to the start time above.
        double m = (now - work->StartTimeMs) / duration;
        if (!(now > work->StartTimeMs) || m == 0 || work->Progress == 1.0)
            return;
        if (m > 1.0)
        {
            // Time past the end is cut from the step. With a duration of 1000, 1050 elapsed and a
            // dt of 100, m is 1.05 and only 50 of the step count.
            dt -= (m - 1.0) * duration;
            m = 1.0;
        }
        work->Progress = m;
        // The step has the running company's project already.
        const double share = dt * efficiency * TeamShare(*director, releaseProcessor.Get(), work, project);
        // Dividing by the duration spreads the rate over the whole stage: with efficiency and team
        // share at 1, the steps add up to WorkRate1 by the end.
        work->WorkDone1 += share * work->WorkRate1 / duration;
        work->WorkDone2 += share * work->WorkRate2 / duration;
        work->WorkDone3 += share * work->WorkRate3 / duration;
        // Half of the boost's surplus becomes the limit for bonus points: a multiplier of 1.5
        // gives 0.25, and no boost gives 0.
        const double b = boostActive ? (GetBoostMultiplier() - 1.0) * 0.5 : 0.0;
        // On a break the work above is kept but no point is sent. The stored growth goes out in a
        // later step, or in this one if it completes the work.
        if (m != 1.0 && ActivityIs(kBreak))
            return;
        // Most steps grow no area by a whole point: that is seen here.
        const auto area = [&](FixedKey kind, double produced, double& emitted, double& outstanding, double pointDelay, double pointDelayOffset,
                              double bonusDelay, bool canBeBug) {
            if (const int32_t count = WholeGrowth(emitted, produced); count > 0)
                EmitStageArea(kind, count, produced, emitted, outstanding, pointDelay, pointDelayOffset, bonusDelay, canBeBug, project, b);
        };
        // Design points start at once, technology points one step later.
        area(kDesignPoint, work->WorkDone1, work->WorkTarget1, outstandingDesign, 200, 0, 250, true);
        area(kTechPoint, work->WorkDone2, work->WorkTarget2, outstandingTech, 180, 1, 220, true);
        area(kResearchPoint, work->WorkDone3, work->WorkTarget3, outstandingResearch, 160, 0, 190, false);
    }

    void Character::FitBugCheck(GameProject* project, double delay)
    {
        if (!releaseProcessor)
            return;
        mrt::Nullable<double> f = releaseProcessor->GetFitValue(this, project);
        if (!f.HasValue())
            return;
        // A fit value of 100 or less leaves c at 0 and the limit at 0.05; a value of 150 gives 0.5
        // * 0.6 + 0.05 = 0.35.
        const double c = std::max(0.0, (f.Value() - 100.0) / 100.0);
        if (Draw() < c * 0.6 + 0.05)
        {
            EmitPoints(Kind(kBugPoint), 1, delay);
            // The project counts this bug as in flight at once, before its delay has passed;
            // BugFixStep reads that count.
            if (project)
                project->bugsInFlight += 1;
        }
    }

    // Collects time until the member is due for one action, then either fixes bugs or, mostly when
    // none are left, polishes the game with extra points.
    void Character::BugFixStep(GameProject* project, double dt)
    {
        if (dt <= 0 || !CanProduce() || !project)
            return;
        if (director->IsBugFixingComplete())
        {
            // Once fixing is complete no new points are made, and the stage ends only when the
            // last bubble has landed.
            if (director->GetBubblesInFlight() == 0)
                director->EndBugFixing();
            return;
        }
        bugFixTime += dt;
        // Speed shortens the wait: a skill of 1 acts every 500 ms, a skill of 0.5 every 1000 ms.
        if (bugFixTime * speedSkill < 500.0)
            return;
        bugFixTime = 0;
        const double now = Now();
        // The start time is set once, when the bugs are first found to be gone. The fading window
        // for extra points below is measured from it.
        if (project->bugs == 0 && director->GetBugFixStartTime() == 0)
            director->SetBugFixStartTime(now);
        const double skills = designSkill + techSkill;
        // The split follows the skills: design 0.6 and technology 0.2 give 0.75 for design.
        // Without either skill it is even.
        const double r = skills > 0 ? designSkill / skills : 0.5;
        const double q = Clamp01(GetQualityFactor());
        auto designOrTech = [&] { EmitPoints(r > Draw() ? Kind(kDesignPoint) : Kind(kTechPoint), 1, 0); };

        // Even with bugs open, a draw of 0.9 or more skips fixing and goes on to the extra point
        // part below.
        if (project->bugs > 0 && Draw() < 0.9)
        {
            double k = efficiency;
            // Bubbles already on their way are taken off, so the members together do not send more
            // fixes than there are bugs.
            const double open = project->bugs - director->GetBubblesInFlight();
            if (efficiency >= open)
                k = open;
            // A fractional k rounds up: 1.2 gives two passes. Zero or less gives none.
            for (int32_t i = 1; i - 1 < k; ++i)
            {
                EmitPoints(Kind(kBugFixedPoint), 1, 0);
                if (project->bugsInFlight > 0)
                {
                    // When every remaining bug is one still in flight, the fix is set against that
                    // count and brings no extra point. Otherwise a draw decides whether it is.
                    if (project->bugs - project->bugsInFlight <= 0)
                    {
                        project->bugsInFlight -= 1;
                        continue;
                    }
                    if (Draw() > 0.5)
                    {
                        project->bugsInFlight -= 1;
                        continue;
                    }
                }
                // The draw comes first, so it is used up even when a boost makes the condition
                // true.
                if (!(Draw() < 0.3 || boostActive))
                    continue;
                if (Draw() < q)
                    designOrTech();
            }
            return;
        }

        // Quality 0.8 with a boost of 1.5 gives g = 0.6, so the draw must fall below 0.3 for
        // anything to happen in this action.
        const double g = Clamp01(GetQualityFactor() * 0.5 * GetBoostMultiplier());
        if (!(Draw() < g * 0.5))
            return;
        if (Draw() > q * 0.5 + 0.44)
        {
            EmitPoints(Kind(kBugPoint), 1, 0);
            project->bugsInFlight += 1;
            return;
        }
        double l;
        const double start = director->GetBugFixStartTime();
        if (start != 0)
        {
            const double u = releaseProcessor ? releaseProcessor->GetSizeFactor(project) : 1.0;
            const double t = now - start;
            // With a size factor of 1 the limit stays at 1 for 5000 ms, is 0.5 at 7500 ms and
            // reaches 0 at 10000 ms. Larger factors stretch this in proportion.
            l = t < u * 5000.0 ? 1.0 : std::max(0.0, u * 10000.0 - t) / (u * 5000.0);
        }
        else
            l = g * 0.0625;
        // After the window has closed, each action that gets this far costs the project one bonus
        // point, down to 0.
        if (l == 0 && project->bonus > 0)
            project->bonus -= 1;
        if (l == 1.0 || l > Draw())
            designOrTech();
    }

    // Lists count new points as pending and shows a bubble for each if there is a view.
    // RemovePendingPoint takes a point off the list again by its id.
    void Character::EmitPoints(const mrt::Ref<mrt::String>& kind, int32_t count, double delay)
    {
        mrt::Ref<ICharacterView> view = View(true);
        const double now = Now();
        const double stamp = director ? director->GetLoadStamp() : 0;
        // A point carried by a bubble of this game is in flight until that
        // bubble lands and takes it off the list: a point merged into an
        // earlier bubble lands with it, later than its own delay and
        // lifetime tell, and one shown again after a load starts its flight
        // afresh. Any other point is in flight until its delay and its
        // lifetime have both passed; dropping it earlier would lose a bubble
        // still on its way. The points this call adds are all still in
        // flight, so the list is swept once, in one pass that keeps the
        // order, and only once one of its points can have run out.
        if (count > 0 && (pendingPoints.Get() != pendingSweptList || stamp != pendingSweptStamp || now >= pendingSweepAt))
        {
            int32_t kept = 0;
            double next = std::numeric_limits<double>::infinity();
            // Read in place and moved down only past a dropped one: the
            // points the list keeps take no new references.
            for (int32_t j = 0; j < pendingPoints->Count(); ++j)
            {
                const PendingPoint* const p = (*pendingPoints)[j].Get();
                if (!p)
                    continue;
                const bool carried = p->IsCarriedUnder(stamp);
                if (carried || now < p->createdAt + p->delay + p->lifetime)
                {
                    // A carried point sets no deadline, because its landing removes it. If only
                    // such points remain, next stays infinite until a new point lowers it.
                    if (!carried)
                        next = std::min(next, p->createdAt + p->delay + p->lifetime);
                    // The move leaves empty slots behind the kept points; the loop below cuts them
                    // off from the end, so nothing has to be shifted.
                    if (kept != j)
                        (*pendingPoints)[kept] = std::move((*pendingPoints)[j]);
                    ++kept;
                }
            }
            while (pendingPoints->Count() > kept)
                pendingPoints->RemoveAt(pendingPoints->Count() - 1);
            pendingSweepAt = next;
            pendingSweptList = pendingPoints.Get();
            pendingSweptStamp = stamp;
        }
        for (int32_t i = 0; i < count; ++i)
        {
            // The amount still to produce drops as each point is sent, so the next EngineStep sees
            // what is left.
            if (Is(kind, kEnginePoint))
                director->LowerEnginePointsToProduce();
            mrt::Ref<PendingPoint> point = mrt::New<PendingPoint>();
            point->kind = kind;
            point->createdAt = now;
            point->lifetime = kPointLifetime;
            point->delay = delay;
            // Ids are drawn at random and not checked against the list, so two pending points can
            // share one.
            point->pointId = static_cast<int32_t>(std::floor(65535.0 * IRootServices::Running()->GetEngineRandom()->NextDouble()));
            pendingPoints->Add(point);
            // The new point may run out before those already listed, so the next sweep has to be
            // moved forward to it.
            pendingSweepAt = std::min(pendingSweepAt, point->createdAt + point->delay + point->lifetime);
            if (!view)
                continue;
            if (Is(kind, kBugFixedPoint))
                view->ShowBugFixedBubble(point->pointId, point->lifetime, delay);
            else
                view->ShowPointBubble(point->pointId, kind, point->lifetime, delay);
        }
    }

    namespace
    {
        // Out of the landing's way: the points are listed only when the one
        // landing is not among them.
        [[gnu::cold, gnu::noinline]] void ReportMissingPoint(TallowinCommonCore::Logger& log, const mrt::List<mrt::Ref<PendingPoint>>& points,
                                                            int32_t pointId)
        {
            std::string listed;
            for (const mrt::Ref<PendingPoint>& p : points)
            {
                if (!listed.empty())
                    listed += ", ";
                listed += p ? std::to_string(p->pointId) + ":" + (p->kind ? p->kind->ToUtf8() : std::string()) : "null";
            }
            log.Error(mrt::Str(std::string(Character::kMissingPointError) + std::to_string(pointId) + " among " + std::to_string(points.Count()) +
                               " pending points: " + listed));
        }
    }

    void Character::RemovePendingPoint(int32_t pointId)
    {
        mrt::List<mrt::Ref<PendingPoint>>& points = *pendingPoints;
        const int32_t count = points.Count();
        for (int32_t i = 0; i < count; ++i)
            if (const PendingPoint* p = points[i].Get(); p && p->pointId == pointId)
            {
                // Only the first match goes, so of two points with the same id the other stays for
                // its own landing.
                points.RemoveAt(i);
                return;
            }
        ReportMissingPoint(*Log(), points, pointId);
    }

    // ---- research, training, engine and contract work ----

    void Character::ResearchStep(double dt)
    {
        if (dt <= 0 || ActivityIs(kBreak) || !CanProduce())
            return;
        // Efficiency affects only half of the speed: at 0 research still runs at half pace, at 1
        // at full pace.
        const double x = dt * (0.5 + 0.5 * efficiency);
        const double delta = x / DurationOf(assignedItem.Get()) * GetBoostMultiplier();
        if (!assignedItem)
            Log()->Error(mrt::Str(kMissingItemError));
        else if (assignedItem->IsTraining)
            TrainingStep(assignedItem.Get(), x);
        director->AdvanceResearch(this, delta);
    }

    void Character::TrainingStep(ResearchItem* item, double x)
    {
        if (!item || !trainingCatalog)
            return;
        mrt::Ref<TrainingDefinition> def = trainingCatalog->FindById(item->Id);
        if (!def)
            return;
        // A custom action replaces the usual skill gains entirely; nothing below runs for such a
        // training.
        if (def->customAction)
        {
            def->customAction(this, x);
            return;
        }
        // The first step only sets the starting mark; gains begin in later steps.
        if (!item->LastTrainingApplied.HasValue())
        {
            item->LastTrainingApplied = 0.0;
            return;
        }
        // Progress is turned back into milliseconds: a duration of 20000 at 0.25 gives 5000. Gains
        // are then handed out once at least 2000 more have been reached.
        const double e = DurationOf(item) * item->Progress;
        if (e - item->LastTrainingApplied.Value() < 2000.0)
            return;
        item->LastTrainingApplied = e;

        double l = efficiency * GetBoostMultiplier();
        // A boost sets aside all the deductions for tired or repetitive training, besides raising
        // l itself.
        if (!boostActive)
        {
            if (condition->lastTrainingTime != 0 && condition->lastTrainingTime > Now() - 40000.0)
                l -= 0.2;
            else
            {
                // After 40000 ms without training the earlier courses are forgotten, so the repeat
                // deductions below cannot apply.
                condition->lastTrainingId = nullptr;
                condition->previousTrainingId = nullptr;
            }
            if (def->id && mrt::String::Equals(def->id, condition->previousTrainingId))
                l -= 0.1;
            // Deductions add up: efficiency 1, training again soon (0.2) and repeating the last
            // course (0.3) leave 0.5.
            if (def->id && mrt::String::Equals(def->id, condition->lastTrainingId))
                l -= 0.3;
            // Before the first release there is no release week to compare with.
            mrt::Ref<Company> company = RunningCompany();
            if (company && company->releasedGames && company->releasedGames->Count() > 0)
            {
                const mrt::Ref<GameProject>& last = (*company->releasedGames)[company->releasedGames->Count() - 1];
                if (last && company->week > last->releaseWeek + 22)
                    l -= 0.2;
            }
        }
        // However many deductions apply, at least 0.3 of the base amount is used.
        const double n = std::max(0.3, l) * static_cast<double>(def->baseAmount);
        // All five numbers are drawn up front, so the count of draws does not depend on which
        // skills gain.
        const double r1 = Draw(), r2 = Draw(), r3 = Draw(), r4 = Draw(), r5 = Draw();
        const double tech = std::floor(n * def->techFactor * r1);
        const double design = std::floor(n * def->designFactor * r2);
        const double research = std::floor(n * def->researchFactor * r3);
        const double speed = std::floor(n * def->speedFactor * r4);
        const bool lucky = r5 < 0.1;
        // The cap is brought to the scale of the skills, where 500 points make 1.0.
        const double cap = def->skillCap / 500.0;

        mrt::Ref<mrt::List<mrt::Ref<SkillGain>>> gains = mrt::New<mrt::List<mrt::Ref<SkillGain>>>();
        auto grant = [&](double amount, FixedKey kind) {
            mrt::Ref<SkillGain> g = mrt::New<SkillGain>();
            g->amount = amount;
            g->kind = Kind(kind);
            gains->Add(g);
        };
        // With a skillCap of 300 the cap is 0.6, so 10 points on a skill of 0.59 would reach 0.61
        // and are refused unless lucky. Technology and design may land exactly on the cap;
        // research and speed must stay below it.
        if (tech != 0 && (lucky || cap >= tech / 500.0 + techSkill))
            grant(tech, kTechPoint);
        if (design != 0 && (lucky || cap >= design / 500.0 + designSkill))
            grant(design, kDesignPoint);
        if (research != 0 && (lucky || cap > research / 500.0 + researchSkill))
        {
            grant(research, kResearchPoint);
            if (Is(item->Category, kResearchTrainingCategory))
                EmitPoints(Kind(kResearchPoint), static_cast<int32_t>(research), 0);
        }
        if (speed != 0 && (lucky || cap > speed / 500.0 + speedSkill))
            grant(speed, kSpeedPoint);
        if (gains->Count() > 0)
            if (mrt::Ref<ICharacterView> view = View(true))
            {
                // The gains are listed before the view gets them, so one that lands at once is
                // found by ApplySkillGain. The skills themselves change only there.
                for (const mrt::Ref<SkillGain>& g : *gains)
                    gainsInFlight->Add(g);
                view->ShowSkillGains(gains);
            }
    }

    void Character::EngineStep(double dt)
    {
        if (dt <= 0 || ActivityIs(kBreak) || !CanProduce())
            return;
        if (!engineWork)
            engineWork = mrt::New<WorkAccumulator>();
        const double w = balancing ? balancing->WorkTimeDivisor : 1;
        const double k = balancing ? balancing->PointsMultiplier : 1;
        const double researchFactor = balancing ? balancing->ResearchFactor : 1;

        const double before = engineWork->designPart;
        // The fraction stays in designPart between steps, and only whole points crossed in this
        // step are sent.
        engineWork->designPart += GetBoostMultiplier() * efficiency * (dt / w) * (GetQualityFactor() * k);
        int32_t g = WholeGrowth(before, engineWork->designPart);
        // Points are limited to what the engine still needs, and a negative remainder counts as 0.
        // Growth beyond the limit is not kept for later.
        g = std::min<int32_t>(g, static_cast<int32_t>(std::max(0.0, director->GetEnginePointsToProduce())));
        if (g > 0)
            EmitPoints(Kind(kEnginePoint), g, 0);
        else if (director->GetEnginePointsToProduce() <= 0 && director->GetEnginePointsToDeliver() <= 0)
            isWorking = false;

        const double researchBefore = engineWork->techPart;
        // Research comes as a side yield: neither the boost nor the engine's remaining points
        // affect it.
        engineWork->techPart += efficiency * (dt / w) * (researchFactor * 0.5 * researchSkill);
        const int32_t r = WholeGrowth(researchBefore, engineWork->techPart);
        if (r > 0)
            EmitPoints(Kind(kResearchPoint), r, 0);
    }

    void Character::ContractStep(double dt)
    {
        if (ActivityIs(kBreak) || !CanProduce())
            return;
        mrt::Ref<ContractWork> contract = director->GetContractWork();
        const bool needDesign = contract && contract->designNeeded > 0;
        const bool needTech = contract && contract->techNeeded > 0;
        // Once neither area is needed, or there is no contract, the member stops working.
        if (!needDesign && !needTech)
        {
            isWorking = false;
            return;
        }
        if (!contractWork)
            contractWork = mrt::New<WorkAccumulator>();
        const double w = balancing ? balancing->WorkTimeDivisor : 1;
        const double k = balancing ? balancing->PointsMultiplier : 1;
        const double d = efficiency * (dt / w) * (GetQualityFactor() * k) * 0.5;
        // A contract that needs one area gets 1.4 times the rate there. With equal skills that is
        // less than the two areas bring together, which is 2 times d.
        const double e = needDesign && needTech ? d : 1.4 * d;

        auto produce = [&](double& part, double skill, double& toEmit, double& emitted, FixedKey kind) {
            const double before = part;
            part += e * skill * (1.0 + 0.2 * Draw());
            // The whole part of the growth is limited to what the contract may still send, so the
            // members together cannot exceed it.
            const int32_t l = std::min<int32_t>(WholeGrowth(before, part), static_cast<int32_t>(std::max(0.0, toEmit)));
            if (l > 0)
            {
                EmitPoints(Kind(kind), l, 0);
                // Both counts move by the same amount, so their sum stays the same while points
                // are sent.
                toEmit -= l;
                emitted += l;
            }
        };
        if (needDesign)
            produce(contractWork->designPart, designSkill, contract->designToEmit, contract->designEmitted, kDesignPoint);
        if (needTech)
            produce(contractWork->techPart, techSkill, contract->techToEmit, contract->techEmitted, kTechPoint);

        const double before = contractWork->researchPart;
        double growth = e * researchSkill / 6.0;
        // A factor of 0 means none is set and leaves the growth unchanged instead of stopping it.
        if (contract->researchFactor != 0)
            growth *= contract->researchFactor;
        contractWork->researchPart += growth;
        const int32_t r = WholeGrowth(before, contractWork->researchPart);
        if (r > 0)
            EmitPoints(Kind(kResearchPoint), r, 0);
    }

    // Puts a gain made by TrainingStep into effect: takes it off the flight list, raises the
    // matching skill and reports the change to the symbol bubble.
    void Character::ApplySkillGain(const mrt::Ref<SkillGain>& gain)
    {
        if (!gain)
            return;
        if (gainsInFlight)
            gainsInFlight->Remove(gain);
        mrt::Ref<SkillGainEvent> event = mrt::New<SkillGainEvent>();
        if (viewRegistry)
            event->style = viewRegistry->GetSkillGainStyle(gain->kind);
        // A gain of 10 raises the skill by 0.02, the same scale TrainingStep uses for its cap
        // check.
        const double delta = gain->amount / 500.0;
        if (Is(gain->kind, kTechPoint))
            AddSkill(techSkill, event.Get(), delta);
        else if (Is(gain->kind, kDesignPoint))
            AddSkill(designSkill, event.Get(), delta);
        else if (Is(gain->kind, kSpeedPoint))
            AddSkill(speedSkill, event.Get(), delta);
        else if (Is(gain->kind, kResearchPoint))
            AddSkill(researchSkill, event.Get(), delta);
        // The event is handed over last, because AddSkill has to fill in its old and new values
        // first.
        if (mrt::Ref<ISymbolBubble> bubble = GetSymbolBubble())
            bubble->AddSkillGainEvent(event);
    }

    bool Character::IsGainInFlight(const SkillGain* gain) const
    {
        if (gain && gainsInFlight)
            for (const mrt::Ref<SkillGain>& g : *gainsInFlight)
                if (g.Get() == gain)
                    return true;
        return false;
    }

    // Raises the skill and records the change if an event is given. No cap is applied here;
    // TrainingStep checks it when it grants the gain.
    void Character::AddSkill(double& skill, SkillGainEvent* event, double delta)
    {
        if (event)
            event->oldValue = skill;
        skill += delta;
        if (event)
        {
            event->newValue = skill;
            event->delta = delta;
        }
    }
}
