#include <gtest/gtest.h>

#include "Runtime/Shaders/Material.h"
#include "managed/engine/Graphics/Material.h"

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TextFormat.h"
#include "game/flow/AppRoot.h"
#include "game/model/staff/Character.h"
#include "game/model/root/AchievementService.h"
#include "game/ui/lists/AchievementViews.h"
#include "game/ui/lists/SimpleRows.h"
#include "game/ui/widgets/PriceTag.h"
#include "game/ui/widgets/StaffCard.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "game/ui/widgets/WidgetRecords.h"
#include "managed/ui/Core/Image.h"

namespace SimpleRowsTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    // Knows a single unlocked id and compares it exactly, case included. The achievement row
    // therefore has to ask with the record's own id, "First_Hit", and not with the lower-cased
    // form it uses for the icon.
    class UnlockedOnly final : public Game::IAchievementService
    {
        MRT_CLASS(UnlockedOnly, Game::IAchievementService)
    public:
        bool Report(const mrt::Ref<mrt::String>&) override { return true; }
        bool IsUnlocked(const mrt::Ref<mrt::String>& id) override { return mrt::ToUtf8(id) == unlocked; }
        std::string unlocked;
    };

    // Only the ids it was given have sprites.
    class SomeSprites final : public Game::ISpriteLookup
    {
        MRT_CLASS(SomeSprites, Game::ISpriteLookup)
    public:
        mrt::Ref<mrt::Object> FindById(const mrt::Ref<mrt::String>& id) override { return Find(id); }
        mrt::Ref<mrt::Object> FindByFileName(const mrt::Ref<mrt::String>& name) override { return Find(name); }
        // Both defaults are null, so a row that fell back to a default sprite would still end up
        // without one.
        mrt::Ref<mrt::Object> DefaultSpriteA() override { return nullptr; }
        mrt::Ref<mrt::Object> DefaultSpriteB() override { return nullptr; }
        // Both lookups end here. The id is recorded before the search, so a miss is in `asked` too
        // and `asked.back()` is the latest id wanted, found or not. A miss returns null and logs
        // nothing, so an error counted by a test comes from the caller.
        mrt::Ref<mrt::Object> Find(const mrt::Ref<mrt::String>& id)
        {
            asked.push_back(mrt::ToUtf8(id));
            const auto found = sprites.find(asked.back());
            return found == sprites.end() ? nullptr : mrt::Ref<mrt::Object>(found->second);
        }
        std::map<std::string, mrt::Ref<VE::Sprite>> sprites;
        std::vector<std::string> asked;
    };

    // Hands out its own list and reference, not copies, so a test can change the company's records
    // or the project's option between two binds and the row sees the change. The list exists from
    // the start and is empty; the project's option starts as null.
    class HeldOptions final : public Game::IProjectOptionSource
    {
        MRT_CLASS(HeldOptions, Game::IProjectOptionSource)
    public:
        mrt::Ref<Options> GetCompanyOptions() override { return company; }
        mrt::Ref<Game::ProjectOption> GetProjectOption() override { return project; }
        mrt::Ref<Options> company = mrt::New<Options>();
        mrt::Ref<Game::ProjectOption> project;
    };

    // Shared setup for the row tests. A row gets its direct references from the test, while the
    // achievement service, for one, is put on the root and not handed to the row.
    class SimpleRowsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            // The static's initializer runs once per process, so the classes are registered by the
            // first test and later SetUps skip it. The game assembly has to be known to the
            // registry by then, as the result of the search is used at once.
            static const bool s_Registered = [] {
                mrt::Assembly* a = mrt::Registry::Get().FindAssembly(Game::kGameAssembly);
                a->Register<UnlockedOnly>("GameTests", "RowsUnlockedOnly");
                a->Register<SomeSprites>("GameTests", "RowsSomeSprites");
                a->Register<HeldOptions>("GameTests", "RowsHeldOptions");
                return true;
            }();
            (void)s_Registered;
            RegisterTestClasses();
            WidgetFixture::SetUp();
            root = mrt::New<Game::AppRoot>();
            // The root is installed before its fields are filled. That works because `root` refers
            // to the same object, so the later assignments are seen through AppRoot as well.
            Game::AppRoot::Set(root);
            root->Config = mrt::New<Game::GameConfig>();
            director = mrt::New<OneCompanyDirector>();
            root->Director = director;
            auto panels = mrt::New<TwoPanels>();
            // Both panels hold a plain pointer to the fixture's journal, so a signal is counted
            // whichever of the two reports it. The panels must not be used after the fixture is
            // gone.
            panels->status->journal = &journal;
            panels->hud->journal = &journal;
            root->Panels = panels;
        }
        void TearDown() override
        {
            // The installed root is static state. Clearing it keeps this test's director and
            // panels from being found by the next test.
            Game::AppRoot::Set(nullptr);
            WidgetFixture::TearDown();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        // Builds a card with its widgets filled in. The texts hang on the card's object and not
        // under Content, so switching contentRoot off leaves their own active flags alone; the
        // tests look at contentRoot itself.
        mrt::Ref<Game::StaffCard> Card(const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = UiObject("Card", parent);
            auto card = go->AddComponent<Game::StaffCard>();
            card->assets = root->Config;
            auto sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            card->sprites = sprites;
            card->contentRoot = UiObject("Content", go);
            // The loop runs over the addresses of the card's fields, so each assignment lands in
            // the card. Looping over the references by value would fill copies and leave the
            // fields null.
            for (auto* text : {&card->nameText, &card->levelText, &card->skillOneText, &card->skillTwoText, &card->skillThreeText,
                               &card->skillFourText, &card->salaryCaptionText, &card->salaryAmountText})
                *text = Text("Text", go);
            card->portraitImage = UiObject("Portrait", go)->AddComponent<VUI::Image>();
            card->silhouetteImage = UiObject("Silhouette", go)->AddComponent<Game::VectorImage>();
            card->fireButton = ButtonObject("Fire")->AddComponent<Game::ButtonWidget>();
            // Called by hand once the texts and images are set, so the card has its widgets when
            // it caches.
            card->CacheColours();
            return card;
        }
        // Init comes last, after the button component is awake and the card and director are set.
        // Nothing here assigns `row->button`, which a test reads later, so the row has to find it
        // by itself.
        mrt::Ref<Game::StaffEntryView> StaffRow()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("Staff");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            auto row = go->AddComponent<Game::StaffEntryView>();
            row->card = Card(go);
            row->director = director;
            row->Init();
            return row;
        }
        // Appends to the company's staff, so the order of calls matters: the first member made in
        // a test is the one GetFirstStaff returns.
        mrt::Ref<Game::Character> Member(const char* name)
        {
            auto c = mrt::New<Game::Character>();
            c->name = mrt::Str(name);
            director->company->staff->Add(c);
            return c;
        }

        mrt::Ref<Game::AppRoot> root;
        // The same object as `root->Director`, kept under its concrete type so tests can reach the
        // company's staff and cash directly.
        mrt::Ref<OneCompanyDirector> director;
        SignalJournal journal;
    };

    // The first member keeps no fire button even with a callback; the others
    // get it; no context, no button; the row itself is never a button to press.
    TEST_F(SimpleRowsTest, TheFirstStaffMemberGetsNoFireButton)
    {
        EXPECT_FALSE(director->company->GetFirstStaff()) << "none for an empty staff list";
        const mrt::Ref<Game::Character> founder = Member("Ada Quill");
        const mrt::Ref<Game::Character> hire = Member("Bo Lind");
        EXPECT_EQ(director->company->GetFirstStaff().Get(), founder.Get());
        auto context = mrt::New<Game::StaffRowContext>();
        int fired = 0;
        // The callback only counts; it removes nobody from the staff, so `hire` is still a member
        // for the bind that follows. It captures `fired` by reference and must not run after the
        // test's scope ends.
        context->onFire = mrt::Action<mrt::Ref<Game::Character>>::FromCallable([&fired](mrt::Ref<Game::Character>) { ++fired; });

        mrt::Ref<Game::StaffEntryView> row = StaffRow();
        row->SetModel(founder, context);
        EXPECT_FALSE(row->card->fireButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->card->contentRoot->get_activeSelf());
        EXPECT_FALSE(row->button->IsInteractable());

        // The same row goes from the founder to the hire, so the button hidden by the first bind
        // has to be switched on again.
        row->SetModel(hire, context);
        EXPECT_TRUE(row->card->fireButton->get_gameObject()->get_activeSelf());
        row->card->fireButton->InvokeClick();
        // Exactly one, although the row has been bound twice by now: a handler added on each bind
        // and never removed could raise the count to 2.
        EXPECT_EQ(fired, 1);

        // The same hire as before, so only the missing context can be what hides the button.
        row->SetModel(hire, nullptr);
        EXPECT_FALSE(row->card->fireButton->get_gameObject()->get_activeSelf());
        row->Clear();
        EXPECT_FALSE(row->card->contentRoot->get_activeSelf());
    }

    TEST_F(SimpleRowsTest, AnApplicantShowsOnTheCardWithoutAFireButtonAndItsSalary)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Applicant");
        go->AddComponent<Game::ButtonWidget>()->Awake();
        auto row = go->AddComponent<Game::ApplicantEntryView>();
        row->card = Card(go);
        row->Init();
        // Hides the content first, so that finding it shown afterwards proves SetModel switched it
        // on.
        row->Clear();
        EXPECT_FALSE(row->card->contentRoot->get_activeSelf());
        auto applicant = mrt::New<Game::ApplicantRecord>();
        applicant->name = mrt::Str("Cy Moor");
        applicant->salary = 1500;
        applicant->silhouetteKind = 1;
        row->SetModel(applicant);
        EXPECT_TRUE(row->card->contentRoot->get_activeSelf());
        EXPECT_FALSE(row->card->fireButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(mrt::ToUtf8(row->card->nameText->get_Text()), "Cy Moor");
        // The expected text comes from the formatter itself, so this checks that the row uses the
        // short form, not what that form looks like for 1500.
        EXPECT_EQ(mrt::ToUtf8(row->card->salaryAmountText->get_Text()), mrt::ToUtf8(Game::TextFormat::ShortNumber(1500)));
        EXPECT_EQ(row->get_Data().Get(), applicant.Get());
    }

    TEST_F(SimpleRowsTest, APricedItemWithoutAPriceShowsNoCostAndIsAlwaysSelectable)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Item");
        go->AddComponent<Game::ButtonWidget>()->Awake();
        auto row = go->AddComponent<Game::PricedItemEntryView>();
        row->firstText = Text("First", go);
        row->secondText = Text("Second", go);
        row->price = UiObject("Price", go)->AddComponent<Game::PriceTag>();
        for (auto* line : {&row->price->cashLabel, &row->price->pointsLabel})
        {
            mrt::Ref<VE::GameObject> lineObject = UiObject("Line", go);
            *line = lineObject->AddComponent<Game::PriceLabel>();
            (*line)->text = lineObject->AddComponent<MTX_CanvasText>();
            (*line)->CacheColour();
        }
        // Negative on purpose: an unset price treated as an ordinary price of 0 would already
        // exceed -50 and make the item unselectable.
        director->company->cash = -50;
        auto item = mrt::New<Game::PricedItem>();
        item->first = mrt::Str("Sound studio");
        item->second = mrt::Str("Better music");
        row->SetModel(item);
        EXPECT_EQ(mrt::ToUtf8(row->firstText->get_Text()), "Sound studio");
        EXPECT_FALSE(row->price->cashLabel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->CanSelect());
        // Nothing was refused so far, so the single entry counted at the end belongs to the priced
        // bind and its refusal.
        EXPECT_TRUE(journal.entries.empty());
        EXPECT_EQ(mrt::ToUtf8(row->DebugName()), "PricedItemEntryView(Sound studio)");

        // The record is changed in place and bound again. Now 100 stands against -50 in cash, so
        // the cost line appears and the selection is refused.
        item->price = 100;
        row->SetModel(item);
        EXPECT_TRUE(row->price->cashLabel->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(row->CanSelect()) << "more than the cash";
        EXPECT_EQ(journal.entries.size(), 1u) << "the cash display flashes";
    }

    TEST_F(SimpleRowsTest, TheTextRowsShowTheirTexts)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Text");
        auto text = go->AddComponent<Game::TextEntryView>();
        text->text = Text("Text", go);
        text->SetText(mrt::Str("Week 3"));
        // The bound string is not shown, and the text set before is gone. An owner therefore has
        // to call SetText after binding, not before.
        text->BindObject(mrt::Str("anything"), nullptr);
        EXPECT_EQ(mrt::ToUtf8(text->text->get_Text()), "") << "a new model empties it for its owner";
        auto label = go->AddComponent<Game::LabelEntryView>();
        label->text = Text("Label", go);
        label->SetModel(mrt::Str("Marketing"));
        EXPECT_EQ(mrt::ToUtf8(label->text->get_Text()), "Marketing");

        // Its selected look follows the selection; a row without one has none.
        label->SetSelected(true);
        label->selectedMarker = UiObject("Selected", go);
        label->selectedMarker->SetActive(false);
        // The row was already told it is selected, before it had a marker. This repeated call must
        // still reach the marker, so SetSelected cannot skip a value equal to the current one.
        label->SetSelected(true);
        EXPECT_TRUE(label->selectedMarker->get_activeSelf());
        label->SetSelected(false);
        EXPECT_FALSE(label->selectedMarker->get_activeSelf());
    }

    // The icon by the prefix and the lower-cased id, one error when it is
    // missing; the unlocked state is the service's.
    TEST_F(SimpleRowsTest, AnAchievementRowWithAMissingIconLogsOneErrorAndShowsTheServicesState)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Achievement");
        auto row = go->AddComponent<Game::AchievementEntryView>();
        row->view = UiObject("View", go)->AddComponent<Game::AchievementView>();
        row->view->nameText = Text("Name", go);
        row->view->descriptionText = Text("Description", go);
        row->view->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        auto sprites = mrt::New<SomeSprites>();
        // The key is the prefix plus the lower-cased id: "First_Hit" becomes
        // "achievement_icon_first_hit".
        sprites->sprites["achievement_icon_first_hit"] = NewSprite();
        row->view->assets = sprites;
        // The materials are compared by identity further down, so the two states need two separate
        // objects.
        row->view->unlockedMaterial = mrt::Cast<VE::Material>(ScriptingWrapperForObject(CreateObjectOfType<::Material>()));
        row->view->lockedMaterial = mrt::Cast<VE::Material>(ScriptingWrapperForObject(CreateObjectOfType<::Material>()));
        auto service = mrt::New<UnlockedOnly>();
        service->unlocked = "First_Hit";
        // The service goes on the root and the row gets no reference to it, so the row has to find
        // it through AppRoot.
        root->achievements = service;
        auto achievement = mrt::New<Game::Achievement>();
        achievement->id = mrt::Str("First_Hit");
        achievement->titleKey = mrt::Str("achievement_first_hit");
        row->SetModel(achievement);
        EXPECT_EQ(mrt::ToUtf8(row->view->nameText->get_Text()), "achievement_first_hit");
        EXPECT_TRUE(row->view->icon->get_sprite());
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 0);
        EXPECT_EQ(row->view->icon->get_material().Get(), row->view->unlockedMaterial.Get());

        // The same record under an id without a sprite. The icon from the first bind has to go,
        // since a leftover sprite would show the wrong achievement's picture, and the service's
        // exact comparison now gives locked.
        achievement->id = mrt::Str("Ten_Games");
        row->SetModel(achievement);
        EXPECT_FALSE(row->view->icon->get_sprite());
        EXPECT_EQ(Count(TallowinCommonCore::LogLevel::Error), 1);
        EXPECT_EQ(sprites->asked.back(), "achievement_icon_ten_games");
        EXPECT_EQ(row->view->icon->get_material().Get(), row->view->lockedMaterial.Get());
    }

    TEST_F(SimpleRowsTest, AnIconCountRowFillsItsPatternsAndNamesItselfByItsRecord)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Count");
        go->AddComponent<Game::ButtonWidget>()->Awake();
        auto row = go->AddComponent<Game::IconCountEntryView>();
        row->countText = Text("Count", go);
        row->icon = UiObject("Icon", go)->AddComponent<VUI::Image>();
        row->marker = UiObject("Marker", go);
        auto sprites = mrt::New<SomeSprites>();
        // The key is built from the record's two numbers: first 2 and second 5 give
        // "count_icon_2_5". The count of 3 has no part in it and appears only in the display text.
        sprites->sprites["count_icon_2_5"] = NewSprite();
        row->assets = sprites;
        row->Init();
        // Selected before the bind, so the check after SetModel shows that a new record clears the
        // selection.
        row->SetSelected(true);
        auto record = mrt::New<Game::IconCount>();
        record->first = 2;
        record->second = 5;
        record->count = 3;
        row->SetModel(record);
        EXPECT_FALSE(row->get_IsSelected());
        EXPECT_TRUE(row->icon->get_sprite());
        EXPECT_EQ(sprites->asked.back(), "count_icon_2_5");
        EXPECT_EQ(mrt::ToUtf8(row->GetDisplayText()), "2/5 x3");
        row->SetMarker(false);
        EXPECT_FALSE(row->marker->get_activeSelf());
    }

    // Selected exactly when the company's first record of the definition is
    // the project's; with no record and no reference both are none.
    TEST_F(SimpleRowsTest, AProjectOptionIsSelectedWhenTheCompanysRecordIsTheProjects)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Option");
        go->AddComponent<Game::ButtonWidget>()->Awake();
        auto row = go->AddComponent<Game::ProjectOptionEntryView>();
        row->text = Text("Text", go);
        auto options = mrt::New<HeldOptions>();
        row->options = options;
        row->Init();
        // One object per definition, shared by the options made from it, so `shown`, `first` and
        // `second` all match on the same definition.
        const mrt::Ref<mrt::Object> marketing = mrt::Str("marketing"), support = mrt::Str("support");
        const auto Option = [](const mrt::Ref<mrt::Object>& definition, const char* text) {
            auto o = mrt::New<Game::ProjectOption>();
            o->definition = definition;
            o->displayText = mrt::Str(text);
            return o;
        };
        // The row's own record is never put in the company's list; it is tied to the company's
        // records by its definition alone. Its text differs from theirs, so the last checks can
        // tell whose text is shown.
        const mrt::Ref<Game::ProjectOption> shown = Option(marketing, "Marketing");
        const mrt::Ref<Game::ProjectOption> first = Option(marketing, "Marketing (held)"), second = Option(marketing, "Marketing (again)");
        struct Case
        {
            const char* what;
            std::vector<mrt::Ref<Game::ProjectOption>> company;
            mrt::Ref<Game::ProjectOption> project;
            bool selected;
        };
        // The row looks up the company's first record for its definition and compares that with
        // the project's option. With {first, second} the lookup gives `first`, so a project
        // holding `second` is not a match even though the definition is the same. With an empty
        // list the lookup gives null, which equals a null project option, hence the true in the
        // first row.
        const Case cases[] = {
            {"neither holds one", {}, nullptr, true},
            {"no record, the project another", {}, Option(support, "Support"), false},
            {"the first record is the project's", {first, second}, first, true},
            {"a later record is not the first", {first, second}, second, false},
            {"a record the project does not refer to", {first}, nullptr, false},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.what);
            // Refills the list that the row's source already holds. The list and the project's
            // option are both in place before SetModel, so no case depends on the one before it.
            options->company->Clear();
            for (const auto& o : c.company)
                options->company->Add(o);
            options->project = c.project;
            row->SetModel(shown);
            EXPECT_EQ(row->get_IsSelected(), c.selected);
        }
        EXPECT_EQ(mrt::ToUtf8(row->text->get_Text()), "Marketing");
        EXPECT_EQ(mrt::ToUtf8(row->GetDisplayText()), "Marketing");
        row->Clear();
        EXPECT_EQ(mrt::ToUtf8(row->text->get_Text()), "");
    }

    TEST_F(SimpleRowsTest, AnEnumLabelWithoutTextShowsTheValuesName)
    {
        mrt::Ref<VE::GameObject> go = ButtonObject("Enum");
        auto row = go->AddComponent<Game::EnumLabelEntryView>();
        row->text = Text("Text", go);
        auto record = mrt::New<Game::TaggedText>();
        record->kind = Game::TaggedTextKind::Highlight;
        record->text = mrt::String::Empty();
        row->SetModel(record);
        EXPECT_EQ(mrt::ToUtf8(row->text->get_Text()), "Highlight");
        EXPECT_EQ(row->get_Record().Get(), record.Get());
        // The record is changed without a new bind. The row holds the record itself, so
        // GetDisplayText returns the new text at once, and a text that is present wins over the
        // value's name.
        record->text = mrt::Str("Top pick");
        EXPECT_EQ(mrt::ToUtf8(row->GetDisplayText()), "Top pick");
        row->Clear();
        EXPECT_EQ(mrt::ToUtf8(row->text->get_Text()), "");
    }
}
