// A scripted career replays exactly: the director's record at every week
// boundary is the same text in two runs of one seed, and a save taken in the
// middle resumes alike in two fresh worlds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "Platform/AppShell/Clock.h"
#include "Platform/AppShell/Sha256.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "Runtime/Utilities/Word.h"
#include "game/flow/DirectorRecord.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/ui/GameUiController.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"
#include "game/services/ServiceDefaults.h"

namespace
{
    class CareerReplayTest : public EngineTest::EngineFixture
    {
    };

    constexpr int64_t kSaveWeek = 150;
    constexpr int64_t kEndWeek = 480;
    const char* const kSlot = "replay";

    // The director's record at the start of each game week: the digest of
    // its text (the texts of a long career are large), and the text itself
    // at the weeks the test reads.
    struct WeekRecords
    {
        std::map<int64_t, std::string> digests;
        std::map<int64_t, std::string> texts;
    };

    std::string Digest(const std::string& text)
    {
        uint8_t digest[32];
        appshell::Sha256(text.data(), text.size(), digest);
        std::string hex(64, '0');
        BytesToHexString(digest, sizeof digest, hex.data());
        return hex;
    }

    struct Script
    {
        // The fixed moves of the career: two hires and one research.
        static constexpr int64_t kFirstHire = 12;
        static constexpr int64_t kSecondHire = 40;
        static constexpr int64_t kResearch = 60;
        static constexpr double kBacking = 20000000;

        bool saveAtWeek = false;
        int64_t endWeek = kEndWeek;
        WeekRecords records;
        int64_t lastWeek = -1;
        bool saved = false;

        bool operator()(DriverTest::CareerWorld& world, driver::HeadlessDriver&)
        {
            Game::GameDirector& d = *world.director;
            if (!d.Company)
                return false;
            if (!world.ui->CharacterFactory)
            {
                world.container->BindFactory<Game::Character::Factory>();
                world.ui->CharacterFactory = world.container->Resolve<Game::Character::Factory>();
            }
            const int64_t week = static_cast<int64_t>(d.Company->week);
            if (week == lastWeek)
                return false;
            // The fixture's small games do not pay for a studio: a backer keeps it
            // going for the length of the career.
            if (lastWeek < 0 && week == 0)
                d.Company->cash = kBacking;
            lastWeek = week;
            const std::string text = d.SerializeState(d.ToSaveData())->ToUtf8();
            records.digests[week] = Digest(text);
            if (week == Script::kResearch + 1 || week >= endWeek)
                records.texts[week] = text;
            if (week >= endWeek)
                return true;
            if (week == kFirstHire || week == kSecondHire)
                Hire(world);
            if (week == kResearch)
                Research(d);
            if (saveAtWeek && !saved && week >= kSaveWeek)
            {
                saved = true;
                d.SaveGame(mrt::Str(kSlot), {}, true);
                // The run that saves ends with its save.
                return true;
            }
            return false;
        }

        static void Hire(DriverTest::CareerWorld& world)
        {
            // Hires sit at the desks of the second office; the first seats its founder only.
            world.director->Company->officeLevel = std::max(world.director->Company->officeLevel, 2);
            const auto candidates = world.ui->GenerateCandidates();
            ASSERT_GT(candidates->Count(), 0);
            world.ui->HireCandidate((*candidates)[0]);
        }

        static void Research(Game::GameDirector& d)
        {
            ASSERT_GE(d.Company->staff->Count(), 2);
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str("research_sound_chip");
            item->Name = mrt::Str("Sound chip");
            item->DurationOverride = 6000.0;
            item->ResearchPointsOverride = 0.0;
            item->PriceOverride = 5000.0;
            // Offered by the registry as the studio's first research.
            d.Company->availableResearch->Add(item);
            d.UiState->SelectedCharacterId = (*d.Company->staff)[1]->id;
            d.StartResearch(item, mrt::String::New(Game::GameDirector::kResearchKind));
        }
    };

    driver::DriverOptions Options(uint32_t seed, int32_t years)
    {
        driver::DriverOptions o;
        o.seed = seed;
        o.years = years;
        o.strategy = driver::Strategy::BestFit;
        return o;
    }

