/*
 * Holds the state of one company and the rules that change it: staff, cash, audience, games,
 * research, offices and the calendar. Both constructors fill the lists first; the named one then
 * makes the founder from the container it is given, while the fields marked for injection are
 * filled after construction, so methods that use the director, the game data or the project
 * factory need an injected company. Shown texts are kept apart from the keys or sources they come
 * from, and the Localize, Rebuild and Refresh methods make them again. Date tests share one
 * conversion from the week count. The Bind functions publish the fields by name, and the last
 * function registers the classes.
 */
#include "game/model/company/Company.h"
#include "Platform/Injection/Container.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/MilestoneConditions.h"
#include "game/model/company/CompanySave.h"

#include <algorithm>
#include <cmath>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/SaveConversion.h"
#include "game/model/data/SaveManager.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/NotificationCollection.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/StaffViews.h"
#include "game/model/root/RootServices.h"
#include "game/model/root/PlatformAccount.h"

namespace Game
{
    namespace
    {
        mrt::Ref<mrt::String> Note() { return mrt::Str(StaticHelpers::kDefaultNote); }
    }

    void CashLogEntry::Bind(mrt::ClassBuilder<CashLogEntry>& c)
    {
        c.Field("amount", &CashLogEntry::amount);
        c.Field("label", &CashLogEntry::label);
        c.Field("labelSource", &CashLogEntry::labelSource);
    }

    // A label without a source, or one whose source builds nothing, keeps its present text, so an
    // entry never loses a label it had.
    void CashLogEntry::RebuildLabel()
    {
        if (labelSource)
            if (mrt::Ref<mrt::String> made = labelSource->Build())
                label = std::move(made);
    }

    void OfficeLevel::Bind(mrt::ClassBuilder<OfficeLevel>& c)
    {
        c.Field("level", &OfficeLevel::level);
        c.Field("name", &OfficeLevel::name);
        c.Field("factor", &OfficeLevel::factor);
        c.Field("description", &OfficeLevel::description);
        c.Field("price", &OfficeLevel::price);
        c.Field("textA", &OfficeLevel::textA);
        c.Field("textB", &OfficeLevel::textB);
        c.Field("textC", &OfficeLevel::textC);
    }

    void StartChoices::Bind(mrt::ClassBuilder<StartChoices>& c)
    {
        c.Serializable();
        c.Field("extraCash", &StartChoices::extraCash);
        c.Field("extraStaff", &StartChoices::extraStaff);
        c.Field("extraResearch", &StartChoices::extraResearch);
        c.Field("extraFans", &StartChoices::extraFans);
    }

    void EventOption::Bind(mrt::ClassBuilder<EventOption>& c)
    {
        c.Field("Kind", &EventOption::Kind);
        c.Field("Value", &EventOption::Value);
        c.Field("name", &EventOption::name);
        c.Field("description", &EventOption::description);
        c.Field("price", &EventOption::price);
    }

    const mrt::Ref<TallowinCommonCore::Logger>& Company::Log()
    {
        // The logger reference is made on the first call and deliberately never deleted, so code
        // that logs while the program's statics are being destroyed still finds it.
        static const auto* s_Log = new mrt::Ref<TallowinCommonCore::Logger>(TallowinCommonCore::Logger::For<Company>());
        return *s_Log;
    }

