/*
 * Turns game time into whole work points for one lab workplace and spends them on platforms, the
 * lab's project or research. EnsureWorkers fills the company's two lab lists and lets its caller
 * wire each worker before Init, SetSlot or Restore use what was wired. From then on Update drives
 * the worker: it moves Activity by the budget share, steps the fades and hands the elapsed time to
 * WorkStep, which keeps fractions of a point in pointAccumulator. ToSaveData and Restore carry
 * this state through a save, but neither the last tick time nor the random generator.
 */
#include "game/flow/LabWorker.h"

#include <algorithm>
#include <cmath>

#include "game/flow/DirectorLabs.h"
#include "game/flow/GameDirector.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Core/Logger.h"

namespace Game
{
    namespace
    {
        using Objects = mrt::List<mrt::Ref<mrt::Object>>;

        using PathPlan = LabWorker::PathPlan;

        // Kind 0 has its own table and every other kind uses the second one. The default rows
        // serve slots 11 and 12 alike, so the last two of a lab's 13 workers share a path, and a
        // slot out of range gets that path too.
        PathPlan PlanFor(int32_t labKind, int32_t slot)
        {
            if (labKind == 0)
            {
                switch (slot)
                {
                case 0: return {{6, 1000}, {}, false, false};
                case 1: return {{17, 2000}, {}, false, false};
                case 2: return {{10, 1000}, {}, false, false};
                case 3: return {{16, 3000}, {}, false, false};
                case 4: return {{13, 2000}, {}, true, false};
                case 5: return {{14, 0}, {}, true, false};
                case 6: return {{11, 1000}, {}, false, false};
                case 7: return {{12, 3000}, {}, false, false};
                case 8: return {{7, 0}, {}, true, false};
                case 9: return {{15, 2000}, {}, true, false};
                case 10: return {{8, 1000}, {}, false, false};
                default: return {{9, 1000}, {}, false, false};
                }
            }
            switch (slot)
            {
            case 0: return {{21, 1000}, {}, false, false};
            case 1: return {{22, 1000}, {}, false, false};
            case 2: return {{23, 1000}, {}, false, false};
            case 3: return {{18, 1000}, {}, false, false};
            case 4: return {{19, 1000}, {}, false, false};
            case 5: return {{24, 2000}, {}, false, false};
            case 6: return {{28, 0}, {27, 1000}, true, true};
            case 7: return {{31, 1000}, {}, false, false};
            case 8: return {{32, 1000}, {}, false, false};
            case 9: return {{26, 0}, {25, 1000}, true, true};
            case 10: return {{30, 0}, {29, 1000}, true, true};
            default: return {{20, 1000}, {}, false, false};
            }
        }

        // Lab A's slots 0 and 2 and lab B's slots 0 to 2 have an element of the room.
        bool HasRoomElement(int32_t labKind, int32_t slot) { return labKind == 0 ? (slot == 0 || slot == 2) : (slot >= 0 && slot <= 2); }

        const char16_t* IconFor(const char16_t* kind)
        {
            // The view makes the comparisons below go by text; comparing the bare pointers would
            // only match the same constant.
            const std::u16string_view k(kind);
            if (k == LabWorker::kPlatformKind)
                return u"icon_points_lab";
            if (k == LabWorker::kLabBKind)
                return u"icon_points_lab_b";
            return u"icon_points_research";
        }

        // Compares ids, so two separate objects for the same research item match. A missing item
        // matches nothing, not even another missing one.
        bool SameId(const mrt::Ref<ResearchItem>& a, const mrt::Ref<ResearchItem>& b) { return a && b && mrt::String::Equals(a->Id, b->Id); }
    }

    LabWorker::PathPlan LabWorker::PathFor(int32_t labKind, int32_t slot) { return PlanFor(labKind, slot); }

    // Wraps kind and slot in a fresh record so that both ways of making a worker run through the
    // record constructor.
    LabWorker::LabWorker(int32_t labKind, int32_t slot) : LabWorker([&] {
        auto record = mrt::New<LabWorkerData>();
        record->LabKind = labKind;
        record->Slot = slot;
        return record;
    }())
    {
    }

