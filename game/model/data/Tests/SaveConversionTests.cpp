/*
 * Checks how save records turn into research objects and back, and that a one-time log reports
 * once. Items are put into the test world's catalogue first, because the converters taken from the
 * world's container look ids up there when a record is read. A record carries ids, so what comes
 * back is the catalogue's own object and depends on what the catalogue holds at that moment.
 */
#include <gtest/gtest.h>

#include "game/model/data/SaveConversion.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/data/GameDataRegistry.h"

namespace
{
    class SaveConversionTest : public EngineTest::EngineFixture
    {
    protected:
        ModelTest::World world;
        // The item enters the catalogue under its id, and the returned reference lets a test
        // compare by identity, not by equal contents.
        mrt::Ref<Game::ResearchItem> Add(const char* id)
        {
            auto item = mrt::New<Game::ResearchItem>();
            item->Id = mrt::Str(id);
            world.data->researchItems->Add(item);
            return item;
        }
    };
}

TEST_F(SaveConversionTest, ABundleLosesOnlyTheItemsTheCatalogueNoLongerKnows)
{
    auto a = Add("a");
    auto b = Add("b");
    auto bundle = mrt::New<Game::ResearchBundle>();
    bundle->number = 3;
    bundle->name = mrt::Str("Engine III");
    bundle->items->Add(a);
    bundle->items->Add(b);
    auto converter = world.container->Resolve<Game::ResearchBundleConverter>();
    mrt::Ref<Game::ResearchBundleSaveRecord> record = converter->ToRecord(bundle);
    ASSERT_EQ(record->items->Count(), 2);
    EXPECT_EQ((*record->items)[1]->ToUtf8(), "b");
    EXPECT_EQ(record->number, 3);

    // The record still lists "a" and "b". Taking "b" out of the catalogue between the two
    // conversions leaves one item of two, while number and name come through unchanged.
    world.data->researchItems->Remove(b);
    mrt::Ref<Game::ResearchBundle> back = converter->FromRecord(record);
    EXPECT_EQ(back->number, 3);
    EXPECT_EQ(back->get_Name()->ToUtf8(), "Engine III");
    ASSERT_EQ(back->items->Count(), 1);
    EXPECT_EQ((*back->items)[0].Get(), a.Get()) << "the catalogue's own item";

    // A null entry in the bundle is not skipped like an unknown id: ToRecord throws.
    bundle->items->Add(nullptr);
    EXPECT_THROW(converter->ToRecord(bundle), mrt::NullReferenceException::Throwable);
}

TEST_F(SaveConversionTest, ASavedValueLandsOnTheSharedCatalogueItem)
{
    auto item = Add("v");
    auto converter = world.container->Resolve<Game::ResearchValueConverter>();
    auto first = mrt::New<Game::SavedResearchValue>();
    first->id = mrt::Str("v");
    first->value = 4;
    auto second = mrt::New<Game::SavedResearchValue>();
    second->id = mrt::Str("v");
    second->value = 9;
    EXPECT_EQ(converter->FromRecord(first).Get(), item.Get());
    EXPECT_EQ(converter->FromRecord(second).Get(), item.Get());
    EXPECT_EQ(item->SavedValue, 9) << "a later load overwrites the shared value";
    EXPECT_EQ(converter->ToRecord(item)->value, 9);
    second->id = mrt::Str("missing");
    EXPECT_FALSE(converter->FromRecord(second));
    // The item is stored as "v", so "V" finds nothing: ids are case-sensitive.
    EXPECT_FALSE(world.container->Resolve<Game::ResearchIdConverter>()->FindById(mrt::Str("V"))) << "ordinal";
}

TEST_F(SaveConversionTest, AOneTimeLogWritesOnce)
{
    auto once = mrt::New<Game::OneTimeLog>();
    once->logger = TallowinCommonCore::Logger::For<Game::OneTimeLog>();
    // The result is dropped so that the count below covers the two reports alone.
    TakeLog();
    once->Report(nullptr, mrt::Str("panel shown twice"));
    once->Report(nullptr, mrt::Str("panel shown twice"));
    int lines = 0;
    for (const std::string& line : TakeLog())
        lines += line.find("panel shown twice") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(once->armed);
}
