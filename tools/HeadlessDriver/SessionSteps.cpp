/*
 * Queues the session's work as small steps and runs the front one once a frame until it reports
 * done. Frame lets Observe look for a new milestone only while the queue is empty; Observe
 * compares the screen state with what was seen before and queues taps, waits, checks, notes and
 * pictures. The queued closures read the game when their turn comes, not when they are queued, and
 * hand results on through members such as m_SavedWeek. The first failure stops the queue for good;
 * Frame then returns false, as it also does with nothing to do, so a caller has to look at Failure
 * too.
 */
#include "tools/HeadlessDriver/SessionSteps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "Runtime/BaseClasses/GameObject.h"
#include "game/flow/GameDirector.h"
#include "game/model/company/Company.h"
#include "tools/HeadlessDriver/HeadlessDriver.h"
#include "tools/HeadlessDriver/TapDriver.h"
#include "tools/HeadlessDriver/XEventRelay.h"
#include "tools/ScreenScript/ScreenPoints.h"
#include "tools/ScreenScript/ScreenValues.h"

namespace driver
{
    namespace
    {
        namespace fs = std::filesystem;

        // Frames the screens get after a tap or key of the session's, as after the tap driver's.
        constexpr int32_t kSettleFrames = 6;
        // Frames drawn before a picture is taken (the window shows the last).
        constexpr int32_t kDrawnFrames = 4;

        const char* const kMenuButton = "Main Canvas/Main Screen/MenuButton";
        const char* const kMenuRoot = "Menu Canvas/Main Menu/Card/Page1/MenuRoot/";
        const char* const kMenuCard = "Menu Canvas/Main Menu/Card/";
        const char* const kSlotList = "Slots Canvas/Save Slots/Root/ListMode/List/";
        const char* const kLanguageRows = "Menu Canvas/Main Menu/Card/Page6/List/Viewport/Content/ListItem";
        const char* const kStartButton = "Start Canvas/Start Screen/ContinueButton";
        const char* const kNewCompanyStart = "Dialog Canvas/New Company/Card/StartButton";
        const char* const kBoostRow = "Development Canvas/Project Boost/Card/List/ListItem2";
        const char* const kBookingCard = "Career Canvas/Yearly Event Booking/Card/";
        const char* const kOverlay = "Overlay Canvas/Overlay";

        // Looks the name up in the value table and reads it with the argument. An unknown name and
        // a failed read both come back empty; the reason in why is dropped, so callers choose a
        // fallback instead.
        std::optional<screenscript::Value> Read(const std::string& name, const std::string& argument = "")
        {
            std::string why;
            const screenscript::NamedValue* named = screenscript::FindValue(name);
            return named ? named->read(argument, why) : std::nullopt;
        }

        // Gives the fallback when the value is missing or is a text. The default of -1 lets checks
        // such as "saved > 0" or "behind >= 0" reject a missing reading without a test of their
        // own.
        double Number(const std::string& name, const std::string& argument = "", double otherwise = -1)
        {
            const std::optional<screenscript::Value> value = Read(name, argument);
            return value && !value->isText ? value->number : otherwise;
        }

        std::string Text(const std::string& name, const std::string& argument = "")
        {
            const std::optional<screenscript::Value> value = Read(name, argument);
            return value && value->isText ? value->text : std::string();
        }

        bool Active(const std::string& path) { return Number("active", path, 0) != 0; }

        // The two fallbacks differ on purpose: an object whose "active" cannot be read counts as
        // hidden (0), while an active one without an "interactable" reading counts as pressable
        // (1).
        bool Pressable(const std::string& path) { return Active(path) && Number("interactable", path, 1) != 0; }

        std::string State() { return Text("screen-state"); }

        std::string Figure(double value)
        {
            char text[48];
            std::snprintf(text, sizeof text, "%.0f", value);
            return text;
        }

        std::string WeekText(double week)
        {
            char text[48];
            std::snprintf(text, sizeof text, "%.2f", week);
            return text;
        }

        // The running company's week with its fraction (the value table's "week" is the whole week).
        double CompanyWeek(HeadlessDriver& strategy)
        {
            const mrt::Ref<Game::GameDirector>& director = strategy.Director();
            return director && director->Company ? director->Company->week : -1;
        }

