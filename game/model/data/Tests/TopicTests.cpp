/*
 * Sends topic references through a serializer and back: writing must leave only the id, and
 * reading must find the topic again in the world's registry. The converter is injected before it
 * is used, because its lookup goes through the injected registry.
 */
#include <gtest/gtest.h>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/Topic.h"

// This file's own names: its test program compiles as one unit.
namespace TopicTestsFile
{

using Game::Topic;

namespace
{
    class TopicTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;
    };
}

TEST_F(TopicTest, AReferenceIsSavedAsItsIdAndReadBackAsTheRegistrysObject)
{
    auto shared = mrt::New<Topic>(mrt::Str("t-space"), mrt::Str("topic_space"));
    // Placed ahead of the shared topic, so a lookup that just took the first entry would fail.
    world.data->topics->Add(mrt::New<Topic>(mrt::Str("t-other"), mrt::Str("topic_other")));
    world.data->topics->Add(shared);
    auto converter = mrt::New<Game::TopicRefConverter>();
    world.container->Inject(converter);
    ASSERT_EQ(converter->topicRegistry.Get(), world.data.Get());

    jsonser::JsonSerializer s({converter});
    auto list = mrt::List<mrt::Ref<Topic>>::From({shared, shared, nullptr});
    const std::string text = s.Serialize(list);
    EXPECT_EQ(text, R"([{"id":"t-space"},{"id":"t-space"},null])");

    auto back = mrt::Cast<mrt::List<mrt::Ref<Topic>>>(s.Deserialize(text, mrt::TypeOf<mrt::List<mrt::Ref<Topic>>>::Get()));
    ASSERT_EQ(back->Count(), 3);
    // Compares addresses, so a new topic with an equal id would not pass.
    EXPECT_EQ((*back)[0].Get(), shared.Get());
    EXPECT_EQ((*back)[1].Get(), shared.Get());
    EXPECT_FALSE((*back)[2]);

    // Drops earlier log output, so the emptiness check below speaks only for the two failed
    // lookups.
    TakeLog();
    auto lost = s.Deserialize(R"([{"id":"t-gone"},{}])", mrt::TypeOf<mrt::List<mrt::Ref<Topic>>>::Get());
    auto lostList = mrt::Cast<mrt::List<mrt::Ref<Topic>>>(lost);
    ASSERT_EQ(lostList->Count(), 2);
    EXPECT_FALSE((*lostList)[0]) << "an unknown id reads as nothing";
    EXPECT_FALSE((*lostList)[1]);
    EXPECT_TRUE(TakeLog().empty());
    // A bare string is neither null nor an object, so the converter throws where an unknown id
    // would quietly give null.
    EXPECT_THROW(s.Deserialize(R"(["t-space"])", mrt::TypeOf<mrt::List<mrt::Ref<Topic>>>::Get()), jsonser::JsonException::Throwable);
}

}  // namespace TopicTestsFile
