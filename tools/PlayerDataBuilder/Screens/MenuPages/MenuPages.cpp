/*
 * Plans, as object trees with their script fields filled in, the prefabs the menu pages use and
 * the contents of six of those pages. PlanPagePrefabs writes row, hint line and popup prefabs into
 * the build's global assets, and PlanPages then fills the page objects it is handed. The two steps
 * meet in PrefabHost, which finds a planned row prefab again by its path and script class, so the
 * prefabs have to be planned before the pages. Classes and fields of the game's scripts are named
 * by strings, so the compiler catches no misspelling or rename.
 */
#include "tools/PlayerDataBuilder/Screens/MenuPages/MenuPages.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/Transform/Transform.h"
#include "tools/PlayerDataBuilder/Screens/Rows/RowPrefabs.h"
#include "tools/PlayerDataBuilder/Screens/ScreenParts.h"
#include "tools/PlayerDataBuilder/Screens/Widgets/WidgetPrefabs.h"

namespace PlayerDataBuild::MenuPages
{
    using namespace Screens;

    namespace
    {
        // A row's path is used twice, once to plan the prefab and once by PrefabHost to find it,
        // so both sides share one constant. The hint line and the two popups are planned under
        // their paths, but no page here looks them up.
        constexpr const char* kRecordEntryPath = "Screens/Record Entry";
        constexpr const char* kAchievementEntryPath = "Screens/Achievement Entry";
        constexpr const char* kLanguageEntryPath = "Screens/Language Entry";
        constexpr const char* kHintEntryPath = "Screens/Hint Entry";
        constexpr const char* kHintLinePath = "Screens/Hint Line";
        constexpr const char* kInfoPopupPath = "Screens/Info Popup";
        constexpr const char* kOptionInfoPopupPath = "Screens/Option Info Popup";
        // Insets inside the rows are worked out against this width. In the record row the label
        // ends 200 from the right, at 640 - 200 = 440, which is where the value begins, so a new
        // width needs new insets there.
        constexpr float kRowWidth = 640.0f;

        // The prefab's component of that class on its root.
        MonoBehaviour* PrefabHost(Build& build, const char* path, const char* className)
        {
            // Two passes over the same list: the outer one finds the prefab's root object by path,
            // the inner one finds a script component that sits on that very root and has the class
            // asked for. The root is compared as well as the class, so a script of the same class
            // on another object isn't taken by mistake.
            for (const Build::GlobalAsset& asset : build.globalAssets)
                if (asset.path == path && asset.object->Is<GameObject>())
                {
                    GameObject* root = static_cast<GameObject*>(asset.object);
                    for (const Build::GlobalAsset& other : build.globalAssets)
                        if (other.object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(other.object)->GetGameObjectPtr() == root &&
                            static_cast<MonoBehaviour*>(other.object)->GetScriptClassName() == className)
                            return static_cast<MonoBehaviour*>(other.object);
                }
            // Reached when the prefab isn't planned yet or its root has no script of that class.
            // No error is raised here; the caller's field is simply set from a null pointer.
            return nullptr;
        }

