/*
 * Checks four small widgets by calling their handlers directly and reading the result from the
 * objects they change: a drag relay, a list of genre grades, a layout with two states and a button
 * that opens a save slot's menu. The fixture supplies the genres, and each test builds its own
 * objects. A recording menu takes the place of the real one, so a test can compare which slot was
 * passed on and how often.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/model/data/GameGenres.h"
#include "game/model/data/SaveManager.h"
#include "game/ui/lists/GenreViews.h"
#include "game/ui/lists/InteractionWidgets.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/Scripting/RectTransform.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace InteractionWidgetsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    // Notes each request instead of opening a menu. It keeps the slot's bare address, which does
    // not hold the slot alive and serves for comparing identity while the test still owns the
    // slot.
    class RecordingSlotMenu final : public Game::SaveSlotMenuHost
    {
        MRT_CLASS(RecordingSlotMenu, Game::SaveSlotMenuHost)
    public:
        void OpenMenu(const mrt::Ref<Game::SaveSlotMetadata>& slot, bool firstVariant) override { opened.push_back({slot.Get(), firstVariant}); }
        std::vector<std::pair<Game::SaveSlotMetadata*, bool>> opened;
    };

    // Adds the recording menu's class to the game assembly, besides the shared test classes,
    // before any test creates the component.
    class InteractionWidgetsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // SetUp runs before every test, but a function's static is initialised once, so the
            // class is registered a single time per program.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingSlotMenu>("GameTests", "RecordingSlotMenu");
                return true;
            }();
            (void)s_Registered;
            RegisterTestClasses();
            WidgetFixture::SetUp();
            genres = mrt::New<Game::GameGenres>();
        }
        mrt::Ref<Game::GameGenres> genres;
    };

    // The relay gets no begin-drag call in this test, so it has no drag under way when the events
    // arrive.
    TEST_F(InteractionWidgetsTest, ARelayOutsideADragRaisesTheOrigin)
    {
        mrt::Ref<VE::GameObject> parent = UiObject("Card");
        mrt::Ref<VE::GameObject> go = ButtonObject("Handle");
        go->get_transform()->SetParent(parent->get_transform(), false);
        auto relay = go->AddComponent<Game::DragPositionRelay>();
        std::vector<VE::Vector2> raised;
        // Both events write into the same vector, which is captured by reference. Two OnDrag calls
        // and one OnEndDrag must therefore leave three entries.
        relay->onDrag->AddListener(Game::PositionEvent::Callback::FromCallable([&raised](VE::Vector2 p) { raised.push_back(p); }));
        relay->onEndDrag->AddListener(Game::PositionEvent::Callback::FromCallable([&raised](VE::Vector2 p) { raised.push_back(p); }));
        auto pointer = mrt::New<VUI::PointerEventData>(nullptr);
        // A position away from zero, so that the zeros checked below cannot simply be the
        // pointer's own coordinates passed through.
        pointer->position = VE::Vector2(40.0f, 30.0f);
        relay->OnDrag(pointer);
        relay->OnEndDrag(pointer);
        // Without a pointer the event is still raised, again with the origin.
        relay->OnDrag(nullptr);
        ASSERT_EQ(raised.size(), 3u);
        for (const VE::Vector2& p : raised)
        {
            EXPECT_EQ(p.x, 0.0f);
            EXPECT_EQ(p.y, 0.0f);
        }
    }

    // Chips follow the genres' order: an allowed genre shows its grade or
    // none, one that is not allowed is hidden even with a grade.
    TEST_F(InteractionWidgetsTest, TheGradeListShowsAllowedGenresAndHidesTheRest)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Grades");
        auto list = go->AddComponent<Game::GenreGradeList>();
        list->genres = genres;
        list->rows = mrt::New<mrt::List<mrt::Ref<Game::GenreChip>>>();
        // Chips are matched to genres by position: the one at index 0 stands for genre0, index 1
        // for genre1 and so on. The order in which they are added is therefore part of the setup.
        for (int i = 0; i < 6; ++i)
        {
            mrt::Ref<VE::GameObject> chipObject = UiObject("Chip", go);
            auto chip = chipObject->AddComponent<Game::GenreChip>();
            chip->gradeText = UiObject("Grade", chipObject)->AddComponent<MTX_CanvasText>();
            chip->marker = UiObject("Marker", chipObject);
            chip->group = chipObject->AddComponent<VE::CanvasGroup>();
            chip->icon = UiObject("Icon", chipObject)->AddComponent<VUI::Image>();
            list->rows->Add(chip);
        }
        auto grades = mrt::New<Game::GenreGradeList::Grades>();
        grades->Set(genres->genre0, mrt::Str("A"));
        // genre2 has a grade but is left out of the allowed list below, so its chip at index 2
        // must stay hidden.
        grades->Set(genres->genre2, mrt::Str("C"));
        auto allowed = mrt::New<Game::GenreGradeList::Genres>();
        allowed->Add(genres->genre0);
        // A separate object with the id of the genre at index 1. The chip is expected to show, so
        // the list has to compare genres by id and not by reference.
        allowed->Add(mrt::New<Game::GameGenreType>(mrt::Str("adventure"), mrt::Str("genre_adventure")));

        list->Show(grades, allowed);
        EXPECT_TRUE(go->get_activeSelf());
        EXPECT_TRUE((*list->rows)[0]->get_gameObject()->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8((*list->rows)[0]->gradeText->get_Text()), "A");
        EXPECT_TRUE((*list->rows)[1]->get_gameObject()->get_activeSelf()) << "the same genre by id";
        EXPECT_EQ((*list->rows)[1]->group->get_alpha(), 0.5f) << "allowed without a grade";
        EXPECT_FALSE((*list->rows)[2]->get_gameObject()->get_activeSelf()) << "graded but not allowed";
        for (int i = 3; i < 6; ++i)
            EXPECT_FALSE((*list->rows)[i]->get_gameObject()->get_activeSelf());

        // With no grades at all the list hides its own object, not just the chips, even though the
        // allowed genres are the same as before.
        list->Show(nullptr, allowed);
        EXPECT_FALSE(go->get_activeSelf());
    }

    // SetState writes two numbers into the rect, the local x and the width. Every other component
    // has to come through with the value it had.
    TEST_F(InteractionWidgetsTest, TheTwoStateLayoutChangesOnlyTheXAndTheWidth)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Layout");
        auto layout = go->AddComponent<Game::TwoStateLayout>();
        layout->onX = 40;
        layout->onWidth = 300;
        layout->offX = -10;
        layout->offWidth = 120;
        // Called by hand after the fields are set and before the first SetState.
        layout->Awake();
        const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(go->get_transform());
        // Each start value differs from the values the layout sets, so a component that was
        // overwritten shows: x goes from 5 to 40 and the width from 50 to 300, while y 17, z 2 and
        // height 64 remain.
        rect->set_localPosition(VE::Vector3(5, 17, 2));
        rect->set_sizeDelta(VE::Vector2(50, 64));
        layout->SetState(true);
        EXPECT_EQ(rect->get_localPosition().x, 40.0f);
        EXPECT_EQ(rect->get_localPosition().y, 17.0f);
        EXPECT_EQ(rect->get_localPosition().z, 2.0f);
        EXPECT_EQ(rect->get_sizeDelta().x, 300.0f);
        EXPECT_EQ(rect->get_sizeDelta().y, 64.0f);
        layout->SetState(false);
        EXPECT_EQ(rect->get_localPosition().x, -10.0f);
        EXPECT_EQ(rect->get_sizeDelta().x, 120.0f);
        EXPECT_EQ(rect->get_sizeDelta().y, 64.0f);
    }

    // The slot button is given no reference to the menu, which sits on another object, so it has
    // to find the host itself.
    TEST_F(InteractionWidgetsTest, ASlotButtonOpensTheControllersMenuOnlyOnceBound)
    {
        auto menu = UiObject("Save Slots")->AddComponent<RecordingSlotMenu>();
        mrt::Ref<VE::GameObject> go = ButtonObject("Slot Menu");
        auto widget = go->AddComponent<Game::ButtonWidget>();
        widget->Awake();
        auto slotButton = go->AddComponent<Game::SlotMenuButton>();
        slotButton->button = widget;
        // A click before any slot is bound must do nothing, and not open a menu for a null slot.
        slotButton->OnClick();
        EXPECT_TRUE(menu->opened.empty()) << "nothing bound yet";

        auto slot = mrt::New<Game::SaveSlotMetadata>();
        slotButton->BindSlot(slot);
        // This click goes through the button widget, not through OnClick, so it also proves that
        // the widget's click reaches the slot button. Exactly one entry means that one click opens
        // one menu.
        widget->InvokeClick();
        ASSERT_EQ(menu->opened.size(), 1u);
        EXPECT_EQ(menu->opened[0].first, slot.Get());
        EXPECT_TRUE(menu->opened[0].second) << "the first menu variant";
        EXPECT_EQ(slotButton->get_Button().Get(), widget.Get());

        // Binding null takes the slot away again: the next click adds nothing and the count stays
        // at 1.
        slotButton->BindSlot(nullptr);
        slotButton->OnClick();
        EXPECT_EQ(menu->opened.size(), 1u);
        EXPECT_FALSE(slotButton->get_Slot());
    }
}
