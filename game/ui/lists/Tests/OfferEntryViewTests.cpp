/*
 * Shows offers in a row and checks its texts, its platform block and whether it may be picked.
 * SetModel fills the row and also writes to the offer, setting its missing-requirements flag and,
 * where something is to be bought, a purchase callback. CanSelect then allows the pick, refuses
 * quietly or shakes the line that is to blame. Purchases end in a recorder that holds the answer
 * until the test gives it. Topic, cash and ownership are read from the company in the rules world,
 * so a test sets these before it shows the offer.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/foundation/core/TextFormat.h"
#include "game/foundation/core/TimedRoutines.h"
#include "game/foundation/ui/Tests/WidgetTestSupport.h"
#include "game/model/data/GameDataRegistry.h"
#include "game/model/data/SmallModelRecords.h"
#include "game/model/data/Topic.h"
#include "game/flow/AppRoot.h"
#include "game/rules/Tests/RulesTestSupport.h"
#include "game/ui/lists/OfferEntryView.h"
#include "game/ui/lists/PlatformEntryView.h"
#include "game/ui/lists/Tests/ListRowTestSupport.h"
#include "game/ui/widgets/Tests/GameWidgetTestSupport.h"
#include "managed/common-framework/Localization/LocaData.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/ui/Core/Image.h"

namespace OfferEntryViewTestsFile
{
    using namespace WidgetTest;
    using namespace GameWidgetTest;

    using ListRowTest::RecordingPurchase;

    // Starts from a company that could buy the platform but does not own it, and from a topic that
    // exists in the data but is not known to the company. Each test adds what its case needs.
    class OfferEntryViewTest : public WidgetFixture
    {
    protected:
        void SetUp() override
        {
            RegisterTestClasses();
            ListRowTest::RegisterListRowTestClasses();
            WidgetFixture::SetUp();
            world = std::make_unique<FlowTest::RulesWorld>();
            director = mrt::New<OneCompanyDirector>();
            // The director takes the company of the rules world, so the world has to be made
            // first, and a change to that company is what the row sees.
            director->company = world->company;
            purchase = mrt::New<RecordingPurchase>();
            platform = world->MarketPlatform("handheld", "1/1/1", "0/0/0", 2, 4);
            platform->name = mrt::Str("Pocket");
            // The price is the border the tests work with: cash of 3000 is enough, 2999 is not.
            platform->Price = 3000;
            world->company->availablePlatforms->Add(platform);
            world->model.data->topics->Add(mrt::New<Game::Topic>(mrt::Str("pirates"), mrt::Str("topic_pirates")));
            root = mrt::New<Game::AppRoot>();
            auto panels = mrt::New<TwoPanels>();
            // The status panel gets the address of the fixture's journal. The tests read from it
            // whether the cash display was flashed.
            panels->status->journal = &journal;
            root->Panels = panels;
            row = MakeRow();
        }
        // Texts set by a test sit in a static table, so they are reset here and do not reach the
        // next test. The row is let go before the world whose data, rules and catalog it was
        // given.
        void TearDown() override
        {
            TallowinCommonCore::Localization::ResetForTests();
            row = nullptr;
            world.reset();
            WidgetFixture::TearDown();
        }
        // The start text is a marker: a field that still reads "untouched" was not written by
        // SetModel, which an empty text could not show.
        mrt::Ref<MTX_CanvasText> Text(const char* name, const mrt::Ref<VE::GameObject>& parent)
        {
            auto text = UiObject(name, parent)->AddComponent<MTX_CanvasText>();
            text->set_Text(mrt::Str("untouched"));
            return text;
        }
        // Puts a whole row together without a prefab. The row's own button is awake before the
        // view is added, the buy button is a separate object, and Init runs last, when all
        // references are in place.
        mrt::Ref<Game::OfferEntryView> MakeRow()
        {
            mrt::Ref<VE::GameObject> go = ButtonObject("Offer");
            go->AddComponent<Game::ButtonWidget>()->Awake();
            auto view = go->AddComponent<Game::OfferEntryView>();
            // Goes over the addresses of the text fields, so that each gets a text object of its
            // own and not a shared one.
            for (auto* field : {&view->nameText, &view->descriptionText, &view->amountAText, &view->amountBText, &view->figure1Text,
                                &view->figure2Text, &view->countText, &view->topicLineText, &view->detailsText, &view->percentText,
                                &view->platformLineText})
                *field = Text("Text", go);
            view->platformBlock = UiObject("PlatformBlock", go);
            // Hidden at the start, so a visible block in a test is the work of SetModel.
            view->platformBlock->SetActive(false);
            view->platformIcon = UiObject("Icon", view->platformBlock)->AddComponent<VUI::Image>();
            view->buyButton = ButtonObject("BuyButton")->AddComponent<Game::ButtonWidget>();
            view->buyButton->Awake();
            auto sprites = mrt::New<SpritesById>();
            sprites->make = [] { return NewSprite(); };
            view->assets = sprites;
            view->director = director;
            view->purchase = purchase;
            view->gameData = world->model.data;
            view->weekly = world->rules;
            view->catalog = world->catalog;
            view->appRoot = root;
            view->Init();
            return view;
        }
        // An offer of the kind "Project" with a topic and a platform, which the row shows in its
        // detailed form. The kind "Work" in the first test gets the simple form.
        mrt::Ref<Game::Offer> Detailed(const char* topic, const char* platformId)
        {
            auto offer = mrt::New<Game::Offer>();
            offer->kind = mrt::Str("Project");
            offer->nameKey = mrt::Str("offer_name");
            offer->topicId = mrt::Str(topic);
            offer->platformId = mrt::Str(platformId);
            offer->amountA = 12000;
            return offer;
        }
        // Adds the topic's id to the company's known items. Without this the row treats the topic
        // as missing, even though the data contains it.
        void Know(const char* topic)
        {
            auto k = mrt::New<Game::KnownItem>();
            k->id = mrt::Str(topic);
            world->company->knownItems->Add(k);
        }
        int Shaking() { return Game::TimedRoutines::ShakingTransforms()->Count(); }
        // Looks for the text's own transform in the shared list of shaking ones, so a test can
        // tell which line shakes and not just that something does.
        bool IsShaking(const mrt::Ref<VE::TextMesh::MTX_TextBase>& text)
        {
            const mrt::Ref<Game::TimedRoutines::TransformList> shaking = Game::TimedRoutines::ShakingTransforms();
            for (const auto& t : *shaking)
                if (t.Get() == text->get_transform().Get())
                    return true;
            return false;
        }
        // Runs 0.6 s of frames so that running shakes end. Without it, a later check could pass on
        // a shake left from an earlier step.
        void SettleShakes()
        {
            for (int i = 0; i < 60; ++i)
                TimedFrame(0.01);
        }
        // Puts one text into the current table. A key without an entry shows as the key itself,
        // which is why many checks below expect names such as "offer_row_any_platform".
        static void Say(const char* key, const char* text)
        {
            auto entry = mrt::New<TallowinCommonCore::LocaEntry>();
            entry->Text = mrt::Str(text);
            TallowinCommonCore::Localization::get_CurrentTable()->Set(mrt::Str(key), entry);
        }
        static std::string S(const mrt::Ref<VE::TextMesh::MTX_TextBase>& t) { return mrt::ToUtf8(t->get_Text()); }

        std::unique_ptr<FlowTest::RulesWorld> world;
        mrt::Ref<OneCompanyDirector> director;
        mrt::Ref<RecordingPurchase> purchase;
        mrt::Ref<Game::Platform> platform;
        mrt::Ref<Game::AppRoot> root;
        SignalJournal journal;
        mrt::Ref<Game::OfferEntryView> row;
    };

    // Zero amounts leave their texts as they were; the figures round halves to
    // even; the count is empty without one.
    TEST_F(OfferEntryViewTest, TheSimpleFormLeavesZeroAmountsAndRoundsItsFiguresHalvesToEven)
    {
        auto offer = mrt::New<Game::Offer>();
        offer->kind = mrt::Str("Work");
        row->SetModel(offer);
        EXPECT_EQ(S(row->amountAText), "untouched");
        EXPECT_EQ(S(row->amountBText), "untouched");
        EXPECT_EQ(S(row->figure1Text), "0");
        EXPECT_EQ(S(row->figure2Text), "0");
        EXPECT_EQ(S(row->countText), "");
        EXPECT_FALSE(row->platformBlock->get_activeSelf()) << "only the detailed form shows the platform";
        EXPECT_TRUE(row->CanSelect());

        TallowinCommonCore::Localization::ResetForTests();
        Say("offer_row_weeks", "{0} weeks");
        // Both values lie exactly halfway: 2.5 goes to 2 and 3.5 to 4, the even neighbour each
        // time. Rounding halves up would give 3 and 4, so the first of the two is the one that
        // tells.
        offer->figure1 = 2.5;
        offer->figure2 = 3.5;
        offer->count = 6;
        offer->amountA = 2500;
        row->SetModel(offer);
        EXPECT_EQ(S(row->figure1Text), "2");
        EXPECT_EQ(S(row->figure2Text), "4");
        EXPECT_EQ(S(row->countText), "6 weeks");
        // The amount is no longer zero, so the text is written this time. It shows the bare key
        // because the table was just reset and has no entry for it.
        EXPECT_EQ(S(row->amountAText), "offer_row_amount_a");
    }

    // Topic known and platform owned, so nothing is missing: the row can be picked, the offer gets
    // no purchase callback and the buy button is hidden.
    TEST_F(OfferEntryViewTest, TheDetailedFormShowsTheFlooredPercentAndTheDetailsWithTheirWords)
    {
        Know("pirates");
        TallowinCommonCore::Localization::ResetForTests();
        Say("offer_row_share", "{0}%");
        world->company->ownPlatforms->Add(platform);
        mrt::Ref<Game::Offer> offer = Detailed("pirates", "handheld");
        offer->fraction = 0.129;
        offer->threshold = 7;
        offer->furtherTextA = mrt::Str("huge");
        offer->furtherTextB = mrt::Str("young");
        row->SetModel(offer);
        EXPECT_EQ(S(row->percentText), "12%") << "the floor of 12.9";
        // One line for each detail, joined by line breaks. The word "huge" becomes size number 4,
        // and "young" becomes part of the audience key. The threshold of 7 does not appear because
        // its line has no entry in the table.
        EXPECT_EQ(S(row->detailsText), "offer_row_minimum_score\noffer_row_size: size_name_4\noffer_row_audience: audience_text_young");
        EXPECT_TRUE(row->platformBlock->get_activeSelf());
        EXPECT_EQ(S(row->platformLineText), "Pocket");
        // The red channel tells the two colours apart: 0 for a met requirement, 1 for a platform
        // that is still missing.
        EXPECT_EQ(row->platformLineText->get_color().r, 0.0f);
        EXPECT_TRUE(row->CanSelect());
        EXPECT_FALSE(offer->requirementsMissing);
        EXPECT_FALSE(offer->purchaseCallback) << "nothing to buy";
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(row->DebugName()->ToUtf8(), "OfferEntryView(offer_name)");
    }

    // Not owned but affordable: the buy button is the way, the row refuses
    // quietly; a purchase marks the requirement met and raises the click.
    TEST_F(OfferEntryViewTest, AnAffordablePlatformIsBoughtFromTheRowWhichRefusesQuietlyUntilThen)
    {
        Know("pirates");
        // Exactly the price, so cash equal to the price has to count as affordable.
        world->company->cash = 3000;
        mrt::Ref<Game::Offer> offer = Detailed("pirates", "handheld");
        row->SetModel(offer);
        EXPECT_TRUE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_EQ(row->platformLineText->get_color().r, 1.0f);
        EXPECT_TRUE(offer->requirementsMissing);
        EXPECT_FALSE(row->CanSelect());
        EXPECT_EQ(Shaking(), 0);
        EXPECT_TRUE(journal.entries.empty());

        int clicks = 0;
        row->clickCallback = Game::SelectableListItemBase::ClickCallback::FromCallable([&clicks](mrt::Ref<Game::SelectableListItemBase>) { ++clicks; });
        row->buyButton->InvokeClick();
        // The question carries the platform's name, not its id "handheld".
        ASSERT_EQ(purchase->asked, std::vector<std::string>{"Pocket"});
        // A refusal changes nothing: no click, and the requirement stays missing. The recorder
        // keeps the answer function, so the same question can be answered again below.
        purchase->pending(false);
        EXPECT_EQ(clicks, 0);
        EXPECT_TRUE(offer->requirementsMissing);
        // The recorder does not hand over a platform, so the test adds it to the owned ones before
        // saying yes. The row's CanSelect can then find it there.
        world->company->ownPlatforms->Add(platform);
        purchase->pending(true);
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(offer->requirementsMissing);
        EXPECT_EQ(S(row->platformLineText), "Pocket");
        EXPECT_EQ(row->platformLineText->get_color().r, 0.0f);
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->CanSelect());

        // The taker's way to the same purchase.
        mrt::Ref<Game::Offer> other = Detailed("pirates", "handheld");
        // With ownership taken back, the second offer lacks its platform again and SetModel gives
        // it a purchase callback.
        world->company->ownPlatforms->Clear();
        row->SetModel(other);
        ASSERT_TRUE(other->purchaseCallback);
        bool answered = false;
        // Calling the offer's own callback asks the same purchase a second time, without the buy
        // button, and the answer is passed on to the function given here.
        other->purchaseCallback([&answered](bool) { answered = true; });
        ASSERT_EQ(purchase->asked.size(), 2u);
        purchase->pending(true);
        EXPECT_TRUE(answered);
    }

    // One short of the price of 3000: there is no buy button, and the refusal is a visible one,
    // unlike for a platform that can be bought.
    TEST_F(OfferEntryViewTest, AnUnaffordablePlatformShakesItsLineAndFlashesTheCash)
    {
        Know("pirates");
        world->company->cash = 2999;
        row->SetModel(Detailed("pirates", "handheld"));
        EXPECT_FALSE(row->buyButton->get_gameObject()->get_activeSelf());
        // The note about the missing platform is appended straight to the name. It appears as a
        // bare key because it has no entry in the table.
        EXPECT_EQ(S(row->platformLineText), "Pocketoffer_row_platform_missing");
        EXPECT_FALSE(row->CanSelect());
        EXPECT_TRUE(IsShaking(row->platformLineText));
        EXPECT_EQ(journal.entries.size(), 1u);
        // Ends the shake from CanSelect, so that the next check proves a new one started by OnBuy.
        SettleShakes();
        // Called directly because the buy button is hidden. It has to check the cash itself and
        // refuse before the purchase is asked.
        row->OnBuy(platform);
        EXPECT_TRUE(IsShaking(row->platformLineText));
        EXPECT_TRUE(purchase->asked.empty());
    }

    // Without the topic nothing goes further: both ways shake the topic line
    // and the taker's purchase never answers.
    TEST_F(OfferEntryViewTest, AMissingTopicShakesTheTopicLineAndThePurchaseNeverAnswers)
    {
        // Three times the price, and Know is not called, so the topic is the one thing that stands
        // in the way.
        world->company->cash = 9000;
        mrt::Ref<Game::Offer> offer = Detailed("pirates", "handheld");
        row->SetModel(offer);
        EXPECT_EQ(S(row->topicLineText), "offer_row_topic_missing");
        EXPECT_TRUE(offer->requirementsMissing);
        EXPECT_FALSE(row->CanSelect());
        EXPECT_TRUE(IsShaking(row->topicLineText));
        SettleShakes();
        row->buyButton->InvokeClick();
        EXPECT_TRUE(IsShaking(row->topicLineText));
        EXPECT_TRUE(purchase->asked.empty());
        ASSERT_TRUE(offer->purchaseCallback);
        // The function fails the test if it is ever called, so an answer of either kind would be
        // noticed.
        offer->purchaseCallback([](bool) { FAIL() << "no answer without the topic"; });
        EXPECT_TRUE(purchase->asked.empty());
        // No entry means the cash was not flashed: the missing topic is reported on its own line
        // and not as a lack of money.
        EXPECT_TRUE(journal.entries.empty());
    }

    // An unknown platform id stops after the block is shown; no platform asked
    // for shows the generic icon dimmed and the black "any platform" line.
    TEST_F(OfferEntryViewTest, AnUnknownPlatformStopsAfterTheBlockAndNoPlatformShowsTheGenericLine)
    {
        Know("pirates");
        // No platform has this id. The block is visible but its icon gets no sprite, and the row
        // can still be picked, so an unknown platform does not count as a missing requirement.
        row->SetModel(Detailed("pirates", "no_such_platform"));
        EXPECT_TRUE(row->platformBlock->get_activeSelf());
        EXPECT_EQ(S(row->platformLineText), "");
        EXPECT_FALSE(row->platformIcon->get_sprite());
        EXPECT_TRUE(row->CanSelect());

        row->SetModel(Detailed("pirates", ""));
        EXPECT_EQ(S(row->platformLineText), "offer_row_any_platform");
        EXPECT_EQ(row->platformLineText->get_color().r, 0.0f);
        EXPECT_TRUE(row->platformIcon->get_sprite());
        EXPECT_TRUE(row->CanSelect());
    }
}
