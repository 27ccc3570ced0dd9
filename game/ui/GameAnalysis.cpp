// The game analysis: a staff member studies a released game and the company
// learns what fitted and what did not. Every fact is learned once; the draws
// come from the company's generator so a loaded game replays the same results.

#include <cmath>

#include "game/foundation/core/GameConfig.h"
#include "game/flow/DirectorResearch.h"
#include "game/flow/SessionParts.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/data/Topic.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/SalesSimulator.h"
#include "game/flow/StaffActionCatalog.h"

namespace Game
{
    namespace
    {
        constexpr int kAnalysisFinishedKind = 17;
        constexpr int32_t kAnalysisTypeCode = NotificationType::GameResult;

        // Fixed texts of the result's layout.
        constexpr const char16_t* kEntryPattern = u"{0}. {1}\n";
        constexpr const char16_t* kNameListPattern = u", {0}";
        constexpr const char16_t* kGroupSeparator = u"\n";
        constexpr const char16_t* kLineBreak = u"\n";

        // From here on the constants are keys into the localised texts, while the strings above
        // are used literally.
        constexpr const char16_t* kHeaderKey = u"analysis_header";
        constexpr const char16_t* kIntroKey = u"analysis_intro";
        constexpr const char16_t* kNothingLearnedKey = u"analysis_nothing_learned";
        constexpr const char16_t* kDividerKey = u"analysis_group_divider";
        constexpr const char16_t* kItemKey = u"analysis_item_fit";
        constexpr const char16_t* kPlatformGenreKey = u"analysis_platform_genre";
        constexpr const char16_t* kPlatformAudienceKey = u"analysis_platform_audience";
        constexpr const char16_t* kTopicAudienceKey = u"analysis_topic_audience";
        constexpr const char16_t* kNoteKey = u"analysis_note";
        constexpr const char16_t* kOneNameKey = u"analysis_one_name";
        constexpr const char16_t* kSeveralNamesKey = u"analysis_several_names";
        constexpr const char16_t* kNamesClosingKey = u"analysis_names_closing";
        constexpr const char16_t* kTeamKey = u"analysis_team";
        constexpr const char16_t* kAudienceReachedKey = u"analysis_audience_reached";
        constexpr const char16_t* kAudienceMissedKey = u"analysis_audience_missed";
        constexpr const char16_t* kReleaseLossKey = u"analysis_release_loss";
        constexpr const char16_t* kGuardKey = u"analysis_guard";
        // By guard match code -1, 1 and 2.
        constexpr const char16_t* kGuardBehindKey = u"analysis_guard_behind";
        constexpr const char16_t* kGuardMatchingKey = u"analysis_guard_matching";
        constexpr const char16_t* kGuardAheadKey = u"analysis_guard_ahead";

        bool Same(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }

        // 1 up to 0.7, else 0.2 for the analysed game alone and 0.4 more for each earlier match.
        double LearningChance(double v, int32_t k) { return v <= 0.7 ? 1.0 : 0.2 + 0.4 * (k - 1); }

        // Compares ids and not objects, so two separate records of one platform count as the same.
        // A game without a platform list matches nothing.
        bool HasPlatform(const GameProject* game, const Platform* platform)
        {
            if (!game->platforms)
                return false;
            for (const mrt::Ref<Platform>& p : *game->platforms)
                if (p && Same(p->id, platform->id))
                    return true;
            return false;
        }

        // Looks at the primary genre only. A game without one matches no game, not even another
        // that lacks it too.
        bool SameGenre(const GameProject* a, const GameProject* b)
        {
            return a->genre && b->genre && Same(a->genre->id, b->genre->id);
        }

        bool SameTopic(const GameProject* a, const GameProject* b) { return a->topic && b->topic && Same(a->topic->id, b->topic->id); }

        // Counts the company's released games that satisfy the match. The analysed game counts as
        // well if it is in that list, which is why LearningChance subtracts one: k = 1 means there
        // is no earlier match.
        template <class Match> int32_t CountReleased(Company* company, Match match)
        {
            int32_t k = 0;
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
                if (g && match(g.Get()))
                    ++k;
            return k;
        }

        // Returns null for any other code, 0 included; the caller then leaves the guard line out.
        mrt::Ref<mrt::String> GuardText(int32_t code)
        {
            switch (code)
            {
                case -1: return Loc(kGuardBehindKey);
                case 1: return Loc(kGuardMatchingKey);
                case 2: return Loc(kGuardAheadKey);
                default: return nullptr;
            }
        }
    }

