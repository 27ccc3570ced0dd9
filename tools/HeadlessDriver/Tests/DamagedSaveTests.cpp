// Damaged saves, made at test time from a seeded save of the shipped
// content: each is refused with a message naming the damaged member, or
// loads and plays on; none leaves the game stopped, and the slot is kept.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/JsonSerializer/JsonTokens.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/messages/Notification.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// A namespace of its own: the area's tests build in one batch.
namespace damagedsaves
{
    class DamagedSaveTest : public EngineTest::EngineFixture
    {
    };

    const char* const kSlot = "damaged";
    constexpr uint32_t kSeed = 2;

    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    // A notice of the given kind at the front of the queue, due at once.
    jsonser::JsonToken Notice(const char* header, const std::string& text)
    {
        auto n = mrt::New<Game::Notification>(mrt::Str(header), mrt::Str(text));
        n->delay = 0;
        return jsonser::JsonSerializer().ToToken(n);
    }

    struct Damage
    {
        const char* name;
        // Applied to the director's record; most damage its company.
        std::function<void(jsonser::JsonToken& record)> apply;
        // Empty: the damaged save loads and plays on.
        const char* refusal;
    };
}

using damagedsaves::DamagedSaveTest;

TEST_F(DamagedSaveTest, EachIsRefusedNamingTheMemberOrPlaysOnAndTheSlotIsKept)
{
    using damagedsaves::Damage;
    using damagedsaves::kSlot;
    using jsonser::JsonToken;

    auto saves = mrt::New<Game::MemorySaveStore>();
    driver::DriverOptions saving;
    saving.seed = damagedsaves::kSeed;
    saving.years = 2;
    saving.saveAtYears = 1;
    saving.saveSlot = kSlot;
    // The run ends with its save.
    DriverTest::PlayCareer(
        saving, saves, [&saves](DriverTest::CareerWorld&, driver::HeadlessDriver&) { return saves->slots.count(kSlot) > 0; },
        damagedsaves::ContentFolder());
    ASSERT_EQ(saves->slots.count(kSlot), 1u);
    const JsonToken seeded = jsonser::ParseToken(saves->slots[kSlot]);
    ASSERT_TRUE(seeded.contains("company"));
    const JsonToken& company = seeded["company"];
    ASSERT_FALSE(company["releasedGames"].empty()) << "the seeded save has no released game to damage";
    // A platform the game knows: one still on offer, else one the company
    // has bought by now.
    const JsonToken& platforms = company["availablePlatforms"].empty() ? company["ownPlatforms"] : company["availablePlatforms"];
    ASSERT_FALSE(platforms.empty());
    const std::string platform = platforms[0]["id"].get<std::string>();

    const Damage damages[] = {
        {"cash 1e308", [](JsonToken& r) { r["company"]["cash"] = 1e308; }, "cash is out of range"},
        {"cash -1e308", [](JsonToken& r) { r["company"]["cash"] = -1e308; }, "cash is out of range"},
        {"cash -1e9", [](JsonToken& r) { r["company"]["cash"] = -1e9; }, "cash is out of range"},
        {"audience 2^63-1", [](JsonToken& r) { r["company"]["audience"] = INT64_MAX; }, "audience is out of range"},
        {"randomDraws -1", [](JsonToken& r) { r["company"]["randomDraws"] = -1; }, "randomDraws is out of range"},
        {"randomSeed -1", [](JsonToken& r) { r["company"]["randomSeed"] = -1; }, "randomSeed is out of range"},
        {"staff [null, null]", [](JsonToken& r) { r["company"]["staff"] = JsonToken::array({nullptr, nullptr}); }, "staff entry 0 is null"},
        {"a member without an id", [](JsonToken& r) { r["company"]["staff"][0]["id"] = nullptr; }, "staff entry 0 has no id"},
        {"unknown platform id", [](JsonToken& r) { r["company"]["releasedGames"][0]["platformIds"] = JsonToken::array({"no_such_platform"}); },
         "platformIds names nothing the game knows: \"no_such_platform\""},
        {"availablePlatforms missing", [](JsonToken& r) { r["company"].erase("availablePlatforms"); }, "availablePlatforms is missing"},
        {"ownPlatforms null", [](JsonToken& r) { r["company"]["ownPlatforms"] = nullptr; }, "ownPlatforms is missing"},
        {"cashLog missing", [](JsonToken& r) { r["company"].erase("cashLog"); }, "cashLog is missing"},
        {"knownItems null", [](JsonToken& r) { r["company"]["knownItems"] = nullptr; }, "knownItems is missing"},
        {"saved speed 0", [](JsonToken& r) { r["savedSpeed"] = 0.0; }, "savedSpeed 0"},
        {"speed -1", [](JsonToken& r) { r["speed"] = -1.0; }, "speed -1"},
        {"queued platform offer",
         [&platform](JsonToken& r) {
             JsonToken& queue = r["company"]["notificationQueue"];
             queue.insert(queue.begin(), damagedsaves::Notice("kind_platform_offer", platform));
         },
         ""},
        {"queued offer of an unknown platform",
         [](JsonToken& r) {
             JsonToken& queue = r["company"]["notificationQueue"];
             queue.insert(queue.begin(), damagedsaves::Notice("kind_platform_offer", "no_such_platform"));
         },
         ""},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.name);
        JsonToken record = seeded;
        damage.apply(record);

        const std::string text = jsonser::WriteToken(record);
        auto folder = mrt::New<Game::MemorySaveStore>();
        folder->slots[kSlot] = text;
        folder->values = saves->values;

        driver::DriverOptions loading;
        loading.seed = damagedsaves::kSeed;
        loading.years = 1;
        loading.loadSlot = kSlot;
        // PlayCareer's frame limit ends a stopped game: it never reaches the year.
        const DriverTest::CareerRun run = DriverTest::PlayCareer(loading, folder, damagedsaves::ContentFolder());
        if (*damage.refusal)
            EXPECT_NE(run.loadError.find(damage.refusal), std::string::npos) << "the load said: " << run.loadError;
        else
        {
            EXPECT_EQ(run.loadError, "");
            EXPECT_GE(run.summary.yearsPlayed, 2.0) << "the loaded game stopped after " << run.frames << " frames";
        }
        EXPECT_EQ(folder->slots[kSlot], text) << "the slot changed";
    }
}
