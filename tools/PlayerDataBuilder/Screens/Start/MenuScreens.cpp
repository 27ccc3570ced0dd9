#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "tools/PlayerDataBuilder/GeneratedArt.h"
#include "tools/PlayerDataBuilder/SceneAuthoring.h"
#include "tools/PlayerDataBuilder/Screens/MenuPages/MenuPages.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Start/StartScreen.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/GameWidgetPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::Start
{
    using namespace Screens;

    namespace
    {
        // A slot's row: wide enough for its second line's three texts in
        // either language.
        constexpr float kSlotRowWidth = 920.0f;

        // The menu's buttons by their fields, with their captions; the
        // home page's column, top to bottom.
        struct MenuButtonRow
        {
            const char* field;
            const char* name;
            const char* caption;
        };
        constexpr MenuButtonRow kHomeButtons[] = {
            {"continueButton", "ContinueButton", "Continue"}, {"saveButton", "SaveButton", "Save"},
            {"loadButton", "LoadButton", "Load"},             {"menuButton2", "MenuButton2", "New game"},
            {"menuButton6", "MenuButton6", "Settings"},       {"menuButton9", "MenuButton9", "Statistics"},
            {"menuButton8", "MenuButton8", "Records"},        {"menuButton7", "MenuButton7", "Credits"},
            {"menuButton5", "MenuButton5", "Close"},
        };
        // page1 is the home page (the menu's column); the others wait for their content.
        constexpr const char* kPageTitles[] = {"", "Settings", "Credits", "Records", "Statistics", "Language", "Broadcast", "Achievements"};

        // One of the list's own rows (the autosave placeholder, the new-game
        // row): its button over the whole row, the caption and the detail.
        // withMenu: the free slot's row, whose menu button offers the import
        // into that slot.
        // A saved slot's card, darker than the buttons.
        const VezozEngine::Color kSlotFace(0.18f, 0.22f, 0.30f, 1.0f);

        bool PlanSlotRow(Build& build, const char* path, const char* name, const char* caption, const char* key, std::string& error, bool withMenu = false)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            GameObject* root = prefab.UIObject(name, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(kSlotRowWidth, 64.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            Widgets::Button(prefab, root, RectLayout::Stretch(), "Button", "");
            MonoBehaviour* text = nullptr;
            Label(prefab, root, "Caption", RectLayout::Stretch(24.0f, 24.0f, 200.0f, 4.0f), caption, 26.0f, kBody, &text, Widgets::kAlignLeftMiddle);
            if (key != nullptr)
                LocalizedCaption(prefab, text, key);
            Label(prefab, root, "Detail", RectLayout::Stretch(24.0f, 4.0f, 200.0f, 36.0f), "", 18.0f, kBody, &text, Widgets::kAlignLeftMiddle);
            if (withMenu)
            {
                GameObject* menu = Widgets::Button(prefab, root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-42.0f, 0.0f), Vector2f(64.0f, 48.0f)), "MenuButton", "...");
                // The row is a button's blue itself: its menu button takes the
                // saved slot's darker face, so it reads as a button of its own
                // rather than three stray dots on the row.
                if (MonoBehaviour* face = ScriptOn(prefab, menu, "Image"))
                    prefab.fields.SetColor(face, "m_Color", kSlotFace);
                MonoBehaviour* menuScript = prefab.Script(*menu, GameScript("SlotMenuButton"));
                prefab.fields.SetObject(menuScript, "button", ButtonWidgetOf(prefab, menu));
            }
            prefab.Script(*root, GameScript("SlotListRow"));
            return prefab.ok();
        }

        // The office levels a slot's icon stands for; every level shows the
        // office house until the levels have art of their own.
        constexpr int kOfficeLevels = 4;
        constexpr const char* kOfficeIcon = "genre_icon_simulation";

        // A saved slot in the list: the company over its name and save time,
        // its money, audience and date, the office level's icon with the
        // slot's marker, the main button over the whole entry and the menu
        // button at its end.
        MonoBehaviour* SlotEntryTree(SceneAuthoring& prefab, GameObject* parent, const char* name, float y)
        {
            GameObject* root = prefab.UIObject(name, parent, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, y), Vector2f(kSlotRowWidth, 64.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            GameObject* main = Widgets::Button(prefab, root, RectLayout::Stretch(), "MainButton", "");
            // A saved game's entry is a card of its own, darker than the
            // buttons, so that its figures read in their colours.
            if (MonoBehaviour* face = ScriptOn(prefab, main, "Image"))
                prefab.fields.SetColor(face, "m_Color", kSlotFace);
            // The icon ends before the texts' column at 72.
            GameObject* icon = prefab.UIObject("LevelIcon", root, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(18.0f, 0.0f), Vector2f(44.0f, 44.0f)));
            MonoBehaviour* iconImage = Widgets::Sprite(prefab, *icon, kOfficeIcon, kBody);
            GameObject* marker = prefab.UIObject("Marker", icon, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-2.0f, -2.0f), Vector2f(14.0f, 14.0f)));
            MonoBehaviour* markerImage = Widgets::Sprite(prefab, *marker, "Circle", kHeading);
            // The icon takes no taps either: they load the slot.
            prefab.fields.SetBool(iconImage, "m_RaycastTarget", false);
            prefab.fields.SetBool(markerImage, "m_RaycastTarget", false);
            struct Part
            {
                const char* field;
                const char* name;
                RectLayout layout;
                float size;
                VezozEngine::Color color;
                int64_t alignment;
            };
            const Part parts[] = {
                // The first line: the company, its cash and fans; the second:
                // the slot's name, how long ago it was saved and the game's
                // date, each in a place of its own left of the menu button
                // (64 wide, from 846: its three dots need no more). The fans
                // and the date take the widest figures of a long career, the
                // German "237,5 Tsd. Fans" and "Jahr 15, Monat 12, Woche 4".
                {"companyNameText", "CompanyName", RectLayout::Stretch(72.0f, 30.0f, 480.0f, 4.0f), 24.0f, kBody, Widgets::kAlignLeftMiddle},
                {"nameText", "Name", RectLayout::Stretch(72.0f, 4.0f, 610.0f, 36.0f), 18.0f, kHeading, Widgets::kAlignLeftMiddle},
                {"saveTimeText", "SaveTime", RectLayout::Stretch(320.0f, 4.0f, 400.0f, 36.0f), 18.0f, kBody, Widgets::kAlignLeftMiddle},
                {"moneyText", "Money", RectLayout::Stretch(450.0f, 30.0f, 300.0f, 4.0f), 22.0f, kBody, Widgets::kAlignLeftMiddle},
                {"audienceText", "Audience", RectLayout::Stretch(630.0f, 30.0f, 84.0f, 4.0f), 18.0f, kBody, Widgets::kAlignLeftMiddle},
                {"dateText", "Date", RectLayout::Stretch(530.0f, 4.0f, 84.0f, 36.0f), 18.0f, kBody, Widgets::kAlignLeftMiddle},
            };
            MonoBehaviour* entry = prefab.Script(*root, GameScript("SaveSlotEntry"));
            prefab.fields.SetColor(entry, "positiveColor", VezozEngine::Color(0.06f, 0.78f, 0.36f, 1.0f));
            prefab.fields.SetColor(entry, "negativeColor", VezozEngine::Color(1.0f, 0.55f, 0.50f, 1.0f));
            for (const Part& part : parts)
            {
                MonoBehaviour* text = nullptr;
                Label(prefab, root, part.name, part.layout, "", part.size, part.color, &text, part.alignment);
                // A tap on the texts goes to the entry's button under them.
                prefab.fields.SetBool(text, "m_RaycastTarget", false);
                prefab.fields.SetObject(entry, part.field, text);
            }
            GameObject* menu = Widgets::Button(prefab, root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-42.0f, 0.0f), Vector2f(64.0f, 48.0f)), "MenuButton", "...");
            prefab.fields.SetObject(entry, "levelIcon", iconImage);
            prefab.fields.SetObject(entry, "mainButton", ButtonWidgetOf(prefab, main));
            prefab.fields.SetObject(entry, "menuButton", ButtonWidgetOf(prefab, menu));
            prefab.fields.SetObject(entry, "marker", marker->QueryComponent<Transform>());
            std::vector<Object*> sprites(kOfficeLevels, GeneratedArt::FindSprite(prefab.build(), kOfficeIcon));
            prefab.fields.SetObjects(entry, "levelSprites", sprites);
            return entry;
        }

        bool PlanSlotEntry(Build& build, const char* path, const char* name, std::string& error)
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, path, error);
            SlotEntryTree(prefab, nullptr, name, 0.0f);
            return prefab.ok();
        }

        MonoBehaviour* PrefabScript(const Build& build, const char* rootName, const char* className = "SlotListRow")
        {
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.object->Is<MonoBehaviour>())
                {
                    MonoBehaviour* host = static_cast<MonoBehaviour*>(asset.object);
                    if (host->GetScriptClassName() == className && host->GetGameObjectPtr() != nullptr &&
                        host->GetGameObjectPtr()->GetName() == std::string(rootName))
                        return host;
                }
            return nullptr;
        }
    }

    bool PlanMainMenu(Build& build, std::string& error)
    {
        if (!MenuPages::PlanPagePrefabs(build, error))
            return false;
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "Menu Canvas", 2);
        GameObject* object = scene.UIObject("Main Menu", canvas, RectLayout::Stretch());
        Shade(scene, object);
        GameObject* card = scene.UIObject("Card", object, Box(0.0f, 0.0f, 720.0f, 660.0f));
        Widgets::Sprite(scene, *card, "RoundedRect", kCard, Widgets::kImageSliced);

        // The header over every page but the home page; its button goes back.
        GameObject* header = scene.UIObject("Header", card, RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(680.0f, 64.0f)));
        MonoBehaviour* headerTitle = nullptr;
        Label(scene, header, "Title", RectLayout::Stretch(140.0f, 0.0f, 0.0f, 0.0f), "", 30.0f, kHeading, &headerTitle, Widgets::kAlignLeftMiddle);
        GameObject* back = Widgets::Button(scene, header, RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(44.0f, 0.0f), Vector2f(80.0f, 56.0f)), "BackButton", "<");
        // The pages write their titles here and hand its back button over.
        MonoBehaviour* headerWidget = scene.Script(*header, GameScript("PanelHeader"));
        scene.fields.SetObject(headerWidget, "titleText", headerTitle);
        scene.fields.SetObject(headerWidget, "backButton", ButtonWidgetOf(scene, back));

        std::vector<Object*> pages;
        std::vector<GameObject*> pageObjects;
        GameObject* home = nullptr;
        for (int i = 0; i < 8; ++i)
        {
            const std::string name = "Page" + std::to_string(i + 1);
            // Below the header (40 to 104 from the card's top), so that a
            // page's first row stays clear of the header's back button.
            GameObject* page = scene.UIObject(name.c_str(), card, RectLayout::Stretch(20.0f, 20.0f, 20.0f, 112.0f));
            if (i == 0)
                home = page;
            else if (!MenuPages::HasContent(i + 1))
            {
                MonoBehaviour* title = nullptr;
                Label(scene, page, "Title", RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(640.0f, 60.0f)), kPageTitles[i], 34.0f,
                      kHeading, &title);
            }
            pages.push_back(page);
            pageObjects.push_back(page);
        }

        MenuPages::PlanPages(scene, pageObjects);
        GameObject* menuRoot = scene.UIObject("MenuRoot", home, RectLayout::Stretch());
        MonoBehaviour* panel = nullptr;
        std::vector<std::pair<const char*, GameObject*>> buttons;
        // Raised so that the version line fits below the last row.
        const float top = 210.0f;
        int index = 0;
        for (const MenuButtonRow& row : kHomeButtons)
        {
            const float y = top - 54.0f * static_cast<float>(index++);
            buttons.push_back({row.field, Widgets::Button(scene, menuRoot, Box(0.0f, y, 420.0f, 52.0f), row.name, row.caption)});
        }
        // The corner buttons of the home page.
        buttons.push_back({"signInButton", Widgets::Button(scene, menuRoot, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(52.0f, -36.0f), Vector2f(72.0f, 48.0f)), "SignInButton", "ID")});
        GameObject* indicator = scene.UIObject("SignedIn", buttons.back().second, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-8.0f, -8.0f), Vector2f(16.0f, 16.0f)));
        Widgets::Sprite(scene, *indicator, "Circle", kHeading);
        buttons.push_back({"extraButton", Widgets::Button(scene, menuRoot, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-52.0f, -36.0f), Vector2f(72.0f, 48.0f)), "ExtraButton", "+")});
        buttons.push_back({"streamButton", Widgets::Button(scene, menuRoot, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(130.0f, 40.0f), Vector2f(240.0f, 52.0f)), "StreamButton", "")});
        buttons.push_back({"iconButton", Widgets::Button(scene, menuRoot, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-52.0f, 36.0f), Vector2f(72.0f, 48.0f)), "IconButton", "?")});
        MonoBehaviour* version = nullptr;
        // In the card's free top above the buttons, and no target of taps: over a row it would
        // take the row's taps.
        Label(scene, home, "Version", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, 30.0f), Vector2f(300.0f, 28.0f)), "", 18.0f, kMuted, &version);
        scene.fields.SetBool(version, "m_RaycastTarget", false);
        GameObject* popup = scene.UIObject("Popup", object, Box(0.0f, 0.0f, 520.0f, 200.0f));
        Widgets::Sprite(scene, *popup, "RoundedRect", kCard, Widgets::kImageSliced);
        MonoBehaviour* popupText = nullptr;
        Label(scene, popup, "Text", RectLayout::Stretch(20.0f, 20.0f, 20.0f, 20.0f), "Made with care by a small studio.", 24.0f, kBody, &popupText);

        PlanNewsletter(scene, object);

        panel = Panel(scene, *object, "MainMenuPanel");
        SceneFields& fields = scene.fields;
        fields.SetObjects(panel, "pages", pages);
        fields.SetObject(panel, "header", header->QueryComponent<Transform>());
        fields.SetObject(panel, "backButton", ButtonWidgetOf(scene, back));
        fields.SetObject(panel, "versionText", version);
        for (const auto& [field, button] : buttons)
            fields.SetObject(panel, field, ButtonWidgetOf(scene, button));
        fields.SetObject(panel, "signInIndicator", indicator);
        fields.SetObject(panel, "menuRoot", menuRoot);
        fields.SetObject(panel, "popup", popup);
        return scene.ok();
    }

    bool PlanSaveSlots(Build& build, std::string& error)
    {
        if (!PlanSlotEntry(build, "Screens/Save Slot Entry", "Save Slot Entry", error) ||
            !PlanSlotRow(build, "Screens/Autosave Row", "Autosave Row", "Autosave: none yet", "caption_slots_autosave_none", error) ||
            !PlanSlotRow(build, "Screens/New Slot Row", "New Slot Row", "", nullptr, error, true))
            return false;
        SceneAuthoring scene(build, error);
        GameObject* canvas = Canvas(scene, "Slots Canvas", 2);
        GameObject* object = scene.UIObject("Save Slots", canvas, RectLayout::Stretch());
        GameObject* backdrop = Shade(scene, object);
        GameObject* root = scene.UIObject("Root", object, Box(0.0f, 0.0f, kSlotRowWidth + 80.0f, 640.0f));
        // Opaque: the list opens over the main menu's card, whose buttons would show through.
        Widgets::Sprite(scene, *root, "RoundedRect", VezozEngine::Color(kCard.r, kCard.g, kCard.b, 1.0f), Widgets::kImageSliced);
        MonoBehaviour* title = nullptr;
        Label(scene, root, "Title", RectLayout::At(Vector2f(0.5f, 1.0f), Vector2f(0.0f, -40.0f), Vector2f(kSlotRowWidth, 56.0f)), "", 30.0f, kHeading, &title);
        // The rows start below the title and the close button (40 to 96 from the top).
        GameObject* listMode = scene.UIObject("ListMode", root, RectLayout::Stretch(40.0f, 30.0f, 40.0f, 112.0f));
        GameObject* list = scene.UIObject("List", listMode, RectLayout::Stretch());
        MonoBehaviour* column = scene.Script(*list, UIScript("VerticalLayoutGroup"));
        scene.fields.SetNumber(column, "m_Spacing", 10);
        // Rows keep their own height, stacked from the top.
        scene.fields.SetBool(column, "m_ChildForceExpandHeight", false);
        scene.fields.SetBool(column, "m_ChildControlHeight", false);
        GameObject* choiceMode = scene.UIObject("ChoiceMode", root, RectLayout::Stretch(40.0f, 30.0f, 40.0f, 80.0f));
        MonoBehaviour* cloud = SlotEntryTree(scene, choiceMode, "CloudCopy", 60.0f);
        MonoBehaviour* local = SlotEntryTree(scene, choiceMode, "LocalCopy", -30.0f);
        GameObject* close = Widgets::Button(scene, root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-48.0f, -40.0f), Vector2f(64.0f, 56.0f)), "CloseButton", "X");
        // The load list's header, across from the close button: only its way
        // back, the panel's title stands over the list.
        Widgets::PanelHeaderWidget(scene, root, RectLayout::At(Vector2f(0.0f, 1.0f), Vector2f(48.0f, -40.0f), Vector2f(64.0f, 56.0f)), "Header", "");
        GameObject* blurObject = scene.UIObject("Blur", object, RectLayout::Stretch());
        MonoBehaviour* blur = scene.Script(*blurObject, GameScript("BackgroundBlur"));
        PlanSaveTransfer(scene, object, &SlotEntryTree);

        MonoBehaviour* panel = Panel(scene, *object, "SaveSlotsPanel");
        SceneFields& fields = scene.fields;
        fields.SetObject(panel, "cameraHolder", blur);
        fields.SetObject(panel, "listContent", list->QueryComponent<Transform>());
        fields.SetObject(panel, "slotEntryPrefab", PrefabScript(build, "Save Slot Entry", "SaveSlotEntry"));
        fields.SetObject(panel, "autosaveRowPrefab", PrefabScript(build, "Autosave Row"));
        fields.SetObject(panel, "newSlotRowPrefab", PrefabScript(build, "New Slot Row"));
        fields.SetObject(panel, "backdrop", backdrop);
        fields.SetObject(panel, "root", root);
        fields.SetObject(panel, "listModeObjects", listMode);
        fields.SetObject(panel, "choiceModeObjects", choiceMode);
        fields.SetObject(panel, "choiceEntryFirst", cloud);
        fields.SetObject(panel, "choiceEntrySecond", local);
        fields.SetObject(panel, "titleText", title);
        fields.SetObject(panel, "closeButton", ButtonWidgetOf(scene, close));
        return scene.ok();
    }
}