        // A row's root with the button over it and its caption.
        GameObject* TextRow(SceneAuthoring& prefab, const char* name, const char* className, const char* captionField, const char* caption)
        {
            // The root has no parent because it becomes the prefab's own root. Its class name has
            // to be the one PrefabHost is later asked for: "LanguageEntryView" for the language
            // row, "HintListEntry" for the hint row.
            GameObject* root = prefab.UIObject(name, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(kRowWidth, 56.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            // The button is made before the caption, so the caption is the later sibling and is
            // drawn on top of it. The button's own text stays empty, as the row's caption stands
            // in for it.
            GameObject* button = Widgets::Button(prefab, root, RectLayout::Stretch(), "RowButton", "");
            MonoBehaviour* text = nullptr;
            Label(prefab, root, "Caption", RectLayout::Stretch(24.0f, 4.0f, 24.0f, 4.0f), caption, 26.0f, kBody, &text, Widgets::kAlignLeftMiddle);
            // The caption lies over the row's button: taps go through it.
            prefab.fields.SetBool(text, "m_RaycastTarget", false);
            MonoBehaviour* row = prefab.Script(*root, GameScript(className));
            prefab.fields.SetObject(row, "button", ButtonWidgetOf(prefab, button));
            // The field's name is a parameter because the row scripts differ in it: the language
            // row keeps its caption in "nameText", the hint row in "titleText".
            prefab.fields.SetObject(row, captionField, text);
            return root;
        }

        // A page's list: a column of rows that scrolls up and down under its
        // viewport, flicked and with its bars shown as the game's lists are
        // (the scroll enhancer); the rows go into the returned content.
        GameObject* List(SceneAuthoring& scene, GameObject* page, float top = 12.0f)
        {
            // Only the top edge is held back, by 12 unless the caller says otherwise. Callers
            // store the Transform of the returned content as their page's "container", so rows
            // added there land inside the scrolled column and not beside it.
            return ScrollingColumn(scene, page, RectLayout::Stretch(0.0f, 0.0f, 0.0f, top));
        }

        // A caption on the left of a row, its switch on the right.
        MonoBehaviour* SettingRow(SceneAuthoring& scene, GameObject* parent, float y, const char* caption, const char* key, const char* name)
        {
            MonoBehaviour* text = nullptr;
            // The caption object's name is built from the switch's, so "SoundToggle" gives
            // "SoundToggleCaption". Measured from the centre, the caption spans -320 to 20 and the
            // switch 60 to 320, which fills the 640 width with a gap of 40.
            Label(scene, parent, (std::string(name) + "Caption").c_str(), Box(-150.0f, y, 340.0f, 52.0f), caption, 26.0f, kBody, &text,
                  Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, text, key);
            GameObject* toggle = Widgets::Option(scene, parent, Box(190.0f, y, 260.0f, 52.0f), name, "On");
            // Hands back the switch's widget script and not its game object, since that is what
            // the settings script's toggle fields are given.
            return ScriptOn(scene, toggle, "SelectableButtonWidget");
        }

        void PlanSettings(SceneAuthoring& scene, GameObject* page)
        {
            // The script goes on the page object itself. PlanLanguage later picks this same
            // component as the page to return to, so it has to exist by then.
            MonoBehaviour* host = scene.Script(*page, GameScript("SettingsPage"));
            SceneFields& f = scene.fields;
            f.SetObject(host, "languageButton", ButtonWidgetOf(scene, Widgets::Button(scene, page, Box(-165.0f, 236.0f, 310.0f, 56.0f), "LanguageButton", "English")));
            f.SetObject(host, "notificationsButton",
                        ButtonWidgetOf(scene, Widgets::Button(scene, page, Box(165.0f, 236.0f, 310.0f, 56.0f), "NotificationsButton", "Notifications")));
            // The three switches step down by 60 (164, 104, 44) at a height of 52, leaving 8
            // between rows. Another row in this column means moving everything below it.
            f.SetObject(host, "soundToggle", SettingRow(scene, page, 164.0f, "Sound effects", "settings_sound_caption", "SoundToggle"));
            f.SetObject(host, "musicToggle", SettingRow(scene, page, 104.0f, "Music", "settings_music_caption", "MusicToggle"));
            f.SetObject(host, "fitHintsToggle", SettingRow(scene, page, 44.0f, "Fit hints", "settings_fit_hints_caption", "FitHintsToggle"));
            MonoBehaviour* text = nullptr;
            Label(scene, page, "HintModeCaption", Box(0.0f, -12.0f, 640.0f, 40.0f), "Tutorial hints", 24.0f, kMuted, &text, Widgets::kAlignLeftMiddle);
            LocalizedCaption(scene, text, "settings_hint_mode_caption");
            std::vector<Object*> modes;
            const char* const captions[] = {"Once", "Every game", "Never"};
            for (int i = 0; i < 3; ++i)
            {
                const std::string name = "HintMode" + std::to_string(i);
                // The three options are 208 wide at -216, 0 and 216, so they leave gaps of 8 and
                // together reach from -320 to 320, the same edges as the rows above.
                GameObject* option = Widgets::Option(scene, page, Box(-216.0f + 216.0f * static_cast<float>(i), -64.0f, 208.0f, 52.0f), name.c_str(), captions[i]);
                modes.push_back(ScriptOn(scene, option, "SelectableButtonWidget"));
            }
            // The array keeps the order of the captions: index 0 is "Once", 1 is "Every game" and
            // 2 is "Never". Reordering the captions changes which index each choice has.
            f.SetObjects(host, "hintModeButtons", modes);
            // The record button's caption and switch are children of this one object, so turning
            // the section off hides both together. The row inside is at y 0 because it is placed
            // relative to the section, which itself sits at -134 on the page.
            GameObject* recording = scene.UIObject("Recording", page, Box(0.0f, -134.0f, 640.0f, 60.0f));
            f.SetObject(host, "recordingSection", recording);
            f.SetObject(host, "overlayToggle", SettingRow(scene, recording, 0.0f, "Record button", "settings_overlay_caption", "OverlayToggle"));
            f.SetObject(host, "privacyButton", ButtonWidgetOf(scene, Widgets::Button(scene, page, Box(0.0f, -220.0f, 310.0f, 56.0f), "PrivacyButton", "Privacy")));
        }

        void PlanRecords(SceneAuthoring& scene, GameObject* page)
        {
            MonoBehaviour* host = scene.Script(*page, GameScript("BestRecordsPage"));
            scene.fields.SetObject(host, "container", List(scene, page)->QueryComponent<Transform>());
            MonoBehaviour* text = nullptr;
            GameObject* empty = Label(scene, page, "Empty", Box(0.0f, 0.0f, 640.0f, 120.0f),
                                      "No records yet. Finish a game to set your first one.", 26.0f, kMuted, &text);
            LocalizedCaption(scene, text, "caption_records_empty");
            // The field takes the text component, not the label's game object that Label returns.
            scene.fields.SetObject(host, "emptyState", text);
            (void)empty;
            // The row is referenced by its script component, not by its root object. It is found
            // only if PlanPagePrefabs has already run on the same build.
            scene.fields.SetObject(host, "entryPrefab", PrefabHost(scene.build(), kRecordEntryPath, "RecordEntry"));
        }

        void PlanAchievements(SceneAuthoring& scene, GameObject* page)
        {
            MonoBehaviour* host = scene.Script(*page, GameScript("AchievementsPage"));
            scene.fields.SetObject(host, "container", List(scene, page)->QueryComponent<Transform>());
            scene.fields.SetObject(host, "entryPrefab", PrefabHost(scene.build(), kAchievementEntryPath, "AchievementEntryView"));
        }

        void PlanLanguage(SceneAuthoring& scene, GameObject* page, GameObject* settings)
        {
            MonoBehaviour* host = scene.Script(*page, GameScript("LanguagePage"));
            scene.fields.SetObject(host, "container", List(scene, page)->QueryComponent<Transform>());
            scene.fields.SetObject(host, "entryPrefab", PrefabHost(scene.build(), kLanguageEntryPath, "LanguageEntryView"));
            // Refers to the script PlanSettings put on the settings page, so that page has to be
            // planned before this one.
            scene.fields.SetObject(host, "returnPage", ScriptOn(scene, settings, "SettingsPage"));
            // A language chosen lets go of the large atlases, so that the
            // next screen loads the art of the new language. (The build
            // packs its art into no sprite atlas, so the lists stay empty.)
            scene.fields.SetObject(host, "atlasLoader", scene.Script(*page, GameScript("AtlasUnloader")));
        }

        void PlanNotifications(SceneAuthoring& scene, GameObject* page)
        {
            MonoBehaviour* host = scene.Script(*page, GameScript("NotificationSettingsPage"));
            const char* const captions[] = {"Staff news", "Market news", "Game reviews", "Company milestones",
                                            "Fan mail", "Staff searches", "Decisions", "Everything else"};
            std::vector<Object*> entries;
            for (int i = 0; i < 8; ++i)
            {
                const std::string name = "Switch" + std::to_string(i + 1);
                // The first four switches fill the left column from the top and the other four the
                // right one. For i = 5, x is 166 and y is 180 - 110 * 1 = 70, the second place on
                // the right.
                const float x = i < 4 ? -166.0f : 166.0f;
                const float y = 180.0f - 110.0f * static_cast<float>(i % 4);
                GameObject* entry = scene.UIObject(name.c_str(), page, Box(x, y, 320.0f, 100.0f));
                MonoBehaviour* text = nullptr;
                // Stretch takes its insets as left, bottom, right, top. In an entry 100 high, the
                // caption keeps the upper 48 (52 held back below) and the switch the lower 50,
                // with 2 between them.
                Label(scene, entry, "Caption", RectLayout::Stretch(8.0f, 52.0f, 8.0f, 0.0f), captions[i], 24.0f, kBody, &text, Widgets::kAlignLeftMiddle);
                GameObject* toggle = Widgets::Option(scene, entry, RectLayout::Stretch(8.0f, 0.0f, 8.0f, 50.0f), "Button", "Shown");
                MonoBehaviour* widget = scene.Script(*entry, GameScript("NotificationSwitchEntry"));
                scene.fields.SetObject(widget, "caption", text);
                scene.fields.SetObject(widget, "button", ScriptOn(scene, toggle, "SelectableButtonWidget"));
                // Entries go in by caption order, so index 0 is "Staff news" although its object
                // is named "Switch1". Names count from one, the array from zero.
                entries.push_back(widget);
            }
            scene.fields.SetObjects(host, "switchEntries", entries);
        }

        void PlanHints(SceneAuthoring& scene, GameObject* page)
        {
            MonoBehaviour* host = scene.Script(*page, GameScript("HintsPage"));
            SceneFields& f = scene.fields;
            f.SetObject(host, "container", List(scene, page)->QueryComponent<Transform>());
            f.SetObject(host, "entryPrefab", PrefabHost(scene.build(), kHintEntryPath, "HintListEntry"));
            MonoBehaviour* text = nullptr;
            Label(scene, page, "NoGame", RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 30.0f), Vector2f(640.0f, 48.0f)),
                  "Start a game to read the hints you have seen again.", 22.0f, kMuted, &text);
            LocalizedCaption(scene, text, "caption_hints_no_game");
            f.SetObject(host, "noGameNotice", text);
            // The detail view covers the whole page and is made after the list and the notice, so
            // it is drawn over both while it is active. The text and both arrows are its children
            // and come and go with it.
            GameObject* detail = scene.UIObject("Detail", page, RectLayout::Stretch());
            Widgets::Sprite(scene, *detail, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* body = nullptr;
            // The bottom inset of 80 leaves room for the arrows: they are 56 high with their
            // centre 36 above the edge, so they end at 64, which is 16 below the text.
            Label(scene, detail, "Body", RectLayout::Stretch(16.0f, 80.0f, 16.0f, 8.0f), "", 24.0f, kBody, &body, Widgets::kAlignLeftMiddle);
            f.SetObject(host, "detailView", detail);
            f.SetObject(host, "bodyText", body);
            f.SetObject(host, "previousButton",
                        ButtonWidgetOf(scene, Widgets::Button(scene, detail, RectLayout::At(Vector2f(0.0f, 0.0f), Vector2f(90.0f, 36.0f), Vector2f(160.0f, 56.0f)), "PreviousButton", "<")));
            f.SetObject(host, "nextButton",
                        ButtonWidgetOf(scene, Widgets::Button(scene, detail, RectLayout::At(Vector2f(1.0f, 0.0f), Vector2f(-90.0f, 36.0f), Vector2f(160.0f, 56.0f)), "NextButton", ">")));
        }
    }

