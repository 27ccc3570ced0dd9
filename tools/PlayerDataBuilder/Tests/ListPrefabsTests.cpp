/*
 * Checks the list widgets in two settings: as single prefabs fetched by resource path from the
 * widget check data, and as section tabs found in the first scene of the player data. The prefab
 * tests go from a path to the root object, then to the managed script on it, and compare the
 * script's references with children found by name. The scene test needs no paths to its tabs: it
 * walks the loaded game objects and keeps those that carry the tab script. Every test starts its
 * own player and stops it again on each way out, early assertion failures included.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/foundation/ui/FadingWidget.h"
#include "game/ui/widgets/DraggableFace.h"
#include "game/foundation/ui/LoadingProgressDisplay.h"
#include "game/foundation/ui/SmallWidgets.h"
#include "game/ui/widgets/ListSections.h"
#include "game/ui/widgets/ProgressFillWidget.h"
#include "game/ui/widgets/ResearchItemButton.h"
#include "managed/ui/Core/Image.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"
#include "tools/PlayerDataBuilder/Tests/LoadedObjects.h"
#include "tools/PlayerDataBuilder/Tests/PlayerDataTestSupport.h"

namespace ListPrefabsTestsFile
{
    namespace VE = VezozEngine;
    namespace W = PlayerDataBuild::Widgets;
    using PlayerDataTest::ScriptOn;

    // Returns the prefab's root, or null when no resource has this path. The path is taken by
    // value so that it can be lowered in place to match the stored keys; only the letters A to Z
    // change, and spaces, slashes and digits stay as they are.
    GameObject* LoadPrefab(std::string path)
    {
        for (char& c : path)
            c = (c >= 'A' && c <= 'Z') ? (char)(c - 'A' + 'a') : c;
        ResourceManager::Range range = GetResourceManager()->GetContainerRange(path.c_str());
        if (range.first == range.second)
            return nullptr;
        // The type passed to the resolve call is the one the cast depends on, so the two must be
        // changed together.
        return static_cast<GameObject*>(PPtrResolveChecked(range.first->second.GetInstanceID(), GameObject::GetTypeStatic()));
    }

    // Looks at direct children only and returns the first of that name, or null. The parent must
    // not be null; callers assert that before they call.
    GameObject* Child(GameObject* parent, const char* name)
    {
        Transform* transform = parent->QueryTransform();
        for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
            if (std::string(transform->GetChild(i)->GetGameObjectPtr()->GetName()) == name)
                return transform->GetChild(i)->GetGameObjectPtr();
        return nullptr;
    }

    // The fading group, the jump tab and the staff face load by their paths
    // with their widgets tied to their parts.
    TEST(ListPrefabs, EachPrefabReadsBackWithItsWidgetAndItsParts)
    {
        // The player goes down again however the test ends, for the tests after it.
        struct Stop
        {
            // A failed ASSERT returns from the test body, and the destructor still runs. The
            // object is declared before the player starts, so a start that fails halfway is also
            // followed by a stop.
            ~Stop() { StopPlayer(); }
        } stop;
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        GameObject* fade = LoadPrefab(W::kFadeGroupPath);
        ASSERT_NE(fade, nullptr);
        EXPECT_NE(fade->QueryComponent<UI::CanvasGroup>(), nullptr);
        EXPECT_TRUE(ScriptOn<Game::FadingWidget>(fade));

        GameObject* tab = LoadPrefab(W::kSectionTabPath);
        ASSERT_NE(tab, nullptr);
        const mrt::Ref<Game::ListSectionTab> sectionTab = ScriptOn<Game::ListSectionTab>(tab);
        ASSERT_TRUE(sectionTab);
        EXPECT_TRUE(ScriptOn<Game::ButtonWidget>(tab));
        GameObject* marker = Child(tab, "Selected");
        ASSERT_NE(marker, nullptr);
        ASSERT_TRUE(sectionTab->selectedMarker);
        // One side is a managed reference and the other an engine object, so they are compared by
        // instance id.
        EXPECT_EQ(sectionTab->selectedMarker->GetInstanceID(), marker->GetInstanceID());

        GameObject* face = LoadPrefab(W::kStaffFacePath);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->QueryComponent<UI::RectTransform>()->GetSizeDelta(), Vector2f(64.0f, 64.0f));
        const mrt::Ref<Game::DraggableFace> drag = ScriptOn<Game::DraggableFace>(face);
        ASSERT_TRUE(drag);
        GameObject* picture = Child(face, "Picture");
        ASSERT_NE(picture, nullptr);
        // Here both sides are managed, so the pointers must be equal: the face's image has to be
        // the very script on the "Picture" child.
        EXPECT_EQ(drag->faceImage.Get(), ScriptOn<VE::UI::Image>(picture).Get());
        ASSERT_TRUE(drag->faceImage->get_sprite()) << "the generated face";
        ASSERT_TRUE(drag->highlight);
        EXPECT_EQ(drag->highlight->GetInstanceID(), Child(face, "Highlight")->GetInstanceID());
        EXPECT_EQ(drag->faceImage->get_sprite()->get_name()->ToUtf8(), "face_0") << "a face of the staff's, round on its square";
    }

    // The list buttons, the section template with its header, the progress
    // fill and the loading bar, each with every reference its widget reads.
    TEST(ListPrefabs, TheListWidgetsReadBackWithEveryReferenceSet)
    {
        struct Stop
        {
            ~Stop() { StopPlayer(); }
        } stop;
        ASSERT_TRUE(StartPlayerOn(VZ_WIDGET_CHECK_DATA_DIR));

        // A missing prefab and a missing script end in the same assertion, because ScriptOn passes
        // a null object on as an empty reference.
        const mrt::Ref<Game::DualLabelButton> dual = ScriptOn<Game::DualLabelButton>(LoadPrefab(W::kDualLabelButtonPath));
        ASSERT_TRUE(dual);
        EXPECT_TRUE(dual->secondLabel && dual->alternateObject);
        const mrt::Ref<Game::ResearchItemButton> research = ScriptOn<Game::ResearchItemButton>(LoadPrefab(W::kResearchItemButtonPath));
        ASSERT_TRUE(research);
        EXPECT_TRUE(research->costText && research->selectionMarker);

        GameObject* section = LoadPrefab(W::kSectionTemplatePath);
        ASSERT_NE(section, nullptr);
        const mrt::Ref<Game::ListSectionView> view = ScriptOn<Game::ListSectionView>(section);
        ASSERT_TRUE(view);
        // The header is reached through the view, as the view's users reach it, not by its name
        // under the template.
        const mrt::Ref<Game::ListSectionHeader> header = view->get_Header();
        ASSERT_TRUE(header) << "the header under the template";
        EXPECT_TRUE(header->title && header->icon && header->highlight);
        EXPECT_TRUE(header->HasIcon());

        const mrt::Ref<Game::ProgressFillWidget> fill = ScriptOn<Game::ProgressFillWidget>(LoadPrefab(W::kProgressFillPath));
        ASSERT_TRUE(fill);
        EXPECT_TRUE(fill->fillImage && fill->startImage && fill->labelText && fill->doneMarker && fill->countText);
        // A set reference is not enough for the bar: its image must also be of the Filled type.
        // The loading bar below is held to the same rule.
        EXPECT_EQ(fill->fillImage->get_type(), VE::UI::Image::Type::Filled);
        EXPECT_NE(LoadPrefab(W::kProgressFillPath)->QueryComponent<UI::CanvasGroup>(), nullptr) << "the fading widget's group";

        const mrt::Ref<Game::LoadingProgressDisplay> loading = ScriptOn<Game::LoadingProgressDisplay>(LoadPrefab(W::kLoadingBarPath));
        ASSERT_TRUE(loading);
        ASSERT_TRUE(loading->bar && loading->caption);
        EXPECT_EQ(loading->bar->get_type(), VE::UI::Image::Type::Filled);
    }
}

namespace ListPrefabsTestsFile
{
    // The path of an object from its root, "Canvas/Panel/Tab0".
    std::string PathOf(GameObject* object)
    {
        // Built from the leaf upwards, each parent put in front: "Tab0", then "Panel/Tab0", then
        // "Canvas/Panel/Tab0". An object without a parent gives just its own name.
        std::string path = object->GetName();
        for (Transform* t = object->QueryTransform()->GetParent(); t != nullptr; t = t->GetParent())
            path = std::string(t->GetGameObjectPtr()->GetName()) + "/" + path;
        return path;
    }

    // Unlike the prefab tests above, this suite runs on the full player data with its first scene,
    // where the tabs sit inside their panels.
    class SectionTabs : public PlayerDataTest::FirstSceneTest
    {
    };

    // Every tabbed panel marks its current tab with an underline along the
    // tab's foot across its width (it was a dot of 24 x 6 under the
    // caption, lost among the tabs' icons): the stage panel's categories,
    // the research choice's and the staff research's kinds alike.
    TEST_F(SectionTabs, EverySelectedTabIsUnderlinedAcrossItsWidth)
    {
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects, false);
        // Collects which of the expected panels had at least one tab, so that the final check can
        // tell a full pass from a walk that found nothing.
        std::set<std::string> panels;
        for (Object* object : objects)
        {
            GameObject* tab = static_cast<GameObject*>(object);
            const mrt::Ref<Game::ListSectionTab> section = ScriptOn<Game::ListSectionTab>(tab);
            if (!section)
                continue;
            const std::string path = PathOf(tab);
            // Puts the tab's path into each failure of this round, since the checks are the same
            // for all tabs. An ASSERT below ends the whole test, not just this tab.
            SCOPED_TRACE(path);
            GameObject* marker = Child(tab, "Selected");
            ASSERT_NE(marker, nullptr);
            ASSERT_TRUE(section->selectedMarker);
            EXPECT_EQ(section->selectedMarker->GetInstanceID(), marker->GetInstanceID());
            UI::RectTransform* tabRect = tab->QueryComponent<UI::RectTransform>();
            UI::RectTransform* line = marker->QueryComponent<UI::RectTransform>();
            ASSERT_TRUE(tabRect && line);
            // Stretched along the tab's width, at its foot.
            EXPECT_EQ(line->GetAnchorMin(), Vector2f(0.0f, 0.0f));
            // With the anchors at both sides of the tab, the line's size delta in x is added to
            // the tab's width; in y both anchors are at 0, so there the size delta is the line's
            // height itself.
            EXPECT_EQ(line->GetAnchorMax(), Vector2f(1.0f, 0.0f));
            // For a tab 200 wide and a size delta of -20 the line is 180, within the allowed 160
            // to 200. A size delta of -50 gives 150 and fails, and any positive one makes the line
            // wider than its tab.
            const float tabWidth = tabRect->GetSizeDelta().x, width = tabWidth + line->GetSizeDelta().x;
            EXPECT_GE(width, 0.8f * tabWidth);
            EXPECT_LE(width, tabWidth);
            EXPECT_GE(line->GetSizeDelta().y, 4.0f);
            // Position plus height is the line's upper edge when its pivot is at the foot: at y 2
            // with height 4 it ends at 6, under the limit of 10.
            EXPECT_LE(line->GetAnchoredPosition().y + line->GetSizeDelta().y, 10.0f) << "clear of the caption";
            const mrt::Ref<VE::UI::Image> image = ScriptOn<VE::UI::Image>(marker);
            ASSERT_TRUE(image && image->get_sprite());
            EXPECT_EQ(image->get_sprite()->get_name()->ToUtf8(), "BarFill");
            // The name may stand anywhere in the path, and the set keeps it once however many tabs
            // a panel has.
            for (const char* panel : {"Research Choice", "Staff Research", "Stage"})
                if (path.find(panel) != std::string::npos)
                    panels.insert(panel);
        }
        // Only the three names can get into the set, so this fails exactly when one of the panels
        // showed no tab.
        EXPECT_EQ(panels, (std::set<std::string>{"Research Choice", "Staff Research", "Stage"}));
    }
}
