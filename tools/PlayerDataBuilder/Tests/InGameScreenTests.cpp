/*
 * Starts the player on the built data and loads its first scene for each test, then inspects the
 * in-game interface as it stands once its scripts have woken. Objects are found by name and their
 * managed scripts taken from them; panels are also looked up by type through the application
 * root's host. The two routes meet where a test compares a script's references with the names in
 * the hierarchy. The tests drive no taps and no game flow, so the expected state is that of the
 * start screen, with panels present but many of them hidden.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "game/flow/PanelServices.h"
#include "game/foundation/ui/GameInputModule.h"
#include "game/foundation/ui/ScreenComponents.h"
#include "game/model/messages/MessageCatalog.h"
#include "game/flow/AppRoot.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateHost.h"
#include "game/ui/panels/CommandMenuTable.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/MainScreenPanel.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/NotificationPagesPanel.h"
#include "game/ui/panels/NotificationTray.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/SideNotificationBar.h"
#include "game/ui/widgets/CommandButton.h"
#include "game/ui/widgets/IconRegistry.h"
#include "game/ui/widgets/ScreenHelpers.h"
#include "game/ui/widgets/SideNotificationEntry.h"
#include "game/flow/AppRootStartup.h"
#include "managed/engine/Graphics/Material.h"
#include "managed/engine/Graphics/Shader.h"
#include "managed/ui/Core/Image.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace InGameScreenTestsFile
{
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    std::string NameOf(const mrt::Ref<VezozEngine::Component>& component)
    {
        return component ? component->get_gameObject()->get_name()->ToUtf8() : "<none>";
    }

    // Every reference field the class declares holds a value, but those the
    // running game fills (services made by the installers).
    void ExpectDeclaredReferencesSet(mrt::Object& instance, mrt::ClassInfo* klass)
    {
        // The exempt names apply to whichever class is passed in, and are matched exactly: once
        // such a field is renamed, it is checked like the others. Static fields and value types
        // are passed over by the helper. A failed field does not stop the test, so one run reports
        // all the empty ones.
        PlayerDataTest::ExpectReferencesSet(instance, klass, {"director", "gameDirector", "runningGame", "interfaceState", "resultController", "effectsApplier", "autoShow"});
    }

    // The base fixture starts and stops the player around each test, so no test sees objects left
    // by another.
    class InGameScreen : public PlayerDataTest::FirstSceneTest
    {
    };

    // The three canvases at their sorting orders, fitted to the screen; the
    // event system with the game's input module; the root's registrations.
    TEST_F(InGameScreen, CanvasesEventSystemAndTheRegisteredPanels)
    {
        // The numbers matter relative to each other as well: dialogs at 3 sort above the main
        // canvas at 2, and the overlay at 6 above both.
        const std::pair<const char*, int32_t> canvases[] = {{"Main Canvas", 2}, {"Dialog Canvas", 3}, {"Overlay Canvas", 6}};
        for (const auto& [name, order] : canvases)
        {
            // The assertions on the object and its canvas stop the test before the next line would
            // go through a null pointer; the sorting order and the activator are plain
            // expectations, so the remaining canvases are still checked.
            GameObject* object = FindLoaded(name);
            ASSERT_NE(object, nullptr) << name;
            ASSERT_NE(object->QueryComponent<UI::Canvas>(), nullptr) << name;
            EXPECT_EQ(object->QueryComponent<UI::Canvas>()->GetSortingOrder(), order) << name;
            const auto fit = ScriptOn<Game::CanvasScalerFit>(object);
            ASSERT_TRUE(fit) << name;
            EXPECT_TRUE(fit->activator) << name;
        }
        // A missing event system also ends here as a failed expectation, since ScriptOn returns an
        // empty reference for a null object.
        EXPECT_TRUE(ScriptOn<Game::GameInputModule>(FindLoaded("EventSystem")));

        // The cast gives an empty reference if the root's panels are some other implementation,
        // and the lookups below need this one.
        const auto host = mrt::As<Game::RootPanelHost>(Game::AppRoot::Get()->Panels);
        ASSERT_TRUE(host);
        for (mrt::ClassInfo* type : {mrt::TypeOf<Game::DialogPanel>::Get(), mrt::TypeOf<Game::NotificationDialog>::Get(),
                                     mrt::TypeOf<Game::NotificationPagesPanel>::Get(), mrt::TypeOf<Game::OverlayPanel>::Get(),
                                     mrt::TypeOf<Game::SideNotificationBar>::Get()})
            EXPECT_TRUE(host->FindPanel(type)) << type->Name();
        // Asked for by interface, the host must hand out the answer objects, not the panels it
        // returns for the concrete types above. Code that asks for IDialogPanel therefore gets a
        // DialogAnswer.
        EXPECT_TRUE(mrt::As<Game::DialogAnswer>(host->FindPanel(mrt::TypeOf<Game::IDialogPanel>::Get())));
        EXPECT_TRUE(mrt::As<Game::NotificationDialogAnswer>(host->FindPanel(mrt::TypeOf<Game::INotificationDialog>::Get())));
        EXPECT_TRUE(mrt::As<Game::SideNotificationAnswer>(host->FindPanel(mrt::TypeOf<Game::ISideNotificationPanel>::Get())));
        // The overlay waits hidden; the notification pages hid themselves.
        EXPECT_FALSE(FindLoaded("Overlay")->IsActive());
        EXPECT_FALSE(FindLoaded("Notification Pages")->IsActive());
    }

    // The clear images that only catch taps leave their transparent mesh out
    // of the canvas's draws; a visible face keeps its own.
    TEST_F(InGameScreen, ClearTapCatchersLeaveTheirTransparentMeshOut)
    {
        // The menu button is the counter-example: with only the two clear images, a build that set
        // the flag on every renderer would pass too.
        const struct
        {
            const char* object;
            bool culled;
        } cases[] = {{"OfficeTap", true}, {"Overlay", true}, {"MenuButton", false}};
        for (const auto& c : cases)
        {
            GameObject* object = FindLoaded(c.object);
            ASSERT_NE(object, nullptr) << c.object;
            const UI::CanvasRenderer* renderer = object->QueryComponent<UI::CanvasRenderer>();
            ASSERT_NE(renderer, nullptr) << c.object;
            EXPECT_EQ(renderer->GetCullTransparentMesh(), c.culled) << c.object;
        }
    }

    // Each panel's serialized fields are set, its named buttons and parts
    // where the taps of the screen checks find them.
    TEST_F(InGameScreen, EveryPanelHasItsPartsAndFields)
    {
        const auto dialog = ScriptOn<Game::DialogPanel>(FindLoaded("Dialog"));
        ASSERT_TRUE(dialog);
        // This covers the fields the panel class declares itself; the lines after it check that
        // the references lead to the intended objects and not merely to something.
        ExpectDeclaredReferencesSet(*dialog, mrt::TypeOf<Game::DialogPanel>::Get());
        EXPECT_EQ(NameOf(dialog->firstButton), "FirstButton");
        EXPECT_EQ(NameOf(dialog->secondButton), "SecondButton");
        EXPECT_TRUE(dialog->appRoot);

        const auto notification = ScriptOn<Game::NotificationDialog>(FindLoaded("Notification Dialog"));
        ASSERT_TRUE(notification);
        ExpectDeclaredReferencesSet(*notification, mrt::TypeOf<Game::NotificationDialog>::Get());
        // The loop below indexes these children, so a wrong count has to stop the test here.
        // Sibling order counts too: the child at index 2 must be "Reply2".
        ASSERT_EQ(notification->replyContainer->get_childCount(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            const auto reply = notification->replyContainer->GetChild(i)->get_gameObject();
            EXPECT_EQ(reply->get_name()->ToUtf8(), "Reply" + std::to_string(i));
            EXPECT_TRUE(reply->GetComponent<Game::ButtonWidget>());
        }
        ASSERT_EQ(notification->pictures->Count(), 8);
        // Position and kind must agree, so that a picture can be picked by using its kind as the
        // index. Entry 5, for instance, must have kind 5 and a view named "Picture5".
        for (int32_t kind = 0; kind < 8; ++kind)
        {
            const auto& picture = (*notification->pictures)[kind];
            ASSERT_TRUE(picture);
            EXPECT_EQ(picture->kind, kind);
            ASSERT_TRUE(picture->view) << kind;
            EXPECT_EQ(picture->view->get_name()->ToUtf8(), "Picture" + std::to_string(kind));
            EXPECT_FALSE(picture->view->get_activeSelf()) << "the dialog hides every picture when it wakes";
            EXPECT_TRUE(picture->body && picture->icon) << kind;
        }
        // The header's tile by type code: the pictogram of each code the side entries show.
        ASSERT_EQ(notification->typePictures->Count(), 23);
        // A sample of the 23 entries, including the first index, 0, and the last, 22. Code 13 must
        // give the sprite "notification_type_13", so a list shifted by one place fails.
        for (const int32_t code : {0, 8, 13, 22})
        {
            const auto& sprite = (*notification->typePictures)[code];
            ASSERT_TRUE(sprite) << code;
            EXPECT_EQ(sprite->get_name()->ToUtf8(), "notification_type_" + std::to_string(code));
        }
        EXPECT_FALSE(notification->get_IsShown());
        // Its cover shows the blurred office: the panels' cover material.
        ASSERT_TRUE(notification->blur && notification->blur->cover);
        const mrt::Ref<VezozEngine::UI::Image> cover = notification->blur->cover->GetComponent<VezozEngine::UI::Image>();
        ASSERT_TRUE(cover);
        const mrt::Ref<VezozEngine::Material> coverMaterial = cover->get_material();
        ASSERT_TRUE(coverMaterial);
        EXPECT_EQ(coverMaterial->get_name()->ToUtf8(), "Panel Cover");
        ASSERT_TRUE(coverMaterial->get_shader());
        // The expected name comes from the constant in the blur helper's header rather than a
        // literal, so the data and that constant have to agree.
        EXPECT_EQ(coverMaterial->get_shader()->get_name()->ToUtf8(), Game::PluginHelpers::BlurBehindNames::kUiShader);

        const auto pages = ScriptOn<Game::NotificationPagesPanel>(FindLoaded("Notification Pages"));
        ASSERT_TRUE(pages);
        ExpectDeclaredReferencesSet(*pages, mrt::TypeOf<Game::NotificationPagesPanel>::Get());

        const auto bar = ScriptOn<Game::SideNotificationBar>(FindLoaded("Side Notification Bar"));
        ASSERT_TRUE(bar);
        ExpectDeclaredReferencesSet(*bar, mrt::TypeOf<Game::SideNotificationBar>::Get());
        // The entry is reached through the bar's prefab reference, not by name, and is held to the
        // same rule as the panels.
        ExpectDeclaredReferencesSet(*bar->entryPrefab, mrt::TypeOf<Game::SideNotificationEntry>::Get());
        EXPECT_EQ(bar->anchorContainer->get_childCount(), 6) << "the bar's six anchors, made when it woke";
        // The expansion grows from its entry to full size, faster at first.
        for (const auto& curve : {bar->expandCurveX, bar->expandCurveY})
        {
            // Exact ends make the entry start from nothing and finish at full size. The middle
            // tells the shape: a straight line gives exactly 0.5 at 0.5 and fails, as does a curve
            // that starts slowly.
            EXPECT_FLOAT_EQ(curve->Evaluate(0.0f), 0.0f);
            EXPECT_GT(curve->Evaluate(0.5f), 0.5f);
            EXPECT_FLOAT_EQ(curve->Evaluate(1.0f), 1.0f);
        }

        const auto tray = ScriptOn<Game::NotificationTray>(FindLoaded("Notification Tray"));
        ASSERT_TRUE(tray);
        ExpectDeclaredReferencesSet(*tray, mrt::TypeOf<Game::NotificationTray>::Get());
        EXPECT_EQ(tray->slots->Count(), 6);

        const auto icons = ScriptOn<Game::IconRegistry>(FindLoaded("UI"));
        ASSERT_TRUE(icons);
        // An empty registry would make the loop below pass without checking a single icon.
        ASSERT_GT(icons->iconNames->Count(), 0);
        // Names and sprites are two separate lists that must stay the same length. The loop then
        // goes through the registry's own lookup, so a name with an empty sprite is caught as
        // well.
        EXPECT_EQ(icons->iconNames->Count(), icons->iconSprites->Count());
        for (const auto& name : *icons->iconNames)
            EXPECT_TRUE(icons->GetSprite(name)) << name->ToUtf8();
        EXPECT_TRUE(icons->GetSprite(mrt::String::New(Game::MessageCatalog::kFounderIcon))) << "the founder's letters have their icon";
    }

    // The main screen: its fifteen command buttons under the layout by the
    // names the screen checks tap, the corner buttons, hidden until the game
    // shows its in-game UI state.
    TEST_F(InGameScreen, TheMainScreenHasItsCommandButtonsAndIsTheInGameState)
    {
        const auto screen = ScriptOn<Game::MainScreenPanel>(FindLoaded("Main Screen"));
        ASSERT_TRUE(screen);
        const auto host = mrt::As<Game::RootPanelHost>(Game::AppRoot::Get()->Panels);
        ASSERT_TRUE(host);
        // Both routes, by name in the scene and by type through the host, must lead to the same
        // instance; a second main screen registered in its place would fail here.
        EXPECT_EQ(host->FindPanel(mrt::TypeOf<Game::MainScreenPanel>::Get()), screen);
        // CommandAt is called for each index below the constant, so the count has to match before
        // the loop starts.
        ASSERT_EQ(screen->commandButtons->Count(), Game::MainScreenPanel::kCommandCount);
        for (int32_t i = 0; i < Game::MainScreenPanel::kCommandCount; ++i)
        {
            const auto button = screen->CommandAt(i);
            // Numbers below ten are padded to two digits: index 7 expects "Command07", index 12
            // expects "Command12".
            EXPECT_EQ(NameOf(button), std::string(i < 10 ? "Command0" : "Command") + std::to_string(i));
            EXPECT_TRUE(button->get_Button()) << i;
            EXPECT_TRUE(button->get_Button()->get_iconVector()) << "the button's icon, " << i;
        }
        EXPECT_EQ(NameOf(screen->decisionButton), "DecisionButton");
        EXPECT_FALSE(screen->get_DecisionButtonShown());
        EXPECT_EQ(NameOf(screen->menuButton), "MenuButton");
        EXPECT_TRUE(screen->officeTapButton && screen->touchBlocker && screen->blur && screen->versionText && screen->commandMenuRect);
        EXPECT_FALSE(screen->savedNotice->get_activeSelf());
        EXPECT_TRUE(screen->iconRegistry && screen->assetLookup);
        // Takes rows of any type with an iconName, so it serves both command tables. The names
        // come from the tables the code holds and the sprites from the loaded registry, which
        // catches a command whose icon was left out of the data.
        auto expectIcons = [&](const auto& rows) {
            for (const auto& row : rows)
                EXPECT_TRUE(screen->iconRegistry->GetSprite(mrt::String::New(row.iconName))) << mrt::ToUtf8(mrt::String::New(row.iconName));
        };
        expectIcons(Game::MainCommandRows());
        expectIcons(Game::ModeCommandRows());
        // The state host is needed to tell why the main screen is hidden: the current state must
        // be "Title", and the screen's own object must be inactive.
        const auto states = Game::UiStateHost::Current();
        ASSERT_TRUE(states);
        // The first scene starts on the start screen; the main screen waits for the game.
        EXPECT_EQ(mrt::ToUtf8(states->get_CurrentStateName()), "Title");
        EXPECT_FALSE(screen->get_gameObject()->get_activeSelf());
    }
}
