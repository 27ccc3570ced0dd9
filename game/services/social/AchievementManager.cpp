/*
 * Decides which achievements a company has earned, records them in the saved data and tells the
 * platform. A check comes through DirectorAchievements: GetNewlyMetDefinitions reads the company
 * once into facts, Holds tests the numbered conditions against them, and Unlock stores the result.
 * Report is a second way in: it marks an id for this run, and the next check returns that
 * definition as met. SyncWithPlatform evens out the platform's list and the saved unlocks. Numbers
 * start at 1 and tie the text table, the achievements array (number minus one) and the cases of
 * Holds together, so these must change in step.
 */
#include "game/services/social/AchievementManager.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "Platform/Injection/Injectable.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/SaveManager.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/services/social/SocialService.h"
#include "game/services/social/SocialTexts.h"
#include "managed/common-framework/Core/CoroutineHost.h"

namespace Game
{
    namespace
    {
        // Lowers the letters A to Z only; accented and other letters stay as they are, so a
        // lower-case name table must keep them in the form the player would type.
        std::u16string Lower(std::u16string text)
        {
            for (char16_t& c : text)
                if (c >= u'A' && c <= u'Z')
                    c = static_cast<char16_t>(c - u'A' + u'a');
            return text;
        }

        // Widens byte by byte without decoding UTF-8, so the tables passed here must hold plain
        // ASCII.
        std::u16string U16(const char* ascii) { return std::u16string(ascii, ascii + std::char_traits<char>::length(ascii)); }

        template <size_t N> bool OneOf(const std::u16string& text, const std::array<const char*, N>& names)
        {
            for (const char* n : names)
                if (text == U16(n))
                    return true;
            return false;
        }

        std::u16string Text(const mrt::Ref<mrt::String>& s) { return s ? std::u16string(s->View()) : std::u16string(); }
    }

    void AchievementReportParameters::Bind(mrt::ClassBuilder<AchievementReportParameters>& c)
    {
        c.Method("get_AchievementId", &AchievementReportParameters::get_AchievementId);
    }

    // Runs before the injected fields are set, so BuildDefinitions may use only the constant
    // tables. The list of reported ids starts empty with each manager, while unlocks live in the
    // saved data.
    AchievementManager::AchievementManager()
        : reportedIds(mrt::New<mrt::List<mrt::Ref<mrt::String>>>()),
          definitions(mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<Achievement>>>())
    {
        BuildDefinitions();
    }