    // Marks the analyst as busy with the game, finds the research item that stands for the
    // analysis and starts it with a duration sized to the game. Each early return comes before the
    // first change, so a call without a company, a suitable game or an analyst leaves the session
    // as it was, and does not resume it either.
    void GameUiController::StartGameAnalysis(const mrt::Ref<mrt::String>& gameId, const mrt::Ref<Character>& analyst, bool resume)
    {
        // The analysis works through the running session: its company, its
        // screens' state and its research.
        IGameSession* session = Director.Get();
        const mrt::Ref<Company> company = session ? session->GetCompany() : nullptr;
        DirectorRunState* run = SessionParts::RunStateOf(session);
        if (!company || !run)
            return;
        mrt::Ref<GameProject> game = company->FindGameById(gameId);
        if (!game || !game->CanBeFollowedUp())
            return;
        if (!analyst)
        {
            if (Log)
                Log->Warning(mrt::Str(kNoAnalystWarning));
            return;
        }
        // The screen state is made on demand. The selected character is set before the research
        // starts further down, so it is already in place when StartResearch runs.
        if (!run->UiState)
            run->UiState = NewUiState();
        run->UiState->SelectedCharacterId = analyst->id;
        if (!analyst->condition)
            analyst->condition = mrt::New<CharacterCondition>();
        analyst->condition->projectId = gameId;

        // The item is sought in three places, and the first hit wins: the AnalysisItem callback,
        // then the staff actions, then the registry. The last two are searched by the id in the
        // settings, so without settings only the callback can supply one.
        mrt::Ref<ResearchItem> item = AnalysisItem ? AnalysisItem() : nullptr;
        if (const mrt::Ref<GameConfig>& config = Settings; !item && config)
        {
            // The staff action carries the analysis's steps; the registry's item is the fallback.
            auto find = [&](const mrt::Ref<ResearchItems>& list) {
                if (list)
                    for (const mrt::Ref<ResearchItem>& candidate : *list)
                        if (candidate && Same(candidate->Id, config->AnalysisResearchItem))
                            return candidate;
                return mrt::Ref<ResearchItem>();
            };
            if (StaffActions)
                item = find(StaffActions->GetAll());
            if (!item && DataRegistry)
                item = find(DataRegistry->AllResearchItems);
        }
        // With an item duration of 20 and a size factor of 1.5 the run lasts 30; without Rules the
        // factor is 1.0 and it stays at 20. If no item was found nothing is started, but the
        // analyst keeps the project id and the session can still resume.
        if (item)
        {
            // The run gets the sized duration; the designated item keeps its
            // own, so a second analysis does not scale it twice.
            const double duration = item->get_Duration() * (Rules ? Rules->GetFactorForText(game->categoryText) : 1.0);
            if (DirectorResearch* research = SessionParts::AreasOf(session).research)
                research->StartResearch(item, mrt::Str(kAnalysisLabel));
            // The last entry of the active list is taken as the run just started, so this must
            // directly follow StartResearch. Starting something else in between would give that
            // run the analysis's duration.
            if (const mrt::Ref<ResearchItems> running = session->GetActiveResearch(); running && running->Count() > 0)
                (*running)[running->Count() - 1]->DurationOverride = duration;
        }
        if (resume)
            session->ResumeGame(true);
    }

    // Turns a finished analysis into a result notification. The incoming notification carries the
    // game's id as its text. Building the entries also records the facts as known, so a second
    // call for the same game would report only what is still left to learn. The result is put on
    // the company's schedule and not shown from here.
    void GameUiController::ShowAnalysisResults(const mrt::Ref<Notification>& notification, Action onDone)
    {
        RemoveFromQueue(notification);
        IGameSession* session = Director.Get();
        const mrt::Ref<Company> company = session ? session->GetCompany() : nullptr;
        mrt::Ref<GameProject> game = company && notification ? company->FindGameById(notification->text) : nullptr;
        if (game)
        {
            const mrt::Ref<mrt::List<mrt::Ref<ResultEntry>>> entries = BuildAnalysisResults(game);
            LocalText body(mrt::Str(u""));
            if (entries->Count() == 0)
                body = LocalText::Lookup(mrt::Str(kNothingLearnedKey));
            else
            {
                int32_t n = 0;
                mrt::Ref<mrt::String> group;
                for (const mrt::Ref<ResultEntry>& entry : *entries)
                {
                    // The first entry sets the group, so no divider comes before it.
                    if (!group || group->Length() == 0)
                        group = entry->Group;
                    // Entries must arrive with their groups together, because a divider is written
                    // at every change. Two entries of the first group and one of the second come
                    // out as 1, 2, divider, 1, as the numbering restarts.
                    if (!Same(entry->Group, group))
                    {
                        body = LocalText::Join({body, mrt::Str(kGroupSeparator), LocalText::Lookup(mrt::Str(kDividerKey)), mrt::Str(kLineBreak)});
                        n = 0;
                        group = entry->Group;
                    }
                    ++n;
                    body = body + LocalText(StaticHelpers::FormatArgs(mrt::Str(kEntryPattern), {n, entry->Text}));
                }
            }
            // The entries are made as they are learned; the frame around them follows the language.
            auto result = mrt::New<Notification>(LocalText::Lookup(mrt::Str(kHeaderKey)),
                                                 LocalText::Join({LocalText::Format(LocalText::Lookup(mrt::Str(kIntroKey)), {game->name}), mrt::Str(kLineBreak), body}));
            result->type = kAnalysisTypeCode;
            result->tag = KindKey(kAnalysisFinishedKind);
            company->scheduledNotifications->Add(result);
        }
        // Resuming and the callback do not depend on the game being found, so an id that no longer
        // matches cannot leave the session paused or the caller waiting.
        if (session)
            session->ResumeGame(true);
        if (onDone)
            onDone();
    }