    // Gives each list an empty instance, since many methods below walk their lists without a null
    // check. A collection added to the class and walked that way needs a line here too. The office
    // levels stay empty until InitOfficeLevels runs.
    void Company::InitLists()
    {
        cashLog = mrt::New<mrt::List<mrt::Ref<CashLogEntry>>>();
        releasedGames = mrt::New<Projects>();
        otherGames = mrt::New<Projects>();
        scheduledNotifications = mrt::New<Notifications>();
        notificationQueue = mrt::New<Notifications>();
        officeLevels = mrt::New<mrt::List<mrt::Ref<OfficeLevel>>>();
        knownItems = mrt::New<mrt::List<mrt::Ref<KnownItem>>>();
        ownPlatforms = mrt::New<Platforms>();
        availablePlatforms = mrt::New<Platforms>();
        staff = mrt::New<mrt::List<mrt::Ref<Character>>>();
        firedTimelineIds = mrt::New<Texts>();
        firedTriggerIds = mrt::New<Texts>();
        seenHints = mrt::New<Texts>();
        availableResearch = mrt::New<ResearchItems>();
        researched = mrt::New<ResearchItems>();
        knowledge = mrt::New<KnowledgeStore>();
        researchBundles = mrt::New<mrt::List<mrt::Ref<ResearchBundle>>>();
        extraResearch = mrt::New<ResearchItems>();
        valuedResearchA = mrt::New<ResearchItems>();
        valuedResearchB = mrt::New<ResearchItems>();
        progress = mrt::New<CompanyProgress>();
        lookup = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<mrt::Object>>>();
        officeLevel = 1;
        stageCounter = 1;
        carriedBonus = 0.0;
        random = mrt::New<MersenneTwister>();
        eventOptions = mrt::New<mrt::List<mrt::Ref<EventOption>>>();
    }

    Company::Company() { InitLists(); }

    // The founder must go in first: get_Founder and GetFirstStaff take whoever stands at index 0
    // of the staff.
    Company::Company(mrt::Ref<mrt::String> companyName, mrt::Ref<injection::Container> creationContainer)
    {
        InitLists();
        name = std::move(companyName);
        // Must be set before CreateFounder, which throws a null reference without it; the injected
        // container field is not filled yet while the constructor runs.
        containerAtCreation = std::move(creationContainer);
        staff = mrt::New<mrt::List<mrt::Ref<Character>>>();
        staff->Add(CreateFounder(mrt::Str(kFounderId)));
    }

    void Company::SetStaffBubblesAnimating(bool animate)
    {
        // At office level 1 a request to start is ignored, but a request to stop still goes
        // through, so bubbles set moving elsewhere can be halted at any level.
        if (animate && officeLevel == 1)
            return;
        for (const mrt::Ref<Character>& member : *staff)
            if (member)
                if (const mrt::Ref<ISymbolBubble> bubble = member->GetSymbolBubble())
                    bubble->SetAnimating(animate);
    }

    // Returns the list itself, not a copy, so a caller's changes reach the company. A null queue
    // raises the error here instead of being handed on.
    const mrt::Ref<Company::Notifications>& Company::get_NotificationQueue() const
    {
        if (!notificationQueue)
            mrt::ThrowNullReference();
        return notificationQueue;
    }

    // The founder is known by position, not by id or a flag. Code that sorts the staff or puts
    // someone before the first entry changes who this returns. A missing or empty staff list gives
    // null.
    mrt::Ref<Character> Company::get_Founder() const
    {
        if (!staff || staff->Count() == 0)
            return nullptr;
        return (*staff)[0];
    }

    mrt::Ref<mrt::String> Company::get_FounderName() const
    {
        mrt::Ref<Character> f = get_Founder();
        return f ? f->name : mrt::Str("");
    }

    LocalText Company::FounderNameText() const
    {
        mrt::Ref<Character> f = get_Founder();
        return f ? f->NameText() : LocalText(mrt::Str(""));
    }

    // A company name is replaced when it came from a key; one without a key, such as a name the
    // player typed, stays as it is. Staff members decide the same question for themselves in
    // LocalizeName.
    void Company::LocalizeNames()
    {
        if (nameKey)
            name = StaticHelpers::LocaGet(nameKey);
        if (staff)
            for (const mrt::Ref<Character>& member : *staff)
                if (member)
                    member->LocalizeName();
    }

    // Joins the slot name, "_office" and the level: a company labelled "A" gets "A_office2" for
    // level 2. Each level has its own slot, so a checkpoint of one level does not overwrite that
    // of another.
    mrt::Ref<mrt::String> Company::OfficeCheckpointSlot(int32_t level) const
    {
        // A company no slot of its own holds (a driven career's) lives in
        // the autosave: its checkpoints go by the autosave's name.
        const mrt::Ref<mrt::String> slot = mrt::String::IsNullOrEmpty(label) ? mrt::Str(SaveManager::kFixedSlotName) : label;
        return slot + mrt::Str(u"_office") + mrt::Str(std::to_string(level));
    }