    namespace
    {
        // A label the widget's text child carries.
        MonoBehaviour* LabelObject(SceneAuthoring& prefab, GameObject* parent, const char* name, const RectLayout& layout, const char* text, float size,
                                   const VezozEngine::Color& colour)
        {
            // The widget script goes on the outer object and the text on its child "Text". Callers
            // get the widget, which is what the popups' fields are given; the text component
            // itself isn't passed on.
            GameObject* object = prefab.UIObject(name, parent, layout);
            MonoBehaviour* mesh = nullptr;
            Label(prefab, object, "Text", RectLayout::Stretch(), text, size, colour, &mesh, Widgets::kAlignLeftMiddle);
            return prefab.Script(*object, GameScript("LabelWidget"));
        }

        // The company's current hint: its text beside one of four looks (a
        // picture, two badges, the category's tag) and the info button whose
        // bubble stays up for three seconds of game time.
        void HintLine(SceneAuthoring& prefab)
        {
            GameObject* root = prefab.UIObject("Hint Line", nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(kRowWidth, 72.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            MonoBehaviour* entry = prefab.Script(*root, GameScript("HintEntry"));
            SceneFields& f = prefab.fields;
            MonoBehaviour* text = nullptr;
            // The side insets keep the hint clear of its neighbours. The look on the left ends at
            // 44 + 32 = 76, before the text's 96, and the info button on the right reaches 36 + 28
            // = 64 inwards, short of the 72 held back there.
            Label(prefab, root, "Text", RectLayout::Stretch(96.0f, 4.0f, 72.0f, 4.0f), "", 22.0f, kBody, &text, Widgets::kAlignLeftMiddle);
            f.SetObject(entry, "text", text);
            // The four looks share this one rectangle and so lie on top of each other; the entry
            // is given each in its own field so that it can show them one at a time.
            const RectLayout look = RectLayout::At(Vector2f(0.0f, 0.5f), Vector2f(44.0f, 0.0f), Vector2f(64.0f, 56.0f));
            // The picture and the category tag are handed over as button widgets, while the two
            // badges are plain images given by their sprite component. Swapping a look's kind
            // therefore also changes what its field holds.
            f.SetObject(entry, "iconVariant", ButtonWidgetOf(prefab, Widgets::Button(prefab, root, look, "Picture", "")));
            GameObject* badgeA = prefab.UIObject("Badge", root, look);
            f.SetObject(entry, "badgeVariantA", Widgets::Sprite(prefab, *badgeA, "Circle", kHeading));
            GameObject* badgeB = prefab.UIObject("Badge Alt", root, look);
            f.SetObject(entry, "badgeVariantB", Widgets::Sprite(prefab, *badgeB, "RoundedRect", kHeading, Widgets::kImageSliced));
            f.SetObject(entry, "categoryVariant", ButtonWidgetOf(prefab, Widgets::Button(prefab, root, look, "Category", "")));
            f.SetObject(entry, "infoButton",
                        ButtonWidgetOf(prefab, Widgets::Button(prefab, root, RectLayout::At(Vector2f(1.0f, 0.5f), Vector2f(-36.0f, 0.0f), Vector2f(56.0f, 56.0f)),
                                                               "InfoButton", "?")));
            // Anchored to the row's top right corner, the bubble has its centre 44 above the edge
            // and is 64 high, so it floats 12 above the row and hides none of the hint.
            GameObject* bubble = prefab.UIObject("Info Bubble", root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-160.0f, 44.0f), Vector2f(300.0f, 64.0f)));
            Widgets::Sprite(prefab, *bubble, "RoundedRect", kCard, Widgets::kImageSliced);
            MonoBehaviour* note = nullptr;
            Label(prefab, bubble, "Text", RectLayout::Stretch(12.0f, 4.0f, 12.0f, 4.0f), "Tap a hint in the hints page to read it again.", 18.0f, kBody, &note,
                  Widgets::kAlignLeftMiddle);
            LocalizedCaption(prefab, note, "caption_hints_info");
            MonoBehaviour* fade = prefab.Script(*bubble, GameScript("FadingWidget"));
            // The fading script works on the bubble as a whole, so it gets a canvas group, whose
            // alpha covers the card and its text together, and the bubble's own rectangle.
            f.SetObject(fade, "canvasGroup", prefab.Native<UI::CanvasGroup>(*bubble));
            f.SetObject(fade, "rectTransform", bubble->QueryComponent<UI::RectTransform>());
            f.SetObject(entry, "infoBubble", fade);
            // The entry's own label runs its timer: the entry naming itself
            // would hold itself, and so never be freed.
            f.SetObject(entry, "coroutineHost", text);
            f.SetNumber(entry, "infoSeconds", 3.0);
        }

