/*
 * Tests a label whose highlight flashes and fades, and an item button that passes its selection on
 * to an animator. The flash tests advance time in fixed steps and read the highlight's alpha in
 * between. The last test builds a real animation clip and controller in memory and tells the
 * current state by the length it reports, so a frame has to run after each change before the state
 * is read.
 */
#include <gtest/gtest.h>

#include "game/foundation/ui/VectorImage.h"
#include "game/ui/lists/ListItemParts.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/engine/UI/UIModule.h"
#include "managed/ui/Core/Image.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "testing/AnimatorControllerInCode.h"

namespace ListItemPartsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    // Gives every test a label with a caption and a highlight. The icon image stays unset, which
    // is why HasIcon is false until a test assigns one.
    class ListItemPartsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            mrt::Ref<VE::GameObject> go = UiObject("Label");
            label = go->AddComponent<Game::ItemLabel>();
            label->caption = UiObject("Caption", go)->AddComponent<MTX_CanvasText>();
            label->highlight = UiObject("Highlight", go)->AddComponent<VUI::Image>();
        }
        // Reads the colour of the canvas renderer, not the image's own colour property, so this is
        // the place where the fade has to show.
        float Alpha() { return label->highlight->get_canvasRenderer()->GetColor().a; }
        // Advances in steps of 0.05 s. The added half rounds to the nearest step: 0.3 / 0.05 comes
        // out just under 6 in floating point, and a plain cast would run 5 frames where 6 are
        // meant.
        void Run(double seconds)
        {
            for (int i = 0, n = (int)(seconds / 0.05 + 0.5); i < n; ++i)
                TimedFrame(0.05);
        }
        mrt::Ref<Game::ItemLabel> label;
    };

    // The readings fall 0.1 s, 0.6 s and 1.2 s after the flash. A fade of one second is then
    // barely begun, about half done and over, and the wide bounds leave room for a frame more or
    // less.
    TEST_F(ListItemPartsTest, AFlashShowsTheHighlightAndFadesItOverOneSecond)
    {
        // Starts from a hidden highlight, so that the alpha seen after the flash must come from
        // the flash.
        label->HideHighlight();
        Run(0.1);
        ASSERT_EQ(Alpha(), 0.0f);
        label->Flash(0.0f);
        Run(0.1);
        EXPECT_GT(Alpha(), 0.8f) << "shown at once, the fade just begun";
        Run(0.5);
        EXPECT_GT(Alpha(), 0.2f);
        EXPECT_LT(Alpha(), 0.8f);
        Run(0.6);
        EXPECT_EQ(Alpha(), 0.0f);
    }

    // The second flash shows the highlight again, but the first one's fade
    // still begins at its own time.
    TEST_F(ListItemPartsTest, ASecondFlashWithinTheDelayKeepsTheFirstFadesTime)
    {
        // Counted from this call, the second flash comes at 0.3 s and the readings at 0.4 s, 0.9 s
        // and 2.4 s. At 0.4 s no delay has run out, so alpha is still exactly 1; at 0.9 s a fade
        // is under way; by 2.4 s everything has ended.
        label->Flash(0.5f);
        Run(0.3);
        label->Flash(0.5f);
        Run(0.1);
        EXPECT_EQ(Alpha(), 1.0f);
        Run(0.5);
        EXPECT_LT(Alpha(), 1.0f) << "the first fade runs at 0.5 s";
        Run(1.5);
        EXPECT_EQ(Alpha(), 0.0f);
    }

    TEST_F(ListItemPartsTest, TheLabelsTextAndIconAndTheButtonsSelectionAndFlag)
    {
        label->SetText(mrt::Str("Graphics"));
        EXPECT_EQ(mrt::ToUtf8(label->get_Text()), "Graphics");
        EXPECT_FALSE(label->HasIcon());
        label->iconImage = UiObject("Icon")->AddComponent<Game::VectorImage>();
        EXPECT_TRUE(label->HasIcon());
        const mrt::Ref<VE::Sprite> sprite = NewSprite();
        label->SetIcon(sprite);
        EXPECT_EQ(label->iconImage->get_sprite().Get(), sprite.Get());

        mrt::Ref<VE::GameObject> go = ButtonObject("Item");
        auto item = go->AddComponent<Game::ItemButton>();
        item->button = go->AddComponent<Game::ButtonWidget>();
        item->button->Awake();
        item->SetSelected(false);
        item->SetSelected(false);
        EXPECT_FALSE(item->get_Selected());
        EXPECT_FALSE(item->get_AnimatorSelected());
        EXPECT_EQ(item->get_AnimatorWrites(), 2) << "written even when unchanged";
        item->SetSelected(true);
        EXPECT_TRUE(item->get_AnimatorSelected());
        item->SetInteractable(false);
        EXPECT_FALSE(item->get_Button()->IsInteractable());
        item->set_ListFlag(true);
        EXPECT_TRUE(item->get_ListFlag());
    }

    // The selection bool drives the button's own animator: its controller
    // moves to the selected state, whose clip's length the state reports.
    TEST_F(ListItemPartsTest, TheSelectionBoolDrivesTheButtonsAnimator)
    {
        using namespace testing_controllers;
        // A controller's clips come from the data, not from scripts: made here
        // as the builder makes them.
        AnimationClip* glow = CreateObjectOfType<AnimationClip>(kMemAnimation);
        // The last key at 2 s gives the clip its length. That differs from the 1 s of a state
        // without a motion, so the length alone tells the two states apart.
        AnimationCurveVector3 grow;
        grow.GetArray().push_back(KeyframeVector3(0, Vector3f(1, 1, 1)));
        grow.GetArray().push_back(KeyframeVector3(2, Vector3f(1.1f, 1.1f, 1)));
        glow->AddScaleCurve(grow, "");
        const InstanceID glowID = glow->GetInstanceID();
        // One bool parameter and two states. Plain has no motion, and Chosen plays the clip at
        // index 0 of the list given last. The bool leads to Chosen when it is set and back to
        // Plain when it is cleared, which the third value of the second transition asks for.
        ControllerInCode look({{Game::ItemButton::kSelectedParameter, kValueBool}}, {{"Plain"}, {"Chosen", 0}},
                              {{Game::ItemButton::kSelectedParameter, "Chosen"}, {Game::ItemButton::kSelectedParameter, "Plain", true}},
                              {glowID});
        AnimatorController* controller = look.Create("ItemButton");
        ASSERT_NE(controller, nullptr);

        mrt::Ref<VE::GameObject> go = ButtonObject("Item");
        auto item = go->AddComponent<Game::ItemButton>();
        item->button = go->AddComponent<Game::ButtonWidget>();
        item->button->Awake();
        mrt::Ref<VE::Animator> animator = go->AddComponent<VE::Animator>();
        // The controller is a native object, so it is passed to the animator through its scripting
        // wrapper.
        animator->set_runtimeAnimatorController(
            mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        // One frame lets the animator enter its first state; the state is read after that.
        DirectorAnimationFrame(0.02f);
        ASSERT_FLOAT_EQ(glow->GetLength(), 2.0f);
        // A state without a motion reports a length of one second.
        EXPECT_EQ(animator->GetCurrentStateInfo(0).get_length(), 1.0f);

        item->SetSelected(true);
        DirectorAnimationFrame(0.02f);
        EXPECT_FLOAT_EQ(animator->GetCurrentStateInfo(0).get_length(), 2.0f) << "the selected state plays the clip";
        item->SetSelected(false);
        DirectorAnimationFrame(0.02f);
        EXPECT_EQ(animator->GetCurrentStateInfo(0).get_length(), 1.0f);
        // Users go before what they use: first the object with the animator, then the controller,
        // then the clip the controller refers to.
        DestroyNow(go);
        DestroySingleObject(controller);
        DestroySingleObject(glow);
    }
}