        // The folder under the data home that UseDataFolder sets, or under the working directory
        // when the variable is unset. Pictures are written here and the late career's slot files
        // are copied here.
        std::string DocumentsFolder()
        {
            const char* data = std::getenv("XDG_DATA_HOME");
            return std::string(data != nullptr ? data : ".") + "/vezoz3d";
        }
    }

    SessionSteps::SessionSteps(HeadlessDriver& strategy, TapDriver& taps, XEventRelay* relay, std::string lateSlotFile)
        : m_Strategy(strategy), m_Taps(taps), m_Relay(relay), m_LateSlotFile(std::move(lateSlotFile))
    {
        // "<folder>/slot_<name>.txt": the slot's name.
        const std::string file = fs::path(m_LateSlotFile).filename().string();
        // The shortest name with a slot in it has ten characters, since "slot_" and ".txt" take
        // nine. For "slot_abc.txt" the size is 12, so substr(5, 3) gives "abc". A file named
        // otherwise leaves m_LateSlot empty, and MenuSteps then goes without the late career.
        if (file.rfind("slot_", 0) == 0 && file.size() > 9 && file.compare(file.size() - 4, 4, ".txt") == 0)
            m_LateSlot = file.substr(5, file.size() - 9);
    }

    // Keeps only the first failure, with the screen and week at that moment, since later ones may
    // just follow from it. It returns true so that a step can end with "return Fail(...)"; Frame
    // sees the failure and goes no further.
    bool SessionSteps::Fail(const std::string& why)
    {
        if (m_Failure.empty())
            m_Failure = "vezoz-player: -drive-session: " + why + " (screen " + State() + ", game week " + WeekText(m_Strategy.Week()) + ")\n";
        return true;
    }

    // Appends a step with its frame count and phase at 0. The closure is handed the queued Step
    // itself on each call, so what it stores in phase is still there the next frame.
    void SessionSteps::Push(std::string what, std::function<bool(Step&)> run, int32_t limit)
    {
        Step step;
        step.what = std::move(what);
        step.run = std::move(run);
        step.limit = limit;
        m_Steps.push_back(std::move(step));
    }

    // Works out the object's point at the moment of the tap, so a panel that has moved since the
    // step was queued is still hit. True means the input was accepted, not that it has been
    // played: callers wait for InputDone.
    bool SessionSteps::TapNow(const std::string& path)
    {
        GameObject* object = screenscript::FindObjectByPath(path);
        appshell::Point point;
        std::string why;
        if (object == nullptr || !screenscript::WindowPointOfObject(*object, point, why))
            return !Fail(path + " has no place on the screen (" + why + ")");
        if (!m_Taps.Feed(screenscript::TapLines(point)))
            return !Fail("the input of the tap on " + path + " was refused");
        return true;
    }

    // Phase 0 waits for the object to be pressable and taps it once. From phase 1 on the step
    // waits for the input to finish and then counts phase up to 7, which takes kSettleFrames (6)
    // more calls, the first of them in the frame that finds the input done. Moving the phase on is
    // what keeps the tap from being fed again each frame.
    void SessionSteps::Tap(const std::string& path)
    {
        Push("the tap on " + path, [this, path](Step& step) {
            if (step.phase == 0)
            {
                if (!Pressable(path))
                    return false;
                if (!TapNow(path))
                    return true;
                step.phase = 1;
                return false;
            }
            if (!m_Taps.InputDone())
                return false;
            return ++step.phase > kSettleFrames;
        });
    }

    // Feeds the key without waiting for any object, so the screen it is meant for has to be up
    // already; the end of the input and the settling are counted as in Tap.
    void SessionSteps::Back()
    {
        Push("the back key", [this](Step& step) {
            if (step.phase == 0)
            {
                if (!m_Taps.Feed(screenscript::BackKeyLines()))
                    return Fail("the input of the back key was refused");
                step.phase = 1;
                return false;
            }
            if (!m_Taps.InputDone())
                return false;
            return ++step.phase > kSettleFrames;
        });
    }

    void SessionSteps::WaitActive(const std::string& path, int32_t limit)
    {
        Push(path + " to show", [path](Step&) { return Active(path); }, limit);
    }

    void SessionSteps::WaitState(const std::string& state, int32_t limit)
    {
        Push("the screen " + state, [state](Step&) { return State() == state; }, limit);
    }

