/*
 * Drives the save-slot controller, its slot menu and its transfer dialog through clicks and direct
 * calls, then checks what reached the store, the web transport, the clipboard and the callbacks.
 * The fixture builds a whole screen in code and replaces the outer services with in-memory
 * recorders. The store answers before its call returns, so a test can assert on the line after a
 * click. Most cases use the fixture's one screen; the device-to-device case builds two more, each
 * with its own store and transport, joined by a shared folder and clipboard.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "Runtime/Logging/LogSystem.h"
#include "game/GameAssembly.h"
#include "game/flow/AppRootStartup.h"
#include "game/flow/AppRoot.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/SaveStore.h"
#include "game/services/save/TransferArchive.h"
#include "game/services/save/TransferTexts.h"
#include "game/services/save/WebRequests.h"
#include "game/services/web/ScriptedWebTransport.h"
#include "game/services/web/TransferServiceStandIn.h"
#include "game/ui/saves/SaveSlotController.h"
#include "game/ui/saves/SaveTransferDialog.h"
#include "managed/engine/Animation/AnimationModule.h"
#include "managed/text-mesh/controls/TextInputField.h"
#include "Runtime/Director/Animation/Animator.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "testing/AnimatorControllerInCode.h"

namespace SaveSlotControllerTestsFile
{
    using namespace WidgetTest;
    using Game::SaveSlotController;
    using Game::SaveSlotMetadata;
    using Game::SaveSlotPackage;
    using Game::SaveTransferDialog;

    // A null string prints as "<null>", so an expectation can tell a missing text from an empty
    // one.
    std::string T(const mrt::Ref<mrt::String>& s) { return s ? mrt::ToUtf8(s) : "<null>"; }

    // Slots and keyed texts in memory; every write is journalled, and a
    // slot key may be made to fail.
    class JournalStore final : public Game::ISaveStore
    {
        MRT_CLASS(JournalStore, Game::ISaveStore)
    public:
        // The two maps are separate: Read and Write use values, where the tests look for a slot's
        // metadata, while LoadSlot and SaveSlot use slots, which holds the main text and its
        // parts. The same key, such as "2", can therefore stand in both with different texts.
        std::map<std::string, std::string> values, slots;
        std::vector<std::string> journal;
        // Compared with the full slot key, so a part can fail by itself: "2L2" refuses that part
        // while "2" and "2L1" still succeed.
        std::string failingSlot;
        int flushes = 0;

        // Calls done before returning. An absent slot is reported as a success with a null text,
        // not as a failed load, so part lookups that find nothing do not end an export.
        void LoadSlot(const mrt::Ref<mrt::String>& slot, LoadDone done) override
        {
            auto it = slots.find(T(slot));
            done(true, it == slots.end() ? nullptr : mrt::Str(it->second));
        }
        void SaveSlot(const mrt::Ref<mrt::String>& slot, const mrt::Ref<mrt::String>& text, SaveDone done) override
        {
            // Journalled before the failure check, so a refused write is still listed. That is how
            // a test sees where a run of writes stopped.
            journal.push_back("slot " + T(slot) + "=" + T(text));
            if (T(slot) == failingSlot)
                return done(false);
            // Reached only by accepted writes; a refused one leaves the slot's earlier text as it
            // was.
            slots[T(slot)] = T(text);
            done(true);
        }
        using ISaveStore::LoadSlot;
        using ISaveStore::SaveSlot;
        void Flush() override { ++flushes; }
        bool GetBool(const mrt::Ref<mrt::String>&, bool fallback) override { return fallback; }
        void SetBool(const mrt::Ref<mrt::String>&, bool) override {}
        mrt::Ref<Game::TutorialRecord> GetTutorialRecord() override { return nullptr; }
        void SavePersistentData() override {}
        // Null stands for a key never written; a key that was written empty returns an empty
        // string instead.
        mrt::Ref<mrt::String> Read(const mrt::Ref<mrt::String>& key) override
        {
            auto it = values.find(T(key));
            return it == values.end() ? nullptr : mrt::Str(it->second);
        }
        void Write(const mrt::Ref<mrt::String>& key, const mrt::Ref<mrt::String>& text, bool alsoCloud) override
        {
            // The prefix records the alsoCloud flag, so the expected journal also pins down which
            // writes are meant for the cloud.
            journal.push_back(std::string(alsoCloud ? "write+cloud " : "write ") + T(key) + "=" + T(text));
            values[T(key)] = T(text);
        }
    };

    class RecordingClipboard final : public Game::IClipboard
    {
        MRT_CLASS(RecordingClipboard, Game::IClipboard)
    public:
        std::vector<std::string> texts;
        void SetText(const mrt::Ref<mrt::String>& text) override { texts.push_back(T(text)); }
    };

    // Key and company are pasted in unescaped, so they must hold no quotes or backslashes.
    // std::to_string gives a double six decimals: 5 becomes 5.000000, which is still a valid JSON
    // number.
    std::string MetadataJson(const char* key, const char* company, double cash)
    {
        return std::string("{\"slotKey\":\"") + key + "\",\"companyName\":\"" + company + "\",\"cash\":" + std::to_string(cash) +
               ",\"fans\":10,\"weekCounter\":5,\"officeLevel\":1}";
    }

    // The save-slot screen's transfer part: a controller with its menu,
    // its dialog and the web requests among its children.
    class SaveSlotControllerTest : public WidgetFixture
    {
    protected:
        // Runs before each test and builds a fresh store, transport, clipboard and screen, so no
        // journal or request carries over from one test to the next.
        void SetUp() override
        {
            // The registry outlives a single test while SetUp runs for each one. The static
            // initialiser makes the registration happen once per process, and it must come before
            // the first mrt::New of these classes.
            static const bool s_Registered = [] {
                mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                game->Register<JournalStore>("GameTests", "TransferJournalStore");
                game->Register<RecordingClipboard>("GameTests", "TransferRecordingClipboard");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            // The tests compare captions with English wording such as "Replace", so the language
            // table has to be loaded before the screen is built.
            resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
            store = mrt::New<JournalStore>();
            fake = mrt::New<Game::ScriptedWebTransport>();
            // Must exist before MakeScreen, which hands this member to the dialog. With a null
            // clipboard the dialog would use the system one.
            clipboard = mrt::New<RecordingClipboard>();
            screen = MakeScreen("SaveSlots", store, fake);
            controller = screen->GetComponent<SaveSlotController>();
            // The fixture never assigns the controller's dialog or menu itself. They are there to
            // read only because MakeScreen has already activated the screen and run a frame.
            dialog = controller->dialog;
            controller->refreshSlots = [this] { ++refreshes; };
            controller->loadSlot = [this](mrt::Ref<mrt::String> key) { loaded.push_back(T(key)); };
            // Answers yes at once, so a click on the delete button runs right through to the
            // writes without a prompt.
            controller->confirm = [this](mrt::Ref<mrt::String>, mrt::Ref<mrt::String>, mrt::Function<void()> yes) { yes(); };
        }

        // Awake is called by hand because MakeScreen builds its buttons while the screen root is
        // still inactive.
        mrt::Ref<Game::ButtonWidget> Button(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = ButtonObject(name);
            go->get_transform()->SetParent(parent->get_transform(), false);
            mrt::Ref<Game::ButtonWidget> b = go->AddComponent<Game::ButtonWidget>();
            b->Awake();
            return b;
        }
        // The main button gets no Animator here. The highlight test adds one to the entries it
        // watches and leaves the incoming entry without, to cover that case as well.
        mrt::Ref<Game::SaveSlotEntry> Entry(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            const mrt::Ref<VE::GameObject> go = UiObject(name, parent);
            mrt::Ref<Game::SaveSlotEntry> e = go->AddComponent<Game::SaveSlotEntry>();
            e->companyNameText = UiObject("Company", go)->AddComponent<MTX_CanvasText>();
            e->mainButton = Button("MainButton", go);
            e->levelSprites->Add(NewSprite());
            return e;
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }

        // Builds one complete screen. The store and transport are parameters so that two screens
        // can act as two devices, while the clipboard is the fixture's own and shared by all of
        // them.
        mrt::Ref<VE::GameObject> MakeScreen(const char* name, const mrt::Ref<JournalStore>& saves, const mrt::Ref<Game::IWebTransport>& transport)
        {
            const mrt::Ref<VE::GameObject> root = UiObject(name);
            // Kept inactive while components are added and references wired, so that nothing
            // starts with half of its fields set. The root is activated only at the end.
            root->SetActive(false);
            const mrt::Ref<SaveSlotController> c = root->AddComponent<SaveSlotController>();
            c->saveManager = saves;

            const mrt::Ref<VE::GameObject> menuObject = UiObject("SlotActions", root);
            const mrt::Ref<Game::SlotActionsPopup> menu = menuObject->AddComponent<Game::SlotActionsPopup>();
            menu->titleText = Text("Title", menuObject);
            menu->exportButton = Button("ExportButton", menuObject);
            menu->importButton = Button("ImportButton", menuObject);
            menu->deleteButton = Button("DeleteButton", menuObject);

            const mrt::Ref<VE::GameObject> d = UiObject("TransferDialog", root);
            const mrt::Ref<SaveTransferDialog> dlg = d->AddComponent<SaveTransferDialog>();
            dlg->titleText = Text("Title", d);
            dlg->subtitleText = Text("Subtitle", d);
            dlg->confirmButton = Button("ConfirmButton", d);
            dlg->cancelButton = Button("CancelButton", d);
            dlg->messageText = Text("Message", d);
            dlg->codeCaption = Text("CodeCaption", d);
            dlg->busyIndicator = UiObject("Busy", d);
            dlg->singleEntry = Entry("SingleEntry", d);
            dlg->checkbox = d->AddComponent<Game::SelectableButtonWidget>();
            {
                const mrt::Ref<VE::GameObject> box = ButtonObject("Checkbox");
                box->get_transform()->SetParent(d->get_transform(), false);
                dlg->checkbox = box->AddComponent<Game::SelectableButtonWidget>();
                dlg->checkbox->Awake();
                dlg->checkbox->selectionMarker = UiObject("Check", box);
            }
            dlg->checkboxLabel = Text("CheckboxLabel", d);
            // Both entries of the pair sit under this container, so hiding it hides them together.
            // The tests therefore check the container rather than the two entries.
            dlg->pairContainer = UiObject("Pair", d);
            dlg->existingEntry = Entry("Existing", dlg->pairContainer);
            dlg->incomingEntry = Entry("Incoming", dlg->pairContainer);
            dlg->warningObject = UiObject("Warning", d);
            dlg->codeFrame = UiObject("CodeFrame", d);
            dlg->codeText = Text("Code", dlg->codeFrame);
            // The field and its label are set up before the input widget is added and woken,
            // because the widget works on the field beside it; TypeCode later reaches that same
            // field through GetField.
            const mrt::Ref<VE::GameObject> input = UiObject("CodeInput", dlg->codeFrame);
            const mrt::Ref<VezozEngine::TextMesh::MTX_TextInputField> field = input->AddComponent<VezozEngine::TextMesh::MTX_TextInputField>();
            field->set_Label(Text("Text", input));
            dlg->codeInput = input->AddComponent<Game::TextInputWidget>();
            dlg->codeInput->Awake();
            // Replaces the system clipboard, which keeps a test run from overwriting what the user
            // has copied and lets the tests read the code that was put there.
            dlg->clipboard = clipboard;
            dlg->controller = c;

            // Each screen has its own web requests object, so a test with two screens can give
            // each a transport of its own.
            const mrt::Ref<Game::WebRequests> web = UiObject("WebRequests", root)->AddComponent<Game::WebRequests>();
            web->transport = transport;
            root->SetActive(true);
            // One frame lets the components do their first-frame work. The menu, which nothing
            // here hides, is expected to be hidden once this is done.
            Frame();
            return root;
        }

        // An unsaved slot carries only its key; its company name stays null. OpenMenu takes
        // emptiness as a separate argument, so callers must pass a flag that agrees with this one.
        static mrt::Ref<SaveSlotMetadata> Slot(const char* key, bool saved = true)
        {
            auto m = mrt::New<SaveSlotMetadata>();
            m->slotKey = mrt::Str(key);
            if (saved)
                m->companyName = mrt::Str("Alpha Games");
            return m;
        }
        // Reads the object's own flag and ignores its parents. An entry inside a hidden container
        // still counts as shown here.
        static bool Shown(const mrt::Ref<VE::Component>& c) { return c->get_gameObject()->get_activeSelf(); }
        // Sets the text directly and runs no frame, so work done in the dialog's Update, such as
        // dropping a pasted prefix, has not happened yet.
        void TypeCode(const char* text) { dialog->codeInput->GetField()->set_Text(mrt::Str(text)); }
        std::string Caption(const mrt::Ref<Game::ButtonWidget>& b) { return T(mrt::As<MTX_CanvasText>(b->get_label())->get_Text()); }

        LanguageTest::LanguageResources resources;
        mrt::Ref<JournalStore> store;
        mrt::Ref<Game::ScriptedWebTransport> fake;
        mrt::Ref<RecordingClipboard> clipboard;
        mrt::Ref<VE::GameObject> screen;
        mrt::Ref<SaveSlotController> controller;
        mrt::Ref<SaveTransferDialog> dialog;
        int refreshes = 0;
        std::vector<std::string> loaded;
    };

    // IsValidCode takes its text by reference and rewrites it: blanks around it are trimmed, then
    // a missing prefix is added. Nine characters plus the three of "VZ-" make the required twelve,
    // while eight give eleven and ten give thirteen. A rejected code is rewritten too, but blank
    // input becomes empty and gets no prefix.
    TEST(SaveSlotCodes, APrefixIsAddedWhenMissingAndOnlyTwelveCharactersPass)
    {
        const struct
        {
            const char* typed;
            bool valid;
            const char* after;
        } cases[] = {
            {"000000001", true, "VZ-000000001"},
            {"  000000001 ", true, "VZ-000000001"},
            {"VZ-000000001", true, "VZ-000000001"},
            {"00000001", false, "VZ-00000001"},
            {"0000000001", false, "VZ-0000000001"},
            {"   ", false, ""},
            {"", false, ""},
        };
        for (const auto& c : cases)
        {
            mrt::Ref<mrt::String> text = mrt::Str(c.typed);
            EXPECT_EQ(SaveSlotController::IsValidCode(text), c.valid) << c.typed;
            EXPECT_EQ(T(text), c.after) << c.typed;
        }
        // A null text is refused rather than trimmed or prefixed.
        mrt::Ref<mrt::String> none;
        EXPECT_FALSE(SaveSlotController::IsValidCode(none));
    }

    // An empty slot has nothing to export or delete, and the special slot cannot be imported into,
    // so an empty special slot offers no button at all although the menu still opens.
    TEST_F(SaveSlotControllerTest, TheMenuOffersWhatTheSlotAllows)
    {
        const mrt::Ref<Game::SlotActionsPopup> menu = controller->slotMenu;
        EXPECT_FALSE(Shown(menu)) << "hidden at start";
        const struct
        {
            const char* key;
            bool isEmpty;
            bool exportShown, importShown, deleteShown;
        } cases[] = {
            {"2", false, true, true, true},
            {"3", true, false, true, false},
            {"special", true, false, false, false},
            {"special", false, true, false, true},
        };
        // The rows run on one controller without a reset, so each OpenMenu must set all three
        // buttons again. The last row needs export and delete back after the row before it hid
        // them.
        for (const auto& c : cases)
        {
            controller->OpenMenu(Slot(c.key, !c.isEmpty), c.isEmpty);
            EXPECT_TRUE(Shown(menu));
            EXPECT_EQ(Shown(menu->exportButton), c.exportShown) << c.key << c.isEmpty;
            EXPECT_EQ(Shown(menu->importButton), c.importShown) << c.key << c.isEmpty;
            EXPECT_EQ(Shown(menu->deleteButton), c.deleteShown) << c.key << c.isEmpty;
            // The dialog learns the slot key as soon as the menu opens, before a transfer is
            // chosen.
            EXPECT_EQ(T(dialog->slotKey), c.key);
        }
        controller->OpenMenu(Slot("3", false), true);
        // For an empty slot the menu's title is the wording of the import option.
        EXPECT_EQ(T(menu->titleText->get_Text()), "Get from another device");
    }

    // Deleting means writing empty texts: first the metadata, also to the cloud, then the main
    // text, then parts L1 to L4. The order matters because a failure ends the run where it
    // happens.
    TEST_F(SaveSlotControllerTest, DeletingEmptiesMetadataSlotAndPartsInTurnAndStopsAtTheFirstFailure)
    {
        controller->OpenMenu(Slot("2"), false);
        controller->slotMenu->deleteButton->InvokeClick();
        EXPECT_EQ(store->journal, (std::vector<std::string>{"write+cloud 2=", "slot 2=", "slot 2L1=", "slot 2L2=", "slot 2L3=", "slot 2L4="}));
        EXPECT_EQ(store->flushes, 1);
        EXPECT_EQ(refreshes, 1);

        store->journal.clear();
        // The third slot write is refused, so the journal ends with 2L2, and 2L3 and 2L4 are never
        // tried. The flush count stays at the 1 left by the first delete.
        store->failingSlot = "2L2";
        controller->DeleteSelected();
        EXPECT_EQ(store->journal, (std::vector<std::string>{"write+cloud 2=", "slot 2=", "slot 2L1=", "slot 2L2="}));
        EXPECT_EQ(store->flushes, 1) << "a failed delete is not flushed";
        EXPECT_EQ(refreshes, 2) << "but the list is refreshed";
    }

    // The special slot's main text names slot 2, so its parts are read from 2L1 to 2L4 and not
    // from keys built on "special".
    TEST_F(SaveSlotControllerTest, ExportingTheSpecialSlotTakesThePartsOfTheSlotItNames)
    {
        store->values["special"] = MetadataJson("special", "Alpha Games", 5);
        store->slots["special"] = MetadataJson("2", "Alpha Games", 5);
        store->slots["2L1"] = "one";
        store->slots["2L3"] = "three";
        controller->OpenMenu(Slot("special"), false);
        controller->slotMenu->exportButton->InvokeClick();
        EXPECT_EQ(dialog->mode, SaveTransferDialog::ConfirmExport);
        // The box is unchecked on entering ConfirmExport, so it is ticked before the confirm
        // click.
        dialog->checkbox->InvokeClick();
        dialog->confirmButton->InvokeClick();
        ASSERT_EQ(fake->sent.size(), 1u);
        // The scripted transport has been given no reply, so the dialog stays in its waiting mode
        // and the request can be examined.
        EXPECT_EQ(dialog->mode, SaveTransferDialog::Exporting);
        std::vector<Game::TransferArchive::Entry> entries;
        std::string error;
        ASSERT_TRUE(Game::TransferArchive::Read(fake->sent[0].form.at(0).value, entries, error));
        // Two entries come first, then one for each part that exists. With only L1 and L3 stored
        // that makes four, and the absent L2 and L4 take no place in the archive.
        ASSERT_EQ(entries.size(), 4u);
        EXPECT_EQ(entries[2], (Game::TransferArchive::Entry{"L1", "one"}));
        EXPECT_EQ(entries[3], (Game::TransferArchive::Entry{"L3", "three"}));

        // The special slot naming itself has nothing to send.
        store->slots["special"] = MetadataJson("special", "Alpha Games", 5);
        // Emptied so that a request left from the first export cannot be taken for a new one.
        fake->sent.clear();
        controller->Export();
        EXPECT_TRUE(fake->sent.empty());
        EXPECT_EQ(dialog->mode, SaveTransferDialog::ExportFailed);
        EXPECT_EQ(T(dialog->message), T(mrt::Str(SaveSlotController::kSelfRedirect)));
    }

    // Moving a package to another key changes the slotKey at the top level and inside progress,
    // and leaves members the game does not know as they were. The import also writes an imported
    // flag into options, creating that record at the end if the text has none.
    TEST_F(SaveSlotControllerTest, ImportRetargetsEveryTextAndAFailedWriteLoadsNothing)
    {
        auto package = mrt::New<SaveSlotPackage>();
        package->metadata = mrt::Str(MetadataJson("2", "Alpha Games", 123456));
        package->mainText = mrt::Str("{\"slotKey\":\"2\",\"progress\":{\"slotKey\":\"2\",\"seen\":[1,2]},\"unknownMember\":{\"kept\":true}}");
        package->part1 = mrt::Str("{\"slotKey\":\"2\"}");
        // The last argument comes out inverted in the saved text: true here gives
        // "imported":false, and the later call with false gives "imported":true.
        controller->Import(mrt::Str("3"), package, true);
        EXPECT_EQ(loaded, std::vector<std::string>{"3"});
        const std::string main = store->slots.at("3");
        EXPECT_EQ(main, "{\"slotKey\":\"3\",\"progress\":{\"slotKey\":\"3\",\"seen\":[1,2]},\"unknownMember\":{\"kept\":true},"
                        "\"options\":{\"imported\":false}}");
        EXPECT_NE(store->slots.at("3L1").find("\"slotKey\":\"3\""), std::string::npos);
        EXPECT_EQ(store->slots.at("3L3"), "") << "a missing part is written empty";
        // The metadata is retargeted as well; it was "2" in the package and must now name the slot
        // it is stored under.
        EXPECT_EQ(controller->ParseMetadata(mrt::Str(store->values.at("3")))->slotKey->View(), u"3");

        loaded.clear();
        // The write of part 4L2 is refused. The main text is in the store all the same, as the
        // last check shows, but the slot must not be loaded with its parts incomplete.
        store->failingSlot = "4L2";
        controller->Import(mrt::Str("4"), package, false);
        EXPECT_TRUE(loaded.empty());
        EXPECT_EQ(refreshes, 1);
        EXPECT_NE(store->slots.at("4").find("\"imported\":true"), std::string::npos);
    }

    // The metadata is parsed before anything is written, so a broken download ends in ImportFailed
    // with an empty journal and the target slot untouched.
    TEST_F(SaveSlotControllerTest, ADownloadWhoseMetadataDoesNotParseWritesNothing)
    {
        controller->OpenMenu(Slot("3", false), true);
        auto package = mrt::New<SaveSlotPackage>();
        package->metadata = mrt::Str("{not json");
        package->mainText = mrt::Str("{}");
        controller->ShowDownload(package);
        EXPECT_EQ(dialog->mode, SaveTransferDialog::ImportFailed);
        EXPECT_TRUE(store->journal.empty());
        // A text that is empty or is not a JSON object is returned unchanged, since there is no
        // record in which to set a key.
        EXPECT_EQ(T(SaveSlotController::RetargetSave(mrt::Str(""), mrt::Str("3"), true)), "");
        EXPECT_EQ(T(SaveSlotController::RetargetSave(mrt::Str("[1]"), mrt::Str("3"), true)), "[1]");
        // An existing member keeps its place and a missing one is appended, which is why slotKey
        // comes last here. Here the last argument is the imported flag itself, not its inverse as
        // in Import.
        EXPECT_EQ(T(SaveSlotController::RetargetSave(mrt::Str("{\"progress\":null,\"options\":{\"other\":2}}"), mrt::Str("3"), true)),
                  "{\"progress\":null,\"options\":{\"other\":2,\"imported\":true},\"slotKey\":\"3\"}")
            << "a missing nested record stays missing; the options record keeps its members";
    }

    // With no store the export, delete and import calls must return before any request, load or
    // refresh.
    TEST_F(SaveSlotControllerTest, AControllerWithoutItsStoreSaysSoAndTouchesNothing)
    {
        controller->saveManager = nullptr;
        controller->OpenMenu(Slot("2"), false);
        controller->Export();
        controller->DeleteSelected();
        controller->Import(mrt::Str("2"), mrt::New<SaveSlotPackage>(), true);
        EXPECT_TRUE(fake->sent.empty());
        EXPECT_TRUE(loaded.empty());
        EXPECT_EQ(refreshes, 0);
        // ConfirmExport is also the value mode starts with, so finding it here shows that Export
        // did not move on to Exporting or ExportFailed.
        EXPECT_EQ(dialog->mode, SaveTransferDialog::ConfirmExport) << "no mode was entered";
    }

    // Calls the dialog's setters directly, without the controller's flow. The steps build on each
    // other, as the text, tick and slots set earlier stay until a later step changes them.
    TEST_F(SaveSlotControllerTest, TheDialogFollowsItsModes)
    {
        dialog->get_gameObject()->SetActive(true);
        // Modes 1 and 5: waiting, no subtitle, confirm only shakes.
        for (int32_t m : {SaveTransferDialog::Exporting, SaveTransferDialog::Importing})
        {
            dialog->SetMode(m);
            EXPECT_FALSE(Shown(dialog->subtitleText)) << m;
            EXPECT_TRUE(dialog->busyIndicator->get_activeSelf()) << m;
            EXPECT_FALSE(dialog->CanConfirm()) << m;
            dialog->confirmButton->InvokeClick();
            EXPECT_EQ(dialog->mode, m);
        }
        // Only mode 6 checks the box.
        for (int32_t m = 0; m < 8; ++m)
        {
            dialog->SetMode(m);
            EXPECT_EQ(dialog->checked, m == SaveTransferDialog::ConfirmImport) << m;
        }
        // Mode 4: checked and twelve characters with the prefix.
        dialog->SetMode(SaveTransferDialog::EnterCode);
        // Nine characters are enough, as the prefix is added for the check. The box is still clear
        // from entering EnterCode, so the tick is the one thing missing.
        TypeCode("000000001");
        EXPECT_FALSE(dialog->CanConfirm()) << "not checked";
        dialog->checkbox->InvokeClick();
        EXPECT_TRUE(dialog->CanConfirm());
        TypeCode("00000001");
        EXPECT_FALSE(dialog->CanConfirm());
        // A pasted full code loses its prefix on the next frame.
        TypeCode("VZ-000000001");
        // Update drops the prefix from the field and brings the confirm button up to date. The
        // button becomes usable because the box is still ticked from the earlier click.
        dialog->Update();
        EXPECT_EQ(T(dialog->codeInput->GetText()), "000000001");
        EXPECT_TRUE(dialog->confirmButton->IsInteractable());

        // Mode 2: the code without its prefix on screen, with it on the clipboard.
        dialog->SetCode(mrt::Str("VZ-000000001"));
        dialog->SetMode(SaveTransferDialog::ShowCode);
        EXPECT_EQ(T(dialog->codeText->get_Text()), "000000001");
        EXPECT_TRUE(Shown(dialog->codeText));
        ASSERT_FALSE(clipboard->texts.empty());
        EXPECT_EQ(clipboard->texts.back(), "VZ-000000001");

        // Mode 6: one entry and the import caption, or both and the replace caption.
        auto extra = Slot("2");
        dialog->SetSlot(extra);
        dialog->SetOtherSlot(nullptr);
        dialog->SetMode(SaveTransferDialog::ConfirmImport);
        EXPECT_TRUE(Shown(dialog->singleEntry));
        EXPECT_FALSE(dialog->pairContainer->get_activeSelf());
        EXPECT_EQ(Caption(dialog->confirmButton), "Get from another device");
        EXPECT_FALSE(dialog->warningObject->get_activeSelf());
        // Changes the same metadata object the dialog already holds. The SetOtherSlot call that
        // follows is what makes the dialog look at it again, without a new SetMode.
        extra->extraContent = mrt::New<mrt::List<mrt::Ref<mrt::Object>>>();
        extra->extraContent->Add(mrt::New<SaveSlotMetadata>());
        dialog->SetOtherSlot(Slot("3"));
        EXPECT_FALSE(Shown(dialog->singleEntry));
        EXPECT_TRUE(dialog->pairContainer->get_activeSelf());
        EXPECT_EQ(Caption(dialog->confirmButton), "Replace");
        EXPECT_TRUE(dialog->warningObject->get_activeSelf());
        EXPECT_FALSE(dialog->existingEntry->get_MainButton()->IsInteractable()) << "entries only show";
        // Both slots and the extra content are still set, so it is the mode alone that hides the
        // warning here.
        dialog->SetMode(SaveTransferDialog::ConfirmExport);
        EXPECT_FALSE(dialog->warningObject->get_activeSelf());
    }

    // Every slot the dialog shows is highlighted through its entry button's
    // animator; an entry it does not show keeps its look, and an entry
    // button without an animator is only made display-only.
    TEST_F(SaveSlotControllerTest, TheDialogHighlightsTheEntriesItShows)
    {
        using testing_controllers::ControllerInCode;
        const std::string lit = SaveTransferDialog::kEntryHighlightParameter;
        // A controller with two states, Plain and Lit, and a bool that leads to Lit. The bool's
        // name is taken from the dialog's constant, so the test follows it if it is renamed.
        ControllerInCode look({{lit, kValueBool}}, {{"Plain"}, {"Lit"}}, {{lit, "Lit"}}, {});
        AnimatorController* controller = look.Create("Highlight");
        ASSERT_NE(controller, nullptr);
        const auto animated = [&](const mrt::Ref<Game::SaveSlotEntry>& entry) {
            const mrt::Ref<VezozEngine::Animator> animator = entry->get_MainButton()->get_gameObject()->AddComponent<VezozEngine::Animator>();
            animator->set_runtimeAnimatorController(
                mrt::As<VezozEngine::RuntimeAnimatorController>(mrt::Ref<mrt::Object>(ScriptingWrapperForObject(controller).Get())));
            return animator;
        };
        // Runs four frames of 0.02 seconds, 0.08 in all, so that a changed bool has time to move
        // the animator before its state is compared by name hash.
        const auto highlighted = [](const mrt::Ref<VezozEngine::Animator>& animator) {
            for (int i = 0; i < 4; ++i)
                testing_controllers::DirectorAnimationFrame(0.02f);
            return animator->GetCurrentStateInfo(0).m_Name == VezozEngine::Animator::StringToHash(mrt::Str(u"Lit"));
        };
        const mrt::Ref<VezozEngine::Animator> single = animated(dialog->singleEntry);
        const mrt::Ref<VezozEngine::Animator> existing = animated(dialog->existingEntry);
        dialog->get_gameObject()->SetActive(true);
        // Taken before a slot is set, to show that Lit is not simply the state the animator starts
        // in.
        EXPECT_FALSE(highlighted(single));

        dialog->SetSlot(Slot("1"));
        dialog->SetMode(SaveTransferDialog::ConfirmExport);
        EXPECT_TRUE(highlighted(single));
        EXPECT_FALSE(dialog->singleEntry->get_MainButton()->IsInteractable());
        EXPECT_FALSE(highlighted(existing)) << "the pair is hidden";

        // The other slot is what brings up the pair; with it null, ConfirmImport would show the
        // single entry.
        dialog->SetOtherSlot(Slot("3"));
        dialog->SetMode(SaveTransferDialog::ConfirmImport);
        EXPECT_TRUE(highlighted(existing));
        EXPECT_FALSE(dialog->incomingEntry->get_MainButton()->IsInteractable()) << "no animator: display-only all the same";
    }

    TEST_F(SaveSlotControllerTest, ASlotMovesFromOneDataFolderToAnotherThroughTheTransferFolder)
    {
        // The process id keeps test processes running at the same time apart. They would otherwise
        // share a folder in which both expect the first counted code.
        const std::string folder = testing::TempDir() + "vz-transfer-" + std::to_string(::getpid());
        const auto service = [&folder] {
            auto s = mrt::New<Game::TransferServiceStandIn>();
            s->shape = {Game::WebRequests::addressPattern, Game::TransferTexts::kUploadEndpoint, Game::TransferTexts::kLookupEndpoint,
                        Game::TransferTexts::kCodeField, "VZ-", 12};
            s->folder = folder;
            // Counted codes make the first upload's code predictable, VZ-000000001, which the test
            // expects below.
            s->countedCodes = true;
            return s;
        };
        // Device A: slot 2 holds Alpha Games.
        const mrt::Ref<JournalStore> a = mrt::New<JournalStore>();
        a->values["2"] = MetadataJson("2", "Alpha Games", 123456);
        a->slots["2"] = "{\"slotKey\":\"2\",\"company\":{\"name\":\"Alpha Games\",\"cash\":123456}}";
        const mrt::Ref<VE::GameObject> screenA = MakeScreen("DeviceA", a, service());
        const mrt::Ref<SaveSlotController> ca = screenA->GetComponent<SaveSlotController>();
        ca->OpenMenu(Slot("2"), false);
        ca->slotMenu->exportButton->InvokeClick();
        ca->dialog->checkbox->InvokeClick();
        ca->dialog->confirmButton->InvokeClick();
        ASSERT_EQ(ca->dialog->mode, SaveTransferDialog::ShowCode) << T(ca->dialog->message);
        ASSERT_FALSE(clipboard->texts.empty());
        const std::string code = clipboard->texts.back();
        EXPECT_EQ(code, "VZ-000000001");

        // Device B: slot 3 is empty; the code is typed without its prefix.
        const mrt::Ref<JournalStore> b = mrt::New<JournalStore>();
        const mrt::Ref<VE::GameObject> screenB = MakeScreen("DeviceB", b, service());
        const mrt::Ref<SaveSlotController> cb = screenB->GetComponent<SaveSlotController>();
        std::vector<std::string> loadedB;
        // SetUp put its recording callbacks on its own controller only, so a screen built here
        // needs a load callback of its own.
        cb->loadSlot = [&loadedB](mrt::Ref<mrt::String> key) { loadedB.push_back(T(key)); };
        cb->OpenMenu(Slot("3", false), true);
        cb->slotMenu->importButton->InvokeClick();
        // Skips the three characters of "VZ-", leaving 000000001 as a player would type it.
        cb->dialog->codeInput->GetField()->set_Text(mrt::Str(code.substr(3)));
        cb->dialog->checkbox->InvokeClick();
        cb->dialog->confirmButton->InvokeClick();
        ASSERT_EQ(cb->dialog->mode, SaveTransferDialog::ConfirmImport) << T(cb->dialog->message);
        EXPECT_EQ(T(cb->dialog->slot->companyName), "Alpha Games");
        // Slot 3 is empty, so there is nothing to replace and the dialog has no second slot to
        // compare with.
        EXPECT_EQ(cb->dialog->otherSlot, nullptr);
        // No click on the checkbox is needed this time, as entering ConfirmImport ticks it. The
        // earlier confirm fetched the slot; this one writes and loads it.
        cb->dialog->confirmButton->InvokeClick();
        EXPECT_EQ(loadedB, std::vector<std::string>{"3"});
        EXPECT_EQ(T(SaveSlotController::ParseMetadata(mrt::Str(b->values.at("3")))->slotKey), "3");
        // The cash shows that A's data arrived, and the slotKey that it was rewritten from 2 to 3
        // on the way in.
        EXPECT_NE(b->slots.at("3").find("\"cash\":123456"), std::string::npos);
        EXPECT_NE(b->slots.at("3").find("\"slotKey\":\"3\""), std::string::npos);
        std::error_code ec;
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up cannot fail the test.
        std::filesystem::remove_all(folder, ec);
    }
}

namespace SaveSlotControllerTestsFile
{
    // The overlay as the screen shows and hides it.
    class RecordingOverlay final : public Game::IOverlayPanel
    {
        MRT_CLASS(RecordingOverlay, Game::IOverlayPanel)
    public:
        std::vector<bool> changes;
        // Follows from the last recorded change; before the first one the overlay counts as
        // hidden.
        bool IsShown() override { return !changes.empty() && changes.back(); }
        void SetShown(bool shown, bool) override { changes.push_back(shown); }
    };

    // A delete runs under the busy overlay: shown before the first write,
    // gone once it ended, whether it ended well or not.
    TEST_F(SaveSlotControllerTest, ADeleteRunsUnderTheBusyOverlay)
    {
        // Static for the same reason as in SetUp: the class is registered once even if the test is
        // repeated in one process.
        static const bool s_Registered = [] {
            mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<RecordingOverlay>("GameTests", "SlotsRecordingOverlay");
            return true;
        }();
        (void)s_Registered;
        const mrt::Ref<Game::AppRoot>& root = Game::AppRoot::Get();
        ASSERT_TRUE(root);
        // The application root is shared by the whole process, so its panel host is kept here and
        // put back at the end for the tests that follow.
        const mrt::Ref<Game::IPanelHost> before = root->Panels;
        auto host = mrt::New<Game::RootPanelHost>();
        auto overlay = mrt::New<RecordingOverlay>();
        // Registered under the interface type, the type by which the overlay has to be found,
        // rather than under its own class.
        host->Register(overlay, mrt::TypeOf<Game::IOverlayPanel>::Get());
        root->Panels = host;

        controller->OpenMenu(Slot("2"), false);
        controller->DeleteSelected();
        EXPECT_EQ(overlay->changes, (std::vector<bool>{true, false}));
        // The delete now stops at the first part. A second true and false pair must still be
        // added, as an overlay left up would block the screen after a failed delete.
        store->failingSlot = "2L1";
        controller->DeleteSelected();
        EXPECT_EQ(overlay->changes, (std::vector<bool>{true, false, true, false}));
        root->Panels = before;
    }
}
