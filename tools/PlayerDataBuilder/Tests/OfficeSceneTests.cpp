#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/SceneManager/PlayerSceneLoading.h"
#include "Runtime/SceneManager/SceneManager.h"
#include "game/flow/CameraHolder.h"
#include "game/plugin-helpers/BlurBehindNames.h"
#include "game/rules/DragBlockers.h"
#include "game/services/Installers.h"
#include "game/ui/office/OfficeLayout.h"
#include "game/ui/office/OfficeView.h"
#include "game/model/staff/CharacterView.h"
#include "game/foundation/office/SpriteDefinition.h"
#include "game/ui/office/LayeredSpriteFigure.h"
#include "game/ui/office/MarkerWidget.h"
#include "game/ui/office/RoomPanel.h"
#include "game/ui/office/SpeechBubbleWidget.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/widgets/CashLogRow.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/engine/Graphics/Camera.h"
#include "managed/engine/Graphics/Sprite.h"
#include "managed/engine/Physics2D/Collider2D.h"
#include "managed/engine/Graphics/Renderer.h"
#include "managed/text-mesh/components/MeshText.h"
#include "managed/ui/Core/Image.h"
#include "managed/engine/Scripting/GameObject.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"
#include "testing/AnimatorControllerInCode.h"

namespace OfficeSceneTestsFile
{
    namespace VE = VezozEngine;
    using PlayerDataTest::FindLoaded;
    using PlayerDataTest::ScriptOn;