    // A missing container, a missing binding and an empty result all end in the one exception
    // below, which names the settings file. Asking HasBinding before Resolve is what brings an
    // unbound table to that message.
    const OfficeTable& Company::GetOfficeTable() const
    {
        const mrt::Ref<OfficeTable> table =
            containerAtCreation && containerAtCreation->HasBinding(mrt::TypeOf<OfficeTable>::Get()) ? containerAtCreation->Resolve<OfficeTable>() : nullptr;
        if (!table)
            mrt::Throw<mrt::InvalidOperationException>("The office levels need the office table (settings/OfficeTable.json)");
        return *table;
    }

    // Replaces the whole list with one entry for each row of the table, so references to the old
    // entries no longer belong to the company. The values that do not depend on the language are
    // set here; LocalizeOfficeLevels adds name and description and can be run again alone after a
    // change of language.
    void Company::InitOfficeLevels()
    {
        const OfficeTable& table = GetOfficeTable();
        // Turns an empty key into null, so a reader of the three texts has one case to test for
        // "no text".
        const auto text = [](const mrt::Ref<mrt::String>& key) { return key && key->Length() > 0 ? key : nullptr; };
        officeLevels = mrt::New<mrt::List<mrt::Ref<OfficeLevel>>>();
        for (int32_t level = 1; level <= OfficeTable::kLevelCount; ++level)
        {
            const OfficeTableEntry& row = table.Get(level);
            auto o = mrt::New<OfficeLevel>();
            o->level = row.level;
            o->factor = row.factor;
            o->price = static_cast<int64_t>(row.price);
            o->textA = text(row.textA);
            o->textB = text(row.textB);
            o->textC = text(row.textC);
            officeLevels->Add(o);
        }
        LocalizeOfficeLevels();
    }

    // Pairs entries with table rows by position, not by their level field: index 0 takes row 1,
    // index 1 takes row 2. The list must therefore stay in level order. The loop stops at the
    // shorter of the list and the table.
    void Company::LocalizeOfficeLevels()
    {
        // Leaves before the table is asked for, because GetOfficeTable throws when none is bound.
        // A company whose levels were never filled can thus be localized without a table.
        if (!officeLevels || officeLevels->Count() == 0)
            return;
        const OfficeTable& table = GetOfficeTable();
        for (int32_t i = 0; i < officeLevels->Count() && i < OfficeTable::kLevelCount; ++i)
        {
            mrt::Ref<OfficeLevel>& o = (*officeLevels)[i];
            const OfficeTableEntry& row = table.Get(i + 1);
            // The largest office's name has a note of its own and no description.
            const bool largest = i + 1 == OfficeTable::kLevelCount;
            o->name = StaticHelpers::LocaGetWithNote(row.nameKey, largest ? mrt::Str("office name") : Note());
            // A row without a description gives an empty string here, not null, unlike the three
            // optional texts.
            o->description = row.descriptionKey && row.descriptionKey->Length() > 0 ? StaticHelpers::LocaGet(row.descriptionKey) : mrt::Str("");
        }
    }

    // Builds the founder through the container. The name is the player's alias on the platform, or
    // the default name by its key when the alias is null or empty. The root services must already
    // be running with a platform account, because the alias is asked for straight away.
    mrt::Ref<Character> Company::CreateFounder(const mrt::Ref<mrt::String>& founderId)
    {
        if (!containerAtCreation)
            mrt::ThrowNullReference();
        mrt::Ref<Character> f = containerAtCreation->Instantiate<Character>();
        f->id = founderId;
        mrt::Ref<mrt::String> alias = IRootServices::Running()->GetPlatformAccount()->GetPlayerAlias();
        if (alias && alias->Length() > 0)
            f->name = alias;
        else
            f->SetDefaultName(mrt::Str(kFounderNameKey));
        f->designSkill = 0.6;
        f->techSkill = 0.6;
        f->speedSkill = 0.6;
        f->experienceRating = 0.2;
        f->researchSkill = 0.6;
        f->salary = 0;
        f->seat = 0;
        f->isWorking = false;
        f->arrivalMarker = -1;
        f->EnsureExperience();
        return f;
    }

