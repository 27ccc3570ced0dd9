#include "game/model/data/KnowledgeService.h"

#include <cmath>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Exception.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/model/company/Company.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/services/GameServices.h"
#include "game/services/SaveStore.h"

namespace Game
{
    using TallowinCommonCore::Logger;

    namespace
    {
        // Half to even, as the class library rounds.
        int64_t RoundHalfEven(double x) { return static_cast<int64_t>(std::nearbyint(x)); }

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
        bool KnowsItem(KnowledgeStore* store, const mrt::Ref<mrt::String>& itemId, const GameProject* p, bool ignoreTopic)
        {
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->itemCombinations))
                if (e && SameText(e->itemId, itemId) && (ignoreTopic || SameText(e->topicId, TopicId(p))) && SameText(e->genreId, GenreId(p)) &&
                    (!p->secondGenre || SameText(e->secondGenreId, SecondGenreId(p))))
                    return true;
            return false;
        }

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
    }

    void KnowledgeStore::Bind(mrt::ClassBuilder<KnowledgeStore>& c)
    {
        c.Field("releasedCombinations", &KnowledgeStore::releasedCombinations);
        c.Field("itemCombinations", &KnowledgeStore::itemCombinations);
        c.Field("platformFits", &KnowledgeStore::platformFits);
        c.Field("topicAudienceFits", &KnowledgeStore::topicAudienceFits);
        c.Field("seenResearchItems", &KnowledgeStore::seenResearchItems);
    }

    KnowledgeService::KnowledgeService() : logger(Logger::For<KnowledgeService>()), store(mrt::New<KnowledgeStore>()) {}

    int32_t KnowledgeService::GetFitGrade(double fit)
    {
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
        return StaticHelpers::LocaGet(mrt::Str("FitGrade" + std::to_string(grade)));
    }

    mrt::Ref<mrt::String> KnowledgeService::GetScoreLabel(bool localized, double score)
    {
        const int64_t n = RoundHalfEven(score * 10.0);
        if (n < 6 || n > 10)
            return mrt::Str("");
        if (localized)
            return StaticHelpers::LocaGet(mrt::Str("FitScore" + std::to_string(n)));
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
        KnowledgeStore* s = inStore ? inStore : StoreOf(company);
        return s && KnowsCombination(s, project);
    }

    void KnowledgeService::RememberCombination(Company* company, GameProject* project)
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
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
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
        {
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

    namespace
    {
        mrt::Ref<mrt::String> IdOf(const Platform* p) { return p ? p->id : nullptr; }

        // Platform facts keep the platform in keyId and the genre or the audience.
        struct Fact
        {
            mrt::Ref<mrt::String> keyId, topicId, genreId, itemId;
        };

        mrt::Ref<KnowledgeEntry> FindFact(KnowledgeStore* store, mrt::Ref<KnowledgeList> KnowledgeStore::*list, const Fact& wanted)
        {
            if (!store)
                return nullptr;
            for (const mrt::Ref<KnowledgeEntry>& e : *Ensure(store->*list))
                if (e && SameText(e->keyId, wanted.keyId) && SameText(e->topicId, wanted.topicId) && SameText(e->genreId, wanted.genreId) &&
                    SameText(e->itemId, wanted.itemId))
                    return e;
            return nullptr;
        }

        void RecordFact(KnowledgeStore* store, mrt::Ref<KnowledgeList> KnowledgeStore::*list, const Fact& wanted)
        {
            if (!store || FindFact(store, list, wanted))
                return;
            auto e = mrt::New<KnowledgeEntry>();
            e->keyId = wanted.keyId;
            e->topicId = wanted.topicId;
            e->genreId = wanted.genreId;
            e->itemId = wanted.itemId;
            (store->*list)->Add(e);
        }

        Fact PlatformGenre(Platform* platform, GameGenreType* genre) { return {IdOf(platform), nullptr, genre ? genre->id : nullptr, nullptr}; }
        Fact PlatformAudience(Platform* platform, const mrt::Ref<mrt::String>& audience) { return {IdOf(platform), nullptr, nullptr, audience}; }
        Fact TopicAudience(Topic* topic, const mrt::Ref<mrt::String>& audience) { return {nullptr, topic ? topic->id : nullptr, nullptr, audience}; }
    }

    bool KnowledgeService::IsPlatformGenreKnown(Company* company, Platform* platform, GameGenreType* genre) const
    {
        return FindFact(StoreOf(company), &KnowledgeStore::platformFits, PlatformGenre(platform, genre)) != nullptr;
    }

    void KnowledgeService::RememberPlatformGenre(Company* company, Platform* platform, GameGenreType* genre)
    {
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            RecordFact(s, &KnowledgeStore::platformFits, PlatformGenre(platform, genre));
    }

    bool KnowledgeService::IsPlatformAudienceKnown(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience) const
    {
        return FindFact(StoreOf(company), &KnowledgeStore::platformFits, PlatformAudience(platform, audience)) != nullptr;
    }

    void KnowledgeService::RememberPlatformAudience(Company* company, Platform* platform, const mrt::Ref<mrt::String>& audience)
    {
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            RecordFact(s, &KnowledgeStore::platformFits, PlatformAudience(platform, audience));
    }

    bool KnowledgeService::IsTopicAudienceKnown(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience) const
    {
        return FindFact(StoreOf(company), &KnowledgeStore::topicAudienceFits, TopicAudience(topic, audience)) != nullptr;
    }

    void KnowledgeService::RememberTopicAudience(Company* company, Topic* topic, const mrt::Ref<mrt::String>& audience)
    {
        for (KnowledgeStore* s : {StoreOf(company), store.Get()})
            RecordFact(s, &KnowledgeStore::topicAudienceFits, TopicAudience(topic, audience));
    }

    mrt::Ref<mrt::String> KnowledgeService::GetComboGradePattern(const GameGenres* genres, GameProject* project) const
    {
        if (!project)
            mrt::Throw<mrt::ArgumentNullException>("project");
        const double fit = genres->GetGenreFit(project->topic ? project->topic->GenreFit : nullptr, project->genre, project->secondGenre);
        return StaticHelpers::LocaGet(mrt::Str("ComboGrade" + std::to_string(GetFitGrade(fit))));
    }

    void KnowledgeService::MarkResearchItemSeen(const mrt::Ref<mrt::String>& researchId)
    {
        mrt::Ref<Company> company = gameDirector ? gameDirector->GetCompany() : nullptr;
        KnowledgeStore* s = StoreOf(company.Get());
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
        for (const KnowledgeList* l : {store->releasedCombinations.Get(), store->itemCombinations.Get(), store->platformFits.Get(),
                                       store->topicAudienceFits.Get()})
            if (l && l->Count() > 0)
                return true;
        return false;
    }

    void KnowledgeService::LoadKnowledge(std::function<void()> callback)
    {
        auto finish = [this, callback]() {
            if (!store)
            {
                logger->Warning(kNoStore);
                store = mrt::New<KnowledgeStore>();
            }
            if (callback)
                callback();
        };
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
                    logger->Error(mrt::Str(kLoadFailed) + e.Get()->GetMessage());
                }
                catch (const std::exception& e)
                {
                    logger->Error(mrt::Str(kLoadFailed) + mrt::Str(e.what()));
                }
            }
            finish();
        });
    }

    void KnowledgeService::SaveKnowledge(std::function<void()> callback)
    {
        mrt::Ref<mrt::String> text = jsonser::JsonConvert::SerializeObject(store);
        if (!saveStore)
        {
            if (callback)
                callback();
            return;
        }
        mrt::Ref<ISaveStore> target = saveStore;
        saveStore->SaveSlot(mrt::Str(kSlot), text, [target, callback](bool) {
            target->Flush();
            if (callback)
                callback();
        });
    }

    void KnowledgeService::Bind(mrt::ClassBuilder<KnowledgeService>& c)
    {
        c.Field("logger", &KnowledgeService::logger);
        c.Field("gameDirector", &KnowledgeService::gameDirector);
        c.Field("store", &KnowledgeService::store);
    }

    void RegisterKnowledgeClasses(mrt::Assembly& a)
    {
        a.Register<KnowledgeEntry>("Game", "KnowledgeEntry");
        a.Register<KnowledgeStore>("Game", "KnowledgeStore");
        a.Register<KnowledgeService>("Game", "KnowledgeService");
    }
}