    // Only slot and kind are read from the record here; the remaining values wait in restoreRecord
    // until Restore. Each worker's generator is built from the same 0.
    LabWorker::LabWorker(const mrt::Ref<LabWorkerData>& record)
        : Slot(record->Slot), LabKind(record->LabKind), pointAccumulator(mrt::New<LabPointAccumulator>()), Random(mrt::New<MersenneTwister>(int32_t{0})),
          restoreRecord(record), Listeners(mrt::New<mrt::List<mrt::Ref<LabWalker>>>())
    {
    }

    // The pointer owns nothing: the strong reference to the director ends with this call, so use
    // the result at once and don't store it.
    Company* LabWorker::RunningCompany() const
    {
        const mrt::Ref<GameDirector> director = Director.Lock();
        return director ? director->Company.Get() : nullptr;
    }

    // Has to run before Restore, because CreateBubble overwrites the visibility and bar values
    // that Restore brings back. The figure's name holds the slot but not the lab, so slot 7 is
    // LabWorker7 in both labs.
    void LabWorker::Init()
    {
        FigureName = mrt::String::FromUtf8(mrt::String::New(kFigurePrefix)->ToUtf8() + std::to_string(Slot));
        CreateBubble();
    }

    void LabWorker::CreateBubble()
    {
        Visibility = 0;
        BarAlpha = Activity < 1 ? 1.0f : 0.0f;
        // A starting value only: the first Update that sees time pass replaces it with Activity.
        BarValue = 0.3;
    }

    void LabWorker::SetSlot(int32_t slot)
    {
        Slot = slot;
        // The position depends on LabKind as well as the slot, so the kind must be set first.
        // Without an office the figure keeps its old coordinates.
        if (Office)
            Office->GetSlotPosition(LabKind, slot, FigureX, FigureY);
    }

    void LabWorker::BuildPath()
    {
        const PathPlan plan = PlanFor(LabKind, Slot);
        // Slot 9 starts from a fresh walker; the others reuse theirs.
        if (!Walker || Slot == 9)
            Walker = mrt::New<LabWalker>();
        // A reused walker still holds the legs of its earlier path.
        Walker->Legs.clear();
        Walker->Legs.push_back(plan.first);
        if (plan.twoLegs)
            Walker->Legs.push_back(plan.second);
        if (plan.legs)
            TallowinCommonCore::Logger::For<LabWorker>()->Error(mrt::Str(kLegsNote));
        Walker->AnimationName = mrt::Str(kWalkAnimation);
        Walker->Intensity = 1;
        // Every call adds an entry, and Update notifies once per entry. EnsureWorkers brings a
        // worker here once, either directly or through Restore.
        Listeners->Add(Walker);
    }