    // Ids come from the session and not from a generator of the company's own, so a session made
    // for tests can hand out a fixed id.
    mrt::Ref<mrt::String> Company::NewId() const
    {
        if (!director)
            mrt::ThrowNullReference();
        return director->NewGuidString();
    }

    mrt::Ref<Character> Company::GetFirstStaff() const { return staff && staff->Count() > 0 ? (*staff)[0] : nullptr; }

    bool Company::HasKnownItem(const mrt::Ref<mrt::String>& itemId) const
    {
        for (const mrt::Ref<KnownItem>& k : *knownItems)
            if (k && mrt::String::Equals(k->id, itemId))
                return true;
        return false;
    }

    // Compares by identity: an item with the same Id but a different object does not count as
    // researched. Use HasResearchedId when all you have is the id. The game data must be there, or
    // this throws.
    bool Company::HasResearched(const mrt::Ref<ResearchItem>& item) const
    {
        if (!gameData)
            mrt::ThrowNullReference();
        for (const mrt::Ref<ResearchItem>& r : *researched)
            if (r.Get() == item.Get())
                return true;
        return false;
    }

    // This and the similar queries below test gameData first, so before injection they answer
    // false, where HasResearched itself would throw.
    bool Company::HasResearchedAdvancedDevelopment() const { return gameData && HasResearched(gameData->AdvancedDevelopmentItem); }
    // Compares the text of the ids, so it needs neither the game data nor the item object. A null
    // list, a null entry or an entry without an id counts as no match.
    bool Company::HasResearchedId(const char16_t* itemId) const
    {
        if (researched)
            for (const mrt::Ref<ResearchItem>& r : *researched)
                if (r && r->Id && r->Id->View() == itemId)
                    return true;
        return false;
    }

    bool Company::HasResearchedExpoPavilion() const { return gameData && HasResearched(gameData->ExpoPavilionItem); }
    bool Company::HasResearchedTeamLeads() const { return gameData && HasResearched(gameData->TeamLeadsItem); }
    bool Company::HasResearchedMarketingDepartment() const { return gameData && HasResearched(gameData->MarketingDepartmentItem); }
    bool Company::HasResearchedLargeProjects() const { return gameData && HasResearched(gameData->LargeProjectsItem); }
    bool Company::HasResearchedServiceGames() const { return gameData && HasResearched(gameData->ServiceGamesItem); }
    bool Company::HasResearchedCloudSaves() const { return gameData && HasResearched(gameData->CloudSavesItem); }
    bool Company::HasResearchedEngineLicences() const { return gameData && HasResearched(gameData->EngineLicencesItem); }

    // Looks through the released games alone, so the project in development is not found by its id
    // here.
    mrt::Ref<GameProject> Company::FindGameById(const mrt::Ref<mrt::String>& gameId) const
    {
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            if (g && mrt::String::Equals(g->id, gameId))
                return g;
        return nullptr;
    }

    mrt::Ref<mrt::List<mrt::Ref<GameProject>>> Company::GetPickListA() const { return GetUnfollowedGames(); }

    mrt::Ref<mrt::List<mrt::Ref<GameProject>>> Company::GetPickListB() const { return GetGamesOnSale(); }

    mrt::Ref<Character> Company::FindCharacterById(const mrt::Ref<mrt::String>& characterId) const
    {
        for (const mrt::Ref<Character>& c : *staff)
            if (c && mrt::String::Equals(c->id, characterId))
                return c;
        return nullptr;
    }

    bool Company::HasCharacterWithId(const mrt::Ref<mrt::String>& characterId) const { return FindCharacterById(characterId) != nullptr; }

    // Stricter than GetGamesOnSale: the game must also have sold a unit and its release week must
    // be over. A game released in week 10 does not count at week 10, but does once the week count
    // is above 10.
    bool Company::HasSellingRelease() const
    {
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            if (g && week > g->releaseWeek && g->unitsSold > 0 && !g->salesEnded && g->details && g->details->onSale)
                return true;
        return false;
    }