    namespace
    {
        using AnalysisResults = mrt::List<mrt::Ref<ResultEntry>>;

        void Add(AnalysisResults& results, const char16_t* group, mrt::Ref<mrt::String> text) { results.Add(mrt::New<ResultEntry>(mrt::Str(group), std::move(text))); }

        // One development item not yet known with the game's genres, sometimes
        // two, with its fit grade; learned.
        void AddItemFacts(GameUiController& ui, Company* company, const mrt::Ref<GameProject>& game, AnalysisResults& results)
        {
            auto candidates = mrt::New<GameUiController::ResearchItems>();
            if (game->features)
                for (const mrt::Ref<ResearchItem>& item : *game->features)
                    if (item && Same(item->Assignee, mrt::Str(CreationState::kStageItemText)) &&
                        !ui.Knowledge->IsItemCombinationKnown(company, item->Id, game.Get(), false))
                        candidates->Add(item);
            // With every item already known, nothing is drawn from the company's generator. The
            // number and order of draws decide all later results, so a draw added or moved here
            // changes what a loaded game replays.
            if (candidates->Count() > 0)
            {
                auto pick = [company](GameUiController::ResearchItems& from) {
                    const int32_t count = from.Count();
                    // A draw of 0.5 over 3 candidates gives floor(1.5) = 1. The minimum keeps a
                    // draw of 1.0 on the last index, 2, and not one past it.
                    const int32_t index = std::min(count - 1, static_cast<int32_t>(std::floor(company->NextRandom() * count)));
                    mrt::Ref<ResearchItem> item = from[index];
                    // Taking the item out of the list keeps the second pick from repeating the
                    // first.
                    from.RemoveAt(index);
                    return item;
                };
                std::vector<mrt::Ref<ResearchItem>> picked{pick(*candidates)};
                // The count is tested first, so a single candidate costs one draw and not two. A
                // second item follows only when the draw is above 0.9.
                if (candidates->Count() > 0 && company->NextRandom() > 0.9)
                    picked.push_back(pick(*candidates));
                for (const mrt::Ref<ResearchItem>& item : picked)
                {
                    // Without a catalogue the fit counts as 1.0, and an item with no definition is
                    // shown by its id.
                    const mrt::Ref<ConfigurationItem> definition = ui.Catalog ? ui.Catalog->FindItem(item->Id) : nullptr;
                    const double fit = ui.Catalog ? ui.Catalog->GetItemGenreFitByKey(item->Id, game.Get()) : 1.0;
                    const mrt::Ref<mrt::String> name = definition ? StaticHelpers::LocaGet(definition->nameKey) : item->Id;
                    Add(results, GameUiController::kFirstGroup, StaticHelpers::FormatArgs(Loc(kItemKey), {name, KnowledgeService::GetScoreLabel(true, fit)}));
                    ui.Knowledge->RememberItemCombination(company, item->Id, game.Get());
                }
            }
        }