        // A popup card with its two ways out: the cross and the button under its text.
        GameObject* PopupCard(SceneAuthoring& prefab, const char* name, MonoBehaviour*& close, MonoBehaviour*& close2)
        {
            GameObject* root = prefab.UIObject(name, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(720.0f, 420.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kCard, Widgets::kImageSliced);
            // Both buttons go back through the reference parameters because the card carries no
            // script of its own. The caller adds the popup's script to the returned root and then
            // sets the two close fields on it.
            close = ButtonWidgetOf(prefab, Widgets::Button(prefab, root, RectLayout::At(Vector2f(1.0f, 1.0f), Vector2f(-40.0f, -40.0f), Vector2f(56.0f, 56.0f)),
                                                           "CloseButton", "X"));
            close2 = ButtonWidgetOf(prefab, Widgets::Button(prefab, root, RectLayout::At(Vector2f(0.5f, 0.0f), Vector2f(0.0f, 56.0f), Vector2f(260.0f, 68.0f)),
                                                            "OkButton", "OK"));
            return root;
        }

        // The shared three texts, and the option's one text (which of two by whether a game is up).
        void Popups(Build& build, std::string& error, bool& ok)
        {
            {
                // The inner block ends this prefab's authoring object before the next one is made
                // under the same name and with the same error string.
                SceneAuthoring prefab = SceneAuthoring::Prefab(build, kInfoPopupPath, error);
                MonoBehaviour* close = nullptr;
                MonoBehaviour* close2 = nullptr;
                GameObject* root = PopupCard(prefab, "Info Popup", close, close2);
                MonoBehaviour* popup = prefab.Script(*root, GameScript("InfoPopup"));
                for (int i = 0; i < 3; ++i)
                {
                    const std::string name = "Caption" + std::to_string(i);
                    // Field names are put together here as "caption0", "caption1" and "caption2",
                    // so a search for the full names won't lead to this line. The script's fields
                    // have to follow the same numbering.
                    const std::string field = "caption" + std::to_string(i);
                    prefab.fields.SetObject(popup, field.c_str(),
                                            LabelObject(prefab, root, name.c_str(), Box(0.0f, 120.0f - 80.0f * static_cast<float>(i), 640.0f, 72.0f), "",
                                                        i == 0 ? 30.0f : 24.0f, i == 0 ? kHeading : kBody));
                }
                prefab.fields.SetObject(popup, "closeButton", close);
                prefab.fields.SetObject(popup, "closeButton2", close2);
                // Failure is gathered, not returned: the second popup is still planned after the
                // first has failed. The flag can only go from true to false, so the caller has to
                // pass it in as true.
                ok = ok && prefab.ok();
            }
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kOptionInfoPopupPath, error);
            MonoBehaviour* close = nullptr;
            MonoBehaviour* close2 = nullptr;
            GameObject* root = PopupCard(prefab, "Option Info Popup", close, close2);
            MonoBehaviour* popup = prefab.Script(*root, GameScript("OptionInfoPopup"));
            // One tall message takes the place of the three captions. It ends at 40 - 120 = -80
            // below the centre, which still clears the OK button.
            prefab.fields.SetObject(popup, "message", LabelObject(prefab, root, "Message", Box(0.0f, 40.0f, 640.0f, 240.0f), "", 24.0f, kBody));
            prefab.fields.SetObject(popup, "closeButton", close);
            prefab.fields.SetObject(popup, "closeButton2", close2);
            ok = ok && prefab.ok();
        }
    }

