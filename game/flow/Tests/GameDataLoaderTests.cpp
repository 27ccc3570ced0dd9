/*
 * Checks that loading the game data is all or nothing: three texts are parsed into objects the
 * caller already holds, and the wiring steps run only when the whole load succeeds. The fixture
 * gives the loader a registry, two data objects, three good texts and three callbacks that write
 * their names into one shared list. A test swaps a text or a target, calls LoadGameData, then
 * reads the held objects, the step list and the error. The tests that loop over bad texts call
 * Reset before each case, because loader, targets and list are shared by the whole test body. One
 * test leaves the loader out and copies a snapshot into the registry directly.
 */
#include <gtest/gtest.h>

#include "game/flow/GameDataLoader.h"
#include "game/model/data/GenreWeightTable.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/data/DevelopmentConfig.h"
#include "game/rules/GameDataSnapshot.h"
#include "game/rules/PlatformCatalog.h"
#include "testing/TestClasses.h"

namespace
{
    // A data object with a date and a genre table, as the second and third texts hold.
    class DatedData final : public mrt::Object, public Game::IGameData
    {
        MRT_CLASS(DatedData, mrt::Object)
    public:
        mrt::Ref<Game::GameDate> start;
        mrt::Ref<Game::GenreWeightTable> weights;
        // Copies the references, not the date and the table behind them, so source and target
        // share both afterwards. The cast is unchecked: target has to be a DatedData.
        void CopyDataInto(mrt::Object* target) override
        {
            auto* other = static_cast<DatedData*>(target);
            other->start = start;
            other->weights = weights;
        }
        static void Bind(mrt::ClassBuilder<DatedData>& c)
        {
            // These names are the keys used in the JSON texts of the fixture, so a rename here has
            // to be made there too.
            c.Field("start", &DatedData::start);
            c.Field("weights", &DatedData::weights);
        }
    };

    class GameDataLoaderTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            EngineFixture::SetUp();
            // Registered before Reset, which creates the first DatedData objects.
            TestClasses::Register("GameDataLoaderTests.dll", [](mrt::Assembly& a) { a.Register<DatedData>("GameDataLoaderTest", "DatedData"); });
            Reset();
        }
        // Gives a case new targets, the good texts and an empty step list, so that nothing an
        // earlier case loaded or broke can decide the next result.
        void Reset()
        {
            registry = mrt::New<Game::GameDataRegistry>();
            second = mrt::New<DatedData>();
            third = mrt::New<DatedData>();
            steps.clear();
            // A new loader also drops the error and the replaced texts of the case before.
            loader = Game::GameDataLoader();
            loader.registry = registry;
            loader.secondData = second;
            loader.thirdData = third;
            // The object outside researchItems does not count as a list entry: the first test
            // expects two items, not three.
            loader.registryText = {"registry data", R"({"D2": {"Id": "first"}, "researchItems": [{"Id": "a"}, {"Id": "b"}]})"};
            // A date reads year/month/week, so "2/3/4" is year 2, month 3, week 4.
            loader.secondText = {"secondary data", R"({"start": "2/3/4", "weights": [1, 0.9, 0.8, 0.7, 0.6, 0.5]})"};
            loader.thirdText = {"injected data", R"({"start": "2/3/4"})"};
            loader.wireRegistry = [this] { steps.push_back("registry"); };
            loader.wireSecond = [this] { steps.push_back("second"); };
            loader.injectThird = [this] { steps.push_back("third"); };
        }
        mrt::Ref<Game::GameDataRegistry> registry;
        mrt::Ref<DatedData> second;
        mrt::Ref<DatedData> third;
        Game::GameDataLoader loader;
        std::vector<std::string> steps;
    };
}