    // Frame raises the count before it runs the step, so the first call sees 1: WaitFrames(30) is
    // done on its 30th call. The limit of one frame more keeps the wait itself from timing out.
    void SessionSteps::WaitFrames(int32_t frames)
    {
        Push("frames", [frames](Step& step) { return step.frames >= frames; }, frames + 1);
    }

    // Runs the closure once when its turn comes: an empty string passes, any other text fails the
    // session with the check's name before it. It takes one frame either way and does not wait for
    // a condition to come true, so the waits have to be queued before it.
    void SessionSteps::Check(const std::string& what, std::function<std::string()> check)
    {
        Push(what, [this, what, check](Step&) {
            const std::string wrong = check();
            if (!wrong.empty())
                Fail(what + ": " + wrong);
            return true;
        });
    }

    // Asks for drawn frames on the first call, lets calls 1 to 4 pass and takes the picture on the
    // fifth. m_DrawFrames serves as a switch here: it is not counted down, but set back to 0 once
    // the wait is over. Without a relay the step ends at once, and no number is used up.
    void SessionSteps::Shot(const std::string& what)
    {
        Push("the picture of " + what, [this, what](Step& step) {
            if (m_Relay == nullptr)
                return true;
            if (step.phase == 0)
            {
                m_DrawFrames = kDrawnFrames + 1;
                step.phase = 1;
                return false;
            }
            if (step.frames <= kDrawnFrames)
                return false;
            m_DrawFrames = 0;
            char number[16];
            // The number is raised before it is printed, so the first picture is "session-01-..."
            // and the files sort in the order they were taken.
            std::snprintf(number, sizeof number, "%02d", ++m_Shots);
            const std::string path = DocumentsFolder() + "/session-" + number + "-" + what + ".png";
            if (!m_Relay->Shot(path))
                return Fail("the window's picture of " + what + " was not taken: " + m_Relay->Failure());
            std::printf("session: picture %s\n", path.c_str());
            std::fflush(stdout);
            return true;
        });
    }

    // The text is a closure so that its figures are those of the frame in which the line is
    // printed. A note queued after a check is not printed when that check fails.
    void SessionSteps::Note(std::function<std::string()> text)
    {
        Push("a note", [this, text](Step&) {
            std::printf("session: %s (game week %s)\n", text().c_str(), WeekText(CompanyWeek(m_Strategy)).c_str());
            std::fflush(stdout);
            return true;
        });
    }

    // The load button stands for the menu's first page: the state "MainMenu" alone does not tell
    // which page is showing. When both already hold the step ends without a tap; otherwise it taps
    // the menu button and settles after the page has come.
    void SessionSteps::OpenMenu()
    {
        Push("the main menu", [this](Step& step) {
            const std::string load = std::string(kMenuRoot) + "LoadButton";
            if (step.phase == 0)
            {
                if (State() == "MainMenu" && Active(load))
                    return true;
                if (!Pressable(kMenuButton))
                    return false;
                if (!TapNow(kMenuButton))
                    return true;
                step.phase = 1;
                return false;
            }
            if (!m_Taps.InputDone() || State() != "MainMenu" || !Active(load))
                return false;
            return ++step.phase > kSettleFrames;
        });
    }

