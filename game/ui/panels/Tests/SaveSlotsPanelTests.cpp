/*
 * Tests the save slot panel in its three uses: finding a slot for a new game, listing slots to
 * load, and choosing between two copies of a save. An in-memory store stands in for real saves; a
 * test puts slot summaries into it, the director reads them back as the slot list, and the panel
 * turns that list into rows. Clicks on rows and dialog buttons then lead to save and load calls
 * that the store records. The fixture swaps its own director into the app root and gives the old
 * one back at the end. The last tests feed the debug import from a scripted web transport.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/DateTime.h"
#include "game/flow/DirectorRecord.h"
#include "game/flow/GameDirector.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/data/SaveStore.h"
#include "game/model/data/WebTransport.h"
#include "game/ui/ScreenServices.h"
#include "game/ui/UiStateTable.h"
#include "game/ui/UiStates.h"
#include "game/ui/panels/DialogPanel.h"
#include "game/ui/panels/OverlayPanel.h"
#include "game/ui/panels/SaveSlotsPanel.h"
#include "game/ui/widgets/PanelHeader.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/foundation/core/StaticHelpers.h"
#include "managed/common-framework/Flow/AppStateMachine.h"
#include "managed/common-framework/Localization/Tests/LocalizationTestSupport.h"

namespace SaveSlotsPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::SaveSlotEntry;
    using Game::SaveSlotsPanel;
    using Game::SlotListRow;
    using TallowinCommonCore::LogLevel;

    // A null string becomes "<null>", so a comparison with it fails with a readable message
    // instead of crashing.
    std::string U(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<null>"); }

    // Slot texts and summaries by key; saves can be made to fail, loads are recorded and held.
    class SlotStore final : public Game::ISaveStore
    {
        MRT_CLASS(SlotStore, Game::ISaveStore)
    public:
        // Holds the slot summaries as JSON text by slot key, along with whatever else is stored
        // through Write; slots holds the texts of successful saves.
        std::map<std::string, std::string> values;
        std::map<std::string, std::string> slots;
        std::vector<std::string> saves;
        std::vector<std::string> loads;
        // The number of coming saves that fail. With 1, the first SaveSlot reports failure and the
        // next one succeeds.
        int failuresLeft = 0;
        void LoadSlot(const mrt::Ref<mrt::String>&, LoadDone) override {}
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override
        {
            // The attempt is recorded before its outcome is known, so saves lists failed tries
            // too.
            saves.push_back(U(slot));
            const bool ok = failuresLeft == 0;
            if (!ok)
                --failuresLeft;
            else
                slots[U(slot)] = U(text);
            // The answer comes inside the call itself, so a test sees the result of a save without
            // running a frame.
            if (done)
                done(ok);
        }
        // Records the slot and calls neither callback, so a load never completes and the panel's
        // list stays up for further clicks.
        void LoadSlot(const mrt::Ref<mrt::String>& slot, SlotLoaded, mrt::Function<void(mrt::Ref<mrt::String>)>, int32_t, bool) override
        {
            loads.push_back(U(slot));
        }
        void Flush() override {}
        bool GetBool(const mrt::Ref<mrt::String>&, bool fallback) override { return fallback; }
        void SetBool(const mrt::Ref<mrt::String>&, bool) override {}
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return mrt::New<Game::TutorialRecord>(); }
        void SavePersistentData() override {}
        // An unknown key gives null, as distinct from a stored empty text.
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            const auto it = values.find(U(key));
            return it == values.end() ? nullptr : mrt::Str(it->second);
        }
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool) override { values[U(key)] = U(text); }
        using ISaveStore::LoadSlot;
        using ISaveStore::SaveSlot;

        // Stores a summary and returns it for further changes. The store keeps only its JSON, so a
        // change made to the returned object counts after another Put.
        mrt::Ref<Game::SlotSummary> AddSlot(const char* key, double saveTime)
        {
            auto summary = mrt::New<Game::SlotSummary>();
            summary->slot = mrt::Str(key);
            summary->companyName = mrt::Str(("Studio " + std::string(key)).c_str());
            summary->saveTime = saveTime;
            Put(summary);
            return summary;
        }
        // Replaces any summary already stored under the same slot key.
        void Put(const mrt::Ref<Game::SlotSummary>& summary) { values[U(summary->slot)] = U(jsonser::JsonConvert::SerializeObject(summary)); }
    };

    // Each test gets a fresh store, director and panel. The order in SetUp matters: the clock is
    // installed before the director's world is built, the store is in place before NewGame, and
    // the level sprites exist before the first entry template uses them.
    class SaveSlotsPanelTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            // Registration happens on the first SetUp in the process and is skipped after that.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<SlotStore>("SaveSlotsPanelTest", "SlotStore");
                return true;
            }();
            (void)s_Registered;
            PanelFixture::SetUp();
            LocaTest::UseFrameworkScripts();
            DirectorTest::ManualClock::Install();
            world = std::make_unique<DirectorTest::DirectorWorld>();
            store = mrt::New<SlotStore>();
            director().Saves = store;
            // The director starts without a UI of its own; the tests call the panel directly.
            director().Ui = nullptr;
            director().NewGame();
            director().CreationStep = 1;
            // A null label means that the running game has no slot yet; the new-game tests check
            // which one it gets.
            director().Company->label = nullptr;
            // The app root outlives this fixture's world, so its own director is kept here and put
            // back in TearDown before the world goes.
            savedDirector = root->Director;
            root->Director = world->director;

            dialog = NewPanel<Game::DialogPanel>("Dialog", false);
            dialog->root = UiObject("Root", dialog->get_gameObject());
            dialog->firstButton = ButtonIn(dialog->root, "FirstButton");
            dialog->secondButton = ButtonIn(dialog->root, "SecondButton");
            dialog->get_gameObject()->SetActive(true);
            host->Register(dialog, mrt::TypeOf<Game::DialogPanel>::Get());
            overlay = NewPanel<Game::OverlayPanel>("Overlay");
            host->Register(overlay, mrt::TypeOf<Game::OverlayPanel>::Get());
            overlay->HideNow();

            // Must come before the first NewEntry call, which reads levelSprites[0] to
            // levelSprites[3].
            for (int i = 0; i < 4; ++i)
                levelSprites.push_back(NewSprite());
            entryPrefab = NewEntry("Slot Entry");
            panel = NewPanel<SaveSlotsPanel>("Save Slots", false);
            Game::ScreenServices::GivePanelItsRecords(panel, director());
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->root = UiObject("Root", go);
            panel->backdrop = UiObject("Backdrop", go);
            panel->listContent = UiObject("List", panel->root)->get_transform();
            panel->listModeObjects = UiObject("ListMode", panel->root);
            panel->choiceModeObjects = UiObject("ChoiceMode", panel->root);
            panel->slotEntryPrefab = entryPrefab;
            panel->autosaveRowPrefab = NewRow("Autosave Row");
            panel->newSlotRowPrefab = NewRow("New Slot Row");
            panel->choiceEntryFirst = NewEntry("Cloud");
            panel->choiceEntrySecond = NewEntry("Local");
            // NewEntry leaves its objects inactive, as templates are. These two are used directly
            // rather than copied, so they have to be activated.
            panel->choiceEntryFirst->get_gameObject()->SetActive(true);
            panel->choiceEntrySecond->get_gameObject()->SetActive(true);
            go->SetActive(true);
            Frame();
            Game::ButtonWidget::set_IsLocked(false);
            // Moves time on by 0.2 s, longer than the 0.1 s within which the panel refuses a
            // second tap.
            TimedFrame(0.2);
        }
        void TearDown() override
        {
            // The load list's deferred pause runs while the director is whole.
            for (int i = 0; i < 3; ++i)
                Game::AppRoot::StepFrameDelays();
            // The root must stop pointing at this director before world.reset() below destroys the
            // world that holds it.
            root->Director = savedDirector;
            panel = nullptr;
            world.reset();
            DirectorTest::ManualClock::Uninstall();
            PanelFixture::TearDown();
        }
        Game::GameDirector& director() { return *world->director; }
        // A row template, stored inactive as a prefab is.
        mrt::Ref<SlotListRow> NewRow(const char* name)
        {
            const mrt::Ref<VE::GameObject> go = UiObject(name);
            go->SetActive(false);
            ButtonIn(go, "Button");
            ButtonIn(go, "Secondary");
            UiObject("Caption", go)->AddComponent<MTX_CanvasText>();
            // Its parts are found when a copy wakes.
            return go->AddComponent<SlotListRow>();
        }
        // A slot entry template with its parts set as the builder sets
        // them; its copies point at their own parts.
        mrt::Ref<SaveSlotEntry> NewEntry(const char* name)
        {
            const mrt::Ref<VE::GameObject> go = UiObject(name);
            go->SetActive(false);
            const mrt::Ref<SaveSlotEntry> entry = go->AddComponent<SaveSlotEntry>();
            entry->mainButton = ButtonIn(go, "MainButton");
            entry->menuButton = ButtonIn(go, "MenuButton");
            entry->nameText = UiObject("Name", go)->AddComponent<MTX_CanvasText>();
            entry->companyNameText = UiObject("CompanyName", go)->AddComponent<MTX_CanvasText>();
            entry->moneyText = UiObject("Money", go)->AddComponent<MTX_CanvasText>();
            entry->levelIcon = UiObject("LevelIcon", go)->AddComponent<VUI::Image>();
            entry->marker = UiObject("Marker", go)->get_transform();
            // Sprite i belongs to office level i + 1: level 4 shows levelSprites[3].
            for (int i = 0; i < 4; ++i)
                entry->levelSprites->Add(levelSprites[i]);
            return entry;
        }
        // The list's rows, top to bottom, once they woke and started: the
        // slot entries and the list's own rows.
        struct ListedRow
        {
            mrt::Ref<SaveSlotEntry> entry;
            mrt::Ref<SlotListRow> row;
        };
        // Runs a frame first, so that new rows have woken, then reads the children in order. Each
        // record holds both lookups; the component a child lacks is null, which is how tests tell
        // a slot entry from a plain row.
        std::vector<ListedRow> Rows()
        {
            Frame();
            std::vector<ListedRow> rows;
            for (int32_t i = 0; i < panel->listContent->get_childCount(); ++i)
            {
                const mrt::Ref<VE::GameObject> go = panel->listContent->GetChild(i)->get_gameObject();
                rows.push_back({go->GetComponent<SaveSlotEntry>(), go->GetComponent<SlotListRow>()});
            }
            return rows;
        }
        // Releases the lock shared by all buttons, then clicks, so clicks in a row reach the panel
        // and only its own guards can refuse them.
        void Click(const mrt::Ref<Game::ButtonWidget>& button)
        {
            Game::ButtonWidget::set_IsLocked(false);
            button->InvokeClick();
        }
        // Stores one summary per key, with save times 100, 101 and so on, and returns the
        // director's list. Keys stored earlier in the test stay, so a test that wants a smaller
        // list clears the store's values first.
        mrt::Ref<mrt::List<mrt::Ref<Game::SlotSummary>>> Slots(std::initializer_list<const char*> keys)
        {
            double time = 100;
            for (const char* key : keys)
                store->AddSlot(key, time++);
            return director().GetSaveSlots();
        }

        std::unique_ptr<DirectorTest::DirectorWorld> world;
        mrt::Ref<SlotStore> store;
        mrt::Ref<Game::IGameSession> savedDirector;
        mrt::Ref<Game::DialogPanel> dialog;
        mrt::Ref<Game::OverlayPanel> overlay;
        std::vector<mrt::Ref<VE::Sprite>> levelSprites;
        mrt::Ref<SaveSlotEntry> entryPrefab;
        mrt::Ref<SaveSlotsPanel> panel;
    };

    // Names run from "1" to "5" and the lowest gap wins: with 2 and 4 taken the answer is "1". The
    // autosave takes no number, and with all five taken the result is null.
    TEST_F(SaveSlotsPanelTest, TheFirstFreeSlotNameSkipsTakenOnes)
    {
        const struct
        {
            std::vector<const char*> taken;
            const char* free;
        } cases[] = {{{}, "1"}, {{"autosave", "1", "2"}, "3"}, {{"2", "4"}, "1"}, {{"1", "2", "3", "4", "5"}, nullptr}};
        for (const auto& c : cases)
        {
            auto list = mrt::New<mrt::List<mrt::Ref<Game::SlotSummary>>>();
            for (const char* key : c.taken)
            {
                auto s = mrt::New<Game::SlotSummary>();
                s->slot = mrt::Str(key);
                list->Add(s);
            }
            const mrt::Ref<mrt::String> free = SaveSlotsPanel::FirstFreeSlotName(list);
            EXPECT_EQ(free ? U(free) : std::string("none"), c.free ? c.free : "none");
        }
    }

    // Slot 3 is the one gap, so the panel saves there without asking. The game starts out paused,
    // so the last check shows that finishing lifts the pause.
    TEST_F(SaveSlotsPanelTest, AFreeSlotTakesTheNewGameWithoutShowingThePanel)
    {
        director().PauseGame(true);
        int done = 0;
        panel->ShowNewGameSlots(Slots({"autosave", "1", "2", "4", "5"}), [&] { ++done; });
        EXPECT_FALSE(panel->get_IsShown());
        EXPECT_EQ(U(director().Company->label), "3");
        EXPECT_EQ(store->saves, (std::vector<std::string>{"3", "3"})) << "the slot, then its record with the ratings";
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(director().IsPausedByInterface);
    }

    // The player picks a slot to overwrite and is asked first. The dialog's second button saves
    // nothing, leaves the label empty and keeps the list up; picking again and taking the first
    // button saves twice, the slot and then its record, and closes the panel.
    TEST_F(SaveSlotsPanelTest, WithEveryNumberedSlotTakenThePlayerPicksAndMayDecline)
    {
        panel->ShowNewGameSlots(Slots({"autosave", "1", "2", "3", "4", "5"}), {});
        ASSERT_TRUE(panel->get_IsShown());
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 6u) << "the autosave row, then five";
        EXPECT_FALSE(rows[1].entry->menuButton->get_gameObject()->get_activeSelf()) << "a slot to overwrite has no menu";
        Click(rows[2].entry->mainButton);
        ASSERT_TRUE(dialog->get_IsShown()) << "the overwrite question";
        Click(dialog->secondButton);
        EXPECT_TRUE(store->saves.empty());
        EXPECT_TRUE(mrt::String::IsNullOrEmpty(director().Company->label));
        EXPECT_TRUE(panel->get_IsShown());
        Click(rows[2].entry->mainButton);
        Click(dialog->firstButton);
        EXPECT_EQ(store->saves.size(), 2u);
        EXPECT_FALSE(panel->get_IsShown());
    }

    // Covers both answers to a failed save. Slot 1 is taken, so the game goes to slot 2.
    TEST_F(SaveSlotsPanelTest, AFailedSaveAsksToTryAgainInsteadOfFinishing)
    {
        store->failuresLeft = 1;
        int done = 0;
        panel->ShowNewGameSlots(Slots({"1"}), [&] { ++done; });
        EXPECT_EQ(done, 0) << "the game is not saved";
        ASSERT_TRUE(dialog->get_IsShown());
        EXPECT_EQ(CountWith(LogLevel::Error, "could not be saved in slot 2"), 1);
        Click(dialog->firstButton);
        // The three entries are the failed try, the repeated one and the record that follows a
        // success.
        EXPECT_EQ(store->saves, (std::vector<std::string>{"2", "2", "2"})) << "tried again, then the record";
        EXPECT_EQ(done, 1);

        // The counters are cleared and the label taken away again, so the second half starts like
        // a new game that has no slot.
        store->saves.clear();
        store->failuresLeft = 1;
        done = 0;
        director().Company->label = nullptr;
        panel->ShowNewGameSlots(director().GetSaveSlots(), [&] { ++done; });
        ASSERT_TRUE(dialog->get_IsShown());
        Click(dialog->secondButton);
        // Declining the retry still calls done, so the flow behind the panel goes on although the
        // save failed.
        EXPECT_EQ(done, 1) << "the other answer finishes";
    }

    // With five numbered slots taken, the panel has to ask. Closing it unanswered leads to the
    // NewGame state with the pause kept, since the new game has no slot to run in.
    TEST_F(SaveSlotsPanelTest, ClosingTheNewGameChoiceWithoutASlotGoesBackToTheNewGame)
    {
        const auto machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("UI"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::InGame));
        // The panel needs a bound machine here, because closing it is expected to change the
        // state.
        panel->BindToState(machine, false, (*machine->get_States())[0]);
        director().PauseGame(true);
        panel->ShowNewGameSlots(Slots({"1", "2", "3", "4", "5"}), {});
        panel->CloseSlots();
        Frame();
        EXPECT_EQ(U(machine->get_CurrentStateName()), "NewGame");
        EXPECT_TRUE(director().IsPausedByInterface);
        EXPECT_FALSE(panel->get_IsShown());
    }

    // With a game running the load list's header offers its back, and the
    // back key takes it too: the list closes and the game comes back. With
    // none the header has no back and the key only closes the list.
    TEST_F(SaveSlotsPanelTest, TheLoadListsHeaderBackAndTheBackKeyLeaveForTheGameOnlyWhileOneRuns)
    {
        const auto machine = TallowinCommonCore::AppStateMachine::Create(mrt::Str("UI"), Game::CreateUiStates(), mrt::Str(Game::UiStateNames::MainMenu));
        panel->BindToState(machine, false, (*machine->get_States())[0]);
        const mrt::Ref<VE::GameObject> headerObject = UiObject("Header", panel->get_gameObject());
        const auto header = headerObject->AddComponent<Game::PanelHeader>();
        header->backButton = ButtonIn(headerObject, "BackButton");
        panel->set_extraWidget(header);
        struct Case
        {
            const char* slot;
            bool viaKey;
            bool backShown;
            const char* state;
        };
        for (const Case& c : {Case{"2", false, true, "InGame"}, Case{"2", true, true, "InGame"}, Case{nullptr, true, false, "MainMenu"}})
        {
            SCOPED_TRACE(std::string(c.slot ? c.slot : "no game") + (c.viaKey ? " by the key" : " by the header"));
            // Earlier cases may have ended in the game, so each one is put back to the main menu
            // first.
            machine->ChangeState(mrt::Str(Game::UiStateNames::MainMenu), nullptr);
            Frame();
            // The label decides whether a game counts as running: with slot "2" the back is
            // offered, with null it is not.
            director().Company->label = c.slot ? mrt::Str(c.slot) : nullptr;
            panel->ShowLoadSlots(Slots({"1"}));
            EXPECT_EQ(header->get_IsBackButtonShown(), c.backShown);
            // Cleared after the list is shown, so that only the sound of going back is counted.
            sound->played.clear();
            if (c.viaKey)
                PressBack(*panel);
            else
                Click(header->backButton);
            Frame();
            EXPECT_FALSE(panel->get_IsShown());
            EXPECT_EQ(U(machine->get_CurrentStateName()), c.state);
            EXPECT_EQ(sound->played.size(), c.backShown ? 1u : 0u) << "the base's back clicks";
        }
    }

    // An autosave row heads the list in each case, as a slot entry when an autosave exists and as
    // a plain row otherwise. Slots 1 to 3 thus give 1 + 3 + 1 = 5 rows with the new-game row,
    // while 1 to 5 give 1 + 5 = 6 without it, as no slot is free.
    TEST_F(SaveSlotsPanelTest, TheLoadListHasTheAutosaveRowTheSlotsAndTheNewGameRowWhileASlotIsFree)
    {
        const struct
        {
            std::vector<const char*> slots;
            size_t rows;
            bool newGameRow;
        } cases[] = {{{"1", "2", "3"}, 5, true}, {{"autosave", "1", "2", "3", "4", "5"}, 6, false}, {{"1", "2", "3", "4", "5"}, 6, false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.rows);
            // Slots of the previous case would otherwise stay in the store and be listed again.
            store->values.clear();
            double time = 100;
            for (const char* key : c.slots)
                store->AddSlot(key, time++);
            panel->ShowLoadSlots(director().GetSaveSlots());
            const auto rows = Rows();
            EXPECT_EQ(rows.size(), c.rows);
            // Only summaries that exist count as entries, so the third case has 6 rows but 5
            // entries.
            EXPECT_EQ(panel->slotEntries->Count(), static_cast<int32_t>(c.slots.size()));
            // Each entry is named by its slot (screen scripts find it so).
            for (const mrt::Ref<Game::SaveSlotEntry>& entry : *panel->slotEntries)
                EXPECT_NE(std::find(c.slots.begin(), c.slots.end(), U(entry->get_gameObject()->get_name())), c.slots.end())
                    << U(entry->get_gameObject()->get_name());
            // Null when the last child is a slot entry, so the check below first tests it and then
            // compares the caption.
            const mrt::Ref<SlotListRow> last = rows.back().row;
            EXPECT_EQ(last && U(last->caption->get_Text()) == U(Game::StaticHelpers::LocaGet(mrt::Str(SlotListRow::kNewGameRowKey))), c.newGameRow);
            panel->Close();
        }
    }

    // Each listed slot is an entry filled from its summary: the autosave
    // named, a numbered slot unnamed, its office level's icon, its marker
    // and its money in the colour of its sign; the main button loads it.
    TEST_F(SaveSlotsPanelTest, EachListedSlotIsAnEntryFilledFromItsSummary)
    {
        const mrt::Ref<Game::SlotSummary> autosave = store->AddSlot("autosave", 200);
        // These changes are made after AddSlot stored its text, so the Put that follows is needed
        // for the panel to see them.
        autosave->cash = 1500;
        autosave->officeLevel = 4;
        store->Put(autosave);
        // Saved far later than the autosave, yet listed below it: the autosave keeps the top
        // whatever the times.
        const mrt::Ref<Game::SlotSummary> second = store->AddSlot("2", 1.8e12);
        // A small negative amount, so the colour has to follow the sign of the value itself;
        // rounded to a whole number it might lose its minus.
        second->cash = -0.5;
        second->audience = 12500;
        second->week = 48;
        second->officeLevel = 2;
        second->revenueShareActive = true;
        store->Put(second);
        panel->ShowLoadSlots(director().GetSaveSlots());
        const auto rows = Rows();
        ASSERT_EQ(rows.size(), 3u) << "the autosave, slot 2 and the new-game row";
        ASSERT_TRUE(rows[0].entry && rows[1].entry && rows[2].row);
        EXPECT_EQ(panel->slotEntries->Count(), 2);

        const struct
        {
            const char* slot;
            std::string name;
            bool negative;
            size_t sprite;
            bool marker;
        } cases[] = {{"autosave", U(Game::StaticHelpers::LocaGet(mrt::Str(SlotListRow::kAutosaveTitleKey))), false, 3, false}, {"2", "", true, 1, true}};
        // Covers the two entries; the third row is the new-game row and has no slot. Office levels
        // 4 and 2 give sprite indices 3 and 1, and the marker follows revenueShareActive, which is
        // set for slot 2 only.
        for (size_t i = 0; i < 2; ++i)
        {
            const auto& c = cases[i];
            SCOPED_TRACE(c.slot);
            const mrt::Ref<SaveSlotEntry> entry = rows[i].entry;
            ASSERT_TRUE(entry->slot);
            EXPECT_EQ(U(entry->slot->slotKey), c.slot);
            EXPECT_EQ(U(entry->nameText->get_Text()), c.name);
            EXPECT_EQ(U(entry->companyNameText->get_Text()), std::string("Studio ") + c.slot);
            const VE::Color money = entry->moneyText->get_Color();
            const VE::Color expected = c.negative ? entry->negativeColor : entry->positiveColor;
            // Compares red, green and blue; alpha is left out.
            EXPECT_TRUE(money.r == expected.r && money.g == expected.g && money.b == expected.b);
            EXPECT_EQ(entry->levelIcon->get_sprite(), levelSprites[c.sprite]) << "the copy's icon, from the copy's own sprite list";
            EXPECT_EQ(entry->marker->get_gameObject()->get_activeSelf(), c.marker);
            EXPECT_TRUE(entry->menuButton->get_gameObject()->get_activeSelf()) << "a listed slot has its menu";
            EXPECT_NE(entry->get_transform()->GetParent(), nullptr);
        }
        // The summary's milliseconds since 1970 on the game's clock are the entry's local ticks.
        EXPECT_EQ(rows[1].entry->slot->savedAt, mrt::DateTime::kUnixEpochTicks + static_cast<int64_t>(1.8e12) * 10000);
        // The summary's audience arrives as the entry's fans, and its week as weekCounter.
        EXPECT_EQ(rows[1].entry->slot->fans, 12500);
        EXPECT_EQ(rows[1].entry->slot->weekCounter, 48);

        Click(rows[1].entry->mainButton);
        EXPECT_EQ(store->loads, (std::vector<std::string>{"2"}));
    }

    // Without an autosave, row 0 is the plain autosave row, so rows 1 and 2 are the two slots. The
    // second tap comes 0.05 s after the first and is refused with a warning; the third comes 0.1 s
    // after that and goes through, which makes two loads.
    TEST_F(SaveSlotsPanelTest, TwoTapsOnARowWithinATenthOfASecondLoadOnce)
    {
        panel->ShowLoadSlots(Slots({"1", "2"}));
        const auto rows = Rows();
        Click(rows[1].entry->mainButton);
        TimedFrame(0.05);
        Click(rows[1].entry->mainButton);
        EXPECT_EQ(store->loads.size(), 1u);
        EXPECT_EQ(CountWith(LogLevel::Warning, "within 0.1 s"), 1);
        TimedFrame(0.1);
        Click(rows[2].entry->mainButton);
        EXPECT_EQ(store->loads.size(), 2u);
    }

    // The last argument asks for the list to come back after a choice. Picking the first copy runs
    // its callback once, then the mode goes from 2, the copy choice, to 1, the load list, and the
    // panel stays shown.
    TEST_F(SaveSlotsPanelTest, TheCopyChoiceWithReopenEndsInTheLoadList)
    {
        // Stores a slot, so the list that opens after the choice has something to show.
        Slots({"1"});
        int cloud = 0;
        panel->ShowCopyChoice(mrt::New<Game::SlotSummary>(), mrt::New<Game::SlotSummary>(), [&] { ++cloud; }, {}, true);
        EXPECT_EQ(panel->mode, 2);
        EXPECT_TRUE(panel->choiceModeObjects->get_activeSelf());
        EXPECT_FALSE(panel->listModeObjects->get_activeSelf());
        EXPECT_FALSE(panel->choiceEntryFirst->menuButton->get_gameObject()->get_activeSelf()) << "a copy is chosen, not handled";
        Click(panel->choiceEntryFirst->mainButton);
        EXPECT_EQ(cloud, 1);
        EXPECT_EQ(panel->mode, 1);
        EXPECT_TRUE(panel->get_IsShown());
        EXPECT_TRUE(panel->listModeObjects->get_activeSelf());
    }

    // Answers every request with the response it holds and keeps the
    // addresses asked for.
    class ScriptedTransport final : public Game::IWebTransport
    {
        MRT_CLASS(ScriptedTransport, Game::IWebTransport)
    public:
        // To be set before the request goes out, because Send answers from it on the spot.
        Game::WebResponse answer;
        std::vector<std::string> asked;
        void Send(const Game::WebRequest& request, Done done) override
        {
            // Method and address are kept as one string, so a test can check both at once.
            asked.push_back(request.method + " " + request.url);
            done(answer);
        }
        static void Bind(mrt::ClassBuilder<ScriptedTransport>&) {}
    };

    // The developers' import downloads the address's text and loads it as a
    // slot load does (into the game, the panel closed); a failed request and
    // a text that does not load each write one error line and load nothing.
    TEST_F(SaveSlotsPanelTest, TheDebugImportLoadsTheDownloadedSaveOrWritesOneErrorLine)
    {
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<ScriptedTransport>("SaveSlotsPanelTest", "ScriptedTransport");
            return true;
        }();
        (void)s_Registered;
        const auto transport = mrt::New<ScriptedTransport>();
        // The current transport is global, so the test sets it back to null at the end; later
        // tests would otherwise get these scripted answers.
        Game::WebTransports::SetCurrent(transport);
        // The company's name tells the two games apart: the text is made under one name, then the
        // running game gets another, so a load shows as a change of name.
        director().Company->name = mrt::Str("Downloaded Games");
        const std::string saved = U(director().SerializeState(director().ToSaveData()));
        director().Company->name = mrt::Str("Running Games");
        EXPECT_EQ(U(panel->debugUrl), SaveSlotsPanel::kDefaultDebugUrl);

        struct Case
        {
            Game::WebResponse answer;
            const char* errorLine;
            const char* company;
        };
        // The successful case comes last because it replaces the running game; the cases before it
        // expect the running company's name to be unchanged.
        const Case cases[] = {
            {Game::WebResponse::NetworkError("refused"), "could not be downloaded: refused", "Running Games"},
            {Game::WebResponse::HttpError(404, "no such save"), "could not be downloaded: no such save", "Running Games"},
            {Game::WebResponse::Ok("not a save"), "the downloaded save did not load", "Running Games"},
            {Game::WebResponse::Ok(saved), nullptr, "Downloaded Games"},
        };
        for (const Case& c : cases)
        {
            panel->ShowLoadSlots(Slots({"1"}));
            Frame();
            // Drops earlier log lines, so the count below covers this import alone.
            logged.clear();
            transport->answer = c.answer;
            panel->debugUrl = mrt::Str("http://127.0.0.1:8080/one.json");
            panel->DebugImport();
            Frame();
            EXPECT_EQ(transport->asked.back(), "GET http://127.0.0.1:8080/one.json");
            // A failing case expects its own error line once. The successful one has no line to
            // look for, so it checks that no error carries the panel's prefix.
            EXPECT_EQ(CountWith(LogLevel::Error, c.errorLine ? c.errorLine : "SaveSlotsPanel:"), c.errorLine ? 1 : 0) << c.answer.body;
            EXPECT_EQ(U(director().Company->name), c.company) << c.answer.body;
            EXPECT_EQ(panel->get_IsShown(), c.errorLine != nullptr) << "a load closes the list";
        }
        Game::WebTransports::SetCurrent(nullptr);
    }

    // Its second button clicks every slot row at once: the double-tap guard
    // lets the first load through and warns about the rest.
    TEST_F(SaveSlotsPanelTest, ClickingEveryRowLoadsTheFirstSlot)
    {
        panel->ShowLoadSlots(Slots({"1", "2", "3"}));
        // Called for the frame it runs, so the rows have woken before they are clicked; its result
        // is not needed.
        Rows();
        Game::ButtonWidget::set_IsLocked(false);
        panel->ClickEveryRow();
        // Of three clicks at the same moment one passes and two are refused. The autosave and
        // new-game rows, listed as well, add no warning.
        EXPECT_EQ(store->loads.size(), 1u);
        EXPECT_EQ(CountWith(LogLevel::Warning, "within 0.1 s"), 2);
    }
}