    class OfficeScene : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE(StartPlayerOn(VZ_PLAYER_DATA_DIR));
            PlayerLoadFirstSceneIfAllowed(false);
            ASSERT_NE(GetSceneManager().GetActiveScene(), nullptr);
        }
        void TearDown() override { StopPlayer(); }
    };

    // The office view over exactly four layouts in level order, each with
    // desks 0..6, its rooms with seats and closed covers, its prop anchors
    // and camera sizes; the camera stops, the figures with their colliders,
    // the camera holder with its presets and fling speed, the installer's
    // references, the room panel's template entry (a drag blocker), and the
    // bubble and marker templates on the office's overlay (the marker's the
    // status HUD's pool template).
    TEST_F(OfficeScene, TheViewItsFourLayoutsTheCameraAndTheInstallersReferences)
    {
        GameObject* sceneObject = FindLoaded("Office Scene");
        const auto view = ScriptOn<Game::OfficeView>(sceneObject);
        ASSERT_TRUE(view);
        ASSERT_EQ(view->layouts->Count(), 4);
        for (int32_t level = 1; level <= 4; ++level)
        {
            SCOPED_TRACE(level);
            const mrt::Ref<Game::OfficeLayout>& layout = (*view->layouts)[level - 1];
            ASSERT_TRUE(layout);
            EXPECT_EQ(layout->get_Level(), level);
            EXPECT_EQ(layout->phoneCameraSize, 6.0f);
            ASSERT_EQ(layout->deskAnchors->Count(), 7);
            ASSERT_EQ(layout->deskObjects->Count(), 7);
            for (int32_t desk = 0; desk <= 6; ++desk)
                EXPECT_TRUE((*layout->deskAnchors)[desk] && (*layout->deskObjects)[desk]) << "desk " << desk;
            ASSERT_EQ(layout->rooms->Count(), level == 4 ? 3 : 1);
            for (int32_t r = 0; r < layout->rooms->Count(); ++r)
            {
                const mrt::Ref<Game::OfficeRoom>& room = (*layout->rooms)[r];
                ASSERT_TRUE(room);
                // A lab's thirteen workplaces, one a worker; a main room's four seats.
                EXPECT_EQ(room->seatAnchors->Count(), level == 4 && r != 1 ? 13 : 4);
                EXPECT_TRUE(room->closedCover);
            }
            EXPECT_TRUE(layout->get_PropAnchor1() && layout->get_PropAnchor2());
            EXPECT_EQ(bool(layout->get_PropAnchor3()), level != 1) << "the garage has no room for the office items";
            EXPECT_EQ(bool(layout->signRenderer), level != 1);
            // The name on the sign is a text of the office's world, drawn over
            // the sign's board; the garage has no sign.
            EXPECT_EQ(bool(layout->signText), level != 1);
            if (level != 1 && layout->signText)
            {
                EXPECT_TRUE(mrt::As<VE::TextMesh::MTX_MeshText>(layout->signText));
                EXPECT_GT(layout->signText->GetComponent<VE::Renderer>()->get_sortingOrder(),
                          layout->signText->get_transform()->get_parent()->Find(mrt::Str("Board"))->GetComponent<VE::Renderer>()->get_sortingOrder());
            }
        }
        ASSERT_EQ(view->roomAnchors->Count(), 3);
        EXPECT_EQ((*view->roomAnchors)[0]->get_position().x, -22.0f);
        EXPECT_EQ((*view->roomAnchors)[2]->get_position().x, 22.0f);
        ASSERT_EQ(view->labWorkerPrefabs->Count(), 4) << "two looks a lab";
        for (const mrt::Ref<VE::GameObject>& figure : *view->labWorkerPrefabs)
            EXPECT_TRUE(figure && figure->GetComponent<Game::FigureSpritePlayer>()) << "layered sprites, played as the staff's are";
        ASSERT_EQ(view->figurePrefabs->Count(), 4) << "the founder's, one per office level";
        ASSERT_EQ(view->staffFigurePrefabs->Count(), 4) << "the hired staff's looks";
        std::set<std::string> looks;
        for (const auto& list : {view->figurePrefabs, view->staffFigurePrefabs})
            for (const mrt::Ref<VE::GameObject>& figure : *list)
            {
                ASSERT_TRUE(figure);
                EXPECT_TRUE(figure->GetComponent<VE::Collider2D>()) << "a tap finds the figure through its collider";
                // A look is its layers' tints: the founder's four and the staff's four all differ.
                const auto player = figure->GetComponent<Game::FigureSpritePlayer>();
                ASSERT_TRUE(player && player->definition);
                std::string tints;
                for (const mrt::Ref<Game::SpriteLayer>& layer : *player->definition->layers)
                {
                    const VE::Color c = layer->partPrefab->GetComponent<VE::SpriteRenderer>()->get_color();
                    tints += std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ";";
                }
                looks.insert(tints);
            }
        EXPECT_EQ(looks.size(), 8u);
        EXPECT_TRUE(view->buildingAnimator && view->effectHolder && view->rightRoomIndicator && view->midLevelPropA &&
                    view->midLevelPropB && view->leftRoomPropA && view->leftRoomPropB && view->rightRoomPropA && view->rightRoomPropB &&
                    view->staffContainer);

        const auto holder = ScriptOn<Game::CameraHolder>(FindLoaded("Main Camera"));
        ASSERT_TRUE(holder);
        EXPECT_EQ(view->cameraHolder, holder);
        EXPECT_TRUE(holder->get_Camera());
        EXPECT_EQ(holder->OfficeScene.Get(), view.Get());
        ASSERT_EQ(holder->Presets->Count(), 2);
        EXPECT_EQ((*holder->Presets)[0], VE::Vector2(0.0f, 0.0f)) << "where the camera starts";
        EXPECT_EQ((*holder->Presets)[1], VE::Vector2(0.0f, 1.2f));
        EXPECT_EQ(holder->FlingThreshold, 2.0f) << "screen widths a second";
        // The shift eases in and out from the start height one unit down.
        EXPECT_EQ(holder->ShiftFromY, 0.0f);
        EXPECT_EQ(holder->ShiftToY, -1.0f);
        EXPECT_FLOAT_EQ(holder->ShiftSeconds, 0.3f);
        ASSERT_TRUE(holder->ShiftCurve);
        EXPECT_NEAR(holder->ShiftCurve->Evaluate(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(holder->ShiftCurve->Evaluate(0.5f), 0.5f, 1e-4f);
        EXPECT_LT(holder->ShiftCurve->Evaluate(0.1f), 0.1f) << "eased in";
        EXPECT_NEAR(holder->ShiftCurve->Evaluate(1.0f), 1.0f, 1e-6f);
        // The blur behind the panels waits switched off on the camera, with
        // the built blur shader.
        const mrt::Ref<Game::PluginHelpers::BlurBehind> blur = holder->Blur;
        ASSERT_TRUE(VE::Object::op_Implicit(blur));
        EXPECT_EQ(blur->get_gameObject().Get(), holder->get_gameObject().Get());
        EXPECT_FALSE(blur->get_enabled());
        ASSERT_TRUE(VE::Object::op_Implicit(blur->shader));
        EXPECT_EQ(blur->shader->get_name()->ToUtf8(), Game::PluginHelpers::BlurBehindNames::kShader);
        EXPECT_EQ(blur->radius, 100.0f);
        EXPECT_EQ(blur->quality, 0);

        const auto installer = ScriptOn<Game::GameInstaller>(FindLoaded("SceneContext"));
        ASSERT_TRUE(installer);
        EXPECT_EQ(installer->officeView.Get(), view.Get());
        EXPECT_EQ(installer->officeCamera.Get(), holder.Get());
        EXPECT_TRUE(mrt::As<Game::DragBlockChecker>(installer->dragBlockChecker));
        const auto rooms = ScriptOn<Game::RoomPanel>(FindLoaded("Room Panel"));
        ASSERT_TRUE(rooms);
        EXPECT_EQ(rooms->officeView.Get(), view.Get());
        EXPECT_TRUE(rooms->appRoot && rooms->entriesParent);
        EXPECT_EQ(rooms->roomIndicator->Count(), 3);
        ASSERT_TRUE(rooms->templateEntry);
        const mrt::Ref<Game::RoomPanelEntry>& entry = rooms->templateEntry;
        EXPECT_TRUE(entry->button && entry->portrait && entry->nameText && entry->valueText && entry->bar && entry->titleText &&
                    entry->slider && entry->highlight && entry->bubble);
        EXPECT_EQ(entry->amountTexts->Count(), 3);
        EXPECT_TRUE(entry->GetComponent<Game::DragBlocker>()) << "a finger on an entry drags no camera";

        // The staff's bubble template and the marker template on the office's overlay, hidden.
        const auto bubble = mrt::As<Game::SpeechBubbleWidget>(view->bubbleTemplate);
        ASSERT_TRUE(bubble);
        EXPECT_FALSE(bubble->get_gameObject()->get_activeSelf());
        EXPECT_EQ(bubble->popClipSeconds, 0.8f);
        EXPECT_EQ(bubble->levelColours->Count(), Game::SpeechBubbleWidget::kLevelColourCount);
        EXPECT_TRUE(bubble->speechObject && bubble->taskBar && bubble->statusBar && bubble->levelBar && bubble->levelButton &&
                    bubble->rootRect && bubble->popupTemplate && bubble->symbolImage && bubble->symbolAnimator);
        EXPECT_TRUE(bubble->levelBar->GetSecondFill()) << "the level colour's image";
        ASSERT_TRUE(view->bubbleLayer);
        EXPECT_EQ(bubble->get_transform()->get_parent().Get(), view->bubbleLayer.Get());
        EXPECT_EQ(mrt::ToUtf8(view->bubbleLayer->get_parent()->get_gameObject()->get_name()), "Office Overlay Canvas");
        // Other screens have parts named "Marker" too: the one with the widget.
        mrt::Ref<Game::MarkerWidget> marker;
        {
            dynamic_array<Object*> objects(kMemTempAlloc);
            Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
            for (Object* object : objects)
                if (!marker && std::string(object->GetName()) == "Marker")
                    marker = ScriptOn<Game::MarkerWidget>(static_cast<GameObject*>(object));
        }
        ASSERT_TRUE(marker);
        EXPECT_TRUE(marker->countText && marker->graphic && marker->canvasGroup);
        EXPECT_FALSE(marker->get_gameObject()->get_activeSelf());
        // The status HUD's marker pool copies it into the marker layer.
        const auto statusHud = ScriptOn<Game::CompanyStatusHud>(FindLoaded("Company HUD"));
        ASSERT_TRUE(statusHud);
        EXPECT_EQ(statusHud->markerPrefab.Get(), marker.Get());
        ASSERT_TRUE(statusHud->markerParent);
        EXPECT_EQ(statusHud->markerParent.Get(), marker->get_transform()->get_parent().Get());
        // Its cash rows are the game's row, waiting hidden in their column,
        // each with room for a label's second line; a row takes no tap off the office.
        const auto cashRow = mrt::As<Game::CashLogRow>(statusHud->rowPrefab);
        ASSERT_TRUE(cashRow);
        ASSERT_TRUE(statusHud->rowParent);
        EXPECT_EQ(statusHud->rowParent->get_name()->ToUtf8(), "Cash Rows");
        EXPECT_EQ(cashRow->get_transform()->get_parent().Get(), statusHud->rowParent.Get());
        EXPECT_FALSE(cashRow->get_gameObject()->get_activeSelf());
        EXPECT_EQ(cashRow->fullHeight, 48.0f);
        ASSERT_TRUE(cashRow->slideRect);
        const auto panel = cashRow->slideRect->get_gameObject()->GetComponent<VezozEngine::UI::Image>();
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->get_raycastTarget());

        // This run is no windowed player: the office sleeps and the headless office serves.
        EXPECT_FALSE(sceneObject->IsActive());
        EXPECT_FALSE(holder->get_enabled());
    }

    // The office's animators play the controllers the builder wrote: the
    // trophy shelf celebrates on "Celebrate" and the bubble's symbol pops on
    // "SymbolPop", each for its clip's length, and then rests again (a state
    // without a clip reports a length of one second). An animator of its own
    // plays each loaded controller, as the scene's sleep in this run.
    TEST_F(OfficeScene, TheShelfCelebratesAndTheSymbolPopsOnTheirTriggersThenRest)
    {
        using testing_controllers::DirectorAnimationFrame;
        const struct
        {
            const char* object;
            const char* controller;
            const char16_t* trigger;
            const char16_t* playing;
            float clipSeconds;
        } cases[] = {{"Trophy Shelf", "Office Celebration", u"Celebrate", u"Celebrate", 1.2f},
                     {"Symbol", "Speech Bubble Symbol", u"SymbolPop", u"Pop", 0.3f}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.object);
            GameObject* object = FindLoaded(c.object);
            ASSERT_NE(object, nullptr);
            Animator* written = object->QueryComponent<Animator>();
            ASSERT_NE(written, nullptr);
            RuntimeAnimatorController* controller = written->GetRuntimeAnimatorController();
            ASSERT_NE(controller, nullptr);
            EXPECT_STREQ(controller->GetName(), c.controller);
            ASSERT_EQ(controller->GetAnimationClips().size(), 1u);

            const mrt::Ref<VE::GameObject> player = VE::GameObject::New(mrt::Str("Animator Player"));
            // The part the celebration moves, as the shelf holds it.
            const mrt::Ref<VE::GameObject> cup = VE::GameObject::New(mrt::Str("Cup"));
            cup->get_transform()->SetParent(player->get_transform(), false);
            cup->get_transform()->set_localPosition(VE::Vector3(-0.5f, 0.8f, 0));
            const mrt::Ref<VE::Animator> animator = player->AddComponent<VE::Animator>();
            animator->set_runtimeAnimatorController(
                mrt::As<VE::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
            DirectorAnimationFrame(0.02f);
            EXPECT_EQ(animator->GetCurrentStateInfo(0).get_length(), 1.0f) << "resting";
            animator->SetTrigger(mrt::Str(c.trigger));
            DirectorAnimationFrame(0.02f);
            const VE::AnimatorStateInfo playing = animator->GetCurrentStateInfo(0);
            EXPECT_EQ(playing.m_Name, VE::Animator::StringToHash(mrt::Str(c.playing)));
            EXPECT_FLOAT_EQ(playing.get_length(), c.clipSeconds);
            if (c.clipSeconds > 1.0f)
            {
                // 0.2 s in the cup is at the top of its first hop.
                for (int i = 0; i < 9; ++i)
                    DirectorAnimationFrame(0.02f);
                EXPECT_NEAR(cup->get_transform()->get_localPosition().y, 1.35f, 0.02f);
            }
            for (float t = 0; t < c.clipSeconds + 0.1f; t += 0.02f)
                DirectorAnimationFrame(0.02f);
            EXPECT_EQ(animator->GetCurrentStateInfo(0).get_length(), 1.0f) << "at rest again after the clip";
            EXPECT_FLOAT_EQ(cup->get_transform()->get_localPosition().y, 0.8f) << "back where it stands";
            VE::Object::DestroyImmediate(player);
        }
    }

    // The controller writer refuses a description it cannot make whole: a
    // transition to or from a state it does not have, or one that nothing
    // fires (no parameter, no exit time); a sound one makes its controller.
    TEST_F(OfficeScene, TheControllerWriterRefusesATransitionItCannotPlace)
    {
        using animator_controllers::ControllerInCode;
        using animator_controllers::TransitionSpec;
        const std::vector<animator_controllers::StateSpec> states = {{"Rest"}, {"Pop"}};
        const struct
        {
            const char* name;
            TransitionSpec transition;
            bool made;
        } cases[] = {
            {"unknown destination", TransitionSpec("Go", "Jump"), false},
            {"unknown source", TransitionSpec::AtExit("Jump", "Rest"), false},
            {"nothing fires it", TransitionSpec("", "Pop"), false},
            {"on its trigger", TransitionSpec("Go", "Pop"), true},
            {"at the source's end", TransitionSpec::AtExit("Pop", "Rest"), true},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.name);
            ControllerInCode description({{"Go", kValueTrigger}}, states, {c.transition}, {});
            AnimatorController* controller = description.Create("Check");
            EXPECT_EQ(controller != nullptr, c.made);
            if (controller != nullptr)
                DestroySingleObject(controller);
        }
    }

    // Each look's layered figure from its definition: four parts, bottom to
    // top, twelve frames at full size (no halving), the four animations over
    // their ranges, and a frame shows that frame of every layer.
    TEST_F(OfficeScene, EachLooksFigureDefinitionMakesAFourLayerFigureWithItsAnimations)
    {
        for (const std::string look : {"founder level 1", "founder level 2", "founder level 3", "founder level 4", "staff 1", "staff 2", "staff 3", "staff 4"})
        {
            SCOPED_TRACE(look);
            const std::string path = "office/figure definition " + look;
            ResourceManager::Range range = GetResourceManager()->GetContainerRange(path.c_str());
            ASSERT_NE(range.first, range.second);
            auto* host = static_cast<MonoBehaviour*>(PPtrResolveChecked(range.first->second.GetInstanceID(), MonoBehaviour::GetTypeStatic()));
            ASSERT_NE(host, nullptr);
            const auto definition = mrt::As<Game::SpriteDefinition>(host->GetInstance());
            ASSERT_TRUE(definition);
            const auto figure = mrt::New<Game::LayeredSpriteFigure>(definition.Get(), 100);
            ASSERT_EQ(figure->parts->Count(), 4);
            EXPECT_EQ(figure->frameCount, 12);
            EXPECT_FALSE(figure->halveFrameIndices);
            EXPECT_EQ(figure->placementB, -0.5f);
            const struct
            {
                const char16_t* name;
                std::vector<int32_t> frames;
            } animations[] = {{u"idle", {0, 1}}, {u"work", {2, 3, 4, 5}}, {u"walk", {6, 7, 8, 9}}, {u"cheer", {10, 11}}};
            for (const auto& a : animations)
            {
                const auto animation = figure->GetAnimation(mrt::Str(a.name));
                ASSERT_TRUE(animation);
                EXPECT_EQ(std::vector<int32_t>(animation->frames->begin(), animation->frames->end()), a.frames);
                EXPECT_EQ(animation->next->ToUtf8(), animation->name->ToUtf8()) << "the range loops";
            }
            figure->SetFrame(7);
            const char* const layers[4] = {"body", "arms", "head", "hair"};
            for (int32_t i = 0; i < 4; ++i)
            {
                const mrt::Ref<Game::FigureLayerPart>& part = (*figure->parts)[i];
                ASSERT_TRUE(part);
                EXPECT_EQ(part->baseSortingOrder, 100);
                ASSERT_TRUE(part->renderer);
                ASSERT_TRUE(part->renderer->get_sprite());
                EXPECT_EQ(part->renderer->get_sprite()->get_name()->ToUtf8(), std::string("figure_") + layers[i] + "_7");
            }
        }
    }
}