    // Queues the whole round through the menu in one go: save, load, the two language switches,
    // then either the late career or back to the game. Each part relies on the screen the one
    // before it left, so the order matters.
    void SessionSteps::MenuSteps()
    {
        const std::string slot = m_Slot;
        // The save from the main menu rewrites the company's slot with the week now.
        OpenMenu();
        Tap(std::string(kMenuRoot) + "SaveButton");
        Check("the save from the menu", [this, slot] {
            // The clock runs on for the frames since the tap.
            const double behind = Number("slot-weeks-behind", slot, -1);
            // Written as a negated range so that the fallback of -1, for a slot that cannot be
            // read, fails as well as a save half a week old or older.
            if (!(behind >= 0 && behind < 0.5))
                return "slot " + slot + " is not the week now (" + WeekText(behind) + " weeks behind)";
            m_SavedWeek = Number("slot-week", slot);
            m_SavedCash = Number("slot-cash", slot);
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            // Kept only to be compared as an address and not to be followed: the load is expected
            // to replace this object.
            m_SavedCompany = director && director->Company ? director->Company.Get() : nullptr;
            return std::string();
        });
        Note([this, slot] { return "saved from the main menu in slot " + slot + ": week " + WeekText(m_SavedWeek) + ", cash " + Figure(m_SavedCash); });
        Shot("saved");
        // The load list brings the save back: another company object, the saved week and cash.
        OpenMenu();
        Tap(std::string(kMenuRoot) + "LoadButton");
        WaitActive(kSlotList + slot);
        Tap(kSlotList + slot);
        // The loaded company's week and cash as it first shows, before the clock runs on.
        Push("the loaded game", [this](Step& step) {
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            const Game::Company* company = director ? director->Company.Get() : nullptr;
            // Until the load has gone through, the director still holds the company that was
            // saved, whose week and cash would pass the check without proving anything.
            if (company == nullptr || company == m_SavedCompany)
                return false;
            if (step.phase == 0)
            {
                m_LoadedWeek = company->week;
                m_LoadedCash = company->cash;
                step.phase = 1;
            }
            return State() == "InGame" && !Active(kOverlay);
        }, 300);
        Check("the load from the load list", [this] {
            // The week may differ by up to 0.1, but the cash has to be the very amount saved.
            if (std::fabs(m_LoadedWeek - m_SavedWeek) > 0.1 || m_LoadedCash != m_SavedCash)
                return "week " + WeekText(m_LoadedWeek) + " and cash " + Figure(m_LoadedCash) + ", not the saved " + WeekText(m_SavedWeek) + " and " +
                       Figure(m_SavedCash);
            return std::string();
        });
        Note([this, slot] { return "loaded slot " + slot + " from the load list: week " + WeekText(m_LoadedWeek) + ", cash " + Figure(m_LoadedCash); });
        Shot("loaded");

        // The language page: German, then English again.
        const std::string page2 = std::string(kMenuCard) + "Page2/";
        OpenMenu();
        Tap(std::string(kMenuRoot) + "MenuButton6");
        WaitActive(page2 + "LanguageButton");
        Check("the settings page", [page2] {
            const std::string caption = Text("text", page2 + "LanguageButton/Text");
            return caption == "English" ? "" : "the language button reads \"" + caption + "\"";
        });
        // German has to come first and English last: the later checks and the rest of the session
        // then run in the language the settings page showed at the start. The rows are picked by
        // position, ListItem1 for German and ListItem0 for English.
        for (const bool german : {true, false})
        {
            const std::string row = std::string(kLanguageRows) + (german ? "1" : "0");
            Tap(page2 + "LanguageButton");
            WaitActive(row, 120);
            WaitFrames(30);
            Tap(row);
            WaitFrames(20);
            Check(german ? "the switch to German" : "the switch back to English", [german, page2] {
                const std::string language = Text("language"), menu = Text("text", std::string(kMenuButton) + "/Text"),
                                  caption = Text("text", page2 + "LanguageButton/Text");
                // Three readings have to agree: the language setting, the menu button's text and
                // the language button's caption. A setting that changed without the texts being
                // redrawn fails here.
                const bool right = german ? language == "de" && menu == "Menü" && caption == "Deutsch"
                                          : language == "en" && menu == "Menu" && caption == "English";
                return right ? "" : "the language is \"" + language + "\", the menu button reads \"" + menu + "\", the language button \"" + caption + "\"";
            });
            Note([german] { return german ? "the interface speaks German: the menu button reads \"Menü\"" : "the interface speaks English again"; });
            if (german)
                Shot("german");
        }
        Tap(std::string(kMenuCard) + "Header/BackButton");
        OpenMenu();
        if (!m_LateSlot.empty())
            LateLoadSteps();
        else
        {
            Tap(std::string(kMenuRoot) + "ContinueButton");
            WaitState("InGame");
        }
    }

