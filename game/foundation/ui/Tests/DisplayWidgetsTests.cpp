/*
 * Checks small display components by what they change on the images, texts, canvas groups and
 * transforms around them, and by which missing parts they tolerate and which raise a null
 * reference. Objects come from the shared widget fixture. Awake or Start is called by hand once
 * the children a component looks for are in place, so the order of those lines matters. Two
 * further groups check a filler that takes up the rest of a layout row and a factory that makes an
 * object with one component.
 */
#include <gtest/gtest.h>

#include "game/foundation/ui/DisplayWidgets.h"
#include "game/foundation/ui/RowFiller.h"
#include "game/foundation/ui/SingleComponentFactory.h"
#include "managed/ui/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "game/foundation/ui/UiHelpers.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/EventSystems/EventData.h"
#include "managed/ui/EventSystems/EventSystem.h"

namespace DisplayWidgetsTestsFile
{
    using namespace WidgetTest;
    using Game::FillBar;
    using Game::LabelWidget;
    using Game::PressScaleEffect;
    using Game::UiHelpers;

    class DisplayWidgetsTest : public WidgetFixture
    {
    protected:
        // The image goes on a new child and not on the parent itself, so a widget on the parent
        // has to look below its own object to find it.
        mrt::Ref<VUI::Image> ImageUnder(const mrt::Ref<VE::GameObject>& parent, const char* name)
        {
            return UiObject(name, parent)->AddComponent<VUI::Image>();
        }
        // Compares exactly, since the colours are only passed through. The values the tests write,
        // such as 0.25 and 0.5, have exact float forms.
        static void ExpectColor(const VE::Color& c, float r, float g, float b, float a)
        {
            EXPECT_EQ(c.r, r);
            EXPECT_EQ(c.g, g);
            EXPECT_EQ(c.b, b);
            EXPECT_EQ(c.a, a);
        }
    };

    TEST_F(DisplayWidgetsTest, AFillBarReadsTheFirstFillElseTheSecondElseZeroAndSetsOnlyWhatItHas)
    {
        // Only a second fill.
        mrt::Ref<VE::GameObject> onlySecond = UiObject("OnlySecond");
        mrt::Ref<FillBar> bar = onlySecond->AddComponent<FillBar>();
        bar->Awake();
        EXPECT_EQ(bar->GetFillAmount(), 0.0f) << "neither fill";
        // With neither fill present both setters must do nothing; getting past these two lines
        // without an exception is the check.
        bar->SetFillAmount(0.5f);
        bar->SetColor(1, 0, 0, 1);
        // The image sits under an unrelated object, so the bar can only know it through this
        // assignment, which also shows that a fill set after Awake is used.
        bar->secondFill = ImageUnder(UiObject("Elsewhere"), "Second");
        bar->SetFillAmount(0.25f);
        EXPECT_EQ(bar->GetFillAmount(), 0.25f);
        bar->SetColor(0, 1, 0, 1);
        ExpectColor(bar->secondFill->get_color(), 0, 1, 0, 1);

        // Both fills move together; the image clamps.
        mrt::Ref<VE::GameObject> go = UiObject("Bar");
        // Made before Awake and never assigned to the bar, so the check on GetFill shows that the
        // bar found it by itself.
        mrt::Ref<VUI::Image> first = ImageUnder(go, "Fill");
        mrt::Ref<FillBar> both = go->AddComponent<FillBar>();
        both->Awake();
        // This image still holds 0.25 from the other bar, so the 1.0 read from it below must have
        // been written through this one.
        both->secondFill = bar->secondFill;
        ASSERT_EQ(both->GetFill().Get(), first.Get());
        both->SetFillAmount(1.5f);
        EXPECT_EQ(both->GetFillAmount(), 1.0f);
        EXPECT_EQ(both->secondFill->get_fillAmount(), 1.0f);
        // 0.75 is exact in float and in double, so it survives the way through the image's float
        // and back. A value like 0.1 would not compare equal.
        both->SetValue(0.75);
        EXPECT_EQ(first->get_fillAmount(), 0.75f);
        EXPECT_EQ(both->GetFillAmountDouble(), 0.75);
        both->SetColor(0, 0, 1, 0.5f);
        ExpectColor(first->get_color(), 0, 0, 1, 0.5f);
        ExpectColor(both->secondFill->get_color(), 0, 0, 1, 0.5f);

        // No label: the text is dropped; no canvas group: the alpha is an error.
        both->SetText(mrt::Str("50%"));
        EXPECT_THROW(both->GetAlpha(), mrt::Thrown<mrt::NullReferenceException>);
        // This bar has a canvas group and no fill: the alpha works without any image.
        mrt::Ref<VE::GameObject> faded = UiObject("Faded");
        faded->AddComponent<VE::CanvasGroup>();
        mrt::Ref<FillBar> fadedBar = faded->AddComponent<FillBar>();
        fadedBar->Awake();
        fadedBar->SetAlpha(0.25f);
        EXPECT_EQ(fadedBar->GetAlpha(), 0.25f);
    }

