/*
 * Builds small list and popup widgets on live game objects, wires their references by hand and
 * checks what they show. The fixture registers the test classes before the base set-up and
 * supplies text lines whose start-up method has already run. A test then calls a widget's public
 * methods and reads the result back from active flags, label texts, child counts or rectangle
 * sizes. Where an effect takes time or may land at the end of a frame, frames are run between the
 * call and the check.
 */
#include <gtest/gtest.h>

#include "Platform/Injection/Container.h"
#include "Runtime/GfxDevice/Tests/GfxLogCapture.h"
#include "game/ui/widgets/SmallWidgets.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"

namespace ListAndPopupWidgetsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;
    using TallowinCommonCore::LogLevel;

    class ListAndPopupTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
        }
        // The text component goes on before the line widget, so it is already there when Awake
        // runs. The text "old" makes a line that was never rewritten stand out from one that was.
        mrt::Ref<Game::TextIconWidget> Line(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = UiObject(name, parent);
            go->AddComponent<MTX_CanvasText>()->set_Text(mrt::Str("old"));
            mrt::Ref<Game::TextIconWidget> line = go->AddComponent<Game::TextIconWidget>();
            line->Awake();
            return line;
        }
        static std::string S(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }
    };

    TEST_F(ListAndPopupTest, ThreeLinesShowOnlyTheirNonEmptyLinesAndAnyOtherCountHidesTheBlock)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Block");
        mrt::Ref<Game::ThreeLineText> block = go->AddComponent<Game::ThreeLineText>();
        block->lineOne = Line("One", go);
        block->lineTwo = Line("Two", go);
        block->lineThree = Line("Three", go);
        auto lines = [](std::initializer_list<const char*> texts) {
            auto list = mrt::New<Game::ThreeLineText::Lines>();
            for (const char* t : texts)
                list->Add(mrt::Str(t));
            return list;
        };
        // Two texts do not match the three lines, so the whole block is hidden. The next call
        // therefore also proves that a valid list switches a hidden block back on.
        block->Show(lines({"a", "b"}));
        EXPECT_FALSE(go->get_activeSelf());
        // An empty middle text hides its own line only: the third text stays in the third line and
        // does not move up into the gap.
        block->Show(lines({"first", "", "third"}));
        EXPECT_TRUE(go->get_activeSelf());
        EXPECT_TRUE(block->lineOne->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(block->lineTwo->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(block->lineThree->get_gameObject()->get_activeSelf());
        EXPECT_EQ(S(block->lineThree->get_gameObject()->GetComponent<MTX_CanvasText>()), "third");
        // A null list is treated like a wrong count: the block is hidden and nothing is
        // dereferenced.
        block->Show(nullptr);
        EXPECT_FALSE(go->get_activeSelf());
    }

    TEST_F(ListAndPopupTest, ClearingARowKeepsItsContentDestroysTheRestAndSetsTheId)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Row");
        mrt::Ref<Game::ListRow> row = go->AddComponent<Game::ListRow>();
        row->Awake();
        // The child carrying the selectable item component is the row's content. With no other
        // child present, ClearExtras must leave the count at 1.
        mrt::Ref<VE::GameObject> content = UiObject("Content", go);
        content->AddComponent<Game::SelectableListItemBase>();
        row->ClearExtras();
        Frame(0.0f);
        EXPECT_EQ(go->get_transform()->get_childCount(), 1);
        EXPECT_EQ(row->get_ItemId(), 5);

        mrt::Ref<VE::GameObject> extra = UiObject("Extra", go);
        UiObject("AnotherExtra", go);
        row->ClearExtras();
        // The frame lets destruction that is deferred to the frame's end take effect before the
        // children are counted.
        Frame(0.0f);
        EXPECT_EQ(go->get_transform()->get_childCount(), 1);
        EXPECT_EQ(go->get_transform()->GetChild(0)->get_gameObject(), content);
        // The reference itself is still set after the object is destroyed, so life is asked
        // through the engine's conversion to bool and not by comparing with null.
        EXPECT_FALSE(VE::Object::op_Implicit(extra));
        row->SetSelected(true); // nothing bound: nothing happens
    }

    TEST_F(ListAndPopupTest, AStarBarIsTenStarsWideAtMostAndNeverNegative)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Stars");
        mrt::Ref<Game::StarBar> stars = go->AddComponent<Game::StarBar>();
        stars->bar = go->AddComponent<VUI::Image>();
        mrt::Ref<VE::RectTransform> rect = mrt::Cast<VE::RectTransform>(go->get_transform());
        rect->set_sizeDelta(VE::Vector2(5, 18));
        struct Case
        {
            int32_t count;
            float width;
        };
        // The width is 22 per star plus 0.01, with the count held between 0 and 10: 12 gives 10 *
        // 22 + 0.01 = 220.01, -1 gives 0.01 and 3 gives 66.01. The height of 18 set above must
        // survive each call.
        for (Case c : {Case{12, 220.01f}, {-1, 0.01f}, {3, 66.01f}})
        {
            stars->SetStars(c.count);
            EXPECT_FLOAT_EQ(rect->get_sizeDelta().x, c.width) << c.count;
            EXPECT_EQ(rect->get_sizeDelta().y, 18.0f);
        }
    }

    TEST_F(ListAndPopupTest, TheSkillPopupShowsPointsCountsAndFinishesOncePerCall)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Popup");
        mrt::Ref<Game::SkillPopup> popup = go->AddComponent<Game::SkillPopup>();
        popup->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        popup->valueText = UiObject("Value", go)->AddComponent<MTX_CanvasText>();
        popup->gainText = UiObject("Gain", go)->AddComponent<MTX_CanvasText>();
        // Values are shown multiplied by 500: 0.5 reads "250", 0.6 reads "300" and the gain of 0.1
        // reads "+50". Show displays the old value; the new one appears only after StartCount and
        // some frames.
        auto record = mrt::New<Game::SkillPopupRecord>();
        record->sprite = NewSprite();
        record->oldValue = 0.5;
        record->newValue = 0.6;
        record->gain = 0.1;
        popup->Show(record);
        EXPECT_EQ(S(popup->valueText), "250");
        EXPECT_EQ(S(popup->gainText), "+50");
        EXPECT_EQ(popup->icon->get_sprite(), record->sprite);
        popup->StartCount();
        // Sixty frames of 0.01 s give the count 0.6 s to reach its end value.
        for (int i = 0; i < 60; ++i)
            TimedFrame(0.01);
        EXPECT_EQ(S(popup->valueText), "300");

        {
            // The capture lives only in this block, so the single message it holds comes from
            // Finish being called without a listener.
            GfxLogCapture capture;
            popup->Finish();
            EXPECT_EQ(capture.messages.size(), 1u) << "a warning: nobody listens";
        }
        EXPECT_FALSE(go->get_activeSelf());
        int heard = 0;
        mrt::Ref<Game::SkillPopup> heardPopup;
        auto handler = Game::SkillPopup::FinishedHandler::FromCallable([&](mrt::Ref<Game::SkillPopup> p) {
            ++heard;
            heardPopup = p;
        });
        // Removing a handler that was never added must leave the event usable. The add that
        // follows then yields exactly one call, with the popup itself as the argument.
        popup->remove_Finished(handler);
        popup->add_Finished(handler);
        popup->Finish();
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(heardPopup, popup);
    }

    TEST_F(ListAndPopupTest, AFailingProbeLogsOneErrorAndAnswersFalse)
    {
        mrt::Ref<Game::FailingProbe> probe = UiObject("Probe")->AddComponent<Game::FailingProbe>();
        EXPECT_FALSE(probe->Probe());
        EXPECT_EQ(Count(LogLevel::Error), 1);
    }

    TEST_F(ListAndPopupTest, TheSceneObjectsInstallerBindsEachObjectAsItsOwnClass)
    {
        mrt::Ref<Game::SceneObjectsInstaller> installer = UiObject("Installer")->AddComponent<Game::SceneObjectsInstaller>();
        mrt::Ref<Game::StarBar> stars = UiObject("Stars")->AddComponent<Game::StarBar>();
        mrt::Ref<Game::PlainLabel> label = UiObject("Label")->AddComponent<Game::PlainLabel>();
        installer->first = stars;
        installer->second = label;
        // The container is assigned before InstallBindings, which puts its bindings there.
        // Comparing raw pointers proves that Resolve hands back the very scene objects and not new
        // instances of their classes.
        installer->Container = mrt::New<injection::Container>();
        installer->InstallBindings();
        EXPECT_EQ(installer->Container->Resolve(mrt::TypeOf<Game::StarBar>::Get()).Get(), stars.Get());
        EXPECT_EQ(installer->Container->Resolve(mrt::TypeOf<Game::PlainLabel>::Get()).Get(), label.Get());
    }
}
