/*
 * Reads the shipped content through the game's own readers and checks that the texts agree with
 * each other and with the ids and counts that code relies on. Each test loads the texts it needs
 * afresh, so the tests share only the fixture, which gathers the errors logged while a test runs.
 * The small helpers turn JSON trees and managed lists into plain vectors that the tests can walk.
 * Within a test the order matters where one object is wired from another: the research records,
 * for example, are serialized before the registry starts and changes them.
 */
#include <algorithm>
#include <map>
#include <regex>

#include "Platform/GameAudio/AudioController.h"
#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/Function.h"
#include "game/content/Tests/ContentTestSupport.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/office/AssetRegistry.h"
#include "game/model/staff/FigureFactory.h"
#include "game/flow/GameDirector.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/model/data/RulesSettings.h"
#include "game/rules/WeeklyProcessor.h"
#include "game/model/company/OfficeTable.h"
#include "game/model/company/Company.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/model/data/ExperienceLevels.h"
#include "game/model/data/GameGenres.h"
#include "game/model/data/ResearchRegistry.h"
#include "game/model/staff/Character.h"
#include "game/model/staff/TrainingCatalog.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/ui/NoticeBuilder.h"
#include "game/rules/PlatformCatalog.h"
#include "game/rules/ReviewCalculator.h"
#include "game/rules/SalesSimulator.h"
#include "managed/common-framework/Core/Logger.h"
#include "managed/engine/JSONSerialize/JsonUtility.h"
#include "testing/GameWorld.h"

// This file's own names: its test program compiles as one unit.
namespace ContentDataTestsFile
{

using ContentTest::IsContentWeight;
using ContentTest::Text;
using Game::ResearchCategory;
using TallowinCommonCore::LogCategory;
using TallowinCommonCore::Logger;
using TallowinCommonCore::LogLevel;
using TallowinCommonCore::LogSink;

namespace
{
    // Collects logged errors in a list. Logging an error does not fail a test by itself: a test
    // that cares compares the list with an empty one as its last step.
    class ContentDataTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // Only the Error level is kept, and a null message is stored as an empty string, so it
            // still makes the list non-empty. The callable holds a pointer to this fixture.
            Logger::Sink = LogSink::FromCallable([this](LogCategory, LogLevel l, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> m) {
                if (l == LogLevel::Error)
                    errors.push_back(m ? m->ToUtf8() : "");
            });
        }
        void TearDown() override
        {
            // The sink points into this fixture, so it goes first: a message logged after the
            // fixture is destroyed would otherwise write into a dead object.
            Logger::Sink = nullptr;
            EngineFixture::TearDown();
        }
        std::vector<std::string> errors;
    };

    bool IsDateText(const std::string& text)
    {
        // Checks the form only, not the ranges: "1/5/1" and "99/99/99" pass, "1/5" and "1/5/1 " do
        // not. The expression is static because compiling it for each date would be slow.
        static const std::regex kDate("^[0-9]+/[0-9]+/[0-9]+$");
        return std::regex_match(text, kDate);
    }

    // Every string under a member of that name, anywhere in the tree.
    void CollectMembers(const nlohmann::json& node, const std::set<std::string>& names, std::vector<nlohmann::json>& found)
    {
        if (node.is_object())
            for (auto it = node.begin(); it != node.end(); ++it)
            {
                // The value is taken whole, whatever its type, so an array of dates comes back as
                // one entry for the caller to unpack. The walk still goes down into it, and so
                // also finds matching members nested inside a match.
                if (names.count(it.key()))
                    found.push_back(it.value());
                CollectMembers(it.value(), names, found);
            }
        else if (node.is_array())
            for (const auto& child : node)
                CollectMembers(child, names, found);
    }

    // Copies a managed list of numbers. A null list gives an empty vector, so the caller's size
    // check fails with a message where walking the list would have dereferenced null.
    template <class List> std::vector<double> Values(const List& list)
    {
        std::vector<double> v;
        if (list)
            for (double d : *list)
                v.push_back(d);
        return v;
    }
}

