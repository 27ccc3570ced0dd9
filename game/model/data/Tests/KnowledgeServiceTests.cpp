#include <gtest/gtest.h>

#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/model/data/KnowledgeService.h"
#include "game/services/SaveStore.h"
#include "managed/common-framework/Core/Logger.h"

using Game::KnowledgeService;
using Game::KnowledgeStore;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    class KnowledgeServiceTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            service = mrt::New<KnowledgeService>();
            saves = mrt::New<Game::MemorySaveStore>();
            service->saveStore = saves;
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String>) {
                if (l == LogLevel::Error)
                    ++errors;
                if (l == LogLevel::Warning)
                    ++warnings;
            });
        }
        void TearDown() override
        {
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        static mrt::Ref<Game::GameProject> Project(const char* topic, const char* genre, const char* second)
        {
            auto p = mrt::New<Game::GameProject>();
            p->topic = mrt::New<Game::Topic>(mrt::Str(topic), mrt::Str(topic));
            p->genre = mrt::New<Game::GameGenreType>(mrt::Str(genre), mrt::Str(genre));
            p->secondGenre = second ? mrt::New<Game::GameGenreType>(mrt::Str(second), mrt::Str(second)) : nullptr;
            return p;
        }
        mrt::Ref<KnowledgeService> service;
        mrt::Ref<Game::MemorySaveStore> saves;
        int errors = 0;
        int warnings = 0;
    };
}

TEST_F(KnowledgeServiceTest, FitGradesRoundToOneDecimalHalfToEven)
{
    const std::pair<double, int32_t> cases[] = {{1.0, 0}, {0.95, 0}, {0.94, 1}, {0.9, 1}, {0.85, 2}, {0.849, 2},
                                                 {0.75, 2}, {0.7, 3},  {0.65, 4}, {0.0, 4}, {1.3, 0}};
    for (auto [fit, grade] : cases)
        EXPECT_EQ(KnowledgeService::GetFitGrade(fit), grade) << fit;
    EXPECT_EQ(KnowledgeService::GetGradeLabel(false, 0.85)->ToUtf8(), "+");
}

TEST_F(KnowledgeServiceTest, ScoreLabelsCoverSixToTenTenths)
{
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 1.0)->ToUtf8(), "+++");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.9)->ToUtf8(), "++");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.8)->ToUtf8(), "+/-");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.65)->ToUtf8(), "--") << "6.5 rounds to 6";
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.54)->ToUtf8(), "");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 1.06)->ToUtf8(), "");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(true, 0.54)->ToUtf8(), "");
}

TEST_F(KnowledgeServiceTest, RememberingACombinationTwiceLeavesOneEntryPerStore)
{
    auto company = mrt::New<Game::Company>();
    ASSERT_TRUE(company->knowledge) << "a company starts with its own store";
    KnowledgeStore* own = company->knowledge.Get();
    auto p = Project("space", "action", "sim");
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), p.Get()));
    service->RememberCombination(company.Get(), p.Get());
    service->RememberCombination(company.Get(), p.Get());
    ASSERT_TRUE(own->releasedCombinations);
    EXPECT_EQ(own->releasedCombinations->Count(), 1);
    EXPECT_EQ(service->store->releasedCombinations->Count(), 1);
    EXPECT_TRUE(service->HasAnyKnowledge());
    // A store given explicitly is read instead of the company's.
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), p.Get(), mrt::New<KnowledgeStore>().Get()));

    // Shared: the second application finds the entry already there.
    auto fresh = mrt::New<KnowledgeService>();
    auto next = mrt::New<Game::Company>();
    fresh->ShareWithCompany(next->knowledge);
    fresh->RememberCombination(next.Get(), p.Get());
    EXPECT_EQ(fresh->store->releasedCombinations->Count(), 1);

    // Without a second genre the entry's second genre is not compared.
    EXPECT_TRUE(service->IsCombinationKnown(company.Get(), Project("space", "action", nullptr).Get()));
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), Project("space", "action", "rpg").Get()));
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), Project("sea", "action", nullptr).Get()));
}

TEST_F(KnowledgeServiceTest, ItemCombinationsAreKnownWithOrWithoutTheirTopicAndSeenResearchOnce)
{
    auto company = mrt::New<Game::Company>();
    auto item = mrt::Str("dialogue");
    auto p = Project("space", "action", nullptr);
    service->RememberItemCombination(company.Get(), item, p.Get());
    service->RememberItemCombination(company.Get(), item, p.Get());
    EXPECT_EQ(company->knowledge->itemCombinations->Count(), 1);
    EXPECT_EQ(service->store->itemCombinations->Count(), 1);
    EXPECT_TRUE(service->IsItemCombinationKnown(company.Get(), item, p.Get(), false));
    auto otherTopic = Project("sea", "action", nullptr);
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), item, otherTopic.Get(), false));
    EXPECT_TRUE(service->IsItemCombinationKnown(company.Get(), item, otherTopic.Get(), true));
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), mrt::Str("music"), p.Get(), true));
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), item, Project("space", "rpg", nullptr).Get(), true));

    // Seen research goes into the running company's store only.
    ModelTest::RegisterStubs();
    auto director = mrt::New<ModelTest::StubDirector>();
    director->company = company;
    service->gameDirector = director;
    EXPECT_FALSE(service->FindSeenResearchItem(company.Get(), mrt::Str("engine")));
    service->MarkResearchItemSeen(mrt::Str("engine"));
    service->MarkResearchItemSeen(mrt::Str("engine"));
    EXPECT_EQ(company->knowledge->seenResearchItems->Count(), 1);
    EXPECT_TRUE(service->FindSeenResearchItem(company.Get(), mrt::Str("engine")));
    EXPECT_FALSE(service->store->seenResearchItems && service->store->seenResearchItems->Count() > 0);
    service->gameDirector = nullptr;
    service->MarkResearchItemSeen(mrt::Str("other")); // no running company: nothing
}

TEST_F(KnowledgeServiceTest, KnowledgeRoundTripsThroughItsSlotAndACorruptSlotKeepsThePreviousStore)
{
    service->RememberCombination(nullptr, Project("space", "action", nullptr).Get());
    bool saved = false;
    service->SaveKnowledge([&] { saved = true; });
    EXPECT_TRUE(saved);
    EXPECT_EQ(saves->flushes, 1);

    auto loaded = mrt::New<KnowledgeService>();
    loaded->saveStore = saves;
    int calls = 0;
    loaded->LoadKnowledge([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(loaded->store->releasedCombinations);
    EXPECT_EQ(loaded->store->releasedCombinations->Count(), 1);

    mrt::Ref<KnowledgeStore> before = loaded->store;
    for (const char* corrupt : {"{\"releasedCombinations\": [", "not json", "{\"releasedCombinations\": 5}"})
    {
        saves->slots["knowledge"] = corrupt;
        errors = 0;
        loaded->LoadKnowledge([&] { ++calls; });
        EXPECT_EQ(errors, 1) << corrupt;
        EXPECT_EQ(loaded->store.Get(), before.Get()) << corrupt;
    }
    EXPECT_EQ(calls, 4);

    // A failed slot read and a missing store: a new empty store, a warning, the callback.
    saves->failLoads = true;
    loaded->store = nullptr;
    loaded->LoadKnowledge([&] { ++calls; });
    EXPECT_EQ(calls, 5);
    ASSERT_TRUE(loaded->store);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(loaded->HasAnyKnowledge());
}
