/*
 * Builds the sectioned-list check inside a scene: a hidden canvas with jump tabs, a horizontally
 * scrolling strip and a start button, plus one section and one entry kept as inactive templates.
 * The trees come from the shared builders SectionTab, SectionTemplate and LabelRow, and are then
 * adjusted here for this layout. The strip's content row is left empty; the panel script receives
 * the row, the tabs' root and the two templates by reference. Those references are set last, once
 * the objects they point to exist.
 */
#include "tools/PlayerDataBuilder/Screens/Widgets/ListCheck.h"

#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/Canvas.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Widgets
{
    namespace
    {
        constexpr float kStripWidth = 480.0f;
        // Must match the grid set up below: three cells of 174 and two gaps of 9 make 540.
        constexpr float kSectionWidth = 540.0f;
        // Used for the strip too, so a section fills it from top to bottom and no vertical
        // scrolling is needed.
        constexpr float kSectionHeight = 210.0f;
        constexpr int64_t kFixedColumnCount = 1;
        constexpr int64_t kPreferredSize = 2;
    }

    void ListCheck(SceneAuthoring& scene)
    {
        GameObject* canvas = scene.ScreenCanvas("GameLists", Vector2f(640.0f, 360.0f));
        canvas->QueryComponent<UI::Canvas>()->SetSortingOrder(3);
        // The negative insets push the backdrop 32 units past each canvas edge, which keeps its
        // rounded corners out of view.
        Sprite(scene, *scene.UIObject("Backdrop", canvas, RectLayout::Stretch(-32.0f, -32.0f, -32.0f, -32.0f)), "RoundedRect",
               VezozEngine::Color(0.05f, 0.06f, 0.09f, 1.0f), kImageSliced);
        GameObject* panelObject = scene.UIObject("Panel", canvas, RectLayout::Stretch());

        GameObject* tabs = scene.UIObject("Tabs", panelObject, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -10.0f), Vector2f(480.0f, 44.0f)));
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = "Tab" + std::to_string(i);
            GameObject* tab =
                SectionTab(scene, tabs, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(6.0f + 160.0f * i, 0.0f), Vector2f(148.0f, 40.0f)), name.c_str());
            // Marked only while the panel marks it: the empty section's tab never is.
            Transform* tabTransform = tab->QueryComponent<Transform>();
            // SectionTab returns only the root, so the marker is found among its direct children
            // by name; "Selected" has to stay the same in both places.
            for (size_t c = 0; c < tabTransform->GetChildrenCount(); ++c)
                if (GameObject* part = tabTransform->GetChild(static_cast<int>(c))->GetGameObjectPtr(); part->GetName() == std::string("Selected"))
                    scene.build().storedInactive.push_back(part);
        }

        // The strip: a viewport that clips a content row growing with its sections.
        GameObject* strip =
            scene.UIObject("Strip", panelObject, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -62.0f), Vector2f(kStripWidth, kSectionHeight)));
        GameObject* viewport = scene.UIObject("Viewport", strip, RectLayout::Stretch());
        scene.Script(*viewport, UIScript("RectMask2D"));
        RectLayout contentLayout = RectLayout::Stretch();
        // Anchored to the viewport's left edge at full height, with the pivot on that edge, so the
        // row grows rightwards only. Its width comes from the fitter: two sections would give 540
        // + 30 + 540 = 1110.
        contentLayout.anchorMax = Vector2f(0.0f, 1.0f);
        contentLayout.pivot = Vector2f(0.0f, 0.5f);
        GameObject* content = scene.UIObject("Content", viewport, contentLayout);
        MonoBehaviour* row = scene.Script(*content, UIScript("HorizontalLayoutGroup"));
        scene.fields.SetNumber(row, "m_Spacing", 30.0);
        scene.fields.SetBool(row, "m_ChildForceExpandWidth", false);
        // Sections keep their own width; if the group controlled it, they would be resized from
        // their layout preferences instead.
        scene.fields.SetBool(row, "m_ChildControlWidth", false);
        MonoBehaviour* fitter = scene.Script(*content, UIScript("ContentSizeFitter"));
        scene.fields.SetEnum(fitter, "m_HorizontalFit", kPreferredSize);
        MonoBehaviour* scroll = scene.Script(*strip, UIScript("ScrollRect"));
        scene.fields.SetObject(scroll, "m_Content", content->QueryComponent<UI::RectTransform>());
        scene.fields.SetObject(scroll, "m_Viewport", viewport->QueryComponent<UI::RectTransform>());
        scene.fields.SetBool(scroll, "m_Horizontal", true);
        scene.fields.SetBool(scroll, "m_Vertical", false);

        // A section, wider than the strip: three columns of entries as wide
        // as the section, its header (the name, shown highlighted for a
        // while after a jump) along the bottom, out of the grid. Its pivot is
        // its left edge, which the scroll snap brings to the strip's left edge.
        RectLayout sectionLayout = Screens::Box(0.0f, 0.0f, kSectionWidth, kSectionHeight);
        sectionLayout.pivot = Vector2f(0.0f, 0.5f);
        GameObject* section = SectionTemplate(scene, panelObject, sectionLayout, "Section");
        MonoBehaviour* grid = scene.Script(*section, UIScript("GridLayoutGroup"));
        // Four rows take 4 * 34 + 3 * 6 = 154 of the 210 units, which stays clear of the header,
        // whose top is 46 above the bottom edge.
        scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(174.0f, 34.0f));
        scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(9.0f, 6.0f));
        scene.fields.SetEnum(grid, "m_Constraint", kFixedColumnCount);
        scene.fields.SetNumber(grid, "m_ConstraintCount", 3);
        // Relies on SectionTemplate making the header the root's first child. Left in the layout,
        // it would take the grid's first cell and be resized to 174 x 34.
        Transform* header = section->QueryComponent<Transform>()->GetChild(0);
        scene.fields.SetBool(scene.Script(*header->GetGameObjectPtr(), UIScript("LayoutElement")), "m_IgnoreLayout", true);
        auto* headerRect = static_cast<UI::RectTransform*>(header);
        // Both anchors move to the same bottom point, so the header keeps the 300 x 40 size
        // SectionTemplate gave it.
        headerRect->SetAnchorMin(Vector2f(0.5f, 0.0f));
        headerRect->SetAnchorMax(Vector2f(0.5f, 0.0f));
        headerRect->SetPivot(Vector2f(0.5f, 0.0f));
        headerRect->SetAnchoredPosition(Vector2f(0.0f, 6.0f));
        // The header's first child is its highlight, again by SectionTemplate's order of creation.
        scene.build().storedInactive.push_back(header->GetChild(0)->GetGameObjectPtr());
        scene.build().storedInactive.push_back(section);
        GameObject* entry = Rows::LabelRow(scene, panelObject, Screens::Box(0.0f, 0.0f, 174.0f, 34.0f), "Entry");
        scene.build().storedInactive.push_back(entry);

        GameObject* start = Button(scene, panelObject, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 8.0f), Vector2f(200.0f, 40.0f)), "StartButton", "Start");

        MonoBehaviour* panel = scene.Script(*panelObject, GameScript("ListCheckPanel"));
        scene.fields.SetObject(panel, "scrollView", scroll);
        scene.fields.SetObject(panel, "content", content->QueryComponent<UI::RectTransform>());
        scene.fields.SetObject(panel, "startPanel", start);
        scene.fields.SetObject(panel, "tabRoot", tabs->QueryComponent<Transform>());
        scene.fields.SetObject(panel, "sectionTemplate", Screens::ScriptOn(scene, section, "ListSectionView"));
        scene.fields.SetObject(panel, "entryPrefab", Screens::ScriptOn(scene, entry, "LabelEntryView"));

        scene.build().storedInactive.push_back(canvas);
        // The stage sits on an object of its own outside the canvas, because a script under an
        // inactive canvas would not be updated and could not show it.
        MonoBehaviour* stage = scene.Script(*scene.Object("ListsCheck"), GameScript("ListCheckStage"));
        scene.fields.SetObject(stage, "stage", canvas);
        scene.fields.SetObject(stage, "panel", panel);
    }
}