        // What the game teaches about its platforms' and topic's audience.
        void AddAudienceFacts(GameUiController& ui, Company* company, const mrt::Ref<GameProject>& game, const mrt::Ref<mrt::String>& topicName,
                              AnalysisResults& results)
        {
            if (game->platforms)
                for (const mrt::Ref<Platform>& platform : *game->platforms)
                {
                    // A known fact is skipped before any draw, so it does not use up a random
                    // number.
                    if (!platform || ui.Knowledge->IsPlatformAudienceKnown(company, platform.Get(), game->audienceText))
                        continue;
                    double v = 1.0;
                    if (ui.Platforms)
                    {
                        // The factor is defined for a list of platforms; a list of one gives the
                        // value for this platform alone.
                        auto one = mrt::New<PlatformCatalog::Platforms>();
                        one->Add(platform);
                        v = ui.Platforms->GetCombinedAudienceFactor(one, game->audienceText, true);
                    }
                    const int32_t k = CountReleased(
                        company, [&](GameProject* g) { return HasPlatform(g, platform.Get()) && Same(g->audienceText, game->audienceText); });
                    // A factor of 0.7 or less has a chance of 1. At 0.9 the chance is 0.2 with k =
                    // 1, 0.6 with k = 2 and 1.0 with k = 3, so repeating a good match makes the
                    // lesson certain.
                    if (company->NextRandom() < LearningChance(v, k))
                    {
                        ui.Knowledge->RememberPlatformAudience(company, platform.Get(), game->audienceText);
                        Add(results, GameUiController::kFirstGroup, StaticHelpers::FormatArgs(Loc(kPlatformAudienceKey),
                                                                  {platform->name, ui.Rules->GetLocalizedTextFor(game->audienceText),
                                                                   KnowledgeService::GetGradeLabel(true, v)}));
                        // At most one platform's audience is learned per analysis. A failed draw
                        // does not end the loop, so the next platform gets its own chance.
                        break;
                    }
                }
            // This runs whether or not a platform fact was learned above, so one analysis can
            // teach both. A failed draw leaves the fact unknown, open to a later analysis.
            if (!ui.Knowledge->IsTopicAudienceKnown(company, game->topic.Get(), game->audienceText))
            {
                const double v = WeeklyProcessor::GetAudienceWeight(game->topic ? game->topic->AudienceWeights : nullptr, game->audienceText);
                const int32_t k =
                    CountReleased(company, [&](GameProject* g) { return SameTopic(g, game.Get()) && Same(g->audienceText, game->audienceText); });
                if (company->NextRandom() < LearningChance(v, k))
                {
                    ui.Knowledge->RememberTopicAudience(company, game->topic.Get(), game->audienceText);
                    Add(results, GameUiController::kFirstGroup, StaticHelpers::FormatArgs(Loc(kTopicAudienceKey), {topicName, ui.Rules->GetLocalizedTextFor(game->audienceText),
                                                                                         KnowledgeService::GetGradeLabel(true, v)}));
                }
            }
        }

        // The names of the staff behind a top game.
        void AddTopStaffRemark(mrt::List<mrt::Ref<mrt::String>>& staffIds, Company& company, AnalysisResults& results)
        {
            std::vector<mrt::Ref<mrt::String>> names;
            // The names follow the order of the ids. An id with no matching staff member, such as
            // someone who is no longer on the list, is passed over.
            for (const mrt::Ref<mrt::String>& id : staffIds)
                for (const mrt::Ref<Character>& member : *company.staff)
                    if (member && Same(member->id, id))
                    {
                        names.push_back(member->name);
                        // Leaves only the search through the staff, so each id adds one name at
                        // most.
                        break;
                    }
            if (!names.empty())
            {
                mrt::Ref<mrt::String> joined = names.front();
                // The first name stands bare and each further one brings its own comma: three
                // names give "A, B, C".
                for (size_t i = 1; i < names.size(); ++i)
                    joined = joined + StaticHelpers::FormatArgs(mrt::Str(kNameListPattern), {names[i]});
                const char16_t* pattern = names.size() == 1 ? kOneNameKey : kSeveralNamesKey;
                Add(results, GameUiController::kSecondGroup, StaticHelpers::FormatArgs(Loc(pattern), {joined}) + mrt::Str(GameUiController::kNameSeparator) + Loc(kNamesClosingKey));
            }
        }
    }