    WeekRecords Play(uint32_t seed, int64_t endWeek, const mrt::Ref<Game::MemorySaveStore>& saves = nullptr, bool saveAtWeek = false,
                     const std::string& loadSlot = "")
    {
        Script script;
        script.saveAtWeek = saveAtWeek;
        script.endWeek = endWeek;
        driver::DriverOptions o = Options(seed, static_cast<int32_t>(endWeek / 48 + 1));
        o.loadSlot = loadSlot;
        DriverTest::PlayCareer(o, saves, [&script](DriverTest::CareerWorld& w, driver::HeadlessDriver& d) { return script(w, d); });
        return script.records;
    }

    // Moves the stepped clock on to a little before the game's millisecond
    // reading passes a power of two: there the reading loses a bit of its
    // precision, and the frame across it comes out a hair shorter than the
    // 0.5 s the career steps.
    void StepToAnOddReading()
    {
        const auto gameMs = [](double seconds) {
            const int64_t ticks = mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(seconds * 1000.0 * 10000.0);
            return static_cast<double>(ticks - mrt::DateTime::kUnixEpochTicks) / 10000.0;
        };
        for (int boundaries = 0; boundaries < 4; ++boundaries)
        {
            // Just before the next power of two, at a reading with a fraction of a millisecond.
            const double boundaryMs = std::exp2(std::ceil(std::log2(appshell::GetClockSeconds() * 1000.0 + 20000.0)));
            appshell::StepClock(boundaryMs / 1000.0 - 10.0 - appshell::GetClockSeconds() + 0.0001234567);
            double s = appshell::GetClockSeconds();
            for (int frame = 0; frame < 40; ++frame, s += 0.5)
                if (gameMs(s + 0.5) - gameMs(s) < 500.0)
                    return;
        }
        FAIL() << "no short frame found near a power of two";
    }

    // The first week whose records differ; empty when both runs have the same weeks alike.
    std::string FirstDifference(const WeekRecords& a, const WeekRecords& b)
    {
        for (const auto& [week, digest] : a.digests)
        {
            const auto other = b.digests.find(week);
            if (other == b.digests.end())
                return "week " + std::to_string(week) + " is missing in the second run";
            if (other->second != digest)
                return "the records of week " + std::to_string(week) + " differ";
        }
        return a.digests.size() == b.digests.size() ? "" : "the second run has more weeks";
    }
}

TEST_F(CareerReplayTest, AScriptedCareerGivesTheSameRecordAtEveryWeekAndAnotherSeedAnother)
{
    const WeekRecords first = Play(31, kEndWeek);
    const WeekRecords second = Play(31, kEndWeek);
    const WeekRecords other = Play(32, 100);

    ASSERT_TRUE(first.texts.count(kEndWeek)) << "the career ended at week " << first.digests.rbegin()->first;
    EXPECT_EQ(first.digests.size(), static_cast<size_t>(kEndWeek + 1));
    EXPECT_EQ(FirstDifference(first, second), "");
    EXPECT_EQ(first.texts.at(kEndWeek), second.texts.at(kEndWeek));
    ASSERT_TRUE(other.digests.count(100));
    EXPECT_NE(first.digests.at(100), other.digests.at(100));
    // The script's research is in the record.
    EXPECT_NE(first.texts.at(Script::kResearch + 1).find("research_sound_chip"), std::string::npos);
}

TEST_F(CareerReplayTest, ACareerStartedAtAnOddClockReadingReplaysAlike)
{
    const WeekRecords first = Play(31, 20);
    StepToAnOddReading();
    const WeekRecords second = Play(31, 20);
    EXPECT_EQ(FirstDifference(first, second), "");
}

TEST_F(CareerReplayTest, ASaveInTheMiddleResumesAlikeInTwoFreshWorlds)
{
    auto saves = mrt::New<Game::MemorySaveStore>();
    Play(41, kEndWeek, saves, true);
    ASSERT_EQ(saves->slots.count(kSlot), 1u);

    const auto resume = [&saves] {
        // A fresh data folder with the saved slot in it.
        auto folder = mrt::New<Game::MemorySaveStore>();
        folder->slots = saves->slots;
        folder->values = saves->values;
        return Play(41, kEndWeek, folder, false, kSlot);
    };
    const WeekRecords a = resume();
    const WeekRecords b = resume();
    ASSERT_FALSE(a.digests.empty());
    EXPECT_EQ(a.digests.begin()->first, kSaveWeek);
    ASSERT_TRUE(a.texts.count(kEndWeek)) << "the resumed career ended at week " << a.digests.rbegin()->first;
    EXPECT_EQ(FirstDifference(a, b), "");
    EXPECT_EQ(a.texts.at(kEndWeek), b.texts.at(kEndWeek));
}
