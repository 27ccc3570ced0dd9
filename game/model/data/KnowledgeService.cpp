/*
 * Records which topic, genre and item combinations have been used and which platform and topic
 * fits have been learned, and turns fits into grades, labels and hints. Most knowledge goes into
 * two stores, the company's own and the service's, while queries read the company's store, or for
 * combinations a store passed in. Seen research items go to the company's store alone.
 * LoadKnowledge and SaveKnowledge move just the service's store through a save slot. Lists and fit
 * tables inside a store may be null and are made when first needed, so the lookups come before the
 * adds.
 */
#include "game/foundation/core/GameConfig.h"
#include "game/model/data/KnowledgeService.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "Platform/Injection/Container.h"
#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/DirectorSeams.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/data/SaveStore.h"

namespace Game
{
    using TallowinCommonCore::Logger;

    namespace
    {
        // Half to even, as the class library rounds.
        int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

        // Takes the field itself by reference, so a list that is missing is made inside the store
        // and stays there. Code that has searched a list through this can add to it afterwards
        // without a null check.
        mrt::Ref<KnowledgeList>& Ensure(mrt::Ref<KnowledgeList>& list)
        {
            if (!list)
                list = mrt::New<KnowledgeList>();
            return list;
        }

        bool SameText(const mrt::Ref<mrt::String>& a, const mrt::Ref<mrt::String>& b) { return mrt::String::Equals(a, b); }

        mrt::Ref<mrt::String> TopicId(const GameProject* p) { return p->topic ? p->topic->id : nullptr; }
        mrt::Ref<mrt::String> GenreId(const GameProject* p) { return p->genre ? p->genre->id : nullptr; }
        mrt::Ref<mrt::String> SecondGenreId(const GameProject* p) { return p->secondGenre ? p->secondGenre->id : nullptr; }