    // Copies the slot's files into the run's documents folder and then loads the slot through the
    // load list like any other save. The copy has its turn before the list is opened, so the slot
    // can be among its entries.
    void SessionSteps::LateLoadSteps()
    {
        // The late career's slot files, brought in beside the run's own.
        Push("the late career's slot", [this](Step&) {
            const fs::path from = fs::path(m_LateSlotFile).parent_path();
            const fs::path to = DocumentsFolder();
            std::error_code ec;
            int copied = 0;
            for (const fs::directory_entry& entry : fs::directory_iterator(from, ec))
            {
                const std::string name = entry.path().filename().string();
                // The name has to be followed by "." or "_", so that for a slot "a1" the file
                // "slot_a1.txt" is taken and "slot_a12.txt" is not.
                const bool ofSlot = name.rfind("slot_" + m_LateSlot + ".", 0) == 0 || name.rfind("slot_" + m_LateSlot + "_", 0) == 0 ||
                                    name.rfind(m_LateSlot + ".", 0) == 0 || name.rfind(m_LateSlot + "_", 0) == 0;
                if (!ofSlot)
                    continue;
                // A file of the same name in the run's own folder fails the session instead of
                // being overwritten, as it may belong to a career of this run.
                if (fs::exists(to / name))
                    return Fail("slot " + m_LateSlot + " of the late career is taken in the run's own folder (" + name + ")");
                if (!fs::copy_file(entry.path(), to / name, ec))
                    return Fail("the late career's " + name + " cannot be copied: " + ec.message());
                ++copied;
            }
            // Fewer than two files count as an incomplete slot, so the slot file alone is not
            // enough. A folder that cannot be opened also ends here, with its error added to the
            // message.
            if (ec || copied < 2)
                return Fail("no late career's slot " + m_LateSlot + " in " + from.string() + (ec ? ": " + ec.message() : std::string()));
            return true;
        });
        OpenMenu();
        Tap(std::string(kMenuRoot) + "LoadButton");
        WaitActive(kSlotList + m_LateSlot);
        Tap(kSlotList + m_LateSlot);
        Push("the late career", [this](Step&) {
            // A slot that cannot be read gives -1 and keeps the step waiting. The running company
            // has to be within 0.1 week of the slot's week, which tells the loaded career from the
            // one played until now.
            const double saved = Number("slot-week", m_LateSlot);
            return saved > 0 && std::fabs(CompanyWeek(m_Strategy) - saved) < 0.1 && State() == "InGame" && !Active(kOverlay);
        }, 300);
        Note([this] {
            return "loaded the late career of slot " + m_LateSlot + " from the load list: week " + WeekText(CompanyWeek(m_Strategy)) + ", cash " + Figure(Number("cash"));
        });
        Shot("late-career");
    }

    void SessionSteps::NewCompanySteps()
    {
        WaitActive(kStartButton, 600);
        WaitFrames(30);
        Note([] { return "the title screen's button reads \"" + Text("start-caption") + "\""; });
        Shot("title-screen");
        Tap(kStartButton);
        // "New game" opens the new company panel; "Continue" plays the last
        // save on, and the main menu's new game opens the panel over it.
        Push("the new company panel or the continued game", [this](Step& step) {
            const std::string state = State();
            if (state == "NewGame" && Active(kNewCompanyStart))
                return true;
            if (state != "InGame" || Active(kOverlay))
                return false;
            if (step.phase == 0)
            {
                if (!Pressable(kMenuButton))
                    return false;
                step.phase = TapNow(kMenuButton) ? 1 : 3;
                return step.phase == 3;
            }
            const std::string newGame = std::string(kMenuRoot) + "MenuButton2";
            if (step.phase == 1 && m_Taps.InputDone() && Pressable(newGame))
            {
                step.phase = TapNow(newGame) ? 2 : 3;
                return step.phase == 3;
            }
            return false;
        }, 900);
        WaitFrames(20);
        Shot("new-company-panel");
        Tap(kNewCompanyStart);
        // The boost list opening shows that the company has started; the back key then leaves it
        // for the game, where the check can read the week and cash.
        WaitActive(kBoostRow, 600);
        WaitFrames(10);
        Back();
        WaitState("InGame");
        Check("the new company", [this] {
            const double week = CompanyWeek(m_Strategy), cash = Number("cash");
            return week >= 0 && week < 1 && cash == 70000 ? "" : "week " + WeekText(week) + " and cash " + Figure(cash) + ", not week 0 and 70000";
        });
        Note([this] {
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            const std::string slot = director && director->Company && director->Company->label ? director->Company->label->ToUtf8() : "";
            // The week and cash are fixed text here: the check queued before this note fails the
            // session when they are not so, and the note is then not reached.
            return "a new company after the career's end: " + Text("company-name") + " in week 0 with cash 70000, saved in slot " + slot + " (" +
                   (Number("save-file", slot, 0) == 1 ? "written" : "not written") + ")";
        });
        Check("the new company's save", [this] {
            const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
            const std::string slot = director && director->Company && director->Company->label ? director->Company->label->ToUtf8() : "";
            // The save has to exist under a slot other than m_Slot, the one the session's first
            // company was saved in, so the new company has not taken over that career's save.
            return !slot.empty() && slot != m_Slot && Number("save-file", slot, 0) == 1 ? "" : "no save of its own (slot \"" + slot + "\")";
        });
        Shot("new-company-after-the-end");
        // The assignment is also the step's result: it marks the session done and ends the step,
        // and from the next frame on Frame returns false without looking for milestones.
        Push("the session's end", [this](Step&) { return m_Done = true; });
    }