    void LabWorker::Update()
    {
        // Walkers are told before any early return, so they count updates even while the game
        // clock stands still or the director is gone.
        for (const mrt::Ref<LabWalker>& listener : *Listeners)
            listener->Notify();
        const mrt::Ref<GameDirector> director = Director.Lock();
        if (!director)
            return;
        const double now = director->ElapsedGameMs;
        // The first update only sets the starting point: elapsed comes out as 0 and the method
        // returns. A restored worker starts the same way, so the time before the load is not paid
        // out as work.
        if (!lastTickMs.HasValue())
            lastTickMs = now;
        const double elapsed = now - lastTickMs.Value();
        if (elapsed <= 0)
            return;
        const double share = BudgetShareSource ? BudgetShareSource() : 0.0;
        // With a share of 0.25 and the default ramp of 22000 ms, 2200 ms add 0.1 * 0.5 = 0.05. A
        // share of 0 leaves Activity where it is. The clamp keeps it between 0 and 1, as the bar
        // and the point rate expect.
        Activity = std::clamp(Activity + elapsed / ActivityRampMs * (share < 1 ? 2 * share : share), 0.0, 1.0);
        if (Walker && Walker->Progress != Activity)
            Walker->Progress = Activity;

        if (Activity > 0)
        {
            // The fade counts updates, not milliseconds: a full fade takes about 50 of them,
            // whatever time each one covers.
            if (Visibility < 1)
                Visibility += 0.02;
            // The element appears only once the figure is nearly opaque. The call repeats on every
            // update past the threshold.
            if (Visibility > 0.9 && HasRoomElement(LabKind, Slot) && Office)
                Office->SetRoomElement(LabKind, Slot, true);
        }
        else
        {
            if (Visibility > 0)
                Visibility -= 0.02;
            if (Visibility < 0.9 && HasRoomElement(LabKind, Slot) && Office)
                Office->SetRoomElement(LabKind, Slot, false);
        }

        BarValue = Activity;
        // Activity is a sum of fractions, so the ends are tested with a tolerance. Between them
        // the bar fades in to at most 0.8; a bar that CreateBubble left at 1 drops to 0.8 on its
        // first such update. At either end it fades out by 0.01 per update.
        const bool atAnEnd = std::fabs(Activity - 1) <= 0.001 || std::fabs(Activity) <= 0.001;
        if (!atAnEnd)
            BarAlpha = std::clamp(BarAlpha + 0.01f, 0.0f, 0.8f);
        else if (BarAlpha != 0)
            BarAlpha = std::clamp(BarAlpha - 0.01f, 0.0f, 1.0f);

        // Comes after the Activity change, so the whole interval is paid at the new rate.
        WorkStep(elapsed);

        if (Walker)
            Walker->Intensity = Visibility;
        lastTickMs = now;
        // The condition covers both tests joined by the or: the symbol shows only above 0.2
        // visibility and while Activity is short of full.
        BubbleSymbol = Visibility <= 0.2 || std::fabs(Activity - 1) <= 0.001 ? 0 : 6;
    }

    void LabWorker::WorkStep(double elapsedMs)
    {
        const mrt::Ref<GameDirector> director = Director.Lock();
        Company* company = director ? director->Company.Get() : nullptr;
        if (!company)
            return;
        // The strong reference keeps the project alive through the loop, even after the lab has
        // let go of it.
        const mrt::Ref<ResearchItem> project = LabProjectSource ? LabProjectSource() : nullptr;
        const mrt::Ref<GameDirector::Platforms>& platforms = director->FilteredPlatforms;
        // One point per second at full activity and a rate of 1: 2000 ms at Activity 0.5 give 1
        // point. Without a project, lab kind 2, or a lab with no platforms, earns a seventh of
        // that, so 7 seconds at full activity make one point.
        double points = elapsedMs / 1000.0 * OutputRate * Activity;
        if (!project && (!platforms || platforms->Count() == 0 || LabKind == 2))
            points /= 7;
        pointAccumulator->Value += points;
        // Whole points; sevenths that add up to one must make one.
        const int32_t n = static_cast<int32_t>(std::floor(pointAccumulator->Value + 1e-9));
        if (n <= 0)
            return;
        // Taken off before the loop, so all n points count as spent however the loop ends. The
        // tolerance above can leave the remainder a hair below zero, which the next points make
        // up.
        pointAccumulator->Value -= n;

        // A project that this step finishes is not finished again by later points.
        const auto stillRunning = [&] { return project && LabProjectSource && LabProjectSource() == project; };
        for (int32_t i = 0; i < n; ++i)
        {
            if (LabKind == 0 && platforms)
            {
                Platform* pending = nullptr;
                // Searches from the end, so the last platform in the list with support points open
                // is served first. Platforms come before the lab's project here.
                for (int32_t k = platforms->Count() - 1; k >= 0 && !pending; --k)
                {
                    Platform* p = (*platforms)[k].Get();
                    if (p && p->SupportScore.HasValue() && p->SupportScore.Value() > 0)
                        pending = p;
                }
                if (pending)
                {
                    pending->SupportScore = pending->SupportScore.Value() - 1;
                    pending->UnitCount += 1;
                    if (StageUi)
                    {
                        // True when the last open point has just been taken and the units match
                        // one per 50 of SalesTotal: a total of 5020 needs exactly 100 units.
                        if (pending->SupportScore.Value() == 0 && pending->UnitCount == std::floor(pending->SalesTotal / 50))
                            StageUi->HighlightOnStage(pending);
                        else
                            // The platform's stage entry (its chart) shows the
                            // point taken; its sales card stays on the board.
                            StageUi->ShowOnStage(pending);
                    }
                    // One platform point ends the step.
                    SpawnPointSymbol(kPlatformKind);
                    return;
                }
            }
            if (stillRunning() && project->WorkRemaining > 0)
            {
                project->WorkRemaining -= 1;
                // The equal case is answered first, which also avoids dividing zero by zero when
                // the total is 0.
                project->Progress = project->WorkTotal == project->WorkRemaining ? 0 : (project->WorkTotal - project->WorkRemaining) / project->WorkTotal;
                if (project->WorkRemaining <= 0)
                    director->Labs().CompleteLabProject(project);
            }
            const char16_t* kind = kPlatformKind;
            if (LabKind == 2)
            {
                if (!project)
                {
                    // Research is what lab kind 2 yields without a project, at the reduced rate
                    // worked out above.
                    company->researchPoints += 1;
                    if (Hud)
                    {
                        Hud->Bump(mrt::Str(kResearchKind));
                        Hud->Refresh();
                    }
                    kind = kResearchKind;
                }
                else
                {
                    kind = kLabBKind;
                    if (Registry && SameId(project, Registry->LabItemB))
                    {
                        // Each point adds its part of 100: with a WorkTotal of 50 that is 2 per
                        // point, or 100 over the whole item. The item works for the company's
                        // current project, so without one it is completed at once, unless this
                        // same point has already completed it above.
                        if (company->currentProject)
                            company->currentProject->bonus += 100 / project->WorkTotal;
                        else if (stillRunning())
                            director->Labs().CompleteLabProject(project);
                    }
                }
            }
            else if (project && Registry && SameId(project, Registry->LabItemA))
            {
                // The same scheme for the other lab's item, with 50 to share out: a WorkTotal of
                // 25 gives 2 per point.
                if (company->currentProject)
                    company->currentProject->bonus += 50 / project->WorkTotal;
                else if (stillRunning())
                    director->Labs().CompleteLabProject(project);
            }
            SpawnPointSymbol(kind);
        }
    }

