/*
 * Checks the bar that shows a company's cash, fans, date and progress through the week, and how it
 * behaves when docked, flashed or covered by a dialog. Figures reach it from a refresh, from the
 * first frame after the director's company changes, or from the flow's answer, while many tests
 * call its setters directly. Expected texts mostly come from the game's own formatter, so a change
 * of number format doesn't break them. The text tables are global and have to be reset by the test
 * that swaps them.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/flow/GameDirector.h"
#include "game/foundation/core/GameConfig.h"
#include "game/foundation/core/GameDate.h"
#include "game/foundation/core/StaticHelpers.h"
#include "game/foundation/core/TextFormat.h"
#include "game/model/company/Company.h"
#include "game/ui/panels/CompanyStatusBar.h"
#include "game/ui/panels/NotificationDialog.h"
#include "game/ui/panels/Tests/ScreenPanelSupport.h"
#include "managed/common-framework/Localization/Localization.h"
#include "managed/engine/UI/UIModule.h"

namespace CompanyStatusBarTestsFile
{
    using namespace ScreenPanelTest;
    using Game::CompanyStatusBar;

    // A null string reads as "<null>", so a failed comparison tells it from an empty one.
    std::string U(const mrt::Ref<mrt::String>& s) { return s ? s->ToUtf8() : std::string("<null>"); }
    // Compares exactly, without a tolerance: the bar takes over one of its two configured colours
    // unchanged instead of computing one.
    bool SameColour(VE::Color a, VE::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

    // Wires a bar to a director, a company and a notification dialog that isn't showing. The
    // company is not pushed into the bar here, so a test starts from the placeholders.
    class CompanyStatusBarTest : public PanelFixture
    {
    protected:
        void SetUp() override
        {
            PanelFixture::SetUp();
            notification = NewPanel<Game::NotificationDialog>("Notification Dialog", false);
            notification->root = UiObject("Root", notification->get_gameObject());
            notification->get_gameObject()->SetActive(true);
            // The dialog's object stays active and only its root is switched off. The root's state
            // is what counts as the dialog showing.
            notification->root->SetActive(false);
            // The dialog is registered under its type, though the bar is given no direct reference
            // to it.
            host->Register(notification, mrt::TypeOf<Game::NotificationDialog>::Get());

            director = mrt::New<Game::GameDirector>();
            company = mrt::New<Game::Company>();
            director->Company = company;
            settings = mrt::New<Game::GameConfig>();
            settings->ShakeSeconds = 0.5f;

            bar = NewPanel<CompanyStatusBar>("Status Bar", false);
            const mrt::Ref<VE::GameObject> go = bar->get_gameObject();
            canvas = go->AddComponent<VE::Canvas>();
            // Set before the bar wakes, since the bar takes this order as the normal one to return
            // to.
            canvas->set_sortingOrder(3);
            // The one director fills both roles, so replacing its company changes what the bar
            // sees.
            bar->companySource = director;
            bar->resultController = director;
            bar->settings = settings;
            bar->cashText = UiObject("Cash", go)->AddComponent<MTX_CanvasText>();
            bar->fansText = UiObject("Fans", go)->AddComponent<MTX_CanvasText>();
            bar->dateText = UiObject("Date", go)->AddComponent<MTX_CanvasText>();
            bar->extraObject = UiObject("Extra", go);
            bar->fullLayoutObject = UiObject("Full", go);
            bar->compactFansMark = UiObject("Fans Mark", go);
            bar->compactFansInset = 36.0f;
            for (int i = 0; i < 4; ++i)
                bar->weekMarks->Add(UiObject(("Mark" + std::to_string(i)).c_str(), go));
            const mrt::Ref<VE::GameObject> content = UiObject("Content", go);
            bar->content = content->get_transform();
            // Undocked, the content hangs under the bar itself; the dock is a separate object
            // outside it, so a change of parent is easy to tell.
            bar->undockedParent = go->get_transform();
            bar->dockedParent = UiObject("Dock")->get_transform();
            bar->cashShakeTarget = bar->cashText->get_transform();
            go->SetActive(true);
        }
        // The left edge of the fan figure's box within its cell.
        float FansBoxLeft()
        {
            const mrt::Ref<VE::RectTransform> box = mrt::As<VE::RectTransform>(bar->fansText->get_transform());
            // The anchored position refers to the pivot, so the pivot's share of the width is
            // taken off. A box 100 wide with pivot 0.5 at x 86 starts at 86 - 50 = 36.
            return box->get_anchoredPosition().x - box->get_sizeDelta().x * box->get_pivot().x;
        }
        void TearDown() override
        {
            bar = nullptr;
            director = nullptr;
            company = nullptr;
            PanelFixture::TearDown();
        }
        int LitMarks()
        {
            int lit = 0;
            // Looks at each mark's own switch and not at its parents, so the count holds even
            // while the content around the marks is hidden.
            for (const auto& mark : *bar->weekMarks)
                lit += mark->get_activeSelf() ? 1 : 0;
            return lit;
        }

        mrt::Ref<Game::NotificationDialog> notification;
        mrt::Ref<Game::GameDirector> director;
        mrt::Ref<Game::Company> company;
        mrt::Ref<Game::GameConfig> settings;
        mrt::Ref<CompanyStatusBar> bar;
        mrt::Ref<VE::Canvas> canvas;
    };

    TEST_F(CompanyStatusBarTest, WakingShowsThePlaceholdersUntilTheFirstRefresh)
    {
        EXPECT_EQ(bar->get_Fans(), 123);
        EXPECT_EQ(bar->get_Cash(), 11000);
        EXPECT_EQ(bar->get_WeekMarkCount(), 2);
        // The week figure is an index and not a count: index 2 lights marks 0, 1 and 2.
        EXPECT_EQ(LitMarks(), 3);
        EXPECT_TRUE(bar->get_ExtraVisible());
        EXPECT_FALSE(bar->get_IsDocked());
        EXPECT_EQ(bar->get_NormalSortingOrder(), 3);
        company->cash = 2500;
        company->audience = 40;
        // The 0.6 of the running week lies between 0.5 and 0.75, which gives index 2.
        company->week = 53.6;
        bar->Refresh();
        EXPECT_EQ(bar->get_Cash(), 2500);
        EXPECT_EQ(bar->get_Fans(), 40);
        EXPECT_EQ(bar->get_WeekMarkCount(), 2);
        EXPECT_EQ(U(bar->cashText->get_Text()), U(Game::TextFormat::ShortNumber(2500)));
        bar->RefreshFrom(nullptr);
        EXPECT_EQ(bar->get_Cash(), 2500) << "no company: nothing changes";
    }

    // A game started or loaded shows on the bar's next frame, not only at the
    // game's next refresh (a game loaded under its release report holds its
    // clock, and the placeholders stood on the bar after the report): once a
    // company, between refreshes the figures wait for the game's.
    TEST_F(CompanyStatusBarTest, ANewCompanyShowsOnTheNextFrameOnceACompany)
    {
        company->cash = 2500;
        company->audience = 40;
        // The first Update meets a company the bar hasn't shown before and takes over its figures
        // without a Refresh.
        bar->Update();
        EXPECT_EQ(bar->get_Cash(), 2500);
        EXPECT_EQ(bar->get_Fans(), 40);
        company->audience = 41;
        bar->Update();
        EXPECT_EQ(bar->get_Fans(), 40) << "the same company waits for the game's refresh";
        const mrt::Ref<Game::Company> loaded = mrt::New<Game::Company>();
        loaded->audience = 7;
        // A different company object is what sets off the new display, not a difference in the
        // figures.
        director->Company = loaded;
        bar->Update();
        EXPECT_EQ(bar->get_Fans(), 7);
    }

    // The colour goes by the sign of the exact amount: a hundredth below zero already counts as
    // negative, and zero itself doesn't.
    TEST_F(CompanyStatusBarTest, CashOfZeroIsNotNegative)
    {
        const struct
        {
            double cash;
            bool negative;
        } cases[] = {{0.0, false}, {-1.0, true}, {-0.01, true}, {12.0, false}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.cash);
            bar->SetCash(c.cash);
            EXPECT_TRUE(SameColour(bar->cashText->get_Color(), c.negative ? bar->negativeCashColor : bar->cashColor));
        }
    }

    TEST_F(CompanyStatusBarTest, TheMarksFollowTheProgressOfTheCurrentWeek)
    {
        const struct
        {
            double weeks;
            int32_t marks;
        } cases[] = {{0.0, 0}, {0.25, 0}, {0.2501, 1}, {0.5, 1}, {0.75, 2}, {0.7501, 3}, {3.9, 3}, {4.0, 0}, {7.25, 0}, {9.6, 2}};
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.weeks);
            EXPECT_EQ(CompanyStatusBar::WeekMarksFor(c.weeks), c.marks);
        }
        for (int32_t k = 0; k < 4; ++k)
        {
            bar->SetWeekMarks(k);
            EXPECT_EQ(LitMarks(), k + 1) << "index " << k << " lights marks 0 to " << k;
        }
        // Back down, and again with the bar's content hidden (docked bars
        // hide it): each refresh leaves exactly the marks of its index set.
        for (const bool hidden : {false, true})
        {
            bar->content->get_gameObject()->SetActive(!hidden);
            for (int32_t k = 3; k >= 0; --k)
            {
                bar->SetWeekMarks(k);
                // The same index is set a second time because a repeated refresh must neither
                // light nor clear a mark.
                bar->SetWeekMarks(k);
                EXPECT_EQ(LitMarks(), k + 1) << "index " << k << (hidden ? ", content hidden" : "");
            }
        }
        // Shows the content again after the round that hid it.
        bar->content->get_gameObject()->SetActive(true);
    }

    // The compact figure loses the word "fans": the mark beside it says what
    // it counts, and it goes with the full layout's pattern.
    TEST_F(CompanyStatusBarTest, DockingIsCompactAndTheFansLoseTheirPatternToTheirMark)
    {
        bar->SetFans(1500);
        const std::string full = U(bar->fansText->get_Text());
        const std::string number = U(Game::TextFormat::ShortNumber(1500));
        EXPECT_EQ(full, U(Game::StaticHelpers::FormatArgs(Game::StaticHelpers::LocaGet(mrt::Str(CompanyStatusBar::kFansPatternKey)), {mrt::Str(number)})));
        // Docks twice in a row. The second call finds the bar already docked and must not shift
        // the box or shorten the text any further.
        for (int i = 0; i < 2; ++i)
        {
            bar->SetDocked(true);
            EXPECT_TRUE(bar->get_IsDocked());
            EXPECT_TRUE(bar->get_IsCompact());
            EXPECT_EQ(bar->content->get_parent(), bar->dockedParent);
            EXPECT_FALSE(bar->fullLayoutObject->get_activeSelf());
            EXPECT_TRUE(bar->compactFansMark->get_activeSelf());
            EXPECT_EQ(FansBoxLeft(), 36.0f) << "the figure's box starts clear of the mark";
            EXPECT_EQ(U(bar->fansText->get_Text()), number);
        }
        // Undocking has to take back each of the changes: parent, mark, inset and the pattern
        // around the fan number.
        bar->SetDocked(false);
        EXPECT_FALSE(bar->get_IsCompact());
        EXPECT_FALSE(bar->compactFansMark->get_activeSelf());
        EXPECT_EQ(FansBoxLeft(), 0.0f);
        EXPECT_EQ(bar->content->get_parent(), bar->undockedParent);
        EXPECT_EQ(U(bar->fansText->get_Text()), full);
    }

    // The bar keeps the texts it formatted while their numbers stay; another
    // text table, or its own text changed under it, shows the right text again.
    TEST_F(CompanyStatusBarTest, TheSameNumbersKeepTheirTextsUntilTheTextTableChanges)
    {
        namespace TC = TallowinCommonCore;
        // Installs a small text table with the three patterns the bar needs, then reloads so that
        // lookups use it.
        const auto useTable = [](const char* thousands, const char* date) {
            const mrt::Ref<TC::TextDictionary> texts = mrt::New<TC::TextDictionary>();
            texts->Set(mrt::Str(Game::TextFormat::kThousandsKey), mrt::Str(thousands));
            texts->Set(mrt::Str(CompanyStatusBar::kDatePatternKey), mrt::Str(date));
            texts->Set(mrt::Str(CompanyStatusBar::kFansPatternKey), mrt::Str("{0} fans"));
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
            TC::Localization::set_PreloadedTable(texts);
#pragma GCC diagnostic pop
            TC::Localization::Reload();
        };
        struct Table
        {
            const char* thousands;
            const char* datePattern;
            const char* cash;
            const char* date;
            const char* fans;
        };
        // Year 3, month 2, week 1: three different numbers, so a mix-up of the pattern's places
        // would show in the text.
        const mrt::Ref<Game::GameDate> date = mrt::New<Game::GameDate>(3, 2, 1);
        // Each table twice, the texts changed under the bar between the two.
        for (const Table& table : {Table{"{0}K", "Y{0} M{1} W{2}", "2.5K", "Y3 M2 W1", "4K fans"},
                                   Table{"{0} thousand", "{2}/{1}/{0}", "2.5 thousand", "1/2/3", "4 thousand fans"}})
        {
            useTable(table.thousands, table.datePattern);
            for (int i = 0; i < 2; ++i)
            {
                bar->SetCash(2500);
                bar->SetDate(date);
                bar->SetFans(4000);
                EXPECT_EQ(U(bar->cashText->get_Text()), table.cash);
                EXPECT_EQ(U(bar->dateText->get_Text()), table.date);
                EXPECT_EQ(U(bar->fansText->get_Text()), table.fans);
                // In the second pass the numbers and the table are unchanged, but the text on
                // screen isn't. A bar that compared only its remembered numbers would skip the
                // update and leave the foreign text standing.
                bar->cashText->set_Text(mrt::Str("changed elsewhere"));
                bar->dateText->set_Text(mrt::Str("changed elsewhere"));
            }
        }
        // Each part of the date counts.
        bar->SetDate(mrt::New<Game::GameDate>(3, 2, 2));
        EXPECT_EQ(U(bar->dateText->get_Text()), "2/2/3");
        bar->SetDate(mrt::New<Game::GameDate>(2, 3, 2));
        EXPECT_EQ(U(bar->dateText->get_Text()), "2/3/2");
        // Numbers that compare equal but may read differently.
        for (double cash : {0.0, -0.0, 0.0})
        {
            bar->SetCash(cash);
            EXPECT_EQ(U(bar->cashText->get_Text()), U(Game::TextFormat::ShortNumber(cash))) << cash;
        }
        // Cash moving by small steps shows what its short number shows:
        // within and across a tenth of the unit, across the units, and with a
        // table without the unit's pattern, whose whole-number text changes
        // within a tenth.
        for (const char* thousands : {"{0}K", ""})
        {
            // An empty thousands pattern stands for a table that can't shorten thousands.
            useTable(thousands, "{0}");
            // The steps sit close to where a short number may change: 2549 and 2551 on either side
            // of 2550, 999.94 and 999.96 on either side of 999.95, then up to the millions and
            // back. The expected text is formatted anew for each amount, so a text kept too long
            // shows up.
            for (double cash : {2500.0, 2520.0, 2549.0, 2551.0, 999.94, 999.96, 1000.0, -2549.0, -2551.0, 1234567.0, 1260000.0, 2540.0})
            {
                bar->SetCash(cash);
                EXPECT_EQ(U(bar->cashText->get_Text()), U(Game::TextFormat::ShortNumber(cash))) << '"' << thousands << "\" " << cash;
            }
        }
        // The table is global, so it is dropped here and later tests get their usual texts.
        TC::Localization::ResetForTests();
    }

    TEST_F(CompanyStatusBarTest, TheCanvasRisesAboveTheNotificationDialogWhileItShows)
    {
        bar->Update();
        EXPECT_EQ(canvas->get_sortingOrder(), 3);
        // Switching the root on is all it takes; the bar notices at its next Update, moves above
        // the dialog, and later goes back to the order it woke with.
        notification->root->SetActive(true);
        bar->Update();
        EXPECT_EQ(canvas->get_sortingOrder(), 6);
        notification->root->SetActive(false);
        bar->Update();
        EXPECT_EQ(canvas->get_sortingOrder(), 3);
    }

    TEST_F(CompanyStatusBarTest, AFlashTurnsTheCashRedForTheShakeDuration)
    {
        // A positive amount, so the negative colour can only come from the flash.
        bar->SetCash(300);
        bar->FlashCash();
        EXPECT_TRUE(SameColour(bar->cashText->get_Color(), bar->negativeCashColor));
        for (int i = 0; i < 4; ++i)
        {
            TimedFrame(0.1);
            // The bar is refreshed every frame: a refresh keeps the flash.
            bar->SetCash(300);
        }
        EXPECT_TRUE(SameColour(bar->cashText->get_Color(), bar->negativeCashColor)) << "0.4 s of 0.5";
        // Three more frames bring the total to 0.7 s, past the 0.5 s set in the fixture. Cash
        // isn't set again here, so the bar restores the colour by itself.
        for (int i = 0; i < 3; ++i)
            TimedFrame(0.1);
        EXPECT_TRUE(SameColour(bar->cashText->get_Color(), bar->cashColor));
    }

    TEST_F(CompanyStatusBarTest, TheFlowsDisplayFoldsThePendingFansInAndShowsTheCompany)
    {
        auto answer = mrt::New<Game::StatusBarAnswer>();
        answer->panel = bar;
        company->audience = 10;
        // The change waits beside the audience until it is folded in. 10 + 2.7 = 12.7, and only
        // the whole 12 counts as fans.
        company->AddAudienceChange(2.7);
        company->cash = -50;
        // Showing a company through the flow also alters it: the pending change goes into the
        // audience before the bar reads the figure.
        answer->ShowCompany(company.Get());
        EXPECT_EQ(company->audience, 12);
        EXPECT_EQ(bar->get_Fans(), 12);
        EXPECT_EQ(bar->get_Cash(), -50);
        // Without a company the last figures stay on the bar.
        answer->ShowCompany(nullptr);
        EXPECT_EQ(bar->get_Fans(), 12);
    }
}