    bool HasContent(int page) { return page == 2 || page >= 4; }

    bool PlanPagePrefabs(Build& build, std::string& error)
    {
        {
            // Each prefab gets its own authoring object in its own block, and planning stops at
            // the first that reports a failure. Prefabs planned before that point aren't taken
            // back here, so a false result means the set is incomplete.
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kRecordEntryPath, error);
            GameObject* root = prefab.UIObject("Record Entry", nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(kRowWidth, 48.0f)));
            Widgets::Sprite(prefab, *root, "RoundedRect", kEntry, Widgets::kImageSliced);
            MonoBehaviour* label = nullptr;
            MonoBehaviour* value = nullptr;
            Label(prefab, root, "Label", RectLayout::Stretch(24.0f, 4.0f, 200.0f, 4.0f), "", 24.0f, kBody, &label, Widgets::kAlignLeftMiddle);
            Label(prefab, root, "Value", RectLayout::Stretch(440.0f, 4.0f, 24.0f, 4.0f), "", 24.0f, kHeading, &value);
            MonoBehaviour* entry = prefab.Script(*root, GameScript("RecordEntry"));
            prefab.fields.SetObject(entry, "labelText", label);
            prefab.fields.SetObject(entry, "valueText", value);
            if (!prefab.ok())
                return false;
        }
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kAchievementEntryPath, error);
            // PlanAchievements looks for an "AchievementEntryView" script on this root, so the
            // shared row has to put that class on the root object and not on a child.
            Rows::AchievementRow(prefab, nullptr, RectLayout::At(Vector2f(0.5f, 0.5f), Vector2f(0.0f, 0.0f), Vector2f(kRowWidth, 72.0f)), "Achievement Entry");
            if (!prefab.ok())
                return false;
        }
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kLanguageEntryPath, error);
            TextRow(prefab, "Language Entry", "LanguageEntryView", "nameText", "English");
            if (!prefab.ok())
                return false;
        }
        {
            SceneAuthoring prefab = SceneAuthoring::Prefab(build, kHintLinePath, error);
            HintLine(prefab);
            if (!prefab.ok())
                return false;
        }
        bool ok = true;
        Popups(build, error, ok);
        if (!ok)
            return false;
        // The last prefab needs no block of its own, as its result is the function's result.
        // PlanHints finds it by this path and the class "HintListEntry".
        SceneAuthoring prefab = SceneAuthoring::Prefab(build, kHintEntryPath, error);
        TextRow(prefab, "Hint Entry", "HintListEntry", "titleText", "");
        return prefab.ok();
    }

    void PlanPages(SceneAuthoring& scene, const std::vector<GameObject*>& pages)
    {
        // The highest index used below is 7, so eight pages are the least that can be filled. With
        // fewer, nothing is planned at all and the caller isn't told. Pages 0 and 2, and those
        // past 7, are left as they are.
        if (pages.size() < 8)
            return;
        // Settings come first because the language page, planned further down, refers to the
        // script this call adds to page 1.
        PlanSettings(scene, pages[1]);
        PlanRecords(scene, pages[3]);
        PlanAchievements(scene, pages[4]);
        PlanLanguage(scene, pages[5], pages[1]);
        PlanNotifications(scene, pages[6]);
        PlanHints(scene, pages[7]);
    }
}
