/*
 * Starts at the loaded "Slot Controller" object and follows its references outward: to the web
 * requests, the menu and the dialog, and from the dialog to its three entries and the animators on
 * their main buttons. Each link is asserted before the next step dereferences it, so a broken one
 * ends the test there. The name checks are EXPECTs, so several wrong names can be reported in one
 * run.
 */
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "game/services/save/WebRequests.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace SaveTransferScreensTestsFile
{
    using PlayerDataTest::ExpectReferencesSet;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string NameOf(const mrt::Ref<VezozEngine::Component>& component)
    {
        return component ? component->get_gameObject()->get_name()->ToUtf8() : "<none>";
    }

    class SaveTransferScreens : public PlayerDataTest::FirstSceneTest
    {
    };

    // The slot list's controller reaches its menu, its dialog and its web
    // requests (a child of its own, the test window off); the menu and the
    // dialog have every part the scripts tap by name.
    TEST_F(SaveTransferScreens, TheControllerItsMenuAndItsDialogHaveAllTheirParts)
    {
        const mrt::Ref<Game::SaveSlotController> controller = ScriptOn<Game::SaveSlotController>(FindLoaded("Slot Controller"));
        ASSERT_TRUE(controller);
        ExpectReferencesSet(*controller, mrt::TypeOf<Game::SaveSlotController>::Get(), {"saveManager", "selected"});
        // The visible flag and the transform are read through WebRequests, so the field's value is
        // converted to that type and asserted first.
        const mrt::Ref<Game::WebRequests> requests = mrt::As<Game::WebRequests>(controller->webRequests);
        ASSERT_TRUE(requests);
        EXPECT_FALSE(requests->visible);
        EXPECT_TRUE(requests->get_transform()->IsChildOf(controller->get_transform()));

        const mrt::Ref<Game::SlotActionsPopup> menu = controller->slotMenu;
        ASSERT_TRUE(menu);
        ExpectReferencesSet(*menu, mrt::TypeOf<Game::SlotActionsPopup>::Get(), {"appRoot", "sound"});
        EXPECT_EQ(NameOf(menu->exportButton), "ExportButton");
        EXPECT_EQ(NameOf(menu->importButton), "ImportButton");
        EXPECT_EQ(NameOf(menu->deleteButton), "DeleteButton");

        const mrt::Ref<Game::SaveTransferDialog> dialog = controller->dialog;
        ASSERT_TRUE(dialog);
        ExpectReferencesSet(*dialog, mrt::TypeOf<Game::SaveTransferDialog>::Get(),
                            {"sound", "termsAddress", "message", "code", "slot", "otherSlot", "controller", "download", "slotKey"});
        EXPECT_EQ(NameOf(dialog->confirmButton), "ConfirmButton");
        EXPECT_EQ(NameOf(dialog->cancelButton), "CancelButton");
        EXPECT_EQ(NameOf(dialog->checkbox), "Checkbox");
        EXPECT_EQ(NameOf(dialog->codeInput), "CodeInput");
        for (const mrt::Ref<Game::SaveSlotEntry>& entry : {dialog->singleEntry, dialog->existingEntry, dialog->incomingEntry})
        {
            // A missing entry ends the whole test here, before the entries after it in the list
            // are looked at.
            ASSERT_TRUE(entry);
            EXPECT_EQ(NameOf(entry->menuButton), "MenuButton");
            // The highlighted look the dialog switches on.
            const mrt::Ref<VezozEngine::Animator> look = entry->get_MainButton()->GetComponent<VezozEngine::Animator>();
            // The next line needs the native animator behind the wrapper, so the test goes through
            // the engine's own object conversion and not only through the reference.
            ASSERT_TRUE(VezozEngine::Object::op_Implicit(look)) << NameOf(entry);
            // The cast itself checks nothing; it relies on GetComponent having been asked for an
            // Animator. Inside the loop this local hides the outer controller, which is the
            // SaveSlotController.
            RuntimeAnimatorController* controller = static_cast<Animator*>(look->GetCachedPtr())->GetRuntimeAnimatorController();
            ASSERT_NE(controller, nullptr) << NameOf(entry);
            // STREQ compares the characters; a plain EQ on two C strings would compare their
            // addresses.
            EXPECT_STREQ(controller->GetName(), "List Item Selection");
        }
    }
}