// Each row pairs a content file with a read that must succeed. The same loop then goes through the
// file's raw JSON for dates, so a file added to the table gets both checks.
TEST_F(ContentDataTest, EveryContentTextReadsWithTheGamesReaders)
{
    struct Case
    {
        const char* file;
        mrt::Function<bool()> read;
    };
    // Some rows ask only that an object comes back. Others also pin a number, such as the 1800 of
    // AmountC, the ten salaries or the 51 news entries, so a change to those files needs the same
    // change here.
    const Case cases[] = {
        {"DataRegistry.json", [] { return bool(ContentTest::ReadAs<Game::GameDataSnapshot>("DataRegistry.json")); }},
        {"SecondaryData.json", [] { return bool(ContentTest::ReadAs<Game::DevelopmentConfig>("SecondaryData.json")); }},
        {"InjectedData.json", [] { return bool(ContentTest::ReadAs<Game::PlatformCatalog>("InjectedData.json")); }},
        {"tables/GameGenres.json", [] { return bool(ContentTest::TableAs<Game::GameGenres>("GameGenres")); }},
        {"settings/TrainingCatalog.json", [] { return bool(ContentTest::SettingsAs<Game::TrainingCatalog>("TrainingCatalog")); }},
        {"settings/RulesSettings.json", [] { return bool(ContentTest::SettingsAs<Game::RulesSettings>("RulesSettings")); }},
        {"settings/DevelopmentSettings.json", [] { return bool(ContentTest::SettingsAs<Game::DevelopmentSettings>("DevelopmentSettings")); }},
        {"settings/BalancingSettings.json", [] { return bool(ContentTest::SettingsAs<Game::BalancingSettings>("BalancingSettings")); }},
        {"settings/GameConfig.json", [] { return bool(ContentTest::SettingsAs<Game::GameConfig>("GameConfig")); }},
        {"settings/DevelopmentNumbers.json", [] { return ContentTest::SettingsAs<Game::DevelopmentNumbers>("DevelopmentNumbers")->AmountC == 1800; }},
        {"tables/SalaryCalculator.json",
         [] { return ContentTest::TableAs<Game::SalaryCalculator>("SalaryCalculator")->Salaries->Count() == 10; }},
        {"settings/AssetRegistry.json", [] { return bool(ContentTest::SettingsAs<Game::AssetRegistry>("AssetRegistry")); }},
        {"settings/OfficeTable.json",
         [] {
             // This reader hands its error back in a string. Comparing that string with an empty
             // one puts the reader's own explanation into the test's output.
             std::string error;
             const bool read = bool(Game::OfficeTable::Read(ContentTest::ReadContent("settings/OfficeTable.json"), error));
             EXPECT_EQ(error, "");
             return read;
         }},
        // The dated news have no reader of their own yet: their dates are checked below.
        {"tables/MessageCatalog.json", [] { return ContentTest::RawContent("tables/MessageCatalog.json").at("entries").size() == 51; }},
        {"tables/SoundItems.json",
         [] {
             gameaudio::ItemTable table;
             std::string error;
             const bool read = gameaudio::ReadItemTable(ContentTest::ReadContent("tables/SoundItems.json"), table, error);
             EXPECT_EQ(error, "");
             // Both conditions count: a table that reads well but holds 30 or 32 items fails the
             // row.
             return read && table.items.size() == 31;
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A managed exception becomes a failure of this one file, and the loop goes on, so a
        // single run reports every file that does not read.
        try
        {
            EXPECT_TRUE(c.read());
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            ADD_FAILURE() << Text(e.Get()->GetMessage());
        }
        // Every date of every text is three integers, as the date reader needs.
        std::vector<nlohmann::json> dates;
        CollectMembers(ContentTest::RawContent(c.file), {"ReleaseDate", "EndDate", "Date", "IconStageDates", "date", "secondDate"}, dates);
        // A member may hold one date or an array of them. A single value is wrapped in an array of
        // one, so "1/5/1" is walked as ["1/5/1"] and both shapes share the loop. Null passes as no
        // date; a number or an object fails.
        for (const nlohmann::json& d : dates)
            for (const nlohmann::json& text : d.is_array() ? d : nlohmann::json::array({d}))
                EXPECT_TRUE(text.is_null() || (text.is_string() && IsDateText(text.get<std::string>()))) << text.dump();
    }
    // Catches a reader that logs an error and still returns an object, which the rows above would
    // accept.
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// Works in stages that build on each other: index the records by id, note how they read, start a
// registry over them, then compare groups, named ids, options and lab projects with that index.
// The early ASSERT lines stop the test where later stages would dereference null.
TEST_F(ContentDataTest, TheResearchRecordsFillEverySlotAndEveryGroupHoldsItsCategory)
{
    mrt::Ref<Game::GameDataSnapshot> data = ContentTest::ReadAs<Game::GameDataSnapshot>("DataRegistry.json");
    ASSERT_TRUE(data && data->researchItems);
    std::map<std::string, mrt::Ref<Game::ResearchItem>> byId;
    for (const auto& item : *data->researchItems)
    {
        ASSERT_TRUE(item && item->Id);
        // The emplace reports false when the id is already in the map, so a duplicate record fails
        // here and does not quietly replace the first one.
        EXPECT_TRUE(byId.emplace(Text(item->Id), item).second) << "one record per id: " << Text(item->Id);
        SCOPED_TRACE(Text(item->Id));
        // Every level is one of the table's, and every value a screen asks for is there.
        EXPECT_NO_THROW({
            (void)item->get_ResearchPointCost();
            (void)item->get_Duration();
            (void)item->get_ResearchCost();
            (void)item->get_WorkAmount();
            (void)item->get_LevelValue();
        });
        EXPECT_TRUE(item->Name && item->Name->Length() > 0);
        // A generation is optional. Where there is one, it counts from 1, so 0 is an error and not
        // a way to say "none".
        if (item->Generation.HasValue())
        {
            EXPECT_GE(item->Generation.Value(), 1);
        }
    }

    // The registry renames records as it starts: compare the copies as read.
    jsonser::JsonSerializer serializer;
    // The map, the snapshot's list and the registry refer to the same record objects, so whatever
    // the registry renames shows in all of them. The text has to be taken before Initialize; taken
    // later, it would describe the changed records.
    std::map<std::string, std::string> asRead;
    for (const auto& [id, item] : byId)
        asRead[id] = serializer.Serialize(item);

    // The registry's slots, filled by id from the list, as the loader wires them.
    const nlohmann::json slots = ContentTest::RawContent("DataRegistry.json").at("designatedIds");
    mrt::Ref<Game::ResearchRegistry> registry = ContentTest::RegistryWithSlots(slots, byId);
    // Stands in for a company's progress: the levels know the same research records, and each
    // category reports an experience of 0. It is attached before Initialize, so the registry has
    // its source of experience when it starts.
    auto levels = mrt::New<Game::ExperienceLevels>();
    levels->registry = mrt::New<Game::GameDataRegistry>();
    levels->registry->researchItems = data->researchItems;
    levels->itemExperienceByKey = [](const mrt::Ref<mrt::String>&) { return 0.0; };
    registry->experience = levels;
    ASSERT_NO_THROW(registry->Initialize()) << "every slot holds a record";

    // Each group's records name their group's category.
    const ResearchCategory categories[] = {ResearchCategory::Graphics,   ResearchCategory::Sound,         ResearchCategory::GameDesign,
                                           ResearchCategory::StoryTelling, ResearchCategory::None,        ResearchCategory::EngineTech,
                                           ResearchCategory::ArtificialIntelligence, ResearchCategory::PlatformSupport,
                                           ResearchCategory::MarketReach, ResearchCategory::HardwareLab};
    for (ResearchCategory c : categories)
    {
        // Asks in both directions: the registry gives the items of a category, and each of those
        // items must lead back to that category. An empty group passes, since there is no item to
        // ask.
        const mrt::Ref<Game::ResearchRegistry::Items> group = registry->GetCategoryItems(c);
        for (const auto& item : *group)
            EXPECT_EQ(registry->GetCategoryOfItem(item), c) << Text(item->Id) << " in group " << static_cast<int>(c);
    }

    // The ids that code names.
    std::vector<std::string> designated = {mrt::String::New(Game::WeeklyProcessor::kMultiPlatformPartId)->ToUtf8(),
                                           mrt::String::New(Game::SalesSimulator::kLicencePartId)->ToUtf8()};
    // The ids in code are UTF-16 constants while the index is keyed by UTF-8 text, so each one is
    // converted before it is looked up.
    for (const char16_t* id : Game::ResearchRegistry::kConditionIds)
        designated.push_back(mrt::String::New(id)->ToUtf8());
    // This id comes from a settings file, not from code, so renaming the research record means
    // changing the game configuration as well.
    designated.push_back(Text(ContentTest::SettingsAs<Game::GameConfig>("GameConfig")->AnalysisResearchItem));
    for (const std::string& id : designated)
        EXPECT_TRUE(byId.count(id)) << id;
    // The reverse of the check above: these ids must be absent from the content, because a record
    // of the same id would stand beside the one the registry makes.
    for (const char16_t* id : Game::ResearchRegistry::kLevelIds)
        EXPECT_FALSE(byId.count(mrt::String::New(id)->ToUtf8())) << "the registry makes the level records itself";

    // The snapshot's designated records are the list's records, field for field.
    std::vector<mrt::Ref<Game::ResearchItem>> named = {data->AdvancedDevelopmentItem, data->TeamLeadsItem,     data->MarketingDepartmentItem,
                                                       data->ExpoPavilionItem,        data->ServiceGamesItem,  data->CloudSavesItem,
                                                       data->EngineLicencesItem,      data->LargeProjectsItem, data->GenreUnlockItem,
                                                       data->FirstReleaseItemA,       data->FirstReleaseItemB};
    // Walks pointers to the three list members, so a missing list is noticed before its items join
    // the single records in one flat vector.
    for (auto* list : {&data->AlwaysOfferedItems, &data->ExcludedItems, &data->FeatureItems})
    {
        ASSERT_TRUE(*list);
        for (const auto& item : **list)
            named.push_back(item);
    }
    for (const auto& item : named)
    {
        // The record must exist and its id must be in the index before the texts are compared. The
        // message copes with a null record, which is one of the cases that bring it up.
        ASSERT_TRUE(item && byId.count(Text(item->Id))) << Text(item ? item->Id : nullptr);
        // Compared with the text taken before the registry started, since the list's own record
        // may have been renamed since then.
        EXPECT_EQ(serializer.Serialize(item), asRead[Text(item->Id)]);
    }
    EXPECT_EQ(Text(data->AdvancedDevelopmentItem->Id), slots.at("D2").get<std::string>());

    // A design's options: development items of the design pages' four
    // categories, none of them among the items offered to every company,
    // kept out of play or given with the first release; read into the
    // registry, exactly they carry the option flag.
    ASSERT_TRUE(data->optionalIds && data->optionalIds->Count() > 0);
    // Gathers the records that no option may be. The feature items are left out on purpose of this
    // list, so an option may also be a feature item.
    std::vector<mrt::Ref<Game::ResearchItem>> special = {data->FirstReleaseItemA, data->FirstReleaseItemB};
    for (auto* list : {&data->AlwaysOfferedItems, &data->ExcludedItems})
        for (const auto& item : **list)
            special.push_back(item);
    const ResearchCategory designPages[] = {ResearchCategory::EngineTech, ResearchCategory::GameDesign, ResearchCategory::StoryTelling,
                                            ResearchCategory::PlatformSupport};
    for (const auto& id : *data->optionalIds)
    {
        SCOPED_TRACE(Text(id));
        ASSERT_TRUE(byId.count(Text(id)));
        const mrt::Ref<Game::ResearchItem>& item = byId[Text(id)];
        // The category is asked of the started registry, not read from the record, so it follows
        // the same grouping that was checked above.
        EXPECT_NE(std::find(std::begin(designPages), std::end(designPages), registry->GetCategoryOfItem(item)), std::end(designPages));
        EXPECT_NE(item->get_WorkAmount(), 0);
        EXPECT_NE(item->get_LevelValue(), 0);
        for (const auto& other : special)
            EXPECT_FALSE(other && Text(other->Id) == Text(id)) << "a special item";
    }
    // A fresh registry receives the snapshot, and its option flags are counted. Every option id
    // was found among the records above, so an equal count means that no record beyond the listed
    // ones carries the flag. A flag that is absent counts like one that is false.
    auto flagged = mrt::New<Game::GameDataRegistry>();
    data->CopyInto(flagged.Get());
    int32_t options = 0;
    for (const auto& item : *flagged->researchItems)
        options += item->OptionFlag.HasValue() && item->OptionFlag.Value() ? 1 : 0;
    EXPECT_EQ(options, data->optionalIds->Count());
    // The count is an ASSERT because the next line reads the first element. The list's order has a
    // meaning here, so moving its first item fails the test even when the set of items stays the
    // same.
    ASSERT_EQ(data->FeatureItems->Count(), 11);
    EXPECT_EQ(Text((*data->FeatureItems)[0]->Id), slots.at("F10").get<std::string>()) << "the announcement order starts with F10";
    ASSERT_TRUE(data->LabProjectTemplates);
    EXPECT_GE(data->LabProjectTemplates->Count(), 2);
    // Both labs have projects to run, each with the work a project starts from;
    // the own platform is a lab A project on a first generation.
    std::map<std::string, int32_t> projectsByLab;
    mrt::Ref<Game::ResearchItem> ownPlatform;
    for (const auto& project : *data->LabProjectTemplates)
    {
        ASSERT_TRUE(project && project->Id);
        SCOPED_TRACE(Text(project->Id));
        EXPECT_FALSE(byId.count(Text(project->Id))) << "a lab project is no research record";
        const std::string lab = Text(project->Kind);
        EXPECT_TRUE(lab == "lab_a" || lab == "lab_b") << "every project belongs to lab A or lab B, not " << lab;
        // A lab seen for the first time starts at 0. A lab without projects therefore reads as 0
        // in the checks after the loop and fails there.
        ++projectsByLab[lab];
        EXPECT_TRUE(project->ResearchPointsOverride.HasValue() && project->ResearchPointsOverride.Value() > 0);
        // The project is recognised by the id the director uses. If none matches, the reference
        // stays null and the ASSERT after the loop stops the test before its fields are read.
        if (Text(project->Id) == mrt::String::New(Game::GameDirector::kOwnPlatformProjectId)->ToUtf8())
            ownPlatform = project;
    }
    // Lab A needs at least two projects, so that something is left to run there besides the
    // company's own platform.
    EXPECT_GT(projectsByLab["lab_a"], 1);
    EXPECT_GT(projectsByLab["lab_b"], 0);
    ASSERT_TRUE(ownPlatform) << "no lab project launches the company's own platform";
    EXPECT_EQ(Text(ownPlatform->Kind), "lab_a");
    EXPECT_TRUE(ownPlatform->Generation.HasValue() && ownPlatform->Generation.Value() == 1);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

// The genres come first because their number, six, is the width that the launch tables, the
// topics' fit and the rows of an override matrix are then held to.
TEST_F(ContentDataTest, TopicsAndGenresCarryFullTablesOfTheContentWeights)
{
    mrt::Ref<Game::GameGenres> genres = ContentTest::TableAs<Game::GameGenres>("GameGenres");
    ASSERT_TRUE(genres);
    std::set<std::string> genreIds;
    const auto all = genres->GetAll();
    for (const auto& g : *all)
    {
        ASSERT_TRUE(g && g->id && g->nameKey);
        genreIds.insert(Text(g->id));
    }
    // Counts distinct ids, not entries: six genres of which two share an id would leave five here
    // and fail.
    EXPECT_EQ(genreIds.size(), 6u);
    const nlohmann::json launch = ContentTest::RawContent("tables/OwnPlatformLaunch.json");
    for (const char* table : {"genrePositionTable", "defaultGenreTable"})
    {
        ASSERT_EQ(launch.at(table).size(), 6u) << table;
        for (const nlohmann::json& w : launch.at(table))
            EXPECT_TRUE(IsContentWeight(w.get<double>())) << table;
    }
    EXPECT_TRUE(genreIds.count(mrt::String::New(Game::WeeklyProcessor::kLockedGenreId)->ToUtf8())) << "the locked genre exists";

    mrt::Ref<Game::DevelopmentConfig> config = ContentTest::ReadAs<Game::DevelopmentConfig>("SecondaryData.json");
    // The width of an override row is taken from the configuration, not written as a number, so
    // adding a stage item makes every matrix without the new column fail.
    const int32_t stageItems = config->GetStageItems()->Count();
    mrt::Ref<Game::GameDataSnapshot> data = ContentTest::ReadAs<Game::GameDataSnapshot>("DataRegistry.json");
    ASSERT_TRUE(data->topics);
    EXPECT_GE(data->topics->Count(), 30);
    std::set<std::string> ids;
    for (const auto& topic : *data->topics)
    {
        SCOPED_TRACE(Text(topic->id));
        // A second topic with the same id is not inserted, and the false result fails the check.
        EXPECT_TRUE(ids.insert(Text(topic->id)).second);
        ASSERT_TRUE(topic->GenreFit && topic->AudienceWeights);
        // The lists are copied to plain vectors, and a null list becomes an empty one, so it is
        // reported as size 0 against 6 or 3.
        const std::vector<double> fit = Values(topic->GenreFit->values), audience = Values(topic->AudienceWeights->values);
        EXPECT_EQ(fit.size(), 6u);
        EXPECT_EQ(audience.size(), 3u);
        for (double w : fit)
            EXPECT_TRUE(IsContentWeight(w)) << w;
        for (double w : audience)
            EXPECT_TRUE(IsContentWeight(w)) << w;
        // An override matrix is optional, and a topic without one is finished here. One that is
        // present must be complete: six rows, each with a value for every stage item.
        if (!topic->overrideMatrix)
            continue;
        ASSERT_TRUE(topic->overrideMatrix->rows) << "a matrix without rows stops the fit";
        ASSERT_EQ(topic->overrideMatrix->GetRowCount(), 6);
        for (const auto& row : *topic->overrideMatrix->rows)
        {
            ASSERT_EQ(row->values->Count(), stageItems) << "one column per stage item";
            // A cell may be 0 besides the content weights. The fit and audience weights above have
            // no such exception.
            for (double w : *row->values)
                EXPECT_TRUE(w == 0 || IsContentWeight(w)) << w;
        }
    }
}

// Checks the configuration from both ends: the items must have the expected shape, and every key
// that code or a research category looks up must find an item.
TEST_F(ContentDataTest, TheConfigurationItemsHoldTheStagesTheFixedItemsAndEveryCategoryKey)
{
    mrt::Ref<Game::DevelopmentConfig> config = ContentTest::ReadAs<Game::DevelopmentConfig>("SecondaryData.json");
    // Stages are numbered from 0, so this asks for three items in each of the stages 0, 1 and 2.
    for (int32_t stage = 0; stage < 3; ++stage)
        EXPECT_EQ(config->GetStageGroup(stage)->Count(), 3) << "stage " << stage;
    // Both fixed items are asserted before their kinds and ids are read, as a missing one would be
    // null.
    ASSERT_TRUE(config->singleItemA && config->singleItemB);
    EXPECT_EQ(Text(config->singleItemA->kind), mrt::String::New(Game::DevelopmentConfig::kFixedKindA)->ToUtf8());
    EXPECT_EQ(Text(config->singleItemB->kind), mrt::String::New(Game::DevelopmentConfig::kFixedKindB)->ToUtf8());
    // The bug-fixing stage is the item that waits for the staff's actions.
    EXPECT_EQ(Text(config->singleItemB->id), mrt::String::New(Game::GameDirector::kWaitingItemId)->ToUtf8());

    std::set<std::string> keys;
    for (const auto& item : *config->GetAllItems())
    {
        SCOPED_TRACE(Text(item->id));
        EXPECT_TRUE(keys.insert(Text(item->id)).second) << "keys are unique";
        ASSERT_TRUE(item->genreWeights);
        const std::vector<double> w = Values(item->genreWeights->values);
        EXPECT_EQ(w.size(), 6u);
        for (double v : w)
            EXPECT_TRUE(IsContentWeight(v)) << v;
        EXPECT_TRUE(item->nameKey && item->nameKey->Length() > 0);
    }
    // Category experience is kept under these keys; the director names two items.
    std::vector<mrt::Ref<mrt::String>> required = {mrt::String::New(Game::GameDirector::kGreetingItemId),
                                                   mrt::String::New(Game::Character::kBugFixStageId),
                                                   mrt::String::New(Game::GameDirector::kWaitingItemId)};
    // The category keys come from the registry's own display order, so a category added there
    // needs a configuration item of that key before this test passes again.
    for (ResearchCategory c : *Game::ResearchRegistry::CategoryDisplayOrder())
        required.push_back(Game::ResearchRegistry::ExperienceKey(c));
    for (const auto& key : required)
        EXPECT_TRUE(config->FindItem(key)) << Text(key);

    mrt::Ref<Game::TrainingCatalog> trainings = ContentTest::SettingsAs<Game::TrainingCatalog>("TrainingCatalog");
    // The director asks for this training by its id, so renaming it in the catalogue alone would
    // leave that id without a training.
    EXPECT_TRUE(trainings->FindById(mrt::String::New(Game::GameDirector::kQuietTrainingId)));
    std::set<std::string> trainingIds;
    for (const auto& t : *trainings->definitions)
        EXPECT_TRUE(trainingIds.insert(Text(t->id)).second) << Text(t->id);
}

// The office's staff actions, as the running catalogue takes them: one
// record per slot; each authored one is catalogued under its slot's group;
// the analysis is the item the game configuration names; a training action
// is a training of the catalogue at the price and length a booked one has;
// no other action shares an id with a research record (a run finds its steps
// by its id).
TEST_F(ContentDataTest, TheStaffActionsFillTheCataloguesSlotsUnderTheirGroups)
{
    const mrt::Ref<Game::GameDataSnapshot> data = ContentTest::ReadAs<Game::GameDataSnapshot>("DataRegistry.json");
    ASSERT_TRUE(data && data->StaffActions);
    // The count is asserted before the loop below indexes the list once per slot; a shorter list
    // would be read past its end.
    ASSERT_EQ(data->StaffActions->Count(), Game::StaffActionCatalog::kSlotCount);
    auto catalog = mrt::New<Game::StaffActionCatalog>();
    // Slots count from 1 and the list from 0: record 0 goes into slot 1, record 1 into slot 2, and
    // the last record into slot kSlotCount.
    for (int32_t n = 1; n <= Game::StaffActionCatalog::kSlotCount; ++n)
        catalog->Slot(n) = (*data->StaffActions)[n - 1];
    const mrt::Ref<Game::TrainingCatalog> trainings = ContentTest::SettingsAs<Game::TrainingCatalog>("TrainingCatalog");
    const mrt::Ref<Game::DevelopmentSettings> development = ContentTest::SettingsAs<Game::DevelopmentSettings>("DevelopmentSettings");
    const mrt::Ref<Game::GameConfig> config = ContentTest::SettingsAs<Game::GameConfig>("GameConfig");
    std::set<std::string> researchIds;
    for (const auto& item : *data->researchItems)
        researchIds.insert(Text(item->Id));
    // Slot 9 belongs to no group; the others as the catalogue groups them.
    const auto groupOfSlot = [](int32_t n) { return n <= 4 ? 0 : n <= 8 ? 1 : n == 9 ? -1 : n <= 13 ? 2 : n <= 18 ? 3 : 4; };
    int32_t authored = 0;
    for (int32_t n = 1; n <= Game::StaffActionCatalog::kSlotCount; ++n)
    {
        const mrt::Ref<Game::ResearchItem>& action = catalog->Slot(n);
        ASSERT_TRUE(action) << "slot " << n;
        SCOPED_TRACE(Text(action->Id));
        // A record without an id is a blank slot and has nothing more to check. It is not counted
        // as authored, though, so the comparison after the loop fails if even one slot is blank.
        if (!action->Id)
            continue;
        ++authored;
        // The three overrides are optional values, so their presence is asserted before they are
        // read here and in the training checks below.
        ASSERT_TRUE(action->ResearchPointsOverride.HasValue() && action->DurationOverride.HasValue() && action->PriceOverride.HasValue());
        EXPECT_GT(action->DurationOverride.Value(), 0.0);
        // The ungrouped slot gives -1 and is not asked about. Of its neighbours, slot 8 must be in
        // group 1 and slot 10 in group 2; from slot 19 on the group is 4.
        if (groupOfSlot(n) >= 0)
        {
            EXPECT_EQ(catalog->GroupOf(action), groupOfSlot(n));
        }
        EXPECT_TRUE(action->Name && action->Description);
        // Slot 4 is the analysis, the one action whose id is meant to match the configured
        // research item. Every other slot takes the opposite check.
        if (n == 4)
        {
            EXPECT_TRUE(mrt::String::Equals(action->Id, config->AnalysisResearchItem));
        }
        else
        {
            EXPECT_EQ(researchIds.count(Text(action->Id)), 0u);
        }
        if (!action->IsTraining)
            continue;
        const mrt::Ref<Game::TrainingDefinition> training = trainings->FindById(action->Id);
        ASSERT_TRUE(training);
        EXPECT_EQ(action->ResearchPointsOverride.Value(), 0.0);
        // Compared exactly, without a tolerance: the action has to state the very number the
        // development settings hold, so the two files change together.
        EXPECT_EQ(action->DurationOverride.Value(), development->TrainingDurationMs);
        // The price is the base amount times the price per amount, rounded down. With a base
        // amount of 3 and a price of 2.5, 7.5 becomes 7, and an action priced at 7.5 or 8 fails.
        EXPECT_EQ(action->PriceOverride.Value(), std::floor(double(training->baseAmount) * development->TrainingPricePerAmount));
    }
    // Every slot is authored, and listed are exactly the authored ones (the data source is empty: no derived action).
    EXPECT_EQ(authored, Game::StaffActionCatalog::kSlotCount);
    EXPECT_EQ(catalog->GetAll()->Count(), authored);
}

// Both platform lists go through the same checks. Dates are turned into week numbers by the game's
// weekly processor, so they are compared as the game counts them and not as text.
TEST_F(ContentDataTest, PlatformsHaveGenerationsSizesAndTheIdsCodeNames)
{
    mrt::Ref<Game::PlatformCatalog> data = ContentTest::ReadAs<Game::PlatformCatalog>("InjectedData.json");
    ASSERT_TRUE(data && data->PlatformsA && data->PlatformsB);
    // The composition's calendar reads the dates.
    GameTest::GameWorld world;
    const mrt::Ref<Game::WeeklyProcessor> weekly = world.Build().Get<Game::WeeklyProcessor>();
    std::set<std::string> ids;
    for (const auto* list : {&data->PlatformsA, &data->PlatformsB})
        for (const auto& p : **list)
        {
            SCOPED_TRACE(Text(p->id));
            // One set serves both lists, so an id may not be repeated within a list nor appear in
            // both.
            EXPECT_TRUE(ids.insert(Text(p->id)).second);
            EXPECT_GE(p->Generation, 1);
            EXPECT_GT(p->StartSize, 0);
            EXPECT_GT(p->EndSize, 0);
            EXPECT_TRUE(p->Maker && p->name);
            ASSERT_TRUE(p->ReleaseDate && p->EndDate && p->GenreWeights && p->AudienceWeights);
            EXPECT_EQ(p->GenreWeights->values->Count(), 6);
            EXPECT_EQ(p->AudienceWeights->values->Count(), 3);
            for (double w : Values(p->GenreWeights->values))
                EXPECT_TRUE(IsContentWeight(w)) << w;
            for (double w : Values(p->AudienceWeights->values))
                EXPECT_TRUE(IsContentWeight(w)) << w;
            // An open end is a marker text and not a real date. It becomes week 1e9, later than
            // any release, so the order checks below work for it without turning the marker into
            // weeks.
            const bool openEnd = Text(p->EndDate->ToString()) == mrt::String::New(Game::PlatformCatalog::kOpenEndMarker)->ToUtf8();
            const double release = weekly->GetWeeksOf(p->ReleaseDate, true);
            const double end = openEnd ? 1e9 : weekly->GetWeeksOf(p->EndDate, true);
            EXPECT_LT(release, end);
            // Starts at the release and moves to each stage in turn. With a release in week 10,
            // stages in weeks 30 and 60 and an end in week 90 all pass; a second stage in week 30
            // fails, since each must be strictly later than the one before.
            double last = release;
            if (p->MarketStages)
                for (const auto& stage : *p->MarketStages)
                {
                    const double at = weekly->GetWeeksOf(stage->Date, true);
                    EXPECT_GT(at, last) << "stages are in order between release and end";
                    EXPECT_LT(at, end);
                    last = at;
                }
        }
    // Platforms that code picks out by id. Each must exist in one of the two lists, so renaming a
    // platform in the content needs the constant changed too.
    std::vector<const char16_t*> named = {Game::PlatformCatalog::kLeadingPlatformId, Game::ReviewCalculator::kSpecialPlatformId};
    for (const char16_t* id : Game::PlatformCatalog::kSmallSizesOnlyIds)
        named.push_back(id);
    for (const char16_t* id : named)
        EXPECT_TRUE(ids.count(mrt::String::New(id)->ToUtf8())) << mrt::String::New(id)->ToUtf8();
    // The review leaves the one platform of every era out of the generation
    // spread: it stays in its first generation all career long.
    for (const auto* list : {&data->PlatformsA, &data->PlatformsB})
        for (const auto& p : **list)
            if (Text(p->id) == mrt::String::New(Game::ReviewCalculator::kSpecialPlatformId)->ToUtf8())
            {
                EXPECT_EQ(p->Generation, 1);
            }
}

// First checks that each entry can be played, then builds the ids that the figure factory's texts
// can form and looks each one up, and last reads the entries that are used by position.
TEST_F(ContentDataTest, TheAssetRegistryHoldsEveryPartTheFigureFactoryComposes)
{
    using Game::FigureFactory;
    mrt::Ref<Game::AssetRegistry> assets = ContentTest::SettingsAs<Game::AssetRegistry>("AssetRegistry");
    // Entries are also read by position further down, so the number of entries has to be right
    // before anything else is worth checking.
    ASSERT_EQ(assets->Count(), Game::AssetRegistry::kEntryCount);
    std::set<std::string> ids;
    for (const auto& entry : *assets->entries)
    {
        ASSERT_TRUE(entry && entry->id);
        EXPECT_TRUE(ids.insert(Text(entry->id)).second) << Text(entry->id);
        EXPECT_GT(entry->clips->Count(), 0) << Text(entry->id);
        for (const auto& clip : *entry->clips)
            EXPECT_GT(clip->frames->Count(), 0) << Text(entry->id);
        EXPECT_GT(entry->frameRates->loop, 0) << Text(entry->id);
    }

    // Every pose of both seat layouts, every head and body number.
    std::vector<std::u16string> missing;
    // An asset id is a pose followed by a part. Four poses and two seat layouts make eight rounds,
    // and each round tries the base, two bodies, the clothing and 24 numbered parts, which gives
    // 192 numbered ids in all.
    for (const char16_t* pose : {FigureFactory::kKeyWork, FigureFactory::kKeyBreak, FigureFactory::kPrefixWorkAlt, FigureFactory::kPrefixIdle})
        for (const FigureFactory::PartTexts* t : {&FigureFactory::NormalParts(), &FigureFactory::AlternateParts()})
        {
            std::vector<std::u16string> parts = {t->base, t->bodyA, t->bodyB};
            for (const char16_t* cloth : t->clothing)
                parts.push_back(cloth);
            for (int32_t n = 1; n <= 12; ++n)
            {
                // Builds the numbered part from the layout's number text, the number in decimal
                // and a suffix. For 7 that is the number text, then "7", then the head or the
                // detail suffix; the pose is put in front only at the lookup.
                const std::u16string number = std::u16string(t->number) + std::u16string(mrt::Str(std::to_string(n))->View());
                parts.push_back(number + t->headSuffix);
                parts.push_back(number + t->detailSuffix);
            }
            // Missing ids are collected and not reported one by one, so a whole absent pose gives
            // one message and not dozens.
            for (const std::u16string& part : parts)
                if (!assets->FindById(mrt::String::New(std::u16string(pose) + part)))
                    missing.push_back(std::u16string(pose) + part);
        }
    // The message names the first missing id and counts the rest: with three missing it shows one
    // id "and 2 more". The empty string keeps front() from being called on an empty vector.
    EXPECT_TRUE(missing.empty()) << mrt::String::New(missing.empty() ? u"" : missing.front())->ToUtf8() << " and " << missing.size() - 1
                                 << " more";
    // The positions the office reads by number.
    std::vector<int32_t> positions = {0, 1, 2, 3, 66, 100, 101};
    // The range includes its last position, hence the <=.
    for (int32_t p = Game::AssetRegistry::kEffectFirst; p <= Game::AssetRegistry::kEffectLast; ++p)
        positions.push_back(p);
    for (int32_t p : positions)
        EXPECT_TRUE(assets->EntryAt(p) && assets->EntryAt(p)->id) << p;
}

// The player-data builder sets the settings assets' values with the engine's
// JSON overwrite; every settings file must read that way too.
TEST_F(ContentDataTest, TheSettingsValuesReadThroughTheEnginesJsonOverwrite)
{
    // Fills an object that already exists instead of making a new one. The class name doubles as
    // the file name: "GameConfig" reads settings/GameConfig.json.
    auto overwrite = [](const char* className, const mrt::Ref<mrt::Object>& target) {
        VezozEngine::JsonUtility::FromJsonOverwrite(mrt::String::FromUtf8(ContentTest::ReadContent(std::string("settings/") + className + ".json")),
                                                    target);
        return target;
    };
    // The typed references are kept beside the table below. Both refer to the same objects, so
    // what the loop writes through the untyped ones can be checked here field by field.
    auto rules = mrt::New<Game::RulesSettings>();
    auto development = mrt::New<Game::DevelopmentSettings>();
    auto balancing = mrt::New<Game::BalancingSettings>();
    auto config = mrt::New<Game::GameConfig>();
    auto trainings = mrt::New<Game::TrainingCatalog>();
    auto assets = mrt::New<Game::AssetRegistry>();
    const std::pair<const char*, mrt::Ref<mrt::Object>> files[] = {{"RulesSettings", rules},   {"DevelopmentSettings", development},
                                                                    {"BalancingSettings", balancing}, {"GameConfig", config},
                                                                    {"TrainingCatalog", trainings},   {"AssetRegistry", assets}};
    for (const auto& [name, target] : files)
    {
        SCOPED_TRACE(name);
        // A file that throws is recorded under its name and the remaining ones are still read.
        try
        {
            overwrite(name, target);
        }
        catch (const mrt::Thrown<mrt::Exception>& e)
        {
            ADD_FAILURE() << Text(e.Get()->GetMessage());
        }
    }
    // Reading without an exception does not show that any field was filled. Each of the six
    // objects therefore has at least one value compared with what its file holds, and changing
    // such a value in the content means changing it here.
    EXPECT_EQ(development->UnitAmount, 2500);
    EXPECT_EQ(rules->ProgressScale, 9);
    EXPECT_EQ(balancing->CustomPlatformLifetime, 260.0);
    EXPECT_EQ(Text(config->AnalysisResearchItem), "game_analysis");
    ASSERT_TRUE(trainings->definitions);
    EXPECT_EQ(trainings->definitions->Count(), 14);
    ASSERT_TRUE(assets->entries);
    // Asserted before an entry is read by its position. Entry 33 is then checked by id and by
    // number of clips, which shows that the nested lists were filled and that the order was kept.
    ASSERT_EQ(assets->Count(), Game::AssetRegistry::kEntryCount);
    EXPECT_EQ(Text(assets->EntryAt(33)->id), "work_base");
    EXPECT_EQ(assets->EntryAt(33)->clips->Count(), 4);
    EXPECT_EQ(errors, std::vector<std::string>{});
}

}  // namespace ContentDataTestsFile
