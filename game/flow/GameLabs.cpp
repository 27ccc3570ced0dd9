// The two labs of the largest office: their projects, the announcement of
// the own platform in the making, and its launch.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/rules/CompanyAnnouncements.h"
#include "game/flow/GameDirector.h"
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
#include "game/rules/PlatformCatalog.h"
#include "game/rules/TutorialController.h"

namespace Game
{
    namespace
    {

        // A project without an id counts as an ordinary one.
        bool IsOwnPlatformProject(const ResearchItem& item) { return item.Id && item.Id->View() == GameDirector::kOwnPlatformProjectId; }

        // Returns the first template whose id equals the given one, so a later duplicate is never
        // found. A missing registry, a missing list or an unknown id gives null, which the callers
        // take as no callback to run.
        mrt::Ref<ResearchItem> FirstTemplateWithId(const GameDataRegistry* registry, const mrt::Ref<mrt::String>& id)
        {
            if (registry && registry->LabProjectTemplates)
                for (const mrt::Ref<ResearchItem>& t : *registry->LabProjectTemplates)
                    if (t && mrt::String::Equals(t->Id, id))
                        return t;
            return nullptr;
        }
    }

    // Looks at lab A alone, and an ordinary project running there gives null as well.
    mrt::Ref<ResearchItem> GameDirector::GetCurrentResearch() const
    {
        return LabProjectA && IsOwnPlatformProject(*LabProjectA) ? LabProjectA : nullptr;
    }

    // Needs a free lab A that the company has already opened; a missing company or progress record
    // means no.
    bool GameDirector::CanStartLabProjectA() const { return !LabProjectA && Company && Company->progress && Company->progress->LabAOpen; }