    TEST_F(DisplayWidgetsTest, ALabelWidgetWritesItsTextAndHidesBothIcons)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Label");
        go->AddComponent<MTX_CanvasText>();
        mrt::Ref<VUI::Image> icon = ImageUnder(go, "Icon");
        // The vector icon gets a child of its own, apart from the plain image, so hiding has to
        // reach two components on two objects.
        mrt::Ref<VE::GameObject> vector = UiObject("Vector", go);
        mrt::Ref<Game::VectorImage> vectorIcon = vector->AddComponent<Game::VectorImage>();
        mrt::Ref<LabelWidget> label = go->AddComponent<LabelWidget>();
        label->Awake();
        label->SetText(mrt::Str("Week 3"));
        EXPECT_EQ(mrt::ToUtf8(go->GetComponent<MTX_CanvasText>()->get_Text()), "Week 3");
        label->SetTextColor(1, 0.5f, 0, 1);
        ExpectColor(label->GetTextColor(), 1, 0.5f, 0, 1);
        // No field was assigned, so the widget has found the child's image itself.
        EXPECT_EQ(label->GetIconImage().Get(), icon.Get());
        label->HideIcons();
        EXPECT_FALSE(icon->get_enabled());
        EXPECT_FALSE(vectorIcon->get_enabled());