    // The strategy books no stand this year: the session books the first.
    void SessionSteps::BookFirstStand()
    {
        const std::string row = std::string(kBookingCard) + "Offers/ListItem0/RowButton";
        const std::string confirm = std::string(kBookingCard) + "ConfirmButton";
        WaitFrames(10);
        Push("the first stand", [this, row, confirm](Step& step) {
            if (step.phase == 0)
            {
                // When no offer can be pressed the step ends here without booking anything and
                // without failing. A tap that cannot be placed ends it too, but TapNow has
                // recorded that failure.
                if (!Pressable(row) || !TapNow(row))
                    return true;
                step.phase = 1;
                return false;
            }
            if (!m_Taps.InputDone() || ++step.phase <= kSettleFrames)
                return false;
            // Asked only after the row's tap has settled, because the confirm button's state is
            // taken as the answer to whether the chosen stand can be paid for.
            if (Pressable(confirm))
            {
                if (!TapNow(confirm))
                    return true;
                std::printf("session: booked the yearly show's first stand (cash %s, game week %s)\n", Figure(Number("cash")).c_str(),
                            WeekText(m_Strategy.Week()).c_str());
            }
            else
                std::printf("session: the yearly show's first stand is beyond the cash (game week %s)\n", WeekText(m_Strategy.Week()).c_str());
            std::fflush(stdout);
            return true;
        });
        WaitFrames(kSettleFrames);
    }

