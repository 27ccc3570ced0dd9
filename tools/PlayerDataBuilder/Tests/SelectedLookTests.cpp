/*
 * Takes the animator controller that the built data stores on a row prefab's button and plays it
 * on a small row put together in code. The item's selection is switched on and off with a run of
 * animation frames after each change, and the animator's state and the plate's scale are read once
 * the frames are done. At the end the animator is removed to check the selection flag by itself.
 */
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/ui/lists/SimpleRows.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Scripting/GameObject.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "testing/AnimatorControllerInCode.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace SelectedLookTestsFile
{
    namespace VE = VezozEngine;
    namespace R = PlayerDataBuild::Rows;
    using PlayerDataTest::LoadPrefab;
    using testing_controllers::DirectorAnimationFrame;

    // A list row's button carries the selection controller the builder
    // wrote: the item's SetSelected drives its "Selected" bool, the plate
    // swells to 1.02 and holds there, and comes back to size when the item
    // is deselected.
    TEST(SelectedLook, ARowsButtonAnimatorShowsTheItemsSelection)
    {
        // The destructor stops the player on every way out, including the early return of a failed
        // ASSERT. Being declared first, it is destroyed last, after the managed references below
        // have been released.
        struct Stop
        {
            ~Stop() { StopPlayer(); }
        } stop;
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));
        GameObject* prefab = LoadPrefab(R::kGenreRowPath);
        ASSERT_NE(prefab, nullptr);
        GameObject* button = PlayerDataTest::Child(prefab, "RowButton");
        ASSERT_NE(button, nullptr);
        Animator* written = button->QueryComponent<Animator>();
        ASSERT_NE(written, nullptr) << "the row's button has an animator";
        RuntimeAnimatorController* controller = written->GetRuntimeAnimatorController();
        ASSERT_NE(controller, nullptr);
        EXPECT_STREQ(controller->GetName(), "List Item Selection");

        // A row of its own in the scene, with the loaded controller.
        const mrt::Ref<VE::GameObject> row = VE::GameObject::New(mrt::Str("Row"));
        const mrt::Ref<VE::GameObject> plate = VE::GameObject::New(mrt::Str("RowButton"));
        plate->get_transform()->SetParent(row->get_transform(), false);
        const mrt::Ref<Game::ButtonWidget> widget = plate->AddComponent<Game::ButtonWidget>();
        const mrt::Ref<VE::Animator> animator = plate->AddComponent<VE::Animator>();
        // The prefab gave a native controller, while this setter takes a managed one, so it is
        // wrapped and converted first.
        animator->set_runtimeAnimatorController(
            mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
        const mrt::Ref<Game::TextEntryView> item = row->AddComponent<Game::TextEntryView>();
        // This row does not come from the prefab, so its link to the button, on whose object the
        // animator sits, is set by hand before the first selection.
        item->button = widget;
        // Twenty frames of 0.02 seconds make 0.4 seconds of animation, so the checks read the
        // state after the change has played out and not in the middle of it.
        auto play = [] {
            for (int i = 0; i < 20; ++i)
                DirectorAnimationFrame(0.02f);
        };
        play();
        // The state is identified by the hash of its name, so the expected name is hashed in the
        // same way. The frames played before this let the controller settle in its unselected
        // state.
        EXPECT_EQ(animator->GetCurrentStateInfo(0).m_Name, VE::Animator::StringToHash(mrt::Str(u"Plain")));
        item->SetSelected(true);
        play();
        EXPECT_EQ(animator->GetCurrentStateInfo(0).m_Name, VE::Animator::StringToHash(mrt::Str(u"Chosen")));
        // The tolerance of 0.0001 is far below the swell of 0.02, so the plain and the chosen size
        // cannot be mistaken for each other.
        EXPECT_NEAR(plate->get_transform()->get_localScale().x, 1.02f, 1e-4f);
        item->SetSelected(false);
        play();
        EXPECT_EQ(animator->GetCurrentStateInfo(0).m_Name, VE::Animator::StringToHash(mrt::Str(u"Plain")));
        EXPECT_NEAR(plate->get_transform()->get_localScale().x, 1.0f, 1e-4f);
        // Without an animator the flag is kept and nothing is written.
        VE::Object::DestroyImmediate(animator);
        item->SetSelected(true);
        EXPECT_TRUE(item->get_IsSelected());
        VE::Object::DestroyImmediate(row);
    }
}