        // Without a label the setter is an error.
        mrt::Ref<LabelWidget> bare = UiObject("Bare")->AddComponent<LabelWidget>();
        bare->Awake();
        EXPECT_THROW(bare->SetText(mrt::Str("x")), mrt::Thrown<mrt::NullReferenceException>);
        // Missing icons are tolerated, unlike the missing text: this call must return without
        // throwing.
        bare->HideIcons();
    }

    TEST_F(DisplayWidgetsTest, ATextIconWidgetWritesItsTextShowsItsVectorIconAndHidesItsObject)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Price");
        // The text is on a child here, whereas the label widget's text was on its own object, so
        // this widget has to search below itself.
        mrt::Ref<MTX_CanvasText> text = UiObject("Text", go)->AddComponent<MTX_CanvasText>();
        mrt::Ref<VE::GameObject> iconObject = UiObject("Icon", go);
        mrt::Ref<VUI::Image> iconImage = iconObject->AddComponent<VUI::Image>();
        iconObject->AddComponent<Game::VectorImage>();
        mrt::Ref<Game::TextIconWidget> widget = go->AddComponent<Game::TextIconWidget>();
        widget->Awake();
        widget->SetText(mrt::Str("$ 1,200"));
        EXPECT_EQ(mrt::ToUtf8(text->get_Text()), "$ 1,200");
        // The vector icon keeps its sprite and shows it through the image beside it.
        mrt::Ref<VE::Sprite> sprite = NewSprite();
        widget->SetVectorIcon(sprite);
        EXPECT_EQ(iconObject->GetComponent<Game::VectorImage>()->get_sprite().Get(), sprite.Get());
        EXPECT_EQ(iconImage->get_sprite().Get(), sprite.Get());
        // This switches the whole game object off and not just a component, which is why the
        // object's own active flag is read.
        widget->SetActive(false);
        EXPECT_FALSE(go->get_activeSelf());

        // Without a text the setter is an error.
        mrt::Ref<Game::TextIconWidget> bare = UiObject("Bare")->AddComponent<Game::TextIconWidget>();
        bare->Awake();
        EXPECT_THROW(bare->SetText(mrt::Str("x")), mrt::Thrown<mrt::NullReferenceException>);
    }

    TEST_F(DisplayWidgetsTest, APressShrinksFromTheCapturedScaleAndTheReleaseGivesItBack)
    {
        mrt::Ref<VE::GameObject> go = UiObject("Pressed");
        mrt::Ref<PressScaleEffect> effect = go->AddComponent<PressScaleEffect>();
        effect->Start();
        // The scale changes after Start on purpose. The press must start from the scale it finds:
        // 2 * 0.85 = 1.7. A scale remembered in Start would bring back the wrong size on release.
        go->get_transform()->set_localScale(VE::Vector3(2, 2, 2));
        // The effect has to work without event data, so null is passed for both events.
        effect->OnPointerDown(nullptr);
        VE::Vector3 pressed = go->get_transform()->get_localScale();
        EXPECT_FLOAT_EQ(pressed.x, 1.7f);
        EXPECT_FLOAT_EQ(pressed.y, 1.7f);
        EXPECT_FLOAT_EQ(pressed.z, 1.7f);
        effect->OnPointerUp(nullptr);
        VE::Vector3 rest = go->get_transform()->get_localScale();
        // Exact equality holds because the captured scale is put back as it was; dividing 1.7 by
        // 0.85 could leave a rounding error.
        EXPECT_EQ(rest.x, 2.0f);
        EXPECT_EQ(rest.y, 2.0f);
        EXPECT_EQ(rest.z, 2.0f);
    }

    TEST_F(DisplayWidgetsTest, TheHelpersColourShowIconsAndTellThePrimaryPointer)
    {
        // Only the normal colour of the block changes.
        mrt::Ref<VUI::Button> button = ButtonObject("Button")->GetComponent<VUI::Button>();
        VUI::ColorBlock before = button->get_colors();
        UiHelpers::SetNormalColor(button, 0.5f, 0.25f, 0, 1);
        // Read from the button again, so the new colour must have been written back to it and not
        // only into a local block.
        VUI::ColorBlock after = button->get_colors();
        ExpectColor(after.get_normalColor(), 0.5f, 0.25f, 0, 1);
        ExpectColor(after.get_pressedColor(), before.get_pressedColor().r, before.get_pressedColor().g,
                    before.get_pressedColor().b, before.get_pressedColor().a);
        ExpectColor(after.get_disabledColor(), before.get_disabledColor().r, before.get_disabledColor().g,
                    before.get_disabledColor().b, before.get_disabledColor().a);
        EXPECT_EQ(after.get_colorMultiplier(), before.get_colorMultiplier());
        EXPECT_EQ(after.get_fadeDuration(), before.get_fadeDuration());

        mrt::Ref<VUI::Image> image = UiObject("Icon")->AddComponent<VUI::Image>();
        UiHelpers::ShowIfSpriteSet(image);
        EXPECT_FALSE(image->get_enabled());
        // The call above left the image disabled, so the next one has to switch it on and not
        // merely leave it alone.
        image->set_sprite(NewSprite());
        UiHelpers::ShowIfSpriteSet(image);
        EXPECT_TRUE(image->get_enabled());

        mrt::Ref<VE::SpriteRenderer> renderer = NewGameObject("Sprite")->AddComponent<VE::SpriteRenderer>();
        UiHelpers::SetSpriteColor(renderer, VE::Color(0.25f, 0.5f, 0.75f, 1));
        ExpectColor(renderer->get_color(), 0.25f, 0.5f, 0.75f, 1);
        EXPECT_THROW(UiHelpers::SetSpriteColor(nullptr, VE::Color(1, 1, 1, 1)), mrt::Thrown<mrt::NullReferenceException>);
        EXPECT_THROW(UiHelpers::ShowIfSpriteSet(nullptr), mrt::Thrown<mrt::NullReferenceException>);

        struct Case
        {
            int32_t pointerId;
            bool primary;
        };
        // The rule the table pins down: ids above 0 are not primary, while 0 and the negative ids
        // are.
        for (Case c : {Case{1, false}, Case{2, false}, Case{0, true}, Case{-1, true}, Case{-3, true}})
        {
            mrt::Ref<VUI::PointerEventData> data = mrt::New<VUI::PointerEventData>(nullptr);
            data->pointerId = c.pointerId;
            EXPECT_EQ(UiHelpers::IsPrimaryPointer(data), c.primary) << c.pointerId;
        }
        // Missing event data counts as the primary pointer, unlike the null image and renderer
        // above, which are errors.
        EXPECT_TRUE(UiHelpers::IsPrimaryPointer(nullptr));
    }
}

