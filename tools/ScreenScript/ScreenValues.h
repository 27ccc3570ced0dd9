#pragma once

// The named values a screen script checks, read from the running game. One
// table: each later screen adds the values its checks read, with a test.
//
// | name             | argument | value                                                   |
// |------------------|----------|---------------------------------------------------------|
// | "cash"           |          | the company's cash                                      |
// | "week"           |          | the company's game week (whole weeks)                   |
// | "staff"          |          | the company's staff count                               |
// | "released"       |          | the games the company has released                      |
// | "notifications"  |          | the notifications waiting in the company's queue        |
// | "slider-value"   | path     | the value of the slider on the object at the path       |
// | "clicks"         | path     | the clicks the widget-check board at the path counted   |
// | "active"         | path     | 1 when the object at the path is active in the scene, else 0 |
// | "anchored-x"     | path     | the anchored x position of the rect transform at the path |
// | "window-width", "window-height" | path | the width and height of the object's rect on the window, in its points |
// | "window-left", "window-right", "window-top" | path | the left, right and top edge of the object's rect on the window, in its points (y down) |
// | "desks-under"    | path     | the office's shown desks (the current level's) whose drawn bounds the object's rect on the window meets |
// | "items-under"    | path     | the office items the company bought (shown in the small office and the studio) whose drawn bounds the object's rect on the window meets |
// | "desks-cut"      |          | the office's shown desks whose drawn bounds reach past an edge of the window |
// | "facing"         | path     | the way the object's own x axis points on the screen: "right", "left", "up" or "down" |
// | "sprite"         | path     | the name of the sprite the image at the path shows, "" for none (the default white square) |
// | "drawn"          | path     | 1 when the image at the path is drawn (active, enabled, its canvas renderer not culled), else 0 |
// | "tint-alpha"     | path     | the alpha of the tint of the image at the path          |
// | "ui-sprite"      | name     | the name of the sprite the running game's UI finds under the name, "" for none |
// | "recording-available" |     | 1 when the recording bridge found screen recording, else 0 |
// | "recording-overlay" |       | 1 while the bridge shows the floating record button, else 0 |
// | "music"          |          | the music item the sound's toolkit plays, "" for none     |
// | "click-count"    | path     | the clicks the widget-check stage at the path counted   |
// | "visible-characters" | path | the visible character count of the mesh text at the path |
// | "ui-state"       |          | the UI state the game shows now (its flow state's name) |
// | "save-file"      | slot     | 1 when the slot's save file is in the data folder, else 0 |
// | "screen-state"   |          | the screen's own UI state ("InGame" under the main screen), "" before it has one |
// | "paused"         |          | 1 while a panel or the command menu holds the game, else 0 |
// | "creation-step"  |          | the director's step of creating a game (1 idle, 2 the creation panel) |
// | "focus-share"    | area     | the current stage's share (10 to 80) of focus area 0 to 2, from its kept slider values |
// | "command-menu"   | path     | 1 while the main screen at the path has its command menu open, else 0 |
// | "clipboard"      |          | the text on the clipboard (the transfer dialog puts a code there) |
// | "company-name"   |          | the running company's name                              |
// | "slot-key"       | slot     | the slot key named in the slot's metadata; missing for an empty slot |
// | "slot-empty"     | slot     | 1 when the slot holds no metadata (it is listed as empty), else 0 |
// | "sales-cards"    |          | the cards the main screen's sales board shows           |
// | "card-weeks"     | place    | the week columns of the board's card at the place ("1" the first) |
// | "card-expanded"  | place    | 1 while that card's drawer is open, else 0               |
// | "game-speed"     |          | the director's game speed (0 while the game stands)     |
// | "game-ms"        |          | the director's elapsed game time in milliseconds (4000 a week) |
// | "slot-week"      | slot     | the week the slot's record was saved in                 |
// | "slot-cash"      | slot     | the cash the slot's record was saved with               |
// | "company-hash"   |          | the sha-256 of the company's save record (the driver's week hash) |
// | "staff-desk"     | member   | the member's desk while its figure stands at that desk's place, else -1 |
// | "bubbles-progress" |       | the staff bubbles whose task bar shows a run's progress (opaque, its "Fill" image filled above 0) |
// | "blur-keyword"   |          | 1 while the blur behind the panels has its global keyword on, else 0 |
// | "blur-texture"   |          | the width of the blurred copy the panels' covers show, 0 while none exists |
// | "company-hash-kept" | label | 1 when the company's record hash is the one first read under the label (that read keeps it), else 0 |
//
// Company values are missing (the check fails, saying so) while no game is
// up, the recording values until the recording bridge woke.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ManagedRuntime/Object.h"

class GameObject;
namespace Game
{
    class AppRoot;
    class IGameSession;
}

namespace screenscript
{
    struct Value
    {
        bool isText = false;
        double number = 0;
        std::string text;
        std::string Describe() const;
    };

    inline Value NumberValue(double number)
    {
        Value v;
        v.number = number;
        return v;
    }

    inline Value TextValue(std::string text)
    {
        Value v;
        v.isText = true;
        v.text = std::move(text);
        return v;
    }

