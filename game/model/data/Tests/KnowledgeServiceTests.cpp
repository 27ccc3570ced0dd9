/*
 * Checks what the player has learned about combinations, items, platforms, audiences and research,
 * and which hints and texts follow from it. Learning mostly writes to two stores, the company's
 * own and the service's, and queries read the company's unless given another. The service's store
 * is what gets saved to and loaded from a slot, here one held in memory. Fits are learned by
 * position in small tables, and a text appears only for what was learned. The fixture counts
 * logged errors and warnings, so a load that goes wrong can be told from one that works.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/Topic.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/foundation/ui/AudienceWeights.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/company/ProjectSeams.h"
#include "game/model/company/ReleaseSeams.h"
#include "game/services/ServiceDefaults.h"
#include "managed/common-framework/Core/Logger.h"
#include "testing/TestClasses.h"

// This file's own names: its test program compiles as one unit.
namespace KnowledgeServiceTestsFile
{

using Game::KnowledgeService;
using Game::KnowledgeStore;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    // Every platform list fits an audience at 0.8.
    class FixedAudienceFit final : public Game::IPlatformCatalog
    {
        MRT_CLASS(FixedAudienceFit, Game::IPlatformCatalog)
    public:
        // The tests need only the audience fit, so there is no list of platforms to give.
        mrt::Ref<mrt::List<mrt::Ref<Game::Platform>>> GetAllPlatforms() override { return nullptr; }
        double GetAudienceFit(const mrt::Ref<mrt::List<mrt::Ref<Game::Platform>>>&, const mrt::Ref<mrt::String>&) override { return 0.8; }
    };

    // The company may use the genres given, in that order.
    class GivenGenres final : public Game::IReleaseRules
    {
        MRT_CLASS(GivenGenres, Game::IReleaseRules)
    public:
        // Starts empty; a test adds the genres it wants before the service asks for them.
        mrt::Ref<GenreList> genres = mrt::New<GenreList>();
        mrt::Ref<GenreList> GetAvailableGenres(Game::Company*) override { return genres; }
    };

    class KnowledgeServiceTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            service = mrt::New<KnowledgeService>();
            // Kept under its own type besides being handed to the service, so that tests can
            // damage its slots, make loads fail and count flushes.
            saves = mrt::New<Game::MemorySaveStore>();
            service->saveStore = saves;
            // Only the numbers of errors and warnings matter, so the texts are dropped. The sink
            // holds the fixture and is removed in TearDown before the fixture goes.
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
        // Makes new topic and genre objects on every call, so two projects with the same words
        // match by id and never by object. A null second genre leaves the project with one genre.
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
    // The fit is rounded to tenths first, and a half goes to the even tenth: 0.95 becomes 1.0 and
    // grade 0, 0.85 becomes 0.8 and grade 2, 0.75 also becomes 0.8, and 0.65 becomes 0.6 and grade
    // 4. Values above 1 take the best grade, and low ones the worst.
    const std::pair<double, int32_t> cases[] = {{1.0, 0}, {0.95, 0}, {0.94, 1}, {0.9, 1}, {0.85, 2}, {0.849, 2},
                                                 {0.75, 2}, {0.7, 3},  {0.65, 4}, {0.0, 4}, {1.3, 0}};
    for (auto [fit, grade] : cases)
        EXPECT_EQ(KnowledgeService::GetFitGrade(fit), grade) << fit;
    EXPECT_EQ(KnowledgeService::GetGradeLabel(false, 0.85)->ToUtf8(), "o");
}

TEST_F(KnowledgeServiceTest, ScoreLabelsCoverSixToTenTenths)
{
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 1.0)->ToUtf8(), "+++");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.9)->ToUtf8(), "++");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.8)->ToUtf8(), "+/-");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.65)->ToUtf8(), "--") << "6.5 rounds to 6";
    // Scores outside 6 to 10 tenths have an empty label instead of the nearest one: 0.54 rounds to
    // 5 and 1.06 to 11. Fit grades, by contrast, are clamped at both ends.
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 0.54)->ToUtf8(), "");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(false, 1.06)->ToUtf8(), "");
    EXPECT_EQ(KnowledgeService::GetScoreLabel(true, 0.54)->ToUtf8(), "");
}

TEST_F(KnowledgeServiceTest, RememberingACombinationTwiceLeavesOneEntryPerStore)
{
    auto company = mrt::New<Game::Company>();
    ASSERT_TRUE(company->knowledge) << "a company starts with its own store";
    // A plain pointer into the company, valid while the company keeps this store.
    KnowledgeStore* own = company->knowledge.Get();
    auto p = Project("space", "action", "sim");
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), p.Get()));
    service->RememberCombination(company.Get(), p.Get());
    service->RememberCombination(company.Get(), p.Get());
    ASSERT_TRUE(own->releasedCombinations);
    // The company's store and the service's each hold the combination once; remembering it again
    // adds nothing to either.
    EXPECT_EQ(own->releasedCombinations->Count(), 1);
    EXPECT_EQ(service->store->releasedCombinations->Count(), 1);
    EXPECT_TRUE(service->HasAnyKnowledge());
    // A store given explicitly is read instead of the company's.
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), p.Get(), mrt::New<KnowledgeStore>().Get()));

    // Shared: the second application finds the entry already there.
    auto fresh = mrt::New<KnowledgeService>();
    auto next = mrt::New<Game::Company>();
    // Makes the company and the service use one store, so remembering reaches the same list twice
    // and must still leave one entry.
    fresh->ShareWithCompany(next->knowledge);
    fresh->RememberCombination(next.Get(), p.Get());
    EXPECT_EQ(fresh->store->releasedCombinations->Count(), 1);

    // Without a second genre the entry's second genre is not compared.
    EXPECT_TRUE(service->IsCombinationKnown(company.Get(), Project("space", "action", nullptr).Get()));
    // A second genre that is given must match: the entry has sim, not rpg. The topic must match in
    // either case.
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), Project("space", "action", "rpg").Get()));
    EXPECT_FALSE(service->IsCombinationKnown(company.Get(), Project("sea", "action", nullptr).Get()));
}

TEST_F(KnowledgeServiceTest, ItemCombinationsAreKnownWithOrWithoutTheirTopicAndSeenResearchOnce)
{
    auto company = mrt::New<Game::Company>();
    auto item = mrt::Str("dialogue");
    auto p = Project("space", "action", nullptr);
    // The first project has the topic space; the queries below vary one part at a time against
    // this single entry.
    service->RememberItemCombination(company.Get(), item, p.Get());
    service->RememberItemCombination(company.Get(), item, p.Get());
    EXPECT_EQ(company->knowledge->itemCombinations->Count(), 1);
    EXPECT_EQ(service->store->itemCombinations->Count(), 1);
    EXPECT_TRUE(service->IsItemCombinationKnown(company.Get(), item, p.Get(), false));
    auto otherTopic = Project("sea", "action", nullptr);
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), item, otherTopic.Get(), false));
    // The last argument leaves the topic out of the comparison. Item and genre still have to
    // match, as the two lines after it show.
    EXPECT_TRUE(service->IsItemCombinationKnown(company.Get(), item, otherTopic.Get(), true));
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), mrt::Str("music"), p.Get(), true));
    EXPECT_FALSE(service->IsItemCombinationKnown(company.Get(), item, Project("space", "rpg", nullptr).Get(), true));

    // Seen research goes into the running company's store only.
    ModelTest::RegisterStubs();
    // Marking research as seen takes no company, so the service finds it through the director,
    // which therefore has to be set first.
    auto director = mrt::New<ModelTest::StubDirector>();
    director->company = company;
    service->gameDirector = director;
    EXPECT_FALSE(service->FindSeenResearchItem(company.Get(), mrt::Str("engine")));
    service->MarkResearchItemSeen(mrt::Str("engine"));
    service->MarkResearchItemSeen(mrt::Str("engine"));
    EXPECT_EQ(company->knowledge->seenResearchItems->Count(), 1);
    EXPECT_TRUE(service->FindSeenResearchItem(company.Get(), mrt::Str("engine")));
    // The list may be absent or empty; either way nothing was written to the service's store.
    EXPECT_FALSE(service->store->seenResearchItems && service->store->seenResearchItems->Count() > 0);
    service->gameDirector = nullptr;
    service->MarkResearchItemSeen(mrt::Str("other")); // no running company: nothing
}

TEST_F(KnowledgeServiceTest, KnowledgeRoundTripsThroughItsSlotAndACorruptSlotKeepsThePreviousStore)
{
    // Without a company only the service's own store takes the entry, and that is the store that
    // is saved.
    service->RememberCombination(nullptr, Project("space", "action", nullptr).Get());
    bool saved = false;
    service->SaveKnowledge([&] { saved = true; });
    // With the memory store the callback has run by the time SaveKnowledge returns, so it can be
    // checked at once.
    EXPECT_TRUE(saved);
    EXPECT_EQ(saves->flushes, 1);

    // A second service on the same save store begins without the entry, so finding it afterwards
    // proves that it came from the slot.
    auto loaded = mrt::New<KnowledgeService>();
    loaded->saveStore = saves;
    int calls = 0;
    loaded->LoadKnowledge([&] { ++calls; });
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(loaded->store->releasedCombinations);
    EXPECT_EQ(loaded->store->releasedCombinations->Count(), 1);

    // Holds the loaded store so that the checks below can compare the object itself, not just its
    // content.
    mrt::Ref<KnowledgeStore> before = loaded->store;
    // A text cut short, a text that is no JSON, and valid JSON with a number where a list belongs.
    // Each must log exactly one error, keep the store and still run the callback.
    for (const char* corrupt : {"{\"releasedCombinations\": [", "not json", "{\"releasedCombinations\": 5}"})
    {
        saves->slots["knowledge"] = corrupt;
        errors = 0;
        loaded->LoadKnowledge([&] { ++calls; });
        EXPECT_EQ(errors, 1) << corrupt;
        EXPECT_EQ(loaded->store.Get(), before.Get()) << corrupt;
    }
    // One good load and three corrupt ones: the callback runs on failure too, so a caller waiting
    // for it is not left hanging.
    EXPECT_EQ(calls, 4);

    // A failed slot read and a missing store: a new empty store, a warning, the callback.
    saves->failLoads = true;
    // With no store to fall back on, the service has to make one; otherwise every later query
    // would meet null.
    loaded->store = nullptr;
    loaded->LoadKnowledge([&] { ++calls; });
    EXPECT_EQ(calls, 5);
    ASSERT_TRUE(loaded->store);
    // The count runs from the start of the test, so the corrupt slots above were errors only and
    // added no warning.
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(loaded->HasAnyKnowledge());
}

TEST_F(KnowledgeServiceTest, LearnedPlatformAndTopicFitsAreKnownByPositionAndGiveTheirTexts)
{
    // The classes declared in this file are registered before the first mrt::New of them below.
    TestClasses::Register("KnowledgeServiceTests.dll", [](mrt::Assembly& a) {
        a.Register<FixedAudienceFit>("KnowledgeServiceTest", "FixedAudienceFit");
        a.Register<GivenGenres>("KnowledgeServiceTest", "GivenGenres");
    });
    auto genres = mrt::New<Game::GameGenres>();
    // Pointers to the six genre fields, so that a loop can fill them and pick them by position.
    mrt::Ref<Game::GameGenreType>* slots[6] = {&genres->genre0, &genres->genre1, &genres->genre2, &genres->genre3, &genres->genre4, &genres->genre5};
    for (int i = 0; i < 6; ++i)
        *slots[i] = ModelTest::Genre(("g" + std::to_string(i)).c_str());
    auto available = mrt::New<GivenGenres>();
    // Three of the six genres are available to the company, which sets the length of the text
    // table below.
    for (int i = 0; i < 3; ++i)
        available->genres->Add(*slots[i]);
    service->genres = genres;
    service->weeklyProcessor = available;
    service->platformCatalog = mrt::New<FixedAudienceFit>();
    auto company = mrt::New<Game::Company>();
    auto platform = mrt::New<Game::Platform>();
    platform->id = mrt::Str("pocket");
    // The weights differ by position, so 0.9 can only have come from genre 1.
    platform->GenreWeights = mrt::New<Game::GenreWeightTable>(1.0, 0.9, 0.7, 0.6, 0.5, 0.4);

    // Nothing known: no tables, no texts.
    EXPECT_FALSE(service->GetKnownPlatformGenreFits(company.Get(), platform.Get()));
    EXPECT_FALSE(service->GetPlatformGenreTexts(company.Get(), platform.Get()));
    EXPECT_FALSE(service->IsPlatformGenreFitKnown(company.Get(), platform.Get(), genres->genre1.Get()));

    service->LearnPlatformGenreFit(company.Get(), platform.Get(), genres->genre1.Get());
    service->LearnPlatformGenreFit(company.Get(), platform.Get(), genres->genre1.Get());
    EXPECT_EQ(company->knowledge->platformFits->Count(), 1) << "one entry per platform";
    EXPECT_EQ(service->store->platformFits->Count(), 1);
    EXPECT_TRUE(service->IsPlatformGenreFitKnown(company.Get(), platform.Get(), genres->genre1.Get()));
    // An entry for the platform exists now, yet genre 0 was not learned: knowledge is kept for
    // each position, not for the platform as a whole.
    EXPECT_FALSE(service->IsPlatformGenreFitKnown(company.Get(), platform.Get(), genres->genre0.Get()));
    EXPECT_DOUBLE_EQ(service->GetKnownPlatformGenreFits(company.Get(), platform.Get())->GetWeight(1), 0.9);
    // Every available genre is listed, only the learned one with a text.
    const auto texts = service->GetPlatformGenreTexts(company.Get(), platform.Get());
    ASSERT_TRUE(texts);
    // Genres not yet learned are listed with a null text, so a caller must check the text as well
    // as the table.
    EXPECT_EQ(texts->Count(), 3);
    int withText = 0;
    for (const auto& [genre, text] : *texts)
        withText += text ? 1 : 0;
    EXPECT_EQ(withText, 1);
    // The weight 0.9 is grade 1, shown as "++" inside its style tag.
    EXPECT_EQ(texts->Get(genres->genre1)->ToUtf8(), "<style=\"fit_other\">++</style>");

    // Audiences: known by position; a platform's texts wait for the audience insight.
    service->LearnPlatformAudienceFit(company.Get(), platform.Get(), mrt::Str("mature"));
    EXPECT_TRUE(service->IsPlatformAudienceFitKnown(company.Get(), platform.Get(), mrt::Str("mature")));
    EXPECT_FALSE(service->IsPlatformAudienceFitKnown(company.Get(), platform.Get(), mrt::Str("young")));
    // Learning alone is not enough here: the fit is known by now, but no texts come back at all.
    EXPECT_FALSE(service->GetPlatformAudienceTexts(company.Get(), platform.Get())) << "the insight is not researched";
    // A name that is no audience throws; it is not stored under some default position.
    EXPECT_THROW(service->LearnPlatformAudienceFit(company.Get(), platform.Get(), mrt::Str("pets")), mrt::Thrown<mrt::Exception>);

    auto topic = mrt::New<Game::Topic>(mrt::Str("space"), mrt::Str("space"));
    // One weight for each audience; the texts below show that everyone is at position 1, with
    // 0.85.
    topic->AudienceWeights = mrt::New<Game::AudienceWeights>(0.0, 0.85, 0.7);
    // A null audience asks whether any audience is known for the topic, so the answer turns true
    // with the first one learned.
    EXPECT_FALSE(service->IsTopicAudienceFitKnown(company.Get(), topic.Get(), nullptr));
    service->LearnTopicAudienceFit(company.Get(), topic.Get(), mrt::Str("everyone"));
    EXPECT_TRUE(service->IsTopicAudienceFitKnown(company.Get(), topic.Get(), nullptr)) << "some audience is known";
    EXPECT_TRUE(service->IsTopicAudienceFitKnown(company.Get(), topic.Get(), mrt::Str("everyone")));
    EXPECT_FALSE(service->IsTopicAudienceFitKnown(company.Get(), topic.Get(), mrt::Str("young")));
    EXPECT_THROW(service->LearnTopicAudienceFit(company.Get(), topic.Get(), mrt::Str("")), mrt::Thrown<mrt::Exception>);
    const auto audience = service->GetTopicAudienceTexts(company.Get(), topic.Get());
    ASSERT_TRUE(audience);
    EXPECT_FALSE((*audience)[0]) << "not learned";
    EXPECT_EQ((*audience)[1]->ToUtf8(), "<style=\"fit_middle\">o</style>") << "0.85 rounds to 0.8";
    EXPECT_FALSE((*audience)[2]);
    EXPECT_TRUE(service->HasAnyKnowledge());

    // The learned tables travel with the knowledge slot.
    errors = 0;
    // A null callback is accepted, both for saving and for loading.
    service->SaveKnowledge(nullptr);
    auto loaded = mrt::New<KnowledgeService>();
    loaded->saveStore = saves;
    loaded->LoadKnowledge(nullptr);
    EXPECT_EQ(errors, 0);
    // Also guards the index below, which would fail on an empty list.
    ASSERT_TRUE(loaded->store->platformFits && loaded->store->platformFits->Count() == 1);
    const mrt::Ref<Game::KnowledgeEntry> entry = (*loaded->store->platformFits)[0];
    ASSERT_TRUE(entry->learnedGenreFits && entry->learnedAudienceFits);
    // The learned values are saved themselves, not just the fact of knowing them: 0.9 for genre 1,
    // and for the mature audience at position 2 the 0.8 that the catalog gave.
    EXPECT_DOUBLE_EQ(entry->learnedGenreFits->GetWeight(1), 0.9);
    EXPECT_DOUBLE_EQ(entry->learnedAudienceFits->GetWeight(2), 0.8);
}

TEST_F(KnowledgeServiceTest, ItemHintsAndResearchValueRowsNeedWhatWasLearnedOrSeen)
{
    ModelTest::RegisterStubs();
    auto director = mrt::New<ModelTest::StubDirector>();
    auto company = mrt::New<Game::Company>();
    // Neither the hint nor the value rows take a company; the service reads the knowledge of the
    // director's.
    director->company = company;
    service->gameDirector = director;
    auto genres = mrt::New<Game::GameGenres>();
    genres->genre0 = ModelTest::Genre("action");
    service->genres = genres;
    auto item = mrt::New<Game::ConfigurationItem>();
    item->id = mrt::Str("dialogue");
    auto p = Project("space", "action", nullptr);
    p->genre = genres->genre0;
    EXPECT_FALSE(service->GetItemFitHint(item.Get(), p.Get()).text) << "nothing learned: no hint";

    // Learned with another topic: the item's own genre fit, not exact.
    item->genreWeights = mrt::New<Game::GenreWeightTable>(0.9, 0.5, 0.5, 0.5, 0.5, 0.5);
    // Same genre but another topic than p, so the item is known for the genre and not for this
    // exact combination.
    auto other = Project("sea", "action", nullptr);
    other->genre = genres->genre0;
    service->RememberItemCombination(company.Get(), item->id, other.Get());
    // The text comes from the item's weight for action, 0.9, and the exact flag tells the caller
    // that it was learned with a different topic.
    const KnowledgeService::ItemFitHint hint = service->GetItemFitHint(item.Get(), p.Get());
    ASSERT_TRUE(hint.text);
    EXPECT_EQ(hint.text->ToUtf8(), "++");
    EXPECT_FALSE(hint.exact);

    auto research = mrt::New<Game::ResearchItem>();
    research->Id = mrt::Str("engine");
    // Set in another order than the one expected back: rows run from the highest weight down, tech
    // 1.2, speed 0.5, design 0.4.
    research->GroupWeightDesign = 0.4;
    research->GroupWeightTech = 1.2;
    research->GroupWeightSpeed = 0.5;
    EXPECT_TRUE(service->GetResearchItemValueRows(research.Get()).empty()) << "not seen yet";
    service->MarkResearchItemSeen(research->Id);
    const auto rows = service->GetResearchItemValueRows(research.Get());
    // Four rows although three weights are set: research comes last and has no label.
    ASSERT_EQ(rows.size(), 4u);
    const char* keys[4] = {"tech", "speed", "design", "research"};
    const char* labels[4] = {"+++", "++", "o", nullptr};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(rows[i].key->ToUtf8(), keys[i]) << i;
        // A missing label is compared as "none", since a std::string must not be built from a null
        // pointer.
        EXPECT_EQ(rows[i].label ? rows[i].label->ToUtf8() : std::string("none"), labels[i] ? labels[i] : "none") << i;
    }
}

}  // namespace KnowledgeServiceTestsFile
