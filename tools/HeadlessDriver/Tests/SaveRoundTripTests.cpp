// A save loads back exactly: on the shipped content, the company's record
// right after a load is the record of the saving run in the week it saved,
// for three seeds and two save points each. A difference names the first
// member that differs, so a member a load drops or changes is found at once.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Platform/JsonSerializer/JsonConverter.h"
#include "Platform/JsonSerializer/JsonTokens.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanySave.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// A namespace of its own: the area's tests build in one batch.
namespace saveroundtrip
{
    class SaveRoundTripTest : public EngineTest::EngineFixture
    {
    };

    const char* const kSlot = "roundtrip";

    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    // The record the driver hashes each week.
    std::string CompanyRecord(Game::GameDirector& d)
    {
        return jsonser::JsonConvert::SerializeObject(d.Company->ToSaveData(), d.RecordConverters(false))->ToUtf8();
    }

    // The path of the first member whose values differ ("staff[0].name"), or "".
    std::string FirstDifferingMember(const jsonser::JsonToken& a, const jsonser::JsonToken& b, const std::string& path)
    {
        if (a.type() != b.type())
            return path.empty() ? "(the record)" : path;
        if (a.is_object())
        {
            for (auto it = a.begin(); it != a.end(); ++it)
            {
                const std::string member = path.empty() ? it.key() : path + "." + it.key();
                if (!b.contains(it.key()))
                    return member + " (missing after the load)";
                const std::string inner = FirstDifferingMember(it.value(), b.at(it.key()), member);
                if (!inner.empty())
                    return inner;
            }
            for (auto it = b.begin(); it != b.end(); ++it)
                if (!a.contains(it.key()))
                    return (path.empty() ? it.key() : path + "." + it.key()) + " (only after the load)";
            return "";
        }
        if (a.is_array())
        {
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            {
                const std::string inner = FirstDifferingMember(a[i], b[i], path + "[" + std::to_string(i) + "]");
                if (!inner.empty())
                    return inner;
            }
            return a.size() == b.size() ? "" : path + " (" + std::to_string(a.size()) + " entries saved, " + std::to_string(b.size()) + " loaded)";
        }
        return a == b ? "" : path + " (" + a.dump() + " saved, " + b.dump() + " loaded)";
    }

    struct SavedWeek
    {
        std::string record;
        int32_t creationStep = 0;
    };

    // The saved record as the load leaves it: queued command pages are never
    // restored, and an interview queued at the fourth creation step is shown
    // by the load at once, as the game's restore does.
    jsonser::JsonToken AsTheLoadLeavesIt(const SavedWeek& saved)
    {
        jsonser::JsonToken record = jsonser::ParseToken(saved.record);
        const auto text = [](const char16_t* key) { return mrt::Str(std::u16string_view(key))->ToUtf8(); };
        const std::string command = text(Game::Company::kCommandHeaderKey);
        const std::string interview = text(Game::GameDirector::kInterviewHeader);
        if (record.contains("notificationQueue") && record["notificationQueue"].is_array())
        {
            jsonser::JsonToken kept = jsonser::JsonToken::array();
            for (const jsonser::JsonToken& n : record["notificationQueue"])
            {
                const bool isObject = n.is_object() && n.contains("header");
                if (isObject && (n["header"] == command || (saved.creationStep == 4 && n["header"] == interview)))
                    continue;
                kept.push_back(n);
            }
            record["notificationQueue"] = kept;
        }
        return record;
    }

    // The saving run's record in the week it saves, with the saved slot in the store.
    SavedWeek PlayToTheSave(uint32_t seed, int32_t saveYear, const mrt::Ref<Game::MemorySaveStore>& saves)
    {
        driver::DriverOptions o;
        o.seed = seed;
        o.years = saveYear + 1;
        o.saveAtYears = saveYear;
        o.saveSlot = kSlot;
        SavedWeek saved;
        // The driver saves in its first decision from that week on with no
        // screen open over the game, once it has answered the screens of its
        // frame (an answer may change the record: a notice's effects): the
        // record is taken as the save is written.
        DriverTest::PlayCareer(
            o, saves,
            [&](DriverTest::CareerWorld& world, driver::HeadlessDriver& drive) {
                if (!drive.beforeSave)
                    drive.beforeSave = [&saved, &world] {
                        saved.record = CompanyRecord(*world.director);
                        saved.creationStep = world.director->CreationStep;
                    };
                return saves->slots.count(kSlot) > 0;
            },
            ContentFolder());
        return saved;
    }

    std::string RecordAfterTheLoad(uint32_t seed, const mrt::Ref<Game::MemorySaveStore>& saves)
    {
        driver::DriverOptions o;
        o.seed = seed;
        o.years = 1;
        o.loadSlot = kSlot;
        std::string record;
        DriverTest::PlayCareer(
            o, saves,
            [&record](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
                record = CompanyRecord(*world.director);
                return true;
            },
            ContentFolder());
        return record;
    }
}

using saveroundtrip::SaveRoundTripTest;

TEST_F(SaveRoundTripTest, TheRecordRightAfterALoadIsTheSavedWeeksRecord)
{
    for (const uint32_t seed : {1u, 2u, 3u})
        for (const int32_t saveYear : {1, 2})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", saved after year " + std::to_string(saveYear));
            auto saves = mrt::New<Game::MemorySaveStore>();
            const saveroundtrip::SavedWeek saved = saveroundtrip::PlayToTheSave(seed, saveYear, saves);
            ASSERT_FALSE(saved.record.empty()) << "the career never reached the save";
            ASSERT_EQ(saves->slots.count(saveroundtrip::kSlot), 1u) << "the driver did not save";
            // By the end of its second year the company has researched between
            // its games: the researched list and the points are in the record.
            if (saveYear == 2)
            {
                const jsonser::JsonToken record = jsonser::ParseToken(saved.record);
                EXPECT_TRUE(record.at("researched").is_array() && !record.at("researched").empty()) << "nothing researched";
                EXPECT_GT(record.at("researchPoints").get<int64_t>(), 0) << "no research points";
            }
            // A fresh data folder holding the saved slot.
            auto folder = mrt::New<Game::MemorySaveStore>();
            folder->slots = saves->slots;
            folder->values = saves->values;
            const std::string loaded = saveroundtrip::RecordAfterTheLoad(seed, folder);
            ASSERT_FALSE(loaded.empty()) << "the save did not load";
            EXPECT_EQ(saveroundtrip::FirstDifferingMember(saveroundtrip::AsTheLoadLeavesIt(saved), jsonser::ParseToken(loaded), ""), "");
        }
}
