// The tapped mode's row table: what lies over everything first (the dialogs),
// then the flow's screens, each with the decision that answers it.

#include "tools/HeadlessDriver/TapScreens.h"

namespace driver
{
    using namespace taps;

    namespace
    {
        constexpr bool SameName(const char16_t* a, const char16_t* b)
        {
            while (*a != 0 && *a == *b)
                ++a, ++b;
            return *a == *b;
        }

        // Each row names one thing shown, and no flow state twice (the second
        // row would never decide). The handler is not compared here: a member
        // function pointer is no constant the instrumented build can compare.
        template <class Row, size_t N>
        consteval bool RowsTellScreensApart(const Row (&rows)[N])
        {
            for (size_t i = 0; i < N; ++i)
            {
                if ((rows[i].overlay == nullptr) == (rows[i].state == nullptr))
                    return false;
                for (size_t j = 0; j < i; ++j)
                    if (rows[i].state && rows[j].state && SameName(rows[i].state, rows[j].state))
                        return false;
            }
            return true;
        }
    }


    std::span<const TapDriver::ScreenRow> TapDriver::ScreenRows()
    {
        using States = Game::UiStateNames;
        // What lies over everything first: the dialogs; then the flow's screens.
        static constexpr ScreenRow kRows[] = {
            {kDialogRoot, nullptr, &TapDriver::DecideDialog},
            {kNoticeRoot, nullptr, &TapDriver::DecideNotificationDialog},
            {kPagesContinue, nullptr, &TapDriver::DecideNotificationPages},
            {kStartButton, nullptr, &TapDriver::DecideStartScreen},
            {kNewCompanyStart, nullptr, &TapDriver::DecideNewCompany},
            {nullptr, States::ProjectBoost, &TapDriver::DecideProjectBoost},
            {nullptr, States::GameCreation, &TapDriver::DecideCreation},
            {nullptr, States::DevelopmentStage, &TapDriver::DecideStage},
            {nullptr, States::ReleaseReport, &TapDriver::DecideReleaseReport},
            {nullptr, States::ReviewReveal, &TapDriver::DecideReviews},
            {nullptr, States::FinalScore, &TapDriver::DecideFinalScore},
            {nullptr, States::EndDialog, &TapDriver::DecideEndDialog},
            {nullptr, States::YearlyEventBooking, &TapDriver::DecideYearlyBooking},
            {nullptr, States::YearlyEventResult, &TapDriver::DecideYearlyResult},
            {nullptr, States::StaffSearch, &TapDriver::DecideStaffSearch},
            {nullptr, States::HireCandidate, &TapDriver::DecideHireCandidate},
            {nullptr, States::ResearchChoice, &TapDriver::DecideResearchChoice},
            {nullptr, States::StaffResearch, &TapDriver::DecideStaffResearch},
            // The office between the screens: no state of its own, or the game's.
            {nullptr, u"", &TapDriver::DecideInGame},
            {nullptr, States::InGame, &TapDriver::DecideInGame},
        };
        static_assert(RowsTellScreensApart(kRows));
        return kRows;
    }

    TapDriver::Want TapDriver::Decide()
    {
        const std::string state = ScreenState();
        for (const ScreenRow& row : ScreenRows())
            if (row.overlay ? Active(row.overlay) : state == Name(row.state))
                return (this->*row.decide)(state);
        return Waiting(state, "a way on");
    }

    TapDriver::Want TapDriver::DecideDialog(const std::string&) { return Tap("Dialog", "FirstButton", kDialogFirst); }

    TapDriver::Want TapDriver::DecideNotificationPages(const std::string&)
    {
        if (m_SearchAsked && !m_SearchRefusedNoted)
        {
            // The hire spot answered with a hint in place of the search's booking.
            m_SearchRefusedNoted = true;
            std::fprintf(stderr, "vezoz-player: -drive-taps: in game week %lld the hire spot opened no staff search (it showed a hint), which the strategy wants: left out\n",
                         static_cast<long long>(m_Strategy.Week()));
        }
        m_SearchAsked = false;
        return Tap("Notification Pages", "ContinueButton", kPagesContinue);
    }

    TapDriver::Want TapDriver::DecideStartScreen(const std::string&) { return Tap("Start Screen", "ContinueButton", kStartButton); }

    TapDriver::Want TapDriver::DecideNewCompany(const std::string&) { return Tap("New Company", "StartButton", kNewCompanyStart); }

    // The welcome's boost offers: the strategy buys none.
    TapDriver::Want TapDriver::DecideProjectBoost(const std::string& state) { return BackKey(state, "the back key"); }
}
