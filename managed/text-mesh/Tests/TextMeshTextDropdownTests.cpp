// The rich-text dropdown as the control factory builds it, on a 640 x 480
// canvas: its built hierarchy, value and caption, the open list (items,
// sizing, flipping, blocker, fades), choosing, closing and bad templates.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "managed/text-mesh/Tests/TextBaseTestSupport.h"
#include "managed/text-mesh/controls/ControlFactory.h"
#include "managed/text-mesh/controls/TextDropdown.h"
#include "managed/ui/Controls/Button.h"
#include "managed/ui/Controls/ColorBlock.h"
#include "managed/ui/Controls/DropdownList.h"
#include "managed/ui/Controls/Scrollbar.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace TextDropdownTestsFile
{
    using namespace TextMeshTest;
    namespace VUI = VezozEngine::UI;
    using TM::MTX_ControlFactory;
    using TM::MTX_TextDropdown;
    using VUI::SameObject;
    namespace List = VUI::DropdownList;

    // A null reference gives the text "null", so a failed lookup shows as a readable mismatch in
    // the test output and no member is called on it.
    std::string NameOf(const mrt::Ref<VE::Object>& o) { return o ? mrt::ToUtf8(o->get_name()) : "null"; }
    // A missing text component and a component whose string is null both give "null", so the
    // result alone does not tell which of the two it was.
    std::string TextOf(const mrt::Ref<TM::MTX_TextBase>& t) { return t && t->get_Text() ? mrt::ToUtf8(t->get_Text()) : "null"; }

    // Adds to the base fixture what an open dropdown needs: an event system to hold the selection,
    // a canvas to carry the blocker, and a record of the values reported to the listener.
    class TextDropdowns : public TextBaseFixture
    {
    protected:
        void SetUp() override
        {
            TextBaseFixture::SetUp();
            // The class is set on the factory itself, not on an instance, so it has to be in place
            // before the first BuildDropdown and stays set until TearDown clears it.
            MTX_ControlFactory::SetTextClass(mrt::TypeOf<RecordingText>::Get()->GetTypeObject());
            screen.width = 640;
            screen.height = 480;
            system = NewGameObject("EventSystem")->AddComponent<VUI::EventSystem>();
            canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 640.0f, 480.0f);
        }
        void TearDown() override
        {
            // Undoes the setting made in SetUp, which would otherwise outlast this fixture and
            // reach whatever uses the factory next.
            MTX_ControlFactory::SetTextClass(nullptr);
            TextBaseFixture::TearDown();
        }
        // The built dropdown with options A, B, C under the canvas at (x, y).
        mrt::Ref<MTX_TextDropdown> NewDropdown(float x = 0.0f, float y = 0.0f)
        {
            const mrt::Ref<VE::GameObject> go = MTX_ControlFactory::BuildDropdown({});
            // The root comes straight from the factory and not from a fixture helper such as
            // NewGameObject, so its id is entered in created by hand.
            created.push_back(go->GetInstanceID());
            const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(go->get_transform());
            // Parented first and without keeping the world position, so that the anchored position
            // set next is measured within the canvas.
            rect->SetParent(canvas->get_transform(), false);
            rect->set_anchoredPosition(VE::Vector2(x, y));
            const mrt::Ref<MTX_TextDropdown> d = go->GetComponent<MTX_TextDropdown>();
            // Appends each reported value, so a test can check how often the event came as well as
            // what it carried. The listener holds this fixture by pointer.
            d->get_onValueChanged()->AddListener(VE::Events::EventCallback<int32_t>::FromCallable([this](int32_t v) { events.push_back(v); }));
            return d;
        }
        // Looks at direct children only and returns the first with that name, or null. That is
        // enough for the blocker, which is expected directly under the canvas.
        static mrt::Ref<VE::GameObject> Child(const mrt::Ref<VE::Transform>& t, const std::string& name)
        {
            for (int32_t i = 0; i < t->get_childCount(); ++i)
                if (NameOf(t->GetChild(i)->get_gameObject()) == name)
                    return t->GetChild(i)->get_gameObject();
            return nullptr;
        }
        // Searches the hierarchy and does not ask the dropdown. The two can differ for a moment:
        // get_blocker may already be null while the object still waits for the end of the frame to
        // be destroyed.
        mrt::Ref<VE::GameObject> Blocker() const { return Child(canvas->get_transform(), List::kBlockerName); }
        static mrt::Ref<VE::RectTransform> RectOf(const mrt::Ref<VE::GameObject>& go) { return mrt::As<VE::RectTransform>(go->get_transform()); }
        mrt::Ref<VUI::PointerEventData> NewPointer() { return mrt::New<VUI::PointerEventData>(system); }
        // A frame of dt seconds of real and game time; destroyed objects go at its end.
        void Advance(float dt) { PumpFrame(dt); }
        // Counts messages that contain the fragment, not occurrences: a message with the fragment
        // twice adds one.
        int Count(const char* fragment) const
        {
            int n = 0;
            for (const EngineTest::LoggedMessage& m : log)
                n += m.text.find(fragment) != std::string::npos ? 1 : 0;
            return n;
        }

        mrt::Ref<VUI::EventSystem> system;
        mrt::Ref<VE::Canvas> canvas;
        std::vector<int32_t> events;
    };

    // Compares channel by channel with the float tolerance of a few units in the last place, so a
    // failure names the colour and shows the channel that is off.
    void ExpectColorEq(VE::Color a, VE::Color b, const char* what)
    {
        EXPECT_FLOAT_EQ(a.r, b.r) << what;
        EXPECT_FLOAT_EQ(a.g, b.g) << what;
        EXPECT_FLOAT_EQ(a.b, b.b) << what;
        EXPECT_FLOAT_EQ(a.a, b.a) << what;
    }

    // Walks depth first, a parent before its children and siblings in their order. The flat result
    // therefore fixes the build order of the hierarchy, for example Template, then Viewport and
    // Content below it, with Scrollbar only after that whole branch.
    void CollectLayers(const mrt::Ref<VE::Transform>& t, std::vector<std::pair<std::string, int32_t>>& out)
    {
        out.emplace_back(NameOf(t->get_gameObject()), t->get_gameObject()->get_layer());
        for (int32_t i = 0; i < t->get_childCount(); ++i)
            CollectLayers(t->GetChild(i), out);
    }

    TEST_F(TextDropdowns, TheBuiltDropdownIsWiredShowsTheFirstOptionAndTakesItsParentsLayer)
    {
        const mrt::Ref<VE::GameObject> parent = NewGameObject("Layered");
        parent->AddComponent<VE::RectTransform>();
        // Set before the attachment, because AttachToParent is what hands the layer down; the loop
        // below expects it on the deepest children too, not just on the root.
        parent->set_layer(5);
        const mrt::Ref<VE::GameObject> root = MTX_ControlFactory::BuildDropdown({});
        created.push_back(root->GetInstanceID());
        MTX_ControlFactory::AttachToParent(root, parent);
        std::vector<std::pair<std::string, int32_t>> layers;
        CollectLayers(root->get_transform(), layers);
        const std::vector<std::string> names = {"Dropdown", "Label", "Arrow", "Template", "Viewport", "Content", "Item", "Item Background",
                                                "Item Checkmark", "Item Label", "Scrollbar", "Sliding Area", "Handle"};
        // Stops the test here on a mismatch, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(layers.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i)
        {
            EXPECT_EQ(layers[i].first, names[i]);
            EXPECT_EQ(layers[i].second, 5) << names[i];
        }

        const mrt::Ref<MTX_TextDropdown> d = root->GetComponent<MTX_TextDropdown>();
        EXPECT_EQ(RectOf(root)->get_sizeDelta(), MTX_ControlFactory::tallControlSize);
        EXPECT_FALSE(d->get_template()->get_gameObject()->get_activeSelf());
        EXPECT_EQ(TextOf(d->get_captionText()), "Option A");
        EXPECT_EQ(TextOf(d->get_itemText()), "Option A");
        EXPECT_TRUE(SameObject(d->get_targetGraphic(), root->GetComponent<VUI::Image>()));
        ASSERT_EQ(d->get_options()->Count(), 3);
        EXPECT_EQ(mrt::ToUtf8((*d->get_options())[2]->text), "Option C");
        for (const mrt::Ref<TM::MTX_TextBase>& text : {d->get_captionText(), d->get_itemText()})
        {
            ExpectColorEq(text->get_Color(), VE::Color(0.19607843f, 0.19607843f, 0.19607843f, 1.0f), "text colour");
            EXPECT_EQ(text->get_FontSize(), 14.0f);
            EXPECT_EQ(text->get_Alignment(), 513);
        }

        // Only the three transition colours move, on the dropdown and its scrollbar.
        const VUI::ColorBlock defaults = VUI::ColorBlock::get_defaultColorBlock();
        // The true includes inactive objects. The template is switched off, as checked above, so a
        // search without it would miss the scrollbar.
        const mrt::Ref<VUI::Scrollbar> scrollbar = d->get_template()->GetComponentInChildren<VUI::Scrollbar>(true);
        for (const VUI::ColorBlock& colors : {d->get_colors(), scrollbar->get_colors()})
        {
            ExpectColorEq(colors.get_highlightedColor(), VE::Color(0.882f, 0.882f, 0.882f, 1.0f), "highlighted");
            ExpectColorEq(colors.get_pressedColor(), VE::Color(0.698f, 0.698f, 0.698f, 1.0f), "pressed");
            ExpectColorEq(colors.get_disabledColor(), VE::Color(0.521f, 0.521f, 0.521f, 1.0f), "disabled");
            ExpectColorEq(colors.get_normalColor(), defaults.get_normalColor(), "normal");
            EXPECT_EQ(colors.get_fadeDuration(), defaults.get_fadeDuration());
        }
        EXPECT_EQ(scrollbar->get_direction(), VUI::Scrollbar::Direction::BottomToTop);

        const mrt::Ref<VE::AddComponentMenu> menu = mrt::TypeOf<MTX_TextDropdown>::Get()->GetAttribute<VE::AddComponentMenu>();
        ASSERT_TRUE(menu);
        EXPECT_EQ(mrt::ToUtf8(menu->get_componentMenu()), "UI/MTX Dropdown");
    }

    TEST_F(TextDropdowns, TheValueIsClampedAndReportedOnceAndNoOptionsShowNothing)
    {
        const mrt::Ref<MTX_TextDropdown> d = NewDropdown();
        // Three options give the indices 0 to 2, so 5 becomes 2. The event must carry the clamped
        // 2 and not the 5 that was passed in.
        d->set_value(5);
        EXPECT_EQ(d->get_value(), 2);
        EXPECT_EQ(TextOf(d->get_captionText()), "Option C");
        // The value is already 2, so this call must stay silent: the record still holds a single
        // entry after two calls.
        d->set_value(2);
        EXPECT_EQ(events, std::vector<int32_t>{2});

        // An image option shows its sprite in the caption image, enabled.
        const mrt::Ref<VUI::Image> captionImage = NewGraphic<VUI::Image>("Caption Image", d->get_transform());
        d->set_captionImage(captionImage);
        EXPECT_FALSE(captionImage->get_enabled());

        d->RemoveAllOptions();
        EXPECT_EQ(TextOf(d->get_captionText()), "");
        EXPECT_FALSE(captionImage->get_enabled());
        // With no options there is no range to clamp to, so the call is ignored: the value keeps
        // its old 2 and no second event is raised.
        d->set_value(1);
        EXPECT_EQ(d->get_value(), 2);
        EXPECT_EQ(events.size(), 1u);

        const mrt::Ref<TM::MTX_DropdownOptions> options = mrt::New<TM::MTX_DropdownOptions>();
        options->Add(mrt::New<TM::MTX_DropdownOption>(mrt::Str("Only")));
        // The value was still 2 before this call and the list now has one option, so the caption
        // can only come from the index clamped to 0.
        d->AppendOptions(options);
        EXPECT_EQ(TextOf(d->get_captionText()), "Only");
    }

    TEST_F(TextDropdowns, ShowingListsNamedStackedItemsOverABlockerOneOrderBelow)
    {
        const mrt::Ref<MTX_TextDropdown> d = NewDropdown();
        // Chosen before opening, so the list has to mark and select item 1 and a default of 0
        // would not pass.
        d->set_value(1);
        d->Show();
        ASSERT_TRUE(d->IsExpanded());
        const mrt::Ref<VE::GameObject> list = d->get_shownList();
        EXPECT_EQ(NameOf(list), List::kListName);
        EXPECT_TRUE(SameObject(list->get_transform()->get_parent(), d->get_transform()));
        const mrt::Ref<TM::MTX_TextDropdown::ItemList> items = d->get_items();
        // An assertion, because the loop and the navigation checks below index up to item 2.
        ASSERT_EQ(items->Count(), 3);
        const char* itemNames[] = {"Item 0: Option A", "Item 1: Option B", "Item 2: Option C"};
        const char* texts[] = {"Option A", "Option B", "Option C"};
        for (int32_t i = 0; i < 3; ++i)
        {
            const mrt::Ref<TM::MTX_DropdownItem> item = (*items)[i];
            EXPECT_EQ(NameOf(item->get_gameObject()), itemNames[i]);
            EXPECT_EQ(TextOf(item->get_text()), texts[i]);
            EXPECT_EQ(item->get_toggle()->get_isOn(), i == 1);
            // Item 0 at the top of the 4 + 3 x 20 + 4 content, 20 apart.
            EXPECT_FLOAT_EQ(item->get_rectTransform()->get_anchoredPosition().y, 4.0f + 20.0f * static_cast<float>(2 - i) + 10.0f);
        }
        // Opening moves the selection to the item of the current value, so keyboard or pad
        // navigation starts from there.
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), (*items)[1]->get_gameObject()));
        // The items are linked to their neighbours explicitly: down from item 0 and up from item 2
        // both lead to item 1.
        EXPECT_TRUE(SameObject((*items)[0]->get_toggle()->get_navigation().get_selectOnDown(), (*items)[1]->get_toggle()));
        EXPECT_TRUE(SameObject((*items)[2]->get_toggle()->get_navigation().get_selectOnUp(), (*items)[1]->get_toggle()));

        // The list of 150 shrinks to its content of 68.
        EXPECT_FLOAT_EQ(RectOf(list)->get_rect().get_height(), 68.0f);
        const mrt::Ref<VE::Canvas> listCanvas = list->GetComponent<VE::Canvas>();
        EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
        const mrt::Ref<VE::GameObject> blocker = Blocker();
        ASSERT_TRUE(blocker);
        EXPECT_TRUE(SameObject(blocker, d->get_blocker()));
        // One below the list's 30000, so the blocker covers the rest of the screen but leaves the
        // items clickable. The order is checked together with the override flag, as the blocker's
        // canvas is nested in another one.
        EXPECT_EQ(blocker->GetComponent<VE::Canvas>()->get_sortingOrder(), 29999);
        EXPECT_TRUE(blocker->GetComponent<VE::Canvas>()->get_overrideSorting());
        // The shown list is a separate object, so the template has to be inactive again once it is
        // open.
        EXPECT_FALSE(d->get_template()->get_gameObject()->get_activeSelf());

        // Faded in over 0.15 s.
        const mrt::Ref<VE::CanvasGroup> group = list->GetComponent<VE::CanvasGroup>();
        // A third of the fade. The test asks only for a value strictly between 0 and 1, so it does
        // not depend on the shape of the curve.
        Advance(0.05f);
        EXPECT_GT(group->get_alpha(), 0.0f);
        EXPECT_LT(group->get_alpha(), 1.0f);
        // Brings the total to 0.25 s, past the end of the fade, where the alpha must stop at
        // exactly 1.
        Advance(0.2f);
        EXPECT_FLOAT_EQ(group->get_alpha(), 1.0f);
    }

    TEST_F(TextDropdowns, AListThatWouldLeaveTheCanvasAtTheBottomOpensUpwards)
    {
        // With the origin at the canvas centre the bottom edge lies at -240. That leaves 20 below
        // the dropdown's position, too little for a list of 68.
        const mrt::Ref<MTX_TextDropdown> d = NewDropdown(0.0f, -220.0f);
        d->Show();
        const mrt::Ref<VE::RectTransform> list = RectOf(d->get_shownList());
        // Flipped, the list has its pivot on its own bottom edge and its anchors on the dropdown's
        // top edge, so it grows upwards from there and keeps the dropdown's width.
        EXPECT_EQ(list->get_pivot(), VE::Vector2(0.5f, 0.0f));
        EXPECT_EQ(list->get_anchorMin(), VE::Vector2(0.0f, 1.0f));
        EXPECT_EQ(list->get_anchorMax(), VE::Vector2(1.0f, 1.0f));
    }

    TEST_F(TextDropdowns, ChoosingTheSecondItemSetsValueOneAndTheListGoesAfterTheFade)
    {
        const mrt::Ref<MTX_TextDropdown> d = NewDropdown();
        // Paused: the fades and the removal run on real time.
        GetTimeManager().SetTimeScale(0.0f);
        d->Show();
        const mrt::Ref<VE::GameObject> list = d->get_shownList();
        (*d->get_items())[1]->get_toggle()->OnPointerClick(NewPointer());
        // Read before any frame has run: the click sets the value, raises the event and updates
        // the caption within the call itself.
        EXPECT_EQ(d->get_value(), 1);
        EXPECT_EQ(events, std::vector<int32_t>{1});
        EXPECT_EQ(TextOf(d->get_captionText()), "Option B");
        // A frame of no length lets the blocker's pending destruction happen without moving the
        // fade on.
        Advance(0.0f);
        // Closed for input at once; the list fades out and stays till then.
        EXPECT_FALSE(Blocker());
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), d->get_gameObject()));
        // The dropdown counts as expanded for as long as the list object exists, which includes
        // the fade out.
        EXPECT_TRUE(d->IsExpanded());
        // Opening during the fade does nothing: the same list stays and no new blocker appears, so
        // a quick second click cannot stack two lists.
        d->Show();
        EXPECT_TRUE(SameObject(d->get_shownList(), list));
        EXPECT_FALSE(Blocker());
        // 0.1 s is still inside the 0.15 s fade, so the list must remain. The next step reaches
        // 0.2 s, and the frame of zero after it gives the removal time to complete.
        Advance(0.1f);
        EXPECT_TRUE(d->IsExpanded());
        Advance(0.1f);
        Advance(0.0f);
        EXPECT_FALSE(d->IsExpanded());
        // The local reference still points to the managed object, so a plain null test would not
        // do; op_Implicit tells whether the engine object behind it is still alive.
        EXPECT_FALSE(VE::Object::op_Implicit(list));
        EXPECT_EQ(d->get_items()->Count(), 0);

        // Open again, the blocker's click closes it.
        d->Show();
        ASSERT_TRUE(Blocker());
        // Calls the button's handler directly, so no raycast is involved. Closing this way chooses
        // nothing, which is why the event count stays at 1.
        Blocker()->GetComponent<VUI::Button>()->OnPointerClick(NewPointer());
        Advance(0.0f);
        EXPECT_FALSE(Blocker());
        EXPECT_EQ(events.size(), 1u);
        GetTimeManager().SetTimeScale(1.0f);
    }

    TEST_F(TextDropdowns, HidingAnInactiveDropdownRemovesItsListAndItemsAtOnce)
    {
        const mrt::Ref<MTX_TextDropdown> d = NewDropdown();
        d->Show();
        const mrt::Ref<VE::GameObject> list = d->get_shownList();
        d->get_gameObject()->SetActive(false);
        // An inactive object cannot run the fade, so Hide has to clean up within the call. The
        // list, the items and the blocker are therefore checked before any frame passes.
        d->Hide();
        EXPECT_FALSE(d->IsExpanded());
        EXPECT_EQ(d->get_items()->Count(), 0);
        EXPECT_FALSE(d->get_blocker());
        // The dropdown lets go of its objects at once, but they are destroyed at the end of a
        // frame, so the hierarchy is checked only after this one.
        Advance(0.0f);
        EXPECT_FALSE(Blocker());
        EXPECT_FALSE(VE::Object::op_Implicit(list));
        d->get_gameObject()->SetActive(true);
        d->Show();
        // Opens again after the abrupt close, which shows that no leftover state makes Show think
        // a list is still there.
        EXPECT_TRUE(d->IsExpanded());
    }

    TEST_F(TextDropdowns, EachBadTemplateLogsItsOwnErrorAndShowsNothing)
    {
        // One entry for each way the switch below breaks a fresh dropdown.
        enum Spoil
        {
            NoTemplate,
            NoToggle,
            ToggleOnTemplate,
            ItemParentPlain,
            ItemTextOutside,
            ItemImageOutside,
        };
        // Two cases share kNoItemError: a toggle on the template itself does not count as an item,
        // so it is reported like a missing one.
        const struct
        {
            Spoil spoil;
            const char* message;
        } cases[] = {
            {NoTemplate, List::kNoTemplateError},      {NoToggle, List::kNoItemError},          {ToggleOnTemplate, List::kNoItemError},
            {ItemParentPlain, List::kItemParentError}, {ItemTextOutside, List::kItemTextError}, {ItemImageOutside, List::kItemImageError},
        };
        for (const auto& c : cases)
        {
            const mrt::Ref<MTX_TextDropdown> d = NewDropdown();
            // Taken before the template is spoiled, so the case that sets it to null can still
            // check that the old template stayed inactive.
            const mrt::Ref<VE::RectTransform> templateRect = d->get_template();
            const mrt::Ref<VUI::Toggle> item = templateRect->GetComponentInChildren<VUI::Toggle>(true);
            switch (c.spoil)
            {
            case NoTemplate: d->set_template(nullptr); break;
            case NoToggle: DestroyNow(item); break;
            case ToggleOnTemplate:
                // The item's own toggle goes first; otherwise it would still be found and the
                // template would remain valid.
                DestroyNow(item);
                templateRect->get_gameObject()->AddComponent<VUI::Toggle>();
                break;
            case ItemParentPlain:
            {
                // An item under an object with a plain transform.
                const mrt::Ref<VE::GameObject> plain = NewGameObject("Plain");
                plain->get_transform()->SetParent(templateRect, false);
                DestroyNow(item);
                NewRect("Item", plain->get_transform())->get_gameObject()->AddComponent<VUI::Toggle>();
                // The text still refers to the label under the old item, outside the new one.
                // Clearing it leaves the parent as the one thing to complain about.
                d->set_itemText(nullptr);
                break;
            }
            // The caption is a valid text but lies outside the item. The next case does the same
            // with the dropdown's own background image.
            case ItemTextOutside: d->set_itemText(d->get_captionText()); break;
            case ItemImageOutside: d->set_itemImage(d->get_gameObject()->GetComponent<VUI::Image>()); break;
            }
            // Drops whatever building and spoiling logged, so the count of one below covers Show
            // alone.
            log.clear();
            d->Show();
            EXPECT_EQ(Count(c.message), 1) << c.message;
            EXPECT_EQ(log.size(), 1u) << c.message;
            // The error points at the object to mend: the dropdown when it has no template,
            // otherwise the template. The test for an empty log keeps a missing message from
            // becoming an out-of-range read.
            EXPECT_EQ(log.empty() ? 0 : log[0].instanceID, c.spoil == NoTemplate ? d->GetInstanceID() : templateRect->GetInstanceID()) << c.message;
            EXPECT_FALSE(d->IsExpanded()) << c.message;
            EXPECT_FALSE(Blocker()) << c.message;
            if (templateRect)
            {
                EXPECT_FALSE(templateRect->get_gameObject()->get_activeSelf()) << c.message;
            }
            // Removed at once, so the next case starts on a canvas without this dropdown.
            DestroyNow(d->get_gameObject());
        }
    }
}
