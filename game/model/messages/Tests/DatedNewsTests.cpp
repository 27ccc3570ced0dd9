/*
 * Feeds whole news tables to the catalogue's BuildDatedMessages and checks what comes out: the
 * timeline and its order, the notifications, the refusals and the weeks of arrival. Tests about
 * real content read the table from the source tree, while the others use a generated one whose
 * ids, icons and text keys carry the entry number. The fixture holds one catalogue and one
 * company, and a test has to build the table before it looks an entry up. No language table is
 * loaded, so the expected texts are the keys themselves.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/messages/DatedNewsTable.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/model/messages/Notification.h"
#include "game/model/messages/NotificationType.h"
#include "game/model/staff/Character.h"
#include "game/model/Tests/ModelTestSupport.h"

#include <nlohmann/json.hpp>

// This file's own names: its test program compiles as one unit.
namespace DatedNewsTestsFile
{

using Game::DatedNewsTable;
using Game::MessageCatalog;

namespace
{
    // A file that can't be opened gives an empty text here and no error, so the failure shows up
    // at the caller's own check.
    std::string ShippedTable()
    {
        std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/" + DatedNewsTable::kFileName, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // A whole table of the file's form: entry n dated year n, the phrase
    // entries with a second date a year later.
    std::string Table(int32_t skip = 0, const std::string& extra = "")
    {
        // Entry 1, for example, gets the id e1, the date 1/1/1, the icon i1 and the text key k1.
        // For an entry that takes a phrase, say number 9, the second date is 10/2/1.
        std::string t = "{\"entries\": [";
        bool first = true;
        for (int32_t n = 1; n <= DatedNewsTable::kEntryCount; ++n)
        {
            // Numbers start at 1, so the default skip of 0 leaves nothing out. A test skips a
            // number to make a hole or to put its own version in through extra.
            if (n == skip)
                continue;
            const std::string date = std::to_string(n) + "/1/1";
            const std::string second = DatedNewsTable::TakesDatePhrase(n) ? "\"" + std::to_string(n + 1) + "/2/1\"" : "null";
            t += std::string(first ? "" : ",") + "{\"number\": " + std::to_string(n) + ", \"id\": \"e" + std::to_string(n) + "\", \"date\": \"" +
                 date + "\", \"secondDate\": " + second + ", \"icon\": \"i" + std::to_string(n) + "\", \"textKey\": \"k" + std::to_string(n) + "\"}";
            // Cleared after an entry is written, not after a number is passed, so that a table
            // without entry 1 doesn't open with a comma.
            first = false;
        }
        // The extra text follows the last entry directly, so it must bring its own leading comma.
        return t + extra + "]}";
    }

    // The catalogue gets no director here, and its dates then count unscaled. The staff needs its
    // one member because entry 51 speaks of the first of them.
    class DatedNewsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            catalog = mrt::New<MessageCatalog>();
            company = mrt::New<Game::Company>();
            auto founder = mrt::New<Game::Character>();
            founder->name = mrt::Str("Ada");
            company->staff->Add(founder);
            company->name = mrt::Str("Lumen");
        }
        // Finds a timeline entry by the generated id, so it works with Table() and not with the
        // shipped ids. A prepared entry returns the object it holds; another one runs its builder
        // on the company as it is at this moment. An entry that isn't in the timeline gives null.
        mrt::Ref<Game::Notification> Build(int32_t number)
        {
            for (const auto& m : *catalog->timeline)
                if (m->id->ToUtf8() == "e" + std::to_string(number))
                    return m->notification ? m->notification : m->builder(company.Get());
            return nullptr;
        }
        mrt::Ref<MessageCatalog> catalog;
        mrt::Ref<Game::Company> company;
    };
}

TEST_F(DatedNewsTest, TheShippedTableBuildsTheTimelineInItsOrderWithTheFollowUpApart)
{
    std::string error;
    ASSERT_TRUE(catalog->BuildDatedMessages(ShippedTable(), error)) << error;
    ASSERT_EQ(catalog->timeline->Count(), 50);
    // Read a second time on its own, so that entries can be found by number and compared with the
    // catalogue's order.
    const mrt::Ref<DatedNewsTable> table = DatedNewsTable::Read(ShippedTable(), error);
    ASSERT_TRUE(table);
    // The order table gives the entry number for each position; the numbers themselves don't run
    // in timeline order.
    for (int32_t i = 0; i < 50; ++i)
        EXPECT_EQ((*catalog->timeline)[i]->id->ToUtf8(), table->Find(MessageCatalog::kTimelineOrder[i])->id->ToUtf8()) << i;
    ASSERT_TRUE(catalog->followUp);
    EXPECT_EQ(catalog->followUp->id->ToUtf8(), table->Find(17)->id->ToUtf8());
    EXPECT_DOUBLE_EQ(catalog->followUp->notification->delay, MessageCatalog::kFollowUpDelay);
    // The two entries the research rules wait for.
    int32_t found = 0;
    // Ids are unique within a table, so a sum of two means that both are there.
    for (const auto& m : *catalog->timeline)
        found += m->id->ToUtf8() == "timeline_t1" || m->id->ToUtf8() == "timeline_t2";
    EXPECT_EQ(found, 2);
}

TEST_F(DatedNewsTest, EachNumberMakesItsKindOfNotification)
{
    std::string error;
    ASSERT_TRUE(catalog->BuildDatedMessages(Table(), error)) << error;
    struct Case
    {
        int32_t number;
        int32_t type;
        int32_t category;
        bool highlight;
        bool prepared;
        // Compared as a beginning, since a builder may append further sentences or pages to the
        // entry's own text.
        const char* textStart;
    };
    const Case cases[] = {
        {1, Game::NotificationType::News, 1, false, true, "k1"},
        {6, Game::NotificationType::News, 1, true, true, "k6"},
        {11, Game::NotificationType::News, 0, true, true, "k11"},
        {16, Game::NotificationType::PlatformNews, 0, false, true, "k16"},
        {3, Game::NotificationType::News, 1, false, false, "k3"},
        {5, Game::NotificationType::PlatformNews, 0, false, false, "k5"},
        {46, Game::NotificationType::News, 1, false, false, "k46"},
        {47, Game::NotificationType::PlatformNews, 0, false, false, "k47[page]news_industry_retrospective_b"},
        {51, Game::NotificationType::CatalogueNews, 0, true, false, "k51"},
    };
    for (const Case& c : cases)
    {
        const mrt::Ref<Game::Notification> n = Build(c.number);
        ASSERT_TRUE(n) << c.number;
        EXPECT_EQ(n->type, c.type) << c.number;
        EXPECT_EQ(n->category, c.category) << c.number;
        EXPECT_EQ(n->highlight, c.highlight) << c.number;
        // Searching backwards from position 0 can match at the start alone, which makes this a
        // test for a prefix.
        EXPECT_EQ(n->text->ToUtf8().rfind(c.textStart, 0), 0u) << c.number << ": " << n->text->ToUtf8();
        // The first object is still held by n, so a newly built one can't land on its address and
        // pass for the same.
        const bool prepared = Build(c.number).Get() == n.Get();
        EXPECT_EQ(prepared, c.prepared) << c.number << ": a prepared entry hands out one object";
    }
    for (const auto& m : *catalog->timeline)
        EXPECT_EQ(m->fixedDate, m->id->ToUtf8() == "e11") << m->id->ToUtf8();
    // Entry 16 brings the follow-up by its flag, 47 opens its own; the others have no effects.
    for (const int32_t number : {16, 47, 1, 42})
        EXPECT_EQ(Build(number)->effects && Build(number)->effects->Count() == 1, number == 16 || number == 47) << number;
}

// These entries have builders that read the company at each call, so one built table serves the
// whole test while the company changes. With a console of its own, entry 42 puts a sentence about
// it before the fixed one, and the others swap their sentence.
TEST_F(DatedNewsTest, AnnouncementsSpeakOfTheCompanysOwnConsoleWhenItHasOne)
{
    std::string error;
    ASSERT_TRUE(catalog->BuildDatedMessages(Table(), error)) << error;
    // Without an own console: the fixed sentences.
    EXPECT_EQ(Build(42)->text->ToUtf8(), "k42 news_console_race_open");
    EXPECT_EQ(Build(43)->text->ToUtf8(), "k43 news_no_own_console");
    EXPECT_EQ(Build(44)->text->ToUtf8(), "k44");
    auto own = mrt::New<Game::Platform>();
    own->name = mrt::Str("Lumen Box");
    own->isAvailable = true;
    company->ownPlatforms->Add(own);
    EXPECT_EQ(Build(42)->text->ToUtf8(), "k42 news_own_console_rival news_console_race_open");
    EXPECT_EQ(Build(49)->text->ToUtf8(), "k49 news_own_console_competes");
    // A retired console is not the company's any more.
    own->isRetired = true;
    EXPECT_EQ(Build(50)->text->ToUtf8(), "k50 news_no_own_console");
    // The anniversary names the first member of the staff.
    company->staff->Clear();
    // With no staff there is no first member to name, and the builder throws instead of giving a
    // text without a name.
    EXPECT_ANY_THROW(Build(51));
}

TEST_F(DatedNewsTest, ADamagedTableIsRefusedWithItsReasonAndBuildsNothing)
{
    struct Case
    {
        std::string text;
        const char* reason;
    };
    // The first row breaks the JSON, the others one rule each. Rows that change an entry skip its
    // number first, as the duplicate check would otherwise answer before the rule meant. Entry 9
    // takes a second date and entry 1 doesn't, which is why they serve as the pair for that rule.
    const Case cases[] = {
        {"not json", "tables/MessageCatalog.json: "},
        {Table(7), "entry 7 is missing"},
        {Table(0, ",{\"number\": 3, \"id\": \"x\", \"date\": \"1/1/1\", \"textKey\": \"k\"}"), "entry 3 is there twice"},
        {Table(9, ",{\"number\": 9, \"id\": \"e1\", \"date\": \"1/1/1\", \"secondDate\": \"2/1/1\", \"textKey\": \"k\"}"), "the id 'e1' is used twice"},
        {Table(9, ",{\"number\": 9, \"id\": \"e9\", \"date\": \"1/1\", \"secondDate\": \"2/1/1\", \"textKey\": \"k\"}"), "entry 9: the date"},
        {Table(9, ",{\"number\": 9, \"id\": \"e9\", \"date\": \"1/1/1\", \"textKey\": \"k\"}"), "entry 9: the second date"},
        {Table(1, ",{\"number\": 1, \"id\": \"e1\", \"date\": \"1/1/1\", \"secondDate\": \"2/1/1\", \"textKey\": \"k\"}"), "entry 1 takes no second date"},
        {Table(0, ",{\"number\": 52, \"id\": \"x\", \"date\": \"1/1/1\", \"textKey\": \"k\"}"), "entry 52: the number lies outside 1 to 51"},
        {Table(2, ",{\"number\": 2, \"id\": \"e2\", \"date\": \"1/1/99999999\", \"textKey\": \"k\"}"), "entry 2: the date"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(catalog->BuildDatedMessages(c.text, error)) << c.reason;
        // The reason may stand anywhere in the message, which can carry more around it.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // One catalogue goes through all rows without being reset, so a refused table has to leave
        // nothing behind, not even the entries before the bad one.
        EXPECT_EQ(catalog->timeline->Count(), 0) << c.reason;
        EXPECT_FALSE(catalog->followUp) << c.reason;
    }
}

TEST_F(DatedNewsTest, AnEntryArrivesInTheWeekOfItsDate)
{
    std::string error;
    ASSERT_TRUE(catalog->BuildDatedMessages(Table(), error)) << error;
    // Entry 2 is dated year 2, month 1, week 1: week 2 x 48 + 4 + 1 - 53 = 48.
    company->week = 47;
    // The entry of year 1 belongs to week 0 and is long past, so the week before entry 2 is empty.
    EXPECT_EQ(catalog->CollectDue(company.Get())->Count(), 0);
    company->week = 48;
    const auto due = catalog->CollectDue(company.Get());
    ASSERT_EQ(due->Count(), 1);
    EXPECT_EQ((*due)[0]->text->ToUtf8(), "k2");
}

// The shipped news of a platform's release arrives in the week the platform
// joins the market, and its announcements before it, whatever the length of
// the game: the catalogue scales its dates as the platform catalogue does.
TEST_F(DatedNewsTest, TheShippedPlatformNewsKeepTheirPlatformsWeekAtEveryGameLength)
{
    std::ifstream in(std::string(VZ_SOURCE_DIR) + "/data/game/InjectedData.json", std::ios::binary);
    const nlohmann::json platforms = nlohmann::json::parse(in);
    // Platform id to release date, gathered from both lists.
    std::map<std::string, std::string> releaseOf;
    for (const char* list : {"PlatformsA", "PlatformsB"})
        for (const auto& p : platforms.at(list))
            releaseOf[p.at("id").get<std::string>()] = p.at("ReleaseDate").get<std::string>();
    const nlohmann::json news = nlohmann::json::parse(ShippedTable());

    std::string error;
    ASSERT_TRUE(catalog->BuildDatedMessages(ShippedTable(), error)) << error;
    // The stub classes must be registered before the director, which is one of them, is made.
    ModelTest::RegisterStubs();
    auto director = mrt::New<ModelTest::OneCompany>();
    catalog->director = director;
    int32_t released = 0;
    for (const float factor : {0.8f, 1.0f, 1.16667f, 1.5f})
    {
        // Set after the table was built: the weeks are worked out when asked for, so no rebuild is
        // needed for a new factor.
        director->timeScale = factor;
        for (const auto& e : news.at("entries"))
        {
            const std::string id = e.at("id").get<std::string>();
            const std::string icon = e.at("icon").is_null() ? "" : e.at("icon").get<std::string>();
            // The prefix has nine characters, so what follows it is the platform's id. Entries
            // with another icon, or with an id in neither list, are passed over.
            const auto platform = icon.rfind("platform_", 0) == 0 ? releaseOf.find(icon.substr(9)) : releaseOf.end();
            if (platform == releaseOf.end())
                continue;
            const auto release = Game::GameDate::Parse(mrt::Str(platform->second));
            // Both sides use the same factor and the same rule for dates that scale, so the weeks
            // have to agree exactly, without a tolerance.
            const double platformWeek = Game::GameDate::WeekNumber(release->year, release->month, release->week, factor, false);
            const int32_t newsWeek = catalog->GetWeeksOf(Game::GameDate::Parse(mrt::Str(e.at("date").get<std::string>())), false);
            SCOPED_TRACE(id + " at " + std::to_string(factor));
            if (id.ends_with("_released"))
            {
                EXPECT_EQ(newsWeek, platformWeek);
                ++released;
            }
            else if (id.ends_with("_announced"))
            {
                // An announcement in the release week itself would already be too late.
                EXPECT_LT(newsWeek, platformWeek);
            }
        }
    }
    // Keeps the loop from passing on nothing: at least five release entries must have been matched
    // at each of the four factors on average.
    EXPECT_GE(released, 4 * 5) << "the table names its platforms by their icons";
}

}  // namespace DatedNewsTestsFile