    // Finds the games that no released game names as its predecessor. If B follows A and C stands
    // alone, the result is B and C. All predecessor ids are gathered first, as a follower can
    // stand anywhere in the list. A follower still in development does not take its predecessor
    // out.
    mrt::Ref<Company::Projects> Company::GetUnfollowedGames() const
    {
        std::vector<mrt::Ref<mrt::String>> predecessors;
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            if (g && g->predecessorId)
                predecessors.push_back(g->predecessorId);
        auto result = mrt::New<Projects>();
        for (const mrt::Ref<GameProject>& g : *releasedGames)
        {
            bool followed = false;
            for (const mrt::Ref<mrt::String>& p : predecessors)
                followed = followed || mrt::String::Equals(p, g->id);
            if (!followed)
                result->Add(g);
        }
        return result;
    }

    // The strict comparison keeps the earlier game when two have sold the same number. Without
    // released games the result is null.
    mrt::Ref<GameProject> Company::GetBestSellingGame() const
    {
        mrt::Ref<GameProject> best;
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            if (g && (!best || g->unitsSold > best->unitsSold))
                best = g;
        return best;
    }

    namespace
    {
        // The yearly show's stands by tier: what the stand adds to the
        // show's result and what it costs.
        struct StandOffer
        {
            int32_t tier;
            double value;
            int64_t price;
            const char16_t* nameKey;
            const char16_t* textKey;
        };
        // Each price must stay above zero and each tier unique: RefreshOfferTexts knows a stand by
        // its positive price and finds its texts by its tier.
        constexpr StandOffer kStandOffers[] = {
            {1, 0.1, 20000, u"midyear_offer_name_1", u"midyear_offer_text_1"},
            {2, 0.35, 80000, u"midyear_offer_name_2", u"midyear_offer_text_2"},
            {3, 0.7, 250000, u"midyear_offer_name_3", u"midyear_offer_text_3"},
            {4, 1.0, 600000, u"midyear_offer_name_4", u"midyear_offer_text_4"},
        };
    }

    // Can be called again and again: the first call adds the four stands, and later calls find a
    // priced option and renew the texts alone. One priced option is enough to stop the adding, so
    // a partly filled list is not completed.
    void Company::RefreshOfferTexts()
    {
        // Older saves and new companies alike start without stands: the
        // list is not saved, the four are the game's own.
        bool any = false;
        for (const mrt::Ref<EventOption>& o : *eventOptions)
            any = any || (o && o->price > 0);
        if (!any)
            for (const StandOffer& s : kStandOffers)
            {
                auto o = mrt::New<EventOption>();
                o->Kind = s.tier;
                o->Value = s.value;
                o->price = s.price;
                eventOptions->Add(o);
            }
        // Options with a price of zero or a tier outside the table keep the texts they have.
        for (const mrt::Ref<EventOption>& o : *eventOptions)
            for (const StandOffer& s : kStandOffers)
                if (o && o->price > 0 && o->Kind == s.tier)
                {
                    o->name = StaticHelpers::LocaGet(mrt::Str(s.nameKey));
                    o->description = StaticHelpers::LocaGet(mrt::Str(s.textKey));
                }
    }

    mrt::Ref<Company::Projects> Company::GetGamesOnSale() const
    {
        auto result = mrt::New<Projects>();
        for (const mrt::Ref<GameProject>& g : *releasedGames)
            if (g && g->details && g->details->onSale && !g->salesEnded)
                result->Add(g);
        return result;
    }

    // Sorts a copy, so the released games keep their own order. The highest score comes first, and
    // the stable sort leaves equal scores in list order: 5, 9, 5 becomes 9, then the first 5, then
    // the second. The comparison reads the score of each entry, so the list must hold no null.
    mrt::Ref<Company::Projects> Company::GetGamesByRank() const
    {
        std::vector<mrt::Ref<GameProject>> copy(releasedGames->begin(), releasedGames->end());
        std::stable_sort(copy.begin(), copy.end(),
                         [](const mrt::Ref<GameProject>& a, const mrt::Ref<GameProject>& b) { return a->salesScore > b->salesScore; });
        auto result = mrt::New<Projects>();
        for (const mrt::Ref<GameProject>& g : copy)
            result->Add(g);
        return result;
    }

    // Returns the first own platform that is available and not retired, or null, so a caller can
    // use it both as a test and as a pick.
    mrt::Ref<Platform> Company::AnyPlatformMatches() const
    {
        for (const mrt::Ref<Platform>& p : *ownPlatforms)
            if (p && p->isAvailable && !p->isRetired)
                return p;
        return nullptr;
    }

