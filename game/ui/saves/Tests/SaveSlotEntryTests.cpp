/*
 * Builds a save slot entry and a slot actions popup out of test widgets, drives them through their
 * public calls and reads the widgets back. The fixture wires one entry to its texts, icon, marker
 * and menu button before each test, and the Slot helper supplies the save data it is given. Two
 * recording classes take the place of the menu host and the sound service, so a test can see which
 * calls were made and how often. The popup test leaves the fixture's entry aside and wires its own
 * object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ManagedRuntime/DateTime.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/SoundService.h"
#include "game/ui/saves/SaveSlotEntry.h"
#include "game/GameAssembly.h"

namespace SaveSlotEntryTestsFile
{
    using namespace WidgetTest;
    using Game::SaveSlotEntry;
    using Game::SaveSlotMetadata;
    using Game::SlotActionsPopup;
    using TallowinCommonCore::LogLevel;

    // The entry is never handed this host. The menu test only puts it on a separate object, so the
    // entry has to find it as a component, which is why SetUp registers the class.
    class RecordingMenuHost final : public Game::SaveSlotMenuHost
    {
        MRT_CLASS(RecordingMenuHost, Game::SaveSlotMenuHost)
    public:
        std::vector<std::string> opened;
        void OpenMenu(const mrt::Ref<SaveSlotMetadata>& slot, bool isEmpty) override
        {
            // Key and state share one string: slot 4 opened with isEmpty false becomes "4 saved".
            // Comparing the whole list then checks the slot, its state and the number of openings
            // at once.
            opened.push_back(mrt::ToUtf8(slot->slotKey) + (isEmpty ? " empty" : " saved"));
        }
    };

    // Counts every Play call whatever the sound or its settings, so the popup test depends on a
    // sound being played and not on which one.
    class ClickCounter final : public Game::ISoundService
    {
        MRT_CLASS(ClickCounter, Game::ISoundService)
    public:
        int clicks = 0;
        void Play(const mrt::Ref<mrt::String>&, double, double) override { ++clicks; }
    };

    class SaveSlotEntryTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // Components are found only among the game's scripts.
            static const bool s_Registered = [] {
                // The initialiser of a local static runs once per process, so both classes are
                // registered a single time although SetUp runs before each test.
                mrt::Assembly* game = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                game->Register<RecordingMenuHost>("GameTests", "SlotMenuTestHost");
                game->Register<ClickCounter>("GameTests", "SlotMenuClickCounter");
                return true;
            }();
            (void)s_Registered;
            WidgetFixture::SetUp();
            // Expected texts such as "3 days ago" and "Autosave" depend on this shipped table, so
            // rewording it there can fail these tests.
            resources.LoadEnglish(LanguageTest::ReadShippedLanguage("english"));
            const mrt::Ref<VE::GameObject> go = UiObject("SlotEntry");
            entry = go->AddComponent<SaveSlotEntry>();
            entry->nameText = Text("Name", go);
            entry->companyNameText = Text("Company", go);
            entry->saveTimeText = Text("SaveTime", go);
            entry->audienceText = Text("Audience", go);
            entry->dateText = Text("Date", go);
            entry->moneyText = Text("Money", go);
            entry->levelIcon = UiObject("LevelIcon", go)->AddComponent<VUI::Image>();
            // Four sprites make 1 to 4 the valid office levels; level n shows the sprite at index
            // n - 1.
            for (int i = 0; i < 4; ++i)
                entry->levelSprites->Add(NewSprite());
            entry->marker = UiObject("Marker", go)->get_transform();
            const mrt::Ref<VE::GameObject> menu = ButtonObject("MenuButton");
            menu->get_transform()->SetParent(go->get_transform(), false);
            entry->menuButton = menu->AddComponent<Game::ButtonWidget>();
            entry->menuButton->Awake();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // Takes the values the tests vary and fixes the others: company name, fan count and age of
        // the save.
        static mrt::Ref<SaveSlotMetadata> Slot(const char16_t* key, double cash, double weeks, int32_t level)
        {
            auto m = mrt::New<SaveSlotMetadata>();
            m->slotKey = mrt::Str(key);
            m->companyName = mrt::Str("Alpha Games");
            m->cash = cash;
            m->fans = 12500;
            m->weekCounter = weeks;
            m->officeLevel = level;
            // Three days are 3 * 24 * 3600 = 259200 seconds, turned into ticks. Counting back from
            // the present keeps the relative text at "3 days ago" on whatever day the test runs.
            m->savedAt = mrt::DateTime::get_Now().get_Ticks() - 3 * 24 * 3600 * mrt::DateTime::kTicksPerSecond;
            return m;
        }
        static std::string S(const mrt::Ref<VezozEngine::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }
        // Exact comparison is enough because the text should carry the very colour stored in the
        // entry, with no arithmetic in between.
        static bool Same(VE::Color a, VE::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

        LanguageTest::LanguageResources resources;
        mrt::Ref<SaveSlotEntry> entry;
    };

    TEST_F(SaveSlotEntryTest, ASlotFillsEveryPartOfTheEntry)
    {
        // Week counter 0 is already the first week, hence year 1, month 1, week 1, and office
        // level 2 selects the sprite at index 1.
        entry->SetSlot(Slot(u"2", 123456, 0, 2));
        EXPECT_EQ(S(entry->nameText), "") << "a numbered slot has no name";
        EXPECT_EQ(S(entry->companyNameText), "Alpha Games");
        EXPECT_EQ(S(entry->saveTimeText), "3 days ago");
        EXPECT_EQ(S(entry->dateText), "Year 1, month 1, week 1");
        // Looks only for the word, which leaves the formatting of the 12500 fans open.
        EXPECT_NE(S(entry->audienceText).find("fans"), std::string::npos) << S(entry->audienceText);
        EXPECT_EQ(entry->levelIcon->get_sprite(), (*entry->levelSprites)[1]);
        EXPECT_FALSE(entry->marker->get_gameObject()->get_activeSelf());

        entry->SetSlot(Slot(Game::SaveManager::kRedirectSlotKey, 0, 0, 1));
        EXPECT_EQ(S(entry->nameText), "Autosave");

        // SetSlot(null) keeps every text and forgets the slot.
        entry->SetSlot(nullptr);
        EXPECT_EQ(S(entry->nameText), "Autosave");
        EXPECT_EQ(entry->slot, nullptr);
    }

    TEST_F(SaveSlotEntryTest, MoneyColoursDatesAndLevelsFollowTheirRules)
    {
        // Zero counts as positive. The negative colour starts directly below it, so even -0.5 has
        // to show it.
        const struct
        {
            double cash;
            bool negative;
        } money[] = {{-0.5, true}, {0, false}, {1e6, false}, {-2e6, true}};
        for (const auto& m : money)
        {
            entry->SetMoney(m.cash);
            EXPECT_TRUE(Same(entry->moneyText->get_Color(), m.negative ? entry->negativeColor : entry->positiveColor)) << m.cash;
        }
        // The loop above compares with the entry's own colour fields and would pass whatever they
        // held; these two checks pin one channel of each default.
        EXPECT_NEAR(entry->negativeColor.r, 0.854902f, 1e-6f);
        EXPECT_NEAR(entry->positiveColor.g, 0.780392f, 1e-6f);

        const struct
        {
            // A year has 12 months of 4 weeks, so 48 weeks. The fraction is dropped, not rounded:
            // 47.9 counts as 47, which is 11 full months and 3 weeks, giving month 12, week 4. At
            // 48 the next year begins.
            double weeks;
            const char* date;
        } dates[] = {{0, "Year 1, month 1, week 1"}, {47.9, "Year 1, month 12, week 4"}, {48, "Year 2, month 1, week 1"}};
        for (const auto& d : dates)
        {
            entry->SetSlot(Slot(u"1", 0, d.weeks, 1));
            EXPECT_EQ(S(entry->dateText), d.date) << d.weeks;
        }

        // A valid level comes first so that there is a known sprite to keep; the levels outside 1
        // to 4 must leave it showing.
        entry->SetLevelIcon(3);
        const mrt::Ref<VE::Sprite> shown = entry->levelIcon->get_sprite();
        // Emptied here so that the count below covers the three bad levels alone, one error for
        // each.
        logged.clear();
        for (int32_t level : {0, 5, -1})
        {
            entry->SetLevelIcon(level);
            EXPECT_EQ(entry->levelIcon->get_sprite(), shown) << level;
        }
        EXPECT_EQ(Count(LogLevel::Error), 3);
        // The highest valid level still works after the rejected ones and takes the last sprite.
        entry->SetLevelIcon(4);
        EXPECT_EQ(entry->levelIcon->get_sprite(), (*entry->levelSprites)[3]);
        entry->SetMarker(true);
        EXPECT_TRUE(entry->marker->get_gameObject()->get_activeSelf());
    }

    TEST_F(SaveSlotEntryTest, TheMenuButtonOpensTheSlotsMenuOnceItHasASlot)
    {
        const mrt::Ref<RecordingMenuHost> host = UiObject("Controller")->AddComponent<RecordingMenuHost>();
        // Calls the handler directly while the entry has no slot; the click must then open
        // nothing.
        entry->OnMenuClicked();
        EXPECT_TRUE(host->opened.empty()) << "no slot yet";
        // Setting two slots in a row would show up a second binding: one click would record two
        // openings instead of one.
        entry->SetSlot(Slot(u"3", 0, 0, 1));
        entry->SetSlot(Slot(u"4", 0, 0, 1));
        entry->menuButton->InvokeClick();
        EXPECT_EQ(host->opened, std::vector<std::string>{"4 saved"}) << "one binding, the last slot";
    }

    TEST_F(SaveSlotEntryTest, ThePopupCaptionsItsActionsClosesWithAClickAndIsReCaptionedWhileHidden)
    {
        const mrt::Ref<VE::GameObject> go = UiObject("SlotActions");
        // The object stays inactive while the fields are filled, so the popup first becomes active
        // with all its buttons in place.
        go->SetActive(false);
        const mrt::Ref<SlotActionsPopup> popup = go->AddComponent<SlotActionsPopup>();
        popup->appRoot = Game::AppRoot::Get();
        const mrt::Ref<ClickCounter> sound = mrt::New<ClickCounter>();
        popup->sound = sound;
        const auto button = [&](const char* name) {
            const mrt::Ref<VE::GameObject> b = ButtonObject(name);
            b->get_transform()->SetParent(go->get_transform(), false);
            mrt::Ref<Game::ButtonWidget> w = b->AddComponent<Game::ButtonWidget>();
            w->Awake();
            return w;
        };
        popup->exportButton = button("ExportButton");
        popup->importButton = button("ImportButton");
        popup->deleteButton = button("DeleteButton");
        popup->cancelButton = button("CancelButton");
        popup->closeButton = button("CloseButton");
        const auto caption = [](const mrt::Ref<Game::ButtonWidget>& b) { return mrt::ToUtf8(mrt::As<MTX_CanvasText>(b->get_label())->get_Text()); };

        go->SetActive(true);
        EXPECT_EQ(caption(popup->exportButton), "Send to another device");
        EXPECT_EQ(caption(popup->importButton), "Get from another device");
        EXPECT_EQ(caption(popup->deleteButton), "Delete");
        popup->cancelButton->InvokeClick();
        EXPECT_FALSE(go->get_activeSelf());
        EXPECT_EQ(sound->clicks, 1);

        // Hidden: a language change still re-captions it.
        popup->exportButton->SetText(mrt::Str("stale"));
        go->SetActive(true);
        go->SetActive(false);
        // The text is made stale again after hiding, because showing the popup captions it too.
        // From here only the language change can bring the right caption back.
        popup->exportButton->SetText(mrt::Str("stale"));
        Game::AppRoot::Get()->RaiseLanguageChanged();
        EXPECT_EQ(caption(popup->exportButton), "Send to another device");
        // The root is shared, so its handlers are dropped here to keep this test's popup from
        // being called by later language changes.
        Game::AppRoot::Get()->LanguageChanged.Clear();
    }
}
