// A grown career's save writes its released games from the texts kept since
// the save before, and its text is still the serializer's text of the whole
// record: right after a save, and after each change a kept game can see.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/flow/DirectorSaving.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/EventRecords.h"
#include "game/model/company/GameProject.h"
#include "game/model/company/KeptSaveTexts.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "managed/common-framework/Core/Logger.h"
#include "tools/HeadlessDriver/DriverOptions.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/Tests/CareerWorld.h"

// A namespace of its own: the area's tests build in one batch.
namespace keptsavetexts
{
    using TallowinCommonCore::LogCategory;
    using TallowinCommonCore::Logger;
    using TallowinCommonCore::LogLevel;
    using TallowinCommonCore::LogSink;

    class KeptSaveTextsTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // Builds with the check of each kept text against its record
            // write the save afresh, and say so, when one is stale.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                const std::string text = mrt::ToUtf8(m);
                if (l == LogLevel::Error && text.find("kept save text") != std::string::npos)
                    stale.push_back(text);
            });
        }
        void TearDown() override
        {
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        std::vector<std::string> stale;
    };

    const std::string& ContentFolder()
    {
        static const std::string s_Folder = std::string(VZ_SOURCE_DIR) + "/data/game";
        return s_Folder;
    }

    struct Change
    {
        const char* what;
        std::function<void(Game::GameProject&)> apply;
    };

    // What can change on a released game whose sales have ended, each in
    // another part of its record.
    std::vector<Change> Changes()
    {
        using namespace Game;
        return {
            {"a rename", [](GameProject& g) { g.name = mrt::Str("A New Name"); }},
            // The first name is freed at the first rename; the second, as
            // long as it, may be made where it stood.
            {"two renames between saves", [](GameProject& g) {
                 const std::u16string first(g.name ? g.name->View() : std::u16string_view());
                 g.name = mrt::Str("An Interim Name");
                 std::u16string second = first;
                 for (char16_t& c : second)
                     c = c == u'x' ? u'y' : u'x';
                 g.name = mrt::String::New(second);
             }},
            // The review is freed before the one that takes its place is made.
            {"a review replaced by another", [](GameProject& g) {
                 g.reviews->RemoveAt(0);
                 auto other = mrt::New<GameReview>();
                 other->text = mrt::Str("Another critic, another view.");
                 g.reviews->Insert(0, other);
             }},
            {"a follow-up", [](GameProject& g) { g.details->followUpFlag = !g.details->followUpFlag; }},
            {"more units", [](GameProject& g) { g.unitsSold += 1; }},
            {"a week of sales", [](GameProject& g) { g.salesHistory->Add(12.5); }},
            {"a review's text", [](GameProject& g) { (*g.reviews)[0]->text = mrt::Str("Changed our mind."); }},
            {"another review", [](GameProject& g) { g.reviews->Add(mrt::New<GameReview>()); }},
            {"a feature's progress", [](GameProject& g) { (*g.features)[1]->Progress = 0.25; }},
            {"a feature's tag", [](GameProject& g) {
                 ResearchItem& f = *(*g.features)[1];
                 if (!f.Tags)
                     f.Tags = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
                 f.Tags->Add(mrt::Str("tagged"));
             }},
            {"a feature's quality result in place", [](GameProject& g) {
                 ResearchItem& f = *(*g.features)[1];
                 if (!f.QualityResults || f.QualityResults->Count() == 0)
                     f.QualityResults = mrt::List<double>::From({1.0});
                 else
                     (*f.QualityResults)[0] += 1;
             }},
            {"a contribution in place", [](GameProject& g) {
                 const mrt::Ref<mrt::String> key = g.details->contributions->Count() > 0 ? g.details->contributions->Keys()[0] : mrt::Str("x");
                 double share = 0;
                 g.details->contributions->TryGetValue(key, share);
                 g.details->contributions->Set(key, share + 1);
             }},
            {"a milestone flag", [](GameProject& g) { g.details->milestoneFlags->Set(mrt::Str("a new mark"), true); }},
            {"a note", [](GameProject& g) { g.details->notes->Add(mrt::Str("noted")); }},
            {"an interview's contact", [](GameProject& g) {
                 if (!g.details->Interview)
                     g.details->Interview = mrt::New<InterviewRecord>();
                 g.details->Interview->Contact = mrt::New<MediaContact>(mrt::Str("A Reporter"), mrt::Str("A Paper"));
             }},
            {"the creation's locks", [](GameProject& g) {
                 g.creation->locks = mrt::New<CreationLocks>();
                 g.creation->locks->topic = true;
             }},
            {"a platform fewer", [](GameProject& g) { g.platforms->RemoveAt(0); }},
        };
    }
}

using keptsavetexts::KeptSaveTextsTest;

TEST_F(KeptSaveTextsTest, AGrownCareersSaveIsTheRecordsTextAndAChangedKeptGameIsWrittenAfresh)
{
    auto saves = mrt::New<Game::MemorySaveStore>();
    driver::DriverOptions o;
    o.seed = 1;
    o.years = 9;
    bool checked = false;
    DriverTest::PlayCareer(
        o, saves,
        [&](DriverTest::CareerWorld& world, driver::HeadlessDriver&) {
            Game::GameDirector& d = *world.director;
            if (!d.Company || d.Company->week < 8 * 48)
                return false;
            checked = true;
            const auto save = [&] {
                d.SaveGame(mrt::Str("kept"), {}, false);
                return saves->slots.at("kept");
            };
            const auto fresh = [&] { return d.SerializeStateText(d.ToSaveData()); };

            // The career's autosaves kept the texts of the games whose sales
            // have ended; the next saves write them as kept.
            EXPECT_EQ(save(), fresh());
            EXPECT_EQ(save(), fresh());
            const size_t kept = d.Saving().KeptTextCount();
            EXPECT_GE(kept, 10u) << "of " << d.Company->releasedGames->Count() << " released games";

            // The first game, long off sale: every change is written afresh.
            Game::GameProject& first = *(*d.Company->releasedGames)[0];
            EXPECT_TRUE(first.salesEnded);
            // A stamp is compared whole: one cut short or run on is another.
            const std::string stamp = Game::KeptSaveTexts::StampOf(first);
            EXPECT_FALSE(stamp.empty());
            EXPECT_TRUE(Game::KeptSaveTexts::StampIs(first, stamp));
            EXPECT_FALSE(Game::KeptSaveTexts::StampIs(first, stamp.substr(0, stamp.size() - 1)));
            EXPECT_FALSE(Game::KeptSaveTexts::StampIs(first, stamp + '\0'));
            std::string other = stamp;
            other[other.size() / 2] ^= 1;
            EXPECT_FALSE(Game::KeptSaveTexts::StampIs(first, other));
            for (const keptsavetexts::Change& c : keptsavetexts::Changes())
            {
                SCOPED_TRACE(c.what);
                c.apply(first);
                EXPECT_EQ(save(), fresh());
                // And kept again for the save after.
                EXPECT_EQ(d.Saving().KeptTextCount(), kept);
                EXPECT_EQ(save(), fresh());
            }
            return true;
        },
        keptsavetexts::ContentFolder());
    ASSERT_TRUE(checked) << "the career ended before its eighth year";
    EXPECT_EQ(stale, std::vector<std::string>{});
}