    // True from the moment the current project has a cost until it gets a release week; a release
    // week of 0 stands for not released.
    bool Company::IsProjectPending() const { return currentProject && currentProject->totalCost != 0 && currentProject->releaseWeek == 0; }

    // Both bounds are exclusive, and a missing bound is open. With 0.2 and 0.5, a progress of 0.3
    // passes while 0.2 and 0.5 themselves fail. Without bounds, having a project is enough. The
    // director is needed as soon as there is a project, even if no bound is given.
    bool Company::IsProjectInRange(mrt::Nullable<double> lower, mrt::Nullable<double> upper) const
    {
        if (!currentProject)
            return false;
        if (!director)
            mrt::ThrowNullReference();
        const double p = director->GetDevelopmentProgress();
        if (upper.HasValue() && !(p < upper.Value()))
            return false;
        if (lower.HasValue() && !(p > lower.Value()))
            return false;
        return true;
    }

    // The cash changes in every case, and may go below zero; the label decides just whether the
    // change is logged. An empty label is the way to book an amount without an entry.
    void Company::AdjustCash(double amount, const LocalText& entryLabel)
    {
        cash += amount;
        if (!entryLabel.Shown() || entryLabel.Shown()->Length() == 0)
            return;
        LogCashChange(amount, entryLabel);
    }

    // Writes the entry without touching the cash. The source is stored beside the shown text so
    // that RebuildLabel can make the label again later.
    void Company::LogCashChange(double amount, const LocalText& entryLabel)
    {
        auto e = mrt::New<CashLogEntry>();
        e->amount = amount;
        e->label = entryLabel.Shown();
        e->labelSource = entryLabel.Source();
        cashLog->Add(e);
    }

    // Collects changes without touching the audience, and stops the sum from taking it below zero.
    // With an audience of 100 and -30 pending, a change of -50 leaves 20, so -80 is pending. A
    // change of -90 would leave -20, so the pending sum is set to -100 instead.
    void Company::AddAudienceChange(double change)
    {
        const double c = static_cast<double>(audience);
        const double p = pendingAudienceChange;
        const double t = (p + c) + change;
        pendingAudienceChange = t < 0 ? -c : p + change;
    }

    void Company::ApplyPendingAudienceChange()
    {
        if (pendingAudienceChange == 0)
            return;
        // Cuts toward zero, so 12.7 adds 12 and -12.7 takes 12. The fraction is dropped with the
        // reset below and not carried over, which is why small changes should be collected before
        // they are applied.
        audience += static_cast<int64_t>(std::trunc(pendingAudienceChange));
        pendingAudienceChange = 0;
    }

    // Without a current project the amount is lost; it does not go to the bonus pool.
    void Company::AddProjectBonus(double amount)
    {
        if (currentProject)
            currentProject->bonus += amount;
    }

    // Makes the new project the current one, replacing any other without a check, so a caller must
    // have dealt with the old one first. Needs the injected factory, and each staff entry must be
    // a real character with a condition, since their workloads are reset.
    mrt::Ref<GameProject> Company::CreateGameProject()
    {
        if (!projectFactory)
            mrt::ThrowNullReference();
        mrt::Ref<GameProject> p = projectFactory->Create(mrt::Ref<Company>(this));
        // Numbers the default name by the released games plus one: after three releases the name
        // ends in 4. Projects that were never released do not count, so a number can come up
        // twice.
        p->name = StaticHelpers::LocaGetWithNote(mrt::Str(kProjectNameKey), Note()) + mrt::Str(std::to_string(releasedGames->Count() + 1));
        // Moves the saved-up bonus into this project and empties the pool, so that the next
        // project does not receive it again.
        if (progress->bonusPool > 0)
        {
            p->bonus += progress->bonusPool;
            progress->bonusPool = 0;
        }
        currentProject = p;
        for (const mrt::Ref<Character>& member : *staff)
            member->condition->workload = 0.0;
        // The project gets a dictionary of its own, so later changes to the company's tags do not
        // reach a project already begun.
        auto tags = mrt::New<TextDictionary>();
        progress->projectTags->ForEach([&](const mrt::Ref<mrt::String>& k, const mrt::Ref<mrt::String>& v) { tags->Set(k, v); });
        p->details->tags = tags;
        return p;
    }

