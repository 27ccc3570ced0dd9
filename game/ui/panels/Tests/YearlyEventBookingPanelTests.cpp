/*
 * Opens the event booking panel on its four offers and checks that a stand is booked only when one
 * is selected and the cash covers its price. The fixture leaves an earlier booking and a paused
 * director behind, so that opening can be seen to clear the one and closing to resume the other.
 * Tests tap offers and confirm through the buttons' clicks, then read the company's cash, cash log
 * and officeOffer and the current screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Platform/Injection/Container.h"
#include "game/flow/DirectorState.h"
#include "game/flow/Tests/DirectorTestSupport.h"
#include "game/foundation/ui/ButtonWidget.h"
#include "game/model/company/Company.h"
#include "game/model/messages/Notification.h"
#include "game/ui/GameUiController.h"
#include "game/ui/lists/EventOfferView.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "game/ui/panels/YearlyEventBookingPanel.h"

namespace YearlyEventBookingPanelTestsFile
{
    using namespace ScreenPanelTest;
    using Game::ButtonWidget;
    using Game::EventOfferView;
    using Game::YearlyEventBookingPanel;

    class YearlyEventBookingPanelTest : public WorldPanelFixture
    {
    protected:
        void SetUp() override
        {
            WorldPanelFixture::SetUp();
            // Stays inactive until the content root, button, filler and prefab are set, as
            // SetActive(true) below wakes it.
            panel = NewPanel<YearlyEventBookingPanel>("Booking", false);
            const mrt::Ref<VE::GameObject> go = panel->get_gameObject();
            panel->runningGame = world->director;
            panel->contentRoot = UiObject("Offers", go)->get_transform();
            const mrt::Ref<VE::GameObject> confirm = ButtonObject("ConfirmButton");
            confirm->get_transform()->SetParent(go->get_transform(), false);
            panel->confirmButton = confirm->AddComponent<ButtonWidget>();
            panel->filler = mrt::New<YearlyEventBookingPanel::OfferFiller>();
            panel->filler->container = mrt::New<injection::Container>();
            const mrt::Ref<VE::GameObject> prefab = ButtonObject("OfferPrefab");
            prefab->AddComponent<ButtonWidget>()->Awake();
            panel->offerPrefab = prefab->AddComponent<EventOfferView>();
            // The template is switched off so that it does not show as an offer of its own.
            prefab->SetActive(false);
            go->SetActive(true);
            Frame();
            ButtonWidget::set_IsLocked(false);

            company->officeOffer = 0.35;  // booked before, this year
            world->director->PauseGame(true);
        }
        void TearDown() override
        {
            panel = nullptr;
            WorldPanelFixture::TearDown();
        }
        // Ten frames of 0.05 s give the list half a second to fill before a test reads it. The
        // shared button lock is then cleared so that the first tap counts.
        void Open()
        {
            OpenInMachine(panel, QueuedRequest("Mid-Year Games Show"));
            for (int i = 0; i < 10; ++i)
                TimedFrame(0.05);
            ButtonWidget::set_IsLocked(false);
        }
        // Reads back the views the filler made under the content root, or an empty list when it
        // has none there. The downcast holds because the offers are made from offerPrefab, which
        // is an EventOfferView.
        std::vector<mrt::Ref<EventOfferView>> Offers()
        {
            std::vector<mrt::Ref<EventOfferView>> out;
            if (const auto* views = panel->filler->ItemsUnder(panel->contentRoot))
                for (const auto& v : *views)
                    out.push_back(mrt::Ref<EventOfferView>(static_cast<EventOfferView*>(v.Get())));
            return out;
        }
        void Tap(const mrt::Ref<EventOfferView>& view) { view->button->InvokeClick(); }
        // The lock is cleared before the click so that it is not swallowed, and again afterwards
        // so that the next tap is not. The frame between them lets a close take effect.
        void Confirm()
        {
            ButtonWidget::set_IsLocked(false);
            panel->confirmButton->InvokeClick();
            Frame();
            ButtonWidget::set_IsLocked(false);
        }

        mrt::Ref<YearlyEventBookingPanel> panel;
    };

    TEST_F(YearlyEventBookingPanelTest, ConfirmWaitsForAnAffordableStandThenBooksPaysAndCloses)
    {
        Open();
        EXPECT_FALSE(company->officeOffer.HasValue()) << "opening clears the earlier booking";
        const std::vector<mrt::Ref<EventOfferView>> offers = Offers();
        ASSERT_EQ(offers.size(), 4u);
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "nothing selected";

        const mrt::Ref<Game::EventOption> main = offers[3]->get_Data();
        // One below the price is the largest whole amount that must still be refused; the second
        // half of the test uses the price itself, the smallest that books. The cash is set before
        // the tap so that the button state read afterwards reflects it.
        company->cash = static_cast<double>(main->price) - 1;
        Tap(offers[3]);
        EXPECT_EQ(panel->get_selectedOffer(), main);
        EXPECT_FALSE(panel->confirmButton->IsInteractable()) << "the cash does not cover it";
        Confirm();
        EXPECT_FALSE(company->officeOffer.HasValue());
        EXPECT_EQ(company->cash, static_cast<double>(main->price) - 1) << "a refused confirm changes nothing";
        EXPECT_EQ(CurrentScreen(), "Panel");

        const mrt::Ref<Game::EventOption> small = offers[1]->get_Data();
        company->cash = static_cast<double>(small->price);
        // Moves the selection from the refused offer to this one, so the booked value also proves
        // that the latest tap counts.
        Tap(offers[1]);
        EXPECT_TRUE(panel->confirmButton->IsInteractable());
        Confirm();
        EXPECT_EQ(company->cash, 0) << "cash equal to the price books";
        ASSERT_TRUE(company->officeOffer.HasValue());
        EXPECT_EQ(company->officeOffer.Value(), small->Value);
        // The payment is the newest log entry, with the price as a negative amount and the offer's
        // name as label.
        const mrt::Ref<Game::CashLogEntry> entry = (*company->cashLog)[company->cashLog->Count() - 1];
        EXPECT_EQ(entry->amount, -static_cast<double>(small->price));
        EXPECT_EQ(mrt::ToUtf8(entry->label), mrt::ToUtf8(small->name));
        EXPECT_EQ(CurrentScreen(), "InGame");
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(company->get_NotificationQueue()->Contains(notice));
        EXPECT_FALSE(world->director->IsPausedByInterface) << "the dialog pause is resumed";
    }

    TEST_F(YearlyEventBookingPanelTest, TheBackKeyLeavesWithoutBookingAndTheValueStaysCleared)
    {
        Open();
        // Read after opening, so the comparison covers only the tap and the back key.
        const double cash = company->cash;
        Tap(Offers()[0]);
        PressBack(*panel);
        Frame();
        EXPECT_EQ(CurrentScreen(), "InGame");
        // The 0.35 from SetUp does not come back: opening cleared it and leaving does not restore
        // it.
        EXPECT_FALSE(company->officeOffer.HasValue());
        EXPECT_EQ(company->cash, cash);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(company->get_NotificationQueue()->Contains(notice));
    }
}
