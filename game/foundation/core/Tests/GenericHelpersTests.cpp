/*
 * Checks the game's list, mapping and component helpers, and the framework's callback helpers, by
 * their results and by the warnings they write. TakeLog hands over the lines written since it was
 * last called and leaves none behind. A test therefore calls it once just before the step it
 * judges, to drop earlier lines, and again after it. The fixture registers the Marker component
 * and makes the log channel that the helpers are given.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/foundation/core/GenericHelpers.h"
#include "managed/common-framework/Core/CommonUtils.h"
#include "game/foundation/core/Tests/GameTestSupport.h"

// This file's own names: its test program compiles as one unit.
namespace GenericHelpersTestsFile
{

using Game::GenericHelpers;
using TallowinCommonCore::CommonUtils;
using VezozEngine::Transform;

namespace
{
    class Marker final : public VezozEngine::MonoBehaviour
    {
        MRT_CLASS(Marker, VezozEngine::MonoBehaviour)
    };

    class GenericHelpersTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // A static initializer runs once per program, so Marker is registered a single time
            // although SetUp runs for each test.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<Marker>("GameTests", "Marker");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
            log = TallowinCommonCore::Logger::For<Marker>();
        }
        // Uses up the whole log, not just the lines that match. To count two different texts from
        // the same step, take the lines once and search them, as the mapping test does.
        int Count(const std::string& fragment)
        {
            int n = 0;
            for (const std::string& line : TakeLog())
                n += line.find(fragment) != std::string::npos;
            return n;
        }
        // The objects are named item0, item1 and so on; the asset index test looks one up by that
        // name.
        mrt::Ref<mrt::List<mrt::Ref<Transform>>> Transforms(int count)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<Transform>>>();
            for (int i = 0; i < count; ++i)
                list->Add(NewGameObject(("item" + std::to_string(i)).c_str())->get_transform());
            return list;
        }
        mrt::Ref<TallowinCommonCore::Logger> log;
    };
}

// The game's result callbacks go through the framework's forms.
TEST_F(GenericHelpersTest, SafeInvokeWithANullActionWritesOneWarning)
{
    TakeLog();
    CommonUtils::SafeInvokeWithArg<int32_t>(nullptr, 5);
    std::vector<std::string> lines = TakeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(CommonUtils::kNullActionWarning), std::string::npos) << lines[0];

    int got = 0;
    CommonUtils::SafeInvokeWithArg<int32_t>(mrt::Action<int32_t>::FromCallable([&got](int32_t v) { got = v; }), 5);
    EXPECT_EQ(got, 5);
    // The type arguments are spelled out because a null action gives the compiler nothing to
    // deduce them from.
    CommonUtils::SafeInvokeWithArgs<mrt::Ref<mrt::String>, double>(nullptr, nullptr, 1.0);
    EXPECT_EQ(TakeLog().size(), 1u);
    EXPECT_EQ((CommonUtils::InvokeIfSetWithArg<mrt::Ref<mrt::String>, int32_t>(nullptr, 3)), nullptr);
    EXPECT_TRUE(TakeLog().empty()) << "the quiet form writes nothing";
}

TEST_F(GenericHelpersTest, ListEditsKeepPositions)
{
    auto list = mrt::List<int32_t>::From({1, 2, 3});
    // The second argument is the value to look for, not an index: replacing 2 changes the middle
    // entry, while index 2 would have changed the 3.
    GenericHelpers::ReplaceItem(list, 2, 9);
    EXPECT_EQ(std::vector<int32_t>(list->begin(), list->end()), (std::vector<int32_t>{1, 9, 3}));
    // A value that is not in the list changes nothing and is not appended.
    GenericHelpers::ReplaceItem(list, 4, 8);
    EXPECT_EQ(std::vector<int32_t>(list->begin(), list->end()), (std::vector<int32_t>{1, 9, 3}));
    // This also goes by value: 1 leaves the front and the others close up, giving 9, 3, 1.
    GenericHelpers::MoveItemToEnd(list, 1);
    EXPECT_EQ(std::vector<int32_t>(list->begin(), list->end()), (std::vector<int32_t>{9, 3, 1}));
    GenericHelpers::MoveItemToEnd(list, 7);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_THROW(GenericHelpers::ReplaceItem(mrt::Ref<mrt::List<int32_t>>(), 1, 2), mrt::NullReferenceException::Throwable);
}

TEST_F(GenericHelpersTest, SetActiveUpToShowsAPrefix)
{
    auto items = Transforms(3);
    // The number is the last index to show, inclusive, so -1 hides all, 0 shows the first item
    // alone, and 99 is past the end and shows all three.
    GenericHelpers::SetActiveUpTo(items, -1);
    for (const auto& t : *items)
        EXPECT_FALSE(t->get_gameObject()->get_activeSelf());
    GenericHelpers::SetActiveUpTo(items, 0);
    EXPECT_TRUE((*items)[0]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE((*items)[1]->get_gameObject()->get_activeSelf());
    GenericHelpers::SetActiveUpTo(items, 99);
    for (const auto& t : *items)
        EXPECT_TRUE(t->get_gameObject()->get_activeSelf());
}

TEST_F(GenericHelpersTest, MappingLogsEachSurplusOrMissingItem)
{
    auto records = mrt::New<mrt::List<mrt::Ref<mrt::String>>>();
    for (const char* name : {"a", "b", "c", "d"})
        records->Add(mrt::Str(name));
    // The records are now a, null, b, c, d. Items are matched by position, so the null uses up
    // item 1, b gets item 2, and nothing is left for c and d.
    records->Insert(1, nullptr);
    auto items = Transforms(3);
    TakeLog();
    auto map = GenericHelpers::MapRecordsToItems(records, items, log);
    EXPECT_EQ(map->Count(), 2) << "a and b; the null record took index 1";
    EXPECT_EQ(map->Get(mrt::Str("b")), (*items)[2]);
    std::vector<std::string> lines = TakeLog();
    int nulls = 0, surplus = 0;
    for (const std::string& line : lines)
    {
        nulls += line.find("A record of the list is null") != std::string::npos;
        surplus += line.find("No item for record") != std::string::npos;
    }
    EXPECT_EQ(nulls, 1);
    EXPECT_EQ(surplus, 2) << "c and d have no item";

    // The list keeps its entry for the destroyed object, so the item counts as missing because it
    // is destroyed and not because its reference is null.
    DestroyNow((*items)[0]->get_gameObject());
    (void)GenericHelpers::MapRecordsToItems(records, items, log);
    // The second mapping also reports the null record and the two surplus ones again; counting by
    // text leaves those out.
    EXPECT_EQ(Count("The item of record is missing: a"), 1);
}

TEST_F(GenericHelpersTest, CountsAndAssetIndexLogWhatIsWrong)
{
    auto three = mrt::List<int32_t>::From({1, 2, 3});
    TakeLog();
    GenericHelpers::ExpectCount(three, 3, mrt::Str("slots"), log);
    EXPECT_TRUE(TakeLog().empty());
    GenericHelpers::ExpectCount(three, 4, mrt::Str("slots"), log);
    EXPECT_EQ(Count("Expected 4 entries in slots"), 1);

    auto assets = Transforms(2);
    // A null asset is reported and skipped, so the two real ones are still indexed.
    assets->Add(nullptr);
    auto index = mrt::New<mrt::Dictionary<mrt::Ref<mrt::String>, mrt::Ref<Transform>>>();
    GenericHelpers::IndexAssetsByName(assets, index, mrt::Str("icons"), log);
    EXPECT_EQ(index->Count(), 2);
    EXPECT_TRUE(index->ContainsKey(mrt::Str("item1")));
    EXPECT_EQ(Count("Asset missing in list icons"), 1);
}

TEST_F(GenericHelpersTest, AddComponentIfMissingAddsOnce)
{
    mrt::Ref<VezozEngine::GameObject> go = NewGameObject("holder");
    GenericHelpers::AddComponentIfMissing<Marker>(go->get_transform());
    mrt::Ref<Marker> first = go->GetComponent<Marker>();
    ASSERT_TRUE(VezozEngine::Object::op_Implicit(first));
    GenericHelpers::AddComponentIfMissing<Marker>(go->get_transform());
    // Counts the components, since GetComponent alone could not tell one Marker from two.
    EXPECT_EQ(go->GetComponents(mrt::TypeOf<Marker>::Get()->GetTypeObject())->Length(), 1);
    // A null transform must be ignored quietly; an exception here would fail the test.
    GenericHelpers::AddComponentIfMissing<Marker>(nullptr);
}

}  // namespace GenericHelpersTestsFile
