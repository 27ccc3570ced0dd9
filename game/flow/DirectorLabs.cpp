// The two labs of the largest office: their projects, their budgets and
// spending, the announcement of the own platform in the making, and its launch.

#include "game/flow/DirectorLabs.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {

        // An item without an id counts as an ordinary project.
        bool IsOwnPlatformProject(const ResearchItem& item) { return item.Id && item.Id->View() == LabsState::kOwnPlatformProjectId; }

        // Gives null when the registry or its template list is missing; if several templates share
        // an id, the first one wins.
        mrt::Ref<ResearchItem> FirstTemplateWithId(const GameDataRegistry* registry, const mrt::Ref<mrt::String>& id)
        {
            if (registry && registry->LabProjectTemplates)
                for (const mrt::Ref<ResearchItem>& t : *registry->LabProjectTemplates)
                    if (t && mrt::String::Equals(t->Id, id))
                        return t;
            return nullptr;
        }

        // The cap falls by 100000 for each flagged staff member after the first, up to seven of
        // them. With none or one flagged it is 3000000, with four it is 2700000, and from eight on
        // it stays at 2300000. The staff list must exist; empty entries in it are skipped.
        int64_t LabBudgetCap(const Company& company)
        {
            int32_t flagged = 0;
            for (const mrt::Ref<Character>& c : *company.staff)
                if (c && c->condition && c->condition->labFlag)
                    ++flagged;
            return std::max<int64_t>(500000, 3000000 - 100000 * static_cast<int64_t>(std::clamp(flagged - 1, 0, 7)));
        }
    }

    // Only lab A is looked at, and only the own platform's project counts; for another project in
    // that lab the answer is null.
    mrt::Ref<ResearchItem> DirectorLabs::GetCurrentResearch() const
    {
        return state.LabProjectA && IsOwnPlatformProject(*state.LabProjectA) ? state.LabProjectA : nullptr;
    }

    // Lab A holds one project at a time, so a running one blocks the next until it is completed or
    // cancelled.
    bool DirectorLabs::CanStartLabProjectA() const { return !state.LabProjectA && services.Company && services.Company->progress && services.Company->progress->LabAOpen; }

    // Builds a fresh item, so the template stays unchanged and can be started again. The template
    // must be set and carry a ResearchPointsOverride. Callers should first make sure the lab is
    // free, because the new project takes the place of whatever its field holds.
    void DirectorLabs::StartLabProject(const mrt::Ref<ResearchItem>& labTemplate)
    {
        mrt::Ref<ResearchItem> project;
        if (IsOwnPlatformProject(*labTemplate))
        {
            // Every value of the template carries over to the platform's project.
            jsonser::JsonSerializer json;
            project = mrt::As<ResearchItem>(json.Copy(labTemplate));
        }
        else
            project = mrt::New<ResearchItem>();
        // An ordinary project has only the values set from here on. The platform's copy also
        // brings the generation, quality and tags that LaunchOwnPlatform reads later.
        project->Id = labTemplate->Id;
        project->Name = labTemplate->Name;
        // Set after the copy, so that progress held by the template cannot carry over into the new
        // project.
        project->Progress = 0;
        project->WorkTotal = project->WorkRemaining = labTemplate->ResearchPointsOverride.Value();
        project->CarryValue = labTemplate->CarryValue;
        project->LabKind = labTemplate->LabKind;
        project->StartTimeMs = clock.ElapsedGameMs;
        // LabKind picks the lab: 2 goes to lab B and 0 to lab A. With another kind the project is
        // stored in neither.
        if (project->LabKind == 2)
        {
            state.LabProjectB = project;
            if (services.Tutorial)
                services.Tutorial->ShowHintNumber(8);
        }
        else if (project->LabKind == 0)
        {
            state.LabProjectA = project;
            if (services.Views)
                services.Views->RefreshLabViews();
        }
    }

    // Frees the lab first and handles the result second, so the refreshed views and the callbacks
    // already find the lab empty.
    void DirectorLabs::CompleteLabProject(const mrt::Ref<ResearchItem>& running)
    {
        // Held here: the caller may pass the lab field that is cleared below.
        const mrt::Ref<ResearchItem> project = running;
        if (project == state.LabProjectA)
            state.LabProjectA = nullptr;
        else if (project == state.LabProjectB)
            state.LabProjectB = nullptr;
        // The own platform ends here with its launch: no template callback runs and no lab event
        // is sent for it.
        if (IsOwnPlatformProject(*project))
        {
            LaunchOwnPlatform(project);
            if (services.Views)
                services.Views->RefreshLabViews();
            return;
        }
        // The running project was built without the template's callbacks, so the template is
        // looked up again by id. If there is no processor or no match, the callback is skipped but
        // the event below is still sent.
        const mrt::Ref<ResearchItem> labTemplate = FirstTemplateWithId(services.WeeklyProcessor ? services.WeeklyProcessor->Registry.Get() : nullptr, project->Id);
        if (labTemplate && labTemplate->OnCompleted)
            labTemplate->OnCompleted(services.Company.Get());
        if (services.Analytics)
        {
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str(u"id"), project->Id);
            services.Analytics->Send(mrt::Str(LabsState::kLabProjectDoneEvent), parameters);
        }
    }

    void DirectorLabs::CancelLabProject(const mrt::Ref<ResearchItem>& running)
    {
        // Held here: the caller may pass the lab field that is cleared below.
        const mrt::Ref<ResearchItem> project = running;
        // The project is compared by reference with both lab fields. One that sits in neither
        // clears nothing, yet the budget refresh and the callback below still happen.
        if (project == state.LabProjectA)
        {
            state.LabProjectA = nullptr;
            if (services.Views)
                services.Views->RefreshLabViews();
        }
        else if (project == state.LabProjectB)
            state.LabProjectB = nullptr;
        if (services.Views)
            services.Views->RefreshLabBudgets();
        // Unlike completion, this makes no exception for the own platform: whichever template
        // matches the id gets its OnClosed call.
        const mrt::Ref<ResearchItem> labTemplate = FirstTemplateWithId(services.WeeklyProcessor ? services.WeeklyProcessor->Registry.Get() : nullptr, project->Id);
        if (labTemplate && labTemplate->OnClosed)
            labTemplate->OnClosed(services.Company.Get());
    }

    void DirectorLabs::UpdateOfficeLevelFour(double gameMs)
    {
        // Spending needs office level 4 and at least one open lab; AccrueLabSpending then charges
        // each open lab by itself. The budgets are refreshed after the charge, so the views can
        // show the new amounts.
        if (services.Company && services.Company->progress && services.Company->officeLevel == 4 && (services.Company->progress->LabAOpen || services.Company->progress->LabBOpen))
        {
            AccrueLabSpending(gameMs);
            if (services.Views)
                services.Views->RefreshLabBudgets();
        }
        // The announcement question comes whatever the office level, once.
        if (state.LabProjectA && state.LabProjectA->Progress >= 0.75 && !state.LabProjectA->AnnouncementRaised && IsOwnPlatformProject(*state.LabProjectA))
        {
            // Marked before the notice is built, so the question is tried once only, even when the
            // event is missing or its builder returns nothing.
            state.LabProjectA->AnnouncementRaised = true;
            if (services.Events && services.Events->ResearchAnnouncement && services.Events->ResearchAnnouncement->Builder && services.Company)
                if (const mrt::Ref<Notification> notice = services.Events->ResearchAnnouncement->Builder(services.Company.Get()))
                    services.Company->scheduledNotifications->Add(notice);
        }
    }

    std::array<double, 6> DirectorLabs::ComputeGenreWeights() const
    {
        // Each released game adds 1 for its main genre and 0.5 for its second. These halves are
        // exact in a double, which is what lets the ranking below compare counts with ==.
        std::array<double, 6> counts{};
        const mrt::Ref<GameGenres> genres = services.WeeklyProcessor ? services.WeeklyProcessor->Genres : nullptr;
        // Gives -1 for a missing genre or genre table, and the range tests below then leave that
        // genre out.
        const auto indexOf = [&](const mrt::Ref<GameGenreType>& genre) -> int32_t { return genres && genre ? genres->IndexOf(genre) : -1; };
        if (services.Company && services.Company->releasedGames)
            for (const mrt::Ref<GameProject>& game : *services.Company->releasedGames)
            {
                if (!game)
                    continue;
                if (const int32_t i = indexOf(game->genre); i >= 0 && i < 6)
                    counts[static_cast<size_t>(i)] += 1;
                if (const int32_t i = indexOf(game->secondGenre); i >= 0 && i < 6)
                    counts[static_cast<size_t>(i)] += 0.5;
            }
        std::array<double, 6> sorted = counts;
        // Sorted upwards, so position 5 holds the largest count. The loop below runs from position
        // 5 down to 0 and later writes replace earlier ones. Counts of 3, 1, 1, 0, 0, 0 sort to 0,
        // 0, 0, 1, 1, 3: the 3 takes factor 5, both ones end with factor 3 and the zeros with
        // factor 0. With no released games all six take factor 0.
        std::sort(sorted.begin(), sorted.end());
        std::array<double, 6> result{};
        std::copy(std::begin(LabsState::kDefaultGenreFactors), std::end(LabsState::kDefaultGenreFactors), result.begin());
        // Equal counts end with the factor of the lowest position that holds their value.
        for (int32_t i = 5; i >= 0; --i)
            for (size_t j = 0; j < 6; ++j)
                if (counts[j] == sorted[static_cast<size_t>(i)])
                    result[j] = LabsState::kGenrePositionFactors[i];
        return result;
    }

    std::array<double, 3> DirectorLabs::ComputeAudienceWeights() const
    {
        std::array<double, 3> counts{};
        if (services.Company && services.Company->releasedGames)
            for (const mrt::Ref<GameProject>& game : *services.Company->releasedGames)
            {
                if (!game)
                    continue;
                // A missing text, or one that matches neither of the two compared below, is
                // counted in the middle group.
                const mrt::Ref<mrt::String>& audience = game->audienceText;
                if (audience && audience->View() == PlatformCatalog::kAudience0)
                    counts[0] += 1;
                else if (audience && audience->View() == PlatformCatalog::kAudience2)
                    counts[2] += 1;
                else
                    counts[1] += 1;
            }
        // The largest count is tested before the smallest, so when all three are equal, as with no
        // games at all, each weight is 1.0. Counts of 5, 2 and 3 give 1.0, 0.8 and 0.9.
        const double largest = *std::max_element(counts.begin(), counts.end());
        const double smallest = *std::min_element(counts.begin(), counts.end());
        std::array<double, 3> result{};
        for (size_t j = 0; j < 3; ++j)
            result[j] = counts[j] == largest ? 1.0 : counts[j] == smallest ? 0.8 : 0.9;
        return result;
    }

    void DirectorLabs::LaunchOwnPlatform(const mrt::Ref<ResearchItem>& project)
    {
        if (!services.Company || !project)
            return;
        // Without a generation neither the lead nor the platform's sizes can be worked out, so the
        // launch stops before it has changed the company.
        if (!project->Generation.HasValue())
        {
            if (services.Log)
                services.Log->Error(mrt::Str(LabsState::kNoGenerationError));
            return;
        }
        const int32_t generation = project->Generation.Value();
        CompanyProgress& progress = *services.Company->progress;
        // The flags are created on first need. The key uses GenerationNumber, not the Generation
        // used for the calculations: number 2 sets own_platform_2_launched.
        if (!progress.LaunchFlags)
            progress.LaunchFlags = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
        const std::string flag = "own_platform_" + std::to_string(project->GenerationNumber) + "_launched";
        progress.LaunchFlags->Set(mrt::String::FromUtf8(flag), true);

        // The company's week count is stretched by the time scale, so it is divided back before it
        // becomes a date: week 200 at scale 2 is dated as week 100.
        const mrt::Ref<GameDate> releaseDate = Company::WeeksToDate(services.Company->week / director.GetTimeScaleFactor());
        // The highest generation among the available and the own platforms, taken before the new
        // one joins the list, so it never competes with itself.
        int32_t top = INT_MIN;
        for (const mrt::Ref<PlatformCatalog::Platforms>& list : {services.Company->availablePlatforms, services.Company->ownPlatforms})
            if (list)
                for (const mrt::Ref<Platform>& p : *list)
                    if (p)
                        top = std::max(top, p->Generation);

        // The launch factor: generation lead, quality, and the best component.
        double f = 1.1;
        // With no platform at all the lead is counted from the lowest int.
        f += (static_cast<double>(generation) - static_cast<double>(top)) / 5.0;
        // Quality counts ten times against the generation, and the result is held within 0.2
        // either way. Quality 0.9 in generation 6 adds (9 - 6) / 20 = 0.15; with a top generation
        // of 6 the lead adds nothing, so the factor stands at 1.25.
        f += std::clamp((project->Quality * 10 - generation) / 20.0, -0.2, 0.2);
        // Categories are compared by their localized text, so a component's Category has to match
        // what this lookup returns for the category to be left out.
        const mrt::Ref<mrt::String> uncounted = StaticHelpers::LocaGetWithNote(mrt::Str(LabsState::kUncountedComponentKey), mrt::Str(u"component category"));
        int32_t best = 0;
        const GameDataRegistry* registry = services.WeeklyProcessor ? services.WeeklyProcessor->Registry.Get() : nullptr;
        // Only the single best level counts, so more components of a lower level add nothing. Tags
        // the registry does not know and components without a level are passed over.
        if (registry && project->Tags)
            for (const mrt::Ref<mrt::String>& tag : *project->Tags)
                if (const mrt::Ref<ResearchItem> component = registry->FindResearchItem(tag))
                    if (!mrt::String::Equals(component->Category, uncounted) && component->Level.HasValue())
                        best = std::max(best, component->Level.Value());
        // Level 22 gives a score of 1, level 11 gives 0.5.
        const double componentScore = best / 22.0;
        // Continuing the example, a factor of 1.25 with a score of 0.5 becomes 0.875 + 0.15 =
        // 1.025.
        f = 0.7 * f + 0.3 * componentScore;
        // Only 30 percent of what lies above 1 is kept, which damps very strong launches: 1.025
        // becomes 1.0075. Factors up to 1 pass unchanged.
        if (f > 1)
            f = (f - 1) * 0.3 + 1;

        double startSize = -DBL_MAX;
        double endBase = -DBL_MAX;
        const mrt::Ref<PlatformCatalog> catalog = services.WeeklyProcessor ? services.WeeklyProcessor->Platforms : nullptr;
        // The list is held in a variable for the length of the loop, because the loop itself only
        // refers to its contents.
        if (catalog)
            for (const auto held = catalog->GetAllPlatforms(); const mrt::Ref<Platform>& p : *held)
                if (p && p->Generation <= generation)
                {
                    startSize = std::max(startSize, p->StartSize);
                    // The two maxima are taken separately, so they may come from different
                    // platforms. The installed base is the one expected 144 weeks from now.
                    endBase = std::max(endBase, catalog->GetInstalledBase(p.Get(), services.Company.Get(), false, services.Company->week + 144));
                }

        auto platform = mrt::New<Platform>();
        platform->id = director.NewGuidString();
        platform->IsCustom = true;
        platform->name = project->Name;
        platform->Maker = services.Company->name;
        platform->CarryValue = project->CarryValue;
        platform->ReleaseDate = releaseDate;
        platform->EndDate = nullptr;
        const std::array<double, 6> genreFactors = ComputeGenreWeights();
        platform->GenreWeights = mrt::New<GenreWeightTable>(genreFactors[0], genreFactors[1], genreFactors[2], genreFactors[3], genreFactors[4],
                                                            genreFactors[5]);
        const std::array<double, 3> audienceFactors = ComputeAudienceWeights();
        platform->AudienceWeights = mrt::New<AudienceWeights>(audienceFactors[0], audienceFactors[1], audienceFactors[2]);
        platform->Generation = generation;
        // Drawing level with the highest generation is enough.
        platform->IsTopGeneration = generation >= top;
        platform->StartSize = startSize * f;
        // The base is counted in units and is brought to the scale of platform sizes before the
        // launch factor applies.
        platform->EndSize = endBase / PlatformCatalog::kUnitsPerSize * f;
        platform->ComponentScore = componentScore;
        platform->QualityFactor = project->Quality;
        platform->LaunchFactor = f;
        platform->ProjectValueA = project->ProjectValueA;

        // Earlier own platforms stop selling at the next weekly step.
        if (!services.Company->ownPlatforms)
            services.Company->ownPlatforms = mrt::New<PlatformCatalog::Platforms>();
        for (const mrt::Ref<Platform>& p : *services.Company->ownPlatforms)
            if (p && p->IsCustom && !p->FreezeSize)
                p->FreezeSize = true;
        // Added after the loop above, so the new platform is not frozen along with its
        // predecessors, and before the announcement, which thus finds it in the company's list.
        services.Company->ownPlatforms->Add(platform);
        if (services.Announcements)
            services.Announcements->AnnounceOwnPlatform(services.Company.Get(), platform);
        if (services.Tutorial)
            services.Tutorial->ShowHint17();
    }

    // The share of the lab's cap, rounded down to full steps of 10000. A cap of 3000000 and a
    // share of 0.335 make 1005000, which is paid as 1000000. A closed lab, or a kind other than 0
    // and 2, has no budget.
    int64_t DirectorLabs::GetLabMonthlyBudget(int32_t kind) const
    {
        if (!services.Company || !services.Company->progress)
            return 0;
        const CompanyProgress& progress = *services.Company->progress;
        double share = 0;
        if (kind == 0 && progress.LabAOpen)
            share = progress.LabABudgetShare;
        else if (kind == 2 && progress.LabBOpen)
            share = progress.LabBBudgetShare;
        else
            return 0;
        const double cap = static_cast<double>(kind == 0 ? GetLabBudgetCapA() : GetLabBudgetCapB());
        return static_cast<int64_t>(std::floor(cap * share / 10000.0)) * 10000;
    }

    void DirectorLabs::AccrueLabSpending(double gameMs)
    {
        // A tick without game time costs nothing.
        if (gameMs == 0 || !services.Company || !services.Company->progress)
            return;
        // The factor 0.0625 / 1000 is one part in 16000 per millisecond. A budget of 1600000 thus
        // adds 10000 over a tick of 100 ms. The costs are kept as fractions, so short ticks lose
        // nothing to rounding.
        CompanyProgress& progress = *services.Company->progress;
        // A month's budget spread over 16000 ms, four game weeks.
        if (progress.LabAOpen)
            if (const int64_t budget = GetLabMonthlyBudget(0); budget != 0)
                progress.AccruedLabCostA += static_cast<double>(budget) * 0.0625 / 1000.0 * gameMs;
        if (progress.LabBOpen)
            if (const int64_t budget = GetLabMonthlyBudget(2); budget != 0)
                progress.AccruedLabCostB += static_cast<double>(budget) * 0.0625 / 1000.0 * gameMs;
    }

    // Both labs share one formula and so have equal caps. The company must be set here;
    // GetLabMonthlyBudget checks that before it asks.
    int64_t DirectorLabs::GetLabBudgetCapA() const { return LabBudgetCap(*services.Company); }
    int64_t DirectorLabs::GetLabBudgetCapB() const { return LabBudgetCap(*services.Company); }
}