    // The fallback logger is allocated once and never freed, so it remains usable while other
    // static objects are being destroyed at exit.
    mrt::Ref<TallowinCommonCore::Logger> AchievementManager::Log() const
    {
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<AchievementManager>());
        return logger ? logger : *s_Log;
    }

    void AchievementManager::AddDefinition(const mrt::Ref<Achievement>& definition) { definitions->Set(definition->id, definition); }

    // Makes a new dictionary and new definitions from the constant rows each time, so the scaling
    // of points at the end starts from the table's values and is not applied twice.
    void AchievementManager::BuildDefinitions()
    {
        definitions = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<Achievement>>>();
        for (int32_t n = 1; n <= SocialTexts::kAchievementCount; ++n)
        {
            const SocialTexts::AchievementRow& row = SocialTexts::kAchievements[static_cast<size_t>(n - 1)];
            auto a = mrt::New<Achievement>();
            a->id = mrt::Str(row.id);
            a->titleKey = mrt::Str(std::string(SocialTexts::kTitleKeyPrefix) + row.id + SocialTexts::kTitleKeySuffix);
            a->descriptionKey = mrt::Str(std::string(SocialTexts::kTitleKeyPrefix) + row.id + SocialTexts::kDescriptionKeySuffix);
            // Groups count from 1 in the table; a 0 would wrap to a huge index when cast.
            a->group = mrt::Str(SocialTexts::kGroups[static_cast<size_t>(row.group - 1)]);
            a->points = row.points;
            a->isHidden = row.hidden;
            a->isSpecial = row.special;
            // 13, 15, 19, 30, 32 and 34 have no condition: only a report unlocks them.
            static constexpr int32_t kWithoutCondition[] = {13, 15, 19, 30, 32, 34};
            if (std::find(std::begin(kWithoutCondition), std::end(kWithoutCondition), n) == std::end(kWithoutCondition))
            {
                // A weak self: the definitions live in the manager.
                AchievementManager* self = this;
                // Called on its own, a condition reads the company afresh. GetNewlyMetDefinitions
                // goes to Holds directly, so that one set of facts serves the whole check.
                a->condition = [self, n](Company* company) { return company && self->Holds(n, self->ReadFacts(company)); };
            }
            // The easter eggs report the collector's achievement.
            if (n >= 21 && n <= 28)
            {
                AchievementManager* self = this;
                // Index 19 is number 20, whose case in Holds is false. Unlocking number 22, say,
                // reports 20 here, and the next check returns it as met. For a later egg in the
                // same run, Report returns early.
                a->onUnlocked = [self] { self->Report(self->achievements[19]); };
            }
            achievements[static_cast<size_t>(n - 1)] = a;
            AddDefinition(a);
        }
        // The points to a total of about 700: each rounded up.
        int32_t sum = 0;
        // The sum must be complete before any value is changed, because the second loop writes in
        // place. If the rows add up to 1000, the factor is 0.7 and 15 points become 10.5, rounded
        // up to 11. Rounding up keeps small values above zero and can lift the total a little over
        // 700. The sum itself must not be zero.
        for (const auto& entry : *definitions)
            sum += entry.Value->points;
        const float factor = 700.0f / static_cast<float>(sum);
        for (const auto& entry : *definitions)
            entry.Value->points = static_cast<int32_t>(std::ceil(factor * static_cast<float>(entry.Value->points)));
    }

    mrt::Ref<Achievement> AchievementManager::GetDefinition(const mrt::Ref<mrt::String>& id) const
    {
        mrt::Ref<Achievement> found;
        if (id && definitions->TryGetValue(id, found))
            return found;
        return nullptr;
    }

    // Makes a save manager when none was linked, so saveManager is set once this has run. Unlock
    // relies on that when it saves.
    mrt::Ref<AchievementData> AchievementManager::Data()
    {
        if (!saveManager)
            saveManager = mrt::New<SaveManager>();
        return saveManager->GetAchievementData();
    }

    bool AchievementManager::IsUnlocked(const mrt::Ref<Achievement>& definition)
    {
        return definition && IsUnlocked(definition->id);
    }

    // Builds a new list on each call, so a caller may change the list without touching the table;
    // the definitions in it are shared.
    mrt::Ref<mrt::List<mrt::Ref<Achievement>>> AchievementManager::GetDefinitions()
    {
        auto list = mrt::New<mrt::List<mrt::Ref<Achievement>>>();
        if (definitions)
            definitions->ForEach([&](const mrt::Ref<mrt::String>&, const mrt::Ref<Achievement>& d) { list->Add(d); });
        return list;
    }

    // The social service's eighth operation, in its declared order.
    void AchievementManager::CallGameServiceOperation()
    {
        if (social)
            social->NotSupported();
    }

    bool AchievementManager::IsUnlocked(const mrt::Ref<mrt::String>& id)
    {
        if (!id)
            return false;
        const auto unlocks = Data()->unlocks;
        for (const mrt::Ref<AchievementUnlock>& u : *unlocks)
            if (u && u->id && u->id->View() == id->View())
                return true;
        return false;
    }

    bool AchievementManager::IsDisabled() const { return config && config->AchievementsDisabled; }

    // Compares the text, not the reference, so an equal id from another string matches. The id
    // must not be null.
    bool AchievementManager::ReportedThisRun(const mrt::Ref<mrt::String>& id) const
    {
        for (const mrt::Ref<mrt::String>& r : *reportedIds)
            if (r->View() == id->View())
                return true;
        return false;
    }

    // A check can change state: conditions 17 and 18 set a latch on the game when they open, so
    // the same result is not found a second time. The caller should therefore unlock what it is
    // given. Unlocked definitions are skipped before their condition is tested and so use up no
    // latch.
    mrt::Ref<mrt::List<mrt::Ref<Achievement>>> AchievementManager::GetNewlyMetDefinitions(Company* company)
    {
        auto met = mrt::New<mrt::List<mrt::Ref<Achievement>>>();
        if (IsDisabled() || !company)
            return met;
        const AchievementFacts facts = ReadFacts(company);
        for (const auto& entry : *definitions)
        {
            const mrt::Ref<Achievement>& a = entry.Value;
            if (IsUnlocked(a))
                continue;
            // A number of 0 means the definition is in the dictionary but not in the numbered
            // array; its own condition is asked instead of Holds.
            int32_t number = 0;
            for (size_t i = 0; i < achievements.size(); ++i)
                if (achievements[i] == a)
                    number = static_cast<int32_t>(i) + 1;
            // One read of the company for every condition of this check.
            const bool holds = a->condition && (number > 0 ? Holds(number, facts) : a->IsMet(company));
            // A report counts as met whatever the condition says. This is how definitions without
            // a condition, and those whose case is always false, come to be unlocked.
            if (holds || ReportedThisRun(a->id))
                met->Add(a);
        }
        return met;
    }

    void AchievementManager::Unlock(const mrt::Ref<Achievement>& definition)
    {
        if (IsDisabled() || !definition)
            return;
        // A definition reported and synced in one frame comes twice: the
        // first unlock stays, the second adds nothing.
        if (IsUnlocked(definition))
            return;
        auto record = mrt::New<AchievementUnlock>();
        record->id = definition->id;
        record->unlockedAt = mrt::DateTime::get_Now().get_Ticks();
        Data()->unlocks->Add(record);
        // The hook runs once the record is in the list, so it already sees the achievement as
        // unlocked, and before the save, which then also covers saved data the hook has changed.
        if (definition->onUnlocked)
            definition->onUnlocked();
        saveManager->SavePersistentData();
    }

    // Does not unlock by itself: the id is remembered and the next check picks it up. It is
    // remembered before the sign-in test, so a player who is signed out still gets the unlock, and
    // a later sync can tell the platform. A second report of the same id in one run does nothing.
    void AchievementManager::Report(const mrt::Ref<Achievement>& definition)
    {
        if (IsDisabled() || !definition || ReportedThisRun(definition->id))
            return;
        try
        {
            // Analytics comes first but must not decide the outcome: a managed exception from it
            // is logged, and the report goes on.
            auto parameters = mrt::New<AchievementReportParameters>();
            parameters->achievementId = definition->id;
            if (analytics)
                analytics->Send(mrt::Str(SocialTexts::kAchievementReportedEvent), parameters);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            Log()->Error(mrt::Str(SocialTexts::kAnalyticsFailed) + (e.Get() ? e.Get()->ToString() : mrt::Str(e.what())));
        }
        reportedIds->Add(definition->id);
        if (social && social->get_IsAuthenticated())
            social->ReportAchievement(definition->id, nullptr);
        else
            Log()->WarningCategory8(mrt::Str(SocialTexts::kNotSignedInReport));
    }

    // Leaves out an id reported in this run, because Report has already dealt with the platform
    // for it.
    void AchievementManager::TellPlatformOfUnlock(const mrt::Ref<Achievement>& definition)
    {
        if (definition && !ReportedThisRun(definition->id) && social && social->get_IsAuthenticated())
            social->ReportAchievement(definition->id, nullptr);
    }

    // True means that the id is known, not that anything was sent: a disabled or repeated report
    // also returns true.
    bool AchievementManager::Report(const mrt::Ref<mrt::String>& achievementId)
    {
        const mrt::Ref<Achievement> definition = GetDefinition(achievementId);
        if (!definition)
            return false;
        Report(definition);
        return true;
    }

    void AchievementManager::RequestSync()
    {
        if (!social || !social->get_IsAuthenticated())
            return Log()->ErrorCategory8(mrt::Str(SocialTexts::kNotSignedInSync));
        // A strong reference, held by both callbacks, keeps the manager alive through the delay
        // and until the platform's list arrives. The delayed hook, when set, takes the place of
        // the engine's timer.
        mrt::Ref<AchievementManager> self(this);
        mrt::Function<void()> load = [self] {
            self->social->LoadAchievements([self](mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>> list) { self->SyncWithPlatform(list); });
        };
        if (delayed)
            return delayed(load, SocialTexts::kSyncDelaySeconds);
        TallowinCommonCore::InvokeExtensions::InvokeDelayed(
            AppRoot::Get(), mrt::Action<>::FromCallable([load] { load(); }), SocialTexts::kSyncDelaySeconds);
    }

    // Works in both directions: an achievement completed on the platform but locked here is
    // unlocked, and one unlocked here but open on the platform is reported. When both sides agree
    // nothing happens, and unlocks the platform's list does not mention are left alone.
    void AchievementManager::SyncWithPlatform(const mrt::Ref<mrt::List<mrt::Ref<PlatformAchievement>>>& platformAchievements)
    {
        if (!platformAchievements)
            return;
        for (const mrt::Ref<PlatformAchievement>& entry : *platformAchievements)
        {
            if (!entry)
                continue;
            const mrt::Ref<Achievement> definition = GetDefinition(entry->id);
            if (!definition)
            {
                Log()->ErrorCategory8(mrt::Str(SocialTexts::kUnknownPlatformAchievement) + (entry->id ? entry->id : mrt::Str("")));
                continue;
            }
            const bool unlocked = IsUnlocked(definition);
            if (!unlocked && entry->completed)
                Unlock(definition);
            else if (unlocked && !entry->completed && social)
                social->ReportAchievement(definition->id, nullptr);
        }
    }

    void AchievementManager::ResetAll()
    {
        // Must be read before the list is replaced, since afterwards every id counts as locked.
        const bool hadFreshStart = IsUnlocked(achievements[32]);
        Data()->unlocks = mrt::New<mrt::List<mrt::Ref<AchievementUnlock>>>();
        if (hadFreshStart)
            Report(achievements[32]);
        reportedIds = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    }

    // ---- the facts and the conditions ----

    AchievementFacts AchievementManager::ReadFacts(Company* company)
    {
        // Copies what the conditions need out of the company, so Holds does not touch the company
        // itself. Null staff members and games are skipped, and a null company gives the default
        // facts. The latch is the exception to copying: it points at state the manager keeps.
        AchievementFacts f;
        if (!company)
            return f;
        f.officeLevel = company->officeLevel;
        f.staffCount = company->staff ? company->staff->Count() : 0;
        // The company's fans are its counter.
        f.counterCounts.push_back(static_cast<int32_t>(std::min<int64_t>(company->audience, std::numeric_limits<int32_t>::max())));
        const mrt::Ref<CompanyProgress>& progress = company->progress;
        // Out of the debt it was warned of: its fortunes have turned.
        if (progress && (progress->DebtWarnedSmallOffice || progress->DebtWarnedMidOffice || progress->DebtWarnedLargeOffice) && company->cash > 0)
            f.statusCode = 3;
        // The second office furnished with its item; the headquarters with a lab or a facility.
        f.progressFlagA = progress && progress->OfficeItemBought;
        f.progressFlagB = progress && (progress->LabAOpen || progress->LabBOpen || progress->FacilityOneBought || progress->FacilityTwoBought);
        if (company->staff)
            for (const mrt::Ref<Character>& member : *company->staff)
            {
                if (!member)
                    continue;
                // A specialist of a development item is category 1; a member
                // qualified for a facility of the headquarters, an expert, 2.
                const mrt::Ref<CharacterCondition>& c = member->condition;
                // The order matters for a member who has both a flag and a specialty: the flag is
                // tested first, so the member counts as category 2 and not as 1 as well.
                if (c && (c->SpecialistFirstFlag || c->SpecialistSecondFlag))
                    f.staffCategories.push_back(2);
                else if (c && c->SpecialtyId && c->SpecialtyId->Length() > 0)
                    f.staffCategories.push_back(1);
                else
                    f.staffCategories.push_back(0);
                f.staffVariants.push_back(member->gender);
            }
        const mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> all = genres ? genres->GetAll() : nullptr;
        if (company->releasedGames)
            for (const mrt::Ref<GameProject>& g : *company->releasedGames)
            {
                if (!g)
                    continue;
                AchievementFacts::ReleasedGame r;
                r.name = Text(g->name);
                // The genre's place in the GetAll list becomes its number. Holds compares it with
                // fixed values, 3 for achievement 29 and 0 to 4 for 31, so reordering that list
                // changes what those conditions mean.
                if (all && g->genre)
                    for (int32_t i = 0; i < all->Count(); ++i)
                        if ((*all)[i] == g->genre)
                            r.primaryGenre = i;
                if (genres && g->topic && g->topic->GenreFit && g->genre)
                    r.genreFit = genres->GetGenreFit(g->topic->GenreFit, g->genre, g->secondGenre);
                r.topicId = g->topic ? Text(g->topic->id) : std::u16string();
                r.reviewScore = g->score;
                r.unitsSold = g->unitsSold;
                r.positiveWeekRevenue = g->HasWeekRevenue();
                // A hit: the review found the game above the company's best.
                r.recordFlag = g->details && g->details->TopHit;
                // A critic won over gave full marks.
                if (g->reviews)
                    for (const mrt::Ref<GameReview>& review : *g->reviews)
                        if (review && review->score >= 10)
                            ++r.markedReviews;
                // Latches are keyed by the game's address. Holding a reference to each game keeps
                // that address from being freed and given to another game, which would inherit a
                // latch already set. A known game keeps its latch from one check to the next.
                if (m_Latches.find(g.Get()) == m_Latches.end())
                {
                    m_Latches[g.Get()] = false;
                    m_LatchOwners.push_back(g);
                }
                // The facts keep this address while later games add entries, so the container must
                // not move its elements when it grows.
                r.latch = &m_Latches[g.Get()];
                f.released.push_back(std::move(r));
            }
        return f;
    }

    // Although const, this can change a latch through the pointer in the facts, so asking twice
    // may give two answers for 17 and 18. Conditions on a single game look at the latest release,
    // and g is tested first because there may be none.
    bool AchievementManager::Holds(int32_t number, const AchievementFacts& f) const
    {
        const AchievementFacts::ReleasedGame* g = f.Latest();
        // The limit itself is not enough: 100000 fans fail number 3 and 100001 pass. ReadFacts
        // caps the count at the int32 maximum, so a larger audience cannot turn negative and fail
        // here.
        auto anyCount = [&](int32_t above) {
            for (int32_t c : f.counterCounts)
                if (c > above)
                    return true;
            return false;
        };
        auto anyCategory = [&](int32_t category) {
            for (int32_t c : f.staffCategories)
                if (c == category)
                    return true;
            return false;
        };
        // Here the limit itself is enough, unlike in anyCount: exactly 500000 units pass number 6.
        auto sold = [&](double units) { return g && g->unitsSold >= units && g->revenueDivisorEmpty; };
        // Everything else holds: the latch decides, and is set when it opens.
        auto latched = [&](bool rest) {
            // An unmet rest returns before the latch is touched, so the game can still qualify
            // later. Numbers 17 and 18 share the game's one latch, so at most one of them opens
            // for a game.
            if (!rest || !g->latch || *g->latch)
                return false;
            *g->latch = true;
            return true;
        };
        const std::u16string lower = g ? Lower(g->name) : std::u16string();
        switch (number)
        {
            case 1: return g && g->genreFit == 1.0;
            // Status 3 comes from ReadFacts: a debt warning was given at some office and the cash
            // is above zero again.
            case 2: return g && f.statusCode == 3 && g->recordFlag && g->positiveWeekRevenue;
            case 3: return anyCount(100000);
            case 4: return anyCount(500000);
            case 5: return anyCount(1000000);
            case 6: return sold(500000);
            case 7: return sold(1000000);
            case 8: return sold(10000000);
            case 9: return sold(100000000);
            case 10: return anyCategory(1);
            case 11: return anyCategory(2);
            case 12:
                // Entry 0 is left out and the others are compared with entry 1. Variants 0, 1, 1
                // fail, while 0, 1, 0 pass; fewer than three entries can never pass.
                for (size_t i = 1; i < f.staffVariants.size(); ++i)
                    if (f.staffVariants[i] != f.staffVariants[1])
                        return true;
                return false;
            case 14: return f.staffCount == 7;
            case 16: return f.progressFlagA && f.officeLevel == 2;
            // Counts reviews with a score of 10 or more: exactly ten belong to this number, eleven
            // and up to the next.
            case 17: return g && latched(g->markedReviews == 10 && g->positiveWeekRevenue);
            case 18: return g && latched(g->markedReviews > 10 && (g->positiveWeekRevenue || g->extraFlag));
            // Never true from the facts, so a report is needed to unlock these; number 20 gets its
            // report from the easter eggs.
            case 20:
            case 21:
            case 33:
            case 35: return false;
            case 22: return g && f.officeLevel == 2 && OneOf(g->name, SocialTexts::kEggNames22);
            case 23: return g && f.officeLevel == 2 && OneOf(g->name, SocialTexts::kEggNames23);
            // Compared with the lowered name, so the player's capitals do not matter here; the
            // cases that pass g->name need the exact spelling.
            case 24: return g && f.officeLevel == 3 && OneOf(lower, SocialTexts::kEggNamesLower24);
            case 25: return g && f.officeLevel == 3 && OneOf(g->name, SocialTexts::kEggNames25);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test and any ending is accepted.
            case 26: return g && f.officeLevel == 4 && f.progressFlagB && lower.rfind(U16(SocialTexts::kEggPrefixLower26), 0) == 0;
            case 27: return g && f.officeLevel == 4 && f.progressFlagB && lower == U16(SocialTexts::kEggNameLower27);
            case 28:
                return g && f.officeLevel == 4 && f.progressFlagB &&
                       (lower == U16(SocialTexts::kEggNameLower28) || OneOf(g->name, SocialTexts::kEggNames28));
            // The name must equal the title of number 15 (index 14) as localized now, so the name
            // that works changes with the game's language.
            case 29:
                return g && g->positiveWeekRevenue && g->primaryGenre == 3 && g->topicId == U16(SocialTexts::kTributeTopicId) &&
                       g->name == Text(StaticHelpers::LocaGet(achievements[14]->titleKey));
            // Needs a game scoring at least 7 in each of the genres 0 to 4, counting the primary
            // genre only. Good games in 0, 1, 1, 2 and 3 are not enough: the second 1 strikes
            // nothing off and genre 4 stays open.
            case 31:
            {
                // The released games in order, each covered genre struck off.
                bool open[5] = {true, true, true, true, true};
                int32_t left = 5;
                for (const AchievementFacts::ReleasedGame& r : f.released)
                    if (r.reviewScore >= 7.0 && r.primaryGenre >= 0 && r.primaryGenre < 5 && open[r.primaryGenre])
                    {
                        open[r.primaryGenre] = false;
                        if (--left == 0)
                            return true;
                    }
                return false;
            }
            default: return false;
        }
    }

    void AchievementManager::Bind(mrt::ClassBuilder<AchievementManager>& c)
    {
        c.Field("logger", &AchievementManager::logger).Attr<injection::InjectAttribute>();
        // Set by the links from the bound save store.
        c.Field("saveManager", &AchievementManager::saveManager);
        // These may stay null, and the methods above do without them: with no config achievements
        // are enabled, and with no genres the genre facts keep their defaults.
        c.Field("analytics", &AchievementManager::analytics).Attr<injection::InjectAttribute>();
        c.Field("genres", &AchievementManager::genres).Attr<injection::InjectAttribute>();
        c.Field("config", &AchievementManager::config).Attr<injection::InjectAttribute>();
        c.Field("social", &AchievementManager::social).Attr<injection::InjectAttribute>();
    }

    mrt::Ref<mrt::List<mrt::Ref<mrt::Object>>> DirectorAchievements::GetNewlyMet(Company* company)
    {
        auto out = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
        if (manager)
        {
            const auto met = manager->GetNewlyMetDefinitions(company);
            for (const mrt::Ref<Achievement>& a : *met)
                out->Add(a);
        }
        return out;
    }

    void DirectorAchievements::Unlock(const mrt::Ref<mrt::Object>& definition)
    {
        if (!manager)
            return;
        const mrt::Ref<Achievement> achievement = mrt::As<Achievement>(definition);
        // The state is compared before and after, so the platform is told only when this call made
        // the unlock. If it was unlocked already, or achievements are disabled, nothing is sent. A
        // null achievement also passes through: both tests are false and Unlock returns at once.
        const bool before = manager->IsUnlocked(achievement);
        manager->Unlock(achievement);
        if (!before && manager->IsUnlocked(achievement))
            manager->TellPlatformOfUnlock(achievement);
    }

    void DirectorAchievements::Bind(mrt::ClassBuilder<DirectorAchievements>& c)
    {
        c.Field("manager", &DirectorAchievements::manager).Attr<injection::InjectAttribute>();
    }

    void RegisterAchievementManagerClasses(mrt::Assembly& a)
    {
        a.Register<AchievementReportParameters>("Game", "AchievementReportParameters");
        a.Register<AchievementManager>("Game", "AchievementManager");
        a.Register<DirectorAchievements>("Game", "DirectorAchievements");
    }
}