        // A project without a second genre matches any entry with its topic and genre, whatever
        // second genre that entry has. A project with one needs the same second genre in the same
        // role, so swapping the two genres makes a different combination.
        bool KnowsCombination(KnowledgeStore* store, const GameProject* p)
        {
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->releasedCombinations))
                if (e && SameText(e->topicId, TopicId(p)) && SameText(e->genreId, GenreId(p)) &&
                    (!p->secondGenre || SameText(e->secondGenreId, SecondGenreId(p))))
                    return true;
            return false;
        }

        void Remember(KnowledgeStore* store, const GameProject* p)
        {
            // The search also makes the list if it was null, which the Add below relies on. It
            // keeps a combination that is already known from being stored twice.
            if (!store || KnowsCombination(store, p))
                return;
            auto e = mrt::New<KnowledgeEntry>();
            e->topicId = TopicId(p);
            e->genreId = GenreId(p);
            e->secondGenreId = SecondGenreId(p);
            store->releasedCombinations->Add(e);
        }
    }

    namespace
    {
        // Follows the second-genre rule of KnowsCombination and adds the item. With ignoreTopic
        // set, an entry made under another topic also counts, which GetItemFitHint uses for its
        // less exact answer.
        bool KnowsItem(KnowledgeStore* store, const mrt::Ref<mrt::String>& itemId, const GameProject* p, bool ignoreTopic)
        {
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->itemCombinations))
                if (e && SameText(e->itemId, itemId) && (ignoreTopic || SameText(e->topicId, TopicId(p))) && SameText(e->genreId, GenreId(p)) &&
                    (!p->secondGenre || SameText(e->secondGenreId, SecondGenreId(p))))
                    return true;
            return false;
        }

        // Makes the list of seen items if it is null, so MarkResearchItemSeen can add to it after
        // a search that found nothing.
        mrt::Ref<KnowledgeEntry> FindKey(KnowledgeStore* store, const mrt::Ref<mrt::String>& key)
        {
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->seenResearchItems))
                if (e && SameText(e->keyId, key))
                    return e;
            return nullptr;
        }
    }

    void KnowledgeEntry::Bind(mrt::ClassBuilder<KnowledgeEntry>& c)
    {
        c.Field("topicId", &KnowledgeEntry::topicId);
        c.Field("genreId", &KnowledgeEntry::genreId);
        c.Field("secondGenreId", &KnowledgeEntry::secondGenreId);
        c.Field("itemId", &KnowledgeEntry::itemId);
        c.Field("keyId", &KnowledgeEntry::keyId);
        c.Field("learnedGenreFits", &KnowledgeEntry::learnedGenreFits);
        c.Field("learnedAudienceFits", &KnowledgeEntry::learnedAudienceFits);
    }

    void KnowledgeStore::Bind(mrt::ClassBuilder<KnowledgeStore>& c)
    {
        c.Field("releasedCombinations", &KnowledgeStore::releasedCombinations);
        c.Field("itemCombinations", &KnowledgeStore::itemCombinations);
        c.Field("platformFits", &KnowledgeStore::platformFits);
        c.Field("topicAudienceFits", &KnowledgeStore::topicAudienceFits);
        c.Field("seenResearchItems", &KnowledgeStore::seenResearchItems);
    }

    // The service's store starts empty, so learning works before LoadKnowledge has run. A
    // successful load replaces it as a whole and does not merge the two.
    KnowledgeService::KnowledgeService() : logger(Logger::For<KnowledgeService>()), store(mrt::New<KnowledgeStore>()) {}

    int32_t KnowledgeService::GetFitGrade(double fit)
    {
        // Rounds to tenths with halves going to the even tenth: 0.75 becomes 0.8 and grade 2, but
        // 0.65 becomes 0.6 and grade 4. Dividing a whole number by 10.0 gives the same double as
        // the literals below, so the comparisons hit their limits exactly.
        const double r = static_cast<double>(RoundHalfEven(fit * 10.0)) / 10.0;
        if (r >= 1.0)
            return 0;
        if (r >= 0.9)
            return 1;
        if (r >= 0.8)
            return 2;
        if (r >= 0.7)
            return 3;
        return 4;
    }

    mrt::Ref<mrt::String> KnowledgeService::GetGradeLabel(bool localized, double fit)
    {
        const int32_t grade = GetFitGrade(fit);
        if (!localized)
            return mrt::Str(kPlainLabels[grade]);
        // The grade is part of the text key, so a fit of 0.8 looks up "FitGrade2". A change to the
        // grade numbers needs matching texts as well as matching plain labels.
        return StaticHelpers::LocaGet(mrt::Str("FitGrade" + std::to_string(grade)));
    }

    mrt::Ref<mrt::String> KnowledgeService::GetScoreLabel(bool localized, double score)
    {
        const int64_t n = RoundHalfEven(score * 10.0);
        // Scores that round to under 0.6 or over 1.0 get an empty text, not null. The check also
        // keeps n - 6 within the five entries of the table below.
        if (n < 6 || n > 10)
            return mrt::Str("");
        if (localized)
            return StaticHelpers::LocaGet(mrt::Str("FitScore" + std::to_string(n)));
        // Runs from the lowest score to the highest, the reverse of the grades. A score of 0.75
        // gives n = 8 and so entry 2, which is kPlainScoreLabel and not the label that grade 2
        // has.
        static constexpr const char16_t* kByScore[5] = {kPlainLabels[4], kPlainLabels[3], kPlainScoreLabel, kPlainLabels[1], kPlainLabels[0]};
        return mrt::Str(kByScore[n - 6]);
    }

    namespace
    {
        KnowledgeStore* StoreOf(Company* company) { return company ? company->knowledge.Get() : nullptr; }
    }

    bool KnowledgeService::IsCombinationKnown(Company* company, GameProject* project, KnowledgeStore* inStore) const
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
        // A store passed in takes the place of the company's. With neither, the combination counts
        // as unknown and nothing throws.
        KnowledgeStore* s = inStore ? inStore : StoreOf(company);
        return s && KnowsCombination(s, project);
    }

    void KnowledgeService::RememberCombination(Company* company, GameProject* project)
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
        // Each store is checked on its own, so one that already knows the combination does not
        // keep the other from learning it. Without a company the service's store still gets the
        // entry.
        Remember(StoreOf(company), project);
        Remember(store.Get(), project);
    }

    bool KnowledgeService::IsItemCombinationKnown(Company* company, const mrt::Ref<mrt::String>& itemId, GameProject* project,
                                                  bool ignoreTopic, KnowledgeStore* inStore) const
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
        KnowledgeStore* s = inStore ? inStore : StoreOf(company);
        return s && KnowsItem(s, itemId, project, ignoreTopic);
    }

    void KnowledgeService::RememberItemCombination(Company* company, const mrt::Ref<mrt::String>& itemId, GameProject* project)
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
        // The null check must come first in the loop, since a missing company or store appears
        // here as a null pointer and is skipped.
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
        {
            // The topic is compared here, so the same item under a new topic gets its own entry.
            // As in Remember, the search makes the list that the Add below uses.
            if (!s || KnowsItem(s, itemId, project, false))
                continue;
            auto e = mrt::New<KnowledgeEntry>();
            e->itemId = itemId;
            e->topicId = TopicId(project);
            e->genreId = GenreId(project);
            e->secondGenreId = SecondGenreId(project);
            s->itemCombinations->Add(e);
        }
    }

    // The settings colour the target groups in this order.
    static_assert(std::u16string_view(KnowledgeService::kAudienceTexts[0]) == GameConfig::kTargetGroups[0] &&
                  std::u16string_view(KnowledgeService::kAudienceTexts[1]) == GameConfig::kTargetGroups[1] &&
                  std::u16string_view(KnowledgeService::kAudienceTexts[2]) == GameConfig::kTargetGroups[2]);

    // The result is the position in the learned audience tables. The comparison is exact, and null
    // or any other text gives -1, which callers must handle; LearnTopicAudienceFit turns it into
    // an exception.
    int32_t KnowledgeService::GetAudienceIndex(const mrt::Ref<mrt::String>& audience)
    {
        for (int32_t i = 0; i < 3; ++i)
            if (audience && audience->View() == kAudienceTexts[i])
                return i;
        return -1;
    }

    namespace
    {
        // Platform and topic entries keep their id in keyId, one entry each.
        mrt::Ref<KnowledgeEntry> FindEntry(KnowledgeStore* store, mrt::Ref<KnowledgeList> KnowledgeStore::*list, const mrt::Ref<mrt::String>& key)
        {
            if (!store)
                return nullptr;
            // The list is chosen by a pointer to member, so one search serves both platformFits
            // and topicAudienceFits. For a store that exists, the list exists too once this has
            // run, even when nothing is found.
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->*list))
                if (e && SameText(e->keyId, key))
                    return e;
            return nullptr;
        }

        // Unlike FindEntry, this throws for a missing store instead of finding nothing. The
        // reference returned is to an entry held by the store's list, so it stays valid after the
        // local reference is gone.
        KnowledgeEntry& FindOrAddEntry(KnowledgeStore* store, mrt::Ref<KnowledgeList> KnowledgeStore::*list, const mrt::Ref<mrt::String>& key)
        {
            if (!store)
                mrt::Throw<mrt::NullReferenceException>("The company has no knowledge store");
            mrt::Ref<KnowledgeEntry> e = FindEntry(store, list, key);
            if (!e)
            {
                e = mrt::New<KnowledgeEntry>();
                e->keyId = key;
                (store->*list)->Add(e);
            }
            return *e;
        }

        // An entry starts without tables, so a platform whose genre fit alone was learned still
        // has a null audience table. Learning goes through here to make the table; the getters
        // hand out the null.
        LearnedFits& Table(mrt::Ref<LearnedFits>& table)
        {
            if (!table)
                table = mrt::New<LearnedFits>();
            return *table;
        }

        // Index -1 reads as 0, with the table's own out-of-range error.
        bool KnownAt(const mrt::Ref<LearnedFits>& table, int32_t index) { return table && table->GetWeight(index) != 0; }

        mrt::Ref<mrt::String> IdOf(const Platform* p) { return p ? p->id : nullptr; }
        mrt::Ref<mrt::String> IdOf(const Topic* t) { return t ? t->id : nullptr; }
    }

    // Null means that nothing was learned: there is no company, no store, no entry for the
    // platform, or no genre table in the entry. The result is the stored table itself, so changing
    // it changes the company's knowledge.
    mrt::Ref<LearnedFits> KnowledgeService::GetKnownPlatformGenreFits(Company* company, Platform* platform) const
    {
        const mrt::Ref<KnowledgeEntry> e = FindEntry(StoreOf(company), &KnowledgeStore::platformFits, IdOf(platform));
        return e ? e->learnedGenreFits : nullptr;
    }

    mrt::Ref<LearnedFits> KnowledgeService::GetKnownPlatformAudienceFits(Company* company, Platform* platform) const
    {
        const mrt::Ref<KnowledgeEntry> e = FindEntry(StoreOf(company), &KnowledgeStore::platformFits, IdOf(platform));
        return e ? e->learnedAudienceFits : nullptr;
    }

    void KnowledgeService::LearnPlatformGenreFit(Company* company, Platform* platform, GameGenreType* genre)
    {
        if (!platform || !genres)
            mrt::ThrowNullReference();
        const int32_t index = genres->IndexOf(mrt::RefTo(genre));
        const double fit = platform->GenreWeights ? platform->GenreWeights->GetWeight(index) : 0.0;
        // The company's store comes first and FindOrAddEntry throws when it is missing, so without
        // a company the service's store is left unchanged.
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            Table(FindOrAddEntry(s, &KnowledgeStore::platformFits, platform->id).learnedGenreFits).SetWeight(index, fit);
    }

    void KnowledgeService::LearnPlatformAudienceFit(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience)
    {
        if (!platform || !platformCatalog)
            mrt::ThrowNullReference();
        // The catalog takes a list of platforms, so the single platform is wrapped in one and the
        // fit is for it alone.
        auto one = mrt::New<mrt::List<mrt::Ref<Platform>>>();
        one->Add(mrt::RefTo(platform));
        const double fit = platformCatalog->GetAudienceFit(one, audience);
        const int32_t index = GetAudienceIndex(audience);
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            Table(FindOrAddEntry(s, &KnowledgeStore::platformFits, platform->id).learnedAudienceFits).SetWeight(index, fit);
    }

    bool KnowledgeService::IsPlatformGenreFitKnown(Company* company, Platform* platform, GameGenreType* genre) const
    {
        const mrt::Ref<LearnedFits> table = GetKnownPlatformGenreFits(company, platform);
        // A fit counts as known when its stored value is not zero. One learned as 0, for instance
        // because the platform has no weights, therefore still reads as unknown.
        return table && genres && KnownAt(table, genres->IndexOf(mrt::RefTo(genre)));
    }

    bool KnowledgeService::IsPlatformAudienceFitKnown(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience) const
    {
        return KnownAt(GetKnownPlatformAudienceFits(company, platform), GetAudienceIndex(audience));
    }

    mrt::Ref<LearnedFits> KnowledgeService::GetKnownTopicAudienceFits(Company* company, Topic* topic) const
    {
        const mrt::Ref<KnowledgeEntry> e = FindEntry(StoreOf(company), &KnowledgeStore::topicAudienceFits, IdOf(topic));
        return e ? e->learnedAudienceFits : nullptr;
    }

    void KnowledgeService::LearnTopicAudienceFit(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience)
    {
        if (!topic)
            mrt::ThrowNullReference();
        const int32_t index = GetAudienceIndex(audience);
        // An audience outside the three is refused before either store is touched, so no entry is
        // made for it.
        if (index < 0)
            mrt::Throw<mrt::ArgumentException>((mrt::Str(kUnknownAudience) + (audience ? audience : mrt::Str("")))->ToUtf8());
        const double fit = topic->AudienceWeights ? topic->AudienceWeights->GetWeight(index) : 0.0;
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            Table(FindOrAddEntry(s, &KnowledgeStore::topicAudienceFits, topic->id).learnedAudienceFits).SetWeight(index, fit);
    }

    bool KnowledgeService::IsTopicAudienceFitKnown(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience) const
    {
        const mrt::Ref<LearnedFits> table = GetKnownTopicAudienceFits(company, topic);
        // Without an audience the question is whether any fit of this topic has been learned,
        // answered by the sum of the table.
        if (!audience)
            return table && table->Total() != 0;
        return KnownAt(table, GetAudienceIndex(audience));
    }

    namespace
    {
        // The project is checked before the genres, so a null project gives ArgumentNullException
        // even when no genres were injected.
        double ProjectFit(const GameGenres* genres, GameProject* project)
        {
            if (!project)
                mrt::Throw<mrt::ArgumentNullException>("project");
            if (!genres)
                mrt::ThrowNullReference();
            // A project without a topic, or a topic without a table, passes null here. GetGenreFit
            // then logs an error and returns 1.0, which GetFitGrade turns into grade 0, the best
            // one.
            return genres->GetGenreFit(project->topic ? project->topic->GenreFit : nullptr, project->genre, project->secondGenre);
        }

        // The set name and the grade form the text key, such as "ComboText0" or "ComboGrade4", so
        // each set needs texts for grades 0 to 4.
        mrt::Ref<mrt::String> GradeText(const char* set, int32_t grade) { return StaticHelpers::LocaGet(mrt::Str(set + std::to_string(grade))); }
    }

    int32_t KnowledgeService::GetProjectFitGrade(GameProject* project) const { return GetFitGrade(ProjectFit(genres.Get(), project)); }

    mrt::Ref<mrt::String> KnowledgeService::GetProjectFitLabel(GameProject* project) const
    {
        return GetGradeLabel(true, ProjectFit(genres.Get(), project));
    }

    mrt::Ref<mrt::String> KnowledgeService::GetProjectFitText(GameProject* project) const { return GradeText("ComboText", GetProjectFitGrade(project)); }

    mrt::Ref<mrt::String> KnowledgeService::GetProjectFitSummary(GameProject* project) const { return GetComboGradePattern(genres.Get(), project); }

    // Uses the genres passed in and not the injected ones, so it also works on a service whose own
    // genres field is empty.
    mrt::Ref<mrt::String> KnowledgeService::GetComboGradePattern(const GameGenres* withGenres, GameProject* project) const
    {
        return GradeText("ComboGrade", GetFitGrade(ProjectFit(withGenres, project)));
    }

    mrt::Ref<mrt::String> KnowledgeService::FormatFit(double fit)
    {
        // The tolerance is the smallest positive double, so small fits still get a label while
        // zero, the mark for not learned, gives null.
        if (StaticHelpers::IsNearZero(fit, std::numeric_limits<double>::denorm_min()))
            return nullptr;
        const mrt::Ref<mrt::String> label = GetGradeLabel(false, fit);
        // Only the start of the label is compared, so a longer label that begins with the middle
        // one takes the middle style too. substr stops at the end of a shorter label.
        const bool middle = label->View().substr(0, std::u16string_view(kPlainLabels[2]).size()) == kPlainLabels[2];
        return StaticHelpers::FormatArgs(mrt::Str(kFitPattern), {mrt::Str(middle ? kStyleMiddle : kStyleOther), label});
    }

    namespace
    {
        mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> AudienceTexts(const mrt::Ref<LearnedFits>& table)
        {
            // Written as a negated comparison so that a sum that is not a number is also treated
            // as nothing learned.
            if (!table || !(table->Total() > 0))
                return nullptr;
            auto texts = mrt::Array<mrt::Ref<mrt::String>>::New(3);
            // An audience that is not learned, or lies outside the table, becomes 0.0 and so a
            // null text. The array keeps three places, in the order of kAudienceTexts.
            for (int32_t i = 0; i < 3; ++i)
                (*texts)[i] = KnowledgeService::FormatFit(table->IsValidIndex(i) ? table->GetWeight(i) : 0.0);
            return texts;
        }
    }

    mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> KnowledgeService::GetPlatformAudienceTexts(Company* company, Platform* platform) const
    {
        // The research is required just for showing these texts; the fits may already be in the
        // store. GetTopicAudienceTexts has no such condition.
        if (!company || !company->HasResearchedExpoPavilion())
            return nullptr;
        return AudienceTexts(GetKnownPlatformAudienceFits(company, platform));
    }

    mrt::Ref<mrt::Array<mrt::Ref<mrt::String>>> KnowledgeService::GetTopicAudienceTexts(Company* company, Topic* topic) const
    {
        return AudienceTexts(GetKnownTopicAudienceFits(company, topic));
    }

    mrt::Ref<KnowledgeService::GenreTexts> KnowledgeService::GetPlatformGenreTexts(Company* company, Platform* platform) const
    {
        const mrt::Ref<LearnedFits> table = GetKnownPlatformGenreFits(company, platform);
        // Null tells the caller that no genre fit of the platform is known, as opposed to a table
        // in which single genres have no text.
        if (!table || table->Total() == 0)
            return nullptr;
        auto texts = mrt::New<GenreTexts>();
        const mrt::Ref<mrt::List<mrt::Ref<GameGenreType>>> available =
            weeklyProcessor ? weeklyProcessor->GetAvailableGenres(company) : mrt::New<mrt::List<mrt::Ref<GameGenreType>>>();
        for (int32_t i = 0; i < available->Count(); ++i)
            texts->Set((*available)[i], FormatFit(table->IsValidIndex(i) ? table->GetWeight(i) : 0.0));
        return texts;
    }

    KnowledgeService::ItemFitHint KnowledgeService::GetItemFitHint(ConfigurationItem* item, GameProject* project) const
    {
        if (!item || !project)
            mrt::ThrowNullReference();
        Company* company = nullptr;
        // The reference is held for the whole method, so the bare company pointer taken from it
        // stays valid.
        mrt::Ref<Company> running = gameDirector ? gameDirector->GetCompany() : nullptr;
        company = running.Get();
        double value = 0;
        bool exact = false;
        // The exact combination is tried first and asks the configuration for the fit with this
        // project. If the item is known just under another topic, the fit comes from the item's
        // genre weights and is not marked exact. Each service is checked in its own branch, so one
        // that is not needed may be missing.
        if (IsItemCombinationKnown(company, item->id, project, false))
        {
            if (!configuration)
                mrt::ThrowNullReference();
            value = configuration->GetItemGenreFit(mrt::RefTo(item), project);
            exact = true;
        }
        else if (IsItemCombinationKnown(company, item->id, project, true))
        {
            if (!genres)
                mrt::ThrowNullReference();
            value = genres->GetGenreFit(item->genreWeights, project->genre, project->secondGenre);
        }
        // Zero covers both an unknown combination and a computed fit of 0, and gives an empty
        // hint.
        if (value == 0)
            return {};
        // A value such as 0.5 rounds below the labelled range and gives an empty label, though
        // exact is still passed on.
        return {GetScoreLabel(false, value), exact};
    }

    mrt::Ref<mrt::String> KnowledgeService::GetValueLabel(double value)
    {
        // These limits apply without rounding, so 0.96 gives the second label here, while
        // GetFitGrade would round it to 1.0 and grade 0.
        if (value >= 1)
            return mrt::Str(kPlainLabels[0]);
        if (value >= 0.5)
            return mrt::Str(kPlainLabels[1]);
        return mrt::Str(kPlainLabels[2]);
    }

    std::vector<KnowledgeService::ValueRow> KnowledgeService::GetResearchItemValueRows(ResearchItem* item) const
    {
        std::vector<ValueRow> rows;
        mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        // An item that the running company has not seen gives no rows. Without a company nothing
        // counts as seen, so the result is empty then as well.
        if (!item || !FindSeenResearchItem(company.Get(), item->Id))
            return rows;
        std::vector<std::pair<double, ValueRow>> valued;
        for (int32_t i = 0; i < 4; ++i)
        {
            // The group keys and the name keys are paired by position, so the two arrays must keep
            // the same order. The value is held beside the row for sorting and is not part of the
            // result.
            const mrt::Ref<mrt::String> key = mrt::Str(ResearchItem::kGroupKeys[i]);
            valued.push_back({item->GetWeight(key), {key, StaticHelpers::LocaGet(mrt::Str(kResearchValueNameKeys[i])), nullptr}});
        }
        // Highest first; equal values keep the keys' order.
        std::stable_sort(valued.begin(), valued.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [value, row] : valued)
        {
            // A value of zero keeps its row with a null label, so a seen item gives all four rows.
            if (value != 0)
                row.label = GetValueLabel(value);
            rows.push_back(row);
        }
        return rows;
    }

    void KnowledgeService::MarkResearchItemSeen(const mrt::Ref<mrt::String>& researchId)
    {
        mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        KnowledgeStore* s = StoreOf(company.Get());
        // Marking an item twice keeps the first entry. Without a company or its store the call
        // does nothing, and no exception is thrown.
        if (!s || FindKey(s, researchId))
            return;
        auto e = mrt::New<KnowledgeEntry>();
        e->keyId = researchId;
        s->seenResearchItems->Add(e);
    }

    mrt::Ref<KnowledgeEntry> KnowledgeService::FindSeenResearchItem(Company* company, const mrt::Ref<mrt::String>& researchId) const
    {
        KnowledgeStore* s = StoreOf(company);
        return s ? FindKey(s, researchId) : nullptr;
    }

    bool KnowledgeService::HasAnyKnowledge() const
    {
        if (!store)
            return false;
        // Seen research items are not looked at, so a store holding nothing else counts as empty.
        // The lists are read without Ensure, so asking does not create any.
        for (const KnowledgeList* l : {store->releasedCombinations.Get(), store->itemCombinations.Get(), store->platformFits.Get(),
                                       store->topicAudienceFits.Get()})
            if (l && l->Count() > 0)
                return true;
        return false;
    }

    void KnowledgeService::LoadKnowledge(mrt::Function<void()> callback)
    {
        // Shared by all ways out of the load, so the callback runs once whether or not anything
        // was read. It puts an empty store in place if the field was null. The lambda holds a bare
        // this, so the service must stay alive until the slot has been answered.
        auto finish = [this, callback]() {
            if (!store)
            {
                logger->Warning(kNoStore);
                store = mrt::New<KnowledgeStore>();
            }
            if (callback)
                callback();
        };
        // Without a save store the callback runs at once, before LoadKnowledge returns, and the
        // present store is kept.
        if (!saveStore)
            return finish();
        saveStore->LoadSlot(mrt::Str(kSlot), [this, finish](bool ok, mrt::Ref<mrt::String> text) {
            if (ok && text)
            {
                try
                {
                    mrt::Ref<KnowledgeStore> loaded = jsonser::JsonConvert::DeserializeObject<KnowledgeStore>(text);
                    // A slot holding JSON null keeps what was there.
                    if (loaded)
                        store = loaded;
                }
                catch (const mrt::Thrown<mrt::Exception>& e)
                {
                    // The store is assigned after the whole text has been read, so a text that
                    // fails to parse leaves the earlier knowledge in place.
                    logger->Error(mrt::Str(kLoadFailed) + e.Get()->GetMessage());
                }
                catch (const std::exception& e)
                {
                    logger->Error(mrt::Str(kLoadFailed) + mrt::Str(e.what()));
                }
            }
            // Stands outside the try block, so an exception thrown by the callback is not taken
            // for a failed load.
            finish();
        });
    }

    void KnowledgeService::SaveKnowledge(mrt::Function<void()> callback)
    {
        // The text is made before the save begins, so knowledge gained while the save is running
        // is not part of it.
        mrt::Ref<mrt::String> text = jsonser::JsonConvert::SerializeObject(store);
        if (!saveStore)
        {
            if (callback)
                callback();
            return;
        }
        // The callback holds its own reference to the save store and does not use this, so Flush
        // still has its target if the field is changed or the service is gone by then.
        mrt::Ref<ISaveStore> target = saveStore;
        // The result is not passed on: the flush and the callback follow a failed save too, so the
        // callback tells that the save has ended and not that it worked.
        saveStore->SaveSlot(mrt::Str(kSlot), text, [target, callback](bool) {
            target->Flush();
            if (callback)
                callback();
        });
    }

    void KnowledgeService::Bind(mrt::ClassBuilder<KnowledgeService>& c)
    {
        // The logger and the store are made by the constructor. The six fields marked for
        // injection are null until the container fills them, which is why the methods above test
        // them before use.
        c.Field("logger", &KnowledgeService::logger);
        c.Field("genres", &KnowledgeService::genres).Attr<injection::InjectAttribute>();
        c.Field("weeklyProcessor", &KnowledgeService::weeklyProcessor).Attr<injection::InjectAttribute>();
        c.Field("gameDirector", &KnowledgeService::gameDirector).Attr<injection::InjectAttribute>();
        c.Field("configuration", &KnowledgeService::configuration).Attr<injection::InjectAttribute>();
        c.Field("platformCatalog", &KnowledgeService::platformCatalog).Attr<injection::InjectAttribute>();
        c.Field("saveStore", &KnowledgeService::saveStore).Attr<injection::InjectAttribute>();
        c.Field("store", &KnowledgeService::store);
    }

    void RegisterKnowledgeClasses(mrt::Assembly& a)
    {
        a.Register<LearnedFits>("Game", "LearnedFits");
        a.Register<KnowledgeEntry>("Game", "KnowledgeEntry");
        a.Register<KnowledgeStore>("Game", "KnowledgeStore");
        a.Register<KnowledgeService>("Game", "KnowledgeService");
    }
}
