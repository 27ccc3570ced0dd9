/*
 * Checks how a notification is built, split into pages, applied to a company, saved as JSON and
 * shown again after a language switch. The first fixture supplies the engine and string helpers;
 * the second adds an English and a German table, for texts that carry a record of how they were
 * made. The language tests run in a fixed order: make the texts in English, save and load if the
 * case needs it, switch the language, then rebuild or apply. The application root, the log sink
 * and the current language are shared state, so tests that change them depend on the fixtures and
 * on local guards to put them back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Platform/JsonSerializer/JsonSerializer.h"
#include "Platform/ManagedRuntime/CoreLibrary.h"
#include "game/foundation/core/Tests/GameTestSupport.h"
#include "game/foundation/core/Tests/LanguageTableSupport.h"
#include "game/model/Tests/ModelTestSupport.h"
#include "game/model/company/Company.h"
#include "game/model/company/CompanyProgress.h"
#include "game/model/messages/Notification.h"
#include "game/flow/AppRoot.h"
#include "game/model/root/FollowUpNews.h"

// This file's own names: its test program compiles as one unit.
namespace NotificationTestsFile
{

using Game::Notification;

namespace
{
    // Stands in for the news catalog and counts the calls, so a test can tell one scheduled
    // follow-up from none or two.
    class CountingNews final : public Game::IFollowUpNews
    {
        MRT_CLASS(CountingNews, Game::IFollowUpNews)
    public:
        void ScheduleFollowUpNews() override { ++scheduled; }
        int scheduled = 0;
    };

    class NotificationTest : public EngineTest::EngineFixture
    {
    protected:
        void SetUp() override
        {
            // The static initializer runs once per process, while SetUp runs before each test, so
            // the class is registered a single time however many tests use the fixture. It happens
            // before any test body creates a CountingNews.
            static const bool s_Registered = [] {
                mrt::Registry::Get().FindAssembly(Game::kGameAssembly)->Register<CountingNews>("ModelTest", "CountingNews");
                return true;
            }();
            (void)s_Registered;
            EngineFixture::SetUp();
        }
        void TearDown() override
        {
            // The root is dropped before the base teardown, so a catalog or logger setting that a
            // test put on it is not reachable through AppRoot in the next test.
            Game::AppRoot::Set(nullptr);
            EngineFixture::TearDown();
        }
        // A null string becomes "(null)", so a comparison against it fails with readable output
        // instead of dereferencing null.
        static std::string S(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : "(null)"; }
        static mrt::Ref<mrt::String> Key(const char16_t* k) { return mrt::Str(std::u16string_view(k)); }
        // The separator as UTF-8, so that page texts can be joined with std::string and compared
        // with what S returns.
        static std::string Sep() { return S(Key(Notification::kPageSeparator)); }
    };
}

TEST_F(NotificationTest, ConstructorsSetTheDefaultsAndOnlyTheReadersAddsNoButton)
{
    // This constructor fills the button list itself, with one entry holding the default key rather
    // than a translated word.
    auto n = mrt::New<Notification>(mrt::Str("Head"), mrt::Str("Body"));
    ASSERT_EQ(n->buttonText->Count(), 1);
    EXPECT_EQ(S((*n->buttonText)[0]), S(Key(Notification::kDefaultButtonKey)));
    EXPECT_EQ(n->type, Game::NotificationType::General);
    EXPECT_TRUE(n->isFirstPage);
    EXPECT_EQ(S(n->caption), "");
    EXPECT_EQ(n->effects->Count(), 0);
    EXPECT_EQ(S(mrt::New<Notification>(mrt::Str("Only"))->text), "");
    auto timed = mrt::New<Notification>(mrt::Str("h"), mrt::Str("t"), mrt::Str("go"), 2.5);
    // 2.5 has an exact binary form, so comparing the doubles with plain equality is sound here.
    EXPECT_EQ(timed->delay, 2.5);
    EXPECT_EQ(S(timed->GetFirstButtonText()), "go");

    // The parameterless constructor is the one for reading saved data. It leaves the button list
    // null, so entries that are read do not land behind a default one, yet it does create the
    // effect list. GetFirstButtonText must cope with the null list, and EnsureButton creates it
    // with one entry and returns the notification for chaining.
    auto bare = mrt::New<Notification>();
    EXPECT_FALSE(bare->buttonText);
    EXPECT_TRUE(bare->effects);
    EXPECT_FALSE(bare->GetFirstButtonText());
    EXPECT_EQ(bare->EnsureButton()->buttonText->Count(), 1);

    // Constructors are found in the type's metadata under the name ".ctor" and their parameter
    // count; 0 picks the one for readers. The attribute has to be present in that metadata, not
    // just in the source.
    const mrt::MethodInfo* ctor = mrt::TypeOf<Notification>::Get()->FindMethod(".ctor", 0);
    ASSERT_NE(ctor, nullptr);
    auto obsolete = ctor->GetAttribute<mrt::ObsoleteAttribute>();
    ASSERT_TRUE(obsolete);
    EXPECT_EQ(S(obsolete->Message),
              "Users must not use this constructor. The behaviour of this constructor had to be changed in order to make serialization "
              "of buttonText work properly. Use Notification('') instead when you need an empty default Notification object.");
}

TEST_F(NotificationTest, ExpandSplitsIntoLinkedCopiesKeepingTheDecisionOnTheLastPage)
{
    // Two separators give three pages, but only two buttons are set below. That mismatch is
    // deliberate input for the button checks after the loop.
    auto n = mrt::New<Notification>(mrt::Str("H"), mrt::Str("one" + Sep() + "two" + Sep() + "three"));
    n->eventId = mrt::Str("ev");
    n->choices = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("yes"), mrt::Str("no")});
    n->buttonText = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("b1"), mrt::Str("b2")});
    n->rightToLeft = true;
    n->type = Game::NotificationType::PlatformNews;
    n->AddCashEffect(mrt::Str("gift"), 50);

    mrt::Ref<Notification::Pages> pages = n->Expand();
    ASSERT_EQ(pages->Count(), 3);
    const char* texts[3] = {"one", "two", "three"};
    for (int i = 0; i < 3; ++i)
    {
        const auto& p = (*pages)[i];
        EXPECT_NE(p.Get(), n.Get());
        EXPECT_EQ(S(p->text), texts[i]);
        EXPECT_EQ(p->isFirstPage, i == 0);
        // Pages 0 and 1 link to their successor and page 2 ends the chain with null, so the list
        // and the next links describe the same order.
        EXPECT_EQ(p->next.Get(), i < 2 ? (*pages)[i + 1].Get() : nullptr);
        // The event and the choices are removed from all but the last page, so the player is asked
        // once, after reading everything. Other fields, such as the type and the effects, stay on
        // each copy.
        EXPECT_EQ(p->eventId != nullptr, i == 2);
        EXPECT_EQ(p->choices != nullptr, i == 2);
        EXPECT_TRUE(p->rightToLeft);
        EXPECT_EQ(p->type, Game::NotificationType::PlatformNews);
        EXPECT_EQ(p->effects->Count(), 1) << "every page is a full copy";
    }
    // A page takes the button at its own index as its only one: page 0 gets "b1" and page 1 gets
    // "b2". Page 2 has no entry at index 2, so it keeps the whole copied list of two.
    ASSERT_EQ((*pages)[0]->buttonText->Count(), 1);
    EXPECT_EQ(S((*(*pages)[1]->buttonText)[0]), "b2");
    EXPECT_EQ((*pages)[2]->buttonText->Count(), 2) << "the third page keeps the copied list";
    EXPECT_EQ(S(n->text), "one" + Sep() + "two" + Sep() + "three") << "the original is unchanged";
    EXPECT_FALSE(n->next);

    // Without a separator no copy is made: the result holds the original object itself, so a
    // change to that page is a change to the notification.
    auto single = mrt::New<Notification>(mrt::Str("H"), mrt::Str("plain"));
    mrt::Ref<Notification::Pages> one = single->Expand();
    ASSERT_EQ(one->Count(), 1);
    EXPECT_EQ((*one)[0].Get(), single.Get());

    // A separator at the very end still opens a second page. The one default button belongs to
    // index 0, and the second page must nevertheless end up with a button, or it could not be
    // dismissed by one.
    auto trailing = mrt::New<Notification>(mrt::Str("H"), mrt::Str("end" + Sep()));
    mrt::Ref<Notification::Pages> two = trailing->Expand();
    ASSERT_EQ(two->Count(), 2);
    EXPECT_EQ(S((*two)[1]->text), "");
    EXPECT_EQ((*two)[1]->buttonText->Count(), 1) << "EnsureButton on every page";
}

TEST_F(NotificationTest, StyleAndCategoryFollowTheTypeTable)
{
    // Type numbers map to style indices. A negative type such as -1 must give style 0 rather than
    // index a table, and 23 gives 0 as well, while 22 still has style 1.
    for (auto [type, style] : {std::pair{0, 0}, {23, 0}, {-1, 0}, {8, 6}, {13, 5}, {1, 1}, {11, 3}, {22, 1}})
        EXPECT_EQ(Notification::GetStyleIndex(type), style) << type;
    // Three sources decide the category, each overriding the one before: the type gives 1, having
    // choices gives 7, and a category set explicitly gives 4 even though the choices are still
    // there.
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->type = Game::NotificationType::PlatformNews;
    EXPECT_EQ(n->GetCategory(), 1);
    n->choices = mrt::List<mrt::Ref<mrt::String>>::From({mrt::Str("a"), mrt::Str("b")});
    EXPECT_EQ(n->GetCategory(), 7);
    EXPECT_EQ(n->GetLastChoiceIndex(), 1);
    n->category = 4;
    EXPECT_EQ(n->GetCategory(), 4);
}

TEST_F(NotificationTest, EffectsChangeTheCompanyAndFlagsFollowTheirIndex)
{
    auto news = mrt::New<CountingNews>();
    // The catalog is looked up through the root, so the counter must be in place before
    // ApplyEffects runs.
    Game::AppRoot::Get()->messageCatalog = news;
    auto c = mrt::New<Game::Company>();
    c->audience = 100;
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->AddAudienceEffect(2.5);
    n->AddAudienceEffect(-0.5);
    n->AddAudienceEffect(3.5);
    n->AddCashEffect(mrt::Str("prize"), 10);
    n->AddProjectBonusEffect(5);
    // Starts at a nonzero value so that the clearing done by flag index 0 can be seen.
    c->progress->clearableEntry = 9;
    n->AddFlagEffect(Key(Notification::kFlagNames[0]), true);
    // Index 11 is switched off and then on. Afterwards both flags read true and the news was
    // scheduled once, so the earlier off entry must neither stick nor schedule anything.
    n->AddFlagEffect(Key(Notification::kFlagNames[11]), false);
    n->AddFlagEffect(Key(Notification::kFlagNames[11]), true);
    n->AddFlagEffect(Key(Notification::kFlagNames[6]), true);
    n->ApplyEffects(c);
    // The expected sum is written per entry, with halves going to the even neighbour: 2.5 counts
    // as 2, -0.5 as 0 and 3.5 as 4, which makes 6. The change is collected in
    // pendingAudienceChange.
    EXPECT_EQ(c->pendingAudienceChange, 2 + 0 + 4);
    EXPECT_EQ(c->cash, 10);
    EXPECT_EQ(c->cashLog->Count(), 1);
    EXPECT_EQ(c->progress->clearableEntry, 0) << "index 0 clears even when enabled";
    EXPECT_EQ(news->scheduled, 1) << "the follow-up news once";
    EXPECT_TRUE(c->progress->followUpNewsScheduled);
    EXPECT_TRUE(c->progress->D33Open);
    // Three audience entries, one cash, one project bonus and four flags make nine; applying does
    // not use up the list.
    EXPECT_EQ(n->effects->Count(), 9) << "entries stay after applying";

    // Discards what was logged so far, so the count below covers the unknown flag alone.
    TakeLog();
    Notification::SetCompanyFlag(c->progress, mrt::Str("no-such-flag"), true);
    int errors = 0;
    for (const std::string& line : TakeLog())
        errors += line.find(Notification::kUnknownFlagError) != std::string::npos;
    EXPECT_EQ(errors, 1);
}

TEST_F(NotificationTest, AnUnknownEffectKindLeavesTheCompanyUntouchedOrIsSkipped)
{
    // The unknown entry sits between two valid cash entries. This shows both that strict mode
    // refuses before the first entry takes effect and that lenient mode carries on past the
    // unknown one.
    auto c = mrt::New<Game::Company>();
    auto n = mrt::New<Notification>(mrt::Str("h"));
    n->AddCashEffect(mrt::Str("first"), 100);
    auto odd = mrt::New<Notification::NotificationEffect>();
    odd->kind = mrt::Str("from-a-newer-version");
    odd->data = mrt::New<Notification::NotificationEffectData>();
    n->effects->Add(odd);
    n->AddCashEffect(nullptr, 1);

    ASSERT_TRUE(Game::AppRoot::Get()->logger->DebugEnabled) << "the shipped setup is strict";
    // Cash must still be 0 after the throw, so the kinds have to be checked over the whole list
    // before the first effect is applied. Checking while applying would leave the 100 booked.
    EXPECT_THROW(n->ApplyEffects(c), mrt::InvalidOperationException::Throwable);
    EXPECT_EQ(c->cash, 0) << "nothing was applied before the refusal";
    EXPECT_EQ(c->cashLog->Count(), 0);

    Game::AppRoot::Get()->logger->DebugEnabled = false;
    // With the debug flag off the unknown entry is skipped and the others count: 100 + 1 = 101.
    // The second cash entry has a null label, which is accepted.
    n->ApplyEffects(c);
    EXPECT_EQ(c->cash, 101);
}

TEST_F(NotificationTest, AListRoundTripsThroughJsonWithOneButtonEach)
{
    auto a = mrt::New<Notification>(mrt::Str("A"), mrt::Str("x"));
    // NaN has no JSON number form, so it is written as the string "NaN" and must be read back from
    // that.
    a->AddCashEffect(mrt::Str("c"), std::numeric_limits<double>::quiet_NaN());
    a->attachment = mrt::New<Game::NotificationAttachment>();
    a->attachment->value = 1;
    a->next = mrt::New<Notification>(mrt::Str("not saved"));
    auto b = mrt::New<Notification>(mrt::Str("B"));
    b->delay = 0.1;
    auto list = Game::Company::Notifications::From({a, b});

    jsonser::JsonSerializer s;
    const std::string text = s.Serialize(list);
    // Searching backwards from position 0 can only match at the start, so this pins the opening
    // fields and their order: tag, header, text, buttonText.
    EXPECT_EQ(text.rfind(R"([{"tag":null,"header":"A","text":"x","buttonText":[")", 0), 0u) << text;
    EXPECT_EQ(text.find("\"next\""), std::string::npos);
    EXPECT_NE(text.find(R"("amount":"NaN")"), std::string::npos);
    EXPECT_NE(text.find(R"("attachment":{"value":1})"), std::string::npos);
    EXPECT_NE(text.find(R"("delay":0.1)"), std::string::npos);

    auto back = mrt::Cast<Game::Company::Notifications>(s.Deserialize(text, mrt::TypeOf<Game::Company::Notifications>::Get()));
    ASSERT_EQ(back->Count(), 2);
    // The reader adds to the list it finds. Had the parameterless constructor put in a default
    // button, each load would leave one entry more.
    EXPECT_EQ((*back)[0]->buttonText->Count(), 1) << "one entry, not two";
    EXPECT_EQ((*back)[0]->effects->Count(), 1);
    // NaN is unequal to itself, so isnan is needed here.
    EXPECT_TRUE(std::isnan((*(*back)[0]->effects)[0]->data->amount));
    EXPECT_TRUE((*back)[0]->attachment->value == 1);
    // Writing the loaded list again must give the same characters, which covers the fields not
    // checked one by one above.
    EXPECT_EQ(s.Serialize(back), text);
}

// ---- texts that follow the language ----

namespace
{
    using Game::LocalText;
    using Game::TextSource;

    // A small table in both languages, English loaded; switch with SwitchTo.
    class MadeTextTest : public NotificationTest
    {
    protected:
        // English is loaded last, so each test begins in English and German becomes current only
        // through SwitchTo. Only the German table sets a decimal separator, which is why 12500
        // reads "12.5K" in one and "12,5 Tsd." in the other.
        void SetUp() override
        {
            NotificationTest::SetUp();
            Game::LanguageFragments english, german;
            ASSERT_TRUE(english.Add("t.txt", "q_header;A visit\nq_text;{0} offers {1} for your game.\nq_yes;Take it\nq_no;No\n"
                                             "q_next;Next\nq_more;And {0} more.\nTextFormat.Thousands;{0}K\n"));
            ASSERT_TRUE(german.Add("t.txt", "q_header;Ein Besuch\nq_text;{0} bietet {1} für dein Spiel.\nq_yes;Annehmen\nq_no;Nein\n"
                                            "q_next;Weiter\nq_more;Und {0} mehr.\nTextFormat.Thousands;{0} Tsd.\nTextFormat.DecimalSeparator;,\n"));
            resources.Add("Localization/german", german.TableText());
            resources.LoadEnglish(english);
        }
        // The result carries its key along with the looked-up text, which is what lets a
        // notification look the text up again later.
        static LocalText K(const char* key) { return LocalText::Lookup(mrt::Str(key), mrt::Str("note")); }
        static std::vector<std::string> All(const mrt::Ref<Notification::Texts>& list)
        {
            // A null list yields an empty vector, so pages without choices can be compared without
            // a separate null check.
            std::vector<std::string> out;
            for (int32_t i = 0; list && i < list->Count(); ++i)
                out.push_back(S((*list)[i]));
            return out;
        }
        // Builds a new object from the JSON alone, so only what is saved survives. It does not
        // rebuild the texts: they read as they were saved until RebuildTexts is called.
        static mrt::Ref<Notification> SavedAndLoaded(const mrt::Ref<Notification>& n)
        {
            jsonser::JsonSerializer s;
            return mrt::Cast<Notification>(s.Deserialize(s.Serialize(n), mrt::TypeOf<Notification>::Get()));
        }
        // The question of the tests: a name kept as it is, an amount kept raw.
        static mrt::Ref<Notification> Question()
        {
            // The company name is a plain string and stays the same in every language. The amount
            // is kept as 12500 and shortened anew on each rebuild, since a stored "12.5K" could
            // not become "12,5 Tsd.".
            auto n = mrt::New<Notification>(K("q_header"), LocalText::Format(K("q_text"), {mrt::Str("Ada Games"), LocalText::ShortNumber(12500)}));
            // The setters are used instead of writing the list fields, because they also record
            // how the entries were made. SetButtons replaces the default button rather than adding
            // to it.
            n->SetChoices({K("q_yes"), K("q_no")});
            n->SetButtons({K("q_next")});
            return n;
        }
        LanguageTest::LanguageResources resources;
    };
}

// Made in English, the question shows as before; queued, saved and loaded
// after the language changed, it and the one still held read German, the
// amount's short form and decimal sign too, and English again after a
// switch back.
TEST_F(MadeTextTest, AQueuedQuestionReadsInTheLanguageOfTheMomentAlsoAfterSaveAndLoad)
{
    const mrt::Ref<Notification> held = Question();
    EXPECT_EQ(S(held->header), "A visit");
    EXPECT_EQ(S(held->text), "Ada Games offers 12.5K for your game.");
    EXPECT_EQ(All(held->choices), (std::vector<std::string>{"Take it", "No"}));
    // Saved before the switch, so the JSON holds English words and the German ones below can only
    // come from the record saved beside them.
    const mrt::Ref<Notification> loaded = SavedAndLoaded(held);

    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    for (const mrt::Ref<Notification>& n : {held, loaded})
    {
        n->RebuildTexts();
        EXPECT_EQ(S(n->header), "Ein Besuch");
        EXPECT_EQ(S(n->text), "Ada Games bietet 12,5 Tsd. für dein Spiel.");
        EXPECT_EQ(All(n->choices), (std::vector<std::string>{"Annehmen", "Nein"}));
        EXPECT_EQ(All(n->buttonText), (std::vector<std::string>{"Weiter"}));
    }
    // Going back to English shows that a rebuild leaves the record intact and does not work from
    // the German words.
    resources.SwitchTo(VezozEngine::SystemLanguage::English);
    loaded->RebuildTexts();
    EXPECT_EQ(S(loaded->text), "Ada Games offers 12.5K for your game.");
    EXPECT_EQ(All(loaded->choices), (std::vector<std::string>{"Take it", "No"}));
}

// A cash effect's label made in English, saved with the question and applied
// after the language changed, logs the change under its German text.
TEST_F(MadeTextTest, ACashEffectsLabelIsLoggedInTheLanguageOfTheMomentItIsApplied)
{
    const mrt::Ref<Notification> n = Question();
    n->AddCashEffect(K("q_header"), 12500);
    const mrt::Ref<Notification> loaded = SavedAndLoaded(n);
    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    auto c = mrt::New<Game::Company>();
    // No RebuildTexts call comes first: applying the effects must itself resolve the label in the
    // current language.
    loaded->ApplyEffects(c);
    ASSERT_EQ(c->cashLog->Count(), 1);
    EXPECT_EQ(S((*c->cashLog)[0]->label), "Ein Besuch");
    EXPECT_EQ(c->cash, 12500);
}

// A save from before the texts kept their making shows its texts as they
// are; a text set plainly after the making (and a list of plain entries
// among made ones) stays as it was set, the rest follows the language.
TEST_F(MadeTextTest, PlainTextsAndOldSavesStayAsTheyAre)
{
    jsonser::JsonSerializer s;
    const std::string old = R"({"tag":null,"header":"A visit","text":"Old words.","buttonText":["notification_button_ok"],"choices":["Take it","No"]})";
    auto fromOld = mrt::Cast<Notification>(s.Deserialize(old, mrt::TypeOf<Notification>::Get()));
    ASSERT_TRUE(fromOld);
    // Data without a record leaves sources null, and RebuildTexts must accept that and change
    // nothing.
    EXPECT_FALSE(fromOld->sources);

    const mrt::Ref<Notification> changed = Question();
    // Setting a plain text must also drop the record that Question left for it, or the next
    // rebuild would overwrite the new words.
    changed->SetText(mrt::Str("Set by hand."));
    // Each entry has its own record, so a list can mix both sorts: the first entry becomes
    // "Annehmen" and "Maybe" stays.
    changed->SetChoices({K("q_yes"), mrt::Str("Maybe")});

    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    fromOld->RebuildTexts();
    EXPECT_EQ(S(fromOld->header), "A visit");
    EXPECT_EQ(S(fromOld->text), "Old words.");
    EXPECT_EQ(All(fromOld->choices), (std::vector<std::string>{"Take it", "No"}));
    changed->RebuildTexts();
    EXPECT_EQ(S(changed->header), "Ein Besuch");
    EXPECT_EQ(S(changed->text), "Set by hand.");
    EXPECT_EQ(All(changed->choices), (std::vector<std::string>{"Annehmen", "Maybe"}));
}

// A save that holds a fixed key as a header or body (a personal notice's
// "notification_personal") shows the key's text in the language of the
// moment, restored or not; the field keeps the key, which screens match
// notices by. Texts that are no key show as they are.
TEST_F(MadeTextTest, AKeyHeldAsTheTextShowsAsItsTextInTheLanguageOfTheMoment)
{
    jsonser::JsonSerializer s;
    const std::string saved = R"({"tag":null,"header":"q_header","text":"q_yes","buttonText":["notification_button_ok"]})";
    const mrt::Ref<Notification> restored = mrt::Cast<Notification>(s.Deserialize(saved, mrt::TypeOf<Notification>::Get()));
    ASSERT_TRUE(restored);
    const mrt::Ref<Notification> plain = mrt::New<Notification>(mrt::Str("A visit"), mrt::Str("Old words."));
    // The lookup happens when the text is shown, so it already works before any rebuild, and the
    // header field goes on holding "q_header".
    EXPECT_EQ(S(restored->ShownHeader()), "A visit");
    EXPECT_EQ(S(restored->ShownText()), "Take it");
    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    restored->RebuildTexts();
    EXPECT_EQ(S(restored->ShownHeader()), "Ein Besuch");
    EXPECT_EQ(S(restored->ShownText()), "Annehmen");
    EXPECT_EQ(S(restored->header), "q_header");
    EXPECT_EQ(S(plain->ShownHeader()), "A visit");
    EXPECT_EQ(S(plain->ShownText()), "Old words.");
    EXPECT_EQ(S(mrt::New<Notification>(mrt::Str(""))->ShownHeader()), "");
}

// A text of two pages split into pages: each page is its own piece of the
// made text with its own button, and follows the language on its own.
TEST_F(MadeTextTest, EachPageOfAMadeTextFollowsTheLanguage)
{
    // The separator is joined in as a plain part between two made ones. Expand has to cut the
    // finished text there and also give each page a record of its own piece.
    auto n = mrt::New<Notification>(K("q_header"), LocalText::Join({K("q_header"), Key(Notification::kPageSeparator),
                                                                    LocalText::Format(K("q_more"), {LocalText::ShortNumber(3000)})}));
    n->SetButtons({K("q_next"), K("q_yes")});
    n->SetChoices({K("q_yes"), K("q_no")});
    const mrt::Ref<Notification::Pages> pages = n->Expand();
    ASSERT_EQ(pages->Count(), 2);
    EXPECT_EQ(S((*pages)[1]->text), "And 3K more.");

    resources.SwitchTo(VezozEngine::SystemLanguage::German);
    const char* texts[2] = {"Ein Besuch", "Und 3 Tsd. mehr."};
    const char* buttons[2] = {"Weiter", "Annehmen"};
    for (int32_t i = 0; i < 2; ++i)
    {
        // Each page is saved alone, and next is not part of the JSON, so a page must carry all it
        // needs to rebuild its piece without its neighbours.
        const mrt::Ref<Notification> page = SavedAndLoaded((*pages)[i]);
        page->RebuildTexts();
        EXPECT_EQ(S(page->text), texts[i]);
        EXPECT_EQ(All(page->buttonText), std::vector<std::string>{buttons[i]});
        EXPECT_EQ(All(page->choices).size(), i == 1 ? 2u : 0u) << "only the last page asks";
    }
}

// A damaged record of a text (an unknown step, a pattern without parts or
// with a damaged argument, a page past the end, a key without its name)
// keeps the text it was saved with, with one error naming its step; the
// notification's other texts still follow the language.
TEST_F(MadeTextTest, ADamagedTextRecordKeepsTheSavedText)
{
    // Five ways for a record to be unusable. The page record asks for index 3 of a text that has a
    // single page. In a format record the first part is the pattern and the rest are arguments, so
    // brokenArgument has a good pattern and a bad argument.
    auto unknown = TextSource::Make(u"shout", mrt::Str("q_text"));
    auto noParts = TextSource::Make(TextSource::kFormat);
    auto pastTheEnd = TextSource::Make(TextSource::kPage, nullptr, 3);
    pastTheEnd->parts = Game::NotificationTexts::Sources::From({TextSource::Make(TextSource::kKey, mrt::Str("q_header"))});
    auto brokenArgument = TextSource::Make(TextSource::kFormat);
    brokenArgument->parts = Game::NotificationTexts::Sources::From({TextSource::Make(TextSource::kKey, mrt::Str("q_more")), noParts});
    auto nameless = TextSource::Make(TextSource::kKey);
    std::vector<std::string> errors;
    // The sink is global and its callback refers to the local errors vector. The destructor clears
    // it even when a failed ASSERT leaves the test early, and since reset is declared after
    // errors, it runs before the vector is destroyed.
    struct SinkReset
    {
        ~SinkReset() { TallowinCommonCore::Logger::Sink = nullptr; }
    } reset;
    TallowinCommonCore::Logger::Sink = TallowinCommonCore::LogSink::FromCallable(
        [&errors](TallowinCommonCore::LogCategory, TallowinCommonCore::LogLevel level, mrt::Ref<mrt::String>, mrt::Ref<mrt::String> message) {
            if (level == TallowinCommonCore::LogLevel::Error)
                errors.push_back(S(message));
        });
    for (const mrt::Ref<TextSource>& damaged : {unknown, noParts, pastTheEnd, brokenArgument, nameless})
    {
        const mrt::Ref<Notification> n = Question();
        // Only the record is replaced; the text field keeps its English words, and those are what
        // the rebuild must fall back to.
        n->sources->text = damaged;
        const mrt::Ref<Notification> loaded = SavedAndLoaded(n);
        resources.SwitchTo(VezozEngine::SystemLanguage::German);
        // Cleared after the switch, so only messages from RebuildTexts are counted.
        errors.clear();
        loaded->RebuildTexts();
        EXPECT_EQ(S(loaded->text), "Ada Games offers 12.5K for your game.") << S(damaged->kind);
        EXPECT_EQ(S(loaded->header), "Ein Besuch");
        // Exactly one error per record, also for brokenArgument, where a step inside another
        // fails: the outer step must not report it a second time. Both of those steps are of the
        // same kind, so the expected message is the same for either.
        ASSERT_EQ(errors.size(), 1u) << S(damaged->kind);
        EXPECT_EQ(errors[0], std::string(TextSource::kDamagedError) + S(damaged->kind));
        // Question must be made in English again on the next pass, or the saved text would be
        // German and the comparison above would fail.
        resources.SwitchTo(VezozEngine::SystemLanguage::English);
    }
}

}  // namespace NotificationTestsFile
