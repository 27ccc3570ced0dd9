#include "tools/PlayerDataBuilder/Screens/Development/DevelopmentScreens.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/Charts/ChartPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/ListPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Development
{
    using namespace Screens;

    namespace
    {
        const VezozEngine::Color kTrack(0.25f, 0.29f, 0.36f, 1.0f);
        // The well a pick's check mark sits in, darker than the row's face.
        const VezozEngine::Color kPickBox(0.09f, 0.20f, 0.38f, 1.0f);
        constexpr int kCategoryPages = 10;
        constexpr float kEntryHeight = 52.0f;
        // The grid layout's start axis and constraint, as stored.
        constexpr int64_t kVerticalAxis = 1;
        constexpr int64_t kFixedRowCount = 2;
        // The cards of the panels with a strip of sections: the stage's, and
        // the engine's and the design budget's.
        constexpr float kCardWidth = 1160.0f;
        constexpr float kStageCardHeight = 840.0f;
        constexpr float kListCardHeight = 640.0f;

        // The first script of the class among the prefabs written so far.
        MonoBehaviour* PrefabScriptOf(const Build& build, const char* className)
        {
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(asset.object)->GetScriptClassName() == className)
                    return static_cast<MonoBehaviour*>(asset.object);
            return nullptr;
        }

        // An entry of a section: the feature's name on a button that ticks it.
        bool PlanTickEntry(Build& build, std::string& error)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kTickEntryPath, error);
            GameObject* root = Widgets::Button(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(236.0f, kEntryHeight)),
                                               "Tick Entry", "");
            MonoBehaviour* size = prefab.Script(*root, UIScript("LayoutElement"));
            prefab.fields.SetNumber(size, "m_MinHeight", kEntryHeight);
            prefab.fields.SetNumber(size, "m_PreferredHeight", kEntryHeight);
            MonoBehaviour* caption = CaptionOf(prefab, root);
            prefab.fields.SetNumber(caption, "fontSize", 22.0);
            prefab.fields.SetNumber(caption, "baseFontSize", 22.0);
            // A long feature name shrinks to its button, clear of the tick,
            // and takes two lines where it still does not fit on one.
            FitCaption(prefab, root, 18.0f, 28.0f, 20.0f);
            prefab.fields.SetBool(caption, "wrap", true);
            if (auto* rect = caption->GetGameObjectPtr()->QueryComponent<UI::RectTransform>())
                rect->SetSizeDelta(Vector2f(rect->GetSizeDelta().x, 0.0f));
            GameObject* tick = prefab.UIObject("Tick", root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-4.0f, 0.0f), Vector2f(24.0f, 24.0f)));
            Widgets::Sprite(prefab, *tick, "CheckMark", kHeading);
            build.storedInactive.push_back(tick);
            MonoBehaviour* entry = prefab.Script(*root, GameScript("TickEntryView"));
            prefab.fields.SetObject(entry, "button", ButtonWidgetOf(prefab, root));
            prefab.fields.SetObject(entry, "label", caption);
            prefab.fields.SetObject(entry, "tickMark", tick);
            return prefab.ok();
        }

        // A row of a pick list: the name, a line of detail (level and salary,
        // pay and weeks, price and points, a sum), the pick's marker.
        // A candidate's row (`candidate`) shows its pick's box before the
        // name, empty until the candidate is picked, and its detail, the
        // salary asked, on one line.
        MonoBehaviour* PlanPickRow(Build& build, const char* path, const char* name, const char* className, std::string& error, bool candidate = false)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            GameObject* root = Widgets::Button(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(760.0f, 64.0f)),
                                               name, "");
            MonoBehaviour* size = prefab.Script(*root, UIScript("LayoutElement"));
            prefab.fields.SetNumber(size, "m_MinHeight", 64.0);
            prefab.fields.SetNumber(size, "m_PreferredHeight", 64.0);
            if (candidate)
            {
                GameObject* box = prefab.UIObject("Pick Box", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(14.0f, 0.0f), Vector2f(32.0f, 32.0f)));
                MonoBehaviour* boxImage = Widgets::Sprite(prefab, *box, "RoundedRect", kPickBox, Widgets::kImageSliced);
                prefab.fields.SetBool(boxImage, "m_RaycastTarget", false);
            }
            GameObject* marker = prefab.UIObject("Pick", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(16.0f, 0.0f), Vector2f(28.0f, 28.0f)));
            Widgets::Sprite(prefab, *marker, "CheckMark", kHeading);
            build.storedInactive.push_back(marker);
            MonoBehaviour* nameText = nullptr;
            Label(prefab, root, "Name", RectLayout::Stretch(60.0f, 0.0f, 360.0f, 0.0f), "", 26.0f, kBody, &nameText, Widgets::kAlignLeftMiddle);
            MonoBehaviour* detail = nullptr;
            Label(prefab, root, "Detail", RectLayout::Stretch(410.0f, 0.0f, 16.0f, 0.0f), "", 22.0f, kBody, &detail, Widgets::kAlignRightMiddle);
            // A long detail (the other language's) takes a second line, smaller
            // where it must; a candidate's salary shrinks on its one line.
            prefab.fields.SetBool(detail, "wrap", !candidate);
            prefab.fields.SetBool(detail, "autoFit", true);
            prefab.fields.SetNumber(detail, "autoFitMin", 18.0);
            prefab.fields.SetNumber(detail, "autoFitMax", 22.0);
            MonoBehaviour* row = prefab.Script(*root, GameScript(className));
            prefab.fields.SetObject(row, "button", ButtonWidgetOf(prefab, root));
            prefab.fields.SetObject(row, "nameText", nameText);
            prefab.fields.SetObject(row, "detailText", detail);
            prefab.fields.SetObject(row, "pickMarker", marker);
            return prefab.ok() ? row : nullptr;
        }

        // A job offer's row in its form, sized for its list.
        MonoBehaviour* PlanJobRow(Build& build, const char* path, const char* name, bool detailed, std::string& error)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            const float height = detailed ? Rows::kDetailedOfferRowHeight : Rows::kOfferRowHeight;
            MonoBehaviour* row = Rows::OfferRowView(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(Rows::kOfferRowWidth, height)),
                                                    detailed, name);
            return prefab.ok() ? row : nullptr;
        }

        // The pick lists' row prefabs' scripts.
        struct PickRows
        {
            MonoBehaviour* candidate = nullptr;
            MonoBehaviour* job = nullptr;
            MonoBehaviour* clientJob = nullptr;
            MonoBehaviour* boost = nullptr;
            MonoBehaviour* sponsored = nullptr;
            MonoBehaviour* plan = nullptr;
        };

        // The widgets' slider over this file's track colour.
        MonoBehaviour* PlainSlider(SceneAuthoring& scene, GameObject* parent, const char* name, const RectLayout& layout, double highest,
                                   VezozEngine::Color colour)
        {
            return Widgets::PlainSlider(scene, parent, name, layout, highest, colour, kTrack);
        }

        // A panel over a shade: its card of the size with the title along the top.
        GameObject* PanelCard(SceneAuthoring& scene, GameObject* canvas, const char* name, Vector2f size, const char* titleText, GameObject** objectOut,
                              MonoBehaviour** titleOut = nullptr)
        {
            GameObject* object = scene.UIObject(name, canvas, RectLayout::Stretch());
            Shade(scene, object);
            GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, size.x, size.y));
            Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* title = nullptr;
            Label(scene, card, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -30.0f), Vector2f(size.x - 80.0f, 52.0f)), titleText, 34.0f, kHeading,
                  &title);
            *objectOut = object;
            if (titleOut)
                *titleOut = title;
            return card;
        }

        // A column that stacks its rows from the top, each at its own height.
        void RowColumn(SceneAuthoring& scene, GameObject& object, float spacing)
        {
            MonoBehaviour* column = scene.Script(object, UIScript("VerticalLayoutGroup"));
            scene.fields.SetNumber(column, "m_Spacing", spacing);
            scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
            scene.fields.SetBool(column, "m_ChildControlHeight", false);
        }

        // The child of the name under the object, none when it has none.
        Transform* FindChild(GameObject* object, const char* name)
        {
            Transform* parent = object->QueryComponent<Transform>();
            for (size_t i = 0; i < parent->GetChildrenCount(); ++i)
                if (Transform* child = parent->GetChild((int)i); std::string(child->GetGameObjectPtr()->GetName()) == name)
                    return child;
            return nullptr;
        }

        // A row's part moved along the row to x, at the width given.
        // A part of a focus row (anchored at the row's left middle): its left
        // edge, size and height above the middle.
        void PlaceMiddle(Transform* row, const char* name, float x, float width, float height, float y = 0.0f)
        {
            if (Transform* part = FindChild(row->GetGameObjectPtr(), name))
                if (UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(part))
                {
                    rect->SetAnchoredPosition(Vector2f(x, y));
                    rect->SetSizeDelta(Vector2f(width, height));
                }
        }

        // A rect anchored at its parent's top left: x and y from there.
        void SetTopRect(Transform* part, float x, float y, float width, float height)
        {
            if (UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(part))
            {
                rect->SetAnchoredPosition(Vector2f(x, -y));
                rect->SetSizeDelta(Vector2f(width, height));
            }
        }

        // A rect stretched over its parent (centred pivot), kept that far in from each side.
        void InsetStretched(Transform* part, float x, float y)
        {
            if (UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(part))
            {
                rect->SetAnchoredPosition(Vector2f(0.0f, 0.0f));
                rect->SetSizeDelta(Vector2f(-2.0f * x, -2.0f * y));
            }
        }

        // The stage's focus rows, from the top of their slot.
        constexpr float kFocusRowTop = 32.0f;
        constexpr float kFocusRowStep = 50.0f;
        constexpr float kFocusRowHeight = 48.0f;

        // A sectioned list: the tabs of its pages along the top, the
        // sections side by side in a scrolling strip, each a header over a
        // column of entries.
        struct SectionParts
        {
            GameObject* area = nullptr;
            GameObject* tabs = nullptr;
            GameObject* content = nullptr;
            MonoBehaviour* scrollRect = nullptr;
            GameObject* section = nullptr;
            float width = 0.0f;
        };

        // The strip of sections under the tabs; `size` is the area's.
        // A section's entries fill the strip's height in columns, down and
        // then across (as many rows as fit under its header): a category with
        // more entries than one column holds grows wider, and the strip, which
        // scrolls sideways, shows every entry whole.
        SectionParts SectionArea(SceneAuthoring& scene, GameObject* parent, const char* areaName, const RectLayout& layout, Vector2f size)
        {
            const float height = size.y;
            SectionParts parts;
            GameObject* features = scene.UIObject(areaName, parent, layout);
            parts.area = features;
            // Two rows of tabs, so that each category's name reads in full.
            constexpr int kTabsInRow = (kCategoryPages + 1) / 2;
            GameObject* tabs = scene.UIObject("Tabs", features, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(1100.0f, 116.0f)));
            for (int i = 0; i < kCategoryPages; ++i)
            {
                const std::string name = "Tab" + std::to_string(i);
                const float x = 220.0f * (float)(i % kTabsInRow), y = i < kTabsInRow ? 0.0f : -60.0f;
                GameObject* tab = Widgets::SectionTab(scene, tabs, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(x, y), Vector2f(212.0f, 56.0f)), name.c_str());
                // The section's title comes when the section is made.
                MonoBehaviour* caption = CaptionOf(scene, tab);
                scene.fields.SetText(caption, "text", "");
                scene.fields.SetNumber(caption, "fontSize", 19.0);
                scene.fields.SetNumber(caption, "baseFontSize", 19.0);
                scene.fields.SetBool(caption, "autoFit", true);
                scene.fields.SetNumber(caption, "autoFitMin", 18.0);
                scene.fields.SetNumber(caption, "autoFitMax", 19.0);
                // A long name (the other language's) takes two lines, over
                // the marker along the tab's foot.
                scene.fields.SetBool(caption, "wrap", true);
                if (Transform* text = FindChild(tab, "Text"))
                    if (UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(text))
                    {
                        rect->SetAnchoredPosition(Vector2f(0.0f, 4.0f));
                        rect->SetSizeDelta(Vector2f(-16.0f, -10.0f));
                    }
            }
            constexpr float kTabsHeight = 124.0f;
            GameObject* scroll = scene.UIObject("Scroll", features, RectLayout::Stretch(0.0f, 0.0f, 0.0f, kTabsHeight));
            GameObject* viewport = scene.UIObject("Viewport", scroll, RectLayout::Stretch());
            scene.Script(*viewport, UIScript("RectMask2D"));
            RectLayout contentLayout = RectLayout::Stretch();
            contentLayout.anchorMax = Vector2f(0.0f, 1.0f);
            contentLayout.pivot = Vector2f(0.0f, 0.5f);
            GameObject* content = scene.UIObject("Content", viewport, contentLayout);
            MonoBehaviour* strip = scene.Script(*content, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetNumber(strip, "m_Spacing", 16);
            // Each section as wide as its columns.
            scene.fields.SetBool(strip, "m_ChildForceExpandWidth", false);
            scene.fields.SetBool(strip, "m_ChildControlWidth", true);
            MonoBehaviour* fitter = scene.Script(*content, UIScript("ContentSizeFitter"));
            scene.fields.SetEnum(fitter, "m_HorizontalFit", 2);
            MonoBehaviour* scrollRect = scene.Script(*scroll, UIScript("ScrollRect"));
            scene.fields.SetObject(scrollRect, "m_Content", content->QueryComponent<UI::RectTransform>());
            scene.fields.SetObject(scrollRect, "m_Viewport", viewport->QueryComponent<UI::RectTransform>());
            scene.fields.SetBool(scrollRect, "m_Horizontal", true);
            scene.fields.SetBool(scrollRect, "m_Vertical", false);
            // The sections' template: the header over the columns of entries,
            // as wide as they are.
            constexpr float kEntryWidth = 260.0f, kHeaderHeight = 40.0f, kGap = 8.0f;
            const int rows = std::max(1, static_cast<int>((height - kTabsHeight - kHeaderHeight) / (kEntryHeight + kGap)));
            // Its pivot is its left edge, which the strip's start brings to the
            // strip's left edge.
            RectLayout sectionLayout = Box(0.0f, 0.0f, kEntryWidth, 200.0f);
            sectionLayout.pivot = Vector2f(0.0f, 0.5f);
            GameObject* section = Widgets::SectionTemplate(scene, content, sectionLayout);
            RowColumn(scene, *section, kGap);
            GameObject* entries = scene.UIObject("Entries", section, Box(0.0f, 0.0f, kEntryWidth, rows * (kEntryHeight + kGap) - kGap));
            MonoBehaviour* grid = scene.Script(*entries, UIScript("GridLayoutGroup"));
            scene.fields.SetVector(grid, "m_CellSize", VezozEngine::Vector2(kEntryWidth, kEntryHeight));
            scene.fields.SetVector(grid, "m_Spacing", VezozEngine::Vector2(kGap, kGap));
            scene.fields.SetEnum(grid, "m_StartAxis", kVerticalAxis);
            scene.fields.SetEnum(grid, "m_Constraint", kFixedRowCount);
            scene.fields.SetNumber(grid, "m_ConstraintCount", rows);
            scene.fields.SetObject(ScriptOn(scene, section, "ListSectionView"), "entries", entries->QueryComponent<Transform>());
            parts.tabs = tabs;
            parts.content = content;
            parts.scrollRect = scrollRect;
            parts.section = section;
            parts.width = size.x;
            return parts;
        }

        // The sectioned panel's parts and its entry prefab on the panel.
        void SetSectionFields(SceneAuthoring& scene, MonoBehaviour* panel, const SectionParts& parts)
        {
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "content", parts.content->QueryComponent<UI::RectTransform>());
            fields.SetObject(panel, "scrollView", parts.scrollRect);
            fields.SetObject(panel, "tabRoot", parts.tabs->QueryComponent<Transform>());
            fields.SetObject(panel, "sectionTemplate", ScriptOn(scene, parts.section, "ListSectionView"));
            fields.SetObject(panel, "entryPrefab", PrefabScriptOf(scene.build(), "TickEntryView"));
            // A tab's jump brings its section's left edge to the strip's left
            // edge and on by the strip's width in layout units (clamped to the
            // strip's ends); the sections differ in width, so the strip is one
            // unit wide there: the section jumped to starts the strip, whole,
            // and the end's clamp is the strip's own width.
            fields.SetNumber(panel, "scaleFactor", 1.001 / parts.width);
        }

        void PlanStagePanel(SceneAuthoring& scene, GameObject* canvas)
        {
            Build& build = scene.build();
            GameObject* object = nullptr;
            MonoBehaviour* title = nullptr;
            // Taller than the other panels' cards, downwards to near the
            // screen's foot: under the focus rows the feature strip has four
            // rows of entries under each header, and the title stays where a
            // toast slides in above it.
            GameObject* card = PanelCard(scene, canvas, "Development Stage", Vector2f(kCardWidth, kStageCardHeight), "", &object, &title);
            if (auto* cardRect = card->QueryComponent<UI::RectTransform>())
                cardRect->SetAnchoredPosition(Vector2f(0.0f, 320.0f - kStageCardHeight / 2.0f));

            // The focus areas' slot: the three focus sliders under their share
            // bar at the canvas's own scale, each slider long and tall enough
            // for a finger or a mouse (a knob of 46 units, 31 pixels at
            // 1280 x 720) and each row on the line of its area's staff slot.
            GameObject* focus = scene.UIObject("FocusSliders", card, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(40.0f, -100.0f), Vector2f(560.0f, 182.0f)));
            GameObject* group = Charts::FocusSliders(scene, focus, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(0.0f, 0.0f), Vector2f(560.0f, 182.0f)));
            if (Transform* share = FindChild(group, "Share Bar"))
                SetTopRect(share, 0.0f, 6.0f, 560.0f, 20.0f);
            for (int i = 0; i < 3; ++i)
                if (Transform* row = FindChild(group, ("Focus" + std::to_string(i)).c_str()))
                {
                    SetTopRect(row, 0.0f, kFocusRowTop + kFocusRowStep * i, 560.0f, kFocusRowHeight);
                    PlaceMiddle(row, "Icon", 8.0f, 30.0f, 30.0f);
                    // The name ends 14 short of the slider, whose knob stands at its
                    // left end for an area without a share.
                    PlaceMiddle(row, "Name", 46.0f, 172.0f, 40.0f);
                    PlaceMiddle(row, "Focus Slider", 232.0f, 214.0f, 46.0f);
                    // The effect over its fit grade, right of the slider.
                    PlaceMiddle(row, "Effect", 454.0f, 104.0f, 24.0f, 12.0f);
                    PlaceMiddle(row, "Hint", 454.0f, 104.0f, 24.0f, -12.0f);
                    if (Transform* slider = FindChild(row->GetGameObjectPtr(), "Focus Slider"))
                    {
                        // A thin track under a round knob as tall as the slider.
                        if (Transform* track = FindChild(slider->GetGameObjectPtr(), "Track"))
                            InsetStretched(track, 0.0f, 16.0f);
                        if (Transform* area = FindChild(slider->GetGameObjectPtr(), "Slide Area"))
                        {
                            InsetStretched(area, 23.0f, 0.0f);
                            if (Transform* knob = FindChild(area->GetGameObjectPtr(), "Knob"))
                                if (UI::RectTransform* rect = dynamic_cast<UI::RectTransform*>(knob))
                                    rect->SetSizeDelta(Vector2f(46.0f, 0.0f));
                        }
                    }
                    for (const char* part : {"Name", "Effect", "Hint"})
                        if (Transform* text = FindChild(row->GetGameObjectPtr(), part))
                            if (MonoBehaviour* mesh = ScriptOn(scene, text->GetGameObjectPtr(), "MTX_CanvasText"))
                            {
                                const double size = part == std::string("Name") ? 22.0 : 19.0;
                                scene.fields.SetNumber(mesh, "fontSize", size);
                                scene.fields.SetNumber(mesh, "baseFontSize", size);
                                // A long name (the other language's) shrinks to stay on its line.
                                scene.fields.SetBool(mesh, "autoFit", true);
                                scene.fields.SetNumber(mesh, "autoFitMin", 18.0);
                                scene.fields.SetNumber(mesh, "autoFitMax", size);
                            }
                }

            // Who works on each area, shown for games above the smallest size.
            GameObject* staffArea = scene.UIObject("StaffArea", card, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-40.0f, -100.0f), Vector2f(500.0f, 182.0f)));
            std::vector<Object*> slots;
            for (int i = 0; i < 3; ++i)
            {
                const std::string name = "FocusSlot" + std::to_string(i);
                // On the line of its area's focus row.
                const float top = kFocusRowTop + kFocusRowStep * i + (kFocusRowHeight - 48.0f) / 2.0f;
                GameObject* slot = scene.UIObject(name.c_str(), staffArea, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(20.0f, -top), Vector2f(48.0f, 48.0f)));
                Widgets::Sprite(scene, *slot, "Circle", kTrack);
                GameObject* drop = scene.UIObject("DropHighlight", slot, RectLayout::Stretch(-4.0f, -4.0f, -4.0f, -4.0f));
                Widgets::Sprite(scene, *drop, "Circle", VezozEngine::Color(kHeading.r, kHeading.g, kHeading.b, 0.5f));
                build.storedInactive.push_back(drop);
                MonoBehaviour* staffSlot = scene.Script(*slot, GameScript("StaffSlot"));
                scene.fields.SetObject(staffSlot, "dropHighlight", drop);
                slots.push_back(staffSlot);
            }
            GameObject* staffArea2 = scene.UIObject("StaffArea2", staffArea, RectLayout::Stretch(100.0f, 0.0f, 0.0f, 0.0f));
            GameObject* container = scene.UIObject("StaffContainer", staffArea2, RectLayout::Stretch());
            MonoBehaviour* row = scene.Script(*container, UIScript("HorizontalLayoutGroup"));
            scene.fields.SetNumber(row, "m_Spacing", 8);
            // Each member's place keeps its size: the row only lines them up.
            for (const char* field : {"m_ChildForceExpandWidth", "m_ChildControlWidth", "m_ChildForceExpandHeight", "m_ChildControlHeight"})
                scene.fields.SetBool(row, field, false);
            // A member's place in the row keeps its face and hands out a copy
            // for every area the member is dragged onto, so that one member
            // can carry several areas; nothing is dropped back onto it.
            GameObject* staffTemplate = scene.UIObject("StaffTemplate", container, Box(0.0f, 0.0f, 52.0f, 52.0f));
            MonoBehaviour* source = scene.Script(*staffTemplate, GameScript("StaffSlot"));
            scene.fields.SetBool(source, "keepsOriginal", true);
            scene.fields.SetBool(source, "acceptsDrops", false);
            Widgets::StaffFace(scene, staffTemplate, RectLayout::Stretch(), "Face");
            build.storedInactive.push_back(staffTemplate);

            // The features the stage may buy, one section per category.
            const SectionParts sections = SectionArea(scene, card, "FeatureArea", RectLayout::Stretch(30.0f, 110.0f, 30.0f, 288.0f),
                                                      Vector2f(kCardWidth - 60.0f, kStageCardHeight - 110.0f - 288.0f));
            GameObject* features = sections.area;

            MonoBehaviour* cost = nullptr;
            Label(scene, card, "CostText", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(40.0f, 40.0f), Vector2f(420.0f, 48.0f)), "", 28.0f, kBody, &cost,
                  Widgets::kAlignLeftMiddle);
            // Wide enough for "Continue development" and its German at full size.
            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 30.0f), Vector2f(380.0f, 68.0f)), "ConfirmButton",
                                                  "Continue");
            FitCaption(scene, confirm, 18.0f);

            // After its parts, so that they have woken when it wakes.
            MonoBehaviour* panel = Panel(scene, *object, "DevelopmentStagePanel");
            // The faces placed in the areas' slots refresh the workload bars.
            scene.Script(*object, GameScript("DevelopmentStageStaffHost"));
            SceneFields& fields = scene.fields;
            SetSectionFields(scene, panel, sections);
            fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            fields.SetObject(panel, "costText", cost);
            fields.SetObject(panel, "focusSliders", ScriptOn(scene, group, "FocusSliderGroup"));
            fields.SetColors(panel, "sliderColours", std::vector<VezozEngine::Color>(std::begin(Charts::kFocusColours), std::end(Charts::kFocusColours)));
            fields.SetObjects(panel, "focusSlots", slots);
            fields.SetObject(panel, "stageTitle", title);
            fields.SetObject(panel, "staffArea", staffArea);
            fields.SetObject(panel, "staffArea2", staffArea2);
            fields.SetObject(panel, "staffContainer", container->QueryComponent<Transform>());
            fields.SetObject(panel, "staffTemplate", staffTemplate);
            fields.SetObject(panel, "featureArea", features);
            build.storedInactive.push_back(object);
        }

        // The price line and the confirm button along a card's foot.
        MonoBehaviour* CostLine(SceneAuthoring& scene, GameObject* card)
        {
            MonoBehaviour* cost = nullptr;
            Label(scene, card, "CostText", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(40.0f, 40.0f), Vector2f(420.0f, 48.0f)), "", 28.0f, kBody, &cost,
                  Widgets::kAlignLeftMiddle);
            return cost;
        }

        // An engine from the researched technologies: its name, the
        // technologies to tick by category, the price and the build.
        void PlanFeatureBuildPanel(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = nullptr;
            MonoBehaviour* featureTitle = nullptr;
            GameObject* card = PanelCard(scene, canvas, "Feature Build", Vector2f(kCardWidth, kListCardHeight), "Build an engine", &object, &featureTitle);
            LocalizedCaption(scene, featureTitle, "caption_feature_build_title");
            // The name under the title, and the tabs a clear gap under the
            // name (as the stage's tabs stand under its focus rows): the
            // strip keeps its three rows of entries.
            constexpr float kNameTop = 96.0f, kNameHeight = 56.0f, kFeatureTop = kNameTop + kNameHeight + 8.0f;
            GameObject* name =
                Widgets::TextInput(scene, card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -kNameTop), Vector2f(520.0f, kNameHeight)), "NameInput");
            const SectionParts sections = SectionArea(scene, card, "FeatureArea", RectLayout::Stretch(30.0f, 110.0f, 30.0f, kFeatureTop),
                                                      Vector2f(kCardWidth - 60.0f, kListCardHeight - 110.0f - kFeatureTop));
            MonoBehaviour* cost = CostLine(scene, card);
            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 30.0f), Vector2f(300.0f, 68.0f)), "ConfirmButton",
                                                  "Build the engine");
            FitCaption(scene, confirm, 18.0f);
            MonoBehaviour* panel = Panel(scene, *object, "FeatureBuildPanel");
            SetSectionFields(scene, panel, sections);
            scene.fields.SetObject(panel, "nameInput", ScriptOn(scene, name, "TextInputWidget"));
            scene.fields.SetObject(panel, "costText", cost);
            scene.fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            scene.build().storedInactive.push_back(object);
        }

        // A design's budget: the home page with its name and scale, the
        // page of design items to tick, the price and the approval.
        void PlanDesignBudgetPanel(SceneAuthoring& scene, GameObject* canvas)
        {
            GameObject* object = nullptr;
            MonoBehaviour* budgetTitle = nullptr;
            GameObject* card = PanelCard(scene, canvas, "Design Budget", Vector2f(kCardWidth, kListCardHeight), "Design budget", &object, &budgetTitle);
            LocalizedCaption(scene, budgetTitle, "caption_design_budget_title");
            SceneFields& fields = scene.fields;
            // Over the item page: the way back home.
            MonoBehaviour* backBar = Widgets::PanelHeaderWidget(scene, card, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(40.0f, -30.0f), Vector2f(200.0f, 52.0f)),
                                                                "BackBar");
            if (MonoBehaviour* heading = ScriptOn(scene, backBar->GetGameObjectPtr()->QueryComponent<Transform>()->GetChild(0)->GetGameObjectPtr(), "MTX_CanvasText"))
                fields.SetText(heading, "text", "Design");
            GameObject* home = scene.UIObject("HomePage", card, RectLayout::Stretch(30.0f, 110.0f, 30.0f, 140.0f));
            MonoBehaviour* homeView = scene.Script(*home, GameScript("SwitchableView"));
            fields.SetBool(homeView, "isDefault", true);
            MonoBehaviour* text = nullptr;
            Label(scene, home, "NameCaption", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(-300.0f, -40.0f), Vector2f(240.0f, 56.0f)), "Name", 26.0f, kMuted, &text,
                  Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, text, "caption_design_budget_name");
            GameObject* name = Widgets::TextInput(scene, home, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(80.0f, -40.0f), Vector2f(520.0f, 56.0f)), "NameInput");
            Label(scene, home, "ScaleCaption", RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 50.0f), Vector2f(680.0f, 44.0f)), "Scale of the design", 26.0f,
                  kMuted, &text);
            LocalizedCaption(scene, text, "caption_design_budget_scale");
            MonoBehaviour* scale = PlainSlider(scene, home, "ScaleSlider", RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(680.0f, 32.0f)), 1.0,
                                               kHeading);
            GameObject* next = Widgets::Button(scene, home, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 20.0f), Vector2f(360.0f, 64.0f)), "NextStep",
                                               "Choose the design items");
            LocalizedCaption(scene, CaptionOf(scene, next), "caption_design_budget_next");
            MonoBehaviour* editor = scene.Script(*home, GameScript("DesignEditor"));
            fields.SetObject(editor, "nameInput", ScriptOn(scene, name, "TextInputWidget"));
            fields.SetObject(editor, "slider", scale);
            // The item page, shown by the home page's next step.
            GameObject* items = scene.UIObject("ItemPage", card, RectLayout::Stretch(30.0f, 110.0f, 30.0f, 140.0f));
            MonoBehaviour* itemView = scene.Script(*items, GameScript("SwitchableView"));
            const SectionParts sections = SectionArea(scene, items, "ItemArea", RectLayout::Stretch(),
                                                      Vector2f(kCardWidth - 60.0f, kListCardHeight - 110.0f - 140.0f));
            MonoBehaviour* cost = CostLine(scene, card);
            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 30.0f), Vector2f(300.0f, 68.0f)), "ConfirmButton",
                                                  "Approve the design");
            FitCaption(scene, confirm, 18.0f);
            MonoBehaviour* panel = Panel(scene, *object, "DesignBudgetPanel");
            SetSectionFields(scene, panel, sections);
            fields.SetObjects(panel, "stepPages", {homeView, itemView});
            fields.SetObject(panel, "backBar", backBar);
            fields.SetObject(panel, "editor", editor);
            fields.SetObjects(panel, "nextStepButtons", {ButtonWidgetOf(scene, next)});
            fields.SetObject(panel, "costText", cost);
            fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            scene.build().storedInactive.push_back(object);
        }

        // The staff search's booking: three kinds of search, the budget and its price.
        void PlanBookingPanel(SceneAuthoring& scene, GameObject* canvas)
        {
            Build& build = scene.build();
            GameObject* object = nullptr;
            MonoBehaviour* searchTitle = nullptr;
            GameObject* card = PanelCard(scene, canvas, "Staff Search Booking", Vector2f(820.0f, 440.0f), "Find new staff", &object, &searchTitle);
            LocalizedCaption(scene, searchTitle, "caption_staff_search_title");
            GameObject* options = Widgets::RadioRow(scene, card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -110.0f), Vector2f(740.0f, 64.0f)), "Options");
            std::vector<Object*> toggles;
            Transform* row = options->QueryComponent<Transform>();
            for (size_t i = 0; i < row->GetChildrenCount(); ++i)
                if (MonoBehaviour* toggle = ScriptOn(scene, row->GetChild((int)i)->GetGameObjectPtr(), "SelectableButtonWidget"))
                    toggles.push_back(toggle);
            // The budget: 0 to 100 across the card.
            MonoBehaviour* budget =
                PlainSlider(scene, card, "BudgetSlider", RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, -10.0f), Vector2f(680.0f, 32.0f)), 100.0, kHeading);
            MonoBehaviour* cost = nullptr;
            Label(scene, card, "CostText", RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(40.0f, 40.0f), Vector2f(400.0f, 48.0f)), "", 28.0f, kBody, &cost,
                  Widgets::kAlignLeftMiddle);
            GameObject* confirm = Widgets::Button(scene, card, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-40.0f, 30.0f), Vector2f(300.0f, 68.0f)), "ConfirmButton",
                                                  "Book");
            FitCaption(scene, confirm, 18.0f);

            MonoBehaviour* panel = Panel(scene, *object, "ActivityBookingPanel");
            SceneFields& fields = scene.fields;
            fields.SetObject(panel, "confirmButton", ButtonWidgetOf(scene, confirm));
            fields.SetObjects(panel, "optionToggles", toggles);
            fields.SetObject(panel, "budgetSlider", budget);
            fields.SetObject(panel, "costText", cost);
            build.storedInactive.push_back(object);
        }

        // A pick list's card: the title, the list of rows, the confirm button.
        struct PickListParts
        {
            GameObject* object = nullptr;
            GameObject* card = nullptr;
            GameObject* list = nullptr;
            GameObject* confirm = nullptr;
            MonoBehaviour* title = nullptr;
        };

        // The card of a short pick list; a list of rows that may not all fit
        // scrolls ("List/Viewport/Content" holds its rows).
        struct PickListLook
        {
            Vector2f size = Vector2f(880.0f, 560.0f);
            bool scrolling = false;
        };

        PickListParts PickListCard(SceneAuthoring& scene, GameObject* canvas, const char* name, const char* titleText, const char* confirmName,
                                   const char* confirmText, const PickListLook& look)
        {
            PickListParts parts;
            parts.card = PanelCard(scene, canvas, name, look.size, titleText, &parts.object, &parts.title);
            const RectLayout listArea = RectLayout::Stretch(60.0f, 120.0f, 60.0f, 100.0f);
            if (look.scrolling)
                parts.list = ScrollingColumn(scene, parts.card, listArea, 10.0);
            else
            {
                parts.list = scene.UIObject("List", parts.card, listArea);
                RowColumn(scene, *parts.list, 10.0f);
            }
            parts.confirm = Widgets::Button(scene, parts.card, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 30.0f), Vector2f(300.0f, 68.0f)),
                                            confirmName, confirmText);
            return parts;
        }

        // The fields a pick list's panel names its parts by.
        struct PickListFields
        {
            const char* confirm = "confirmButton";
            const char* list = "listParent";
            const char* row = "itemPrefab";
        };

        // A pick list's panel of the class on its card, stored hidden: its
        // confirm button, list parent and row prefab under its fields.
        PickListParts PickListPanel(SceneAuthoring& scene, GameObject* canvas, const char* name, const char* titleText, const char* confirmName,
                                    const char* confirmText, const char* className, const PickListFields& names, MonoBehaviour* row,
                                    MonoBehaviour** panelOut = nullptr, const PickListLook& look = {})
        {
            const PickListParts parts = PickListCard(scene, canvas, name, titleText, confirmName, confirmText, look);
            MonoBehaviour* panel = Panel(scene, *parts.object, className);
            scene.fields.SetObject(panel, names.confirm, ButtonWidgetOf(scene, parts.confirm));
            scene.fields.SetObject(panel, names.list, parts.list->QueryComponent<Transform>());
            scene.fields.SetObject(panel, names.row, row);
            scene.build().storedInactive.push_back(parts.object);
            if (panelOut)
                *panelOut = panel;
            return parts;
        }

        // The end of a staff search: its candidates, one to hire.
        void PlanHirePanel(SceneAuthoring& scene, GameObject* canvas, const PickRows& rows)
        {
            const PickListParts parts =
                PickListPanel(scene, canvas, "Hire Candidate", "Pick a candidate", "ConfirmButton", "Hire", "HireCandidatePanel", PickListFields(), rows.candidate);
            LocalizedCaption(scene, parts.title, "caption_hire_candidate_title");
        }

        // The jobs of a work mode, one to take.
        void PlanJobOfferPanel(SceneAuthoring& scene, GameObject* canvas, const PickRows& rows)
        {
            MonoBehaviour* panel = nullptr;
            const PickListParts parts = PickListPanel(scene, canvas, "Job Offers", "Jobs on offer", "ConfirmButton", "Take the job", "JobOfferPanel",
                                                      PickListFields(), rows.job, &panel, {Vector2f(880.0f, kListCardHeight), true});
            scene.fields.SetObject(panel, "detailedItemPrefab", rows.clientJob);
            LocalizedCaption(scene, parts.title, "caption_job_offers_title");
        }

        // The paid boosts of the game in development, one to buy.
        void PlanBoostPanel(SceneAuthoring& scene, GameObject* canvas, const PickRows& rows)
        {
            MonoBehaviour* panel = nullptr;
            const PickListParts parts =
                PickListPanel(scene, canvas, "Project Boost", "", "ConfirmButton", "Buy", "ProjectBoostPanel", {"confirmButton", "contentRoot", "itemPrefab"},
                              rows.boost, &panel);
            scene.fields.SetObject(panel, "titleText", parts.title);
        }

        // The presets of the director's current kind: the sponsored games'
        // heading or the plans', the rows, the empty marker and the start.
        void PlanPresetPanel(SceneAuthoring& scene, GameObject* canvas, const PickRows& rows)
        {
            Build& build = scene.build();
            MonoBehaviour* panel = nullptr;
            const PickListParts parts =
                PickListPanel(scene, canvas, "Preset Picker", "", "StartButton", "Start", "PresetPickerPanel", {"startButton", "listContent", "firstItemPrefab"},
                              rows.sponsored, &panel);
            GameObject* card = parts.card;
            const RectLayout heading = RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -30.0f), Vector2f(800.0f, 52.0f));
            MonoBehaviour* text = nullptr;
            GameObject* first = Label(scene, card, "FirstList", heading, "Sponsored games", 34.0f, kHeading, &text);
            LocalizedCaption(scene, text, "caption_presets_sponsored");
            GameObject* second = Label(scene, card, "SecondList", heading, "Plans for the game", 34.0f, kHeading, &text);
            LocalizedCaption(scene, text, "caption_presets_plans");
            GameObject* empty = Label(scene, card, "EmptyMarker", RectLayout::Stretch(60.0f, 120.0f, 60.0f, 100.0f), "Nothing on offer yet", 26.0f, kMuted, &text);
            LocalizedCaption(scene, text, "caption_presets_empty");
            build.storedInactive.push_back(empty);
            scene.fields.SetObject(panel, "firstList", first);
            scene.fields.SetObject(panel, "secondList", second);
            scene.fields.SetObject(panel, "emptyMarker", empty);
            scene.fields.SetObject(panel, "secondItemPrefab", rows.plan);
        }
    }

    bool PlanDevelopmentScreens(Build& build, std::string& error)
    {
        if (!PlanTickEntry(build, error))
            return false;
        PickRows rows;
        rows.candidate = PlanPickRow(build, kCandidateRowPath, "Candidate Row", "CandidateRow", error, true);
        rows.job = rows.candidate ? PlanJobRow(build, kJobRowPath, "Job Row", false, error) : nullptr;
        rows.clientJob = rows.job ? PlanJobRow(build, kClientJobRowPath, "Client Job Row", true, error) : nullptr;
        rows.boost = rows.clientJob ? PlanPickRow(build, kBoostRowPath, "Boost Row", "BoostOfferRow", error) : nullptr;
        rows.sponsored = rows.boost ? PlanPickRow(build, kSponsoredRowPath, "Sponsored Row", "PresetRow", error) : nullptr;
        rows.plan = rows.sponsored ? PlanPickRow(build, kPlanRowPath, "Plan Row", "PresetRow", error) : nullptr;
        if (!rows.plan)
            return false;
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "Development Canvas", 2);
        PlanStagePanel(scene, canvas);
        PlanBookingPanel(scene, canvas);
        PlanHirePanel(scene, canvas, rows);
        PlanJobOfferPanel(scene, canvas, rows);
        PlanBoostPanel(scene, canvas, rows);
        PlanPresetPanel(scene, canvas, rows);
        PlanFeatureBuildPanel(scene, canvas);
        PlanDesignBudgetPanel(scene, canvas);
        return scene.ok();
    }
}