TEST_F(GameDataLoaderTest, TheTextsFillTheHeldObjectsThenTheyAreWiredInOrder)
{
    // A second reference to the same registry, taken before the load. If the loader put a new
    // registry in its place, this one would stay empty and the checks below would fail.
    mrt::Ref<Game::GameDataRegistry> heldBefore = registry;
    ASSERT_TRUE(loader.LoadGameData()) << loader.error;
    EXPECT_EQ(steps, (std::vector<std::string>{"registry", "second", "third"}));
    ASSERT_EQ(heldBefore->researchItems->Count(), 2) << "a holder from before sees the loaded content";
    EXPECT_TRUE(heldBefore->FindResearchItem(mrt::Str("b")));
    ASSERT_TRUE(heldBefore->AdvancedDevelopmentItem);
    for (const auto& data : {second, third})
    {
        ASSERT_TRUE(data->start);
        EXPECT_EQ(data->start->year, 2);
        EXPECT_EQ(data->start->month, 3);
        EXPECT_EQ(data->start->week, 4);
    }
    ASSERT_TRUE(second->weights);
    ASSERT_EQ(second->weights->values->Count(), 6);
    // The index starts at 0, so 5 is the last of the six weights.
    EXPECT_EQ(second->weights->GetWeight(5), 0.5);
}

TEST_F(GameDataLoaderTest, ADamagedTextStopsWithItsNameAndChangesNothing)
{
    // The member pointer picks which of the loader's three texts the case replaces.
    struct Case { Game::GameDataText Game::GameDataLoader::*text; const char* json; const char* name; };
    // Two texts are broken JSON, cut off before they close. The other two are well formed but hold
    // a value of the wrong kind: a month that is no number, and an object where the weights need a
    // list.
    for (const Case& c : {Case{&Game::GameDataLoader::registryText, "{\"D2\": ", "registry data"},
                          Case{&Game::GameDataLoader::secondText, R"({"start": "2/x/4"})", "secondary data"},
                          Case{&Game::GameDataLoader::thirdText, R"({"start": 7)", "injected data"},
                          Case{&Game::GameDataLoader::secondText, R"({"weights": {"a": 1}})", "secondary data"}})
    {
        Reset();
        loader.*(c.text) = {c.name, c.json};
        EXPECT_FALSE(loader.LoadGameData()) << c.json;
        EXPECT_NE(loader.error.find(c.name), std::string::npos) << loader.error;
        EXPECT_TRUE(steps.empty()) << c.json;
        // In the cases that damage another text the registry text is good and holds two items, so
        // 0 shows that it was not copied ahead of the others.
        EXPECT_EQ(registry->researchItems->Count(), 0) << c.json;
        // Tells most in the third case: the second text is good and has a date there, yet the
        // failure of the third keeps it out of the object.
        EXPECT_FALSE(second->start) << c.json;
    }
}

TEST_F(GameDataLoaderTest, ANullDesignatedItemLeavesItsRegistrySlotNull)
{
    // The slot starts filled, so finding it null afterwards proves that the copy writes nulls too
    // and does not skip them.
    registry->AdvancedDevelopmentItem = mrt::New<Game::ResearchItem>();
    auto snapshot = mrt::New<Game::GameDataSnapshot>();
    snapshot->TeamLeadsItem = mrt::New<Game::ResearchItem>();
    snapshot->CopyInto(registry.Get());
    EXPECT_FALSE(registry->AdvancedDevelopmentItem);
    EXPECT_EQ(registry->TeamLeadsItem.Get(), snapshot->TeamLeadsItem.Get());
    ASSERT_TRUE(registry->researchItems) << "lists stay walkable";
    EXPECT_EQ(registry->researchItems->Count(), 0);
}