    namespace
    {
        // The calendar date of a week count, without a record to hold it:
        // the date tests run for many conditions every tenth of a week.
        struct CalendarDate
        {
            int32_t year;
            int32_t month;
            int32_t week;
        };

        // A month has 4 weeks and a year 12 months, so 48 weeks, and all three parts count from 1.
        // Week 0 is year 1, month 1, week 1. Week 53 gives 53 / 48 + 1 = 2, 13 % 12 + 1 = 2 and 53
        // % 4 + 1 = 2: year 2, month 2, week 2.
        CalendarDate CalendarDateOf(double weeks)
        {
            // A part of a week belongs to the week already begun: 47.9 counts as 47, the last week
            // of year 1.
            const double f = std::floor(weeks);
            // Whole weeks from zero up to an int's range divide as integers:
            // there the remainders below are exact and give the same date.
            if (f >= 0 && f < 2147483648.0)
            {
                const int64_t n = static_cast<int64_t>(f);
                return {static_cast<int32_t>(n / 48 + 1), static_cast<int32_t>(n / 4 % 12 + 1), static_cast<int32_t>(n % 4 + 1)};
            }
            // Negative counts, counts past the int range and NaN, which fails both comparisons
            // above, come this way. Here q is the count in months, so a twelfth of it is years.
            const double q = f * 0.25;
            return {StaticHelpers::FloorToInt(q / 12.0 + 1.0), StaticHelpers::FloorToInt(std::fmod(q, 12.0) + 1.0),
                    StaticHelpers::FloorToInt(std::fmod(f, 4.0) + 1.0)};
        }
    }

    // Allocates a new record on each call, so the caller may keep or change it. Tests that run
    // often should use HasReached or IsNotAfter, which allocate nothing.
    mrt::Ref<GameDate> Company::WeeksToDate(double weeks)
    {
        const CalendarDate date = CalendarDateOf(weeks);
        auto d = mrt::New<GameDate>();
        d->week = date.week;
        d->month = date.month;
        d->year = date.year;
        return d;
    }

    // The first part that differs decides: in year 2, month 2, week 2, the date 2/1/4 is reached
    // because the month is later, whatever the week. The date itself counts as reached.
    bool Company::HasReached(int32_t y, int32_t m, int32_t w) const
    {
        const CalendarDate d = CalendarDateOf(week);
        if (d.year != y)
            return d.year > y;
        if (d.month != m)
            return d.month > m;
        return d.week >= w;
    }

    // The mirror of HasReached, and it also includes the date itself. The two together therefore
    // test a span with both ends in it, and on the named date both are true.
    bool Company::IsNotAfter(int32_t y, int32_t m, int32_t w) const
    {
        const CalendarDate d = CalendarDateOf(week);
        if (d.year != y)
            return d.year < y;
        if (d.month != m)
            return d.month < m;
        return d.week <= w;
    }

    // The count rises with the draw, so it tells how far the random sequence has been used. A
    // number taken straight from the generator would leave the count behind.
    double Company::NextRandom()
    {
        randomDraws += 1;
        return random->NextDouble();
    }

