/*
 * Builds one richly filled company, turns it into a save record and JSON text, reads that text
 * into a fresh company and checks what survived. The fixture's helpers form the path the tests
 * follow: Sample makes the company, Text writes its record, Parse reads one back and Load fills a
 * new company from it. Tests damage the data at one of three points, in the record, in the text,
 * or in the registry between saving and loading. Sample and Load share the fixture's world, so ids
 * in the text resolve against the research items added in SetUp. Some tests search for exact
 * fragments of the JSON, which ties them to the values Sample sets.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/model/data/KnowledgeService.h"
#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/company/CompanySave.h"
#include "game/model/company/GameProject.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/MersenneTwister.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/messages/Notification.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/CharacterSave.h"

// This file's own names: its test program compiles as one unit.
namespace CompanySaveTestsFile
{

using Game::Company;
using Game::CompanySaveRecord;
using Game::Notification;

namespace
{
    mrt::Ref<mrt::String> S(const char* s) { return mrt::Str(s); }
    // A null string becomes a visible marker, so a failed comparison prints it instead of
    // dereferencing null.
    std::string U(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : std::string("<null>"); }

    // GoogleTest builds a new fixture for each test, so a test may remove registry items or edit
    // the world without touching the others.
    class CompanySaveTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;

        void SetUp() override
        {
            EngineFixture::SetUp();
            // The order matters: the test of dropped ids removes r2 by its index, 1.
            for (const char* id : {"r1", "r2", "r3", "r4", "r5", "r6"})
                world.data->researchItems->Add(Item(id));
            // f1 goes into the feature list and not among the research items, so the researched
            // list of the sample draws on both registry lists.
            world.data->FeatureItems->Add(Item("f1"));
        }

        static mrt::Ref<Game::ResearchItem> Item(const char* id)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = S(id);
            return item;
        }
        mrt::Ref<Game::ResearchItem> Find(const char* id)
        {
            // An id the lookup does not find yields the first feature item. That is how "f1" is
            // reached, but a mistyped id gives f1 too rather than null, and an empty feature list
            // leaves nothing to return.
            if (auto item = world.data->FindResearchItem(S(id)))
                return item;
            return (*world.data->FeatureItems)[0];
        }
        static mrt::Ref<Notification> Page(const char16_t* header, bool withButton)
        {
            auto n = mrt::New<Notification>(mrt::Str(""));
            n->header = mrt::Str(std::u16string_view(header));
            n->text = S("text");
            // Without a button the list is null, not empty. That is the state for which the loader
            // has to supply the default button.
            if (withButton)
                n->buttonText = mrt::List<mrt::Ref<mrt::String>>::From({S("custom_button")});
            else
                n->buttonText = nullptr;
            return n;
        }

        // A company of every kind of saved state, with fixed ids.
        mrt::Ref<Company> Sample()
        {
            // NewCompany already puts the founder at staff index 0, so the two hires below land at
            // 1 and 2.
            mrt::Ref<Company> c = world.NewCompany("Sample Co");
            c->id = S("company-1");
            c->label = S("label");
            c->cash = 12345.5;
            c->audience = 777;
            c->week = 37.25;
            c->officeLevel = 3;
            c->stageCounter = 4;
            c->playTime = 99.5;
            c->researchPoints = 12;
            c->firstReleaseDone = true;
            c->reviewCounter = 2;
            c->reviewValueC = 0.5;
            c->reviewLabel = S("review");
            // The label is not empty, so this both changes the cash and logs an entry: 12345.5 -
            // 100 = 12245.5, with one line in the cash log.
            c->AdjustCash(-100, S("rent"));
            for (const char* name : {"Bea", "Cem"})
            {
                mrt::Ref<Game::Character> hire = world.container->Instantiate<Game::Character>();
                hire->id = mrt::Str(std::string("hire-") + name);
                hire->name = S(name);
                hire->experience = 250.0;
                hire->designSkill = 0.25;
                c->staff->Add(hire);
            }
            // The point is attached to staff index 1, which is Bea, so a nested list inside a
            // staff record also passes through the save.
            auto point = mrt::New<Game::PendingPoint>();
            point->pointId = 42;
            point->kind = S("design");
            point->lifetime = 1200;
            point->createdAt = 300;
            point->delay = 50;
            (*c->staff)[1]->pendingPoints->Add(point);
            for (const char* name : {"First", "Second", "Third"})
            {
                // Each call also makes the new project the current one. The project for
                // currentProject is therefore created after this loop; otherwise "Third" would be
                // both released and current.
                mrt::Ref<Game::GameProject> g = c->CreateGameProject();
                // The generated id is replaced by a fixed one. A random id would make the saved
                // text differ on each run and break the byte comparison with the golden record.
                g->id = mrt::Str(std::string("game-") + name);
                g->name = S(name);
                c->releasedGames->Add(g);
            }
            c->currentProject = c->CreateGameProject();
            c->currentProject->id = S("game-current");
            c->availableResearch->Add(Find("r1"));
            c->availableResearch->Add(Find("r2"));
            c->researched->Add(Find("r3"));
            c->researched->Add(Find("f1"));
            c->extraResearch->Add(Find("r4"));
            c->valuedResearchA->Add(Find("r5"));
            c->valuedResearchB->Add(Find("r6"));
            c->seenHints->Add(S("hint1"));
            c->firedTimelineIds->Add(S("t1"));
            c->firedTriggerIds->Add(S("g1"));
            // The queue holds one page of each kind the loader treats differently: a command page,
            // which is dropped, a page without buttons, which gets the default one, and a page
            // whose own button is kept.
            c->notificationQueue->Add(Page(Company::kCommandHeaderKey, false));
            c->notificationQueue->Add(Page(u"news_a", false));
            c->notificationQueue->Add(Page(u"news_b", true));
            c->scheduledNotifications->Add(Page(u"later", false));
            // This is set after the projects are created, because CreateGameProject hands the
            // carried bonus to the new project and changes the company's value.
            c->carriedBonus = 7.0;
            c->randomSeed = 1234;
            // Seed, generator and draw count must agree, since a load rebuilds the generator from
            // the seed and the count. The generator starts from the saved seed, the count from 0,
            // and the five NextRandom calls below bring the count to 5.
            c->random = mrt::New<Game::MersenneTwister>(1234);
            c->randomDraws = 0;
            for (int i = 0; i < 5; ++i)
                c->NextRandom();
            return c;
        }

        static std::string Text(const mrt::Ref<CompanySaveRecord>& r) { return jsonser::JsonSerializer().Serialize(r); }
        static mrt::Ref<CompanySaveRecord> Parse(const std::string& text)
        {
            return mrt::As<CompanySaveRecord>(jsonser::JsonSerializer().Deserialize(text, mrt::TypeOf<CompanySaveRecord>::Get()));
        }
        // A company as the loader makes it: injected, without a founder.
        mrt::Ref<Company> Load(const std::string& text)
        {
            // The staff must come from the record alone. With a founder already present, the saved
            // founder would be a second one.
            mrt::Ref<Company> c = world.container->Instantiate<Company>();
            // The director is given the new company before the record is read, so code that asks
            // the director for the company during the load gets the one being filled and not an
            // earlier one.
            world.director->company = c;
            // Exceptions from reading the record pass through to the caller; the tests of refused
            // saves rely on that.
            c->FromSaveData(Parse(text));
            return c;
        }
        // The ids keep the list's order, so comparing the result checks the order as well as the
        // contents.
        static std::vector<std::string> Ids(const mrt::Ref<Company::ResearchItems>& items)
        {
            std::vector<std::string> ids;
            for (const auto& item : *items)
                ids.push_back(U(item->Id));
            return ids;
        }
    };
}

TEST_F(CompanySaveTest, SavingAndLoadingKeepsTheCompanysState)
{
    // The sample passes through the JSON text, not just the record, so a member that the
    // serializer skips would be missing here too.
    mrt::Ref<Company> loaded = Load(Text(Sample()->ToSaveData()));
    EXPECT_EQ(U(loaded->id), "company-1");
    EXPECT_EQ(U(loaded->name), "Sample Co");
    EXPECT_EQ(loaded->cash, 12245.5);
    EXPECT_EQ(loaded->cashLog->Count(), 1);
    EXPECT_EQ(loaded->audience, 777);
    EXPECT_EQ(loaded->week, 37.25);
    EXPECT_EQ(loaded->officeLevel, 3);
    EXPECT_EQ(loaded->stageCounter, 4);
    EXPECT_EQ(loaded->researchPoints, 12);
    EXPECT_TRUE(loaded->firstReleaseDone);
    EXPECT_TRUE(loaded->reviewValueC == 0.5);
    EXPECT_EQ(U(loaded->reviewLabel), "review");
    // Three are the founder and the two hires, in the order they joined.
    ASSERT_EQ(loaded->staff->Count(), 3);
    EXPECT_EQ(U((*loaded->staff)[0]->id), std::string(mrt::Utf16ToUtf8(Company::kFounderId)));
    EXPECT_EQ(U((*loaded->staff)[1]->name), "Bea");
    EXPECT_EQ(U((*loaded->staff)[2]->name), "Cem");
    ASSERT_EQ(loaded->releasedGames->Count(), 3);
    EXPECT_EQ(U((*loaded->releasedGames)[0]->name), "First");
    EXPECT_EQ(U((*loaded->releasedGames)[2]->name), "Third");
    ASSERT_TRUE(loaded->currentProject);
    EXPECT_EQ(U(loaded->currentProject->id), "game-current");
    EXPECT_EQ(Ids(loaded->availableResearch), (std::vector<std::string>{"r1", "r2"}));
    // r3 comes from the research items and f1 from the feature items, so both registry lists are
    // searched on load, and the saved order holds across them.
    EXPECT_EQ(Ids(loaded->researched), (std::vector<std::string>{"r3", "f1"}));
    EXPECT_EQ(Ids(loaded->extraResearch), (std::vector<std::string>{"r4"}));
    EXPECT_EQ(Ids(loaded->valuedResearchA), (std::vector<std::string>{"r5"}));
    EXPECT_EQ(Ids(loaded->valuedResearchB), (std::vector<std::string>{"r6"}));
    // Items resolve to the registry's own records.
    EXPECT_EQ((*loaded->availableResearch)[0].Get(), Find("r1").Get());
    EXPECT_EQ(loaded->seenHints->Count(), 1);
    EXPECT_EQ(loaded->firedTimelineIds->Count(), 1);
    EXPECT_EQ(loaded->firedTriggerIds->Count(), 1);
}

TEST_F(CompanySaveTest, IdsTheRegistryNoLongerKnowsAreDroppedSilently)
{
    // The text is taken while the registry still knows all the ids. Removing the items afterwards
    // leaves r2 and f1 in the text with nothing to resolve to.
    std::string text = Text(Sample()->ToSaveData());
    world.data->researchItems->RemoveAt(1); // r2
    world.data->FeatureItems->Clear();
    mrt::Ref<Company> loaded = Load(text);
    // Known ids beside a dropped one stay: r1, r2 becomes r1, and r3, f1 becomes r3. No null entry
    // is left in the gap.
    EXPECT_EQ(Ids(loaded->availableResearch), (std::vector<std::string>{"r1"}));
    EXPECT_EQ(Ids(loaded->researched), (std::vector<std::string>{"r3"}));
}

TEST_F(CompanySaveTest, CommandPagesAreDroppedAndPagesWithoutButtonsGetTheDefaultOne)
{
    mrt::Ref<Company> loaded = Load(Text(Sample()->ToSaveData()));
    // Three pages were queued and the command page is gone, so the two news pages move up to 0 and
    // 1. The ASSERT also keeps the indexing below within the list.
    ASSERT_EQ(loaded->notificationQueue->Count(), 2);
    const std::string defaultButton = mrt::Utf16ToUtf8(Notification::kDefaultButtonKey);
    mrt::Ref<Notification> a = (*loaded->notificationQueue)[0];
    mrt::Ref<Notification> b = (*loaded->notificationQueue)[1];
    EXPECT_EQ(U(a->header), "news_a");
    ASSERT_EQ(a->buttonText->Count(), 1);
    EXPECT_EQ(U((*a->buttonText)[0]), defaultButton);
    ASSERT_EQ(b->buttonText->Count(), 1);
    EXPECT_EQ(U((*b->buttonText)[0]), "custom_button");
    // Scheduled pages follow the same rule for a missing button list as queued ones.
    mrt::Ref<Notification> later = (*loaded->scheduledNotifications)[0];
    ASSERT_EQ(later->buttonText->Count(), 1);
    EXPECT_EQ(U((*later->buttonText)[0]), defaultButton);
}

TEST_F(CompanySaveTest, OptionalListsAndRecordsMissingFromARecordLoadEmpty)
{
    mrt::Ref<CompanySaveRecord> r = Sample()->ToSaveData();
    r->seenHints = nullptr;
    r->firedTriggerIds = nullptr;
    r->firedTimelineIds = nullptr;
    r->knowledge = nullptr;
    r->lookup = nullptr;
    r->progress = nullptr;
    r->valuedResearchA = nullptr;
    r->releasedGames = nullptr;
    r->otherGames = nullptr;
    // Zero stands below the first level and stage, and both load as 1.
    r->officeLevel = 0;
    r->stageCounter = 0;
    // A null id is replaced by a new, non-empty one, so a loaded company can be told apart by its
    // id even if its record had none.
    r->id = nullptr;
    mrt::Ref<Company> loaded = Load(Text(r));
    ASSERT_TRUE(loaded->seenHints && loaded->firedTriggerIds && loaded->firedTimelineIds);
    EXPECT_EQ(loaded->seenHints->Count(), 0);
    EXPECT_EQ(loaded->firedTriggerIds->Count(), 0);
    EXPECT_EQ(loaded->firedTimelineIds->Count(), 0);
    ASSERT_TRUE(loaded->knowledge && loaded->lookup && loaded->progress);
    EXPECT_EQ(loaded->lookup->Count(), 0);
    EXPECT_EQ(loaded->valuedResearchA->Count(), 0);
    EXPECT_EQ(loaded->releasedGames->Count(), 0);
    EXPECT_EQ(loaded->officeLevel, 1);
    EXPECT_EQ(loaded->stageCounter, 1);
    EXPECT_TRUE(loaded->id && loaded->id->Length() > 0);

    // Members left out of the text altogether read the same way.
    std::string text = Text(Sample()->ToSaveData());
    // Each fragment includes its value and the trailing comma, so cutting it out leaves valid
    // JSON. It matches only while Sample stores exactly one entry in each list and another member
    // follows it.
    for (const char* member : {"\"seenHints\":[\"hint1\"],", "\"firedTimelineIds\":[\"t1\"],", "\"firedTriggerIds\":[\"g1\"],"})
    {
        size_t at = text.find(member);
        // Stopping here matters: erase with npos as its position would throw std::out_of_range and
        // hide which member was not found.
        ASSERT_NE(at, std::string::npos) << member;
        text.erase(at, std::strlen(member));
    }
    mrt::Ref<Company> fromText = Load(text);
    EXPECT_EQ(fromText->firedTimelineIds->Count(), 0);
    EXPECT_EQ(fromText->seenHints->Count(), 0);
}

TEST_F(CompanySaveTest, AListTheSaverAlwaysWritesIsRequired)
{
    // Each function nulls one list, so a failure points to a single member. valuedResearchB is
    // required here while valuedResearchA may be missing, so the two do not follow the same rule.
    for (auto clear : std::initializer_list<void (*)(CompanySaveRecord&)>{
             [](CompanySaveRecord& r) { r.staff = nullptr; }, [](CompanySaveRecord& r) { r.notificationQueue = nullptr; },
             [](CompanySaveRecord& r) { r.availableResearch = nullptr; }, [](CompanySaveRecord& r) { r.valuedResearchB = nullptr; }})
    {
        // The record is made anew in each round; otherwise the lists cleared earlier would still
        // be null and could cause the exception on their own.
        mrt::Ref<CompanySaveRecord> r = Sample()->ToSaveData();
        clear(*r);
        std::string text = Text(r);
        EXPECT_THROW(Load(text), mrt::Thrown<mrt::NullReferenceException>);
    }
}

TEST_F(CompanySaveTest, AValueNoGameCanHoldIsRefusedNamingItsMemberAndRange)
{
    // The damage is raw JSON text put in place of the value. The refusal is a part of the expected
    // message, so some rows give it in full and others only its beginning.
    struct Case
    {
        const char* member;
        const char* damage;
        const char* refusal;
    };
    // Each damage replaces the member's saved value in the record's text.
    const Case cases[] = {
        {"cash", "1e308", "cash is out of range (-100000000 .. 1000000000000000): 1e+308"},
        {"cash", "-1e308", "cash is out of range"},
        {"cash", "-1000000000.0", "cash is out of range (-100000000 .. 1000000000000000): -1000000000"},
        {"audience", "9223372036854775807", "audience is out of range (0 .. 10000000000): 9223372036854775807"},
        {"audience", "-1", "audience is out of range"},
        {"randomDraws", "-1", "randomDraws is out of range (0 .. 50000000): -1"},
        {"randomDraws", "50000001", "randomDraws is out of range"},
        {"randomSeed", "-1", "randomSeed is out of range (0 .. 2147483647): -1"},
        {"staff", "[null,null]", "staff entry 0 is null"},
    };
    const std::string text = Text(Sample()->ToSaveData());
    for (const Case& c : cases)
    {
        // The quotes and the colon are part of the key, so the search for "cash" does not stop at
        // "cashLog".
        const std::string key = std::string("\"") + c.member + "\":";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos) << c.member;
        const size_t from = at + key.size();
        // The saved value runs to the next member (the sample's staff are a flat list of records).
        size_t to = from;
        // A list contains commas of its own, so its end is found by counting brackets: in
        // [[1],[2]] the depth runs 1, 2, 1, 2, 1, 0. Brackets inside strings would be counted too,
        // so the sample's staff must not have any.
        if (text[from] == '[')
        {
            int depth = 0;
            // The first bracket has to be counted before the depth is tested, as the depth starts
            // at 0 and a plain while loop would stop at once.
            do
                depth += text[to] == '[' ? 1 : text[to] == ']' ? -1 : 0;
            while (depth > 0 && ++to < text.size());
            // The loop ends on the closing bracket, and the step past it makes "to" the first
            // character after the value, as in the other branch.
            ++to;
        }
        else
            to = text.find_first_of(",}", from);
        // Only the value is exchanged. With the damage -1 the audience member turns from
        // "audience":777 into "audience":-1, and the comma after it stays.
        const std::string damaged = text.substr(0, from) + c.damage + text.substr(to);
        try
        {
            Load(damaged);
            // Reached only if the load did not throw. ADD_FAILURE does not end the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.member << " = " << c.damage << " loaded";
        }
        catch (const mrt::Thrown<mrt::FormatException>& e)
        {
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << std::string(e.what());
        }
    }
    // The ends of each range still load.
    for (const char* edge : {"\"cash\":-100000000.0", "\"cash\":1e15"})
    {
        const size_t at = text.find("\"cash\":");
        // Unlike the damage above, the edge text carries the key as well, so the cut starts at the
        // key and not after it.
        const std::string edited = text.substr(0, at) + edge + text.substr(text.find_first_of(",}", at));
        EXPECT_NO_THROW(Load(edited)) << edge;
    }
}

TEST_F(CompanySaveTest, LoadingReplaysTheCountedDrawsOfTheSavedSeed)
{
    // Zero covers a generator that has not been drawn from; the larger counts show that the replay
    // follows the saved number.
    for (int n : {0, 1, 5, 700})
    {
        mrt::Ref<CompanySaveRecord> r = Sample()->ToSaveData();
        // The seed differs from the sample's 1234, so the expected draw can only come from the
        // record's seed and not from the state the sample left behind.
        r->randomSeed = 4321;
        r->randomDraws = n;
        const std::string text = Text(r);
        // An independent generator discards the first n draws; the next one, number n + 1, is what
        // the loaded company has to return first.
        auto reference = mrt::New<Game::MersenneTwister>(4321);
        for (int i = 0; i < n; ++i)
            reference->NextDouble();
        const double expected = reference->NextDouble();
        // Loading the same text twice shows that drawing from one loaded company does not affect
        // the next.
        for (int load = 0; load < 2; ++load)
        {
            mrt::Ref<Company> c = Load(text);
            EXPECT_EQ(c->NextRandom(), expected) << n;
            // The count goes on from the saved n and does not restart at 0, so a save made now
            // would replay one draw more.
            EXPECT_EQ(c->randomDraws, n + 1);
        }
    }
}

TEST_F(CompanySaveTest, ARecordWithoutASeedGetsOneThatTheNextSaveStores)
{
    mrt::Ref<CompanySaveRecord> r = Sample()->ToSaveData();
    // An empty Nullable is a missing value, which differs from a seed or count of 0.
    r->randomSeed = mrt::Nullable<int32_t>();
    r->randomDraws = mrt::Nullable<int32_t>();
    mrt::Ref<Company> c = Load(Text(r));
    ASSERT_TRUE(c->randomSeed.HasValue());
    EXPECT_GE(c->randomSeed.Value(), 0);
    // The bound shows the range of a newly chosen seed, 0 to 65535, far narrower than the 0 to
    // 2147483647 a saved seed may have.
    EXPECT_LE(c->randomSeed.Value(), 65535);
    EXPECT_EQ(c->randomDraws, 0);
    // The chosen seed has to reach the record. If it did not, the next load would pick another one
    // and the company's sequence of random numbers would change.
    mrt::Ref<CompanySaveRecord> again = c->ToSaveData();
    EXPECT_TRUE(again->randomSeed == c->randomSeed.Value());
    EXPECT_TRUE(again->randomDraws == 0);
}

TEST_F(CompanySaveTest, TheCarriedBonusIsRestoredAfterTheGames)
{
    // A game bonus and a carried bonus are saved together with different values. Restoring the
    // games must neither use up the 7.0 nor add it to the 1.5 of the first game.
    mrt::Ref<Company> sample = Sample();
    (*sample->releasedGames)[0]->bonus = 1.5;
    mrt::Ref<Company> loaded = Load(Text(sample->ToSaveData()));
    EXPECT_TRUE(loaded->carriedBonus == 7.0);
    EXPECT_EQ((*loaded->releasedGames)[0]->bonus, 1.5);

    mrt::Ref<CompanySaveRecord> r = sample->ToSaveData();
    // A record without a carried bonus loads as 0.0 and not as an empty value.
    r->carriedBonus = mrt::Nullable<double>();
    EXPECT_TRUE(Load(Text(r))->carriedBonus == 0.0);
}

TEST_F(CompanySaveTest, ASecondLoadChangesNothing)
{
    // The comparison starts with a company that was already loaded once, because the first load
    // changes the data: it drops the command page and fills in default buttons. Only from then on
    // must the text stay the same.
    const std::string once = Text(Load(Text(Sample()->ToSaveData()))->ToSaveData());
    const std::string twice = Text(Load(once)->ToSaveData());
    EXPECT_EQ(once, twice);
}

// A save made before the milestone keys were built from the number keeps
// them in its language's short form: the company's and each game's keys
// come back in the number form, so no milestone is met twice.
TEST_F(CompanySaveTest, MilestoneKeysInALanguagesShortFormLoadInTheNumberForm)
{
    mrt::Ref<Company> c = Sample();
    // One short form is used at each place that holds keys: "10 Tsd." stands for 10000 in the
    // company's progress, "500K" for 500000 in a released game and "1 Mio." for 1000000 in the
    // current project.
    c->progress->milestoneFlags->Set(S("milestone_10 Tsd._units"), true);
    (*c->releasedGames)[0]->details->milestoneFlags->Set(S("milestone_500K_units"), true);
    c->currentProject->details->milestoneFlags->Set(S("milestone_1 Mio._units"), true);
    mrt::Ref<Company> loaded = Load(Text(c->ToSaveData()));
    EXPECT_TRUE(loaded->progress->milestoneFlags->Get(S("milestone_10000_units")));
    // The old key is replaced and not kept beside the new one.
    EXPECT_FALSE(loaded->progress->milestoneFlags->flags->ContainsKey(S("milestone_10 Tsd._units")));
    EXPECT_TRUE((*loaded->releasedGames)[0]->details->milestoneFlags->Get(S("milestone_500000_units")));
    EXPECT_TRUE(loaded->currentProject->details->milestoneFlags->Get(S("milestone_1000000_units")));
}

// The research rules name four progress flags and a notification's marker
// otherwise than the saved form does: a save's flags read under the rules'
// names, and what the rules set is saved under the form's names.
TEST_F(CompanySaveTest, TheRulesNamesOfTheFlagsReadAndWriteTheSavedFields)
{
    // The flags are switched on in the text itself, under the saved names, so the setters that use
    // the rules' names play no part in the reading half of the test.
    std::string text = Text(Sample()->ToSaveData());
    for (const char* field : {"\"F2Granted\":false", "\"F4Granted\":false", "\"F5Granted\":false", "\"UpgradeAPurchased\":false"})
    {
        const size_t at = text.find(field);
        ASSERT_NE(at, std::string::npos) << field;
        // Dropping the last 5 characters removes "false" but keeps the key and colon:
        // "F2Granted":false has 17 characters, of which the first 12 remain before "true" is
        // added.
        text.replace(at, std::string(field).size(), std::string(field).substr(0, std::string(field).size() - 5) + "true");
    }
    const size_t marker = text.find("\"showMarker\":false");
    ASSERT_NE(marker, std::string::npos);
    // 18 is the length of the replaced text, "showMarker":false with its quotes. Only the first
    // match is changed, and the check below expects it in the first scheduled page.
    text.replace(marker, 18, "\"showMarker\":true");
    const mrt::Ref<Company> loaded = Load(text);
    EXPECT_TRUE(loaded->progress->get_S91Done());
    EXPECT_TRUE(loaded->progress->get_S93Done());
    EXPECT_TRUE(loaded->progress->get_S94Done());
    EXPECT_TRUE(loaded->progress->get_ExtraTextFlag());
    EXPECT_TRUE((*loaded->scheduledNotifications)[0]->get_FlagOverride());

    // S93Done stays set while the other two are cleared, so F4Granted must be the only one of the
    // three saved as true. A mix-up between the fields would show.
    loaded->progress->set_S91Done(false);
    loaded->progress->set_S94Done(false);
    (*loaded->scheduledNotifications)[0]->set_FlagOverride(false);
    const std::string written = Text(loaded->ToSaveData());
    EXPECT_NE(written.find("\"F2Granted\":false"), std::string::npos);
    EXPECT_NE(written.find("\"F4Granted\":true"), std::string::npos);
    EXPECT_NE(written.find("\"F5Granted\":false"), std::string::npos);
    EXPECT_EQ(written.find("S91Done"), std::string::npos) << "no field of the rules' names is saved";
    EXPECT_FALSE(Load(written)->progress->get_S91Done());
    EXPECT_FALSE((*Load(written)->scheduledNotifications)[0]->get_FlagOverride());
}

// The golden record freezes the member names of the saved form. After an
// intended change of the form, regenerate it with VZ_UPDATE_GOLDEN=1.
TEST_F(CompanySaveTest, TheGoldenRecordReadsAndWritesBackByteForByte)
{
    const std::string path = std::string(VZ_TEST_DATA_DIR) + "/company_save.json";
    // The company is loaded once before it is written, so the golden text holds the settled form
    // that further loads and saves leave unchanged.
    const std::string written = Text(Load(Text(Sample()->ToSaveData()))->ToSaveData());
    const std::string golden = ModelTest::GoldenText(path, written);
    // An empty golden text ends the test here, before it is compared or parsed.
    ASSERT_FALSE(golden.empty()) << path;
    EXPECT_EQ(written, golden);
    // The stored text is also read, not only compared, so the loader has to accept the frozen form
    // and give back the same bytes.
    EXPECT_EQ(Text(Load(golden)->ToSaveData()), golden);
}

}  // namespace CompanySaveTestsFile