TEST_F(GameDataLoaderTest, TheGameTypesReadTheirTextsAndKeepTheirIdentity)
{
    auto config = mrt::New<Game::DevelopmentConfig>();
    auto catalogue = mrt::New<Game::PlatformCatalog>();
    // The two game types replace the fixture's DatedData targets, so their texts have to be
    // replaced with them.
    loader.secondData = config;
    loader.thirdData = catalogue;
    loader.secondText = {"SecondaryData", R"({"stage1Items": [{"id": "area_engine", "genreWeights": [1, 0.9, 0.8, 0.7, 0.6, 0.5]}]})"};
    loader.thirdText = {"InjectedData", R"({"PlatformsA": [{"id": "pc", "Generation": 1, "ReleaseDate": "2/3/4",
                                           "GenreWeights": [1, 1, 1, 0.9, 0.8, 0.7], "AudienceWeights": [0.8, 1, 0.9]}]})"};
    ASSERT_TRUE(loader.LoadGameData()) << loader.error;
    ASSERT_EQ(config->stage1Items->Count(), 1);
    EXPECT_EQ(config->stage1Items->Count(), 1);
    EXPECT_EQ(config->stage2Items->Count(), 0) << "a group the text leaves out is empty";
    ASSERT_EQ(catalogue->PlatformsA->Count(), 1);
    const mrt::Ref<Game::Platform> pc = (*catalogue->PlatformsA)[0];
    EXPECT_EQ(pc->ReleaseDate->year, 2);
    EXPECT_EQ(pc->ReleaseDate->month, 3);
    EXPECT_EQ(pc->ReleaseDate->week, 4);
    EXPECT_EQ(pc->GenreWeights->values->Count(), 6);
}

TEST_F(GameDataLoaderTest, ValuesTheRulesCannotUseStopTheLoadWithWhatIsWrong)
{
    struct Case { Game::GameDataText Game::GameDataLoader::*text; const char* json; const char* expected; };
    const char* platform = R"({"PlatformsA": [{"id": "pc", "Generation": %s, "ReleaseDate": "1/1/1", "GenreWeights": %s}]})";
    auto platformText = [&](const char* generation, const char* weights) {
        std::string s(platform);
        // Each replace takes the first "%s" still left, so the generation has to go in before the
        // weights.
        s.replace(s.find("%s"), 2, generation);
        s.replace(s.find("%s"), 2, weights);
        return s;
    };
    // Both strings are named variables because the cases keep only their c_str pointers, which
    // must stay valid through the loop.
    const std::string generationZero = platformText("0", "[1, 1, 1, 1, 1, 1]");
    const std::string fiveWeights = platformText("1", "[1, 1, 1, 1, 1]");
    for (const Case& c : {Case{&Game::GameDataLoader::thirdText, generationZero.c_str(), "generation 0"},
                          Case{&Game::GameDataLoader::thirdText, fiveWeights.c_str(), "5 numbers, not 6"},
                          Case{&Game::GameDataLoader::secondText, R"({"stage1Items": [{"genreWeights": [1, 1, 1, 1, 1, 1]}]})", "no key"},
                          Case{&Game::GameDataLoader::registryText, R"({"researchItems": [{"Id": "a"}], "designatedIds": {"D2": "b"}})",
                               "D2 'b' is not among"},
                          Case{&Game::GameDataLoader::registryText, R"({"researchItems": [{"Id": "a"}], "optionalIds": ["a", "c"]})",
                               "optional item 'c' is not among"}})
    {
        Reset();
        loader.secondData = mrt::New<Game::DevelopmentConfig>();
        loader.thirdData = mrt::New<Game::PlatformCatalog>();
        // An empty object loads without complaint, so only the case's own text can cause the
        // failure. The texts from Reset are written for DatedData, not for these types.
        loader.secondText.text = "{}";
        loader.thirdText.text = "{}";
        (loader.*(c.text)).text = c.json;
        EXPECT_FALSE(loader.LoadGameData()) << c.json;
        EXPECT_NE(loader.error.find(c.expected), std::string::npos) << loader.error;
        EXPECT_TRUE(steps.empty()) << "nothing is wired";
        EXPECT_EQ(registry->researchItems->Count(), 0) << "nothing changes";
    }
}