    // Builds a separate project from the template, so progress made on it does not change the
    // template. The template must not be null and must carry a ResearchPointsOverride, whose value
    // is read without a test.
    void GameDirector::StartLabProject(const mrt::Ref<ResearchItem>& labTemplate)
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
        // For an ordinary project these assignments are all it receives from the template.
        // Completion callbacks are not among them, which is why finishing or cancelling looks the
        // template up again by Id.
        project->Id = labTemplate->Id;
        project->Name = labTemplate->Name;
        project->Progress = 0;
        project->WorkTotal = project->WorkRemaining = labTemplate->ResearchPointsOverride.Value();
        project->CarryValue = labTemplate->CarryValue;
        project->LabKind = labTemplate->LabKind;
        project->StartTimeMs = ElapsedGameMs;
        // The kind picks the lab: 2 goes to lab B and raises a tutorial hint, 0 goes to lab A and
        // refreshes its views. A project of another kind is stored in neither.
        if (project->LabKind == 2)
        {
            LabProjectB = project;
            if (Tutorial)
                Tutorial->ShowHintNumber(8);
        }
        else if (project->LabKind == 0)
        {
            LabProjectA = project;
            if (Views)
                Views->RefreshLabViews();
        }
    }

    void GameDirector::CompleteLabProject(const mrt::Ref<ResearchItem>& running)
    {
        // Held here: the caller may pass the lab field that is cleared below.
        const mrt::Ref<ResearchItem> project = running;
        // The lab is freed before the launch or the callback runs, so code reached from there
        // already sees it as empty.
        if (project == LabProjectA)
            LabProjectA = nullptr;
        else if (project == LabProjectB)
            LabProjectB = nullptr;
        // The own platform takes a separate path: it is launched here, and the template callback
        // and the analytics event below are skipped.
        if (IsOwnPlatformProject(*project))
        {
            LaunchOwnPlatform(project);
            if (Views)
                Views->RefreshLabViews();
            return;
        }
        const mrt::Ref<ResearchItem> labTemplate = FirstTemplateWithId(WeeklyProcessor ? WeeklyProcessor->Registry.Get() : nullptr, project->Id);
        if (labTemplate && labTemplate->OnCompleted)
            labTemplate->OnCompleted(Company.Get());
        // Sent after the callback, whether or not a template was found; the project's id is its
        // only parameter.
        if (Analytics)
        {
            auto parameters = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
            parameters->Set(mrt::Str(u"id"), project->Id);
            Analytics->Send(mrt::Str(kLabProjectDoneEvent), parameters);
        }
    }

    void GameDirector::CancelLabProject(const mrt::Ref<ResearchItem>& running)
    {
        // Held here: the caller may pass the lab field that is cleared below.
        const mrt::Ref<ResearchItem> project = running;
        // Only a cancelled lab A project refreshes the lab views; the budgets are refreshed for
        // either lab.
        if (project == LabProjectA)
        {
            LabProjectA = nullptr;
            if (Views)
                Views->RefreshLabViews();
        }
        else if (project == LabProjectB)
            LabProjectB = nullptr;
        if (Views)
            Views->RefreshLabBudgets();
        // Cancelling runs the template's OnClosed in place of OnCompleted. No platform is launched
        // and no analytics event is sent.
        const mrt::Ref<ResearchItem> labTemplate = FirstTemplateWithId(WeeklyProcessor ? WeeklyProcessor->Registry.Get() : nullptr, project->Id);
        if (labTemplate && labTemplate->OnClosed)
            labTemplate->OnClosed(Company.Get());
    }

    void GameDirector::UpdateOfficeLevelFour(double gameMs)
    {
        if (Company && Company->progress && Company->officeLevel == 4 && (Company->progress->LabAOpen || Company->progress->LabBOpen))
        {
            // Spending is booked before the budget views refresh, so they can show the new amount.
            AccrueLabSpending(gameMs);
            if (Views)
                Views->RefreshLabBudgets();
        }
        // The announcement question comes whatever the office level, once.
        if (LabProjectA && LabProjectA->Progress >= 0.75 && !LabProjectA->AnnouncementRaised && IsOwnPlatformProject(*LabProjectA))
        {
            // Set before the notice is built, so the question is not tried again on later updates
            // even if there is no builder or it returns null.
            LabProjectA->AnnouncementRaised = true;
            if (Events && Events->ResearchAnnouncement && Events->ResearchAnnouncement->Builder && Company)
                if (const mrt::Ref<Notification> notice = Events->ResearchAnnouncement->Builder(Company.Get()))
                    Company->scheduledNotifications->Add(notice);
        }
    }

    // Ranks the six genres by how often the company released them and gives each the factor of its
    // rank. A main genre counts 1, a second genre 0.5, so two games with main genre 0, one of them
    // with second genre 3, give counts of 2 and 0.5 there and 0 elsewhere.
    std::array<double, 6> GameDirector::ComputeGenreWeights() const
    {
        std::array<double, 6> counts{};
        const mrt::Ref<GameGenres> genres = WeeklyProcessor ? WeeklyProcessor->Genres : nullptr;
        // Without a genre table or a genre the index is -1, which the range tests below reject; a
        // game with no second genre thus adds only its main one.
        const auto indexOf = [&](const mrt::Ref<GameGenreType>& genre) -> int32_t { return genres && genre ? genres->IndexOf(genre) : -1; };
        if (Company && Company->releasedGames)
            for (const mrt::Ref<GameProject>& game : *Company->releasedGames)
            {
                if (!game)
                    continue;
                if (const int32_t i = indexOf(game->genre); i >= 0 && i < 6)
                    counts[static_cast<size_t>(i)] += 1;
                if (const int32_t i = indexOf(game->secondGenre); i >= 0 && i < 6)
                    counts[static_cast<size_t>(i)] += 0.5;
            }
        // Sorted ascending, so position 5 holds the largest count. The unsorted counts stay, as
        // they tie each value back to its genre. With counts 3, 1, 0.5, 0, 0, 0, the first three
        // genres get factors 5, 4 and 3. The three zeros are written at positions 2, 1 and 0 in
        // turn and keep factor 0.
        std::array<double, 6> sorted = counts;
        std::sort(sorted.begin(), sorted.end());
        std::array<double, 6> result{};
        std::copy(std::begin(kDefaultGenreFactors), std::end(kDefaultGenreFactors), result.begin());
        // Equal counts end with the factor of the lowest position that holds their value.
        for (int32_t i = 5; i >= 0; --i)
            for (size_t j = 0; j < 6; ++j)
                if (counts[j] == sorted[static_cast<size_t>(i)])
                    result[j] = kGenrePositionFactors[i];
        return result;
    }

    // Counts released games per audience and turns the counts into three factors: 1.0 for the
    // largest, 0.8 for the smallest and 0.9 between.
    std::array<double, 3> GameDirector::ComputeAudienceWeights() const
    {
        std::array<double, 3> counts{};
        if (Company && Company->releasedGames)
            for (const mrt::Ref<GameProject>& game : *Company->releasedGames)
            {
                if (!game)
                    continue;
                // A missing or unrecognised audience text falls into the middle group along with
                // the real middle one.
                const mrt::Ref<mrt::String>& audience = game->audienceText;
                if (audience && audience->View() == PlatformCatalog::kAudience0)
                    counts[0] += 1;
                else if (audience && audience->View() == PlatformCatalog::kAudience2)
                    counts[2] += 1;
                else
                    counts[1] += 1;
            }
        const double largest = *std::max_element(counts.begin(), counts.end());
        const double smallest = *std::min_element(counts.begin(), counts.end());
        std::array<double, 3> result{};
        // The largest is tested first, so equal counts all get 1.0, as they do with no released
        // games. Counts of 5, 2 and 3 give 1.0, 0.8 and 0.9.
        for (size_t j = 0; j < 3; ++j)
            result[j] = counts[j] == largest ? 1.0 : counts[j] == smallest ? 0.8 : 0.9;
        return result;
    }

    // Turns a finished platform project into a platform on the company's list: it marks the
    // launch, rates the project against existing platforms, derives the sizes and then announces
    // the result.
    void GameDirector::LaunchOwnPlatform(const mrt::Ref<ResearchItem>& project)
    {
        if (!Company || !project)
            return;
        // Checked before anything is changed, so a project without a generation leaves no launch
        // flag and no platform behind.
        if (!project->Generation.HasValue())
        {
            if (Log)
                Log->Error(mrt::Str(kNoGenerationError));
            return;
        }
        const int32_t generation = project->Generation.Value();
        CompanyProgress& progress = *Company->progress;
        if (!progress.LaunchFlags)
            progress.LaunchFlags = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, bool>>();
        // The flag is built from GenerationNumber, not from the Generation used for the rating. An
        // integer 2 there gives own_platform_2_launched.
        const std::string flag = "own_platform_" + std::to_string(project->GenerationNumber) + "_launched";
        progress.LaunchFlags->Set(mrt::String::FromUtf8(flag), true);

        const mrt::Ref<GameDate> releaseDate = Company::WeeksToDate(Company->week / GetTimeScaleFactor());
        // Highest generation among the available and the earlier own platforms. The new one is not
        // on the list yet, so it does not compete with itself.
        int32_t top = INT_MIN;
        for (const mrt::Ref<PlatformCatalog::Platforms>& list : {Company->availablePlatforms, Company->ownPlatforms})
            if (list)
                for (const mrt::Ref<Platform>& p : *list)
                    if (p)
                        top = std::max(top, p->Generation);

        // The launch factor: generation lead, quality, and the best component.
        double f = 1.1;
        // With no platform at all the lead is counted from the lowest int.
        f += (static_cast<double>(generation) - static_cast<double>(top)) / 5.0;
        // Quality moves the factor by at most 0.2 either way. With generation 5, top 4 and Quality
        // 1, the lead gives 1.1 + 0.2 = 1.3, and (10 - 5) / 20 = 0.25 is cut to 0.2, so f is 1.5.
        f += std::clamp((project->Quality * 10 - generation) / 20.0, -0.2, 0.2);
        // The category left out of the rating is compared as the text looked up here, not as its
        // key.
        const mrt::Ref<mrt::String> uncounted = StaticHelpers::LocaGetWithNote(mrt::Str(kUncountedComponentKey), mrt::Str(u"component category"));
        int32_t best = 0;
        const GameDataRegistry* registry = WeeklyProcessor ? WeeklyProcessor->Registry.Get() : nullptr;
        if (registry && project->Tags)
            for (const mrt::Ref<mrt::String>& tag : *project->Tags)
                if (const mrt::Ref<ResearchItem> component = registry->FindResearchItem(tag))
                    if (!mrt::String::Equals(component->Category, uncounted) && component->Level.HasValue())
                        best = std::max(best, component->Level.Value());
        // Only the highest level among the counted components matters, not their number. Level 11
        // gives 0.5; with no counted component the score is 0.
        const double componentScore = best / 22.0;
        // Continuing with 1.5 and a score of 0.5: 0.7 * 1.5 + 0.3 * 0.5 = 1.2. Only 30 percent of
        // the part above 1 is kept, which leaves 1.06. A factor of 1 or less stays as it is.
        f = 0.7 * f + 0.3 * componentScore;
        if (f > 1)
            f = (f - 1) * 0.3 + 1;

        double startSize = -DBL_MAX;
        double endBase = -DBL_MAX;
        const mrt::Ref<PlatformCatalog> catalog = WeeklyProcessor ? WeeklyProcessor->Platforms : nullptr;
        // The list is held by the loop's own variable, as a temporary behind the dereference could
        // be freed before the first step. Platforms of a higher generation than the new one do not
        // set its size.
        if (catalog)
            for (const auto held = catalog->GetAllPlatforms(); const mrt::Ref<Platform>& p : *held)
                if (p && p->Generation <= generation)
                {
                    startSize = std::max(startSize, p->StartSize);
                    // The installed base is asked for 144 weeks after the company's current week.
                    // The largest start size and the largest base may come from different
                    // platforms.
                    endBase = std::max(endBase, catalog->GetInstalledBase(p.Get(), Company.Get(), false, Company->week + 144));
                }

        auto platform = mrt::New<Platform>();
        platform->id = NewGuidString();
        platform->IsCustom = true;
        platform->name = project->Name;
        platform->Maker = Company->name;
        platform->CarryValue = project->CarryValue;
        platform->ReleaseDate = releaseDate;
        platform->EndDate = nullptr;
        const std::array<double, 6> genreFactors = ComputeGenreWeights();
        platform->GenreWeights = mrt::New<GenreWeightTable>(genreFactors[0], genreFactors[1], genreFactors[2], genreFactors[3], genreFactors[4],
                                                            genreFactors[5]);
        const std::array<double, 3> audienceFactors = ComputeAudienceWeights();
        platform->AudienceWeights = mrt::New<AudienceWeights>(audienceFactors[0], audienceFactors[1], audienceFactors[2]);
        platform->Generation = generation;
        // A tie counts as top: generation 5 against a top of 5 is still true.
        platform->IsTopGeneration = generation >= top;
        // The launch factor scales both sizes; a largest start size of 2 with f at 1.06 gives
        // 2.12. The end size is first converted from units to size.
        platform->StartSize = startSize * f;
        platform->EndSize = endBase / PlatformCatalog::kUnitsPerSize * f;
        platform->ComponentScore = componentScore;
        platform->QualityFactor = project->Quality;
        platform->LaunchFactor = f;
        platform->ProjectValueA = project->ProjectValueA;

        // Earlier own platforms stop selling at the next weekly step.
        if (!Company->ownPlatforms)
            Company->ownPlatforms = mrt::New<PlatformCatalog::Platforms>();
        // Runs before the new platform is added, otherwise the new one would be frozen too.
        for (const mrt::Ref<Platform>& p : *Company->ownPlatforms)
            if (p && p->IsCustom && !p->FreezeSize)
                p->FreezeSize = true;
        Company->ownPlatforms->Add(platform);
        // Announced last, when the platform is complete and already on the company's list.
        if (Announcements)
            Announcements->AnnounceOwnPlatform(Company.Get(), platform);
        if (Tutorial)
            Tutorial->ShowHint17();
    }
}