    // Collects the entries group by group, in the order in which ShowAnalysisResults numbers them.
    // It is not a plain query: most facts are marked as known while they are added, and several
    // steps draw from the company's generator. The order of the steps therefore matters for the
    // layout and for the replayed results alike.
    mrt::Ref<mrt::List<mrt::Ref<ResultEntry>>> GameUiController::BuildAnalysisResults(const mrt::Ref<GameProject>& game)
    {
        auto results = mrt::New<mrt::List<mrt::Ref<ResultEntry>>>();
        const mrt::Ref<Company> running = Director ? Director->GetCompany() : nullptr;
        Company* company = running.Get();
        // The empty list is a valid result, which the caller shows as the text for nothing
        // learned.
        if (!company || !game || !Knowledge)
            return results;
        auto add = [&results](const char16_t* group, mrt::Ref<mrt::String> text) { results->Add(mrt::New<ResultEntry>(mrt::Str(group), std::move(text))); };
        GameProjectDetails* record = game->details.Get();
        mrt::Ref<mrt::String> topicName = game->topic ? game->topic->get_DisplayName() : mrt::Str(u"");

        // 1. Topic and genres.
        if (!Knowledge->IsCombinationKnown(company, game.Get()))
        {
            Knowledge->RememberCombination(company, game.Get());
            add(kFirstGroup, StaticHelpers::FormatArgs(Knowledge->GetComboGradePattern(Genres.Get(), game.Get()), {topicName, game->GetGenreText()}));
        }

        // 2. Research items of the development steps.
        AddItemFacts(*this, company, game, *results);

        // 3. Platforms and the primary genre.
        const mrt::Ref<mrt::String> genreName = game->genre ? game->genre->get_DisplayName() : mrt::Str(u"");
        // Unlike the platform audiences, this loop has no break: one analysis can teach the genre
        // fit of several platforms, each with its own draw.
        if (game->platforms)
            for (const mrt::Ref<Platform>& platform : *game->platforms)
            {
                if (!platform || Knowledge->IsPlatformGenreKnown(company, platform.Get(), game->genre.Get()))
                    continue;
                const double v = Genres ? Genres->GetGenreFit(platform->GenreWeights, game->genre, nullptr) : 1.0;
                const int32_t k = CountReleased(company, [&](GameProject* g) { return HasPlatform(g, platform.Get()) && SameGenre(g, game.Get()); });
                if (company->NextRandom() < LearningChance(v, k))
                {
                    Knowledge->RememberPlatformGenre(company, platform.Get(), game->genre.Get());
                    add(kFirstGroup, StaticHelpers::FormatArgs(Loc(kPlatformGenreKey),
                                                              {platform->name, genreName, KnowledgeService::GetGradeLabel(true, v)}));
                }
            }

        // 4. Audience facts, once the audience insight is researched.
        if (company->HasResearchedExpoPavilion())
            AddAudienceFacts(*this, company, game, topicName, *results);

        // 5. Team and audience remarks.
        if (record->RepeatsLastCombination)
            add(kSecondGroup, Loc(kNoteKey));
        if (record->TopGameStaffIds)
            AddTopStaffRemark(*record->TopGameStaffIds, *company, *results);
        // A score of exactly 0.8 still earns the remark. A company with a single staff member
        // never gets it.
        if (company->staff->Count() > 1 && record->StaffScore <= 0.8)
            add(kSecondGroup, Loc(kTeamKey));
        // Games of the kSize1 category get no remark about their audience, and their analysis
        // makes no draw here.
        if (!Same(game->categoryText, mrt::Str(WeeklyProcessor::kSize1)))
        {
            const int32_t target = SalesSimulator::SalesTarget(game);
            // With a term value only the reached remark is possible, without one only the missed
            // remark. An audience equal to the target gives neither.
            if (record->ProjectTermValue.hasValue)
            {
                // The comparison comes before the draw, so a random number is used only when the
                // remark could apply. It then appears for draws below 0.2.
                if (record->AudienceAtRelease > target && company->NextRandom() < 0.2)
                    add(kSecondGroup, StaticHelpers::FormatArgs(Loc(kAudienceReachedKey), {Rules->GetSizeName(game->categoryText)}));
            }
            else if (record->AudienceAtRelease < target && company->NextRandom() < 0.2)
                add(kSecondGroup, StaticHelpers::FormatArgs(Loc(kAudienceMissedKey),
                                                           {TextFormat::ShortNumber(target), Rules->GetSizeName(game->categoryText)}));
        }

        // 6. Sales lost at release.
        if (company->progress && company->progress->LevelChainOpen)
        {
            // Rounded down and passed as an integer, so 12.7 is shown as 12 without decimals.
            add(kThirdGroup, StaticHelpers::FormatArgs(Loc(kReleaseLossKey),
                                                      {static_cast<int64_t>(std::floor(record->ResultPercent)), game->name}));
            if (const mrt::Ref<mrt::String> guard = GuardText(record->ResultCode))
                add(kThirdGroup, StaticHelpers::FormatArgs(Loc(kGuardKey), {guard}));
        }
        return results;
    }
}