namespace RowFillerTestsFile
{
    using namespace WidgetTest;

    class RowFillerTest : public WidgetFixture
    {
    };

    TEST_F(RowFillerTest, TheFillerIsMadeOnceKeptLastAndTakesTheRestOfTheWidth)
    {
        mrt::Ref<VE::GameObject> rowObject = UiObject("Row");
        mrt::Ref<VE::UI::HorizontalLayoutGroup> layout = rowObject->AddComponent<VE::UI::HorizontalLayoutGroup>();
        // Set before Awake, because the filler takes its spacing from the layout group there; the
        // check below expects the same 10.
        layout->set_spacing(10.0f);
        mrt::Ref<Game::RowFiller> filler = rowObject->AddComponent<Game::RowFiller>();
        filler->Awake();
        EXPECT_EQ(filler->spacing, 10.0f);
        filler->UpdateFiller();
        EXPECT_EQ(rowObject->get_transform()->get_childCount(), 0) << "no reference, nothing made";

        // The reference lies outside the row and only lends its width of 400, so it does not count
        // among the row's children.
        mrt::Ref<VE::RectTransform> full = UiObject("Full")->GetComponent<VE::RectTransform>();
        full->set_sizeDelta(VE::Vector2(400.0f, 50.0f));
        filler->reference = full;
        UiObject("Item", rowObject)->GetComponent<VE::RectTransform>()->set_sizeDelta(VE::Vector2(120.0f, 50.0f));
        filler->UpdateFiller();
        // This item lands behind the filler made by the previous update. The next update must move
        // that filler to the end again and not make another: Item, Late and the filler are three
        // children.
        UiObject("Late", rowObject)->GetComponent<VE::RectTransform>()->set_sizeDelta(VE::Vector2(100.0f, 50.0f));
        filler->UpdateFiller();
        mrt::Ref<VE::Transform> row = rowObject->get_transform();
        ASSERT_EQ(row->get_childCount(), 3);
        EXPECT_EQ(row->GetChild(2).Get(), filler->filler->get_transform().Get());
        EXPECT_EQ(mrt::ToUtf8(filler->lastItem->get_name()), "Late");
        // Only the last item is subtracted, 400 - 100 - 10 = 290; the 120 of the first item plays
        // no part.
        EXPECT_EQ(filler->filler->get_preferredWidth(), 400.0f - 100.0f - 10.0f);
    }
}

namespace SingleComponentFactoryTestsFile
{
    using namespace WidgetTest;

    class SingleComponentFactoryTest : public WidgetFixture
    {
    };

    TEST_F(SingleComponentFactoryTest, MakesANamedObjectWithItsTransformAndOneComponent)
    {
        mrt::Ref<Game::RowFiller> made = Game::SingleComponentFactory<Game::RowFiller>::Create(mrt::Str("Made"));
        ASSERT_TRUE(VE::Object::op_Implicit(made));
        mrt::Ref<VE::GameObject> go = made->get_gameObject();
        EXPECT_EQ(mrt::ToUtf8(go->get_name()), "Made");
        const mrt::Ref<mrt::Array<mrt::Ref<VE::Component>>> components = go->GetComponents<VE::Component>();
        // The object has exactly two components, the transform first and then the requested one,
        // so nothing extra was added on the way.
        ASSERT_EQ(components->Length(), 2);
        EXPECT_TRUE(mrt::As<VE::Transform>((*components)[0]));
        EXPECT_EQ((*components)[1].Get(), made.Get());
        // The factory made this object, not one of the fixture's helpers, so the test destroys it
        // itself.
        VE::Object::DestroyImmediate(go);
    }
}
