/*
 * The notification page is built with a chosen number of switches, and what they show is compared
 * with the options kept in the save manager's persistent data. Make builds and shows the page;
 * taps then change a flag, its marker and the stored value together. Categories count from 1 while
 * the entry list counts from 0, and the helpers do the conversion. Captions and on/off labels are
 * checked apart because they follow a language change at different times.
 */
#include <gtest/gtest.h>

#include "game/ui/pages/NotificationSettingsPage.h"
#include "game/ui/pages/PageTexts.h"
#include "game/ui/pages/Tests/MenuPageTestSupport.h"
#include "managed/text-mesh/components/TextBase.h"

namespace NotificationSettingsPageTestsFile
{
    using namespace PageTest;
    using Game::NotificationSettingsPage;
    using Game::NotificationSwitchEntry;

    class NotificationSettingsPageTest : public PageFixture
    {
    protected:
        // A test may call this twice; the later page then works on the options the earlier one
        // stored, as the save manager stays the same.
        void Make(int entries)
        {
            page = NewPage<NotificationSettingsPage>("Notifications");
            page->sound = sound;
            for (int i = 0; i < entries; ++i)
            {
                const mrt::Ref<VE::GameObject> go = UiObject(("Switch" + std::to_string(i + 1)).c_str(), page->get_gameObject());
                const mrt::Ref<NotificationSwitchEntry> entry = go->AddComponent<NotificationSwitchEntry>();
                entry->caption = UiObject("Caption", go)->AddComponent<MTX_CanvasText>();
                entry->button = Toggle("Button");
                page->switchEntries->Add(entry);
            }
            // The entries are in the list before Init and Show, so the first showing already
            // covers them.
            InitPage(page);
            page->Show(0);
        }
        bool IsOn(int category) { return (*page->switchEntries)[category - 1]->button->selectionMarker->get_activeSelf(); }
        std::string Caption(int category) { return mrt::ToUtf8((*page->switchEntries)[category - 1]->caption->get_Text()); }
        // Takes a category and so hides the fixture's Tap for buttons, which is why that one is
        // called by its full name.
        void Tap(int category) { PageFixture::Tap((*page->switchEntries)[category - 1]->button); }
        // False means either stored as off or not stored; a test that must tell these apart asks
        // ContainsKey as well.
        bool Stored(int category)
        {
            bool value = false;
            return saves->persistentData->options->TryGetValue(category, value) && value;
        }
        mrt::Ref<NotificationSettingsPage> page;
    };

    TEST_F(NotificationSettingsPageTest, AFirstRunShowsAndStoresTheDefaultsOfTheEightCategories)
    {
        Make(8);
        for (int category = 1; category <= 8; ++category)
        {
            // Categories 1 to 4 and 7 start on; 5, 6 and 8 start off.
            const bool expected = category <= 4 || category == 7;
            EXPECT_EQ(IsOn(category), expected) << category;
            EXPECT_EQ(Text((*page->switchEntries)[category - 1]->button), mrt::ToUtf8(mrt::Str(expected ? Game::PageTexts::kSwitchOn : Game::PageTexts::kSwitchOff)));
            ASSERT_TRUE(saves->persistentData->options->ContainsKey(category)) << "the default is stored";
            EXPECT_EQ(Stored(category), expected);
        }
    }

    TEST_F(NotificationSettingsPageTest, TappingASwitchTwiceRestoresItsFlagAndSavesEachTime)
    {
        Make(8);
        // Taken after Make, because the first showing stores defaults and may write too; the
        // difference then counts the two taps alone.
        const int32_t writes = saves->localCopy->writeCount;
        // Category 5 starts off, so the first tap turns it on and the second brings it back.
        Tap(5);
        EXPECT_TRUE(IsOn(5));
        EXPECT_TRUE(Stored(5));
        Tap(5);
        EXPECT_FALSE(IsOn(5));
        EXPECT_FALSE(Stored(5));
        EXPECT_EQ(saves->localCopy->writeCount - writes, 2) << "the persistent record is written on each tap";
        EXPECT_EQ(sound->played.size(), 2u);
    }

    TEST_F(NotificationSettingsPageTest, AShortPageChangesOnlyItsCategoriesAndANinthEntryHasNoCaptionAndIsOn)
    {
        Make(3);
        // Category 3 starts on, so one tap stores it as off. Category 4 also has a default of on,
        // but with three entries nothing asks for it and no key appears.
        Tap(3);
        EXPECT_FALSE(Stored(3));
        EXPECT_FALSE(saves->persistentData->options->ContainsKey(4)) << "no entry reads category 4";

        // Labels exist for 1 to 8; the numbers just outside give an empty text, and so the ninth
        // switch has an empty caption.
        EXPECT_EQ(mrt::ToUtf8(NotificationSettingsPage::GetSwitchLabel(9)), "");
        EXPECT_EQ(mrt::ToUtf8(NotificationSettingsPage::GetSwitchLabel(0)), "");
        page = nullptr;
        Make(9);
        EXPECT_EQ(Caption(9), "");
        EXPECT_TRUE(IsOn(9));
    }

    TEST_F(NotificationSettingsPageTest, ALanguageChangeRecaptionsTheSwitchesButNotTheirStates)
    {
        Make(8);
        DirectorTest::SetText(u"notify_switch_2", "Marktnachrichten");
        DirectorTest::SetText(u"notify_on", "An");
        // Read after the new texts are in place but before the event, so it still holds the old
        // label of category 2, which is on by default.
        const std::string before = Text((*page->switchEntries)[1]->button);
        // The event renews the captions at once, while the on/off label keeps its old text until
        // Show runs again.
        root->RaiseLanguageChanged();
        EXPECT_EQ(Caption(2), "Marktnachrichten");
        EXPECT_EQ(Text((*page->switchEntries)[1]->button), before) << "until the page shows again";
        page->Show(0);
        EXPECT_EQ(Text((*page->switchEntries)[1]->button), "An");
    }
}