    void LabWorker::SpawnPointSymbol(const char16_t* kind)
    {
        // All four numbers are drawn before any check, so the generator moves on equally with or
        // without sound and office.
        const double r = Random->NextDouble();
        const double sign = StaticHelpers::RandomSignFrom(Random->NextDouble());
        const double r2 = Random->NextDouble();
        const double r3 = Random->NextDouble();
        Company* company = RunningCompany();
        // Heard only while the camera stop equals this worker's lab kind; points made in the other
        // lab stay silent.
        if (Sound && company && company->progress && company->progress->CameraStop.HasValue() && company->progress->CameraStop.Value() == LabKind)
            Sound->PlayKindSound(mrt::Str(kind), false);
        // Scatters the symbols so that they don't cover each other: r 0.5 with sign -1, r2 0.25
        // and r3 0.5 give -10, -5 and 110.
        if (Office)
            Office->ShowPointSymbol(mrt::Str(IconFor(kind)), LabKind, Slot, sign * 20 * r, -20 * r2, 80 + 60 * r3);
    }

    mrt::Ref<LabWorkerData> LabWorker::ToSaveData()
    {
        auto record = mrt::New<LabWorkerData>();
        record->Slot = Slot;
        record->Visibility = Visibility;
        record->BarValue = BarValue;
        record->BarAlpha = BarAlpha;
        // A new accumulator rather than the worker's own, so later updates can't change a record
        // already taken.
        record->Accumulator = mrt::New<LabPointAccumulator>();
        record->Accumulator->Value = pointAccumulator->Value;
        record->Activity = Activity;
        record->LabKind = LabKind;
        record->WalkerState = mrt::New<LabWalkerState>();
        if (Walker)
        {
            record->WalkerState->Progress = Walker->Progress;
            record->WalkerState->Intensity = Walker->Intensity;
        }
        return record;
    }

