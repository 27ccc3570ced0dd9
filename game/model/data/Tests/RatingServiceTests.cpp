/*
 * Tests the rating service against a stub director, a real company and a save store held in
 * memory. The service finds the company through the director and the store through its own field.
 * A completed training is counted twice over, once in the company's progress and once in the
 * service's own record, and only the latter is what the tests expect in the saved slot.
 */
#include <gtest/gtest.h>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/RatingService.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/services/ServiceDefaults.h"

// This file's own names: its test program compiles as one unit.
namespace RatingServiceTestsFile
{

using Game::RatingService;

namespace
{
    class RatingServiceTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            ModelTest::RegisterStubs();
            director = mrt::New<ModelTest::StubDirector>();
            company = mrt::New<Game::Company>();
            director->company = company;
            service = mrt::New<RatingService>();
            service->gameDirector = director;
            saves = mrt::New<Game::MemorySaveStore>();
            service->saveStore = saves;
        }
        static mrt::Ref<Game::TrainingDefinition> Training(const char* id)
        {
            auto t = mrt::New<Game::TrainingDefinition>();
            t->id = mrt::Str(id);
            return t;
        }
        mrt::Ref<ModelTest::StubDirector> director;
        // Holds the company for the whole test, whatever the director's own reference does; one
        // test empties that reference to act as if no company were running.
        mrt::Ref<Game::Company> company;
        mrt::Ref<RatingService> service;
        mrt::Ref<Game::MemorySaveStore> saves;
    };
}

TEST_F(RatingServiceTest, AnAreaIsRatedForAProjectOnlyOnceTheInterviewsRatedIt)
{
    auto area = mrt::New<Game::ConfigurationItem>();
    auto project = mrt::New<Game::GameProject>();
    EXPECT_EQ(service->GetRating(area.Get(), project.Get()), 0) << "not rated yet";
    area->Rating = 2.5;
    EXPECT_EQ(service->GetRating(area.Get(), project.Get()), 2.5);
    // A missing area or a missing project gives 0, the same answer as an area not yet rated.
    EXPECT_EQ(service->GetRating(nullptr, project.Get()), 0);
    EXPECT_EQ(service->GetRating(area.Get(), nullptr), 0);
}

TEST_F(RatingServiceTest, CompletedTrainingsCountInTheCompanyAndInTheServicesOwnSavedData)
{
    service->RecordTraining(Training("negotiation"));
    service->RecordTraining(Training("negotiation"));
    service->RecordTraining(Training("rhetoric"));
    // A null training is ignored: the counts checked below stay at 2 and 1.
    service->RecordTraining(nullptr);
    double done = 0;
    ASSERT_TRUE(company->progress->keyedValues);
    // The company keeps the count as a double under the id with "training_" in front, whereas the
    // service's record uses the bare id and an integer.
    EXPECT_TRUE(company->progress->keyedValues->TryGetValue(mrt::Str("training_negotiation"), done));
    EXPECT_EQ(done, 2);

    bool saved = false;
    service->SaveOwnData([&] { saved = true; });
    EXPECT_TRUE(saved);
    ASSERT_EQ(saves->slots.count("ratings"), 1u);
    const std::string text = saves->slots["ratings"];
    EXPECT_NE(text.find("\"negotiation\":2"), std::string::npos) << text;
    EXPECT_NE(text.find("\"rhetoric\":1"), std::string::npos) << text;

    // Without a running company the service's own count still grows.
    director->company = mrt::WeakRef<Game::Company>();
    // One "rhetoric" was counted above, so this call brings the service's count to 2 although
    // there is no company to update.
    service->RecordTraining(Training("rhetoric"));
    int32_t count = 0;
    EXPECT_TRUE(service->record->completedTrainings->TryGetValue(mrt::Str("rhetoric"), count));
    EXPECT_EQ(count, 2);
}

}  // namespace RatingServiceTestsFile
