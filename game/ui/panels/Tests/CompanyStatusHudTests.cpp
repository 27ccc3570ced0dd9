#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "game/model/company/Company.h"
#include "game/ui/panels/CompanyStatusHud.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"

namespace CompanyStatusHudTestsFile
{
    using namespace ScreenPanelTest;
    using Game::CashSummary;
    using Game::CompanyStatusHud;

    class CompanyStatusHudTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            hud = NewPanel<CompanyStatusHud>("Company HUD", false);
            hud->logText = UiObject("Log", hud->get_gameObject())->AddComponent<MTX_CanvasText>();
            hud->netText = UiObject("Net", hud->get_gameObject())->AddComponent<MTX_CanvasText>();
            hud->get_gameObject()->SetActive(true);
            company = mrt::New<Game::Company>();
            company->cashLog = mrt::New<mrt::List<mrt::Ref<Game::CashLogEntry>>>();
        }
        void TearDown() override
        {
            hud = nullptr;
            PanelFixture::TearDown();
        }
        void Log(std::initializer_list<double> amounts)
        {
            for (double amount : amounts)
            {
                auto entry = mrt::New<Game::CashLogEntry>();
                entry->amount = amount;
                company->cashLog->Add(entry);
            }
        }
        int MoneySounds() const
        {
            int n = 0;
            for (const std::string& name : sound->played)
                n += name == "cash" ? 1 : 0;
            return n;
        }

        mrt::Ref<CompanyStatusHud> hud;
        mrt::Ref<Game::Company> company;
    };

    TEST_F(CompanyStatusHudTest, ASummaryAddsUpIncomeAndExpensesAndEmptiesTheLog)
    {
        Log({300, -200, 100});
        const CashSummary before = CashSummary::Of(*company);
        EXPECT_EQ(before.income, 400);
        EXPECT_EQ(before.expenses, 200);
        EXPECT_EQ(before.incomeFill, 1.0);
        EXPECT_EQ(before.expenseFill, 0.5);
        EXPECT_EQ(before.net, 200);
        EXPECT_EQ(before.rows, 3);
        company->pendingAudienceChange = 2.7;
        EXPECT_EQ(CashSummary::Of(*company).rows, 4) << "the audience row first";
        company->audience = 10;
        hud->Refresh(company.Get());
        EXPECT_EQ(company->cashLog->Count(), 0);
        EXPECT_EQ(company->audience, 12);
        EXPECT_EQ(company->pendingAudienceChange, 0.0);
        hud->Refresh(nullptr);
    }

    TEST_F(CompanyStatusHudTest, AnAllZeroSummaryFillsNeitherBar)
    {
        Log({0, 0});
        const CashSummary s = CashSummary::Of(*company);
        EXPECT_EQ(s.incomeFill, 0.0);
        EXPECT_EQ(s.expenseFill, 0.0);
        EXPECT_FALSE(std::isnan(s.incomeFill));
    }

    TEST_F(CompanyStatusHudTest, TheMoneySoundPlaysAboveFiveThousand)
    {
        const struct
        {
            std::vector<double> amounts;
            int sounds;
        } cases[] = {{{5000}, 0}, {{5000.01}, 1}, {{-6000, 500}, 1}, {{3000, 2000}, 0}};
        for (const auto& c : cases)
        {
            sound->played.clear();
            for (double a : c.amounts)
                Log({a});
            hud->Refresh(company.Get());
            EXPECT_EQ(MoneySounds(), c.sounds);
        }
    }

    TEST_F(CompanyStatusHudTest, AnEmptyLogKeepsThePendingAudienceForTheNextSummary)
    {
        company->pendingAudienceChange = 3.5;
        hud->Refresh(company.Get());
        EXPECT_EQ(company->pendingAudienceChange, 3.5);
        EXPECT_EQ(company->audience, 0);
        Log({10});
        hud->Refresh(company.Get());
        EXPECT_EQ(company->audience, 3);
        EXPECT_EQ(company->pendingAudienceChange, 0.0);
    }

    TEST_F(CompanyStatusHudTest, TheMessageLogShowsWhileVisibleAndKeepsItsNewestLines)
    {
        hud->AppendLog(mrt::Str("loading slot 1"));
        EXPECT_FALSE(hud->get_LogVisible());
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), "") << "hidden: the text waits";
        hud->SetLogVisible(true);
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), "loading slot 1\n");
        for (int i = 0; i < 250; ++i)
            hud->AppendLog(mrt::Str(("line " + std::to_string(i)).c_str()));
        const std::string text = mrt::ToUtf8(hud->get_LogText());
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 200);
        EXPECT_EQ(text.rfind("line 50\n", 0), 0u) << "the oldest lines went";
        EXPECT_EQ(mrt::ToUtf8(hud->logText->get_Text()), text);
    }
}