    struct NamedValue
    {
        const char* name;
        bool takesArgument;
        // Empty optional: the value is not there now; why says so.
        std::function<std::optional<Value>(const std::string& argument, std::string& why)> read;
    };

    const std::vector<NamedValue>& ValueTable();
    // The release report's values (ReleaseValues.cpp): "founder-experience"
    // (-1 without a founder), "last-released" (the last released game's
    // name, "" before the first), "queued" (header: the notifications of
    // that header in the queue). FindValue looks in both tables.
    const std::vector<NamedValue>& ReleaseValueTable();
    // The game creation's values (CreationValues.cpp): "project-genre",
    // "project-second-genre", "project-topic", "project-platform" (slot 0 to
    // 2) as ids ("" for none), "project-features" and "project-cost" of the
    // current project, "project-points" (design, tech, design+tech or bugs:
    // the points it has gathered); "slot-member" (path: the name of the member whose face
    // the staff slot there holds, "" for none); "workload-fill" (path: the
    // workload bar's fill, 0 to 1, of the face the staff slot there holds); "shown-cost" (path: the
    // creation panel's shown cost),
    // "row-model" (path: the id of what the list row there shows),
    // "owned-platforms" (the company's own platforms); "design-price" and
    // "design-home" (path: the design budget panel's price and whether it
    // shows its home page), "pending-design-items" (the ids left for the
    // flow after it), "interactable" (path: a button takes taps) and
    // "active-job" (the title of the contract job under way, "" for none),
    // "row-is-active-job" (path: the job offer row there shows that job).
    const std::vector<NamedValue>& CreationValueTable();
    // The game events' values (EventValues.cpp): "refusals" (the offers the
    // company turned down, -1 before its first question) and "event-bonus"
    // (the bonus an answered offer promises the running project),
    // "development-progress" (the running project's share done), "toast"
    // (the achievement the toast shows, "" while none) and "toasts-waiting".
    const std::vector<NamedValue>& EventValueTable();
    // The pages' values (PageValues.cpp): "text" (path: the mesh
    // text's text), "digit-form" (path: that text with every digit shown
    // as 9), "achievements-shown" (path: the achievements page's
    // list of what it shows), "order-options",
    // "order-cash" and "order-running" (path: the research order page: its
    // listed options, its company's cash, the ordered research running).
    const std::vector<NamedValue>& PageValueTable();
    // The list rows' values (ListValues.cpp): "cash-flash" (path: 1 while
    // the status bar there flashes its cash), "researching" (the ids of the
    // research under way, joined by ","), "research-points" (the company's),
    // "card-skill-one-flash" and "card-skill-two-flash" (path: 1 while the
    // staff card there flashes that skill).
    const std::vector<NamedValue>& ListValueTable();
    // The script's enter step (ListValues.cpp): the flow state entered
    // through the game's interface controller with a header-only
    // notification of its name, as a notification of that kind opens it;
    // false, saying why, while no game is up.
    bool EnterFlowState(const std::string& name, std::string& why);
    // The script's speak step (ScreenValues.cpp): the running company's staff
    // member of that name says the text above its figure, through its view
    // as the director's staff speech shows it; false, saying why, while no
    // game is up or no such member has a view.
    bool MakeStaffSpeak(const std::string& member, const std::string& text, std::string& why);
    // The script's offer step (ScreenValues.cpp): the game event of that id
    // builds its notification for the running company, which goes first
    // into the company's scheduled notifications (due at once), as a
    // trigger's notification comes; false, saying why, while no game is up
    // or no event has that id.
    bool OfferGameEvent(const std::string& id, std::string& why);
    // The script's call step (ScreenValues.cpp): the method of that name
    // without parameters, on the first script of the object at the path
    // whose class has it; false, saying why, when none has it or it throws.
    bool CallScriptMethod(const std::string& path, const std::string& method, std::string& why);
    // The object at "Root/Child/..." of the loaded scenes, active or not
    // (the first root of that name in load order); null when none is.
    GameObject* FindObjectByPath(const std::string& path);
    // The instances of the scripts on the object at the path, in component
    // order; none, saying why, when no object is there.
    std::vector<mrt::Ref<mrt::Object>> ScriptsAt(const std::string& path, std::string& why);
    // The first of them that is a T.
    template <class T> mrt::Ref<T> ScriptAt(const std::string& path, std::string& why)
    {
        for (const mrt::Ref<mrt::Object>& script : ScriptsAt(path, why))
            if (mrt::Ref<T> instance = mrt::As<T>(script))
                return instance;
        if (why.empty())
            why = path + " has no such script";
        return nullptr;
    }
    const NamedValue* FindValue(const std::string& name);
    // After each frame: while a load restores the game, keeps the hash of
    // the company record it made for "loaded-hash-kept".
    void NoteLoadedRecord();
    // The running game's session, null (saying why) while no game is up.
    mrt::Ref<Game::IGameSession> RunningSession(std::string& why);
    // The application root the values and steps read the game through: the
    // screen runner attaches the root of each frame it runs, the player's
    // driven run the root it drives. Null before either did.
    void AttachRoot(const mrt::Ref<Game::AppRoot>& root);
    const mrt::Ref<Game::AppRoot>& AttachedRoot();
}
