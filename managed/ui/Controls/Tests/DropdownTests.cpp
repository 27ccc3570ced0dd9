/*
 * Drives a dropdown control through a simulated canvas, event system and clock, and checks its
 * value, its popup list, the click blocker behind the list and the errors it logs. The shared
 * fixture builds a 640 by 480 canvas, makes dropdowns on it and collects their value changes in
 * one vector, while its helpers look up the list and blocker by name among live objects. Time
 * moves only when a test advances a frame, so fades, closing and deferred destruction happen at
 * known steps. Most tests therefore follow one path: build, show, act, advance past the closing
 * time, then look at what is left.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Graphics/Texture2D.h"
#include "managed/ui/Controls/Dropdown.h"
#include "managed/ui/Controls/Tests/ControlsTestSupport.h"
#include "managed/ui/Core/GraphicRaycaster.h"
#include "managed/ui/EventSystems/BaseInput.h"
#include "managed/ui/EventSystems/StandaloneInputModule.h"
#include "managed/ui/Core/Image.h"
#include "managed/ui/Text/Text.h"
#include "managed/ui/Utility/DefaultControls.h"

namespace DropdownTestsFile
{
    using namespace ControlsTest;
    using VUI::Dropdown;
    using VUI::DefaultControls;
    using Strings = mrt::List<mrt::Ref<mrt::String>>;
    using VUI::SameObject;

    // Makes no item for the option texts "skip".
    class SkippingDropdown : public Dropdown
    {
        MRT_CLASS(SkippingDropdown, Dropdown)
    protected:
        // The choice goes by the count of calls: the first builds an item, the second returns
        // null, the third builds again. The count is not reset, so on one instance a later show
        // would leave nothing out.
        mrt::Ref<DropdownItem> CreateItem(const mrt::Ref<DropdownItem>& itemTemplate) override
        {
            return ++made == 2 ? nullptr : Dropdown::CreateItem(itemTemplate);
        }

    public:
        int made = 0;
    };

    // One touch per frame, as a finger gives it.
    class TapInput : public VUI::BaseInput
    {
        MRT_CLASS(TapInput, VUI::BaseInput)
    public:
        // The test writes this between frames. An empty vector means that no finger is on the
        // screen.
        std::vector<VE::Touch> touches;
        // With no mouse, button or axis ever reported, touches are the only input that this source
        // yields.
        bool get_mousePresent() override { return false; }
        bool GetMouseButtonDown(int32_t) override { return false; }
        bool GetMouseButtonUp(int32_t) override { return false; }
        bool GetMouseButton(int32_t) override { return false; }
        bool get_touchSupported() override { return true; }
        int32_t get_touchCount() override { return static_cast<int32_t>(touches.size()); }
        // The checked access throws on an index beyond the touch count, so a bad request ends the
        // test instead of reading stray memory.
        VE::Touch GetTouch(int32_t index) override { return touches.at(static_cast<size_t>(index)); }
        float GetAxisRaw(const mrt::Ref<mrt::String>&) override { return 0.0f; }
        bool GetButtonDown(const mrt::Ref<mrt::String>&) override { return false; }
    };

    class Dropdowns : public Fixture
    {
    protected:
        // The order matters: the class callback is handed over before the base set-up, and the
        // event system and canvas are made after it.
        void SetUp() override
        {
            // The plus sign turns the lambda into a plain function pointer, so it can't capture
            // anything, not even the fixture.
            RegisterTestClasses(+[](mrt::Assembly& a) {
                a.Register<SkippingDropdown>("DropdownTest", "SkippingDropdown");
                a.Register<TapInput>("DropdownTest", "TapInput");
            });
            Fixture::SetUp();
            // Screen and canvas have the same size, which lets the tap test use canvas units as
            // pixels.
            screen.width = 640;
            screen.height = 480;
            NewEventSystem();
            canvas = NewCanvas("Canvas", VE::RenderMode::ScreenSpaceOverlay, 640.0f, 480.0f);
            canvasRect = mrt::As<VE::RectTransform>(canvas->get_transform());
        }
        // Both clocks move: the frame's unscaled delta and real time.
        void Advance(float dt)
        {
            // Set before the frame is pumped, so code that runs within the frame already reads
            // this delta.
            UnscaledDelta() = dt;
            PumpFrame(dt);
        }
        // A destroyed object is gone once the frame has ended.
        void EndFrame() { Advance(0.0f); }
        mrt::Ref<VE::Sprite> NewSprite()
        {
            ::Texture2D* native = CreateObjectOfType<::Texture2D>(kMemTexture);
            native->InitTexture(8, 8, 4, 0);
            const mrt::Ref<VE::Texture2D> texture = mrt::Cast<VE::Texture2D>(ScriptingWrapperForObject(native));
            created.push_back(texture->GetInstanceID());
            // The sprite's rectangle covers the whole 8 by 8 texture, with the pivot at its
            // centre.
            const mrt::Ref<VE::Sprite> sprite = VE::Sprite::Create(texture, VE::Rect(0, 0, 8, 8), VE::Vector2(0.5f, 0.5f), 100.0f);
            created.push_back(sprite->GetInstanceID());
            return sprite;
        }
        // Notes the object's id and returns the same object, so a call can be wrapped around the
        // expression that creates it. An id holds no reference, so it does not keep a destroyed
        // object alive for the test that checks freeing.
        mrt::Ref<VE::GameObject> Own(const mrt::Ref<VE::GameObject>& go)
        {
            created.push_back(go->GetInstanceID());
            return go;
        }
        // The default dropdown, its options A, B, C, under the canvas at (x, y).
        mrt::Ref<Dropdown> NewDefault(float x = 0.0f, float y = 0.0f)
        {
            const mrt::Ref<VE::GameObject> go = Own(DefaultControls::CreateDropdown({}));
            const mrt::Ref<VE::RectTransform> rect = mrt::As<VE::RectTransform>(go->get_transform());
            // Passing false keeps the local placement instead of the world one. The anchored
            // position is set afterwards because it is measured against the parent.
            rect->SetParent(canvas->get_transform(), false);
            rect->set_anchoredPosition(VE::Vector2(x, y));
            const mrt::Ref<Dropdown> d = go->GetComponent<Dropdown>();
            Record(d);
            return d;
        }
        // Every recorded dropdown reports into the same vector, in firing order and without a mark
        // of the sender. Tests that only care about later changes clear the vector first.
        void Record(const mrt::Ref<Dropdown>& d)
        {
            d->get_onValueChanged()->AddListener(VE::Events::EventCallback<int32_t>::FromCallable([this](int32_t v) { events.push_back(v); }));
        }
        // Null means that no list exists. A list that is fading out is still found here until it
        // has been destroyed.
        static mrt::Ref<VE::GameObject> List(const mrt::Ref<Dropdown>& d) { return Child(d->get_transform(), Dropdown::kListName); }
        // Looks at direct children only and returns the first one with the name, or null if there
        // is none.
        static mrt::Ref<VE::GameObject> Child(const mrt::Ref<VE::Transform>& t, const std::string& name)
        {
            for (int32_t i = 0; i < t->get_childCount(); ++i)
                if (NameOf(t->GetChild(i)->get_gameObject()) == name)
                    return t->GetChild(i)->get_gameObject();
            return nullptr;
        }
        // The blocker hangs under the canvas, not under the dropdown, so it has to be looked up
        // and destroyed apart from the control.
        mrt::Ref<VE::GameObject> Blocker() const { return Child(canvas->get_transform(), Dropdown::kBlockerName); }
        // The shown items in child order (the hidden item clone left out).
        static std::vector<mrt::Ref<Dropdown::DropdownItem>> Items(const mrt::Ref<Dropdown>& d)
        {
            std::vector<mrt::Ref<Dropdown::DropdownItem>> items;
            const mrt::Ref<VE::GameObject> list = List(d);
            // With no list open the result is empty, so a test can compare sizes without a null
            // check first.
            if (!list)
                return items;
            const mrt::Ref<mrt::Array<mrt::Ref<Dropdown::DropdownItem>>> all = list->GetComponentsInChildren<Dropdown::DropdownItem>(false);
            for (int32_t i = 0; i < all->Length(); ++i)
                items.push_back((*all)[i]);
            return items;
        }
        static mrt::Ref<VE::RectTransform> RectOf(const mrt::Ref<VE::GameObject>& go) { return mrt::As<VE::RectTransform>(go->get_transform()); }
        static mrt::Ref<VE::RectTransform> Content(const mrt::Ref<Dropdown>& d)
        {
            // Takes the parent of the first item found. Inactive objects count here, so the hidden
            // item clone will do as well. A list must be open, since its lookup is used without a
            // null check.
            return RectOf(List(d)->GetComponentInChildren<Dropdown::DropdownItem>(true)->get_transform()->get_parent()->get_gameObject());
        }
        // Matches by substring and wants exactly one hit, tied to the given object; entries with
        // other texts are ignored. The log is emptied at the end, so the next call counts from
        // zero.
        void ExpectLogged(const char* message, const mrt::Ref<VE::Object>& context)
        {
            int matches = 0;
            for (const EngineTest::LoggedMessage& m : log)
                if (m.text.find(message) != std::string::npos)
                {
                    ++matches;
                    EXPECT_EQ(m.instanceID, context->GetInstanceID()) << message;
                }
            EXPECT_EQ(matches, 1) << message;
            log.clear();
        }

        mrt::Ref<VE::Canvas> canvas;
        mrt::Ref<VE::RectTransform> canvasRect;
        std::vector<int32_t> events;
    };

    TEST_F(Dropdowns, TheValueIsClampedAndReportedOnlyWhenItChanges)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        // With three options the highest index is 2: 7 becomes 2 and is reported, 2 is no change
        // and stays silent, and -3 becomes 0 and is reported. Three calls thus give the two events
        // 2 and 0.
        d->set_value(7);
        d->set_value(2);
        d->set_value(-3);
        EXPECT_EQ(d->get_value(), 0);
        EXPECT_EQ(events, (std::vector<int32_t>{2, 0}));
        // Neither setting the present value nor setting 2 on an emptied list changes the value, so
        // the event count stays at two.
        d->set_value(0);
        d->ClearOptions();
        d->set_value(2);
        EXPECT_EQ(d->get_value(), 0);
        EXPECT_EQ(events.size(), 2u);
    }

    TEST_F(Dropdowns, OptionsAppendInOrderAndTheCaptionShowsTheClampedOption)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->set_value(2);
        // Drops the event from moving to option 2, so that the later check for no events speaks of
        // the added options alone.
        events.clear();
        const mrt::Ref<VE::Sprite> sprite = NewSprite();
        const mrt::Ref<VUI::Image> captionImage = Own(NewUiObject("Caption Image", d->get_gameObject()))->AddComponent<VUI::Image>();
        d->set_captionImage(captionImage);
        // Option C has no picture, so assigning the caption image switches it off at once.
        EXPECT_FALSE(captionImage->get_enabled());

        const mrt::Ref<Strings> texts = mrt::New<Strings>();
        texts->Add(mrt::Str("D"));
        d->AddOptions(texts);
        const mrt::Ref<mrt::List<mrt::Ref<VE::Sprite>>> sprites = mrt::New<mrt::List<mrt::Ref<VE::Sprite>>>();
        sprites->Add(sprite);
        d->AddOptions(sprites);
        const mrt::Ref<Dropdown::OptionList> data = mrt::New<Dropdown::OptionList>();
        data->Add(mrt::New<Dropdown::OptionData>(mrt::Str("F"), sprite));
        d->AddOptions(data);
        const mrt::Ref<Dropdown::OptionList> options = d->get_options();
        // Three default options plus one from each overload: text only at index 3, sprite only at
        // 4, both at 5. The sprite-only option keeps a null text, not an empty one.
        ASSERT_EQ(options->Count(), 6);
        EXPECT_EQ(mrt::ToUtf8((*options)[3]->get_text()), "D");
        EXPECT_FALSE((*options)[4]->get_text());
        EXPECT_TRUE(SameObject((*options)[4]->get_image(), sprite));
        EXPECT_EQ(mrt::ToUtf8((*options)[5]->get_text()), "F");
        EXPECT_EQ(d->get_value(), 2);
        EXPECT_TRUE(events.empty());

        // The caption reads the option at the value clamped into the list.
        for (int32_t shown : {4, 5, 0})
        {
            d->set_value(shown);
            // Option 4 has a null text but the caption must read as an empty string, hence the
            // special case that avoids converting the null.
            EXPECT_EQ(mrt::ToUtf8(d->get_captionText()->get_text()), shown == 4 ? "" : mrt::ToUtf8((*options)[shown]->get_text()));
            // Options 4 and 5 carry the sprite and option 0 does not, so the image has to go on
            // and then off again.
            EXPECT_EQ(captionImage->get_enabled(), shown != 0) << shown;
        }
        d->set_value(5);
        // The higher index goes first, so that the second removal still hits the intended option.
        // Four options are left, indices 0 to 3, while the value stays 5 because the list is
        // edited without the setter.
        options->RemoveAt(5);
        options->RemoveAt(4);
        // Only the reading is clamped: 5 is beyond the last index 3, so the caption shows "D" and
        // the stored value is left alone.
        d->RefreshShownValue();
        EXPECT_EQ(d->get_value(), 5);
        EXPECT_EQ(mrt::ToUtf8(d->get_captionText()->get_text()), "D");

        // Clearing leaves the stored value at 5 as well, but the caption is emptied and its image
        // switched off.
        d->ClearOptions();
        EXPECT_EQ(d->get_value(), 5);
        EXPECT_EQ(mrt::ToUtf8(d->get_captionText()->get_text()), "");
        EXPECT_FALSE(captionImage->get_enabled());
    }

    TEST_F(Dropdowns, AwakeDeactivatesTheTemplateLeavesTheTargetGraphicAndStartRefreshes)
    {
        const mrt::Ref<VE::GameObject> go = Own(NewUiObject("Dropdown", canvas->get_gameObject()));
        // Kept inactive while the parts are wired up, because a component added to an inactive
        // object gets its Awake only on activation. Awake then already finds the template and
        // caption in place.
        go->SetActive(false);
        AddGraphic(go);
        const mrt::Ref<VE::GameObject> templateGo = NewUiObject("Template", go);
        const mrt::Ref<Dropdown> d = go->AddComponent<Dropdown>();
        d->set_template(RectOf(templateGo));
        const mrt::Ref<VUI::Text> caption = NewUiObject("Caption", go)->AddComponent<VUI::Text>();
        d->set_captionText(caption);
        const mrt::Ref<Strings> texts = mrt::New<Strings>();
        texts->Add(mrt::Str("A"));
        d->AddOptions(texts);
        // Written straight to the caption after the options were added, so the text can only
        // become "A" if something refreshes it later.
        caption->set_text(mrt::Str("stale"));
        go->SetActive(true);
        EXPECT_FALSE(templateGo->get_activeSelf());
        // The object does carry a graphic, yet the dropdown must not adopt it as its target by
        // itself.
        EXPECT_FALSE(d->get_targetGraphic());
        // The first frame after activation runs Start, which replaces the stale caption.
        Advance(0.0f);
        EXPECT_EQ(mrt::ToUtf8(caption->get_text()), "A");
    }

    // The template of the default dropdown, spoiled one way per case.
    TEST_F(Dropdowns, EachBadTemplateLogsItsOwnErrorAndShowsNothing)
    {
        // Two cases share one message: a toggle that is missing altogether, and one that sits on
        // the template itself instead of below it.
        enum Spoil
        {
            NoTemplate,
            NoToggle,
            ToggleOnTemplate,
            ItemTextOutside,
            ItemImageOutside,
        };
        const struct
        {
            Spoil spoil;
            const char* message;
        } cases[] = {
            {NoTemplate, Dropdown::kNoTemplateError},
            {NoToggle, Dropdown::kNoItemError},
            {ToggleOnTemplate, Dropdown::kNoItemError},
            {ItemTextOutside, Dropdown::kItemTextError},
            {ItemImageOutside, Dropdown::kItemImageError},
        };
        for (const auto& c : cases)
        {
            // Each case gets a new dropdown, since the spoiling can't be undone, and destroys it
            // at the end of the round.
            const mrt::Ref<Dropdown> d = NewDefault();
            const mrt::Ref<VE::RectTransform> templateRect = d->get_template();
            // The template is inactive, so the search has to include inactive objects.
            const mrt::Ref<VUI::Toggle> item = templateRect->GetComponentInChildren<VUI::Toggle>(true);
            switch (c.spoil)
            {
            case NoTemplate: d->set_template(nullptr); break;
            case NoToggle: DestroyNow(item); break;
            case ToggleOnTemplate:
                DestroyNow(item);
                templateRect->get_gameObject()->AddComponent<VUI::Toggle>();
                break;
            // The caption's text belongs to the control and lies outside the template, which is
            // what makes it an invalid item text. The image in the next case comes from the
            // control in the same way.
            case ItemTextOutside: d->set_itemText(d->get_captionText()); break;
            case ItemImageOutside: d->set_itemImage(d->get_targetGraphic()->get_gameObject()->GetComponent<VUI::Image>()); break;
            }
            log.clear();
            // The second attempt proves that a failed set-up is not remembered as done: the same
            // error has to come again, once.
            for (int attempt = 0; attempt < 2; ++attempt)
            {
                d->Show();
                // The error points at the template if there is one and at the dropdown otherwise.
                // The local reference still holds the old template in the first case, so its
                // inactive state is checked there too.
                ExpectLogged(c.message, c.spoil == NoTemplate ? mrt::Ref<VE::Object>(d) : mrt::Ref<VE::Object>(templateRect));
                EXPECT_FALSE(List(d)) << c.message;
                EXPECT_FALSE(Blocker()) << c.message;
                if (templateRect)
                {
                    EXPECT_FALSE(templateRect->get_gameObject()->get_activeSelf()) << c.message;
                }
            }
            DestroyNow(d->get_gameObject());
        }
    }

    TEST_F(Dropdowns, AnItemWhoseParentIsNoRectTransformIsRefused)
    {
        const mrt::Ref<VE::GameObject> go = Own(NewUiObject("Dropdown", canvas->get_gameObject()));
        const mrt::Ref<VE::GameObject> templateGo = NewUiObject("Template", go);
        // An object with an ordinary transform is put between template and item, so the item
        // itself is fine and only its direct parent breaks the rule.
        const mrt::Ref<VE::GameObject> plain = NewGameObject("Plain");
        plain->get_transform()->SetParent(templateGo->get_transform(), false);
        AddControl<VUI::Toggle>(NewUiObject("Item", plain));
        const mrt::Ref<Dropdown> d = go->AddComponent<Dropdown>();
        d->set_template(RectOf(templateGo));
        log.clear();
        d->Show();
        ExpectLogged(Dropdown::kItemParentError, d->get_template());
        EXPECT_FALSE(List(d));
    }

    TEST_F(Dropdowns, AGoodTemplateIsPreparedOnceReusingWhatIsThere)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        const mrt::Ref<VE::GameObject> templateGo = d->get_template()->get_gameObject();
        // Added before the first show, so the set-up meets an existing canvas and has to take it
        // over instead of adding its own.
        const mrt::Ref<VE::Canvas> ownCanvas = templateGo->AddComponent<VE::Canvas>();
        for (int show = 0; show < 3; ++show)
        {
            d->Show();
            d->Hide();
            // 0.2 s is more than the 0.15 s that closing takes, and the empty frame after it lets
            // the destruction take effect before the next round.
            Advance(0.2f);
            EndFrame();
        }
        const mrt::Ref<VUI::Toggle> toggle = templateGo->GetComponentInChildren<VUI::Toggle>(true);
        const mrt::Ref<mrt::Array<mrt::Ref<Dropdown::DropdownItem>>> items = toggle->GetComponents<Dropdown::DropdownItem>();
        // Three shows must leave one item component on the toggle; setting up again each time
        // would pile them up.
        ASSERT_EQ(items->Length(), 1);
        const mrt::Ref<Dropdown::DropdownItem> item = (*items)[0];
        EXPECT_TRUE(SameObject(item->get_toggle(), toggle));
        EXPECT_TRUE(SameObject(item->get_text(), d->get_itemText()));
        EXPECT_FALSE(item->get_image());
        EXPECT_TRUE(SameObject(item->get_rectTransform(), toggle->get_transform()));

        const mrt::Ref<mrt::Array<mrt::Ref<VE::Component>>> components = templateGo->GetComponents<VE::Component>();
        // Collects the kinds in component order, so a doubled or missing one shows up as a
        // different list. The other components are left out.
        std::vector<std::string> kinds;
        for (int32_t i = 0; i < components->Length(); ++i)
        {
            const mrt::Ref<VE::Component> c = (*components)[i];
            if (mrt::As<VE::Canvas>(c))
                kinds.push_back("Canvas");
            else if (mrt::As<VUI::GraphicRaycaster>(c))
                kinds.push_back("GraphicRaycaster");
            else if (mrt::As<VE::CanvasGroup>(c))
                kinds.push_back("CanvasGroup");
        }
        EXPECT_EQ(kinds, (std::vector<std::string>{"Canvas", "GraphicRaycaster", "CanvasGroup"}));
        EXPECT_TRUE(SameObject(templateGo->GetComponent<VE::Canvas>(), ownCanvas));
        const mrt::Ref<VE::Canvas> listCanvas = templateGo->GetComponent<VE::Canvas>();
        EXPECT_TRUE(listCanvas->get_overrideSorting());
        EXPECT_EQ(listCanvas->get_sortingOrder(), 30000);
        EXPECT_FALSE(templateGo->get_activeSelf());
    }

    TEST_F(Dropdowns, ShowingListsOneLinkedItemPerOptionWithTheChosenOneSelected)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->set_value(1);
        events.clear();
        d->Show();

        const std::vector<mrt::Ref<Dropdown::DropdownItem>> items = Items(d);
        ASSERT_EQ(items.size(), 3u);
        const char* texts[] = {DefaultControls::kOptionA, DefaultControls::kOptionB, DefaultControls::kOptionC};
        for (int i = 0; i < 3; ++i)
        {
            // The name is built from prefix, index, separator and option text, so it tells the
            // items apart in the checks below.
            EXPECT_EQ(NameOf(items[i]->get_gameObject()), Dropdown::kItemPrefix + std::to_string(i) + Dropdown::kItemSeparator + texts[i]);
            EXPECT_EQ(mrt::ToUtf8(items[i]->get_text()->get_text()), texts[i]);
            EXPECT_EQ(items[i]->get_toggle()->get_isOn(), i == 1);
        }
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), items[1]->get_gameObject()));
        // Reads one navigation link as the target's name, or "null" for an open end, and checks
        // the explicit mode on the way. The inner d is the direction and hides the dropdown of the
        // same name.
        const auto target = [&](int i, const char* dir) -> std::string {
            const VUI::Navigation n = items[i]->get_toggle()->get_navigation();
            EXPECT_EQ(n.get_mode(), VUI::Navigation::Mode::Explicit);
            const std::string d = dir;
            const mrt::Ref<VUI::Selectable> s = d == "up" ? n.get_selectOnUp() : d == "down" ? n.get_selectOnDown() : d == "left" ? n.get_selectOnLeft() : n.get_selectOnRight();
            return s ? NameOf(s->get_gameObject()) : "null";
        };
        const std::string item0 = NameOf(items[0]->get_gameObject()), item1 = NameOf(items[1]->get_gameObject()), item2 = NameOf(items[2]->get_gameObject());
        // Up and left lead to the previous item, down and right to the next. The chain does not
        // wrap: the first item has nothing before it and the last nothing after it.
        EXPECT_EQ((std::vector<std::string>{target(0, "up"), target(0, "left"), target(0, "down"), target(0, "right")}),
                  (std::vector<std::string>{"null", "null", item1, item1}));
        EXPECT_EQ((std::vector<std::string>{target(1, "up"), target(1, "left"), target(1, "down"), target(1, "right")}),
                  (std::vector<std::string>{item0, item0, item2, item2}));
        EXPECT_EQ((std::vector<std::string>{target(2, "up"), target(2, "left"), target(2, "down"), target(2, "right")}),
                  (std::vector<std::string>{item1, item1, "null", "null"}));
        // Item 0 on top, each one row lower.
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(RectOf(items[i]->get_gameObject())->get_anchoredPosition().y, 4.0f + 20.0f * (2 - i) + 10.0f) << i;
        // Opening the list switches the toggle of item 1 on, which must not count as a choice.
        EXPECT_TRUE(events.empty());

        const mrt::Ref<VE::GameObject> blocker = Blocker();
        ASSERT_TRUE(blocker);
        const mrt::Ref<VE::RectTransform> blockerRect = RectOf(blocker);
        // The blocker has to cover the whole canvas, or a click beside the list could miss it.
        EXPECT_EQ(blockerRect->get_rect().get_size(), canvasRect->get_rect().get_size());
        const mrt::Ref<VE::Canvas> blockerCanvas = blocker->GetComponent<VE::Canvas>();
        const mrt::Ref<VE::Canvas> listCanvas = List(d)->GetComponent<VE::Canvas>();
        EXPECT_TRUE(blockerCanvas->get_overrideSorting());
        EXPECT_EQ(blockerCanvas->get_sortingLayerID(), listCanvas->get_sortingLayerID());
        // One below the list's 30000, so the blocker lies under the list but above canvases with a
        // lower order.
        EXPECT_EQ(blockerCanvas->get_sortingOrder(), 29999);
        EXPECT_TRUE(blocker->GetComponent<VUI::GraphicRaycaster>());
        const mrt::Ref<VUI::Image> blockerImage = blocker->GetComponent<VUI::Image>();
        // Fully transparent yet still a raycast target: it can't be seen but catches the pointer.
        EXPECT_EQ(blockerImage->get_color().a, 0.0f);
        EXPECT_TRUE(blockerImage->get_raycastTarget());
        // A click on the blocker closes the list without a choice, so focus returns to the
        // dropdown and no event is raised.
        blocker->GetComponent<VUI::Button>()->OnPointerClick(NewPointer());
        EndFrame();
        EXPECT_FALSE(Blocker());
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), d->get_gameObject()));
        EXPECT_TRUE(events.empty());
    }

    TEST_F(Dropdowns, TheListFadesInOverRealTimeEvenWhenTheGameIsPaused)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        // At scale zero the scaled clock stands still, so a fade that read it would stay at alpha
        // 0.
        GetTimeManager().SetTimeScale(0.0f);
        d->Show();
        const mrt::Ref<VE::CanvasGroup> group = List(d)->GetComponent<VE::CanvasGroup>();
        std::vector<float> alphas{group->get_alpha()};
        // Each frame is 0.05 s of a 0.15 s fade, a third of the way: 0, 1/3, 2/3, 1. The fourth
        // frame shows that alpha stays at 1 afterwards.
        for (int frame = 0; frame < 4; ++frame)
        {
            Advance(0.05f);
            alphas.push_back(group->get_alpha());
        }
        // Put back before the assertion below, because a failed ASSERT leaves the test at once and
        // would skip the reset.
        GetTimeManager().SetTimeScale(1.0f);
        ASSERT_EQ(alphas.size(), 5u);
        EXPECT_NEAR(alphas[0], 0.0f, 1e-4f);
        EXPECT_NEAR(alphas[1], 1.0f / 3.0f, 1e-4f);
        EXPECT_NEAR(alphas[2], 2.0f / 3.0f, 1e-4f);
        EXPECT_NEAR(alphas[3], 1.0f, 1e-4f);
        EXPECT_NEAR(alphas[4], 1.0f, 1e-4f);
    }

    TEST_F(Dropdowns, ShowIsRefusedWhenInactiveLockedOpenClosingOrOffCanvas)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->set_interactable(false);
        d->Show();
        EXPECT_FALSE(List(d));
        d->set_interactable(true);
        d->set_enabled(false);
        d->Show();
        EXPECT_FALSE(List(d));
        d->set_enabled(true);

        d->Show();
        const mrt::Ref<VE::GameObject> first = List(d);
        ASSERT_TRUE(first);
        // The first repeat meets an open list, the second one that is closing. Neither may open
        // another, and if the second did, the blocker would be back after the frame.
        d->Show();
        d->Hide();
        d->Show();
        EndFrame();
        EXPECT_FALSE(Blocker());
        // Destroyed in the frame that ends the 0.15 s of real time.
        for (int frame = 0; frame < 2; ++frame)
        {
            // After two frames 0.10 s have passed, so the old list is still there and a show has
            // to be refused. The third frame reaches 0.15 s and clears the way.
            Advance(0.05f);
            d->Show();
            EXPECT_TRUE(SameObject(List(d), first)) << frame;
            EXPECT_FALSE(Blocker()) << frame;
        }
        Advance(0.05f);
        EndFrame();
        EXPECT_FALSE(List(d));
        d->Show();
        EXPECT_TRUE(List(d));
        EXPECT_TRUE(Blocker());

        // This dropdown is never put under a canvas, so there is no place for a list to open.
        const mrt::Ref<VE::GameObject> loose = Own(DefaultControls::CreateDropdown({}));
        loose->GetComponent<Dropdown>()->Show();
        EXPECT_FALSE(Child(loose->get_transform(), Dropdown::kListName));
    }

    TEST_F(Dropdowns, TheListShrinksToItsContentAndNeverGrows)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->Show();
        // The padding of 4 above and below and three rows of 20 make 68. The list shrinks to that
        // from the template's 150, while the template keeps its own height.
        EXPECT_FLOAT_EQ(Content(d)->get_rect().get_height(), 4.0f + 3.0f * 20.0f + 4.0f);
        EXPECT_FLOAT_EQ(RectOf(List(d))->get_rect().get_height(), 68.0f);
        EXPECT_FLOAT_EQ(d->get_template()->get_rect().get_height(), 150.0f);

        const mrt::Ref<Dropdown> low = NewDefault(200.0f, 100.0f);
        // Now the template is lower than the content: 40 against 68. The list stays at 40 and the
        // content is larger than its frame.
        low->get_template()->set_sizeDelta(VE::Vector2(0.0f, 40.0f));
        low->Show();
        EXPECT_FLOAT_EQ(RectOf(List(low))->get_rect().get_height(), 40.0f);
        EXPECT_FLOAT_EQ(Content(low)->get_rect().get_height(), 68.0f);
    }

    TEST_F(Dropdowns, AListLeavingTheCanvasIsMirroredOnThatAxisOnce)
    {
        // Near the bottom edge: the list opens upwards.
        const mrt::Ref<Dropdown> low = NewDefault(0.0f, -220.0f);
        low->Show();
        const mrt::Ref<VE::RectTransform> lowList = RectOf(List(low));
        // The control sits 220 below the centre of a canvas that is 480 high, so some 20 units
        // remain for a list of 68. Pivot, both anchors and the offset change together on the y
        // axis; the x axis stays as it was.
        EXPECT_EQ(lowList->get_pivot(), VE::Vector2(0.5f, 0.0f));
        EXPECT_EQ(lowList->get_anchorMin(), VE::Vector2(0.0f, 1.0f));
        EXPECT_EQ(lowList->get_anchorMax(), VE::Vector2(1.0f, 1.0f));
        EXPECT_FLOAT_EQ(lowList->get_anchoredPosition().y, -2.0f);

        // A template beside the control, at the right edge: mirrored on x,
        // once, although it sticks out on the left too.
        const mrt::Ref<Dropdown> side = NewDefault(250.0f, 0.0f);
        const mrt::Ref<VE::RectTransform> t = side->get_template();
        // Hangs the list on the control's upper right corner and lets it run 700 units to the
        // right. As the canvas is only 640 wide, it can't fit on either side.
        t->set_anchorMin(VE::Vector2(1.0f, 1.0f));
        t->set_anchorMax(VE::Vector2(1.0f, 1.0f));
        t->set_pivot(VE::Vector2(0.0f, 1.0f));
        t->set_anchoredPosition(VE::Vector2(0.0f, 0.0f));
        t->set_sizeDelta(VE::Vector2(700.0f, 150.0f));
        side->Show();
        const mrt::Ref<VE::RectTransform> sideList = RectOf(List(side));
        // On x the pivot goes from 0 to 1 and the anchors from 1 to 0. A second flip would bring
        // the starting values back. On y nothing leaves the canvas, so those values stay at 1.
        EXPECT_EQ(sideList->get_pivot(), VE::Vector2(1.0f, 1.0f));
        EXPECT_EQ(sideList->get_anchorMin(), VE::Vector2(0.0f, 1.0f));
        EXPECT_EQ(sideList->get_anchorMax(), VE::Vector2(0.0f, 1.0f));
    }

    TEST_F(Dropdowns, AnOptionWithoutItemTakesNoRow)
    {
        const mrt::Ref<VE::GameObject> go = Own(DefaultControls::CreateDropdown({}));
        go->get_transform()->SetParent(canvas->get_transform(), false);
        // The same wiring on a dropdown that skips the second item.
        const mrt::Ref<Dropdown> plain = go->GetComponent<Dropdown>();
        // Template, item text and options are fetched first, as they are read from the component
        // that is destroyed next.
        const mrt::Ref<VE::RectTransform> templateRect = plain->get_template();
        const mrt::Ref<VUI::Text> itemText = plain->get_itemText();
        const mrt::Ref<Dropdown::OptionList> options = plain->get_options();
        DestroyNow(plain);
        const mrt::Ref<SkippingDropdown> d = go->AddComponent<SkippingDropdown>();
        d->set_template(templateRect);
        d->set_itemText(itemText);
        d->set_options(options);
        d->Show();
        EXPECT_EQ(Items(d).size(), 2u);
        // Two rows of 20 and the padding give 48, so the option without an item leaves no gap in
        // the content.
        EXPECT_FLOAT_EQ(Content(d)->get_rect().get_height(), 4.0f + 2.0f * 20.0f + 4.0f);
    }

    TEST_F(Dropdowns, ChoosingAnItemSetsTheValueAndClosesTheList)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->Show();
        Items(d)[2]->get_toggle()->OnPointerClick(NewPointer());
        EXPECT_EQ(d->get_value(), 2);
        EXPECT_EQ(events, std::vector<int32_t>{2});
        // The blocker is gone after this frame, but the list stays until its 0.15 s of fading are
        // over. The screen is thus usable again before the list has vanished.
        EndFrame();
        EXPECT_FALSE(Blocker());
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), d->get_gameObject()));
        EXPECT_TRUE(List(d));
        Advance(0.2f);
        EndFrame();
        EXPECT_FALSE(List(d));

        // The item that is on: it closes without an event.
        d->Show();
        // Clicking a toggle that is on would normally switch it off. Here it has to end up on, and
        // the list closes although the value did not change.
        const mrt::Ref<VUI::Toggle> on = Items(d)[2]->get_toggle();
        on->OnPointerClick(NewPointer());
        EXPECT_TRUE(on->get_isOn());
        EndFrame();
        EXPECT_FALSE(Blocker());
        EXPECT_EQ(events.size(), 1u);
        Advance(0.2f);
        EndFrame();

        // Cancel on an item, on the dropdown; entering an item selects it.
        d->Show();
        // Entering an item moves the selection to it but does not choose it; the value changes
        // only with a click.
        Items(d)[0]->OnPointerEnter(NewPointer());
        EXPECT_TRUE(SameObject(system->get_currentSelectedGameObject(), Items(d)[0]->get_gameObject()));
        Items(d)[0]->OnCancel(NewPointer());
        EndFrame();
        EXPECT_FALSE(Blocker());
        Advance(0.2f);
        EndFrame();
        d->Show();
        d->OnCancel(NewPointer());
        EndFrame();
        EXPECT_FALSE(Blocker());
        // Still the single event from the first click: neither cancelling nor hovering has
        // reported anything.
        EXPECT_EQ(events.size(), 1u);
    }

    TEST_F(Dropdowns, DeactivatingAnOpenOrClosingDropdownLeavesNothingBehind)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        // The first round deactivates an open list, the second one that is in the middle of
        // closing.
        for (bool closing : {false, true})
        {
            d->Show();
            if (closing)
                d->Hide();
            d->get_gameObject()->SetActive(false);
            Advance(0.0f);
            EXPECT_FALSE(Blocker()) << closing;
            EXPECT_FALSE(List(d)) << closing;
            d->get_gameObject()->SetActive(true);
            // A show right after reactivation must work, so no trace of the earlier list or of a
            // pending close may survive the deactivation.
            d->Show();
            EXPECT_TRUE(List(d)) << closing;
            // Closes the list completely, so that the second round starts from the same state as
            // the first.
            d->Hide();
            Advance(0.2f);
            EndFrame();
        }
        // A hide while inactive, too.
        d->Show();
        // Hiding while disabled must not leave the dropdown waiting for a close that can't finish,
        // which would make the last show be refused.
        d->set_enabled(false);
        d->Hide();
        d->set_enabled(true);
        d->Show();
        EXPECT_TRUE(Blocker());
    }

    TEST_F(Dropdowns, AReplacedUnpreparedTemplateIsSetUpOnTheFollowingShow)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        d->Show();
        d->Hide();
        Advance(0.2f);
        EndFrame();
        // The second dropdown only serves to supply a template that has never been shown; it is
        // moved under the first one.
        const mrt::Ref<VE::GameObject> second = Own(DefaultControls::CreateDropdown({}));
        const mrt::Ref<VE::RectTransform> fresh = second->GetComponent<Dropdown>()->get_template();
        fresh->SetParent(d->get_transform(), false);
        d->set_template(fresh);
        // The item text has to move along with the template, as a text outside it is an error of
        // its own.
        d->set_itemText(fresh->GetComponentInChildren<VUI::Text>(true));
        log.clear();
        d->Show();
        // The first show after the swap reports the error and opens nothing, but it does set the
        // template up. The next show then works without a log entry.
        ExpectLogged(Dropdown::kUnpreparedTemplateError, fresh);
        EXPECT_FALSE(List(d));
        EXPECT_FALSE(Blocker());
        EXPECT_FALSE(fresh->get_gameObject()->get_activeSelf());
        d->Show();
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(Items(d).size(), 3u);
    }

    // The list's canvas goes after everything below it in one destroy.
    TEST_F(Dropdowns, ALongListIsDestroyedWithItsCanvas)
    {
        const mrt::Ref<Dropdown> d = NewDefault();
        const mrt::Ref<Strings> texts = mrt::New<Strings>();
        // 97 texts and the three default options make the 100 items expected below.
        for (int i = 0; i < 97; ++i)
            texts->Add(mrt::Str(std::to_string(i)));
        d->AddOptions(texts);
        d->Show();
        EXPECT_EQ(Items(d).size(), 100u);
        d->Hide();
        Advance(0.2f);
        EndFrame();
        EXPECT_FALSE(List(d));
    }

    // Items name their neighbours as navigation targets and the list and its
    // graphics fade through tweens: destroyed halfway through a fade, every
    // part of the dropdown is freed.
    TEST_F(Dropdowns, ADropdownDestroyedWhileItsListFadesIsFreedWholly)
    {
        for (bool closing : {false, true})
        {
            // Weak references do not keep their objects alive. The inner block ends before the
            // check, so the strong references held by the test are gone by then.
            std::vector<mrt::WeakRef<VE::Object>> parts;
            {
                const mrt::Ref<Dropdown> d = NewDefault();
                d->Show();
                if (closing)
                    d->Hide();
                // 0.02 s is well inside the 0.15 s fade, so the tweens are still running when the
                // dropdown is destroyed.
                Advance(0.02f);
                const std::vector<mrt::Ref<Dropdown::DropdownItem>> items = Items(d);
                ASSERT_EQ(items.size(), 3u) << closing;
                // Makes sure that the neighbours really refer to each other. Such a cycle would
                // keep them alive if only references were counted.
                EXPECT_TRUE(SameObject(items[1]->get_toggle()->get_navigation().get_selectOnUp(), items[0]->get_toggle())) << closing;
                parts.push_back(mrt::Ref<VE::Object>(d));
                for (const mrt::Ref<Dropdown::DropdownItem>& item : items)
                {
                    parts.push_back(mrt::Ref<VE::Object>(item));
                    parts.push_back(mrt::Ref<VE::Object>(item->get_toggle()));
                    parts.push_back(mrt::Ref<VE::Object>(item->get_toggle()->get_targetGraphic()));
                }
                parts.push_back(mrt::Ref<VE::Object>(d->get_captionText()));
                DestroyNow(d->get_gameObject());
                // The blocker is not below the dropdown, so destroying the control doesn't take it
                // along. In the closing round it may be gone already.
                if (const mrt::Ref<VE::GameObject> blocker = Blocker())
                    DestroyNow(blocker);
            }
            // Runs after the block, when the locals are released, so work left for the end of the
            // frame is done before the weak references are read.
            EndFrame();
            for (size_t i = 0; i < parts.size(); ++i)
                EXPECT_FALSE(parts[i].IsAlive()) << closing << " part " << i;
        }
    }

    TEST_F(Dropdowns, TwoTapsThroughTheInputModuleChooseTheSecondOption)
    {
        const mrt::Ref<VE::GameObject> host = system->get_gameObject();
        const mrt::Ref<TapInput> input = host->AddComponent<TapInput>();
        // Makes the module read the scripted touches instead of its default input.
        host->AddComponent<VUI::StandaloneInputModule>()->set_inputOverride(input);
        // Without a raycaster on the canvas the first tap could not reach the dropdown. The open
        // list has its own.
        canvas->get_gameObject()->AddComponent<VUI::GraphicRaycaster>();
        // The screen's rectangle, as an overlay canvas covers it.
        canvasRect->set_position(VE::Vector3(320.0f, 240.0f, 0.0f));
        const mrt::Ref<Dropdown> d = NewDefault();
        Advance(0.1f);
        // A tap at the centre of a rectangle: down in one frame, up in the next.
        const auto tap = [&](const mrt::Ref<VE::RectTransform>& rect) {
            // Corners 0 and 2 lie diagonally opposite, so their mean is the centre. On this
            // overlay canvas world coordinates match pixels and can be used as the touch position.
            const mrt::Ref<mrt::Array<VE::Vector3>> corners = mrt::Array<VE::Vector3>::New(4);
            rect->GetWorldCorners(corners);
            VE::Touch touch{};
            touch.m_Position = VE::Vector2(((*corners)[0].x + (*corners)[2].x) / 2.0f, ((*corners)[0].y + (*corners)[2].y) / 2.0f);
            touch.m_RawPosition = touch.m_Position;
            // The draw gives each renderer its depth in hierarchy order; the
            // world here does not draw.
            const mrt::Ref<mrt::Array<mrt::Ref<VE::CanvasRenderer>>> renderers =
                canvas->get_gameObject()->GetComponentsInChildren<VE::CanvasRenderer>(false);
            // Repeated for each tap, because opening the list adds renderers that need a depth
            // before they can be hit.
            for (int32_t i = 0; i < renderers->Length(); ++i)
                UiTest::NativeOf<::UI::CanvasRenderer>((*renderers)[i])->SetAbsoluteDepth(false, i);
            // Phase 0 puts the finger down and phase 3 lifts it, with one frame for each.
            for (int32_t phase : {0, 3})
            {
                touch.m_Phase = phase;
                input->touches = {touch};
                Advance(0.05f);
            }
            // A frame without touches separates this tap from the next. With it the tap takes 0.15
            // s, as long as the list needs to fade in.
            input->touches.clear();
            Advance(0.05f);
        };
        tap(RectOf(d->get_gameObject()));
        ASSERT_EQ(Items(d).size(), 3u);
        // The items are looked up only now, since they don't exist until the first tap has opened
        // the list.
        tap(RectOf(Items(d)[1]->get_gameObject()));
        EXPECT_EQ(d->get_value(), 1);
        EXPECT_EQ(events, std::vector<int32_t>{1});
    }
}