    void LabWorker::Restore()
    {
        const LabWorkerData& r = *restoreRecord;
        LabKind = r.LabKind;
        // Follows LabKind because the slot's position is looked up for both.
        SetSlot(r.Slot);
        Visibility = r.Visibility;
        // A record without this value keeps what CreateBubble set.
        if (r.BarAlpha.HasValue())
            BarAlpha = r.BarAlpha.Value();
        BarValue = r.BarValue;
        if (r.Accumulator)
            pointAccumulator->Value = r.Accumulator->Value;
        Activity = r.Activity;
        // Makes the walker and sets its intensity to 1, so the saved walker values can only be
        // written afterwards.
        BuildPath();
        if (r.WalkerState)
        {
            Walker->Progress = r.WalkerState->Progress;
            Walker->Intensity = r.WalkerState->Intensity;
        }
    }

    void LabWorker::Remove(Company* company)
    {
        if (!company)
            return;
        const mrt::Ref<Objects>& list = LabKind == 0 ? company->activityListA : company->activityListB;
        // The list may hold the last strong reference, so a caller that goes on using the worker
        // needs one of its own.
        if (list)
            list->Remove(mrt::Ref<mrt::Object>(this));
    }

    // Can be called repeatedly: a lab whose list already holds a worker gets no new ones.
    void LabWorker::EnsureWorkers(Company* company, const mrt::Function<void(LabWorker&)>& inject)
    {
        if (!company || !company->progress || company->officeLevel < 4)
            return;
        for (const int32_t kind : {0, 2})
        {
            mrt::Ref<Objects>& list = kind == 0 ? company->activityListA : company->activityListB;
            if (!list)
                list = mrt::New<Objects>();
            bool any = false;
            for (int32_t i = 0; i < list->Count(); ++i)
            {
                // The lists hold objects of several kinds. A record is replaced at its own index,
                // so the other entries keep their order, and this happens even if the lab is not
                // open.
                if (const mrt::Ref<LabWorkerData> record = mrt::As<LabWorkerData>((*list)[i]))
                {
                    auto worker = mrt::New<LabWorker>(record);
                    // Must come before Init and Restore: the position lookup needs the office that
                    // is injected here.
                    if (inject)
                        inject(*worker);
                    worker->Init();
                    worker->Restore();
                    (*list)[i] = worker;
                }
                any = any || mrt::As<LabWorker>((*list)[i]) != nullptr;
            }
            const bool open = kind == 0 ? company->progress->LabAOpen : company->progress->LabBOpen;
            if (any || !open)
                continue;
            for (int32_t slot = 0; slot < kSlotsPerLab; ++slot)
            {
                auto worker = mrt::New<LabWorker>(kind, slot);
                if (inject)
                    inject(*worker);
                worker->Init();
                worker->SetSlot(slot);
                worker->BuildPath();
                list->Add(worker);
            }
        }
    }

    // The director must not be null. LabKind is read now and fixed in both sources, so it has to
    // be final before wiring.
    void LabWorker::Wire(LabWorker& worker, const mrt::Ref<GameDirector>& director)
    {
        worker.Director = director;
        worker.Registry = director->WeeklyProcessor ? director->WeeklyProcessor->Registry : nullptr;
        GameDirector* d = director.Get();
        const int32_t kind = worker.LabKind;
        // Captures a plain pointer, as a strong one would keep the director alive through its own
        // workers. Update and WorkStep hold the director while they call the sources. The field is
        // read on each call, so a new project is seen without wiring again.
        worker.LabProjectSource = [d, kind] { return kind == 0 ? d->LabProjectA : d->LabProjectB; };
        worker.BudgetShareSource = [d, kind] {
            if (!d->Company || !d->Company->progress)
                return 0.0;
            return kind == 0 ? d->Company->progress->LabABudgetShare : d->Company->progress->LabBBudgetShare;
        };
    }

    void LabWorker::Wire(LabWorker& worker, IGameSession* session)
    {
        if (const mrt::Ref<GameDirector> director(AsGameDirector(session)); director)
            Wire(worker, director);
    }

    void LabWorker::Bind(mrt::ClassBuilder<LabWorker>&) {}

    void RegisterLabWorkerClasses(mrt::Assembly& a)
    {
        a.Register<LabWalker>("Game", "LabWalker");
        a.Register<LabWorker>("Game", "LabWorker");
    }
}
