#include <gtest/gtest.h>

#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/root/AppRoot.h"
#include "game/model/staff/Character.h"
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

    class SimpleRowsTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            WidgetFixture::SetUp();
            root = mrt::New<Game::AppRoot>();
            Game::AppRoot::Set(root);
            root->Config = mrt::New<Game::GameConfig>();
            director = mrt::New<OneCompanyDirector>();
            root->Director = director;
            auto panels = mrt::New<TwoPanels>();
            panels->status->journal = &journal;
            panels->hud->journal = &journal;
            root->Panels = panels;
        }
        void TearDown() override
        {
            Game::AppRoot::Set(nullptr);
            WidgetFixture::TearDown();
        }
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            return UiObject(name, parent)->AddComponent<MTX_CanvasText>();
        }
        mrt::Ref<Game::StaffCard> Card(const mrt::Ref<VE::GameObject>& parent)
        {
            mrt::Ref<VE::GameObject> go = UiObject("Card", parent);
            auto card = go->AddComponent<Game::StaffCard>();
            card->assets = root->Config;
            auto sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            card->sprites = sprites;
            card->contentRoot = UiObject("Content", go);
            for (auto* text : {&card->nameText, &card->levelText, &card->skillOneText, &card->skillTwoText, &card->skillThreeText,
                               &card->skillFourText, &card->salaryCaptionText, &card->salaryAmountText})
                *text = Text("Text", go);
            card->portraitImage = UiObject("Portrait", go)->AddComponent<VUI::Image>();
            card->silhouetteImage = UiObject("Silhouette", go)->AddComponent<Game::VectorImage>();
            card->fireButton = ButtonObject("Fire")->AddComponent<Game::ButtonWidget>();
            card->CacheColours();
            return card;
        }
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
        mrt::Ref<Game::Character> Member(const char* name)
        {
            auto c = mrt::New<Game::Character>();
            c->name = mrt::Str(name);
            director->company->staff->Add(c);
            return c;
        }

        mrt::Ref<Game::AppRoot> root;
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
        context->onFire = mrt::Action<mrt::Ref<Game::Character>>::FromCallable([&fired](mrt::Ref<Game::Character>) { ++fired; });

        mrt::Ref<Game::StaffEntryView> row = StaffRow();
        row->SetModel(founder, context);
        EXPECT_FALSE(row->card->fireButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->card->contentRoot->get_activeSelf());
        EXPECT_FALSE(row->button->IsInteractable());

        row->SetModel(hire, context);
        EXPECT_TRUE(row->card->fireButton->get_gameObject()->get_activeSelf());
        row->card->fireButton->InvokeClick();
        EXPECT_EQ(fired, 1);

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
        director->company->cash = -50;
        auto item = mrt::New<Game::PricedItem>();
        item->first = mrt::Str("Sound studio");
        item->second = mrt::Str("Better music");
        row->SetModel(item);
        EXPECT_EQ(mrt::ToUtf8(row->firstText->get_Text()), "Sound studio");
        EXPECT_FALSE(row->price->cashLabel->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->CanSelect());
        EXPECT_TRUE(journal.entries.empty());
        EXPECT_EQ(mrt::ToUtf8(row->DebugName()), "PricedItemEntryView(Sound studio)");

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
        text->BindObject(mrt::Str("anything"), nullptr);
        EXPECT_EQ(mrt::ToUtf8(text->text->get_Text()), "") << "a new model empties it for its owner";
        auto label = go->AddComponent<Game::LabelEntryView>();
        label->text = Text("Label", go);
        label->SetModel(mrt::Str("Marketing"));
        EXPECT_EQ(mrt::ToUtf8(label->text->get_Text()), "Marketing");
    }
}