    // Handles one milestone a call and returns, so the order of the tests is their priority. It
    // does nothing while the tap driver is busy, as two sources of input would mix. A screen that
    // comes and goes while steps are still queued is not noticed.
    void SessionSteps::Observe()
    {
        const mrt::Ref<Game::GameDirector>& director = m_Strategy.Director();
        const Game::Company* company = director ? director->Company.Get() : nullptr;
        if (company == nullptr || !m_Taps.Idle())
            return;
        const std::string state = State();
        // The key goes into m_Seen only when the condition holds, since && stops before the insert
        // otherwise. A milestone tested too early is therefore not used up.
        const auto first = [this](const std::string& key, bool now) { return now && m_Seen.insert(key).second; };
        if (m_Taps.CareerOver())
        {
            if (first("new company", true))
                NewCompanySteps();
            return;
        }
        if (first("company", state == "InGame"))
        {
            // The slot, office level and staff are read now and not in a step: the later
            // milestones compare with them, and this branch is the first to be reached in the
            // state "InGame".
            m_Slot = company->label ? company->label->ToUtf8() : std::string();
            const double level = Number("office-level");
            Check("the new company", [this] {
                return Number("week") < 1 && Number("save-file", m_Slot, 0) == 1 ? "" : "not in its first week with its save in slot " + m_Slot;
            });
            Note([this, level] {
                return "the new company " + Text("company-name") + " plays in the garage (office level " + Figure(level) + ") with cash " + Figure(Number("cash")) +
                       ", saved in slot " + m_Slot;
            });
            // Records the starting level as known, so that only another level counts as a move.
            // With a start at level 1, say, a reading of 2 looks for "level 2", does not find it
            // and reports the move once.
            m_Seen.insert("level " + Figure(level));
            m_FirstStaff = Number("staff");
            Shot("new-company");
            return;
        }
        if (first("first game", state == "ReviewReveal"))
        {
            WaitFrames(30);
            Note([] { return "the first game's reviews: " + Text("last-released"); });
            Shot("first-reviews");
            return;
        }
        if (first("hire", state == "InGame" && Number("staff") > m_FirstStaff))
        {
            Note([] { return "hired: the staff are " + Figure(Number("staff")); });
            Shot("first-hire");
            return;
        }
        if (state == "InGame" && !m_Seen.count("office move") && !m_Seen.count("level " + Figure(Number("office-level"))))
        {
            m_Seen.insert("office move");
            Note([] { return "moved office: office level " + Figure(Number("office-level")); });
            Shot("office-move");
            return;
        }
        if (first("booking", state == "YearlyEventBooking"))
        {
            WaitFrames(20);
            Note([this] {
                const int32_t pick = m_Strategy.Strategy().YearlyOfferIndex();
                return "the yearly show's booking: " + (pick >= 0 ? "the strategy books stand " + std::to_string(pick) : std::string("the strategy books none"));
            });
            Shot("yearly-show-booking");
            return;
        }
        // One try for each 48-week year: week 340.5 becomes 340 / 48 = 7 and the key "show of year
        // 7". The key is tested last, so a year is not used up while the strategy has a stand of
        // its own. Once a result screen has been seen, m_StandBooked ends these bookings.
        if (state == "YearlyEventBooking" && !m_StandBooked && m_Strategy.Strategy().YearlyOfferIndex() < 0 &&
            first("show of year " + std::to_string(static_cast<int64_t>(m_Strategy.Week()) / 48), true))
        {
            BookFirstStand();
            return;
        }
        if (first("yearly show", state == "YearlyEventResult"))
        {
            m_StandBooked = true;
            WaitFrames(30);
            Note([] { return "the yearly show's result: the game in development's bonus is " + Figure(Number("project-bonus")); });
            Shot("yearly-show");
            return;
        }
        // The menu's steps once the company has grown; the yearly show,
        // which invites from the eighth year, waits for them when a late
        // career is to be loaded (it comes in that career's last year).
        if (first("menu", state == "InGame" && m_Seen.count("first game") && m_Seen.count("hire") && m_Seen.count("office move") &&
                              (m_Seen.count("yearly show") || !m_LateSlot.empty()) && !Active(kOverlay)))
        {
            // The keys asked for above were recorded when their milestones were queued, and
            // Observe runs only with an empty queue, so their notes and pictures are finished by
            // now.
            MenuSteps();
            return;
        }
        if (first("final score", state == "FinalScore"))
        {
            // The lines count up; its Continue shows once they have.
            WaitActive("Career Canvas/Final Score/Card/ContinueButton");
            WaitFrames(10);
            Note([] { return "the final score of " + Text("company-name") + " shows its lines"; });
            Shot("final-score");
            return;
        }
        if (first("end dialog", state == "EndDialog"))
        {
            WaitFrames(30);
            // A missing record reads as -1 and fails like a total of 0.
            Check("the final score's record", [] { return Number("final-score") > 0 ? "" : "no total was recorded"; });
            Note([] { return "the end dialog tells the company's story; the final score recorded " + Figure(Number("final-score")); });
            Shot("end-dialog");
        }
    }

    // Runs at most one step a frame. The frame that finishes the last step still returns true, so
    // the tap driver waits for it too, and Observe gets to look at the screens again before the
    // tap driver's next turn.
    bool SessionSteps::Frame()
    {
        if (!m_Failure.empty() || m_Done)
            return false;
        if (m_Steps.empty())
            Observe();
        if (m_Steps.empty())
            return false;
        Step& step = m_Steps.front();
        // Compares before counting, so a step with a limit of 600 gets 601 calls and fails on the
        // next. The limit covers the whole step, with its taps and settling, not each phase.
        if (step.frames++ > step.limit)
        {
            Fail(step.what + " did not come within " + std::to_string(step.limit) + " frames");
            return false;
        }
        // A step that failed also returns true but stays at the front; the empty m_Failure is what
        // separates done from failed.
        if (step.run(step) && m_Failure.empty())
        {
            m_Steps.pop_front();
            if (m_Steps.empty())
            {
                m_DrawFrames = 0;
                // Called once for a whole run of steps and not between them, since the screens
                // belong to the session until its queue is empty.
                m_Taps.Resumed();
            }
        }
        return m_Failure.empty();
    }
}