    // The strings are the names reflection finds the fields by, so renaming a member must not
    // silently change its string. The first seven fields carry the inject attribute and are filled
    // by the container. The event options are not listed, as RefreshOfferTexts fills them again.
    void Company::Bind(mrt::ClassBuilder<Company>& c)
    {
        c.Field("gameData", &Company::gameData).Attr<injection::InjectAttribute>();
        c.Field("director", &Company::director).Attr<injection::InjectAttribute>();
        c.Field("bundleConverter", &Company::bundleConverter).Attr<injection::InjectAttribute>();
        c.Field("researchLookup", &Company::researchLookup).Attr<injection::InjectAttribute>();
        c.Field("researchValueConverter", &Company::researchValueConverter).Attr<injection::InjectAttribute>();
        c.Field("projectFactory", &Company::projectFactory).Attr<injection::InjectAttribute>();
        c.Field("container", &Company::container).Attr<injection::InjectAttribute>();
        c.Field("name", &Company::name);
        c.Field("playTime", &Company::playTime);
        c.Field("currentProject", &Company::currentProject);
        c.Field("cash", &Company::cash);
        c.Field("cashLog", &Company::cashLog);
        c.Field("audience", &Company::audience);
        c.Field("pendingAudienceChange", &Company::pendingAudienceChange);
        c.Field("releasedGames", &Company::releasedGames);
        c.Field("otherGames", &Company::otherGames);
        c.Field("scheduledNotifications", &Company::scheduledNotifications);
        c.Field("notificationQueue", &Company::notificationQueue);
        c.Field("officeLevels", &Company::officeLevels);
        c.Field("knownItems", &Company::knownItems);
        c.Field("ownPlatforms", &Company::ownPlatforms);
        c.Field("availablePlatforms", &Company::availablePlatforms);
        c.Field("week", &Company::week);
        c.Field("officeLevel", &Company::officeLevel);
        c.Field("carriedBonus", &Company::carriedBonus);
        c.Field("staff", &Company::staff);
        c.Field("stageCounter", &Company::stageCounter);
        c.Field("researchPoints", &Company::researchPoints);
        c.Field("firedTimelineIds", &Company::firedTimelineIds);
        c.Field("firedTriggerIds", &Company::firedTriggerIds);
        c.Field("seenHints", &Company::seenHints);
        c.Field("officeOffer", &Company::officeOffer);
        c.Field("firstReleaseDone", &Company::firstReleaseDone);
        c.Field("flagB", &Company::flagB);
        c.Field("availableResearch", &Company::availableResearch);
        c.Field("researched", &Company::researched);
        c.Field("knowledge", &Company::knowledge);
        c.Field("researchBundles", &Company::researchBundles);
        c.Field("extraResearch", &Company::extraResearch);
        c.Field("valuedResearchA", &Company::valuedResearchA);
        c.Field("valuedResearchB", &Company::valuedResearchB);
        c.Field("reviewCounter", &Company::reviewCounter);
        c.Field("reviewValueA", &Company::reviewValueA);
        c.Field("reviewValueB", &Company::reviewValueB);
        c.Field("reviewValueC", &Company::reviewValueC);
        c.Field("reviewLabel", &Company::reviewLabel);
        c.Field("progress", &Company::progress);
        c.Field("lookup", &Company::lookup);
        c.Field("id", &Company::id);
        c.Field("label", &Company::label);
        c.Field("reviewValueD", &Company::reviewValueD);
        c.Field("randomDraws", &Company::randomDraws);
        c.Field("randomSeed", &Company::randomSeed);
        c.Field("random", &Company::random);
        // Has no inject attribute because the constructor receives it: the founder is made before
        // any field is injected.
        c.Field("containerAtCreation", &Company::containerAtCreation);
        c.Field("activityListA", &Company::activityListA);
        c.Field("activityListB", &Company::activityListB);
        c.Field("experienceMarker", &Company::experienceMarker);
        c.Method("NextRandom", &Company::NextRandom);
        // A call by the name AdjustCash through reflection reaches AdjustCashWithText, not the
        // method above that takes a LocalText.
        c.Method("AdjustCash", &Company::AdjustCashWithText, {"amount", "label"});
        c.Method("AddAudienceChange", &Company::AddAudienceChange, {"change"});
    }

    // Also registers the office table, milestone condition and save classes, so one call covers
    // the whole company group. The factory is nested in Company, which its registered name shows
    // with a slash.
    void RegisterCompanyClasses(mrt::Assembly& a)
    {
        a.Register<CashLogEntry>("Game", "CashLogEntry");
        a.Register<OfficeLevel>("Game", "OfficeLevel");
        RegisterOfficeTableClasses(a);
        a.Register<EventOption>("Game", "EventOption");
        a.Register<StartChoices>("Game", "StartChoices");
        a.Register<Company>("Game", "Company");
        a.Register<Company::Factory>("Game", "Company/Factory");
        RegisterMilestoneConditionClasses(a);
        RegisterCompanySaveClasses(a);
    }
}
