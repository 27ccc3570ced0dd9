/*
 * Checks how progress entries turn a record into a fill, texts, a done object and an icon, and how
 * a staff entry adds a face. The fixture assembles entries by hand around a sprite source that
 * hands out sprites by id. Tests build a record, pass it to Show and read the widgets back.
 * Entries are shown several times in a row, because what one use leaves behind matters to the
 * next.
 */
#include <gtest/gtest.h>

#include "game/foundation/ui/VectorImage.h"
#include "game/model/data/ModelRecords.h"
#include "game/model/data/ResearchItem.h"
#include "game/model/staff/Character.h"
#include "game/ui/lists/ProgressEntries.h"
#include "game/ui/widgets/StaffStatsCard.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/ui/Core/Image.h"

namespace ProgressEntriesTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    class ProgressEntriesTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
        }
        // Works for any entry type with these four fields and returns the entry as its own type,
        // so the caller can go on to set the fields that only that type has.
        template <class Entry> mrt::Ref<Entry> Parts(const mrt::Ref<VE::GameObject>& go, const mrt::Ref<Entry>& entry)
        {
            entry->fill = UiObject("Fill", go)->AddComponent<VUI::Image>();
            entry->titleText = UiObject("Title", go)->AddComponent<MTX_CanvasText>();
            entry->valueText = UiObject("Value", go)->AddComponent<MTX_CanvasText>();
            entry->doneObject = UiObject("Done", go);
            return entry;
        }
        mrt::Ref<Game::ItemProgressEntry> ItemEntry()
        {
            mrt::Ref<VE::GameObject> go = UiObject("Item");
            auto entry = Parts(go, go->AddComponent<Game::ItemProgressEntry>());
            entry->icon = UiObject("Icon", go)->AddComponent<Game::VectorImage>();
            entry->assets = sprites;
            return entry;
        }
        // The item is a plain object, so a test can pass null, a string or a real data record. The
        // done value is fixed at 40 so that its copy in the entry can be checked.
        static mrt::Ref<Game::ProgressRecord> Record(const mrt::Ref<mrt::Object>& item, int32_t percent, double value)
        {
            auto r = mrt::New<Game::ProgressRecord>();
            r->item = item;
            r->title = mrt::Str("research_engine");
            r->percent = percent;
            r->value = value;
            r->doneValue = 40;
            return r;
        }
        static std::string S(const mrt::Ref<VE::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }
        mrt::Ref<SpritesById> sprites;
    };

    // The fill is the percentage divided by 100 and held between 0 and 1: 150 gives 1, 99 gives
    // 0.99 and -20 gives 0. The done object needs the full 100, so at 99 it stays off.
    TEST_F(ProgressEntriesTest, TheFillIsClampedAndTheDoneObjectShowsFromFullOn)
    {
        mrt::Ref<Game::ItemProgressEntry> entry = ItemEntry();
        struct Case
        {
            int32_t percent;
            float fill;
            bool done;
        };
        // The same entry serves all the cases. It is done at 100 and not at 99, so Show has to
        // switch the done object off again as well as on.
        for (const Case& c : {Case{150, 1.0f, true}, Case{100, 1.0f, true}, Case{99, 0.99f, false}, Case{0, 0.0f, false}, Case{-20, 0.0f, false}})
        {
            SCOPED_TRACE(c.percent);
            entry->Show(Record(nullptr, c.percent, 12.8));
            EXPECT_FLOAT_EQ(entry->fill->get_fillAmount(), c.fill);
            EXPECT_EQ(entry->doneObject->get_activeSelf(), c.done);
            // 12.8 becomes 12, where rounding would give 13. The number follows directly on the
            // caption's key.
            EXPECT_EQ(S(entry->valueText), "progress_row_value12") << "the caption and the floored value";
            EXPECT_EQ(entry->doneValue, 40);
        }
        EXPECT_EQ(S(entry->titleText), "research_engine");
    }

    // A research item and a data record give their icons; anything else
    // keeps the icon of the entry's last use.
    TEST_F(ProgressEntriesTest, AnItemThatIsNoDataRecordKeepsThePreviousIcon)
    {
        mrt::Ref<Game::ItemProgressEntry> entry = ItemEntry();
        auto item = mrt::New<Game::ResearchItem>();
        item->Id = mrt::Str("engine_2d");
        entry->Show(Record(item, 50, 1));
        // Kept so that the next two fills can be compared with exactly this sprite.
        const mrt::Ref<VE::Sprite> research = entry->icon->get_sprite();
        EXPECT_EQ(research.Get(), sprites->sprites["engine_2d"].Get());
        entry->Show(Record(mrt::Str("a plain text"), 50, 1));
        EXPECT_EQ(entry->icon->get_sprite().Get(), research.Get());
        entry->Show(Record(nullptr, 50, 1));
        EXPECT_EQ(entry->icon->get_sprite().Get(), research.Get());
        // A different id after two fills that changed nothing shows that the icon still follows
        // the next usable item.
        auto area = mrt::New<Game::ConfigurationItem>();
        area->id = mrt::Str("graphics");
        entry->Show(Record(area, 50, 1));
        EXPECT_EQ(entry->icon->get_sprite().Get(), sprites->sprites["graphics"].Get());
    }

    // The two calls share the work: Show fills the texts, the bar and the done object from the
    // record, and ShowCharacter fills the face from the member. The record's item is null, so the
    // face cannot come from it.
    TEST_F(ProgressEntriesTest, AStaffEntryShowsItsTitleAsItStandsAndTheMembersFace)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Staff");
        auto entry = Parts(go, go->AddComponent<Game::StaffProgressEntry>());
        mrt::Ref<VE::GameObject> faceObject = UiObject("Face", go);
        entry->face = faceObject->AddComponent<Game::StaffFaceWidget>();
        // The face widget has its own sprite source, separate from the entry, and needs it before
        // ShowCharacter can give it a picture.
        entry->face->assets = sprites;
        entry->face->faceImage = UiObject("FaceImage", faceObject)->AddComponent<VUI::Image>();
        entry->face->specialtyBadge = UiObject("Badge", faceObject);
        entry->face->specialtyIcon = UiObject("Specialty", faceObject)->AddComponent<Game::VectorImage>();
        mrt::Ref<Game::ProgressRecord> record = Record(nullptr, 100, 3);
        record->title = mrt::Str("Ada Quill");
        entry->Show(record);
        EXPECT_EQ(S(entry->titleText), "Ada Quill");
        EXPECT_TRUE(entry->doneObject->get_activeSelf());
        auto member = mrt::New<Game::Character>();
        member->name = mrt::Str("Ada Quill");
        entry->ShowCharacter(member);
        EXPECT_TRUE(entry->get_FaceView()->faceImage->get_sprite());
        EXPECT_FALSE(entry->face->specialtyBadge->get_activeSelf()) << "no specialty, no badge";
    }
}
