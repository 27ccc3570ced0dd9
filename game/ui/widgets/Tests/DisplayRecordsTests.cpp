/*
 * Checks two small data types: the values a fresh skill change starts with, and the copying of a
 * holder's action slots into a staff action catalogue. The fixture registers the widget test
 * classes before the base set-up runs.
 */
#include <gtest/gtest.h>

#include "Platform/ManagedRuntime/Exception.h"
#include "game/flow/StaffActionCatalog.h"
#include "game/ui/widgets/DisplayRecords.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

namespace DisplayRecordsTestsFile
{
    using namespace WidgetTest;

    class DisplayRecordsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            GameWidgetTest::RegisterTestClasses();
            WidgetFixture::SetUp();
        }
    };

    TEST_F(DisplayRecordsTest, ASkillChangeThatNoSkillMatchedKeepsItsDefaults)
    {
        const mrt::Ref<Game::SkillChangeRecord> record = mrt::New<Game::SkillChangeRecord>();
        EXPECT_FALSE(record->target);
        EXPECT_EQ(record->before, 100.0);
        EXPECT_EQ(record->after, 105.0);
        EXPECT_EQ(record->amount, 5.0);
    }

    TEST_F(DisplayRecordsTest, TheHolderFillsTheCataloguesSlotsInOrder)
    {
        const mrt::Ref<Game::ActionSlotsHolder> holder = mrt::New<Game::ActionSlotsHolder>();
        // Fills every second slot, so the copy meets set and null entries alike. Index 22 gets the
        // id "action_23", the one read back below.
        for (size_t i = 0; i < holder->actions.size(); i += 2)
        {
            holder->actions[i] = mrt::New<Game::ResearchItem>();
            holder->actions[i]->Id = mrt::Str("action_" + std::to_string(i + 1));
        }
        const mrt::Ref<Game::StaffActionCatalog> catalogue = mrt::New<Game::StaffActionCatalog>();
        // Slot 2 is index 1, which the holder leaves null: the copy has to overwrite this item
        // with null, not skip it.
        catalogue->Slot(2) = mrt::New<Game::ResearchItem>();
        holder->CopyTo(*catalogue);
        for (int32_t n = 1; n <= Game::ActionSlotsHolder::kSlotCount; ++n)
            EXPECT_EQ(catalogue->Slot(n).Get(), holder->actions[static_cast<size_t>(n - 1)].Get()) << n;
        EXPECT_EQ(mrt::ToUtf8(catalogue->Slot(23)->Id), "action_23");
        EXPECT_THROW(holder->CopyFrom(*catalogue), mrt::Thrown<mrt::NotImplementedException>);
    }
}
