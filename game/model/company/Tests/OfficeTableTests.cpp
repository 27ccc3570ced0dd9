/*
 * Compares the office table with the JSON file it ships as, then feeds the reader damaged versions
 * of that file. The valid case takes its expected values from the JSON itself, so changed prices
 * need no change here. Each damaged case starts from the shipped data and spoils one thing, and
 * the reader must refuse it with an error that starts with the file's name. Text that is not a
 * table at all must be refused in the same way.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "Platform/ManagedRuntime/Function.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/OfficeTable.h"

// This file's own names: its test program compiles as one unit.
namespace OfficeTableTestsFile
{

using Game::OfficeTable;

namespace
{
    // Reads from the source tree, so a run needs that directory. If the file cannot be opened the
    // text stays empty and the parser throws, which fails the test.
    nlohmann::json ShippedJson()
    {
        std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/" + OfficeTable::kFileName, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return nlohmann::json::parse(text.str());
    }

    // Returns a reference into the given document, so writing to the result changes that document.
    // A level that is not there throws, so a case cannot go on without having damaged anything.
    nlohmann::json& Level(nlohmann::json& j, int32_t level)
    {
        for (nlohmann::json& e : j.at("levels"))
            if (e.at("level") == level)
                return e;
        throw std::runtime_error("no level " + std::to_string(level));
    }

    class OfficeTableTest : public EngineTest::EngineFixture
    {
    };
}

TEST_F(OfficeTableTest, TheShippedTableIsWholeAndChargesTheRentOfEachLevel)
{
    const mrt::Ref<OfficeTable> table = ModelTest::ShippedOfficeTable();
    const nlohmann::json j = ShippedJson();
    for (const nlohmann::json& e : j.at("levels"))
    {
        const int32_t level = e.at("level").get<int32_t>();
        SCOPED_TRACE(level);
        const double rent = e.at("monthlyCost").get<double>();
        EXPECT_EQ(table->MonthlyCost(level, false), rent);
        // The comparison of doubles is exact: the reduced rent must equal the rent times the
        // factor, with no tolerance for rounding.
        EXPECT_EQ(table->MonthlyCost(level, true), rent * j.at("reducedCostFactor").get<double>());
        EXPECT_EQ(table->Get(level).movePrice, e.at("movePrice").get<double>());
    }
    // A level outside the table pays the first office's rent.
    for (int32_t level : {0, 5, -1})
        EXPECT_EQ(table->MonthlyCost(level, false), table->MonthlyCost(1, false)) << level;
}

// Each damage is refused with the file's name and what is wrong with it.
TEST_F(OfficeTableTest, ADamagedTableIsRefusedNamingTheFileAndTheValue)
{
    // The damage edits the document in place, and the reason is a part of the expected error, so
    // it may leave out the end of the message.
    struct Case
    {
        const char* what;
        mrt::Function<void(nlohmann::json&)> damage;
        const char* reason;
    };
    // Some damages break two rules at once. Renaming level 2 to 1 doubles level 1 and also leaves
    // level 2 missing, and the error must name the double; renaming level 4 to 5 must be reported
    // as a level out of range.
    const Case cases[] = {
        {"a missing level",
         [](nlohmann::json& j) {
             nlohmann::json& levels = j.at("levels");
             for (auto it = levels.begin(); it != levels.end(); ++it)
                 if (it->at("level") == 3)
                 {
                     // Erasing makes the iterator invalid, so the loop has to end right after it.
                     levels.erase(it);
                     break;
                 }
         },
         "level 3 is missing"},
        {"a level twice", [](nlohmann::json& j) { Level(j, 2)["level"] = 1; }, "level 1 is listed twice"},
        {"a level past the largest office", [](nlohmann::json& j) { Level(j, 4)["level"] = 5; }, "level 5 is not one of 1 .. 4"},
        {"a negative rent", [](nlohmann::json& j) { Level(j, 2)["monthlyCost"] = -32000; }, "level 2: the monthly cost must be a number of at least 0"},
        {"a rent that is no number", [](nlohmann::json& j) { Level(j, 4)["monthlyCost"] = "a lot"; }, ""},
        {"a rent left out", [](nlohmann::json& j) { Level(j, 1).erase("monthlyCost"); }, "level 1: the monthly cost is missing or not a number"},
        {"a negative move price", [](nlohmann::json& j) { Level(j, 4)["movePrice"] = -1; }, "level 4: the move price must be"},
        {"no reduction factor", [](nlohmann::json& j) { j.erase("reducedCostFactor"); }, "the reduced cost factor is missing or not a number"},
        {"a reduction above the rent", [](nlohmann::json& j) { j["reducedCostFactor"] = 1.5; }, "the reduced cost factor must not exceed 1"},
        {"a negative facility price", [](nlohmann::json& j) { j["secondFacilityPrice"] = -2500000; }, "the second facility price must be"},
        {"no levels", [](nlohmann::json& j) { j["levels"] = nlohmann::json::array(); }, "level 1 is missing"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Parsed afresh for each case, so that one damage does not carry over into the next.
        nlohmann::json j = ShippedJson();
        c.damage(j);
        std::string error;
        EXPECT_FALSE(OfficeTable::Read(j.dump(), error));
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the error begins with the file's name and a colon.
        EXPECT_EQ(error.rfind(std::string(OfficeTable::kFileName) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

TEST_F(OfficeTableTest, TextThatIsNoTableIsRefusedNamingTheFile)
{
    // Some of these do not parse, such as the list that is cut off; others are valid JSON of the
    // wrong shape, such as a number where the levels belong. Both kinds must come back as an error
    // text, since an exception leaving Read would fail the test.
    for (const char* text : {"", "[1, 2]", "{\"levels\": 7}", "{\"levels\": [", "null"})
    {
        SCOPED_TRACE(text);
        std::string error;
        EXPECT_FALSE(OfficeTable::Read(text, error));
        EXPECT_EQ(error.rfind(std::string(OfficeTable::kFileName) + ": ", 0), 0u) << error;
    }
}

}  // namespace OfficeTableTestsFile
